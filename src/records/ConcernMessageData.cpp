/*
 * Builds message records from one page of JSON in a local list that reaches the caller only after
 * the last element has passed, so one bad element leaves the caller's list unchanged.
 */
#include "records/ConcernMessageData.h"

#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

bool readConcernMessageList(const Json::Value& root, AnswerCut& cut, int asked, const char* writerKey, const char* timeKey,
                            const char* burnKey, QList<ConcernMessageData>* list)
{
    const Json::Value& data = ServiceJson::member(root, "data");
    if (!data.isNull() && !data.isArray())
        return false;
    QList<ConcernMessageData> read;
    for (const Json::Value& item : cut.first(data, asked)) {
        if (!item.isObject())
            return false;
        ConcernMessageData message;
        message.strUserId = ServiceJson::text(item, writerKey);
        message.strSessionId = ServiceJson::text(item, "sessionId");
        message.nSeq = ServiceJson::toInt64(item, "seq");
        message.nTimeStamp = ServiceJson::toInt64(item, timeKey);
        message.strBody = ServiceJson::text(item, "body");
        message.strRead = QString::number(ServiceJson::toInt(item, "read"));
        message.strTop = QString::number(ServiceJson::toInt(item, "top"));
        message.strSubType = ServiceJson::text(item, "subType");
        // The null test comes first, so a page without a burn key never looks one up and its
        // messages stay unflagged.
        message.bBurnAfterRead = burnKey && ServiceJson::toBool(item, burnKey);
        read << message;
    }
    // The new page replaces what the list held; a null list makes the call a mere check.
    if (list)
        *list = read;
    return true;
}
