#pragma once

#include <QString>

#include "records/DBMessageSave.h"

// A store that answers a stored message by its id. The message database and the
// customer-service database implement it and register themselves with
// CommonFun::setMessageLookup / CommonFun::setAgentMessageLookup, so the foundation
// reads them without linking upward.
class IMessageLookup
{
public:
    virtual ~IMessageLookup() = default;

    // The stored message with that id; a default record when there is none.
    // Called on the caller's thread.
    virtual DBMessageSave messageById(const QString& id) = 0;
};
