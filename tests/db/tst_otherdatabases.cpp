/*
 * Exercises the opening, checking, upgrading and closing of the message, agent, user info and
 * basic info databases. Each test builds its own DBTestFixture, opens files through the free
 * functions, and then looks at the result through the current connections, the fixture's context,
 * or the file itself. The open connections and the table caches are shared state, so a test has to
 * open a file before asking for its current connection, and the leak checks count what remains
 * registered. Later tests cover file permissions, links placed beside a database, use from a
 * second thread, and the rule that a commit succeeds only for a transaction it began.
 */
#include "DBTestFixture.h"

#include "db/AgentDatabase.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBConnectionSlot.h"
#include "db/DBMessage.h"
#include "db/DBSecretBox.h"
#include "db/DBInstall.h"
#include "db/DBSql.h"
#include "db/DBMessageOperateThread.h"
#include "db/MessageDatabase.h"
#include "db/UserInfoDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

namespace {

// Expected paths go through the same normalisation as the name a connection reports, so a relative
// or unclean folder cannot make the comparison fail. The file need not exist for this.
QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Overwrites part of the file's later pages, leaving the header intact.
bool damage(const QString& file)
{
    QFile f(file);
    // The size floor of 16384 bytes keeps the write away from the start of the file. ReadWrite
    // creates a missing file, which then has size 0 and is turned down here.
    if (!f.open(QIODevice::ReadWrite) || f.size() < 4 * 4096)
        return false;
    // For the smallest accepted file the offset is 16384 - 8192 + 16 = 8208, so the first two
    // 4096-byte blocks stay as they were. The 3000 bytes end 5176 bytes before the end of the
    // file, so its size does not change.
    f.seek(f.size() - 2 * 4096 + 16);
    return f.write(QByteArray(3000, '\x5a')) == 3000;
}

// Masks out the owner's bits, so an empty result means that group and others have no access. That
// result does not prove the path exists, which is why the caller checks existence first.
QFileDevice::Permissions groupOrOthers(const QString& path)
{
    return QFile(path).permissions()
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
           | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

using TransactionCase = std::function<bool(QSqlDatabase)>;

} // namespace

// Lets a std::function travel through a test data column and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(TransactionCase)

class TestOtherDatabases : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the installation is done before
    // any fixture opens a database.
    void initTestCase() { DBInstall(); }

    void messageDatabaseOpens();
    void messageDatabaseKeepsForeignTable();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row. Qt Test pairs the two by name alone, so rename them together.
    void messageDatabaseCheck_data();
    void messageDatabaseCheck();
    void messageTableHelpers();
    void agentDatabaseOpens();
    void agentDatabaseUpgrades();
    void agentTableCache();
    void userInfoDatabase();
    void closeAllClosesFourFiles();
    void filesAreTheUsersAlone_data();
    void filesAreTheUsersAlone();
    void linkBesideAnExistingFile_data();
    void linkBesideAnExistingFile();
    void foreignThreadIsRefused();
    void commitOnlyWhatWasBegun_data();
    void commitOnlyWhatWasBegun();
};

