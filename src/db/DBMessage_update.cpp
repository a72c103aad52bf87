/*
 * Changes messages already stored: read state, send status, media fields, deletion, burning and
 * recall. Most field updates go through updateChatTable and touch the chat's own table only, while
 * deletes, burns and recalls go through changeBothTables, which also covers the chat's rows in
 * msgrecord. Deletion either sets readed to 3, which hides the row from the keyword searches, or
 * removes the row. Burning and the second recall step end with a checkpoint, after the update has
 * run. The replaceable clock here also sets the time windows used by the searches.
 */
#include "db/DBMessage.h"

#include "common/CLogManger.h"
#include "db/DBConnectionSlot.h"
#include "db/DBSql.h"
#include "db/DBShared.h"
#include "db/MessageDatabase.h"

#include <QMutex>
#include <QSqlError>

namespace {

// Both texts are written to msgStatus, and kRecalledType to message_type. Rows already stored keep
// the old values if these constants change.
const QString kBurn = QStringLiteral("burn");
const QString kRecall = QStringLiteral("recall");
constexpr int kRecalledType = 41;

// A static inside the function is built on first use, so the mutex and the clock are ready even if
// another file's static initialiser asks for the time.
QMutex& clockMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// A sequence given as text must be a number: text that is not one matches no row by
// accident and is reported instead.
bool toSequence(const QString& text, qint64& out)
{
    // Spaces around the number are accepted: " 42 " gives 42, while "", "12a" and a value too
    // large for qint64 return false and set out to 0. Callers test the result before they bind the
    // number.
    bool ok = false;
    out = text.trimmed().toLongLong(&ok);
    return ok;
}

// "UPDATE <chat table> <tail>"; false for a chat id that names no table.
bool updateChatTable(const QString& chatId, const QString& tail, const QVariantList& values)
{
    // The table name is joined into the text because SQL cannot bind identifiers; the values are
    // bound in the order of the placeholders in tail. tail must start with a space.
    const QString table = chatMessageTableName(chatId);
    if (table.isEmpty())
        return false;
    return DBSql::exec(currentMessageDatabase(), QStringLiteral("UPDATE ") + table + tail, values);
}

// One statement on msgrecord (rows of the chat key) and on the chat table when the chat
// has one: verb + table + set + conditions. condition may be empty: the whole chat.
bool changeBothTables(const QString& verb, const QString& myId, const QString& chatId,
                      const QString& set, const QVariantList& setValues,
                      const QString& condition = QString(),
                      const QVariantList& conditionValues = {})
{
    if (!isValidChatId(chatId))
        return false;
    // The msgrecord statement has one more placeholder, the chat key, between the set values and
    // the condition values. Burning sequence 7 binds 3, "burn", "", "", key, 7 there, and the same
    // list without the key on the chat table. The condition is appended without brackets, so one
    // that uses OR must bring its own.
    const QSqlDatabase db = currentMessageDatabase();
    bool ok = DBSql::exec(db,
                          verb + kLegacyTable + set + QStringLiteral(" WHERE unique_jid = ?")
                              + (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition),
                          setValues + QVariantList{DBMessage::chatKey(myId, chatId)}
                              + conditionValues);
    const QString table = chatMessageTableName(chatId);
    // A chat without its own table is no error: the result then rests on msgrecord alone. The
    // statement stands before "&& ok" so that it still runs when the first one failed.
    if (isMessageTableExist(table)) {
        ok = DBSql::exec(db,
                         verb + table + set
                             + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
                         setValues + conditionValues)
            && ok;
    }
    return ok;
}

const QString kUpdate = QStringLiteral("UPDATE ");
// Used with an empty set text, since DELETE has no SET part. With an empty condition as well it
// would remove the whole chat.
const QString kDelete = QStringLiteral("DELETE FROM ");
const QString kSetDeleted = QStringLiteral(" SET readed = 3");

bool markDeleted(const QString& myId, const QString& chatId, const QString& condition = QString(),
                 const QVariantList& values = {})
{
    // With no condition this marks every row of the chat. The rows stay in the tables, and their
    // text with them.
    return changeBothTables(kUpdate, myId, chatId, kSetDeleted, {}, condition, values);
}

// The text goes in the statement that marks the burn, so no moment holds a burnt message
// whose text is still on disk.
bool burn(const QString& myId, const QString& chatId, const QString& condition,
          const QVariantList& values)
{
    // The checkpoint comes after the update, and runs even if that failed; true needs both to
    // succeed. SQLite cannot checkpoint while the same connection has a write transaction open, so
    // do not call this inside a DBSql::Transaction.
    const bool done = changeBothTables(kUpdate, myId, chatId,
                                       QStringLiteral(" SET readed = ?, msgStatus = ?, content = ?, true_content = ?"),
                                       {3, kBurn, QStringLiteral(""), QStringLiteral("")}, condition, values);
    // The old page keeps the text in the -wal and the file until a checkpoint: a burn that
    // leaves it there is not done.
    return DBFiles::checkpoint(currentMessageDatabase()) && done;
}

} // namespace

