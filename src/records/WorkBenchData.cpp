/*
 * Reads the server's menu array into a flat map of nodes and hangs nodes under a parent in order.
 * Parsing does not build the tree: it fills parentId and orderIndex, and addChild is a separate
 * step that uses orderIndex as its key.
 */
#include "records/WorkBenchData.h"

#include <json/json.h>

#include "records/StyledJson.h"

void WorkBenchMenuNode::addChild(const WorkBenchMenuNode &child)
{
    // Both containers hold copies, so later changes to child are not seen here.
    childrenByOrder[child.orderIndex] = child;
    children = childrenByOrder.values();
}

int WorkBenchMenuTree::parseMenuArray(const Json::Value &array)
{
    if (array.isNull())
        return 0;
    if (!array.isArray())
        return -1;
    if (array.empty())
        return 0;
    try {
        // Works on a copy, so an exception halfway leaves nodes as they were. Nodes from earlier
        // calls that the array does not mention are kept.
        QMap<QString, WorkBenchMenuNode> read = nodes;
        for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
            const Json::Value &entry = array[i];
            WorkBenchMenuNode node;
            node.menuId = StyledJson::text(entry, "menuId");
            node.menuResourceName = StyledJson::text(entry, "menuResourceName");
            node.parentId = StyledJson::text(entry, "parentId");
            node.menuResourceUrl = StyledJson::text(entry, "menuResourceUrl");
            node.functionId = StyledJson::text(entry, "functionId");
            node.orderIndex = int(i);
            node.isParent = StyledJson::text(entry, "isLeaf") != QLatin1String("1");
            // With a repeated menuId the later element wins, though the returned size counts both.
            read[node.menuId] = node;
        }
        nodes.swap(read);
        return int(array.size());
    } catch (const Json::Exception &) {
        return -1;
    }
}
