#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class CLogFile;

// One queued log line.
struct LogEntry
{
    int level = 2;
    QString location;
    QString text;
};

// Takes queued lines off a first-in-first-out queue and hands them to the writer on its
// own thread, so callers never wait for the disk.
class CLogThread : public QThread
{
    Q_OBJECT

public:
    CLogThread();

    void appendLog(int level, const QString& location, const QString& text);
    void appendLog(const LogEntry& entry);

    void setLogFile(CLogFile* logFile);
    CLogFile* logFile() const;

    // Wakes the loop; it writes what is still queued and then ends. Call wait() to be sure
    // everything is on disk before the writer is closed.
    void stop();

protected:
    void run() override;

private:
    bool m_stop = false;
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    QList<LogEntry> m_queue;
    CLogFile* m_logFile = nullptr;
};
