/*
 * Checks the per-user marks that record how far synchronisation has got: times, version numbers,
 * image versions and the concern list, each read back through the accessors after a write. Every
 * test starts from a new fixture with the database of u1001 open, and the accessors work on
 * whichever database is current, so no handle is passed around. Two tables of function pointers
 * let one test body cover marks that behave alike. The last tests go through the writer object,
 * whose requests run at once on its own thread and are queued from another, and then repeat reads
 * with no database open.
 */
#include "DBTestFixture.h"

#include "db/BasicInfoDBOperateThread.h"
#include "db/DBCloudImg.h"
#include "db/DBConcernJidList.h"
#include "db/DBDingLastTime.h"
#include "db/DBInstall.h"
#include "db/DBLastTime.h"

#include <QThread>
#include <QtTest>

namespace {

struct TimeMark
{
    // Serves both as the sessionId value that selects the row and as the name of the test data
    // row.
    const char* key;
    // Goes into the SQL text with arg(), because a table name cannot be bound as a parameter; the
    // key is bound.
    const char* table;
    QString (*get)();
    // Returns nothing, so only a following get() can show whether the text was stored.
    void (*update)(const QString&);
};

const TimeMark kTimeMarks[] = {
    {"all_session", "last_time", &DBLastTime::getLastTime, &DBLastTime::updateLastTime},
    {"group_timestamp", "last_time", &DBLastTime::getLatestGroupTime, &DBLastTime::updateLatestGroupTime},
    {"session_set", "last_time", &DBLastTime::getLatestSessionSettingTime,
     &DBLastTime::updateLatestSessionSettingTime},
    {"all_dingsession", "dingmsglasttime", &DBDingLastTime::getLastTime, &DBDingLastTime::updateLastTime},
};

// Numeric counterpart of TimeMark. It needs no table field because versionMarks() looks for these
// keys in last_time only.
struct VersionMark
{
    const char* key;
    qint64 (*get)();
    void (*save)(qint64);
};

const VersionMark kVersionMarks[] = {
    {"myBlackList_version", &DBLastTime::getMyBlackListVersion, &DBLastTime::saveMyBlackListVersion},
    {"myFavRooms_version", &DBLastTime::getMyFavRoomsVersion, &DBLastTime::saveMyFavRoomsVersion},
    {"myDuuMsg_version", &DBLastTime::getMyDuuMsgVersion, &DBLastTime::saveMyDuuMsgVersion},
};

// Also runs DELETE and UPDATE statements to prepare a state the accessors do not offer; the
// returned list is then ignored.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

} // namespace

class TestSyncMarks : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    // Qt Test calls this once before the first test, whereas init() runs again for each data row,
    // so rows cannot see each other's writes.
    void initTestCase() { DBInstall(); }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup() { m_fx.reset(); }

    void timeMarks_data();
    void timeMarks();
    void versionMarks_data();
    void versionMarks();
    void saveLastTimeKeepsAnExistingMark();
    void groupAndSessionMarkExistence();
    void imageVersions();
    void concernList();
    void writerRequests();
    void requestFromAnotherThreadIsQueued();
    void withoutDatabaseReadersGiveDefaults();
};

void TestSyncMarks::timeMarks_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("deleteRowFirst");
    // Each mark gives two data rows, so four marks make eight runs. The row carries an index into
    // kTimeMarks, as an int column needs no metatype declaration.
    for (int i = 0; i < int(std::size(kTimeMarks)); ++i) {
        QTest::addRow("%s", kTimeMarks[i].key) << i << false;
        QTest::addRow("%s without row", kTimeMarks[i].key) << i << true;
    }
}

// A fresh or empty mark reads "-1"; an update stores the text whether or not the row exists.
void TestSyncMarks::timeMarks()
{
    QFETCH(int, mark);
    QFETCH(bool, deleteRowFirst);
    const TimeMark& m = kTimeMarks[mark];
    if (deleteRowFirst)
        rows(QStringLiteral("DELETE FROM %1 WHERE sessionId = ?").arg(m.table), {m.key});
    QCOMPARE(m.get(), QStringLiteral("-1"));
    m.update(QStringLiteral("123"));
    QCOMPARE(m.get(), QStringLiteral("123"));
    // The mark is opaque text: a plain number and a date with milliseconds must both come back
    // unchanged, without parsing or rounding.
    m.update(QStringLiteral("2024-05-01 10:00:00.123"));
    QCOMPARE(m.get(), QStringLiteral("2024-05-01 10:00:00.123"));
    // Two updates must leave exactly one row for the key, also when the first of them had to
    // create it.
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM %1 WHERE sessionId = ?").arg(m.table), {m.key}),
             QStringList{"1"});
}

