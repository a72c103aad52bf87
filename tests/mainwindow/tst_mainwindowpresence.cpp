/*
 * Drives the main window through logins, connection changes and presence picks, and compares the
 * status, tray value, timers and plugin events that result. For each test the bench loads
 * recording plugins, and the window is built on first use with runners that answer dialogs, menus
 * and boxes instead of a user. Most tests bring the window into a starting state through
 * prepare(), which also drops the events of those steps, then perform one action and read the
 * getters and codesAt(). An event reads as its code, or as code and argument, such as "4400:2".
 */
#include "WindowPluginBench.h"

#include "appcore/MainSignalSender.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "common/ModuleIds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "mainwindow/CMainWindowNew.h"
#include "notify/SystemTrayManager.h"

#include <QAction>
#include <QDataStream>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Copied to the plugin folder: the start list loads those it names.
const QStringList kPlugins = {QStringLiteral("Oskary"),     QStringLiteral("Harrel"),     QStringLiteral("Brelin"),
                              QStringLiteral("BrelinView"), QStringLiteral("HarrelView"), QStringLiteral("Lorvick"),
                              QStringLiteral("Dovane")};

using namespace PluginEvents;

} // namespace

// Login success, the connection and the user's presence choices of the main window, with
// recording test plugins and the service on the loopback.
class TestMainWindowPresence : public QObject
{
    Q_OBJECT

    WindowPluginBench m_bench;
    // Stays null until window() is first called; cleanup() hands it to the bench by name, so the
    // pointer must remain a member and not move into a test.
    std::unique_ptr<CMainWindowNew> m_window;
    // Read when a box is answered, not when the window is built, so a test may still change it
    // after window() has run.
    bool m_acceptBox = false;
    // Counts the boxes answered since init(). A test can wait on it, because a box may open after
    // the slot that caused it has returned.
    int m_boxes = 0;