// Walks one connection through its life: nothing open, first open, same folder again, another
// folder, closed. The connection name serves as its identity, because reopening must keep it and
// switching must change it.
void TestOtherDatabases::messageDatabaseOpens()
{
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    closeMessageDatabase(); // nothing open: no effect
    openMessageDatabase(folder);
    QCOMPARE(currentMessageDatabase().databaseName(), absolute(folder + "/localDataNew.db"));
    // The index is asked for by table name and suffix, not by its full name.
    QVERIFY(isMessageIndexExist(QStringLiteral("msgrecord"), QStringLiteral("_index_uniquejid_sequenceId")));
    QVERIFY(isMessageColumnExist(QStringLiteral("msgrecord"), QStringLiteral("bIsSecurity")));
    // "Security" is only the tail of the real column bIsSecurity, so the column check has to
    // compare whole names.
    QVERIFY(!isMessageColumnExist(QStringLiteral("msgrecord"), QStringLiteral("Security")));
    const QString name = currentMessageDatabase().connectionName();
    QVERIFY(name.startsWith("VembroIMMessageRecord"));
    // A QPointer turns null when its object is deleted. That makes it possible to check below that
    // the first writer is still alive after the folder switch.
    QPointer<DBMessageOperateThread> first = fx.context->getDBMessageOperateThread();
    QVERIFY(first);

    // The same file again: nothing changes.
    openMessageDatabase(folder);
    QCOMPARE(currentMessageDatabase().connectionName(), name);
    QCOMPARE(fx.context->getDBMessageOperateThread(), first.data());

    // Another folder: a new connection and writer; the first writer lives on.
    fx.context->addMessageTable(QStringLiteral("msgrecord_a"));
    // The table name noted in the context just before belongs to the first file. It must be
    // forgotten on the switch, or the second file would seem to have a table it lacks.
    openMessageDatabase(fx.userFolder("u2002"));
    QVERIFY(currentMessageDatabase().connectionName() != name);
    QVERIFY(fx.context->getDBMessageOperateThread() != first.data());
    QVERIFY(first);
    QVERIFY(!fx.context->isMessageTableExist(QStringLiteral("msgrecord_a")));
    // Exactly one connection may be left, so the one for the first folder must have been removed
    // and not merely replaced.
    QCOMPARE(DBTest::ownConnections(), QStringList{currentMessageDatabase().connectionName()});

    closeMessageDatabase();
    QVERIFY(!currentMessageDatabase().isValid());
    QVERIFY(!fx.context->getMessageDatabase());
    QVERIFY(DBTest::ownConnections().isEmpty());
}

// A msgrecord table with other columns than the expected ones is in place before the open.
// Comparing full dumps shows that opening adds no column, index or row to it.
void TestOtherDatabases::messageDatabaseKeepsForeignTable()
{
    DBTestFixture fx;
    const QString file = fx.userFolder() + "/localDataNew.db";
    QVERIFY(QDir().mkpath(fx.userFolder()));
    QVERIFY(DBTest::buildFile(file, {"CREATE TABLE msgrecord (id VARCHAR(20) PRIMARY KEY, note TEXT)",
                                     "INSERT INTO msgrecord VALUES ('1', 'kept')"}));
    const QString before = DBTest::dump(file);
    openMessageDatabase(fx.userFolder());
    // Closed before the second dump, so the comparison sees the file after the connection has
    // finished with it.
    closeMessageDatabase();
    QCOMPARE(DBTest::dump(file), before);
}

void TestOtherDatabases::messageDatabaseCheck_data()
{
    // The fixture column selects how the file is prepared, full selects the kind of check, and
    // healthy is the result expected from checkMessageDatabase().
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("healthy");
    // A file that is not there counts as healthy in both modes, since there is nothing broken to
    // report.
    QTest::newRow("missing, full") << "missing" << true << true;
    QTest::newRow("missing, quick") << "missing" << false << true;
    QTest::newRow("healthy, full") << "healthy" << true << true;
    QTest::newRow("healthy, quick") << "healthy" << false << true;
    QTest::newRow("healthy and open, quick") << "open" << false << true;
    // The two modes ask different questions: a sound file holding only table t fails the quick
    // check, which misses msgrecord, but passes the full one.
    QTest::newRow("no msgrecord, quick") << "other" << false << false;
    QTest::newRow("no msgrecord, full") << "other" << true << true;
    // The damaged file is tried in full mode only, so these rows promise nothing about what a
    // quick check says of it.
    QTest::newRow("damaged, full") << "damaged" << true << false;
}

