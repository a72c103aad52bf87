#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <vector>

class CLogFile;

// One queued log line.
struct LogEntry
{
    int level = 2;
    QString location;
    QString text;
};

// Takes queued lines off a first-in-first-out queue and hands them to the writer on its
// own thread, so callers never wait for the disk. The queue is bounded: a caller waits while
// it is full, so a burst costs time, never memory, and no line is dropped.
class CLogThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int DefaultMaxQueued = 8192;

    CLogThread();

    void appendLog(int level, const QString& location, const QString& text);
    void appendLog(const LogEntry& entry);
    void appendLog(LogEntry&& entry);

    void setLogFile(CLogFile* logFile);
    CLogFile* logFile() const;

    // Wakes the loop; it writes what is still queued at full speed and then ends. Call
    // wait() to be sure everything is on disk before the writer is closed.
    void stop();

    // Lines the queue holds at most (at least 1).
    void setMaxQueued(int count);
    int maxQueued() const;
    int queuedCount() const;

protected:
    void run() override;

private:
    // The breather after every 100 lines; skipped while callers wait for room, cut short by stop().
    void pause();

    bool m_stop = false;
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    std::vector<LogEntry> m_queue;
    CLogFile* m_logFile = nullptr;
    QWaitCondition m_notFull;
    QWaitCondition m_breather;
    int m_maxQueued = DefaultMaxQueued;
    int m_waitingCallers = 0;
    bool m_loopEnded = false;
};
