#include "app/QuitSignals.h"

#include "mainwindow/ProgramLeaving.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
// Quit signals can reach two threads at once (each blocks the others only on its own
// thread): exactly one of them is the first.
std::atomic<int> s_firstSignal {0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");
// When the first was taken (monotonic milliseconds, 0 until stored).
std::atomic<long long> s_firstAt {0};
static_assert(std::atomic<long long>::is_always_lock_free, "used in a signal handler");
std::atomic<bool> s_loopEnded {false};

long long monotonicMs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qMax(1LL, (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Ends the process by `signal` as if no handler were installed (async-signal-safe).
void endBy(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// The loop did not take the quit in time, or the ordered exit outlived its bound: the program
// ends by the quit signal.
void onWatchdog(int)
{
    static const char told[] = "VembroIM: the quit was not done in time; the program ends by its signal\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, told, sizeof told - 1);
    const int first = s_firstSignal.load();
    endBy(first != 0 ? first : SIGTERM);
}

// Only async-signal-safe work here: one byte into the pipe, the watchdog armed. A repeat
// within the span of the first is that same request and changes nothing.
void onSignal(int signal)
{
    const long long now = monotonicMs();
    int none = 0;
    if (!s_firstSignal.compare_exchange_strong(none, signal)) {
        const long long first = s_firstAt.load();
        if (first == 0 || now - first < QuitSignals::SAME_REQUEST_SECONDS * 1000LL)
            return;
        static const char told[] = "VembroIM: a repeated quit signal ends the program at once\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, told, sizeof told - 1);
        endBy(signal);
    }
    s_firstAt.store(now);
    ::alarm(s_loopEnded.load() ? QuitSignals::EXIT_SECONDS : QuitSignals::ANSWER_SECONDS);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (::read(s_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // The loop answered: what is left is the ordered exit, which may take a while.
        if (!s_loopEnded.load())
            ::alarm(QuitSignals::EXIT_SECONDS);
        ProgramLeaving::quit();
    });
    struct sigaction watchdog = {};
    watchdog.sa_handler = onWatchdog;
    sigemptyset(&watchdog.sa_mask);
    ::sigaction(SIGALRM, &watchdog, nullptr);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            m_ignored << signal;
            continue;
        }
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (m_ignored.contains(signal))
            continue;
        if (::sigaction(signal, &action, nullptr) == 0)
            m_installed << signal;
    }
}

void QuitSignals::mainLoopEnded()
{
    s_loopEnded.store(true);
}

QuitSignals::~QuitSignals()
{
    // A quit signal's bound stays armed: a shut-down that hangs after the event loop still ends.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : m_installed)
        ::sigaction(signal, &action, nullptr);
}
