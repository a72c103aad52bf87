#include "common/InertText.h"

#include "common/InertTextDocument.h"
#include "common/MarkupLimits.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QTextEdit>
#include <QTextFormat>

#include <algorithm>

namespace {

bool isOutside(const QString& name)
{
    return !name.startsWith(QLatin1String(":/")) && !InertTextDocument::isProgramResource(QUrl(name));
}

bool formatNamesOutside(const QTextFormat& format)
{
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)
        && isOutside(format.property(QTextFormat::BackgroundImageUrl).toString()))
        return true;
    return format.isImageFormat() && isOutside(format.toImageFormat().name());
}

} // namespace

QString InertText::toolTip(const QString& text)
{
    const QString tip = shown(text, kToolTipChars);
    if (!Qt::mightBeRichText(tip))
        return tip;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + tip.toHtmlEscaped() + QStringLiteral("</p>");
}

QString InertText::cut(const QString& text, int chars, Qt::TextElideMode mode)
{
    if (text.size() <= chars)
        return text;
    const QChar ellipsis(0x2026);
    const int keep = qMax(0, chars - 1);
    if (mode == Qt::ElideMiddle)
        return cut(text, keep - keep / 2 + 1) + cut(text, keep / 2 + 1, Qt::ElideLeft).midRef(1);
    if (mode == Qt::ElideLeft) {
        int from = text.size() - keep;
        if (from < text.size() && text.at(from).isLowSurrogate())
            ++from;
        return ellipsis + text.mid(from);
    }
    int to = keep;
    if (to > 0 && text.at(to - 1).isHighSurrogate())
        --to;
    return text.left(to) + ellipsis;
}

