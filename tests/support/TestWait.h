#pragma once

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <limits>

// Bounds for waits on an outcome. A bound is far above the time the outcome takes on a quiet
// machine, and VEMBRO_TEST_WAIT_SCALE (a factor, default 1) stretches every bound at once for
// a machine that is slower still. A bound is never an assertion about speed.
namespace TestWait {

inline double scale()
{
    static const double factor = [] {
        const char* text = std::getenv("VEMBRO_TEST_WAIT_SCALE");
        const double value = text ? std::atof(text) : 1.0;
        return value >= 1.0 && value <= 1000.0 ? value : 1.0;
    }();
    return factor;
}

// Bound for an outcome that takes about quietMs on a quiet machine: at least ten times that,
// and never under five seconds, scaled.
inline int bound(int quietMs)
{
    const double base = qMax(5000.0, 10.0 * quietMs);
    return int(qMin(base * scale(), double(std::numeric_limits<int>::max() / 2)));
}

// An absolute bound, scaled: for waits whose figure already carries the margin.
inline int scaled(int ms)
{
    return int(qMin(ms * scale(), double(std::numeric_limits<int>::max() / 2)));
}

} // namespace TestWait
