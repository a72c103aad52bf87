/*
 * Presents a body already held in memory, with the metadata of a network reply, as a QNetworkReply
 * that has finished, so code written for QNetworkReply can read it. The constructor does all the
 * set-up and emits no finished() signal. Device reads through readData and the one-piece readBody
 * move the same position, m_nRead, so bytes taken by one are gone for the other.
 */
#include "http/CAnswerReply.h"

#include "constants/OutsideBounds.h"

#include <cstring>

CAnswerReply::CAnswerReply(QNetworkReply* from, const QByteArray& body, QObject* parent)
    : QNetworkReply(parent)
    , m_body(body)
{
    setRequest(from->request());
    setUrl(from->url());
    setOperation(from->operation());
    // Custom attributes, from QNetworkRequest::User up, are not carried over.
    for (int attribute = 0; attribute < QNetworkRequest::User; ++attribute) {
        const auto code = static_cast<QNetworkRequest::Attribute>(attribute);
        const QVariant value = from->attribute(code);
        if (value.isValid())
            setAttribute(code, value);
    }
    // Each copy looks its name up among those copied before: the count is bounded, so the
    // copy stays linear in what the reader gets.
    const QList<RawHeaderPair>& headers = from->rawHeaderPairs();
    const int copied = qMin(headers.size(), OutsideBounds::kAnswerHeaderLines);
    for (int i = 0; i < copied; ++i)
        setRawHeader(headers.at(i).first, headers.at(i).second);
    if (from->hasRawHeader("Content-Encoding")) {
        // The body handed on is the decompressed one.
        setRawHeader("Content-Encoding", QByteArray());
        // The length on the wire would no longer match what can be read from here.
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
    }
    // After open(), which clears the error text.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(from->error(), from->errorString());
    setFinished(true);
}

CAnswerReply::~CAnswerReply()
{
    AnswerGate::release(std::move(m_body));
}

void CAnswerReply::refuse(NetworkError error, const QString& reason)
{
    m_body.clear();
    m_nRead = 0;
    m_bRefused = true;
    setError(error, reason);
}

bool CAnswerReply::isRefused() const
{
    return m_bRefused;
}

void CAnswerReply::setDocument(const AnswerGate::DocumentPtr& document)
{
    m_document = document;
}

const AnswerGate::DocumentPtr& CAnswerReply::document() const
{
    return m_document;
}

const QByteArray& CAnswerReply::body() const
{
    return m_body;
}

QByteArray CAnswerReply::readBody()
{
    // With nothing read yet the array is shared as it is; after a partial read, mid() copies the
    // rest.
    const QByteArray rest = m_nRead == 0 ? m_body : m_body.mid(static_cast<int>(m_nRead));
    m_nRead = m_body.size();
    return rest;
}

void CAnswerReply::abort()
{
}

bool CAnswerReply::isSequential() const
{
    return true;
}

qint64 CAnswerReply::bytesAvailable() const
{
    // The base class adds what QIODevice itself holds, such as bytes put back with ungetChar().
    return m_body.size() - m_nRead + QNetworkReply::bytesAvailable();
}

qint64 CAnswerReply::readData(char* data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, m_body.size() - m_nRead);
    // With bytes left, 0 means that nothing was asked for; -1 tells QIODevice that the body has
    // ended.
    if (count <= 0)
        return m_nRead < m_body.size() ? 0 : -1;
    std::memcpy(data, m_body.constData() + m_nRead, static_cast<size_t>(count));
    m_nRead += count;
    return count;
}
