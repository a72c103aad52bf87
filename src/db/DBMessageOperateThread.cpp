/*
 * Brings writes to the message store onto one thread and keeps their order while the file cannot
 * be written. A request method emits a signal connected to a slot of the same object, so a call
 * from another thread is queued and one from the object's own thread runs at once. The slots pack
 * a write into a HeldMessageWrite and either run it through DBMessage or leave it with the shared
 * MessageWriteGate, which is given runHeldWrite to run it later. Once the gate holds, newer writes
 * line up behind older ones. The readers skip this path and call DBMessage directly on the
 * caller's thread.
 */
#include "db/DBMessageOperateThread.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageWriteGate.h"

#include <QMetaType>

#include <QHash>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// Declared ahead because the constructor hands both functions to the gate, while their bodies
// stand further down, after the table of changes they need. Unnamed namespaces within one source
// file are the same namespace, so these declarations and the later definitions belong together.
bool runHeldWrite(const HeldMessageWrite& write);
bool isRunnable(const HeldMessageWrite& write);
} // namespace

// No parent is given, as Qt refuses to move an object that has one to another thread. The
// metatypes, the gate's functions and the connections must be in place before the first request,
// since a signal with no connection goes nowhere and raises no error.
DBMessageOperateThread::DBMessageOperateThread()
    : QObject(nullptr)
{
    // Requests from other threads are queued with copies of these.
    qRegisterMetaType<DBMessageSave>("DBMessageSave");
    // Connections made by signature text look up an argument type by its name when a call is
    // queued. The registered text must therefore match the one in the signatures below; for an
    // unknown name Qt prints a warning and drops the queued call.
    qRegisterMetaType<QList<DBMessageSave>>("QList<DBMessageSave>");
    // Needed by signal_localMessageLoadedResult, whose page is copied when the receiver lives in
    // another thread. There is no blank after the comma because that is how Qt writes the type in
    // a normalized signature.
    qRegisterMetaType<QMultiMap<QString, DBMessageSave>>("QMultiMap<QString,DBMessageSave>");
    // The gate receives plain functions that capture nothing of this object. A later writer sets
    // the same two again, and a held change can run whether or not the writer that queued it still
    // exists.
    MessageWriteGate::instance().setRunner(runHeldWrite);
    // Lets a held write be judged by its name and number of values without running it.
    MessageWriteGate::instance().setRunnable(isRunnable);

    // By signature text, as the plugins name them; each pair must connect.
    static const char* const pairs[][2] = {
        {SIGNAL(signal_batchSaveMessage(QList<DBMessageSave>, bool)),
         SLOT(slot_batchSaveMessage(QList<DBMessageSave>, bool))},
        {SIGNAL(signal_updateMessageSendSuccess(QString, QString, QString, QString, QString)),
         SLOT(slot_updateMessageSendSuccess(QString, QString, QString, QString, QString))},
        {SIGNAL(signal_updateMessageContent(QString, QString, QString, QString)),
         SLOT(slot_updateMessageContent(QString, QString, QString, QString))},
        {SIGNAL(signal_delMessageByFrdAndId(QString, QString, QStringList)),
         SLOT(slot_delMessageByFrdAndId(QString, QString, QStringList))},
        {SIGNAL(signal_delMessageByFriend(QString, QString, int, QString, QString)),
         SLOT(slot_delMessageByFriend(QString, QString, int, QString, QString))},
        {SIGNAL(signal_delMessageByGroup(QString, QStringList)),
         SLOT(slot_delMessageByGroup(QString, QStringList))},
        {SIGNAL(signal_updataVideoMessage(DBMessageSave)), SLOT(slot_updataVideoMessage(DBMessageSave))},
        {SIGNAL(signal_updateMessageReadedBySequence(QString, QString, QString)),
         SLOT(slot_updateMessageReadedBySequence(QString, QString, QString))},
        {SIGNAL(signal_updateMessagesReaded(QString, QString, qlonglong, qlonglong)),
         SLOT(slot_updateMessagesReaded(QString, QString, qlonglong, qlonglong))},
        {SIGNAL(signal_updateFileMsgRecevieStatus(QString, QString, bool, QString, bool)),
         SLOT(slot_updateFileMsgRecevieStatus(QString, QString, bool, QString, bool))},
        {SIGNAL(signal_updateMessageSequenceByMessageId(QString, QString, QString, QString)),
         SLOT(slot_updateMessageSequenceByMessageId(QString, QString, QString, QString))},
        {SIGNAL(signal_updateMessageStatus(QString, QString, QString, QString)),
         SLOT(slot_updateMessageStatus(QString, QString, QString, QString))},
        {SIGNAL(signal_updateMessagesStatus(QString, QString, qlonglong, qlonglong, QString)),
         SLOT(slot_updateMessagesStatus(QString, QString, qlonglong, qlonglong, QString))},
        {SIGNAL(signal_burnMessage(QString, QString, QString)),
         SLOT(slot_burnMessage(QString, QString, QString))},
        {SIGNAL(signal_burnMessageBySequence(QString, QString, QString)),
         SLOT(slot_burnMessageBySequence(QString, QString, QString))},
        {SIGNAL(signal_burnMessagesBySequence(QString, QString, qlonglong, qlonglong)),
         SLOT(slot_burnMessagesBySequence(QString, QString, qlonglong, qlonglong))},
        {SIGNAL(signal_deleteLocalMessages(QString, QString, qlonglong, qlonglong)),
         SLOT(slot_deleteLocalMessages(QString, QString, qlonglong, qlonglong))},
        {SIGNAL(signal_deleteLocalMessageByDbIds(QString, QString, QStringList)),
         SLOT(slot_deleteLocalMessageByDbIds(QString, QString, QStringList))},
        {SIGNAL(signal_updateMucMessageAtReadCount(QString, QString, qlonglong, int)),
         SLOT(slot_updateMucMessageAtReadCount(QString, QString, qlonglong, int))},
        {SIGNAL(signal_updateServiceDataJsonString(QString, QString, qlonglong, QString)),
         SLOT(slot_updateServiceDataJsonString(QString, QString, qlonglong, QString))},
        {SIGNAL(signal_recallMessageBySequence(QString, QString, qlonglong, QString, QString)),
         SLOT(slot_recallMessageBySequence(QString, QString, qlonglong, QString, QString))},
        {SIGNAL(signal_recallMessageBySequenceTrue(QString, QString, qlonglong)),
         SLOT(slot_recallMessageBySequenceTrue(QString, QString, qlonglong))},
        {SIGNAL(signal_updateValidateMessageStatus(QString, QString, qlonglong, QString, QString)),
         SLOT(slot_updateValidateMessageStatus(QString, QString, qlonglong, QString, QString))},
        {SIGNAL(signal_updateCloudFileMessageStatus(QString, QString, QString, qlonglong)),
         SLOT(slot_updateCloudFileMessageStatus(QString, QString, QString, qlonglong))},
        {SIGNAL(signal_updateAddFriendMessageStatus(QString, QString, QString, QString)),
         SLOT(slot_updateAddFriendMessageStatus(QString, QString, QString, QString))},
        {SIGNAL(signal_updateISrvApplyStatus(QString, QString, QString)),
         SLOT(slot_updateISrvApplyStatus(QString, QString, QString))},
        {SIGNAL(signal_getLastMessageByJid(QString, QString, QString, qlonglong, int, QString, int,
                                           bool, bool)),
         SLOT(slot_getLastMessageByJid(QString, QString, QString, qlonglong, int, QString, int, bool,
                                       bool))},
        {SIGNAL(signal_updateAuthApplyMsgStatus(QString, QString, QString)),
         SLOT(slot_updateAuthApplyMsgStatus(QString, QString, QString))},
    };
    // A new kind of change needs a signal, a slot and a pair in this list, and also an entry in
    // changes() under the name its slot uses.
    for (const auto& pair : pairs) {
        // Signature text is checked at run time, not by the compiler: a misspelt pair makes
        // connect return false, and requests of that kind would then do nothing. The call stands
        // outside Q_ASSERT because a release build removes the assertion with its argument, and
        // the connection would go with it.
        const bool connected = connect(this, pair[0], this, pair[1]);
        Q_ASSERT(connected);
        // With assertions compiled out, nothing else reads the variable, which would draw a
        // compiler warning.
        Q_UNUSED(connected)
    }
}

