#pragma once

#include <QMutex>
#include <QString>

class QFile;

// Writes formatted log lines into one UTF-8 file and rolls it over into numbered
// backups ("<path>.1" newest) when it reaches its size limit. Only the log thread
// writes; flush and close may come from any thread.
class CLogFile
{
public:
    explicit CLogFile(const QString& path);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    bool open();
    void close();
    void flush();
    void clear();
    void write(int level, const QString& location, const QString& text);
    void rotate();

    void setBackupCount(int count);
    // The size is given in KiB.
    void setMaxSize(qint64 kib);
    bool isLevelEnabled(int level) const;

    QString path() const { return m_path; }
    bool isOpen() const;

    static QString levelName(int level);
    // Now in local time as "yyyy-MM-dd hh:mm:ss.zzz".
    static QString currentTimeText();
    static QString shortFileName(const QString& path);

    // "<app local data>/IMLog", created when missing; empty when it cannot be made.
    static QString logFolder();
    // The log file of an environment in logFolder(): 1 SIT, 2 PRE, anything else production.
    static QString logFilePath(int environment);

private:
    bool openLocked();
    void closeLocked();
    QString backupPath(unsigned int number) const;

    const QString m_path;
    // Fixed, so every thread reads it without the lock.
    const int m_minLevel = 0;
    qint64 m_maxSize = 10 * 1024 * 1024;
    unsigned int m_backupCount = 10;
    QFile* m_file = nullptr;
    // Bytes in the file, counted as lines go into the file's buffer: reading the size from
    // the file would flush it on every line.
    qint64 m_size = 0;
    bool m_open = false;
    mutable QMutex m_mutex;
    bool m_openFailureReported = false;
};

QString formatLogLine(const QString& time, const QString& levelName, const QString& location,
                      const QString& text);
