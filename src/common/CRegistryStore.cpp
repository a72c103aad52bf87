/*
 * Emulates registry values with one INI file: each call turns the registry key and value name into
 * one slash-separated settings key, then reads a snapshot of the file or passes the change to the
 * shared settings writer. An empty key or an unknown data folder stops a call before the file is
 * touched.
 */
#include "common/CRegistryStore.h"

#include "common/CommonFun.h"
#include "common/SettingsFile.h"

#include <QSettings>

QString CRegistryStore::filePath()
{
    const QString folder = CommonFun::getDataLocation();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/registry.ini");
}

QString CRegistryStore::settingsKey(const QString& registryKey, const QString& name)
{
    // With "HKEY_CURRENT_USER\Software\App" and "Mode" the result is
    // "HKEY_CURRENT_USER/Software/App/Mode". Two empty arguments join to "/" and give an empty
    // key, which the callers refuse.
    QString joined = registryKey + QLatin1Char('/') + name;
    joined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = joined.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QVariant CRegistryStore::value(const QString& registryKey, const QString& name,
                               const QVariant& defaultValue)
{
    const QString key = settingsKey(registryKey, name);
    const QString file = filePath();
    if (key.isEmpty() || file.isEmpty())
        return defaultValue;
    SettingsFile::Snapshot store(file);
    return store.settings().value(key, defaultValue);
}

bool CRegistryStore::setValue(const QString& registryKey, const QString& name,
                              const QVariant& value, const QDeadlineTimer& lockDeadline)
{
    const QString key = settingsKey(registryKey, name);
    const QString file = filePath();
    // The folder is created last, so a refused key leaves nothing on disk.
    if (key.isEmpty() || file.isEmpty() || !CommonFun::makePath(CommonFun::getDataLocation()))
        return false;
    return SettingsFile::write(file, {{key, value}}, {}, "UTF-8", lockDeadline);
}

bool CRegistryStore::remove(const QString& registryKey, const QString& name,
                            const QDeadlineTimer& lockDeadline)
{
    const QString key = settingsKey(registryKey, name);
    const QString file = filePath();
    if (key.isEmpty() || file.isEmpty())
        return false;
    return SettingsFile::write(file, {}, {key}, "UTF-8", lockDeadline);
}
