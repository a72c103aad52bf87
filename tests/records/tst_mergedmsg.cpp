/*
 * Checks how chat record bodies in JSON are read into structs and written back, and how a merged
 * message gets its short preview lines. The helpers at the top build bodies and flatten lists, so
 * that one comparison covers a whole list. A data-driven test takes its rows from the function of
 * the same name ending in _data and starts each row with a new record. Two questions recur: which
 * members a good read replaces, keeps or appends to, and whether a failed read leaves the record
 * as it was. The call and mail rows expect local times at UTC+8, so the time zone is set before
 * they run.
 */
#include <QtTest>

#include <ctime>

#include "constants/OutsideBounds.h"
#include "records/CallRecordMsgData.h"
#include "records/InteractiveMsgData.h"
#include "records/MergedMsgData.h"
#include "records/NoticeMsgData.h"

namespace {

// Builds one entry of subMsgs, with the body packed as a JSON string. The creator name is N plus
// the id, so id b gives Nb. Only backslashes and quotes are escaped, so a body with a raw line
// break would not give valid JSON.
QString subMsg(const QString &ctr, int subtp, const QString &body)
{
    // Backslashes go first. The other way round, the backslash put before each quote would be
    // doubled, and the JSON string would end at that quote.
    const QString escaped = QString(body).replace("\\", "\\\\").replace("\"", "\\\"");
    // The body goes in with the last arg call, so a %1 or %2 inside it stays as text.
    return QStringLiteral(R"({"ctr":"%1","ctrNn":"N%1","subtp":%2,"ct":1700000000000,"bd":"%3"})")
        .arg(ctr).arg(subtp).arg(escaped);
}

// Takes entries that are already JSON text, as subMsg returns them. No entries give an empty
// array.
QString mergedBody(const QStringList &items)
{
    return QStringLiteral(R"({"tt":"T","subMsgs":[%1]})").arg(items.join(','));
}

// Reduces items to their ids, so one comparison checks both count and order.
QStringList creators(const QList<SubMsgData> &items)
{
    QStringList ids;
    for (const SubMsgData &item : items)
        ids << item.creatorId;
    return ids;
}

QStringList texts(const QList<InteractiveItem> &items)
{
    QStringList out;
    for (const InteractiveItem &item : items)
        out << item.text + (item.hasEvent ? "+" + item.type + "|" + item.url + "|" + item.sendText : "");
    return out;
}

} // namespace

// Qt Test calls the private slots in the order declared, once per row where a matching _data slot
// exists. Records are locals of the tests, so the time zone is the one thing the tests share.
class TestMergedMsg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it before the first test. If it fails, the
    // tests are not run.
    void initTestCase();

    void mergedRoundTrip_data();
    void mergedRoundTrip();
    void mergedRereadReplacesItemsAndPictures();
    void mergedRejected_data();
    void mergedRejected();
    void previewSummaries_data();
    void previewSummaries();
    void previewTakesFirstFour();
    void previewOfManyMarks_data();
    void previewOfManyMarks();

    void interactive();
    void interactiveRejected_data();
    void interactiveRejected();

    void callRecord_data();
    void callRecord();
    void callRecordKeepsEarlierStart();
    void callRecordRejected_data();
    void callRecordRejected();

    void mail_data();
    void mail();
    void mucApplyAccumulatesUsers();
    void applyRequest();
    void requestNotice_data();
    void requestNotice();
    void errorBody_data();
    void errorBody();
    void noticesRejectNonBodies();
};

void TestMergedMsg::initTestCase()
{
    // Fixed UTC+8 without a zoneinfo file, before any local time is taken.
    qputenv("TZ", "CST-8");
    // In the POSIX form of TZ a minus sign means east of Greenwich, so CST-8 is eight hours ahead
    // of UTC. qputenv changes only the environment; tzset makes the C library read it again.
    tzset();
    // Instant 0 must show hour 08. Without this check a zone that did not take hold would show up
    // as wrong times in the call and mail rows.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh"), QStringLiteral("1970-01-01 08"));
}

