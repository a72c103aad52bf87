/*
 * Checks that the record types are known to Qt's meta-type system under the names that connections
 * use, and that records survive the trip between two threads. The first tests look up ids by name,
 * compare the spellings of a name and copy a record through its id alone. The last one moves a
 * RecordReceiver to a worker thread, emits four signals from the test thread and waits until the
 * receiver has counted four deliveries. The worker is ended before the receiver's plain fields are
 * read.
 */
#include "constants/MetaTypeRegister.h"
#include "records/ContactData.h"
#include "records/SessionData.h"

#include <QMetaObject>
#include <QMetaType>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

// Emits from one thread, so every connection to a receiver elsewhere is queued.
class RecordSender : public QObject
{
    Q_OBJECT
signals:
    // A queued call copies its arguments by their meta-type, so each type in these signals has to
    // be registered or the delivery is dropped with a warning.
    void signal_friendInfo(const QMap<QString, FriendData>& friends);
    void signal_getFriendListResult(const QList<FriendData>& friends);
    void signal_saveSettingData(const SessionSettingData& setting);
    // The scope is written out because moc keeps the type as text, and PresenceData::ePcShowType
    // is the name looked up in namesAndFlags.
    void signal_showType(PresenceData::ePcShowType type);
};

// Once moved to the worker, the slots run there one after another. Each stores its argument first
// and calls done last, so a count of 4 means that all four values are in place. The plain fields
// have no lock and may be read by the test thread only after the worker has ended.
class RecordReceiver : public QObject
{
    Q_OBJECT
public:
    QMap<QString, FriendData> friendMap;
    QList<FriendData> friendList;
    SessionSettingData setting;
    int showType = -1;
    // Read by the test thread while the worker delivers.
    std::atomic<QThread*> deliveredOn{nullptr};
    std::atomic<int> calls{0};

public slots:
    void slot_updatevcard(const QMap<QString, FriendData>& friends)
    {
        friendMap = friends;
        done();
    }
    void slot_friendList(const QList<FriendData>& friends)
    {
        friendList = friends;
        done();
    }
    void slot_setting(const SessionSettingData& value)
    {
        setting = value;
        done();
    }
    void slot_showType(PresenceData::ePcShowType type)
    {
        showType = type;
        done();
    }

private:
    void done()
    {
        // Set before the count goes up, so a thread that sees the new count also sees this value.
        deliveredOn = QThread::currentThread();
        ++calls;
    }
};

class TestRegistrations : public QObject
{
    Q_OBJECT

