#pragma once

#include <QDir>
#include <QObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/FlaggedText.h"
#include "records/BubblePackData.h"
#include "records/ContactData.h"
#include "records/HtmlPictureInfo.h"
#include "records/MucData.h"
#include "records/MultipleVcardData.h"
#include "records/ServiceNumData.h"
#include "records/SysUIData.h"
#include "records/WorkBenchData.h"

class BasicInfoDBOperateThread;
class CGlobalData;
class CModifyConfigFile;
class QPixmap;
class QColor;
class QFont;
class QSize;
class QDate;
class QDateTime;
class QFontMetrics;
class QWidget;
class QIODevice;
class QPoint;
class QRect;
class CUserConfigCache;
class DBMessageOperateThread;
class IMessageLookup;
class MessageData;

// Static helpers shared by the shell and its plugins. Most of them read the
// published context and answer a fixed default while none is published.
class CommonFun : public QObject
{
    Q_OBJECT

public:
    // Nothing needs an instance; plugins may still make one to parent it.
    explicit CommonFun(QObject* parent = nullptr);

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

    // The path to write or delete name at in folder: the folder resolved to its canonical
    // path, name reduced to a plain file name; empty when the folder does not exist, no
    // name is left, or the target is a symbolic link (which would carry the write or
    // delete elsewhere).
    static QString writableChildPath(const QString& folder, const QString& name);
    // Writes a file through writableChildPath and a save file (complete before it replaces
    // an older one; never through a link); returns the path written, or empty.
    static QString saveFileInFolder(const QString& folder, const QString& name,
                                    const std::function<bool(QIODevice*)>& write);
    // Deletes a file through writableChildPath; false when refused or failed.
    static bool removeFileInFolder(const QString& folder, const QString& name);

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

    // ---- text ----
    // Display units: U+4E00..U+9FA5 count 2 per UTF-16 unit, everything else 1.
    // escapeHtmlLt and escapeHtmlAngles are for element text only; text from outside
    // that goes into attributes or anywhere else gets QString::toHtmlEscaped.
    static QString escapeHtmlLt(const QString& text);
    static QString escapeHtmlAngles(const QString& text);
    static QString unescapeHtml(const QString& text);
    // Body of a script string literal (either quote style), without the quotes.
    static QString escapeJsString(const QString& text);
    // A complete JSON string literal, quotes included: the form for values put into scripts.
    static QString toJsonString(const QString& text);
    static void newlineToBr(QString& text);
    static void blanksToNbsp(QString& text);
    static void htmlToPlainText(QString& text);
    static QString toPlainOrEscaped(const QString& text);
    static void textToParagraphs(QString& text);
    // Every forbidden file-name character becomes "_".
    static QString replaceListedWords(const QString& text);
    static bool containsLetter(const QString& text);
    static bool isAllDigits(const QString& text);
    static bool checkTextMinLength(const QString& text, int minIdeographs);
    static bool listContains(const QString& list, const QString& separator, const QString& item);
    static int getDisplayLength(const QString& text);
    // At most 8 display units, then "...".
    static QString elideText(const QString& text);
    static QString truncateByDisplayLength(const QString& text, int maximum);
    // unitsPerLine <= 0 returns the text unchanged.
    static QString wrapTextByCharCount(const QString& text, int unitsPerLine);
    // maximumLines 0 means no limit; a cut text ends in "...".
    static QString wrapTextByWidth(int width, QString text, const QFontMetrics& metrics,
                                   int maximumLines);
    // lines: in the maximum (0 no limit), out the number of lines produced.
    static QString wrapTextByWidthCounted(int width, QString text, const QFontMetrics& metrics,
                                          int* lines);
    // Fits text to the label's width and fixes its height; false when plain text fits
    // on one line (height untouched).
    static bool getParagraphMargin(const QString& text, QWidget* label, QString* result,
                                   int maximumLines);
    static QString normalizeDialNumber(const QString& text);
    static QString removeNumberSeparators(const QString& text);
    static QString getTextInitials(const QString& text);
    // "#34BB9C" -> "52,187,156".
    static QString hexColorToRgbText(const QString& color);
    static QString makePairKey(const QString& a, const QString& b);
    static QString quoteText(const QString& text);
    static QString scrambleText(const QString& text);

