/*
 * Exercises storing batches of chat messages in a real SQLite file and checks the rows, tables,
 * outcome counts and log lines that result. Most of the work goes through DBMessage::saveMessage,
 * with duplicates, refused messages, clashing names, a full file, a locked file and a killed
 * writer. Every test builds its own fixture, so the log capture is the one thing the tests share.
 * Two tests start this same executable again as a child process, and main picks the child's role
 * from the first argument before any test runs. The children report progress as flushed lines on
 * standard output, which the parent waits for before it goes on.
 */
#include "DBTestFixture.h"
#include "../appcore/TestLog.h"
#include "MessageTestData.h"

#include "db/DBMessage.h"
#include "db/DBConnectionSlot.h"
#include "db/MessageDatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlDriver>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <utility>

#include <dlfcn.h>

#include <signal.h>
#include <sys/types.h>

namespace {

// The kill test also uses this as a divisor: a row total that is not a multiple of it would mean
// that part of a batch was kept.
constexpr int kChildBatch = 500;

// Asks for the current connection on each call, so it keeps working after a test closes and
// reopens the database. Results are compared as text, a count as "4" and not 4.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentMessageDatabase(), sql, values);
}

// Saves batches into one chat until killed, telling the parent each committed batch.
int runSaveChild(const QString& folder)
{
    DBTestFixture fx;
    // The folder belongs to the parent's fixture, not to the one above, so the parent can examine
    // the file after this process has died.
    openMessageDatabase(folder);
    // There is no normal end: the loop runs until the parent kills the process or a save fails.
    for (int batch = 1;; ++batch) {
        QList<DBMessageSave> list;
        for (int i = 0; i < kChildBatch; ++i) {
            // Ids run b1-0 to b1-499, then b2-0 and so on, so no batch repeats an id and every
            // save has 500 new rows to store.
            const QString id = QStringLiteral("b%1-%2").arg(batch).arg(i);
            list.append(MessageTest::text("peer", id, MessageTest::minute(batch), "body " + id));
        }
        if (!DBMessage::saveMessage(list, false))
            return 2;
        // Printed after saveMessage has returned true, so the highest number the parent reads is a
        // lower bound on what the file must hold.
        std::printf("committed %d\n", batch);
        // Standard output to a pipe is buffered in blocks; without the flush the parent would wait
        // for lines still inside this process, and SIGKILL would lose them.
        std::fflush(stdout);
    }
}

// Opaque here: pointers to it are only handed on to SQLite, so its header is not needed.
struct sqlite3;

// Counts the busy waits on the message database's connection: SQLite starts each wait with
// a call of count 0. Each wait lasts as long as the connection's own busy time-out, which
// comes back when the counter goes.
class BusyWaits
{
public:
    // Needs the message database open. SQLite keeps one busy handler per connection, so installing
    // this one replaces the connection's time-out until the destructor sets it again.
    BusyWaits()
    {
        const QVariant handle = currentMessageDatabase().driver()->handle();
        // The variant's bytes are read as a pointer, so its type must be checked first. With any
        // other type m_db stays null and isValid() is false.
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        // The driver's SQLite library, loaded with the driver plugin.
        void* library = ::dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so this never
        // brings in a second copy that knows nothing of the driver's connection.
        m_handler = library ? reinterpret_cast<Handler>(::dlsym(library, "sqlite3_busy_handler")) : nullptr;
        m_timeout = library ? reinterpret_cast<Timeout>(::dlsym(library, "sqlite3_busy_timeout")) : nullptr;
        // Gives back just the reference taken by dlopen. The two function pointers stay usable for
        // as long as the driver keeps the library loaded.
        if (library)
            ::dlclose(library);
        // SQLite keeps the raw address of this object, so the object must stay where it is until
        // its destructor has run.
        if (isValid())
            m_handler(m_db, &BusyWaits::onBusy, this);
    }
    ~BusyWaits()
    {
        // Setting a time-out installs SQLite's own handler in place of onBusy, so no pointer to
        // this dying object is left behind. The connection must still be open here.
        if (isValid())
            m_timeout(m_db, DBFiles::kBusyTimeoutMs);
    }
    // Check this before trusting a count: with no handler installed take() returns 0, and a test
    // for "at most one wait" would pass without measuring anything.
    bool isValid() const { return m_db && m_handler && m_timeout; }
    // Reading resets the count, so each call reports the waits since the one before.
    int take() { return std::exchange(m_waits, 0); }

private:
    using Handler = int (*)(sqlite3*, int (*)(void*, int), void*);
    using Timeout = int (*)(sqlite3*, int);
    // SQLite calls this with 0, 1, 2 and so on while a lock is held. A non-zero result makes it
    // try again; 0 makes the statement fail as busy.
    static int onBusy(void* self, int count)
    {
        constexpr int kStepMs = 10;
        if (count == 0)
            ++static_cast<BusyWaits*>(self)->m_waits;
        // The time waited is worked out from the count. If the time-out were 250 ms, calls 0 to 24
        // would sleep 10 ms each and call 25 would give up, as 25 * 10 reaches 250.
        if (count * kStepMs >= DBFiles::kBusyTimeoutMs)
            return 0;
        QThread::msleep(kStepMs);
        return 1;
    }

