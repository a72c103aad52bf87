#include "DBTestFixture.h"
#include "../appcore/TestLog.h"

#include "db/DBInstall.h"
#include "db/DBLoginInfo.h"
#include "db/DBSession.h"
#include "db/MessageDatabase.h"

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
};

QTEST_GUILESS_MAIN(TestHeldFiles)
#include "tst_heldfiles.moc"
