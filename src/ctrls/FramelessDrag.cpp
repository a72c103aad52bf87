/*
 * Keeps the grab point as a global-coordinate offset from the window's frame corner, so a move
 * needs only one subtraction.
 */
#include "ctrls/FramelessDrag.h"

#include <QMouseEvent>
#include <QWidget>

void FramelessDrag::press(const QWidget* window, const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        offset = event->globalPos() - window->frameGeometry().topLeft();
}

void FramelessDrag::press(const QWidget* window, const QMouseEvent* event, const QRect& area)
{
    if (area.contains(event->pos()))
        press(window, event);
}

void FramelessDrag::move(QWidget* window, const QMouseEvent* event) const
{
    if (offset.isNull())
        return;
    // Grabbed at global 510,320 with the frame at 500,300, offset is 10,20; pointer 600,400 then
    // gives 590,380.
    const QPoint target = event->globalPos() - offset;
    if (!target.isNull())
        window->move(target);
}

void FramelessDrag::release(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        offset = QPoint();
}
