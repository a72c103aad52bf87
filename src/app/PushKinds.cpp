/*
 * Decides when a pushed event runs. A fixed table gives each kind its policy; PushGate runs
 * direct, queued and synchronous events at once, and gives the other kinds one run per turn,
 * keeping a copy of the newest event that came meanwhile. A zero-delay timer calls endTurn, which
 * either runs that copy and opens another turn or closes the turn. While any run is on the stack,
 * folded kinds collect in m_waiting, and the outermost run schedules their turn ends when it
 * returns. Nothing is locked, so all calls must come from one thread.
 */
#include "app/PushKinds.h"

#include "app/MainEventHandler.h"
#include "common/BaseEvent.h"

#include <QTimer>

#include <utility>

namespace {

using H = MainEventHandler;
constexpr PushPolicy C = PushPolicy::Coalesce;
constexpr PushPolicy B = PushPolicy::OneBox;
constexpr PushPolicy Q = PushPolicy::Queue;
constexpr PushPolicy D = PushPolicy::Direct;

} // namespace

const QList<PushKind>& pushKinds()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const QList<PushKind> kinds{
        // Relayed notices. A state whose newest value is all that counts is coalesced; a
        // notice about one item (a friend, an icon, a file) is relayed at once, as is the
        // photo, which stays its sender's and cannot be read later.
        {H::EVT_FRIEND_DELETED, D}, {H::EVT_FRIEND_INFO, D}, {H::EVT_FRIEND_HEAD_UPDATED, D},
        {H::EVT_MY_PROFILE_RECEIVED, C}, {H::EVT_CONNECTION_STATE, C}, {H::EVT_APP_INFO_CHANGED, C},
        {H::EVT_LOGIN_TIP, C}, {H::EVT_CONNECTION_LOST, C}, {H::EVT_SOCKET_ERROR, C}, {H::EVT_LOGIN, C},
        {H::EVT_NET_DISCONNECTED, C}, {H::EVT_LOGGER_CHANGED, B}, {H::EVT_SET_PHOTO, D}, {H::EVT_NO_HIDE, C},
        {H::EVT_LOGIN_STATE, C}, {H::EVT_REQUEST_LIST, D}, {H::EVT_STR_TO_BLOCK, D}, {H::EVT_SKIN_CHANGED, C},
        {H::EVT_MISSED_CALL_COUNT, C}, {H::EVT_MISSED_CALL_RESET, C}, {H::EVT_REGISTER_STATE, C},
        {H::EVT_REGISTER_USERID_AVAILABLE, C}, {H::EVT_APP_ICON_RESULT, D}, {H::EVT_SERVICE_ICON_RESULT, D},
        {H::EVT_FAVORITE_FILE_PROGRESS, D}, {H::EVT_FAVORITE_FILE_FINISHED, D}, {H::EVT_FORCE_LOGOUT_BY_MOBILE, B},
        {H::EVT_ACCOUNT_LOCKED, B},
        // Window and tray.
        {H::EVT_MOBILE_OFFLINE_NOTICE, B}, {H::EVT_MOBILE_LOGIN_NOTICE, B}, {H::EVT_TRAY_REFRESH, C},
        {H::EVT_LOGIN_SUCCESS, C}, {H::EVT_CONNECT_TIMEOUT, B}, {H::EVT_TRAY_START_SHAKE, C},
        {H::EVT_TRAY_LOGIN_FINISHED, C}, {H::EVT_TRAY_HIDE, C}, {H::EVT_SHOW_DEPARTED_CONTACT, B},
        {H::EVT_SHOW_MAIN_WINDOW, C}, {H::EVT_TOGGLE_MAIN_WINDOW, C}, {H::EVT_REQUEST_SCREENSHOT, C},
        {H::EVT_SET_MAIN_STRING, C}, {H::EVT_TRAY_START_SHAKE_2, C}, {H::EVT_TRAY_LOGIN_FINISHED_2, C},
        {H::EVT_LOGOUT, C}, {H::EVT_TRAY_VISIBLE, C}, {H::EVT_TRAY_REMOVE_JID, D}, {H::EVT_HTTP_LOGIN_FAILED, B},
        {H::EVT_MESSAGE_COUNT, C}, {H::EVT_CLOSE_MAIN_WINDOW, C}, {H::EVT_MINIMIZE_MAIN_WINDOW, C},
        {H::EVT_MAXIMIZE_MAIN_WINDOW, C}, {H::EVT_RESTORE_MAIN_WINDOW, C}, {H::EVT_SHELL_IGNORED_4694, D},
        {H::EVT_TRAY_REMOVE_JID_2, D}, {H::EVT_CHECK_DB, C}, {H::EVT_MAIN_MIN_WIDTH, C},
        {H::EVT_SHOW_CONTACTS_TAB, C}, {H::EVT_VCARD_BY_MOBILE, C},
        // Plugin pages and plugin loading. What hands one item to a page (a share, a post)
        // goes at once; what opens a page shows the newest.
        {H::EVT_OPEN_CHAT, C}, {H::EVT_OPEN_CHAT_SESSION, C}, {H::EVT_WENDRIX_OPEN, C}, {H::EVT_OPEN_GROUP_CHAT, C},
        {H::EVT_SHAKE_WINDOW, C}, {H::EVT_SHARE_TO_CHAT, D}, {H::EVT_BRELINVIEW_4491, D}, {H::EVT_PESSAM_OPEN, C},
        {H::EVT_LOAD_PESSAM, C}, {H::EVT_LOAD_LORVICK, C}, {H::EVT_LOAD_TARNEL, C}, {H::EVT_OPEN_CONTACT_PAGE, C},
        {H::EVT_OPEN_CONTACT_PAGE_FLAG, C}, {H::EVT_SHARE_SERVICE_MSG_TO_FORUM, D}, {H::EVT_SHARE_LINK_TO_FORUM, D},
        {H::EVT_SHOW_DYNAMIC_DATA, D}, {H::EVT_BRELINVIEW_4800, C}, {H::EVT_SHOW_HARRELVIEW, C},
        {H::EVT_SHOW_TARNEL, C}, {H::EVT_OPEN_INNER_BROWSER, B}, {H::EVT_OPEN_MAIL, B}, {H::EVT_LOAD_QUENBY, C},
        // Pop-ups.
        {H::EVT_TRAY_SESSION_MSG, D}, {H::EVT_TRAY_SERVICE_NUM_MSG, D}, {H::EVT_AV_INVITE, D},
        {H::EVT_FILE_OFFER_CLOSE, D}, {H::EVT_TRAY_GROUP_MSG, D}, {H::EVT_TRAY_UNREAD_MSG, D},
        {H::EVT_REMOVE_UNREAD, D}, {H::EVT_CLOSE_REMOTE_REQUEST, D}, {H::EVT_TRAY_POPUP_MSG, D},
        {H::EVT_URGENT_MSG, Q}, {H::EVT_URGENT_MSG_2, Q}, {H::EVT_AV_INVITE_SHOW, B}, {H::EVT_AV_CALL_SHOW, B},
        {H::EVT_REMINDER_NOTICE, B}, {H::EVT_REMINDER_LIST, B}, {H::EVT_LIVE_APPOINT_TIP, B},
        {H::EVT_URGENT_MSG_3, Q}, {H::EVT_CLOSE_URGENT_MSG, D},
        // Queries, answered while the sender waits, and shared state the next query reads.
        {H::EVT_QUERY_PRESENCE_STATUS, D}, {H::EVT_QUERY_EMPTY_REPLY, D}, {H::EVT_SHELL_IGNORED_4186, D},
        {H::EVT_SHELL_MESSAGE_4192, D}, {H::EVT_SHELL_IGNORED_4194, D}, {H::EVT_SHELL_IGNORED_4195, D},
        {H::EVT_SET_CLOUD_USER_FLAG, D}, {H::EVT_SET_CLOUD_USER, D}, {H::EVT_QUERY_CLOUD_USER, D},
        {H::EVT_SHELL_IGNORED_4262, D}, {H::EVT_QUERY_HEAD_IMAGE_PATH, D}, {H::EVT_SHELL_MESSAGE_4344, D},
        {H::EVT_SHELL_IGNORED_4385, D}, {H::EVT_SHELL_IGNORED_4386, D}, {H::EVT_PLUGIN_DATA_ADD, D},
        {H::EVT_PLUGIN_DATA_REMOVE, D}, {H::EVT_PLUGIN_DATA_GET, D}, {H::EVT_QUERY_STATUS_BEFORE_LOGIN, D},
        {H::EVT_QUERY_OFFLINE, D}, {H::EVT_QUERY_DYNAMIC_NOTICE_COUNT, D}, {H::EVT_QUERY_FEATURE, D},
        {H::EVT_FEATURES_CHANGED, C}, {H::EVT_SHELL_IGNORED_4646, D}, {H::EVT_QUERY_FEATURE_VALUE, D},
        {H::EVT_QUERY_DYNAMIC_NOTICE_TEXT, D}, {H::EVT_QUERY_EMOTICON_PICKER_VISIBLE, D},
        {H::EVT_QUERY_MAIN_ACTIVE, D}, {H::EVT_QUERY_MAIN_GEOMETRY, D},
        // Main-window operations.
        {H::EVT_ADD_MEMBER_TIP, B}, {H::EVT_SKIN_BACKGROUND, C}, {H::EVT_GRAY_UPDATE_CHECK, B},
        {H::EVT_INCOMING_MESSAGE, D}, {H::EVT_OPEN_CHAT_BY_JID, C}, {H::EVT_WENDRIX_NOTICE, C},
        {H::EVT_SHOW_SKIN_CHOOSER, B}, {H::EVT_HOTKEY_CONFLICT, B}, {H::EVT_RUN_VERSION_CHECK, B},
        {H::EVT_RESTART_LOGIN_WINDOW, C}, {H::EVT_EXIT_PROGRAM, C}, {H::EVT_START_LOGIN_TASKS, C},
        {H::EVT_OPEN_ENTERPRISE_REGISTER, B}, {H::EVT_OPEN_ENTERPRISE_JOIN, B}, {H::EVT_SHOW_WORKBENCH_PAGE, C},
        {H::EVT_SHOW_MESSAGE_PAGE, C}, {H::EVT_RELOGIN_WITH_STATUS, C}, {H::EVT_AGENT_UNREAD_COUNT, C},
        // Feature windows.
        {H::EVT_PROGRAMMERS_DAY, B}, {H::EVT_SHOW_FESTIVAL_ICON, C}, {H::EVT_VOTE_LAUNCH, B},
        {H::EVT_VOTE_LAUNCH_FOR, B}, {H::EVT_VOTE_INFO, B}, {H::EVT_VOTE_SHOW, B}, {H::EVT_SHOW_EMOTICON_PICKER, B},
        {H::EVT_ADD_EMOTICON, B}, {H::EVT_CLOUD_IMAGE, D}, {H::EVT_EMOTICON_CLOUD, C},
    };
    return kinds;
}

