#pragma once

// Pictures and files a peer or the service could send to hurt a reader, made at run time
// (small on disk, huge or endless when decoded or read) so no large file is committed.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QSize>
#include <QtEndian>

#include <atomic>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

namespace HostilePictures {

namespace detail {

// Bits of a deflate stream: values least significant bit first, Huffman codes most
// significant bit first.
class BitWriter
{
public:
    explicit BitWriter(QByteArray start = QByteArray())
        : m_out(std::move(start))
    {
    }
    void bits(quint32 value, int count)
    {
        for (int n = 0; n < count; ++n)
            put((value >> n) & 1u);
    }
    void code(quint32 value, int count)
    {
        for (int n = count - 1; n >= 0; --n)
            put((value >> n) & 1u);
    }
    void put(quint32 bit)
    {
        m_byte |= quint8(bit << m_used);
        if (++m_used == 8)
            flush();
    }
    // Pads to the next byte.
    void flush()
    {
        if (m_used > 0)
            m_out.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
    }
    bool aligned() const { return m_used == 0; }
    QByteArray& out() { return m_out; }

private:
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
};

// Deflate (fixed codes) of count zero bytes: one literal, then back-references of 258.
class ZeroDeflater
{
public:
    QByteArray zlib(qint64 count)
    {
        BitWriter w(QByteArray("\x78\x01", 2));
        w.bits(1, 1);
        w.bits(1, 2);
        if (count > 0) {
            w.code(0x30, 8); // literal 0
            qint64 left = count - 1;
            for (; left >= 258; left -= 258) {
                w.code(0xC5, 8); // length 258
                w.code(0, 5);    // distance 1
            }
            for (; left > 0; --left)
                w.code(0x30, 8);
        }
        w.code(0, 7); // end of block
        w.flush();
        const quint32 adler = (quint32(count % 65521) << 16) | 1u;
        return w.out().append(char(adler >> 24)).append(char(adler >> 16)).append(char(adler >> 8)).append(char(adler));
    }
};

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// CRC-32 arithmetic modulo its polynomial, so the CRC of a gigabyte of one byte costs no pass
// over it.
inline quint32 crcMultiply(quint32 a, quint32 b)
{
    quint32 product = 0;
    for (quint32 m = 1u << 31; m != 0; m >>= 1) {
        if (a & m)
            product ^= b;
        b = (b & 1u) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// The CRC of the bytes of first followed by the secondLength bytes of second.
inline quint32 crcCombine(quint32 first, quint32 second, qint64 secondLength)
{
    quint32 shift = 1u << 31; // x^0
    quint32 square = 1u << 30; // x^1, squared to x^(2^k)
    for (qint64 bits = secondLength * 8; bits > 0; bits >>= 1) {
        if (bits & 1)
            shift = crcMultiply(square, shift);
        square = crcMultiply(square, square);
    }
    return crcMultiply(shift, first) ^ second;
}

inline quint32 crcRepeated(const QByteArray& block, qint64 count)
{
    quint32 crc = 0;
    quint32 power = crc32(block);
    qint64 powerLength = block.size();
    for (; count > 0; count >>= 1) {
        if (count & 1)
            crc = crcCombine(crc, power, powerLength);
        power = crcCombine(power, power, powerLength);
        powerLength *= 2;
    }
    return crc;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline void storedBlock(BitWriter& w, const QByteArray& data, bool last)
{
    w.bits(last ? 1 : 0, 1);
    w.bits(0, 2);
    w.flush();
    w.out() += QByteArray(1, char(data.size() & 0xFF)) + char((data.size() >> 8) & 0xFF)
        + char(~data.size() & 0xFF) + char((~data.size() >> 8) & 0xFF) + data;
}

inline QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

inline QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
}

} // namespace detail

// A PNG of width x height in one colour, a few hundred bytes per megapixel: black 8-bit
// grey, or with a palette of the one colour rgb (0xRRGGBB) when one is given.
inline QByteArray png(int width, int height, int rgb = -1)
{
    QByteArray header = detail::be32(quint32(width)) + detail::be32(quint32(height));
    header.append(char(8)).append(char(rgb < 0 ? 0 : 3)).append(char(0)).append(char(0)).append(char(0));
    const qint64 raw = qint64(height) * (1 + qint64(width));
    QByteArray data = QByteArray("\x89PNG\r\n\x1a\n", 8) + detail::chunk("IHDR", header);
    if (rgb >= 0) {
        QByteArray palette;
        palette.append(char((rgb >> 16) & 0xFF)).append(char((rgb >> 8) & 0xFF)).append(char(rgb & 0xFF));
        data += detail::chunk("PLTE", palette);
    }
    return data + detail::chunk("IDAT", detail::ZeroDeflater().zlib(raw)) + detail::chunk("IEND", QByteArray());
}

namespace detail {

// A GIF's header: a width x height canvas and a table of two colours.
inline QByteArray gifHead(int width, int height)
{
    QByteArray data("GIF89a");
    data += le16(width) + le16(height);
    data.append(char(0x80)).append(char(0)).append(char(0));
    return data + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
}

} // namespace detail

// A GIF whose canvas is width x height, with frames 1x1 frames (a delay of 1/100 s each),
// or frames that say they are larger but hold one pixel.
inline QByteArray gif(int width, int height, int frames, QSize frame = QSize(1, 1))
{
    QByteArray data = detail::gifHead(width, height);
    for (int n = 0; n < frames; ++n) {
        data += QByteArray("\x21\xf9\x04\x00\x01\x00\x00\x00", 8);
        data += QByteArray("\x2c", 1) + detail::le16(0) + detail::le16(0) + detail::le16(frame.width()) + detail::le16(frame.height());
        data += QByteArray("\x00\x02\x02\x44\x01\x00", 6);
    }
    data += QByteArray("\x3b", 1);
    return data;
}

namespace detail {

// LZW codes (minimum code size 2) of one colour that yield pixels in all, coded as an encoder
// codes a run: each code one pixel longer than the one before until the dictionary is full,
// then its longest string (4,091 pixels) over and over, then single pixels; clear first,
// end last.
inline QByteArray lzwRuns(qint64 pixels)
{
    constexpr int kCodes = 4096;
    BitWriter w;
    int size = 3; // clear 4, end 5, the first string made is 6
    int limit = 8;
    int next = 6;
    const auto put = [&](int value) {
        w.bits(quint32(value), size);
        if (next >= kCodes)
            return;
        if (++next >= limit && limit < kCodes) {
            limit *= 2;
            ++size;
        }
    };
    w.bits(4, size);
    w.bits(0, size); // the first code after a clear makes no string
    qint64 yielded = 1;
    // Code c is made by the code before it: a string of c - 4 pixels.
    while (next < kCodes && yielded + (next - 4) <= pixels) {
        yielded += next - 4;
        put(next);
    }
    for (; next == kCodes && yielded + (kCodes - 5) <= pixels; yielded += kCodes - 5)
        put(kCodes - 1);
    for (; yielded < pixels; ++yielded)
        put(0);
    w.bits(5, size);
    w.flush();
    return w.out();
}

} // namespace detail

// A GIF of one width x height frame whose image data is codes (minimum code size 2).
inline QByteArray gifOfCodes(int width, int height, const QByteArray& codes)
{
    QByteArray data = detail::gifHead(width, height);
    data += QByteArray("\x2c", 1) + detail::le16(0) + detail::le16(0) + detail::le16(width) + detail::le16(height);
    data.append(char(0)).append(char(2));
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        data.append(char(block.size())).append(block);
    }
    data.append(char(0)).append(char(0x3b));
    return data;
}

// A GIF of one frame whose codes yield pixels (detail::lzwRuns). An encoder stops at the
// frame's area; a hostile file goes on for a megabyte, and the decoder writes billions of
// pixels past the last row.
inline QByteArray gifOfRuns(int width, int height, qint64 pixels)
{
    return gifOfCodes(width, height, detail::lzwRuns(pixels));
}

namespace detail {

// Raw deflate of head, about count bytes of value and tail, some thousand times smaller
// than what it inflates to: one dynamic block whose only codes are "copy 258 from 1 back"
// and "end", a quarter of a byte each. Made in one pass of memset, so a gigabyte costs a
// megabyte. Gives the number of value bytes written (1 + a multiple of 258).
inline qint64 deflateRun(BitWriter& w, const QByteArray& head, char value, qint64 count, const QByteArray& tail)
{
    const qint64 copies = qMax<qint64>(0, count - 1) / 258;
    storedBlock(w, head + value, false);
    w.bits(0, 1);  // not the last block
    w.bits(2, 2);  // dynamic codes
    w.bits(29, 5); // 286 literal/length codes
    w.bits(0, 5);  // 1 distance code
    w.bits(14, 4); // 18 code-length codes, in their fixed order
    for (int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
        w.bits(symbol == 18 || symbol == 1 ? 1 : 0, 3);
    // Lengths: 256 zeros, end of block 1, 28 zeros, length 258 1; distance 1: 1.
    w.put(1), w.bits(138 - 11, 7);
    w.put(1), w.bits(118 - 11, 7);
    w.put(0);
    w.put(1), w.bits(28 - 11, 7);
    w.put(0);
    w.put(0);
    qint64 left = copies;
    for (; left > 0 && !w.aligned(); --left)
        w.put(1), w.put(0);
    const qint64 bulk = left / 4;
    w.out().append(QByteArray(int(bulk), char(0x55))); // four copies a byte
    for (left -= bulk * 4; left > 0; --left)
        w.put(1), w.put(0);
    w.put(0); // end of block
    storedBlock(w, tail, true);
    return 1 + copies * 258;
}

// Adler-32 of count bytes of value after a running (a, b).
inline void adlerRun(quint32& a, quint32& b, quint8 value, qint64 count)
{
    const qint64 m = 65521;
    const qint64 half = count % 2 == 0 ? (count / 2 % m) * ((count + 1) % m) % m : (count % m) * ((count + 1) / 2 % m) % m;
    b = quint32((b + (count % m) * a % m + value * half % m) % m);
    a = quint32((a + (count % m) * value % m) % m);
}

// A zlib stream of count (at least one) bytes of value.
inline QByteArray zlibRun(char value, qint64 count)
{
    BitWriter w(QByteArray("\x78\x01", 2));
    const qint64 copied = 1 + (count - 1) / 258 * 258;
    deflateRun(w, QByteArray(), value, count, QByteArray(int(count - copied), value));
    quint32 a = 1;
    quint32 b = 0;
    adlerRun(a, b, quint8(value), count);
    return w.out() + be32((b << 16) | a);
}

// The bytes of a PNG's image data of width x height: a filter byte and zero samples per
// row, for each pass when interlaced.
inline qint64 pngRawBytes(int width, int height, int bytesPerPixel, bool interlaced)
{
    if (!interlaced)
        return qint64(height) * (1 + qint64(width) * bytesPerPixel);
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 total = 0;
    for (const auto& pass : passes) {
        const qint64 columns = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const qint64 rows = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns > 0 && rows > 0)
            total += rows * (1 + columns * bytesPerPixel);
    }
    return total;
}

} // namespace detail

// A gzip of head, about spaces blanks and tail (see deflateRun).
inline QByteArray gzipOfBlanks(const QByteArray& head, qint64 spaces, const QByteArray& tail)
{
    detail::BitWriter w(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
    const qint64 blanks = detail::deflateRun(w, head, ' ', spaces, tail);
    quint32 crc = detail::crcCombine(detail::crc32(head), detail::crcRepeated(" ", blanks), blanks);
    crc = detail::crcCombine(crc, detail::crc32(tail), tail.size());
    return w.out() + detail::le32(crc) + detail::le32(quint32(head.size() + blanks + tail.size()));
}

// A black RGBA PNG, 8 or 16 bits a sample, interlaced or not, a few hundred bytes a
// megapixel, with chunks put before its image data, and image data that inflates to surplus
// zero bytes more than its rows need.
inline QByteArray pngOf(int width, int height, int depth, bool interlaced, const QByteArray& before = QByteArray(),
                        qint64 surplus = 0)
{
    QByteArray header = detail::be32(quint32(width)) + detail::be32(quint32(height));
    header.append(char(depth)).append(char(6)).append(char(0)).append(char(0)).append(char(interlaced ? 1 : 0));
    const qint64 raw = detail::pngRawBytes(width, height, 4 * depth / 8, interlaced);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + detail::chunk("IHDR", header) + before
        + detail::chunk("IDAT", detail::zlibRun(0, raw + surplus)) + detail::chunk("IEND", QByteArray());
}

// A black RGBA PNG of image data stored, not compressed: a deflate block for each row, or
// blocks as large as they go when interlaced. The most an encoder writes for its size.
inline QByteArray pngStored(int width, int height, bool interlaced)
{
    QByteArray header = detail::be32(quint32(width)) + detail::be32(quint32(height));
    header.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(interlaced ? 1 : 0));
    const qint64 raw = detail::pngRawBytes(width, height, 4, interlaced);
    const int block = interlaced ? 65535 : 1 + 4 * width;
    detail::BitWriter w(QByteArray("\x78\x01", 2));
    for (qint64 at = 0; at < raw; at += block)
        detail::storedBlock(w, QByteArray(int(qMin<qint64>(block, raw - at)), '\0'), at + block >= raw);
    quint32 a = 1;
    quint32 b = 0;
    detail::adlerRun(a, b, 0, raw);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + detail::chunk("IHDR", header)
        + detail::chunk("IDAT", w.out() + detail::be32((b << 16) | a)) + detail::chunk("IEND", QByteArray());
}

// count copies of one chunk, with its CRC or a wrong one.
inline QByteArray chunks(const char* type, const QByteArray& data, int count, bool soundCrc = true)
{
    QByteArray one = detail::chunk(type, data);
    if (!soundCrc)
        one.replace(one.size() - 4, 4, detail::be32(~detail::crc32(QByteArray(type, 4) + data)));
    return one.repeated(count);
}

// A 1x1 PNG whose one row comes in count IDAT chunks, the first holding the stream and the
// others empty.
inline QByteArray pngOfEmptyDataChunks(int count)
{
    const QByteArray sound = pngOf(1, 1, 8, false);
    const int end = sound.size() - 12; // IEND
    return sound.left(end) + chunks("IDAT", QByteArray(), count - 1) + sound.mid(end);
}

// count zTXt chunks, each inflating to about inflated bytes (libpng takes up to 8 MB).
inline QByteArray compressedTexts(int count, qint64 inflated = 7900000)
{
    const QByteArray text = detail::chunk("zTXt", QByteArray("Comment\0\0", 9) + detail::zlibRun(' ', inflated));
    QByteArray chunks;
    for (int n = 0; n < count; ++n)
        chunks += text;
    return chunks;
}

// A progressive JPEG of one grey component, width x height, with scans DC scans of a few
// bytes each; its image data ends early (libjpeg fills the rest as if zero).
inline QByteArray progressiveJpeg(int width, int height, int scans, int components = 1)
{
    QByteArray data("\xff\xd8", 2);
    data += QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\1');
    QByteArray frame = QByteArray(1, char(8)) + char(height >> 8) + char(height & 0xff) + char(width >> 8)
        + char(width & 0xff) + char(components);
    for (int c = 1; c <= components; ++c)
        frame += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
    data += QByteArray("\xff\xc2", 2) + char(0) + char(frame.size() + 2) + frame;
    // DC table 0: one code of one bit, for a difference of zero.
    data += QByteArray("\xff\xc4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray scan = QByteArray("\xff\xda", 2) + char(0) + char(6 + 2 * components) + char(components);
    for (int c = 1; c <= components; ++c)
        scan += QByteArray(1, char(c)) + char(0);
    scan += QByteArray("\x00\x00\x00", 3) + QByteArray(4, '\0');
    for (int n = 0; n < scans; ++n)
        data += scan;
    return data + QByteArray("\xff\xd9", 2);
}

// A small JPEG with count empty-ish segments of the marker (COM, APPn: FF xx 00 03 'a')
// before its frame; libjpeg saves those Qt asks for in a list it walks at every append.
inline QByteArray jpegWithSegments(int marker, int count)
{
    const QByteArray segment = QByteArray(1, char(0xff)) + char(marker) + QByteArray("\x00\x03" "a", 3);
    return QByteArray("\xff\xd8", 2) + segment.repeated(count) + progressiveJpeg(16, 16, 1).mid(2);
}

// progressiveJpeg with its scans behind FF 00 pairs followed by a length, as if they were
// segments: libjpeg drops each pair and reads the scans.
inline QByteArray jpegOfHiddenScans(int width, int height, int scans)
{
    const QByteArray head = progressiveJpeg(width, height, 0).chopped(2);
    const QByteArray whole = progressiveJpeg(width, height, scans);
    const QByteArray body = whole.mid(head.size(), whole.size() - head.size() - 2);
    const int scanSize = scans > 0 ? body.size() / scans : 1;
    const int piece = 4200 * scanSize; // whole scans; no length byte is FF
    QByteArray data = head;
    for (int at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        data += QByteArray("\xff\x00", 2) + char((part.size() + 2) >> 8) + char((part.size() + 2) & 0xff) + part;
    }
    return data + QByteArray("\xff\xd9", 2);
}

inline QByteArray svg(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"64\" height=\"64\">"
        + body + "</svg>";
}

inline QByteArray svgImage(const QByteArray& href)
{
    return "<image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"" + href + "\"/>";
}

// An icon whose one directory entry says 256x256 and holds the PNG.
inline QByteArray icoHolding(const QByteArray& picture)
{
    return QByteArray("\0\0\1\0\1\0", 6) + QByteArray("\0\0\0\0\1\0\x20\0", 8) + detail::le32(quint32(picture.size()))
        + detail::le32(22) + picture;
}

// A PNG, blue with a red middle quarter each way: the crop of a thin one's middle is all red.
inline QByteArray stripe(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(size.width() * 3 / 8, size.height() * 3 / 8), size * 2 / 8).adjusted(0, 0, 1, 1), Qt::red);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") ? bytes : QByteArray();
}

inline bool write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The names make() gives its files; each tells what it is.
inline QStringList names()
{
    return {QStringLiteral("huge.png"),           QStringLiteral("huge.gif"),          QStringLiteral("frames.gif"),
            QStringLiteral("truncated.png"),      QStringLiteral("text.png"),          QStringLiteral("zero.png"),
            QStringLiteral("fifo.png"),           QStringLiteral("svgz-bomb.png"),     QStringLiteral("svg-data-uris.png"),
            QStringLiteral("svg-fifo-image.gif"), QStringLiteral("lying-directory.ico"), QStringLiteral("texts-10.png"),
            QStringLiteral("texts-50.png"),       QStringLiteral("texts.ico"),         QStringLiteral("scans.jpg"),
            QStringLiteral("deep.png"),           QStringLiteral("interlaced.png"),    QStringLiteral("lying-progressive.jpg"),
            QStringLiteral("empty-chunks.png"),   QStringLiteral("bad-crcs.png"),      QStringLiteral("segments.jpg"),
            QStringLiteral("hidden-scans.jpg"),   QStringLiteral("surplus.png"),       QStringLiteral("lzw-runs.gif")};
}

// A FIFO that svg-fifo-image.gif names; apart, so nothing that lists the folder meets it.
inline QString svgFifoTarget(const QString& folder)
{
    return folder + QStringLiteral("/fifo-target/image.png");
}

namespace detail {

// The files of make() whose bytes do not depend on their folder, by name: made once per
// program, as making them (megabytes of chunks and checksums) costs more than a row that
// reads them.
inline const QList<QPair<QString, QByteArray>>& madeFiles()
{
    static const QList<QPair<QString, QByteArray>> files = [] {
        const QByteArray sound = png(64, 64);
        // Just under a megabyte (what a cloud GIF may hold) of codes of 4,091 pixels each in a
        // 64x64 frame.
        const QByteArray runs = gifOfRuns(64, 64, 690000LL * 4091);
        // The header says 64x64; each image inside is 64 megapixels.
        const QByteArray inner = "data:image/png;base64," + png(8000, 8000).toBase64();
        // Costs the header does not show: text that inflates before the first row, scans that
        // each pass over the picture, and decoders that hold more than four bytes a pixel.
        const QByteArray texts10 = pngOf(1, 1, 8, false, compressedTexts(10));
        return QList<QPair<QString, QByteArray>>{
            {QStringLiteral("huge.png"), png(16000, 16000)},
            {QStringLiteral("huge.gif"), gif(16000, 16000, 1)},
            {QStringLiteral("frames.gif"), gif(16, 16, 5000)},
            {QStringLiteral("lzw-runs.gif"), runs},
            {QStringLiteral("truncated.png"), sound.left(sound.size() / 2)},
            {QStringLiteral("text.png"), "this is no picture\n"},
            // A gigabyte of blanks in an SVG, about a megabyte compressed.
            {QStringLiteral("svgz-bomb.png"), gzipOfBlanks(svg(QByteArray()).chopped(6), 1LL << 30, "</svg>")},
            {QStringLiteral("svg-data-uris.png"), svg(svgImage(inner) + svgImage(inner))},
            {QStringLiteral("lying-directory.ico"), icoHolding(png(16000, 16000))},
            {QStringLiteral("texts-10.png"), texts10},
            {QStringLiteral("texts-50.png"), pngOf(1, 1, 8, false, compressedTexts(50))},
            {QStringLiteral("texts.ico"), icoHolding(texts10)},
            {QStringLiteral("scans.jpg"), progressiveJpeg(2048, 2048, 20000)},
            {QStringLiteral("deep.png"), pngOf(8000, 8000, 16, false)},
            {QStringLiteral("interlaced.png"), pngOf(8000, 8000, 8, true)},
            {QStringLiteral("lying-progressive.jpg"), progressiveJpeg(7999, 7999, 1, 3)},
            // Elements that cost the decoder a step, a warning or a saved copy each, whatever
            // their length, and image data past what the rows need: 6 MB or less apiece.
            {QStringLiteral("empty-chunks.png"), pngOf(1, 1, 8, false, chunks("tIME", QByteArray(), 500000, false))},
            {QStringLiteral("bad-crcs.png"), pngOf(1, 1, 8, false, chunks("prVt", "x", 450000, false))},
            {QStringLiteral("segments.jpg"), jpegWithSegments(0xfe, 50000)},
            {QStringLiteral("hidden-scans.jpg"), jpegOfHiddenScans(2048, 2048, 20000)},
            {QStringLiteral("surplus.png"), pngOf(1, 1, 8, false, QByteArray(), 1LL << 30)},
        };
    }();
    return files;
}

} // namespace detail

// The hostile files in folder, by name.
inline QStringList make(const QString& folder)
{
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    for (const auto& file : detail::madeFiles())
        write(dir + file.first, file.second);
    QFile::remove(dir + QStringLiteral("zero.png"));
    QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("zero.png"));
    QFile::remove(dir + QStringLiteral("fifo.png"));
    ::mkfifo(QFile::encodeName(dir + QStringLiteral("fifo.png")).constData(), 0600);
    const QString target = svgFifoTarget(folder);
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFileInfo(target).exists())
        ::mkfifo(QFile::encodeName(target).constData(), 0600);
    write(dir + QStringLiteral("svg-fifo-image.gif"), svg(svgImage(target.toUtf8())));
    return names();
}

