#pragma once

#include "records/ServiceNumData.h"

#include <QList>
#include <QString>

// The customer-service agents known to the user ("cs_agentInfo"). Workgroup ids are kept
// joined by ",".
class DBAgentInfo
{
public:
    // Adds or updates each agent in one transaction; agents without a jid are skipped, and
    // one that cannot be stored is logged while the others are kept.
    static void saveAgentInfoList(const QList<AgentData>& agents);
    static void updateAgentInfo(const AgentData& agent);
    static void deleteAgent(const QString& agentJid);
    // A default record (version -1) for an unknown agent.
    static AgentData getAgentInfo(const QString& agentJid);
    // 0 for an unknown agent.
    static qint64 getAgentVersion(const QString& agentJid);
    static bool isAgentExist(const QString& agentJid);
};
