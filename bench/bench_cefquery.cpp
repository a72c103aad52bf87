// A page query's round trip (the page asks, C++ answers, the page hears the answer) through
// the browser layer, with the real VembroIMWeb beside the program, against a bare QWebChannel
// call of a C++ method in a QWebEnginePage. Both pages are shown alike, side by side, on the
// runtime's profile; they stay up for the whole run and take turns, each timing batches of
// round trips itself, one after another. Goal: the median round trip within 3x the bare one's.
// Then a third view floods the bridge with queries of nearly 1 MiB, and the query page's round
// trip is timed again. Goal: its median within 5x its quiet median. Before the flood, a web
// page from a loopback server runs an endless script in the in-app browser; once the render
// watchdog's bound has passed, the query page's round trip is timed beside it. Goal: its median
// within 5x its quiet median. Before that, the time from a big answer to the next small one's,
// alone and while another view makes a small query every 50 ms: about 1x, as no page's pace
// depends on another's. Last, the flood alone on the bridge: the longest wait of the program's
// timers.
// Needs an X server: run under xvfb-run with QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.

#include "GuiStallWatch.h"
#include "LoopbackServer.h"
#include "MinimumReporter.h"
#include "TempHome.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefQuery.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kBatch = 50;

class BenchObject : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QString query(const QString& request) { return request.toUpper(); }
};

template <class Done>
bool spin(Done done, int limitMs = 60000)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs one batch in the page and reads the time of one round trip, in seconds, from the
// title the page sets when the batch is over; 0 when the page did not finish. The event loop
// waits for the title, as the program's would: nothing spins.
template <class Sender, class Signal>
double batch(const std::function<void(const QString&)>& runScript, const std::function<QString()>& title,
             Sender* sender, Signal titleChanged, const char* function = "run", int count = kBatch)
{
    static int serial = 0;
    const QString done = QStringLiteral("done %1 ").arg(++serial);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, titleChanged, &loop, [&]() {
        if (title().startsWith(done))
            loop.quit();
    });
    limit.start(60000);
    runScript(QStringLiteral("%1(%2, %3);").arg(QLatin1String(function)).arg(count).arg(serial));
    if (!title().startsWith(done))
        loop.exec();
    if (!title().startsWith(done)) {
        std::fprintf(stderr, "a batch did not finish: %s\n", qPrintable(title()));
        return 0;
    }
    return title().mid(done.size()).toDouble() / 1000.0;
}

// The two sides, shown side by side at one size.
struct BareChannel
{
    QWebEnginePage page{CefRuntime::profile()};
    BenchObject object;
    QWebChannel channel;
    QWebEngineView view;

    bool open()
    {
        channel.registerObject(QStringLiteral("bench"), &object);
        page.setWebChannel(&channel);
        view.setPage(&page);
        view.setAttribute(Qt::WA_NativeWindow);
        view.setGeometry(0, 0, 600, 450);
        view.show();
        page.load(QUrl(QStringLiteral("qrc:/cefquery/channel.html")));
        return spin([&]() { return page.title() == QLatin1String("ready"); });
    }
    double batch()
    {
        const auto run = [&](const QString& script) { page.runJavaScript(script); };
        const auto title = [&]() { return page.title(); };
        return ::batch(run, title, &page, &QWebEnginePage::titleChanged);
    }
    ~BareChannel() { view.setPage(nullptr); }
};

struct PageQuery
{
    QCefChatView view;
    CefRefPtr<CefBrowser> browser;

    bool open()
    {
        view.setGeometry(620, 0, 600, 450);
        view.show();
        view.loadUrl(false, QStringLiteral("qrc:/cefquery/index/index.html"));
        if (!spin([&]() { return view.title() == QLatin1String("ready"); }))
            return false;
        browser = CefRuntime::browsers().last();
        return true;
    }
    double batch()
    {
        const auto run = [&](const QString& script) { browser->GetMainFrame()->ExecuteJavaScript(script.toStdString(), "", 0); };
        const auto title = [&]() { return view.title(); };
        return ::batch(run, title, &view, &QCefView::titleChange);
    }
    // The time from a big answer to the next small query's answer.
    double batchAfterBig()
    {
        const auto run = [&](const QString& script) { browser->GetMainFrame()->ExecuteJavaScript(script.toStdString(), "", 0); };
        const auto title = [&]() { return view.title(); };
        return ::batch(run, title, &view, &QCefView::titleChange, "runAfterBig", kAfterBigPairs);
    }
    static constexpr int kAfterBigPairs = 5;
};

