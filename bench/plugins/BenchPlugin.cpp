// A plugin for the event-bus benchmark: it takes each bus event as a real plugin does and
// only counts it, so the figures show the cost of the route, not of a handler. The start-up
// benchmark loads eight of them into the real program; one of those reports the event loop.
#pragma GCC visibility push(default)
#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "plugins/BenchPluginProbe.h"
#pragma GCC visibility pop

#include <QObject>

#if BENCH_PLUGIN_READY
#include "startup/EventLoopReady.h"
#endif

class BenchPlugin : public QObject, public PluginInterface, public BenchPluginProbe
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PluginInterface_iid)
    Q_INTERFACES(PluginInterface BenchPluginProbe)

public:
#if BENCH_PLUGIN_READY
    BenchPlugin() { benchstartup::reportWhenEventLoopRuns(this); }
#endif

    QWidget* widget(QWidget*) override { return nullptr; }
    QObject* eventReceiver() override { return this; }
    void setEventManager(EventManager*) override {}
    QString pluginId() override { return QString::fromLatin1(BENCH_PLUGIN_ID); }
    void setGlobalData(CGlobalData*) override {}

    qint64 eventsReceived() const override { return m_count; }
    qint64 codeSum() const override { return m_codeSum; }

protected:
    void customEvent(QEvent* event) override
    {
        if (auto* busEvent = dynamic_cast<BaseEvent*>(event)) {
            ++m_count;
            m_codeSum += busEvent->code;
        }
    }

private:
    qint64 m_count = 0;
    qint64 m_codeSum = 0;
};

#include "BenchPlugin.moc"
