#include "db/MessageWriteGate.h"

#include "common/CLogManger.h"
#include "db/DBConnectionSlot.h"
#include "db/DBNotices.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <system_error>

namespace {

// How long one probe of the watcher waits for another program's write lock.
constexpr int kProbeWaitMs = 500;
// Held writes run in slices of at most this many, or this long, per turn of the event loop.
constexpr int kSliceWrites = 32;
constexpr qint64 kSliceMs = 50;

enum class Probe { Free, Busy, Failed };

// A connection of the watcher's own that never creates the file; it waits for another
// program's lock as long as one probe does.
QSqlDatabase openPrivately(const QString& name, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kProbeWaitMs));
    db.open();
    return db;
}

// Whether a write could begin on the file now.
Probe probeFile(const QString& file)
{
    const QString name = QStringLiteral("vembro_message_gate_probe");
    Probe result = Probe::Failed;
    {
        QSqlDatabase db = openPrivately(name, file);
        if (db.isOpen()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                query.exec(QStringLiteral("ROLLBACK"));
                result = Probe::Free;
            } else if (DBSql::isBusyError(query.lastError())) {
                result = Probe::Busy;
            }
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

MessageWriteGate& MessageWriteGate::instance()
{
    // Never deleted: writers of every sign-in reach it until the program ends.
    static MessageWriteGate* gate = new MessageWriteGate;
    return *gate;
}

MessageWriteGate::MessageWriteGate()
{
    // The message file belongs to the main thread, whichever thread asks first (a check).
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    connect(this, &MessageWriteGate::signal_tryNow, this, &MessageWriteGate::slot_tryNow, Qt::QueuedConnection);
}

MessageWriteGate::~MessageWriteGate()
{
    stopWatcher();
}

bool MessageWriteGate::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

bool MessageWriteGate::isHolding() const
{
    return m_holding && onOwnThread();
}

void MessageWriteGate::setFile(const QString& file)
{
    if (file == this->file())
        return;
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_file = file;
    }
    loadSideFile();
}

void MessageWriteGate::loadSideFile()
{
    const QString target = file();
    if (target.isEmpty())
        return;
    QString error;
    HeldWritesFile::Unreadable unreadable;
    m_side.load(target, &m_held, &error, &unreadable);
    if (!error.isEmpty())
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << error << "\n";
    if (unreadable.records > 0 || unreadable.wholeFile)
        DBNotices::instance()->post(DBNotices::HeldWritesKeptAside, target, unreadable.keptIn, unreadable.records);
    m_loadedUnchecked = !m_held.empty();
    for (const HeldWritesFile::Entry& entry : m_held) {
        m_weight += entry.write.messageCount();
        m_changes += entry.write.messageCount() == 0 ? 1 : 0;
    }
    if (m_held.empty())
        return;
    // What an earlier session could not store goes first; writes asked for now wait behind it
    // until the file opens.
    IMLOG_INFO << QStringLiteral("MessageWriteGate: ") << int(m_held.size()) << QStringLiteral(" held writes (")
               << int(m_weight) << QStringLiteral(" messages) wait in ") << m_side.path()
               << QStringLiteral(" to be stored in ") << target << "\n";
    m_holding = true;
}

QString MessageWriteGate::file() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file;
}

QString MessageWriteGate::notOpenReason() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notOpenReason;
}

void MessageWriteGate::startHolding(const QString& reason, bool notOpen)
{
    const QString target = file();
    if (target.isEmpty() || !onOwnThread())
        return;
    if (notOpen) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            first = m_notOpenReason.isEmpty();
            m_notOpenReason = reason.isEmpty() ? QStringLiteral("not open") : reason;
        }
        if (first)
            DBNotices::instance()->post(DBNotices::MessageFileNotOpen, target, reason);
    }
    if (!m_holding) {
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: message writes are held until ") << target
                    << QStringLiteral(" can be written: ") << reason << "\n";
    }
    m_holding = true;
    startWatcher();
}

