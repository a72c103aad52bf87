// A plugin for tests only, built once per role (TEST_PLUGIN_NAME, TEST_PLUGIN_ID,
// TEST_PLUGIN_ANSWERS, and TEST_PLUGIN_FAULT, one of TestPluginFaults). It links none of the
// shell's libraries: the shell's classes come from the executable that loads it. Built with
// hidden visibility, so the copies never bind to each other's symbols (unique statics are
// shared process-wide otherwise); the shell's declarations keep default visibility to
// resolve from the executable.
#pragma GCC visibility push(default)
#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "plugins/TestPluginProbe.h"
#pragma GCC visibility pop

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QObject>
#include <QThread>

#include <stdexcept>

#if TEST_PLUGIN_FAULT == 4 // TestPluginFaults::MissingSymbol
// Exported by nobody: the plugin must be refused when it is loaded.
extern "C" __attribute__((visibility("default"))) void vembroSymbolNobodyExports();
#endif

namespace {

// Throws when the plugin was built with that fault.
void failAt(int fault, const char* where)
{
    if (TEST_PLUGIN_FAULT == fault)
        throw std::runtime_error(std::string(TEST_PLUGIN_NAME " fails in ") + where);
}

} // namespace

class TestPlugin : public QObject, public PluginInterface, public TestPluginProbe
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PluginInterface_iid)
    Q_INTERFACES(PluginInterface TestPluginProbe)

public:
    TestPlugin() { failAt(TestPluginFaults::Constructor, "its constructor"); }

    QString pluginName() const override { return QStringLiteral(TEST_PLUGIN_NAME); }
    // A page naming the plugin, as the main window embeds it.
    QWidget* widget(QWidget* parent) override
    {
#if TEST_PLUGIN_FAULT == 4
        vembroSymbolNobodyExports();
#endif
        failAt(TestPluginFaults::Widget, "widget");
        if (TEST_PLUGIN_FAULT == TestPluginFaults::SlowWidget) {
            QFile probe(qEnvironmentVariable("VEMBRO_TEST_PROBE_FILE"));
            if (probe.open(QIODevice::WriteOnly))
                probe.write("sleeping");
            probe.close();
            QThread::sleep(120);
        }
        auto* page = new QLabel(QStringLiteral(TEST_PLUGIN_NAME), parent);
        page->setObjectName(QStringLiteral(TEST_PLUGIN_NAME));
        page->setAlignment(Qt::AlignCenter);
        page->setStyleSheet(QStringLiteral("QLabel{background:#f4f6f8;color:#556070;font-size:20px;}"));
        return page;
    }
    QObject* eventReceiver() override { return this; }
    void setEventManager(EventManager* manager) override { m_manager = manager; }
    QString pluginId() override
    {
        failAt(TestPluginFaults::PluginId, "pluginId");
        return QString::fromLatin1(TEST_PLUGIN_ID);
    }
    void setGlobalData(CGlobalData* context) override
    {
        failAt(TestPluginFaults::SetGlobalData, "setGlobalData");
        m_context = context;
    }

    QList<ReceivedEvent> receivedEvents() const override { return m_received; }
    void clearReceivedEvents() override { m_received.clear(); }
    CGlobalData* handedGlobalData() const override { return m_context; }
    EventManager* handedEventManager() const override { return m_manager; }

protected:
    void customEvent(QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return;
        ReceivedEvent seen;
        seen.code = busEvent->code;
        seen.payload = busEvent->payload;
        seen.senderId = busEvent->senderId;
        seen.receiverId = busEvent->receiverId;
        seen.async = busEvent->async;
        seen.flag = busEvent->flag;
        seen.values = busEvent->values;
        seen.object = busEvent;
        handle(busEvent, &seen);
        m_received.append(seen);
    }

private:
    void handle(BaseEvent* event, ReceivedEvent* seen)
    {
        QByteArray request = event->payload;
        QDataStream in(&request, QIODevice::ReadOnly);
        switch (event->code) {
        case 4178: // start login: a login plugin shows its page
            if (TEST_PLUGIN_FAULT == TestPluginFaults::SlowWidget)
                delete widget(nullptr);
            break;
        case TestPluginCodes::HeapRecord: {
            qint64 address = 0;
            in >> address;
            if (std::unique_ptr<TrackedRecord> record = event->takeHeapCopy<TrackedRecord>(address)) {
                seen->tookHeapRecord = true;
                seen->heapText = record->text;
            }
            break;
        }
        case TestPluginCodes::QueryName:
            if (TEST_PLUGIN_ANSWERS) {
                QByteArray answer;
                QDataStream out(&answer, QIODevice::WriteOnly);
                out << pluginName();
                event->setAnswer(answer);
            }
            break;
        case TestPluginCodes::QueryRecord:
            if (TEST_PLUGIN_ANSWERS) {
                const qint64 address = event->attachHeapCopy(new TrackedRecord{pluginName(), {}});
                QByteArray answer;
                QDataStream out(&answer, QIODevice::WriteOnly);
                out << address;
                event->setAnswer(answer);
                event->values = {address};
            }
            break;
        case TestPluginCodes::ThrowIn: {
            QString name;
            in >> name;
            if (name == pluginName())
                throw std::runtime_error(TEST_PLUGIN_NAME " fails in its event handler");
            break;
        }
        case TestPluginCodes::SendAsPlugin: {
            int code = 0;
            QString receiver;
            bool async = false;
            in >> code >> receiver >> async;
            if (!m_manager)
                break;
            auto* outgoing = new BaseEvent(code, QByteArray(), receiver, pluginId(), {}, true, async);
            m_manager->sendEvent(outgoing);
            if (!async)
                delete outgoing;
            break;
        }
        case 5008: // the chat pages' people picker for mail
            if (isChatPages()) {
                int count = 0;
                bool forMail = false;
                in >> count >> forMail;
                answerText(event, QStringLiteral("room%1,%2@x,b@x").arg(count).arg(forMail ? "mail" : "doc"));
            }
            break;
        case 5009: // the chat pages' people picker for a schedule
            if (isChatPages()) {
                int count = 0;
                in >> count;
                answerText(event, QStringLiteral("sel%1@x").arg(count));
            }
            break;
        default:
            break;
        }
    }

    // Only the answering build of the chat pages picks people.
    static bool isChatPages()
    {
        return TEST_PLUGIN_ANSWERS && QLatin1String(TEST_PLUGIN_ID) == QLatin1String(PLUGIN_ID_BRELINVIEW);
    }

    static void answerText(BaseEvent* event, const QString& text)
    {
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        out << text;
        event->setAnswer(answer);
    }

    EventManager* m_manager = nullptr;
    CGlobalData* m_context = nullptr;
    QList<ReceivedEvent> m_received;
};

#include "TestPlugin.moc"
