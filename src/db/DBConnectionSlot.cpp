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

#include <QPair>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    m_lastError.clear();
    const QString name = nextConnectionName();
    m_handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_handle.setDatabaseName(absoluteFilePath);
    m_handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DBFiles::kBusyTimeoutMs));
    QString failure;
    if (!m_handle.open()) {
        failure = m_handle.lastError().text();
    } else {
        QSqlQuery pragma(m_handle);
        // The first statement reads the file. Another program's lock shows here, after one
        // busy wait; every later statement would wait as long again, so none runs.
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && DBFiles::isBusyError(pragma.lastError())) {
            failure = pragma.lastError().text();
        } else {
            pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            // Burnt messages and forgotten passwords must not linger in freed pages.
            pragma.exec(QStringLiteral("PRAGMA secure_delete = ON"));
            // A file that is no database, or that cannot be read, says so here. A read-only
            // file reads, and its writes fail one by one without waiting.
            if (!pragma.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                failure = pragma.lastError().text();
        }
    }
    if (!failure.isEmpty()) {
        IMLOG_ERROR << QStringLiteral("DBConnectionSlot: cannot open ") << absoluteFilePath
                    << QStringLiteral(",数据库错误:") << failure << "\n";
        m_lastError = failure;
        m_handle.close();
        m_handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        (context->*m_setter)(nullptr);
        return false;
    }
    m_owner = QThread::currentThread();
    (context->*m_setter)(&m_handle);
    return true;
}

bool DBConnectionSlot::canWrite()
{
    const QSqlDatabase db = current();
    QString failure;
    if (!db.isOpen()) {
        failure = QStringLiteral("database not open");
    } else {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("BEGIN IMMEDIATE")))
            probe.exec(QStringLiteral("ROLLBACK"));
        else
            failure = probe.lastError().text();
    }
    m_lastError = failure;
    if (failure.isEmpty())
        return true;
    IMLOG_ERROR << QStringLiteral("DBConnectionSlot: cannot write ") << db.databaseName()
                << QStringLiteral(",数据库错误:") << failure << "\n";
    return false;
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
    finishInterruptedMove(path);
    if (QFileInfo::exists(path)) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            keepToOwner(path + QLatin1String(suffix), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    // SQLite would take these pages into an empty file, and delete them at its close.
    if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
        IMLOG_ERROR << QStringLiteral("DBFiles::ensureFile: ") << path
                    << QStringLiteral("-wal lies there without its file; no new file is made") << "\n";
        return false;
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

bool isBusyError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

bool isDamageError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 11 || code == 26);
}

namespace {

// The effective user may neither read nor write the entry (write too when writable is set).
bool lacksAccess(const QString& path, bool writable)
{
    const QByteArray native = QFile::encodeName(path);
    return ::faccessat(AT_FDCWD, native.constData(), writable ? (R_OK | W_OK) : R_OK, AT_EACCESS) != 0;
}

// Where this user lacks what SQLite needs to read a file in WAL mode: the file itself, its
// -wal and -shm when present, and a folder it can create them in when they are missing.
QStringList missingAccess(const QString& path)
{
    QStringList lacking;
    if (lacksAccess(path, false))
        lacking << path;
    bool sideFilesMissing = false;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (!QFileInfo::exists(side))
            sideFilesMissing = true;
        else if (lacksAccess(side, true))
            lacking << side;
    }
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray native = QFile::encodeName(folder);
    if (sideFilesMissing && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        lacking << folder + QLatin1Char('/');
    return lacking;
}

FileCheck classify(const QSqlError& error, const QString& path)
{
    FileCheck check;
    check.detail = error.text();
    if (isDamageError(error)) {
        check.health = FileHealth::Damaged;
    } else if (isBusyError(error)) {
        check.health = FileHealth::Busy;
    } else {
        check.health = FileHealth::Unreadable;
        check.noAccess = missingAccess(path);
    }
    return check;
}

std::atomic<MoveAsideHook> s_moveAsideHook{nullptr};

// A rename that never replaces what is there already.
bool renameEntry(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the check and the rename are not one step there.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

// The renames of a folder reach the disk before anything relies on them.
void syncFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

const char* const kSideSuffixes[] = {"-wal", "-shm"};

} // namespace

FileCheck examineFile(const QString& path, const QString& connectionName, int attempts, int busyWaitMs)
{
    FileCheck check;
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return check;
    static std::atomic<int> serial{0};
    const QString name = connectionName.isEmpty()
        ? QStringLiteral("dbfiles_examine_%1").arg(++serial)
        : connectionName;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyWaitMs)));
        if (!db.open()) {
            check = classify(db.lastError(), path);
        } else {
            for (int attempt = 0; attempt < qMax(1, attempts); ++attempt) {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()) {
                    const QString first = query.value(0).toString();
                    check.health = first == QLatin1String("ok") ? FileHealth::Sound : FileHealth::Damaged;
                    check.detail = first;
                    break;
                }
                const QSqlError error = query.lastError();
                if (error.type() == QSqlError::NoError) {
                    // It ran and answered nothing at all.
                    check.health = FileHealth::Damaged;
                    check.detail = QStringLiteral("no answer from the integrity check");
                    break;
                }
                check = classify(error, path);
                if (check.health != FileHealth::Busy)
                    break;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return check;
}

