/*
 * Checks the text helpers of CommonFun: escaping, conversion, measuring, truncating, wrapping and
 * fitting text to a label. Most tests are tables. A row names a helper by string, textOps or an if
 * chain finds it, and the result is compared with a literal. Lengths are counted in display units,
 * where an ideograph takes two, while the pixel tests derive their widths from the font in use and
 * so do not depend on the fonts installed. Several helpers share the rules that a surrogate pair
 * stays whole and that a limit of 0 means no limit.
 */
#include "common/CommonFun.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

using TextOp = std::function<QString(const QString&)>;

// In-place helpers wrapped so that every text case fits one table.
TextOp inPlace(void (*op)(QString&))
{
    // The lambda holds a copy of the function pointer, so it stays valid after inPlace returns. It
    // works on a copy of the text because the table's signature takes a const reference.
    return [op](const QString& text) {
        QString copy = text;
        op(copy);
        return copy;
    };
}

const QMap<QString, TextOp>& textOps()
{
    // Built on the first call and kept until the program ends, so returning a reference is fine.
    // The keys must match the names used in the rows of textTransforms_data.
    static const QMap<QString, TextOp> ops = {
        {"escapeHtmlLt", &CommonFun::escapeHtmlLt},
        {"escapeHtmlAngles", &CommonFun::escapeHtmlAngles},
        {"unescapeHtml", &CommonFun::unescapeHtml},
        {"escapeJsString", &CommonFun::escapeJsString},
        {"toJsonString", &CommonFun::toJsonString},
        {"toPlainOrEscaped", &CommonFun::toPlainOrEscaped},
        {"newlineToBr", inPlace(&CommonFun::newlineToBr)},
        {"blanksToNbsp", inPlace(&CommonFun::blanksToNbsp)},
        {"textToParagraphs", inPlace(&CommonFun::textToParagraphs)},
        {"htmlToPlainText", inPlace(&CommonFun::htmlToPlainText)},
        {"replaceListedWords", &CommonFun::replaceListedWords},
        {"elideText", &CommonFun::elideText},
        {"normalizeDialNumber", &CommonFun::normalizeDialNumber},
        {"removeNumberSeparators", &CommonFun::removeNumberSeparators},
        {"getTextInitials", &CommonFun::getTextInitials},
        {"hexColorToRgbText", &CommonFun::hexColorToRgbText},
        {"quoteText", &CommonFun::quoteText},
    };
    return ops;
}

const QString kSmiley = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
// The no-break space is what htmlToPlainText gives for blanks that must not collapse.
const QChar kNbsp(0x00A0);

QStringList lines(const QString& text)
{
    // Empty parts are kept, so the size is the number of line feeds plus one, and even an empty
    // text counts as one line.
    return text.split(QLatin1Char('\n'));
}

} // namespace

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void textTransforms_data();
    void textTransforms();
    void predicates_data();
    void predicates();
    void displayLength_data();
    void displayLength();
    void truncateByDisplayLength_data();
    void truncateByDisplayLength();
    void wrapTextByCharCount_data();
    void wrapTextByCharCount();
    void wrapTextByWidth_data();
    void wrapTextByWidth();
    void wrapTextByWidthCounted_data();
    void wrapTextByWidthCounted();
    void longTextsOnNarrowLines();
    void paragraphMarginPlainFits();
    void paragraphMarginRichText();
    void paragraphMarginWrapsWithinWidth();
    void paragraphMarginOnePixelLabel_data();
    void paragraphMarginOnePixelLabel();
    void pairKeyAndScramble();

private:
    QFontMetrics metrics() const { return QFontMetrics(m_font); }
    // A size in pixels rather than points keeps the text the same size whatever the screen's
    // resolution.
    QFont m_font = [] {
        QFont font;
        font.setPixelSize(14);
        return font;
    }();
};

