// A 500-picture group put into the emoticon grid (setEmoticonList) against bare QPixmap
// loads of the same 500 files; prints the grid's time as a ratio of the bare loads.
#include "MinimumAggregateReporter.h"
#include "TempHome.h"
#include "emoticon/CImageTable.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPictures = 500;

QStringList& pictures()
{
    static QStringList paths;
    return paths;
}

// Pictures of a grid cell's size, each with other pixels so no cache can share them.
void writePictures(const QString& folder)
{
    for (int n = 0; n < kPictures; ++n) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(n * 37 % 256, n * 11 % 256, n / 2 % 256));
        const QString path = folder + QStringLiteral("/e%1.png").arg(n);
        image.save(path, "PNG");
        pictures() << path;
    }
}

void bareLoads(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QPixmap> loaded;
        for (const QString& path : pictures())
            loaded << QPixmap(path);
        benchmark::DoNotOptimize(loaded);
    }
}

void gridList(benchmark::State& state)
{
    QList<GIFEMOTICON> records;
    for (const QString& path : pictures()) {
        GIFEMOTICON e;
        e.strImagePath = path;
        e.strShortCut = QStringLiteral("/:x");
        e.strExplain = QStringLiteral("x");
        records << e;
    }
    CImageTable grid;
    grid.resize(300, 400);
    grid.setGroupName(QStringLiteral("g1"));
    grid.setColumnCount(6);
    for (auto _ : state) {
        grid.setEmoticonList(records);
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
    if (grid.model()->rowCount() != kPictures)
        state.SkipWithError("the grid did not hold every picture");
}

class RatioReporter : public MinimumAggregateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double baseline = times.value(QStringLiteral("emoticongrid/baseline"));
        const double grid = times.value(QStringLiteral("emoticongrid/setEmoticonList"));
        if (baseline > 0 && grid > 0)
            std::printf("\nemoticongrid/setEmoticonList: %.2fx the bare loads of %d pictures\n", grid / baseline,
                        kPictures);
    }
};

void registerAll()
{
    for (auto [name, function] : {std::pair{"emoticongrid/baseline", &bareLoads},
                                  std::pair{"emoticongrid/setEmoticonList", &gridList}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double>& v) {
                return *std::min_element(v.begin(), v.end());
            });
    }
}

} // namespace

int main(int argc, char** argv)
{
    TempHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    writePictures(folder.path());
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
