#include "common/PictureFile.h"

#include "common/PictureContainer.h"
#include "common/WorkerHandoff.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <QtEndian>

#include <climits>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QSize pictureFileAtLeastOne(const QSize& size)
{
    return QSize(qMax(1, size.width()), qMax(1, size.height()));
}

// The region of the picture that CropCentre keeps, in the picture's own pixels.
QRect pictureFileCropRegion(const QSize& picture, const QSize& box)
{
    const int W = picture.width();
    const int H = picture.height();
    const int w = box.width();
    const int h = box.height();
    if (W > w && H <= h)
        return QRect((W - w) / 2, 0, w, H);
    if (W <= w && H > h)
        return QRect(0, (H - h) / 2, W, h);
    if (W > w && H > h) {
        const int cw = int(H * (double(w) / double(h)));
        if (W > cw)
            return QRect((W - cw) / 2, 0, cw, H);
        const int ch = int(W * (double(h) / double(w)));
        return QRect(0, (H - ch) / 2, W, ch);
    }
    return QRect(QPoint(0, 0), picture);
}

QImage pictureFileCircleOf(const QImage& square, const QSize& box)
{
    // Drawn at twice the size and scaled down, so the edge is smooth.
    const QSize twice = box * 2;
    QImage canvas(twice, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(twice)));
    painter.setClipPath(circle);
    painter.drawImage(QRect(QPoint(0, 0), twice), square);
    painter.end();
    return canvas.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool pictureFileStartsWith(const QByteArray& head, const char* magic, int length)
{
    return head.size() >= length && memcmp(head.constData(), magic, size_t(length)) == 0;
}