void TestTextHelpers::textTransforms_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lt only") << "escapeHtmlLt" << "a<b>c&" << "a&lt;b>c&";
    // This helper also turns the &quot; entity back into a plain quote, while &amp; stays as it
    // is.
    QTest::newRow("angles keep & and quotes")
        << "escapeHtmlAngles" << "<a href=\"x\">&amp; &quot;</a>"
        << "&lt;a href=\"x\"&gt;&amp; \"&lt;/a&gt;";
    QTest::newRow("unescape leaves &amp;")
        << "unescapeHtml" << "&lt;b&gt; &quot;x&quot; &amp;" << "<b> \"x\" &amp;";
    // One pass gives what the replaces in a row give: nothing a replace leaves behind
    // forms a new entity.
    QTest::newRow("unescape neighbours")
        << "unescapeHtml" << "&&lt;&lt;gt;&amp;lt;&quot" << "&<<gt;&amp;lt;&quot";
    QTest::newRow("angles, ampersand before quot entity")
        << "escapeHtmlAngles" << "&&quot;&amp;quot;&quot" << "&\"&amp;quot;&quot";
    QTest::newRow("lt without any") << "escapeHtmlLt" << "a>b&" << "a>b&";
    // Blanks are replaced in pairs from the left and an odd one stays. Four blanks give four
    // entities, three give two entities and a blank, and a single blank is unchanged, so a line
    // can still break there.
    QTest::newRow("four blanks") << "blanksToNbsp" << "a    b " << "a&nbsp;&nbsp;&nbsp;&nbsp;b ";
    QTest::newRow("one blank") << "blanksToNbsp" << " a b " << " a b ";
    // The backslash has to be doubled before the quote gets its own. In the other order the
    // backslash added for the quote would be doubled too, and the quote would end the string.
    QTest::newRow("js backslash before quote") << "escapeJsString" << "a\\\"b" << "a\\\\\\\"b";
    QTest::newRow("js apostrophe and line ends")
        << "escapeJsString" << "it's\nnew\r" << "it\\'s\\nnew\\r";
    // U+2028 counts as a line end in older JavaScript string literals, so it is escaped along with
    // the control characters.
    QTest::newRow("js line separator and controls")
        << "escapeJsString" << QString("a") + QChar(0x2028) + QChar(0x01) + "\t"
        << "a\\u2028\\u0001\\t";
    // Unlike escapeJsString this adds the enclosing quotes and leaves the apostrophe alone, since
    // JSON has no escape for it.
    QTest::newRow("json literal") << "toJsonString" << "a\"b\\'\n" << "\"a\\\"b\\\\'\\n\"";
    QTest::newRow("plain stays") << "toPlainOrEscaped" << "plain" << "plain";
    QTest::newRow("markup escaped") << "toPlainOrEscaped" << "<b>x</b>" << "&lt;b&gt;x&lt;/b&gt;";
    // Once text counts as markup, quotes and ampersands are escaped too, and the line feed is
    // dropped rather than turned into a break.
    QTest::newRow("markup one line")
        << "toPlainOrEscaped" << "<i>\"q\"</i>\n<b>&</b>"
        << "&lt;i&gt;&quot;q&quot;&lt;/i&gt;&lt;b&gt;&amp;&lt;/b&gt;";
    QTest::newRow("br") << "newlineToBr" << "a\nb\n" << "a<br/>b<br/>";
    QTest::newRow("three blanks") << "blanksToNbsp" << "   " << "&nbsp;&nbsp; ";
    // A blank line gets a <br/> inside its paragraph, because an empty paragraph would take up no
    // height when shown.
    QTest::newRow("paragraphs")
        << "textToParagraphs" << "a\n\nb" << "<p>a</p>\n<p><br/></p>\n<p>b</p>\n";
    // The paragraph border becomes one line feed, with none after the last paragraph.
    QTest::newRow("html to plain")
        << "htmlToPlainText" << "<p>a  b</p><p>c</p>"
        << QString("a") + kNbsp + kNbsp + "b\nc";
    // The frame markers of a table become line feeds, never characters of the text.
    QTest::newRow("table to plain")
        << "htmlToPlainText" << "<table><tr><td>a</td><td>b</td></tr></table><p>c</p>"
        << "\na\nb\nc";
    QTest::newRow("three line feeds to two") << "htmlToPlainText" << "<pre>a\n\n\nb</pre>" << "a\n\nb";
    // The nine characters that Windows forbids in file names become underscores; the comma is not
    // among them.
    QTest::newRow("file name chars")
        << "replaceListedWords" << "a\\b/c:d*e?f\"g<h>i|j,k" << "a_b_c_d_e_f_g_h_i_j,k";
    // The limit is 8 display units, and the dots come on top of it. Nine letters therefore give 8
    // letters plus "...", which is longer than the input.
    QTest::newRow("elide 8 units") << "elideText" << "abcdefgh" << "abcdefgh";
    QTest::newRow("elide 9 units") << "elideText" << "abcdefghi" << "abcdefgh...";
    QTest::newRow("elide ideographs") << "elideText" << "一二三四五" << "一二三四...";
    // Seven letters plus an ideograph make 9 units, so the text is cut before the ideograph. The
    // "h" behind it would fit as the eighth unit but is not pulled forward.
    QTest::newRow("elide stops at straddling ideograph")
        << "elideText" << "abcdefg中h" << "abcdefg...";
    QTest::newRow("elide keeps surrogate pair whole")
        << "elideText" << "abcdefg" + kSmiley << "abcdefg...";
    // The plus and minus signs go, and so does a leading 9 or 90. removeNumberSeparators strips
    // separators but keeps that prefix, as its row shows.
    QTest::newRow("dial plus") << "normalizeDialNumber" << "+86-10" << "8610";
    QTest::newRow("dial 9") << "normalizeDialNumber" << "9-123" << "123";
    QTest::newRow("dial 90") << "normalizeDialNumber" << "90123" << "123";
    QTest::newRow("separators only") << "removeNumberSeparators" << "90+1-2.3:4" << "901234";
    // Letters are put in upper case, digits are kept and ideographs give the first letter of their
    // pinyin. The blank, the punctuation and the accented letter are dropped.
    QTest::newRow("initials") << "getTextInitials" << "ab 1中文!é" << "AB1ZW";
    QTest::newRow("initials outside table") << "getTextInitials" << "〇" + kSmiley << "";
    // Each pair of hex digits is one colour: 34 is 52, BB is 187 and 9C is 156. A pair that cannot
    // be read counts as 0, as the next row shows.
    QTest::newRow("rgb") << "hexColorToRgbText" << "#34BB9C" << "52,187,156";
    QTest::newRow("rgb unreadable pair") << "hexColorToRgbText" << "#zz0010" << "0,0,16";
    // An empty text stays empty instead of becoming a pair of quotes.
    QTest::newRow("quote empty") << "quoteText" << "" << "";
    QTest::newRow("quote") << "quoteText" << "a b" << "\"a b\"";
}

