/*
 * Tests reading chat history that is split between a table for each chat and the shared msgrecord
 * table. init() fills chat c1 across both, with one message stored twice, and each test adds the
 * rows it needs on top. The tests then page by time or sequence id, look up single messages, and
 * search across hundreds of chat tables. Expected results spell out which table answers first,
 * when the other one fills up, and how hidden, deleted and shared rows count. Totals in later
 * tests depend on the exact rows that init() writes.
 */
#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <QtTest>

using MessageTest::minute;
using MessageTest::saveLegacy;
using MessageTest::text;

namespace {

// A QMultiMap is walked in ascending key order, so comparing this list checks the order of a page
// as well as its texts.
QStringList contents(const QMultiMap<QString, DBMessageSave>& page)
{
    QStringList list;
    for (const DBMessageSave& m : page)
        list.append(m.content);
    return list;
}

// Both ends are included: range("old", 2, 9) gives the eight texts old2 to old9. A first above
// last gives an empty list.
QStringList range(const QString& prefix, int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

} // namespace

class TestMessageHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void shortPagesDoNotEndHistory();
    void sequencePoint();
    void singleReads();
    void manyChatTables();

private:
    std::unique_ptr<DBTestFixture> m_fx;
};

// Chat c1: minutes 10..21 in its table ("new10".."new21"), minutes 1..9 in msgrecord
// ("old1".."old9"), and "new15" stored in both tables under the same message id.
void TestMessageHistory::init()
{
    // The fixture comes first because the database is opened inside its user folder.
    m_fx = std::make_unique<DBTestFixture>();
    openMessageDatabase(m_fx->userFolder());
    QList<DBMessageSave> fresh;
    for (int i = 10; i <= 21; ++i)
        fresh.append(text("c1", QString("n%1").arg(i), minute(i), QString("new%1").arg(i)));
    QVERIFY(DBMessage::saveMessage(fresh, true));
    QList<DBMessageSave> old;
    for (int i = 1; i <= 9; ++i)
        old.append(text("c1", QString("o%1").arg(i), minute(i), QString("old%1").arg(i)));
    // The list starts at minute 10, so index 5 is minute 15, message n15 with the text new15.
    DBMessageSave both = fresh.at(5);
    // Only the row id changes. The message id stays n15, which is what lets a read recognise the
    // two rows as one message.
    both.id = "legacy-copy";
    old.append(both);
    // msgrecord now holds ten rows, nine old ones and the copy, beside twelve in the chat table.
    // manyChatTables() counts on these numbers.
    QVERIFY(saveLegacy(old));
}

void TestMessageHistory::cleanup()
{
    m_fx.reset();
}

// The start time itself is left out in both directions. Reading newer from minute 8 gives new10 to
// new13 and passes over old9, although minute 9 is nearer, because the chat table alone already
// fills the four places.
void TestMessageHistory::pages_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("older");
    QTest::addColumn<QStringList>("expected"); // ascending

    // The chat table supplies 12 of the 20 rows and msgrecord the newest 8 others, old2 to old9.
    // Its copy of new15 must not use up a place, or old2 would be missing.
    QTest::newRow("older: chat table, then msgrecord for the rest")
        << minute(30) << 20 << true << range("old", 2, 9) + range("new", 10, 21);
    // There are 22 stored rows but 21 distinct messages, so the page ends below its limit of 50.
    QTest::newRow("older: all of it, the shared message once")
        << minute(30) << 50 << true << range("old", 1, 9) + range("new", 10, 21);
    QTest::newRow("older: before a point") << minute(12) << 3 << true << QStringList{"old9", "new10", "new11"};
    // The chat table answers first; msgrecord only fills what it lacks.
    QTest::newRow("newer: after a point") << minute(8) << 4 << false << range("new", 10, 13);
    // Four are asked for, but the chat table has only minutes 20 and 21 after the point, and the
    // latest row in msgrecord is at minute 15.
    QTest::newRow("newer: chat table short") << minute(19) << 4 << false
                                             << QStringList{"new20", "new21"};
    QTest::newRow("newer: past the end") << minute(21) << 5 << false << QStringList{};
}

void TestMessageHistory::pages()
{
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(bool, older);
    QFETCH(QStringList, expected);
    // Pages by start time, with 0 as the sequence point; sequencePoint() does the opposite and
    // leaves the time empty.
    const auto page = DBMessage::getLastMessageByJid("msgrecord_c1", "u1001", "c1", 0, count, start,
                                                     0, older);
    QCOMPARE(contents(page), expected);
    // Rows from msgrecord name the chat by its bare id.
    for (const DBMessageSave& m : page)
        QCOMPARE(m.unique_jid, QStringLiteral("c1"));
}