quint32 pictureFileLe32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The allow-list, from the first bytes of the file.
QByteArray pictureFileAllowedFormat(const QByteArray& head)
{
    if (pictureFileStartsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (pictureFileStartsWith(head, "\xff\xd8\xff", 3))
        return "jpeg";
    if (pictureFileStartsWith(head, "GIF87a", 6) || pictureFileStartsWith(head, "GIF89a", 6))
        return "gif";
    if (pictureFileStartsWith(head, "BM", 2))
        return "bmp";
    if (pictureFileStartsWith(head, "\0\0\1\0", 4))
        return "ico";
    return QByteArray();
}

// Only to name the reason: a format Qt could read but the allow-list leaves out.
bool pictureFileOtherFormat(const QByteArray& head)
{
    const QByteArray text = head.trimmed();
    return pictureFileStartsWith(head, "\x1f\x8b", 2) // compressed SVG
        || text.startsWith("<?xml") || text.startsWith("<svg") || text.startsWith("<!DOCTYPE svg")
        || text.startsWith("/* XPM */") || text.startsWith("#define") // XPM, XBM
        || (head.size() >= 2 && head.at(0) == 'P' && head.at(1) >= '1' && head.at(1) <= '7') // PBM family
        || pictureFileStartsWith(head, "\0\0\2\0", 4)                                         // cursor
        || pictureFileStartsWith(head, "II*\0", 4) || pictureFileStartsWith(head, "MM\0*", 4)   // TIFF
        || (pictureFileStartsWith(head, "RIFF", 4) && head.mid(8, 4) == "WEBP");
}

PictureFile::Refusal pictureFileWithin(const QSize& size, qint64 maxPixels)
{
    if (!size.isValid() || size.isEmpty())
        return PictureFile::Broken;
    if (size.width() > PictureFile::kMaxSide || size.height() > PictureFile::kMaxSide
        || qint64(size.width()) * size.height() > maxPixels)
        return PictureFile::TooLarge;
    return PictureFile::Accepted;
}

// The container's verdict, the size limits, then the decoder's memory.
PictureFile::Refusal pictureFileAffordable(const PictureContainer::Cost& cost, qint64 maxPixels)
{
    if (cost.verdict == PictureContainer::Broken)
        return PictureFile::Broken;
    if (cost.verdict == PictureContainer::TooCostly)
        return PictureFile::TooCostly;
    const PictureFile::Refusal within = pictureFileWithin(cost.size, maxPixels);
    if (within != PictureFile::Accepted)
        return within;
    const qint64 bytes = qMax(cost.decodeBytes, qint64(cost.size.width()) * cost.size.height() * 4);
    return bytes > PictureContainer::kMaxDecodeBytes ? PictureFile::TooCostly : PictureFile::Accepted;
}

// Qt reports an icon's size from its directory, which the images need not agree with: a
// PNG entry is measured from its own header, a bitmap entry must match its directory entry.
// *shown is the size of the first entry, the one a decode reads.
PictureFile::Refusal pictureFileCheckIcon(QIODevice& device, QSize* shown)
{
    const QByteArray directory = device.read(6);
    const int count = directory.size() == 6 ? qFromLittleEndian<quint16>(directory.constData() + 4) : 0;
    if (count < 1 || count > PictureFile::kMaxIconEntries)
        return PictureFile::Broken;
    const QByteArray entries = device.read(16 * count);
    if (entries.size() != 16 * count)
        return PictureFile::Broken;
    for (int n = 0; n < count; ++n) {
        const QByteArray entry = entries.mid(16 * n, 16);
        const QSize listed(quint8(entry.at(0)) ? quint8(entry.at(0)) : 256, quint8(entry.at(1)) ? quint8(entry.at(1)) : 256);
        const qint64 bytes = pictureFileLe32(entry, 8);
        const qint64 offset = pictureFileLe32(entry, 12);
        if (offset < 6 + 16 * count || bytes < 24 || offset + bytes > device.size() || !device.seek(offset))
            return PictureFile::Broken;
        const QByteArray image = device.read(24);
        if (image.size() != 24)
            return PictureFile::Broken;
        QSize real;
        if (pictureFileStartsWith(image, "\x89PNG\r\n\x1a\n", 8)) {
            // Qt hands the entry to its PNG reader: the same walk as for a PNG file.
            const PictureContainer::Cost cost = PictureContainer::walkPng(device, offset, bytes);
            real = cost.size;
            const PictureFile::Refusal within = pictureFileAffordable(cost, PictureFile::kMaxPixels);
            if (within != PictureFile::Accepted)
                return within;
        } else {
            // A bitmap entry holds its colours and its mask: twice the listed height.
            const qint32 width = qint32(pictureFileLe32(image, 4));
            const qint32 height = qint32(pictureFileLe32(image, 8));
            if (pictureFileLe32(image, 0) < 40 || width != listed.width() || height != 2 * listed.height())
                return PictureFile::Broken;
            real = listed;
        }
        if (n == 0)
            *shown = real;
    }
    return PictureFile::Accepted;
}

// One open per read: the descriptor is checked and then used for the header and the
// decode, so a file renamed over the path meanwhile is never read under another's header.
struct PictureFileOpened
{
    QFile file;
    QBuffer bytes;
    std::unique_ptr<QImageReader> reader;
    PictureFile::Header header;
};

void pictureFileReadHeader(QIODevice& device, PictureFileOpened& opened, bool countFrames);

void pictureFileOpen(const QString& path, PictureFileOpened& opened, bool countFrames)
{
    PictureFile::Header& header = opened.header;
    // The program's own pictures: trusted, but read and walked like any file.
    if (path.startsWith(QLatin1String(":/"))) {
        opened.file.setFileName(path);
        if (!opened.file.open(QIODevice::ReadOnly)) {
            header.refusal = PictureFile::Unreadable;
            return;
        }
        pictureFileReadHeader(opened.file, opened, countFrames);
        return;
    }
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0) {
        header.refusal = PictureFile::Unreadable;
        return;
    }
    // A FIFO would block the reader, a device would never end; nothing else is opened.
    if (!S_ISREG(info.st_mode)) {
        header.refusal = PictureFile::NotAFile;
        return;
    }
    // Not blocking on a FIFO put in its place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        header.refusal = PictureFile::Unreadable;
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        header.refusal = PictureFile::NotAFile;
        return;
    }
    if (!opened.file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        header.refusal = PictureFile::Unreadable;
        return;
    }
    pictureFileReadHeader(opened.file, opened, countFrames);
}

