/*
 * Keeps each chat's messages in a table of its own and writes them in batches. A chat id becomes a
 * quoted table name only after the id check, and a table name given by a caller is normalized
 * before it enters SQL text. saveMessageBatch does the storing in one transaction: it finds each
 * message's table, has missing tables made with their indexes, passes over messages already stored
 * and inserts the rest, while a ChatTableStore supplies what is particular to a kind of table.
 * CGlobalData remembers which tables exist, so a rollback must clear that memory too.
 */
#include "db/DBMessage.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/DBConnectionSlot.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Ten characters long, the same count that getAllMessageTables writes into its substr call; the
// two must change together.
const QString kTablePrefix = QStringLiteral("msgrecord_");
// Counts the chat id alone, without the table prefix.
constexpr int kMaxChatIdLength = 200;

// One index each chat table should have: its former suffix, its present one and the indexed
// column.
struct ChatTableIndex
{
    const char* oldSuffix;
    const char* suffix;
    const char* columns;
};

// No chat id may hold "#", so no chat table can take these names. Older versions joined
// with "_", which the table of a chat named like the index needed.
const ChatTableIndex kChatTableIndexes[] = {
    {"_index1", "#index1", "(messageid)"},
    {"_index_time", "#index_time", "(ztime)"},
    {"_index_sequenceId", "#index_sequenceId", "(sequenceId)"},
};

// Lets cachedChatTableExists work on the memory of message tables through member pointers, so that
// another kind of chat table can bring its own pair.
const ChatTableCache kMessageTableCache{&CGlobalData::isMessageTableExist, &CGlobalData::addMessageTable};

// Handed to saveMessageBatch as forgetTables. It drops the whole memory, which costs no more than
// a fresh look-up per table later.
void forgetMessageTables()
{
    if (CGlobalData* context = CGlobalData::instance())
        context->clearMessageTables();
}

// The prepared statements of one chat table, kept for the rest of a batch.
struct BatchTableStatements
{
    // False when the table could not be made, the INSERT not prepared or the stored ids not read.
    // The entry stays in the batch's map, so later messages of that table are left out without
    // another try.
    bool usable = false;
    QSqlQuery insert;
    // The batch's message ids that the table holds: found there before the batch, or stored
    // by it. An empty message id names no message: such messages are all kept.
    QSet<QString> storedIds;
};

// Which of the ids the table holds already, in one statement: the ids travel as one bound
// JSON array (binding hundreds of values costs the driver more than the look-ups). Where the
// library has no json_each, a few dozen ids a statement. False with the driver's error when
// a statement fails.
bool findStoredIds(const QSqlDatabase& db, const QString& table, const QStringList& ids, QSet<QString>* stored,
                   QSqlError* error)
{
    if (ids.isEmpty())
        return true;
    {
        // An empty table (a chat's first batch) holds none of them.
        QSqlQuery any(db);
        any.setForwardOnly(true);
        // Reading one row is enough to tell an empty table from a filled one, and it also brings
        // out an unreadable table before the longer queries.
        if (!any.exec(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1"))) {
            *error = any.lastError();
            return false;
        }
        if (!any.next())
            return true;
    }
    const auto collect = [stored](QSqlQuery& query) {
        while (query.next())
            stored->insert(query.value(0).toString());
    };
    // An id that JSON or the driver's text cannot carry unchanged (a NUL, a lone surrogate)
    // is compared by SQLite alone, bound as it is bound when stored; the others travel as one
    // JSON array.
    QStringList plainIds;
    for (const QString& id : ids) {
        bool plain = true;
        for (int i = 0; i < id.size() && plain; ++i) {
            const QChar c = id.at(i);
            // A high surrogate followed by a low one is a proper pair: ++i steps over the low
            // half, which would be taken for a lone one in the next round. A high surrogate at the
            // end of the id, or before any other character, makes the id not plain.
            plain = !c.isNull() && !c.isLowSurrogate()
                && !(c.isHighSurrogate() && !(i + 1 < id.size() && id.at(++i).isLowSurrogate()));
        }
        if (plain) {
            plainIds.append(id);
            continue;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE messageid = ? LIMIT 1"))) {
            *error = query.lastError();
            return false;
        }
        query.bindValue(0, id);
        if (!query.exec()) {
            *error = query.lastError();
            return false;
        }
        // The caller's own id is inserted rather than text read back from the driver, which might
        // not carry it unchanged.
        if (query.next())
            stored->insert(id);
    }
    if (plainIds.isEmpty())
        return true;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // A missing json_each shows up here, as a failed prepare, and leads to the chunked look-up
        // below. Once the statement is prepared, a failure to run it is final.
        if (query.prepare(QStringLiteral("SELECT messageid FROM ") + table
                          + QStringLiteral(" WHERE messageid IN (SELECT value FROM json_each(?))"))) {
            query.bindValue(0, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(plainIds)).toJson(QJsonDocument::Compact)));
            if (!query.exec()) {
                *error = query.lastError();
                return false;
            }
            collect(query);
            return true;
        }
        // A prepare can also fail because the file itself is in trouble. Trying again in chunks
        // would not help then, so the error goes to the caller.
        if (DBSql::isFileFailure(query.lastError())) {
            *error = query.lastError();
            return false;
        }
    }
    for (const QVariantList& chunk : DBSql::chunks(plainIds, 32)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT messageid FROM ") + table + QStringLiteral(" WHERE messageid IN (")
                           + DBSql::placeholders(chunk.size()) + QLatin1Char(')'))) {
            *error = query.lastError();
            return false;
        }
        for (int i = 0; i < chunk.size(); ++i)
            query.bindValue(i, chunk.at(i));
        if (!query.exec()) {
            *error = query.lastError();
            return false;
        }
        collect(query);
    }
    return true;
}

