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
#include "db/MessageWriteGate.h"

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
    // it off this thread, which goes on serving its events; at most one save waits out the
    // lock here. Released, every save is stored in its order.
    void savesUnderAHeldWriteLock()
    {
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QString file = currentMessageDatabase().databaseName();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        writer->batchSaveMessage(messages(0, 1));
        DBTest::Sqlite3Holder holder(file, false);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));
        m_log.newLines();

        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int i = 1; i <= 40; ++i)
            writer->batchSaveMessage(messages(i, 1));
        QCOMPARE(results.count(), 0);
        QVERIFY(m_log.newLinesWith({QStringLiteral("messages not saved")}).size() <= 1);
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
