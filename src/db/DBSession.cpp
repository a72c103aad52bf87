/*
 * Stores and loads per-session sequence records in one table, turning range lists, numbers and
 * flags into text and back. storedValues gives the 14 values that both write statements share; the
 * caller adds the session id in front for an insert or at the end for an update. Reads of whole
 * records go through readSessions and sessionFromRow, which count on the column order of
 * kSelectColumns. The batch save prepares its statements once, runs them in a single transaction
 * and separates a refused record from a failure of the database file; the single-record writers
 * only log their failures.
 */
#include "db/DBSession.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// sessionFromRow reads these by position, 0 for localDelete up to 14 for sessionId, so the order
// may change only together with it.
const QString kSelectColumns = QStringLiteral(
    "SELECT localDelete, serverDelete, localRead, serverRead, localReadStatus, serverReadStatus, "
    "archSeq, startSeq, endSeq, maxSeq, recall, noticeid, noticestatus, atList, sessionId "
    "FROM message_session");

// The 14 assignments follow storedValues, and the id comes last, for the WHERE clause.
const QString kUpdateSession = QStringLiteral(
    "UPDATE message_session SET localDelete = ?, serverDelete=?, localRead=?, serverRead=?, "
    "localReadStatus=?, serverReadStatus=?, archSeq=?, startSeq=?, endSeq=?, maxSeq=?, recall=?, "
    "noticeid=?, noticestatus=?, atList=? WHERE sessionId = ?");

// The id comes first here, then the same 14 columns in the order of storedValues.
const QString kInsertSession = QStringLiteral(
    "INSERT INTO message_session (sessionId, localDelete, serverDelete, localRead, serverRead, "
    "localReadStatus,serverReadStatus,archSeq,startSeq,endSeq,maxSeq,recall,noticeid,noticestatus,"
    "atList) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The 14 stored values after the id, in the column order of the update statement.
QVariantList storedValues(const SessionData& data)
{
    return {seqRangeListToString(data.localDelete),
            seqRangeListToString(data.serverDelete),
            seqRangeListToString(data.localRead),
            seqRangeListToString(data.serverRead),
            seqRangeListToString(data.localReadStatus),
            seqRangeListToString(data.serverReadStatus),
            QString::number(data.archSeq, 10),
            QString::number(data.startSeq, 10),
            QString::number(data.endSeq, 10),
            QString::number(data.maxSeq, 10),
            seqRangeListToString(data.recall),
            data.noticeid,
            data.noticestatus ? QStringLiteral("1") : QStringLiteral("0"),
            data.atList};
}

// Goes through text because the numbers are stored as decimal text. An empty, NULL or unreadable
// value gives 0, the result of a failed conversion.
qint64 readSeq(const QVariant& value)
{
    return value.toString().toLongLong(nullptr, 10);
}

// A row of kSelectColumns.
SessionData sessionFromRow(const QSqlQuery& query)
{
    SessionData data;
    data.localDelete = parseSeqRangeList(query.value(0).toString());
    data.serverDelete = parseSeqRangeList(query.value(1).toString());
    data.localRead = parseSeqRangeList(query.value(2).toString());
    data.serverRead = parseSeqRangeList(query.value(3).toString());
    data.localReadStatus = parseSeqRangeList(query.value(4).toString());
    data.serverReadStatus = parseSeqRangeList(query.value(5).toString());
    data.archSeq = readSeq(query.value(6));
    data.startSeq = readSeq(query.value(7));
    data.endSeq = readSeq(query.value(8));
    data.maxSeq = readSeq(query.value(9));
    data.recall = parseSeqRangeList(query.value(10).toString());
    data.noticeid = query.value(11).toString();
    data.noticestatus = query.value(12).toInt() == 1;
    data.atList = query.value(13).toString();
    data.sessionId = query.value(14).toString();
    return data;
}

QList<SessionData> readSessions(const QString& sql, const QVariantList& values = {})
{
    QList<SessionData> sessions;
    DBSql::forEachRow(currentDatabase(), sql, values,
                      [&](const QSqlQuery& query) { sessions.append(sessionFromRow(query)); });
    return sessions;
}

bool hasSession(const QSqlDatabase& db, const QString& sessionId)
{
    return DBSql::hasRow(db, QStringLiteral("SELECT sessionId FROM message_session WHERE sessionId = ?"),
                         {sessionId});
}

} // namespace

