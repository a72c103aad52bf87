/*
 * Checks how a FavoriteData is written as JSON text, read back from a list element, copied, and
 * converted to and from other message types. favoriteType decides which part of the record counts:
 * writing, reading and copying follow it, although the setters can fill other parts too.
 * addWriteRows pairs a builder with the exact text expected and with a flat dump of what that text
 * reads back into, while the other row functions supply JSON for parseJson directly. The dump
 * helpers join fields in a fixed order that the expected strings rely on, and heldParts reports
 * which parts exist whatever the kind says.
 */
#include <QtTest>

#include <json/json.h>

#include <functional>
#include <limits>
#include <memory>

#include "constants/OutsideBounds.h"
#include "records/FavoriteData.h"
#include "records/ServiceMsgData.h"

// Helpers and fixtures stay out of moc's sight. Its lexer also misreads a raw
// literal that holds \", so such lines are ordinary literals.
#ifndef Q_MOC_RUN
namespace {

using Build = std::function<FavoriteData()>;

// Stops the run through qFatal when the fixture itself is malformed, so a typing mistake in a row
// cannot pass for a refusal by parseJson.
Json::Value json(const QByteArray &text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        qFatal("bad test JSON: %s", errors.c_str());
    return value;
}

QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString n(qint64 v) { return QString::number(v); }

// Which parts a record holds: S service, M mix, C chat, R request, D post, W web.
QString heldParts(const FavoriteData &f)
{
    // Letters are added in a fixed order, so the result can be compared as text: a record with a
    // request, a post and a web part gives "RDW".
    QString held;
    if (f.serviceMessage()) held += 'S';
    if (f.serviceMixMessage()) held += 'M';
    if (f.chatMessage()) held += 'C';
    if (f.dynamicRequest()) held += 'R';
    if (f.dynamicMessage()) held += 'D';
    if (f.webMessage()) held += 'W';
    return held;
}

// Empty fields keep their separators, so a position always means the same field. In "S1|||t|c" the
// gaps are serviceName and serviceIcon. Adding or moving a field changes the expected strings of
// the service rows.
QString dump(const FavoriteServiceData &s)
{
    return QStringList{s.iServiceCode, s.serviceName, s.serviceIcon, s.title, s.content, s.img,
                       s.hlink, s.plink, s.mlink, b(s.se)}.join('|');
}

// Three separators keep the levels apart: commas inside a picture, semicolons between pictures and
// '|' between fields. A record without pictures ends in a bare '|'.
QString dump(const FavoriteServiceMixData &m)
{
    QStringList imgs;
    for (const ImageMsgData &i : m.imgs)
        imgs << QStringList{i.imageId, i.fid, n(i.fileSize), n(i.width), n(i.height), n(i.tp)}.join(',');
    return QStringList{m.iServiceCode, m.serviceName, m.serviceIcon, m.title, m.content, b(m.se),
                       n(m.type), m.at, imgs.join(';')}.join('|');
}

QString dump(const FavoriteChatData &c)
{
    return QStringList{n(c.subType), c.body, c.requestId, c.creater, c.employeeCode, c.nickName,
                       c.photoName}.join('|');
}

QString dump(const FavoriteWebData &w)
{
    return QStringList{w.t, w.img, w.hlk, w.creater, w.employeeCode, w.nickName, w.photoName}.join('|');
}

QString dump(const DynamicResponseData &p)
{
    const DynamicVideoContent &v = p.video;
    const DynamicVoteContent &vote = p.vote;
    // Video, vote and link are printed whatever the type, so a body read into the wrong one of the
    // three shows up. An untouched video prints as "||0|0|0|||0", its four numbers being 0.
    return QStringList{p.uid, p.nick, p.employeeCode, p.posterPhotoName, p.content, p.create, p.type,
                       QString::number(p.lat), QString::number(p.lng), p.address,
                       p.pictureIds.join(',')}.join('|')
           + " video:" + QStringList{v.id, v.n, n(v.sz), n(v.du), n(v.ro), v.pid, v.pn, n(v.psz)}.join('|')
           + " vote:" + QStringList{vote.vid, vote.t, vote.n, vote.uid, b(vote.sm)}.join('|')
           + " link:" + QStringList{p.link.t, p.link.img, p.link.hlk}.join('|');
}

// The part the kind names, as text; "-" when absent.
QString kindPart(const FavoriteData &f)
{
    // The comparison is case-sensitive. "-" comes back for an unknown kind as well as for a known
    // kind whose part is absent, and writeThenRead takes it to mean that no part is held.
    const QString &kind = f.favoriteType;
    if (kind == "serviceMessage")
        return f.serviceMessage() ? dump(*f.serviceMessage()) : "-";
    if (kind == "serviceMixMessage")
        return f.serviceMixMessage() ? dump(*f.serviceMixMessage()) : "-";
    if (kind == "chatMessage")
        return f.chatMessage() ? dump(*f.chatMessage()) : "-";
    if (kind == "webMessage")
        return f.webMessage() ? dump(*f.webMessage()) : "-";
    if (kind == "dynamicMessage")
        return f.dynamicMessage() ? dump(*f.dynamicMessage()) : "-";
    return "-";
}

// flag2 is what goes out as "se". The label has no key in the written text, and conversions checks
// that it does not come back either.
ServiceMsgData serviceMessage()
{
    ServiceMsgData m;
    m.serviceCode = "S1";
    m.title = "t";
    m.content = "c";
    m.img = "i";
    m.hlink = "h";
    m.plink = "p";
    m.mlink = "m";
    m.flag2 = true;
    m.label = "not carried";
    return m;
}

// flag2 is left alone here, so this kind covers "se" as false. srvType goes out as "type".
ServiceMsgData mixMessage()
{
    ServiceMsgData m;
    m.serviceCode = "S2";
    m.title = "t";
    m.content = "c";
    m.at = "@all";
    m.srvType = 7;
    ImageMsgData img;
    img.imageId = "i1";
    img.fid = "f1";
    img.fileSize = 10;
    img.width = 20;
    img.height = 30;
    img.tp = 2;
    m.imgs << img;
    return m;
}

// The body is itself JSON text and must travel as a plain string, so its quotes are escaped in the
// output. The nickname is set to show that writing leaves it out.
FavoriteChatData chat(const QString &requestId)
{
    FavoriteChatData c;
    c.subType = 1;
    c.body = R"({"text":"hi"})";
    c.creater = "u2";
    c.requestId = requestId;
    c.nickName = "not written";
    return c;
}

// The four numbers and four texts all differ, so two swapped keys would change the exact output.
DynamicVideoContent video()
{
    DynamicVideoContent v;
    v.id = "vid";
    v.n = "a.mp4";
    v.sz = 2048;
    v.du = 9;
    v.ro = 90;
    v.pid = "pv";
    v.pn = "a.jpg";
    v.psz = 12;
    return v;
}

// The video is filled for every content type. The rows for types 0 and 9 thus show that the type,
// and not the presence of a video, decides whether a body is written.
FavoriteData post(int contentType)
{
    DynamicRequestData r;
    r.contentType = contentType;
    r.video = video();
    FavoriteData f;
    f.favoriteType = "dynamicMessage";
    f.setDynamicRequest(r);
    return f;
}

FavoriteData richPost()
{
    DynamicRequestData r;
    r.statusUid = "u1";
    r.content = QStringLiteral("看看");
    // Both coordinates are exact in binary, so they print as 31.5 and 121.25 with no rounding
    // digits in the compared text.
    r.lat = 31.5;
    r.lng = 121.25;
    // The three pieces between semicolons go out as province, city and district of a JSON object,
    // which is stored as text inside the outer JSON, hence the doubled escapes in the expected
    // output. Reading joins them again without a separator.
    r.address = QStringLiteral("上海;上海市;浦东新区");
    r.picUrls = QStringList{"p1", "p2"};
    r.picSizes = QStringList{"100"};   // fewer sizes than pictures
    r.contentType = 3;
    r.video = video();
    FavoriteData f;
    f.favoriteType = "dynamicMessage";
    f.setDynamicRequest(r);
    return f;
}

QString utf8(const char *text) { return QString::fromUtf8(text); }

} // namespace

