/*
 * Appends formatted lines to one log file and shifts it into numbered backups once its counted
 * size reaches the limit. write() checks the level and formats the line before it takes m_mutex,
 * so the lock covers just the buffered write and the size count; rotate() follows when that lock
 * is released. The methods that touch the file take m_mutex, and the helpers ending in "Locked"
 * expect it to be held already. The mutex is not recursive, so no code holding it may call a
 * public method that locks. Whenever the mutex is free, m_file is non-null exactly while m_open is
 * true.
 */
#include "common/CLogFile.h"

#include "common/CommonFun.h"
#include "constants/ConstDefine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringBuilder>

#include <cstdio>
#include <limits>

namespace {

QString appLocalDataFolder()
{
    return CommonFun::getDataLocation();
}

} // namespace

QString formatLogLine(const QString& time, const QString& levelName, const QString& location,
                      const QString& text)
{
    // "[time][level][location]: text\n", sized once and copied together: arg() would read
    // a template for every line.
    return QLatin1Char('[') % time % QLatin1String("][") % levelName % QLatin1String("][") % location
           % QLatin1String("]: ") % text % QLatin1Char('\n');
}

QString CLogFile::currentTimeText()
{
    // The text up to the seconds is kept per thread and made anew when the second changes;
    // local time moves in whole seconds.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QString cachedPrefix;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Rounds down for times before 1970 too, so millis stays within 0 to 999: now = -1 gives
    // second -1 and millis 999, where plain division would give second 0 and millis -1.
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedPrefix = QDateTime::fromMSecsSinceEpoch(second * 1000)
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss."));
    }
    const int millis = int(now - second * 1000);
    QString text;
    text.reserve(cachedPrefix.size() + 3);
    text += cachedPrefix;
    // Three digits with leading zeros: 42 ms becomes "042".
    text += QLatin1Char(char('0' + millis / 100));
    text += QLatin1Char(char('0' + millis / 10 % 10));
    text += QLatin1Char(char('0' + millis % 10));
    return text;
}

CLogFile::CLogFile(const QString& path)
    : m_path(path)
{
    QMutexLocker locker(&m_mutex);
    openLocked();
}

CLogFile::~CLogFile()
{
    close();
}

bool CLogFile::open()
{
    QMutexLocker locker(&m_mutex);
    return openLocked();
}

bool CLogFile::openLocked()
{
    // Makes a repeated open() harmless: a second QFile would leak the first one and its buffered
    // lines.
    if (m_open)
        return true;
    m_file = new QFile(m_path);
    // Append keeps an earlier run's lines and always writes at the end.
    m_open = m_file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text);
    if (!m_open) {
        // Said once per writer: every later line is dropped silently.
        if (!m_openFailureReported) {
            m_openFailureReported = true;
            std::fprintf(stderr, "CLogFile: cannot open log file \"%s\": %s\n",
                         qUtf8Printable(QDir::toNativeSeparators(m_path)),
                         qUtf8Printable(m_file->errorString()));
            std::fflush(stderr);
        }
        // Leaves no half-made QFile behind, so a later open() or clear() can try again from the
        // start.
        delete m_file;
        m_file = nullptr;
        return false;
    }
    // Append mode may find lines of an earlier run; they count towards the limit.
    m_size = m_file->size();
    return true;
}

void CLogFile::close()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
}

void CLogFile::closeLocked()
{
    if (!m_open)
        return;
    m_open = false;
    // Closing also writes out what the QFile still buffers.
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

bool CLogFile::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return m_open;
}

void CLogFile::flush()
{
    QMutexLocker locker(&m_mutex);
    if (m_open)
        m_file->flush();
}

void CLogFile::clear()
{
    QMutexLocker locker(&m_mutex);
    // Closed before removal, because Windows does not delete a file that is open. The reopening
    // resets m_size and also opens a log that was closed before.
    closeLocked();
    QFile::remove(m_path);
    openLocked();
}

