#pragma once

#include <QString>

// One file transfer for the file-transfer clients: what to send or fetch and
// where. Callers fill it, call setRequestType and hand it over by value.
class HttpRequestData
{
public:
    // Stores the type; upload (1, 2, 3, 9, 13), object download (4, 5, 6, 14)
    // and cloud link (10) also get their endpoint in url, other types keep it.
    void setRequestType(int type);

    int requestType = 0;
    QString localPath;
    QString fileName;
    QString fileSha1;
    QString spareText1;
    QString fileSize;       // bytes, decimal
    int spareNumber = 0;
    QString resultKey;      // handed back with the result
    QString url;
    int resultIndex = 0;    // handed back with the result
    QString sender;
    QString receiver;
    QString objectId;
    bool isThumbnail = false;
    QString spareText2;
    bool resume = false;
    qint64 resumeOffset = 0;
    // 4: user id (type 10); 7: user id (pictures); 8, 9: session id and
    // sequence (types 4, 6, 14); 10: handed back with the result.
    QString params[11];
};
