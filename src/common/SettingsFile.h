#pragma once

#include <QString>

#include <memory>

class QSettings;

// Every settings file of the program is read here, and only here. QSettings opens a file by
// name with a blocking open: a FIFO or a device in place of a settings file would hang the
// caller (at start, the whole program), and a check of the path before that open can be
// raced. So a settings file is opened without blocking, the open descriptor is checked to be
// a regular file, and its bytes are read from that descriptor into a private copy that
// QSettings then parses. Anything but a regular file is refused with a warning (once per
// path) and taken as missing. Writers check with usable() and write through QSettings, whose
// sync merges with what other writers stored meanwhile.
namespace SettingsFile {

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

} // namespace SettingsFile
