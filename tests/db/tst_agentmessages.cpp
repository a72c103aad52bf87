/*
 * Checks how agent messages are stored in one table per chat, with the older shared table
 * agentMessage as a fallback for reads. Tests that need a database create their own DBTestFixture,
 * then call openAgentDatabase(), because saving and reading work on whichever agent store is
 * currently open. Messages go in through DBAgentMessage::saveMessage(), or through saveLegacy()
 * for rows in the old layout, and are checked both through the DBAgentMessage getters and by plain
 * SQL through rows(). Opening and closing also changes the set of known chat tables in the global
 * context, which the tests follow as well.
 */
#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/AgentDatabase.h"
#include "db/DBAgentMessage.h"
#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageRowFormat.h"

#include <QtTest>

namespace {

QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentAgentDatabase(), sql, values);
}

// Builds a message whose fields can be told from its arguments. The sequence also serves as the
// minute of ztime, so order by sequence and by time agree: sequence 42 gives 2024-05-01
// 00:42:00.000. The row id is "row-" plus the message id, which the tests for taken ids rely on.
DBMessageSave message(const QString& chatId, const QString& messageId, qint64 sequence,
                      int readed = 0)
{
    DBMessageSave m = MessageTest::text(chatId, messageId, MessageTest::minute(int(sequence)),
                                        QStringLiteral("body ") + messageId);
    m.sequenceId = QString::number(sequence);
    m.readed = readed;
    m.sender = QStringLiteral("sender-") + messageId;
    m.senderJid = QStringLiteral("jid-") + messageId;
    return m;
}

// Stores a message the way older versions did: in agentMessage, under the chat key.
bool saveLegacy(DBMessageSave m)
{
    // The message is a copy, so the caller's chat id stays as it was. The key is built from that
    // id before it is overwritten.
    m.unique_jid = DBMessage::chatKey("u1001", m.unique_jid);
    m.jid = CommonFun::getFullJid("u1001");
    return DBSql::exec(currentAgentDatabase(),
                       "INSERT INTO agentMessage (" + messageInsertColumns() + ") VALUES ("
                           + messageInsertPlaceholders() + ")",
                       messageRowValues(m));
}

// The msgid m7 matches the message stored with sequence 42 below; the image name pic1.png is the
// key under which the lookup returns its result.
const QString kHtml = QStringLiteral(
    "<html><body><img src=\"x\" name=\"pic1.png\" fileid=\"f7\" msgid=\"m7\"/></body></html>");

} // namespace

class TestAgentMessages : public QObject
{
    Q_OBJECT

private slots:
    void tableNames_data();
    void tableNames();
    void reopenKeepsRowsAndFollowsTheFile();
    void failedOpenLeavesNoHandle();
    void batchLandsInEachChatsTable();
    void chatTableUpgrades();
    void rowColumnsByType_data();
    void rowColumnsByType();
    void readsFallBackToSharedTable();
    void updates();
    void sendSuccessAndFileStates();
};

// The double quotes belong to the returned name, since a hyphen or @ is not allowed in a bare SQL
// identifier. An empty result means that the id cannot name a table, as for a blank or a quote
// inside it.
void TestAgentMessages::tableNames_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("table");
    QTest::newRow("plain") << "c1" << "\"agentMessage_c1\"";
    QTest::newRow("hyphen") << "ab-cd" << "\"agentMessage_ab-cd\"";
    QTest::newRow("jid") << "KFCNL01_u2@im.x" << "\"agentMessage_KFCNL01_u2@im.x\"";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("statement text") << "x\" (a); DROP TABLE agentMessage; --" << "";
    QTest::newRow("blank") << "a b" << "";
}

void TestAgentMessages::tableNames()
{
    QFETCH(QString, chatId);
    QFETCH(QString, table);
    QCOMPARE(agentChatMessageTableName(chatId), table);
}

