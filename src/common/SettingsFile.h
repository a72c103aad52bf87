#pragma once

#include <QString>

// Settings files are read and written through QSettings, which opens them with a blocking
// open: a FIFO or a device in their place would hang the caller (at start, the whole program).
// Only a regular file, or none at all, is used; anything else is refused with a warning and
// taken as missing.
namespace SettingsFile {

// stat() before any open: true when the path names no file or a regular file.
bool usable(const QString& path);

} // namespace SettingsFile
