#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// The longest gap between two turns of a 1 ms timer on the thread that makes it: how long
// that thread was kept from its event loop at a stretch. onTurn sees each turn's time.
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
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            if (m_onTurn)
                m_onTurn(now);
        });
        m_timer.start();
    }

    const QElapsedTimer& clock() const { return m_clock; }
    // A wait that is not a stall (the thread idled in a loop of its own) starts a new gap.
    void restartGap() { m_last = m_clock.nsecsElapsed(); }
    double longestSeconds() const { return m_longest / 1e9; }

private:
    std::function<void(qint64)> m_onTurn;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
