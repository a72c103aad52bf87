/*
 * Marks agent sessions as rated and looks that mark up again through DBCaldune; both sides must
 * use the same "cs_comment" kind to match.
 */
#include "db/DBCommentAgent.h"

#include "db/DBCaldune.h"

void DBCommentAgent::saveCommentAgentSession(const QString& agentSessionId)
{
    DBCaldune::saveSessionMark(
        QStringLiteral("cs_comment"), agentSessionId,
        QStringLiteral("DBCommentAgent::saveCommentAgentSession(),ERROR:保存评价的客服会话失败.channelId="));
}

bool DBCommentAgent::isCommentAgentSession(const QString& agentSessionId)
{
    return DBCaldune::hasSessionMark(QStringLiteral("cs_comment"), agentSessionId);
}
