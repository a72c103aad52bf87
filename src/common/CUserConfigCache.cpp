/*
 * Fills the in-memory copy of one user's settings and works out the folders and database paths
 * that belong to that user. loadMsgFileSavePath settles the message root first, then
 * loadUserConfig joins the user's folder to it, reads newConfig.ini through one snapshot and turns
 * its texts into members. Corrections found while reading are only collected; they go to the
 * settings writer after the snapshot has ended. The constructor also hands CommonFun a reader
 * function, through which it gets the month folder from the cache.
 */
#include "common/CUserConfigCache.h"
#include "common/SettingsFile.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

// Passed to CommonFun as a plain function pointer, so CommonFun can read the member with only a
// forward declaration of this class. The cache must not be null, as it is dereferenced directly.
QString monthDirOf(const CUserConfigCache* cache)
{
    return cache->m_strMonthDir;
}

} // namespace

CUserConfigCache* CUserConfigCache::instance()
{
    // Nothing here deletes the object, so it outlives the static objects destroyed at exit and
    // pointers to it stay valid until the process ends.
    static CUserConfigCache* s_instance = new CUserConfigCache;
    return s_instance;
}

// The files root is taken once, here, and depends on the current environment. That environment
// must be settled before the first call of instance(), or the fallback root and the default
// receive folder belong to another one.
CUserConfigCache::CUserConfigCache()
    : m_strFilesRootDir(CommonFun::getFilesRootDir())
{
    CommonFun::setMonthDirReader(&monthDirOf);
}

CUserConfigCache::~CUserConfigCache() = default;

// A missing key arrives as an invalid QVariant and gives an empty text. "SGk=" gives "Hi".
QString CUserConfigCache::decodeBase64Text(const QVariant& value)
{
    return QString::fromUtf8(QByteArray::fromBase64(value.toString().toLatin1()));
}

// Gives one result per item, empty ones included, so positions match the stored list.
QStringList CUserConfigCache::decodeBase64List(const QStringList& list)
{
    QStringList decoded;
    decoded.reserve(list.size());
    for (const QString& item : list)
        decoded.append(QString::fromUtf8(QByteArray::fromBase64(item.toLatin1())));
    return decoded;
}

void CUserConfigCache::loadMsgFileSavePath()
{
    // A machine-wide file that is no regular file is read as missing.
    SettingsFile::Snapshot file(CommonFun::getIMInfoIniPath());
    // QSettings drops the leading slash, so "/msgSetting/SaveToRoot" is the key SaveToRoot in the
    // section msgSetting. A missing key reads as empty.
    const auto text = [&file](const char* key) { return file.settings().value(QLatin1String(key)).toString(); };
    m_strSaveToRoot = text("/msgSetting/SaveToRoot");
    m_strSaveToMyDoc = text("/msgSetting/SaveToMyDoc");
    m_strSaveToMyChosen = text("/msgSetting/SaveToMyChosen");
    const QString root = text("/msgSetting/msgfilepath");
    // With no stored path the environment's own files root is used, so the message root is empty
    // only when both are.
    m_strMsgFileRoot = root.isEmpty() ? m_strFilesRootDir : root;

    // Only the folder creation uses the absolute form; m_strMsgFileRoot keeps the path as stored.
    // An empty root creates nothing.
    const QString absoluteRoot = QFileInfo(m_strMsgFileRoot).absoluteFilePath();
    if (!m_strMsgFileRoot.isEmpty())
        CommonFun::makePath(absoluteRoot);
}

