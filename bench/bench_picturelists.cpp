// Outside pictures in the views that show many of them: the emoticon grid with 2000
// pictures of 1024x1024 and the favorites list with 1000 picture rows. Each repaint is
// compared with drawing the same visible pictures from pixmaps scaled beforehand (goal:
// within 2x); the time to show (until every visible picture is drawn) and the peak memory
// growth of the grid, scrolled through all its pictures (goal: under 200 MB), are printed.
#include "HostilePictures.h"
#include "MinimumAggregateReporter.h"
#include "TempHome.h"
#include "common/PictureCache.h"
#include "emoticon/CImageTable.h"
#include "favorite/FavoriteDelegate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kGridPictures = 2000;
// fillFavorites reads one picture path per row by index, so the list of row pictures has to hold
// at least this many entries.
constexpr int kFavoriteRows = 1000;
// At four bytes a pixel one decoded picture takes 4 MiB, so 2000 held at full size would need
// about 8000 MiB, far past the 200 MB goal.
constexpr int kSide = 1024;

// Returns the paths in the order of their numbers, so entry n is the file pn.png.
QStringList writePictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int n = 0; n < count; ++n) {
        const QString path = folder + QStringLiteral("/p%1.png").arg(n);
        // The unsigned product wraps without undefined behavior and the mask keeps its low 24
        // bits. As the multiplier is odd, these differ for each n used here: 0 gives 0x000000, 1
        // gives 0x3779B1 and 2 gives 0x6EF362.
        HostilePictures::write(path, HostilePictures::png(kSide, kSide, (n * 2654435761u) & 0xFFFFFF));
        paths << path;
    }
    return paths;
}

// ---- the views ----

struct Views
{
    QStringList gridPictures;
    QStringList rowPictures;
    std::unique_ptr<CImageTable> grid;
    std::unique_ptr<QListView> favorites;
    // The favorites list owns neither this model nor the delegate below, so both have to live as
    // long as the list uses them.
    std::unique_ptr<QStandardItemModel> rows;
    std::unique_ptr<FavoriteDelegate> delegate;
    // As large as the measured views and BareCells, so a render is not cut off. Premultiplied ARGB
    // is a format Qt's raster painter draws to directly.
    QImage canvas{300, 400, QImage::Format_ARGB32_Premultiplied};
};

// A function-local static shares the views with the fill functions and the benchmark functions,
// which cannot be handed them as arguments.
Views& views()
{
    static Views shared;
    return shared;
}

// The single path by which everything here is drawn, so opening the painter costs the same on both
// sides of a ratio. With DrawChildren alone the widget's window background is not filled, and the
// canvas keeps what was drawn before.
void render(QWidget* widget)
{
    QImage& canvas = views().canvas;
    QPainter painter(&canvas);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Draws the visible cells of a view from pixmaps scaled beforehand: the bare cost of what
// a repaint has to show.
class BareCells : public QWidget
{
public:
    // The cells are in viewport coordinates. The pixmaps must not be empty if there are cells,
    // because paintEvent takes the cell number modulo their count.
    BareCells(const QList<QRect>& cells, const QList<QPixmap>& pixmaps)
        : m_cells(cells), m_pixmaps(pixmaps)
    {
        resize(300, 400);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int n = 0; n < m_cells.size(); ++n)
            painter.drawPixmap(m_cells.at(n).topLeft(), m_pixmaps.at(n % m_pixmaps.size()));
    }

private:
    QList<QRect> m_cells;
    QList<QPixmap> m_pixmaps;
};

// The same view class, model and cells, with a delegate that draws pixmaps it holds already:
// what the item view itself costs around the pictures, with no cache, text or row surface.
class HeldPixmaps : public QStyledItemDelegate
{
public:
    // The offset is the picture's place inside the item's rectangle; the parent owns the delegate.
    HeldPixmaps(const QList<QPixmap>& pixmaps, const QPoint& offset, QObject* parent)
        : QStyledItemDelegate(parent), m_pixmaps(pixmaps), m_offset(offset)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class's paint is not called, so no background, selection or text is added to
        // the time. With 64 pixmaps, row 70 draws number 6.
        painter->drawPixmap(option.rect.topLeft() + m_offset, m_pixmaps.at(index.row() % m_pixmaps.size()));
    }

