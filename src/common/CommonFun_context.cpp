/*
 * Gives the rest of the program static access to one shared CGlobalData object without handing out
 * the object itself. Almost every method is a thin forwarder: it wraps one CGlobalData call in a
 * lambda and passes it to withContext, which runs it on the currently published context.
 * setGlobalData has to publish a context first; until then getters answer with a neutral fallback
 * and setters do nothing. Two methods hold logic of their own: getCurrentMonthDir joins the config
 * cache with a separately registered reader function, and getRoomMaxUsers picks a limit from three
 * sources in turn.
 */
#include "common/CommonFun.h"

#include "common/CGlobalData.h"

#include <atomic>

namespace {

// Held outside CGlobalData, so registering a reader does not depend on a published context. It
// starts null, which getCurrentMonthDir treats as "no reader yet". Being atomic, it can be stored
// on one thread while another loads it.
std::atomic<CommonFun::MonthDirReader> s_monthDirReader{nullptr};

// Calls fn on the published context, or answers fallback while none is published.
template <typename R, typename Fn>
R withContext(Fn fn, R fallback)
{
    // instance() is read once, so the pointer that was tested is the same one handed to fn.
    if (CGlobalData* context = CGlobalData::instance())
        return fn(context);
    // The fallback is a by-value argument, so it is built on every call, even when a context
    // exists; keep it cheap.
    return fallback;
}

// Overload for setters and other calls with no result. Without a context the call is dropped
// silently: nothing is queued or replayed once a context is published, and the caller is not told.
template <typename Fn>
void withContext(Fn fn)
{
    if (CGlobalData* context = CGlobalData::instance())
        fn(context);
}

} // namespace

void CommonFun::setGlobalData(CGlobalData* context)
{
    CGlobalData::setInstance(context);
}

BasicInfoDBOperateThread* CommonFun::getBasicInfoDBOperateThread()
{
    // The result type has to be spelled out here and in the other getters: from a bare nullptr or
    // {} the compiler could not deduce the intended R.
    return withContext<BasicInfoDBOperateThread*>(
        [](CGlobalData* c) { return c->getBasicInfoDBOperateThread(); }, nullptr);
}

DBMessageOperateThread* CommonFun::getDBMessageOperateThread()
{
    return withContext<DBMessageOperateThread*>(
        [](CGlobalData* c) { return c->getDBMessageOperateThread(); }, nullptr);
}

CUserConfigCache* CommonFun::getUserConfigCache()
{
    return withContext<CUserConfigCache*>([](CGlobalData* c) { return c->getUserConfigCache(); },
                                          nullptr);
}

void CommonFun::setUserConfigCache(CUserConfigCache* cache)
{
    withContext([cache](CGlobalData* c) { c->setUserConfigCache(cache); });
}

// Can be called before or after setGlobalData. Storing null switches the lookup off again, and
// getCurrentMonthDir then returns an empty string.
void CommonFun::setMonthDirReader(MonthDirReader reader)
{
    s_monthDirReader.store(reader);
}

QString CommonFun::getCurrentMonthDir()
{
    // Copied into a local so that the null check and the call below use the same function, even if
    // setMonthDirReader swaps it in between.
    const MonthDirReader reader = s_monthDirReader.load();
    const CUserConfigCache* cache = getUserConfigCache();
    // A null cache covers two cases, since getUserConfigCache also returns null when no context is
    // published.
    if (!reader || !cache)
        return QString();
    return reader(cache);
}

UserInfoData CommonFun::getUserInfoData()
{
    return withContext<UserInfoData>([](CGlobalData* c) { return c->getUserInfoData(); },
                                     UserInfoData());
}

void CommonFun::setUserInfoData(const UserInfoData& data)
{
    withContext([&data](CGlobalData* c) { c->setUserInfoData(data); });
}

QList<SysUIData> CommonFun::getSkinList()
{
    return withContext<QList<SysUIData>>([](CGlobalData* c) { return c->getSkinList(); }, {});
}

QList<BubblePackData> CommonFun::getBubbleList()
{
    return withContext<QList<BubblePackData>>([](CGlobalData* c) { return c->getBubbleList(); },
                                              {});
}

QList<MULTIPLEVCARD> CommonFun::getMultipleVcardList()
{
    return withContext<QList<MULTIPLEVCARD>>(
        [](CGlobalData* c) { return c->getMultipleVcardList(); }, {});
}

void CommonFun::setMultipleVcardList(const QList<MULTIPLEVCARD>& list)
{
    withContext([&list](CGlobalData* c) { c->setMultipleVcardList(list); });
}

QList<WorkBenchRoleData> CommonFun::getWorkBenchRoleList()
{
    return withContext<QList<WorkBenchRoleData>>(
        [](CGlobalData* c) { return c->getWorkBenchRoleList(); }, {});
}

void CommonFun::setWorkBenchRoleList(const QList<WorkBenchRoleData>& list)
{
    withContext([&list](CGlobalData* c) { c->setWorkBenchRoleList(list); });
}

