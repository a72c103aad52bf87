#include "common/SettingsFile.h"

#include "common/CLogManger.h"
#include "common/LockHolder.h"
#include "common/SettingsNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace SettingsFile {
namespace {

// Failed: the file is there (or may be) but could not be read whole; unlike Missing, it must
// not be taken for a file without keys, or defaults would be written over the user's values.
enum class Found { Missing, Refused, Read, Failed };

// Once per path and reason: the readers ask on every read.
void warnOnce(const QString& path, const QString& why = QStringLiteral("is not a regular file; taken as missing"))
{
    static QMutex lock;
    static QSet<QString> warned;
    QMutexLocker locker(&lock);
    const QString key = path + QLatin1Char('\n') + why;
    if (!warned.contains(key)) {
        warned.insert(key);
        IMLOG_WARN << "settings file " << path << " " << why << "\n";
    }
}

// The one open of a settings file: it never blocks, and only a regular file is kept open.
Found openChecked(const QString& path, int* fd, struct stat* opened_status = nullptr)
{
    *fd = -1;
    if (path.isEmpty())
        return Found::Missing;
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Found::Missing;
        if (error != ENXIO) { // ENXIO: a socket, or a device with nothing behind it
            warnOnce(path, QStringLiteral("could not be opened (") + qt_error_string(error) + QStringLiteral("); its read failed"));
            return Found::Failed;
        }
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
        warnOnce(path, QStringLiteral("is over the size bound; taken as missing"));
        return Found::Refused;
    }
    *fd = opened;
    if (opened_status)
        *opened_status = status;
    return Found::Read;
}

// Reads what `fd` holds, no more than the bound whatever the file grew to since fstat.
Found readOpened(const QString& path, int fd, QByteArray* bytes)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Found::Failed;
    *bytes = file.read(MAX_BYTES + 1);
    if (bytes->size() > MAX_BYTES) {
        bytes->clear();
        warnOnce(path, QStringLiteral("is over the size bound; taken as missing"));
        return Found::Refused;
    }
    if (file.error() == QFileDevice::NoError)
        return Found::Read;
    warnOnce(path, QStringLiteral("could not be read (") + file.errorString() + QStringLiteral("); its read failed"));
    bytes->clear();
    return Found::Failed;
}

// Copies live in one private folder of the process, each under a name never used before:
// QSettings keeps what it parsed per file name, and would hand a reused name's old values back.
// A folder that could not be made (a full temporary folder) or has gone (a cleaner) is made
// anew at the next copy, so reads recover once there is room again.
QString newCopyPath()
{
    static QMutex lock;
    static std::unique_ptr<QTemporaryDir> folder;
    static quint64 next = 0;
    QMutexLocker locker(&lock);
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir())
        folder = std::make_unique<QTemporaryDir>();
    return folder->isValid() ? folder->filePath(QStringLiteral("%1.ini").arg(++next)) : QString();
}

