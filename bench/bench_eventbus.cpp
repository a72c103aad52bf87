// 1,000,000 synchronous events to one plugin: through EventManager, through a sender
// function of the shell (which builds and deletes its event on every call, as it must), and
// a bare sendEvent of the same event to a plain QObject. The bare and the EventManager path
// send one prepared event, so their ratio is the cost of the route alone.
#include "BenchRatio.h"

#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "plugins/BenchPluginProbe.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

namespace {

constexpr int kEvents = 1000000;
constexpr int kCode = MainEventProcess::EVT_QUIT_LOGIN_WINDOW;

// The bare receiver: takes the event as the plugin does.
class PlainReceiver : public QObject
{
public:
    qint64 count = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (auto* busEvent = dynamic_cast<BaseEvent*>(event)) {
            ++count;
            benchmark::DoNotOptimize(busEvent->code);
        }
    }
};

BaseEvent* newEvent()
{
    return new BaseEvent(kCode, QByteArray(), QLatin1String(PLUGIN_ID_DOVANEVIEW),
                         QLatin1String(PLUGIN_ID_MAIN), {}, true, false);
}

// The login-pages plugin, loaded once through the plugin host.
BenchPluginProbe* loadedPlugin()
{
    static BenchPluginProbe* probe = [] {
        static CGlobalData context;
        CommonFun::setGlobalData(&context);
        PluginManager* host = PluginManager::getInstance();
        host->setPluginFolder(QStringLiteral(VEMBRO_BENCH_PLUGIN_DIR));
        if (!host->loadPluginDllInst(QStringLiteral("DovaneView.dll")))
            return static_cast<BenchPluginProbe*>(nullptr);
        PluginInterface* plugin = host->getPlugin(QLatin1String(PLUGIN_ID_DOVANEVIEW));
        return plugin ? qobject_cast<BenchPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }();
    return probe;
}

void checkArrived(benchmark::State& state, qint64 before, qint64 after)
{
    const qint64 expected = qint64(kEvents) * state.iterations();
    if (after - before != expected)
        state.SkipWithError(("events lost: " + std::to_string(expected - (after - before))).c_str());
}

void baseline(benchmark::State& state)
{
    PlainReceiver receiver;
    const std::unique_ptr<BaseEvent> event(newEvent());
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            QCoreApplication::sendEvent(&receiver, event.get());
    }
    checkArrived(state, 0, receiver.count);
}

void eventManager(benchmark::State& state)
{
    BenchPluginProbe* plugin = loadedPlugin();
    if (!plugin) {
        state.SkipWithError("bench plugin not loaded");
        return;
    }
    EventManager* bus = EventManager::instance();
    const qint64 before = plugin->eventsReceived();
    const std::unique_ptr<BaseEvent> event(newEvent());
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            bus->sendEvent(event.get());
    }
    checkArrived(state, before, plugin->eventsReceived());
}

void senderFunction(benchmark::State& state)
{
    BenchPluginProbe* plugin = loadedPlugin();
    if (!plugin) {
        state.SkipWithError("bench plugin not loaded");
        return;
    }
    const qint64 before = plugin->eventsReceived();
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            MainEventProcess::sendQuitLoginWindow();
    }
    checkArrived(state, before, plugin->eventsReceived());
}

const bench::Goal managerGoal("eventbus/manager", 3.0);
const bench::Goal senderGoal("eventbus/sender", 3.0);

benchmark::internal::Benchmark* const baselineRun =
    bench::repeated(benchmark::RegisterBenchmark("eventbus/baseline", baseline), 1, 7);
benchmark::internal::Benchmark* const eventManagerRun =
    bench::repeated(benchmark::RegisterBenchmark("eventbus/manager", eventManager), 1, 7);
benchmark::internal::Benchmark* const senderFunctionRun =
    bench::repeated(benchmark::RegisterBenchmark("eventbus/sender", senderFunction), 1, 7);

} // namespace
