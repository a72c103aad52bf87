// The held-messages side file as a damaged disk or another program may leave it: the reader
// keeps what is whole, sets aside what is not its own, and never reads past a record.
#include "db/HeldMessageWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    HeldMessageWrite write;
    write.decode(bytes);

    QDir here(folder.path());
    for (const QString& name : here.entryList(QDir::Files | QDir::Hidden))
        here.remove(name);
    const QString database = here.filePath(QStringLiteral("f.db"));
    QFile side(HeldWritesFile::pathFor(database));
    if (!side.open(QIODevice::WriteOnly) || side.write(bytes) != bytes.size())
        return 0;
    side.close();

    HeldWritesFile file;
    std::deque<HeldWritesFile::Entry> pending;
    QString error;
    file.load(database, &pending, &error);
    // What was read goes back on disk and is read again the same.
    quint64 number = 0;
    if (!pending.empty() && file.append(pending.front().write, &number, &error))
        file.markStored(number);
    file.close();
    std::deque<HeldWritesFile::Entry> again;
    file.load(database, &again, &error);
    if (again.size() != pending.size())
        __builtin_trap();
    file.removeAll();
    return 0;
}
