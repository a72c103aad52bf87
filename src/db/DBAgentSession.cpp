/*
 * Maps chat sessions to agent sessions as rows of one table, each call running its SQL on what
 * currentDatabase() returns at that moment. Saving first asks isSessionExist, then either hands
 * over to the update or inserts. The three write methods return nothing, so a failure shows in the
 * log and not to the caller.
 */
#include "db/DBAgentSession.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBCaldune.h"
#include "db/DBSql.h"

void DBAgentSession::saveAgentSessionId(const QString& sessionId, const QString& agentSessionId)
{
    if (isSessionExist(sessionId)) {
        updateAgentSessionId(sessionId, agentSessionId);
        return;
    }
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO cs_agent_session (sessionId, agentSessionId) VALUES (?, ?)"),
                     {sessionId, agentSessionId}, &error))
        DBCaldune::logFailure(
            QStringLiteral("DBAgentSession::saveAgentSessionId(),ERROR:保存agentSessionId信息失败.strSessionId="),
            sessionId, error);
}

// An UPDATE that matches no row is not an SQL error, so an unknown session changes nothing here;
// saveAgentSessionId is the call that creates rows.
void DBAgentSession::updateAgentSessionId(const QString& sessionId, const QString& agentSessionId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("UPDATE cs_agent_session SET agentSessionId = ? WHERE sessionId = ?"),
                     {agentSessionId, sessionId}, &error))
        DBCaldune::logFailure(
            QStringLiteral("DBAgentSession::updateAgentSessionId(),ERROR:更新客服会话信息失败.sessionId="), sessionId,
            error);
}

void DBAgentSession::deleteAgentSessionId(const QString& sessionId)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM cs_agent_session WHERE sessionId = ?"),
                     {sessionId}, &error))
        DBCaldune::logFailure(
            QStringLiteral("DBAgentSession::deleteAgentSessionId(),ERROR:删除分组信息失败.strSessionId="), sessionId,
            error);
}

// A missing value converts to an empty string, so a stored empty id and a missing row look the
// same; isSessionExist tells them apart.
QString DBAgentSession::getAgentSessionId(const QString& sessionId)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT agentSessionId FROM cs_agent_session WHERE sessionId = ?"),
                             {sessionId})
        .toString();
}

bool DBAgentSession::isSessionExist(const QString& sessionId)
{
    if (sessionId.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(), QStringLiteral("SELECT 1 FROM cs_agent_session WHERE sessionId = ?"),
                         {sessionId});
}
