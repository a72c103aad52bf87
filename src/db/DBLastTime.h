#pragma once

#include <QString>

// Synchronisation marks of the basic-data database: one row of "last_time" per key, the
// value as text. Time marks read "-1" while missing or empty; version marks read 0.
class DBLastTime
{
public:
    // Inserts the "all_session" mark; fails (and logs) when it exists.
    static void saveLastTime(const QString& strLastTime);
    // Updates the "all_session" mark, or inserts it when it is missing.
    static void updateLastTime(const QString& strLastTime);
    static QString getLastTime();

    static void updateLatestGroupTime(const QString& strLatestTime);
    static QString getLatestGroupTime();
    static bool isExistLatestGroupTime();

    static void updateLatestSessionSettingTime(const QString& strLatestTime);
    static QString getLatestSessionSettingTime();
    static bool isExistLatestSessionSettingTime();

    static void saveMyBlackListVersion(qint64 version);
    static qint64 getMyBlackListVersion();
    static void saveMyFavRoomsVersion(qint64 nVersion);
    static qint64 getMyFavRoomsVersion();
    static void saveMyDuuMsgVersion(qint64 version);
    static qint64 getMyDuuMsgVersion();
};
