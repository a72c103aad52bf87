#include "common/CLogFile.h"

#include "common/CommonFun.h"
#include "constants/ConstDefine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <limits>

namespace {

const QString& lineTemplate()
{
    static const QString tmpl = QStringLiteral("[%1][%2][%3]: %4\n");
    return tmpl;
}

QString appLocalDataFolder()
{
    return CommonFun::getDataLocation();
}

} // namespace

QString formatLogLine(const QString& time, const QString& levelName, const QString& location,
                      const QString& text)
{
    return lineTemplate().arg(time, levelName, location, text);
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
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_stream = new QTextStream(m_file);
    m_stream->setCodec("UTF-8");
    m_stream->setGenerateByteOrderMark(false);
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
    m_stream->flush();
    m_file->close();
    delete m_stream;
    m_stream = nullptr;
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
        m_stream->flush();
}

void CLogFile::clear()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
    QFile::remove(m_path);
    openLocked();
}

void CLogFile::write(int level, const QString& location, const QString& text)
{
    if (!isLevelEnabled(level))
        return;
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString line = formatLogLine(time, levelName(level), location, text);

    bool full = false;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_open || !m_file || !m_stream)
            return;
        *m_stream << line;
        // Flushed per line: the size check below sees every byte, and a crash loses nothing
        // that was already handed to the writer.
        m_stream->flush();
        full = m_file->size() >= m_maxSize;
    }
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
        for (unsigned int i = m_backupCount; i >= 2; --i) {
            const QString older = backupPath(i - 1);
            if (QFile::exists(older))
                QFile::rename(older, backupPath(i));
        }
        QFile::rename(m_path, backupPath(1));
    }
    QFile::remove(m_path);
    openLocked();
}

void CLogFile::setBackupCount(int count)
{
    QMutexLocker locker(&m_mutex);
    m_backupCount = count > 0 ? static_cast<unsigned int>(count) : 0u;
}

void CLogFile::setMaxSize(qint64 kib)
{
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024;
    QMutexLocker locker(&m_mutex);
    m_maxSize = (kib > limit ? limit : kib) * 1024;
}

bool CLogFile::isLevelEnabled(int level) const
{
    QMutexLocker locker(&m_mutex);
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
    default: return QString();
    }
}

QString CLogFile::shortFileName(const QString& path)
{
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
    if (folder.isEmpty())
        folder = QDir(appLocalDataFolder()).absolutePath() + QStringLiteral("/IMLog");
    switch (environment) {
    case 1: return folder + QStringLiteral("/DebugSit.log");
    case 2: return folder + QStringLiteral("/DebugPre.log");
    default: return folder + QStringLiteral("/Debug.log");
    }
}
