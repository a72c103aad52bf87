/*
 * Stores customer-service agents as rows of cs_agentInfo in the current database, keyed by
 * agentJid. Both write paths build their values with one helper, so the column order stays the
 * same for insert and update, and the workgroup list is flattened to text on the way in and split
 * again on the way out. Failed writes are logged with the jid and not reported to the caller,
 * while reads of an unknown agent fall back to default values. The database is looked up afresh on
 * each call, so no state is kept here between calls.
 */
#include "db/DBAgentInfo.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBCaldune.h"
#include "db/DBSql.h"

#include <QSqlQuery>

namespace {

const QString kAgentUpdateFailed = QStringLiteral("DBAgentInfo::updateAgentInfo(),ERROR:更新客服信息失败.agentJid=");

// Empty ids are dropped because reading splits the text on commas, and an empty id would come back
// as an empty entry. For example, "a", "" and "b" are stored as "a,b". An id must not contain a
// comma itself, or it would be read back as two.
QString joinedWorkgroups(const QStringList& ids)
{
    QStringList kept;
    for (const QString& id : ids) {
        if (!id.isEmpty())
            kept.append(id);
    }
    return kept.join(QLatin1Char(','));
}

// name, userName, workGroupId, channelId, iconName, status, maxChats, version.
QVariantList agentValues(const AgentData& a)
{
    return {a.name, a.userName, joinedWorkgroups(a.workGroupIds), a.channelId, a.iconName, a.status,
            a.maxChats, a.version};
}

// Values bind by position: the eight from agentValues fill the SET list in order, and the jid goes
// last for the WHERE clause. A new column has to be added at the same place in both.
bool updateAgentRow(const QSqlDatabase& db, const AgentData& agent, QString* error)
{
    return DBSql::exec(db,
                       QStringLiteral("UPDATE cs_agentInfo SET name = ?, userName = ?, workGroupId = ?, channelId = ?, "
                                      "iconName = ?, status = ?, maxChats = ?, version = ? WHERE agentJid = ?"),
                       agentValues(agent) + QVariantList{agent.agentJid}, error);
}

} // namespace

void DBAgentInfo::saveAgentInfoList(const QList<AgentData>& agents)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    for (const AgentData& agent : agents) {
        if (agent.agentJid.isEmpty())
            continue;
        QString error;
        // The check runs inside the loop, after the earlier writes, so a jid listed twice is
        // inserted the first time and updated the second, and the later entry wins.
        if (isAgentExist(agent.agentJid)) {
            if (!updateAgentRow(db, agent, &error))
                DBCaldune::logFailure(kAgentUpdateFailed, agent.agentJid, error);
        } else if (!DBSql::exec(db,
                                QStringLiteral("INSERT INTO cs_agentInfo (agentJid, name, userName, workGroupId, "
                                               "channelId, iconName, status, maxChats, version) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QVariantList{agent.agentJid} + agentValues(agent), &error)) {
            DBCaldune::logFailure(QStringLiteral("DBAgentInfo::saveChannel（）,ERROR:保存客服信息失败.getAgentJid="),
                                  agent.agentJid, error);
        }
    }
    transaction.commit();
}

void DBAgentInfo::updateAgentInfo(const AgentData& agent)
{
    QString error;
    if (!updateAgentRow(currentDatabase(), agent, &error))
        DBCaldune::logFailure(kAgentUpdateFailed, agent.agentJid, error);
}

void DBAgentInfo::deleteAgent(const QString& agentJid)
{
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM cs_agentInfo WHERE agentJid = ?"), {agentJid},
                     &error))
        DBCaldune::logFailure(QStringLiteral("DBAgentInfo::deleteAgent(),ERROR:删除客服信息失败.channelId="), agentJid,
                              error);
}

AgentData DBAgentInfo::getAgentInfo(const QString& agentJid)
{
    AgentData agent;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return agent;
    QSqlQuery query(db);
    if (!DBSql::run(query,
                    QStringLiteral("SELECT name, userName, workGroupId, channelId, iconName, status, maxChats, version "
                                   "FROM cs_agentInfo WHERE agentJid = ?"),
                    {agentJid})
        || !query.next())
        return agent;
    // The jid is filled in after a row has been found, so a record with an empty agentJid means
    // that nothing was read.
    agent.agentJid = agentJid;
    // The indexes follow the column order of the SELECT above and must change together with it.
    agent.name = query.value(0).toString();
    agent.userName = query.value(1).toString();
    const QString workgroups = query.value(2).toString();
    // No workgroups is an empty list, not one empty id.
    agent.workGroupIds = workgroups.isEmpty() ? QStringList() : workgroups.split(QLatin1Char(','));
    agent.channelId = query.value(3).toString();
    agent.setIconName(query.value(4).toString());
    agent.status = query.value(5).toInt();
    agent.maxChats = query.value(6).toInt();
    agent.version = query.value(7).toLongLong();
    return agent;
}

// With no row the empty variant converts to 0, whereas getAgentInfo reports -1 for the same agent.
qint64 DBAgentInfo::getAgentVersion(const QString& agentJid)
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT version FROM cs_agentInfo WHERE agentJid = ?"),
                             {agentJid})
        .toLongLong();
}

bool DBAgentInfo::isAgentExist(const QString& agentJid)
{
    if (agentJid.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(), QStringLiteral("SELECT 1 FROM cs_agentInfo WHERE agentJid = ?"),
                         {agentJid});
}
