#include "db/HeldMessageWrite.h"

#include "common/CLogManger.h"
#include "db/DBConnectionSlot.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint8 kWriteVersion = 1;
// A file begins with these bytes and a record that names its account.
const QByteArray kMagic = QByteArrayLiteral("VMHELD2\n");
// What the previous version wrote: records right after these bytes, and no account.
const QByteArray kMagicUnnamed = QByteArrayLiteral("VMHELD1\n");
enum RecordKind : quint8 { HeldRecord = 1, StoredRecord = 2, AccountRecord = 3 };
constexpr int kRecordHead = 8;
// A payload begins with its kind (one byte) and its number (eight).
constexpr int kPayloadHead = 9;

template <typename Message, typename Visit>
void eachField(Message& m, Visit&& visit)
{
    visit(m.message_flag), visit(m.jid), visit(m.unique_jid), visit(m.content), visit(m.true_content);
    visit(m.sender), visit(m.time), visit(m.ztime), visit(m.title_color), visit(m.id);
    visit(m.message_type), visit(m.locationExt1), visit(m.locationExt2), visit(m.mediaExt1);
    visit(m.videoExt2), visit(m.videoAtList), visit(m.fileExt3), visit(m.videoRotateFor4);
    visit(m.voiceExt2), visit(m.cardExt3), visit(m.cardExt2), visit(m.cardExt1), visit(m.receivedExt1);
    visit(m.receivedExt2), visit(m.messageid), visit(m.receivetime), visit(m.fileExt1), visit(m.fileExt2);
    visit(m.readed), visit(m.videoRotate), visit(m.senderJid), visit(m.type20Ext1), visit(m.msgStatus);
    visit(m.burnFlag), visit(m.atlist), visit(m.sequenceId), visit(m.ext1Number), visit(m.textExt1);
    visit(m.textExt2Number), visit(m.textExt3), visit(m.type44Ext1), visit(m.type44Ext2);
    visit(m.type51Text), visit(m.type51Number), visit(m.ext2Number), visit(m.picSubDir);
    visit(m.bIsSecurity), visit(m.spareText48);
}

// Qt reads a string or a byte array a MiB at a time whatever length it claims: a claim that the
// bytes left cannot carry is damage, found before anything is allocated for it.
bool lengthFits(QDataStream& in)
{
    if (in.status() != QDataStream::Ok)
        return false;
    QIODevice* device = in.device();
    char head[4];
    if (!device || device->peek(head, 4) != 4)
        return true; // the read itself fails
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length == 0xffffffffu || qint64(length) <= device->bytesAvailable() - 4)
        return true;
    in.setStatus(QDataStream::ReadCorruptData);
    return false;
}

template <typename Value>
void readChecked(QDataStream& in, Value& value)
{
    in >> value;
}

void readChecked(QDataStream& in, QString& value)
{
    if (lengthFits(in))
        in >> value;
}

void readChecked(QDataStream& in, QByteArray& value)
{
    if (lengthFits(in))
        in >> value;
}

// The values a request takes, each behind a tag of its own: a variant read back as any type
// Qt knows would let damaged bytes build pictures, or end the program, in a reader.
enum ValueTag : quint8 { TextValue = 1, NumberValue = 2, SmallNumberValue = 3, FlagValue = 4, TextListValue = 5 };

bool writeValue(QDataStream& out, const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        out << quint8(TextValue) << value.toString();
        return true;
    case QMetaType::LongLong:
        out << quint8(NumberValue) << value.toLongLong();
        return true;
    case QMetaType::Int:
        out << quint8(SmallNumberValue) << qint32(value.toInt());
        return true;
    case QMetaType::Bool:
        out << quint8(FlagValue) << value.toBool();
        return true;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        out << quint8(TextListValue) << qint32(list.size());
        for (const QString& text : list)
            out << text;
        return true;
    }
    default:
        return false;
    }
}

