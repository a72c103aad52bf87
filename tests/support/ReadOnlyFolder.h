#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder that this process cannot write into, root included: its write bits are taken
// away and, for root (whom they do not stop), it is made immutable, where the file system
// allows that. Writable again when this object goes, so a row that gives up leaves a
// folder its clean-up can remove.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_name(QFile::encodeName(path))
    {
        if (::chmod(m_name.constData(), 0500) != 0) {
            m_problem = std::strerror(errno);
            return;
        }
        m_reason = std::strerror(EACCES);
        if (::geteuid() != 0)
            return;
        const int fd = ::open(m_name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            m_problem = std::strerror(errno);
        } else {
            flags |= FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) {
                m_bImmutable = true;
                m_reason = std::strerror(EPERM);
            } else {
                m_problem = std::strerror(errno);
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    ~ReadOnlyFolder()
    {
        if (m_bImmutable) {
            const int fd = ::open(m_name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(m_name.constData(), 0700);
    }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when the folder is read-only for this process; else why it could not be made so.
    QString problem() const { return QString::fromLocal8Bit(m_problem); }
    // What the system says to a write into it.
    QString reason() const { return QString::fromLocal8Bit(m_reason); }

private:
    QByteArray m_name;
    QByteArray m_problem;
    QByteArray m_reason;
    bool m_bImmutable = false;
};
