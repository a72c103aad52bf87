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

    // Settings writes a plugin queues at start: those that wait together for one file are one
    // rewrite, so the exit drains them within its own bound however many there are.
    static constexpr int kQueuedWrites = 1000;

    // Never to a pid of 0: that would signal the whole process group.
    static bool sendSignal(const QProcess& program, int signal)
    {
        const pid_t pid = pid_t(program.processId());
        return pid > 0 && ::kill(pid, signal) == 0;
    }

    // Whether a signal sent to the process waits to be taken (by any of its threads).
    static bool pending(const QProcess& program, int signal)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
                if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (signal - 1)))
                    return true;
            }
        }
        return false;
    }

private slots:
    void quitWhileTheLoopHangs_data()
    {
        QTest::addColumn<QList<int>>("quitSignals");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("watchdog");
        QTest::newRow("one SIGTERM: the watchdog") << QList<int>{SIGTERM} << 0 << true;
        QTest::newRow("SIGTERM, SIGHUP at once: one request") << QList<int>{SIGTERM, SIGHUP} << 0 << true;
        QTest::newRow("SIGTERM, SIGINT, SIGTERM at once: one request") << QList<int>{SIGTERM, SIGINT, SIGTERM} << 0 << true;
        // Well past the span of one request (5 s), well before the watchdog (15 s).
        QTest::newRow("a second SIGTERM 8 s later: at once") << QList<int>{SIGTERM, SIGTERM} << 8000 << false;
    }
    // The login plugin sleeps for two minutes on the start-login request, before the event
    // loop runs, so the loop never takes the quit: the program still ends by the signal.
    void quitWhileTheLoopHangs()
    {
        QFETCH(QList<int>, quitSignals);
        QFETCH(int, gapMs);
        QFETCH(bool, watchdog);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        start(program, home, QStringLiteral("SlowWidgetDovaneView"));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probe(home) == "sleeping", startBound());
        for (int i = 0; i < quitSignals.size(); ++i) {
            if (i > 0) {
                // The one sent before is taken first: two pending at once would be one, and the
                // kernel would hand over the lower-numbered first.
                QTRY_VERIFY_WITH_TIMEOUT(!pending(program, quitSignals.at(i - 1)), startBound());
                if (gapMs > 0)
                    QTest::qWait(gapMs); // a span of time is what the row is about
            }
            QVERIFY(sendSignal(program, quitSignals.at(i)));
        }
        QVERIFY2(program.waitForFinished(TestWait::bound(15000)), "still running after the quit signals");
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), int(SIGTERM));
        const QByteArray told = program.readAllStandardError();
        QVERIFY2(told.contains("the quit was not done in time") == watchdog, told.right(2000).constData());
        QVERIFY2(told.contains("a repeated quit signal") == !watchdog, told.right(2000).constData());
        QVERIFY(!readLog(home.path()).contains(exitLine()));
    }

    void quitLetsTheExitFinish_data()
    {
        QTest::addColumn<QList<int>>("quitSignals");
        QTest::addColumn<int>("writes");
        QTest::addColumn<int>("saveMs");
        QTest::addColumn<QString>("when");
        QTest::newRow("queued settings writes") << QList<int>{SIGTERM} << kQueuedWrites << 0 << "started";
        QTest::newRow("SIGTERM, SIGHUP together: queued writes") << QList<int>{SIGTERM, SIGHUP} << kQueuedWrites << 0
                                                                 << "started";
        QTest::newRow("a plugin that saves for 8 s on exit") << QList<int>{SIGTERM} << 0 << 8000 << "started";
        // No loop is there to answer: the exit's bound holds, not the loop's (15 s).
        QTest::newRow("in the own exit, a plugin saving 25 s") << QList<int>{SIGTERM} << 0 << 25000 << "saving";
        QTest::newRow("in the own exit, SIGTERM, SIGHUP") << QList<int>{SIGTERM, SIGHUP} << 0 << 25000 << "saving";
        QTest::newRow("in a modal loop before the main loop") << QList<int>{SIGTERM} << kQueuedWrites << 0 << "modal";
        QTest::newRow("in a modal loop, SIGTERM, SIGHUP") << QList<int>{SIGTERM, SIGHUP} << kQueuedWrites << 0
                                                          << "modal";
    }
    // A quit signal is an ordinary exit: once the loop takes it, what the exit has to finish
    // is finished, however long it takes on this machine. "saving": the program leaves by its
    // own exit and a plugin saves as it is unloaded; "modal": start-up runs a modal loop.
    void quitLetsTheExitFinish()
    {
        QFETCH(QList<int>, quitSignals);
        QFETCH(int, writes);
        QFETCH(int, saveMs);
        QFETCH(QString, when);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        QMap<QString, QString> environment {{QStringLiteral("VEMBRO_TEST_SESSION_WRITES"), QString::number(writes)},
                                            {QStringLiteral("VEMBRO_TEST_SESSION_SAVE_MS"), QString::number(saveMs)}};
        if (when == QLatin1String("saving"))
            environment.insert(QStringLiteral("VEMBRO_TEST_SESSION_EXIT"), QStringLiteral("quit"));
        if (when == QLatin1String("modal"))
            environment.insert(QStringLiteral("VEMBRO_TEST_SESSION_MODAL"), QStringLiteral("1"));
        start(program, home, QStringLiteral("ShellSession"), QString(), environment);
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(when), startBound());
        for (int signal : quitSignals)
            QVERIFY(sendSignal(program, signal));
        QVERIFY2(program.waitForFinished(TestWait::bound(6000 + saveMs)), "still running after the quit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(4000).constData());
        const QStringList lines = logLines(home.path());
        QVERIFY2(!lines.isEmpty() && lines.last().contains(exitLine()), qPrintable(lines.value(lines.size() - 1)));
        const QStringList told = probeLines(home);
        if (saveMs > 0)
            QCOMPARE(told.mid(told.indexOf(QStringLiteral("saving"))), (QStringList{"saving", "saved"}));
        if (when == QLatin1String("modal"))
            QVERIFY2(told.contains(QStringLiteral("modal ended")), qPrintable(told.join(QLatin1Char(','))));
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
        QTest::addColumn<bool>("modal");
        QTest::addColumn<int>("storm");
        QTest::addColumn<QString>("stormKinds");
        QTest::newRow("the tray menu's exit") << "tray" << false << 0 << QString();
        QTest::newRow("SIGTERM") << "SIGTERM" << false << 0 << QString();
        QTest::newRow("SIGTERM, SIGHUP together (a session's end)") << "SIGTERM SIGHUP" << false << 0 << QString();
        QTest::newRow("SIGTERM in a modal loop before the main loop") << "SIGTERM" << true << 0 << QString();
        QTest::newRow("SIGTERM in a storm of pushes asking the service") << "SIGTERM" << false << 10000 << QString();
        // Storms of the kinds that open a box, a form, a query or a check; the service
        // cannot be reached.
        QTest::newRow("SIGTERM in 3,000 logins elsewhere (4219)") << "SIGTERM" << false << 3000 << "4219";
        QTest::newRow("SIGTERM in 2,500 joins offline (4913)") << "SIGTERM" << false << 2500 << "4913";
        QTest::newRow("SIGTERM in 200 company forms (4912)") << "SIGTERM" << false << 200 << "4912";
        QTest::newRow("SIGTERM in 2,000 login tasks (4688)") << "SIGTERM" << false << 2000 << "4688";
        QTest::newRow("SIGTERM in 10,000 database checks (4710)") << "SIGTERM" << false << 10000 << "4710";
    }
    // Once a user is logged in, a quit signal runs the program's own exit sequence: the window
    // size is stored, the plugins are told (one saves for 8 s and completes), the logout is
    // announced, then the ordered shut-down; the settings writes queued at start are kept.
    void quitRunsTheExitSequence()
    {
        QFETCH(QString, leaveBy);
        QFETCH(bool, modal);
        QFETCH(int, storm);
        QFETCH(QString, stormKinds);
        TempHome home;
        QVERIFY(home.isValid());
        QProcess program;
        QMap<QString, QString> environment {{QStringLiteral("VEMBRO_TEST_SESSION_LOGIN"), QStringLiteral("1000x700")},
                                            {QStringLiteral("VEMBRO_TEST_SESSION_SAVE_MS"), QStringLiteral("8000")},
                                            {QStringLiteral("VEMBRO_TEST_SESSION_WRITES"), QString::number(kQueuedWrites)},
                                            {QStringLiteral("VEMBRO_TEST_SESSION_EXIT"), leaveBy}};
        if (modal)
            environment.insert(QStringLiteral("VEMBRO_TEST_SESSION_MODAL"), QStringLiteral("1"));
        if (storm > 0)
            environment.insert(QStringLiteral("VEMBRO_TEST_SESSION_STORM"), QString::number(storm));
        if (!stormKinds.isEmpty())
            environment.insert(QStringLiteral("VEMBRO_TEST_SESSION_STORM_KINDS"), stormKinds);
        start(program, home, QStringLiteral("ShellSession"), QString(), environment);
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("logged in")), startBound());
        if (modal)
            QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("modal")), startBound());
        if (storm > 0)
            QTRY_VERIFY_WITH_TIMEOUT(probeLines(home).contains(QStringLiteral("storm")), startBound());
        if (leaveBy.startsWith(QLatin1String("SIGTERM"))) {
            QVERIFY(sendSignal(program, SIGTERM));
            if (leaveBy.contains(QLatin1String("SIGHUP")))
                QVERIFY(sendSignal(program, SIGHUP));
        }
        QVERIFY2(program.waitForFinished(TestWait::bound(6000 + 8000)), "still running after the exit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(4000).constData());
        QSettings queued(probePath(home) + QStringLiteral(".ini"), QSettings::IniFormat);
        queued.beginGroup(QStringLiteral("queued"));
        QCOMPARE(queued.childKeys().size(), kQueuedWrites);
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
