#include "db/DBConnectionSlot.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/DBNotices.h"
#include "db/DBSql.h"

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

bool DBConnectionSlot::firstReport(const QByteArray& key)
{
    static QMutex mutex;
    static QSet<QByteArray> seen;
    QMutexLocker locker(&mutex);
    // Callers are the program's functions: a bounded set only guards against the unforeseen.
    if (seen.size() >= 4096)
        seen.clear();
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

DBConnectionSlot::DBConnectionSlot(const QString& kind, Getter getter, Setter setter)
    : m_kind(kind), m_getter(getter), m_setter(setter)
{
}

QSqlDatabase DBConnectionSlot::current(const char* caller) const
{
    // The owner first: a foreign thread must not even read the context's slot.
    QThread* owner = m_owner.load();
    if (owner && QThread::currentThread() != owner) {
        // A plugin that starts a thread per call would otherwise fill the log.
        if (firstReport(m_kind.toLatin1() + ' ' + caller)) {
            IMLOG_ERROR << QStringLiteral("DBConnectionSlot: the ") << m_kind
                        << QStringLiteral(" database was asked for from a foreign thread by ")
                        << QString::fromLatin1(caller)
                        << QStringLiteral("; refused, and not logged again for this caller")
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
    // A link beside the file: SQLite would only say "unable to open database file".
    QString failure = DBFiles::sideLinksReason(absoluteFilePath);
    if (failure.isEmpty() && !m_handle.open()) {
        failure = m_handle.lastError().text();
    } else if (failure.isEmpty()) {
        QSqlQuery pragma(m_handle);
        // The first statement reads the file. Another program's lock shows here, after one
        // busy wait; every later statement would wait as long again, so none runs.
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && DBSql::isBusyError(pragma.lastError())) {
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

const char kReasonNotMade[] = "the file cannot be made, or what lies beside it is not its own";
const char kReasonNotMadeOrMoved[] = "the file cannot be made, or what lies in its place cannot be moved";
const char kReasonSideLinks[] = "files beside it are links:";

QString sideLinksReason(const QString& path)
{
    QStringList links;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo(side).isSymLink())
            links << side;
    }
    return links.isEmpty() ? QString() : QLatin1String(kReasonSideLinks) + QLatin1Char('\n') + links.join(QLatin1Char('\n'));
}

bool ensureFile(const QString& path)
{
    if (!finishInterruptedMove(path))
        return false;
    if (QFileInfo(path).isSymLink()) {
        // Opened through the link, the program would write a file it never made.
        const QString kept = keepLinkAside(path, QDateTime::currentDateTime());
        if (kept.isEmpty())
            return false;
        DBNotices::instance()->post(DBNotices::FileWasLink, path, kept);
    }
    if (QFileInfo::exists(path)) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            keepToOwner(path + QLatin1String(suffix), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    // SQLite would take these pages into an empty file, and delete them at its close: they are
    // kept under a name of their own first, for whoever can still join them to their file.
    if (QFileInfo(path + QStringLiteral("-wal")).isSymLink() || QFileInfo::exists(path + QStringLiteral("-wal"))) {
        const QString kept = keepLoneWalAside(path, QDateTime::currentDateTime());
        if (kept.isEmpty())
            return false;
        DBNotices::instance()->post(DBNotices::WalKeptAlone, path, kept);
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

bool checkpoint(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // One row: whether it was blocked, the -wal's pages, the pages written back.
    if (query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && query.next() && query.value(0).toInt() == 0)
        return true;
    IMLOG_ERROR << QStringLiteral("DBFiles::checkpoint: ") << db.databaseName()
                << QStringLiteral(" was not written back whole (another reader, or a statement still running): ")
                << query.lastError().text() << "\n";
    return false;
}

bool answersIntegrityOk(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()
        && query.value(0).toString() == QLatin1String("ok");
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
    } else if (DBSql::isBusyError(error)) {
        check.health = FileHealth::Busy;
    } else {
        check.health = FileHealth::Unreadable;
        check.noAccess = missingAccess(path);
    }
    return check;
}

std::atomic<MoveAsideHook> s_moveAsideHook{nullptr};

} // namespace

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

namespace {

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

namespace {

// What lies under one name, seen without following a link.
struct Entry
{
    bool present = false;
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    uint owner = 0;
    quint64 links = 0;

    // A plain file of this user under this one name, never a link: the only kind a repair
    // may rename. A second hard link would make another database's file look like its own.
    bool isOwnFile() const { return present && regular && links == 1 && owner == uint(::geteuid()); }
    bool isSame(const Entry& other) const { return present && other.present && device == other.device && inode == other.inode; }
    QString describe() const
    {
        if (!present)
            return QStringLiteral("absent");
        return QStringLiteral("%1 %2:%3 of user %4, %5 name(s)")
            .arg(regular ? QStringLiteral("file") : QStringLiteral("not a plain file (a link?)"))
            .arg(device)
            .arg(inode)
            .arg(owner)
            .arg(links);
    }
};

Entry entryAt(const QString& path)
{
    Entry entry;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return entry;
    entry.present = true;
    entry.regular = S_ISREG(info.st_mode);
    entry.device = quint64(info.st_dev);
    entry.inode = quint64(info.st_ino);
    entry.owner = uint(info.st_uid);
    entry.links = quint64(info.st_nlink);
    return entry;
}

} // namespace

QString unusedName(const QString& base)
{
    QString name = base;
    for (int n = 2; entryAt(name).present; ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

namespace {

const QString kRecordSuffix = QStringLiteral(".setaside");
// Names a record that proved nothing, kept beside its file.
const QString kUnprovenInfix = QStringLiteral(".unproven-");
const QByteArray kRecordHead = QByteArrayLiteral("vembro set-aside 1");

// The files one set-aside moves: the file last, so it never stands under a name without the
// pages of its -wal.
const char* const kMovedSuffixes[] = {"-wal", "-shm", ""};

// What a set-aside wrote before its first rename: where the files go, and which files they are.
struct IntentRecord
{
    QString keptName;
    uint owner = 0;
    // Suffix ("" for the file itself) and the entry it named when the record was written.
    QList<QPair<QString, Entry>> entries;
};

QByteArray recordText(const IntentRecord& record)
{
    QByteArray text = kRecordHead + '\n';
    text += "kept " + QFile::encodeName(record.keptName) + '\n';
    text += "owner " + QByteArray::number(record.owner) + '\n';
    for (const auto& entry : record.entries) {
        text += "entry " + (entry.first.isEmpty() ? QByteArrayLiteral("file") : entry.first.toLatin1()) + ' '
            + QByteArray::number(entry.second.device) + ' ' + QByteArray::number(entry.second.inode) + '\n';
    }
    return text;
}

// Reads the record of a set-aside of path; false when there is none or it cannot be trusted
// (why goes to problem).
bool readRecord(const QString& path, IntentRecord* record, QString* problem)
{
    const QString name = path + kRecordSuffix;
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *problem = QStringLiteral("the record cannot be opened: ") + QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    struct stat info;
    QByteArray text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_size < 4096) {
        text.resize(int(info.st_size));
        if (::read(fd, text.data(), size_t(text.size())) != ssize_t(text.size()))
            text.clear();
    }
    ::close(fd);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0) != kRecordHead) {
        *problem = QStringLiteral("the record is not one this program wrote");
        return false;
    }
    const QString base = QFileInfo(path).fileName() + QStringLiteral(".damaged-");
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "kept" && words.size() == 2)
            record->keptName = QFile::decodeName(words.at(1));
        else if (words.value(0) == "owner" && words.size() == 2)
            record->owner = words.at(1).toUInt();
        else if (words.value(0) == "entry" && words.size() == 4) {
            Entry entry;
            entry.present = entry.regular = true;
            entry.device = words.at(2).toULongLong();
            entry.inode = words.at(3).toULongLong();
            entry.owner = record->owner;
            const QString suffix = words.at(1) == "file" ? QString() : QString::fromLatin1(words.at(1));
            record->entries.append({suffix, entry});
        }
    }
    bool hasFile = false;
    for (const auto& entry : record->entries)
        hasFile = hasFile || entry.first.isEmpty();
    if (!record->keptName.startsWith(base) || CommonFun::plainFileName(record->keptName) != record->keptName
        || record->owner != uint(::geteuid()) || !hasFile) {
        *problem = QStringLiteral("the record names no set-aside of this file");
        return false;
    }
    return true;
}

bool writeWhole(int fd, const QByteArray& text)
{
    return ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
}

// Written to a fresh file, synced, and then given its name, so that a record under the name
// is always whole. The fresh file has no name until then where the file system allows it, so
// a process killed before leaves nothing behind.
bool writeRecord(const QString& path, const IntentRecord& record)
{
    const QByteArray text = recordText(record);
    const QByteArray target = QFile::encodeName(path + kRecordSuffix);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (unnamed >= 0) {
        bool done = writeWhole(unnamed, text);
        if (done) {
            if (MoveAsideHook hook = s_moveAsideHook.load())
                hook(-1);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            done = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
        }
        const int reason = errno;
        ::close(unnamed);
        errno = reason;
        if (done)
            syncFolder(QFileInfo(path).absolutePath());
        // Without /proc the named way below still works.
        if (done || reason != ENOENT)
            return done;
    }
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeWhole(fd, text);
    ::close(fd);
    if (written) {
        if (MoveAsideHook hook = s_moveAsideHook.load())
            hook(-1);
    }
    if (!written || !renameEntry(QFile::decodeName(temporary), path + kRecordSuffix)) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void removeRecord(const QString& path)
{
    ::unlink(QFile::encodeName(path + kRecordSuffix).constData());
    syncFolder(QFileInfo(path).absolutePath());
}

// Where the leftovers of a set-aside without its record lie: logged, never touched.
void logLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    QStringList seen;
    for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                                QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.endsWith(QLatin1String("-wal")))
            continue;
        const QString kept = folder.filePath(name.left(name.size() - 4));
        if (!entryAt(kept).present)
            seen << name + QStringLiteral(" (") + entryAt(folder.filePath(name)).describe() + QLatin1Char(')');
    }
    if (!seen.isEmpty()) {
        IMLOG_INFO << QStringLiteral("DBFiles: beside ") << path << QStringLiteral(" lie ") << seen.join(QStringLiteral(", "))
                   << QStringLiteral(" without their files and without a set-aside record; left as they are") << "\n";
    }
}

// A record that proves nothing is kept under a name of its own, with what it named where it
// lies, and the user is told which files were left; false when it cannot be moved.
bool keepRecordAside(const QString& path, const IntentRecord& record)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString to = unusedName(path + kRecordSuffix + kUnprovenInfix + stamp);
    if (!renameEntry(path + kRecordSuffix, to)) {
        IMLOG_ERROR << QStringLiteral("DBFiles: cannot keep ") << path << kRecordSuffix << QStringLiteral(" aside: ")
                    << QString::fromLocal8Bit(::strerror(errno)) << QStringLiteral("; the file stays closed") << "\n";
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    QStringList left{QFileInfo(to).fileName()};
    if (!record.keptName.isEmpty()) {
        const QString aside = QFileInfo(path).absoluteDir().filePath(record.keptName);
        for (const char* suffix : kMovedSuffixes) {
            if (entryAt(aside + QLatin1String(suffix)).present)
                left << record.keptName + QLatin1String(suffix);
        }
    }
    IMLOG_ERROR << QStringLiteral("DBFiles: the record kept as ") << to << QStringLiteral("; ") << path
                << QStringLiteral(" is opened as it is, and nothing is joined to it; left: ")
                << left.join(QStringLiteral(", ")) << "\n";
    DBNotices::instance()->post(DBNotices::SetAsideUnproven, path, left.join(QLatin1Char('\n')));
    return true;
}

} // namespace

