#include "common/PictureCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRunnable>

#include <QMutex>

#include <atomic>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace {

// A file is looked at again at most this often; a paint in between uses what was seen.
constexpr qint64 kPictureCacheRestatMs = 1000;
constexpr qint64 kPictureCacheBudget = 96LL * 1024 * 1024;
constexpr int kPictureCacheFailedEntries = 4096;
constexpr int kPictureCacheWorkers = 2;
constexpr int kPictureCacheHeavyWorkers = 1;
// A request not asked again while others were asked for this long belongs to a cell that is
// no longer painted (scrolled past in a drag): it is dropped rather than decoded.
constexpr qint64 kPictureCacheStaleMs = 1000;
// However fast the asks come, no more wait than this; the oldest go first.
constexpr int kPictureCacheMaxQueued = 1024;

// Asked for every visible picture on every paint: a clock of a few milliseconds' grain is
// enough, and costs far less.
qint64 pictureCacheNowMs()
{
    struct timespec clock;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &clock);
    return qint64(clock.tv_sec) * 1000 + clock.tv_nsec / 1000000;
}

int pictureCacheCost(const QPixmap& pixmap)
{
    return int(qMax<qint64>(1, qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

// Quitting waits this long for running decodes, then leaves them to end on their own.
constexpr int kPictureCacheQuitWaitMs = 1000;

std::atomic<int> pictureCacheRunning{0};

// Pools still running a decode when their cache went: kept (and reachable) until the end.
std::vector<QThreadPool*>& pictureCacheLeftPools()
{
    static auto* pools = new std::vector<QThreadPool*>();
    return *pools;
}

} // namespace

// Between the cache and its decodes: a decode reports only while its cache lives.
struct PictureCache::Link
{
    QMutex mutex;
    PictureCache* owner = nullptr;
};

PictureCache::PictureCache(qint64 budgetBytes, QObject* parent)
    : QObject(parent)
    , m_pool(new QThreadPool)
    , m_link(std::make_shared<Link>())
{
    m_link->owner = this;
    m_pictures.setMaxCost(int(qMax<qint64>(1, budgetBytes / 1024)));
    m_failed.setMaxCost(kPictureCacheFailedEntries);
    m_pool->setMaxThreadCount(kPictureCacheWorkers + kPictureCacheHeavyWorkers);
    m_recheckTimer.setSingleShot(true);
    m_recheckTimer.setInterval(int(kPictureCacheRestatMs));
    connect(&m_recheckTimer, &QTimer::timeout, this, &PictureCache::recheckFailed);
}

PictureCache::~PictureCache()
{
    {
        QMutexLocker locked(&m_link->mutex);
        m_link->owner = nullptr;
    }
    m_pool->clear();
    // A decode cannot be interrupted; one that is not done soon is left to end by itself.
    if (m_pool->waitForDone(kPictureCacheQuitWaitMs)) {
        delete m_pool;
    } else {
        // Its threads end with their decodes instead of idling on until the program ends.
        m_pool->setExpiryTimeout(0);
        static QMutex leftPools;
        QMutexLocker locked(&leftPools);
        pictureCacheLeftPools().push_back(m_pool);
    }
}

int PictureCache::runningDecodes()
{
    return pictureCacheRunning.load();
}

PictureCache* PictureCache::instance()
{
    static QPointer<PictureCache> shared;
    QCoreApplication* app = QCoreApplication::instance();
    if (!shared && app)
        shared = new PictureCache(kPictureCacheBudget, app);
    return shared;
}

uint qHash(const PictureCache::Key& key, uint seed)
{
    return key.pathHash ^ seed ^ uint(key.device.width() * 31 + key.device.height()) ^ uint(key.fit << 24)
        ^ qHash(key.file.modified, seed) ^ qHash(key.file.changed, seed);
}

const PictureCache::Stamp& PictureCache::stampOf(const QString& path)
{
    auto found = m_stamps.find(path);
    if (found == m_stamps.end()) {
        found = m_stamps.insert(path, Stamp());
        found->pathHash = qHash(path);
    }
    Stamp& stamp = *found;
    const qint64 now = pictureCacheNowMs();
    if (stamp.checkedAt < 0 || now - stamp.checkedAt >= kPictureCacheRestatMs) {
        struct stat info;
        stamp.file = FileStamp();
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            stamp.file.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
            stamp.file.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
            stamp.file.size = info.st_size;
            stamp.file.inode = info.st_ino;
        }
        stamp.checkedAt = now;
    }
    return stamp;
}

QPixmap PictureCache::picture(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit,
                              bool* refused)
{
    if (refused)
        *refused = path.isEmpty() || size.isEmpty();
    if (path.isEmpty() || size.isEmpty())
        return QPixmap();
    const qreal deviceRatio = ratio > 0 ? ratio : 1.0;
    const QSize device(qMax(1, qRound(size.width() * deviceRatio)), qMax(1, qRound(size.height() * deviceRatio)));
    const Stamp& stamp = stampOf(path);
    const Key key{path, stamp.pathHash, device, int(fit), stamp.file};
    if (QPixmap* cached = m_pictures.object(key))
        return *cached;
    if (m_failed.contains(key)) {
        if (refused)
            *refused = true;
        return QPixmap();
    }
    if (m_pending.contains(key)) {
        // Still painted: it moves to the front of the queue.
        if (m_queued.contains(key))
            enqueue(key, deviceRatio);
        return QPixmap();
    }
    m_pending.insert(key);
    enqueue(key, deviceRatio);
    startDecodes();
    return QPixmap();
}

void PictureCache::enqueue(const Key& key, qreal ratio)
{
    Queued& queued = m_queued[key];
    if (queued.order != 0)
        orderOf(queued.heavy).erase(queued.order);
    queued.order = ++m_nextOrder;
    queued.askedAt = pictureCacheNowMs();
    queued.ratio = ratio;
    orderOf(queued.heavy).emplace(queued.order, key);
}

void PictureCache::startDecodes()
{
    // Dropped only for a newer ask: a request that waits while nothing else is asked for (a
    // label, a test) is kept however long the decodes before it take.
    QStringList dropped;
    qint64 newest = 0;
    for (const bool heavy : {false, true}) {
        if (!orderOf(heavy).empty())
            newest = qMax(newest, m_queued.value(orderOf(heavy).rbegin()->second).askedAt);
    }
    for (const bool heavy : {false, true}) {
        std::map<quint64, Key>& order = orderOf(heavy);
        while (!order.empty()) {
            const auto oldest = order.begin();
            const auto queued = m_queued.find(oldest->second);
            if (newest - queued->askedAt <= kPictureCacheStaleMs && int(order.size()) <= kPictureCacheMaxQueued)
                break;
            dropped << oldest->second.path;
            m_pending.remove(oldest->second);
            m_queued.erase(queued);
            order.erase(oldest);
        }
    }
    const auto start = [this](bool heavy) {
        std::map<quint64, Key>& order = orderOf(heavy);
        const auto last = std::prev(order.end());
        const Key key = last->second;
        order.erase(last);
        const qreal deviceRatio = m_queued.take(key).ratio;
        ++(heavy ? m_heavyDecoding : m_decoding);
        ++pictureCacheRunning;
        m_pool->start(QRunnable::create([link = m_link, key, deviceRatio, heavy]() {
            qint64 work = 0;
            const QImage image = PictureFile::decode(key.path, key.device, PictureFile::Fit(key.fit), nullptr,
                                                     deviceRatio, heavy ? kJobWork : kMomentWork, &work);
            {
                QMutexLocker locked(&link->mutex);
                if (PictureCache* owner = link->owner)
                    QMetaObject::invokeMethod(
                        owner, [owner, key, image, deviceRatio, heavy, work]() {
                            owner->finished(key, image, deviceRatio, heavy, work);
                        },
                        Qt::QueuedConnection);
            }
            --pictureCacheRunning;
        }));
    };
    while (m_decoding < kPictureCacheWorkers && !m_order.empty())
        start(false);
    while (m_heavyDecoding < kPictureCacheHeavyWorkers && !m_heavyOrder.empty())
        start(true);
    // Whoever waits for a dropped picture hears of it and asks again if it still shows it;
    // not from inside the paint that asked.
    if (!dropped.isEmpty()) {
        dropped.removeDuplicates();
        QMetaObject::invokeMethod(
            this,
            [this, dropped]() {
                for (const QString& path : dropped)
                    emit pictureReady(path);
            },
            Qt::QueuedConnection);
    }
}

void PictureCache::finished(const Key& key, const QImage& image, qreal ratio, bool heavy, qint64 work)
{
    --(heavy ? m_heavyDecoding : m_decoding);
    // Not when cleared meanwhile.
    if (m_pending.contains(key)) {
        // Refused undecoded for more than a moment: it waits for the worker of larger pictures.
        if (!heavy && image.isNull() && work > kMomentWork) {
            ++m_lanes.passedOn;
            Queued& queued = m_queued[key];
            if (queued.order != 0)
                orderOf(queued.heavy).erase(queued.order);
            queued.heavy = true;
            queued.order = ++m_nextOrder;
            queued.askedAt = pictureCacheNowMs();
            queued.ratio = ratio;
            m_heavyOrder.emplace(queued.order, key);
            startDecodes();
            return;
        }
        m_pending.remove(key);
        // Asked again after a clear() while this decode ran: this result serves it.
        if (const auto queued = m_queued.find(key); queued != m_queued.end()) {
            orderOf(queued->heavy).erase(queued->order);
            m_queued.erase(queued);
        }
        if (image.isNull()) {
            if (work > kJobWork)
                ++m_lanes.overBudget;
            m_failed.insert(key, new bool(true));
            // A file that appears (or changes) right after a failed ask would otherwise stay
            // refused until something else makes its view ask again.
            m_recheck.insert(key.path, Recheck{key.file, pictureCacheNowMs()});
            if (!m_recheckTimer.isActive())
                m_recheckTimer.start();
        } else {
            (heavy ? m_lanes.longSteps : m_lanes.momentSteps) += work;
            QPixmap pixmap = QPixmap::fromImage(image);
            pixmap.setDevicePixelRatio(ratio);
            m_pictures.insert(key, new QPixmap(pixmap), pictureCacheCost(pixmap));
        }
        emit pictureReady(key.path);
    }
    startDecodes();
}

void PictureCache::recheckFailed()
{
    const qint64 now = pictureCacheNowMs();
    for (auto it = m_recheck.begin(); it != m_recheck.end();) {
        if (now - it->failedAt < kPictureCacheRestatMs) {
            ++it;
            continue;
        }
        const QString path = it.key();
        const FileStamp failed = it->file;
        it = m_recheck.erase(it);
        m_stamps.remove(path);
        if (!(stampOf(path).file == failed))
            emit pictureReady(path);
    }
    if (!m_recheck.isEmpty())
        m_recheckTimer.start();
}

void PictureCache::clear()
{
    m_recheck.clear();
    m_pictures.clear();
    m_failed.clear();
    m_pending.clear();
    m_queued.clear();
    m_order.clear();
    m_heavyOrder.clear();
    m_stamps.clear();
}

bool PictureCache::waitForIdle(int msecs)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_pending.isEmpty()) {
        if (waited.elapsed() > msecs)
            return false;
        m_pool->waitForDone(10);
        QCoreApplication::sendPostedEvents(this);
    }
    return true;
}

qint64 PictureCache::budget() const
{
    return qint64(m_pictures.maxCost()) * 1024;
}

PictureCache::Lanes PictureCache::lanes() const
{
    return m_lanes;
}

int PictureCache::pendingCount() const
{
    return m_pending.size();
}
