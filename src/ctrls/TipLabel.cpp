/*
 * Paints a tip bubble by hand from a design size and a text. setTipSize fixes the widget to the
 * scaled size and keeps the unscaled one; paintEvent works in design units and scales each
 * coordinate as it draws, so setTipSize has to run before the first paint.
 */
#include "ctrls/TipLabel.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CtrlFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

TipLabel::TipLabel(QWidget* parent)
    : QLabel(parent)
{
}

void TipLabel::setTipSize(const QSize& size)
{
    setFixedSize(DpiScale::scaleSize(size));
    tipSize = size;
}

void TipLabel::setTipText(const QString& text)
{
    tipText = text;
}

void TipLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const int w = tipSize.width();
    const int h = tipSize.height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor penColour(35, 35, 35);
    penColour.setAlpha(225);
    painter.setPen(QPen(penColour, 1));
    QColor brushColour(50, 50, 50);
    brushColour.setAlpha(216);
    painter.setBrush(QBrush(brushColour, Qt::SolidPattern));

    // The widget is the scaled design size, so every corner is scaled with it; the bottom
    // edge lies below the widget and is clipped.
    QPainterPath path;
    path.moveTo(DpiScale::scalePoint(0, 8));
    path.lineTo(DpiScale::scalePoint(0, h + 8));
    path.lineTo(DpiScale::scalePoint(w, h + 8));
    path.lineTo(DpiScale::scalePoint(w, 8));
    // The arrow is ten design units wide and eight high: its base runs from x = 28 to x = 18 on
    // the body's top, its tip is at x = 23.
    path.lineTo(DpiScale::scalePoint(28, 8));
    path.lineTo(DpiScale::scalePoint(23, 0));
    path.lineTo(DpiScale::scalePoint(18, 8));
    path.lineTo(DpiScale::scalePoint(0, 8));
    painter.drawPath(path);

    const QFont font = CtrlFonts::textFont(QStringLiteral("Microsoft Yahei"), 12);
    painter.setFont(font);
    // Wrapping uses the metrics of the font set above, and w - 6 leaves three units free on either
    // side once the text is centred.
    const QString text =
        CommonFun::wrapTextByWidth(DpiScale::scaleValue(w - 6), tipText, QFontMetrics(font), 3);
    painter.setPen(QColor(QStringLiteral("#ffffff")));
    // The height h + 8 centres the text in the visible body: for h = 40 the body spans 8 to 40 and
    // the rectangle 0 to 48, both with their middle at 24.
    painter.drawText(DpiScale::scaleRect(QRect(0, 0, w, h + 8)), Qt::AlignCenter, text);
}
