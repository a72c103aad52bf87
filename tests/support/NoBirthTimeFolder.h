#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

// A folder on a real file system that keeps no birth time and soon gives a freed inode
// number to the next new file: ext2 with 128-byte inodes, in a small image mounted through
// a loop device. Mounting needs root and mkfs.ext2; where either is missing, problem() says
// so. Unmounted when this object goes.
class NoBirthTimeFolder
{
public:
    NoBirthTimeFolder()
    {
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        const QString image = m_dir.filePath(QStringLiteral("ext2.img"));
        m_path = m_dir.filePath(QStringLiteral("folder"));
        QFile file(image);
        if (!QDir().mkpath(m_path) || !file.open(QIODevice::WriteOnly) || !file.resize(16 * 1024 * 1024)) {
            m_problem = QStringLiteral("no image file");
            return;
        }
        file.close();
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext2"),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (mkfs.isEmpty()) {
            m_problem = QStringLiteral("mkfs.ext2 not found");
            return;
        }
        if (!run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image})
            || !run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop,nosuid,nodev"), image, m_path}))
            return;
        m_bMounted = true;
        // The point of the folder: statx gives no birth time in it.
        const QByteArray probe = QFile::encodeName(m_path + QStringLiteral("/probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        struct statx info;
        if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
            m_problem = QStringLiteral("no file can be made in the mounted image");
        else if (info.stx_mask & STATX_BTIME)
            m_problem = QStringLiteral("the mounted image keeps birth times");
        if (fd >= 0)
            ::close(fd);
        ::unlink(probe.constData());
    }

    ~NoBirthTimeFolder()
    {
        // A file still open in it (a row that gave up) must not keep the mount behind.
        if (m_bMounted && !run(QStringLiteral("umount"), {m_path}))
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }

    NoBirthTimeFolder(const NoBirthTimeFolder&) = delete;
    NoBirthTimeFolder& operator=(const NoBirthTimeFolder&) = delete;

    // Empty when the folder is ready.
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }

private:
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ended = process.waitForFinished(120000);
        if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_problem;
    bool m_bMounted = false;
};
