#include "common/PictureContainer.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QtEndian>

#include <cstring>
#include <limits>

#include <zlib.h>

namespace {

// Reads a span of the device front to back through one block; skips are seeks.
class PictureScan
{
public:
    PictureScan(QIODevice& device, qint64 start, qint64 length)
        : m_device(device)
        , m_at(start)
        , m_end(length < 0 ? device.size() : qMin(device.size(), start + length))
    {
    }

    bool atEnd() const { return m_at >= m_end; }
    qint64 left() const { return m_end - m_at; }
    qint64 at() const { return m_at; }

    // The CRC-32 of the next count bytes, read in blocks; false when the span ends first.
    bool crc(qint64 count, quint32* value)
    {
        quint32 running = *value;
        while (count > 0 && ensure()) {
            const int offset = int(m_at - m_blockAt);
            const int part = int(qMin<qint64>(count, m_block.size() - offset));
            running = quint32(::crc32(running, reinterpret_cast<const Bytef*>(m_block.constData() + offset), uInt(part)));
            m_at += part;
            count -= part;
        }
        *value = running;
        return count == 0;
    }

    // The next byte, or -1 at the end.
    int byte()
    {
        if (!ensure())
            return -1;
        return int(quint8(m_block.at(int(m_at++ - m_blockAt))));
    }

    // The next count bytes (a few hundred at most); fewer at the end.
    QByteArray take(int count)
    {
        QByteArray bytes;
        while (bytes.size() < count && ensure()) {
            const int offset = int(m_at - m_blockAt);
            const int part = qMin(count - bytes.size(), m_block.size() - offset);
            bytes.append(m_block.constData() + offset, part);
            m_at += part;
        }
        return bytes;
    }

    bool skip(qint64 count)
    {
        if (count < 0 || count > left()) {
            m_at = m_end;
            return false;
        }
        m_at += count;
        return true;
    }

    // Moves to the next byte of the value; false at the end.
    bool find(char value)
    {
        while (ensure()) {
            const int offset = int(m_at - m_blockAt);
            const void* found = memchr(m_block.constData() + offset, value, size_t(m_block.size() - offset));
            if (found) {
                m_at = m_blockAt + (static_cast<const char*>(found) - m_block.constData());
                return true;
            }
            m_at = m_blockAt + m_block.size();
        }
        return false;
    }

private:
    bool ensure()
    {
        if (m_at >= m_end)
            return false;
        if (m_at >= m_blockAt && m_at < m_blockAt + m_block.size())
            return true;
        if (!m_device.seek(m_at)) {
            m_at = m_end;
            return false;
        }
        m_block = m_device.read(qMin<qint64>(kBlock, m_end - m_at));
        m_blockAt = m_at;
        if (m_block.isEmpty()) {
            m_at = m_end;
            return false;
        }
        return true;
    }

