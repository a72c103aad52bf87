/*
 * Holds the state that the program's parts share, reached through instance(): pointers to services
 * and databases, caches of contacts, rooms, presence and emoticons, the feature switches, limits
 * and small flags. Values go in and out as copies, pointers are stored as given. Three member
 * mutexes split the guarded state into general caches, emoticon maps and the two database writers;
 * the remaining accessors take no lock here. The writers are created on first request by factories
 * that have to be installed beforehand, and a few server settings are passed on to
 * CServerSettings.
 */
#include "common/CGlobalData.h"

#include "common/CPassportLoginServer.h"
#include "common/CServerSettings.h"
#include "constants/ServiceHosts.h"

#include <QMutexLocker>
#include <QNetworkCookie>
#include <QNetworkInterface>
#include <QSslConfiguration>
#include <QVariant>

#include <cstdlib>

// Atomic, so one thread may read the pointer while another sets or withdraws it. That does not
// keep the context alive for a caller who has already fetched it.
std::atomic<CGlobalData*> CGlobalData::s_instance{nullptr};

namespace {

// Factories are installed once at start-up, before any writer object is asked for.
QMutex& factoryMutex()
{
    // Built on first use, so a factory can be installed even during static initialisation. The
    // factories belong to no single context, which is why a member mutex would not do.
    static QMutex mutex;
    return mutex;
}

CGlobalData::BasicInfoDBOperateThreadFactory& basicInfoFactory()
{
    // Empty until set; the getter tests for that and then returns null.
    static CGlobalData::BasicInfoDBOperateThreadFactory factory;
    return factory;
}

CGlobalData::DBMessageOperateThreadFactory& messageFactory()
{
    static CGlobalData::DBMessageOperateThreadFactory factory;
    return factory;
}

// Selection by keys: each non-empty key once, a default record where the cache has none.
template <typename T>
QMap<QString, T> selectByKeys(const QMap<QString, T>& cache, const QStringList& keys)
{
    QMap<QString, T> result;
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        // With the cache {a: A} and the keys [a, b, a] the result is {a: A, b: default}. Finding a
        // key in the result therefore does not prove that the cache knew it.
        result.insert(key, cache.value(key));
    }
    return result;
}

// Adds the given records and overwrites those under the same key; cached keys missing from the
// given map stay. Merging {b: 2, c: 3} into {a: 1, b: 1} leaves {a: 1, b: 2, c: 3}. Nothing is
// removed this way, and empty keys are skipped, matching selectByKeys, which would never return
// them.
template <typename T>
void mergeInto(QMap<QString, T>& cache, const QMap<QString, T>& given)
{
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        cache.insert(it.key(), it.value());
    }
}

// Takes no lock itself: the callers hold m_cacheMutex, which has to cover the whole lookup because
// the cache comes in by reference. An unknown jid gives a default record that still names the jid,
// so the caller knows whom it describes.
PresenceData presenceFor(const QMap<QString, PresenceData>& cache, const QString& jid)
{
    auto it = cache.constFind(jid);
    if (it != cache.constEnd())
        return it.value();
    PresenceData data;
    data.userId = jid;
    return data;
}

const char* const AUTH_ID_COOKIE = "imAuthId";
const char* const AUTHORIZATION_HEADER = "Authorization";

} // namespace

// Constructing a context does not publish it; instance() keeps its former value until setInstance
// is called.
CGlobalData::CGlobalData() = default;

CGlobalData::~CGlobalData()
{
    // Withdraw the pointer so nothing reaches a destroyed context through instance().
    CGlobalData* self = this;
    // Clears the pointer only while it still refers to this object. If another context has been
    // set meanwhile, the exchange fails and that one stays current. A failed exchange writes the
    // current pointer into its first argument, hence the separate variable.
    s_instance.compare_exchange_strong(self, nullptr);
}

CGlobalData* CGlobalData::instance()
{
    return s_instance.load();
}

void CGlobalData::setInstance(CGlobalData* context)
{
    // The former context is neither deleted nor notified.
    s_instance.store(context);
}

void CGlobalData::setBasicInfoDBOperateThreadFactory(BasicInfoDBOperateThreadFactory factory)
{
    // A new factory does not affect a context that already holds its writer, since the getters
    // call it only while their pointer is null.
    QMutexLocker locker(&factoryMutex());
    basicInfoFactory() = std::move(factory);
}

void CGlobalData::setDBMessageOperateThreadFactory(DBMessageOperateThreadFactory factory)
{
    QMutexLocker locker(&factoryMutex());
    messageFactory() = std::move(factory);
}

