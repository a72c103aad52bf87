/*
 * Checks FavoriteDynamicManager from two sides: the HTML card it builds for a favorited post, and
 * the page calls that follow once downloads, header reads and card requests finish. Downloads go
 * to ServiceDouble, which by default redirects them to a loopback storage serving one picture, and
 * RecordingPage turns what comes back into text lines. The manager is one instance used by all the
 * tests, so init() resets the service, the logs, both timers and the page state. Tests mostly stop
 * the timers and fire them by hand, which makes the order of requests predictable. Checks that
 * something does not happen wait a short while first.
 */
#include "../http/ServiceDouble.h"
#include "DpiChild.h"
#include "FavoriteBench.h"
#include "FifoReaderWatch.h"
#include "HostileHeads.h"

#include "appcore/MainEventProcess.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "constants/OutsideBounds.h"
#include "favorite/FavoriteDynamicManager.h"
#include "http/HttpMgr.h"
#include "records/FavoriteData.h"

#include <json/json.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

const QString kDownload = QStringLiteral("/center/im/downloadObject.do");
// The signed-in user. A post with this uid takes its head from the user's own card, which lets
// tests point that head at a file of their choice.
const QString kMe = QStringLiteral("me@im");

// A moments page that notes every call in the page's own script form.
class RecordingPage : public IFavoriteDynamicPage
{
public:
    // One line for each call: the method's name, then its arguments separated by blanks, with
    // flags as 0 or 1. An empty argument leaves two blanks in a row, as in "appendMessage 9001 1
    // 0".
    QStringList calls;

    void appendMessage(const QString& html, const QString& statusId, bool success, QString errorCode,
                       bool noAccess) override
    {
        // Kept apart from the line in calls, so tests can compare the calls exactly without
        // spelling out a whole card.
        lastHtml = html;
        calls << QStringLiteral("appendMessage %1 %2 %3 %4").arg(statusId).arg(success).arg(errorCode).arg(noAccess);
    }
    void refreshPic(const QString& pictureId, const QString& fileUrl) override
    {
        // Both values are filled in by one arg() call, so a percent sign in the path or URL is not
        // taken for a place marker.
        calls << QStringLiteral("refreshPic %1 %2").arg(pictureId, fileUrl);
    }
    void updatePhoto(QString name, QString fileUrl) override
    {
        calls << QStringLiteral("updatePhoto %1 %2").arg(name, fileUrl);
    }
    void refreshHead(const QString& uid, const QString& fileUrl) override
    {
        calls << QStringLiteral("refreshHead %1 %2").arg(uid, fileUrl);
    }
    void updateVedioImg(const QString& fileId, const QString& path) override
    {
        calls << QStringLiteral("updateVedioImg %1 %2").arg(fileId, path);
    }
    void showNoAuthorityTip(QString errorCode) override { calls << QStringLiteral("showNoAuthorityTip ") + errorCode; }

    // HTML of the latest appendMessage(). init() does not clear it, so it is meaningful only after
    // the same test has shown a post.
    QString lastHtml;
};

// The size is what matters to the tests, not the image: 200x100 lies under the 256 pixel limit
// both ways, 300x100 exceeds it in width.
QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The least a card needs. The type picks the extra section: 1 topic, 2 service, 3 video, 4 vote, 5
// link share; the tests use 0 where they need none of these.
DynamicResponseData basePost(const QString& type)
{
    DynamicResponseData post;
    post.statusId = QStringLiteral("9001");
    post.uid = QStringLiteral("bob@im");
    post.nick = QStringLiteral("Bob");
    post.create = QStringLiteral("0");
    post.type = type;
    return post;
}

// The placeholders left in a card.
QStringList leftPlaceholders(const QString& html)
{
    // The pattern finds names between two at signs. The result is sorted and free of repeats, so
    // it can be compared with a fixed list however often the template uses a placeholder.
    static const QRegularExpression placeholder(QStringLiteral("@[A-Za-z0-9_]+@"));
    QStringList left;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(html);
    while (it.hasNext())
        left << it.next().captured();
    left.removeDuplicates();
    left.sort();
    return left;
}

} // namespace

