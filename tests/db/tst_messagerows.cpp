/*
 * Tests how a message becomes a database row and comes back, and how a chat id becomes a table
 * name. filled() gives each type-dependent field a recognisable value, and the data table states
 * which columns those values reach for a message type and which fields they return to. The same
 * messages also go through the in-memory record and its XML form, whose rules differ from a save
 * in places. The name tests check that an accepted chat id gets a quoted table with its indexes,
 * while a refused one stores nothing.
 */
#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/DBMessage.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <QDomElement>
#include <QtTest>

#include <functional>

namespace {

using TextOf = std::function<QString(const DBMessageSave&)>;

// Every field whose column depends on the message type, with its text form.
const QList<QPair<QString, TextOf>>& typedFields()
{
    // Built on the first call and kept, so the returned reference stays valid. Numbers are turned
    // into text so that one comparison serves all the fields. writeReadByType() looks up only the
    // names listed here, so a new typed field needs an entry, and the names used in its data rows
    // must match these exactly.
    static const QList<QPair<QString, TextOf>> fields = {
        {"locationExt1", [](const DBMessageSave& m) { return m.locationExt1; }},
        {"locationExt2", [](const DBMessageSave& m) { return m.locationExt2; }},
        {"mediaExt1", [](const DBMessageSave& m) { return m.mediaExt1; }},
        {"videoExt2", [](const DBMessageSave& m) { return m.videoExt2; }},
        {"videoAtList", [](const DBMessageSave& m) { return m.videoAtList; }},
        {"fileExt3", [](const DBMessageSave& m) { return m.fileExt3; }},
        {"videoRotateFor4", [](const DBMessageSave& m) { return m.videoRotateFor4; }},
        {"voiceExt2", [](const DBMessageSave& m) { return m.voiceExt2; }},
        {"cardExt1", [](const DBMessageSave& m) { return m.cardExt1; }},
        {"cardExt2", [](const DBMessageSave& m) { return m.cardExt2; }},
        {"cardExt3", [](const DBMessageSave& m) { return m.cardExt3; }},
        {"receivedExt1", [](const DBMessageSave& m) { return m.receivedExt1; }},
        {"receivedExt2", [](const DBMessageSave& m) { return m.receivedExt2; }},
        {"fileExt1", [](const DBMessageSave& m) { return m.fileExt1; }},
        {"fileExt2", [](const DBMessageSave& m) { return m.fileExt2; }},
        {"videoRotate", [](const DBMessageSave& m) { return m.videoRotate; }},
        {"type20Ext1", [](const DBMessageSave& m) { return m.type20Ext1; }},
        {"atlist", [](const DBMessageSave& m) { return m.atlist; }},
        {"ext1Number", [](const DBMessageSave& m) { return QString::number(m.ext1Number); }},
        {"textExt1", [](const DBMessageSave& m) { return m.textExt1; }},
        {"textExt2Number", [](const DBMessageSave& m) { return QString::number(m.textExt2Number); }},
        {"textExt3", [](const DBMessageSave& m) { return m.textExt3; }},
        {"type44Ext1", [](const DBMessageSave& m) { return m.type44Ext1; }},
        {"type44Ext2", [](const DBMessageSave& m) { return m.type44Ext2; }},
        {"type51Text", [](const DBMessageSave& m) { return m.type51Text; }},
        {"type51Number", [](const DBMessageSave& m) { return QString::number(m.type51Number); }},
        {"ext2Number", [](const DBMessageSave& m) { return QString::number(m.ext2Number); }},
        {"spareText48", [](const DBMessageSave& m) { return m.spareText48; }},
    };
    return fields;
}

// A message of the type with every typed text field holding its own name.
DBMessageSave filled(int type)
{
    // The type also sets the message id and the time, so filled(4) is message m4 at minute 4.
    DBMessageSave m = MessageTest::text(QStringLiteral("peer"), QStringLiteral("m%1").arg(type),
                                        MessageTest::minute(type));
    m.message_type = type;
    // A value that equals its field's name shows at once, in a failed comparison, which field
    // ended up in the wrong place.
    m.locationExt1 = "locationExt1"; m.locationExt2 = "locationExt2";
    m.mediaExt1 = "mediaExt1"; m.videoExt2 = "videoExt2"; m.videoAtList = "videoAtList";
    m.fileExt3 = "fileExt3"; m.videoRotateFor4 = "videoRotateFor4"; m.voiceExt2 = "voiceExt2";
    m.cardExt1 = "cardExt1"; m.cardExt2 = "cardExt2"; m.cardExt3 = "cardExt3";
    m.receivedExt1 = "receivedExt1"; m.receivedExt2 = "receivedExt2";
    m.fileExt1 = "fileExt1"; m.fileExt2 = "fileExt2"; m.videoRotate = "videoRotate";
    // Number fields cannot hold their names, so they get distinct values: 43, 2, 51 and 38.
    m.type20Ext1 = "type20Ext1"; m.atlist = "atlist"; m.ext1Number = 43;
    m.textExt1 = "textExt1"; m.textExt2Number = 2; m.textExt3 = "textExt3";
    m.type44Ext1 = "type44Ext1"; m.type44Ext2 = "type44Ext2"; m.type51Text = "type51Text";
    m.type51Number = 51; m.ext2Number = 38; m.spareText48 = "spareText48";
    return m;
}

} // namespace

