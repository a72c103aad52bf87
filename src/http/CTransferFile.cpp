#include "http/CTransferFile.h"

#include "common/CommonFun.h"
#include "http/CTransferLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLinkOrOther(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno != ENOENT;
    return !S_ISREG(info.st_mode);
}

// name leads, without a link, to the file described by opened: a regular file of one link.
bool namesFile(const QByteArray& name, const struct stat& opened)
{
    struct stat info;
    return ::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
        && info.st_dev == opened.st_dev && info.st_ino == opened.st_ino;
}

// flags: AT_EMPTY_PATH for a descriptor, AT_SYMLINK_NOFOLLOW for a name.
bool identify(int dirFd, const char* name, int flags, CTransferFile::Identity* identity, struct statx* info)
{
    if (::statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_BTIME, info) != 0)
        return false;
    identity->device = (quint64(info->stx_dev_major) << 32) | info->stx_dev_minor;
    identity->inode = info->stx_ino;
    identity->born = (info->stx_mask & STATX_BTIME)
        ? qint64(info->stx_btime.tv_sec) * 1000000000 + info->stx_btime.tv_nsec
        : 0;
    identity->size = qint64(info->stx_size);
    identity->changed = qint64(info->stx_ctime.tv_sec) * 1000000000 + info->stx_ctime.tv_nsec;
    return true;
}

// The same inode: what a file this program holds open keeps, whatever it writes.
bool sameInode(const CTransferFile::Identity& a, const CTransferFile::Identity& b)
{
    return a.isSet() && a.device == b.device && a.inode == b.inode && a.born == b.born;
}

// recorded describes found: without a birth time an inode number may be another file's
// now, so the file must also be as it was recorded.
bool sameFile(const CTransferFile::Identity& found, const CTransferFile::Identity& recorded)
{
    return sameInode(found, recorded)
           && (recorded.born != 0 || (recorded.size == found.size && recorded.changed == found.changed));
}

CTransferFile::Identity identityOf(int fd)
{
    CTransferFile::Identity identity;
    struct statx info;
    if (!identify(fd, "", AT_EMPTY_PATH, &identity, &info))
        return CTransferFile::Identity();
    return identity;
}

bool writeAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// Removes name when it is a leftover of a download that ended without cleaning up (killed):
// the recorded file, of one link, made by this user, that nobody holds (a running download
// keeps its file locked). False when it stays because a download holds it.
bool removeLeftover(const QByteArray& name, const CTransferFile::Identity& recorded)
{
    // O_NONBLOCK: a fifo must not hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    bool held = false;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid()
        && sameFile(identityOf(fd), recorded)) {
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!held && namesFile(name, info))
            ::unlink(name.constData());
    }
    ::close(fd);
    return !held;
}

// "." and up to 7 base-36 digits of a random number.
const int RANDOM_PART = 8;
// A file of the program's own beside a target whose name leaves no room for a suffix.
const QLatin1String SHORT_PREFIX(".vembro-");

// "<name of target><extra bytes><suffix>" is a name the file system takes.
bool fitsBeside(const QString& target, const QString& suffix, int extra)
{
    const int nameBytes = QFile::encodeName(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1)).size();
    return nameBytes + extra + QFile::encodeName(suffix).size() <= NAME_MAX;
}

// target's folder with its separator ("" for a bare name).
QString folderOf(const QString& target)
{
    return target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
}

// text is start and then 1 to 7 base-36 digits.
bool isRandomAfter(const QString& text, const QString& start)
{
    const int digits = text.size() - start.size();
    if (digits < 1 || digits > RANDOM_PART - 1 || !text.startsWith(start))
        return false;
    for (int i = start.size(); i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
    }
    return true;
}

// Files a record keeps: enough for the downloads of one target that run at once.
const int MAX_BESIDE_FILES = 32;
const qint64 MAX_BESIDE_RECORD = 64 * 1024;

} // namespace

QJsonArray CTransferFile::Identity::toJson() const
{
    return QJsonArray{QString::number(device), QString::number(inode), QString::number(born), QString::number(size),
                      QString::number(changed)};
}