// Follows one row through save, close and reopen. While the store is closed, the handle is
// invalid, the known tables are forgotten, saving fails and lookups come back empty instead of
// using stale data.
void TestAgentMessages::reopenKeepsRowsAndFollowsTheFile()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    DBMessageSave picture = message("KFCNL01_u2", "m7", 42);
    QVERIFY(DBAgentMessage::saveMessage(QString(), picture));
    QVERIFY(fx.context->isAgentTableExist("\"agentMessage_KFCNL01_u2\""));
    // The picture's sequence is found through the agent store for customer-service chats only.
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(kHtml, "KFCNL01_u2").value("pic1.png").sequence,
             QStringLiteral("42"));
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(kHtml, "u2").value("pic1.png").sequence, QString());

    closeAgentDatabase();
    QVERIFY(!currentAgentDatabase().isValid());
    QVERIFY(!fx.context->isAgentTableExist("\"agentMessage_KFCNL01_u2\""));
    QVERIFY(!DBAgentMessage::saveMessage(QString(), picture));
    QCOMPARE(DBAgentMessage::getMessageById("KFCNL01_u2", "m7").messageid, QString());
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(kHtml, "KFCNL01_u2").value("pic1.png").sequence,
             QString());

    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    // No save comes before this read, so the chat table must be recognised from the file itself
    // after the reopen.
    QCOMPARE(DBAgentMessage::getMessageById("KFCNL01_u2", "m7").sequenceId, QStringLiteral("42"));
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(kHtml, "KFCNL01_u2").value("pic1.png").sequence,
             QStringLiteral("42"));
    QCOMPARE(DBTest::integrityCheck(currentAgentDatabase().databaseName()), QStringLiteral("ok"));
}

// Opening another agent's store gives up the current one even when the new file cannot be opened.
// Otherwise messages meant for agent2 would go on into agent1's file.
void TestAgentMessages::failedOpenLeavesNoHandle()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QVERIFY(DBAgentMessage::saveMessage(QString(), message("KFCNL01_u2", "m7", 42)));
    // A folder where the file should be: SQLite cannot open it.
    QVERIFY(QDir().mkpath(fx.userFolder("agent2") + "/agentDataNew.db"));
    openAgentDatabase(QStringLiteral("agent2"), fx.root());
    QVERIFY(!currentAgentDatabase().isValid());
    // An empty list shows that neither agent1's connection nor the failed one is still registered
    // with Qt.
    QCOMPARE(DBTest::ownConnections(), QStringList());
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(kHtml, "KFCNL01_u2").value("pic1.png").sequence,
             QString());
    QVERIFY(!DBAgentMessage::saveMessage(QString(), message("KFCNL01_u2", "m8", 43)));
}

// One list may mix chats: the rows are split by chat id, and a missing chat table is created with
// its three indexes. The list is not all or nothing, as the second save shows.
void TestAgentMessages::batchLandsInEachChatsTable()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    DBMessageSave secure = message("ab-cd", "s1", 3);
    secure.bIsSecurity = true;
    QVERIFY(DBAgentMessage::saveMessage(QString(), QList<DBMessageSave>{
        message("c1", "a1", 1), secure, message("c1", "a2", 2)}));

    QCOMPARE(rows("SELECT messageid FROM \"agentMessage_c1\" ORDER BY sequenceId"),
             (QStringList{"a1", "a2"}));
    QCOMPARE(rows("SELECT messageid || ':' || bIsSecurity FROM \"agentMessage_ab-cd\""),
             QStringList{"s1:1"});
    QCOMPARE(DBTest::objects(currentAgentDatabase(), "index").filter("_c1"),
             (QStringList{"agentMessage_c1#index1", "agentMessage_c1#index_sequenceId",
                          "agentMessage_c1#index_time"}));
    QVERIFY(fx.context->isAgentTableExist("\"agentMessage_ab-cd\""));
    // The security flag must survive both ways: stored as 1 in the column, and read back as true
    // only for the message that had it.
    QVERIFY(DBAgentMessage::getMessageById("ab-cd", "s1").bIsSecurity);
    QVERIFY(!DBAgentMessage::getMessageById("c1", "a1").bIsSecurity);

    // A taken id fails alone and keeps the stored row; the same message id under another id
    // is a second row; a chat id that cannot name a table is refused.
    DBMessageSave taken = message("c1", "a9", 9);
    taken.id = QStringLiteral("row-a1");
    DBMessageSave again = message("c1", "a2", 4);
    again.id = QStringLiteral("row-again");
    // False means that at least one message was not stored, not that none was. Here row-a1 is
    // taken and "bad chat" is refused, yet row-again and row-a3 are kept.
    QVERIFY(!DBAgentMessage::saveMessage(QString(), QList<DBMessageSave>{
        taken, again, message("bad chat", "x1", 5), message("c1", "a3", 6)}));
    QCOMPARE(rows("SELECT id || '=' || messageid FROM \"agentMessage_c1\" ORDER BY sequenceId"),
             (QStringList{"row-a1=a1", "row-a2=a2", "row-again=a2", "row-a3=a3"}));
    // The shared table agentMessage has no underscore after its name and is not counted. The two
    // are those of c1 and ab-cd, so the refused chat left no table behind.
    QCOMPARE(DBTest::objects(currentAgentDatabase(), "table").filter("agentMessage_").size(), 2);
}

