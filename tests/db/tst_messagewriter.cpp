/*
 * Checks the object that takes message requests as signals and passes them to the store, using SQL
 * to see the result and signal spies to see what was emitted. init() opens a fresh database,
 * fetches the writer that belongs to it and stores m1 to m5 in chat c1. A request made on the
 * writer's own thread, which is the test's thread, is finished when the call returns. One made on
 * a worker thread waits in the event queue, so those tests poll with QTRY_COMPARE, which lets the
 * events run.
 */
#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/DBInstall.h"
#include "db/DBMessage.h"
#include "db/DBMessageOperateThread.h"
#include "db/MessageDatabase.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using MessageTest::minute;
using MessageTest::text;

namespace {

QString column(const QString& sql)
{
    const QStringList values = DBTest::column(currentMessageDatabase(), sql);
    return values.isEmpty() ? QStringLiteral("<none>") : values.join(QLatin1Char(','));
}

// One number sets the id, the minute, the body and the sequence, so order by time and order by
// sequence agree.
DBMessageSave numbered(const QString& chatId, int n)
{
    DBMessageSave m = text(chatId, QString("m%1").arg(n), minute(n), QString("body%1").arg(n));
    m.sequenceId = QString::number(n);
    return m;
}

} // namespace

class TestMessageWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invokedByNameOnItsThreadIsDoneOnReturn();
    void requestsFromAnotherThreadAreQueuedCopies();
    void requestGuards_data();
    void requestGuards();
    void shortDeleteSignalReachesTheStore();
    void historyPageAnswersWithTheChatId();
    void readers();
    void instanceFollowsTheOpenDatabase();
    void batchOutcomeIsReported_data();
    void batchOutcomeIsReported();

private:
    std::unique_ptr<DBTestFixture> m_fx;
    // Not owned here; init() fetches it again for each test, because the instance changes with the
    // open database.
    DBMessageOperateThread* m_writer = nullptr;
};

void TestMessageWriter::initTestCase()
{
    DBInstall();
}

void TestMessageWriter::init()
{
    m_fx = std::make_unique<DBTestFixture>();
    openMessageDatabase(m_fx->userFolder());
    // Has to follow the opening: instance() answers for the database that is open at that moment.
    m_writer = DBMessageOperateThread::instance();
    QVERIFY(m_writer);
    QList<DBMessageSave> rows;
    for (int n = 1; n <= 5; ++n)
        rows.append(numbered("c1", n));
    QVERIFY(DBMessage::saveMessage(rows, true));
}

void TestMessageWriter::cleanup()
{
    m_fx.reset();
}

void TestMessageWriter::invokedByNameOnItsThreadIsDoneOnReturn()
{
    // Plugins emit the request signals by name.
    QVERIFY(QMetaObject::invokeMethod(m_writer, "signal_updateMessageStatus",
                                      Q_ARG(QString, "u1001"), Q_ARG(QString, "c1"),
                                      Q_ARG(QString, "2"), Q_ARG(QString, "sent")));
    // Read at once, with no event loop in between: on the same thread the request has already been
    // carried out.
    QCOMPARE(column("SELECT msgStatus FROM \"msgrecord_c1\" WHERE sequenceId = 2"),
             QStringLiteral("sent"));

    // The type names in Q_ARG are matched against the signal's signature, so a plain int in place
    // of qlonglong would not find it.
    QVERIFY(QMetaObject::invokeMethod(m_writer, "signal_updateMessagesReaded",
                                      Q_ARG(QString, "u1001"), Q_ARG(QString, "c1"),
                                      Q_ARG(qlonglong, 2), Q_ARG(qlonglong, 3)));
    // The range 2 to 3 includes both ends; the neighbours m1 and m4 stay at 0.
    QCOMPARE(column("SELECT readed FROM \"msgrecord_c1\" ORDER BY sequenceId"),
             QStringLiteral("0,1,1,0,0"));

    // m6 is new beside the five rows from init(), hence the count of 6.
    QVERIFY(QMetaObject::invokeMethod(m_writer, "signal_batchSaveMessage",
                                      Q_ARG(QList<DBMessageSave>, {numbered("c1", 6)}),
                                      Q_ARG(bool, false)));
    QCOMPARE(column("SELECT count(1) FROM \"msgrecord_c1\""), QStringLiteral("6"));
}