    // Borrowed from the driver, which owns the connection; never closed here.
    sqlite3* m_db = nullptr;
    Handler m_handler = nullptr;
    Timeout m_timeout = nullptr;
    int m_waits = 0;
};

// Holds the file's write lock from a second process until told to let go.
int runLockChild(const QString& file)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // BEGIN EXCLUSIVE takes the lock at once and not at the first write, so "locked" is
        // printed only when the lock is really held.
        if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            return 2;
        std::printf("locked\n");
        std::fflush(stdout);
        char line[16];
        // Blocks until the parent writes a line. If the parent goes away, end of input gives null
        // and the child exits, so it cannot hold the lock for ever.
        if (!std::fgets(line, sizeof line, stdin))
            return 3;
        query.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    // The block above ends first so that db and query are gone by now; Qt warns about a connection
    // still in use if copies of it remain.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    return 0;
}

// Ids g1 to g10 at minutes 1 to 10. None equals m1, which several tests store beforehand, so all
// ten count as new even in chat c1.
QList<DBMessageSave> tenGood(const QString& chatId)
{
    QList<DBMessageSave> list;
    for (int i = 1; i <= 10; ++i)
        list.append(MessageTest::text(chatId, QString("g%1").arg(i), MessageTest::minute(i)));
    return list;
}

// Gives the message list a type of its own for use as a test data column. In Batch{{a, b}} the
// outer braces are the struct and the inner ones its list.
struct Batch
{
    QList<DBMessageSave> messages;
};

} // namespace

// Has to stand outside the unnamed namespace, because the macro specializes a Qt template at
// global scope.
Q_DECLARE_METATYPE(Batch)

class TestMessageSave : public QObject
{
    Q_OBJECT

    TestLog m_log;

private slots:
    // When this check fails Qt Test skips the test functions, so none of them runs without a log
    // to read.
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }
    void duplicatesAndEmptyIds();
    void oddIdsAreFoundStored_data();
    void oddIdsAreFoundStored();
    void mixedBatchStoresWhatItCan_data();
    void mixedBatchStoresWhatItCan();
    void chatIdsDifferingInCase_data();
    void chatIdsDifferingInCase();
    void chatIdsNamedLikeIndexes_data();
    void chatIdsNamedLikeIndexes();
    void fullFileStoresNothingAndSaysSo();
    void lockedFileDoesNotStallTheSave();
    void nothingOpen();
    void lookupFollowsTheOpenFile();
    void killedMidBatch();
};

