/*
 * Runs the benchmarks registered in the program and prints how each compares with the baseline of
 * its topic. The reporter gathers a best time per name while the library runs; notes, figures and
 * goals collect in function-local tables that the bench functions fill. After the runs, main
 * prints the notes, merges figures into the times and prints the ratios.
 */
#include "BenchRatio.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& notes()
{
    static std::vector<std::string> list;
    return list;
}

std::map<std::string, double>& figures()
{
    static std::map<std::string, double> table;
    return table;
}

std::map<std::string, double>& goals()
{
    // Built on first use, so a Goal constructed during static initialization, before main, finds
    // the table ready.
    static std::map<std::string, double> table;
    return table;
}

// Keeps the seconds per iteration of every run beside the usual console table: wall time for
// runs that asked for it (threads, disk), otherwise CPU time, which a busy machine disturbs less.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            failed = failed || run.error_occurred;
            const bool single = run.run_type == Run::RT_Iteration;
            // With DisplayAggregatesOnly, repeated() has the library pass aggregates here instead
            // of single repetitions, so the "min" row supplies the time; mean and median rows are
            // skipped.
            const bool minimum = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.error_occurred || !(single || minimum) || run.iterations <= 0)
                continue;
            const bool wall = !run.run_name.time_type.empty();
            const double total = wall ? run.real_accumulated_time : run.cpu_accumulated_time;
            const double perIteration = total / double(run.iterations);
            const auto known = seconds.find(run.run_name.function_name);
            // The lowest value wins: 3 s over 10 iterations gives 0.3, which a later 0.25
            // replaces. The function name leaves out arguments, so variants by argument share one
            // entry.
            if (known == seconds.end() || perIteration < known->second)
                seconds[run.run_name.function_name] = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
    bool failed = false;
};

void printRatios(const std::map<std::string, double>& values)
{
    for (const auto& [name, value] : values) {
        // Only the first slash splits the name: "a/b/c" is compared with "a/baseline".
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, "baseline") == 0)
            continue;
        const auto base = values.find(name.substr(0, slash) + "/baseline");
        // A baseline may be absent, for instance when a filter left it out, and a zero one cannot
        // be divided by.
        if (base == values.end() || base->second <= 0)
            continue;
        const double ratio = value / base->second;
        std::printf("ratio %-24s %6.2fx", name.c_str(), ratio);
        // A missed goal is only printed; it does not change the exit status.
        const auto goal = goals().find(name);
        if (goal != goals().end())
            std::printf("  (goal <= %.1fx: %s)", goal->second, ratio <= goal->second ? "met" : "MISSED");
        std::printf("\n");
    }
}

} // namespace

namespace bench {

void note(const std::string& line)
{
    notes().push_back(line);
}

void figure(const std::string& name, double value)
{
    const auto known = figures().find(name);
    if (known == figures().end() || value > known->second)
        figures()[name] = value;
}

Goal::Goal(const char* path, double maxRatio)
{
    goals()[path] = maxRatio;
}

benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b, int iterations,
                                         int repetitions)
{
    return b->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
            // min_element returns the end iterator for an empty vector, which must not be
            // dereferenced.
            return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
        })
        ->DisplayAggregatesOnly(true);
}

} // namespace bench

int main(int argc, char** argv)
{
    // No run reads or writes a real user's files.
    TempHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever remains is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    for (const std::string& line : notes())
        std::printf("%s\n", line.c_str());
    std::map<std::string, double> measured = reporter.seconds;
    // insert keeps existing entries, so a name with both a time and a figure is judged by its
    // time.
    measured.insert(figures().begin(), figures().end());
    printRatios(measured);
    // A run that failed measured nothing; the ratios above are still printed.
    return reporter.failed ? 1 : 0;
}
