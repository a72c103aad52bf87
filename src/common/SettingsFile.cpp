#include "common/SettingsFile.h"

#include "common/CLogManger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {
namespace {

enum class Found { Missing, Refused, Read };

void warnOnce(const QString& path, const char* why = "is not a regular file")
{
    // Once per path: the readers ask on every read.
    static QMutex lock;
    static QSet<QString> warned;
    QMutexLocker locker(&lock);
    if (!warned.contains(path)) {
        warned.insert(path);
        IMLOG_WARN << "settings file " << path << " " << why << "; taken as missing" << "\n";
    }
}

// The one open of a settings file: it never blocks, and only a regular file is kept open.
Found openChecked(const QString& path, int* fd)
{
    *fd = -1;
    if (path.isEmpty())
        return Found::Missing;
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        if (errno != ENXIO) // ENXIO: a socket, or a device with nothing behind it
            return Found::Missing;
        warnOnce(path);
        return Found::Refused;
    }
    struct stat status = {};
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(opened);
        warnOnce(path);
        return Found::Refused;
    }
    if (status.st_size > MAX_BYTES) {
        ::close(opened);
        warnOnce(path, "is over the size bound");
        return Found::Refused;
    }
    *fd = opened;
    return Found::Read;
}

Found readChecked(const QString& path, QByteArray* bytes)
{
    int fd = -1;
    const Found found = openChecked(path, &fd);
    if (found != Found::Read)
        return found;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Found::Missing;
    }
    // Read no more than the bound, whatever the file grew to since fstat.
    *bytes = file.read(MAX_BYTES + 1);
    if (bytes->size() > MAX_BYTES) {
        bytes->clear();
        warnOnce(path, "is over the size bound");
        return Found::Refused;
    }
    return file.error() == QFileDevice::NoError ? Found::Read : Found::Missing;
}

// Copies live in one private folder of the process, each under a name never used before:
// QSettings keeps what it parsed per file name, and would hand a reused name's old values back.
QString newCopyPath()
{
    static QTemporaryDir folder;
    static std::atomic<quint64> next{0};
    return folder.isValid() ? folder.filePath(QStringLiteral("%1.ini").arg(++next)) : QString();
}

} // namespace

Snapshot::Snapshot(const QString& path, const char* codec)
    : m_path(path)
{
    QByteArray bytes;
    const Found found = readChecked(path, &bytes);
    m_refused = found == Found::Refused;
    m_present = found == Found::Read;
    // The copy is a new private file of ours; QSettings parses it by name, nothing else.
    m_copy = newCopyPath();
    QFile copy(m_copy);
    if (!m_copy.isEmpty() && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        copy.write(bytes);
    copy.close();
    m_settings = std::make_unique<QSettings>(m_copy, QSettings::IniFormat);
    if (codec)
        m_settings->setIniCodec(codec);
}

Snapshot::~Snapshot()
{
    m_settings.reset();
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
}

// A lock path another program could make block us (a FIFO) or spin for ever (a folder) is
// refused; QLockFile itself would open it by name and wait without end.
static bool lockPathUsable(const QString& lockPath)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(lockPath).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

bool usable(const QString& path)
{
    int fd = -1;
    const Found found = openChecked(path, &fd);
    if (fd >= 0)
        ::close(fd);
    return found != Found::Refused;
}

} // namespace SettingsFile

namespace SettingsFile {

bool write(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed, const char* codec)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString lockPath = path + QStringLiteral(".lock");
    if (!lockPathUsable(lockPath)) {
        IMLOG_WARN << "settings file " << path << ": its lock is not a regular file; not written" << "\n";
        return false;
    }
    QLockFile lock(lockPath);
    if (!lock.tryLock(LOCK_WAIT_MS)) {
        IMLOG_WARN << "settings file " << path << ": lock not had (" << int(lock.error()) << "); not written" << "\n";
        return false;
    }
    Snapshot file(path, codec);
    if (file.refused()) {
        IMLOG_WARN << "settings file " << path << " refused; not written" << "\n";
        return false;
    }
    QSettings& settings = file.settings();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().isEmpty())
            settings.setValue(it.key(), it.value());
    }
    for (const QString& key : removed) {
        if (!key.isEmpty())
            settings.remove(key);
    }
    settings.sync();
    QFile copy(settings.fileName());
    QByteArray text;
    if (settings.status() == QSettings::NoError && copy.open(QIODevice::ReadOnly))
        text = copy.read(MAX_BYTES + 1);
    if (settings.status() != QSettings::NoError || copy.error() != QFileDevice::NoError || text.size() > MAX_BYTES) {
        IMLOG_WARN << "settings file " << path << ": the new text could not be made; not written" << "\n";
        return false;
    }
    QSaveFile saved(path);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(text) != text.size() || !saved.commit()) {
        IMLOG_WARN << "settings file " << path << " not written: " << saved.errorString() << "\n";
        return false;
    }
    return true;
}

} // namespace SettingsFile
