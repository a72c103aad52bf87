/*
 * Operates the main window's tools menu, settings entry and request handlers and checks what
 * leaves the window. The bench supplies recording plugins, a service double and a log; a test
 * triggers an action and compares the events a plugin received, as text, with those built by
 * busEvent. Usage records are read from the requests the service got. Dialogs, menus, quitting,
 * attention and restarting are replaced by hooks that window() installs and that write into
 * members of the test class. Tests clear the recorded events after the window is set up and just
 * before the action, so that only its own events are compared.
 */
#include "TestWait.h"
#include "WindowPluginBench.h"
#include "WindowShots.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "company/ChangeMultiCompany.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "db/BasicInfoDatabase.h"
#include "db/UserInfoDatabase.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/ContactBtn.h"
#include "notify/SystemTrayManager.h"

#include <QAction>
#include <QDataStream>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

const QStringList kPlugins = {QStringLiteral("BrelinView"), QStringLiteral("HarrelView"), QStringLiteral("Tarnel"),
                              QStringLiteral("Mistov"),     QStringLiteral("Pessam"),     QStringLiteral("Lorvick"),
                              QStringLiteral("Dovane"),     QStringLiteral("DovaneView")};
const QString ANONYMOUS = QStringLiteral("/center/client/log/submitLogAnonymous.do");

// "code:payload in hex" of each event a plugin received.
QStringList seenAt(const QString& id)
{
    QStringList seen;
    // An event with code 12 and the payload bytes 00 05 becomes "12:0005"; without a payload it is
    // "12:". Code and content are thus compared in one string that is readable when a test fails.
    for (const ReceivedEvent& event : PluginEvents::eventsAt(id.toLatin1().constData()))
        seen << QString::number(event.code) + QLatin1Char(':') + QString::fromLatin1(event.payload.toHex());
    return seen;
}

void clearSeen()
{
    // Events still under way are delivered first, so that they are cleared too and do not turn up
    // in the check that follows.
    PluginEvents::settle();
    for (PluginInterface* plugin : PluginManager::getInstance()->getPluginMap()) {
        // Plugins whose receiver is not a recording probe are passed over; there is nothing to
        // clear in them.
        if (auto* recorder = qobject_cast<TestPluginProbe*>(plugin->eventReceiver()))
            recorder->clearReceivedEvents();
    }
}

// Builds the expected text in the same form as seenAt(). The types of the arguments matter,
// because QDataStream writes an int as four bytes and a bool as one: a code of 5 with the int 0
// gives "5:00000000", with false "5:00".
template <class... Fields>
QString busEvent(int code, const Fields&... fields)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Without fields the fold would shrink to the bare stream, a statement without effect; the
    // payload then simply stays empty.
    if constexpr (sizeof...(fields) > 0)
        (out << ... << fields);
    return QString::number(code) + QLatin1Char(':') + QString::fromLatin1(payload.toHex());
}

// Compared as a whole string, so the order of the keys, the three-space indent and the final line
// break all count.
QString usageRecord(int type)
{
    return QStringLiteral("{\n   \"source\" : \"pc\",\n   \"type\" : %1\n}\n").arg(type);
}

// Matches by class name, derived classes included. Hidden windows are left out, so a box that is
// closed but not yet deleted does not count.
QList<QWidget*> shownTopLevels(const char* className)
{
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className) && widget->isVisible())
            found << widget;
    }
    return found;
}

} // namespace

// The tools menu's entries, the settings entry, the plugins' action requests and the small
// handlers, against recording test plugins and the service on the loopback.
class TestMainWindowTools : public QObject
{
    Q_OBJECT

    WindowPluginBench m_bench;
    // These references point into m_bench, which has to be declared before them because members
    // are initialised in the order of declaration.
    TestLog& m_log = m_bench.log;
    ServiceDouble& m_double = m_bench.service;
    std::unique_ptr<CMainWindowNew> m_window;
    // One entry for each dialog run, its label texts joined with "|", so a test can look for a
    // text without knowing which label holds it.
    QStringList m_dialogTexts;
    QStringList m_messageTexts;
    // Counts the calls of the quitter, which takes the place of really leaving the program and
    // ending the test run.
    int m_quits = 0;
    int m_attention = 0;
    QString m_shots;

