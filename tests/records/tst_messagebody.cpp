/*
 * Checks the message body types: JSON text goes into a record, comes out again through toJson, and
 * the two texts are compared. A table maps a short kind name to a runner and a full sample body,
 * so the same two tests can serve many record types. The runner reads the sample, then the input
 * under test, into one record and reports both results with the text before and after. Good input
 * must give the expected text; bad input must leave the record as the sample made it. Raw text,
 * map links, rereading of rich text and copies of service messages have tests of their own.
 */
#include <QtTest>

#include <functional>

#include "RecordCopyCheck.h"
#include "records/MessageBody.h"
#include "records/ServiceMsgData.h"

namespace {

// Reads seed (when not empty) and then input into one record of the kind;
// reports both results and the body written before and after the input.
struct CodecRun
{
    // Stays true when there is no seed to read, so the tests can check it in either case.
    bool seedOk = true;
    bool inputOk = false;
    QString before;
    QString after;
};

// Uses one record for both reads, so whatever the seed left behind can show in the result. As a
// template it gives each record type a function of the same signature, which lets the types share
// one table.
template <typename T>
CodecRun runCodec(const QString &seed, const QString &input)
{
    CodecRun run;
    T record;
    if (!seed.isEmpty())
        run.seedOk = record.parseJson(seed);
    // Taken after the seed and before the input; a rejected input must leave exactly this text.
    run.before = record.toJson();
    run.inputOk = record.parseJson(input);
    // Written even when the input was rejected, since that is the case where a partial change
    // would show.
    run.after = record.toJson();
    return run;
}

using Runner = std::function<CodecRun(const QString &, const QString &)>;

// Every kind with its runner and a body that sets each JSON member.
struct Kind
{
    Runner run;
    // Must be spelled exactly as toJson writes it: keys in alphabetical order, no spaces, and
    // values that survive a read. Both table-driven tests compare it with written text. So the
    // voice sample has sz 0 and the linkFile sample an empty info, as neither key is read.
    QString seed;
};

const QMap<QString, Kind> &kinds()
{
    // Built once, on the first call. An entry added here gets its full round trip and the rows of
    // inputs that are no body without further code.
    static const QMap<QString, Kind> table = {
        {"cloud", {runCodec<CloudFileMsgData>, R"({"id":"c1","n":"a.doc","sz":77})"}},
        {"image", {runCodec<ImageMsgData>,
                   R"({"fid":"f1","h":20,"id":"i1","pkid":"p1","sz":5,"tp":2,"w":10})"}},
        {"location", {runCodec<LocationMsgData>, R"({"ad":"addr","la":31.5,"lo":121.25,"mapType":1})"}},
        {"offline", {runCodec<OfflineFileMsgData>, R"({"id":"o1","n":"b","src":1,"sz":3})"}},
        {"received", {runCodec<FileReceivedMsgData>, R"({"fid":"r1","n":"c","sz":4})"}},
        {"share", {runCodec<ShareFileMsgData>, R"({"id":"s1","n":"d","sz":6})"}},
        {"card", {runCodec<CardMsgData>, R"({"ec":"E7","fid":"head","n":"Ann","sys":1,"uid":"u1"})"}},
        {"video", {runCodec<VideoMsgData>,
                   R"({"du":12,"fo":1,"id":"v1","n":"v.mp4","pid":"p1","pn":"p.jpg","psz":99,"ro":90,"sz":1000})"}},
        {"voice", {runCodec<VoiceMsgData>, R"({"du":3,"id":"a1","n":"a.amr","sz":0})"}},
        {"vote", {runCodec<VoteMsgData>, R"({"n":"Ann","sm":true,"t":"Lunch?","uid":"u1","vid":"v9"})"}},
        {"text", {runCodec<TextMsgData>, R"({"cl":"#000","ff":"Sans","fs":"12","fw":"bold","st":"italic","t":"hi","td":"u"})"}},
        {"rich", {runCodec<RichTextMsgData>,
                  R"({"img":[{"fid":"f","h":1,"id":"i","pkid":"","sz":2,"tp":0,"w":3}],"t":"a{@img}"})"}},
        {"serviceCard", {runCodec<ServiceCardMsgData>, R"({"fid":"f","sc":"svc","t":"News"})"}},
        {"idName", {runCodec<IdNameMsgData>, R"({"id":"x","n":"y"})"}},
        {"agent", {runCodec<AgentSessionMsgData>, R"({"agentSessionId":"as1"})"}},
        {"dynamic", {runCodec<DynamicMsgData>, R"({"did":"d1","t":"post"})"}},
        {"idDesc", {runCodec<IdDescMsgData>, R"({"desc":"dd","id":"x"})"}},
        {"linkFile", {runCodec<LinkFileMsgData>, R"({"info":"","lk":"https://h/f","n":"f.zip","sz":"2 MB"})"}},
        {"linkCard", {runCodec<LinkCardMsgData>, R"({"desc":"d","hlk":"https://h","img":"pic","t":"T"})"}},
    };
    return table;
}

} // namespace

// Qt Test pairs roundTrip, rejectedKeepsRecord and mapLinks with their _data slots and runs them
// once per row; the other slots run once.
class TestMessageBody : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void rejectedKeepsRecord_data();
    void rejectedKeepsRecord();
    void richTextRereadReplacesPictures();
    void rawText();
    void mapLinks_data();
    void mapLinks();
    void serviceMsgDefaultsAndCopies();
};

void TestMessageBody::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("seed");    // read first when not empty
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");

    // Each kind's full body reads and writes back unchanged.
    for (auto it = kinds().cbegin(); it != kinds().cend(); ++it) {
        // The seed column stays empty and the sample is both input and expected text, so these
        // rows start from a default record.
        QTest::addRow("%s full", qPrintable(it.key()))
            << it.key() << QString() << it.value().seed << it.value().seed;
    }

    QTest::newRow("non-ASCII written as escapes")
        << "cloud" << QString() << QStringLiteral(R"({"id":"c","n":"报告.pdf","sz":1234567890123})")
        << R"({"id":"c","n":"\u62a5\u544a.pdf","sz":1234567890123})";
    QTest::newRow("escapes in strings")
        << "idName" << QString() << R"({"id":"a\"b\\c","n":"line\nnext"})"
        << R"({"id":"a\"b\\c","n":"line\nnext"})";
    // Comments in both styles are accepted between members.
    QTest::newRow("comment inside the object")
        << "cloud" << QString() << "{\"id\":\"c1\" /* note */,\n// more\n\"n\":\"x\",\"sz\":1}"
        << R"({"id":"c1","n":"x","sz":1})";
    // Keys missing from the new body reset their members, so name and size of the sample must be
    // gone.
    QTest::newRow("missing keys clear the members")
        << "cloud" << kinds()["cloud"].seed << R"({"id":"only"})" << R"({"id":"only","n":"","sz":0})";
    QTest::newRow("numbers and booleans read as text")
        << "idName" << QString() << R"({"id":5,"n":true})" << R"({"id":"5","n":"true"})";
    QTest::newRow("real size truncated")
        << "share" << QString() << R"({"id":"s","n":"n","sz":12.9})" << R"({"id":"s","n":"n","sz":12})";
    // Text as sz does not fail the read here but leaves the 5 of the sample, while the missing h
    // and tp go to 0. Width as text, in contrast, is rejected.
    QTest::newRow("image size as text keeps the old size")
        << "image" << kinds()["image"].seed << R"({"id":"i2","sz":"12","w":1})"
        << R"({"fid":"","h":0,"id":"i2","pkid":"","sz":5,"tp":0,"w":1})";
    // Only the value 1 is kept as set in these rows; 2 is read without failing and written as 0.
    QTest::newRow("offline src 2 is not from source")
        << "offline" << QString() << R"({"id":"o","n":"n","src":2,"sz":1})"
        << R"({"id":"o","n":"n","src":0,"sz":1})";
    // 4294967297 is 2^32 + 1, so 1 is left when the upper bits are dropped.
    QTest::newRow("card sys keeps the low 32 bits")
        << "card" << QString() << R"({"sys":4294967297})"
        << R"({"ec":"","fid":"","n":"","sys":1,"uid":""})";
    // The 500 in the input is passed over and the member keeps its default 0.
    QTest::newRow("voice size is not read")
        << "voice" << QString() << R"({"du":7,"id":"a","n":"b","sz":500})"
        << R"({"du":7,"id":"a","n":"b","sz":0})";
    QTest::newRow("vote sm from an integer")
        << "vote" << QString() << R"({"sm":1,"vid":"v"})" << R"({"n":"","sm":true,"t":"","uid":"","vid":"v"})";
    // Empty font members are left out, whereas t is written even when empty, as the null row
    // further down shows.
    QTest::newRow("text writes only t when fonts are empty")
        << "text" << QString() << R"({"t":"hello","ff":"","cl":""})" << R"({"t":"hello"})";
    QTest::newRow("rich text without pictures writes img null")
        << "rich" << QString() << R"({"t":"plain"})" << R"({"img":null,"t":"plain"})";
    // Two pictures come back in their order, with the missing numbers as 0 and the missing texts
    // empty.
    QTest::newRow("rich text pictures in order, size read as is")
        << "rich" << QString()
        << R"({"t":"{@img}{@img}","img":[{"id":"a","sz":1,"tp":2},{"id":"b","fid":"fb","sz":2,"w":3,"h":4}]})"
        << R"({"img":[{"fid":"","h":0,"id":"a","pkid":"","sz":1,"tp":2,"w":0},)"
           R"({"fid":"fb","h":4,"id":"b","pkid":"","sz":2,"tp":0,"w":3}],"t":"{@img}{@img}"})";
    // Escaping happens on reading, so the stored text is already HTML. Reading a written body
    // again would escape its ampersands a second time.
    QTest::newRow("dynamic text escaped when read")
        << "dynamic" << QString() << R"({"did":"d","t":"<b>&\"</b>"})"
        << R"({"did":"d","t":"&lt;b&gt;&amp;&quot;&lt;/b&gt;"})";
    QTest::newRow("link file: name escaped, size as text, info not read")
        << "linkFile" << QString() << R"({"n":"<a>","sz":12,"lk":"l","info":"i"})"
        << R"({"info":"","lk":"l","n":"&lt;a&gt;","sz":"12"})";
    // This kind keeps what a missing or null key does not replace: link and size come from the
    // sample. The cloud kind above clears such members.
    QTest::newRow("link file keeps members of missing or null keys")
        << "linkFile" << kinds()["linkFile"].seed << R"({"n":"g.zip","lk":null})"
        << R"({"info":"","lk":"https://h/f","n":"g.zip","sz":"2 MB"})";
    // Font members are read anew for every body, whatever the body before held.
    QTest::newRow("text fonts of the next body")
        << "text" << kinds()["text"].seed
        << R"({"cl":"#001","ff":"Sans Bold","fs":"13","fw":"","st":"italic","t":"hi","td":"v"})"
        << R"({"cl":"#001","ff":"Sans Bold","fs":"13","st":"italic","t":"hi","td":"v"})";
    QTest::newRow("text fonts missing from the next body")
        << "text" << kinds()["text"].seed << R"({"t":"only"})" << R"({"t":"only"})";
    // Sans and Sanz have the same length, so a reader that compared lengths alone would keep the
    // old name.
    QTest::newRow("text font of equal length")
        << "text" << kinds()["text"].seed << R"({"ff":"Sanz","t":"x"})" << R"({"ff":"Sanz","t":"x"})";
    // A number is taken as text, so 12 is written back in quotes.
    QTest::newRow("text font size as a number")
        << "text" << kinds()["text"].seed << R"({"fs":12,"t":"x"})" << R"({"fs":"12","t":"x"})";
    // Longer than the name in the sample and partly outside ASCII, so both a short buffer and a
    // bytewise copy would show.
    QTest::newRow("text font name long and not ASCII")
        << "text" << kinds()["text"].seed
        << QStringLiteral(R"({"ff":"Noto Sans CJK SC 微软雅黑 Regular Extra","t":"x"})")
        << R"({"ff":"Noto Sans CJK SC \u5fae\u8f6f\u96c5\u9ed1 Regular Extra","t":"x"})";
    QTest::newRow("text t null reads as empty") << "text" << QString() << R"({"t":null})" << R"({"t":""})";
    // Objects with many members are searched another way than small ones.
    for (int unknown : {14, 15, 40}) {
        // With two known members each, the objects hold 16, 17 and 42 members. The known ones come
        // first, and the unknown ones must neither hide them nor fail the read.
        QString image = QStringLiteral(R"({"id":"i","w":7)");
        QString text = QStringLiteral(R"({"ff":"F","t":"many")");
        for (int i = 0; i < unknown; ++i) {
            image += QStringLiteral(R"(,"u%1":%1)").arg(i);
            text += QStringLiteral(R"(,"u%1":%1)").arg(i);
        }
        QTest::addRow("image among %d unknown members", unknown)
            << "image" << QString() << image + QLatin1Char('}')
            << R"({"fid":"","h":0,"id":"i","pkid":"","sz":0,"tp":0,"w":7})";
        QTest::addRow("text among %d unknown members", unknown)
            << "text" << QString() << text + QLatin1Char('}') << R"({"ff":"F","t":"many"})";
    }
    // Reals are written with 17 significant digits, so 31.2304 appears as its nearest double, and
    // 121 gains a decimal point. The sample uses 31.5 and 121.25, which are exact in binary and
    // come back unchanged.
    QTest::newRow("location reals")
        << "location" << QString() << R"({"la":31.2304,"lo":121,"mapType":0})"
        << R"({"ad":"","la":31.230399999999999,"lo":121.0,"mapType":0})";
}