// Checks that rows left out of a page do not use up its places, and how msgrecord is used at the
// edges. In the oldest-first read msgrecord supplies ten rows, old1 to old9 and its copy of new15,
// so just two of the twelve places are left, for new10 and new11. With no usable chat table, the
// copy of new15 is the newest row there is.
void TestMessageHistory::shortPagesDoNotEndHistory()
{
    // Rows that cannot be shown sit right before the point: empty texts and deleted ones.
    QList<DBMessageSave> hidden;
    for (int i = 22; i <= 25; ++i)
        hidden.append(text("c1", QString("e%1").arg(i), minute(i), QString()));
    DBMessageSave deleted = text("c1", "d26", minute(26), "gone");
    deleted.readed = 3;
    hidden.append(deleted);
    QVERIFY(DBMessage::saveMessage(hidden, true));

    // Five hidden rows lie between the point and minute 21. A read that took the nearest three
    // rows and filtered afterwards would return nothing, which a caller could take for the end of
    // the history.
    QCOMPARE(contents(DBMessage::getLastMessageByJid("\"msgrecord_c1\"", "u1001", "c1", 0, 3,
                                                     minute(30), 0, true)),
             (QStringList{"new19", "new20", "new21"}));
    // Oldest first: msgrecord leads, the chat table fills up.
    QCOMPARE(contents(DBMessage::getEarliestMessageByJid("msgrecord_c1", "u1001", "c1", 0, 12,
                                                         minute(0), 0)),
             (range("old", 1, 9) + QStringList{"new10", "new11", "new15"}));
    // No chat table: msgrecord alone.
    QCOMPARE(contents(DBMessage::getLastMessageByJid("msgrecord_none", "u1001", "c1", 0, 2,
                                                     minute(30), 0, true)),
             (QStringList{"old9", "new15"}));
    // A name that is no chat table reads msgrecord only, never the named table.
    QCOMPARE(contents(DBMessage::getLastMessageByJid("msgrecord; DROP TABLE msgrecord", "u1001",
                                                     "c1", 0, 1, minute(30), 0, true)),
             QStringList{"new15"});
}

// Pages around sequence id 410 with no start time, so only the number bounds the page. The limit
// of 10 is above the four rows stored, so it plays no part.
void TestMessageHistory::sequencePoint()
{
    QList<DBMessageSave> numbered;
    for (int i = 40; i <= 42; ++i) {
        DBMessageSave m = text("c2", QString("s%1").arg(i), minute(i), QString("seq%1").arg(i));
        m.sequenceId = QString::number(i * 10); // 400, 410, 420
        numbered.append(m);
    }
    numbered.append(text("c2", "plain", minute(43), "unnumbered"));
    QVERIFY(DBMessage::saveMessage(numbered, true));

    // Rows without a sequence id match on both sides of the point.
    QCOMPARE(contents(DBMessage::getLastMessageByJid("msgrecord_c2", "u1001", "c2", 410, 10,
                                                     QString(), 0, true)),
             (QStringList{"seq40", "seq41", "unnumbered"}));
    // The point belongs to the older side: seq41, which has id 410, is in the page above and not
    // in this one.
    QCOMPARE(contents(DBMessage::getLastMessageByJid("msgrecord_c2", "u1001", "c2", 410, 10,
                                                     QString(), 0, false)),
             (QStringList{"seq42", "unnumbered"}));
    // The bounds must be compared as numbers. As text, "400" sorts before "90" and both ids would
    // drop out; as numbers, 400 and 410 lie within 90 to 415 and 420 does not.
    QCOMPARE(DBMessage::getLocalSequenceIds("u1001", "c2", 90, 415), (QStringList{"400", "410"}));
}

