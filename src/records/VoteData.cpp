/*
 * Writes the title and objectId of the vote options, in list order, as an indented JSON array; an
 * empty list leaves the value null.
 */
#include "records/VoteData.h"

#include <json/json.h>

#include "records/MessageBodyJson.h"
#include "records/StyledJson.h"

QString voteOptionsToJson(const QList<VoteOptionData> &options)
{
    Json::Value root;   // null until the first option makes it an array
    for (const VoteOptionData &option : options) {
        Json::Value entry;
        entry["title"] = BodyJson::fromQString(option.title);
        entry["objectId"] = BodyJson::fromQString(option.objectId);
        root.append(entry);
    }
    return StyledJson::write(root);
}
