#pragma once

#include "app/PushKinds.h"

#include <QObject>

class BaseEvent;
class PayloadReader;
class QEvent;

// The shell's own event handler: the event manager hands it every event addressed to
// PLUGIN_ID_MAIN, sent or posted, and it runs the case of the event's code. GUI thread
// only. Codes without a case are logged and ignored. A payload that cannot be read, a
// required field left empty, or anything a case throws drops that one event with a
// warning; it never ends the program.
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

    // Window and tray.
    enum : int
    {
        EVT_MOBILE_OFFLINE_NOTICE = 4098,
        EVT_MOBILE_LOGIN_NOTICE = 4099,
        EVT_TRAY_REFRESH = 4172,
        EVT_LOGIN_SUCCESS = 4176,
        EVT_CONNECT_TIMEOUT = 4183,
        EVT_TRAY_START_SHAKE = 4184,
        EVT_TRAY_LOGIN_FINISHED = 4185,
        EVT_TRAY_HIDE = 4198,
        EVT_SHOW_DEPARTED_CONTACT = 4203,
        EVT_SHOW_MAIN_WINDOW = 4204,
        EVT_TOGGLE_MAIN_WINDOW = 4224,
        EVT_REQUEST_SCREENSHOT = 4226,
        EVT_SET_MAIN_STRING = 4242,
        EVT_TRAY_START_SHAKE_2 = 4243,
        EVT_TRAY_LOGIN_FINISHED_2 = 4244,
        EVT_LOGOUT = 4326,
        EVT_TRAY_VISIBLE = 4387,
        EVT_TRAY_REMOVE_JID = 4441,
        EVT_HTTP_LOGIN_FAILED = 4605,
        EVT_MESSAGE_COUNT = 4617,
        EVT_CLOSE_MAIN_WINDOW = 4661,
        EVT_MINIMIZE_MAIN_WINDOW = 4662,
        EVT_MAXIMIZE_MAIN_WINDOW = 4663,
        EVT_RESTORE_MAIN_WINDOW = 4664,
        EVT_SHELL_IGNORED_4694 = 4694,
        EVT_TRAY_REMOVE_JID_2 = 4696,
        EVT_CHECK_DB = 4710,
        EVT_MAIN_MIN_WIDTH = 4937,
        EVT_SHOW_CONTACTS_TAB = 4939,
        EVT_VCARD_BY_MOBILE = 5068,
    };

    // Plugin pages and plugin loading.
    enum : int
    {
        EVT_OPEN_CHAT = 4187,
        EVT_OPEN_CHAT_SESSION = 4252,
        EVT_WENDRIX_OPEN = 4310,
        EVT_OPEN_GROUP_CHAT = 4382,
        EVT_SHAKE_WINDOW = 4389,
        EVT_SHARE_TO_CHAT = 4419,
        EVT_BRELINVIEW_4491 = 4491,
        EVT_PESSAM_OPEN = 4579,
        EVT_LOAD_PESSAM = 4658,
        EVT_LOAD_LORVICK = 4659,
        EVT_LOAD_TARNEL = 4660,
        EVT_OPEN_CONTACT_PAGE = 4668,
        EVT_OPEN_CONTACT_PAGE_FLAG = 4673,
        EVT_SHARE_SERVICE_MSG_TO_FORUM = 4692,
        EVT_SHARE_LINK_TO_FORUM = 4693,
        EVT_SHOW_DYNAMIC_DATA = 4720,
        EVT_BRELINVIEW_4800 = 4800,
        EVT_SHOW_HARRELVIEW = 4908,
        EVT_SHOW_TARNEL = 4909,
        EVT_OPEN_INNER_BROWSER = 4946,
        EVT_OPEN_MAIL = 4950,
        EVT_LOAD_QUENBY = 5003,
    };

    // Pop-ups and feature windows.
    enum : int
    {
        EVT_TRAY_SESSION_MSG = 4148,
        EVT_TRAY_SERVICE_NUM_MSG = 4169,
        EVT_AV_INVITE = 4345,
        EVT_FILE_OFFER_CLOSE = 4346,
        EVT_TRAY_GROUP_MSG = 4431,
        EVT_TRAY_UNREAD_MSG = 4488,
        EVT_REMOVE_UNREAD = 4522,
        EVT_CLOSE_REMOTE_REQUEST = 4575,
        EVT_TRAY_POPUP_MSG = 4619,
        EVT_URGENT_MSG = 4821,
        EVT_URGENT_MSG_2 = 4823,
        EVT_AV_INVITE_SHOW = 4870,
        EVT_AV_CALL_SHOW = 4967,
        EVT_REMINDER_NOTICE = 5062,
        EVT_REMINDER_LIST = 5063,
        EVT_LIVE_APPOINT_TIP = 5069,
        EVT_URGENT_MSG_3 = 5077,
        EVT_CLOSE_URGENT_MSG = 5081,
    };

    // Queries and shared state.
    enum : int
    {
        EVT_QUERY_PRESENCE_STATUS = 4175,
        EVT_QUERY_EMPTY_REPLY = 4182,
        EVT_SHELL_IGNORED_4186 = 4186,
        EVT_SHELL_MESSAGE_4192 = 4192,
        EVT_SHELL_IGNORED_4194 = 4194,
        EVT_SHELL_IGNORED_4195 = 4195,
        EVT_SET_CLOUD_USER_FLAG = 4222,
        EVT_SET_CLOUD_USER = 4223,
        EVT_QUERY_CLOUD_USER = 4233,
        EVT_SHELL_IGNORED_4262 = 4262,
        EVT_QUERY_HEAD_IMAGE_PATH = 4281,
        EVT_SHELL_MESSAGE_4344 = 4344,
        EVT_SHELL_IGNORED_4385 = 4385,
        EVT_SHELL_IGNORED_4386 = 4386,
        EVT_PLUGIN_DATA_ADD = 4404,
        EVT_PLUGIN_DATA_REMOVE = 4405,
        EVT_PLUGIN_DATA_GET = 4406,
        EVT_QUERY_STATUS_BEFORE_LOGIN = 4462,
        EVT_QUERY_OFFLINE = 4463,
        EVT_QUERY_DYNAMIC_NOTICE_COUNT = 4503,
        EVT_QUERY_FEATURE = 4601,
        EVT_FEATURES_CHANGED = 4602,
        EVT_SHELL_IGNORED_4646 = 4646,
        EVT_QUERY_FEATURE_VALUE = 4652,
        EVT_QUERY_DYNAMIC_NOTICE_TEXT = 4689,
        EVT_QUERY_EMOTICON_PICKER_VISIBLE = 4817,
        EVT_QUERY_MAIN_ACTIVE = 4998,
        EVT_QUERY_MAIN_GEOMETRY = 5015,
    };

    // Cases whose main-window operations came with later parts of the window.
    enum : int
    {
        EVT_ADD_MEMBER_TIP = 4173,
        EVT_SKIN_BACKGROUND = 4197,
        EVT_GRAY_UPDATE_CHECK = 4207,
        EVT_INCOMING_MESSAGE = 4251,
        EVT_OPEN_CHAT_BY_JID = 4381,
        EVT_WENDRIX_NOTICE = 4502,
        EVT_SHOW_SKIN_CHOOSER = 4525,
        EVT_HOTKEY_CONFLICT = 4537,
        EVT_RUN_VERSION_CHECK = 4665,
        EVT_RESTART_LOGIN_WINDOW = 4666,
        EVT_EXIT_PROGRAM = 4667,
        EVT_START_LOGIN_TASKS = 4688,
        EVT_OPEN_ENTERPRISE_REGISTER = 4912,
        EVT_OPEN_ENTERPRISE_JOIN = 4913,
        EVT_SHOW_WORKBENCH_PAGE = 5100,
        EVT_SHOW_MESSAGE_PAGE = 5101,
        EVT_RELOGIN_WITH_STATUS = 4584,
        EVT_AGENT_UNREAD_COUNT = 4798,
    };

    // Feature windows: campaign page, festival icon, votes, emoticons.
    enum : int
    {
        EVT_PROGRAMMERS_DAY = 4867,
        EVT_SHOW_FESTIVAL_ICON = 4999,
        EVT_VOTE_LAUNCH = 4713,
        EVT_VOTE_LAUNCH_FOR = 4714,
        EVT_VOTE_INFO = 4717,
        EVT_VOTE_SHOW = 4718,
        EVT_SHOW_EMOTICON_PICKER = 4811,
        EVT_ADD_EMOTICON = 4814,
        EVT_CLOUD_IMAGE = 5020,
        EVT_EMOTICON_CLOUD = 5021,
    };

    // Created on first use, never deleted: the event manager keeps a pointer to it.
    static MainEventHandler* instance();

    // Reads the payload the event's code defines and does what the code asks, as the
    // kind's row of the table of push kinds allows (a storm of a kind is coalesced). Records
    // the event carries by address are taken from it and freed here, once.
    void handleMainEvent(BaseEvent* event);

    // Runs of the kind so far.
    int runsOf(int code) const { return m_gate.runs(code); }

protected:
    void customEvent(QEvent* event) override;

private:
    void runGuarded(BaseEvent* event);
    void runCase(BaseEvent* event, PayloadReader& in);
    // The cases by area; each answers false for a code that is not its own.
    bool handleWindowEvent(BaseEvent* event, PayloadReader& in);
    bool handlePageEvent(BaseEvent* event, PayloadReader& in);
    bool handlePopupEvent(BaseEvent* event, PayloadReader& in);
    bool handleQueryEvent(BaseEvent* event, PayloadReader& in);

    // Feature windows.
    bool handleFeatureEvent(BaseEvent* event, PayloadReader& in);

    MainEventHandler();
    ~MainEventHandler() override = default;

    PushGate m_gate;
};
