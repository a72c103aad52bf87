// 8 threads x 125,000 lines through the logging macros into the real rolling log file, then
// the exit sequence of the program; against one thread writing the same lines with a
// buffered QFile. Afterwards every line must be found in the log and its backups.
#include "BenchRatio.h"

#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogManger.h"
#include "common/CLogThread.h"
#include "common/CommonFun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 125000;
constexpr int kBackups = 10;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Lines "...]: worker <t> line <i>" found in the file and its backups; each counted once.
qint64 countLines(const QString& path, qint64* duplicates)
{
    std::vector<bool> seen(std::size_t(kThreads) * kLinesPerThread, false);
    qint64 found = 0;
    *duplicates = 0;
    QStringList files{path};
    for (int k = 1; k <= kBackups; ++k)
        files << path + QLatin1Char('.') + QString::number(k);
    const QByteArray marker("]: worker ");
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const int at = line.indexOf(marker);
            if (at < 0)
                continue;
            int worker = -1;
            int index = -1;
            if (std::sscanf(line.constData() + at + marker.size(), "%d line %d", &worker, &index) != 2
                || worker < 0 || worker >= kThreads || index < 0 || index >= kLinesPerThread)
                continue;
            const std::size_t slot = std::size_t(worker) * kLinesPerThread + std::size_t(index);
            if (seen[slot])
                ++*duplicates;
            else
                ++found;
            seen[slot] = true;
        }
    }
    return found;
}

void baseline(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Debug.log")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            state.SkipWithError("cannot open the baseline file");
            return;
        }
        const QString location = QStringLiteral("bench_log.cpp:") + QString::number(__LINE__);
        const QString level = QStringLiteral("INFO");
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < kLinesPerThread; ++i) {
                const QString text = QStringLiteral("worker ") + QString::number(t)
                                     + QStringLiteral(" line ") + QString::number(i);
                // Stamped as cheaply as the log stamps its lines, so the ratio shows the cost
                // of the threads, the queue and the composing.
                const QString time = CLogFile::currentTimeText();
                file.write(QStringLiteral("[%1][%2][%3]: %4\n").arg(time, level, location, text).toUtf8());
            }
        }
        file.close();
    }
}

// Runs once: the front end picks up its writer and thread on first use and keeps them.
void project(benchmark::State& state)
{
    const long rssBefore = peakRssMiB();
    for (auto _ : state) {
        CGlobalData context;
        CommonFun::setGlobalData(&context);
        const QString path = CLogFile::logFilePath(0);
        QFile::remove(path);
        auto* file = new CLogFile(path);
        auto* thread = new CLogThread;
        thread->setLogFile(file);
        context.setLogFile(file);
        context.setLogThread(thread);
        thread->start();
        CLogManger::instance()->writeLog(3, QStringLiteral("main"), QStringLiteral("bench start"));

        const Clock::time_point start = Clock::now();
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t) {
            producers.emplace_back([t] {
                for (int i = 0; i < kLinesPerThread; ++i)
                    IMLOG_INFO << "worker " << t << " line " << i << "\n";
            });
        }
        for (std::thread& producer : producers)
            producer.join();
        const Clock::time_point produced = Clock::now();

        // The program's exit sequence.
        CLogManger::instance()->writeLog(3, QStringLiteral("main"), QStringLiteral("bench exit"));
        thread->stop();
        thread->wait();
        file->flush();
        file->close();
        const Clock::time_point ended = Clock::now();
        state.SetIterationTime(secondsBetween(start, ended));

        qint64 duplicates = 0;
        const qint64 found = countLines(path, &duplicates);
        const qint64 expected = qint64(kThreads) * kLinesPerThread;
        char line[256];
        std::snprintf(line, sizeof line,
                      "log: lines found %lld of %lld (%lld twice); producers %.2f s; stop-to-exit %.3f s; "
                      "peak RSS %ld MiB (%ld MiB before)",
                      static_cast<long long>(found), static_cast<long long>(expected),
                      static_cast<long long>(duplicates), secondsBetween(start, produced),
                      secondsBetween(produced, ended), peakRssMiB(), rssBefore);
        bench::note(line);
        if (found != expected || duplicates != 0)
            state.SkipWithError("log lines lost");
        CommonFun::setGlobalData(nullptr);
        // The front end keeps the pointers for the rest of the process.
    }
}

const bench::Goal projectGoal("log/project", 2.0);

} // namespace

BENCHMARK(baseline)->Name("log/baseline")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(project)->Name("log/project")->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
