#pragma once

#include <QDir>
#include <QObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/FlaggedText.h"
#include "records/BubblePackData.h"
#include "records/ContactData.h"
#include "records/MucData.h"
#include "records/MultipleVcardData.h"
#include "records/ServiceNumData.h"
#include "records/SysUIData.h"
#include "records/WorkBenchData.h"

class BasicInfoDBOperateThread;
class CGlobalData;
class CModifyConfigFile;
class QPixmap;
class QSize;
class CUserConfigCache;
class DBMessageOperateThread;

// Static helpers shared by the shell and its plugins. Most of them read the
// published context and answer a fixed default while none is published.
class CommonFun : public QObject
{
public:
    // ---- context ----
    // Publishes the context that CGlobalData::instance() and every forwarder use.
    static void setGlobalData(CGlobalData* context);

    // Forwarders to the context. Without one, getters answer null, false, 0, an empty
    // text or container, or a default record, and setters do nothing.
    static BasicInfoDBOperateThread* getBasicInfoDBOperateThread();
    static DBMessageOperateThread* getDBMessageOperateThread();
    static CUserConfigCache* getUserConfigCache();
    static void setUserConfigCache(CUserConfigCache* cache);

    // The month folder ("yyyyMM") of the per-user settings cache, read through the reader
    // that the cache installs; empty without a context, a cache or a reader.
    using MonthDirReader = QString (*)(const CUserConfigCache* cache);
    static void setMonthDirReader(MonthDirReader reader);
    static QString getCurrentMonthDir();

    static UserInfoData getUserInfoData();
    static void setUserInfoData(const UserInfoData& data);
    static QList<SysUIData> getSkinList();
    static QList<BubblePackData> getBubbleList();
    static QList<MULTIPLEVCARD> getMultipleVcardList();
    static void setMultipleVcardList(const QList<MULTIPLEVCARD>& list);
    static QList<WorkBenchRoleData> getWorkBenchRoleList();
    static void setWorkBenchRoleList(const QList<WorkBenchRoleData>& list);
    static int getPresenceStatus();
    static void setPresenceStatus(int status);
    static bool isConnected();
    static void setConnected(bool connected);
    static bool isNetworkLimited();
    static void setNetworkLimited(bool limited);
    static bool getAuxFlag();
    static void setAuxFlag(bool flag);
    static char* getPluginBuffer1();
    static char* getPluginBuffer2();
    static void releasePluginBuffer1();
    static void releasePluginBuffer2();
    static void addHeadRequestedJid(const QString& jid);
    static QStringList getHeadRequestedJids();

    static QMap<QString, FriendData> getFriendMapA();
    static void setFriendMapA(const QMap<QString, FriendData>& map);
    static QMap<QString, FriendData> getFriendsA(const QStringList& jids);
    static QMap<QString, FriendData> getFriendMapB();
    static void insertFriendB(const QString& jid, const FriendData& data);
    static void updateFriendB(const QString& jid, const FriendData& data);
    static QMap<QString, FriendData> getFriendMapC();
    static void setFriendMapC(const QMap<QString, FriendData>& map);
    static void insertFriendC(const QString& jid, const FriendData& data);
    static void updateFriendC(const QString& jid, const FriendData& data);

    static PresenceData getPresence(const QString& jid);
    static QMap<QString, PresenceData> getPresences(const QStringList& jids);
    static void setPresenceMap(const QMap<QString, PresenceData>& map);
    static void clearPresenceMap();

    static QMap<QString, MucData> getMucRoomMap();
    static QMap<QString, MucData> getMucRooms(const QStringList& roomJids);
    static void mergeMucRooms(const QMap<QString, MucData>& rooms);
    static void resetMucRoomFlags(const QString& roomJid);
    // The cached room's limit, else the server default, else 1500.
    static int getRoomMaxUsers(const QString& roomJid);

    static QMap<QString, CServiceNumData> getServiceNumberMap();
    static QMap<QString, CServiceNumData> getServiceNumberMapByKeys(const QStringList& codes);
    static void mergeServiceNumbers(const QMap<QString, CServiceNumData>& services);

    static QMap<QString, FlaggedText> getFlaggedTextMap();
    static void setFlaggedTextMap(const QMap<QString, FlaggedText>& map);
    static void setStatusText(const QString& key, const QString& text);
    static QString getStatusText(const QString& key);
    static void setStatusTextMap(const QMap<QString, QString>& map);

    static bool isServerFlag1();
    static void setServerFlag1(bool flag);
    static bool isServerFlag2();
    static void setServerFlag2(bool flag);
    static qint64 getFileTransferMaxSize();
    static void updateServerSetting(qint64 fileTransferMaxSize);
    static void setDefaultRoomMaxUsers(qint64 count);

    // ---- identity ----
    // Environment index of the context: 0 production, 1 SIT, 2 PRE; 0 without one.
    static int currentEnvironment();
    // Index named by the first argument holding "/SysEnvironment:" (exact, case-sensitive).
    static int environmentFromArguments(const QStringList& arguments);

