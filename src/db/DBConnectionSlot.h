#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

class CGlobalData;
class QThread;

// The one connection the process holds on one kind of database file, and the context
// slot that points at it while it is open. Each database module owns one of these.
class DBConnectionSlot
{
public:
    using Getter = QSqlDatabase* (CGlobalData::*)() const;
    using Setter = void (CGlobalData::*)(QSqlDatabase*);

    // kind: "BasicInfo", "MessageRecord", "User" or "Agent"; it completes "VembroIM<kind>".
    DBConnectionSlot(const QString& kind, Getter getter, Setter setter);
    DBConnectionSlot(const DBConnectionSlot&) = delete;
    DBConnectionSlot& operator=(const DBConnectionSlot&) = delete;

    // A copy of the held connection, or an invalid handle when the context holds none. A
    // connection belongs to the thread that opened it: asked from any other thread, this
    // answers an invalid handle, so the caller's statements fail instead of running
    // unguarded beside the owner's. The refusal is logged once per thread and caller, as a
    // busy plugin would otherwise flood the log.
    QSqlDatabase current(const char* caller = __builtin_FUNCTION()) const;
    bool isOpen() const;
    // True when the held connection is open on exactly this absolute file path.
    bool isOpenOn(const QString& absoluteFilePath) const;

    // Registers a connection under a fresh name and opens the file in WAL mode, with a short
    // busy timeout and deleted content overwritten. On failure the connection is unregistered
    // again, the context keeps no handle and the reason is logged.
    bool open(const QString& absoluteFilePath);
    // Checkpoints, closes and unregisters the held connection; nothing when none is open.
    void close();

private:
    QString nextConnectionName();

    const QString m_kind;
    const Getter m_getter;
    const Setter m_setter;
    QSqlDatabase m_handle;
    // Read by foreign threads while the owner opens and closes.
    std::atomic<QThread*> m_owner{nullptr};
    qint64 m_lastNameTime = 0;
};

namespace DBFiles {

// How long a statement waits for a file another connection or program holds locked. The
// connections belong to the GUI thread, which must never stall for long.
constexpr int kBusyTimeoutMs = 250;

// Creates the file empty, readable by the user only, when it does not exist; false when it
// cannot be created. An existing file and its -wal and -shm files are taken back to the
// user alone.
bool ensureFile(const QString& path);
// Creates the folder when missing and leaves it to the user alone; false when it is missing.
bool makePrivateFolder(const QString& folder);
// The file's absolute path inside folder, or empty when folder is empty.
QString filePathIn(const QString& folder, const QString& fileName);
// root + "/" + folderName, where folderName must already be a plain name (no separator,
// not "." or ".."); empty otherwise. An empty root means the user-files root.
QString userFolder(const QString& root, const QString& folderName);

// Writes the WAL pages back into the file so that other programs see every change.
void checkpoint(const QSqlDatabase& db);

// True when SQLite's integrity check on the open connection answers "ok" first.
bool answersIntegrityOk(const QSqlDatabase& db);
// True when the file exists and SQLite's integrity check answers "ok", read through a
// private connection; the file must not be held open by this process.
bool passesIntegrityCheck(const QString& path);
// Keeps a damaged file under a name with the time, beside it, with its -wal and -shm; the
// new path, or empty when the file could not be moved (it then stays where it is).
QString moveAside(const QString& path, const QDateTime& when);

} // namespace DBFiles
