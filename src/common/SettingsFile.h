#pragma once

#include <QDeadlineTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Every settings file of the program is read here, and only here. QSettings opens a file by
// name with a blocking open: a FIFO or a device in place of a settings file would hang the
// caller (at start, the whole program), and a check of the path before that open can be
// raced. So a settings file is opened without blocking, the open descriptor is checked to be
// a regular file, and its bytes are read from that descriptor into a private copy that
// QSettings then parses, once per change of the file. Anything but a regular file, or a file
// over MAX_BYTES, is refused with a warning (once per path) and taken as missing. A file that is
// there but could not be read whole (an open or read error, a copy cut short by a full
// temporary folder) is a failed read: no keys, nothing kept for the next reader, and no write
// goes through it. Writers go through write(): the same checked read, the change made on the
// private copy, the whole text saved over the file.
namespace SettingsFile {

// Settings files are small; a bigger one is not the program's and is not read.
constexpr qint64 MAX_BYTES = 4 * 1024 * 1024;
// How long a writer waits for another writer's lock.
constexpr int LOCK_WAIT_MS = 2000;
// How many writes found the lock held by a live writer and waited (a count for tests).
quint64 lockWaits();

// The values of a settings file as read: the part of QSettings' reading interface the
// program uses, over a parsed copy that readers of the unchanged file share.
class Values
{
public:
    using Map = QMap<QString, QVariant>;
    Values();
    explicit Values(std::shared_ptr<const Map> values);

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    // Under the current group, as QSettings gives them.
    QStringList allKeys() const;
    QStringList childKeys() const;
    QStringList childGroups() const;
    void beginGroup(const QString& prefix);
    void endGroup();

private:
    QString fullKey(const QString& key) const;
    std::shared_ptr<const Map> m_values;
    QStringList m_groups;
};

// What a settings file held when it was read. A file is read and parsed once per change:
// later snapshots share that copy while the file's identity (device, inode, size, change
// times) is the same, and a write through write() leaves its own text as the copy.
class Snapshot
{
public:
    // Reads `path` as an INI file with the given codec (none: QSettings' default).
    explicit Snapshot(const QString& path, const char* codec = "UTF-8");

    // The values read; no keys when the file is missing or refused.
    Values& settings() { return m_values; }
    const Values& settings() const { return m_values; }
    // A file was there but was refused (not a regular file).
    bool refused() const { return m_refused; }
    // A regular file was there and its bytes were read and parsed whole.
    bool present() const { return m_present; }
    // The file is there, or may be, but could not be read whole: its values are unknown, not
    // absent, and nothing may be written back on their account.
    bool failed() const { return m_failed; }

private:
    Values m_values;
    bool m_refused = false;
    bool m_present = false;
    bool m_failed = false;
};

// How many times the bytes of `path` were read (the size check alone is no read).
quint64 readCount(const QString& path);

// A file changed this recently may change again within the same tick of the file system's
// clock without its identity showing it; its copy is not reused until it is older.
constexpr qint64 SETTLED_MS = 100;

// Longest number from a service that is stored in a settings file.
constexpr int MAX_NUMBER_CHARS = 32;
// Whether a service's text may be stored as a number: empty, or a decimal number (a sign,
// digits, a fraction) of at most MAX_NUMBER_CHARS characters.
bool storableNumber(const QString& text);

// True when the path names no file or a regular file (opened without blocking, and checked).
bool usable(const QString& path);

// Stores `values` and removes `removed` keys in the INI file at `path`, under the lock
// "<path>.lock" (taken only when it is a regular file or absent, waited for until
// `lockDeadline`), merged with what the file holds now and saved whole through a new file
// renamed over it. The writer holds a kernel lock (flock) on "<path>.lock" while it writes; a
// lock file is stale, and removed, when its holder cannot be writing: of another machine or
// boot, or with its kernel lock free (its process has ended). False, with a warning, when the file or its lock is refused, the file could not be read
// whole or the text could not be stored; a write refused for its lock is also told to the user
// (SettingsNotices).
bool write(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed = {},
           const char* codec = "UTF-8", const QDeadlineTimer& lockDeadline = QDeadlineTimer(LOCK_WAIT_MS));

} // namespace SettingsFile
