/*
 * Answers questions about stored messages: history pages, neighbours, single lookups, days, counts
 * and sequence ids. A chat's messages can lie in its own table and in the shared msgrecord table,
 * where unique_jid, made by chatKey, tells chats apart. Lookups write one statement for each place
 * and give them to firstMessage or firstValue, where the order of the list decides which place
 * wins, while Page is filled from one place and topped up from the other. Whole-store searches
 * join the tables with union all in limited groups. A failed statement counts as one without rows,
 * so callers cannot tell an error from missing data.
 */
#include "db/DBMessage.h"

#include "common/CLogManger.h"
#include "db/MessageDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"
#include "db/MessageRowFormat.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// The text starts with "and", so it can only follow a condition that is already there. Its
// parentheses keep the "or" terms together; without them rows of type 14 or 17 would match
// whatever the rest of the condition says. Values other than 1 and 2 add no filter.
QString typeFilter(int nMsgType)
{
    if (nMsgType == 1)
        return QStringLiteral(" and (message_type = 1 or message_type = 14 or message_type = 17) ");
    // Type 0 alone is not enough here: only rows whose extension1 holds something are wanted.
    if (nMsgType == 2)
        return QStringLiteral(" and (message_type = 0 and extension1 !='' ) ");
    return QString();
}

// The chat's table when it exists, else empty.
QString existingTable(const QString& chatId)
{
    // A table name cannot be bound as a parameter and ends up in the statement text, so the chat
    // id is checked before a name is made from it.
    if (!isValidChatId(chatId))
        return QString();
    const QString table = chatMessageTableName(chatId);
    return isMessageTableExist(table) ? table : QString();
}

// First row of the first statement that yields one; statements with empty text are skipped.
bool firstMessage(const QList<QPair<QString, QVariantList>>& statements, DBMessageSave& out)
{
    // The order of the list is the order of preference. A statement that fails is passed over like
    // one without rows, so a missing result in the first table still leads to the second.
    for (const auto& statement : statements) {
        QSqlQuery query;
        if (!statement.first.isEmpty() && DBSql::run(query, currentMessageDatabase(), statement.first, statement.second)
            && query.next()) {
            // The only place where out is written, so it keeps what it held before when the
            // function returns false.
            readMessageRecord(out, query);
            return true;
        }
    }
    return false;
}

// Gives the first column of the first row found, or an invalid QVariant when no statement has a
// row; callers use isValid() as their test for existence. A row with an empty value still ends the
// search, so later statements are not asked.
QVariant firstValue(const QList<QPair<QString, QVariantList>>& statements)
{
    for (const auto& statement : statements) {
        QSqlQuery query;
        if (!statement.first.isEmpty() && DBSql::run(query, currentMessageDatabase(), statement.first, statement.second)
            && query.next())
            return query.value(0);
    }
    return QVariant();
}

// One history page: rows that can be shown, each message once, keyed by ztime.
class Page
{
public:
    // A count of zero or less makes the page full from the start, which the history methods use to
    // return before running a statement.
    explicit Page(int count) : m_count(count) {}

    bool full() const { return m_taken >= m_count; }
    int missing() const { return m_count - m_taken; }
    const QMultiMap<QString, DBMessageSave>& result() const { return m_result; }

    // Takes rows until the page is full; rows that cannot be shown do not count.
    void take(QSqlQuery& query)
    {
        DBMessageSave message;
        // The page is checked before the query moves on, so no further row is fetched once the
        // count is reached.
        while (!full() && query.next()) {
            readMessageRecord(message, query);
            // Type 0 messages without content have nothing to show. They are dropped here and not
            // in SQL, which is why the page statements carry no limit: a limit would count them
            // and leave the page short.
            if (message.message_type == 0 && message.content.isEmpty())
                continue;
            // A message without an id cannot be compared with others, so it is always taken.
            if (!message.messageid.isEmpty()) {
                // m_seen lives as long as the page, so a message found in both the chat table and
                // msgrecord is taken once, from whichever was read first.
                if (m_seen.contains(message.messageid))
                    continue;
                m_seen.insert(message.messageid);
            }
            // The multimap sorts by ztime and keeps messages with equal times side by side; a
            // plain map would lose all but the last of them.
            m_result.insert(message.ztime, message);
            ++m_taken;
        }
        // The loop can stop with rows left over. Finishing the query releases the statement, which
        // could otherwise keep a read lock on the SQLite database.
        query.finish();
    }

private:
    const int m_count;
    int m_taken = 0;
    QSet<QString> m_seen;
    QMultiMap<QString, DBMessageSave> m_result;
};

