// A plugin for the test that runs it inside the real program: once equipped, it uses the
// plugin data registry and the outgoing senders, which only the program's export table can
// give it, and writes what it saw to the file named by VEMBRO_TEST_PROBE_FILE.
#pragma GCC visibility push(default)
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PLuginData.h"
#include "appcore/PluginInterface.h"
#include "common/ModuleIds.h"
#pragma GCC visibility pop

#include <QFile>
#include <QObject>
#include <QStringList>

class ShellProbePlugin : public QObject, public PluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PluginInterface_iid)
    Q_INTERFACES(PluginInterface)

public:
    QWidget* widget(QWidget*) override { return nullptr; }
    QObject* eventReceiver() override { return this; }
    QString pluginId() override { return QString::fromLatin1(PLUGIN_ID_TARNEL); }
    void setGlobalData(CGlobalData*) override {}

    // The last call of the hand-over: everything of the shell is in place.
    void setEventManager(EventManager* manager) override
    {
        QStringList report;
        report << QStringLiteral("manager=%1").arg(manager == EventManager::instance());
        report << QStringLiteral("add before register=%1").arg(PLuginData::addValue("ShellProbe", 1, "a"));
        PLuginData::registerName(QStringLiteral("ShellProbe"));
        PLuginData::addValue("ShellProbe", 1, "a");
        PLuginData::addValue("ShellProbe", 1, "b");
        report << QStringLiteral("values=%1").arg(PLuginData::getValues("ShellProbe", 1).join(','));
        // A query nobody answers, and a notice to two plugins that are not there.
        report << QStringLiteral("task list=%1").arg(MainEventProcess::sendAppTaskList().join(','));
        MainEventProcess::notifyExit();
        report << QStringLiteral("done");
        QFile probe(qEnvironmentVariable("VEMBRO_TEST_PROBE_FILE"));
        if (probe.open(QIODevice::WriteOnly))
            probe.write(report.join('\n').toUtf8());
    }
};

#include "ShellProbePlugin.moc"