    static FriendData friendNamed(const QString& jid, const QString& group)
    {
        FriendData f(jid);
        f.setGroupName(group);
        f.setIsMyFriend(true);
        return f;
    }

private slots:
    void everyNameIsKnown_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from the register itself, so a type added there is tested without a change
        // here.
        for (const QString& name : MetaTypeRegister::registeredNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyNameIsKnown()
    {
        QFETCH(QString, name);
        const QByteArray written = name.toLatin1();
        // A written name may hold blanks, as in "QMap<QString, FriendData>", which normalizes to
        // "QMap<QString,FriendData>". Both spellings have to lead to the same id.
        const QByteArray normalized = QMetaObject::normalizedType(written.constData());
        // Looked up before registerAll is called below, so for the first row the type must have
        // been registered by then.
        const int id = QMetaType::type(normalized.constData());
        QVERIFY2(id != QMetaType::UnknownType, normalized.constData());
        QCOMPARE(QMetaType::type(written.constData()), id);
        QVERIFY(QMetaType::isRegistered(id));
        // A class type carries the first flag and an enum the second, so either one will do.
        QVERIFY(QMetaType(id).flags() & QMetaType::NeedsConstruction || QMetaType(id).flags() & QMetaType::IsEnumeration);
        // Again: the same id, nothing changes.
        MetaTypeRegister::registerAll();
        QCOMPARE(QMetaType::type(normalized.constData()), id);
    }

    void namesAndFlags()
    {
        QCOMPARE(QMetaObject::normalizedType("QMap<QString, FriendData>"), QByteArray("QMap<QString,FriendData>"));
        QVERIFY(QMetaType::type("QMap<QString,FriendData>") != QMetaType::UnknownType);

        // A second name of Qt's own map type.
        QCOMPARE(QMetaType::type("QMap<QString,qint16>"), (qMetaTypeId<QMap<QString, qint16>>()));

        const QMetaType::TypeFlags enumFlags = QMetaType::typeFlags(QMetaType::type("PresenceData::ePcShowType"));
        QVERIFY(enumFlags & QMetaType::IsEnumeration);
        // Qt declares QList movable in memory, yet it owns its nodes and must be destroyed, so
        // both flags are expected.
        const QMetaType::TypeFlags listFlags = QMetaType::typeFlags(QMetaType::type("QList<FriendData>"));
        QVERIFY(listFlags & QMetaType::MovableType);
        QVERIFY(listFlags & QMetaType::NeedsDestruction);

        // Copies go through the registered operations.
        FriendData original = friendNamed(QStringLiteral("u1@im"), QStringLiteral("g"));
        const int id = QMetaType::type("FriendData");
        // Copy-constructs a FriendData from original knowing only the id, as a queued connection
        // does. The result belongs to the caller and goes back through destroy with the same id.
        void* copy = QMetaType::create(id, &original);
        QVERIFY(copy);
        QCOMPARE(static_cast<FriendData*>(copy)->getJid(), QStringLiteral("u1@im"));
        QCOMPARE(static_cast<FriendData*>(copy)->getGroupName(), QStringLiteral("g"));
        QMetaType::destroy(id, copy);
    }

    void queuedDeliveryAcrossThreads()
    {
        QThread worker;
        RecordReceiver receiver;
        // Has to come before the first emit: an automatic connection chooses between a direct and
        // a queued call at that moment, by the thread the receiver lives in.
        receiver.moveToThread(&worker);
        worker.start();
        // Every way out ends the worker before receiver, which it writes, goes.
        const auto stop = qScopeGuard([&worker] {
            // After the normal end further down the thread has already finished, and both calls
            // then return at once.
            worker.quit();
            worker.wait();
        });
        RecordSender sender;

        // String-based, written with the blank, as older code connects.
        QVERIFY(connect(&sender, SIGNAL(signal_friendInfo(const QMap<QString, FriendData>&)), &receiver,
                        SLOT(slot_updatevcard(const QMap<QString, FriendData>&))));
        // These three are checked by the compiler, while the SIGNAL and SLOT texts above are
        // matched only when connect runs.
        QVERIFY(connect(&sender, &RecordSender::signal_getFriendListResult, &receiver, &RecordReceiver::slot_friendList));
        QVERIFY(connect(&sender, &RecordSender::signal_saveSettingData, &receiver, &RecordReceiver::slot_setting));
        QVERIFY(connect(&sender, &RecordSender::signal_showType, &receiver, &RecordReceiver::slot_showType));

        QMap<QString, FriendData> map;
        // Put in before a, yet the keys come back as a, b because QMap sorts them. The list has to
        // keep its order 3, 1, 2.
        map.insert(QStringLiteral("b"), friendNamed(QStringLiteral("b@im"), QStringLiteral("g2")));
        map.insert(QStringLiteral("a"), friendNamed(QStringLiteral("a@im"), QStringLiteral("g1")));
        const QList<FriendData> list = {friendNamed(QStringLiteral("3@im"), QString()),
                                        friendNamed(QStringLiteral("1@im"), QString()),
                                        friendNamed(QStringLiteral("2@im"), QString())};
        SessionSettingData setting;
        setting.sessionJid = QStringLiteral("s1");
        setting.isTop = true;

        emit sender.signal_friendInfo(map);
        emit sender.signal_getFriendListResult(list);
        emit sender.signal_saveSettingData(setting);
        emit sender.signal_showType(PresenceData::PC_SHOW_DND);
        // The sender's copies may go away at once: the queue holds its own.
        map.clear();

        // One call for each of the four emits. The worker's own event loop delivers them, so the
        // test can only wait for the count.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.load(), 4, TestWait::scaled(20000));
        // Waiting for the thread to end makes its writes visible here and rules out later ones, so
        // the fields below can be read without a lock.
        worker.quit();
        QVERIFY(worker.wait(TestWait::scaled(20000)));

        // Holds the thread of the last slot that ran. A direct call would have left the test
        // thread here.
        QCOMPARE(receiver.deliveredOn.load(), &worker);
        QCOMPARE(receiver.friendMap.keys(), (QStringList{"a", "b"}));
        QCOMPARE(receiver.friendMap.value(QStringLiteral("b")).getGroupName(), QStringLiteral("g2"));
        QCOMPARE(receiver.friendList.size(), 3);
        QCOMPARE(receiver.friendList.at(0).getJid(), QStringLiteral("3@im"));
        QCOMPARE(receiver.friendList.at(2).getJid(), QStringLiteral("2@im"));
        QCOMPARE(receiver.setting.sessionJid, QStringLiteral("s1"));
        QVERIFY(receiver.setting.isTop);
        QCOMPARE(receiver.showType, int(PresenceData::PC_SHOW_DND));
    }
};

QTEST_GUILESS_MAIN(TestRegistrations)
#include "tst_registrations.moc"