void CLogFile::write(int level, const QString& location, const QString& text)
{
    if (!isLevelEnabled(level))
        return;
    const QString line = formatLogLine(currentTimeText(), levelName(level), location, text);
    // UTF-8 without a byte-order mark; the file's own buffer collects the lines and the log
    // thread flushes it whenever its queue runs empty.
    const QByteArray bytes = line.toUtf8();

    bool full = false;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_open || !m_file)
            return;
        const qint64 written = m_file->write(bytes);
        // A failed write returns -1 and must not lower the count.
        if (written > 0)
            m_size += written;
        full = m_size >= m_maxSize;
    }
    // Called outside the block above, since rotate() locks m_mutex itself and would deadlock
    // inside it.
    if (full)
        rotate();
}

QString CLogFile::backupPath(unsigned int number) const
{
    return m_path + QLatin1Char('.') + QString::number(number);
}

void CLogFile::rotate()
{
    // Held throughout, so a flush from another thread never meets a half-rolled file.
    QMutexLocker locker(&m_mutex);
    closeLocked();
    if (m_backupCount > 0) {
        QFile::remove(backupPath(m_backupCount));
        // Runs from the oldest down, because QFile::rename does not overwrite: with 3 backups,
        // ".3" is deleted, ".2" becomes ".3", ".1" becomes ".2", and the current file then becomes
        // ".1".
        for (unsigned int i = m_backupCount; i >= 2; --i) {
            const QString older = backupPath(i - 1);
            if (QFile::exists(older))
                QFile::rename(older, backupPath(i));
        }
        QFile::rename(m_path, backupPath(1));
    }
    // Finds nothing after a successful rename; with a backup count of 0 this is what discards the
    // full file.
    QFile::remove(m_path);
    openLocked();
}

void CLogFile::setBackupCount(int count)
{
    QMutexLocker locker(&m_mutex);
    // Negative counts become 0, which means no backups. After lowering the count, files with
    // higher numbers stay on disk, as rotate() touches numbers up to the count only.
    m_backupCount = count > 0 ? static_cast<unsigned int>(count) : 0u;
}

void CLogFile::setMaxSize(qint64 kib)
{
    // Larger values are capped so that the conversion to bytes cannot overflow. A size of 0 makes
    // each written line trigger a rotation.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024;
    QMutexLocker locker(&m_mutex);
    m_maxSize = (kib > limit ? limit : kib) * 1024;
}

bool CLogFile::isLevelEnabled(int level) const
{
    return level >= m_minLevel;
}

QString CLogFile::levelName(int level)
{
    switch (level) {
    case 1: return LOG_LEVEL_TRACE;
    case 2: return LOG_LEVEL_DEBUG;
    case 3: return LOG_LEVEL_INFO;
    case 4: return LOG_LEVEL_WARN;
    case 5: return LOG_LEVEL_ERROR;
    case 6: return LOG_LEVEL_FATAL;
    // An unknown level is still written, with empty brackets in place of its name.
    default: return QString();
    }
}

QString CLogFile::shortFileName(const QString& path)
{
    // Takes the last separator of either kind: "src\a/b.cpp" gives "b.cpp". Both searches return
    // -1 when there is none, and the path is returned whole.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString CLogFile::logFolder()
{
    const QString base = appLocalDataFolder();
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).absolutePath() + QStringLiteral("/IMLog");
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString CLogFile::logFilePath(int environment)
{
    QString folder = logFolder();
    // Still yields a complete path when the folder could not be made; an empty base resolves to
    // the current folder here.
    if (folder.isEmpty())
        folder = QDir(appLocalDataFolder()).absolutePath() + QStringLiteral("/IMLog");
    switch (environment) {
    case 1: return folder + QStringLiteral("/DebugSit.log");
    case 2: return folder + QStringLiteral("/DebugPre.log");
    default: return folder + QStringLiteral("/Debug.log");
    }
}
