/*
 * Sends the main window's background queries and carries their answers into the shared global
 * data, the local database and the marks on the navigation buttons. A request is sent by one
 * method and its answer arrives later in a slot, so callers work with what is held until then. The
 * task list and the cloud user query each pass through a gate whose begin() and end() must stay
 * paired, or later asks would be held back. Task and concern lists are kept both in CGlobalData
 * and in the database, and the two are updated together when a new answer arrives.
 */
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/ContactBtn.h"
#include "mainwindow/NavigationIndicator.h"

#include "appcore/ClearRes.h"
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBConcernJidList.h"
#include "db/DBFriendInfo.h"
#include "db/DBWorkBenchApp.h"
#include "http/CHttpApplicationOperationNew.h"
#include "http/CHttpQueryCloudUser.h"
#include "http/HttpMgr.h"
#include "http/HttpReminder.h"
#include "notify/RemidePage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace {

// One second, so the list request starts shortly after the login work rather than within it.
const int kTaskListDelayMs = 1000;
// Ten minutes, counted from the first call of startLoginTasks that passes the system check.
const int kVersionCheckDelayMs = 600000;

// Takes the comma-joined form that the database column holds. Splitting an empty string would give
// a list with one empty entry, so empty input is turned into an empty list first.
void storeConcernList(const QString& joined)
{
    if (CGlobalData* global = CGlobalData::instance())
        global->setConcernJidList(joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(',')));
}

} // namespace

// Meant to run once per window: these are plain connections, so a second call would make each slot
// run twice for one signal.
void CMainWindowNew::connectQuerySignals()
{
    HttpMgr* http = HttpMgr::instance();
    connect(http, &HttpMgr::signal_getNoticeCountDone, this, &CMainWindowNew::slot_getNoticeCountDone);
    connect(http, &HttpMgr::signal_queryConcernPeopleListFinished, this,
            &CMainWindowNew::slot_queryConcernPeopleListFinished);
    connect(http, &HttpMgr::signal_getCloudPromotionEnableFinished, this,
            &CMainWindowNew::slot_getCloudPromotionEnableFinished);
}

void CMainWindowNew::startLoginTasks()
{
    // One cleaner per run of the program, however often the tasks are asked for.
    if (m_isFirstLogin && !m_cleaner) {
        slot_buttonClicked(0);
        auto* cleaner = new ClearRes(nullptr);
        m_cleaner = cleaner;
        // The exclude list has to be set before start(), because the thread may begin its work as
        // soon as it is started.
        cleaner->setExcludeList(MainEventProcess::sendAppTaskList());
        cleaner->start(QThread::InheritPriority);
    }
    // Armed on each call, unlike the version check below. With this as context the timer does
    // nothing once the window is gone.
    QTimer::singleShot(kTaskListDelayMs, this, &CMainWindowNew::slot_getAppTaskList);
    if (CommonFun::isVistaOrLater() && !m_versionCheckScheduled) {
        m_versionCheckScheduled = true;
        // The version check belongs to the upgrade handling; run it when the window has it.
        QTimer::singleShot(kVersionCheckDelayMs, this, [this] {
            // Looks the slot up by its signature first, so a window without it skips the call
            // instead of producing a failed-invoke warning.
            if (metaObject()->indexOfSlot("slot_checkVersion()") >= 0)
                QMetaObject::invokeMethod(this, "slot_checkVersion");
        });
    }
}

// Loads the stored task list into the global data and then asks the server. The stored list is the
// base that slot_getAppTaskListFinish compares the answer with, so it must be in place before the
// request goes out.
void CMainWindowNew::slot_getAppTaskList()
{
    // One list call at a time; asks meanwhile fold into one more after it.
    if (!m_taskListCall.begin())
        return;
    if (CGlobalData* global = CGlobalData::instance())
        global->setAppTaskMap(DBWorkBenchApp::getApplicationTaskList());
    auto* request = new CHttpApplicationOperationNew(nullptr);
    connect(request, &CHttpApplicationOperationNew::signal_getAppTaskListFinish, this,
            &CMainWindowNew::slot_getAppTaskListFinish);
    // Connected after the result slot on purpose: slots run in the order of connection, so the
    // answer is merged before a follow-up call reloads the map from the database.
    connect(request, &CHttpApplicationOperationNew::signal_getAppTaskListFinish, this, [this] {
        if (m_taskListCall.end())
            slot_getAppTaskList();
    });
    // An expired login is not asked again.
    connect(request, &CHttpRequest::signal_UserOverdue, this, [this] { m_taskListCall.end(); });
    request->getAppTaskList();
}