void DBMessage::setClock(std::function<QDateTime()> clock)
{
    // Passing an empty function brings back the system time, because now() tests for one before
    // calling it.
    QMutexLocker locker(&clockMutex());
    clockFunction() = std::move(clock);
}

QDateTime DBMessage::now()
{
    // The lock is held while the clock function runs, and QMutex is not recursive, so a clock that
    // calls now() or setClock() would deadlock.
    QMutexLocker locker(&clockMutex());
    return clockFunction() ? clockFunction()() : QDateTime::currentDateTime();
}

QString DBMessage::getStartTimeBySelection(int selection)
{
    // The start is midnight of the day 7 days, 1 month or 3 months back. Qt moves a day that does
    // not exist to the month's end, so one month before 31 March is the last day of February.
    // Other selections return an empty string, which the keyword search takes as no time limit.
    // The result carries ".000"; callers compare it with time only after cutting it to 19
    // characters, "yyyy-MM-dd hh:mm:ss".
    const QDate today = now().date();
    QDate start;
    if (selection == 1)
        start = today.addDays(-7);
    else if (selection == 2)
        start = today.addMonths(-1);
    else if (selection == 3)
        start = today.addMonths(-3);
    else
        return QString();
    return QDateTime(start, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// ---- State updates ----

bool DBMessage::updateMessageReadedBySequence(const QString& strMyId, const QString& strChatId,
                                              const QString& strSequence)
{
    Q_UNUSED(strMyId)
    qint64 sequence = 0;
    // A text that is no number, a chat id without a table name and a failed statement all end in
    // the same false result and log entry.
    const bool ok = toSequence(strSequence, sequence)
        && updateChatTable(strChatId, QStringLiteral(" SET readed = ? WHERE sequenceId = ?"),
                           {1, sequence});
    if (!ok) {
        IMLOG_ERROR << QStringLiteral(
            "DBMessage::updateMessageReadedBySequence(),ERROR:更新消息为已读失败2.strSequence=")
                    << strSequence << "\n";
    }
    return ok;
}

bool DBMessage::updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                                     qint64 nStartSequence, qint64 nEndSequence)
{
    Q_UNUSED(strMyId)
    const bool ok = updateChatTable(
        strChatId,
        QStringLiteral(" SET readed = ? WHERE sequenceId >= ? AND sequenceId <= ? AND readed != 3"),
        {1, nStartSequence, nEndSequence});
    if (!ok) {
        IMLOG_ERROR << QStringLiteral(
            "DBMessage::updateMessagesReaded(),ERROR:更新消息为已读失败22.nEndSequence=")
                    << QString::number(nEndSequence) << "\n";
    }
    return ok;
}

bool DBMessage::updateMessageStatus(const QString& myjid, const QString& friendjid,
                                    const QString& strMessageSequence,
                                    const QString& strMessageStatus)
{
    Q_UNUSED(myjid)
    qint64 sequence = 0;
    // && runs left to right, so the value list is built only after sequence has been filled in.
    return toSequence(strMessageSequence, sequence)
        && updateChatTable(friendjid, QStringLiteral(" SET msgStatus = ? WHERE sequenceId = ?"),
                           {strMessageStatus, sequence});
}

bool DBMessage::updateMessagesStatus(const QString& myjid, const QString& friendjid,
                                     qint64 nStartSequence, qint64 nEndSequence,
                                     const QString& strMessageStatus)
{
    Q_UNUSED(myjid)
    return updateChatTable(friendjid,
                           QStringLiteral(" SET msgStatus = ? WHERE sequenceId >= ? and sequenceId <= ?"),
                           {strMessageStatus, nStartSequence, nEndSequence});
}

bool DBMessage::updateMessageSendSuccess(const QString& myjid, const QString& friendjid,
                                         const QString& strMesageId, const QString& strSequence,
                                         const QString& strTimeStamp)
{
    Q_UNUSED(myjid)
    qint64 sequence = 0;
    if (!toSequence(strSequence, sequence))
        return false;
    // time is stored to the second and ztime keeps the text as received: a stamp ending in
    // 12:30:45.678 gives a time ending in 12:30:45. The time windows compare time as text, so it
    // must keep this format.
    const QDateTime sent =
        QDateTime::fromString(strTimeStamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString time = sent.isValid() ? sent.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                        : QString();
    // The row is found by messageid because sequenceId is among the columns being written.
    return updateChatTable(
        friendjid,
        QStringLiteral(" SET msgStatus = ?, sequenceId = ?, time = ?, ztime = ? WHERE messageid = ?"),
        {QStringLiteral("receive"), sequence, time, strTimeStamp, strMesageId});
}

bool DBMessage::updateMessageSequenceByMessageId(const QString& strMyId, const QString& strChatId,
                                                 const QString& strMessageId,
                                                 const QString& strSequence)
{
    Q_UNUSED(strMyId)
    qint64 sequence = 0;
    return toSequence(strSequence, sequence)
        && updateChatTable(strChatId, QStringLiteral(" SET sequenceId = ? WHERE messageid = ?"),
                           {sequence, strMessageId});
}

bool DBMessage::updateMessageContent(const QString& myjid, const QString& friendjid,
                                     const QString& strMessageId, const QString& strMsgContent)
{
    Q_UNUSED(myjid)
    return updateChatTable(friendjid, QStringLiteral(" SET content = ? WHERE messageid = ?"),
                           {strMsgContent, strMessageId});
}

bool DBMessage::updataVideoMessage(const DBMessageSave& messgedata)
{
    // The source of extension2 depends on the type: voiceExt2 for 3, videoExt2 for 4. Other types
    // return false before anything is written.
    QString second;
    if (messgedata.message_type == 3)
        second = messgedata.voiceExt2;
    else if (messgedata.message_type == 4)
        second = messgedata.videoExt2;
    else
        return false;
    return updateChatTable(
        messgedata.unique_jid,
        QStringLiteral(" SET extension1 = ?, extension2 = ?, extension3 = ? WHERE messageid = ?"),
        {messgedata.mediaExt1, second, messgedata.fileExt3, messgedata.messageid});
}

bool DBMessage::updateFileMsgRecevieStatus(QString strChatId, QString strMsgID, bool bIsRecevie,
                                           QString strLocalFilePath, bool bIsTransmit)
{
    // When bIsTransmit is set, only the path changes: bIsRecevie is ignored, and an empty path is
    // refused so that it cannot overwrite the stored one.
    if (bIsTransmit) {
        if (strLocalFilePath.isEmpty())
            return false;
        return updateChatTable(strChatId, QStringLiteral(" SET extension1 = ? WHERE messageid = ?"),
                               {strLocalFilePath, strMsgID});
    }
    // The state goes to extension3 as text. Without a path, extension1 is left out of the
    // statement, so a path stored earlier survives; with one, both columns change in a single
    // statement.
    const QString state = bIsRecevie ? QStringLiteral("4") : QStringLiteral("6");
    if (strLocalFilePath.isEmpty()) {
        return updateChatTable(strChatId, QStringLiteral(" SET extension3 = ? WHERE messageid = ?"),
                               {state, strMsgID});
    }
    return updateChatTable(strChatId,
                           QStringLiteral(" SET extension3 = ?, extension1 = ? WHERE messageid = ?"),
                           {state, strLocalFilePath, strMsgID});
}

bool DBMessage::updateCloudFileMessageStatus(const QString& notice, const QString& myjid,
                                             const QString& friendjid, qint64 nMessageSequence)
{
    if (!isValidChatId(friendjid))
        return false;
    // The msgrecord row is updated first, and the return value reports the chat table only. The id
    // is checked beforehand because the chat key is built from it.
    DBSql::exec(currentMessageDatabase(),
                QStringLiteral("UPDATE msgrecord SET atlist = ? WHERE unique_jid = ? and sequenceId = ?"),
                {notice, chatKey(myjid, friendjid), nMessageSequence});
    return updateChatTable(friendjid, QStringLiteral(" SET atlist = ? WHERE sequenceId = ?"),
                           {notice, nMessageSequence});
}

bool DBMessage::updateMucMessageAtReadCount(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, int nReadCount)
{
    Q_UNUSED(myjid)
    return updateChatTable(friendjid, QStringLiteral(" SET extension2 = ? WHERE sequenceId = ?"),
                           {QString::number(nReadCount), nMessageSequence});
}

bool DBMessage::updateServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, const QString& strJson)
{
    Q_UNUSED(myjid)
    return updateChatTable(friendjid, QStringLiteral(" SET extension3 = ? WHERE sequenceId = ?"),
                           {strJson, nMessageSequence});
}

bool DBMessage::updateValidateMessageStatus(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, const QString& strStatus,
                                            const QString& strAuditName)
{
    Q_UNUSED(myjid)
    return updateChatTable(friendjid,
                           QStringLiteral(" SET extension1 = ?,extension3 = ? WHERE sequenceId = ?"),
                           {strStatus, strAuditName, nMessageSequence});
}

bool DBMessage::updateAddFriendMessageStatus(const QString& myjid, const QString& friendjid,
                                             const QString& strRequestId, const QString& strStatus)
{
    Q_UNUSED(myjid)
    return updateAuthApplyMsgStatus(friendjid, strRequestId, strStatus);
}

bool DBMessage::updateAuthApplyMsgStatus(const QString& strChatId, const QString& strRequestId,
                                         const QString& strStatus)
{
    // extension2 holds the request id for these messages. Every row of the chat table with that id
    // gets the new status.
    return updateChatTable(strChatId, QStringLiteral(" SET extension1 = ? WHERE extension2 = ?"),
                           {strStatus, strRequestId});
}

bool DBMessage::updateISrvApplyStatus(const QString& friendjid, const QString& strRequestId,
                                      const QString& strStatus)
{
    // For these messages the request id is looked up in videoRotate and the status goes to
    // msgStatus, unlike in updateAuthApplyMsgStatus.
    return updateChatTable(friendjid, QStringLiteral(" SET msgStatus = ? WHERE videoRotate = ?"),
                           {strStatus, strRequestId});
}

// ---- Deleting, burning and recalling ----

bool DBMessage::delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                                     const QStringList& listId)
{
    if (!isValidChatId(strFrdJid))
        return false;
    // One transaction spans the whole list. A failing id does not stop the later ones, since
    // markDeleted is called before ok is tested, and the marks that worked are still committed
    // although the result is false. commit() stands first in the return for the same reason: after
    // "ok &&" it would be skipped on a failure.
    DBSql::Transaction transaction(currentMessageDatabase());
    bool ok = true;
    for (const QString& id : listId)
        ok = markDeleted(strMyJid, strFrdJid, QStringLiteral("id = ?"), {id}) && ok;
    return transaction.commit() && ok;
}

