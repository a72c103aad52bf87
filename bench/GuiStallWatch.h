#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

// The longest gap between two turns of a 1 ms timer on the thread that makes it: how long
// that thread was kept from its event loop at a stretch. onTurn sees each turn's time. Beside
// it, the most CPU time the thread spent between two turns: the part of a gap that was its
// own work, not other processes of a loaded machine running in its place; and the longest gap
// less the time the thread was ready but waited for a CPU (Linux schedstat): its own work and
// waits (locks, page faults), without the machine's load.
class GuiStallWatch
{
public:
    explicit GuiStallWatch(std::function<void(qint64 nowNs)> onTurn = {}) : m_onTurn(std::move(onTurn))
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 gap = now - m_last;
            m_longest = std::max(m_longest, gap);
            m_last = now;
            const qint64 cpu = threadCpuNs();
            m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
            m_lastCpu = cpu;
            const qint64 waited = waitedForCpuNs();
            m_longestOwn = std::max(m_longestOwn, gap - (waited - m_lastWaited));
            m_lastWaited = waited;
            if (m_onTurn)
                m_onTurn(now);
        });
        m_timer.start();
    }

    const QElapsedTimer& clock() const { return m_clock; }
    // A wait that is not a stall (the thread idled in a loop of its own) starts a new gap.
    void restartGap()
    {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_lastWaited = waitedForCpuNs();
    }
    double longestSeconds() const { return m_longest / 1e9; }
    double longestBusySeconds() const { return m_longestBusy / 1e9; }
    double longestOwnSeconds() const { return m_longestOwn / 1e9; }

    ~GuiStallWatch()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    GuiStallWatch(const GuiStallWatch&) = delete;
    GuiStallWatch& operator=(const GuiStallWatch&) = delete;

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // Time this thread spent ready to run, waiting for a CPU; 0 where the kernel keeps none.
    qint64 waitedForCpuNs() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof(text) - 1, 0) <= 0)
            return 0;
        char* end = nullptr;
        std::strtoll(text, &end, 10);
        return std::strtoll(end, nullptr, 10);
    }

    std::function<void(qint64)> m_onTurn;
    int m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = threadCpuNs();
    qint64 m_longestBusy = 0;
    qint64 m_lastWaited = waitedForCpuNs();
    qint64 m_longestOwn = 0;
};