    // ---- time and size ----
    // Timestamps are milliseconds since the epoch as text; date-time texts are
    // "yyyy-MM-dd hh:mm:ss" or "yyyy-MM-dd hh:mm:ss.zzz". The forms taking now compare
    // against that local time instead of the clock.
    static QString formatMsgTime(const QString& msTimestamp);
    static QString formatMsgTime(const QString& msTimestamp, const QDateTime& now);
    // Never negative: an event later than now reads as just now.
    static QString getRelativeTimeText(const QString& msTimestamp);
    static QString getRelativeTimeText(const QString& msTimestamp, const QDateTime& now);
    static QString formatDateTime(const QString& dateTime);
    static QString formatDateTime(const QString& dateTime, const QDateTime& now);
    static QString formatDayAndTime(const QString& dateTime);
    static QString formatDayAndTime(const QString& dateTime, const QDateTime& now);
    static QString formatShortDateTime(const QString& dateTime);
    static QString formatShortDateTime(const QString& dateTime, const QDateTime& now);
    // end "-1" gives the start alone.
    static QString formatTimeRange(const QString& start, const QString& end);
    static QString trimSeconds(const QString& dateTime);
    static bool isDateBefore(const QDate& reference, const QDate& date, bool excludeSameDay);
    static bool isNotLater(const QDateTime& reference, const QDateTime& value);
    static QString formatDuration(qint64 seconds);
    static QString formatDurationText(qint64 seconds);
    // Units of 1024, no blank: "512B", "1.5KB", "1MB".
    static QString formatFileSize(qint64 bytes);
    static QString formatAverageSpeed(const unsigned int& bytes, const int& seconds);
    // Bytes per second, capped at 15 MB/s; 0 when start is 0 or now is not later.
    static qint64 calcSpeed(qint64 startMs, qint64 nowMs, qint64 bytes);
    static QString formatSpeed(qint64 startMs, qint64 nowMs, qint64 bytes);
    // True when a is older than b; with equal leading parts the longer one is newer.
    static bool compareVersion(const QString& a, const QString& b);
    static QString padNumber(int number);
    // Uniform in [0, bound); 0 for a bound of 0 or less.
    static qint64 getRandomNumber(qint64 bound);
    static QString getSequenceNumber();
    static QString getPrefixedSequenceNumber();
    static QString createUuidBase64();
    static QString getVersion();
    static QString getProductShowName();

    // ---- xml tables ----
    // "Name" attributes of the grandchildren of ProvinceWeath.xml beside the program.
    static QStringList getProvinceNames();
    static QStringList getProvinceNames(const QString& path);
    // Header map (the container's first four nodes), then one map per later node.
    static QList<QMap<QString, QString>> readXmlTable(const QString& path);

    // ---- dpi ----
    // Logical DPI of the desktop: the VEMBRO_DPI environment variable when it holds a
    // positive number, else the primary screen's once a QGuiApplication exists, else 96.
    static int getLogicalDpi();
    // Sets the widget's font point size to DpiScale::scaleValue of it (fonts sized in
    // pixels are left alone).
    static void scaleWidgetFont(QWidget* widget);

    // ---- crypto ----
    // Base64 of the RSA (PKCS #1 v1.5) encryption of the text's UTF-8 bytes with the
    // current environment's public key; empty on any failure, which callers must treat
    // as a failed encryption. Texts of 128 characters or more are refused.
    static QString rsaEncryptByPublicKey(const QString& plainText);
    // The same with a given PEM public key (SubjectPublicKeyInfo).
    static QString rsaEncryptText(const QString& pemKey, const QString& plainText);
    // The decrypted bytes of a base64 cipher text read as UTF-8; empty on failure.
    static QString rsaDecryptText(const QString& pemPrivateKey, const QString& base64Cipher);
    // Upper-case hexadecimal digests of the text's UTF-8 bytes.
    static QString getMd5(const QString& text);
    static QString getSha1(const QString& text);

