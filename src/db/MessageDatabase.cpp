/*
 * Opens, creates, checks and closes the signed-in user's SQLite message file and answers questions
 * about its schema. The connection sits in one slot shared by the functions here, while
 * checkMessageDatabase opens a second one of its own. openMessageDatabase names the file to
 * MessageWriteGate, makes it, connects, creates the table and then releases the gate; a failure to
 * make or open the file leaves the gate holding message writes. On closing, the gate lets go of
 * its file before the connection does, because it may still store held writes through it.
 */
#include "db/MessageDatabase.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "db/DBConnectionSlot.h"
#include "db/DBInstall.h"
#include "db/DBMessageLookup.h"
#include "db/DBSql.h"
#include "db/MessageRowFormat.h"
#include "db/MessageWriteGate.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kMessageTable = QStringLiteral("msgrecord");

DBConnectionSlot& messageSlot()
{
    static DBConnectionSlot slot(QStringLiteral("MessageRecord"), &CGlobalData::getMessageDatabase,
                                 &CGlobalData::setMessageDatabase);
    return slot;
}

void clearTableCache()
{
    if (CGlobalData* context = CGlobalData::instance())
        context->clearMessageTables();
}

// A duplicate id is no sign of damage; SQLite reports it as a constraint failure.
bool isDuplicateKeyError(const QSqlError& error)
{
    return DBSql::isConstraintError(error) || error.text() == QStringLiteral("column id is not unique 不能获取行");
}

} // namespace

namespace {

void closeMessageConnection()
{
    if (!messageSlot().isOpen())
        return;
    // The lookup is withdrawn while the connection is still open, so CommonFun no longer has it
    // once the connection is gone.
    CommonFun::setMessageLookup(nullptr);
    messageSlot().close();
    clearTableCache();
}

} // namespace

bool openMessageDatabase(const QString& userFolder)
{
    const QString file = DBFiles::filePathIn(userFolder, QStringLiteral("localDataNew.db"));
    if (file.isEmpty())
        return false;
    MessageWriteGate& gate = MessageWriteGate::instance();
    // Named before anything can fail, since startHolding does nothing while the gate has no file.
    // On a change of file this call also gives writes held for the old one a last run, which needs
    // the old connection, so it must come before closeMessageConnection.
    gate.setFile(file);
    if (!DBFiles::makePrivateFolder(userFolder) || !DBFiles::ensureFile(file)) {
        gate.startHolding(QLatin1String(DBFiles::kReasonNotMade), true);
        return false;
    }
    DBConnectionSlot& slot = messageSlot();
    if (!slot.isOpenOn(file)) {
        closeMessageConnection();
        if (!slot.open(file)) {
            gate.startHolding(slot.lastError(), true);
            return false;
        }
        createMessageRecordTable();
        CommonFun::setMessageLookup(DBMessageLookup::instance());
        if (CGlobalData* context = CGlobalData::instance())
            context->setDBMessageOperateThread(DBWriters::newMessageWriter());
    }
    gate.released();
    return true;
}

void closeMessageDatabase()
{
    MessageWriteGate::instance().setFile(QString());
    closeMessageConnection();
}

QString messageDatabaseNotOpenReason()
{
    return MessageWriteGate::instance().notOpenReason();
}

QSqlDatabase currentMessageDatabase(const char* caller)
{
    return messageSlot().current(caller);
}

void createMessageRecordTable()
{
    const QSqlDatabase db = currentMessageDatabase();
    // An existing table ends the function here, so the indexes are made only together with a new
    // table.
    if (isTableQueryable(kMessageTable))
        return;
    const QString create = QStringLiteral("CREATE TABLE msgrecord") + messageTableColumns();
    if (!DBSql::exec(db, create))
        return;
    static const char* const indexes[][2] = {
        {"_index1 on ", "(unique_jid)"},
        {"_index3 on ", "(messageid)"},
        {"_index_uniquejid_time on ", "(unique_jid,ztime)"},
        {"_index_uniquejid_sequenceId on ", "(unique_jid,sequenceId)"},
    };
    for (const auto& index : indexes) {
        // The first pair gives "CREATE INDEX msgrecord_index1 on msgrecord(unique_jid)". A failed
        // index is not fatal: the result is ignored and the loop goes on.
        DBSql::exec(db, QStringLiteral("CREATE INDEX ") + kMessageTable + QLatin1String(index[0])
                            + kMessageTable + QLatin1String(index[1]));
    }
}

bool checkMessageDatabase(const QString& userFolder, bool full)
{
    const QString file = DBFiles::filePathIn(userFolder, QStringLiteral("localDataNew.db"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    // The held connection may still have pages in its WAL; the check reads the file.
    if (messageSlot().isOpenOn(file))
        DBFiles::checkpoint(currentMessageDatabase());

    const QString name = QStringLiteral("my_sql_db");
    bool healthy = true;
    {
        // The connection and its query live only inside this block, as Qt wants no object using a
        // connection when removeDatabase drops its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (full) {
                healthy = DBFiles::answersIntegrityOk(db);
            } else {
                // A probe row left by an earlier check would make the insert fail as a duplicate,
                // so it goes first; after the insert it is removed again.
                const QString remove = QStringLiteral("DELETE FROM msgrecord WHERE id = ?");
                DBSql::exec(db, remove, {QStringLiteral("checkid")});
                query.prepare(QStringLiteral("INSERT INTO msgrecord (id)VALUES (?)"));
                query.addBindValue(QStringLiteral("checkid"));
                if (!query.exec() && !isDuplicateKeyError(query.lastError()))
                    healthy = false;
                else
                    DBSql::exec(db, remove, {QStringLiteral("checkid")});
            }
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return healthy;
}

bool isMessageColumnExist(const QString& table, const QString& column)
{
    return DBSql::columnExists(currentMessageDatabase(), table, column);
}

bool isMessageIndexExist(const QString& table, const QString& suffix)
{
    return DBSql::indexExists(currentMessageDatabase(), table, table + suffix);
}

bool isTableQueryable(const QString& table)
{
    const QString quoted = DBSql::quoteIdentifier(table);
    if (quoted.isEmpty())
        return false;
    const QSqlDatabase db = currentMessageDatabase();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // An empty table passes too: what counts is that the statement runs, not that it finds a row.
    return query.exec(QStringLiteral("SELECT 1 FROM %1 limit 0, 1").arg(quoted));
}

bool replaceColumnText(const QSqlDatabase& db, const QString& table, const QString& column,
                       const QString& oldText, const QString& newText)
{
    // Names cannot be bound as parameters, so they are quoted into the text, and a name for which
    // quoteIdentifier gives nothing ends the call. With no WHERE clause the update covers the
    // whole table.
    const QString quotedTable = DBSql::quoteIdentifier(table);
    const QString quotedColumn = DBSql::quoteIdentifier(column);
    if (quotedTable.isEmpty() || quotedColumn.isEmpty())
        return false;
    return DBSql::exec(db,
                       QStringLiteral("UPDATE %1 SET %2 = REPLACE(%2, ?, ?)")
                           .arg(quotedTable, quotedColumn),
                       {oldText, newText});
}
