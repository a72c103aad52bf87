/*
 * Collects changes to settings and carries them out on a thread of its own, so callers need not
 * wait for the disk. Requests are merged in m_pending per path and kind; the first one for an
 * entry queues a job, and later ones join it until the job takes the entry.
 * changeConfigValuesSync() takes the entry itself and writes on the calling thread, as do all
 * direct requests once the writer is stopped. m_stateLock guards m_stopped, m_writeLock keeps
 * rewrites in order and m_pendingLock guards the map; where several are needed they are taken in
 * that order.
 */
#include "common/CModifyConfigFile.h"
#include "common/SettingsFile.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CRegistryStore.h"
#include "common/CommonFun.h"

#include <QCoreApplication>
#include <QReadLocker>
#include <QWriteLocker>

#include <atomic>

namespace {

// Cache for instance(); null until a writer has been found, and again after that writer is
// destroyed.
std::atomic<CModifyConfigFile*> s_instance{nullptr};

// Reduces the type to the two stores there are: 1 is a settings file, anything else goes to
// CRegistryStore. Types 0 and 7 therefore share one pending entry.
int normalisedKind(int nType)
{
    return nType == 1 ? 1 : 0;
}

// One request: values stored, or keys removed (a request carries one or the other).
void storeOrRemove(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed,
                   int nType, const QDeadlineTimer& lockDeadline)
{
    // An empty path would name no file (before sign-in the per-user path is empty).
    if (path.isEmpty())
        return;
    QStringList keys;
    for (const QString& key : removed) {
        if (!key.isEmpty())
            keys << key;
    }
    // Nothing is left to do, so the store is not touched at all.
    if (values.isEmpty() && keys.isEmpty())
        return;
    // This store takes one key per call. The deadline is a fixed point in time, so all keys share
    // one waiting limit instead of getting a full one each.
    if (nType != 1) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!it.key().isEmpty())
                CRegistryStore::setValue(path, it.key(), it.value(), lockDeadline);
        }
        for (const QString& key : qAsConst(keys))
            CRegistryStore::remove(path, key, lockDeadline);
        return;
    }
    // Values and removals go in one call, so the file needs a single rewrite.
    SettingsFile::write(path, values, keys, "UTF-8", lockDeadline);
}

} // namespace

namespace {

// A local static is built on first use, so it does not depend on the order in which other statics
// are initialised.
std::function<void(QThread&)>& threadStarter()
{
    static std::function<void(QThread&)> starter;
    return starter;
}

} // namespace

// Affects only writers constructed afterwards, and takes no lock: set it before the writer is
// created. An empty function brings back the normal start.
void CModifyConfigFile::setThreadStarter(std::function<void(QThread&)> starter)
{
    threadStarter() = std::move(starter);
}

CModifyConfigFile::CModifyConfigFile()
{
    // Queued calls to this object run on m_thread from here on. It has to happen on the creating
    // thread, as an object can only be pushed away from the thread it lives in.
    moveToThread(&m_thread);
    if (threadStarter())
        threadStarter()(m_thread);
    else
        m_thread.start(QThread::InheritPriority);
    if (!m_thread.isRunning()) {
        // Nothing would ever carry out a queued request: every one is made at once instead.
        IMLOG_ERROR << "CModifyConfigFile: the settings writer's thread cannot start; settings are written at once"
                    << "\n";
        // Set without m_stateLock, since no other thread knows the object yet. It also makes
        // stop() return at once.
        m_stopped = true;
    }

    // Queued, so the slots run on the writer's thread whichever thread emits the signal.
    connect(this, &CModifyConfigFile::signal_changeConfigValue, this,
            &CModifyConfigFile::slot_changeConfigValue, Qt::QueuedConnection);
    connect(this, &CModifyConfigFile::signal_changeConfigValues, this,
            &CModifyConfigFile::slot_changeConfigValues, Qt::QueuedConnection);
    connect(this, &CModifyConfigFile::signal_removeConfigKey, this,
            &CModifyConfigFile::slot_removeConfigKey, Qt::QueuedConnection);

    // Exit loses nothing even where main forgets to stop the writer.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CModifyConfigFile::stop,
                Qt::DirectConnection);
}

CModifyConfigFile::~CModifyConfigFile()
{
    // Nobody may reach this object once it is gone: later requests are written at once.
    CModifyConfigFile* self = this;
    // Clears the cache only if it still holds this writer. A failed exchange overwrites its first
    // argument, hence the local copy of the pointer.
    s_instance.compare_exchange_strong(self, nullptr);
    if (CGlobalData* context = CGlobalData::instance()) {
        if (context->getModifyConfigFile() == this)
            context->setModifyConfigFile(nullptr);
    }

    // The thread cannot wait for itself, and a running QThread must not be destroyed:
    // the writer is deleted from another thread (never with deleteLater).
    if (QThread::currentThread() == &m_thread)
        qFatal("CModifyConfigFile deleted on its own thread");
    stop();
}