private:
    QList<QPixmap> m_pixmaps;
    QPoint m_offset;
};

// Makes 64 separate pixmaps already at the drawn size, so that neither scaling nor decoding falls
// into the timed part. Needs a running QApplication, as every QPixmap does.
QList<QPixmap> pixmapsOf(const QSize& picture)
{
    QList<QPixmap> pixmaps;
    for (int n = 0; n < 64; ++n) {
        QImage image(picture, QImage::Format_ARGB32_Premultiplied);
        // The remainders keep each channel within 0 to 255: n = 10 gives red 370 % 256 = 114 and
        // green 110.
        image.fill(QColor::fromRgb(n * 37 % 256, n * 11 % 256, 90));
        pixmaps << QPixmap::fromImage(image);
    }
    return pixmaps;
}

// Takes the cells as the view lays them out at this moment, so the view must already be filled,
// shown and at the scroll position that will be timed.
std::unique_ptr<BareCells> bareOf(QAbstractItemView* view, const QSize& picture)
{
    QList<QRect> cells;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        // A cell that is partly visible is kept whole. If rows are 167 high in a viewport of about
        // 400, those at 0, 167 and 334 stay and the one at 501 is left out.
        if (!cell.intersects(view->viewport()->rect()))
            continue;
        cells << cell;
    }
    return std::make_unique<BareCells>(cells, pixmapsOf(picture));
}

// A view of the same class and model as the one measured, drawing held pixmaps.
std::unique_ptr<QListView> floorOf(QListView* view, const QSize& picture, const QPoint& offset)
{
    auto floor = std::make_unique<QListView>();
    // Setting the view mode may also change movement and resize mode where they are unset, so both
    // are copied explicitly afterwards.
    floor->setViewMode(view->viewMode());
    floor->setMovement(view->movement());
    floor->setResizeMode(view->resizeMode());
    floor->setModel(view->model());
    // A view does not take ownership of its delegate; with the floor as parent, it is deleted
    // together with the view.
    floor->setItemDelegate(new HeldPixmaps(pixmapsOf(picture), offset, floor.get()));
    floor->resize(view->size());
    floor->show();
    return floor;
}

void fillGrid()
{
    QList<GIFEMOTICON> records;
    for (const QString& path : views().gridPictures) {
        GIFEMOTICON e;
        e.strImagePath = path;
        e.strShortCut = QStringLiteral("/:x");
        e.strExplain = QStringLiteral("x");
        records << e;
    }
    views().grid->setEmoticonList(records);
}

// Starts from an empty model, so it can be run again. The view is already attached, and its
// reaction to each added row counts in the time to show.
void fillFavorites()
{
    auto* model = views().rows.get();
    model->clear();
    for (int n = 0; n < kFavoriteRows; ++n) {
        auto* item = new QStandardItem;
        item->setData(QStringLiteral("chatMessage"), 368);
        item->setData(1, 370);
        item->setData(2, 371);
        // The picture of the next row, wrapping at the end: row 0 takes picture 1 and row 999
        // takes picture 0. A row thus names two different files.
        item->setData(views().rowPictures.at((n + 1) % views().rowPictures.size()), 372);
        item->setData(QStringLiteral("Name(001)"), 373);
        item->setData(views().rowPictures.at(n), 375);
        item->setData(QStringLiteral("12/31"), 376);
        item->setSizeHint(QSize(249, 167));
        // The model takes ownership of the item.
        model->appendRow(item);
    }
}

// Until every visible picture is decoded and drawn.
double showMs(const std::function<void()>& fill, QWidget* widget)
{
    PictureCache::instance()->clear();
    QElapsedTimer clock;
    clock.start();
    fill();
    render(widget);
    PictureCache::instance()->waitForIdle(600000);
    render(widget);
    return clock.nsecsElapsed() / 1e6;
}

