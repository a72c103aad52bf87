/*
 * Holds an advisory lock on a file whose path is derived from the target. acquire() lets go of a
 * lock on another target, then opens, checks and locks the file, and stores descriptor, target and
 * path only once the lock has proved good. release(), which the destructor calls too, undoes this;
 * a negative m_fd means nothing is held.
 */
#include "http/CTransferLock.h"

#include "common/CommonFun.h"
#include "http/CTransferFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CTransferLock::~CTransferLock()
{
    release();
}

QString CTransferLock::lockPath(const QString& target)
{
    return programFile(target, QStringLiteral("transfer-locks"), QStringLiteral(".lock"));
}

QString CTransferLock::programFile(const QString& target, const QString& folder, const QString& suffix)
{
    const QString data = CommonFun::getDataLocation();
    if (data.isEmpty())
        return QString();
    const QByteArray full = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    // SHA-1 in hex is 40 characters, however long the target's path is.
    return data + QLatin1Char('/') + folder + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(full, QCryptographicHash::Sha1).toHex()) + suffix;
}

QString CTransferLock::acquire(const QString& target, bool* busy)
{
    if (busy)
        *busy = false;
    if (isHeld() && target == m_target)
        return QString();
    release();
    const QString path = lockPath(target);
    if (path.isEmpty())
        return QStringLiteral("no folder for download locks");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("the folder for download locks cannot be made: ") + QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(path);
    // A lock file removed by its last holder between our open and our lock is not the
    // lock any more: try the name again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. O_CLOEXEC
        // keeps a started program from inheriting the descriptor, which would hold the lock beyond
        // our close.
        const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0)
            return QStringLiteral("lock file cannot be opened: ") + QString::fromLocal8Bit(strerror(errno));
        if (!CTransferFile::isOwnPlainFile(fd, nullptr)) {
            ::close(fd);
            return QStringLiteral("lock file is not a plain file");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            if (busy)
                *busy = true;
            return QStringLiteral("another download of this file is running");
        }
        // If the holder unlinks and closes the file after our open, our flock succeeds on a file
        // without a name, while another download could create and lock a new one.
        if (CTransferFile::isOwnPlainFile(fd, &name)) {
            m_fd = fd;
            m_target = target;
            m_path = path;
            return QString();
        }
        ::close(fd);
    }
    return QStringLiteral("lock file keeps changing");
}

void CTransferLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so nobody locks a file that is about to lose its name.
    const QByteArray name = QFile::encodeName(m_path);
    // When the name leads to a different file by now, that one may be another holder's lock, so it
    // stays.
    if (CTransferFile::isOwnPlainFile(m_fd, &name))
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
    m_target.clear();
    m_path.clear();
}
