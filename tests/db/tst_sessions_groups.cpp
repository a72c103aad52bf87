/*
 * Checks how session groups and their memberships are stored and read back. A group is a row in
 * sessiongroups, a membership a row in sessionsinsidegroup, and the two are checked separately.
 * The tests write through DBSessionGroup and mostly verify with plain SQL on the same open
 * database, so a writer is judged by the rows it leaves. init() opens a database on a new fixture
 * before a test and cleanup() drops it; the tests rely on that, since they count rows from zero.
 */
#include "DBTestFixture.h"

#include "db/DBInstall.h"
#include "db/DBSessionGroup.h"

#include <QtTest>

namespace {

// Gives back one list of strings, so queries for several columns join them with || into one text.
// In SQL a NULL part makes the whole text NULL, so a matching text also proves that no part is
// NULL.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// "jid:group" of every membership, sorted.
QStringList memberships()
{
    return rows(QStringLiteral("SELECT sessionJid || ':' || sessionGroupId FROM sessionsinsidegroup ORDER BY sessionJid"));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestSessionGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase() { DBInstall(); }
    void init()
    {
        // The fixture comes first because the open needs its root(). If the check fails, QtTest
        // skips the test function, so no test runs on a database that did not open.
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }
    // Without this reset the next init() would build its new fixture while the old one still
    // exists, since the assignment destroys the old object last.
    void cleanup() { m_fx.reset(); }

    void groupRowWriters();
    void emptyArgumentsGiveFalse();
    void membershipUpsertMoveAndDelete();
    void deletingAGroupFreesItsSessions();
    void allGroupsWithAndWithoutMembers();
    void withoutDatabase();
};

void TestSessionGroups::groupRowWriters()
{
    const QString stored = QStringLiteral("SELECT sessionGroupName || '|' || isTop || '|' || IconType FROM sessiongroups "
                                          "WHERE sessionGroupId = ?");
    QVERIFY(!DBSessionGroup::hasSessionGroup());
    // 5000000000 is above 4294967295, so a detour through a 32-bit integer would show in the
    // stored value. The quote in the id must arrive as plain text.
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("g'1"), QStringLiteral("Work"), true, 5000000000LL));
    QCOMPARE(rows(stored, {QStringLiteral("g'1")}), QStringList{QStringLiteral("Work|T|5000000000")});
    QVERIFY(DBSessionGroup::hasSessionGroup());

    // Saving is insert only: an existing group keeps everything.
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("g'1"), QStringLiteral("Other"), false, 1));
    QCOMPARE(rows(stored, {QStringLiteral("g'1")}), QStringList{QStringLiteral("Work|T|5000000000")});

    QVERIFY(DBSessionGroup::resetSessionGroupName(QStringLiteral("g'1"), QStringLiteral("Bob's team")));
    QVERIFY(DBSessionGroup::updateSessionGroupTop(QStringLiteral("g'1"), false));
    QVERIFY(DBSessionGroup::updateSessionGroupIconType(QStringLiteral("g'1"), 3));
    QCOMPARE(rows(stored, {QStringLiteral("g'1")}), QStringList{QStringLiteral("Bob's team|F|3")});

    // The id g1 lacks the quote of g'1: renaming an unknown group gives false and creates no row,
    // so the count stays 1.
    QVERIFY(!DBSessionGroup::resetSessionGroupName(QStringLiteral("g1"), QStringLiteral("x")));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM sessiongroups")), QStringList{QStringLiteral("1")});
}

void TestSessionGroups::emptyArgumentsGiveFalse()
{
    QVERIFY(!DBSessionGroup::saveSessionGroup(QString(), QStringLiteral("n"), false, 0));
    QVERIFY(!DBSessionGroup::saveSessionGroup(QStringLiteral("g"), QString(), false, 0));
    QVERIFY(!DBSessionGroup::resetSessionGroupName(QStringLiteral("g"), QString()));
    QVERIFY(!DBSessionGroup::updateSessionGroupTop(QString(), true));
    QVERIFY(!DBSessionGroup::updateSessionGroupIconType(QString(), 1));
    QVERIFY(!DBSessionGroup::deleteSessionGroupById(QString()));
    QVERIFY(!DBSessionGroup::addSessionToGroup(QString(), QStringLiteral("g")));
    QVERIFY(!DBSessionGroup::addSessionToGroup(QStringLiteral("s"), QString()));
    QVERIFY(!DBSessionGroup::moveSessionById(QString(), QStringLiteral("g")));
    DBSessionGroup::addSessionsToGroup(QString(), {QStringLiteral("s")});
    QVERIFY(DBSessionGroup::getSessionJidsByGroupId(QString()).isEmpty());
    QCOMPARE(memberships(), QStringList());
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM sessiongroups")), QStringList{QStringLiteral("0")});
}

