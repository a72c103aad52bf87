#include "DBTestFixture.h"
#include "../appcore/TestLog.h"

#include "MessageTestData.h"
#include "TestWait.h"

#include "db/DBInstall.h"
#include "db/DBLoginInfo.h"
#include "db/DBMessageOperateThread.h"
#include "db/DBNotices.h"
#include "db/DBSession.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"
#include "db/MessageWriteGate.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

// A database file that a real sqlite3 program holds: the program neither waits out every
// statement nor runs its schema on a file it could not read, and says what happened.
namespace {

SessionData session(const QString& id)
{
    SessionData data;
    data.sessionId = id;
    data.localRead = {SeqRange(1, 5)};
    data.maxSeq = 5;
    return data;
}

// Messages n..n+count-1 of chat c1, one batch.
QList<DBMessageSave> messages(int from, int count)
{
    QList<DBMessageSave> batch;
    for (int i = from; i < from + count; ++i)
        batch.append(MessageTest::text(QStringLiteral("c1"), QStringLiteral("m%1").arg(i), MessageTest::minute(i)));
    return batch;
}

// A new database file in WAL mode, held by a real sqlite3 that locks out every other reader.
std::unique_ptr<DBTest::Sqlite3Holder> holdNewFile(const QString& file)
{
    if (!QDir().mkpath(QFileInfo(file).path())
        || !DBTest::buildFile(file, {"PRAGMA journal_mode = WAL", "CREATE TABLE keepme (a)"}))
        return nullptr;
    return std::make_unique<DBTest::Sqlite3Holder>(file, true);
}

// A message file as an older version left it: a chat of 200,000 messages whose indexes
// carry the old names.
bool buildOldChatFile(const QString& file)
{
    return QDir().mkpath(QFileInfo(file).path())
        && DBTest::buildFile(
               file, {"PRAGMA journal_mode = WAL", "CREATE TABLE msgrecord_big" + messageTableColumns(),
                      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) "
                      "INSERT INTO msgrecord_big (id, jid, unique_jid, messageid, ztime, sequenceId, readed, content) "
                      "SELECT 'row-old' || x, 'big', 'big', 'old' || x, printf('2020-01-01 00:00:00.%06d', x), x, 1, "
                      "'old text' FROM n",
                      "CREATE INDEX msgrecord_big_index1 on msgrecord_big(messageid)",
                      "CREATE INDEX msgrecord_big_index_time on msgrecord_big(ztime)",
                      "CREATE INDEX msgrecord_big_index_sequenceId on msgrecord_big(sequenceId)"});
}

// Signed in, with message m0 of chat c1 stored; then another program takes the message
// file's write lock.
std::unique_ptr<DBTest::Sqlite3Holder> lockAfterFirstSave(DBTestFixture& fx)
{
    if (!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true))
        return nullptr;
    DBMessageOperateThread::instance()->batchSaveMessage(messages(0, 1));
    return std::make_unique<DBTest::Sqlite3Holder>(currentMessageDatabase().databaseName(), false);
}

// The write of a loneWriteUnderAFreshLock_data row: a save, an edit or a burn of m0 in c1.
void askWrite(DBMessageOperateThread* writer, int write)
{
    if (write == 0)
        writer->batchSaveMessage(messages(1, 1));
    else if (write == 1)
        writer->updateMessageContent(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m0"),
                                     QStringLiteral("edited"));
    else
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m0"));
}

QList<int> kinds(const QList<DBNotice>& notices)
{
    QList<int> list;
    for (const DBNotice& notice : notices)
        list << notice.kind;
    return list;
}

QList<SessionData> sessions(int count)
{
    QList<SessionData> list;
    for (int i = 0; i < count; ++i)
        list.append(session(QStringLiteral("s%1").arg(i)));
    return list;
}

} // namespace

class TestHeldFiles : public QObject
{
    Q_OBJECT

