#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Size pinning for hand-built forms. Unlike QWidget::setFixedSize these leave the size
// policy as the form set it.
namespace FormSizing {

inline void setFixed(QWidget* widget, int width, int height)
{
    widget->setMinimumSize(width, height);
    widget->setMaximumSize(width, height);
}

inline void setFixedHeightOnly(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

// The room on the screen the widget shows on (the primary screen before it is placed);
// an unlimited size when there is no screen at all.
inline QSize availableScreenSize(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace FormSizing
