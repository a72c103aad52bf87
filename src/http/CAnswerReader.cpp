#include "http/CAnswerReader.h"

#include "common/CLogManger.h"
#include "constants/OutsideBounds.h"
#include "http/AnswerGate.h"
#include "http/CAnswerReply.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <set>
#include <vector>

// What a finished answer came to.
struct CAnswerReader::Outcome
{
    QByteArray body;
    bool refused = false;
    bool tooLarge = false;
    QString reason;
    AnswerGate::DocumentPtr document;
};

// The answer's buffer and the raw pieces on their way to it. One thread at a time holds the
// turn and works the pieces in order: a task on the answer gate's threads, or the reader's
// own thread when it needs the buffer at once. Tasks keep it alive past the reader.
struct CAnswerReader::Inflow : std::enable_shared_from_this<CAnswerReader::Inflow>
{
    using Step = std::function<void(CAnswerBuffer& buffer)>;

    // The bytes all answers at the gate hold, inflated, until each is parsed: past
    // OutsideBounds::kAnswerBytesAtOnce a piece waits (parked) until another answer lets go.
    // The first kSmallAnswerBytes of an answer, and every piece of the oldest answer holding
    // bytes, are always taken, so the burst moves on and small calls never wait for it.
    struct Budget
    {
        QMutex mutex;
        qint64 held = 0;
        quint64 nextTicket = 1;
        std::set<quint64> holders;
        std::vector<std::weak_ptr<Inflow>> parked;
        GateCounts counts;
    };
    static Budget& budget()
    {
        static Budget* shared = new Budget;   // outlives the gate's threads at the exit
        return *shared;
    }

    // Raw bytes handed on and not yet taken before the reader waits: memory, not the answer,
    // is what this bounds.
    static constexpr qint64 AHEAD = 4 * READ_BUFFER;

    // Pieces go to the gate's threads; else they are worked where they are added.
    bool offThread = false;
    QPointer<CAnswerReader> reader;
    std::atomic<bool> refused{false};

    QMutex mutex;
    QWaitCondition turnFree;
    CAnswerBuffer buffer;             // only the holder of the turn touches it
    std::deque<QByteArray> pieces;
    qint64 queued = 0;                // bytes in pieces
    bool turn = false;
    bool scheduled = false;           // a task is on its way
    bool waiting = false;             // the reader stopped for room
    bool told = false;                // the reader heard of the refusal
    QString reason;                   // why it was refused
    Step atEnd;                       // worked after the last piece
    std::shared_ptr<Outcome> outcome; // what atEnd made, for the reader
    // The reader or the one who asked is gone: pieces and the parse are dropped.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> parked{false};  // a piece waits for room in the budget
    quint64 ticket = 0;               // order of arrival, under the budget's mutex
    qint64 counted = 0;               // bytes held against the budget, under its mutex

    ~Inflow() { release(); }

    // Whether a piece of size bytes may be taken now; else this waits for room.
    bool admit(qint64 size)
    {
        Budget& shared = budget();
        QMutexLocker lock(&shared.mutex);
        if (!ticket)
            ticket = shared.nextTicket++;
        if (counted + size <= OutsideBounds::kSmallAnswerBytes
            || shared.held + size <= OutsideBounds::kAnswerBytesAtOnce || shared.holders.empty()
            || *shared.holders.begin() == ticket) {
            parked = false;
            return true;
        }
        if (!parked) {
            parked = true;
            shared.parked.push_back(weak_from_this());
            ++shared.counts.waits;
        }
        return false;
    }

    void account(qint64 held)
    {
        Budget& shared = budget();
        QMutexLocker lock(&shared.mutex);
        shared.held += held - counted;
        counted = held;
        if (counted > 0)
            shared.holders.insert(ticket);
        shared.counts.peak = qMax(shared.counts.peak, shared.held);
        shared.counts.held = shared.held;
    }