    TestLog m_log;

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        DBInstall();
    }
    void cleanupTestCase() { m_log.stop(); }
    void init() { m_log.newLines(); }

    // Held before the program opens it: the open stops at the first busy error, runs no
    // schema, keeps no handle; the login list and a session batch then say they failed.
    void openOfAHeldFile_data()
    {
        QTest::addColumn<bool>("fullOpen");
        QTest::newRow("full open") << true;
        QTest::newRow("login-only open") << false;
    }
    void openOfAHeldFile()
    {
        QFETCH(bool, fullOpen);
        DBTestFixture fx;
        const QString folder = fx.userFolder();
        const QString file = folder + "/basicInfo.db";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(DBTest::buildFile(file, {"PRAGMA journal_mode = WAL", "CREATE TABLE keepme (a)"}));
        DBTest::Sqlite3Holder holder(file, true);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), fullOpen));
        QVERIFY(!currentDatabase().isValid());
        const QStringList opened = m_log.newLinesWith({QStringLiteral("DBConnectionSlot: cannot open"), file});
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().contains(QStringLiteral("locked")), qPrintable(opened.first()));

        bool ok = true;
        QVERIFY(DBLoginInfo::getAllLoginAccount(&ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("DBLoginInfo::getAllLoginAccount: the saved logins cannot be read")})
                     .size(),
                 1);

        SessionBatchOutcome outcome;
        QVERIFY(!DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(outcome.skippedIds.size(), 40);
        const QStringList failed = m_log.newLinesWith({QStringLiteral("DBSession::batchSaveSession(),ERROR:40 sessions not saved")});
        QCOMPARE(failed.size(), 1);

        holder.release();
        // No schema ran on the file while it was held, and no message file was opened.
        QCOMPARE(DBTest::sqlite3(file, "SELECT group_concat(name) FROM sqlite_master;"), QStringLiteral("keepme"));
        QVERIFY(!currentMessageDatabase().isValid());
        // Released, the same open goes through.
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), fullOpen));
        QVERIFY(DBLoginInfo::getAllLoginAccount(&ok).isEmpty());
        QVERIFY(ok);
    }

    // The program holds the file open already when another program takes its write lock: a
    // session batch stops at the first busy error and stores nothing; a repeated open runs
    // no schema and says why; reads go on.
    void writeLockedWhileOpen()
    {
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QVERIFY(DBSession::batchSaveSession({session(QStringLiteral("kept"))}, true));
        const QString file = currentDatabase().databaseName();
        DBTest::Sqlite3Holder holder(file, false);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));

        SessionBatchOutcome outcome;
        QVERIFY(!DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(outcome.skippedIds.size(), 40);
        QStringList failed = m_log.newLinesWith({QStringLiteral("DBSession::batchSaveSession(),ERROR:")});
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(QStringLiteral("40 sessions not saved")) && failed.first().contains("locked"),
                 qPrintable(failed.first()));

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QStringList refused = m_log.newLinesWith({QStringLiteral("DBConnectionSlot: cannot write"), file});
        QCOMPARE(refused.size(), 1);
        // The connection stays for reading.
        QVERIFY(DBSession::isExistSession(QStringLiteral("kept")));
        bool ok = false;
        DBLoginInfo::getAllLoginAccount(&ok);
        QVERIFY(ok);

        holder.release();
        QVERIFY(DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 40);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM message_session;"), QStringLiteral("41"));
    }

    // Another program holds the message file at sign-in: the open says so and the user is
    // told; messages wait, and are stored in their order once the file is let go.
    void messageFileHeldAtSignIn()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBNotices::instance()->take();

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QVERIFY(currentDatabase().isOpen());
        QVERIFY(!currentMessageDatabase().isOpen());
        QVERIFY(!messageDatabaseNotOpenReason().isEmpty());
        QList<DBNotice> notices = DBNotices::instance()->take();
        QCOMPARE(kinds(notices), QList<int>{DBNotices::MessageFileNotOpen});
        QCOMPARE(notices.first().path, file);

        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int batch = 0; batch < 5; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m3"));
        QCOMPARE(results.count(), 0);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 51);

        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 5, TestWait::bound(2000));
        for (const QList<QVariant>& result : results) {
            QCOMPARE(result.at(0).toInt(), 10);
            QCOMPARE(result.at(1).toStringList(), QStringList());
        }
        QVERIFY(currentMessageDatabase().isOpen());
        QVERIFY(messageDatabaseNotOpenReason().isEmpty());
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>{DBNotices::MessageFileOpened});
        // Saved after it opened, a message goes straight in.
        writer->batchSaveMessage(messages(50, 1));
        QCOMPARE(results.count(), 6);
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("51"));
        // The burn came after the save of its message, and found it.
        QCOMPARE(DBTest::sqlite3(file, "SELECT readed FROM msgrecord_c1 WHERE messageid = 'm3';"), QStringLiteral("3"));
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM keepme;"), QStringLiteral("0"));
    }

    // Past the bound, held messages are refused whole, reported left out, and the user told once.
    void heldMessagesAreBounded()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        MessageWriteGate::instance().setBound(25);
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBNotices::instance()->take();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int batch = 0; batch < 4; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        MessageWriteGate::instance().setBound(20000);
        // The third and fourth batch did not fit.
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(0).at(1).toStringList().size(), 10);
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>{DBNotices::MessagesRefused});
        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 4, TestWait::bound(2000));
        QCOMPARE(results.at(3).at(0).toInt(), 10);
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("20"));
    }

    // Another program takes the message file's write lock while it is open: saves wait for
    // it off this thread, which goes on serving its events; none waits out the lock here.
    // Released, every save is stored in its order.
    void savesUnderAHeldWriteLock()
    {
        DBTestFixture fx;
        std::unique_ptr<DBTest::Sqlite3Holder> held = lockAfterFirstSave(fx);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        m_log.newLines();

        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int i = 1; i <= 40; ++i)
            writer->batchSaveMessage(messages(i, 1));
        QCOMPARE(results.count(), 0);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("messages not saved")}), QStringList());
        int ticks = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        heartbeat.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, TestWait::bound(500));
        QCOMPARE(results.count(), 0);

        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 40, TestWait::bound(2000));
        for (const QList<QVariant>& result : results)
            QCOMPARE(result.at(0).toInt(), 1);
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1 ORDER BY rowid").size(), 41);
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1 ORDER BY rowid").last(),
                 QStringLiteral("m40"));
    }

    void loneWriteUnderAFreshLock_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a save") << 0 << "SELECT count(*) FROM msgrecord_c1" << "2";
        QTest::newRow("an edit") << 1 << "SELECT content FROM msgrecord_c1 WHERE messageid = 'm0'" << "edited";
        QTest::newRow("a burn") << 2 << "SELECT readed FROM msgrecord_c1 WHERE messageid = 'm0'" << "3";
    }
    // The first write after another program takes the lock finds it taken without waiting
    // it out here, and waits off this thread like the writes after it; nothing is lost.
    void loneWriteUnderAFreshLock()
    {
        QFETCH(int, write);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        DBTestFixture fx;
        std::unique_ptr<DBTest::Sqlite3Holder> held = lockAfterFirstSave(fx);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        m_log.newLines();

        askWrite(writer, write);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("locked")}), QStringList());

        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(MessageWriteGate::instance().heldCount(), 0, TestWait::bound(2000));
        QCOMPARE(DBTest::column(currentMessageDatabase(), check), QStringList{expected});
    }

    void lockTakenAfterTheCheck_data() { loneWriteUnderAFreshLock_data(); }
    // Another program takes the lock after the check found it free: the write waits the
    // lock out once here, then waits behind the held writes and runs again; nothing is lost.
    void lockTakenAfterTheCheck()
    {
        QFETCH(int, write);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        writer->batchSaveMessage(messages(0, 1));
        std::unique_ptr<DBTest::Sqlite3Holder> held;
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setAfterFreeLockCheck([&held] {
            if (!held)
                held = std::make_unique<DBTest::Sqlite3Holder>(currentMessageDatabase().databaseName(), false);
        });
        const auto unhook = qScopeGuard([&gate] { gate.setAfterFreeLockCheck({}); });

        askWrite(writer, write);
        QVERIFY(held && held->isHolding());
        QCOMPARE(gate.heldCount(), 1);

        held->release();
        QTRY_COMPARE_WITH_TIMEOUT(gate.heldCount(), 0, TestWait::bound(2000));
        QCOMPARE(DBTest::column(currentMessageDatabase(), check), QStringList{expected});
    }

    // The first save to a large chat of an older version's file: its indexes are rebuilt off
    // this thread, which goes on serving events; the writes of every chat wait for it and
    // run in their order.
    void oldChatIndexesRebuiltAside()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        QVERIFY(buildOldChatFile(file));
        QVERIFY(openMessageDatabase(fx.userFolder()));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        int ticks = 0;
        int ticksAtFirstResult = -1;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        QObject::connect(writer, &DBMessageOperateThread::signal_batchSaveMessageResult, &heartbeat,
                         [&] { ticksAtFirstResult = ticksAtFirstResult < 0 ? ticks : ticksAtFirstResult; });
        heartbeat.start(1);

        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new1"), MessageTest::minute(1))});
        QCOMPARE(results.count(), 0);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        // The burn finds its message only when it runs after that message's save.
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("big"), QStringLiteral("new1"));
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("small"), QStringLiteral("s1"), MessageTest::minute(2))});
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new2"), MessageTest::minute(3))});
        QCOMPARE(results.count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 3, TestWait::bound(3000));
        QVERIFY(ticksAtFirstResult > 0);
        for (const QList<QVariant>& result : results) {
            QCOMPARE(result.at(0).toInt(), 1);
            QCOMPARE(result.at(1).toStringList(), QStringList());
        }
        const auto column = [](const QString& sql) { return DBTest::column(currentMessageDatabase(), sql); };
        QCOMPARE(column("SELECT count(*) FROM msgrecord_big"), QStringList{"200002"});
        QCOMPARE(column("SELECT readed FROM msgrecord_big WHERE messageid = 'new1'"), QStringList{"3"});
        QCOMPARE(column("SELECT count(*) FROM msgrecord_small"), QStringList{"1"});
        QCOMPARE(column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                        "'msgrecord_big' AND sql IS NOT NULL ORDER BY name"),
                 (QStringList{"msgrecord_big#index1", "msgrecord_big#index_sequenceId", "msgrecord_big#index_time"}));
        // Later saves to the chat go straight in.
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new3"), MessageTest::minute(4))});
        QCOMPARE(results.count(), 4);
        closeAllDatabases();
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    }

    void closedWhileIndexesAreRebuilt_data()
    {
        QTest::addColumn<bool>("lockedFirst");
        QTest::newRow("rebuild under way") << false;
        // The save was held for the lock, so it meets the old indexes only at the close.
        QTest::newRow("lock let go just before") << true;
    }
    // Signing out while the save of an old chat waits: it is stored all the same.
    void closedWhileIndexesAreRebuilt()
    {
        QFETCH(bool, lockedFirst);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        QVERIFY(buildOldChatFile(file));
        QVERIFY(openMessageDatabase(fx.userFolder()));
        std::unique_ptr<DBTest::Sqlite3Holder> holder;
        if (lockedFirst) {
            holder = std::make_unique<DBTest::Sqlite3Holder>(file, false);
            QVERIFY2(holder->isHolding(), qPrintable(holder->error()));
        }
        DBMessageOperateThread::instance()->batchSaveMessage(
            {MessageTest::text(QStringLiteral("big"), QStringLiteral("new1"), MessageTest::minute(1))});
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        holder.reset();
        closeAllDatabases();
        QCOMPARE(MessageWriteGate::instance().heldCount(), 0);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_big WHERE messageid = 'new1';"), QStringLiteral("1"));
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    }

    // Closing with writes held: those the file takes now are stored, not dropped.
    void heldWritesStoredAtClose()
    {
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QString file = currentMessageDatabase().databaseName();
        DBTest::Sqlite3Holder holder(file, false);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int i = 0; i < 3; ++i)
            writer->batchSaveMessage(messages(i, 1));
        QCOMPARE(MessageWriteGate::instance().heldCount(), 3);
        holder.release();
        closeAllDatabases();
        QCOMPARE(MessageWriteGate::instance().heldCount(), 0);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestHeldFiles)
#include "tst_heldfiles.moc"
