/*
 * Feeds stored message bodies to FavoriteChatDataMgr and compares the page HTML, the alternate
 * HTML, the summary and the display fields that end up in the MessageData. The cases go through a
 * helper that fills a message, runs one of two conversions on it in place and hands it back. A new
 * ConvertFixture for each test supplies settings, skin and picture folder, while the plugin bench
 * is loaded once and answers the summary query. The last two test pairs give such bodies to
 * TextPieces and check that the pieces rebuild the page made in one go and are cut only where a
 * face code starts.
 */
#include "ConvertFixture.h"
#include "FavoriteBench.h"

#include "appcore/MainEventProcess.h"
#include "constants/OutsideBounds.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "records/MessageBody.h"
#include "records/MessageData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace Fields = FavoriteMessageFields;

namespace {

// Flattens the map so that one text column can hold the expected value. QMap iterates in key
// order, so the result does not depend on insertion order: F1 mapped to burn_p1.jpg gives
// "F1=burn_p1.jpg", two entries are joined by a semicolon, and an empty map gives an empty text.
QString mapText(const QMap<QString, QString>& map)
{
    QStringList entries;
    for (auto it = map.begin(); it != map.end(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value();
    return entries.join(QLatin1Char(';'));
}

} // namespace

// Stored favorite bodies turned into page HTML, summaries and display fields, with the
// chat UI plugin answering the summary query.
class TestFavoriteConvert : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConvertFixture> m_fx;
    // Loaded once in initTestCase() and kept for the whole run, unlike the fixture above it, which
    // is built and destroyed around each test row.
    FavoriteBench m_bench;
    // Texts the summary query carried, in the order they came. The handler appends and init()
    // empties it, so a row sees only its own queries.
    QStringList m_summaryAsked;

    // A saved text of bob's as the pieces read it: its body and kind, nothing converted.
    static MessageData savedText(int type, const QString& content, int chatType,
                                 const QString& sender = QStringLiteral("bob"))
    {
        MessageData message;
        Fields::messageType(message) = type;
        message.fromJid = sender;
        message.content = content;
        message.chatType = chatType;
        return message;
    }

    // Fills a message and converts it in place, so the returned copy holds both the inputs and the
    // results. The chat type matters to the outcome: 3 is a group, where mentions become links and
    // summaries start with the sender's nick, and the default 2 is a chat outside groups.
    MessageData convert(int type, const QString& content, const QString& sender = QStringLiteral("bob"),
                        int chatType = 2, bool burn = false, bool forward = false)
    {
        MessageData message = savedText(type, content, chatType, sender);
        // Needed by the group rows, whose summaries read "Bob：摘要", and by the location link, which
        // carries the nick as its title.
        message.senderNick = QStringLiteral("Bob");
        message.burnAfterReading = burn;
        if (forward)
            FavoriteChatDataMgr::instance()->convertMessageForForward(message);
        else
            FavoriteChatDataMgr::instance()->convertMessage(message);
        return message;
    }

    // Placeholders of the expected texts: @FAV@ the favorites picture folder, @REL@ its
    // relative form, @EMO@ the folder of packet "pk1", @S@ the sticker side.
    QString expand(QString text) const
    {
        // The folders are known only while a fixture exists. Qt Test runs a _data function before
        // init(), when m_fx is null, so the rows carry placeholders and the real paths go in at
        // the comparison.
        text.replace(QLatin1String("@FAV@"), m_fx->pictureFolder());
        // Only the folder part is wanted here; in the expected text the picture name follows the
        // placeholder directly.
        text.replace(QLatin1String("@REL@"), CommonFun::getPicFavoriteRelativePath(QString()));
        text.replace(QLatin1String("@EMO@"), CommonFun::getDesignEmotionDir(QStringLiteral("pk1")));
        // CSS pixels: the browser zoom scales the page.
        text.replace(QLatin1String("@S@"), QStringLiteral("120"));
        return text;
    }

private slots:
    void initTestCase()
    {
        // Stands in for the chat UI plugin: it reads the single string of the payload, notes it
        // and answers with one fixed word. A summary holding that word therefore shows that the
        // plugin's answer was used and not a text cut from the body.
        m_bench.answers.handlers.insert(MainEventProcess::EVT_BRELINVIEW_4260, [this](BaseEvent* event) {
            QDataStream in(event->payload);
            QString text;
            in >> text;
            m_summaryAsked << text;
            return answerOf(QStringLiteral("摘要"));
        });
        // A failure here stops the run before the first test, since Qt Test skips the test
        // functions when initTestCase() fails.
        QVERIFY(m_bench.load({QStringLiteral("BrelinView")}));
    }

    // Runs before each data row, not just once per function. The new fixture drops the skin and
    // font settings of the row before, and the emptied log lets convert() expect exactly one
    // summary query.
    void init()
    {
        m_fx = std::make_unique<ConvertFixture>();
        m_summaryAsked.clear();
    }

    // Ends the fixture with its row, so none is alive while the next _data function runs.
    void cleanup() { m_fx.reset(); }

    // One row is a stored body plus what it must become. An empty alternate means that the
    // alternate HTML must be empty, whereas "=" asks for the same text as the content.
    void convert_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("chatType");
        QTest::addColumn<bool>("burn");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("alternate"); // "=" the same as content
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mentionsMe");
        // Picture names joined by commas in the order shown, as in "r1.png,r2.png"; a name appears
        // here even when its file id is already in the map.
        QTest::addColumn<QString>("names");
        // File id to picture name in the form mapText() writes.
        QTest::addColumn<QString>("map");

        // Browsers collapse a run of blanks, so both blanks of the pair become &nbsp;. A single
        // blank stays as it is, as the mention rows show.
        QTest::newRow("blank pair") << 1 << "bob" << 2 << false << "ThemeBlue" << "hello  world"
                                    << "<p><span>hello&nbsp;&nbsp;world</span></p>\n"
                                    << "=" << "摘要" << 0 << false << "" << "";
        // Each line is a paragraph of its own, and the empty one between a and b holds a <br/> so
        // that it keeps its height on the page.
        QTest::newRow("empty middle line")
            << 1 << "bob" << 2 << false << "ThemeBlue" << "a\n\nb"
            << "<p><span>a</span></p>\n<p><br/></p>\n<p><span>b</span></p>\n" << "=" << "摘要" << 0 << false << ""
            << "";
        QTest::newRow("own default font, no style") << 1 << "me" << 2 << false << "ThemeBlue" << "mine"
                                                    << "<p><span>mine</span></p>\n" << "=" << "摘要" << 0 << false
                                                    << "" << "";
        // The style is put together from the body's own keys: ff, fs, cl, fw and td. Each part
        // begins with a blank, hence the one after the opening quote. The value "0" for fw yields
        // weight 600, so it must not be read as "off".
        QTest::newRow("font body, fw 0 is bold")
            << 2 << "bob" << 2 << false << "ThemeBlue"
            << "{\"t\":\"x\",\"ff\":\"Arial\",\"fs\":\"12\",\"cl\":\"#112233\",\"fw\":\"0\",\"td\":\"1\"}"
            << "<p><span style=\" font-family:'Arial'; font-size:12px; color:#112233; font-weight:600;"
               " text-decoration: underline;\">x</span></p>\n"
            << "=" << "摘要" << 0 << false << "" << "";
        // For all and me the shown name is the converter's own wording, not the x or Me of the
        // token, and the link gets the class and the skin's highlight colour. A mention without an
        // id turns into plain "@Ann", and another member's link stays black and has no class.
        // Either of the first two sets mentionsMe.
        QTest::newRow("three mention kinds in a group")
            << 1 << "bob" << 3 << false << "ThemeBlue" << "{{@all|x}} {{@|Ann}} {{@me|Me}} {{@u9|Zed}}"
            << "<p><span><a href='metion://urllink//all' class='MENTIONCLASS' style='color:#1E90FF'>@全体成员 </a>"
               " @Ann <a href='metion://urllink//me' class='MENTIONCLASS' style='color:#1E90FF'>@我自己 </a>"
               " <a href='metion://urllink//u9' style='color:#000000'>@Zed </a></span></p>\n"
            << "=" << "Bob：摘要" << 0 << true << "" << "";
        // convert() passes the same #1E90FF to setSkin() for this row too, yet the link comes out
        // in #F8A00D: the grey skin's highlight wins over the given colour.
        QTest::newRow("grey skin highlight")
            << 1 << "bob" << 3 << false << "ThemeGrey" << "{{@all|x}}"
            << "<p><span><a href='metion://urllink//all' class='MENTIONCLASS' style='color:#F8A00D'>@全体成员 </a>"
               "</span></p>\n"
            << "=" << "Bob：摘要" << 0 << true << "" << "";
        // Same body as the row before but chat type 2: the token is left as text and mentionsMe
        // stays false although it names all.
        QTest::newRow("mentions stay markup outside groups")
            << 1 << "bob" << 2 << false << "ThemeBlue" << "{{@all|x}}" << "<p><span>{{@all|x}}</span></p>\n"
            << "=" << "摘要" << 0 << false << "" << "";
        // The burn flag puts "burn_" before the name in the content, the alternate, the name list
        // and the map alike, while the file id stays F1. The summary becomes a fixed notice
        // instead of "[pic]".
        QTest::newRow("burn prefix")
            << 3 << "bob" << 2 << true << "ThemeBlue" << "{\"id\":\"p1.jpg\",\"fid\":\"F1\",\"sz\":10,\"tp\":0}"
            << "<img src=\"file://@FAV@burn_p1.jpg\" name=\"burn_p1.jpg\" fileid=\"F1\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
            << "<img src=\"@REL@burn_p1.jpg\" name=\"burn_p1.jpg\" fileid=\"F1\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
            << "[阅后即焚消息]" << 0 << false << "burn_p1.jpg" << "F1=burn_p1.jpg";
        // A stored name that already starts with the prefix is taken as it is, so p2.jpg does not
        // turn into burn_burn_p2.jpg.
        QTest::newRow("burn prefix once")
            << 3 << "bob" << 2 << true << "ThemeBlue" << "{\"id\":\"burn_p2.jpg\",\"fid\":\"F2\",\"tp\":0}"
            << "<img src=\"file://@FAV@burn_p2.jpg\" name=\"burn_p2.jpg\" fileid=\"F2\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
            << "<img src=\"@REL@burn_p2.jpg\" name=\"burn_p2.jpg\" fileid=\"F2\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
            << "[阅后即焚消息]" << 0 << false << "burn_p2.jpg" << "F2=burn_p2.jpg";
        // Outside a burn message a picture's summary is "[pic]", and the group adds the nick
        // before it; the plugin's word does not show up here.
        QTest::newRow("picture from a group member")
            << 3 << "bob" << 3 << false << "ThemeBlue" << "{\"id\":\"g.png\",\"fid\":\"G\",\"tp\":0}"
            << "<img src=\"file://@FAV@g.png\" name=\"g.png\" fileid=\"G\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
            << "<img src=\"@REL@g.png\" name=\"g.png\" fileid=\"G\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
            << "Bob：[pic]" << 0 << false << "g.png" << "G=g.png";
        // Markers take pictures in order. The first gets q.png, the second finds none left and
        // disappears, and the texts b and c on either side of it both stay, each in its own span.
        QTest::newRow("two markers, one picture, all text kept")
            << 4 << "bob" << 2 << false << "ThemeBlue" << "{\"t\":\"a{@img}b{@img}c\",\"img\":[{\"id\":\"q.png\",\"fid\":\"Q\"}]}"
            << "<span>a</span><img src=\"file://@FAV@q.png\" name=\"q.png\" fileid=\"Q\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
               "<span>b</span><span>c</span>"
            << "<span>a</span><img src=\"@REL@q.png\" name=\"q.png\" fileid=\"Q\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
               "<span>b</span><span>c</span>"
            << "摘要" << 0 << false << "q.png" << "Q=q.png";
        // Both pictures are shown and both names are listed, but the map is keyed by file id and
        // keeps the first: R leads to r1.png, and r2.png does not replace it.
        QTest::newRow("same file id twice, one map entry")
            << 4 << "bob" << 2 << false << "ThemeBlue"
            << "{\"t\":\"{@img}{@img}\",\"img\":[{\"id\":\"r1.png\",\"fid\":\"R\"},{\"id\":\"r2.png\",\"fid\":\"R\"}]}"
            << "<img src=\"file://@FAV@r1.png\" name=\"r1.png\" fileid=\"R\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
               "<img src=\"file://@FAV@r2.png\" name=\"r2.png\" fileid=\"R\" subdir=\"\""
               " onload=\"javascript:resizeImg(this);\" onerror=\"javascript:replaceErrImg(this);\"/>"
            << "<img src=\"@REL@r1.png\" name=\"r1.png\" fileid=\"R\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
               "<img src=\"@REL@r2.png\" name=\"r2.png\" fileid=\"R\""
               " onload=\"javascript:resizeImg(this);\" onerror = \"javascript:replaceErrImg(this);\"/>"
            << "摘要" << 0 << false << "r1.png,r2.png" << "R=r1.png";
        // With tp 3 and a packet id the path leads into the packet's folder instead of the
        // favorites folder. The tag then has a fixed square size, and the alternate form differs
        // by its nodown mark.
        QTest::newRow("missing packet sticker")
            << 3 << "bob" << 2 << false << "ThemeBlue" << "{\"id\":\"s.gif\",\"fid\":\"S\",\"sz\":7,\"tp\":3,\"pkid\":\"pk1\"}"
            << "<img src=\"file://@EMO@s.gif\" name=\"s.gif\" fileid=\"S\" sequence=\"\" onload=\"javascript:ImgInit(this);\""
               " onerror=\"javascript:replaceErrImg(this);\" width=\"@S@px\" height=\"@S@px\" size=\"7\"/>"
            << "<img src=\"file://@EMO@s.gif\" name=\"s.gif\" fileid=\"S\" sequence=\"\" nodown=\"1\""
               " onload=\"javascript:ImgInit(this);\" onerror = \"javascript:replaceErrImg(this);\""
               " width=\"@S@px\" height=\"@S@px\" size=\"7\"/>"
            << "[pic]" << 0 << false << "s.gif" << "S=s.gif";
        // A location keeps its JSON as content and has no alternate HTML; the display kind tells
        // the page what it is.
        QTest::newRow("location of map type 2") << 12 << "bob" << 2 << false << "ThemeBlue"
                                                << "{\"la\":31.5,\"lo\":121.25,\"ad\":\"here\",\"mapType\":2}"
                                                << "{\"la\":31.5,\"lo\":121.25,\"ad\":\"here\",\"mapType\":2}" << ""
                                                << "[personlocation]" << 2 << false << "" << "";
        // An unknown type leaves the body untouched and ends in kind 43, the same kind that a
        // refused notice gets in displayFields().
        QTest::newRow("unknown type") << 99 << "bob" << 2 << false << "ThemeBlue" << "x" << "x" << ""
                                      << "unsupportedMessage" << 43 << false << "" << "";
    }