void TestOtherDatabases::messageDatabaseCheck()
{
    QFETCH(QString, fixture);
    QFETCH(bool, full);
    QFETCH(bool, healthy);
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    const QString file = folder + "/localDataNew.db";
    QVERIFY(QDir().mkpath(folder));
    if (fixture == "healthy" || fixture == "open" || fixture == "damaged") {
        openMessageDatabase(folder);
        QSqlQuery insert(currentMessageDatabase());
        insert.prepare("INSERT INTO msgrecord (id, unique_jid, content) VALUES (?, ?, ?)");
        // 400 rows with 200 characters each give at least 80000 bytes of content, well above the
        // 16384 bytes that damage() requires.
        for (int i = 0; i < 400; ++i) {
            insert.addBindValue(QString::number(i));
            insert.addBindValue(QStringLiteral("chat%1").arg(i % 7));
            insert.addBindValue(QString(200, QLatin1Char('c')));
            // exec() sets the bind position back to the first placeholder, so the statement is
            // prepared once and refilled with three values per pass.
            QVERIFY(insert.exec());
        }
        // The "open" case keeps its connection, so the check runs while the same file is in use.
        if (fixture != "open")
            closeMessageDatabase();
    } else if (fixture == "other") {
        QVERIFY(DBTest::buildFile(file, {"CREATE TABLE t (a)"}));
    }
    // Damage is done only after the database was closed above, so no open connection can write
    // good pages over it.
    if (fixture == "damaged")
        QVERIFY(damage(file));

    QCOMPARE(checkMessageDatabase(folder, full), healthy);
    // The check must not create a missing file as a side effect, nor remove one it finds
    // unhealthy.
    QCOMPARE(QFileInfo::exists(file), fixture != "missing");
    // No connection of this name may stay registered once the check has returned.
    QVERIFY(!QSqlDatabase::connectionNames().contains("my_sql_db"));
    // The inserted ids run from 0 to 399, so a row with id 'checkid' could only have been left
    // behind by the check.
    if (fixture == "healthy" || fixture == "open")
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord WHERE id = 'checkid';"),
                 QStringLiteral("0"));
}

void TestOtherDatabases::messageTableHelpers()
{
    DBTestFixture fx;
    // With no database open the answer is false, not an error.
    QVERIFY(!isTableQueryable(QStringLiteral("msgrecord")));
    openMessageDatabase(fx.userFolder());
    QVERIFY(isTableQueryable(QStringLiteral("msgrecord")));
    QVERIFY(!isTableQueryable(QStringLiteral("msgrecord_missing")));
    // A name that carries a second statement has to be refused. The repeated query on the next
    // line shows that msgrecord was not dropped.
    QVERIFY(!isTableQueryable(QStringLiteral("msgrecord; DROP TABLE msgrecord")));
    QVERIFY(isTableQueryable(QStringLiteral("msgrecord")));

    QSqlDatabase db = currentMessageDatabase();
    // A hyphen is not allowed in a bare SQL name, so such tables are created, and passed to the
    // helpers, with their double quotes.
    QVERIFY(DBSql::exec(db, "CREATE TABLE \"msgrecord_a-b\" (id, content)"));
    QVERIFY(isTableQueryable(QStringLiteral("\"msgrecord_a-b\"")));
    QVERIFY(DBSql::exec(db, "INSERT INTO \"msgrecord_a-b\" VALUES ('1', 'see ''old''/pic.png'), ('2', 'none')"));
    // Quotes inside the texts are data, not SQL.
    QVERIFY(replaceColumnText(db, QStringLiteral("\"msgrecord_a-b\""), QStringLiteral("content"),
                              QStringLiteral("'old'"), QStringLiteral("'new'")));
    // The doubled quotes in the INSERT store see 'old'/pic.png, which becomes see 'new'/pic.png.
    // The text none does not contain the search text and stays as it is.
    QCOMPARE(DBTest::column(db, "SELECT content FROM \"msgrecord_a-b\" ORDER BY id"),
             (QStringList{"see 'new'/pic.png", "none"}));
    // The column argument would turn the rest of the statement into a comment if it were pasted in
    // as SQL, so the call has to fail.
    QVERIFY(!replaceColumnText(db, QStringLiteral("msgrecord_a-b"), QStringLiteral("content = 'x' --"),
                               QStringLiteral("a"), QStringLiteral("b")));
}

