/*
 * Checks the storage behind the workbench: applications grouped by role and list, their versions
 * and tips, the menu trees, the application numbers, the browser history and the task list. Each
 * test opens a new database for u1001, saves through DBWorkBenchApp or DBWorkBenchMenu and
 * compares both what the readers return and which table rows are left. An application's data sits
 * in a catalogue table, applicationinfonew, while separate tables say which lists show it, so many
 * tests watch that one does not drag the other along. Small builders supply records with distinct
 * values.
 */
#include "DBTestFixture.h"

#include "db/DBInstall.h"
#include "db/DBWorkBenchApp.h"
#include "db/DBWorkBenchMenu.h"

#include <QtTest>

namespace {

QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// An empty result also counts as 0, since value(0) then gives an empty string. The table name is
// placed in the SQL text because it cannot be bound.
int count(const QString& table)
{
    return rows(QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0).toInt();
}

// Fills the fields with values that differ from their defaults and from each other, so a lost or
// swapped column shows up. The name has apostrophes to break any statement that pastes it in
// unescaped, and the two parent ids differ to show which one a list uses.
DBApplicationDataNew app(const QString& code, const QString& name = QStringLiteral("O'Brien's desk"))
{
    DBApplicationDataNew a;
    a.appcode = code;
    a.name = name;
    a.description = QStringLiteral("desc");
    a.pcappurl = QStringLiteral("https://apps.example/") + code;
    a.appicon = QStringLiteral("icon.png");
    a.innerbrower = true;
    a.grouptype = 7;
    a.inpopular = true;
    a.commonparentid = QStringLiteral("common-parent");
    a.parentid = QStringLiteral("centre-parent");
    a.popularindex = 3;
    a.orderindex = 4;
    a.version = QStringLiteral("v1");
    a.remind = true;
    a.istip = 1;
    a.infolder = true;
    a.foldername = QStringLiteral("Tools");
    a.folderindex = 5;
    return a;
}

// A node without a parent is a root and not a leaf; any other starts as a leaf. The order index is
// the length of the id, so "9" gets 1 and "10" gets 2.
DBMenuTreeData node(const QString& id, const QString& parent, const QString& name = QString())
{
    DBMenuTreeData n;
    n.id = id;
    n.parentid = parent;
    n.name = name.isEmpty() ? QStringLiteral("node ") + id : name;
    n.url = QStringLiteral("https://menu.example/") + id;
    n.isleaf = parent != QString();
    n.orderindex = id.size();
    return n;
}

// The ids come from QMap keys and are therefore in string order, not in orderindex order.
QStringList childIds(const QString& parent, const QString& function)
{
    return DBWorkBenchMenu::getWorkBenchMenuChildren(parent, function).keys();
}

} // namespace

class TestWorkBench : public QObject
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

    void saveByGroupType_data();
    void saveByGroupType();
    void relationRowPlacement();
    void popularRowLeavesWithItsMark();
    void removeFromRole_data();
    void removeFromRole();
    void versions_data();
    void versions();
    void tipNeedsRelationRow();
    void menuReplaceWithDuplicateRollsBack();
    void menuTreeReplaceAndAmend();
    void appNumbers();
    void appNumberVersion();
    void browserHistory();
    void taskList();
};

// The list type decides the tables: 0 writes only the recommended list, 1 the catalogue and the
// popular list, 2 and 3 the catalogue and the relation of role and application. The row without a
// role for type 2 expects a catalogue entry although the call returns false, so a failed save does
// not mean that nothing was written.
void TestWorkBench::saveByGroupType_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    // Rows of applicationinfonew, mydeskrecommend, mydeskpopular, mydeskrolerelation.
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("recommended") << "r1" << 0 << true << QList<int>{0, 1, 0, 0};
    QTest::newRow("recommended without role") << "" << 0 << false << QList<int>{0, 0, 0, 0};
    QTest::newRow("popular ignores the role") << "" << 1 << true << QList<int>{1, 0, 1, 0};
    QTest::newRow("common") << "r1" << 2 << true << QList<int>{1, 0, 0, 1};
    QTest::newRow("role centre") << "r1" << 3 << true << QList<int>{1, 0, 0, 1};
    QTest::newRow("common without role") << "" << 2 << false << QList<int>{1, 0, 0, 0};
    QTest::newRow("unknown type") << "r1" << 4 << false << QList<int>{0, 0, 0, 0};
}

