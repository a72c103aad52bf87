#pragma once

#include "common/SettingsFile.h"

#include <QDeadlineTimer>
#include <QString>
#include <QVariant>

// Stand-in for the few registry values the program keeps: one INI file in the
// program's data folder. A registry key ("HKEY_CURRENT_USER\Software\...") and a
// value name together form one settings key in that file.
class CRegistryStore
{
public:
    // "<data location>/registry.ini".
    static QString filePath();
    // The key inside filePath() for a registry key and value name (either side may
    // use "\" or "/"; empty parts are dropped).
    static QString settingsKey(const QString& registryKey, const QString& name);

    static QVariant value(const QString& registryKey, const QString& name,
                          const QVariant& defaultValue = QVariant());
    // False when the file could not be written. A busy lock is waited for until lockDeadline
    // (the settings writer's, at exit); by default a write's own bound.
    static bool setValue(const QString& registryKey, const QString& name, const QVariant& value,
                         const QDeadlineTimer& lockDeadline = QDeadlineTimer(SettingsFile::LOCK_WAIT_MS));
    static bool remove(const QString& registryKey, const QString& name,
                       const QDeadlineTimer& lockDeadline = QDeadlineTimer(SettingsFile::LOCK_WAIT_MS));
};
