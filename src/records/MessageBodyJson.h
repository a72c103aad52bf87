#pragma once

#include <cstddef>
#include <cstring>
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
// Cuts a peer's body to the default bounds of outside text (DefaultCuts) but for the message's
// own text ("t", and a merged message's bodies "bd"), which keeps
// OutsideBounds::kServerMessageBodyChars; what it cut is logged once.
void cutToDefaults(Json::Value &root);
// parse into a value nobody else holds: on failure it is left half-filled.
bool parseInto(const QString &text, Json::Value &fresh);
// parse, then requires an object holding at least one of keys.
bool parseObject(const QString &text, Json::Value &root, std::initializer_list<const char *> keys);
// True when no array or object lies more than limit levels deep (the root is level 1).
bool withinDepth(const Json::Value &root, int limit);
// True when value is an object holding at least one of keys.
bool hasAnyKey(const Json::Value &value, std::initializer_list<const char *> keys);

// The members of one object, walked once, for a reader that asks for several keys: a key
// is found among them by its length and bytes, where a search of jsoncpp's tree would
// build and compare whole keys at every level. Keeps pointers into the object.
class Members
{
public:
    explicit Members(const Json::Value &object);
    // The member's value, or the null value when there is no such member (as operator[]).
    template <std::size_t N>
    const Json::Value &operator[](const char (&key)[N]) const
    {
        const Json::Value *value = find(key, N - 1);
        return value ? *value : Json::Value::nullSingleton();
    }
    bool hasAny(std::initializer_list<const char *> keys) const;

private:
    struct Member
    {
        const char *name;
        std::size_t size;
        const Json::Value *value;
    };
    static constexpr std::size_t kKept = 16;

    const Json::Value *find(const char *key, std::size_t size) const
    {
        if (!m_kept)
            return m_object.find(key, key + size);
        for (std::size_t i = 0; i < m_count; ++i) {
            const Member &member = m_members[i];
            if (member.size == size && std::memcmp(member.name, key, size) == 0)
                return member.value;
        }
        return nullptr;
    }

    const Json::Value &m_object;
    Member m_members[kKept];
    // Larger objects are searched in the object itself.
    std::size_t m_count = 0;
    bool m_kept = true;
};

QString toQString(const Json::Value &value);    // asString, from UTF-8
Json::Value fromQString(const QString &text);   // UTF-8 JSON string
// toQString of the member key of object; a missing key reads as "".
QString textOf(const Json::Value &object, const char *key);
template <std::size_t N>
QString textOf(const Members &members, const char (&key)[N])
{
    return toQString(members[key]);
}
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
    cutToDefaults(root);
    try {
        Record copy = record;
        fill(static_cast<const Json::Value &>(root), copy);
        record = std::move(copy);
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

// read, for a fill that takes the object's Members.
template <typename Record, typename Fill>
bool readMembers(Record &record, const QString &text, std::initializer_list<const char *> keys, Fill fill)
{
    Json::Value root;
    if (!parseInto(text, root) || !root.isObject())
        return false;
    cutToDefaults(root);
    const Members members(root);
    if (!members.hasAny(keys))
        return false;
    try {
        Record copy = record;
        fill(members, copy);
        record = std::move(copy);
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

} // namespace BodyJson
