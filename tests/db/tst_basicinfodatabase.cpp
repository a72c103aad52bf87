/*
 * Checks how the per-user databases basicInfo.db and localDataNew.db are created, upgraded,
 * reopened, replaced and closed. Each test builds its own fixture with a temporary home, calls
 * openBasicInfoDatabase() with a folder name, a root and a flag for the full or login-only open,
 * and then inspects the current connections. The schema is compared with fixed lists of tables and
 * indexes, and the upgrade starts from a hand-built old file. Later tests cover the refusal of
 * unusual folder names and the small SQL helpers.
 */
#include "DBTestFixture.h"

#include "db/BasicInfoDBOperateThread.h"
#include "db/DBMessageOperateThread.h"
#include "db/MessageDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// Every table a full open must leave in basicInfo.db. The comparison is exact, so a table added to
// the schema must be added here too, and one that is missing or left over fails the test.
const QStringList kTableList = {
    "appnumbercommon", "appnumberinfoversion", "appnumberrecomend", "applicationinfonew",
    "applicationtasklistnew", "cloudfilelocalinfo", "cloudimgversion", "cs_agentInfo",
    "cs_agent_session", "cs_channel", "cs_channelquikrply", "cs_chatandquickversion", "cs_chatsum",
    "cs_chatsummary", "cs_comment", "cs_quikrply", "cs_topchannelIdlist", "cs_workgroup",
    "deletedfriendnew", "dingmsginfo", "dingmsglasttime", "dingsmsgfileoinfo", "duumsgfileoinfo",
    "duumsginfo", "favoriteFileLocalInfo", "filedisplayinfo", "filereceviestatus",
    "filestatuslocalinfo", "friendGrouptable", "friendsblacklist", "groupfriendversionNew",
    "grouptable", "last_time", "latestfriendnew", "localfileinfonew", "localfriendNew",
    "localservicenumber", "loginInfo", "message_session", "message_unread_session",
    "mucmembers", "mucrecord", "mucroomidversion", "myconcernjidlist", "mydeskbrowerhistory",
    "mydeskcenter", "mydeskcenterversion", "mydeskpopular", "mydeskpopularversion",
    "mydeskrecommend", "mydeskrolerelation", "mydeskroleversion", "outsidegroupfriendversionNew",
    "promotionimgversion", "resumefile", "roomnotice", "servicenumber", "servicenumberversion",
    "sessiongroups", "sessionsetting", "sessionsinsidegroup", "sharefilelocalinfo", "unclosesession",
    "unclosesessionorder", "videoinfo", "workbenchfunctionversion", "workbenchmenutree"};

// Takes the list by value and sorts the copy. QString sorts by character code, so capitals come
// before small letters: "cs_agentInfo" stands before "cs_agent_session" because 'I' is below '_'.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Must stay below kTableList: constants in one source file are initialized from top to bottom, and
// this one reads the other. Sorting is needed because QCOMPARE on lists is sensitive to order.
const QStringList kTables = sorted(kTableList);

// Written in sorted order by hand, since it is compared directly with the list of index names.
// Insert a new index at its sorted place.
const QStringList kIndexes = {"dingmsginfo_index1", "dingmsginfo_index2", "duumsginfo_index1",
                              "duumsginfo_index2", "mucmembers_index_roomJid_memberJid",
                              "mucrecord_index_roomJid"};