// Maps a switch number to its member name in the server's feature list. The position in the table
// is the number, so new names may only be appended: moving one would change the meaning of every
// later number. 7 gives "VOIP"; 1 and 3, which are read through getFeatureValue, and numbers
// outside the table give a null string.
QString CGlobalData::featureSwitchName(int number)
{
    static const char* const names[] = {
        "WEIBO_TOPIC",                   // 0
        nullptr,                         // 1: value kind
        "MUC_FILE_SHARE",                // 2
        nullptr,                         // 3: value kind
        "PAN",                           // 4
        "ISERV",                         // 5
        "IAPP",                          // 6
        "VOIP",                          // 7
        "VNC",                           // 8
        "IAPPBOX",                       // 9
        "TOPIC",                         // 10
        "VIDEO",                         // 11
        "BIU_MSG",                       // 12
        "BBS",                           // 13
        "SEND_BLESSINGS",                // 14
        "FACE_ID",                       // 15
        "REPORT_MSG",                    // 16
        "Zq-VIDEO-CONFERENCE",           // 17
        "Zq-VOICE-CONFERENCE",           // 18
        "MAIL",                          // 19
        "EWP_PORTAL",                    // 20
        "DIRECT_BROADCAST",              // 21
        "DIRECT_BROADCAST_JOIN",         // 22
        "DIRECT_BROADCAST_ORDER",        // 23
        "LIVE_TELECAST",                 // 24
        "Zq-CALL",                       // 25
        "PULL_BLACK",                    // 26
        "VIDEO_NETWORK_NOTICE",          // 27
        "VOICE_NETWORK_NOTICE",          // 28
        "LIVE_TEST_SECOND",              // 29
        "VOICE_TELVO_PC_SHARE",          // 30
        "Zq-CALL-JOIN",                  // 31
        "Zq-VIDEO-CONFERENCE-JOIN",      // 32
        "Zq-VOICE-CONFERENCE-JOIN",      // 33
        "Zq_VIDEO_MEETING_BIG_CREATE",   // 34
        "Zq_VIDEO_MEETING_BIG_JOIN",     // 35
        "IMPORTANT-VOICE",               // 36
        "IMPORTANT-VOICE-JOIN",          // 37
        "IMPORTANT-VIDEO",               // 38
        "IMPORTANT-VIDEO-JOIN",          // 39
        "FEEDBACK",                      // 40
        "DUU_MSG",                       // 41
    };
    // Derived from the table, so the range check follows an appended name. With the present 42
    // entries, 0 to 41 pass.
    const int count = int(sizeof(names) / sizeof(names[0]));
    if (number < 0 || number >= count || !names[number])
        return QString();
    return QString::fromLatin1(names[number]);
}

// This setter and the pointer setters below neither delete the former object nor take charge of
// the new one. An object has to outlive its last use through the getter, and the pointer should be
// replaced before the object is destroyed.
QNetworkAccessManager* CGlobalData::getNetworkAccessManager() const { return m_networkManager; }
void CGlobalData::setNetworkAccessManager(QNetworkAccessManager* manager) { m_networkManager = manager; }

CLogFile* CGlobalData::getLogFile() const { return m_pLogFile; }
void CGlobalData::setLogFile(CLogFile* logFile) { m_pLogFile = logFile; }
CLogThread* CGlobalData::getLogThread() const { return m_pLogThread; }
void CGlobalData::setLogThread(CLogThread* logThread) { m_pLogThread = logThread; }

QFont* CGlobalData::getIconFont() const { return m_pIconFont; }
void CGlobalData::setIconFont(QFont* font) { m_pIconFont = font; }

CMonitorLogger* CGlobalData::getMonitorLogger() const { return m_pMonitorLogger; }
void CGlobalData::setMonitorLogger(CMonitorLogger* logger) { m_pMonitorLogger = logger; }

CServerSettings* CGlobalData::getServerSettings() const { return m_pServerSettings; }
void CGlobalData::setServerSettings(CServerSettings* settings) { m_pServerSettings = settings; }

CPassportLoginServer* CGlobalData::getPassportLoginServer() const { return m_pPassportLoginServer; }
void CGlobalData::setPassportLoginServer(CPassportLoginServer* server) { m_pPassportLoginServer = server; }

// The record goes out as a copy, so changing it has no effect until setSysUIData stores it again.
// The login record below is different: its getter hands out the shared object itself.
SysUIData CGlobalData::getSysUIData() const { return m_sysUIData; }
void CGlobalData::setSysUIData(const SysUIData& data) { m_sysUIData = data; }

LoginUserInfo* CGlobalData::getLoginUserInfo() const { return m_pLoginUserInfo; }
void CGlobalData::setLoginUserInfo(LoginUserInfo* info) { m_pLoginUserInfo = info; }

