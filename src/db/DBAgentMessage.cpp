/*
 * Keeps an agent's chat messages in one SQLite table per chat and reads them back, with the older
 * shared table agentMessage as a second source for several of the reads. A chat id is first turned
 * into a checked table name, and an empty name ends the operation, because table names are joined
 * into the SQL text while values are bound. Saving creates or extends the chat's table before it
 * inserts. Reads that use both tables try the chat's table first or join the two with a union, and
 * findMessageById starts with the shared table instead. The message updates go to the chat's table
 * alone, so rows in the shared table stay as they are.
 */
#include "db/DBAgentMessage.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "db/AgentDatabase.h"
#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageRowFormat.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Holds the messages of many chats, so a search by sequence or time must also filter on
// unique_jid.
const QString kSharedTable = QStringLiteral("agentMessage");

// The table name cannot be a bound value, so it becomes part of the statement; pass a name that
// came from agentChatMessageTableName or normalizedChatTableName.
QString insertStatement(const QString& table)
{
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + messageInsertColumns()
        + QStringLiteral(") VALUES (") + messageInsertPlaceholders() + QLatin1Char(')');
}

// Expects a query already prepared with insertStatement. Values are bound by position, so
// agentMessageRowValues must list them in the order of messageInsertColumns.
bool insertRow(QSqlQuery& insert, const DBMessageSave& message)
{
    const QVariantList values = agentMessageRowValues(message);
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, values.at(i));
    return insert.exec();
}

// The chat's table when it exists, else empty.
QString existingAgentTable(const QString& chatId)
{
    // An id that gives no valid table name is treated like a chat without a table, so callers have
    // a single empty result to check.
    const QString table = agentChatMessageTableName(chatId);
    return !table.isEmpty() && isAgentMessageTableExist(table) ? table : QString();
}

// Reads the first row of the result into out. When the query fails or finds nothing, out is left
// untouched, which lets callers try a second table with the same record and still return a default
// one if both miss.
bool firstAgentMessage(const QString& sql, const QVariantList& values, DBMessageSave& out)
{
    QSqlQuery query(currentAgentDatabase());
    // Qt needs this set before the query runs. One step forward is enough here, so rows need not
    // be cached for moving back.
    query.setForwardOnly(true);
    if (!DBSql::run(query, sql, values) || !query.next())
        return false;
    readMessageRecord(out, query);
    return true;
}

// "UPDATE <chat table>" + rest; fails when the chat has no table.
bool updateChat(const QString& chatId, const QString& rest, const QVariantList& values)
{
    // The table's existence is not checked first; the UPDATE itself fails on a missing table. The
    // rest of the statement must start with a space, since it is appended directly to the table
    // name.
    const QString table = agentChatMessageTableName(chatId);
    if (table.isEmpty())
        return false;
    return DBSql::exec(currentAgentDatabase(), QStringLiteral("UPDATE ") + table + rest, values);
}

// Finds the chat tables through SQLite's own schema list. The 13 is the length of the prefix
// "agentMessage_" and must change with it. Comparing with substr keeps the underscore literal,
// where LIKE would take it as a wildcard, and the shared table "agentMessage", at 12 characters,
// does not match.
QStringList allChatTables()
{
    QStringList tables;
    DBSql::forEachRow(currentAgentDatabase(),
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                     "substr(name, 1, 13) = ?"),
                      {kAgentChatTablePrefix}, [&](QSqlQuery& query) {
                          // The names go into SQL text later, so each one passes the same check as
                          // a name made from a chat id, and those that fail it are left out.
                          const QString name = normalizedChatTableName(
                              kAgentChatTablePrefix, query.value(0).toString());
                          if (!name.isEmpty())
                              tables.append(name);
                      });
    return tables;
}

