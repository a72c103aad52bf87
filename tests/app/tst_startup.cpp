#include "TempHome.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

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

    static QString appDataDir()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/VembroIM");
    }

    // Starts the real program; when `plugin` names a built test plugin, it is loaded at start
    // as "<home>/plugins/<plugin>.dll", with VEMBRO_TEST_PROBE_FILE at <home>/probe.txt.
    static void start(QProcess& program, const TempHome& home, const QString& plugin = QString(),
                      const QString& launcher = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!plugin.isEmpty()) {
            QDir().mkpath(home.filePath("plugins"));
            QFile::copy(QStringLiteral(VEMBRO_TEST_PLUGIN_DIR "/lib") + plugin + ".so",
                        home.filePath("plugins/lib" + plugin + ".so"));
            environment.insert("VEMBRO_TEST_LOAD_PLUGIN", home.filePath("plugins/" + plugin + ".dll"));
            environment.insert("VEMBRO_TEST_PROBE_FILE", home.filePath("probe.txt"));
        }
        program.setProcessEnvironment(environment);
        const QString exe = QStringLiteral(VEMBRO_BIN_DIR "/VembroIM");
        if (launcher.isEmpty()) {
            program.setProgram(exe);
        } else {
            program.setProgram(launcher);
            program.setArguments({exe});
        }
        program.start();
    }

    static bool probeSays(const TempHome& home, const QByteArray& text)
    {
        QFile probe(home.filePath("probe.txt"));
        return probe.open(QIODevice::ReadOnly) && probe.readAll() == text;
    }

    static QString startLine() { return QStringLiteral("IM启动") + QString(49, '-'); }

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
        // The application style sheet ships beside the program and is read.
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QStringLiteral("cannot read")), qPrintable(line));
    }

    void quitWhileAPluginSleeps_data()
    {
        QTest::addColumn<int>("quitSignals");
        QTest::newRow("one SIGTERM: the grace period") << 1;
        QTest::newRow("a second SIGTERM: at once") << 2;
    }
    // The login plugin sleeps 20 s in widget() on the start-login request, before the event
    // loop runs: SIGTERM still ends the program, after the grace period (5 s), or at once on a
    // second signal; by the signal, since the ordered shut-down cannot run.
    void quitWhileAPluginSleeps()
    {
        QFETCH(int, quitSignals);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("SlowWidgetDovaneView"));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeSays(home, "sleeping"), 60000);
        QElapsedTimer clock;
        clock.start();
        program.terminate();
        if (quitSignals == 2) {
            QTest::qWait(300);
            program.terminate();
        }
        QVERIFY2(program.waitForFinished(15000), "still running 15 s after SIGTERM");
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), int(SIGTERM));
        if (quitSignals == 2)
            QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed >= 4500 && elapsed < 9000, qPrintable(QString::number(elapsed)));
    }

    // A FIFO in place of Version.ini or newIMInfo.ini would block the start in its open for
    // good: it is refused with a warning, as if missing, and the program starts and quits.
    void settingsFileNotRegular_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Version.ini") << "Version.ini";
        QTest::newRow("newIMInfo.ini") << "newIMInfo.ini";
    }
    void settingsFileNotRegular()
    {
        QFETCH(QString, file);
        TempHome home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(appDataDir()));
        const QString fifo = appDataDir() + QLatin1Char('/') + file;
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess program;
        start(program, home);
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), "Debug.log").contains(startLine()), 60000);
        const QString warning = QStringLiteral("settings file %1 is not a regular file").arg(fifo);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), "Debug.log").contains(warning), 30000);
        program.terminate();
        QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(readLog(home.path(), "Debug.log").contains(QStringLiteral("IM退出")));
        // Still the FIFO: nothing was written in its place.
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    // Under nohup SIGHUP is ignored from the start, and stays so; SIGTERM still quits.
    void sighupIgnoredUnderNohup()
    {
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QString(), QStringLiteral("nohup"));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), "Debug.log").contains(startLine()), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), "Debug.log").contains("SIGHUP ignored"), 30000);
        QCOMPARE(::kill(pid_t(program.processId()), SIGHUP), 0);
        QVERIFY(!program.waitForFinished(2000));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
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
