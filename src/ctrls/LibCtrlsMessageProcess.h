#pragma once

#include <QObject>
#include <QPointer>

class BaseEvent;
class QEvent;

// The widget library's endpoint on the event bus. The router hands it every event
// addressed to PLUGIN_ID_LIBCTRLS; none of them has an effect, and a query comes back
// unanswered with its payload untouched. One instance per process, on the GUI thread.
class LibCtrlsMessageProcess : public QObject
{
    Q_OBJECT

public:
    static LibCtrlsMessageProcess* getInstance();

    // Where sendEvent delivers (the router); the library cannot link the layer it lives in.
    void setEventManager(QObject* manager);
    // Asynchronous events are posted (Qt owns them from here on), others are sent and stay
    // the caller's. Without a router an asynchronous event is released, a synchronous one
    // goes back to its caller unanswered.
    void sendEvent(BaseEvent* event);

protected:
    void customEvent(QEvent* event) override;

private:
    LibCtrlsMessageProcess();
    ~LibCtrlsMessageProcess() override;

    QPointer<QObject> eventManager;
};
