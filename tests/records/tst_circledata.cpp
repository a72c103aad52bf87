/*
 * Checks how five content records (topic, video, vote, link and service) are turned into JSON text
 * and read back: the exact text written, the round trip, and what the parsers do with odd or
 * broken input. Records are compared as single strings, since each dump() overload joins a
 * record's members with '|', so one table cell can state a whole record. The reader table goes
 * through Reader closures, which hide the record type and let one test body drive five parsers.
 * Two more tests cover default values together with TopicData's comparison, and the filling of a
 * service share from a service message.
 */
#include <QtTest>

#include <functional>

#include "records/CircleData.h"
#include "records/ServiceMsgData.h"

namespace {

// The quotes in desc and the Chinese name are there to exercise the writer's escaping; the row
// "topic, Chinese kept as UTF-8, quotes escaped" spells out the resulting text.
DynamicTopicContent topicSample()
{
    DynamicTopicContent t;
    t.topicId = QStringLiteral("42");
    t.name = QStringLiteral("周报");
    t.desc = QStringLiteral("d \"q\"");
    t.photoId = QStringLiteral("p1");
    t.partakeNum = QStringLiteral("7");
    return t;
}

// The numbers differ from each other (2048, 9, 90, 12), so two members swapped in the writer, the
// parser or dump() would show up as a mismatch.
DynamicVideoContent videoSample()
{
    DynamicVideoContent v;
    v.id = QStringLiteral("vid");
    v.n = QStringLiteral("a.mp4");
    v.sz = 2048;
    v.du = 9;
    v.ro = 90;
    v.pid = QStringLiteral("pv");
    v.pn = QStringLiteral("a.jpg");
    v.psz = 12;
    return v;
}

DynamicVoteContent voteSample()
{
    DynamicVoteContent v;
    v.vid = QStringLiteral("v9");
    v.t = QStringLiteral("午饭");
    v.n = QStringLiteral("张三");
    v.uid = QStringLiteral("u1");
    // False is the opposite of what oldVote() presets, which lets the round trip prove that false
    // is really stored.
    v.sm = false;
    return v;
}

// The order of members here is the order in which readerCases_data spells its "fields" column, so
// changing one means changing the other. An empty member shows as two bars side by side. Values
// that contain '|' themselves would make the result ambiguous.
QString dump(const DynamicTopicContent &t) { return QStringList{t.topicId, t.name, t.desc, t.photoId, t.partakeNum}.join('|'); }
QString dump(const DynamicServiceContent &s) { return QStringList{s.iServiceCode, s.title, s.content, s.img, s.hlink, s.plink, s.mlink}.join('|'); }
QString dump(const DynamicVideoContent &v)
{
    // Numbers print even when zero, so a video with nothing set dumps as "||0|0|0|||0".
    return QStringList{v.id, v.n, QString::number(v.sz), QString::number(v.du), QString::number(v.ro), v.pid, v.pn, QString::number(v.psz)}.join('|');
}
QString dump(const DynamicVoteContent &v) { return QStringList{v.vid, v.t, v.n, v.uid, v.sm ? "true" : "false"}.join('|'); }
QString dump(const DynamicLinkContent &l) { return QStringList{l.t, l.img, l.hlk}.join('|'); }

// The old...() presets mark a few members with recognisable values and leave the rest at their
// defaults. After a read, a surviving mark means the parser left that member alone.
DynamicTopicContent oldTopic() { DynamicTopicContent t; t.topicId = "old"; t.partakeNum = "old"; return t; }
// 77 tells two outcomes apart: a failed read keeps 77, while a successful read without "sz" gives
// 0.
DynamicVideoContent oldVideo() { DynamicVideoContent v; v.id = "old"; v.sz = 77; return v; }
DynamicVoteContent oldVote() { DynamicVoteContent v; v.vid = "old"; v.sm = true; return v; }
DynamicLinkContent oldLink() { DynamicLinkContent l; l.t = "old"; return l; }
DynamicServiceContent oldService() { DynamicServiceContent s; s.title = "old"; return s; }

// Reads text into a record preset with "old" values; dumps the result.
using Reader = std::function<bool(const QString &, QString &)>;

// Each call starts from a fresh preset, so rows cannot influence each other. The dump is taken
// whether or not the parse succeeded, which is how the failing rows can show that the record
// stayed untouched.
Reader topicReader() { return [](const QString &text, QString &out) { auto c = oldTopic(); bool ok = parseTopicContent(c, text); out = dump(c); return ok; }; }
Reader serviceReader() { return [](const QString &text, QString &out) { auto c = oldService(); bool ok = parseServiceContent(c, text); out = dump(c); return ok; }; }
Reader videoReader() { return [](const QString &text, QString &out) { auto c = oldVideo(); bool ok = parseVideoContent(c, text); out = dump(c); return ok; }; }
Reader voteReader() { return [](const QString &text, QString &out) { auto c = oldVote(); bool ok = parseVoteContent(c, text); out = dump(c); return ok; }; }
Reader linkReader() { return [](const QString &text, QString &out) { auto c = oldLink(); bool ok = parseLinkContent(c, text); out = dump(c); return ok; }; }

} // namespace

