#pragma once

#include "records/SessionData.h"

#include <QMap>
#include <QString>

// The sessionsetting table: sessions pinned to the top or silenced. A row lives only while
// one of its flags is set; flags are stored as "T"/"F" and only "T" reads as true.
class DBSessionSetting
{
public:
    // Inserts, or updates the existing row; both flags false deletes the row instead.
    static void saveSettingData(const SessionSettingData& settingData);
    // Updates, or inserts a missing row; both flags false deletes the row instead.
    static void updateSettingData(const SessionSettingData& sessionSettingData);
    static void deleteSessionSetting(const QString& strSessionJid);

    // A default record for an empty JID or a missing row.
    static SessionSettingData getSettingData(const QString& strSessionJid);
    static QMap<QString, SessionSettingData> getAllSettingData();
    static bool hasSettingData();
};