    // Lets go of what this held and lets the waiting answers try again.
    void release()
    {
        std::vector<std::weak_ptr<Inflow>> waiting;
        {
            Budget& shared = budget();
            QMutexLocker lock(&shared.mutex);
            shared.held -= counted;
            shared.counts.held = shared.held;
            counted = 0;
            shared.holders.erase(ticket);
            waiting.swap(shared.parked);
        }
        for (const std::weak_ptr<Inflow>& other : waiting) {
            if (const std::shared_ptr<Inflow> inflow = other.lock()) {
                inflow->parked = false;
                schedule(inflow);
            }
        }
    }

    // Pieces, an end or bytes held against the budget that a task has to let go of.
    bool leftToDrop()
    {
        {
            QMutexLocker lock(&mutex);
            if (!pieces.empty() || atEnd || scheduled)
                return true;
        }
        Budget& shared = budget();
        QMutexLocker lock(&shared.mutex);
        return counted > 0;
    }

    void add(const QByteArray& piece)
    {
        QMutexLocker lock(&mutex);
        queued += piece.size();
        pieces.push_back(piece);
    }

    void end(const Step& step)
    {
        QMutexLocker lock(&mutex);
        atEnd = step;
    }

    // False, and the reader is told when there is, while it has AHEAD bytes in the queue. An
    // answer that waits for room in the budget reads on: a server ends a connection that
    // stops taking its answer, and only the raw bytes of this one answer (under its limit)
    // wait, not what they inflate to or their parse.
    bool hasRoom()
    {
        if (!offThread)
            return true;
        QMutexLocker lock(&mutex);
        waiting = queued >= AHEAD && !parked;
        return !waiting;
    }

    // Takes the turn (false at once when another holds it and wait is false), works the
    // queued pieces (those the budget admits), the end and then step, and gives the turn back.
    bool work(bool wait, const Step& step = Step())
    {
        QMutexLocker lock(&mutex);
        if (turn && !wait)
            return false;
        while (turn)
            turnFree.wait(&mutex);
        turn = true;
        // The answer is parsed, or dropped: what it held goes back to the budget.
        bool over = false;
        for (;;) {
            Step last;
            QByteArray piece;
            if (cancelled) {
                pieces.clear();
                queued = 0;
                atEnd = Step();
                over = true;
                break;
            }
            if (!pieces.empty()) {
                if (offThread && !admit(pieces.front().size()))
                    break;
                piece = std::move(pieces.front());
                pieces.pop_front();
                queued -= piece.size();
            } else if (atEnd) {
                last = std::move(atEnd);
                atEnd = Step();
            } else {
                break;
            }
            lock.unlock();
            if (last) {
                last(buffer);
                over = true;
            } else {
                buffer.append(piece);
                if (offThread)
                    account(buffer.held());
            }
            // Freed outside the lock, which the reader's thread takes for each piece.
            piece = QByteArray();
            last = Step();
            lock.relock();
        }
        if (step) {
            lock.unlock();
            step(buffer);
            lock.relock();
        }
        refused = buffer.isRefused();
        told = told && refused;
        reason = refused ? buffer.reason() : QString();
        turn = false;
        turnFree.wakeAll();
        over = over || refused;
        lock.unlock();
        // Outside this answer's lock: the waiting ones are scheduled from here.
        if (over)
            release();
        return true;
    }