// Lets a Build travel through QTest::addColumn and QFETCH. The macro specializes a Qt template and
// has to stand at global scope, ahead of the first use, so the unnamed namespace is closed before
// it and opened again after it.
Q_DECLARE_METATYPE(Build)

namespace {

void addWriteRows()
{
    // The column holds a function, so the record is built when its row runs. The written text must
    // match exactly, including three-space indents, keys in alphabetical order and the final line
    // break.
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");

    // serviceName and serviceIcon have no value in the source message, yet their keys are written
    // as empty strings.
    QTest::newRow("serviceMessage")
        << Build([] { return FavoriteData::fromServiceMessage(serviceMessage()); })
        << utf8(R"({
   "content" : {
      "content" : "c",
      "hlink" : "h",
      "iServiceCode" : "S1",
      "img" : "i",
      "mlink" : "m",
      "plink" : "p",
      "se" : true,
      "serviceIcon" : "",
      "serviceName" : "",
      "title" : "t"
   },
   "favoriteType" : "serviceMessage"
}
)") << "S1|||t|c|i|h|p|m|true";

    // The picture kind goes out as "tp" but is read from "type".
    QTest::newRow("serviceMixMessage")
        << Build([] { return FavoriteData::fromServiceMixMessage(mixMessage()); })
        << utf8(R"({
   "content" : {
      "at" : "@all",
      "content" : "c",
      "iServiceCode" : "S2",
      "imgs" : [
         {
            "fid" : "f1",
            "h" : 30,
            "id" : "i1",
            "sz" : 10,
            "tp" : 2,
            "w" : 20
         }
      ],
      "se" : false,
      "serviceIcon" : "",
      "serviceName" : "",
      "title" : "t",
      "type" : 7
   },
   "favoriteType" : "serviceMixMessage"
}
)") << "S2|||t|c|false|7|@all|i1,f1,10,20,30,0";

    // An empty picture list is written as null, not as [] and not left out. Reading has to accept
    // that null as no pictures, unlike an object, which addFailedReadRows expects to be refused.
    QTest::newRow("serviceMixMessage without pictures")
        << Build([] {
               ServiceMsgData m = mixMessage();
               m.imgs.clear();
               return FavoriteData::fromServiceMixMessage(m);
           })
        << utf8(R"({
   "content" : {
      "at" : "@all",
      "content" : "c",
      "iServiceCode" : "S2",
      "imgs" : null,
      "se" : false,
      "serviceIcon" : "",
      "serviceName" : "",
      "title" : "t",
      "type" : 7
   },
   "favoriteType" : "serviceMixMessage"
}
)") << "S2|||t|c|false|7|@all|";

    // The requestId is written but not read back: the third field of the dump is empty although
    // the text holds "r1".
    QTest::newRow("chatMessage with requestId")
        << Build([] { return FavoriteData::fromChatMessage(chat("r1")); })
        << utf8(R"({
   "content" : {
)"
"      \"body\" : \"{\\\"text\\\":\\\"hi\\\"}\",\n"
R"(      "creater" : "u2",
      "requestId" : "r1",
      "subType" : 1
   },
   "favoriteType" : "chatMessage"
}
)") << R"(1|{"text":"hi"}||u2|||)";

    // An empty requestId drops the key altogether, where the empty texts of other kinds are still
    // written as "".
    QTest::newRow("chatMessage without requestId")
        << Build([] { return FavoriteData::fromChatMessage(chat(QString())); })
        << utf8(R"({
   "content" : {
)"
"      \"body\" : \"{\\\"text\\\":\\\"hi\\\"}\",\n"
R"(      "creater" : "u2",
      "subType" : 1
   },
   "favoriteType" : "chatMessage"
}
)") << R"(1|{"text":"hi"}||u2|||)";

    QTest::newRow("webMessage")
        << Build([] { return FavoriteData::fromWebLink({QStringLiteral("标题"), "pic.png", "https://a/b?x=1&y=2"}); })
        << utf8(R"({
   "content" : {
      "creater" : "",
      "hlk" : "https://a/b?x=1&y=2",
      "img" : "pic.png",
      "t" : "\u6807\u9898"
   },
   "favoriteType" : "webMessage"
}
)") << utf8("标题|pic.png|https://a/b?x=1&y=2||||");

    // A short picture-size list writes 0 for the missing size.
    QTest::newRow("dynamicMessage video")
        << Build(richPost)
        << utf8(R"({
   "content" : {
)"
"      \"address\" : \"{\\n   \\\"city\\\" : \\\"\\\\u4e0a\\\\u6d77\\\\u5e02\\\",\\n   \\\"district\\\" : \\\"\\\\u6d66\\\\u4e1c\\\\u65b0\\\\u533a\\\",\\n   \\\"province\\\" : \\\"\\\\u4e0a\\\\u6d77\\\"\\n}\\n\",\n"
"      \"body\" : \"{\\n   \\\"du\\\" : 9,\\n   \\\"id\\\" : \\\"vid\\\",\\n   \\\"n\\\" : \\\"a.mp4\\\",\\n   \\\"pid\\\" : \\\"pv\\\",\\n   \\\"pn\\\" : \\\"a.jpg\\\",\\n   \\\"psz\\\" : 12,\\n   \\\"ro\\\" : 90,\\n   \\\"sz\\\" : 2048\\n}\\n\",\n"
R"(      "content" : "\u770b\u770b",
      "creater" : "u1",
      "lat" : 31.5,
      "lng" : 121.25,
      "pictures" : [
         {
            "photoid" : "p1",
            "size" : 100
         },
         {
            "photoid" : "p2",
            "size" : 0
         }
      ],
      "type" : 3
   },
   "favoriteType" : "dynamicMessage"
}
)") << utf8("u1||||看看|0|3|31.5|121.25|上海上海市浦东新区|p1,p2"
        " video:vid|a.mp4|2048|9|90|pv|a.jpg|12 vote:||||false link:||");

    // Type 0 writes neither a body nor pictures, although post() sets a video. The type key itself
    // is still present, and the coordinates are written as reals, 0.0.
    QTest::newRow("dynamicMessage text only")
        << Build([] { return post(0); })
        << utf8(R"({
   "content" : {
      "address" : "",
      "content" : "",
      "creater" : "",
      "lat" : 0.0,
      "lng" : 0.0,
      "type" : 0
   },
   "favoriteType" : "dynamicMessage"
}
)") << "|||||0|0|0|0|| video:||0|0|0|||0 vote:||||false link:||";

    // For a type that is not known even the "type" key is left out, so it reads back as empty text
    // and not as "9".
    QTest::newRow("dynamicMessage unknown type")
        << Build([] { return post(9); })
        << utf8(R"({
   "content" : {
      "address" : "",
      "content" : "",
      "creater" : "",
      "lat" : 0.0,
      "lng" : 0.0
   },
   "favoriteType" : "dynamicMessage"
}
)") << "|||||0||0|0|| video:||0|0|0|||0 vote:||||false link:||";

    // The caller forgot the part: the kind's keys are still written.
    QTest::newRow("webMessage without a part")
        << Build([] {
               FavoriteData f;
               f.favoriteType = "webMessage";
               return f;
           })
        << utf8(R"({
   "content" : {
      "creater" : "",
      "hlk" : "",
      "img" : "",
      "t" : ""
   },
   "favoriteType" : "webMessage"
}
)") << "||||||";

    QTest::newRow("other kind")
        << Build([] {
               // The record still holds its chat part, but no kind matches the altered name. The
               // content is written as null, and reading that text succeeds without filling a
               // part.
               FavoriteData f = FavoriteData::fromChatMessage(chat("r"));
               f.favoriteType = "ServiceMessage";   // exact case only
               return f;
           })
        << utf8(R"({
   "content" : null,
   "favoriteType" : "ServiceMessage"
}
)") << "-";
}