    // This slot takes no arguments, so the call with arguments below reaches the helper of the
    // same name.
    void convert()
    {
        QFETCH(int, type);
        QFETCH(QString, sender);
        QFETCH(int, chatType);
        QFETCH(bool, burn);
        QFETCH(QString, skin);
        QFETCH(QString, body);
        QFETCH(QString, content);
        QFETCH(QString, alternate);
        QFETCH(QString, summary);
        QFETCH(int, kind);
        QFETCH(bool, mentionsMe);
        QFETCH(QString, names);
        QFETCH(QString, map);
        // Set before the conversion, because the mention colour is written into the HTML while it
        // is made.
        m_fx->setSkin(skin, QStringLiteral("#1E90FF"));
        MessageData message = convert(type, body, sender, chatType, burn);
        QCOMPARE(message.content, expand(content));
        QCOMPARE(Fields::alternateHtml(message), alternate == QLatin1String("=") ? expand(content) : expand(alternate));
        QCOMPARE(message.summaryText, summary);
        QCOMPARE(Fields::displayKind(message), kind);
        QCOMPARE(Fields::mentionsMe(message), mentionsMe);
        QCOMPARE(Fields::pictureNames(message), names);
        QCOMPARE(mapText(Fields::pictureMap(message)), map);
        // Three outcomes in this order: my own messages have their colour whatever the chat, other
        // senders in a group get none, and other senders elsewhere get the second colour.
        QCOMPARE(message.nameColor, sender == QLatin1String("me") ? QStringLiteral("#368760")
                                    : chatType == 3               ? QString()
                                                                  : QStringLiteral("#446B87"));
        // These three kinds ask the plugin exactly once, and the query carries the finished page
        // HTML, not the stored body.
        if (type == 1 || type == 2 || type == 4)
            QCOMPARE(m_summaryAsked, QStringList({message.content}));
    }

