#pragma once

#include "db/HeldMessageWrite.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Holds the message writes that cannot run now, and runs them in their order as soon as they
// can. They cannot while the message file is not open (another program holds it at sign-in,
// it cannot be read), while another program holds its write lock (each write would wait
// out the lock on the GUI thread only to fail), or while the watcher does long work on the
// file that needs the lock. A watcher thread waits for the file instead, on a private
// connection, and the held writes run when it is free, a slice per turn of the event loop,
// with writes asked meanwhile behind them. Each held write is kept on disk beside
// the file as well (HeldWritesFile) until it is stored, so a close, a quit or a kill leaves it
// for the next open of the file, in this session or the next. What earlier sessions left
// there is read on a thread of its own; writes asked meanwhile are held behind it. The held messages are
// bounded; past the bound a save is refused and the user is told once (DBNotices). A change
// to messages adds none and is not refused by it. When the side file cannot be written, the
// user is told how many messages and changes were not stored, in one notice whose counts grow
// until the window takes it; held writes that cannot be read back are kept aside and told.
// Belongs to the main thread, which opens the message file.
class MessageWriteGate : public QObject
{
    Q_OBJECT

public:
    static MessageWriteGate& instance();

    // Held writes one slice of the replay stores at most; a close stores no more than one.
    static constexpr int kSliceWrites = 32;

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
    // Keeps the write for later, on disk too. False when it cannot be kept (the bound of
    // held messages, or the side file cannot be written): it is not stored, and the user is
    // told.
    bool hold(const HeldMessageWrite& write);
    // Runs a held write now: true when it is done, false when it found the file held again
    // (it has held itself then, through startHolding or runAside).
    using Runner = std::function<bool(const HeldMessageWrite& write)>;
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    // Whether a write read back from the side file is one the runner knows; one it does not
    // (a request of another version) is kept aside, not run, and the user is told.
    using Runnable = std::function<bool(const HeldMessageWrite& write)>;
    void setRunnable(Runnable runnable) { m_runnable = std::move(runnable); }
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
    // Stops the watcher; the writes still held are run once more when the file is open,
    // waiting a short bound for another program's lock; those that still cannot run stay in
    // the side file for the next open.
    void stop();

    // Why the wanted file is not open, or empty when it is (or none is wanted). Any thread.
    QString notOpenReason() const;
    // Held messages and changes.
    int heldCount() const { return int(m_weight) + m_changes; }
    // The side files left by earlier sessions are being read.
    bool isLoading() const { return m_loading; }

    // For tests: the watcher's pause between tries of a file that is not busy but failed, and
    // the bound of held messages.
    void setRetryInterval(int ms) { m_retryMs = ms; }
    void setBound(int messages) { m_bound = messages; }
    // For tests: runs after a lock check that found the lock free, before the write it was for.
    void setAfterFreeLockCheck(std::function<void()> hook) { m_afterFreeLockCheck = std::move(hook); }
    // For tests: runs after each held write is stored, with how many the replay stored so far.
    void setAfterHeldStored(std::function<void(int)> hook) { m_afterHeldStored = std::move(hook); }
    // For tests: starts the watcher thread in place of std::thread (a thread that cannot start).
    void setThreadStarter(std::function<std::thread(std::function<void()>)> starter) { m_threadStarter = std::move(starter); }
    // How long the close waits for another program's lock.
    void setCloseWait(int ms) { m_closeWaitMs = ms; }
    // For tests: runs on the thread that reads the side files, before it reads them.
    void setBeforeLoad(std::function<void()> hook) { m_beforeLoad = std::move(hook); }

signals:
    // From the watcher: the file answered a write probe, or failed otherwise than busy.
    void signal_tryNow();

private slots:
    void slot_tryNow();

private:
    MessageWriteGate();
    ~MessageWriteGate() override;
    void runHeld();
    // Runs the held writes (or their next slice) in a later turn of the event loop; once.
    void runHeldLater();
    bool onOwnThread() const;
    // False when no thread can be had now: the GUI thread's timer tries again.
    bool startWatcher();
    void retryLater();
    void loadSideFile();
    // Takes in what the reading thread read, once it is done; waits for it when wait.
    void takeLoaded(bool wait);
    std::thread startThread(std::function<void()> body);
    // Keeps aside the writes of earlier sessions that the replay found it cannot run.
    void keepAsideWhatCannotRun();
    void refuse(const HeldMessageWrite& write, const QString& why);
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
    // The close ran its one slice: what is left waits in the side file.
    bool m_closeSliceRun = false;
    std::deque<HeldWritesFile::Entry> m_held;
    // This session's held writes.
    HeldWritesFile m_side;
    // What earlier sessions left, read back: only marked stored.
    std::unique_ptr<HeldWritesFile> m_earlier;
    struct Loaded
    {
        QString target;
        std::unique_ptr<HeldWritesFile> file;
        std::deque<HeldWritesFile::Entry> entries;
        QString error;
        std::vector<HeldWritesFile::Unreadable> unreadable;
        int messages = 0;
        int changes = 0;
    };
    // Read by m_loader, not taken in yet; under m_mutex.
    std::unique_ptr<Loaded> m_loaded;
    std::thread m_loader;
    bool m_loading = false;
    std::function<void()> m_beforeLoad;
    Runner m_runner;
    Runnable m_runnable;
    // Writes read back from the side files that the replay found it cannot run, to be kept
    // aside together.
    std::vector<HeldWritesFile::Entry> m_unrunnable;
    int m_changes = 0;
    bool m_retryPlanned = false;
    bool m_threadRefusalTold = false;
    int m_closeWaitMs = 2000;
    std::function<void(int)> m_afterHeldStored;
    // Held writes stored since the replay began, over its slices.
    int m_replayed = 0;
    bool m_replayQueued = false;
    std::function<std::thread(std::function<void()>)> m_threadStarter;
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