// The chat's table on db, created or brought up to the current columns.
bool ensureAgentChatTable(const QString& tableName, const QSqlDatabase& db, QSqlError* error)
{
    const QString name = normalizedChatTableName(kAgentChatTablePrefix, tableName);
    if (name.isEmpty())
        return false;
    if (isAgentMessageTableExist(name)) {
        // Each column is probed on its own, so a table that lacks just one of them gets just that
        // one. A table created below needs neither step.
        if (!probeAgentColumn(name, QStringLiteral("picSubDir")))
            DBSql::exec(db, QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD picSubDir VARCHAR(10)"));
        if (!probeAgentColumn(name, QStringLiteral("bIsSecurity")))
            DBSql::exec(db, QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD bIsSecurity INT"));
        return true;
    }
    if (!createChatTableWithIndexes(db, kAgentChatTablePrefix, name, error))
        return false;
    // Marked after the creation has succeeded, so a failed attempt does not leave the table
    // recorded as existing.
    markAgentMessageTableExist(name);
    return true;
}

} // namespace

QString agentChatMessageTableName(const QString& chatId)
{
    return chatTableName(kAgentChatTablePrefix, chatId);
}

// Runs the same steps as the batch save, but passes no place for the error, so the caller learns
// only success or failure.
bool DBAgentMessage::createChatTable(const QString& tableName)
{
    return ensureAgentChatTable(tableName, currentAgentDatabase(), nullptr);
}

bool DBAgentMessage::saveMessage(const QString& /*myjid*/, const QList<DBMessageSave>& saveList)
{
    // Describes this kind of chat table to the shared batch routine: the log texts, how a chat id
    // becomes a table name, how the table is prepared and how a record becomes row values. It
    // holds no per-call data, so it is built once and reused.
    static const ChatTableStore store{
        QStringLiteral("DBAgentMessage::saveMessage"),
        QStringLiteral("DBAgentMessage::saveMessage(myjid, saveList,dataBase),ERROR:保存消息失败.msgid="),
        &agentChatMessageTableName,
        &ensureAgentChatTable,
        &agentMessageRowValues,
        // A row id already stored fails on its key and is logged; no lookup by message id.
        false,
        [] {
            // The global context may not exist, in which case there is no record of known tables
            // to clear.
            if (CGlobalData* context = CGlobalData::instance())
                context->clearAgentTables();
        },
    };
    // The batch goes on past records it cannot store and collects their ids, so an empty list of
    // skipped ids means that all were saved.
    return saveMessageBatch(currentAgentDatabase(), saveList, store).skippedIds.isEmpty();
}

bool DBAgentMessage::saveMessage(const QString& /*myjid*/, const DBAgentMessageSave& saveData)
{
    const QSqlDatabase db = currentAgentDatabase();
    const QString table = agentChatMessageTableName(saveData.unique_jid);
    // Declared outside the condition so that its error text can still be read for the log below.
    QSqlQuery insert(db);
    // The order matters: SQLite prepares an INSERT against the existing schema, so the table has
    // to be created or extended first. The first step that fails ends the chain.
    const bool stored = db.isOpen() && !table.isEmpty() && createChatTable(table)
        && insert.prepare(insertStatement(table)) && insertRow(insert, saveData);
    if (!stored) {
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::saveMessage( const QString& myjid, const "
                                      "DBAgentMessageSave& saveData ),ERROR:保存消息失败.msgid=")
                    << saveData.messageid << QStringLiteral("，数据库错误:")
                    << insert.lastError().text() << "\n";
    }
    return stored;
}

// Looks in the chat's own table, and both the id and the flag must match. With readOrDeletedOnly,
// the row must also have readed 1 or 3, so a stored but unread message counts as absent.
bool DBAgentMessage::isMessageExist(const QString& chatId, const QString& messageId,
                                    const QString& messageFlag, bool readOrDeletedOnly)
{
    if (messageId.isEmpty())
        return false;
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT time FROM ") + table
        + QStringLiteral(" WHERE messageid = ? and message_flag = ?");
    if (readOrDeletedOnly)
        sql += QStringLiteral(" and (readed = 1 or readed = 3) ");
    return DBSql::hasRow(currentAgentDatabase(), sql, {messageId, messageFlag});
}

// Returns the newest ztime among messages that are not deleted. The shared table is asked only
// when the chat's table is missing or has no such row, so a newer time there is not considered
// otherwise. The result is empty when neither has one.
QString DBAgentMessage::getLastMessageTime(const QString& myId, const QString& chatId)
{
    const QSqlDatabase db = currentAgentDatabase();
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()) {
        // The descending order puts the newest row first, and that is the one firstValue takes.
        // Times in the fixed-width form "yyyy-MM-dd hh:mm:ss.zzz" sort correctly as text.
        const QVariant time = DBSql::firstValue(
            db, QStringLiteral("select ztime from ") + table
                    + QStringLiteral(" WHERE readed != 3 order by ztime desc"));
        if (time.isValid())
            return time.toString();
    }
    return DBSql::firstValue(db,
                             QStringLiteral("select ztime from agentMessage WHERE unique_jid = ? "
                                            "AND readed != 3 order by ztime desc"),
                             {DBMessage::chatKey(myId, chatId)})
        .toString();
}

