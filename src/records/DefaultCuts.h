#pragma once

#include "constants/OutsideBounds.h"

#include <QString>

#include <string>
#include <vector>

namespace Json {
class Value;
}

// Deny by default for outside text on its way to a view: every text is cut to
// OutsideBounds::kAnswerTextChars characters and every list to kAnswerListElements elements,
// unless its reader names a longer bound for that field. The gate of service answers, the
// readers of message bodies and the reader of plugin payloads all cut through here.
namespace DefaultCuts {

// A field its reader keeps past the default: keys is the path of member names that ends at it
// (array elements add no key; "*" stands for any name), matched against the end of the
// field's own path; bound is in characters for a text, elements for a list.
struct Field
{
    enum Kind { Text, List };
    Kind kind;
    std::vector<std::string> keys;
    qint64 bound;
};
using Fields = std::vector<Field>;

// What a reading cut, for its one log line.
struct Counts
{
    qint64 texts = 0;
    qint64 elements = 0;
};

// Cuts the texts and arrays of root to the default bounds but for fields. An object's members
// are read by name and kept; a reader that walks them cuts them itself.
void cutJson(Json::Value* root, const Fields* fields, Counts* counts);

// Characters of a text of `units` UTF-16 units kept under bound: a surrogate pair is never
// split. Inline, for readers that stand alone (the plugin payload reader).
inline int keptUnits(const QChar* text, qint64 units, qint64 bound)
{
    if (units <= bound)
        return int(units);
    int kept = int(bound);
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return kept;
}

// Cuts text to bound characters; true when it cut.
inline bool cutText(QString& text, qint64 bound = OutsideBounds::kAnswerTextChars)
{
    if (text.size() <= bound)
        return false;
    text.truncate(keptUnits(text.constData(), text.size(), bound));
    return true;
}

} // namespace DefaultCuts
