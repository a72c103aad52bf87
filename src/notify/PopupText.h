#pragma once

#include "common/DpiScale.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QTextDocument>

// Text from other users shown in the pop-ups: as written, never as markup.

// Elided at the right to width (unscaled) pixels in the label's font.
inline QString elidedForLabel(const QLabel* label, const QString& text, int width)
{
    return QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, DpiScale::scaleValue(width));
}

// Tool tips guess markup from the text; one that looks like markup is escaped.
inline QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
