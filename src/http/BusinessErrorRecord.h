#pragma once

#include <QString>

#include <json/json.h>

// One failed service call, classified by the service's code or by a code of the client's
// own making. Request objects fill it and hand it to CMonitorLogProxy::addBusinessError.
class BusinessErrorRecord
{
public:
    BusinessErrorRecord();

    // Leaves the record as it is: request objects call it after handing it over.
    void clear();
    // One object with the ten keys; cost and status as integers, the rest as strings.
    Json::Value toJson() const;

    QString logTime;
    QString module;
    QString activityName;
    QString errorInterface;
    QString errorCode;
    QString errorDetail;
    qint32 cost = 0;
    qint32 status = 3;
    QString traceId;
    QString errorType;
};