// Puts the file name of make(folder) at target: the link to the device stays a link, the
// FIFO moves there, the rest is copied.
inline bool place(const QString& folder, const QString& name, const QString& target)
{
    QFile::remove(target);
    const QString source = folder + QLatin1Char('/') + name;
    if (name == QLatin1String("zero.png"))
        return QFile::link(QStringLiteral("/dev/zero"), target);
    if (name == QLatin1String("fifo.png"))
        return QFile::rename(source, target);
    return QFile::copy(source, target);
}

// A text file of the size, made without writing its bytes (a sparse file).
inline bool bigText(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("text\n") == 5 && file.resize(size);
}

// Writes data over path and gives it back the old access and modification times, as cp -p
// or tar would: in place (same inode) or renamed over (a new one). The size must not change.
inline bool replaceKeepingTimes(const QString& path, const QByteArray& data, bool inPlace)
{
    struct stat before;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &before) != 0 || before.st_size != data.size())
        return false;
    const QString written = inPlace ? path : path + QStringLiteral(".new");
    if (!write(written, data) || (!inPlace && ::rename(QFile::encodeName(written).constData(), name.constData()) != 0))
        return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

// Renames first and second over target by turns, as fast as it can, until destroyed.
class Swapper
{
public:
    Swapper(const QString& first, const QString& second, const QString& target)
        : m_thread([this, sources = std::make_pair(QFile::encodeName(first), QFile::encodeName(second)),
                    to = QFile::encodeName(target)] {
            const QByteArray spare = to + ".swap";
            for (bool odd = false; !m_stop.load(); odd = !odd) {
                const QByteArray& from = odd ? sources.second : sources.first;
                ::unlink(spare.constData());
                if (::link(from.constData(), spare.constData()) == 0)
                    ::rename(spare.constData(), to.constData());
            }
        })
    {
    }
    ~Swapper()
    {
        m_stop = true;
        m_thread.join();
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace HostilePictures

namespace HostilePictures {

// A field of /proc/self/status in KiB: "VmHWM:" the peak resident size since the last
// reset, "VmRSS:" the resident size now.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Makes the next peak the current size.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// How far the peak rose above the resident size while fn ran, in MiB.
template <typename Fn>
qint64 peakGrowthMiB(Fn fn)
{
    resetPeak();
    const qint64 before = statusKiB("VmRSS:");
    fn();
    return (statusKiB("VmHWM:") - before) / 1024;
}

} // namespace HostilePictures
