#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Every benchmark is named "<topic>/<path>"; "<topic>/baseline" is the bare code the other
// paths of the topic are compared with. After all runs the shared main prints the notes,
// then each path's ratio to its baseline, last.
namespace bench {

// A line printed after the runs, before the ratios (what a run found, not a time).
void note(const std::string& line);

// A figure other than time (peak memory, say) of "<topic>/<path>"; its ratio to the topic's
// baseline figure is printed among the others. The highest value given for a name counts.
void figure(const std::string& name, double value);

// The highest ratio a path may reach; shown beside its ratio.
struct Goal
{
    Goal(const char* path, double maxRatio);
};

// Runs the benchmark `repetitions` times of `iterations` each and shows mean, median and
// minimum; the ratio uses the minimum, the figure least disturbed by other load.
benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b, int iterations,
                                         int repetitions);

} // namespace bench