    // ---- system ----
    // Distribution and architecture of the machine: "<name> 64bit" or "<name> 32bit".
    static QString getSystemVersion();
    // Windows edition tests: any Linux counts as a later, non-server system.
    static bool isVistaOrLater();
    static bool isWindowsServer();
    // False as well when it cannot be told (no X display, another window system).
    static bool isFullScreenAppRunning();
    // Whole seconds without keyboard or mouse input; 0 when it cannot be told.
    static int getIdleTime();
    // This process's CPU use, in percent of the whole machine, since the previous call;
    // 0 on the first call.
    static int getProcessCpuUsage();
    // The same for any process, each sampled on its own; -1 on the first call for a
    // process, when it cannot be read or when no time has passed.
    static int getCpuUsageOfProcess(int processId);
    // Resident memory of this process and the machine's physical memory, in KiB
    // (0 when unreadable).
    static qint64 getProcessMemory();
    static qint64 getMemoryStatus();
    // Free space of the path's volume in MiB; 20000 when it cannot be read.
    static qint64 getDiskFreeMegabytes(const QString& path);
    // "程序崩溃，AddrPC_Offset=<pc>AddrFrame.Offset=<frame>" from the context a SA_SIGINFO
    // handler receives; empty for null. It allocates: not for use inside the handler.
    static QString formatCrashAddress(const void* signalContext);

    static QString getLocalIpAddress();
    // Hardware address of the first named interface that is neither loopback nor all
    // zeros; empty when there is none.
    static QString queryMacAddress();
    // The context's cached address, filled by queryMacAddress on first use; empty
    // without a context.
    static QString getMacAddress();

    // Centres the widget on the available area of the screen under the mouse cursor.
    static void moveToScreenCenter(QWidget* widget);
    // Keeps at least 10 pixels of the window on the primary screen's available area.
    static QPoint clampToDesktop(int x, int y, const QRect& window);
    static QWidget* getTopLevelWidget(QWidget* widget);
    // Windows of this process only: other programs' windows cannot be seen here.
    static bool isUnownedVisibleWindow(quintptr windowId);
    static quintptr findProcessMainWindow(int processId);
    // Waits (without blocking the event loop) up to about 10 s for the window to
    // appear, then centres it on the screen under the cursor.
    static void centerWindowLater(const QString& title);
    static void centerProcessWindowLater(int processId, void* context);
    // Opens the mail program for the valid addresses among the given ones; when that
    // fails, the OA portal.
    static void sendMailTo(const QStringList& addresses);

    // Wide text to GBK and back; each stops before the first character the other side
    // cannot hold.
    static std::string wstringToString(const std::wstring& text);
    static std::wstring stringToWstring(const std::string& text);

    // ---- emoticon codes ----
    // Forwarders to EmoCommon.
    static QString getFaceImage(QString code);
    static QString getFaceCode(QString path);
    static QString convertFaceToHtml(QString text, bool useSize, qint64 size, int maxFaces = -1);
    static QString convertFaceHtmlToText(QString html);
    static QString convertFaceToText(QString text);
    // Emoji codes ("/:ej" + letters and digits + ":") become characters; a code that the
    // emoji list does not know stays as it is.
    static void emojiCodesToChars(QString& text);
    // Emoji characters become codes, only for content types 1, 2, 4 and 36 (U+263B is
    // left alone); true when the text changed.
    static bool emojiCharsToCodes(MessageData* message);
    static bool isEmojiCode(const QString& text);
    // 0 for a text that is not an emoji code.
    static int getEmojiCodePoint(const QString& text);
    static bool hasEmojiCode(int codePoint);
    static QString getEmojiCode(int codePoint);
    // UTF-16 surrogates of a code point from U+10000.
    static void toSurrogatePair(int codePoint, unsigned short& high, unsigned short& low);

    // ---- message html ----
    // The stores that answer a message's sequence: the message database and the
    // customer-service database register themselves; null unregisters.
    static void setMessageLookup(IMessageLookup* lookup);
    static void setAgentMessageLookup(IMessageLookup* lookup);
    // Web addresses (http, https, www.) become "web://urllink//" anchors carrying style;
    // a text without one is left exactly as it was. Pass HTML-escaped text.
    static void convertUrlToLink(QString& text, const QString& style);
    // Links of a message in the current skin's colour; plain text is HTML-escaped first.
    static QString formatMessageHtml(const QString& text, bool plain);
    // Mention anchors become spans in the user's chat text colour; "" without a context.
    static QString colorMentionLinks(const QString& html);
    // Local pictures of a message's body, in page order. Only files inside the signed-in
    // user's picture folders are listed; sources naming "Emotion" only with keepEmoticons.
    static QStringList getImageListFromHtml(const QString& html, bool keepEmoticons);
    // Picture records keyed by picture name; chat ids starting "KFCNL" read missing
    // sequences from the customer-service store.
    static QMap<QString, HtmlPictureInfo> getImageInfoMapFromHtml(const QString& html,
                                                                 const QString& chatId);

