/*
 * Checks the conversion of Chinese text to pinyin at three levels: the lookup that maps a decimal
 * GB2312 code to an upper-case syllable, the converter singleton that turns a string into a
 * lower-case spelling or into initials, and the helper that the rest of the program calls. Table
 * rows fix the result for ordinary characters, symbols and characters the code page lacks. A walk
 * over the GB2312 ideographs then holds the singleton against the code lookup, and several threads
 * sharing the singleton must get what a single thread got.
 */
#include <QtTest>

#include <QTextCodec>

#include <thread>
#include <vector>

#include "common/CChCharacterToPP.h"
#include "common/CommonFun.h"

class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs conversions() once for each row that conversions_data() adds. The two are tied
    // by name alone, so renaming one without the other leaves QFETCH with no data.
    void conversions_data();
    void conversions();
    void firstCharacterOnly_data();
    void firstCharacterOnly();
    void syllableOfCode_data();
    void syllableOfCode();
    void everyGb2312CharacterMatchesItsCode();
    void concurrentConversionsAgree();
    void recordsUseTheConverter();
};

void TestPinyin::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");

    // A null QString compares equal to an empty one, so this row accepts either as the result.
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("given name") << QStringLiteral("张三") << QStringLiteral("zhangsan") << QStringLiteral("zs");
    QTest::newRow("four surnames") << QStringLiteral("赵钱孙李") << QStringLiteral("zhaoqiansunli")
                                   << QStringLiteral("zqsl");
    QTest::newRow("compound surname") << QStringLiteral("欧阳修") << QStringLiteral("ouyangxiu")
                                      << QStringLiteral("oyx");
    QTest::newRow("zh sh ch") << QStringLiteral("诸葛亮") << QStringLiteral("zhugeliang") << QStringLiteral("zgl");
    QTest::newRow("u-umlaut as u") << QStringLiteral("吕布") << QStringLiteral("lubu") << QStringLiteral("lb");
    QTest::newRow("lue nu") << QStringLiteral("略女") << QStringLiteral("luenu") << QStringLiteral("ln");

    // One syllable per character whatever its neighbours: the GB2312 listing wins.
    QTest::newRow("polyphonic hang/xing") << QStringLiteral("行长") << QStringLiteral("xingchang")
                                          << QStringLiteral("xc");
    QTest::newRow("polyphonic chang/zhang") << QStringLiteral("校长") << QStringLiteral("xiaochang")
                                            << QStringLiteral("xc");
    QTest::newRow("polyphonic chong/zhong") << QStringLiteral("重庆") << QStringLiteral("zhongqing")
                                            << QStringLiteral("zq");
    QTest::newRow("polyphonic shan/dan") << QStringLiteral("单雄信") << QStringLiteral("danxiongxin")
                                         << QStringLiteral("dxx");

    // 炳 is code 1794, the last position of zone 17, and 病 is 1801, the first of zone 18. Both
    // belong to the BING run, which must carry on over the jump in the numbers.
    QTest::newRow("runs across zones") << QStringLiteral("炳病") << QStringLiteral("bingbing")
                                       << QStringLiteral("bb");
    QTest::newRow("level 2") << QStringLiteral("岑亍齄") << QStringLiteral("cenchuzha") << QStringLiteral("ccz");
    // Both syllables consist of a single letter, so the spelling and the initials come out the
    // same.
    QTest::newRow("single-letter syllables") << QStringLiteral("呒嗯") << QStringLiteral("mn")
                                             << QStringLiteral("mn");

    // ASCII goes into both results character by character: letters are lower-cased, digits and
    // punctuation stay, and the initials are not cut to one letter per Latin word.
    QTest::newRow("ASCII lower-cased") << QStringLiteral("ABC1-x") << QStringLiteral("abc1-x")
                                       << QStringLiteral("abc1-x");
    QTest::newRow("Latin then Chinese") << QStringLiteral("Tom张") << QStringLiteral("tomzhang")
                                        << QStringLiteral("tomz");
    QTest::newRow("digits and blank") << QStringLiteral("王 2号") << QStringLiteral("wang 2hao")
                                      << QStringLiteral("w 2h");

    // The full-width comma is A3 AC in GB2312: zone 0xA3 - 0xA0 = 3, position 0xAC - 0xA0 = 12,
    // code 312. That is a symbol zone without syllables, so a question mark stands in for it and
    // the conversion goes on.
    QTest::newRow("full-width comma") << QStringLiteral("张，三") << QStringLiteral("zhang?san")
                                      << QStringLiteral("z?s");
    QTest::newRow("bopomofo symbol") << QStringLiteral("ㄅ") << QStringLiteral("?") << QStringLiteral("?");

    // GBK but not GB2312 (lead byte below 0xA1): nothing, and the rest goes on.
    QTest::newRow("traditional outside GB2312") << QStringLiteral("張三") << QStringLiteral("san")
                                                << QStringLiteral("s");
    // The one-byte euro sign of code page 936 is not ASCII: nothing.
    QTest::newRow("euro sign") << QStringLiteral("a€b") << QStringLiteral("ab") << QStringLiteral("ab");
    // Not in code page 936: the spelling stops there, the initials skip it.
    QTest::newRow("emoji") << QStringLiteral("张😀三") << QStringLiteral("zhang") << QStringLiteral("zs");
    QTest::newRow("Latin letter outside cp936") << QStringLiteral("Jäger") << QStringLiteral("j")
                                                << QStringLiteral("jger");
    // GB2312 carries ü among its pinyin symbols, so it is a symbol here, not a cut.
    QTest::newRow("u-umlaut symbol") << QStringLiteral("Müller") << QStringLiteral("m?ller")
                                     << QStringLiteral("m?ller");
    // U+9FA6 comes right after U+9FA5, the last ideograph GBK takes from the basic Unicode block,
    // so it behaves like the emoji: the spelling ends after "li", the initials go on to "w".
    QTest::newRow("ideograph outside cp936") << QStringLiteral("李\u9FA6王") << QStringLiteral("li")
                                             << QStringLiteral("lw");
    // Half a surrogate pair cannot be written in a literal, hence the QChar. It counts as a
    // character outside the code page: the spelling stops at "a" while the initials still reach
    // "b".
    QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"))
                                    << QStringLiteral("a") << QStringLiteral("ab");
}

