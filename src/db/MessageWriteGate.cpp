#include "db/MessageWriteGate.h"

#include "common/CLogManger.h"
#include "db/DBConnectionSlot.h"
#include "db/DBNotices.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace {

// How long one probe of the watcher waits for another program's write lock.
constexpr int kProbeWaitMs = 500;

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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = file;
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

bool MessageWriteGate::hold(int weight, std::function<void()> work)
{
    if (file().isEmpty() || !onOwnThread())
        return false;
    if (m_weight + weight > m_bound) {
        if (!m_refusedTold) {
            m_refusedTold = true;
            IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(m_weight)
                        << QStringLiteral(" messages are held already; further writes are refused until ")
                        << file() << QStringLiteral(" can be written") << "\n";
            DBNotices::instance()->post(DBNotices::MessagesRefused, file());
        }
        return false;
    }
    m_held.emplace_back(weight, std::move(work));
    m_weight += weight;
    {
        // The next write is a moment to try again.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kick = true;
    }
    m_wake.notify_all();
    return true;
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (FileWork& item : work)
            m_aside.push_back(std::move(item));
        m_kick = true;
    }
    IMLOG_INFO << QStringLiteral("MessageWriteGate: message writes wait while ") << what << "\n";
    m_holding = true;
    m_wake.notify_all();
    startWatcher();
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
    QMetaObject::invokeMethod(this, [this] { runHeld(); }, Qt::QueuedConnection);
}

void MessageWriteGate::runHeld()
{
    if (!m_holding || m_watcher.joinable())
        return;
    m_holding = false;
    m_refusedTold = false;
    std::deque<std::pair<int, std::function<void()>>> work;
    work.swap(m_held);
    m_weight = 0;
    while (!work.empty()) {
        auto next = std::move(work.front());
        work.pop_front();
        next.second();
        if (m_holding) {
            // Held again: what is left stays behind what was just held.
            for (auto& rest : work) {
                m_weight += rest.first;
                m_held.push_back(std::move(rest));
            }
            return;
        }
    }
}

void MessageWriteGate::stop()
{
    stopWatcher();
    // Closing: what is held gets its last chance on the file that is still open (a write
    // that finds the lock still held holds the rest again).
    const QSqlDatabase db = currentMessageDatabase();
    if (m_holding && !m_held.empty() && db.isOpen() && db.databaseName() == file()) {
        // Nothing is handed over now: the writes do their work themselves.
        m_closing = true;
        runHeld();
        m_closing = false;
        stopWatcher();
    }
    if (!m_held.empty()) {
        IMLOG_ERROR << QStringLiteral("MessageWriteGate: ") << int(m_weight) << QStringLiteral(" held messages of ")
                    << file() << QStringLiteral(" are not stored: the file is closed") << "\n";
    }
    m_held.clear();
    m_weight = 0;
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

void MessageWriteGate::startWatcher()
{
    if (m_watcher.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopWatcher = false;
        m_kick = false;
    }
    m_watcher = std::thread(&MessageWriteGate::watch, this, file());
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