void TestMessageBody::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, seed);
    QFETCH(QString, input);
    QFETCH(QString, written);

    // On a const QMap, operator[] returns a default value for an unknown key. A misspelt kind
    // would thus give an empty function, and calling it throws.
    const CodecRun run = kinds()[kind].run(seed, input);
    QVERIFY(run.seedOk);
    QVERIFY(run.inputOk);
    QCOMPARE(run.after, written);
}

void TestMessageBody::rejectedKeepsRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");

    // Broken text, empty containers, bare values and an object without a known key: none of them
    // counts as a body for any kind in the table.
    const QStringList notABody = {"", "not json", "{\"id\":", "{}", "[]", "[1,2]", "42", "\"text\"",
                                  "null", "true", "{\"unknown\":1}"};
    for (auto it = kinds().cbegin(); it != kinds().cend(); ++it) {
        for (const QString &input : notABody)
            QTest::addRow("%s: %s", qPrintable(it.key()), qPrintable(input)) << it.key() << input;
    }

    // Values of a kind that the member's conversion cannot take.
    QTest::newRow("cloud size as text") << "cloud" << R"({"id":"x","sz":"12"})";
    // Numbers and booleans can become text, but a list or an object cannot, so the read fails.
    QTest::newRow("cloud id as array") << "cloud" << R"({"id":[1],"n":"x"})";
    QTest::newRow("cloud id as object") << "cloud" << R"({"id":{"a":1}})";
    // The value is 2^64 - 1, above the largest signed 64-bit number. It must fail and not wrap to
    // -1.
    QTest::newRow("share size beyond int64") << "share" << R"({"sz":18446744073709551615})";
    QTest::newRow("image width as text") << "image" << R"({"id":"i","w":"10"})";
    QTest::newRow("location latitude as text") << "location" << R"({"la":"31.5"})";
    QTest::newRow("location map type too large") << "location" << R"({"mapType":1e20})";
    QTest::newRow("offline src as text") << "offline" << R"({"id":"o","src":"1"})";
    QTest::newRow("card sys as object") << "card" << R"({"sys":{}})";
    QTest::newRow("video duration as text") << "video" << R"({"id":"v","du":"12"})";
    QTest::newRow("voice duration as array") << "voice" << R"({"du":[]})";
    QTest::newRow("vote sm as text") << "vote" << R"({"sm":"yes"})";
    QTest::newRow("text t as object") << "text" << R"({"t":{}})";
    QTest::newRow("rich img as object") << "rich" << R"({"t":"a","img":{"id":"x"}})";
    QTest::newRow("rich img element a number") << "rich" << R"({"t":"a","img":[1]})";
    // Inside a rich text the size of a picture is strict: text fails the read, while the image
    // kind alone passes over it.
    QTest::newRow("rich img size as text") << "rich" << R"({"t":"a","img":[{"sz":"2"}]})";
    QTest::newRow("dynamic t as array") << "dynamic" << R"({"t":[]})";
    QTest::newRow("link file n as object") << "linkFile" << R"({"n":{}})";
    // Keys are compared whole, past an embedded NUL.
    QTest::newRow("text key t followed by NUL") << "text" << R"({"t\u0000x":"a"})";
    QTest::newRow("image key id followed by NUL") << "image" << R"({"id\u0000":"a"})";
    // Builds 40 unknown members, u0 to u39. The first is written apart because the others each
    // start with a comma.
    QString manyUnknown = QStringLiteral("{\"u0\":0");
    for (int i = 1; i < 40; ++i)
        manyUnknown += QStringLiteral(",\"u%1\":%1").arg(i);
    manyUnknown += QLatin1Char('}');
    QTest::newRow("image with only unknown members, many") << "image" << manyUnknown;
    QTest::newRow("text with only unknown members, many") << "text" << manyUnknown;
}

