/*
 * Checks the text form of sequence ranges, their expansion into single numbers, and the session
 * and session-group records. Ranges are written as comma-separated items such as "1-3,7"; reading
 * drops bad items and reports that through a flag, while expansion gives either the full list or
 * nothing. The write test sends its lists out and back in, so writer and reader have to agree. The
 * group tests cover name cleaning and an equality that ignores the order of the session ids but
 * not how often each occurs.
 */
#include <QtTest>

#include <limits>

#include "records/SessionData.h"

using RangeList = QList<SeqRange>;
// Test columns store their values in QVariant, which needs the type declared to Qt's meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(RangeList)

namespace {

// The limits probe arithmetic at the edges of qint64, where one step further would overflow.
const qint64 kMax = std::numeric_limits<qint64>::max();
const qint64 kMin = std::numeric_limits<qint64>::min();

// Gives both sides of a comparison the same id, name and icon type, so in the equality rows only
// the session ids can make a difference.
CSessionGroupData group(const QStringList &jids, const QString &name = QStringLiteral("g"))
{
    CSessionGroupData data;
    data.sessionGroupId = QStringLiteral("id1");
    data.sessionGroupName = name;
    data.sessionJidList = jids;
    data.IconType = 3;
    return data;
}

} // namespace

class TestSessionData : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void write_data();
    void write();
    void numberList_data();
    void numberList();
    void invalid_data();
    void invalid();
    void groupName();
    void groupEquality_data();
    void groupEquality();
    void sessionDefaults();
};

// allRead is false as soon as one item had to be dropped; the ranges that could be read are still
// returned.
void TestSessionData::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RangeList>("ranges");
    QTest::addColumn<bool>("allRead");

    QTest::newRow("empty") << QString() << RangeList() << true;
    // Unlike empty text, blanks count as one unreadable item: the list is empty in both cases, but
    // only the flag of the empty text stays true.
    QTest::newRow("blanks only") << QStringLiteral("   ") << RangeList() << false;
    QTest::newRow("single") << QStringLiteral("5") << RangeList{SeqRange(5, 5)} << true;
    QTest::newRow("zero is a number") << QStringLiteral("0") << RangeList{SeqRange(0, 0)} << true;
    QTest::newRow("run and single") << QStringLiteral("1-3,7")
                                    << RangeList{SeqRange(1, 3), SeqRange(7, 7)} << true;
    QTest::newRow("blanks around") << QStringLiteral(" 1 - 3 , 7 ")
                                   << RangeList{SeqRange(1, 3), SeqRange(7, 7)} << true;
    // Reading doesn't judge the order of the ends; a reversed range is left for isInvalid and
    // toNumberList to turn down.
    QTest::newRow("reversed kept") << QStringLiteral("9-3") << RangeList{SeqRange(9, 3)} << true;
    QTest::newRow("order and duplicates kept") << QStringLiteral("7,1-3,7")
                                               << RangeList{SeqRange(7, 7), SeqRange(1, 3), SeqRange(7, 7)}
                                               << true;
    QTest::newRow("plus sign") << QStringLiteral("+5") << RangeList{SeqRange(5, 5)} << true;
    // Unreadable items are dropped instead of becoming sequence 0.
    QTest::newRow("empty middle item") << QStringLiteral("1,,2")
                                       << RangeList{SeqRange(1, 1), SeqRange(2, 2)} << false;
    QTest::newRow("trailing comma") << QStringLiteral("1,") << RangeList{SeqRange(1, 1)} << false;
    QTest::newRow("three parts") << QStringLiteral("1-2-3") << RangeList() << false;
    // The dash separates start from end and is not read as a minus sign, so "-4" is a range
    // without a start and is dropped.
    QTest::newRow("leading dash") << QStringLiteral("-4") << RangeList() << false;
    QTest::newRow("trailing dash") << QStringLiteral("4-") << RangeList() << false;
    QTest::newRow("letter") << QStringLiteral("a,3") << RangeList{SeqRange(3, 3)} << false;
    QTest::newRow("hex") << QStringLiteral("0x10") << RangeList() << false;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << RangeList() << false;
    QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << RangeList() << false;
    QTest::newRow("largest") << QStringLiteral("9223372036854775807") << RangeList{SeqRange(kMax, kMax)}
                             << true;
    // One more than the qint64 maximum: the item is dropped, not clamped to the largest value.
    QTest::newRow("beyond range") << QStringLiteral("9223372036854775808") << RangeList() << false;
    // One unreadable end drops the whole range, so no lone 1 is left behind, and reading goes on
    // with the 4.
    QTest::newRow("beyond range in run") << QStringLiteral("1-99999999999999999999,4")
                                         << RangeList{SeqRange(4, 4)} << false;
}

