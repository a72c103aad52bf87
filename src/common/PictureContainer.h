#pragma once

#include <QByteArray>
#include <QSize>

class QIODevice;

// What a decoder of a picture file will spend, read from the container alone (chunk and
// segment lengths and types, frame headers; nothing inflated or decoded). Each walk reads
// the file once, front to back, in bounded steps.
class PictureContainer
{
public:
    // The memory one decode may take: a 64-megapixel picture at four bytes a pixel.
    static constexpr qint64 kMaxDecodeBytes = 256LL * 1024 * 1024;
    // The chunks libpng keeps (texts, profile, palettes, Exif): it reads all of them before
    // the first row, and Qt copies each text. Real files hold a few kilobytes, XMP a few
    // hundred. Other ancillary chunks (animation frames, private data) are only read past.
    static constexpr qint64 kMaxPngKeptBytes = 1024 * 1024;
    // What their compressed ones (zTXt, compressed iTXt, iCCP) inflate to, measured by the
    // walk: one byte can become a thousand, and libpng inflates each at every read.
    static constexpr qint64 kMaxPngInflatedBytes = 256 * 1024;
    // Memory beside a picture held whole with a copy: the decoder's rows and tables.
    static constexpr qint64 kDecoderOverheadBytes = 4 * 1024 * 1024;
    // The memory a decode takes for `held` bytes of a picture of `area` pixels.
    static qint64 decodeBytes(qint64 held, qint64 area) { return held + (held > area * 4 ? kDecoderOverheadBytes : 0); }
    // An encoder writes a dozen scans; each scan of a progressive JPEG passes over the
    // whole picture.
    static constexpr int kMaxJpegScans = 100;
    // The GIF decoder fills the canvas (or a larger frame) for every frame: frames x area.
    static constexpr qint64 kMaxGifWorkPixels = 8LL * 1024 * 1024 * 1024;
    // The decoder writes every pixel a frame's LZW codes yield, past its last row too, and one
    // code yields up to 4,096: a megabyte of codes costs billions of steps. An encoder's codes
    // yield the frame's area; one may run past it by a last code at most.
    static constexpr qint64 kGifSurplusPixels = 4096;
    // Chunks and marker segments of any length, even empty: each costs the decoder a step,
    // a saved copy (libjpeg walks its list of saved segments at every append) or a warning.
    // Encoders write a few dozen.
    static constexpr int kMaxPngChunks = 512;
    static constexpr int kMaxJpegSegments = 512;
    // Image data comes in larger pieces: beyond kMaxPngChunks, one IDAT per this many bytes.
    static constexpr qint64 kPngDataBytesPerChunk = 1024;
    // Ancillary chunks libpng warns about (a bad CRC, a second copy of a chunk allowed once,
    // a wrong fixed length), one line each: a few are damage, more are made to flood the log.
    static constexpr int kMaxPngDamagedChunks = 4;

    enum Verdict { Fits, Broken, TooCostly };

    struct Cost
    {
        Verdict verdict = Broken;
        QSize size;            // what the decoder will allocate for one picture
        qint64 decodeBytes = 0; // its memory at full size, Qt's converted copy included
        // Bytes the decoder reads, inflates and writes for one picture at full size: its
        // image data, its rows, its texts, and every scan over the coefficients.
        qint64 work = 0;
        int frames = 0;        // GIF frames; 1 for the others
        int elements = 0;      // chunks, marker segments or GIF blocks walked, refused or not
    };

    // The container holding length bytes from start (the whole device when length < 0),
    // for the format the allow-list named ("png", "jpeg", "gif", "bmp").
    static Cost walk(QIODevice& device, const QByteArray& format, qint64 start = 0, qint64 length = -1);
    static Cost walkPng(QIODevice& device, qint64 start, qint64 length);
    static Cost walkJpeg(QIODevice& device, qint64 start, qint64 length);
    static Cost walkGif(QIODevice& device, qint64 start, qint64 length);
};