    static constexpr qint64 kBlock = 64 * 1024;
    QIODevice& m_device;
    qint64 m_at;
    qint64 m_end;
    QByteArray m_block;
    qint64 m_blockAt = 0;
};

quint32 pictureBe32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

int pictureBe16(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

int pictureLe16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

PictureContainer::Cost pictureCost(PictureContainer::Verdict verdict)
{
    PictureContainer::Cost cost;
    cost.verdict = verdict;
    return cost;
}

QSize pictureSize(quint32 width, quint32 height)
{
    return QSize(int(qMin<quint32>(width, 0x7fffffff)), int(qMin<quint32>(height, 0x7fffffff)));
}

qint64 pictureArea(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

PictureContainer::Cost pictureRefused(const PictureContainer::Cost& walked, PictureContainer::Verdict verdict)
{
    PictureContainer::Cost cost = pictureCost(verdict);
    cost.elements = walked.elements;
    return cost;
}

quint32 pictureCrc32(const QByteArray& bytes)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// The bytes a zlib stream inflates to, counted up to just past limit; the output is dropped.
qint64 pictureInflated(const QByteArray& stream, qint64 limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    static thread_local Bytef sink[16 * 1024];
    qint64 total = 0;
    for (;;) {
        z.next_out = sink;
        z.avail_out = sizeof(sink);
        const int status = ::inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof(sink) - z.avail_out);
        if (status != Z_OK || total > limit || (z.avail_in == 0 && z.avail_out != 0))
            break;
    }
    inflateEnd(&z);
    return total;
}

// Where the compressed part of a kept chunk begins, or -1: a zTXt's text and an iCCP's
// profile after their name and method; an iTXt's text when its flag says so.
int pictureCompressedAt(const QByteArray& type, const QByteArray& body)
{
    const int name = body.left(80).indexOf('\0');
    if (name < 0)
        return -1;
    if (type == "zTXt" || type == "iCCP")
        return name + 2 <= body.size() ? name + 2 : -1;
    if (type != "iTXt" || name + 3 > body.size() || body.at(name + 1) == 0)
        return -1;
    const int language = body.indexOf('\0', name + 3);
    const int translated = language < 0 ? -1 : body.indexOf('\0', language + 1);
    return translated < 0 ? -1 : translated + 1;
}

bool pictureKeptChunk(const QByteArray& type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "iCCP" || type == "sPLT" || type == "eXIf";
}

// Ancillary chunks a PNG may hold once, with their fixed length (-1: of any length).
const QHash<QByteArray, int>& pictureOnceOnlyChunks()
{
    static const QHash<QByteArray, int> chunks{{"cHRM", 32}, {"gAMA", 4}, {"iCCP", -1}, {"sBIT", -1}, {"sRGB", 1},
                                               {"bKGD", -1}, {"hIST", -1}, {"tRNS", -1}, {"pHYs", 9}, {"tIME", 7},
                                               {"eXIf", -1}, {"oFFs", 9}, {"pCAL", -1}, {"sCAL", -1}};
    return chunks;
}

int pictureChannels(int colourType)
{
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    default:
        return 4;
    }
}

// The most image data a PNG of this header needs: its rows (a filter byte and the samples,
// in each pass when interlaced; *raw) deflated at worst. Encoders of fixed codes spend up to
// nine bits a byte, and some end a block at every row.
qint64 pictureDeflatedLimit(quint32 width, quint32 height, qint64 bitsPerPixel, bool interlaced, qint64* raw)
{
    *raw = 0;
    if (width > (1u << 24) || height > (1u << 24))
        return std::numeric_limits<qint64>::max(); // refused for its size
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 0, 1, 1}};
    qint64& bytes = *raw;
    qint64 rows = 0;
    const int count = interlaced ? 7 : 1;
    for (int n = 0; n < count; ++n) {
        const int* pass = interlaced ? passes[n] : whole[0];
        const qint64 columns = width > quint32(pass[0]) ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const qint64 lines = height > quint32(pass[1]) ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns == 0 || lines == 0)
            continue;
        bytes += lines * (1 + (columns * bitsPerPixel + 7) / 8);
        rows += lines;
    }
    return bytes + bytes / 8 + 8 * rows + 1024;
}

// What Qt holds for a PNG, per pixel: 16-bit samples stay 16-bit, and the premultiplied
// copy a smooth scale makes of them is as large; grey and palette pictures are held a byte
// a pixel and copied to four; an interlaced picture is read whole, then converted beside
// itself; other pictures are scaled row by row, or converted in place.
qint64 picturePngBytesPerPixel(int depth, int colourType, bool interlaced)
{
    if (depth == 16)
        return 16;
    if (colourType == 0 || colourType == 3)
        return 5;
    return interlaced ? 8 : 4;
}

// A GIF frame's LZW codes, taken as the decoder takes them: code lengths and the
// dictionary's growth, never a pixel. Each code costs one step, so the walk stays linear in
// the data. Codes no encoder writes (a first code that is no colour, a code past the next
// entry) are refused: from them on the decoder's strings can loop, and only a walk of each
// string would tell their length.
class GifCodes
{
public:
    // The most codes the decoder's dictionary holds.
    static constexpr int kCodes = 4096;
    // The largest minimum code size the decoder takes.
    static constexpr int kMaxMinimumSize = 12;

    explicit GifCodes(int minimumSize)
        : m_minimumSize(minimumSize)
        , m_clear(1 << minimumSize)
    {
        restart();
    }

    // false on a code no encoder writes. The decoder takes no code after the end code; the
    // rest of the frame's data is only read past.
    bool take(const QByteArray& block)
    {
        for (const char byte : block) {
            if (m_ended)
                break;
            m_bits |= quint32(quint8(byte)) << m_bitCount;
            m_bitCount += 8;
            while (m_bitCount >= m_size && !m_ended) {
                const int value = int(m_bits & ((1u << m_size) - 1));
                m_bits >>= m_size;
                m_bitCount -= m_size;
                if (!code(value))
                    return false;
            }
        }
        return true;
    }

    qint64 yielded() const { return m_yielded; }

private:
    void restart()
    {
        m_size = m_minimumSize + 1;
        m_sizeLimit = 2 * m_clear;
        m_next = m_clear + 2;
    }