    // Fields of the login record; empty texts and false without a context or record.
    static QString getUserId();
    static QString getXmppDomain();
    static QString getCompanyCode();
    static bool getLoginUserFlag();
    static char getRoomWatermarkStatus();
    static void setRoomWatermarkStatus(char status);
    static bool getSingleSessionWatermark();
    static void setSingleSessionWatermark(bool on);
    static bool getLoginFlag1();
    static bool getLoginFlag2();
    static bool getLoginFlag3();
    static bool getLoginFlag4();
    static bool getLoginFlag5();
    static bool getLoginFlag6();
    static bool getLoginFlag7();
    static QString getLoginText1();
    static void setLoginText1(const QString& text);
    static QString getLoginText2();

    // JIDs and session ids. A one-to-one session id is the two user ids joined
    // by "_", the smaller first; a group chat's session id is its room id.
    static QString getFullJid(const QString& id);
    static QString getJidUser(const QString& jid);
    static bool isRoomJid(const QString& id);
    static bool isKfChannelJid(const QString& id);
    static bool startsWithKfChannel(const QString& id);
    static QString makeSessionId(const QString& otherId);
    static QString makeSessionIdFromJid(const QString& jid);
    static QString getPeerIdFromSessionId(const QString& sessionId);
    static bool isKfChannelSession(const QString& sessionId);
    static bool isRoomId(const QString& id);
    static bool isKfSessionId(const QString& sessionId);
    static QString getPeerOfKfSessionId(const QString& sessionId);
    static QString getKfChannelOfSessionId(const QString& sessionId);
    static bool isRobotAccount(const QString& id);
    static bool isVideoRoomId(const QString& id);

    // Per-environment names and face-service identifiers.
    static QString getTgcCookieName();
    static QString getRememberCookieName();
    static QString getLoginFlagHeaderName();
    static QString getFaceAppId();
    static QString getFaceAppSecret();   // never log it
    static QString getFaceGroupId();

    // ---- feature switches ----
    // Forwarders to the context; without one: false, "", nothing, and the
    // initial limits 32, 16, 8, 50 and 5.
    static bool isFeatureEnabled(int feature);
    static QString getFeatureValue(int kind);
    static void setFeatureSwitchMap(const QMap<QString, QString>& features);
    static qint64 getVoicePersonSize();
    static void setVoicePersonSize(qint64 size);
    static qint64 getVoiceMicSize();
    static void setVoiceMicSize(qint64 size);
    static qint64 getVideoPersonSize();
    static void setVideoPersonSize(qint64 size);
    static qint64 getBigMeetingPersonSize();
    static void setBigMeetingPersonSize(qint64 size);
    static qint64 getLiveTestSecond();
    static void setLiveTestSecond(qint64 seconds);

    // ---- data folders ----
    // The user's Documents folder with forward slashes; computed on every call.
    static QString getDocumentsPath();
    // Per-environment places under Documents (1 SIT, 2 PRE, anything else production).
    // None of them creates a folder or a file.
    static QString getAppDataDir();
    static QString getFilesRootDir();
    static QString getIMInfoIniPath();
    static QString getVersionIniPath();
    // The program's writable data folder (absolute): logs, emoji packets, icon caches.
    static QString getDataLocation();

    // Last path component of an outside name; empty for "", "." and "..".
    static QString plainFileName(const QString& name);
    // True when path, once cleaned, lies inside folder.
    static bool isPathInside(const QString& path, const QString& folder);
    // name reduced to a plain file name and joined to folder; empty when nothing is
    // left or the result would lie outside folder. Use it for every outside name.
    static QString safeChildPath(const QString& folder, const QString& name);
    // Creates the folder with all missing parents; true when it exists afterwards.
    static bool makePath(const QString& path);

    // Emoji-packet cache of the signed-in user, under getDataLocation(); the folder is
    // created when missing. Empty when the packet id or file name is not a plain name.
    static QString getDesignEmotionDir(const QString& packetId);
    static QString getEmojiPacketBackgroundDir(const QString& packetId, const QString& fileName);
    static QString getEmojiPacketCoverDir(const QString& packetId, const QString& fileName);
    static QString getEmojiPacketDiagramDir(const QString& packetId, const QString& fileName);

    // File helpers. Failures answer "", false or 0.
    static QString getFileUrl(const QString& path);
    // Opens the folder of path in the desktop's file manager.
    static bool showInExplorer(QString path);
    // Opens the file with its desktop handler; refuses executables and scripts.
    static bool openFile(QString path);
    // 0 missing file, 1 not opened, 2 opened.
    static int openFileByUrl(QString path);
    static quint64 getDiskFreeSpace(QString path);
    // GBK-decoded contents in order; an unreadable file gives an empty text in its place.
    static QStringList readTextFiles(QStringList paths);
    // Upper-case hex digests of a file's content; "" when it cannot be read.
    static QString getFileMd5(QString path);
    static QString getFileSha1(QString path);
    static QString getFileLastModified(QString path);
    static QString getFileSizeText(QString path);
    static QString getFileName(QString path);
    // Relative icon path ("images/icon/...") for the file's suffix.
    static QString getFileTypeIcon(QString path);
    // characters receives the comma-separated forbidden characters for a message.
    static bool isValidFileName(QString path, QString& characters);
    static bool copyDirectory(QDir source, QDir target, bool overwrite);

