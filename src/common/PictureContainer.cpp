#include "common/PictureContainer.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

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
    int profiles = 0;
    qint64 ancillary = 0;
    qint64 compressed = 0;
    for (;;) {
        // A file cut short is walked as far as it goes; its decode tells it is damaged.
        const QByteArray head = scan.take(8);
        if (head.size() != 8 && header)
            break;
        if (head.size() != 8)
            return pictureCost(Broken);
        const quint32 size = pictureBe32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (size > 0x7fffffffu)
            return pictureCost(Broken);
        if (!header) {
            if (type != "IHDR" || size != 13)
                return pictureCost(Broken);
            const QByteArray ihdr = scan.take(13);
            if (ihdr.size() != 13)
                return pictureCost(Broken);
            cost.size = pictureSize(pictureBe32(ihdr, 0), pictureBe32(ihdr, 4));
            depth = quint8(ihdr.at(8));
            interlaced = ihdr.at(12) != 0;
            header = true;
            scan.skip(4);
            continue;
        }
        if (type == "IEND")
            break;
        // Lower case first: ancillary, not needed to draw the picture.
        if (type.at(0) >= 'a' && type.at(0) <= 'z') {
            ancillary += size;
            if (type == "zTXt") {
                compressed += size;
            } else if (type == "iTXt") {
                // Keyword (up to 79 bytes), its end, then the compression flag.
                const QByteArray text = scan.take(int(qMin<quint32>(size, 81)));
                const int end = text.indexOf('\0');
                if (end >= 0 && end + 1 < text.size() && text.at(end + 1) != 0)
                    compressed += size;
                scan.skip(size - text.size() + 4);
                if (ancillary > kMaxPngAncillaryBytes || compressed > kMaxPngCompressedTextBytes)
                    return pictureCost(TooCostly);
                continue;
            } else if (type == "iCCP" && ++profiles > 1) {
                return pictureCost(Broken);
            }
            if (ancillary > kMaxPngAncillaryBytes || compressed > kMaxPngCompressedTextBytes)
                return pictureCost(TooCostly);
        }
        scan.skip(qint64(size) + 4);
    }
    // Qt holds 16-bit samples as 16-bit; an interlaced picture is read whole before it is
    // scaled, beside the scaled copy.
    cost.decodeBytes = pictureArea(cost.size) * (depth == 16 ? 8 : 4) * (interlaced ? 2 : 1);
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
        if (current == 0x01 || (current >= 0xd0 && current <= 0xd7))
            continue; // no length
        const QByteArray lengthBytes = scan.take(2);
        if (lengthBytes.size() != 2 || pictureBe16(lengthBytes, 0) < 2)
            return pictureCost(Broken);
        const int segment = pictureBe16(lengthBytes, 0) - 2;
        const bool isFrame = current >= 0xc0 && current <= 0xcf && current != 0xc4 && current != 0xc8 && current != 0xcc;
        if (isFrame && frame.isEmpty()) {
            frame = scan.take(segment);
            if (frame.size() != segment || segment < 6)
                return pictureCost(Broken);
            progressive = current == 0xc2 || current == 0xc6 || current == 0xca || current == 0xce;
            continue;
        }
        if (!scan.skip(segment))
            return pictureCost(Broken);
        if (current != 0xda)
            continue;
        if (++scans > kMaxJpegScans)
            return pictureCost(TooCostly);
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
        return pictureCost(Broken);
    cost.size = QSize(pictureBe16(frame, 3), pictureBe16(frame, 1));
    const int components = quint8(frame.at(5));
    if (components < 1 || frame.size() < 6 + 3 * components || cost.size.isEmpty())
        return pictureCost(Broken);
    int hMax = 1;
    int vMax = 1;
    for (int c = 0; c < components; ++c) {
        const int sampling = quint8(frame.at(7 + 3 * c));
        if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4)
            return pictureCost(Broken);
        hMax = qMax(hMax, sampling >> 4);
        vMax = qMax(vMax, sampling & 15);
    }
    cost.decodeBytes = pictureArea(cost.size) * 4;
    // A progressive or many-scan picture keeps every coefficient of every block until its
    // last scan: 64 of two bytes for each block of each component.
    if (progressive || scans > 1) {
        for (int c = 0; c < components; ++c) {
            const int sampling = quint8(frame.at(7 + 3 * c));
            const int h = sampling >> 4;
            const int v = sampling & 15;
            const qint64 width = (qint64(cost.size.width()) * h + hMax - 1) / hMax;
            const qint64 height = (qint64(cost.size.height()) * v + vMax - 1) / vMax;
            const qint64 across = ((width + 7) / 8 + h - 1) / h * h;
            const qint64 down = ((height + 7) / 8 + v - 1) / v * v;
            cost.decodeBytes += across * down * 64 * 2;
        }
    }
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
                return pictureCost(TooCostly);
            if (quint8(image.at(8)) & 0x80)
                scan.skip(3LL << ((quint8(image.at(8)) & 7) + 1));
            scan.byte(); // code size
            skipBlocks();
        } else {
            break; // the decoder stops here too
        }
    }
    if (cost.frames == 0)
        return pictureCost(Broken);
    cost.decodeBytes = pictureArea(cost.size) * 4;
    return cost;
}
