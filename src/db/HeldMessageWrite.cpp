#include "db/HeldMessageWrite.h"

#include "common/CLogManger.h"
#include "db/DBConnectionSlot.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint8 kWriteVersion = 1;
const QByteArray kMagic = QByteArrayLiteral("VMHELD1\n");
enum RecordKind : quint8 { HeldRecord = 1, StoredRecord = 2 };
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
        in >> text;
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
            in >> text;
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

// Whether a whole record whose sum matches starts at at; its payload length in *length, and
// the bytes summed to learn it added to *summed.
bool wholeRecordAt(const QByteArray& bytes, int at, int* length, qint64* summed = nullptr)
{
    if (bytes.size() - at < kRecordHead + 1)
        return false;
    const quint32 claimed = getU32(bytes.constData() + at);
    if (claimed < 1 || claimed > quint32(bytes.size() - at - kRecordHead))
        return false;
    const char* payload = bytes.constData() + at + kRecordHead;
    // A payload begins with a kind this file knows: most bytes that are not a record's head
    // are told apart without summing what follows them.
    if (quint8(payload[0]) != HeldRecord && quint8(payload[0]) != StoredRecord)
        return false;
    if (summed)
        *summed += claimed;
    if (checksum(payload, int(claimed)) != getU32(bytes.constData() + at + 4))
        return false;
    *length = int(claimed);
    return true;
}

// Where the damage that begins at at ends: the end of a record whose length is whole and that
// a whole record follows, else the next whole record found byte by byte, else the end. The
// searches of one file sum at most *budget bytes (a file made to be slow to search): past
// it, the rest counts as damaged.
int damageEnd(const QByteArray& bytes, int at, qint64* budget)
{
    int length = 0;
    if (bytes.size() - at >= kRecordHead) {
        const quint32 claimed = getU32(bytes.constData() + at);
        if (claimed < quint32(bytes.size() - at - kRecordHead)) {
            const int end = at + kRecordHead + int(claimed);
            if (wholeRecordAt(bytes, end, &length))
                return end;
        }
    }
    qint64 summed = 0;
    for (int next = at + 1; next < bytes.size() && summed < *budget; ++next) {
        if (wholeRecordAt(bytes, next, &length, &summed)) {
            *budget -= summed;
            return next;
        }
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
    in >> version >> request >> values;
    // Each value and message takes well over a byte; a count the bytes cannot carry is damage.
    if (in.status() != QDataStream::Ok || version != kWriteVersion || values < 0 || values > bytes.size())
        return false;
    args.clear();
    for (qint32 i = 0; i < values && in.status() == QDataStream::Ok; ++i)
        args.append(readValue(in));
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > bytes.size())
        return false;
    messages.clear();
    messages.reserve(count);
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DBMessageSave message;
        eachField(message, [&in](auto& field) { in >> field; });
        messages.append(message);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

QString HeldWritesFile::pathFor(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".held");
}

HeldWritesFile::~HeldWritesFile()
{
    close();
}