    static void task(const std::shared_ptr<Inflow>& self)
    {
        {
            QMutexLocker lock(&self->mutex);
            self->scheduled = false;
        }
        // The holder of the turn takes these pieces too.
        if (!self->work(false))
            return;
        bool tell = false;
        std::shared_ptr<Outcome> outcome;
        {
            QMutexLocker lock(&self->mutex);
            tell = self->waiting || (self->refused && !self->told);
            self->waiting = false;
            self->told = self->refused;
            outcome = std::move(self->outcome);
        }
        if (!tell && !outcome)
            return;
        const QPointer<CAnswerReader> reader = self->reader;
        // The reader lives on the GUI thread (offThread); the application object outlives the
        // gate's threads.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(app, [reader, tell, outcome] {
            if (reader && tell)
                reader->pump();
            if (reader && outcome)
                reader->ended(*outcome);
        }, Qt::QueuedConnection);
    }

    // The answer as the buffer holds it; bComplete: the reply ended without an error, so a
    // compressed body must have come whole.
    static Outcome outcomeOf(CAnswerBuffer& buffer, bool bComplete)
    {
        if (bComplete)
            buffer.finish();
        Outcome outcome;
        outcome.refused = buffer.isRefused();
        outcome.tooLarge = buffer.isTooLarge();
        outcome.reason = buffer.reason();
        outcome.body = buffer.takeBody();
        return outcome;
    }

    // smallAnswer: the whole answer, small on the wire, goes at once (AnswerGate::run).
    static void schedule(const std::shared_ptr<Inflow>& self, bool smallAnswer = false)
    {
        {
            QMutexLocker lock(&self->mutex);
            if (self->scheduled)
                return;
            self->scheduled = true;
        }
        if (!AnswerGate::run([self] { task(self); }, smallAnswer))
            task(self);
    }
};

CAnswerReader::CAnswerReader(QNetworkReply* reply, qint64 limit, int deadlineMs, bool bStream)
    : QObject(reply)
    , m_reply(reply)
    , m_nLimit(limit > 0 ? limit : DEFAULT_LIMIT)
    , m_nDeadlineMs(deadlineMs)
    , m_inflow(std::make_shared<Inflow>())
{
    const QCoreApplication* app = QCoreApplication::instance();
    // A stream's sink runs here; answers of readers on other threads than the GUI's are
    // inflated in place.
    m_inflow->offThread = !bStream && app && thread() == app->thread();
    m_inflow->reader = this;
    m_inflow->work(true, [limit = m_nLimit](CAnswerBuffer& buffer) {
        buffer.start(limit, QByteArray());
        // An answer that swells like a bomb is refused before it is held: streams of files
        // (stream()) set their own bound.
        buffer.setInflationBound(OutsideBounds::kAnswerInflationRatio, OutsideBounds::kAnswerInflationFloor);
    });
    reply->setReadBufferSize(READ_BUFFER);
    connect(reply, &QNetworkReply::metaDataChanged, this, &CAnswerReader::read);
    connect(reply, &QNetworkReply::readyRead, this, &CAnswerReader::read);
    if (deadlineMs > 0) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &CAnswerReader::expire);
        connect(reply, &QNetworkReply::finished, &m_deadline, &QTimer::stop);
        m_deadline.start(deadlineMs);
    }
}

QNetworkRequest CAnswerReader::prepared(const QNetworkRequest& request)
{
    QNetworkRequest outgoing = request;
    // Named by us, so the network layer hands compressed bodies over as they are and the
    // answer buffer inflates them within the limit.
    outgoing.setRawHeader("Accept-Encoding", "gzip, deflate");
    return outgoing;
}

QNetworkReply* CAnswerReader::get(QNetworkAccessManager* manager, const QNetworkRequest& request, qint64 limit,
                                  int deadlineMs)
{
    QNetworkReply* reply = manager->get(prepared(request));
    new CAnswerReader(reply, limit, deadlineMs);
    return reply;
}

QNetworkReply* CAnswerReader::post(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                   const QByteArray& body, qint64 limit, int deadlineMs)
{
    QNetworkReply* reply = manager->post(prepared(request), body);
    new CAnswerReader(reply, limit, deadlineMs);
    return reply;
}

QNetworkReply* CAnswerReader::send(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                   const QByteArray& verb, QHttpMultiPart* multiPart, qint64 limit)
{
    QNetworkReply* reply = multiPart ? manager->sendCustomRequest(prepared(request), verb, multiPart)
                                     : manager->sendCustomRequest(prepared(request), verb);
    if (multiPart)
        multiPart->setParent(reply);
    new CAnswerReader(reply, limit, 0);
    return reply;
}

