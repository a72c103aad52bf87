/*
 * Tests JsonCut, which shortens a JSON text to bounds on elements and characters while keeping it
 * readable. Each cut is parsed again through BodyJson and judged by its value, not by its
 * spelling. Three groups cover texts that must keep their start, texts that must stay unreadable,
 * and a body of over a million characters whose cut must stay small.
 */
#include <QtTest>

#include <json/json.h>

#include "records/JsonCut.h"
#include "records/MessageBodyJson.h"

namespace {

// Hands the outcome back through ok, which must not be null, so that the caller can report the
// text that failed.
Json::Value parsed(const QString &text, bool *ok)
{
    Json::Value value;
    *ok = BodyJson::parse(text, value);
    return value;
}

// The texts write their comments as "<* *>" and "<<", as the moc reads this file's literals loosely.
QString commented(const char *text)
{
    return QString::fromUtf8(text)
        .replace(QLatin1String("<*"), QLatin1String("/*"))
        .replace(QLatin1String("*>"), QLatin1String("*/"))
        .replace(QLatin1String("<<"), QLatin1String("//"));
}

} // namespace

class TestJsonCut : public QObject
{
    Q_OBJECT

private slots:
    // What a cut keeps parses to the value its bounds describe.
    void keepsTheStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("endAtCutText");
        QTest::addColumn<QString>("expected");

