#include "DBTestFixture.h"

#include "db/DBCloudImg.h"
#include "db/DBConcernJidList.h"
#include "db/DBInstall.h"
#include "db/DBServiceNumber.h"

#include <QtTest>

namespace {

QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

DBServiceData service(const QString& code, const QString& name = QStringLiteral("Help desk"))
{
    DBServiceData d;
    d.servicecode = code;
    d.name = name;
    d.description = QStringLiteral("desc");
    d.serviceicon = QStringLiteral("svc.png");
    d.subtype = 3;
    d.isInteractive = true;
    d.subject = QStringLiteral("subject");
    d.contactWay = QStringLiteral("contact");
    d.menu = QStringLiteral("[{\"name\":\"Home\",\"type\":1}]");
    d.isFold = true;
    d.channelId = QStringLiteral("KF1");
    d.version = QStringLiteral("12");
    d.namePY = QStringLiteral("hd");
    d.isOpenWaterMark = true;
    return d;
}

bool saveTo(const QString& table, const DBServiceData& data)
{
    return table == QLatin1String("servicenumber") ? DBServiceNumber::saveSericeNum(data)
                                                   : DBServiceNumber::saveLocalServiceNumberData(data);
}

QStringList codesFound(const QString& keyword)
{
    QStringList codes;
    for (const DBServiceData& d : DBServiceNumber::searchServiceNumbers(keyword))
        codes.append(d.servicecode);
    codes.sort();
    return codes;
}

} // namespace

class TestServiceNumbers : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase() { DBInstall(); }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup() { m_fx.reset(); }

    void subscriptionMark_data();
    void subscriptionMark();
    void rowReadsAsRecords();
    void storedFlagsAndVersion_data();
    void storedFlagsAndVersion();
    void apostrophesStay();
    void batchDelete();
    void lookupByCodes();
    void search_data();
    void search();
    void serviceVersion();
    void syncVersionSeedsAndUpdates_data();
    void syncVersionSeedsAndUpdates();
};

void TestServiceNumbers::subscriptionMark_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("afterInsert");
    QTest::addColumn<QString>("afterUpdate");
    // Subscribed rows are subscribed from their first save on; the local copy keeps the record's mark.
    QTest::newRow("subscribed") << "servicenumber" << "1" << "1";
    QTest::newRow("local copy") << "localservicenumber" << "0" << "1";
}

void TestServiceNumbers::subscriptionMark()
{
    QFETCH(QString, table);
    QFETCH(QString, afterInsert);
    QFETCH(QString, afterUpdate);
    DBServiceData d = service("s1");
    d.issub = false;
    QVERIFY(saveTo(table, d));
    QCOMPARE(rows(QStringLiteral("SELECT issub FROM %1").arg(table)), QStringList{afterInsert});
    d.issub = true;
    d.name = QStringLiteral("Renamed");
    QVERIFY(saveTo(table, d));
    QCOMPARE(rows(QStringLiteral("SELECT issub || name FROM %1").arg(table)), QStringList{afterUpdate + "Renamed"});
    if (table == "servicenumber") {
        d.issub = false;
        QVERIFY(saveTo(table, d));
        QCOMPARE(rows("SELECT issub FROM servicenumber"), QStringList{"1"});
    }
}

void TestServiceNumbers::rowReadsAsRecords()
{
    QVERIFY(DBServiceNumber::saveSericeNum(service("s1")));
    const QList<CServiceNumData> all = DBServiceNumber::getAllServiceNumbers();
    QCOMPARE(all.size(), 1);
    const CServiceNumData& s = all.first();
    QCOMPARE(s.iServiceCode, QStringLiteral("s1"));
    QCOMPARE(s.name, QStringLiteral("Help desk"));
    QCOMPARE(s.icon, QStringLiteral("svc.png"));
    QVERIFY(!s.iconPath.isEmpty());
    QCOMPARE(s.subType, 3);
    QVERIFY(s.isSub);
    QVERIFY(s.isInteractive);
    QCOMPARE(s.menuJson, service("s1").menu);
    QCOMPARE(s.menuList.size(), 1);
    QCOMPARE(s.menuList.first().name, QStringLiteral("Home"));
    QVERIFY(s.fold);
    QCOMPARE(s.channel.channelId, QStringLiteral("KF1"));
    QCOMPARE(s.version, QStringLiteral("12"));
    QCOMPARE(s.namePY, QStringLiteral("hd"));
    QVERIFY(s.openWatermark);

    // Rows without a code are left out of the list.
    rows("INSERT INTO servicenumber (servicecode, name) VALUES ('', 'nameless')");
    QCOMPARE(DBServiceNumber::getAllServiceNumbers().size(), 1);
}

