/*
 * Reads and writes settings, and fills the machine-wide settings file on first use. Reads take a
 * snapshot of the file, while changes go to the CModifyConfigFile instance when there is one and
 * are otherwise written directly. The migration from the old settings file uses the same write
 * path, so the order in which changes are handed over decides which value stays.
 */
#include "common/CommonFun.h"
#include "common/SettingsFile.h"

#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QVariant>

namespace {

const char kMachineRegistryKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel\\IM";
// Room server of the old deployment; long room JIDs in IMInfo.ini end in
// "@conference." followed by this host.
const char kOldRoomServerHost[] = "oldim.prd.invalid";

// Only 1 keeps its meaning; every other number, such as 2, becomes 0. Callers here pass 1 with ini
// paths and 0 with the registry key. The writer object is given the raw number, only the direct
// writes use this one.
int storeKind(int nType)
{
    return nType == 1 ? 1 : 0;
}

} // namespace

QVariant CommonFun::getConfigValue(const QString& path, const QString& key,
                                   const QVariant& defaultValue)
{
    if (path.isEmpty() || key.isEmpty())
        return defaultValue;
    SettingsFile::Snapshot file(path);
    return file.settings().value(key, defaultValue);
}

bool CommonFun::isConfigKeyExist(const QString& path, const QString& key)
{
    if (path.isEmpty() || key.isEmpty())
        return false;
    SettingsFile::Snapshot file(path);
    return file.settings().contains(key);
}

// Without a writer instance the change is written on the calling thread before this returns, so
// callers must not count on it being quick.
void CommonFun::setConfigValueAsync(const QString& path, const QString& key,
                                    const QVariant& value, int nType)
{
    if (CModifyConfigFile* writer = CModifyConfigFile::instance())
        writer->changeConfigValue(path, key, value, nType);
    else
        CModifyConfigFile::writeValue(path, key, value, storeKind(nType));
}

void CommonFun::setConfigValuesAsync(const QString& path, const QMap<QString, QVariant>& values,
                                     int nType)
{
    if (values.isEmpty())
        return;
    if (CModifyConfigFile* writer = CModifyConfigFile::instance())
        writer->changeConfigValues(path, values, nType);
    else
        CModifyConfigFile::writeValues(path, values, storeKind(nType));
}

void CommonFun::setConfigValuesSync(const QString& path, const QMap<QString, QVariant>& values,
                                    int nType)
{
    if (values.isEmpty())
        return;
    if (CModifyConfigFile* writer = CModifyConfigFile::instance())
        writer->changeConfigValuesSync(path, values, nType);
    else
        CModifyConfigFile::writeValues(path, values, storeKind(nType));
}

void CommonFun::removeConfigKeyAsync(const QString& path, const QString& key, int nType)
{
    if (CModifyConfigFile* writer = CModifyConfigFile::instance())
        writer->removeConfigKey(path, key, nType);
    else
        CModifyConfigFile::removeValue(path, key, storeKind(nType));
}

CModifyConfigFile* CommonFun::getModifyConfigFile()
{
    CGlobalData* context = CGlobalData::instance();
    return context ? context->getModifyConfigFile() : nullptr;
}

// Deleting a null pointer does nothing, so this may be called when no writer exists.
void CommonFun::releaseModifyConfigFile()
{
    // The destructor drains the queue and unhooks the writer from the context.
    delete getModifyConfigFile();
}

// Chinese with Hong Kong or Taiwan gives "zh_TW"; everything else, English included, gives
// "zh_CN".
QString CommonFun::languageFromLocale(int language, int country)
{
    if (language == QLocale::Chinese && (country == QLocale::HongKong || country == QLocale::Taiwan))
        return QStringLiteral("zh_TW");
    return QStringLiteral("zh_CN");
}

QString CommonFun::getLanguage()
{
    // A stored choice is returned as it stands; the system locale is consulted only when the
    // setting is missing or empty.
    const QString language =
        getConfigValue(getIMInfoIniPath(), QStringLiteral("/languageSetting/language"), QVariant())
            .toString();
    if (!language.isEmpty())
        return language;
    const QLocale system = QLocale::system();
    return languageFromLocale(system.language(), system.country());
}

// The version goes to two stores under different keys: inside a section of the version file, and
// as a plain value under the machine registry key.
void CommonFun::setThisVersion(const QString& version)
{
    QMap<QString, QVariant> file;
    file.insert(QStringLiteral("ThisVersion/thisversion"), version);
    setConfigValuesSync(getVersionIniPath(), file, 1);

    QMap<QString, QVariant> registry;
    registry.insert(QStringLiteral("ThisVersion"), version);
    setConfigValuesSync(QString::fromLatin1(kMachineRegistryKey), registry, 0);
}

