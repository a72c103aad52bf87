/*
 * Builds the record of one failed service call and turns it into the JSON object that reports it,
 * stamped with the time of construction, not of conversion.
 */
#include "http/BusinessErrorRecord.h"

#include "http/HttpMonitorRecord.h"

namespace {

// toStdString gives UTF-8, and an unset QString becomes an empty string, so toJson writes its key
// even then.
Json::Value jsonText(const QString& text)
{
    return Json::Value(text.toStdString());
}

} // namespace

BusinessErrorRecord::BusinessErrorRecord()
    : logTime(HttpMonitorRecord::currentTimeText()), errorType(QStringLiteral("1"))
{
}

void BusinessErrorRecord::clear() {}

Json::Value BusinessErrorRecord::toJson() const
{
    Json::Value json(Json::objectValue);
    json["logTime"] = jsonText(logTime);
    json["module"] = jsonText(module);
    json["activityName"] = jsonText(activityName);
    json["errorInterface"] = jsonText(errorInterface);
    json["errorCode"] = jsonText(errorCode);
    json["errorDetail"] = jsonText(errorDetail);
    json["cost"] = Json::Value(cost);
    json["status"] = Json::Value(status);
    json["quib_trace_id"] = jsonText(traceId);
    json["errorType"] = jsonText(errorType);
    return json;
}