DBMessageOperateThread::~DBMessageOperateThread() = default;

DBMessageOperateThread* DBMessageOperateThread::instance()
{
    // Each open of a message database stores a new writer; asking every time means no caller
    // keeps talking to the writer of an earlier sign-in.
    return CommonFun::getDBMessageOperateThread();
}

// ---- Requests ----

void DBMessageOperateThread::batchSaveMessage(const QList<DBMessageSave>& saveList)
{
    // The second value is bSaveRightNow. The list is implicitly shared, so queuing a large batch
    // does not copy its messages one by one. The answer comes later, through
    // signal_batchSaveMessageResult, and lists the ids of messages that were left out.
    emit signal_batchSaveMessage(saveList, false);
}

void DBMessageOperateThread::delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                                                  const QStringList& listId)
{
    // An empty list names no message, so nothing is queued.
    if (!listId.isEmpty())
        emit signal_delMessageByFrdAndId(strMyJid, strFrdJid, listId);
}

void DBMessageOperateThread::delMessageByFriend(const QString& myjid, const QString& friendjid,
                                                int m_selection, const QString& starttime,
                                                const QString& endtime)
{
    // The selection is passed on unchecked; the store answers a number outside 0 to 4 by marking
    // nothing. The two times matter for selection 4 alone and may stay empty otherwise.
    emit signal_delMessageByFriend(myjid, friendjid, m_selection, starttime, endtime);
}

void DBMessageOperateThread::delMessageByGroup(const QString& myjid, const QStringList& friendList)
{
    // Unlike delMessageByFrdAndId, an empty list is passed on and left to the store.
    emit signal_delMessageByGroup(myjid, friendList);
}

void DBMessageOperateThread::updateMessageSendSuccess(const QString& myjid,
                                                      const QString& friendjid,
                                                      const QString& strMesageId,
                                                      const QString& strSequence,
                                                      const QString& strTimeStamp)
{
    // Queued signals from one thread arrive in the order they were emitted. A batch requested
    // earlier from the same thread is therefore handled before this update, which needs the
    // batch's row to exist.
    emit signal_updateMessageSendSuccess(myjid, friendjid, strMesageId, strSequence, strTimeStamp);
}

void DBMessageOperateThread::updateMessageContent(const QString& myjid, const QString& friendjid,
                                                  const QString& strMessageId,
                                                  const QString& strMsgContent)
{
    // The strings travel as implicitly shared copies, so the caller may change or drop its own
    // right after the emit.
    emit signal_updateMessageContent(myjid, friendjid, strMessageId, strMsgContent);
}

void DBMessageOperateThread::updataVideoMessage(const DBMessageSave& messgedata)
{
    // The store's update is for voice (3) and video (4) messages. A message of type 5, for
    // instance, ends here without a signal or a log line.
    if (messgedata.message_type == 3 || messgedata.message_type == 4)
        emit signal_updataVideoMessage(messgedata);
}

void DBMessageOperateThread::updateMessageReadedBySequence(const QString& strMyId,
                                                           const QString& strChatId,
                                                           const QString& strSequence)
{
    // A single sequence id travels as text, while the range requests take numbers so that their
    // two ends can be compared.
    emit signal_updateMessageReadedBySequence(strMyId, strChatId, strSequence);
}

void DBMessageOperateThread::updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                                                  qlonglong nStartSequence, qlonglong nEndSequence)
{
    // A range of 5 to 9 or 5 to 5 goes on; a reversed one such as 9 to 5 is dropped without a
    // signal.
    if (nStartSequence <= nEndSequence)
        emit signal_updateMessagesReaded(strMyId, strChatId, nStartSequence, nEndSequence);
}

void DBMessageOperateThread::updateFileMsgRecevieStatus(QString strChatId, QString strMsgID,
                                                        bool bIsRecevie, QString strLocalFilePath,
                                                        bool bIsTransmit, bool bSetCacheState)
{
    // Neither the signal nor the store's function has a place for this flag, so its value does not
    // affect what is written.
    Q_UNUSED(bSetCacheState)
    emit signal_updateFileMsgRecevieStatus(strChatId, strMsgID, bIsRecevie, strLocalFilePath,
                                           bIsTransmit);
}