bool DBMessage::delMessageByFriend(const QString& myjid, const QString& friendjid,
                                   int m_selection, const QString& starttime,
                                   const QString& endtime)
{
    // Selection 0 marks the whole chat, 1 to 3 a window that ends one day after now, and 4 the
    // caller's own bounds. Any other value returns false before a row is touched.
    if (m_selection == 0)
        return markDeleted(myjid, friendjid);
    QString start;
    QString end;
    // The caller's bounds are used unchanged and compared as text, so they need the format of the
    // time column, "yyyy-MM-dd hh:mm:ss".
    if (m_selection == 4) {
        start = starttime;
        end = endtime;
    } else if (m_selection >= 1 && m_selection <= 3) {
        // time has no milliseconds: the start cut to seconds keeps a message sent at
        // exactly midnight inside the window.
        start = getStartTimeBySelection(m_selection).left(19);
        end = now().addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } else {
        return false;
    }
    return markDeleted(myjid, friendjid, QStringLiteral("time BETWEEN ? AND ?"), {start, end});
}

bool DBMessage::delMessageByGroup(const QString& myjid, const QStringList& friendList)
{
    // An invalid chat id turns the result false, but the remaining chats are still marked and
    // committed.
    DBSql::Transaction transaction(currentMessageDatabase());
    bool ok = true;
    for (const QString& chatId : friendList)
        ok = markDeleted(myjid, chatId) && ok;
    return transaction.commit() && ok;
}