CUserConfigCache* CGlobalData::getUserConfigCache() const { return m_pUserConfigCache; }
void CGlobalData::setUserConfigCache(CUserConfigCache* cache) { m_pUserConfigCache = cache; }

HashTablePair* CGlobalData::getHashTables() const { return m_pHashTables; }
void CGlobalData::setHashTables(HashTablePair* tables) { m_pHashTables = tables; }

// These getters do not look at the calling thread. A Qt database connection belongs to the thread
// that opened it, so fetching the pointer elsewhere does not entitle that thread to run queries on
// it.
QSqlDatabase* CGlobalData::getBasicInfoDatabase() const { return m_pBasicInfoDatabase; }
void CGlobalData::setBasicInfoDatabase(QSqlDatabase* db) { m_pBasicInfoDatabase = db; }
QSqlDatabase* CGlobalData::getMessageDatabase() const { return m_pMessageDatabase; }
void CGlobalData::setMessageDatabase(QSqlDatabase* db) { m_pMessageDatabase = db; }
QSqlDatabase* CGlobalData::getUserInfoDatabase() const { return m_pUserInfoDatabase; }
void CGlobalData::setUserInfoDatabase(QSqlDatabase* db) { m_pUserInfoDatabase = db; }
QSqlDatabase* CGlobalData::getAgentDatabase() const { return m_pAgentDatabase; }
void CGlobalData::setAgentDatabase(QSqlDatabase* db) { m_pAgentDatabase = db; }

qint32 CGlobalData::getPluginValue1() const { return m_pluginValue1; }
void CGlobalData::setPluginValue1(qint32 value) { m_pluginValue1 = value; }
qint32 CGlobalData::getPluginValue2() const { return m_pluginValue2; }
void CGlobalData::setPluginValue2(qint32 value) { m_pluginValue2 = value; }

char* CGlobalData::getPluginBuffer1() const { return m_pluginBuffer1; }
// Overwrites the pointer without freeing the former buffer, so a buffer still held has to be
// released first.
void CGlobalData::setPluginBuffer1(char* buffer) { m_pluginBuffer1 = buffer; }

void CGlobalData::releasePluginBuffer1()
{
    // The buffer must come from malloc or its family, not from new, because it is released with
    // free. Resetting the pointer makes a repeated call harmless, as free ignores null.
    std::free(m_pluginBuffer1);
    m_pluginBuffer1 = nullptr;
}

char* CGlobalData::getPluginBuffer2() const { return m_pluginBuffer2; }
void CGlobalData::setPluginBuffer2(char* buffer) { m_pluginBuffer2 = buffer; }

void CGlobalData::releasePluginBuffer2()
{
    // The same allocation rule holds as for the first buffer, and the two are released
    // independently.
    std::free(m_pluginBuffer2);
    m_pluginBuffer2 = nullptr;
}

// Qt does not clear these plain pointers when an object is destroyed, so a shortened list has to
// be stored before one of the objects goes away.
QList<QObject*> CGlobalData::getStartupList() const { return m_startupList; }
void CGlobalData::setStartupList(const QList<QObject*>& list) { m_startupList = list; }

// The default-data loader stores these from its worker thread.
QList<SysUIData> CGlobalData::getSkinList() const
{
    // Qt containers share their data until one side changes it, so the copy made under the lock is
    // cheap, and the caller's list stays as it was when setSkinList later replaces the cached one.
    QMutexLocker locker(&m_cacheMutex);
    return m_skinList;
}
void CGlobalData::setSkinList(const QList<SysUIData>& list)
{
    QMutexLocker locker(&m_cacheMutex);
    m_skinList = list;
}
QList<BubblePackData> CGlobalData::getBubbleList() const
{
    QMutexLocker locker(&m_cacheMutex);
    return m_bubbleList;
}
void CGlobalData::setBubbleList(const QList<BubblePackData>& list)
{
    QMutexLocker locker(&m_cacheMutex);
    m_bubbleList = list;
}

// The three friend maps are read and changed without a lock here, so access from several threads
// needs outside coordination. Map A is replaced as a whole, B is changed record by record, and C
// offers both.
QMap<QString, FriendData> CGlobalData::getFriendMapA() const { return m_friendMapA; }
void CGlobalData::setFriendMapA(const QMap<QString, FriendData>& map) { m_friendMapA = map; }

QMap<QString, FriendData> CGlobalData::getFriendsA(const QStringList& jids) const
{
    return selectByKeys(m_friendMapA, jids);
}

QMap<QString, FriendData> CGlobalData::getFriendMapB() const { return m_friendMapB; }