bool MessageWriteGate::hold(const HeldMessageWrite& write)
{
    if (file().isEmpty() || !onOwnThread())
        return false;
    const int messages = write.messageCount();
    // A change adds no message; changes have a bound of their own, far above, for memory.
    if ((messages > 0 && m_weight + messages > m_bound) || (messages == 0 && m_changes >= m_bound * 10)) {
        if (!m_refusedTold) {
            m_refusedTold = true;
            IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(m_weight) << QStringLiteral(" messages and ")
                        << m_changes << QStringLiteral(" changes are held already; further writes are refused until ")
                        << file() << QStringLiteral(" can be written") << "\n";
            DBNotices::instance()->post(DBNotices::MessagesRefused, file());
        }
        return false;
    }
    HeldWritesFile::Entry entry;
    QString error;
    if (!m_side.append(write, &entry.number, &error)) {
        refuse(write, error);
        return false;
    }
    entry.write = write;
    m_held.push_back(std::move(entry));
    m_weight += messages;
    m_changes += messages == 0 ? 1 : 0;
    {
        // The next write is a moment to try again.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kick = true;
    }
    m_wake.notify_all();
    return true;
}

void MessageWriteGate::refuse(const HeldMessageWrite& write, const QString& why)
{
    IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << QString::fromLatin1(write.request) << QStringLiteral(" with ")
                << write.messageCount() << QStringLiteral(" messages is not stored: ") << file()
                << QStringLiteral(" cannot be written and the held writes cannot be kept: ") << why << "\n";
    DBNotices::instance()->postAdding(DBNotices::MessagesNotStored, file(), write.messageCount(), write.isChange() ? 1 : 0);
}

bool MessageWriteGate::runAside(const QString& what, std::vector<FileWork> work)
{
    if (work.empty())
        return true;
    const QString target = file();
    if (target.isEmpty() || !onOwnThread() || m_closing)
        return false;
    const QSqlDatabase db = currentMessageDatabase();
    if (!db.isOpen() || db.databaseName() != target)
        return false;
    const size_t count = work.size();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (FileWork& item : work)
            m_aside.push_back(std::move(item));
        m_kick = true;
    }
    m_wake.notify_all();
    if (!startWatcher()) {
        // No thread to hand it to: the caller does it itself.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aside.resize(m_aside.size() - qMin(count, m_aside.size()));
        return false;
    }
    IMLOG_INFO << QStringLiteral("MessageWriteGate: message writes wait while ") << what << "\n";
    m_holding = true;
    return true;
}

bool MessageWriteGate::isWriteLockTakenElsewhere() const
{
    if (!onOwnThread())
        return false;
    const QSqlDatabase db = currentMessageDatabase();
    if (!db.isOpen() || db.databaseName() != file())
        return false;
    // The connection's busy wait would hold this thread; for this one question it is off.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA busy_timeout = 0")))
        return false;
    bool taken = false;
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        query.exec(QStringLiteral("ROLLBACK"));
    else
        taken = DBSql::isBusyError(query.lastError());
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(DBFiles::kBusyTimeoutMs));
    if (!taken && m_afterFreeLockCheck)
        m_afterFreeLockCheck();
    return taken;
}

void MessageWriteGate::released()
{
    bool wasNotOpen = false;
    bool asidePending = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wasNotOpen = !m_notOpenReason.isEmpty();
        m_notOpenReason.clear();
        asidePending = !m_aside.empty();
    }
    // Work handed over is not cut short: the watcher says when it is done.
    if (!asidePending)
        stopWatcher();
    if (wasNotOpen)
        DBNotices::instance()->post(DBNotices::MessageFileOpened, file());
    if (!m_holding || asidePending)
        return;
    // Writes asked for until then still join the queue, behind the held ones.
    runHeldLater();
}

void MessageWriteGate::runHeldLater()
{
    if (m_replayQueued)
        return;
    m_replayQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_replayQueued = false;
            runHeld();
        },
        Qt::QueuedConnection);
}