class TestMessageRows : public QObject
{
    Q_OBJECT

private slots:
    void writeReadByType_data();
    void writeReadByType();
    void rowImage();
    void chatTableNames_data();
    void chatTableNames();
    void quoting();
};

// Each row gives a type, the five stored columns joined by "|", and the fields that return.
// Nothing between two bars means empty text. The rotate column is filled for each type here, but
// only some types read it back. Type 51 moves its at list to extension3 and leaves the atlist
// column empty, and the read takes it from there.
void TestMessageRows::writeReadByType_data()
{
    QTest::addColumn<int>("type");
    // extension1|extension2|extension3|videoRotate|atlist as stored.
    QTest::addColumn<QString>("stored");
    // field=value of every typed field that reads back; all others keep their defaults.
    QTest::addColumn<QStringList>("restored");

    // extension2 holds the number 2 as text and returns as a number. The rotate value is stored
    // but does not come back for this type.
    QTest::newRow("0 text") << 0 << "textExt1|2|textExt3|videoRotateFor4|atlist"
                            << QStringList{"textExt1=textExt1", "textExt2Number=2",
                                           "textExt3=textExt3", "atlist=atlist"};
    // Here the rotate column takes the file rotate field, where the other rows of this table store
    // videoRotateFor4.
    QTest::newRow("1 file") << 1 << "fileExt1|fileExt2|fileExt3|videoRotate|atlist"
                            << QStringList{"fileExt1=fileExt1", "fileExt2=fileExt2",
                                           "fileExt3=fileExt3", "videoRotate=videoRotate",
                                           "atlist=atlist"};
    QTest::newRow("2 location") << 2 << "locationExt1|locationExt2||videoRotateFor4|atlist"
                                << QStringList{"locationExt1=locationExt1",
                                               "locationExt2=locationExt2", "atlist=atlist"};
    // Stores the plain rotate field and reads it back into the file rotate field.
    QTest::newRow("3 media") << 3 << "mediaExt1|voiceExt2|fileExt3|videoRotateFor4|atlist"
                             << QStringList{"mediaExt1=mediaExt1", "voiceExt2=voiceExt2",
                                            "fileExt3=fileExt3", "videoRotate=videoRotateFor4",
                                            "atlist=atlist"};
    // The at list comes from videoAtList and returns there, so the ordinary atlist field is
    // expected to keep its default.
    QTest::newRow("4 video") << 4 << "mediaExt1|videoExt2|fileExt3|videoRotateFor4|videoAtList"
                             << QStringList{"mediaExt1=mediaExt1", "videoExt2=videoExt2",
                                            "fileExt3=fileExt3", "videoRotateFor4=videoRotateFor4",
                                            "videoAtList=videoAtList"};
    QTest::newRow("5 card") << 5 << "cardExt1|cardExt2|cardExt3|videoRotateFor4|atlist"
                            << QStringList{"cardExt1=cardExt1", "cardExt2=cardExt2",
                                           "cardExt3=cardExt3", "atlist=atlist"};
    // Only extension2 is used; extension1 stays empty although filled() set a value for every
    // other type.
    QTest::newRow("9 voice") << 9 << "|voiceExt2||videoRotateFor4|atlist"
                             << QStringList{"voiceExt2=voiceExt2", "atlist=atlist"};
    // As with type 3, the rotate value leaves from videoRotateFor4 and comes back in videoRotate.
    QTest::newRow("13 received") << 13 << "receivedExt1|receivedExt2|fileExt3|videoRotateFor4|atlist"
                                 << QStringList{"receivedExt1=receivedExt1",
                                                "receivedExt2=receivedExt2", "fileExt3=fileExt3",
                                                "videoRotate=videoRotateFor4", "atlist=atlist"};
    // Differs from plain text only in extension2, which takes ext2Number in place of
    // textExt2Number.
    QTest::newRow("38") << 38 << "textExt1|38|textExt3|videoRotateFor4|atlist"
                        << QStringList{"textExt1=textExt1", "ext2Number=38", "textExt3=textExt3",
                                       "atlist=atlist"};
    QTest::newRow("43") << 43 << "43|||videoRotateFor4|atlist"
                        << QStringList{"ext1Number=43", "atlist=atlist"};
    QTest::newRow("44") << 44 << "type44Ext1|type44Ext2||videoRotateFor4|atlist"
                        << QStringList{"type44Ext1=type44Ext1", "type44Ext2=type44Ext2",
                                       "atlist=atlist"};
    // The text sits in extension1 here, while types 51 and 58 keep their number there and their
    // text in extension2.
    QTest::newRow("47") << 47 << "type51Text|||videoRotateFor4|atlist"
                        << QStringList{"type51Text=type51Text", "atlist=atlist"};
    // The file rotate field goes to extension2 and comes back as the text field.
    QTest::newRow("51") << 51 << "51|videoRotate|atlist|videoRotateFor4|"
                        << QStringList{"type51Number=51", "type51Text=videoRotate", "atlist=atlist"};
    // Unlike type 51, the at list keeps its own column. extension3 takes the file rotate field,
    // which is written but not read back.
    QTest::newRow("58") << 58 << "51|type51Text|videoRotate|videoRotateFor4|atlist"
                        << QStringList{"type51Number=51", "type51Text=type51Text", "atlist=atlist"};
    // Both extension values reach the row, yet after a read their fields must still hold their
    // defaults; only the at list returns.
    QTest::newRow("62 written, not read") << 62 << "spareText48|videoRotate||videoRotateFor4|atlist"
                                          << QStringList{"atlist=atlist"};
    QTest::newRow("66 written, not read") << 66 << "fileExt1|fileExt2|videoRotate|videoRotateFor4|atlist"
                                          << QStringList{"atlist=atlist"};
    QTest::newRow("70 written, not read") << 70 << "43|||videoRotateFor4|atlist"
                                          << QStringList{"atlist=atlist"};
    // A type with no mapping of its own leaves the extensions empty, but the rotate and atlist
    // columns are still written.
    QTest::newRow("unknown") << 99 << "|||videoRotateFor4|atlist" << QStringList{"atlist=atlist"};
}