QVariant readValue(QDataStream& in)
{
    quint8 tag = 0;
    in >> tag;
    switch (tag) {
    case TextValue: {
        QString text;
        readChecked(in, text);
        return text;
    }
    case NumberValue: {
        qint64 number = 0;
        in >> number;
        return qlonglong(number);
    }
    case SmallNumberValue: {
        qint32 number = 0;
        in >> number;
        return int(number);
    }
    case FlagValue: {
        bool flag = false;
        in >> flag;
        return flag;
    }
    case TextListValue: {
        // Counted by hand: Qt's own list reader reserves whatever count the bytes claim.
        qint32 count = 0;
        in >> count;
        if (count < 0 || (in.device() && count > in.device()->bytesAvailable())) {
            in.setStatus(QDataStream::ReadCorruptData);
            return QVariant();
        }
        QStringList list;
        for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString text;
            readChecked(in, text);
            list.append(text);
        }
        return list;
    }
    default:
        in.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
}

quint32 checksum(const char* data, int size)
{
    quint32 hash = 2166136261u;
    for (int i = 0; i < size; ++i) {
        hash ^= quint8(data[i]);
        hash *= 16777619u;
    }
    return hash;
}

void putU32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

quint32 getU32(const char* in)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(in[i]);
    return value;
}

QByteArray recordBytes(const QByteArray& payload)
{
    QByteArray record;
    record.reserve(kRecordHead + payload.size());
    putU32(record, quint32(payload.size()));
    putU32(record, checksum(payload.constData(), payload.size()));
    record += payload;
    return record;
}

QByteArray payloadOf(RecordKind kind, quint64 number, const QByteArray& body = QByteArray())
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << quint8(kind) << number;
    return payload + body;
}

QString lastError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Opens path without following a link or waiting on a FIFO; -1 unless it is a regular file
// of this user.
int openOwnFile(const QString& path, int flags, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = path + QStringLiteral(": ") + lastError();
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        *error = path + QStringLiteral(" is not a file of this program's");
        return -1;
    }
    return fd;
}

bool sameFile(int fd, const QString& path)
{
    struct stat open;
    struct stat named;
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Whether a whole record whose sum matches starts at at; its payload length in *length. The
// bytes summed to learn it come off *budget: a sum it cannot pay is not made (false).
bool wholeRecordAt(const QByteArray& bytes, int at, int* length, qint64* budget)
{
    if (bytes.size() - at < kRecordHead + 1)
        return false;
    const quint32 claimed = getU32(bytes.constData() + at);
    // The writer's own bound: no record it wrote is longer.
    if (claimed < 1 || claimed > quint32(bytes.size() - at - kRecordHead)
        || claimed > quint32(HeldWritesFile::kRecordBound + kPayloadHead))
        return false;
    const char* payload = bytes.constData() + at + kRecordHead;
    // A payload begins with a kind this file knows: most bytes that are not a record's head
    // are told apart without summing what follows them.
    if (quint8(payload[0]) < HeldRecord || quint8(payload[0]) > AccountRecord)
        return false;
    if (qint64(claimed) > *budget) {
        *budget = 0;
        return false;
    }
    *budget -= claimed;
    if (checksum(payload, int(claimed)) != getU32(bytes.constData() + at + 4))
        return false;
    *length = int(claimed);
    return true;
}

// Where the damage that begins at at ends: the end of a record whose length is whole and that
// a whole record follows, else the next whole record found byte by byte, else the end. Every
// sum of one file's read comes off one budget, a few times its size (a file made to be slow
// to read): past it, the rest counts as damaged.
int damageEnd(const QByteArray& bytes, int at, qint64* budget)
{
    int length = 0;
    if (bytes.size() - at >= kRecordHead) {
        const quint32 claimed = getU32(bytes.constData() + at);
        if (claimed < quint32(bytes.size() - at - kRecordHead)) {
            const int end = at + kRecordHead + int(claimed);
            if (wholeRecordAt(bytes, end, &length, budget))
                return end;
        }
    }
    for (int next = at + 1; next < bytes.size() && *budget > 0; ++next) {
        if (wholeRecordAt(bytes, next, &length, budget))
            return next;
    }
    *budget = 0;
    return bytes.size();
}

// Writes content to a new file under base (or base-2, ...), never over one that is there;
// its name, or empty with the reason in error.
QString writeAside(const QString& base, const QByteArray& content, QString* error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = DBFiles::unusedName(base);
        const int fd = openOwnFile(name, O_WRONLY | O_CREAT | O_EXCL, error);
        if (fd < 0 && DBFiles::unusedName(base) != name)
            continue;
        if (fd < 0)
            return QString();
        const bool written = writeAll(fd, content) && ::fdatasync(fd) == 0;
        if (!written)
            *error = name + QStringLiteral(": ") + lastError();
        ::close(fd);
        if (written)
            return name;
        ::unlink(QFile::encodeName(name).constData());
        return QString();
    }
    *error = base + QStringLiteral(": no free name");
    return QString();
}

