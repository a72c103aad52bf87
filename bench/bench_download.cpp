// A 200 MB chat-file download (type 14) through the program's transfer path (the form step,
// then the storage step streamed to disk by the transport's bounded reader) against curl
// fetching the same object from the same loopback server (cpp-httplib in this process,
// making the object as it sends it). Prints the time ratio and the growth of this process's
// peak resident memory over the download, which stays flat at any size.
// Also what a folder the user's history filled costs a download: small picture downloads
// (type 5: start, file beside the target, move into place) into a folder of 50,000 files
// against the same into an empty folder, taking turns; the ratio of the medians.
#include "BenchRatio.h"

#include "http/CHttpFunNew.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kObjectBytes = 200LL * 1000 * 1000;
constexpr std::size_t kPiece = 256 * 1024;
constexpr int kPictureBytes = 8 * 1024;
constexpr int kCrowd = 50000;

// The object: a repeating pattern, made while it is sent; every byte is checked after.
char patternByte(qint64 at)
{
    return static_cast<char>('a' + at % 23);
}

// cpp-httplib on 127.0.0.1: the first step answers with the storage's address, the storage
// answers with the object and its length.
class Storage
{
public:
    bool start()
    {
        m_piece.resize(kPiece + 23);
        for (std::size_t i = 0; i < m_piece.size(); ++i)
            m_piece[i] = patternByte(static_cast<qint64>(i));
        m_server.Get("/center/im/downloadObject.do", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "http://127.0.0.1:" + std::to_string(m_port) + "/bucket/obj?salAccessKeyId=k1");
        });
        m_server.Get("/center/im/downloadPicture.do", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "http://127.0.0.1:" + std::to_string(m_port) + "/bucket/pic?salAccessKeyId=k1");
        });
        m_server.Get("/bucket/pic", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_piece.data(), kPictureBytes, "image/jpeg");
        });
        m_server.Get("/bucket/obj", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(static_cast<std::size_t>(kObjectBytes), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         const std::size_t count = std::min(length, kPiece);
                                         return sink.write(m_piece.data() + offset % 23, count);
                                     });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return true;
    }

    ~Storage()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_piece;
    int m_port = 0;
};

Storage* g_storage = nullptr;
QString g_folder;

qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// Resets the peak of resident memory to the present; false where the kernel does not allow it.
bool resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

// The file holds exactly the object.
bool isWholeObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != kObjectBytes)
        return false;
    qint64 at = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        for (const char c : chunk)
            if (c != patternByte(at++))
                return false;
    }
    return at == kObjectBytes;
}

void curlBaseline(benchmark::State& state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    for (auto _ : state) {
        if (curl.isEmpty()) {
            // No baseline: the ratio is left out (a zero baseline is not compared).
            state.SetIterationTime(0);
            continue;
        }
        const QString target = g_folder + QStringLiteral("/curl.bin");
        QFile::remove(target);
        QElapsedTimer clock;
        clock.start();
        const int exit = QProcess::execute(curl, {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                                  target, g_storage->url("/bucket/obj")});
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        const bool whole = exit == 0 && isWholeObject(target);
        QFile::remove(target);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("curl did not fetch the whole object");
            break;
        }
    }
    if (curl.isEmpty())
        bench::note("download: curl not found, so no baseline was run and no ratio is printed "
                    "(apt-get install curl)");
}

