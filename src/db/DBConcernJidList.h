#pragma once

#include <QString>

// Per user: the followed contacts (JIDs joined by ",") and the time of their last sync.
class DBConcernJidList
{
public:
    // Empty when there is no row.
    static QString getConcernJids(const QString& uid);
    // "0" when there is no row or the stored time is empty.
    static QString getLastTime(const QString& uid);
    // Inserts the row; fails (and logs) when it exists.
    static void saveTimeAndJids(const QString& uid, const QString& lastTime, const QString& jids);
    // Updates the row, or inserts it when it is missing.
    static void updateTimeAndJids(const QString& uid, const QString& lastTime, const QString& jids);
};