void TestServiceNumbers::storedFlagsAndVersion_data()
{
    QTest::addColumn<QString>("interactive");
    QTest::addColumn<int>("number");
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("readVersion");
    QTest::newRow("T and 1") << "T" << 1 << QVariant("3") << true << "3";
    QTest::newRow("other texts and 2") << "t" << 2 << QVariant("") << false << "-1";
    QTest::newRow("F and 0, NULL version") << "F" << 0 << QVariant() << false << "-1";
}

// The local read sets every field, the interactive mark included, from its row.
void TestServiceNumbers::storedFlagsAndVersion()
{
    QFETCH(QString, interactive);
    QFETCH(int, number);
    QFETCH(QVariant, version);
    QFETCH(bool, on);
    QFETCH(QString, readVersion);
    for (const char* table : {"servicenumber", "localservicenumber"}) {
        QSqlQuery insert(currentDatabase());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (servicecode, isInteractive, issub, isFold, "
                                              "isOpenWaterMark, version) VALUES ('s1', ?, ?, ?, ?, ?)")
                                   .arg(table)));
        for (const QVariant& value : QVariantList{interactive, number, number, number, version})
            insert.addBindValue(value);
        QVERIFY(insert.exec());
    }
    DBServiceData local = service("old");
    QVERIFY(local.isInteractive);
    QVERIFY(DBServiceNumber::getLocalServiceNumberData("s1", local));
    QCOMPARE(local.servicecode, QStringLiteral("s1"));
    QCOMPARE(local.isInteractive, on);
    QCOMPARE(local.issub, on);
    QCOMPARE(local.isFold, on);
    QCOMPARE(local.isOpenWaterMark, on);
    QCOMPARE(local.version, readVersion);
    QCOMPARE(local.name, QString());

    const CServiceNumData s = DBServiceNumber::getAllServiceNumbers().value(0);
    QCOMPARE(s.isInteractive, on);
    QCOMPARE(s.isSub, on);
    QCOMPARE(s.fold, on);
    QCOMPARE(s.openWatermark, on);
    QCOMPARE(s.version, readVersion);
    QCOMPARE(s.channel.channelId, QString());

    DBServiceData untouched = service("keep");
    QVERIFY(!DBServiceNumber::getLocalServiceNumberData("missing", untouched));
    QCOMPARE(untouched.servicecode, QStringLiteral("keep"));
}

void TestServiceNumbers::apostrophesStay()
{
    const QString code = QStringLiteral("it's");
    QVERIFY(DBServiceNumber::saveSericeNum(service(code, "Bob's desk")));
    QVERIFY(DBServiceNumber::saveSericeNum(service(code, "Bob's new desk")));
    QCOMPARE(rows("SELECT servicecode || '|' || name FROM servicenumber"), QStringList{"it's|Bob's new desk"});
    QCOMPARE(DBServiceNumber::getServiceNumbersByCodes({code}).keys(), QStringList{code});
    DBServiceNumber::delSericeNum({code});
    QCOMPARE(rows("SELECT count(*) FROM servicenumber"), QStringList{"0"});
}

void TestServiceNumbers::batchDelete()
{
    for (const char* code : {"a", "b", "c"})
        QVERIFY(DBServiceNumber::saveSericeNum(service(code)));
    QVERIFY(DBServiceNumber::saveLocalServiceNumberData(service("a")));
    DBServiceNumber::delSericeNum({});
    QCOMPARE(rows("SELECT count(*) FROM servicenumber"), QStringList{"3"});
    DBServiceNumber::delSericeNum({"a", "missing", "c"});
    QCOMPARE(rows("SELECT servicecode FROM servicenumber"), QStringList{"b"});
    // The local copy is never deleted from.
    QCOMPARE(rows("SELECT servicecode FROM localservicenumber"), QStringList{"a"});
    QSqlDatabase db = currentDatabase();
    QVERIFY(db.transaction());
    QVERIFY(db.commit());
}