void TestWorkBench::saveByGroupType()
{
    QFETCH(QString, role);
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(QList<int>, counts);
    const DBApplicationDataNew saved = app(QStringLiteral("a1"));
    QCOMPARE(DBWorkBenchApp::saveWorkBenchAllAplication(role, saved, type), ok);
    const QList<int> found{count("applicationinfonew"), count("mydeskrecommend"), count("mydeskpopular"),
                           count("mydeskrolerelation")};
    QCOMPARE(found, counts);

    const QVector<DBApplicationDataNew> read = DBWorkBenchApp::getWorkBenchApplications(role, type);
    QCOMPARE(read.size(), ok ? 1 : 0);
    // A rejected save must read as an empty list, and first() may not be called on an empty
    // vector.
    if (!ok)
        return;
    const DBApplicationDataNew& a = read.first();
    QCOMPARE(a.appcode, saved.appcode);
    QCOMPARE(a.name, saved.name);   // the apostrophes stay
    QCOMPARE(a.pcappurl, saved.pcappurl);
    QVERIFY(a.innerbrower);
    // Type 1 does not give the saved order index of 4 back in this field; it reads 0.
    QCOMPARE(a.orderindex, type == 1 ? 0 : 4);
    // The recommended list has no description to return, and the fields checked for type 1 and
    // above are not expected from it either.
    QCOMPARE(a.description, type == 0 ? QString() : saved.description);
    QCOMPARE(a.inpopular, type == 1);   // a new relation row starts outside the popular list
    // A reader fills only the parent field of its own list: commonparentid for type 2, parentid
    // for type 3, and neither for types 0 and 1.
    QCOMPARE(a.commonparentid, type == 2 ? saved.commonparentid : QString());
    QCOMPARE(a.parentid, type == 3 ? saved.parentid : QString());
    if (type >= 1) {
        QCOMPARE(a.grouptype, 7);
        QCOMPARE(a.version, QStringLiteral("v1"));
        QCOMPARE(a.istip, 1);
        QCOMPARE(a.foldername, QStringLiteral("Tools"));
        QCOMPARE(a.folderindex, 5);
    }
}

// Types 2 and 3 share one relation row per role and application, so the second save moves the
// application instead of adding a row. It also takes the record's popular mark, which the first
// insert had left at 0.
void TestWorkBench::relationRowPlacement()
{
    DBApplicationDataNew a = app(QStringLiteral("a1"));
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("r1", a, 2));
    a.parentid = QStringLiteral("centre-2");
    a.orderindex = 9;
    a.istip = 0;
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("r1", a, 3));
    QCOMPARE(count("mydeskrolerelation"), 1);
    // Joining the columns checks four values in one comparison; a NULL in one of them would make
    // the whole SQL result NULL. The centre's parentid and order index 9 end up in commonparentid
    // and commonindex.
    QCOMPARE(rows("SELECT commonparentid || '|' || commonindex || '|' || inpopular || '|' || istip "
                  "FROM mydeskrolerelation"),
             QStringList{"centre-2|9|1|0"});
    // The same row read as the role's common list puts the parent into commonparentid.
    const auto common = DBWorkBenchApp::getWorkBenchApplications("r1", 2);
    QCOMPARE(common.size(), 1);
    QCOMPARE(common.first().commonparentid, QStringLiteral("centre-2"));
    // Relations belong to a role, so r2 sees nothing of what was saved for r1.
    QVERIFY(DBWorkBenchApp::getWorkBenchApplications("r2", 2).isEmpty());
}

void TestWorkBench::popularRowLeavesWithItsMark()
{
    DBApplicationDataNew a = app(QStringLiteral("a1"));
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("", a, 1));
    // Saving as popular with the mark cleared acts as a removal: the call succeeds, the popular
    // row goes and the catalogue row stays.
    a.inpopular = false;
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("", a, 1));
    QCOMPARE(count("mydeskpopular"), 0);
    QCOMPARE(count("applicationinfonew"), 1);
    QVERIFY(DBWorkBenchApp::getPopularApplications().isEmpty());

    QVERIFY(DBWorkBenchApp::saveWorkBenchAllCenterApplication(a));
    const auto centre = DBWorkBenchApp::getCenterApplications();
    QCOMPARE(centre.size(), 1);
    QCOMPARE(centre.first().parentid, QStringLiteral("centre-parent"));
    QCOMPARE(centre.first().orderindex, 4);
    // An empty application code is refused rather than taken as a request that matches nothing.
    QVERIFY(!DBWorkBenchApp::delApplicationInCenter(QString()));
    QVERIFY(DBWorkBenchApp::delApplicationInCenter("a1"));
    QCOMPARE(count("mydeskcenter"), 0);
    // Leaving the centre keeps the catalogue row even though no list shows the application any
    // more. Only removal from a role, tested below, cleans the catalogue.
    QCOMPARE(count("applicationinfonew"), 1);
}

