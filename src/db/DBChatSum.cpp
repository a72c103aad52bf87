/*
 * Marks agent sessions as summarised by the presence of their id in cs_chatsum; both methods must
 * name the same table.
 */
#include "db/DBChatSum.h"

#include "db/DBCaldune.h"

void DBChatSum::saveChatSumAgentSession(const QString& agentSessionId)
{
    DBCaldune::saveSessionMark(QStringLiteral("cs_chatsum"), agentSessionId,
                               QStringLiteral("DBChatSum::saveChatSumAgentSession(),ERROR:保存小结的客服会话失败.channelId="));
}

bool DBChatSum::isChatSumAgentSession(const QString& agentSessionId)
{
    return DBCaldune::hasSessionMark(QStringLiteral("cs_chatsum"), agentSessionId);
}
