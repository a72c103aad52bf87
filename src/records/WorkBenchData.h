#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace Json { class Value; }

// One workbench role; its texts belong to the workbench plugin.
struct WorkBenchRoleData
{
    QString text1;
    QString text2;
    QString text3;
    QString text4;
};

// One menu entry of a role. Copies keep every member, the ordered children
// included, so addChild on a copy still sees the children it had.
class WorkBenchMenuNode
{
public:
    // Hangs child under its orderIndex (replacing one with the same index)
    // and rebuilds children in ascending orderIndex.
    void addChild(const WorkBenchMenuNode &child);

    QString menuId;
    QString menuResourceName;
    QString parentId;
    QString functionId;
    QString menuResourceUrl;
    bool isParent = false;      // "isLeaf" is anything but "1"
    QList<WorkBenchMenuNode> children;
    QMap<int, WorkBenchMenuNode> childrenByOrder;
    int orderIndex = 0;         // position in the server's array
    QString text1;
};

// All menu entries of one role, flat, keyed by menuId.
class WorkBenchMenuTree
{
public:
    // Adds or replaces one node per element; the parent relation stays in
    // parentId. Returns the number of elements, or -1 (nodes unchanged) when
    // the value is not an array or an element cannot be read.
    int parseMenuArray(const Json::Value &array);

    QString text1;
    QString text2;
    QMap<QString, WorkBenchMenuNode> nodes;
    QString text3;
};