// Elements that parseJson must accept although keys are missing or values have an unusual JSON
// type. Missing keys leave the default, which is why most expected dumps are nearly empty.
void addReadElementRows()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("part");

    // The mix type may be a number or numeric text. For the picture, "type" supplies the kind, so
    // the dump ends in 2 and the 5 under "tp" is ignored.
    QTest::newRow("mix type as text")
        << QByteArray(R"({"favoriteType":"serviceMixMessage","content":{"type":"7","imgs":[{"id":"a","type":2,"tp":5}]}})")
        << "|||||false|7||a,,0,0,0,2";
    QTest::newRow("mix type as number, flag")
        << QByteArray(R"({"favoriteType":"serviceMixMessage","content":{"type":7,"se":true}})")
        << "|||||true|7||";
    // Text that is no number gives 0 and does not fail the read.
    QTest::newRow("mix type not a number")
        << QByteArray(R"({"favoriteType":"serviceMixMessage","content":{"type":"x7"}})")
        << "|||||false|0||";
    // 3.0 has no fraction and counts as the integer 3. A body that arrives as an object is turned
    // into indented JSON text, which puts "a" before "b".
    QTest::newRow("chat subType 3.0, body object")
        << QByteArray(R"({"favoriteType":"chatMessage","content":{"subType":3.0,"body":{"b":1,"a":"x"},"requestId":"r"}})")
        << "3|{\n   \"a\" : \"x\",\n   \"b\" : 1\n}\n|||||";
    // Unlike the mix type, a chat subType given as text is not converted and stays 0. A body that
    // is a bare number leaves the text empty.
    QTest::newRow("chat subType as text, body number")
        << QByteArray(R"({"favoriteType":"chatMessage","content":{"subType":"3","body":5}})")
        << "0||||||";
    // 4294967296 is 2^32 and does not fit an int, so subType stays 0 while the remaining fields,
    // here nickName, are still read.
    QTest::newRow("chat subType beyond int")
        << QByteArray(R"({"favoriteType":"chatMessage","content":{"subType":4294967296,"nickName":"N"}})")
        << "0|||||N|";
    // The type picks where the body goes: 4 fills the vote, as 3 fills the video and 5 the link.
    // The creation time is larger than a 32-bit integer and must keep every digit.
    QTest::newRow("post vote from an object body")
        << QByteArray(R"({"favoriteType":"dynamicMessage","content":{"type":4,"create":1700000000000,
                  "body":{"vid":"v","t":"T","sm":true},"nickName":"n","photoName":"ph","employeeCode":"e"}})")
        << "|n|e|ph||1700000000000|4|0|0|| video:||0|0|0|||0 vote:v|T|||true link:||";
    // The type is given as text and the body as JSON inside a string; both forms have to lead to
    // the link just as a number and an object would.
    QTest::newRow("post link from a text body, type as text")
        << QByteArray("{\"favoriteType\":\"dynamicMessage\",\"content\":{\"type\":\"5\",\"body\":\"{\\\"t\\\":\\\"L\\\"}\"}}")
        << "|||||0|5|0|0|| video:||0|0|0|||0 vote:||||false link:L||";
    // A body or address that does not parse is left empty, and the rest of the post is still
    // accepted.
    QTest::newRow("post body not JSON, address not JSON")
        << QByteArray(R"({"favoriteType":"dynamicMessage","content":{"type":3,"body":"{bad","address":"上海"}})")
        << "|||||0|3|0|0|| video:||0|0|0|||0 vote:||||false link:||";
    // A missing district adds nothing, and the city given as the number 2 becomes text, so the
    // address is "a2". The photo id 3 is turned into text in the same way.
    QTest::newRow("post address without district, numbers as text")
        << QByteArray("{\"favoriteType\":\"dynamicMessage\",\"content\":{\"address\":\"{\\\"province\\\":\\\"a\\\",\\\"city\\\":2}\",\n"
R"(                  "pictures":[{"photoid":"x"},{"photoid":3}]}})")
        << "|||||0||0|0|a2|x,3 video:||0|0|0|||0 vote:||||false link:||";
}

