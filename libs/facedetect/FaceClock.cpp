/*
 * Supplies two clocks: one for stage timings, and one for liveness time-outs that tests can swap
 * through a function-local static holder.
 */
#include "FaceClock.h"

#include <opencv2/core/utility.hpp>

#include <chrono>

namespace {

double tickMilliseconds()
{
    return static_cast<double>(cv::getTickCount()) * 1000.0 / cv::getTickFrequency();
}

MillisecondSource &livenessSource()
{
    static MillisecondSource source = tickMilliseconds;
    return source;
}

} // namespace

std::uint32_t faceMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

double livenessMilliseconds()
{
    return livenessSource()();
}

MillisecondSource setLivenessClock(MillisecondSource source)
{
    MillisecondSource previous = livenessSource();
    // An empty std::function would throw when livenessMilliseconds calls it, so the tick clock
    // takes its place.
    livenessSource() = source ? std::move(source) : MillisecondSource(tickMilliseconds);
    return previous;
}
