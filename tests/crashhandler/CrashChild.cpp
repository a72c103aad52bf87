// Installs the crash hooks, sets the parameters given as key=value, then dies the way its
// first argument names; in the two "-during-crash" modes a worker thread dies while the main
// thread destroys the hooks or returns from main.
// Arguments: <mode> <report program> <wait limit ms> [key=value]...
// Keeps kHeapMarker's text in a heap buffer only; $ZQCR_CHILD_APPNAME replaces the
// application name; the file $ZQCR_CHILD_MAP names is mapped as a module would be.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <atomic>
#include <chrono>
#include <thread>

#include <QThreadPool>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <threads.h>
#include <time.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CCrashHandler.h"
#include "CrashProcess.h"
#include "ZqCrashHandler.h"
#include "../support/TestWait.h"

namespace {

volatile uintptr_t g_nullOffset = 16;
volatile int g_zero = 0;
volatile int g_one = 1;
volatile int g_depthLimit = 1 << 30;
pthread_barrier_t g_barrier;
char *volatile g_heapMarker = nullptr;

// The marker's text shifted by one, so that only the heap holds it in the clear.
const char kShiftedMarker[] = "[RDS.IFBQ.NBSLFS.8e4g2b";

__attribute__((noinline)) void NullWrite()
{
    *reinterpret_cast<volatile int *>(g_nullOffset) = 1;
}

int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth >= g_depthLimit)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

__attribute__((noinline)) void Throw()
{
    throw std::runtime_error("leaves a noexcept function");
}

__attribute__((noinline)) void ThrowThroughNoexcept() noexcept
{
    Throw();
}

struct Base
{
    Base() { Call(); }
    virtual ~Base() = default;
    __attribute__((noinline)) void Call() { Run(); }
    virtual void Run() = 0;
};

struct Derived : Base
{
    void Run() override {}
};

void *CrashTogether(void *)
{
    std::printf("thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
    std::fflush(stdout);
    pthread_barrier_wait(&g_barrier);
    NullWrite();
    return nullptr;
}

// True once the stand-in report program has recorded its start in `folder`: the crash is
// then being reported.
bool ReportStarted(const char *folder)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return false;
    bool started = false;
    while (dirent *entry = readdir(dir))
        started = started || std::strncmp(entry->d_name, "start-", 6) == 0;
    closedir(dir);
    return started;
}

// Points standard output and error at a pipe that is full and that nobody reads, or whose
// reading end is closed.
void OutputToDeadPipe(bool closed)
{
    int ends[2];
    if (pipe2(ends, O_NONBLOCK) != 0)
        std::exit(4);
    if (closed) {
        close(ends[0]);
    } else {
        static char block[4096];
        while (write(ends[1], block, sizeof(block)) > 0) {
        }
        fcntl(ends[1], F_SETFL, 0);
    }
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
}

void WaitForReportStart(const char *folder)
{
    for (int i = 0; i < 6000 && !ReportStarted(folder); ++i)
        usleep(10000);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    const std::string mode = argv[1];
    const size_t markerLength = sizeof(kShiftedMarker) - 1;
    g_heapMarker = static_cast<char *>(std::malloc(4096));
    for (size_t i = 0; i < markerLength; ++i)
        g_heapMarker[i] = static_cast<char>(kShiftedMarker[i] - 1);
    g_heapMarker[markerLength] = '\0';

    if (const char *mapped = std::getenv("ZQCR_CHILD_MAP")) {
        const int fd = open(mapped, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0
            || mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED)
            return 6;
        close(fd);
    }

    const char *stubDir = std::getenv("ZQCR_STUB_DIR");
    const char *appName = std::getenv("ZQCR_CHILD_APPNAME");
    ZqCrInitInputData input = {appName ? appName : "VembroIM", "1.1.1", "VembroIM", argv[2],
                               stubDir ? stubDir : "/tmp", "VembroIM_WAIT", "VembroIM"};
    CCrashHandler *handler = CCrashHandler::GetInstance();
    handler->SetWaitLimit(std::atoi(argv[3]));
    if (!handler->Init(&input))
        return 3;
    for (int i = 4; i < argc; ++i) {
        const std::string pair = argv[i];
        const size_t equals = pair.find('=');
        handler->SetCrashParam(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str());
    }

    if (mode == "nullwrite") {
        NullWrite();
    } else if (mode == "nullwrite-fullpipe" || mode == "nullwrite-closedpipe") {
        OutputToDeadPipe(mode == "nullwrite-closedpipe");
        NullWrite();
    } else if (mode == "divzero") {
        volatile int result = g_one / g_zero;
        (void)result;
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "stackoverflow") {
        return Recurse(0);
    } else if (mode == "stackoverflow-thread") {
        std::thread worker([] { Recurse(0); });
        worker.join();
    } else if (mode == "stackoverflow-c11") {
        thrd_t worker;
        thrd_create(&worker, [](void *) { return Recurse(0); }, nullptr);
        thrd_join(worker, nullptr);
    } else if (mode == "stackoverflow-timer") {
        sigevent event {};
        event.sigev_notify = SIGEV_THREAD;
        event.sigev_notify_function = [](sigval) { Recurse(0); };
        timer_t timer;
        const itimerspec once = {{0, 0}, {0, 1000000}};
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &once, nullptr) != 0)
            return 5;
        for (;;)
            pause();
    } else if (mode == "stackoverflow-pool") {
        QThreadPool::globalInstance()->start([] { Recurse(0); });
        QThreadPool::globalInstance()->waitForDone();
    } else if (mode == "noexcept") {
        ThrowThroughNoexcept();
    } else if (mode == "purevirtual") {
        Derived derived;
    } else if (mode == "twothreads") {
        pthread_barrier_init(&g_barrier, nullptr, 2);
        pthread_t threads[2];
        for (pthread_t &thread : threads)
            pthread_create(&thread, nullptr, CrashTogether, nullptr);
        for (pthread_t &thread : threads)
            pthread_join(thread, nullptr);
    } else if (mode == "badjump") {
        // A program counter in no module: past the highest mapping of user space.
        uint64_t highest = 0;
        for (const MappedRegion &region : ReadMappedRegions(getpid())) {
            if (region.end <= 0x7ffffffff000ULL && region.end > highest)
                highest = region.end;
        }
        reinterpret_cast<void (*)()>(highest + 0x100000)();
    } else if (mode == "destroy-during-crash" || mode == "return-during-crash") {
        std::thread([] { NullWrite(); }).detach();
        WaitForReportStart(input.savePath);
        if (mode == "destroy-during-crash")
            CrashHandler_DestroyProcessCrashHandler();
        std::printf("main ends\n");
        std::fflush(stdout);
        return 0;
    } else if (mode == "sigterm") {
        raise(SIGTERM);
    } else if (mode == "fork-while-locked") {
        // Another thread holds the crash lock (setting a parameter) while this one forks; the
        // child's exit waits on that lock. Exit code 0: the child ended; 4: it hung.
        std::atomic<bool> held {false};
        std::atomic<bool> release {false};
        std::thread holder([&] {
            CCrashHandler::TakeCrashLock();
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            CCrashHandler::ReleaseCrashLock();
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const pid_t child = fork();
        if (child == 0)
            std::exit(0);
        int status = 0;
        bool ended = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestWait::bound(500));
        while (!ended && std::chrono::steady_clock::now() < giveUp) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        release = true;
        holder.join();
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 4;
    }
    return 0;
}
