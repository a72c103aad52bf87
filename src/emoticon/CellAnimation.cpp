#include "emoticon/CellAnimation.h"

#include "common/DpiScale.h"
#include "common/PictureContainer.h"
#include "common/PictureFile.h"

#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Between the worker and the animation that started it: the worker posts its frames only
// while the animation still waits for them.
struct CellAnimation::Link
{
    QMutex mutex;
    CellAnimation* owner = nullptr;
    std::atomic<bool> cancelled{false};
};

namespace {

// One worker: a pointer passing over cells starts one animation after another, and each
// cancels the one before.
QThreadPool& cellAnimationPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

// A GIF delay under 20 ms is taken as "as fast as possible", which players show at 10 fps.
int cellAnimationDelay(int delay)
{
    return delay < 20 ? 100 : delay;
}

struct CellAnimationFrames
{
    QList<QImage> images;
    QList<int> delays;
};

// The one file opened is the one checked and decoded: a regular file (never a FIFO), a GIF
// by its first bytes, a canvas within the limit.
CellAnimationFrames cellAnimationRead(const QString& path, const QSize& box, qreal ratio, bool twin,
                                      const std::atomic<bool>& cancelled)
{
    CellAnimationFrames read;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return read;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return read;
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return read;
    }
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")) || !file.seek(0))
        return read;
    // Frames larger than the canvas are worked through whole, though clipped; frames times
    // area is bounded before the decoder starts.
    const PictureContainer::Cost cost = PictureContainer::walkGif(file, 0, -1);
    if (cost.verdict != PictureContainer::Fits || !file.seek(0))
        return read;
    const auto byte = [&head](int i) { return int(quint8(head.at(i))); };
    QImageReader reader(&file, "gif");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return read;
    // The decoder works on the whole canvas, whatever the first frame says.
    const QSize canvas = reader.size().expandedTo(QSize(byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8)));
    const QSize worked = canvas.expandedTo(cost.size);
    const qint64 area = qint64(worked.width()) * worked.height();
    if (canvas.isEmpty() || area > CellAnimation::kMaxCanvasPixels)
        return read;

    const QSize natural = twin ? DpiScale::scaleSize(canvas / 2) : canvas;
    const QSize deviceBox = (QSizeF(box) * ratio).toSize();
    const QSize shown = natural.width() > box.width() || natural.height() > box.height()
                            ? natural.scaled(deviceBox, Qt::KeepAspectRatio)
                            : (QSizeF(natural) * ratio).toSize();
    if (shown.isEmpty())
        return read;
    const qint64 frameBytes = qint64(shown.width()) * shown.height() * 4;
    qint64 decoded = 0;
    while (!cancelled.load() && read.images.size() < PictureFile::kMaxFrames
           && decoded + area <= CellAnimation::kMaxDecodedPixels
           && (read.images.size() + 1) * frameBytes <= CellAnimation::kMaxFrameBytes) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            break;
        decoded += area;
        read.delays << cellAnimationDelay(reader.nextImageDelay());
        read.images << frame.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return read;
}

} // namespace

CellAnimation::CellAnimation(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CellAnimation::showFrame);
}

CellAnimation::~CellAnimation()
{
    stop();
}

void CellAnimation::start(const QString& path, const QSize& box, qreal ratio, bool twin)
{
    stop();
    m_fileName = path;
    auto link = std::make_shared<Link>();
    link->owner = this;
    m_link = link;
    cellAnimationPool().start(QRunnable::create([link, path, box, ratio, twin]() {
        if (link->cancelled.load())
            return;
        const CellAnimationFrames read = cellAnimationRead(path, box, ratio, twin, link->cancelled);
        QMutexLocker locked(&link->mutex);
        if (CellAnimation* owner = link->owner) {
            QMetaObject::invokeMethod(
                owner,
                [owner, link, images = read.images, delays = read.delays]() {
                    if (owner->m_link == link)
                        owner->arrived(images, delays);
                },
                Qt::QueuedConnection);
        }
    }));
}

void CellAnimation::stop()
{
    m_timer.stop();
    if (m_link) {
        m_link->cancelled = true;
        QMutexLocker locked(&m_link->mutex);
        m_link->owner = nullptr;
    }
    m_link.reset();
    m_frames.clear();
    m_delays.clear();
    m_current = -1;
    m_fileName.clear();
}

QString CellAnimation::fileName() const
{
    return m_fileName;
}

bool CellAnimation::isValid() const
{
    return !m_frames.isEmpty();
}

QPixmap CellAnimation::currentPixmap() const
{
    return m_current >= 0 && m_current < m_frames.size() ? m_frames.at(m_current) : QPixmap();
}

QSize CellAnimation::scaledSize() const
{
    return m_frames.isEmpty() ? QSize() : m_frames.first().size();
}

int CellAnimation::frameCount() const
{
    return m_frames.size();
}

void CellAnimation::arrived(const QList<QImage>& images, const QList<int>& delays)
{
    for (const QImage& image : images)
        m_frames << QPixmap::fromImage(image);
    m_delays = delays;
    m_current = -1;
    showFrame();
}

void CellAnimation::showFrame()
{
    if (m_frames.isEmpty())
        return;
    m_current = (m_current + 1) % m_frames.size();
    // A single frame is shown once.
    if (m_frames.size() > 1)
        m_timer.start(m_delays.value(m_current, 100));
    emit frameChanged(m_current);
}
