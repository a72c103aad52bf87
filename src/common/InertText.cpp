#include "common/InertText.h"

#include "common/InertTextDocument.h"
#include "common/MarkupLimits.h"

#include <QLabel>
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
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

bool InertText::namesOutside(const QString& html)
{
    if (!Qt::mightBeRichText(html))
        return false;
    // Markup nested deeper than the parser takes in linear time is never parsed.
    if (!MarkupLimits::htmlWithinDepth(html))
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
    label->setTextFormat(namesOutside(text) ? Qt::PlainText : Qt::AutoText);
    label->setText(text);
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