// Checks that a new agent file gets its complete set of tables and indexes, and how the agent id
// and root folder lead to a path.
void TestOtherDatabases::agentDatabaseOpens()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    const QSqlDatabase db = currentAgentDatabase();
    QCOMPARE(db.databaseName(), absolute(fx.userFolder("agent1") + "/agentDataNew.db"));
    // Tables and indexes are compared as whole lists, so a schema change has to be entered here as
    // well.
    QCOMPARE(DBTest::objects(db, "table"),
             (QStringList{"agentMessage", "filedisplayinfo", "filereceviestatus", "filestatuslocalinfo",
                          "latestFriend", "uncloseSession", "videoinfo"}));
    QCOMPARE(DBTest::objects(db, "index"),
             (QStringList{"agentMessage_index1", "agentMessage_index3",
                          "agentMessage_index_uniquejid_sequenceId", "agentMessage_index_uniquejid_time"}));
    // Table name and suffix join to agentMessage_index3, one of the indexes listed above.
    QVERIFY(probeAgentIndex(QStringLiteral("agentMessage"), QStringLiteral("_index3")));
    const QString name = db.connectionName();
    QVERIFY(name.startsWith("VembroIMAgent"));

    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QCOMPARE(currentAgentDatabase().connectionName(), name);
    // An id with a parent folder in it must not lead anywhere else: the connection opened for
    // agent1 stays the current one.
    openAgentDatabase(QStringLiteral("../agent1"), fx.root());
    QCOMPARE(currentAgentDatabase().connectionName(), name);

    // With an empty root the file lands under Documents/VembroIMFiles in the fixture's home
    // folder.
    openAgentDatabase(QStringLiteral("agent2"), QString());
    QCOMPARE(currentAgentDatabase().databaseName(),
             absolute(fx.home.filePath("Documents/VembroIMFiles/agent2/agentDataNew.db")));
    QCOMPARE(DBTest::ownConnections(), QStringList{currentAgentDatabase().connectionName()});
}

// Starts from a file with two narrow tables and one row, and checks that opening it extends the
// tables in place.
void TestOtherDatabases::agentDatabaseUpgrades()
{
    DBTestFixture fx;
    const QString file = fx.userFolder("agent1") + "/agentDataNew.db";
    QVERIFY(QDir().mkpath(fx.userFolder("agent1")));
    QVERIFY(DBTest::buildFile(file, {"CREATE TABLE latestFriend (uid VARCHAR(20) primary key, name VARCHAR(20))",
                                     "CREATE TABLE agentMessage (id VARCHAR(20) PRIMARY KEY, sequenceId INT64)",
                                     "INSERT INTO agentMessage VALUES ('m1', 5)"}));
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    const QSqlDatabase db = currentAgentDatabase();
    // New columns come after the existing ones, and only these are added: picSubDir and
    // bIsSecurity here, employeeNumber in latestFriend. The stored row m1 has to survive this.
    QCOMPARE(DBTest::columnsOf(db, "agentMessage"), (QStringList{"id", "sequenceId", "picSubDir", "bIsSecurity"}));
    QCOMPARE(DBTest::columnsOf(db, "latestFriend"), (QStringList{"uid", "name", "employeeNumber"}));
    QCOMPARE(DBTest::column(db, "SELECT id FROM agentMessage"), QStringList{"m1"});
}

void TestOtherDatabases::agentTableCache()
{
    DBTestFixture fx;
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QVERIFY(DBSql::exec(currentAgentDatabase(), "CREATE TABLE \"agentMessage_a-b\" (id)"));
    // A table that does not exist must be reported as missing while the file is open.
    QVERIFY(!isAgentMessageTableExist(QStringLiteral("\"agentMessage_x\"")));
    QVERIFY(isAgentMessageTableExist(QStringLiteral("\"agentMessage_a-b\"")));
    // Once the lookup has found the table, the context knows it too, under the same name with its
    // quotes.
    QVERIFY(fx.context->isAgentTableExist(QStringLiteral("\"agentMessage_a-b\"")));
    // The cache belongs to the open file.
    closeAgentDatabase();
    QVERIFY(!fx.context->isAgentTableExist(QStringLiteral("\"agentMessage_a-b\"")));
    // With the file closed the lookup itself must fail as well, and not answer from an earlier
    // result.
    QVERIFY(!isAgentMessageTableExist(QStringLiteral("\"agentMessage_a-b\"")));
}

