/*
 * Paints the backing of a window in two layers: an almost invisible rectangle over the whole
 * widget, then a rounded, outlined body in the skin colour. The constructor takes the current
 * skin, so a body colour exists before setSkin is called.
 */
#include "ctrls/BaseMainFormEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QPainter>
#include <QPen>

BaseMainFormEx::BaseMainFormEx(QWidget* parent)
    : QWidget(parent)
    , skin(CommonFun::getSysUIData())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BaseMainFormEx"));
    resize(400, 300);
}

BaseMainFormEx::~BaseMainFormEx() = default;

void BaseMainFormEx::setSkin(const SysUIData& value)
{
    skin = value;
    repaint();
}

void BaseMainFormEx::setTitleHeight(int height)
{
    titleHeight = DpiScale::scaleValue(height);
}

// Requests no repaint; paintEvent reads the flag the next time it runs.
void BaseMainFormEx::setNoPaint(bool value)
{
    noPaint = value;
}

void BaseMainFormEx::paintEvent(QPaintEvent* /*event*/)
{
    if (noPaint)
        return;

    const int w = width();
    const int h = height();
    const int one = DpiScale::scaleValue(1);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // A near-transparent wash: the whole window takes the mouse, corners included.
    const QColor wash(0, 0, 0, 1);
    painter.setPen(QPen(wash, 1, Qt::SolidLine));
    painter.setBrush(wash);
    painter.drawRect(0, 0, w + DpiScale::scaleValue(2), h + DpiScale::scaleValue(2));

    // QRect counts both corner points as inside: with one equal to 1 and a width of 400, the body
    // spans columns 1 to 398 and leaves one column free on each side.
    const QRect body(QPoint(one, one), QPoint(w - 2 * one, h - 2 * one));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(skin.getNormalWidgetRightColor()));
    painter.drawRoundedRect(body, DpiScale::scaleValue(3), DpiScale::scaleValue(3));

    painter.setPen(QPen(QColor(0, 0, 0, 70), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, one, one);
}