// Within one chat the message id decides what is a duplicate, and the first one stored wins. An
// empty message id is no key at all, so both messages without one are kept.
void TestMessageSave::duplicatesAndEmptyIds()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    // An empty batch counts as success.
    QVERIFY(DBMessage::saveMessage({}, true));

    DBMessageSave first = MessageTest::text("c1", "m1", MessageTest::minute(1), "first");
    DBMessageSave again = first;
    // A row id of its own leaves the message id m1 as the only thing that marks this one as a
    // repeat.
    again.id = "row-other";
    again.content = "second";
    DBMessageSave blank1 = MessageTest::text("c1", "", MessageTest::minute(2), "no id 1");
    blank1.id = "blank-1";
    DBMessageSave blank2 = MessageTest::text("c1", "", MessageTest::minute(3), "no id 2");
    blank2.id = "blank-2";
    QVERIFY(DBMessage::saveMessage({first, again, blank1, blank2}, true));
    QVERIFY(fx.context->isMessageTableExist("\"msgrecord_c1\""));

    // A message already stored stays as it was, also in a later batch.
    again.id = "row-third";
    // A batch of nothing but known messages still returns true.
    QVERIFY(DBMessage::saveMessage({again}, false));
    QCOMPARE(rows("SELECT content FROM \"msgrecord_c1\" ORDER BY ztime"),
             (QStringList{"first", "no id 1", "no id 2"}));
    // The four are the table and its three indexes. Indexes that SQLite makes by itself have a
    // null sql column and are left out.
    QCOMPARE(rows("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'msgrecord_c1' AND sql IS NOT NULL"),
             QStringList{"4"});
    // New messages go to the table of their chat; the shared msgrecord table stays empty.
    QCOMPARE(rows("SELECT count(*) FROM msgrecord"), QStringList{"0"});
}

// Ids that JSON text would carry changed are found stored all the same: a second batch
// with the same message stores nothing.
void TestMessageSave::oddIdsAreFoundStored_data()
{
    QTest::addColumn<QString>("messageId");
    // Joined from pieces because a plain string literal would end at the NUL.
    QTest::newRow("a NUL inside") << QString("m") + QChar(0) + QString("1");
    // Half of a surrogate pair is not valid Unicode and has no UTF-8 form, so a trip through
    // encoded text would not give the same id back.
    QTest::newRow("a lone high surrogate") << QString("m") + QChar(0xD800) + QString("1");
    QTest::newRow("a lone low surrogate") << QString("m") + QChar(0xDC00);
}

// The plain message goes along in both batches, so the odd id is looked up together with an
// ordinary one.
void TestMessageSave::oddIdsAreFoundStored()
{
    QFETCH(QString, messageId);
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    const DBMessageSave plain = MessageTest::text("c1", "plain", MessageTest::minute(1));
    const DBMessageSave odd = MessageTest::text("c1", messageId, MessageTest::minute(2));
    QVERIFY(DBMessage::saveMessage({plain, odd}, true));
    MessageBatchOutcome outcome;
    QVERIFY(DBMessage::saveMessage({plain, odd}, true, &outcome));
    QCOMPARE(outcome.stored, 0);
    QCOMPARE(rows("SELECT count(*) FROM msgrecord_c1"), QStringList{"2"});
}

// The stored column counts this batch alone, while tables also lists c1, which the test fills
// beforehand.
void TestMessageSave::mixedBatchStoresWhatItCan_data()
{
    QTest::addColumn<Batch>("batch");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("tables");

    // m1 of chat c1 is stored before each row, under the row id "row-m1".
    Batch refused{tenGood("c2")};
    // Position 5 puts the refused message between g5 and g6, so good messages on both sides of it
    // have to survive.
    refused.messages.insert(5, MessageTest::text(QStringLiteral("张三@x"), "bad", MessageTest::minute(30)));
    QTest::newRow("refused chat id among ten") << refused << 10 << QStringList{"bad"}
                                               << QStringList{"\"msgrecord_c1\"", "\"msgrecord_c2\""};

    // The message id is new but the row id already belongs to m1, so this one is left out and m2
    // beside it is stored.
    DBMessageSave clash = MessageTest::text("c1", "m3", MessageTest::minute(3));
    clash.id = "row-m1";
    QTest::newRow("row id of a stored message")
        << Batch{{MessageTest::text("c2", "m2", MessageTest::minute(2)), clash}} << 1 << QStringList{"m3"}
        << QStringList{"\"msgrecord_c1\"", "\"msgrecord_c2\""};

    // Both messages are new and the clash lies inside the batch. List order decides: m4 takes the
    // row id and m5 is left out.
    DBMessageSave first = MessageTest::text("c3", "m4", MessageTest::minute(4));
    DBMessageSave second = MessageTest::text("c3", "m5", MessageTest::minute(5));
    second.id = first.id;
    QTest::newRow("two records, one row id") << Batch{{first, second}} << 1 << QStringList{"m5"}
                                             << QStringList{"\"msgrecord_c1\"", "\"msgrecord_c3\""};

    // The chat id with a space is refused, and with no message id to report the outcome names the
    // row id. No table for the chat is expected either.
    DBMessageSave noId = MessageTest::text("c 4", "", MessageTest::minute(6));
    noId.id = "row-blank";
    QTest::newRow("no message id: named by row id") << Batch{{noId}} << 0 << QStringList{"row-blank"}
                                                    << QStringList{"\"msgrecord_c1\""};

    QTest::newRow("only refused") << Batch{{MessageTest::text("a b", "x1", MessageTest::minute(7))}} << 0
                                  << QStringList{"x1"} << QStringList{"\"msgrecord_c1\""};
}

