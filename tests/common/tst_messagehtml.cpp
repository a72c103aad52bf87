/*
 * Runs table-driven checks on the CommonFun helpers that turn message text into HTML and read
 * pictures back out of it. Each row gets a fresh temporary home, context and user cache from init;
 * the helpers reach these through pointers registered with CommonFun rather than through
 * arguments. The small builders at the top assemble expected markup, so a change in the generated
 * link format is mirrored in one place. cleanup unregisters the pointers before the objects go
 * away, which keeps one row's state out of the next.
 */
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/IMessageLookup.h"

#include "TempHome.h"

#include <QtTest>

#include <memory>

namespace {

// A store that knows a few sequences and remembers what it was asked.
class SequenceStore : public IMessageLookup
{
public:
    explicit SequenceStore(QMap<QString, QString> sequences)
        : m_sequences(std::move(sequences))
    {
    }

    // Fills in only the sequence. An id missing from the map gives an empty sequence, because
    // QMap::value falls back to a default QString.
    DBMessageSave messageById(const QString& id) override
    {
        asked << id;
        DBMessageSave message;
        message.sequenceId = m_sequences.value(id);
        return message;
    }

    // Requested ids in call order, repeats included.
    QStringList asked;

private:
    QMap<QString, QString> m_sequences;
};

// Builds the anchor the helpers are expected to produce. Target differs from address only when the
// href is percent-encoded while the visible text is not. Both are inserted verbatim, so a caller
// passes text that is already escaped.
QString link(const QString& address, const QString& style, const QString& target = QString())
{
    return "<a onfocus='this.blur()' href='web://urllink//" + (target.isEmpty() ? address : target)
        + "' " + style + ">" + address + "</a>";
}

// The colour goes in unescaped; a row expecting escaped quotes has to pass them as &quot; itself.
QString themed(const QString& colour)
{
    return "style=\"color: " + colour + ";\" class=\"UNITECLASS\"";
}

// Carries three attributes and closes itself with a slash. Both matter: the rows for
// getImageListFromHtml show that a tag with fewer attributes, or one ended by a bare bracket, is
// not listed.
QString picture(const QString& source)
{
    return "<img src=\"" + source + "\" type=\"image\" style=\"width:10px\"/>";
}

QString page(const QString& body)
{
    return "<html><head></head><body>" + body + "</body></html>";
}

} // namespace

