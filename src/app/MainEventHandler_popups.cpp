/*
 * Runs the cases for tray messages, urgent messages, invitations, reminders and remote requests. A
 * case reads its plain fields, takes a record where the event carries one, and calls the tray
 * manager or a message box. Records are held by owning pointers and freed at the end of the case,
 * so the callee gets them by reference for the length of the call. Empty required texts drop the
 * event through requireText, while a missing record or a message meant for someone else is passed
 * over without a warning.
 */
#include "app/MainEventHandler.h"
#include "app/PayloadReader.h"

#include "app/MainEventRecords.h"
#include "common/CommonFun.h"
#include "mainwindow/CMainWindowNew.h"
#include "notify/AVMsgBox.h"
#include "notify/FileMsgBox.h"
#include "notify/SystemTrayManager.h"
#include "notify/VNCMsgBox.h"
#include "records/DBMessageSave.h"
#include "records/MessageData.h"
#include "records/MucData.h"
#include "records/ServiceNumData.h"
#include "records/UrgentMsgData.h"

#include <QList>

namespace {

// The record is freed whether it is shown or not; only the current user's unacknowledged
// kind-0 message is shown.
template <class Record>
void showUrgentIfMine(BaseEvent* event, PayloadReader& in, void (SystemTrayManager::*show)(const Record&))
{
    bool shown = false;
    int kind = 0;
    bool unusedFlag = false;
    int unusedNumber = 0;
    in >> shown >> kind >> unusedFlag >> unusedNumber;
    // Taken before the conditions are tested; testing first would skip the read for messages that
    // are not shown and leave their record untaken.
    const std::unique_ptr<Record> record = readRecord<Record>(event, in);
    // With shown true, kind 0 and the user's id in the list, the message appears. With kind 2, or
    // once the id has gone from the list, the record is just freed.
    if (record && shown && kind == 0 && record->unAckUserIdList.contains(CommonFun::getUserId()))
        (SystemTrayManager::getInstance()->*show)(*record);
}

// An invitation box names who invites to what; without both it would invite to nothing.
void requireInvitation(const QString& inviteId, const QString& inviterId)
{
    // An empty text leaves through requireText and ends the whole case, so callers must check
    // before they open a box.
    requireText(inviteId, "invitation id");
    requireText(inviterId, "inviter");
}

} // namespace

