#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

// Snapshot of the signed-in user's settings and folders. The shell and the plugins read
// and write the members directly; everything runs on the GUI thread, without a lock.
// Until loadUserConfig has run, every per-user path is empty.
class CUserConfigCache
{
public:
    // The one instance, created on first use (during start-up, on the GUI thread).
    static CUserConfigCache* instance();

    CUserConfigCache();
    ~CUserConfigCache();
    CUserConfigCache(const CUserConfigCache&) = delete;
    CUserConfigCache& operator=(const CUserConfigCache&) = delete;

    // Reads the message-file settings of newIMInfo.ini and fixes m_strMsgFileRoot.
    // Must run before loadUserConfig: every per-user path hangs off that root.
    void loadMsgFileSavePath();
    // Fixes the per-user paths and reads the user's newConfig.ini in one pass; normalised
    // values and missing defaults are written back.
    void loadUserConfig(const QString& userDirName);

    // Each item's Latin-1 bytes decoded from Base64 and read as UTF-8, order kept.
    static QStringList decodeBase64List(const QStringList& list);
    // The same for one value.
    static QString decodeBase64Text(const QVariant& value);

    QString m_strAutoLogin;
    QString m_strAutoLunch;
    QString m_strAutoLoginStatu;
    QString m_strMainWindowWarn;
    QString m_strHideMainWindow;
    QString m_strCloseMainWindow;
    QString m_strCloseVoice;
    QString m_strOpenUnClosedDialog;
    QString m_strSaveToRoot;
    QString m_strSaveToMyDoc;
    QString m_strSaveToMyChosen;
    QString m_strMsgFileRoot;
    QString m_strTransFilePath;
    QString m_strAllowShaked;
    QString m_strChangeToAway;
    QString m_strAwayMinute;
    QString m_strChangeToBusy;
    QString m_strIsAutoReply;
    QString m_strAutoReplyStr;
    QStringList m_autoReplyList;
    QString m_strFastReplyStr;
    QStringList m_fastReplyList;
    QString m_strCatchMsgHotkey;
    QString m_strCutPictureHotKey;
    QString m_strSendMsgFastkey;
    QString m_strSnapHide;
    QString m_strNailSnapHide;
    QString m_strAllAllowed;
    QString m_strSomeAllowed;
    QString m_strAllForbidden;
    QString m_strAlwaysCloseAllDialog;
    QString m_strNotAllIMUser;
    QString m_strHaveExistFriend;
    QString m_strChatFontFamily;
    bool m_bChatFontBold = false;
    bool m_bChatFontItalic = false;
    double m_dChatFontSize = 0;
    bool m_bChatFontUnderline = false;
    QColor m_chatFontColor;
    QString m_strAgentChatFontFamily;
    bool m_bAgentChatFontBold = false;
    bool m_bAgentChatFontItalic = false;
    double m_dAgentChatFontSize = 0;
    bool m_bAgentChatFontUnderline = false;
    QColor m_agentChatFontColor;
    int m_nNeedHide = 0;
    QString m_strDefaultFileRecPath;
    QString m_strFilesRootDir;
    QString m_strCurrentVersion;
    QString m_strServerVersion;
    QString m_strMsgSync;
    bool m_bAirBubbleMode = false;
    // While true the main window never switches the status to busy by itself.
    bool m_bNoAutoBusy = false;
    bool m_bShowAllRoom = false;
    bool m_bFirstOpenBurn = false;
    bool m_bFirstReadBurnMsg = false;
    bool m_bAutoSort = false;
    bool m_bFirstRecallMsg = false;
    bool m_bSynchroMode = false;
    bool m_bEnableSessionGroup = false;
    QString m_strRemoteAllow;
    QString m_strUserDirName;
    QString m_strUserDataDir;
    QString m_strDataLocation;
    QString m_strConfigIniPath;
    QString m_strUsersInfoIniPath;
    QString m_strIMInfoIniPath;
    QString m_strLocalDataDbPath;
    QString m_strBasicInfoDbPath;
    QString m_strCanSearch;
    QString m_strCanViewCompanyInfo;
    QString m_strCanViewMobile;
    QString m_strDesignHeadImageDir;
    // "yyyyMM" of the month the user was loaded in; the picture caches' sub-folder.
    QString m_strMonthDir;
    QString m_strPasterType;
};
