// The favorites page opened in a shown window on the real engine, against an empty page
// opened the same way: the longest time the GUI thread gave no timer a turn, from the open
// until a while after it. "favorites" opens it with an empty list, "favorites1000" with a
// first answer of 1,000 favorites of every kind (read from its JSON as the request reads it). The very first open is printed apart. Needs an X server: run under xvfb-run with
// QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.

#include "../tests/favorite/ConvertFixture.h"
#include "GuiStallWatch.h"
#include "MinimumReporter.h"

#include "constants/CUrlConfig.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteListView.h"
#include "favorite/FavoriteWidget.h"
#include "records/FavoriteData.h"
#include "include/cef_app.h"
#include "qcef/QCefQuery.h"
#include "qcef/QCefView.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardItemModel>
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
    qint64 settledAt = -1;
    bool opened = false;
    const GuiStallWatch watch([&](qint64 now) {
        if (opened && settledAt < 0 && settled())
            settledAt = now;
    });
    const QElapsedTimer& clock = watch.clock();
    QTimer::singleShot(5, [&] {
        const qint64 start = clock.nsecsElapsed();
        open();
        lastOpenCall() = (clock.nsecsElapsed() - start) / 1e9;
        opened = true;
    });
    while (clock.elapsed() < kSettleLimitMs
           && (settledAt < 0 || clock.nsecsElapsed() - settledAt < kAfterSettledMs * 1000000LL))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.longestSeconds();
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

// One answer of the list service with `count` favorites: chat texts short and long, files,
// service articles, web pages and moments posts.
QByteArray listAnswer(int count)
{
    QByteArrayList items;
    for (int i = 0; i < count; ++i) {
        const QByteArray code = QByteArray::number(100000 + i);
        const QByteArray head = "{\"favoriteCode\":" + code + ",\"createTime\":" + QByteArray::number(1700000000000LL - i * 60000LL);
        switch (i % 6) {
        case 0:
            items << head + ",\"favoriteType\":\"chatMessage\",\"content\":{\"subType\":1,\"body\":\"Lunch at noon? 午饭一起吗 "
                          + code + "\",\"nickName\":\"Ann\",\"employeeCode\":\"007\"}}";
            break;
        case 1:
            items << head + ",\"favoriteType\":\"chatMessage\",\"content\":{\"subType\":1,\"body\":\""
                          + QByteArray("The quarterly figures are in the shared folder; please read them before the meeting. "
                                       "季度数据已经放在共享文件夹，请会前阅读。").repeated(4)
                          + "\",\"nickName\":\"Bob\",\"employeeCode\":\"008\"}}";
            break;
        case 2:
            items << head + ",\"favoriteType\":\"chatMessage\",\"content\":{\"subType\":21,\"body\":"
                            "\"{\\\"id\\\":\\\"f" + code + "\\\",\\\"n\\\":\\\"report " + code
                          + ".pdf\\\",\\\"sz\\\":204800}\",\"nickName\":\"Cid\",\"employeeCode\":\"009\"}}";
            break;
        case 3:
            items << head + ",\"favoriteType\":\"serviceMessage\",\"content\":{\"iServiceCode\":\"s1\","
                            "\"serviceName\":\"News\",\"title\":\"Headline number " + code
                          + " of the company news\",\"img\":\"svc" + code + "\",\"plink\":\"https://p.example/" + code + "\"}}";
            break;
        case 4:
            items << head + ",\"favoriteType\":\"webMessage\",\"content\":{\"t\":\"A page worth keeping " + code
                          + "\",\"img\":\"web" + code + ".png\",\"hlk\":\"https://w.example/" + code + "\",\"nickName\":\"Dee\"}}";
            break;
        default:
            items << head + ",\"favoriteType\":\"dynamicMessage\",\"content\":{\"creater\":\"eve\",\"nickName\":\"Eve\","
                            "\"content\":\"周末去爬山 Hiking at the weekend " + code + "\",\"create\":1700000000000,\"type\":4}}";
            break;
        }
    }
    return "{\"code\":0,\"totalCount\":" + QByteArray::number(count) + ",\"favoriteList\":[" + items.join(',') + "]}";
}

// The favorites of the answer, read as the list request reads them.
QList<FavoriteData> readListAnswer(const QByteArray& body)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    QList<FavoriteData> favorites;
    if (!reader->parse(body.constData(), body.constData() + body.size(), &root, &errors))
        return favorites;
    for (const Json::Value& element : root["favoriteList"]) {
        FavoriteData favorite;
        if (favorite.parseJson(element) && !favorite.favoriteType.isEmpty())
            favorites << favorite;
    }
    return favorites;
}

int s_rowsShown = 0;

// The favorites window opened, its first answer bringing 1,000 favorites at once.
double openFavoritesWithRows()
{
    delete openedFavorites();
    QPointer<FavoriteWidget>& page = openedFavorites();
    static const QByteArray answer = listAnswer(1000);
    FavoriteListView* list = nullptr;
    const double stall = longestStall(
        [&] {
            page = FavoriteWidget::instance();
            placeInHost(page);
            page->refreshView();
            list = page->findChild<FavoriteListView*>(QStringLiteral("initListView"));
            if (!list)
                return;
            // Delivered as the request delivers it, after the event loop's next turn.
            QTimer::singleShot(0, list, [list] {
                const QList<FavoriteData> favorites = readListAnswer(answer);
                list->slot_httpSearchedFavoriteList(true, 1, favorites.size(), favorites.size(), favorites, 200);
            });
        },
        [&] { return list && list->favoriteModel()->rowCount() >= 1000; });
    s_rowsShown = list ? list->favoriteModel()->rowCount() : -1;
    return stall;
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

void Favorites1000(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openFavoritesWithRows());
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
    {
        QElapsedTimer parse;
        parse.start();
        const QList<FavoriteData> parsed = readListAnswer(listAnswer(1000));
        std::printf("favoritepage/answer: 1000 favorites read from their JSON in %.1f ms (%d read)\n",
                    parse.nsecsElapsed() / 1e6, int(parsed.size()));
    }
    const double firstOpen = openFavorites();
    const double firstOpenCall = lastOpenCall();

    benchmark::RegisterBenchmark("favoritepage/baseline", Baseline)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::RegisterBenchmark("favoritepage/browserpage", BrowserPage)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::RegisterBenchmark("favoritepage/favorites", Favorites)->UseManualTime()->Iterations(5)->Repetitions(3);
    benchmark::RegisterBenchmark("favoritepage/favorites1000", Favorites1000)->UseManualTime()->Iterations(3)->Repetitions(3);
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
    const double thousand = reporter.best("favoritepage/favorites1000");
    if (thousand > 0)
        std::printf("favoritepage/favorites1000: %d rows in one answer, longest stall %.1f ms, %.2fx an empty "
                    "page's %.1f ms (goal < 100 ms: %s)\n",
                    s_rowsShown, thousand * 1e3, baseline > 0 ? thousand / baseline : 0.0, baseline * 1e3,
                    thousand < 0.1 && s_rowsShown >= 1000 ? "met" : "MISSED");
    if (browserPage > 0)
        std::printf("favoritepage/favorites: %.2fx a page of one empty browser view's %.1f ms\n",
                    favorites / browserPage, browserPage * 1e3);
    return 0;
}
