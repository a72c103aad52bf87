#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace benchstartup {

// For the start-up benchmark: once the event loop runs, one line goes to the descriptor named
// by VEMBRO_BENCH_READY_FD and the program quits. Without the variable nothing happens, so a
// program that carries this stays as it was in an ordinary run.
inline void reportWhenEventLoopRuns(QObject* context)
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("VEMBRO_BENCH_READY_FD", &ok);
    if (!ok || fd < 0)
        return;
    QTimer::singleShot(0, context, [context, fd] {
        // processEvents during start-up also delivers zero timers, before any loop runs.
        if (QThread::currentThread()->loopLevel() == 0) {
            reportWhenEventLoopRuns(context);
            return;
        }
        static const char line[] = "event loop\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, line, sizeof line - 1);
        ::close(fd);
        QCoreApplication::quit();
    });
}

} // namespace benchstartup
