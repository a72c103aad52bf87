#include "records/MessageData.h"

bool MessageData::hasServiceContent() const
{
    // Type 39 reuses the service body for something else.
    return chatType == 2 && messageType != 39 && !serviceMsg.serviceCode.isEmpty();
}

bool MessageData::operator==(const MessageData &other) const
{
    return relatedId == other.relatedId && msgId == other.msgId;
}
