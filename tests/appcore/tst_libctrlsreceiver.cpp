#include "appcore/EventManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "ctrls/LibCtrlsMessageProcess.h"

#include <QDataStream>
#include <QtTest>

#include <memory>

namespace {

// A record whose copies are counted, so a lost or doubly freed heap copy shows.
struct CountedRecord
{
    static int alive;
    QString text;

    explicit CountedRecord(const QString& value)
        : text(value)
    {
        ++alive;
    }
    ~CountedRecord() { --alive; }
    CountedRecord(const CountedRecord&) = delete;
    CountedRecord& operator=(const CountedRecord&) = delete;
};
int CountedRecord::alive = 0;

// Watches what reaches the receiver without taking part in it.
class DeliveryWatch : public QObject
{
public:
    struct Seen
    {
        const BaseEvent* event = nullptr;
        int code = 0;
        QByteArray payload;
        bool async = false;
    };
    QList<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* busEvent = dynamic_cast<BaseEvent*>(event))
            seen.append({busEvent, busEvent->code, busEvent->payload, busEvent->async});
        return QObject::eventFilter(watched, event);
    }
};

// An event for the widget library carrying one heap record by address.
BaseEvent* makeEvent(int code, bool async, qint64* address)
{
    auto* event = new BaseEvent(code, QByteArray(), QString::fromLatin1(PLUGIN_ID_LIBCTRLS),
                                QString::fromLatin1(PLUGIN_ID_MAIN), {}, false, async);
    *address = event->attachHeapCopy(new CountedRecord(QStringLiteral("record %1").arg(code)));
    event->values = {*address};
    QDataStream out(&event->payload, QIODevice::WriteOnly);
    out << *address << QStringLiteral("request");
    return event;
}

} // namespace

class TestLibCtrlsReceiver : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    DeliveryWatch m_watch;

    static LibCtrlsMessageProcess* receiver() { return LibCtrlsMessageProcess::getInstance(); }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // As the program does at start.
        EventManager::instance()->setLibCtrlsReceiver(receiver());
        receiver()->installEventFilter(&m_watch);
    }

    void cleanupTestCase()
    {
        receiver()->removeEventFilter(&m_watch);
        EventManager::instance()->setLibCtrlsReceiver(nullptr);
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void init()
    {
        m_watch.seen.clear();
        receiver()->setEventManager(nullptr);
    }

    void cleanup() { QCOMPARE(CountedRecord::alive, 0); }

    void oneInstance()
    {
        QVERIFY(receiver());
        QCOMPARE(LibCtrlsMessageProcess::getInstance(), receiver());
        QCOMPARE(EventManager::instance()->libCtrlsReceiver(), static_cast<QObject*>(receiver()));
    }

    void throughEventManager_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<int>("code");
        QTest::newRow("synchronous") << false << 4001;
        QTest::newRow("asynchronous") << true << 4002;
    }

    // The bus hands the event over; nothing is answered, taken or changed.
    void throughEventManager()
    {
        QFETCH(bool, async);
        QFETCH(int, code);

        qint64 address = 0;
        BaseEvent* event = makeEvent(code, async, &address);
        const QByteArray sent = event->payload;

        EventManager::instance()->sendEvent(event);
        if (async) {
            // The bus posts a copy to the receiver; Qt frees both and with them the record.
            QTRY_COMPARE(m_watch.seen.size(), 1);
            QVERIFY(m_watch.seen.first().event != event);
            QVERIFY(m_watch.seen.first().async);
            QTRY_COMPARE(CountedRecord::alive, 0);
        } else {
            QCOMPARE(m_watch.seen.size(), 1);
            QCOMPARE(m_watch.seen.first().event, event);
            QCOMPARE(event->payload, sent);
            QVERIFY(!event->isAnswered());
            QVERIFY(event->answerPayload().isEmpty());
            // The record is still the sender's to free.
            QVERIFY(event->peekRecord<CountedRecord>(address));
            QCOMPARE(CountedRecord::alive, 1);
            delete event;
        }
        QCOMPARE(m_watch.seen.first().code, code);
        QCOMPARE(m_watch.seen.first().payload, sent);
    }

    void sendEvent_data()
    {
        QTest::addColumn<bool>("routerSet");
        QTest::addColumn<bool>("async");
        QTest::addColumn<int>("delivered");
        QTest::newRow("synchronous through the router") << true << false << 1;
        QTest::newRow("asynchronous through the router") << true << true << 1;
        QTest::newRow("synchronous without a router") << false << false << 0;
        QTest::newRow("asynchronous without a router is released") << false << true << 0;
    }

    // The library's own way onto the bus; an event for itself comes back round to it.
    void sendEvent()
    {
        QFETCH(bool, routerSet);
        QFETCH(bool, async);
        QFETCH(int, delivered);

        if (routerSet)
            receiver()->setEventManager(EventManager::instance());
        qint64 address = 0;
        BaseEvent* event = makeEvent(4100, async, &address);
        receiver()->sendEvent(event);

        if (async) {
            // Posted or released: the event is no longer ours either way.
            QTRY_COMPARE(CountedRecord::alive, 0);
            QCOMPARE(m_watch.seen.size(), delivered);
        } else {
            QCOMPARE(m_watch.seen.size(), delivered);
            QVERIFY(!event->isAnswered());
            QVERIFY(event->peekRecord<CountedRecord>(address));
            delete event;
        }
    }
};

QTEST_MAIN(TestLibCtrlsReceiver)
#include "tst_libctrlsreceiver.moc"
