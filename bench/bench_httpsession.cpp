// Small GET calls through the session transport against bare QNetworkAccessManager calls
// to the same loopback server, one call at a time; prints the ratio and the resident memory
// before and after, which stays flat when no reply or slot is left behind. Then the longest
// stall of the GUI thread while answers pass the answer gate and a reader takes its page: an
// ordinary answer against one of 200,000 elements and a 2 KB gzip bomb (goal: at most twice
// the ordinary answer's). Each row makes as many calls, spread over as long as the slowest row
// takes: a machine stops any thread now and then for a few ms, and a row watched fifty times
// longer would meet such a stop where a short one does not. Each stall is shown as the longest
// gap between turns of the event loop and, beside it, the most CPU time the GUI thread spent in
// one gap (its own work; in a virtual machine also time the host took the CPU away). Last, a
// store of 1,000 failed monitor uploads drains against a beacon that answers again: the longest
// stall while it does (goal: under 5 ms).
#include "GuiStallWatch.h"
#include "LoopbackServer.h"

#include "constants/CUrlConfig.h"
#include "http/CHttpSession.h"
#include "http/CMonitorLogger.h"
#include "http/RequestRules.h"

#include <zlib.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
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

// ---- GUI stalls at the answer gate ----

constexpr int STALL_CALLS = 20;
constexpr int PAGE = 20;

QByteArray listAnswer(int elements)
{
    QByteArray body = "{\"code\":0,\"count\":" + QByteArray::number(elements) + ",\"result\":[";
    for (int i = 0; i < elements; ++i) {
        // Two values each: 200,000 of them pass the gate, and the reader takes its page.
        body += (i ? ",{\"voteId\":\"v" : "{\"voteId\":\"v") + QByteArray::number(i * 7919) + "\"}";
    }
    return body + "]}";
}

