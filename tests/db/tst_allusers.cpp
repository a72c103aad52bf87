/*
 * Checks the registry of known users, kept as rows of UserUIDInfo in UserInfo.db, through the
 * static calls of CAllUserInfoDB. Before each test init() builds a new fixture and opens the
 * registry, and cleanup() drops the fixture again, so no test sees rows of another. The tests
 * save, mark and delete users through the public calls, then compare the listed rows or read
 * single columns with SQL. Two tests close the registry themselves to see what the calls answer
 * without an open database.
 */
#include "DBTestFixture.h"

#include "db/CAllUserInfoDB.h"
#include "db/DBInstall.h"
#include "db/DBSql.h"
#include "db/UserInfoDatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Flattens each user into one text joined with '|', for example "u1|Ent|acc|138|0|0|0|0", so that
// a failed QCOMPARE shows the whole row. The last four numbers are login type, deleted, registered
// and last login, in that order. The save time is left out because it changes with every run.
QStringList rowsOf(const QList<UserUIDData>& users)
{
    QStringList rows;
    for (const UserUIDData& user : users) {
        rows.append(QStringList{user.Uid, user.Enterprise, user.Account, user.PhoneNum, QString::number(user.LoginType),
                                QString::number(user.isDelete), QString::number(user.isRegister),
                                QString::number(user.isLastLogin)}
                        .join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace

class TestAllUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DBInstall(); }

    // Runs before every test, and once per data row in data-driven tests. The fixture must exist
    // before the open, since the open depends on the environment it sets up.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openUserInfoDatabase());
    }

    void cleanup() { m_fx.reset(); }

    void freshEnvironmentGetsFolderFileAndTable();
    void failedOpenKeepsNoHandle_data();
    void failedOpenKeepsNoHandle();
    void saveInsertsThenRefreshes();
    void listFollowsSaveOrder();
    void namesWithApostrophesRoundTrip();
    void lastLoginMovesWithinPhoneNumber();
    void flagsOfUnknownUser();
    void closedRegistry();

private:
    QSqlDatabase db() const { return currentUserInfoDatabase(); }
    // Reads one column of one user straight from the table. A column name cannot be bound as a
    // parameter, so it is put into the text, while the uid is bound. With no matching row,
    // value(0) gives an empty string.
    QString field(const QString& column, const QString& uid) const
    {
        return DBTest::column(db(), QStringLiteral("SELECT %1 FROM UserUIDInfo WHERE Uid = ?").arg(column), {uid})
            .value(0);
    }

    std::unique_ptr<DBTestFixture> m_fx;
};

void TestAllUsers::freshEnvironmentGetsFolderFileAndTable()
{
    // init() has already opened the registry of the fixture's own environment. Switching to
    // another one leads to a folder that does not exist yet, so the next open has to create
    // folder, file and table.
    m_fx->context->setEnvironment(2);
    const QString folder = m_fx->home.filePath("Documents/VembroIMPre");
    QVERIFY(!QDir(folder).exists());
    QVERIFY(openUserInfoDatabase());
    QCOMPARE(db().databaseName(), QFileInfo(folder + "/UserInfo.db").absoluteFilePath());
    QCOMPARE(DBTest::columnsOf(db(), "UserUIDInfo"),
             (QStringList{"Uid", "Enterprise", "Account", "PhoneNum", "CreatedTime", "LoginType", "isDelete",
                          "isRegister", "isLastLogin"}));
    // Opening again keeps rows and replaces the one connection.
    QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", "u1"));
    QVERIFY(openUserInfoDatabase());
    QCOMPARE(CAllUserInfoDB::getAccountByUid("u1"), QStringLiteral("A"));
    // Three opens have happened by now, one in init() and two here, yet a single connection may
    // remain registered.
    QCOMPARE(DBTest::ownConnections().size(), 1);
}

void TestAllUsers::failedOpenKeepsNoHandle_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("garbage file") << "garbage";
    QTest::newRow("folder in place of the file") << "folder";
}

void TestAllUsers::failedOpenKeepsNoHandle()
{
    QFETCH(QString, fixture);
    // Closes the registry that init() opened, so that any handle found after the failed open could
    // only come from that open.
    closeUserInfoDatabase();
    m_fx->context->setEnvironment(1);
    const QString file = m_fx->home.filePath("Documents/VembroIMSit/UserInfo.db");
    if (fixture == "garbage") {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // These bytes lack the SQLite file header. SQLite opens files lazily and notices this only
        // at the first read, so the open must touch the content before it reports success.
        garbage.write(QByteArray(8192, '\x7f'));
    } else {
        // Creates a directory under the very name of the database file, which makes the open
        // itself fail.
        QVERIFY(QDir().mkpath(file));
    }
    QVERIFY(!openUserInfoDatabase());
    QVERIFY(!m_fx->context->getUserInfoDatabase());
    QVERIFY(!currentUserInfoDatabase().isValid());
    QVERIFY(DBTest::ownConnections().isEmpty());
    QVERIFY(!CAllUserInfoDB::saveUser("E", "A", "138", "u1"));
}

