// The favorites page opened in a shown window on the real engine, against an empty page
// opened the same way: the longest time the GUI thread gave no timer a turn, from the open
// until a while after it. The very first open is printed apart. Needs an X server: run under xvfb-run with
// QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.

#include "../tests/favorite/ConvertFixture.h"
#include "MinimumReporter.h"

#include "constants/CUrlConfig.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteWidget.h"
#include "include/cef_app.h"
#include "qcef/QCefQuery.h"
#include "qcef/QCefView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// After the open, the stall watch goes on this long once the page has settled.
constexpr int kAfterSettledMs = 300;
constexpr int kSettleLimitMs = 60000;

QWidget*& hostWindow()
{
    static QWidget* host = nullptr;
    return host;
}

// How long the last open call itself took, in seconds: the part of the stall that is the
// page's construction rather than what follows it.
double& lastOpenCall()
{
    static double seconds = 0;
    return seconds;
}

// The longest gap between two turns of a 1 ms timer while `open` runs on the event loop and
// until `settled` holds (and kAfterSettledMs beyond); in seconds.
double longestStall(const std::function<void()>& open, const std::function<bool()>& settled)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    qint64 settledAt = -1;
    bool opened = false;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (opened && settledAt < 0 && settled())
            settledAt = now;
    });
    watch.start();
    QTimer::singleShot(5, [&] {
        const qint64 start = clock.nsecsElapsed();
        open();
        lastOpenCall() = (clock.nsecsElapsed() - start) / 1e9;
        opened = true;
    });
    while (clock.elapsed() < kSettleLimitMs
           && (settledAt < 0 || clock.nsecsElapsed() - settledAt < kAfterSettledMs * 1000000LL))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return longest / 1e9;
}

void placeInHost(QWidget* page)
{
    hostWindow()->layout()->addWidget(page);
    page->show();
}

// The window the last open made; instance() would make one, engine start included, outside
// the measured open.
QPointer<FavoriteWidget>& openedFavorites()
{
    static QPointer<FavoriteWidget> page;
    return page;
}

double openFavorites()
{
    delete openedFavorites();
    QPointer<FavoriteWidget>& page = openedFavorites();
    return longestStall(
        [&] {
            page = FavoriteWidget::instance();
            placeInHost(page);
            page->refreshView();
        },
        // No browser page is shown at first: each makes its browser when first needed.
        [] { return true; });
}

double openEmptyPage()
{
    QPointer<QWidget> page;
    const double stall = longestStall(
        [&] {
            page = new QWidget;
            placeInHost(page);
        },
        [] { return true; });
    delete page;
    return stall;
}

// A page holding one browser view of an empty document, opened the same way: the least any
// page with a browser costs on this display.
double openBrowserPage()
{
    QPointer<QCefView> page;
    bool loaded = false;
    const double stall = longestStall(
        [&] {
            page = new QCefView;
            QObject::connect(page, &QCefView::loadingStateChanged, [&](bool isLoading, bool, bool) {
                loaded = loaded || !isLoading;
            });
            placeInHost(page);
            page->loadUrl(false, QStringLiteral("about:blank"));
        },
        [&] { return loaded; });
    delete page;
    return stall;
}

void BrowserPage(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openBrowserPage());
}

void Baseline(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openEmptyPage());
}

double s_leastFavoritesOpenCall = 0;

void Favorites(benchmark::State& state)
{
    for (auto _ : state) {
        state.SetIterationTime(openFavorites());
        const double call = lastOpenCall();
        s_leastFavoritesOpenCall = s_leastFavoritesOpenCall == 0 ? call : std::min(s_leastFavoritesOpenCall, call);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A signed-in user with folders in a temporary home; the list asks a closed port of the
    // loopback, so its request fails at once.
    ConvertFixture fixture;
    QTemporaryDir urls;
    QFile overrides(urls.filePath(QStringLiteral("allurl.ini")));
    if (!overrides.open(QIODevice::WriteOnly) || overrides.write("[hosts]\nim-center=127.0.0.1:9\n") <= 0)
        return 1;
    overrides.close();
    CUrlConfig::reloadOverridesFrom(urls.path());
    QCefQuery::registerType();
    FavoriteChatMsgDialog::setLoadTimeLimit(kSettleLimitMs);
    FavoriteDynamicDialog::setLoadTimeLimit(kSettleLimitMs);
    QWidget host;
    new QVBoxLayout(&host);
    host.resize(917, 544);
    host.show();
    hostWindow() = &host;
    const double firstOpen = openFavorites();
    const double firstOpenCall = lastOpenCall();

    benchmark::RegisterBenchmark("favoritepage/baseline", Baseline)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::RegisterBenchmark("favoritepage/browserpage", BrowserPage)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::RegisterBenchmark("favoritepage/favorites", Favorites)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    MinimumReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    delete openedFavorites();
    CefShutdown();

    const double baseline = reporter.best("favoritepage/baseline");
    const double favorites = reporter.best("favoritepage/favorites");
    const double browserPage = reporter.best("favoritepage/browserpage");
    std::printf("favoritepage/first open: longest stall %.1f ms, of which the open call %.1f ms\n",
                firstOpen * 1e3, firstOpenCall * 1e3);
    std::printf("favoritepage/favorites: the open call itself at least %.1f ms\n", s_leastFavoritesOpenCall * 1e3);
    if (baseline > 0)
        std::printf("favoritepage/favorites: longest stall %.1f ms, %.2fx an empty page's %.1f ms "
                    "(goal <= 2x and < 100 ms: %s)\n",
                    favorites * 1e3, favorites / baseline, baseline * 1e3,
                    favorites <= 2 * baseline && favorites < 0.1 ? "met" : "MISSED");
    if (browserPage > 0)
        std::printf("favoritepage/favorites: %.2fx a page of one empty browser view's %.1f ms\n",
                    favorites / browserPage, browserPage * 1e3);
    return 0;
}
