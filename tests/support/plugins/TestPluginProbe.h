#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>

#include <functional>

class CGlobalData;
class EventManager;

// Codes the test plugins act on; every other code is only recorded.
namespace TestPluginCodes {
// Payload: qint64 address of a TrackedRecord the plugin takes and deletes.
constexpr int HeapRecord = 9001;
// Query; the answering plugins answer their name (QString).
constexpr int QueryName = 9101;
// Query; the answering plugins answer the address of a new TrackedRecord holding their
// name, attached to the event and repeated in `values`.
constexpr int QueryRecord = 9102;
// Payload: int code, QString receiver, bool async. The plugin sends an event with that
// code and an empty payload through the event manager it was handed, as itself.
constexpr int SendAsPlugin = 9201;
// Payload: QString plugin name. That plugin's handler throws.
constexpr int ThrowIn = 9301;
} // namespace TestPluginCodes

// Where a plugin built with TEST_PLUGIN_FAULT fails.
namespace TestPluginFaults {
constexpr int None = 0;
constexpr int Constructor = 1;
constexpr int PluginId = 2;
constexpr int SetGlobalData = 3;
// Needs a symbol nobody exports.
constexpr int MissingSymbol = 4;
// Its page (widget()) throws.
constexpr int Widget = 5;
// A login plugin whose page takes long: on the start-login request (4178) it builds its page,
// and widget() writes "sleeping" to $VEMBRO_TEST_PROBE_FILE, then sleeps 120 s.
constexpr int SlowWidget = 6;
} // namespace TestPluginFaults

// A record that reports its destruction, to count frees across the plugin boundary.
struct TrackedRecord
{
    QString text;
    std::function<void()> onDestroy;

    ~TrackedRecord()
    {
        if (onDestroy)
            onDestroy();
    }
};

// What a test plugin saw of one event.
struct ReceivedEvent
{
    int code = 0;
    QByteArray payload;
    QString senderId;
    QString receiverId;
    bool async = false;
    bool flag = false;
    QList<qint64> values;
    const void* object = nullptr; // the delivered event object, compared only
    bool tookHeapRecord = false;
    QString heapText;
};

// Second interface of the test plugins' root object, for the tests to look inside.
class TestPluginProbe
{
public:
    virtual ~TestPluginProbe() = default;
    virtual QList<ReceivedEvent> receivedEvents() const = 0;
    virtual void clearReceivedEvents() = 0;
    virtual CGlobalData* handedGlobalData() const = 0;
    virtual EventManager* handedEventManager() const = 0;
};

#define TestPluginProbe_iid "com.vembro.VembroIM.tests.TestPluginProbe/1.0"
Q_DECLARE_INTERFACE(TestPluginProbe, TestPluginProbe_iid)