void DBMessageOperateThread::updateMessageSequenceByMessageId(const QString& strMyId,
                                                              const QString& strChatId,
                                                              const QString& strMessageId,
                                                              const QString& strSequence)
{
    // The last two values are both strings, so the compiler cannot catch a swap. The message id
    // comes first and the sequence id second, an order kept through the signal, the slot and the
    // held change.
    emit signal_updateMessageSequenceByMessageId(strMyId, strChatId, strMessageId, strSequence);
}

void DBMessageOperateThread::updateMessageStatus(const QString& myjid, const QString& friendjid,
                                                 const QString& strMessageSequence,
                                                 const QString& strMessageStatus)
{
    // Like the other changes, this one has no result signal. A caller that must know whether the
    // status was stored has to read the message afterwards.
    emit signal_updateMessageStatus(myjid, friendjid, strMessageSequence, strMessageStatus);
}

void DBMessageOperateThread::updateMessagesStatus(const QString& myjid, const QString& friendjid,
                                                  qlonglong nStartSequence, qlonglong nEndSequence,
                                                  const QString& strMessageStatus)
{
    // The same guard as in updateMessagesReaded: equal ends pass, a start above the end is
    // dropped.
    if (nStartSequence <= nEndSequence)
        emit signal_updateMessagesStatus(myjid, friendjid, nStartSequence, nEndSequence,
                                         strMessageStatus);
}

void DBMessageOperateThread::burnMessage(const QString& myjid, const QString& friendjid,
                                         const QString& strMessageId)
{
    // Burning sets marks and leaves the row in its table, whereas deleteLocalMessages removes
    // rows.
    emit signal_burnMessage(myjid, friendjid, strMessageId);
}

void DBMessageOperateThread::burnMessageBySequence(const QString& myjid, const QString& friendjid,
                                                   const QString& strMessageSequence)
{
    emit signal_burnMessageBySequence(myjid, friendjid, strMessageSequence);
}

void DBMessageOperateThread::burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                                    qlonglong nStartSequence,
                                                    qlonglong nEndSequence)
{
    if (nStartSequence <= nEndSequence)
        emit signal_burnMessagesBySequence(myjid, friendjid, nStartSequence, nEndSequence);
}

void DBMessageOperateThread::deleteLocalMessages(const QString& myjid, const QString& friendjid,
                                                 qlonglong nStartSequence, qlonglong nEndSequence)
{
    // Rows are removed here, not marked as by delMessageByFriend, so they cannot be brought back
    // by changing a mark. A reversed range stops before anything is queued.
    if (nStartSequence <= nEndSequence)
        emit signal_deleteLocalMessages(myjid, friendjid, nStartSequence, nEndSequence);
}

void DBMessageOperateThread::deleteLocalMessageByDbIds(const QString& myjid,
                                                       const QString& friendjid,
                                                       const QStringList& listDbId)
{
    // These are database ids, of the kind getMessageByDbId takes, not message ids. An empty list
    // queues nothing.
    if (!listDbId.isEmpty())
        emit signal_deleteLocalMessageByDbIds(myjid, friendjid, listDbId);
}

void DBMessageOperateThread::updateMucMessageAtReadCount(const QString& myjid,
                                                         const QString& friendjid,
                                                         qlonglong nMessageSequence,
                                                         int nReadCount)
{
    // The count is the new value to store, not an amount to add; the repeat of a held change
    // depends on that.
    emit signal_updateMucMessageAtReadCount(myjid, friendjid, nMessageSequence, nReadCount);
}

void DBMessageOperateThread::updateServiceDataJsonString(const QString& myjid,
                                                         const QString& friendjid,
                                                         qlonglong nMessageSequence,
                                                         const QString& strJson)
{
    // The JSON text is passed on as it is, with no parsing or check on the way.
    emit signal_updateServiceDataJsonString(myjid, friendjid, nMessageSequence, strJson);
}

void DBMessageOperateThread::recallMessageBySequence(const QString& myjid,
                                                     const QString& friendjid,
                                                     qlonglong nMessageSequence,
                                                     const QString& strRecallContent,
                                                     const QString& strContent)
{
    // Two texts travel side by side, strRecallContent before strContent. Both are strings, so a
    // swap would compile and store each in the other's place.
    emit signal_recallMessageBySequence(myjid, friendjid, nMessageSequence, strRecallContent,
                                        strContent);
}

void DBMessageOperateThread::recallMessageBySequenceTrue(const QString& myjid,
                                                         const QString& friendjid,
                                                         qlonglong nMessageSequence)
{
    // Carries no text, unlike recallMessageBySequence; the sequence id is all that names the
    // message within the chat.
    emit signal_recallMessageBySequenceTrue(myjid, friendjid, nMessageSequence);
}

void DBMessageOperateThread::updateValidateMessageStatus(const QString& myjid,
                                                         const QString& friendjid,
                                                         qlonglong nMessageSequence,
                                                         const QString& strStatus,
                                                         const QString& strAuditName)
{
    emit signal_updateValidateMessageStatus(myjid, friendjid, nMessageSequence, strStatus,
                                            strAuditName);
}

void DBMessageOperateThread::updateCloudFileMessageStatus(const QString& notice,
                                                          const QString& myjid,
                                                          const QString& friendjid,
                                                          qlonglong nMessageSequence)
{
    // Here notice comes before the two ids, unlike in the other requests. Signal, slot and held
    // change keep that order because DBMessage::updateCloudFileMessageStatus takes its arguments
    // so.
    emit signal_updateCloudFileMessageStatus(notice, myjid, friendjid, nMessageSequence);
}

void DBMessageOperateThread::updateAddFriendMessageStatus(const QString& myjid,
                                                          const QString& friendjid,
                                                          const QString& strRequestId,
                                                          const QString& strStatus)
{
    // The message is named by its request id, not by a sequence or message id.
    emit signal_updateAddFriendMessageStatus(myjid, friendjid, strRequestId, strStatus);
}

