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
    const QString shown = cut(text, kToolTipChars);
    if (!Qt::mightBeRichText(shown))
        return shown;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

QString InertText::cut(const QString& text, int chars, Qt::TextElideMode mode)
{
    if (text.size() <= chars)
        return text;
    const QChar ellipsis(0x2026);
    const int keep = qMax(0, chars - 1);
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

} // namespace

QString InertText::drawnName(const QString& name)
{
    QString drawn;
    drawn.reserve(name.size());
    bool leading = true;
    int marks = 0;
    for (int i = 0; i < name.size();) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const uint code = pair ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1)) : name.at(i).unicode();
        const int width = pair ? 2 : 1;
        if (leading && isInvisible(code)) {
            i += width;
            continue;
        }
        leading = false;
        marks = isMark(code) ? marks + 1 : 0;
        if (marks <= kCombiningRun)
            drawn += name.midRef(i, width);
        i += width;
    }
    return drawn;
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
    // Markup shown as markup is bounded by its elements and size, and a cut would break it;
    // any other text is cut.
    const bool outside = namesOutside(text);
    const bool markup = !outside && Qt::mightBeRichText(text);
    label->setTextFormat(outside ? Qt::PlainText : Qt::AutoText);
    label->setText(markup ? text : cut(text, kShownChars));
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

void InertText::pastePlain(QTextEdit* edit, const QMimeData* source)
{
    if (!source)
        return;
    QString text = source->text();
    if (!source->hasText() && source->hasHtml()) {
        // Parsed without layout, and loading nothing, for its words alone.
        InertTextDocument words;
        words.setHtml(source->html());
        text = words.toPlainText();
    }
    if (text.isEmpty())
        return;
    edit->textCursor().insertText(text);
    edit->ensureCursorVisible();
}
