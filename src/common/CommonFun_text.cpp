#include "common/CommonFun.h"

#include "common/InertTextDocument.h"
#include "common/MarkupLimits.h"

#include "constants/Constants.h"
#include "constants/PinyinInitials.h"

#include <QFontMetrics>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace {

bool isIdeograph(QChar ch)
{
    return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FA5;
}

int displayUnits(QChar ch)
{
    return isIdeograph(ch) ? 2 : 1;
}

// Length in UTF-16 units of the character starting at i: a surrogate pair is kept whole
// so that no cut leaves half of it behind.
int charLength(const QString& text, int i)
{
    if (i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
        return 2;
    return 1;
}

int displayUnits(const QString& text, int i, int len)
{
    int units = 0;
    for (int k = i; k < i + len; ++k)
        units += displayUnits(text.at(k));
    return units;
}

// Shared by the script and JSON escapes; apostrophes only matter for the former.
QString escapeScriptText(const QString& text, bool escapeApostrophe)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        switch (u) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\'':
            if (escapeApostrophe)
                out += QLatin1String("\\'");
            else
                out += ch;
            break;
        default:
            // Other controls and the two Unicode line terminators end a script string.
            if (u < 0x20 || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out;
}

int advance(const QFontMetrics& metrics, const QString& text, int i, int len)
{
    if (len == 1)
        return metrics.horizontalAdvance(text.at(i));
    return metrics.horizontalAdvance(text.mid(i, len));
}

// Start of the character that ends just before position end.
int previousCharStart(const QString& text, int end)
{
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate())
        return end - 2;
    return qMax(0, end - 1);
}

// A letter or digit of a script that spaces its words (below the CJK blocks).
bool inSpacedWord(QChar ch)
{
    return ch.isLetterOrNumber() && ch.unicode() < 0x2E80;
}

// A line end that would split a word moves back after the line's last space, if it has one.
int wordBreak(const QString& text, int pos, int end)
{
    if (end <= pos || end >= text.size() || !inSpacedWord(text.at(end - 1)) || !inSpacedWord(text.at(end)))
        return end;
    // Only within the line: a search past its start would cost every line the text before it.
    for (int i = end - 1; i > pos; --i) {
        if (text.at(i) == QLatin1Char(' '))
            return i + 1;
    }
    return end;
}

// End of the longest line from pos narrower than limit, at least one character. Summed
// advances give a first guess so that long texts stay linear; the string's own width
// (shaping, fallback fonts) decides.
int lineEnd(const QString& text, int pos, const QFontMetrics& metrics, int limit)
{
    const int first = pos + charLength(text, pos);
    int end = pos;
    int sum = 0;
    while (end < text.size()) {
        const int len = charLength(text, end);
        sum += advance(metrics, text, end, len);
        if (sum >= limit && end > pos)
            break;
        end += len;
        if (sum >= limit)
            break;
    }
    auto width = [&](int e) { return metrics.horizontalAdvance(text.mid(pos, e - pos)); };
    while (end > first && width(end) >= limit)
        end = previousCharStart(text, end);
    while (end < text.size()) {
        const int next = end + charLength(text, end);
        if (width(next) >= limit)
            break;
        end = next;
    }
    return end;
}

// Common walk of the two width wrappers. countStart is 0 for breaks, 1 for lines;
// limit 0 means no limit. Returns the wrapped text; count receives the final count.
QString wrapByWidth(int width, const QString& text, const QFontMetrics& metrics, int limit,
                    int countStart, int* count, bool* cut)
{
    *count = countStart;
    *cut = false;
    if (text.isEmpty())
        return text;
    if (advance(metrics, text, 0, charLength(text, 0)) > width)
        return text;

    // Built into a new text: inserting into the old one would make long texts quadratic.
    QString out;
    out.reserve(text.size() + text.size() / 4);
    int lineWidth = 0;
    int i = 0;
    while (i < text.size()) {
        const int len = charLength(text, i);
        const int charWidth = advance(metrics, text, i, len);
        const bool lineFeed = text.at(i) == QLatin1Char('\n');
        lineWidth += charWidth;
        bool broke = false;
        if (lineFeed) {
            lineWidth = 0;
            broke = true;
        } else if (lineWidth > width && charWidth < width) {
            // The character opens the new line.
            lineWidth = charWidth;
            broke = true;
        }
        if (broke) {
            ++*count;
            if (limit != 0 && *count >= limit) {
                // The last character before the break goes too.
                out.truncate(previousCharStart(out, out.size()));
                out += QLatin1String("...");
                *cut = true;
                return out;
            }
            out += QLatin1Char('\n');
        }
        if (!lineFeed)
            out += text.midRef(i, len);
        i += len;
    }
    return out;
}

} // namespace

