/*
 * Checks the background fill that works out pinyin initials for contact names, and the relay
 * object that brings its result to the main thread. The worker gets a file path, a relay and a
 * type, reads names without initials, and answers through a signal of the relay. Results from
 * another thread arrive only while the receiving thread runs its event loop, so the tests wait
 * with QTRY macros or process events before they count. After a fill its own database connection
 * must be gone.
 */
#include "DBTestFixture.h"

#include "db/DBInstall.h"
#include "db/DBSignalSender.h"
#include "db/DBSql.h"
#include "db/DBUpdateNamePinyin.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Lives on the GUI thread and notes where each result arrived.
class PinyinReceiver : public QObject
{
    Q_OBJECT

public:
    explicit PinyinReceiver(DBSignalSender* relay)
    {
        // The automatic connection type delivers a signal sent from another thread as a queued
        // call in the receiver's thread, which is the one that constructed it.
        connect(relay, &DBSignalSender::signal_idPyData, this, &PinyinReceiver::take);
    }

    // Both lists grow together in take(), so entry i of threads tells where entry i of results was
    // handled.
    QList<QPair<int, QMap<QString, QString>>> results;
    QList<QThread*> threads;

private slots:
    void take(int nType, QMap<QString, QString> map)
    {
        results.append({nType, map});
        threads.append(QThread::currentThread());
    }
};

// Finds connections by a part of their name. The list must be empty once a worker has ended, or a
// connection has leaked.
QStringList pyConnections()
{
    return QSqlDatabase::connectionNames().filter(QStringLiteral("sqlUpdatePYDataBase"));
}

} // namespace

class TestPinyinFill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DBInstall(); }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
        // The worker is given the path, not the connection, so the test keeps the name of the file
        // that the main thread has open.
        m_path = currentDatabase().databaseName();
    }

    void cleanup() { m_fx.reset(); }

    void relayCarriesResultToGuiThread();
    void relayEmitsEmptyContainers();
    void fillFindsNamesWithoutInitials();
    void fillsWithoutResult_data();
    void fillsWithoutResult();

private:
    // Each row is a ready SQL tuple of jid, nickname and initials. The first one that fails stops
    // the loop, with the earlier rows already stored.
    bool addFriends(const QStringList& rows)
    {
        for (const QString& row : rows) {
            if (!DBSql::exec(currentDatabase(),
                             "INSERT INTO localfriendNew (jid, nickname, firstNameLatterPY) VALUES " + row))
                return false;
        }
        return true;
    }

    std::unique_ptr<DBTestFixture> m_fx;
    QString m_path;
};

void TestPinyinFill::relayCarriesResultToGuiThread()
{
    DBSignalSender relay;
    PinyinReceiver receiver(&relay);
    const QMap<QString, QString> map{{"j1", "zs"}, {"j2", "ls"}};
    std::unique_ptr<QThread> worker(QThread::create([&] { relay.idPyData(0, map); }));
    worker->start();
    // The macro runs the event loop while it waits. A plain wait for the thread would leave the
    // queued result undelivered.
    QTRY_COMPARE(receiver.results.size(), 1);
    // The thread must have ended before its unique_ptr deletes it.
    worker->wait();
    QCOMPARE(receiver.results.first().first, 0);
    QCOMPARE(receiver.results.first().second, map);
    QCOMPARE(receiver.threads.first(), QThread::currentThread());
}

void TestPinyinFill::relayEmitsEmptyContainers()
{
    DBSignalSender relay;
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = relay.metaObject();
    // Starting at methodOffset() leaves out the signals inherited from QObject. The "2" in front
    // is the code the SIGNAL() macro adds, which QSignalSpy expects.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            spies.append(std::make_shared<QSignalSpy>(&relay, ("2" + meta->method(i).methodSignature()).constData()));
    }
    // One call below matches each of the nine signals, so a new signal needs a new call here. Even
    // an empty container has to be sent on, exactly once.
    QCOMPARE(spies.size(), 9);
    relay.sendLocalMessageLoaded("j", {});
    relay.getLocalRoomMembersData("r", {});
    relay.idPyData(0, {});
    relay.getAllMucData({});
    relay.getSessionTime({});
    relay.getFriendListResult({});
    relay.initLocalServiceNoDataResult({});
    relay.getLatestFriendList({});
    relay.searchLocalMucDataByMember("text", {});
    for (const auto& spy : spies)
        QCOMPARE(spy->count(), 1);
}