// Qt Test calls init and cleanup around every data row, not just once per test function. The _data
// functions run outside that pair, so they must not touch the members below.
class TestMessageHtml : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    // Registered with CommonFun as a raw pointer, so it must stay alive until cleanup has
    // unregistered it.
    std::unique_ptr<CGlobalData> m_context;
    // Owned here; the context only receives a raw pointer to it. Tests change its fields directly
    // to alter the signed-in user.
    std::unique_ptr<CUserConfigCache> m_cache;

    // Dereferences m_home, so it is usable only between init and cleanup.
    QString root() const { return m_home->path() + "/Documents/VembroIMFiles"; }

    // Puts user u1 into the cache. Needs m_home and m_cache to exist already, which is why init
    // calls it last.
    void signIn()
    {
        m_cache->m_strMsgFileRoot = root();
        m_cache->m_strUserDirName = "u1";
        // Has to agree with the root and folder name above: picture rows expect ../u1/picRec/a.jpg
        // to resolve to u1/picRec/a.jpg under the root.
        m_cache->m_strUserDataDir = root() + "/u1";
        m_cache->m_strMonthDir = "201910";
        // The mention rows expect this colour in lower case, #ff8800.
        m_cache->m_chatFontColor = QColor("#FF8800");
        QVERIFY(QDir().mkpath(root() + "/u1/picRec"));
    }

    // Only the pack name and colour vary between rows. Must run before formatMessageHtml, which
    // picks the link colour from this data.
    void setSkin(const QString& pack, const QString& colour)
    {
        SysUIData skin;
        skin.packId = "1";
        skin.packName = pack;
        skin.themeColor = colour;
        m_context->setSysUIData(skin);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        // A failed check returns from init at once, before anything is built on an unusable
        // folder.
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        m_cache = std::make_unique<CUserConfigCache>();
        m_context->setUserConfigCache(m_cache.get());
        CommonFun::setGlobalData(m_context.get());
        signIn();
    }

    // Also runs after a failed comparison has left a test early, so tests need not undo their own
    // registrations. The stores in getImageInfoMapFromHtml are locals and already destroyed here,
    // so their pointers must be dropped before another test calls a helper.
    void cleanup()
    {
        CommonFun::setMessageLookup(nullptr);
        CommonFun::setAgentMessageLookup(nullptr);
        CommonFun::setGlobalData(nullptr);
        m_cache.reset();
        m_context.reset();
        m_home.reset();
    }

    void convertUrlToLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString s = "S";
        QTest::newRow("www between words") << "see www.a.com now" << "see " + link("www.a.com", s) + " now";
        QTest::newRow("capital scheme") << "HTTP://A.COM/X" << link("HTTP://A.COM/X", s);
        QTest::newRow("two addresses") << "www.a.com https://b.org/p?q=1#f"
                                       << link("www.a.com", s) + " " + link("https://b.org/p?q=1#f", s);
        // Without an address the text comes back untouched: the double blank between b and c is
        // not converted.
        QTest::newRow("no address keeps nbsp") << "a&nbsp;&nbsp;b  c" << "a&nbsp;&nbsp;b  c";
        // Once an address is found, double blanks in the surrounding text become two &nbsp;, while
        // the single blank before the link stays a blank.
        QTest::newRow("blanks elsewhere") << "a  b http://x.y" << "a&nbsp;&nbsp;b " + link("http://x.y", s);
        // Existing &nbsp; must come out once, neither escaped again nor doubled.
        QTest::newRow("nbsp round trip") << "a&nbsp;&nbsp;b http://x.y"
                                         << "a&nbsp;&nbsp;b " + link("http://x.y", s);
        // The href is wrapped in apostrophes, so an apostrophe has to end the address; 'y stays
        // behind as ordinary text.
        QTest::newRow("apostrophe ends") << "http://a.com/x'y" << link("http://a.com/x", s) + "'y";
        QTest::newRow("parenthesis ends") << "(https://a.com/p)" << "(" + link("https://a.com/p", s) + ")";
        QTest::newRow("quote cannot leave href") << "http://a.com/\"onmouseover=\"x"
                                                 << link("http://a.com/", s) + "\"onmouseover=\"x";
        QTest::newRow("angle ends") << "http://a.com/<b>" << link("http://a.com/", s) + "<b>";
        // The entity belongs to the address and is not encoded a second time.
        QTest::newRow("escaped ampersand") << "http://a.com/?x=1&amp;y=2"
                                           << link("http://a.com/?x=1&amp;y=2", s);
        // Only the href is encoded, as UTF-8 bytes: the two ideographs become %E4%BE%8B and
        // %E5%AD%90. The visible text keeps the characters.
        QTest::newRow("ideographs encoded in target")
            << QString::fromUtf8("http://例子.com") << link(QString::fromUtf8("http://例子.com"), s,
                                                            "http://%E4%BE%8B%E5%AD%90.com");
        // An ftp address does not count as an address, so the double blank before "now" is kept as
        // well.
        QTest::newRow("ftp stays text") << "get ftp://a.com/f  now" << "get ftp://a.com/f  now";
        QTest::newRow("ftp then http") << "ftp://a.b http://c.d" << "ftp://a.b " + link("http://c.d", s);
        QTest::newRow("empty") << QString() << QString();
    }

    // The helper rewrites its first argument in place, so the fetched text is compared after the
    // call.
    void convertUrlToLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CommonFun::convertUrlToLink(text, "S");
        QCOMPARE(text, expected);
    }

    void formatMessageHtml_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("expected");

        // Expected for both ThemeGreen and ThemeGrey whatever colour the skin carries; the first
        // row passes #000000 to show that it is ignored.
        const QString green = themed("#34BB9C");
        QTest::newRow("green skin") << "ThemeGreen" << "#000000" << "go www.a.com  now" << true
                                    << "go " + link("www.a.com", green) + "&nbsp;&nbsp;now";
        QTest::newRow("grey skin") << "ThemeGrey" << "" << "www.a.com" << true << link("www.a.com", green);
        QTest::newRow("other skin") << "Sky" << "#2B83FD" << "www.a.com" << true
                                    << link("www.a.com", themed("#2B83FD"));
        // An empty colour is not replaced by a default; the style is written with nothing after
        // the colon.
        QTest::newRow("empty colour") << "Sky" << "" << "www.a.com" << true
                                      << link("www.a.com", "style=\"color: ;\" class=\"UNITECLASS\"");
        // Quotes in a skin colour must arrive as &quot;, otherwise they would close the style
        // attribute and add a new one to the link.
        QTest::newRow("hostile colour") << "Sky" << "red\" onclick=\"x" << "www.a.com" << true
                                        << link("www.a.com", themed("red&quot; onclick=&quot;x"));
        QTest::newRow("plain script escaped") << "ThemeGreen" << "" << "<script>alert(\"x\")</script>" << true
                                              << "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;";
        // Plain text is escaped and linked in one pass of the helper: the raw & becomes &amp;
        // exactly once, in the href and in the visible text.
        QTest::newRow("plain ampersand in address") << "ThemeGreen" << "" << "http://a.com/?x=1&y=2" << true
                                                    << link("http://a.com/?x=1&amp;y=2", green);
        // With plain set to false the markup is kept, but only what is inside the body comes back;
        // the html and body tags are dropped.
        QTest::newRow("html spans") << "ThemeGreen" << ""
                                    << "<html><body><p><span>a  b</span>c</p><p><span>d</span></p></body></html>"
                                    << false << "<p><span>a&nbsp;&nbsp;b</span>c</p><p><span>d</span></p>";
        // The unclosed div is left out of the result, while the paragraph inside it is still
        // formatted and linked.
        QTest::newRow("html not well-formed") << "ThemeGreen" << "" << "<div><p>x  y www.a.com</p>" << false
                                              << "<p>x&nbsp;&nbsp;y " + link("www.a.com", green) + "</p>";
    }

    void formatMessageHtml()
    {
        QFETCH(QString, pack);
        QFETCH(QString, colour);
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QFETCH(QString, expected);
        setSkin(pack, colour);
        QCOMPARE(CommonFun::formatMessageHtml(text, plain), expected);
    }

    void colorMentionLinks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const QString span = "<span style='color:#ff8800'>%1</span>";
        QTest::newRow("mention") << "<a href='metion://urllink//u1' style='color:blue'>@Tom</a> hi"
                                 << span.arg("@Tom") + " hi";
        // Other attributes may stand between href and style, and an empty style still counts as
        // one.
        QTest::newRow("two mentions") << "x<a href='metion://urllink//u1' target='_b' style='c'>@A</a>y"
                                         "<a href='metion://urllink//u2' style=''>@B C</a>"
                                      << "x" + span.arg("@A") + "y" + span.arg("@B C");
        QTest::newRow("line feed as blank") << "<a\nhref='metion://urllink//u1' style='c'>@T</a>" << span.arg("@T");
        QTest::newRow("web link stays") << "<a href='web://urllink//x' style='c'>@T</a>"
                                        << "<a href='web://urllink//x' style='c'>@T</a>";
        QTest::newRow("no style stays") << "<a href='metion://urllink//u1'>@T</a>"
                                        << "<a href='metion://urllink//u1'>@T</a>";
        QTest::newRow("no at sign stays") << "<a href='metion://urllink//u1' style='c'>Tom</a>"
                                          << "<a href='metion://urllink//u1' style='c'>Tom</a>";
        QTest::newRow("markup in text stays") << "<a href='metion://urllink//u1' style='c'>@T<b>x</b></a>"
                                              << "<a href='metion://urllink//u1' style='c'>@T<b>x</b></a>";
        QTest::newRow("double quotes stay") << "<a href=\"metion://urllink//u1\" style=\"c\">@T</a>"
                                            << "<a href=\"metion://urllink//u1\" style=\"c\">@T</a>";
        // The text holds arg() markers of its own. They must survive, which chained arg() calls
        // would not guarantee, since a later call replaces markers brought in by an earlier one.
        QTest::newRow("placeholders in text") << "<a href='metion://urllink//u1' style='c'>@%1%2</a>"
                                              << "<span style='color:#ff8800'>@%1%2</span>";
        // The stray opening stays as text and matching starts again at the second one.
        QTest::newRow("start inside a tag") << "<a <a href='metion://urllink//u1' style='c'>@T</a>"
                                            << "<a " + span.arg("@T");
    }

    void colorMentionLinks()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(CommonFun::colorMentionLinks(html), expected);
    }

    // Without a context there is no font colour to use, and the result is an empty string rather
    // than the unchanged input.
    void colorMentionLinksWithoutContext()
    {
        CommonFun::setGlobalData(nullptr);
        QCOMPARE(CommonFun::colorMentionLinks("<a href='metion://urllink//u1' style='c'>@T</a>"), QString());
    }

    // Paths use a placeholder because this function runs while m_home is null, so root() cannot be
    // called yet. No picture file is ever created, so the expected lists depend on paths alone,
    // not on files being present.
    void getImageListFromHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("keepEmoticons");
        QTest::addColumn<QStringList>("expected");   // "@ROOT@" stands for the files root

        const QString a = "@ROOT@/u1/picRec/201910/a.jpg";
        QTest::newRow("relative source") << page(picture("../u1/picRec/201910/a.jpg")) << false << QStringList{a};
        QTest::newRow("file url inside") << page(picture("file://@ROOT@/u1/picFavorite/b.png")) << false
                                         << QStringList{"@ROOT@/u1/picFavorite/b.png"};
        QTest::newRow("other folders") << page(picture("../u1/dynamic/d.jpg") + picture("../u1/picDuuMsg/e.jpg"))
                                       << false
                                       << QStringList{"@ROOT@/u1/dynamic/d.jpg", "@ROOT@/u1/picDuuMsg/e.jpg"};
        QTest::newRow("any attribute order") << page("<img style=\"s\" src=\"../u1/picRec/c.jpg\" type=\"t\"/>")
                                             << false << QStringList{"@ROOT@/u1/picRec/c.jpg"};
        // The list follows document order and keeps repeats, so a.jpg appears twice.
        QTest::newRow("order and duplicates")
            << page(picture("../u1/picRec/a.jpg") + "<p>x</p>" + picture("../u1/picRec/b.jpg")
                    + picture("../u1/picRec/a.jpg"))
            << false << QStringList{"@ROOT@/u1/picRec/a.jpg", "@ROOT@/u1/picRec/b.jpg", "@ROOT@/u1/picRec/a.jpg"};
        // One or two attributes are too few for a tag to be listed; the rows above have three.
        QTest::newRow("only src") << page("<img src=\"../u1/picRec/a.jpg\"/>") << false << QStringList();
        QTest::newRow("two attributes") << page("<img src=\"../u1/picRec/a.jpg\" type=\"t\"/>") << false
                                        << QStringList();
        QTest::newRow("not well-formed") << page("<img src=\"../u1/picRec/a.jpg\" type=\"t\" style=\"s\">")
                                         << false << QStringList();
        QTest::newRow("outside body") << picture("../u1/picRec/a.jpg") + page("") << false << QStringList();
        // Four steps up from picRec pass u1, the files root and Documents and end in the temporary
        // home, so the path resolves outside the user's folder and is dropped.
        QTest::newRow("traversal") << page(picture("../u1/picRec/../../../../etc/passwd")) << false
                                   << QStringList();
        QTest::newRow("file url outside") << page(picture("file:///etc/passwd")) << false << QStringList();
        QTest::newRow("absolute outside") << page(picture("/tmp/x.jpg")) << false << QStringList();
        QTest::newRow("relative to working folder") << page(picture("images/x.png")) << false << QStringList();
        QTest::newRow("folder itself") << page(picture("../u1/picRec")) << false << QStringList();
        QTest::newRow("emoticon dropped") << page(picture("../u1/picRec/Emotion/e.gif")) << false << QStringList();
        QTest::newRow("emoticon kept") << page(picture("../u1/picRec/Emotion/e.gif")) << true
                                       << QStringList{"@ROOT@/u1/picRec/Emotion/e.gif"};
        // Keeping emoticons does not lift the folder rule: this source lies outside the user's
        // folder and is still left out.
        QTest::newRow("built-in emoticon not inside") << page(picture("Resources/Emotion/kvim_a.gif")) << true
                                                      << QStringList();
        // These two names are skipped even inside picRec and with emoticons kept.
        QTest::newRow("failed and downagain")
            << page(picture("../u1/picRec/failed.png") + picture("../u1/picRec/downagain.png")) << true
            << QStringList();
    }

    void getImageListFromHtml()
    {
        QFETCH(QString, html);
        QFETCH(bool, keepEmoticons);
        QFETCH(QStringList, expected);
        // The placeholder is replaced in input and expectation alike, now that init has created
        // the home.
        html.replace("@ROOT@", root());
        expected.replaceInStrings("@ROOT@", root());
        QCOMPARE(CommonFun::getImageListFromHtml(html, keepEmoticons), expected);
    }

    // Covers two separate states: a context whose user folder is empty, then no context at all.
    // Both give an empty list.
    void getImageListFromHtmlWithoutUser()
    {
        const QString html = page(picture("../u1/picRec/a.jpg"));
        m_cache->m_strUserDataDir.clear();
        QCOMPARE(CommonFun::getImageListFromHtml(html, true), QStringList());
        CommonFun::setGlobalData(nullptr);
        QCOMPARE(CommonFun::getImageListFromHtml(html, true), QStringList());
    }

    void getImageInfoMapFromHtml_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("info");   // fileId, sequence, trueHeight, trueWidth, subDir

        // The name has no suffix, so the key gains .jpg. The tag's own sequence 7 wins over the 41
        // stored for m1, and the sub folder 201910 is taken from the source path.
        QTest::newRow("all attributes")
            << "<img src=\"../u1/picRec/201910/p1.jpg\" name=\"p1\" fileid=\"f1\" sequence=\"7\" "
               "trueheight=\"10\" truewidth=\"20\" msgid=\"m1\"/>"
            << "u2" << "p1.jpg" << QStringList{"f1", "7", "10", "20", "201910"};
        QTest::newRow("sequence from the message store")
            << "<img src=\"x\" name=\"file:///p2.png\" fileid=\"f2\" msgid=\"m1\"/>" << "u2" << "p2.png"
            << QStringList{"f2", "41", "", "", ""};
        // Same message id as the row before, but this chat id sends the lookup to the agent store,
        // hence 99.
        QTest::newRow("sequence from the agent store")
            << "<img src=\"x\" name=\"p2\" fileid=\"f2\" msgid=\"m1\"/>" << "KFCNL01_u2" << "p2.jpg"
            << QStringList{"f2", "99", "", "", ""};
        // The attribute 202001 beats the 201910 found in the path. With neither sequence nor
        // msgid, the sequence stays empty.
        QTest::newRow("subdir attribute wins")
            << "<img src=\"../u1/picRec/201910/p3.jpg\" name=\"p3.gif\" fileid=\"f3\" subdir=\"202001\"/>"
            << "u2" << "p3.gif" << QStringList{"f3", "", "", "", "202001"};
        // A file directly in picRec has no sub folder. The folder part of the name is kept in the
        // key.
        QTest::newRow("picture right under picRec")
            << "<img src=\"../u1/picRec/p4.jpg\" name=\"images/downagain.png\" fileid=\"f4\"/>" << "u2"
            << "images/downagain.png" << QStringList{"f4", "", "", "", ""};
    }

    void getImageInfoMapFromHtml()
    {
        QFETCH(QString, tag);
        QFETCH(QString, chatId);
        QFETCH(QString, key);
        QFETCH(QStringList, info);
        // Both stores know m1 under different sequences, so the value found reveals which one was
        // asked.
        SequenceStore messages({{"m1", "41"}});
        SequenceStore agents({{"m1", "99"}});
        CommonFun::setMessageLookup(&messages);
        CommonFun::setAgentMessageLookup(&agents);

        const QMap<QString, HtmlPictureInfo> map = CommonFun::getImageInfoMapFromHtml(page(tag), chatId);
        QCOMPARE(map.keys(), QStringList{key});
        const HtmlPictureInfo found = map.value(key);
        QCOMPARE(QStringList({found.fileId, found.sequence, found.trueHeight, found.trueWidth, found.subDir}),
                 info);
    }

    // The names p and p.jpg both lead to the key p.jpg, so the second tag replaces the first
    // instead of adding an entry.
    void getImageInfoMapLastTagWins()
    {
        const QString html = page("<img src=\"s\" name=\"p\" fileid=\"first\" sequence=\"1\"/>"
                                  "<img src=\"s\" name=\"p.jpg\" fileid=\"second\" sequence=\"2\"/>");
        // No store registered: sequences come only from the tags.
        const QMap<QString, HtmlPictureInfo> map = CommonFun::getImageInfoMapFromHtml(html, QString());
        QCOMPARE(map.size(), 1);
        QCOMPARE(map.value("p.jpg").fileId, QString("second"));

        // A msgid with no store to ask leaves the sequence empty, yet the picture is still entered
        // in the map.
        const QString missing = page("<img src=\"s\" name=\"q\" fileid=\"f\" msgid=\"m9\"/>");
        QCOMPARE(CommonFun::getImageInfoMapFromHtml(missing, "u2").value("q.jpg").sequence, QString());
    }

    // Texts far longer than a message, hostile tags that never close: every helper finishes.
    void longAndHostileInput()
    {
        const int count = 10000;
        QString text = QString("word www.a.com ").repeated(count);
        CommonFun::convertUrlToLink(text, QString());
        // Each link contains this prefix once, in its href, so the count equals the number of
        // links made.
        QCOMPARE(text.count("web://urllink//"), count);
        QCOMPARE(CommonFun::formatMessageHtml(QString("x  http://b.c ").repeated(count), true)
                     .count("web://urllink//"),
                 count);

        // Ten thousand openings without an end, then as many apostrophes, before the first closing
        // tag. This punishes a matcher that rescans from each opening.
        const QString head = "<a href='metion://urllink//";
        const QString hostileMention = head.repeated(count) + QString("'").repeated(count)
            + "style='x'>@T</a>" + head + "u1' style='c'>@U</a>";
        const QString coloured = CommonFun::colorMentionLinks(hostileMention);
        // One span for @T, which ends the long run, and one for @U, the regular link after it.
        QCOMPARE(coloured.count("<span"), 2);

        QString body = QString(picture("../u1/picRec/a.jpg")).repeated(count);
        body += "<img" + QString("<img src=\"x\" ").repeated(count);   // never closed before the next tag
        body += QString("src=\"").repeated(count) + ">";
        body += picture("../u1/picRec/last.jpg");
        const QStringList pictures = CommonFun::getImageListFromHtml(page(body), false);
        // The 10000 leading pictures plus last.jpg; the broken stretch between them adds none and
        // must not swallow the picture that follows it.
        QCOMPARE(pictures.size(), count + 1);
        QCOMPARE(pictures.last(), root() + "/u1/picRec/last.jpg");
    }
};

// Starts a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMessageHtml)
#include "tst_messagehtml.moc"
