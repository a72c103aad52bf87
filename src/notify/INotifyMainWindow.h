#pragma once

#include <QString>

// What the tray and its pop-ups ask of the main window, which lives above them. The main
// window installs its implementation at start; until then calls are logged and dropped.
class INotifyMainWindow
{
public:
    virtual ~INotifyMainWindow() = default;

    // Message tab, open-chat event, and the window shown when `show`.
    virtual void gotoChat(const QString& jid, bool isService, bool show) = 0;
    virtual void relayToChatPage5064() = 0;

    // Null uninstalls. The caller keeps ownership.
    static void install(INotifyMainWindow* mainWindow);
    static void gotoChatOrDrop(const QString& jid, bool isService, bool show);
    static void relayToChatPage5064OrDrop();

private:
    static INotifyMainWindow* s_installed;
};
