/*
 * Turns plain method calls into events for the chat view, the chat manager and the data cache.
 * Each method builds one Outgoing from an event id and a receiver, puts its arguments in, and
 * finishes with deliver() when it wants nothing back, or with ask() or askRecord() when it returns
 * the receiver's answer. The order in which arguments are written is a contract with the receiver,
 * so changing it here means changing the reader too. Records travel either as copies made by
 * writeCopy or as a bare address. No member state is read or changed, so these methods impose no
 * call order among themselves.
 */
#include "appcore/MainEventProcess.h"

#include "appcore/MainEventShared.h"
#include "common/ModuleIdString.h"
#include "records/DBMessageSave.h"
#include "records/FavoriteData.h"
#include "records/MessageBody.h"
#include "records/ServiceMsgData.h"
#include "records/UrgentMsgData.h"

namespace {


} // namespace

// ---- chat UI plugin ----

void MainEventProcess::forwardFavoriteFile(const QString& s1, const QString& s2, const QString& s3,
                                           const QString& s4, const QString& s5)
{
    // The fourth argument is the files plugin's id here, where cancelFavoriteFileDownload passes
    // the chat view's. The five strings share one type, so swapping two still compiles and only
    // the receiver would notice.
    Outgoing event(EVT_FORWARD_FAVORITE_FILE, kChatView, false, moduleIdString<PLUGIN_ID_PESSAM>());
    event << s1 << s2 << s3 << s4 << s5;
    event.deliver();
}

void MainEventProcess::acceptRemoteRequest(const PopupMsgData& request)
{
    Outgoing event(EVT_ACCEPT_REMOTE_REQUEST, kChatView, true);
    // The receiver gets a copy that it owns, so the caller keeps its request and may drop it after
    // the call. viewRemoteRequest and sendRefuseRemoteRequest carry the same record in the same
    // way, and the event id is what tells the three apart.
    event.writeCopy(request);
    event.deliver();
}

void MainEventProcess::sendChatTabClicked()
{
    Outgoing(EVT_CHAT_TAB_CLICKED, kChatView, false).deliver();
}

void MainEventProcess::sendBrelinview4196(const QString& s1, const QString& s2)
{
    Outgoing event(EVT_BRELINVIEW_4196, kChatView, true);
    event << s1 << s2;
    event.deliver();
}

void MainEventProcess::sendFavoriteForwardMsg(const QString& s1, const MessageData& message, const QString& s2)
{
    Outgoing event(EVT_FAVORITE_FORWARD_MSG, kChatView, true);
    event << s1;
    // The message is written between s1 and s2, and the value writeCopy returns is also attached
    // to the event. Moving this line would change the order of the payload, not just the style.
    event.withValue(event.writeCopy(message));
    event << s2;
    event.deliver();
}

void MainEventProcess::sendLoginSuccessChat()
{
    Outgoing(EVT_LOGIN_SUCCESS_CHAT, kChatView, false).deliver();
}

QStringList MainEventProcess::sendAppTaskList()
{
    // The type given to answerAs must match what the receiver answers with, so the two have to
    // change together.
    return answerAs<QStringList>(Outgoing(EVT_APP_TASK_LIST, kChatView, false).ask());
}

QMap<QString, QList<MessageData>> MainEventProcess::sendBrelinviewMessages()
{
    return Outgoing(EVT_BRELINVIEW_MESSAGES, kChatView, false, QString())
        .askRecord<QMap<QString, QList<MessageData>>>(true);
}

int MainEventProcess::sendBrelinviewLogout()
{
    // This asks rather than delivers, so the method returns with the chat view's int in hand.
    // MainEventProcess::logout does not send this event, so a caller that needs both has to call
    // both.
    return answerAs<int>(Outgoing(EVT_BRELINVIEW_LOGOUT, kChatView, false).ask());
}

QString MainEventProcess::openLinkInChat(const QString& link)
{
    Outgoing event(EVT_OPEN_LINK_IN_CHAT, kChatView, false, QString());
    event << link;
    return answerAs<QString>(event.ask());
}