void CGlobalData::insertFriendB(const QString& jid, const FriendData& data)
{
    // Adds or replaces. Unlike the merge helper, this stores an empty jid as well.
    m_friendMapB.insert(jid, data);
}

void CGlobalData::updateFriendB(const QString& jid, const FriendData& data)
{
    // Changes a record only when the jid is already present, so a late update cannot bring back a
    // contact the map does not hold.
    auto it = m_friendMapB.find(jid);
    if (it != m_friendMapB.end())
        it.value() = data;
}

QMap<QString, FriendData> CGlobalData::getFriendMapC() const { return m_friendMapC; }
void CGlobalData::setFriendMapC(const QMap<QString, FriendData>& map) { m_friendMapC = map; }

void CGlobalData::insertFriendC(const QString& jid, const FriendData& data)
{
    m_friendMapC.insert(jid, data);
}

void CGlobalData::updateFriendC(const QString& jid, const FriendData& data)
{
    // As in updateFriendB, an unknown jid is ignored, not added.
    auto it = m_friendMapC.find(jid);
    if (it != m_friendMapC.end())
        it.value() = data;
}

// Appends without a check: the list keeps the order of the calls, and a jid added twice appears
// twice.
void CGlobalData::addHeadRequestedJid(const QString& jid) { m_headRequestedJids.append(jid); }
QStringList CGlobalData::getHeadRequestedJids() const { return m_headRequestedJids; }

PresenceData CGlobalData::getPresence(const QString& jid) const
{
    QMutexLocker locker(&m_cacheMutex);
    return presenceFor(m_presenceMap, jid);
}

QMap<QString, PresenceData> CGlobalData::getPresences(const QStringList& jids) const
{
    // One lock spans the whole selection, so the returned records all come from the same state of
    // the map. Asking getPresence for each jid in turn could straddle a setPresenceMap.
    QMutexLocker locker(&m_cacheMutex);
    QMap<QString, PresenceData> result;
    for (const QString& jid : jids) {
        if (!jid.isEmpty())
            result.insert(jid, presenceFor(m_presenceMap, jid));
    }
    return result;
}

void CGlobalData::setPresenceMap(const QMap<QString, PresenceData>& map)
{
    QMutexLocker locker(&m_cacheMutex);
    m_presenceMap = map;
}

void CGlobalData::clearPresenceMap()
{
    QMutexLocker locker(&m_cacheMutex);
    // From here on each jid yields the default record with just its userId filled in, until a new
    // map is set.
    m_presenceMap.clear();
}

QMap<QString, MucData> CGlobalData::getMucRoomMap() const { return m_mucRoomMap; }

MucData CGlobalData::getMucRoom(const QString& roomJid) const
{
    // An unknown room gives a default record and is not added to the map, so this result alone
    // does not tell whether the room exists.
    return m_mucRoomMap.value(roomJid);
}

QMap<QString, MucData> CGlobalData::getMucRooms(const QStringList& roomJids) const
{
    return selectByKeys(m_mucRoomMap, roomJids);
}

void CGlobalData::mergeMucRooms(const QMap<QString, MucData>& rooms)
{
    mergeInto(m_mucRoomMap, rooms);
}

void CGlobalData::resetMucRoomFlags(const QString& roomJid)
{
    // A room that is not cached is left out; the reset never creates an entry.
    auto it = m_mucRoomMap.find(roomJid);
    if (it == m_mucRoomMap.end())
        return;
    // Works on a copy and writes it back whole, so the room's other fields keep their values.
    MucData room = it.value();
    room.groupFlag1 = false;
    room.groupFlag6 = false;
    it.value() = room;
}

QMap<QString, CServiceNumData> CGlobalData::getServiceNumberMap() const { return m_serviceNumberMap; }

QMap<QString, CServiceNumData> CGlobalData::getServiceNumbers(const QStringList& codes) const
{
    return selectByKeys(m_serviceNumberMap, codes);
}

void CGlobalData::mergeServiceNumbers(const QMap<QString, CServiceNumData>& services)
{
    mergeInto(m_serviceNumberMap, services);
}

QString CGlobalData::getMacAddress() const { return m_macAddress; }

// Accepts the address only if a network interface of this machine reports exactly the same text;
// otherwise the stored one stays, and the caller is not told. Letter case and separators count in
// the comparison, so the address has to be spelled as Qt reports it. An empty text cannot clear
// the stored address.
void CGlobalData::setMacAddress(const QString& mac)
{
    if (mac.isEmpty())
        return;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const QString address = iface.hardwareAddress();
        if (!address.isEmpty() && address == mac) {
            m_macAddress = mac;
            return;
        }
    }
}

UserInfoData CGlobalData::getUserInfoData() const { return m_userInfoData; }
void CGlobalData::setUserInfoData(const UserInfoData& data) { m_userInfoData = data; }