// Names a message in logs and skippedIds: its messageid, or its id field when the messageid is
// empty.
QString batchLabel(const DBMessageSave& message)
{
    return message.messageid.isEmpty() ? message.id : message.messageid;
}

// Makes the table unless it is already remembered, and remembers it on success. A name that is no
// chat table returns false without filling error, so saveMessageBatch treats it as trouble with
// one table and not with the file.
bool ensureMessageTable(const QString& tableName, const QSqlDatabase& db, QSqlError* error)
{
    const QString name = normalizedChatTableName(tableName);
    if (name.isEmpty())
        return false;
    // With a closed database the memory is not consulted: a remembered table would otherwise give
    // true although nothing can be written.
    CGlobalData* context = db.isOpen() ? CGlobalData::instance() : nullptr;
    if (context && context->isMessageTableExist(name))
        return true;
    // Also for a table an older version made: its indexes get their current names.
    QSqlError failure;
    if (!createChatTableWithIndexes(db, kTablePrefix, name, &failure)) {
        IMLOG_INFO << QStringLiteral("DBMessage::createMessageTableByChatUid error") << name
                   << QStringLiteral(" ,errorText:") << failure.text() << "\n";
        if (error)
            *error = failure;
        return false;
    }
    // Noted even while a batch's transaction is still open, which is why a batch that fails must
    // call forgetTables.
    markMessageTableExist(name);
    return true;
}

} // namespace

// Gate for ids that become part of SQL text. Table names cannot be bound as parameters, so both
// the length and the characters are checked before quoting.
bool isValidChatId(const QString& chatId)
{
    return chatId.size() <= kMaxChatIdLength && DBSql::isSafeIdentifier(chatId);
}

QString unquotedTableName(const QString& name)
{
    return DBSql::unquoteIdentifier(name);
}

// An empty result means that the id was refused; callers must test for it before building a
// statement.
QString chatTableName(const QString& prefix, const QString& chatId)
{
    if (!isValidChatId(chatId)) {
        IMLOG_ERROR << QStringLiteral("chatTableName refused chat id ") << chatId << "\n";
        return QString();
    }
    return DBSql::quoteIdentifier(prefix + chatId);
}

// Accepts a name with or without quotes and returns it quoted, or empty if the prefix is missing
// or the rest is no valid chat id. The prefix matches in either case and the spelling is kept:
// MSGRECORD_u7 passes and stays in capitals.
QString normalizedChatTableName(const QString& prefix, const QString& tableName)
{
    const QString bare = unquotedTableName(tableName);
    if (!bare.startsWith(prefix, Qt::CaseInsensitive) || !isValidChatId(bare.mid(prefix.size())))
        return QString();
    return DBSql::quoteIdentifier(bare);
}

QString chatMessageTableName(const QString& chatId)
{
    return chatTableName(kTablePrefix, chatId);
}