void TestPinyinFill::fillFindsNamesWithoutInitials()
{
    QVERIFY(!DBUpdateNamePinyin::isFillNeeded());
    // Only b and a qualify. The others have an empty or NULL nickname, have their initials
    // already, or have an empty jid.
    QVERIFY(addFriends({"('b', '张三', NULL)", "('a', '李四', '')", "('c', '', NULL)", "('d', NULL, NULL)",
                        "('e', '王五', 'ww')", "('', '赵六', NULL)"}));
    QVERIFY(DBUpdateNamePinyin::isFillNeeded());

    DBSignalSender relay;
    PinyinReceiver receiver(&relay);
    DBUpdateNamePinyin worker;
    worker.startUpdate(m_path, &relay, 0);
    QTRY_COMPARE(receiver.results.size(), 1);
    QCOMPARE(receiver.results.first().first, 0);
    const QMap<QString, QString> map = receiver.results.first().second;
    QCOMPARE(map.keys(), (QStringList{"a", "b"}));
    QCOMPARE(map.value("a"), QStringLiteral("ls"));
    QCOMPARE(map.value("b"), QStringLiteral("zs"));
    QCOMPARE(receiver.threads.first(), QThread::currentThread());

    // The same worker serves the next fill, after the rows have their initials.
    QTRY_VERIFY(worker.isFinished());
    // A result can arrive shortly before the thread ends, so the worker has to be finished before
    // it is started again.
    QVERIFY(addFriends({"('f', 'Anna', NULL)"}));
    worker.startUpdate(m_path, &relay, 0);
    QTRY_COMPARE(receiver.results.size(), 2);
    // Rows a and b come back along with f, since the first result only went to the receiver and
    // nothing here wrote the initials into the table.
    QCOMPARE(receiver.results.last().second.keys(), (QStringList{"a", "b", "f"}));
    QVERIFY(worker.wait(TestWait::scaled(60000)));
    // Checked after the wait, when the worker has had its chance to remove its connection.
    QVERIFY(pyConnections().isEmpty());
}

void TestPinyinFill::fillsWithoutResult_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withNames");
    // An empty path stands for the database opened in init(); other values are taken relative to
    // the user's folder, so "." is the folder itself.
    QTest::newRow("every name has initials") << "" << 0 << false;
    // A row without initials is present here, so it is the type alone that keeps the result away.
    QTest::newRow("another type") << "" << 1 << true;
    QTest::newRow("missing file") << "missing.db" << 0 << true;
    QTest::newRow("folder for a file") << "." << 0 << true;
}

void TestPinyinFill::fillsWithoutResult()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QFETCH(bool, withNames);
    QVERIFY(addFriends({"('e', '王五', 'ww')"}));
    if (withNames)
        QVERIFY(addFriends({"('b', '张三', NULL)"}));
    const QString file = path.isEmpty() ? m_path : m_fx->userFolder() + "/" + path;

    DBSignalSender relay;
    // Both spies exist before the start, so a very quick worker cannot finish unseen.
    QSignalSpy results(&relay, &DBSignalSender::signal_idPyData);
    DBUpdateNamePinyin worker;
    QSignalSpy finished(&worker, &QThread::finished);
    worker.startUpdate(file, &relay, type);
    QVERIFY(finished.wait(TestWait::scaled(60000)));
    QVERIFY(worker.wait(TestWait::scaled(60000)));
    // Runs whatever is still queued, so a late result would be counted before the test expects
    // none.
    QCoreApplication::processEvents();
    QCOMPARE(results.count(), 0);
    QVERIFY(pyConnections().isEmpty());
    // SQLite creates a missing file on a normal open, so the worker must find another way to fail
    // and leave nothing behind.
    if (path == "missing.db")
        QVERIFY(!QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestPinyinFill)
#include "tst_pinyinfill.moc"
