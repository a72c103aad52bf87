/*
 * Checks the calls that change, mark, burn and remove stored messages by running them against a
 * real SQLite database and reading columns back with plain SQL. init() builds a fresh database
 * before each test and each data row: chat c1 has its own table with a1 to a4, while a5 sits in
 * the common msgrecord table, so a test can tell which of the two a call reaches. Data rows carry
 * their call as a lambda, which runs once init() has opened the database. Two tests go below SQL
 * and search the bytes on disk for burnt text.
 */
#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/DBMessage.h"
#include "db/MessageDatabase.h"

#include <QtTest>

using MessageTest::minute;
using MessageTest::saveLegacy;
using MessageTest::text;

namespace {

// Table, column and condition are pasted into the SQL as they stand, so column may be a whole
// expression and where may end in ORDER BY; message ids go through bound. Several rows come back
// joined by commas, and no row gives an empty string, the same as one empty value.
QString value(const QString& table, const QString& column, const QString& where,
              const QVariantList& bound = {})
{
    const QStringList values = DBTest::column(
        currentMessageDatabase(), "SELECT " + column + " FROM " + table + " WHERE " + where, bound);
    return values.join(QLatin1Char(','));
}

// The table name is fixed to chat c1, so rows of another chat need value() directly.
QString chatValue(const QString& column, const QString& messageId)
{
    return value("\"msgrecord_c1\"", column, "messageid = ?", {messageId});
}

// Filters on the message id alone, not on the chat, so ids put into msgrecord must be distinct for
// this to return one value.
QString legacyValue(const QString& column, const QString& messageId)
{
    return value("msgrecord", column, "messageid = ?", {messageId});
}

// time must stop at the seconds, because the milliseconds are added here. true_content repeats
// content, which gives the burn tests two columns that hold the same text and must both be
// emptied.
DBMessageSave numbered(const QString& chatId, const QString& messageId, int sequence,
                       const QString& time)
{
    DBMessageSave m = text(chatId, messageId, time + ".000", "body " + messageId);
    m.true_content = m.content;
    m.sequenceId = QString::number(sequence);
    return m;
}

QStringList ids(const QVector<DBMessageSave>& rows)
{
    QStringList list;
    for (const DBMessageSave& m : rows)
        list.append(m.messageid);
    return list;
}

// Values of a QMultiMap come out in ascending key order, so the list shows the order of the map's
// keys and not that of insertion.
QStringList ids(const QMultiMap<QString, DBMessageSave>& rows)
{
    return ids(QVector<DBMessageSave>::fromList(rows.values()));
}

using Update = std::function<bool()>;

} // namespace

// Lets QtTest keep a std::function in a data column and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Update)

class TestMessageUpdates : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each data row too, so changes made by one row are
    // not seen by the next.
    void init();
    void cleanup();
    void updates_data();
    void updates();
    void rangeReadKeepsDeletedMark();
    void deleteSelections_data();
    void deleteSelections();
    void windowStartOfAShortMonth();
    void deletingByIdAndRange();
    void burnedAndRecalledRows();
    void burntTextLeavesTheFile_data();
    void burntTextLeavesTheFile();
    void burnBesideAReaderSaysSo();

private:
    std::unique_ptr<DBTestFixture> m_fx;
};

// Chat c1 in its table: a1..a4 with sequences 1..4; a5 only in msgrecord (sequence 5).
void TestMessageUpdates::init()
{
    m_fx = std::make_unique<DBTestFixture>();
    openMessageDatabase(m_fx->userFolder());
    QList<DBMessageSave> rows;
    // left(19) cuts the time after the seconds, since numbered() adds its own milliseconds.
    for (int n = 1; n <= 4; ++n)
        rows.append(numbered("c1", QString("a%1").arg(n), n, minute(n).left(19)));
    // Makes a3 the message of type 4, the one the video rows of updates_data() address.
    rows[2].message_type = 4;
    QVERIFY(DBMessage::saveMessage(rows, true));
    QVERIFY(saveLegacy({numbered("c1", "a5", 5, minute(5).left(19))}));
}

void TestMessageUpdates::cleanup()
{
    // A clock set by a test is not tied to the fixture and would stay for the tests that follow.
    // Clearing it here also covers a test that left early on a failed comparison.
    DBMessage::setClock(nullptr);
    m_fx.reset();
}

