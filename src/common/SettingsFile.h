#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// Every settings file of the program is read here, and only here. QSettings opens a file by
// name with a blocking open: a FIFO or a device in place of a settings file would hang the
// caller (at start, the whole program), and a check of the path before that open can be
// raced. So a settings file is opened without blocking, the open descriptor is checked to be
// a regular file, and its bytes are read from that descriptor into a private copy that
// QSettings then parses. Anything but a regular file, or a file over MAX_BYTES, is refused
// with a warning (once per path) and taken as missing. Writers go through write(): the same
// checked read, the change made on the private copy, the whole text saved over the file.
namespace SettingsFile {

// Settings files are small; a bigger one is not the program's and is not read.
constexpr qint64 MAX_BYTES = 4 * 1024 * 1024;
// How long a writer waits for another writer's lock.
constexpr int LOCK_WAIT_MS = 2000;

// What a settings file held when it was read.
class Snapshot
{
public:
    // Reads `path` as an INI file with the given codec (none: QSettings' default).
    explicit Snapshot(const QString& path, const char* codec = "UTF-8");
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // The values read; no keys when the file is missing or refused.
    QSettings& settings() { return *m_settings; }
    // A file was there but was refused (not a regular file).
    bool refused() const { return m_refused; }
    // A regular file was there and its bytes were read.
    bool present() const { return m_present; }

private:
    QString m_path;
    QString m_copy;
    std::unique_ptr<QSettings> m_settings;
    bool m_refused = false;
    bool m_present = false;
};

// True when the path names no file or a regular file (opened without blocking, and checked).
bool usable(const QString& path);

// Stores `values` and removes `removed` keys in the INI file at `path`, under the lock
// "<path>.lock" (taken with a bound, and only when it is a regular file or absent), merged
// with what the file holds now and saved whole through a new file renamed over it. False,
// with a warning, when the file or its lock is refused or the text could not be stored.
bool write(const QString& path, const QMap<QString, QVariant>& values, const QStringList& removed = {},
           const char* codec = "UTF-8");

} // namespace SettingsFile
