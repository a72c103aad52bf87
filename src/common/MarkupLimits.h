#pragma once

#include <QByteArray>
#include <QString>

// Nesting bounds for markup that comes from outside. Deeper input is refused before any
// reader that recurses (DOM builders, the rich-text parser) sees it.
class MarkupLimits
{
public:
    static constexpr int kMaxDepth = 256;

    // Element nesting of an XML text, read without recursion. Input that turns out not to
    // be well-formed still counts up to where it breaks.
    static bool xmlWithinDepth(const QString& text, int limit = kMaxDepth);
    static bool xmlWithinDepth(const QByteArray& data, int limit = kMaxDepth);

    // Tag nesting of an HTML text as a lenient parser would see it: void and self-closed
    // elements, comments and declarations open nothing; a stray end tag closes nothing.
    static bool htmlWithinDepth(const QString& text, int limit = kMaxDepth);

    // Markup from outside that is laid out as rich text: within the nesting bound, at most
    // kMaxElements elements and kMaxChars characters, and no table (the rich-text layout
    // of tables grows far faster than their size).
    static constexpr int kMaxElements = 1000;
    static constexpr int kMaxChars = 64 * 1024;
    static bool htmlWithinBounds(const QString& text);

private:
    MarkupLimits() = delete;
};
