#pragma once

// Compressed answers made on the fly, and the process's peak memory around a call, for
// tests of readers that must not let a small compressed answer swell without bound.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <zlib.h>

// head, then tail repeated times, as one gzip stream.
inline QByteArray gzipped(const QByteArray& head, const QByteArray& tail = QByteArray(), int times = 0)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    char chunk[64 * 1024];
    for (int i = -1; i < times; ++i) {
        const QByteArray& data = i < 0 ? head : tail;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = static_cast<uInt>(data.size());
        const int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof(chunk);
            deflate(&stream, flush);
            out.append(chunk, static_cast<int>(sizeof(chunk) - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A readable JSON answer that inflates to 256 MiB more: its head, then spaces. About 260 KB
// on the wire; made once per test program.
inline QByteArray gzipBomb(const QByteArray& head)
{
    static const QByteArray spaces(1024 * 1024, ' ');
    return gzipped(head, spaces, 256);
}

// A readable JSON answer that, sent in 64 KiB pieces kDripPauseMs apart, runs well past a
// time-out of kHeldAnswerTimeoutMs while never pausing that long.
constexpr int kDripPauseMs = 400;
inline QByteArray dripBody(const QByteArray& head)
{
    return head + QByteArray(10 * 64 * 1024 - head.size(), ' ');
}

// The growth of the process's peak resident memory from construction on, in bytes; -1 where
// the kernel does not let the peak be reset.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_valid = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        m_start = field("VmRSS");
    }

    qint64 growth() const
    {
        const qint64 peak = field("VmHWM");
        return m_valid && peak >= 0 && m_start >= 0 ? peak - m_start : -1;
    }

private:
    static qint64 field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
    }

    bool m_valid = false;
    qint64 m_start = -1;
};

// What a bounded reader may add to the peak for one refused answer: the answer limit, held
// and copied once, with room for the sanitizer's quarantine.
constexpr qint64 kBoundedAnswerPeak = 160 * 1024 * 1024;

// A long text of Han characters that compresses poorly, as a real long text does: a repeated
// one is refused as a bomb on the way in and never reaches the reader.
inline QString uncompressibleText(const QString& head, int chars)
{
    QString text = head;
    text.reserve(chars);
    quint32 state = 7;
    while (text.size() < chars) {
        state = state * 1103515245u + 12345u;
        text += QChar(0x4E00 + (state >> 16) % 0x5000);
    }
    return text;
}
