#pragma once

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

// Moves a frameless window while the left button, pressed inside the drag area, is held.
// The window forwards its mouse press, move and release events after its own handling.
class FramelessDrag
{
public:
    void press(const QWidget* window, const QMouseEvent* event);
    // Only presses inside area (window coordinates) start a drag.
    void press(const QWidget* window, const QMouseEvent* event, const QRect& area);
    void move(QWidget* window, const QMouseEvent* event) const;
    void release(const QMouseEvent* event);

private:
    QPoint offset;
};
