// Small GET calls through the session transport against bare QNetworkAccessManager calls
// to the same loopback server, one call at a time; prints the ratio and the resident memory
// before and after, which stays flat when no reply or slot is left behind.
#include "LoopbackServer.h"

#include "http/CHttpSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int CALLS = 10000;

LoopbackServer* g_server = nullptr;
double g_bareSeconds = 0;
double g_sessionSeconds = 0;
long g_rssSessionStart = 0;
long g_rssSessionWarm = 0;
long g_rssSessionEnd = 0;
bool g_failed = false;

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

QNetworkRequest smallGet()
{
    return QNetworkRequest(g_server->url(QStringLiteral("/small")));
}

void waitFor(QObject* sender, const char* finishedSignal)
{
    QEventLoop loop;
    QObject::connect(sender, finishedSignal, &loop, SLOT(quit()));
    loop.exec();
}

void checkReply(QNetworkReply* reply)
{
    // The server's record of requests would otherwise be the only thing that grows.
    g_server->clearRequests();
    if (reply->error() != QNetworkReply::NoError || reply->readAll() != "{\"code\":0}")
        g_failed = true;
}

void BM_BareManager(benchmark::State& state)
{
    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QNetworkReply* reply = manager.get(smallGet());
        waitFor(reply, SIGNAL(finished()));
        checkReply(reply);
        delete reply;
    }
    g_bareSeconds = clock.nsecsElapsed() / 1e9;
}

long residentKiB();

void BM_HttpSession(benchmark::State& state)
{
    g_rssSessionStart = residentKiB();
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (auto _ : state) {
        if (++done == CALLS / 5) {
            state.PauseTiming();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            g_rssSessionWarm = residentKiB();
            state.ResumeTiming();
        }
        // One session per call, as the request objects use it.
        CHttpSession session;
        QNetworkReply* reply = nullptr;
        QObject::connect(&session, &CHttpSession::finished, [&reply](QNetworkReply* r) { reply = r; });
        session.get(smallGet());
        waitFor(&session, SIGNAL(finished(QNetworkReply*)));
        if (!reply) {
            g_failed = true;
            continue;
        }
        checkReply(reply);
        delete reply;
    }
    g_sessionSeconds = clock.nsecsElapsed() / 1e9;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_rssSessionEnd = residentKiB();
}

BENCHMARK(BM_BareManager)->Iterations(CALLS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpSession)->Iterations(CALLS)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LoopbackServer server;
    server.setFallback(LoopbackServer::answer(200, "{\"code\":0}"));
    if (!server.start()) {
        std::fprintf(stderr, "loopback server did not start\n");
        return 1;
    }
    g_server = &server;

    benchmark::Initialize(&argc, argv);
    // Warm up both paths (pool, connections, allocator) before the memory baseline.
    {
        CHttpSession warm;
        for (int i = 0; i < 200; ++i) {
            QNetworkReply* reply = nullptr;
            QObject::connect(&warm, &CHttpSession::finished, [&reply](QNetworkReply* r) { reply = r; });
            warm.get(smallGet());
            waitFor(&warm, SIGNAL(finished(QNetworkReply*)));
            QObject::disconnect(&warm, &CHttpSession::finished, nullptr, nullptr);
            delete reply;
        }
    }
    const long rssBefore = residentKiB();
    benchmark::RunSpecifiedBenchmarks();
    const long rssAfter = residentKiB();
    benchmark::Shutdown();

    std::printf("calls per path: %d\n", CALLS);
    std::printf("bare QNetworkAccessManager: %.3f s, session transport: %.3f s, ratio %.2f\n",
                g_bareSeconds, g_sessionSeconds,
                g_bareSeconds > 0 ? g_sessionSeconds / g_bareSeconds : 0.0);
    std::printf("resident memory: %ld KiB before, %ld KiB after (%+ld KiB)\n", rssBefore, rssAfter,
                rssAfter - rssBefore);
    std::printf("resident memory over the session run: %ld KiB at start, %ld KiB after %d calls, "
                "%ld KiB after %d calls (%+ld KiB over the last %d)\n",
                g_rssSessionStart, g_rssSessionWarm, CALLS / 5, g_rssSessionEnd, CALLS,
                g_rssSessionEnd - g_rssSessionWarm, CALLS - CALLS / 5);
    std::printf("left behind: %d running, %d parked\n", CHttpSession::runningCount(),
                CHttpSession::parkedCount());
    server.stop();
    return g_failed ? 1 : 0;
}
