/*
 * Routes bus events between the plugins, the shell and the widget library. sendEvent() queues an
 * event or sends it at once, in both cases to this object, and customEvent() then picks the way by
 * receiver identifier. A synchronous event travels as one object, so an answer written into it
 * gets back to the sender; an asynchronous one is cloned for plugins and the widget library, since
 * the queue deletes the original after customEvent(). The class also passes on feature queries and
 * keeps the cloud user record.
 */
#include "app/EventManager.h"

#include "app/PluginInterface.h"
#include "app/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CFeatureControl.h"
#include "common/CLogManger.h"
#include "common/ModuleIds.h"

#include <QCoreApplication>

namespace {

constexpr int kCloudUserFields = 5;

const QString& shellId()
{
    static const QString id = QLatin1String(PLUGIN_ID_MAIN);
    return id;
}

const QString& controlsId()
{
    static const QString id = QLatin1String(PLUGIN_ID_LIBCTRLS);
    return id;
}

} // namespace

EventManager* EventManager::instance()
{
    // Lives until the process ends: plugins keep the pointer.
    static EventManager* const manager = new EventManager;
    return manager;
}

EventManager::EventManager()
    : featureControl(new CFeatureControl)
{
    // An empty list is padded, so the record has its five entries from the start.
    setCloudUser(QStringList());
    connect(featureControl, &CFeatureControl::signal_GetFeatureFinished, this,
            &EventManager::slot_GetFeatureFinished);
}

EventManager::~EventManager()
{
    delete featureControl;
}

void EventManager::sendEvent(BaseEvent* event)
{
    if (!event)
        return;
    // A posted event belongs to Qt's queue afterwards and must be on the heap; a synchronous one
    // stays the caller's.
    if (event->async)
        QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(this, event);
}

void EventManager::customEvent(QEvent* event)
{
    auto* baseEvent = dynamic_cast<BaseEvent*>(event);
    if (!baseEvent) {
        IMLOG_WARN << "event of type " << static_cast<int>(event ? event->type() : QEvent::None)
                   << " is no bus event, dropped" << "\n";
        return;
    }
    // An empty receiver identifier matches neither test and ends up with the plugins as a
    // broadcast.
    if (baseEvent->receiverId == shellId())
        handleMainEvent(baseEvent);
    else if (baseEvent->receiverId == controlsId())
        forwardToControls(baseEvent);
    else
        deliverToPlugins(baseEvent);
}

void EventManager::deliverToPlugins(BaseEvent* event)
{
    PluginManager* host = PluginManager::getInstance();
    if (!event->receiverId.isEmpty()) {
        // Identifiers are the host's keys: an addressed event has one candidate at most.
        if (event->receiverId == event->senderId)
            return;
        // An identifier without a loaded plugin drops the event without a log line.
        if (PluginInterface* plugin = host->getPlugin(event->receiverId))
            deliverToPlugin(plugin, event->receiverId, event);
        return;
    }
    // A snapshot: a receiver may load plugins while it handles a synchronous event.
    const QMap<QString, PluginInterface*> plugins = host->getPluginMap();
    // Set only after a synchronous delivery. Posting runs no receiver code inside this loop, so
    // the snapshot can't go stale and the lookup below is skipped.
    bool handedOver = false;
    for (auto it = plugins.cbegin(); it != plugins.cend(); ++it) {
        PluginInterface* plugin = it.value();
        if (!plugin) {
            IMLOG_WARN << "lists.at(i) is null" << "\n";
            continue;
        }
        const QString& id = it.key();
        // A broadcast does not come back to its sender.
        if (id == event->senderId)
            continue;
        // An earlier receiver may have unloaded the plugins.
        if (handedOver && host->getPlugin(id) != plugin)
            continue;
        if (!deliverToPlugin(plugin, id, event) || event->async)
            continue;
        handedOver = true;
        // A query ends at its first answer: a later plugin would take the answer for its
        // request, and the first answer's heap copy would be lost.
        if (event->isAnswered())
            break;
    }
}

// The result says that the event was sent or queued, not that the plugin did anything with it.
bool EventManager::deliverToPlugin(PluginInterface* plugin, const QString& id, BaseEvent* event)
{
    QObject* receiver = plugin->eventReceiver();
    if (!receiver) {
        IMLOG_WARN << "plugin " << id << " has no event receiver, event " << event->code
                   << " not delivered" << "\n";
        return false;
    }
    // The queue deletes what is posted, so two plugins can't share one event; each gets its own
    // clone.
    if (event->async)
        QCoreApplication::postEvent(receiver, event->clone(), Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(receiver, event);
    return true;
}

void EventManager::handleMainEvent(BaseEvent* event)
{
    if (!event) {
        IMLOG_WARN << "temp is null" << "\n";
        return;
    }
    if (event->receiverId != QLatin1String(PLUGIN_ID_MAIN) && !event->receiverId.isEmpty())
        return;
    if (!m_mainReceiver) {
        IMLOG_DEBUG << "no shell handler installed, event " << event->code << " dropped" << "\n";
        return;
    }
    // Sent directly even when the event is asynchronous: it has already been through the router's
    // queue and stays alive until this call returns, so no clone is needed.
    QCoreApplication::sendEvent(m_mainReceiver, event);
}

void EventManager::forwardToControls(BaseEvent* event)
{
    if (!event || event->receiverId != QLatin1String(PLUGIN_ID_LIBCTRLS))
        return;
    if (!m_libCtrlsReceiver) {
        IMLOG_DEBUG << "no widget library handler installed, event " << event->code << " dropped"
                    << "\n";
        return;
    }
    if (event->async)
        QCoreApplication::postEvent(m_libCtrlsReceiver, event->clone(), Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(m_libCtrlsReceiver, event);
}

void EventManager::setMainReceiver(QObject* receiver)
{
    // Handing the shell's events back to the router would loop.
    m_mainReceiver = receiver == this ? nullptr : receiver;
}

void EventManager::setLibCtrlsReceiver(QObject* receiver)
{
    // The same guard as for the shell: with the router as receiver, a synchronous event would
    // recurse through customEvent() without end.
    m_libCtrlsReceiver = receiver == this ? nullptr : receiver;
}

bool EventManager::isFeatureEnabled(int feature) const
{
    return featureControl->isFeatureEnabled(feature);
}

void EventManager::requestFeatureList()
{
    // The reply comes through slot_GetFeatureFinished(), which emits signal_featureListReady().
    featureControl->getFeatureList();
}

void EventManager::setCloudUser(const QStringList& fields)
{
    // Brings the record to exactly five entries: two fields get three null strings appended, seven
    // lose their last two.
    QStringList record = fields.mid(0, kCloudUserFields);
    while (record.size() < kCloudUserFields)
        record.append(QString());
    cloudUser = record;
}

void EventManager::slot_GetFeatureFinished()
{
    emit signal_featureListReady();
}