void TestSyncMarks::versionMarks_data()
{
    QTest::addColumn<int>("mark");
    for (int i = 0; i < int(std::size(kVersionMarks)); ++i)
        QTest::addRow("%s", kVersionMarks[i].key) << i;
}

void TestSyncMarks::versionMarks()
{
    QFETCH(int, mark);
    const VersionMark& m = kVersionMarks[mark];
    QCOMPARE(m.get(), qint64(0));
    m.save(42);
    // Reads the column directly to pin the stored form: the number 42 is kept as the plain text
    // 42, in a single row.
    QCOMPARE(rows("SELECT lastTime FROM last_time WHERE sessionId = ?", {m.key}), QStringList{"42"});
    QCOMPARE(m.get(), qint64(42));
    // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through double
    // would give 9007199254740992 and fail the comparison.
    m.save(Q_INT64_C(9007199254740993));
    QCOMPARE(m.get(), Q_INT64_C(9007199254740993));
    // Text that is not a number must read as 0, the same value as a mark never saved; the digits
    // in x12 are not picked out.
    rows("UPDATE last_time SET lastTime = 'x12' WHERE sessionId = ?", {m.key});
    QCOMPARE(m.get(), qint64(0));
}

// Save and update differ: update overwrites, while save leaves a mark that already has a value.
// Here 200 is dropped and 100 stays, for both the session and the ding mark.
void TestSyncMarks::saveLastTimeKeepsAnExistingMark()
{
    DBLastTime::updateLastTime(QStringLiteral("100"));
    DBLastTime::saveLastTime(QStringLiteral("200"));
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("100"));
    DBDingLastTime::updateLastTime(QStringLiteral("100"));
    DBDingLastTime::saveLastTime(QStringLiteral("200"));
    QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("100"));
}

// Existence means a real value has been stored, and the two marks are independent: writing the
// group time must not make the session setting time appear.
void TestSyncMarks::groupAndSessionMarkExistence()
{
    QVERIFY(!DBLastTime::isExistLatestGroupTime());
    QVERIFY(!DBLastTime::isExistLatestSessionSettingTime());
    DBLastTime::updateLatestGroupTime(QStringLiteral("7"));
    QVERIFY(DBLastTime::isExistLatestGroupTime());
    QVERIFY(!DBLastTime::isExistLatestSessionSettingTime());
    DBLastTime::updateLatestSessionSettingTime(QStringLiteral("8"));
    QVERIFY(DBLastTime::isExistLatestSessionSettingTime());
}

void TestSyncMarks::imageVersions()
{
    QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("-1"));
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
    DBCloudImg::updateCloudImgVersion(QStringLiteral("20"));
    QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("20"));
    // The two image versions are kept apart, so updating one leaves the other at its default.
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));

    // A second insert for the user fails and keeps the stored version.
    DBCloudImg::saveCloudImgVersion(QStringLiteral("30"));
    QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("20"));

    // Another user has no row yet: the update creates it instead of getting stuck.
    m_fx->login->userId = QStringLiteral("u2002");
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
    DBCloudImg::updatePromotionImgVersion(QStringLiteral("5"));
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("5"));
    // The count is 2 although only u2002 was given a promotion version here, so the table already
    // held another row. Rows of several users share one database and the login's userId picks the
    // one to use.
    QCOMPARE(rows("SELECT count(*) FROM promotionimgversion"), QStringList{"2"});
}

void TestSyncMarks::concernList()
{
    const QString me = QStringLiteral("u1001");
    // The default time here is "0", not the "-1" of the other time marks. The missing list
    // compares equal to QString(), and that comparison does not tell null from empty.
    QCOMPARE(DBConcernJidList::getLastTime(me), QStringLiteral("0"));
    QCOMPARE(DBConcernJidList::getConcernJids(me), QString());

    QStringList jids;
    for (int i = 0; i < 120; ++i)
        jids.append(QStringLiteral("user%1@im").arg(i));
    const QString joined = jids.join(QLatin1Char(','));
    // Guards the test data itself: the 120 names take 1090 characters and the commas 119, so 1209
    // in all. This shows a long list is stored without being cut.
    QVERIFY(joined.size() > 1000);
    DBConcernJidList::updateTimeAndJids(me, QStringLiteral("1715000000"), joined);
    QCOMPARE(DBConcernJidList::getLastTime(me), QStringLiteral("1715000000"));
    QCOMPARE(DBConcernJidList::getConcernJids(me), joined);

    // Writing a user who has no entry yet must create one and leave the first user's list alone,
    // as the last comparison checks.
    DBConcernJidList::updateTimeAndJids(QStringLiteral("u3003"), QStringLiteral("9"), QStringLiteral("a,b"));
    QCOMPARE(DBConcernJidList::getConcernJids(QStringLiteral("u3003")), QStringLiteral("a,b"));
    QCOMPARE(DBConcernJidList::getConcernJids(me), joined);
}

