#pragma once

#include <QString>

// Agent sessions that already have a chat summary ("cs_chatsum").
class DBChatSum
{
public:
    static void saveChatSumAgentSession(const QString& agentSessionId);
    static bool isChatSumAgentSession(const QString& agentSessionId);
};