void TestTextHelpers::textTransforms()
{
    QFETCH(QString, op);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The map's value() returns an empty function for an unknown name, and calling that would
    // throw. This check reports the misspelt name instead.
    QVERIFY2(textOps().contains(op), qPrintable(op));
    QCOMPARE(textOps().value(op)(input), expected);
}

void TestTextHelpers::predicates_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("letter none") << "containsLetter" << "123中" << false;
    QTest::newRow("letter one") << "containsLetter" << "12z" << true;
    QTest::newRow("letter empty") << "containsLetter" << "" << false;
    QTest::newRow("digits") << "isAllDigits" << "0123" << true;
    // No character breaks the rule in an empty text, so it counts as all digits. A caller that
    // needs a number has to test for empty itself.
    QTest::newRow("digits empty") << "isAllDigits" << "" << true;
    // The fullwidth digit is a digit to Unicode and to QChar::isDigit, but here it is refused.
    QTest::newRow("digits fullwidth") << "isAllDigits" << "1２" << false;
    // The minimum passed for these rows is 2. Text made of digits alone needs more than that:
    // three are too few and four are enough, while "a1" passes with two characters. A single
    // ideograph falls short although it takes two display units.
    QTest::newRow("min 123") << "checkTextMinLength" << "123" << false;
    QTest::newRow("min 1234") << "checkTextMinLength" << "1234" << true;
    QTest::newRow("min 中") << "checkTextMinLength" << "中" << false;
    QTest::newRow("min 中文") << "checkTextMinLength" << "中文" << true;
    QTest::newRow("min a1") << "checkTextMinLength" << "a1" << true;
    QTest::newRow("min empty") << "checkTextMinLength" << "" << false;
    // The item looked for is " b ". Blanks around the item and around the whole list are ignored,
    // but those around an inner part are not, so "a, b" holds " b" and does not match.
    QTest::newRow("list trimmed") << "listContains" << " a,b " << true;
    QTest::newRow("list part keeps blank") << "listContains" << "a, b" << false;
    QTest::newRow("list blank") << "listContains" << "   " << false;
}