void DBMessageOperateThread::updateAuthApplyMsgStatus(const QString& strChatId,
                                                      const QString& strRequestId,
                                                      const QString& strStatus)
{
    // No owner id is passed: the store's function takes the chat id and the request id.
    emit signal_updateAuthApplyMsgStatus(strChatId, strRequestId, strStatus);
}

void DBMessageOperateThread::updateISrvApplyStatus(const QString& friendjid,
                                                   const QString& strRequestId,
                                                   const QString& strStatus)
{
    emit signal_updateISrvApplyStatus(friendjid, strRequestId, strStatus);
}

void DBMessageOperateThread::getLastMessageByJid(const QString& strTableName,
                                                 const QString& strMyJid,
                                                 const QString& strFriendJid,
                                                 qlonglong nStartSequence, int nCount,
                                                 const QString& strStartMessageTime, int nMsgType,
                                                 bool bSearchForward, bool bSearchEarliest)
{
    // A read that goes through the queue, unlike the readers below, so a caller on another thread
    // does not wait for it; the page comes back by signal_localMessageLoadedResult. Writes
    // requested earlier from the same thread have been run or held by the time the page is read.
    emit signal_getLastMessageByJid(strTableName, strMyJid, strFriendJid, nStartSequence, nCount,
                                    strStartMessageTime, nMsgType, bSearchForward, bSearchEarliest);
}

// ---- Readers ----

bool DBMessageOperateThread::existMessage(const QString& strChatId, const QString& strMessageId,
                                          bool bReadOrDeletedOnly)
{
    // Runs at once on the calling thread, as the readers after it do. A write that is still
    // queued, or held at the gate, is not in the file yet, so its message can be reported missing
    // although its save was requested.
    return DBMessage::isMessageExist(strChatId, strMessageId, bReadOrDeletedOnly);
}

QString DBMessageOperateThread::getAtListBySequence(const QString& strMyId,
                                                    const QString& strChatId,
                                                    const QString& strSequence)
{
    return DBMessage::getAtList(strMyId, strChatId, strSequence);
}

bool DBMessageOperateThread::isBurnMessageBySequence(const QString& strMyId,
                                                     const QString& strChatId,
                                                     const QString& strSequence)
{
    return DBMessage::isBurnMessage(strMyId, strChatId, strSequence);
}

DBMessageRecord DBMessageOperateThread::getLastMessage(const QString& strMyId,
                                                       const QString& strChatId)
{
    return DBMessage::getLastMessage(strMyId, strChatId);
}

QString DBMessageOperateThread::getLastMessageTime(const QString& strMyId,
                                                   const QString& strChatId)
{
    return DBMessage::getLastMessageTime(strMyId, strChatId);
}

QStringList DBMessageOperateThread::getMessageSequences(const QString& strMyId,
                                                        const QString& strChatId,
                                                        qlonglong nStart, qlonglong nEnd)
{
    // The ids come back as text and are put into numeric order here: 9 goes before 10, which a
    // comparison of the texts would turn round.
    QStringList sequences = DBMessage::getLocalSequenceIds(strMyId, strChatId, nStart, nEnd);
    // Text that is no number converts to 0 and so lands before the positive ids. The stable sort
    // leaves ids of equal value in the order the store gave them.
    std::stable_sort(sequences.begin(), sequences.end(), [](const QString& a, const QString& b) {
        return a.toLongLong() < b.toLongLong();
    });
    return sequences;
}

DBMessageSave DBMessageOperateThread::getMessageByDbId(const QString& strDbId)
{
    return DBMessage::getMessageByDbId(strDbId);
}

DBMessageSave DBMessageOperateThread::getMessageByVideoRotate(const QString& strChatId,
                                                              const QString& strValue)
{
    // The value is matched as an apply id, whatever the name of this method suggests.
    return DBMessage::getMessageByApplyId(strChatId, strValue);
}

DBMessageSave DBMessageOperateThread::getMessageById(const QString& strChatId,
                                                     const QString& strMessageId)
{
    return DBMessage::getMessageById(strChatId, strMessageId);
}

DBMessageSave DBMessageOperateThread::getMessageByExtension2(const QString& strMyId,
                                                             const QString& strChatId,
                                                             const QString& strValue)
{
    // The value is matched as a request id, the same key that updateAddFriendMessageStatus uses.
    return DBMessage::getMessageByRequestId(strMyId, strChatId, strValue);
}

DBMessageSave DBMessageOperateThread::getMessageBySequence(const QString& strMyId,
                                                           const QString& strChatId,
                                                           qlonglong nSequence)
{
    return DBMessage::getMessageBySequence(strMyId, strChatId, nSequence);
}

QString DBMessageOperateThread::getMessageIdBySequence(const QString& strMyId,
                                                       const QString& strChatId,
                                                       const QString& strSequence)
{
    return DBMessage::getMessageIdBySequence(strMyId, strChatId, strSequence);
}

int DBMessageOperateThread::getMessageReadStateBySequence(const QString& strMyId,
                                                          const QString& strChatId,
                                                          const QString& strSequence)
{
    // A result of 0 stands for a missing row or table, so it must not be taken for unread, which
    // is 1.
    return DBMessage::getMessageReadedBySequence(strMyId, strChatId, strSequence);
}

QStringList DBMessageOperateThread::getMessageSenderBySequence(const QString& strMyId,
                                                               const QString& strChatId,
                                                               qlonglong nSequence)
{
    return DBMessage::getMessageSenderBySequence(strMyId, strChatId, nSequence);
}

QString DBMessageOperateThread::getNextMessageTime(const QString& strMyId,
                                                   const QString& strChatId,
                                                   const QString& strTime)
{
    return DBMessage::getNextMessageTime(strMyId, strChatId, strTime);
}

DBMessageRecord DBMessageOperateThread::getPreviousMessageBySequence(const QString& strMyId,
                                                                     const QString& strChatId,
                                                                     const QString& strSequence)
{
    return DBMessage::getPreMessageBySequence(strMyId, strChatId, strSequence);
}

