#pragma once

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>

// For benchmarks that report a "min" aggregate of their repetitions: keeps it per benchmark
// name, the run least disturbed by other load, beside the usual console table.
class MinimumAggregateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                times[QString::fromStdString(run.run_name.function_name)] = run.GetAdjustedRealTime();
        }
    }

    QMap<QString, double> times;
};
