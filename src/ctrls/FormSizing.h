#pragma once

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

} // namespace FormSizing