// The condition holds exactly one placeholder and value is what fills it, so the two travel
// together. The condition goes last among the filters, which makes the value the last one bound.
struct PagePoint
{
    QString condition;
    QVariant value;
};

// before: rows older than the point; otherwise rows newer than it.
PagePoint pagePoint(const QString& startTime, qint64 startSequence, bool before)
{
    // A start time takes precedence, and the sequence is then ignored. The comparison is strict,
    // so the message at the start time itself is not repeated on the next page.
    if (!startTime.isEmpty())
        return {before ? QStringLiteral(" and ztime < ? ") : QStringLiteral(" and ztime > ? "),
                startTime};
    // Rows without a sequence id stay in, since a comparison with null would drop them. With
    // sequence 50, the older side takes rows up to and including 50, the newer side rows from 51
    // on.
    return {before ? QStringLiteral(" and (sequenceId is null or sequenceId <= ?) ")
                   : QStringLiteral(" and (sequenceId is null or sequenceId > ?) "),
            startSequence};
}

// Adds one table's rows to the page. On failure it only logs and leaves the page as it was, so the
// caller can go on with the other table.
void readPagePart(Page& page, const QString& sql, const QVariantList& values,
                  const char* failureText, const QString& friendJid)
{
    QSqlQuery query;
    if (!DBSql::run(query, currentMessageDatabase(), sql, values)) {
        IMLOG_ERROR << QLatin1String(failureText) << friendJid << QStringLiteral("，数据库错误:")
                    << query.lastError().text() << "\n";
        return;
    }
    page.take(query);
}

// Works from a table name passed in by the caller, where existingTable starts from a chat id. An
// empty result means there is no chat table to read.
QString pageTable(const QString& tableName)
{
    // No name is an ordinary case and goes unlogged; a name that cannot be normalized is reported
    // below.
    if (tableName.isEmpty())
        return QString();
    const QString table = normalizedChatTableName(tableName);
    if (table.isEmpty()) {
        IMLOG_ERROR << QStringLiteral("DBMessage: refused chat table name ") << tableName << "\n";
        return QString();
    }
    return isMessageTableExist(table) ? table : QString();
}

// The parts of a whole-store statement, msgrecord first; each part reads with its own head.
QStringList wholeStoreParts(const QString& legacyHead, const QString& chatHead,
                            const QString& where)
{
    // The two heads exist because msgrecord is read differently from the chat tables. They must
    // yield the same number of columns, or SQLite rejects the union all that joins the parts.
    QStringList parts{legacyHead + kLegacyTable + where};
    for (const QString& table : DBMessage::getAllMessageTables())
        parts.append(chatHead + table + where);
    return parts;
}

// Runs `wrap` over the parts in statements of at most kTablesPerStatement parts each,
// staying below SQLite's limit on the terms of a compound select.
void forEachCompound(const QStringList& parts, const QString& wrapHead, const QString& wrapTail,
                     int valuesPerPart, const QVariant& value,
                     const std::function<bool(QSqlQuery&)>& handle)
{
    // Steps through the parts in groups; if the limit were 100, then 250 parts would run as
    // statements of 100, 100 and 50.
    for (int first = 0; first < parts.size(); first += DBMessage::kTablesPerStatement) {
        const QStringList chunk = parts.mid(first, DBMessage::kTablesPerStatement);
        // Each part repeats the same placeholders, so the value is bound once for every
        // placeholder in the group: 100 parts with one value each need 100 bindings, and with zero
        // values none.
        QVariantList values;
        for (int i = 0; i < chunk.size() * valuesPerPart; ++i)
            values.append(value);
        QSqlQuery query;
        const QString sql = wrapHead + chunk.join(QStringLiteral(" union all ")) + wrapTail;
        // Returning false from handle ends the whole run. A statement that fails does not reach
        // handle, and the next group is still tried.
        if (DBSql::run(query, currentMessageDatabase(), sql, values) && !handle(query))
            return;
    }
}

// The column name becomes part of the statement, so it has to be a fixed name from the code; only
// the value is bound. The result is a default message when no table has a match.
DBMessageSave findInAllTables(const QString& column, const QString& value)
{
    DBMessageSave found;
    const QString where = QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
    const QStringList parts = wholeStoreParts(legacyMessageSelectHead, messageSelectHead, where);
    // The limit stands after the last part and so applies to the joined result, giving at most one
    // row for each group.
    forEachCompound(parts, QString(), QStringLiteral(" limit 1"), 1, value, [&](QSqlQuery& q) {
        // True here means "not found yet, try the next group"; false below stops the search at the
        // first hit.
        if (!q.next())
            return true;
        readMessageRecord(found, q);
        return false;
    });
    return found;
}

} // namespace