void setMoveAsideHook(MoveAsideHook hook)
{
    s_moveAsideHook = hook;
}

QString moveAside(const QString& path, const QDateTime& when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const auto taken = [](const QString& name) {
        return QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal"))
            || QFileInfo::exists(name + QStringLiteral("-shm"));
    };
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFileInfo::exists(path)) {
        IMLOG_ERROR << QStringLiteral("DBFiles::moveAside: no file ") << path << "\n";
        return QString();
    }

    // The -wal first: killed at any point, the file never stands under a name without the
    // pages of its -wal, and the next open takes back what was moved (finishInterruptedMove).
    QList<QPair<QString, QString>> renames;
    for (const char* suffix : kSideSuffixes) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            renames.append({path + QLatin1String(suffix), aside + QLatin1String(suffix)});
    }
    renames.append({path, aside});
    for (int i = 0; i < renames.size(); ++i) {
        if (MoveAsideHook hook = s_moveAsideHook.load())
            hook(i);
        if (renameEntry(renames.at(i).first, renames.at(i).second))
            continue;
        const int reason = errno;
        IMLOG_ERROR << QStringLiteral("DBFiles::moveAside: cannot move ") << renames.at(i).first
                    << QStringLiteral(" to ") << renames.at(i).second << QStringLiteral(": ")
                    << QString::fromLocal8Bit(::strerror(reason)) << QStringLiteral("; moves undone") << "\n";
        for (int back = i - 1; back >= 0; --back)
            renameEntry(renames.at(back).second, renames.at(back).first);
        syncFolder(QFileInfo(path).absolutePath());
        return QString();
    }
    syncFolder(QFileInfo(path).absolutePath());
    IMLOG_INFO << QStringLiteral("DBFiles::moveAside: damaged ") << path << QStringLiteral(" kept as ") << aside
               << "\n";
    return aside;
}

void finishInterruptedMove(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList kept = folder.entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                              QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (kept.isEmpty())
        return;
    QStringList stems;
    for (const QString& name : kept) {
        QString stem = name;
        for (const char* suffix : kSideSuffixes) {
            if (stem.endsWith(QLatin1String(suffix)))
                stem.chop(4);
        }
        if (!stems.contains(stem))
            stems.append(stem);
    }
    const bool fileHere = QFileInfo::exists(path);
    bool changed = false;
    if (fileHere) {
        // Killed before the file itself moved: what went ahead of it comes back.
        for (const QString& stem : stems) {
            const QString aside = folder.filePath(stem);
            if (QFileInfo::exists(aside))
                continue;
            for (const char* suffix : kSideSuffixes) {
                const QString from = aside + QLatin1String(suffix);
                const QString to = path + QLatin1String(suffix);
                if (!QFileInfo::exists(from))
                    continue;
                const bool back = renameEntry(from, to);
                changed = changed || back;
                IMLOG_ERROR << QStringLiteral("DBFiles: an interrupted set-aside of ") << path
                            << (back ? QStringLiteral(" undone: ") : QStringLiteral(" cannot be undone: "))
                            << from << "\n";
            }
        }
    } else if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
        // Moved by an older order, the file first: its -wal and -shm follow it to the newest
        // kept file that lacks them.
        for (int i = stems.size() - 1; i >= 0; --i) {
            const QString aside = folder.filePath(stems.at(i));
            if (!QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")))
                continue;
            for (const char* suffix : kSideSuffixes) {
                const QString from = path + QLatin1String(suffix);
                const QString to = aside + QLatin1String(suffix);
                if (QFileInfo::exists(from)) {
                    const bool moved = renameEntry(from, to);
                    changed = changed || moved;
                    IMLOG_ERROR << QStringLiteral("DBFiles: an interrupted set-aside of ") << path
                                << (moved ? QStringLiteral(" completed: ") : QStringLiteral(" cannot be completed: "))
                                << to << "\n";
                }
            }
            break;
        }
    }
    if (changed)
        syncFolder(folder.absolutePath());
}

} // namespace DBFiles