DBMessageRecord DBMessageOperateThread::getPreviousMessageByTime(const QString& strMyId,
                                                                 const QString& strChatId,
                                                                 const QString& strTime)
{
    return DBMessage::getPreMessageByTime(strMyId, strChatId, strTime);
}

QString DBMessageOperateThread::getServiceDataJsonString(const QString& strMyId,
                                                         const QString& strChatId,
                                                         qlonglong nSequence)
{
    return DBMessage::getServiceDataJsonString(strMyId, strChatId, nSequence);
}

QMap<QString, DBMessageSave> DBMessageOperateThread::getMessageFromCache(const QString& strChatId,
                                                                         const QString& strBound,
                                                                         bool bBySequence)
{
    Q_UNUSED(strChatId)
    Q_UNUSED(strBound)
    Q_UNUSED(bBySequence)
    return {};
}

// ---- Slots: the store's operation of the same name ----

namespace {

// This name separates the two kinds of held write: a batch, which carries messages and reports a
// result, and a change, which is looked up in changes() and reports nothing.
const QByteArray kBatchSave = HeldMessageWrite::kBatchSave;

// A held change, by the name of the store's function and its arguments in order.
template <typename... A>
HeldMessageWrite change(const char* request, const A&... args)
{
    // The values are packed in the order given, which must be the parameter order of the DBMessage
    // function, because callWith unpacks them by position. The two empty members are the messages
    // and the asker, which a change built here does not need.
    return {request, {QVariant::fromValue(args)...}, {}, {}};
}

using Call = std::function<void(const HeldMessageWrite& write)>;

// Turns the stored values back into an ordinary call. For a function with three parameters the
// indexes are 0, 1 and 2, so args.at(0) becomes the first argument, args.at(1) the second and
// args.at(2) the third.
template <typename... A, std::size_t... I>
void callWith(bool (*function)(A...), const QVariantList& args, std::index_sequence<I...>)
{
    // A parameter such as const QString& is decayed to QString, since qvariant_cast yields a
    // value; that temporary lives until the call returns. A value that cannot be converted becomes
    // a default one (0, or an empty string) with no error, so the types packed by change() must
    // fit. The bool the function returns is not used, for the reason given in runChange.
    function(qvariant_cast<std::decay_t<A>>(args.at(int(I)))...);
}

// Hides the signature, so that functions with different parameters fit into one table, and records
// how many values each takes. Default arguments are no part of a function pointer:
// delMessageByFriend counts 5 here, although a direct caller may pass 3.
template <typename... A>
std::pair<int, Call> call(bool (*function)(A...))
{
    return {int(sizeof...(A)), [function](const HeldMessageWrite& write) {
                callWith(function, write.args, std::index_sequence_for<A...>());
            }};
}

// The changes a write may hold, with the number of their arguments.
const QHash<QByteArray, std::pair<int, Call>>& changes()
{
    // Built on first use and shared afterwards. Each key must equal the text its slot puts into
    // the write; a write whose name is missing here is logged and dropped by runChange. The bare
    // function addresses work because DBMessage has a single function of each of these names; an
    // overload would make the entry ambiguous.
    static const QHash<QByteArray, std::pair<int, Call>> table = {
        {"updateMessageContent", call(&DBMessage::updateMessageContent)},
        {"delMessageByFrdAndId", call(&DBMessage::delMessageByFrdAndId)},
        {"delMessageByFriend", call(&DBMessage::delMessageByFriend)},
        {"delMessageByGroup", call(&DBMessage::delMessageByGroup)},
        {"updateMessageReadedBySequence", call(&DBMessage::updateMessageReadedBySequence)},
        {"updateMessagesReaded", call(&DBMessage::updateMessagesReaded)},
        {"updateFileMsgRecevieStatus", call(&DBMessage::updateFileMsgRecevieStatus)},
        {"updateMessageSequenceByMessageId", call(&DBMessage::updateMessageSequenceByMessageId)},
        {"updateMessageStatus", call(&DBMessage::updateMessageStatus)},
        {"updateMessagesStatus", call(&DBMessage::updateMessagesStatus)},
        {"updateMessageSendSuccess", call(&DBMessage::updateMessageSendSuccess)},
        {"burnMessage", call(&DBMessage::burnMessage)},
        {"burnMessageBySequence", call(&DBMessage::burnMessageBySequence)},
        {"burnMessagesBySequence", call(&DBMessage::burnMessagesBySequence)},
        {"deleteLocalMessages", call(&DBMessage::deleteLocalMessages)},
        {"deleteLocalMessageByDbIds", call(&DBMessage::deleteLocalMessageByDbIds)},
        {"updateMucMessageAtReadCount", call(&DBMessage::updateMucMessageAtReadCount)},
        {"updateServiceDataJsonString", call(&DBMessage::updateServiceDataJsonString)},
        {"recallMessageBySequence", call(&DBMessage::recallMessageBySequence)},
        {"recallMessageBySequenceTrue", call(&DBMessage::recallMessageBySequenceTrue)},
        {"updateValidateMessageStatus", call(&DBMessage::updateValidateMessageStatus)},
        {"updateCloudFileMessageStatus", call(&DBMessage::updateCloudFileMessageStatus)},
        {"updateAddFriendMessageStatus", call(&DBMessage::updateAddFriendMessageStatus)},
        {"updateAuthApplyMsgStatus", call(&DBMessage::updateAuthApplyMsgStatus)},
        {"updateISrvApplyStatus", call(&DBMessage::updateISrvApplyStatus)},
        {"updataVideoMessage", {0, [](const HeldMessageWrite& write) {
             // This entry works on a message instead of values, so its count is 0 and isRunnable
             // skips the count check. The number of messages is tested here instead, because
             // first() needs a list that is not empty. With 0 or 2 messages nothing is written,
             // and the write still counts as done.
             if (write.messages.size() == 1)
                 DBMessage::updataVideoMessage(write.messages.first());
         }}},
    };
    return table;
}

// Whether another program holds the lock now; if so, the writes are held from here on,
// instead of each waiting the lock out on this thread.
bool lockTakenElsewhere(MessageWriteGate& gate)
{
    if (!gate.isWriteLockTakenElsewhere())
        return false;
    // Once holding has started, writeOrHold and slot_batchSaveMessage stop trying to run writes
    // and queue them, so the lock is not asked for again with each one.
    gate.startHolding(QStringLiteral("another program holds the write lock"), false);
    return true;
}

// Whether a held write is a request this program knows, with the values it takes.
bool isRunnable(const HeldMessageWrite& write)
{
    // A batch is accepted whatever its values, since runHeldWrite falls back to false when the
    // flag is absent.
    if (write.request == kBatchSave)
        return true;
    const auto known = changes().constFind(write.request);
    // A count of 0 in the table means that the number of values is not checked.
    // updateMessageStatus, for example, takes 4, so a held write of that name with 3 values is
    // refused.
    return known != changes().constEnd() && (known->first == 0 || known->first == write.args.size());
}

// Runs a change now; false when it found the file held, and holds from then on. A change
// that runs and finds the file taken since the check (another program took the lock in
// between) is run again whole later: each change sets values or removes rows, so running
// its first statements twice changes nothing more.
bool runChange(const HeldMessageWrite& write)
{
    // This test has to come before the call. callWith reads the values by index with no check of
    // its own, and value() gives an empty function for an unknown name, which would throw when
    // called.
    if (!isRunnable(write)) {
        IMLOG_ERROR << QStringLiteral("DBMessageOperateThread: a held write ") << QString::fromLatin1(write.request)
                    << QStringLiteral(" with ") << write.args.size() << QStringLiteral(" values is not one this program knows; not run") << "\n";
        // True although nothing ran: the write is finished with. False would tell the caller to
        // keep it, and trying it again could not succeed.
        return true;
    }
    MessageWriteGate& gate = MessageWriteGate::instance();
    if (lockTakenElsewhere(gate))
        return false;
    // The counter, not the function's result, shows whether the file was held. DBMessage also
    // returns false for arguments it cannot use, and repeating such a change later would not help.
    // If the counter is 7 before the call, 7 afterwards means the change is finished with, while 8
    // means a statement found the file busy.
    const quint64 busyBefore = DBSql::busyFailures();
    changes().value(write.request).second(write);
    if (DBSql::busyFailures() == busyBefore)
        return true;
    // Holding starts before false is returned, so when the caller queues this change, the writes
    // that come later already line up behind it.
    gate.startHolding(QStringLiteral("a change found the file held"), false);
    return false;
}

// While the message file cannot be written, a change waits behind the held messages, in
// order, and is kept with them.
void writeOrHold(const HeldMessageWrite& write)
{
    MessageWriteGate& gate = MessageWriteGate::instance();
    // isHolding is asked first to keep the order. If a change ran while older writes wait, a
    // status update could come before the batch that inserts its message. It would match no row
    // and be lost without a sign, because the store returns true also when no row matched.
    if (!gate.isHolding() && runChange(write))
        return;
    // Reached in two ways: the gate was holding already, or runChange has just made it hold. In
    // both cases the change has not been completed.
    gate.hold(write);
}

// The tables of an older version's file get their indexes on the gate's connection; the
// batch waits for them.
bool indexesRebuiltAside(MessageWriteGate& gate, const QList<DBMessageSave>& saveList)
{
    // A table is named once per open file. When the waiting batch is run again, its tables are no
    // longer in this list and the save goes ahead.
    const QStringList tables = takeChatTablesAwaitingIndexes(saveList);
    if (tables.isEmpty())
        return false;
    std::vector<MessageWriteGate::FileWork> work;
    // One piece of work per table. The name is captured by value because the work may run after
    // this loop and its list are gone, and the connection is the one handed in, not the store's
    // own.
    for (const QString& table : tables)
        work.emplace_back([table](const QSqlDatabase& db) { ensureChatTableIndexes(db, table); });
    // The result decides what happens to the batch: true makes runBatch give up for now and leave
    // it waiting, false lets it save at once with the tables as they are.
    return gate.runAside(QStringLiteral("the indexes of ") + tables.join(QStringLiteral(", ")) + QStringLiteral(" are rebuilt"),
                         std::move(work));
}

// Saves the batch now and reports it; false when it found the file held (or its chats'
// indexes handed over), and holds from then on.
bool runBatch(const QList<DBMessageSave>& saveList, bool bSaveRightNow, DBMessageOperateThread* reporter)
{
    MessageWriteGate& gate = MessageWriteGate::instance();
    // The lock is asked for first, and the test stops there when it is taken. That way the list of
    // tables awaiting indexes, which names each one once, is not used up by an attempt that cannot
    // go on.
    if (lockTakenElsewhere(gate) || indexesRebuiltAside(gate, saveList))
        return false;
    MessageBatchOutcome outcome;
    // The returned bool is not needed, since outcome says more. If one message of ten has a chat
    // id that names no table, stored is 9, skippedIds holds one id, and the batch is done: it is
    // not run again for the message left out.
    DBMessage::saveMessage(saveList, bSaveRightNow, &outcome);
    // In this case nothing was stored, so the whole batch can be repeated later without leaving
    // part of it written twice.
    if (outcome.fileUnavailable) {
        // The file is not open, or another program holds it: the batch waits for it, and
        // so do the writes after it, without each waiting out the lock here.
        gate.startHolding(QStringLiteral("a batch of messages found the file held"), false);
        return false;
    }
    // The result is emitted on the reporter, so it reaches those connected to that writer. With a
    // null reporter the batch is saved and no result is sent.
    if (reporter)
        emit reporter->signal_batchSaveMessageResult(outcome.stored, outcome.skippedIds);
    return true;
}

// The function given to the gate for its held writes. True means the write is finished with, even
// if the store refused it; false means the file was found held again, so the write still has to be
// done.
bool runHeldWrite(const HeldMessageWrite& write)
{
    if (write.request != kBatchSave)
        return runChange(write);
    // A batch can outlast the writer that asked for it. qobject_cast gives null for a null pointer
    // or an object of another class, and the result is then reported through the current writer.
    auto* asker = qobject_cast<DBMessageOperateThread*>(write.asker.data());
    // The single value of a batch is bSaveRightNow, put there by slot_batchSaveMessage; a batch
    // without it is saved as if the flag were false.
    return runBatch(write.messages, !write.args.isEmpty() && write.args.first().toBool(),
                    asker ? asker : DBMessageOperateThread::instance());
}

} // namespace

