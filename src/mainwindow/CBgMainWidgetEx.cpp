/*
 * Paints a panel from a top, a middle and a bottom slice, then cuts the widget to rounded corners
 * with a mask built anew from its current size on each paint.
 */
#include "mainwindow/CBgMainWidgetEx.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace {

const int kSliceWidth = 599;
const int kTopHeight = 129;
const int kBottomHeight = 71;

} // namespace

CBgMainWidgetEx::CBgMainWidgetEx(QWidget* parent)
    : QWidget(parent)
{
}

void CBgMainWidgetEx::paintEvent(QPaintEvent*)
{
    {
        QPainter painter(this);
        painter.drawPixmap(QRect(0, 0, kSliceWidth, kTopHeight),
                           QPixmap(QStringLiteral("./Resources/images/MainWindow/kvim_mainlist_t.png")));
        // The middle slice is drawn as tall as the whole widget, so it runs past the lower edge
        // and is clipped there. The bottom slice has to come after it to cover the last 71 pixels.
        painter.drawPixmap(QRect(0, kTopHeight, kSliceWidth, height()),
                           QPixmap(QStringLiteral("./Resources/images/MainWindow/kvim_mainlist_m.png")));
        painter.drawPixmap(QRect(0, height() - kBottomHeight, kSliceWidth, kBottomHeight),
                           QPixmap(QStringLiteral("./Resources/images/MainWindow/kvim_mainlist_b.png")));
    }
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter maskPainter(&mask);
    maskPainter.setPen(Qt::NoPen);
    maskPainter.setBrush(Qt::color1);
    maskPainter.drawRoundedRect(mask.rect(), 4, 4, Qt::AbsoluteSize);
    maskPainter.end();
    setMask(mask);
}
