/*
 * Turns a head-picture path into a pixmap at the size and ratio a view asks for, with a shipped
 * picture standing in when there is none. Fallbacks pass through two stores: the decoded files,
 * then the results shaped per size and fit. HeadPictureSource holds one view's path: setPath
 * clears the shown path, a worker settles the final name, settled() takes it back on the
 * application's thread, and changed() then asks the view to call picture() again. The stores have
 * no lock, so they belong to one thread.
 */
#include "ctrls/HeadPicture.h"

#include "common/CommonFun.h"
#include "common/PictureCache.h"

#include <QCache>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

namespace {

// Shipped pictures as read, by absolute path: a handful of small files.
QHash<QString, QImage>& headPictureShipped()
{
    static QHash<QString, QImage> shipped;
    return shipped;
}

// Shaped fallbacks, by path, size, ratio and fit: views ask on every paint.
QCache<QString, QPixmap>& headPictureShaped()
{
    // Each entry is inserted at the default cost of 1, so this holds 256 pixmaps before the least
    // recently used are dropped.
    static QCache<QString, QPixmap> shaped(256);
    return shaped;
}

QString headPictureAbsolute(const QString& path)
{
    // Empty stays empty, so the isEmpty() tests on the result still mean no picture.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

const QImage& headPictureNatural(const QString& absolute)
{
    QHash<QString, QImage>& shipped = headPictureShipped();
    auto found = shipped.find(absolute);
    if (found == shipped.end()) {
        // A file of the program, not from outside: still read through the allow-list.
        const QImage image = PictureFile::decode(absolute, QSize(PictureFile::kMaxSide, PictureFile::kMaxSide),
                                                 PictureFile::Inside);
        // A null result is stored too, so a file that could not be decoded is not tried again on
        // later paints.
        found = shipped.insert(absolute, image);
    }
    return *found;
}

QImage headPictureShape(const QImage& natural, const QSize& device, PictureFile::Fit fit)
{
    switch (fit) {
    case PictureFile::Inside:
        // Never enlarged: a 40x40 picture for a 100x100 box comes back as 40x40.
        if (natural.width() <= device.width() && natural.height() <= device.height())
            return natural;
        return natural.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    case PictureFile::CropCentre: {
        // Scaled to cover, then cut in the middle: 200x100 for a 50x50 box becomes 100x50, and the
        // copy starts at x 25, y 0.
        const QImage covering = natural.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return covering.copy(QRect(QPoint((covering.width() - device.width()) / 2,
                                          (covering.height() - device.height()) / 2),
                                   device));
    }
    case PictureFile::Stretch:
        return natural.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case PictureFile::Circle:
        return PictureFile::circle(natural, device);
    }
    return natural;
}

} // namespace

namespace HeadPicture {

QString defaultHead()
{
    return QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
}

void preload(const QString& fallback)
{
    if (!fallback.isEmpty())
        headPictureNatural(headPictureAbsolute(fallback));
}

QPixmap fallback(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit)
{
    if (path.isEmpty() || size.isEmpty())
        return QPixmap();
    const qreal deviceRatio = ratio > 0 ? ratio : 1.0;
    // Logical to device pixels: 40x40 at ratio 1.5 is shaped at 60x60; qMax keeps a tiny size from
    // rounding to 0.
    const QSize device(qMax(1, qRound(size.width() * deviceRatio)), qMax(1, qRound(size.height() * deviceRatio)));
    if (device.width() > PictureFile::kMaxSide || device.height() > PictureFile::kMaxSide)
        return QPixmap();
    const QString absolute = headPictureAbsolute(path);
    // The ratio is part of the key because it is stored in the pixmap: 60x60 at 1.5 and 60x60 at
    // 1.0 draw at different sizes.
    const QString key = QStringLiteral("%1|%2x%3@%4|%5")
                            .arg(absolute)
                            .arg(device.width())
                            .arg(device.height())
                            .arg(deviceRatio)
                            .arg(int(fit));
    if (QPixmap* shaped = headPictureShaped().object(key))
        return *shaped;
    const QImage& natural = headPictureNatural(absolute);
    if (natural.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(headPictureShape(natural, device, fit));
    pixmap.setDevicePixelRatio(deviceRatio);
    // The cache owns and may delete its copy, so the caller gets the local pixmap, which shares
    // the same pixels.
    headPictureShaped().insert(key, new QPixmap(pixmap));
    return pixmap;
}

QPixmap shown(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit, const QString& fallbackPath,
              bool* arrived)
{
    if (arrived)
        *arrived = false;
    if (!path.isEmpty() && !size.isEmpty()) {
        if (PictureCache* cache = PictureCache::instance()) {
            const QPixmap picture = cache->picture(path, size, ratio, fit);
            if (!picture.isNull()) {
                if (arrived)
                    *arrived = true;
                return picture;
            }
        }
    }
    return fallback(fallbackPath, size, ratio, fit);
}

} // namespace HeadPicture

HeadPictureSource::HeadPictureSource(const QString& fallback, PictureFile::Fit fit, QObject* parent)
    : QObject(parent)
    , m_fallback(fallback)
    , m_fit(fit)
{
    if (PictureCache* cache = PictureCache::instance()) {
        connect(cache, &PictureCache::pictureReady, this, [this](const QString& ready) {
            if (!m_shown.isEmpty() && ready == m_shown)
                emit changed();
        });
    }
}

void HeadPictureSource::setPath(const QString& path, Suffix suffix)
{
    // Number of this call; a worker result with an older number is dropped in settled().
    const quint64 generation = ++m_generation;
    m_set = true;
    // Relative names are taken from the working folder of now, not of when a worker runs.
    m_path = headPictureAbsolute(path);
    // While this is empty, picture() gives the fallback and never the previous path's picture.
    m_shown.clear();
    HeadPicture::preload(m_fallback);
    if (m_path.isEmpty() || suffix == KeepName) {
        m_shown = m_path;
        emit changed();
        return;
    }
    // Giving a misnamed picture its real suffix copies the file: never on the GUI thread.
    const bool removeOriginal = suffix == FixSuffixRemoveOriginal;
    QPointer<HeadPictureSource> self(this);
    QThreadPool::globalInstance()->start(QRunnable::create([self, generation, path = m_path, removeOriginal]() {
        // The content decides the format: a picture the allow-list reads keeps its name as it is.
        QString shown = path;
        if (PictureFile::readHeader(path).refusal != PictureFile::Accepted)
            shown = CommonFun::getImageRealSuffix(path, QString(), removeOriginal);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [self, generation, shown]() {
                    // Checked here, on the application's thread, because the source may have been
                    // destroyed while the worker ran.
                    if (self)
                        self->settled(generation, shown);
                },
                Qt::QueuedConnection);
        }
    }));
    emit changed();
}

void HeadPictureSource::settled(quint64 generation, const QString& shown)
{
    // Path A then B: A's result comes with 1 while the counter is at 2, so B stays.
    if (generation != m_generation)
        return;
    m_shown = shown;
    emit changed();
}

QPixmap HeadPictureSource::picture(const QSize& size, qreal ratio, bool* arrived) const
{
    if (arrived)
        *arrived = false;
    if (!m_set)
        return QPixmap();
    return HeadPicture::shown(m_shown, size, ratio, m_fit, m_fallback, arrived);
}
