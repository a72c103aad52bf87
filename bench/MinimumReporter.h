#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

// For benchmarks timed by hand (UseManualTime): keeps, per benchmark name, the least time per
// iteration of any repetition, beside the usual console table.
class MinimumReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const double perIteration = run.real_accumulated_time / double(run.iterations);
                auto& best = seconds[run.benchmark_name()];
                best = best == 0 ? perIteration : std::min(best, perIteration);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // The least of the kept times of the names that begin with the prefix; 0 when none does.
    double best(const std::string& prefix) const
    {
        double least = 0;
        for (const auto& [name, value] : seconds)
            if (name.rfind(prefix, 0) == 0)
                least = least == 0 ? value : std::min(least, value);
        return least;
    }

    std::map<std::string, double> seconds;
};
