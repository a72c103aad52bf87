#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QStringList>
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
    // unguarded beside the owner's. The refusal is logged once per caller, whatever the
    // thread, as a busy plugin would otherwise flood the log.
    QSqlDatabase current(const char* caller = __builtin_FUNCTION()) const;
    // True the first time the key is asked for in this process, from any thread: for log
    // lines that a busy caller would otherwise repeat without end.
    static bool firstReport(const QByteArray& key);
    bool isOpen() const;
    // True when the held connection is open on exactly this absolute file path.
    bool isOpenOn(const QString& absoluteFilePath) const;

    // Registers a connection under a fresh name and opens the file in WAL mode, with a short
    // busy timeout and deleted content overwritten. The file must answer a first read: one
    // that another program holds, or that this user cannot read, fails at its first error
    // (one busy wait at most). On failure the connection is unregistered again, the context
    // keeps no handle, and the reason is logged and kept in lastError().
    bool open(const QString& absoluteFilePath);
    // What the last failed open() or canWrite() met; empty after a success.
    QString lastError() const { return m_lastError; }
    // Whether a write could begin on the held connection now: another program's write lock,
    // a read-only file or folder say no after one busy wait at most. Nothing is written.
    bool canWrite();
    // Checkpoints, closes and unregisters the held connection; nothing when none is open.
    void close();

private:
    QString nextConnectionName();

    const QString m_kind;
    const Getter m_getter;
    const Setter m_setter;
    QSqlDatabase m_handle;
    QString m_lastError;
    // Read by foreign threads while the owner opens and closes.
    std::atomic<QThread*> m_owner{nullptr};
    qint64 m_lastNameTime = 0;
};

namespace DBFiles {

// How long a statement waits for a file another connection or program holds locked. The
// connections belong to the GUI thread, which must never stall for long.
constexpr int kBusyTimeoutMs = 250;

// The program's own reasons a file stays closed: logged as they are, and shown to the user in
// the user's language (the window knows them by these words).
// A file that cannot be made, or a -wal, -shm or link beside it that cannot be kept aside.
extern const char kReasonNotMade[];
// The same for a file whose link or set-aside leftovers in its place cannot be moved.
extern const char kReasonNotMadeOrMoved[];
// Followed by the paths of the links, one per line (sideLinksReason).
extern const char kReasonSideLinks[];

// The reason a file that exists is not opened when its -wal or -shm is a link: SQLite would
// not open it through one, and what the link joins to it is not known to be its own. The
// reason names every such link; empty when there is none.
QString sideLinksReason(const QString& path);

// Creates the file empty, readable by the user only, when it does not exist. A -wal that lies
// there without its file is first kept aside under a name of its own (keepLoneWalAside) and
// the user is told (DBNotices); an empty file beside it would let SQLite take or delete its
// pages. A link in the file's place is kept aside the same way (keepLinkAside), its target
// untouched. A set-aside that a killed process left half done is finished or undone first
// (finishInterruptedMove). False when the file cannot be created, or when such a name cannot
// be moved. An existing file and its -wal and -shm files are taken back to the user alone.
bool ensureFile(const QString& path);
// Creates the folder when missing and leaves it to the user alone; false when it is missing.
bool makePrivateFolder(const QString& folder);
// The file's absolute path inside folder, or empty when folder is empty.
QString filePathIn(const QString& folder, const QString& fileName);
// root + "/" + folderName, where folderName must already be a plain name (no separator,
// not "." or ".."); empty otherwise. An empty root means the user-files root.
QString userFolder(const QString& root, const QString& folderName);

// A rename that never replaces what is there already; false when something lies at to.
bool renameEntry(const QString& from, const QString& to);
// base, or base with "-2", "-3"... when something lies there already.
QString unusedName(const QString& base);

// Writes the WAL pages back into the file so that other programs see every change, and
// empties the -wal. False (and logged) when it could not do so whole: another connection
// still reads, or a statement of this one is still running.
bool checkpoint(const QSqlDatabase& db);

// True when SQLite's integrity check on the open connection answers "ok" first.
bool answersIntegrityOk(const QSqlDatabase& db);

// SQLITE_CORRUPT or SQLITE_NOTADB: the file's own bytes are wrong.
bool isDamageError(const QSqlError& error);

// What a check of one database file found.
enum class FileHealth {
    Missing,    // no file there
    Sound,      // the integrity check ran and answered "ok"
    Damaged,    // SQLITE_CORRUPT, SQLITE_NOTADB, or the integrity check ran and found faults
    Busy,       // another connection or program held the file the whole time
    Unreadable, // anything else: no right to open it or its -wal/-shm, a read-only folder, I/O
};
struct FileCheck
{
    FileHealth health = FileHealth::Missing;
    // SQLite's text of the error, or the integrity check's first fault.
    QString detail;
    // For Unreadable: the file, its -wal or -shm, or its folder ("<folder>/") where this
    // user lacks the rights SQLite needs; empty when none is found lacking.
    QStringList noAccess;
};
// Runs SQLite's integrity check on the file through a private connection of its own (the
// file must not be held open by this thread), waiting up to busyWaitMs for a lock, as often
// as attempts says. Never creates or moves anything; a file of another process's interrupted
// set-aside is not taken back here.
// connectionName: the private connection's name, unregistered again at the end; empty for a
// fresh one.
FileCheck examineFile(const QString& path, const QString& connectionName, int attempts, int busyWaitMs);

// Keeps a damaged file under a name with the time, beside it, with its -wal and -shm; the
// new path, or empty when the file could not be moved (it then stays where it is, whole).
// Only plain files of this user move, never a link. Before the first rename an intent record
// ("<file>.setaside": the kept name, the device and inode of each file) is written and
// synced; it goes after the last. The -wal moves first, then the -shm, then the file; a
// rename that fails undoes the ones before it.
QString moveAside(const QString& path, const QDateTime& when);
// Undoes or completes a set-aside of the file that a killed process left half done, so that
// the file and its -wal stand together again under one name. It acts only where the intent
// record is there and every file still matches it (same device and inode, this user's, one
// name, not a link). A record that proves nothing (cut, stray, or its files changed since) is
// renamed to "<file>.setaside.unproven-<time>", the files stay as they are, and the user is
// told which were left (DBNotices::SetAsideUnproven); the file may then be opened as it is.
// False only when such a record cannot be moved, or a proven undo cannot be done now.
// Leftovers without a record are only logged.
bool finishInterruptedMove(const QString& path);
// Renames the -wal and -shm of a file that is not there to "<name>.alone-<time>", names
// that join them to no file; the -wal's new path, or empty when one cannot be renamed. Only
// the names move: a link or another user's file is renamed as it is, never opened.
QString keepLoneWalAside(const QString& path, const QDateTime& when);
// The names of the records beside the file that proved nothing and were kept aside
// (finishInterruptedMove), oldest first; they stay until the user removes them.
QStringList unprovenRecords(const QString& path);
// Renames a link that stands in the file's place to "<name>.link-<time>"; its new path, or
// empty when it cannot be renamed.
QString keepLinkAside(const QString& path, const QDateTime& when);
// For tests: called before each rename of moveAside with its number (0, 1, 2...), once
// more with the number of renames before the record is removed, and with -1 once the
// record is written and synced, before it gets its name.
using MoveAsideHook = void (*)(int rename);
void setMoveAsideHook(MoveAsideHook hook);

} // namespace DBFiles
