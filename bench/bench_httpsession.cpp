// Small GET calls through the session transport against bare QNetworkAccessManager calls
// to the same loopback server, one call at a time; prints the ratio and the resident memory
// before and after, which stays flat when no reply or slot is left behind. Then the longest
// stall of the GUI thread while answers pass the answer gate and a reader takes its page: an
// ordinary answer against one of 200,000 elements and a 2 KB gzip bomb (goal: at most twice
// the ordinary answer's). Each row makes as many calls, spread over as long as the slowest row
// takes: a machine stops any thread now and then for a few ms, and a row watched fifty times
// longer would meet such a stop where a short one does not. Each stall is shown as the longest
// gap between turns of the event loop and, beside it, the most CPU time the GUI thread spent in
// one gap (its own work; in a virtual machine also time the host took the CPU away). Then the
// stall of answers of 20,000 header lines against 20 (goal: at most 2x), through the session
// and through a bare manager (Qt's own reading of them), and 20 answers just under the gate's
// count of values at once against one: the peak of resident memory (goal: one answer's plus
// 100 MB) and an ordinary call sent right after them against a quiet one (goal: at most 2x).
// Last, a store of 1,000 failed monitor uploads drains against a beacon that answers again: the
// longest stall while it does (goal: under 5 ms).
#include "GuiStallWatch.h"
#include "LoopbackServer.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/CAnswerReader.h"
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
#include <memory>
#include <vector>

#include <malloc.h>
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
int g_nearBytes = 0;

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

