#include "db/DBUnreadSession.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

namespace {

const QString kInsertUnread = QStringLiteral("INSERT INTO message_unread_session (sessionId) VALUES (?)");

} // namespace

void DBUnreadSession::saveUnreadSession(const QString& strSessionId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), kInsertUnread, {strSessionId}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBUnreadSession::saveUnreadSession(),ERROR:保存消息区间失败.sessionId=")
                    << strSessionId << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBUnreadSession::saveUnreadSessionList(const QStringList& listSessionId)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::inTransaction(db, [&] {
        for (const QString& sessionId : listSessionId)
            DBSql::exec(db, kInsertUnread, {sessionId});
    });
}

void DBUnreadSession::deleteUnreadSession(const QString& strSessionId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("delete from message_unread_session where sessionId = ?"),
                     {strSessionId}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBUnreadSession::deleteUnreadSession(),ERROR:删除区间信息失败.sessionId=")
                    << strSessionId << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBUnreadSession::clearUnreadSession()
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("delete from message_unread_session"), {}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBUnreadSession::clearUnreadSession(),ERROR:清除区间信息失败.")
                    << QStringLiteral(",数据库错误:") << error << "\n";
    }
}

QStringList DBUnreadSession::getAllUnreadSession()
{
    QStringList ids;
    DBSql::forEachRow(currentDatabase(), QStringLiteral("SELECT sessionId FROM message_unread_session"), {},
                      [&](const QSqlQuery& query) { ids.append(query.value(0).toString()); });
    return ids;
}
