// Ten sub-frames loaded through the runtime (a render process asked for every frame's window
// objects before the frame's scripts run) against the same page in a bare QWebEnginePage.
// Both pages are shown alike, in a native view of the runtime's default size, on the runtime's
// profile, and each loads the page once before it is timed, so the ratio is the bridge's cost.
// Needs an X server: run under xvfb-run with QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.

#include "browser/CefRuntime.h"
#include "browser/CefRenderProcess.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "MinimumReporter.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kFrames = 10;

QUrl& pageUrl()
{
    static QUrl url;
    return url;
}

void writePage(const QString& folder)
{
    QFile sub(QDir(folder).filePath(QStringLiteral("sub.html")));
    sub.open(QIODevice::WriteOnly);
    sub.write("<!DOCTYPE html><html><body><script>window.seen = typeof testObject;</script>sub</body></html>");
    QFile main(QDir(folder).filePath(QStringLiteral("main.html")));
    main.open(QIODevice::WriteOnly);
    main.write("<!DOCTYPE html><html><body>");
    for (int i = 0; i < kFrames; ++i)
        main.write("<iframe src=\"sub.html\"></iframe>");
    main.write("</body></html>");
    pageUrl() = QUrl::fromLocalFile(main.fileName());
}

// Runs the event loop until `done` holds.
template <class Done>
void spin(Done done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Loads the page in the bare view and waits for the end; the seconds it took.
double bareLoad(QWebEnginePage& page)
{
    bool finished = false;
    QMetaObject::Connection c = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
    const auto start = std::chrono::steady_clock::now();
    page.load(pageUrl());
    spin([&]() { return finished; });
    QObject::disconnect(c);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BareLoad(benchmark::State& state)
{
    // Shown as the runtime shows a browser without a parent window.
    QWebEnginePage page(CefRuntime::profile());
    QWebEngineView view;
    view.setPage(&page);
    view.setAttribute(Qt::WA_NativeWindow);
    view.setGeometry(0, 0, 800, 600);
    view.show();
    bareLoad(page);
    for (auto _ : state)
        state.SetIterationTime(bareLoad(page));
    view.setPage(nullptr);
}

class LoadClient : public CefClient, public CefLoadHandler
{
public:
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, int) override
    {
        browser = b;
        ++loads;
    }
    std::atomic<int> loads{0};
    CefRefPtr<CefBrowser> browser;
    IMPLEMENT_REFCOUNTING(LoadClient);
};

void RuntimeLoad(benchmark::State& state)
{
    CefRefPtr<LoadClient> client = new LoadClient;
    CefBrowserHost::CreateBrowser(CefWindowInfo(), client.get(), "about:blank", CefBrowserSettings(), nullptr, nullptr);
    spin([&]() { return client->loads.load() >= 1; });
    const auto load = [&]() {
        const int before = client->loads.load();
        const auto start = std::chrono::steady_clock::now();
        client->browser->GetMainFrame()->LoadURL(pageUrl().toString().toStdString());
        spin([&]() { return client->loads.load() > before; });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    load();
    for (auto _ : state)
        state.SetIterationTime(load());
    client->browser->GetHost()->CloseBrowser(true);
}

} // namespace

int main(int argc, char** argv)
{
    // The engine writes its key store and caches below HOME: none in a real user's folders.
    TempHome home;
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    writePage(folder.path());
    CefSettings settings;
    settings.browser_subprocess_path = VEMBRO_WEB_PROCESS;
    if (!CefInitialize(CefMainArgs(argc, argv), settings, nullptr, nullptr))
        return 1;
    spin([]() { return CefRenderProcess::isReady(); });

    benchmark::RegisterBenchmark("cefframes/baseline", BareLoad)->UseManualTime()->Iterations(20)->Repetitions(3);
    benchmark::RegisterBenchmark("cefframes/runtime", RuntimeLoad)->UseManualTime()->Iterations(20)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    MinimumReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    CefShutdown();

    const double baseline = reporter.best("cefframes/baseline");
    const double runtime = reporter.best("cefframes/runtime");
    if (baseline > 0)
        std::printf("cefframes/runtime: %.2fx the bare load of %d sub-frames (%.1f ms against %.1f ms)\n",
                    runtime / baseline, kFrames, runtime * 1e3, baseline * 1e3);
    return 0;
}
