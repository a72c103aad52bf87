/*
 * Exercises the event router end to end with real loaded test plugins, plus two recorder objects
 * registered as the shell's and the widget library's handlers. Every test starts from a fresh
 * folder, plugin set and recorders, sends events through the single router instance, and then
 * compares what each receiver logged with the expected names. A synchronous event stays with the
 * test, which deletes it, while a posted one is handed over and needs the event queue to run
 * before anything can be checked. Heap records carry a callback that counts deletions, so leaks
 * and double deletes both show up as a wrong count.
 */
#include "TestLog.h"
#include "TestPluginFolder.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CFeatureControl.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIdString.h"
#include "common/ModuleIds.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The router is one instance shared by all tests, so a receiver registered in one test stays
// registered until it is replaced or set to null; cleanup() relies on that.
EventManager* bus()
{
    return EventManager::instance();
}

// Stands in for the shell's handler and the widget library's handler: records what it
// gets, takes heap records, answers the name query with its own name.
class BusRecorder : public QObject
{
public:
    // The name is what this recorder streams back for QueryName, so a test can tell from the
    // answer which handler replied.
    explicit BusRecorder(const QString& name)
        : m_name(name)
    {
    }

    // Kept in order of arrival, one entry for each BaseEvent whatever its code; the burst test
    // reads delivery order straight from it.
    QList<ReceivedEvent> seen;

protected:
    void customEvent(QEvent* event) override
    {
        // Qt calls customEvent for any event type from QEvent::User upwards, so the type number
        // proves nothing about the class; an event that is not a BaseEvent is left unrecorded.
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return;
        // The fields are copied out because the event may be deleted right after this call, while
        // the tests look at the entry later.
        ReceivedEvent entry;
        entry.code = busEvent->code;
        entry.payload = busEvent->payload;
        entry.senderId = busEvent->senderId;
        entry.receiverId = busEvent->receiverId;
        entry.async = busEvent->async;
        entry.flag = busEvent->flag;
        entry.values = busEvent->values;
        // Kept for comparing identity alone. The event may be gone by the time a test reads the
        // entry, so the pointer must not be followed.
        entry.object = busEvent;
        // QDataStream wants a pointer to a mutable array, so the reading goes through a copy and
        // the event's payload stays as sent.
        QByteArray request = busEvent->payload;
        QDataStream in(&request, QIODevice::ReadOnly);
        if (busEvent->code == TestPluginCodes::HeapRecord) {
            // Stays 0 when the payload is empty, and taking address 0 yields nothing, so such an
            // event is recorded without a record.
            qint64 address = 0;
            in >> address;
            // Taking moves ownership here: the record is deleted when this branch ends, which is
            // why its text is copied into the entry first.
            if (auto record = busEvent->takeHeapCopy<TrackedRecord>(address)) {
                entry.tookHeapRecord = true;
                entry.heapText = record->text;
            }
        } else if (busEvent->code == TestPluginCodes::QueryName) {
            QByteArray answer;
            QDataStream out(&answer, QIODevice::WriteOnly);
            out << m_name;
            busEvent->setAnswer(answer);
        }
        // Appended last, so the stored entry already says whether the heap record was taken.
        seen.append(entry);
    }

private:
    QString m_name;
};

// Pairs the short name used in expected lists with the identifier used for routing. A plugin
// missing here is invisible to received(), as Wendrix is, which is why the lookup test asks for
// its probe directly.
const QList<QPair<QString, QString>> kPlugins{
    {"Brelin", PLUGIN_ID_BRELIN}, {"Oskary", PLUGIN_ID_OSKARY}, {"Tarnel", PLUGIN_ID_TARNEL}};

// Both stages of a posted delivery: to the manager, then the copies to the receivers.
void flushPosted()
{
    // Delivers posted events without entering an event loop, so timers do not run; the burst test
    // therefore waits with QTRY_COMPARE instead.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Empty input leaves the text empty, which is how an unanswered query compares equal to an
// expected "".
QString readString(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QDataStream in(&copy, QIODevice::ReadOnly);
    QString text;
    in >> text;
    return text;
}

// Empty input gives 0, the value that stands for no record, so an unanswered query needs no
// special case.
qint64 readAddress(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QDataStream in(&copy, QIODevice::ReadOnly);
    qint64 address = 0;
    in >> address;
    return address;
}

} // namespace