void TestSessionData::parse()
{
    QFETCH(QString, text);
    QFETCH(RangeList, ranges);
    QFETCH(bool, allRead);

    // Starts as the opposite of the expected value, so a call that never sets the flag fails the
    // test.
    bool read = !allRead;
    QCOMPARE(parseSeqRangeList(text, &read), ranges);
    QCOMPARE(read, allRead);
    // The flag is optional; leaving it out must not change the ranges.
    QCOMPARE(parseSeqRangeList(text), ranges);
}

// A range with equal ends is written as one number, so SeqRange(7) gives "7" and not "7-7".
// Nothing is sorted or merged: 5, 2-4, 5 keeps its order and its duplicate.
void TestSessionData::write_data()
{
    QTest::addColumn<RangeList>("ranges");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << RangeList() << QString();
    QTest::newRow("run and single") << RangeList{SeqRange(1, 3), SeqRange(7)} << QStringLiteral("1-3,7");
    QTest::newRow("zero") << RangeList{SeqRange()} << QStringLiteral("0");
    QTest::newRow("reversed") << RangeList{SeqRange(9, 3)} << QStringLiteral("9-3");
    QTest::newRow("unsorted duplicates") << RangeList{SeqRange(5), SeqRange(2, 4), SeqRange(5)}
                                         << QStringLiteral("5,2-4,5");
    QTest::newRow("extremes") << RangeList{SeqRange(kMax - 1, kMax)}
                              << QStringLiteral("9223372036854775806-9223372036854775807");
}

void TestSessionData::write()
{
    QFETCH(RangeList, ranges);
    QFETCH(QString, text);

    QCOMPARE(seqRangeListToString(ranges), text);
    // The round trip holds only for ranges without negative ends, as the reader takes a leading
    // dash for a missing start; the rows keep to that.
    bool allRead = false;
    QCOMPARE(parseSeqRangeList(text, &allRead), ranges);
    QVERIFY(allRead);
}

void TestSessionData::numberList_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // Taken from SeqRange so the rows below follow the limit if it changes.
    const qint64 cap = SeqRange::MaxNumberListSize;
    QTest::newRow("run") << qint64(4) << qint64(6) << true << 3 << "4" << "6";
    QTest::newRow("single") << qint64(5) << qint64(5) << true << 1 << "5" << "5";
    QTest::newRow("reversed") << qint64(9) << qint64(3) << false << 0 << "" << "";
    QTest::newRow("negative to positive") << qint64(-1) << qint64(1) << true << 3 << "-1" << "1";
    // Counting up to the largest qint64 can't rely on stepping past the end to stop, as that step
    // would overflow. The expected result is the last three values.
    QTest::newRow("ends at INT64_MAX") << kMax - 2 << kMax << true << 3 << "9223372036854775805"
                                       << "9223372036854775807";
    QTest::newRow("only INT64_MAX") << kMax << kMax << true << 1 << "9223372036854775807"
                                    << "9223372036854775807";
    QTest::newRow("at the cap") << qint64(1) << cap << true << int(cap) << "1"
                                << QString::number(cap);
    // From 1 to cap + 1 is one number too many. The whole expansion is refused and the list stays
    // empty; it isn't cut off at the limit.
    QTest::newRow("one beyond the cap") << qint64(1) << cap + 1 << false << 0 << "" << "";
    QTest::newRow("huge span") << qint64(1) << kMax << false << 0 << "" << "";
    // The distance between these ends doesn't fit in a qint64, so a size check that simply
    // subtracts them would overflow before it could refuse.
    QTest::newRow("whole range") << kMin << kMax << false << 0 << "" << "";
}

void TestSessionData::numberList()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    bool expanded = !ok;
    const QStringList numbers = SeqRange(start, end).toNumberList(&expanded);
    QCOMPARE(expanded, ok);
    QCOMPARE(numbers.size(), count);
    if (count > 0) {
        QCOMPARE(numbers.first(), first);
        QCOMPARE(numbers.last(), last);
        // Short lists are checked for steps of exactly one; for the long run at the cap, the count
        // and both ends have to do.
        if (count <= 3) {
            for (int i = 1; i < count; ++i)
                QCOMPARE(numbers.at(i).toLongLong(), numbers.at(i - 1).toLongLong() + 1);
        }
    }
}

