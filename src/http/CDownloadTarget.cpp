/*
 * Writes a download to a temporary file beside its target and renames it over the target once the
 * answer has passed the checks in finish. The calls run in the order open, write for the pieces,
 * then finish, with restart in between to drop what was written so far. A write error is
 * remembered in m_writeError until finish reports it or the next open clears it.
 */
#include "http/CDownloadTarget.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <cerrno>
#include <cstring>

QString CDownloadTarget::open(const QString& target)
{
    discard();
    m_writeError.clear();
    m_target = CTransferFile::checkedTarget(target);
    if (m_target.isEmpty())
        return QStringLiteral("not a file that can be written: ") + target;
    if (!m_file.createBeside(m_target))
        return QStringLiteral("no file can be made beside %1: %2").arg(m_target, QString::fromLocal8Bit(strerror(errno)));
    return QString();
}

bool CDownloadTarget::write(const char* data, qint64 size)
{
    if (m_file.write(data, size))
        return true;
    // The first error is kept, since later pieces may fail only as a consequence of it.
    if (m_writeError.isEmpty())
        m_writeError = QStringLiteral("writing %1 failed: %2").arg(m_file.path(), m_file.errorString());
    return false;
}

bool CDownloadTarget::restart()
{
    return m_file.dropWritten();
}

QString CDownloadTarget::finish(QNetworkReply* reply, const QString& refusal)
{
    // The first problem found wins and skips the later steps. The write error comes before refusal
    // because a failed write also makes the reader refuse the answer, which would hide the real
    // cause.
    QString problem = m_writeError;
    if (problem.isEmpty() && !m_file.isOpen())
        problem = QStringLiteral("no download file is open");
    if (problem.isEmpty())
        problem = refusal;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (problem.isEmpty() && reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    if (problem.isEmpty() && (status < 200 || status >= 300))
        problem = QStringLiteral("HTTP status %1").arg(status);
    // Closed before its size is judged and before the rename, so that data failing to reach the
    // disk at the end still counts as an error.
    if (problem.isEmpty() && !m_file.close())
        problem = QStringLiteral("writing %1 failed: %2").arg(m_file.path(), m_file.errorString());
    if (problem.isEmpty())
        problem = bodyLengthProblem(m_file.size(), 0, 0, reply);
    if (problem.isEmpty() && !m_file.isStillNamed())
        problem = QStringLiteral("%1 was replaced while it was written").arg(m_file.path());
    if (problem.isEmpty() && !m_file.moveTo(m_target))
        problem = QStringLiteral("%1 cannot be replaced").arg(m_target);
    if (!problem.isEmpty())
        discard();
    return problem;
}

void CDownloadTarget::discard()
{
    // Removes the file only while its name still leads to it.
    m_file.discard();
}

QString CDownloadTarget::bodyLengthProblem(qint64 written, qint64 offset, qint64 knownSize, const QNetworkReply* reply)
{
    qint64 expected = knownSize > 0 ? knownSize : -1;
    // A compressed body announces its length on the wire; the reader checked that its
    // compression ended.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    if (expected < 0 && plain) {
        bool announced = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        // The announced length covers this answer only: with 100 bytes kept from before and 400
        // announced, written must be 500.
        if (announced && length >= 0)
            expected = offset + length;
    }
    if (expected >= 0 && written != expected)
        return QStringLiteral("download incomplete: %1 of %2 bytes").arg(written).arg(expected);
    if (written == 0)
        return QStringLiteral("download empty");
    return QString();
}
