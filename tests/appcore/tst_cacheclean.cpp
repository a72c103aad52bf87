/*
 * Runs the cache cleaner on temporary folders of generated files and the free-space check on
 * made-up drive sizes. makeFiles sets up names, sizes and modification times, a ClearRes method
 * deletes, and remaining lists what is left through a fresh ClearRes. The free-space tests replace
 * the real drive query with a provider, except the last one, which starts the thread as it is.
 */
#include "appcore/CCheckDiskFreeSpace.h"
#include "appcore/ClearRes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 64 bits wide because 50000 MiB, used below, is 52,428,800,000 bytes and overflows an int.
constexpr qint64 kMiB = 1024 * 1024;

// count sparse files named f0000.. in folder (split over two sub-folders when asked),
// together of totalBytes, file i modified at base + i seconds in the order given.
bool makeFiles(const QString& folder, int count, qint64 totalBytes, bool newestFirst, bool nested = false)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1600000000);
    for (int i = 0; i < count; ++i) {
        const QString sub = nested ? QStringLiteral("/s%1").arg(i % 2) : QString();
        QDir().mkpath(folder + sub);
        // Padding to four digits makes name order equal number order, which the first and last
        // checks below rely on.
        QFile file(folder + sub + QStringLiteral("/f%1.png").arg(i, 4, 10, QLatin1Char('0')));
        // The division drops the remainder: 900 MiB over 2500 files gives 377487 bytes each, 900
        // bytes short in all. Rows must therefore stay clear of the exact limit.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(totalBytes / count))
            return false;
        // Seconds after base, so a larger value is a newer file. With newestFirst and 2500 files,
        // f0000 gets 2500 and f2499 gets 1; otherwise f0000 gets 0 and is the oldest.
        const int age = newestFirst ? count - i : i;
        if (!file.setFileTime(base.addSecs(age), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// Bare names from all sub-folders, sorted. Links that collectFiles leaves out do not show up here,
// so tests about links look at the disk as well.
QStringList remaining(const QString& folder)
{
    ClearRes lister;
    QStringList names;
    for (const ClearRes::FileEntry& entry : lister.collectFiles(folder, nullptr))
        names << QFileInfo(entry.path).fileName();
    names.sort();
    return names;
}

} // namespace

class TestCacheClean : public QObject
{
    Q_OBJECT

private slots:
    void oldestGo_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("removed");
        // Files go only when both limits are passed, and then down to the keep count: 2500 - 2000
        // = 500. The next row has the size but too few files, the last one the files but not the
        // size.
        QTest::newRow("2500 files, 900 MiB") << 2500 << 900 * kMiB << 500;
        QTest::newRow("1999 files, 900 MiB") << 1999 << 900 * kMiB << 0;
        QTest::newRow("3000 files, 700 MiB") << 3000 << 700 * kMiB << 0;
    }

    void oldestGo()
    {
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(int, removed);
        QTemporaryDir dir;
        // Names run opposite to age, so sorting by name would pick the wrong files.
        QVERIFY(makeFiles(dir.path(), count, bytes, true));
        ClearRes clear;
        clear.clearOldest(dir.path(), ClearRes::kCacheByteLimit, ClearRes::kCacheKeepCount);
        const QStringList left = remaining(dir.path());
        QCOMPARE(left.size(), count - removed);
        // 2000 distinct names running from f0000 to f1999 leave no gap, so these two checks and
        // the count fix the whole set.
        if (removed) {
            // f0000 is the newest, the highest numbers the oldest.
            QCOMPARE(left.first(), QString("f0000.png"));
            QCOMPARE(left.last(), QString("f1999.png"));
        }
    }

    void walkOrderGoesFirst()
    {
        QTemporaryDir dir;
        QVERIFY(makeFiles(dir.path(), 2500, 900 * kMiB, true, true));
        ClearRes clear;
        clear.clearInWalkOrder(dir.path(), ClearRes::kCacheByteLimit, ClearRes::kCacheKeepCount);
        // Depth first by name: s0 (the even numbers) comes first and loses its first 500
        // names, f0000 to f0998, although they are its newest files; s1 is untouched.
        const QStringList s0 = QDir(dir.filePath("s0")).entryList(QDir::Files, QDir::Name);
        // Each sub-folder starts with 1250 files; all 500 removals fall on s0, which leaves 750.
        QCOMPARE(s0.size(), 750);
        QCOMPARE(s0.first(), QString("f1000.png"));
        QCOMPARE(QDir(dir.filePath("s1")).entryList(QDir::Files).size(), 1250);
    }

    void updatePackagesKeepTwo()
    {
        QTemporaryDir dir;
        QVERIFY(makeFiles(dir.path(), 3, 3, false));
        ClearRes clear;
        // With a byte limit of -1 even three bytes are cleaned down to the keep count. f0000, the
        // oldest here, goes; the second call finds two files and removes nothing.
        clear.clearOldest(dir.path(), -1, ClearRes::kUpdateKeepCount);
        QCOMPARE(remaining(dir.path()), (QStringList{"f0001.png", "f0002.png"}));
        clear.clearOldest(dir.path(), -1, ClearRes::kUpdateKeepCount);
        QCOMPARE(remaining(dir.path()).size(), 2);
    }

    void excludedByBareNameEverywhere()
    {
        QTemporaryDir dir;
        QVERIFY(makeFiles(dir.path(), 6, 6, false, true));
        ClearRes clear;
        // Two bare names, one in s0 and one in s1, and one full path: both forms must work.
        clear.setExcludeList({"f0000.png", "f0001.png", dir.filePath("s0/f0002.png")});
        qint64 total = 0;
        // Excluded files count neither in the list nor in the total: 6 - 3 files of one byte each.
        QCOMPARE(clear.collectFiles(dir.path(), &total).size(), 3);
        QCOMPARE(total, qint64(3));
        clear.clearOldest(dir.path(), -1, 0);
        QCOMPARE(remaining(dir.path()), (QStringList{"f0000.png", "f0001.png", "f0002.png"}));
    }

    void linkedOutsideFolderUntouched()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        QVERIFY(makeFiles(outside.path(), 3, 3, false));
        QVERIFY(makeFiles(dir.path(), 3, 3, false));
        // One link to a folder and one to a file. Following either would delete files of the other
        // folder.
        QVERIFY(QFile::link(outside.path(), dir.filePath("linked")));
        QVERIFY(QFile::link(outside.filePath("f0000.png"), dir.filePath("a_link.png")));
        ClearRes clear;
        clear.clearOldest(dir.path(), -1, 0);
        QVERIFY(remaining(dir.path()).isEmpty());
        QCOMPARE(remaining(outside.path()).size(), 3);
        QVERIFY(QFileInfo(dir.filePath("a_link.png")).isSymLink());
    }

    void missingFolderIsNothing()
    {
        ClearRes clear;
        // Starts at -1 so that the 0 below proves the total is written even when there is no
        // folder.
        qint64 total = -1;
        QVERIFY(clear.collectFiles("/nonexistent/cache", &total).isEmpty());
        QCOMPARE(total, qint64(0));
    }

    void lowSpace_data()
    {
        QTest::addColumn<qint64>("dataMiB");
        QTest::addColumn<qint64>("receivedMiB");
        QTest::addColumn<int>("expected");
        QTest::newRow("150 MiB on the data drive") << qint64(150) << qint64(50000) << 1;
        QTest::newRow("both low: one signal") << qint64(150) << qint64(10) << 1;
        QTest::newRow("200 MiB is enough") << qint64(200) << qint64(200) << 0;
        QTest::newRow("unknown counts as plenty") << qint64(-1) << qint64(-1) << 0;
    }

    void lowSpace()
    {
        QFETCH(qint64, dataMiB);
        QFETCH(qint64, receivedMiB);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString received = dir.filePath("received/files");
        auto* check = new CCheckDiskFreeSpace;
        check->setFreeSpaceProvider([&](const QString& folder) -> qint64 {
            const qint64 mib = folder.startsWith(received) ? receivedMiB : dataMiB;
            // The extra 1000 bytes put the 200 MiB row just above the round number. A negative
            // size is passed on as plain -1, the value for an unknown size.
            return mib < 0 ? -1 : mib * kMiB + 1000;
        });
        QSignalSpy spy(check, &CCheckDiskFreeSpace::signal_noFreeSpace);
        // Called directly, without starting the thread, so the signal has been counted when it
        // returns and the object is still the test's to delete.
        check->checkFreeSpace(dir.filePath("root"), received);
        QCOMPARE(spy.count(), expected);
        // The test never creates this folder, so the check has to.
        QVERIFY(QFileInfo(received).isDir());
        delete check;
    }

    void threadRunsAndDeletesItself()
    {
        // QPointer turns null when the object is destroyed, so the test can watch it without
        // owning it and must not delete it. The waiting macro keeps the event loop running
        // meanwhile.
        QPointer<CCheckDiskFreeSpace> check = new CCheckDiskFreeSpace;
        check->start();
        QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), TestWait::scaled(20000));
    }
};

QTEST_GUILESS_MAIN(TestCacheClean)
#include "tst_cacheclean.moc"