// Both ends of the range are included. UNION ALL keeps duplicates: if the shared table holds 3 and
// 5 and the chat's table 5 and 7, the range 1 to 10 gives 3, 5, 5, 7.
QStringList DBAgentMessage::getSequenceIdList(const QString& myId, const QString& chatId,
                                              qint64 firstSequence, qint64 lastSequence)
{
    QString sql = QStringLiteral("SELECT sequenceId FROM agentMessage WHERE unique_jid = ? and "
                                 "sequenceId >= ? and sequenceId <= ?");
    QVariantList values{DBMessage::chatKey(myId, chatId), firstSequence, lastSequence};
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()) {
        sql += QStringLiteral(" union all SELECT sequenceId FROM ") + table
            + QStringLiteral(" WHERE sequenceId >= ? and sequenceId <= ?");
        // The second SELECT has its own placeholders, so the range is bound again, after the
        // values of the first.
        values << firstSequence << lastSequence;
    }
    sql += QStringLiteral(" order by sequenceId");
    QStringList ids;
    DBSql::forEachRow(currentAgentDatabase(), sql, values,
                      [&](QSqlQuery& query) { ids.append(query.value(0).toString()); });
    return ids;
}

DBMessageSave DBAgentMessage::getMessageById(const QString& chatId, const QString& messageId)
{
    DBMessageSave message;
    if (messageId.isEmpty())
        return message;
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()
        && firstAgentMessage(messageSelectHead + table + QStringLiteral(" WHERE messageid = ?"),
                             {messageId}, message))
        return message;
    // The shared table is searched by message id alone, without a chat filter, so the chat id
    // matters only for the first lookup.
    firstAgentMessage(legacyMessageSelectHead + kSharedTable + QStringLiteral(" WHERE messageid = ?"),
                      {messageId}, message);
    return message;
}

// Tries the chat's table and then the shared one. Only the shared query needs the chat key,
// because the same sequence number can occur there in different chats.
DBMessageSave DBAgentMessage::getMessageBySequence(const QString& myId, const QString& chatId,
                                                   qint64 sequence)
{
    DBMessageSave message;
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty()
        && firstAgentMessage(messageSelectHead + table + QStringLiteral(" WHERE sequenceId = ?"),
                             {sequence}, message))
        return message;
    firstAgentMessage(legacyMessageSelectHead + kSharedTable
                          + QStringLiteral(" WHERE unique_jid = ? AND sequenceId = ?"),
                      {DBMessage::chatKey(myId, chatId), sequence}, message);
    return message;
}

// Has no fallback to the shared table: a chat without its own table gives a default record.
DBMessageSave DBAgentMessage::getMessageByVideoRotate(const QString& chatId, const QString& value)
{
    DBMessageSave message;
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty())
        firstAgentMessage(messageSelectHead + table + QStringLiteral(" WHERE videoRotate = ?"), {value},
                          message);
    return message;
}

QVector<DBMessageSave> DBAgentMessage::getMessagesBySequenceRange(const QString& myId,
                                                                  const QString& chatId,
                                                                  qint64 firstSequence,
                                                                  qint64 lastSequence)
{
    // Shared rows always read through the legacy head, so they look like chat-table rows.
    QString sql = legacyMessageSelectHead + kSharedTable + QStringLiteral(" WHERE unique_jid = ?");
    QVariantList values{DBMessage::chatKey(myId, chatId)};
    const QString table = existingAgentTable(chatId);
    if (!table.isEmpty())
        sql += QStringLiteral(" union all ") + messageSelectHead + table;
    // The range is applied outside the union, so it is bound once, after the chat key, however
    // many tables take part. The outer ORDER BY then mixes the rows of both tables into one
    // ascending list.
    sql = QStringLiteral("select * from ( ") + sql
        + QStringLiteral(" )a WHERE sequenceId >= ? and sequenceId <= ? order by sequenceId ");
    values << firstSequence << lastSequence;
    QVector<DBMessageSave> messages;
    DBSql::forEachRow(currentAgentDatabase(), sql, values, [&](QSqlQuery& query) {
        // A new record for each row, so that no field carries over from the previous one.
        DBMessageSave message;
        messages.append(readMessageRecord(message, query));
    });
    return messages;
}