QByteArray headerFor(const QString& account)
{
    return kMagic + recordBytes(payloadOf(AccountRecord, 0, account.toUtf8()));
}

QString slotName(const QString& databaseFile, int slot)
{
    const QString first = HeldWritesFile::pathFor(databaseFile);
    return slot == 0 ? first : first + QLatin1Char('.') + QString::number(slot + 1);
}

// Opens path as openOwnFile does and takes its lock without waiting; -1 when it cannot be
// had, *busy when another program (or another open of it here) holds it. The lock is only
// good while path still names the file locked: one renamed over or removed meanwhile is
// not taken.
int lockedFile(const QString& path, int flags, bool* busy, QString* error)
{
    *busy = false;
    const int fd = openOwnFile(path, flags, error);
    if (fd < 0)
        return -1;
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        *busy = errno == EWOULDBLOCK;
        *error = path + (*busy ? QStringLiteral(" is written by another program signed in to this account")
                               : QStringLiteral(": ") + lastError());
        ::close(fd);
        return -1;
    }
    if (!sameFile(fd, path)) {
        *error = path + QStringLiteral(" was replaced while it was opened");
        ::close(fd);
        return -1;
    }
    return fd;
}

std::atomic<qint64> s_allocationBound{0};

bool readWhole(int fd, QByteArray* bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const qint64 bound = s_allocationBound.load();
    if (bound > 0 && st.st_size > bound)
        throw std::bad_alloc();
    QFile reader;
    if (!reader.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    *bytes = reader.readAll();
    return bytes->size() == st.st_size;
}

// Removes path while its lock is held on fd, and only while path is the file locked.
void removeLocked(int fd, const QString& path)
{
    if (fd >= 0 && sameFile(fd, path))
        ::unlink(QFile::encodeName(path).constData());
}

// Writes content to path + ".new", which it locks, and renames it over path: the lock of
// path goes with it. Only path's writer (the caller, holding its lock) uses that name.
int writeLockedAnew(const QString& path, const QByteArray& content, QString* problem)
{
    const QString fresh = path + QStringLiteral(".new");
    bool busy = false;
    struct stat st;
    if (::lstat(QFile::encodeName(fresh).constData(), &st) == 0) {
        // Left by a rewrite of ours that ended early: removed only while it is a file of this
        // user that nobody holds locked. Anything else there is not ours to remove.
        const int left = lockedFile(fresh, O_RDWR, &busy, problem);
        if (left < 0)
            return -1;
        removeLocked(left, fresh);
        ::close(left);
    }
    const int fd = lockedFile(fresh, O_RDWR | O_APPEND | O_CREAT | O_EXCL, &busy, problem);
    if (fd < 0)
        return -1;
    if (writeAll(fd, content) && ::fdatasync(fd) == 0
        && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0)
        return fd;
    *problem = fresh + QStringLiteral(": ") + lastError();
    ::unlink(QFile::encodeName(fresh).constData());
    ::close(fd);
    return -1;
}


// One side file as read: its held writes, and what it keeps that cannot be read.
struct SideRead
{
    enum Whole { Records, Empty, NotHeld, OtherAccount };
    Whole whole = Records;
    // The account it names (another one), or empty.
    QString account;
    // Written by the previous version, naming no account.
    bool unnamed = false;
    std::map<quint64, HeldMessageWrite> held;
    // Its head, then every span that cannot be read, as it was.
    QByteArray aside;
    int lost = 0;
    bool tornAtEnd = false;
};

// Every sum of the read comes off budget: a few times the file's size, so that each byte is
// summed a bounded number of times, however the file is made.
SideRead readSide(const QByteArray& bytes, const QString& account, qint64& budget)
{
    SideRead read;
    const QByteArray ownHeader = headerFor(account);
    if (kMagicUnnamed.startsWith(bytes) || ownHeader.startsWith(bytes)) {
        // Ended inside its first bytes: it holds nothing.
        read.whole = SideRead::Empty;
        return read;
    }
    int at = 0;
    int length = 0;

    if (bytes.startsWith(kMagicUnnamed)) {
        // No account to check: it was written beside this message file, as the previous
        // version kept no other.
        read.unnamed = true;
        at = kMagicUnnamed.size();
    } else if (bytes.startsWith(kMagic) && wholeRecordAt(bytes, kMagic.size(), &length, &budget) && length >= kPayloadHead
               && quint8(bytes.at(kMagic.size() + kRecordHead)) == AccountRecord) {
        const int named = kMagic.size() + kRecordHead + kPayloadHead;
        read.account = QString::fromUtf8(bytes.mid(named, length - kPayloadHead));
        if (read.account != account) {
            read.whole = SideRead::OtherAccount;
            return read;
        }
        read.account.clear();
        at = kMagic.size() + kRecordHead + length;
    } else {
        // Not written by this program, or its head is damaged: whose it is cannot be told.
        read.whole = SideRead::NotHeld;
        return read;
    }

    read.aside = bytes.left(at);
    while (at < bytes.size()) {
        if (!wholeRecordAt(bytes, at, &length, &budget)) {
            const int end = damageEnd(bytes, at, &budget);
            read.tornAtEnd = end == bytes.size()
                && (bytes.size() - at < kRecordHead || getU32(bytes.constData() + at) > quint32(bytes.size() - at - kRecordHead));
            read.aside += bytes.mid(at, end - at);
            ++read.lost;
            at = end;
            continue;
        }
        const QByteArray payload = bytes.mid(at + kRecordHead, length);
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_5_12);
        quint8 kind = 0;
        quint64 number = 0;
        in >> kind >> number;
        HeldMessageWrite write;
        if (in.status() == QDataStream::Ok && kind == StoredRecord && payload.size() == kPayloadHead) {
            read.held.erase(number);
        } else if (in.status() == QDataStream::Ok && kind == HeldRecord && write.decode(payload.mid(kPayloadHead))) {
            read.held[number] = write;
        } else {
            read.aside += bytes.mid(at, kRecordHead + length);
            ++read.lost;
        }
        at += kRecordHead + length;
    }
    return read;
}

