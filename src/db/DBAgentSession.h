#pragma once

#include <QString>

// Chat session id to the agent session id the server gave it ("cs_agent_session").
class DBAgentSession
{
public:
    // Updates the session's row, or inserts it (an empty id is inserted without a lookup).
    static void saveAgentSessionId(const QString& sessionId, const QString& agentSessionId);
    static void updateAgentSessionId(const QString& sessionId, const QString& agentSessionId);
    static void deleteAgentSessionId(const QString& sessionId);
    // Empty for an unknown session.
    static QString getAgentSessionId(const QString& sessionId);
    static bool isSessionExist(const QString& sessionId);
};