// A chat table from an older layout gets its missing columns when a message is saved into it.
void TestAgentMessages::chatTableUpgrades()
{
    DBTestFixture fx;
    const QString file = fx.userFolder("agent1") + "/agentDataNew.db";
    // SQLite creates a missing file but not a missing folder, so the folder must exist before
    // buildFile().
    QVERIFY(QDir().mkpath(fx.userFolder("agent1")));
    QVERIFY(DBTest::buildFile(
        file, {"CREATE TABLE \"agentMessage_c1\" (id VARCHAR(20) PRIMARY KEY, jid, unique_jid, "
               "sender, time, content, true_content, message_flag, title_color, message_type INT, "
               "receivetime, readed INT, senderJid, ztime, msgStatus, burnFlag, messageid, "
               "videoRotate, extension1, extension2, extension3, atlist, sequenceId INT64)"}));
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QVERIFY(DBAgentMessage::saveMessage(QString(), message("c1", "a1", 1)));
    // The old table has 23 columns, so mid(23) leaves just the added ones, in the order they were
    // appended.
    QCOMPARE(DBTest::columnsOf(currentAgentDatabase(), "agentMessage_c1").mid(23),
             (QStringList{"picSubDir", "bIsSecurity"}));
    // An old table keeps its indexes as they were.
    QCOMPARE(DBTest::objects(currentAgentDatabase(), "index").filter("_c1"), QStringList());
    QCOMPARE(DBAgentMessage::getMessageById("c1", "a1").content, QStringLiteral("body a1"));
}

// The extension columns are shared by all types, and message_type decides which fields of the
// message fill them. Type 4 takes mediaExt1, videoExt2, fileExt3 and videoAtList, giving
// m1|v2|f3|vat, while type 1 takes the three file fields and the plain atlist.
void TestAgentMessages::rowColumnsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    // extension1|extension2|extension3|atlist
    QTest::newRow("text") << 0 << "t1|7|t3|at";
    QTest::newRow("file") << 1 << "f1|f2|f3|at";
    QTest::newRow("video") << 4 << "m1|v2|f3|vat";
    QTest::newRow("type 38 has no extension2") << 38 << "t1||t3|at";
    QTest::newRow("type 49 keeps none") << 49 << "|||at";
    QTest::newRow("type 51 keeps its list") << 51 << "|||at";
    QTest::newRow("type 63 keeps none") << 63 << "|||at";
}