// The moments card built from a favorited post, and the downloads that refresh its page,
// against the object storage on the loopback server.
class TestFavoriteDynamic : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Target of the redirect. It answers whatever path it is asked for with the same stored
    // picture.
    LoopbackServer m_storage{LoopbackServer::Http};
    // The context holds this by pointer, so it is taken out again in cleanupTestCase() before the
    // object goes.
    CUserConfigCache m_user;
    FavoriteBench m_bench;
    // Answers events meant for the data plugin by filtering them at that plugin's receiver.
    ScriptedAnswers m_dataCache;
    RecordingPage m_page;
    // The second page the manager knows. Tests that expect it to stay silent check that nothing
    // reached it while m_page was the target.
    RecordingPage m_shared;
    // What the storage serves: its thread reads it under the mutex.
    QMutex m_storedMutex;
    QByteArray m_stored = jpegBytes(200, 100);

    // Takes the mutex because the storage's own thread may be copying the picture at this moment.
    void store(const QByteArray& picture)
    {
        QMutexLocker lock(&m_storedMutex);
        m_stored = picture;
    }

    FavoriteDynamicManager* manager() { return FavoriteDynamicManager::instance(); }

    // Computed from the current setting, so the expected paths follow a change made through
    // useDataFolder().
    QString dataFolder() const { return QDir(m_user.m_strUserDataDir).absolutePath(); }

    // Requests to the download address, optionally only those whose isThumbnail parameter has the
    // given text, "true" or "false". Without an argument both kinds are counted.
    QList<LoopbackRequest> downloads(const QString& thumbnail = QString()) const
    {
        QList<LoopbackRequest> found;
        for (const LoopbackRequest& request : m_double.requestsTo(kDownload)) {
            if (thumbnail.isEmpty() || request.params.value(QStringLiteral("isThumbnail")) == thumbnail)
                found << request;
        }
        return found;
    }

    // "version flag" of each card request sent for the user.
    static QStringList cardRequests(const QString& jid)
    {
        // The payload is read in the order it was written: ids, versions, flag. Only requests for
        // exactly this one user count. "7 1" is version 7, as the friend data handler reports it,
        // with the flag set, so comparing with a list of one entry also proves that there was no
        // second request.
        QStringList found;
        for (const ReceivedEvent& event : FavoriteBench::received(PLUGIN_ID_HARREL, MainEventProcess::EVT_REQUEST_VCARDS)) {
            QDataStream in(event.payload);
            QStringList jids, versions;
            bool flag = false;
            in >> jids >> versions >> flag;
            if (jids == QStringList{jid})
                found << versions.join(QLatin1Char(',')) + (flag ? QStringLiteral(" 1") : QStringLiteral(" 0"));
        }
        return found;
    }

    // QTimer::timeout is a private signal and cannot be emitted from here, but it can be invoked
    // by name. The connected slots run before this returns, whether or not the timer is active.
    static void tick(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout"); }

    // Empties the folder as well as switching to it: a picture left from an earlier test would
    // count as cached and its download would not happen.
    void useDataFolder(const QString& relative)
    {
        m_user.m_strUserDataDir = m_double.home().filePath(relative);
        QDir(m_user.m_strUserDataDir).removeRecursively();
        QDir().mkpath(m_user.m_strUserDataDir);
    }

public:
    // The storage's fallback reads the picture and its mutex, declared after the server.
    ~TestFavoriteDynamic() override { m_storage.stop(); }

private slots:
    void initTestCase()
    {
        // Runs on the server's thread, hence the lock around the read of the picture.
        m_storage.setFallback([this](const LoopbackRequest&, LoopbackReply& reply) {
            reply.contentType = "image/jpeg";
            QMutexLocker lock(&m_storedMutex);
            reply.body = m_stored;
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        m_user.m_strUserDirName = QStringLiteral("u100");
        useDataFolder(QStringLiteral("files/u100"));
        // The user's folder is set before the manager is first used, because its cache paths are
        // built from it.
        m_double.context().setUserConfigCache(&m_user);
        UserInfoData me;
        me.jid = kMe;
        me.card.userId = QStringLiteral("me");
        me.card.nickName = QStringLiteral("Me");
        m_double.context().setUserInfoData(me);
        QVERIFY(m_bench.load({QStringLiteral("Brelin"), QStringLiteral("Oskary"), QStringLiteral("Harrel")}));
        // The filter needs the plugin's receiver, which is there only once the bench has loaded
        // the plugins.
        PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_OSKARY))->eventReceiver()->installEventFilter(&m_dataCache);
        // Only bob has a name in the roster; for other users the nick is empty, which is what
        // makes the manager ask for their cards. Version 7 is an arbitrary value that the card
        // requests must repeat.
        m_dataCache.handlers.insert(MainEventProcess::EVT_QUERY_FRIEND_DATA, [](BaseEvent* event) {
            QByteArray payload = event->payload;
            QDataStream in(&payload, QIODevice::ReadOnly);
            QString jid;
            in >> jid;
            FriendData friendData(jid);
            friendData.card.nickName = jid == QLatin1String("bob@im") ? QStringLiteral("Roster Bob") : QString();
            friendData.card.version = 7;
            return answerOf(event->attachHeapCopy(new FriendData(friendData)));
        });
        // Answering false means no stored head is at hand, so the card falls back to the default
        // head picture.
        m_dataCache.handlers.insert(MainEventProcess::EVT_REQUEST_HEAD_IMAGE,
                                    [](BaseEvent*) { return answerOf(false); });
        manager()->setSharedPage(&m_shared);
        manager()->setTargetPage(&m_page);
    }

    // Both pages and the configuration belong to this object, while the manager and the context
    // may live longer. They are detached first so that no pointer to them stays behind.
    void cleanupTestCase()
    {
        manager()->setTargetPage(nullptr);
        manager()->setSharedPage(nullptr);
        m_double.context().setUserConfigCache(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        // A download takes two steps by default: the service logs the request and redirects, and
        // the storage delivers the bytes. Tests about failures replace this with a 404.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        store(jpegBytes(200, 100));
        FavoriteBench::clear();
        m_page.calls.clear();
        m_shared.calls.clear();
        // A timer started by the previous test could otherwise fire in the middle of this one and
        // take pictures from its queue.
        manager()->pictureTimer()->stop();
        manager()->cardTimer()->stop();
        manager()->resetPageState();
    }

    // Asks the service double to finish after each test, so a failure there is charged to the test
    // that caused it.
    void cleanup() { QVERIFY(m_double.finish()); }

    // ---- content ----

    void fold_data()
    {
        // splitContent() returns the folded text and the full one. The rows with tags add up to a
        // budget of 548, in which a letter costs 1; text that has no tag is folded at 274
        // characters, half of that.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("folded");
        // 540 letters use up all but 8 of the budget, so a few characters after them decide
        // whether something still fits.
        const QString x540(540, QLatin1Char('x'));
        const QString link = QStringLiteral("<a href='web://urllink//http://abcdefghij'>http://abcdefghij</a>");
        QTest::newRow("300 letters fold at 274") << QString(300, QLatin1Char('a')) << QString(274, QLatin1Char('a'));
        QTest::newRow("274 letters stay") << QString(274, QLatin1Char('a')) << QString(274, QLatin1Char('a'));
        // An escaped sign is four characters in the markup but one on the page. It counts as one
        // and is never cut in the middle.
        QTest::newRow("an entity is one character")
            << QStringLiteral("&lt;").repeated(300) << QStringLiteral("&lt;").repeated(274);
        // Line breaks use up the budget too: six short lines are kept and the seventh goes
        // together with the break before it.
        QTest::newRow("seven one-letter lines")
            << QStringLiteral("a<br>b<br>c<br>d<br>e<br>f<br>g") << QStringLiteral("a<br>b<br>c<br>d<br>e<br>f");
        // 540 + 12 = 552 is over the budget, so the emoticon is dropped, and so is the text after
        // it, although two letters alone would fit.
        QTest::newRow("set emoticon costs 12")
            << x540 + QStringLiteral("<img src='Resources/Emotion/kvtarn/1.png'>yy") << x540;
        // 540 + 6 + 2 = 548 fills the budget exactly, so the third y is the one that goes.
        QTest::newRow("other picture costs 6")
            << x540 + QStringLiteral("<img src='Resources/Emotion/qq/1.png'>yyy")
            << x540 + QStringLiteral("<img src='Resources/Emotion/qq/1.png'>yy");
        QTest::newRow("crossing link cut in its text")
            << x540 + link
            << x540 + QStringLiteral("<a href='web://urllink//http://abcdefghij'>http://a</a>");
        // Once the text has a line break, a link that does not fit is left out as a whole instead
        // of being shortened.
        QTest::newRow("crossing link after a break dropped")
            << QStringLiteral("x<br>") + QString(450, QLatin1Char('x')) + link
            << QStringLiteral("x<br>") + QString(450, QLatin1Char('x'));
        // One unit is left and the Chinese character needs more, so there would be a link with no
        // text; it is dropped.
        QTest::newRow("link whose first character does not fit")
            << QString(547, QLatin1Char('x')) + QStringLiteral("<a href='web://urllink//http://z'>中文</a>")
            << QString(547, QLatin1Char('x'));
        // 600 letters before the tag are over the budget by themselves and are cut to 274, not to
        // 548.
        QTest::newRow("long text before a tag halves")
            << QString(600, QLatin1Char('x')) + QStringLiteral("<br>") << QString(274, QLatin1Char('x'));
    }

    // There are two parts even when nothing had to be folded; the second is the markup unchanged,
    // for showing the post in full.
    void fold()
    {
        QFETCH(QString, markup);
        QFETCH(QString, folded);
        const QStringList parts = manager()->splitContent(markup);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0), folded);
        QCOMPARE(parts.at(1), markup);
    }

    void contentMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("two mentions")
            << QStringLiteral("{{@u1|Ann}} and {{@u2|Ben}}")
            << QStringLiteral("<a onfocus='this.blur()' href='dynamic://firendlink//u1|Ann' >@Ann</a> and "
                              "<a onfocus='this.blur()' href='dynamic://firendlink//u2|Ben' >@Ben</a>");
        // Without an id there is nothing to link to, so only the name remains, here without the at
        // sign.
        QTest::newRow("mention without user id") << QStringLiteral("hi {{@|Ann}}") << QStringLiteral("hi Ann");
        QTest::newRow("topic")
            << QStringLiteral("{{#Trip#|t01}}")
            << QStringLiteral("<a onfocus='this.blur()' href='dynamic://topiclink//t01|Trip' >#Trip#</a>");
        // An id that is not accepted, whether for its 21 characters or for the dash in the next
        // row, leaves the token standing as typed.
        QTest::newRow("topic id of 21") << QStringLiteral("{{#T#|abcdefghij0123456789x}}")
                                        << QStringLiteral("{{#T#|abcdefghij0123456789x}}");
        QTest::newRow("topic id with a dash") << QStringLiteral("{{#T#|a-b}}") << QStringLiteral("{{#T#|a-b}}");
        QTest::newRow("lines") << QStringLiteral("a\n\nb") << QStringLiteral("a<br><br>b");
        // Escaping comes before the links are made: the post's own tags turn into text, while the
        // anchors added afterwards stay markup. Done the other way round, the new anchors would be
        // escaped as well. The name's signs must be escaped both in href and in the shown text.
        QTest::newRow("markup escaped before links")
            << QStringLiteral("</a><script>x</script>{{@u'1|<b>}}")
            << QStringLiteral("&lt;/a&gt;&lt;script&gt;x&lt;/script&gt;<a onfocus='this.blur()' "
                              "href='dynamic://firendlink//u&#39;1|&lt;b&gt;' >@&lt;b&gt;</a>");
    }

    void contentMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(manager()->contentToHtml(text), html);
    }

    // Hostile post texts: the opened post keeps a bounded prefix and converts it in one pass
    // per step; perChar bounds what a kept character becomes (a face grows into its tag).
    void contentHostile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("perChar");
        // 27,272 tokens of 11 characters, 299,992 in all. The fragment runs from the end of one
        // link into the start of the next, so it is found only where two neighbouring tokens were
        // both converted.
        QTest::newRow("mentions") << QStringLiteral("{{@u1|Ann}}").repeated(300000 / 11)
                                  << "dynamic://firendlink//u1|Ann' >@Ann</a><a" << 8;
        QTest::newRow("topics") << QStringLiteral("{{#Trip#|t01}}").repeated(300000 / 14)
                                << "dynamic://topiclink//t01|Trip' >#Trip#</a><a" << 8;
        QTest::newRow("links") << QStringLiteral("https://a.example/x ").repeated(300000 / 20) << "a.example/x" << 16;
        // Three characters grow into a whole image tag, so this row allows much more output for
        // each character than the others.
        QTest::newRow("face codes") << QStringLiteral("/:)").repeated(100000) << "Resources/Emotion/qq/1.png" << 80;
        // None of the 100,000 openings has an end. The text must come through as it is, and
        // without searching the rest of the post again from each opening, which contentWork()
        // would show.
        QTest::newRow("unclosed tokens") << QStringLiteral("{{@{{#a#|").repeated(100000) << "{{@{{#a#|" << 8;
        QTest::newRow("1 MB of lines") << QStringLiteral("x\n").repeated(1 << 19) << "x<br>x<br>" << 8;
    }

    void contentHostile()
    {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        QFETCH(int, perChar);
        CGlobalData& context = m_double.context();
        const QMap<QString, QString> faces = context.getSysEmoticonImageMap();
        // The map is part of the shared context. One known face code makes the result predictable,
        // and the guard puts the old map back even when a failed check leaves the function early.
        context.setSysEmoticonImageMap({{QStringLiteral("/:)"), QStringLiteral("Resources/Emotion/qq/1.png")}});
        const auto restore = qScopeGuard([&] { context.setSysEmoticonImageMap(faces); });

        // The reader keeps what an opened post shows, and so does the conversion of any other text.
        Json::Value root;
        root["favoriteType"] = "dynamicMessage";
        root["content"]["content"] = text.toStdString();
        FavoriteData favorite;
        QVERIFY(favorite.parseJson(root));
        QVERIFY(favorite.dynamicMessage());
        // The text as it was cut on reading: a prefix of the original within the limit.
        const QString kept = favorite.dynamicMessage()->content;
        QVERIFY(kept.size() <= OutsideBounds::kMomentsPostChars);
        QVERIFY(text.startsWith(kept));

        // Both the cut text and the uncut one are converted. The size limit does not depend on the
        // input, so contentToHtml() has to cut for itself when it is handed the full 300,000
        // characters or more.
        for (const QString& post : {kept, text}) {
            const QString html = manager()->contentToHtml(post);
            QVERIFY(html.contains(fragment));
            QVERIFY2(html.size() <= perChar * OutsideBounds::kMomentsPostChars, qPrintable(QString::number(html.size())));
            // Each step makes its text once from the one before: linear in what is kept and made.
            QVERIFY2(manager()->contentWork() <= 4 * (qint64(OutsideBounds::kMomentsPostChars) + html.size()),
                     qPrintable(QString::number(manager()->contentWork())));
            const QStringList parts = manager()->splitContent(html);
            QCOMPARE(parts.size(), 2);
            QVERIFY(parts.at(0).size() <= parts.at(1).size());
        }
    }

    // ---- cards ----

    void cardSections_data()
    {
        // left lists the placeholders that must still be in the card: those of the sections that
        // the type does not use. It thus checks that the section in use was filled completely and
        // that the others were not touched.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<QStringList>("left");
        const QStringList topicLeft = {"@TOPIC_COUNT@", "@TOPIC_DESCRIBE@", "@TOPIC_HEAD@", "@TOPIC_HEAD_NAME@",
                                       "@TOPIC_ID@", "@TOPIC_NAME@", "@TOPIC_NAME_TOOLTIP@"};
        // Left over in each row, whatever the type; the post has no address, for one.
        const QStringList always = {"@ADDRESS_HREF@", "@DYNAMIC_CONTENT2@", "@LOCATION@"};
        const QStringList service = {"@SERVICE_CONTENT@", "@SERVICE_HEAD@", "@SERVICE_HEAD_NAME@", "@SERVICE_LINK@"};
        const QStringList video = {"@VEDIOIMG_DISPLAY@", "@VEDIO_HEAD@", "@VEDIO_ID@", "@VEDIO_NAME@", "@VEDIO_PATH@",
                                   "@VEDIO_PID@", "@VEDIO_PNAME@", "@VEDIO_ROTATE@"};
        const QStringList vote = {"@VOTE_DESCRIBE@", "@VOTE_ID@", "@VOTE_NAME@", "@VOTE_SHAREMODE@", "@VOTE_UID@",
                                  "@stVoteBtn@", "@strLaunch@"};
        const QStringList link = {"@LINKSHARE@", "@LINKSHARE_CONTENT@", "@LINKSHARE_HEAD@", "@LINKSHARE_HEAD_NAME@"};
        // The lists are joined in the order of the sections, while leftPlaceholders() returns them
        // sorted, and comparing lists depends on order.
        auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QTest::newRow("1 topic") << "1"
                                 << QStringList{"#Trip#", "12讨论", "dynamic://topiclink//t01|Trip",
                                                "name=\"ph1\"", "head_icon_hot_topic.png",
                                                "class=\"service\" style=\"display:none"}
                                 << sorted(always + service + video + vote + link);
        QTest::newRow("2 service") << "2"
                                   << QStringList{"Service title", "serviceMsgPicFailed.png", "name=\"sp1\"",
                                                  "data-link=\"https://svc.example/h\"",
                                                  "class=\"topic\" style=\"display:none"}
                                   << sorted(always + topicLeft + video + vote + link);
        // Ids lose their extension, v1.mp4 becoming v1, whereas names and paths keep it. The
        // poster is not on disk yet, so its image is hidden and its placeholder remains.
        QTest::newRow("3 video") << "3"
                                 << QStringList{"data-id=\"v1\"", "id=\"vedio_p1\"", "name=\"p1.jpg\"",
                                                "data-rotate=\"90\"", "display:none;width:160px",
                                                "/VideoMsgRec/v1.mp4\""}
                                 << sorted(always + topicLeft + service + vote + link + QStringList{"@VEDIO_HEAD@"});
        QTest::newRow("4 vote") << "4"
                                << QStringList{"data-id=\"vt1\"", "data-name=\"Lunch?\"", "data-share=\"1\""}
                                << sorted(always + topicLeft + service + video + link);
        // Two fallbacks at once: a missing title is replaced by a fixed wording, and an address
        // that is not a web link leaves data-link empty.
        QTest::newRow("5 link share without title")
            << "5" << QStringList{"链接分享", "name=\"lp1\"", "data-link=\"\""}
            << sorted(always + topicLeft + service + video + vote);
    }

    void cardSections()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, fragments);
        QFETCH(QStringList, left);
        // The data of all five sections is filled in for each row and only the type differs, so a
        // section that appears was chosen by type and not because its data was there.
        DynamicResponseData post = basePost(type);
        post.content = QStringLiteral("hello");
        post.topic = {QStringLiteral("t01"), QStringLiteral("Trip"), QStringLiteral("desc"), QStringLiteral("ph1"),
                      QStringLiteral("12")};
        post.service.title = QStringLiteral("Service title");
        post.service.img = QStringLiteral("sp1");
        post.service.hlink = QStringLiteral("https://svc.example/h");
        post.video.id = QStringLiteral("v1.mp4");
        post.video.n = QStringLiteral("v1.mp4");
        post.video.pid = QStringLiteral("p1.jpg");
        post.video.pn = QStringLiteral("p1.jpg");
        post.video.ro = 90;
        post.vote.vid = QStringLiteral("vt1");
        post.vote.t = QStringLiteral("Lunch?");
        post.vote.sm = true;
        post.link.img = QStringLiteral("lp1");
        post.link.hlk = QStringLiteral("javascript:alert(1)");
        // The downloads fail on purpose: the card is judged as built, with nothing arriving later.
        m_double.answerAt(kDownload, 404, QByteArray("{}"));

        const QString html = manager()->buildCard(post);
        for (const QString& fragment : fragments)
            QVERIFY2(html.contains(fragment), qPrintable(fragment));
        QCOMPARE(leftPlaceholders(html), left);
        QVERIFY(html.contains(QStringLiteral(">hello</div>")));
        QVERIFY(!html.contains(QStringLiteral("javascript:alert")));
        // Wait for the downloads the card started to be answered.
        QTest::qWait(0);
        // The vote section has no picture and may send nothing; the other types request at least
        // one file. Waiting here keeps these requests from being counted in the next test.
        QTRY_VERIFY_WITH_TIMEOUT(m_double.requestsTo(kDownload).size() >= (type == "4" ? 0 : 1), TestWait::scaled(20000));
    }

    void counters_data()
    {
        // The arrow's offset grows by 6 for each digit of the comment count, starting from 54 for
        // none: 9 gives 60, 10 gives 66, 1000 gives 78. The link to more comments appears from 21
        // on and counts those beyond the first 20, so 99 gives 79.
        QTest::addColumn<int>("comments");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QString>("commentCount");
        QTest::newRow("0") << 0 << 54 << QString();
        QTest::newRow("9") << 9 << 60 << QString();
        QTest::newRow("10") << 10 << 66 << QString();
        QTest::newRow("20") << 20 << 66 << QString();
        QTest::newRow("21") << 21 << 66 << QObject::tr("withmore") + "1" + QObject::tr("commentnumclick");
        QTest::newRow("99") << 99 << 66 << QObject::tr("withmore") + "79" + QObject::tr("commentnumclick");
        QTest::newRow("100") << 100 << 72 << QObject::tr("withmore") + "80" + QObject::tr("commentnumclick");
        QTest::newRow("999") << 999 << 72 << QObject::tr("withmore") + "979" + QObject::tr("commentnumclick");
        QTest::newRow("1000") << 1000 << 78 << QObject::tr("withmore") + "980" + QObject::tr("commentnumclick");
        QTest::newRow("9999") << 9999 << 78 << QObject::tr("withmore") + "9979" + QObject::tr("commentnumclick");
        QTest::newRow("10000") << 10000 << 84 << QObject::tr("withmore") + "9980" + QObject::tr("commentnumclick");
    }

    void counters()
    {
        QFETCH(int, comments);
        QFETCH(int, arrow);
        QFETCH(QString, commentCount);
        DynamicResponseData post = basePost(QStringLiteral("0"));
        post.countComment = comments;
        // A negative count must be shown as 0.
        post.readCount = -5;
        const QString html = manager()->buildCard(post);
        QVERIFY(html.contains(QStringLiteral("width:%1px\"").arg(arrow)));
        QVERIFY(html.contains(QStringLiteral("morecomment//9001\">%1</a>").arg(commentCount.toHtmlEscaped())));
        // Without comments, and with no praise in this post, the arrow has nothing to point at and
        // is hidden.
        QVERIFY(html.contains(QStringLiteral("class=\"arrow\" style=\"display:%1;")
                                  .arg(comments == 0 ? QStringLiteral("none") : QString())));
        QVERIFY(html.contains(QStringLiteral("<span>0%1</span>").arg(QObject::tr("dynamicRead"))));
    }

    // The card holds CSS pixels at every factor: the browser zoom scales the page, so the
    // builder scales neither the template nor the picture grid nor the praise mark.
    void cardInCssPixels()
    {
        // The same sizes are expected here and in the child process that otherFactors() starts at
        // another resolution.
        DynamicResponseData post = basePost(QStringLiteral("0"));
        // Cached pictures: nothing to download.
        const QString folder = dataFolder() + QStringLiteral("/dynamic/");
        QVERIFY(QDir().mkpath(folder));
        for (const QString& id : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            // A file named after the picture id with .jpg in this folder counts as cached, so the
            // empty queue below shows that both were found.
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder + id + QStringLiteral(".jpg"), "JPG"));
            post.pictureIds << id;
        }
        // At least one praise is needed for the praise line, whose font and line height are
        // checked last.
        post.countPraise = 1;
        post.praises.append({0, QStringLiteral("ann@im"), QStringLiteral("Ann"), QString()});
        const QString html = manager()->buildCard(post);
        QVERIFY(manager()->pictureQueue().isEmpty());
        const auto px = [](int value) { return QString::number(value) + QStringLiteral("px"); };
        QVERIFY(html.contains(QStringLiteral("width:%1;height:%1;border-radius").arg(px(40))));
        // One match for each of the two pictures; a scaled grid would have other numbers and give
        // no match.
        QCOMPARE(html.count(QStringLiteral("margin-top:%1;margin-right:%1;width:%2;height:%2").arg(px(5), px(80))), 2);
        QVERIFY(html.contains(QStringLiteral("font-size:%1;line-height: %2").arg(px(14), px(30))));
    }

    void otherFactors()
    {
        // The child process runs this same program, so without the check it could start a child of
        // its own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("cardInCssPixels")}), output.constData());
    }

    void praises_data()
    {
        // 20 is the greatest number of names shown, so the pair lies on both sides of the limit.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("20") << 20 << false;
        QTest::newRow("21") << 21 << true;
    }

    void praises()
    {
        QFETCH(int, count);
        QFETCH(bool, more);
        DynamicResponseData post = basePost(QStringLiteral("0"));
        // Numbering starts at 0, so P19 is the twentieth and last name shown and P20 must not
        // appear.
        for (int i = 0; i < count; ++i)
            post.praises.append({0, QStringLiteral("p%1@im").arg(i), QStringLiteral("P%1").arg(i), QString()});
        post.countPraise = count;
        // My own praise makes the joined list one longer than the count, yet 20 names remain the
        // limit. The mark for more names follows countPraise: with 20 it is absent although 21
        // people are in the joined list.
        post.praiseFlag = true;
        const QString html = manager()->buildCard(post);
        QCOMPARE(html.contains(QStringLiteral("等</span>")), more);
        QCOMPARE(html.count(QStringLiteral("name='nickname_")), 20);
        QVERIFY(html.contains(QStringLiteral("P19</a>")));
        QVERIFY(!html.contains(QStringLiteral("P20</a>")));
        // My praise joins the list, the shown count stays.
        QVERIFY(html.contains(QStringLiteral("praise %1</span>").arg(count)));
    }

    // With room in the list my name is added after the others, taken from the signed-in user's
    // card and not from the post. The praise mark has the highlighted colour because the flag is
    // set.
    void praisedByMeComesLast()
    {
        DynamicResponseData post = basePost(QStringLiteral("0"));
        post.praises.append({0, QStringLiteral("p1@im"), QStringLiteral("P1"), QString()});
        post.countPraise = 1;
        post.praiseFlag = true;
        const QString html = manager()->buildCard(post);
        QVERIFY(html.contains(QStringLiteral("P1</a>、<a id='me@im'")));
        QVERIFY(html.contains(QStringLiteral(">Me</a>")));
        QVERIFY(html.contains(QStringLiteral("color:#fc7143")));
    }

    // The word "null" counts as no name. The roster has none for this user either, so the card is
    // requested, and building the post a second time must not send the request again.
    void namelessPraiserAskedOnce()
    {
        DynamicResponseData post = basePost(QStringLiteral("0"));
        post.praises.append({0, QStringLiteral("anon@im"), QStringLiteral("null"), QString()});
        post.countPraise = 1;
        manager()->buildCard(post);
        manager()->buildCard(post);
        QTRY_COMPARE_WITH_TIMEOUT(cardRequests(QStringLiteral("anon@im")), QStringList{"7 1"}, TestWait::scaled(10000));
        // Time for a second request to arrive, if there were one; the comparison above would
        // already be satisfied by the first.
        QTest::qWait(100);
        QCOMPARE(cardRequests(QStringLiteral("anon@im")), QStringList{"7 1"});
    }

    void hostilePostIsInert()
    {
        // Puts markup, quotes and a path with parent folders into the fields a post brings along,
        // and looks for each of them unescaped in the card.
        DynamicResponseData post = basePost(QStringLiteral("1"));
        post.nick = QStringLiteral("<img src=x onerror=alert(1)>");
        post.content = QStringLiteral("</a><script>alert(2)</script> see javascript:alert(3)");
        post.topic.topicId = QStringLiteral("t'1");
        post.topic.name = QStringLiteral("a\"b'c");
        post.topic.photoId = QStringLiteral("../../etc/passwd");
        post.address = QStringLiteral("<b>here</b>");
        const QString html = manager()->buildCard(post);
        QVERIFY(!html.contains(QStringLiteral("<img src=x")));
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("</a><script")));
        QVERIFY(!html.contains(QStringLiteral("a\"b")));
        QVERIFY(!html.contains(QStringLiteral("t'1")));
        QVERIFY(!html.contains(QStringLiteral("<b>here")));
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
        QVERIFY(html.contains(QStringLiteral("#a&quot;b&#39;c#")));
        // Any javascript address in a link fails, except javascript:void(0), which the pattern
        // lets through.
        QVERIFY(!html.contains(QRegularExpression(QStringLiteral("href=[\"']\\s*javascript:(?!void\\(0\\))"))));
        // The photo id names no file outside the cache: no download was asked for it.
        QTest::qWait(50);
        QVERIFY(m_double.requestsTo(kDownload).isEmpty());
    }

    // Values that look like placeholders must not be filled in themselves. Replacing one
    // placeholder after another over the whole card would turn this nick into 9001, so inserted
    // text may not be searched again.
    void placeholderInValueStaysText()
    {
        DynamicResponseData post = basePost(QStringLiteral("0"));
        post.nick = QStringLiteral("@STATUSID@");
        post.content = QStringLiteral("@UID@ and @ID@");
        const QString html = manager()->buildCard(post);
        QVERIFY(html.contains(QStringLiteral(">@STATUSID@</a>")));
        QVERIFY(html.contains(QStringLiteral(">@UID@ and @ID@</div>")));
    }

    void nullNickFromRoster()
    {
        // The nick "null" is replaced by the name from the data plugin. The post is shown on the
        // target page only, and the two blanks in the expected line stand for an empty error code.
        DynamicResponseData post = basePost(QStringLiteral("0"));
        post.nick = QStringLiteral("null");
        manager()->showFavoriteDynamic(post);
        QCOMPARE(m_page.calls, QStringList{"appendMessage 9001 1  0"});
        QVERIFY(m_page.lastHtml.contains(QStringLiteral(">Roster Bob</a>")));
        QVERIFY(m_shared.calls.isEmpty());
    }

    // ---- downloads ----

    void tenPicturesOnePerTick()
    {
        // With failing downloads a picture asks twice, first for the thumbnail and then for the
        // full size, which the totals below rely on.
        m_double.answerAt(kDownload, 404, QByteArray("{}"));
        DynamicResponseData post = basePost(QStringLiteral("0"));
        for (int i = 0; i < 10; ++i)
            post.pictureIds << QStringLiteral("pic%1").arg(i);
        const QString html = manager()->buildCard(post);
        QCOMPARE(html.count(QStringLiteral("./images/loading.gif")), 10);
        // A break follows each third picture: 10 / 3 = 3.
        QCOMPARE(html.count(QStringLiteral("<br>")), 3);
        QVERIFY(manager()->pictureTimer()->isActive());
        QCOMPARE(manager()->pictureQueue().size(), 10);
        // Building the card started the timer. From here it is fired by hand, so that one tick can
        // be matched with one request.
        manager()->pictureTimer()->stop();
        for (int i = 1; i <= 10; ++i) {
            tick(manager()->pictureTimer());
            // Waiting after each tick fixes the order of arrival, which allows the check that
            // pictures leave the queue in the order of the post.
            QTRY_COMPARE_WITH_TIMEOUT(downloads(QStringLiteral("true")).size(), i, TestWait::scaled(20000));
            QCOMPARE(downloads(QStringLiteral("true")).last().params.value(QStringLiteral("objectId")),
                     QStringLiteral("pic%1").arg(i - 1));
        }
        tick(manager()->pictureTimer());
        QVERIFY(manager()->pictureQueue().isEmpty());
        // Each failed thumbnail is retried once at full size.
        QTRY_COMPARE_WITH_TIMEOUT(downloads(QStringLiteral("false")).size(), 10, TestWait::scaled(20000));
        QTest::qWait(200);
        // Ten thumbnails and ten full pictures. The wait before it would reveal a third attempt,
        // and since nothing was loaded the page hears nothing.
        QCOMPARE(downloads().size(), 20);
        QVERIFY(m_page.calls.isEmpty());
    }

    // A post of 60,000 pictures: the grid holds what the page shows, and the waiting queue
    // holds what the cards show, each id in it once.
    void hugePictureListIsCut()
    {
        m_double.answerAt(kDownload, 404, QByteArray("{}"));
        const int shown = DynamicResponseData::kShownPictures;
        // buildCard() adds to the queue without clearing it. No event loop runs between the cards,
        // so the timer cannot take anything out and the sizes are exact.
        for (int post = 0; post < 4; ++post) {
            DynamicResponseData huge = basePost(QStringLiteral("0"));
            // post % 3 gives the fourth post the ids of the first, so the queue ends at three
            // times the shown number, not four.
            for (int i = 0; i < 60000; ++i)
                huge.pictureIds << QStringLiteral("p%1-%2").arg(post % 3).arg(i);
            const QString html = manager()->buildCard(huge);
            QCOMPARE(html.count(QStringLiteral("./images/loading.gif")), shown);
            QCOMPARE(html.count(QStringLiteral("<br>")), shown / 3);
            // The fourth post shows the first one's pictures again: they wait once.
            QCOMPARE(manager()->pictureQueue().size(), qMin(post + 1, 3) * shown);
        }
        const QStringList queue = manager()->pictureQueue();
        QCOMPARE(QSet<QString>(queue.begin(), queue.end()).size(), queue.size());
        // Drained, so that the next test starts with an empty queue.
        manager()->pictureTimer()->stop();
        // Each tick takes one picture out, so this ends; the requests it starts are awaited below.
        while (!manager()->pictureQueue().isEmpty())
            tick(manager()->pictureTimer());
        // Twice the queue, because each failed thumbnail is followed by a try at full size.
        QTRY_COMPARE_WITH_TIMEOUT(downloads().size(), 2 * queue.size(), TestWait::scaled(120000));
        // Each failed download is reported to the monitor: their uploads end too.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.logger()->uploadsInFlight(), 0, TestWait::scaled(120000));
    }

    // Posts opened one after another: the pictures of the post shown wait, each once, and
    // none of the posts it replaced; the queue goes with the page.
    void postsOpenedInARow_data()
    {
        QTest::addColumn<int>("posts");
        QTest::newRow("one post") << 1;
        QTest::newRow("eleven posts") << 11;
        QTest::newRow("forty posts") << 40;
    }

    // Unlike buildCard(), which lets the queue grow from card to card, showFavoriteDynamic()
    // replaces what was waiting. With forty posts of nine pictures the queue still holds nine.
    void postsOpenedInARow()
    {
        QFETCH(int, posts);
        // An ordinary post's nine pictures.
        const int shown = 9;
        QStringList last;
        for (int post = 0; post < posts; ++post) {
            DynamicResponseData card = basePost(QStringLiteral("0"));
            card.statusId = QStringLiteral("row%1").arg(post);
            last.clear();
            for (int i = 0; i < shown; ++i)
                last << QStringLiteral("row%1-%2").arg(post).arg(i);
            card.pictureIds = last;
            manager()->showFavoriteDynamic(card);
            // Keeps the timer from taking a picture before the queue is compared.
            manager()->pictureTimer()->stop();
        }
        // The shown post's pictures wait first; those of the posts left wait no more.
        QCOMPARE(manager()->pictureQueue(), last);
        QCOMPARE(m_page.calls.filter(QStringLiteral("appendMessage")).size(), posts);

        // Taking the page away also empties the queue. The page is set again because the later
        // tests need it.
        manager()->setTargetPage(nullptr);
        QVERIFY(manager()->pictureQueue().isEmpty());
        manager()->setTargetPage(&m_page);
    }

    void pictureGridSkipsEmptyEntries()
    {
        DynamicResponseData post = basePost(QStringLiteral("0"));
        // The break belongs to the third position of the list and not to the third picture: a4 is
        // the third image but the fourth entry, so there is none.
        post.pictureIds = QStringList{"a1", "a2", "", "a4"};
        const QString grid = manager()->pictureGridHtml(post.pictureIds);
        QCOMPARE(grid.count(QStringLiteral("<img ")), 3);
        QVERIFY(!grid.contains(QStringLiteral("<br>")));
        manager()->pictureTimer()->stop();
        // One tick for each of the three pictures; the empty entry was never queued. Each brings a
        // thumbnail and a full picture, hence six downloads and six page calls.
        for (int i = 0; i < 3; ++i)
            tick(manager()->pictureTimer());
        QTRY_COMPARE_WITH_TIMEOUT(downloads().size(), 6, TestWait::scaled(20000));
        // The full pictures still arriving would refresh the page during the next test.
        QTRY_COMPARE_WITH_TIMEOUT(m_page.calls.size(), 6, TestWait::scaled(20000));
    }

    void thumbnailThenSmallFullPicture_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain folder") << QStringLiteral("files/u100");
        // A folder name that contains .tmp must come through unchanged in the paths, although
        // downloads may use that ending themselves.
        QTest::newRow("folder holding x.tmp") << QStringLiteral("files/x.tmp/u100");
    }

    void thumbnailThenSmallFullPicture()
    {
        QFETCH(QString, folder);
        useDataFolder(folder);
        const QString dynamic = dataFolder() + QStringLiteral("/dynamic/");
        manager()->downloadPicture(QStringLiteral("small"), true);
        // The thumbnail's name is the full picture's name plus size, quality and the extension
        // once more. The id has no extension here, so .jpg is added first.
        const QString thumbnail = dynamic + QStringLiteral("small.jpg.256x256_100.jpg");
        const QString full = dynamic + QStringLiteral("small.jpg");
        // The thumbnail is shown as soon as it arrives. The full picture, 200x100 here, is small
        // enough to take its place and refreshes the page a second time.
        QTRY_COMPARE_WITH_TIMEOUT(m_page.calls.size(), 2, TestWait::scaled(20000));
        QCOMPARE(m_page.calls,
                 QStringList({"refreshPic small file:///" + thumbnail, "refreshPic small file:///" + full}));
        // The thumbnail is deleted once it has been replaced, which may happen after the page
        // call, so the check is repeated for a while.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(thumbnail), TestWait::scaled(20000));
        QVERIFY(QFile::exists(full));
        QVERIFY(m_shared.calls.isEmpty());
        useDataFolder(QStringLiteral("files/u100"));
    }

    void largeFullPictureKeepsThumbnail()
    {
        // 300 pixels of width exceed the limit, so the full picture is stored but the page stays
        // with the thumbnail, and the thumbnail's file must not be deleted.
        store(jpegBytes(300, 100));
        manager()->downloadPicture(QStringLiteral("large.png"), true);
        const QString thumbnail = dataFolder() + QStringLiteral("/dynamic/large.png.256x256_100.png");
        QTRY_COMPARE_WITH_TIMEOUT(downloads().size(), 2, TestWait::scaled(20000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + QStringLiteral("/dynamic/large.png")), TestWait::scaled(20000));
        // Leaves time for a second refresh, which must not come.
        QTest::qWait(200);
        QCOMPARE(m_page.calls, QStringList{"refreshPic large.png file:///" + thumbnail});
        QVERIFY(QFile::exists(thumbnail));
    }

    void originalPictureFromOutside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("small picture") << "small.png" << true;
        QTest::newRow("sound 300x300") << HostileHeads::sound() << false;
        QTest::newRow("8000x6400 PNG") << HostileHeads::big() << false;
        // Headers of small pictures: a damaged body or many frames are for the page to show.
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name))
                << name << (name == QLatin1String("frames.gif") || name == QLatin1String("truncated.png"));
    }

    // The original picture replaces the thumbnail only when it is smaller than 256 pixels
    // both ways: its header alone tells, through the allow-list. Nothing is decoded, no FIFO
    // is opened, memory stays bounded.
    void originalPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, refreshed);
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        QVERIFY(HostilePictures::write(dir.filePath(QStringLiteral("small.png")), HostilePictures::png(100, 80)));
        // Records which of these FIFOs get opened for reading. Opening one without a writer would
        // block the thread, so a type check must come before any open.
        FifoReaderWatch fifos(HostileHeads::fifos(dir.path()));
        HttpResponseData answer;
        answer.id = QStringLiteral("original1");
        answer.filePath = dir.filePath(name);
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            // The slot is called by name and directly, as if a download had just ended. A failed
            // check inside the lambda leaves only the lambda, and the checks after it still run.
            QVERIFY(QMetaObject::invokeMethod(manager(), "slot_downOriginalPicDone", Qt::DirectConnection,
                                              Q_ARG(HttpResponseData, answer)));
            // The header is read on a worker: the slot returns before its outcome.
            QVERIFY(m_page.calls.isEmpty());
            // Waiting for the pool only tells that the worker is done. Its result comes back to
            // this thread as a posted event, which the next line delivers.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::bound(5000)));
            QCoreApplication::sendPostedEvents();
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const QStringList expected{QStringLiteral("refreshPic original1 file:///") + dir.filePath(name)};
        // A refused picture causes no call at all, not even one that reports an error.
        QCOMPARE(m_page.calls, refreshed ? expected : QStringList());
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    void cardPicturesFromOutside_data() { HostileHeads::addRows(); }

    // A card's cached topic picture and its author's head come from outside: the card is
    // built with the stand-by pictures before their headers are read on a worker; what a
    // header lets in reaches the page afterwards, what it refuses never does (the page
    // decodes the picture itself). No FIFO is opened, memory stays bounded.
    void cardPicturesFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        // Two folders with the same set of files, so the head and the topic picture are
        // independent of each other.
        QTemporaryDir heads;
        QTemporaryDir topics;
        QVERIFY(HostileHeads::make(heads.path()) && HostileHeads::make(topics.path()));
        // The topic's photo id with .jpg in the dynamic folder, so the card finds this file as its
        // cached picture.
        const QString topicFile = dataFolder() + QStringLiteral("/dynamic/outside-topic.jpg");
        QDir().mkpath(dataFolder() + QStringLiteral("/dynamic"));
        QVERIFY(HostilePictures::place(topics.path(), name, topicFile));
        // The topic file itself is watched too, since the entry placed there may be one of the
        // FIFOs.
        FifoReaderWatch fifos(HostileHeads::fifos(heads.path())
                              << topicFile << HostilePictures::svgFifoTarget(topics.path()));
        UserInfoData me = MainEventProcess::getUserInfoData();
        const UserInfoData before = me;
        me.card.photoPath = heads.filePath(name);
        m_double.context().setUserInfoData(me);
        // User data and topic file are put back even if a check fails, because later tests use the
        // same context and folder.
        const auto restore = qScopeGuard([&] {
            m_double.context().setUserInfoData(before);
            QFile::remove(topicFile);
        });

        DynamicResponseData post = basePost(QStringLiteral("1"));
        // With my own uid the head comes from photoPath set above.
        post.uid = kMe;
        post.topic = {QStringLiteral("t01"), QStringLiteral("Trip"), QStringLiteral("desc"),
                      QStringLiteral("outside-topic"), QStringLiteral("12")};
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            const QString html = manager()->buildCard(post);
            // Neither header is read yet: the card holds the stand-by pictures only.
            QVERIFY(m_page.calls.isEmpty());
            QVERIFY(html.contains(QStringLiteral("head_icon_hot_topic.png")));
            QVERIFY(html.contains(QStringLiteral("FriendDetail/defaultHead.png")));
            QVERIFY(!html.contains(QStringLiteral("outside-topic.jpg")));
            // Not only the default picture's name but its full URL is expected on the head's own
            // tag, so the path from outside cannot have been used.
            QVERIFY(html.contains(QStringLiteral("head_") + kMe + QStringLiteral("\" src=\"")
                                  + CommonFun::getFileUrl(QFileInfo(QCoreApplication::applicationDirPath()
                                                                    + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png"))
                                                              .absoluteFilePath())));
            QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::bound(10000)));
            QCoreApplication::sendPostedEvents();
        });
        // The row with the very large picture is left out of the memory check.
        if (name != HostileHeads::big())
            QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        // A sound header over a damaged body, or many frames, passes; the page fails at the decode.
        const bool letIn = red || name == QLatin1String("truncated.png") || name == QLatin1String("frames.gif");
        QStringList expected;
        if (letIn)
            expected << QStringLiteral("updatePhoto outside-topic.jpg ") + CommonFun::getFileUrl(topicFile)
                     << QStringLiteral("refreshHead ") + kMe + QLatin1Char(' ')
                            + CommonFun::getFileUrl(heads.filePath(name));
        QStringList calls = m_page.calls;
        // Topic and head are read independently of each other and may finish in either order, so
        // both lists are sorted before comparing.
        calls.sort();
        expected.sort();
        QCOMPARE(calls, expected);
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    // Cards of one author built while the head's header is read cost one read: the head
    // reaches the page once; and the caller learns that it follows.
    void oneHeadReadForManyCards()
    {
        QTemporaryDir heads;
        QVERIFY(HostileHeads::make(heads.path()));
        UserInfoData me = MainEventProcess::getUserInfoData();
        const UserInfoData before = me;
        me.card.photoPath = heads.filePath(HostileHeads::sound());
        m_double.context().setUserInfoData(me);
        const auto restore = qScopeGuard([&] { m_double.context().setUserInfoData(before); });
        DynamicResponseData post = basePost(QStringLiteral("1"));
        post.uid = kMe;
        // No events are handled between the cards, so the result of the first read is not
        // delivered yet and the later cards find it still under way.
        for (int card = 0; card < 5; ++card)
            manager()->buildCard(post);
        // Set when the returned URL is only the stand-by picture and the real head will reach the
        // page later.
        bool later = false;
        manager()->getHeadImageUrl(kMe, &later);
        QVERIFY(later);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::bound(10000)));
        QCoreApplication::sendPostedEvents();
        const QStringList head{QStringLiteral("refreshHead ") + kMe + QLatin1Char(' ')
                               + CommonFun::getFileUrl(heads.filePath(HostileHeads::sound()))};
        QCOMPARE(m_page.calls, head);
    }

    void topicAvatarAndAuthority()
    {
        // The file is named after the second argument, the photo id; the page is told this file
        // name and not the topic's id.
        manager()->downloadTopicAvatar(QStringLiteral("t9"), QStringLiteral("face"));
        const QString path = dataFolder() + QStringLiteral("/dynamic/face.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(m_page.calls.size(), 1, TestWait::scaled(20000));
        QCOMPARE(m_page.calls.first(), QStringLiteral("updatePhoto face.jpg ") + CommonFun::getFileUrl(path));
        QCOMPARE(downloads().first().params.value(QStringLiteral("objectId")), QStringLiteral("face"));
        // Present now: no second download.
        manager()->downloadTopicAvatar(QStringLiteral("t9"), QStringLiteral("face"));
        // The signal reaches the manager directly, so the page has its call by the next line.
        emit HttpMgr::instance()->signal_UserAuthorityError(QStringLiteral("490"));
        QCOMPARE(m_page.calls.last(), QStringLiteral("showNoAuthorityTip 490"));
        // Still one: the repeated request found the file in place and sent nothing.
        QCOMPARE(downloads().size(), 1);
    }

    void videoPreviewAndFile()
    {
        m_double.answerAt(kDownload, 404, QByteArray("{}"));
        const QString folder = dataFolder() + QStringLiteral("/VideoMsgRec/");
        QDir().mkpath(folder);
        // A failed download that left a file still refreshes the poster.
        QFile left(folder + QStringLiteral("pv.jpg"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QFile::remove(folder + QStringLiteral("pv.jpg"));
        // The ids carry an extension, but the object asked for is named without it: pv for the
        // poster and vid for the video.
        DynamicResponseData post = basePost(QStringLiteral("3"));
        post.video.id = QStringLiteral("vid.mp4");
        post.video.n = QStringLiteral("vid.mp4");
        post.video.pid = QStringLiteral("pv.jpg");
        post.video.pn = QStringLiteral("pv.jpg");
        manager()->buildCard(post);
        // One request for the poster and one for the video; unlike the pictures of a post, a
        // failed one is not tried again in another size.
        QTRY_COMPARE_WITH_TIMEOUT(downloads().size(), 2, TestWait::scaled(20000));
        QStringList objects;
        for (const LoopbackRequest& request : downloads())
            objects << request.params.value(QStringLiteral("objectId"));
        objects.sort();
        QCOMPARE(objects, QStringList({"pv", "vid"}));
        QTest::qWait(200);
        QVERIFY(m_page.calls.isEmpty());

        // Brings the redirect back, so that the same poster now succeeds and the page is told its
        // id and path.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        manager()->downloadMediaFile(QStringLiteral("pv"), folder + QStringLiteral("pv.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(m_page.calls.size(), 1, TestWait::scaled(20000));
        QCOMPARE(m_page.calls.first(), QStringLiteral("updateVedioImg pv ") + folder + QStringLiteral("pv.jpg"));
        // Outside the video folder nothing is fetched.
        manager()->downloadMediaFile(QStringLiteral("x"), dataFolder() + QStringLiteral("/other.jpg"));
        // This path begins with the video folder but leaves it again through the parent step, so
        // comparing only its beginning would let it in.
        manager()->downloadMediaFile(QStringLiteral("x"), folder + QStringLiteral("../other.jpg"));
        QTest::qWait(200);
        // Two from the card and one for the poster; the two paths outside added none.
        QCOMPARE(downloads().size(), 3);
    }

    void headImageCardQueue()
    {
        manager()->cardTimer()->stop();
        // Earlier cards may have left users in this queue, and the comparison below expects a
        // single entry.
        while (!manager()->cardQueue().isEmpty())
            tick(manager()->cardTimer());
        // The default head is returned at once, while the user is queued so that the card can be
        // requested later. Asking again does not add a second entry.
        const QString url = manager()->getHeadImageUrl(QStringLiteral("stranger@im"));
        QVERIFY(url.endsWith(QStringLiteral("/Resources/images/FriendDetail/defaultHead.png")));
        manager()->getHeadImageUrl(QStringLiteral("stranger@im"));
        QCOMPARE(manager()->cardQueue(), QStringList{"stranger@im"});
        QVERIFY(manager()->cardTimer()->isActive());
        manager()->cardTimer()->stop();
        // The first tick takes the user out and sends the request, the second finds the queue
        // empty; neither may start the timer again.
        tick(manager()->cardTimer());
        tick(manager()->cardTimer());
        QVERIFY(!manager()->cardTimer()->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(cardRequests(QStringLiteral("stranger@im")), QStringList{"7 1"}, TestWait::scaled(10000));
        // The card has been asked for already, so the user is not queued a second time.
        manager()->getHeadImageUrl(QStringLiteral("stranger@im"));
        QVERIFY(manager()->cardQueue().isEmpty());
        // My own head never queues.
        manager()->getHeadImageUrl(kMe);
        QVERIFY(manager()->cardQueue().isEmpty());
    }
};

// Defines a main() of its own, so this source is built as a separate test program.
QTEST_MAIN(TestFavoriteDynamic)
#include "tst_favoritedynamic.moc"
