#include "CrashBundle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "CrashHelpers.h"

namespace {

// The crashed process ends as soon as it is released; this only covers a slow exit.
const int kBundleWaitForEndMs = 5000;
const qint64 kBundleCopyBlock = 64 * 1024;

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

QStringList BundleEntries(const QDir &folder, const std::string &dumpName, const std::string &logName)
{
    QStringList names;
    for (const std::string &own : {dumpName, logName}) {
        const QString name = QString::fromStdString(own);
        if (!name.isEmpty() && IsPlainFile(QFileInfo(folder.filePath(name))))
            names << name;
    }
    const QFileInfoList logs = folder.entryInfoList({QStringLiteral("*.log")},
                                                    QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &log : logs) {
        if (IsPlainFile(log))
            names << log.fileName();
    }
    return names;
}

bool AddBundleEntry(QuaZip &zip, const QString &path, const QString &name)
{
    QFile source(path);
    QuaZipFile entry(&zip);
    if (!source.open(QIODevice::ReadOnly) || !entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path)))
        return false;
    bool ok = true;
    QByteArray block;
    while (ok && !(block = source.read(kBundleCopyBlock)).isEmpty())
        ok = entry.write(block) == block.size();
    ok = ok && source.error() == QFileDevice::NoError;
    entry.close();
    return ok && entry.getZipError() == ZIP_OK;
}

} // namespace

std::string CrashBundleName(const std::string &crashName, pid_t crashedProcess, time_t when)
{
    tm parts {};
    localtime_r(&when, &parts);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
    return crashName + "_" + stamp + "_" + std::to_string(crashedProcess);
}

std::string CrashPackBundle(pid_t crashedProcess, const std::string &folder, const std::string &crashName,
                            const std::string &dumpName, const std::string &logName)
{
    KeepBrokenOutputFromEndingThread();
    CrashTrace("CrashPackBundle");
    const std::string base = folder + "/" + CrashBundleName(crashName, crashedProcess, time(nullptr));
    WaitForCrashedProcessEnd(crashedProcess);

    const QDir dir(QString::fromStdString(folder));
    const QStringList names = BundleEntries(dir, dumpName, logName);
    std::string partialName = base + ".zip.XXXXXX";
    const int fd = mkostemp(&partialName[0], O_CLOEXEC);
    const std::string partial = partialName;
    if (fd < 0) {
        CrashPrint("Crash Bundle Create Fail error = %d", errno);
        return std::string();
    }
    QFile out;
    bool ok = out.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    if (ok) {
        QuaZip zip(&out);
        zip.setAutoClose(false);
        ok = zip.open(QuaZip::mdCreate);
        for (int i = 0; ok && i < names.size(); ++i)
            ok = AddBundleEntry(zip, dir.filePath(names.at(i)), names.at(i));
        zip.close();
        ok = ok && zip.getZipError() == ZIP_OK && out.flush() && fsync(out.handle()) == 0;
        out.close();
    } else {
        close(fd);
    }
    std::string target;
    for (int attempt = 1; ok && target.empty() && attempt <= 100; ++attempt) {
        const std::string name = base + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".zip";
        if (renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            target = name;
        else if (errno != EEXIST)
            break;
    }
    if (target.empty()) {
        CrashPrint("Crash Bundle Write Fail error = %d", errno);
        unlink(partial.c_str());
        return std::string();
    }
    CrashTrace("Crash Bundle = %s", target.c_str());
    return target;
}