// One message that cannot be stored is left out, logged and reported; every other message of
// its batch is stored.
void TestMessageSave::mixedBatchStoresWhatItCan()
{
    QFETCH(Batch, batch);
    QFETCH(int, stored);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, tables);

    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));

    // Reads past what the first save logged, so that the search below sees the lines of the save
    // under test alone.
    m_log.newLines();
    MessageBatchOutcome outcome;
    // True is returned only when nothing was skipped. A batch stored in part returns false
    // although its good rows are in the file.
    QCOMPARE(DBMessage::saveMessage(batch.messages, true, &outcome), skipped.isEmpty());
    QCOMPARE(outcome.stored, stored);
    QCOMPARE(outcome.skippedIds, skipped);
    const QStringList logged = m_log.newLinesWith({QStringLiteral("DBMessage::saveMessage"),
                                                   QStringLiteral("ERROR:保存消息失败.msgid=")});
    // One log line is expected for each skipped message, in the order of skippedIds.
    QCOMPARE(logged.size(), skipped.size());
    for (int i = 0; i < skipped.size(); ++i)
        QVERIFY2(logged.at(i).contains("msgid=" + skipped.at(i)), qPrintable(logged.at(i)));
    // The names come back already quoted, so they can be joined into the SQL below as they are.
    // Sorting makes the comparison independent of the order in which they are listed.
    QStringList found = DBMessage::getAllMessageTables();
    found.sort();
    QCOMPARE(found, tables);
    int rowsStored = 0;
    for (const QString& table : found)
        rowsStored += rows("SELECT count(*) FROM " + table).value(0).toInt();
    // The extra one is m1 from the first save: the row with ten good messages ends with 10 + 1 =
    // 11 rows over c1 and c2.
    QCOMPARE(rowsStored, stored + 1);
    // Guards the row id clash: the stored message must not be replaced by the newcomer.
    QCOMPARE(rows("SELECT messageid FROM \"msgrecord_c1\" WHERE id = 'row-m1'"), QStringList{"m1"});
    QCOMPARE(DBTest::integrityCheck(currentMessageDatabase().databaseName()), QStringLiteral("ok"));
}

void TestMessageSave::chatIdsDifferingInCase_data()
{
    QTest::addColumn<QString>("firstId");
    QTest::addColumn<QString>("secondId");
    QTest::addColumn<bool>("sameBatch");
    QTest::addColumn<bool>("reopen");

    QTest::newRow("later batch") << "alice@x" << "Alice@x" << false << false;
    QTest::newRow("same batch") << "alice@x" << "ALICE@X" << true << false;
    QTest::newRow("after reopening") << "Bob@x" << "bob@x" << false << true;
}