CModifyConfigFile* CModifyConfigFile::instance()
{
    CModifyConfigFile* writer = s_instance.load();
    if (!writer) {
        writer = CommonFun::getModifyConfigFile();
        // Only a found writer is cached; calls made before one is published keep looking.
        if (writer)
            s_instance.store(writer);
    }
    return writer;
}

void CModifyConfigFile::changeConfigValue(const QString& strConfigFilePath, const QString& strKey,
                                          const QVariant& newValue, int nType)
{
    // Held from the check until the request is queued. stop() needs the write lock, so it cannot
    // slip in between and leave a job behind its last pass through the queue.
    QReadLocker lock(&m_stateLock);
    if (m_stopped) {
        write(strConfigFilePath, {{strKey, newValue}}, {}, normalisedKind(nType));
        return;
    }
    enqueue(strConfigFilePath, {{strKey, newValue}}, {}, normalisedKind(nType));
}

void CModifyConfigFile::changeConfigValues(const QString& strConfigFilePath,
                                           const QMap<QString, QVariant>& keyValueMap, int nType)
{
    QReadLocker lock(&m_stateLock);
    if (m_stopped) {
        write(strConfigFilePath, keyValueMap, {}, normalisedKind(nType));
        return;
    }
    // An empty map still queues a job, which then finds nothing to write.
    enqueue(strConfigFilePath, keyValueMap, {}, normalisedKind(nType));
}

void CModifyConfigFile::removeConfigKey(const QString& strConfigFilePath, const QString& strKey,
                                        int nType)
{
    QReadLocker lock(&m_stateLock);
    if (m_stopped) {
        write(strConfigFilePath, {}, {strKey}, normalisedKind(nType));
        return;
    }
    enqueue(strConfigFilePath, {}, {strKey}, normalisedKind(nType));
}

// Merges a request into what waits for the same path and kind. Setting a=1, then a=2, then
// removing b before the job runs leaves values {a: 2} and removed [b], written in one go. The
// caller holds m_stateLock or runs on the writer's thread.
void CModifyConfigFile::enqueue(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed,
                                int kind)
{
    bool first = false;
    {
        QMutexLocker lock(&m_pendingLock);
        const PendingKey key(path, kind);
        // Asked before operator[] below, which creates the entry.
        first = !m_pending.contains(key);
        Pending& pending = m_pending[key];
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // The latest request for a key wins, and the key stays in only one of the two
            // collections.
            pending.removed.removeAll(it.key());
            pending.values.insert(it.key(), it.value());
        }
        for (const QString& name : removed) {
            pending.values.remove(name);
            if (!pending.removed.contains(name))
                pending.removed << name;
        }
    }
    // An entry that was already there has its job queued, and that job reads the entry when it
    // runs, so it includes this change.
    if (!first)
        return;
    // Queued behind every request made so far: drain() and stop() wait for it.
    QMetaObject::invokeMethod(
        this,
        [this, path, kind] {
            // Held across taking the entry and writing it. Otherwise a synchronous change could be
            // written in between and then be overwritten by the older values.
            QMutexLocker lock(&m_writeLock);
            writePending(path, kind);
        },
        Qt::QueuedConnection);
}

// The caller holds m_writeLock. The given values count as newer than whatever is pending.
void CModifyConfigFile::writePending(const QString& path, int kind, const QMap<QString, QVariant>& values)
{
    Pending pending;
    {
        QMutexLocker lock(&m_pendingLock);
        // Taking the entry out makes the next request queue a new job. The pending lock is
        // released before the disk work, so callers can go on adding requests meanwhile.
        pending = m_pending.take(PendingKey(path, kind));
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        pending.removed.removeAll(it.key());
        pending.values.insert(it.key(), it.value());
    }
    // Normal for a job whose entry a synchronous change has already taken.
    if (pending.values.isEmpty() && pending.removed.isEmpty())
        return;
    ++m_rewrites;
    // Values first, then removals: a key is in only one of them.
    write(path, pending.values, pending.removed, kind);
}