void DBMessageOperateThread::slot_batchSaveMessage(const QList<DBMessageSave>& saveList,
                                                   bool bSaveRightNow)
{
    MessageWriteGate& gate = MessageWriteGate::instance();
    // The same rule as in writeOrHold: a new batch does not overtake writes that wait. A batch
    // saved here is reported inside runBatch, with this writer as the reporter.
    if (!gate.isHolding() && runBatch(saveList, bSaveRightNow, this))
        return;
    // Unlike writeOrHold, this looks at the answer of hold, because someone is waiting for a
    // result. The writer goes along as the asker, so a batch run later can still be reported
    // through it.
    if (gate.hold({kBatchSave, {bSaveRightNow}, saveList, this}))
        return;
    // Refused: the batch is reported left out whole.
    MessageBatchOutcome outcome;
    // The ids take the same form as those of a normal save. With three messages of which the
    // second has no message id, the list is a message id, a row id and a message id, and stored
    // stays 0.
    for (const DBMessageSave& message : saveList)
        outcome.skippedIds.append(message.messageid.isEmpty() ? message.id : message.messageid);
    // Without this report, the requester of a refused batch would wait for a result that never
    // comes.
    emit signal_batchSaveMessageResult(outcome.stored, outcome.skippedIds);
}

void DBMessageOperateThread::slot_updateMessageContent(const QString& myjid,
                                                       const QString& friendjid,
                                                       const QString& strMessageId,
                                                       const QString& strMsgContent)
{
    // The name must be a key of changes(), and the values must follow the parameters of the
    // DBMessage function of that name. The compiler checks neither, here or in the slots below
    // that use change().
    writeOrHold(change("updateMessageContent", myjid, friendjid, strMessageId, strMsgContent));
}

