#pragma once

#include <QString>
#include <QtPlugin>

class CGlobalData;
class EventManager;
class QObject;
class QWidget;

// What the root object of every plugin library implements. The host finds it through
// qt_metacast with PluginInterface_iid, hands over the context and the event manager,
// and deletes the plugin through the virtual destructor at exit.
class PluginInterface
{
public:
    virtual ~PluginInterface() = default;

    // Not called by the shell.
    virtual QString pluginName() const { return QString(); }
    // The plugin's page; the shell passes a null parent and embeds the result.
    virtual QWidget* widget(QWidget* parent) = 0;
    // Where the event manager sends or posts this plugin's events.
    virtual QObject* eventReceiver() = 0;
    virtual void setEventManager(EventManager* manager) = 0;
    // The module identifier: map key and routing key.
    virtual QString pluginId() = 0;
    // Not called by the shell.
    virtual QString pluginVersion() const { return QString(); }
    virtual QString pluginDescription() const { return QString(); }
    virtual void aboutToUnload() {}
    virtual void setGlobalData(CGlobalData* context) = 0;
};

#define PluginInterface_iid "com.vembro.VembroIM.PluginInterface/1.0"
Q_DECLARE_INTERFACE(PluginInterface, PluginInterface_iid)