// Reads the chat table first and fills what is missing from msgrecord. If 20 messages are wanted
// and the chat table yields 12, up to 8 more come from msgrecord.
QMultiMap<QString, DBMessageSave>
DBMessage::getLastMessageByJid(const QString& strTableName, const QString& strMyJid,
                               const QString& strFriendJid, qint64 nStartSequence, int nCount,
                               const QString& strStartMessageTime, int nMsgType,
                               bool bSearchForward)
{
    const QSqlDatabase db = currentMessageDatabase();
    // A missing driver is only logged; the statements below still run and report their own errors.
    if (!QSqlDatabase::isDriverAvailable(db.driverName())) {
        IMLOG_DEBUG << QStringLiteral("DBMessage::getLastMessageByJid DriverNotAvailable driverName ")
                    << db.driverName() << "\n";
    }
    IMLOG_INFO << QStringLiteral("DBMessageObject::getLastMessageByJid2: ") << strTableName << "\n";
    Page page(nCount);
    if (page.full())
        return page.result();
    // Searching forward means going back in time: the flag is passed on as "before", so true asks
    // for older rows.
    const PagePoint point = pagePoint(strStartMessageTime, nStartSequence, bSearchForward);
    // The rows nearest to the starting point have to come first, because the page takes them from
    // the top until it is full. That is newest first when going back and oldest first otherwise.
    const QString order = bSearchForward ? QStringLiteral(" order by ztime desc")
                                         : QStringLiteral(" order by ztime");
    const char* failure = "DBMessageObject::getLastMessageByJid-失败.strFriendJid=";
    const QString table = pageTable(strTableName);
    if (!table.isEmpty()) {
        readPagePart(page,
                     messageSelectHead + table + QStringLiteral(" WHERE readed != 3 ")
                         + typeFilter(nMsgType) + point.condition + order,
                     {point.value}, failure, strFriendJid);
    }
    // True both when there is no chat table and when it had too few rows that can be shown.
    if (!page.full()) {
        IMLOG_ERROR << QStringLiteral("DBMessageObject::getLastMessageByJid strTableName not exist "
                                      "or number not equle ncount")
                    << strTableName << "\n";
        // The chat key is bound before the point's value because its placeholder comes first in
        // the statement.
        readPagePart(page,
                     legacyMessageSelectHead + kLegacyTable
                         + QStringLiteral(" WHERE unique_jid = ? and readed != 3 ")
                         + typeFilter(nMsgType) + point.condition + order,
                     {chatKey(strMyJid, strFriendJid), point.value}, failure, strFriendJid);
    }
    // The map is sorted by ztime, so the caller gets oldest to newest in either search direction.
    return page.result();
}

// Fills the page in the reverse order of getLastMessageByJid, msgrecord before the chat table,
// because the older messages lie in msgrecord. With 20 wanted and 5 found there, the chat table
// supplies up to 15.
QMultiMap<QString, DBMessageSave>
DBMessage::getEarliestMessageByJid(const QString& strTableName, const QString& strMyJid,
                                   const QString& strFriendJid, qint64 nStartSequence, int nCount,
                                   const QString& strStartMessageTime, int nMsgType)
{
    IMLOG_INFO << QStringLiteral("DBMessageObject::getEarliestMessageByJid2: ") << strTableName
               << "\n";
    Page page(nCount);
    if (page.full())
        return page.result();
    // Always asks for rows newer than the point, with no direction to choose. Without a start
    // time, sequence 0 admits sequences from 1 upwards and rows that have none.
    const PagePoint point = pagePoint(strStartMessageTime, nStartSequence, false);
    const QString order = QStringLiteral(" order by ztime");
    const char* failure = "DBMessageObject::getEarliestMessageByJid-失败.strFriendJid=";
    readPagePart(page,
                 legacyMessageSelectHead + kLegacyTable
                     + QStringLiteral(" WHERE unique_jid = ? and readed != 3 ")
                     + typeFilter(nMsgType) + point.condition + order,
                 {chatKey(strMyJid, strFriendJid), point.value}, failure, strFriendJid);
    // The chat table is left alone when msgrecord alone fills the page.
    if (!page.full()) {
        const QString table = pageTable(strTableName);
        if (!table.isEmpty()) {
            readPagePart(page,
                         messageSelectHead + table + QStringLiteral(" WHERE readed != 3 ")
                             + typeFilter(nMsgType) + point.condition + order,
                         {point.value}, failure, strFriendJid);
        } else {
            IMLOG_ERROR << QStringLiteral("DBMessageObject::getEarliestMessageByJid strTableName "
                                          "not exist or number not equle ncount")
                        << strTableName << "\n";
        }
    }
    return page.result();
}