// Translates the stored readed value into the caller's scale: 1 becomes 2, 3 stays 3 and anything
// else, such as 0, becomes 1. The 0 is kept for an empty sequence, a chat without a table or a
// message that is not there, so it never means unread.
int DBAgentMessage::getMessageReadState(const QString& /*myId*/, const QString& chatId,
                                        const QString& sequence)
{
    if (sequence.isEmpty())
        return 0;
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return 0;
    const QVariant readed = DBSql::firstValue(
        currentAgentDatabase(),
        QStringLiteral("SELECT readed FROM ") + table + QStringLiteral(" WHERE sequenceId = ?"),
        {sequence});
    if (!readed.isValid())
        return 0;
    switch (readed.toInt()) {
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 1;
    }
}

// The list has either no entries or exactly two, so callers must check for an empty list before
// they index it.
QStringList DBAgentMessage::getMessageSender(const QString& /*myId*/, const QString& chatId,
                                             qint64 sequence)
{
    QStringList sender;
    const QString table = existingAgentTable(chatId);
    if (table.isEmpty())
        return sender;
    QSqlQuery query(currentAgentDatabase());
    if (DBSql::run(query,
                   QStringLiteral("SELECT sender, senderJid FROM ") + table
                       + QStringLiteral(" WHERE sequenceId = ?"),
                   {sequence})
        && query.next())
        sender << query.value(0).toString() << query.value(1).toString();
    return sender;
}

// For callers that know the message id but not the chat. The shared table is one cheap lookup and
// goes first; after that the chat tables are searched in groups, and the search stops at the first
// group with a match.
DBMessageSave DBAgentMessage::findMessageById(const QString& messageId)
{
    DBMessageSave message;
    if (messageId.isEmpty())
        return message;
    if (firstAgentMessage(legacyMessageSelectHead + kSharedTable + QStringLiteral(" WHERE messageid = ?"),
                          {messageId}, message))
        return message;
    // Compound selects stay below SQLite's limit on their terms.
    const QStringList tables = allChatTables();
    // With groups of 2, for instance, five tables would take three statements, the last with a
    // single table, since mid() stops at the end of the list.
    for (int first = 0; first < tables.size(); first += DBMessage::kTablesPerStatement) {
        QStringList parts;
        QVariantList values;
        for (const QString& table : tables.mid(first, DBMessage::kTablesPerStatement)) {
            parts << messageSelectHead + table + QStringLiteral(" WHERE messageid = ?");
            // Each SELECT in the union has its own placeholder, so the id is bound once per table.
            values << messageId;
        }
        if (firstAgentMessage(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" limit 1"),
                              values, message))
            return message;
    }
    return message;
}

// Turns the row into a recall notice by changing its type and status and emptying both content
// columns. The row itself stays, so its sequence number can still be found.
bool DBAgentMessage::recallMessageBySequence(const QString& /*myId*/, const QString& chatId,
                                             qint64 sequence)
{
    return updateChat(chatId,
                      QStringLiteral(" SET message_type = ?, msgStatus = ?, content = ?, "
                                     "true_content = ? WHERE sequenceId = ?"),
                      {41, QStringLiteral("recall"), QString(), QString(), sequence});
}

// Empties true_content and extension1 and leaves type, status and content alone, so it does not
// replace recallMessageBySequence.
bool DBAgentMessage::recallMessageBySequenceTrue(const QString& /*myId*/, const QString& chatId,
                                                 qint64 sequence)
{
    return updateChat(chatId, QStringLiteral(" SET true_content = ?, extension1 = ? WHERE sequenceId = ?"),
                      {QString(), QString(), sequence});
}

// The type decides which field of the record goes into extension2: voiceExt2 for 3 and videoExt2
// for 4. All three extension columns are overwritten, so the record must carry the current value
// of each, not just the changed one. Its unique_jid selects the table.
bool DBAgentMessage::updataVideoMessage(const DBMessageSave& message)
{
    QString ext2;
    if (message.message_type == 3)
        ext2 = message.voiceExt2;
    else if (message.message_type == 4)
        ext2 = message.videoExt2;
    else
        return false;
    return updateChat(message.unique_jid,
                      QStringLiteral(" SET extension1 = ?, extension2 = ?, extension3 = ? WHERE "
                                     "messageid = ?"),
                      {message.mediaExt1, ext2, message.fileExt3, message.messageid});
}

// The notice text is kept in the atlist column, replacing whatever that column held for the
// message.
bool DBAgentMessage::updateCloudFileMessageStatus(const QString& notice, const QString& /*myId*/,
                                                  const QString& chatId, qint64 sequence)
{
    return updateChat(chatId, QStringLiteral(" SET atlist = ? WHERE sequenceId = ?"),
                      {notice, sequence});
}