    // Per-user picture folders: absolute and relative ("../<user folder>/...") forms,
    // with "<subDir>/" appended when subDir is given (as a rule the month folder).
    static QString getPicRecPath(QString subDir);
    static QString getPicRecRelativePath(QString subDir);
    static QString getPicFavoritePath(QString subDir);
    static QString getPicFavoriteRelativePath(QString subDir);
    static QString getPicDingMsgPath(QString subDir);
    static QString getPicDingMsgRelativePath(QString subDir);
    static QString getPicDuuMsgPath(QString subDir);
    static QString getPicDuuMsgRelativePath(QString subDir);
    static QString getDynamicPath(QString subDir);
    static QString getDynamicRelativePath(QString subDir);
    // Makes the month folder of the received pictures; clears the month when it cannot.
    static void createPicRecMonthDir();
    // Exact match against the built-in avatar names.
    static bool isSystemAvatarName(const QString& name);
    // Local file of a head-image or icon name (no existence check); the default head
    // picture for an empty name or when no folder is known.
    static QString getAvatarPath(const QString& name);
    // Head-image folder of the loaded user (ends with "/"); before a user is loaded,
    // the folder given to setHeadImageDir.
    static QString getHeadImageDir();
    static void setHeadImageDir(const QString& dir);
    // kind 0 avatar, 1 "hf" picture, 2 "hs" picture; text is only tested for emptiness.
    static QString getHeadImagePathByKind(QString name, int kind, QString text);
    // Saves the head image of jid into the head-image folder and removes the user's older
    // ones; returns the saved path, or "" when it could not be saved.
    static QString saveHeadImage(const QString& jid, const QPixmap& pixmap, const QSize& size,
                                 const QString& suffix);

    // ---- settings ----
    // Reads an INI file (UTF-8) anew on every call; the default when the key, the file or
    // the path is missing. Not ordered after queued writes: use the Sync write for that.
    static QVariant getConfigValue(const QString& path, const QString& key,
                                   const QVariant& defaultValue);
    static bool isConfigKeyExist(const QString& path, const QString& key);
    // Writes through the settings writer. Store kind 1 is an INI file; any other kind is the
    // registry stand-in, the path naming the registry key. Before the writer exists, or
    // once it has stopped, the write happens at once in the caller's thread.
    static void setConfigValueAsync(const QString& path, const QString& key,
                                    const QVariant& value, int nType);
    // One request for all pairs (one open, one flush); an empty map does nothing.
    static void setConfigValuesAsync(const QString& path, const QMap<QString, QVariant>& values,
                                     int nType);
    // On disk when it returns, after every write queued before it.
    static void setConfigValuesSync(const QString& path, const QMap<QString, QVariant>& values,
                                    int nType);
    static void removeConfigKeyAsync(const QString& path, const QString& key, int nType);
    // The writer held by the context; null without one.
    static CModifyConfigFile* getModifyConfigFile();
    // Drains and deletes the writer; later writes happen at once.
    static void releaseModifyConfigFile();

    // "/languageSetting/language" of newIMInfo.ini, else the locale rule.
    static QString getLanguage();
    // Chinese with Hong Kong or Taiwan gives "zh_TW", anything else "zh_CN"
    // (QLocale::Language and QLocale::Country values).
    static QString languageFromLocale(int language, int country);
    // Version.ini "ThisVersion/thisversion" and the registry value "ThisVersion".
    static void setThisVersion(const QString& version);
    // Copies the older machine-wide file into the new one (one queued request), turning
    // long room JIDs ("conference." + oldRoomServerHost()) into short ones ("c.im").
    static void loadRoomMsgSetting(const QString& oldIniPath, const QString& newIniPath);
    static QString oldRoomServerHost();
    // Start-up, right after the writer is stored in the context: migrates IMInfo.ini when
    // newIMInfo.ini does not exist yet, and queues the message-file defaults that
    // newIMInfo.ini lacks.
    static void seedMachineSettings();
    // Start-up, after seedMachineSettings: the settings cache learns the message-file root
    // and is stored in the context. Returns the cache.
    static CUserConfigCache* startUserConfigCache();

    // ---- records support ----
    // Lower-case full pinyin through the converter that the contacts layer
    // installs; without one the text is only lower-cased.
    using PinyinConverter = QString (*)(const QString &text);
    static void setPinyinConverter(PinyinConverter converter);
    static QString toFullPinyin(const QString &text);

};
