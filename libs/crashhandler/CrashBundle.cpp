#include "CrashBundle.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "CrashHelpers.h"

namespace {

// The crashed process ends as soon as it is released; this only covers a slow exit.
const int kBundleWaitForEndMs = 5000;
const qint64 kBundleCopyBlock = 64 * 1024;
// Temporaries taken by pruners before their lock, in a row, before the bundle is given up.
const int kPartialAttempts = 16;
// Millisecond polls for the lock of a new temporary that a pruner holds.
const int kPartialLockPolls = 1000;

// The report program shares the crashed program's output, which may be closed by now: a line
// written there must fail on this thread, not end the report program.
void KeepBrokenOutputFromEndingThread()
{
    sigset_t broken;
    sigemptyset(&broken);
    sigaddset(&broken, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken, nullptr);
}

void WaitForCrashedProcessEnd(pid_t process)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, process, 0));
    if (fd < 0)
        return;
    pollfd watched = {fd, POLLIN, 0};
    while (poll(&watched, 1, kBundleWaitForEndMs) < 0 && errno == EINTR) {
    }
    close(fd);
}

bool IsPlainFile(const QFileInfo &info)
{
    return info.exists() && info.isFile() && !info.isSymLink();
}

QStringList CurrentLogs(const QDir &folder)
{
    QStringList names;
    const QFileInfoList logs = folder.entryInfoList({QStringLiteral("*.log")},
                                                    QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &log : logs) {
        if (IsPlainFile(log))
            names << log.fileName();
    }
    return names;
}

bool CopyIntoEntry(QFile &source, QuaZip &zip, const QuaZipNewInfo &info)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info))
        return false;
    bool ok = true;
    QByteArray block;
    while (ok && !(block = source.read(kBundleCopyBlock)).isEmpty())
        ok = entry.write(block) == block.size();
    ok = ok && source.error() == QFileDevice::NoError;
    entry.close();
    return ok && entry.getZipError() == ZIP_OK;
}

bool AddBundleEntry(QuaZip &zip, const QString &path, const QString &name)
{
    QFile source(path);
    return source.open(QIODevice::ReadOnly) && CopyIntoEntry(source, zip, QuaZipNewInfo(name, path));
}