void MessageWriteGate::runHeld()
{
    if (!m_holding || m_watcher.joinable())
        return;
    keepAsideWhatCannotRun();
    // Writes asked for meanwhile (by whoever hears a stored batch) still wait behind these.
    // A slice at a time, so that the window answers between them; a close runs them all.
    QElapsedTimer slice;
    slice.start();
    int inSlice = 0;
    while (!m_held.empty()) {
        const HeldWritesFile::Entry& next = m_held.front();
        if (!m_runner)
            return;
        if (!m_closing && (inSlice >= kSliceWrites || slice.elapsed() >= kSliceMs)) {
            runHeldLater();
            return;
        }
        ++inSlice;
        // Held again: this write and those behind it keep their places.
        if (!m_runner(next.write))
            return;
        m_side.markStored(next.number);
        m_weight -= next.write.messageCount();
        m_changes -= next.write.messageCount() == 0 ? 1 : 0;
        m_held.pop_front();
        if (m_afterHeldStored)
            m_afterHeldStored(++m_replayed);
    }
    m_replayed = 0;
    m_side.removeAll();
    m_holding = false;
    m_refusedTold = false;
}

void MessageWriteGate::keepAsideWhatCannotRun()
{
    // The writes of this session are all runnable; those of an earlier one are checked once,
    // when the runner is there to ask.
    if (!m_loadedUnchecked || !m_runnable)
        return;
    m_loadedUnchecked = false;
    std::vector<HeldWritesFile::Entry> unrunnable;
    std::deque<HeldWritesFile::Entry> runnable;
    for (HeldWritesFile::Entry& entry : m_held) {
        if (m_runnable(entry.write))
            runnable.push_back(std::move(entry));
        else
            unrunnable.push_back(std::move(entry));
    }
    m_held.swap(runnable);
    if (unrunnable.empty())
        return;
    for (const HeldWritesFile::Entry& entry : unrunnable) {
        m_weight -= entry.write.messageCount();
        m_changes -= entry.write.messageCount() == 0 ? 1 : 0;
    }
    QString error;
    QString kept = m_side.keepAside(unrunnable, &error);
    IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(unrunnable.size()) << QStringLiteral(" held writes of ")
                << m_side.path() << QStringLiteral(" are not requests this program knows; ")
                << (kept.isEmpty() ? QStringLiteral("left in it, as they cannot be kept aside: ") + error
                                   : QStringLiteral("kept in ") + kept)
                << "\n";
    if (kept.isEmpty())
        kept = m_side.path();
    DBNotices::instance()->post(DBNotices::HeldWritesKeptAside, file(), kept, int(unrunnable.size()));
}

void MessageWriteGate::stop()
{
    stopWatcher();
    // Closing: what is held gets its last chance on the file that is still open, for a short
    // while if another program holds its lock.
    const QSqlDatabase db = currentMessageDatabase();
    if (m_holding && !m_held.empty() && db.isOpen() && db.databaseName() == file()) {
        // Nothing is handed over now: the writes do their work themselves.
        m_closing = true;
        QDeadlineTimer wait(m_closeWaitMs);
        for (;;) {
            stopWatcher();
            runHeld();
            if (m_held.empty() || wait.hasExpired())
                break;
            QThread::msleep(50);
        }
        m_closing = false;
        stopWatcher();
    }
    if (!m_held.empty()) {
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(m_held.size()) << QStringLiteral(" held writes (")
                    << int(m_weight) << QStringLiteral(" messages) of ") << file() << QStringLiteral(" wait in ")
                    << m_side.path() << QStringLiteral(" until the file opens again") << "\n";
    }
    m_side.close();
    m_held.clear();
    m_weight = 0;
    m_changes = 0;
    m_replayed = 0;
    m_holding = false;
    m_refusedTold = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notOpenReason.clear();
    m_aside.clear();
}

