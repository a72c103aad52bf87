/*
 * Checks how the main window ends the program (restart with a new instance, exit, quit signal,
 * database repair) and how it tells the user about databases and settings. A row calls a slot or
 * emits a signal, and the window made by window() answers its dialogs through runners and only
 * counts its quits, so the test process lives on. What happened is then read from the arguments
 * the started script recorded, the bus events of the plugins, the requests at the service double
 * and the log. init() clears these traces before a row, and cleanup() destroys the window after
 * it.
 */
#include "../appcore/TestLog.h"
#include "../db/DBTestFixture.h"
#include "../http/ServiceDouble.h"
#include "StandIn.h"
#include "TestWait.h"
#include "../notify/PluginBench.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/ModuleIds.h"
#include "common/SettingsFile.h"
#include "common/SettingsNotices.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CWaitLoading.h"
#include "ctrls/ErrorMessage.h"
#include "db/BasicInfoDatabase.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBConnectionSlot.h"
#include "db/DBNotices.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/UserInfoDatabase.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/MainWindowWarn.h"
#include "mainwindow/ProgramLeaving.h"
#include "notify/SystemTrayManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// The double answers the logout record here, and the tests count the requests to it: one for a
// finished exit, none when the program stays.
const QString ANONYMOUS = QStringLiteral("/center/client/log/submitLogAnonymous.do");

// The plugins the exit sequence and the restarts speak to.
const QStringList kPlugins = {QStringLiteral("Brelin"), QStringLiteral("BrelinView"), QStringLiteral("Dovane"),
                              QStringLiteral("Harrel")};
// Handed to PluginBench::load as a list of their own. The exit sequence reaches them too: Lorvick,
// Caldune and Quenby all appear in the order exitSequence() expects.
const QStringList kPluginsOnDemand = {QStringLiteral("Lorvick"), QStringLiteral("Caldune"), QStringLiteral("Quenby")};

// Notes "<plugin>:<code>" of every bus event the plugins receive, in delivery order.
class EventOrder : public QObject
{
public:
    // Entries look like "Brelin:4299". init() empties the list, and exitSequence() empties it once
    // more before it asks for a second exit.
    QStringList seen;

    // Filters the plugin's event receiver, so an event is noted before the receiver handles it. A
    // plugin that is not loaded gets no filter, only its name is kept; therefore the plugins have
    // to be loaded first.
    void watch(const char* id, const QString& name)
    {
        if (PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id)))
            plugin->eventReceiver()->installEventFilter(this);
        // Keyed by plugin id, because the filter names an event by its receiverId and not by the
        // object it was sent to.
        m_names.insert(QLatin1String(id), name);
    }

    // Returning false lets the event go on to the plugin. Events that asBusEvent() does not
    // recognise pass without a note.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (BaseEvent* busEvent = asBusEvent(event))
            seen << QStringLiteral("%1:%2").arg(m_names.value(busEvent->receiverId)).arg(busEvent->code);
        return false;
    }

private:
    // Plugin id to the name used in the expected texts. An unknown id gives an empty name, so its
    // event would be noted as ":4299" and fail the comparison.
    QMap<QString, QString> m_names;
};