void TestMessageWriter::requestsFromAnotherThreadAreQueuedCopies()
{
    QThread* worker = QThread::create([this] {
        QString content = QStringLiteral("edited from a worker");
        QList<DBMessageSave> batch{numbered("c2", 7)};
        // The direct connection makes the signal itself go out on the worker. The default would
        // queue this call to the writer's thread, and the hand-over from signal to store would not
        // be tested.
        QMetaObject::invokeMethod(m_writer, "signal_updateMessageContent", Qt::DirectConnection,
                                  Q_ARG(QString, "u1001"), Q_ARG(QString, "c1"),
                                  Q_ARG(QString, "m4"), Q_ARG(QString, content));
        // The second way in: an ordinary method call from the worker, which has to end up queued
        // as well.
        m_writer->batchSaveMessage(batch);
        // The queued requests own copies: changing ours afterwards does not reach them.
        content.fill(QLatin1Char('x'));
        batch.first().content = QStringLiteral("changed");
    });
    worker->start();
    // No early return while it runs: it uses the fixture's writer.
    worker->wait();
    // The wait above has seen the thread finish, which a QThread needs before it is deleted.
    delete worker;
    // Nothing ran on the worker: the writer's thread has not taken the events yet.
    QCOMPARE(column("SELECT content FROM \"msgrecord_c1\" WHERE messageid = 'm4'"),
             QStringLiteral("body4"));
    // Spins the event loop until the queued request has run or the time is up. The text is the one
    // from before the fill with x.
    QTRY_COMPARE(column("SELECT content FROM \"msgrecord_c1\" WHERE messageid = 'm4'"),
                 QStringLiteral("edited from a worker"));
    // The stored body is "body7" and not "changed", so the batch was copied when the request was
    // made.
    QTRY_COMPARE(column("SELECT content FROM \"msgrecord_c2\""), QStringLiteral("body7"));
}

using Request = std::function<void(DBMessageOperateThread*)>;
Q_DECLARE_METATYPE(Request)

void TestMessageWriter::requestGuards_data()
{
    // Holds the text made by SIGNAL(), the form QSignalSpy accepts, so one test body can watch a
    // different signal in each row.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("emitted");

    // A range whose start lies after its end is dropped before the signal is emitted; the next
    // row, 9 to 9, is the smallest range that goes through.
    QTest::newRow("reversed burn range") << QByteArray(SIGNAL(signal_burnMessagesBySequence(QString, QString, qlonglong, qlonglong)))
        << Request([](DBMessageOperateThread* w) { w->burnMessagesBySequence("u1001", "c1", 10, 9); }) << 0;
    QTest::newRow("one-number burn range") << QByteArray(SIGNAL(signal_burnMessagesBySequence(QString, QString, qlonglong, qlonglong)))
        << Request([](DBMessageOperateThread* w) { w->burnMessagesBySequence("u1001", "c1", 9, 9); }) << 1;
    QTest::newRow("reversed delete range") << QByteArray(SIGNAL(signal_deleteLocalMessages(QString, QString, qlonglong, qlonglong)))
        << Request([](DBMessageOperateThread* w) { w->deleteLocalMessages("u1001", "c1", 3, 2); }) << 0;
    QTest::newRow("reversed read range") << QByteArray(SIGNAL(signal_updateMessagesReaded(QString, QString, qlonglong, qlonglong)))
        << Request([](DBMessageOperateThread* w) { w->updateMessagesReaded("u1001", "c1", 3, 2); }) << 0;
    QTest::newRow("reversed status range") << QByteArray(SIGNAL(signal_updateMessagesStatus(QString, QString, qlonglong, qlonglong, QString)))
        << Request([](DBMessageOperateThread* w) { w->updateMessagesStatus("u1001", "c1", 3, 2, "x"); }) << 0;
    // An empty list leaves nothing to do, so no signal goes out.
    QTest::newRow("no ids to mark") << QByteArray(SIGNAL(signal_delMessageByFrdAndId(QString, QString, QStringList)))
        << Request([](DBMessageOperateThread* w) { w->delMessageByFrdAndId("u1001", "c1", {}); }) << 0;
    QTest::newRow("no rows to delete") << QByteArray(SIGNAL(signal_deleteLocalMessageByDbIds(QString, QString, QStringList)))
        << Request([](DBMessageOperateThread* w) { w->deleteLocalMessageByDbIds("u1001", "c1", {}); }) << 0;
    // The type in the message decides: 1 is held back here and 4 is passed on in the next row.
    QTest::newRow("text message is no video") << QByteArray(SIGNAL(signal_updataVideoMessage(DBMessageSave)))
        << Request([](DBMessageOperateThread* w) { DBMessageSave m = numbered("c1", 1); m.message_type = 1; w->updataVideoMessage(m); }) << 0;
    QTest::newRow("video message") << QByteArray(SIGNAL(signal_updataVideoMessage(DBMessageSave)))
        << Request([](DBMessageOperateThread* w) { DBMessageSave m = numbered("c1", 1); m.message_type = 4; w->updataVideoMessage(m); }) << 1;
    // The method takes one flag more than the signal carries; setting it does not hold the request
    // back.
    QTest::newRow("file status, sixth flag set") << QByteArray(SIGNAL(signal_updateFileMsgRecevieStatus(QString, QString, bool, QString, bool)))
        << Request([](DBMessageOperateThread* w) { w->updateFileMsgRecevieStatus("c1", "m1", true, QString(), false, true); }) << 1;
    QTest::newRow("batch save goes through the signal") << QByteArray(SIGNAL(signal_batchSaveMessage(QList<DBMessageSave>, bool)))
        << Request([](DBMessageOperateThread* w) { w->batchSaveMessage({numbered("c1", 8)}); }) << 1;
}