// Lets a Reader travel through a QVariant, as addColumn<Reader> and QFETCH need. It specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace, and before the
// first use as a column type.
Q_DECLARE_METATYPE(Reader)

class TestCircleData : public QObject
{
    Q_OBJECT

private slots:
    // The writers run while this table is built, so the test body merely compares two strings. The
    // expected texts list keys alphabetically, not in the order of the members, indent by three
    // spaces and end with a line break.
    void writersProduceIndentedText_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");

        QTest::newRow("topic, Chinese kept as UTF-8, quotes escaped")
            << topicContentToJson(topicSample())
            << QStringLiteral("{\n   \"desc\" : \"d \\\"q\\\"\",\n   \"name\" : \"\\u5468\\u62a5\",\n   \"partakeNum\" : \"7\",\n"
                              "   \"photoId\" : \"p1\",\n   \"topicId\" : \"42\"\n}\n");
        // Empty members still get their key. partakeNum is the exception to the empty text: it
        // comes out as "0".
        QTest::newRow("topic without participants writes \"0\"")
            << topicContentToJson(DynamicTopicContent())
            << QStringLiteral("{\n   \"desc\" : \"\",\n   \"name\" : \"\",\n   \"partakeNum\" : \"0\",\n"
                              "   \"photoId\" : \"\",\n   \"topicId\" : \"\"\n}\n");
        QTest::newRow("video numbers as integers")
            << videoContentToJson(videoSample())
            << QStringLiteral("{\n   \"du\" : 9,\n   \"id\" : \"vid\",\n   \"n\" : \"a.mp4\",\n   \"pid\" : \"pv\",\n"
                              "   \"pn\" : \"a.jpg\",\n   \"psz\" : 12,\n   \"ro\" : 90,\n   \"sz\" : 2048\n}\n");
        QTest::newRow("vote flag as boolean")
            << voteContentToJson(voteSample())
            << QStringLiteral("{\n   \"n\" : \"\\u5f20\\u4e09\",\n   \"sm\" : false,\n   \"t\" : \"\\u5348\\u996d\",\n   \"uid\" : \"u1\",\n"
                              "   \"vid\" : \"v9\"\n}\n");
        // img stays unset to show that its key is written anyway, and the address carries '/', '?'
        // and '&' to show that they pass through unescaped.
        DynamicLinkContent link;
        link.t = QStringLiteral("T");
        link.hlk = QStringLiteral("https://x/?a=1&b=2");
        QTest::newRow("link")
            << linkContentToJson(link)
            << QStringLiteral("{\n   \"hlk\" : \"https://x/?a=1&b=2\",\n   \"img\" : \"\",\n   \"t\" : \"T\"\n}\n");
        QTest::newRow("service")
            << serviceContentToJson(DynamicServiceContent())
            << QStringLiteral("{\n   \"content\" : \"\",\n   \"hlink\" : \"\",\n   \"iServiceCode\" : \"\",\n   \"img\" : \"\",\n"
                              "   \"mlink\" : \"\",\n   \"plink\" : \"\",\n   \"title\" : \"\"\n}\n");
    }

    void writersProduceIndentedText()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    // Runs each record through its writer and then its parser and compares dumps.
    void readersReadBackWhatWritersWrote()
    {
        DynamicTopicContent topic;
        QVERIFY(parseTopicContent(topic, topicContentToJson(topicSample())));
        QCOMPARE(dump(topic), dump(topicSample()));

        DynamicVideoContent video;
        QVERIFY(parseVideoContent(video, videoContentToJson(videoSample())));
        QCOMPARE(dump(video), dump(videoSample()));

        DynamicVoteContent vote = oldVote();   // sm true before: false must win
        QVERIFY(parseVoteContent(vote, voteContentToJson(voteSample())));
        QCOMPARE(dump(vote), dump(voteSample()));

        // Sets just the first and the last member in dump order, so the expected dump is
        // "S1||||||m" and the five empty texts between them have to come back empty.
        DynamicServiceContent service;
        service.iServiceCode = QStringLiteral("S1");
        service.mlink = QStringLiteral("m");
        DynamicServiceContent serviceRead;
        QVERIFY(parseServiceContent(serviceRead, serviceContentToJson(service)));
        QCOMPARE(dump(serviceRead), dump(service));

        DynamicLinkContent link;
        link.img = QStringLiteral("i");
        DynamicLinkContent linkRead;
        QVERIFY(parseLinkContent(linkRead, linkContentToJson(link)));
        QCOMPARE(dump(linkRead), dump(link));
    }

    // A successful read also resets members whose keys are absent: {"sz":5} turns the preset id
    // "old" into empty text. The sm flag of a vote behaves differently and keeps its value when
    // the key is missing.
    void readerCases_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("fields");

        QTest::newRow("video sz 5") << videoReader() << "{\"sz\":5}" << true << "||5|0|0|||0";
        QTest::newRow("video without sz gives 0") << videoReader() << "{\"id\":\"x\"}" << true << "x||0|0|0|||0";
        // JSON numbers are accepted for text members: 12 arrives as "12" and 3 as "3".
        QTest::newRow("number read as text") << topicReader() << "{\"topicId\":12,\"partakeNum\":3}" << true << "12||||3";
        QTest::newRow("comments allowed") << linkReader() << "{/*c*/\"t\":\"a\"}" << true << "a||";
        QTest::newRow("vote without sm keeps it") << voteReader() << "{\"vid\":\"n\"}" << true << "n||||true";
        // A number is not taken as a flag: 0 leaves the preset true in place, and the read still
        // succeeds. The preset vid becomes empty as its key is absent.
        QTest::newRow("vote sm as number keeps it") << voteReader() << "{\"sm\":0}" << true << "||||true";
        QTest::newRow("vote sm false") << voteReader() << "{\"sm\":false}" << true << "||||false";

        // Failed reads leave every member as it was.
        QTest::newRow("not JSON") << topicReader() << "{topicId" << false << "old||||old";
        // Empty text counts as a failed read, not as a record without keys, so the preset stays.
        QTest::newRow("empty text") << linkReader() << "" << false << "old||";
        QTest::newRow("array root") << serviceReader() << "[1]" << false << "|old|||||";
        QTest::newRow("object where text is expected") << topicReader() << "{\"name\":{}}" << false << "old||||old";
        // The valid "id" comes before the bad "sz" and is still not stored, so a failed read must
        // not leave a half-updated record behind.
        QTest::newRow("text where an integer is expected") << videoReader() << "{\"id\":\"n\",\"sz\":\"big\"}" << false << "old||77|0|0|||0";
        // 99999999999 is above 2147483647, the largest 32-bit signed integer; the read has to fail
        // instead of storing a cut-off number.
        QTest::newRow("integer out of range") << videoReader() << "{\"sz\":99999999999}" << false << "old||77|0|0|||0";
    }

    void readerCases()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, fields);
        QString read;
        // The reader fills "read" as it runs, so this line has to come before the comparison of
        // the fields.
        QCOMPARE(reader(text, read), ok);
        QCOMPARE(read, fields);
    }

    // The comparison under test is not symmetric, so the order of the operands matters to callers.
    void defaultsAndTopicEquality()
    {
        const DynamicRequestData request;
        QCOMPARE(request.cmtId, QStringLiteral("0"));
        QCOMPARE(int(request.reqType), 0);
        QCOMPARE(request.contentType, 0);
        QCOMPARE(TopicData().classifyId, QStringLiteral("none"));

        TopicData a;
        a.id = QStringLiteral("1");
        a.classifyId = QStringLiteral("c1");
        TopicData b = a;
        QVERIFY(a == b);
        b.classifyId = QStringLiteral("c2");
        QVERIFY(!(a == b));
        TopicData any = a;
        any.classifyId = QStringLiteral("-1");
        QVERIFY(any == b);     // "-1" on the left matches every class
        QVERIFY(!(b == any));  // but not on the right
        // The wildcard covers the class alone; ids "2" and "1" still make the topics different.
        any.id = QStringLiteral("2");
        QVERIFY(!(any == b));
    }

    // A distinct value per field exposes any mix-up in the copying. label is set too, yet has no
    // place in the expected string.
    void serviceShareTakesTheMessageFields()
    {
        ServiceMsgData message;
        message.serviceCode = QStringLiteral("SC");
        message.title = QStringLiteral("t");
        message.content = QStringLiteral("c");
        message.img = QStringLiteral("i");
        message.hlink = QStringLiteral("h");
        message.plink = QStringLiteral("p");
        message.mlink = QStringLiteral("m");
        message.label = QStringLiteral("not carried");
        QCOMPARE(dump(serviceShareFromServiceMsg(message)), QStringLiteral("SC|t|c|i|h|p|m"));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include below it is needed
// because a class with Q_OBJECT is defined in this .cpp itself.
QTEST_GUILESS_MAIN(TestCircleData)
#include "tst_circledata.moc"
