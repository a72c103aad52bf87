/*
 * Holds a process-wide page scale in two atomics and signals when it is switched on or, once on,
 * given a new factor; the signal carries no value, so receivers read pageZoom().
 */
#include "shared/CefDisplayScale.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> s_displayScaleEnabled{false};
std::atomic<double> s_displayScaleFactor{1.0};

void announcePageZoom()
{
    CefDisplayScale* scale = CefDisplayScale::instance();
    // Pages live on the GUI thread.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        QMetaObject::invokeMethod(scale, &CefDisplayScale::pageZoomChanged, Qt::QueuedConnection);
    else
        emit scale->pageZoomChanged();
}

} // namespace

CefDisplayScale* CefDisplayScale::instance()
{
    static CefDisplayScale scale;
    return &scale;
}

void CefDisplayScale::enable()
{
    if (!s_displayScaleEnabled.exchange(true))
        announcePageZoom();
}

bool CefDisplayScale::isEnabled()
{
    return s_displayScaleEnabled.load();
}

void CefDisplayScale::setFactor(double factor)
{
    // The negated test also turns away NaN, for which factor > 0.0 is false.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    // The factor is stored even while disabled: 1.5 set early leaves pageZoom() at 1.0 until
    // enable().
    if (s_displayScaleFactor.exchange(factor) != factor && isEnabled())
        announcePageZoom();
}

double CefDisplayScale::pageZoom()
{
    return isEnabled() ? s_displayScaleFactor.load() : 1.0;
}
