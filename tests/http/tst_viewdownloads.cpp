#include "http/ViewDownloads.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// A view with its set; each job is a bare object, ended by deleting it as a request
// releases itself after its report.
struct Bench
{
    std::unique_ptr<QObject> view = std::make_unique<QObject>();
    ViewDownloads* set = nullptr;
    QStringList started;            // keys, in the order their starts ran
    QStringList endedBySet;         // jobs whose object the set deleted
    QHash<QString, QPointer<QObject>> objects;
    QSet<QString> refused;          // keys whose start starts nothing
    bool endingByTest = false;

    explicit Bench(int atOnce) : set(new ViewDownloads(atOnce, view.get())) {}

    bool add(const QString& key)
    {
        return set->add(key, [this, key]() -> QObject* {
            if (refused.contains(key))
                return nullptr;
            started << key;
            auto* object = new QObject;
            objects.insert(key, object);
            QObject::connect(object, &QObject::destroyed, [this, key] {
                if (!endingByTest)
                    endedBySet << key;
            });
            return object;
        });
    }

    void addAll(int count)
    {
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("k%1").arg(i));
    }

    // The job under key reports and releases itself.
    void end(const QString& key)
    {
        endingByTest = true;
        delete objects.value(key).data();
        endingByTest = false;
    }

    // Ends what runs, oldest first, until nothing runs.
    void drain()
    {
        for (int i = 0; i < started.size(); ++i) {
            if (objects.value(started.at(i)))
                end(started.at(i));
        }
    }

    int alive() const
    {
        int count = 0;
        for (const QPointer<QObject>& object : objects)
            count += object ? 1 : 0;
        return count;
    }
};

QStringList keys(int from, int to)
{
    QStringList list;
    for (int i = from; i < to; ++i)
        list << QStringLiteral("k%1").arg(i);
    return list;
}

} // namespace

class TestViewDownloads : public QObject
{
    Q_OBJECT

private slots:
    // However long the list, at most the bound runs; each end starts the next in the order
    // asked, and every job the view keeps starts once.
    void boundHolds_data()
    {
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<int>("jobs");
        QTest::newRow("one at a time") << 1 << 5;
        QTest::newRow("fewer jobs than places") << 4 << 3;
        QTest::newRow("10,000 pictures") << 4 << 10000;
        QTest::newRow("no places asked: one") << 0 << 3;
    }

    void boundHolds()
    {
        QFETCH(int, atOnce);
        QFETCH(int, jobs);
        Bench bench(atOnce);
        bench.addAll(jobs);
        const int places = qMax(1, atOnce);
        QCOMPARE(bench.set->runningCount(), qMin(places, jobs));
        QCOMPARE(bench.set->waitingCount(), jobs - qMin(places, jobs));
        QCOMPARE(bench.set->startedCount(), qMin(places, jobs));
        QCOMPARE(bench.alive(), qMin(places, jobs));
        bench.drain();
        QCOMPARE(bench.started, keys(0, jobs));
        QCOMPARE(bench.set->mostRunning(), qMin(places, jobs));
        QCOMPARE(bench.set->runningCount(), 0);
        QVERIFY(bench.endedBySet.isEmpty());
    }

    // What the view does with its list: the jobs that start afterwards (all of them, in
    // order, once what runs has ended), and the running ones the set ended itself.
    void viewTurns_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("endedBySet");
        const QStringList all = keys(0, 6);
        QTest::newRow("nothing") << "" << all << QStringList();
        QTest::newRow("a shown one raised") << "raise k4"
                                            << QStringList{"k0", "k1", "k4", "k2", "k3", "k5"} << QStringList();
        QTest::newRow("a waiting one dropped") << "drop k3"
                                               << QStringList{"k0", "k1", "k2", "k4", "k5"} << QStringList();
        QTest::newRow("a running one dropped") << "drop k0" << all << QStringList{"k0"};
        QTest::newRow("keep only two") << "keep k1 k4" << QStringList{"k0", "k1", "k4"} << QStringList{"k0"};
        QTest::newRow("the view shows another item") << "clear" << QStringList{"k0", "k1"}
                                                     << QStringList{"k0", "k1"};
        QTest::newRow("the view moves on") << "moveon" << QStringList{"k0", "k1"} << QStringList();
        QTest::newRow("the view closes") << "close" << QStringList{"k0", "k1"} << QStringList{"k0", "k1"};
        QTest::newRow("a key asked twice") << "add k2" << all << QStringList();
        QTest::newRow("a start that starts nothing") << "refuse k2"
                                                     << QStringList{"k0", "k1", "k3", "k4", "k5"} << QStringList();
    }

    void viewTurns()
    {
        QFETCH(QString, turn);
        QFETCH(QStringList, started);
        QFETCH(QStringList, endedBySet);
        Bench bench(2);
        const QStringList words = turn.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("refuse"))
            bench.refused.insert(words.value(1));
        bench.addAll(6);
        if (verb == QLatin1String("raise")) {
            bench.set->raise(words.value(1));
        } else if (verb == QLatin1String("drop")) {
            bench.set->drop(words.value(1));
        } else if (verb == QLatin1String("keep")) {
            const QStringList shown = words.mid(1);
            bench.set->keepOnly(QSet<QString>(shown.begin(), shown.end()));
        } else if (verb == QLatin1String("clear")) {
            bench.set->clear();
        } else if (verb == QLatin1String("moveon")) {
            bench.set->dropWaiting();
        } else if (verb == QLatin1String("close")) {
            bench.view.reset();
        } else if (verb == QLatin1String("add")) {
            QVERIFY(!bench.add(words.value(1)));
        }
        QVERIFY(bench.alive() <= 2);
        bench.drain();
        QCOMPARE(bench.started, started);
        QStringList ended = bench.endedBySet;
        ended.sort();
        QCOMPARE(ended, endedBySet);
        QCOMPARE(bench.alive(), 0);
        if (bench.view) {
            QCOMPARE(bench.set->waitingCount(), 0);
            QCOMPARE(bench.set->startedCount(), started.size());
        }
    }

    // A job that ends inside its own start (a refused name reported at once) frees its place
    // for the next without a start nested in a start.
    void endsInsideItsStart()
    {
        QObject view;
        ViewDownloads set(1, &view);
        QStringList started;
        for (int i = 0; i < 3; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            set.add(key, [&started, key]() -> QObject* {
                started << key;
                auto* object = new QObject;
                object->deleteLater();
                return object;
            });
        }
        QCOMPARE(started, QStringList{"k0"});
        QTRY_COMPARE(started, (QStringList{"k0", "k1", "k2"}));
        QTRY_COMPARE(set.runningCount(), 0);
        QCOMPARE(set.mostRunning(), 1);
    }
};

QTEST_GUILESS_MAIN(TestViewDownloads)
#include "tst_viewdownloads.moc"
