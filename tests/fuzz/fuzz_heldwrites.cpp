// The held-messages side file as a damaged disk, another program or another account may
// leave it: the reader keeps what is whole, sets aside what is not its own, never reads past
// a record, and loses nothing behind a bad one: a whole record after the input is read, or
// kept aside whole. Inputs that begin as the previous version's files did are read as such. A
// short input is also read with its claimed counts and lengths grown near the bounds.
#include "db/HeldMessageWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <deque>

namespace {

const QByteArray kMagicUnnamed = QByteArrayLiteral("VMHELD1\n");

// Where the records of a side file this version wrote begin: after its first eight bytes and
// the record that names its account.
int firstRecord(const QByteArray& side)
{
    return side.size() < 12 ? side.size() : 16 + int(qFromLittleEndian<quint32>(side.constData() + 8));
}

void clear(QDir here)
{
    for (const QString& name : here.entryList(QDir::Files | QDir::Hidden))
        here.remove(name);
}

bool writeSide(const QString& database, const QByteArray& bytes)
{
    QFile side(HeldWritesFile::pathFor(database));
    return side.open(QIODevice::WriteOnly) && side.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const HeldMessageWrite& sentinel()
{
    static const HeldMessageWrite write{"fuzzSentinel", {QStringLiteral("behind the input")}, {}, {}};
    return write;
}

// The head the writer begins a file of this folder's account with, and the sentinel's record
// as it appends it.
void sentinelRecord(const QDir& here, QByteArray* head, QByteArray* record)
{
    const QString database = here.filePath(QStringLiteral("sentinel.db"));
    HeldWritesFile file;
    std::deque<HeldWritesFile::Entry> none;
    QString error;
    quint64 number = 0;
    if (!file.load(database, &none, &error) || !file.append(sentinel(), &number, &error))
        __builtin_trap();
    file.close();
    const QByteArray bytes = readFile(HeldWritesFile::pathFor(database));
    *head = bytes.left(firstRecord(bytes));
    *record = bytes.mid(head->size());
    if (!bytes.startsWith("VMHELD2\n") || record->isEmpty())
        __builtin_trap();
}

// A short input with its claimed sizes grown near the bounds: each four bytes near its start
// that could be a count or a length, one at a time, claim about what the input holds, the
// writer's record bound, or more. The reader builds no more than the bytes can hold.
void decodeWithGrownClaims(const QByteArray& bytes)
{
    if (bytes.size() < 4 || bytes.size() > 256)
        return;
    const quint32 held = quint32(bytes.size());
    const quint32 claims[] = {held - 1, held, held + 1, held / 2, 1u << 28, quint32(HeldWritesFile::kRecordBound),
                              0x7fffffffu};
    for (int at = 0; at + 4 <= bytes.size() && at < 48; ++at) {
        for (const quint32 claim : claims) {
            QByteArray grown = bytes;
            qToBigEndian(claim, grown.data() + at);
            HeldMessageWrite write;
            if (write.decode(grown) && write.messages.size() > grown.size())
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // A folder of an account of its own: the heads of the seeds name it.
    const QDir here(folder.path() + QStringLiteral("/fuzzaccount"));
    if (!here.exists() && !QDir().mkpath(here.path()))
        return 0;
    const QString database = here.filePath(QStringLiteral("f.db"));

    HeldMessageWrite write;
    write.decode(bytes);
    decodeWithGrownClaims(bytes);

    // What was read goes back on disk and is read again the same.
    clear(here);
    if (!writeSide(database, bytes))
        return 0;
    HeldWritesFile file;
    std::deque<HeldWritesFile::Entry> pending;
    QString error;
    file.load(database, &pending, &error);
    quint64 number = 0;
    if (!pending.empty() && file.append(pending.front().write, &number, &error))
        file.markStored(number);
    file.close();
    std::deque<HeldWritesFile::Entry> again;
    file.load(database, &again, &error);
    if (again.size() != pending.size())
        __builtin_trap();
    file.removeAll();

    // The input as records of a side file (behind this account's head, unless it begins with
    // a head), and a whole record behind it.
    clear(here);
    QByteArray head;
    QByteArray behind;
    sentinelRecord(here, &head, &behind);
    clear(here);
    const QByteArray side = bytes.startsWith(head) || bytes.startsWith(kMagicUnnamed) ? bytes : head + bytes;
    if (!writeSide(database, side + behind))
        return 0;
    HeldWritesFile damaged;
    std::deque<HeldWritesFile::Entry> read;
    std::vector<HeldWritesFile::Unreadable> unreadable;
    damaged.load(database, &read, &error, &unreadable);
    bool found = false;
    // Read, or inside a whole record read in its place (its sum matched over the sentinel too).
    for (const HeldWritesFile::Entry& entry : read) {
        found = found || (entry.write.request == sentinel().request && entry.write.args == sentinel().args)
            || entry.write.encode().contains(behind);
    }
    for (const HeldWritesFile::Unreadable& item : unreadable)
        found = found || readFile(item.keptIn).contains(behind);
    if (!found)
        __builtin_trap();
    damaged.removeAll();
    return 0;
}
