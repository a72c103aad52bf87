#pragma once

#include "http/AnswerGate.h"
#include "http/CAnswerBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CAnswerReply;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Reads the answer of one network call as it arrives, under the transport's bounds: the
// network layer keeps little ahead of what is read, the body is held to a size limit on
// the wire and inflated (within OutsideBounds::kAnswerInflationRatio but for streams), and
// a call may have a deadline for its whole run. An answer over
// the limit or past its deadline ends at once (its reply is aborted) and reads as a failure
// that says why. Every reader of outside answers sends through here, so no answer is
// inflated or buffered by the network layer without a bound. Runs in the thread of the
// manager the call is sent on. On the GUI thread it only hands raw pieces on: the answer
// gate's threads inflate and hold the body (but for streams, whose sink runs here).
class CAnswerReader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DEFAULT_LIMIT = 32 * 1024 * 1024;
    static constexpr qint64 READ_BUFFER = 256 * 1024;
    // Largest file a download of unknown size writes to disk (never held in memory).
    static constexpr qint64 FILE_LIMIT = 1024LL * 1024 * 1024;
    // A download of a user's file that swells past these (boundInflation) is a bomb, not a
    // document.
    static constexpr int FILE_INFLATION_RATIO = 100;
    static constexpr qint64 FILE_INFLATION_FLOOR = 64 * 1024 * 1024;

    // A deadline of 0 or less leaves the end of the call to the caller.
    static QNetworkReply* get(QNetworkAccessManager* manager, const QNetworkRequest& request,
                              qint64 limit = DEFAULT_LIMIT, int deadlineMs = 0);
    static QNetworkReply* post(QNetworkAccessManager* manager, const QNetworkRequest& request,
                               const QByteArray& body, qint64 limit = DEFAULT_LIMIT, int deadlineMs = 0);
    // Any verb, with a form-data body or none (the reply takes the body over).
    static QNetworkReply* send(QNetworkAccessManager* manager, const QNetworkRequest& request,
                               const QByteArray& verb, QHttpMultiPart* multiPart, qint64 limit = DEFAULT_LIMIT);

    // A download: the body is not held but handed to sink in pieces as it arrives (inflated,
    // when the server compresses it anyway, though identity is asked for), once the headers
    // are known. The limit holds for the body on the wire and inflated: an answer that
    // announces more is refused before a byte of it is read, and the piece that would pass
    // it is never handed on; then, or when the sink returns false, the reply is aborted at
    // once. The rest of the body is handed on before the caller's finished slots run. The
    // sink gets the reply (its headers are known by then) and a piece of the body. A stream
    // that brings nothing for STREAM_STALL_MS is aborted (OperationCanceledError, not a
    // refusal), so a connection lost without an end still ends it; the callers check a body
    // against its announced length.
    using Sink = std::function<bool(QNetworkReply* reply, const char* data, qint64 size)>;
    static QNetworkReply* stream(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                 qint64 limit, const Sink& sink);
    // For a reply sent through here: a compressed answer is refused once it inflates past
    // floor bytes and past ratio times its size on the wire.
    static void boundInflation(QNetworkReply* reply, int ratio, qint64 floor);
    // Why the answer of a reply sent through here was refused (too large, not
    // decompressible, cut inside its compression, not taken by the sink); empty when it
    // was not refused. For a finished stream the rest of the body is handed on first, so a
    // slot that ran before the reader's own (the manager's finished) sees the whole answer.
    // Of an answer that is not streamed, only what the gate's threads found so far: its
    // answer (answerLater) is the whole verdict.
    static QString refusal(QNetworkReply* reply);

    // How long a stream may bring nothing (headers or body) before it is ended.
    static constexpr int STREAM_STALL_MS = 60000;
    // Tests shorten it; 0 or less restores STREAM_STALL_MS. Taken by streams started later.
    static void setStreamStallMs(int milliseconds);

    // The answer of a finished reply sent through here: status, headers and error of the
    // reply, the body read within the limit and inflated; a refused answer or one past its
    // deadline carries an error that says why and no body. It is made without work in
    // proportion to the body on the GUI thread: the body is inflated and, when it reads as
    // JSON, parsed by the answer gate (AnswerGate::Document) on the gate's threads, and done
    // gets the answer (parent, not null, owns it) on the reply's thread. On another thread the
    // answer is made in place and done runs before this returns. The reply must live until
    // then; done never runs once parent is destroyed.
    // The document is cut to the gate's default bounds but for fields (AnswerGate::fieldsOf).
    using Done = std::function<void(CAnswerReply* answer)>;
    static void answerLater(QNetworkReply* reply, QObject* parent, const Done& done,
                            const AnswerGate::Fields* fields = nullptr);
    // The same for a reply its caller is done with: the reply is released (deleteLater) just
    // before done runs, or once owner is destroyed first. A caller that drops the reply itself
    // (a newer call) drops its answer too, unless done is on its way already.
    static void answerAndRelease(QNetworkReply* reply, QObject* owner, const Done& done);
    // Answers asked for whose done has not run and whose reply still lives.
    static int answersAwaited();
    // Bytes the answers at the gate hold (inflated, until parsed), the most they held at once,
    // and the pieces that waited for room (OutsideBounds::kAnswerBytesAtOnce).
    struct GateCounts
    {
        qint64 held = 0;
        qint64 peak = 0;
        qint64 waits = 0;
    };
    static GateCounts gateCounts();
    // Whether the answer of reply waits for the gate (room for its bytes, or its threads), not
    // for the server.
    static bool waitsForRoom(QNetworkReply* reply);
    // Starts the peak and the waits afresh (from what is held now).
    static void resetGatePeak();

private:
    struct Inflow;
    struct Outcome;

    CAnswerReader(QNetworkReply* reply, qint64 limit, int deadlineMs, bool bStream = false);
    ~CAnswerReader() override;
    static QNetworkRequest prepared(const QNetworkRequest& request);
    static CAnswerReader* of(QNetworkReply* reply);

    // Starts reading once the headers are known; false when the answer is refused.
    bool begin(bool bFinished);
    void read();
    // Hands what the reply holds to the inflow, no more than it keeps ahead; once the answer
    // is to be made and all is handed on, its end too.
    void pump();
    // Ends a refused answer: logged once, its reply aborted.
    void stop();
    void expire();
    void stall();
    // A streamed answer's end: the rest handed on, a compressed body checked complete.
    void drain();
    void ended(Outcome& outcome);
    CAnswerReply* made(Outcome& outcome, QObject* parent) const;

    QNetworkReply* m_reply;
    qint64 m_nLimit;
    int m_nDeadlineMs;
    QTimer m_deadline;
    // The answer's buffer, fed from here and worked on the gate's threads (in place for
    // streams, whose sink runs here, and off the GUI thread).
    std::shared_ptr<Inflow> m_inflow;
    CAnswerBuffer::Sink m_sink;   // the stream's sink, bound to the reply
    bool m_bBegun = false;
    bool m_bExpired = false;
    bool m_bDrained = false;
    bool m_bStopped = false;
    // answerLater: the answer is wanted, and its end has gone to the inflow.
    bool m_bEnding = false;
    bool m_bEndSent = false;
    // Bytes handed to the inflow that no task was started for yet, and all it was handed.
    qint64 m_nHeld = 0;
    qint64 m_nRead = 0;
    static constexpr qint64 HAND_ON = 64 * 1024;
    const AnswerGate::Fields* m_pFields = nullptr;
    QPointer<QObject> m_doneParent;
    Done m_done;
    bool m_bAwaited = false;   // counted in answersAwaited()
    QTimer m_stall;
    static int s_nStreamStallMs;
};
