#include "common/CLogThread.h"

#include "common/CLogFile.h"

CLogThread::CLogThread() = default;

void CLogThread::appendLog(int level, const QString& location, const QString& text)
{
    appendLog(LogEntry{level, location, text});
}

void CLogThread::appendLog(const LogEntry& entry)
{
    QMutexLocker locker(&m_mutex);
    m_queue.append(entry);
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
}

void CLogThread::run()
{
    int written = 0;
    for (;;) {
        QList<LogEntry> batch;
        CLogFile* writer = nullptr;
        bool stopping = false;
        {
            QMutexLocker locker(&m_mutex);
            while (m_queue.isEmpty() && !m_stop)
                m_condition.wait(&m_mutex);
            // A stop ends the loop only once the queue is drained.
            if (m_queue.isEmpty())
                return;
            batch.swap(m_queue);
            writer = m_logFile;
            stopping = m_stop;
        }
        for (const LogEntry& entry : qAsConst(batch)) {
            if (writer)
                writer->write(entry.level, entry.location, entry.text);
            // A short breather after every 100 lines keeps a burst from hogging the disk;
            // skipped while draining at exit.
            if (++written >= 100) {
                written = 0;
                if (!stopping)
                    msleep(10);
            }
        }
    }
}