void pictureFileReadHeader(QIODevice& device, PictureFileOpened& opened, bool countFrames)
{
    PictureFile::Header& header = opened.header;
    const QByteArray head = device.read(64);
    header.format = pictureFileAllowedFormat(head);
    if (header.format.isEmpty()) {
        header.refusal = pictureFileOtherFormat(head) ? PictureFile::FormatRefused : PictureFile::NotAPicture;
        return;
    }
    // The container is walked before any decoder sees the file.
    PictureContainer::Cost cost;
    if (header.format == "ico") {
        device.seek(0);
        header.refusal = pictureFileCheckIcon(device, &cost.size);
        if (header.refusal != PictureFile::Accepted)
            return;
        cost.verdict = PictureContainer::Fits;
    } else {
        cost = PictureContainer::walk(device, header.format);
        if (cost.verdict != PictureContainer::Fits) {
            header.refusal = pictureFileAffordable(cost, PictureFile::kMaxPixels);
            return;
        }
    }
    if (!device.seek(0)) {
        header.refusal = PictureFile::Unreadable;
        return;
    }
    // Only the format that passed the allow-list, never one guessed from the content.
    opened.reader = std::make_unique<QImageReader>(&device, header.format);
    opened.reader->setAutoDetectImageFormat(false);
    opened.reader->setDecideFormatFromContent(false);
    QImageReader& reader = *opened.reader;
    if (!reader.canRead()) {
        header.refusal = PictureFile::Broken;
        return;
    }
    // An icon's directory may lie; the other readers agree with their container, and a GIF
    // decoder allocates the whole canvas, or a frame larger than it, whatever the reader says.
    header.size = header.format == "ico" ? cost.size : reader.size().expandedTo(cost.size);
    cost.size = header.size;
    const qint64 area = qint64(header.size.width()) * header.size.height();
    // A bitmap of a palette is held a byte a pixel, and copied to four to be scaled.
    const qint64 held = area * (header.format == "bmp" && head.size() >= 30 && pictureFileLe32(head, 14) >= 40
                                        && qFromLittleEndian<quint16>(head.constData() + 28) <= 8
                                    ? 5
                                    : 4);
    if (header.format == "bmp")
        cost.decodeBytes = PictureContainer::decodeBytes(held, area);
    header.work = qMax(cost.work, held);
    header.refusal = pictureFileAffordable(cost, header.format == "gif" ? PictureFile::kMaxGifPixels : PictureFile::kMaxPixels);
    if (header.refusal != PictureFile::Accepted)
        return;
    if (countFrames) {
        header.frames = header.format == "gif" ? cost.frames : reader.supportsAnimation() ? reader.imageCount() : 1;
        if (header.frames > PictureFile::kMaxFrames) {
            header.refusal = PictureFile::TooManyFrames;
            return;
        }
    }
    header.refusal = PictureFile::Accepted;
}

