#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// Count badges and red dots on the navigation buttons: plain labels on the button they
// mark, transparent for the mouse. Sizes and positions are given unscaled.
namespace NavigationIndicator {

// badgeStyle is the template with its colours filled and "%3" left for the radius.
QLabel* create(QWidget* button, const QSize& size, int radius, const QString& badgeStyle, const QPoint& pos);

// A positive count: 20 x 16 below 10, 24 x 16 up to 99, the "many" glyph from 100; shown
// and raised. Counts below 1 only hide the badge.
void showCount(QLabel* badge, int count);

} // namespace NavigationIndicator
