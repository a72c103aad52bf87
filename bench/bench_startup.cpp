// Start-up of the real program, with a plugin under each name of its start-up list in its
// plugin folder, against a bare QApplication that shows one window: the time from exec until
// the event loop runs (the least of the runs) and the peak resident memory (wait4's
// ru_maxrss, the highest of the runs). Both run on the offscreen platform in the temporary
// home that the shared main sets up. Each starts once untimed first, so both are timed warm:
// the program's first start creates its databases and shows the guide, a one-time cost.
//
// Where the time and memory go (Release, perf and LD_DEBUG=statistics, loaded
// 8-core machine): about 80% of the program's time to the event loop passes before main, in
// the dynamic loader (symbol lookups and relocations over the 106 libraries it loads at
// start, against 34 for the bare window) and in the page faults that map them; main itself
// takes 8-10 ms, half of it the font database that the icon font's registration populates.
// Linked into the bare window, Qt WebEngine alone adds 18 ms and 26 MiB, OpenCV's dnn module
// (through the face library) 4 ms and 8 MiB, and all of the program's libraries 46 ms and
// 39 MiB. The first window needs neither: the goals want the WebEngine half of the browser
// runtime (src/platform/cef/browser) and the face library loaded as modules on first use,
// as the camera capture is (libimcameracapture.so).
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor the child's "event loop" line comes through (see startup/EventLoopReady.h).
constexpr int kReadyFd = 3;
constexpr int kLimitMs = 60000;
constexpr int kRuns = 5;

struct Subject
{
    const char* path;
    const char* program;
    // Plugins the program's log must show loaded; 0 for a program without that log.
    int plugins;
    bool warm;
};

Subject baselineSubject{"baseline", VEMBRO_BARE_WINDOW, 0, false};
Subject programSubject{"program", VEMBRO_PROGRAM, 8, false};

struct Start
{
    double seconds = 0;
    double peakRssMiB = 0;
    std::string error;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The inherited environment on the offscreen platform, told where to report the event loop.
char** childEnvironment()
{
    static std::vector<std::string> entries;
    static std::vector<char*> pointers;
    if (!pointers.empty())
        return pointers.data();
    const std::string own[] = {"QT_QPA_PLATFORM=offscreen", "VEMBRO_BENCH_READY_FD=" + std::to_string(kReadyFd)};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const bool replaced = std::any_of(std::begin(own), std::end(own), [&text](const std::string& mine) {
            return text.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        });
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), std::begin(own), std::end(own));
    for (std::string& entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers.data();
}

// True once the line arrives; false at the end of the stream or the time limit.
bool waitForReadyLine(int fd, Clock::time_point start)
{
    std::string received;
    for (;;) {
        const int left = kLimitMs - int(secondsSince(start) * 1000);
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int polled = ::poll(&entry, 1, left);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        received.append(buffer, std::size_t(got));
        if (received.find("event loop\n") != std::string::npos)
            return true;
    }
}

// Waits for the child to end within the limit, killing it past that; false if it was killed.
bool reap(pid_t pid, int* status, rusage* usage)
{
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) * 1000 < kLimitMs) {
        const pid_t done = ::wait4(pid, status, WNOHANG, usage);
        if (done == pid || (done < 0 && errno != EINTR))
            return done == pid;
        ::usleep(2000);
    }
    ::kill(pid, SIGKILL);
    ::wait4(pid, status, 0, usage);
    return false;
}

std::string lastLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return lines.mid(std::max(0, int(lines.size()) - 8)).join('\n').toStdString();
}

Start startOnce(const Subject& subject)
{
    Start result;
    const QString output = qEnvironmentVariable("HOME") + QStringLiteral("/startup-%1.txt").arg(subject.path);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // Above the ready descriptor, so that the child's dup2 always makes an inheritable copy.
    const int writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kReadyFd + 1);
    ::close(ends[1]);
    const int readEnd = ends[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, kReadyFd);
    const QByteArray outputName = QFile::encodeName(output);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputName.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(subject.program), nullptr};
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = ::posix_spawn(&pid, subject.program, &actions, nullptr, argv, childEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (spawned != 0) {
        ::close(readEnd);
        result.error = std::string("cannot start ") + subject.program + ": " + std::strerror(spawned);
        return result;
    }

    const bool ready = waitForReadyLine(readEnd, start);
    result.seconds = secondsSince(start);
    ::close(readEnd);
    if (!ready)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    const bool ended = reap(pid, &status, &usage);
    result.peakRssMiB = double(usage.ru_maxrss) / 1024.0;

    if (!ready)
        result.error = "did not reach its event loop";
    else if (!ended)
        result.error = "still running long after its event loop";
    else if (WIFSIGNALED(status))
        result.error = "killed by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        result.error = "exit code " + std::to_string(WEXITSTATUS(status));
    if (!result.error.empty())
        result.error = std::string(subject.program) + ": " + result.error + "\n" + lastLines(output);
    return result;
}

// Plugins the program's log reports loaded by its latest start.
int loadedPlugins()
{
    QDirIterator it(qEnvironmentVariable("HOME"), {QStringLiteral("Debug.log")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile log(path);
        if (!path.contains(QLatin1String("/IMLog/")) || !log.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = log.readAll();
        const int lastStart = std::max(0, int(text.lastIndexOf(QStringLiteral("IM启动").toUtf8())));
        return int(text.mid(lastStart).count("load plugin finished name="));
    }
    return 0;
}

void startUp(benchmark::State& state, Subject* subject)
{
    if (!subject->warm) {
        const Start first = startOnce(*subject);
        if (!first.error.empty()) {
            state.SkipWithError(first.error.c_str());
            return;
        }
        // A refused plugin would leave a lighter program to measure.
        const int loaded = subject->plugins > 0 ? loadedPlugins() : 0;
        if (loaded != subject->plugins) {
            const std::string error = "plugins loaded: " + std::to_string(loaded) + " of "
                + std::to_string(subject->plugins);
            state.SkipWithError(error.c_str());
            return;
        }
        subject->warm = true;
    }
    for (auto _ : state) {
        const Start run = startOnce(*subject);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
        bench::figure(std::string("startup-rss/") + subject->path, run.peakRssMiB);
    }
}

const bench::Goal timeGoal("startup/program", 3.0);
const bench::Goal rssGoal("startup-rss/program", 2.0);

benchmark::internal::Benchmark* const baselineRun =
    bench::repeated(benchmark::RegisterBenchmark("startup/baseline", startUp, &baselineSubject), 1, kRuns)
        ->UseManualTime();
benchmark::internal::Benchmark* const programRun =
    bench::repeated(benchmark::RegisterBenchmark("startup/program", startUp, &programSubject), 1, kRuns)
        ->UseManualTime();

} // namespace
