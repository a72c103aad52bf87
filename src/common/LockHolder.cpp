/*
 * Composes lock texts, judges the texts of other locks and removes lock files. The host, machine
 * and boot names are each looked up once, and lockText() writes them at the same line positions
 * that ofAnotherBootOrMachine() compares. The stat record that read() fills is what
 * removeIfUnchanged() matches by device and inode.
 */
#include "common/LockHolder.h"

#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace LockHolder {

namespace {

// Read once: what names this machine and boot in a lock.
const QByteArray& hostName()
{
    static const QByteArray name = QSysInfo::machineHostName().toUtf8();
    return name;
}

const QByteArray& machineId()
{
    static const QByteArray id = QSysInfo::machineUniqueId();
    return id;
}

const QByteArray& bootId()
{
    static const QByteArray id = QSysInfo::bootUniqueId();
    return id;
}

} // namespace

QByteArray lockText(qint64 pid, const QByteArray& program)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + hostName() + '\n' + machineId() + '\n' + bootId() + '\n';
}

bool ofAnotherBootOrMachine(const QList<QByteArray>& lines)
{
    const auto differs = [](const QByteArray& theirs, const QByteArray& ours) {
        return !theirs.isEmpty() && !ours.isEmpty() && theirs != ours;
    };
    // value() gives an empty array past the end, so a lock holding only pid and program differs in
    // nothing and yields false.
    return differs(lines.value(2), hostName()) || differs(lines.value(3), machineId())
        || differs(lines.value(4), bootId());
}

Read read(const QByteArray& path, QList<QByteArray>& lines, struct stat& status)
{
    // O_NONBLOCK keeps a FIFO from holding up the open, before fstat() can turn it away.
    const int held = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno == ENOENT ? Read::Gone : Read::NotAFile;
    if (::fstat(held, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(held);
        return Read::NotAFile;
    }
    char text[512];
    const ssize_t got = ::read(held, text, sizeof text);
    ::close(held);
    lines = QByteArray(text, int(got > 0 ? got : 0)).split('\n');
    return Read::Read;
}

void removeIfUnchanged(const QByteArray& path, const struct stat& looked)
{
    struct stat now = {};
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == looked.st_dev && now.st_ino == looked.st_ino)
        ::unlink(path.constData());
}

} // namespace LockHolder