// All candidate fields are filled with different values, so a column taken from the wrong field
// shows at once. The values 8 and 5 must not turn up in any of these rows.
void TestAgentMessages::rowColumnsByType()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    DBMessageSave m = message("c1", "a1", 1);
    m.message_type = type;
    m.textExt1 = "t1";
    m.textExt2Number = 7;
    m.ext2Number = 8;
    m.textExt3 = "t3";
    m.fileExt1 = "f1";
    m.fileExt2 = "f2";
    m.fileExt3 = "f3";
    m.mediaExt1 = "m1";
    m.videoExt2 = "v2";
    m.atlist = "at";
    m.videoAtList = "vat";
    m.type51Number = 5;
    QVERIFY(DBAgentMessage::saveMessage(QString(), QList<DBMessageSave>{m}));
    // In SQL, joining NULL to text gives NULL, which column() returns as "<null>". An expected
    // "|||at" therefore also requires unused columns to hold empty text.
    QCOMPARE(rows("SELECT extension1 || '|' || extension2 || '|' || extension3 || '|' || atlist "
                  "FROM \"agentMessage_c1\""),
             QStringList{stored});
}

// Reads must combine the chat's own table with rows still in the shared one. The o rows are legacy
// rows of c1, the n rows are saved later into its own table, and p4 belongs to another chat.
void TestAgentMessages::readsFallBackToSharedTable()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QVERIFY(saveLegacy(message("c1", "o1", 1)));
    QVERIFY(saveLegacy(message("c1", "o4", 4)));
    // It has the same sequence as o4, so a lookup by sequence alone could return the wrong chat's
    // message.
    QVERIFY(saveLegacy(message("c2", "p4", 4)));

    // No chat table yet: reads of the shared table only, through its legacy head.
    QCOMPARE(DBAgentMessage::getMessageBySequence("u1001", "c1", 4).messageid, QStringLiteral("o4"));
    const QVector<DBMessageSave> before = DBAgentMessage::getMessagesBySequenceRange("u1001", "c1", 0, 9);
    QCOMPARE(before.size(), 2);
    // The stored row holds the chat key; the reader turns it back into the plain chat id.
    QCOMPARE(before.at(0).unique_jid, QStringLiteral("c1"));
    // Sender, read state and existence do not fall back to the shared table: o1 is there, yet they
    // answer empty, 0 and false.
    QCOMPARE(DBAgentMessage::getMessageSender("u1001", "c1", 1), QStringList());
    QCOMPARE(DBAgentMessage::getMessageReadState("u1001", "c1", "1"), 0);
    QVERIFY(!DBAgentMessage::isMessageExist("c1", "o1", "", false));
    QCOMPARE(DBAgentMessage::getLastMessageTime("u1001", "c1"), MessageTest::minute(4));

    QVERIFY(DBAgentMessage::saveMessage(QString(), QList<DBMessageSave>{
        message("c1", "n2", 2, 1), message("c1", "n3", 3, 3), message("c1", "n5", 5)}));
    // Both ends are included, and sequence 4 comes from the shared table while 2, 3 and 5 come
    // from the chat's own.
    QCOMPARE(DBAgentMessage::getSequenceIdList("u1001", "c1", 2, 5),
             (QStringList{"2", "3", "4", "5"}));
    QStringList range;
    for (const DBMessageSave& m : DBAgentMessage::getMessagesBySequenceRange("u1001", "c1", 1, 4))
        range << m.messageid + "/" + m.unique_jid;
    // The two sources are merged by sequence, not appended one after the other, and legacy rows
    // again carry the plain chat id.
    QCOMPARE(range, (QStringList{"o1/c1", "n2/c1", "n3/c1", "o4/c1"}));
    QCOMPARE(DBAgentMessage::getMessageById("c1", "o4").messageid, QStringLiteral("o4"));
    // The fallback by message id does not check the chat: o4 belongs to c1 but is found for
    // "other" too.
    QCOMPARE(DBAgentMessage::getMessageById("other", "o4").messageid, QStringLiteral("o4"));
    QCOMPARE(DBAgentMessage::getMessageBySequence("u1001", "c1", 2).messageid, QStringLiteral("n2"));
    QCOMPARE(DBAgentMessage::getMessageBySequence("u1001", "c1", 9).messageid, QString());
    QCOMPARE(DBAgentMessage::getMessageSender("u1001", "c1", 5), (QStringList{"sender-n5", "jid-n5"}));
    QCOMPARE(DBAgentMessage::getLastMessageTime("u1001", "c1"), MessageTest::minute(5));
    // This search needs no chat id. It finds n3 in a chat table and o1 in the shared one.
    QCOMPARE(DBAgentMessage::findMessageById("n3").sequenceId, QStringLiteral("3"));
    QCOMPARE(DBAgentMessage::findMessageById("o1").sequenceId, QStringLiteral("1"));
    QCOMPARE(DBAgentMessage::findMessageById("none").messageid, QString());

    // The result is not the raw readed value, because 0 is reserved for "no such row". A stored 0
    // gives 1, 1 gives 2 and 3 stays 3, as sequences 5, 2 and 3 show.
    QCOMPARE(DBAgentMessage::getMessageReadState("u1001", "c1", "2"), 2);
    QCOMPARE(DBAgentMessage::getMessageReadState("u1001", "c1", "3"), 3);
    QCOMPARE(DBAgentMessage::getMessageReadState("u1001", "c1", "5"), 1);
    QCOMPARE(DBAgentMessage::getMessageReadState("u1001", "c1", ""), 0);
    QVERIFY(DBAgentMessage::isMessageExist("c1", "n2", "", true));
    // With the last argument true, a row counts only once it is read: n5 has readed 0 and is
    // missed here, but found with false.
    QVERIFY(!DBAgentMessage::isMessageExist("c1", "n5", "", true));
    QVERIFY(DBAgentMessage::isMessageExist("c1", "n5", "", false));
    QVERIFY(!DBAgentMessage::isMessageExist("c1", "", "", false));
}

