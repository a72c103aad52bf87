#pragma once

#include "LoopbackServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <json/json.h>

// The business-error records that a beacon double received at path, in order: each
// upload carries a base64url list of records inside its "businessError_json_data".
inline QList<Json::Value> businessErrorRecords(const QList<LoopbackRequest>& requests, const QString& path)
{
    QList<Json::Value> records;
    for (const LoopbackRequest& request : requests) {
        if (request.path != path.toLatin1())
            continue;
        Json::Value document;
        Json::Value list;
        const QString json = request.params.value(QStringLiteral("businessError_json_data"));
        if (!Json::Reader().parse(json.toStdString(), document))
            continue;
        const QByteArray listText = QByteArray::fromBase64(
            QByteArray::fromStdString(document["businessDataList"].asString()), QByteArray::Base64UrlEncoding);
        if (Json::Reader().parse(listText.toStdString(), list))
            for (const Json::Value& record : list)
                records << record;
    }
    return records;
}
