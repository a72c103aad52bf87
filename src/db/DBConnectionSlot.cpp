#include "db/DBConnectionSlot.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True the first time this thread's caller is refused this kind of database.
bool firstRefusal(const QString& kind, const char* caller)
{
    static QMutex mutex;
    static QSet<QByteArray> seen;
    // Not the system's thread id: a new thread may get the id of one that has ended.
    static std::atomic<quint64> threads{0};
    static thread_local const quint64 thread = ++threads;
    const QByteArray key = QByteArray::number(thread) + ' ' + kind.toLatin1() + ' ' + caller;
    QMutexLocker locker(&mutex);
    // Threads come and go; a bounded set only means an occasional repeated line.
    if (seen.size() >= 4096)
        seen.clear();
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

} // namespace

DBConnectionSlot::DBConnectionSlot(const QString& kind, Getter getter, Setter setter)
    : m_kind(kind), m_getter(getter), m_setter(setter)
{
}

QSqlDatabase DBConnectionSlot::current(const char* caller) const
{
    // The owner first: a foreign thread must not even read the context's slot.
    QThread* owner = m_owner.load();
    if (owner && QThread::currentThread() != owner) {
        if (firstRefusal(m_kind, caller)) {
            IMLOG_ERROR << QStringLiteral("DBConnectionSlot: the ") << m_kind
                        << QStringLiteral(" database was asked for from a foreign thread by ")
                        << QString::fromLatin1(caller)
                        << QStringLiteral("; refused, and not logged again for this thread and caller")
                        << "\n";
        }
        return QSqlDatabase();
    }
    const CGlobalData* context = CGlobalData::instance();
    QSqlDatabase* held = context ? (context->*m_getter)() : nullptr;
    return held ? *held : QSqlDatabase();
}

bool DBConnectionSlot::isOpen() const
{
    return current().isOpen();
}

bool DBConnectionSlot::isOpenOn(const QString& absoluteFilePath) const
{
    const QSqlDatabase db = current();
    return db.isOpen() && db.databaseName() == absoluteFilePath;
}

QString DBConnectionSlot::nextConnectionName()
{
    // Two opens within one millisecond would otherwise share a name, and adding the second
    // would silently replace the first.
    const QDateTime now = QDateTime::currentDateTime();
    qint64 stamp = now.toMSecsSinceEpoch();
    if (stamp <= m_lastNameTime)
        stamp = m_lastNameTime + 1;
    m_lastNameTime = stamp;
    const QString time = QDateTime::fromMSecsSinceEpoch(stamp).toString(QStringLiteral("hh:mm:ss.zzz"));
    return QStringLiteral("VembroIM") + m_kind + time;
}

bool DBConnectionSlot::open(const QString& absoluteFilePath)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return false;
    const QString name = nextConnectionName();
    m_handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_handle.setDatabaseName(absoluteFilePath);
    m_handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DBFiles::kBusyTimeoutMs));
    if (!m_handle.open()) {
        IMLOG_ERROR << QStringLiteral("DBConnectionSlot: cannot open ") << absoluteFilePath
                    << QStringLiteral(",数据库错误:") << m_handle.lastError().text() << "\n";
        m_handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        (context->*m_setter)(nullptr);
        return false;
    }
    {
        QSqlQuery pragma(m_handle);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // Burnt messages and forgotten passwords must not linger in freed pages.
        pragma.exec(QStringLiteral("PRAGMA secure_delete = ON"));
        // A file that is no database, or that cannot be read, says so here.
        if (!pragma.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            IMLOG_ERROR << QStringLiteral("DBConnectionSlot: cannot read ") << absoluteFilePath
                        << QStringLiteral(",数据库错误:") << pragma.lastError().text() << "\n";
        }
    }
    m_owner = QThread::currentThread();
    (context->*m_setter)(&m_handle);
    return true;
}

void DBConnectionSlot::close()
{
    CGlobalData* context = CGlobalData::instance();
    QSqlDatabase* held = context ? (context->*m_getter)() : nullptr;
    if (!held || !held->isOpen())
        return;
    const QString name = held->connectionName();
    DBFiles::checkpoint(*held);
    held->close();
    (context->*m_setter)(nullptr);
    m_handle.close();
    m_handle = QSqlDatabase();
    m_owner = nullptr;
    QSqlDatabase::removeDatabase(name);
}

namespace DBFiles {

namespace {

const QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

void keepToOwner(const QString& path, QFileDevice::Permissions ownerOnly)
{
    QFile entry(path);
    if (entry.exists() && !QFileInfo(path).isSymLink() && (entry.permissions() & kGroupOrOthers))
        entry.setPermissions(ownerOnly);
}

} // namespace

bool ensureFile(const QString& path)
{
    if (QFileInfo::exists(path)) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            keepToOwner(path + QLatin1String(suffix), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    // Private from the first byte on; SQLite gives its -wal and -shm files the same mode.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QFileInfo::exists(path);
    ::close(fd);
    return true;
}

bool makePrivateFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    keepToOwner(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString filePathIn(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return QString();
    return QFileInfo(folder + QLatin1Char('/') + fileName).absoluteFilePath();
}

QString userFolder(const QString& root, const QString& folderName)
{
    if (folderName.isEmpty() || CommonFun::plainFileName(folderName) != folderName)
        return QString();
    const QString base = root.isEmpty() ? CommonFun::getFilesRootDir() : root;
    return CommonFun::safeChildPath(base, folderName);
}

void checkpoint(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool answersIntegrityOk(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()
        && query.value(0).toString() == QLatin1String("ok");
}

bool passesIntegrityCheck(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString name = QStringLiteral("my_sql_repair_check");
    bool sound = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            sound = answersIntegrityOk(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

QString moveAside(const QString& path, const QDateTime& when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside)) {
        IMLOG_ERROR << QStringLiteral("DBFiles::moveAside: cannot move ") << path << QStringLiteral(" to ")
                    << aside << "\n";
        return QString();
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    }
    IMLOG_INFO << QStringLiteral("DBFiles::moveAside: damaged ") << path << QStringLiteral(" kept as ") << aside
               << "\n";
    return aside;
}

} // namespace DBFiles