// A repaint (hover, an animation frame, a picture that arrives) redraws the list's viewport;
// the frame and scroll bar are redrawn only when they change. The whole view is printed too.
void gridRepaint(benchmark::State& state)
{
    for (auto _ : state)
        render(views().grid->viewport());
}

void favoritesRepaint(benchmark::State& state)
{
    for (auto _ : state)
        render(views().favorites->viewport());
}

void gridWhole(benchmark::State& state)
{
    for (auto _ : state)
        render(views().grid.get());
}

void favoritesWhole(benchmark::State& state)
{
    for (auto _ : state)
        render(views().favorites.get());
}

// Built in main once the real views are filled and their pictures cached, since they copy the
// cells, size and model of those views.
std::unique_ptr<BareCells> g_gridBare;
std::unique_ptr<BareCells> g_favoritesBare;
std::unique_ptr<QListView> g_gridFloor;
std::unique_ptr<QListView> g_favoritesFloor;

void gridFloor(benchmark::State& state)
{
    for (auto _ : state)
        render(g_gridFloor->viewport());
}

void favoritesFloor(benchmark::State& state)
{
    for (auto _ : state)
        render(g_favoritesFloor->viewport());
}

void gridBaseline(benchmark::State& state)
{
    for (auto _ : state)
        render(g_gridBare.get());
}

void favoritesBaseline(benchmark::State& state)
{
    for (auto _ : state)
        render(g_favoritesBare.get());
}

} // namespace

