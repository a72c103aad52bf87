#pragma once

#include <QByteArray>
#include <QList>

#include <sys/stat.h>

// Lock files in QLockFile's format: pid, program, host, machine id and boot id, one a line.
// What names the writer's machine and boot is shared by every lock the program keeps, so each
// judges a lock of another machine or boot alike.
namespace LockHolder {

// The text of a lock this process takes, for the given program name.
QByteArray lockText(qint64 pid, const QByteArray& program);

// A lock of another host, machine or an earlier boot: its pid names no process of now, so it
// is stale whatever that pid is here. Lines this format leaves empty are no proof either way.
bool ofAnotherBootOrMachine(const QList<QByteArray>& lines);

enum class Read { Read, Gone, NotAFile };

// Reads a lock's lines without blocking or following a link; what is not a regular file is
// not read. `status` is the file's, for a caller that removes only the lock it looked at.
Read read(const QByteArray& path, QList<QByteArray>& lines, struct stat& status);

// Removes the lock at `path` only when it is still the file `looked` describes, not one
// another writer has made since.
void removeIfUnchanged(const QByteArray& path, const struct stat& looked);

} // namespace LockHolder
