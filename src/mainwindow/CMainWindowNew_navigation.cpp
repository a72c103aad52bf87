// The navigation bar: button ids and looks, the page switch, the tools menu, the unread badge.
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/NavigationIndicator.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginCall.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "constants/CUrlConfig.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "http/CHttpGetThirdPartyRealLink.h"
#include "http/CHttpSubmitLog.h"
#include "mainwindow/ContactBtn.h"
#include "notify/SystemTrayManager.h"
#include "records/StyledJson.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <json/json.h>

namespace {

QString location()
{
    return QStringLiteral("MainWindowNew");
}

void logLine(int level, const QString& text)
{
    CLogManger::instance()->writeLog(level, location(), text);
}

} // namespace

// A button's place in this list is its id: btnMessage is 0, btnCollect 4, btnMultiMeeting 12. The
// cases in slot_buttonClicked and pageOf and the map in currentButtonId rely on this order, so a
// new button belongs at the end.
QList<ContactBtn*> CMainWindowNew::navigationButtons() const
{
    return {btnMessage, btnContact, btnApplication, btnDynamic, btnCollect, btnWorkBench, btnSetting,
            btnHistoyMessage, btnCaldune, btnPessam, btnMail, btnOnlineDoc, btnMultiMeeting};
}

// Gives null for an id outside the list, so callers have to check.
ContactBtn* CMainWindowNew::navigationButton(int btnType) const
{
    const QList<ContactBtn*> buttons = navigationButtons();
    return btnType >= 0 && btnType < buttons.size() ? buttons.at(btnType) : nullptr;
}

// Ids not listed, such as 6 for the tools menu, have no page here and give null.
QWidget* CMainWindowNew::pageOf(int btnType) const
{
    switch (btnType) {
    case 0:
        return m_chatPage;
    case 1:
        return m_friendPage;
    case 3:
        return m_dynamicPage;
    case 4:
        return m_favoritePage;
    case 5:
        return m_workBenchPage;
    case 12:
        return m_multiMediaPage;
    default:
        return nullptr;
    }
}

void CMainWindowNew::initNavigationButtons()
{
    // The two-argument arg() fills %1 and %2 in one go and leaves %3, the corner radius, open
    // until the badge is made.
    m_unreadBadgeStyle = QStringLiteral("border-radius:%3px;background-color:%1;color:%2;font-size:12px;")
                             .arg(QStringLiteral("#ff6562"), QStringLiteral("#ffffff"));
    lblName->setStyleSheet(QStringLiteral("QLabel#lblName{font: 12px '微软雅黑';color:#ffffff;}"));
    // %1 stays in the stored path so that the theme name can be filled in at each use.
    m_statusIconPath = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Images/MainWindow/kvOffline_%1.png");
    lblStatus->setPixmap(QPixmap(m_statusIconPath.arg(m_skinThemeName)));
    const QList<ContactBtn*> buttons = navigationButtons();
    // Must follow the list order, as the clicked button's id picks the case in slot_buttonClicked.
    for (int id = 0; id < buttons.size(); ++id)
        buttons.at(id)->setBtnType(id);
    btnMessage->m_selected = true;
    btnCaldune->hide();
    for (ContactBtn* button : buttons) {
        // btnPessam is left out here, as it is when buttons are selected and icons refreshed.
        if (button != btnPessam)
            button->setCursor(Qt::PointingHandCursor);
    }
}

// Sets the window title and the tooltips again in the current language, then has the tray do the
// same.
void CMainWindowNew::retranslateTexts()
{
    setWindowTitle(tr("pellow"));
    btnMessage->setToolTip(tr("messageChat"));
    btnContact->setToolTip(tr("contactButton"));
    btnApplication->setToolTip(tr("discovery"));
    btnDynamic->setToolTip(m_dynamicMode == 1 ? tr("forum") : tr("colleagueCircle"));
    btnCollect->setToolTip(tr("favorite"));
    // Needs both the enabled feature and the company code; with one of them missing the button
    // keeps its usual name.
    const bool portal = CommonFun::isFeatureEnabled(20) && CommonFun::getCompanyCode() == QLatin1String("kv");
    btnWorkBench->setToolTip(portal ? tr("myDesk") : tr("workBench"));
    btnSetting->setToolTip(tr("more"));
    btnHistoyMessage->setToolTip(tr("msgManager"));
    btnCaldune->setToolTip(tr("serviceonline"));
    btnPessam->setToolTip(tr("pessamr"));
    btnMail->setToolTip(tr("mailbox"));
    btnOnlineDoc->setToolTip(tr("onlineDoc"));
    btnMultiMeeting->setToolTip(tr("pellowMeeting"));
    SystemTrayManager::getInstance()->retranslateUi();
}