QString normalizedChatTableName(const QString& tableName)
{
    return normalizedChatTableName(kTablePrefix, tableName);
}

namespace {

// The index names of the table, in lower case.
QStringList chatTableIndexNames(const QSqlDatabase& db, const QString& bare)
{
    QStringList existing;
    DBSql::forEachRow(db,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                     "COLLATE NOCASE"),
                      {bare}, [&](QSqlQuery& query) { existing.append(query.value(0).toString().toLower()); });
    return existing;
}

// Looks for the present suffixes only, so a table that has all three does not count as lacking one
// merely because an old index remains.
bool lacksCurrentIndex(const QStringList& existing, const QString& bare)
{
    for (const ChatTableIndex& index : kChatTableIndexes) {
        if (!existing.contains((bare + QLatin1String(index.suffix)).toLower()))
            return true;
    }
    return false;
}

} // namespace

// Expects a quoted name, as chatTableName returns it. Indexes already there under the present
// names are left alone, so repeated calls are harmless; failures are not reported to the caller.
void ensureChatTableIndexes(const QSqlDatabase& db, const QString& quotedName)
{
    const QString bare = unquotedTableName(quotedName);
    const QStringList existing = chatTableIndexNames(db, bare);
    for (const ChatTableIndex& index : kChatTableIndexes) {
        QString quotedIndex = quotedName;
        // Puts the suffix in front of the closing quote, so that it becomes part of the
        // identifier: the first index of msgrecord_u7 is named msgrecord_u7#index1.
        quotedIndex.insert(quotedIndex.size() - 1, QLatin1String(index.suffix));
        if (!existing.contains((bare + QLatin1String(index.suffix)).toLower()))
            DBSql::exec(db, QStringLiteral("CREATE INDEX ") + quotedIndex + QStringLiteral(" on ") + quotedName
                                + QLatin1String(index.columns));
        // The old name may be the table name of another chat.
        const QString oldName = bare + QLatin1String(index.oldSuffix);
        // The list holds only indexes of this very table, so a chat table that bears the same name
        // is not touched.
        if (existing.contains(oldName.toLower()))
            DBSql::exec(db, QStringLiteral("DROP INDEX ") + DBSql::quoteIdentifier(oldName));
    }
}

// Creates the table and brings its indexes up to date. The result speaks for the table only: an
// index that could not be made does not turn it into false.
bool createChatTableWithIndexes(const QSqlDatabase& db, const QString& prefix, const QString& quotedName,
                                QSqlError* error)
{
    QSqlQuery query(db);
    const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedName + messageTableColumns();
    // Tables and indexes share one set of names in SQLite. If chat u7 still has its old index
    // msgrecord_u7_index1, the table of a chat u7_index1 cannot be created, and IF NOT EXISTS does
    // not help against an index.
    if (!query.exec(create)) {
        // An index an older version named for another chat may hold the name: it moves.
        const QString owner = DBSql::firstValue(db,
                                                QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = "
                                                               "'index' AND name = ? COLLATE NOCASE"),
                                                {unquotedTableName(quotedName)})
                                  .toString();
        const QString ownerTable = owner.isEmpty() ? QString() : normalizedChatTableName(prefix, owner);
        if (!ownerTable.isEmpty())
            ensureChatTableIndexes(db, ownerTable);
        // The second attempt comes after the owner's old indexes were dropped. Without an owner
        // the first error stands, since nothing has changed that could make a repeat succeed.
        if (ownerTable.isEmpty() || !query.exec(create)) {
            if (error)
                *error = query.lastError();
            return false;
        }
    }
    ensureChatTableIndexes(db, quotedName);
    return true;
}

