#pragma once

#include <QString>

// One workbench role of the user.
struct RoleInfo
{
    QString rid;
    QString rname;
};
