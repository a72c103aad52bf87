#pragma once

#include <QString>

// One workbench role; its texts belong to the workbench plugin.
struct WorkBenchRoleData
{
    QString text1;
    QString text2;
    QString text3;
    QString text4;
};
