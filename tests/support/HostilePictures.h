#pragma once

// Pictures and files a peer or the service could send to hurt a reader, made at run time
// (small on disk, huge or endless when decoded or read) so no large file is committed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <sys/stat.h>
#include <sys/types.h>

namespace HostilePictures {

namespace detail {

// Deflate (fixed codes) of count zero bytes: one literal, then back-references of 258.
class ZeroDeflater
{
public:
    QByteArray zlib(qint64 count)
    {
        m_out = QByteArray("\x78\x01", 2);
        bits(1, 1);
        bits(1, 2);
        if (count > 0) {
            code(0x30, 8); // literal 0
            qint64 left = count - 1;
            for (; left >= 258; left -= 258) {
                code(0xC5, 8); // length 258
                code(0, 5);    // distance 1
            }
            for (; left > 0; --left)
                code(0x30, 8);
        }
        code(0, 7); // end of block
        if (m_used > 0)
            m_out.append(char(m_byte));
        const quint32 adler = (quint32(count % 65521) << 16) | 1u;
        m_out.append(char(adler >> 24)).append(char(adler >> 16)).append(char(adler >> 8)).append(char(adler));
        return m_out;
    }

private:
    void bits(quint32 value, int count)
    {
        for (int n = 0; n < count; ++n)
            put((value >> n) & 1u);
    }
    // Huffman codes go most significant bit first.
    void code(quint32 value, int count)
    {
        for (int n = count - 1; n >= 0; --n)
            put((value >> n) & 1u);
    }
    void put(quint32 bit)
    {
        m_byte |= quint8(bit << m_used);
        if (++m_used == 8) {
            m_out.append(char(m_byte));
            m_byte = 0;
            m_used = 0;
        }
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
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

// A GIF whose canvas is width x height, with frames 1x1 frames (a delay of 1/100 s each).
inline QByteArray gif(int width, int height, int frames)
{
    QByteArray data("GIF89a");
    data += detail::le16(width) + detail::le16(height);
    data.append(char(0x80)).append(char(0)).append(char(0)); // two-colour table
    data += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    for (int n = 0; n < frames; ++n) {
        data += QByteArray("\x21\xf9\x04\x00\x01\x00\x00\x00", 8);
        data += QByteArray("\x2c", 1) + detail::le16(0) + detail::le16(0) + detail::le16(1) + detail::le16(1);
        data += QByteArray("\x00\x02\x02\x44\x01\x00", 6);
    }
    data += QByteArray("\x3b", 1);
    return data;
}

inline bool write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The hostile files in folder, by name; each name tells what it is.
inline QStringList make(const QString& folder)
{
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    const QByteArray sound = png(64, 64);
    write(dir + QStringLiteral("huge.png"), png(16000, 16000));
    write(dir + QStringLiteral("huge.gif"), gif(16000, 16000, 1));
    write(dir + QStringLiteral("frames.gif"), gif(16, 16, 5000));
    write(dir + QStringLiteral("truncated.png"), sound.left(sound.size() / 2));
    write(dir + QStringLiteral("text.png"), "this is no picture\n");
    QFile::remove(dir + QStringLiteral("zero.png"));
    QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("zero.png"));
    QFile::remove(dir + QStringLiteral("fifo.png"));
    ::mkfifo(QFile::encodeName(dir + QStringLiteral("fifo.png")).constData(), 0600);
    return {QStringLiteral("huge.png"), QStringLiteral("huge.gif"), QStringLiteral("frames.gif"),
            QStringLiteral("truncated.png"), QStringLiteral("text.png"), QStringLiteral("zero.png"),
            QStringLiteral("fifo.png")};
}

// A text file of the size, made without writing its bytes (a sparse file).
inline bool bigText(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("text\n") == 5 && file.resize(size);
}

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