// Turns the stack's page index into a button id. The two are equal except for page 6, which
// belongs to button 12. An index missing from the map, such as 2, gives 0.
int CMainWindowNew::currentButtonId()
{
    if (m_pageToButton.isEmpty())
        m_pageToButton = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 12}};
    return m_pageToButton.value(mainStackedWidget->currentIndex(), 0);
}

// Marks one button and clears the others. This changes flags alone; refreshNavigationIcons makes
// the change visible.
void CMainWindowNew::selectButton(ContactBtn* selected)
{
    for (ContactBtn* button : navigationButtons()) {
        if (button != btnPessam)
            button->m_selected = button == selected;
    }
}

void CMainWindowNew::refreshNavigationIcons()
{
    for (ContactBtn* button : navigationButtons()) {
        if (button != btnPessam)
            button->updateIcon();
    }
}

// Puts a page into its layout and has this window filter its events and hand it the focus. The
// page embedded last becomes the focus proxy.
void CMainWindowNew::embedPage(QWidget* page, QVBoxLayout* layout)
{
    layout->addWidget(page, 0);
    // Takes its size from the page now on top, so the stack has to be switched to the right index
    // before this call.
    layout->setGeometry(mainStackedWidget->currentWidget()->geometry());
    page->setAttribute(Qt::WA_MouseTracking);
    setFocusProxy(page);
    page->installEventFilter(this);
}

// Returns null when the plugin is missing, when it throws and when it gives no page, and logs each
// case. missingText is used for the first of them.
QWidget* CMainWindowNew::pluginPage(const char* pluginId, const char* missingText)
{
    PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(pluginId));
    if (!plugin) {
        IMLOG_WARN << missingText << "\n";
        return nullptr;
    }
    // A plugin is built elsewhere: a page it cannot make (it throws) is no page.
    QWidget* page = nullptr;
    QString reason;
    if (!callIntoPlugin([&] { page = plugin->widget(nullptr); }, &reason)) {
        IMLOG_WARN << pluginId << " failed to give its page: " << reason << "\n";
        return nullptr;
    }
    if (!page)
        IMLOG_WARN << pluginId << " gives no page" << "\n";
    return page;
}