QString moveAside(const QString& path, const QDateTime& when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const auto taken = [](const QString& name) {
        for (const char* suffix : kMovedSuffixes) {
            if (entryAt(name + QLatin1String(suffix)).present)
                return true;
        }
        return false;
    };
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    const auto refuse = [&path](const QString& why) {
        IMLOG_ERROR << QStringLiteral("DBFiles::moveAside: ") << path << QStringLiteral(" not moved: ") << why << "\n";
        return QString();
    };
    if (!finishInterruptedMove(path))
        return refuse(QStringLiteral("an earlier set-aside of it is not finished"));

    IntentRecord record;
    record.keptName = QFileInfo(aside).fileName();
    record.owner = uint(::geteuid());
    QList<QPair<QString, QString>> renames;
    for (const char* suffix : kMovedSuffixes) {
        const QString from = path + QLatin1String(suffix);
        const Entry entry = entryAt(from);
        if (!entry.present && *suffix)
            continue;
        if (!entry.isOwnFile())
            return refuse(from + QStringLiteral(" is ") + entry.describe());
        record.entries.append({QLatin1String(suffix), entry});
        renames.append({from, aside + QLatin1String(suffix)});
    }
    // Before the first rename the record is on disk, so a process killed at any point leaves
    // the next start what it needs to put the files back together, and nothing else.
    if (!writeRecord(path, record))
        return refuse(QStringLiteral("the set-aside record cannot be written: ") + QString::fromLocal8Bit(::strerror(errno)));

    for (int i = 0; i < renames.size(); ++i) {
        if (MoveAsideHook hook = s_moveAsideHook.load())
            hook(i);
        if (renameEntry(renames.at(i).first, renames.at(i).second))
            continue;
        const int reason = errno;
        IMLOG_ERROR << QStringLiteral("DBFiles::moveAside: cannot move ") << renames.at(i).first
                    << QStringLiteral(" to ") << renames.at(i).second << QStringLiteral(": ")
                    << QString::fromLocal8Bit(::strerror(reason)) << QStringLiteral("; moves undone") << "\n";
        bool undone = true;
        for (int back = i - 1; back >= 0; --back)
            undone = renameEntry(renames.at(back).second, renames.at(back).first) && undone;
        syncFolder(QFileInfo(path).absolutePath());
        // A move that could not be undone keeps its record for the next start.
        if (undone)
            removeRecord(path);
        return QString();
    }
    syncFolder(QFileInfo(path).absolutePath());
    if (MoveAsideHook hook = s_moveAsideHook.load())
        hook(renames.size());
    removeRecord(path);
    IMLOG_INFO << QStringLiteral("DBFiles::moveAside: damaged ") << path << QStringLiteral(" kept as ") << aside
               << "\n";
    return aside;
}

