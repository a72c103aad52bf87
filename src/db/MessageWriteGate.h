#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Holds the message writes that cannot run now, and runs them in their order as soon as they
// can. They cannot while the message file is not open (another program holds it at sign-in,
// it cannot be read), while another program holds its write lock (each write would wait
// out the lock on the GUI thread only to fail), or while the watcher does long work on the
// file that needs the lock. A watcher thread waits for the file instead, on a private
// connection, and the held writes run when it is free. The held writes are bounded; past
// the bound a write is refused and the user is told once (DBNotices).
// Belongs to the main thread, which opens the message file.
class MessageWriteGate : public QObject
{
    Q_OBJECT

public:
    static MessageWriteGate& instance();

    // The file the writes are for; empty when none is wanted (signed out).
    void setFile(const QString& file);
    QString file() const;
    // True while writes are held: each write request must then hold() instead of running.
    // Only on this object's thread: a write asked elsewhere is refused its connection anyway.
    bool isHolding() const;
    // Writes start to be held: the file is not open, or a write found it held (reason: the
    // driver's text). Starts the watcher. notOpen: the file itself could not be opened; the
    // user is told.
    void startHolding(const QString& reason, bool notOpen);
    // Keeps the work for later; weight counts the messages it stores. False when the bound
    // is reached: the work is dropped, and the user told once.
    bool hold(int weight, std::function<void()> work);
    // Long work that needs the file's write lock (rebuilding the indexes of an older
    // version's chat table): the watcher runs it on its own connection, one transaction per
    // item, and writes are held meanwhile, to run after it in their order. False when it
    // cannot be handed over (the file is not the open one, or another thread asks): the
    // caller then does it itself.
    using FileWork = std::function<void(const QSqlDatabase& db)>;
    bool runAside(const QString& what, std::vector<FileWork> work);
    // Whether another connection holds the open file's write lock at this moment; asks
    // without waiting for it. Only on this object's thread.
    bool isWriteLockTakenElsewhere() const;
    // The file is open and writable again: the held writes run, queued to this object's thread.
    void released();
    // Stops the watcher; the writes still held are run once more when the file is open, and
    // those that still cannot run are dropped and logged.
    void stop();

    // Why the wanted file is not open, or empty when it is (or none is wanted). Any thread.
    QString notOpenReason() const;
    int heldCount() const { return int(m_weight); }

    // For tests: the watcher's pause between tries of a file that is not busy but failed, and
    // the bound of held messages.
    void setRetryInterval(int ms) { m_retryMs = ms; }
    void setBound(int messages) { m_bound = messages; }
    // For tests: runs after a lock check that found the lock free, before the write it was for.
    void setAfterFreeLockCheck(std::function<void()> hook) { m_afterFreeLockCheck = std::move(hook); }

signals:
    // From the watcher: the file answered a write probe, or failed otherwise than busy.
    void signal_tryNow();

private slots:
    void slot_tryNow();

private:
    MessageWriteGate();
    ~MessageWriteGate() override;
    void runHeld();
    bool onOwnThread() const;
    void startWatcher();
    void stopWatcher();
    void watch(QString file);
    // Runs the work handed over, on a private connection; false when another program held
    // the lock and what is left must be tried again.
    bool runAsideWork(const QString& file);

    mutable std::mutex m_mutex;
    QString m_file;
    QString m_notOpenReason;
    std::atomic<bool> m_holding{false};
    bool m_refusedTold = false;
    bool m_closing = false;
    std::deque<std::pair<int, std::function<void()>>> m_held;
    // Handed over by runAside, not done yet; under m_mutex.
    std::deque<FileWork> m_aside;
    std::atomic<int> m_weight{0};
    int m_bound = 20000;
    std::function<void()> m_afterFreeLockCheck;
    std::atomic<int> m_retryMs{3000};

    std::thread m_watcher;
    std::condition_variable m_wake;
    bool m_stopWatcher = false;
    bool m_kick = false;
};