void TestMessageBody::rejectedKeepsRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);

    // operator[] on the const map returns a copy; binding it to a const reference keeps that copy
    // alive until the end of the test.
    const Kind &codec = kinds()[kind];
    const CodecRun run = codec.run(codec.seed, input);
    QVERIFY(run.seedOk);
    QVERIFY(!run.inputOk);
    QCOMPARE(run.after, run.before);
    // Shows that the sample did fill the record. Without it, a seed that set nothing would let the
    // comparison above pass on an empty record.
    QCOMPARE(run.before, codec.seed);
}

void TestMessageBody::richTextRereadReplacesPictures()
{
    RichTextMsgData rich;
    QVERIFY(rich.parseJson(R"({"t":"{@img}{@img}","img":[{"id":"a"},{"id":"b"}]})"));
    // Set by hand and not through the body: reading the next body must leave this list alone while
    // text and pictures are replaced.
    rich.extraStrings = QStringList{"kept"};
    QVERIFY(rich.parseJson(R"({"t":"x{@img}","img":[{"id":"c","tp":2}]})"));
    QCOMPARE(rich.text, QStringLiteral("x{@img}"));
    // Two pictures became one, so the new list takes the place of the old one and is not added to
    // it.
    QCOMPARE(rich.images.size(), 1);
    QCOMPARE(rich.images.first().imageId, QStringLiteral("c"));
    QCOMPARE(rich.images.first().tp, Q_INT64_C(2));
    QCOMPARE(rich.extraStrings, QStringList{"kept"});
}

