/*
 * Runs short scripted sequences of add, remove and get against the PLuginData registry and
 * compares each answer with the one written in the step. A row supplies the steps and says whether
 * its name is registered first; the test splits each step at the bars, calls the registry and
 * stops at the first mismatch, printing that step. A separate test checks that two registered
 * names share no values.
 */
#include "appcore/PLuginData.h"

#include <QtTest>

// The registry is process-wide and never cleared: every row works on a name of its own.
class TestPluginData : public QObject
{
    Q_OBJECT

private slots:
    // Steps: "add|key|value|answer", "remove|key|value|answer", "get|key|v1,v2".
    void operations_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("add to an unregistered name")
            << false << QStringList{"add|1|a|false", "get|1|"};
        QTest::newRow("remove from an unregistered name")
            << false << QStringList{"remove|1|a|false", "get|1|"};
        QTest::newRow("keys are kept apart")
            << true << QStringList{"add|1|a|true", "add|2|b|true", "get|1|a", "get|2|b", "get|3|"};
        QTest::newRow("same value twice is stored once")
            << true << QStringList{"add|1|a|true", "add|1|a|true", "get|1|a"};
        QTest::newRow("insertion order, case-sensitive")
            << true << QStringList{"add|1|b|true", "add|1|a|true", "add|1|A|true", "get|1|b,a,A"};
        QTest::newRow("removing an absent value changes nothing")
            << true << QStringList{"add|1|a|true", "remove|1|z|true", "remove|9|a|true", "get|1|a"};
        QTest::newRow("removing the only value leaves an empty list")
            << true << QStringList{"add|1|a|true", "remove|1|a|true", "get|1|", "add|1|c|true", "get|1|c"};
        QTest::newRow("negative key") << true << QStringList{"add|-1|x|true", "get|-1|x", "get|1|"};
    }

    void operations()
    {
        QFETCH(bool, registered);
        QFETCH(QStringList, steps);
        // The row's tag is part of the name, which keeps rows apart: "negative key" works on
        // "plugin:negative key".
        const QString name = QStringLiteral("plugin:") + QTest::currentDataTag();
        if (registered) {
            // The second call must leave the name registered and usable, which the steps below
            // then exercise.
            PLuginData::registerName(name);
            PLuginData::registerName(name);
        }
        QCOMPARE(PLuginData::isRegistered(name), registered);
        for (const QString& step : steps) {
            const QStringList part = step.split('|');
            const int key = part.at(1).toInt();
            if (part.at(0) == "get") {
                // Splitting an empty text at the comma would give a list holding one empty string,
                // so "get|1|" needs this case to expect an empty list.
                const QStringList expected = part.at(2).isEmpty() ? QStringList() : part.at(2).split(',');
                QVERIFY2(PLuginData::getValues(name, key) == expected, qPrintable(step));
            } else {
                const bool answer = part.at(0) == "add" ? PLuginData::addValue(name, key, part.at(2))
                                                        : PLuginData::removeValue(name, key, part.at(2));
                QVERIFY2(answer == (part.at(3) == "true"), qPrintable(step));
            }
        }
    }

    void namesAreSeparate()
    {
        PLuginData::registerName("first");
        PLuginData::registerName("second");
        QVERIFY(PLuginData::addValue("first", 1, "mine"));
        QVERIFY(PLuginData::getValues("second", 1).isEmpty());
        // Names are case-sensitive: "First" stays unknown although "first" is registered, so
        // adding to it is answered with false.
        QVERIFY(!PLuginData::isRegistered("First"));
        QVERIFY(!PLuginData::addValue("First", 1, "x"));
        QCOMPARE(PLuginData::getValues("first", 1), QStringList{"mine"});
    }
};

QTEST_GUILESS_MAIN(TestPluginData)
#include "tst_plugindata.moc"
