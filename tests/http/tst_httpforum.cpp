/*
 * Drives the forum request object through whole calls against a local service double and checks
 * two ends: the form body that reaches the service and the signal that comes back. A test sets the
 * answer with answerWith(), hands a call to run(), and run() returns the name and arguments of the
 * single signal the call emitted. Reports collects those signals through the meta-object, so a
 * signal added to the object is watched without a change here. The data-driven tests store their
 * calls and result readers as std::function columns. The double is shared by the whole class and
 * is reset before each test function and data row, so an answer or a request log does not carry
 * over.
 */
#include "HostileJson.h"
#include "ServiceDouble.h"

#include "constants/OutsideBounds.h"
#include "http/HttpDynamicFun.h"
#include "records/ServiceJson.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using Call = std::function<void(HttpDynamicFun*)>;
// The elements a report hands on, or -1 when they are not the answer's first ones in order.
using Kept = std::function<int(const QList<QVariant>&)>;

// JSON written with ' for " and ` for an escaped quote inside a string.
QByteArray J(const char* text)
{
    // The two replacements do not disturb each other, so their order is free.
    // {'info':'{`vid`:`v1`}'} becomes {"info":"{\"vid\":\"v1\"}"}, that is, a JSON text nested in
    // a JSON string. A literal apostrophe or backtick cannot be written this way.
    QByteArray json(text);
    json.replace('\'', '"');
    json.replace('`', "\\\"");
    return json;
}

DynamicRequestData request(std::function<void(DynamicRequestData&)> fill = {})
{
    DynamicRequestData data;
    // An empty std::function throws when called, so the default argument has to be tested first;
    // request() then yields the fields as DynamicRequestData initialises them.
    if (fill)
        fill(data);
    return data;
}

// Every signal the object emitted, by name, with its arguments.
class Reports
{
public:
    // Has to be built before the call under test, because a spy records only what is emitted after
    // it connects. The loop starts at method 0 and so takes in inherited signals too. The
    // destroyed signal is left out because a normal run ends with the object's destruction, which
    // would otherwise count as a second report; objectNameChanged is left out as well.
    explicit Reports(HttpDynamicFun* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Default arguments add cloned signatures of the same signal.
            if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned)
                || method.name().startsWith("destroyed")
                || method.name() == "objectNameChanged")
                continue;
            // QSignalSpy expects the string the SIGNAL() macro makes, which is the signature with
            // "2" in front. The spies are held by pointer because a QObject can be neither copied
            // nor moved when the vector grows.
            m_spies.emplace_back(method.name(),
                                 std::make_unique<QSignalSpy>(object, ("2" + method.methodSignature()).constData()));
        }
    }

    // Sums the emissions over all signals, so one signal sent twice and two different signals sent
    // once both give 2.
    int count() const
    {
        int total = 0;
        for (const auto& spy : m_spies)
            total += spy.second->count();
        return total;
    }

    // The one report: its name and arguments.
    QPair<QByteArray, QList<QVariant>> only() const
    {
        // Takes the first emission of the first signal that fired, in meta-object order and not in
        // order of time. It therefore means something only when count() is 1, which run() checks
        // beforehand.
        for (const auto& spy : m_spies)
            if (!spy.second->isEmpty())
                return qMakePair(spy.first, spy.second->first());
        return {};
    }

private:
    // The spies are separate objects, so what they recorded can still be read after the watched
    // object has been destroyed.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Two sticky posts and two ordinary ones, with values chosen for their conversions: a fractional
// create, a negative readCount, praiseFlag 1 and 2, topics empty, filled and absent, an info that
// is not JSON, one address that is nested JSON and one that is plain text, and a second picture
// without a usable size. Changing a value here changes the expectations in postLists() and
// postListVariants().
const QByteArray POSTS = J("{'code':0,'data':{"
"  'stickyStatuses':[{'_id':1,'uid':'u1','title':'pinned','topics':[],'praiseFlag':1},"
"                    {'_id':2,'uid':'u2','topics':[7]}],"
"  'statuses':[{'_id':3,'uid':'u3','nick':'Ann','create':12.9,'readCount':-4,'type':4,'info':'not json',"
"               'address':'{`province`:`P`,`city`:`C`,`district`:`D`}',"
"               'pictures':[{'photoid':'p1','size':'10','width':640,'height':480},{'photoid':'p2','size':'20','width':0}],"
"               'praises':[{'uid':'x','nick':'X'}],'praiseFlag':2,"
"               'comments':[{'_id':9,'uid':'c','nick':'C','replyCMTId':0,'comment':'hi','create':5}]},"
"              {'_id':4,'uid':'u4','address':'plain','isForum':true}]}}");

} // namespace

// Test data columns are stored by meta type, so the two function types need a declaration before
// addColumn() and QFETCH can use them. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Kept)

// The forum request object against the service double (https on 127.0.0.1).
class TestHttpForum : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Bound to a part of m_double, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    LoopbackServer& m_service = m_double.service();

    // What the service answers at every path.
    void answerWith(int status, const QByteArray& body) { m_double.answerOthers(status, body); }

    // Runs one call to its end: the object is gone and exactly one report came.
    QPair<QByteArray, QList<QVariant>> run(const Call& call, int timeoutMs = 15000)
    {
        // Nothing here deletes the object; it is expected to release itself when its call ends.
        // QPointer turns null at that moment, which is what the wait below looks for.
        QPointer<HttpDynamicFun> object = new HttpDynamicFun(nullptr);
        object->setTimeout(timeoutMs);
        // Connected before the call starts, so a failure reported straight from within the call is
        // counted as well.
        Reports reports(object);
        call(object);
        // The nominal 20000 ms is longer than the default request time-out of 15000 ms, so a call
        // that times out can still report and release itself before the wait gives up.
        if (!QTest::qWaitFor([&] { return object.isNull(); }, TestWait::scaled(20000)))
            return qMakePair(QByteArray("object not released"), QList<QVariant>());
        QCoreApplication::processEvents();
        // The text takes the place of the signal name, for example "reports: 0" or "reports: 2",
        // so a comparison of the name fails with the cause in its output. The argument list is
        // empty in that case.
        if (reports.count() != 1)
            return qMakePair(QByteArray("reports: ") + QByteArray::number(reports.count()), QList<QVariant>());
        return reports.only();
    }

