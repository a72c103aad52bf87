#pragma once

#include "common/CoalescedCall.h"
#include "mainwindow/upGrade.h"
#include "notify/SysMessage.h"
#include "records/ApplicationData.h"
#include "records/DBMessageSave.h"
#include "records/MessageData.h"
#include "records/MultipleVcardData.h"
#include "records/SysUIData.h"
#include "records/CloudUserInfo.h"
#include "records/WorkBenchData.h"
#include "records/ReminderData.h"
#include "records/ServiceNumData.h"
#include "records/CircleData.h"
#include "http/CAnswerReader.h"
#include "http/CDownloadTarget.h"
#include "http/HttpQueryUserJoinApply.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QUrl>
#include <QPoint>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QThread>

#include <functional>

class ActivityWidget;
class BaseDialogEx;
class BaseMainFormEx;
class CDBCheckThread;
class CWaitLoading;
class QDialog;
class CKorvelMailContainer;
class CMacMinMaxButton;
class InnerBrowserWithNoBtn;
class CMenuEx;
class ErrorMessage;
class ContactBtn;
class MucData;
class MyRubberBand;
class QAction;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTimer;
class QFile;
class QNetworkAccessManager;
class QNetworkCookieJar;
class QVBoxLayout;
class TipLabel;
class VcardHeadLabel;

// The shell's one top-level window after login: the left bar with the head picture and the
// navigation buttons, and the stacked page area where the plugins' pages are embedded on
// first use. Frameless: it moves, resizes and maximises itself. Its operations are spread
// over CMainWindowNew_<area>.cpp files. GUI thread only.
class CMainWindowNew : public QMainWindow
{
    Q_OBJECT

public:
    // The one window, created without parent on the first call; it lives until exit.
    static CMainWindowNew* instance();

    explicit CMainWindowNew(QWidget* parent = nullptr);
    ~CMainWindowNew() override;

    // Runs a modal tip dialog and answers its result; tests put a runner of their own.
    using DialogRunner = std::function<int(BaseDialogEx* dialog)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Runs the tools menu at a screen point; tests put a runner of their own.
    using MenuRunner = std::function<void(CMenuEx* menu, const QPoint& at)>;
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

    // Frame and small operations.
    void setStoredText(const QString& text) { m_storedText = text; }
    void shakeWindow();
    int getDynamicNoticeCount() const { return m_dynamicNoticeCount; }
    QString getDynamicNoticeText() const { return m_dynamicNoticeText; }
    bool isEmoticonPickerVisible() const;
    bool isOfflineShown() const { return m_isOffline; }
    int getPresenceStatus() const;

    // Navigation.
    void initNavigationButtons();
    void retranslateTexts();
    // The button id that the shown page stands for.
    int currentButtonId();

    // Geometry.
    void maxMainWindow();
    void setRememberedSize();
    void changeLeftWidth(int mode, int width);
    QRect getGlobalGeometry() const;
    bool isMaxWindow() const { return m_isMaxWindow; }
    int leftWidth() const { return m_leftWidth; }
    QRect normalGeometry() const { return m_normalGeometry; }
    // Remembered at a disconnection; read by setRememberedSize.
    void setSavedGeometry(const QPoint& pos, const QSize& size, bool ignore)
    {
        m_savedPos = pos;
        m_savedSize = size;
        m_ignoreSavedGeometry = ignore;
    }

    // Plugin pages opened on demand.
    void openWorkBenchPage();
    void openFriendPage();
    void showFilesPage(const QString& a, const QString& b);
    void showDynamicPage(const QString& target);
    void showDynamicData(const QByteArray& data, int type);
    void showFavoriteDynamicPage(const QString& target);
    void setPendingDynamicType(int type) { m_pendingDynamicType = type; }
    void addActivityWidget();
    void ignoredEvent4694() {}

    // Browser windows: one mail or portal container per kind (0 mail, 2 online documents,
    // others the portal); only web addresses are loaded.
    void showKorvelMailContainer(int kind, const QString& url);
    // The one in-program browser window, sized (before scaling) and loading the address.
    void openInnerBrowserPage(int height, int width, const QString& url);
    InnerBrowserWithNoBtn* innerBrowser() const;
    CKorvelMailContainer* mailContainer(int kind) const;
    // Mail windows open at once; past it the one used longest ago is reused.
    static constexpr int kMailWindowLimit = 4;
    QList<QNetworkCookie> cookieList() const { return m_cookieList; }