void TestTextHelpers::predicates()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The helpers take different arguments, so they cannot share a table like textOps. A name
    // missing from this chain fails the row instead of passing unnoticed.
    if (op == "containsLetter")
        QCOMPARE(CommonFun::containsLetter(text), expected);
    else if (op == "isAllDigits")
        QCOMPARE(CommonFun::isAllDigits(text), expected);
    else if (op == "checkTextMinLength")
        QCOMPARE(CommonFun::checkTextMinLength(text, 2), expected);
    else if (op == "listContains")
        QCOMPARE(CommonFun::listContains(text, ",", " b "), expected);
    else
        QFAIL(qPrintable(op));
}

void TestTextHelpers::displayLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ab中") << "ab中" << 4;
    // The pair counts 2 because it is two UTF-16 units of 1 each, not because it is drawn wide.
    QTest::newRow("surrogate pair") << kSmiley << 2;
    QTest::newRow("first ideograph") << QString(QChar(0x4E00)) << 2;
    QTest::newRow("last ideograph") << QString(QChar(0x9FA5)) << 2;
    // Double width applies from U+4E00 to U+9FA5. The next character counts 1, and so do the two
    // in the row below, which lie before the range.
    QTest::newRow("after range") << QString(QChar(0x9FA6)) << 1;
    QTest::newRow("CJK punctuation") << "。〇" << 2;
}

void TestTextHelpers::displayLength()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CommonFun::getDisplayLength(text), expected);
}

void TestTextHelpers::truncateByDisplayLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fits") << "abc" << 5 << "abc";
    // The first two characters take 2 + 1 = 3 units and the last ideograph would make 5, so the
    // result stays below the limit of 4 rather than going over it.
    QTest::newRow("ideograph straddles") << "中a中" << 4 << "中a";
    QTest::newRow("exact") << "中a中" << 5 << "中a中";
    // One unit is still free after the "a", but half a pair is no valid character, so the whole
    // pair is left out.
    QTest::newRow("pair not split") << "a" + kSmiley + "b" << 2 << "a";
    QTest::newRow("zero") << "abc" << 0 << "";
}

void TestTextHelpers::truncateByDisplayLength()
{
    QFETCH(QString, text);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::truncateByDisplayLength(text, maximum), expected);
}

void TestTextHelpers::wrapTextByCharCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("expected");

    // No line feed follows a line that ends exactly with the text.
    QTest::newRow("one full line") << "abcd" << 4 << "abcd";
    QTest::newRow("one over") << "abcde" << 4 << "abcd\ne";
    QTest::newRow("ideographs") << "中文中文" << 4 << "中文\n中文";
    // A line is closed once its count reaches the limit, so the character that crosses it stays: 3
    // + 2 = 5 units on a line of 4. truncateByDisplayLength does the opposite and leaves such a
    // character out.
    QTest::newRow("ideograph straddles") << "abc中de" << 4 << "abc中\nde";
    QTest::newRow("pair kept whole") << "ab" + kSmiley + "cd" << 3 << "ab" + kSmiley + "\ncd";
    QTest::newRow("one per line") << "abc" << 1 << "a\nb\nc";
    // A count of zero or less cannot make progress, so the text comes back unwrapped.
    QTest::newRow("zero count") << "abcdef" << 0 << "abcdef";
    QTest::newRow("negative count") << "abcdef" << -2 << "abcdef";
    QTest::newRow("empty") << "" << 3 << "";
}