// The written text has its keys in alphabetical order whatever order the input used, so the
// expected text differs from the input even where no value changes.
void TestMergedMsg::mergedRoundTrip_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");

    // The second body is itself JSON packed in a string. It comes back as a string with its
    // escapes, not as a nested object.
    QTest::newRow("two items")
        << R"({"tt":"Chat","subMsgs":[{"ctr":"u1","ctrNn":"A","subtp":1,"ct":1700000000000,"bd":"hi"},)"
           R"({"ctr":"u2","ctrNn":"B","subtp":3,"ct":1,"bd":"{\"fid\":\"f\"}"}]})"
        << R"({"subMsgs":[{"bd":"hi","ct":1700000000000,"ctr":"u1","ctrNn":"A","subtp":1},)"
           R"({"bd":"{\"fid\":\"f\"}","ct":1,"ctr":"u2","ctrNn":"B","subtp":3}],"tt":"Chat"})";
    QTest::newRow("no subMsgs written as null") << R"({"tt":"T"})" << R"({"subMsgs":null,"tt":"T"})";
    QTest::newRow("empty subMsgs written as null")
        << R"({"tt":"T","subMsgs":[]})" << R"({"subMsgs":null,"tt":"T"})";
    // The number 5 is not taken as a title, yet it does not fail the read, so the title set by the
    // test is written. The entry has only ctr; its other members come out as empty text or 0.
    QTest::newRow("title that is no text stays")
        << R"({"tt":5,"subMsgs":[{"ctr":"u"}]})"
        << R"({"subMsgs":[{"bd":"","ct":0,"ctr":"u","ctrNn":"","subtp":0}],"tt":"old"})";
}

void TestMergedMsg::mergedRoundTrip()
{
    QFETCH(QString, input);
    QFETCH(QString, written);

    MergedMsgData merged;
    // Set beforehand so that a title left alone can be told from one cleared to empty.
    merged.title = QStringLiteral("old");
    QVERIFY(merged.parseJson(input));
    QCOMPARE(merged.toJson(), written);
}

void TestMergedMsg::mergedRereadReplacesItemsAndPictures()
{
    MergedMsgData merged;
    // Six entries give three picture ids: a gives p1, and b gives p2 and p3 with the empty fid
    // skipped. c is not JSON, d has an empty fid, e has an object where a list belongs, and f is
    // of kind 1, whose body is not searched for pictures. None of these fails the read, and all
    // six stay in items.
    QVERIFY(merged.parseJson(mergedBody({
        subMsg("a", 3, R"({"fid":"p1","tp":2})"),
        subMsg("b", 4, R"({"t":"{@img}{@img}","img":[{"fid":"p2"},{"fid":""},{"fid":"p3"}]})"),
        subMsg("c", 3, "not json"),
        subMsg("d", 3, R"({"fid":""})"),
        subMsg("e", 4, R"({"t":"x","img":{"fid":"bad"}})"),
        subMsg("f", 1, R"({"fid":"text, not a picture"})"),
    })));
    QCOMPARE(creators(merged.items), (QStringList{"a", "b", "c", "d", "e", "f"}));
    QCOMPARE(merged.pictureFids, (QStringList{"p1", "p2", "p3"}));
    QCOMPARE(merged.items.at(1).creatorName, QStringLiteral("Nb"));
    QCOMPARE(merged.items.at(1).createTime, Q_INT64_C(1700000000000));

    // The second body has one entry and no picture. Both lists must shrink to match it, so a read
    // replaces them instead of appending.
    QVERIFY(merged.parseJson(mergedBody({subMsg("g", 1, "plain")})));
    QCOMPARE(creators(merged.items), QStringList{"g"});
    QVERIFY(merged.pictureFids.isEmpty());
}

void TestMergedMsg::mergedRejected_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("empty") << "";
    QTest::newRow("not json") << "merged";
    QTest::newRow("empty object") << "{}";
    QTest::newRow("array root") << R"([{"tt":"x"}])";
    QTest::newRow("subMsgs an object") << R"({"subMsgs":{"ctr":"x"}})";
    // A usable title beside the bad list does not save the read: it fails as a whole.
    QTest::newRow("subMsgs a text") << R"({"tt":"x","subMsgs":"a"})";
    QTest::newRow("element a number") << R"({"subMsgs":[5]})";
    // Inside an entry the kinds are strict: ct and subtp as text fail the read, while a title of
    // the wrong kind is only passed over.
    QTest::newRow("time as text") << R"({"subMsgs":[{"ct":"1700000000000"}]})";
    QTest::newRow("kind as text") << R"({"subMsgs":[{"subtp":"1"}]})";
}