// The helpers below take outside text of any size: each builds its result in one pass
// (a multi-character replace moves the tail once per match).

QString CommonFun::escapeHtmlLt(const QString& text)
{
    if (!text.contains(QLatin1Char('<')))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else
            out += ch;
    }
    return out;
}

QString CommonFun::escapeHtmlAngles(const QString& text)
{
    // Same result as Qt's escaping followed by turning "&amp;" and then "&quot;" back:
    // only the angles are escaped, and a literal "&quot;" ends as a double quote.
    static const QLatin1String quotEntityTail("quot;");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (ch == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (ch == QLatin1Char('&') && text.midRef(i + 1, quotEntityTail.size()) == quotEntityTail) {
            out += QLatin1Char('"');
            i += quotEntityTail.size();
        } else {
            out += ch;
        }
    }
    return out;
}

QString CommonFun::unescapeHtml(const QString& text)
{
    // A replaced entity leaves one of < > " behind, which starts no other entity, so one
    // pass gives what the three replaces in a row give.
    static const QLatin1String entities[] = {QLatin1String("&lt;"), QLatin1String("&gt;"),
                                             QLatin1String("&quot;")};
    static const QChar characters[] = {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('"')};
    QString out;
    out.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        bool replaced = false;
        if (ch == QLatin1Char('&')) {
            for (int k = 0; k < 3; ++k) {
                if (text.midRef(i, entities[k].size()) == entities[k]) {
                    out += characters[k];
                    i += entities[k].size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += ch;
    }
    return out;
}

QString CommonFun::escapeJsString(const QString& text)
{
    return escapeScriptText(text, true);
}

QString CommonFun::toJsonString(const QString& text)
{
    return QLatin1Char('"') + escapeScriptText(text, false) + QLatin1Char('"');
}

void CommonFun::newlineToBr(QString& text)
{
    if (!text.contains(QLatin1Char('\n')))
        return;
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar ch : qAsConst(text)) {
        if (ch == QLatin1Char('\n'))
            out += QLatin1String("<br/>");
        else
            out += ch;
    }
    text = out;
}

void CommonFun::blanksToNbsp(QString& text)
{
    if (!text.contains(QLatin1String("  ")))
        return;
    QString out;
    out.reserve(text.size() + text.size() / 2);
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (text.at(i) == QLatin1Char(' ') && i + 1 < size && text.at(i + 1) == QLatin1Char(' ')) {
            out += QLatin1String("&nbsp;&nbsp;");
            ++i;
        } else {
            out += text.at(i);
        }
    }
    text = out;
}

void CommonFun::htmlToPlainText(QString& text)
{
    blanksToNbsp(text);
    // Markup nested deeper than any message needs stays as it is: the rich-text parser
    // would take quadratic time on it.
    if (MarkupLimits::htmlWithinDepth(text)) {
        InertTextDocument document;
        document.setHtml(text);
        // toPlainText would turn the non-breaking spaces into blanks.
        text = document.toRawText();
    }
    // Line feeds for the paragraph, line and frame markers, and every pair of line feeds
    // made one, from the left.
    QString out;
    out.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        QChar ch = text.at(i);
        switch (ch.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:   // QTextBeginningOfFrame
        case 0xFDD1:   // QTextEndOfFrame
            ch = QLatin1Char('\n');
            break;
        default:
            break;
        }
        out += ch;
        if (ch == QLatin1Char('\n') && i + 1 < size) {
            const ushort next = text.at(i + 1).unicode();
            if (next == '\n' || next == QChar::ParagraphSeparator || next == QChar::LineSeparator
                || next == 0xFDD0 || next == 0xFDD1)
                ++i;
        }
    }
    text = out;
}

