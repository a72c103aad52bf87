#include "http/CTransferFile.h"

#include "common/CommonFun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLinkOrOther(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno != ENOENT;
    return !S_ISREG(info.st_mode);
}

} // namespace

CTransferFile::~CTransferFile()
{
    if (m_file.isOpen())
        discard();
}

void CTransferFile::reset(const QString& path, bool dropUnfinished)
{
    close();
    m_path = path;
    m_nOffset = 0;
    m_nWritten = 0;
    m_bFailed = false;
    m_bDropUnfinished = dropUnfinished;
}

bool CTransferFile::openDescriptor(int fd)
{
    if (fd < 0)
        return false;
    // Unbuffered, so a failing disk shows at the write that failed.
    if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool CTransferFile::create(const QString& path, bool keepUnfinished)
{
    reset(path, !keepUnfinished);
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return false;
    // O_EXCL: a name that came back in the meantime (a planted link) fails the open.
    return openDescriptor(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

bool CTransferFile::resume(const QString& path, qint64 resumeOffset)
{
    reset(path, false);
    const QByteArray name = QFile::encodeName(path);
    if (!openDescriptor(::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644)))
        return false;
    struct stat info;
    if (::fstat(m_file.handle(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_file.close();
        return false;
    }
    const qint64 kept = resumeOffset > 0 && info.st_size >= resumeOffset ? resumeOffset : 0;
    if (!m_file.resize(kept) || !m_file.seek(kept)) {
        m_file.close();
        return false;
    }
    m_nOffset = kept;
    return true;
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

void CTransferFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_bDropUnfinished && !m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    m_bDropUnfinished = false;
}

QString CTransferFile::errorString() const
{
    return m_file.errorString();
}

QString CTransferFile::path() const
{
    return m_path;
}

bool CTransferFile::replace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // rename(2) swaps the target atomically: there is never a moment without a file.
    if (!isLinkOrOther(target) && std::rename(source.constData(), target.constData()) == 0)
        return true;
    ::unlink(source.constData());
    return false;
}

QString CTransferFile::checkedTarget(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QStringList steps = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (steps.contains(QStringLiteral("..")))
        return QString();
    const QFileInfo info(path);
    const QString target = CommonFun::writableChildPath(info.absolutePath(), info.fileName());
    // A device or a folder under that name is not replaced by a download either.
    if (target.isEmpty() || isLinkOrOther(QFile::encodeName(target)))
        return QString();
    return target;
}