// An older basicInfo.db: tables without the columns added since, rows that the upgrade must
// fix, the old file-records table, and an urgent-message table that lost its file table.
const QStringList kOldFile = {
    "CREATE TABLE loginInfo (trueAccount VARCHAR(100) primary key, password VARCHAR(1000))",
    "CREATE TABLE last_time (sessionId VARCHAR(40) primary key, lastTime VARCHAR(20))",
    "INSERT INTO last_time VALUES ('all_session', '1700'), ('group_timestamp', '999')",
    "CREATE TABLE localfriendNew (jid VARCHAR(100) primary key, mysetname VARCHAR(100), "
    "nickname VARCHAR(100), accountuid VARCHAR(100), accountno VARCHAR(100), issys VARCHAR(100), "
    "signature VARCHAR(100), samllversion INT, birthday VARCHAR(100), sex VARCHAR(100), "
    "photoname VARCHAR(100), groupid VARCHAR(100), department VARCHAR(100), "
    "fulldepartment VARCHAR(100), profession VARCHAR(100), systemmobile VARCHAR(100), "
    "otherphone VARCHAR(100), extensionnum VARCHAR(100), mail VARCHAR(100), leadername VARCHAR(100), "
    "leaderuid VARCHAR(100), worklocation VARCHAR(100), isemployee VARCHAR(100), isadmin VARCHAR(10), "
    "iscooperate INT, companycode VARCHAR(100), ismyfriend INT, fullversion INT, "
    "extension1 VARCHAR(100), extension2 VARCHAR(100))",
    "INSERT INTO localfriendNew (jid, nickname) VALUES ('f1', 'O''Brien')",
    "CREATE TABLE sessiongroups (sessionGroupId VARCHAR(100) primary key)",
    "CREATE TABLE mucrecord (jid VARCHAR(100), roomJid VARCHAR(100), isExist VARCHAR(1))",
    "INSERT INTO mucrecord (jid, roomJid, isExist) VALUES ('a', 'r1', NULL), ('b', 'r2', 'F')",
    "CREATE TABLE unclosesession (Jid VARCHAR(100) primary key, isFold INT, "
    "AttachGroupID VARCHAR(100))",
    "INSERT INTO unclosesession VALUES ('s1', NULL, NULL), ('s2', 1, 'g')",
    "CREATE TABLE dingmsginfo (sessionId VARCHAR(100) primary key, time VARCHAR(100))",
    "CREATE TABLE localfileinfo (filepath VARCHAR(100), fromJid VARCHAR(100), "
    "filetime VARCHAR(100), fileId VARCHAR(100), fileSize VARCHAR(100))",
    "INSERT INTO localfileinfo VALUES ('/tmp/a', 'j1', 't1', 'id1', '10'), "
    "('/tmp/b', 'j2', 't2', 'id2', '20')",
    "CREATE TABLE cs_channel (channelId VARCHAR(20) primary key, channelName VARCHAR(20))",
    "INSERT INTO cs_channel VALUES ('c1', 'one')",
};

// Returns the value when there is exactly one. Otherwise all are joined with '|', so that a
// surplus or missing row shows up in the failure message instead of being cut off: two rows "a"
// and "b" give "a|b".
QString only(const QStringList& values)
{
    return values.size() == 1 ? values.first() : values.join(QLatin1Char('|'));
}

} // namespace

// Every slot creates its own fixture, so the tests do not depend on one another.
// checkUpgradedFile() is declared outside the private slots on purpose: Qt Test would otherwise
// run it as a test of its own, without the upgraded database it expects to be open.
class TestBasicInfoDatabase : public QObject
{
    Q_OBJECT

    void checkUpgradedFile();

private slots:
    void freshFullOpenCreatesEverything();
    void tableColumns_data();
    void tableColumns();
    void oldFileIsUpgradedOnce();
    void seedRowsWaitForTheUser();
    void loginOnlyOpen();
    void reopenSameFileKeepsConnection();
    void openAnotherFileReplacesConnection();
    void failedOpenLeavesNoHandle();
    void folderNameMustBePlain_data();
    void folderNameMustBePlain();
    void emptyRootFollowsEnvironment_data();
    void emptyRootFollowsEnvironment();
    void closeAllDatabasesClosesEverything();
    void quotingAndProbes();
};

