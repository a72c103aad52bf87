#include "RealProgram.h"
#include "TestWait.h"

#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace RealProgram;

// Starts the real program under a temporary home and reads what it left behind.
class TestStartup : public QObject
{
    Q_OBJECT

    // A start of the program under test takes some seconds on a quiet machine.
    static int startBound() { return TestWait::bound(6000); }

private slots:
    void writesStartAndExitLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("logName");
        QTest::newRow("production by default") << QStringList() << "Debug.log";
        QTest::newRow("SIT") << QStringList{"/SysEnvironment:SIT"} << "DebugSit.log";
        QTest::newRow("PRE") << QStringList{"/SysEnvironment:PRE"} << "DebugPre.log";
    }

    void writesStartAndExitLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, logName);
        TempHome home;
        QVERIFY(home.isValid());

        QProcess program;
        program.setProgram(QStringLiteral(VEMBRO_BIN_DIR "/VembroIM"));
        program.setArguments(arguments);
        program.start();
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // The program runs its event loop until it is asked to stop.
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path(), logName).contains(startLine()), startBound());
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate(); // SIGTERM
        QVERIFY2(program.waitForFinished(startBound()), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // No report program beside the test build: the crash library refused, and the program ran on.
        QVERIFY(program.readAllStandardOutput().contains("Error Crash Report Path Not found"));

        const QStringList lines = logLines(home.path(), logName);
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines.first().contains(startLine()), qPrintable(lines.first()));
        QVERIFY2(lines.last().contains(exitLine()), qPrintable(lines.last()));
        QVERIFY(lines.first().contains(QStringLiteral("[INFO]")));
        // The application style sheet ships beside the program and is read.
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QStringLiteral("cannot read")), qPrintable(line));
    }

    // A FIFO in place of a settings file would block its reader in the open for good: it is
    // refused with a warning, as if missing, and the program starts (logs in) and quits. A
    // FIFO or a folder at a settings file's lock would make its writer wait without end: the
    // writes are reported as failed and the exit still ends.
    void settingsFileNotRegular_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("login");
        QTest::newRow("Version.ini") << "Version.ini" << "fifo" << false;
        QTest::newRow("newIMInfo.ini") << "newIMInfo.ini" << "fifo" << false;
        QTest::newRow("newIMInfo.ini, through a login") << "newIMInfo.ini" << "fifo" << true;
        QTest::newRow("the old IMInfo.ini, on a first start") << "IMInfo.ini" << "fifo" << false;
        QTest::newRow("a FIFO at newIMInfo.ini.lock, through a login") << "newIMInfo.ini.lock" << "fifo" << true;
        QTest::newRow("a folder at newIMInfo.ini.lock, through a login") << "newIMInfo.ini.lock" << "folder" << true;
    }
    void settingsFileNotRegular()
    {
        QFETCH(QString, file);
        QFETCH(QString, planted);
        QFETCH(bool, login);
        TempHome home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(appDataDir()));
        const QString at = appDataDir() + QLatin1Char('/') + file;
        if (planted == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(at + QStringLiteral("/inside")));
        QProcess program;
        if (login)
            start(program, home, QStringLiteral("ShellSession"), QString(),
                  {{QStringLiteral("VEMBRO_TEST_SESSION_LOGIN"), QStringLiteral("1000x700")}});
        else
            start(program, home);
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains(startLine()), startBound());
        const bool lock = file.endsWith(QLatin1String(".lock"));
        const QString settingsFile = lock ? at.chopped(5) : at;
        const QString warning = lock ? QStringLiteral("settings file %1: its lock is not a regular file; not written").arg(settingsFile)
                                     : QStringLiteral("settings file %1 is not a regular file").arg(at);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains(warning), startBound());
        if (login) {
            QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("logged in")), startBound());
            QVERIFY(readLog(home.path()).contains(QStringLiteral("entry CMainWindowNew::getARFaceThreshold()")));
        }
        program.terminate();
        QVERIFY2(program.waitForFinished(startBound()), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(4000).constData());
        QVERIFY(readLog(home.path()).contains(exitLine()));
        // Still what was planted: nothing was written in its place, nor past its lock.
        struct stat status = {};
        QCOMPARE(::lstat(QFile::encodeName(at).constData(), &status), 0);
        QVERIFY(planted == QLatin1String("fifo") ? S_ISFIFO(status.st_mode) : S_ISDIR(status.st_mode));
        if (lock)
            QVERIFY(!QFileInfo::exists(settingsFile));
    }

    // A settings file far over the size bound is refused from its size alone: the program logs
    // in without reading a byte of it, quits cleanly, and leaves the file as it was.
    void hugeSettingsFileRefusedUnread()
    {
        TempHome home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(appDataDir()));
        const QString at = appDataDir() + QStringLiteral("/newIMInfo.ini");
        const qint64 size = 200LL * 1024 * 1024;
        {
            QFile huge(at);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.write("[FaceThreshold]\nvalue=0.8\n") > 0);
            QVERIFY(huge.resize(size));
        }
        QProcess program;
        start(program, home, QStringLiteral("ShellSession"), QString(),
              {{QStringLiteral("VEMBRO_TEST_SESSION_LOGIN"), QStringLiteral("1000x700")},
               {QStringLiteral("VEMBRO_TEST_SESSION_READS"), at}});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("logged in")), startBound());
        QVERIFY(readLog(home.path()).contains(QStringLiteral("settings file %1 is over the size bound").arg(at)));
        QVERIFY(readLog(home.path()).contains(QStringLiteral("entry CMainWindowNew::getARFaceThreshold()")));
        QVERIFY2(probeLines(home).contains(QStringLiteral("reads 0")), qPrintable(probeLines(home).join(QLatin1Char('|'))));
        program.terminate();
        QVERIFY2(program.waitForFinished(startBound()), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(4000).constData());
        QVERIFY(readLog(home.path()).contains(exitLine()));
        QCOMPARE(QFileInfo(at).size(), size);
    }

    // Under nohup SIGHUP is ignored from the start, and stays so; SIGTERM still quits.
    void sighupIgnoredUnderNohup()
    {
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QString(), QStringLiteral("nohup"));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains(startLine()), startBound());
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains("SIGHUP ignored"), startBound());
        QVERIFY(program.processId() > 0);
        QCOMPARE(::kill(pid_t(program.processId()), SIGHUP), 0);
        QVERIFY(!program.waitForFinished(2000));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY2(program.waitForFinished(startBound()), qPrintable(program.errorString()));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A plugin that uses the plugin data registry and the senders loads and runs inside the
    // program itself: those calls resolve only from the program's export table.
    void pluginRunsInsideTheProgram()
    {
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("ShellProbe"));
        QTRY_VERIFY_WITH_TIMEOUT(probe(home).endsWith("done"), startBound());
        QTRY_VERIFY_WITH_TIMEOUT(readLog(home.path()).contains("test plugin"), startBound());
        program.terminate();
        QVERIFY2(program.waitForFinished(startBound()), qPrintable(program.errorString()));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.readAllStandardError().constData());

        const QString logText = readLog(home.path());
        QVERIFY2(logText.contains("load plugin finished name=" + home.filePath("plugins/libShellProbe.so")),
                 qPrintable(logText));
        QVERIFY(logText.contains("test plugin " + home.filePath("plugins/ShellProbe.dll") + " loaded"));

        const QStringList expected{"manager=1", "add before register=0", "values=a,b", "task list=", "done"};
        QCOMPARE(QString::fromUtf8(probe(home)).split('\n'), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