void TestMergedMsg::mergedRejected()
{
    QFETCH(QString, input);

    MergedMsgData merged;
    // Starts from a filled record, since an empty one would not show members that a failed read
    // had cleared.
    QVERIFY(merged.parseJson(mergedBody({subMsg("a", 3, R"({"fid":"p1"})")})));
    const QString before = merged.toJson();
    QVERIFY(!merged.parseJson(input));
    QCOMPARE(merged.toJson(), before);
    // toJson does not write pictureFids, so the comparison of the two texts cannot cover it.
    QCOMPARE(merged.pictureFids, QStringList{"p1"});
}

// subtp picks how a body becomes a line: 1 keeps the text, 2 takes t from the JSON, 3 gives a
// label chosen by tp, and 4 puts labels in place of the {@img} marks. Another kind, here 14, shows
// the body itself.
void TestMergedMsg::previewSummaries_data()
{
    QTest::addColumn<int>("subtp");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("summary");

    QTest::newRow("plain text") << 1 << " as is <b> " << " as is <b> ";
    QTest::newRow("styled text") << 2 << R"({"t":"styled","ff":"Sans"})" << "styled";
    // A styled text that cannot be read gives an empty line and not the raw body. An unreadable
    // picture body still gets the plain picture label.
    QTest::newRow("styled text not json") << 2 << "oops" << "";
    QTest::newRow("styled text not an object") << 2 << "[1]" << "";
    QTest::newRow("styled text t as array") << 2 << R"({"t":[1]})" << "";
    QTest::newRow("animated emoticon") << 3 << R"({"fid":"f","tp":2})" << "[动画表情]";
    QTest::newRow("picture") << 3 << R"({"fid":"f","tp":1})" << "[图片]";
    QTest::newRow("picture not json") << 3 << "oops" << "[图片]";
    // Marks and pictures are matched by position: the first mark takes the label for tp 2, the
    // second the one for tp 0. The outer spaces are trimmed here, while kind 1 keeps them.
    QTest::newRow("rich text marks in picture order")
        << 4 << R"({"t":"  a{@img}b{@img}c  ","img":[{"tp":2},{"tp":0}]})" << "a[动画表情]b[图片]c";
    // One picture for two marks: the second mark finds none and stays as written. In the next row
    // the picture left over is dropped.
    QTest::newRow("rich text more marks than pictures")
        << 4 << R"({"t":"{@img}{@img}","img":[{"tp":1}]})" << "[图片]{@img}";
    QTest::newRow("rich text more pictures than marks")
        << 4 << R"({"t":"x{@img}","img":[{"tp":0},{"tp":2}]})" << "x[图片]";
    QTest::newRow("rich text not json") << 4 << "oops" << "";
    QTest::newRow("other kind") << 14 << R"({"id":"a1"})" << R"({"id":"a1"})";
}

void TestMergedMsg::previewSummaries()
{
    QFETCH(int, subtp);
    QFETCH(QString, body);
    QFETCH(QString, summary);

    MergedMsgData merged;
    QVERIFY(merged.parseJson(mergedBody({subMsg("a", subtp, body)})));
    const QList<SubMsgData> preview = merged.previewItems();
    QCOMPARE(preview.size(), 1);
    QCOMPARE(preview.first().summary, summary);
    QCOMPARE(preview.first().body, body);
    // previewItems puts the summaries into the list it returns; the entries held by the record
    // stay without one.
    QVERIFY(merged.items.first().summary.isEmpty());
}

