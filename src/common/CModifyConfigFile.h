#pragma once

#include <QDeadlineTimer>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <functional>

// The asynchronous settings writer: every settings write of the shell is carried out on
// this object's own thread, so file input and output never blocks the GUI thread.
// Store kind 1 is an INI file at the path; any other kind is the registry stand-in, where
// the path names a registry key.
//
// Requests for one file wait together and are written in one rewrite, in the order they were
// made (a later value of a key wins; a removal and a value of one key cancel each other in
// order). A synchronous write takes what waits for its file and writes it with its own values
// in the caller's thread: it waits for no queue, only for a rewrite already under way. Once
// stop() has run (or the writer is gone), requests are carried out at once in the caller's
// thread, so nothing is dropped. From stop() on, every write waits for a busy lock no later than
// one bound for the whole exit (EXIT_LOCK_WAIT_MS), so queued writes behind a held lock
// cannot make the exit wait once per write.
class CModifyConfigFile : public QObject
{
    Q_OBJECT

public:
    // How long the exit waits in all for settings locks held by others.
    static constexpr int EXIT_LOCK_WAIT_MS = 2000;

    CModifyConfigFile();
    // Drains the queue and ends the thread first (see stop()).
    ~CModifyConfigFile() override;

    // The writer held by the context, kept from the first successful fetch.
    static CModifyConfigFile* instance();

    void changeConfigValue(const QString& strConfigFilePath, const QString& strKey,
                           const QVariant& newValue, int nType);
    void changeConfigValues(const QString& strConfigFilePath,
                            const QMap<QString, QVariant>& keyValueMap, int nType);
    void removeConfigKey(const QString& strConfigFilePath, const QString& strKey, int nType);
    // Written before it returns, with what waits for the same file: it never overtakes an
    // older request, nor waits behind requests for other files.
    void changeConfigValuesSync(const QString& strConfigFilePath,
                                const QMap<QString, QVariant>& keyValueMap, int nType);

    // Blocks until every request queued so far is on disk; the thread keeps running.
    void drain();
    // Drains the queue and ends the thread; later requests are written in the caller's
    // thread. Called at exit (also on QCoreApplication::aboutToQuit); safe to call twice.
    // Writes that find their lock held wait no later than EXIT_LOCK_WAIT_MS from the first
    // call, all together; one still refused then is dropped with its warning and notice.
    void stop();
    bool isStopped() const;
    // For tests: the rewrites of files this writer has made.
    quint64 rewrites() const { return m_rewrites.load(); }
    // For tests: how writers made from now on start their thread (empty: QThread::start), so
    // a row can have it refused as the system refuses one.
    static void setThreadStarter(std::function<void(QThread&)> starter);

    // The writes themselves, usable without a writer (caller's thread).
    static void writeValue(const QString& strConfigFilePath, const QString& strKey,
                           const QVariant& newValue, int nType);
    static void writeValues(const QString& strConfigFilePath,
                            const QMap<QString, QVariant>& keyValueMap, int nType);
    static void removeValue(const QString& strConfigFilePath, const QString& strKey, int nType);

signals:
    void signal_changeConfigValue(const QString& strConfigFilePath, const QString& strKey,
                                  QVariant newValue, int nType);
    void signal_changeConfigValues(const QString& strConfigFilePath,
                                   const QMap<QString, QVariant>& keyValueMap, int nTYpe);
    void signal_removeConfigKey(const QString& strConfigFilePath, const QString& strKey,
                                int nType);

private slots:
    void slot_changeConfigValue(const QString& strConfigFilePath, const QString& strKey,
                                QVariant newValue, int nType);
    void slot_changeConfigValues(const QString& strConfigFilePath,
                                 const QMap<QString, QVariant>& keyValueMap, int nType);
    void slot_removeConfigKey(const QString& strConfigFilePath, const QString& strKey, int nType);

private:
    // What waits for one file (and store kind).
    struct Pending
    {
        QMap<QString, QVariant> values;
        QStringList removed;
    };
    using PendingKey = QPair<QString, int>;
    // Adds a request to what waits for its file; the first one posts the file's rewrite.
    void enqueue(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed, int kind);
    // Writes what waits for the file, with `values` on top; m_writeLock held.
    void writePending(const QString& path, int kind, const QMap<QString, QVariant>& values = {});
    // Runs fn on the writer's thread and waits for it; false when the thread is gone.
    // Call with m_stateLock held for reading.
    template <typename Fn>
    bool runOnWriterThread(Fn fn);
    // Until when a write may wait for its lock: its own bound, and once the exit began, no
    // later than the exit's.
    QDeadlineTimer lockDeadline() const;
    void write(const QString& strConfigFilePath, const QMap<QString, QVariant>& keyValueMap,
               const QStringList& removed, int nType) const;

    QThread m_thread;
    // Readers: requests being handed over; writer: stop(). Once m_stopped is set no
    // request can reach the thread's queue any more.
    mutable QReadWriteLock m_stateLock;
    bool m_stopped = false;
    // The exit's deadline for lock waits (QDeadlineTimer::deadline()); none before stop().
    std::atomic<qint64> m_exitDeadline{-1};
    QMutex m_pendingLock;
    QMap<PendingKey, Pending> m_pending;
    // Held from taking what waits for a file until it is written: a rewrite taken earlier
    // never lands after a later one.
    QMutex m_writeLock;
    std::atomic<quint64> m_rewrites{0};
};