// Has two modes. For a transmitted file only the path in extension1 changes, received is ignored
// and an empty path is refused. Otherwise extension3 gets "4" when received and "6" when not,
// together with the path if there is one.
bool DBAgentMessage::updateFileMsgRecevieStatus(const QString& chatId, const QString& messageId,
                                                bool received, const QString& localFilePath,
                                                bool transmitted)
{
    if (transmitted) {
        if (localFilePath.isEmpty())
            return false;
        return updateChat(chatId, QStringLiteral(" SET extension1 = ? WHERE messageid = ?"),
                          {localFilePath, messageId});
    }
    const QString state = received ? QStringLiteral("4") : QStringLiteral("6");
    // Without a path extension1 is left out of the statement, so a path stored earlier is not
    // wiped by a mere change of state.
    if (localFilePath.isEmpty())
        return updateChat(chatId, QStringLiteral(" SET extension3 = ? WHERE messageid = ?"),
                          {state, messageId});
    return updateChat(chatId, QStringLiteral(" SET extension3 = ?, extension1 = ? WHERE messageid = ?"),
                      {state, localFilePath, messageId});
}

bool DBAgentMessage::updateMessageContent(const QString& chatId, const QString& messageId,
                                          const QString& content)
{
    return updateChat(chatId, QStringLiteral(" SET content = ? WHERE messageid = ?"),
                      {content, messageId});
}

bool DBAgentMessage::updateMessageReadedBySequence(const QString& /*myId*/, const QString& chatId,
                                                   const QString& sequence)
{
    const bool done = updateChat(
        chatId, QStringLiteral(" SET readed = ? WHERE sequenceId = ? and readed != 3"), {1, sequence});
    if (!done) {
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::updateMessageReadedBySequence(),ERROR:"
                                      "更新消息为已读失败2.strSequence=")
                    << sequence << "\n";
    }
    return done;
}

// Both ends are included, and one statement covers the whole range. With 5 to 8 where 6 is
// deleted, 5, 7 and 8 become read and 6 keeps its 3.
bool DBAgentMessage::updateMessagesReaded(const QString& /*myId*/, const QString& chatId,
                                          qint64 firstSequence, qint64 lastSequence)
{
    const bool done = updateChat(chatId,
                                 QStringLiteral(" SET readed = ? WHERE sequenceId >= ? AND "
                                                "sequenceId <= ? AND readed != 3"),
                                 {1, firstSequence, lastSequence});
    if (!done) {
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::updateMessagesReaded(),ERROR:"
                                      "更新消息为已读失败22.nEndSequence=")
                    << lastSequence << "\n";
    }
    return done;
}

// The row is found by message id, because its sequence number is one of the values being written
// here. From this call on, the lookups by sequence use the new number.
bool DBAgentMessage::updateMessageSendSuccess(const QString& /*myId*/, const QString& chatId,
                                              const QString& messageId, const QString& sequence,
                                              const QString& timestamp)
{
    // Cuts the milliseconds, so 10:20:30.456 becomes 10:20:30. Text in any other format does not
    // parse and gives an empty time, while ztime still receives it as passed in.
    const QString seconds =
        QDateTime::fromString(timestamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return updateChat(chatId,
                      QStringLiteral(" SET msgStatus = ?, sequenceId = ?, time = ?, ztime = ? "
                                     "WHERE messageid = ?"),
                      {QStringLiteral("receive"), sequence, seconds, timestamp, messageId});
}

bool DBAgentMessage::updateMessageStatus(const QString& /*myId*/, const QString& chatId,
                                         const QString& sequence, const QString& status)
{
    return updateChat(chatId, QStringLiteral(" SET msgStatus = ? WHERE sequenceId = ?"),
                      {status, sequence});
}

// Both ends are included. Unlike the updates that mark messages as read, this one has no condition
// on readed, so deleted messages in the range change status too.
bool DBAgentMessage::updateMessagesStatus(const QString& /*myId*/, const QString& chatId,
                                          qint64 firstSequence, qint64 lastSequence,
                                          const QString& status)
{
    return updateChat(chatId,
                      QStringLiteral(" SET msgStatus = ? WHERE sequenceId >= ? and sequenceId <= ?"),
                      {status, firstSequence, lastSequence});
}

// A plain INSERT into a table shared by all chats. It does not replace, so a file id that is
// already taken keeps its first status.
bool DBAgentMessage::saveFileRecevieStatus(const QString& fileId, const QString& status)
{
    return DBSql::exec(currentAgentDatabase(),
                       QStringLiteral("INSERT INTO filereceviestatus (fileid, status) VALUES (?, ?)"),
                       {fileId, status});
}