void TestMergedMsg::previewTakesFirstFour()
{
    MergedMsgData merged;
    // A record without items gives an empty list.
    QVERIFY(merged.previewItems().isEmpty());

    QStringList items;
    for (const char *id : {"1", "2", "3", "4", "5", "6"})
        items << subMsg(id, 1, QStringLiteral("text %1").arg(id));
    QVERIFY(merged.parseJson(mergedBody(items)));
    const QList<SubMsgData> preview = merged.previewItems();
    // Entries are taken from the front and the preview stops at four; the record itself keeps all
    // six.
    QCOMPARE(creators(preview), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(preview.at(3).summary, QStringLiteral("text 4"));
    QCOMPARE(merged.items.size(), 6);
}

// One record goes through three reads, and each block relies on what the earlier ones left in it,
// so their order matters.
void TestMergedMsg::interactive()
{
    InteractiveMsgData msg;
    // An event that is an empty object, as in content, or no object at all, as in hint, counts as
    // no event and does not fail the read.
    QVERIFY(msg.parseJson(R"({"tp":3,
        "content":[{"text":"Hello "},{"text":"click","event":{"type":"link","url":"https://a","sendText":"s"}},
                   {"text":"!","event":{}}],
        "hint":[{"text":"h","event":"not an object"}],
        "linkedList":[{"text":"more"},{"text":"go","event":{"type":"send","sendText":"yes"}}]})"));
    QCOMPARE(msg.tp, 3);
    QCOMPARE(texts(msg.content), (QStringList{"Hello ", "click+link|https://a|s", "!"}));
    QCOMPARE(texts(msg.hint), QStringList{"h"});
    // linkedList differs from content: an entry without an event is still marked as having one,
    // with empty parts, hence more+||.
    QCOMPARE(texts(msg.linkedList), (QStringList{"more+||", "go+send||yes"}));
    // plainText joins the content texts alone; hint and linkedList stay out of it.
    QCOMPARE(msg.plainText(), QStringLiteral("Hello click!"));

    // Picture entries keep the body's content; "tp" that is no integer keeps tp.
    QVERIFY(msg.parseJson(R"({"tp":"9","rList":[
        {"content":[{"text":"first"}],"img":{"src":"s1","alt":"a1"}},
        {"content":[{"text":"second"}],"img":{}}]})"));
    QCOMPARE(msg.tp, 3);
    QCOMPARE(msg.plainText(), QStringLiteral("Hello click!"));
    QCOMPARE(msg.rList.size(), 2);
    QCOMPARE(msg.rList.at(0).src, QStringLiteral("s1"));
    QCOMPARE(msg.rList.at(0).alt, QStringLiteral("a1"));
    // The words in the picture entries' own content reach neither the entry's text nor plainText.
    QVERIFY(msg.rList.at(0).text.isEmpty());
    QVERIFY(msg.rList.at(1).src.isEmpty() && msg.rList.at(1).text.isEmpty());

    // Lists grow with each read.
    QVERIFY(msg.parseJson(R"({"content":[{"text":"?"}]})"));
    // The new text is appended to those of the first read. A caller that wants the latest body
    // alone needs a new record.
    QCOMPARE(msg.plainText(), QStringLiteral("Hello click!?"));
}

void TestMergedMsg::interactiveRejected_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("not json") << "<xml/>";
    QTest::newRow("empty object") << "{}";
    QTest::newRow("content an object") << R"({"content":{"text":"a"}})";
    // The first entry is good and the second is not, so a reader that appended while parsing would
    // leave ok behind in content.
    QTest::newRow("text an array") << R"({"content":[{"text":"ok"},{"text":[1]}]})";
    QTest::newRow("event url an object") << R"({"hint":[{"event":{"url":{}}}]})";
    QTest::newRow("rList element a text") << R"({"rList":["x"]})";
}

void TestMergedMsg::interactiveRejected()
{
    QFETCH(QString, input);
    InteractiveMsgData msg;
    QVERIFY(msg.parseJson(R"({"tp":1,"content":[{"text":"a"}]})"));
    QVERIFY(!msg.parseJson(input));
    QCOMPARE(msg.tp, 1);
    QCOMPARE(texts(msg.content), QStringList{"a"});
    // The first body had no hint or rList, so an entry found here could come only from the failed
    // read.
    QVERIFY(msg.hint.isEmpty() && msg.rList.isEmpty());
}