    int length(int value) const { return value < m_clear ? 1 : m_lengths[value]; }

    bool code(int value)
    {
        if (value == m_clear) {
            if (!m_first)
                restart();
            m_first = true;
            return true;
        }
        if (value == m_clear + 1) {
            m_ended = true;
            return true;
        }
        if (m_first) {
            if (value > m_clear)
                return false;
            ++m_yielded;
            m_previous = value;
            m_first = false;
            return true;
        }
        // A code not yet in the dictionary is the one being made: the previous string and
        // its first colour.
        if (value < m_next)
            m_yielded += length(value);
        else if (value == m_next && m_next < kCodes)
            m_yielded += length(m_previous) + 1;
        else
            return false;
        if (m_next < kCodes) {
            m_lengths[m_next] = quint16(length(m_previous) + 1);
            if (++m_next >= m_sizeLimit && m_sizeLimit < kCodes) {
                m_sizeLimit *= 2;
                ++m_size;
            }
        }
        m_previous = value;
        return true;
    }

    const int m_minimumSize;
    const int m_clear;
    int m_size = 0;
    int m_sizeLimit = 0;
    int m_next = 0;
    int m_previous = 0;
    bool m_first = true;
    bool m_ended = false;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    qint64 m_yielded = 0;
    quint16 m_lengths[kCodes] = {};
};

} // namespace

PictureContainer::Cost PictureContainer::walk(QIODevice& device, const QByteArray& format, qint64 start, qint64 length)
{
    if (format == "png")
        return walkPng(device, start, length);
    if (format == "jpeg")
        return walkJpeg(device, start, length);
    if (format == "gif")
        return walkGif(device, start, length);
    // A bitmap holds its pixels as they are: its header is its cost.
    Cost cost = pictureCost(Fits);
    cost.frames = 1;
    return cost;
}