void TestMessageUpdates::updates_data()
{
    // QtTest runs this function before init(), when this test's database is not open yet. Whatever
    // touches the database therefore belongs inside the lambdas.
    QTest::addColumn<Update>("update");
    QTest::addColumn<bool>("result");
    // An SQL expression, often several columns joined with ||. One NULL operand would turn the
    // whole result into NULL, so an expected "|4" also says that the first column holds an empty
    // string.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("read mark") << Update([] { return DBMessage::updateMessageReadedBySequence("u1001", "c1", "2"); })
                               << true << "readed" << "a2" << "1";
    // A sequence that is not a number is reported as false, and a2 stays at 0.
    QTest::newRow("read mark, not a number") << Update([] { return DBMessage::updateMessageReadedBySequence("u1001", "c1", "2 OR 1=1"); })
                                             << false << "readed" << "a2" << "0";
    // Chat c9 has no table: the call fails, and the row with the same sequence in c1 keeps its
    // value.
    QTest::newRow("read mark, no chat table") << Update([] { return DBMessage::updateMessageReadedBySequence("u1001", "c9", "2"); })
                                              << false << "readed" << "a2" << "0";
    // One timestamp fills two columns: time stops at the seconds, ztime keeps the .123. The
    // sequence moves from 1 to 77 in the same call, so the row is looked up by message id.
    QTest::newRow("send success") << Update([] { return DBMessage::updateMessageSendSuccess("u1001", "c1", "a1", "77", "2019-05-06 07:08:09.123"); })
                                  << true << "msgStatus || '|' || sequenceId || '|' || time || '|' || ztime" << "a1"
                                  << "receive|77|2019-05-06 07:08:09|2019-05-06 07:08:09.123";
    QTest::newRow("send success without milliseconds") << Update([] { return DBMessage::updateMessageSendSuccess("u1001", "c1", "a1", "77", "2019-05-06 07:08:09"); })
                                                       << true << "time || '|' || ztime" << "a1" << "|2019-05-06 07:08:09";
    QTest::newRow("status by sequence") << Update([] { return DBMessage::updateMessageStatus("u1001", "c1", "2", "it's sent"); })
                                        << true << "msgStatus" << "a2" << "it's sent";
    QTest::newRow("content keeps apostrophes") << Update([] { return DBMessage::updateMessageContent("u1001", "c1", "a2", "don't"); })
                                               << true << "content" << "a2" << "don't";
    QTest::newRow("sequence by message id") << Update([] { return DBMessage::updateMessageSequenceByMessageId("u1001", "c1", "a2", "20"); })
                                            << true << "sequenceId" << "a2" << "20";
    // With the last flag false, extension3 becomes 4 for a received file and 6 for one that was
    // not, whether or not a path is given. The path itself goes to extension1.
    QTest::newRow("file received, no path") << Update([] { return DBMessage::updateFileMsgRecevieStatus("c1", "a1", true, QString(), false); })
                                            << true << "extension1 || '|' || extension3" << "a1" << "|4";
    QTest::newRow("file not received, with path") << Update([] { return DBMessage::updateFileMsgRecevieStatus("c1", "a1", false, "/tmp/f.txt", false); })
                                                  << true << "extension1 || '|' || extension3" << "a1" << "/tmp/f.txt|6";
    // With the last flag true the path is what counts: without one the call returns false and both
    // columns stay empty, and with one extension1 is filled while extension3 is still left alone.
    QTest::newRow("forwarded file without path") << Update([] { return DBMessage::updateFileMsgRecevieStatus("c1", "a1", true, QString(), true); })
                                                 << false << "extension1 || '|' || extension3" << "a1" << "|";
    QTest::newRow("forwarded file with path") << Update([] { return DBMessage::updateFileMsgRecevieStatus("c1", "a1", true, "/tmp/g", true); })
                                              << true << "extension1 || '|' || extension3" << "a1" << "/tmp/g|";
    QTest::newRow("video fields") << Update([] {
        DBMessageSave m = text("c1", "a3", QString());
        m.message_type = 4; m.mediaExt1 = "v.mp4"; m.videoExt2 = "12"; m.fileExt3 = "4";
        return DBMessage::updataVideoMessage(m); })
                                  << true << "extension1 || '|' || extension2 || '|' || extension3" << "a3" << "v.mp4|12|4";
    // The stored a3 is of type 4, but the type in the argument decides: 5 is turned away and
    // extension1 stays empty.
    QTest::newRow("not a video: reported, nothing written") << Update([] {
        DBMessageSave m = text("c1", "a3", QString());
        m.message_type = 5; m.mediaExt1 = "v.mp4";
        return DBMessage::updataVideoMessage(m); })
                                                            << false << "extension1" << "a3" << "";
    QTest::newRow("cloud file, chat table") << Update([] { return DBMessage::updateCloudFileMessageStatus("notice", "u1001", "c1", 2); })
                                            << true << "atlist" << "a2" << "notice";
    QTest::newRow("group read count") << Update([] { return DBMessage::updateMucMessageAtReadCount("u1001", "c1", 2, 7); })
                                      << true << "extension2" << "a2" << "7";
    // SQLite does not enforce a declared column length, so the longer JSON comes back whole and
    // not cut.
    QTest::newRow("service data longer than the column") << Update([] { return DBMessage::updateServiceDataJsonString("u1001", "c1", 2, "{\"k\":\"a value of some length\"}"); })
                                                         << true << "extension3" << "a2" << "{\"k\":\"a value of some length\"}";
    QTest::newRow("validation") << Update([] { return DBMessage::updateValidateMessageStatus("u1001", "c1", 2, "ok", "auditor"); })
                                << true << "extension1 || '|' || extension3" << "a2" << "ok|auditor";
    // The call gets no message id, only the value r9, so r9 is first written to videoRotate of a4
    // to give it a row to find.
    QTest::newRow("service apply") << Update([] {
        DBSql::exec(currentMessageDatabase(), "UPDATE \"msgrecord_c1\" SET videoRotate = 'r9' WHERE messageid = 'a4'");
        return DBMessage::updateISrvApplyStatus("c1", "r9", "agreed"); })
                                   << true << "msgStatus" << "a4" << "agreed";
}

