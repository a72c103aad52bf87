#pragma once

#include "records/DBMenuTreeData.h"

#include <QList>
#include <QMap>
#include <QString>

// The menu tree of each workbench function ("workbenchmenutree", nodes stored flat with
// their parent ids) and the function's version ("workbenchfunctionversion").
class DBWorkBenchMenu
{
public:
    // False for an empty function id.
    static bool saveWorkBenchFunctionVersion(const QString& functionId, const QString& version);
    // Adds or updates one node; the function's other nodes stay.
    static bool saveWorkBenchMenuTree(const DBMenuTreeData& node, const QString& functionId);
    // Replaces the function's whole tree and its version together: on any failure nothing
    // changes and false is returned.
    static bool saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& nodes, const QString& functionId,
                                                const QString& version);
    // Function id to version.
    static QMap<QString, QString> getWorkBenchFunctionVersions();
    // The children of parentId (empty: the nodes without a parent id), keyed by node id.
    static QMap<QString, DBMenuTreeData> getWorkBenchMenuChildren(const QString& parentId,
                                                                  const QString& functionId);
};