// The bytes of a message whose fields are all empty: no message takes fewer.
int leastMessageBytes()
{
    static const int least = [] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_12);
        const DBMessageSave message;
        eachField(message, [&out](const auto& field) { out << field; });
        return qMax(1, bytes.size());
    }();
    return least;
}

} // namespace

QByteArray HeldMessageWrite::encode() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << kWriteVersion << request << qint32(args.size());
    for (const QVariant& value : args) {
        if (!writeValue(out, value))
            return QByteArray();
    }
    out << qint32(messages.size());
    for (const DBMessageSave& message : messages)
        eachField(message, [&out](const auto& field) { out << field; });
    return bytes;
}

bool HeldMessageWrite::decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_12);
    quint8 version = 0;
    qint32 values = 0;
    in >> version;
    readChecked(in, request);
    in >> values;
    // Each value and message takes well over a byte; a count the bytes cannot carry is damage.
    if (in.status() != QDataStream::Ok || version != kWriteVersion || values < 0 || values > bytes.size())
        return false;
    args.clear();
    for (qint32 i = 0; i < values && in.status() == QDataStream::Ok; ++i)
        args.append(readValue(in));
    qint32 count = 0;
    in >> count;
    // No more messages than the bytes left can carry, at the fewest bytes a message takes.
    if (in.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - in.device()->pos()) / leastMessageBytes())
        return false;
    messages.clear();
    messages.reserve(count);
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DBMessageSave message;
        eachField(message, [&in](auto& field) { readChecked(in, field); });
        messages.append(message);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

