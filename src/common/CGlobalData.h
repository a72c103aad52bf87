#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "common/FlaggedText.h"
#include "records/BubblePackData.h"
#include "records/ContactData.h"
#include "records/EmoticonData.h"
#include "records/MucData.h"
#include "records/MultipleVcardData.h"
#include "records/ServiceNumData.h"
#include "records/SysUIData.h"
#include "records/WorkBenchData.h"

class QFont;
class QNetworkAccessManager;
class QObject;
class QSqlDatabase;

class BasicInfoDBOperateThread;
class CLogFile;
class CLogThread;
class CModifyConfigFile;
class CMonitorLogger;
class CPassportLoginServer;
class CServerSettings;
class CUserConfigCache;
class DBMessageOperateThread;
class LoginUserInfo;
struct HashTablePair;

// The one application context of the shell, shared with every plugin. The members keep
// their declaration order because plugins are built against this same declaration.
// The context owns none of the objects its pointers point to.
class CGlobalData
{
public:
    // The database library installs these; until then the writer getters return null.
    using BasicInfoDBOperateThreadFactory = std::function<BasicInfoDBOperateThread*()>;
    using DBMessageOperateThreadFactory = std::function<DBMessageOperateThread*()>;

    CGlobalData();
    ~CGlobalData();
    CGlobalData(const CGlobalData&) = delete;
    CGlobalData& operator=(const CGlobalData&) = delete;

    // The context published by CommonFun::setGlobalData; null before that.
    static CGlobalData* instance();

    static void setBasicInfoDBOperateThreadFactory(BasicInfoDBOperateThreadFactory factory);
    static void setDBMessageOperateThreadFactory(DBMessageOperateThreadFactory factory);

    // Feature name looked up for a feature number; empty for 1, 3 and unknown numbers.
    static QString featureSwitchName(int number);

    QNetworkAccessManager* getNetworkAccessManager() const;
    void setNetworkAccessManager(QNetworkAccessManager* manager);

    CLogFile* getLogFile() const;
    void setLogFile(CLogFile* logFile);
    CLogThread* getLogThread() const;
    void setLogThread(CLogThread* logThread);

    QFont* getIconFont() const;
    void setIconFont(QFont* font);

    CMonitorLogger* getMonitorLogger() const;
    void setMonitorLogger(CMonitorLogger* logger);

    CServerSettings* getServerSettings() const;
    void setServerSettings(CServerSettings* settings);

    CPassportLoginServer* getPassportLoginServer() const;
    void setPassportLoginServer(CPassportLoginServer* server);

    SysUIData getSysUIData() const;
    void setSysUIData(const SysUIData& data);

    LoginUserInfo* getLoginUserInfo() const;
    void setLoginUserInfo(LoginUserInfo* info);

    CUserConfigCache* getUserConfigCache() const;
    void setUserConfigCache(CUserConfigCache* cache);

    HashTablePair* getHashTables() const;
    void setHashTables(HashTablePair* tables);

    QSqlDatabase* getBasicInfoDatabase() const;
    void setBasicInfoDatabase(QSqlDatabase* db);
    QSqlDatabase* getMessageDatabase() const;
    void setMessageDatabase(QSqlDatabase* db);
    QSqlDatabase* getUserInfoDatabase() const;
    void setUserInfoDatabase(QSqlDatabase* db);
    QSqlDatabase* getAgentDatabase() const;
    void setAgentDatabase(QSqlDatabase* db);

    qint32 getPluginValue1() const;
    void setPluginValue1(qint32 value);
    qint32 getPluginValue2() const;
    void setPluginValue2(qint32 value);

    // The buffers come from the C heap; release hands them to free().
    char* getPluginBuffer1() const;
    void setPluginBuffer1(char* buffer);
    void releasePluginBuffer1();
    char* getPluginBuffer2() const;
    void setPluginBuffer2(char* buffer);
    void releasePluginBuffer2();

    QList<QObject*> getStartupList() const;
    void setStartupList(const QList<QObject*>& list);

    QList<SysUIData> getSkinList() const;
    void setSkinList(const QList<SysUIData>& list);
    QList<BubblePackData> getBubbleList() const;
    void setBubbleList(const QList<BubblePackData>& list);