void TestOtherDatabases::userInfoDatabase()
{
    // Environment 1 places the file under Documents/VembroIMSit, which is where the old table is
    // built before the first open.
    DBTestFixture fx(QStringLiteral("u1001"), 1);
    const QString file = fx.home.filePath("Documents/VembroIMSit/UserInfo.db");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(DBTest::buildFile(file, {"CREATE TABLE UserUIDInfo(Uid VARCHAR(20) PRIMARY KEY, "
                                     "Enterprise VARCHAR(20), Account VARCHAR(20), PhoneNum VARCHAR(20), "
                                     "CreatedTime TimeStamp, isDelete INTEGER)",
                                     "INSERT INTO UserUIDInfo (Uid) VALUES ('u1')"}));
    QVERIFY(openUserInfoDatabase());
    const QSqlDatabase db = currentUserInfoDatabase();
    QCOMPARE(db.databaseName(), absolute(file));
    QVERIFY(db.connectionName().startsWith("VembroIMUser"));
    // The old table has six columns, so mid(5) starts at isDelete, the last of them, followed by
    // the three added on opening.
    QCOMPARE(DBTest::columnsOf(db, "UserUIDInfo").mid(5),
             (QStringList{"isDelete", "LoginType", "isRegister", "isLastLogin"}));
    // The row stored before the upgrade reads 0 in the new column, not NULL.
    QCOMPARE(DBTest::column(db, "SELECT isLastLogin FROM UserUIDInfo"), QStringList{"0"});

    // Opening again replaces the connection; a fresh environment gets a complete table.
    const QString first = db.connectionName();
    // The same file again still gives a new connection, unlike the message and agent databases,
    // which keep theirs.
    QVERIFY(openUserInfoDatabase());
    QVERIFY(currentUserInfoDatabase().connectionName() != first);
    fx.context->setEnvironment(2);
    QVERIFY(openUserInfoDatabase());
    // Nine columns are the six of the old table plus the three added ones, so a new file and an
    // upgraded file end up with the same number.
    QCOMPARE(DBTest::columnsOf(currentUserInfoDatabase(), "UserUIDInfo").size(), 9);
    // Three successful opens leave a single connection, so each open has to remove the one before
    // it.
    QCOMPARE(DBTest::ownConnections().size(), 1);
}

void TestOtherDatabases::closeAllClosesFourFiles()
{
    DBTestFixture fx;
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    openAgentDatabase(QStringLiteral("agent1"), fx.root());
    QVERIFY(openUserInfoDatabase());
    // Three calls give four connections: openBasicInfoDatabase() brings up the message database
    // too, as filesAreTheUsersAlone() also relies on.
    QCOMPARE(DBTest::ownConnections().size(), 4);

    closeAllDatabases();
    QVERIFY(!fx.context->getAgentDatabase());
    QVERIFY(!fx.context->getUserInfoDatabase());
    QVERIFY(!fx.context->getBasicInfoDatabase());
    QVERIFY(!fx.context->getMessageDatabase());
    QVERIFY(DBTest::ownConnections().isEmpty());
    // Reading each file after the close shows that closing left all four whole. The default
    // environment keeps UserInfo.db under Documents/VembroIM.
    for (const QString& file : {fx.userFolder() + "/basicInfo.db", fx.userFolder() + "/localDataNew.db",
                                fx.userFolder("agent1") + "/agentDataNew.db",
                                fx.home.filePath("Documents/VembroIM/UserInfo.db")})
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
}

void TestOtherDatabases::filesAreTheUsersAlone_data()
{
    // Tells whether the folder and basicInfo.db are already there, readable by others, before the
    // first open.
    QTest::addColumn<bool>("existedOpen");
    QTest::newRow("made fresh") << false;
    QTest::newRow("left open by an older version") << true;
}

// Databases, their -wal and -shm, and the key are the user's alone, in folders of the user
// alone: made so, or taken back.
void TestOtherDatabases::filesAreTheUsersAlone()
{
    QFETCH(bool, existedOpen);
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    if (existedOpen) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(DBTest::buildFile(folder + "/basicInfo.db", {"CREATE TABLE t (a)"}));
        // The hex digits stand for owner, current user, group and others, so 0x7755 lets everyone
        // read and enter the folder, and 0x6644 lets everyone read the file.
        QVERIFY(QFile(folder).setPermissions(QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile(folder + "/basicInfo.db").setPermissions(QFileDevice::Permissions(0x6644)));
        // Confirms that the loose permissions took effect. Without this the row could pass on a
        // file that was never open to others.
        QVERIFY(groupOrOthers(folder + "/basicInfo.db"));
    }
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    // The writes to both databases come before the check, because the -wal and -shm files on the
    // list have to exist by then.
    QVERIFY(DBSql::exec(currentDatabase(), "CREATE TABLE IF NOT EXISTS probe (a)"));
    QVERIFY(DBMessage::saveMessage({}, true));
    QVERIFY(DBSql::exec(currentMessageDatabase(), "CREATE TABLE probe (a)"));
    openUserInfoDatabase();
    const QString key = DBSecretBox::keyFilePath();
    // Sealing a text uses the key, so the key file is there when the list below is checked.
    QVERIFY(!DBSecretBox::seal(QStringLiteral("x"), QStringLiteral("label")).isEmpty());

    const QStringList paths{folder, folder + "/basicInfo.db", folder + "/basicInfo.db-wal",
                            folder + "/basicInfo.db-shm", folder + "/localDataNew.db",
                            folder + "/localDataNew.db-wal", currentUserInfoDatabase().databaseName(),
                            key, QFileInfo(key).path(), QFileInfo(currentUserInfoDatabase().databaseName()).path()};
    for (const QString& path : paths) {
        // Existence comes first, because a missing path could also show no group or other
        // permissions and pass unnoticed.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2(!groupOrOthers(path), qPrintable(path));
    }
}

