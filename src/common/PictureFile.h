#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// Pictures from outside (peers, the service, the user's disk). The header is read before
// anything is decoded; what is not a regular file, not a picture, or too big is refused
// with a reason; a picture is decoded only at the size it is needed. The program's own
// resources (":/...") are read the same way. Every function may
// run on any thread; decodes of outside files belong on a worker (PictureCache).
class PictureFile
{
public:
    // Beyond these a decode would need hundreds of megabytes for one picture.
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
    // Decoder memory and work are PictureContainer's limits.
    // A GIF is always decoded on its whole canvas, at full size, with four bytes a pixel.
    static constexpr qint64 kMaxGifPixels = 4096LL * 4096;
    // Up to this a picture is read whole and scaled afterwards.
    static constexpr qint64 kWholeReadPixels = 4LL * 1024 * 1024;
    // Larger pictures are decoded one at a time.
    static constexpr qint64 kSerialPixels = 16LL * 1000 * 1000;
    // Animations with more frames are refused when stored and stop there when played.
    static constexpr int kMaxFrames = 1000;
    // Real icons hold a few sizes; a directory of thousands is made to be walked.
    static constexpr int kMaxIconEntries = 64;

    // FormatRefused: a picture, but of a format whose header can lie about what a decode
    // costs (SVG, compressed SVG, XPM, ...); only PNG, JPEG, GIF, BMP and checked ICO are read.
    // TooCostly: within the size limits, but what the container holds (text chunks, scans,
    // frames, 16-bit or interlaced or progressive data) would cost the decoder too much.
    enum Refusal { Accepted, NotAFile, Unreadable, NotAPicture, TooLarge, TooManyFrames, Broken, FormatRefused, TooCostly };
    // Inside: the picture's own size when it fits the box, else scaled down to fit it.
    // Stretch: exactly the box. CropCentre: the middle of the picture cut to the box's
    // shape and scaled down to it (a small picture is never enlarged). Circle: stretched
    // to the box and cut to the circle it holds.
    enum Fit { Inside, Stretch, CropCentre, Circle };

    struct Header
    {
        Refusal refusal = Unreadable;
        QSize size;
        QByteArray format;
        int frames = 0; // counted only when asked for
        qint64 work = 0; // steps of a decode at full size (PictureContainer::Cost::work)
    };

    // True for a regular file, or a link to one (never a FIFO, device or folder).
    static bool isRegularFile(const QString& path);
    // Reads only the header; the format comes from the first bytes of the opened file, never
    // from the suffix or Qt's guess. Header and decode read the one descriptor they opened.
    static Header readHeader(const QString& path, bool countFrames = false);
    // The same for a picture already read whole from the one descriptor it was opened on.
    static Header readHeader(const QByteArray& bytes);
    // readHeader on a worker thread; done gets the header on the GUI thread, unless context
    // (an object of the GUI thread) is gone by then.
    static void readHeaderLater(const QString& path, QObject* context, std::function<void(const Header&)> done);
    // The picture decoded at the size the fit gives for the box (device pixels); null
    // when refused, with the reason in *refusal. With a device ratio, Inside keeps a small
    // picture at its own size in logical pixels.
    // Its steps (bytes the decoder reads, inflates and writes, and those scaled) are counted
    // from the header before any decoder runs: over maxWork (when not negative) the picture
    // is refused as TooCostly undecoded. *work gets the count, refused or not.
    static QImage decode(const QString& path, const QSize& box, Fit fit, Refusal* refusal = nullptr,
                         qreal ratio = 1.0, qint64 maxWork = -1, qint64* work = nullptr);
    // A picture already decoded, stretched to the box and cut to the circle it holds.
    static QImage circle(const QImage& picture, const QSize& box);
    // Header, frame count and a small decode: the file is a picture that can be shown.
    static Refusal check(const QString& path);
    // The reason in words, for the user.
    static QString refusalText(Refusal refusal);
};
