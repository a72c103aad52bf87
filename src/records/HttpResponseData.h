#pragma once

#include <QString>

#include <json/json.h>

// The result of one object-storage transfer step, and the reader of the storage
// service's JSON answers. The transfer fills the fields that no answer carries.
class HttpResponseData
{
public:
    // Fills the fields the answer carries and returns a copy of the record. "code",
    // "isQmoss" and the root texts are read on every call; the "data" texts when the
    // answer has "data", and also when the text is no JSON object, which empties them
    // so no value of an earlier answer survives. ok (when given) tells whether the
    // text was a JSON object: an unreadable answer is no success with empty fields.
    HttpResponseData fromJson(const QString &json, bool *ok = nullptr);
    // The same for an answer already parsed (the answer gate's object); null reads as a
    // text that is no JSON object.
    HttpResponseData fromJson(const Json::Value *root);

    QString resultCode;         // outcome code as text, empty on success
    QString errorMsg;           // failure text, empty on success
    QString needUpload;         // "true" / "false" as the service sends it
    QString uploadUrl;
    QString userId;
    QString fileId;
    QString folderId;
    QString uploadRequestId;
    int tag = 0;                // the request's number, handed back
    QString fileUrl;
    QString dataUrl;            // "url" of "data"
    QString filePath;           // the local file written or read
    QString id;                 // the request's key, handed back
    int spareNumber = 0;
    QString fileSize;           // bytes, decimal
    QString spareText;
    int code = 0;
    bool isQmoss = false;
    QString url;
    QString requestId;
    QString salAccessKeyId;     // only read when isQmoss is false
    QString callbackuri;        // only read when isQmoss is false
    QString authorization;      // only read when isQmoss is true
    QString date;               // only read when isQmoss is true
    QString range;
    QString dataNeedUpload;     // "needUpload" of "data" again
    QString uploadIp;
    QString dataRequestId;
    QString dataSalAccessKeyId;
    QString callbackUri;        // "callbackUri" of "data"
    QString bucketName;
    QString shareFileId;
    QString extraText;          // handed back
};
