#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

// Pop-ups sit with their lower-right corner on that of the primary screen's free area.
inline void moveToScreenCorner(QWidget* popup)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    popup->move(area.right() + 1 - popup->width(), area.bottom() + 1 - popup->height());
}
