/*
 * Unpacks uploaded records from two layers, a JSON document in a request parameter and a base64url
 * JSON list inside it.
 */
#include "BeaconRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

QList<QJsonObject> businessErrorRecords(const QList<LoopbackRequest>& requests, const QByteArray& path)
{
    QList<QJsonObject> records;
    for (const LoopbackRequest& request : requests) {
        if (request.path != path)
            continue;
        // Text that does not parse gives an empty document, and with it an empty list, so such a
        // request adds nothing.
        const QJsonObject document =
            QJsonDocument::fromJson(request.params.value(QStringLiteral("businessError_json_data")).toUtf8()).object();
        const QByteArray listText = QByteArray::fromBase64(
            document.value(QStringLiteral("businessDataList")).toString().toLatin1(), QByteArray::Base64UrlEncoding);
        const QJsonArray list = QJsonDocument::fromJson(listText).array();
        for (const QJsonValue& record : list)
            records << record.toObject();
    }
    return records;
}