    // ---- skin ----
    // The current skin record; the first call with a context fills and stores the
    // built-in default "ThemeGreen". Without a context: an empty record.
    static SysUIData getSysUIData();
    // Replaces the current record, but only once it has been filled (see getSysUIData).
    static void setSysUIData(const SysUIData& data);
    // The context's icon font, else the program's own icon font file at pixel size 12;
    // when that file is missing, the application font at pixel size 12.
    static QFont getIconFont();
    // Icon-font characters drawn centred in the colour on a transparent picture;
    // pixelSize is designed for 96 DPI and scaled here.
    static QPixmap getIconFontPixmap(const QString& glyph, const QColor& colour,
                                     const QSize& size, int pixelSize);
    static QString getStatusIconGlyph(int kind, int variant);
    // Picture of session group 0..3; any other index gives the first.
    static QString getSessionGroupIcon(qint64 index);
    // The current skin's chat background at the size of the screen under the cursor.
    static QPixmap getChatBackgroundPixmap();
    // The source stretched to size: 10-pixel corners stay, the middle bands stretch.
    static QPixmap paintNineSlice(const QSize& size, const QPixmap& source);
    // Folder of the watermark pictures in the data location (ends with "/"); created
    // when missing. Empty when there is no data location.
    static QString getWatermarkDir();
    // Writes (or keeps, when its MD5 matches the one stored in the user's settings) the
    // transparent slanted-text watermark at path; true when a valid picture is there.
    static bool createTextWatermark(const QString& path, const QString& note, const QString& name);
    // Background picture of the current skin (or of agent windows) in the watermark
    // folder, drawn anew when missing or changed; empty when no picture can be placed.
    static QString getWatermarkBackground(const QString& name, const QString& note, bool agent);

    // ---- images ----
    // "png", "jpg", "jpeg", "bmp", "gif".
    static QStringList getImageSuffixList();
    // Filter text of a picture file dialog with the given format first; "" for others.
    static QString getImageFileFilter(const QString& suffix);
    // By the first bytes: 1 BMP, 2 JPEG (JFIF), 3 GIF, 4 PNG, 0 anything else.
    static int detectImageType(const QByteArray& data);
    // A picture that does not load under its name is copied to the name with its real
    // suffix (a free name when that one holds another file), the copy is verified and
    // only then the old file removed; true when path now names the new file. An
    // unreadable file sets path to the default head image and answers false.
    static bool checkImageFile(QString& path);
    // The path of the picture under its real suffix (copied and verified there; the old
    // file removed only with removeOriginal); path itself when nothing needs changing or
    // the copy fails; fallback when the file cannot be read.
    static QString getImageRealSuffix(const QString& path, const QString& fallback,
                                      bool removeOriginal);
    static QString getImageSuffixFromContent(const QString& path);
    // The picture cut to a circle of the diameter (null for a diameter below 1).
    static QPixmap getRoundPixmap(const QString& path, int diameter);
    static QPixmap roundPixmap(const QPixmap& pixmap, int diameter);
    static QPixmap getRoundImagePixmap(const QString& path, int diameter);
    // The picture cut to a rounded rectangle of the size.
    static QPixmap getRoundedRectPixmap(const QString& path, const QSize& size, int radius);
    static QPixmap roundedRectPixmap(const QPixmap& pixmap, const QSize& size, int radius);
    static QPixmap getTopicMaskPixmap(const QString& path, int size);
    // Centre-cropped and scaled down to fit the box; a small picture is never enlarged.
    // Null for a box without area.
    static QPixmap getScaledPixmap(const QString& path, const QSize& box);
    // A size x size file-type icon for the file name, cached in the data location's
    // "icon" folder; the program's "unknown.png" when no icon is found.
    static QString getFileIconPath(const QString& fileName, int size);
    static QPixmap getFileIconPixmap(const QString& fileName);
    // Icon of a cloud-disk entry (48 pixels when large, else 16), cached in the data
    // location's "CloudIcon" folder by its suffix.
    static QPixmap getCloudFileIcon(const QString& name, bool large, bool folder);
    // The desktop's icon for an existing file or folder (MIME type and icon theme),
    // 48 or 16 pixels; null when there is none.
    static QPixmap getSystemFileIcon(const QString& path, bool large);

    // ---- records support ----
    // Lower-case full pinyin of the whole text (CChCharacterToPP).
    static QString toFullPinyin(const QString &text);

};