    QMap<QString, FriendData> getFriendMapA() const;
    void setFriendMapA(const QMap<QString, FriendData>& map);
    // Each non-empty JID once; a default record for a JID that is not cached.
    QMap<QString, FriendData> getFriendsA(const QStringList& jids) const;

    QMap<QString, FriendData> getFriendMapB() const;
    void insertFriendB(const QString& jid, const FriendData& data);
    // Changes only a JID that is already cached.
    void updateFriendB(const QString& jid, const FriendData& data);

    QMap<QString, FriendData> getFriendMapC() const;
    void setFriendMapC(const QMap<QString, FriendData>& map);
    void insertFriendC(const QString& jid, const FriendData& data);
    void updateFriendC(const QString& jid, const FriendData& data);

    void addHeadRequestedJid(const QString& jid);
    QStringList getHeadRequestedJids() const;

    // The presence cache is read and written from several threads.
    PresenceData getPresence(const QString& jid) const;
    QMap<QString, PresenceData> getPresences(const QStringList& jids) const;
    void setPresenceMap(const QMap<QString, PresenceData>& map);
    void clearPresenceMap();

    QMap<QString, MucData> getMucRoomMap() const;
    MucData getMucRoom(const QString& roomJid) const;
    QMap<QString, MucData> getMucRooms(const QStringList& roomJids) const;
    void mergeMucRooms(const QMap<QString, MucData>& rooms);
    void resetMucRoomFlags(const QString& roomJid);

    QMap<QString, CServiceNumData> getServiceNumberMap() const;
    QMap<QString, CServiceNumData> getServiceNumbers(const QStringList& codes) const;
    void mergeServiceNumbers(const QMap<QString, CServiceNumData>& services);

    QString getMacAddress() const;
    // Keeps the old value unless the text names an interface of this machine.
    void setMacAddress(const QString& mac);

    UserInfoData getUserInfoData() const;
    void setUserInfoData(const UserInfoData& data);

    // The emoticon maps are written by the emoticon loader's thread.
    QMap<QString, QList<GIFEMOTICON>> getEmoticonGroupMap() const;
    void setEmoticonGroupMap(const QMap<QString, QList<GIFEMOTICON>>& map);
    // One group in or replaced under the lock, so concurrent loaders keep each other's groups.
    void insertEmoticonGroup(const QString& group, const QList<GIFEMOTICON>& records);
    QMap<QString, GIFEMOTICON> getCloudEmoticonMap() const;
    void setCloudEmoticonMap(const QMap<QString, GIFEMOTICON>& map);
    // The cloud map and its picture order replaced together.
    void setCloudEmoticons(const QMap<QString, GIFEMOTICON>& map, const QStringList& fileList);
    QStringList getCloudEmoticonFileList() const;
    QMap<QString, GIFEMOTICON> getPromotionEmoticonMap() const;
    void setPromotionEmoticonMap(const QMap<QString, GIFEMOTICON>& map);
    QMap<QString, QStringList> getUserEmoticonGroupMap() const;
    void setUserEmoticonGroupMap(const QMap<QString, QStringList>& map);
    void insertUserEmoticonGroup(const QString& group, const QStringList& fileNames);
    QMap<QString, QString> getSysEmoticonImageMap() const;
    void setSysEmoticonImageMap(const QMap<QString, QString>& map);
    QMap<QString, QString> getSysEmoticonTextMap() const;
    void setSysEmoticonTextMap(const QMap<QString, QString>& map);
    QMap<int, QString> getEmojiCodeMap() const;
    void setEmojiCodeMap(const QMap<int, QString>& map);
    QMap<QString, int> getEmojiList() const;
    void setEmojiList(const QMap<QString, int>& map);

    void setEmoticonDiagramMap(const QMap<QString, QStringList>& map);
    // Adds the entries, replacing the list of a key that is already there.
    void mergeEmoticonDiagramMap(const QMap<QString, QStringList>& map);
    // The smallest key whose list holds the text; empty when none does.
    QString findEmoticon(const QString& emoticonId) const;

    QMap<QString, QString> getExtraTextMap() const;
    void setExtraTextMap(const QMap<QString, QString>& map);