void TestTextHelpers::wrapTextByCharCount()
{
    QFETCH(QString, text);
    QFETCH(int, units);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::wrapTextByCharCount(text, units), expected);
}

// Widths are derived from the font at hand: three "a" fit on a line, the fourth does not.
void TestTextHelpers::wrapTextByWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximumLines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all lines") << "aaaaaaaaa" << 0 << "aaa\naaa\naaa";
    // When text is left over, the last permitted line loses its final character and gets "...".
    // The dots are not measured, so this line may be wider than the limit.
    QTest::newRow("two of three") << "aaaaaaaaa" << 2 << "aaa\naa...";
    QTest::newRow("limit one") << "aaaaaaaaa" << 1 << "aa...";
    QTest::newRow("fits") << "aaa" << 2 << "aaa";
    // The text's own line feeds use up two of the three lines. The third can take "aaa", but one
    // "a" is left over, so it ends as "aa...".
    QTest::newRow("own line feeds count") << "a\na\naaaa" << 3 << "a\na\naa...";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestTextHelpers::wrapTextByWidth()
{
    QFETCH(QString, text);
    QFETCH(int, maximumLines);
    QFETCH(QString, expected);
    // Exactly three advances, so a line that just fills the width must still be accepted.
    const int width = 3 * metrics().horizontalAdvance(QLatin1Char('a'));
    QCOMPARE(CommonFun::wrapTextByWidth(width, text, metrics(), maximumLines), expected);
}

void TestTextHelpers::wrapTextByWidthCounted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");

    QTest::newRow("no limit") << "aaaaaaaaa" << 0 << "aaa\naaa\naaa" << 3;
    // Nine letters need three lines and so reach the limit. The text then keeps two lines, yet the
    // count reported is 3, so it must not be read as the number of lines in the result.
    QTest::newRow("limit three keeps two") << "aaaaaaaaa" << 3 << "aaa\naa..." << 3;
    QTest::newRow("limit one keeps one") << "aaaaaaa" << 1 << "aa..." << 1;
    QTest::newRow("under limit") << "aaaa" << 5 << "aaa\na" << 2;
    QTest::newRow("empty") << "" << 4 << "" << 1;
}

void TestTextHelpers::wrapTextByWidthCounted()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QFETCH(int, count);
    const int width = 3 * metrics().horizontalAdvance(QLatin1Char('a'));
    // The same variable carries the limit in and the line count out, so it has to be set again
    // before every call.
    int produced = limit;
    QCOMPARE(CommonFun::wrapTextByWidthCounted(width, text, metrics(), &produced), expected);
    QCOMPARE(produced, count);
}

void TestTextHelpers::longTextsOnNarrowLines()
{
    const QString longText(100000, QLatin1Char('a'));
    // Narrower than any character: nothing to wrap.
    QCOMPARE(CommonFun::wrapTextByWidth(1, longText, metrics(), 0), longText);
    int count = 0;
    // A count of 0 going in means no limit. The unwrapped text is reported as one line.
    QCOMPARE(CommonFun::wrapTextByWidthCounted(0, longText, metrics(), &count), longText);
    QCOMPARE(count, 1);

    // One character per line, with a surrogate pair never split.
    const int width = metrics().horizontalAdvance(QLatin1Char('a')) + 1;
    const QString wrapped = CommonFun::wrapTextByWidth(width, longText, metrics(), 0);
    // One letter per line gives 99999 line feeds for 100000 letters, so none may follow the last
    // one.
    QCOMPARE(wrapped.count(QLatin1Char('\n')), longText.size() - 1);
    const QString byCount = CommonFun::wrapTextByCharCount(longText, 1);
    QCOMPARE(byCount.count(QLatin1Char('\n')), longText.size() - 1);
    const QString mixed = "a" + kSmiley + "a";
    // The width must hold the emoji as well; otherwise the rule for widths narrower than a
    // character could return the text unwrapped and the loop would prove little.
    const int pairWidth = qMax(width, metrics().horizontalAdvance(kSmiley) + 1);
    for (const QString& line : lines(CommonFun::wrapTextByWidth(pairWidth, mixed, metrics(), 0))) {
        // Must come first, since back() and front() below need a line that is not empty.
        QVERIFY(!line.isEmpty());
        QVERIFY2(!line.back().isHighSurrogate(), qPrintable(line));
        QVERIFY2(!line.front().isLowSurrogate(), qPrintable(line));
    }
}

