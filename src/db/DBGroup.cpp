/*
 * Stores the inner and the outside-friend groups, which have tables of the same shape, and one
 * roster sync version per user for each kind. The public methods only choose the table; the
 * helpers above them do the work for both kinds, so a change in a helper affects both. Groups and
 * versions are written separately: saving a group list does not move its version, which the caller
 * has to store itself.
 */
#include "db/DBGroup.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBTransaction.h"

#include <QSqlQuery>

namespace {

const QString kInnerGroups = QStringLiteral("grouptable");
const QString kOutsideGroups = QStringLiteral("friendGrouptable");
const QString kInnerVersion = QStringLiteral("groupfriendversionNew");
const QString kOutsideVersion = QStringLiteral("outsidegroupfriendversionNew");

// The table name becomes part of the SQL text, so callers pass one of the constants above; id and
// name are bound.
bool renameGroup(const QString& table, const QString& groupId, const QString& groupName)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE %1 SET groupName = ? WHERE groupId = ?").arg(table),
                       {groupName, groupId});
}

// Looks for the id first, then renames or inserts. An id sent twice ends as one row with the last
// name that wasn't empty.
bool saveGroupRow(const QString& table, const CRosterInfoData& groupData)
{
    const QSqlDatabase db = currentDatabase();
    if (DBSql::hasRow(db, QStringLiteral("SELECT groupId FROM %1 WHERE groupId = ?").arg(table),
                      {groupData.groupId})) {
        // An empty name counts as success without a write. If group 7 is stored as "Family",
        // saving 7 with "" leaves "Family"; an unknown group is inserted even without a name.
        return groupData.groupName.isEmpty() || renameGroup(table, groupData.groupId, groupData.groupName);
    }
    return DBSql::exec(db, QStringLiteral("INSERT INTO %1 (groupId, groupName) VALUES (?, ?)").arg(table),
                       {groupData.groupId, groupData.groupName});
}

void saveGroupRows(const QString& table, const QList<CRosterInfoData>& groups)
{
    DBTransaction transaction(currentDatabase());
    for (const CRosterInfoData& group : groups)
        saveGroupRow(table, group);
    transaction.commit();
}

bool deleteGroup(const QString& table, const QString& groupId)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM %1 WHERE groupId = ?").arg(table), {groupId});
}

// One row per user id, so accounts sharing a database keep separate versions.
void saveVersion(const QString& table, const QString& myJid, const QString& version)
{
    DBSql::upsert(currentDatabase(), table, QStringLiteral("myjid"), {QStringLiteral("version")}, myJid, {version});
}

QString readVersion(const QString& table, const QString& myJid)
{
    const QVariant value =
        DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT version FROM %1 WHERE myjid = ?").arg(table),
                          {myJid});
    // Only a missing row gives "-1"; a version stored as an empty text comes back empty.
    return value.isValid() ? value.toString() : QStringLiteral("-1");
}

// Reads by position: the statement has to select the id first and the name second.
QList<GroupData> readGroups(const QString& sql)
{
    QList<GroupData> result;
    DBSql::forEachRow(currentDatabase(), sql, {}, [&](const QSqlQuery& query) {
        GroupData group;
        group.groupId = query.value(0).toString();
        group.groupName = query.value(1).toString();
        result.append(group);
    });
    return result;
}

} // namespace

bool DBGroup::saveGroup(const CRosterInfoData& groupData)
{
    return saveGroupRow(kInnerGroups, groupData);
}

bool DBGroup::saveOutsideFriendGroup(const CRosterInfoData& groupData)
{
    return saveGroupRow(kOutsideGroups, groupData);
}

void DBGroup::saveGroups(const QList<CRosterInfoData>& groups)
{
    saveGroupRows(kInnerGroups, groups);
}

void DBGroup::saveOutsideFriendGroups(const QList<CRosterInfoData>& groups)
{
    saveGroupRows(kOutsideGroups, groups);
}

// Unlike saveGroup, this writes an empty name too, and it adds no row for an unknown id.
bool DBGroup::updateGroup(const QString& strGroupId, const QString& strGroupName)
{
    return renameGroup(kInnerGroups, strGroupId, strGroupName);
}

bool DBGroup::updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName)
{
    return renameGroup(kOutsideGroups, strGroupId, strGroupName);
}

// Removes the group row alone; its friends keep the old groupid until a later save changes it.
bool DBGroup::delGroupById(const QString& strGroupId)
{
    return deleteGroup(kInnerGroups, strGroupId);
}

bool DBGroup::delOutsideFriendGroupById(const QString& strGroupId)
{
    return deleteGroup(kOutsideGroups, strGroupId);
}

void DBGroup::saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    saveVersion(kInnerVersion, strMyJid, strVersion);
}

void DBGroup::saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    saveVersion(kOutsideVersion, strMyJid, strVersion);
}

QString DBGroup::getGroupFriendVersion(const QString& strMyJid)
{
    return readVersion(kInnerVersion, strMyJid);
}

QString DBGroup::getOutsideGroupFriendVersion(const QString& strMyJid)
{
    return readVersion(kOutsideVersion, strMyJid);
}

QList<GroupData> DBGroup::getGroupList()
{
    // The id is text: a NULL id is left out as well.
    return readGroups(QStringLiteral("SELECT groupId, groupName FROM grouptable WHERE groupId != '-1' "
                                     "ORDER BY rowid"));
}

QList<GroupData> DBGroup::getOutsideFriendGroupList()
{
    // No id is filtered out here, unlike in the inner list.
    return readGroups(QStringLiteral("SELECT groupId, groupName FROM friendGrouptable ORDER BY rowid"));
}
