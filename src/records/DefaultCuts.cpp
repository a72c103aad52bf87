/*
 * Shortens over-long texts and arrays of a parsed JSON document in place. The walk goes down from
 * the root through arrays and objects, keeping the member names passed on the way, and looks up a
 * field's own bound only when a value exceeds the default. What was cut is counted in the walker
 * and added to the caller's counts at the end.
 */
#include "records/DefaultCuts.h"

#include <json/json.h>

namespace DefaultCuts {

namespace {

// The walk of a parsed document that cuts what passes its bounds. The path is the member
// names from the root to the value at hand, pointing into the document.
struct Cutter
{
    const Fields* fields = nullptr;
    Counts counts;
    struct Key
    {
        const char* begin;
        const char* end;
    };
    std::vector<Key> path;

    qint64 boundOf(Field::Kind kind, qint64 fallback) const
    {
        if (!fields)
            return fallback;
        // The first matching entry wins, so a narrower one must stand before one with "*". Keys
        // are compared with the tail of the path: for keys body, t and the path data, body, t the
        // offset is 3 - 2 = 1.
        for (const Field& field : *fields) {
            if (field.kind != kind || field.keys.size() > path.size())
                continue;
            bool same = true;
            const size_t offset = path.size() - field.keys.size();
            for (size_t i = 0; same && i < field.keys.size(); ++i) {
                const std::string& key = field.keys[i];
                const Key& at = path[offset + i];
                same = key == "*" || key.compare(0, std::string::npos, at.begin, size_t(at.end - at.begin)) == 0;
            }
            if (same)
                return field.bound;
        }
        return fallback;
    }

    void cutText(Json::Value& value)
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        // A text never has more characters than bytes, so a byte length within the default settles
        // the matter without counting.
        if (!value.getString(&begin, &end) || end - begin <= OutsideBounds::kAnswerTextChars)
            return;
        const qint64 bound = boundOf(Field::Text, OutsideBounds::kAnswerTextChars);
        if (end - begin <= bound)
            return;
        // Characters, not bytes: the cut falls before the lead byte of the first one past it.
        qint64 characters = 0;
        const char* at = begin;
        for (; at != end; ++at) {
            // Bytes of the form 10xxxxxx continue a character. With bound 2, the bytes 61 C3 A9 62
            // are cut before 62, which keeps three bytes.
            if ((static_cast<unsigned char>(*at) & 0xC0) != 0x80 && ++characters > bound)
                break;
        }
        if (at == end)
            return;
        ++counts.texts;
        value = Json::Value(begin, at);
    }

    void walk(Json::Value& value)
    {
        if (value.isString()) {
            cutText(value);
        } else if (value.isArray()) {
            if (value.size() > Json::ArrayIndex(OutsideBounds::kAnswerListElements)) {
                const qint64 bound = boundOf(Field::List, OutsideBounds::kAnswerListElements);
                if (value.size() > bound) {
                    counts.elements += value.size() - bound;
                    // Shrunk before the descent, so dropped elements are not walked and their
                    // texts are not counted.
                    value.resize(Json::ArrayIndex(bound));
                }
            }
            for (Json::Value& element : value)
                walk(element);
        } else if (value.isObject()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                Key key{nullptr, nullptr};
                key.begin = it.memberName(&key.end);
                path.push_back(key);
                walk(*it);
                path.pop_back();
            }
        }
    }
};

} // namespace

void cutJson(Json::Value* root, const Fields* fields, Counts* counts)
{
    if (!root)
        return;
    Cutter cutter;
    cutter.fields = fields;
    cutter.walk(*root);
    if (counts) {
        counts->texts += cutter.counts.texts;
        counts->elements += cutter.counts.elements;
    }
}

} // namespace DefaultCuts
