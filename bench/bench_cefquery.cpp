// A page query's round trip (the page asks, C++ answers, the page hears the answer) through
// the browser layer, with the real VembroIMWeb beside the program, against a bare QWebChannel
// call of a C++ method in a QWebEnginePage. Both pages are shown alike on the runtime's
// profile and time a batch of round trips themselves, one after another. Goal: within 3x.
// Needs an X server: run under xvfb-run with QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.

#include "MinimumReporter.h"
#include "TempHome.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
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

#include <cstdio>
#include <functional>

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
             Sender* sender, Signal titleChanged)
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
    runScript(QStringLiteral("run(%1, %2);").arg(kBatch).arg(serial));
    if (!title().startsWith(done))
        loop.exec();
    if (!title().startsWith(done))
        return 0;
    return title().mid(done.size()).toDouble() / 1000.0;
}

void BareChannel(benchmark::State& state)
{
    QWebEnginePage page(CefRuntime::profile());
    BenchObject object;
    QWebChannel channel;
    channel.registerObject(QStringLiteral("bench"), &object);
    page.setWebChannel(&channel);
    QWebEngineView view;
    view.setPage(&page);
    view.setAttribute(Qt::WA_NativeWindow);
    view.setGeometry(0, 0, 800, 600);
    view.show();
    page.load(QUrl(QStringLiteral("qrc:/cefquery/channel.html")));
    if (!spin([&]() { return page.title() == QLatin1String("ready"); })) {
        state.SkipWithError("the channel page did not load");
        return;
    }
    const auto run = [&](const QString& script) { page.runJavaScript(script); };
    const auto title = [&]() { return page.title(); };
    batch(run, title, &page, &QWebEnginePage::titleChanged);
    for (auto _ : state) {
        const double seconds = batch(run, title, &page, &QWebEnginePage::titleChanged);
        if (seconds <= 0) {
            state.SkipWithError("a batch did not finish");
            break;
        }
        state.SetIterationTime(seconds);
    }
    view.setPage(nullptr);
}

void PageQuery(benchmark::State& state)
{
    QCefChatView view;
    view.resize(800, 600);
    view.show();
    view.loadUrl(false, QStringLiteral("qrc:/cefquery/index/index.html"));
    if (!spin([&]() { return view.title() == QLatin1String("ready"); })) {
        state.SkipWithError("the query page did not load");
        return;
    }
    CefRefPtr<CefBrowser> browser = CefRuntime::browsers().last();
    const auto run = [&](const QString& script) { browser->GetMainFrame()->ExecuteJavaScript(script.toStdString(), "", 0); };
    const auto title = [&]() { return view.title(); };
    if (batch(run, title, &view, &QCefView::titleChange) <= 0) {
        std::fprintf(stderr, "page title: %s\n", qPrintable(view.title()));
        state.SkipWithError("the page's queries went unanswered");
        return;
    }
    for (auto _ : state) {
        const double seconds = batch(run, title, &view, &QCefView::titleChange);
        if (seconds <= 0) {
            state.SkipWithError("a batch did not finish");
            break;
        }
        state.SetIterationTime(seconds);
    }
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

    benchmark::RegisterBenchmark("cefquery/baseline", BareChannel)->UseManualTime()->Iterations(40)->Repetitions(3);
    benchmark::RegisterBenchmark("cefquery/runtime", PageQuery)->UseManualTime()->Iterations(40)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    MinimumReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    CefShutdown();

    const double baseline = reporter.best("cefquery/baseline");
    const double runtime = reporter.best("cefquery/runtime");
    if (baseline > 0)
        std::printf("cefquery/runtime: %.2fx a bare QWebChannel round trip (%.3f ms against %.3f ms; goal 3x)\n",
                    runtime / baseline, runtime * 1e3, baseline * 1e3);
    return 0;
}

#include "bench_cefquery.moc"