// Finds the tables of these chats whose indexes must be built, without building anything itself.
// Chats whose table is missing and whose name is free are not returned, since a new table gets its
// indexes when it is made.
QStringList takeChatTablesAwaitingIndexes(const QList<DBMessageSave>& saveList)
{
    const QSqlDatabase db = currentMessageDatabase();
    CGlobalData* context = CGlobalData::instance();
    if (!db.isOpen() || !context)
        return {};
    // Each table is handed over once per file: should its rebuild fail, the save builds
    // what it can itself rather than waiting again.
    static QSet<QString> handedOver;
    QStringList tables;
    QSet<QString> seen;
    const auto handOver = [&](const QString& quotedName) {
        // The file name is part of the key, so the same chat table in another database file is
        // handed over separately.
        const QString key = db.databaseName() + QLatin1Char('\n') + quotedName.toLower();
        if (!handedOver.contains(key)) {
            handedOver.insert(key);
            tables.append(quotedName);
        }
    };
    for (const DBMessageSave& message : saveList) {
        if (!isValidChatId(message.unique_jid))
            continue;
        const QString table = chatMessageTableName(message.unique_jid);
        // A remembered table is passed over without any query, which keeps this check cheap for
        // chats in regular use.
        if (seen.contains(table.toLower()) || context->isMessageTableExist(table))
            continue;
        seen.insert(table.toLower());
        const QString bare = unquotedTableName(table);
        bool exists = false;
        QString owner;
        DBSql::forEachRow(db,
                          QStringLiteral("SELECT type, tbl_name FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                          {bare}, [&](QSqlQuery& query) {
                              if (query.value(0).toString() == QLatin1String("table"))
                                  exists = true;
                              else if (query.value(0).toString() == QLatin1String("index"))
                                  owner = query.value(1).toString();
                          });
        if (exists) {
            if (lacksCurrentIndex(chatTableIndexNames(db, bare), bare))
                handOver(table);
            continue;
        }
        // The name is an old index of another chat's table: that table's indexes are
        // rebuilt before this one can be made.
        const QString ownerTable = owner.isEmpty() ? QString() : normalizedChatTableName(kTablePrefix, owner);
        // The table to hand over is the one that owns the index, not the chat's own: for a message
        // of chat u7_index1 that is msgrecord_u7.
        if (!ownerTable.isEmpty() && lacksCurrentIndex(chatTableIndexNames(db, unquotedTableName(ownerTable)),
                                                       unquotedTableName(ownerTable)))
            handOver(ownerTable);
    }
    return tables;
}

// Only a positive answer is remembered. A table not in the memory is looked up in the database
// each time, so one created meanwhile is found.
bool cachedChatTableExists(const QSqlDatabase& db, const QString& quotedName, const ChatTableCache& cache)
{
    if (!db.isOpen())
        return false;
    CGlobalData* context = CGlobalData::instance();
    if (context && (context->*cache.contains)(quotedName))
        return true;
    if (!DBSql::tableExists(db, quotedName))
        return false;
    if (context)
        (context->*cache.add)(quotedName);
    return true;
}

// A name that does not normalize to a chat table counts as missing and never reaches the database.
bool isMessageTableExist(const QString& tableName)
{
    const QString name = normalizedChatTableName(tableName);
    return !name.isEmpty() && cachedChatTableExists(currentMessageDatabase(), name, kMessageTableCache);
}

void markMessageTableExist(const QString& tableName)
{
    const QString name = normalizedChatTableName(tableName);
    CGlobalData* context = CGlobalData::instance();
    if (context && !name.isEmpty())
        context->addMessageTable(name);
}