    // Fields of the other kinds, and the forward conversion's refusal of notices.
    void displayFields()
    {
        // Coordinates are written with six decimals, so 31.5 becomes "31.500000", and the link
        // repeats these texts. The blank in the address must be percent-encoded there.
        MessageData location = convert(12, "{\"la\":31.5,\"lo\":121.25,\"ad\":\"a b\",\"mapType\":0}");
        QCOMPARE(location.latitudeText, QStringLiteral("31.500000"));
        QCOMPARE(location.longitudeText, QStringLiteral("121.250000"));
        QVERIFY(location.mapLink.startsWith(QLatin1String("web://urllink//")));
        QVERIFY(location.mapLink.contains(QLatin1String("location=31.500000,121.250000&title=Bob")));
        QVERIFY(location.mapLink.endsWith(QLatin1String("content=a%20b&output=html")));

        // The one id fills both file id fields, and the size remains a plain byte count, "2048",
        // not a rounded text.
        MessageData cloud = convert(23, "{\"id\":\"c1\",\"n\":\"plan.doc\",\"sz\":2048}");
        QCOMPARE(QStringList({cloud.fileId, cloud.cloudFileId, cloud.fileName, cloud.fileSizeText, cloud.summaryText}),
                 QStringList({"c1", "c1", "plan.doc", "2048", "[cloudFile]"}));
        QCOMPARE(Fields::displayKind(cloud), 14);

        // The summary depends on who sent the notice: from bob it names the file, from me it is
        // empty. The comparison stops at the opening bracket, so the size text after it is left
        // open.
        MessageData received = convert(25, "{\"fid\":\"r1\",\"n\":\"a.txt\",\"sz\":10}");
        QCOMPARE(Fields::fileStatus(received), QStringLiteral("0"));
        QVERIFY(received.summaryText.startsWith(QLatin1String("otherGetYourFileSuccess:\"a.txt\"(")));
        QCOMPARE(convert(25, "{\"fid\":\"r1\",\"n\":\"a.txt\",\"sz\":10}", QStringLiteral("me")).summaryText, QString());

        MessageData video = convert(13, "{\"id\":\"v1\",\"n\":\"../v.mp4\",\"sz\":5,\"du\":3,\"ro\":90,\"pid\":\"p1\",\"pn\":\"v.jpg\"}");
        // A server name is reduced to a plain file name.
        QCOMPARE(video.mediaLocalPath, m_fx->settings.m_strUserDataDir + QStringLiteral("/VideoMsgRec/v.mp4"));
        // The preview file is named after pn, so it is v.jpg; the id in pid plays no part in the
        // path.
        QCOMPARE(video.previewLocalPath, m_fx->settings.m_strUserDataDir + QStringLiteral("/VideoMsgRec/v.jpg"));
        QCOMPARE(video.videoRotation, QStringLiteral("90"));

        MessageData vote = convert(33, "{\"uid\":\"u1\",\"n\":\"desc\",\"vid\":\"v9\",\"t\":\"Lunch\",\"sm\":true}");
        QCOMPARE(QStringList({vote.vote.uid, vote.vote.vid, vote.vote.title}), QStringList({"u1", "v9", "Lunch"}));
        QCOMPARE(vote.summaryText, QStringLiteral("[vote]"));

        // The last argument selects the forward conversion, which turns a notice down and gives it
        // the kind and summary of an unknown type.
        MessageData notice = convert(5, "{\"t\":\"Notice title\"}", QStringLiteral("bob"), 2, false, true);
        QCOMPARE(Fields::displayKind(notice), 43);
        QCOMPARE(notice.summaryText, QStringLiteral("unsupportedMessage"));
    }