bool AddOwnEntry(QuaZip &zip, const CrashOwnFile &own)
{
    if (own.descriptor < 0)
        return true;
    QFile source;
    return source.open(own.descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && source.seek(0)
        && CopyIntoEntry(source, zip, QuaZipNewInfo(QString::fromStdString(own.name)));
}

// Gives `partial` the name `name` unless something is there already; false with errno EEXIST
// when the name is taken.
bool NameWithoutReplacing(const std::string &partial, const std::string &name)
{
    if (renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag (FUSE, NFS, eCryptfs): a hard link fails on a taken name.
    if (link(partial.c_str(), name.c_str()) == 0) {
        unlink(partial.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Without hard links either: an exclusive create takes the name, the rename fills it.
    const int held = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (held < 0)
        return false;
    close(held);
    if (rename(partial.c_str(), name.c_str()) == 0)
        return true;
    const int failed = errno;
    unlink(name.c_str());
    errno = failed;
    return false;
}

// A pruner holds a temporary it found for the time of one unlink: waited for, within a bound.
// False when it is still held; a file system without locks packs unlocked, as before.
bool LockPartial(int fd)
{
    for (int poll = 0; poll < kPartialLockPolls;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        usleep(1000);
        ++poll;
    }
    return false;
}

// A temporary of this packer, held under its lock while packing and until the bundle has its
// name: a temporary nobody holds is a killed packer's, and may go. A pruner can take it in the
// instant between its making and its lock, so one found without a name once locked is left
// for a new one. The descriptor, or -1 with errno set.
int CreateLockedPartial(const std::string &pattern, std::string &partial)
{
    for (int attempt = 0; attempt < kPartialAttempts; ++attempt) {
        std::string name = pattern;
        const int fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat made;
        if (LockPartial(fd) && fstat(fd, &made) == 0 && made.st_nlink > 0) {
            partial = name;
            return fd;
        }
        close(fd);
    }
    errno = ENOENT;
    return -1;
}

} // namespace

std::string CrashBundleName(const std::string &crashName, pid_t crashedProcess, time_t when)
{
    tm parts {};
    gmtime_r(&when, &parts);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%SZ", &parts);
    return crashName + "_" + stamp + "_" + std::to_string(crashedProcess);
}

std::string CrashPackBundle(pid_t crashedProcess, const std::string &folder, const std::string &crashStem,
                            const CrashOwnFile &dump, const CrashOwnFile &log)
{
    KeepBrokenOutputFromEndingThread();
    CrashTrace("CrashPackBundle");
    const std::string base = folder + "/" + crashStem;
    WaitForCrashedProcessEnd(crashedProcess);

    const QDir dir(QString::fromStdString(folder));
    const QStringList names = CurrentLogs(dir);
    std::string partial;
    const int fd = CreateLockedPartial(base + ".zip.XXXXXX", partial);
    if (fd < 0) {
        CrashPrint("Crash Bundle Create Fail error = %d", errno);
        return std::string();
    }
    QFile out;
    bool ok = out.open(fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle);
    if (ok) {
        QuaZip zip(&out);
        zip.setAutoClose(false);
        ok = zip.open(QuaZip::mdCreate) && AddOwnEntry(zip, dump) && AddOwnEntry(zip, log);
        for (int i = 0; ok && i < names.size(); ++i)
            ok = AddBundleEntry(zip, dir.filePath(names.at(i)), names.at(i));
        zip.close();
        ok = ok && zip.getZipError() == ZIP_OK && out.flush() && fsync(out.handle()) == 0;
        out.close();
    }
    std::string target;
    for (int attempt = 1; ok && target.empty() && attempt <= 100; ++attempt) {
        const std::string name = base + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".zip";
        if (NameWithoutReplacing(partial, name))
            target = name;
        else if (errno != EEXIST)
            break;
    }
    const int namingError = errno;
    close(fd);
    errno = namingError;
    if (target.empty()) {
        CrashPrint("Crash Bundle Write Fail error = %d", errno);
        unlink(partial.c_str());
        return std::string();
    }
    CrashTrace("Crash Bundle = %s", target.c_str());
    return target;
}

void CrashPruneBundles(const std::string &folder, const std::string &crashName, int keep,
                       const std::vector<std::string> &made)
{
    const QDir dir(QString::fromStdString(folder));
    const QString name = QRegularExpression::escape(QString::fromStdString(crashName));
    QSet<QString> own;
    for (const std::string &file : made)
        own.insert(QString::fromStdString(file));
    const QRegularExpression bundle("^(" + name + "_(\\d{8}-\\d{6}Z?)_\\d+(?:-\\d+)?)\\.zip$");
    const QRegularExpression partial("^" + name + "_\\d{8}-\\d{6}Z?_\\d+(?:-\\d+)?\\.zip\\.[A-Za-z0-9]{6}$");
    struct Found
    {
        QString stem;
        QString time; // yyyyMMdd-HHmmss, with "Z" when in UTC, as the name was made
        bool utc() const { return time.endsWith(QLatin1Char('Z')); }
    };
    std::vector<Found> bundles;
    bool ownBundle = false;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch found = bundle.match(file.fileName());
        if (found.hasMatch()) {
            if (own.contains(file.fileName()))
                ownBundle = true;
            else
                bundles.push_back({found.captured(1), found.captured(2)});
        } else if (partial.match(file.fileName()).hasMatch()) {
            const QByteArray path = QFile::encodeName(file.filePath());
            const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0)
                unlink(path.constData());
            if (fd >= 0)
                close(fd);
        }
    }
    // By the times in the names, not the files': a file time set ahead by a clock that ran
    // fast would outrank every later crash for good.
    // Local-time names were all written before the first UTC one.
    std::sort(bundles.begin(), bundles.end(), [](const Found &a, const Found &b) {
        if (a.utc() != b.utc())
            return a.utc();
        return a.time != b.time ? a.time > b.time : a.stem > b.stem;
    });
    // What this run made is never taken; its bundle is one of those kept.
    const size_t others = static_cast<size_t>(qMax(0, keep - (ownBundle ? 1 : 0)));
    for (size_t i = others; i < bundles.size(); ++i) {
        const QString &stem = bundles[i].stem;
        for (const QString &file : {stem + ".zip", stem + "_mini.dmp", stem + "_full.dmp", stem + ".txt"}) {
            if (!own.contains(file))
                unlink(QFile::encodeName(dir.filePath(file)).constData());
        }
    }
}
