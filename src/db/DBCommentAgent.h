#pragma once

#include <QString>

// Agent sessions that have been rated ("cs_comment").
class DBCommentAgent
{
public:
    static void saveCommentAgentSession(const QString& agentSessionId);
    static bool isCommentAgentSession(const QString& agentSessionId);
};
