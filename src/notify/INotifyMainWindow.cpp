/*
 * Holds one shared pointer to the main window and forwards the pop-ups' calls through it. A call
 * made before install or after install(nullptr) is logged and returns normally, so callers cannot
 * tell it was dropped.
 */
#include "notify/INotifyMainWindow.h"

#include "common/CLogManger.h"

INotifyMainWindow* INotifyMainWindow::s_installed = nullptr;

void INotifyMainWindow::install(INotifyMainWindow* mainWindow)
{
    s_installed = mainWindow;
}

void INotifyMainWindow::gotoChatOrDrop(const QString& jid, bool isService, bool show)
{
    if (!s_installed) {
        IMLOG_WARN << "no main window: gotoChat dropped for " << jid << "\n";
        return;
    }
    s_installed->gotoChat(jid, isService, show);
}

void INotifyMainWindow::relayToChatPage5064OrDrop()
{
    if (!s_installed) {
        IMLOG_WARN << "no main window: relayToChatPage5064 dropped" << "\n";
        return;
    }
    s_installed->relayToChatPage5064();
}