void TestMessageBody::rawText()
{
    RawTextMsgData raw;
    // Leading space, tags, Chinese text and the line break must all come back unchanged: this type
    // does not parse or escape.
    const QString body = QStringLiteral(" {\"id\":1} <b>原文</b>\n");
    QVERIFY(raw.parseRawMsgText(body));
    QCOMPARE(raw.rawMsgTextToJson(), body);
    // An empty body is accepted here, unlike in the JSON kinds, and replaces the text read before.
    QVERIFY(raw.parseRawMsgText(QString()));
    QCOMPARE(raw.rawMsgTextToJson(), QString());
}

void TestMessageBody::mapLinks_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QString>("query");   // empty: no link

    // The two supported types put the coordinates in opposite order: type 0 has @X@ first, type 1
    // has @Y@ first. Code that fills the template has to go by the marks and not by position.
    QTest::newRow("0") << 0 << "/marker?location=@X@,@Y@&title=@TITLE@&content=@CONTENT@&output=html";
    QTest::newRow("1") << 1
                       << "/marker?position=@Y@,@X@&name=@TITLE@&src=mypage&coordinate=gcj02&callnative=0";
    // Types outside 0 and 1, negative ones included, give an empty template.
    QTest::newRow("2") << 2 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestMessageBody::mapLinks()
{
    QFETCH(int, mapType);
    QFETCH(QString, query);

    const QString link = mapLinkTemplate(mapType);
    LocationMsgData location;
    location.mapType = mapType;
    // The record's method must agree with the free function for the same type, the types without a
    // link included.
    QCOMPARE(location.mapLinkTemplate(), link);
    if (query.isEmpty()) {
        QVERIFY(link.isEmpty());
        return;
    }
    // Only the start and the end of the template are compared; the host between them is checked
    // merely for being there.
    QVERIFY2(link.startsWith("web://urllink//https://"), qPrintable(link));
    QVERIFY2(link.endsWith(query), qPrintable(link));
    // The prefix is cut off because what follows it has to be a valid URL by itself, even with the
    // marks still in place.
    const QUrl url(link.mid(int(strlen("web://urllink//"))));
    QVERIFY(url.isValid());
    QVERIFY(!url.host().isEmpty());
}