    // Outside values come out escaped and confined.
    void hostileBody()
    {
        // The picture name is refused here, not shortened as the video name above is: src is left
        // empty and the map gets no entry. The file id is kept but escaped, so its quote cannot
        // end the attribute.
        MessageData picture = convert(3, "{\"id\":\"../x\",\"fid\":\"F\\\"><script>\",\"tp\":0}");
        QVERIFY(!picture.content.contains(QLatin1String("<script")));
        QVERIFY(picture.content.contains(QLatin1String("fileid=\"F&quot;&gt;&lt;script&gt;\"")));
        QVERIFY(picture.content.startsWith(QLatin1String("<img src=\"\" ")));
        QVERIFY(Fields::pictureMap(picture).isEmpty());

        // Each of the three font values holds a character that would end the declaration or the
        // attribute. All three are dropped, which leaves a span without any style, and the text
        // itself is still escaped.
        MessageData font = convert(2, "{\"t\":\"<b>x</b>\",\"ff\":\"x';}body{\",\"fs\":\"1;x\",\"cl\":\"red;}\"}");
        QCOMPARE(font.content, QStringLiteral("<p><span>&lt;b&gt;x&lt;/b&gt;</span></p>\n"));

        // The link's attributes stand in single quotes, so a single quote in the id has to become
        // &#39;. QString::toHtmlEscaped() does not do that by itself, which is why both the id and
        // the name contain one.
        MessageData mention = convert(1, "{{@u'9|a'b\"<script>}}", QStringLiteral("bob"), 3);
        QVERIFY(!mention.content.contains(QLatin1String("<script")));
        QCOMPARE(mention.content,
                 QStringLiteral("<p><span><a href='metion://urllink//u&#39;9' style='color:#000000'>"
                                "@a&#39;b&quot;&lt;script&gt; </a></span></p>\n"));
    }

