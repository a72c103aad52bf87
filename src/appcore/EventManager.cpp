#include "appcore/EventManager.h"

#include "appcore/PluginCall.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CFeatureControl.h"
#include "common/CLogManger.h"
#include "common/ModuleIdString.h"
#include "common/ModuleIds.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kCloudUserFields = 5;

QString shellId()
{
    return moduleIdString<PLUGIN_ID_MAIN>();
}

QString controlsId()
{
    return moduleIdString<PLUGIN_ID_LIBCTRLS>();
}

// Asks the bus to deliver the next slice of its own queue.
QEvent::Type drainType()
{
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

} // namespace

// A posted event on its way to one plugin: the relay hands it over inside a guard. Qt
// deletes the delivery, and with it the event copy, once the relay has run.
class EventManager::PluginDelivery : public QEvent
{
public:
    PluginDelivery(QObject* receiver, const QString& pluginId, BaseEvent* event)
        : QEvent(eventType())
        , receiver(receiver)
        , pluginId(pluginId)
        , event(event)
    {
    }

    static QEvent::Type eventType()
    {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    QPointer<QObject> receiver;
    QString pluginId;
    std::unique_ptr<BaseEvent> event;
};

class EventManager::PluginRelay : public QObject
{
public:
    explicit PluginRelay(EventManager* manager)
        : QObject(manager)
        , m_manager(manager)
    {
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != PluginDelivery::eventType())
            return;
        auto* delivery = static_cast<PluginDelivery*>(event);
        // A plugin unloaded in the meantime gets nothing.
        if (delivery->receiver)
            m_manager->deliverGuarded(delivery->receiver, delivery->pluginId, delivery->event.get());
    }

private:
    EventManager* m_manager;
};

EventManager* EventManager::instance()
{
    // Lives until the process ends: plugins keep the pointer.
    static EventManager* const manager = new EventManager;
    return manager;
}

EventManager::EventManager()
    : featureControl(new CFeatureControl)
    , m_pluginRelay(new PluginRelay(this))
{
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
    if (!event->async) {
        deliverNow(event);
        return;
    }
    // Destroyed once the lock is released: a dropped event frees its records.
    std::unique_ptr<BaseEvent> folded;
    QMutexLocker lock(&m_queueLock);
    // Qt's queue keeps an event's place among the program's other posted events; a burst
    // past one slice goes to the bus's own queue behind it.
    if (m_queueLive == 0 && m_inQt < kSliceEvents) {
        ++m_inQt;
        QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
        return;
    }
    const quint64 number = m_queueHead + m_queue.size();
    if (m_folds && sameModuleId(event->receiverId, shellId()) && m_folds(event->code)) {
        const auto waiting = m_newestOfKind.find(event->code);
        if (waiting != m_newestOfKind.end()) {
            folded = std::move(m_queue[*waiting - m_queueHead]);
            --m_queueLive;
            *waiting = number;
        } else {
            m_newestOfKind.insert(event->code, number);
        }
    }
    m_queue.emplace_back(event);
    ++m_queueLive;
    if (!m_drainPosted) {
        m_drainPosted = true;
        QCoreApplication::postEvent(this, new QEvent(drainType()), Qt::NormalEventPriority);
    }
}

int EventManager::waiting() const
{
    QMutexLocker lock(&m_queueLock);
    return m_inQt + m_queueLive;
}

void EventManager::deliverNow(BaseEvent* event)
{
    // Still through Qt, so filters on this object see it; customEvent then knows the event
    // by its address and spares the type check.
    BaseEvent* const outer = m_sending;
    m_sending = event;
    QCoreApplication::sendEvent(this, event);
    m_sending = outer;
}

void EventManager::drain()
{
    {
        QMutexLocker lock(&m_queueLock);
        m_drainPosted = false;
    }
    for (int delivered = 0; delivered < kSliceEvents; ++delivered) {
        std::unique_ptr<BaseEvent> next;
        {
            QMutexLocker lock(&m_queueLock);
            while (!next && !m_queue.empty()) {
                next = std::move(m_queue.front());
                m_queue.pop_front();
                ++m_queueHead;
            }
            if (!next)
                return;
            --m_queueLive;
            const auto newest = m_newestOfKind.find(next->code);
            if (newest != m_newestOfKind.end() && *newest == m_queueHead - 1)
                m_newestOfKind.erase(newest);
            // Asked before this event runs, so a loop its handler opens goes on with the queue.
            if (m_queueLive > 0 && !m_drainPosted) {
                m_drainPosted = true;
                QCoreApplication::postEvent(this, new QEvent(drainType()), Qt::NormalEventPriority);
            }
        }
        deliverNow(next.get());
    }
}

void EventManager::customEvent(QEvent* event)
{
    if (event->type() == drainType()) {
        drain();
        return;
    }
    BaseEvent* const baseEvent = event == m_sending ? m_sending : dynamic_cast<BaseEvent*>(event);
    if (!baseEvent) {
        IMLOG_WARN << "event of type " << static_cast<int>(event ? event->type() : QEvent::None)
                   << " is no bus event, dropped" << "\n";
        return;
    }
    if (baseEvent != m_sending && baseEvent->async) {
        QMutexLocker lock(&m_queueLock);
        m_inQt = qMax(0, m_inQt - 1);
    }
    if (PluginInterface* plugin = lastRouteFor(*baseEvent)) {
        deliverToPlugin(plugin, baseEvent->receiverId, baseEvent);
        return;
    }
    if (sameModuleId(baseEvent->receiverId, shellId()))
        handleMainEvent(baseEvent);
    else if (sameModuleId(baseEvent->receiverId, controlsId()))
        forwardToControls(baseEvent);
    else
        deliverToPlugins(baseEvent);
}