bool HeldWritesFile::load(const QString& databaseFile, std::deque<Entry>* pending, QString* error, Unreadable* unreadable)
{
    close();
    m_path = pathFor(databaseFile);
    m_next = 1;
    m_appendBlocked = false;
    m_keep = false;
    pending->clear();
    Unreadable ignored;
    Unreadable& lost = unreadable ? *unreadable : ignored;
    lost = Unreadable();
    struct stat st;
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        *error = m_path + QStringLiteral(": ") + lastError();
        m_appendBlocked = true;
        return false;
    }

    QByteArray bytes;
    {
        const int fd = openOwnFile(m_path, O_RDONLY, error);
        if (fd < 0) {
            m_appendBlocked = true;
            return false;
        }
        QFile reader;
        if (reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            bytes = reader.readAll();
        else
            ::close(fd);
    }
    if (bytes.size() != st.st_size) {
        // Nothing of it is judged on a part: it stays as it is.
        *error = m_path + QStringLiteral(" cannot be read whole");
        m_appendBlocked = m_keep = true;
        return false;
    }
    const QString asideBase = asideName();
    if (kMagic.startsWith(bytes)) {
        // Ended inside its first bytes: it holds nothing.
        removeAll();
        return true;
    }
    if (!bytes.startsWith(kMagic)) {
        // Not written by this program: kept under a name of its own, and holding starts afresh.
        const QString aside = DBFiles::unusedName(asideBase);
        const bool moved = DBFiles::renameEntry(m_path, aside);
        *error = m_path + QStringLiteral(" is not a file of held messages; ")
            + (moved ? QStringLiteral("kept as ") + aside : QStringLiteral("left as it is"));
        lost.wholeFile = true;
        lost.keptIn = moved ? aside : m_path;
        m_appendBlocked = m_keep = !moved;
        return moved;
    }

    std::map<quint64, HeldMessageWrite> held;
    // What cannot be read, as it was: whole records of another kind, and damaged spans.
    QByteArray aside = kMagic;
    bool tornAtEnd = false;
    qint64 searchBudget = 16 * qint64(bytes.size()) + (1 << 20);
    int at = kMagic.size();
    while (at < bytes.size()) {
        int length = 0;
        if (!wholeRecordAt(bytes, at, &length)) {
            const int end = damageEnd(bytes, at, &searchBudget);
            tornAtEnd = end == bytes.size()
                && (bytes.size() - at < kRecordHead || getU32(bytes.constData() + at) > quint32(bytes.size() - at - kRecordHead));
            aside += bytes.mid(at, end - at);
            ++lost.records;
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
            held.erase(number);
        } else if (in.status() == QDataStream::Ok && kind == HeldRecord && write.decode(payload.mid(kPayloadHead))) {
            held[number] = write;
        } else {
            aside += bytes.mid(at, kRecordHead + length);
            ++lost.records;
        }
        at += kRecordHead + length;
    }
    if (tornAtEnd) {
        IMLOG_ERROR << QStringLiteral("HeldWritesFile: the last bytes of ") << m_path
                    << QStringLiteral(" are not a whole record (the program ended while writing it)") << "\n";
    }
    bool keptAside = true;
    if (lost.records > 0) {
        QString problem;
        lost.keptIn = writeAside(asideBase, aside, &problem);
        keptAside = !lost.keptIn.isEmpty();
        if (!keptAside)
            lost.keptIn = m_path;
        *error = QString::number(lost.records) + QStringLiteral(" records of ") + m_path + QStringLiteral(" cannot be read; ")
            + (keptAside ? QStringLiteral("kept in ") + lost.keptIn
                         : QStringLiteral("left in it, as they cannot be kept aside (") + problem + QStringLiteral(")"));
    }

    for (const auto& item : held)
        pending->push_back({m_next++, item.second});

    // Written anew with only what is left, under the numbers given now; what could not be
    // read is on disk elsewhere first.
    QString problem;
    if (keptAside) {
        const QString fresh = m_path + QStringLiteral(".new");
        if (QFileInfo(fresh).isFile() && !QFileInfo(fresh).isSymLink())
            QFile::remove(fresh);
        const int fd = openOwnFile(fresh, O_WRONLY | O_CREAT | O_EXCL, &problem);
        QByteArray content = kMagic;
        for (const Entry& entry : *pending)
            content += recordBytes(payloadOf(HeldRecord, entry.number, entry.write.encode()));
        const bool written = fd >= 0 && writeAll(fd, content) && ::fdatasync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (written && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_path).constData()) == 0) {
            if (pending->empty())
                removeAll();
            return lost.records == 0;
        }
        if (problem.isEmpty())
            problem = lastError();
        if (fd >= 0)
            QFile::remove(fresh);
    }
    // The old file still holds everything: it is appended to as it is, under its numbers,
    // unless it ends in a part of a record; and it stays while it holds what is kept nowhere else.
    if (!problem.isEmpty())
        IMLOG_ERROR << QStringLiteral("HeldWritesFile: ") << m_path << QStringLiteral(" not written anew: ") << problem << "\n";
    pending->clear();
    for (const auto& item : held)
        pending->push_back({item.first, item.second});
    m_next = held.empty() ? 1 : held.rbegin()->first + 1;
    m_appendBlocked = tornAtEnd;
    m_keep = !keptAside;
    if (pending->empty())
        removeAll();
    return lost.records == 0;
}

QString HeldWritesFile::asideName() const
{
    return m_path + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

QString HeldWritesFile::keepAside(const std::vector<Entry>& entries, QString* error)
{
    QByteArray content = kMagic;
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
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty()) {
        *error = QStringLiteral("no message file");
        return false;
    }
    if (m_appendBlocked) {
        *error = m_path + QStringLiteral(" ends in bytes that are not a whole record; nothing is added to it");
        return false;
    }
    m_fd = openOwnFile(m_path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (m_fd < 0)
        return false;
    struct stat st;
    if (::fstat(m_fd, &st) == 0 && st.st_size == 0 && !writeAll(m_fd, kMagic)) {
        *error = m_path + QStringLiteral(": ") + lastError();
        cutBack(0);
        close();
        return false;
    }
    return true;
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
    if (m_path.isEmpty() || m_keep) {
        close();
        return;
    }
    QString error;
    const int fd = m_fd >= 0 ? m_fd : openOwnFile(m_path, O_RDONLY, &error);
    if (fd >= 0 && sameFile(fd, m_path))
        ::unlink(QFile::encodeName(m_path).constData());
    if (fd >= 0 && fd != m_fd)
        ::close(fd);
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
