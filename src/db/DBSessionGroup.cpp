/*
 * Keeps session groups in one table and the session-to-group assignment in another, with group id
 * and session JID as the links. Writers refuse empty required texts before they touch the
 * database, then run one or two statements. Nothing here checks that a group exists when a session
 * is filed under it, so the assignment table can name unknown groups. getAllSessionGroups joins
 * the two tables in memory, and it drops such assignments.
 */
#include "db/DBSessionGroup.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

namespace {

// Reads the id back and tests it for text, so a missing row and an empty value both count as no
// group.
bool groupExists(const QString& groupId)
{
    return !DBSql::firstValue(currentDatabase(),
                              QStringLiteral("SELECT sessionGroupId FROM sessiongroups WHERE sessionGroupId = ?"),
                              {groupId})
                .toString()
                .isEmpty();
}

// Looks for the session alone, not for the pair, which is what holds a session to one row. With s1
// filed under g1, a call for g2 changes that row to g2 and adds none.
bool upsertMembership(const QString& sessionJid, const QString& groupId)
{
    const QSqlDatabase db = currentDatabase();
    if (DBSql::hasRow(db, QStringLiteral("SELECT sessionJid FROM sessionsinsidegroup WHERE sessionJid = ?"),
                      {sessionJid})) {
        return DBSql::exec(db, QStringLiteral("UPDATE sessionsinsidegroup SET sessionGroupId = ? WHERE sessionJid = ?"),
                           {groupId, sessionJid});
    }
    return DBSql::exec(db, QStringLiteral("INSERT INTO sessionsinsidegroup (sessionJid, sessionGroupId) VALUES(?, ?)"),
                       {sessionJid, groupId});
}

} // namespace

bool DBSessionGroup::saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop,
                                      qint64 iIconType)
{
    if (strGroupId.isEmpty() || strGroupName.isEmpty())
        return false;
    // An id that is already stored ends here with true and nothing is written; changes to a stored
    // group go through the update methods below.
    if (groupExists(strGroupId))
        return true;
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("INSERT INTO sessiongroups(sessionGroupId, sessionGroupName, isTop, IconType) "
                                      "VALUES(?, ?, ?, ?)"),
                       {strGroupId, strGroupName, flagText(bIsTop), iIconType});
}

bool DBSessionGroup::resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName)
{
    // The existence check is what makes an unknown id give false, since an UPDATE that matches no
    // row still succeeds.
    if (strGroupId.isEmpty() || strGroupNewName.isEmpty() || !groupExists(strGroupId))
        return false;
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE sessiongroups SET sessionGroupName = ? WHERE sessionGroupId = ?"),
                       {strGroupNewName, strGroupId});
}

bool DBSessionGroup::updateSessionGroupTop(const QString& strGroupId, bool bIsTop)
{
    if (strGroupId.isEmpty())
        return false;
    // There is no existence check here, so true means that the statement ran, not that a group was
    // changed; the icon type update works the same way.
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE sessiongroups SET isTop = ? WHERE sessionGroupId = ?"),
                       {flagText(bIsTop), strGroupId});
}

bool DBSessionGroup::updateSessionGroupIconType(const QString& strGroupId, qint64 iIconType)
{
    if (strGroupId.isEmpty())
        return false;
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE sessiongroups SET IconType = ? WHERE sessionGroupId = ?"),
                       {iIconType, strGroupId});
}

bool DBSessionGroup::deleteSessionGroupById(const QString& strGroupId)
{
    if (strGroupId.isEmpty())
        return false;
    const QSqlDatabase db = currentDatabase();
    // If this delete fails, the memberships are left as they are. An id without a group is no
    // error, so leftover memberships under that id are still cleared below.
    if (!DBSql::exec(db, QStringLiteral("DELETE FROM sessiongroups WHERE sessionGroupId = ?"), {strGroupId}))
        return false;
    return DBSql::exec(db, QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionGroupId = ?"), {strGroupId});
}

bool DBSessionGroup::addSessionToGroup(const QString& strSessionJid, const QString& strGroupId)
{
    if (strSessionJid.isEmpty() || strGroupId.isEmpty())
        return false;
    return upsertMembership(strSessionJid, strGroupId);
}

void DBSessionGroup::addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    if (strGroupId.isEmpty())
        return;
    // Each JID is stored by itself and its result is dropped, so one failure does not keep the
    // later ones from being filed.
    for (const QString& jid : sessionJidList) {
        if (!jid.isEmpty())
            upsertMembership(jid, strGroupId);
    }
}