CTransferFile::Identity CTransferFile::Identity::fromJson(const QJsonValue& value)
{
    const QJsonArray parts = value.toArray();
    Identity identity;
    // Three parts: a record from before sizes were kept (no size: nothing without a birth
    // time matches it).
    if (parts.size() != 3 && parts.size() != 5)
        return identity;
    identity.device = parts.at(0).toString().toULongLong();
    identity.inode = parts.at(1).toString().toULongLong();
    identity.born = parts.at(2).toString().toLongLong();
    if (parts.size() == 5) {
        identity.size = parts.at(3).toString().toLongLong();
        identity.changed = parts.at(4).toString().toLongLong();
    }
    return identity;
}

CTransferFile::~CTransferFile()
{
    discard();
}

QString CTransferFile::besideRecordPath(const QString& target, const QString& suffix)
{
    return CTransferLock::programFile(target, QStringLiteral("transfer-beside"), suffix + QStringLiteral(".json"));
}

bool CTransferFile::isBesideName(const QString& name, const QString& target, const QString& suffix)
{
    if (name == target + suffix)
        return true;
    if (!name.endsWith(suffix))
        return false;
    const QString head = name.left(name.size() - suffix.size());
    if (isRandomAfter(head, target + QLatin1Char('.')))
        return true;
    // The short names only where besideName() gives them.
    return !fitsBeside(target, suffix, RANDOM_PART) && isRandomAfter(head, folderOf(target) + SHORT_PREFIX);
}

QList<CTransferFile::BesideFile> CTransferFile::loadBeside(const QString& target, const QString& suffix)
{
    QList<BesideFile> files;
    QFile file(besideRecordPath(target, suffix));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return files;
    const QJsonObject root = QJsonDocument::fromJson(file.read(MAX_BESIDE_RECORD)).object();
    if (root.value(QStringLiteral("target")).toString() != QFileInfo(target).absoluteFilePath())
        return files;
    const QJsonArray entries = root.value(QStringLiteral("files")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const BesideFile recorded{entry.value(QStringLiteral("name")).toString(),
                                  Identity::fromJson(entry.value(QStringLiteral("identity")))};
        // A record names only files that createBeside() makes for this target.
        if (recorded.identity.isSet() && isBesideName(recorded.name, target, suffix) && files.size() < MAX_BESIDE_FILES)
            files << recorded;
    }
    return files;
}

