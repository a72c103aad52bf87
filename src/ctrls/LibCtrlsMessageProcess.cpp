#include "ctrls/LibCtrlsMessageProcess.h"

#include "common/BaseEvent.h"
#include "common/CLogManger.h"

#include <QCoreApplication>

LibCtrlsMessageProcess* LibCtrlsMessageProcess::getInstance()
{
    // Lives until the process ends: the router keeps the pointer.
    static LibCtrlsMessageProcess* const instance = new LibCtrlsMessageProcess;
    return instance;
}

LibCtrlsMessageProcess::LibCtrlsMessageProcess() = default;

LibCtrlsMessageProcess::~LibCtrlsMessageProcess() = default;

void LibCtrlsMessageProcess::setEventManager(QObject* manager)
{
    eventManager = manager;
}

void LibCtrlsMessageProcess::sendEvent(BaseEvent* event)
{
    if (!event)
        return;
    if (!eventManager) {
        IMLOG_DEBUG << "no event manager set, event " << event->code << " not sent" << "\n";
        if (event->async)
            delete event;
        return;
    }
    if (event->async)
        QCoreApplication::postEvent(eventManager, event, Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(eventManager, event);
}

void LibCtrlsMessageProcess::customEvent(QEvent* event)
{
    // No event for the widget library has an effect. The event and any record it carries
    // stay with their owner: the sender, or Qt for a posted copy.
    Q_UNUSED(event)
}
