/*
 * Overrides three answers of the menu style: the height of the scroller strips, and the hints that
 * turn on scrolling and mouse tracking.
 */
#include "ctrls/ScrollingMenuStyle.h"

ScrollingMenuStyle::ScrollingMenuStyle()
    : QProxyStyle()
{
}

int ScrollingMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const
{
    if (metric == QStyle::PM_MenuScrollerHeight)
        return 15;
    // Qualified with QCommonStyle, the call skips the base style that QProxyStyle would otherwise
    // ask; styleHint ends the same way.
    return QCommonStyle::pixelMetric(metric, option, widget);
}

int ScrollingMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Menu_Scrollable || hint == QStyle::SH_Menu_MouseTracking)
        return 1;
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}