QMap<QString, QList<GIFEMOTICON>> CGlobalData::getEmoticonGroupMap() const
{
    // m_emoticonMutex guards the emoticon and emoji maps apart from m_cacheMutex, so work on them
    // does not hold up presence or table lookups.
    QMutexLocker locker(&m_emoticonMutex);
    return m_emoticonGroupMap;
}

void CGlobalData::setEmoticonGroupMap(const QMap<QString, QList<GIFEMOTICON>>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_emoticonGroupMap = map;
}

void CGlobalData::insertEmoticonGroup(const QString& group, const QList<GIFEMOTICON>& records)
{
    QMutexLocker locker(&m_emoticonMutex);
    // An existing group gets its records replaced, not extended.
    m_emoticonGroupMap.insert(group, records);
}

void CGlobalData::setCloudEmoticons(const QMap<QString, GIFEMOTICON>& map, const QStringList& fileList)
{
    // The file list carries the order, which the map cannot, since QMap sorts by key. Both change
    // under one lock, but readers fetch them with two calls, so an update in between gives them an
    // old and a new half.
    QMutexLocker locker(&m_emoticonMutex);
    m_cloudEmoticonMap = map;
    m_cloudEmoticonOrder = fileList;
}

QStringList CGlobalData::getCloudEmoticonFileList() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_cloudEmoticonOrder;
}

void CGlobalData::insertUserEmoticonGroup(const QString& group, const QStringList& fileNames)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_userEmoticonGroupMap.insert(group, fileNames);
}

QMap<QString, GIFEMOTICON> CGlobalData::getCloudEmoticonMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_cloudEmoticonMap;
}

void CGlobalData::setCloudEmoticonMap(const QMap<QString, GIFEMOTICON>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    // Replaces the map alone; the file list stays as the last setCloudEmoticons left it.
    m_cloudEmoticonMap = map;
}

QMap<QString, GIFEMOTICON> CGlobalData::getPromotionEmoticonMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_promotionEmoticonMap;
}

void CGlobalData::setPromotionEmoticonMap(const QMap<QString, GIFEMOTICON>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_promotionEmoticonMap = map;
}

QMap<QString, QStringList> CGlobalData::getUserEmoticonGroupMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_userEmoticonGroupMap;
}

void CGlobalData::setUserEmoticonGroupMap(const QMap<QString, QStringList>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_userEmoticonGroupMap = map;
}

QMap<QString, QString> CGlobalData::getSysEmoticonImageMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_sysEmoticonImageMap;
}

void CGlobalData::setSysEmoticonImageMap(const QMap<QString, QString>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_sysEmoticonImageMap = map;
}

QMap<QString, QString> CGlobalData::getSysEmoticonTextMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_sysEmoticonTextMap;
}

void CGlobalData::setSysEmoticonTextMap(const QMap<QString, QString>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_sysEmoticonTextMap = map;
}

QMap<int, QString> CGlobalData::getEmojiCodeMap() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_emojiCodeMap;
}

void CGlobalData::setEmojiCodeMap(const QMap<int, QString>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_emojiCodeMap = map;
}

QMap<QString, int> CGlobalData::getEmojiList() const
{
    QMutexLocker locker(&m_emoticonMutex);
    return m_emojiList;
}

void CGlobalData::setEmojiList(const QMap<QString, int>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_emojiList = map;
}

void CGlobalData::setEmoticonDiagramMap(const QMap<QString, QStringList>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    m_emoticonDiagramMap = map;
}

void CGlobalData::mergeEmoticonDiagramMap(const QMap<QString, QStringList>& map)
{
    QMutexLocker locker(&m_emoticonMutex);
    // A key that is already there gets a new list instead of a longer one: merging {g: [c]} into
    // {g: [a, b]} leaves {g: [c]}. Other keys stay, whereas setEmoticonDiagramMap drops them.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_emoticonDiagramMap.insert(it.key(), it.value());
}

// Reverse lookup: searches the lists one after another for the id and returns the key of the first
// that holds it. QMap runs in key order, so an id listed under both "a" and "b" gives "a". An id
// found nowhere gives a null string. The lock is held for the whole search, whose cost grows with
// the number of listed ids.
QString CGlobalData::findEmoticon(const QString& emoticonId) const
{
    QMutexLocker locker(&m_emoticonMutex);
    for (auto it = m_emoticonDiagramMap.constBegin(); it != m_emoticonDiagramMap.constEnd(); ++it) {
        if (it.value().contains(emoticonId, Qt::CaseSensitive))
            return it.key();
    }
    return QString();
}