bool DBMessage::bExistPreOrNextMessage(const QString& myId, const QString& friendId,
                                       const QString& time, bool bNext, int nMsgType)
{
    IMLOG_INFO << QStringLiteral("enter DBMessage::bExistPreOrNextMessage-friendjid=") << friendId
               << "\n";
    // Both comparisons are strict, so the message at the given time does not count as its own
    // neighbour.
    const QString side = bNext ? QStringLiteral(" ztime > ? ") : QStringLiteral(" ztime < ? ");
    const QString table = existingTable(friendId);
    // Only the existence of a row matters, hence "select 1" with a limit of one. Without a chat
    // table the first text is empty and firstValue goes straight to msgrecord.
    const QVariant found = firstValue({
        {table.isEmpty() ? QString()
                         : QStringLiteral("select 1 from ") + table
                 + QStringLiteral(" where readed != 3 AND") + side + typeFilter(nMsgType)
                 + QStringLiteral(" limit 1"),
         {time}},
        {QStringLiteral("select 1 from msgrecord WHERE unique_jid = ? AND readed != 3 AND") + side
             + typeFilter(nMsgType) + QStringLiteral(" limit 1"),
         {chatKey(myId, friendId), time}},
    });
    IMLOG_INFO << QStringLiteral("exist DBMessage::bExistPreOrNextMessage-friendjid=") << friendId
               << "\n";
    return found.isValid();
}

QStringList DBMessage::getDaysWithMessage(const QString& myId, const QString& chatId,
                                          const QString& month, int nMsgType)
{
    QStringList days;
    // The days are cut from the text of time: from 2024-03-05 10:20:00, ten characters give
    // 2024-03-05 and seven give 2024-03. The month therefore has to be passed in the
    // seven-character form.
    const QString head = QStringLiteral("select substr(time, 1, 10),count(1) from ");
    const QString tail = QStringLiteral(" group by substr(time, 1, 10) order by substr(time, 1, 10)");
    // Runs one table's statement and appends its days. Only the first column is used, and a failed
    // statement adds nothing.
    auto collect = [&days](const QString& sql, const QVariantList& values) {
        QSqlQuery query;
        if (!DBSql::run(query, currentMessageDatabase(), sql, values))
            return;
        while (query.next())
            days.append(query.value(0).toString());
    };
    const QString table = existingTable(chatId);
    if (!table.isEmpty()) {
        collect(head + table + QStringLiteral(" where substr(time, 1, 7)=?") + typeFilter(nMsgType)
                    + tail,
                {month});
    }
    // The month is bound before the chat key, following the order of the placeholders in this
    // statement.
    collect(head + kLegacyTable + QStringLiteral(" where substr(time, 1, 7)=? and unique_jid = ?")
                + typeFilter(nMsgType) + tail,
            {month, chatKey(myId, chatId)});
    return days;
}

DBMessageSave DBMessage::getFirstMessageOfDay(const QString& myId, const QString& chatId,
                                              const QString& day)
{
    DBMessageSave message;
    const QString table = existingTable(chatId);
    // msgrecord is asked first because it holds the older messages. If it has a row for that day,
    // the chat table is not read.
    firstMessage({
                     {legacyMessageSelectHead + kLegacyTable
                          + QStringLiteral(" WHERE substr(time, 1, 10) = ? and unique_jid = ? "
                                           "order by ztime limit 0, 1"),
                      {day, chatKey(myId, chatId)}},
                     {table.isEmpty() ? QString()
                                      : messageSelectHead + table
                              + QStringLiteral(" WHERE substr(time, 1, 10) = ? order by ztime "
                                               "limit 0, 1"),
                      {day}},
                 },
                 message);
    return message;
}