    QMap<QString, FlaggedText> getFlaggedTextMap() const;
    void setFlaggedTextMap(const QMap<QString, FlaggedText>& map);

    CModifyConfigFile* getModifyConfigFile() const;
    void setModifyConfigFile(CModifyConfigFile* writer);

    bool isConnected() const;
    void setConnected(bool connected);

    // Every feature reads as enabled until the first switch map is stored.
    bool isFeatureEnabled(int number) const;
    QString getFeatureValue(int kind) const;
    void setFeatureSwitchMap(const QMap<QString, QString>& map);
    bool isFeatureListLoaded() const;

    int getPresenceStatus() const;
    void setPresenceStatus(int status);

    // Created on first use through the installed factory; never deleted by the context.
    BasicInfoDBOperateThread* getBasicInfoDBOperateThread();
    void setBasicInfoDBOperateThread(BasicInfoDBOperateThread* writer);
    DBMessageOperateThread* getDBMessageOperateThread();
    void setDBMessageOperateThread(DBMessageOperateThread* writer);

    bool isMessageTableExist(const QString& table) const;
    void addMessageTable(const QString& table);
    bool isAgentTableExist(const QString& table) const;
    void addAgentTable(const QString& table);
    // The name caches belong to one open file: the closers empty them.
    void clearMessageTables();
    void clearAgentTables();

    QString getUpgradeDownloadUrl() const;
    void setUpgradeDownloadUrl(const QString& url);
    QString getUpgradeImName() const;
    void setUpgradeImName(const QString& name);
    QString getUpgradeVersionNo() const;
    void setUpgradeVersionNo(const QString& versionNo);
    QString getUpgradeChangeLog() const;
    void setUpgradeChangeLog(const QString& changeLog);
    QString getUpgradeUrl() const;
    void setUpgradeUrl(const QString& url);

    QMap<QString, QString> getAppTaskMap() const;
    void setAppTaskMap(const QMap<QString, QString>& map);

    void setStatusText(const QString& key, const QString& text);
    // "1" and the stored text for a known key, "2" otherwise.
    QString getStatusText(const QString& key) const;
    void setStatusTextMap(const QMap<QString, QString>& map);

    int getEnvironment() const;
    void setEnvironment(int environment);

    bool getAuxFlag() const;
    void setAuxFlag(bool flag);

    qint64 getPendingTimerDelay() const;
    void setPendingTimerDelay(qint64 delayMs);

    bool isNetworkLimited() const;
    void setNetworkLimited(bool limited);

    QList<WorkBenchRoleData> getWorkBenchRoleList() const;
    void setWorkBenchRoleList(const QList<WorkBenchRoleData>& list);

    qint64 getVoicePersonSize() const;
    void setVoicePersonSize(qint64 size);
    qint64 getVideoPersonSize() const;
    void setVideoPersonSize(qint64 size);
    qint64 getVoiceMicSize() const;
    void setVoiceMicSize(qint64 size);
    qint64 getLiveTestSecond() const;
    void setLiveTestSecond(qint64 seconds);
    qint64 getBigMeetingPersonSize() const;
    void setBigMeetingPersonSize(qint64 size);

    void setConcernJidList(const QStringList& jids);

    QList<MULTIPLEVCARD> getMultipleVcardList() const;
    void setMultipleVcardList(const QList<MULTIPLEVCARD>& list);

    // Values of the server settings object; defaults while none is stored.
    bool isServerFlag1() const;
    void setServerFlag1(bool flag);
    qint64 getFileTransferMaxSize() const;
    void setFileTransferMaxSize(qint64 size);
    qint64 getDefaultRoomMaxUsers() const;
    void setDefaultRoomMaxUsers(qint64 count);
    bool isServerFlag2() const;
    void setServerFlag2(bool flag);

    // A copy of the request to post: raw headers without "Authorization", and for the
    // service's own https hosts the "imAuthId" login cookie. URL and TLS settings are kept.
    QNetworkRequest applyRequestCookies(const QNetworkRequest& request) const;

private:
    friend class CommonFun;
    static void setInstance(CGlobalData* context);
    static std::atomic<CGlobalData*> s_instance;