QMap<QString, QString> CGlobalData::getExtraTextMap() const { return m_extraTextMap; }
void CGlobalData::setExtraTextMap(const QMap<QString, QString>& map) { m_extraTextMap = map; }

QMap<QString, FlaggedText> CGlobalData::getFlaggedTextMap() const { return m_flaggedTextMap; }
void CGlobalData::setFlaggedTextMap(const QMap<QString, FlaggedText>& map) { m_flaggedTextMap = map; }

CModifyConfigFile* CGlobalData::getModifyConfigFile() const { return m_pModifyConfigFile; }
void CGlobalData::setModifyConfigFile(CModifyConfigFile* writer) { m_pModifyConfigFile = writer; }

bool CGlobalData::isConnected() const { return m_bConnected; }
void CGlobalData::setConnected(bool connected) { m_bConnected = connected; }

bool CGlobalData::isFeatureEnabled(int number) const
{
    // Before the first list is stored each number counts as enabled, even one without a name. A
    // caller that must know the server's real answer has to check isFeatureListLoaded as well.
    if (!m_bFeatureListLoaded)
        return true;
    // The presence of the name decides, not its text, so a switch stored with the value "0" still
    // counts as enabled.
    return m_featureSwitchMap.contains(featureSwitchName(number));
}

QString CGlobalData::getFeatureValue(int kind) const
{
    // Kinds 1 and 3 are the numbers that featureSwitchName leaves without a name. With PAN_SIZE
    // stored as "50", kind 3 gives "50"; without it, "20". Another kind has neither name nor
    // fallback and gives an empty text unless the map has an entry under an empty key. The result
    // is the server's text as stored, so a caller wanting a number has to convert and check it.
    QString name;
    QString fallback;
    if (kind == 1) {
        name = QStringLiteral("MUC_FILE_SIZE");
        fallback = QStringLiteral("5");
    } else if (kind == 3) {
        name = QStringLiteral("PAN_SIZE");
        fallback = QStringLiteral("20");
    }
    auto it = m_featureSwitchMap.constFind(name);
    return it != m_featureSwitchMap.constEnd() ? it.value() : fallback;
}

void CGlobalData::setFeatureSwitchMap(const QMap<QString, QString>& map)
{
    // Replaces the whole map, so a switch missing from the new one is off. Even an empty map marks
    // the list as loaded and thereby ends the "all enabled" phase.
    m_featureSwitchMap = map;
    m_bFeatureListLoaded = true;
}

bool CGlobalData::isFeatureListLoaded() const { return m_bFeatureListLoaded; }

int CGlobalData::getPresenceStatus() const { return m_presenceStatus; }
void CGlobalData::setPresenceStatus(int status) { m_presenceStatus = status; }

BasicInfoDBOperateThread* CGlobalData::getBasicInfoDBOperateThread()
{
    // The writer is created on the first request and then kept. The lock stays held while the
    // factory runs, so two threads asking at once get the same object. A factory must not call
    // this getter itself, because the pointer is still null at that point.
    QMutexLocker locker(&m_writerMutex);
    if (!m_pBasicInfoDBOperateThread) {
        BasicInfoDBOperateThreadFactory factory;
        {
            // The factory is copied and its lock released before the call, so foreign code never
            // runs under factoryMutex and a slow factory does not block an installer.
            QMutexLocker factoryLocker(&factoryMutex());
            factory = basicInfoFactory();
        }
        // Without a factory the pointer stays null and so does the result. The next call tries
        // again, so a factory installed later still takes effect.
        if (factory)
            m_pBasicInfoDBOperateThread = factory();
    }
    return m_pBasicInfoDBOperateThread;
}

void CGlobalData::setBasicInfoDBOperateThread(BasicInfoDBOperateThread* writer)
{
    // Does not stop or delete the former writer. Setting null makes the next getter call build a
    // new one if a factory is installed.
    QMutexLocker locker(&m_writerMutex);
    m_pBasicInfoDBOperateThread = writer;
}

DBMessageOperateThread* CGlobalData::getDBMessageOperateThread()
{
    // Both writers share m_writerMutex, so building one holds up a request for the other, and
    // neither factory should ask the context for the other writer.
    QMutexLocker locker(&m_writerMutex);
    if (!m_pDBMessageOperateThread) {
        DBMessageOperateThreadFactory factory;
        {
            QMutexLocker factoryLocker(&factoryMutex());
            factory = messageFactory();
        }
        if (factory)
            m_pDBMessageOperateThread = factory();
    }
    return m_pDBMessageOperateThread;
}

void CGlobalData::setDBMessageOperateThread(DBMessageOperateThread* writer)
{
    QMutexLocker locker(&m_writerMutex);
    m_pDBMessageOperateThread = writer;
}