void TestWorkBench::removeFromRole_data()
{
    // Names the second place that still shows the application when r1 drops it; empty means there
    // is none.
    QTest::addColumn<QString>("alsoShownBy");
    QTest::addColumn<bool>("catalogueStays");
    QTest::newRow("last relation") << "" << false;
    QTest::newRow("another role") << "role" << true;
    QTest::newRow("popular list") << "popular" << true;
    QTest::newRow("centre") << "centre" << true;
}

// Removing an application from a role drops its catalogue row only when nothing shows it.
void TestWorkBench::removeFromRole()
{
    QFETCH(QString, alsoShownBy);
    QFETCH(bool, catalogueStays);
    const DBApplicationDataNew a = app(QStringLiteral("a1"));
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("r1", a, 2));
    QVERIFY(DBWorkBenchApp::saveDeskRecommendApplication("r1", a));
    if (alsoShownBy == "role")
        QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("r2", a, 3));
    else if (alsoShownBy == "popular")
        QVERIFY(DBWorkBenchApp::savePopularApplication(a));
    else if (alsoShownBy == "centre")
        QVERIFY(DBWorkBenchApp::saveWorkBenchAllCenterApplication(a));

    // Without a role the removal is refused, and the steps below rely on the row still being
    // there.
    QVERIFY(!DBWorkBenchApp::delApplicationInRole("", "a1", 2));
    // Type 1 keeps the relation row and clears its popular mark.
    rows("UPDATE mydeskrolerelation SET inpopular = 1");
    QVERIFY(DBWorkBenchApp::delApplicationInRole("r1", "a1", 1));
    // The filter on r1 matters: the UPDATE above marked the relation rows of all roles, and the
    // removal was asked for r1 alone.
    QCOMPARE(rows("SELECT inpopular FROM mydeskrolerelation WHERE roleid = 'r1'"), QStringList{"0"});
    // Type 0 takes away the recommended entry only. The relation row must survive it, since the
    // type 2 removal that follows is the one that decides about the catalogue.
    QVERIFY(DBWorkBenchApp::delApplicationInRole("r1", "a1", 0));
    QCOMPARE(count("mydeskrecommend"), 0);

    QVERIFY(DBWorkBenchApp::delApplicationInRole("r1", "a1", 2));
    QCOMPARE(rows("SELECT count(*) FROM mydeskrolerelation WHERE roleid = 'r1'"), QStringList{"0"});
    QCOMPARE(count("applicationinfonew"), catalogueStays ? 1 : 0);
    // The popular list still has its entry, so the earlier type 1 removal changed only the mark in
    // the relation row and did not touch this list.
    if (alsoShownBy == "popular")
        QCOMPARE(DBWorkBenchApp::getPopularApplications().size(), 1);
    if (alsoShownBy == "centre")
        QCOMPARE(DBWorkBenchApp::getCenterApplications().size(), 1);
}

void TestWorkBench::versions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("role");
    // Tells whether the save should succeed; when it is false, the version must go on reading as
    // "-1".
    QTest::addColumn<bool>("stored");
    QTest::newRow("recommended") << 0 << "r1" << true;
    QTest::newRow("popular, any role") << 1 << "" << true;
    QTest::newRow("common") << 2 << "r1" << true;
    QTest::newRow("role centre") << 3 << "r1" << true;
    QTest::newRow("no role") << 2 << "" << false;
    QTest::newRow("type without a version") << 4 << "r1" << false;
}