void CTransferFile::saveBeside(const QString& target, const QString& suffix, const QList<BesideFile>& files)
{
    const QString path = besideRecordPath(target, suffix);
    if (path.isEmpty())
        return;
    if (files.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QJsonArray entries;
    for (const BesideFile& recorded : files)
        entries.append(QJsonObject{{QStringLiteral("name"), recorded.name},
                                   {QStringLiteral("identity"), recorded.identity.toJson()}});
    const QJsonObject root{{QStringLiteral("target"), QFileInfo(target).absoluteFilePath()},
                           {QStringLiteral("files"), entries}};
    // Without the record only the clean-up after a killed download is lost.
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        writeFresh(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QList<CTransferFile::BesideFile> CTransferFile::dropLeftovers(const QString& target, const QString& suffix)
{
    const QList<BesideFile> recorded = loadBeside(target, suffix);
    QList<BesideFile> kept;
    for (const BesideFile& file : recorded) {
        // An inode number alone is soon another file's: without a birth time the file stays.
        if (!names(file.name, file.identity) || file.identity.born == 0)
            continue;
        if (!removeLeftover(QFile::encodeName(file.name), file.identity))
            kept << file;
    }
    if (kept.size() != recorded.size())
        saveBeside(target, suffix, kept);
    return kept;
}

void CTransferFile::recordBeside(const QString& target, const QString& suffix, QList<BesideFile> files)
{
    while (files.size() >= MAX_BESIDE_FILES)
        files.removeFirst();
    files << BesideFile{m_path, m_identity};
    saveBeside(target, suffix, files);
    m_besideTarget = target;
    m_besideSuffix = suffix;
}

void CTransferFile::forgetBeside()
{
    if (m_besideTarget.isEmpty())
        return;
    QList<BesideFile> files = loadBeside(m_besideTarget, m_besideSuffix);
    const int before = files.size();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [this](const BesideFile& file) {
                                   return file.name == m_path && sameInode(file.identity, m_identity);
                               }),
                files.end());
    if (files.size() != before)
        saveBeside(m_besideTarget, m_besideSuffix, files);
    m_besideTarget.clear();
    m_besideSuffix.clear();
}

void CTransferFile::releaseHold()
{
    if (m_nHoldFd >= 0)
        ::close(m_nHoldFd);
    m_nHoldFd = -1;
}

void CTransferFile::reset(const QString& path, bool dropUnfinished)
{
    close();
    releaseHold();
    m_path = path;
    m_nOffset = 0;
    m_nWritten = 0;
    m_bFailed = false;
    m_error.clear();
    m_bDropUnfinished = dropUnfinished;
    m_identity = Identity();
    m_bNameTaken = false;
    m_besideTarget.clear();
    m_besideSuffix.clear();
}

void CTransferFile::noteError(const QString& text)
{
    // The first failure is the reason; what follows from it is not.
    if (m_error.isEmpty())
        m_error = text;
}

void CTransferFile::noteSystemError(int number)
{
    noteError(QString::fromLocal8Bit(std::strerror(number)));
}

bool CTransferFile::openDescriptor(int fd)
{
    if (fd < 0) {
        noteSystemError(errno);
        return false;
    }
    // Unbuffered, so a failing disk shows at the write that failed.
    struct stat info;
    if (::fstat(fd, &info) != 0
        || !m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        noteSystemError(errno);
        ::close(fd);
        return false;
    }
    m_identity = identityOf(fd);
    return true;
}

QString CTransferFile::besideName(const QString& target, const QString& suffix, int attempt)
{
    const QString random = QString::number(QRandomGenerator::global()->generate(), 36);
    if (attempt == 0 && fitsBeside(target, suffix, 0))
        return target + suffix;
    if (fitsBeside(target, suffix, RANDOM_PART))
        return target + QLatin1Char('.') + random + suffix;
    return folderOf(target) + SHORT_PREFIX + random + suffix;
}

bool CTransferFile::createNew(const QString& path, bool keepUnfinished)
{
    reset(path, !keepUnfinished);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    m_bNameTaken = fd < 0 && errno == EEXIST;
    return openDescriptor(fd);
}

bool CTransferFile::createBeside(const QString& target, const QString& suffix)
{
    // A file this object made before is its own: dropped, not left for the next download.
    discard();
    const QList<BesideFile> recorded = dropLeftovers(target, suffix);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray name = QFile::encodeName(besideName(target, suffix, attempt));
        reset(QFile::decodeName(name), true);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        // Held while this object has the file, closed or not: a later download of the
        // target takes only a file nobody holds for a leftover.
        m_nHoldFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_nHoldFd >= 0)
            ::flock(m_nHoldFd, LOCK_EX | LOCK_NB);
        if (!openDescriptor(fd))
            return false;
        recordBeside(target, suffix, recorded);
        return true;
    }
    const int number = errno;
    m_path.clear();
    noteSystemError(number);
    return false;
}

bool CTransferFile::resume(const QString& path, qint64 resumeOffset, qint64 knownSize, const Identity& own)
{
    reset(path, false);
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a fifo planted at the name must not hang the open.
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    const bool taken = fd >= 0 && isOwnPlainFile(fd, &name) && sameFile(identityOf(fd), own)
        && ::fstat(fd, &info) == 0 && (knownSize <= 0 || info.st_size <= knownSize);
    if (!taken) {
        if (fd >= 0)
            ::close(fd);
        noteError(QStringLiteral("not the partial file of this download"));
        m_path.clear();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!openDescriptor(fd))
        return false;
    const qint64 kept = resumeOffset > 0 && info.st_size >= resumeOffset ? resumeOffset : 0;
    if (!m_file.resize(kept) || !m_file.seek(kept)) {
        noteError(m_file.errorString());
        m_file.close();
        return false;
    }
    m_nOffset = kept;
    return true;
}

bool CTransferFile::isOpen() const
{
    return m_file.isOpen();
}

qint64 CTransferFile::offset() const
{
    return m_nOffset;
}

qint64 CTransferFile::size() const
{
    return m_nOffset + m_nWritten;
}

bool CTransferFile::restartFromZero()
{
    if (!m_file.isOpen())
        return false;
    m_nOffset = 0;
    m_nWritten = 0;
    return m_file.resize(0) && m_file.seek(0);
}

bool CTransferFile::write(const QByteArray& data)
{
    return write(data.constData(), data.size());
}