void TestSessionGroups::membershipUpsertMoveAndDelete()
{
    QVERIFY(DBSessionGroup::addSessionToGroup(QStringLiteral("s'1"), QStringLiteral("A")));
    QVERIFY(DBSessionGroup::addSessionToGroup(QStringLiteral("s2"), QStringLiteral("A")));
    // A session is in one group at most: adding it to B moves it.
    QVERIFY(DBSessionGroup::addSessionToGroup(QStringLiteral("s'1"), QStringLiteral("B")));
    QCOMPARE(memberships(), (QStringList{QStringLiteral("s'1:B"), QStringLiteral("s2:A")}));

    // s2 moves from A to B, s3 is added, and the null jid is skipped without stopping the others.
    // This test saves no group rows; memberships do not require them.
    DBSessionGroup::addSessionsToGroup(QStringLiteral("B"), {QStringLiteral("s2"), QStringLiteral("s3"), QString()});
    QCOMPARE(memberships(), (QStringList{QStringLiteral("s'1:B"), QStringLiteral("s2:B"), QStringLiteral("s3:B")}));

    QVERIFY(DBSessionGroup::moveSessionById(QStringLiteral("s3"), QStringLiteral("C")));
    // A session without membership gains none by a move.
    QVERIFY(DBSessionGroup::moveSessionById(QStringLiteral("s9"), QStringLiteral("C")));
    // Moving to an empty group id removes the membership, whereas addSessionToGroup() refuses an
    // empty group id.
    QVERIFY(DBSessionGroup::moveSessionById(QStringLiteral("s2"), QString()));
    QCOMPARE(memberships(), (QStringList{QStringLiteral("s'1:B"), QStringLiteral("s3:C")}));
    QCOMPARE(DBSessionGroup::getSessionJidsByGroupId(QStringLiteral("C")), QStringList{QStringLiteral("s3")});

    // The group id does not narrow the delete: the sessions leave whatever group holds them.
    DBSessionGroup::deleteSessionsFromGroup(QStringLiteral("A"), {QStringLiteral("s'1"), QString(), QStringLiteral("x")});
    // Neither an empty list nor an empty group id deletes a row. The group id must therefore be
    // given, though it does not select the sessions.
    DBSessionGroup::deleteSessionsFromGroup(QStringLiteral("A"), {});
    DBSessionGroup::deleteSessionsFromGroup(QString(), {QStringLiteral("s3")});
    QCOMPARE(memberships(), QStringList{QStringLiteral("s3:C")});
}

void TestSessionGroups::deletingAGroupFreesItsSessions()
{
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("A"), QStringLiteral("a"), false, 0));
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("B"), QStringLiteral("b"), false, 0));
    DBSessionGroup::addSessionsToGroup(QStringLiteral("A"), {QStringLiteral("s1"), QStringLiteral("s2")});
    DBSessionGroup::addSessionsToGroup(QStringLiteral("B"), {QStringLiteral("s3")});
    QVERIFY(DBSessionGroup::deleteSessionGroupById(QStringLiteral("A")));
    QCOMPARE(memberships(), QStringList{QStringLiteral("s3:B")});
    QCOMPARE(DBSessionGroup::getAllSessionGroups().keys(), QStringList{QStringLiteral("B")});
}

void TestSessionGroups::allGroupsWithAndWithoutMembers()
{
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("A"), QStringLiteral("Line\none"), true, 2));
    QVERIFY(DBSessionGroup::saveSessionGroup(QStringLiteral("B"), QStringLiteral("Empty"), false, 0));
    // The comma in s,1 would split the jid in two if members were passed through a comma-separated
    // text.
    DBSessionGroup::addSessionsToGroup(QStringLiteral("A"), {QStringLiteral("s,1"), QStringLiteral("s2")});
    // A membership of a group that has no row.
    DBSessionGroup::addSessionToGroup(QStringLiteral("lost"), QStringLiteral("Z"));
    // Puts a 1 where the writers store T or F. The reader takes it as not on top, as the check on
    // b shows.
    rows(QStringLiteral("UPDATE sessiongroups SET isTop = '1' WHERE sessionGroupId = 'B'"));

    const QMap<QString, CSessionGroupData> groups = DBSessionGroup::getAllSessionGroups();
    // Z is absent because it has no row in sessiongroups; its membership can still be read by id
    // at the end.
    QCOMPARE(groups.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const CSessionGroupData a = groups.value(QStringLiteral("A"));
    // The line break in the saved name is gone when the group is read.
    QCOMPARE(a.sessionGroupName, QStringLiteral("Lineone"));
    QVERIFY(a.isTop);
    QCOMPARE(a.IconType, qint64(2));
    QCOMPARE(sorted(a.sessionJidList), (QStringList{QStringLiteral("s,1"), QStringLiteral("s2")}));
    const CSessionGroupData b = groups.value(QStringLiteral("B"));
    QCOMPARE(b.sessionGroupName, QStringLiteral("Empty"));
    QVERIFY(!b.isTop);
    QVERIFY(b.sessionJidList.isEmpty());

    QCOMPARE(DBSessionGroup::getSessionJidsByGroupId(QStringLiteral("Z")), QStringList{QStringLiteral("lost")});
}

// Undoes the open done in init(); writers must then report false and readers give empty results.
void TestSessionGroups::withoutDatabase()
{
    closeAllDatabases();
    QVERIFY(!DBSessionGroup::saveSessionGroup(QStringLiteral("A"), QStringLiteral("a"), false, 0));
    QVERIFY(!DBSessionGroup::addSessionToGroup(QStringLiteral("s"), QStringLiteral("A")));
    QVERIFY(!DBSessionGroup::deleteSessionGroupById(QStringLiteral("A")));
    QVERIFY(DBSessionGroup::getAllSessionGroups().isEmpty());
    QVERIFY(!DBSessionGroup::hasSessionGroup());
}

// Creates a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSessionGroups)
#include "tst_sessions_groups.moc"