void TestWorkBench::versions()
{
    QFETCH(int, type);
    QFETCH(QString, role);
    QFETCH(bool, stored);
    QCOMPARE(DBWorkBenchApp::getWorkBenchVersion(role, type), QStringLiteral("-1"));
    QCOMPARE(DBWorkBenchApp::saveWorkBenchVersion(role, type, "7"), stored);
    // A refused save must leave no trace, so the reader still answers the default.
    QCOMPARE(DBWorkBenchApp::getWorkBenchVersion(role, type), stored ? QStringLiteral("7") : QStringLiteral("-1"));
    if (!stored)
        return;
    // An empty version reads as none, and the next save still lands (the row is not stuck).
    QVERIFY(DBWorkBenchApp::saveWorkBenchVersion(role, type, ""));
    QCOMPARE(DBWorkBenchApp::getWorkBenchVersion(role, type), QStringLiteral("-1"));
    QVERIFY(DBWorkBenchApp::saveWorkBenchVersion(role, type, "8"));
    QCOMPARE(DBWorkBenchApp::getWorkBenchVersion(role, type), QStringLiteral("8"));
    // Three saves, "7", empty and "8", leave a single row. Type 1 has a version table of its own
    // because its version does not depend on a role.
    QCOMPARE(count(type == 1 ? "mydeskpopularversion" : "mydeskroleversion"), 1);
    // Each list of a role has its own version.
    for (int other : {0, 2, 3}) {
        // Skips the list just saved. Type 1 is left out altogether, as its data row has an empty
        // role and there are no sibling lists to compare.
        if (other != type && type != 1)
            QCOMPARE(DBWorkBenchApp::getWorkBenchVersion(role, other), QStringLiteral("-1"));
    }
    // The centre has one version without role or type, and none of the saves above may have set
    // it. It follows the same rule: an empty version first, then c2, in one row.
    QCOMPARE(DBWorkBenchApp::getWorkBenchCenterVersion(), QStringLiteral("-1"));
    QVERIFY(DBWorkBenchApp::saveWorkBenchCenterVersion(""));
    QVERIFY(DBWorkBenchApp::saveWorkBenchCenterVersion("c2"));
    QCOMPARE(DBWorkBenchApp::getWorkBenchCenterVersion(), QStringLiteral("c2"));
    QCOMPARE(count("mydeskcenterversion"), 1);
}

// The tip is a column of the relation row. Setting it for an unknown pair must fail and must not
// create a row, or the application would appear in a role that never got it.
void TestWorkBench::tipNeedsRelationRow()
{
    QVERIFY(!DBWorkBenchApp::updateApplicationTip("r1", "a1", true));
    QCOMPARE(count("mydeskrolerelation"), 0);
    DBApplicationDataNew a = app(QStringLiteral("a1"));
    a.istip = 0;
    QVERIFY(DBWorkBenchApp::saveWorkBenchAllAplication("r1", a, 2));
    QVERIFY(DBWorkBenchApp::updateApplicationTip("r1", "a1", true));
    QCOMPARE(DBWorkBenchApp::getWorkBenchApplications("r1", 2).first().istip, 1);
    QVERIFY(!DBWorkBenchApp::updateApplicationTip("r1", "", true));
}

// A replacement that fails part-way leaves the old tree and version, and no open transaction.
void TestWorkBench::menuReplaceWithDuplicateRollsBack()
{
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({node("1", ""), node("2", "1")}, "fA", "v1"));
    // Id 4 comes twice under the same function, so the save fails after the replacement has begun.
    QVERIFY(!DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({node("3", ""), node("4", "3"), node("4", "3")},
                                                              "fA", "v2"));
    QCOMPARE(childIds("", "fA"), QStringList{"1"});
    QCOMPARE(childIds("1", "fA"), QStringList{"2"});
    QCOMPARE(DBWorkBenchMenu::getWorkBenchFunctionVersions().value("fA"), QStringLiteral("v1"));

    // SQLite cannot start a transaction inside another on the same connection, so a successful
    // transaction() shows that the failed save closed its own.
    QSqlDatabase db = currentDatabase();
    QVERIFY(db.transaction());
    QVERIFY(db.commit());
    // The same nodes without the duplicate go through, which shows that the duplicate alone caused
    // the failure and that the tree can still be replaced.
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({node("3", ""), node("4", "3")}, "fA", "v2"));
    QCOMPARE(childIds("", "fA"), QStringList{"3"});
    QCOMPARE(DBWorkBenchMenu::getWorkBenchFunctionVersions().value("fA"), QStringLiteral("v2"));

    // Another connection sees the committed tree, so nothing is left pending.
    QCOMPARE(DBTest::sqlite3(m_fx->userFolder() + "/basicInfo.db", "SELECT group_concat(id) FROM workbenchmenutree"),
             QStringLiteral("3,4"));
}