// A shared connection belongs to the thread that opened it: a reader on another thread is
// refused and the owner's connection goes on working.
void TestOtherDatabases::linkBesideAnExistingFile_data()
{
    // The name decides which open function is called, and the suffix is added to the full path to
    // name the link. SQLite itself uses these suffixes for its write-ahead log and shared memory
    // files.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("message file, its -wal") << "localDataNew.db" << "-wal";
    QTest::newRow("message file, its -shm") << "localDataNew.db" << "-shm";
    QTest::newRow("basic data, its -wal") << "basicInfo.db" << "-wal";
}

// A link beside a file keeps the file closed, and the reason the user gets names the link:
// nothing is opened through it, and the file and what the link points to stay as they are.
void TestOtherDatabases::linkBesideAnExistingFile()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString file = absolute(folder + "/" + name);
    // A valid database stands there first, so the link beside it is what makes the open fail.
    QVERIFY(DBTest::buildFile(file, {"CREATE TABLE keepme (a)"}));
    // A file that cannot be read yields marker text, so it cannot pass for an empty file or for
    // the expected content.
    const auto bytesOf = [](const QString& path) {
        QFile raw(path);
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray("<unreadable>");
    };
    const QByteArray before = bytesOf(file);
    const QString target = folder + "/elsewhere";
    QFile elsewhere(target);
    // The text is 14 bytes long, so a short write fails here and not later as a puzzling mismatch.
    QVERIFY(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write("no pages of it") == 14);
    elsewhere.close();
    QVERIFY(QFile::link(target, file + suffix));

    const bool basic = name == "basicInfo.db";
    // Both branches expect the open to be refused. Only the basic info reason is asked for by
    // file, while the message reason takes no argument.
    QVERIFY(basic ? !openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true) : !openMessageDatabase(folder));
    const QString reason = basic ? basicInfoDatabaseNotOpenReason(file) : messageDatabaseNotOpenReason();
    QVERIFY2(reason.startsWith(QLatin1String(DBFiles::kReasonSideLinks)), qPrintable(reason));
    QVERIFY2(reason.contains(file + suffix), qPrintable(reason));
    // Everything is closed before the bytes are compared, so a write held back until closing would
    // show up too.
    closeAllDatabases();
    // The link must still be a link, neither removed nor replaced by a regular file.
    QVERIFY(QFileInfo(file + suffix).isSymLink());
    QCOMPARE(bytesOf(file), before);
    QCOMPARE(bytesOf(target), QByteArray("no pages of it"));
}