QString MainEventProcess::sendBrelinview4260(const QString& text)
{
    Outgoing event(EVT_BRELINVIEW_4260, kChatView, false);
    event << text;
    return answerAs<QString>(event.ask());
}

int MainEventProcess::removeUnreadById(const QString& id)
{
    Outgoing event(EVT_REMOVE_UNREAD_BY_ID, kChatView, false, QString());
    event << id;
    return answerAs<int>(event.ask());
}

QString MainEventProcess::sendMailScheduleSelect(int value)
{
    Outgoing event(EVT_MAIL_SCHEDULE_SELECT, kChatView, false);
    event << value;
    return answerAs<QString>(event.ask());
}

QString MainEventProcess::sendMailSchedule(int value, bool flag)
{
    Outgoing event(EVT_MAIL_SCHEDULE, kChatView, false);
    // The int goes before the bool: sendMailSchedule(3, true) writes 3, then true.
    // sendMailScheduleSelect(3) writes the 3 alone under its own event id, so the two payloads
    // cannot stand in for each other.
    event << value << flag;
    return answerAs<QString>(event.ask());
}

void MainEventProcess::notifyMainWindowResizing()
{
    Outgoing(EVT_MAIN_WINDOW_RESIZING, kChatView, true).deliver();
}

void MainEventProcess::sendBrelinviewBusy(bool busy)
{
    Outgoing event(EVT_BRELINVIEW_BUSY, kChatView, false);
    event << busy;
    event.deliver();
}

void MainEventProcess::sendBrelinviewMessageFlag(qint64 address, bool flag)
{
    // The caller's record: passed on as given, never owned here.
    Outgoing event(EVT_BRELINVIEW_MESSAGE_FLAG, kChatView, false);
    event << address << flag;
    // The address is written into the payload and attached as the event's value as well, and both
    // must name the same record. No copy is made, so the record has to stay alive for as long as
    // the receiver uses it.
    event.withValue(address).deliver();
}

void MainEventProcess::viewUrgentMsg(const DingMsgData& message, int value)
{
    Outgoing event(EVT_VIEW_URGENT_MSG, kChatView, true);
    // Here the record comes first and the int after it, the reverse of sendLaunchedVoteToChat,
    // which writes its id before the record.
    event.writeCopy(message);
    event << value;
    event.deliver();
}

void MainEventProcess::markUrgentMsgRead(const QString& msgKey, bool read)
{
    Outgoing event(EVT_MARK_URGENT_MSG_READ, kChatView, true);
    event << msgKey << read;
    event.deliver();
}

void MainEventProcess::viewRemoteRequest(const PopupMsgData& request)
{
    Outgoing event(EVT_VIEW_REMOTE_REQUEST, kChatView, true);
    event.writeCopy(request);
    event.deliver();
}

void MainEventProcess::sendFeaturesChanged()
{
    Outgoing(EVT_FEATURES_CHANGED, kChatView, true).deliver();
}

void MainEventProcess::sendBrelinview4487(bool flag, const QString& text)
{
    Outgoing event(EVT_BRELINVIEW_4487, kChatView, false);
    event << flag << text;
    event.deliver();
}

void MainEventProcess::sendLaunchedVoteToChat(const QString& targetId, const VoteMsgData& vote)
{
    Outgoing event(EVT_VOTE_LAUNCHED_TO_CHAT, kChatView, true);
    event << targetId;
    event.writeCopy(vote);
    event.deliver();
}

void MainEventProcess::sendBrelinview4800(const QString& text)
{
    Outgoing event(EVT_BRELINVIEW_4800, kChatView, false);
    event << text;
    event.deliver();
}

void MainEventProcess::openChat(const QString& jid, bool flag1, bool flag2)
{
    Outgoing event(EVT_OPEN_CHAT, kChatView, false);
    // openChatByJid sends a jid with one flag under a different event id. Adding or dropping a
    // flag here does not turn one request into the other.
    event << jid << flag1 << flag2;
    event.deliver();
}

void MainEventProcess::sendShareToChat(const QString& s1, const QString& s2, const QStringList& list)
{
    Outgoing event(EVT_SHARE_TO_CHAT, kChatView, true);
    event << s1 << s2 << list;
    event.deliver();
}

