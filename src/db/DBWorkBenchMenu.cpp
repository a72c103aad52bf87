/*
 * Stores the menu tree of a workbench function in workbenchmenutree and its version in
 * workbenchfunctionversion, both tied to a function id. A whole tree is replaced together with its
 * version in one transaction, so that the two change as a unit; single nodes and versions can also
 * be saved alone. The tree is read one level at a time, by parent id and function id.
 */
#include "db/DBWorkBenchMenu.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QSqlQuery>

namespace {

bool writeVersion(const QSqlDatabase& db, const QString& functionId, const QString& version)
{
    return DBSql::upsert(db, QStringLiteral("workbenchfunctionversion"), QStringLiteral("functionid"),
                         {QStringLiteral("version")}, functionId, {version});
}

// A plain insert that does not look for an existing id: callers first clear the function's nodes
// or check that the node is absent.
bool insertNode(const QSqlDatabase& db, const DBMenuTreeData& node, const QString& functionId)
{
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO workbenchmenutree (id, name, parentid, url, isleaf, orderindex, "
                                      "functionId) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {node.id, node.name, node.parentid, node.url, node.isleaf ? 1 : 0, node.orderindex,
                        functionId});
}

} // namespace

bool DBWorkBenchMenu::saveWorkBenchFunctionVersion(const QString& functionId, const QString& version)
{
    if (functionId.isEmpty())
        return false;
    return writeVersion(currentDatabase(), functionId, version);
}

bool DBWorkBenchMenu::saveWorkBenchMenuTree(const DBMenuTreeData& node, const QString& functionId)
{
    const QSqlDatabase db = currentDatabase();
    // A node is identified by id plus functionId, so two functions can use the same node id
    // without overwriting each other.
    if (DBSql::hasRow(db, QStringLiteral("SELECT 1 FROM workbenchmenutree WHERE id = ? AND functionId = ?"),
                      {node.id, functionId})) {
        return DBSql::exec(db,
                           QStringLiteral("UPDATE workbenchmenutree SET name = ?, parentid = ?, url = ?, isleaf = ?, "
                                          "orderindex = ? WHERE id = ? AND functionId = ?"),
                           {node.name, node.parentid, node.url, node.isleaf ? 1 : 0, node.orderindex, node.id,
                            functionId});
    }
    return insertNode(db, node, functionId);
}

bool DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& nodes,
                                                      const QString& functionId, const QString& version)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    // Clearing the function's nodes first drops those the new list no longer has. An empty list is
    // accepted: it leaves the function with no nodes but still records the version.
    if (!DBSql::exec(db, QStringLiteral("DELETE FROM workbenchmenutree WHERE functionId = ?"), {functionId}))
        return false;
    for (const DBMenuTreeData& node : nodes) {
        if (!insertNode(db, node, functionId))
            return false;
    }
    if (!writeVersion(db, functionId, version))
        return false;
    // Reached only after the delete, every insert and the version write have succeeded; a failure
    // before that returns without committing.
    return transaction.commit();
}

QMap<QString, QString> DBWorkBenchMenu::getWorkBenchFunctionVersions()
{
    return DBSql::textMap(currentDatabase(), QStringLiteral("SELECT functionid, version FROM workbenchfunctionversion"));
}

QMap<QString, DBMenuTreeData> DBWorkBenchMenu::getWorkBenchMenuChildren(const QString& parentId,
                                                                        const QString& functionId)
{
    QMap<QString, DBMenuTreeData> children;
    const QSqlDatabase db = currentDatabase();
    if (functionId.isEmpty() || !db.isOpen())
        return children;
    QSqlQuery query(db);
    if (!DBSql::run(query,
                    QStringLiteral("SELECT id, name, parentid, url, isleaf, orderindex FROM workbenchmenutree "
                                   "WHERE parentid = ? AND functionId = ?"),
                    {parentId, functionId}))
        return children;
    while (query.next()) {
        DBMenuTreeData node;
        node.id = query.value(0).toString();
        node.name = query.value(1).toString();
        node.parentid = query.value(2).toString();
        node.url = query.value(3).toString();
        node.isleaf = query.value(4).toInt() != 0;
        node.orderindex = query.value(5).toInt();
        // The map is ordered by id as text, so "10" comes before "9"; a caller that wants the menu
        // order has to sort by orderindex.
        children.insert(node.id, node);
    }
    return children;
}
