#pragma once

#include <QString>

// The ding synchronisation mark: the "all_dingsession" row of "dingmsglasttime".
class DBDingLastTime
{
public:
    // "-1" while the row is missing or empty.
    static QString getLastTime();
    // Inserts the row; fails (and logs) when it exists.
    static void saveLastTime(const QString& strLastTime);
    // Updates the row, or inserts it when it is missing.
    static void updateLastTime(const QString& strLastTime);
};
