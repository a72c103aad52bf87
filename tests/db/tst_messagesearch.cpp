/*
 * Checks how stored messages are found again: by keyword, by flag, within a time window, by
 * neighbour and by sequence number. Messages live in two places, a table for each chat, filled by
 * saveMessage, and the shared msgrecord table, filled by saveLegacy, and many cases pin down which
 * of the two answers. Before each test or data row init opens a fresh database and fills chats s1
 * and s2, and cleanup drops it. The other tests add chats of their own, so their rows stay clear
 * of the keyword cases.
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

// Puts the same text into the content and into true_content. The minute sets the place in the
// results, which are expected in time order.
DBMessageSave found(const QString& chatId, const QString& id, int at, const QString& trueContent)
{
    DBMessageSave m = text(chatId, id, minute(at), trueContent);
    m.true_content = trueContent;
    return m;
}

// The keyword stands in the file name, never in the text "[file]", so a hit on such a message
// shows that names are searched.
DBMessageSave file(const QString& chatId, const QString& id, int at, const QString& name,
                   const QString& size)
{
    DBMessageSave m = found(chatId, id, at, "[file]");
    m.message_type = 1;
    m.fileExt1 = name;
    m.fileExt2 = size;
    return m;
}

// Keeps the order of the rows, so comparing the lists checks sorting as well as hits.
QStringList ids(const QVector<DBMessageSave>& rows)
{
    QStringList list;
    for (const DBMessageSave& m : rows)
        list.append(m.messageid);
    return list;
}

} // namespace

class TestMessageSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keywords_data();
    void keywords();
    void flagSearchOverManyTables();
    void timeWindow();
    void neighbours();
    void lookupsBySequence();

private:
    std::unique_ptr<DBTestFixture> m_fx;
};

void TestMessageSearch::init()
{
    m_fx = std::make_unique<DBTestFixture>();
    openMessageDatabase(m_fx->userFolder());
    DBMessageSave flagged = found("s1", "p1", 1, "save 50% today");
    flagged.message_flag = "1";
    DBMessageSave alice = found("s1", "p6", 6, "unrelated");
    alice.sender = "Alice";
    DBMessageSave deleted = found("s1", "p7", 7, "50% but deleted");
    // The value 3 marks a message as deleted; searches must pass over it although its text
    // matches.
    deleted.readed = 3;
    QVERIFY(DBMessage::saveMessage({flagged, found("s1", "p2", 2, "500 items"),
                                    found("s1", "p3", 3, "a_b"), found("s1", "p4", 4, "axb"),
                                    found("s1", "p5", 5, "don't panic"), alice, deleted,
                                    file("s1", "p8", 8, "report 50%.pdf", "1024"),
                                    file("s1", "p9", 9, "50% draft.pdf", ""),
                                    found("s1", "p11", 11, "C:\\dir"),
                                    found("s2", "q1", 10, "50% in another chat")},
                                   true));
    // Shares minute 1 with p1 on purpose, to fix the order of a tie between the two places.
    QVERIFY(saveLegacy({found("s1", "L1", 1, "legacy 50%")}));
}

void TestMessageSearch::cleanup()
{
    // Done here and not at the end of the test that sets the clock, because a failed check leaves
    // that test early while cleanup still runs.
    DBMessage::setClock(nullptr);
    m_fx.reset();
}

void TestMessageSearch::keywords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("chat");   // ids of the search in chat s1
    QTest::addColumn<QStringList>("all");    // ids of the search over every chat
    QTest::addColumn<QStringList>("flagged"); // ids of the search over every chat, flag "1"

    // Same time: the chat table's row before msgrecord's.
    QTest::newRow("percent is literal") << "50%" << QStringList{"p1", "L1", "p8"}
                                        << QStringList{"p1", "L1", "p8", "p9", "q1"} << QStringList{"p1"};
    // As a LIKE wildcard the underscore would also match "axb" of p4.
    QTest::newRow("underscore is literal") << "a_b" << QStringList{"p3"} << QStringList{"p3"} << QStringList{};
    // Pasted into SQL as it is, the apostrophe would end the string.
    QTest::newRow("apostrophe") << "don't" << QStringList{"p5"} << QStringList{"p5"} << QStringList{};
    QTest::newRow("backslash") << "C:\\" << QStringList{"p11"} << QStringList{"p11"} << QStringList{};
    // The text of p6 is "unrelated", so the hit can come only from the sender.
    QTest::newRow("sender's name") << "Alice" << QStringList{"p6"} << QStringList{"p6"} << QStringList{};
    // Unlike message text, a sender is not matched by a part of the name.
    QTest::newRow("sender is exact") << "alic" << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("case-insensitive text") << "SAVE" << QStringList{"p1"} << QStringList{"p1"} << QStringList{"p1"};
    // SQLite's LIKE would stop at the NUL and match every row.
    QTest::newRow("empty") << "" << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("NUL") << QString(QChar(0)) << QStringList{} << QStringList{} << QStringList{};
    // Without the NUL the word would be "save", which p1 contains, so the NUL must neither be
    // dropped nor end the keyword.
    QTest::newRow("NUL inside a word") << QString("sa" + QString(QChar(0)) + "ve") << QStringList{}
                                       << QStringList{} << QStringList{};
    QTest::newRow("deleted never found") << "deleted" << QStringList{} << QStringList{} << QStringList{};
}

void TestMessageSearch::keywords()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, chat);
    QFETCH(QStringList, all);
    QFETCH(QStringList, flagged);
    // The lists differ over p9, a file with an empty size: the search in one chat leaves it out,
    // the search over all chats returns it.
    QCOMPARE(ids(DBMessage::getMessageByKeyWordAndJid("u1001", "s1", keyword, 0)), chat);
    QCOMPARE(ids(DBMessage::getMessageByFlagAndKeyWord("u1001", "1", keyword, 0)), flagged);
    QCOMPARE(ids(DBMessage::getMessageByKeyWord("u1001", keyword, 0)), all);
    // A chat listed twice still gives each row once.
    QStringList both = ids(DBMessage::getMessagesByKeyWordAndJids("u1001", {"s1", "s2", "s1"},
                                                                  keyword, 0));
    // removeDuplicates returns how many entries it took out, so 0 means that no id came twice.
    QCOMPARE(both.removeDuplicates(), 0);
}

void TestMessageSearch::flagSearchOverManyTables()
{
    QList<DBMessageSave> batch;
    // One chat for each message gives 20 more tables than a single statement covers, so the
    // results must be put together from several.
    for (int i = 0; i < DBMessage::kTablesPerStatement + 20; ++i) {
        DBMessageSave m = found(QString("t%1").arg(i), QString("t%1").arg(i), 20, "flagged 50%");
        m.message_flag = "1";
        batch.append(m);
    }
    QVERIFY(DBMessage::saveMessage(batch, true));
    const QVector<DBMessageSave> rows = DBMessage::getMessageByFlagAndKeyWord("u1001", "1", "50%", 0);
    // The extra hit is p1 from init. It must also come first, as minute 1 lies before minute 20
    // whichever statement found it.
    QCOMPARE(rows.size(), batch.size() + 1);
    QCOMPARE(rows.first().messageid, QStringLiteral("p1"));
    // The quotes are part of the flag's value, which no message carries, so nothing is found.
    QCOMPARE(DBMessage::getMessageByFlagAndKeyWord("u1001", "1' OR '1'='1", "50%", 0).size(), 0);
}

void TestMessageSearch::timeWindow()
{
    // With the clock at 10:00 on 31 May, window 1 starts at midnight on 24 May: seven days back,
    // counted from the start of the day.
    DBMessage::setClock([] { return QDateTime(QDate(2024, 5, 31), QTime(10, 0)); });
    DBMessageSave midnight = found("w1", "in", 0, "window test");
    midnight.time = "2024-05-24 00:00:00";
    DBMessageSave before = found("w1", "out", 0, "window test");
    // One second before the window opens, so it marks the exact edge.
    before.time = "2024-05-23 23:59:59";
    DBMessageSave ahead = found("w1", "ahead", 0, "window test");
    // Lies a day after the set clock and is still expected, as the window has no upper end.
    ahead.time = "2024-06-01 10:00:00";
    QVERIFY(DBMessage::saveMessage({midnight, before, ahead}, true));
    QCOMPARE(ids(DBMessage::getMessageByKeyWordAndJid("u1001", "w1", "window", 1)),
             (QStringList{"in", "ahead"}));
    QCOMPARE(ids(DBMessage::getMessageByKeyWord("u1001", "window", 1)), (QStringList{"in", "ahead"}));
    QCOMPARE(ids(DBMessage::getMessageByKeyWordAndJid("u1001", "w1", "window", 7)).size(), 3);
}

// Chat n1: sequences 1..4 at minutes 1..4 in its table, 3 deleted; sequence 0 in msgrecord.
void TestMessageSearch::neighbours()
{
    QList<DBMessageSave> rows;
    for (int n = 1; n <= 4; ++n) {
        DBMessageSave m = found("n1", QString("n%1").arg(n), n, "x");
        m.sequenceId = QString::number(n);
        m.readed = n == 3 ? 3 : 0;
        rows.append(m);
    }
    QVERIFY(DBMessage::saveMessage(rows, true));
    DBMessageSave old = found("n1", "n0", 0, "x");
    old.sequenceId = "0";
    QVERIFY(saveLegacy({old}));

    // Minute 3 is skipped because n3 is deleted, so the next time is minute 4.
    QCOMPARE(DBMessage::getNextMessageTime("u1001", "n1", minute(2)), minute(4));
    QCOMPARE(DBMessage::getNextMessageTime("u1001", "n1", minute(4)), QString());
    // Nothing newer in the chat table: msgrecord answers.
    QCOMPARE(DBMessage::getNextMessageTime("u1001", "n1", minute(0).left(10)), minute(1));
    // Going back from 4 skips the deleted n3 in the same way and gives n2.
    QCOMPARE(DBMessage::getPreMessageBySequence("u1001", "n1", "4").messageId, QStringLiteral("n2"));
    // The chat's table has nothing below sequence 1, so the answer is n0 from msgrecord.
    QCOMPARE(DBMessage::getPreMessageBySequence("u1001", "n1", "1").messageId, QStringLiteral("n0"));
    // A sequence that is not a number finds nothing and gives an empty message.
    QCOMPARE(DBMessage::getPreMessageBySequence("u1001", "n1", "1 OR 1=1").messageId, QString());
    QCOMPARE(DBMessage::getPreMessageByTime("u1001", "n1", minute(4)).messageId, QStringLiteral("n2"));
    QCOMPARE(DBMessage::getPreMessageByTime("u1001", "n1", minute(0)).messageId, QString());
    // Chat n9 has no table at all, which must also end in an empty message.
    QCOMPARE(DBMessage::getPreMessageByTime("u1001", "n9", minute(4)).messageId, QString());
}

void TestMessageSearch::lookupsBySequence()
{
    DBMessageSave read = found("k1", "k2", 2, "x");
    read.sequenceId = "2";
    read.readed = 1;
    read.sender = "Bob";
    read.senderJid = "u2002";
    DBMessageSave deleted = found("k1", "k3", 3, "x");
    deleted.sequenceId = "3";
    deleted.readed = 3;
    DBMessageSave service = found("k1", "k4", 4, "x");
    service.sequenceId = "4";
    service.textExt3 = "{\"svc\":1}";
    QVERIFY(DBMessage::saveMessage({read, deleted, service}, true));
    DBMessageSave legacy = found("k1", "k9", 9, "x");
    legacy.sequenceId = "9";
    legacy.sender = "Carol";
    QVERIFY(saveLegacy({legacy}));

    // Unlike the searches, the lookup of an id also returns a deleted message.
    QCOMPARE(DBMessage::getMessageIdBySequence("u1001", "k1", "3"), QStringLiteral("k3"));
    QCOMPARE(DBMessage::getMessageIdBySequence("u1001", "k1", "9"), QStringLiteral("k9"));
    // The result is not simply the stored value: a stored 1 gives 2, a deleted message gives 3,
    // and k4, whose state was not set here, gives 1. That leaves 0 for no answer, as for sequence
    // 9, which only msgrecord holds, and for an empty sequence.
    QCOMPARE(DBMessage::getMessageReadedBySequence("u1001", "k1", "2"), 2);
    QCOMPARE(DBMessage::getMessageReadedBySequence("u1001", "k1", "3"), 3);
    QCOMPARE(DBMessage::getMessageReadedBySequence("u1001", "k1", "4"), 1);
    QCOMPARE(DBMessage::getMessageReadedBySequence("u1001", "k1", "9"), 0);
    QCOMPARE(DBMessage::getMessageReadedBySequence("u1001", "k1", ""), 0);
    // The sender's name comes first, then the sender's id.
    QCOMPARE(DBMessage::getMessageSenderBySequence("u1001", "k1", 2), (QStringList{"Bob", "u2002"}));
    // The chat table lacks it: msgrecord is not asked.
    QCOMPARE(DBMessage::getMessageSenderBySequence("u1001", "k1", 9), QStringList{});
    QCOMPARE(DBMessage::getServiceDataJsonString("u1001", "k1", 4), QStringLiteral("{\"svc\":1}"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMessageSearch)
#include "tst_messagesearch.moc"