namespace {

bool isMark(uint code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// Embeddings, overrides and their end (U+202A..U+202E), isolates and their end (U+2066..U+2069).
bool isDirectionControl(uint code)
{
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

bool isIsolateControl(uint code)
{
    return code >= 0x2066 && code <= 0x2069;
}

// Stacks on the character before it, or draws as nothing.
bool isZeroWidth(uint code)
{
    return isMark(code) || QChar::category(code) == QChar::Other_Format;
}

QString withoutDirectionControls(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if (!isDirectionControl(ch.unicode()))
            kept += ch;
    }
    return kept;
}

// Draws as nothing, at the start of a name.
bool isInvisible(uint code)
{
    switch (code) {
    case 0x115F: case 0x1160: case 0x2800: case 0x3164: case 0xFFA0: // fillers and blank glyphs
        return true;
    default:
        break;
    }
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Format || category == QChar::Other_Control || QChar::isSpace(code)
           || isMark(code);
}

int widthAt(const QString& text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

uint codeAt(const QString& text, int i, int width)
{
    return width == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
}

// text from from on, each run of zero-width characters cut to kCombiningRun.
QString withShortRuns(const QString& text, int from = 0)
{
    QString kept;
    kept.reserve(text.size() - from);
    int run = 0;
    for (int i = from; i < text.size();) {
        const int width = widthAt(text, i);
        const uint code = codeAt(text, i, width);
        // Isolate controls stack nothing, and a name's isolate must keep its end: kept, never
        // counted.
        const bool isolate = isIsolateControl(code);
        if (!isolate)
            run = isZeroWidth(code) ? run + 1 : 0;
        if (isolate || run <= InertText::kCombiningRun)
            kept += text.midRef(i, width);
        i += width;
    }
    return kept;
}

// Where the line after lines line breaks starts its break, or -1 when text has no more lines.
int lineCutAt(const QString& text, int lines)
{
    int breaks = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort ch = text.at(i).unicode();
        const bool lineFeed = ch == '\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator
                              || (ch == '\r' && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n')));
        if (lineFeed && ++breaks >= lines)
            return i;
    }
    return -1;
}

} // namespace

QString InertText::drawnName(const QString& name, int chars, Qt::TextElideMode mode)
{
    // Everything read is cleaned, so that the ending is there to keep.
    if (mode == Qt::ElideMiddle)
        return cut(drawnName(name, kNameReadChars + 1), chars, Qt::ElideMiddle);
    // Cut first, keeping both ends, so that a run of invisible characters costs no more than
    // the characters read; then one pass that keeps at most chars + 1 of them.
    QString read = name;
    int ending = -1;
    if (name.size() > kNameReadChars) {
        read = cut(name, kNameReadChars / 2);
        ending = read.size();
        read += cut(name, kNameReadChars / 2, Qt::ElideLeft).midRef(1);
    }
    QString kept;
    kept.reserve(qMin(read.size(), chars + 2));
    bool started = false;
    int run = 0;
    for (int i = 0; i < read.size() && kept.size() <= chars;) {
        // The ending after the "…" starts as a name of its own.
        if (i == ending)
            started = false;
        const int width = widthAt(read, i);
        const uint code = codeAt(read, i, width);
        i += width;
        if (isDirectionControl(code))
            continue;
        if (!started && isInvisible(code))
            continue;
        started = true;
        run = isZeroWidth(code) ? run + 1 : 0;
        if (run <= kCombiningRun)
            kept += read.midRef(i - width, width);
    }
    return cut(kept, chars);
}

QString InertText::nameAmongWords(const QString& name, const QFontMetrics& metrics, int width, Qt::TextElideMode mode)
{
    return isolated(elided(drawnName(name, charsFor(width), mode), metrics, width, mode));
}

QString InertText::isolated(const QString& name)
{
    return QChar(0x2068) + withoutDirectionControls(name) + QChar(0x2069);
}

QString InertText::shown(const QString& text, int chars, int lines)
{
    const QString kept = withShortRuns(cut(text, chars));
    const int at = lineCutAt(kept, qMax(1, lines));
    return at < 0 ? kept : kept.left(at) + QChar(0x2026);
}

QString InertText::cutMarkup(const QString& html, int chars)
{
    if (html.size() <= chars)
        return withShortRuns(html);
    QString kept = cut(html, chars);
    kept.chop(1);
    const int open = kept.lastIndexOf(QLatin1Char('<'));
    if (open > kept.lastIndexOf(QLatin1Char('>')))
        kept.truncate(open);
    const int entity = kept.lastIndexOf(QLatin1Char('&'));
    if (entity >= 0 && entity > kept.lastIndexOf(QLatin1Char(';')) && kept.size() - entity <= 12)
        kept.truncate(entity);
    return withShortRuns(kept) + QChar(0x2026);
}

int InertText::charsFor(int width, int lines)
{
    const qint64 chars = qint64(qMax(1, lines)) * (qMax(0, width) + 2);
    return int(qMin<qint64>(chars, kShownChars));
}

QString InertText::elided(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode)
{
    // A cut text keeps its "…" even where the characters kept happen to fit.
    const QString shown = cut(text, charsFor(width), mode);
    const QString fitted = metrics.elidedText(shown, mode, width);
    if (shown.size() == text.size() || fitted != shown)
        return fitted;
    return shown;
}

bool InertText::namesOutside(const QString& html)
{
    if (!Qt::mightBeRichText(html))
        return false;
    // Markup the parser or the layout would not take in bounded time is never parsed.
    if (!MarkupLimits::htmlWithinBounds(html))
        return true;
    InertTextDocument document;
    document.setHtml(html);
    if (document.refusedLoads() > 0)
        return true;
    const QVector<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), formatNamesOutside);
}

void InertText::setLabelText(QLabel* label, const QString& text)
{
    // Markup is cut before it is read: its elements are bounded, but not what they hold.
    const bool rich = Qt::mightBeRichText(cut(text, kShownChars));
    const QString markup = rich ? cutMarkup(text, kShownChars) : QString();
    const bool asMarkup = rich && !namesOutside(markup);
    label->setTextFormat(rich && !asMarkup ? Qt::PlainText : Qt::AutoText);
    label->setText(asMarkup ? markup : shown(text));
}

void InertText::plain(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
}

void InertText::makeInert(QTextEdit* edit)
{
    auto* document = new InertTextDocument(edit);
    document->setDefaultFont(edit->document()->defaultFont());
    edit->setDocument(document);
}

bool InertText::pasteBounded(QTextEdit* edit, const QMimeData* source)
{
    if (!source || !source->hasHtml() || !edit->acceptRichText() || MarkupLimits::htmlWithinBounds(source->html()))
        return false;
    pastePlain(edit, source);
    return true;
}