    // Building late lets a test set shared state first: connectionTimers() stores a pending delay
    // and meetingRejoin() writes the ini file before the window exists.
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            // Dialogs return 0 at once and menus return without a pick. Waiting for a user here
            // would stall the run.
            m_window->setDialogRunner([](BaseDialogEx*) { return 0; });
            m_window->setMenuRunner([](CMenuEx*, const QPoint&) {});
            // The box is answered through its own button slots, so the window's reaction to the
            // answer runs as it would after a click.
            m_window->setMessageRunner([this](ErrorMessage* box) {
                ++m_boxes;
                if (m_acceptBox)
                    box->slot_clickedAccptBtn();
                else
                    box->slot_clickedCloseBtn();
            });
        }
        return m_window.get();
    }

    // Brings a fresh window into a state named by a few steps, then forgets the events.
    void prepare(const QString& steps)
    {
        // Steps run from left to right on the same window: "away,socketError,online" picks away,
        // then reports the socket error, then picks online.
        CMainWindowNew* w = window();
        // An empty string yields no steps, so the window is merely built and the events of its
        // start are dropped.
        for (const QString& step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // A login step carries its show type behind the name: "login4" gives mid(5) = "4" and
            // calls loginSuccess(4). An unknown name ends in QFAIL, which returns from prepare()
            // alone; the calling test is marked as failed but runs on.
            if (step == QLatin1String("away"))
                w->slot_pActAway();
            else if (step == QLatin1String("busy"))
                w->slot_pActBusy();
            else if (step == QLatin1String("online"))
                w->slot_pActOnline();
            else if (step == QLatin1String("offline"))
                w->slot_pActOffline();
            else if (step == QLatin1String("socketError"))
                w->slot_disconnectnet(false);
            else if (step == QLatin1String("disconnected"))
                w->slot_IsConnected(false);
            else if (step == QLatin1String("elsewhere"))
                w->slot_loggerChanged(QStringLiteral("PC-1"));
            else if (step.startsWith(QLatin1String("login")))
                w->loginSuccess(step.mid(5).toInt());
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Tests compare whole event lists, so anything sent by the steps would otherwise appear in
        // front of the expected codes.
        clearAll();
    }

private slots:
    void initTestCase()
    {
        // Relative paths resolve from this folder, so it is set before the bench starts.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_bench.start());
    }

    void cleanupTestCase() { m_bench.stop(); }

    void init()
    {
        // Qt Test uses one test object for the whole run; without the reset, an accepted box or a
        // count would carry over to the next row.
        m_acceptBox = false;
        m_boxes = 0;
        // Quenby, Caldune and Wendrix are not in kPlugins, yet tests read their events, so they
        // are named in the second list.
        QVERIFY(m_bench.load(kPlugins, {QStringLiteral("Quenby"), QStringLiteral("Caldune"), QStringLiteral("Wendrix")}));
    }

    // Qt Test calls this after each data row, so the rows of one test do not depend on each
    // other's presence choices.
    void cleanup() { QVERIFY(m_bench.finish(m_window)); }

    // showType is what the login delivers, sentShowType what reaches the tray and event 4400, and
    // status the window's own number. The two scales differ: on a first login the show types 0, 1,
    // 2, 3 and 4 give the statuses 5, 1, 2, 2 and 3. The unknown 7 counts as status 1 but is still
    // sent on as 7.
    void loginRestoresStatus_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("showType");
        QTest::addColumn<int>("sentShowType");
        QTest::addColumn<int>("status");
        QTest::newRow("first login online") << "" << 1 << 1 << 1;
        QTest::newRow("first login away") << "" << 2 << 2 << 2;
        QTest::newRow("second away kind") << "" << 3 << 3 << 2;
        QTest::newRow("first login busy") << "" << 4 << 4 << 3;
        QTest::newRow("first login offline") << "" << 0 << 0 << 5;
        QTest::newRow("unknown show type") << "" << 7 << 7 << 1;
        // A login with 0 left the window offline, and the next login replaces its own 2 by 1. When
        // the user picked offline instead, as in "offline chosen before", the 2 passes unchanged.
        QTest::newRow("offline shown before") << "login0" << 2 << 1 << 1;
        // An away or busy picked earlier outranks the 1 of the login: away sends 2, busy sends 4
        // and gives status 3.
        QTest::newRow("away before") << "away" << 1 << 2 << 2;
        QTest::newRow("busy before") << "busy" << 1 << 4 << 3;
        QTest::newRow("offline chosen before") << "offline" << 2 << 2 << 2;
        QTest::newRow("busy wished at socket error") << "socketError,busy" << 1 << 4 << 3;
        // The online pick during the socket error does not win over the away chosen before it, so
        // 2 is restored. A busy pick in the row above does take effect.
        QTest::newRow("online wished while away at socket error") << "away,socketError,online" << 1 << 2 << 2;
    }
    // The status before the login picks the show type; the show type gives the window status.
    void loginRestoresStatus()
    {
        QFETCH(QString, steps);
        QFETCH(int, showType);
        QFETCH(int, sentShowType);
        QFETCH(int, status);
        prepare(steps);
        // Read before the login, because the login clears the flag and the timer check at the end
        // needs the old value.
        const bool socketError = window()->isSocketError();
        window()->loginSuccess(showType);
        // This holds for show type 0 too, although the status is then 5: the flag and the status
        // number are separate state.
        QVERIFY(!window()->isOfflineShown());
        QCOMPARE(window()->statusSaved(), status);
        QCOMPARE(window()->presenceStatusForPlugins(), status);
        QCOMPARE(window()->statusNow(), status);
        // The tray keeps the show type, not the window status: for busy it holds 4 while the
        // window holds 3.
        QCOMPARE(SystemTrayManager::getInstance()->status(), sentShowType);
        QVERIFY(codesAt(PLUGIN_ID_OSKARY).contains(QStringLiteral("4400:%1").arg(sentShowType)));
        QVERIFY(!window()->isSocketError());
        // A login after a socket error also performs the connection itself.
        QCOMPARE(window()->autoUpdateTimer()->isActive(), socketError);
    }

    // shown and forPlugins use the window's scale, where busy is 3 and 5 is offline; saved and
    // before use 4 for busy. In the normal and resume rows before stays 0, since no relogin is
    // started there.
    void presenceChoice_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("forPlugins");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QStringList>("atOskary");
        QTest::addColumn<QStringList>("atHarrel");
        // The order counts: Harrel must see 4326 first and 4235 after it.
        const QStringList relogin{QStringLiteral("4326"), QStringLiteral("4235")};
        // Normal branch: 4400 and 4279 with the show type, the icon changes at once.
        QTest::newRow("normal online") << "" << "online" << 1 << 1 << 1 << 0 << false
                                       << QStringList{"4400:1", "4279:1"} << QStringList{"4604"};
        QTest::newRow("normal away") << "" << "away" << 2 << 2 << 2 << 0 << false
                                     << QStringList{"4400:2", "4279:2"} << QStringList{"4604"};
        QTest::newRow("normal busy") << "" << "busy" << 3 << 3 << 4 << 0 << false
                                     << QStringList{"4400:4", "4279:4"} << QStringList{"4604"};
        // Resume branch: only 4279; the icon waits for the next connection.
        QTest::newRow("resume online") << "disconnected" << "online" << 5 << 1 << 1 << 0 << false
                                       << QStringList{"4279:1"} << QStringList{"4604"};
        QTest::newRow("resume busy") << "disconnected" << "busy" << 5 << 3 << 4 << 0 << false
                                     << QStringList{"4279:4"} << QStringList{"4604"};
        // Relogin branch after a login elsewhere.
        QTest::newRow("elsewhere online") << "elsewhere" << "online" << 5 << 0 << 1 << 1 << false << QStringList()
                                          << relogin;
        // Away and busy leave the elsewhere flag set, while online in the row above clears it. The
        // three picks send the same pair of events, and the window keeps showing 5 until the
        // relogin is through.
        QTest::newRow("elsewhere away") << "elsewhere" << "away" << 5 << 2 << 2 << 2 << true << QStringList()
                                        << relogin;
        QTest::newRow("elsewhere busy") << "elsewhere" << "busy" << 5 << 3 << 4 << 4 << true << QStringList()
                                        << relogin;
        // Relogin branch after a socket error: online keeps the wish of the status before.
        QTest::newRow("socket online while away") << "away,socketError" << "online" << 2 << 2 << 1 << 2 << false
                                                  << QStringList() << relogin;
        // saved becomes 1 for the new pick, but before keeps 4, the busy from before the error,
        // and the window goes on showing busy as 3.
        QTest::newRow("socket online while busy") << "busy,socketError" << "online" << 3 << 3 << 1 << 4 << false
                                                  << QStringList() << relogin;
        QTest::newRow("socket online while online") << "online,socketError" << "online" << 1 << 1 << 1 << 1 << false
                                                    << QStringList() << relogin;
        // Nothing was picked earlier, so before and forPlugins are both 0 although the window
        // shows 1.
        QTest::newRow("socket online, nothing chosen") << "socketError" << "online" << 1 << 0 << 1 << 0 << false
                                                       << QStringList() << relogin;
    }
    void presenceChoice()
    {
        QFETCH(QString, steps);
        QFETCH(QString, action);
        QFETCH(int, shown);
        QFETCH(int, forPlugins);
        QFETCH(int, saved);
        QFETCH(int, before);
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, atOskary);
        QFETCH(QStringList, atHarrel);
        prepare(steps);
        // Through the presence menu, as the user picks it.
        window()->showPresenceMenu();
        const QList<QAction*> actions = window()->presenceMenu()->actions();
        // The action is found by its position, so the menu length is checked before at() is used.
        QCOMPARE(actions.size(), 4);
        // The list repeats the menu order. "away" is looked up as "leave" and gives index 1,
        // "busy" gives 2.
        const int index = QStringList{"online", "leave", "busy", "offline"}.indexOf(
            action == QLatin1String("away") ? QStringLiteral("leave") : action);
        actions.at(index)->trigger();
        QCOMPARE(window()->statusShown(), shown);
        QCOMPARE(window()->presenceStatusForPlugins(), forPlugins);
        QCOMPARE(window()->statusSaved(), saved);
        QCOMPARE(window()->statusBeforeRelogin(), before);
        QCOMPARE(window()->isLoggerChange(), elsewhere);
        // Whole lists are compared, so an additional event or another order fails too. Relogin
        // rows expect nothing at Oskary.
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), atOskary);
        QStringList harrel = codesAt(PLUGIN_ID_HARREL);
        QCOMPARE(harrel, atHarrel);
        // On a relogin Quenby gets 4326 as well, but not the 4235 that follows at Harrel.
        if (atHarrel.contains(QStringLiteral("4326")))
            QCOMPARE(codesAt(PLUGIN_ID_QUENBY), QStringList{"4326"});
    }

    // Offline: the badge is cleared at the moments plugin, the window shows offline, and
    // the first-login state ends; the next login runs as a relogin.
    void offlineChoice()
    {
        prepare(QStringLiteral("login1"));
        window()->slot_pActOffline();
        // Offline has three numbers: 5 as the shown status, 6 as the saved one and 0 at the tray.
        QCOMPARE(window()->statusShown(), 5);
        QCOMPARE(window()->statusSaved(), 6);
        QVERIFY(window()->isOfflineShown());
        QVERIFY(!window()->isFirstLogin());
        // The stored path still contains its %1 placeholder, which is compared literally.
        QVERIFY(window()->statusIconPath().endsWith(QStringLiteral("/kvOffline_%1.png")));
        QCOMPARE(SystemTrayManager::getInstance()->status(), 0);
        QCOMPARE(codesAt(PLUGIN_ID_WENDRIX), QStringList{"4502"});
        // Unlike an online, away or busy pick in the normal branch, offline sends no 4400 to
        // Oskary.
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), QStringList{"4279:0"});
    }

    // The lost connection is told once per connection; the next connection re-arms it.
    void disconnectAnnouncedOnce()
    {
        prepare(QStringLiteral("login1"));
        window()->slot_IsConnected(false);
        const QStringList lost{QStringLiteral("4355")};
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), lost);
        QCOMPARE(codesAt(PLUGIN_ID_HARRELVIEW), lost);
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW), lost);
        QCOMPARE(codesAt(PLUGIN_ID_CALDUNE), lost);
        // Brelin gets 4299 with 0 after the notice; the four plugins above get the notice alone.
        QCOMPARE(codesAt(PLUGIN_ID_BRELIN), (QStringList{"4355", "4299:0"}));
        QCOMPARE(window()->statusShown(), 5);
        QVERIFY(window()->isOfflineShown());
        QVERIFY(!window()->autoUpdateTimer()->isActive());

        clearAll();
        // A second loss with no connection in between must stay silent.
        window()->slot_IsConnected(false);
        QCOMPARE(codesAt(PLUGIN_ID_BRELIN), QStringList());
        QCOMPARE(codesAt(PLUGIN_ID_OSKARY), QStringList());

        // Events caused by connecting are dropped, so the last comparison sees just the new loss.
        window()->slot_IsConnected(true);
        clearAll();
        window()->slot_IsConnected(false);
        QCOMPARE(codesAt(PLUGIN_ID_BRELIN), (QStringList{"4355", "4299:0"}));
    }

    // A delayed value of -1 means that the delayed timer must not run at all.
    void connectionTimers_data()
    {
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<int>("delayed");
        QTest::newRow("no pending delay") << qint64(0) << -1;
        QTest::newRow("pending delay") << qint64(90000) << 90000;
        // The sum is 4294972296; cutting it to 32 bits leaves 5000, which becomes the interval in
        // milliseconds.
        QTest::newRow("only the low 32 bits count") << ((qint64(1) << 32) + 5000) << 5000;
    }
    void connectionTimers()
    {
        QFETCH(qint64, pending);
        QFETCH(int, delayed);
        CGlobalData* global = CGlobalData::instance();
        QVERIFY(global);
        // Must be stored before the connection, since the slot reads it when it starts the timers.
        global->setPendingTimerDelay(pending);
        window()->slot_IsConnected(true);
        QVERIFY(window()->autoUpdateTimer()->isActive());
        // 14400000 ms are four hours.
        QCOMPARE(window()->autoUpdateTimer()->interval(), 14400000);
        QCOMPARE(window()->delayedUpdateTimer()->isActive(), delayed >= 0);
        if (delayed >= 0)
            QCOMPARE(window()->delayedUpdateTimer()->interval(), delayed);
        // The delay is used up by one connection, so a later one does not start the delayed timer
        // again from the same value.
        QCOMPARE(global->getPendingTimerDelay(), qint64(0));
    }

    void connectedIcon_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("tray");
        QTest::newRow("online") << "login1" << 1 << "kvOnline" << 1;
        QTest::newRow("away") << "login2" << 2 << "kvAway" << 2;
        QTest::newRow("busy") << "login4" << 3 << "kvBusy" << 4;
        // A login with show type 0 stays offline through the connection: status 5, tray 0.
        QTest::newRow("busy shown offline") << "login0" << 5 << "kvOffline" << 0;
    }
    // The icon at a connection follows the status the user chose.
    void connectedIcon()
    {
        QFETCH(QString, steps);
        QFETCH(int, shown);
        QFETCH(QString, icon);
        QFETCH(int, tray);
        prepare(steps);
        window()->slot_IsConnected(true);
        QCOMPARE(window()->statusShown(), shown);
        // The two-argument arg() replaces in one pass, so the "%1" put in for %2 survives:
        // "kvAway" gives "/kvAway_%1.png".
        QVERIFY2(window()->statusIconPath().endsWith(QStringLiteral("/%1_%2.png").arg(icon, QStringLiteral("%1"))),
                 qPrintable(window()->statusIconPath()));
        QCOMPARE(SystemTrayManager::getInstance()->status(), tray);
    }

    void meetingRejoin_data()
    {
        QTest::addColumn<QString>("meetId");
        QTest::newRow("meeting open") << "m-42";
        QTest::newRow("no meeting") << "";
    }
    // A meeting left open is joined again: the multimedia plugin is loaded on demand.
    void meetingRejoin()
    {
        QFETCH(QString, meetId);
        // The settings object ends with this block, and its destructor writes the value to disk
        // before the window looks for it.
        if (!meetId.isEmpty()) {
            QSettings ini(m_bench.cache->m_strConfigIniPath, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Meeting/meetid"), meetId);
        }
        // The plugin must start out unloaded, or the check after the connection would prove
        // nothing about loading on demand.
        QVERIFY(PluginManager::getInstance()->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)));
        window()->slot_IsConnected(true);
        // Both sides are negated: the plugin is loaded exactly when the meeting id is not empty.
        QCOMPARE(!PluginManager::getInstance()->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)), !meetId.isEmpty());
        if (!meetId.isEmpty())
            QCOMPARE(codesAt(PLUGIN_ID_LORVICK), QStringList{"5045"});
    }

    // Two failures of the same kind while the notice is open show one notice.
    void expiredLoginNoticeOnce()
    {
        window()->onHttpLoginFailed(QStringLiteral("loginPassportByWrongParam"));
        // A QPointer turns null by itself when the dialog is destroyed, so it can be kept across
        // the closing below.
        QPointer<BaseDialogEx> first = window()->loginNoticeDialog();
        QVERIFY(first);
        window()->onHttpLoginFailed(QStringLiteral("loginPassportByWrongParam"));
        QCOMPARE(window()->loginNoticeDialog(), first.data());
        window()->slot_closeLoginNoticeDlg();
        QVERIFY(!window()->loginNoticeDialog());
        // The window has let go of the notice, but the object may still exist. If it is already
        // gone, the pointer is null and delete does nothing.
        delete first.data();
        // A code other than the expired login opens no notice of this kind.
        window()->onHttpLoginFailed(QStringLiteral("otherCode"));
        QVERIFY(!window()->loginNoticeDialog());
    }

    void loginElsewhere_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QStringList>("atHarrel");
        QTest::newRow("relogin") << true << false << QStringList{"4326", "4235"};
        QTest::newRow("declined") << false << true << QStringList{"4326"};
    }
    // Taken over by another device: offline, logged out, and a relogin only when asked.
    void loginElsewhere()
    {
        QFETCH(bool, accept);
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, atHarrel);
        prepare(QStringLiteral("login1"));
        // Set before the slot runs, because the box reads it at the moment it is answered.
        m_acceptBox = accept;
        window()->slot_loggerChanged(QStringLiteral("<b>dev</b>"));
        // The box opens without a loop of its own; its answer comes later.
        QTRY_COMPARE(m_boxes, 1);
        // Accepting clears the flag and lets 4235 follow 4326; declining keeps the flag and stops
        // after 4326.
        QTRY_COMPARE(window()->isLoggerChange(), elsewhere);
        QCOMPARE(window()->statusShown(), 5);
        QTRY_COMPARE(codesAt(PLUGIN_ID_HARREL), atHarrel);
    }

    void profileName_data()
    {
        QTest::addColumn<QString>("firstNick");
        QTest::addColumn<QString>("secondNick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nick name") << "Ann" << "Anna" << "Anna";
        QTest::newRow("empty nick keeps the shown name") << "Ann" << "" << "Ann";
    }
    // The profile names the user; a card without nick name keeps what is shown.
    void profileName()
    {
        QFETCH(QString, firstNick);
        QFETCH(QString, secondNick);
        QFETCH(QString, shown);
        // This lookup also builds the window, which must exist before the profile signal is
        // emitted.
        auto* name = window()->findChild<QLabel*>(QStringLiteral("lblName"));
        QVERIFY(name);
        // The first nick name sets up what is shown, the second is the case under test: "Ann"
        // followed by "" must still show "Ann".
        for (const QString& nick : {firstNick, secondNick}) {
            UserInfoData me;
            VcardInfo card;
            card.setNickName(nick);
            card.setEmployeeCode(QStringLiteral("E7"));
            me.setVcard(card);
            me.setJid(QString::fromLatin1(ServiceDouble::USER_ID));
            CommonFun::setUserInfoData(me);
            // The signal carries no data, so the shared user data has to be in place before it is
            // emitted.
            emit MainSignalSender::getInstance()->signal_myProfileReceived();
        }
        QCOMPARE(name->toolTip(), shown);
    }

    // Only the user's own head picture is taken.
    void otherHeadIgnored()
    {
        auto* photo = window()->findChild<QLabel*>(QStringLiteral("lblPhoto"));
        QVERIFY(photo);
        // The cache key changes when the label gets another pixmap, so tooltip and key together
        // reveal a replaced picture without comparing pixels.
        const QString before = photo->toolTip() + QString::number(photo->pixmap(Qt::ReturnByValue).cacheKey());
        window()->slot_updateFrdHead(QStringLiteral("someone-else"), QStringLiteral(VEMBRO_BIN_DIR "/none.png"));
        QCOMPARE(photo->toolTip() + QString::number(photo->pixmap(Qt::ReturnByValue).cacheKey()), before);
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestMainWindowPresence)
#include "tst_mainwindowpresence.moc"