// Another view at work, lightly: a small query every 50 ms, as a chat page does.
struct Chatter
{
    QCefChatView view;

    bool start()
    {
        if (view.title() == QLatin1String("chattering"))
            return true;
        view.setGeometry(1240, 0, 300, 200);
        view.show();
        view.loadUrl(false, QStringLiteral("qrc:/cefquery/index/index.html"));
        if (!spin([&]() { return view.title() == QLatin1String("ready"); }))
            return false;
        CefRuntime::browsers().last()->GetMainFrame()->ExecuteJavaScript("chatter();", "", 0);
        return spin([&]() { return view.title() == QLatin1String("chattering"); });
    }
};

// A view whose page keeps queries of nearly 1 MiB coming as fast as the bridge takes them; opened
// before the first flooded batch, so the quiet batches run without it.
struct Flood
{
    std::unique_ptr<QCefChatView> view;
    CefRefPtr<CefBrowser> browser;

    bool start()
    {
        if (view)
            return browser != nullptr;
        view = std::make_unique<QCefChatView>();
        view->setGeometry(0, 470, 600, 450);
        view->show();
        view->loadUrl(false, QStringLiteral("qrc:/cefquery/flood/index/index.html"));
        if (!spin([&]() { return view->title() == QLatin1String("flooding"); })) {
            std::fprintf(stderr, "the flood page did not start: %s\n", qPrintable(view->title()));
            return false;
        }
        browser = CefRuntime::browsers().last();
        // Let the flood reach its pace before anything is timed.
        QElapsedTimer settle;
        settle.start();
        spin([&]() { return settle.elapsed() > 2000; });
        return true;
    }
    // How many of its queries were answered: a flood the bridge starves proves nothing.
    long answers()
    {
        static int serial = 0;
        const QString tag = QStringLiteral("answers %1 ").arg(++serial);
        browser->GetMainFrame()->ExecuteJavaScript(QStringLiteral("report(%1);").arg(serial).toStdString(), "", 0);
        spin([&]() { return view->title().startsWith(tag); }, 20000);
        return view->title().startsWith(tag) ? view->title().mid(tag.size()).toLong() : -1;
    }
};

// A web page in the in-app browser whose script never returns, from a server of its own (a
// page from outside, as a chat link opens). Started before the first batch beside it, which
// waits out the render watchdog's bound first: the row is about the program after the hang.
struct Hung
{
    LoopbackServer server;
    std::unique_ptr<KvMailInnerBrowner> window;
    bool started = false;

    bool start()
    {
        if (started)
            return window != nullptr;
        started = true;
        server.route("GET", "^/hung.html$",
                     LoopbackServer::answer(200,
                                            "<!DOCTYPE html><html><head><title>hung page</title></head><body><script>"
                                            "setTimeout(function () { document.title = 'spinning';"
                                            " setTimeout(function () { while (true) {} }, 200); }, 0);"
                                            "</script></body></html>",
                                            {}, "text/html"));
        if (!server.start())
            return false;
        window = std::make_unique<KvMailInnerBrowner>();
        window->setGeometry(620, 470, 600, 450);
        window->show();
        window->load(server.url("/hung.html"));
        if (!spin([&]() { return title() == QLatin1String("spinning"); })) {
            std::fprintf(stderr, "the hung page did not start: %s\n", qPrintable(title()));
            window.reset();
            return false;
        }
        // The watchdog ends the hang and the view shows its failure page: how long that took.
        QElapsedTimer sinceHang;
        sinceHang.start();
        if (spin([&]() { return title() != QLatin1String("spinning"); }, (CefRuntime::kRenderAnswerSeconds + 50) * 1000))
            endedAfterMs = sinceHang.elapsed();
        return true;
    }
    qint64 endedAfterMs = -1;
    QString title() const
    {
        const auto* view = window ? window->findChild<QCefView*>(QStringLiteral("webEngineView")) : nullptr;
        return view ? view->title() : QString();
    }
};

// Every batch's time of one round trip, by side, for the medians.
std::vector<double>& batchTimes(bool bare)
{
    static std::vector<double> times[2];
    return times[bare ? 1 : 0];
}

std::vector<double>& floodedTimes()
{
    static std::vector<double> times;
    return times;
}

std::vector<double>& hungTimes()
{
    static std::vector<double> times;
    return times;
}