void TestPinyin::conversions()
{
    QFETCH(QString, text);
    QFETCH(QString, full);
    QFETCH(QString, initials);

    CChCharacterToPP* converter = CChCharacterToPP::instance();
    // With false as the second argument the whole text is spelled; firstCharacterOnly() covers
    // true.
    QCOMPARE(converter->toFullPinyin(text, false), full);
    QCOMPARE(converter->toPinyinInitials(text), initials);
}

void TestPinyin::firstCharacterOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("full");

    QTest::newRow("Chinese") << QStringLiteral("张三") << QStringLiteral("zhang");
    QTest::newRow("Latin") << QStringLiteral("Tom") << QStringLiteral("t");
    // The first character decides even when it has no spelling: the result is empty and does not
    // fall through to 张.
    QTest::newRow("emoji first") << QStringLiteral("😀张") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestPinyin::firstCharacterOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, full);
    QCOMPARE(CChCharacterToPP::instance()->toFullPinyin(text, true), full);
}

void TestPinyin::syllableOfCode_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("syllable");

    // A code is zone * 100 + position in decimal, so 1601 is zone 16, position 1.
    QTest::newRow("first level-1") << 1601u << QStringLiteral("A");
    QTest::newRow("second run") << 1603u << QStringLiteral("AI");
    QTest::newRow("end of zone 17") << 1794u << QStringLiteral("BING");
    QTest::newRow("start of zone 18") << 1801u << QStringLiteral("BING");
    QTest::newRow("run after it") << 1803u << QStringLiteral("BO");
    QTest::newRow("lu holds lü") << 3440u << QStringLiteral("LU");
    QTest::newRow("lue") << 3451u << QStringLiteral("LUE");
    QTest::newRow("last level-1") << 5589u << QStringLiteral("ZUO");
    QTest::newRow("first level-2") << 5601u << QStringLiteral("CHU");
    QTest::newRow("level-2 er") << 5706u << QStringLiteral("ER");
    QTest::newRow("level-2 m") << 6328u << QStringLiteral("M");
    QTest::newRow("level-2 nou") << 8181u << QStringLiteral("NOU");
    QTest::newRow("last level-2") << 8794u << QStringLiteral("ZHA");
    QTest::newRow("symbol zone") << 312u << QStringLiteral("?");
    QTest::newRow("unassigned zone") << 1001u << QStringLiteral("?");
    // Level 1 ends at 5589, so position 90 of zone 55 is unassigned although the zone itself holds
    // characters.
    QTest::newRow("end of zone 55") << 5590u << QStringLiteral("?");
    QTest::newRow("past level 2") << 8795u << QStringLiteral("?");
    // In plain number order 1795 lies between 1794 and 1801, which are both BING. A lookup that
    // only searched for the run below would answer BING, so the position has to be checked for 1
    // to 94 as well.
    QTest::newRow("position 95") << 1795u << QStringLiteral("?");
    QTest::newRow("position 0") << 1800u << QStringLiteral("?");
    QTest::newRow("zero") << 0u << QStringLiteral("?");
    // This value fits a 32-bit unsigned integer but not a signed one; a lookup that narrowed it to
    // int would see a negative code.
    QTest::newRow("huge") << 4000000000u << QStringLiteral("?");
}