void TestServiceNumbers::lookupByCodes()
{
    QVERIFY(DBServiceNumber::getServiceNumbersByCodes({}).isEmpty());
    QStringList codes;
    for (int i = 0; i < 1200; ++i)
        codes.append(QStringLiteral("s%1").arg(i));
    DBServiceData d = service(QString());
    for (const QString& code : {QStringLiteral("s5"), QStringLiteral("s700"), QStringLiteral("s1199"),
                                QStringLiteral("other")}) {
        d.servicecode = code;
        QVERIFY(DBServiceNumber::saveSericeNum(d));
    }
    const QMap<QString, CServiceNumData> found = DBServiceNumber::getServiceNumbersByCodes(codes);
    QCOMPARE(found.keys(), (QStringList{"s1199", "s5", "s700"}));
    QCOMPARE(found.value("s700").iServiceCode, QStringLiteral("s700"));
}

void TestServiceNumbers::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("empty keyword") << "" << QStringList{"s1", "s2", "s3", "s4"};
    QTest::newRow("by pinyin, any case") << "BFB" << QStringList{"s1"};
    QTest::newRow("percent taken literally") << "50%" << QStringList{"s1"};
    QTest::newRow("underscore taken literally") << "a_b" << QStringList{"s2"};
    QTest::newRow("apostrophe") << "Bob's" << QStringList{"s4"};
    QTest::newRow("backslash") << "c\\d" << QStringList{"s3"};
}

void TestServiceNumbers::search()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, codes);
    const QStringList names{"50% off", "a_b desk", "c\\d", "Bob's 500"};
    const QStringList pinyin{"bfb", "ab", "cd", "bob"};
    for (int i = 0; i < names.size(); ++i) {
        DBServiceData d = service(QStringLiteral("s%1").arg(i + 1), names.at(i));
        d.namePY = pinyin.at(i);
        QVERIFY(DBServiceNumber::saveSericeNum(d));
    }
    rows("INSERT INTO servicenumber (servicecode, name) VALUES ('x1', 'aXb 5000')");
    if (keyword.isEmpty())
        codes.append("x1");
    QCOMPARE(codesFound(keyword), codes);
}

void TestServiceNumbers::serviceVersion()
{
    QCOMPARE(DBServiceNumber::getServiceVersion("me@im"), QStringLiteral("-1"));
    DBServiceNumber::saveServiceVersion("me@im", "");
    QCOMPARE(DBServiceNumber::getServiceVersion("me@im"), QString(""));
    // An empty stored version does not block the next one.
    DBServiceNumber::saveServiceVersion("me@im", "3");
    QCOMPARE(DBServiceNumber::getServiceVersion("me@im"), QStringLiteral("3"));
    DBServiceNumber::saveServiceVersion("other@im", "9");
    QCOMPARE(DBServiceNumber::getServiceVersion("me@im"), QStringLiteral("3"));
    QCOMPARE(rows("SELECT count(*) FROM servicenumberversion"), QStringList{"2"});
}

void TestServiceNumbers::syncVersionSeedsAndUpdates_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("seed");
    QTest::newRow("cloud images") << "cloudimgversion" << "u1001|";
    QTest::newRow("promotion images") << "promotionimgversion" << "u1001|";
    QTest::newRow("followed contacts") << "myconcernjidlist" << "u1001|0|";
}

// The user's rows are seeded once, read as "no version", and later updated in place.
void TestServiceNumbers::syncVersionSeedsAndUpdates()
{
    QFETCH(QString, table);
    QFETCH(QString, seed);
    const QString all = QStringLiteral("SELECT %1 FROM %2")
                            .arg(table == "myconcernjidlist" ? "uid || '|' || version || '|' || concernjids"
                                                             : "myjid || '|' || version",
                                 table);
    QCOMPARE(rows(all), QStringList{seed});
    closeAllDatabases();
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    QCOMPARE(rows(all), QStringList{seed});

    if (table == "cloudimgversion") {
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("-1"));
        DBCloudImg::updateCloudImgVersion("20");
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("20"));
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
    } else if (table == "promotionimgversion") {
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
        DBCloudImg::updatePromotionImgVersion("21");
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("21"));
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("-1"));
    } else {
        QCOMPARE(DBConcernJidList::getLastTime("u1001"), QStringLiteral("0"));
        QCOMPARE(DBConcernJidList::getConcernJids("u1001"), QString());
        DBConcernJidList::updateTimeAndJids("u1001", "", "a@im");
        QCOMPARE(DBConcernJidList::getLastTime("u1001"), QStringLiteral("0"));
        DBConcernJidList::updateTimeAndJids("u1001", "1715", "a@im,b@im");
        QCOMPARE(DBConcernJidList::getLastTime("u1001"), QStringLiteral("1715"));
        QCOMPARE(DBConcernJidList::getConcernJids("u1001"), QStringLiteral("a@im,b@im"));
    }
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestServiceNumbers)
#include "tst_servicenumbers.moc"