// The router with real test plugins (Brelin records, Oskary and Tarnel also answer;
// Tarnel is loaded on demand) and recorders for the shell and the widget library.
class TestEventManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    // Holds the plugin files the manager loads from, so it has to outlive the loaded plugins.
    std::unique_ptr<TestPluginFolder> m_folder;
    // The router is given the bare pointers of both recorders, so it must be told to forget them
    // before they are destroyed.
    std::unique_ptr<BusRecorder> m_main;
    std::unique_ptr<BusRecorder> m_ctrls;
    // Runs across the whole suite rather than per test; a test that counts lines has to step past
    // the earlier ones first.
    TestLog m_log;

    // Takes a snapshot of every receiver's log, keyed by short name. The two recorders are always
    // present, while a plugin that is not loaded has no key at all, rather than an empty list.
    QMap<QString, QList<ReceivedEvent>> received() const
    {
        QMap<QString, QList<ReceivedEvent>> all;
        all.insert("main", m_main->seen);
        all.insert("ctrls", m_ctrls->seen);
        for (const auto& plugin : kPlugins) {
            PluginInterface* loaded = PluginManager::getInstance()->getPlugin(plugin.second);
            if (auto* probe = loaded ? qobject_cast<TestPluginProbe*>(loaded->eventReceiver()) : nullptr)
                all.insert(plugin.first, probe->receivedEvents());
        }
        return all;
    }

    // Lists who got at least one event with this code, each name once however many arrived. The
    // result is sorted with capitals before small letters, so expected lists put plugins first,
    // then "ctrls" and "main".
    QStringList receiversOf(int code) const
    {
        QStringList names;
        const auto all = received();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            for (const ReceivedEvent& event : it.value()) {
                if (event.code == code) {
                    names << it.key();
                    break;
                }
            }
        }
        names.sort();
        return names;
    }

    // Builds an event that owns a heap record and announces its address in both payload and
    // values. The counter must outlive the event, since deleting the record writes to it. With
    // async set, the caller gives the event away by sending it; otherwise the caller deletes it.
    static BaseEvent* heapEvent(const QString& receiver, const QString& sender, bool async, int* freed)
    {
        auto* event = new BaseEvent(TestPluginCodes::HeapRecord, QByteArray(), receiver, sender, {}, true, async);
        const qint64 address = event->attachHeapCopy(new TrackedRecord{"record", [freed] { ++*freed; }});
        // The address exists only once the record is attached, so the payload is filled in after
        // construction.
        QDataStream(&event->payload, QIODevice::WriteOnly) << address;
        event->values = {address};
        return event;
    }

    // The request text is there to be noticed if it leaks into the answer. Read as a string it
    // would give "own request" instead of nothing; read as an address it would start with the
    // length 22 (11 characters of 2 bytes) and so not be 0. The event is synchronous and belongs
    // to the caller.
    static BaseEvent* queryEvent(int code, const QString& receiver)
    {
        QByteArray request;
        QDataStream out(&request, QIODevice::WriteOnly);
        out << QStringLiteral("own request");
        return new BaseEvent(code, request, receiver, PLUGIN_ID_MAIN, {}, true, false);
    }