void DBMessageOperateThread::slot_delMessageByFrdAndId(const QString& strMyJid,
                                                       const QString& strFrdJid,
                                                       const QStringList& listId)
{
    // The list travels as one value, so the count is 3 however many ids it holds.
    writeOrHold(change("delMessageByFrdAndId", strMyJid, strFrdJid, listId));
}

void DBMessageOperateThread::slot_delMessageByFriend(const QString& myjid,
                                                     const QString& friendjid, int m_selection,
                                                     const QString& starttime,
                                                     const QString& endtime)
{
    // All five values are passed, empty times included. With only the first three, the count would
    // not match the table and the change would be logged and not run.
    writeOrHold(change("delMessageByFriend", myjid, friendjid, m_selection, starttime, endtime));
}

void DBMessageOperateThread::slot_delMessageByGroup(const QString& myjid,
                                                    const QStringList& friendList)
{
    writeOrHold(change("delMessageByGroup", myjid, friendList));
}

void DBMessageOperateThread::slot_updataVideoMessage(const DBMessageSave& messgedata)
{
    // The message goes into the list of messages and the values stay empty, which matches the 0 of
    // this entry in changes().
    writeOrHold({"updataVideoMessage", {}, {messgedata}, {}});
}

void DBMessageOperateThread::slot_updateMessageReadedBySequence(const QString& strMyId,
                                                                const QString& strChatId,
                                                                const QString& strSequence)
{
    writeOrHold(change("updateMessageReadedBySequence", strMyId, strChatId, strSequence));
}

void DBMessageOperateThread::slot_updateMessagesReaded(const QString& strMyId,
                                                       const QString& strChatId,
                                                       qlonglong nStartSequence,
                                                       qlonglong nEndSequence)
{
    // qlonglong and the store's qint64 are the same type in Qt, so the two ends come back out of
    // the held values unconverted.
    writeOrHold(change("updateMessagesReaded", strMyId, strChatId, nStartSequence, nEndSequence));
}

void DBMessageOperateThread::slot_updateFileMsgRecevieStatus(QString strChatId, QString strMsgID,
                                                             bool bIsRecevie,
                                                             QString strLocalFilePath,
                                                             bool bIsTransmit)
{
    // The two bools stand on either side of the path, bIsRecevie before it and bIsTransmit after
    // it. A swap would compile and still pass the count check.
    writeOrHold(change("updateFileMsgRecevieStatus", strChatId, strMsgID, bIsRecevie, strLocalFilePath, bIsTransmit));
}

void DBMessageOperateThread::slot_updateMessageSequenceByMessageId(const QString& strMyId,
                                                                   const QString& strChatId,
                                                                   const QString& strMessageId,
                                                                   const QString& strSequence)
{
    writeOrHold(change("updateMessageSequenceByMessageId", strMyId, strChatId, strMessageId, strSequence));
}

void DBMessageOperateThread::slot_updateMessageStatus(const QString& myjid,
                                                      const QString& friendjid,
                                                      const QString& strMessageSequence,
                                                      const QString& strMessageStatus)
{
    writeOrHold(change("updateMessageStatus", myjid, friendjid, strMessageSequence, strMessageStatus));
}

void DBMessageOperateThread::slot_updateMessagesStatus(const QString& myjid,
                                                       const QString& friendjid,
                                                       qlonglong nStartSequence,
                                                       qlonglong nEndSequence,
                                                       const QString& strMessageStatus)
{
    // The range is checked in updateMessagesStatus, not here, so a signal emitted directly arrives
    // with its ends in whatever order they were given.
    writeOrHold(change("updateMessagesStatus", myjid, friendjid, nStartSequence, nEndSequence, strMessageStatus));
}

void DBMessageOperateThread::slot_updateMessageSendSuccess(const QString& myjid,
                                                           const QString& friendjid,
                                                           const QString& strMesageId,
                                                           const QString& strSequence,
                                                           const QString& strTimeStamp)
{
    // When a message is saved while the file is held, its batch waits in the gate and this change
    // lines up behind it. The row is then in place when its sequence id and time are written.
    writeOrHold(change("updateMessageSendSuccess", myjid, friendjid, strMesageId, strSequence, strTimeStamp));
}

