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

        QProcess program;
        program.setProgram(QStringLiteral(VEMBRO_BIN_DIR "/VembroIM"));
        program.setArguments(arguments);
        program.start();
        QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QString logPath = findLog(home.path(), logName);
        QVERIFY2(!logPath.isEmpty(), "no log file under the temporary home");
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines.first().contains(QStringLiteral("VembroIM start, environment %1").arg(environment)),
                 qPrintable(lines.first()));
        QVERIFY2(lines.last().contains(QStringLiteral("VembroIM exit")), qPrintable(lines.last()));
        QVERIFY(lines.first().contains(QStringLiteral("[INFO]")));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
