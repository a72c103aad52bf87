/*
 * Stores, reads and deletes customer-service workgroups in the cs_workgroup table, one channel at
 * a time. Saving only inserts, so replacing a channel's set means deleting its rows first.
 */
#include "db/DBWorkgroup.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBCaldune.h"
#include "db/DBSql.h"

#include <QSqlQuery>

void DBWorkgroup::deleteWorkgroupByChannel(const QString& channelId)
{
    QString error;
    // A channel without rows is no error here: the statement succeeds and deletes nothing.
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM cs_workgroup WHERE channelId = ?"), {channelId},
                     &error))
        DBCaldune::logFailure(QStringLiteral("DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败.channelId="),
                              channelId, error);
}

void DBWorkgroup::saveWorkgroup(const QString& channelId, const QList<CSWorkGroupData>& workgroups)
{
    const QSqlDatabase db = currentDatabase();
    // One transaction spans the loop, so the rows are committed together, not one by one.
    DBSql::Transaction transaction(db);
    for (const CSWorkGroupData& workgroup : workgroups) {
        DBSql::exec(db,
                    QStringLiteral("INSERT INTO cs_workgroup (workgroupId, workgroupName, channelId, welcome) "
                                   "VALUES (?, ?, ?, ?)"),
                    {workgroup.workgroupId, workgroup.workgroupName, channelId, workgroup.welcome});
    }
    transaction.commit();
}

QList<CSWorkGroupData> DBWorkgroup::getWorkgroupByChannel(const QString& channelId)
{
    QList<CSWorkGroupData> workgroups;
    const QSqlDatabase db = currentDatabase();
    // A closed database, a failed query and a channel without workgroups all give an empty list.
    if (!db.isOpen())
        return workgroups;
    QSqlQuery query(db);
    if (!DBSql::run(query,
                    QStringLiteral("SELECT workgroupId, workgroupName, welcome FROM cs_workgroup WHERE channelId = ?"),
                    {channelId}))
        return workgroups;
    while (query.next()) {
        CSWorkGroupData workgroup;
        // Indexes follow the SELECT list (0 id, 1 name, 2 welcome); change both together.
        workgroup.workgroupId = query.value(0).toString();
        // Not selected: the WHERE clause already ties each row to this channel.
        workgroup.channelId = channelId;
        workgroup.workgroupName = query.value(1).toString();
        workgroup.welcome = query.value(2).toString();
        workgroups.append(workgroup);
    }
    return workgroups;
}
