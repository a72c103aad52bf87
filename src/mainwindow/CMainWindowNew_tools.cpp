// The tools menu's entries, the settings entry, the plugins' action requests and the small
// event handlers of the window: each shows a page, marks a button or passes a request on.
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/NavigationIndicator.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "company/ChangeMultiCompany.h"
#include "constants/CUrlConfig.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/ErrorMessage.h"
#include "http/CHttpGetThirdPartyRealLink.h"
#include "mainwindow/ContactBtn.h"
#include "notify/SystemTrayManager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

// Call once per window, as repeated plain connections would run the slots repeatedly for one
// signal.
void CMainWindowNew::connectSmallHandlerSignals()
{
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, &MainSignalSender::signal_notifyRegisterState, this, &CMainWindowNew::slot_notifyRegisterState);
    connect(relay, &MainSignalSender::signal_application_reopen, this, &CMainWindowNew::slot_reopen);
}

// Finds the entry by comparing the action's pointer with the members, so at most one branch runs
// and an unknown action does nothing.
void CMainWindowNew::slot_handleMenu(QAction* action)
{
    IMLOG_DEBUG << "entry CMainWindowNew::slot_handleMenu(QAction *action)" << "\n";
    // Entries not in the menu are null members, which a null action would match.
    if (!action) {
        IMLOG_WARN << "no menu action" << "\n";
    } else if (action == m_systemSettingAction) {
        MainEventProcess::openSettingsPage(0);
    } else if (action == m_filesAction) {
        showFilesPage(QStringLiteral("mucsharefile"), QString());
        submitUsageLog(3);
    } else if (action == m_msgManagerAction) {
        MainEventProcess::openMessageManager(QString());
        submitUsageLog(2);
    } else if (action == m_databaseRepairAction) {
        checkDB();
    } else if (action == m_checkNewVersionAction) {
        runMainAction(1);
    } else if (action == m_enterpriseManageAction) {
        openEnterpriseManagement();
    } else if (action == m_sendLogsAction) {
        // The plugin has to be loaded before the menu request is sent, or there would be no
        // receiver for it.
        loadPluginWhenMissing(PLUGIN_ID_LORVICK, "Lorvick.dll");
        MainEventProcess::sendLorvickMenu();
    } else if (action == m_switchBusinessesAction) {
        openCompanySwitch();
    }
    IMLOG_DEBUG << "exit CMainWindowNew::slot_handleMenu(QAction *action)" << "\n";
}

// Asks the server to turn the configured address into the real link;
// slot_GetThirdPartyRealLinkFinish continues from there. Without a configured address nothing is
// requested.
void CMainWindowNew::openEnterpriseManagement()
{
    const QString url = CUrlConfig::eadminLoginUrl();
    if (url.isEmpty())
        return;
    auto* request = new CHttpGetThirdPartyRealLink(nullptr);
    // The signal is overloaded, so qOverload picks the form with a bool and a string.
    connect(request, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish), this,
            &CMainWindowNew::slot_GetThirdPartyRealLinkFinish);
    request->getThirdPartyRealLink(url, false);
}

void CMainWindowNew::openCompanySwitch()
{
    auto* chooser = new ChangeMultiCompany(nullptr);
    // Nobody else holds the window: it goes when closed.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // The list is set before the window is shown, so the companies are there when it appears.
    chooser->setCompanyList(CommonFun::getMultipleVcardList());
    connect(chooser, &ChangeMultiCompany::signal_relogin, this, &CMainWindowNew::slot_reloginAfterChangeMultiCompany);
    chooser->showNormal();
    chooser->activateWindow();
}

// Maps a numeric action code to a window action. The menu's version entry uses code 1, and codes
// outside 1 to 3 are ignored.
void CMainWindowNew::runMainAction(int code)
{
    switch (code) {
    case 1:
        // The version check lives with the upgrade prompts.
        if (!QMetaObject::invokeMethod(this, "slot_checkUpdate"))
            IMLOG_WARN << "no version check to run" << "\n";
        break;
    case 2:
        restartLoginWidget(1, QString());
        break;
    case 3:
        slot_exitWithoutNotice();
        break;
    default:
        break;
    }
}

// Opens the settings when connected and otherwise explains that a login is needed.
void CMainWindowNew::slot_showSysSettingDig()
{
    if (CommonFun::isConnected()) {
        MainEventProcess::openSettingsPage(0);
        return;
    }
    auto* dialog = new BaseDialogEx(nullptr, tr("tip"), tr("setupwithlogin"), BaseDialogEx::DIALOG_PROMPT, 6, 0);
    // A runner, when set, takes the place of the modal call. The dialog is deleted right after it,
    // so the runner must return when the dialog is finished and must not keep the pointer.
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog->execDialog();
    delete dialog;
}