PictureContainer::Cost PictureContainer::walkPng(QIODevice& device, qint64 start, qint64 length)
{
    PictureScan scan(device, start, length);
    if (scan.take(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return pictureCost(Broken);
    Cost cost = pictureCost(Fits);
    cost.frames = 1;
    bool header = false;
    bool interlaced = false;
    int depth = 8;
    int colourType = 6;
    qint64 raw = 0;
    qint64 dataLimit = std::numeric_limits<qint64>::max();
    qint64 data = 0;
    int dataChunks = 0;
    bool dataEnded = false;
    int chunks = 0;
    int damaged = 0;
    QSet<QByteArray> seen;
    qint64 kept = 0;
    qint64 inflated = 0;
    qint64 readPast = 0; // ancillary bytes libpng reads and checks
    for (;;) {
        // A file cut short is walked as far as it goes; its decode tells it is damaged.
        const QByteArray head = scan.take(8);
        if (head.size() != 8 && header)
            break;
        if (head.size() != 8)
            return pictureRefused(cost, Broken);
        ++cost.elements;
        const quint32 size = pictureBe32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (size > 0x7fffffffu)
            return pictureRefused(cost, Broken);
        if (!header) {
            if (type != "IHDR" || size != 13)
                return pictureRefused(cost, Broken);
            const QByteArray ihdr = scan.take(13);
            if (ihdr.size() != 13)
                return pictureRefused(cost, Broken);
            const quint32 width = pictureBe32(ihdr, 0);
            const quint32 height = pictureBe32(ihdr, 4);
            cost.size = pictureSize(width, height);
            depth = quint8(ihdr.at(8));
            colourType = quint8(ihdr.at(9));
            interlaced = ihdr.at(12) != 0;
            dataLimit = pictureDeflatedLimit(width, height, pictureChannels(colourType) * depth, interlaced, &raw);
            header = true;
            scan.skip(4);
            continue;
        }
        if (type == "IEND")
            break;
        if (type == "IDAT") {
            // libpng inflates every byte of image data, past the last row too.
            data += size;
            if (data > dataLimit || ++dataChunks > kMaxPngChunks + data / kPngDataBytesPerChunk)
                return pictureRefused(cost, TooCostly);
            // Image data comes in one run; libpng warns of every piece after another chunk.
            if (dataEnded && ++damaged > kMaxPngDamagedChunks)
                return pictureRefused(cost, Broken);
            scan.skip(qint64(size) + 4);
            continue;
        }
        dataEnded = dataChunks > 0;
        if (++chunks > kMaxPngChunks)
            return pictureRefused(cost, TooCostly);
        // Lower case first: ancillary, not needed to draw the picture.
        if (type.at(0) < 'a' || type.at(0) > 'z') {
            scan.skip(qint64(size) + 4);
            continue;
        }
        bool sound = false;
        if (pictureKeptChunk(type)) {
            kept += size;
            if (kept > kMaxPngKeptBytes)
                return pictureRefused(cost, TooCostly);
            const QByteArray body = scan.take(int(size));
            const QByteArray crc = scan.take(4);
            if (crc.size() != 4)
                break;
            sound = pictureCrc32(type + body) == pictureBe32(crc, 0);
            if (type == "iCCP" && seen.contains(type))
                return pictureRefused(cost, Broken);
            const int compressedAt = pictureCompressedAt(type, body);
            if (compressedAt >= 0) {
                inflated += pictureInflated(body.mid(compressedAt), kMaxPngInflatedBytes - inflated);
                if (inflated > kMaxPngInflatedBytes)
                    return pictureRefused(cost, TooCostly);
            }
        } else {
            // Read past by libpng, its CRC checked: animation frames, private data.
            readPast += size;
            quint32 crc = pictureCrc32(type);
            if (!scan.crc(size, &crc))
                break;
            const QByteArray stored = scan.take(4);
            if (stored.size() != 4)
                break;
            sound = crc == pictureBe32(stored, 0);
        }
        const int fixedSize = pictureOnceOnlyChunks().value(type, -2);
        const bool again = fixedSize != -2 && seen.contains(type);
        const bool misfit = fixedSize >= 0 && quint32(fixedSize) != size;
        seen.insert(type);
        if ((again || misfit || !sound) && ++damaged > kMaxPngDamagedChunks)
            return pictureRefused(cost, Broken);
    }
    const qint64 held = pictureArea(cost.size) * picturePngBytesPerPixel(depth, colourType, interlaced);
    // Pictures held whole beside a copy also hold the decoder's rows and tables.
    cost.decodeBytes = decodeBytes(held, pictureArea(cost.size));
    cost.work = data + raw + held + kept + inflated + readPast;
    return cost;
}

PictureContainer::Cost PictureContainer::walkJpeg(QIODevice& device, qint64 start, qint64 length)
{
    PictureScan scan(device, start, length);
    if (scan.byte() != 0xff || scan.byte() != 0xd8)
        return pictureCost(Broken);
    Cost cost = pictureCost(Fits);
    cost.frames = 1;
    bool progressive = false;
    int scans = 0;
    QByteArray frame; // the SOF segment
    int marker = -1;  // found at the end of a scan's data
    for (;;) {
        if (marker < 0) {
            const int mark = scan.byte();
            if (mark < 0)
                break; // libjpeg ends a file cut short as if it were whole
            // Stray bytes before a marker are skipped, as libjpeg does.
            if (mark != 0xff && !(scan.find(char(0xff)) && scan.skip(1)))
                break;
            marker = scan.byte();
            while (marker == 0xff)
                marker = scan.byte();
        }
        const int current = marker;
        marker = -1;
        if (current < 0 || current == 0xd9)
            break;
        // A stuffed zero is no marker: libjpeg drops the pair and looks on for one.
        if (current == 0x00)
            continue;
        if (++cost.elements > kMaxJpegSegments)
            return pictureRefused(cost, TooCostly);
        if (current == 0x01 || (current >= 0xd0 && current <= 0xd7))
            continue; // no length
        const QByteArray lengthBytes = scan.take(2);
        if (lengthBytes.size() != 2 || pictureBe16(lengthBytes, 0) < 2)
            return pictureRefused(cost, Broken);
        const int segment = pictureBe16(lengthBytes, 0) - 2;
        const bool isFrame = current >= 0xc0 && current <= 0xcf && current != 0xc4 && current != 0xc8 && current != 0xcc;
        if (isFrame && frame.isEmpty()) {
            frame = scan.take(segment);
            if (frame.size() != segment || segment < 6)
                return pictureRefused(cost, Broken);
            progressive = current == 0xc2 || current == 0xc6 || current == 0xca || current == 0xce;
            continue;
        }
        if (!scan.skip(segment))
            return pictureRefused(cost, Broken);
        if (current != 0xda)
            continue;
        if (++scans > kMaxJpegScans)
            return pictureRefused(cost, TooCostly);
        // Entropy-coded data runs to the next marker that is not a stuffed zero or a restart.
        while (marker < 0 && scan.find(char(0xff))) {
            scan.skip(1);
            int next = scan.byte();
            while (next == 0xff)
                next = scan.byte();
            if (next < 0)
                break;
            if (next != 0x00 && (next < 0xd0 || next > 0xd7))
                marker = next;
        }
        if (marker < 0)
            break;
    }
    if (frame.isEmpty())
        return pictureRefused(cost, Broken);
    cost.size = QSize(pictureBe16(frame, 3), pictureBe16(frame, 1));
    const int components = quint8(frame.at(5));
    if (components < 1 || frame.size() < 6 + 3 * components || cost.size.isEmpty())
        return pictureRefused(cost, Broken);
    int hMax = 1;
    int vMax = 1;
    for (int c = 0; c < components; ++c) {
        const int sampling = quint8(frame.at(7 + 3 * c));
        if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4)
            return pictureRefused(cost, Broken);
        hMax = qMax(hMax, sampling >> 4);
        vMax = qMax(vMax, sampling & 15);
    }
    cost.decodeBytes = pictureArea(cost.size) * 4;
    // Every scan passes over the coefficients of the blocks it holds: 64 of two bytes for
    // each block of each component. A progressive or many-scan picture keeps them all until
    // its last scan.
    qint64 coefficients = 0;
    for (int c = 0; c < components; ++c) {
        const int sampling = quint8(frame.at(7 + 3 * c));
        const int h = sampling >> 4;
        const int v = sampling & 15;
        const qint64 width = (qint64(cost.size.width()) * h + hMax - 1) / hMax;
        const qint64 height = (qint64(cost.size.height()) * v + vMax - 1) / vMax;
        const qint64 across = ((width + 7) / 8 + h - 1) / h * h;
        const qint64 down = ((height + 7) / 8 + v - 1) / v * v;
        coefficients += across * down * 64 * 2;
    }
    if (progressive || scans > 1)
        cost.decodeBytes += coefficients;
    cost.work = scan.at() - start + pictureArea(cost.size) * 4 + coefficients * qMax(1, scans);
    return cost;
}

PictureContainer::Cost PictureContainer::walkGif(QIODevice& device, qint64 start, qint64 length)
{
    PictureScan scan(device, start, length);
    const QByteArray head = scan.take(13);
    if (head.size() != 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return pictureCost(Broken);
    const QSize canvas(pictureLe16(head, 6), pictureLe16(head, 8));
    const auto skipBlocks = [&scan]() {
        for (int size = scan.byte(); size > 0; size = scan.byte())
            scan.skip(size);
    };
    if (quint8(head.at(10)) & 0x80)
        scan.skip(3LL << ((quint8(head.at(10)) & 7) + 1));
    Cost cost = pictureCost(Fits);
    cost.size = canvas;
    qint64 work = 0;
    for (int block = scan.byte(); block >= 0 && block != 0x3b; block = scan.byte()) {
        ++cost.elements;
        if (block == 0x21) {
            scan.byte(); // label
            skipBlocks();
        } else if (block == 0x2c) {
            const QByteArray image = scan.take(9);
            if (image.size() != 9)
                break;
            const QSize area(pictureLe16(image, 4), pictureLe16(image, 6));
            // A frame larger than the canvas is worked through whole, though clipped.
            cost.size = cost.size.expandedTo(area);
            work += qMax(pictureArea(canvas), pictureArea(area));
            ++cost.frames;
            if (work > kMaxGifWorkPixels)
                return pictureRefused(cost, TooCostly);
            if (quint8(image.at(8)) & 0x80)
                scan.skip(3LL << ((quint8(image.at(8)) & 7) + 1));
            const int minimumSize = scan.byte();
            if (minimumSize < 0)
                break;
            if (minimumSize > GifCodes::kMaxMinimumSize)
                return pictureRefused(cost, Broken);
            // What the codes yield past the frame's area is work for nothing; an encoder's
            // codes never yield it.
            const qint64 most = pictureArea(area) + kGifSurplusPixels;
            GifCodes codes(minimumSize);
            for (int size = scan.byte(); size > 0; size = scan.byte()) {
                if (!codes.take(scan.take(size)) || codes.yielded() > most)
                    return pictureRefused(cost, Broken);
            }
            work += qMax<qint64>(0, codes.yielded() - pictureArea(area));
        } else {
            break; // the decoder stops here too
        }
    }
    if (cost.frames == 0)
        return pictureRefused(cost, Broken);
    cost.decodeBytes = pictureArea(cost.size) * 4;
    // A still is the first frame, on the whole canvas.
    cost.work = scan.at() - start + pictureArea(cost.size) * 4;
    return cost;
}
