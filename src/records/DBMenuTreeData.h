#pragma once

#include <QString>

// One stored node of a workbench function's menu tree; the function is kept beside it.
class DBMenuTreeData
{
public:
    QString id;
    QString name;
    QString parentid;
    QString url;
    bool isleaf = false;
    int orderindex = 0;
};
