/*
 * Reads an interactive message's JSON into lists of text items and pictures, and joins the content
 * texts into plain text. Three of the lists share one reader, told by a flag whether an item
 * without an event still counts as clickable. Items are appended, so parsing into a filled record
 * adds to its lists.
 */
#include "records/InteractiveMsgData.h"

#include "records/MessageBodyJson.h"

using BodyJson::toQString;

namespace {

bool hasMembers(const Json::Value &value)
{
    // An empty object counts as absent, so "event": {} gives an item no click event.
    return value.isObject() && value.size() > 0;
}

// Linked items count as clickable with or without an event of their own.
InteractiveItem readItem(const Json::Value &element, bool linked)
{
    InteractiveItem item;
    item.text = toQString(element["text"]);
    const Json::Value &event = element["event"];
    if (hasMembers(event)) {
        item.type = toQString(event["type"]);
        item.url = toQString(event["url"]);
        item.sendText = toQString(event["sendText"]);
        item.hasEvent = true;
    } else {
        item.hasEvent = linked;
    }
    return item;
}

void appendItems(const Json::Value &root, const char *key, bool linked, QList<InteractiveItem> &list)
{
    for (const Json::Value &element : BodyJson::arrayMember(root, key))
        list.append(readItem(element, linked));
}

} // namespace

bool InteractiveMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"tp", "content", "hint", "linkedList", "rList"},
                          [](const Json::Value &root, InteractiveMsgData &r) {
        // asInt would throw on text; with this check such a tp is passed over and the former value
        // stays.
        if (root["tp"].isInt())
            r.tp = root["tp"].asInt();
        appendItems(root, "content", false, r.content);
        appendItems(root, "hint", false, r.hint);
        appendItems(root, "linkedList", true, r.linkedList);
        // The body's own content items stay; a picture entry's content is not kept.
        for (const Json::Value &element : BodyJson::arrayMember(root, "rList")) {
            // An entry without "img" still adds a picture, with empty src and alt, so rList keeps
            // the number and order of the entries.
            InteractivePicture picture;
            const Json::Value &img = element["img"];
            if (hasMembers(img)) {
                picture.src = toQString(img["src"]);
                picture.alt = toQString(img["alt"]);
            }
            r.rList.append(picture);
        }
    });
}

QString InteractiveMsgData::plainText() const
{
    QString text;
    for (const InteractiveItem &item : content)
        text += item.text;
    return text;
}