// Saves one filled message, compares the raw columns, then reads it back and checks every field in
// typedFields(), including those that must not have been restored.
void TestMessageRows::writeReadByType()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(QStringList, restored);
    // Local to the call, so each data row starts with an empty database and the fixture goes away
    // even when a check returns early.
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    const DBMessageSave message = filled(type);
    QVERIFY(DBMessage::saveMessage({message}, true));

    // Joining with NULL would make the whole result NULL, so a match also shows that unused
    // columns hold empty text.
    const QStringList columns = DBTest::column(
        currentMessageDatabase(),
        "SELECT extension1 || '|' || extension2 || '|' || extension3 || '|' || videoRotate || '|' "
        "|| atlist FROM \"msgrecord_peer\" WHERE messageid = ?",
        {message.messageid});
    QCOMPARE(columns, QStringList{stored});

    const DBMessageSave read = DBMessage::getMessageById("peer", message.messageid);
    QCOMPARE(read.message_type, type);
    QCOMPARE(read.content, message.content);
    QMap<QString, QString> expected;
    // Splits at the first "=": "textExt2Number=2" becomes the key textExt2Number with the value 2.
    for (const QString& pair : restored)
        expected.insert(pair.section('=', 0, 0), pair.section('=', 1));
    const DBMessageSave defaults;
    for (const auto& field : typedFields()) {
        // A field not named in the data row must equal that of a fresh message. This catches a
        // read that puts a column into an additional, wrong field.
        const QString want = expected.value(field.first, field.second(defaults));
        QVERIFY2(field.second(read) == want,
                 qPrintable(field.first + ": " + field.second(read) + " != " + want));
    }
}