void TestBasicInfoDatabase::freshFullOpenCreatesEverything()
{
    DBTestFixture fx;
    // The folder must be absent at the start, which shows that the open creates it.
    QVERIFY(!QFileInfo::exists(fx.userFolder()));
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));

    QVERIFY(fx.context->getBasicInfoDatabase());
    QVERIFY(fx.context->getMessageDatabase());
    QVERIFY(fx.context->getBasicInfoDatabase()->isOpen());
    QVERIFY(fx.context->getMessageDatabase()->isOpen());
    QVERIFY(fx.context->getBasicInfoDBOperateThread());
    QVERIFY(fx.context->getDBMessageOperateThread());
    // Compared as an absolute path, because that is the form in which the connection stores its
    // file name.
    QCOMPARE(currentDatabase().databaseName(), QFileInfo(fx.userFolder() + "/basicInfo.db").absoluteFilePath());

    const QSqlDatabase db = currentDatabase();
    QCOMPARE(DBTest::objects(db, "table"), kTables);
    QCOMPARE(DBTest::objects(db, "index"), kIndexes);

    // In SQL, joining text with NULL gives NULL. The result "all_session=" therefore shows that
    // lastTime holds an empty string and not NULL.
    QCOMPARE(DBTest::column(db, "SELECT sessionId || '=' || lastTime FROM last_time"),
             QStringList{"all_session="});
    QCOMPARE(DBTest::column(db, "SELECT sessionId || '=' || lastTime FROM dingmsglasttime"),
             QStringList{"all_dingsession=-1"});
    // The rows for image versions and the concern list are keyed by the logged-in user, so a new
    // file already holds one row for u1001 in each of these tables.
    QCOMPARE(DBTest::column(db, "SELECT myjid || '=' || version FROM cloudimgversion"),
             QStringList{"u1001="});
    QCOMPARE(DBTest::column(db, "SELECT myjid || '=' || version FROM promotionimgversion"),
             QStringList{"u1001="});
    QCOMPARE(DBTest::column(db, "SELECT uid || '=' || version || '=' || concernjids FROM myconcernjidlist"),
             QStringList{"u1001=0="});

    // Messages live in a second file with its own connection, which the full open brings up
    // together with the first.
    const QSqlDatabase messages = currentMessageDatabase();
    QCOMPARE(DBTest::objects(messages, "table"), QStringList{"msgrecord"});
    QCOMPARE(DBTest::objects(messages, "index"),
             (QStringList{"msgrecord_index1", "msgrecord_index3", "msgrecord_index_uniquejid_sequenceId",
                          "msgrecord_index_uniquejid_time"}));
    QCOMPARE(DBTest::columnsOf(messages, "msgrecord").size(), 25);
    QCOMPARE(DBTest::column(db, "PRAGMA journal_mode"), QStringList{"wal"});
    // The value 1 stands for NORMAL. Unlike the journal mode WAL, which is stored in the file,
    // this setting belongs to the connection, so it has to be read through the connection under
    // test.
    QCOMPARE(DBTest::column(db, "PRAGMA synchronous"), QStringList{"1"});

    // Closes first, so that the integrity checks look at what has reached the files.
    closeAllDatabases();
    QCOMPARE(DBTest::integrityCheck(fx.userFolder() + "/basicInfo.db"), QStringLiteral("ok"));
    QCOMPARE(DBTest::integrityCheck(fx.userFolder() + "/localDataNew.db"), QStringLiteral("ok"));
}

// Column counts and the last column catch a column lost or misplaced in a CREATE list.
void TestBasicInfoDatabase::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("loginInfo") << "loginInfo" << 14 << "trueAccount" << "DeviceNo";
    // The 36 columns are the 30 of the old table in kOldFile plus the six that checkUpgradedFile()
    // expects at the end. New and upgraded files must end up with the same layout.
    QTest::newRow("localfriendNew") << "localfriendNew" << 36 << "jid" << "firstNameLatterPY";
    QTest::newRow("mucrecord") << "mucrecord" << 31 << "jid" << "largeRoomType";
    QTest::newRow("message_session") << "message_session" << 15 << "sessionId" << "atList";
    QTest::newRow("unclosesession") << "unclosesession" << 12 << "Jid" << "IsGroup";
    QTest::newRow("servicenumber") << "servicenumber" << 15 << "servicecode" << "isOpenWaterMark";
    QTest::newRow("localservicenumber") << "localservicenumber" << 15 << "servicecode" << "isOpenWaterMark";
    QTest::newRow("appnumberrecomend") << "appnumberrecomend" << 18 << "appcode" << "isdelete";
    QTest::newRow("mydeskrolerelation") << "mydeskrolerelation" << 13 << "roleid" << "folderindex";
    QTest::newRow("cs_channel") << "cs_channel" << 13 << "channelId" << "robotICon";
    QTest::newRow("dingmsginfo") << "dingmsginfo" << 22 << "sessionId" << "updateTime";
    QTest::newRow("duumsginfo") << "duumsginfo" << 28 << "sessionId" << "level";
    QTest::newRow("localfileinfonew") << "localfileinfonew" << 7 << "filepath" << "sendType";
    QTest::newRow("videoinfo") << "videoinfo" << 6 << "msgId" << "videoDuration";
    QTest::newRow("friendsblacklist") << "friendsblacklist" << 8 << "uid" << "lid";
    QTest::newRow("sessiongroups") << "sessiongroups" << 4 << "sessionGroupId" << "IconType";
}