PushPolicy pushPolicy(int code)
{
    static const QHash<int, PushPolicy> byCode = [] {
        QHash<int, PushPolicy> map;
        // The insert replaces, so if a code stood in the table twice, its later row would win.
        for (const PushKind& kind : pushKinds())
            map.insert(kind.code, kind.policy);
        return map;
    }();
    // A new kind whose every event matters has to be added to the table; left out, it is folded
    // and a burst loses all but the first and the newest.
    return byCode.value(code, PushPolicy::Coalesce);
}

bool pushFolds(int code)
{
    const PushPolicy policy = pushPolicy(code);
    // Queue and Direct are left out because each of their pushes is an item of its own, and
    // dropping one would lose it.
    return policy == PushPolicy::Coalesce || policy == PushPolicy::OneBox;
}

PushGate::PushGate(Run run)
    : m_run(std::move(run))
{
}

PushGate::~PushGate() = default;

// The caller's event is used only during this call; whatever has to run later is a clone.
void PushGate::push(BaseEvent* event)
{
    const int code = event->code;
    const PushPolicy policy = pushPolicy(code);
    // A sent push runs at once: its sender waits for it, and a storm of them is one
    // plugin's loop, folded by the kind's own box or call.
    if (policy == PushPolicy::Direct || policy == PushPolicy::Queue || !event->async) {
        runNow(code, event);
        return;
    }
    Kind& kind = m_kinds[code];
    // The newest is kept whole: its records stay with the copy until it runs or is replaced.
    if (m_depth > 0) {
        kind.newest.reset(event->clone());
        // One entry per kind is enough, since the kind holds a single newest copy. Kinds keep the
        // order in which they first had to wait.
        if (!m_waiting.contains(code))
            m_waiting.append(code);
        return;
    }
    // A turn of this kind is still open, so its pending turn end will pick up the copy. Of pushes
    // 1, 2, 3 in one go, 1 runs now, 2 is replaced, and 3 runs in endTurn.
    if (!kind.call.begin()) {
        kind.newest.reset(event->clone());
        return;
    }
    // The kind reference must not be used after this: the run can push other kinds, which adds
    // entries to m_kinds.
    runNow(code, event);
    // The timer fires only once control is back in an event loop, so the rest of a burst still
    // finds the turn open.
    QTimer::singleShot(0, &m_context, [this, code] { endTurn(code); });
}