    // With VEMBRO_SHOT_DIR set, a picture for a person's eye.
    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

    // A small script that is started in place of the program at a restart and writes down the
    // arguments it was given.
    QString standIn() const { return m_double.home().filePath(QStringLiteral("standin.sh")); }
    QString argumentsFile() const { return m_double.home().filePath(QStringLiteral("standin-args.txt")); }

    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            // Each dialog is noted and answered with 1 at once, so no modal loop blocks the test.
            m_window->setDialogRunner([this](BaseDialogEx* dialog) {
                QStringList texts;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    texts << label->text();
                m_dialogTexts << texts.join(QLatin1Char('|'));
                return 1;
            });
            // The menu is filled but never run; menuAction() finds its entries and the tests
            // trigger them directly.
            m_window->setMenuRunner([](CMenuEx*, const QPoint&) {});
            // The database check's boxes: noted and closed.
            m_window->setMessageRunner([this](ErrorMessage* box) {
                QStringList texts;
                for (QLabel* label : box->findChildren<QLabel*>())
                    texts << label->text();
                m_messageTexts << texts.join(QLatin1Char('|'));
                box->slot_clickedCloseBtn();
            });
            m_window->setQuitter([this] { ++m_quits; });
            m_window->setAttentionHook([this] { ++m_attention; });
            m_window->setRestartProgram(standIn());
            m_window->setLoginIdentity(QStringLiteral("dirA"), false, QStringLiteral("13800000000"));
        }
        return m_window.get();
    }

    // The menu entry with this text key (no translator: the text is the key).
    QAction* menuAction(const QString& key)
    {
        // Clicks the tools button at each call, since the menu has no entries before the first
        // click. A caller may keep an action over a later call, as menuEntriesThatOpenWindows
        // does, so another click must not rebuild the menu.
        window()->slot_buttonClicked(6);
        for (QAction* action : window()->toolsMenu()->actions()) {
            if (action->text() == key)
                return action;
        }
        return nullptr;
    }

    QStringList usageRecords() const
    {
        QStringList records;
        for (const LoopbackRequest& request : m_double.requestsTo(QUrl(CUrlConfig::submitLogUrl()).path())) {
            // Other kinds of log go to the same path, as the skin report does with type 10, so
            // only the posts of type 13 are taken.
            if (request.params.value(QStringLiteral("type")) == QLatin1String("13"))
                records << request.params.value(QStringLiteral("content"));
        }
        return records;
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_bench.start());
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // The bench has to be started first, because the script is placed in the double's home
        // directory.
        QFile script(standIn());
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes one argument per line to a temporary file and then renames it. The
        // tests wait for the final name and read at once, so the file must never be visible half
        // written. HOME has to be the double's home directory, where argumentsFile() looks.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/standin-args.tmp\"\n"
                     "mv \"$HOME/standin-args.tmp\" \"$HOME/standin-args.txt\"\n");
        script.close();
        // Without the execute permission the script could not be started as a program.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void cleanupTestCase() { m_bench.stop(); }

    void init()
    {
        QVERIFY(m_bench.load(kPlugins, {}));
        m_double.answerAt(ANONYMOUS, 200, "{\"code\":\"0\"}");
        m_double.answerAt(QUrl(CUrlConfig::submitLogUrl()).path(), 200, "{\"code\":\"0\"}");
        // Reset for each row, because menuEntriesThatOpenWindows turns it on and the user data
        // belongs to the shared double.
        m_double.user().isEnterpriseManager = false;
        // A file left from an earlier restart would satisfy the next wait for it at once, with the
        // wrong arguments.
        QFile::remove(argumentsFile());
        m_dialogTexts.clear();
        m_quits = 0;
        m_attention = 0;
        // Takes the lines logged so far out of the way, so that later searches for new lines see
        // only those of this test.
        m_log.newLines();
    }

    void cleanup()
    {
        // These windows are top-level and stay open after some tests; left alone, they would be
        // counted by shownTopLevels() in the next one.
        for (const char* name : {"ChangeMultiCompany", "ErrorMessage"}) {
            for (QWidget* widget : shownTopLevels(name))
                delete widget;
        }
        QVERIFY(m_bench.finish(m_window));
        // The databases are closed only after the bench has dealt with the window that works with
        // them.
        closeAllDatabases();
        closeUserInfoDatabase();
    }

    void menuEntrySendsItsEvent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("usage"); // 0: no usage record
        // QString() is a null string, which QDataStream writes as ffffffff, while an empty but
        // non-null string gives 00000000. The entry has to send the null form to match.
        QTest::newRow("files") << "pessamr" << QString::fromLatin1(PLUGIN_ID_PESSAM)
                               << busEvent(MainEventProcess::EVT_PESSAM_OPEN, QStringLiteral("mucsharefile"), QString()) << 3;
        QTest::newRow("message manager") << "msgManager" << QString::fromLatin1(PLUGIN_ID_BRELINVIEW)
                                         << busEvent(MainEventProcess::EVT_OPEN_MESSAGE_MANAGER, QString()) << 2;
        QTest::newRow("system settings") << "systemSetting" << QString::fromLatin1(PLUGIN_ID_MISTOV)
                                         << busEvent(MainEventProcess::EVT_OPEN_SETTINGS_PAGE, 0) << 0;
        QTest::newRow("send logs, plugin loaded on demand") << "ferrick" << QString::fromLatin1(PLUGIN_ID_LORVICK)
                                                            << busEvent(MainEventProcess::EVT_LORVICK_MENU) << 0;
    }
    // Each entry's one request to its plugin and its exact usage record, if any.
    void menuEntrySendsItsEvent()
    {
        QFETCH(QString, key);
        QFETCH(QString, plugin);
        QFETCH(QString, expected);
        QFETCH(int, usage);
        // Fetched before clearSeen(), because building the window and opening its menu may send
        // events of their own.
        QAction* action = menuAction(key);
        QVERIFY(action);
        clearSeen();
        action->trigger();
        QStringList seen = seenAt(plugin);
        QCOMPARE(seen, QStringList{expected});
        // A second record marks the end: a record of the entry itself would come before it.
        window()->toolsMenu()->actions().first()->trigger();
        // The closing click adds a record of type 3 in each row. The expected lists are therefore
        // 3 and 3 for the files entry, 2 and 3 for the message manager, and a single 3 for entries
        // without a record.
        QStringList records{usageRecord(3)};
        if (usage)
            records.prepend(usageRecord(usage));
        QTRY_COMPARE_WITH_TIMEOUT(usageRecords().size(), records.size(), 15000);
        QStringList got = usageRecords();
        // The requests may arrive in either order, so both lists are sorted before they are
        // compared.
        std::sort(got.begin(), got.end());
        std::sort(records.begin(), records.end());
        QCOMPARE(got, records);
    }

    // Enterprise management asks the service for the real address of the admin page; the
    // company switch opens a new chooser each time; repair starts the database check.
    void menuEntriesThatOpenWindows()
    {
        // The manager flag and the two companies are set before the first click fills the menu,
        // whose eight entries include the management and the company switch.
        m_double.user().isEnterpriseManager = true;
        CommonFun::setMultipleVcardList({MULTIPLEVCARD(), MULTIPLEVCARD()});
        QCOMPARE(window()->toolsMenuActionCount(), 0);
        QAction* manage = menuAction(QStringLiteral("enterpriseManage"));
        QAction* change = menuAction(QStringLiteral("switchBusinesses"));
        QVERIFY(manage && change);
        QCOMPARE(window()->toolsMenuActionCount(), 8);

        const QString adminPath = QUrl(CUrlConfig::eadminLoginUrl()).path();
        manage->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(adminPath).size(), 1, 15000);

        change->trigger();
        change->trigger();
        const QList<QWidget*> choosers = shownTopLevels("ChangeMultiCompany");
        QCOMPARE(choosers.size(), 2);

        menuAction(QStringLiteral("databaseRepair"))->trigger();
        // The log line is checked right after the trigger, so the check must have been entered,
        // once, by the time the trigger returns; its end is waited for separately.
        QCOMPARE(m_log.newLinesWith({QStringLiteral("entry CMainWindowNew::checkDB")}).size(), 1);
        // The check ends in its notice, which the runner closes.
        QTRY_COMPARE_WITH_TIMEOUT(m_messageTexts.size(), 1, 30000);

        // A company chosen signs in again there.
        emit qobject_cast<ChangeMultiCompany*>(choosers.first())
            ->signal_relogin(QStringLiteral("c2"), QStringLiteral("acc"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argumentsFile()), 15000);
        QFile file(argumentsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The script writes one argument per line, so the first line is the action passed to the
        // restarted program.
        QCOMPARE(QString::fromUtf8(file.readLine()).trimmed(), QStringLiteral("/action:reloginAfterChangeMultiCompany"));
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, 15000);
    }

    void settingsEntry_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<bool>("opened");
        QTest::newRow("online") << true << false << true;
        QTest::newRow("offline: notice") << false << false << false;
        QTest::newRow("offline from the menu: opened") << false << true << true;
    }
    // The window's settings entry needs a connection; the menu entry does not ask.
    void settingsEntry()
    {
        QFETCH(bool, connected);
        QFETCH(bool, viaMenu);
        QFETCH(bool, opened);
        // Looked up in each row, even where the menu is not used, so that the window and its menu
        // are complete before the events are cleared.
        QAction* action = menuAction(QStringLiteral("systemSetting"));
        clearSeen();
        // Set only after the window is built, so the row's state is the one in force when the
        // entry is used.
        CommonFun::setConnected(connected);
        if (viaMenu)
            action->trigger();
        else
            QVERIFY(QMetaObject::invokeMethod(window(), "slot_showSysSettingDig"));
        const QStringList expected{busEvent(MainEventProcess::EVT_OPEN_SETTINGS_PAGE, 0)};
        // An opened page means exactly one request with page 0; a refused one means no event at
        // all and one notice dialog instead.
        QCOMPARE(seenAt(PLUGIN_ID_MISTOV), opened ? expected : QStringList());
        QCOMPARE(m_dialogTexts.size(), opened ? 0 : 1);
        if (!opened)
            QVERIFY2(m_dialogTexts.first().contains(QStringLiteral("setupwithlogin")), qPrintable(m_dialogTexts.first()));
    }

    void runMainAction_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("restartAction");
        QTest::addColumn<int>("quits");
        QTest::newRow("0 nothing") << 0 << QString() << 0;
        QTest::newRow("1 version check only") << 1 << QString() << 0;
        QTest::newRow("2 login window again") << 2 << "/action:changeUser" << 1;
        QTest::newRow("3 exit without notice") << 3 << QString() << 1;
        QTest::newRow("4 nothing") << 4 << QString() << 0;
    }
    // Quitting and restarting are separate results: code 2 gives both, code 3 quits without
    // starting a program, and the other codes do neither.
    void runMainAction()
    {
        QFETCH(int, code);
        QFETCH(QString, restartAction);
        QFETCH(int, quits);
        window()->runMainAction(code);
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits, 15000);
        QCOMPARE(window()->exitStarted(), quits == 1);
        if (!restartAction.isEmpty()) {
            // The file proves that the program was started again and with which action; the quit
            // counter alone would not show it.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argumentsFile()), 15000);
            QFile file(argumentsFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(file.readLine()).trimmed(), restartAction);
        } else {
            QVERIFY(!QFile::exists(argumentsFile()));
        }
    }

    void hotKeyConflict_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("3 nothing") << 3;
        QTest::newRow("0 message pick-up key") << 0;
        QTest::newRow("1 screenshot key") << 1;
        QTest::newRow("2 another key") << 2;
        // No conflict text for it: the box would show its rename page's input.
        QTest::newRow("7 unknown: dropped") << 7;
        QTest::newRow("-1 unknown: dropped") << -1;
    }
    // A non-modal message; its link opens the hot-key settings and the message goes.
    void hotKeyConflict()
    {
        QFETCH(int, kind);
        window()->showHotKeyConflict(kind);
        const QList<QWidget*> shown = shownTopLevels("ErrorMessage");
        // Only 0, 1 and 2 have a message. The value 3 passes silently, while 7 and -1 show nothing
        // but leave one warning in the log, which is why the log count below treats 3 like a known
        // kind.
        const bool known = kind >= 0 && kind <= 2;
        QCOMPARE(shown.size(), known ? 1 : 0);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("unknown kind")}).size(),
                 known || kind == 3 ? 0 : 1);
        if (!known)
            return;
        auto* message = qobject_cast<ErrorMessage*>(shown.first());
        QVERIFY(!message->isModal());
        QPointer<ErrorMessage> alive = message;
        clearSeen();
        // Stands for the user's click on the link in the message.
        message->slot_linkActivated(QStringLiteral("set"));
        QCOMPARE(seenAt(PLUGIN_ID_MISTOV), QStringList{busEvent(MainEventProcess::EVT_OPEN_HOTKEY_SETTINGS)});
        // The message is deleted a little after the slot returns, so its end is waited for with
        // the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), TestWait::bound(500));
    }

    void incomingMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("windowState"); // hidden, inactive, active
        QTest::addColumn<bool>("trayUnread");
        QTest::addColumn<int>("attention");
        QTest::newRow("own, hidden") << ServiceDouble::USER_ID << "hidden" << false << 0;
        QTest::newRow("own, inactive") << ServiceDouble::USER_ID << "inactive" << false << 0;
        QTest::newRow("other, hidden: tray") << "u200" << "hidden" << true << 0;
        QTest::newRow("other, inactive: flash") << "u200" << "inactive" << false << 1;
        QTest::newRow("other, active: nothing") << "u200" << "active" << false << 0;
    }
    void incomingMessage()
    {
        QFETCH(QString, sender);
        QFETCH(QString, windowState);
        QFETCH(bool, trayUnread);
        QFETCH(int, attention);
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        // The tray manager is shared by all rows, so the row's name goes into the key; an entry
        // left by another row can then neither satisfy nor spoil the check.
        const QString key = QStringLiteral("key-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // A plain second window that takes the activation away, which leaves the main window
        // visible but inactive.
        QWidget other;
        if (windowState != QLatin1String("hidden")) {
            window()->show();
            QWidget* front = windowState == QLatin1String("active") ? static_cast<QWidget*>(window()) : &other;
            front->show();
            front->activateWindow();
            // Activation is granted by the window system and takes time; without the wait, the
            // inactive and active rows could run in the wrong state.
            QVERIFY(QTest::qWaitForWindowActive(front, 15000));
        } else {
            window()->hide();
        }
        MessageData message;
        message.fromJid = QStringLiteral("chat@example");
        // The sender is given in memberJid, the only field that changes between the rows; fromJid
        // names the same chat each time.
        message.memberJid = sender;
        window()->notifyIncomingMessage(key, message);
        QCOMPARE(tray->activeJids().contains(key), trayUnread);
        QCOMPARE(m_attention, attention);
        // The tray manager outlives the row, so a flicker started here would go on into the next
        // one.
        tray->cancelFlicker();
    }

    void workBenchOnRequest_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("current");
        QTest::newRow("never opened: nothing") << false << false;
        QTest::newRow("opened, other page") << true << false;
        QTest::newRow("opened and current") << true << true;
    }
    void workBenchOnRequest()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, current);
        if (loaded) {
            // The first click opens the page; the click on button 0 then leaves it loaded but no
            // longer current.
            window()->slot_buttonClicked(5);
            if (!current)
                window()->slot_buttonClicked(0);
        }
        // Hidden beforehand, so that a visible window afterwards can only come from the request.
        window()->hide();
        ContactBtn* message = window()->navigationButton(0);
        ContactBtn* workBench = window()->navigationButton(5);
        const bool messageBefore = message->m_selected;
        const int pageBefore = window()->stackedWidget()->currentIndex();
        window()->showWorkBenchPageOnRequest();
        QCOMPARE(window()->isVisible(), loaded);
        // Two cases leave page and selection alone: a page never opened, where the window stays
        // hidden too, and a page already current, where the window is merely shown again.
        if (!loaded || current) {
            QCOMPARE(window()->stackedWidget()->currentIndex(), pageBefore);
            QCOMPARE(message->m_selected, messageBefore);
            return;
        }
        QCOMPARE(window()->stackedWidget()->currentIndex(), 5);
        QVERIFY(workBench->m_selected);
        QVERIFY(!message->m_selected);
    }

    // Shows the window on the message page and asks the chat page for the chat.
    void openChatByJid()
    {
        // Starting from page 1 and hidden, so that both the change to page 0 and the showing of
        // the window are the work of the call under test.
        window()->slot_buttonClicked(1);
        window()->hide();
        clearSeen();
        window()->relayToChatPage4381(QStringLiteral("peer@example"), true);
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
        const QStringList seen = seenAt(PLUGIN_ID_BRELINVIEW);
        QVERIFY(!seen.isEmpty());
        // Only the last event is compared, since showing the message page may send others to the
        // same plugin first.
        QCOMPARE(seen.last(), busEvent(MainEventProcess::EVT_OPEN_CHAT_BY_JID, QStringLiteral("peer@example"), true));
    }

    void relaySlots_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<int>("code");
        QTest::newRow("hot-key settings") << "slot_OpenHotKeySetUi" << QString::fromLatin1(PLUGIN_ID_MISTOV) << int(MainEventProcess::EVT_OPEN_HOTKEY_SETTINGS);
        QTest::newRow("clear files") << "slot_openClearFileUI" << QString::fromLatin1(PLUGIN_ID_MISTOV) << int(MainEventProcess::EVT_OPEN_CLEAR_FILE_UI);
        QTest::newRow("organisation") << "slot_refreshOrgWidget" << QString::fromLatin1(PLUGIN_ID_HARRELVIEW) << int(MainEventProcess::EVT_REFRESH_ORG_WIDGET);
    }
    // Reachable by name; each posts its one request.
    void relaySlots()
    {
        QFETCH(QString, slot);
        QFETCH(QString, plugin);
        QFETCH(int, code);
        // Builds the window before the events are cleared, so that its start-up events are not
        // counted as the slot's.
        window();
        clearSeen();
        // The slot is found by its name at run time; if it is renamed or no longer a slot,
        // invokeMethod returns false and the row fails.
        QVERIFY(QMetaObject::invokeMethod(window(), slot.toLatin1().constData()));
        QCOMPARE(seenAt(plugin), QStringList{busEvent(code)});
    }

    // The application's reopen brings the hidden window back.
    void reopenShowsWindow()
    {
        // Also creates the window, which must exist to receive the signal.
        window()->hide();
        emit MainSignalSender::getInstance()->signal_application_reopen();
        QVERIFY(window()->isVisible());
    }

    // One label, however often: the 8 x 8 dot on the customer-service button.
    void agentDotCreatedOnce()
    {
        window()->show();
        window()->showAgentUnreadDot();
        QLabel* dot = window()->agentUnreadDot();
        QVERIFY(dot);
        // Hidden so that the second call has to show the existing dot again, not just leave it as
        // it was.
        dot->hide();
        window()->showAgentUnreadDot();
        QCOMPARE(window()->agentUnreadDot(), dot);
        ContactBtn* caldune = window()->navigationButton(8);
        QCOMPARE(dot->parentWidget(), caldune);
        QCOMPARE(caldune->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).count(dot), 1);
        // Compared with the scaled size, so the check also holds on displays with another scale
        // factor.
        QCOMPARE(dot->size(), DpiScale::scaleSize(QSize(8, 8)));
        // The button itself may be hidden, which would make isVisible() false; isVisibleTo() asks
        // whether the dot would show if the button did.
        QVERIFY(dot->isVisibleTo(caldune));
        // Clicks on the dot must reach the button beneath it.
        QVERIFY(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The button shows for customer-service agents only.
        caldune->show();
        shoot(window(), QStringLiteral("MainWindow-agent-dot"));
        window()->showHotKeyConflict(0);
        const QList<QWidget*> messages = shownTopLevels("ErrorMessage");
        QCOMPARE(messages.size(), 1);
        shoot(messages.first(), QStringLiteral("ErrorMessage-hot-key-conflict"));
        messages.first()->close();
    }
};

QTEST_MAIN(TestMainWindowTools)
#include "tst_mainwindowtools.moc"
