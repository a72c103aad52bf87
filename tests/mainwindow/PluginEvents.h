/*
 * Reads back the events that the plugin doubles recorded, so that a test can compare them with an
 * expected list. A lookup goes from the plugin id through the plugin manager to the probe behind
 * the plugin, and a plugin that is not loaded reads as having heard nothing. Records are read or
 * cleared only after posted events have been delivered.
 */
#pragma once

// What the recording test plugins heard from the main window, read as short texts.

#include "plugins/TestPluginProbe.h"

#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/ModuleIds.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QStringList>

namespace PluginEvents {

inline void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

inline TestPluginProbe* probe(const char* id)
{
    PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
    return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
}

inline QList<ReceivedEvent> eventsAt(const char* id)
{
    settle();
    TestPluginProbe* plugin = probe(id);
    return plugin ? plugin->receivedEvents() : QList<ReceivedEvent>();
}

// "code" or "code:first value" for the events whose payload starts with an int or a bool
// worth reading.
inline QStringList codesAt(const char* id)
{
    QStringList codes;
    for (const ReceivedEvent& seen : eventsAt(id)) {
        QByteArray payload = seen.payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        // The type read must be the type written: an int takes four bytes of the stream, a bool
        // only one.
        if (seen.code == 4400 || seen.code == 4279) {
            int value = -1;
            in >> value;
            codes << QStringLiteral("%1:%2").arg(seen.code).arg(value);
        } else if (seen.code == 4299 || seen.code == 4751) {
            bool value = true;
            in >> value;
            // arg() prints a bool as a number, so true reads as "4299:1".
            codes << QStringLiteral("%1:%2").arg(seen.code).arg(value);
        } else {
            codes << QString::number(seen.code);
        }
    }
    return codes;
}

inline void clearAll()
{
    // An event still queued would otherwise arrive after the clearing.
    settle();
    for (const char* id : {PLUGIN_ID_OSKARY, PLUGIN_ID_HARREL, PLUGIN_ID_QUENBY, PLUGIN_ID_BRELIN,
                           PLUGIN_ID_BRELINVIEW, PLUGIN_ID_HARRELVIEW, PLUGIN_ID_CALDUNE, PLUGIN_ID_WENDRIX,
                           PLUGIN_ID_LORVICK}) {
        if (TestPluginProbe* plugin = probe(id))
            plugin->clearReceivedEvents();
    }
}

} // namespace PluginEvents