// QSettings working on a private copy of `bytes`; the copy goes with it. A copy that did not
// reach the disk whole (a full or failing temporary folder) is not used: QSettings would parse
// the part that got there and take every key after the cut as missing.
class PrivateCopy
{
public:
    PrivateCopy(const QByteArray& bytes, const char* codec)
        : m_path(newCopyPath())
    {
        if (m_path.isEmpty())
            return;
        if (!bytes.isEmpty()) {
            QFile copy(m_path);
            if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            const bool written = copy.write(bytes) == bytes.size() && copy.flush();
            copy.close();
            if (!written || copy.error() != QFileDevice::NoError || QFileInfo(m_path).size() != bytes.size())
                return;
        }
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        if (codec)
            m_settings->setIniCodec(codec);
    }
    ~PrivateCopy()
    {
        m_settings.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    // Whether the copy holds every byte; settings() only then.
    bool whole() const { return m_settings != nullptr; }
    QSettings& settings() { return *m_settings; }

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

// Null when the bytes could not be parsed whole.
std::shared_ptr<const Values::Map> parse(const QByteArray& bytes, const char* codec)
{
    auto values = std::make_shared<Values::Map>();
    if (bytes.isEmpty())
        return values;
    PrivateCopy copy(bytes, codec);
    if (!copy.whole())
        return nullptr;
    for (const QString& key : copy.settings().allKeys())
        values->insert(key, copy.settings().value(key));
    if (copy.settings().status() == QSettings::AccessError)
        return nullptr;
    return values;
}

// What tells one state of a file from another without reading it.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    explicit Identity(const struct stat& status = {})
        : device(status.st_dev), inode(status.st_ino), size(status.st_size), modified(status.st_mtim),
          changed(status.st_ctim)
    {
    }
    bool operator==(const Identity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!=(const Identity& other) const { return !(*this == other); }
    qint64 changedMs() const { return qint64(changed.tv_sec) * 1000 + changed.tv_nsec / 1000000; }
};

// The last bytes read of one path, and their parses by codec. Its lock is held while the
// file is read, so threads asking for the same file at once read it once.
struct Slot
{
    QMutex lock;
    bool reusable = false;
    Identity identity;
    QByteArray bytes;
    QHash<QByteArray, std::shared_ptr<const Values::Map>> parsed;

    void forget()
    {
        reusable = false;
        identity = Identity();
        bytes.clear();
        parsed.clear();
    }
    void keep(const Identity& kept, const QByteArray& text, bool reuse)
    {
        identity = kept;
        bytes = text;
        parsed.clear();
        reusable = reuse;
    }
    // Null when they could not be parsed; that is not kept, the next reader tries again.
    std::shared_ptr<const Values::Map> values(const char* codec)
    {
        const QByteArray name(codec ? codec : "");
        auto found = parsed.constFind(name);
        if (found != parsed.constEnd())
            return found.value();
        auto made = parse(bytes, codec);
        if (made)
            parsed.insert(name, made);
        return made;
    }
};

struct Cache
{
    // Settings files are few; the bound only keeps a run over many paths (tests) small.
    static constexpr int MAX_SLOTS = 64;
    QMutex lock;
    QHash<QString, std::shared_ptr<Slot>> entries;
    QHash<QString, quint64> reads;
};

Cache& cache()
{
    static Cache* const shared = new Cache; // never destroyed: readers may run at exit
    return *shared;
}

std::shared_ptr<Slot> slotFor(const QString& path)
{
    Cache& c = cache();
    QMutexLocker locker(&c.lock);
    auto found = c.entries.constFind(path);
    if (found != c.entries.constEnd())
        return found.value();
    if (c.entries.size() >= Cache::MAX_SLOTS) {
        for (auto it = c.entries.begin(); it != c.entries.end();) {
            if (it.value().use_count() == 1)
                it = c.entries.erase(it);
            else
                ++it;
        }
    }
    auto made = std::make_shared<Slot>();
    c.entries.insert(path, made);
    return made;
}

void countRead(const QString& path)
{
    Cache& c = cache();
    QMutexLocker locker(&c.lock);
    ++c.reads[path];
}

// Brings the slot (its lock held) up to what `path` holds now; reads the bytes only when
// the file is not the one last read. A file that changes while it is read (another program
// writing it in place) is read again, a few times; for a writer (whole), bytes that were never
// read from an unchanged file are a failed read: written back, they would lose what was cut.
Found refresh(const QString& path, Slot& slot, bool whole = false)
{
    constexpr int kReads = 3;
    for (int attempt = 1;; ++attempt) {
        int fd = -1;
        struct stat status = {};
        const Found found = openChecked(path, &fd, &status);
        if (found != Found::Read) {
            slot.forget();
            return found;
        }
        const Identity before(status);
        if (slot.reusable && slot.identity == before) {
            ::close(fd);
            return Found::Read;
        }
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        QByteArray bytes;
        countRead(path);
        const Found read = readOpened(path, fd, &bytes);
        struct stat after = {};
        const bool same = ::fstat(fd, &after) == 0 && Identity(after) == before;
        ::close(fd);
        if (read != Found::Read) {
            slot.forget();
            return read;
        }
        if (same && bytes.size() != before.size) {
            // Unchanged, yet fewer or more bytes than it holds: not a whole read.
            warnOnce(path, QStringLiteral("was not read whole; its read failed"));
            slot.forget();
            return Found::Failed;
        }
        if (!same && attempt < kReads)
            continue;
        if (!same && whole) {
            warnOnce(path, QStringLiteral("changed each time it was read; not written"));
            slot.forget();
            return Found::Failed;
        }
        // Changed while read, or too recently to trust: these bytes serve this reader only.
        slot.keep(before, bytes, same && before.changedMs() + SETTLED_MS <= started);
        return Found::Read;
    }
}

} // namespace

Values::Values()
    : m_values(std::make_shared<Map>())
{
}

Values::Values(std::shared_ptr<const Map> values)
    : m_values(values ? std::move(values) : std::make_shared<Map>())
{
}

// As QSettings: no slash at either end, none doubled.
static QString normalizedKey(const QString& key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString Values::fullKey(const QString& key) const
{
    const QString group = m_groups.isEmpty() ? QString() : m_groups.last();
    return normalizedKey(group.isEmpty() ? key : group + QLatin1Char('/') + key);
}

QVariant Values::value(const QString& key, const QVariant& defaultValue) const
{
    return m_values->value(fullKey(key), defaultValue);
}

bool Values::contains(const QString& key) const
{
    return m_values->contains(fullKey(key));
}

QStringList Values::allKeys() const
{
    const QString group = m_groups.isEmpty() ? QString() : m_groups.last();
    const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
    QStringList keys;
    for (auto it = m_values->lowerBound(prefix); it != m_values->cend() && it.key().startsWith(prefix); ++it)
        keys << it.key().mid(prefix.size());
    return keys;
}

QStringList Values::childKeys() const
{
    QStringList keys;
    for (const QString& key : allKeys()) {
        if (!key.contains(QLatin1Char('/')))
            keys << key;
    }
    return keys;
}

QStringList Values::childGroups() const
{
    QStringList groups;
    for (const QString& key : allKeys()) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash > 0)
            groups << key.left(slash);
    }
    groups.removeDuplicates();
    return groups;
}