// Merges a server answer by difference, so that just the changes reach the database. With a held
// map of a=1, b=2 and an answer of b=3, c=4, a is removed while b=3 and c=4 are saved. A failed
// answer leaves map and database as they were, but a successful empty one removes every held
// entry.
void CMainWindowNew::slot_getAppTaskListFinish(bool ok, QMap<QString, QString> tasks)
{
    IMLOG_INFO << "entry slot_getAppTaskListFinish ok:" << ok << "count:" << tasks.size() << "\n";
    CGlobalData* global = CGlobalData::instance();
    if (!ok || !global)
        return;
    const QMap<QString, QString> old = global->getAppTaskMap();
    QStringList removed;
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        if (!tasks.contains(it.key()))
            removed << it.key();
    }
    QMap<QString, QString> changed;
    for (auto it = tasks.constBegin(); it != tasks.constEnd(); ++it) {
        const auto known = old.constFind(it.key());
        if (known == old.constEnd() || known.value() != it.value())
            changed.insert(it.key(), it.value());
    }
    // The store may be null; the map in memory is still replaced below. Removed keys are absent
    // from the answer and changed keys come from it, so the two sets cannot overlap.
    BasicInfoDBOperateThread* store = BasicInfoDBOperateThread::instance();
    if (store && !changed.isEmpty())
        store->saveApplicationTaskList(changed);
    if (store && !removed.isEmpty())
        store->delApplicationTaskList(removed);
    global->setAppTaskMap(tasks);
}

// A failed check tells nothing about the network, so the last known state stays.
void CMainWindowNew::slot_checkNetworkLimitedDone(bool ok, bool limited)
{
    if (ok)
        CommonFun::setNetworkLimited(limited);
}

void CMainWindowNew::slot_getWorkBenchRoleListFinish(QList<WorkBenchRoleData> roles)
{
    CommonFun::setWorkBenchRoleList(roles);
    // True for no role or a single one, false from two roles on.
    MainEventProcess::sendTarnelShow(roles.size() <= 1);
}

// Feature 0 wins over feature 13 when both are enabled, and m_dynamicMode records which one was
// asked for. With neither enabled no request is sent and the mode keeps its value.
void CMainWindowNew::slot_getLatestStatusId()
{
    EventManager* events = EventManager::instance();
    HttpMgr* http = HttpMgr::instance();
    if (events->isFeatureEnabled(0)) {
        m_dynamicMode = 0;
        http->getLatestStatusId(false, 0);
    } else if (events->isFeatureEnabled(13)) {
        m_dynamicMode = 1;
        http->getLatestStatusId(true, 1);
    }
    // This method can run many times on the same HttpMgr object; the unique flag keeps the
    // connections from piling up.
    connect(http, &HttpMgr::signal_getLatestStatusIdDone, this, &CMainWindowNew::slot_getLatestStatusIdDone,
            Qt::UniqueConnection);
}

void CMainWindowNew::slot_getLatestStatusIdDone(bool, int, DynamicResponseData) {}

void CMainWindowNew::slot_getNoticeCountDone(bool ok, int count, int, QString text)
{
    IMLOG_INFO << "entry CMainWindowNew::slot_getNoticeCountDone()" << "\n";
    if (ok)
        setDynamicNoticeCount(count, text);
    else
        IMLOG_INFO << "exit CMainWindowNew::slot_getNoticeCountDone() ::fail " << "\n";
    IMLOG_INFO << "exit CMainWindowNew::slot_getNoticeCountDone()" << "\n";
}

// Updates the badge on the dynamic button and passes a positive count on. It does nothing unless
// feature 0 or 13 is enabled.
void CMainWindowNew::setDynamicNoticeCount(int count, const QString& text, int)
{
    EventManager* events = EventManager::instance();
    const bool colleagueCircle = events->isFeatureEnabled(0);
    if (!colleagueCircle && !events->isFeatureEnabled(13))
        return;
    // The badge is created on first use and then reused. It starts at the middle of the button:
    // for a button 60 wide at x 10 that is x 40.
    if (!m_dynamicBadge)
        m_dynamicBadge = NavigationIndicator::create(btnDynamic, QSize(24, 16), 8, m_unreadBadgeStyle,
                                                     QPoint(btnDynamic->width() / 2 + btnDynamic->x(),
                                                            DpiScale::scaleValue(8)));
    // Runs before the check for an empty count, so that the badge also learns of a zero.
    NavigationIndicator::showCount(m_dynamicBadge, count);
    if (count < 1) {
        m_dynamicNoticeCount = 0;
        return;
    }
    MainEventProcess::sendWendrixNotice(false, count, colleagueCircle ? 0 : 1, text);
    m_dynamicNoticeCount = count;
    m_dynamicNoticeText = text;
}

void CMainWindowNew::slot_showRemindPage()
{
    auto* request = new HttpReminder(nullptr);
    connect(request, &HttpReminder::signal_getReminderListFinished, this,
            &CMainWindowNew::slot_getReminderListFinished);
    request->getReminderList();
}

// The page is fetched on success alone, so a failed query leaves the reminder page untouched.
void CMainWindowNew::slot_getReminderListFinished(bool ok, QList<ReminderData> list)
{
    if (ok)
        RemidePage::getInstance()->showReminders(list);
}

