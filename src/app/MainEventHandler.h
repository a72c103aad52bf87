#pragma once

#include <QObject>

class BaseEvent;
class QEvent;

// The shell's own event handler: the event manager hands it every event addressed to
// PLUGIN_ID_MAIN, sent or posted, and it runs the case of the event's code. GUI thread
// only. Codes without a case are logged and ignored.
class MainEventHandler : public QObject
{
    Q_OBJECT

public:
    // Codes the plugins send to the shell.
    enum : int
    {
        // Notifications passed on as signals of MainSignalSender.
        EVT_FRIEND_DELETED = 4101,
        EVT_FRIEND_INFO = 4105,
        EVT_FRIEND_HEAD_UPDATED = 4107,
        EVT_MY_PROFILE_RECEIVED = 4121,
        EVT_CONNECTION_STATE = 4134,
        EVT_APP_INFO_CHANGED = 4170,
        EVT_LOGIN_TIP = 4174,
        EVT_CONNECTION_LOST = 4193,
        EVT_SOCKET_ERROR = 4210,
        EVT_LOGIN = 4212,
        EVT_NET_DISCONNECTED = 4215,
        EVT_LOGGER_CHANGED = 4219,
        EVT_SET_PHOTO = 4280,
        EVT_NO_HIDE = 4309,
        EVT_LOGIN_STATE = 4378,
        EVT_REQUEST_LIST = 4399,
        EVT_STR_TO_BLOCK = 4407,
        EVT_SKIN_CHANGED = 4524,
        EVT_MISSED_CALL_COUNT = 4561,
        EVT_MISSED_CALL_RESET = 4562,
        EVT_REGISTER_STATE = 4566,
        EVT_REGISTER_USERID_AVAILABLE = 4567,
        EVT_APP_ICON_RESULT = 4620,
        EVT_SERVICE_ICON_RESULT = 4626,
        EVT_FAVORITE_FILE_PROGRESS = 4723,
        EVT_FAVORITE_FILE_FINISHED = 4724,
        EVT_FORCE_LOGOUT_BY_MOBILE = 4808,
        EVT_ACCOUNT_LOCKED = 4865,
    };

    // Created on first use, never deleted: the event manager keeps a pointer to it.
    static MainEventHandler* instance();

    // Reads the payload the event's code defines and does what the code asks. Records
    // the event carries by address are taken from it and freed here, once.
    void handleMainEvent(BaseEvent* event);

protected:
    void customEvent(QEvent* event) override;

private:
    MainEventHandler();
    ~MainEventHandler() override = default;
};