// Handles a click by button id. Cases with a page of their own mark the button and switch the
// stack first, then build the page if it is not loaded yet; the others open a menu, a link or
// another window and leave the stack alone.
void CMainWindowNew::slot_buttonClicked(int btnType)
{
    const int current = currentButtonId();
    logLine(3, QStringLiteral("entry fun CMainWindowNew::slot_buttonClicked(int btnType): %1 index: %2").arg(btnType).arg(current));
    // A click on the current page does nothing, with two exceptions. Until the chat page is
    // loaded, clicks must pass, because the stack starts out reporting button 0 and the first
    // click on it has to build that page. Button 5 passes too, so the work bench is told again
    // that it is shown.
    if (btnType == current && m_chatPageLoaded && btnType != 5) {
        logLine(3, QStringLiteral("exit fun CMainWindowNew::slot_buttonClicked(int btnType):  has selected"));
        return;
    }
    PluginManager* plugins = PluginManager::getInstance();
    switch (btnType) {
    case 0:
        selectButton(btnMessage);
        mainStackedWidget->setCurrentIndex(0);
        if (m_chatPageLoaded) {
            // The page is built once; later clicks just signal that the tab was chosen.
            MainEventProcess::sendChatTabClicked();
        } else {
            QWidget* page = pluginPage(PLUGIN_ID_BRELINVIEW, "PLUGIN_ID_BRELINVIEW interfaces is null");
            if (!page)
                return;
            // Stored after the null check, so after a failure the loaded flag stays false and the
            // next click tries again.
            m_chatPage = page;
            embedPage(page, verticalLayout_message);
            m_chatPageLoaded = true;
        }
        break;
    case 1:
        selectButton(btnContact);
        mainStackedWidget->setCurrentIndex(1);
        if (!m_friendPageLoaded && !embedFriendPage())
            return;
        break;
    case 2:
        break;
    case 3:
        // An empty user id, as no particular user's page is asked for.
        showDynamicPage(QString());
        break;
    case 4:
        selectButton(btnCollect);
        mainStackedWidget->setCurrentIndex(4);
        showFavoritePage();
        submitUsageLog(4);
        break;
    case 5:
        selectButton(btnWorkBench);
        mainStackedWidget->setCurrentIndex(5);
        // Opening the page counts as having seen what the dot announced.
        if (m_workBenchDot)
            m_workBenchDot->hide();
        if (!m_workBenchPageLoaded && !embedWorkBenchPage(true))
            return;
        // Passes true for fewer than two roles: one role gives true, two give false.
        MainEventProcess::sendTarnelShow(CommonFun::getWorkBenchRoleList().size() < 2);
        break;
    case 6:
        showToolsMenu();
        break;
    case 7:
        MainEventProcess::openMessageManager(QString());
        submitUsageLog(2);
        break;
    case 8:
        if (!loadCaldune())
            return;
        MainEventProcess::openCaldune();
        break;
    case 9:
        showFilesPage(QStringLiteral("mucsharefile"), QString());
        submitUsageLog(3);
        break;
    case 10:
        // Refused before the request is made; the user has already seen the dialog when this
        // returns.
        if (refuseWhileOffline(tr("mailDisconnect")))
            return;
        requestRealLink(CUrlConfig::mailOauthAuthorizeUrl2(), 0);
        submitUsageLog(1);
        break;
    case 11:
        if (refuseWhileOffline(tr("offlineretryonline")))
            return;
        // The first opening is stored in the user's configuration and removes the dot. Deleting
        // needs no check, as the dot may be null, and clearing the pointer keeps it from being
        // deleted twice.
        if (!m_onlineDocOpened) {
            CUserConfig::setOnlineWdWidgetOpen(true);
            m_onlineDocOpened = true;
            delete m_onlineDocDot;
            m_onlineDocDot = nullptr;
        }
        requestRealLink(CUrlConfig::imOauthAuthorizeUrl2(), 2);
        submitUsageLog(1);
        break;
    case 12:
        selectButton(btnMultiMeeting);
        mainStackedWidget->setCurrentIndex(6);
        if (!m_multiMediaPageLoaded) {
            // The plugin is loaded when it is first needed. The second lookup below shows whether
            // loading worked, and pluginPage is asked only then. If no page comes, the flag stays
            // false and a later click from another page tries again.
            if (!plugins->getPlugin(QLatin1String(PLUGIN_ID_LORVICK))) {
                IMLOG_WARN << "PLUGIN_ID_LORVICK interfaces is null" << "\n";
                plugins->loadPluginDllInst(QStringLiteral("Lorvick.dll"));
            }
            if (plugins->getPlugin(QLatin1String(PLUGIN_ID_LORVICK))) {
                m_multiMediaPage = pluginPage(PLUGIN_ID_LORVICK, "PLUGIN_ID_LORVICK interfaces is null");
                if (m_multiMediaPage) {
                    embedPage(m_multiMediaPage, verticalLayout_MultiMeeting);
                    m_multiMediaPageLoaded = true;
                }
            }
        }
        break;
    default:
        break;
    }
    refreshNavigationIcons();
    logLine(3, QStringLiteral("exit fun CMainWindowNew::slot_buttonClicked(int btnType)"));
}

// Returns true when the action was refused, after the user has closed the dialog, and false when
// online.
bool CMainWindowNew::refuseWhileOffline(const QString& text)
{
    if (MainEventProcess::isOnline())
        return false;
    auto* dialog = new BaseDialogEx(nullptr, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT, 6, 0);
    // A set runner takes the place of execDialog. It has to be done with the dialog when it
    // returns, because the dialog is deleted right after.
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog->execDialog();
    delete dialog;
    return true;
}

void CMainWindowNew::requestRealLink(const QString& url, int type)
{
    auto* request = new CHttpGetThirdPartyRealLink(nullptr);
    // The finish signal carries just a bool and a string, so the kind of link, 0 for mail and 2
    // for the online document, travels as a property of the request.
    request->setProperty("type", type);
    connect(request, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish), this,
            &CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish);
    request->getThirdPartyRealLink(url, false);
}

void CMainWindowNew::submitUsageLog(int type)
{
    Json::Value record(Json::objectValue);
    record["source"] = "pc";
    record["type"] = type;
    auto* request = new CHttpSubmitLog(nullptr);
    request->submitLog(13, StyledJson::write(record));
}