void Values::beginGroup(const QString& prefix)
{
    m_groups << fullKey(prefix);
}

void Values::endGroup()
{
    if (!m_groups.isEmpty())
        m_groups.removeLast();
}

Snapshot::Snapshot(const QString& path, const char* codec)
{
    if (path.isEmpty())
        return;
    const std::shared_ptr<Slot> slot = slotFor(path);
    QMutexLocker locker(&slot->lock);
    const Found found = refresh(path, *slot);
    m_refused = found == Found::Refused;
    m_failed = found == Found::Failed;
    if (found != Found::Read)
        return;
    std::shared_ptr<const Values::Map> values = slot->values(codec);
    if (!values) {
        warnOnce(path, QStringLiteral("could not be copied whole to be parsed; its read failed"));
        m_failed = true;
        return;
    }
    m_present = true;
    m_values = Values(std::move(values));
}

bool storableNumber(const QString& text)
{
    if (text.size() > MAX_NUMBER_CHARS)
        return false;
    if (text.isEmpty())
        return true;
    int at = text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+') ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

quint64 readCount(const QString& path)
{
    Cache& c = cache();
    QMutexLocker locker(&c.lock);
    return c.reads.value(path);
}

std::atomic<quint64> s_lockWaits{0};

// The writers' lock "<file>.lock", in QLockFile's format, so a QLockFile elsewhere sees it.
// QLockFile opens a lock it finds by name with a blocking open: a FIFO swapped in there would
// hang the writer, and the exit that drains it. Here nothing at that name is opened in a way
// that can block or follow a link, whenever it is swapped in: what is no regular file is
// refused, and a live holder is waited for until the caller's deadline.
class WriterLock
{
public:
    enum class Result { Had, Refused, Busy };

    explicit WriterLock(const QString& path)
        : m_path(QFile::encodeName(path))
    {
    }
    ~WriterLock()
    {
        if (m_fd < 0)
            return;
        struct stat status = {};
        if (m_had && ::lstat(m_path.constData(), &status) == 0 && status.st_dev == m_device && status.st_ino == m_inode)
            ::unlink(m_path.constData());
        // Closed after the name is gone: whoever opened it meanwhile finds it free and unnamed.
        ::close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Tries at least once, however late the deadline.
    Result lock(const QDeadlineTimer& deadline)
    {
        bool waited = false;
        int cleared = 0;
        for (int pause = 5;; pause = qMin(pause * 2, 100)) {
            const Attempt attempt = tryOnce();
            // A stale lock just removed: take the name at once (a few times, not without end).
            if (attempt == Attempt::Cleared && ++cleared <= 3)
                continue;
            if (attempt == Attempt::Had)
                return Result::Had;
            if (attempt == Attempt::Refused)
                return Result::Refused;
            if (deadline.hasExpired())
                return Result::Busy;
            if (!waited) {
                waited = true;
                ++s_lockWaits;
            }
            QThread::msleep(ulong(qMin<qint64>(pause, qMax<qint64>(1, deadline.remainingTime()))));
        }
    }

private:
    enum class Attempt { Had, Refused, Busy, Cleared };

    Attempt tryOnce()
    {
        switch (takeName()) {
        case Attempt::Had:
            return Attempt::Had;
        case Attempt::Refused:
            return Attempt::Refused;
        default:
            break; // the name is taken: ask its holder
        }
        QList<QByteArray> lines;
        struct stat status = {};
        switch (LockHolder::read(m_path, lines, status)) {
        case LockHolder::Read::Gone:
            return Attempt::Cleared; // gone meanwhile: try again
        case LockHolder::Read::NotAFile:
            return Attempt::Refused;
        case LockHolder::Read::Read:
            break;
        }
        int pinned = -1;
        const bool isStale = stale(lines, status, &pinned);
        if (isStale) {
            IMLOG_WARN << "settings lock " << QFile::decodeName(m_path) << " of pid "
                       << QString::fromLatin1(lines.value(0)) << " is stale; removed" << "\n";
            // Still open here, so its inode cannot be reused by a lock made meanwhile.
            LockHolder::removeIfUnchanged(m_path, status);
        }
        if (pinned >= 0)
            ::close(pinned);
        return isStale ? Attempt::Cleared : Attempt::Busy;
    }

    // The lock gets its name only once it is held and filled in: made without a name, locked,
    // written, then linked. No one can find it empty, or free while its writer lives. Where
    // unnamed files or links are not to be had, it is made at its name and locked at once.
    Attempt takeName()
    {
        const QByteArray info = LockHolder::lockText(QCoreApplication::applicationPid(),
                                                     QCoreApplication::applicationName().toUtf8());
        const int slash = m_path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : m_path.left(qMax(1, slash));
        const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (unnamed >= 0) {
            struct stat status = {};
            if (::flock(unnamed, LOCK_EX | LOCK_NB) != 0 || ::fstat(unnamed, &status) != 0
                || ::write(unnamed, info.constData(), size_t(info.size())) != info.size()) {
                ::close(unnamed);
                return Attempt::Refused;
            }
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_path.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_fd = unnamed;
                m_had = true;
                m_device = status.st_dev;
                m_inode = status.st_ino;
                return Attempt::Had;
            }
            const int error = errno;
            ::close(unnamed);
            if (error == EEXIST)
                return Attempt::Busy;
            if (error != ENOENT && error != EPERM && error != EOPNOTSUPP && error != EXDEV)
                return Attempt::Refused;
        }
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Held by the kernel for this process, before anyone can read our pid in it, and
            // freed by it however the process ends: the destructor removes the file, and only
            // while it is ours.
            m_fd = fd;
            struct stat status = {};
            if (::fstat(fd, &status) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_had = true;
                m_device = status.st_dev;
                m_inode = status.st_ino;
            }
            const bool kept = m_had && ::write(fd, info.constData(), size_t(info.size())) == info.size();
            return kept ? Attempt::Had : Attempt::Refused;
        }
        return errno == EEXIST ? Attempt::Busy : Attempt::Refused;
    }

    // A holder that cannot be writing now: one of another machine or an earlier boot, or one
    // whose kernel lock on the file is free, which only its end frees (a pid alone proves
    // nothing: in pid namespaces of their own two live programs may have the same). A lock
    // not yet filled in, or not in this format, goes by its age.
    // A free lock's file is left open in `pinned` for its removal.
    bool stale(const QList<QByteArray>& lines, const struct stat& status, int* pinned) const
    {
        bool number = false;
        const qint64 pid = lines.value(0).toLongLong(&number);
        if (!number || pid <= 0) {
            const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() - qint64(status.st_mtim.tv_sec) * 1000;
            return qAbs(ageMs) > 30000;
        }
        if (LockHolder::ofAnotherBootOrMachine(lines))
            return true;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat opened = {};
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino;
        const bool free = same && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        if (!free) {
            ::close(fd);
            return false;
        }
        *pinned = fd;
        return true;
    }

    QByteArray m_path;
    int m_fd = -1;
    bool m_had = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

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

quint64 lockWaits()
{
    return s_lockWaits.load();
}

namespace {

// The lock file tells processes apart, not the threads of one: writers of this process take
// turns on a file before they ask for its lock.
QMutex& turnOf(const QString& lockPath)
{
    static QMutex guard;
    static auto* const turns = new QHash<QString, QMutex*>; // never freed: writers may run at exit
    QMutexLocker locker(&guard);
    QMutex*& turn = (*turns)[lockPath];
    if (!turn)
        turn = new QMutex(QMutex::Recursive);
    return *turn;
}

} // namespace

bool write(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed, const char* codec,
           const QDeadlineTimer& lockDeadline)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QString lockPath = path + QStringLiteral(".lock");
    QMutex& turn = turnOf(lockPath);
    // -1 (no deadline) waits for the turn as long as it takes.
    if (!turn.tryLock(int(qMin<qint64>(lockDeadline.remainingTime(), std::numeric_limits<int>::max())))) {
        IMLOG_WARN << "settings file " << path << ": its lock is held by a live writer; not written" << "\n";
        SettingsNotices::instance()->post(path);
        return false;
    }
    const QScopeGuard endTurn([&turn] { turn.unlock(); });
    WriterLock lock(lockPath);
    switch (lock.lock(lockDeadline)) {
    case WriterLock::Result::Had:
        break;
    case WriterLock::Result::Refused:
        IMLOG_WARN << "settings file " << path << ": its lock is not a regular file; not written" << "\n";
        SettingsNotices::instance()->post(path);
        return false;
    case WriterLock::Result::Busy:
        IMLOG_WARN << "settings file " << path << ": its lock is held by a live writer; not written" << "\n";
        SettingsNotices::instance()->post(path);
        return false;
    }
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        const std::shared_ptr<Slot> slot = slotFor(path);
        QByteArray current;
        bool readPresent = false;
        Identity readIdentity;
        {
            QMutexLocker locker(&slot->lock);
            const Found found = refresh(path, *slot, true);
            if (found == Found::Refused || found == Found::Failed) {
                // Written from what could not be read, the file would lose every other value.
                IMLOG_WARN << "settings file " << path << (found == Found::Refused ? " refused" : " not read whole")
                           << "; not written" << "\n";
                return false;
            }
            current = slot->bytes;
            readPresent = found == Found::Read;
            readIdentity = slot->identity;
        }
        QByteArray text;
        {
            PrivateCopy copy(current, codec);
            if (!copy.whole()) {
                IMLOG_WARN << "settings file " << path << ": no whole copy to change; not written" << "\n";
                return false;
            }
            QSettings& settings = copy.settings();
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (!it.key().isEmpty())
                    settings.setValue(it.key(), it.value());
            }
            for (const QString& key : removed) {
                if (!key.isEmpty())
                    settings.remove(key);
            }
            settings.sync();
            QFile made(settings.fileName());
            if (settings.status() == QSettings::NoError && made.open(QIODevice::ReadOnly))
                text = made.read(MAX_BYTES + 1);
            if (settings.status() != QSettings::NoError || made.error() != QFileDevice::NoError || text.size() > MAX_BYTES) {
                IMLOG_WARN << "settings file " << path << ": the new text could not be made; not written" << "\n";
                return false;
            }
        }
        QSaveFile saved(path);
        struct stat written = {};
        if (!saved.open(QIODevice::WriteOnly) || saved.write(text) != text.size() || !saved.flush()
            || ::fstat(saved.handle(), &written) != 0) {
            IMLOG_WARN << "settings file " << path << " not written: " << saved.errorString() << "\n";
            return false;
        }
        // Another program that rewrote the file in place since it was read (it takes no lock of
        // ours): what was read may be a part of its text. Read again, a few times.
        struct stat before = {};
        const bool present = ::stat(QFile::encodeName(path).constData(), &before) == 0;
        if (readPresent ? !present || Identity(before) != readIdentity : present) {
            saved.cancelWriting();
            if (attempt < kAttempts)
                continue;
            IMLOG_WARN << "settings file " << path << " changes while it is written by another program; not written" << "\n";
            return false;
        }
        if (!saved.commit()) {
            IMLOG_WARN << "settings file " << path << " not written: " << saved.errorString() << "\n";
            return false;
        }
        // Our own text is the copy for later readers, as long as the name still holds our file.
        struct stat now = {};
        QMutexLocker locker(&slot->lock);
        if (::stat(QFile::encodeName(path).constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == written.st_dev
            && now.st_ino == written.st_ino && now.st_size == written.st_size
            && now.st_mtim.tv_sec == written.st_mtim.tv_sec && now.st_mtim.tv_nsec == written.st_mtim.tv_nsec)
            slot->keep(Identity(now), text, true);
        else
            slot->forget();
        return true;
    }
}

} // namespace SettingsFile