void TestMessageWriter::requestGuards()
{
    QFETCH(QByteArray, signal);
    QFETCH(Request, request);
    QFETCH(int, emitted);
    QSignalSpy spy(m_writer, signal.constData());
    // A misspelt signature would make the spy count nothing, and the rows that expect 0 would pass
    // for the wrong reason.
    QVERIFY(spy.isValid());
    request(m_writer);
    // Also guards the first() below, since a failed comparison leaves the test before an empty spy
    // is read.
    QCOMPARE(spy.count(), emitted);
    if (signal.contains("signal_batchSaveMessage"))
        QCOMPARE(spy.first().at(1).toBool(), false);
}

void TestMessageWriter::shortDeleteSignalReachesTheStore()
{
    // Watches the five-argument form while the call below uses three, so the spy shows what was
    // filled in.
    QSignalSpy spy(m_writer, SIGNAL(signal_delMessageByFriend(QString, QString, int, QString, QString)));
    // The three-argument form fills in empty times; selection 0 is the whole chat.
    QVERIFY(QMetaObject::invokeMethod(m_writer, "signal_delMessageByFriend",
                                      Q_ARG(QString, "u1001"), Q_ARG(QString, "c1"), Q_ARG(int, 0)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(3).toString(), QString());
    QCOMPARE(spy.first().at(4).toString(), QString());
    // The five rows share one value, 3, so the whole chat was marked.
    QCOMPARE(column("SELECT DISTINCT readed FROM \"msgrecord_c1\""), QStringLiteral("3"));
}

void TestMessageWriter::historyPageAnswersWithTheChatId()
{
    // A list and not a single string, so that a second answer would show up as well.
    QStringList jids;
    QMultiMap<QString, DBMessageSave> page;
    // The lambda refers to local variables, so the connection must be gone before the function
    // ends; this handle is what disconnect() needs.
    const auto connection = connect(
        m_writer, &DBMessageOperateThread::signal_localMessageLoadedResult, this,
            [&](const QString& jid, const QMultiMap<QString, DBMessageSave>& result) {
                jids.append(jid);
                page = result;
            });
    // Oldest first: the earliest read, answered before the request returns.
    m_writer->getLastMessageByJid("msgrecord_c1", "u1001", "c1", 0, 2, minute(0), 0, false, true);
    disconnect(connection);
    // One answer, under the chat id and not under the table name that was passed first.
    QCOMPARE(jids, QStringList{"c1"});
    // The page size of 2 cuts off the five stored rows, and m1, the earliest, has the lowest key.
    QCOMPARE(page.size(), 2);
    QCOMPARE(page.first().messageid, QStringLiteral("m1"));
}

void TestMessageWriter::readers()
{
    DBMessageSave big = numbered("c1", 10);
    DBMessageSave small = numbered("c1", 9);
    // Saved with 10 before 9 to show that the readers sort.
    QVERIFY(DBMessage::saveMessage({big, small}, true));
    // Sequences are compared as numbers. As text, "10" would come before "9", and nothing would
    // lie between "8" and "10".
    QCOMPARE(m_writer->getMessageSequences("u1001", "c1", 8, 10), (QStringList{"9", "10"}));
    QCOMPARE(m_writer->getMessageById("c1", "m3").content, QStringLiteral("body3"));
    QCOMPARE(m_writer->getMessageReadStateBySequence("u1001", "c1", "3"), 1);
    // The message before sequence 3 is the one with sequence 2; sequence 3 itself is not returned.
    QCOMPARE(m_writer->getPreviousMessageBySequence("u1001", "c1", "3").messageId,
             QStringLiteral("m2"));
    // Sequence 10 is stored in the table, yet the cache read comes back empty.
    QVERIFY(m_writer->getMessageFromCache("c1", "10", true).isEmpty());
}

void TestMessageWriter::instanceFollowsTheOpenDatabase()
{
    DBMessageOperateThread* first = DBMessageOperateThread::instance();
    QCOMPARE(first, CommonFun::getDBMessageOperateThread());
    closeMessageDatabase();
    // Another user's folder, so the new database has no table for chat c1.
    openMessageDatabase(m_fx->userFolder("u2002"));
    DBMessageOperateThread* second = DBMessageOperateThread::instance();
    // The first writer stays alive after the change, as the call below still uses it.
    QVERIFY(second != first);
    QCOMPARE(second, CommonFun::getDBMessageOperateThread());
    // An older writer still works, on whatever file is open now.
    first->updateMessageContent("u1001", "c1", "m1", "late");
    // The late update found no table for c1 in the new file and did not create one.
    QCOMPARE(column("SELECT count(1) FROM sqlite_master WHERE name = 'msgrecord_c1'"),
             QStringLiteral("0"));
}

void TestMessageWriter::batchOutcomeIsReported_data()
{
    QTest::addColumn<QStringList>("chatIds");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("skipped");

    // SQLite ignores case in table names, so c3 and C3 are a delicate pair for tables named after
    // chats; the three messages still count as stored.
    QTest::newRow("all stored") << QStringList{"c3", "c3", "C3"} << 3 << QStringList{};
    // Messages are numbered from 100, so the refused one at index 1 is m101. The two beside it are
    // stored all the same.
    QTest::newRow("one refused among good ones") << QStringList{"c3", "张三@x", "c4"} << 2 << QStringList{"m101"};
    // An empty batch is answered too, with 0 and an empty list, so a caller waiting for the result
    // is not left hanging.
    QTest::newRow("nothing to store") << QStringList{} << 0 << QStringList{};
}

// Every batch request answers with what it stored and which messages it left out, on the
// writer's thread, whoever asked.
void TestMessageWriter::batchOutcomeIsReported()
{
    QFETCH(QStringList, chatIds);
    QFETCH(int, stored);
    QFETCH(QStringList, skipped);
    QList<DBMessageSave> batch;
    // Numbers from 100 keep clear of m1 to m5 from init().
    for (int i = 0; i < chatIds.size(); ++i)
        batch.append(numbered(chatIds.at(i), 100 + i));

    QSignalSpy results(m_writer, SIGNAL(signal_batchSaveMessageResult(int, QStringList)));
    QVERIFY(results.isValid());
    m_writer->batchSaveMessage(batch);
    // Exactly one answer, already there because the request was made on the writer's own thread.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toInt(), stored);
    QCOMPARE(results.first().at(1).toStringList(), skipped);

    // Asked from a worker: queued, then answered the same way.
    results.clear();
    // The lambda takes its own copy of the batch. It must hold the same messages as before, since
    // the second answer depends on their being stored already.
    QThread* worker = QThread::create([this, batch] { m_writer->batchSaveMessage(batch); });
    worker->start();
    worker->wait();
    delete worker;
    // The answer comes once the event loop has delivered the queued request, hence the polling.
    QTRY_COMPARE(results.count(), 1);
    // Stored the first time: found stored now, so neither stored nor left out.
    QCOMPARE(results.first().at(0).toInt(), 0);
    // The refused message is refused again and reported again, unlike those that were found
    // stored.
    QCOMPARE(results.first().at(1).toStringList(), skipped);
}

QTEST_GUILESS_MAIN(TestMessageWriter)
#include "tst_messagewriter.moc"