DBMessageRecord DBMessage::getLastMessage(const QString& myId, const QString& chatId)
{
    // Rows without a usable ztime are left out, as they have no place in the order. The text
    // already ends with order and limit, so nothing can be added after it.
    const QString condition =
        QStringLiteral(" ztime is not null and ztime != '' and readed != 3 order by ztime desc "
                       "limit 0,1");
    const QString table = existingTable(chatId);
    DBMessageSave message;
    // With a chat table, msgrecord is not consulted: its messages are older.
    const bool found = table.isEmpty()
        ? firstMessage({{legacyMessageSelectHead + kLegacyTable
                             + QStringLiteral(" WHERE unique_jid = ? and") + condition,
                         {chatKey(myId, chatId)}}},
                       message)
        : firstMessage({{messageSelectHead + table + QStringLiteral(" WHERE") + condition, {}}},
                       message);
    // A separate flag is needed because message exists either way; without a hit the caller gets a
    // default record, not a converted empty message.
    return found ? toMessageRecord(message) : DBMessageRecord();
}

QString DBMessage::getLastMessageTime(const QString& myId, const QString& chatId)
{
    const QString table = existingTable(chatId);
    // An existing chat table without a matching row leads on to msgrecord here, unlike in
    // getLastMessage, which then stops.
    return firstValue({
                          {table.isEmpty() ? QString()
                                           : QStringLiteral("select ztime from ") + table
                                   + QStringLiteral(" WHERE readed != 3 order by ztime desc limit 1"),
                           {}},
                          {QStringLiteral("select ztime from msgrecord WHERE unique_jid = ? AND "
                                          "readed != 3 order by ztime desc limit 1"),
                           {chatKey(myId, chatId)}},
                      })
        .toString();
}

QStringList DBMessage::getLocalSequenceIds(const QString& myId, const QString& chatId,
                                           qint64 start, qint64 end)
{
    // Both ends of the range are included, so start 10 and end 12 can give 10, 11 and 12. A start
    // above the end gives an empty list.
    QString sql = QStringLiteral("SELECT sequenceId FROM msgrecord WHERE unique_jid = ? and "
                                 "sequenceId >= ? and sequenceId <= ?");
    QVariantList values{chatKey(myId, chatId), start, end};
    const QString table = existingTable(chatId);
    if (!table.isEmpty()) {
        // Both tables go into one statement so that they can be sorted together; two separate
        // statements would give two sorted runs. With union all, a sequence found in both tables
        // appears twice.
        sql += QStringLiteral(" union all SELECT sequenceId FROM ") + table
            + QStringLiteral(" WHERE sequenceId >= ? and sequenceId <= ?");
        // The chat table part has no chat key, as the table belongs to one chat, so only the two
        // bounds are bound again.
        values << start << end;
    }
    // Added after the last part, the order applies to the joined rows of both tables.
    sql += QStringLiteral(" order by sequenceId");
    QStringList ids;
    QSqlQuery query;
    if (DBSql::run(query, currentMessageDatabase(), sql, values)) {
        while (query.next())
            ids.append(query.value(0).toString());
    }
    return ids;
}

// Reads one chat after another, so messages follow the order of chatIds. Within a chat no order is
// asked for, and a chat id given twice is read twice.
QVector<DBMessageSave> DBMessage::getMessagesOfChats(const QString& myId,
                                                     const QStringList& chatIds)
{
    QVector<DBMessageSave> messages;
    for (const QString& chatId : chatIds) {
        // Only this part has a placeholder, so the single chat key bound below is enough with or
        // without the chat table part.
        QString sql = legacyMessageSelectHead + kLegacyTable
            + QStringLiteral(" WHERE unique_jid = ? AND readed != 3");
        const QString table = existingTable(chatId);
        if (!table.isEmpty())
            sql += QStringLiteral(" union all ") + messageSelectHead + table
                + QStringLiteral(" WHERE readed != 3");
        QSqlQuery query;
        // A chat that cannot be read is left out and the remaining ones are still collected.
        if (!DBSql::run(query, currentMessageDatabase(), sql, {chatKey(myId, chatId)}))
            continue;
        DBMessageSave message;
        while (query.next())
            messages.append(readMessageRecord(message, query));
    }
    return messages;
}

