#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The body of one answer as it arrives, held to a size limit: the bytes on the wire and,
// for a compressed answer, the bytes it inflates to. Past the limit nothing more is kept
// and the answer is refused, so a small compressed answer cannot swell into gigabytes.
// With a sink the body is not held: each piece (inflated, at most 64 KiB) goes to the sink
// as it comes, and a piece that would pass the limit is never handed on.
class CAnswerBuffer
{
public:
    // Takes a piece of the body; false stops the answer (it is refused).
    using Sink = std::function<bool(const char* data, qint64 size)>;

    CAnswerBuffer();
    ~CAnswerBuffer();
    CAnswerBuffer(const CAnswerBuffer&) = delete;
    CAnswerBuffer& operator=(const CAnswerBuffer&) = delete;

    // A new answer: the limit in bytes and the answer's Content-Encoding.
    void start(qint64 limit, const QByteArray& contentEncoding);
    // From now on pieces go to sink instead of the body; an empty sink holds them again.
    void setSink(const Sink& sink);
    // A compressed answer is refused once it inflates past floor bytes and past ratio times
    // the bytes that came on the wire (0: no such bound). Kept for later answers.
    void setInflationBound(int ratio, qint64 floor);
    // The length the answer announced; false (refused) when it is over the limit.
    bool expectLength(qint64 length);
    // False once the answer is refused (too large, or not decompressible).
    bool append(const QByteArray& raw);
    // Called at the end of a complete answer: false when a compressed one stopped midway.
    bool finish();

    bool isRefused() const;
    bool isTooLarge() const;
    // Why the answer was refused.
    QString reason() const;
    QByteArray takeBody();
    // Bytes of the body held now.
    qint64 held() const { return m_body.size(); }

    // Pieces inflated so far, by the thread that inflated them: answers of sessions are
    // inflated off the GUI thread.
    struct InflateCounts
    {
        qint64 onGuiThread = 0;
        qint64 offGuiThread = 0;
    };
    static InflateCounts inflateCounts();

private:
    bool inflate(const QByteArray& raw);
    bool deliver(const char* data, qint64 size);
    void refuse(bool tooLarge, const QString& reason);

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    Sink m_sink;
    QByteArray m_body;
    qint64 m_nLimit = 0;
    qint64 m_nRaw = 0;
    qint64 m_nBody = 0;
    int m_nInflationRatio = 0;
    qint64 m_nInflationFloor = 0;
    bool m_bRefused = false;
    bool m_bTooLarge = false;
    QString m_reason;
};