void DBMessageOperateThread::slot_burnMessage(const QString& myjid, const QString& friendjid,
                                              const QString& strMessageId)
{
    // The store writes two tables for this. If the second one finds the file held, the change is
    // repeated from the start, and marking the first table again leaves it as it was.
    writeOrHold(change("burnMessage", myjid, friendjid, strMessageId));
}

void DBMessageOperateThread::slot_burnMessageBySequence(const QString& myjid,
                                                        const QString& friendjid,
                                                        const QString& strMessageSequence)
{
    writeOrHold(change("burnMessageBySequence", myjid, friendjid, strMessageSequence));
}

void DBMessageOperateThread::slot_burnMessagesBySequence(const QString& myjid,
                                                         const QString& friendjid,
                                                         qlonglong nStartSequence,
                                                         qlonglong nEndSequence)
{
    writeOrHold(change("burnMessagesBySequence", myjid, friendjid, nStartSequence, nEndSequence));
}

void DBMessageOperateThread::slot_deleteLocalMessages(const QString& myjid,
                                                      const QString& friendjid,
                                                      qlonglong nStartSequence,
                                                      qlonglong nEndSequence)
{
    // On a repeat after a busy file, rows that are already gone are simply not found, so removing
    // the range again does no more than finish the work.
    writeOrHold(change("deleteLocalMessages", myjid, friendjid, nStartSequence, nEndSequence));
}

void DBMessageOperateThread::slot_deleteLocalMessageByDbIds(const QString& myjid,
                                                            const QString& friendjid,
                                                            const QStringList& listDbId)
{
    writeOrHold(change("deleteLocalMessageByDbIds", myjid, friendjid, listDbId));
}

void DBMessageOperateThread::slot_updateMucMessageAtReadCount(const QString& myjid,
                                                              const QString& friendjid,
                                                              qlonglong nMessageSequence,
                                                              int nReadCount)
{
    // The held change keeps the number given at the time of the request. Among several held counts
    // for one message, the last requested is run last and its value stays.
    writeOrHold(change("updateMucMessageAtReadCount", myjid, friendjid, nMessageSequence, nReadCount));
}

void DBMessageOperateThread::slot_updateServiceDataJsonString(const QString& myjid,
                                                              const QString& friendjid,
                                                              qlonglong nMessageSequence,
                                                              const QString& strJson)
{
    writeOrHold(change("updateServiceDataJsonString", myjid, friendjid, nMessageSequence, strJson));
}

void DBMessageOperateThread::slot_recallMessageBySequence(const QString& myjid,
                                                          const QString& friendjid,
                                                          qlonglong nMessageSequence,
                                                          const QString& strRecallContent,
                                                          const QString& strContent)
{
    // Both texts are kept in the held change itself, so the recall can be carried out later
    // without asking the caller again.
    writeOrHold(change("recallMessageBySequence", myjid, friendjid, nMessageSequence, strRecallContent, strContent));
}

void DBMessageOperateThread::slot_recallMessageBySequenceTrue(const QString& myjid,
                                                              const QString& friendjid,
                                                              qlonglong nMessageSequence)
{
    writeOrHold(change("recallMessageBySequenceTrue", myjid, friendjid, nMessageSequence));
}

void DBMessageOperateThread::slot_updateValidateMessageStatus(const QString& myjid,
                                                              const QString& friendjid,
                                                              qlonglong nMessageSequence,
                                                              const QString& strStatus,
                                                              const QString& strAuditName)
{
    writeOrHold(change("updateValidateMessageStatus", myjid, friendjid, nMessageSequence, strStatus, strAuditName));
}

void DBMessageOperateThread::slot_updateCloudFileMessageStatus(const QString& notice,
                                                               const QString& myjid,
                                                               const QString& friendjid,
                                                               qlonglong nMessageSequence)
{
    // notice stays in front, as in the store's function; moving it behind the ids would still give
    // four values and pass the count check.
    writeOrHold(change("updateCloudFileMessageStatus", notice, myjid, friendjid, nMessageSequence));
}

void DBMessageOperateThread::slot_updateAddFriendMessageStatus(const QString& myjid,
                                                               const QString& friendjid,
                                                               const QString& strRequestId,
                                                               const QString& strStatus)
{
    writeOrHold(change("updateAddFriendMessageStatus", myjid, friendjid, strRequestId, strStatus));
}

void DBMessageOperateThread::slot_updateAuthApplyMsgStatus(const QString& strChatId,
                                                           const QString& strRequestId,
                                                           const QString& strStatus)
{
    // Three values, against four for updateAddFriendMessageStatus, because there is no owner id.
    // Adding one here would fail the count check, and the change would be logged and not run.
    writeOrHold(change("updateAuthApplyMsgStatus", strChatId, strRequestId, strStatus));
}

void DBMessageOperateThread::slot_updateISrvApplyStatus(const QString& friendjid,
                                                        const QString& strRequestId,
                                                        const QString& strStatus)
{
    writeOrHold(change("updateISrvApplyStatus", friendjid, strRequestId, strStatus));
}

void DBMessageOperateThread::slot_getLastMessageByJid(const QString& strTableName,
                                                      const QString& strMyJid,
                                                      const QString& strFriendJid,
                                                      qlonglong nStartSequence, int nCount,
                                                      const QString& strStartMessageTime,
                                                      int nMsgType, bool bSearchForward,
                                                      bool bSearchEarliest)
{
    // bSearchEarliest decides first, and bSearchForward has no effect when it is set. Being a
    // read, this does not pass the gate: it runs even while writes are held, and messages still
    // waiting there are absent from the page.
    const QMultiMap<QString, DBMessageSave> page = bSearchEarliest
        ? DBMessage::getEarliestMessageByJid(strTableName, strMyJid, strFriendJid, nStartSequence,
                                             nCount, strStartMessageTime, nMsgType)
        : DBMessage::getLastMessageByJid(strTableName, strMyJid, strFriendJid, nStartSequence,
                                         nCount, strStartMessageTime, nMsgType, bSearchForward);
    // Sent for an empty page too, so the requester learns that nothing was found. The result names
    // the chat but not the start point, so two requests for the same chat can be told apart only
    // by their pages. The multimap keeps messages that share a time.
    emit signal_localMessageLoadedResult(strFriendJid, page);
}
