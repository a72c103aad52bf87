#include "http/CAnswerReader.h"

#include "common/CLogManger.h"
#include "constants/OutsideBounds.h"
#include "http/CAnswerReply.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CAnswerReader::CAnswerReader(QNetworkReply* reply, qint64 limit, int deadlineMs)
    : QObject(reply), m_reply(reply), m_nLimit(limit > 0 ? limit : DEFAULT_LIMIT), m_nDeadlineMs(deadlineMs)
{
    m_answer.start(m_nLimit, QByteArray());
    // An answer that swells like a bomb is refused before it is held: streams of files
    // (stream()) set their own bound.
    m_answer.setInflationBound(OutsideBounds::kAnswerInflationRatio, OutsideBounds::kAnswerInflationFloor);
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
    auto* reader = new CAnswerReader(reply, limit, 0);
    // Under its read buffer bound, Qt 5.15 may lose the end of a plain http connection that
    // closes before a chunked body's last chunk: the reply then never finishes. A stream
    // that brings nothing for a while is aborted, a failure like any lost connection.
    reader->m_stall.setSingleShot(true);
    reader->m_stall.setInterval(s_nStreamStallMs);
    connect(&reader->m_stall, &QTimer::timeout, reader, &CAnswerReader::stall);
    connect(reply, &QNetworkReply::finished, &reader->m_stall, &QTimer::stop);
    reader->m_stall.start();
    // A file may be all zeros; the downloads that hold a file to a ratio set theirs.
    reader->m_answer.setInflationBound(0, 0);
    reader->m_sink = [reply, sink](const char* data, qint64 size) { return sink(reply, data, size); };
    reader->m_answer.setSink(reader->m_sink);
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
        return !m_answer.isRefused();
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !bFinished)
        return false; // the headers are not there yet
    m_bBegun = true;
    m_answer.start(m_nLimit, m_reply->rawHeader("Content-Encoding"));
    m_answer.setSink(m_sink);
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Refused before a byte of it is read.
    if (known)
        m_answer.expectLength(length);
    return !m_answer.isRefused();
}

void CAnswerReader::read()
{
    if (m_reply->isFinished())
        return;
    if (m_stall.isActive())
        m_stall.start();
    if (!m_bBegun && !begin(false) && !m_answer.isRefused())
        return;
    // Taken in pieces, so an answer whose read limit the network layer lost (it sets it
    // on its own thread after the request went out) stops here once it passes the limit.
    while (!m_answer.isRefused() && m_reply->bytesAvailable() > 0)
        m_answer.append(m_reply->read(READ_BUFFER));
    if (!m_answer.isRefused())
        return;
    CLogManger::instance()->writeLog(2, QStringLiteral("AnswerReader"),
                                     QStringLiteral("answer refused: ") + m_answer.reason() + QStringLiteral(", ")
                                         + m_reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // The reply finishes at once; its owner may release it from there.
    m_reply->abort();
}

void CAnswerReader::drain()
{
    if (m_bDrained || !m_sink)
        return;
    m_bDrained = true;
    if (!m_bBegun && !begin(true))
        return;
    if (m_answer.isRefused())
        return;
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0)
        m_answer.append(m_reply->readAll());
    if (!m_answer.isRefused() && m_reply->error() == QNetworkReply::NoError)
        m_answer.finish();
}

void CAnswerReader::boundInflation(QNetworkReply* reply, int ratio, qint64 floor)
{
    of(reply)->m_answer.setInflationBound(ratio, floor);
}

QString CAnswerReader::refusal(QNetworkReply* reply)
{
    CAnswerReader* reader = reply->findChild<CAnswerReader*>(QString(), Qt::FindDirectChildrenOnly);
    if (reader && reply->isFinished())
        reader->drain();
    return reader && reader->m_answer.isRefused() ? reader->m_answer.reason() : QString();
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

CAnswerReply* CAnswerReader::answer(QNetworkReply* reply, QObject* parent)
{
    CAnswerReader* reader = of(reply);
    reader->m_deadline.stop();
    reader->begin(true);
    CAnswerBuffer& buffer = reader->m_answer;
    if (reply->isOpen() && !buffer.isRefused())
        buffer.append(reply->readAll());
    if (reply->error() == QNetworkReply::NoError)
        buffer.finish();
    auto* answer = new CAnswerReply(reply, buffer.takeBody(), parent);
    if (buffer.isRefused())
        answer->refuse(buffer.isTooLarge() ? QNetworkReply::UnknownContentError : QNetworkReply::ProtocolFailure,
                       buffer.reason());
    else if (reader->m_bExpired)
        answer->refuse(QNetworkReply::TimeoutError,
                       QStringLiteral("no whole answer within %1 ms").arg(reader->m_nDeadlineMs));
    // A second answer of the same reply starts from nothing.
    reader->m_bBegun = false;
    buffer.start(reader->m_nLimit, QByteArray());
    return answer;
}
