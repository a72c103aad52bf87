/*
 * Feeds very long and very deeply nested text to the CommonFun markup helpers, the XML table
 * readers, the service notice parser and the depth checks in MarkupLimits. The data functions name
 * an input by its shape and hostile() builds it inside the running row. The checks look at
 * lengths, first characters and numbers of matches, so a failure does not have to print the whole
 * text. A separate group converts markup that names picture files and watches memory growth and
 * opened FIFOs meanwhile.
 */
#include "HostileHeads.h"

#include "common/CommonFun.h"
#include "common/MarkupLimits.h"
#include "records/ServiceMsgData.h"

#include <QTemporaryDir>
#include <QtTest>

// Input as a peer or a server could send it: deep nesting, bodies of many megabytes, many
// spans. Every row must finish within the ordinary test time-out under the sanitizers, so
// a reader that recurses into the input or a helper that grows quadratically shows here.

namespace {

QString repeated(const QString& piece, int count)
{
    return piece.repeated(count);
}

// The result is well formed and exactly depth levels deep. Its length grows linearly: 25000 levels
// of span take 13 characters each, 325001 with the inner x.
QString nested(const QString& tag, int depth, const QString& inner = QStringLiteral("x"))
{
    return repeated(QLatin1Char('<') + tag + QLatin1Char('>'), depth) + inner
           + repeated(QStringLiteral("</") + tag + QLatin1Char('>'), depth);
}

QString messagePage(const QString& body)
{
    return QStringLiteral("<html><body><p>") + body + QStringLiteral("</p></body></html>");
}

// The inputs are built when a row runs, so that only one of them is held at a time.
QString hostile(const QString& shape)
{
    // The sizes count QString characters, so at two bytes each the 10 MB input occupies 20 MiB.
    // Dividing by the length of the piece keeps the total near the named size, as with the 13
    // characters of an nbsp pair and its w.
    const int mb = 1 << 20;
    if (shape == "nested spans")
        return messagePage(nested(QStringLiteral("span"), 25000));
    if (shape == "nested b")
        return nested(QStringLiteral("b"), 40000);
    if (shape == "nested void-named elements")   // <br> nests in XML though not in HTML
        return messagePage(nested(QStringLiteral("br"), 25000));
    if (shape == "many spans") {
        QString body;
        for (int i = 0; i < 20000; ++i)
            body += QStringLiteral("<span>a  b%1</span>").arg(i);
        return messagePage(body);
    }
    if (shape == "10 MB of blanks")
        return QString(10 * mb, QLatin1Char(' '));
    if (shape == "4 MB of angles")
        return repeated(QStringLiteral("<>"), 2 * mb);
    if (shape == "4 MB of entities")
        return repeated(QStringLiteral("&lt;&gt;&quot;&amp;"), mb / 5);
    if (shape == "4 MB of quot entities")
        return repeated(QStringLiteral("&quot;&"), 4 * mb / 7);
    if (shape == "4 MB of line feeds")
        return repeated(QStringLiteral("a\n"), 2 * mb);
    if (shape == "4 MB of nbsp pairs")
        return repeated(QStringLiteral("&nbsp;&nbsp;w"), 4 * mb / 13);
    if (shape == "addresses")
        return repeated(QStringLiteral("see http://a.example/x  "), 100000);
    if (shape == "service nested")
        return QStringLiteral("<service>") + nested(QStringLiteral("a"), 25000)
               + QStringLiteral("</service>");
    if (shape == "deep table")
        return QStringLiteral("<?xml version=\"1.0\"?><root>") + nested(QStringLiteral("a"), 25000)
               + QStringLiteral("</root>");
    // An unknown shape gives a null string, which textHelpers rejects up front, so a mistyped row
    // cannot pass on no input.
    return QString();
}

// QString::count also counts overlapping matches: three nbsp entities in a row would count as two
// pairs, while a run of exactly two counts once.
int countOf(const QString& text, const QString& piece)
{
    return text.count(piece);
}

} // namespace

