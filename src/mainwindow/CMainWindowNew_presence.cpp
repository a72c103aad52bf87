/*
 * Keeps the user's presence in step between the window, the tray, the plugins and the server,
 * through login, lost links, manual choices and sign-in from another device. Signals from the
 * relay and the tray enter through connectPresenceSignals; loginSuccess settles the status after a
 * login, slot_IsConnected paints it, and choosePresence handles a choice from the menu or tray.
 * Two number scales meet here: show types (0 offline, 1 online, 2 away, 4 busy) and window
 * statuses (1 online, 2 away, 3 busy, 5 offline), so a value must be converted before it crosses
 * over. The status members are shared by these paths, and a relogin relies on them being set
 * before the login result arrives.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "appcore/PluginManager.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/ModuleIds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "ctrls/VcardHeadLabel.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBConcernJidList.h"
#include "db/DBFriendInfo.h"
#include "db/DBLoginInfo.h"
#include "http/CHttpSubmitLog.h"
#include "http/HttpGetVcardByMobile.h"
#include "http/HttpMgr.h"
#include "notify/SystemTrayManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <climits>

namespace {

// Paths are relative to the application directory. The %1 is filled with the skin theme name only
// when a pixmap is loaded, so the stored template outlives a theme change.
const char kOnlineIcon[] = "/Resources/Images/MainWindow/kvOnline_%1.png";
const char kAwayIcon[] = "/Resources/Images/MainWindow/kvAway_%1.png";
const char kBusyIcon[] = "/Resources/Images/MainWindow/kvBusy_%1.png";
const char kOfflineIcon[] = "/Resources/Images/MainWindow/kvOffline_%1.png";

// Four hours: 4 x 60 x 60 x 1000 ms.
const int kAutoUpdateMs = 14400000;

// Window status before a login → the show type to restore; -1 keeps the event's.
int restoredShowType(int statusBefore)
{
    // The saved value may be on either scale: loginSuccess stores busy as window status 3,
    // choosePresence as show type 4, and both must come back as 4. Offline (5) returns as online.
    // The 6 stored by slot_pActOffline falls to the default, so the show type of the login event
    // is used.
    switch (statusBefore) {
    case 1:
    case 5:
        return 1;
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    default:
        return -1;
    }
}

// Show type → window status; unknown show types read as online.
int windowStatusOf(int showType)
{
    // Busy is the pair to watch: show type 4 is window status 3, while show type 3 reads as away
    // (2).
    switch (showType) {
    case 0:
        return 5;
    case 2:
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 1;
    }
}

QString iconTemplate(const char* relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

// The signed-in user's settings file, under the message-file root; empty without a root.
QString userConfigPath()
{
    // A missing cache or an empty user name also gives an empty path, which slot_IsConnected
    // treats as no saved meeting.
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    const QString user = CommonFun::plainFileName(CommonFun::getUserId());
    if (!cache || cache->m_strMsgFileRoot.isEmpty() || user.isEmpty())
        return QString();
    return QFileInfo(cache->m_strMsgFileRoot).absoluteFilePath() + QLatin1Char('/') + user
           + QStringLiteral("/newConfig.ini");
}

} // namespace

// Meant to run once per window: the connections are not unique, so a second call would make each
// slot run twice per signal.
void CMainWindowNew::connectPresenceSignals()
{
    MainSignalSender* relay = MainSignalSender::getInstance();
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    connect(relay, &MainSignalSender::signal_isConnected, this, &CMainWindowNew::slot_IsConnected);
    // Only two flags are written, so it may run in the emitting thread.
    connect(relay, &MainSignalSender::signal_disConnectNet, this, &CMainWindowNew::slot_disconnectnet,
            Qt::DirectConnection);
    connect(relay, &MainSignalSender::signal_changeSocketError, this, &CMainWindowNew::slot_changeSocketError);
    connect(relay, &MainSignalSender::signal_login, this, &CMainWindowNew::slot_login);
    connect(relay, &MainSignalSender::signal_logout, this, &CMainWindowNew::slot_logout);
    connect(relay, &MainSignalSender::signal_loggerChanged, this, &CMainWindowNew::slot_loggerChanged);
    connect(relay, &MainSignalSender::signal_myProfileReceived, this, &CMainWindowNew::slot_setMyProfileData);
    // The tray follows the window: its tool tip comes after the window has taken the profile.
    connect(relay, &MainSignalSender::signal_myProfileReceived, tray, &SystemTrayManager::slot_setSystemToolTip);
    connect(relay, &MainSignalSender::signal_UpdateFrdHead, this, &CMainWindowNew::slot_updateFrdHead);
    connect(tray, &SystemTrayManager::signal_pAct1, this, &CMainWindowNew::slot_pActOnline);
    connect(tray, &SystemTrayManager::signal_pAct2, this, &CMainWindowNew::slot_pActAway);
    connect(tray, &SystemTrayManager::signal_pAct3, this, &CMainWindowNew::slot_pActBusy);
    connect(tray, &SystemTrayManager::signal_pAct5, this, &CMainWindowNew::slot_pActOffline);
}

// The status held before the login wins over the one in the event. With a saved status of 2 and an
// event saying 1, the user comes back as away: show type 2, status 2.
void CMainWindowNew::loginSuccess(int showType)
{
    // After a lost socket the value noted for the relogin counts; otherwise the last saved one
    // does.
    const int statusBefore = m_isSocketError ? m_statusBeforeRelogin : m_statusSaved;
    IMLOG_INFO << "entry loginSuccess,ePcShowType:" << showType << "nBeforeStatus" << statusBefore << "\n";
    const int restored = restoredShowType(statusBefore);
    if (restored >= 0)
        showType = restored;
    // Show types outside 0 to 4 give window status 1, but showType itself is passed on unchanged
    // to the tray and setMyStatus.
    const int status = (showType < 0 || showType > 4) ? 1 : windowStatusOf(showType);

    m_isOffline = false;
    MainEventProcess::setMyStatus(showType);
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    tray->setLoggerChanged(false);
    tray->loginFinished(showType);

    // These must be set before slot_IsConnected(true) is called further down, because it chooses
    // the icon from m_statusNow.
    m_statusShown = status;
    m_statusNow = status;
    m_statusForPlugins = status;
    m_statusSaved = status;
    CommonFun::setPresenceStatus(status);
    showMyName();

    if (!isVisible()) {
        showNormal();
        activateWindow();
        if (m_isFirstLogin)
            setRememberedSize();
    }
    // A login that follows a lost socket also runs the connected path here, which repaints the
    // icon, restarts the update timer and queries the concern list again.
    if (m_isSocketError) {
        m_isSocketError = false;
        slot_IsConnected(true);
    }
    if (!m_isFirstLogin)
        startNetworkLimitCheck();
    MainEventProcess::sendLoginSuccessChat();
    HttpMgr::instance()->getCloudPromotionEnable();
    submitSkinData();
    showOnlineDocDot();
    runLoginSuccessExtras();

    // The list is filled by slot_getVcardByMobileFinish, so a login after a failed fetch asks
    // again while a filled list is kept.
    if (CommonFun::getMultipleVcardList().isEmpty())
        requestMyVcardsByMobile();
    IMLOG_INFO << "exit fun loginSuccess " << "\n";
}

// Every begin() that succeeds must be matched by one endVcardCall, whether the request finishes or
// the login has expired. Otherwise the call would count as running and later asks would not start.
void CMainWindowNew::requestMyVcardsByMobile()
{
    // Plugins may push this ask in storms: one call runs, the rest fold into one after it.
    if (!m_vcardCall.begin())
        return;
    const QString user = CommonFun::getUserId();
    const FriendData me = DBFriendInfo::getFriendInfoByJid(user, user);
    // The window holds the call only until its one report.
    auto* request = new HttpGetVcardByMobile(this);
    // Connected before the lambda below, and slots run in the order of connection: the list is
    // stored before the call is ended and a folded ask may start the next request.
    connect(request, &HttpGetVcardByMobile::signal_OnRequestFinish, this,
            &CMainWindowNew::slot_getVcardByMobileFinish);
    connect(request, &HttpGetVcardByMobile::signal_OnRequestFinish, this,
            [this, request] { endVcardCall(request, true); });
    // An expired login is not asked again.
    connect(request, &CHttpPlainRequest::signal_UserOverdue, this, [this, request] { endVcardCall(request, false); });
    request->getVcardByMobile(me.getVcard().getMobile());
}

void CMainWindowNew::endVcardCall(QObject* request, bool fetchAgain)
{
    // Deleted later, not at once, because this runs inside a signal of the request itself.
    request->deleteLater();
    // end() stands first so that the call is released even when fetchAgain is false; the other
    // order would skip it.
    if (m_vcardCall.end() && fetchAgain)
        requestMyVcardsByMobile();
}

void CMainWindowNew::slot_getVcardByMobileFinish(bool bSuccess, int, QList<MULTIPLEVCARD> resultList,
                                                 const QString&)
{
    // A failed fetch leaves the earlier list in place.
    if (bSuccess)
        CommonFun::setMultipleVcardList(resultList);
}

// Handles both directions of the link. The connected half restores the icon and tray from
// m_statusNow and restarts the periodic work; the other half shows offline but leaves m_statusNow
// alone, so that a reconnect can bring the same status back.
void CMainWindowNew::slot_IsConnected(bool connectednow)
{
    IMLOG_INFO << "entry slot_IsConnected(bool connectednow),connectednow:" << connectednow << "m_statusNow"
               << m_statusNow << "\n";
    CommonFun::setConnected(connectednow);
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    if (connectednow) {
        // Starting a timer that already runs begins its interval anew, so repeated connects do not
        // stack updates.
        m_autoUpdateTimer->start(kAutoUpdateMs);
        CGlobalData* global = CGlobalData::instance();
        const qint64 pending = global ? global->getPendingTimerDelay() : 0;
        if (pending != 0) {
            // The low 32 bits, as milliseconds a timer can take.
            const quint32 low = quint32(quint64(pending) & 0xffffffffu);
            m_delayedUpdateTimer->setSingleShot(true);
            // A QTimer takes an int, so larger values are capped: 3000000000 becomes 2147483647.
            m_delayedUpdateTimer->start(int(qMin<quint32>(low, INT_MAX)));
            // The delay is used up here; a later reconnect would otherwise arm the timer again.
            global->setPendingTimerDelay(0);
        }
        m_isloggerChange = false;
        m_isSocketError = false;
        m_isOffline = false;
        m_wasConnected = true;
        m_ignoreSavedGeometry = false;

        lblStatus->setPixmap(QPixmap());
        // Offline is the starting point, so any status other than 1, 2 or 3 ends up with the
        // offline icon and tray value 0.
        const char* icon = kOfflineIcon;
        int trayValue = 0;
        switch (m_statusNow) {
        case 1:
            icon = kOnlineIcon;
            trayValue = 1;
            break;
        case 2:
            icon = kAwayIcon;
            trayValue = 2;
            break;
        case 3:
            icon = kBusyIcon;
            // The tray counts in show types, where busy is 4, not the window's 3.
            trayValue = 4;
            break;
        default:
            break;
        }
        // Compares addresses, not text: icon still points at the offline array only if no case
        // matched. Status 3 gives the busy icon, tray value 4 and a shown status of 3; status 5
        // gives 5.
        m_statusShown = icon == kOfflineIcon ? 5 : m_statusNow;
        showStatusIcon(QLatin1String(icon));
        tray->setStatus(trayValue);
        tray->loginFinished(trayValue);

        const QString configPath = userConfigPath();
        const QString meetId = configPath.isEmpty()
                                   ? QString()
                                   : CommonFun::getConfigValue(configPath, QStringLiteral("/Meeting/meetid"), QString())
                                         .toString();
        // A meeting id left in the user's settings brings the plugin up on connect, loading it
        // first if needed, and hands it that id.
        if (!meetId.isEmpty()) {
            PluginManager* plugins = PluginManager::getInstance();
            if (plugins->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)))
                plugins->loadPluginDllInst(QStringLiteral("Lorvick.dll"));
            MainEventProcess::sendLorvickConnection(meetId);
        }

        // "-1" marks a version not read yet. It is replaced by the stored time from the database,
        // so that the query names the version already held.
        if (m_concernVersion == QLatin1String("-1"))
            m_concernVersion = DBConcernJidList::getLastTime(CommonFun::getUserId());
        HttpMgr::instance()->queryConcernPeopleList(m_concernVersion);
        runConnectionExtras(true);
        IMLOG_INFO << "exit slot_IsConnected(bool connectednow  if)" << "\n";
        return;
    }

    m_statusShown = 5;
    m_ignoreSavedGeometry = true;
    m_isOffline = true;
    showStatusIcon(QLatin1String(kOfflineIcon));
    tray->setStatus(0);
    slot_showMessageCount(0);
    if (m_autoUpdateTimer->isActive())
        m_autoUpdateTimer->stop();
    // Only the first drop after a connection is announced; further disconnect reports find
    // m_wasConnected down and skip both messages.
    if (m_wasConnected) {
        m_wasConnected = false;
        MainEventProcess::notifyConnectionRestored();
        MainEventProcess::sendBrelinConnection(false);
    }
    rememberGeometry();
    runConnectionExtras(false);
    IMLOG_INFO << "exit slot_IsConnected(bool connectednow  else)" << "\n";
}

// Connected directly, so this may run outside the GUI thread: it must not touch widgets, timers or
// anything else bound to the window's thread. Clearing m_isFirstLogin makes the next loginSuccess
// start the network limit check.
void CMainWindowNew::slot_disconnectnet(bool connected)
{
    m_isFirstLogin = false;
    m_isSocketError = !connected;
}

void CMainWindowNew::slot_changeSocketError()
{
    m_isSocketError = false;
}

// The template is stored before statusIconPixmap is called, since that call may replace it with
// the offline one. With a theme named blue, the away template loads kvAway_blue.png.
void CMainWindowNew::showStatusIcon(const QString& relativeTemplate)
{
    m_statusIconPath = QCoreApplication::applicationDirPath() + relativeTemplate;
    lblStatus->setPixmap(statusIconPixmap(m_statusIconPath.arg(m_skinThemeName, 0, QLatin1Char(' '))));
}

void CMainWindowNew::rememberGeometry()
{
    m_savedPos = pos();
    m_savedSize = QSize(width(), height());
}

// The passed path counts only while the session is online. Otherwise the offline icon is returned
// and m_statusIconPath is changed to match, whichever icon the caller asked for.
QPixmap CMainWindowNew::statusIconPixmap(const QString& path)
{
    if (!MainEventProcess::isOnline()) {
        m_statusIconPath = iconTemplate(kOfflineIcon);
        return QPixmap(m_statusIconPath.arg(m_skinThemeName, 0, QLatin1Char(' ')));
    }
    // At a scale of 1 the image is used as it is; at other scales it is drawn at 12 scaled units.
    if (DpiScale::scaleReal(1.0) == 1.0)
        return QPixmap(path);
    return CommonFun::getRoundPixmap(path, DpiScale::scaleValue(12));
}

void CMainWindowNew::onHttpLoginFailed(const QString& strErrorCode, const QString&, const QString&, const QString&)
{
    IMLOG_INFO << "entry fun CMainWindowNew::onHttpLoginFailed(). strErrorCode = " << strErrorCode << "\n";
    // Other error codes are only logged. While one notice is up, further failures add no second
    // one.
    if (strErrorCode == QLatin1String("loginPassportByWrongParam") && !m_loginNoticeDialog) {
        auto* dialog = new BaseDialogEx(nullptr, tr("tip"), tr("reloginbecauseofexpiredaccount"), 180, 6, 0);
        m_loginNoticeDialog = dialog;
        // Modal, but opened with show(), so this slot returns at once and the answer arrives
        // through the two signals.
        dialog->setModal(true);
        connect(dialog, &BaseDialogEx::signal_OkBtnClicked, this, &CMainWindowNew::slot_backToLoginWindow);
        connect(dialog, &BaseDialogEx::signal_CloseBtnClicked, this, &CMainWindowNew::slot_closeLoginNoticeDlg);
        dialog->show();
        dialog->activateWindow();
    }
    IMLOG_INFO << "exit fun CMainWindowNew::onHttpLoginFailed()." << "\n";
}

BaseDialogEx* CMainWindowNew::loginNoticeDialog() const
{
    return m_loginNoticeDialog;
}

// Forgetting the dialog is what lets the next failed login open a new one.
void CMainWindowNew::slot_closeLoginNoticeDlg()
{
    m_loginNoticeDialog = nullptr;
}

// Does nothing unless a runner has been set; the boxes themselves are opened by their callers.
void CMainWindowNew::runMessage(ErrorMessage* box)
{
    if (m_messageRunner)
        m_messageRunner(box);
}

void CMainWindowNew::slot_LoginTip(QString text)
{
    // One tip box: a later tip replaces the text of the one up.
    if (!m_loginTipBox) {
        m_loginTipBox = new ErrorMessage(QString(), QStringLiteral("确定"), this);
        m_loginTipBox->setAttribute(Qt::WA_DeleteOnClose);
    }
    ErrorMessage* box = m_loginTipBox;
    box->fillErrorMsg(tr("tip"), text);
    // Returns at once and blocks only the parent window, so events keep being handled while the
    // tip is up.
    box->open();
    // The box is the timer's context object: if it is destroyed before the timer fires, the lambda
    // is dropped and never sees a dead pointer.
    if (m_messageRunner)
        QTimer::singleShot(0, box, [this, box] { runMessage(box); });
}

void CMainWindowNew::submitLoginTypeLog(int loginType)
{
    IMLOG_INFO << "entry CMainWindowNew::submitLoginTypeLog():" << loginType << "\n";
    auto* log = new CHttpSubmitLog(nullptr);
    log->submitLoginTypeLog(loginType);
    IMLOG_INFO << "exit CMainWindowNew::submitLoginTypeLog()" << "\n";
}

// The menu is built on first use and kept; it owns the four actions.
void CMainWindowNew::showPresenceMenu()
{
    if (!m_presenceMenu) {
        m_presenceMenu = new CMenuEx(this);
        m_presenceMenu->setMenuStyle(2);
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        m_actOnline = new QAction(tr("online"), m_presenceMenu);
        m_actAway = new QAction(tr("leave"), m_presenceMenu);
        m_actBusy = new QAction(tr("busy"), m_presenceMenu);
        m_actOffline = new QAction(tr("offline"), m_presenceMenu);
        for (QAction* action : {m_actOnline, m_actAway, m_actBusy, m_actOffline}) {
            m_presenceMenu->addAction(action);
            // Connected before the tray's slot, so the window has handled the choice by the time
            // the tray updates its tool tip.
            connect(action, &QAction::triggered, this, &CMainWindowNew::slot_changePresenceStatus);
            connect(action, &QAction::triggered, tray, &SystemTrayManager::slot_setSystemToolTip);
        }
    }
    const QPoint at = lblStatus->mapToGlobal(QPoint(0, lblStatus->height()));
    // A set runner takes the place of exec(), which would block here until the menu closes.
    if (m_menuRunner)
        m_menuRunner(m_presenceMenu, at);
    else
        m_presenceMenu->exec(at);
}

void CMainWindowNew::slot_changePresenceStatus()
{
    // sender() is set only during a signal call, so a plain call to this slot changes nothing.
    QObject* action = sender();
    if (!action)
        return;
    if (action == m_actOnline)
        slot_pActOnline();
    else if (action == m_actAway)
        slot_pActAway();
    else if (action == m_actBusy)
        slot_pActBusy();
    else if (action == m_actOffline)
        slot_pActOffline();
}

void CMainWindowNew::slot_pActOnline()
{
    IMLOG_INFO << "entry CMainWindowNew::slot_pActOnline()" << "\n";
    choosePresence(1, 1, 1);
    IMLOG_INFO << "exit CMainWindowNew::slot_pActOnline()" << "\n";
}

void CMainWindowNew::slot_pActAway()
{
    choosePresence(2, 2, 2);
}

void CMainWindowNew::slot_pActBusy()
{
    // Busy differs between the scales: show type 4, window status 3, and 4 as the saved value,
    // which restoredShowType maps back to busy.
    choosePresence(4, 3, 4);
}

// Takes one of three routes. Without a usable session it notes the choice and logs in again; when
// shown as offline it sends the presence and records it for the next connect; otherwise it changes
// icon, tray and server together.
void CMainWindowNew::choosePresence(int showType, int status, int saved)
{
    const bool online = showType == 1;
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    if (m_isloggerChange || m_isSocketError) {
        if (online) {
            IMLOG_INFO << "entry CMainWindowNew::slot_pActOnline()——if (m_isloggerChange||isSocketError)" << "\n";
            // With a lost socket, choosing online works as a reconnect that keeps the last status:
            // 3 is noted as 4, so the user returns as busy. After a sign-in elsewhere without a
            // socket error, online is taken literally.
            if (!m_isSocketError || m_statusForPlugins == 1)
                m_statusBeforeRelogin = 1;
            else if (m_statusForPlugins == 2)
                m_statusBeforeRelogin = 2;
            else if (m_statusForPlugins == 3)
                m_statusBeforeRelogin = 4;
        } else {
            // Noted before the relogin is sent, because loginSuccess reads one of these values
            // when it decides which status to restore.
            m_statusBeforeRelogin = saved;
            m_statusForPlugins = status;
            m_statusSaved = saved;
        }
        MainEventProcess::logout();
        tray->startShakeTimer();
        MainEventProcess::sendReloginWithSettings(m_loginSession.userAccount, m_loginSession.spareText5,
                                                  m_loginSession, false);
        if (online) {
            m_statusSaved = 1;
            m_isloggerChange = false;
        }
    } else if (m_statusShown == 5) {
        if (online)
            IMLOG_INFO << "entry CMainWindowNew::slot_pActOnline()_if (statusNow == 5)" << "\n";
        const PresenceData mine = MainEventProcess::queryPresence(CommonFun::getUserId());
        MainEventProcess::setPresenceStatus(showType, mine.getShowType());
        tray->startShakeTimer();
        m_ignoreSavedGeometry = false;
        // No icon is painted on this route; slot_IsConnected draws it from m_statusNow when it
        // next reports a connection.
        m_statusNow = status;
        m_statusForPlugins = status;
        m_statusSaved = saved;
    } else {
        if (online)
            IMLOG_INFO << "entry CMainWindowNew::slot_pActOnline()_else" << "\n";
        MainEventProcess::setMyStatus(showType);
        showStatusIcon(QLatin1String(online ? kOnlineIcon : showType == 2 ? kAwayIcon : kBusyIcon));
        const PresenceData mine = MainEventProcess::queryPresence(CommonFun::getUserId());
        MainEventProcess::setPresenceStatus(showType, mine.getShowType());
        tray->setStatus(showType);
        tray->loginFinished(showType);
        m_ignoreSavedGeometry = false;
        m_statusShown = status;
        m_statusForPlugins = status;
        m_statusSaved = saved;
    }
    CommonFun::setPresenceStatus(m_statusSaved);
}

// Shows offline in the tray, the badge and the window, tells the server, and stores the window
// size. It does not log out; slot_loggerChanged does that itself afterwards.
void CMainWindowNew::slot_pActOffline()
{
    IMLOG_INFO << "entry slot_pActOffline()" << "\n";
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    tray->setStatus(0);
    tray->loginFinished(0);
    if (m_dynamicBadge && m_dynamicBadge->isVisible())
        m_dynamicBadge->hide();
    MainEventProcess::sendWendrixNotice(true, 0, 0, QString());
    // Lies outside both scales, so the next login takes its show type from the event and not from
    // the earlier choice.
    m_statusSaved = 6;
    rememberGeometry();
    showStatusIcon(QLatin1String(kOfflineIcon));
    MainEventProcess::setPresenceStatus(0, 0);
    m_isFirstLogin = false;
    m_statusShown = 5;
    m_ignoreSavedGeometry = true;
    m_isOffline = true;

    // The size is written only if at least one login account is stored.
    if (!DBLoginInfo::getAllLoginAccount().isEmpty()) {
        int h = height();
        int w = width();
        // A side of one scaled unit means the window has no usable size, so 890 x 620 is taken. A
        // side below five falls back to the normal geometry. At scale 1 a height of 1 gives 620,
        // while a height of 3 gives the normal height.
        if (h == DpiScale::scaleValue(1) || w == DpiScale::scaleValue(1)) {
            h = 620;
            w = 890;
        }
        if (h < DpiScale::scaleValue(5) || w < DpiScale::scaleValue(5)) {
            h = m_normalGeometry.height();
            w = m_normalGeometry.width();
        }
        // Stored without the screen scale, so that the size can be scaled afresh on a screen with
        // another setting.
        CUserConfig::setMainRectSize(QSize(DpiScale::unscaleValue(w), DpiScale::unscaleValue(h)));
        // For a maximised window the chat plugin supplies the left width; otherwise the value
        // already held is written.
        if (m_isMaxWindow)
            m_leftWidth = MainEventProcess::sendBrelinviewLogout();
        CUserConfig::setMainRectLeftWidth(m_leftWidth);
    }
    CommonFun::setPresenceStatus(6);
    IMLOG_INFO << "exit slot_pActOffline()" << "\n";
}

void CMainWindowNew::slot_ReconnectOutMsgTip()
{
    SystemTrayManager::getInstance()->showTimeOutErrorMsg();
}

QString CMainWindowNew::loggedInElsewhereText(const QString& device)
{
    // The device text comes from the server: at most 32 characters, and no run the box's
    // label could not wrap (a long word is cut with an ellipsis).
    constexpr int kDeviceLimit = 32;
    constexpr int kWordLimit = 20;
    // Cutting to one character over the limit first bounds the work for a text of any length.
    // simplified() then turns line breaks and runs of spaces into single spaces, so that the split
    // yields whole words.
    QString shown = device.left(kDeviceLimit + 1).simplified();
    QStringList words = shown.split(QLatin1Char(' '));
    for (QString& word : words) {
        // A single word of 25 letters becomes 19 letters and an ellipsis, 20 characters in all.
        if (word.size() > kWordLimit)
            word = word.left(kWordLimit - 1) + QChar(0x2026);
    }
    shown = words.join(QLatin1Char(' '));
    if (device.size() > kDeviceLimit || shown.size() > kDeviceLimit)
        shown = shown.left(kDeviceLimit - 1) + QChar(0x2026);
    // Shown as rich text.
    return tr("accountLoginInOtherPlace").arg(shown.toHtmlEscaped());
}

// Used both for a new box and for one that is already up, so everything that depends on the device
// must be set again on each call.
void CMainWindowNew::fillLoggedInElsewhereBox(ErrorMessage* box, const QString& device)
{
    box->setBtnText(tr("relogin"), tr("sure"));
    // A cut device text is whole (up to a bound) in the message's tool tip.
    constexpr int kToolTipLimit = 256;
    // The label is found by its object name; without it only the tool tip is lost and the message
    // is still set.
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("msgLabel"))) {
        const QString whole = device.size() > kToolTipLimit ? device.left(kToolTipLimit - 1) + QChar(0x2026) : device;
        // An ellipsis in the text is the sign that something was cut. Without one the tool tip is
        // emptied, which also removes one left by an earlier device. A text of 300 characters is
        // shown as 255 and an ellipsis.
        message->setToolTip(loggedInElsewhereText(device).contains(QChar(0x2026)) ? InertText::toolTip(whole) : QString());
    }
    box->fillConfirmMsg(tr("offlineNotify"), loggedInElsewhereText(device));
}

void CMainWindowNew::slot_loggerChanged(QString strDeviceId)
{
    IMLOG_INFO << "entry slot_loggerChanged()" << "\n";
    // One box however often the service says so: a later notice names its device in the
    // box that is up, and signs out nothing more.
    if (m_loggedInElsewhereBox) {
        fillLoggedInElsewhereBox(m_loggedInElsewhereBox, strDeviceId);
        IMLOG_INFO << "exit slot_loggerChanged(box already up)" << "\n";
        return;
    }
    // Comes before the logout so that the offline presence is sent and the window size stored
    // while the session still stands.
    slot_pActOffline();
    // While this is up, a presence choice goes through a relogin in choosePresence instead of
    // setting the status directly.
    m_isloggerChange = true;
    MainEventProcess::logout();
    auto* box = new ErrorMessage(QString(), QStringLiteral("确定"), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_loggedInElsewhereBox = box;
    fillLoggedInElsewhereBox(box, strDeviceId);
    // finished is emitted while the box still exists, so its accepted flag can be read here. A
    // refusal leaves m_isloggerChange up, and the user can still come back by choosing a presence
    // later.
    connect(box, &QDialog::finished, this, [this, box] {
        if (!box->accepted) {
            IMLOG_INFO << "exit slot_loggerChanged(else)" << "\n";
            return;
        }
        MainEventProcess::sendReloginWithSettings(m_loginSession.userAccount, m_loginSession.spareText5,
                                                  m_loginSession, false);
        m_isloggerChange = false;
        IMLOG_INFO << "exit slot_loggerChanged(isaccptclick)" << "\n";
    });
    // Modal to this window at most, and never a loop of its own: pushes keep flowing.
    box->open();
    if (m_messageRunner)
        QTimer::singleShot(0, box, [this, box] { runMessage(box); });
}

void CMainWindowNew::slot_updateFrdHead(QString jid, QString imgpath)
{
    // Head images of other contacts arrive on the same signal; only the user's own changes the
    // window.
    if (jid == CommonFun::getUserId())
        lblPhoto->setHeadImage(imgpath);
}

void CMainWindowNew::slot_refreshLoginData(QString strCompanyName, QString s2)
{
    MainEventProcess::refreshLoginData(strCompanyName, s2);
}

// Takes the user's own profile into the window and stores what later logins need: photo path,
// account data and last login.
void CMainWindowNew::slot_setMyProfileData()
{
    const UserInfoData me = MainEventProcess::getUserInfoData();
    const VcardInfo card = me.getVcard();
    // Checked first, so that for someone no longer employed the program exits before any name,
    // photo or account is shown or stored.
    if (!card.getIsEmployee()) {
        IMLOG_INFO << "CMainWindowNew::slot_setMyProfileData(),user dimission,用户已离职，直接退出." << "\n";
        slot_exitWithoutNotice();
        return;
    }
    QString name = card.getNickName();
    // Without a nickname, a name already on show is kept. It is taken from the tool tip because
    // the label's text may have been shortened; an empty label falls back to showName().
    if (name.isEmpty())
        name = lblName->text().isEmpty() ? me.showName() : lblName->toolTip();
    const QFontMetrics metrics(lblName->font());
    InertText::plain(lblName);
    // The text is fitted to the title's width less 10 pixels, and the full name stays available in
    // the tool tip.
    lblName->setText(InertText::elided(name, metrics, titleWidget->width() - 10));
    lblName->setToolTip(InertText::toolTip(name));

    // Without a message-file root the path stays empty and the settings writes below are skipped,
    // while the database is still updated.
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    const QString usersIni = cache && !cache->m_strMsgFileRoot.isEmpty()
                                 ? QFileInfo(cache->m_strMsgFileRoot).absoluteFilePath()
                                       + QStringLiteral("/allusers/usersInfo.ini")
                                 : QString();
    QString lastUser;
    const QString photo = card.getPhotoPath();
    if (!photo.isEmpty()) {
        lblPhoto->setHeadImage(MainEventProcess::getHeadImagePath(me.getJid(), photo, 0, QString()));
        if (!usersIni.isEmpty()) {
            CommonFun::setConfigValueAsync(usersIni, QStringLiteral("/accounts/lastpath"), photo, 1);
            lastUser = CommonFun::getConfigValue(usersIni, QStringLiteral("/accounts/lastuser"), QString()).toString();
        }
        if (BasicInfoDBOperateThread* store = BasicInfoDBOperateThread::instance())
            store->upDatePhotoUrl(CommonFun::getUserId(), photo);
    }
    const QString user = CommonFun::getUserId();
    CAllUserInfoDB::saveUser(card.getCompanyCode(), card.getEmployeeCode(), card.getMobile(), user);
    CAllUserInfoDB::setLastLogin(user, card.getMobile());
    if (lastUser.isEmpty() && !usersIni.isEmpty()) {
        CommonFun::setConfigValueAsync(usersIni, QStringLiteral("/accounts/lastuser"), card.getEmployeeCode(), 1);
        CommonFun::setConfigValueAsync(usersIni, QStringLiteral("/accounts/lastenterprise"), card.getCompanyCode(), 1);
    }
}

// Notes the current status in the form restoredShowType expects before logging in again: busy,
// held as 3, is noted as 4. Any other status, such as 5, leaves the earlier note in place.
// loginSuccess uses the note only if m_isSocketError is set by then.
void CMainWindowNew::reloginWithSession()
{
    if (m_statusForPlugins == 1)
        m_statusBeforeRelogin = 1;
    else if (m_statusForPlugins == 2)
        m_statusBeforeRelogin = 2;
    else if (m_statusForPlugins == 3)
        m_statusBeforeRelogin = 4;
    MainEventProcess::sendReloginWithSettings(m_loginSession.userAccount, m_loginSession.spareText5, m_loginSession,
                                              true);
}