    // Only settings that differ from the defaults add a part to the style. The first row has the
    // default values and expects an empty style.
    void ownChatFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("style");
        QTest::newRow("defaults") << "微软雅黑" << 14.0 << QColor(Qt::black) << false << "";
        // The fraction is cut off, not rounded: 16.7 gives 16px.
        QTest::newRow("all set") << "Arial" << 16.7 << QColor(Qt::red) << true
                                 << "font-family:'Arial'; font-size:16px; color:#ff0000; font-weight:600;";
        // A size of zero falls back to 12px, and a family name of 51 characters is left out. The
        // blank in front belongs to the size part, which otherwise follows the family.
        QTest::newRow("no size, long family") << QString(51, QLatin1Char('f')) << 0.0 << QColor(Qt::black) << false
                                              << " font-size:12px;";
        // A quote in the family would close the quoted name early, so the family is left out
        // altogether.
        QTest::newRow("family that would end the style") << "a';x" << 14.0 << QColor(Qt::black) << false << "";
    }

    void ownChatFont()
    {
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        QFETCH(QString, style);
        // ownChatFontStyle() takes no arguments and reads these settings, so they must be in place
        // before the call; the next row starts from a new fixture.
        m_fx->settings.m_strChatFontFamily = family;
        m_fx->settings.m_dChatFontSize = size;
        m_fx->settings.m_chatFontColor = colour;
        m_fx->settings.m_bChatFontBold = bold;
        QCOMPARE(FavoriteChatDataMgr::ownChatFontStyle(), style);
    }

    // An opened text converted a piece at a time: joined as the page joins them (a piece that
    // goes on with the last line drops that line's close and its own reopening), the pieces
    // are the page made in one go; each piece converts and places at most its bound.
    void piecesMakeTheWholePage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("chatType");
        // One repetition holds a double blank, a mention with a blank in its name, a link, two
        // face codes back to back, an empty line, two picture markers and raw markup. It ends in a
        // blank, so the place of a cut moves through these cases as the text repeats.
        const QString mixed = QStringLiteral("words  and {{@u1|Ann Lee}} see www.a.example/x?y=1&z /:)/:) 收藏 "
                                             "\n\n{@img}tail {{@me|Me}}{@img}<b>&\"x\" ");
        QTest::newRow("plain, mixed lines") << 1 << mixed.repeated(200) << 0 << 3;
        QTest::newRow("plain, one long line") << 1 << QStringLiteral("saved words 收藏 ").repeated(3000) << 0 << 2;
        // 15 characters 9000 times make 135,000, more than an opened text keeps, so both ways of
        // converting have to stop at the same character.
        QTest::newRow("plain, past the kept characters")
            << 1 << QStringLiteral("saved words 收藏 ").repeated(9000) << 0 << 2;
        QTest::newRow("plain, face codes only") << 1 << QStringLiteral("/:)").repeated(9000) << 0 << 2;
        QTest::newRow("plain, mentions with blanks") << 1 << QStringLiteral("{{@u1|Ann Lee}}").repeated(2000) << 0 << 3;
        QTest::newRow("plain, blank runs") << 1 << QStringLiteral("a   b    ").repeated(3000) << 0 << 2;
        QTest::newRow("font text, mixed") << 2 << mixed.repeated(100) << 0 << 3;
        // Each repetition has two markers, so 300 markers share 150 pictures and the later ones
        // find none.
        QTest::newRow("rich, pictures among the text") << 4 << mixed.repeated(150) << 150 << 3;
        QTest::newRow("rich, marks first") << 4 << QStringLiteral("{@img}").repeated(3000) + mixed.repeated(50) << 200 << 3;
        // Three markers and nine pictures: the six left over must be treated alike by the pieces
        // and by the whole conversion.
        QTest::newRow("rich, more pictures than marks") << 4 << QStringLiteral("a {@img} b ").repeated(3) << 9 << 2;
        QTest::newRow("rich, short") << 4 << QStringLiteral("明天 {@img} see you") << 1 << 2;
        QTest::newRow("rich, four marks last and a picture after")
            << 4 << QStringLiteral("a {@img} b {@img}{@img}{@img}") << 6 << 2;
        QTest::newRow("plain, markup without blanks") << 1 << QStringLiteral("<div>").repeated(600) << 0 << 2;
        // 330 times 3 characters put the 15 characters of the link and its closing quote at 990 to
        // 1004, with no blank before them where a cut could go.
        QTest::newRow("plain, a link at the piece's end without blanks")
            << 1 << QStringLiteral("<i>").repeated(330) + QStringLiteral("www.a.example/“") + QStringLiteral("<i>").repeated(300)
            << 0 << 2;
        // Each face is two QChars, so a cut at an odd offset would leave half a character on both
        // sides.
        QTest::newRow("plain, surrogate pairs without blanks") << 1 << QStringLiteral("😀").repeated(1500) << 0 << 2;
        QTest::newRow("font text, mentions in a run without blanks")
            << 2 << QStringLiteral("{{@u1|Ann}}x&y").repeated(300) << 0 << 3;
        QTest::newRow("rich, run without blanks between marks")
            << 4 << QStringLiteral("{@img}") + QStringLiteral("a<b").repeated(700) + QStringLiteral("{@img}") << 2 << 2;
        QTest::newRow("plain, a mention's marks around the text outside a group")
            << 1 << QStringLiteral("{{@a|") + QStringLiteral("x}{").repeated(500) + QStringLiteral("}}") << 0 << 2;
        // With no text the lower limit on the number of pieces is 0, so the loop may end at once
        // provided the whole page is empty too.
        QTest::newRow("plain, empty") << 1 << QString() << 0 << 2;
    }

    void piecesMakeTheWholePage()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, pictures);
        QFETCH(int, chatType);
        QString content = text;
        // A font body is stored as JSON, so the quotes and line breaks of the text need encoding.
        // The family gives each span a style, which makes the reopening tag longer than in plain
        // text.
        if (type == 2) {
            TextMsgData body;
            body.text = text;
            body.fontFamily = QStringLiteral("Serif");
            content = body.toJson();
        } else if (type == 4) {
            // Ids repeat after 50, so picture 50 is p0.png with F0 again. This lets the loop below
            // check that a file id delivered with one piece does not come back with a later one.
            QJsonArray images;
            for (int i = 0; i < pictures; ++i)
                images.append(QJsonObject{{"id", QStringLiteral("p%1.png").arg(i % 50)},
                                          {"fid", QStringLiteral("F%1").arg(i % 50)},
                                          {"tp", 0}});
            content = QString::fromUtf8(
                QJsonDocument(QJsonObject{{"t", text}, {"img", images}}).toJson(QJsonDocument::Compact));
        }
        MessageData whole = convert(type, content, QStringLiteral("bob"), chatType);

        // Gets the stored body without any conversion; the whole page above comes from the same
        // body and serves as the reference.
        FavoriteChatDataMgr::TextPieces pieces(savedText(type, content, chatType));
        QString page;
        QMap<QString, QString> fetched;
        int count = 0;
        while (!pieces.atEnd()) {
            const FavoriteChatDataMgr::TextPieces::Piece piece = pieces.next();
            ++count;
            // The edge allowance lets a piece run a little past its length to reach a place where
            // it may be cut.
            QVERIFY2(piece.sourceChars <= OutsideBounds::kOpenedPieceChars + OutsideBounds::kOpenedPieceEdgeChars,
                     qPrintable(QString::number(piece.sourceChars)));
            QVERIFY(piece.placed <= OutsideBounds::kOpenedPiecePictures);
            for (auto it = piece.pictures.cbegin(); it != piece.pictures.cend(); ++it) {
                // Across the pieces a file id is handed out once, even though its picture may be
                // placed again later.
                QVERIFY2(!fetched.contains(it.key()), qPrintable(it.key()));
                fetched.insert(it.key(), it.value());
            }
            QString html = piece.html;
            // overlap counts the close of the last line plus the tags that open it again. For an
            // unstyled plain line "</span></p>" and the line break are 12 characters and
            // "<p><span>" is 9: the 12 come off the page, the 9 off the new piece. Removing only
            // one of them would split the line in two.
            if (piece.joinsLine) {
                const int tail = page.size() - page.lastIndexOf(QLatin1String("</span>"));
                QVERIFY(tail <= piece.overlap);
                page.chop(tail);
                html.remove(0, piece.overlap - tail);
            }
            page += html;
        }
        QCOMPARE(page, whole.content);
        QCOMPARE(fetched, Fields::pictureMap(whole));
        // At least this many pieces are needed if each has the greatest length allowed, so a
        // converter that returned the text in one go would fail here.
        const int kept = qMin(text.size(), OutsideBounds::kOpenedTextChars);
        QVERIFY(count >= kept / (OutsideBounds::kOpenedPieceChars + OutsideBounds::kOpenedPieceEdgeChars));
    }

    // A run of face codes with no blank between them is cut only where a code starts, however
    // the codes' lengths fall against the piece's end: a code cut in two shows as text.
    void piecesKeepFaceCodesWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain, a run of letter codes") << 1 << QStringLiteral("/:qwx").repeated(3000);
        // One repetition is 28 characters with codes starting at 0, 4, 9 and 19, so the distance
        // from a piece's end to the nearest start keeps changing.
        QTest::newRow("plain, codes of several lengths")
            << 1 << QStringLiteral("/:qs/:qsj/:ej1f600:/:emkafei").repeated(800);
        // 997 letters come first, so the six-character codes start at odd offsets from there on.
        QTest::newRow("plain, a word then the run") << 1 << QStringLiteral("w").repeated(997) + QStringLiteral("/:qlh2").repeated(500);
        QTest::newRow("font text, a run of letter codes") << 2 << QStringLiteral("/:qfd2").repeated(2000);
    }

    void piecesKeepFaceCodesWhole()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QString content = text;
        if (type == 2) {
            TextMsgData body;
            body.text = text;
            content = body.toJson();
        }
        FavoriteChatDataMgr::TextPieces pieces(savedText(type, content, 2));
        int at = 0;
        int cuts = 0;
        while (!pieces.atEnd()) {
            // Adding up the source lengths gives the place of the cut in the original text. The
            // end of the last piece is no cut, so the loop leaves before checking it.
            at += pieces.next().sourceChars;
            if (pieces.atEnd())
                break;
            ++cuts;
            QVERIFY2(text.midRef(at, 2) == QLatin1String("/:"),
                     qPrintable(QStringLiteral("cut at %1 before \"%2\"").arg(at).arg(text.mid(at, 8))));
        }
        // Without this a text that came back as a single piece would pass with no cut checked.
        QVERIFY(cuts > 0);
        // The pieces cover the kept text with no gap and no character counted twice.
        QCOMPARE(at, qMin(text.size(), OutsideBounds::kOpenedTextChars));
    }
};

// Supplies main(). The moc output is included after it because the class with Q_OBJECT is declared
// in this source and not in a header.
QTEST_MAIN(TestFavoriteConvert)
#include "tst_favoriteconvert.moc"