// The version "-1" means that nothing has been read yet, so the stored time of the current user is
// fetched first. Later calls reuse the value in memory, which slot_queryConcernPeopleListFinished
// moves forward.
void CMainWindowNew::getAllConcernedPeople()
{
    if (m_concernVersion == QLatin1String("-1"))
        m_concernVersion = DBConcernJidList::getLastTime(CommonFun::getUserId());
    HttpMgr::instance()->queryConcernPeopleList(m_concernVersion);
}

// A successful answer with a new version replaces the list in memory and in the database. An
// unchanged version or a failure falls back to the stored list, so the global data is filled in
// either case.
void CMainWindowNew::slot_queryConcernPeopleListFinished(bool ok, QStringList& jids, QString& lastTime)
{
    const QString uid = CommonFun::getUserId();
    if (ok && lastTime != m_concernVersion) {
        if (CGlobalData* global = CGlobalData::instance())
            global->setConcernJidList(jids);
        // Time and list are written in one call, since a newer time beside an old list would make
        // the next query look up to date.
        DBConcernJidList::updateTimeAndJids(uid, lastTime, jids.join(QLatin1Char(',')));
        m_concernVersion = lastTime;
        return;
    }
    if (!ok)
        IMLOG_DEBUG << "slot_queryConcernPeopleListFinished failed" << "\n";
    storeConcernList(DBConcernJidList::getConcernJids(uid));
}

void CMainWindowNew::slot_getFileTransferMaxSize(bool ok, qint64 size)
{
    // On failure the size argument is ignored and 0 is passed instead.
    CommonFun::updateServerSetting(ok ? size : 0);
}

void CMainWindowNew::slot_subServiceNum(CServiceNumData record)
{
    MainEventProcess::sendServiceNumSubscribe(record);
}

// Shows or drops the dot on the workbench button. The position is worked out on each call, so a
// shown dot follows the button if it has moved.
void CMainWindowNew::slot_appStatusFinish(bool hasNew)
{
    const QPoint at(btnWorkBench->x() + DpiScale::scaleValue(48), DpiScale::scaleValue(6));
    if (!m_workBenchDot) {
        m_workBenchDot = NavigationIndicator::create(btnWorkBench, QSize(8, 8), 4, m_unreadBadgeStyle, at);
        m_workBenchDot->hide();
    }
    if (hasNew) {
        m_workBenchDot->move(at);
        m_workBenchDot->show();
        return;
    }
    m_workBenchDot->hide();
    delete m_workBenchDot;
    // Reset after the delete because showWorkBenchPageOnRequest and the next call here test this
    // pointer.
    m_workBenchDot = nullptr;
}

// Marks the online document button until the configuration says that its page has been opened. An
// existing dot is left as it is, neither moved nor shown again.
void CMainWindowNew::showOnlineDocDot()
{
    if (CUserConfig::getOnlineWdWidgetOpen())
        return;
    m_onlineDocOpened = false;
    if (!m_onlineDocDot) {
        m_onlineDocDot = NavigationIndicator::create(
            btnOnlineDoc, QSize(8, 8), 4, m_unreadBadgeStyle,
            QPoint(btnOnlineDoc->x() + DpiScale::scaleValue(48), DpiScale::scaleValue(6)));
        m_onlineDocDot->show();
    }
}

void CMainWindowNew::startCloudUserQuery()
{
    // One query at a time; asks meanwhile fold into one more after it.
    if (!m_cloudUserCall.begin())
        return;
    auto* request = new CHttpQueryCloudUser(nullptr);
    // EventManager is the context here, so the record is stored even if the window is destroyed
    // before the answer comes. Being connected first, it also stores the record before the next
    // slot may start another query.
    connect(request, &CHttpQueryCloudUser::signal_queryCloudUserFinished, EventManager::instance(),
            [](const CloudUserInfo& info) {
                // A failed query answers with empty texts; the record held keeps its values.
                if (info.userId.isEmpty() && info.rootId.isEmpty() && info.imFolderId.isEmpty())
                    return;
                // The order of these five texts is a contract with queryCloudUser, which reads
                // them back by index.
                EventManager::instance()->setCloudUser(
                    {info.extra1, info.extra2, info.imFolderId, info.rootId, info.userId});
            });
    connect(request, &CHttpQueryCloudUser::signal_queryCloudUserFinished, this, [this] {
        if (m_cloudUserCall.end())
            startCloudUserQuery();
    });
    connect(request, &CHttpRequest::signal_UserOverdue, this, [this] { m_cloudUserCall.end(); });
    request->queryCloudUser();
}

// Starts a refresh and returns the record held at that moment without waiting for the answer.
// Callers get the refreshed values on a later call.
CloudUserInfo CMainWindowNew::queryCloudUser()
{
    startCloudUserQuery();
    const QStringList held = EventManager::instance()->getCloudUser();
    CloudUserInfo record;
    // value() gives an empty string for an index past the end, so a list not yet filled yields an
    // empty record.
    record.extra1 = held.value(0);
    record.extra2 = held.value(1);
    record.imFolderId = held.value(2);
    record.rootId = held.value(3);
    record.userId = held.value(4);
    return record;
}
