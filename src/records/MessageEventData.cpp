#include "records/MessageEventData.h"

#include <json/json.h>

#include "records/MessageBodyJson.h"

void GroupMemberItem::parseJson(const Json::Value &item)
{
    id = BodyJson::toQString(item["id"]);
    n = BodyJson::toQString(item["n"]);
    p = BodyJson::toQString(item["p"]);
    const Json::Value &state = item["s"];
    if (state.isInt())
        s = state.asInt();
    else if (state.isBool())
        s = state.asBool() ? 1 : 0;
    spareNumber = 0;
}