QImage pictureFileDecode(PictureFileOpened& opened, const QSize& box, PictureFile::Fit fit,
                         PictureFile::Refusal* refusal, qreal ratio, qint64 maxWork = -1, qint64* work = nullptr)
{
    if (work)
        *work = 0;
    const auto refuse = [refusal](PictureFile::Refusal why) {
        if (refusal)
            *refusal = why;
        return QImage();
    };
    if (opened.header.refusal != PictureFile::Accepted)
        return refuse(opened.header.refusal);

    const QSize natural = opened.header.size;
    QSize decodeSize = natural;
    QRect crop;
    switch (fit) {
    case PictureFile::Inside: {
        const qreal deviceRatio = ratio > 0 ? ratio : 1.0;
        const QSize logicalBox = (QSizeF(box) / deviceRatio).toSize();
        if (natural.width() > logicalBox.width() || natural.height() > logicalBox.height())
            decodeSize = pictureFileAtLeastOne(natural.scaled(box, Qt::KeepAspectRatio));
        else
            decodeSize = pictureFileAtLeastOne((QSizeF(natural) * deviceRatio).toSize());
        break;
    }
    case PictureFile::Stretch:
    case PictureFile::Circle:
        decodeSize = box;
        break;
    case PictureFile::CropCentre: {
        crop = pictureFileCropRegion(natural, box);
        if (crop.width() > box.width() || crop.height() > box.height()) {
            const double factor =
                qMin(double(box.width()) / crop.width(), double(box.height()) / crop.height());
            decodeSize = pictureFileAtLeastOne(QSize(qRound(natural.width() * factor), qRound(natural.height() * factor)));
            crop = QRect(qRound(crop.x() * factor), qRound(crop.y() * factor), qRound(crop.width() * factor),
                         qRound(crop.height() * factor))
                       .intersected(QRect(QPoint(0, 0), decodeSize));
        }
        break;
    }
    }

    // The decoder's steps, then a smooth scale reads every pixel and writes the smaller
    // picture, and a crop or a circle draws the box.
    const qint64 area = qint64(natural.width()) * natural.height();
    qint64 steps = opened.header.work + qint64(decodeSize.width()) * decodeSize.height() * 4;
    if (decodeSize != natural)
        steps += area * 4;
    if (fit == PictureFile::CropCentre || fit == PictureFile::Circle)
        steps += qint64(box.width()) * box.height() * 8;
    if (work)
        *work = steps;
    if (maxWork >= 0 && steps > maxWork)
        return refuse(PictureFile::TooCostly);

    // Most formats decode the whole picture before scaling it: large ones go one at a time,
    // so two threads never hold two of them.
    static QMutex pictureFileLargeDecodes;
    QMutexLocker oneLarge(area > PictureFile::kSerialPixels ? &pictureFileLargeDecodes : nullptr);
    QImageReader& reader = *opened.reader;
    // Small pictures are read whole, where every reader reports a damaged file; only large
    // ones are handed the scaled size, and only by readers that scale as they read.
    if (decodeSize != natural && area > PictureFile::kWholeReadPixels
        && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(decodeSize);
    QImage image;
    // A truncated or damaged file fails here, after a header that looked sound.
    if (!reader.read(&image) || image.isNull())
        return refuse(PictureFile::Broken);
    const auto shownFormat = [](const QImage& picture) {
        return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    };
    if (image.size() != decodeSize) {
        // In place where the depth allows, so the scale makes no copy of the whole picture.
        if (image.depth() == 32) {
            const QImage::Format format = shownFormat(image);
            image = std::move(image).convertToFormat(format);
        }
        image = image.scaled(decodeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (fit == PictureFile::CropCentre) {
        if (crop.isValid() && crop != image.rect())
            image = image.copy(crop);
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (fit == PictureFile::Circle) {
        image = PictureFile::circle(image, box);
    }
    if (refusal)
        *refusal = PictureFile::Accepted;
    const QImage::Format format = shownFormat(image);
    return std::move(image).convertToFormat(format);
}

} // namespace

QImage PictureFile::circle(const QImage& picture, const QSize& box)
{
    return pictureFileCircleOf(picture, box);
}

bool PictureFile::isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

PictureFile::Header PictureFile::readHeader(const QString& path, bool countFrames)
{
    PictureFileOpened opened;
    pictureFileOpen(path, opened, countFrames);
    return opened.header;
}

PictureFile::Header PictureFile::readHeader(const QByteArray& bytes)
{
    PictureFileOpened opened;
    opened.bytes.setData(bytes);
    opened.bytes.open(QIODevice::ReadOnly);
    pictureFileReadHeader(opened.bytes, opened, false);
    return opened.header;
}

void PictureFile::readHeaderLater(const QString& path, QObject* context, std::function<void(const Header&)> done)
{
    handOffToWorker(context, [path]() { return readHeader(path); }, done);
}

QImage PictureFile::decode(const QString& path, const QSize& box, Fit fit, Refusal* refusal, qreal ratio,
                          qint64 maxWork, qint64* work)
{
    if (work)
        *work = 0;
    if (box.isEmpty()) {
        if (refusal)
            *refusal = Broken;
        return QImage();
    }
    PictureFileOpened opened;
    pictureFileOpen(path, opened, false);
    return pictureFileDecode(opened, box, fit, refusal, ratio, maxWork, work);
}

PictureFile::Refusal PictureFile::check(const QString& path)
{
    PictureFileOpened opened;
    pictureFileOpen(path, opened, true);
    Refusal refusal = opened.header.refusal;
    if (refusal == Accepted)
        pictureFileDecode(opened, QSize(64, 64), Inside, &refusal, 1.0);
    return refusal;
}

QString PictureFile::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Accepted:
        return QString();
    case NotAFile:
        return QCoreApplication::translate("QObject", "pictureNotAFile");
    case Unreadable:
        return QCoreApplication::translate("QObject", "pictureUnreadable");
    case NotAPicture:
        return QCoreApplication::translate("QObject", "pictureNotAPicture");
    case TooLarge:
        return QCoreApplication::translate("QObject", "pictureTooLarge");
    case TooManyFrames:
        return QCoreApplication::translate("QObject", "pictureTooManyFrames");
    case Broken:
        return QCoreApplication::translate("QObject", "pictureBroken");
    case FormatRefused:
        return QCoreApplication::translate("QObject", "pictureFormatRefused");
    case TooCostly:
        return QCoreApplication::translate("QObject", "pictureTooCostly");
    }
    return QString();
}