bool CTransferFile::dropWritten()
{
    if (!m_file.isOpen())
        return false;
    m_nWritten = 0;
    return m_file.resize(m_nOffset) && m_file.seek(m_nOffset);
}

bool CTransferFile::write(const char* data, qint64 size)
{
    if (!m_file.isOpen() || m_bFailed)
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 count = m_file.write(data + done, size - done);
        if (count <= 0) {
            // Read now: closing the file clears it.
            noteError(m_file.errorString());
            m_bFailed = true;
            return false;
        }
        done += count;
    }
    m_nWritten += done;
    return true;
}

bool CTransferFile::rewrite(const QByteArray& data)
{
    if (!m_file.isOpen() || m_bFailed)
        return false;
    m_nOffset = 0;
    m_nWritten = 0;
    // Written before the cut: a reader never finds the file empty.
    if (!m_file.seek(0) || !write(data) || !m_file.resize(data.size())) {
        noteError(m_file.errorString());
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CTransferFile::close()
{
    if (!m_file.isOpen())
        return !m_bFailed;
    const bool flushed = m_file.flush();
    if (!flushed)
        noteError(m_file.errorString());
    // As the file is left: what a record of it must match later.
    m_identity = identity();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError) {
        noteError(m_file.errorString());
        m_bFailed = true;
    }
    return !m_bFailed;
}

void CTransferFile::discard()
{
    // Through close(): the name is then checked against the file as it was left.
    close();
    if (m_bDropUnfinished && isStillNamed())
        ::unlink(QFile::encodeName(m_path).constData());
    m_bDropUnfinished = false;
    forgetBeside();
    releaseHold();
}

void CTransferFile::remove()
{
    m_bDropUnfinished = true;
    discard();
}

CTransferFile::Identity CTransferFile::identity() const
{
    if (m_file.isOpen()) {
        const Identity now = identityOf(m_file.handle());
        if (sameInode(now, m_identity))
            return now;
    }
    return m_identity;
}

QString CTransferFile::errorString() const
{
    return m_error.isEmpty() ? m_file.errorString() : m_error;
}

QString CTransferFile::path() const
{
    return m_path;
}

bool CTransferFile::isStillNamed() const
{
    return !m_path.isEmpty() && names(m_path, identity());
}

bool CTransferFile::moveTo(const QString& to)
{
    if (m_file.isOpen() || !isStillNamed())
        return false;
    const QByteArray source = QFile::encodeName(m_path);
    const QByteArray target = QFile::encodeName(to);
    // rename(2) swaps the target atomically: there is never a moment without a file.
    if (!isLinkOrOther(target) && std::rename(source.constData(), target.constData()) == 0) {
        m_bDropUnfinished = false;
        forgetBeside();
        releaseHold();
        return true;
    }
    ::unlink(source.constData());
    forgetBeside();
    return false;
}

bool CTransferFile::moveFinished(const QString& from, const QString& to, const Identity& own)
{
    const QByteArray target = QFile::encodeName(to);
    return names(from, own) && !isLinkOrOther(target)
           && std::rename(QFile::encodeName(from).constData(), target.constData()) == 0;
}

bool CTransferFile::removeIdentified(const QString& path, const Identity& own)
{
    return names(path, own) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool CTransferFile::names(const QString& path, const Identity& own)
{
    Identity found;
    struct statx info;
    return identify(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, &found, &info)
           && S_ISREG(info.stx_mode) && info.stx_nlink == 1 && sameFile(found, own);
}

bool CTransferFile::writeFresh(const QString& path, const QByteArray& data)
{
    const QByteArray target = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QByteArray fresh = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll(fd, data);
        const bool closed = ::close(fd) == 0;
        if (written && closed && std::rename(fresh.constData(), target.constData()) == 0)
            return true;
        ::unlink(fresh.constData());
        return false;
    }
    return false;
}

bool CTransferFile::isOwnPlainFile(int fd, const QByteArray* name)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return false;
    return !name || namesFile(*name, info);
}

QString CTransferFile::checkedTarget(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QStringList steps = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (steps.contains(QStringLiteral("..")))
        return QString();
    const QFileInfo info(path);
    const QString target = CommonFun::writableChildPath(info.absolutePath(), info.fileName());
    // A device or a folder under that name is not replaced by a download either.
    if (target.isEmpty() || isLinkOrOther(QFile::encodeName(target)))
        return QString();
    return target;
}