// Creates a complete new database for each data row and checks one table in it. The count finds a
// lost column, while the first and last names find a shifted one.
void TestBasicInfoDatabase::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    DBTestFixture fx;
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    const QStringList columns = DBTest::columnsOf(currentDatabase(), table);
    QCOMPARE(columns.size(), count);
    QCOMPARE(columns.first(), first);
    QCOMPARE(columns.last(), last);
}

void TestBasicInfoDatabase::oldFileIsUpgradedOnce()
{
    DBTestFixture fx;
    // The old file must be in place before the first open, because an open that finds no file
    // creates a new one and would have nothing to upgrade.
    QVERIFY(QDir().mkpath(fx.userFolder()));
    const QString file = fx.userFolder() + "/basicInfo.db";
    QVERIFY(DBTest::buildFile(file, kOldFile));

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    checkUpgradedFile();
    // A failed check inside checkUpgradedFile() returns only from that function. Without this test
    // the code here would go on with a database already known to be wrong.
    if (QTest::currentTestFailed())
        return;

    // A second open adds nothing and resets nothing, not even a mark set in between.
    QVERIFY(DBTest::column(currentDatabase(),
                           "UPDATE last_time SET lastTime = '5' WHERE sessionId = 'group_timestamp'")
                .isEmpty());
    // The mark was just set to '5'. The first upgrade turned 999 into 0, so if the second open ran
    // that step again, the dump would show 0 and differ.
    closeAllDatabases();
    const QString before = DBTest::dump(file);
    // Checked first because two failed dumps could be equal, and the comparison below would then
    // pass without having compared anything.
    QVERIFY(!before.startsWith("<failed>"));
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    closeAllDatabases();
    QCOMPARE(DBTest::dump(file), before);
    QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
}

// Expects the upgraded file to be the current database. It checks the schema first and then each
// kind of row that kOldFile holds. Failures are recorded for the running test, and the caller has
// to ask for them.
void TestBasicInfoDatabase::checkUpgradedFile()
{
    const QSqlDatabase db = currentDatabase();
    // The exact match also covers removal: the old table localfileinfo is not in kTables, so it
    // must be gone.
    QCOMPARE(DBTest::objects(db, "table"), kTables);
    // The old dingmsginfo keeps going without indexes; only its file table comes back.
    QCOMPARE(DBTest::objects(db, "index"),
             (QStringList{"duumsginfo_index1", "duumsginfo_index2", "mucmembers_index_roomJid_memberJid",
                          "mucrecord_index_roomJid"}));

    // Added columns come last, in the order they were introduced.
    QCOMPARE(DBTest::columnsOf(db, "localfriendNew").mid(30),
             (QStringList{"isoutsidefriend", "namePY", "authType", "shopName", "lableObjectID",
                          "firstNameLatterPY"}));
    // The old table had only its key column, so the other three were added by the upgrade.
    QCOMPARE(DBTest::columnsOf(db, "sessiongroups"),
             (QStringList{"sessionGroupId", "sessionGroupName", "isTop", "IconType"}));
    // A row that existed before the upgrade survives the added columns. Its apostrophe was written
    // doubled in kOldFile and comes back as one.
    QCOMPARE(only(DBTest::column(db, "SELECT nickname FROM localfriendNew")), QStringLiteral("O'Brien"));
    QCOMPARE(DBTest::columnsOf(db, "loginInfo").last(), QStringLiteral("DeviceNo"));
    // A lone "|" means both added columns hold empty strings. If either were NULL, the whole
    // expression would be NULL.
    QCOMPARE(DBTest::column(db, "SELECT robotNickName || '|' || robotICon FROM cs_channel"),
             QStringList{"|"});

    // The stored group time 999 is reset to 0, while the session time next to it keeps its value
    // 1700.
    QCOMPARE(DBTest::column(db, "SELECT lastTime FROM last_time WHERE sessionId = 'group_timestamp'"),
             QStringList{"0"});
    QCOMPARE(DBTest::column(db, "SELECT lastTime FROM last_time WHERE sessionId = 'all_session'"),
             QStringList{"1700"});
    // The urgent-message table was absent from the old file, and its start time is taken over from
    // the 1700 of all_session. A new file has no such time and starts at -1.
    QCOMPARE(DBTest::column(db, "SELECT lastTime FROM dingmsglasttime"), QStringList{"1700"});
    // Only the missing value is filled in: NULL becomes T, and the F already stored stays F.
    QCOMPARE(DBTest::column(db, "SELECT isExist FROM mucrecord ORDER BY jid"), (QStringList{"T", "F"}));
    // The same rule for two columns: s1 had NULL in both and now has 0 and an empty string,
    // whereas s2 keeps 1 and g.
    QCOMPARE(DBTest::column(db, "SELECT isFold || '/' || AttachGroupID FROM unclosesession ORDER BY Jid"),
             (QStringList{"0/", "1/g"}));
    // Both records of the old file table have moved to the new one, with 0 filled in for the two
    // columns the old table did not have.
    QCOMPARE(DBTest::column(db, "SELECT fileId || ':' || type || ':' || sendType FROM localfileinfonew "
                                "ORDER BY fileId"),
             (QStringList{"id1:0:0", "id2:0:0"}));
    QVERIFY(!isTableExist(QStringLiteral("localfileinfo")));
}