QString CommonFun::toPlainOrEscaped(const QString& text)
{
    // Markup too deep to render certainly renders differently from its source.
    const InertTextDocument resources;
    const QString plain = MarkupLimits::htmlWithinDepth(text)
        ? QTextDocumentFragment::fromHtml(text, &resources).toPlainText()
        : QString();
    if (plain == text)
        return text;
    QString escaped = text.toHtmlEscaped();
    escaped.remove(QLatin1Char('\n'));
    return escaped;
}

void CommonFun::textToParagraphs(QString& text)
{
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    text.clear();
    for (const QString& part : parts) {
        if (part.isEmpty())
            text += QLatin1String("<p><br/></p>\n");
        else
            text += QLatin1String("<p>") + part + QLatin1String("</p>\n");
    }
}

QString CommonFun::replaceListedWords(const QString& text)
{
    QString out = text;
    const QStringList forbidden = FORBIDDEN_FILE_NAME_CHARS.split(QLatin1Char(','));
    for (const QString& character : forbidden) {
        if (!character.isEmpty() && out.contains(character))
            out.replace(character, QLatin1String("_"));
    }
    return out;
}

bool CommonFun::containsLetter(const QString& text)
{
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return true;
    }
    return false;
}

bool CommonFun::isAllDigits(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < '0' || ch.unicode() > '9')
            return false;
    }
    return true;
}

bool CommonFun::checkTextMinLength(const QString& text, int minIdeographs)
{
    if (text.isEmpty())
        return false;
    if (isAllDigits(text))
        return text.size() >= 4;
    if (std::all_of(text.begin(), text.end(), isIdeograph))
        return text.size() >= minIdeographs;
    return text.size() >= 2;
}

bool CommonFun::listContains(const QString& list, const QString& separator, const QString& item)
{
    const QString trimmedList = list.trimmed();
    const QString trimmedItem = item.trimmed();
    if (trimmedList.isEmpty() || trimmedItem.isEmpty())
        return false;
    return trimmedList.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive)
        .contains(trimmedItem);
}

int CommonFun::getDisplayLength(const QString& text)
{
    int length = 0;
    for (const QChar ch : text)
        length += displayUnits(ch);
    return length;
}

QString CommonFun::elideText(const QString& text)
{
    const QString head = truncateByDisplayLength(text, 8);
    if (head.size() < text.size())
        return head + QLatin1String("...");
    return head;
}

QString CommonFun::truncateByDisplayLength(const QString& text, int maximum)
{
    int units = 0;
    int i = 0;
    while (i < text.size()) {
        const int len = charLength(text, i);
        units += displayUnits(text, i, len);
        if (units > maximum)
            break;
        i += len;
    }
    return text.left(i);
}

QString CommonFun::wrapTextByCharCount(const QString& text, int unitsPerLine)
{
    if (unitsPerLine <= 0)
        return text;
    const int total = getDisplayLength(text);
    const int lines = total / unitsPerLine;
    if (lines == 0 || (lines == 1 && total % unitsPerLine == 0))
        return text;

    QString result;
    result.reserve(text.size() + text.size() / unitsPerLine + 1);
    int restUnits = total;
    int pos = 0;
    while (pos < text.size()) {
        if (restUnits < unitsPerLine) {
            result += text.midRef(pos);
            break;
        }
        int units = 0;
        int end = pos;
        while (end < text.size()) {
            const int len = charLength(text, end);
            units += displayUnits(text, end, len);
            end += len;
            if (units >= unitsPerLine)
                break;
        }
        result += text.midRef(pos, end - pos);
        restUnits -= units;
        pos = end;
        if (pos < text.size())
            result += QLatin1Char('\n');
    }
    return result;
}

QString CommonFun::wrapTextByWidth(int width, QString text, const QFontMetrics& metrics,
                                   int maximumLines)
{
    int breaks = 0;
    bool cut = false;
    return wrapByWidth(width, text, metrics, maximumLines, 0, &breaks, &cut);
}

QString CommonFun::wrapTextByWidthCounted(int width, QString text, const QFontMetrics& metrics,
                                          int* lines)
{
    const int limit = lines ? *lines : 0;
    int count = 1;
    bool cut = false;
    const QString result = wrapByWidth(width, text, metrics, limit, 1, &count, &cut);
    if (lines)
        *lines = cut ? limit : count;
    return result;
}

