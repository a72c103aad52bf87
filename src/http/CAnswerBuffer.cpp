/*
 * Collects one answer's body piece by piece, inflating it when its encoding asks for that, and
 * stops at the first broken bound. start() resets the state and picks the inflater; append()
 * counts wire bytes and passes them, through inflate() if compressed, to deliver(), which checks
 * the output before holding it or giving it to the sink. Any failure ends in refuse(), which lasts
 * until the next start(). Only the two inflation counters are atomic, so calls on one object must
 * not overlap.
 */
#include "http/CAnswerBuffer.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

#include <zlib.h>

namespace {

std::atomic<qint64> s_inflatedOnGui{0};
std::atomic<qint64> s_inflatedOffGui{0};

} // namespace

struct CAnswerBuffer::Inflater
{
    // Zeroed because inflateInit2 reads the allocator fields: null there selects zlib's own.
    z_stream stream{};
    bool raw = false;
    bool begun = false;
    bool ended = false;

    explicit Inflater(bool rawDeflate) : raw(rawDeflate)
    {
        // 32 more window bits: zlib tells gzip from zlib by the header.
        inflateInit2(&stream, raw ? -MAX_WBITS : MAX_WBITS + 32);
    }
    ~Inflater() { inflateEnd(&stream); }
};

CAnswerBuffer::CAnswerBuffer() = default;

// Defined here, where Inflater is complete, as unique_ptr needs that to delete it.
CAnswerBuffer::~CAnswerBuffer() = default;

void CAnswerBuffer::start(qint64 limit, const QByteArray& contentEncoding)
{
    m_inflater.reset();
    m_body.clear();
    m_nLimit = limit;
    m_nRaw = 0;
    m_nBody = 0;
    m_bRefused = false;
    m_bTooLarge = false;
    m_reason.clear();
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return;
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")
        m_inflater.reset(new Inflater(false));
    else
        refuse(false, QStringLiteral("answer in an unknown encoding: ") + QString::fromLatin1(encoding));
}

void CAnswerBuffer::setSink(const Sink& sink)
{
    m_sink = sink;
}

void CAnswerBuffer::setInflationBound(int ratio, qint64 floor)
{
    m_nInflationRatio = ratio;
    m_nInflationFloor = floor;
}

bool CAnswerBuffer::expectLength(qint64 length)
{
    // The announced length counts wire bytes, so a compressed answer that passes here can still be
    // refused while inflating.
    if (!m_bRefused && length > m_nLimit)
        refuse(true, QStringLiteral("answer larger than %1 bytes").arg(m_nLimit));
    return !m_bRefused;
}

bool CAnswerBuffer::append(const QByteArray& raw)
{
    if (m_bRefused || raw.isEmpty())
        return !m_bRefused;
    m_nRaw += raw.size();
    if (m_nRaw > m_nLimit) {
        refuse(true, QStringLiteral("answer larger than %1 bytes").arg(m_nLimit));
        return false;
    }
    if (m_inflater)
        return inflate(raw);
    return deliver(raw.constData(), raw.size());
}

bool CAnswerBuffer::deliver(const char* data, qint64 size)
{
    if (m_nBody + size > m_nLimit) {
        refuse(true, QStringLiteral("answer inflates to more than %1 bytes").arg(m_nLimit));
        return false;
    }
    const qint64 inflated = m_nBody + size;
    // Dividing avoids an overflowing product but rounds down: with ratio 100, floor 1000 and 50
    // wire bytes, 5099 inflated bytes pass (50 is not above 50) and 5100 are refused. m_nRaw
    // already includes the whole piece being inflated.
    if (m_inflater && m_nInflationRatio > 0 && inflated > m_nInflationFloor
        && inflated / m_nInflationRatio > m_nRaw) {
        refuse(true, QStringLiteral("answer inflates to more than %1 times its size").arg(m_nInflationRatio));
        return false;
    }
    m_nBody += size;
    if (!m_sink) {
        m_body.append(data, static_cast<int>(size));
        return true;
    }
    if (m_sink(data, size))
        return true;
    refuse(false, QStringLiteral("answer not taken"));
    return false;
}

CAnswerBuffer::InflateCounts CAnswerBuffer::inflateCounts()
{
    InflateCounts counts;
    counts.onGuiThread = s_inflatedOnGui.load(std::memory_order_relaxed);
    counts.offGuiThread = s_inflatedOffGui.load(std::memory_order_relaxed);
    return counts;
}

bool CAnswerBuffer::inflate(const QByteArray& raw)
{
    const QCoreApplication* app = QCoreApplication::instance();
    (app && QThread::currentThread() == app->thread() ? s_inflatedOnGui : s_inflatedOffGui)
        .fetch_add(1, std::memory_order_relaxed);
    Inflater& z = *m_inflater;
    if (z.ended)
        return true;
    z_stream& stream = z.stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = static_cast<uInt>(raw.size());
    char chunk[64 * 1024];
    while (stream.avail_in > 0) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        const int result = ::inflate(&stream, Z_NO_FLUSH);
        // Starting over replays only this piece, so it is allowed only before any inflate call has
        // succeeded. The reset destroys what z and stream refer to, hence the immediate return.
        if (result == Z_DATA_ERROR && !z.begun && !z.raw) {
            // "deflate" sent without its zlib header.
            m_inflater.reset(new Inflater(true));
            return inflate(raw);
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            refuse(false, QStringLiteral("answer cannot be decompressed"));
            return false;
        }
        z.begun = true;
        const qint64 produced = static_cast<qint64>(sizeof(chunk) - stream.avail_out);
        // A failed deliver() has freed the inflater through refuse(), so neither z nor stream may
        // be touched afterwards.
        if (produced > 0 && !deliver(chunk, produced))
            return false;
        if (result == Z_STREAM_END) {
            z.ended = true;
            break;
        }
        if (result == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}

bool CAnswerBuffer::finish()
{
    if (m_bRefused)
        return false;
    // An empty body passes even when an encoding was named, since no stream was begun.
    if (m_inflater && m_nRaw > 0 && !m_inflater->ended) {
        refuse(false, QStringLiteral("compressed answer cut short"));
        return false;
    }
    return true;
}

bool CAnswerBuffer::isRefused() const
{
    return m_bRefused;
}

bool CAnswerBuffer::isTooLarge() const
{
    return m_bTooLarge;
}

QString CAnswerBuffer::reason() const
{
    return m_reason;
}

QByteArray CAnswerBuffer::takeBody()
{
    // m_nBody is not lowered, so bytes already taken still count towards the limit.
    QByteArray body = m_body;
    m_body.clear();
    return body;
}

// Dropping the inflater makes the buffer look like one for a plain answer; the m_bRefused check in
// append() keeps later compressed bytes from being delivered as they are.
void CAnswerBuffer::refuse(bool tooLarge, const QString& reason)
{
    m_bRefused = true;
    m_bTooLarge = tooLarge;
    m_reason = reason;
    m_body.clear();
    m_inflater.reset();
}