void TestMessageUpdates::updates()
{
    QFETCH(Update, update);
    QFETCH(bool, result);
    QFETCH(QString, column);
    QFETCH(QString, messageId);
    QFETCH(QString, expected);
    // The column is compared after a false result as well, which shows that a refused update left
    // the row as it was.
    QCOMPARE(update(), result);
    QCOMPARE(chatValue(column, messageId), expected);
    // Only the cloud-file notice reaches a message kept in msgrecord alone.
    QCOMPARE(legacyValue("readed || msgStatus || content || atlist", "a5"),
             QStringLiteral("0body a5"));
}

// A row marked 3 counts as deleted, and marking a range as read must not bring it back.
void TestMessageUpdates::rangeReadKeepsDeletedMark()
{
    // Takes row ids ("row-a2"), not message ids ("a2").
    QVERIFY(DBMessage::delMessageByFrdAndId("u1001", "c1", {"row-a2"}));
    QVERIFY(DBMessage::updateMessagesReaded("u1001", "c1", 1, 3));
    // Both ends of 1 to 3 belong to the range: a1 and a3 turn 1, a2 keeps its 3, and a4 lies
    // outside. The condition "1" is true for each row and is there to carry the ORDER BY.
    QCOMPARE(value("\"msgrecord_c1\"", "readed", "1 ORDER BY sequenceId"), QStringLiteral("1,3,1,0"));
    // A reversed range is not an error: it holds no message, so the call succeeds and a4 stays at
    // 0.
    QVERIFY(DBMessage::updateMessagesReaded("u1001", "c1", 4, 3));
    QCOMPARE(chatValue("readed", "a4"), QStringLiteral("0"));

    // Friend requests: every message carrying the request id.
    DBSql::exec(currentMessageDatabase(), "UPDATE \"msgrecord_c1\" SET extension2 = 'q1' WHERE sequenceId <= 2");
    QVERIFY(DBMessage::updateAddFriendMessageStatus("u1001", "c1", "q1", "accepted"));
    // a2 still carries the deleted mark from above and takes the new status too.
    QCOMPARE(value("\"msgrecord_c1\"", "extension1", "extension2 = 'q1'"), QStringLiteral("accepted,accepted"));

    // Sequence 5 belongs to a5, which has no row in the chat table, so the notice has to land in
    // msgrecord.
    QVERIFY(DBMessage::updateCloudFileMessageStatus("moved", "u1001", "c1", 5));
    QCOMPARE(legacyValue("atlist", "a5"), QStringLiteral("moved"));
}