// tp chooses the party: 0 and 1 take mId, mN and mst, while 2 takes rId, rN and rst. Only the
// chosen side's id and name are written back, and the numbers are written as text.
void TestMergedMsg::callRecord_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("tp");
    QTest::addColumn<QString>("party");      // id|name|state
    QTest::addColumn<QString>("times");      // start|end
    QTest::addColumn<QString>("written");

    // rId is passed over because tp is 1. 1700000000123 is 22:13:20.123 UTC on 14 November 2023,
    // thus 06:13:20.123 the next day at UTC+8. The state and cd do not appear in the written body.
    QTest::newRow("member call")
        << R"({"tp":1,"mId":"m1","mN":"Ann","mst":3,"rId":"r9","s":"s","r":"r","ctr":"c","ctrN":"C",)"
           R"("md":"2","rt":4,"cd":7,"st":"1700000000123","et":"1700000060000"})"
        << 1 << "m1|Ann|3" << "2023-11-15 06:13:20.123|2023-11-15 06:14:20.000"
        << R"({"ctr":"c","ctrN":"C","et":"1700000060000","mId":"m1","mN":"Ann","md":"2","r":"r",)"
           R"("rt":"4","s":"s","st":"1700000000123","tp":"1"})";
    // 86400000 ms is one day after the epoch, which is 08:00 local time. A negative end is stored
    // as -1, and et is then left out of the written body.
    QTest::newRow("room call, tp as text")
        << R"({"tp":"2","rId":"r1","rN":"Room","rst":1,"mId":"m1","st":"86400000","et":"-5"})"
        << 2 << "r1|Room|1" << "1970-01-02 08:00:00.000|-1"
        << R"({"ctr":"","ctrN":"","md":"0","r":"","rId":"r1","rN":"Room","rt":"0","s":"","st":"86400000","tp":"2"})";
    // A boolean is no usable tp and gives 2, so mId is passed over. 1.5 is no integer, so md
    // becomes 0. A start of 0 leaves startTime empty, an end of 0 gives -1.
    QTest::newRow("no usable tp is a room")
        << R"({"tp":true,"md":1.5,"rId":"r1","mId":"m1","st":"0","et":"0"})"
        << 2 << "r1||0" << "|-1"
        << R"({"ctr":"","ctrN":"","md":"0","r":"","rId":"r1","rN":"","rt":"0","s":"","tp":"2"})";
    // Times that are no numbers act like 0: the start stays empty, the end becomes -1, and neither
    // key is written.
    QTest::newRow("no state, times that are no numbers")
        << R"({"tp":0,"mId":"m","st":"soon","et":"later"})"
        << 0 << "m||0" << "|-1"
        << R"({"ctr":"","ctrN":"","mId":"m","mN":"","md":"0","r":"","rt":"0","s":"","tp":"0"})";
}

void TestMergedMsg::callRecord()
{
    QFETCH(QString, input);
    QFETCH(int, tp);
    QFETCH(QString, party);
    QFETCH(QString, times);
    QFETCH(QString, written);

    CallRecordMsgData call;
    QVERIFY(call.parseJson(input));
    QCOMPARE(call.tp, tp);
    QCOMPARE(QStringList({call.partyId, call.partyName, QString::number(call.partyState)}).join('|'), party);
    QCOMPARE(call.startTime + "|" + call.endTime, times);
    QCOMPARE(call.toJson(), written);

    // Reading the written body again must give the same text, so repeated saving changes nothing.
    // The party state does not survive this trip, since toJson does not write it.
    CallRecordMsgData again;
    QVERIFY(again.parseJson(written));
    QCOMPARE(again.toJson(), written);
    QCOMPARE(again.startTime, call.startTime);
}

void TestMergedMsg::callRecordKeepsEarlierStart()
{
    CallRecordMsgData call;
    call.startTime = QStringLiteral("2024-02-29 23:59:59.999");
    call.endTime = QStringLiteral("2024-03-01 00:00:00.000");
    // Start and end react differently to 0: the start keeps its earlier value, the end is
    // overwritten with -1.
    QVERIFY(call.parseJson(R"({"tp":1,"mId":"m","st":"0","et":"0","cd":5})"));
    QCOMPARE(call.startTime, QStringLiteral("2024-02-29 23:59:59.999"));
    QCOMPARE(call.endTime, QStringLiteral("-1"));
    QCOMPARE(call.cd, 5);
    // 2024-02-29 15:59:59.999 UTC
    QVERIFY(call.toJson().contains(R"("st":"1709222399999")"));
    QVERIFY(!call.toJson().contains(R"("et")"));

    // A start that cannot be parsed is left out by toJson instead of being written as a wrong
    // number.
    call.startTime = QStringLiteral("not a time");
    QVERIFY(!call.toJson().contains(R"("st")"));
}

void TestMergedMsg::callRecordRejected_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("not json") << "call";
    QTest::newRow("no known key") << R"({"x":1})";
    // cd and mst must be numbers, whereas tp and rt may come as a number or as text.
    QTest::newRow("cd as text") << R"({"tp":1,"cd":"7"})";
    QTest::newRow("mst as text") << R"({"tp":1,"mst":"3"})";
    QTest::newRow("st as object") << R"({"tp":1,"st":{}})";
    QTest::newRow("name as array") << R"({"tp":2,"rN":[]})";
}

