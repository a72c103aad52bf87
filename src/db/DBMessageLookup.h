#pragma once

#include "common/IMessageLookup.h"

// Answers the foundation's reads of a stored message by id from the open message database.
// Registered with CommonFun::setMessageLookup while the message file is open.
class DBMessageLookup : public IMessageLookup
{
public:
    static DBMessageLookup* instance();

    DBMessageSave messageById(const QString& id) override;
};
