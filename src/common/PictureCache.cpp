#include "common/PictureCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRunnable>

#include <sys/stat.h>
#include <time.h>

namespace {

// A file is looked at again at most this often; a paint in between uses what was seen.
constexpr qint64 kPictureCacheRestatMs = 1000;
constexpr qint64 kPictureCacheBudget = 96LL * 1024 * 1024;
constexpr int kPictureCacheFailedEntries = 4096;

int pictureCacheCost(const QPixmap& pixmap)
{
    return int(qMax<qint64>(1, qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}

} // namespace

PictureCache::PictureCache(qint64 budgetBytes, QObject* parent)
    : QObject(parent)
{
    m_pictures.setMaxCost(int(qMax<qint64>(1, budgetBytes / 1024)));
    m_failed.setMaxCost(kPictureCacheFailedEntries);
    m_pool.setMaxThreadCount(2);
}

PictureCache::~PictureCache()
{
    m_pool.clear();
    m_pool.waitForDone();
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
    // Asked for every visible picture on every paint: a clock of a few milliseconds' grain is
    // enough for a once-a-second look, and costs far less.
    struct timespec clock;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &clock);
    const qint64 now = qint64(clock.tv_sec) * 1000 + clock.tv_nsec / 1000000;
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
    if (m_pending.contains(key))
        return QPixmap();
    m_pending.insert(key);
    m_pool.start(QRunnable::create([this, key, fit, deviceRatio]() {
        const QImage image = PictureFile::decode(key.path, key.device, fit, nullptr, deviceRatio);
        QMetaObject::invokeMethod(
            this, [this, key, image, deviceRatio]() { finished(key, image, deviceRatio); }, Qt::QueuedConnection);
    }));
    return QPixmap();
}

void PictureCache::finished(const Key& key, const QImage& image, qreal ratio)
{
    if (!m_pending.remove(key))
        return; // cleared meanwhile
    if (image.isNull()) {
        m_failed.insert(key, new bool(true));
    } else {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        m_pictures.insert(key, new QPixmap(pixmap), pictureCacheCost(pixmap));
    }
    emit pictureReady(key.path);
}

void PictureCache::clear()
{
    m_pictures.clear();
    m_failed.clear();
    m_pending.clear();
    m_stamps.clear();
}

bool PictureCache::waitForIdle(int msecs)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_pending.isEmpty()) {
        if (waited.elapsed() > msecs)
            return false;
        m_pool.waitForDone(10);
        QCoreApplication::sendPostedEvents(this);
    }
    return true;
}

qint64 PictureCache::budget() const
{
    return qint64(m_pictures.maxCost()) * 1024;
}

int PictureCache::pendingCount() const
{
    return m_pending.size();
}