// Builds the menu once, with six fixed entries and up to two that depend on the user. Separators
// are not counted in m_toolsMenuActionCount, which toolsMenuPosition uses for the height.
void CMainWindowNew::buildToolsMenu()
{
    m_toolsMenu = new CMenuEx(tr("mucsetting"), nullptr);
    m_toolsMenu->setMenuStyle(2);
    connect(m_toolsMenu, &QMenu::triggered, this, &CMainWindowNew::slot_handleMenu);
    // Takes the address of the member, so that showToolsMenu can later reach the action to change
    // its text.
    const auto add = [this](QAction** action, const QString& text) {
        *action = new QAction(text, this);
        m_toolsMenu->addAction(*action);
        ++m_toolsMenuActionCount;
    };
    add(&m_filesAction, tr("pessamr"));
    add(&m_msgManagerAction, tr("msgManager"));
    m_toolsMenu->addSeparator();
    add(&m_systemSettingAction, tr("systemSetting"));
    m_toolsMenu->addSeparator();
    add(&m_databaseRepairAction, tr("databaseRepair"));
    add(&m_sendLogsAction, tr("ferrick"));
    m_toolsMenu->addSeparator();
    add(&m_checkNewVersionAction, tr("checkNewVersion"));
    if (CommonFun::getLoginUserFlag()) {
        m_toolsMenu->addSeparator();
        add(&m_enterpriseManageAction, tr("enterpriseManage"));
    }
    // Switching makes sense from two business cards upwards.
    if (CommonFun::getMultipleVcardList().size() > 1) {
        m_toolsMenu->addSeparator();
        add(&m_switchBusinessesAction, tr("switchBusinesses"));
    }
}

QPoint CMainWindowNew::toolsMenuPosition() const
{
    const QPoint corner = btnSetting->mapTo(titleWidget, QPoint(0, 0));
    // Subtracting a negative x moves the menu right. At 100% scale and with the six fixed entries
    // it opens 50 to the right of the button and 6 * 30 = 180 above it.
    return mapToGlobal(titleWidget->mapTo(this, corner))
           - DpiScale::scalePoint(-50, m_toolsMenuActionCount * 30);
}

// The menu is kept between calls, so its texts are set again each time in case the language has
// changed.
void CMainWindowNew::showToolsMenu()
{
    if (!m_toolsMenu) {
        buildToolsMenu();
    } else {
        m_toolsMenu->setTitle(tr("mucsetting"));
        m_filesAction->setText(tr("pessamr"));
        m_msgManagerAction->setText(tr("msgManager"));
        m_systemSettingAction->setText(tr("systemSetting"));
        m_databaseRepairAction->setText(tr("databaseRepair"));
        m_sendLogsAction->setText(tr("ferrick"));
        m_checkNewVersionAction->setText(tr("checkNewVersion"));
        // The action is null if the user lacked the flag when the menu was built.
        if (m_enterpriseManageAction && CommonFun::getLoginUserFlag())
            m_enterpriseManageAction->setText(tr("enterpriseManage"));
        if (m_switchBusinessesAction) {
            // The number of cards can change after the menu was built, so the entry is hidden or
            // shown anew at each opening.
            if (CommonFun::getMultipleVcardList().size() < 2) {
                m_switchBusinessesAction->setVisible(false);
            } else {
                m_switchBusinessesAction->setText(tr("switchBusinesses"));
                m_switchBusinessesAction->setVisible(true);
            }
        }
    }
    const QPoint at = toolsMenuPosition();
    // A set runner shows the menu in place of exec(), which blocks until the menu closes.
    if (m_menuRunner)
        m_menuRunner(m_toolsMenu, at);
    else
        m_toolsMenu->exec(at);
}

void CMainWindowNew::slot_showMessageCount(int count)
{
    // The badge is made at the first count and reused afterwards. It starts at the middle of the
    // button: with the button at x 10 and 40 wide, at 10 + 20 = 30.
    if (!m_messageBadge)
        m_messageBadge = NavigationIndicator::create(btnMessage, QSize(24, 16), 8, m_unreadBadgeStyle,
                                                     QPoint(btnMessage->x() + btnMessage->width() / 2,
                                                            DpiScale::scaleValue(8)));
    NavigationIndicator::showCount(m_messageBadge, count);
}
