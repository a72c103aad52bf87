#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class PluginInterface;

// Loads the plugin libraries from "<program folder>/plugins", equips each with the context
// and the event manager, and keeps them by module identifier. GUI thread only.
class PluginManager : public QObject
{
    Q_OBJECT

public:
    static PluginManager* getInstance();

    // The start-up set: the listed plugins found in the plugin folder.
    void loadPlugin();
    // One plugin by its listed name ("Tarnel.dll"); true when it is loaded afterwards.
    bool loadPluginDllInst(const QString& fileName);

    PluginInterface* getPlugin(const QString& id) const;
    // In identifier order.
    QList<PluginInterface*> getAllPlugins() const;
    QMap<QString, PluginInterface*> getPluginMap() const { return plugins; }
    bool isNotLoaded(const QString& id) const;
    // Changes whenever a plugin is added or removed, so a caller may keep a lookup until then.
    quint64 generation() const { return m_generation; }
    // The file a loaded plugin came from, for log lines about it.
    QString pluginFile(const QString& id) const;
    // Deletes every plugin; the libraries stay mapped.
    void unloadAllPlugins();

    // Full paths of the start-up files present in the folder, in list order.
    QStringList getPluginFileList(const QString& folder) const;
    // The same for a given list of ".dll" names; a name holding "Sarvin" passes only
    // while feature switch 7 is on.
    static QStringList getPluginFileList(const QString& folder, const QStringList& acceptedNames);

    // "<program folder>/plugins" unless another folder was set.
    QString pluginFolder() const;
    // Lets tests load from a folder of their own; empty restores the default.
    void setPluginFolder(const QString& folder);

private:
    PluginManager() = default;

    // Every call into the plugin is guarded: a plugin that throws is refused with one log
    // line naming the file and the reason, and loading goes on with the next file.
    bool loadPluginFile(const QString& path, bool atStartup);

    QMap<QString, PluginInterface*> plugins;
    QMap<QString, QString> m_files;
    QString m_pluginFolder;
    quint64 m_generation = 0;
};
