/*
 * Finds plugin libraries in one folder, loads them and keeps the accepted plugins in a map under
 * their own identifiers. Startup goes from loadPlugin through getPluginFileList, which filters a
 * configured list of names, to loadPluginFile; loadPluginDllInst brings a single named file to the
 * same last step. There the root object is built, cast, asked for its identifier and equipped, and
 * it enters the map after all of that has worked. The constructor, the cast and the set-up calls
 * go through callIntoPlugin, so an exception refuses that file instead of ending the program.
 * unloadAllPlugins empties the map and deletes the plugins.
 */
#include "appcore/PluginManager.h"

#include "appcore/EventManager.h"
#include "appcore/PluginCall.h"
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
    // The result follows the accepted list, not the folder: for the list B.dll,A.dll with both
    // files present, B is loaded before A although entryList sorted A first.
    for (const QString& listed : acceptedNames) {
        if (listed.contains(QLatin1String("Sarvin"))
            && !EventManager::instance()->isFeatureEnabled(kVoiceFeature))
            continue;
        // An entry has to end in .dll, in this letter case, before pluginLibraryFileName turns it
        // into the file name looked up in the folder.
        if (!listed.endsWith(QLatin1String(".dll")))
            continue;
        const QString fileName = CUrlConfig::pluginLibraryFileName(listed);
        if (fileName.isEmpty() || !present.contains(fileName))
            continue;
        const QString path = CommonFun::safeChildPath(folder, fileName);
        // Two entries may map to the same file, which is then taken once.
        if (!path.isEmpty() && !result.contains(path))
            result.append(path);
    }
    return result;
}

void PluginManager::loadPlugin()
{
    IMLOG_DEBUG << "entry fun PluginManager::loadPlugin()" << "\n";
    const QStringList files = getPluginFileList(pluginFolder());
    // The result is not looked at: a refused file has logged its reason, and the next one still
    // gets its turn.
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

namespace {

// One line per refused file, naming it and saying why.
void logRefused(int level, const QString& path, const QString& reason)
{
    IMLOG(level) << "load plugin failed name=" << path << ": " << reason << "\n";
}

} // namespace

bool PluginManager::loadPluginFile(const QString& path, bool atStartup)
{
    if (atStartup)
        IMLOG_INFO << "load plugin name=" << path << "\n";
    QPluginLoader loader(path);
    // A symbol the shell does not export refuses the plugin now, not at its first call.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject* root = nullptr;
    QString reason;
    if (!callIntoPlugin([&] { root = loader.instance(); }, &reason)) {
        logRefused(5, path, QStringLiteral("constructor threw: ") + reason);
        return false;
    }
    // instance() returns null when the library cannot be loaded; there is no root object to delete
    // then.
    if (!root) {
        logRefused(3, path, loader.errorString());
        return false;
    }
    PluginInterface* plugin = nullptr;
    // The cast runs the plugin's own qt_metacast, hence the guard.
    if (!callIntoPlugin([&] { plugin = qobject_cast<PluginInterface*>(root); }, &reason)) {
        logRefused(5, path, QStringLiteral("qt_metacast threw: ") + reason);
        delete root;
        return false;
    }
    if (!plugin) {
        logRefused(3, path, QStringLiteral("the root object does not implement " PluginInterface_iid));
        // Not ours: do not keep its root object alive.
        delete root;
        return false;
    }
    // Has to come before the identifier checks, which delete root. For a library already loaded,
    // root is the running plugin itself; the duplicate check below would find its own entry and
    // delete an object still in the map.
    for (PluginInterface* loaded : qAsConst(plugins)) {
        if (loaded == plugin) {
            // Qt hands out the one instance of a library already loaded.
            IMLOG_INFO << "plugin already loaded name=" << path << "\n";
            return true;
        }
    }
    // Asked before the hand-over, so a refused plugin is never equipped.
    QString id;
    if (!callIntoPlugin([&] { id = plugin->pluginId(); }, &reason)) {
        logRefused(5, path, QStringLiteral("pluginId threw: ") + reason);
        delete root;
        return false;
    }
    if (id.isEmpty()) {
        logRefused(4, path, QStringLiteral("no identifier"));
        delete root;
        return false;
    }
    // Here a different object claims a taken identifier; inserting it would replace the first
    // plugin's pointer, and unloadAllPlugins would no longer delete that one.
    if (plugins.value(id)) {
        logRefused(4, path, QStringLiteral("identifier %1 already loaded").arg(id));
        delete root;
        return false;
    }
    if (!callIntoPlugin([&] { plugin->setGlobalData(CGlobalData::instance()); }, &reason)) {
        logRefused(5, path, QStringLiteral("setGlobalData threw: ") + reason);
        delete root;
        return false;
    }
    if (!callIntoPlugin([&] { plugin->setEventManager(EventManager::instance()); }, &reason)) {
        logRefused(5, path, QStringLiteral("setEventManager threw: ") + reason);
        delete root;
        return false;
    }
    // Comes last, so getPlugin does not hand out a half-equipped plugin, and a refused one leaves
    // the map, the file table and the counter untouched.
    plugins.insert(id, plugin);
    m_files.insert(id, path);
    ++m_generation;
    IMLOG_INFO << "load plugin finished name=" << path << "\n";
    // The loader goes; the library stays loaded.
    return true;
}

QString PluginManager::pluginFile(const QString& id) const
{
    return m_files.value(id);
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
    // Deleting starts with both maps empty, so getPlugin answers null even for plugins whose turn
    // has not come; pointers fetched earlier turn invalid.
    plugins.clear();
    m_files.clear();
    ++m_generation;
    for (PluginInterface* plugin : loaded)
        delete plugin;
}