void MainEventProcess::sendBrelinview5064()
{
    Outgoing(EVT_BRELINVIEW_5064, kChatView, true).deliver();
}

void MainEventProcess::openGroupChat(const MucData& muc, bool flag)
{
    Outgoing event(EVT_OPEN_GROUP_CHAT, kChatView, false);
    // This is the one record copy in the chat methods sent with false as the third constructor
    // argument; the others pass true. Keep that in mind before copying the pattern from a
    // neighbour.
    event.writeCopy(muc);
    event << flag;
    event.deliver();
}

void MainEventProcess::sendBrelinview4684()
{
    Outgoing(EVT_BRELINVIEW_4684, kChatView, false).deliver();
}

void MainEventProcess::sendRefuseRemoteRequest(const PopupMsgData& request)
{
    // refuseRemoteRequest sends this same event to the chat view and also tells the friend
    // manager. Use this method when only the chat view should hear of the refusal; calling both
    // would deliver it here twice.
    Outgoing event(EVT_REFUSE_REMOTE_REQUEST, kChatView, true);
    event.writeCopy(request);
    event.deliver();
}

void MainEventProcess::sendBrelinviewMessage(qint64 address)
{
    // The caller's record: passed on as given, never owned here.
    Outgoing event(EVT_BRELINVIEW_MESSAGE, kChatView, false);
    event << address;
    event.withValue(address).deliver();
}

void MainEventProcess::openChatByJid(const QString& jid, bool flag)
{
    Outgoing event(EVT_OPEN_CHAT_BY_JID, kChatView, false);
    event << jid << flag;
    event.deliver();
}

void MainEventProcess::sendBrelinview4514(const QString& text)
{
    Outgoing event(EVT_BRELINVIEW_4514, kChatView, false);
    event << text;
    event.deliver();
}

void MainEventProcess::openChatSession(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                                       bool flag)
{
    Outgoing event(EVT_OPEN_CHAT_SESSION, kChatView, false, QString());
    event << s1 << s2 << s3 << s4 << flag;
    event.deliver();
}

void MainEventProcess::openMessageManager(const QString& jid)
{
    Outgoing event(EVT_OPEN_MESSAGE_MANAGER, kChatView, false);
    event << jid;
    event.deliver();
}

void MainEventProcess::sendBrelinview4493(const QString& text)
{
    Outgoing event(EVT_BRELINVIEW_4493, kChatView, false);
    event << text;
    event.deliver();
}

void MainEventProcess::forwardFavoriteItem(int value, const QString& s1, const QString& s2)
{
    Outgoing event(EVT_FORWARD_FAVORITE_ITEM, kChatView, false);
    event << value << s1 << s2;
    event.deliver();
}

void MainEventProcess::forwardFavorite(const QString& target, const ServiceMsgData& message)
{
    Outgoing event(EVT_FORWARD_FAVORITE, kChatView, true);
    // The target is written before the record, and forwardFavoriteText follows the same layout.
    // The record types differ, though, so each must keep its own event id for the receiver to read
    // the right one.
    event << target;
    event.writeCopy(message);
    event.deliver();
}

void MainEventProcess::forwardFavoriteText(const QString& target, const FavoriteWebData& web)
{
    Outgoing event(EVT_FORWARD_FAVORITE_TEXT, kChatView, true);
    event << target;
    event.writeCopy(web);
    event.deliver();
}

void MainEventProcess::startScreenshot()
{
    Outgoing(EVT_START_SCREENSHOT, kChatView, false).deliver();
}

void MainEventProcess::sendVoteMenu(const VoteMsgData& vote)
{
    Outgoing event(EVT_VOTE_MENU, kChatView, true);
    event.writeCopy(vote);
    event.deliver();
}

void MainEventProcess::sendBrelinviewShowPicture(const QString& current, const QStringList& pictures)
{
    Outgoing event(EVT_BRELINVIEW_SHOW_PICTURE, kChatView, false);
    // The current picture goes out separately from the list. Nothing here checks that it occurs in
    // the list or that the list has entries; both are passed on as given.
    event << current << pictures;
    event.deliver();
}

// ---- chat manager and data cache plugins ----