template <typename Fn>
bool CModifyConfigFile::runOnWriterThread(Fn fn)
{
    // The caller holds m_stateLock, which keeps the thread from being stopped during the blocking
    // call below.
    if (m_stopped || !m_thread.isRunning())
        return false;
    // A blocking call to its own thread would never return, so the function runs directly, without
    // waiting for jobs still queued.
    if (QThread::currentThread() == &m_thread) {
        fn();
        return true;
    }
    // Queued behind every request made so far, so the order of writes to a file holds.
    return QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

void CModifyConfigFile::changeConfigValuesSync(const QString& strConfigFilePath,
                                               const QMap<QString, QVariant>& keyValueMap,
                                               int nType)
{
    const int kind = normalisedKind(nType);
    QReadLocker lock(&m_stateLock);
    if (m_stopped) {
        write(strConfigFilePath, keyValueMap, {}, kind);
        return;
    }
    // Supersedes what waits for the file: one rewrite here, none behind the queue.
    QMutexLocker writing(&m_writeLock);
    // With {a: 1, b: 2} pending, a call with {a: 3} writes {a: 3, b: 2} once.
    writePending(strConfigFilePath, kind, keyValueMap);
}

void CModifyConfigFile::drain()
{
    QReadLocker lock(&m_stateLock);
    // The empty function is only a marker: when it has run, the jobs queued before it are done.
    runOnWriterThread([]() {});
}

void CModifyConfigFile::stop()
{
    {
        // Waits for requests that are just being queued; later ones see m_stopped and write
        // directly.
        QWriteLocker lock(&m_stateLock);
        // A second call returns immediately, even while the first is still emptying the queue.
        if (m_stopped)
            return;
        m_stopped = true;
        // One limit for all remaining writes together, so many locked files cannot add up their
        // waits at exit.
        m_exitDeadline = QDeadlineTimer(EXIT_LOCK_WAIT_MS).deadline();
    }
    // No request can be queued any more; what is queued is carried out before the
    // thread ends.
    if (QThread::currentThread() == &m_thread) {
        // A thread cannot wait for its own end, so here it is only told to finish.
        m_thread.quit();
        return;
    }
    if (m_thread.isRunning()) {
        // Returns after the jobs queued earlier have run. quit() alone could end the event loop
        // with some of them still waiting.
        QMetaObject::invokeMethod(this, []() {}, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

bool CModifyConfigFile::isStopped() const
{
    QReadLocker lock(&m_stateLock);
    return m_stopped;
}

// Runs on the writer's thread. The type is used as given, so 0 or 1 joins the same pending entry
// as a direct call; the write itself follows in a later job.
void CModifyConfigFile::slot_changeConfigValue(const QString& strConfigFilePath,
                                               const QString& strKey, QVariant newValue, int nType)
{
    enqueue(strConfigFilePath, {{strKey, newValue}}, {}, nType);
}

void CModifyConfigFile::slot_changeConfigValues(const QString& strConfigFilePath,
                                                const QMap<QString, QVariant>& keyValueMap,
                                                int nType)
{
    enqueue(strConfigFilePath, keyValueMap, {}, nType);
}

void CModifyConfigFile::slot_removeConfigKey(const QString& strConfigFilePath,
                                             const QString& strKey, int nType)
{
    enqueue(strConfigFilePath, {}, {strKey}, nType);
}

QDeadlineTimer CModifyConfigFile::lockDeadline() const
{
    const QDeadlineTimer own(SettingsFile::LOCK_WAIT_MS);
    const qint64 exit = m_exitDeadline.load();
    // A negative value means no exit limit is set.
    if (exit < 0)
        return own;
    QDeadlineTimer exitDeadline;
    exitDeadline.setDeadline(exit);
    // The earlier limit counts: with 300 ms left until the exit deadline, a write waits at most
    // that long even if its own limit is longer.
    return qMin(own, exitDeadline);
}

void CModifyConfigFile::write(const QString& strConfigFilePath, const QMap<QString, QVariant>& keyValueMap,
                              const QStringList& removed, int nType) const
{
    storeOrRemove(strConfigFilePath, keyValueMap, removed, nType, lockDeadline());
}

// Writes on the calling thread without the queue or its locks. A pending change to the same key is
// neither merged nor waited for and may be written afterwards.
void CModifyConfigFile::writeValue(const QString& strConfigFilePath, const QString& strKey,
                                   const QVariant& newValue, int nType)
{
    storeOrRemove(strConfigFilePath, {{strKey, newValue}}, {}, nType, QDeadlineTimer(SettingsFile::LOCK_WAIT_MS));
}

void CModifyConfigFile::writeValues(const QString& strConfigFilePath,
                                    const QMap<QString, QVariant>& keyValueMap, int nType)
{
    storeOrRemove(strConfigFilePath, keyValueMap, {}, nType, QDeadlineTimer(SettingsFile::LOCK_WAIT_MS));
}

// Bypasses the queue like writeValue(); an empty key is ignored.
void CModifyConfigFile::removeValue(const QString& strConfigFilePath, const QString& strKey,
                                    int nType)
{
    storeOrRemove(strConfigFilePath, {}, {strKey}, nType, QDeadlineTimer(SettingsFile::LOCK_WAIT_MS));
}