void CUserConfigCache::loadUserConfig(const QString& userDirName)
{
    m_strMonthDir = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMM"));
    // The folder name becomes part of every per-user path: a plain name only.
    m_strUserDirName = CommonFun::plainFileName(userDirName);

    // Without a user name or a root the per-user paths are emptied, so none is left over from an
    // earlier user. With root "/data" and user "42" the settings file is "/data/42/newConfig.ini".
    const bool haveUser = !m_strUserDirName.isEmpty() && !m_strMsgFileRoot.isEmpty();
    m_strUserDataDir = haveUser ? m_strMsgFileRoot + QLatin1Char('/') + m_strUserDirName : QString();
    m_strDesignHeadImageDir =
        haveUser ? m_strUserDataDir + QStringLiteral("/designHeadImage/") : QString();
    m_strDataLocation = CommonFun::getDataLocation();
    m_strConfigIniPath = haveUser ? m_strUserDataDir + QStringLiteral("/newConfig.ini") : QString();
    // Shared by all users under the root, so it needs the root but no user name.
    m_strUsersInfoIniPath = m_strMsgFileRoot.isEmpty()
                                ? QString()
                                : m_strMsgFileRoot + QStringLiteral("/allusers/usersInfo.ini");
    m_strIMInfoIniPath = CommonFun::getIMInfoIniPath();
    m_strLocalDataDbPath =
        haveUser ? QFileInfo(m_strUserDataDir + QStringLiteral("/localDataNew.db")).absoluteFilePath()
                 : QString();
    m_strBasicInfoDbPath =
        haveUser ? QFileInfo(m_strUserDataDir + QStringLiteral("/basicInfo.db")).absoluteFilePath()
                 : QString();

    // Built on the files root, not on m_strMsgFileRoot: a message root chosen in msgfilepath does
    // not move this default.
    const QString defaultRecPath =
        m_strFilesRootDir + QLatin1Char('/') + m_strUserDirName + QStringLiteral("/fileRec");
    // Gathers corrected values during the read, so they go out as one request at the end.
    QMap<QString, QVariant> pending;
    QString transFilePathToStore;

    {
        // Without a path every member takes its value for a missing key.
        SettingsFile::Snapshot file(m_strConfigIniPath);
        // The return also skips both writes below. The paths set above already belong to the new
        // user at this point.
        if (file.failed()) {
            // Its values are unknown, not missing: taken as missing, the defaults written back
            // would replace the user's own. The members keep what they hold.
            IMLOG_WARN << "CUserConfigCache::loadUserConfig: " << m_strConfigIniPath
                       << " could not be read; settings left as they were" << "\n";
            return;
        }
        const auto value = [&file](const QString& key, const QVariant& defaultValue = QVariant()) {
            return file.settings().value(key, defaultValue);
        };
        const auto text = [&value](const char* key) {
            return value(QLatin1String(key)).toString();
        };
        // QVariant turns a missing key, an empty text, "0" and "false" into false, and any other
        // text into true.
        const auto flag = [&value](const char* key) { return value(QLatin1String(key)).toBool(); };

        m_strAutoLogin = text("/basicSetting/autoLogin");
        m_strAutoLunch = text("/basicSetting/autoLunch");
        m_strAutoLoginStatu = text("/basicSetting/autoLogin_statu");
        m_strMainWindowWarn = text("/basicSetting/mainwindowWarn");
        m_strHideMainWindow = text("/basicSetting/hideMainWindow");
        m_strCloseMainWindow = text("/basicSetting/closeMainWindow");
        m_strCloseVoice = text("/basicSetting/closeVoice");
        m_strOpenUnClosedDialog = text("/basicSetting/openUnColsedDialog");
        m_strAllowShaked = text("/msgSetting/allowShaked");
        m_strChangeToAway = text("/statusSetting/ChangeToAway");
        m_strAwayMinute = text("/statusSetting/awayMinute");
        m_strChangeToBusy = text("/statusSetting/ChangeToBusy");
        m_strIsAutoReply = text("/statusSetting/IsAutoReply");
        m_strAutoReplyStr = decodeBase64Text(value(QStringLiteral("/statusSetting/NewAutoReplyStr")));
        m_autoReplyList = decodeBase64List(
            value(QStringLiteral("/statusSetting/NewAutoReplyList")).toStringList());
        m_strFastReplyStr = decodeBase64Text(value(QStringLiteral("/statusSetting/NewFastReplyStr")));
        m_fastReplyList = decodeBase64List(
            value(QStringLiteral("/statusSetting/NewFastReplyList")).toStringList());
        m_strCatchMsgHotkey = text("/hotkeySetting/CatchMsgHotkey");
        m_strCutPictureHotKey = text("/hotkeySetting/CutPictureHotKey");
        m_strSendMsgFastkey = text("/hotkeySetting/SendMsgFastkey");
        // The default lives in memory only; the file keeps its missing or empty value.
        if (m_strSendMsgFastkey.isEmpty())
            m_strSendMsgFastkey = QStringLiteral("Enter");
        // Only the exact text "0" switches this off; a missing key or anything else counts as "1".
        m_strSnapHide = text("/hotkeySetting/SnapHide") == QLatin1String("0") ? QStringLiteral("0")
                                                                                : QStringLiteral("1");
        m_strNailSnapHide = text("/hotkeySetting/NailSnapHide") == QLatin1String("0")
                                ? QStringLiteral("0")
                                : QStringLiteral("1");
        m_strAllAllowed = text("/safeSetting/allAllowed");
        m_strSomeAllowed = text("/safeSetting/someAllowed");
        m_strAllForbidden = text("/safeSetting/allForbidden");
        m_strAlwaysCloseAllDialog = text("/basicSetting/alwaysCloseAllDialog");
        m_strNotAllIMUser = text("/basicSetting/notAllIMUser");
        m_strHaveExistFriend = text("/basicSetting/haveExistFriend");

        m_strChatFontFamily = text("/chatFontSetting/fontfamily");
        m_bChatFontBold = flag("/chatFontSetting/isbold");
        m_bChatFontItalic = flag("/chatFontSetting/isitalic");
        m_bChatFontUnderline = flag("/chatFontSetting/hasunderline");
        // A missing or unreadable colour text gives an invalid QColor, which users of the member
        // can tell by isValid().
        m_chatFontColor = QColor(text("/chatFontSetting/textcolor"));
        m_strAgentChatFontFamily = text("/agentChatFontSetting/fontfamily");
        m_bAgentChatFontBold = flag("/agentChatFontSetting/isbold");
        m_bAgentChatFontItalic = flag("/agentChatFontSetting/isitalic");
        m_bAgentChatFontUnderline = flag("/agentChatFontSetting/hasunderline");
        m_agentChatFontColor = QColor(text("/agentChatFontSetting/textcolor"));
        m_nNeedHide = value(QStringLiteral("/HideSetting/NeedHide"), 0).toInt();

        m_strMsgSync = text("/msgSetting/msgSync");
        const QString airBubble = text("/msgSetting/airBubbleMode");
        // On by default: missing or "1" is on, any other text is off. The room switch below is the
        // opposite, on only for "1".
        m_bAirBubbleMode = airBubble.isEmpty() || airBubble == QLatin1String("1");
        m_bShowAllRoom = text("/msgSetting/showAllRoom") == QLatin1String("1");
        // Only "false", the text QSettings writes for a false bool, clears this; a user without
        // the key counts as opening for the first time.
        m_bFirstOpenBurn = text("/BurnMsg/FirstOpenBurn") != QLatin1String("false");
        m_bFirstReadBurnMsg = text("/BurnMsg/FirstReadBurnMsg") != QLatin1String("false");
        const QString notAutoSort = text("/msgSetting/NotAutoSort");
        // The key says the reverse of the member: a stored "1" gives false, while missing or "0"
        // gives true.
        m_bAutoSort = notAutoSort.isEmpty() || notAutoSort == QLatin1String("0");
        m_bFirstRecallMsg = text("/RecallMsg/FirstRecallMsg") != QLatin1String("false");
        const QString synchro = text("/msgSetting/SynchroMode");
        // Off when missing or "0"; any other text, even "false", is on.
        m_bSynchroMode = !synchro.isEmpty() && synchro != QLatin1String("0");
        // The key's spelling is part of the stored format; changing it would make a stored choice
        // read as missing, which means on.
        const QString sessionGroup = text("/msgSetting/EnableSeesionGroup");
        m_bEnableSessionGroup = sessionGroup.isEmpty() || sessionGroup == QLatin1String("1");
        m_strRemoteAllow = text("/basicSetting/remoteAllow");
        m_strPasterType = text("/basicSetting/pasterType");

        // Received files: a stored folder that has gone is replaced by the default one.
        const QString transFilePath = text("/msgSetting/transfilepath");
        // "0" counts as no folder chosen, the same as an empty value.
        if (!transFilePath.isEmpty() && transFilePath != QLatin1String("0")) {
            // isDir() is also false for a path that names a file, so that is replaced as well.
            if (QFileInfo(transFilePath).isDir()) {
                m_strTransFilePath = transFilePath;
            } else {
                m_strDefaultFileRecPath = defaultRecPath;
                m_strTransFilePath = defaultRecPath;
                transFilePathToStore = defaultRecPath;
            }
        } else {
            // No folder was chosen, so the default is used without being stored and the key stays
            // unset.
            m_strDefaultFileRecPath = defaultRecPath;
            m_strTransFilePath = defaultRecPath;
        }

        QString fontSize = text("/chatFontSetting/fontsize");
        if (fontSize.isEmpty())
            fontSize = QStringLiteral("14");
        m_dChatFontSize = fontSize.toDouble();
        // A one-time move from 12 to 14. A stored 12 without the marker becomes 14 and the marker
        // is written; a 12 chosen later is then kept. A size of 16 without the marker stays 16 and
        // gets no marker.
        if (m_dChatFontSize == 12 && !flag("/chatFontSetting/fontSizeRewrited")) {
            m_dChatFontSize = 14;
            pending.insert(QStringLiteral("/chatFontSetting/fontsize"), 14);
            pending.insert(QStringLiteral("/chatFontSetting/fontSizeRewrited"), true);
        }

        m_dAgentChatFontSize = value(QStringLiteral("/agentChatFontSetting/fontsize")).toDouble();
        // Broader than the chat font above: without the marker any stored size, say 20, and a
        // missing one become 14. Once the marker is set the stored size is taken as it is.
        if (!flag("/agentChatFontSetting/fontSizeRewrited")) {
            m_dAgentChatFontSize = 14;
            pending.insert(QStringLiteral("/agentChatFontSetting/fontsize"), 14);
            pending.insert(QStringLiteral("/agentChatFontSetting/fontSizeRewrited"), true);
        }

        // A missing or empty choice becomes "1" in the member and is queued for the file; a stored
        // "0" stays "0".
        const auto privacy = [&](const char* key, QString& member) {
            member = text(key);
            if (member.isEmpty()) {
                member = QStringLiteral("1");
                pending.insert(QLatin1String(key), member);
            }
        };
        privacy("/privacySetting/CanSearch", m_strCanSearch);
        privacy("/privacySetting/CanViewCompanyInfo", m_strCanViewCompanyInfo);
        privacy("/privacySetting/CanViewMobile", m_strCanViewMobile);
    }

    // Through the writer, so it cannot overtake or be overtaken by queued writes.
    if (!transFilePathToStore.isEmpty()) {
        QMap<QString, QVariant> store;
        store.insert(QStringLiteral("/msgSetting/transfilepath"), transFilePathToStore);
        // Store kind 1 is an INI file. The call returns once the replaced folder is on disk, ahead
        // of the queued request below.
        CommonFun::setConfigValuesSync(m_strConfigIniPath, store, 1);
    }
    // Queued only, so the file can lag behind the members, which already hold these values. With
    // nothing collected the empty map does nothing.
    CommonFun::setConfigValuesAsync(m_strConfigIniPath, pending, 1);
}