QNetworkReply* CAnswerReader::stream(QNetworkAccessManager* manager, const QNetworkRequest& request, qint64 limit,
                                     const Sink& sink)
{
    QNetworkRequest outgoing = request;
    // A file is wanted as it is stored: ranges count its own bytes, and nothing has to be
    // inflated. A server that compresses anyway is inflated here, within the limit.
    outgoing.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = manager->get(outgoing);
    auto* reader = new CAnswerReader(reply, limit, 0, true);
    // Under its read buffer bound, Qt 5.15 may lose the end of a plain http connection that
    // closes before a chunked body's last chunk: the reply then never finishes. A stream
    // that brings nothing for a while is aborted, a failure like any lost connection.
    reader->m_stall.setSingleShot(true);
    reader->m_stall.setInterval(s_nStreamStallMs);
    connect(&reader->m_stall, &QTimer::timeout, reader, &CAnswerReader::stall);
    connect(reply, &QNetworkReply::finished, &reader->m_stall, &QTimer::stop);
    reader->m_stall.start();
    reader->m_sink = [reply, sink](const char* data, qint64 size) { return sink(reply, data, size); };
    reader->m_inflow->work(true, [sink = reader->m_sink](CAnswerBuffer& buffer) {
        // A file may be all zeros; the downloads that hold a file to a ratio set theirs.
        buffer.setInflationBound(0, 0);
        buffer.setSink(sink);
    });
    // Before any slot the caller connects: the caller sees the whole body handed on.
    connect(reply, &QNetworkReply::finished, reader, &CAnswerReader::drain);
    return reply;
}

CAnswerReader* CAnswerReader::of(QNetworkReply* reply)
{
    auto* reader = reply->findChild<CAnswerReader*>(QString(), Qt::FindDirectChildrenOnly);
    // A reply sent elsewhere is read with the default bounds from what it holds now.
    return reader ? reader : new CAnswerReader(reply, DEFAULT_LIMIT, 0);
}

bool CAnswerReader::begin(bool bFinished)
{
    if (m_bBegun)
        return !m_inflow->refused;
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !bFinished)
        return false; // the headers are not there yet
    m_bBegun = true;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    m_inflow->work(true, [limit = m_nLimit, encoding = m_reply->rawHeader("Content-Encoding"), sink = m_sink,
                          known, length](CAnswerBuffer& buffer) {
        buffer.start(limit, encoding);
        buffer.setSink(sink);
        // Refused before a byte of it is read.
        if (known)
            buffer.expectLength(length);
    });
    return !m_inflow->refused;
}

void CAnswerReader::read()
{
    if (m_reply->isFinished())
        return;
    if (m_stall.isActive())
        m_stall.start();
    if (!m_bBegun && !begin(false) && !m_inflow->refused)
        return;
    pump();
}