// A slot with a twin ending in _data runs once for each row of that twin. QFETCH finds a column by
// its name, so renaming one means changing both functions.
class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void textHelpers_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("expectedSize");   // -1: not checked
        QTest::addColumn<QString>("expectedStart");

        const int mb = 1 << 20;
        // An expected size is the new length of a piece times the number of pieces. One blank
        // becomes the six characters of an nbsp entity, so 10 mb grows to 60 mb. A pair of angles
        // becomes 5 characters when only the left one is escaped and 8 when both are, so 2 mb
        // pairs give 10 mb and 16 mb.
        QTest::newRow("blanks to nbsp") << "10 MB of blanks" << "blanksToNbsp" << 60 * mb << "&nbsp;";
        QTest::newRow("lt") << "4 MB of angles" << "escapeHtmlLt" << 10 * mb << "&lt;>";
        QTest::newRow("angles") << "4 MB of angles" << "escapeHtmlAngles" << 16 * mb << "&lt;&gt;";
        // Escaping angles also turns a quot entity back into a quote and leaves a bare ampersand
        // alone, so each piece shrinks from 7 characters to 2.
        QTest::newRow("angles, quot entities")
            << "4 MB of quot entities" << "escapeHtmlAngles" << 2 * (4 * mb / 7) << "\"&\"";
        // The amp entity is left as it is: a piece of 19 characters becomes three plain characters
        // plus the five of that entity, 8 in all.
        QTest::newRow("unescape") << "4 MB of entities" << "unescapeHtml" << 8 * (mb / 5) << "<>\"&amp;";
        QTest::newRow("line feeds to br") << "4 MB of line feeds" << "newlineToBr" << 12 * mb << "a<br/>a";
        QTest::newRow("nbsp pairs with links")
            << "4 MB of nbsp pairs" << "convertUrlToLink" << -1 << "&nbsp;&nbsp;w";
        QTest::newRow("many addresses") << "addresses" << "convertUrlToLink" << -1 << "see <a ";
        QTest::newRow("deep markup to plain or escaped")
            << "nested b" << "toPlainOrEscaped" << -1 << "&lt;b&gt;&lt;b&gt;";
        QTest::newRow("deep markup to plain text") << "nested b" << "htmlToPlainText" << -1 << "<b><b>";
        // A message that is too deep is escaped as a whole, so its html and body tags still stand
        // at the start. The next row nests br just as often and is still handled as markup: the
        // page wrapper is gone and the result starts at the paragraph.
        QTest::newRow("deep message html") << "nested spans" << "formatMessageHtml" << -1
                                           << "&lt;html&gt;&lt;body&gt;";
        QTest::newRow("message html nesting void names")
            << "nested void-named elements" << "formatMessageHtml" << -1 << "<p><br><br>";
    }

    void textHelpers()
    {
        QFETCH(QString, shape);
        QFETCH(QString, op);
        QFETCH(int, expectedSize);
        QFETCH(QString, expectedStart);
        QString text = hostile(shape);
        QVERIFY(!text.isEmpty());
        // Some helpers change their argument in place and others return the result. Either way it
        // ends up in text, so the checks below serve every op.
        if (op == "blanksToNbsp")
            CommonFun::blanksToNbsp(text);
        else if (op == "escapeHtmlLt")
            text = CommonFun::escapeHtmlLt(text);
        else if (op == "escapeHtmlAngles")
            text = CommonFun::escapeHtmlAngles(text);
        else if (op == "unescapeHtml")
            text = CommonFun::unescapeHtml(text);
        else if (op == "newlineToBr")
            CommonFun::newlineToBr(text);
        else if (op == "convertUrlToLink")
            CommonFun::convertUrlToLink(text, QString());
        else if (op == "toPlainOrEscaped")
            text = CommonFun::toPlainOrEscaped(text);
        else if (op == "htmlToPlainText")
            CommonFun::htmlToPlainText(text);
        else if (op == "formatMessageHtml")
            text = CommonFun::formatMessageHtml(text, false);
        else
            QFAIL("unknown op");
        if (expectedSize >= 0)
            QCOMPARE(text.size(), expectedSize);
        QVERIFY2(text.startsWith(expectedStart), qPrintable(text.left(60)));
    }

    void manySpansKeepTheirBlanks()
    {
        const QString html = CommonFun::formatMessageHtml(hostile("many spans"), false);
        // The count shows that no span lost its two blanks, and the last number shows that the
        // text was not cut short.
        QCOMPARE(countOf(html, QStringLiteral("a&nbsp;&nbsp;b")), 20000);
        QVERIFY(html.contains(QStringLiteral("<span>a&nbsp;&nbsp;b19999</span>")));
    }

    void addressesAllBecomeLinks()
    {
        QString text = hostile("addresses");
        CommonFun::convertUrlToLink(text, QString());
        QCOMPARE(countOf(text, QStringLiteral("href='web://urllink//http://a.example/x'")), 100000);
        QCOMPARE(countOf(text, QStringLiteral("&nbsp;&nbsp;")), 100000);
    }

    void deepXmlIsAFailedRead_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("nested elements") << "deep table";
        QTest::newRow("unclosed nesting") << "unclosed";
    }

    void deepXmlIsAFailedRead()
    {
        QFETCH(QString, shape);
        // The unclosed input is built here because hostile() has no such shape. Its start tags are
        // never closed, so it is malformed as well as deep.
        const QString text = shape == "unclosed"
            ? QStringLiteral("<root>") + repeated(QStringLiteral("<a>"), 25000)
            : hostile(shape);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("table.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing writes out what QFile still buffers; the readers open the file by name and could
        // otherwise see only part of it.
        file.close();
        QVERIFY(CommonFun::readXmlTable(file.fileName()).isEmpty());
        QVERIFY(CommonFun::getProvinceNames(file.fileName()).isEmpty());
    }

    void deepServiceNoticeIsPlainText()
    {
        const QString text = hostile("service nested");
        ServiceMsgData notice;
        // parse() reports failure but still fills the notice: the text becomes content of type 1
        // with its tags escaped.
        QVERIFY(!notice.parse(text));
        QCOMPARE(notice.type, QStringLiteral("1"));
        QVERIFY(notice.content.startsWith(QStringLiteral("&lt;service&gt;&lt;a&gt;")));
    }

    // A notice of blanks is escaped, spaced and searched for links on the GUI thread.
    void bigNoticeOfBlanks_data()
    {
        QTest::addColumn<QString>("wrap");
        QTest::newRow("plain text") << "%1";
        QTest::newRow("JSON") << "{\"tp\":1,\"c\":\"%1\"}";
    }

    void bigNoticeOfBlanks()
    {
        QFETCH(QString, wrap);
        ServiceMsgData notice;
        // The return value is not compared; what both rows must agree on is the notice, with each
        // blank turned into six characters, so 10 << 20 becomes 60 << 20.
        notice.parse(wrap.arg(hostile("10 MB of blanks")));
        QCOMPARE(notice.type, QStringLiteral("1"));
        QCOMPARE(notice.content.size(), 60 << 20);
        QVERIFY(notice.content.startsWith(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
    }

    // The limit itself: the last level that reads, and the first that does not.
    // Markup from a peer that names a local file as a background picture: Qt's rich-text parser
    // would read and decode it while parsing, on the calling thread. Nothing is read: no FIFO is
    // opened, no picture is decoded (memory stays where it was), and the text is still there.
    void markupNamingOutsidePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("markup"); // %1: the file's URL
        QTest::addColumn<QString>("op");
        const QString css = QStringLiteral("<p style=\"background-image:url(%1)\">words</p>");
        const QString attribute = QStringLiteral("<table background=\"%1\"><tr><td>words</td></tr></table>");
        const QString plain = QStringLiteral("htmlToPlainText");
        const QString escaped = QStringLiteral("toPlainOrEscaped");
        QTest::newRow("plain: FIFO by style") << "fifo.png" << css << plain;
        QTest::newRow("plain: FIFO by attribute") << "fifo.png" << attribute << plain;
        QTest::newRow("plain: svg naming a FIFO") << "svg-fifo-image.gif" << css << plain;
        QTest::newRow("plain: svgz bomb") << "svgz-bomb.png" << attribute << plain;
        QTest::newRow("plain: ico with a lying directory") << "lying-directory.ico" << css << plain;
        // At four bytes a pixel, a decoded picture of 8000x6400 takes about 195 MiB, far above the
        // 64 MiB the test tolerates.
        QTest::newRow("plain: 8000x6400 PNG") << HostileHeads::big() << css << plain;
        QTest::newRow("escaped: FIFO by style") << "fifo.png" << css << escaped;
        QTest::newRow("escaped: 8000x6400 PNG") << HostileHeads::big() << attribute << escaped;
    }

    void markupNamingOutsidePictures()
    {
        QFETCH(QString, name);
        QFETCH(QString, markup);
        QFETCH(QString, op);
        const HostileHeads::Row row(name);
        QVERIFY(row.isValid());
        QString text = markup.arg(QUrl::fromLocalFile(row.path()).toString());
        // Only the conversion runs inside the measured call. The lambda captures by reference
        // because the result has to reach text for the last check.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            if (op == QLatin1String("htmlToPlainText"))
                CommonFun::htmlToPlainText(text);
            else
                text = CommonFun::toPlainOrEscaped(text);
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
        // A helper that threw the markup away would pass the two checks above, so the visible word
        // must survive too.
        QVERIFY2(text.contains(QLatin1String("words")), qPrintable(text));
    }

    void depthLimitEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("xmlWithin");
        QTest::addColumn<bool>("htmlWithin");
        const int limit = MarkupLimits::kMaxDepth;
        QTest::newRow("at the limit") << nested("a", limit) << true << true;
        QTest::newRow("one deeper") << nested("a", limit + 1) << false << false;
        QTest::newRow("wide, not deep") << repeated("<a>x</a>", 10 * limit) << true << true;
        // For XML every br stays open, so the depth reaches ten times the limit. In HTML br and
        // img have no content and the depth stays flat. The angle inside the quoted src must not
        // be taken for the end of the tag.
        QTest::newRow("void and self-closed elements")
            << repeated("<br><img src='>'/><x/>", 10 * limit) << false << true;
        QTest::newRow("comments and declarations")
            << "<!DOCTYPE html>" + repeated("<!-- <a> -->", 10 * limit) << true << true;
        // XML reading stops at the first stray end tag, as the DOM would.
        QTest::newRow("stray end tags close nothing")
            << repeated("</a>", 10 * limit) + nested("a", limit + 1) << true << false;
    }

    void depthLimitEdges()
    {
        QFETCH(QString, text);
        QFETCH(bool, xmlWithin);
        QFETCH(bool, htmlWithin);
        QCOMPARE(MarkupLimits::xmlWithinDepth(text), xmlWithin);
        // Stray end tags must not push the HTML count below zero, or the 10 * limit of them would
        // hide the limit + 1 levels that follow.
        QCOMPARE(MarkupLimits::htmlWithinDepth(text), htmlWithin);
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