        QTest::newRow("within the bounds") << R"({"t":"abc","img":[{"tp":2},{"tp":0}],"n":-1.5e3,"b":true,"z":null})" << 5
                                           << 10 << false << R"({"t":"abc","img":[{"tp":2},{"tp":0}],"n":-1.5e3,"b":true,"z":null})";
        // The bound drops 3 and 4 but not what follows the array: "t" is still read.
        QTest::newRow("array cut") << R"({"img":[1,2,3,4],"t":"x"})" << 2 << 10 << false << R"({"img":[1,2],"t":"x"})";
        QTest::newRow("members cut") << R"({"a":1,"b":2,"c":3})" << 2 << 10 << false << R"({"a":1,"b":2})";
        // A cut text does not end the reading unless endAtCutText is set, so "u" is kept.
        QTest::newRow("string cut") << R"({"t":"abcdef","u":"g"})" << 5 << 3 << false << R"({"t":"abc","u":"g"})";
        // Counted after decoding: a, quote, b, backslash, c and A make 6, so only the d falls
        // away.
        QTest::newRow("escape counts as one") << "[\"a\\\"b\\\\c\\u0041d\"]" << 5 << 6 << false << "[\"a\\\"b\\\\cA\"]";
        // The emoji takes two UTF-16 units. After "ab" a bound of 3 leaves room for one, so the
        // whole pair goes; the next row allows 4 and keeps it.
        QTest::newRow("no half an escaped pair") << "[\"ab\\ud83d\\ude00c\"]" << 5 << 3 << false << "[\"ab\"]";
        QTest::newRow("escaped pair kept whole") << "[\"ab\\ud83d\\ude00c\"]" << 5 << 4 << false
                                                 << QStringLiteral("[\"ab\U0001F600\"]");
        QTest::newRow("no half a written pair") << QStringLiteral("[\"ab\U0001F600c\"]") << 5 << 3 << false << R"(["ab"])";
        // The dropped third element holds a "]" inside a string. Skipping by brackets alone would
        // end the array there and lose "t".
        QTest::newRow("rest skipped past brackets and quotes in strings")
            << "{\"img\":[{\"id\":\"]}\\\"[{\"},{\"id\":\"x\"},{\"id\":\"y]\"}],\"t\":\"z\"}" << 2 << 10 << false
            << "{\"img\":[{\"id\":\"]}\\\"[{\"},{\"id\":\"x\"}],\"t\":\"z\"}";
        // Both comments hold a "]" that must not close the array while 3 and 4 are skipped.
        QTest::newRow("rest skipped past a comment") << commented("{\"a\":[1, 2, <* ] *> 3, <<]\n 4],\"t\":\"z\"}") << 2 << 10
                                                     << false << R"({"a":[1,2],"t":"z"})";
        QTest::newRow("comments and blanks go") << commented("<* lead *> { \"a\" : [ 1 , 2 ] <<end\n }") << 5 << 10 << false
                                                << R"({"a":[1,2]})";
        QTest::newRow("reading ends at a cut text") << R"({"img":[{"tp":2}],"t":"abcdef","u":"g","z":[1]})" << 5 << 3 << true
                                                    << R"({"img":[{"tp":2}],"t":"abc"})";
        // Ending early still closes the open array and object, so the result parses.
        QTest::newRow("reading ends inside an array") << R"({"a":["abcdef",1,2],"b":1})" << 5 << 3 << true
                                                      << R"({"a":["abc"]})";
        // The value 1 is not read any more, and null takes its place to keep the member complete.
        QTest::newRow("a cut key ends the reading with its value") << R"({"abcdef":1,"b":2})" << 5 << 3 << true
                                                                   << R"({"abc":null})";
        QTest::newRow("line comment ends at a carriage return") << commented("<<c\r[1,2]") << 5 << 10 << false << R"([1,2])";
        // A number of 100 digits becomes null, and the element after it is kept.
        QTest::newRow("number past any real one") << QStringLiteral("[%1,2]").arg(QString(100, QLatin1Char('1'))) << 5 << 10
                                                  << false << R"([null,2])";
        QTest::newRow("comma before the close") << R"({"a":[1,2,],"b":1,})" << 5 << 10 << false << R"({"a":[1,2],"b":1})";
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFF[1]") << 5 << 10 << false << R"([1])";
        // With a bound of 0 the root object itself keeps no member, so neither empty container
        // appears.
        QTest::newRow("empty containers") << R"({"a":[],"b":{}})" << 0 << 10 << false << R"({})";
        QTest::newRow("string root") << R"("abcdef")" << 1 << 2 << false << R"("ab")";
    }

    void keepsTheStart()
    {
        QFETCH(QString, text);
        QFETCH(int, elements);
        QFETCH(int, chars);
        QFETCH(bool, endAtCutText);
        QFETCH(QString, expected);

        bool ended = false;
        const QString cut = JsonCut::cut(text, {elements, chars, endAtCutText}, &ended);
        // Holds for the rows that put in a null or close brackets early, too.
        QVERIFY(cut.size() <= text.size());
        bool ok = false;
        const Json::Value value = parsed(cut, &ok);
        QVERIFY2(ok, qPrintable(cut));
        const Json::Value wanted = parsed(expected, &ok);
        QVERIFY(ok);
        // Values are compared, so blanks, comments and the way an escape is written make no
        // difference.
        QVERIFY2(value == wanted, qPrintable(cut));
        // Every row that ends at a cut text has one.
        QCOMPARE(ended, endAtCutText);
    }

    // What is no JSON stays unreadable; nothing is read past the nesting the cut follows.
    void refusesWhatIsNoJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("open string") << "{\"t\":\"abc";
        QTest::newRow("missing colon") << "{\"t\" \"abc\"}";
        QTest::newRow("key no string") << "{t:1}";
        QTest::newRow("missing comma") << "[1 2]";
        QTest::newRow("unclosed array") << "[1,2";
        // The brackets are balanced, so the depth, one level past kDepth, is the only reason to
        // refuse this text.
        QTest::newRow("nested too deep") << QString(JsonCut::kDepth + 1, QLatin1Char('[')) + QString(JsonCut::kDepth + 1, QLatin1Char(']'));
    }

    void refusesWhatIsNoJson()
    {
        QFETCH(QString, text);
        const QString cut = JsonCut::cut(text, {100, 100});
        Json::Value value;
        // Either outcome will do: an empty result, or a text that the parser refuses in turn.
        // Broken input must not be mended into something readable.
        QVERIFY2(cut.isEmpty() || !BodyJson::parse(cut, value), qPrintable(cut));
    }

    // A body of megabytes is cut to its bounds: the parse gets the start only.
    void megabytesCutToTheBounds()
    {
        QStringList images;
        for (int i = 0; i < 10000; ++i)
            images << QStringLiteral("{\"id\":\"p%1.png\",\"tp\":0}").arg(i);
        // The text alone is 13 * 100000 = 1300000 characters, far past its bound of 1000, and 100
        // of the 10000 images may stay.
        const QString text = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}")
                                 .arg(QStringLiteral("{@img} words ").repeated(100000), images.join(QLatin1Char(',')));
        const QString cut = JsonCut::cut(text, {100, 1000});
        // 1000 for the text, 30 for each of 100 images and 32 for the frame, 4032 in all. The
        // longest kept image, with id "p99.png", takes 23 characters and a comma.
        QVERIFY2(cut.size() <= 1000 + 100 * 30 + 32, qPrintable(QString::number(cut.size())));
        bool ok = false;
        const Json::Value value = parsed(cut, &ok);
        QVERIFY(ok);
        // asString() gives UTF-8 bytes, which equal the characters here because the text is plain
        // ASCII.
        QCOMPARE(value["t"].asString().size(), size_t(1000));
        QCOMPARE(int(value["img"].size()), 100);
        // The last kept element has index 99, so the cut kept the first 100 in their order.
        QCOMPARE(value["img"][99]["id"].asString(), std::string("p99.png"));
    }
};

QTEST_GUILESS_MAIN(TestJsonCut)
#include "tst_jsoncut.moc"
