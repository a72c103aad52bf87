#include "app/QuitSignals.h"

#include "mainwindow/ProgramLeaving.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
volatile sig_atomic_t s_firstSignal = 0;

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
    endBy(s_firstSignal ? int(s_firstSignal) : SIGTERM);
}

// Only async-signal-safe work here: one byte into the pipe, the watchdog armed; a second
// quit signal ends the program at once.
void onSignal(int signal)
{
    if (s_firstSignal != 0)
        endBy(signal);
    s_firstSignal = signal;
    ::alarm(QuitSignals::ANSWER_SECONDS);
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

QuitSignals::~QuitSignals()
{
    // A quit signal's bound stays armed: a shut-down that hangs after the event loop still ends.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : m_installed)
        ::sigaction(signal, &action, nullptr);
}
