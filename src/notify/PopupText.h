#pragma once

#include "common/DpiScale.h"

#include "common/InertText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QTextLayout>

// Text from other users shown in the pop-ups: as written, never as markup.

// Elided at the right to width (unscaled) pixels in the label's font.
inline QString elidedForLabel(const QLabel* label, const QString& text, int width)
{
    return InertText::elided(text, QFontMetrics(label->font()), DpiScale::scaleValue(width));
}

// The text wrapped at width in font as a word-wrapped label lays it out, cut to maxLines with
// "…" at the end of the last; unchanged when it fits. Each line ends in an explicit break,
// so the label lays it out as measured.
inline QString elidedToLines(const QString& whole, const QFont& font, int width, int maxLines)
{
    if (whole.isEmpty() || width <= 0 || maxLines <= 0)
        return whole;
    // Only what the lines can show is laid out.
    const QString text = InertText::cut(whole, InertText::charsFor(width, maxLines) + 1);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (!more && text.size() == whole.size())
        return text;
    const QFontMetrics metrics(font);
    // The last line takes the rest of the text, elided to the width.
    int start = 0;
    for (int i = 0; i < lines.size() - 1; ++i)
        start += lines.at(i).size();
    QString last = metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
    if (!last.endsWith(QChar(0x2026)))
        last = metrics.elidedText(last + QChar(0x2026) + QChar(0x2026), Qt::ElideRight, width);
    lines.last() = last;
    for (int i = 0; i < lines.size() - 1; ++i)
        lines[i] = lines.at(i).trimmed();
    return lines.join(QLatin1Char('\n'));
}

// A label's text cut with "…" to the lines its height holds, in the font it draws with, the
// whole text in its tool tip when cut.
inline void setElidedLabelText(QLabel* label, const QString& text)
{
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const int lines = qMax(1, room.height() / qMax(1, metrics.lineSpacing()));
    const QString shown = elidedToLines(text, label->font(), room.width(), lines);
    InertText::plain(label);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : InertText::toolTip(text));
}

// A button at least as wide as its caption needs in the font it draws with (padding: the
// unscaled room on both sides together). A PushButtonEx draws its caption with its inner
// "btnEx" button, inside a frame of its own.
template <typename Button>
void fitButtonToText(Button* button, int minimumWidth, int padding = 16)
{
    button->ensurePolished();
    const QWidget* drawn = button;
    int frame = 0;
    if (auto* inner = button->template findChild<QWidget*>(QStringLiteral("btnEx"))) {
        inner->ensurePolished();
        drawn = inner;
        frame = qMax(0, button->width() - inner->width());
    }
    const int need = QFontMetrics(drawn->font()).horizontalAdvance(button->text()) + DpiScale::scaleValue(padding) + frame;
    button->setFixedWidth(qMax(minimumWidth, need));
}