namespace {

// Binds in order; a null QString binds as the empty text, as DBSql::run binds it.
void bindAll(QSqlQuery& query, const QVariantList& values)
{
    // Sets each position anew for every record, so nothing from the record before stays bound in
    // the reused statement.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.userType() == QMetaType::QString && value.isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, value);
    }
}

} // namespace

// Works through the list in order, looking up each id and then updating or inserting. A refused
// record makes the result false although the others are committed, so a caller that needs to know
// what was stored has to read outcome. When the file fails, nothing counts as stored.
bool DBSession::batchSaveSession(const QList<SessionData>& listSessionData, bool /*bSaveRightNow*/,
                                 SessionBatchOutcome* outcome)
{
    SessionBatchOutcome result;
    // The returns of this method pass through here, directly or by way of giveUp, so a given
    // outcome is filled on success and failure alike.
    const auto finish = [&](bool allStored) {
        if (outcome)
            *outcome = result;
        return allStored;
    };
    if (listSessionData.isEmpty())
        return finish(true);
    // A failure of the file: the batch is rolled back and every record reported not stored.
    const auto giveUp = [&](const QString& reason) {
        // Records counted so far are lost with the rollback, so the count goes back to 0 and the
        // skipped list is rebuilt from the whole batch, including ids already stored or skipped.
        result.stored = 0;
        result.skippedIds.clear();
        for (const SessionData& data : listSessionData)
            result.skippedIds.append(data.sessionId);
        IMLOG_ERROR << QStringLiteral("DBSession::batchSaveSession(),ERROR:") << listSessionData.size()
                    << QStringLiteral(" sessions not saved, none stored，数据库错误:") << reason << "\n";
        return finish(false);
    };
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return giveUp(QStringLiteral("database not open"));
    DBSql::Transaction transaction(db);
    // Without a transaction the writes could not be taken back together, so none is tried.
    if (!transaction.isBegun())
        return giveUp(transaction.errorText());

    // Empty means no file failure so far; both the loop and the commit below depend on it.
    QString fileFailure;
    {
        // The queries live in this inner block so that they are gone before the commit or the
        // rollback.
        QSqlQuery exists(db);
        QSqlQuery update(db);
        QSqlQuery insert(db);
        exists.setForwardOnly(true);
        if (!exists.prepare(QStringLiteral("SELECT 1 FROM message_session WHERE sessionId = ?"))
            || !update.prepare(kUpdateSession) || !insert.prepare(kInsertSession)) {
            // No table to store into: every record would be refused alike.
            const QSqlQuery& failed = exists.lastError().type() != QSqlError::NoError ? exists
                : update.lastError().type() != QSqlError::NoError                     ? update
                                                                                        : insert;
            // The checks stop at the first prepare that fails, and the queries after it hold no
            // error yet, so the first one with an error is the one that failed.
            fileFailure = failed.lastError().text();
        }
        for (int i = 0; i < listSessionData.size() && fileFailure.isEmpty(); ++i) {
            const SessionData& data = listSessionData.at(i);
            // In SQL a NULL is equal to nothing, so a null id is looked up as empty text, the form
            // bindAll gives it when storing.
            exists.bindValue(0, data.sessionId.isNull() ? QStringLiteral("") : data.sessionId);
            if (!exists.exec()) {
                fileFailure = exists.lastError().text();
                break;
            }
            // Looked up afresh for each record, so a row inserted earlier in this batch is found.
            // With a new id A, the list A, B, A runs insert, insert, update; stored becomes 3 for
            // two rows, and the last A stays.
            const bool present = exists.next();
            // Ends the read before the write that follows, and frees the statement for the next
            // id.
            exists.finish();
            QVariantList values = storedValues(data);
            QSqlQuery& store = present ? update : insert;
            // Same 14 values either way; only the place of the id differs, last for kUpdateSession
            // and first for kInsertSession.
            if (present)
                values.append(data.sessionId);
            else
                values.prepend(data.sessionId);
            bindAll(store, values);
            if (store.exec()) {
                ++result.stored;
                continue;
            }
            const QSqlError error = store.lastError();
            // A file failure would hit the remaining records too, so the loop ends. Another error
            // concerns this statement alone; SQLite undoes just that statement by default and
            // keeps the transaction's earlier changes.
            if (DBSql::isFileFailure(error)) {
                fileFailure = error.text();
                break;
            }
            // This record only: skipped, and the others are stored.
            IMLOG_ERROR << QStringLiteral("DBSession::batchSaveSession(),ERROR:保存消息区间失败.sessionId=")
                        << data.sessionId << QStringLiteral("，数据库错误:") << error.text() << "\n";
            result.skippedIds.append(data.sessionId);
        }
    }
    // The commit is tried only when no file failure was seen. Of three records with one refused,
    // two are committed, stored is 2, and the result is false.
    if (fileFailure.isEmpty() && transaction.commit()) {
        if (!result.skippedIds.isEmpty()) {
            IMLOG_ERROR << QStringLiteral("DBSession::batchSaveSession(),ERROR:") << result.skippedIds.size()
                        << QStringLiteral(" of ") << listSessionData.size()
                        << QStringLiteral(" sessions refused, the others stored") << "\n";
        }
        return finish(result.skippedIds.isEmpty());
    }
    // An empty text here means that the commit itself failed, so the reason comes from the
    // transaction.
    if (fileFailure.isEmpty())
        fileFailure = transaction.errorText();
    return giveUp(fileFailure);
}

