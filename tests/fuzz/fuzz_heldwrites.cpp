// The held-messages side file as a damaged disk or another program may leave it: the reader
// keeps what is whole, sets aside what is not its own, never reads past a record, and loses
// nothing behind a bad one: a whole record after the input is read, or kept aside whole.
#include "db/HeldMessageWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>

namespace {

const QByteArray kMagic = QByteArrayLiteral("VMHELD1\n");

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

// The sentinel's record as the writer appends it.
QByteArray sentinelRecord(const QDir& here)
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
    if (!bytes.startsWith(kMagic))
        __builtin_trap();
    return bytes.mid(kMagic.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QDir here(folder.path());
    const QString database = here.filePath(QStringLiteral("f.db"));

    HeldMessageWrite write;
    write.decode(bytes);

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

    // The input as records of a side file, and a whole record behind it.
    clear(here);
    const QByteArray behind = sentinelRecord(here);
    clear(here);
    if (!writeSide(database, kMagic + (bytes.startsWith(kMagic) ? bytes.mid(kMagic.size()) : bytes) + behind))
        return 0;
    HeldWritesFile damaged;
    std::deque<HeldWritesFile::Entry> read;
    HeldWritesFile::Unreadable unreadable;
    damaged.load(database, &read, &error, &unreadable);
    bool found = false;
    // Read, or inside a whole record read in its place (its sum matched over the sentinel too).
    for (const HeldWritesFile::Entry& entry : read) {
        found = found || (entry.write.request == sentinel().request && entry.write.args == sentinel().args)
            || entry.write.encode().contains(behind);
    }
    if (!found && !readFile(unreadable.keptIn).contains(behind))
        __builtin_trap();
    damaged.removeAll();
    return 0;
}