bool DBMessage::deleteLocalMessageByDbIds(const QString& myjid, const QString& friendjid,
                                          const QStringList& listDbId)
{
    if (!isValidChatId(friendjid))
        return false;
    // Unlike delMessageByFrdAndId, this removes the rows themselves. The loop and the commit
    // follow the same pattern: each id is tried, and one failure makes the result false.
    DBSql::Transaction transaction(currentMessageDatabase());
    bool ok = true;
    for (const QString& id : listDbId)
        ok = changeBothTables(kDelete, myjid, friendjid, QString(), {}, QStringLiteral("id = ?"), {id})
            && ok;
    return transaction.commit() && ok;
}

bool DBMessage::deleteLocalMessages(const QString& myjid, const QString& friendjid,
                                    qint64 nStartSequence, qint64 nEndSequence)
{
    // Removes the rows from both tables, with both ends of the range included.
    return changeBothTables(kDelete, myjid, friendjid, QString(), {},
                            QStringLiteral("sequenceId >= ? and sequenceId <= ?"),
                            {nStartSequence, nEndSequence});
}

bool DBMessage::burnMessage(const QString& myjid, const QString& friendjid,
                            const QString& strMessageId)
{
    return burn(myjid, friendjid, QStringLiteral("messageid = ?"), {strMessageId});
}

