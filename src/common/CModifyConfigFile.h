#pragma once

#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QThread>
#include <QVariant>

// The asynchronous settings writer: every settings write of the shell is carried out on
// this object's own thread, so file input and output never blocks the GUI thread.
// Store kind 1 is an INI file at the path; any other kind is the registry stand-in, where
// the path names a registry key.
//
// Requests from one thread are carried out in the order they were made. Once stop() has
// run (or the writer is gone), requests are carried out at once in the caller's thread,
// so nothing is dropped.
class CModifyConfigFile : public QObject
{
    Q_OBJECT

public:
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
    // Written before it returns. Requests queued earlier are carried out first, so a
    // synchronous write never overtakes an older queued one.
    void changeConfigValuesSync(const QString& strConfigFilePath,
                                const QMap<QString, QVariant>& keyValueMap, int nType);

    // Blocks until every request queued so far is on disk; the thread keeps running.
    void drain();
    // Drains the queue and ends the thread; later requests are written in the caller's
    // thread. Called at exit (also on QCoreApplication::aboutToQuit); safe to call twice.
    void stop();
    bool isStopped() const;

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
    // Runs fn on the writer's thread and waits for it; false when the thread is gone.
    // Call with m_stateLock held for reading.
    template <typename Fn>
    bool runOnWriterThread(Fn fn);

    QThread m_thread;
    // Readers: requests being handed over; writer: stop(). Once m_stopped is set no
    // request can reach the thread's queue any more.
    mutable QReadWriteLock m_stateLock;
    bool m_stopped = false;
};