// Elements that parseJson must refuse. Where the element is an object it carries favoriteCode 1,
// so failedReadKeepsTheRecord, whose record holds 9, would notice a code stored before the bad
// value was found.
void addFailedReadRows()
{
    QTest::addColumn<QByteArray>("element");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("kind is an object") << QByteArray(R"({"favoriteCode":1,"favoriteType":{}})");
    // An object in place of a text fails the read, whereas a number there is accepted and
    // converted, as the title 3 in conversions shows.
    QTest::newRow("service title is an object")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"serviceMessage","content":{"title":{}}})");
    QTest::newRow("service flag is text")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"serviceMessage","content":{"se":"yes"}})");
    QTest::newRow("mix picture size is text")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"serviceMixMessage","content":{"imgs":[{"sz":"big"}]}})");
    QTest::newRow("mix pictures not an array")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"serviceMixMessage","content":{"imgs":{}}})");
    QTest::newRow("post pictures not an array")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"dynamicMessage","content":{"pictures":{}}})");
    QTest::newRow("post latitude is text")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"dynamicMessage","content":{"lat":"north"}})");
    QTest::newRow("web content is text")
        << QByteArray(R"({"favoriteCode":1,"favoriteType":"webMessage","content":"text"})");
}

} // namespace
#endif

// The _data slots only forward to functions above, because moc has to see this class but skips the
// block with the fixtures.
class TestFavoriteData : public QObject
{
    Q_OBJECT

private slots:
    // Each kind: the exact add-favorite text, and what a list element of
    // that text reads back into the part the kind names.
    void writeThenRead_data()
    {
        addWriteRows();
    }