// Four messages with sequences 1 to 4 go through the updates. The second starts at readed 3, a
// value that marking as read must not lower to 1, and the id it's checks quoting.
void TestAgentMessages::updates()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    DBMessageSave quoted = message("c1", "it's", 4);
    QVERIFY(DBAgentMessage::saveMessage(QString(), QList<DBMessageSave>{
        message("c1", "a1", 1), message("c1", "a2", 2, 3), message("c1", "a3", 3), quoted}));

    // The range includes both ends: 1 and 3 become read, 2 keeps its 3, and 4 lies outside.
    QVERIFY(DBAgentMessage::updateMessagesReaded("u1001", "c1", 1, 3));
    QCOMPARE(rows("SELECT readed FROM \"agentMessage_c1\" ORDER BY sequenceId"),
             (QStringList{"1", "3", "1", "0"}));
    QVERIFY(DBAgentMessage::updateMessageReadedBySequence("u1001", "c1", "4"));
    // Succeeds although the row keeps its 3, so true does not mean that the value became 1.
    QVERIFY(DBAgentMessage::updateMessageReadedBySequence("u1001", "c1", "2"));
    QCOMPARE(rows("SELECT readed FROM \"agentMessage_c1\" ORDER BY sequenceId"),
             (QStringList{"1", "3", "1", "1"}));

    // A recall leaves no trace of what was said.
    QVERIFY(DBAgentMessage::recallMessageBySequence("u1001", "c1", 3));
    const DBMessageSave recalled = DBAgentMessage::getMessageBySequence("u1001", "c1", 3);
    QCOMPARE(recalled.message_type, 41);
    QCOMPARE(recalled.msgStatus, QStringLiteral("recall"));
    QCOMPARE(recalled.content, QString());
    // Read by plain SQL to see the column as stored: true_content must be empty text, since NULL
    // would come back as "<null>".
    QCOMPARE(rows("SELECT true_content FROM \"agentMessage_c1\" WHERE sequenceId = 3"), QStringList{""});

    QVERIFY(DBAgentMessage::updateMessageContent("c1", "it's", "edited 'x'"));
    QCOMPARE(DBAgentMessage::getMessageById("c1", "it's").content, QStringLiteral("edited 'x'"));
    QVERIFY(DBAgentMessage::updateMessagesStatus("u1001", "c1", 1, 2, "read"));
    QVERIFY(DBAgentMessage::updateMessageStatus("u1001", "c1", "4", "fail"));
    // The range 1 to 2 stops before the recalled message, so its status is still "recall".
    QCOMPARE(rows("SELECT msgStatus FROM \"agentMessage_c1\" ORDER BY sequenceId"),
             (QStringList{"read", "read", "recall", "fail"}));
    QVERIFY(DBAgentMessage::updateCloudFileMessageStatus("saved", "u1001", "c1", 1));
    // The cloud state has no column of its own here; it is read back from atlist.
    QCOMPARE(DBAgentMessage::getMessageBySequence("u1001", "c1", 1).atlist, QStringLiteral("saved"));

    // A chat without a table changes nothing.
    QVERIFY(!DBAgentMessage::updateMessageStatus("u1001", "nochat", "1", "x"));
    QVERIFY(!DBAgentMessage::recallMessageBySequence("u1001", "nochat", 1));
}

