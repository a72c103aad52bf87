/*
 * Copies a storage answer into the record, from text or from an already parsed object; the text
 * form parses and then hands over to the other. Each call overwrites only the groups of fields it
 * reads, so a record reused over several steps carries earlier values forward.
 */
#include "records/HttpResponseData.h"

#include "records/ServiceJson.h"

HttpResponseData HttpResponseData::fromJson(const QString &json, bool *ok)
{
    Json::Value root;
    const bool parsed = ServiceJson::parseObject(json, &root);
    if (ok)
        *ok = parsed;
    return fromJson(parsed ? &root : nullptr);
}

HttpResponseData HttpResponseData::fromJson(const Json::Value *answer)
{
    // Declared here, these hide other files' helpers of the same names in a batched build.
    using ServiceJson::member;
    using ServiceJson::text;
    using ServiceJson::toBool;
    using ServiceJson::toInt;

    // An unusable answer is read as this null value, so one path serves both cases.
    static const Json::Value none;
    const bool parsed = answer && answer->isObject();
    const Json::Value &root = parsed ? *answer : none;
    const Json::Value &data = member(root, "data");
    // An object without "data", or with a null one, skips this block and keeps the earlier data
    // texts.
    if (!parsed || !data.isNull()) {
        needUpload = text(data, "needUpload");
        uploadUrl = text(data, "uploadUrl");
        userId = text(data, "userId");
        fileId = text(data, "fileId");
        folderId = text(data, "folderId");
        fileUrl = text(data, "fileUrl");
        dataUrl = text(data, "url");
        range = text(data, "range");
        dataNeedUpload = text(data, "needUpload");
        uploadIp = text(data, "uploadIp");
        dataRequestId = text(data, "requestId");
        dataSalAccessKeyId = text(data, "salAccessKeyId");
        callbackUri = text(data, "callbackUri");
        bucketName = text(data, "bucketName");
    }

    code = toInt(root, "code");
    requestId = text(root, "requestId");
    url = text(root, "url");
    isQmoss = toBool(root, "isQmoss");
    // The flag just read picks which credential fields are filled; those of the other branch stay
    // as they were.
    if (isQmoss) {
        authorization = text(root, "authorization");
        date = text(root, "date");
    } else {
        salAccessKeyId = text(root, "salAccessKeyId");
        callbackuri = text(root, "callbackuri");
    }
    return *this;
}