// Returns 0 without a context, which a caller cannot tell apart from a stored status of 0.
int CommonFun::getPresenceStatus()
{
    return withContext<int>([](CGlobalData* c) { return c->getPresenceStatus(); }, 0);
}

void CommonFun::setPresenceStatus(int status)
{
    withContext([status](CGlobalData* c) { c->setPresenceStatus(status); });
}

// Reports false before a context is published, so an early caller sees the same answer as when
// disconnected.
bool CommonFun::isConnected()
{
    return withContext<bool>([](CGlobalData* c) { return c->isConnected(); }, false);
}

void CommonFun::setConnected(bool connected)
{
    withContext([connected](CGlobalData* c) { c->setConnected(connected); });
}

bool CommonFun::isNetworkLimited()
{
    return withContext<bool>([](CGlobalData* c) { return c->isNetworkLimited(); }, false);
}

void CommonFun::setNetworkLimited(bool limited)
{
    withContext([limited](CGlobalData* c) { c->setNetworkLimited(limited); });
}

bool CommonFun::getAuxFlag()
{
    return withContext<bool>([](CGlobalData* c) { return c->getAuxFlag(); }, false);
}

void CommonFun::setAuxFlag(bool flag)
{
    withContext([flag](CGlobalData* c) { c->setAuxFlag(flag); });
}

// Callers must check for null, which is the answer while no context is published.
char* CommonFun::getPluginBuffer1()
{
    return withContext<char*>([](CGlobalData* c) { return c->getPluginBuffer1(); }, nullptr);
}

char* CommonFun::getPluginBuffer2()
{
    return withContext<char*>([](CGlobalData* c) { return c->getPluginBuffer2(); }, nullptr);
}

void CommonFun::releasePluginBuffer1()
{
    withContext([](CGlobalData* c) { c->releasePluginBuffer1(); });
}

void CommonFun::releasePluginBuffer2()
{
    withContext([](CGlobalData* c) { c->releasePluginBuffer2(); });
}

void CommonFun::addHeadRequestedJid(const QString& jid)
{
    withContext([&jid](CGlobalData* c) { c->addHeadRequestedJid(jid); });
}

QStringList CommonFun::getHeadRequestedJids()
{
    return withContext<QStringList>([](CGlobalData* c) { return c->getHeadRequestedJids(); }, {});
}

QMap<QString, FriendData> CommonFun::getFriendMapA()
{
    return withContext<QMap<QString, FriendData>>(
        [](CGlobalData* c) { return c->getFriendMapA(); }, {});
}

void CommonFun::setFriendMapA(const QMap<QString, FriendData>& map)
{
    withContext([&map](CGlobalData* c) { c->setFriendMapA(map); });
}

QMap<QString, FriendData> CommonFun::getFriendsA(const QStringList& jids)
{
    return withContext<QMap<QString, FriendData>>(
        [&jids](CGlobalData* c) { return c->getFriendsA(jids); }, {});
}

QMap<QString, FriendData> CommonFun::getFriendMapB()
{
    return withContext<QMap<QString, FriendData>>(
        [](CGlobalData* c) { return c->getFriendMapB(); }, {});
}

void CommonFun::insertFriendB(const QString& jid, const FriendData& data)
{
    // Capturing by reference is fine here because withContext runs the lambda before it returns;
    // the references would dangle if the call were ever deferred.
    withContext([&](CGlobalData* c) { c->insertFriendB(jid, data); });
}

void CommonFun::updateFriendB(const QString& jid, const FriendData& data)
{
    withContext([&](CGlobalData* c) { c->updateFriendB(jid, data); });
}

QMap<QString, FriendData> CommonFun::getFriendMapC()
{
    return withContext<QMap<QString, FriendData>>(
        [](CGlobalData* c) { return c->getFriendMapC(); }, {});
}

void CommonFun::setFriendMapC(const QMap<QString, FriendData>& map)
{
    withContext([&map](CGlobalData* c) { c->setFriendMapC(map); });
}

void CommonFun::insertFriendC(const QString& jid, const FriendData& data)
{
    withContext([&](CGlobalData* c) { c->insertFriendC(jid, data); });
}

void CommonFun::updateFriendC(const QString& jid, const FriendData& data)
{
    withContext([&](CGlobalData* c) { c->updateFriendC(jid, data); });
}

PresenceData CommonFun::getPresence(const QString& jid)
{
    return withContext<PresenceData>([&jid](CGlobalData* c) { return c->getPresence(jid); },
                                     PresenceData());
}

// An empty map can also mean that no context is published, not just that nothing matched.
QMap<QString, PresenceData> CommonFun::getPresences(const QStringList& jids)
{
    return withContext<QMap<QString, PresenceData>>(
        [&jids](CGlobalData* c) { return c->getPresences(jids); }, {});
}

void CommonFun::setPresenceMap(const QMap<QString, PresenceData>& map)
{
    withContext([&map](CGlobalData* c) { c->setPresenceMap(map); });
}

void CommonFun::clearPresenceMap()
{
    withContext([](CGlobalData* c) { c->clearPresenceMap(); });
}