QByteArray gzipped(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// What a list reader does on the GUI thread: takes the facts and the gate's document, and
// reads the page it asked for.
int readPage(QNetworkReply* reply)
{
    const RequestRules::ReplyFacts facts = RequestRules::read(reply);
    const Json::Value* root = RequestRules::object(facts);
    if (!root)
        return -1;
    const Json::Value& result = (*root)["result"];
    int kept = 0;
    for (Json::ArrayIndex i = 0; result.isArray() && i < result.size() && kept < PAGE; ++i)
        kept += result[i]["voteId"].isString() ? 1 : 0;
    return kept;
}

struct Stall
{
    double longestMs = 0;
    double busyMs = 0;   // the GUI thread's own CPU time in its longest busy gap
    double ownMs = 0;    // the longest gap less the time the thread waited for a CPU
    int pages = 0;     // answers read
    int refused = 0;   // answers that failed their call
    double seconds = 0; // how long the GUI thread was watched
};

// STALL_CALLS calls of path, spread evenly over windowSeconds (one after another when it is
// 0), while a 1 ms timer notes the longest gap between its turns on the GUI thread.
Stall stallOf(const QString& path, double windowSeconds = 0)
{
    GuiStallWatch watch;
    Stall stall;
    for (int i = 0; i < STALL_CALLS; ++i) {
        const qint64 startNs = qint64(windowSeconds * 1e9 * i / STALL_CALLS);
        while (watch.clock().nsecsElapsed() < startNs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        CHttpSession session;
        bool done = false;
        QObject::connect(&session, &CHttpSession::finished, [&](QNetworkReply* reply) {
            (readPage(reply) == PAGE ? stall.pages : stall.refused) += 1;
            delete reply;
            done = true;
        });
        watch.restartGap();
        session.get(QNetworkRequest(g_server->url(path)));
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        g_server->clearRequests();
        // Freed where it was parsed: let the gate's threads finish before the next call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    stall.longestMs = watch.longestSeconds() * 1e3;
    stall.busyMs = watch.longestBusySeconds() * 1e3;
    stall.ownMs = watch.longestOwnSeconds() * 1e3;
    // The last call's own time, so both rows are watched as long.
    while (watch.clock().nsecsElapsed() < windowSeconds * 1e9)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stall.seconds = watch.clock().nsecsElapsed() / 1e9;
    return stall;
}

// The middle of three values.
double middle(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

void printStalls()
{
    // Three rounds, each row's value the middle one: a round in which the machine stopped the
    // process for a few ms does not decide a row alone.
    constexpr int ROUNDS = 3;
    Stall many[ROUNDS], ordinary[ROUNDS], bomb[ROUNDS];
    for (int round = 0; round < ROUNDS; ++round) {
        many[round] = stallOf(QStringLiteral("/many"));
        ordinary[round] = stallOf(QStringLiteral("/ordinary"), many[round].seconds);
        bomb[round] = stallOf(QStringLiteral("/bomb"), many[round].seconds);
    }
    const auto mid = [](const Stall* rounds) {
        Stall stall;
        stall.longestMs = middle(rounds[0].longestMs, rounds[1].longestMs, rounds[2].longestMs);
        stall.ownMs = middle(rounds[0].ownMs, rounds[1].ownMs, rounds[2].ownMs);
        stall.busyMs = middle(rounds[0].busyMs, rounds[1].busyMs, rounds[2].busyMs);
        stall.seconds = middle(rounds[0].seconds, rounds[1].seconds, rounds[2].seconds);
        for (int round = 0; round < ROUNDS; ++round) {
            stall.pages += rounds[round].pages;
            stall.refused += rounds[round].refused;
        }
        return stall;
    };
    const Stall ordinaryMid = mid(ordinary);
    std::printf("longest GUI stall over %d calls and about %.1f s each, the middle of %d rounds (a reader takes a "
                "page of %d):\n",
                STALL_CALLS, ordinaryMid.seconds, ROUNDS, PAGE);
    const auto print = [&ordinaryMid](const char* name, const Stall& stall, const Stall* rounds) {
        const auto times = [](double value, double base) { return base > 0 ? value / base : 0.0; };
        std::printf("  %-22s %7.2f ms (%5.2fx the ordinary answer; rounds %.2f, %.2f, %.2f); without waits for a CPU "
                    "%6.2f ms (%5.2fx); busy %5.2f ms (%5.2fx); %d read, %d failed\n",
                    name, stall.longestMs, times(stall.longestMs, ordinaryMid.longestMs), rounds[0].longestMs,
                    rounds[1].longestMs, rounds[2].longestMs, stall.ownMs, times(stall.ownMs, ordinaryMid.ownMs),
                    stall.busyMs, times(stall.busyMs, ordinaryMid.busyMs), stall.pages, stall.refused);
    };
    print("ordinary answer (20)", ordinaryMid, ordinary);
    print("200,000 elements", mid(many), many);
    print("gzip bomb", mid(bomb), bomb);
}

// ---- the monitor store drains ----

constexpr int STORED_UPLOADS = 1000;
const QString BEACON_PATH = QStringLiteral("/httpSampling.gif");

// A full store of failed uploads as an earlier run left it.
bool writeStore(const QString& path, const QString& url)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("MonitorLogs"));
    for (int i = 0; i < STORED_UPLOADS; ++i) {
        xml.writeStartElement(QStringLiteral("MonitorLog"));
        xml.writeAttribute(QStringLiteral("sign"), QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0')));
        // About the size of an upload of 30 records.
        xml.writeAttribute(QStringLiteral("logData"), QStringLiteral("a=%1&").arg(i) + QString(4000, QLatin1Char('x')));
        xml.writeAttribute(QStringLiteral("url"), url);
        xml.writeAttribute(QStringLiteral("Async"), QStringLiteral("1"));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return !xml.hasError() && file.error() == QFile::NoError;
}

void printMonitorDrain()
{
    QTemporaryDir urls;
    QFile ini(urls.filePath(QStringLiteral("allurl.ini")));
    if (!urls.isValid() || !ini.open(QIODevice::WriteOnly)) {
        g_failed = true;
        return;
    }
    const QByteArray beacon = g_server->url(BEACON_PATH).toEncoded();
    ini.write("[endpoints]\nhttpSamplingUrl=" + beacon + "\nperfSDKUrl=" + beacon + "\ncustomSDKUrl=" + beacon
              + "\ncrashSDKUrl=" + beacon + "\nbusinessErrorSDK4JsonUrl=" + beacon + "\n");
    ini.close();
    CUrlConfig::reloadOverridesFrom(urls.path());

    Stall stall;
    double seconds = 0;
    int taken = 0;
    {
        CMonitorLogger logger;
        if (!writeStore(logger.failLogFilePath(), QString::fromLatin1(beacon))) {
            g_failed = true;
            return;
        }
        GuiStallWatch watch;
        QElapsedTimer clock;
        clock.start();
        // A success reads the store and sends its uploads again, one after another.
        logger.uploadSysData();
        const auto drained = [&logger] {
            return logger.storeCounts().changes >= STORED_UPLOADS && logger.queuedSigns().isEmpty()
                   && logger.uploadsInFlight() == 0;
        };
        while (!drained() && clock.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seconds = clock.nsecsElapsed() / 1e9;
        stall.longestMs = watch.longestSeconds() * 1e3;
        stall.busyMs = watch.longestBusySeconds() * 1e3;
        stall.ownMs = watch.longestOwnSeconds() * 1e3;
        taken = logger.storeCounts().changes;
        if (!drained() || !logger.failedSigns().isEmpty())
            g_failed = true;
    }
    CUrlConfig::reloadOverridesFrom(QString());
    g_server->clearRequests();
    std::printf("monitor store of %d failed uploads drained: %d taken in %.2f s (%.2f ms each); longest GUI stall "
                "%.2f ms, without waits for a CPU %.2f ms, busy %.2f ms (goal: under 5 ms)\n",
                STORED_UPLOADS, taken, seconds, taken > 0 ? seconds * 1e3 / taken : 0.0, stall.longestMs, stall.ownMs,
                stall.busyMs);
}

} // namespace

int main(int argc, char** argv)
{
    // The monitor store is written below a data folder of the run's own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    LoopbackServer server;
    server.setFallback(LoopbackServer::answer(200, "{\"code\":0}"));
    server.route("GET", QStringLiteral("/ordinary"), LoopbackServer::answer(200, listAnswer(PAGE)));
    const QByteArray many = listAnswer(200000);
    server.route("GET", QStringLiteral("/many"), LoopbackServer::answer(200, many));
    QByteArray ones = "{\"code\":0,\"result\":[1";
    ones += QByteArray(",1").repeated(1000000) + "]}";
    const QByteArray bomb = gzipped(ones);
    // A type the server does not compress again: two encodings would be refused before any
    // inflation.
    server.route("GET", QStringLiteral("/bomb"),
                 LoopbackServer::answer(200, bomb, {{"Content-Encoding", "gzip"}}, "application/octet-stream"));
    server.route("POST", BEACON_PATH, LoopbackServer::answer(200, "GIF89a", {}, "image/gif"));
    std::printf("answers: many %d bytes, bomb %d bytes on the wire (%d inflated)\n", many.size(), bomb.size(),
                ones.size());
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
    printStalls();
    printMonitorDrain();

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
