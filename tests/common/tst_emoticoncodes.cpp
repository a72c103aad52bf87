/*
 * Checks the conversions between emoticon codes such as "/:a", image tags, display names and
 * Unicode emoji characters. Qt Test runs init before each test and each data row, so a row starts
 * with a new CGlobalData holding small tables, which CommonFun and EmoCommon reach through the
 * pointer given to setGlobalData. Slots ending in _data supply rows to the slot of the same name
 * without that ending. The static helpers assemble the expected HTML and UTF-16 text, and a test
 * may swap a table in m_context before it calls a conversion.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/EmoCommon.h"
#include "records/MessageData.h"

#include <QDir>
#include <QtTest>

#include <memory>

class TestEmoticonCodes : public QObject
{
    Q_OBJECT

private:
    // Owned here, while CommonFun is given a raw pointer to it, so that pointer has to be cleared
    // before this is reset.
    std::unique_ptr<CGlobalData> m_context;

    static QString url(const QString& path)
    {
        // Table paths are mostly relative, so expected URLs depend on the working directory of the
        // test run. absoluteFilePath leaves an absolute path as it is, which lets
        // /srv/pictures/c.gif go through the same helper.
        return CommonFun::getFileUrl(QDir::current().absoluteFilePath(path));
    }
    static QString builtin(int size)
    {
        // Starts with the quote that closes the src value opened in tag(). A single arg call fills
        // both %1 places, so width and height are equal.
        return QStringLiteral("\" width=\"%1px\" height=\"%1px\" onload=\"javascript:ImgInit(this);\"")
            .arg(size);
    }
    static QString sized(int size)
    {
        return QStringLiteral("\" width=\"%1px\" height=\"%1px\" onload=\"javascript:resizeImg(this);\"")
            .arg(size);
    }
    static QString plain() { return QStringLiteral("\" onload=\"javascript:resizeImg(this);\""); }
    static QString tag(const QString& path, const QString& attributes)
    {
        return QStringLiteral("<img src = \"") + url(path) + attributes + QStringLiteral("/>");
    }
    // Takes raw code units instead of code points, so a test can also build a lone surrogate.
    static QString utf16(std::initializer_list<ushort> units)
    {
        QString text;
        for (ushort unit : units)
            text += QChar(unit);
        return text;
    }

private slots:
    void init()
    {
        m_context = std::make_unique<CGlobalData>();
        // "/:a" is a prefix of "/:ab", which makes a conversion choose between two matches. The
        // folder in a path decides which attributes the HTML rows expect, and the last two
        // pictures lie outside Resources/Emotion.
        m_context->setSysEmoticonImageMap({
            {"/:a", "Resources/Emotion/kvim_a.gif"},
            {"/:ab", "Resources/Emotion/kvim_ab.gif"},
            {"/:t", "Resources/Emotion/tvemoji/t.png"},
            {"/:e", "Resources/Emotion/emoji/e.png"},
            {"/:o", "Resources/Emotion/other/o.gif"},
            {"/:c", "/srv/pictures/c.gif"},
            {"/:q", "/srv/pic\"tures/q.gif"},
        });
        // "/:x" has a name but no picture, and "/:t" or "/:e" a picture but no name, so the two
        // tables can be told apart.
        m_context->setSysEmoticonTextMap({{"/:a", "A"}, {"/:ab", "AB"}, {"/:x", "N"}});
        // This list leads from code to code point and the map below leads back; an entry must be
        // in both to be converted in both directions. U+10000 and U+263B are in both, yet are
        // expected to stay as characters.
        m_context->setEmojiList({{"/:ej1f600:", 0x1F600}, {"/:ej10000:", 0x10000},
                                 {"/:ej2600:", 0x2600}, {"/:ej263b:", 0x263B}});
        m_context->setEmojiCodeMap({{0x1F600, "/:ej1f600:"}, {0x10000, "/:ej10000:"},
                                    {0x2600, "/:ej2600:"}, {0x263B, "/:ej263b:"}});
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanup()
    {
        // Unhooks the global pointer first, so that CommonFun is not left pointing at a destroyed
        // context.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void faceLookups()
    {
        QCOMPARE(EmoCommon::getFaceImage("/:ab"), QString("Resources/Emotion/kvim_ab.gif"));
        QCOMPARE(CommonFun::getFaceImage("/:zz"), QString());
        QCOMPARE(CommonFun::getFaceCode("Resources/Emotion/emoji/e.png"), QString("/:e"));
        // The path is compared with case, so E.png does not find the entry for e.png.
        QCOMPARE(EmoCommon::getFaceCode("Resources/Emotion/emoji/E.png"), QString());
        QVERIFY(EmoCommon::containsFaceCode("x/:oy"));
        QVERIFY(!EmoCommon::containsFaceCode("x/:zy"));
    }

    void convertFaceToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("useSize");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");

        const QString kvimA = "Resources/Emotion/kvim_a.gif";
        QTest::newRow("no marker") << "hi <b>there</b>" << false << qint64(0) << "hi <b>there</b>";
        // "/:" alone is not enough: with no listed code after it, the text comes back unchanged.
        QTest::newRow("marker, no code") << "a/:zz" << false << qint64(0) << "a/:zz";
        QTest::newRow("kvim default") << "x/:ay" << false << qint64(0)
                                      << "x" + tag(kvimA, builtin(40)) + "y";
        QTest::newRow("kvim 24") << "/:a" << false << qint64(24) << tag(kvimA, builtin(24));
        // Without useSize, 24 is honoured but 30 falls back to the default of 40. The next row
        // passes the same 30 with useSize set and gets it, along with the resizeImg handler.
        QTest::newRow("kvim other size") << "/:a" << false << qint64(30) << tag(kvimA, builtin(40));
        QTest::newRow("sized") << "/:a" << true << qint64(30) << tag(kvimA, sized(30));
        // A size of 0 counts as not given even when useSize is set, so the default size and the
        // ImgInit handler come back.
        QTest::newRow("use size with 0") << "/:a" << true << qint64(0) << tag(kvimA, builtin(40));
        // Taking the first match would give the picture of "/:a" followed by a stray "b".
        QTest::newRow("longer code wins") << "/:ab" << false << qint64(0)
                                          << tag("Resources/Emotion/kvim_ab.gif", builtin(40));
        QTest::newRow("tvemoji") << "/:t" << false << qint64(24)
                                 << tag("Resources/Emotion/tvemoji/t.png", builtin(24));
        QTest::newRow("emoji set") << "/:e" << false << qint64(0)
                                   << tag("Resources/Emotion/emoji/e.png", builtin(49));
        QTest::newRow("other builtin") << "/:o" << false << qint64(0)
                                       << tag("Resources/Emotion/other/o.gif", builtin(120));
        QTest::newRow("custom picture") << "/:c" << false << qint64(0)
                                        << tag("/srv/pictures/c.gif", plain());
        // Written out by hand because url() leaves the quote as it is, and a raw quote would end
        // the src value early.
        QTest::newRow("quote in path escaped") << "/:q" << false << qint64(0)
                                               << "<img src = \"file:///srv/pic&quot;tures/q.gif"
                                                      + plain() + "/>";
        QTest::newRow("two codes in order") << "/:e-/:a" << false << qint64(0)
                                            << tag("Resources/Emotion/emoji/e.png", builtin(49)) + "-"
                                                   + tag(kvimA, builtin(40));
        // A code that is already the src value gets no second tag around it. The URL and
        // attributes replace just the code, and the quote and tag end that followed it in the
        // input stay behind them.
        QTest::newRow("source of a tag") << "<img src=\"/:a\"/>z" << false << qint64(0)
                                         << "<img src=\"" + url(kvimA) + builtin(40) + "\"/>z";
    }

    void convertFaceToHtml()
    {
        QFETCH(QString, text);
        QFETCH(bool, useSize);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        QCOMPARE(EmoCommon::convertFaceToHtml(text, useSize, size), expected);
        QCOMPARE(CommonFun::convertFaceToHtml(text, useSize, size), expected);
    }

    void convertFaceHtmlToText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both tag forms") << "<img src=\"/:a\"/>x<img src=\"/:ab\" />y<img src=\"/:a\"/>"
                                        << "/:ax/:aby/:a";
        // A bare code ahead of the tag leaves the whole input unconverted, so this direction
        // expects codes to appear inside tags.
        QTest::newRow("bare code stops") << "/:a <img src=\"/:e\"/>" << "/:a <img src=\"/:e\"/>";
        QTest::newRow("unknown code tag") << "<img src=\"/:zz\"/>" << "<img src=\"/:zz\"/>";
        QTest::newRow("no code") << "plain <b>text</b>" << "plain <b>text</b>";
    }

    void convertFaceHtmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(CommonFun::convertFaceHtmlToText(html), expected);
    }

    void convertFaceToText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << "a/:xb" << false << "a[N]b";
        // The opposite of the HTML direction: "/:a" is taken although "/:ab" is listed too, so the
        // "b" is left over as text.
        QTest::newRow("shorter code wins") << "/:ab/:a" << false << "[A]b[A]";
        QTest::newRow("no code") << "a/:zb" << false << "a/:zb";
        QTest::newRow("empty table") << "a/:xb" << true << "a/:xb";
    }

    void convertFaceToText()
    {
        QFETCH(QString, text);
        QFETCH(bool, emptyTable);
        QFETCH(QString, expected);
        // Affects this row alone, since init builds a new context for the next one.
        if (emptyTable)
            m_context->setSysEmoticonTextMap({});
        QCOMPARE(CommonFun::convertFaceToText(text), expected);
    }

    void emptyCodeInTableIsIgnored()
    {
        // An empty key would match at any position, and would also match a tag with an empty
        // source. Both inputs must come back unchanged.
        QMap<QString, QString> table = m_context->getSysEmoticonImageMap();
        table.insert(QString(), "Resources/Emotion/kvim_blank.gif");
        m_context->setSysEmoticonImageMap(table);
        QCOMPARE(EmoCommon::convertFaceToHtml("a/:zz", false, 0), QString("a/:zz"));
        QCOMPARE(EmoCommon::convertFaceHtmlToText("<img src=\"\"/>"), QString("<img src=\"\"/>"));
    }

    void roundTrip()
    {
        const QString text = "hi /:a and /:ab!";
        QString html = text;
        // The space in "/:a " keeps the second replace away from the "/:ab" inside the tag just
        // made. It is put back after the tag, and the two replacements use both tag endings.
        html.replace("/:ab", "<img src=\"/:ab\"/>").replace("/:a ", "<img src=\"/:a\" /> ");
        QCOMPARE(EmoCommon::convertFaceHtmlToText(html), text);
    }

    void emojiCodesToChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten
        // bits, 0x200, give 0xDE00.
        QTest::newRow("astral") << "a/:ej1f600:b" << "a" + utf16({0xD83D, 0xDE00}) + "b";
        QTest::newRow("first astral") << "/:ej10000:" << utf16({0xD800, 0xDC00});
        QTest::newRow("bmp") << "/:ej2600:/:ej2600:" << utf16({0x2600, 0x2600});
        QTest::newRow("unknown stays") << "x/:ejffff:y" << "x/:ejffff:y";
        QTest::newRow("no code") << "/:ej:" << "/:ej:";
        // An unknown code is kept and does not stop the known one right behind it.
        QTest::newRow("mixed") << "/:ejnope:/:ej1f600:" << "/:ejnope:" + utf16({0xD83D, 0xDE00});
    }

    void emojiCodesToChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CommonFun::emojiCodesToChars(text);
        QCOMPARE(text, expected);
    }

    void emojiCharsToCodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected");
        const QString grin = utf16({0xD83D, 0xDE00});
        QTest::newRow("astral") << 1 << "a" + grin + "b" << true << "a/:ej1f600:b";
        QTest::newRow("bmp and astral") << 36 << utf16({0x2600}) + grin << true << "/:ej2600:/:ej1f600:";
        QTest::newRow("type 2") << 2 << grin << true << "/:ej1f600:";
        QTest::newRow("type 4") << 4 << grin << true << "/:ej1f600:";
        // Content type 3 is left alone, while 1, 2, 4 and 36 are converted in the rows above.
        QTest::newRow("type 3") << 3 << grin << false << grin;
        // U+263B stays a character although the table has a code for it.
        QTest::newRow("U+263B left") << 1 << utf16({0x263B}) << false << utf16({0x263B});
        QTest::newRow("unknown astral") << 1 << utf16({0xD83D, 0xDE01}) << false
                                        << utf16({0xD83D, 0xDE01});
        QTest::newRow("below U+1D000") << 1 << utf16({0xD800, 0xDC00}) << false
                                       << utf16({0xD800, 0xDC00});
        // 0xD83D has no low surrogate after it, so it is kept as a single unit. The unit behind it
        // must not be swallowed as its partner and still becomes a code.
        QTest::newRow("lone high surrogate") << 1 << utf16({0xD83D, 0x2600}) << true
                                             << utf16({0xD83D}) + "/:ej2600:";
        QTest::newRow("empty") << 1 << QString() << false << QString();
    }

    void emojiCharsToCodes()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        QFETCH(QString, expected);
        MessageData message;
        message.contentType = type;
        message.content = text;
        // The result says whether the message was changed; the content is rewritten in place.
        QCOMPARE(CommonFun::emojiCharsToCodes(&message), changed);
        QCOMPARE(message.content, expected);
    }

    void emojiRoundTrip()
    {
        MessageData message;
        message.contentType = 1;
        message.content = "/:ej1f600: and /:ej2600: and /:ej10000:";
        const QString codes = message.content;
        CommonFun::emojiCodesToChars(message.content);
        QVERIFY(message.content != codes);
        // U+10000 lies below the range that is turned back into codes.
        QVERIFY(CommonFun::emojiCharsToCodes(&message));
        QCOMPARE(message.content, QString("/:ej1f600: and /:ej2600: and ") + utf16({0xD800, 0xDC00}));
        QVERIFY(!CommonFun::emojiCharsToCodes(nullptr));
    }

    void emojiLookups()
    {
        QVERIFY(CommonFun::isEmojiCode("/:ej2600:"));
        QVERIFY(!CommonFun::isEmojiCode("/:ej2601:"));
        QCOMPARE(CommonFun::getEmojiCodePoint("/:ej1f600:"), 0x1F600);
        QCOMPARE(CommonFun::getEmojiCodePoint("nope"), 0);
        QVERIFY(CommonFun::hasEmojiCode(0x10000));
        QVERIFY(!CommonFun::hasEmojiCode(0x10001));
        QCOMPARE(CommonFun::getEmojiCode(0x2600), QString("/:ej2600:"));
        QCOMPARE(CommonFun::getEmojiCode(1), QString());

        // m_context is still alive here; only the global pointer is gone. Lookups then give their
        // not-found results and conversions return their input.
        CommonFun::setGlobalData(nullptr);
        QVERIFY(!CommonFun::isEmojiCode("/:ej2600:"));
        QCOMPARE(CommonFun::getEmojiCodePoint("/:ej2600:"), 0);
        QCOMPARE(EmoCommon::convertFaceToHtml("/:a", false, 0), QString("/:a"));
        QCOMPARE(EmoCommon::convertFaceToText("/:x"), QString("/:x"));
    }

    void toSurrogatePair_data()
    {
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("U+10000") << 0x10000 << 0xD800 << 0xDC00;
        QTest::newRow("U+1F600") << 0x1F600 << 0xD83D << 0xDE00;
        QTest::newRow("U+10FFFF") << 0x10FFFF << 0xDBFF << 0xDFFF;
    }

    void toSurrogatePair()
    {
        QFETCH(int, codePoint);
        QFETCH(int, high);
        QFETCH(int, low);
        unsigned short h = 0;
        unsigned short l = 0;
        CommonFun::toSurrogatePair(codePoint, h, l);
        QCOMPARE(int(h), high);
        QCOMPARE(int(l), low);
    }

    // Far beyond 32,767 units and a table of hundreds of codes: positions stay right
    // and the conversions finish.
    void longText()
    {
        // Adds to the tables from init instead of replacing them, because the text below still
        // needs "/:ab".
        QMap<QString, QString> images = m_context->getSysEmoticonImageMap();
        QMap<QString, QString> names = m_context->getSysEmoticonTextMap();
        for (int i = 0; i < 400; ++i) {
            images.insert(QStringLiteral("/:k%1").arg(i), QStringLiteral("Resources/Emotion/kvim_%1.gif").arg(i));
            names.insert(QStringLiteral("/:k%1").arg(i), QStringLiteral("K%1").arg(i));
        }
        m_context->setSysEmoticonImageMap(images);
        m_context->setSysEmoticonTextMap(names);

        const int count = 20000;
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("word /:ab ");
        // The last code sits behind 200,000 units of text, and "/:k3" and "/:k39" are listed codes
        // too. HTML must take the longest of them, while names take the shortest.
        text += QStringLiteral("/:k399");

        const QString html = EmoCommon::convertFaceToHtml(text, false, 0);
        QCOMPARE(html.count("<img src = \""), count + 1);
        QVERIFY(html.endsWith(url("Resources/Emotion/kvim_399.gif") + builtin(40) + "/>"));

        const QString named = EmoCommon::convertFaceToText(text);
        QCOMPARE(named.count("[A]b"), count);
        // The shortest code at a position names it.
        QVERIFY(named.endsWith("[K3]99"));

        // The code is ten units long and becomes a surrogate pair, so 80,010 units shrink to
        // 80,002 and the pair starts at index 40,000.
        QString emoji = QString("x").repeated(40000) + "/:ej1f600:" + QString("y").repeated(40000);
        CommonFun::emojiCodesToChars(emoji);
        QCOMPARE(emoji.size(), 80002);
        QCOMPARE(emoji.at(40000).unicode(), ushort(0xD83D));

        MessageData message;
        message.contentType = 1;
        message.content = emoji;
        QVERIFY(CommonFun::emojiCharsToCodes(&message));
        QCOMPARE(message.content.indexOf("/:ej1f600:"), 40000);
    }
};

// Creates a main with a QCoreApplication, so no display is needed. The moc include below is
// required because a Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestEmoticonCodes)
#include "tst_emoticoncodes.moc"