void TestMessageBody::serviceMsgDefaultsAndCopies()
{
    // A record straight from its constructor must have zeros, false flags and empty lists, not
    // leftover memory.
    const ServiceMsgData blank;
    QVERIFY(blank.serviceCode.isEmpty());
    QCOMPARE(blank.width, Q_INT64_C(0));
    QCOMPARE(blank.srvType, 0);
    QVERIFY(!blank.flag1 && !blank.flag2);
    QVERIFY(blank.items.isEmpty() && blank.imgs.isEmpty());

    FieldValues v;
    ServiceMsgData msg;
    // Going through pointers gives each text member its own call of v.text(). A new text member
    // has to be added here and in dump below.
    for (QString *text : {&msg.serviceCode, &msg.title, &msg.type, &msg.content, &msg.img, &msg.label,
                          &msg.hlink, &msg.plink, &msg.mlink, &msg.reqId, &msg.businessCode, &msg.at,
                          &msg.fileName, &msg.objectId, &msg.rId, &msg.ak, &msg.s, &msg.r, &msg.uid,
                          &msg.nn, &msg.cc, &msg.cn, &msg.vti, &msg.vtn, &msg.cuid, &msg.cec, &msg.cr,
                          &msg.ccc, &msg.ccn, &msg.monthDir})
        *text = v.text();
    msg.width = v.wide();
    msg.height = v.wide();
    msg.srvType = v.number();
    msg.status = v.number();
    // Both flags are set to true because false is the default, and a copy that dropped them would
    // look the same.
    msg.flag1 = true;
    msg.flag2 = true;
    msg.intValue3 = v.number();
    msg.duration = v.number();
    msg.au = v.number();
    // Several entries, so that a copy that kept only the first or changed their order would show.
    for (int i = 0; i < 3; ++i) {
        ServiceItemData item;
        item.title = v.text(); item.content = v.text(); item.img = v.text();
        item.hlink = v.text(); item.plink = v.text(); item.mlink = v.text();
        item.width = v.wide(); item.height = v.wide();
        msg.items.append(item);
    }
    for (int i = 0; i < 2; ++i) {
        ImageMsgData image;
        image.imageId = v.text(); image.fid = v.text(); image.pkid = v.text();
        image.fileSize = v.wide(); image.width = v.wide(); image.height = v.wide(); image.tp = 2;
        msg.imgs.append(image);
    }

    // Flattens a message into a list of texts, nested lists included, so that two messages can be
    // compared as a whole. A member left out of this list could be lost in a copy without the test
    // noticing.
    const auto dump = [](const ServiceMsgData &m) {
        QStringList items;
        for (const ServiceItemData &i : m.items)
            items << i.title << i.content << i.img << i.hlink << i.plink << i.mlink
                  << asText(i.width) << asText(i.height);
        QStringList imgs;
        for (const ImageMsgData &i : m.imgs)
            imgs << i.toJson();
        return QStringList{m.serviceCode, m.title, m.type, m.content, m.img, m.label, m.hlink,
                           m.plink, m.mlink, m.reqId, asText(m.width), asText(m.height),
                           asText(m.srvType), m.businessCode, asText(m.status), asText(m.flag1),
                           asText(m.flag2), asText(m.intValue3), m.at, m.fileName, m.objectId,
                           asText(m.duration), m.rId, m.ak, m.s, m.r, asText(items), asText(imgs),
                           m.uid, m.nn, m.cc, m.cn, m.vti, m.vtn, m.cuid, m.cec, m.cr, m.ccc,
                           m.ccn, asText(m.au), m.monthDir};
    };
    // Hands over the filled message with the function that makes it comparable; members not set
    // above would only compare defaults.
    checkCopyKeepsEveryField(msg, dump);

    ServiceMsgData copy(msg);
    // Qt lists share their data until one side writes. Changing an entry, a picture and the length
    // of the copy must detach it, so the original keeps its three items and its own texts.
    copy.items[1].title = QStringLiteral("changed");
    copy.imgs[0].fid = QStringLiteral("changed");
    copy.items.append(ServiceItemData());
    QCOMPARE(msg.items.size(), 3);
    QVERIFY(msg.items.at(1).title != copy.items.at(1).title);
    QVERIFY(msg.imgs.at(0).fid != copy.imgs.at(0).fid);
}

QTEST_GUILESS_MAIN(TestMessageBody)
#include "tst_messagebody.moc"
