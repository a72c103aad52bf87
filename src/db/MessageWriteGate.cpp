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
// Held writes run in slices of at most this many, or this long, per turn of the event loop:
// the write that ends a slice and the turn's other work fit in 50 ms with it.
constexpr qint64 kSliceMs = 20;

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
    if (m_loader.joinable())
        m_loader.join();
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
    m_side.begin(target);
    if (!HeldWritesFile::anyFor(target))
        return;
    // What an earlier session could not store goes first; writes asked for now wait behind it
    // until it is read and the file opens. The read, parse and rewrite of the side files grow
    // with what they hold: off this thread.
    m_holding = true;
    m_loading = true;
    std::function<void()> body = [this, target] {
        auto loaded = std::make_unique<Loaded>();
        loaded->target = target;
        loaded->file = std::make_unique<HeldWritesFile>();
        if (m_beforeLoad)
            m_beforeLoad();
        loaded->file->load(target, &loaded->entries, &loaded->error, &loaded->unreadable);
        for (const HeldWritesFile::Entry& entry : loaded->entries) {
            loaded->messages += entry.write.messageCount();
            loaded->changes += entry.write.messageCount() == 0 ? 1 : 0;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loaded = std::move(loaded);
        }
        QMetaObject::invokeMethod(this, [this] { takeLoaded(false); }, Qt::QueuedConnection);
    };
    try {
        m_loader = startThread(body);
    } catch (const std::system_error& error) {
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: no thread can read the held writes of ") << target
                    << QStringLiteral(" (") << QString::fromLocal8Bit(error.what()) << QStringLiteral("); read here") << "\n";
        body();
    }
}

std::thread MessageWriteGate::startThread(std::function<void()> body)
{
    return m_threadStarter ? m_threadStarter(std::move(body)) : std::thread(std::move(body));
}

void MessageWriteGate::takeLoaded(bool wait)
{
    std::unique_ptr<Loaded> loaded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loaded = std::move(m_loaded);
    }
    if (!loaded && wait && m_loader.joinable()) {
        m_loader.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        loaded = std::move(m_loaded);
    }
    if (!loaded)
        return;
    if (m_loader.joinable())
        m_loader.join();
    m_loading = false;
    const QString target = loaded->target;
    if (!loaded->error.isEmpty())
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << loaded->error << "\n";
    for (const HeldWritesFile::Unreadable& item : loaded->unreadable) {
        DBNotices::instance()->post(item.otherAccount ? DBNotices::HeldFileOfAnotherAccount : DBNotices::HeldWritesKeptAside,
                                    target, item.keptIn, item.records);
    }
    m_earlier = std::move(loaded->file);
    m_weight += loaded->messages;
    m_changes += loaded->changes;
    // In front of the writes held while they were read (few).
    const int count = int(loaded->entries.size());
    for (HeldWritesFile::Entry& entry : m_held)
        loaded->entries.push_back(std::move(entry));
    m_held.swap(loaded->entries);
    if (count > 0) {
        IMLOG_INFO << QStringLiteral("MessageWriteGate: ") << count
                   << QStringLiteral(" held writes of earlier sessions wait in ") << m_earlier->path()
                   << QStringLiteral(" to be stored in ") << target << "\n";
    }
    // The file opened meanwhile: the replay begins. Otherwise its opening begins it.
    const QSqlDatabase db = currentMessageDatabase();
    if (m_holding && !m_closing && !m_watcher.joinable() && db.isOpen() && db.databaseName() == target
        && notOpenReason().isEmpty())
        runHeldLater();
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
    if (!m_holding || m_loading || m_watcher.joinable())
        return;
    // Writes asked for meanwhile (by whoever hears a stored batch) still wait behind these.
    // A slice at a time, so that the window answers between them; a close runs one slice and
    // leaves the rest safe in the side file for the next open.
    QElapsedTimer slice;
    slice.start();
    int inSlice = 0;
    while (!m_held.empty()) {
        HeldWritesFile::Entry& next = m_held.front();
        if (!m_runner)
            return;
        // A close's slice is counted in writes only: a loaded machine still stores the few a
        // close usually finds.
        if (inSlice >= kSliceWrites || (!m_closing && slice.elapsed() >= kSliceMs)) {
            if (m_closing)
                m_closeSliceRun = true;
            else
                runHeldLater();
            return;
        }
        ++inSlice;
        // A write of an earlier session that this program does not know (another version
        // wrote it) is not run: it is kept aside with the others such, before any write of
        // this session runs.
        if (next.loaded && m_runnable && !m_runnable(next.write)) {
            m_weight -= next.write.messageCount();
            m_changes -= next.write.messageCount() == 0 ? 1 : 0;
            m_unrunnable.push_back(std::move(next));
            m_held.pop_front();
            continue;
        }
        if (!next.loaded)
            keepAsideWhatCannotRun();
        // Held again: this write and those behind it keep their places.
        if (!m_runner(next.write))
            return;
        (next.loaded && m_earlier ? *m_earlier : m_side).markStored(next.number);
        m_weight -= next.write.messageCount();
        m_changes -= next.write.messageCount() == 0 ? 1 : 0;
        m_held.pop_front();
        if (m_afterHeldStored)
            m_afterHeldStored(++m_replayed);
    }
    keepAsideWhatCannotRun();
    m_replayed = 0;
    m_side.removeAll();
    if (m_earlier)
        m_earlier->removeAll();
    m_holding = false;
    m_refusedTold = false;
}