void CAnswerReader::pump()
{
    // Taken in pieces, so an answer whose read limit the network layer lost (it sets it
    // on its own thread after the request went out) stops once it passes the limit, and
    // each turn here copies at most a piece.
    while (!m_inflow->refused && m_reply->isOpen() && m_reply->bytesAvailable() > 0 && m_inflow->hasRoom()) {
        const QByteArray piece = m_reply->read(READ_BUFFER);
        m_nHeld += piece.size();
        m_nRead += piece.size();
        m_inflow->add(piece);
        if (!m_inflow->offThread)
            m_inflow->work(true);
    }
    // A small answer goes over once, at its end.
    if (m_inflow->offThread && m_nHeld >= HAND_ON) {
        m_nHeld = 0;
        Inflow::schedule(m_inflow);
    }
    if (m_inflow->refused)
        stop();
    if (!m_bEnding || m_bEndSent || (m_reply->isOpen() && m_reply->bytesAvailable() > 0 && !m_inflow->refused))
        return;
    m_bEndSent = true;
    const bool complete = m_reply->error() == QNetworkReply::NoError;
    const std::weak_ptr<Inflow> inflow = m_inflow;
    // A small answer that is not compressed is read here: its size bounds its values, and a
    // hop to the gate's threads would cost more than the parse. A compressed one goes to the
    // gate, which inflates it under its ratio.
    const bool inPlace = !m_inflow->offThread
                         || (m_nRead < OutsideBounds::kSmallAnswerBytes && m_reply->rawHeader("Content-Encoding").isEmpty());
    m_inflow->end([inflow, complete, inPlace, fields = m_pFields](CAnswerBuffer& buffer) {
        const std::shared_ptr<Inflow> self = inflow.lock();
        // Nobody waits for the answer of one who is gone.
        if (!self || self->cancelled)
            return;
        auto outcome = std::make_shared<Outcome>(Inflow::outcomeOf(buffer, complete));
        if (!outcome->refused && AnswerGate::looksLikeJson(outcome->body))
            outcome->document = self->offThread && !inPlace ? AnswerGate::parseInTurn(outcome->body, fields)
                                                            : AnswerGate::parseNow(outcome->body, fields);
        QMutexLocker lock(&self->mutex);
        self->outcome = outcome;
    });
    if (!inPlace) {
        Inflow::schedule(m_inflow, m_nRead < OutsideBounds::kSmallAnswerBytes);
        return;
    }
    m_inflow->work(true);
    std::shared_ptr<Outcome> outcome;
    {
        QMutexLocker lock(&m_inflow->mutex);
        outcome = std::move(m_inflow->outcome);
    }
    if (!outcome)
        return;
    if (!m_inflow->offThread) {
        ended(*outcome);
        return;
    }
    // Its done still comes from the event loop, as for any answer.
    const QPointer<CAnswerReader> self(this);
    QMetaObject::invokeMethod(this, [self, outcome] {
        if (self)
            self->ended(*outcome);
    }, Qt::QueuedConnection);
}

void CAnswerReader::stop()
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    QString reason;
    {
        QMutexLocker lock(&m_inflow->mutex);
        reason = m_inflow->reason;
    }
    CLogManger::instance()->writeLog(2, QStringLiteral("AnswerReader"),
                                     QStringLiteral("answer refused: ") + reason + QStringLiteral(", ")
                                         + m_reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // The reply finishes at once; its owner may release it from there.
    if (!m_reply->isFinished())
        m_reply->abort();
}

void CAnswerReader::drain()
{
    if (m_bDrained || !m_sink)
        return;
    m_bDrained = true;
    if (!m_bBegun && !begin(true))
        return;
    if (m_inflow->refused)
        return;
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0)
        m_inflow->add(m_reply->readAll());
    const bool complete = m_reply->error() == QNetworkReply::NoError;
    m_inflow->work(true, [complete](CAnswerBuffer& buffer) {
        if (!buffer.isRefused() && complete)
            buffer.finish();
    });
}

void CAnswerReader::boundInflation(QNetworkReply* reply, int ratio, qint64 floor)
{
    of(reply)->m_inflow->work(true, [ratio, floor](CAnswerBuffer& buffer) { buffer.setInflationBound(ratio, floor); });
}

QString CAnswerReader::refusal(QNetworkReply* reply)
{
    CAnswerReader* reader = reply->findChild<CAnswerReader*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reader)
        return QString();
    // An answer worked on the gate's threads: what they found so far, without waiting for
    // their turn or inflating the rest here (its answer says the rest).
    if (reader->m_inflow->offThread) {
        QMutexLocker lock(&reader->m_inflow->mutex);
        return reader->m_inflow->reason;
    }
    if (reply->isFinished())
        reader->drain();
    QString reason;
    reader->m_inflow->work(true, [&reason](CAnswerBuffer& buffer) {
        if (buffer.isRefused())
            reason = buffer.reason();
    });
    return reason;
}

int CAnswerReader::s_nStreamStallMs = CAnswerReader::STREAM_STALL_MS;

void CAnswerReader::setStreamStallMs(int milliseconds)
{
    s_nStreamStallMs = milliseconds > 0 ? milliseconds : STREAM_STALL_MS;
}

