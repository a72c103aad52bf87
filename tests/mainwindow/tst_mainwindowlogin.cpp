/*
 * Puts a main window among test plugins and checks what it shows, sends and saves after a login. A
 * test writes the cached settings, logs in, then sets the idle time and full-screen state and
 * calls the timer slot; the window reads both through its desktop probe and reports changes of
 * presence as events, which the plugins record as code and value. Two event filters answer the
 * window's queries in the plugins' place. Plugins and filters must be in place before the window
 * is first created, and the records are cleared after the login so that later checks see only new
 * events.
 */
#include "WindowPluginBench.h"

#include "appcore/MainSignalSender.h"
#include "common/BaseEvent.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "db/CAllUserInfoDB.h"
#include "db/UserInfoDatabase.h"
#include "mainwindow/CMainWindowNew.h"
#include "notify/SystemTrayManager.h"
#include "records/ContactData.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using namespace PluginEvents;

namespace {

// The friend plugin's answer to the presence query: the show type the window last set
// at the presence plugin, as the real pair of plugins would report it.
class PresenceStandIn : public QObject
{
public:
    int showType = 1;

    // Returns false on each path, so the event still reaches the plugin's own receiver after the
    // filter has looked at it or answered it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return false;
        QDataStream in(busEvent->payload);
        // Both codes carry the show type as the first value of the payload. Keeping it here means
        // that a later 4604 query reports what the window last set, not a fixed state.
        if (busEvent->code == 4400 || busEvent->code == 4279) {
            in >> showType;
        } else if (busEvent->code == 4604) {
            auto* record = new PresenceData;
            record->setShowType(showType);
            QByteArray answer;
            QDataStream out(&answer, QIODevice::WriteOnly);
            // The answer holds what attachHeapCopy returns for the record, not the record's
            // fields.
            out << busEvent->attachHeapCopy(record);
            busEvent->setAnswer(answer);
        }
        return false;
    }
};

// The login plugin's answer to the settings query; no answer while `answer` is false.
class SessionStandIn : public QObject
{
public:
    bool answer = false;
    NetworkSettingData session;

    bool eventFilter(QObject*, QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent || busEvent->code != 4340 || !answer)
            return false;
        QByteArray reply;
        QDataStream out(&reply, QIODevice::WriteOnly);
        // Hands over a new copy, so the answer does not depend on the member, which a test may
        // change later.
        out << busEvent->attachHeapCopy(new NetworkSettingData(session));
        busEvent->setAnswer(reply);
        return false;
    }
};

} // namespace

// What the main window does after a login: the follow-ups of the login itself, and the
// one-second check that sets the user away when idle and busy while another program runs
// full screen. With a scripted desktop and recording test plugins.
class TestMainWindowLogin : public QObject
{
    Q_OBJECT

    WindowPluginBench m_bench;
    std::unique_ptr<CMainWindowNew> m_window;
    PresenceStandIn m_presence;
    SessionStandIn m_session;
    int m_quits = 0;
    // Idle time in seconds, as the probe reports it: 300 stands for five minutes.
    int m_idle = 0;
    bool m_fullScreen = false;
    int m_probeCalls = 0;

    // Creates the window on the first call, so a test can prepare settings and answers beforehand.
    // Dialogs and menus return at once instead of waiting for a user, and quitting only counts, so
    // the test process goes on.
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            m_window->setDialogRunner([](BaseDialogEx*) { return 0; });
            m_window->setMenuRunner([](CMenuEx*, const QPoint&) {});
            m_window->setQuitter([this] { ++m_quits; });
            m_window->setRestartProgram(QStringLiteral("/bin/true"));
            // The probe functions read the members when they are called. A test therefore changes
            // the scripted desktop by assigning m_idle or m_fullScreen, without touching the
            // window.
            m_window->setDesktopProbe({[this] {
                                           ++m_probeCalls;
                                           return m_idle;
                                       },
                                       [this] { return m_fullScreen; }});
        }
        return m_window.get();
    }

    // Logged in with the given show type; the plugins' records start empty.
    void loggedIn(int showType)
    {
        window()->loginSuccess(showType);
        clearAll();
    }

    void setSettings(const QString& away, const QString& minutes, const QString& busy)
    {
        // The cache keeps these settings as text, so the tests can also pass minutes with blanks
        // or without a number.
        m_bench.cache->m_strChangeToAway = away;
        m_bench.cache->m_strAwayMinute = minutes;
        m_bench.cache->m_strChangeToBusy = busy;
    }

    // One tick with this much idle time.
    void tick(int idle, bool fullScreen = false)
    {
        // The members must be set before the slot runs, because the check asks the probe during
        // the call. They keep their values afterwards, so a tick of the window's own timer in
        // between sees the same desktop.
        m_idle = idle;
        m_fullScreen = fullScreen;
        window()->slot_timeUpDate();
    }