QString CommonFun::oldRoomServerHost()
{
    return QString::fromLatin1(kOldRoomServerHost);
}

void CommonFun::loadRoomMsgSetting(const QString& oldIniPath, const QString& newIniPath)
{
    // The old file was written without a codec; read it the same way.
    SettingsFile::Snapshot oldFile(oldIniPath, nullptr);
    if (!oldFile.present())
        return;

    const QString host = oldRoomServerHost();
    const auto shorten = [&host](QString jid) {
        jid.replace(host, QStringLiteral("im"));
        jid.replace(QStringLiteral("conference"), QStringLiteral("c"));
        return jid;
    };

    SettingsFile::Values& old = oldFile.settings();
    QMap<QString, QVariant> pending;
    const QStringList groups = old.childGroups();
    for (const QString& group : groups) {
        // Inside the group the keys come back without its name, which is why the prefix is put
        // back for the new file. Each beginGroup needs its endGroup, or the next group would be
        // looked up inside this one.
        old.beginGroup(group);
        const QStringList keys = old.allKeys();
        for (const QString& key : keys) {
            const QString prefix = group + QLatin1Char('/');
            if (group == QLatin1String("RoomMsgSet")) {
                // Here the JID is the key itself, so the key is shortened and the value is stored
                // as a number.
                pending.insert(prefix + shorten(key), old.value(key).toInt());
            } else if (group == QLatin1String("DialogOpen")) {
                // Here the JIDs are in the value, a list, so the entries are shortened and the key
                // stays.
                QStringList jids = old.value(key).toStringList();
                for (QString& jid : jids)
                    jid = shorten(jid);
                pending.insert(prefix + key, jids);
            } else {
                pending.insert(prefix + key, old.value(key));
            }
        }
        old.endGroup();
    }
    setConfigValuesAsync(newIniPath, pending, 1);
}

void CommonFun::seedMachineSettings()
{
    const QString newPath = getIMInfoIniPath();
    const QString oldPath = getAppDataDir() + QStringLiteral("/IMInfo.ini");

    // Something else than a regular file in its place is neither read nor written, and a file
    // that could not be read is not taken for a missing one.
    const SettingsFile::Snapshot newFile(newPath);
    if (newFile.refused() || newFile.failed())
        return;
    const bool newReadable = newFile.present();

    // Migration runs only when nothing exists at the new path, so an existing file is not
    // overwritten with old values.
    const bool migrate = !QFileInfo::exists(newPath) && QFileInfo::exists(oldPath);
    if (migrate)
        loadRoomMsgSetting(oldPath, newPath);
    // A file that is already there gets no defaults, even if it lacks some of these keys.
    if (newReadable)
        return;

    QMap<QString, QVariant> seed;
    seed.insert(QStringLiteral("/msgSetting/SaveToRoot"), QStringLiteral("0"));
    seed.insert(QStringLiteral("/msgSetting/SaveToMyDoc"), QStringLiteral("1"));
    seed.insert(QStringLiteral("/msgSetting/SaveToMyChosen"), QStringLiteral("0"));
    seed.insert(QStringLiteral("/msgSetting/msgfilepath"), getFilesRootDir());
    seed.insert(QStringLiteral("/msgSetting/MaxTransferFileNum"), QStringLiteral("5"));
    // The migration is queued ahead of the seed: a value the old file carried wins.
    if (migrate) {
        // The seed is written after the migrated values and would replace them. If the old file
        // holds SaveToRoot, that key is dropped from the seed and the user's value stays.
        SettingsFile::Snapshot old(oldPath, nullptr);
        for (auto it = seed.begin(); it != seed.end();) {
            // erase() already returns the following entry, so the iterator is advanced only when
            // nothing was removed.
            if (old.settings().contains(it.key()))
                it = seed.erase(it);
            else
                ++it;
        }
    }
    setConfigValuesAsync(newPath, seed, 1);
}

CUserConfigCache* CommonFun::startUserConfigCache()
{
    CUserConfigCache* cache = CUserConfigCache::instance();
    // The save path is loaded before the cache is published, so code that gets it through
    // getUserConfigCache() does not see it without that step done.
    cache->loadMsgFileSavePath();
    setUserConfigCache(cache);
    return cache;
}
