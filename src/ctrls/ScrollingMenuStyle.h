#pragma once

#include <QProxyStyle>

// Proxies the application style for menus: long menus scroll and the menu follows the
// pointer. Every other answer comes from the common style's defaults.
class ScrollingMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ScrollingMenuStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
