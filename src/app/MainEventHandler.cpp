/*
 * Takes events addressed to the shell, either through Qt's customEvent or by a direct call to
 * handleMainEvent, and puts both on one path through m_gate. The gate calls back into runGuarded,
 * which opens a reader on the payload and runs runCase under a guard, so a failing event ends in a
 * logged warning. runCase turns notification codes into signals of MainSignalSender and offers
 * other codes to the feature, window, page, popup and query handlers in turn. They share one
 * reader, so a handler must recognise the code before it reads a field.
 */
#include "app/MainEventHandler.h"

#include "app/MainEventRecords.h"
#include "app/PayloadReader.h"

#include "appcore/MainSignalSender.h"
#include "appcore/PluginCall.h"
#include "common/BaseEvent.h"
#include "common/CLogManger.h"

#include <QList>
#include <QMap>
#include <QPixmap>

#include <memory>

MainEventHandler* MainEventHandler::instance()
{
    // Only the pointer is static, so no destructor runs at program exit and an address kept
    // elsewhere stays valid to the end.
    static MainEventHandler* const handler = new MainEventHandler;
    return handler;
}

// The callback captures this without a lifetime check; that holds because the gate is a member and
// lives no longer than the handler.
MainEventHandler::MainEventHandler()
    : QObject(nullptr)
    , m_gate([this](BaseEvent* event) { runGuarded(event); })
{
}

void MainEventHandler::customEvent(QEvent* event)
{
    // The cast gives null both for a null event and for an event of a foreign class, which is why
    // the log line tests the pointer again before it asks for the type.
    auto* busEvent = dynamic_cast<BaseEvent*>(event);
    if (!busEvent) {
        IMLOG_WARN << "event of type " << static_cast<int>(event ? event->type() : QEvent::None)
                   << " is no bus event, dropped" << "\n";
        return;
    }
    handleMainEvent(busEvent);
}

// Direct callers enter here without passing customEvent, so null is checked again before the event
// reaches the gate.
void MainEventHandler::handleMainEvent(BaseEvent* event)
{
    if (!event) {
        IMLOG_WARN << "temp is null" << "\n";
        return;
    }
    m_gate.push(event);
}

void MainEventHandler::runGuarded(BaseEvent* event)
{
    // The same guard as a plugin's handler: whatever a payload holds ends this event only.
    QString reason;
    // A false result means the lambda did not finish. The reason is then logged with code and
    // sender, and the event is over; signals already sent by the case are not taken back.
    if (!callIntoPlugin(
            [&] {
                // Built inside the guarded lambda, so a failure while opening the payload is
                // handled like one in a case, and a new run begins with a fresh reader.
                PayloadReader in(event->payload);
                runCase(event, in);
                // Asked after runCase because the counts grow while fields are read. A case that
                // throws skips this line and gets the warning below instead.
                if (in.textsCut() > 0 || in.elementsCut() > 0)
                    IMLOG_INFO << "event " << event->code << ": the payload's reader cut " << in.textsCut()
                               << " texts and " << in.elementsCut() << " list elements\n";
            },
            &reason))
        IMLOG_WARN << "event " << event->code << " from \"" << event->senderId << "\" dropped: " << reason << "\n";
}

