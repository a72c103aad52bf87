/*
 * Exercises the queries that the main window sends after a login, the badges, dots and lists fed
 * by their answers, and the forms for joining, registering and adding members. A test prepares the
 * SQLite store or an answer of the local service, calls a window slot, waits through a log line or
 * a repeated check, and compares the store, the context, the window and the plugin events.
 * Databases, configuration and service live for the whole run, while window and plugins are
 * renewed for each test. Tests therefore set the stored rows they rely on and wait for their own
 * requests before they end.
 */
#include "../appcore/TestLog.h"
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "plugins/TestPluginProbe.h"
#include "WindowShots.h"

#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "company/AddCompanyMemberWidget.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBConcernJidList.h"
#include "db/DBInstall.h"
#include "db/DBWorkBenchApp.h"
#include "http/HttpMgr.h"
#include "mainwindow/CMainWindowNew.h"

#include <QDataStream>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

using TaskMap = QMap<QString, QString>;

// These paths are used twice: to place a prepared answer and to count the requests that arrived,
// so both sides stay in step.
const QString kTaskPath = QStringLiteral("/mdmobile-admin/workbench/getTaskAppList.do");
const QString kConcernPath = QStringLiteral("/center/attention/queryAttentionPeople.do");
const QString kJoinPath = QStringLiteral("/center/company/queryUserJoinApply.do");

// Delivers queued events without running an event loop, so timers and network input are not
// handled here. The repeated rounds leave room for events that handlers queue in turn.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

// Returns null when the plugin is not loaded and also when its receiver is not a recording probe,
// since qobject_cast gives null for another type.
TestPluginProbe* probe(const char* id)
{
    PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
    return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
}

// Reading takes the events away, so a second call reports just what came in between. Tests also
// call it without using the result, to drop events of their setup.
QList<ReceivedEvent> takeEvents(const char* id)
{
    settle();
    TestPluginProbe* plugin = probe(id);
    if (!plugin)
        return {};
    // The list must be copied before the probe is cleared.
    const QList<ReceivedEvent> events = plugin->receivedEvents();
    plugin->clearReceivedEvents();
    return events;
}

// Keys and names go into the JSON without escaping, so test data must not contain quotes or
// backslashes. A map with a1 = One gives one entry with appCode a1 and menuName One; an empty map
// gives an empty result array.
QByteArray taskAnswer(const TaskMap& tasks)
{
    QStringList entries;
    for (auto it = tasks.constBegin(); it != tasks.constEnd(); ++it)
        entries << QStringLiteral("{\"appCode\":\"%1\",\"menuName\":\"%2\"}").arg(it.key(), it.value());
    return QStringLiteral("{\"code\":0,\"result\":[%1]}").arg(entries.join(QLatin1Char(','))).toUtf8();
}

void setFeatures(const QStringList& names)
{
    // One foreign entry stays in the map even for an empty list, so "off" means a filled map
    // without the wanted names, not an empty map.
    QMap<QString, QString> map{{QStringLiteral("NONE_OF_OURS"), QStringLiteral("1")}};
    for (const QString& name : names)
        map.insert(name, QStringLiteral("1"));
    CommonFun::setFeatureSwitchMap(map);
}

} // namespace

// The main window's post-login queries and the indicators they feed, and its enterprise
// entry points: real SQLite files, the service on the loopback, recording test plugins.
class TestMainWindowQueries : public QObject
{
    Q_OBJECT

    TestLog m_log;
    // Owns the context that the tests reach through m_double.context(); it has to run before the
    // database thread or the configuration can be set there.
    ServiceDouble m_double;
    // CommonFun gets this object as a plain pointer, so it must outlive that registration;
    // cleanupTestCase() withdraws it first.
    std::unique_ptr<CUserConfigCache> m_cache;
    // Holds the plugin files of the current test and is replaced in init() after the old plugins
    // are unloaded.
    std::unique_ptr<TestPluginFolder> m_folder;
    std::unique_ptr<CMainWindowNew> m_window;
    // One entry for each opened form: the mode number, followed by " relogin" when that flag is
    // set, as in "2 relogin" or "3".
    QStringList m_forms;
    QStringList m_dialogTexts;