bool finishInterruptedMove(const QString& path)
{
    if (!entryAt(path + kRecordSuffix).present) {
        logLeftovers(path);
        return true;
    }
    IntentRecord record;
    QString problem;
    // What cannot be proven is joined to nothing: the record goes aside, and the file opens
    // as it stands.
    const auto unresolved = [&path, &problem, &record]() {
        IMLOG_ERROR << QStringLiteral("DBFiles: an interrupted set-aside of ") << path
                    << QStringLiteral(" cannot be proven: ") << problem << "\n";
        return keepRecordAside(path, record);
    };
    if (!readRecord(path, &record, &problem)) {
        record = IntentRecord();
        return unresolved();
    }
    const QString aside = QFileInfo(path).absoluteDir().filePath(record.keptName);

    // Each recorded file must stand under exactly one of its two names, as the same file of
    // this user; anything else there is not proven to belong to it.
    QList<QPair<QString, QString>> back;
    bool fileMoved = false;
    bool sideLeft = false;
    QStringList seen;
    for (const auto& recorded : record.entries) {
        const QString live = path + recorded.first;
        const QString kept = aside + recorded.first;
        const Entry atLive = entryAt(live);
        const Entry atKept = entryAt(kept);
        seen << QStringLiteral("%1: %2; %3: %4").arg(live, atLive.describe(), kept, atKept.describe());
        const bool here = atLive.isOwnFile() && atLive.isSame(recorded.second);
        const bool there = atKept.isOwnFile() && atKept.isSame(recorded.second);
        if (here == there || (here && atKept.present) || (there && atLive.present)) {
            problem = QStringLiteral("the files are not the ones it moved (") + seen.last() + QLatin1Char(')');
            return unresolved();
        }
        if (recorded.first.isEmpty())
            fileMoved = there;
        else if (there)
            back.append({kept, live});
        else
            sideLeft = true;
    }
    if (fileMoved) {
        // The file moves last: the set-aside was done, only its record was left.
        if (sideLeft) {
            problem = QStringLiteral("the file was moved without its -wal or -shm (") + seen.join(QStringLiteral("; "))
                + QLatin1Char(')');
            return unresolved();
        }
        removeRecord(path);
        IMLOG_INFO << QStringLiteral("DBFiles: a set-aside of ") << path << QStringLiteral(" was complete: ") << aside
                   << "\n";
        return true;
    }
    // Killed before the file itself moved: what went ahead of it comes back.
    for (const auto& rename : back) {
        if (!renameEntry(rename.first, rename.second)) {
            // Proven, but not done now: the record stays for the next try.
            IMLOG_ERROR << QStringLiteral("DBFiles: an interrupted set-aside of ") << path
                        << QStringLiteral(" is not undone yet: cannot move ") << rename.first
                        << QStringLiteral(" back: ") << QString::fromLocal8Bit(::strerror(errno)) << "\n";
            syncFolder(QFileInfo(path).absolutePath());
            return false;
        }
    }
    syncFolder(QFileInfo(path).absolutePath());
    removeRecord(path);
    IMLOG_ERROR << QStringLiteral("DBFiles: an interrupted set-aside of ") << path << QStringLiteral(" undone") << "\n";
    return true;
}