// The cases read their fields in the order and with the types the sender wrote them; changing a
// local's type or swapping two reads shifts what the later fields receive.
void MainEventHandler::runCase(BaseEvent* event, PayloadReader& in)
{
    MainSignalSender* hub = MainSignalSender::getInstance();

    switch (event->code) {
    case EVT_FRIEND_DELETED: {
        QString jid;
        in >> jid;
        hub->send_delFriend(jid);
        break;
    }
    case EVT_FRIEND_INFO: {
        // The payload holds the record's address as a 64-bit number, not the record. takeRecord
        // hands over ownership, and the record is freed when the if statement ends, after the
        // signal has been sent.
        qint64 address = 0;
        in >> address;
        if (auto friends = takeRecord<QMap<QString, FriendData>>(event, address))
            hub->send_friendInfo(*friends);
        break;
    }
    case EVT_FRIEND_HEAD_UPDATED: {
        QString jid;
        QString path;
        in >> jid >> path;
        hub->send_UpdateFrdHead(jid, path);
        break;
    }
    case EVT_MY_PROFILE_RECEIVED:
        hub->send_myProfileReceived();
        break;
    case EVT_CONNECTION_STATE: {
        bool connected = false;
        in >> connected;
        hub->send_isConnected(connected);
        break;
    }
    case EVT_APP_INFO_CHANGED: {
        QString text;
        int number = 0;
        in >> text >> number;
        hub->send_appInfoChange(text, number);
        break;
    }
    case EVT_LOGIN_TIP: {
        QString tip;
        in >> tip;
        hub->send_LoginTip(tip);
        break;
    }
    // Same signal as EVT_CONNECTION_STATE carrying false, but no payload is read, so the sender
    // need not supply one.
    case EVT_CONNECTION_LOST:
        hub->send_isConnected(false);
        break;
    case EVT_SOCKET_ERROR:
        hub->send_changeSocketError();
        break;
    case EVT_LOGIN: {
        // The text has no effect, yet it is still read before the signal: a payload without a
        // readable text drops the event and no login is reported.
        QString unused;
        in >> unused;
        hub->send_loginState(true);
        break;
    }
    case EVT_NET_DISCONNECTED: {
        bool value = false;
        in >> value;
        hub->send_disConnectNet(value);
        break;
    }
    case EVT_LOGGER_CHANGED: {
        QString deviceId;
        in >> deviceId;
        hub->send_loggerChanged(deviceId);
        break;
    }
    case EVT_SET_PHOTO: {
        // The pixmap stays the sender's: read, never taken.
        qint64 address = 0;
        in >> address;
        // Zero means that no picture was sent and ends the case quietly; an address other than
        // zero that the event does not know is logged as a warning.
        if (address == 0)
            break;
        if (const QPixmap* pix = event->peekRecord<QPixmap>(address))
            hub->send_setphoto(*pix);
        else
            IMLOG_WARN << "event " << event->code << " names no pixmap of its sender" << "\n";
        break;
    }
    case EVT_NO_HIDE:
        hub->send_noHide();
        break;
    // Reports false without reading a payload; the matching true comes from EVT_LOGIN.
    case EVT_LOGIN_STATE:
        hub->send_loginState(false);
        break;
    case EVT_REQUEST_LIST: {
        qint64 address = 0;
        in >> address;
        if (auto requests = takeRecord<QList<RequestData>>(event, address))
            hub->send_reqlist(*requests);
        break;
    }
    case EVT_STR_TO_BLOCK: {
        QString jid;
        in >> jid;
        hub->send_StrToBlock(jid);
        break;
    }
    case EVT_SKIN_CHANGED: {
        qint64 address = 0;
        in >> address;
        if (auto skin = takeRecord<SysUIData>(event, address))
            hub->send_skinChange(*skin);
        break;
    }
    case EVT_MISSED_CALL_COUNT: {
        int count = 0;
        in >> count;
        hub->send_notifyMissingCallCount(count);
        break;
    }
    // A reset is passed on as a count of 0, so receivers of the signal handle it like
    // EVT_MISSED_CALL_COUNT.
    case EVT_MISSED_CALL_RESET:
        hub->send_notifyMissingCallCount(0);
        break;
    case EVT_REGISTER_STATE: {
        int state = 0;
        in >> state;
        hub->send_notifyRegisterState(state);
        break;
    }
    case EVT_REGISTER_USERID_AVAILABLE: {
        bool available = false;
        in >> available;
        hub->send_notifyRegisterUserIDAvailable(available);
        break;
    }
    case EVT_APP_ICON_RESULT: {
        QString appCode;
        QString iconPath;
        in >> appCode >> iconPath;
        hub->send_notifyDownloadAppIconResult(appCode, iconPath);
        break;
    }
    case EVT_SERVICE_ICON_RESULT: {
        QString appCode;
        QString iconPath;
        in >> appCode >> iconPath;
        hub->send_notifyDownloadServiceIconResult(appCode, iconPath);
        break;
    }
    case EVT_FAVORITE_FILE_PROGRESS: {
        QString id;
        // Both amounts are 64-bit on the wire and in the signal; a total of 3000000000, for
        // example, would not fit an int.
        qint64 done = 0;
        qint64 total = 0;
        in >> id >> done >> total;
        hub->send_favoriteFileDownloadProgress(id, done, total);
        break;
    }
    case EVT_FAVORITE_FILE_FINISHED: {
        QString id;
        bool success = false;
        QString errorCode;
        in >> id >> success >> errorCode;
        hub->send_favoriteFileDownloadFinished(id, success, errorCode);
        break;
    }
    case EVT_FORCE_LOGOUT_BY_MOBILE: {
        QString platform;
        in >> platform;
        hub->send_forceLogoutByMobile(platform);
        break;
    }
    case EVT_ACCOUNT_LOCKED:
        hub->send_accountHasLocked();
        break;
    default:
        if (handleFeatureEvent(event, in))
            break;
        // The first handler that answers true ends the search, so the order matters if two of them
        // ever claim one code. For instance, 4999 is taken by handleFeatureEvent above and gets no
        // further.
        if (handleWindowEvent(event, in) || handlePageEvent(event, in) || handlePopupEvent(event, in)
            || handleQueryEvent(event, in))
            break;
        // A code nobody claims is not an error: it is logged at info level and the run counts as
        // finished.
        IMLOG_INFO << "event " << event->code << " from \"" << event->senderId
                   << "\" has no handler in the shell, ignored" << "\n";
        break;
    }
}