// The texts a dialog shows in its labels, as one line.
QString shownTexts(QWidget* dialog)
{
    QStringList texts;
    // The search goes down through nested widgets, so labels inside a dialog's inner frames count
    // as well.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // Empty labels are left out, so no stray separators appear: labels "A", "" and "B" give
        // "A|B". Tests that look for a text behind a "|" depend on this.
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

// Logout, restart and exit of the main window: a stand-in program records the arguments of
// the new instance; recording test plugins, the logout record at the loopback service.
class TestMainWindowExit : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    // CommonFun gets this object as a plain pointer, so cleanupTestCase() sets that pointer to
    // null before the member is destroyed.
    std::unique_ptr<CUserConfigCache> m_cache;
    // Created with new and handed to the double's context. The test does not delete it;
    // cleanupTestCase() calls CommonFun::releaseModifyConfigFile() instead.
    CModifyConfigFile* m_writer = nullptr;
    PluginBench m_plugins;
    EventOrder m_order;
    // Null until a row first calls window(), and null again after cleanup().
    // quitSignalWithoutTheWindow() depends on init() not creating it.
    std::unique_ptr<CMainWindowNew> m_window;
    // One entry per dialog given to the default dialog runner, so its size is also the number of
    // dialogs. Runners set by a row add to it as well.
    QStringList m_dialogTexts;
    // Calls of the window's own quitter, the last step of the exit sequence. While a window exists
    // a quit signal must end up here and leave the counter below at 0.
    int m_quits = 0;
    // Quits of the event loop asked by a quit signal (ProgramLeaving::quit).
    int m_signalQuits = 0;

    QString standIn() const { return m_double.home().filePath(QStringLiteral("standin.sh")); }
    QString argumentsFile() const { return m_double.home().filePath(QStringLiteral("standin-args.txt")); }

    bool installStandIn() const { return StandIn::install(standIn(), "standin-args.txt"); }

    QStringList startedWith() const { return StandIn::startedWith(argumentsFile()); }
    // How many new instances have started: at least `expected` are waited for, then those
    // still on their way get a moment to show up.
    int startsSettled(int expected) const
    {
        (void)QTest::qWaitFor([&] { return StandIn::starts(argumentsFile()) >= expected; }, TestWait::bound(3000));
        // With an expected count of 0 the wait above ends at once, as 0 >= 0 holds. This pause is
        // what gives an unwanted instance, or a second one, the time to start and be counted.
        ServiceDouble::settle(1);
        QTest::qWait(500);
        return StandIn::starts(argumentsFile());
    }

    // Creates the window on the first call of a row and returns the same one afterwards, so a row
    // may replace a runner on the result and go on calling window().
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            // Records the texts and answers 1 at once, so no dialog waits for a user. A row that
            // needs events to arrive while the dialog is up sets a runner of its own.
            m_window->setDialogRunner([this](BaseDialogEx* dialog) {
                m_dialogTexts << shownTexts(dialog);
                return 1;
            });
            // Counting in place of quitting keeps the event loop running, so a row can still check
            // what follows the quit.
            m_window->setQuitter([this] { ++m_quits; });
            // Has to be set before any restart is triggered; otherwise the window would start some
            // other program and the arguments file would stay empty.
            m_window->setRestartProgram(standIn());
            m_window->setLoginIdentity(QStringLiteral("dirA"), true, QStringLiteral("13800000000"));
        }
        return m_window.get();
    }

    // The box the window shows for the database notices that post() leaves, in the language
    // of the translation file (empty when it cannot be loaded, or no box shows).
    QString shownNoticeIn(const QString& translation, const std::function<void()>& post)
    {
        // The translator is local, so it must be removed from the application before it goes out
        // of scope. The scope guard is declared after it and therefore runs before it is
        // destroyed.
        QTranslator language;
        if (!language.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/") + translation))
            return QString();
        QCoreApplication::installTranslator(&language);
        const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
        // The result is thrown away on purpose: notices left by an earlier step would otherwise
        // join the box and its text.
        DBNotices::instance()->take();
        post();
        QStringList notices;
        // In the rows that use this helper, the window is created here, after post() has run. So
        // they also cover notices that were waiting before the window existed. The runner is in
        // place before any event is processed.
        window()->setMessageRunner([&notices](ErrorMessage* box) {
            notices << shownTexts(box);
            box->slot_clickedCloseBtn();
        });
        // The QTRY macros return without a value and cannot be used in a function that returns a
        // string, so the wait is written out as a loop with a deadline.
        QDeadlineTimer deadline(TestWait::bound(500));
        while (notices.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Gives an empty string when no box came in time. The callers then fail on the missing
        // text and print the empty notice.
        return notices.value(0);
    }

    // Files still lying in the restart folder, which is where the password file of a restart is
    // written. init() removes the folder, so whatever is listed comes from the current row.
    QStringList restartFiles() const
    {
        return QDir(CMainWindowNew::restartFolder()).entryList(QDir::Files);
    }

    // The logout record reached the service and the window quit.
    void expectLogoutAndQuit()
    {
        // A failed check returns from this helper, not from the test that called it. The row is
        // marked as failed, but its remaining lines still run.
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, TestWait::bound(3000));
        // Looked at after the quit, so a second record sent during the sequence is caught too: the
        // size must be exactly 1.
        QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 1);
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_log.start());
        QVERIFY(m_double.start());
        m_writer = new CModifyConfigFile;
        m_double.context().setModifyConfigFile(m_writer);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        // The load comes first and the two paths are set after it, so the test's paths hold
        // whatever the load puts there, and files are written below the double's home.
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        m_cache->m_strConfigIniPath = m_double.home().filePath(QStringLiteral("newConfig.ini"));
        m_cache->m_strUserDataDir = m_double.home().filePath(QStringLiteral("data"));
        // Before the loop with watch(), which can only put its filter on plugins that are already
        // loaded.
        QVERIFY(m_plugins.load(kPlugins, kPluginsOnDemand));
        // This is the quitter used when no window takes the quit signal. It captures the test
        // object, so cleanupTestCase() removes it again.
        ProgramLeaving::setQuitter([this] { ++m_signalQuits; });
        for (const auto& plugin : {std::make_pair(PLUGIN_ID_BRELIN, "Brelin"), std::make_pair(PLUGIN_ID_BRELINVIEW, "BrelinView"),
                                   std::make_pair(PLUGIN_ID_LORVICK, "Lorvick"), std::make_pair(PLUGIN_ID_DOVANE, "Dovane"),
                                   std::make_pair(PLUGIN_ID_CALDUNE, "Caldune"), std::make_pair(PLUGIN_ID_HARREL, "Harrel"),
                                   std::make_pair(PLUGIN_ID_QUENBY, "Quenby")})
            m_order.watch(plugin.first, QLatin1String(plugin.second));
    }

    void cleanupTestCase()
    {
        ProgramLeaving::setQuitter(nullptr);
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
        m_log.stop();
    }

    void init()
    {
        m_double.reset();
        // Environment 1 appears as SIT on the new instance's line, 0 as PRD and 2 as PRE. Rows
        // that need another one set it again themselves.
        m_double.context().setEnvironment(1);
        m_double.answerAt(ANONYMOUS, 200, "{\"code\":\"0\"}");
        QVERIFY(installStandIn());
        // Arguments left by an earlier row could pass for a start of this one. The .starts file
        // beside them is removed for the same reason.
        QFile::remove(argumentsFile());
        QFile::remove(argumentsFile() + QStringLiteral(".starts"));
        QDir(CMainWindowNew::restartFolder()).removeRecursively();
        m_dialogTexts.clear();
        m_order.seen.clear();
        m_quits = 0;
        m_signalQuits = 0;
        // ProgramLeaving keeps its state outside the window, so destroying the window does not
        // clear it. Without this a row could find the program already leaving and have its restart
        // dropped.
        ProgramLeaving::resetForTests();
        m_cache->m_strMainWindowWarn.clear();
        m_cache->m_strCloseMainWindow.clear();
        // Reads off what has been logged so far, so that newLinesWith() finds the lines of this
        // row and the exact counts of warnings hold.
        m_log.newLines();
    }

    void cleanup()
    {
        if (m_window) {
            // Rows hand the window runners that write to their locals, gone by now: a box a
            // late worker brings is answered here instead.
            m_window->setMessageRunner([](ErrorMessage* box) { box->slot_clickedAccptBtn(); });
            // The QPointer turns null when the thread object is destroyed, so the wait ends once
            // the loader is gone, or at once if there is none. The window is destroyed after that,
            // while no loader can still be working for it.
            QPointer<QThread> loader = m_window->defaultDataLoader();
            QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::bound(3000));
            m_window.reset();
        }
        // After the window, which may use the databases until it is destroyed. A row that opened
        // one does not hand it on to the next.
        closeAllDatabases();
        closeUserInfoDatabase();
        QVERIFY(m_double.finish());
    }

    // The column "call" picks the slot or signal, and "arguments" is the whole expected line, in
    // order. The environment is the last argument in each row.
    void restartLines_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("environment");
        QTest::addColumn<QStringList>("arguments");
        const QStringList relogin{"/action:relogin", "/userID:dirA", "/IsMobileLogin:true"};
        const QStringList changeUser{"/action:changeUser", "/userID:dirA", "/IsMobileLogin:true"};
        QTest::newRow("expired login") << "back" << 1 << relogin + QStringList{"/SysEnvironment:SIT"};
        QTest::newRow("overdue account") << "overdue" << 0 << relogin + QStringList{"/SysEnvironment:PRD"};
        QTest::newRow("locked account") << "locked" << 2 << changeUser + QStringList{"/SysEnvironment:PRE"};
        QTest::newRow("change user, url ignored") << "changeUser" << 1 << changeUser + QStringList{"/SysEnvironment:SIT"};
        // The text after the colon is the platform: mid(6) of "force:iPhone" gives "iPhone".
        QTest::newRow("forced logout") << "force:iPhone" << 1
                                       << QStringList{"/action:forcelogout", "/userID:dirA", "/IsMobileLogin:true",
                                                      "/Platform:iPhone", "/SysEnvironment:SIT"};
        // An empty platform leaves the argument out altogether instead of passing "/Platform:"
        // with nothing behind it.
        QTest::newRow("forced logout, no platform") << "force:" << 1
                                                    << QStringList{"/action:forcelogout", "/userID:dirA",
                                                                   "/IsMobileLogin:true", "/SysEnvironment:SIT"};
    }

    // Each restart starts the new instance with its line, then runs the exit sequence.
    void restartLines()
    {
        QFETCH(QString, call);
        QFETCH(int, environment);
        QFETCH(QStringList, arguments);
        m_double.context().setEnvironment(environment);
        // The window must exist before the signals are emitted: it is their receiver, and without
        // it no restart would begin.
        CMainWindowNew* main = window();
        if (call == QLatin1String("back"))
            main->slot_backToLoginWindow();
        else if (call == QLatin1String("overdue"))
            main->slot_UserOverdue();
        else if (call == QLatin1String("locked"))
            emit MainSignalSender::getInstance()->signal_accountHasLocked();
        else if (call == QLatin1String("changeUser"))
            emit SystemTrayManager::getInstance()->signal_changeuser(QStringLiteral("https://example.invalid/x"));
        else
            emit MainSignalSender::getInstance()->signal_forceLogoutByMobile(call.mid(6));
        QCOMPARE(startedWith(), arguments);
        QVERIFY(main->exitStarted());
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, TestWait::bound(3000));
        // The service double stands in for the production and SIT hosts only.
        if (environment != 2)
            QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 1);
        // Two calls show a box before they restart, and this is the text it must contain. The
        // others restart without a word to the user.
        const QString expected = call == QLatin1String("overdue") ? QStringLiteral("contactadminstrator")
                                 : call == QLatin1String("locked") ? QStringLiteral("accountIsLocked")
                                                                   : QString();
        // An empty text is contained in every string, so for rows without a box this check passes
        // by itself. The count of dialogs on the next line is what proves that none was shown.
        QCOMPARE(m_dialogTexts.join(QLatin1Char('|')).contains(expected), true);
        QCOMPARE(m_dialogTexts.size(), expected.isEmpty() ? 0 : 1);
    }

    void reloginWithPassword_data()
    {
        QTest::addColumn<bool>("companyChange");
        QTest::addColumn<QStringList>("leading");
        QTest::newRow("company change") << true
                                        << QStringList{"/action:reloginAfterChangeMultiCompany", "/companycode:C9",
                                                       "/account:alice"};
        QTest::newRow("enterprise register") << false
                                             << QStringList{"/action:reloginAfterEnterpriseRegister",
                                                            "/userPhone:13800000000"};
    }

    // The password travels in an owner-only file, never on the line; the user is marked
    // deleted in the account registry before the new instance starts.
    void reloginWithPassword()
    {
        QFETCH(bool, companyChange);
        QFETCH(QStringList, leading);
        QVERIFY(openUserInfoDatabase());
        // Puts one user into the registry, so that there is an entry for the restart to mark as
        // deleted.
        QVERIFY(CAllUserInfoDB::saveUser(QStringLiteral("E"), QStringLiteral("alice"), QStringLiteral("13800000000"),
                                         QString::fromLatin1(ServiceDouble::USER_ID)));
        // Holds an ampersand, a blank and characters outside ASCII, so quoting mistakes or a wrong
        // encoding would change what is read back from the file.
        const QString password = QStringLiteral("s3cr&t pass 密码");
        if (companyChange)
            window()->slot_reloginAfterChangeMultiCompany(QStringLiteral("C9"), QStringLiteral("alice"), password);
        else
            window()->slot_reloginAfterEnterpriseRegister(password);
        const QStringList line = startedWith();
        // Two arguments follow the leading ones, the password file and the environment. A company
        // change has 3 leading ones and so 5 in all, an enterprise register 2 and so 4.
        QCOMPARE(line.size(), leading.size() + 2);
        QCOMPARE(line.mid(0, leading.size()), leading);
        QCOMPARE(line.last(), QStringLiteral("/SysEnvironment:SIT"));
        // Searching for the first characters alone also finds a password that was cut at the
        // ampersand or the blank, or whose last characters were encoded differently.
        for (const QString& argument : line)
            QVERIFY2(!argument.contains(QStringLiteral("s3cr")), qPrintable(argument));
        const QString fileArgument = line.at(leading.size());
        QVERIFY(fileArgument.startsWith(QStringLiteral("/passwordFile:")));
        // The prefix "/passwordFile:" is 14 characters long, so mid(14) is the bare path.
        const QFileInfo passwordFile(fileArgument.mid(14));
        QCOMPARE(passwordFile.absolutePath(), QFileInfo(CMainWindowNew::restartFolder()).absoluteFilePath());
        // Owner read and write, nothing for group and others.
        QCOMPARE(int(passwordFile.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile stored(passwordFile.absoluteFilePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(stored.readAll()), password);
        // The exit sequence has closed every database.
        QVERIFY(openUserInfoDatabase());
        // The entry is still there: a restart marks the user with isDelete = 1 and does not remove
        // the row.
        const QList<UserUIDData> users = CAllUserInfoDB::getAllUser();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().isDelete, 1);
        // The password must not reach the log either, neither from the restart itself nor from the
        // exit sequence.
        QVERIFY(m_log.newLinesWith({QStringLiteral("s3cr")}).isEmpty());
        expectLogoutAndQuit();
    }

    void failedStartKeepsWindow_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("program");
        QTest::newRow("relogin, program missing") << "relogin" << "missing";
        // Here the script exists but has lost its execute permission, so the start itself fails,
        // where the other rows fail because there is no file.
        QTest::newRow("relogin, not executable") << "relogin" << "plain";
        QTest::newRow("company change, program missing") << "company" << "missing";
    }

    // A new instance that cannot start leaves the program running and no password behind.
    void failedStartKeepsWindow()
    {
        QFETCH(QString, call);
        QFETCH(QString, program);
        if (program == QLatin1String("missing"))
            QFile::remove(standIn());
        else
            QFile::setPermissions(standIn(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (call == QLatin1String("relogin"))
            window()->slot_backToLoginWindow();
        else
            window()->slot_reloginAfterChangeMultiCompany(QStringLiteral("C9"), QStringLiteral("alice"),
                                                          QStringLiteral("pw"));
        // The decision to stay falls inside the slot call, so the flag can be checked at once. An
        // exit begun before the start was known to work would show here.
        QVERIFY(!window()->exitStarted());
        QCOMPARE(m_dialogTexts.size(), 1);
        // The message is the last label with text, and at least one label stands before it, hence
        // the leading separator.
        QVERIFY2(m_dialogTexts.first().endsWith(QStringLiteral("|restartNotStarted")), qPrintable(m_dialogTexts.first()));
        // Matters for the company change, which writes a password file before it tries to start:
        // the failed start must take the file away again. A plain relogin has none to leave.
        QVERIFY(restartFiles().isEmpty());
        // The checks below expect that nothing happened, so late events and requests first get
        // their chance to arrive.
        ServiceDouble::settle(2);
        QCOMPARE(m_quits, 0);
        QVERIFY(m_double.requestsTo(ANONYMOUS).isEmpty());
        // Brelin:4299 is the first event of the exit sequence, so its absence shows that the
        // sequence did not begin.
        QVERIFY(!m_order.seen.contains(QStringLiteral("Brelin:4299")));
        // The login plugin stops only once the new instance runs.
        QVERIFY2(!m_order.seen.contains(QStringLiteral("Dovane:4578")), qPrintable(m_order.seen.join(' ')));
    }

    // The steps of a batch are "force" for a forced logout, "company" for a company change, "4666"
    // for runMainAction(2) and "4667" for runMainAction(3). In "first" stands the action of the
    // one instance that may start.
    void oneRestartAtATime_data()
    {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QString>("first");
        QTest::newRow("three forced logouts") << QStringList{"force", "force", "force"} << "/action:forcelogout";
        QTest::newRow("three 4666") << QStringList{"4666", "4666", "4666"} << "/action:changeUser";
        QTest::newRow("forced logout, 4666, 4667") << QStringList{"force", "4666", "4667"} << "/action:forcelogout";
        // An exit that came first wins over a restart: the empty text means that no new instance
        // may start at all.
        QTest::newRow("exit, then a forced logout") << QStringList{"4667", "force"} << "";
        QTest::newRow("company change twice") << QStringList{"company", "company"}
                                              << "/action:reloginAfterChangeMultiCompany";
    }
    // Restart events of one batch (as the event loop delivers them from the plugins' queue):
    // the first marks the program as leaving; the later ones are dropped with a warning. One
    // new instance, one exit sequence, one quit.
    void oneRestartAtATime()
    {
        QFETCH(QStringList, batch);
        QFETCH(QString, first);
        CMainWindowNew* main = window();
        // The steps follow each other without a return to the test's event loop, so the later ones
        // meet a program whose first exit is not finished yet.
        for (const QString& step : batch) {
            if (step == QLatin1String("force"))
                emit MainSignalSender::getInstance()->signal_forceLogoutByMobile(QStringLiteral("iPhone"));
            else if (step == QLatin1String("company"))
                main->slot_reloginAfterChangeMultiCompany(QStringLiteral("C9"), QStringLiteral("alice"),
                                                          QStringLiteral("pw"));
            else
                main->runMainAction(step == QLatin1String("4666") ? 2 : 3);
        }
        QVERIFY(main->exitStarted());
        if (!first.isEmpty())
            QCOMPARE(startedWith().value(0), first);
        // startsSettled() waits a little longer than the first start needs, so a second instance
        // started by a later step would make the count 2.
        QCOMPARE(startsSettled(first.isEmpty() ? 0 : 1), first.isEmpty() ? 0 : 1);
        // Every step but the first is dropped with one warning: three forced logouts give 2 of
        // them, a company change done twice gives 1.
        QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("already leaving")}).size(),
                 batch.size() - 1);
        // A sequence that ran twice would tell the plugins twice, and a second Brelin:4299 would
        // show it.
        QCOMPARE(m_order.seen.count(QStringLiteral("Brelin:4299")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, TestWait::bound(3000));
        QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 1);
    }

    // The column "box" names the notice that opens first, "during" the event that arrives while it
    // is up, and "starts" the number of new instances expected in the end.
    void restartBehindABox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("during");
        QTest::addColumn<int>("starts");
        QTest::newRow("locked, a second 4865 during the box") << "locked" << "locked" << 1;
        QTest::newRow("locked, a forced logout during the box") << "locked" << "force" << 1;
        QTest::newRow("locked, a quit signal during the box") << "locked" << "quit" << 0;
        QTest::newRow("overdue, a quit signal during the box") << "overdue" << "quit" << 0;
        QTest::newRow("overdue, an exit during the box") << "overdue" << "exit" << 0;
        QTest::newRow("locked, an exit during the box") << "locked" << "exit" << 0;
    }
    // While the box shown before a restart is up, more events arrive: a second restart is
    // dropped (one box, one new instance); an exit or a quit signal closes
    // the box and ends the program by the exit sequence, and no new instance starts.
    void restartBehindABox()
    {
        QFETCH(QString, box);
        QFETCH(QString, during);
        QFETCH(int, starts);
        CMainWindowNew* main = window();
        // The second event is emitted inside the runner, so for the window the box is still open
        // and the first restart still undecided. The text is captured by copy, because the window
        // keeps the runner after the test function has returned.
        main->setDialogRunner([this, during](BaseDialogEx* dialog) {
            m_dialogTexts << shownTexts(dialog);
            if (during == QLatin1String("locked"))
                emit MainSignalSender::getInstance()->signal_accountHasLocked();
            else if (during == QLatin1String("force"))
                emit MainSignalSender::getInstance()->signal_forceLogoutByMobile(QStringLiteral("iPhone"));
            else if (during == QLatin1String("exit"))
                emit SystemTrayManager::getInstance()->signal_closeMainWindow();
            else
                ProgramLeaving::quit(); // what the quit signals' pipe reader does
            return 1;
        });
        if (box == QLatin1String("locked"))
            emit MainSignalSender::getInstance()->signal_accountHasLocked();
        else
            main->slot_UserOverdue();
        // A second notice during the box must not open a box of its own; it would run this runner
        // again and add another entry.
        QCOMPARE(m_dialogTexts.size(), 1);
        QCOMPARE(startsSettled(starts), starts);
        // The runner answered 1 in these rows too. The exit asked during the box outweighs that
        // answer, and the restart is given up with a warning.
        if (starts == 0) {
            QVERIFY(main->exitStarted());
            QCOMPARE(m_order.seen.count(QStringLiteral("Brelin:4299")), 1);
            QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("no restart")}).size(), 1);
            expectLogoutAndQuit();
            // With a window in place the quit signal goes through its exit sequence, so the bare
            // quitter of ProgramLeaving is not used.
            QCOMPARE(m_signalQuits, 0);
            return;
        }
        // The box that came first decides the action. A forced logout during the locked-account
        // box does not turn /action:changeUser into /action:forcelogout.
        QCOMPARE(startedWith().value(0),
                 box == QLatin1String("locked") ? QStringLiteral("/action:changeUser") : QStringLiteral("/action:relogin"));
        QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("already leaving")}).size(), 1);
        expectLogoutAndQuit();
    }

    void tipStormOpensOneBox_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("firstArgument");
        QTest::newRow("1,000 locked-account notices") << "locked" << "/action:changeUser";
        QTest::newRow("1,000 overdue answers") << "overdue" << "/action:relogin";
    }
    // The tip before a restart opens once, window-modal and without a loop of its own: the
    // notices that follow are dropped while it is up, none is handled inside it, and its
    // close starts the one restart.
    void tipStormOpensOneBox()
    {
        QFETCH(QString, tip);
        QFETCH(QString, firstArgument);
        CMainWindowNew* main = window();
        // An empty runner makes the window open its real box, as this test is about how that box
        // is shown.
        main->setDialogRunner({});
        // The depth before the first notice is the reference. A box that called exec() would run
        // an event loop inside the current one and raise the level by one.
        const int loopLevel = QThread::currentThread()->loopLevel();
        int deepest = loopLevel;
        QTimer nesting;
        // Runs whenever timer events are processed, including inside a nested loop, and keeps the
        // deepest level seen. That makes a nested loop visible after it has already ended.
        connect(&nesting, &QTimer::timeout, [&deepest, loopLevel] {
            deepest = qMax(deepest, QThread::currentThread()->loopLevel());
            // A box that ran its own loop is closed, so the row fails instead of hanging.
            if (QThread::currentThread()->loopLevel() > loopLevel) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        // An interval of 0 fires on each turn of the event loop, so even a short nested loop is
        // sampled.
        nesting.start(0);
        // The test itself processes no events between the notices, so they pile up as a burst
        // while the first box is still open.
        for (int i = 0; i < 1000; ++i) {
            if (tip == QLatin1String("locked"))
                emit MainSignalSender::getInstance()->signal_accountHasLocked();
            else
                main->slot_UserOverdue();
        }
        // Now the events get their turns, and anything queued by the dropped notices would open
        // its box here.
        ServiceDouble::settle(3);
        nesting.stop();
        QCOMPARE(deepest, loopLevel);
        QList<BaseDialogEx*> shown;
        // Hidden dialogs that belong to the window are passed over, since the test is about what
        // the user sees.
        for (BaseDialogEx* box : main->findChildren<BaseDialogEx*>()) {
            if (box->isVisible())
                shown << box;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->windowModality(), Qt::WindowModal);
        // Opening the box starts nothing. The new instance belongs to the closing of the box,
        // which follows below.
        QCOMPARE(StandIn::starts(argumentsFile()), 0);
        // 1000 notices less the one that opened the box leaves 999 warnings.
        QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("already leaving")}).size(), 999);

        // Even a rejected box leads to the restart: it informs the user and does not ask for
        // permission.
        shown.first()->reject();
        QCOMPARE(startsSettled(1), 1);
        QCOMPARE(startedWith().value(0), firstArgument);
        QVERIFY(main->exitStarted());
        expectLogoutAndQuit();
    }

    void exitDuringTheRestartNotice_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("an exit") << "exit";
        QTest::newRow("a quit signal") << "quit";
    }
    // A restart that cannot start shows a notice and keeps the program; an exit asked while
    // the notice is open is not lost: it runs once the notice closes.
    void exitDuringTheRestartNotice()
    {
        QFETCH(QString, during);
        // Without the program the restart fails, and that is what brings up the notice this test
        // needs.
        QFile::remove(standIn());
        CMainWindowNew* main = window();
        // Asks for the exit while the notice is open. At that moment the failed restart has not
        // yet given way, so the request has to be kept until the runner returns.
        main->setDialogRunner([this, during](BaseDialogEx* dialog) {
            m_dialogTexts << shownTexts(dialog);
            if (during == QLatin1String("exit"))
                emit SystemTrayManager::getInstance()->signal_closeMainWindow();
            else
                ProgramLeaving::quit();
            return 1;
        });
        main->slot_backToLoginWindow();
        QCOMPARE(m_dialogTexts.size(), 1);
        QVERIFY(m_dialogTexts.first().endsWith(QStringLiteral("|restartNotStarted")));
        // The restart itself has failed, so only the exit asked during the notice can have started
        // the sequence.
        QVERIFY(main->exitStarted());
        expectLogoutAndQuit();
        QCOMPARE(m_signalQuits, 0);
        QCOMPARE(StandIn::starts(argumentsFile()), 0);
    }

    // Before the main window there is no exit sequence: a quit signal ends the loop at once.
    void quitSignalWithoutTheWindow()
    {
        // window() has not been called in this row, so there is nobody to run an exit sequence,
        // and the quitter set in initTestCase() is called before quit() returns.
        ProgramLeaving::quit();
        QCOMPARE(m_signalQuits, 1);
        QVERIFY(m_order.seen.isEmpty());
        QVERIFY(m_double.requestsTo(ANONYMOUS).isEmpty());
    }

    // The platform of a forced logout is outside text: cut to 256 characters, the program
    // restarts (a 200,000-character argument could not be started).
    void longPlatformBounded()
    {
        const QString platform = QString(200000, QLatin1Char('p'));
        // Called for its side effect: the window must exist to receive the signal emitted next.
        window();
        emit MainSignalSender::getInstance()->signal_forceLogoutByMobile(platform);
        const QStringList line = startedWith();
        // Index 3 is the argument after the action, the user and the mobile login flag. The cut
        // applies to the platform's text, so the argument is "/Platform:" plus 256 characters.
        QCOMPARE(line.value(3), QStringLiteral("/Platform:") + QString(256, QLatin1Char('p')));
        QVERIFY(window()->exitStarted());
        expectLogoutAndQuit();
    }

    // "answered" says whether the service replies to the logout record, and "bySignal" whether the
    // exit is asked by a quit signal or by the tray menu's signal.
    void exitSequence_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("logout answered") << true << false;
        QTest::newRow("no answer: 2 s") << false << false;
        QTest::newRow("a quit signal") << true << true;
    }

    // Plugins told in order, geometry stored, databases closed, one logout record, then quit;
    // a quit signal runs the same sequence; a second exit does nothing.
    void exitSequence()
    {
        QFETCH(bool, answered);
        QFETCH(bool, bySignal);
        // Replaces the answer set in init(), so the request gets no reply until releaseHeld()
        // further down.
        if (!answered)
            m_double.answerAt(ANONYMOUS, 0, QByteArray());
        // Opens a database so that the later check for a closed one has something to prove.
        QVERIFY(openBasicInfoDatabase(QString::fromLatin1(ServiceDouble::USER_ID),
                                      m_double.home().filePath(QStringLiteral("files")), true));
        CMainWindowNew* main = window();
        // The minimum size is lifted so that the window can shrink to 1 x 1, a size that must not
        // be stored as it is.
        main->setMinimumSize(0, 0);
        main->resize(1, 1);
        QCOMPARE(main->size(), QSize(1, 1));
        QElapsedTimer clock;
        clock.start();
        if (bySignal)
            ProgramLeaving::quit();
        else
            emit SystemTrayManager::getInstance()->signal_closeMainWindow();
        // Compared without waiting: the plugins are told before the triggering call returns. The
        // order is fixed, Brelin first and Quenby last, and codes may repeat, as 4599 goes to both
        // BrelinView and Caldune.
        QCOMPARE(m_order.seen.join(QLatin1Char(' ')),
                 QStringLiteral("Brelin:4299 Lorvick:4872 Dovane:4578 BrelinView:4599 Caldune:4599 Harrel:4326 Quenby:4326"));
        QVERIFY(!currentDatabase().isValid());
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, TestWait::bound(3000));
        // Without an answer the window must wait about 2 seconds before it quits. The limit of
        // 1900 ms leaves a little room for the precision of timers.
        if (!answered)
            QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        // The stored size is 890 x 620 although the window was 1 x 1. It is waited for, as the
        // value may be written a little later than the quit.
        QTRY_COMPARE_WITH_TIMEOUT(CUserConfig::getMainRectSize(), QSize(890, 620), TestWait::bound(3000));
        QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 1);
        Json::Value record;
        // The record travels as JSON text in the request parameter "content", so it is parsed
        // before the user in it is compared.
        QVERIFY(Json::Reader().parse(
            m_double.requestsTo(ANONYMOUS).first().params.value(QStringLiteral("content")).toStdString(), record));
        QCOMPARE(QString::fromStdString(record["logoutUser"].asString()), QStringLiteral("u100"));

        // From here on a further exit, by slot and by signal, must leave no trace: no plugin
        // event, no second record, no second quit.
        m_order.seen.clear();
        main->slot_exit();
        ProgramLeaving::quit();
        // In the row without an answer the held reply arrives now, after the quit, and it must not
        // make the window quit again.
        m_double.service().releaseHeld();
        ServiceDouble::settle(3);
        QVERIFY(m_order.seen.isEmpty());
        QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 1);
        QCOMPARE(m_quits, 1);
        QCOMPARE(m_signalQuits, 0);
    }

    // "warn" is the stored warning setting and "closeValue" the stored choice. Only a warning of
    // "1" skips the question; the choice "1" exits, "0" closes the window and an empty one
    // minimises it.
    void closeRequest_data()
    {
        QTest::addColumn<QString>("warn");
        QTest::addColumn<QString>("closeValue");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no warning, exit") << "1" << "1" << false << "exit";
        QTest::newRow("no warning, hide") << "1" << "0" << false << "closed";
        QTest::newRow("no warning, no choice") << "1" << "" << false << "minimised";
        QTest::newRow("warning asked, exit") << "0" << "1" << true << "exit";
        QTest::newRow("warning empty, minimise") << "" << "" << true << "minimised";
    }

    void closeRequest()
    {
        QFETCH(QString, warn);
        QFETCH(QString, closeValue);
        QFETCH(bool, asked);
        QFETCH(QString, outcome);
        m_cache->m_strMainWindowWarn = warn;
        m_cache->m_strCloseMainWindow = closeValue;
        int choices = 0;
        CMainWindowNew* main = window();
        // The runner counts and changes no setting, so the outcome follows from the choice already
        // stored: with warning "0" and choice "1" the question comes once and the window then
        // exits.
        main->setCloseChoiceRunner([&choices](QDialog*) { ++choices; });
        main->show();
        // The window has to be on screen first, or "not visible" would hold before anything was
        // closed.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->slot_closeAll();
        QCOMPARE(choices, asked ? 1 : 0);
        QCOMPARE(main->exitStarted(), outcome == QLatin1String("exit"));
        // Checked in each row, so a window that exits or closes must not be found minimised as
        // well.
        QCOMPARE(main->isMinimized(), outcome == QLatin1String("minimised"));
        if (outcome == QLatin1String("closed"))
            QVERIFY(!main->isVisible());
        if (main->exitStarted())
            expectLogoutAndQuit();
    }

    // An empty "repairLine" means that no tool may start. An empty "notice" means that the user is
    // asked a question instead of being told a result.
    void repairOffer_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("repairLine");
        // The tool is given an absolute path, so the expected one is made absolute as well. The
        // double's home is known by now, because data functions run after initTestCase().
        const QString data = QFileInfo(m_double.home().filePath(QStringLiteral("data"))).absoluteFilePath();
        // Nothing is written for this row, so the check runs over an empty data folder, and that
        // counts as normal.
        QTest::newRow("intact") << "" << true << "sqlnormal" << QStringList();
        QTest::newRow("damaged messages, repaired")
            << "localDataNew.db" << true << ""
            << QStringList{"datapath:" + data, "agentDataPath:", "repariType:2", "environment:PRD"};
        QTest::newRow("damaged messages, cancelled") << "localDataNew.db" << false << "" << QStringList();
        // Not openable is no damage: the user is told, nothing is offered, nothing moves.
        QTest::newRow("not openable") << "folder:basicInfo.db" << true << "sqlnotreadable" << QStringList();
    }

    // A real check over real files; a repair starts the tool with the files closed, then quits.
    // Every box of the check is a message box that grows to show its whole text.
    void repairOffer()
    {
        QFETCH(QString, damaged);
        QFETCH(bool, accept);
        QFETCH(QString, notice);
        QFETCH(QStringList, repairLine);
        m_double.context().setEnvironment(0);
        QDir data(m_cache->m_strUserDataDir);
        data.removeRecursively();
        QVERIFY(data.mkpath(QStringLiteral(".")));
        // A folder under the database's name cannot be opened as a file: mid(7) of
        // "folder:basicInfo.db" makes a folder named basicInfo.db.
        if (damaged.startsWith(QLatin1String("folder:"))) {
            QVERIFY(data.mkpath(damaged.mid(7)));
        } else if (!damaged.isEmpty()) {
            QFile file(data.filePath(damaged));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of "x" lack the header every SQLite file begins with, so the file can be
            // read but is no database.
            file.write(QByteArray(4096, 'x'));
        }
        int questions = 0;
        QStringList notices;
        CMainWindowNew* main = window();
        // Taken after the window was created and before the check, so a difference later on can be
        // put down to the check.
        const QStringList before = data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The script that records restarts serves as the repair program too, so startedWith()
        // returns the line of the repair tool.
        main->setRepairProgram(standIn());
        // Boxes are told apart by their text: one with sqlrepairtool or sqldamage is a question
        // and gets the row's answer, any other is a notice and is closed.
        main->setMessageRunner([&questions, &notices, accept](ErrorMessage* box) {
            const QString text = shownTexts(box);
            if (!text.contains(QStringLiteral("sqlrepairtool")) && !text.contains(QStringLiteral("sqldamage"))) {
                notices << text;
                box->slot_clickedCloseBtn();
                return;
            }
            ++questions;
            if (accept)
                box->slot_clickedAccptBtn();
            else
                box->slot_clickedCloseBtn();
        });
        main->checkDB();
        // The check works in the background, so its result is waited for. Either kind of box ends
        // the wait, and the lines below decide which one was right.
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty() || questions > 0, TestWait::bound(3000));
        // The boxes went through the message runner. One shown through the dialog runner would
        // have left its text here.
        QVERIFY(m_dialogTexts.isEmpty());
        if (!notice.isEmpty()) {
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().contains(notice), qPrintable(notices.first()));
            QCOMPARE(questions, 0);
        } else {
            QCOMPARE(questions, 1);
        }
        if (repairLine.isEmpty()) {
            ServiceDouble::settle(2);
            // init() removed the arguments file, so its absence proves that the tool did not
            // start.
            QVERIFY(!QFile::exists(argumentsFile()));
            QCOMPARE(m_quits, 0);
            QCOMPARE(data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            return;
        }
        QCOMPARE(startedWith(), repairLine);
        // Compared without waiting: once the tool has been started, the window has already asked
        // to quit.
        QCOMPARE(m_quits, 1);
        QVERIFY(!currentDatabase().isValid());
    }

    // A result of -1 leaves the verdict to the real check. Other values are handed to
    // slot_dbCheckResult() by hand, to stage a verdict that the files no longer match.
    void damagedSetAsideWithoutTool_data()
    {
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("notice");
        QTest::newRow("messages") << QStringList{"localDataNew.db"} << -1 << "sqlsetaside";
        QTest::newRow("basic data") << QStringList{"basicInfo.db"} << -1 << "sqlsetaside";
        QTest::newRow("both") << QStringList{"basicInfo.db", "localDataNew.db"} << -1 << "sqlsetaside";
        // A result that no longer holds when the user answers: each file is checked again,
        // off the GUI thread, and a sound one stays.
        QTest::newRow("result 1, file sound by now") << QStringList() << 1 << "sqlnotsetaside";
        QTest::newRow("result 4, one file sound by now") << QStringList{"localDataNew.db"} << 4 << "sqlsetaside";
    }

    // No repair program on this port: each damaged file is kept aside under a dated name, a
    // fresh file takes its place and takes saves, and the box says so. A sound file stays.
    void damagedSetAsideWithoutTool()
    {
        QFETCH(QStringList, damaged);
        QFETCH(int, result);
        QFETCH(QString, notice);
        QDir data(m_cache->m_strUserDataDir);
        data.removeRecursively();
        QVERIFY(data.mkpath(QStringLiteral(".")));
        // Both files start out sound, with a table of their own. That table later tells an
        // untouched file from a fresh one.
        QVERIFY(DBTest::buildFile(data.filePath("basicInfo.db"), {"CREATE TABLE keepme (a)"}));
        QVERIFY(DBTest::buildFile(data.filePath("localDataNew.db"), {"CREATE TABLE keepme (a)"}));
        for (const QString& name : damaged) {
            QFile file(data.filePath(name));
            // Truncate wipes the sound database first, so the file consists of the 4096 bytes
            // alone and can be compared in full later.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        QStringList notices;
        int questions = 0;
        CMainWindowNew* main = window();
        // No file exists at this path, and that is what makes the window set files aside instead
        // of offering the repair.
        main->setRepairProgram(m_double.home().filePath(QStringLiteral("no-such-tool")));
        // The question and the closing notice are both accepted, and they are counted apart, as
        // exactly one of each is expected.
        main->setMessageRunner([&notices, &questions](ErrorMessage* box) {
            const QString text = shownTexts(box);
            if (text.contains(QStringLiteral("sqldamage")))
                ++questions;
            else
                notices << text;
            box->slot_clickedAccptBtn();
        });
        if (result < 0) {
            main->checkDB();
        } else {
            // checkDB() goes first because the window drops a result when no check is under way,
            // as cancelledCheckDropsResult() shows.
            main->checkDB();
            main->slot_dbCheckResult(result);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), TestWait::bound(3000));
        QCOMPARE(questions, 1);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(notice), qPrintable(notices.first()));
        QVERIFY(m_dialogTexts.isEmpty());
        QCOMPARE(m_quits, 0);

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        for (const QString& name : {QStringLiteral("basicInfo.db"), QStringLiteral("localDataNew.db")}) {
            const QStringList aside = data.entryList({name + ".damaged-*"}, QDir::Files);
            // A sound file must have no copy aside and must still hold its table. A fresh file
            // would have no table keepme, and the query would not answer "0".
            if (!damaged.contains(name)) {
                QCOMPARE(aside, QStringList());
                QCOMPARE(DBTest::sqlite3(data.filePath(name), "SELECT count(*) FROM keepme;"), QStringLiteral("0"));
                continue;
            }
            QCOMPARE(aside.size(), 1);
            // Only the start of the name is compared, so whatever follows the date is left open.
            // For the messages it begins with "localDataNew.db.damaged-" and then the day as
            // yyyyMMdd.
            QVERIFY2(aside.first().startsWith(name + ".damaged-" + today), qPrintable(aside.first()));
            QFile kept(data.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
            // The damaged bytes are in the copy, and under the old name there is now another file
            // that passes SQLite's own check.
            QCOMPARE(DBTest::integrityCheck(data.filePath(name)), QStringLiteral("ok"));
        }
        QVERIFY(currentDatabase().isOpen());
        QVERIFY(currentMessageDatabase().isOpen());
        // The insert needs a table that the test did not create, so it succeeds only if the fresh
        // database was given its tables.
        QVERIFY(DBSql::exec(currentDatabase(), "INSERT INTO message_unread_session (sessionId) VALUES ('s1')"));
    }

    // What the databases had to say while the window was not there yet, and what they say
    // later, reaches the user: one box, one paragraph per notice.
    void databaseNoticesShown()
    {
        const QString data = m_cache->m_strUserDataDir;
        // Empties the store, so that the box counted below holds exactly the two notices posted
        // here.
        DBNotices::instance()->take();
        DBNotices::instance()->post(DBNotices::WalKeptAlone, data + "/basicInfo.db", data + "/basicInfo.db-wal.alone-1");
        DBNotices::instance()->post(DBNotices::MessageFileNotOpen, data + "/localDataNew.db", "database is locked");
        QStringList notices;
        CMainWindowNew* main = window();
        main->setMessageRunner([&notices](ErrorMessage* box) {
            notices << shownTexts(box);
            box->slot_clickedCloseBtn();
        });
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, TestWait::bound(500));
        // Paragraphs are separated by a blank line, and their order is the order of the posts.
        const QStringList paragraphs = notices.first().split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        // No translator is installed in this test, so the boxes show the bare text keys, and these
        // can be compared directly.
        QVERIFY2(paragraphs.at(0).contains("dbNoticeWalKeptAlone"), qPrintable(notices.first()));
        QVERIFY2(paragraphs.at(1).contains("dbNoticeMessageFileNotOpen"), qPrintable(notices.first()));
        // This notice comes while the window exists and the first box is closed, so it gets a
        // second box of its own.
        DBNotices::instance()->post(DBNotices::MessageFileOpened, data + "/localDataNew.db");
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, TestWait::bound(500));
        QVERIFY2(notices.last().contains("dbNoticeMessageFileOpened"), qPrintable(notices.last()));
    }

    // A settings file whose writes are refused for their lock (here a FIFO at its name) is told
    // once, in one box, however many writes it refuses.
    void settingsNoticeShownOnce()
    {
        const QString path = m_cache->m_strUserDataDir + QStringLiteral("/locked.ini");
        // The folder must exist before the FIFO can be made in it.
        QVERIFY(QDir().mkpath(m_cache->m_strUserDataDir));
        QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral(".lock")).constData(), 0600), 0);
        QTranslator english;
        // Loaded because the check below looks for the English sentence, which names the settings
        // file.
        QVERIFY(english.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_en.qm")));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        QStringList notices;
        window()->setMessageRunner([&notices](ErrorMessage* box) {
            notices << shownTexts(box);
            box->slot_clickedCloseBtn();
        });
        // All three writes fail before an event is processed, so the notice has to be merged or
        // held back by the program and not by the pace of the test.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!SettingsFile::write(path, {{QStringLiteral("/g/k"), i}}));
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, TestWait::bound(500));
        QVERIFY2(notices.first().contains("could not be saved to locked"), qPrintable(notices.first()));
        // A refusal after the box was closed stays silent too: the notice is given once, and not
        // once per closed box.
        QVERIFY(!SettingsFile::write(path, {{QStringLiteral("/g/k"), 4}}));
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 1);
    }

    void databaseNoticeReasonsTranslated_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // The reason is followed by other driver text, so the known part has to be recognised
        // inside a longer one.
        QTest::newRow("held") << "database is locked Unable to fetch row" << "另一个程序正在使用该文件";
        QTest::newRow("damaged") << "file is not a database Unable to fetch row" << "文件已损坏或不是数据库";
        QTest::newRow("unknown") << "something else" << "something else";
    }
    // The driver's English reason reaches a Chinese user in Chinese.
    void databaseNoticeReasonsTranslated()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        const QString notice = shownNoticeIn(QStringLiteral("IM_zh_CN.qm"), [this, &reason] {
            DBNotices::instance()->post(DBNotices::MessageFileNotOpen, m_cache->m_strUserDataDir + "/localDataNew.db", reason);
        });
        QVERIFY2(notice.contains(shown), qPrintable(notice));
        // An unknown reason is shown unchanged, so there its text must appear. For the known ones
        // the English text must be gone as well.
        if (shown != reason)
            QVERIFY2(!notice.contains(reason), qPrintable(notice));
    }

    void databaseNoticesNameTheirFiles_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("notShown");
        // Data functions run before init() but after initTestCase(), so the data folder is already
        // set. Native separators match the way paths are shown to the user.
        const QString data = QDir::toNativeSeparators(QFileInfo(m_cache->m_strUserDataDir).absoluteFilePath());
        const QString link = data + "/localDataNew.db-wal";
        // The detail carries the reason on its first line and the file it is about on the next.
        const QString sideLinks = QLatin1String(DBFiles::kReasonSideLinks) + "\n" + link;
        QTest::newRow("a -wal link, zh_CN") << "IM_zh_CN.qm" << int(DBNotices::MessageFileNotOpen) << sideLinks
                                            << QStringList{"程序不通过链接打开数据库", link} << "links:";
        QTest::newRow("a -wal link, en") << "IM_en.qm" << int(DBNotices::MessageFileNotOpen) << sideLinks
                                         << QStringList{"opens no database through a link", link} << "links:";
        QTest::newRow("the file not made, zh_CN")
            << "IM_zh_CN.qm" << int(DBNotices::MessageFileNotOpen) << QString(DBFiles::kReasonNotMade)
            << QStringList{"无法创建该文件"} << QString(DBFiles::kReasonNotMade);
        QTest::newRow("the file not made or moved, zh_CN")
            << "IM_zh_CN.qm" << int(DBNotices::MessageFileNotOpen) << QString(DBFiles::kReasonNotMadeOrMoved)
            << QStringList{"无法创建该文件"} << QString(DBFiles::kReasonNotMadeOrMoved);
        // Here the detail holds two bare file names, one per line. Each must be shown with the
        // folder in front, so "old.db-wal" becomes the data folder plus "/old.db-wal".
        QTest::newRow("files left, en") << "IM_en.qm" << int(DBNotices::SetAsideUnproven)
                                        << "localDataNew.db.setaside.unproven-1\nold.db-wal"
                                        << QStringList{data + "/localDataNew.db.setaside.unproven-1", data + "/old.db-wal"}
                                        << QString();
    }
    // A notice names the files the user must find with their folder, and gives the program's
    // own reasons in the user's language.
    void databaseNoticesNameTheirFiles()
    {
        QFETCH(QString, translation);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QStringList, shown);
        QFETCH(QString, notShown);
        // Not const, because the zero-width spaces (U+200B) that allow a long path to wrap are
        // removed below. With them inside, a plain path would not be found in the text.
        QString notice = shownNoticeIn(translation, [this, kind, &detail] {
            DBNotices::instance()->post(kind, m_cache->m_strUserDataDir + "/localDataNew.db", detail);
        });
        // Long paths may wrap after their separators.
        notice.remove(QChar(0x200B));
        for (const QString& text : shown)
            QVERIFY2(notice.contains(text), qPrintable(notice));
        // An empty text is contained in every string, so a row that forbids nothing has to skip
        // this check.
        if (!notShown.isEmpty())
            QVERIFY2(!notice.contains(notShown), qPrintable(notice));
    }

    void messagesNotStoredCounted_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("shown");
        // A part with a count of zero is left out of the sentence, and 1 takes the singular: 151
        // and 1 give "151 messages and 1 change", while 0 and 2 give "2 changes" alone.
        QTest::newRow("messages and a burn") << 151 << 1 << "Not stored on this computer: 151 messages and 1 change.";
        QTest::newRow("one message") << 1 << 0 << "Not stored on this computer: 1 message.";
        QTest::newRow("changes only") << 0 << 2 << "Not stored on this computer: 2 changes.";
    }
    // The user learns every message and change not stored, in words of the right number.
    void messagesNotStoredCounted()
    {
        QFETCH(int, messages);
        QFETCH(int, changes);
        QFETCH(QString, shown);
        const QString notice = shownNoticeIn(QStringLiteral("IM_en.qm"), [this, messages, changes] {
            DBNotices::instance()->postAdding(DBNotices::MessagesNotStored, m_cache->m_strUserDataDir + "/localDataNew.db",
                                              messages, changes);
        });
        QVERIFY2(notice.contains(shown), qPrintable(notice));
    }

    // An agent database that is not there cannot be repaired.
    void repairWithoutAgentFile()
    {
        QVERIFY(QDir(m_cache->m_strUserDataDir).mkpath(QStringLiteral(".")));
        QStringList notices;
        CMainWindowNew* main = window();
        // The tool is present here, so the missing agent database is the one thing that can stop
        // the repair.
        main->setRepairProgram(standIn());
        main->setMessageRunner([&notices](ErrorMessage* box) {
            const QString text = shownTexts(box);
            if (!text.contains(QStringLiteral("sqlrepairtool")))
                notices << text;
            box->slot_clickedAccptBtn();
        });
        // Begins a check, so that the result given by hand on the next line is accepted and not
        // dropped.
        main->checkDB();
        main->slot_dbCheckResult(3);
        // Not waited for: the box is shown and answered inside slot_dbCheckResult(), so the list
        // is filled when the call returns.
        QVERIFY(!notices.isEmpty());
        QVERIFY2(notices.first().contains(QStringLiteral("sqlnotexist")), qPrintable(notices.first()));
        ServiceDouble::settle(2);
        QVERIFY(!QFile::exists(argumentsFile()));
        QCOMPARE(m_quits, 0);
    }

    // Cancelled in the wait window: the late result closes the window and asks nothing.
    void cancelledCheckDropsResult()
    {
        QDir data(m_cache->m_strUserDataDir);
        QVERIFY(data.mkpath(QStringLiteral(".")));
        QFile damaged(data.filePath(QStringLiteral("localDataNew.db")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        // Closing writes the buffered bytes out, so the check finds the damaged content and not an
        // empty file.
        damaged.close();
        int questions = 0;
        CMainWindowNew* main = window();
        main->setMessageRunner([&questions](ErrorMessage* box) {
            ++questions;
            box->slot_clickedCloseBtn();
        });
        main->checkDB();
        // Cancelled before the test processes any event. The file is damaged, so without the
        // cancel its result would bring up a question.
        main->slot_cancelCheck();
        QStringList dropped;
        // The comma expression collects the matching lines on each try and then tests the
        // collection. The line in the log shows that the result did arrive and was dropped, so the
        // checks below are not made too early.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dropped << m_log.newLinesWith({QStringLiteral("slot_dbCheckResult:m_bCheckDB is false")}), !dropped.isEmpty()),
            TestWait::bound(3000));
        QCOMPARE(questions, 0);
        QVERIFY(m_dialogTexts.isEmpty());
        // topLevelWidgets() lists hidden windows too, so the wait window must have been destroyed
        // and not merely hidden.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CWaitLoading*>(top));
        // The data folder is shared by the rows, so the damaged file is not left in it.
        data.removeRecursively();
    }
};

QTEST_MAIN(TestMainWindowExit)
#include "tst_mainwindowexit.moc"