void TestPinyin::syllableOfCode()
{
    QFETCH(uint, code);
    QFETCH(QString, syllable);
    QCOMPARE(QString::fromLatin1(gbCodeToPinyin(code)), syllable);
}

// Walks the whole Chinese area through the code page: catches a wrong zone-position
// formula, a gap or overlap in the runs, and level-1 runs out of pinyin order.
void TestPinyin::everyGb2312CharacterMatchesItsCode()
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    QVERIFY(codec);
    CChCharacterToPP* converter = CChCharacterToPP::instance();
    QString previousLevel1;
    int checked = 0;
    for (uint zone = 16; zone <= 87; ++zone) {
        for (uint position = 1; position <= 94; ++position) {
            const uint code = zone * 100 + position;
            // Skips 5590 to 5594, the unassigned end of zone 55. The inner loop stops at position
            // 94, so 5595 to 5600 never come up.
            if (code > 5589 && code < 5601)
                continue;
            // Adding 0xA0 to each half gives the two-byte form: 1601 becomes B0 A1. The array has
            // no terminating zero, which is why toUnicode() gets the length 2.
            const char bytes[] = {char(zone + 0xA0), char(position + 0xA0)};
            const QString character = codec->toUnicode(bytes, 2);
            const QString syllable = QString::fromLatin1(gbCodeToPinyin(code));
            QVERIFY2(syllable != QLatin1String("?"), qPrintable(QString::number(code)));
            QCOMPARE(converter->toFullPinyin(character, false), syllable.toLower());
            QCOMPARE(converter->toPinyinInitials(character), syllable.left(1).toLower());
            if (code < 5601) {
                // Level 1 is sorted by pinyin, so syllables may repeat but never go back; the
                // empty start value sorts before "A". Level 2 is sorted by radical and is left out
                // of this check.
                QVERIFY2(previousLevel1 <= syllable, qPrintable(QString::number(code)));
                previousLevel1 = syllable;
            }
            ++checked;
        }
    }
    // 72 zones of 94 positions make 6768, less the 5 skipped is 6763, the sum of the two levels.
    // The count shows that the loops left nothing else out.
    QCOMPARE(checked, 3755 + 3008);
}

void TestPinyin::concurrentConversionsAgree()
{
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("Tom张"), QStringLiteral("张😀三"),
                               QStringLiteral("張三"), QStringLiteral("欧阳修"), QStringLiteral("Jäger")};
    QStringList expected;
    // The expected strings are made on one thread before the others start. The bar keeps spelling
    // and initials apart, so a letter moving from one to the other still shows as a difference.
    for (const QString& name : names)
        expected << CChCharacterToPP::instance()->toFullPinyin(name, false) + QLatin1Char('|')
                        + CChCharacterToPP::instance()->toPinyinInitials(name);

    // Each thread counts in its own element and the vector is never resized, so no lock is needed.
    // The comparisons with QCOMPARE wait until the threads are done.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value because the loop changes it while the thread runs; the rest
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                for (int i = 0; i < names.size(); ++i) {
                    const QString got = CChCharacterToPP::instance()->toFullPinyin(names.at(i), false)
                                        + QLatin1Char('|')
                                        + CChCharacterToPP::instance()->toPinyinInitials(names.at(i));
                    if (got != expected.at(i))
                        ++mismatches[t];
                }
            }
        });
    }
    // All threads are joined before the first QCOMPARE: a failing one returns from the function,
    // and destroying a std::thread that is still joinable ends the process.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        QCOMPARE(count, 0);
}

void TestPinyin::recordsUseTheConverter()
{
    // Mixed text shows that the whole string is converted, not just its first character: 客服 gives
    // "kefu" and the Latin part is lower-cased.
    QCOMPARE(CommonFun::toFullPinyin(QStringLiteral("客服Help")), QStringLiteral("kefuhelp"));
    QCOMPARE(CommonFun::toFullPinyin(QString()), QString());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