private slots:
    void initTestCase()
    {
        // Set before the bench starts, so that relative paths used from then on resolve in this
        // directory.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_bench.start());
    }

    void cleanupTestCase() { m_bench.stop(); }

    void init()
    {
        // The window's own timer runs the check too: it must find nothing to do.
        setSettings("0", "5", "0");
        m_bench.cache->m_bNoAutoBusy = false;
        m_idle = 0;
        m_fullScreen = false;
        m_presence.showType = 1;
        m_session.answer = false;
        m_quits = 0;
        m_probeCalls = 0;
        QVERIFY(m_bench.load({QStringLiteral("Oskary"), QStringLiteral("Harrel"), QStringLiteral("Brelin"),
                              QStringLiteral("BrelinView"), QStringLiteral("Dovane")},
                             {QStringLiteral("Quenby")}));
        for (const char* id : {PLUGIN_ID_OSKARY, PLUGIN_ID_HARREL})
            PluginManager::getInstance()->getPlugin(QLatin1String(id))->eventReceiver()->installEventFilter(&m_presence);
        PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_DOVANE))->eventReceiver()->installEventFilter(
            &m_session);
    }

    void cleanup()
    {
        // Only ownName opens the database. Closing it here and not in that test also covers a run
        // that stops at a failed check.
        closeUserInfoDatabase();
        QVERIFY(m_bench.finish(m_window));
    }

    void ownName_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("no settings answer") << false << "x" << "" << "";
        // An answer alone is not enough: with an empty second text the name stays empty, although
        // the registry has an entry.
        QTest::newRow("second text empty") << true << "" << "" << "";
        // Escaping the "<" is enough to keep Qt from reading the name as rich text in the tool
        // tip; the ">" stays as it is. The label shows the name unescaped.
        QTest::newRow("account of the user") << true << "x" << "a<b>" << "a&lt;b>";
    }
    // The login names the user from the account registry when no friend record has a name;
    // the tool tip shows the name as text.
    void ownName()
    {
        QFETCH(bool, answered);
        QFETCH(QString, secondText);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QVERIFY(openUserInfoDatabase());
        // The account is saved for each row, also where no name is expected, so an empty label
        // there comes from the session answer and not from a missing entry.
        QVERIFY(CAllUserInfoDB::saveUser(QStringLiteral("E"), QStringLiteral("a<b>"), QStringLiteral("138"),
                                         QString::fromLatin1(ServiceDouble::USER_ID)));
        m_session.answer = answered;
        m_session.session.spareText3 = secondText;
        loggedIn(1);
        auto* name = window()->findChild<QLabel*>(QStringLiteral("lblName"));
        QVERIFY(name);
        QCOMPARE(name->text(), text);
        QCOMPARE(name->toolTip(), toolTip);
    }

    void leavesWithoutNotice_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("expired login confirmed") << "expired";
        QTest::newRow("no longer an employee") << "former";
    }
    // The expired-login notice's OK goes back to the login; a former employee's profile
    // ends the program at once.
    void leavesWithoutNotice()
    {
        QFETCH(QString, cause);
        // The window has to exist before the profile signal is emitted, or nothing would be there
        // to react to it.
        window();
        if (cause == QLatin1String("expired")) {
            window()->onHttpLoginFailed(QStringLiteral("loginPassportByWrongParam"));
            QPointer<BaseDialogEx> notice = window()->loginNoticeDialog();
            QVERIFY(notice);
            emit notice->signal_OkBtnClicked();
            // The window may already have deleted the notice in response to OK. The guarded
            // pointer is then null and the delete does nothing.
            delete notice.data();
        } else {
            UserInfoData me;
            VcardInfo card;
            card.setIsEmployee(false);
            me.setVcard(card);
            // The signal carries no data, so the profile must be stored before it is emitted.
            CommonFun::setUserInfoData(me);
            emit MainSignalSender::getInstance()->signal_myProfileReceived();
        }
        QVERIFY(window()->exitStarted());
        // The exit has started at once, but the quit call may come later from the event loop,
        // which this check keeps running for up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, 15000);
    }

    // The relogin hands the login plugin the account and the third text of the session.
    void reloginTexts()
    {
        NetworkSettingData session;
        session.userAccount = QStringLiteral("13800000000");
        // The second and third texts differ, so handing over the wrong one would show in the last
        // comparison.
        session.spareText3 = QStringLiteral("second");
        session.spareText5 = QStringLiteral("third");
        window()->setLoginSession(session);
        loggedIn(1);
        window()->slot_disconnectnet(false);
        window()->slot_pActOnline();
        const QList<ReceivedEvent> seen = eventsAt(PLUGIN_ID_HARREL);
        // The records were cleared after the login, so these two events come from the disconnect
        // and the return online; the relogin, 4235, must be the last.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().code, 4235);
        QByteArray payload = seen.last().payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        QString account;
        QString third;
        in >> account >> third;
        QCOMPARE(account, session.userAccount);
        QCOMPARE(third, session.spareText5);
    }

    // The window's one-second timer runs the check.
    void timerRunsTheCheck()
    {
        setSettings("0", "5", "0");
        window();
        // Waiting for a second probe call shows that the check repeats and does not run just once.
        QTRY_VERIFY_WITH_TIMEOUT(m_probeCalls >= 2, 10000);
    }

    // The two status columns use different numbers: busy is show type 4 at the login but 3 in what
    // the window shows. Online is 1 and away is 2 in both.
    void autoAway_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("loginShowType");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("idle");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("atBrelinView");
        const QStringList busyTrue{"4751:1"};
        // Five minutes are 5 * 60 = 300 seconds and the limit is inclusive: 299 leaves the user
        // online, 300 sets away.
        QTest::newRow("just before five minutes") << "1" << "5" << 1 << true << 299 << 1 << QStringList();
        QTest::newRow("five minutes") << "1" << "5" << 1 << true << 300 << 2 << busyTrue;
        QTest::newRow("minutes with blanks") << "1" << " 5 " << 1 << true << 300 << 2 << busyTrue;
        QTest::newRow("not a number") << "1" << "abc" << 1 << true << 1000000 << 1 << QStringList();
        // Zero or negative minutes mean no automatic away at all. Taken literally, a limit of 0
        // would set the user away on each tick.
        QTest::newRow("zero minutes") << "1" << "0" << 1 << true << 1000000 << 1 << QStringList();
        QTest::newRow("negative minutes") << "1" << "-3" << 1 << true << 1000000 << 1 << QStringList();
        // The number does not fit a 32-bit int. It must not wrap round to a small limit, so even
        // 2000000000 idle seconds leave the user online.
        QTest::newRow("huge minutes") << "1" << "99999999999" << 1 << true << 2000000000 << 1 << QStringList();
        QTest::newRow("away switched off") << "0" << "5" << 1 << true << 1000 << 1 << QStringList();
        QTest::newRow("busy chosen by hand") << "1" << "5" << 4 << true << 1000 << 3 << QStringList();
        QTest::newRow("not connected") << "1" << "5" << 1 << false << 1000 << 1 << QStringList();
    }
    // Away only after the configured idle minutes, only from online and while connected.
    void autoAway()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, minutes);
        QFETCH(int, loginShowType);
        QFETCH(bool, connected);
        QFETCH(int, idle);
        QFETCH(int, shown);
        QFETCH(QStringList, atBrelinView);
        setSettings(enabled, minutes, "0");
        loggedIn(loginShowType);
        CommonFun::setConnected(connected);
        tick(idle);
        QCOMPARE(window()->statusShown(), shown);
        // The list of expected events also serves as the expected flag: the rows that name an
        // event are those where the automatic away begins.
        QCOMPARE(window()->isAutoAway(), !atBrelinView.isEmpty());
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW), atBrelinView);
        if (window()->isAutoAway()) {
            // Idle longer still: no second away.
            clearAll();
            tick(idle + 60);
            QCOMPARE(codesAt(PLUGIN_ID_OSKARY), QStringList());
        }
    }

    // The first input after the automatic away sets online again, once.
    void inputEndsAutoAway()
    {
        setSettings("1", "5", "0");
        loggedIn(1);
        tick(300);
        QCOMPARE(window()->statusShown(), 2);
        clearAll();
        tick(0);
        QCOMPARE(window()->statusShown(), 1);
        QCOMPARE(window()->statusSaved(), 1);
        QVERIFY(!window()->isAutoAway());
        // The value 0 takes back the "4751:1" that this plugin got when the automatic away began.
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW), QStringList{"4751:0"});
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), (QStringList{"4400:1", "4279:1"}));
        clearAll();
        // The flag is cleared by now, so further input must not announce online again.
        tick(0);
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW), QStringList());
    }

    // Input while disconnected keeps the automatic away for later.
    void inputWhileDisconnectedKeepsAway()
    {
        setSettings("1", "5", "0");
        loggedIn(1);
        tick(300);
        CommonFun::setConnected(false);
        clearAll();
        tick(0);
        // The flag has to survive this tick. It is what lets the later tick, once connected, tell
        // the automatic away from one chosen by hand and set online.
        QVERIFY(window()->isAutoAway());
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), QStringList());
        CommonFun::setConnected(true);
        tick(0);
        QVERIFY(!window()->isAutoAway());
        QCOMPARE(window()->statusShown(), 1);
    }

    void autoBusy_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("noBusyFlag");
        QTest::addColumn<int>("loginShowType");
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("busy");
        QTest::newRow("full screen while online") << "1" << false << 1 << false << true;
        QTest::newRow("busy switched off") << "0" << false << 1 << false << false;
        QTest::newRow("no-busy flag") << "1" << true << 1 << false << false;
        // A status chosen by hand is left alone: the window shows 2 before, during and after the
        // full-screen program.
        QTest::newRow("away chosen by hand") << "1" << false << 2 << false << false;
        QTest::newRow("own window active in front") << "1" << false << 1 << true << false;
    }
    // Busy while another program runs full screen; online again when it ends.
    void autoBusy()
    {
        QFETCH(QString, enabled);
        QFETCH(bool, noBusyFlag);
        QFETCH(int, loginShowType);
        QFETCH(bool, windowActive);
        QFETCH(bool, busy);
        setSettings("0", "5", enabled);
        m_bench.cache->m_bNoAutoBusy = noBusyFlag;
        loggedIn(loginShowType);
        if (windowActive) {
            window()->activateWindow();
            // Activation is completed by the window system some time after the request, so the
            // test waits for it before the check looks at the active window.
            QVERIFY(QTest::qWaitForWindowActive(window(), 10000));
        } else {
            // A hidden window cannot be the active one, which leaves the full-screen program as
            // the one in front.
            window()->hide();
        }
        const int shownBefore = window()->statusShown();
        tick(0, true);
        QCOMPARE(window()->isAutoBusy(), busy);
        if (busy) {
            // Busy is 3 in the window and in what it reports to plugins, but 4 in the saved
            // status, the shared presence status and the tray. Mixing up the two numberings would
            // fail one of these checks.
            QCOMPARE(window()->statusShown(), 3);
            QCOMPARE(window()->presenceStatusForPlugins(), 3);
            QCOMPARE(window()->statusSaved(), 4);
            QCOMPARE(CommonFun::getPresenceStatus(), 4);
            QCOMPARE(SystemTrayManager::getInstance()->status(), 4);
            QVERIFY(window()->statusIconPath().endsWith(QStringLiteral("/kvBusy_%1.png")));
            QCOMPARE(codesAt(PLUGIN_ID_OSKARY), (QStringList{"4400:4", "4279:4"}));
        } else {
            QCOMPARE(window()->statusShown(), shownBefore);
            QCOMPARE(codesAt(PLUGIN_ID_OSKARY), QStringList());
        }
        // The full-screen program ends: online only where the check had set busy.
        clearAll();
        tick(0, false);
        QVERIFY(!window()->isAutoBusy());
        // The login status is either restored or was never touched: 1 after an automatic busy,
        // otherwise the value from before the first tick.
        QCOMPARE(window()->statusShown(), busy ? 1 : shownBefore);
        const QStringList online{"4400:1", "4279:1"};
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), busy ? online : QStringList());
    }

    // While disconnected the automatic busy is kept: online waits for the connection.
    void busyEndWaitsForConnection()
    {
        setSettings("0", "5", "1");
        loggedIn(1);
        window()->hide();
        tick(0, true);
        QVERIFY(window()->isAutoBusy());
        CommonFun::setConnected(false);
        tick(0, false);
        // If the flag were dropped while disconnected, the next connected tick would have no
        // reason to set online and the user would stay busy.
        QVERIFY(window()->isAutoBusy());
        CommonFun::setConnected(true);
        tick(0, false);
        QVERIFY(!window()->isAutoBusy());
        QCOMPARE(window()->statusShown(), 1);
    }
};

QTEST_MAIN(TestMainWindowLogin)
#include "tst_mainwindowlogin.moc"