void PushGate::endTurn(int code)
{
    // The timer can fire in a modal loop opened by another run. The turn then stays open, as end()
    // is not reached, and the kind waits for the outermost run to finish.
    if (m_depth > 0) {
        if (!m_waiting.contains(code))
            m_waiting.append(code);
        return;
    }
    Kind& kind = m_kinds[code];
    // Ended before the check, so with no copy waiting the next push of the kind runs at once.
    kind.call.end();
    if (!kind.newest)
        return;
    kind.call.begin();
    // Moved out first, so the slot is empty during the run. A push of the same kind made from
    // inside the run then fills the slot without freeing the event being handled.
    const std::shared_ptr<BaseEvent> newest = std::move(kind.newest);
    runNow(code, newest.get());
    QTimer::singleShot(0, &m_context, [this, code] { endTurn(code); });
}

void PushGate::runNow(int code, BaseEvent* event)
{
    ++m_kinds[code].runs;
    ++m_depth;
    // The callback has to return normally, because the decrement that lets folded kinds run again
    // comes after it.
    m_run(event);
    --m_depth;
    // A nested run ends with the depth still above zero, so only the outermost one schedules the
    // waiting kinds. Using a timer lets the current push return to its sender first.
    if (m_depth == 0 && !m_waiting.isEmpty()) {
        QTimer::singleShot(0, &m_context, [this] {
            // The list is emptied before the loop because the runs started by endTurn can add to
            // m_waiting. If two timers were scheduled, the later one may simply find it empty.
            const QList<int> waiting = std::exchange(m_waiting, {});
            for (int code : waiting)
                endTurn(code);
        });
    }
}