void EventManager::deliverToPlugins(BaseEvent* event)
{
    PluginManager* host = PluginManager::getInstance();
    if (!event->receiverId.isEmpty()) {
        // Identifiers are the host's keys: an addressed event has one candidate at most.
        if (sameModuleId(event->receiverId, event->senderId))
            return;
        if (PluginInterface* plugin = findPlugin(host, *event))
            deliverToPlugin(plugin, event->receiverId, event);
        return;
    }
    // A snapshot: a receiver may load plugins while it handles a synchronous event.
    const QMap<QString, PluginInterface*> plugins = host->getPluginMap();
    bool handedOver = false;
    for (auto it = plugins.cbegin(); it != plugins.cend(); ++it) {
        PluginInterface* plugin = it.value();
        if (!plugin) {
            IMLOG_WARN << "lists.at(i) is null" << "\n";
            continue;
        }
        const QString& id = it.key();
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

PluginInterface* EventManager::findPlugin(PluginManager* host, const BaseEvent& event)
{
    const QString& id = event.receiverId;
    if (m_lastLookup.generation != host->generation() || !sameModuleId(m_lastLookup.id, id)) {
        m_lastLookup.plugin = host->getPlugin(id);
        m_lastLookup.generation = host->generation();
    }
    // Kept as this event's own strings, so the next event that carries them is known at once.
    m_lastLookup.id = id;
    m_lastLookup.senderId = event.senderId;
    return m_lastLookup.plugin;
}

PluginInterface* EventManager::lastRouteFor(const BaseEvent& event) const
{
    // A shared string is the same text: the receiver is neither the shell nor the widget
    // library, differs from the sender, and names this plugin while the host is unchanged.
    if (m_lastLookup.plugin && event.receiverId.isSharedWith(m_lastLookup.id)
        && event.senderId.isSharedWith(m_lastLookup.senderId)
        && m_lastLookup.generation == PluginManager::getInstance()->generation())
        return m_lastLookup.plugin;
    return nullptr;
}

bool EventManager::deliverToPlugin(PluginInterface* plugin, const QString& id, BaseEvent* event)
{
    QObject* receiver = nullptr;
    bool handedOver = false;
    QString reason;
    // One guard for both calls of a synchronous delivery; `handedOver` tells which one threw.
    const bool completed = callIntoPlugin(
        [&] {
            receiver = plugin->eventReceiver();
            if (receiver && !event->async) {
                handedOver = true;
                QCoreApplication::sendEvent(receiver, event);
            }
        },
        &reason);
    if (!completed) {
        logSkipped(id, event->code,
                   (handedOver ? QStringLiteral("event handler threw: ") : QStringLiteral("eventReceiver threw: "))
                       + reason);
        return handedOver;
    }
    if (!receiver) {
        IMLOG_WARN << "plugin " << id << " has no event receiver, event " << event->code
                   << " not delivered" << "\n";
        return false;
    }
    if (!handedOver) {
        // Posted: through the relay, so the plugin's handler runs inside a guard.
        QCoreApplication::postEvent(m_pluginRelay, new PluginDelivery(receiver, id, event->clone()),
                                    Qt::NormalEventPriority);
    }
    return true;
}

void EventManager::deliverGuarded(QObject* receiver, const QString& pluginId, BaseEvent* event)
{
    QString reason;
    if (!callIntoPlugin([&] { QCoreApplication::sendEvent(receiver, event); }, &reason))
        logSkipped(pluginId, event->code, QStringLiteral("event handler threw: ") + reason);
}

void EventManager::logSkipped(const QString& pluginId, int code, const QString& reason)
{
    IMLOG_ERROR << "plugin event " << code << " skipped name=" << PluginManager::getInstance()->pluginFile(pluginId)
                << ": " << reason << "\n";
}

void EventManager::handleMainEvent(BaseEvent* event)
{
    if (!event) {
        IMLOG_WARN << "temp is null" << "\n";
        return;
    }
    if (!event->receiverId.isEmpty() && !sameModuleId(event->receiverId, shellId()))
        return;
    if (!m_mainReceiver) {
        IMLOG_DEBUG << "no shell handler installed, event " << event->code << " dropped" << "\n";
        return;
    }
    QCoreApplication::sendEvent(m_mainReceiver, event);
}

void EventManager::forwardToControls(BaseEvent* event)
{
    if (!event || !sameModuleId(event->receiverId, controlsId()))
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

void EventManager::setMainReceiver(QObject* receiver, Folds folds)
{
    // Handing the shell's events back to the router would loop.
    m_mainReceiver = receiver == this ? nullptr : receiver;
    QMutexLocker lock(&m_queueLock);
    m_folds = m_mainReceiver ? std::move(folds) : Folds();
}

void EventManager::setLibCtrlsReceiver(QObject* receiver)
{
    m_libCtrlsReceiver = receiver == this ? nullptr : receiver;
}

bool EventManager::isFeatureEnabled(int feature) const
{
    return featureControl->isFeatureEnabled(feature);
}

void EventManager::requestFeatureList()
{
    featureControl->getFeatureList();
}

void EventManager::setCloudUser(const QStringList& fields)
{
    QStringList record = fields.mid(0, kCloudUserFields);
    while (record.size() < kCloudUserFields)
        record.append(QString());
    cloudUser = record;
}

void EventManager::slot_GetFeatureFinished()
{
    emit signal_featureListReady();
}
