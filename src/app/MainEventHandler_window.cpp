/*
 * Turns window and tray event codes into calls on the tray manager, the main window and the
 * warning helper. A case whose event carries fields first reads them from the payload reader, in
 * the order they were written, and only then acts. A payload that cannot be read, or a required
 * text that is empty, throws DroppedEvent out of the switch, so the call behind it is not made.
 * The return value tells the caller whether the code belongs to this group.
 */
#include "app/MainEventHandler.h"
#include "app/PayloadReader.h"

#include "common/BaseEvent.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/MainWindowWarn.h"
#include "notify/SystemTrayManager.h"

#include <QSystemTrayIcon>

// True means the code was recognised, not that the action worked: no case looks at a result. The
// event is used for its code alone, and all fields come from the reader.
bool MainEventHandler::handleWindowEvent(BaseEvent* event, PayloadReader& in)
{
    switch (event->code) {
    case EVT_MOBILE_OFFLINE_NOTICE:
        SystemTrayManager::getInstance()->showAndroidMsg(false);
        return true;
    case EVT_MOBILE_LOGIN_NOTICE:
        SystemTrayManager::getInstance()->showAndroidMsg(true);
        return true;
    case EVT_TRAY_REFRESH:
        SystemTrayManager::getInstance()->setLoginMenu();
        return true;
    case EVT_LOGIN_SUCCESS: {
        // A payload without this field also reads as 0, so loginSuccess is then called with 0
        // rather than skipped.
        int showType = 0;
        in >> showType;
        CMainWindowNew::instance()->loginSuccess(showType);
        return true;
    }
    case EVT_CONNECT_TIMEOUT:
        SystemTrayManager::getInstance()->showTimeOutErrorMsg();
        return true;
    // Two codes share the action, but the push table folds by code, so a burst holding both can
    // start the timer once for each.
    case EVT_TRAY_START_SHAKE:
    case EVT_TRAY_START_SHAKE_2:
        SystemTrayManager::getInstance()->startShakeTimer();
        return true;
    case EVT_TRAY_LOGIN_FINISHED:
    case EVT_TRAY_LOGIN_FINISHED_2:
        SystemTrayManager::getInstance()->loginFinished(0);
        return true;
    case EVT_TRAY_HIDE:
        SystemTrayManager::getInstance()->hide();
        return true;
    case EVT_SHOW_DEPARTED_CONTACT: {
        QString jid;
        bool flag = false;
        in >> jid >> flag;
        // An empty payload reads as a null jid and a false flag; the check then throws, and no
        // warning is shown without a contact.
        requireText(jid, "contact");
        MainWindowWarn::instance()->showDepartedContact(jid, flag);
        return true;
    }
    case EVT_SHOW_MAIN_WINDOW:
        SystemTrayManager::getInstance()->slot_showMainwindow();
        return true;
    case EVT_TOGGLE_MAIN_WINDOW:
        CMainWindowNew::instance()->slot_showReceiveMessage();
        return true;
    case EVT_REQUEST_SCREENSHOT:
        CMainWindowNew::instance()->slot_showScreenshot();
        return true;
    case EVT_SET_MAIN_STRING: {
        QString text;
        in >> text;
        // There is no requireText here, so an empty text is passed on like any other.
        CMainWindowNew::instance()->setStoredText(text);
        return true;
    }
    case EVT_LOGOUT: {
        CMainWindowNew* window = CMainWindowNew::instance();
        // QWidget::close() sends a close event even to a hidden widget, so the check keeps a
        // hidden window from getting one.
        if (window->isVisible())
            window->close();
        return true;
    }
    case EVT_TRAY_VISIBLE:
        SystemTrayManager::getInstance()->trayIcon()->setVisible(false);
        return true;
    // Both codes are direct in the push table, because each event names its own jid and folding
    // would lose removals.
    case EVT_TRAY_REMOVE_JID:
    case EVT_TRAY_REMOVE_JID_2: {
        QString jid;
        in >> jid;
        SystemTrayManager::getInstance()->slot_removeActJid(jid);
        return true;
    }
    case EVT_HTTP_LOGIN_FAILED: {
        // Missing trailing fields read as null texts: a payload holding only the code still
        // reaches the window, with three empty texts behind it.
        QString code, s2, s3, s4;
        in >> code >> s2 >> s3 >> s4;
        CMainWindowNew::instance()->onHttpLoginFailed(code, s2, s3, s4);
        return true;
    }
    case EVT_MESSAGE_COUNT: {
        int count = 0;
        in >> count;
        // The kind is coalesced, so the number has to be a total and not a difference: of a posted
        // burst 3, 4, 5 the window gets 3 and then 5.
        CMainWindowNew::instance()->relayMessageCount(count);
        return true;
    }
    case EVT_CLOSE_MAIN_WINDOW:
        CMainWindowNew::instance()->closeMainWindow();
        return true;
    case EVT_MINIMIZE_MAIN_WINDOW:
        CMainWindowNew::instance()->showMinimized();
        return true;
    case EVT_MAXIMIZE_MAIN_WINDOW:
        CMainWindowNew::instance()->maxMainWindow();
        return true;
    case EVT_RESTORE_MAIN_WINDOW:
        CMainWindowNew::instance()->slot_showMainWindow();
        return true;
    case EVT_SHELL_IGNORED_4694: {
        bool unused = false;
        in >> unused;
        CMainWindowNew::instance()->ignoredEvent4694();
        return true;
    }
    case EVT_CHECK_DB:
        CMainWindowNew::instance()->checkDB();
        return true;
    case EVT_MAIN_MIN_WIDTH: {
        int mode = 0;
        int width = 0;
        in >> mode >> width;
        // Both numbers are read before the call. A payload of 6 bytes gives mode, then throws on
        // the cut-off width, and the layout stays as it was.
        CMainWindowNew::instance()->changeLeftWidth(mode, width);
        return true;
    }
    case EVT_SHOW_CONTACTS_TAB:
        CMainWindowNew::instance()->showContactsTab();
        return true;
    case EVT_VCARD_BY_MOBILE:
        CMainWindowNew::instance()->requestMyVcardsByMobile();
        return true;
    case EVT_SKIN_BACKGROUND: {
        // The skin comes from the user's saved settings, not from the text.
        QString unused;
        in >> unused;
        // Reached only when the discarded text was readable; a cut-off one throws above and the
        // skin is not set up.
        CMainWindowNew::instance()->initSkin();
        return true;
    }
    case EVT_GRAY_UPDATE_CHECK:
        CMainWindowNew::instance()->slot_checkGrayVersion();
        return true;
    case EVT_SHOW_SKIN_CHOOSER:
        CMainWindowNew::instance()->slot_skinChangeWidgetShow();
        return true;
    case EVT_RELOGIN_WITH_STATUS:
        CMainWindowNew::instance()->reloginWithSession();
        return true;
    case EVT_AGENT_UNREAD_COUNT: {
        int count = 0;
        bool flash = false;
        in >> count >> flash;
        CMainWindowNew::instance()->setAgentUnreadMessageCount(count, flash);
        return true;
    }
    case EVT_HOTKEY_CONFLICT: {
        int kind = 0;
        in >> kind;
        CMainWindowNew::instance()->showHotKeyConflict(kind);
        return true;
    }
    case EVT_RUN_VERSION_CHECK:
        // The argument selects the action, so 1 here and 2 and 3 in the next two cases must agree
        // with the numbering inside runMainAction.
        CMainWindowNew::instance()->runMainAction(1);
        return true;
    case EVT_RESTART_LOGIN_WINDOW:
        CMainWindowNew::instance()->runMainAction(2);
        return true;
    case EVT_EXIT_PROGRAM:
        CMainWindowNew::instance()->runMainAction(3);
        return true;
    case EVT_START_LOGIN_TASKS:
        CMainWindowNew::instance()->startLoginTasks();
        return true;
    case EVT_OPEN_ENTERPRISE_REGISTER:
        CMainWindowNew::instance()->slot_openEnterpriseRegisterWidget();
        return true;
    case EVT_OPEN_ENTERPRISE_JOIN:
        CMainWindowNew::instance()->slot_openEnterpriseJoinWidget();
        return true;
    case EVT_SHOW_WORKBENCH_PAGE:
        CMainWindowNew::instance()->showWorkBenchPageOnRequest();
        return true;
    case EVT_SHOW_MESSAGE_PAGE:
        CMainWindowNew::instance()->showMessagePageOnRequest();
        return true;
    default:
        // Nothing has been read from the stream on this path, so the caller can still offer the
        // same event and reader to another handler.
        return false;
    }
}