void TestBasicInfoDatabase::seedRowsWaitForTheUser()
{
    // The fixture starts without a user id although the folder is named u1001. The seed rows stay
    // out, which shows that they take the id from the login data and not from the folder name.
    DBTestFixture fx{QString()};
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT count(*) FROM cloudimgversion"), QStringList{"0"});
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT count(*) FROM myconcernjidlist"), QStringList{"0"});

    // Once the id is known, opening the same file again adds the rows that were left out. Seeding
    // thus has to be tried at every full open and not just when the file is created.
    fx.login->userId = QStringLiteral("u1001");
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT myjid FROM cloudimgversion"), QStringList{"u1001"});
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT myjid FROM promotionimgversion"), QStringList{"u1001"});
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT uid || '=' || version FROM myconcernjidlist"),
             QStringList{"u1001=0"});
}

void TestBasicInfoDatabase::loginOnlyOpen()
{
    DBTestFixture fx;
    // Nothing there: refused, nothing created, a held connection of another user untouched.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("other"), fx.root(), true));
    // Remembers the connection by name, so that the check after the refused open can tell whether
    // it is still the same one.
    const QString held = currentDatabase().connectionName();
    QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), false));
    QVERIFY(!QFileInfo::exists(fx.userFolder()));
    QCOMPARE(currentDatabase().connectionName(), held);
    QVERIFY(fx.context->getBasicInfoDatabase());

    // An existing file without the table gets only the saved-login table.
    QVERIFY(QDir().mkpath(fx.userFolder()));
    // The unrelated table t stands for a file that exists but has no saved-login table. It also
    // lets the later checks show that foreign tables are left alone.
    QVERIFY(DBTest::buildFile(fx.userFolder() + "/basicInfo.db", {"CREATE TABLE t (a)"}));
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), false));
    QCOMPARE(DBTest::objects(currentDatabase(), "table"), (QStringList{"loginInfo", "t"}));
    // The login-only open does not touch the message file, which comes only with the full open.
    QVERIFY(!QFileInfo::exists(fx.userFolder() + "/localDataNew.db"));

    // The full open of the same file then brings the whole schema on the same connection.
    const QString loginOnly = currentDatabase().connectionName();
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QCOMPARE(currentDatabase().connectionName(), loginOnly);
    // All tables of the schema plus the foreign table t. The table loginInfo is already part of
    // kTables and does not count twice.
    QCOMPARE(DBTest::objects(currentDatabase(), "table").size(), kTables.size() + 1);
}