QMap<QString, MucData> CommonFun::getMucRoomMap()
{
    return withContext<QMap<QString, MucData>>([](CGlobalData* c) { return c->getMucRoomMap(); },
                                               {});
}

QMap<QString, MucData> CommonFun::getMucRooms(const QStringList& roomJids)
{
    return withContext<QMap<QString, MucData>>(
        [&roomJids](CGlobalData* c) { return c->getMucRooms(roomJids); }, {});
}

void CommonFun::mergeMucRooms(const QMap<QString, MucData>& rooms)
{
    withContext([&rooms](CGlobalData* c) { c->mergeMucRooms(rooms); });
}

void CommonFun::resetMucRoomFlags(const QString& roomJid)
{
    withContext([&roomJid](CGlobalData* c) { c->resetMucRoomFlags(roomJid); });
}

// Looks for a limit in order: the room's own value, the server-wide default, then a fixed 1500.
// Zero counts as "not set" at both lookups. With a room value of 200 and a default of 500 the
// result is 200; with a room value of 0 it is 500; with both 0, or no context, it is 1500.
int CommonFun::getRoomMaxUsers(const QString& roomJid)
{
    // Fetched directly rather than through withContext, so both lookups below work on the same
    // context.
    CGlobalData* context = CGlobalData::instance();
    if (!roomJid.isEmpty() && context) {
        const MucData room = context->getMucRoom(roomJid);
        // An empty roomJid in the returned record is taken to mean the room is unknown, so its
        // maxUsers is ignored.
        if (!room.roomJid.isEmpty() && room.maxUsers != 0)
            return room.maxUsers;
    }
    // Also reached for an empty roomJid, so a caller without a room still gets the server default.
    if (context) {
        const qint64 serverDefault = context->getDefaultRoomMaxUsers();
        if (serverDefault != 0)
            return static_cast<int>(serverDefault);
    }
    return 1500;
}

QMap<QString, CServiceNumData> CommonFun::getServiceNumberMap()
{
    return withContext<QMap<QString, CServiceNumData>>(
        [](CGlobalData* c) { return c->getServiceNumberMap(); }, {});
}

// Forwards to getServiceNumbers, which has a different name on CGlobalData.
QMap<QString, CServiceNumData> CommonFun::getServiceNumberMapByKeys(const QStringList& codes)
{
    return withContext<QMap<QString, CServiceNumData>>(
        [&codes](CGlobalData* c) { return c->getServiceNumbers(codes); }, {});
}

void CommonFun::mergeServiceNumbers(const QMap<QString, CServiceNumData>& services)
{
    withContext([&services](CGlobalData* c) { c->mergeServiceNumbers(services); });
}

QMap<QString, FlaggedText> CommonFun::getFlaggedTextMap()
{
    return withContext<QMap<QString, FlaggedText>>(
        [](CGlobalData* c) { return c->getFlaggedTextMap(); }, {});
}

void CommonFun::setFlaggedTextMap(const QMap<QString, FlaggedText>& map)
{
    withContext([&map](CGlobalData* c) { c->setFlaggedTextMap(map); });
}

void CommonFun::setStatusText(const QString& key, const QString& text)
{
    withContext([&](CGlobalData* c) { c->setStatusText(key, text); });
}

QString CommonFun::getStatusText(const QString& key)
{
    return withContext<QString>([&key](CGlobalData* c) { return c->getStatusText(key); },
                                QString());
}

void CommonFun::setStatusTextMap(const QMap<QString, QString>& map)
{
    withContext([&map](CGlobalData* c) { c->setStatusTextMap(map); });
}

bool CommonFun::isServerFlag1()
{
    return withContext<bool>([](CGlobalData* c) { return c->isServerFlag1(); }, false);
}

void CommonFun::setServerFlag1(bool flag)
{
    withContext([flag](CGlobalData* c) { c->setServerFlag1(flag); });
}

bool CommonFun::isServerFlag2()
{
    return withContext<bool>([](CGlobalData* c) { return c->isServerFlag2(); }, false);
}

void CommonFun::setServerFlag2(bool flag)
{
    withContext([flag](CGlobalData* c) { c->setServerFlag2(flag); });
}

// Returns 0 without a context, so 0 should not be read as a definite limit.
qint64 CommonFun::getFileTransferMaxSize()
{
    return withContext<qint64>([](CGlobalData* c) { return c->getFileTransferMaxSize(); }, 0);
}

// Despite the broad name, it stores only the file transfer size, which getFileTransferMaxSize
// reads back.
void CommonFun::updateServerSetting(qint64 fileTransferMaxSize)
{
    withContext([fileTransferMaxSize](CGlobalData* c) {
        c->setFileTransferMaxSize(fileTransferMaxSize);
    });
}

// Feeds the second step of getRoomMaxUsers. Setting 0 makes that step be skipped, so rooms without
// their own limit fall back to 1500.
void CommonFun::setDefaultRoomMaxUsers(qint64 count)
{
    withContext([count](CGlobalData* c) { c->setDefaultRoomMaxUsers(count); });
}