// The clock stands at 2024-05-31 10:00; rows of chat c7 at the times of each id.
void TestMessageUpdates::deleteSelections_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("kept");

    const QStringList all{"apr29", "apr30", "may23", "may24", "may31", "jun01", "jun02"};
    QTest::newRow("0: whole chat") << 0 << "" << "" << true << QStringList{};
    // Seven days before May 31 is May 24, counted from 00:00:00: may24 goes, and may23, one second
    // earlier, stays. The window ends one day after the clock, at June 1 10:00:00 inclusive, so
    // jun01 goes and jun02, a second later, stays.
    QTest::newRow("1: week from midnight, midnight included")
        << 1 << "" << "" << true << QStringList{"apr29", "apr30", "may23", "jun02"};
    // One month back from May 31 gives April 30 at midnight, so apr30 goes and apr29, one second
    // earlier, stays.
    QTest::newRow("2: month") << 2 << "" << "" << true << QStringList{"apr29", "jun02"};
    QTest::newRow("3: three months") << 3 << "" << "" << true << QStringList{"jun02"};
    // Here the window is exactly what the caller passed, without the extra day at the end: may23
    // and may24 go, and jun01 stays.
    QTest::newRow("4: caller's window")
        << 4 << "2024-05-23 00:00:00" << "2024-05-24 23:59:59" << true
        << QStringList{"apr29", "apr30", "may31", "jun01", "jun02"};
    // Without both times there is no window: nothing is marked, yet the call succeeds, unlike the
    // unknown selections below.
    QTest::newRow("4: empty window") << 4 << "" << "" << true << all;
    QTest::newRow("5: unknown, nothing") << 5 << "" << "" << false << all;
    QTest::newRow("-1: unknown, nothing") << -1 << "" << "" << false << all;
}

void TestMessageUpdates::deleteSelections()
{
    QFETCH(int, selection);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, result);
    QFETCH(QStringList, kept);

    DBMessage::setClock([] { return QDateTime(QDate(2024, 5, 31), QTime(10, 0)); });
    const QList<QPair<QString, QString>> times{
        {"apr29", "2024-04-29 23:59:59"}, {"apr30", "2024-04-30 00:00:00"},
        {"may23", "2024-05-23 23:59:59"}, {"may24", "2024-05-24 00:00:00"},
        {"may31", "2024-05-31 09:00:00"}, {"jun01", "2024-06-01 10:00:00"},
        {"jun02", "2024-06-01 10:00:01"}};
    QList<DBMessageSave> rows;
    QList<DBMessageSave> legacy;
    int sequence = 0;
    for (const auto& t : times) {
        // The sequence goes up here, and the copy for msgrecord reuses the new value, so both
        // tables hold the same seven ids in the same order.
        rows.append(numbered("c7", t.first, ++sequence, t.second));
        DBMessageSave old = numbered("c7", t.first, sequence, t.second);
        // The prefix sets these rows apart from a5, which init() also put into msgrecord and which
        // would otherwise turn up among the kept ids.
        old.id = "old-" + t.first;
        legacy.append(old);
    }
    QVERIFY(DBMessage::saveMessage(rows, true));
    QVERIFY(saveLegacy(legacy));

    QCOMPARE(DBMessage::delMessageByFriend("u1001", "c7", selection, start, end), result);
    // Deleting a chat's messages sets readed to 3 and leaves the rows in place, so the kept ones
    // are those with another value. For the whole chat both sides are empty strings.
    QCOMPARE(value("\"msgrecord_c7\"", "messageid", "readed != 3 ORDER BY sequenceId"),
             kept.join(','));
    QCOMPARE(value("msgrecord", "messageid", "readed != 3 AND id LIKE 'old-%' ORDER BY sequenceId"),
             kept.join(','));
    // Other chats are untouched.
    QCOMPARE(value("\"msgrecord_c1\"", "count(1)", "readed = 3"), QStringLiteral("0"));
}

void TestMessageUpdates::windowStartOfAShortMonth()
{
    // One second before midnight shows that the start is taken from the date, not from the time of
    // day.
    DBMessage::setClock([] { return QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)); });
    // April has no 31st, so the day falls back to the 30th.
    QCOMPARE(DBMessage::getStartTimeBySelection(2), QStringLiteral("2024-04-30 00:00:00.000"));
    QCOMPARE(DBMessage::getStartTimeBySelection(1), QStringLiteral("2024-05-24 00:00:00.000"));
    // Selections 0 and 4 have no start of their own: one takes the whole chat, the other the
    // caller's times.
    QCOMPARE(DBMessage::getStartTimeBySelection(0), QString());
    QCOMPARE(DBMessage::getStartTimeBySelection(4), QString());
}

