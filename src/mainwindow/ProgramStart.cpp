#include "mainwindow/ProgramStart.h"

#include "common/CommonFun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace ProgramStart {

QString environmentName()
{
    switch (CommonFun::currentEnvironment()) {
    case 1:
        return QStringLiteral("SIT");
    case 2:
        return QStringLiteral("PRE");
    default:
        return QStringLiteral("PRD");
    }
}

bool isRunnable(const QString& program)
{
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    if (!isRunnable(program))
        return false;
    // Everything is made before the start: the new process runs nothing of ours before its
    // program, so no lock another thread held at that moment can stop it (a forked child of a
    // many-threaded process can wait on one for good, and the caller with it).
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words{path};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    // A session of its own, as a detached program has: the caller's end does not end it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.constData(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // Nobody else waits for it: its end is collected here, so it leaves no zombie behind. The
    // program has started either way: a thread that cannot be had costs only that.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
    return true;
}

QString writePasswordFile(const QString& folder, const QString& password)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A temporary file is created new, with owner-only rights, under a name nobody chose.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("pw-XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    const QString path = QFileInfo(file.fileName()).absoluteFilePath();
    file.close();
    return path;
}

} // namespace ProgramStart
