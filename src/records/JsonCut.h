#pragma once

#include <QString>

// A JSON body from outside cut before it is parsed, for a view that shows only its start: each
// array and object keeps its first elements and each string its first characters; what lies
// past a cut is passed over by a scan that builds nothing, or not read at all (endAtCutText).
// A text that is JSON stays JSON, so the body's reader parses what the view shows and no more.
namespace JsonCut {

struct Bounds
{
    // Elements of each array and members of each object kept.
    int elements = 0;
    // Characters (UTF-16 units, an escape counting as the characters it stands for) of each
    // string kept. A view that marks its own cut asks one more than it shows.
    int chars = 0;
    // The reading ends at the first string it cuts: every value after it is left out unread
    // (a preview that needs nothing past its line).
    bool endAtCutText = false;
};

// Nesting the cut follows; a deeper text comes back empty, as one that is no JSON.
constexpr int kDepth = 128;

// text cut to bounds, its comments and blanks left out, and at most bounds.chars plus 1,024
// characters per element kept in all. A text that is no JSON may come back empty or as
// something its reader refuses; never longer than text.
// ended, when given, tells whether the reading ended at a cut text (endAtCutText).
QString cut(const QString& text, const Bounds& bounds, bool* ended = nullptr);

} // namespace JsonCut