void TestMessageUpdates::deletingByIdAndRange()
{
    QVERIFY(saveLegacy({numbered("c1", "it's", 6, minute(6).left(19))}));
    // An id with an apostrophe is just an id.
    QVERIFY(DBMessage::delMessageByFrdAndId("u1001", "c1", {"row-it's", "row-a1"}));
    // One list of row ids named a row in each table, and both were marked.
    QCOMPARE(legacyValue("readed", "it's"), QStringLiteral("3"));
    QCOMPARE(chatValue("readed", "a1"), QStringLiteral("3"));

    // The reversed range 3 to 2 removes nothing; the count of 4 includes a1, which is marked but
    // still there.
    QVERIFY(DBMessage::deleteLocalMessages("u1001", "c1", 3, 2));
    QCOMPARE(value("\"msgrecord_c1\"", "count(1)", "1"), QStringLiteral("4"));
    // Unlike the marking calls, this one removes rows. The range spans both tables: a4 leaves the
    // chat table and a5 leaves msgrecord, while the marked a1 is still listed.
    QVERIFY(DBMessage::deleteLocalMessages("u1001", "c1", 4, 5));
    QCOMPARE(value("\"msgrecord_c1\"", "messageid", "1 ORDER BY sequenceId"), QStringLiteral("a1,a2,a3"));
    QCOMPARE(legacyValue("count(1)", "a5"), QStringLiteral("0"));
    QVERIFY(DBMessage::deleteLocalMessageByDbIds("u1001", "c1", {"row-a2", "row-it's"}));
    QCOMPARE(value("\"msgrecord_c1\"", "messageid", "1 ORDER BY sequenceId"), QStringLiteral("a1,a3"));
    QCOMPARE(legacyValue("count(1)", "it's"), QStringLiteral("0"));

    // Whole chats at once, rows already marked included.
    QVERIFY(DBMessage::delMessageByGroup("u1001", {"c1", "c9"}));
    // a1 was marked before and a3 is marked now, so a single distinct value remains. Chat c9 in
    // the list has no table and does not make the call fail.
    QCOMPARE(value("\"msgrecord_c1\"", "DISTINCT readed", "1"), QStringLiteral("3"));
}

void TestMessageUpdates::burnedAndRecalledRows()
{
    // Three ways to name a message: by id, by a sequence kept in msgrecord, and by a range of one.
    QVERIFY(DBMessage::burnMessage("u1001", "c1", "a1"));
    QVERIFY(DBMessage::burnMessageBySequence("u1001", "c1", "5"));
    QVERIFY(DBMessage::burnMessagesBySequence("u1001", "c1", 2, 2));
    // A burn uses the same readed value as a deletion; msgStatus tells the two apart.
    QCOMPARE(chatValue("readed || msgStatus", "a1"), QStringLiteral("3burn"));
    QCOMPARE(legacyValue("readed || msgStatus", "a5"), QStringLiteral("3burn"));
    // Gone from pages and searches, in both tables.
    const auto page = DBMessage::getLastMessageByJid("msgrecord_c1", "u1001", "c1", 0, 20,
                                                     minute(60), 0, true);
    QCOMPARE(ids(page), (QStringList{"a3", "a4"}));
    QCOMPARE(ids(DBMessage::getMessageByKeyWordAndJid("u1001", "c1", "body", 0)),
             (QStringList{"a3", "a4"}));
    QCOMPARE(ids(DBMessage::getMessageByKeyWord("u1001", "body", 0)), (QStringList{"a3", "a4"}));

    // The shown content is replaced while the original text moves to true_content; the second call
    // below then empties that copy and keeps the replacement.
    QVERIFY(DBMessage::recallMessageBySequence("u1001", "c1", 3, "recalled", "the text"));
    QCOMPARE(chatValue("content || '|' || true_content || '|' || message_type || '|' || msgStatus", "a3"),
             QStringLiteral("recalled|the text|41|recall"));
    QVERIFY(DBMessage::recallMessageBySequenceTrue("u1001", "c1", 3));
    QCOMPARE(chatValue("content || '|' || true_content || '|' || extension1 || '|' || message_type", "a3"),
             QStringLiteral("recalled|||41"));
    // A recalled text is no longer found.
    QCOMPARE(ids(DBMessage::getMessageByKeyWordAndJid("u1001", "c1", "body a3", 0)), QStringList{});
}