void TestTextHelpers::paragraphMarginPlainFits()
{
    QLabel label;
    label.setFont(m_font);
    label.resize(300, 17);
    QString result = "untouched";
    // False means the text fits and the label was left alone. The result is still written, with
    // the line feed removed, so callers cannot count on their old value.
    QVERIFY(!CommonFun::getParagraphMargin("short\ntext", &label, &result, 0));
    QCOMPARE(result, QString("shorttext"));
    QCOMPARE(label.height(), 17);
    QCOMPARE(label.maximumHeight(), QWIDGETSIZE_MAX);

    // Without a label there is nothing to measure, and the answer is again false.
    QVERIFY(!CommonFun::getParagraphMargin("x", nullptr, &result, 0));
}

void TestTextHelpers::paragraphMarginRichText()
{
    QLabel label;
    label.setFont(m_font);
    label.resize(300, 17);
    // Measured with the font the label reports, which is the one its text is drawn in.
    const int lineHeight = QFontMetrics(label.font()).height();
    const QString rich = "<p style=\"margin: 4px\">a</p><p>b</p><p>c</p>";
    QString result;
    QVERIFY(CommonFun::getParagraphMargin(rich, &label, &result, 0));
    // Markup comes back unchanged, since inserted line feeds would not break lines in rich text.
    // Only the height is adapted: three lines plus the 4 pixel margin twice.
    QCOMPARE(result, rich);
    QCOMPARE(label.height(), 3 * lineHeight + 2 * 4);

    // No readable margin counts as 0.
    QVERIFY(CommonFun::getParagraphMargin("<p style=\"margin:auto;width:3px\">a</p><p>b</p>",
                                          &label, &result, 0));
    // The 3px belongs to the width property. Taking it for a margin would make the label taller
    // than two lines.
    QCOMPARE(label.height(), 2 * lineHeight);
}

void TestTextHelpers::paragraphMarginWrapsWithinWidth()
{
    QLabel label;
    label.setFont(m_font);
    const QFontMetrics fm(label.font());
    // The helper keeps 5 pixels of the label's width free, so the text gets the width of these ten
    // letters.
    label.resize(fm.horizontalAdvance("abcdefghij") + 5, 17);
    const QString text = "The quick brown fox 跳过了 the lazy dog, 然后 ran far away again.";
    QString result;
    QVERIFY(CommonFun::getParagraphMargin(text, &label, &result, 0));
    const QStringList parts = lines(result);
    // More than two lines are needed here, or the limit of two further down would cut nothing.
    QVERIFY(parts.size() > 2);
    // Joining the lines must give the input again, so blanks at a break are kept and not
    // swallowed.
    QCOMPARE(parts.join(QString()), text);
    for (const QString& line : parts)
        QVERIFY2(fm.horizontalAdvance(line) < label.width() - 5, qPrintable(line));
    // Every word is narrower than the label: none is split.
    const auto inWord = [](QChar ch) { return ch.isLetterOrNumber() && ch.unicode() < 0x2E80; };
    // A break is accepted if at least one side of it is not a letter or digit below U+2E80.
    // Ideographs lie above that value, so a line may end between any two of them.
    for (int i = 1; i < parts.size(); ++i)
        QVERIFY2(!inWord(parts.at(i - 1).back()) || !inWord(parts.at(i).front()),
                 qPrintable(parts.at(i - 1) + QLatin1Char('|') + parts.at(i)));
    // The label gets one font height per line and 3 pixels more.
    QCOMPARE(label.height(), fm.height() * parts.size() + 3);

    // Limited to two lines: the second ends in "…" in place of its last character.
    QVERIFY(CommonFun::getParagraphMargin(text, &label, &result, 2));
    const QStringList cut = lines(result);
    QCOMPARE(cut.size(), 2);
    QCOMPARE(cut.at(0), parts.at(0));
    QCOMPARE(cut.at(1), parts.at(1).chopped(1) + QChar(0x2026));
    // The height follows the lines that were kept, not those the full text would need.
    QCOMPARE(label.height(), fm.height() * 2 + 3);
}