namespace {

bool startsWithTag(const QString& html, int at, QLatin1String name)
{
    if (html.midRef(at, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const int after = at + name.size();
    return after >= html.size() || !html.at(after).isLetterOrNumber();
}

// The character an entity stands for, and the length read; a null character when it is none
// of the common ones.
QPair<QChar, int> entityAt(const QString& html, int at)
{
    static const QPair<QLatin1String, QChar> named[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&apos;"), QLatin1Char('\'')}, {QLatin1String("&nbsp;"), QLatin1Char(' ')}};
    for (const auto& entity : named) {
        if (html.midRef(at, entity.first.size()).compare(entity.first, Qt::CaseInsensitive) == 0)
            return {entity.second, entity.first.size()};
    }
    if (html.midRef(at, 2) == QLatin1String("&#")) {
        const bool hex = at + 2 < html.size() && (html.at(at + 2) == QLatin1Char('x') || html.at(at + 2) == QLatin1Char('X'));
        const int digits = at + (hex ? 3 : 2);
        const int end = digits + html.midRef(digits, 8).indexOf(QLatin1Char(';'));
        if (end > digits) {
            bool ok = false;
            const uint code = html.midRef(digits, end - digits).toUInt(&ok, hex ? 16 : 10);
            if (ok && code > 0 && code < 0x10000 && !QChar::isSurrogate(code))
                return {QChar(code), end + 1 - at};
        }
    }
    return {QChar(), 0};
}

// The words of markup read in one pass, with no parser that recurses or lays out: tags
// dropped (a line break for those that end a line), the contents of style and script
// dropped, runs of blanks made one, the common entities read.
QString markupWords(const QString& html)
{
    QString words;
    words.reserve(qMin(html.size(), InertText::kShownChars * 8));
    bool blank = false;
    for (int i = 0; i < html.size();) {
        const QChar ch = html.at(i);
        if (ch == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            for (QLatin1String hidden : {QLatin1String("style"), QLatin1String("script")}) {
                if (startsWithTag(html, i + 1, hidden)) {
                    const int close = html.indexOf(QLatin1String("</") + hidden, end, Qt::CaseInsensitive);
                    i = close < 0 ? html.size() : close;
                    break;
                }
            }
            if (i < html.size() && html.at(i) == QLatin1Char('<')) {
                const int from = i + (html.midRef(i, 2) == QLatin1String("</") ? 2 : 1);
                for (QLatin1String line : {QLatin1String("br"), QLatin1String("p"), QLatin1String("div"),
                                           QLatin1String("li"), QLatin1String("tr")}) {
                    if (startsWithTag(html, from, line)) {
                        if (!words.isEmpty() && !words.endsWith(QLatin1Char('\n')))
                            words += QLatin1Char('\n');
                        blank = false;
                        break;
                    }
                }
                const int tagEnd = html.indexOf(QLatin1Char('>'), i);
                i = tagEnd < 0 ? html.size() : tagEnd + 1;
            }
            continue;
        }
        if (ch.isSpace()) {
            blank = !words.isEmpty() && !words.endsWith(QLatin1Char('\n'));
            ++i;
            continue;
        }
        QChar shown = ch;
        int length = 1;
        if (ch == QLatin1Char('&')) {
            const QPair<QChar, int> entity = entityAt(html, i);
            if (entity.second > 0) {
                shown = entity.first;
                length = entity.second;
            }
        }
        if (blank)
            words += QLatin1Char(' ');
        blank = false;
        words += shown;
        i += length;
    }
    return words;
}

} // namespace

void InertText::pastePlain(QTextEdit* edit, const QMimeData* source)
{
    if (!source)
        return;
    QString text = source->text();
    if (!source->hasText() && source->hasHtml()) {
        const QString html = source->html();
        if (MarkupLimits::htmlWithinBounds(html)) {
            // Parsed without layout, and loading nothing, for its words alone.
            InertTextDocument words;
            words.setHtml(html);
            text = words.toPlainText();
        } else {
            text = markupWords(html);
        }
    }
    if (text.isEmpty())
        return;
    edit->textCursor().insertText(text);
    edit->ensureCursorVisible();
}