QString keepLoneWalAside(const QString& path, const QDateTime& when)
{
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QList<QPair<QString, QString>> renames;
    QString keptWal;
    for (const char* suffix : kSideSuffixes) {
        const QString from = path + QLatin1String(suffix);
        const Entry entry = entryAt(from);
        if (!entry.present)
            continue;
        // Only the name moves: a link's target or another user's file is neither opened nor
        // changed, and no new file of ours would read or write through it.
        if (!entry.isOwnFile()) {
            IMLOG_ERROR << QStringLiteral("DBFiles: ") << from << QStringLiteral(" lies there without its file and is ")
                        << entry.describe() << QStringLiteral("; its name is kept aside") << "\n";
        }
        // A name of its own, which no SQLite file takes as its -wal or -shm.
        renames.append({from, unusedName(from + QStringLiteral(".alone-") + stamp)});
    }
    for (const auto& rename : renames) {
        if (!renameEntry(rename.first, rename.second)) {
            IMLOG_ERROR << QStringLiteral("DBFiles: cannot keep ") << rename.first << QStringLiteral(" aside: ")
                        << QString::fromLocal8Bit(::strerror(errno)) << "\n";
            syncFolder(QFileInfo(path).absolutePath());
            return QString();
        }
        if (rename.first.endsWith(QLatin1String("-wal")))
            keptWal = rename.second;
    }
    syncFolder(QFileInfo(path).absolutePath());
    IMLOG_ERROR << QStringLiteral("DBFiles: ") << path << QStringLiteral("-wal lay there without its file; kept as ")
                << keptWal << QStringLiteral(", and a new file is made") << "\n";
    return keptWal;
}

QStringList unprovenRecords(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({info.fileName() + kRecordSuffix + kUnprovenInfix + QLatin1Char('*')},
                                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
}

QString keepLinkAside(const QString& path, const QDateTime& when)
{
    const QString to = unusedName(path + QStringLiteral(".link-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    if (!renameEntry(path, to)) {
        IMLOG_ERROR << QStringLiteral("DBFiles: ") << path << QStringLiteral(" is a link and cannot be kept aside: ")
                    << QString::fromLocal8Bit(::strerror(errno)) << QStringLiteral("; it is not opened") << "\n";
        return QString();
    }
    syncFolder(QFileInfo(path).absolutePath());
    IMLOG_ERROR << QStringLiteral("DBFiles: ") << path << QStringLiteral(" was a link to ")
                << QFileInfo(to).symLinkTarget() << QStringLiteral("; the link is kept as ") << to
                << QStringLiteral(", its target left untouched, and a new file is made") << "\n";
    return to;
}

} // namespace DBFiles
