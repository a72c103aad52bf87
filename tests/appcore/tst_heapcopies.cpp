#include "common/BaseEvent.h"
#include "common/ModuleIds.h"

#include <QtTest>

#include <cstddef>
#include <memory>
#include <new>

namespace {

// A record that always lives at the same address while it lives: the allocator handing a
// freed address to the next record, made certain.
struct SlotRecord
{
    static bool inUse;
    static int constructed;
    static int destroyed;
    alignas(std::max_align_t) static unsigned char slot[64];

    int serial;

    explicit SlotRecord(int serial)
        : serial(serial)
    {
        ++constructed;
    }
    ~SlotRecord() { ++destroyed; }

    static void* operator new(std::size_t size)
    {
        if (inUse || size > sizeof(slot))
            throw std::bad_alloc();
        inUse = true;
        return slot;
    }
    static void operator delete(void* record)
    {
        if (record == slot)
            inUse = false;
    }
};

bool SlotRecord::inUse = false;
int SlotRecord::constructed = 0;
int SlotRecord::destroyed = 0;
alignas(std::max_align_t) unsigned char SlotRecord::slot[64];

// A record on the real heap that counts its frees.
struct CountedRecord
{
    int serial;
    int* freed;
    ~CountedRecord() { ++*freed; }
};

} // namespace

// The heap copies an event carries, when the allocator gives a taken and freed record's
// address to the next record.
class TestHeapCopies : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SlotRecord::constructed = 0;
        SlotRecord::destroyed = 0;
    }

    // The sender attaches and the receiver takes and frees, again and again, on one event or
    // on the copies a posted event is split into.
    void reusedAddressRegistersAgain_data()
    {
        QTest::addColumn<bool>("throughCopies");
        QTest::newRow("one event") << false;
        QTest::newRow("copies of a posted event") << true;
    }

    void reusedAddressRegistersAgain()
    {
        QFETCH(bool, throughCopies);
        constexpr int kRounds = 200;
        BaseEvent event(1, QByteArray(), PLUGIN_ID_BRELIN, PLUGIN_ID_MAIN, {}, true, throughCopies);
        qint64 firstAddress = 0;
        for (int round = 0; round < kRounds; ++round) {
            const qint64 address = event.attachHeapCopy(new SlotRecord(round));
            if (round == 0)
                firstAddress = address;
            QCOMPARE(address, firstAddress);
            std::unique_ptr<BaseEvent> copy(throughCopies ? event.clone() : nullptr);
            BaseEvent& receiver = throughCopies ? *copy : event;
            std::unique_ptr<SlotRecord> taken = receiver.takeHeapCopy<SlotRecord>(address);
            QVERIFY2(taken, qPrintable(QStringLiteral("round %1 not taken").arg(round)));
            QCOMPARE(taken->serial, round);
            QVERIFY(!event.takeHeapCopy<SlotRecord>(address));
        }
        QCOMPARE(SlotRecord::constructed, kRounds);
        QCOMPARE(SlotRecord::destroyed, kRounds);
    }

    // With the sanitizer's quarantine off the heap reuses addresses on its own; every record
    // is still taken once and freed once, and what nobody took is freed with the event.
    void realHeapEveryRecordFreedOnce()
    {
        constexpr int kRounds = 500;
        int freed = 0;
        {
            BaseEvent event(1, QByteArray(), PLUGIN_ID_BRELIN, PLUGIN_ID_MAIN, {}, true, false);
            for (int round = 0; round < kRounds; ++round) {
                const qint64 address = event.attachHeapCopy(new CountedRecord{round, &freed});
                std::unique_ptr<CountedRecord> taken = event.takeHeapCopy<CountedRecord>(address);
                QVERIFY(taken);
                QCOMPARE(taken->serial, round);
            }
            QCOMPARE(freed, kRounds);
            event.attachHeapCopy(new CountedRecord{kRounds, &freed});
        }
        QCOMPARE(freed, kRounds + 1);
    }
};

QTEST_GUILESS_MAIN(TestHeapCopies)
#include "tst_heapcopies.moc"