bool DBMessage::burnMessageBySequence(const QString& myjid, const QString& friendjid,
                                      const QString& strMessageSequence)
{
    qint64 sequence = 0;
    // A text that is no number returns false here, before any update or checkpoint.
    return toSequence(strMessageSequence, sequence)
        && burn(myjid, friendjid, QStringLiteral("sequenceId = ?"), {sequence});
}

bool DBMessage::burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                       qint64 nStartSequence, qint64 nEndSequence)
{
    // The whole range takes one call to burn, and so one checkpoint, rather than one for each
    // message.
    return burn(myjid, friendjid, QStringLiteral("sequenceId >= ? and sequenceId <= ?"),
                {nStartSequence, nEndSequence});
}

bool DBMessage::recallMessageBySequence(const QString& myjid, const QString& friendjid,
                                        qint64 nMessageSequence, const QString& strRecallContent,
                                        const QString& strContent)
{
    // The row stays, with both texts replaced: strRecallContent goes to content, strContent to
    // true_content. readed is not changed, so a keyword search can still find the row, now by
    // strContent.
    return changeBothTables(
        kUpdate, myjid, friendjid,
        QStringLiteral(" SET content = ?, true_content = ?, message_type = ?, msgStatus = ?"),
        {strRecallContent, strContent, kRecalledType, kRecall}, QStringLiteral("sequenceId = ?"),
        {nMessageSequence});
}

bool DBMessage::recallMessageBySequenceTrue(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence)
{
    // Clears true_content and extension1 but leaves content, type and status as they are. After
    // this, a keyword search can match the row only by its sender.
    const bool done = changeBothTables(kUpdate, myjid, friendjid,
                                       QStringLiteral(" SET true_content = ?, extension1 = ?"),
                                       {QString(), QString()}, QStringLiteral("sequenceId = ?"),
                                       {nMessageSequence});
    // The recalled text leaves the -wal and the file at once, as a burnt one does.
    return DBFiles::checkpoint(currentMessageDatabase()) && done;
}