// Makes an SQL text literal by doubling each single quote: O'Brien becomes 'O''Brien'.
QString msgSqlQuote(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Stores what it can in one transaction. Trouble with a single message or table leaves out only
// the messages concerned, while trouble with the file ends the batch and undoes all of it. Of five
// messages, one stored before and one with a refused chat id, stored is 3 and skippedIds has 1
// entry; should the commit then fail, stored is 0 and skippedIds has 4.
MessageBatchOutcome saveMessageBatch(const QSqlDatabase& db, const QList<DBMessageSave>& saveList,
                                     const ChatTableStore& store)
{
    MessageBatchOutcome outcome;
    // Positions in saveList, not ids, of messages passed over as stored. A repeat within the batch
    // lands here too, and after a rollback its id is still reported through the first copy.
    QSet<int> alreadyStored;
    // Rolls back and reports every message not found stored as left out.
    auto giveUp = [&](const QString& reason, bool unavailable) {
        outcome.stored = 0;
        outcome.fileUnavailable = unavailable;
        // Starts the list afresh, since the messages left out earlier are added again by the loop.
        outcome.skippedIds.clear();
        for (int i = 0; i < saveList.size(); ++i) {
            if (!alreadyStored.contains(i))
                outcome.skippedIds.append(batchLabel(saveList.at(i)));
        }
        IMLOG_ERROR << store.logName << QStringLiteral(",ERROR:") << outcome.skippedIds.size()
                    << QStringLiteral(" messages not saved，数据库错误:") << reason << "\n";
        return outcome;
    };
    // Tested before the database is, so an empty list succeeds even with no file open.
    if (saveList.isEmpty())
        return outcome;
    if (!db.isOpen())
        return giveUp(QStringLiteral("database not open"), true);

    DBSql::Transaction transaction(db);
    // fileUnavailable is set only if the file was busy; another failure to begin leaves it false.
    if (!transaction.isBegun())
        return giveUp(transaction.errorText(), DBSql::isBusyError(transaction.error()));

    // The table of each message, worked out once per chat.
    QVector<QString> tables(saveList.size());
    {
        QHash<QString, QString> tableOfChat;
        for (int i = 0; i < saveList.size(); ++i) {
            const QString& chat = saveList.at(i).unique_jid;
            // Neighbours of the same chat take over the name without a hash look-up, and a refused
            // id is thereby logged once per run and not per message.
            if (i > 0 && chat == saveList.at(i - 1).unique_jid) {
                tables[i] = tables.at(i - 1);
                continue;
            }
            auto known = tableOfChat.constFind(chat);
            if (known == tableOfChat.constEnd())
                known = tableOfChat.insert(chat, store.tableName(chat));
            tables[i] = known.value();
        }
    }

    // Keyed by the lower-case name: SQLite takes both cases for one table.
    QHash<QString, BatchTableStatements> statements;
    auto current = statements.end();
    QString fileFailure;
    bool fileBusy = false;
    for (int i = 0; i < saveList.size() && fileFailure.isEmpty(); ++i) {
        const DBMessageSave& message = saveList.at(i);
        const QString& table = tables.at(i);
        if (table.isEmpty()) {
            const QString label = batchLabel(message);
            IMLOG_ERROR << store.logName << QStringLiteral(",ERROR:保存消息失败.msgid=") << label
                        << QStringLiteral(", refused chat id ") << message.unique_jid << "\n";
            outcome.skippedIds.append(label);
            continue;
        }
        // A batch is mostly one chat after another: its table's statements are kept at hand.
        if (i == 0 || current == statements.end() || tables.at(i - 1) != table)
            current = statements.find(table.toLower());
        auto found = current;
        if (found == statements.end()) {
            const QString key = table.toLower();
            found = statements.insert(key, BatchTableStatements());
            BatchTableStatements& fresh = found.value();
            QSqlError error;
            // Tied to this connection at once: a default QSqlQuery would belong to the default
            // connection.
            fresh.insert = QSqlQuery(db);
            fresh.usable = store.ensureTable(table, db, &error);
            if (fresh.usable) {
                fresh.usable = fresh.insert.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                                                    + messageInsertColumns() + QStringLiteral(") VALUES (")
                                                    + messageInsertPlaceholders() + QLatin1Char(')'));
                if (!fresh.usable)
                    error = fresh.insert.lastError();
            }
            if (fresh.usable && store.skipStoredIds) {
                // One look-up for the whole batch instead of one statement per message.
                QStringList ids;
                // Starting at i is enough: had an earlier message used this table, the entry would
                // exist already.
                for (int j = i; j < saveList.size(); ++j) {
                    const QString& id = saveList.at(j).messageid;
                    if (!id.isEmpty() && tables.at(j).compare(table, Qt::CaseInsensitive) == 0)
                        ids.append(id);
                }
                ids.removeDuplicates();
                fresh.usable = findStoredIds(db, table, ids, &fresh.storedIds, &error);
            }
            // Errors are of two kinds. One of the file would hit the other tables as well and ends
            // the loop; any other marks just this table as unusable.
            if (!fresh.usable && DBSql::isFileFailure(error)) {
                fileFailure = error.text();
                fileBusy = DBSql::isBusyError(error);
                break;
            }
            current = found;
        }
        BatchTableStatements& tableStatements = found.value();
        if (!tableStatements.usable) {
            const QString label = batchLabel(message);
            IMLOG_ERROR << store.logName << QStringLiteral(",ERROR:保存消息失败.msgid=") << label
                        << QStringLiteral(", no table ") << table << "\n";
            outcome.skippedIds.append(label);
            continue;
        }
        // Messages without a messageid skip this test, as they cannot be recognized as repeats.
        if (store.skipStoredIds && !message.messageid.isEmpty() && tableStatements.storedIds.contains(message.messageid)) {
            alreadyStored.insert(i);
            continue;
        }
        // Bound by position, so rowValues must deliver its values in the order of
        // messageInsertColumns.
        const QVariantList values = store.rowValues(message);
        for (int v = 0; v < values.size(); ++v)
            tableStatements.insert.bindValue(v, values.at(v));
        if (tableStatements.insert.exec()) {
            ++outcome.stored;
            // Makes a second copy later in the same batch count as stored. It is done only after a
            // successful insert, so a copy still gets its chance when the first one failed.
            if (store.skipStoredIds && !message.messageid.isEmpty())
                tableStatements.storedIds.insert(message.messageid);
            continue;
        }
        const QSqlError error = tableStatements.insert.lastError();
        if (DBSql::isFileFailure(error)) {
            fileFailure = error.text();
            fileBusy = DBSql::isBusyError(error);
            break;
        }
        const QString label = batchLabel(message);
        IMLOG_ERROR << store.rowFailure << label << QStringLiteral("，数据库错误:") << error.text() << "\n";
        // One bad row does not end the batch; the others are still committed.
        outcome.skippedIds.append(label);
    }
    // Releases the prepared statements before the transaction ends, so none is still active on the
    // connection at commit.
    statements.clear();
    if (fileFailure.isEmpty() && transaction.commit())
        return outcome;
    // The loop ended well but the commit failed, so the reason comes from the transaction instead.
    if (fileFailure.isEmpty()) {
        fileFailure = transaction.errorText();
        fileBusy = DBSql::isBusyError(transaction.error());
    }
    // Tables created by the rolled-back batch are gone again.
    if (store.forgetTables)
        store.forgetTables();
    return giveUp(fileFailure, fileBusy);
}

