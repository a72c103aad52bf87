#include "appcore/PluginManager.h"

#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

constexpr int kVoiceFeature = 7;

} // namespace

PluginManager* PluginManager::getInstance()
{
    static PluginManager* const manager = new PluginManager;
    return manager;
}

QString PluginManager::pluginFolder() const
{
    if (!m_pluginFolder.isEmpty())
        return m_pluginFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

void PluginManager::setPluginFolder(const QString& folder)
{
    m_pluginFolder = folder;
}

QStringList PluginManager::getPluginFileList(const QString& folder) const
{
    return getPluginFileList(folder, CUrlConfig::defaultPluginList().split(QLatin1Char(',')));
}

QStringList PluginManager::getPluginFileList(const QString& folder, const QStringList& acceptedNames)
{
    QStringList result;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return result;
    // Only plain files directly in the folder: no sub-folders, hidden entries or links.
    const QStringList present = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& listed : acceptedNames) {
        if (listed.contains(QLatin1String("Sarvin"))
            && !EventManager::instance()->isFeatureEnabled(kVoiceFeature))
            continue;
        if (!listed.endsWith(QLatin1String(".dll")))
            continue;
        const QString fileName = CUrlConfig::pluginLibraryFileName(listed);
        if (fileName.isEmpty() || !present.contains(fileName))
            continue;
        const QString path = CommonFun::safeChildPath(folder, fileName);
        if (!path.isEmpty() && !result.contains(path))
            result.append(path);
    }
    return result;
}

void PluginManager::loadPlugin()
{
    IMLOG_DEBUG << "entry fun PluginManager::loadPlugin()" << "\n";
    const QStringList files = getPluginFileList(pluginFolder());
    for (const QString& path : files)
        loadPluginFile(path, true);
    IMLOG_DEBUG << "exit fun PluginManager::loadPlugin()" << "\n";
}

bool PluginManager::loadPluginDllInst(const QString& fileName)
{
    IMLOG_DEBUG << "entry fun PluginManager::loadPluginDllInst()" << "\n";
    bool loaded = false;
    const QString libraryName = CUrlConfig::pluginLibraryFileName(fileName);
    const QString path = libraryName.isEmpty() ? QString()
                                               : CommonFun::safeChildPath(pluginFolder(), libraryName);
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && !info.isSymLink())
        loaded = loadPluginFile(path, false);
    else
        IMLOG_INFO << "plugin file not found name=" << fileName << "\n";
    IMLOG_DEBUG << "exit fun PluginManager::loadPluginDllInst()" << "\n";
    return loaded;
}

bool PluginManager::loadPluginFile(const QString& path, bool logFailures)
{
    if (logFailures)
        IMLOG_INFO << "load plugin name=" << path << "\n";
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root) {
        if (logFailures)
            IMLOG_INFO << "load plugin failed name=" << path << "\n";
        return false;
    }
    auto* plugin = qobject_cast<PluginInterface*>(root);
    if (!plugin) {
        if (logFailures)
            IMLOG_INFO << "load plugin failed name=" << path << "\n";
        // Not ours: do not keep its root object alive.
        delete root;
        return false;
    }
    for (PluginInterface* loaded : qAsConst(plugins)) {
        if (loaded == plugin) {
            // Qt hands out the one instance of a library already loaded.
            IMLOG_INFO << "plugin already loaded name=" << path << "\n";
            return true;
        }
    }
    // Asked before the hand-over, so a refused plugin is never equipped.
    const QString id = plugin->pluginId();
    if (id.isEmpty()) {
        IMLOG_WARN << "load plugin refused, no identifier name=" << path << "\n";
        delete root;
        return false;
    }
    if (plugins.value(id)) {
        IMLOG_WARN << "load plugin refused, identifier " << id << " already loaded name=" << path << "\n";
        delete root;
        return false;
    }
    plugin->setGlobalData(CGlobalData::instance());
    plugin->setEventManager(EventManager::instance());
    plugins.insert(id, plugin);
    IMLOG_INFO << "load plugin finished name=" << path << "\n";
    // The loader goes; the library stays loaded.
    return true;
}

PluginInterface* PluginManager::getPlugin(const QString& id) const
{
    return plugins.value(id, nullptr);
}

QList<PluginInterface*> PluginManager::getAllPlugins() const
{
    return plugins.values();
}

bool PluginManager::isNotLoaded(const QString& id) const
{
    return plugins.value(id, nullptr) == nullptr;
}

void PluginManager::unloadAllPlugins()
{
    // Emptied first: a plugin's destructor may still send events.
    const QList<PluginInterface*> loaded = plugins.values();
    plugins.clear();
    for (PluginInterface* plugin : loaded)
        delete plugin;
}