// calls calls of path, spread evenly over windowSeconds (one after another when it is 0),
// while a 1 ms timer notes the longest gap between its turns on the GUI thread. Through a
// session, or through bare when it is given (what Qt alone costs).
Stall stallOf(const QString& path, double windowSeconds = 0, int calls = STALL_CALLS,
              QNetworkAccessManager* bare = nullptr)
{
    GuiStallWatch watch;
    Stall stall;
    for (int i = 0; i < calls; ++i) {
        const qint64 startNs = qint64(windowSeconds * 1e9 * i / calls);
        while (watch.clock().nsecsElapsed() < startNs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        CHttpSession session;
        bool done = false;
        const auto take = [&](QNetworkReply* reply) {
            (readPage(reply) == PAGE ? stall.pages : stall.refused) += 1;
            delete reply;
            done = true;
        };
        watch.restartGap();
        if (bare) {
            QNetworkReply* reply = bare->get(QNetworkRequest(g_server->url(path)));
            QObject::connect(reply, &QNetworkReply::finished, [reply, &take] { take(reply); });
        } else {
            QObject::connect(&session, &CHttpSession::finished, take);
            session.get(QNetworkRequest(g_server->url(path)));
        }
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

constexpr int ROUNDS = 3;

// Each value the middle of the rounds', the answers counted over all rounds.
Stall middleOf(const Stall* rounds)
{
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
}

void printStall(const char* name, const Stall& stall, const Stall* rounds, const Stall& base, const char* baseName)
{
    const auto times = [](double value, double of) { return of > 0 ? value / of : 0.0; };
    std::printf("  %-22s %7.2f ms (%5.2fx %s; rounds %.2f, %.2f, %.2f); without waits for a CPU "
                "%6.2f ms (%5.2fx); busy %5.2f ms (%5.2fx); %d read, %d failed\n",
                name, stall.longestMs, times(stall.longestMs, base.longestMs), baseName, rounds[0].longestMs,
                rounds[1].longestMs, rounds[2].longestMs, stall.ownMs, times(stall.ownMs, base.ownMs), stall.busyMs,
                times(stall.busyMs, base.busyMs), stall.pages, stall.refused);
}

void printStalls()
{
    // Three rounds, each row's value the middle one: a round in which the machine stopped the
    // process for a few ms does not decide a row alone.
    Stall many[ROUNDS], ordinary[ROUNDS], bomb[ROUNDS];
    for (int round = 0; round < ROUNDS; ++round) {
        many[round] = stallOf(QStringLiteral("/many"));
        ordinary[round] = stallOf(QStringLiteral("/ordinary"), many[round].seconds);
        bomb[round] = stallOf(QStringLiteral("/bomb"), many[round].seconds);
    }
    const Stall ordinaryMid = middleOf(ordinary);
    std::printf("longest GUI stall over %d calls and about %.1f s each, the middle of %d rounds (a reader takes a "
                "page of %d):\n",
                STALL_CALLS, ordinaryMid.seconds, ROUNDS, PAGE);
    const char* base = "the ordinary answer";
    printStall("ordinary answer (20)", ordinaryMid, ordinary, ordinaryMid, base);
    printStall("200,000 elements", middleOf(many), many, ordinaryMid, base);
    printStall("gzip bomb", middleOf(bomb), bomb, ordinaryMid, base);
}

// ---- header lines ----

// Each costs seconds of Qt's own reading of the lines.
constexpr int HEADER_CALLS = 2;
constexpr int MANY_HEADER_LINES = 20000;
constexpr int FEW_HEADER_LINES = 20;

LoopbackServer::Headers headerLines(int count)
{
    LoopbackServer::Headers headers;
    for (int i = 0; i < count; ++i)
        headers << qMakePair("X-Line-" + QByteArray::number(i), QByteArray("v"));
    return headers;
}

// The GUI stall of an answer of 20,000 header lines against one of 20 (goal: at most 2x),
// through the session and, beside it, through a bare manager: what Qt's own reading costs.
void printHeaderLines()
{
    QNetworkAccessManager bare;
    Stall few[ROUNDS], many[ROUNDS], bareFew[ROUNDS], bareMany[ROUNDS];
    for (int round = 0; round < ROUNDS; ++round) {
        many[round] = stallOf(QStringLiteral("/lines-many"), 0, HEADER_CALLS);
        few[round] = stallOf(QStringLiteral("/lines-few"), many[round].seconds, HEADER_CALLS);
        bareMany[round] = stallOf(QStringLiteral("/lines-many"), 0, HEADER_CALLS, &bare);
        bareFew[round] = stallOf(QStringLiteral("/lines-few"), bareMany[round].seconds, HEADER_CALLS, &bare);
    }
    std::printf("longest GUI stall over %d calls of answers of %d header lines against %d (goal: at most 2x), the "
                "middle of %d rounds:\n",
                HEADER_CALLS, MANY_HEADER_LINES, FEW_HEADER_LINES, ROUNDS);
    const Stall fewMid = middleOf(few);
    const Stall bareFewMid = middleOf(bareFew);
    printStall("session, 20 lines", fewMid, few, fewMid, "20 lines");
    printStall("session, 20,000 lines", middleOf(many), many, fewMid, "20 lines");
    printStall("bare, 20 lines", bareFewMid, bareFew, fewMid, "the session's 20 lines");
    printStall("bare, 20,000 lines", middleOf(bareMany), bareMany, bareFewMid, "bare 20 lines");
}

// ---- a burst of answers near the bound ----

constexpr int BURST = 20;
// Two values each: 490,003 values in all, just under the gate's bound (kAnswerValues).
constexpr int NEAR_ELEMENTS = 245000;

// Numbers that look random: the server compresses the answer no more than JSON usually is,
// far under the gate's ratio for bombs.
QByteArray nearAnswer()
{
    QByteArray body = "{\"code\":0,\"result\":[";
    body.reserve(NEAR_ELEMENTS * 14 + 32);
    quint32 seed = 7;
    for (int i = 0; i < NEAR_ELEMENTS; ++i) {
        seed = seed * 1103515245u + 12345u;
        body += (i ? ",{\"i\":" : "{\"i\":") + QByteArray::number(seed >> 8) + '}';
    }
    return body + "]}";
}

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The peak resident memory starts afresh from what is resident now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Burst
{
    double peakMiB = 0;    // above what was resident before
    double ordinaryMs = 0; // the ordinary call, from its send to its answer
    int whole = 0;         // answers read and cut to the default count
    int failed = 0;
    QByteArray failure;    // why the first one failed
};

// When the ordinary call goes out: with the burst (its answer comes in among the burst's
// bodies), or once every body of the burst is in and waits at the gate or was answered.
enum class Ordinary { None, WithBurst, AtGate };

// count answers near the bound at once and an ordinary call; the peak of resident memory
// until all have answered.
Burst burstOf(int count, Ordinary ordinary)
{
    // What the last round freed goes back first, so each round starts from what is in use.
    QElapsedTimer settle;
    settle.start();
    while (CAnswerReader::gateCounts().held > 0 || settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    const long base = residentKiB();
    Burst burst;
    if (!resetPeak())
        g_failed = true;
    std::vector<std::unique_ptr<CHttpSession>> sessions;
    std::vector<bool> answered(size_t(count), false);
    int open = 0;
    for (int i = 0; i < count; ++i) {
        sessions.push_back(std::make_unique<CHttpSession>());
        sessions.back()->setTimeout(600000);
        ++open;
        QObject::connect(sessions.back().get(), &CHttpSession::finished, [&, i](QNetworkReply* reply) {
            const RequestRules::ReplyFacts facts = RequestRules::read(reply);
            const Json::Value* root = RequestRules::object(facts);
            const bool whole = root && (*root)["result"].size() == Json::ArrayIndex(OutsideBounds::kAnswerListElements);
            (whole ? burst.whole : burst.failed) += 1;
            if (!whole && burst.failure.isEmpty())
                burst.failure = facts.errorText.toUtf8() + " (" + QByteArray::number(facts.body.size()) + " bytes)";
            answered[size_t(i)] = true;
            delete reply;
            --open;
        });
        sessions.back()->get(QNetworkRequest(g_server->url(QStringLiteral("/near"))));
    }
    CHttpSession call;
    QElapsedTimer clock;
    const auto send = [&] {
        ++open;
        QObject::connect(&call, &CHttpSession::finished, [&](QNetworkReply* reply) {
            burst.ordinaryMs = clock.nsecsElapsed() / 1e6;
            if (reply->error() != QNetworkReply::NoError || reply->readAll() != "{\"code\":0}")
                g_failed = true;
            delete reply;
            --open;
        });
        clock.start();
        call.get(smallGet());
    };
    if (ordinary == Ordinary::WithBurst)
        send();
    const auto allIn = [&] {
        for (int i = 0; i < count; ++i) {
            if (!answered[size_t(i)] && !sessions[size_t(i)]->isHeldAtGate())
                return false;
        }
        return true;
    };
    bool sent = ordinary != Ordinary::AtGate;
    while (open > 0 || !sent) {
        if (!sent && allIn()) {
            sent = true;
            send();
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    burst.peakMiB = (statusKiB("VmHWM:") - base) / 1024.0;
    g_server->clearRequests();
    return burst;
}

// The same burst through a bare manager, the ordinary call sent with it: what Qt and the
// loopback server alone cost that call (ms).
double bareBurstMs(QNetworkAccessManager& bare)
{
    int open = 0;
    const auto send = [&](const QString& path) {
        QNetworkReply* reply = bare.get(QNetworkRequest(g_server->url(path)));
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, [reply, &open] {
            reply->deleteLater();
            --open;
        });
        return reply;
    };
    for (int i = 0; i < BURST; ++i)
        send(QStringLiteral("/near"));
    QElapsedTimer clock;
    clock.start();
    double ms = 0;
    QNetworkReply* ordinary = send(QStringLiteral("/small"));
    QObject::connect(ordinary, &QNetworkReply::finished, [&] { ms = clock.nsecsElapsed() / 1e6; });
    while (open > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_server->clearRequests();
    return ms;
}

// An ordinary call on a quiet transport: the middle of nine in a row.
double quietCallMs()
{
    std::vector<double> calls;
    for (int i = 0; i < 9; ++i) {
        CHttpSession call;
        QObject::connect(&call, &CHttpSession::finished, [](QNetworkReply* reply) { delete reply; });
        QElapsedTimer clock;
        clock.start();
        call.get(smallGet());
        waitFor(&call, SIGNAL(finished(QNetworkReply*)));
        calls.push_back(clock.nsecsElapsed() / 1e6);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::nth_element(calls.begin(), calls.begin() + 4, calls.end());
    return calls[4];
}

void printBurst()
{
    QNetworkAccessManager bare;
    Burst one[ROUNDS], with[ROUNDS], atGate[ROUNDS];
    double quiet[ROUNDS], bareWith[ROUNDS];
    for (int round = 0; round < ROUNDS; ++round) {
        quiet[round] = quietCallMs();
        bareWith[round] = bareBurstMs(bare);
        one[round] = burstOf(1, Ordinary::None);
        with[round] = burstOf(BURST, Ordinary::WithBurst);
        atGate[round] = burstOf(BURST, Ordinary::AtGate);
    }
    std::printf("%d answers of %d values (%d elements each, %d bytes) at once against one (goals: peak memory at "
                "most one answer's plus 100 MiB, an ordinary call at most 2x a quiet one):\n",
                BURST, NEAR_ELEMENTS * 2 + 3, NEAR_ELEMENTS, g_nearBytes);
    const auto times = [](double value, double of) { return of > 0 ? value / of : 0.0; };
    for (int round = 0; round < ROUNDS; ++round) {
        const Burst* bursts[] = {&one[round], &with[round], &atGate[round]};
        int whole = 0;
        QByteArray failure;
        for (const Burst* burst : bursts) {
            whole += burst->whole;
            failure = failure.isEmpty() ? burst->failure : failure;
        }
        std::printf("  round %d: peak memory %.1f MiB (ordinary call sent with it) and %.1f MiB (sent once all are "
                    "in) against %.1f MiB for one (%+.1f MiB); an ordinary call %.2f ms sent with the burst (%.2fx; "
                    "through a bare manager %.2f ms), %.2f ms sent once all its bodies are in (%.2fx), %.2f ms quiet; "
                    "%d of %d read whole %s\n",
                    round + 1, with[round].peakMiB, atGate[round].peakMiB, one[round].peakMiB,
                    std::max(with[round].peakMiB, atGate[round].peakMiB) - one[round].peakMiB, with[round].ordinaryMs,
                    times(with[round].ordinaryMs, quiet[round]), bareWith[round], atGate[round].ordinaryMs,
                    times(atGate[round].ordinaryMs, quiet[round]), quiet[round], whole, 2 * BURST + 1,
                    failure.constData());
    }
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
    server.route("GET", QStringLiteral("/lines-many"),
                 LoopbackServer::answer(200, listAnswer(PAGE), headerLines(MANY_HEADER_LINES)));
    server.route("GET", QStringLiteral("/lines-few"),
                 LoopbackServer::answer(200, listAnswer(PAGE), headerLines(FEW_HEADER_LINES)));
    const QByteArray near = nearAnswer();
    g_nearBytes = near.size();
    // Compressed once, as the service sends it: the server does not compress a copy per call.
    server.route("GET", QStringLiteral("/near"),
                 LoopbackServer::answer(200, gzipped(near), {{"Content-Encoding", "gzip"}}, "application/octet-stream"));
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
    printHeaderLines();
    printBurst();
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
