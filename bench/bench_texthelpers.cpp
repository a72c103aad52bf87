#include "common/CommonFun.h"

#include <QApplication>
#include <QMap>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Each helper runs on texts of 1, 4 and 16 MB built from a piece that makes it work on
// every character. Linear helpers take about 4x per step; the reporter prints the ratio.

namespace {

QString text(const QString& piece, int megabytes)
{
    const int length = megabytes << 20;
    return piece.repeated(length / piece.size() + 1).left(length);
}

using Helper = std::function<QString(const QString&)>;

void run(benchmark::State& state, const QString& piece, const Helper& helper)
{
    const QString input = text(piece, int(state.range(0)));
    for (auto _ : state) {
        QString out = helper(input);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input.size() * 2);
}

template <void (*Op)(QString&)>
QString inPlace(const QString& input)
{
    QString copy = input;
    Op(copy);
    return copy;
}

QString links(const QString& input)
{
    QString copy = input;
    CommonFun::convertUrlToLink(copy, QString());
    return copy;
}

QString messageHtml(const QString& input)
{
    return CommonFun::formatMessageHtml(input, true);
}

// Collects the CPU time of every run and prints, per helper, the ratio from one size to the next.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The least CPU time of the repetitions: on a shared machine the wall clock and
        // single runs also measure the neighbours.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_times[QString::fromStdString(run.run_name.function_name)].append(run.GetAdjustedCPUTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\ngrowth of CPU time per size step (linear: about 4x, quadratic: 16x)\n");
        for (auto it = m_times.constBegin(); it != m_times.constEnd(); ++it) {
            const QList<double>& t = it.value();
            std::printf("%-28s", qPrintable(it.key()));
            for (int i = 1; i < t.size(); ++i)
                std::printf("  %2dMB->%2dMB %5.2fx", 1 << (2 * (i - 1)), 1 << (2 * i), t.at(i) / t.at(i - 1));
            std::printf("\n");
        }
    }

private:
    QMap<QString, QList<double>> m_times;
};

void registerAll()
{
    struct Case { const char* name; QString piece; Helper helper; };
    const QList<Case> cases = {
        {"escapeHtmlLt", QStringLiteral("a<"), &CommonFun::escapeHtmlLt},
        {"escapeHtmlAngles", QStringLiteral("<a>&quot;"), &CommonFun::escapeHtmlAngles},
        {"unescapeHtml", QStringLiteral("&lt;&gt;&quot;x"), &CommonFun::unescapeHtml},
        {"blanksToNbsp", QStringLiteral(" "), &inPlace<&CommonFun::blanksToNbsp>},
        {"newlineToBr", QStringLiteral("a\n"), &inPlace<&CommonFun::newlineToBr>},
        {"convertUrlToLink", QStringLiteral("http://a.example/x  "), &links},
        {"formatMessageHtml plain", QStringLiteral("a  <b>"), &messageHtml},
        {"toPlainOrEscaped", QStringLiteral("<b>"), &CommonFun::toPlainOrEscaped},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) { run(state, c.piece, c.helper); })
            ->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)
            ->Repetitions(5)->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double>& v) {
                return *std::min_element(v.begin(), v.end());
            });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Big results from the heap, kept mapped: otherwise every result past the mmap
    // threshold pays fresh page faults and the step from 1 to 4 MB measures the kernel.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the rich-text helpers need the GUI classes
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