int main(int argc, char** argv)
{
    TempHome home;
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Deletes the pictures when main returns, so they exist for as long as the views may read
    // them.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    Views& v = views();
    v.gridPictures = writePictures(folder.filePath(QStringLiteral("grid")), kGridPictures);
    v.rowPictures = writePictures(folder.filePath(QStringLiteral("rows")), kFavoriteRows);

    // Taken after the pictures are written and before the grid exists. Resetting the peak next
    // keeps the memory used for writing them out of the growth.
    const qint64 before = HostilePictures::statusKiB("VmRSS:");
    HostilePictures::resetPeak();
    v.grid = std::make_unique<CImageTable>();
    v.grid->resize(300, 400);
    v.grid->setGroupName(QStringLiteral("g1"));
    v.grid->setColumnCount(6);
    v.grid->show();
    const double gridShow = showMs(fillGrid, v.grid.get());
    // Scrolled through every picture: the cache keeps to its budget.
    QScrollBar* bar = v.grid->verticalScrollBar();
    // The step is at least 1, as a page step of 0 would keep the loop from ending.
    for (int at = bar->minimum(); at <= bar->maximum(); at += qMax(1, bar->pageStep())) {
        bar->setValue(at);
        render(v.grid.get());
        // Lets the pictures of this stop finish decoding before the next move, so that their
        // memory counts in the peak.
        PictureCache::instance()->waitForIdle(600000);
    }
    // Back to the top, where the floor view also starts; bareOf collects the cells visible here.
    bar->setValue(0);
    render(v.grid.get());
    PictureCache::instance()->waitForIdle(600000);
    // Read before the favorites are built, so the peak is the grid's alone. Both values are in
    // KiB: a growth of 153600 prints as 150.
    const double gridGrowth = (HostilePictures::statusKiB("VmHWM:") - before) / 1024.0;

    v.rows = std::make_unique<QStandardItemModel>();
    v.favorites = std::make_unique<QListView>();
    v.delegate = std::make_unique<FavoriteDelegate>();
    v.favorites->setModel(v.rows.get());
    v.favorites->setItemDelegate(v.delegate.get());
    v.favorites->resize(300, 400);
    v.favorites->show();
    const double favoritesShow = showMs(fillFavorites, v.favorites.get());

    // The favorites' first show emptied the cache: both views get their pictures again, and a
    // repaint that still waits for a decode would time empty cells.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(v.grid.get()),
                                    static_cast<QAbstractItemView*>(v.favorites.get())}) {
        render(view->viewport());
        PictureCache::instance()->waitForIdle(600000);
        render(view->viewport());
        if (PictureCache::instance()->pendingCount() != 0) {
            std::fprintf(stderr, "a repaint still decodes pictures\n");
            return 1;
        }
    }

    // Leaves 4 pixels on each side, matching the offset (4, 4) given to the floor view: a cell 48
    // wide holds a picture of 40.
    const int cell = v.grid->cellWidth() - 8;
    g_gridBare = bareOf(v.grid.get(), QSize(cell, cell));
    g_favoritesBare = bareOf(v.favorites.get(), QSize(225, 100));
    g_gridFloor = floorOf(v.grid.get(), QSize(cell, cell), QPoint(4, 4));
    // The offset of 12 centers a width of 225 in the row's 249: 12 + 225 + 12.
    g_favoritesFloor = floorOf(v.favorites.get(), QSize(225, 100), QPoint(12, 42));

    // QApplication has already removed its own options from the arguments, which leaves the
    // benchmark's here.
    benchmark::Initialize(&argc, argv);
    // The ratios printed below look the results up by these names, so a renamed row has to be
    // changed there too.
    for (auto [name, function] : {std::pair{"grid/baseline", &gridBaseline}, std::pair{"grid/repaint", &gridRepaint},
                                  std::pair{"grid/whole", &gridWhole}, std::pair{"grid/itemview", &gridFloor},
                                  std::pair{"favorites/baseline", &favoritesBaseline},
                                  std::pair{"favorites/repaint", &favoritesRepaint},
                                  std::pair{"favorites/whole", &favoritesWhole},
                                  std::pair{"favorites/itemview", &favoritesFloor}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->Iterations(200)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double>& values) {
                // Picks the least of the five repetitions, the one least disturbed by other load.
                // The list is never empty with a fixed number of repetitions.
                return *std::min_element(values.begin(), values.end());
            });
    }
    MinimumAggregateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A row that did not run, for instance because of a filter option, reads as 0; without a
    // baseline the ratio is 0 instead of a division by zero. A repaint of 300 against a baseline
    // of 200 gives 1.50.
    const auto ratio = [&](const char* path, const char* baseline) {
        const double base = reporter.times.value(QLatin1String(baseline));
        return base > 0 ? reporter.times.value(QLatin1String(path)) / base : 0.0;
    };
    std::printf("\ngrid: %d pictures of %dx%d, shown in %.0f ms (every visible picture decoded and drawn)\n",
                kGridPictures, kSide, kSide, gridShow);
    std::printf("favorites: %d picture rows, shown in %.0f ms\n", kFavoriteRows, favoritesShow);
    std::printf("grid: peak memory growth %.0f MB, scrolled through all pictures (goal: under 200 MB)\n", gridGrowth);
    std::printf("grid/repaint: %.2fx drawing the visible pictures scaled beforehand (goal: 2x)\n",
                ratio("grid/repaint", "grid/baseline"));
    std::printf("favorites/repaint: %.2fx drawing the visible pictures scaled beforehand (goal: 2x)\n",
                ratio("favorites/repaint", "favorites/baseline"));
    std::printf("with frame and scroll bar: grid %.2fx, favorites %.2fx\n", ratio("grid/whole", "grid/baseline"),
                ratio("favorites/whole", "favorites/baseline"));
    std::printf("the same item view drawing held pixmaps only: grid %.2fx, favorites %.2fx\n",
                ratio("grid/itemview", "grid/baseline"), ratio("favorites/itemview", "favorites/baseline"));
    // The widgets and pixmaps sit in static storage, which outlives the QApplication in main, so
    // they are released here while it still exists. The row model stays, and both lists showing it
    // are gone before it.
    v.grid.reset();
    v.favorites.reset();
    g_gridBare.reset();
    g_favoritesBare.reset();
    g_gridFloor.reset();
    g_favoritesFloor.reset();
    return 0;
}
