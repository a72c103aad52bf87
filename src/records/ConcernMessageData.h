#pragma once

#include <QString>

// One message of the followed or the @-me list.
class ConcernMessageData
{
public:
    QString strExtra1;
    QString strUserId;      // the writer
    QString strSessionId;
    qint64 nSeq = 0;
    qint64 nTimeStamp = 0;  // as the server gives it
    QString strExtra2;
    QString strBody;
    QString strRead;        // the read flag in decimal
    QString strTop;         // the top flag in decimal
    QString strSubType;
    bool bBurnAfterRead = false;
};

#include <QList>

#include <json/json.h>

class AnswerCut;

// Reads the "data" array of a followed or @-me page: the writer from writerKey, the time
// from timeKey, the burn flag only when burnKey is given. A missing "data" is an empty
// page; false when "data" is no array or holds anything but objects. At most the asked
// messages are read; cut notes the rest.
bool readConcernMessageList(const Json::Value& root, AnswerCut& cut, int asked, const char* writerKey, const char* timeKey,
                            const char* burnKey, QList<ConcernMessageData>* list);
