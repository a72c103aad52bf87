#include "http/CTransferFile.h"

#include "common/CommonFun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

bool CTransferFile::open(const QString& path, qint64 resumeOffset)
{
    close();
    m_file.setFileName(path);
    m_nOffset = 0;
    m_nWritten = 0;
    m_bFailed = false;
    // Unbuffered, so a failing disk shows at the write that failed.
    if (resumeOffset > 0 && m_file.exists() && m_file.size() >= resumeOffset) {
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return false;
        if (!m_file.resize(resumeOffset) || !m_file.seek(resumeOffset)) {
            m_file.close();
            return false;
        }
        m_nOffset = resumeOffset;
        return true;
    }
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool CTransferFile::isOpen() const
{
    return m_file.isOpen();
}

qint64 CTransferFile::offset() const
{
    return m_nOffset;
}

qint64 CTransferFile::size() const
{
    return m_nOffset + m_nWritten;
}

bool CTransferFile::restartFromZero()
{
    if (!m_file.isOpen())
        return false;
    m_nOffset = 0;
    m_nWritten = 0;
    // A character device (as /dev/full) has no size to cut.
    if (m_file.isSequential())
        return true;
    return m_file.resize(0) && m_file.seek(0);
}

bool CTransferFile::write(const QByteArray& data)
{
    if (!m_file.isOpen() || m_bFailed)
        return false;
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 count = m_file.write(data.constData() + done, data.size() - done);
        if (count <= 0) {
            m_bFailed = true;
            return false;
        }
        done += count;
    }
    m_nWritten += done;
    return true;
}

bool CTransferFile::close()
{
    if (!m_file.isOpen())
        return !m_bFailed;
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        m_bFailed = true;
    return !m_bFailed;
}

QString CTransferFile::errorString() const
{
    return m_file.errorString();
}

QString CTransferFile::path() const
{
    return m_file.fileName();
}

bool CTransferFile::replace(const QString& from, const QString& to)
{
    // rename(2) swaps the target atomically: there is never a moment without a file.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString CTransferFile::checkedTarget(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QStringList steps = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (steps.contains(QStringLiteral("..")))
        return QString();
    const QFileInfo info(path);
    return CommonFun::safeChildPath(info.absolutePath(), info.fileName());
}