QString HeldWritesFile::pathFor(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".held");
}

QString HeldWritesFile::accountOf(const QString& databaseFile)
{
    return QFileInfo(databaseFile).absoluteDir().dirName();
}

bool HeldWritesFile::anyFor(const QString& databaseFile)
{
    for (int slot = 0; slot < kFilesBound; ++slot) {
        struct stat st;
        if (::lstat(QFile::encodeName(slotName(databaseFile, slot)).constData(), &st) == 0 || errno != ENOENT)
            return true;
    }
    return false;
}

HeldWritesFile::~HeldWritesFile()
{
    close();
}

void HeldWritesFile::begin(const QString& databaseFile)
{
    close();
    m_database = databaseFile;
    m_path = pathFor(databaseFile);
    m_next = 1;
    m_appendBlocked = false;
    m_keep = false;
}

void HeldWritesFile::setAllocationBound(qint64 bytes)
{
    s_allocationBound.store(bytes);
}

bool HeldWritesFile::load(const QString& databaseFile, std::deque<Entry>* pending, QString* error,
                          std::vector<Unreadable>* unreadable)
{
    begin(databaseFile);
    m_summed = 0;
    pending->clear();
    std::vector<Unreadable> ignored;
    std::vector<Unreadable>& lost = unreadable ? *unreadable : ignored;
    lost.clear();
    const QString account = accountOf(databaseFile);
    QStringList problems;
    const auto asideOf = [](const QString& name, const char* kind) {
        return name + QLatin1Char('.') + QLatin1String(kind) + QLatin1Char('-')
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    };

    // Every side file of the message file that no running program writes, locked while it
    // is read and until it is written anew or removed.
    struct Taken
    {
        QString name;
        int fd = -1;
        SideRead read;
        // What of it cannot be read is on disk elsewhere (or there is nothing such).
        bool keptAside = true;
    };
    std::vector<Taken> taken;
    for (int slot = 0; slot < kFilesBound; ++slot) {
        const QString name = slotName(databaseFile, slot);
        struct stat st;
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0) {
            if (errno != ENOENT)
                problems << name + QStringLiteral(": ") + lastError();
            continue;
        }
        bool busy = false;
        QString problem;
        const int fd = lockedFile(name, O_RDWR | O_APPEND, &busy, &problem);
        if (fd < 0) {
            if (busy)
                IMLOG_INFO << QStringLiteral("HeldWritesFile: ") << problem << QStringLiteral("; left to it") << "\n";
            else
                problems << problem;
            continue;
        }
        Taken file{name, fd, SideRead(), true};
        bool fits = true;
        try {
            QByteArray bytes;
            if (!readWhole(fd, &bytes)) {
                // Nothing of it is judged on a part: it stays as it is.
                problems << name + QStringLiteral(" cannot be read whole");
                ::close(fd);
                continue;
            }
            const qint64 allowed = 8 * qint64(bytes.size()) + (1 << 20);
            qint64 budget = allowed;
            file.read = readSide(bytes, account, budget);
            m_summed += allowed - budget;
        } catch (const std::bad_alloc&) {
            // Refused as damaged bytes are: kept aside whole, and the next start opens.
            file.read = SideRead();
            file.read.whole = SideRead::NotHeld;
            fits = false;
        }
        const SideRead& read = file.read;
        if (read.whole == SideRead::Empty) {
            removeLocked(fd, name);
            ::close(fd);
            continue;
        }
        if (read.whole != SideRead::Records) {
            // Kept under a name of its own, never replayed here.
            const bool other = read.whole == SideRead::OtherAccount;
            const QString aside = DBFiles::unusedName(asideOf(name, other ? "other-account" : "unreadable"));
            const bool moved = sameFile(fd, name) && DBFiles::renameEntry(name, aside);
            problems << name
                    + (other  ? QStringLiteral(" holds the messages of another account (") + read.account.left(64)
                                   + QStringLiteral(")")
                       : !fits ? QStringLiteral(" holds more than the memory there is can read")
                               : QStringLiteral(" is not a file of held messages"))
                    + QStringLiteral("; ") + (moved ? QStringLiteral("kept as ") + aside : QStringLiteral("left as it is"));
            Unreadable item;
            item.wholeFile = true;
            item.otherAccount = other;
            item.keptIn = moved ? aside : name;
            lost.push_back(item);
            ::close(fd);
            continue;
        }
        if (read.unnamed) {
            IMLOG_INFO << QStringLiteral("HeldWritesFile: ") << name
                       << QStringLiteral(" was written by the previous version, which named no account; it is read as ")
                       << account << QStringLiteral("'s") << "\n";
        }
        if (read.tornAtEnd) {
            IMLOG_ERROR << QStringLiteral("HeldWritesFile: the last bytes of ") << name
                        << QStringLiteral(" are not a whole record (the program ended while writing it)") << "\n";
        }
        if (read.lost > 0) {
            Unreadable item;
            item.records = read.lost;
            item.keptIn = writeAside(asideOf(name, "unreadable"), read.aside, &problem);
            file.keptAside = !item.keptIn.isEmpty();
            if (!file.keptAside)
                item.keptIn = name;
            problems << QString::number(read.lost) + QStringLiteral(" records of ") + name + QStringLiteral(" cannot be read; ")
                    + (file.keptAside ? QStringLiteral("kept in ") + item.keptIn
                                      : QStringLiteral("left in it, as they cannot be kept aside (") + problem + QStringLiteral(")"));
            lost.push_back(item);
        }
        taken.push_back(std::move(file));
    }
    if (error)
        *error = problems.join(QStringLiteral("; "));
    if (taken.empty())
        return problems.isEmpty();
    // Replayed oldest first: a slot's name tells only which names were free when it began.
    const auto lastChange = [](int fd) {
        struct stat st = {};
        ::fstat(fd, &st);
        return std::make_pair(qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec));
    };
    std::stable_sort(taken.begin(), taken.end(), [&lastChange](const Taken& a, const Taken& b) {
        return lastChange(a.fd) < lastChange(b.fd);
    });

    // Written anew in the first of them, with only what is left, under the numbers given
    // now; what could not be read is on disk elsewhere first. The others then go.
    Taken& own = taken.front();
    m_path = own.name;
    QString problem;
    if (own.keptAside) {
        QByteArray content = headerFor(account);
        for (const Taken& file : taken) {
            if (!file.keptAside)
                continue;
            for (const auto& item : file.read.held) {
                pending->push_back({m_next++, item.second, true});
                content += recordBytes(payloadOf(HeldRecord, pending->back().number, item.second.encode()));
            }
        }
        const int fd = writeLockedAnew(own.name, content, &problem);
        if (fd >= 0) {
            ::close(own.fd);
            m_fd = fd;
            for (size_t i = 1; i < taken.size(); ++i) {
                if (taken[i].keptAside)
                    removeLocked(taken[i].fd, taken[i].name);
                ::close(taken[i].fd);
            }
            if (pending->empty())
                removeAll();
            return problems.isEmpty();
        }
    }
    // The first file still holds everything: it is appended to as it is, under its numbers,
    // unless it ends in a part of a record; and it stays while it holds what is kept nowhere
    // else. The others wait for a later load.
    if (!problem.isEmpty())
        IMLOG_ERROR << QStringLiteral("HeldWritesFile: ") << m_path << QStringLiteral(" not written anew: ") << problem << "\n";
    for (size_t i = 1; i < taken.size(); ++i)
        ::close(taken[i].fd);
    pending->clear();
    for (const auto& item : own.read.held)
        pending->push_back({item.first, item.second, true});
    m_fd = own.fd;
    m_next = own.read.held.empty() ? 1 : own.read.held.rbegin()->first + 1;
    m_appendBlocked = own.read.tornAtEnd;
    m_keep = !own.keptAside;
    if (pending->empty())
        removeAll();
    return false;
}

