#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

// Pop-ups sit with their lower-right corner on that of the primary screen's free area.
// size: what is to sit in the corner, the whole window unless given.
inline void moveToScreenCorner(QWidget* popup, QSize size = QSize())
{
    if (!size.isValid())
        size = popup->size();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    popup->move(area.right() + 1 - size.width(), area.bottom() + 1 - size.height());
}