// One video row goes through a confirmed send, new video details and several receive results. The
// steps build on each other, so their order matters.
void TestAgentMessages::sendSuccessAndFileStates()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    DBMessageSave video = message("c1", "v1", 1);
    video.message_type = 4;
    QVERIFY(DBAgentMessage::saveMessage(QString(), video));

    // The confirmation replaces the local sequence 1 with 77 and sets both times from one string:
    // ztime keeps all of it, time its first 19 characters, without the milliseconds.
    QVERIFY(DBAgentMessage::updateMessageSendSuccess("u1001", "c1", "v1", "77",
                                                     "2024-06-01 08:09:10.123"));
    QCOMPARE(rows("SELECT msgStatus || '|' || sequenceId || '|' || time || '|' || ztime FROM "
                  "\"agentMessage_c1\""),
             QStringList{"receive|77|2024-06-01 08:09:10|2024-06-01 08:09:10.123"});

    video.mediaExt1 = "url";
    video.videoExt2 = "12s";
    video.fileExt3 = "2";
    // The object still carries sequence 1 while the row now has 77, so the row must be found by
    // something other than the sequence.
    QVERIFY(DBAgentMessage::updataVideoMessage(video));
    video.message_type = 1;
    // A message of type 1 is refused and the row keeps the values from the call before.
    QVERIFY(!DBAgentMessage::updataVideoMessage(video));
    QCOMPARE(rows("SELECT extension1 || '|' || extension2 || '|' || extension3 FROM \"agentMessage_c1\""),
             QStringList{"url|12s|2"});

    // Without a path, extension1 keeps "url" and the state in extension3 becomes 4. The later
    // calls with a path store it in extension1 and set 6.
    QVERIFY(DBAgentMessage::updateFileMsgRecevieStatus("c1", "v1", true, QString(), false));
    QCOMPARE(rows("SELECT extension1 || '|' || extension3 FROM \"agentMessage_c1\""), QStringList{"url|4"});
    QVERIFY(DBAgentMessage::updateFileMsgRecevieStatus("c1", "v1", false, "/tmp/a", false));
    QCOMPARE(rows("SELECT extension1 || '|' || extension3 FROM \"agentMessage_c1\""), QStringList{"/tmp/a|6"});
    // With the last argument true, an empty path is refused; the same call with /tmp/b then
    // succeeds.
    QVERIFY(!DBAgentMessage::updateFileMsgRecevieStatus("c1", "v1", true, QString(), true));
    QVERIFY(DBAgentMessage::updateFileMsgRecevieStatus("c1", "v1", true, "/tmp/b", true));
    QCOMPARE(rows("SELECT extension1 || '|' || extension3 FROM \"agentMessage_c1\""), QStringList{"/tmp/b|6"});

    // The row was saved with this object's videoRotateFor4, so the same value must find it. An
    // unknown chat gives an empty message.
    QCOMPARE(DBAgentMessage::getMessageByVideoRotate("c1", video.videoRotateFor4).messageid,
             QStringLiteral("v1"));
    QCOMPARE(DBAgentMessage::getMessageByVideoRotate("nochat", "").messageid, QString());
}

QTEST_GUILESS_MAIN(TestAgentMessages)
#include "tst_agentmessages.moc"