private slots:
    void initTestCase()
    {
        // A failure in this function makes Qt Test skip the test functions. The URL comparison
        // proves that the addresses the request object builds lead to the double, before any call
        // is made.
        QVERIFY(m_double.start());
        QCOMPARE(CUrlConfig::getSquareStatusUrl(),
                 m_service.url(QStringLiteral("/center/status/getSquareStatus.do")).toString());
    }

    void cleanupTestCase() { m_double.stop(); }

    void init()
    {
        // Runs before each data row too. bodies() expects exactly one logged request per row, so
        // the log must start empty. The default answer is a success with an empty payload, which
        // is enough for tests that look at the request alone.
        m_double.reset();
        answerWith(200, "{\"code\":0,\"data\":{}}");
    }

    void cleanup() { QVERIFY(m_double.finish()); }

    // What goes on the wire: path and the exact form body.
    void bodies_data()
    {
        // A value streamed into a row must have the type of its column, which is checked at run
        // time. That is why the lambdas are wrapped in Call and the bodies in QByteArray; a bare
        // string literal is stored as a QString, which suits the path column.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // Paging fields that are empty in the request leave no key in the body: neither count nor
        // lastId appears here.
        QTest::newRow("comments without paging")
            << Call([](HttpDynamicFun* f) { f->getCommentContent(request([](auto& r) { r.statusUid = "o"; r.statusId = "5"; }), 0); })
            << "/center/status/getComments.do" << QByteArray("statusUid=o&statusId=5");
        // Differs from the row above: with an empty count the key is still sent, as "count=".
        QTest::newRow("square list always sends count")
            << Call([](HttpDynamicFun* f) { f->getSquareList(request(), false, 0); })
            << "/center/status/getSquareStatus.do" << QByteArray("withComments=true&count=&isForum=false");
        // The tag 2 gives isForum=true just as 1 does, and 0 gives false in the square list row,
        // so the tag is tested for being non-zero. The empty count is left out while lastId is
        // sent.
        QTest::newRow("home timeline, last id only, any tag is the forum")
            << Call([](HttpDynamicFun* f) { f->getHomeTimeline(request([](auto& r) { r.lastId = "8"; }), true, 2); })
            << "/center/status/homeTimeline.do"
            << QByteArray("lastId=8&withComments=true&autoFresh=true&isForum=true");
        QTest::newRow("notices without paging")
            << Call([](HttpDynamicFun* f) { f->getNoticeContent(request(), 1); })
            << "/center/notice/getList.do" << QByteArray("isForum=true");
        // The first argument decides isForum here: false is sent although the tag is 1.
        QTest::newRow("latest topics take their own flag")
            << Call([](HttpDynamicFun* f) { f->getLatestTopic(false, 1); })
            << "/center/topic/partakeTopicList.do" << QByteArray("isForum=false");
        QTest::newRow("hot topics without count")
            << Call([](HttpDynamicFun* f) { f->getHotTopics(request(), 0); })
            << "/center/topic/getHotTopics.do" << QByteArray();
        // nickNum=20 comes from the request object and not from the fields set here. The order of
        // the pairs matters as well, since bodies() compares the body byte by byte.
        QTest::newRow("topic timeline")
            << Call([](HttpDynamicFun* f) {
                   f->getDynamic(request([](auto& r) { r.reqType = DynamicRequestData::TopicStatuses; r.topicId = "t1"; r.count = "10"; }), 0);
               })
            << "/center/status/getStatusByTopic.do"
            << QByteArray("nickNum=20&topicId=t1&count=10&withComments=true&isForum=false");
        QTest::newRow("praise: names encoded")
            << Call([](HttpDynamicFun* f) {
                   // A space has to become %20 and not "+", the characters - . _ ~ stay as they
                   // are, and the Chinese character is sent as its three UTF-8 bytes E5 BC A0,
                   // percent-encoded.
                   f->praiseDynamic(request([](auto& r) { r.statusId = "5"; r.nick = QString::fromUtf8("A b-._~"); r.statusUid = "o"; r.bePraiseNick = QString::fromUtf8("张"); }), 0);
               })
            << "/center/status/addPraise.do"
            << QByteArray("statusId=5&praiseNick=A%20b-._~&bePraiseUid=o&bePraiseNick=%E5%BC%A0");
        QTest::newRow("comment text that would break a spliced body")
            << Call([](HttpDynamicFun* f) {
                   // The content holds characters with a meaning in a form body. Left unencoded, &
                   // and = would add a second statusId, %41 would be decoded to "A" and + to a
                   // space. Encoded, they are %26, %3D, %2541 and %2B, and the line break is %0A.
                   // The names cross over: commentNick is sent as nick, and nick as replyNick.
                   // replyCMTId=0 is sent although the request leaves it unset.
                   f->commentDynamic(request([](auto& r) {
                       r.statusId = "5"; r.statusUid = "o"; r.uid = "me"; r.commentNick = "Me"; r.nick = "You";
                       r.content = QString::fromUtf8("a&statusId=6&x=%41+é\n");
                   }), 0);
               })
            << "/center/status/addComment.do"
            << QByteArray("statusId=5&statusUid=o&uid=me&nick=Me&replyCMTId=0&replyNick=You"
                          "&comment=a%26statusId%3D6%26x%3D%2541%2B%C3%A9%0A");
        // Without pictures and a content type, the keys picUrls, picSizes, picRects, type and info
        // are all absent.
        QTest::newRow("publish text only")
            << Call([](HttpDynamicFun* f) { f->publishDynamic(request([](auto& r) { r.nick = "N"; r.content = "hello"; }), 0); })
            << "/center/status/update.do" << QByteArray("nick=N&content=hello");
        QTest::newRow("publish pictures, empty info for a type without content")
            << Call([](HttpDynamicFun* f) {
                   f->publishDynamic(request([](auto& r) {
                       // The lists are treated differently. The empty entry of picUrls is dropped,
                       // giving "b", while picSizes keeps its empty place, giving "a,,c". The two
                       // rectangles become one flat list of width and height, 640,480,100,50. The
                       // commas are percent-encoded as %2C.
                       r.nick = "N"; r.picUrls = QStringList{"", "b"}; r.picSizes = QStringList{"a", "", "c"};
                       r.picRects = {QSize(640, 480), QSize(100, 50)}; r.contentType = 3;
                   }), 0);
               })
            << "/center/status/update.do"
            << QByteArray("nick=N&picUrls=b&picSizes=a%2C%2Cc&picRects=640%2C480%2C100%2C50&type=3&info=");
        // The slash in the id must be encoded as %2F, and the limit is passed on as the plain
        // number.
        QTest::newRow("black list")
            << Call([](HttpDynamicFun* f) { f->addForumBlackList(QStringLiteral("a/b"), 7); })
            << "/center/status/addBlackList.do" << QByteArray("statusId=a%2Fb&timeLimit=7");
    }

    void bodies()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The report is ignored on purpose; the answer is the default one from init(), and this
        // test judges the logged request alone.
        run(call);
        const QList<LoopbackRequest> requests = m_service.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QString::fromLatin1(requests.first().path), path);
        QCOMPARE(requests.first().body, body);
        // Checked for the empty body of the hot topics row too, so the content type has to be set
        // even when there is nothing to send.
        QCOMPARE(requests.first().header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // Praise, comment and publish carry the clientType header. The other rows compare against
        // an empty value, so the header must not appear on them either.
        const bool tagged = path.endsWith(QLatin1String("addPraise.do")) || path.endsWith(QLatin1String("addComment.do"))
                            || path.endsWith(QLatin1String("update.do"));
        QCOMPARE(requests.first().header("clientType"), tagged ? QByteArray("WINDOWS") : QByteArray());
    }

    void postLists()
    {
        answerWith(200, POSTS);
        const auto report = run([](HttpDynamicFun* f) { f->getSquareList(request(), false, 1); });
        QCOMPARE(report.first, QByteArray("signal_getSquareListFinished"));
        // The arguments are the success flag, the tag given to the call and the list of posts;
        // several of the other list signals start in the same way.
        QCOMPARE(report.second.at(0).toBool(), true);
        QCOMPARE(report.second.at(1).toInt(), 1);
        const auto posts = report.second.at(2).value<QList<DynamicResponseData>>();
        // Sticky posts come first, then the ordinary ones: indexes 0 and 1 are ids 1 and 2,
        // indexes 2 and 3 are ids 3 and 4.
        QCOMPARE(posts.size(), 4);
        QVERIFY(posts[0].topFlag && posts[0].sticky && posts[1].sticky);
        QVERIFY(!posts[2].topFlag && !posts[2].sticky);
        // Three cases of topics: an empty array gives "-1", [7] gives its element "7", and a
        // missing key leaves the id empty.
        QCOMPARE(posts[0].topicId, QStringLiteral("-1"));
        QCOMPARE(posts[1].topicId, QStringLiteral("7"));
        QCOMPARE(posts[2].topicId, QString());
        // In this list a praiseFlag of 1 means true and 2 means false. The refresh in
        // postListVariants() reads the same 2 as true.
        QCOMPARE(posts[0].praiseFlag, true);
        QCOMPARE(posts[2].praiseFlag, false);

        const DynamicResponseData& post = posts[2];
        // Numbers are turned into text with the fraction cut off, not rounded: 12.9 becomes "12".
        // The negative readCount is kept as it is.
        QCOMPARE(post.create, QStringLiteral("12"));
        QCOMPARE(post.readCount, qint64(-4));
        QCOMPARE(post.type, QStringLiteral("4"));
        // Type 4 with an info that does not parse leaves the vote empty, and the rest of the post
        // is still read.
        QVERIFY(post.vote.vid.isEmpty() && !post.vote.sm);
        QCOMPARE(post.address, QStringLiteral("PCD"));
        QCOMPARE(post.addressParts, QStringLiteral("P;C;D"));
        // Both ids are kept, but the second picture has width 0 and no height and so adds no
        // dimension. The two lists can therefore differ in length, and an index into one need not
        // fit the other.
        QCOMPARE(post.pictureIds, (QStringList{"p1", "p2"}));
        QCOMPARE(post.pictureDimensions, (QList<QSize>{QSize(640, 480)}));
        QCOMPARE(post.praises.size(), 1);
        QCOMPARE(post.comments.size(), 1);
        QCOMPARE(post.comments[0].id, QStringLiteral("9"));
        QCOMPARE(post.comments[0].create, QStringLiteral("5"));
        // An address that is not JSON is dropped rather than shown as text, so "plain" leaves the
        // field empty.
        QCOMPARE(posts[3].address, QString());
        QVERIFY(posts[3].isForum);
    }

    void postListVariants()
    {
        // Hot posts: their sticky list is "stickyStatus" and the address ends with ";".
        QByteArray hot = POSTS;
        // Renames the key in a copy of the fixture. Four posts in the result then prove that the
        // sticky list was read under its other name.
        hot.replace("stickyStatuses", "stickyStatus");
        answerWith(200, hot);
        auto report = run([](HttpDynamicFun* f) { f->getHotStatus(request(), 0); });
        QCOMPARE(report.first, QByteArray("signal_getHotStatusDone"));
        auto posts = report.second.at(2).value<QList<DynamicResponseData>>();
        QCOMPARE(posts.size(), 4);
        QCOMPARE(posts[0].title, QString());  // not read from hot sticky posts
        QCOMPARE(posts[2].addressParts, QStringLiteral("P;C;D;"));

        // The refresh reads the flag as a bool.
        answerWith(200, POSTS);
        report = run([](HttpDynamicFun* f) { f->updateDynamic(request([](auto& r) { r.echoId = "e"; }), 0); });
        QCOMPARE(report.first, QByteArray("signal_updateDynamicDone"));
        QCOMPARE(report.second.at(1).toString(), QStringLiteral("e"));
        posts = report.second.at(3).value<QList<DynamicResponseData>>();
        // The refresh returns the two ordinary posts without the sticky ones, so index 0 is the
        // post with id 3. Its praiseFlag of 2 gives true here, and its uid "u3" is not carried
        // over.
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].praiseFlag, true);
        QCOMPARE(posts[0].uid, QString());

        // A null payload is an empty hot list but a failed timeline.
        answerWith(200, "{\"code\":0,\"data\":null}");
        report = run([](HttpDynamicFun* f) { f->getHotStatus(request(), 0); });
        QCOMPARE(report.second.at(0).toBool(), true);
        report = run([](HttpDynamicFun* f) { f->getHomeTimeline(request(), false, 0); });
        QCOMPARE(report.first, QByteArray("signal_getHomeTimelineFinished"));
        QCOMPARE(report.second.at(0).toBool(), false);
    }

    void topicTimelineAndPostById()
    {
        // The answer holds no id for the topic, so the "t9" expected in the header below has to
        // come from the request. The negative partakeNum must end up as 0, unlike readCount in a
        // post, which keeps its sign.
        answerWith(200, J("{'code':0,'data':{'name':'T','photoid':'ph','topicPic':3,'partakeNum':-5,"
"                            'admin':[{'userId':'a','nickName':'A'}],'statuses':[]}}"));
        auto report = run([](HttpDynamicFun* f) {
            f->getDynamic(request([](auto& r) { r.reqType = DynamicRequestData::TopicStatuses; r.topicId = "t9"; }), 0);
        });
        QCOMPARE(report.first, QByteArray("signal_getDynamicDone"));
        QCOMPARE(report.second.at(1).toString(), QStringLiteral("t9"));
        const TopicData header = report.second.at(5).value<TopicData>();
        QCOMPARE(header.id, QStringLiteral("t9"));
        QCOMPARE(header.name, QStringLiteral("T"));
        QCOMPARE(header.avatarPhotoId, QStringLiteral("ph"));
        QCOMPARE(header.topicPic, QStringLiteral("3"));
        QCOMPARE(header.partakeNum, 0);
        QCOMPARE(header.admins.size(), 1);

        // The two comments differ in replyCMTId, which decides whose names are kept. With 0, uid
        // is taken from replyUid ("ru") and the notice fields stay empty; with 17, the comment's
        // own uid and nick go to noticeUid and noticeNick.
        answerWith(200, J("{'code':0,'data':{'_id':5,'topics':[8],'comments':["
"                            {'_id':1,'replyCMTId':0,'uid':'u','nick':'n','replyUid':'ru','replyNick':'rn'},"
"                            {'_id':2,'replyCMTId':17,'uid':'u','nick':'n'}]}}"));
        report = run([](HttpDynamicFun* f) { f->getDynamicById(request([](auto& r) { r.statusId = "5"; }), 1); });
        QCOMPARE(report.first, QByteArray("signal_getDynamicByIdDone"));
        const auto post = report.second.at(2).value<DynamicResponseData>();
        QCOMPARE(post.topicId, QStringLiteral("8"));
        // The answer has no isForum; the call was made with tag 1.
        QVERIFY(post.isForum);
        // The comments of a post read by id arrive in its statuses, as posts of their own, and not
        // in the comments member that the list calls fill.
        QCOMPARE(post.statuses.size(), 2);
        QCOMPARE(post.statuses[0].uid, QStringLiteral("ru"));
        QCOMPARE(post.statuses[0].text1, QStringLiteral("0"));
        QVERIFY(post.statuses[0].noticeUid.isEmpty() && post.statuses[0].noticeNick.isEmpty());
        QCOMPARE(post.statuses[1].noticeUid, QStringLiteral("u"));
        QCOMPARE(post.statuses[1].noticeNick, QStringLiteral("n"));
    }

    // A post of 60,000 pictures, in a list and by id: each keeps what a view shows, the first
    // ones with their sizes.
    void hugePictureListIsCut()
    {
        // All pictures have a valid size, so ids, sizes and dimensions must be cut to the same
        // length. Numbering the ids makes it visible which pictures were kept.
        QByteArray pictures;
        for (int i = 0; i < 60000; ++i)
            pictures += QByteArray(i ? "," : "") + "{\"photoid\":\"p" + QByteArray::number(i) + "\",\"size\":\"7\","
                        + "\"width\":9,\"height\":9}";
        const QByteArray post = "{\"_id\":5,\"uid\":\"u\",\"topics\":[],\"pictures\":[" + pictures + "]}";
        const int shown = DynamicResponseData::kShownPictures;
        // A failing QCOMPARE returns from this lambda alone: the failure is recorded, but the test
        // function carries on after the call. The last id shows that the front of the list was
        // kept, because a bound of n must end at p(n-1).
        const auto check = [=](const DynamicResponseData& read) {
            QCOMPARE(read.pictureIds.size(), shown);
            QCOMPARE(read.pictureIds.last(), QStringLiteral("p%1").arg(shown - 1));
            QCOMPARE(read.pictureSizes.size(), shown);
            QCOMPARE(read.pictureDimensions.size(), shown);
        };
        answerWith(200, "{\"code\":0,\"data\":{\"statuses\":[" + post + "]}}");
        auto report = run([](HttpDynamicFun* f) { f->getSquareList(request(), false, 1); });
        QCOMPARE(report.first, QByteArray("signal_getSquareListFinished"));
        const auto posts = report.second.at(2).value<QList<DynamicResponseData>>();
        QCOMPARE(posts.size(), 1);
        check(posts.first());
        // The same post is now the payload itself and not an element of a list, so the bound is
        // tested on the second way of reading a post.
        answerWith(200, "{\"code\":0,\"data\":" + post + "}");
        report = run([](HttpDynamicFun* f) { f->getDynamicById(request([](auto& r) { r.statusId = "5"; }), 1); });
        QCOMPARE(report.first, QByteArray("signal_getDynamicByIdDone"));
        check(report.second.at(2).value<DynamicResponseData>());
    }

    // A post's "address" and "info" are JSON texts inside the answer, parsed on their own on
    // the GUI thread: each is cut to its bound first, so a hostile one costs that thread a few
    // lines' parse and is left unread, and the post is still read.
    void hostileNestedTextIsCutBeforeItsParse_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("text");
        // Written inside a JSON text: its quotes escaped.
        const auto inText = [](QByteArray json) { return json.replace("\"", "\\\""); };
        // The ordinary members stand before the huge one. A reader that made do with the part
        // before the cut would find P and C, or the title T, and the test expects none of them.
        // The brace opened here is closed where each row is put together.
        const QByteArray address = inText("{\"province\":\"P\",\"city\":\"C\",\"list\":");
        const QByteArray info = inText("{\"title\":\"T\",\"content\":\"c\",\"list\":");
        QTest::newRow("address of 200,000 elements") << QByteArray("address")
                                                     << address + inText(distinctElements(200000)) + '}';
        // The nested part is inserted without escaping, so it must not contain quotes, unlike the
        // distinct elements, which pass through inText().
        QTest::newRow("address 5,000 deep") << QByteArray("address") << address + deepNesting(5000) + '}';
        QTest::newRow("shared content of 200,000 elements") << QByteArray("info")
                                                            << info + inText(distinctElements(200000)) + '}';
    }

    void hostileNestedTextIsCutBeforeItsParse()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, text);
        // Type 2 is sent in all rows. The text is inserted as it is, so it must already be escaped
        // for a JSON string.
        answerWith(200, "{\"code\":0,\"data\":{\"statuses\":[{\"_id\":5,\"uid\":\"u5\",\"type\":2,\"" + key
                            + "\":\"" + text + "\"}]}}");
        // The counters are running totals, so only the difference around the call tells what this
        // one answer cost.
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const auto report = run([](HttpDynamicFun* f) { f->getSquareList(request(), false, 1); });
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        QCOMPARE(report.first, QByteArray("signal_getSquareListFinished"));
        const auto posts = report.second.at(2).value<QList<DynamicResponseData>>();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].uid, QStringLiteral("u5"));
        QCOMPARE(posts[0].address, QString());
        QCOMPARE(posts[0].service.title, QString());
        // At most the cut address, in UTF-8, was parsed on the GUI thread.
        QVERIFY2(after.bytesOnGuiThread - before.bytesOnGuiThread <= 3 * (OutsideBounds::kForumAddressChars + 1),
                 qPrintable(QString::number(after.bytesOnGuiThread - before.bytesOnGuiThread)));
    }

    // Answers far longer than what was asked: a list keeps the count its call sent (the
    // forum's own bound when it sent none), a post its praises and comments to theirs, in
    // order, and no element past them is read.
    void listsKeepWhatWasAsked_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kept>("kept");
        QTest::addColumn<int>("expected");
        // Builds a member whose elements have the ids 0 to n-1, so the position of an element can
        // be read from its id.
        const auto many = [](const char* key, int n) {
            QByteArray list;
            for (int i = 0; i < n; ++i)
                list += QByteArray(i ? "," : "") + "{\"_id\":" + QByteArray::number(i) + ",\"uid\":\"u\"}";
            return "\"" + QByteArray(key) + "\":[" + list + "]";
        };
        const auto answer = [](const QByteArray& members) { return "{\"code\":0,\"data\":{" + members + "}}"; };
        // The pointer is captured as it is and read later, when the row runs, so callers must pass
        // string literals.
        const auto counted = [](const char* count) { return request([count](auto& r) { r.count = count; }); };
        // Whether ids runs 0, 1, ... in order; its size then.
        const auto inOrder = [](const QStringList& ids) {
            // Comparing ids with positions catches a list of the right length with wrong elements:
            // 0, 1, 2 gives 3, while 0, 2 gives -1. An empty list gives 0.
            for (int i = 0; i < ids.size(); ++i)
                if (ids[i] != QString::number(i))
                    return -1;
            return int(ids.size());
        };
        // Makes a reader for one report argument. The member pointer selects the id to compare,
        // because comments carry theirs in cmtId and notices in noticeId. Everything is captured
        // by value, since the row is read after this function has returned.
        const auto posts = [inOrder](int argument, QString DynamicResponseData::*id = &DynamicResponseData::statusId) {
            return Kept([=](const QList<QVariant>& report) {
                QStringList ids;
                for (const DynamicResponseData& post : report.at(argument).value<QList<DynamicResponseData>>())
                    ids << post.*id;
                return inOrder(ids);
            });
        };
        const auto topics = [inOrder](int argument) {
            return Kept([=](const QList<QVariant>& report) {
                QStringList ids;
                for (const TopicData& topic : report.at(argument).value<QList<TopicData>>())
                    ids << topic.id;
                return inOrder(ids);
            });
        };
        // Expected wherever a call sends no usable count.
        const int ownBound = OutsideBounds::kForumListElements;
        QTest::newRow("square list: 20 asked, 5,000 answered")
            << Call([=](HttpDynamicFun* f) { f->getSquareList(counted("20"), false, 1); })
            << answer(many("statuses", 5000)) << posts(2) << 20;
        QTest::newRow("home timeline: no count asked")
            << Call([](HttpDynamicFun* f) { f->getHomeTimeline(request(), false, 0); })
            << answer(many("statuses", 5000)) << posts(2) << ownBound;
        // The answer fills just the sticky list, so 10 posts in the result prove that the count
        // asked for limits that list as well.
        QTest::newRow("hot posts: 10 asked, sticky ones too")
            << Call([=](HttpDynamicFun* f) { f->getHotStatus(counted("10"), 0); })
            << answer(many("stickyStatus", 5000)) << posts(2) << 10;
        QTest::newRow("comments: 15 asked")
            << Call([=](HttpDynamicFun* f) { f->getCommentContent(counted("15"), 0); })
            << answer(many("comments", 5000)) << posts(5, &DynamicResponseData::cmtId) << 15;
        // A count that cannot be read as a number must not lift the limit; the forum's own bound
        // applies as if none had been sent.
        QTest::newRow("notices: a count that is no number")
            << Call([=](HttpDynamicFun* f) { f->getNoticeContent(counted("many"), 0); })
            << answer(many("notices", 5000)) << posts(2, &DynamicResponseData::noticeId) << ownBound;
        QTest::newRow("topic search: 5 asked")
            << Call([=](HttpDynamicFun* f) { f->searchTopic(counted("5"), QStringLiteral("k"), 0); })
            << answer(many("topics", 5000)) << topics(2) << 5;
        QTest::newRow("topics a user joined: no count asked")
            << Call([](HttpDynamicFun* f) { f->getLatestTopic(true, 0); })
            << answer(many("topics", 5000)) << topics(2) << ownBound;
        QTest::newRow("praises of one post")
            << Call([](HttpDynamicFun* f) { f->getSquareList(request(), false, 0); })
            << answer("\"statuses\":[{\"_id\":1,\"uid\":\"u\"," + many("praises", 5000) + "}]")
            << Kept([](const QList<QVariant>& report) {
                   // Counts the praises without looking at their order. value(0) gives an empty
                   // post when the list is empty, so that case ends as a wrong number and not as
                   // an index out of range.
                   return report.at(2).value<QList<DynamicResponseData>>().value(0).praises.size();
               })
            << OutsideBounds::kForumPostPraises;
        QTest::newRow("comments inside a post read by id")
            << Call([](HttpDynamicFun* f) { f->getDynamicById(request([](auto& r) { r.statusId = "1"; }), 1); })
            << answer("\"_id\":1,\"topics\":[]," + many("comments", 5000))
            << Kept([inOrder](const QList<QVariant>& report) {
                   QStringList ids;
                   for (const DynamicResponseData& comment : report.at(2).value<DynamicResponseData>().statuses)
                       ids << comment.cmtId;
                   return inOrder(ids);
               })
            << OutsideBounds::kForumPostComments;
        // A single class holds all 5,000 topics, so the limit per class is what cuts the flat list
        // in argument 3.
        QTest::newRow("topic classes, and topics of one class")
            << Call([](HttpDynamicFun* f) { f->getTopicClassifyList(true, 0); })
            << answer("\"classifyList\":[{\"_id\":1," + many("topicList", 5000) + "}]") << topics(3)
            << OutsideBounds::kTopicsPerClass;
    }

    void listsKeepWhatWasAsked()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, body);
        QFETCH(Kept, kept);
        QFETCH(int, expected);
        answerWith(200, body);
        const auto report = run(call);
        // When run() fails it returns no arguments, and its text is then the message. Checking
        // here keeps the index below within the list.
        QVERIFY2(!report.second.isEmpty(), report.first.constData());
        QCOMPARE(report.second.at(0).toBool(), true);
        QCOMPARE(kept(report.second), expected);
    }

    void topicsNoticesAndComments()
    {
        // The topics of all classes arrive in one flat list in the order of the answer: 10, 20,
        // 21. Each has to carry the id of its class, so the third one belongs to class "2".
        answerWith(200, J("{'code':0,'data':{'classifyList':["
"                            {'_id':1,'name':'A','topicList':[{'_id':10,'name':'x'}]},"
"                            {'_id':2,'name':'B','topicList':[{'_id':20},{'_id':21}]}]}}"));
        auto report = run([](HttpDynamicFun* f) { f->getTopicClassifyList(true, 0); });
        QCOMPARE(report.first, QByteArray("signal_getTopicClassDone"));
        const auto classes = report.second.at(2).value<QList<TopicClassData>>();
        const auto topics = report.second.at(3).value<QList<TopicData>>();
        QCOMPARE(classes.size(), 2);
        QCOMPARE(topics.size(), 3);
        QCOMPARE(topics[2].classifyId, QStringLiteral("2"));

        answerWith(200, J("{'code':0,'data':{'topics':[{'_id':3,'recommended':2,'property':4,'admin':[{'userId':'a'}]}]}}"));
        // The answer does not name the class, so classifyId is filled from the argument "c7". A
        // recommended value of 2 must not count as true.
        report = run([](HttpDynamicFun* f) { f->getTopicListById(request(), QStringLiteral("c7"), 0); });
        auto list = report.second.at(3).value<QList<TopicData>>();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].classifyId, QStringLiteral("c7"));
        QVERIFY(!list[0].recommended);
        QCOMPARE(list[0].property, 4);
        QCOMPARE(list[0].admins.size(), 1);
        // The same answer read through a search: there is no class to take over, and classifyId
        // becomes "none".
        report = run([](HttpDynamicFun* f) { f->searchTopic(request(), QStringLiteral("k"), 0); });
        list = report.second.at(2).value<QList<TopicData>>();
        QCOMPARE(list[0].classifyId, QStringLiteral("none"));

        // The first notice gives statusType as text and has an empty picture object; the second
        // has a type that is no number and no picture. An empty object still adds one picture id,
        // an empty one, while a missing key adds none. The type "x" falls back to "0".
        answerWith(200, J("{'code':0,'data':{'notices':["
"                            {'_id':1,'statusId':2,'from':'f','fnick':'F','uid':'u','statusType':'4',"
"                             'info':'{`vid`:`v1`,`sm`:true}','picture':{}},"
"                            {'_id':2,'statusType':'x'}]}}"));
        report = run([](HttpDynamicFun* f) { f->getNoticeContent(request(), 0); });
        const auto notices = report.second.at(2).value<QList<DynamicResponseData>>();
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[0].type, QStringLiteral("4"));
        QCOMPARE(notices[0].vote.vid, QStringLiteral("v1"));
        QCOMPARE(notices[0].pictureIds, QStringList{QString()});
        // Sender and receiver swap names: "from" goes to uid, and the notice's own uid goes to
        // noticeUid.
        QCOMPARE(notices[0].uid, QStringLiteral("f"));
        QCOMPARE(notices[0].noticeUid, QStringLiteral("u"));
        QCOMPARE(notices[1].type, QStringLiteral("0"));
        QVERIFY(notices[1].pictureIds.isEmpty());
    }

    void answersOfChanges()
    {
        answerWith(200, J("{'code':0,'data':{'statusId':42,'createTime':1700.5}}"));
        auto report = run([](HttpDynamicFun* f) {
            // The answer brings just the id and the time, so the published post is completed from
            // the request: uid comes from text1, and type and link are carried over. The time
            // 1700.5 is cut to "1700".
            f->publishDynamic(request([](auto& r) { r.nick = "N"; r.text1 = "me"; r.content = "c"; r.contentType = 5; r.link.t = "L"; }), 1);
        });
        QCOMPARE(report.first, QByteArray("signal_publishDynamicDone"));
        auto post = report.second.at(3).value<DynamicResponseData>();
        QCOMPARE(post.statusId, QStringLiteral("42"));
        QCOMPARE(post.create, QStringLiteral("1700"));
        QCOMPARE(post.uid, QStringLiteral("me"));
        QCOMPARE(post.type, QStringLiteral("5"));
        QCOMPARE(post.link.t, QStringLiteral("L"));

        // Here id and countPraise stand beside code and not inside data. They come back as the
        // text "77" and the number 3, after the echo id and status id taken from the request.
        answerWith(200, J("{'code':0,'id':77,'countPraise':3}"));
        report = run([](HttpDynamicFun* f) { f->praiseDynamic(request([](auto& r) { r.echoId = "e"; r.statusId = "5"; }), 0); });
        QCOMPARE(report.second, (QList<QVariant>{true, 0, "e", "5", 0, "77", 3}));

        answerWith(200, J("{'code':0,'data':{'countNotice':4}}"));
        report = run([](HttpDynamicFun* f) { f->getNoticeCount(1); });
        QCOMPARE(report.second, (QList<QVariant>{true, 4, 1, QString()}));

        // A payload without an administrator list counts as a success with no administrators.
        answerWith(200, J("{'code':0,'data':{}}"));
        report = run([](HttpDynamicFun* f) { f->queryForumAdmin(); });
        QCOMPARE(report.second, (QList<QVariant>{true, QStringList()}));

        // Code 10002 is not 0, yet a delete answered with it is reported as done.
        answerWith(200, J("{'code':10002}"));
        report = run([](HttpDynamicFun* f) { f->deleteDynamic(request([](auto& r) { r.statusId = "5"; }), 0); });
        QCOMPARE(report.second, (QList<QVariant>{true, "5", 0}));
    }

    // Each way a call can end gives one report, with the codes the caller reads.
    void failures_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("signal");
        // The index is needed because the signals place their values differently. With -1 the code
        // column is not compared, and its 0 is just a filler.
        QTest::addColumn<int>("codeArgument");   // index of a code argument, -1 none
        QTest::addColumn<int>("code");

        const Call praise([](HttpDynamicFun* f) { f->praiseDynamic(request(), 0); });
        const Call comment([](HttpDynamicFun* f) { f->commentDynamic(request(), 0); });
        const Call publish([](HttpDynamicFun* f) { f->publishDynamic(request(), 0); });
        const Call deleteComment([](HttpDynamicFun* f) { f->deleteComment(request(), 0); });
        // Called with tag 3, a value that cannot be mistaken for a flag or a success code; the
        // black list row expects to get it back.
        const Call hotTopics([](HttpDynamicFun* f) { f->getHotTopics(request(), 3); });
        const Call noticeCount([](HttpDynamicFun* f) { f->getNoticeCount(0); });
        const Call setTop([](HttpDynamicFun* f) { f->setForumTop("s", 1, "t", 0); });

        QTest::newRow("praise refused") << praise << 200 << QByteArray("{\"code\":5}") << QByteArray("signal_praiseDynamicDone") << 1 << 5;
        QTest::newRow("praise code as text") << praise << 200 << QByteArray("{\"code\":\"0\"}") << QByteArray("signal_praiseDynamicDone") << 1 << 10001;
        // 2147483648 is one more than a 32-bit int can hold. It must be replaced by 10001 and not
        // wrap around to a negative code.
        QTest::newRow("praise code too big") << praise << 200 << QByteArray("{\"code\":2147483648}") << QByteArray("signal_praiseDynamicDone") << 1 << 10001;
        QTest::newRow("praise degraded") << praise << 999 << QByteArray() << QByteArray("signal_praiseDynamicDone") << 1 << 999;
        // A status of 413 is reported as 10001 for a praise and as 10003 for a comment, so a
        // caller can tell the reason only in the second case.
        QTest::newRow("praise too large") << praise << 413 << QByteArray() << QByteArray("signal_praiseDynamicDone") << 1 << 10001;
        QTest::newRow("comment too large") << comment << 413 << QByteArray() << QByteArray("signal_commentDynamicDone") << 1 << 10003;
        QTest::newRow("comment without data") << comment << 200 << QByteArray("{\"code\":0}") << QByteArray("signal_commentDynamicDone") << 1 << 10001;
        QTest::newRow("comment not JSON") << comment << 200 << QByteArray("<html>") << QByteArray("signal_commentDynamicDone") << 1 << 10001;
        QTest::newRow("publish server error") << publish << 500 << QByteArray() << QByteArray("signal_publishDynamicDone") << 1 << 500;
        QTest::newRow("publish auth failed") << publish << 302 << QByteArray() << QByteArray("signal_publishDynamicDone") << 1 << 10001;
        QTest::newRow("publish refused") << publish << 200 << QByteArray("{\"code\":7}") << QByteArray("signal_publishDynamicDone") << 1 << 7;
        // Status 0 stands for an answer that does not come in time; failures() shortens the
        // request time-out for it.
        QTest::newRow("publish time-out") << publish << 0 << QByteArray() << QByteArray("signal_publishDynamicDone") << 1 << 0;
        // The same status 500 gives -1 here but 500 for a publish, so the codes have to be checked
        // per call.
        QTest::newRow("delete comment server error") << deleteComment << 500 << QByteArray() << QByteArray("signal_deleteCommentDone") << 1 << -1;
        QTest::newRow("delete comment refused") << deleteComment << 200 << QByteArray("{\"code\":3}") << QByteArray("signal_deleteCommentDone") << 1 << 3;
        // Code 1024 replaces the usual signal of the call with signal_inblack. The value compared
        // is its first argument, the tag 3 passed by hotTopics, and not an error code.
        QTest::newRow("black list") << hotTopics << 200 << QByteArray("{\"code\":1024}") << QByteArray("signal_inblack") << 0 << 3;
        QTest::newRow("topics malformed") << hotTopics << 200 << QByteArray("{\"code\":0,\"data\":{\"topics\":{}}}") << QByteArray("signal_getHotTopicsDone") << -1 << 0;
        QTest::newRow("no authority") << hotTopics << 490 << QByteArray() << QByteArray("signal_UserAuthorityError") << -1 << 0;
        // The count does not raise the authority signal on 490 as the hot topics do in the row
        // above; it reports its own plain failure.
        QTest::newRow("notice count ignores 490") << noticeCount << 490 << QByteArray() << QByteArray("signal_getNoticeCountDone") << -1 << 0;
        QTest::newRow("notice count without data") << noticeCount << 200 << QByteArray("{\"code\":0}") << QByteArray("signal_getNoticeCountDone") << -1 << 0;
        QTest::newRow("code slot, not JSON") << setTop << 200 << QByteArray("") << QByteArray("signal_setForumTopFinished") << -1 << 0;
        QTest::newRow("code slot, code missing") << setTop << 200 << QByteArray("{}") << QByteArray("signal_setForumTopFinished") << -1 << 0;
        QTest::newRow("expired login") << setTop << 480 << QByteArray() << QByteArray("signal_UserOverdue") << -1 << 0;
        // 100,000 open brackets must end as an ordinary failed report of the call.
        QTest::newRow("deep nesting") << hotTopics << 200 << QByteArray(100000, '[') << QByteArray("signal_getHotTopicsDone") << -1 << 0;
    }

    void failures()
    {
        QFETCH(Call, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, signal);
        QFETCH(int, codeArgument);
        QFETCH(int, code);
        answerWith(status, body);
        // The short time-out keeps the row with status 0 from waiting the full 15000 ms.
        const auto report = run(call, status == 0 ? kHeldAnswerTimeoutMs : 15000);
        QCOMPARE(report.first, signal);
        // These three signals replace the call's own report, so their arguments are not read as a
        // success flag; for signal_inblack, the first argument is the tag.
        if (signal != "signal_inblack" && signal != "signal_UserAuthorityError" && signal != "signal_UserOverdue")
            QCOMPARE(report.second.at(0).toBool(), false);
        if (codeArgument >= 0)
            QCOMPARE(report.second.at(codeArgument).toInt(), code);
    }

    // Calls with nowhere to go end with their failure and reach no server.
    void callsWithoutAddress()
    {
        // A status id of "0" is refused before anything is sent, and the id and tag are still
        // handed back to the caller.
        auto report = run([](HttpDynamicFun* f) { f->deleteDynamic(request([](auto& r) { r.statusId = "0"; }), 1); });
        QCOMPARE(report.second, (QList<QVariant>{false, "0", 1}));
        report = run([](HttpDynamicFun* f) { f->clearNotice(request(), 1); });
        QCOMPARE(report.second, (QList<QVariant>{false, 1}));
        report = run([](HttpDynamicFun* f) {
            // A request type of 1 has no address here. The second argument is then text1, not the
            // topic id that the topic timeline reports in this place.
            f->getDynamic(request([](auto& r) { r.reqType = DynamicRequestData::DynamicReqType(1); r.text1 = "u"; }), 0);
        });
        QCOMPARE(report.first, QByteArray("signal_getDynamicDone"));
        QCOMPARE(report.second.at(0).toBool(), false);
        QCOMPARE(report.second.at(1).toString(), QStringLiteral("u"));
        // The log is reset per test function, so one check at the end covers all three calls
        // above.
        QCOMPARE(m_service.requestCount(), 0);
    }
};

// Creates a QCoreApplication, which supplies the event loop that qWaitFor() runs, without needing
// a display. The class is declared in a source file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestHttpForum)
#include "tst_httpforum.moc"