// Returns at most 1000 messages from offset on, or everything when all is set, in which case
// offset is ignored. Successive offsets join up only while the rows and the list of tables stay
// the same between calls.
QList<DBMessageSave> DBMessage::getAllMessage(const QString& myId, int offset, bool all)
{
    // The parts carry no chat key, so the result covers the whole store and not one account.
    Q_UNUSED(myId)
    constexpr int kPageSize = 1000;
    QList<DBMessageSave> messages;
    const QString where = QStringLiteral(" WHERE readed != 3");
    const QStringList parts = wholeStoreParts(legacyMessageSelectHead, messageSelectHead, where);
    // Built from the same tables and condition as parts, so equal positions in the two lists mean
    // the same table and can be counted for one another.
    const QStringList countParts =
        wholeStoreParts(QStringLiteral("select 1 from "), QStringLiteral("select 1 from "), where);
    // A negative offset is treated as zero.
    int skip = all ? 0 : qMax(0, offset);
    for (int first = 0; first < parts.size(); first += kTablesPerStatement) {
        // What the page still lacks, worked out anew for each statement, since earlier ones may
        // have supplied some of it.
        const int missing = kPageSize - messages.size();
        if (!all && missing <= 0)
            break;
        const QString chunk = parts.mid(first, kTablesPerStatement).join(QStringLiteral(" union all "));
        if (skip > 0) {
            // The page starts further on: skip whole statements by their row count.
            QSqlQuery count;
            const QString countSql = QStringLiteral("select count(1) from ( ")
                + countParts.mid(first, kTablesPerStatement).join(QStringLiteral(" union all "))
                + QStringLiteral(" )");
            // A count that fails gives zero rows. Zero is never above skip, so that group is
            // passed over and skip stays as it is.
            const qint64 rows = DBSql::run(count, currentMessageDatabase(), countSql, {}) && count.next() ? count.value(0).toLongLong() : 0;
            // With offset 2500 and groups of 1200, 900 and 800 rows, skip falls to 1300 and then
            // 400. The third group has more than 400, so it is read from its row 400 on and
            // supplies 400 messages; the next group may supply 600.
            if (rows <= skip) {
                // The cast loses nothing, because rows is at most skip here and skip is an int.
                skip -= int(rows);
                continue;
            }
        }
        QString sql = QStringLiteral("select * from ( ") + chunk + QStringLiteral(" )");
        QVariantList values;
        if (!all) {
            sql += QStringLiteral(" limit ? offset ?");
            values << missing << skip;
            // The offset has been used up by this statement; the groups after it start from their
            // first row.
            skip = 0;
        }
        QSqlQuery query;
        if (!DBSql::run(query, currentMessageDatabase(), sql, values))
            continue;
        DBMessageSave message;
        while (query.next())
            messages.append(readMessageRecord(message, query));
    }
    return messages;
}

// Counts with the same condition as getAllMessage, so the total shows how far its offsets can
// reach. A group whose statement fails is missing from the total.
qint64 DBMessage::getAllMessageCount()
{
    const QStringList parts = wholeStoreParts(QStringLiteral("select 1 from "),
                                              QStringLiteral("select 1 from "),
                                              QStringLiteral(" WHERE readed != 3"));
    qint64 total = 0;
    // The parts have no placeholders, so zero values are bound and the empty QVariant goes unused.
    // The handler returns true each time because every group has to be counted.
    forEachCompound(parts, QStringLiteral("select count(1) as messageCount from ( "),
                    QStringLiteral(" )"), 0, QVariant(), [&total](QSqlQuery& q) {
                        if (q.next())
                            total += q.value(0).toLongLong();
                        return true;
                    });
    return total;
}

bool DBMessage::isMessageExist(const QString& chatId, const QString& messageId,
                               bool readOrDeletedOnly)
{
    // Without this check, an empty id would match any row that was stored without one.
    if (messageId.isEmpty())
        return false;
    const QString table = existingTable(chatId);
    // Only the chat table is searched; a message that lies in msgrecord alone is reported as not
    // existing.
    if (table.isEmpty())
        return false;
    // The restriction accepts readed 1, read, and readed 3, deleted. What counts is that a row
    // came back, not the time it holds.
    return firstValue({{QStringLiteral("SELECT time FROM ") + table
                            + QStringLiteral(" WHERE messageid = ?")
                            + (readOrDeletedOnly ? QStringLiteral(" and (readed = 1 or readed = 3) ")
                                                 : QString()),
                        {messageId}}})
        .isValid();
}

namespace {

// One column of the message with that sequence id: the chat table first, then msgrecord.
QVariant valueBySequence(const QString& myId, const QString& chatId, const QString& column,
                         const QString& condition, const QString& sequenceId)
{
    const QString table = existingTable(chatId);
    // Column and condition are pasted into the statement, so callers pass fixed text. A condition
    // that is not empty must end in "AND ", because the sequence comparison follows directly.
    const QString select = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ");
    const QString where = QStringLiteral(" WHERE ") + condition + QStringLiteral("sequenceId = ?");
    return firstValue({
        {table.isEmpty() ? QString() : select + table + where, {sequenceId}},
        {select + kLegacyTable + where + QStringLiteral(" AND unique_jid = ?"),
         {sequenceId, DBMessage::chatKey(myId, chatId)}},
    });
}

} // namespace