void TestSyncMarks::writerRequests()
{
    BasicInfoDBOperateThread* writer = m_fx->context->getBasicInfoDBOperateThread();
    QVERIFY(writer);
    // Requests made on the writer's thread are done when the call returns.
    writer->updateLastTime(QStringLiteral("11"));
    writer->updateLatestGroupTime(QStringLiteral("12"));
    writer->updateLatestSessionSettingTime(QStringLiteral("13"));
    writer->saveMyFavRoomsVersion(14);
    writer->updateDingMsgLastTime(QStringLiteral("15"));
    // The first argument selects the image kind: 0 lands in the cloud image version, while 2, and
    // 1 further down, land in the promotion image version.
    writer->updateEmoVersion(0, QStringLiteral("16"));
    writer->updateEmoVersion(2, QStringLiteral("17"));
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("11"));
    QCOMPARE(DBLastTime::getLatestGroupTime(), QStringLiteral("12"));
    QCOMPARE(DBLastTime::getLatestSessionSettingTime(), QStringLiteral("13"));
    QCOMPARE(DBLastTime::getMyFavRoomsVersion(), qint64(14));
    QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("15"));
    QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("16"));
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("17"));

    // Plugins invoke the slots by name.
    QVERIFY(QMetaObject::invokeMethod(writer, "slot_updateEmoVersion", Q_ARG(int, 1),
                                      Q_ARG(QString, QStringLiteral("18"))));
    QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("18"));

    // instance() answers the writer of the file now open.
    QCOMPARE(BasicInfoDBOperateThread::instance(), writer);
    // Opening another user's database brings a new writer, so a pointer kept from before must not
    // be used for the new one. From here the old pointer is only compared.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u2002"), m_fx->root(), true));
    BasicInfoDBOperateThread* second = BasicInfoDBOperateThread::instance();
    QVERIFY(second && second != writer);
    QCOMPARE(m_fx->context->getBasicInfoDBOperateThread(), second);
    second->updateLastTime(QStringLiteral("21"));
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("21"));
}

void TestSyncMarks::requestFromAnotherThreadIsQueued()
{
    BasicInfoDBOperateThread* writer = m_fx->context->getBasicInfoDBOperateThread();
    // Changing the local string after the call proves that the request carries its own value: 31
    // must arrive, not "changed".
    QThread* worker = QThread::create([writer] {
        QString text = QStringLiteral("31");
        writer->updateLastTime(text);
        text = QStringLiteral("changed");
    });
    worker->start();
    // No early return while it runs: it uses the fixture's writer.
    worker->wait();
    delete worker;
    // Still the default, because wait() blocks this thread without running its event loop, where
    // the queued request is pending. QTRY_COMPARE then processes events until the value arrives.
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("-1"));
    QTRY_COMPARE(DBLastTime::getLastTime(), QStringLiteral("31"));
}

void TestSyncMarks::withoutDatabaseReadersGiveDefaults()
{
    closeAllDatabases();
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("-1"));
    QCOMPARE(DBLastTime::getMyBlackListVersion(), qint64(0));
    QVERIFY(!DBLastTime::isExistLatestGroupTime());
    QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("-1"));
    QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("-1"));
    QCOMPARE(DBConcernJidList::getLastTime(QStringLiteral("u1001")), QStringLiteral("0"));
    // Writes without a database must be harmless: they return normally, and the following read
    // still gives the default.
    DBLastTime::updateLastTime(QStringLiteral("1"));
    DBCloudImg::updateCloudImgVersion(QStringLiteral("1"));
    QCOMPARE(DBLastTime::getLastTime(), QStringLiteral("-1"));
}

// The guiless main creates a QCoreApplication, which supplies the event loop for the queued
// request without needing a display. The moc include has to follow because the Q_OBJECT class is
// defined in this source.
QTEST_GUILESS_MAIN(TestSyncMarks)
#include "tst_syncmarks.moc"