// Another reader keeps the old pages in the -wal: the burn is marked, but not reported done
// while its text is still on disk; once the reader goes, the next burn takes it away.
void TestMessageUpdates::burnBesideAReaderSaysSo()
{
    const QString file = currentMessageDatabase().databaseName();
    const QString name = QStringLiteral("other-reader");
    {
        // A named connection of its own leaves the one under test alone. The block around it ends
        // the life of the connection and query objects, which Qt requires before removeDatabase().
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        reader.setDatabaseName(file);
        QVERIFY(reader.open());
        QVERIFY(reader.transaction());
        QSqlQuery read(reader);
        // Beginning a transaction in SQLite does not yet fix what it sees; the first read does.
        // Without this query the reader would not hold the old pages back.
        QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM msgrecord")) && read.next());
        QVERIFY(!DBMessage::burnMessage("u1001", "c1", "a1"));
        QCOMPARE(chatValue("readed || msgStatus", "a1"), QStringLiteral("3burn"));
        // Finishes the SELECT before the rollback, so that no open statement keeps the read lock.
        read.clear();
        reader.rollback();
        reader.close();
    }
    QSqlDatabase::removeDatabase(name);
    // a1 already carries the mark, but the call must still do the cleaning that the reader
    // prevented, and only then return true.
    QVERIFY(DBMessage::burnMessage("u1001", "c1", "a1"));
    QVERIFY(!DBTest::bytesOnDisk(file).contains("body a1"));
}

void TestMessageUpdates::burntTextLeavesTheFile_data()
{
    QTest::addColumn<Update>("burn");
    QTest::addColumn<QStringList>("burnt");

    QTest::newRow("by message id") << Update([] { return DBMessage::burnMessage("u1001", "c1", "a1"); })
                                   << QStringList{"a1"};
    QTest::newRow("by sequence, older table") << Update([] { return DBMessage::burnMessageBySequence("u1001", "c1", "5"); })
                                              << QStringList{"a5"};
    QTest::newRow("by range") << Update([] { return DBMessage::burnMessagesBySequence("u1001", "c1", 2, 3); })
                              << QStringList{"a2", "a3"};
    // The first call keeps "body a3" in true_content, so the second has something to remove. The
    // row's name matters: the test looks for the word "recalled" at its start.
    QTest::newRow("recalled, then recalled for good") << Update([] {
        return DBMessage::recallMessageBySequence("u1001", "c1", 3, "recalled", "body a3")
            && DBMessage::recallMessageBySequenceTrue("u1001", "c1", 3);
    }) << QStringList{"a3"};
}

// What is burnt cannot be read back from the file by anyone: the text columns are emptied
// with the mark, and the freed bytes are overwritten.
void TestMessageUpdates::burntTextLeavesTheFile()
{
    QFETCH(Update, burn);
    QFETCH(QStringList, burnt);

    // Taken while the database is open, because the file is read again after the close.
    const QString file = currentMessageDatabase().databaseName();
    // Into the file itself first, as an older session would have left it.
    closeMessageDatabase();
    openMessageDatabase(m_fx->userFolder());
    QVERIFY(burn());
    // Read while the file is open: the text must not wait for a clean close.
    const QByteArray whileOpen = DBTest::bytesOnDisk(file);
    // a4 is not burnt in these rows. Finding its text shows that bodies are readable in these
    // bytes; otherwise the missing ones would prove nothing.
    QVERIFY(whileOpen.contains("body a4"));
    for (const QString& id : burnt)
        QVERIFY2(!whileOpen.contains(("body " + id).toUtf8()), qPrintable(id));
    closeMessageDatabase();

    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.contains("body a4"));
    for (const QString& id : burnt) {
        // a5 is the one burnt message that lives in msgrecord.
        const QString table = id == "a5" ? QStringLiteral("msgrecord") : QStringLiteral("\"msgrecord_c1\"");
        const bool recalled = QByteArray(QTest::currentDataTag()).startsWith("recalled");
        // A burnt row reads 3, then two empty texts: "3||". A recalled row keeps its replacement
        // text and has an empty true_content: "recalled|"; its readed value is left out of the
        // query.
        QCOMPARE(DBTest::sqlite3(file, "SELECT " + QString(recalled ? "" : "readed || '|' || ")
                                           + "content || '|' || true_content FROM " + table
                                           + " WHERE messageid = '" + id + "';"),
                 recalled ? QStringLiteral("recalled|") : QStringLiteral("3||"));
        QVERIFY2(!bytes.contains(("body " + id).toUtf8()), qPrintable(id));
    }
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMessageUpdates)
#include "tst_messageupdates.moc"
