#pragma once

#include <QSqlDatabase>
#include <QString>

class CGlobalData;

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

    // A copy of the held connection, or an invalid handle when the context holds none.
    QSqlDatabase current() const;
    bool isOpen() const;
    // True when the held connection is open on exactly this absolute file path.
    bool isOpenOn(const QString& absoluteFilePath) const;

    // Registers a connection under a fresh name and opens the file in WAL mode. On failure
    // the connection is unregistered again and the context keeps no handle.
    bool open(const QString& absoluteFilePath);
    // Checkpoints, closes and unregisters the held connection; nothing when none is open.
    void close();

private:
    QString nextConnectionName();

    const QString m_kind;
    const Getter m_getter;
    const Setter m_setter;
    QSqlDatabase m_handle;
    qint64 m_lastNameTime = 0;
};

namespace DBFiles {

// Creates the file empty when it does not exist; false when it cannot be created.
bool ensureFile(const QString& path);
// The file's absolute path inside folder, or empty when folder is empty.
QString filePathIn(const QString& folder, const QString& fileName);
// root + "/" + folderName, where folderName must already be a plain name (no separator,
// not "." or ".."); empty otherwise. An empty root means the user-files root.
QString userFolder(const QString& root, const QString& folderName);

// Writes the WAL pages back into the file so that other programs see every change.
void checkpoint(const QSqlDatabase& db);

} // namespace DBFiles