void TestWorkBench::menuTreeReplaceAndAmend()
{
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({node("1", ""), node("2", "1")}, "fA", "a1"));
    // Id 1 is used in both trees, so node ids need to be unique only within a function.
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({node("1", ""), node("9", "1")}, "fB", "b1"));
    // An empty list empties the tree and still stores the version; the other function stays.
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({}, "fA", "a2"));
    QVERIFY(childIds("", "fA").isEmpty());
    QCOMPARE(childIds("1", "fB"), QStringList{"9"});
    const QMap<QString, QString> versions{{"fA", "a2"}, {"fB", "b1"}};
    QCOMPARE(DBWorkBenchMenu::getWorkBenchFunctionVersions(), versions);

    // Amending: an existing node is updated, a new one added, the rest stays.
    DBMenuTreeData changed = node("9", "1", QStringLiteral("Team's page"));
    // Reverses the leaf flag and sets 12 where node() gave 1, so that an update which wrote only
    // the name would be noticed.
    changed.isleaf = false;
    changed.orderindex = 12;
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTree(changed, "fB"));
    QVERIFY(DBWorkBenchMenu::saveWorkBenchMenuTree(node("10", "1", QStringLiteral("It's new")), "fB"));
    const QMap<QString, DBMenuTreeData> children = DBWorkBenchMenu::getWorkBenchMenuChildren("1", "fB");
    // Keys sort as strings, which puts "10" before "9". The extra parentheses keep the comma in
    // the braces from splitting the macro arguments.
    QCOMPARE(children.keys(), (QStringList{"10", "9"}));
    QCOMPARE(children.value("9").name, QStringLiteral("Team's page"));
    QCOMPARE(children.value("9").orderindex, 12);
    QVERIFY(!children.value("9").isleaf);
    QCOMPARE(children.value("10").name, QStringLiteral("It's new"));
    QVERIFY(children.value("10").isleaf);
    QCOMPARE(childIds("", "fB"), QStringList{"1"});

    // An empty function name yields no children and is refused for a version. An empty version,
    // however, is accepted and must not block the next save.
    QVERIFY(DBWorkBenchMenu::getWorkBenchMenuChildren("", "").isEmpty());
    QVERIFY(!DBWorkBenchMenu::saveWorkBenchFunctionVersion("", "x"));
    QVERIFY(DBWorkBenchMenu::saveWorkBenchFunctionVersion("fC", ""));
    QVERIFY(DBWorkBenchMenu::saveWorkBenchFunctionVersion("fC", "c1"));
    QCOMPARE(DBWorkBenchMenu::getWorkBenchFunctionVersions().value("fC"), QStringLiteral("c1"));
}

void TestWorkBench::appNumbers()
{
    DBApplicationDataNew a = app(QStringLiteral("n1"));
    a.isimutable = 1;
    a.isshowname = 1;
    a.isbindservice = true;
    a.level = 2;
    a.sortid = QStringLiteral("003");
    a.remindversion = 11;
    a.appmenuname = QStringLiteral("menu");
    a.appsubject = QStringLiteral("subject");
    a.appcontactway = QStringLiteral("contact");
    QVERIFY(DBWorkBenchApp::saveRecommendApplication(a));
    QVERIFY(DBWorkBenchApp::delRecommendApplication("n1"));
    // Deleting an unknown code counts as success, so callers cannot use the result to learn
    // whether the entry existed.
    QVERIFY(DBWorkBenchApp::delRecommendApplication("missing"));
    QVector<DBApplicationDataNew> read = DBWorkBenchApp::getRecommendApplications();
    QCOMPARE(read.size(), 1);
    // Deletion only sets a mark: the entry is still returned, with isdelete 1, and its tip drops
    // from 1 to 0. Readers therefore have to look at isdelete themselves.
    QCOMPARE(read.first().isdelete, 1);
    QCOMPARE(read.first().istip, 0);

    // Saving again undeletes it and takes the record's tip.
    QVERIFY(DBWorkBenchApp::saveRecommendApplication(a));
    read = DBWorkBenchApp::getRecommendApplications();
    // The reference is taken after read has been assigned again; one taken earlier would point
    // into the old vector.
    const DBApplicationDataNew& r = read.first();
    QCOMPARE(r.isdelete, 0);
    QCOMPARE(r.istip, 1);
    QCOMPARE(r.name, a.name);
    QCOMPARE(r.isimutable, 1);
    QCOMPARE(r.isshowname, 1);
    QVERIFY(r.isbindservice);
    QCOMPARE(r.parentid, a.parentid);
    QCOMPARE(r.grouptype, 7);
    QCOMPARE(r.level, 2);
    // The sort id is text, so the leading zeros have to survive.
    QCOMPARE(r.sortid, QStringLiteral("003"));
    QCOMPARE(r.remindversion, 11);
    QCOMPARE(r.appmenuname, QStringLiteral("menu"));
    QCOMPARE(r.appsubject, QStringLiteral("subject"));
    QCOMPARE(r.appcontactway, QStringLiteral("contact"));

    // The common list is only marked and read here.
    rows("INSERT INTO appnumbercommon (appcode, name, istip, isdelete) VALUES ('c1', 'common', 0, 0)");
    // Sets the tip on an entry of the common list, which starts at 0 in the row inserted above.
    QVERIFY(DBWorkBenchApp::updateApplication("c1", true));
    QCOMPARE(DBWorkBenchApp::getCommonApplications().first().istip, 1);
    QVERIFY(DBWorkBenchApp::delCommonApplication("c1"));
    const DBApplicationDataNew common = DBWorkBenchApp::getCommonApplications().first();
    QCOMPARE(common.isdelete, 1);
    QCOMPARE(common.istip, 0);
}