// SQLite keeps one table for ids that differ only in letter case; both chats' messages go to
// it, each under its own chat id.
void TestMessageSave::chatIdsDifferingInCase()
{
    QFETCH(QString, firstId);
    QFETCH(QString, secondId);
    QFETCH(bool, sameBatch);
    QFETCH(bool, reopen);

    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    // The minutes differ so that ORDER BY ztime below returns the two chat ids in a fixed order.
    const DBMessageSave first = MessageTest::text(firstId, "m1", MessageTest::minute(1));
    const DBMessageSave second = MessageTest::text(secondId, "m2", MessageTest::minute(2));
    MessageBatchOutcome outcome;
    if (sameBatch) {
        QVERIFY(DBMessage::saveMessage({first, second}, true, &outcome));
    } else {
        QVERIFY(DBMessage::saveMessage({first}, true));
        if (reopen) {
            // After reopening, the second spelling meets a table that is already in the file under
            // the first.
            closeMessageDatabase();
            openMessageDatabase(fx.userFolder());
        }
        QVERIFY(DBMessage::saveMessage({second}, true, &outcome));
    }
    QCOMPARE(outcome.skippedIds, QStringList());
    QCOMPARE(DBMessage::getAllMessageTables().size(), 1);
    const QString table = DBMessage::getAllMessageTables().constFirst();
    QCOMPARE(rows("SELECT unique_jid FROM " + table + " ORDER BY ztime"), (QStringList{firstId, secondId}));
    // The existence check must ignore case as SQLite does, and creating a table that is there
    // under another spelling must succeed.
    QVERIFY(isMessageTableExist(chatMessageTableName(secondId)));
    QVERIFY(DBMessage::createMessageTableByChatUid(chatMessageTableName(secondId), currentMessageDatabase()));
}

// A file that cannot grow takes nothing of the batch, says so for every message, and the
// next batch after room is made is stored whole.
void TestMessageSave::fullFileStoresNothingAndSaysSo()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));
    // With the limit set to the present page count, SQLite can use free space inside the file but
    // cannot add a page.
    const QString pages = rows("PRAGMA page_count").value(0);
    rows("PRAGMA max_page_count = " + pages);

    QList<DBMessageSave> batch = tenGood("c1");
    // Ten short rows might fit into pages already there. A new chat's table and 20000 characters
    // of text cannot, so the batch is sure to hit the limit.
    batch.append(MessageTest::text("c9", "n1", MessageTest::minute(40), QString(20000, QLatin1Char('x'))));
    MessageBatchOutcome outcome;
    QVERIFY(!DBMessage::saveMessage(batch, true, &outcome));
    QCOMPARE(outcome.stored, 0);
    // All eleven are reported, also those that might have fitted, because the batch is undone as a
    // whole.
    QCOMPARE(outcome.skippedIds.size(), batch.size());
    QCOMPARE(rows("SELECT count(*) FROM \"msgrecord_c1\""), QStringList{"1"});
    // The table made for c9 is undone together with the rows.
    QVERIFY(!isMessageTableExist(chatMessageTableName("c9")));

    rows("PRAGMA max_page_count = 1073741823");
    QVERIFY(DBMessage::saveMessage(batch, true, &outcome));
    // All eleven count as new; a row left over from the failed try would have been taken for a
    // duplicate and lowered the number.
    QCOMPARE(outcome.stored, batch.size());
    QCOMPARE(DBTest::integrityCheck(currentMessageDatabase().databaseName()), QStringLiteral("ok"));
}

// Another program holding the file: the save gives up after the short busy wait, reports the
// batch not stored, and stores it once the file is free.
void TestMessageSave::lockedFileDoesNotStallTheSave()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));
    const QString file = currentMessageDatabase().databaseName();

    QProcess locker;
    locker.start(QCoreApplication::applicationFilePath(), {"--lock-child", file});
    QVERIFY(locker.waitForStarted());
    // The save must not start before the child has the lock, so the test waits for its line first.
    QVERIFY(locker.waitForReadyRead(TestWait::scaled(60000)));
    QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));

    // Each wait is the connection's short one, never the driver's default of seconds.
    QVERIFY(currentMessageDatabase().connectOptions().split(QLatin1Char(';')).contains(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DBFiles::kBusyTimeoutMs)));
    // Declared after the fixture and so destroyed before it, which lets the destructor reset the
    // time-out on a connection still open.
    BusyWaits waits;
    QVERIFY(waits.isValid());
    const QList<DBMessageSave> batch = tenGood("c1");
    MessageBatchOutcome outcome;
    QVERIFY(!DBMessage::saveMessage(batch, true, &outcome));
    // At most one busy wait, not one per statement (a write inside a read gets none).
    QVERIFY(waits.take() <= 1);
    QCOMPARE(outcome.stored, 0);
    QCOMPARE(outcome.skippedIds.size(), batch.size());
    // A lone write waits for the lock through the busy handler: once.
    QVERIFY(!DBMessage::updateMessageContent("u1001", "c1", "m1", "edited"));
    // The take() above set the count back to 0, so this one wait belongs to the update alone.
    QCOMPARE(waits.take(), 1);

    // The newline completes the line that the child's fgets waits for; the child then rolls back
    // and exits with 0.
    locker.write("done\n");
    QVERIFY(locker.waitForFinished(TestWait::scaled(60000)));
    QCOMPARE(locker.exitCode(), 0);
    QVERIFY(DBMessage::saveMessage(batch, true, &outcome));
    QCOMPARE(outcome.stored, batch.size());
}

