#include "common/CLogThread.h"

#include "common/CLogFile.h"

#include <utility>

CLogThread::CLogThread() = default;

void CLogThread::appendLog(int level, const QString& location, const QString& text)
{
    appendLog(LogEntry{level, location, text});
}

void CLogThread::appendLog(const LogEntry& entry)
{
    appendLog(LogEntry(entry));
}

void CLogThread::appendLog(LogEntry&& entry)
{
    // Moved in under the lock: no reference counts are touched while the callers queue up.
    QMutexLocker locker(&m_mutex);
    // Once the loop has ended nobody makes room; such a line would be dropped by the closed
    // writer anyway.
    while (int(m_queue.size()) >= m_maxQueued && !m_loopEnded) {
        ++m_waitingCallers;
        m_breather.wakeAll();   // a caller waiting for room ends the writer's breather
        m_notFull.wait(&m_mutex);
        --m_waitingCallers;
    }
    if (m_loopEnded && int(m_queue.size()) >= m_maxQueued)
        return;
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(std::move(entry));
    if (wasEmpty)
        m_condition.wakeAll();
}

void CLogThread::setLogFile(CLogFile* logFile)
{
    QMutexLocker locker(&m_mutex);
    m_logFile = logFile;
}

CLogFile* CLogThread::logFile() const
{
    QMutexLocker locker(&m_mutex);
    return m_logFile;
}

void CLogThread::stop()
{
    QMutexLocker locker(&m_mutex);
    m_stop = true;
    m_condition.wakeAll();
    m_breather.wakeAll();
}

void CLogThread::setMaxQueued(int count)
{
    QMutexLocker locker(&m_mutex);
    m_maxQueued = qMax(1, count);
    m_notFull.wakeAll();
}

int CLogThread::maxQueued() const
{
    QMutexLocker locker(&m_mutex);
    return m_maxQueued;
}

int CLogThread::queuedCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_queue.size());
}

void CLogThread::pause()
{
    QMutexLocker locker(&m_mutex);
    if (!m_stop && m_waitingCallers == 0)
        m_breather.wait(&m_mutex, 10);
}

void CLogThread::run()
{
    int written = 0;
    // Two buffers trade places, so neither side allocates once both have grown.
    std::vector<LogEntry> batch;
    for (;;) {
        CLogFile* writer = nullptr;
        {
            QMutexLocker locker(&m_mutex);
            while (m_queue.empty() && !m_stop)
                m_condition.wait(&m_mutex);
            // A stop ends the loop only once the queue is drained.
            if (m_queue.empty()) {
                m_loopEnded = true;
                m_notFull.wakeAll();
                return;
            }
            batch.swap(m_queue);
            writer = m_logFile;
            m_notFull.wakeAll();
        }
        for (const LogEntry& entry : batch) {
            if (writer)
                writer->write(entry.level, entry.location, entry.text);
            // A short breather after every 100 lines keeps a burst from hogging the disk.
            if (++written >= 100) {
                written = 0;
                pause();
            }
        }
        batch.clear();
        // The burst is written: what the writer buffered goes to disk now.
        if (writer)
            writer->flush();
    }
}