// The extra condition makes an empty list count as no row. Without it, an empty list in the chat
// table would end the search before msgrecord was asked.
QString DBMessage::getAtList(const QString& myId, const QString& chatId, const QString& sequenceId)
{
    return valueBySequence(myId, chatId, QStringLiteral("atlist"), QStringLiteral("atlist != '' AND "),
                           sequenceId)
        .toString();
}

// A message that is not found gives empty text, which differs from "T", so the answer is false.
bool DBMessage::isBurnMessage(const QString& myId, const QString& chatId, const QString& sequenceId)
{
    return valueBySequence(myId, chatId, QStringLiteral("burnFlag"), QString(), sequenceId).toString()
        == QLatin1String("T");
}

namespace {

// Chat table first, then msgrecord; legacyByChat limits msgrecord to the chat's key.
DBMessageSave singleMessage(const QString& myId, const QString& chatId, const QString& condition,
                            const QVariant& value, bool legacyByChat)
{
    DBMessageSave message;
    const QString table = existingTable(chatId);
    const QString legacy = legacyMessageSelectHead + kLegacyTable + QStringLiteral(" WHERE ")
        + (legacyByChat ? QStringLiteral("unique_jid = ? AND ") : QString()) + condition;
    // The values must follow the placeholders of the statement above: the chat key exists only
    // when the chat restriction was added, and then it comes first.
    const QVariantList legacyValues = legacyByChat
        ? QVariantList{DBMessage::chatKey(myId, chatId), value}
        : QVariantList{value};
    firstMessage({
                     {table.isEmpty() ? QString()
                                      : messageSelectHead + table + QStringLiteral(" WHERE ")
                              + condition,
                      {value}},
                     {legacy, legacyValues},
                 },
                 message);
    return message;
}

} // namespace

// There is no account here to build a chat key from, so msgrecord is searched by message id across
// its chats. The unused account is passed as empty text.
DBMessageSave DBMessage::getMessageById(const QString& chatId, const QString& messageId)
{
    return singleMessage(QString(), chatId, QStringLiteral("messageid = ?"), messageId, false);
}

DBMessageSave DBMessage::getMessageByApplyId(const QString& chatId, const QString& value)
{
    return singleMessage(QString(), chatId, QStringLiteral("videoRotate = ?"), value, false);
}

// Having the account, this can limit msgrecord to the chat, which getMessageByApplyId cannot.
DBMessageSave DBMessage::getMessageByRequestId(const QString& myId, const QString& chatId,
                                               const QString& value)
{
    return singleMessage(myId, chatId, QStringLiteral("extension2 = ?"), value, true);
}

DBMessageSave DBMessage::getMessageBySequence(const QString& myId, const QString& chatId,
                                              qint64 sequenceId)
{
    return singleMessage(myId, chatId, QStringLiteral("sequenceId = ?"), sequenceId, true);
}

// Looks in msgrecord and then in the chat tables, group by group, and takes the first row with
// that id.
DBMessageSave DBMessage::getMessageByDbId(const QString& id)
{
    return findInAllTables(QStringLiteral("id"), id);
}

DBMessageSave DBMessage::findMessageById(const QString& messageId)
{
    // Saves a search of the whole store and keeps rows without a message id from matching.
    if (messageId.isEmpty())
        return DBMessageSave();
    return findInAllTables(QStringLiteral("messageid"), messageId);
}

// Gives empty text when neither table has the sequence, and also when the row found has no message
// id.
QString DBMessage::getMessageIdBySequence(const QString& myjid, const QString& friendjid,
                                          const QString& strSequence)
{
    return valueBySequence(myjid, friendjid, QStringLiteral("messageid"), QString(), strSequence)
        .toString();
}