QString HeldWritesFile::asideName(const QString& kind) const
{
    return m_path + QLatin1Char('.') + kind + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

QString HeldWritesFile::keepAside(const std::vector<Entry>& entries, QString* error)
{
    QByteArray content = headerFor(accountOf(m_database));
    for (const Entry& entry : entries)
        content += recordBytes(payloadOf(HeldRecord, entry.number, entry.write.encode()));
    const QString kept = writeAside(asideName(), content, error);
    if (kept.isEmpty()) {
        m_keep = true;
        return kept;
    }
    for (const Entry& entry : entries)
        markStored(entry.number);
    return kept;
}

bool HeldWritesFile::openForAppend(QString* error)
{
    if (m_appendBlocked) {
        *error = m_path + QStringLiteral(" ends in bytes that are not a whole record; nothing is added to it");
        return false;
    }
    if (m_fd >= 0)
        return true;
    if (m_database.isEmpty()) {
        *error = QStringLiteral("no message file");
        return false;
    }
    // A file of its own, under the first name no file has: one that is there may be another
    // program's, or wait for a load to take it in.
    const QByteArray header = headerFor(accountOf(m_database));
    for (int slot = 0; slot < kFilesBound; ++slot) {
        const QString name = slotName(m_database, slot);
        bool busy = false;
        const int fd = lockedFile(name, O_RDWR | O_APPEND | O_CREAT | O_EXCL, &busy, error);
        if (fd < 0) {
            struct stat st;
            if (busy || ::lstat(QFile::encodeName(name).constData(), &st) == 0)
                continue;
            return false;
        }
        if (!writeAll(fd, header)) {
            *error = name + QStringLiteral(": ") + lastError();
            removeLocked(fd, name);
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_path = name;
        return true;
    }
    *error = pathFor(m_database) + QStringLiteral(": every name of a side file is taken");
    return false;
}

bool HeldWritesFile::writeRecord(const QByteArray& payload, QString* error)
{
    if (!openForAppend(error))
        return false;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        *error = m_path + QStringLiteral(": ") + lastError();
        return false;
    }
    // One write of the whole record: a process killed around it leaves it whole or missing.
    if (writeAll(m_fd, recordBytes(payload)))
        return true;
    *error = m_path + QStringLiteral(": ") + lastError();
    cutBack(st.st_size);
    return false;
}

void HeldWritesFile::cutBack(qint64 length)
{
    // A part of the record may have reached the file (the disk filled up): appended after
    // it, the next records would be read as its rest.
    if (::ftruncate(m_fd, off_t(length)) == 0)
        return;
    IMLOG_ERROR << QStringLiteral("HeldWritesFile: ") << m_path << QStringLiteral(" cannot be cut back after a failed write (")
                << lastError() << QStringLiteral("); nothing more is added to it") << "\n";
    ::close(m_fd);
    m_fd = -1;
    m_appendBlocked = true;
}

bool HeldWritesFile::append(const HeldMessageWrite& write, quint64* number, QString* error)
{
    const QByteArray body = write.encode();
    if (body.isEmpty()) {
        *error = QStringLiteral("the write holds a value that cannot be kept");
        return false;
    }
    if (body.size() > kRecordBound) {
        *error = QStringLiteral("the write is too large to keep");
        return false;
    }
    if (!writeRecord(payloadOf(HeldRecord, m_next, body), error))
        return false;
    *number = m_next++;
    return true;
}

bool HeldWritesFile::markStored(quint64 number)
{
    QString error;
    if (writeRecord(payloadOf(StoredRecord, number), &error))
        return true;
    // Stored all the same; the next start stores it again, which adds nothing.
    IMLOG_ERROR << QStringLiteral("HeldWritesFile: cannot mark a stored write in ") << error << "\n";
    return false;
}

void HeldWritesFile::removeAll()
{
    // Only the file it holds locked: any other may be another program's.
    if (!m_keep)
        removeLocked(m_fd, m_path);
    close();
}

void HeldWritesFile::close()
{
    if (m_fd < 0)
        return;
    ::fdatasync(m_fd);
    ::close(m_fd);
    m_fd = -1;
}
