#include "common/PictureFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <sys/stat.h>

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

QImage pictureFileCircle(const QImage& square, const QSize& box)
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

// The logical screen of a GIF, from its first ten bytes.
QSize pictureFileGifCanvas(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QByteArray head = file.read(10);
    if (head.size() < 10)
        return QSize();
    const auto byte = [&head](int i) { return int(quint8(head.at(i))); };
    return QSize(byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8));
}

} // namespace

bool PictureFile::isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

PictureFile::Header PictureFile::readHeader(const QString& path, bool countFrames)
{
    Header header;
    if (!QFile::exists(path)) {
        header.refusal = Unreadable;
        return header;
    }
    // A FIFO would block the reader, a device would never end.
    if (!isRegularFile(path)) {
        header.refusal = NotAFile;
        return header;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        header.refusal = reader.error() == QImageReader::FileNotFoundError
                || reader.error() == QImageReader::DeviceError
            ? Unreadable
            : NotAPicture;
        return header;
    }
    header.format = reader.format();
    header.size = reader.size();
    qint64 maxPixels = kMaxPixels;
    if (header.format == "gif") {
        // The reader reports the first frame when the canvas looks absurd, but the decoder
        // still allocates the whole canvas.
        header.size = header.size.expandedTo(pictureFileGifCanvas(path));
        maxPixels = kMaxGifPixels;
    }
    if (!header.size.isValid() || header.size.isEmpty()) {
        header.refusal = Broken;
        return header;
    }
    if (header.size.width() > kMaxSide || header.size.height() > kMaxSide
        || qint64(header.size.width()) * header.size.height() > maxPixels) {
        header.refusal = TooLarge;
        return header;
    }
    if (countFrames) {
        header.frames = reader.supportsAnimation() ? reader.imageCount() : 1;
        if (header.frames > kMaxFrames) {
            header.refusal = TooManyFrames;
            return header;
        }
    }
    header.refusal = Accepted;
    return header;
}

QImage PictureFile::decode(const QString& path, const QSize& box, Fit fit, Refusal* refusal, qreal ratio)
{
    const auto refuse = [refusal](Refusal why) {
        if (refusal)
            *refusal = why;
        return QImage();
    };
    if (box.isEmpty())
        return refuse(Broken);
    const Header header = readHeader(path);
    if (header.refusal != Accepted)
        return refuse(header.refusal);

    const QSize natural = header.size;
    QSize decodeSize = natural;
    QRect crop;
    switch (fit) {
    case Inside: {
        const qreal deviceRatio = ratio > 0 ? ratio : 1.0;
        const QSize logicalBox = (QSizeF(box) / deviceRatio).toSize();
        if (natural.width() > logicalBox.width() || natural.height() > logicalBox.height())
            decodeSize = pictureFileAtLeastOne(natural.scaled(box, Qt::KeepAspectRatio));
        else
            decodeSize = pictureFileAtLeastOne((QSizeF(natural) * deviceRatio).toSize());
        break;
    }
    case Stretch:
    case Circle:
        decodeSize = box;
        break;
    case CropCentre: {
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

    // Most formats decode the whole picture before scaling it: large ones go one at a time,
    // so two threads never hold two of them.
    static QMutex pictureFileLargeDecodes;
    QMutexLocker oneLarge(qint64(natural.width()) * natural.height() > kSerialPixels ? &pictureFileLargeDecodes
                                                                                     : nullptr);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Small pictures are read whole, where every reader reports a damaged file; only large
    // ones are handed the scaled size (some readers then skip what is not needed).
    if (decodeSize != natural && qint64(natural.width()) * natural.height() > kWholeReadPixels)
        reader.setScaledSize(decodeSize);
    QImage image;
    // A truncated or damaged file fails here, after a header that looked sound.
    if (!reader.read(&image) || image.isNull())
        return refuse(Broken);
    if (image.size() != decodeSize)
        image = image.scaled(decodeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (fit == CropCentre) {
        if (crop.isValid() && crop != image.rect())
            image = image.copy(crop);
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (fit == Circle) {
        image = pictureFileCircle(image, box);
    }
    if (refusal)
        *refusal = Accepted;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

PictureFile::Refusal PictureFile::check(const QString& path)
{
    const Header header = readHeader(path, true);
    if (header.refusal != Accepted)
        return header.refusal;
    Refusal refusal = Accepted;
    decode(path, QSize(64, 64), Inside, &refusal);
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
    }
    return QString();
}
