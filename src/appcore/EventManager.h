#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class BaseEvent;
class CFeatureControl;
class PluginInterface;
class PluginManager;
class QEvent;

// The router of the event bus. Every BaseEvent of the shell and of the plugins is handed
// to the one object; it delivers by receiver identifier to the shell's handler, to the
// widget library's handler, to one loaded plugin, or to every loaded plugin but the
// sender. GUI thread only.
//
// Posted events are delivered in their order, at most kSliceEvents a turn of the event loop:
// a burst yields to input, paint, timers and the exit between slices. Past the first slice a
// burst waits in the bus's own queue, where a later event of a kind the shell folds (see
// setMainReceiver) replaces the one still waiting: the waiting one is dropped and the newest
// takes the last place.
class EventManager : public QObject
{
    Q_OBJECT

public:
    // Posted events delivered in one turn, from Qt's queue and from the bus's own each.
    static constexpr int kSliceEvents = 256;

    // Whether posted events of a code for the shell fold into the newest.
    using Folds = std::function<bool(int code)>;

    static EventManager* instance();

    // async false: routed and answered when this returns; the caller still owns the event.
    // async true: queued for delivery; the bus owns the event from here on.
    void sendEvent(BaseEvent* event);

    // Posted events not yet delivered (folded ones not counted).
    int waiting() const;

    // The shell's own events: handed to the receiver the app layer installs.
    void handleMainEvent(BaseEvent* event);
    // Events for the widget library: handed to the receiver the library installs.
    void forwardToControls(BaseEvent* event);

    // Where events for the shell and for the widget library go. Until one is set, such
    // events are logged and dropped. The object must live on the GUI thread. `folds` names
    // the receiver's kinds where only the newest of a burst counts.
    void setMainReceiver(QObject* receiver, Folds folds = {});
    QObject* mainReceiver() const { return m_mainReceiver; }
    void setLibCtrlsReceiver(QObject* receiver);
    QObject* libCtrlsReceiver() const { return m_libCtrlsReceiver; }

    bool isFeatureEnabled(int feature) const;
    void requestFeatureList();
    CFeatureControl* getFeatureControl() const { return featureControl; }

    // Cloud-disk user state kept for the plugins.
    bool getCloudUserFlag() const { return cloudUserFlag; }
    void setCloudUserFlag(bool flag) { cloudUserFlag = flag; }
    // Always five texts.
    QStringList getCloudUser() const { return cloudUser; }
    void setCloudUser(const QStringList& fields);

signals:
    void signal_setText(QString strData1, QString strData2);
    // The server's feature list has arrived; the main window adds its activity icon.
    void signal_featureListReady();

public slots:
    void slot_GetFeatureFinished();

protected:
    void customEvent(QEvent* event) override;

private:
    EventManager();
    ~EventManager() override;

    class PluginDelivery;
    class PluginRelay;

    // Delivers one slice of the bus's own queue; the next slice waits for the next turn.
    void drain();
    // Routes at once, through Qt so filters on this object see the event.
    void deliverNow(BaseEvent* event);

    // Calls into a plugin are guarded: a plugin that throws misses the event, with one log
    // line naming its file and the reason; the other plugins still get it.
    void deliverToPlugins(BaseEvent* event);
    // The host's plugin for an addressed event that is not its sender's own. Events come in
    // runs to one plugin, so the last answer is kept until the host's set of plugins changes.
    PluginInterface* findPlugin(PluginManager* host, const BaseEvent& event);
    // The plugin of the last addressed route when the event carries the very strings that
    // route was decided for (shared text, so no character needs comparing); else null.
    PluginInterface* lastRouteFor(const BaseEvent& event) const;
    // False when the plugin has no receiver (or asking for it threw).
    bool deliverToPlugin(PluginInterface* plugin, const QString& id, BaseEvent* event);
    void deliverGuarded(QObject* receiver, const QString& pluginId, BaseEvent* event);
    static void logSkipped(const QString& pluginId, int code, const QString& reason);

    bool cloudUserFlag = false;
    QStringList cloudUser;
    CFeatureControl* featureControl = nullptr;
    QPointer<QObject> m_mainReceiver;
    QPointer<QObject> m_libCtrlsReceiver;
    QObject* m_pluginRelay = nullptr;
    // The synchronous event on its way through Qt to customEvent (null between sends).
    BaseEvent* m_sending = nullptr;
    struct PluginLookup
    {
        QString id;
        // The sender of the last event routed to `plugin`. Held, like `id`, so the string's
        // data cannot be freed and reused for another text while the route is kept.
        QString senderId;
        PluginInterface* plugin = nullptr;
        quint64 generation = 0;
    };
    PluginLookup m_lastLookup;

    // Posting may come from any thread; delivery is the GUI thread's.
    mutable QMutex m_queueLock;
    Folds m_folds;
    // Posted through Qt and not yet delivered.
    int m_inQt = 0;
    // The bus's own queue; a folded event leaves a null behind. m_queueHead is the number
    // of the front entry; m_newestOfKind maps a folding code to its waiting entry's number.
    std::deque<std::unique_ptr<BaseEvent>> m_queue;
    quint64 m_queueHead = 0;
    int m_queueLive = 0;
    QHash<int, quint64> m_newestOfKind;
    bool m_drainPosted = false;
};