// SQLite matches table names in either letter case, and so do the caches. Their owners
// change them on the connection's thread while other threads may still ask.
bool CGlobalData::isMessageTableExist(const QString& table) const
{
    QMutexLocker locker(&m_cacheMutex);
    // Looks at the cached names only, not at the database: a table that was created without a call
    // to addMessageTable reads as missing. After adding "Msg_A", asking for "msg_a" gives true.
    return m_messageTables.contains(table, Qt::CaseInsensitive);
}

void CGlobalData::addMessageTable(const QString& table)
{
    QMutexLocker locker(&m_cacheMutex);
    // Test and append happen under one lock, so two threads adding the same name leave one entry.
    // The first spelling is the one kept.
    if (!m_messageTables.contains(table, Qt::CaseInsensitive))
        m_messageTables.append(table);
}

bool CGlobalData::isAgentTableExist(const QString& table) const
{
    QMutexLocker locker(&m_cacheMutex);
    // Agent tables have a list of their own, so a name known as a message table does not count
    // here.
    return m_agentTables.contains(table, Qt::CaseInsensitive);
}

void CGlobalData::addAgentTable(const QString& table)
{
    QMutexLocker locker(&m_cacheMutex);
    if (!m_agentTables.contains(table, Qt::CaseInsensitive))
        m_agentTables.append(table);
}

void CGlobalData::clearMessageTables()
{
    QMutexLocker locker(&m_cacheMutex);
    // Forgets the names without touching the database; each table reads as missing until it is
    // added again.
    m_messageTables.clear();
}

void CGlobalData::clearAgentTables()
{
    QMutexLocker locker(&m_cacheMutex);
    // Leaves the message table names alone, so each list can be emptied when its own database
    // changes.
    m_agentTables.clear();
}

// The five upgrade texts are set by separate calls without a lock, so a reader that comes between
// two of them sees old and new values mixed.
QString CGlobalData::getUpgradeDownloadUrl() const { return m_upgradeDownloadUrl; }
void CGlobalData::setUpgradeDownloadUrl(const QString& url) { m_upgradeDownloadUrl = url; }
QString CGlobalData::getUpgradeImName() const { return m_upgradeImName; }
void CGlobalData::setUpgradeImName(const QString& name) { m_upgradeImName = name; }
QString CGlobalData::getUpgradeVersionNo() const { return m_upgradeVersionNo; }
void CGlobalData::setUpgradeVersionNo(const QString& versionNo) { m_upgradeVersionNo = versionNo; }
QString CGlobalData::getUpgradeChangeLog() const { return m_upgradeChangeLog; }
void CGlobalData::setUpgradeChangeLog(const QString& changeLog) { m_upgradeChangeLog = changeLog; }
QString CGlobalData::getUpgradeUrl() const { return m_upgradeUrl; }
void CGlobalData::setUpgradeUrl(const QString& url) { m_upgradeUrl = url; }

QMap<QString, QString> CGlobalData::getAppTaskMap() const { return m_appTaskMap; }
void CGlobalData::setAppTaskMap(const QMap<QString, QString>& map) { m_appTaskMap = map; }

void CGlobalData::setStatusText(const QString& key, const QString& text)
{
    m_statusTextMap.insert(key, text);
}

// The first character tells whether a text was found: "2" alone means there is none, "1" is
// followed by the text. A stored "busy" comes back as "1busy", and a stored empty text as "1",
// which keeps it apart from an unknown key. Callers have to remove that first character before
// showing the text.
QString CGlobalData::getStatusText(const QString& key) const
{
    auto it = m_statusTextMap.constFind(key);
    if (it == m_statusTextMap.constEnd())
        return QStringLiteral("2");
    return QStringLiteral("1") + it.value();
}

void CGlobalData::setStatusTextMap(const QMap<QString, QString>& map) { m_statusTextMap = map; }

int CGlobalData::getEnvironment() const { return m_environment; }
void CGlobalData::setEnvironment(int environment) { m_environment = environment; }

bool CGlobalData::getAuxFlag() const { return m_auxFlag; }
void CGlobalData::setAuxFlag(bool flag) { m_auxFlag = flag; }

qint64 CGlobalData::getPendingTimerDelay() const { return m_pendingTimerDelay; }
void CGlobalData::setPendingTimerDelay(qint64 delayMs) { m_pendingTimerDelay = delayMs; }

bool CGlobalData::isNetworkLimited() const { return m_bNetworkLimited; }
void CGlobalData::setNetworkLimited(bool limited) { m_bNetworkLimited = limited; }

QList<WorkBenchRoleData> CGlobalData::getWorkBenchRoleList() const { return m_workBenchRoleList; }
void CGlobalData::setWorkBenchRoleList(const QList<WorkBenchRoleData>& list) { m_workBenchRoleList = list; }