void TestTextHelpers::paragraphMarginOnePixelLabel_data()
{
    QTest::addColumn<int>("maximumLines");
    QTest::addColumn<int>("expectedLines");

    QTest::newRow("no limit") << 0 << 20000;
    QTest::newRow("three lines") << 3 << 3;
}

// Here a label narrower than any character still gets one character on each line, whereas
// wrapTextByWidth gives such text back unwrapped.
void TestTextHelpers::paragraphMarginOnePixelLabel()
{
    QFETCH(int, maximumLines);
    QFETCH(int, expectedLines);
    QLabel label;
    label.setFont(m_font);
    label.resize(1, 17);
    const QString text(20000, QChar(0x4E2D));
    QString result;
    QVERIFY(CommonFun::getParagraphMargin(text, &label, &result, maximumLines));
    const QStringList parts = lines(result);
    QCOMPARE(parts.size(), expectedLines);
    QCOMPARE(parts.first(), QString(QChar(0x4E2D)));
    // The last line held a single character, and the ellipsis takes its place, so it stands alone.
    if (maximumLines != 0)
        QCOMPARE(parts.last(), QString(QChar(0x2026)));
    // Computed in 64 bits and capped, because Qt does not let a widget grow beyond
    // QWIDGETSIZE_MAX. With a line height of 17, three lines give 54 and 20000 lines give 340003.
    const qint64 height = qint64(QFontMetrics(label.font()).height()) * expectedLines + 3;
    QCOMPARE(label.height(), int(qMin<qint64>(height, QWIDGETSIZE_MAX)));
}

void TestTextHelpers::pairKeyAndScramble()
{
    // The smaller name goes first, so both orders of a pair lead to the same key. The comparison
    // goes by character code, which puts the capital "B" before "a".
    QCOMPARE(CommonFun::makePairKey("a", "b"), QString("a_b"));
    QCOMPARE(CommonFun::makePairKey("b", "a"), QString("a_b"));
    QCOMPARE(CommonFun::makePairKey("B", "a"), QString("B_a"));

    // A one-to-one substitution of U+0030..U+007F with no character left in place.
    QString all;
    // The range holds 80 characters, and the scrambled text is compared with it position by
    // position.
    for (ushort u = 0x30; u <= 0x7F; ++u)
        all += QChar(u);
    const QString scrambled = CommonFun::scrambleText(all);
    QSet<QChar> seen;
    for (int i = 0; i < all.size(); ++i) {
        const ushort u = scrambled.at(i).unicode();
        QVERIFY(u >= 0x30 && u <= 0x7F);
        QVERIFY(scrambled.at(i) != all.at(i));
        seen.insert(scrambled.at(i));
    }
    // 80 different results inside a range of 80 characters mean that no two inputs share an
    // output, so the mapping can be reversed.
    QCOMPARE(seen.size(), all.size());
    // The blank, the ideograph, the exclamation mark and the line feed lie outside the range and
    // pass through unchanged.
    QCOMPARE(CommonFun::scrambleText(" 中!\n"), QString(" 中!\n"));
}

// Builds a QApplication first; the font metrics and labels used above cannot work without one.
QTEST_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
