#pragma once

#include <QObject>

// The scale at which the browser side draws pages. CefEnableHighDPISupport turns it on; the
// program gives the factor it draws its own windows with, and open pages follow a change.
class CefDisplayScale : public QObject
{
    Q_OBJECT

public:
    static CefDisplayScale* instance();

    static void enable();
    static bool isEnabled();
    // Ignored unless positive and finite.
    static void setFactor(double factor);
    // The zoom that a page at zoom level 0 gets: the factor once enabled, else 1.
    static double pageZoom();

signals:
    void pageZoomChanged();

private:
    CefDisplayScale() = default;
};