void MessageWriteGate::keepAsideWhatCannotRun()
{
    if (m_unrunnable.empty() || !m_earlier)
        return;
    std::vector<HeldWritesFile::Entry> unrunnable;
    unrunnable.swap(m_unrunnable);
    QString error;
    QString kept = m_earlier->keepAside(unrunnable, &error);
    IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(unrunnable.size()) << QStringLiteral(" held writes of ")
                << m_earlier->path() << QStringLiteral(" are not requests this program knows; ")
                << (kept.isEmpty() ? QStringLiteral("left in it, as they cannot be kept aside: ") + error
                                   : QStringLiteral("kept in ") + kept)
                << "\n";
    if (kept.isEmpty())
        kept = m_earlier->path();
    DBNotices::instance()->post(DBNotices::HeldWritesKeptAside, file(), kept, int(unrunnable.size()));
}

void MessageWriteGate::stop()
{
    stopWatcher();
    // What is being read is taken in first: it is held as well, and its files are locked.
    takeLoaded(true);
    // Closing: what is held gets its last chance on the file that is still open, for a short
    // while if another program holds its lock.
    const QSqlDatabase db = currentMessageDatabase();
    if (m_holding && !m_held.empty() && db.isOpen() && db.databaseName() == file()) {
        // Nothing is handed over now: the writes do their work themselves.
        m_closing = true;
        m_closeSliceRun = false;
        QDeadlineTimer wait(m_closeWaitMs);
        for (;;) {
            stopWatcher();
            runHeld();
            if (m_held.empty() || m_closeSliceRun || wait.hasExpired())
                break;
            QThread::msleep(50);
        }
        m_closing = false;
        stopWatcher();
    }
    if (!m_held.empty()) {
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(m_held.size()) << QStringLiteral(" held writes (")
                    << int(m_weight) << QStringLiteral(" messages) of ") << file() << QStringLiteral(" wait in ")
                    << m_side.path() << (m_earlier ? QStringLiteral(" and ") + m_earlier->path() : QString())
                    << QStringLiteral(" until the file opens again") << "\n";
    }
    // Writes not known here that were not kept aside yet stay in their file for the next open.
    m_unrunnable.clear();
    m_side.close();
    m_earlier.reset();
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
        m_watcher = startThread(std::move(body));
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
