#pragma once

#include <cstdint>
#include <functional>

// The millisecond clock of the stage timings: the steady clock, truncated to 32 bits.
std::uint32_t faceMilliseconds();

// The clock that times a liveness action, in milliseconds; replaceable so that time-outs
// can be tested without waiting.
double livenessMilliseconds();
using MillisecondSource = std::function<double()>;
// An empty source restores the tick-count clock. Returns the one it replaced.
MillisecondSource setLivenessClock(MillisecondSource source);