void MainEventProcess::cancelFavoriteFileDownload(const QString& fileId)
{
    Outgoing event(EVT_CANCEL_FAVORITE_FILE_DOWNLOAD, kChatManager, false, kChatView);
    event << fileId;
    event.deliver();
}

bool MainEventProcess::sendFileOperation(const QString& text)
{
    Outgoing event(EVT_FILE_OPERATION, kChatManager, false, kChatView);
    event << text;
    return answerAs<bool>(event.ask());
}

QString MainEventProcess::sendFileOffer(const QString& s1, const QString& s2, const QString& s3)
{
    Outgoing event(EVT_FILE_OFFER, kChatManager, false);
    event << s1 << s2 << s3;
    return answerAs<QString>(event.ask());
}

bool MainEventProcess::sendBrelin4298()
{
    return answerAs<bool>(Outgoing(EVT_BRELIN_4298, kChatManager, false).ask());
}

void MainEventProcess::sendBrelinFile(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                                      const QString& s5, qint64 fileSize)
{
    Outgoing event(EVT_BRELIN_FILE, kChatManager, false, kChatView);
    // The size is 64 bits wide, so a file of 3000000000 bytes, beyond the 2147483647 a 32-bit int
    // can hold, goes out intact. The receiver must read a qint64 last, after the five strings.
    event << s1 << s2 << s3 << s4 << s5 << fileSize;
    event.deliver();
}

void MainEventProcess::sendBrelinConnection(bool connected)
{
    Outgoing event(EVT_BRELIN_CONNECTION, kChatManager, false);
    event << connected;
    event.deliver();
}

void MainEventProcess::sendOskary4625(const QString& s1, const QString& s2)
{
    Outgoing event(EVT_OSKARY_4625, kDataCache, true);
    event << s1 << s2;
    event.deliver();
}

AgentData MainEventProcess::queryAgent(const QString& userId)
{
    // The agent record stays the data cache's.
    Outgoing event(EVT_QUERY_AGENT, kDataCache, false);
    event << userId;
    // The flag follows the ownership of the answered record: false here, true in queryChannel and
    // getFriendData. The caller still receives an AgentData by value, but the flag must not be
    // changed without the data cache changing who owns the record.
    return event.askRecord<AgentData>(false);
}

CSChannelData MainEventProcess::queryChannel(const QString& channelJid)
{
    Outgoing event(EVT_QUERY_CHANNEL, kDataCache, false);
    event << channelJid;
    return event.askRecord<CSChannelData>(true);
}

FriendData MainEventProcess::getFriendData(const QString& jid)
{
    Outgoing event(EVT_QUERY_FRIEND_DATA, kDataCache, false, QString());
    event << jid;
    return event.askRecord<FriendData>(true);
}

bool MainEventProcess::requestHeadImage(const QString& jid)
{
    Outgoing event(EVT_REQUEST_HEAD_IMAGE, kDataCache, false);
    event << jid;
    return answerAs<bool>(event.ask());
}

void MainEventProcess::setMyStatus(int status)
{
    Outgoing event(EVT_SET_MY_STATUS, kDataCache, false);
    // Only the data cache hears this, and only the new status is sent. setPresenceStatus uses
    // another event, adds the previous status and reaches the partner apps as well.
    event << status;
    event.deliver();
}

void MainEventProcess::sendFriendNamePinyin(const QMap<QString, QString>& pinyinByJid)
{
    Outgoing event(EVT_FRIEND_NAME_PINYIN, kDataCache, true);
    // The whole map is sent as one receiver-owned copy instead of being streamed with <<, as
    // sendShareToChat does with its list. The caller's map is left as it was.
    event.writeCopy(pinyinByJid);
    event.deliver();
}

void MainEventProcess::sendServiceNumSubscribe(const CServiceNumData& serviceNum)
{
    Outgoing event(EVT_SERVICE_NUM_SUBSCRIBE, kDataCache, true);
    // The copy is written into the payload and its result attached as the event's value, as in
    // sendFavoriteForwardMsg. Calling writeCopy alone would leave that value unset by this method.
    event.withValue(event.writeCopy(serviceNum));
    event.deliver();
}