    void writeThenRead()
    {
        QFETCH(Build, build);
        QFETCH(QString, written);
        QFETCH(QString, readBack);

        const FavoriteData favorite = build();
        // A mismatch here ends the row before anything is read back, so the steps below always
        // work on the exact expected text.
        QCOMPARE(favoriteToJson(favorite), written);

        Json::Value element = json(written.toUtf8());
        // The written text has no favoriteCode, since that belongs to a list element. Adding it
        // turns the text into such an element.
        element["favoriteCode"] = 1;
        FavoriteData read;
        QVERIFY(read.parseJson(element));
        QCOMPARE(read.favoriteType, favorite.favoriteType);
        QCOMPARE(read.favoriteCode, qint64(1));
        QCOMPARE(kindPart(read), readBack);
        // Only the part the kind names is filled; a post fills the read side only.
        QCOMPARE(heldParts(read).size(), readBack == "-" ? 0 : 1);
    }

    void readElements_data()
    {
        addReadElementRows();
    }

    void readElements()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, part);
        FavoriteData read;
        QVERIFY(read.parseJson(json(element)));
        QCOMPARE(kindPart(read), part);
    }

    // A post's picture list is cut to what a view shows before anything walks it.
    void postPicturesCutToWhatAViewShows()
    {
        // Each picture has its index as its id, so the last id kept shows both where the list was
        // cut and that the front of it survived in order.
        QByteArray pictures;
        for (int i = 0; i < 60000; ++i)
            pictures += QByteArray(i ? "," : "") + "{\"photoid\":\"p" + QByteArray::number(i) + "\"}";
        FavoriteData read;
        QVERIFY(read.parseJson(json("{\"favoriteType\":\"dynamicMessage\",\"content\":{\"pictures\":[" + pictures + "]}}")));
        QVERIFY(read.dynamicMessage());
        const QStringList ids = read.dynamicMessage()->pictureIds;
        QCOMPARE(ids.size(), DynamicResponseData::kShownPictures);
        QCOMPARE(ids.last(), QStringLiteral("p%1").arg(DynamicResponseData::kShownPictures - 1));
    }

    // A service-mix record reads the pictures its page places; writing it back keeps every
    // stored picture, those past the bound as they were stored (a bad one among them included).
    void mixPicturesReadToTheBoundAndWrittenWhole()
    {
        const int stored = 10000;
        QByteArray pictures;
        // Only the last picture has a text for its size. Within the bound that would fail the
        // whole read, as the "mix picture size is text" row shows, so success here means that
        // pictures past the bound are not examined.
        for (int i = 0; i < stored; ++i)
            pictures += QByteArray(i ? "," : "") + "{\"id\":\"i" + QByteArray::number(i) + "\",\"fid\":\"f"
                + QByteArray::number(i) + "\",\"sz\":" + (i == stored - 1 ? "\"big\"" : "7") + ",\"w\":2,\"h\":3,\"tp\":1}";
        FavoriteData read;
        QVERIFY(read.parseJson(json("{\"favoriteType\":\"serviceMixMessage\",\"content\":{\"imgs\":[" + pictures + "]}}")));
        QVERIFY(read.serviceMixMessage());
        const QList<ImageMsgData> imgs = read.serviceMixMessage()->imgs;
        QCOMPARE(imgs.size(), OutsideBounds::kOpenedItemPictures);
        QCOMPARE(imgs.last().fid, QStringLiteral("f%1").arg(OutsideBounds::kOpenedItemPictures - 1));

        const Json::Value written = json(favoriteToJson(read).toUtf8());
        const Json::Value &all = written["content"]["imgs"];
        QCOMPARE(int(all.size()), stored);
        // The two sides of the boundary: index bound - 1 is the last picture that went through the
        // record, and index bound is the first that is written back from the stored JSON.
        const Json::Value &lastRead = all[OutsideBounds::kOpenedItemPictures - 1];
        QCOMPARE(lastRead["fid"].asString(), "f" + std::to_string(OutsideBounds::kOpenedItemPictures - 1));
        QCOMPARE(lastRead["sz"].asInt64(), Json::Int64(7));
        const Json::Value &firstUnread = all[OutsideBounds::kOpenedItemPictures];
        QCOMPARE(firstUnread["fid"].asString(), "f" + std::to_string(OutsideBounds::kOpenedItemPictures));
        // The kind of a picture is read from "type", which these pictures lack. One that had
        // passed through the record would therefore have lost its "tp" of 1.
        QCOMPARE(firstUnread["tp"].asInt64(), Json::Int64(1));
        QCOMPARE(all[stored - 1]["sz"].asString(), std::string("big"));

        // A copy carries the unread pictures too.
        const FavoriteData copy = read;
        QCOMPARE(favoriteToJson(copy), favoriteToJson(read));
    }

    void readKeepsTheStyledContent()
    {
        FavoriteData read;
        QVERIFY(read.parseJson(json("{\"favoriteType\":\"webMessage\",\"content\":{\"t\":\"x\",\"n\":[1,2]}}")));
        // The content text keeps the key "n", which is no field of a web favorite, so it is made
        // from the JSON and not from the part that was read.
        QCOMPARE(read.content, QStringLiteral("{\n   \"n\" : [ 1, 2 ],\n   \"t\" : \"x\"\n}\n"));
        // Missing content is accepted and becomes the text of a JSON null, replacing what the
        // previous read had stored.
        QVERIFY(read.parseJson(json("{\"favoriteType\":\"webMessage\"}")));
        QCOMPARE(read.content, QStringLiteral("null\n"));
        QCOMPARE(read.favoriteCode, qint64(0));
    }

    // Identifiers come as integers beyond 2^53; they must not pass through a double.
    void readIdentifiers_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<qint64>("expected");

        // Must equal the value that readIdentifiers puts into the record before parsing; otherwise
        // the "keeps the value" rows compare against the wrong number.
        const qint64 kept = 5;
        QTest::newRow("text keeps the value") << QByteArray("\"123\"") << kept;
        // An empty array makes readIdentifiers leave out both keys, which differs from the next
        // row, where the keys are present with null.
        QTest::newRow("missing keeps the value") << QByteArray() << kept;
        QTest::newRow("null") << QByteArray("null") << kept;
        QTest::newRow("flag") << QByteArray("true") << kept;
        QTest::newRow("integer") << QByteArray("123") << qint64(123);
        QTest::newRow("real") << QByteArray("123.0") << qint64(123);
        // Truncation goes toward zero: -7.9 gives -7, while rounding or flooring would give -8.
        QTest::newRow("real truncated") << QByteArray("-7.9") << qint64(-7);
        // A detour through a double would yield 9007199254740992, one less than the value sent.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << Q_INT64_C(9007199254740993);
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
        // This is the largest unsigned 64-bit value. It is a valid JSON integer but exceeds
        // qint64, and a plain cast would turn it into -1.
        QTest::newRow("beyond int64 keeps the value") << QByteArray("18446744073709551615") << kept;
        QTest::newRow("huge real keeps the value") << QByteArray("1e300") << kept;
    }

    void readIdentifiers()
    {
        QFETCH(QByteArray, number);
        QFETCH(qint64, expected);
        // The number is pasted in as raw text so that its exact JSON form, such as 123 or 123.0,
        // reaches the parser. The kind "x" matches no part, which leaves the two identifiers as
        // the only thing under test.
        QByteArray text = "{\"favoriteType\":\"x\"";
        if (!number.isEmpty())
            text += ",\"favoriteCode\":" + number + ",\"createTime\":" + number;
        text += '}';
        FavoriteData read;
        read.favoriteCode = 5;
        read.createTime = 5;
        QVERIFY(read.parseJson(json(text)));
        QCOMPARE(read.favoriteCode, expected);
        QCOMPARE(read.createTime, expected);
    }

    void failedReadKeepsTheRecord_data()
    {
        addFailedReadRows();
    }

    void failedReadKeepsTheRecord()
    {
        QFETCH(QByteArray, element);
        // The record starts with a part, a code and a content text of its own, so any of them
        // overwritten or cleared before the failure is noticed. parseJson has to finish checking
        // before it changes the record.
        FavoriteData record = FavoriteData::fromWebLink({"keep", "", ""});
        record.favoriteCode = 9;
        record.content = "before";
        QVERIFY(!record.parseJson(json(element)));
        QCOMPARE(record.favoriteCode, qint64(9));
        QCOMPARE(record.favoriteType, QStringLiteral("webMessage"));
        QCOMPARE(record.content, QStringLiteral("before"));
        QCOMPARE(heldParts(record), QStringLiteral("W"));
        QCOMPARE(record.webMessage()->t, QStringLiteral("keep"));
    }

    // Under AddressSanitizer a shared or leaked part fails the run.
    void copiesOwnTheirParts()
    {
        FavoriteData original = richPost();
        DynamicResponseData received;
        received.content = "received";
        original.setDynamicMessage(received);
        original.setWebMessage(FavoriteWebData());   // not named by the kind
        QCOMPARE(heldParts(original), QStringLiteral("RDW"));

        // A copy takes only what the kind names. For a post that is both the request and the
        // received message, so "RD" remains and the web part is left behind.
        FavoriteData copy(original);
        QCOMPARE(heldParts(copy), QStringLiteral("RD"));
        // The addresses must differ: each record owns its parts, and a shared pointer value would
        // be released twice.
        QVERIFY(copy.dynamicRequest() != original.dynamicRequest());
        QVERIFY(copy.dynamicMessage() != original.dynamicMessage());
        // The dropped web part makes no difference to the text, because writing looks only at the
        // parts of the kind.
        QCOMPARE(favoriteToJson(copy), favoriteToJson(original));

        // Setters on either side replace only that side's part.
        DynamicRequestData other;
        other.content = "changed";
        original.setDynamicRequest(other);
        QCOMPARE(copy.dynamicRequest()->content, utf8("看看"));
        copy.setDynamicMessage(DynamicResponseData());
        QCOMPARE(original.dynamicMessage()->content, QStringLiteral("received"));

        // Assignment over a record that holds parts of another kind.
        FavoriteData assigned = FavoriteData::fromChatMessage(chat("r"));
        // The target now holds a chat and a service part. Assignment has to release both, or the
        // check below would list their letters as well.
        assigned.setServiceMessage(FavoriteServiceData());
        assigned = original;
        QCOMPARE(heldParts(assigned), QStringLiteral("RD"));
        QCOMPARE(assigned.dynamicRequest()->content, QStringLiteral("changed"));
        QVERIFY(assigned.dynamicRequest() != original.dynamicRequest());

        // Self-assignment keeps everything, the unnamed part included.
        FavoriteData &alias = original;
        // An assignment that released its own parts before copying would read freed memory here,
        // and one that applied the copy rule to itself would lose the web part.
        original = alias;
        QCOMPARE(heldParts(original), QStringLiteral("RDW"));
        QCOMPARE(original.dynamicRequest()->content, QStringLiteral("changed"));

        // A chat favorite copied with a web part it does not name.
        FavoriteData chatFavorite = FavoriteData::fromChatMessage(chat("r"));
        chatFavorite.setWebMessage(FavoriteWebData());
        FavoriteData chatCopy = chatFavorite;
        QCOMPARE(heldParts(chatCopy), QStringLiteral("C"));

        // Lists copy and detach element by element.
        QList<FavoriteData> list{chatFavorite, original};
        QList<FavoriteData> listCopy = list;
        // QList shares its data until a write. This access detaches the copy, which copies the
        // records, so the change must not reach the creater "u2" in the first list.
        listCopy[0].setChatMessage(FavoriteChatData());
        QCOMPARE(list.at(0).chatMessage()->creater, QStringLiteral("u2"));
        QCOMPARE(listCopy.at(0).chatMessage()->creater, QString());
        // Destroys the first list's records. The entry in the copy must still be usable, and it
        // shows "RD" because the web part was dropped when the record entered the list.
        list.clear();
        QCOMPARE(heldParts(listCopy.at(1)), QStringLiteral("RD"));
    }

    void conversions()
    {
        const FavoriteData service = FavoriteData::fromServiceMessage(serviceMessage());
        QCOMPARE(service.favoriteType, QStringLiteral("serviceMessage"));
        // The way back is not a full mirror: type is set to "2", the label is empty, and flag2
        // stays false although the favorite had it set.
        const ServiceMsgData shown = ServiceMsgData::fromFavorite(service);
        QCOMPARE(QStringList({shown.serviceCode, shown.title, shown.content, shown.img, shown.hlink,
                              shown.plink, shown.mlink, shown.type, shown.label}),
                 QStringList({"S1", "t", "c", "i", "h", "p", "m", "2", ""}));
        QVERIFY(!shown.flag2);
        // Without a service part the result is a default message, whose type is empty and not "2".
        QCOMPARE(ServiceMsgData::fromFavorite(FavoriteData()).type, QString());

        const FavoriteData web = FavoriteData::fromWebLink({"T", "P", "L"});
        const FavoriteWebTexts texts = web.webMessageTexts();
        QCOMPARE(QStringList({texts.title, texts.picture, texts.link, texts.extra}),
                 QStringList({"T", "P", "L", ""}));
        // A favorite without a web part gives empty texts, so callers need no check of their own
        // first.
        QCOMPARE(FavoriteData().webMessageTexts().title, QString());

        FavoriteData parsed = service;
        // The text is the bare content object, without a kind around it. It replaces the whole
        // part: content, picture and links from the earlier message are blank in the dump and not
        // merged in.
        QVERIFY(parsed.parseServiceMessageText("{\"iServiceCode\":\"X\",\"se\":true,\"title\":3}"));
        QCOMPARE(dump(*parsed.serviceMessage()), QStringLiteral("X|||3||||||true"));
        // Text that does not parse and a title of the wrong JSON type are both refused, and the
        // part from the last successful call stays in place, as the "X" below confirms.
        QVERIFY(!parsed.parseServiceMessageText("not json"));
        QVERIFY(!parsed.parseServiceMessageText("{\"title\":[]}"));
        QCOMPARE(parsed.serviceMessage()->iServiceCode, QStringLiteral("X"));
        QCOMPARE(parsed.favoriteType, QStringLiteral("serviceMessage"));
    }
};

// Each test gets its records from its own slot, so a single test function can be named on the
// command line and run alone.
QTEST_GUILESS_MAIN(TestFavoriteData)
#include "tst_favoritedata.moc"
