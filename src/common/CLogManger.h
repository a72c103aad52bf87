#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class CLogFile;
class CLogThread;

// The one log front end of the process. A line is composed per calling thread (level,
// location and text pieces), so lines written by several threads at once never mix;
// streaming the C string "\n" hands the finished line to the log thread.
//
//     IMLOG_INFO << "loaded " << count << " plugins" << "\n";
class CLogManger : public QObject
{
    Q_OBJECT

public:
    static CLogManger* instance();

    void writeLog(int level, const QString& location, const QString& text);
    void flush();
    void clear();
    CLogFile* getLogFile();

    // Level and location of the calling thread's line in progress.
    void setLevel(int level);
    void setLocation(const QString& location);
    // Starts a line: level plus "<file name>:<line>" as its location.
    CLogManger& beginLine(int level, const char* sourceFile, int sourceLine);

    // Exactly "\n" ends the line; any other text is appended (read as UTF-8).
    CLogManger& operator<<(const char* text);
    // Appended as it is; a newline inside it never ends the line.
    CLogManger& operator<<(const QString& text);
    CLogManger& operator<<(int number);

private:
    CLogManger();
    CLogThread* logThread();
    void queueLine(int level, const QString& location, QString text);

    CLogFile* m_logFile = nullptr;
    CLogThread* m_logThread = nullptr;
    QMutex m_mutex;
    // Set once the writer and the thread are both known; lines then take no lock here.
    std::atomic<CLogThread*> m_ready{nullptr};
};

#define IMLOG(level) CLogManger::instance()->beginLine((level), __FILE__, __LINE__)
#define IMLOG_TRACE IMLOG(1)
#define IMLOG_DEBUG IMLOG(2)
#define IMLOG_INFO IMLOG(3)
#define IMLOG_WARN IMLOG(4)
#define IMLOG_ERROR IMLOG(5)
#define IMLOG_FATAL IMLOG(6)

// Custom-log records built from the templates in "Resources/CustomLog/" (relative to the
// current folder).
QString readCustomLogHeader();
QString readCustomLogTemplate();
// Fills %1..%9 of the record template (read once per process) in one pass; field 8 gets its
// double quotes doubled and its newlines written as "\n".
QString formatCustomLogRecord(const QString& field1, const QString& field2, const QString& field3,
                              const QString& field4, const QString& field5, const QString& field6,
                              const QString& field7, const QString& field8, const QString& field9);
// The number after the first "-" before the record's first quoted field; 1 when there is none.
quint64 parseCustomLogSequence(const QString& record);