// Own account first, chat second, with nothing between them; the order is part of the key.
QString DBMessage::chatKey(const QString& myId, const QString& chatId)
{
    return CommonFun::getFullJid(myId) + CommonFun::getFullJid(chatId);
}

// Takes a table name, not a bare chat id: it must carry the prefix. The name is tested here as
// well because ensureMessageTable refuses a bad one without logging.
bool DBMessage::createMessageTableByChatUid(const QString& tableName, const QSqlDatabase& db)
{
    if (normalizedChatTableName(tableName).isEmpty()) {
        IMLOG_ERROR << QStringLiteral("DBMessage::createMessageTableByChatUid refused ") << tableName
                    << "\n";
        return false;
    }
    return ensureMessageTable(tableName, db, nullptr);
}

QStringList DBMessage::getAllMessageTables()
{
    QStringList tables;
    QSqlQuery query(currentMessageDatabase());
    // substr compares the underscore literally, whereas in a LIKE pattern it would match any
    // character. A failed query gives an empty list, just as a file without chat tables does.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master where type = 'table' and "
                                   "substr(name, 1, 10) = 'msgrecord_'")))
        return tables;
    while (query.next()) {
        const QString name = normalizedChatTableName(query.value(0).toString());
        if (!name.isEmpty())
            tables.append(name);
    }
    return tables;
}

// Writes before it returns, whatever bSaveRightNow says; the flag only skips the driver check.
// True means that no message was left out, so messages stored earlier and an empty list count as
// success.
bool DBMessage::saveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow,
                            MessageBatchOutcome* outcome)
{
    QSqlDatabase db = currentMessageDatabase();
    if (!bSaveRightNow && !QSqlDatabase::isDriverAvailable(db.driverName())) {
        IMLOG_DEBUG << QStringLiteral("DBMessage::saveMessage DriverNotAvailable driverName ")
                    << db.driverName() << "\n";
        db = currentMessageDatabase();
    }
    // Built once, since nothing in it depends on the call. The true turns on skipStoredIds, so
    // saving the same messages again adds no second rows.
    static const ChatTableStore store{
        QStringLiteral("DBMessage::saveMessage"),
        QStringLiteral("DBMessage::saveMessage( const QString& myjid, const DBMessageSave& saveData ),"
                       "ERROR:保存消息失败.msgid="),
        &chatMessageTableName,
        &ensureMessageTable,
        &messageRowValues,
        true,
        &forgetMessageTables,
    };
    const MessageBatchOutcome result = saveMessageBatch(db, saveList, store);
    if (outcome)
        *outcome = result;
    return result.skippedIds.isEmpty();
}
