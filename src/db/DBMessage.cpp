#include "db/DBMessage.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kTablePrefix = QStringLiteral("msgrecord_");
constexpr int kMaxChatIdLength = 200;

QString quoted(const QString& bareName)
{
    QString inner = bareName;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool tableExistsOn(const QSqlDatabase& db, const QString& tableName)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master where type = 'table' and name = ?"));
    query.addBindValue(unquotedTableName(tableName));
    return query.exec() && query.next();
}

void forgetTables()
{
    if (CGlobalData* context = CGlobalData::instance())
        context->clearMessageTables();
}

// The prepared statements of one chat table, kept for the rest of a batch.
struct TableStatements
{
    QSqlQuery duplicate;
    QSqlQuery insert;
};

bool prepareStatements(const QSqlDatabase& db, const QString& table, TableStatements& out)
{
    out.duplicate = QSqlQuery(db);
    out.insert = QSqlQuery(db);
    return out.duplicate.prepare(QStringLiteral("SELECT time FROM ") + table
                                 + QStringLiteral(" WHERE messageid = ?"))
        && out.insert.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                              + messageInsertColumns() + QStringLiteral(") VALUES (")
                              + messageInsertPlaceholders() + QLatin1Char(')'));
}

bool isStored(QSqlQuery& duplicate, const QString& messageId)
{
    // An empty message id names no message: such messages are all kept.
    if (messageId.isEmpty())
        return false;
    duplicate.bindValue(0, messageId);
    const bool found = duplicate.exec() && duplicate.next();
    duplicate.finish();
    return found;
}

} // namespace

bool isValidChatId(const QString& chatId)
{
    if (chatId.isEmpty() || chatId.size() > kMaxChatIdLength)
        return false;
    for (const QChar c : chatId) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '-' || u == '.' || u == '@' || u == '\'' || u == '"';
        if (!ok)
            return false;
    }
    return true;
}

QString unquotedTableName(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

QString chatTableName(const QString& prefix, const QString& chatId)
{
    if (!isValidChatId(chatId)) {
        IMLOG_ERROR << QStringLiteral("chatTableName refused chat id ") << chatId << "\n";
        return QString();
    }
    return quoted(prefix + chatId);
}

QString normalizedChatTableName(const QString& prefix, const QString& tableName)
{
    const QString bare = unquotedTableName(tableName);
    if (!bare.startsWith(prefix) || !isValidChatId(bare.mid(prefix.size())))
        return QString();
    return quoted(bare);
}

QString chatMessageTableName(const QString& chatId)
{
    return chatTableName(kTablePrefix, chatId);
}

QString normalizedChatTableName(const QString& tableName)
{
    return normalizedChatTableName(kTablePrefix, tableName);
}

bool createChatTableWithIndexes(const QSqlDatabase& db, const QString& quotedName, QString* error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE ") + quotedName + messageTableColumns())) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    const QString bare = unquotedTableName(quotedName);
    static const char* const indexes[][2] = {
        {"_index1", "(messageid)"},
        {"_index_time", "(ztime)"},
        {"_index_sequenceId", "(sequenceId)"},
    };
    for (const auto& index : indexes) {
        query.exec(QStringLiteral("CREATE INDEX ") + quoted(bare + QLatin1String(index[0]))
                   + QStringLiteral(" on ") + quotedName + QLatin1String(index[1]));
    }
    return true;
}

bool isMessageTableExist(const QString& tableName)
{
    const QString name = normalizedChatTableName(tableName);
    if (name.isEmpty())
        return false;
    CGlobalData* context = CGlobalData::instance();
    if (context && context->isMessageTableExist(name))
        return true;
    if (!tableExistsOn(currentMessageDatabase(), name))
        return false;
    markMessageTableExist(name);
    return true;
}

void markMessageTableExist(const QString& tableName)
{
    const QString name = normalizedChatTableName(tableName);
    CGlobalData* context = CGlobalData::instance();
    if (context && !name.isEmpty())
        context->addMessageTable(name);
}

QString msgSqlQuote(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString DBMessage::chatKey(const QString& myId, const QString& chatId)
{
    return CommonFun::getFullJid(myId) + CommonFun::getFullJid(chatId);
}

bool DBMessage::createMessageTableByChatUid(const QString& tableName, const QSqlDatabase& db)
{
    const QString name = normalizedChatTableName(tableName);
    if (name.isEmpty()) {
        IMLOG_ERROR << QStringLiteral("DBMessage::createMessageTableByChatUid refused ") << tableName
                    << "\n";
        return false;
    }
    CGlobalData* context = CGlobalData::instance();
    if (context && context->isMessageTableExist(name))
        return true;
    if (tableExistsOn(db, name)) {
        markMessageTableExist(name);
        return true;
    }
    QString error;
    if (!createChatTableWithIndexes(db, name, &error)) {
        IMLOG_INFO << QStringLiteral("DBMessage::createMessageTableByChatUid error") << name
                   << QStringLiteral(" ,errorText:") << error << "\n";
        return false;
    }
    markMessageTableExist(name);
    return true;
}

QStringList DBMessage::getAllMessageTables()
{
    QStringList tables;
    QSqlQuery query(currentMessageDatabase());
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

bool DBMessage::saveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow)
{
    QSqlDatabase db = currentMessageDatabase();
    if (!bSaveRightNow && !QSqlDatabase::isDriverAvailable(db.driverName())) {
        IMLOG_DEBUG << QStringLiteral("DBMessage::saveMessage DriverNotAvailable driverName ")
                    << db.driverName() << "\n";
        db = currentMessageDatabase();
    }
    if (!db.isOpen()) {
        IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage: no message database, ")
                    << saveList.size() << QStringLiteral(" messages not saved") << "\n";
        return false;
    }
    const bool transactional = db.driver()->hasFeature(QSqlDriver::Transactions);
    if (transactional && !db.transaction()) {
        IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage: cannot begin,数据库错误:")
                    << db.lastError().text() << "\n";
        return false;
    }

    QHash<QString, TableStatements> statements;
    auto fail = [&]() {
        statements.clear();
        if (transactional)
            db.rollback();
        // Tables created by the rolled-back batch are gone again.
        forgetTables();
        return false;
    };

    for (const DBMessageSave& message : saveList) {
        const QString table = chatMessageTableName(message.unique_jid);
        if (table.isEmpty() || !createMessageTableByChatUid(table, db))
            return fail();
        auto found = statements.find(table);
        if (found == statements.end()) {
            found = statements.insert(table, TableStatements());
            if (!prepareStatements(db, table, found.value())) {
                IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage prepare failed ") << table
                            << QStringLiteral("，数据库错误:")
                            << found.value().insert.lastError().text() << "\n";
                return fail();
            }
        }
        TableStatements& table_statements = found.value();
        if (isStored(table_statements.duplicate, message.messageid))
            continue;
        const QVariantList values = messageRowValues(message);
        for (int i = 0; i < values.size(); ++i)
            table_statements.insert.bindValue(i, values.at(i));
        if (!table_statements.insert.exec()) {
            IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage( const QString& myjid, const "
                                          "DBMessageSave& saveData ),ERROR:保存消息失败.msgid=")
                        << message.messageid << QStringLiteral("，数据库错误:")
                        << table_statements.insert.lastError().text() << "\n";
            return fail();
        }
    }
    statements.clear();
    if (transactional && !db.commit()) {
        IMLOG_ERROR << QStringLiteral("DBMessage::saveMessage commit failed,数据库错误:")
                    << db.lastError().text() << "\n";
        return fail();
    }
    return true;
}