void TestBasicInfoDatabase::reopenSameFileKeepsConnection()
{
    DBTestFixture fx;
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    const QString name = currentDatabase().connectionName();
    QVERIFY(name.startsWith("VembroIMBasicInfo"));
    // The name is the prefix followed by a time of day down to milliseconds, such as
    // VembroIMBasicInfo09:15:30.042.
    QVERIFY(QRegularExpression("^VembroIMBasicInfo\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(name).hasMatch());
    // Keeps the writer threads and the message connection name for comparison, since a second open
    // of the same file must leave these in place as well. Work may still be queued on them.
    BasicInfoDBOperateThread* writer = fx.context->getBasicInfoDBOperateThread();
    DBMessageOperateThread* messageWriter = fx.context->getDBMessageOperateThread();
    const QString messageName = currentMessageDatabase().connectionName();

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QCOMPARE(currentDatabase().connectionName(), name);
    QCOMPARE(fx.context->getBasicInfoDBOperateThread(), writer);
    QCOMPARE(fx.context->getDBMessageOperateThread(), messageWriter);
    QCOMPARE(currentMessageDatabase().connectionName(), messageName);
    // One connection for the basic data and one for the messages; the second open must not leave
    // an extra one registered.
    QCOMPARE(DBTest::ownConnections().size(), 2);
}

void TestBasicInfoDatabase::openAnotherFileReplacesConnection()
{
    DBTestFixture fx;
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    // Names are kept here instead of database handles, because a copied QSqlDatabase would keep
    // the old connection in use while it is being removed.
    const QString first = currentDatabase().connectionName();
    const QString firstMessages = currentMessageDatabase().connectionName();
    BasicInfoDBOperateThread* writer = fx.context->getBasicInfoDBOperateThread();

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u2002"), fx.root(), true));
    const QString second = currentDatabase().connectionName();
    QVERIFY(second != first);
    QVERIFY(fx.context->getBasicInfoDBOperateThread() != writer);
    QCOMPARE(currentDatabase().databaseName(), QFileInfo(fx.userFolder("u2002") + "/basicInfo.db").absoluteFilePath());
    QCOMPARE(currentMessageDatabase().databaseName(),
             QFileInfo(fx.userFolder("u2002") + "/localDataNew.db").absoluteFilePath());
    // Both lists are sorted before the comparison, as only the set of connections matters. Exactly
    // the two of the new user may remain.
    QStringList expected{second, currentMessageDatabase().connectionName()};
    QStringList registered = DBTest::ownConnections();
    expected.sort();
    registered.sort();
    QCOMPARE(registered, expected);
    QVERIFY(!registered.contains(firstMessages));
}

void TestBasicInfoDatabase::failedOpenLeavesNoHandle()
{
    DBTestFixture fx;
    // Opens a good database first, so there is a handle that the failed open has to let go. The
    // context must not keep pointing to the previous user.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    // A folder where the file should be: the driver cannot open it.
    QVERIFY(QDir().mkpath(fx.userFolder("broken") + "/basicInfo.db"));
    QVERIFY(!openBasicInfoDatabase(QStringLiteral("broken"), fx.root(), true));
    QCOMPARE(fx.context->getBasicInfoDatabase(), static_cast<QSqlDatabase*>(nullptr));
    QVERIFY(!currentDatabase().isValid());
    // Looks only at connections with the prefix of the basic database; nothing is said here about
    // the message connection.
    for (const QString& name : DBTest::ownConnections())
        QVERIFY2(!name.startsWith("VembroIMBasicInfo"), qPrintable(name));
}

// Names that are empty, mean the current or parent folder, or contain a separator. The backslash
// counts as a separator on every platform, although it is an ordinary character in file names on
// Unix.
void TestBasicInfoDatabase::folderNameMustBePlain_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("parent") << "..";
    QTest::newRow("separator") << "a/b";
    QTest::newRow("climb") << "../escape";
    QTest::newRow("backslash") << "..\\escape";
}

void TestBasicInfoDatabase::folderNameMustBePlain()
{
    QFETCH(QString, folderName);
    DBTestFixture fx;
    QVERIFY(!openBasicInfoDatabase(folderName, fx.root(), true));
    QVERIFY(!fx.context->getBasicInfoDatabase());
    // Not even the root may exist afterwards, so the name has to be checked before any folder is
    // created.
    QVERIFY(!QFileInfo::exists(fx.root()));
    QVERIFY(!QFileInfo::exists(fx.home.filePath("escape")));
}

// Pairs each environment number with the folder expected under the home folder when no root is
// given.
void TestBasicInfoDatabase::emptyRootFollowsEnvironment_data()
{
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("folder");
    QTest::newRow("production") << 0 << "Documents/VembroIMFiles/u1001";
    QTest::newRow("SIT") << 1 << "Documents/VembroIMFilesSit/u1001";
    QTest::newRow("PRE") << 2 << "Documents/VembroIMFilesPre/u1001";
}

void TestBasicInfoDatabase::emptyRootFollowsEnvironment()
{
    QFETCH(int, environment);
    QFETCH(QString, folder);
    DBTestFixture fx(QStringLiteral("u1001"), environment);
    // The empty root is what selects the default folder. The other tests pass fx.root() and so do
    // not depend on the environment.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), QString(), true));
    QCOMPARE(currentDatabase().databaseName(), QFileInfo(fx.home.filePath(folder + "/basicInfo.db")).absoluteFilePath());
}

void TestBasicInfoDatabase::closeAllDatabasesClosesEverything()
{
    DBTestFixture fx;
    // Closing must be harmless when nothing was opened, because callers may close without knowing
    // the state.
    closeBasicInfoDatabase(); // nothing open: no effect
    closeAllDatabases();
    QVERIFY(DBTest::ownConnections().isEmpty());

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QCOMPARE(DBTest::ownConnections().size(), 2);

    // One call has to clear both handles in the context and remove both connections, in contrast
    // to closeBasicInfoDatabase(), which is named for one database.
    closeAllDatabases();
    QVERIFY(!fx.context->getBasicInfoDatabase());
    QVERIFY(!fx.context->getMessageDatabase());
    QVERIFY(!currentDatabase().isValid());
    QVERIFY(!currentMessageDatabase().isValid());
    QVERIFY(DBTest::ownConnections().isEmpty());
    // Checkpointed at close: another program sees every page in the file itself.
    for (const QString& file : {QStringLiteral("basicInfo.db"), QStringLiteral("localDataNew.db")}) {
        // SQLite normally deletes the write-ahead log when the last connection closes. A log that
        // remains is accepted if it is empty, since then no page is waiting outside the main file.
        const QFileInfo wal(fx.userFolder() + "/" + file + "-wal");
        QVERIFY2(!wal.exists() || wal.size() == 0, qPrintable(file));
        QCOMPARE(DBTest::integrityCheck(fx.userFolder() + "/" + file), QStringLiteral("ok"));
    }
}

void TestBasicInfoDatabase::quotingAndProbes()
{
    // The helper adds the outer quotes itself and doubles every quote inside. Two quotes therefore
    // become four plus the outer two, six in all, and a null string gives an empty literal instead
    // of NULL.
    QCOMPARE(sqlQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    QCOMPARE(sqlQuote(QString()), QStringLiteral("''"));
    QCOMPARE(sqlQuote(QStringLiteral("''")), QStringLiteral("''''''"));

    DBTestFixture fx;
    // With no database open the probe answers false, so false can mean either a missing table or a
    // missing connection.
    QVERIFY(!isTableExist(QStringLiteral("last_time")));
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    // The literal round-trips through SQLite unchanged.
    QCOMPARE(DBTest::column(currentDatabase(), "SELECT " + sqlQuote("it's")), QStringList{"it's"});

    QVERIFY(isTableExist(QStringLiteral("last_time")));
    // The apostrophe belongs to the name that is looked up, and no table has that name.
    QVERIFY(!isTableExist(QStringLiteral("last_time'")));
    // Whole names only: "name" is no column of localfriendNew, though "nickname" is.
    QVERIFY(isColumnExist(QStringLiteral("localfriendNew"), QStringLiteral("nickname")));
    QVERIFY(!isColumnExist(QStringLiteral("localfriendNew"), QStringLiteral("name")));
    QVERIFY(isColumnExist(QStringLiteral("unclosesession"), QStringLiteral("isTop")));
    // A quote character in the table name must not end the name early. The whole text is taken as
    // one unknown table, so the answer is false.
    QVERIFY(!isColumnExist(QStringLiteral("unclosesession\"; DROP TABLE x; --"), QStringLiteral("Jid")));
    // The index name is built from the table name and the suffix, here mucrecord_index_roomJid.
    // The match is on the full name: for mucmembers the index goes on with _memberJid, so the
    // shorter suffix finds nothing.
    QVERIFY(isIndexExist(QStringLiteral("mucrecord"), QStringLiteral("_index_roomJid")));
    QVERIFY(!isIndexExist(QStringLiteral("mucmembers"), QStringLiteral("_index_roomJid")));
}

// Supplies a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestBasicInfoDatabase)
#include "tst_basicinfodatabase.moc"