void TestAllUsers::saveInsertsThenRefreshes()
{
    QVERIFY(CAllUserInfoDB::saveUser("Ent", "acc", "138", "u1"));
    QCOMPARE(rowsOf(CAllUserInfoDB::getAllUser()), QStringList{"u1|Ent|acc|138|0|0|0|0"});
    QVERIFY(field("CreatedTime", "u1").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));

    // Ages every row and marks it deleted, so that the next save has to change both values
    // visibly. Without this a save that left them alone could pass unnoticed.
    const auto age = [this] {
        QVERIFY(DBSql::exec(db(), "UPDATE UserUIDInfo SET CreatedTime = '2000-01-01 00:00:00', isDelete = 1"));
    };
    // No enterprise: enterprise and account stay, the phone number changes.
    age();
    QVERIFY(CAllUserInfoDB::saveUser("", "other", "139", "u1"));
    QCOMPARE(rowsOf(CAllUserInfoDB::getAllUser()), QStringList{"u1|Ent|acc|139|0|0|0|0"});
    // Times are stored as year-first text, so comparing strings compares dates: "2000-01-01
    // 00:00:00" sorts below "2001", a time written today above it.
    QVERIFY(field("CreatedTime", "u1") > QStringLiteral("2001"));

    // Nothing given: only the time and the deleted mark.
    age();
    QVERIFY(CAllUserInfoDB::saveUser("", "", "", "u1"));
    QCOMPARE(rowsOf(CAllUserInfoDB::getAllUser()), QStringList{"u1|Ent|acc|139|0|0|0|0"});
    QVERIFY(field("CreatedTime", "u1") > QStringLiteral("2001"));

    // The login-type variant, on an existing and on a new row.
    QVERIFY(CAllUserInfoDB::saveUser("Ent2", "acc2", "", "u1", 3));
    // A new row takes the empty values as they are, while the existing u1 above keeps its phone
    // number 139 when none is given.
    QVERIFY(CAllUserInfoDB::saveUser("", "", "", "u2", 7));
    QCOMPARE(rowsOf(CAllUserInfoDB::getAllUser()), (QStringList{"u1|Ent2|acc2|139|3|0|0|0", "u2||||7|0|0|0"}));
}

void TestAllUsers::listFollowsSaveOrder()
{
    for (const char* uid : {"u1", "u2", "u3"})
        QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", uid));
    // Gives the rows fixed times a year apart. Deleting u2 must not touch its time, whereas saving
    // u1 moves it from 2001 to now, hence the order u2, u3, u1. The trailing digit in the expected
    // texts is the deleted mark, so "u21" is u2 marked as deleted.
    QVERIFY(DBSql::exec(db(), "UPDATE UserUIDInfo SET CreatedTime = CASE Uid WHEN 'u1' THEN '2001-01-01 00:00:00' "
                              "WHEN 'u2' THEN '2002-01-01 00:00:00' ELSE '2003-01-01 00:00:00' END"));
    QVERIFY(CAllUserInfoDB::deleteUser("u2"));
    QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", "u1"));
    QStringList uids;
    for (const UserUIDData& user : CAllUserInfoDB::getAllUser())
        uids.append(user.Uid + QString::number(user.isDelete));
    QCOMPARE(uids, (QStringList{"u21", "u30", "u10"}));

    // Saved within the same second, rows still come in save order.
    QVERIFY(DBSql::exec(db(), "DELETE FROM UserUIDInfo"));
    // The uids are deliberately not in alphabetical order, so a list sorted by uid would fail
    // here.
    for (const char* uid : {"b", "a", "c"})
        QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", uid));
    uids.clear();
    for (const UserUIDData& user : CAllUserInfoDB::getAllUser())
        uids.append(user.Uid);
    QCOMPARE(uids, (QStringList{"b", "a", "c"}));
}