// Checks the in-memory record without a database. Its type mapping resembles that of a save but is
// not the same, so a change to one does not carry over to the other.
void TestMessageRows::rowImage()
{
    DBMessageSave video = filled(4);
    video.sequenceId = "77";
    video.msgStatus = "sent";
    const DBMessageRecord image = toMessageRecord(video);
    // For type 4 the record's at list comes from videoAtList and not from atlist.
    QCOMPARE(image.atList, QStringLiteral("videoAtList"));
    QCOMPARE(image.videoRotate, QStringLiteral("videoRotateFor4"));
    QCOMPARE(image.extension2, QStringLiteral("videoExt2"));
    // The image drops what a save keeps for types 38 and 51.
    QCOMPARE(toMessageRecord(filled(38)).extension2, QString());
    QCOMPARE(toMessageRecord(filled(51)).extension1, QString());
    // Type 43 keeps its number in the record, unlike types 38 and 51 above.
    QCOMPARE(toMessageRecord(filled(43)).extension1, QStringLiteral("43"));

    const DBMessageSave back = fromMessageRecord(image);
    QCOMPARE(back.videoAtList, QStringLiteral("videoAtList"));
    QCOMPARE(back.videoRotateFor4, QStringLiteral("videoRotateFor4"));
    QCOMPARE(back.mediaExt1, QStringLiteral("mediaExt1"));
    QCOMPARE(fromMessageRecord(toMessageRecord(filled(1))).videoRotate, QStringLiteral("videoRotate"));
    // A record with a time in whole seconds gains ".000" on the way back. Its security flag is set
    // here to show that the conversion does not carry it over.
    DBMessageRecord old;
    old.time = "2020-01-02 03:04:05";
    old.isSecurity = true;
    QCOMPARE(fromMessageRecord(old).ztime, QStringLiteral("2020-01-02 03:04:05.000"));
    QVERIFY(!fromMessageRecord(old).bIsSecurity);

    const QList<QDomElement> xml = messageRecordToXml(image);
    // The elements are checked by position, so adding, removing or reordering one changes what a
    // reader that goes by index would get.
    QCOMPARE(xml.size(), 23);
    QCOMPARE(xml.at(19).tagName(), QStringLiteral("msgStatus"));
    QCOMPARE(xml.at(19).text(), QStringLiteral("sent"));
    QCOMPARE(xml.at(22).tagName(), QStringLiteral("sequenceId"));
    QCOMPARE(xml.at(22).text(), QStringLiteral("77"));
    // The value 4 comes from filled(4), so this pins the message type to index 9.
    QCOMPARE(xml.at(9).text(), QStringLiteral("4"));
}

