/*
 * Forwards message reads by id to DBMessage through one object shared process-wide.
 */
#include "db/DBMessageLookup.h"

#include "db/DBMessage.h"

DBMessageLookup* DBMessageLookup::instance()
{
    static DBMessageLookup lookup;
    return &lookup;
}

DBMessageSave DBMessageLookup::messageById(const QString& id)
{
    return DBMessage::findMessageById(id);
}