    // The window is built on first use, after init() has loaded the plugins and a test has
    // prepared its answers.
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            m_window->setMenuRunner([](CMenuEx*, const QPoint&) {});
            // The dialog is not run; its non-empty label texts are joined with "|" and 1 is
            // returned as its result.
            m_window->setDialogRunner([this](BaseDialogEx* dialog) {
                QStringList texts;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                m_dialogTexts << texts.join(QLatin1Char('|'));
                return 1;
            });
            // The form is checked and noted instead of shown. A failed check returns from this
            // lambda alone, so the mode is then missing from m_forms and the test's own comparison
            // fails too.
            m_window->setFormOpener([this](QWidget* form, int mode, bool relogin) {
                QVERIFY(qobject_cast<AddCompanyMemberWidget*>(form));
                QCOMPARE(form->parentWidget(), m_window.get());
                m_forms << QStringLiteral("%1%2").arg(mode).arg(relogin ? QStringLiteral(" relogin") : QString());
            });
        }
        return m_window.get();
    }

    // Tests attach signal spies to this thread object, to see which writes the window asks for.
    BasicInfoDBOperateThread* writer() { return m_double.context().getBasicInfoDBOperateThread(); }

    // The path is made absolute from the message root, so it is valid only after initTestCase()
    // has loaded the configuration.
    QString usersInfoPath() const
    {
        return QFileInfo(m_cache->m_strMsgFileRoot).absoluteFilePath() + QStringLiteral("/allusers/usersInfo.ini");
    }

    // The window's task list read from the store, asked from the service and answered.
    void runTaskList()
    {
        // The wait ends once the log shows that the finish slot was entered. A failed wait returns
        // from this helper alone, and the caller continues.
        window()->slot_getAppTaskList();
        QVERIFY(waitLogged(QStringLiteral("entry slot_getAppTaskListFinish")));
    }

    // Each read of the log takes its lines away: wait here, not in a macro that reads twice.
    bool waitLogged(const QString& text)
    {
        // Polls for up to 20 seconds while events are processed, so network answers can arrive. It
        // returns false on a timeout, and the caller decides what that means.
        return QTest::qWaitFor([&] { return !m_log.newLinesWith({text}).isEmpty(); }, 20000);
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        DBInstall();
        QVERIFY(m_log.start());
        QVERIFY(m_double.start({}, {QStringLiteral("mobile-admin"), QStringLiteral("passport")}));
        // The context gets this object here, and releaseModifyConfigFile() ends it in
        // cleanupTestCase().
        m_double.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // An empty root is caught here, because the database is opened below it and
        // usersInfoPath() is built from it.
        QVERIFY(!m_cache->m_strMsgFileRoot.isEmpty());
        QVERIFY(openBasicInfoDatabase(QString::fromLatin1(ServiceDouble::USER_ID), m_cache->m_strMsgFileRoot, true));
        QVERIFY(writer());
    }

    void cleanupTestCase()
    {
        // Plugins go first, while databases, configuration and service still exist for whatever
        // their unloading touches. The service is stopped after the things that use its context.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        closeAllDatabases();
        CommonFun::releaseModifyConfigFile();
        // The registration is cleared because m_cache frees the object when the test class is
        // destroyed.
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
        m_log.stop();
    }

    void init()
    {
        m_double.reset();
        // Requests without a prepared answer get an empty 404, so queries that a test does not
        // care about end as failures and do not hang.
        m_double.answerOthers(404, QByteArray());
        // Feature 0 is on by default; tests that need another set call setFeatures() again.
        setFeatures({CGlobalData::featureSwitchName(0)});
        m_forms.clear();
        m_dialogTexts.clear();
        // The old plugins are unloaded before m_folder is replaced, since that removes the folder
        // object they were loaded from.
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : {QStringLiteral("Brelin"), QStringLiteral("BrelinView"), QStringLiteral("Oskary"),
                                    QStringLiteral("Tarnel"), QStringLiteral("Wendrix"), QStringLiteral("Dovane")})
            QVERIFY(m_folder->add(name));
        // The files must be in the folder before it is set and the start list is loaded from it.
        PluginManager::getInstance()->setPluginFolder(m_folder->path());
        PluginManager::getInstance()->loadPlugin();
        // Tarnel and Wendrix are loaded explicitly, because tests read their probes and would find
        // none if they were still unloaded.
        for (const char* name : {"Tarnel.dll", "Wendrix.dll"})
            QVERIFY(PluginManager::getInstance()->loadPluginDllInst(QLatin1String(name)));
        // Reading the log empties it, so lines written while loading cannot satisfy a wait in the
        // test.
        m_log.newLines();
    }

    void cleanup()
    {
        if (m_window) {
            // The window's loader thread must have ended before the window is destroyed. The
            // QPointer becomes null when the thread object is deleted, and the repeated check
            // keeps events running so that this can happen.
            QPointer<QThread> loader = m_window->defaultDataLoader();
            QTRY_VERIFY_WITH_TIMEOUT(!loader, 15000);
            m_window.reset();
        }
        // Events still queued are delivered while the plugin code is loaded; after that the
        // plugins go, and then their folder.
        settle();
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder.reset();
        QVERIFY(m_double.finish());
    }

    // stored is the list in the database, answered the list from the service; saved and deleted
    // are what the writer should be asked to do.
    void taskMap_data()
    {
        QTest::addColumn<TaskMap>("stored");
        QTest::addColumn<TaskMap>("answered");
        QTest::addColumn<TaskMap>("saved");
        QTest::addColumn<QStringList>("deleted");
        const TaskMap two{{"a1", "One"}, {"a2", "Two"}};
        QTest::newRow("equal: nothing written") << two << two << TaskMap() << QStringList();
        // a2 is in both lists and stays untouched; a1 is missing from the answer, so only its code
        // is deleted.
        QTest::newRow("missing code deleted") << two << TaskMap{{"a2", "Two"}} << TaskMap() << QStringList{"a1"};
        // a1 changes its name from One to Uno and a3 is new, so these two are saved. a2 is equal
        // and is left out.
        QTest::newRow("changed and new saved")
            << two << TaskMap{{"a1", "Uno"}, {"a2", "Two"}, {"a3", "Three"}} << TaskMap{{"a1", "Uno"}, {"a3", "Three"}}
            << QStringList();
        // An empty answer with code 0 is a valid list and deletes both codes, unlike the refused
        // answer in taskMapRefused().
        QTest::newRow("all gone") << two << TaskMap() << TaskMap() << QStringList{"a1", "a2"};
    }
    // Only the difference between the stored and the answered list reaches the database.
    void taskMap()
    {
        // The alias is needed in this macro: the comma inside QMap<QString, QString> would split
        // the argument in two.
        QFETCH(TaskMap, stored);
        QFETCH(TaskMap, answered);
        QFETCH(TaskMap, saved);
        QFETCH(QStringList, deleted);
        // The database outlives a row, so the codes left by the previous one are removed before
        // the new list is stored.
        DBWorkBenchApp::delApplicationTaskList(DBWorkBenchApp::getApplicationTaskList().keys());
        DBWorkBenchApp::saveApplicationTaskList(stored);
        m_double.answerAt(kTaskPath, 200, taskAnswer(answered));
        // The spies start after the setup, so they record the window's requests alone.
        QSignalSpy saves(writer(), &BasicInfoDBOperateThread::signal_saveApplicationTaskList);
        QSignalSpy deletes(writer(), &BasicInfoDBOperateThread::signal_delApplicationTaskList);
        runTaskList();
        // An empty difference must send no signal at all, and a filled one exactly one signal
        // carrying the whole difference.
        QCOMPARE(saves.size(), saved.isEmpty() ? 0 : 1);
        if (!saved.isEmpty())
            QCOMPARE(saves.first().first().value<TaskMap>(), saved);
        QCOMPARE(deletes.size(), deleted.isEmpty() ? 0 : 1);
        if (!deleted.isEmpty())
            QCOMPARE(deletes.first().first().toStringList(), deleted);
        QCOMPARE(DBWorkBenchApp::getApplicationTaskList(), answered);
        QCOMPARE(m_double.context().getAppTaskMap(), answered);
    }

    // A refused answer leaves the store and the context as they were.
    void taskMapRefused()
    {
        const TaskMap stored{{"a1", "One"}};
        DBWorkBenchApp::delApplicationTaskList(DBWorkBenchApp::getApplicationTaskList().keys());
        DBWorkBenchApp::saveApplicationTaskList(stored);
        // Here the code is a string and not the number 0, and there is no result.
        m_double.answerAt(kTaskPath, 200, QByteArray("{\"code\":\"-1\"}"));
        QSignalSpy saves(writer(), &BasicInfoDBOperateThread::signal_saveApplicationTaskList);
        QSignalSpy deletes(writer(), &BasicInfoDBOperateThread::signal_delApplicationTaskList);
        runTaskList();
        QCOMPARE(saves.size() + deletes.size(), 0);
        // The test never fills the context map itself: its content comes from the window reading
        // the store before it asks the service.
        QCOMPARE(m_double.context().getAppTaskMap(), stored);
        QCOMPARE(DBWorkBenchApp::getApplicationTaskList(), stored);
    }

    // The first login clears caches around the chat plugin's open files and asks for the
    // task list a second later; the next login skips the cleanup.
    void loginTasks()
    {
        m_double.answerAt(kTaskPath, 200, taskAnswer({{"a1", "One"}}));
        window()->startLoginTasks();
        const QList<ReceivedEvent> asked = takeEvents(PLUGIN_ID_BRELINVIEW);
        // 4923 asks the chat plugin about its open files, and one login must ask exactly once.
        QCOMPARE(std::count_if(asked.begin(), asked.end(), [](const ReceivedEvent& e) { return e.code == 4923; }), 1);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
        // The request goes out on a timer, so the test waits for the finish slot before it counts
        // requests.
        QVERIFY(waitLogged(QStringLiteral("entry slot_getAppTaskListFinish")));
        QCOMPARE(m_double.requestsTo(kTaskPath).size(), 1);

        window()->slot_disconnectnet(true); // the first login is over
        window()->startLoginTasks();
        for (const ReceivedEvent& seen : takeEvents(PLUGIN_ID_BRELINVIEW))
            QVERIFY(seen.code != 4923);
        // The count covers the whole test: one request from the first login and one from the
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kTaskPath).size(), 2, 20000);
        // The second answer is awaited too, so that it does not arrive while the test is being
        // cleaned up.
        QVERIFY(waitLogged(QStringLiteral("entry slot_getAppTaskListFinish")));
    }

    // The store starts with version 5 and the list a@x,b@x. Of the three answers only code 0 with
    // version 9 changes it; 10001 and 3 keep list and version.
    void concernList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("inContext");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("versionAfter");
        QTest::newRow("same version: stored list, no write")
            << QByteArray("{\"code\":10001}") << QStringList{"a@x", "b@x"} << "a@x,b@x" << "5";
        QTest::newRow("new version: answer stored")
            << QByteArray("{\"code\":0,\"data\":{\"version\":9,\"userIdList\":[\"c@x\"]}}") << QStringList{"c@x"}
            << "c@x" << "9";
        QTest::newRow("failure: stored list") << QByteArray("{\"code\":3}") << QStringList{"a@x", "b@x"} << "a@x,b@x"
                                              << "5";
    }
    // The version sent is the stored one; the context gets the current list either way.
    void concernList()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, inContext);
        QFETCH(QString, storedAfter);
        QFETCH(QString, versionAfter);
        const QString uid = QString::fromLatin1(ServiceDouble::USER_ID);
        DBConcernJidList::updateTimeAndJids(uid, QStringLiteral("5"), QStringLiteral("a@x,b@x"));
        // A placeholder value in the context shows that the list was really replaced, even where
        // the stored list is the expected one.
        m_double.context().m_concernJidList = QStringList{QStringLiteral("stale")};
        m_double.answerAt(kConcernPath, 200, answer);
        // The setup above calls updateTimeAndJids itself; its log lines are dropped so that the
        // check at the end finds just a write by the window.
        m_log.newLines();
        window()->getAllConcernedPeople();
        // The stored version is already known here, before events are processed and an answer can
        // arrive.
        QCOMPARE(window()->concernVersion(), QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.context().m_concernJidList, inContext, 20000);
        // value(0) gives an empty request if none came, so the check fails instead of reading past
        // the end.
        QVERIFY(m_double.requestsTo(kConcernPath).value(0).body.contains("version=5"));
        QCOMPARE(DBConcernJidList::getConcernJids(uid), storedAfter);
        QCOMPARE(DBConcernJidList::getLastTime(uid), versionAfter);
        QCOMPARE(window()->concernVersion(), versionAfter);
        const bool written = !m_log.newLinesWith({QStringLiteral("updateTimeAndJids")}).isEmpty();
        // A write is expected exactly when the version moved away from 5, which is the row with
        // version 9.
        QCOMPARE(written, versionAfter != QLatin1String("5"));
    }

    // An empty stored list reads as no contacts, not as one empty name.
    void concernListEmptyStore()
    {
        const QString uid = QString::fromLatin1(ServiceDouble::USER_ID);
        DBConcernJidList::updateTimeAndJids(uid, QStringLiteral("5"), QString());
        m_double.context().m_concernJidList = QStringList{QStringLiteral("stale")};
        QStringList none;
        QString version = QStringLiteral("5");
        window()->getAllConcernedPeople();
        // The finish slot is called directly with an empty list and the unchanged version 5, so
        // the result does not depend on the service.
        window()->slot_queryConcernPeopleListFinished(true, none, version);
        QCOMPARE(m_double.context().m_concernJidList, QStringList());
        // The request sent above is still under way; it is awaited so that it does not reach the
        // next test.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kConcernPath).size(), 1, 20000);
        ServiceDouble::settle(3);
    }

    // size is the badge size before DPI scaling, and moduleFlag the module number in the event. A
    // moduleFlag of -1 marks rows where the badge must hide and no event may be sent.
    void noticeBadge_data()
    {
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("moduleFlag");
        const QString circle = CGlobalData::featureSwitchName(0);
        const QString forum = CGlobalData::featureSwitchName(13);
        QTest::newRow("7") << QStringList{circle} << 7 << QSize(20, 16) << "7" << 0;
        QTest::newRow("42") << QStringList{circle} << 42 << QSize(24, 16) << "42" << 0;
        // Two digits widen the badge from 20 to 24, but 150 shows a single symbol character and
        // goes back to 20.
        QTest::newRow("150") << QStringList{circle} << 150 << QSize(20, 16) << QString(QChar(0xE729)) << 0;
        // With feature 13 alone the module number is 1; with feature 0 it is 0.
        QTest::newRow("forum only") << QStringList{forum} << 3 << QSize(20, 16) << "3" << 1;
        QTest::newRow("0 hides") << QStringList{circle} << 0 << QSize() << QString() << -1;
        // The count of 7 is positive, but with neither feature on the badge hides and the count is
        // reset to 0.
        QTest::newRow("both features off") << QStringList() << 7 << QSize() << QString() << -1;
    }
    // The badge follows the count; a positive count goes on to the moments plugin (4502).
    void noticeBadge()
    {
        QFETCH(QStringList, features);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(int, moduleFlag);
        setFeatures(features);
        // A badge shown before, so that hiding is seen.
        window()->setDynamicNoticeCount(5, QStringLiteral("earlier"));
        // Drops what the first badge sent, so that one event at most is left to check.
        takeEvents(PLUGIN_ID_WENDRIX);
        window()->slot_getNoticeCountDone(true, count, 0, QStringLiteral("img-1"));
        QLabel* badge = window()->dynamicBadge();
        const QList<ReceivedEvent> events = takeEvents(PLUGIN_ID_WENDRIX);
        if (moduleFlag < 0) {
            QVERIFY(events.isEmpty());
            // A hidden badge may either be gone or still exist invisibly; both are accepted.
            QVERIFY(!badge || badge->isHidden());
            QCOMPARE(window()->getDynamicNoticeCount(), 0);
            return;
        }
        QVERIFY(badge);
        QVERIFY(!badge->isHidden());
        QCOMPARE(badge->size(), DpiScale::scaleSize(size));
        QCOMPARE(badge->text(), text);
        QCOMPARE(window()->getDynamicNoticeCount(), count);
        QCOMPARE(window()->getDynamicNoticeText(), QStringLiteral("img-1"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().code, 4502);
        QByteArray payload = events.first().payload;
        // The fields must be read in the order and with the types they were written: bool, int,
        // int, string.
        QDataStream in(&payload, QIODevice::ReadOnly);
        // The start values differ from the expected ones, so a payload that is too short cannot
        // pass unnoticed.
        bool flag = true;
        int sentCount = 0;
        int sentModule = -1;
        QString sentText;
        in >> flag >> sentCount >> sentModule >> sentText;
        QCOMPARE(flag, false);
        QCOMPARE(sentCount, count);
        QCOMPARE(sentModule, moduleFlag);
        QCOMPARE(sentText, QStringLiteral("img-1"));
    }

    // A failed notice count leaves the badge as it was.
    void noticeCountFailure()
    {
        window()->setDynamicNoticeCount(42, QStringLiteral("t"));
        takeEvents(PLUGIN_ID_WENDRIX);
        // The failed call carries a count of 0, which would hide the badge on success; here 42
        // must stay.
        window()->slot_getNoticeCountDone(false, 0, 0, QString());
        QCOMPARE(window()->getDynamicNoticeCount(), 42);
        QVERIFY(!window()->dynamicBadge()->isHidden());
        QVERIFY(takeEvents(PLUGIN_ID_WENDRIX).isEmpty());
    }

    // The expected flag is true for zero and one role and false for two; the event is sent in each
    // of these cases.
    void workBenchRoles_data()
    {
        QTest::addColumn<int>("roles");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("two") << 2 << false;
    }
    // The workbench plugin shows its role picker only for more than one role (4952).
    void workBenchRoles()
    {
        QFETCH(int, roles);
        QFETCH(bool, shown);
        QList<WorkBenchRoleData> list;
        for (int i = 0; i < roles; ++i)
            list << WorkBenchRoleData{QString::number(i), QString(), QString(), QString()};
        takeEvents(PLUGIN_ID_TARNEL);
        window()->slot_getWorkBenchRoleListFinish(list);
        QCOMPARE(CommonFun::getWorkBenchRoleList().size(), roles);
        const QList<ReceivedEvent> events = takeEvents(PLUGIN_ID_TARNEL);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().code, 4952);
        QByteArray payload = events.first().payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        // Starts as the opposite of the expected value, so the check passes only if the payload
        // really delivers it.
        bool flag = !shown;
        in >> flag;
        QCOMPARE(flag, shown);
    }

    // The workbench dot comes and goes with new apps; the online-document dot shows until
    // the page was opened once.
    void redDots()
    {
        window()->slot_appStatusFinish(true);
        QWidget* dot = window()->workBenchDot();
        QVERIFY(dot && !dot->isHidden());
        QCOMPARE(dot->size(), DpiScale::scaleSize(QSize(8, 8)));
        QCOMPARE(dot->y(), DpiScale::scaleValue(6));
        window()->slot_appStatusFinish(false);
        QVERIFY(!window()->workBenchDot());
        // Taking the dot away a second time must do nothing.
        window()->slot_appStatusFinish(false);
        QVERIFY(!window()->workBenchDot());

        CUserConfig::setOnlineWdWidgetOpen(true);
        // The setting does not take effect at once, so the test waits until it reads back before
        // the window evaluates it.
        QTRY_VERIFY_WITH_TIMEOUT(CUserConfig::getOnlineWdWidgetOpen(), 10000);
        window()->showOnlineDocDot();
        QVERIFY(!window()->onlineDocDot());
        CUserConfig::setOnlineWdWidgetOpen(false);
        QTRY_VERIFY_WITH_TIMEOUT(!CUserConfig::getOnlineWdWidgetOpen(), 10000);
        window()->showOnlineDocDot();
        QWidget* docDot = window()->onlineDocDot();
        QVERIFY(docDot && !docDot->isHidden());
        window()->showOnlineDocDot();
        // Asking again keeps the same dot and does not stack a second one on top.
        QCOMPARE(window()->onlineDocDot(), docDot);
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) keeps a
    // picture of the navigation bar with the moments badge and both red dots.
    void indicatorShot()
    {
        // The online-document dot is left out once the page was opened, so the setting is cleared
        // before the picture is taken.
        CUserConfig::setOnlineWdWidgetOpen(false);
        QTRY_VERIFY_WITH_TIMEOUT(!CUserConfig::getOnlineWdWidgetOpen(), 10000);
        setFeatures({CGlobalData::featureSwitchName(0), CGlobalData::featureSwitchName(6)});
        window()->resize(DpiScale::scaleSize(QSize(890, 620)));
        window()->show();
        window()->setDynamicNoticeCount(42, QString());
        window()->slot_appStatusFinish(true);
        window()->showOnlineDocDot();
        window()->slot_showMessageCount(150);
        // 96 scaled by the current factor gives the dpi number in the picture's name.
        QVERIFY(WindowShots::shoot(window(), qEnvironmentVariable("VEMBRO_SHOT_DIR"),
                                   QStringLiteral("MainWindow-indicators-%1dpi").arg(DpiScale::scaleValue(96))));
    }

    // Feature 0 picks the colleague circle, feature 13 alone the forum; the answer is
    // connected once however often it is asked.
    void latestStatusMode()
    {
        setFeatures({CGlobalData::featureSwitchName(13)});
        window()->slot_getLatestStatusId();
        QCOMPARE(window()->dynamicMode(), 1);
        // With both features on, feature 0 wins and the mode goes from 1 back to 0.
        setFeatures({CGlobalData::featureSwitchName(0), CGlobalData::featureSwitchName(13)});
        window()->slot_getLatestStatusId();
        QCOMPARE(window()->dynamicMode(), 0);
        // Both calls must have reached the service before the test ends, so no request is left
        // over for the next one.
        QTRY_VERIFY_WITH_TIMEOUT(m_double.service().requests().size() >= 2, 20000);
        ServiceDouble::settle(3);
    }

    // Only a successful answer with code 0 changes the promotion state.
    void cloudPromotion()
    {
        window(); // connected at construction
        // The first answer sets the state. The next two differ from it in code or success flag and
        // carry other values, so any change they made would show in the checks below.
        emit HttpMgr::instance()->signal_getCloudPromotionEnableFinished(true, 0, true, QStringLiteral("icon-1"),
                                                                          QString());
        window()->slot_getCloudPromotionEnableFinished(true, 5, false, QStringLiteral("other"), QString());
        window()->slot_getCloudPromotionEnableFinished(false, 0, false, QStringLiteral("other"), QString());
        QVERIFY(window()->cloudPromotionEnabled());
        QCOMPARE(window()->cloudPromotionText(), QStringLiteral("icon-1"));
    }

    // forms lists the modes expected in m_forms and dialogs a text that each notice must contain.
    // A row expects one or the other: code 0 opens mode 2 as a relogin, code 1 opens mode 3, and
    // code 7 and the 502 answer give a notice.
    void joinAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("0: application exists")
            << 200
            << QByteArray("{\"code\":0,\"data\":{\"dataList\":[{\"companyName\":\"Acme\",\"companyAdmin\":\"Ann\"}]}}")
            << QStringList{"2 relogin"} << QStringList();
        QTest::newRow("1: no application") << 200 << QByteArray("{\"code\":1}") << QStringList{"3"} << QStringList();
        QTest::newRow("7: load failed") << 200 << QByteArray("{\"code\":7}") << QStringList()
                                        << QStringList{CMainWindowNew::tr("joinLoadFailed")};
        QTest::newRow("transport error") << 502 << QByteArray() << QStringList()
                                         << QStringList{CMainWindowNew::tr("joinNetworkPoor")};
    }

    // The texts of the notices up over the window (they open without a loop of their own),
    // which are then closed.
    QStringList takeShownNotices()
    {
        QStringList shown;
        for (BaseDialogEx* dialog : window()->findChildren<BaseDialogEx*>()) {
            // Closed dialogs can remain children of the window, so the visibility test keeps a
            // notice from being reported twice.
            if (!dialog->isVisible())
                continue;
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            shown << texts.join(QLatin1Char('|'));
            dialog->close();
        }
        return shown;
    }
    // The join entry asks the service first; its answer picks the form or a notice.
    void joinAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, forms);
        QFETCH(QStringList, dialogs);
        m_double.answerAt(kJoinPath, status, answer);
        window()->slot_openEnterpriseJoinWidget();
        QStringList notices;
        // The condition runs repeatedly and taking a notice also closes it, so the texts are added
        // to the list and not assigned. Once a form has opened, the second half is skipped.
        QTRY_VERIFY_WITH_TIMEOUT(!m_forms.isEmpty() || !(notices += takeShownNotices()).isEmpty(), 20000);
        ServiceDouble::settle(3);
        // A late or second notice is collected here, so the count below covers everything that was
        // shown.
        notices += takeShownNotices();
        QCOMPARE(m_forms, forms);
        QCOMPARE(notices.size(), dialogs.size());
        for (int i = 0; i < dialogs.size(); ++i)
            QVERIFY2(notices.at(i).contains(dialogs.at(i)), qPrintable(notices.at(i)));
        QCOMPARE(m_double.requestsTo(kJoinPath).size(), 1);
    }

    void registerEntry()
    {
        window()->slot_openEnterpriseRegisterWidget();
        // The form is opened within the call, so no wait is needed. Registration uses mode 0 as a
        // relogin.
        QCOMPARE(m_forms, QStringList{"0 relogin"});
    }

    void addMemberTip_data()
    {
        QTest::addColumn<bool>("mobileLogin");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("listAfter");
        QTest::addColumn<QStringList>("forms");
        const QStringList twice{"13800000000", "13900000000", "13800000000"};
        // Just the first of the two equal entries is removed, which leaves one for the next login.
        QTest::newRow("listed twice: one removed, one form")
            << true << twice << QStringList{"13900000000", "13800000000"} << QStringList{"1"};
        QTest::newRow("flag clear: nothing read") << false << twice << twice << QStringList();
        // The listed entry has an X at its end and so is not equal to the account; it stays in the
        // list and opens no form.
        QTest::newRow("other letter case: no prompt") << true << QStringList{"13800000000X"}
                                                      << QStringList{"13800000000X"} << QStringList();
        QTest::newRow("no file") << true << QStringList() << QStringList() << QStringList();
    }
    // The add-member prompt shows once per listed account, at a mobile login; the list is
    // on disk before the form opens.
    void addMemberTip()
    {
        QFETCH(bool, mobileLogin);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, listAfter);
        QFETCH(QStringList, forms);
        const QString path = usersInfoPath();
        // The file is shared by the rows, so the one from the previous row is removed. For an
        // empty list it stays absent, and the window must not create it.
        QFile::remove(path);
        if (!listed.isEmpty())
            CommonFun::setConfigValuesSync(path, {{QStringLiteral("/company/needAddMember"), listed}}, 1);
        // Replaces the recorder from window(), because the list has to be read at the very moment
        // the form opens. If it is not yet shortened on disk, the comparison returns before the
        // mode is noted.
        window()->setFormOpener([this, path, listAfter](QWidget*, int mode, bool relogin) {
            QSettings ini(path, QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("/company/needAddMember")).toStringList(), listAfter);
            m_forms << QStringLiteral("%1%2").arg(mode).arg(relogin ? QStringLiteral(" relogin") : QString());
        });
        NetworkSettingData record;
        record.userAccount = QStringLiteral("13800000000");
        record.addMemberCheck = mobileLogin;
        window()->showAddMemberTip(record);
        QCOMPARE(m_forms, forms);
        // Also proves that shortening the list does not delete the file.
        QCOMPARE(QFileInfo::exists(path), !listed.isEmpty());
        if (!listed.isEmpty()) {
            QSettings ini(path, QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("/company/needAddMember")).toStringList(), listAfter);
        }
        // The login type is logged at the first login, whatever the list says.
        QVERIFY(waitLogged(QStringLiteral("entry CMainWindowNew::submitLoginTypeLog()")));
        ServiceDouble::settle(3);
    }
};

// Supplies main() with an application object, which the widgets need; the moc output is included
// below because the test class is declared in this source file.
QTEST_MAIN(TestMainWindowQueries)
#include "tst_mainwindowqueries.moc"
