#include "records/MessageEventData.h"

#include <json/json.h>

#include "records/MessageBodyJson.h"

bool GroupMemberItem::parseJson(const Json::Value &item)
{
    // Read into a copy: a value of the wrong kind leaves the entry as it was.
    GroupMemberItem read = *this;
    try {
        if (!item.isNull() && !item.isObject())
            return false;
        read.id = BodyJson::toQString(item["id"]);
        read.n = BodyJson::toQString(item["n"]);
        read.p = BodyJson::toQString(item["p"]);
        const Json::Value &state = item["s"];
        if (state.isInt())
            read.s = state.asInt();
        else if (state.isBool())
            read.s = state.asBool() ? 1 : 0;
    } catch (const Json::Exception &) {
        return false;
    }
    read.spareNumber = 0;
    *this = std::move(read);
    return true;
}