// Turns the stored readed value into the state callers expect: 1 becomes 2 (read), 3 stays 3
// (deleted), and any other value, 0 among them, becomes 1 (unread). Zero is kept for "no such
// message".
int DBMessage::getMessageReadedBySequence(const QString& myjid, const QString& friendjid,
                                          const QString& strSequence)
{
    Q_UNUSED(myjid)
    const QString table = existingTable(friendjid);
    // msgrecord is not consulted, so a chat without its own table always gives 0.
    if (strSequence.isEmpty() || table.isEmpty())
        return 0;
    const QVariant readed = firstValue(
        {{QStringLiteral("SELECT readed FROM ") + table + QStringLiteral(" WHERE sequenceId = ?"),
          {strSequence}}});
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

QStringList DBMessage::getMessageSenderBySequence(const QString& myjid, const QString& friendjid,
                                                  qint64 nSequence)
{
    const QString table = existingTable(friendjid);
    QSqlQuery query;
    // Reads one table or the other and never both: with a chat table, msgrecord is not asked even
    // if the sequence is missing there. The msgrecord form removes "@im" from senderJid, while the
    // chat table's value is returned as stored.
    const bool ok = table.isEmpty()
        ? DBSql::run(query, currentMessageDatabase(),
                          QStringLiteral("SELECT sender, replace(senderJid,'@im','') as senderJid FROM msgrecord "
                                         "WHERE unique_jid = ? AND sequenceId = ?"),
                          {chatKey(myjid, friendjid), nSequence})
        : DBSql::run(query, currentMessageDatabase(),
                          QStringLiteral("SELECT sender, senderJid FROM ") + table
                              + QStringLiteral(" WHERE sequenceId = ?"),
                          {nSequence});
    // The result is an empty list or exactly two entries, never one.
    if (!ok || !query.next())
        return {};
    return {query.value(0).toString(), query.value(1).toString()};
}

QString DBMessage::getServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                            qint64 nSequence)
{
    return valueBySequence(myjid, friendjid, QStringLiteral("extension3"), QString(),
                           QString::number(nSequence))
        .toString();
}

namespace {

// The neighbour of a point in a chat among shown rows: the chat table first, msgrecord when
// the chat table has none.
DBMessageRecord neighbour(const QString& myId, const QString& chatId, const QString& condition,
                          const QVariant& point, const QString& order)
{
    const QString table = existingTable(chatId);
    // The text begins after "WHERE" or "and", so the same tail serves both statements. The order
    // has to put the wanted neighbour first, because only one row is read.
    const QString tail = QStringLiteral(" readed != 3 and ") + condition + order
        + QStringLiteral(" limit 1");
    DBMessageSave message;
    // The point is bound last in both statements; the msgrecord one has the chat key in front of
    // it.
    const bool found = firstMessage(
        {
            {table.isEmpty() ? QString()
                             : messageSelectHead + table + QStringLiteral(" WHERE") + tail,
             {point}},
            {legacyMessageSelectHead + kLegacyTable + QStringLiteral(" WHERE unique_jid = ? and")
                 + tail,
             {DBMessage::chatKey(myId, chatId), point}},
        },
        message);
    return found ? toMessageRecord(message) : DBMessageRecord();
}

} // namespace

QString DBMessage::getNextMessageTime(const QString& myjid, const QString& friendjid,
                                      const QString& strTime)
{
    const QString table = existingTable(friendjid);
    // The nearest later time comes first in ascending order. Messages with exactly the given time
    // are passed over, so stepping on from a returned time does not return it again.
    const QString tail = QStringLiteral(" readed != 3 and ztime > ? order by ztime asc limit 1");
    return firstValue({
                          {table.isEmpty() ? QString()
                                           : QStringLiteral("SELECT ztime from ") + table
                                   + QStringLiteral(" WHERE") + tail,
                           {strTime}},
                          {QStringLiteral("SELECT ztime from msgrecord WHERE unique_jid = ? and")
                               + tail,
                           {chatKey(myjid, friendjid), strTime}},
                      })
        .toString();
}

DBMessageRecord DBMessage::getPreMessageBySequence(const QString& myjid, const QString& friendjid,
                                                   const QString& strSequence)
{
    bool ok = false;
    // Surrounding blanks are accepted. Text that is not a number ends here with an empty record,
    // before any statement is run.
    const qint64 sequence = strSequence.trimmed().toLongLong(&ok);
    if (!ok)
        return DBMessageRecord();
    // The sequence limits the candidates, but ztime picks among them: the latest message with a
    // lower sequence wins. If sequences 7 and 8 precede 9 and 7 has the later ztime, 7 is
    // returned. Rows without a sequence do not match.
    return neighbour(myjid, friendjid,
                     QStringLiteral("ztime is not null and ztime != '' and sequenceId < ?"),
                     sequence, QStringLiteral(" order by ztime desc"));
}

DBMessageRecord DBMessage::getPreMessageByTime(const QString& myjid, const QString& friendjid,
                                               const QString& strTime)
{
    // The comparison is strict, so another message with the same ztime is not returned as the
    // previous one.
    return neighbour(myjid, friendjid, QStringLiteral("ztime < ?"), strTime,
                     QStringLiteral(" order by ztime desc"));
}
