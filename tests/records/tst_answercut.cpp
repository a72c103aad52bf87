#include "../appcore/TestLog.h"

#include "records/AnswerCut.h"

#include <QtTest>

namespace {

Json::Value numbers(int n)
{
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}

} // namespace

// What one reading keeps of lists and texts, and its one log line.
class TestAnswerCut : public QObject
{
    Q_OBJECT

    TestLog m_log;

    // The log lines of AnswerCut since the last call.
    QStringList cutLines()
    {
        return m_log.newLines().filter(QStringLiteral("AnswerCut.cpp"));
    }

private slots:
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }

    // One reading of several lists and texts: the first elements up to each bound are read,
    // in order; a budget is shared by the lists taken from it; one line tells what was cut.
    void reading_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("kept");
        QTest::newRow("more than the bound") << 1000 << 20 << 20;
        QTest::newRow("fewer than the bound") << 7 << 20 << 7;
        QTest::newRow("exactly the bound") << 20 << 20 << 20;
        QTest::newRow("a bound of 0") << 30 << 0 << 0;
        QTest::newRow("a negative bound") << 30 << -5 << 0;
    }

    void reading()
    {
        QFETCH(int, answered);
        QFETCH(int, bound);
        QFETCH(int, kept);
        const Json::Value list = numbers(answered);
        qint64 budget = qMax(0, bound);
        qint64 unread = 0;
        {
            AnswerCut cut("Reader::call");
            QList<int> read;
            for (const Json::Value& element : cut.first(list, bound))
                read << element.asInt();
            QCOMPARE(read.size(), kept);
            for (int i = 0; i < read.size(); ++i)
                QCOMPARE(read[i], i);
            // Two lists from one budget: the second gets what the first left.
            const int firstKept = qMin(answered, qMax(0, bound));
            const int secondKept = qMin(answered, qMax(0, bound) - firstKept);
            QCOMPARE(int(cut.take(list, &budget)), firstKept);
            QCOMPARE(int(cut.take(list, &budget)), secondKept);
            QCOMPARE(budget, qint64(qMax(0, bound) - firstKept - secondKept));
            unread = 3 * answered - kept - firstKept - secondKept;
            QCOMPARE(cut.elementsCut(), unread);
        }
        const QStringList lines = cutLines();
        QCOMPARE(lines.size(), unread > 0 ? 1 : 0);
        if (!lines.isEmpty())
            QVERIFY2(lines.first().contains(QStringLiteral("Reader::call")), qPrintable(lines.first()));
    }

    // Texts: cut with a mark, never inside a surrogate pair; what is not an array reads as
    // an empty list, and a reading that cut nothing logs nothing.
    void textsAndKinds()
    {
        {
            AnswerCut cut("Reader::texts");
            const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair
            const QString cutText = cut.text(QString(9, QLatin1Char('a')) + face + face, 10);
            QVERIFY(cutText.size() <= 10);
            QVERIFY(cutText.endsWith(QChar(0x2026)));
            for (int i = 0; i < cutText.size(); ++i)
                QVERIFY(!cutText.at(i).isHighSurrogate() || (i + 1 < cutText.size() && cutText.at(i + 1).isLowSurrogate()));
            QCOMPARE(cut.text(QStringLiteral("short"), 10), QStringLiteral("short"));
            QCOMPARE(cut.textsCut(), 1);
            Json::Value object(Json::objectValue);
            object["list"] = numbers(50);
            QCOMPARE(cut.texts(object, "list", 3), (QStringList{"0", "1", "2"}));
            QCOMPARE(cut.count(object, 10), Json::ArrayIndex(0));
            QCOMPARE(cut.count(Json::Value(), 10), Json::ArrayIndex(0));
        }
        QCOMPARE(cutLines().size(), 1);
        {
            AnswerCut cut("Reader::quiet");
            QCOMPARE(cut.count(numbers(5), 5), Json::ArrayIndex(5));
            qint64 budget = 1;
            QVERIFY(cut.takeOne(&budget));
            QCOMPARE(budget, qint64(0));
            QCOMPARE(cut.text(QStringLiteral("short"), 5), QStringLiteral("short"));
        }
        QCOMPARE(cutLines().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAnswerCut)
#include "tst_answercut.moc"