// After a big answer, by whether another view was at work.
std::vector<double>& afterBigTimes(bool beside)
{
    static std::vector<double> times[2];
    return times[beside ? 1 : 0];
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

template <class Side>
void runBatches(benchmark::State& state, Side* side, std::vector<double>& times)
{
    for (auto _ : state) {
        const double seconds = side->batch();
        if (seconds <= 0) {
            state.SkipWithError("a batch did not finish");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
}

template <class Side>
void measure(benchmark::State& state, Side* side)
{
    if (!side)
        state.SkipWithError("the page did not load");
    else
        runBatches(state, side, batchTimes(std::is_same<Side, BareChannel>::value));
}

// The time from a big answer to the next small answer, with the chatter at work or not (it
// starts with the first batch beside it and stays).
void measureAfterBig(benchmark::State& state, PageQuery* side, Chatter* chatter)
{
    if (!side || (chatter && !chatter->start())) {
        state.SkipWithError("the query page or the other view did not load");
        return;
    }
    struct AfterBig
    {
        PageQuery* side;
        double batch() { return side->batchAfterBig(); }
    } afterBig{side};
    runBatches(state, &afterBig, afterBigTimes(chatter != nullptr));
}

void measureBesideHung(benchmark::State& state, PageQuery* side, Hung* hung)
{
    if (!side || !hung->start())
        state.SkipWithError("the query page or the hung page did not load");
    else
        runBatches(state, side, hungTimes());
}

void measureFlooded(benchmark::State& state, PageQuery* side, Flood* flood)
{
    if (!side || !flood->start())
        state.SkipWithError("the query page or the flood did not load");
    else
        runBatches(state, side, floodedTimes());
}

} // namespace

int main(int argc, char** argv)
{
    // The engine writes its key store and caches below HOME: none in a real user's folders.
    TempHome home;
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCefQuery::registerType();
    // The chat view starts the runtime beside the program, as the program does; a view kept
    // for the whole run keeps it up.
    QCefChatView keeper;
    keeper.loadUrl(false, QStringLiteral("about:blank"));
    spin([]() { return CefRenderProcess::isReady(); });

    // Both pages stay up and take turns, so that whatever else the machine does falls on both
    // alike; each turn is a run of batches, and each side keeps its best run.
    auto bare = std::make_unique<BareChannel>();
    auto query = std::make_unique<PageQuery>();
    if (!bare->open()) {
        std::fprintf(stderr, "the channel page did not load\n");
        bare.reset();
    }
    if (!query->open()) {
        std::fprintf(stderr, "the query page did not load: %s\n", qPrintable(query->view.title()));
        query.reset();
    }
    // Warm both before anything counts.
    for (int i = 0; bare && query && i < 3; ++i) {
        bare->batch();
        query->batch();
    }
    // Short turns: a load that comes and goes falls on both sides alike.
    constexpr int kTurns = 40;
    for (int turn = 0; turn < kTurns; ++turn) {
        const std::string n = "/" + std::to_string(turn);
        benchmark::RegisterBenchmark(("cefquery/baseline" + n).c_str(), measure<BareChannel>, bare.get())
            ->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("cefquery/runtime" + n).c_str(), measure<PageQuery>, query.get())
            ->UseManualTime()->Iterations(3);
    }
    // Alone first, then beside another view at work.
    auto chatter = std::make_unique<Chatter>();
    constexpr int kAfterBigTurns = 6;
    for (int turn = 0; turn < kAfterBigTurns; ++turn)
        benchmark::RegisterBenchmark(("cefquery/afterbig/alone/" + std::to_string(turn)).c_str(), measureAfterBig,
                                     query.get(), static_cast<Chatter*>(nullptr))
            ->UseManualTime()->Iterations(2);
    for (int turn = 0; turn < kAfterBigTurns; ++turn)
        benchmark::RegisterBenchmark(("cefquery/afterbig/beside/" + std::to_string(turn)).c_str(), measureAfterBig,
                                     query.get(), chatter.get())
            ->UseManualTime()->Iterations(2);
    Hung hung;
    constexpr int kHungTurns = 20;
    for (int turn = 0; turn < kHungTurns; ++turn)
        benchmark::RegisterBenchmark(("cefquery/hung/" + std::to_string(turn)).c_str(), measureBesideHung, query.get(),
                                     &hung)
            ->UseManualTime()->Iterations(3);
    Flood flood;
    constexpr int kFloodedTurns = 20;
    for (int turn = 0; turn < kFloodedTurns; ++turn)
        benchmark::RegisterBenchmark(("cefquery/flooded/" + std::to_string(turn)).c_str(), measureFlooded, query.get(),
                                     &flood)
            ->UseManualTime()->Iterations(3);
    benchmark::Initialize(&argc, argv);
    MinimumReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const long floodAnswers = flood.view ? flood.answers() : -1;
    // The flood alone on the bridge: how long the thread's timers waited at most.
    chatter.reset();
    double aloneStall = 0;
    long aloneAnswers = 0;
    if (flood.view) {
        query->view.hide();
        GuiStallWatch watch;
        QElapsedTimer span;
        span.start();
        spin([&]() { return span.elapsed() > 15000; }, 20000);
        aloneStall = watch.longestSeconds();
        aloneAnswers = flood.answers() - floodAnswers;
    }
    const QString hungTitle = hung.title();
    const qint64 hungEndedAfterMs = hung.endedAfterMs;
    const bool hungRan = hung.started && hung.window;
    hung.window.reset();
    flood.browser = nullptr;
    flood.view.reset();
    query.reset();
    bare.reset();
    CefShutdown();

    const double baseline = reporter.best("cefquery/baseline");
    const double runtime = reporter.best("cefquery/runtime");
    if (baseline > 0)
        std::printf("cefquery/runtime, best batches: %.2fx (%.3f ms against %.3f ms)\n", runtime / baseline,
                    runtime * 1e3, baseline * 1e3);
    const double bareMedian = median(batchTimes(true));
    const double queryMedian = median(batchTimes(false));
    if (bareMedian > 0)
        std::printf("cefquery/runtime: %.2fx a bare QWebChannel round trip, ratio of medians of %zu and %zu batches "
                    "(%.3f ms against %.3f ms; goal 3x)\n",
                    queryMedian / bareMedian, batchTimes(false).size(), batchTimes(true).size(), queryMedian * 1e3,
                    bareMedian * 1e3);
    const double hungMedian = median(hungTimes());
    if (queryMedian > 0 && hungMedian > 0)
        std::printf("cefquery/hung: %.2fx the quiet round trip beside a web page whose script never returns, after "
                    "the render watchdog's %d s, ratio of medians of %zu and %zu batches (%.3f ms against %.3f ms; "
                    "the hung page's view then showed \"%s\"; goal 5x)\n",
                    hungMedian / queryMedian, CefRuntime::kRenderAnswerSeconds, hungTimes().size(),
                    batchTimes(false).size(), hungMedian * 1e3, queryMedian * 1e3, qPrintable(hungTitle));
    if (hungEndedAfterMs >= 0)
        std::printf("cefquery/hung: the hang was ended, and its failure page shown, %.1f s after it began (a bound of "
                    "%d s of the page's own processor time)\n",
                    hungEndedAfterMs / 1e3, CefRuntime::kRenderAnswerSeconds);
    else if (hungRan)
        std::printf("cefquery/hung: the hang was not ended within %d s\n", CefRuntime::kRenderAnswerSeconds + 50);
    const double aloneMedian = median(afterBigTimes(false));
    const double besideMedian = median(afterBigTimes(true));
    if (aloneMedian > 0 && besideMedian > 0)
        std::printf("cefquery/afterbig: %.2fx, a small query's round trip right after a big answer (128 KiB) while "
                    "another view makes a small query every 50 ms, against the same alone, ratio of medians of %zu "
                    "and %zu batches (%.3f ms against %.3f ms; goal: about 1x, no page learns of another's work)\n",
                    besideMedian / aloneMedian, afterBigTimes(true).size(), afterBigTimes(false).size(),
                    besideMedian * 1e3, aloneMedian * 1e3);
    if (aloneStall > 0)
        std::printf("cefquery/alone: a page flooding queries of nearly 1 MiB alone on the bridge held the program's "
                    "timers %.3f s at most in 15 s (%ld of its queries answered meanwhile)\n",
                    aloneStall, aloneAnswers);
    const double floodedMedian = median(floodedTimes());
    if (queryMedian > 0 && floodedMedian > 0)
        std::printf("cefquery/flooded: %.2fx the quiet round trip while another view floods queries of nearly "
                    "1 MiB, ratio of medians of %zu and %zu batches (%.3f ms against %.3f ms; %ld flood queries answered; goal 5x)\n",
                    floodedMedian / queryMedian, floodedTimes().size(), batchTimes(false).size(),
                    floodedMedian * 1e3, queryMedian * 1e3, floodAnswers);
    return 0;
}

#include "bench_cefquery.moc"