void DBSession::saveSession(const SessionData& data)
{
    QVariantList values = storedValues(data);
    values.prepend(data.sessionId);
    QString error;
    if (!DBSql::exec(currentDatabase(), kInsertSession, values, &error)) {
        IMLOG_ERROR << QStringLiteral("DBSession::saveSession(),ERROR:保存消息区间失败.sessionId=")
                    << data.sessionId << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

// An UPDATE that matches no row is not an SQL error, so an id without a row is neither stored nor
// logged. Use the batch save when the row may be missing.
void DBSession::updateSession(const SessionData& data)
{
    QVariantList values = storedValues(data);
    values.append(data.sessionId);
    QString error;
    if (!DBSql::exec(currentDatabase(), kUpdateSession, values, &error)) {
        IMLOG_ERROR << QStringLiteral("DBSession::updateSession(),ERROR:更新消息区间失败.sessionId=")
                    << data.sessionId << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBSession::deleteSession(const QString& strSessionId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("delete from message_session where sessionId = ?"),
                     {strSessionId}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBSession::deleteSession(),ERROR:删除区间信息失败.sessionId=")
                    << strSessionId << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

QList<SessionData> DBSession::getAllSession()
{
    return readSessions(kSelectColumns);
}

SessionData DBSession::getSessionById(const QString& strSessionId)
{
    const QList<SessionData> found =
        readSessions(kSelectColumns + QStringLiteral(" WHERE sessionId = ?"), {strSessionId});
    return found.isEmpty() ? SessionData() : found.first();
}

// One query for the whole list, with one placeholder per id. The rows come in no set order, and
// ids without a row are missing from the result, so match them by sessionId and not by position.
QList<SessionData> DBSession::getSessionListByIds(const QStringList& listSessionId)
{
    if (listSessionId.isEmpty())
        return {};
    return readSessions(kSelectColumns + QStringLiteral(" WHERE sessionId in( %1 )")
                                             .arg(DBSql::placeholders(listSessionId.size())),
                        DBSql::toValues(listSessionId));
}

bool DBSession::isExistSession(const QString& strSessionId)
{
    return !strSessionId.isEmpty() && hasSession(currentDatabase(), strSessionId);
}

bool DBSession::isLocalReadEndSeq(const QString& strSessionId, qint64 seq)
{
    if (strSessionId.isEmpty())
        return false;
    const QString text = DBSql::firstValue(currentDatabase(),
                                           QStringLiteral("SELECT localRead FROM message_session WHERE sessionId = ?"),
                                           {strSessionId})
                             .toString();
    const QList<SeqRange> ranges = parseSeqRangeList(text);
    // Compares with the end of the last range in stored order: for "1-5,7" the number 7 gives true
    // and 5 gives false. The empty check has to come first because last() needs an element;
    // without any ranges the answer is false.
    return !ranges.isEmpty() && ranges.last().end() == seq;
}