    // Relays to the chat and friend pages.
    void gotoChat(const QString& jid, bool b1, bool b2);
    void relayToChatPage4800(const QString& text);
    void relayToChatPage4419(const QString& s1, const QString& s2, const QStringList& list);
    void relayToChatPage5064();
    void relayToChatPage4382(MucData* muc);
    void relayToChatPage4252(const QString& s1, const QString& s2, const QString& s3, const QString& s4, bool flag);
    void relayToFriendPage4668(const QString& jid);
    void relayToFriendPage4673(const QString& jid, bool flag);
    void showContactsTab();
    void relayMessageCount(int count);

    // What tests and the skin code look at.
    ContactBtn* navigationButton(int btnType) const;
    QStackedWidget* stackedWidget() const { return mainStackedWidget; }
    QLabel* messageBadge() const { return m_messageBadge; }
    CMenuEx* toolsMenu() const { return m_toolsMenu; }
    int toolsMenuActionCount() const { return m_toolsMenuActionCount; }
    ActivityWidget* activityWidget() const { return m_activityWidget; }
    QWidget* pageOf(int btnType) const;
    QPoint toolsMenuPosition() const;
    // The default-data loader the constructor started, until it has finished.
    QThread* defaultDataLoader() const { return m_defaultDataLoader; }

    // Login, connection and presence.
    void loginSuccess(int showType);
    void onHttpLoginFailed(const QString& strErrorCode, const QString& s2 = QString(),
                           const QString& s3 = QString(), const QString& s4 = QString());
    void submitLoginTypeLog(int loginType);
    void requestMyVcardsByMobile();
    QPixmap statusIconPixmap(const QString& path);
    void showPresenceMenu();
    int presenceStatusForPlugins() const { return m_statusForPlugins; }
    void setLoginSession(const NetworkSettingData& session) { m_loginSession = session; }
    // Runs a modal message box (its page already filled); tests put a runner of their own.
    using MessageRunner = std::function<void(ErrorMessage* box)>;
    void setMessageRunner(MessageRunner runner) { m_messageRunner = std::move(runner); }
    int statusShown() const { return m_statusShown; }
    int statusNow() const { return m_statusNow; }
    int statusSaved() const { return m_statusSaved; }
    int statusBeforeRelogin() const { return m_statusBeforeRelogin; }
    bool isLoggerChange() const { return m_isloggerChange; }
    bool isSocketError() const { return m_isSocketError; }
    bool isFirstLogin() const { return m_isFirstLogin; }
    QString statusIconPath() const { return m_statusIconPath; }
    QTimer* autoUpdateTimer() const { return m_autoUpdateTimer; }
    QTimer* delayedUpdateTimer() const { return m_delayedUpdateTimer; }
    CMenuEx* presenceMenu() const { return m_presenceMenu; }
    BaseDialogEx* loginNoticeDialog() const;

    // Logout, restart and exit.
    void setLoginIdentity(const QString& userDir, bool mobileLogin, const QString& account);
    // The program a restart starts: this program unless set (tests put a stand-in).
    void setRestartProgram(const QString& path) { m_restartProgram = path; }
    // Ends the event loop; tests put a quitter of their own.
    void setQuitter(std::function<void()> quitter) { m_quitter = std::move(quitter); }
    // Runs the modal close choice; tests put a runner of their own.
    void setCloseChoiceRunner(std::function<void(QDialog*)> runner) { m_closeChoiceRunner = std::move(runner); }
    void restartLoginWidget(int mode, const QString& platform);
    void closeMainWindow();
    void submitLogout(bool submitLog, bool quitWhenDone);
    bool exitStarted() const { return m_exitStarted; }
    // A restart or the exit is under way (later ones are dropped).
    bool isLeaving() const { return m_leaving || m_exitStarted; }
    // The folder where a restart leaves the password for the next instance.
    static QString restartFolder();

    // Database check and repair.
    void checkDB();
    // Whether the signed-in user is a customer-service agent (the agent database is checked).
    void setAgentLogin(bool agent) { m_agentLogin = agent; }
    // The repair tool: "<program folder>/Nimbrel" unless set (tests put a stand-in).
    void setRepairProgram(const QString& path) { m_repairProgram = path; }
    QString repairProgram() const;
    // Without a repair program: keeps the damaged files of the check's result aside under a
    // dated name, opens fresh ones and says so. files: basic data, messages, agent (or empty).
    void setDamagedFilesAside(int nResult, const QStringList& files);