void TestWorkBench::appNumberVersion()
{
    QCOMPARE(DBWorkBenchApp::getAppNumberInfoVersion("me@im"), QStringLiteral("-1"));
    DBWorkBenchApp::saveAppNumberInfoVersion("me@im", "");
    // Unlike the workbench versions, an empty version is handed back as empty here; "-1" stands
    // only for an account with nothing stored.
    QCOMPARE(DBWorkBenchApp::getAppNumberInfoVersion("me@im"), QString(""));
    DBWorkBenchApp::saveAppNumberInfoVersion("me@im", "5");
    QCOMPARE(DBWorkBenchApp::getAppNumberInfoVersion("me@im"), QStringLiteral("5"));
    QCOMPARE(count("appnumberinfoversion"), 1);
}

void TestWorkBench::browserHistory()
{
    QList<BrowserHistoryData> pages;
    // Starting the dates at day 10 keeps them two digits wide, from 2024-05-10 to 2024-05-21, so
    // they sort correctly even as text.
    for (int i = 0; i < 12; ++i)
        pages.append({QStringLiteral("https://p/%1").arg(i), QStringLiteral("page %1").arg(i),
                      QStringLiteral("2024-05-%1").arg(i + 10)});
    DBWorkBenchApp::saveBrowserHistory(pages);
    DBWorkBenchApp::saveBrowserHistory({{"https://p/0", "Bob's page", "2024-06-01"}});
    const QList<BrowserHistoryData> read = DBWorkBenchApp::getBrowserHistory();
    // Reading stops at the ten latest pages: p/0, saved again with a June date, comes first, then
    // p/11 down to p/3. Pages p/1 and p/2 are not returned.
    QCOMPARE(read.size(), 10);
    QCOMPARE(read.first().browerUrl, QStringLiteral("https://p/0"));
    QCOMPARE(read.first().browerTitle, QStringLiteral("Bob's page"));
    QCOMPARE(read.at(1).browerUrl, QStringLiteral("https://p/11"));
    QCOMPARE(read.last().browerUrl, QStringLiteral("https://p/3"));
    // The limit applies to reading alone, as the table keeps 12 rows. It is not 13 because saving
    // p/0 again replaced its row.
    QCOMPARE(count("mydeskbrowerhistory"), 12);
}

void TestWorkBench::taskList()
{
    QVERIFY(DBWorkBenchApp::getApplicationTaskList().isEmpty());
    // Entries with an empty code or an empty menu name are skipped, so only a and c are stored.
    // The second save merges: it renames a and leaves c.
    DBWorkBenchApp::saveApplicationTaskList({{"a", "Menu A"}, {"b", ""}, {"", "none"}, {"c", "Menu C"}});
    DBWorkBenchApp::saveApplicationTaskList({{"a", "Menu A'"}});
    const QMap<QString, QString> expected{{"a", "Menu A'"}, {"c", "Menu C"}};
    QCOMPARE(DBWorkBenchApp::getApplicationTaskList(), expected);
    QVERIFY(DBWorkBenchApp::isApplicationTaskExist("c"));
    QVERIFY(!DBWorkBenchApp::isApplicationTaskExist(""));
    // Empty and unknown codes in the list are passed over and do not stop the removal of c.
    DBWorkBenchApp::delApplicationTaskList({"c", "", "missing"});
    QVERIFY(!DBWorkBenchApp::isApplicationTaskExist("c"));
    QCOMPARE(DBWorkBenchApp::getApplicationTaskList().keys(), QStringList{"a"});
}

QTEST_GUILESS_MAIN(TestWorkBench)
#include "tst_workbench.moc"