private slots:
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }

    // Runs before each test and each data row. The global data is set before any plugin loads, and
    // the folder is filled before the manager scans it.
    void init()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        m_folder = std::make_unique<TestPluginFolder>();
        QVERIFY(m_folder->add("Brelin"));
        QVERIFY(m_folder->add("Oskary"));
        QVERIFY(m_folder->add("Tarnel"));
        PluginManager::getInstance()->setPluginFolder(m_folder->path());
        PluginManager::getInstance()->loadPlugin();
        // loadPlugin() leaves Tarnel out, so it is requested by name here. The ".dll" name is used
        // even where the file itself is a "lib*.so".
        QVERIFY(PluginManager::getInstance()->loadPluginDllInst("Tarnel.dll"));
        // Exactly three also shows that no plugin was left over from the test before.
        QCOMPARE(PluginManager::getInstance()->getAllPlugins().size(), 3);
        m_main = std::make_unique<BusRecorder>("main");
        m_ctrls = std::make_unique<BusRecorder>("ctrls");
        bus()->setMainReceiver(m_main.get());
        bus()->setLibCtrlsReceiver(m_ctrls.get());
    }

    // Qt Test calls this after a failed test too, so it cannot assume that the test finished its
    // own work.
    void cleanup()
    {
        // Events still in the queue are delivered while their receivers and plugins exist; later
        // steps destroy both.
        flushPosted();
        // Both pointers are withdrawn before the recorders are reset below, or the router would be
        // left pointing at deleted objects.
        bus()->setMainReceiver(nullptr);
        bus()->setLibCtrlsReceiver(nullptr);
        // Plugins go before their folder and before the global data, the reverse of the order in
        // init().
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        m_main.reset();
        m_ctrls.reset();
        m_folder.reset();
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // A burst past one slice: each turn delivers a bounded slice, every event comes in the
    // order it was posted, and of a kind the shell folds only the newest of those still
    // waiting is delivered, in its own place; a dropped one frees its records.
    void burstComesInSlicesInOrder()
    {
        // Neither code is HeapRecord, so the recorder takes no record and each one has to be freed
        // along with its event.
        constexpr int kFolding = 4801;
        constexpr int kKept = 4802;
        // Three slices make the burst outlast the first turn. Even indexes get the folding kind
        // and odd ones the kept kind: with a slice of 100 that is 300 pushes, 150 of each.
        constexpr int kPushes = 3 * EventManager::kSliceEvents;
        // Registers the same recorder again, now with a rule that tells the router which codes may
        // be folded; init() registered it without one.
        bus()->setMainReceiver(m_main.get(), [](int code) { return code == kFolding; });
        int freed = 0;
        for (int i = 0; i < kPushes; ++i) {
            auto* event = new BaseEvent(i % 2 ? kKept : kFolding, QByteArray(), moduleIdString<PLUGIN_ID_MAIN>(),
                                        moduleIdString<PLUGIN_ID_BRELIN>(), {}, true, true);
            const qint64 address = event->attachHeapCopy(new TrackedRecord{"record", [&freed] { ++freed; }});
            // The index goes first in the payload, so it can be read back without touching the
            // address behind it.
            QDataStream(&event->payload, QIODevice::WriteOnly) << i << address;
            event->values = {address};
            bus()->sendEvent(event);
        }
        QCoreApplication::sendPostedEvents();
        QVERIFY(!m_main->seen.isEmpty());
        // One turn may bring up to two of the three slices; more would mean the burst was not
        // split.
        QVERIFY2(m_main->seen.size() <= 2 * EventManager::kSliceEvents, qPrintable(QString::number(m_main->seen.size())));
        QVERIFY(bus()->waiting() > 0);
        // The rest needs further turns, so this keeps the event loop running until nothing waits
        // or the time limit is reached.
        QTRY_COMPARE(bus()->waiting(), 0);

        QList<int> order;
        QList<int> kept;
        int newestFolding = -1;
        for (const ReceivedEvent& event : m_main->seen) {
            QByteArray payload = event.payload;
            int index = -1;
            QDataStream(&payload, QIODevice::ReadOnly) >> index;
            order << index;
            if (event.code == kKept)
                kept << index;
            else
                newestFolding = index;
        }
        // Strictly rising indexes rule out both reordering and double delivery, while the gaps
        // left by folded events are allowed.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order.at(i - 1) < order.at(i),
                     qPrintable(QStringLiteral("%1 before %2").arg(order.at(i - 1)).arg(order.at(i))));
        // The kept kind must arrive in full; folding may thin out the other kind alone.
        QCOMPARE(kept.size(), kPushes / 2);
        // The first slice went through Qt's queue whole; past it one of the folding kind, the newest.
        const int folding = order.size() - kept.size();
        // With a slice of 100, the first 100 pushes hold 50 folding events, and one more may
        // survive from the rest, so the limit is 51.
        QVERIFY2(folding <= EventManager::kSliceEvents / 2 + 1, qPrintable(QString::number(folding)));
        // The last even index: 298 of 300 pushes. This holds only while the slice size is even,
        // because with an odd number of pushes the last folding index would be one less than the
        // count.
        QCOMPARE(newestFolding, kPushes - 2);
        // Counts delivered and folded-away events alike, so a dropped event that kept its record
        // would leave the number short.
        QTRY_COMPARE(freed, kPushes);
    }

    void cloneKeepsEveryMember()
    {
        // The constructor takes the receiver before the sender. Both flags are true, so a clone
        // that left either one false would be noticed.
        const BaseEvent original(4242, "bytes", PLUGIN_ID_OSKARY, PLUGIN_ID_MAIN, {7}, true, true);
        std::unique_ptr<BaseEvent> copy(original.clone());
        QCOMPARE(copy->type(), QEvent::User);
        QCOMPARE(copy->code, 4242);
        QCOMPARE(copy->payload, QByteArray("bytes"));
        QCOMPARE(copy->receiverId, QString(PLUGIN_ID_OSKARY));
        QCOMPARE(copy->senderId, QString(PLUGIN_ID_MAIN));
        QCOMPARE(copy->values, QList<qint64>{7});
        QVERIFY(copy->flag);
        QVERIFY(copy->async);
    }

    // Every way a heap copy can travel ends in exactly one delete.
    void heapCopyIsFreedOnce_data()
    {
        // The second column says whether the route ends with the test holding the record; the
        // delete count is 1 in either case.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken by the receiver") << "take" << true;
        QTest::newRow("nobody took it") << "none" << false;
        QTest::newRow("taken through a copy of the event") << "copy" << true;
        QTest::newRow("taken twice") << "twice" << true;
        QTest::newRow("asked for as another type") << "type" << false;
        QTest::newRow("address the event does not carry") << "forged" << false;
        QTest::newRow("address 0") << "zero" << false;
    }

    void heapCopyIsFreedOnce()
    {
        QFETCH(QString, route);
        QFETCH(bool, taken);
        int freed = 0;
        auto* event = new BaseEvent(1, QByteArray(), PLUGIN_ID_OSKARY, PLUGIN_ID_MAIN, {}, true, false);
        const qint64 address = event->attachHeapCopy(new TrackedRecord{"record", [&freed] { ++freed; }});
        QVERIFY(address != 0);
        // Lives on the stack and has no callback, so it never adds to the count; it serves as a
        // valid record that the event was not given.
        TrackedRecord other{"stack", {}};
        std::unique_ptr<TrackedRecord> got;
        if (route == "take") {
            got = event->takeHeapCopy<TrackedRecord>(address);
        } else if (route == "copy") {
            // The clone must share the record with its original: deleting the original frees
            // nothing, and the same address still works through the clone.
            std::unique_ptr<BaseEvent> copy(event->clone());
            delete event;
            event = nullptr;
            QCOMPARE(freed, 0);
            got = copy->takeHeapCopy<TrackedRecord>(address);
        } else if (route == "twice") {
            got = event->takeHeapCopy<TrackedRecord>(address);
            // Once taken, the address is dead for both taking and peeking, since the record may be
            // deleted by its new owner at any moment.
            QVERIFY(!event->takeHeapCopy<TrackedRecord>(address));
            QVERIFY(!event->peekRecord<TrackedRecord>(address));
        } else if (route == "type") {
            // A wrong type is refused and the record stays with the event, which frees it later.
            QVERIFY(!event->takeHeapCopy<QString>(address));
            QVERIFY(!event->peekRecord<QString>(address));
        } else if (route == "forged") {
            // Handing this out would end in deleting a stack object, so being the address of a
            // real record is not enough; the event must carry it.
            QVERIFY(!event->takeHeapCopy<TrackedRecord>(heapAddress(&other)));
            // An address just past the attached one must fail too, so the match has to be exact.
            QVERIFY(!event->takeHeapCopy<TrackedRecord>(address + 8));
        } else if (route == "zero") {
            QVERIFY(!event->takeHeapCopy<TrackedRecord>(0));
            // Attaching nothing yields 0, the same value that taking refuses.
            QCOMPARE(event->attachHeapCopy<TrackedRecord>(nullptr), qint64(0));
        }
        QCOMPARE(bool(got), taken);
        if (got)
            QCOMPARE(got->text, QStringLiteral("record"));
        // The taken record is deleted before the event, so an event that still believed it owned
        // the record would raise the count to 2. On the "copy" route the event pointer is null by
        // now, and deleting null does nothing.
        got.reset();
        delete event;
        QCOMPARE(freed, 1);
        QCOMPARE(other.text, QStringLiteral("stack"));
    }

    // A lent record can be looked at through the event but not taken, and the event's end leaves
    // it alone.
    void lentRecordStaysTheSenders()
    {
        TrackedRecord record{"lent", {}};
        int freed = 0;
        record.onDestroy = [&freed] { ++freed; };
        {
            // The inner block ends the event's life before the count is checked.
            BaseEvent event(1, QByteArray(), PLUGIN_ID_MAIN, PLUGIN_ID_BRELIN, {}, true, false);
            const qint64 address = event.lendRecord(&record);
            QCOMPARE(event.peekRecord<TrackedRecord>(address), &record);
            QVERIFY(!event.takeHeapCopy<TrackedRecord>(address));
        }
        QCOMPARE(freed, 0);
        // Locals are destroyed in reverse order, so the counter goes before the record; the
        // callback is removed to keep the record's destructor from writing to it.
        record.onDestroy = nullptr;
    }

    // Who receives an event, what they see, and that its heap copy is freed exactly once.
    void routing_data()
    {
        // Every route runs twice, once synchronously and once posted, and must reach the same
        // receivers both ways.
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("async");
        QTest::addColumn<QStringList>("expected");
        const QString main = PLUGIN_ID_MAIN;
        const QStringList plugins{"Brelin", "Oskary", "Tarnel"};
        for (bool async : {false, true}) {
            const char* how = async ? "posted" : "sync";
            auto row = [how](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, how)));
            };
            row("to the shell") << main << PLUGIN_ID_BRELIN << async << QStringList{"main"};
            // Identifiers are matched with their case, so the lower-case form reaches nobody.
            row("shell id in lower case") << main.toLower() << PLUGIN_ID_BRELIN << async << QStringList();
            row("to the widget library") << PLUGIN_ID_LIBCTRLS << PLUGIN_ID_BRELIN << async << QStringList{"ctrls"};
            row("to one plugin") << PLUGIN_ID_OSKARY << main << async << QStringList{"Oskary"};
            row("to the plugin loaded on demand") << PLUGIN_ID_TARNEL << main << async << QStringList{"Tarnel"};
            row("broadcast skips its sender") << "" << PLUGIN_ID_BRELIN << async << QStringList{"Oskary", "Tarnel"};
            row("broadcast from the shell") << "" << main << async << plugins;
            row("broadcast without sender") << "" << "" << async << plugins;
            // An event a plugin sends to itself is dropped, just as a broadcast leaves its sender
            // out.
            row("plugin addressing itself") << PLUGIN_ID_OSKARY << PLUGIN_ID_OSKARY << async << QStringList();
            row("plugin not loaded") << PLUGIN_ID_WENDRIX << main << async << QStringList();
            row("unknown receiver") << "{00000000-0000-0000-0000-000000000000}" << main << async << QStringList();
        }
    }

    void routing()
    {
        QFETCH(QString, receiver);
        QFETCH(QString, sender);
        QFETCH(bool, async);
        QFETCH(QStringList, expected);
        int freed = 0;
        BaseEvent* event = heapEvent(receiver, sender, async, &freed);
        // Copied before sending, because a posted event is no longer the test's to read
        // afterwards.
        const QByteArray payload = event->payload;
        const QList<qint64> values = event->values;
        // Serves to tell the original from copies; it is compared, never followed.
        const void* sent = event;

        bus()->sendEvent(event);
        if (async) {
            // Nothing is handled before the sender's call has returned.
            QVERIFY(receiversOf(TestPluginCodes::HeapRecord).isEmpty());
            flushPosted();
        } else {
            delete event;
        }
        // Holds for every row, including those without a receiver, where the record has to go with
        // the event.
        QCOMPARE(freed, 1);
        QCOMPARE(receiversOf(TestPluginCodes::HeapRecord), expected);

        int takers = 0;
        const auto all = received();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            for (const ReceivedEvent& seen : it.value()) {
                // Looks at everything logged, not just the sent code, so a stray extra event fails
                // the test as well.
                QCOMPARE(seen.code, int(TestPluginCodes::HeapRecord));
                QCOMPARE(seen.payload, payload);
                QCOMPARE(seen.values, values);
                QCOMPARE(seen.receiverId, receiver);
                QCOMPARE(seen.senderId, sender);
                QCOMPARE(seen.async, async);
                QVERIFY(seen.flag);
                // Posted events reach plugins and the widget library as copies of their own;
                // the shell handles the posted event itself.
                QCOMPARE(seen.object == sent, !async || it.key() == "main");
                if (seen.tookHeapRecord) {
                    ++takers;
                    QCOMPARE(seen.heapText, QStringLiteral("record"));
                }
            }
        }
        // A broadcast shows the same address to three plugins, but there is one record behind it:
        // the first to ask gets it and the others come away empty.
        QCOMPARE(takers, expected.isEmpty() ? 0 : 1);
    }

    void droppedWithoutHandlers_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("async");
        QTest::newRow("shell, sync") << PLUGIN_ID_MAIN << false;
        QTest::newRow("shell, posted") << PLUGIN_ID_MAIN << true;
        QTest::newRow("widget library, sync") << PLUGIN_ID_LIBCTRLS << false;
        QTest::newRow("widget library, posted") << PLUGIN_ID_LIBCTRLS << true;
    }

    void droppedWithoutHandlers()
    {
        QFETCH(QString, receiver);
        QFETCH(bool, async);
        // The recorders stay alive after being withdrawn, so their logs can still be read to show
        // that nothing reached them.
        bus()->setMainReceiver(nullptr);
        bus()->setLibCtrlsReceiver(nullptr);
        int freed = 0;
        BaseEvent* event = heapEvent(receiver, PLUGIN_ID_BRELIN, async, &freed);
        bus()->sendEvent(event);
        if (async)
            flushPosted();
        else
            delete event;
        QCOMPARE(freed, 1);
        QVERIFY(receiversOf(TestPluginCodes::HeapRecord).isEmpty());
    }

    // A query reads its answer back; an unanswered one reads nothing, not its request.
    void queryAnswer_data()
    {
        // The "reached" column matters for broadcasts, where it shows how far the query travelled
        // before it stopped.
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("the shell answers") << PLUGIN_ID_MAIN << true << "main" << QStringList{"main"};
        QTest::newRow("the widget library answers") << PLUGIN_ID_LIBCTRLS << true << "ctrls" << QStringList{"ctrls"};
        QTest::newRow("a plugin answers") << PLUGIN_ID_OSKARY << true << "Oskary" << QStringList{"Oskary"};
        QTest::newRow("the plugin does not answer") << PLUGIN_ID_BRELIN << false << "" << QStringList{"Brelin"};
        QTest::newRow("plugin not loaded") << PLUGIN_ID_WENDRIX << false << "" << QStringList();
        // Identifier order: Brelin (no answer), Tarnel (answers); Oskary is never asked.
        QTest::newRow("broadcast ends at the first answer")
            << "" << true << "Tarnel" << QStringList{"Brelin", "Tarnel"};
    }

    void queryAnswer()
    {
        QFETCH(QString, receiver);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(QStringList, reached);
        // The asker keeps the event, because the answer is read from it once sendEvent has
        // returned.
        std::unique_ptr<BaseEvent> event(queryEvent(TestPluginCodes::QueryName, receiver));
        bus()->sendEvent(event.get());
        QCOMPARE(event->isAnswered(), answered);
        QCOMPARE(readString(event->answerPayload()), answer);
        QCOMPARE(receiversOf(TestPluginCodes::QueryName), reached);
    }

    // A record answer belongs to the asker once taken; otherwise the event frees it.
    void queryRecordOwnership_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("takeIt");
        QTest::addColumn<QString>("text");
        // Records carry the answering plugin's name as their text, so a default record, with empty
        // text, cannot be mistaken for an answer.
        QTest::newRow("taken by the asker") << PLUGIN_ID_OSKARY << true << "Oskary";
        QTest::newRow("left with the event") << PLUGIN_ID_OSKARY << false << "Oskary";
        QTest::newRow("unanswered gives a default record") << PLUGIN_ID_BRELIN << true << "";
        QTest::newRow("not loaded gives a default record") << PLUGIN_ID_CALDUNE << true << "";
    }

    void queryRecordOwnership()
    {
        QFETCH(QString, receiver);
        QFETCH(bool, takeIt);
        QFETCH(QString, text);
        std::unique_ptr<BaseEvent> event(queryEvent(TestPluginCodes::QueryRecord, receiver));
        bus()->sendEvent(event.get());
        const qint64 address = readAddress(event->answerPayload());
        if (event->isAnswered()) {
            QVERIFY(address != 0);
            // An answer gives its address twice, in the answer payload and in the event's values,
            // and the two must agree.
            QCOMPARE(event->values, QList<qint64>{address});
        } else {
            QCOMPARE(address, qint64(0));
        }
        // Remains a default record when taking or peeking yields nothing, which is what the
        // unanswered rows expect.
        TrackedRecord result;
        if (takeIt) {
            if (std::unique_ptr<TrackedRecord> record = event->takeHeapCopy<TrackedRecord>(address))
                result = *record;
            // Nothing is left after the first attempt, whether it succeeded or there was no record
            // to begin with.
            QVERIFY(!event->takeHeapCopy<TrackedRecord>(address));
        } else if (const TrackedRecord* record = event->peekRecord<TrackedRecord>(address)) {
            // Peeking only borrows, so the content is copied while the event still owns the
            // record.
            result = *record;
        }
        QCOMPARE(result.text, text);
    }

    // A plugin's own broadcast, sent through the manager it was handed, skips the plugin.
    void pluginBroadcastSkipsItself_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("sync") << false;
        QTest::newRow("posted") << true;
    }

    void pluginBroadcastSkipsItself()
    {
        QFETCH(bool, async);
        const int code = 4242;
        QByteArray order;
        QDataStream out(&order, QIODevice::WriteOnly);
        // Tells the plugin what to send: the code, a null receiver for a broadcast, and whether to
        // post it. The field order and types must match what the plugin reads.
        out << code << QString() << async;
        BaseEvent trigger(TestPluginCodes::SendAsPlugin, order, PLUGIN_ID_BRELIN, PLUGIN_ID_MAIN, {}, true, false);
        bus()->sendEvent(&trigger);
        flushPosted();
        // The inner parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(receiversOf(code), (QStringList{"Oskary", "Tarnel"}));
        const auto all = received();
        for (const char* name : {"Oskary", "Tarnel"}) {
            // The trigger was addressed to Brelin alone, so the broadcast is the one event the
            // others can have.
            QCOMPARE(all.value(name).size(), 1);
            QCOMPARE(all.value(name).first().senderId, QString(PLUGIN_ID_BRELIN));
        }
    }

    void foreignUserEventIsIgnored()
    {
        // Shares its type number with BaseEvent but not its class, so the router must check the
        // class before reading any field.
        QEvent foreign(QEvent::User);
        QCoreApplication::sendEvent(bus(), &foreign);
        // postEvent takes ownership and deletes the event after delivery, hence the heap object
        // here and the stack object above.
        QCoreApplication::postEvent(bus(), new QEvent(QEvent::Type(QEvent::User + 7)));
        flushPosted();
        QVERIFY(received().value("main").isEmpty());
    }

    void featureListArrivalIsAnnounced_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<int>("announced");
        QTest::addColumn<bool>("voice");
        QTest::newRow("list with VOIP") << true << QStringList{"VOIP"} << 1 << true;
        QTest::newRow("list without VOIP") << true << QStringList{"MAIL"} << 1 << false;
        // The row before ends with the feature off, yet this one and the next expect it on, so
        // each row depends on the state starting afresh.
        QTest::newRow("empty list changes nothing") << true << QStringList() << 0 << true;
        QTest::newRow("failed request changes nothing") << false << QStringList{"MAIL"} << 0 << true;
    }

    void featureListArrivalIsAnnounced()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, features);
        QFETCH(int, announced);
        QFETCH(bool, voice);
        QMap<QString, QString> map;
        for (const QString& name : features)
            map.insert(name, "1");
        // The spy has to exist before the call below, since it counts only what is emitted while
        // it listens.
        QSignalSpy spy(bus(), &EventManager::signal_featureListReady);
        // Calls the completion slot directly, so no request is sent and the outcome is set by the
        // row.
        bus()->getFeatureControl()->slot_getFeatureListDone(ok, map);
        QCOMPARE(spy.count(), announced);
        // In these rows feature 7 follows the presence of VOIP in an accepted list, and counts as
        // enabled until one arrives.
        QCOMPARE(bus()->isFeatureEnabled(7), voice);
    }

    void cloudUserHasFiveFields()
    {
        // Two fields are padded with empty ones to five, and six are cut down to five, so readers
        // can index the list without checking its length.
        bus()->setCloudUser({"root", "folder"});
        QCOMPARE(bus()->getCloudUser(), (QStringList{"root", "folder", "", "", ""}));
        bus()->setCloudUser({"1", "2", "3", "4", "5", "6"});
        QCOMPARE(bus()->getCloudUser(), (QStringList{"1", "2", "3", "4", "5"}));
    }

    // A plugin whose handler throws misses the event, with one line naming its file; the
    // plugins after it (Brelin is first in identifier order) still get it.
    void throwingHandlerIsSkipped_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("broadcast") << false << "" << QStringList{"Oskary", "Tarnel"};
        QTest::newRow("posted broadcast") << true << "" << QStringList{"Oskary", "Tarnel"};
        QTest::newRow("to the plugin") << false << PLUGIN_ID_BRELIN << QStringList();
        QTest::newRow("posted to the plugin") << true << PLUGIN_ID_BRELIN << QStringList();
    }

    void throwingHandlerIsSkipped()
    {
        QFETCH(bool, async);
        QFETCH(QString, receiver);
        QFETCH(QStringList, expected);
        // Moves past the lines written so far, so the count below covers this event alone.
        m_log.newLines();
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        // Names the plugin that is to throw; the others get the same payload and handle the event
        // normally.
        out << QStringLiteral("Brelin");
        auto* event = new BaseEvent(TestPluginCodes::ThrowIn, payload, receiver, PLUGIN_ID_MAIN, {}, true, async);
        bus()->sendEvent(event);
        if (!async)
            delete event;
        flushPosted();
        QCOMPARE(receiversOf(TestPluginCodes::ThrowIn), expected);
        const QStringList skipped = m_log.newLinesWith({"[ERROR]", "skipped name=" + m_folder->filePath("libBrelin.so")});
        // A failed comparison leaves the function at once, so the first line is read below only
        // when there is one.
        QCOMPARE(skipped.size(), 1);
        QVERIFY2(skipped.first().contains("Brelin fails in its event handler"), qPrintable(skipped.first()));
    }

    // The router keeps its last plugin lookup; a plugin loaded since, or loaded anew after
    // all were unloaded, gets the next event addressed to it, and a gone one never does.
    void lookupFollowsLoadedPlugins()
    {
        PluginManager* host = PluginManager::getInstance();
        // Builds a new receiver string on each call, so the router cannot recognise a repeat by
        // shared string data and has to go by the text. The payload is empty, so no record is
        // involved.
        auto send = [](const char* receiver) {
            BaseEvent event(TestPluginCodes::HeapRecord, QByteArray(), QLatin1String(receiver), PLUGIN_ID_MAIN,
                            {}, true, false);
            bus()->sendEvent(&event);
        };
        // Returns -1 for a plugin that is not loaded, which keeps it apart from one that is loaded
        // but has received nothing.
        auto arrivedAt = [host](const char* id) {
            PluginInterface* plugin = host->getPlugin(QLatin1String(id));
            auto* probe = plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
            return probe ? probe->receivedEvents().size() : -1;
        };

        // Sent while the plugin is absent, so that a failed lookup is the last thing the router
        // knows when the plugin appears.
        send(PLUGIN_ID_WENDRIX);
        QVERIFY(m_folder->add("Wendrix"));
        QVERIFY(host->loadPluginDllInst("Wendrix.dll"));
        send(PLUGIN_ID_WENDRIX);
        // One, not two: the earlier event is lost rather than kept for later delivery.
        QCOMPARE(arrivedAt(PLUGIN_ID_WENDRIX), 1);

        send(PLUGIN_ID_OSKARY);
        QCOMPARE(arrivedAt(PLUGIN_ID_OSKARY), 1);
        host->unloadAllPlugins();
        // The last lookup found this plugin, which is now unloaded; reusing that result would call
        // into an object that no longer exists.
        send(PLUGIN_ID_OSKARY);
        host->loadPlugin();
        send(PLUGIN_ID_OSKARY);
        // The reloaded plugin starts with an empty log, so one event means that the last send
        // arrived and the middle one did not.
        QCOMPARE(arrivedAt(PLUGIN_ID_OSKARY), 1);
    }

    void repeatedEventFollowsItsRoute_data()
    {
        // The first column picks the change made between sends, the second names who gets the
        // event afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("nothing") << "nothing" << QStringList{"Oskary"};
        QTest::newRow("plugins unloaded") << "unloaded" << QStringList();
        QTest::newRow("plugins reloaded") << "reloaded" << QStringList{"Oskary"};
        QTest::newRow("sender is the receiver") << "selfsend" << QStringList();
        QTest::newRow("to the shell") << "shell" << QStringList{"main"};
        QTest::newRow("to the widget library") << "ctrls" << QStringList{"ctrls"};
        QTest::newRow("broadcast") << "broadcast" << QStringList{"Brelin", "Oskary", "Tarnel"};
        QTest::newRow("plugin not loaded") << "notloaded" << QStringList();
        QTest::newRow("another plugin") << "brelin" << QStringList{"Brelin"};
        QTest::newRow("receiver text changed in place") << "inplace" << QStringList{"Brelin"};
    }

    // The router remembers its last route by the event's id strings: one event object sent
    // again after a change of its ids or of the loaded plugins takes the new route.
    void repeatedEventFollowsItsRoute()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, second);
        PluginManager* host = PluginManager::getInstance();
        // Works with counts because the same event object is sent several times; its code alone
        // could not tell one delivery from the next.
        auto counts = [this] {
            QMap<QString, int> sizes;
            const auto all = received();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                sizes.insert(it.key(), it.value().size());
            return sizes;
        };
        // Names the receivers whose count has risen since the snapshot; one missing from the
        // snapshot counts from 0.
        auto grown = [&counts](const QMap<QString, int>& before) {
            QStringList names;
            const auto after = counts();
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() > before.value(it.key(), 0))
                    names << it.key();
            names.sort();
            return names;
        };
        const QString shell = moduleIdString<PLUGIN_ID_MAIN>();
        BaseEvent event(4711, QByteArray(), moduleIdString<PLUGIN_ID_OSKARY>(), shell, {}, true, false);
        // The first pass makes the router look the route up and the second repeats it unchanged,
        // so the route is remembered before the change.
        for (int i = 0; i < 2; ++i) {
            const auto before = counts();
            bus()->sendEvent(&event);
            QCOMPARE(grown(before), QStringList{"Oskary"});
        }
        if (change == "unloaded") {
            host->unloadAllPlugins();
        } else if (change == "reloaded") {
            host->unloadAllPlugins();
            host->loadPlugin();
            // Reloading leaves Tarnel out again, so it is asked for by name to restore the
            // starting set.
            QVERIFY(host->loadPluginDllInst("Tarnel.dll"));
        } else if (change == "selfsend") {
            event.senderId = event.receiverId;
        } else if (change == "shell") {
            event.receiverId = shell;
        } else if (change == "ctrls") {
            event.receiverId = moduleIdString<PLUGIN_ID_LIBCTRLS>();
        } else if (change == "broadcast") {
            event.receiverId = QString();
        } else if (change == "notloaded") {
            event.receiverId = moduleIdString<PLUGIN_ID_WENDRIX>();
        } else if (change == "brelin") {
            event.receiverId = moduleIdString<PLUGIN_ID_BRELIN>();
        } else if (change == "inplace") {
            // A string of its own, routed once, then rewritten where it stands.
            event.receiverId = QString::fromLatin1(PLUGIN_ID_OSKARY);
            // Makes this very string the remembered one. The extra delivery to Oskary is not
            // counted, since the snapshot is taken further down.
            bus()->sendEvent(&event);
            // When the identifiers are equally long and nobody shares the string, its address and
            // length can stay the same while the text changes. A router that compared just those
            // would still pick Oskary.
            event.receiverId.replace(0, event.receiverId.size(), QString::fromLatin1(PLUGIN_ID_BRELIN));
        }
        // Unloading starts the plugins' records afresh.
        const bool fresh = change == QLatin1String("unloaded") || change == QLatin1String("reloaded");
        // An empty snapshot reads as 0 for everyone, which suits the recorders too: up to here
        // they have received nothing.
        const auto before = fresh ? QMap<QString, int>() : counts();
        bus()->sendEvent(&event);
        QCOMPARE(grown(before), second);
    }

    void moduleIdentifiers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("same");
        const QString shell = moduleIdString<PLUGIN_ID_MAIN>();
        const QString copied = QString::fromLatin1(PLUGIN_ID_MAIN);
        QString lastChanged = copied;
        // Changes one character near the end, so a comparison that stopped early would call the
        // two equal. The row relies on the identifier not having '0' in that place.
        lastChanged[lastChanged.size() - 2] = QLatin1Char('0');
        // The rows cover strings sharing one buffer, equal text in separate buffers, and texts
        // shorter than an identifier, so both quick and full comparison are reached.
        QTest::newRow("one string's copies") << shell << QString(shell) << true;
        QTest::newRow("built once, built again") << shell << moduleIdString<PLUGIN_ID_MAIN>() << true;
        QTest::newRow("built and converted") << shell << copied << true;
        QTest::newRow("other identifier") << shell << moduleIdString<PLUGIN_ID_LIBCTRLS>() << false;
        QTest::newRow("same start, other end") << shell << lastChanged << false;
        QTest::newRow("other case") << shell << copied.toLower() << false;
        QTest::newRow("one character short") << shell << copied.chopped(1) << false;
        QTest::newRow("short texts") << QStringLiteral("ab") << QStringLiteral("ab") << true;
        QTest::newRow("short texts differ") << QStringLiteral("ab") << QStringLiteral("ac") << false;
        // A null string and an empty one count as equal, as they do for QString.
        QTest::newRow("empty and empty") << QString() << QStringLiteral("") << true;
        QTest::newRow("empty and an identifier") << QString() << shell << false;
    }

    // The router's identifier comparison agrees with QString's, whichever way the strings
    // were made.
    void moduleIdentifiers()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, same);
        // Checks the row's own expectation against QString first, so a mistake in the table is not
        // blamed on the router's comparison.
        QCOMPARE(left == right, same);
        QCOMPARE(sameModuleId(left, right), same);
        // Swapped arguments must give the same result, as the router's two strings may come from
        // either side.
        QCOMPARE(sameModuleId(right, left), same);
    }

    void moduleIdStringsHoldTheirIdentifier()
    {
        const QList<QPair<QString, QLatin1String>> ids{
            {moduleIdString<PLUGIN_ID_MAIN>(), QLatin1String(PLUGIN_ID_MAIN)},
            {moduleIdString<PLUGIN_ID_LIBCTRLS>(), QLatin1String(PLUGIN_ID_LIBCTRLS)},
            {moduleIdString<PLUGIN_ID_DOVANEVIEW>(), QLatin1String(PLUGIN_ID_DOVANEVIEW)},
            {moduleIdString<PLUGIN_ID_SARVIN>(), QLatin1String(PLUGIN_ID_SARVIN)}};
        for (const auto& id : ids) {
            QCOMPARE(id.first, id.second);
            // The length is checked separately, because a wrong stored size would affect any
            // comparison that looks at lengths first.
            QCOMPARE(id.first.size(), id.second.size());
            // A change to a copy detaches it; the shared text stays as built.
            QString changed = id.first;
            changed[0] = QLatin1Char('x');
            // The detached copy differs in its first character alone; the remainder must have been
            // carried over in full.
            QCOMPARE(changed.mid(1), QString(id.second).mid(1));
            QCOMPARE(id.first, id.second);
        }
    }
};

// Runs on a QCoreApplication without a GUI, which is enough for events and signals. The generated
// moc file is included below because the test class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestEventManager)
#include "tst_eventmanager.moc"