// The fixture alone opens no database. Saving must then return false and reading must give an
// empty list.
void TestMessageSave::nothingOpen()
{
    DBTestFixture fx;
    QVERIFY(!DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));
    QVERIFY(DBMessage::getLastMessageByJid("msgrecord_c1", "u1001", "c1", 0, 20, QString(), 0, true)
                .isEmpty());
}

// The image's sequence is not in the HTML: it comes from the stored message that msgid names.
// After closing, the same HTML must give an empty sequence, so an answer from the earlier call
// must not be reused.
void TestMessageSave::lookupFollowsTheOpenFile()
{
    DBTestFixture fx;
    const QString html = QStringLiteral("<html><body><img src=\"x\" name=\"pic1.png\" fileid=\"f7\" msgid=\"m7\"/></body></html>");
    openMessageDatabase(fx.userFolder());
    DBMessageSave picture = MessageTest::text("c1", "m7", MessageTest::minute(1));
    picture.sequenceId = "42";
    QVERIFY(DBMessage::saveMessage({picture}, true));
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(html, "c1").value("pic1.png").sequence,
             QStringLiteral("42"));
    closeMessageDatabase();
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(html, "c1").value("pic1.png").sequence, QString());
}

// Kills a writing child and then checks its file by path from outside, without opening it as the
// message database. Every batch the child reported must be complete.
void TestMessageSave::killedMidBatch()
{
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--save-child", folder});
    QVERIFY(child.waitForStarted());
    int committed = 0;
    QByteArray pending;
    while (committed < 3 && child.waitForReadyRead(TestWait::scaled(60000))) {
        pending += child.readAllStandardOutput();
        // The whole text is split again on each pass because a line can arrive in pieces. A
        // cut-off "committed 1" of "committed 12" reads as 1, which is too low but never too high.
        for (const QByteArray& line : pending.split('\n')) {
            if (line.startsWith("committed "))
                committed = qMax(committed, line.mid(10).toInt());
        }
    }
    QVERIFY2(committed >= 3, child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(TestWait::scaled(60000)));
    // Shows that the signal ended the child and not its own return after a failed save.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Batches reported between the last read and the kill are still in the pipe and raise the
    // lower bound.
    pending += child.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        if (line.startsWith("committed "))
            committed = qMax(committed, line.mid(10).toInt());
    }

    const QString file = folder + "/localDataNew.db";
    QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    for (int batch = 1; batch <= committed; ++batch) {
        // The dash in the pattern keeps batches apart: b1-% matches b1-7 but not b10-7.
        QCOMPARE(DBTest::sqlite3(file, QStringLiteral("SELECT count(*) FROM \"msgrecord_peer\" WHERE "
                                                      "messageid LIKE 'b%1-%';")
                                           .arg(batch)),
                 QString::number(kChildBatch));
    }
    // A batch in progress at the kill is there whole or not at all.
    const int stored = DBTest::sqlite3(file, "SELECT count(*) FROM \"msgrecord_peer\";").toInt();
    // With 500 rows to a batch, totals of 2000 or 2500 pass while 2137 would show a torn one.
    QCOMPARE(stored % kChildBatch, 0);
    // More than the reported number is fine, as the kill can fall between a commit and its printed
    // line.
    QVERIFY(stored >= committed * kChildBatch);
}