// Chat c3 has one live message in msgrecord and one deleted message in its own table. Each lookup
// treats that pair in its own way, and the checks below pin down which ones see the deleted row
// and which fall back to msgrecord.
void TestMessageHistory::singleReads()
{
    DBMessageSave legacy = text("c3", "L1", minute(1), "legacy");
    legacy.sequenceId = "9";
    legacy.burnFlag = "T";
    legacy.atlist = "u7";
    QVERIFY(saveLegacy({legacy}));
    DBMessageSave current = text("c3", "C1", minute(2), "current");
    current.sequenceId = "10";
    current.readed = 3;
    QVERIFY(DBMessage::saveMessage({current}, true));

    // The chat table holds only a deleted message: no last message, msgrecord not asked.
    QCOMPARE(DBMessage::getLastMessage("u1001", "c3").messageId, QString());
    QCOMPARE(DBMessage::getLastMessage("u1001", "c1").content, QStringLiteral("new21"));
    // Unlike getLastMessage(), this does reach msgrecord: it gives the time of the legacy message,
    // not that of the deleted one at minute 2.
    QCOMPARE(DBMessage::getLastMessageTime("u1001", "c3"), minute(1));
    QVERIFY(DBMessage::isBurnMessage("u1001", "c3", "9"));
    QVERIFY(!DBMessage::isBurnMessage("u1001", "c3", "10"));
    QCOMPARE(DBMessage::getAtList("u1001", "c3", "9"), QStringLiteral("u7"));
    // A lookup by sequence id still finds the deleted message.
    QCOMPARE(DBMessage::getMessageBySequence("u1001", "c3", 10).content, QStringLiteral("current"));
    QCOMPARE(DBMessage::getMessageBySequence("u1001", "c3", 9).content, QStringLiteral("legacy"));
    QVERIFY(DBMessage::isMessageExist("c3", "C1", true));
    QVERIFY(!DBMessage::isMessageExist("c3", "", false));
    QVERIFY(!DBMessage::bExistPreOrNextMessage("u1001", "c3", minute(1), true, 0));
    QVERIFY(DBMessage::bExistPreOrNextMessage("u1001", "c3", minute(2), false, 0));
    // Days are not merged: c3 has one message in each table on the same day, so the day comes back
    // twice.
    QCOMPARE(DBMessage::getDaysWithMessage("u1001", "c3", "2024-05", 0),
             (QStringList{"2024-05-01", "2024-05-01"}));
    QCOMPARE(DBMessage::getFirstMessageOfDay("u1001", "c3", "2024-05-01").content,
             QStringLiteral("legacy"));
    QCOMPARE(DBMessage::getMessagesOfChats("u1001", {"c3"}).size(), 1);
}

// Gives each of 450 messages a chat of its own, so lookups without a chat id and reads of
// everything have to cover hundreds of tables and msgrecord as well.
void TestMessageHistory::manyChatTables()
{
    QList<DBMessageSave> batch;
    // Minutes wrap at 60, so seven or eight of these messages share each time and time alone
    // cannot settle their order.
    for (int i = 0; i < 450; ++i)
        batch.append(text(QString("chat%1").arg(i), QString("x%1").arg(i), minute(i % 60),
                          QString("body%1").arg(i)));
    QVERIFY(DBMessage::saveMessage(batch, true));
    // The 450 new tables and the one that init() made for c1.
    QCOMPARE(DBMessage::getAllMessageTables().size(), 451);

    // This row is in the last chat added and the next one is in msgrecord, so a search that
    // stopped early or skipped the shared table would fail.
    QCOMPARE(DBMessage::getMessageByDbId("row-x449").content, QStringLiteral("body449"));
    QCOMPARE(DBMessage::getMessageByDbId("row-o3").content, QStringLiteral("old3"));
    QCOMPARE(DBMessage::getMessageByDbId("row-none").id, QString());
    QCOMPARE(DBMessage::findMessageById("x300").unique_jid, QStringLiteral("chat300"));

    // The rows in msgrecord, in c1's table and in the new tables, 472 in all. The message stored
    // twice counts twice here, unlike in a page.
    const qint64 total = 10 + 12 + 450;
    QCOMPARE(DBMessage::getAllMessageCount(), total);
    const QList<DBMessageSave> all = DBMessage::getAllMessage(QString(), 0, true);
    QCOMPARE(all.size(), int(total));
    const QList<DBMessageSave> tail = DBMessage::getAllMessage(QString(), 460, false);
    QCOMPARE(tail.size(), 12);
    // Skipping 460 of 472 rows leaves 12. They must be the same rows that end the full list, so
    // the order has to repeat between calls even where times are equal.
    QCOMPARE(tail.first().id, all.at(460).id);
    QCOMPARE(tail.last().id, all.last().id);
}

QTEST_GUILESS_MAIN(TestMessageHistory)
#include "tst_messagehistory.moc"