// Reversed ranges are invalid, and so are ranges ending at zero, such as -3 to 0. Negative ends
// alone are no obstacle: -5 to -3 is valid.
void TestSessionData::invalid_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("invalid");

    QTest::newRow("reversed") << qint64(9) << qint64(3) << true;
    QTest::newRow("zero") << qint64(0) << qint64(0) << true;
    QTest::newRow("ends at zero") << qint64(-3) << qint64(0) << true;
    QTest::newRow("single") << qint64(5) << qint64(5) << false;
    QTest::newRow("negative run") << qint64(-5) << qint64(-3) << false;
}

void TestSessionData::invalid()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, invalid);
    QCOMPARE(SeqRange(start, end).isInvalid(), invalid);
}

void TestSessionData::groupName()
{
    CSessionGroupData data;
    data.sessionGroupName = QStringLiteral("工作\n分组\n");
    // The getter also cleans the stored field, as the next check shows: the line feeds are gone
    // from sessionGroupName after the call.
    QCOMPARE(data.getSessionGroupName(), QStringLiteral("工作分组"));
    QCOMPARE(data.sessionGroupName, QStringLiteral("工作分组"));

    data.setSessionGroupName(QStringLiteral("\na\nb"));
    QCOMPARE(data.sessionGroupName, QStringLiteral("ab"));

    // With the line feed removed nothing is left, so the getter returns a default name. That
    // default is not written back; the field itself stays empty.
    CSessionGroupData unnamed;
    unnamed.sessionGroupName = QStringLiteral("\n");
    QCOMPARE(unnamed.getSessionGroupName(), QStringLiteral("会话分组"));
    QVERIFY(unnamed.sessionGroupName.isEmpty());
}

void TestSessionData::groupEquality_data()
{
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<bool>("equal");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("same order") << abc << abc << true;
    QTest::newRow("other order") << abc << QStringList{"c", "a", "b"} << true;
    QTest::newRow("both empty") << QStringList() << QStringList() << true;
    QTest::newRow("shorter") << abc << QStringList{"a", "b"} << false;
    // Both lists have three entries and the same distinct ids, but "a" occurs twice on one side
    // and once on the other. Comparing sizes or sets would wrongly call them equal.
    QTest::newRow("other duplicate") << QStringList{"a", "a", "b"} << QStringList{"a", "b", "b"} << false;
    QTest::newRow("duplicates in the same count") << QStringList{"b", "a", "b"} << QStringList{"b", "b", "a"}
                                                  << true;
    QTest::newRow("case differs") << QStringList{"a"} << QStringList{"A"} << false;
}

void TestSessionData::groupEquality()
{
    QFETCH(QStringList, mine);
    QFETCH(QStringList, theirs);
    QFETCH(bool, equal);

    const CSessionGroupData left = group(mine);
    const CSessionGroupData right = group(theirs);
    QCOMPARE(left == right, equal);
    // Equality has to hold in both directions, and != must be its exact opposite.
    QCOMPARE(right == left, equal);
    QCOMPARE(left != right, !equal);

    // Only rows with equal ids can show that the other fields count. Each step starts again from
    // right and changes one field, so that field alone must break the equality.
    if (equal) {
        CSessionGroupData other = right;
        other.isTop = true;
        QVERIFY(!(left == other));
        other = right;
        other.IconType = 4;
        QVERIFY(!(left == other));
        other = right;
        other.sessionGroupName = QStringLiteral("h");
        QVERIFY(!(left == other));
        other = right;
        other.sessionGroupId = QStringLiteral("id2");
        QVERIFY(!(left == other));
    }
}

void TestSessionData::sessionDefaults()
{
    const SessionData data;
    QVERIFY(data.sessionId.isEmpty());
    QVERIFY(data.localDelete.isEmpty() && data.serverDelete.isEmpty() && data.localRead.isEmpty()
            && data.serverRead.isEmpty() && data.localReadStatus.isEmpty()
            && data.serverReadStatus.isEmpty() && data.recall.isEmpty());
    // Plain integers have no value of their own unless the type sets one, so SessionData has to
    // start these at zero itself.
    QCOMPARE(data.archSeq + data.startSeq + data.endSeq + data.maxSeq, qint64(0));
    QVERIFY(!data.noticestatus);
    QVERIFY(!data.spareFlag);

    // A range built without arguments is 0-0, which isInvalid reports as invalid, and one argument
    // sets both ends. The last check shows that the end counts in comparisons, not just the start.
    const SeqRange blank;
    QCOMPARE(blank, SeqRange(0, 0));
    QCOMPARE(SeqRange(7), SeqRange(7, 7));
    QVERIFY(SeqRange(1, 2) != SeqRange(1, 3));
}

QTEST_GUILESS_MAIN(TestSessionData)
#include "tst_sessiondata.moc"
