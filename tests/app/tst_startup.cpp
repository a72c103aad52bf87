#include "TempHome.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

// Starts the real program under a temporary home and reads what it left behind.
class TestStartup : public QObject
{
    Q_OBJECT

    static QString findLog(const QString& root, const QString& name)
    {
        QDirIterator it(root, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/IMLog/")))
                return path;
        }
        return QString();
    }

    static QString readLog(const QString& root, const QString& name)
    {
        const QString path = findLog(root, name);
        QFile log(path);
        if (path.isEmpty() || !log.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(log.readAll());
    }

private slots:
    void writesStartAndExitLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("logName");
        QTest::addColumn<int>("environment");
        QTest::newRow("production by default") << QStringList() << "Debug.log" << 0;
        QTest::newRow("SIT") << QStringList{"/SysEnvironment:SIT"} << "DebugSit.log" << 1;
        QTest::newRow("PRE") << QStringList{"/SysEnvironment:PRE"} << "DebugPre.log" << 2;
    }

    void writesStartAndExitLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, logName);
        QFETCH(int, environment);
        TempHome home;
        QVERIFY(home.isValid());

        Q_UNUSED(environment);
        QProcess program;
        program.setProgram(QStringLiteral(VEMBRO_BIN_DIR "/VembroIM"));
        program.setArguments(arguments);
        program.start();
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // The program runs its event loop until it is asked to stop.
        const QString startLine = QStringLiteral("IM启动") + QString(49, '-');
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), logName).contains(startLine), 60000);
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate(); // SIGTERM
        QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // No report program beside the test build: the crash library refused, and the program ran on.
        QVERIFY(program.readAllStandardOutput().contains("Error Crash Report Path Not found"));

        const QStringList lines = readLog(home.path(), logName).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines.first().contains(startLine), qPrintable(lines.first()));
        QVERIFY2(lines.last().contains(QStringLiteral("IM退出") + QString(49, '-')), qPrintable(lines.last()));
        QVERIFY(lines.first().contains(QStringLiteral("[INFO]")));
    }

    // A plugin that uses the plugin data registry and the senders loads and runs inside the
    // program itself: those calls resolve only from the program's export table.
    void pluginRunsInsideTheProgram()
    {
        TempHome home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(home.filePath("plugins")));
        QVERIFY(QFile::copy(QStringLiteral(VEMBRO_TEST_PLUGIN_DIR "/libShellProbe.so"),
                            home.filePath("plugins/libShellProbe.so")));
        const QString probePath = home.filePath("probe.txt");

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VEMBRO_TEST_LOAD_PLUGIN", home.filePath("plugins/ShellProbe.dll"));
        environment.insert("VEMBRO_TEST_PROBE_FILE", probePath);
        program.setProcessEnvironment(environment);
        program.setProgram(QStringLiteral(VEMBRO_BIN_DIR "/VembroIM"));
        program.start();
        const auto probeDone = [&probePath] {
            QFile probe(probePath);
            return probe.open(QIODevice::ReadOnly) && probe.readAll().endsWith("done");
        };
        QTRY_VERIFY_WITH_TIMEOUT(probeDone(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), "Debug.log").contains("test plugin"), 60000);
        program.terminate();
        QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.readAllStandardError().constData());

        QFile log(findLog(home.path(), "Debug.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logText = QString::fromUtf8(log.readAll());
        QVERIFY2(logText.contains("load plugin finished name=" + home.filePath("plugins/libShellProbe.so")),
                 qPrintable(logText));
        QVERIFY(logText.contains("test plugin " + home.filePath("plugins/ShellProbe.dll") + " loaded"));

        QFile probe(probePath);
        QVERIFY(probe.open(QIODevice::ReadOnly));
        const QStringList expected{"manager=1", "add before register=0", "values=a,b", "task list=", "done"};
        QCOMPARE(QString::fromUtf8(probe.readAll()).split('\n'), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