// Kind 3 returns silently, while other values outside 0 to 2 are logged and dropped.
void CMainWindowNew::showHotKeyConflict(int kind)
{
    if (kind == 3)
        return;
    // Kinds 0 to 2 name a conflict; any other would show a page of the box it has no text for.
    if (kind < 0 || kind > 2) {
        IMLOG_WARN << "CMainWindowNew::showHotKeyConflict: unknown kind " << kind << " dropped" << "\n";
        return;
    }
    // One box however often a plugin reports: an open one takes the latest kind.
    if (m_hotKeyConflictBox && m_hotKeyConflictBox->isVisible()) {
        m_hotKeyConflictBox->showHotKeyConflict(tr("hotkeyConflict"), kind);
        return;
    }
    auto* message = new ErrorMessage(QStringLiteral("确定"));
    // The message goes when closed; the window's pointer then clears itself.
    message->setAttribute(Qt::WA_DeleteOnClose);
    // Lets the user go from the message straight to the hot key settings through
    // slot_OpenHotKeySetUi.
    connect(message, &ErrorMessage::signal_OpenSysSetUi, this, &CMainWindowNew::slot_OpenHotKeySetUi);
    message->showHotKeyConflict(tr("hotkeyConflict"), kind);
    message->setModal(false);
    m_hotKeyConflictBox = message;
}

void CMainWindowNew::slot_OpenHotKeySetUi()
{
    MainEventProcess::openHotKeySettings();
}

void CMainWindowNew::slot_openClearFileUI()
{
    MainEventProcess::openClearFileUi();
}

void CMainWindowNew::slot_refreshOrgWidget()
{
    MainEventProcess::refreshOrgWidget();
}

void CMainWindowNew::slot_reopen()
{
    activateWindow();
    showNormal();
    SystemTrayManager::getInstance()->clickTrayIcon();
}

// Messages whose sender is the current user cause no notice. For others a hidden window counts the
// message at the tray icon, while a window that is not hidden flashes.
void CMainWindowNew::notifyIncomingMessage(const QString& key, const MessageData& message)
{
    if (message.memberJid == CommonFun::getUserId())
        return;
    if (isHidden())
        SystemTrayManager::getInstance()->addUnreadMsg(key, message);
    else
        flashWindow();
}

// Acts once the workbench page has been loaded; before that the request is dropped without showing
// the window.
void CMainWindowNew::showWorkBenchPageOnRequest()
{
    if (!m_workBenchPageLoaded)
        return;
    slot_showMainWindow();
    // Page 5 is the workbench. If it is already current, the button, icons and dot are left alone.
    if (mainStackedWidget->currentIndex() == 5)
        return;
    selectButton(btnWorkBench);
    refreshNavigationIcons();
    mainStackedWidget->setCurrentIndex(5);
    // Hidden but not deleted; slot_appStatusFinish shows the same dot again when there is
    // something new.
    if (m_workBenchDot)
        m_workBenchDot->hide();
}

// The window is shown and switched to its first button before the chat is opened, so the chat
// appears on a visible page.
void CMainWindowNew::relayToChatPage4381(const QString& jid, bool flag)
{
    slot_showMainWindow();
    slot_buttonClicked(0);
    MainEventProcess::openChatByJid(jid, flag);
}

// Created without a position and then moved on each call, so the dot matches the button's place at
// that time.
void CMainWindowNew::showAgentUnreadDot()
{
    if (!m_agentUnreadDot)
        m_agentUnreadDot = NavigationIndicator::create(btnCaldune, QSize(8, 8), 4, m_unreadBadgeStyle, QPoint());
    m_agentUnreadDot->move(btnCaldune->x() + DpiScale::scaleValue(45), DpiScale::scaleValue(8));
    m_agentUnreadDot->show();
}

// Zero and negative counts hide the dot, and one that was never created is left uncreated. A
// positive count shows the dot whatever the number is; flashing also needs the flag and a window
// that is not hidden.
void CMainWindowNew::setAgentUnreadMessageCount(int count, bool flash)
{
    IMLOG_INFO << "entry fun CMainWindowNew::setAgentUnreadMessageCount(),nCount=" << count << "\n";
    if (count <= 0) {
        if (m_agentUnreadDot)
            m_agentUnreadDot->hide();
    } else {
        showAgentUnreadDot();
        if (!isHidden() && flash)
            flashWindow();
    }
    IMLOG_INFO << "exit fun CMainWindowNew::setAgentUnreadMessageCount()." << "\n";
}
