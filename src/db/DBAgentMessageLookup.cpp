/*
 * Forwards lookups by id through one shared object to DBAgentMessage, with no state of its own.
 */
#include "db/DBAgentMessageLookup.h"

#include "db/DBAgentMessage.h"

DBAgentMessageLookup* DBAgentMessageLookup::instance()
{
    static DBAgentMessageLookup lookup;
    return &lookup;
}

DBMessageSave DBAgentMessageLookup::messageById(const QString& id)
{
    return DBAgentMessage::findMessageById(id);
}