void TestMergedMsg::callRecordRejected()
{
    QFETCH(QString, input);
    CallRecordMsgData call;
    call.tp = 1;
    call.partyId = QStringLiteral("m");
    call.startTime = QStringLiteral("2024-01-01 00:00:00.000");
    // The members are set by hand, so this test does not depend on a successful read.
    const QString before = call.toJson();
    QVERIFY(!call.parseJson(input));
    QCOMPARE(call.toJson(), before);
    QCOMPARE(call.tp, 1);
}

void TestMergedMsg::mail_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("sendTime");

    // An integer is taken as milliseconds and shown to the second: the 999 ms are dropped, not
    // rounded up to second 21. Text is kept as it came.
    QTest::newRow("time in milliseconds") << R"({"s":"<i>Hi</i>","sd":1700000000999})" << "2023-11-15 06:13:20";
    QTest::newRow("time as text") << R"({"s":"<i>Hi</i>","sd":"yesterday"})" << "yesterday";
    // A boolean is ignored just like a missing key: the read succeeds and the earlier time stays.
    QTest::newRow("time of another kind") << R"({"s":"<i>Hi</i>","sd":true})" << "kept";
    QTest::newRow("time missing") << R"({"s":"<i>Hi</i>"})" << "kept";
}

void TestMergedMsg::mail()
{
    QFETCH(QString, input);
    QFETCH(QString, sendTime);

    MailMsgData mail;
    mail.sendTime = QStringLiteral("kept");
    mail.openLink = QStringLiteral("old");
    QVERIFY(mail.parseJson(input));
    QCOMPARE(mail.subject, QStringLiteral("&lt;i&gt;Hi&lt;/i&gt;"));
    QCOMPARE(mail.sendTime, sendTime);
    // A missing plk clears the link, while a missing sd keeps the time.
    QVERIFY(mail.openLink.isEmpty());

    QVERIFY(mail.parseJson(R"({"a":"a & b","n":"<N>","eid":"e","plk":"p","prlk":"pr","pralk":"pra","ptlk":"pt"})"));
    QCOMPARE(mail.abstract, QStringLiteral("a &amp; b"));
    // The sender name stays unescaped, unlike subject and abstract, so code that puts it into HTML
    // has to escape it itself.
    QCOMPARE(mail.senderName, QStringLiteral("<N>"));
    QCOMPARE(QStringList({mail.eid, mail.openLink, mail.replyLink, mail.replyAllLink, mail.forwardLink}),
             (QStringList{"e", "p", "pr", "pra", "pt"}));
}

void TestMergedMsg::mucApplyAccumulatesUsers()
{
    MucApplyMsgData apply;
    QVERIFY(apply.parseJson(R"({"s":"<Ann>","sid":"u0","rs":"r","hsy":true,"rn":"R&D","rid":"g1",)"
                            R"("info":"i","st":2,"sc":5,"reqid":"q","auName":"Bob","auid":"u9",)"
                            R"("us":[{"id":"u1","n":"张三"}]})"));
    // The users of this read join those of the first, while the state is replaced and hsy and the
    // sender name, whose keys are missing, are cleared.
    QVERIFY(apply.parseJson(R"({"st":3,"us":[{"id":"u2","n":"<李四>"}]})"));
    QCOMPARE(apply.users.size(), 2);
    // Each name is escaped by itself and then joined with 、 while the ids are joined with a plain
    // comma.
    QCOMPARE(apply.userNames, QStringLiteral("张三、&lt;李四&gt;"));
    QCOMPARE(apply.userIds, QStringLiteral("u1,u2"));
    QCOMPARE(apply.state, 3);
    QVERIFY(!apply.hsy);
    QVERIFY(apply.senderName.isEmpty());

    // The second read has already cleared members that the first had set, so their escaping is
    // checked on a new record.
    MucApplyMsgData first;
    QVERIFY(first.parseJson(R"({"s":"<Ann>","hsy":true,"rn":"R&D","info":"<i>","sc":5,"auName":"Bob"})"));
    QCOMPARE(first.senderName, QStringLiteral("&lt;Ann&gt;"));
    QCOMPARE(first.roomName, QStringLiteral("R&amp;D"));
    QCOMPARE(first.info, QStringLiteral("&lt;i&gt;"));
    QVERIFY(first.hsy);
    QCOMPARE(first.sc, 5);
    QCOMPARE(first.auName, QStringLiteral("Bob"));

    // u3 alone would be a good entry, but the list given as the next id fails the read, so u3 must
    // not be added either.
    QVERIFY(!apply.parseJson(R"({"us":[{"id":"u3"},{"id":[]}]})"));
    QCOMPARE(apply.users.size(), 2);
}