void TestAllUsers::namesWithApostrophesRoundTrip()
{
    const QString uid = QStringLiteral("u'1");
    // If this value were pasted between quotes into a statement, its condition would hold for
    // every row. It must be treated as plain text instead.
    const QString phone = QStringLiteral("138' OR '1'='1");
    QVERIFY(CAllUserInfoDB::saveUser("O'Brien & Sons", "d'Artagnan", phone, uid));
    QVERIFY(CAllUserInfoDB::saveUser("Plain", "plain", phone, "u2"));
    QCOMPARE(CAllUserInfoDB::getAccountByUid(uid), QStringLiteral("d'Artagnan"));
    QVERIFY(CAllUserInfoDB::saveUser("L'Oréal", "jeanne d'arc", "", uid));
    QCOMPARE(field("Enterprise", uid), QStringLiteral("L'Oréal"));

    QVERIFY(CAllUserInfoDB::setRegister(uid, true));
    QVERIFY(CAllUserInfoDB::setLastLogin(uid, phone));
    QVERIFY(CAllUserInfoDB::deleteUser(uid));
    // The two saves of u'1 can fall in one millisecond, so the order is not what is checked here.
    QStringList rows = rowsOf(CAllUserInfoDB::getAllUser());
    rows.sort();
    QCOMPARE(rows, (QStringList{"u'1|L'Oréal|jeanne d'arc|" + phone + "|0|1|1|1", "u2|Plain|plain|" + phone + "|0|0|0|0"}));

    // Removes the other users with this phone number and keeps the given one, even though that one
    // is marked deleted. Marked rows stay in the table and in the list.
    QVERIFY(CAllUserInfoDB::deleteSamePhoneUser(uid, phone));
    QCOMPARE(CAllUserInfoDB::getAllUser().size(), 1);
    QCOMPARE(CAllUserInfoDB::getAllUser().first().Uid, uid);
}

void TestAllUsers::lastLoginMovesWithinPhoneNumber()
{
    for (const char* uid : {"a1", "a2", "a3"})
        QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", uid));
    QVERIFY(CAllUserInfoDB::saveUser("E", "A", "139", "b1"));
    QVERIFY(CAllUserInfoDB::setLastLogin("b1", "139"));

    // An empty uid or phone number is refused before anything changes: b1 is still the one marked
    // row.
    QVERIFY(!CAllUserInfoDB::setLastLogin("", "138"));
    QVERIFY(!CAllUserInfoDB::setLastLogin("a1", ""));
    QCOMPARE(DBTest::column(db(), "SELECT count(*) FROM UserUIDInfo WHERE isLastLogin = 1"), QStringList{"1"});

    // The mark is unique per phone number. Marking a3 takes it from a1, which shares 138, while b1
    // keeps its own under 139.
    QVERIFY(CAllUserInfoDB::setLastLogin("a1", "138"));
    QVERIFY(CAllUserInfoDB::setLastLogin("a3", "138"));
    QCOMPARE(DBTest::column(db(), "SELECT Uid FROM UserUIDInfo WHERE isLastLogin = 1 ORDER BY Uid"),
             (QStringList{"a3", "b1"}));

    QVERIFY(CAllUserInfoDB::deleteSamePhoneUser("a3", "138"));
    QCOMPARE(DBTest::column(db(), "SELECT Uid FROM UserUIDInfo ORDER BY Uid"), (QStringList{"a3", "b1"}));
    QVERIFY(CAllUserInfoDB::deleteSamePhoneUser("a3", "138")); // nobody else: true
}

void TestAllUsers::flagsOfUnknownUser()
{
    QVERIFY(CAllUserInfoDB::saveUser("E", "A", "138", "u1"));
    // Changing a user who does not exist counts as success, because the statement runs and simply
    // matches no row. No row is created for it either.
    QVERIFY(CAllUserInfoDB::deleteUser("nobody"));
    QVERIFY(CAllUserInfoDB::setRegister("nobody", true));
    QVERIFY(CAllUserInfoDB::getAccountByUid("nobody").isEmpty());
    QCOMPARE(rowsOf(CAllUserInfoDB::getAllUser()), QStringList{"u1|E|A|138|0|0|0|0"});

    QVERIFY(CAllUserInfoDB::setRegister("u1", true));
    QCOMPARE(field("isRegister", "u1"), QStringLiteral("1"));
    QVERIFY(CAllUserInfoDB::setRegister("u1", false));
    QCOMPARE(field("isRegister", "u1"), QStringLiteral("0"));
}

void TestAllUsers::closedRegistry()
{
    // Without an open registry the writing calls return false and the reading calls return empty
    // results, so an empty list alone does not tell a caller that the registry is closed.
    closeUserInfoDatabase();
    QVERIFY(!CAllUserInfoDB::saveUser("E", "A", "138", "u1"));
    QVERIFY(!CAllUserInfoDB::deleteUser("u1"));
    QVERIFY(!CAllUserInfoDB::setRegister("u1", true));
    QVERIFY(!CAllUserInfoDB::setLastLogin("u1", "138"));
    QVERIFY(!CAllUserInfoDB::createUserUIDInfoTable());
    QVERIFY(CAllUserInfoDB::getAllUser().isEmpty());
    QVERIFY(CAllUserInfoDB::getAccountByUid("u1").isEmpty());
}

QTEST_GUILESS_MAIN(TestAllUsers)
#include "tst_allusers.moc"