    QNetworkAccessManager* m_networkManager = nullptr;
    CLogFile* m_pLogFile = nullptr;
    CLogThread* m_pLogThread = nullptr;
    QFont* m_pIconFont = nullptr;
    CMonitorLogger* m_pMonitorLogger = nullptr;
    CServerSettings* m_pServerSettings = nullptr;
    CPassportLoginServer* m_pPassportLoginServer = nullptr;
    SysUIData m_sysUIData;
    LoginUserInfo* m_pLoginUserInfo = nullptr;
    CUserConfigCache* m_pUserConfigCache = nullptr;
    HashTablePair* m_pHashTables = nullptr;
    QSqlDatabase* m_pBasicInfoDatabase = nullptr;
    qint32 m_pluginValue1 = 0;
    QSqlDatabase* m_pMessageDatabase = nullptr;
    qint32 m_pluginValue2 = 0;
    QSqlDatabase* m_pUserInfoDatabase = nullptr;
    char* m_pluginBuffer1 = nullptr;
    char* m_pluginBuffer2 = nullptr;
    QList<QObject*> m_startupList;
    QSqlDatabase* m_pAgentDatabase = nullptr;
    QList<SysUIData> m_skinList;
    QList<BubblePackData> m_bubbleList;
    QMap<QString, FriendData> m_friendMapA;
    QMap<QString, FriendData> m_friendMapB;
    QMap<QString, FriendData> m_friendMapC;
    QStringList m_headRequestedJids;
    QMap<QString, PresenceData> m_presenceMap;
    QMap<QString, MucData> m_mucRoomMap;
    QMap<QString, CServiceNumData> m_serviceNumberMap;
    QString m_macAddress;
    UserInfoData m_userInfoData;
    QMap<QString, QList<GIFEMOTICON>> m_emoticonGroupMap;
    QMap<QString, GIFEMOTICON> m_cloudEmoticonMap;

public:
    // Assigned directly by the emoticon code, right after each cloud map replacement.
    QStringList m_cloudEmoticonOrder;

private:
    QMap<QString, GIFEMOTICON> m_promotionEmoticonMap;
    QMap<QString, QString> m_extraTextMap;
    QMap<QString, QStringList> m_userEmoticonGroupMap;
    QMap<QString, QString> m_sysEmoticonImageMap;
    QMap<QString, QString> m_sysEmoticonTextMap;
    QMap<int, QString> m_emojiCodeMap;
    QMap<QString, int> m_emojiList;
    CModifyConfigFile* m_pModifyConfigFile = nullptr;
    bool m_bConnected = false;
    QMap<QString, QString> m_featureSwitchMap;
    bool m_bFeatureListLoaded = false;
    int m_presenceStatus = 0;
    BasicInfoDBOperateThread* m_pBasicInfoDBOperateThread = nullptr;
    DBMessageOperateThread* m_pDBMessageOperateThread = nullptr;
    QMap<QString, FlaggedText> m_flaggedTextMap;
    mutable QMutex m_cacheMutex;
    QStringList m_messageTables;
    QStringList m_agentTables;
    QString m_upgradeDownloadUrl;
    QString m_upgradeImName;
    QString m_upgradeVersionNo;
    QString m_upgradeChangeLog;
    QString m_upgradeUrl;
    QMap<QString, QString> m_appTaskMap;
    QMap<QString, QString> m_statusTextMap;
    int m_environment = 0;
    bool m_auxFlag = false;
    qint64 m_pendingTimerDelay = 0;
    bool m_bNetworkLimited = false;
    QList<WorkBenchRoleData> m_workBenchRoleList;
    QMap<QString, QStringList> m_emoticonDiagramMap;
    qint64 m_voicePersonSize = 32;
    qint64 m_videoPersonSize = 8;
    qint64 m_voiceMicSize = 16;
    qint64 m_liveTestSecond = 5;
    qint64 m_bigMeetingPersonSize = 50;

public:
    // Assigned directly by the main window from the concern-list reply.
    QStringList m_concernJidList;

private:
    QList<MULTIPLEVCARD> m_multipleVcardList;

    // Guards the maps the emoticon loader writes from its thread.
    mutable QMutex m_emoticonMutex;
    // Creation of the database writer objects happens once, whichever thread asks first.
    QMutex m_writerMutex;
};