bool CommonFun::getParagraphMargin(const QString& text, QWidget* label, QString* result,
                                   int maximumLines)
{
    if (!label)
        return false;
    QString local;
    QString& out = result ? *result : local;
    const QFontMetrics metrics(label->font());
    const int labelWidth = label->width();
    const int lineHeight = metrics.height();

    if (text.startsWith(QLatin1String("<p"))) {
        out = text;
        int margin = 0;
        const int marginAt = text.indexOf(QLatin1String("margin:"));
        const int pxAt = text.indexOf(QLatin1String("px"));
        if (marginAt >= 0) {
            const int start = marginAt + int(qstrlen("margin:"));
            if (pxAt >= start) {
                bool ok = false;
                margin = text.mid(start, pxAt - start).trimmed().toInt(&ok);
                if (!ok)
                    margin = 0;
            }
        }
        const qint64 paragraphs = text.count(QLatin1String("</p>"));
        const qint64 height = paragraphs * lineHeight + qint64(margin) * (paragraphs - 1);
        label->setFixedHeight(int(qBound<qint64>(0, height, QWIDGETSIZE_MAX)));
        return true;
    }

    QString plain = text;
    plain.remove(QLatin1Char('\n'));
    if (metrics.horizontalAdvance(plain) <= labelWidth) {
        out = plain;
        return false;
    }

    // Every line takes at least one character, so a label narrower than any
    // character still ends.
    const int lineLimit = labelWidth - 5;
    out.clear();
    qint64 lineCount = 1;
    int pos = 0;
    while (pos < plain.size()) {
        const int end = wordBreak(plain, pos, lineEnd(plain, pos, metrics, lineLimit));
        if (end >= plain.size()) {
            out += plain.mid(pos);
            break;
        }
        out += plain.mid(pos, end - pos);
        out += QLatin1Char('\n');
        ++lineCount;
        pos = end;
        if (maximumLines != 0 && lineCount > maximumLines) {
            lineCount = maximumLines;
            out.chop(1);
            out.truncate(previousCharStart(out, out.size()));
            out += QChar(0x2026);
            break;
        }
    }
    const qint64 height = qint64(lineHeight) * lineCount + 3;
    label->setFixedHeight(int(qBound<qint64>(0, height, QWIDGETSIZE_MAX)));
    return true;
}

QString CommonFun::removeNumberSeparators(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('-'));
    out.remove(QLatin1Char(':'));
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char('+'));
    return out;
}

QString CommonFun::normalizeDialNumber(const QString& text)
{
    QString out = removeNumberSeparators(text);
    if (out.startsWith(QLatin1String("90")))
        out.remove(0, 2);
    else if (out.startsWith(QLatin1Char('9')))
        out.remove(0, 1);
    return out;
}

QString CommonFun::getTextInitials(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            out += ch.toUpper();
        } else if (u >= '0' && u <= '9') {
            out += ch;
        } else if (u >= PINYIN_INITIALS_FIRST) {
            const int offset = u - PINYIN_INITIALS_FIRST;
            if (offset < PINYIN_INITIALS.size())
                out += PINYIN_INITIALS.at(offset);
        }
    }
    return out;
}

QString CommonFun::hexColorToRgbText(const QString& color)
{
    QString hex = color;
    hex.remove(QLatin1Char('#'));
    auto component = [](const QString& pair) {
        bool ok = false;
        const int value = pair.toInt(&ok, 16);
        return ok ? value : 0;
    };
    return QStringLiteral("%1,%2,%3")
        .arg(component(hex.left(2)))
        .arg(component(hex.mid(2, 2)))
        .arg(component(hex.right(2)));
}

QString CommonFun::makePairKey(const QString& a, const QString& b)
{
    if (a < b)
        return a + QLatin1Char('_') + b;
    return b + QLatin1Char('_') + a;
}

QString CommonFun::quoteText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString CommonFun::scrambleText(const QString& text)
{
    // A fixed permutation of U+0030..U+007F without fixed points: 37 is coprime to 80,
    // and 36x = 69 (mod 80) has no solution since 69 is odd.
    QString out = text;
    for (QChar& ch : out) {
        const ushort u = ch.unicode();
        if (u >= 0x30 && u <= 0x7F)
            ch = QChar(ushort(0x30 + ((u - 0x30) * 37 + 11) % 80));
    }
    return out;
}