// The size setters store what they are given. The feature-list reader already drops sizes that are
// not positive, but another caller has to check its own value.
qint64 CGlobalData::getVoicePersonSize() const { return m_voicePersonSize; }
void CGlobalData::setVoicePersonSize(qint64 size) { m_voicePersonSize = size; }
qint64 CGlobalData::getVideoPersonSize() const { return m_videoPersonSize; }
void CGlobalData::setVideoPersonSize(qint64 size) { m_videoPersonSize = size; }
qint64 CGlobalData::getVoiceMicSize() const { return m_voiceMicSize; }
void CGlobalData::setVoiceMicSize(qint64 size) { m_voiceMicSize = size; }
qint64 CGlobalData::getLiveTestSecond() const { return m_liveTestSecond; }
void CGlobalData::setLiveTestSecond(qint64 seconds) { m_liveTestSecond = seconds; }
qint64 CGlobalData::getBigMeetingPersonSize() const { return m_bigMeetingPersonSize; }
void CGlobalData::setBigMeetingPersonSize(qint64 size) { m_bigMeetingPersonSize = size; }

void CGlobalData::setConcernJidList(const QStringList& jids) { m_concernJidList = jids; }

QList<MULTIPLEVCARD> CGlobalData::getMultipleVcardList() const { return m_multipleVcardList; }
void CGlobalData::setMultipleVcardList(const QList<MULTIPLEVCARD>& list) { m_multipleVcardList = list; }

// This flag and the three settings after it live in CServerSettings. Until setServerSettings has
// supplied that object, the getters give false or 0 and the setters drop their value without a
// report, so anything set that early has to be set again.
bool CGlobalData::isServerFlag1() const
{
    return m_pServerSettings ? m_pServerSettings->isServerFlag1() : false;
}

void CGlobalData::setServerFlag1(bool flag)
{
    if (m_pServerSettings)
        m_pServerSettings->setServerFlag1(flag);
}

qint64 CGlobalData::getFileTransferMaxSize() const
{
    // 0 may also mean that no settings object exists yet, so it should not be taken for a limit
    // sent by the server.
    return m_pServerSettings ? m_pServerSettings->getFileTransferMaxSize() : 0;
}

void CGlobalData::setFileTransferMaxSize(qint64 size)
{
    if (m_pServerSettings)
        m_pServerSettings->setFileTransferMaxSize(size);
}

qint64 CGlobalData::getDefaultRoomMaxUsers() const
{
    return m_pServerSettings ? m_pServerSettings->getDefaultRoomMaxUsers() : 0;
}

void CGlobalData::setDefaultRoomMaxUsers(qint64 count)
{
    if (m_pServerSettings)
        m_pServerSettings->setDefaultRoomMaxUsers(count);
}

bool CGlobalData::isServerFlag2() const
{
    return m_pServerSettings ? m_pServerSettings->isServerFlag2() : false;
}

void CGlobalData::setServerFlag2(bool flag)
{
    if (m_pServerSettings)
        m_pServerSettings->setServerFlag2(flag);
}

// Builds a fresh request from the given one's headers, URL and TLS configuration and adds the
// login cookie where it belongs. Attributes, priority and other properties are not carried over,
// so a caller that needs them has to set them on the returned request.
QNetworkRequest CGlobalData::applyRequestCookies(const QNetworkRequest& request) const
{
    QNetworkRequest decorated{QUrl()};

    // Headers given through setHeader, such as the content type, have a raw form too and are
    // copied along with the custom ones.
    QList<QByteArray> names = request.rawHeaderList();
    names.removeAll(QByteArray(AUTHORIZATION_HEADER));
    for (const QByteArray& name : qAsConst(names))
        decorated.setRawHeader(name, request.rawHeader(name));

    // The login cookie goes only to the service's own hosts, and only over TLS.
    if (CServiceHosts::isServiceHost(request.url())) {
        // Without a login server the id is empty, yet the cookie is still attached.
        const QString authId = m_pPassportLoginServer ? m_pPassportLoginServer->getAuthId() : QString();
        const QList<QNetworkCookie> cookies{QNetworkCookie(AUTH_ID_COOKIE, authId.toLatin1())};
        // setHeader replaces a Cookie header copied above, so on a service host the login cookie
        // is the only one sent; for other hosts the caller's own cookies stay.
        decorated.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }

    decorated.setUrl(request.url());
    // Keeps the caller's certificates and protocol choice; a new request would otherwise use the
    // default configuration.
    decorated.setSslConfiguration(request.sslConfiguration());
    return decorated;
}