// Runs one download through the program's transfer to its report; its time, in seconds.
double timedTransfer(const HttpRequestData& request, HttpResponseData* result)
{
    auto* transfer = new CHttpFunNew;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(transfer, &CHttpFunNew::signal_httpRequestFinished, &loop, [&](const HttpResponseData& data) {
        *result = data;
        ended = true;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    transfer->startRequest(request);
    if (!ended)
        loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

void transferPath(benchmark::State& state)
{
    for (auto _ : state) {
        const QString target = g_folder + QStringLiteral("/chat.bin");
        const QString written = target + QStringLiteral(".tmp");
        for (const QString& stale : {written, written + QStringLiteral(".cfg"), target + QStringLiteral(".lock")})
            QFile::remove(stale);
        HttpRequestData request;
        request.localPath = target;
        request.fileName = QStringLiteral("big.bin");
        request.fileSize = QString::number(kObjectBytes);
        request.objectId = QStringLiteral("OBJ-1");
        request.resultKey = QStringLiteral("bench");
        request.params[8] = QStringLiteral("session-1");
        request.params[9] = QStringLiteral("1");
        request.setRequestType(14);
        // The form step goes to the loopback server too (after the type, which sets the
        // service's address).
        request.url = g_storage->url("/center/im/downloadObject.do");

        const qint64 rssBefore = statusField("VmRSS");
        const bool peakReset = resetPeak();
        HttpResponseData result;
        state.SetIterationTime(timedTransfer(request, &result));

        state.PauseTiming();
        const qint64 peak = statusField("VmHWM");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool whole = result.errorMsg.isEmpty() && isWholeObject(written);
        if (!whole) {
            std::fprintf(stderr, "bench_download: download failed: %s (%lld bytes on disk)\n",
                         qPrintable(result.errorMsg), static_cast<long long>(QFileInfo(written).size()));
        } else if (peakReset && peak >= 0 && rssBefore >= 0) {
            const double grownMiB = double(peak - rssBefore) / (1024 * 1024);
            char line[160];
            std::snprintf(line, sizeof line, "download: peak resident memory grew %.1f MiB over a %lld MB download "
                                             "(goal < 32 MiB: %s)",
                          grownMiB, static_cast<long long>(kObjectBytes / 1000000), grownMiB < 32 ? "met" : "MISSED");
            bench::note(line);
        } else {
            bench::note("download: the kernel does not let the peak of resident memory be reset; no memory figure");
        }
        for (const QString& done : {written, written + QStringLiteral(".cfg"), target + QStringLiteral(".lock")})
            QFile::remove(done);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the download failed");
            break;
        }
    }
}

const bench::Goal transferGoal("download/project", 1.5);

// One picture download into folder, to its report; its time, or -1 when it failed.
double pictureDownload(const QString& folder)
{
    const QString target = folder + QStringLiteral("/picture.jpg");
    HttpRequestData request;
    request.localPath = target;
    request.fileName = QStringLiteral("picture.jpg");
    request.fileSize = QString::number(kPictureBytes);
    request.objectId = QStringLiteral("PIC-1");
    request.resultKey = QStringLiteral("bench");
    request.setRequestType(5);
    request.url = g_storage->url("/center/im/downloadPicture.do");

    HttpResponseData result;
    const double seconds = timedTransfer(request, &result);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool whole = result.errorMsg.isEmpty() && QFileInfo(target).size() == kPictureBytes;
    if (!whole)
        std::fprintf(stderr, "bench_download: picture download failed: %s\n", qPrintable(result.errorMsg));
    QFile::remove(target);
    return whole ? seconds : -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The folders of the start-cost runs: one empty, one with kCrowd files (made once).
struct StartFolders
{
    QTemporaryDir empty{QDir::currentPath() + QStringLiteral("/bench_download_empty-XXXXXX")};
    QTemporaryDir crowded{QDir::currentPath() + QStringLiteral("/bench_download_crowded-XXXXXX")};
    bool made = false;

    StartFolders()
    {
        if (!empty.isValid() || !crowded.isValid())
            return;
        for (int i = 0; i < kCrowd; ++i) {
            QFile file(crowded.filePath(QStringLiteral("old-%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                return;
        }
        made = true;
    }
};

std::vector<double> g_emptyStarts;
std::vector<double> g_crowdedStarts;

// Turns of one download into each folder, so that whatever else the machine does falls on
// both alike; the figures are the medians of each side.
void startCost(benchmark::State& state)
{
    static StartFolders folders;
    if (!folders.made) {
        state.SkipWithError("the folders for the start-cost runs could not be made");
        return;
    }
    for (auto _ : state) {
        const bool crowdedFirst = g_emptyStarts.size() % 2;
        double times[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const bool crowded = (side == 0) == crowdedFirst;
            times[crowded ? 1 : 0] = pictureDownload(crowded ? folders.crowded.path() : folders.empty.path());
        }
        if (times[0] < 0 || times[1] < 0) {
            state.SkipWithError("a picture download failed");
            break;
        }
        g_emptyStarts.push_back(times[0]);
        g_crowdedStarts.push_back(times[1]);
        state.SetIterationTime(times[0] + times[1]);
    }
    const double emptyMedian = median(g_emptyStarts);
    const double crowdedMedian = median(g_crowdedStarts);
    if (emptyMedian <= 0)
        return;
    bench::figure("downloadstart/baseline", emptyMedian);
    bench::figure("downloadstart/crowded", crowdedMedian);
    char line[200];
    std::snprintf(line, sizeof line,
                  "downloadstart: a picture download into a folder of %d files %.3f ms, into an empty one "
                  "%.3f ms (medians of %zu turns)",
                  kCrowd, crowdedMedian * 1e3, emptyMedian * 1e3, g_crowdedStarts.size());
    bench::note(line);
}

const bench::Goal startGoal("downloadstart/crowded", 1.2);

// Runs before the benchmarks: the server, and a folder for the files (on the disk the
// program would use, not in memory).
struct Setup
{
    Setup()
    {
        static Storage storage;
        static QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench_download-XXXXXX"));
        if (!storage.start() || !folder.isValid()) {
            std::fprintf(stderr, "bench_download: the loopback storage did not start\n");
            return;
        }
        g_storage = &storage;
        g_folder = folder.path();
    }
};

void ensureSetup(benchmark::State& state)
{
    static Setup setup;
    if (!g_storage)
        state.SkipWithError("no loopback storage");
}

void baseline(benchmark::State& state)
{
    ensureSetup(state);
    if (g_storage)
        curlBaseline(state);
}

void project(benchmark::State& state)
{
    ensureSetup(state);
    if (g_storage)
        transferPath(state);
}

void starts(benchmark::State& state)
{
    ensureSetup(state);
    if (g_storage)
        startCost(state);
}

} // namespace

BENCHMARK(baseline)->Name("download/baseline")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->UseManualTime()->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    })->DisplayAggregatesOnly(true);
BENCHMARK(project)->Name("download/project")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->UseManualTime()->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    })->DisplayAggregatesOnly(true);
// Named outside the topic "downloadstart": its ratio is of the medians, given as figures.
BENCHMARK(starts)->Name("startturns/alternating")->Unit(benchmark::kMillisecond)->Iterations(400)
    ->UseManualTime();
