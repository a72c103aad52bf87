#pragma once

#include "records/ServiceNumData.h"

#include <QList>
#include <QString>

// The workgroups of the customer-service channels ("cs_workgroup"). A workgroup id is
// stored under one channel only.
class DBWorkgroup
{
public:
    static void deleteWorkgroupByChannel(const QString& channelId);
    // Inserts the workgroups under channelId (their own channel field is not used).
    static void saveWorkgroup(const QString& channelId, const QList<CSWorkGroupData>& workgroups);
    static QList<CSWorkGroupData> getWorkgroupByChannel(const QString& channelId);
};
