#include "common/SettingsFile.h"

#include "common/CLogManger.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace SettingsFile {

bool usable(const QString& path)
{
    if (path.isEmpty())
        return true;
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISREG(status.st_mode))
        return true;
    // Once per path: the readers ask on every read.
    static QMutex lock;
    static QSet<QString> warned;
    QMutexLocker locker(&lock);
    if (!warned.contains(path)) {
        warned.insert(path);
        IMLOG_WARN << "settings file " << path << " is not a regular file; taken as missing" << "\n";
    }
    return false;
}

} // namespace SettingsFile