    // Version check, upgrade prompts and updater start.
    // The updater: "<program folder>/Vostra" unless set (tests put a stand-in).
    void setUpdaterProgram(const QString& path) { m_updaterProgram = path; }
    QString updaterProgram() const;

    // Disk-space check and small window relays.
    void flashWindow();
    void checkDiskFreeSpace();
    // Trims the caches, leaving out the files the chat page still uses.
    void clearResources();
    // The remembered normal geometry fitted into the available area of the window's screen.
    void fitNormalGeometry();
    // Tests measure the free space of their own choice.
    void setDiskSpaceProvider(std::function<qint64(const QString&)> provider) { m_diskSpaceProvider = std::move(provider); }
    int noFreeSpaceWarnings() const { return m_noFreeSpaceWarnings; }

    // Download queue.
    struct DownloadTask
    {
        QString url;
        QString text; // carried, never read
        QString fileName;
    };
    void startDownload(QUrl url);
    // Queues a download under the next key; an idle queue starts it at once.
    void enqueueDownload(const QString& url, const QString& fileName);
    int pendingDownloads() const { return m_mapDownloadTasks.size(); }
    // A download whose answer passes this many bytes (on the wire or inflated) fails at once.
    void setDownloadLimit(qint64 bytes) { m_nDownloadLimit = bytes; }

    // Automatic away and busy.
    // Idle seconds and the full-screen test of the desktop; tests put a scripted source.
    struct DesktopProbe
    {
        std::function<int()> idleSeconds;
        std::function<bool()> fullScreenAppRunning;
    };
    void setDesktopProbe(DesktopProbe probe) { m_desktopProbe = std::move(probe); }
    bool isAutoAway() const { return m_autoAway; }
    bool isAutoBusy() const { return m_autoBusy; }

    // Skin applied to the window.
    void initSkin();
    QString skinThemeName() const { return m_skinThemeName; }
    QWidget* skinDot() const { return m_skinDot; }
    QWidget* skinTip() const { return m_skinTip; }
    QWidget* activityTip() const;
    // Gives a tip bubble its text broken between words, in a size (at least `designSize`, in
    // 96-DPI units) that shows it whole at the screen's scale. Answers the text set.
    static QString fitTip(TipLabel* tip, const QString& text, const QSize& designSize);
    // The text of the box about a login of the same account on another device; the device
    // text (outside text) is cut to a bound and escaped.
    static QString loggedInElsewhereText(const QString& device);
    // Fills that box; the caller shows it.
    static void fillLoggedInElsewhereBox(ErrorMessage* box, const QString& device);
    // Called when the window is first shown (start-up closes the first-run guide then).
    static void setOpenedHook(std::function<void()> hook);

    // Login success: own name, online-document dot, skin report.
    void showMyName();
    void showOnlineDocDot();
    QWidget* onlineDocDot() const { return m_onlineDocDot; }

    // Server queries and indicators.
    void startLoginTasks();
    void setDynamicNoticeCount(int count, const QString& text, int unused = 0);
    // Starts the cloud-disk user query and returns the record the event manager holds now.
    CloudUserInfo queryCloudUser();
    QLabel* dynamicBadge() const { return m_dynamicBadge; }
    QWidget* workBenchDot() const { return m_workBenchDot; }
    QString concernVersion() const { return m_concernVersion; }
    int dynamicMode() const { return m_dynamicMode; }
    bool cloudPromotionEnabled() const { return m_cloudPromotionEnabled; }
    QString cloudPromotionText() const { return m_cloudPromotionText; }

