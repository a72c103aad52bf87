/*
 * Measures how deep markup nests, and for HTML also how many elements it has and whether it holds
 * tables, without building a tree. XML goes through a stream reader while open elements are
 * counted. HTML goes through one forward scan, htmlWithin(), which the two public HTML checks
 * steer by the bounds they fill in. The answer is false as soon as a bound is passed.
 */
#include "common/MarkupLimits.h"

#include <QXmlStreamReader>

namespace {

bool readerWithinDepth(QXmlStreamReader& reader, int limit)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > limit)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A reader error also ends the loop, so malformed XML that stayed within the limit up to there
    // yields true: this is no test of well-formedness.
    return true;
}

bool isVoidElement(const QStringRef& name)
{
    static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img",
                                        "input", "link", "meta", "param", "source", "track",
                                        "wbr"};
    for (const char* v : kVoid) {
        if (name.compare(QLatin1String(v), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isNameChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_')
           || ch == QLatin1Char(':');
}

// End of the tag opened at from: the first ">" outside quotes, or the text's end.
int tagEnd(const QString& text, int from)
{
    // Null means outside quotes. Only the same mark closes a quote, so the ">" in title="a>b" does
    // not end the tag.
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char('>')) {
            return i;
        }
    }
    return text.size();
}

} // namespace

bool MarkupLimits::xmlWithinDepth(const QString& text, int limit)
{
    QXmlStreamReader reader(text);
    return readerWithinDepth(reader, limit);
}

bool MarkupLimits::xmlWithinDepth(const QByteArray& data, int limit)
{
    QXmlStreamReader reader(data);
    return readerWithinDepth(reader, limit);
}

namespace {

bool isTableElement(const QStringRef& name)
{
    static const char* const kTable[] = {"table", "tr", "td", "th", "thead", "tbody", "tfoot",
                                         "caption", "col", "colgroup"};
    for (const char* t : kTable) {
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct HtmlBounds
{
    int depth = MarkupLimits::kMaxDepth;
    int elements = -1; // no bound
    bool tables = true;
};

// The tags of an HTML text as a lenient parser would see them: void and self-closed
// elements, comments and declarations open nothing; a stray end tag closes nothing.
bool htmlWithin(const QString& text, const HtmlBounds& bounds)
{
    int depth = 0;
    int elements = 0;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const int open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0 || open + 1 >= size)
            break;
        const QChar next = text.at(open + 1);
        if (text.midRef(open, 4) == QLatin1String("<!--")) {
            const int close = text.indexOf(QLatin1String("-->"), open + 4);
            i = close < 0 ? size : close + 3;
            continue;
        }
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            i = tagEnd(text, open + 2) + 1;
            continue;
        }
        if (next == QLatin1Char('/')) {
            if (depth > 0)
                --depth;
            i = tagEnd(text, open + 2) + 1;
            continue;
        }
        // A "<" before anything but a letter is plain text here, as in "a < b"; the scan resumes
        // right after it, so a tag that follows closely is still seen.
        if (!next.isLetter()) {
            i = open + 1;
            continue;
        }
        int nameEnd = open + 1;
        while (nameEnd < size && isNameChar(text.at(nameEnd)))
            ++nameEnd;
        const QStringRef name = text.midRef(open + 1, nameEnd - open - 1);
        if (!bounds.tables && isTableElement(name))
            return false;
        // Void elements count here too; with a bound of 1000 the 1001st start tag fails. A
        // negative bound skips the counting.
        if (bounds.elements >= 0 && ++elements > bounds.elements)
            return false;
        const int end = tagEnd(text, nameEnd);
        // In "<br/>" the name stops at the slash and end is the ">" after it, so the character
        // before end is the slash. A tag that never closes has end equal to size.
        const bool selfClosed = end < size && text.at(end - 1) == QLatin1Char('/');
        // The increment comes last, so only elements left open deepen the count: with a bound of
        // 2, "<b><i><u>" fails at the third tag.
        if (!selfClosed && !isVoidElement(name) && ++depth > bounds.depth)
            return false;
        i = end + 1;
    }
    return true;
}

} // namespace

bool MarkupLimits::htmlWithinDepth(const QString& text, int limit)
{
    HtmlBounds bounds;
    bounds.depth = limit;
    return htmlWithin(text, bounds);
}

bool MarkupLimits::htmlWithinBounds(const QString& text)
{
    // Checked first, so the scan below never runs over more than 65536 characters.
    if (text.size() > kMaxChars)
        return false;
    HtmlBounds bounds;
    bounds.elements = kMaxElements;
    bounds.tables = false;
    return htmlWithin(text, bounds);
}