bool DBSessionGroup::moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId)
{
    if (strSessionJid.isEmpty())
        return false;
    // No target group means that the assignment row is removed, not that an empty group id is
    // stored.
    if (strTargetGroupId.isEmpty()) {
        return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionJid = ?"),
                           {strSessionJid});
    }
    // Only an existing row is changed, unlike in addSessionToGroup: a session without a row gets
    // none, and the result is still true when the statement ran.
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE sessionsinsidegroup SET sessionGroupId = ? WHERE sessionJid = ?"),
                       {strTargetGroupId, strSessionJid});
}

void DBSessionGroup::deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    if (strGroupId.isEmpty())
        return;
    QStringList jids = sessionJidList;
    // Qt treats a null and an empty QString as equal, so this removes both kinds. It works on a
    // copy, and a list with nothing left runs no statement.
    jids.removeAll(QString());
    if (jids.isEmpty())
        return;
    DBSql::exec(currentDatabase(),
                QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionJid IN (%1)").arg(DBSql::placeholders(jids.size())),
                DBSql::toValues(jids));
}

QMap<QString, CSessionGroupData> DBSessionGroup::getAllSessionGroups()
{
    QMap<QString, CSessionGroupData> groups;
    const QSqlDatabase db = currentDatabase();
    // The groups have to be read first, because the second pass only adds members to entries that
    // are already in the map.
    DBSql::forEachRow(db, QStringLiteral("SELECT sessionGroupId, sessionGroupName, isTop, IconType FROM sessiongroups"),
                      {}, [&](const QSqlQuery& query) {
                          CSessionGroupData group;
                          group.sessionGroupId = query.value(0).toString();
                          group.setSessionGroupName(query.value(1).toString());
                          group.isTop = query.value(2).toString() == QLatin1String("T");
                          group.IconType = query.value(3).toLongLong();
                          groups.insert(group.sessionGroupId, group);
                      });
    // Members row by row rather than as one concatenated text, so a JID never splits.
    DBSql::forEachRow(db, QStringLiteral("SELECT sessionGroupId, sessionJid FROM sessionsinsidegroup"), {},
                      [&](const QSqlQuery& query) {
                          // Uses find and not the index operator, which would create a nameless
                          // group for an unknown id. With groups g1 and g2, a row for g3 is passed
                          // over.
                          const auto group = groups.find(query.value(0).toString());
                          if (group != groups.end() && !query.value(1).isNull())
                              group->sessionJidList.append(query.value(1).toString());
                      });
    return groups;
}

QStringList DBSessionGroup::getSessionJidsByGroupId(const QString& strGroupId)
{
    QStringList jids;
    if (strGroupId.isEmpty())
        return jids;
    DBSql::forEachRow(currentDatabase(),
                      QStringLiteral("SELECT sessionJid FROM sessionsinsidegroup WHERE sessionGroupId = ?"),
                      {strGroupId}, [&](const QSqlQuery& query) {
                          const QString jid = query.value(0).toString();
                          // Drops empty JIDs, whereas getAllSessionGroups leaves out only NULL
                          // ones, so the two can differ for a group that holds an empty JID.
                          if (!jid.isEmpty())
                              jids.append(jid);
                      });
    return jids;
}

bool DBSessionGroup::hasSessionGroup()
{
    // Asks only whether the table has a row; memberships without a group do not count.
    return DBSql::hasRow(currentDatabase(), QStringLiteral("SELECT sessionGroupId FROM sessiongroups"));
}