void CAnswerReader::stall()
{
    if (m_reply->isFinished())
        return;
    // A failure of the transfer, not a refusal of its answer: what came stays, for a resume.
    CLogManger::instance()->writeLog(2, QStringLiteral("AnswerReader"),
                                     QStringLiteral("stream ended: no data for %1 ms, ").arg(s_nStreamStallMs)
                                         + m_reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    m_reply->abort();
}

void CAnswerReader::expire()
{
    if (m_reply->isFinished())
        return;
    m_bExpired = true;
    m_reply->abort();
}

CAnswerReply* CAnswerReader::made(Outcome& outcome, QObject* parent) const
{
    // Taken out: the answer holds the only references, and lets them go off this thread.
    auto* answer = new CAnswerReply(m_reply, outcome.body, parent);
    outcome.body = QByteArray();
    if (outcome.refused)
        answer->refuse(outcome.tooLarge ? QNetworkReply::UnknownContentError : QNetworkReply::ProtocolFailure,
                       outcome.reason);
    else if (m_bExpired)
        answer->refuse(QNetworkReply::TimeoutError,
                       QStringLiteral("no whole answer within %1 ms").arg(m_nDeadlineMs));
    else
        answer->setDocument(outcome.document);
    outcome.document.reset();
    return answer;
}

namespace {
std::atomic<int> s_nAwaited{0};
} // namespace

CAnswerReader::~CAnswerReader()
{
    if (m_bAwaited)
        --s_nAwaited;
    // What was queued for this answer, and its parse if it has not started, is dropped there;
    // an answer already made left nothing to drop, and costs no hop.
    m_inflow->cancelled = true;
    if (m_inflow->offThread && m_inflow->leftToDrop())
        Inflow::schedule(m_inflow);
}

bool CAnswerReader::waitsForRoom(QNetworkReply* reply)
{
    const auto* reader = reply ? reply->findChild<CAnswerReader*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!reader || !reader->m_inflow->offThread)
        return false;
    QMutexLocker lock(&reader->m_inflow->mutex);
    return reader->m_inflow->parked || reader->m_inflow->waiting;
}

CAnswerReader::GateCounts CAnswerReader::gateCounts()
{
    Inflow::Budget& shared = Inflow::budget();
    QMutexLocker lock(&shared.mutex);
    return shared.counts;
}

void CAnswerReader::resetGatePeak()
{
    Inflow::Budget& shared = Inflow::budget();
    QMutexLocker lock(&shared.mutex);
    shared.counts.peak = shared.held;
    shared.counts.waits = 0;
}

int CAnswerReader::answersAwaited()
{
    return s_nAwaited;
}

void CAnswerReader::answerLater(QNetworkReply* reply, QObject* parent, const Done& done,
                                const AnswerGate::Fields* fields)
{
    CAnswerReader* reader = of(reply);
    reader->m_pFields = fields;
    // One who asks and goes cancels the parse, even while the reply stays a moment longer.
    if (parent && !reader->m_bAwaited) {
        const std::weak_ptr<Inflow> inflow = reader->m_inflow;
        connect(parent, &QObject::destroyed, reader, [inflow] {
            if (const std::shared_ptr<Inflow> gone = inflow.lock())
                gone->cancelled = true;
        });
    }
    reader->m_deadline.stop();
    reader->begin(true);
    reader->m_doneParent = parent;
    reader->m_done = done;
    if (!reader->m_bAwaited)
        ++s_nAwaited;
    reader->m_bAwaited = true;
    reader->m_bEnding = true;
    reader->pump();
}

void CAnswerReader::answerAndRelease(QNetworkReply* reply, QObject* owner, const Done& done)
{
    // The reader is the reply's child: the reply has to stay until the answer is made, and
    // is the owner's to release until then.
    const QMetaObject::Connection gone = connect(owner, &QObject::destroyed, reply, &QObject::deleteLater);
    answerLater(reply, owner, [reply, gone, done](CAnswerReply* answer) {
        disconnect(gone);
        reply->deleteLater();
        done(answer);
    });
}

void CAnswerReader::ended(Outcome& outcome)
{
    const Done done = std::move(m_done);
    m_done = Done();
    if (m_bAwaited)
        --s_nAwaited;
    m_bAwaited = false;
    if (done && m_doneParent)
        done(made(outcome, m_doneParent));
}