bool MainEventHandler::handlePopupEvent(BaseEvent* event, PayloadReader& in)
{
    // Fetched ahead of the switch, so this also runs for codes that the handler then declines.
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    switch (event->code) {
    case EVT_TRAY_SESSION_MSG: {
        QString jid, name, unused;
        in >> jid >> name >> unused;
        tray->updateGroupName(jid, name);
        return true;
    }
    case EVT_TRAY_GROUP_MSG:
        if (auto muc = readRecord<MucData>(event, in))
            tray->updateGroupName(muc->getRoomJid(), muc->getRoomName());
        return true;
    case EVT_TRAY_SERVICE_NUM_MSG: {
        QString text;
        in >> text;
        if (auto service = readRecord<CServiceNumData>(event, in))
            tray->updateServiceNumberInfo(text, service->getIconPath(), service->getName());
        return true;
    }
    case EVT_TRAY_UNREAD_MSG: {
        QString key, text;
        in >> key >> text;
        // The sender is the key under which the message is filed, so an empty one drops the event
        // before anything is added.
        requireText(key, "sender");
        MessageData message;
        // The payload's text goes into the time field; fields not set here keep the defaults of
        // MessageData.
        message.time = text;
        message.messageType = 12;
        tray->addUnreadMsg(key, message);
        return true;
    }
    case EVT_REMOVE_UNREAD: {
        QString jid, messageId;
        in >> jid >> messageId;
        // The message id is tested first, so it is used even when the jid is empty. With only a
        // jid, the id is passed as an empty text; with neither, both are empty and the remote
        // request boxes are closed too.
        if (!messageId.isEmpty()) {
            tray->delfrdMsgById(jid, messageId);
        } else if (!jid.isEmpty()) {
            tray->delfrdMsgById(jid, QString());
        } else {
            tray->delfrdMsgById(QString(), QString());
            VNCMsgBox::getInstance()->closeAllMsgBox();
        }
        return true;
    }
    case EVT_TRAY_POPUP_MSG:
        if (auto popup = readRecord<PopupMsgData>(event, in))
            tray->addRemoteRequest(0, *popup);
        return true;
    case EVT_CLOSE_REMOTE_REQUEST:
        if (auto popup = readRecord<PopupMsgData>(event, in))
            VNCMsgBox::getInstance()->closeMsgBox(popup->peerJid);
        return true;
    case EVT_FILE_OFFER_CLOSE: {
        QString id;
        in >> id;
        FileMsgBox::getInstance()->closeFileMsgBox(id);
        return true;
    }
    // This code and EVT_URGENT_MSG_3 share one payload layout; the record type and the tray method
    // are what differ.
    case EVT_URGENT_MSG:
        showUrgentIfMine<DingMsgData>(event, in, &SystemTrayManager::showDingMsg);
        return true;
    case EVT_URGENT_MSG_3:
        showUrgentIfMine<DuuMsgData>(event, in, &SystemTrayManager::showDuuMsg);
        return true;
    case EVT_URGENT_MSG_2: {
        bool unusedFlag = false;
        // The five values are not used, but they stand before the list and must be read to reach
        // it.
        int unused1 = 0, unused2 = 0, unused3 = 0, unused4 = 0;
        in >> unusedFlag >> unused1 >> unused2 >> unused3 >> unused4;
        auto replies = readRecord<QList<UrgentReplyData>>(event, in);
        // Calling first() on an empty QList is not allowed, hence the isEmpty test. Further
        // replies in the list are not shown.
        if (replies && !replies->isEmpty())
            tray->showReplyMention(replies->first());
        return true;
    }
    case EVT_CLOSE_URGENT_MSG: {
        QString sessionId, userId;
        bool flag = false;
        int unused = 0;
        in >> sessionId >> userId >> flag >> unused;
        // The widget closes only if the flag is set and the user named is the current one; another
        // user's event has no effect.
        if (flag && userId == CommonFun::getUserId())
            tray->slot_closeBiuWidget(sessionId);
        return true;
    }
    case EVT_AV_INVITE: {
        QString inviter;
        in >> inviter;
        // Asked first, so that no box is fetched when none is showing.
        if (AVMsgBox::isShow())
            AVMsgBox::getInstance()->cancelInvite(inviter);
        return true;
    }
    case EVT_AV_INVITE_SHOW: {
        QString s1, s2, s3, s4;
        int number = 0;
        in >> s1 >> s2 >> s3 >> s4 >> number;
        // Checked before the box is fetched, so an incomplete invitation leaves the screen
        // unchanged.
        requireInvitation(s1, s2);
        AVMsgBox::getInstance()->showConfInvite(s1, s2, s3, s4, number);
        return true;
    }
    case EVT_AV_CALL_SHOW: {
        QString s1, s2, s4, s5;
        // Here the number is the third field, between the texts, whereas EVT_AV_INVITE_SHOW has it
        // after four texts.
        int number = 0;
        in >> s1 >> s2 >> number >> s4 >> s5;
        requireInvitation(s1, s2);
        AVMsgBox::getInstance()->showCallInvite(s1, s2, number, s4, s5);
        return true;
    }
    case EVT_REMINDER_NOTICE: {
        QString s1, s2, s3;
        in >> s1 >> s2 >> s3;
        // The id and the text are required; the third field may be empty and is passed on as it
        // is.
        requireText(s1, "reminder id");
        requireText(s2, "reminder text");
        tray->showLaterMsg(s1, s2, s3);
        return true;
    }
    case EVT_REMINDER_LIST:
        if (auto reminders = readRecord<QList<LaterMsgData>>(event, in))
            tray->showLaterMsgList(*reminders);
        return true;
    case EVT_LIVE_APPOINT_TIP: {
        QString a, b;
        // The unused number is the second field. A payload of "x", 7, "y", 1, 2, 3 becomes a call
        // with "x", "y", 1, 2, 3; without reading the 7, the rest would be out of step.
        int unused = 0, c = 0, d = 0, e = 0;
        in >> a >> unused >> b >> c >> d >> e;
        tray->showLiveAppointTip(a, b, c, d, e);
        return true;
    }
    case EVT_ADD_MEMBER_TIP:
        if (auto session = readRecord<NetworkSettingData>(event, in))
            CMainWindowNew::instance()->showAddMemberTip(*session);
        return true;
    case EVT_INCOMING_MESSAGE: {
        QString key;
        in >> key;
        const auto message = readRecord<MessageData>(event, in);
        // An empty key is passed over silently here instead of dropping the event with a warning.
        // The record has been taken by then and is freed in either case.
        if (message && !key.isEmpty())
            CMainWindowNew::instance()->notifyIncomingMessage(key, *message);
        return true;
    }
    default:
        return false;
    }
}