    // Enterprise entry points.
    void showAddMemberTip(NetworkSettingData record);
    // Shows an enterprise form made for a mode, with or without the relogin connection;
    // tests put an opener of their own.
    using FormOpener = std::function<void(QWidget* form, int mode, bool relogin)>;
    void setFormOpener(FormOpener opener) { m_formOpener = std::move(opener); }

signals:
    void signal_showSysMsg(const MessageData&);
    void signal_notifyWindowsSize();
    // A queued download ended: errorText is empty when fileName now holds the whole file,
    // else why not (and fileName is as it was).
    void signal_downloadEnded(const QString& fileName, const QString& errorText);

public slots:
    // Version check, upgrade prompts and updater start.
    void slot_autoUpdate();
    void slot_checkUpdate();
    void slot_checkVersion();
    void slot_CheckVersionResult(bool bSuccess, QString strNewestVersion, bool bNeedUpdate, QString strChangeLog,
                                 QString strDownloadUrl, QString strFileName, QString strAlternativeUrl,
                                 qint64 nPostponeTime, qint64 nVersionType);
    void slot_checkGrayVersion();
    void slot_updateNewestGrayVersion();
    void slot_noMoreRemindCurtGrayUpdate();
    void slot_receiveNewVersion();
    // Disk-space check and small window relays.
    void slot_checkDiskFreeSpace();
    void slot_checkDiskTimeOut();
    void slot_noFreeSpace();
    // Download queue.
    void replyFinished(QNetworkReply* _reply);
    void slot_readyRead();
    void slot_downlaodFinished() {}
    void slot_downloadError(QNetworkReply::NetworkError) {}
    void slot_showReceiveMessage();
    void slot_nohide() {}
    void slot_showMainWindow();
    void slot_showScreenshot();
    void slot_showMax() { maxMainWindow(); }
    void slot_showMini() { showMinimized(); }
    void slot_screenCountChanged(int newCount);
    void slot_setToolTip(QString) {}
    void slot_showMessageCount(int count);
    void slot_hideByBtnClose() { close(); }
    void slot_signShow();
    void slot_buttonClicked(int btnType);
    void slot_shakeTimeout();
    // Browser windows.
    void slot_openInnerBrowser();
    void slot_closeInnerBrowser();
    void slot_GetMailThirdPartyRealLinkFinish(bool ok, QString link);
    void slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString link);
    void slot_cookieAdded(QNetworkCookie cookie);
    void slot_closeKorvelMailContainer(int kind);
    // Login, connection and presence.
    void slot_IsConnected(bool connectednow);
    void slot_disconnectnet(bool connected);
    void slot_changeSocketError();
    void slot_login() {}
    void slot_logout() {}
    void slot_LoginTip(QString text);
    void slot_closeLoginNoticeDlg();
    void slot_changePresenceStatus();
    void slot_pActOnline();
    void slot_pActAway();
    void slot_pActBusy();
    void slot_pActOffline();
    void slot_ReconnectOutMsgTip();
    void slot_loggerChanged(QString strDeviceId);
    void slot_updateFrdHead(QString jid, QString imgpath);
    void slot_refreshLoginData(QString strCompanyName, QString s2);
    void slot_setMyProfileData();
    void slot_getVcardByMobileFinish(bool bSuccess, int iCode, QList<MULTIPLEVCARD> resultList, const QString& mobile);

    // Logout, restart and exit.
    void slot_UserOverdue();
    void slot_accountHasLocked();
    void slot_backToLoginWindow();
    void slot_changeUser(QString theurl);
    void slot_forceLogoutByMobile(QString strPlatForm);
    void slot_reloginAfterChangeMultiCompany(QString strCompanyCode, QString strUserAccount, QString strPassword);
    void slot_reloginAfterEnterpriseRegister(QString strPassword);
    void slot_exitWithoutNotice();
    void slot_exit();
    void slot_closeAll();
    void slot_logoutTimeout();
    // Database check and repair.
    void slot_cancelCheck();
    void slot_dbCheckResult(int nResult);
    // What the local databases had to tell the user, one paragraph each.
    void slot_showDatabaseNotices();
    // Settings files whose writes were refused for their lock: told once each.
    void slot_showSettingsNotices();
    void slot_updateDBNamePinyin();
    void slot_updateFriendNamePY(int nType, QMap<QString, QString> mapData);
    // Automatic away and busy.
    void slot_timeUpDate();
    // Skin applied to the window.
    void slot_skinChange(const SysUIData& skin);
    void slot_skinChangeWidgetShow();
    void slot_SkinBGChange(QString) {}

    // Server queries and indicators.
    void slot_getAppTaskList();
    void slot_getAppTaskListFinish(bool ok, QMap<QString, QString> tasks);
    void slot_checkNetworkLimitedDone(bool ok, bool limited);
    void slot_getWorkBenchRoleListFinish(QList<WorkBenchRoleData> roles);
    void slot_getCloudPromotionEnableFinished(bool ok, int code, bool enabled, const QString& text,
                                              const QString& other);
    void slot_getLatestStatusId();
    void slot_getLatestStatusIdDone(bool ok, int type, DynamicResponseData data);
    void slot_getNoticeCountDone(bool ok, int count, int n, QString text);
    void slot_showRemindPage();
    void slot_getReminderListFinished(bool ok, QList<ReminderData> list);
    void getAllConcernedPeople();
    void slot_queryConcernPeopleListFinished(bool ok, QStringList& jids, QString& lastTime);
    void slot_getFileTransferMaxSize(bool ok, qint64 size);
    void slot_subServiceNum(CServiceNumData record);
    void slot_appStatusFinish(bool hasNew);

    // Enterprise entry points.
    void slot_openEnterpriseRegisterWidget();
    void slot_openEnterpriseJoinWidget();
    void slot_queryUserJoinApplyFinish(bool bSuccess, int iCode, QueryUserJoinApplyResult result);
    // Face login, campaign page and crash parameters.
    void slot_aRFaceThresholdFinish(bool bSuccess, int nCode, qint64 nVersion, QString strMsg, QString strClarityScore,
                                    QString strAngleScore, QString strBrightScore, QString strConfidence);
    void slot_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg, QString strRequestId);
    void slot_openProgramers(QString strTitle, QString strUrl);
    void slot_closeProgrammersDayWebPage();
    // Emoticon picker and add-emoticon windows.
    void slot_picNotexist();
    // Activity (festival) icon and the promotion pictures of the picker.
    void slot_getEventInfo();
    void slot_getEventInfoFinish(bool ok, CApplicationDataNew app);
    void slot_notifyDownloadAppIconResult(QString appCode, QString iconPath);
    void slot_showFestivalIcon(QString strTitle, QString strFestivalUrl, QString strIcon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void connectSignalSlot();
    QList<ContactBtn*> navigationButtons() const;
    void selectButton(ContactBtn* button);
    void refreshNavigationIcons();
    // Adds a plugin page to its inner layout and hooks it to the window.
    void embedPage(QWidget* page, QVBoxLayout* layout);
    // The page a plugin yields for a null parent, or null (with the warning) when the
    // plugin is missing.
    QWidget* pluginPage(const char* pluginId, const char* missingText);
    static void loadPluginWhenMissing(const char* pluginId, const char* fileName);
    // The customer-service plugin loaded now; false (with the warning) when it is missing.
    static bool loadCaldune();
    // The friend page embedded now; false when its plugin is missing (tried again later).
    bool embedFriendPage();
    // The workbench page embedded now; tried once per run, false when its plugin is missing.
    bool embedWorkBenchPage(bool sendMaximised);
    void showToolsMenu();
    void buildToolsMenu();
    void requestRealLink(const QString& url, int type);
    void submitUsageLog(int type);
    bool refuseWhileOffline(const QString& text);
    void placeFloatingWidgets(bool withActivity);
    // Geometry helpers.
    int scaledMinimumWidth() const;
    void applyMinimumWidth();
    QRect availableArea(int screen = -1) const;
    int screenNumber() const;
    void applyMaximisedGeometry(int screen);
    bool pressOn(const QPoint& pos, const QList<QWidget*>& controls) const;

    // Login, connection and presence.
    void connectPresenceSignals();
    // Shared shape of the online, away and busy choices.
    void choosePresence(int showType, int status, int saved);
    void showStatusIcon(const QString& relativeTemplate);
    void rememberGeometry();
    void runMessage(ErrorMessage* box);

    // Form.
    BaseMainFormEx* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* titleWidget = nullptr;
    QWidget* transWidget = nullptr;
    QWidget* bgWidget = nullptr;
    QWidget* widget_MacButton = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QWidget* photoWidget = nullptr;
    VcardHeadLabel* lblPhoto = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblName = nullptr;
    ContactBtn* btnMessage = nullptr;
    ContactBtn* btnContact = nullptr;
    ContactBtn* btnApplication = nullptr;
    ContactBtn* btnWorkBench = nullptr;
    ContactBtn* btnDynamic = nullptr;
    QWidget* newYearWidget = nullptr;
    QLabel* newYearLab = nullptr;
    ContactBtn* btnMultiMeeting = nullptr;
    ContactBtn* btnOnlineDoc = nullptr;
    ContactBtn* btnMail = nullptr;
    ContactBtn* btnPessam = nullptr;
    ContactBtn* btnCaldune = nullptr;
    ContactBtn* btnHistoyMessage = nullptr;
    ContactBtn* btnCollect = nullptr;
    ContactBtn* btnSetting = nullptr;
    QWidget* widget = nullptr;
    QStackedWidget* mainStackedWidget = nullptr;
    QVBoxLayout* verticalLayout_message = nullptr;
    QVBoxLayout* verticalLayout_contact = nullptr;
    QVBoxLayout* verticalLayout_app = nullptr;
    QVBoxLayout* verticalLayout_Dynamice = nullptr;
    QVBoxLayout* verticalLayout_collect = nullptr;
    QVBoxLayout* verticalLayout_appNew = nullptr;
    QVBoxLayout* verticalLayout_MultiMeeting = nullptr;

    SysMessage m_sysMessage;
    upGrade m_upgrade;

    QWidget* m_chatPage = nullptr;
    QWidget* m_friendPage = nullptr;
    QWidget* m_dynamicPage = nullptr;
    QPointer<QWidget> m_favoritePage; // the page deletes itself when closed
    QWidget* m_workBenchPage = nullptr;
    QWidget* m_multiMediaPage = nullptr;
    bool m_chatPageLoaded = false;
    bool m_friendPageLoaded = false;
    bool m_dynamicPageLoaded = false;
    bool m_favoritePageLoaded = false;
    bool m_workBenchPageLoaded = false;
    bool m_multiMediaPageLoaded = false;

    bool m_isMaxWindow = false;
    int m_maxScreenIndex = -1;
    QRect m_normalGeometry;
    int m_leftWidth = 0;
    int m_resizeRegion = 0;
    QRect m_pendingGeometry;
    bool m_leftButtonPressed = false;
    bool m_resizing = false;
    MyRubberBand* m_rubberBand = nullptr;
    QPoint m_dragOffset;
    QPoint m_festivalOffset;
    QPoint m_savedPos;
    QSize m_savedSize;
    bool m_ignoreSavedGeometry = false;

    QTimer* m_signTimer = nullptr;
    QPoint m_signCursorPos;
    QTimer* m_secondTimer = nullptr;
    QTimer* m_autoUpdateTimer = nullptr;
    QTimer* m_delayedUpdateTimer = nullptr;
    QTimer* m_shakeTimer = nullptr;
    int m_shakeCount = 0;
    QPoint m_shakeOrigin;

    QLabel* m_messageBadge = nullptr;
    QString m_unreadBadgeStyle;
    QMap<int, int> m_pageToButton;
    CMenuEx* m_toolsMenu = nullptr;
    int m_toolsMenuActionCount = 0;
    QAction* m_filesAction = nullptr;
    QAction* m_msgManagerAction = nullptr;
    QAction* m_systemSettingAction = nullptr;
    QAction* m_databaseRepairAction = nullptr;
    QAction* m_sendLogsAction = nullptr;
    QAction* m_checkNewVersionAction = nullptr;
    QAction* m_enterpriseManageAction = nullptr;
    QAction* m_switchBusinessesAction = nullptr;

    QString m_statusIconPath;
    QString m_skinThemeName;
    QWidget* m_festivalWidget = nullptr;
    QWidget* m_skinDot = nullptr;
    QWidget* m_skinTip = nullptr;
    ActivityWidget* m_activityWidget = nullptr;
    TipLabel* m_activityTip = nullptr;
    bool m_skinWidgetOpened = true;
    QWidget* m_workBenchDot = nullptr;
    QWidget* m_onlineDocDot = nullptr;
    bool m_onlineDocOpened = true;
    int m_dynamicNoticeCount = 0;
    QString m_dynamicNoticeText;
    QString m_storedText;

    QByteArray m_pendingDynamicData;
    int m_pendingDynamicType = 0;
    int m_dynamicMode = 0;

    // Presence state the login handling owns; set here to its starting values.
    bool m_wasConnected = true;
    bool m_isOffline = true;
    bool m_isFirstLogin = true;
    int m_statusShown = 1;
    int m_statusForPlugins = 0;
    int m_statusSaved = 0;
    int m_statusBeforeRelogin = 0;
    bool m_isSocketError = false;
    QString m_concernVersion = QStringLiteral("-1");

    QList<QNetworkCookie> m_cookieList;
    // A container deleted elsewhere reads as null and is replaced on the next request.
    QMap<int, QPointer<CKorvelMailContainer>> m_mailContainers;
    // Kinds of the open mail windows, the one used longest ago first.
    QList<int> m_mailOrder;
    // The window deletes itself when closed.
    QPointer<InnerBrowserWithNoBtn> m_innerBrowser;

    // Login, connection and presence.
    bool m_isloggerChange = false;
    int m_statusNow = 1;
    NetworkSettingData m_loginSession;
    QPointer<BaseDialogEx> m_loginNoticeDialog;
    CMenuEx* m_presenceMenu = nullptr;
    QAction* m_actOnline = nullptr;
    QAction* m_actAway = nullptr;
    QAction* m_actBusy = nullptr;
    QAction* m_actOffline = nullptr;
    MessageRunner m_messageRunner;
    // The moments notice badge; made by the server-query handling.
    QLabel* m_dynamicBadge = nullptr;

    QPointer<QThread> m_defaultDataLoader;

    // Logout, restart and exit.
    void connectExitSignals();
    QString restartProgram() const;
    bool startRestart(const QStringList& arguments, const QString& password);
    // The first restart, forced logout, lock or exit marks the program as leaving; a later
    // one is dropped with a warning (false).
    bool beginLeaving(const char* what);
    // After a box shown before a restart, or a restart that did not start: an exit asked
    // meanwhile runs now, in place of the restart (true).
    bool exitIfAsked();
    // The user's exit, or a quit signal: the exit sequence, at once or once the box of a
    // restart under way closes.
    void askExit(const char* what);
    void restartNow(int mode, const QString& platform);
    void runExitSequence();
    int runTipDialog(const QString& text, int buttons);
    // The tip before a restart: window-modal, never a loop of its own, so pushes keep flowing
    // while it is up (and, the program leaving already, a later one is dropped); the restart
    // in `mode` follows its close unless an exit was asked meanwhile.
    void openTipThenRestart(const QString& text, int mode);
    void storeGeometryForExit();
    QString m_loginUserDir;
    bool m_loginMobile = false;
    QString m_loginAccount;
    QString m_restartProgram;
    std::function<void()> m_quitter;
    std::function<void(QDialog*)> m_closeChoiceRunner;
    bool m_exitStarted = false;
    bool m_leaving = false;
    bool m_exitAsked = false;
    bool m_quitRequested = false;
    QPointer<QDialog> m_openBox;
    // The one company-card call of the window and the one hot-key conflict box.
    void endVcardCall(QObject* request, bool fetchAgain);
    CoalescedCall m_vcardCall;
    QPointer<ErrorMessage> m_hotKeyConflictBox;
    // The one box about a login elsewhere, and the one join-query notice.
    QPointer<ErrorMessage> m_loggedInElsewhereBox;
    QPointer<ErrorMessage> m_loginTipBox;
    QPointer<BaseDialogEx> m_joinNoticeBox;
    void showJoinNotice(const QString& text);
    // The one join query; the one company form of each mode.
    CoalescedCall m_joinQueryCall;
    QPointer<QWidget> m_companyForms[4];
    // The one task-list call and the one cache cleaner after a login.
    CoalescedCall m_taskListCall;
    // The one cloud-user query.
    void startCloudUserQuery();
    CoalescedCall m_cloudUserCall;
    // The one face-threshold call.
    CoalescedCall m_faceThresholdCall;
    QPointer<QThread> m_cleaner;

    // Database check and repair.
    void quitNormally();
    void reportDamagedDatabase(int nResult);
    void repairDatabases(int nResult);
    bool m_bCheckDB = false;
    CWaitLoading* m_pWaitLoading = nullptr;
    QPointer<CDBCheckThread> m_pDBCheckThread;
    // What the running check could not judge, as the box shows it.
    QStringList m_dbCheckProblems;
    bool m_showingDatabaseNotices = false;
    bool m_showingSettingsNotices = false;
    bool m_agentLogin = false;
    QString m_repairProgram;

    // Version check, upgrade prompts and updater start.
    void connectVersionSignals();
    void showBetaPrompt(const QString& version, const QString& changeLog, const QString& downloadUrl,
                        const QString& fileName, const QString& alternativeUrl);
    // Starts the updater, then closes the databases and quits; false (the program keeps
    // running) when the line is refused or the updater does not start.
    bool startUpdater(const QString& downloadUrl, const QString& alternativeUrl, const QString& fileName);
    QString m_updaterProgram;

    // Disk-space check and small window relays.
    std::function<qint64(const QString&)> m_diskSpaceProvider;
    int m_noFreeSpaceWarnings = 0;

    // Download queue.
    // A piece of the running download's body; false ends the download.
    bool writeDownloadPiece(QNetworkReply* reply, const char* data, qint64 size);
    // The current task is done: reported, dropped, and the next one started.
    void endDownload(const QString& errorText);
    void startNextDownload();
    QMap<int, DownloadTask> m_mapDownloadTasks;
    int m_nCurDownloadKey = -1;
    int m_nRedirectTimes = 0;
    qint64 m_nDownloadLimit = CAnswerReader::FILE_LIMIT;
    CDownloadTarget m_downloadFile;
    QNetworkReply* m_pDownloadReply = nullptr;
    QNetworkAccessManager* m_pDownloadManager = nullptr;
    QNetworkCookieJar* m_pDownloadCookieJar = nullptr;
    QUrl m_downloadUrl;
    DialogRunner m_dialogRunner;
    MenuRunner m_menuRunner;

    // Automatic away and busy.
    int desktopIdleSeconds() const;
    bool desktopFullScreen() const;
    bool m_autoAway = false;
    bool m_autoBusy = false;
    DesktopProbe m_desktopProbe;

    // Skin applied to the window.
    void connectSkinSignals();
    void applyLeftColumnSkin(const SysUIData& skin, bool afterChange);

    // Login success: own name, online-document dot, skin report.
    void submitSkinData();
    void startNetworkLimitCheck();

    // Tools menu, settings entry and small event handlers.
public:
    // 1 version check, 2 login window again, 3 exit without notice; others nothing.
    void runMainAction(int code);
    void showHotKeyConflict(int kind);
    void notifyIncomingMessage(const QString& key, const MessageData& message);
    void showWorkBenchPageOnRequest();
    void showMessagePageOnRequest() {}
    void relayToChatPage4381(const QString& jid, bool flag);
    void showAgentUnreadDot();
    void setAgentUnreadMessageCount(int count, bool flash);
    // The customer-service button and plugin for an agent's login (the login record's flag);
    // the first agent login of a user also shows the button's dot.
    void setAgentServicePage();
    // Logs in again with the window's login record, keeping the presence to restore.
    void reloginWithSession();
    QLabel* agentUnreadDot() const { return m_agentUnreadDot; }
    // Draws the user's attention to an inactive window; tests put a hook of their own.
    void setAttentionHook(std::function<void()> hook) { m_attentionHook = std::move(hook); }
public slots:
    void slot_handleMenu(QAction* action);
    void slot_showSysSettingDig();
    void slot_showSysMenu() {}
    void slot_OpenHotKeySetUi();
    void slot_openClearFileUI();
    void slot_refreshOrgWidget();
    void slot_notifyRegisterState(int nState) { Q_UNUSED(nState) }
    void slot_reopen();
private:
    void connectSmallHandlerSignals();
    void openEnterpriseManagement();
    void openCompanySwitch();
    QLabel* m_agentUnreadDot = nullptr;
    std::function<void()> m_attentionHook;
    // Server queries and indicators.
    void connectQuerySignals();
    bool m_cloudPromotionEnabled = false;
    QString m_cloudPromotionText;
    bool m_versionCheckScheduled = false;

    // Enterprise entry points.
    void openCompanyForm(int mode, const QString& companyName, const QString& companyAdmin, bool relogin);
    FormOpener m_formOpener;
    // Face login, campaign page and crash parameters.
public:
    void getARFaceThreshold();
    void findPersonFace(const QString& userId);
    // The stored version of the face values; -1 when none is stored.
    static qint64 storedFaceVersion();
private:
    void runLoginSuccessExtras();
    void runConnectionExtras(bool connectednow);
    class ProgrammersDayWebPage* m_pProgrammersDayWebPage = nullptr;
    bool m_emotionLoaderStarted = false;

    // Emoticon picker and add-emoticon windows.
public:
    void showEmoticonPicker(const QString& target, int x, int y, int mode, bool extraButtons, bool clampToScreen);
    void showAddEmoticonWidget(const QStringList& files);
    void addCloudImages(const QStringList& files);
    void relayEmoticonTask(int number, const QList<struct CloudEmotionData>& list, const QString& text);
    class CImageSelect* emoticonPicker() const { return m_emoticonPicker; }
    class AddEmoSelectWidget* addEmoticonWidget() const { return m_addEmoticonWidget; }
private:
    void showTipBox(const QString& message);
    CImageSelect* m_emoticonPicker = nullptr;
    AddEmoSelectWidget* m_addEmoticonWidget = nullptr;

    // Activity (festival) icon.
public:
    QWidget* festivalWidget() const { return m_festivalWidget; }
private:
    void followFestivalWidget();
    QMap<QString, CApplicationDataNew> m_pendingFestivalApps;

    // Favorites page and the interfaces the votes and the favorites call.
private:
    void connectFeatureLinks();
    void releaseFeatureLinks();
    void showFavoritePage();
    class MainWindowFeatureLinks* m_featureLinks = nullptr;
};
