#pragma once

#include "common/IMessageLookup.h"

// Answers the foundation's reads of a stored agent message by id from the open agent
// database. Registered with CommonFun::setAgentMessageLookup while that file is open.
class DBAgentMessageLookup : public IMessageLookup
{
public:
    static DBAgentMessageLookup* instance();

    DBMessageSave messageById(const QString& id) override;
};
