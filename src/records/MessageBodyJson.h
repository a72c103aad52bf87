#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <QString>

#include <json/json.h>

// Shared pieces of the message-body codecs. The conversions throw jsoncpp's
// exceptions for values of a kind they cannot convert; readers catch them.
namespace BodyJson {

// Parses text (comments allowed). False when it is not JSON.
bool parse(const QString &text, Json::Value &root);
// parse, then requires an object holding at least one of keys.
bool parseObject(const QString &text, Json::Value &root, std::initializer_list<const char *> keys);
// True when no array or object lies more than limit levels deep (the root is level 1).
bool withinDepth(const Json::Value &root, int limit);
// True when value is an object holding at least one of keys.
bool hasAnyKey(const Json::Value &value, std::initializer_list<const char *> keys);

QString toQString(const Json::Value &value);    // asString, from UTF-8
Json::Value fromQString(const QString &text);   // UTF-8 JSON string
// toQString of the member key of object; a missing key reads as "".
QString textOf(const Json::Value &object, const char *key);
// The member key of object when it is an array or missing (null); throws
// for any other kind.
const Json::Value &arrayMember(const Json::Value &object, const char *key);

// One line, keys in ascending order, no blanks, no trailing line feed.
QString write(const Json::Value &root);

// Reads text into record through fill(root, copy): the record changes only
// when the text is an object with one of keys and fill does not throw.
template <typename Record, typename Fill>
bool read(Record &record, const QString &text, std::initializer_list<const char *> keys, Fill fill)
{
    Json::Value root;
    if (!parseObject(text, root, keys))
        return false;
    try {
        Record copy = record;
        fill(static_cast<const Json::Value &>(root), copy);
        record = std::move(copy);
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

} // namespace BodyJson