void TestMergedMsg::applyRequest()
{
    ApplyRequestMsgData request;
    // The body below has no key for this member; a successful read sets it back to 0.
    request.handled = 1;
    QVERIFY(request.parseJson(R"({"reqid":"q","uid":"u","n":"N","p":"P","cpn":"Co","rs":"why","au":"3"})"));
    QCOMPARE(QStringList({request.reqid, request.uid, request.name, request.photo, request.companyName,
                          request.reason}),
             (QStringList{"q", "u", "N", "P", "Co", "why"}));
    QCOMPARE(request.handled, 0);
    QCOMPARE(request.auditState, 3);

    // au may be a number or text, and text that is no number gives 0 without failing the read.
    // Each value differs from the one before, so a stale one would show.
    QVERIFY(request.parseJson(R"({"au":2})"));
    QCOMPARE(request.auditState, 2);
    QVERIFY(request.parseJson(R"({"au":"x"})"));
    QCOMPARE(request.auditState, 0);
}

// tp decides which members are filled: 1 takes t and c as title and content, 2 takes c as
// requestText together with the sender's keys. With another value only tp itself is stored.
void TestMergedMsg::requestNotice_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("tp");
    QTest::addColumn<QStringList>("members");   // title, content, uid, name, requestText, photo, reqId, type
    QTest::addColumn<int>("requestState");

    QTest::newRow("notice")
        << R"({"tp":1,"t":"<T>","c":"a&b","uid":"u","n":"n"})" << 1
        << QStringList{"&lt;T&gt;", "a&amp;b", "", "", "", "", "", ""} << 0;
    // requestState has no key in the body: it becomes 2 with this form and is 0 in the other rows.
    // The title stays empty although t is present.
    QTest::newRow("request, tp as text")
        << R"({"tp":"2","t":"T","c":"<please>","uid":"u","n":"N","p":"P","reqId":"q","type":"join"})" << 2
        << QStringList{"", "", "u", "N", "&lt;please&gt;", "P", "q", "join"} << 2;
    QTest::newRow("other form reads nothing more") << R"({"tp":7,"t":"T","uid":"u"})" << 7
        << QStringList{"", "", "", "", "", "", "", ""} << 0;
    QTest::newRow("tp that is no number") << R"({"tp":"x","t":"T"})" << 0
        << QStringList{"", "", "", "", "", "", "", ""} << 0;
}

void TestMergedMsg::requestNotice()
{
    QFETCH(QString, input);
    QFETCH(int, tp);
    QFETCH(QStringList, members);
    QFETCH(int, requestState);

    RequestNoticeMsgData notice;
    QVERIFY(notice.parseJson(input));
    QCOMPARE(notice.tp, tp);
    // Comparing all eight texts also catches a member that the given form should have left empty.
    QCOMPARE(QStringList({notice.title, notice.content, notice.uid, notice.name, notice.requestText,
                          notice.photo, notice.reqId, notice.type}),
             members);
    QCOMPARE(notice.requestState, requestState);
}

void TestMergedMsg::errorBody_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("errCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("code as text") << R"({"errCode":"403","message":"denied"})" << 403 << "denied";
    QTest::newRow("code as number") << R"({"errCode":500})" << 500 << "";
    // Text that is no number gives code 0, and the message is still read.
    QTest::newRow("code not a number") << R"({"errCode":"abc","message":"m"})" << 0 << "m";
}

void TestMergedMsg::errorBody()
{
    QFETCH(QString, input);
    QFETCH(int, errCode);
    QFETCH(QString, message);

    ErrorMsgData error;
    // Set to 1 so that the 0 expected for abc has to come from the read and not from the default.
    error.errCode = 1;
    QVERIFY(error.parseJson(input));
    QCOMPARE(error.errCode, errCode);
    QCOMPARE(error.message, message);
}

