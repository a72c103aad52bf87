#pragma once

#include <QtGlobal>
#include <QtTest/qtestcase.h>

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

// Qt's own QTRY_* without a bound wait five seconds, which a loaded machine running the
// sanitizers can take for an outcome that comes in a fraction of one. Every test reads this
// header first (it is part of the tests' precompiled headers).
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWait::bound(2000))
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWait::bound(2000))
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestWait::bound(2000))