void TestOtherDatabases::foreignThreadIsRefused()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    DBMessageSave message;
    message.id = "row-m1";
    message.messageid = "m1";
    message.unique_jid = "c1";
    message.content = "hello";
    QVERIFY(DBMessage::saveMessage({message}, true));

    // Both start with values the final checks reject, so a worker that never ran cannot pass.
    QString readThere = "<not run>";
    bool validThere = true;
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 50; ++i) {
            // The call stands on the left so that it is made in all 50 passes, even after the flag
            // has turned false.
            validThere = currentMessageDatabase().isValid() && validThere;
            readThere = DBMessage::getMessageById("c1", "m1").content;
            DBMessageOperateThread* writer = CommonFun::getDBMessageOperateThread();
            // A missing writer leaves a marker in the text and fails the final comparison. The
            // test therefore needs a writer that can be reached from this thread and still returns
            // nothing.
            readThere += writer ? writer->getMessageById("c1", "m1").content : QStringLiteral("<no writer>");
        }
    });
    worker->start();
    {
        // Every way out waits for the worker: it writes validThere and readThere.
        const auto join = qScopeGuard([worker] {
            // A failed QCOMPARE returns from the function at once. Destroying a QThread that is
            // still running aborts the program, so the wait has to precede the delete.
            worker->wait();
            delete worker;
        });
        // The owner reads the same message while the worker is trying, so a refusal that disturbed
        // the shared connection would show here.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(DBMessage::getMessageById("c1", "m1").content, QStringLiteral("hello"));
    }
    // These values are read only after the inner scope has joined the worker, so there is no race
    // on them.
    QVERIFY(!validThere);
    QCOMPARE(readThere, QString());
    QCOMPARE(DBMessage::getMessageById("c1", "m1").content, QStringLiteral("hello"));
}

void TestOtherDatabases::commitOnlyWhatWasBegun_data()
{
    // Each row holds the work to run, the result it should return, and what table t should contain
    // afterwards.
    QTest::addColumn<TransactionCase>("work");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QString>("stored");

    // The lambda is wrapped in TransactionCase because a data column accepts only its exact type,
    // and a bare lambda has a type of its own.
    QTest::newRow("begun and committed") << TransactionCase([](QSqlDatabase db) {
        DBSql::Transaction transaction(db);
        DBSql::exec(db, "INSERT INTO t VALUES ('a')");
        return transaction.commit();
    }) << true << "a";
    QTest::newRow("inside another transaction") << TransactionCase([](QSqlDatabase db) {
        // SQLite does not nest transactions, so the inner object cannot begin one and its commit()
        // has to be false. The outer rollback then removes 'b'.
        db.transaction();
        bool inner = false;
        {
            DBSql::Transaction transaction(db);
            DBSql::exec(db, "INSERT INTO t VALUES ('b')");
            inner = transaction.commit();
        }
        db.rollback();
        return inner;
    }) << false << "";
    QTest::newRow("closed file") << TransactionCase([](QSqlDatabase) {
        // A default QSqlDatabase is not valid, so there is nothing to begin, and the connection
        // passed in stays unused.
        DBSql::Transaction transaction{QSqlDatabase()};
        return transaction.commit();
    }) << false << "";
    QTest::newRow("helper, begun") << TransactionCase([](QSqlDatabase db) {
        return DBSql::inTransaction(db, [db] { DBSql::exec(db, "INSERT INTO t VALUES ('c')"); });
    }) << true << "c";
    QTest::newRow("helper, inside another") << TransactionCase([](QSqlDatabase db) {
        db.transaction();
        // The helper has to report the same as the class does: false when the transaction belongs
        // to the caller, who then rolls 'd' back.
        const bool inner = DBSql::inTransaction(db, [db] { DBSql::exec(db, "INSERT INTO t VALUES ('d')"); });
        db.rollback();
        return inner;
    }) << false << "";
    QTest::newRow("uncommitted goes back") << TransactionCase([](QSqlDatabase db) {
        {
            // The object leaves its scope without a commit, so 'e' must be undone by its
            // destruction. The false returned below only fits the column; the stored value decides
            // this row.
            DBSql::Transaction transaction(db);
            DBSql::exec(db, "INSERT INTO t VALUES ('e')");
        }
        return false;
    }) << false << "";
}

// commit() is true only for work that ran in a transaction it began and stored.
void TestOtherDatabases::commitOnlyWhatWasBegun()
{
    QFETCH(TransactionCase, work);
    QFETCH(bool, committed);
    QFETCH(QString, stored);
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QSqlDatabase db = currentMessageDatabase();
    QVERIFY(DBSql::exec(db, "CREATE TABLE t (a)"));
    QCOMPARE(work(db), committed);
    // group_concat() over no rows is NULL, which the helper shows as "<null>", so an empty
    // expectation is translated to that.
    QCOMPARE(DBTest::column(db, "SELECT group_concat(a) FROM t"), QStringList{stored.isEmpty() ? "<null>" : stored});
}

// Runs on a core application without a GUI. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOtherDatabases)
#include "tst_otherdatabases.moc"