void TestMergedMsg::noticesRejectNonBodies()
{
    // Each type gets a new record per input with one member set to a value other than its default,
    // so a read that resets the record before failing is caught. The last input is valid JSON but
    // has no known key.
    for (const char *input : {"", "nope", "{}", "[1]", "{\"zz\":1}"}) {
        MailMsgData mail;
        mail.subject = "s";
        QVERIFY(!mail.parseJson(input));
        QCOMPARE(mail.subject, QStringLiteral("s"));
        MucApplyMsgData apply;
        apply.reqid = "q";
        QVERIFY(!apply.parseJson(input));
        QCOMPARE(apply.reqid, QStringLiteral("q"));
        ApplyRequestMsgData request;
        request.handled = 1;
        QVERIFY(!request.parseJson(input));
        QCOMPARE(request.handled, 1);
        RequestNoticeMsgData notice;
        notice.tp = 1;
        QVERIFY(!notice.parseJson(input));
        QCOMPARE(notice.tp, 1);
        ErrorMsgData error;
        error.errCode = 9;
        QVERIFY(!error.parseJson(input));
        QCOMPARE(error.errCode, 9);
    }
    // Wrong kinds are failed reads too.
    MailMsgData mail;
    QVERIFY(!mail.parseJson(R"({"s":{}})"));
    ApplyRequestMsgData request;
    QVERIFY(!request.parseJson(R"({"au":[]})"));
    RequestNoticeMsgData notice;
    QVERIFY(!notice.parseJson(R"({"tp":{}})"));
    // tp is good here and c is not. tp must stay 0 and not become 2, so the good part of a failed
    // body is not kept.
    QVERIFY(!notice.parseJson(R"({"tp":2,"c":[]})"));
    QCOMPARE(notice.tp, 0);
    QCOMPARE(notice.requestState, 0);
    MucApplyMsgData apply;
    QVERIFY(!apply.parseJson(R"({"hsy":"yes"})"));
    QVERIFY(!apply.parseJson(R"({"us":{"id":"u"}})"));
}

// A rich text of many picture marks is named in one pass: the work grows with its length,
// whatever the count of marks.
void TestMergedMsg::previewOfManyMarks_data()
{
    QTest::addColumn<int>("marks");
    QTest::newRow("one mark") << 1;
    // This row and the next sit on the two sides of the label limit: the last mark still gets a
    // label here, and the extra one does not.
    QTest::newRow("the marks a line names") << OutsideBounds::kRecordPreviewPictures;
    QTest::newRow("one mark more") << OutsideBounds::kRecordPreviewPictures + 1;
    // 512000 / 6 gives 85333 marks of six characters each.
    QTest::newRow("500 KB of marks") << 500 * 1024 / 6;
}

void TestMergedMsg::previewOfManyMarks()
{
    QFETCH(int, marks);
    QStringList images;
    // One picture for each mark, so a mark that stays as written is due to a limit and not to a
    // missing picture.
    for (int i = 0; i < marks; ++i)
        images << QStringLiteral("{\"tp\":0}");
    const QString text = QStringLiteral("{@img}").repeated(marks);
    const QString body = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}").arg(text, images.join(QLatin1Char(',')));
    MergedMsgData merged;
    QVERIFY(merged.parseJson(mergedBody({subMsg(QStringLiteral("a"), 4, body)})));
    qint64 work = 0;
    const QList<SubMsgData> preview = merged.previewItems(&work);
    QCOMPARE(preview.size(), 1);
    // The line reads its characters only: the marks past it are neither parsed nor named, and
    // those past the labels the line shows stay as written.
    constexpr int kKept = OutsideBounds::kRecordPreviewChars - 1;
    const bool cut = text.size() > OutsideBounds::kRecordPreviewChars;
    // The cut counts characters of the text as sent, before labels go in, and leaves one place for
    // the ellipsis. Were the limit 100, 99 characters would stay: 16 whole marks and the {@i of
    // the next one.
    const int whole = cut ? kKept / 6 : marks;
    const int named = qMin(whole, OutsideBounds::kRecordPreviewPictures);
    const QString mark = QStringLiteral("{@img}");
    // Three parts follow each other: labels for the first marks, the other whole marks as written,
    // and, for a cut text, the broken mark with the ellipsis.
    const QString expected = QStringLiteral("[图片]").repeated(named) + mark.repeated(whole - named)
        + (cut ? mark.left(kKept % 6) + QChar(0x2026) : QString());
    QCOMPARE(preview.first().summary, expected);
    // The first bound ties the work to the body's length, with 64 to spare for small bodies. The
    // second ignores the body's length, so the 500 KB row may cost no more than a text that just
    // fills the line.
    QVERIFY2(work <= 2 * body.size() + 64, qPrintable(QString::number(work)));
    QVERIFY2(work <= 4 * OutsideBounds::kRecordPreviewChars, qPrintable(QString::number(work)));
}

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMergedMsg)
#include "tst_mergedmsg.moc"
