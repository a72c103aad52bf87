#pragma once

// The shell's surroundings as the favorites views meet them: recording test plugins loaded
// through the plugin host, whose answers to chosen event codes a test scripts.

#include "../appcore/TestPluginFolder.h"

#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "plugins/TestPluginProbe.h"

#include <QDataStream>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

// Answers bus events in a plugin's place: a handler per event code returns the answer's
// bytes (or nothing, to leave the event unanswered).
class ScriptedAnswers : public QObject
{
public:
    using Handler = std::function<QByteArray(BaseEvent*)>;
    QMap<int, Handler> handlers;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != BaseEvent::EventType)
            return false;
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent || !handlers.contains(busEvent->code))
            return false;
        const QByteArray answer = handlers.value(busEvent->code)(busEvent);
        if (!answer.isNull())
            busEvent->setAnswer(answer);
        return false;
    }
};

template <class T>
QByteArray answerOf(const T& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

class FavoriteBench
{
public:
    // Loads the chat manager, the chat pages and the multimedia plugin.
    bool load(const QStringList& names = {QStringLiteral("Brelin"), QStringLiteral("BrelinView"),
                                          QStringLiteral("Lorvick")})
    {
        folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : names) {
            if (!folder->add(name))
                return false;
        }
        PluginManager::getInstance()->setPluginFolder(folder->path());
        PluginManager::getInstance()->loadPlugin();
        for (const char* id : {PLUGIN_ID_BRELIN, PLUGIN_ID_BRELINVIEW, PLUGIN_ID_LORVICK}) {
            if (PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id)))
                plugin->eventReceiver()->installEventFilter(&answers);
        }
        return true;
    }

    ~FavoriteBench()
    {
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
    }

    static TestPluginProbe* probe(const char* id)
    {
        PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
        return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }

    // Events a plugin received with the code, in order.
    static QList<ReceivedEvent> received(const char* id, int code)
    {
        QList<ReceivedEvent> found;
        if (TestPluginProbe* plugin = probe(id)) {
            for (const ReceivedEvent& seen : plugin->receivedEvents()) {
                if (seen.code == code)
                    found << seen;
            }
        }
        return found;
    }

    static void clear()
    {
        for (const char* id : {PLUGIN_ID_BRELIN, PLUGIN_ID_BRELINVIEW, PLUGIN_ID_LORVICK}) {
            if (TestPluginProbe* plugin = probe(id))
                plugin->clearReceivedEvents();
        }
    }

    std::unique_ptr<TestPluginFolder> folder;
    ScriptedAnswers answers;
};