// Pairs a chat id with the quoted table name it should get. Accepted ids may hold dashes,
// apostrophes, double quotes, dots and "@"; a blank, a semicolon, a slash, non-ASCII letters or an
// empty id lead to refusal.
void TestMessageRows::chatTableNames_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("table"); // empty: refused

    QTest::newRow("plain") << "abc" << "\"msgrecord_abc\"";
    QTest::newRow("dashes") << "a-b-c" << "\"msgrecord_a-b-c\"";
    // The name stands in double quotes, so an apostrophe needs no escaping.
    QTest::newRow("apostrophe") << "o'brien" << "\"msgrecord_o'brien\"";
    // Inside a quoted SQL name a double quote is written twice, so say"hi becomes say""hi between
    // the outer quotes.
    QTest::newRow("double quote") << "say\"hi" << "\"msgrecord_say\"\"hi\"";
    QTest::newRow("room jid") << "room12@c.im.example" << "\"msgrecord_room12@c.im.example\"";
    QTest::newRow("blank") << "a b" << "";
    QTest::newRow("semicolon") << "a\";DROP TABLE msgrecord;--" << "";
    QTest::newRow("slash") << "a/b" << "";
    QTest::newRow("not ascii") << "张三" << "";
    QTest::newRow("empty") << "" << "";
}

// Saves one message under the chat id and checks the outcome from the table name to the read. The
// index count looks for the unquoted name as a bound value, and asks for sql IS NOT NULL because
// SQLite leaves that column NULL for the indexes it creates by itself.
void TestMessageRows::chatTableNames()
{
    QFETCH(QString, chatId);
    QFETCH(QString, table);
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QCOMPARE(chatMessageTableName(chatId), table);

    const DBMessageSave message = MessageTest::text(chatId, "m1", MessageTest::minute(1));
    // The save must fail exactly when the name is refused.
    QCOMPARE(DBMessage::saveMessage({message}, true), !table.isEmpty());
    // A refused id must leave no trace: no chat table is made, and the message is not put into
    // msgrecord instead.
    if (table.isEmpty()) {
        QCOMPARE(DBMessage::getAllMessageTables(), QStringList());
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT count(*) FROM msgrecord"),
                 QStringList{"0"});
        return;
    }
    QCOMPARE(DBMessage::getAllMessageTables(), QStringList{table});
    QCOMPARE(DBMessage::getMessageById(chatId, "m1").unique_jid, chatId.section('@', 0, 0));
    // Every chat table gets its three indexes.
    QCOMPARE(DBTest::column(currentMessageDatabase(),
                            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                            {"msgrecord_" + chatId}),
             QStringList{"3"});
    // A quoted or bare name from a caller reads the same table.
    const auto page = DBMessage::getLastMessageByJid("msgrecord_" + chatId, "u1001", chatId, 0, 20,
                                                     MessageTest::minute(5), 0, true);
    QCOMPARE(page.size(), 1);
}

void TestMessageRows::quoting()
{
    // Gives a complete SQL text literal: the outer quotes are added and each inner apostrophe is
    // doubled. Empty input still gives a valid literal of two quotes.
    QCOMPARE(msgSqlQuote("O'Brien"), QStringLiteral("'O''Brien'"));
    QCOMPARE(msgSqlQuote(""), QStringLiteral("''"));
    // An empty result means that the name is no chat table. That holds for the shared msgrecord
    // table itself and for a name without the msgrecord_ prefix.
    QCOMPARE(normalizedChatTableName("msgrecord"), QString());
    QCOMPARE(normalizedChatTableName("other_abc"), QString());
    // A name that is already quoted comes back unchanged and is not quoted a second time.
    QCOMPARE(normalizedChatTableName("\"msgrecord_a-b\""), QStringLiteral("\"msgrecord_a-b\""));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMessageRows)
#include "tst_messagerows.moc"