void MessageWriteGate::slot_tryNow()
{
    const QString target = file();
    if (!m_holding || target.isEmpty())
        return;
    const QSqlDatabase db = currentMessageDatabase();
    if (db.isOpen() && db.databaseName() == target) {
        released();
        return;
    }
    // Opened, it calls released(); failed, it holds on.
    openMessageDatabase(QFileInfo(target).absolutePath());
}

bool MessageWriteGate::startWatcher()
{
    if (m_watcher.joinable())
        return true;
    if (m_closing)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopWatcher = false;
        m_kick = false;
    }
    const QString target = file();
    std::function<void()> body = [this, target] { watch(target); };
    try {
        m_watcher = m_threadStarter ? m_threadStarter(std::move(body)) : std::thread(std::move(body));
    } catch (const std::system_error& error) {
        if (!m_threadRefusalTold) {
            m_threadRefusalTold = true;
            IMLOG_ERROR << QStringLiteral("MessageWriteGate: no thread can wait for ") << target
                        << QStringLiteral(" now (") << QString::fromLocal8Bit(error.what())
                        << QStringLiteral("); the held writes are tried again from the timer") << "\n";
        }
        retryLater();
        return false;
    }
    m_threadRefusalTold = false;
    return true;
}

void MessageWriteGate::retryLater()
{
    if (m_retryPlanned)
        return;
    m_retryPlanned = true;
    QTimer::singleShot(int(m_retryMs), this, [this] {
        m_retryPlanned = false;
        if (!m_holding || m_watcher.joinable())
            return;
        // Opened or not, held again or stored: each way ends here again or in the watcher.
        slot_tryNow();
    });
}

void MessageWriteGate::stopWatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopWatcher = true;
    }
    m_wake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

void MessageWriteGate::watch(QString target)
{
    int pause = m_retryMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopWatcher)
                return;
        }
        // Another program holds the lock: the work's own begin waited; it is tried again.
        if (!runAsideWork(target))
            continue;
        const Probe probe = probeFile(target);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopWatcher)
            return;
        if (probe == Probe::Busy) {
            // The probe itself waited; the lock is tried again at once.
            pause = m_retryMs;
            continue;
        }
        lock.unlock();
        emit signal_tryNow();
        lock.lock();
        // A file that fails otherwise is tried less often the longer it fails, or at the next write.
        m_wake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return m_stopWatcher || m_kick; });
        m_kick = false;
        if (probe == Probe::Failed)
            pause = qMin(pause * 2, m_retryMs * 16);
    }
}

bool MessageWriteGate::runAsideWork(const QString& target)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_aside.empty())
            return true;
    }
    const QString name = QStringLiteral("vembro_message_gate_aside");
    bool done = true;
    {
        QSqlDatabase db = openPrivately(name, target);
        if (!db.isOpen()) {
            IMLOG_ERROR << QStringLiteral("MessageWriteGate: cannot open ") << target
                        << QStringLiteral(" for the work handed over; the writes do it themselves: ")
                        << db.lastError().text() << "\n";
            std::lock_guard<std::mutex> lock(m_mutex);
            m_aside.clear();
        }
        while (db.isOpen()) {
            FileWork item;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopWatcher || m_aside.empty())
                    break;
                item = m_aside.front();
            }
            QSqlQuery query(db);
            const bool begun = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!begun && DBSql::isBusyError(query.lastError())) {
                done = false;
                break;
            }
            if (begun) {
                item(db);
                if (!query.exec(QStringLiteral("COMMIT"))) {
                    IMLOG_ERROR << QStringLiteral("MessageWriteGate: work on ") << target
                                << QStringLiteral(" not stored: ") << query.lastError().text() << "\n";
                    query.exec(QStringLiteral("ROLLBACK"));
                }
            } else {
                IMLOG_ERROR << QStringLiteral("MessageWriteGate: work on ") << target
                            << QStringLiteral(" not begun: ") << query.lastError().text() << "\n";
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_aside.pop_front();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}
