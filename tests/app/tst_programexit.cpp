#include "RealProgram.h"
#include "TestWait.h"

#include <QSettings>
#include <QtTest>

#include <csignal>

using namespace RealProgram;

// Ends the real program by quit signals, with test plugins that leave work for its exit.
class TestProgramExit : public QObject
{
    Q_OBJECT

    static int startBound() { return TestWait::bound(6000); }

    static bool sendSignal(const QProcess& program, int signal)
    {
        return ::kill(pid_t(program.processId()), signal) == 0;
    }

private slots:
    void quitWhileTheLoopHangs_data()
    {
        QTest::addColumn<QList<int>>("quitSignals");
        QTest::addColumn<int>("endedBy");
        QTest::newRow("one SIGTERM: the watchdog, by that signal") << QList<int>{SIGTERM} << int(SIGTERM);
        // The watchdog would end it by the first.
        QTest::newRow("SIGINT, then SIGTERM: at once, by the second") << QList<int>{SIGINT, SIGTERM} << int(SIGTERM);
    }
    // The login plugin sleeps for two minutes on the start-login request, before the event
    // loop runs, so the loop never takes the quit: the program still ends by the signal.
    void quitWhileTheLoopHangs()
    {
        QFETCH(QList<int>, quitSignals);
        QFETCH(int, endedBy);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("SlowWidgetDovaneView"));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probe(home) == "sleeping", startBound());
        for (int signal : quitSignals)
            QVERIFY(sendSignal(program, signal));
        QVERIFY2(program.waitForFinished(TestWait::bound(15000)), "still running after the quit signals");
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), endedBy);
        QVERIFY(!readLog(home.path()).contains(exitLine()));
    }

    void quitLetsTheExitFinish_data()
    {
        QTest::addColumn<int>("writes");
        QTest::addColumn<int>("saveMs");
        QTest::newRow("1,000 queued settings writes") << 1000 << 0;
        QTest::newRow("a plugin that saves for 8 s on exit") << 0 << 8000;
    }
    // A quit signal is an ordinary exit: once the loop takes it, what the exit has to finish
    // is finished, however long it takes on this machine.
    void quitLetsTheExitFinish()
    {
        QFETCH(int, writes);
        QFETCH(int, saveMs);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("ShellSession"), QString(),
              {{QStringLiteral("VEMBRO_TEST_SESSION_WRITES"), QString::number(writes)},
               {QStringLiteral("VEMBRO_TEST_SESSION_SAVE_MS"), QString::number(saveMs)}});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("started")), startBound());
        program.terminate();
        QVERIFY2(program.waitForFinished(TestWait::bound(6000 + saveMs)), "still running after SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines = logLines(home.path());
        QVERIFY2(!lines.isEmpty() && lines.last().contains(exitLine()), qPrintable(lines.value(lines.size() - 1)));
        if (saveMs > 0)
            QCOMPARE(probeLines(home).mid(probeLines(home).indexOf(QStringLiteral("saving"))),
                     (QStringList{QStringLiteral("saving"), QStringLiteral("saved")}));
        if (writes > 0) {
            QSettings stored(probePath(home) + QStringLiteral(".ini"), QSettings::IniFormat);
            stored.beginGroup(QStringLiteral("queued"));
            QCOMPARE(stored.childKeys().size(), writes);
            QCOMPARE(stored.value(QStringLiteral("key%1").arg(writes - 1)).toInt(), writes - 1);
        }
    }

    void quitRunsTheExitSequence_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("the tray menu's exit") << "tray";
        QTest::newRow("SIGTERM") << "SIGTERM";
    }
    // Once a user is logged in, a quit signal runs the program's own exit sequence: the window
    // size is stored, the plugins are told (one saves for 8 s and completes), the logout is
    // announced, then the ordered shut-down.
    void quitRunsTheExitSequence()
    {
        QFETCH(QString, leaveBy);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("ShellSession"), QString(),
              {{QStringLiteral("VEMBRO_TEST_SESSION_LOGIN"), QStringLiteral("1000x700")},
               {QStringLiteral("VEMBRO_TEST_SESSION_SAVE_MS"), QStringLiteral("8000")},
               {QStringLiteral("VEMBRO_TEST_SESSION_EXIT"), leaveBy}});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("logged in")), startBound());
        if (leaveBy == QLatin1String("SIGTERM"))
            program.terminate();
        QVERIFY2(program.waitForFinished(TestWait::bound(6000 + 8000)), "still running after the exit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines = logLines(home.path());
        QVERIFY2(!lines.isEmpty() && lines.last().contains(exitLine()), qPrintable(lines.value(lines.size() - 1)));
        QCOMPARE(lines.filter(QStringLiteral("exit fun CMainWindowNew::slot_exitWithoutNotice()")).size(), 1);
        const QStringList told = probeLines(home);
        QCOMPARE(told.mid(told.indexOf(QStringLiteral("told"))),
                 (QStringList{"told", "saving", "saved", "unloaded"}));

        QDirIterator found(home.path(), {QStringLiteral("newConfig.ini")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(found.hasNext());
        QSettings stored(found.next(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("RectNew/width")).toInt(), 1000);
        QCOMPARE(stored.value(QStringLiteral("RectNew/height")).toInt(), 700);
    }
};

QTEST_GUILESS_MAIN(TestProgramExit)
#include "tst_programexit.moc"