void TestMessageSave::chatIdsNamedLikeIndexes_data()
{
    QTest::addColumn<QString>("firstId");
    QTest::addColumn<QString>("secondId");
    QTest::addColumn<bool>("firstMadeByOldVersion");

    // Chat v@x_index1 needs the table msgrecord_v@x_index1, which is also the name an old file
    // gives to the messageid index of chat v@x.
    QTest::newRow("chat, then its messageid index's name") << "v@x" << "v@x_index1" << false;
    QTest::newRow("index's name, then the chat") << "w@x_index1" << "w@x" << false;
    QTest::newRow("chat, then its time index's name") << "v@x" << "v@x_index_time" << false;
    QTest::newRow("sequence index's name, then the chat") << "w@x_index_sequenceId" << "w@x" << false;
    QTest::newRow("old file: chat, then its index's name") << "v@x" << "v@x_index1" << true;
    QTest::newRow("old file: index's name, then the chat") << "w@x_index_time" << "w@x" << true;
}

// Index names share the name space of tables: a chat named like another chat's index is
// stored, and both chats keep all three indexes, also in a file an older version wrote.
void TestMessageSave::chatIdsNamedLikeIndexes()
{
    QFETCH(QString, firstId);
    QFETCH(QString, secondId);
    QFETCH(bool, firstMadeByOldVersion);

    DBTestFixture fx;
    if (firstMadeByOldVersion) {
        const QString bare = "msgrecord_" + firstId;
        const QString table = "\"" + bare + "\"";
        // Nothing has opened the database yet, so the folder has to be made before the file is
        // built in it.
        QVERIFY(QDir().mkpath(fx.userFolder()));
        QVERIFY(DBTest::buildFile(fx.userFolder() + "/localDataNew.db",
                                  {"CREATE TABLE " + table + messageTableColumns(),
                                   "CREATE INDEX \"" + bare + "_index1\" on " + table + "(messageid)",
                                   "CREATE INDEX \"" + bare + "_index_time\" on " + table + "(ztime)",
                                   "CREATE INDEX \"" + bare + "_index_sequenceId\" on " + table + "(sequenceId)"}));
        openMessageDatabase(fx.userFolder());
    } else {
        openMessageDatabase(fx.userFolder());
        QVERIFY(DBMessage::saveMessage({MessageTest::text(firstId, "m1", MessageTest::minute(1))}, true));
    }
    QVERIFY(DBMessage::saveMessage({MessageTest::text(secondId, "m2", MessageTest::minute(2))}, true));
    // The old table was built without rows. Saving to it only now shows that it still takes
    // messages after the clash was dealt with.
    if (firstMadeByOldVersion)
        QVERIFY(DBMessage::saveMessage({MessageTest::text(firstId, "m1", MessageTest::minute(1))}, true));

    QCOMPARE(DBMessage::getMessageById(firstId, "m1").messageid, QStringLiteral("m1"));
    QCOMPARE(DBMessage::getMessageById(secondId, "m2").messageid, QStringLiteral("m2"));
    for (const QString& chat : {firstId, secondId}) {
        // Compares the indexed columns and not the index names, which may differ after a clash.
        // Origin 'c' keeps only indexes made by CREATE INDEX.
        QCOMPARE(rows("SELECT ii.name FROM pragma_index_list(?) AS il, pragma_index_info(il.name) AS ii "
                      "WHERE il.origin = 'c' "
                      "ORDER BY ii.name",
                      {"msgrecord_" + chat}),
                 (QStringList{"messageid", "sequenceId", "ztime"}));
    }
    QCOMPARE(DBTest::integrityCheck(currentMessageDatabase().databaseName()), QStringLiteral("ok"));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child roles come before qExec, which would read these arguments as its own options.
    if (argc >= 3 && qstrcmp(argv[1], "--save-child") == 0)
        return runSaveChild(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "--lock-child") == 0)
        return runLockChild(QString::fromLocal8Bit(argv[2]));
    TestMessageSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagesave.moc"
