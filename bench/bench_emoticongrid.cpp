// A 500-picture group put into the emoticon grid (setEmoticonList) against bare QPixmap
// loads of the same 500 files; prints the grid's time as a ratio of the bare loads.
// Then a fast scroll: a grid of 2000 pictures of 1024x1024 dragged from top to bottom with a
// paint at each step; the time until the last page shows every picture is printed against
// the time the first page took (goal: within 2x). Last, a page of sound pictures with two
// files in its last cells that take seconds to decode (progressive pictures of 40 megapixels,
// of a hundred and of ten scans), against the same page without them (goal: within 2x).
#include "HostilePictures.h"
#include "MinimumAggregateReporter.h"
#include "TempHome.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "emoticon/CImageTable.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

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

// ---- fast scroll ----

constexpr int kScrollPictures = 2000;
constexpr int kScrollSide = 1024;

QList<GIFEMOTICON> scrollRecords(const QString& folder)
{
    QDir().mkpath(folder);
    QList<GIFEMOTICON> records;
    for (int n = 0; n < kScrollPictures; ++n) {
        const QString path = folder + QStringLiteral("/s%1.png").arg(n);
        HostilePictures::write(path, HostilePictures::png(kScrollSide, kScrollSide, (n * 2654435761u) & 0xFFFFFF));
        GIFEMOTICON e;
        e.strImagePath = path;
        e.strShortCut = QStringLiteral("/:s");
        records << e;
    }
    return records;
}

void paintGrid(CImageTable& grid)
{
    static QImage canvas(300, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    grid.viewport()->render(&painter);
}

// Every cell in view among the first rows has its picture in the cache, at the size the
// delegate draws it. Every cell in view is asked for, in the order of a paint.
bool pageShown(CImageTable& grid, int rows)
{
    bool whole = true;
    const int inset = DpiScale::scaleValue(4);
    const QRect view = grid.viewport()->rect();
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QModelIndex index = grid.model()->index(row, 0);
        const QRect cell = grid.visualRect(index);
        if (!cell.intersects(view))
            continue;
        bool twin = false;
        bool refused = false;
        const QPixmap shown = CImageTable::stillOf(index, cell.adjusted(inset, inset, -inset, -inset).size(), 1.0,
                                                   &twin, &refused);
        if (shown.isNull() && !refused && row < rows)
            whole = false;
    }
    return whole;
}

// Paints as the event loop would, until the page in view is whole (its first rows).
double untilShown(CImageTable& grid, int rows = std::numeric_limits<int>::max())
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        paintGrid(grid);
        if (pageShown(grid, rows))
            return clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The grid shown with the records, the picture cache emptied first.
void showRecords(CImageTable& grid, const QSize& size, int columns, const QList<GIFEMOTICON>& records)
{
    grid.resize(size);
    grid.setGroupName(QStringLiteral("g1"));
    grid.setColumnCount(columns);
    grid.show();
    PictureCache::instance()->clear();
    grid.setEmoticonList(records);
}

struct ScrollFigures
{
    double firstPage = 0;
    double lastPage = 0;
    int waiting = 0; // decodes queued when the drag ended
};

ScrollFigures fastScroll(const QList<GIFEMOTICON>& records)
{
    ScrollFigures figures;
    CImageTable grid;
    showRecords(grid, QSize(300, 400), 6, records);
    PictureCache* cache = PictureCache::instance();
    figures.firstPage = untilShown(grid);
    // A drag: a paint at every step, the events of the loop handled between them.
    QScrollBar* bar = grid.verticalScrollBar();
    for (int at = bar->minimum(); at < bar->maximum(); at += qMax(1, bar->pageStep() / 2)) {
        bar->setValue(at);
        paintGrid(grid);
        QCoreApplication::processEvents();
    }
    bar->setValue(bar->maximum());
    figures.waiting = cache->pendingCount();
    figures.lastPage = untilShown(grid);
    cache->waitForIdle(600000);
    return figures;
}

// ---- a page with hostile files ----

constexpr int kPagePictures = 60;

// The page's sound pictures, then the slow files when there are any: those are asked for
// last at every paint, so taken first, and would hold both workers if they were decoded there.
QList<GIFEMOTICON> pageRecords(const QString& folder, const QStringList& hostile)
{
    QList<GIFEMOTICON> records;
    for (int n = 0; n < kPagePictures; ++n) {
        const QString path = folder + QStringLiteral("/p%1.png").arg(n);
        if (!QFileInfo::exists(path))
            HostilePictures::write(path, HostilePictures::png(256, 256, (n * 40503u) & 0xFFFFFF));
        GIFEMOTICON e;
        e.strImagePath = path;
        e.strShortCut = QStringLiteral("/:p");
        records << e;
    }
    for (const QString& name : hostile) {
        GIFEMOTICON e;
        e.strImagePath = folder + QLatin1Char('/') + name;
        e.strShortCut = QStringLiteral("/:h");
        records << e;
    }
    return records;
}

double pageTime(const QList<GIFEMOTICON>& records)
{
    CImageTable grid;
    showRecords(grid, QSize(600, 800), 8, records);
    const double shown = untilShown(grid, kPagePictures);
    PictureCache::instance()->waitForIdle(600000);
    return shown;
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

    // The least disturbed of three runs.
    const QList<GIFEMOTICON> records = scrollRecords(folder.filePath(QStringLiteral("scroll")));
    ScrollFigures best;
    for (int run = 0; run < 3; ++run) {
        const ScrollFigures figures = fastScroll(records);
        if (run == 0 || figures.lastPage / figures.firstPage < best.lastPage / best.firstPage)
            best = figures;
    }
    std::printf("emoticongrid/fastscroll: %d pictures of %dx%d; first page %.0f ms, last page after a drag "
                "to the bottom %.0f ms (%d decodes still waiting when the drag ended) = %.2fx the first page (goal: 2x)\n",
                kScrollPictures, kScrollSide, kScrollSide, best.firstPage, best.lastPage, best.waiting,
                best.lastPage / best.firstPage);

    const QString page = folder.filePath(QStringLiteral("page"));
    QDir().mkpath(page);
    HostilePictures::write(page + QStringLiteral("/scans-100.jpg"), HostilePictures::progressiveJpeg(8000, 5000, 100));
    HostilePictures::write(page + QStringLiteral("/scans-10.jpg"), HostilePictures::progressiveJpeg(8000, 5000, 10));
    const QStringList hostile{QStringLiteral("scans-100.jpg"), QStringLiteral("scans-10.jpg")};
    double plain = 0;
    double withHostile = 0;
    for (int run = 0; run < 3; ++run) {
        const double a = pageTime(pageRecords(page, {}));
        const double b = pageTime(pageRecords(page, hostile));
        if (run == 0 || b / a < withHostile / plain) {
            plain = a;
            withHostile = b;
        }
    }
    std::printf("emoticongrid/hostilepage: %d pictures of 256x256 shown in %.0f ms; with %s among them %.0f ms "
                "= %.2fx (goal: 2x)\n",
                kPagePictures, plain, qPrintable(hostile.join(QStringLiteral(" and "))), withHostile, withHostile / plain);
    return 0;
}
