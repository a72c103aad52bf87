#include "DBTestFixture.h"

#include "db/CDBCheckThread.h"
#include "db/DBInstall.h"
#include "db/DBSql.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList kCheckConnections = {"my_sql_db_check", "my_sql_msgdb_check", "my_sql_agentdb_check"};
constexpr int kNoSignal = -1;
constexpr int kCheckTimeoutMs = 60000;

bool writeGood(const QString& file)
{
    QStringList statements = {"CREATE TABLE t (id INTEGER PRIMARY KEY, content TEXT)",
                              "CREATE INDEX t_content ON t (content)"};
    for (int i = 0; i < 40; ++i)
        statements.append(QStringLiteral("INSERT INTO t (content) VALUES ('%1')").arg(QString(300, QChar('a' + i % 26))));
    return DBTest::buildFile(file, statements);
}

bool writeGarbage(const QString& file)
{
    QByteArray bytes(16384, '\0');
    QRandomGenerator generator(22);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// A sound header over pages whose contents were overwritten.
bool writeCorrupt(const QString& file)
{
    if (!writeGood(file))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 4 * 4096)
        return false;
    f.seek(f.size() - 2 * 4096 + 16);
    return f.write(QByteArray(3000, '\x5a')) == 3000;
}

bool makeFixture(const QString& kind, const QString& file)
{
    if (kind == "missing")
        return true;
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    if (kind == "good")
        return writeGood(file);
    if (kind == "garbage")
        return writeGarbage(file);
    if (kind == "corrupt")
        return writeCorrupt(file);
    if (kind == "folder") // exists, but no database can be opened there
        return QDir().mkpath(file);
    return false;
}

// Runs one check to its end; the code reported, or kNoSignal.
int runCheck(const QString& dataPath, const QString& agentFolder, bool report, int busyAttempts = 3,
             int busyWaitMs = 5000)
{
    QPointer<CDBCheckThread> check = new CDBCheckThread;
    check->setBusyWait(busyAttempts, busyWaitMs);
    QSignalSpy spy(check.data(), &CDBCheckThread::signal_dbCheckResult);
    check->startCheck(dataPath, agentFolder, report);
    // The object deletes itself once the thread has ended.
    if (!QTest::qWaitFor([&] { return check.isNull(); }, kCheckTimeoutMs))
        return -100;
    if (spy.count() > 1)
        return -200;
    return spy.isEmpty() ? kNoSignal : spy.first().first().toInt();
}

bool checkConnectionsLeft()
{
    for (const QString& name : kCheckConnections) {
        if (QSqlDatabase::contains(name))
            return true;
    }
    return false;
}

// Holds an exclusive lock on a file in rollback-journal mode until released.
class FileLock
{
public:
    explicit FileLock(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        m_locked = db.open() && DBSql::exec(db, QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~FileLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isLocked() const { return m_locked; }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_locked)
            DBSql::exec(db, QStringLiteral("COMMIT"));
        m_locked = false;
        db.close();
    }

private:
    const QString m_name = QStringLiteral("test-file-lock");
    bool m_locked = false;
};

} // namespace

class TestDBCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DBInstall(); }

    void matrix_data();
    void matrix();
    void lockedFileIsRetriedNotDamaged_data();
    void lockedFileIsRetriedNotDamaged();
    void lockReleasedDuringCheck();
    void databasesInUseByTheProgram();
    void checksRunOneAtATime();
    void ownerDeletedWhileChecking();
};

void TestDBCheck::matrix_data()
{
    QTest::addColumn<QString>("basic");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("agentFolder");
    QTest::addColumn<QString>("agent");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("code");

    QTest::newRow("nothing there") << "missing" << "missing" << "" << "missing" << true << 0;
    QTest::newRow("nothing there, quiet") << "missing" << "missing" << "" << "missing" << false << kNoSignal;
    QTest::newRow("all good") << "good" << "good" << "agent1" << "good" << true << 0;
    QTest::newRow("all good, quiet") << "good" << "good" << "agent1" << "good" << false << kNoSignal;
    QTest::newRow("basic garbage") << "garbage" << "good" << "" << "missing" << true << 1;
    QTest::newRow("basic garbage, quiet") << "garbage" << "missing" << "" << "missing" << false << 1;
    QTest::newRow("basic corrupt pages") << "corrupt" << "good" << "" << "missing" << true << 1;
    QTest::newRow("basic not openable") << "folder" << "good" << "" << "missing" << true << 1;
    QTest::newRow("message garbage") << "good" << "garbage" << "agent1" << "good" << true << 2;
    QTest::newRow("message corrupt pages") << "missing" << "corrupt" << "" << "missing" << true << 2;
    QTest::newRow("agent garbage") << "good" << "good" << "agent1" << "garbage" << true << 3;
    QTest::newRow("agent not openable") << "good" << "missing" << "agent1" << "folder" << true << 3;
    QTest::newRow("agent and message garbage") << "good" << "garbage" << "agent1" << "garbage" << true << 4;
    QTest::newRow("all garbage") << "garbage" << "garbage" << "agent1" << "garbage" << true << 4;
    QTest::newRow("basic and message damaged") << "corrupt" << "garbage" << "" << "missing" << false << 4;
    QTest::newRow("agent not asked for") << "good" << "good" << "" << "garbage" << true << 0;
    QTest::newRow("agent folder absent") << "good" << "good" << "agent9" << "garbage" << true << 0;
    QTest::newRow("agent folder outside") << "good" << "good" << "../agent1" << "garbage" << true << 0;
}

void TestDBCheck::matrix()
{
    QFETCH(QString, basic);
    QFETCH(QString, message);
    QFETCH(QString, agentFolder);
    QFETCH(QString, agent);
    QFETCH(bool, report);
    QFETCH(int, code);

    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(QDir().mkpath(data));
    QVERIFY(makeFixture(basic, data + "/basicInfo.db"));
    QVERIFY(makeFixture(message, data + "/localDataNew.db"));
    // "outside" places the agent folder beside the data folder.
    const QString agentHome = agentFolder.startsWith("..") ? fx.root() : data;
    QVERIFY(makeFixture(agent, agentHome + "/agent1/agentDataNew.db"));

    QCOMPARE(runCheck(data, agentFolder, report), code);
    QVERIFY(!checkConnectionsLeft());
    // The check creates no database where there was none.
    if (basic == "missing")
        QVERIFY(!QFileInfo::exists(data + "/basicInfo.db"));
}

void TestDBCheck::lockedFileIsRetriedNotDamaged_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("code");
    QTest::newRow("locked, others good") << "good" << true << int(CDBCheckThread::NotChecked);
    QTest::newRow("locked, quiet") << "good" << false << kNoSignal;
    QTest::newRow("locked, message damaged") << "garbage" << false << 2;
}

void TestDBCheck::lockedFileIsRetriedNotDamaged()
{
    QFETCH(QString, message);
    QFETCH(bool, report);
    QFETCH(int, code);
    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(makeFixture("good", data + "/basicInfo.db"));
    QVERIFY(makeFixture(message, data + "/localDataNew.db"));
    FileLock lock(data + "/basicInfo.db");
    QVERIFY(lock.isLocked());
    QCOMPARE(runCheck(data, QString(), report, 2, 50), code);
    QVERIFY(!checkConnectionsLeft());
}

void TestDBCheck::lockReleasedDuringCheck()
{
    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(makeFixture("good", data + "/basicInfo.db"));
    FileLock lock(data + "/basicInfo.db");
    QVERIFY(lock.isLocked());

    QPointer<CDBCheckThread> check = new CDBCheckThread;
    check->setBusyWait(600, 50);
    QSignalSpy spy(check.data(), &CDBCheckThread::signal_dbCheckResult);
    check->startCheck(data, QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(QSqlDatabase::contains("my_sql_db_check"), kCheckTimeoutMs);
    lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), kCheckTimeoutMs);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 0);
}

void TestDBCheck::databasesInUseByTheProgram()
{
    DBTestFixture fx;
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    // A write in progress on the program's own connection does not hold the check up.
    QSqlDatabase db = currentDatabase();
    QVERIFY(db.transaction());
    QVERIFY(DBSql::exec(db, "INSERT INTO last_time (sessionId, lastTime) VALUES ('k', 'v')"));
    QCOMPARE(runCheck(fx.userFolder(), QString(), true, 1, 50), 0);
    QVERIFY(db.commit());
    QCOMPARE(DBTest::column(db, "SELECT lastTime FROM last_time WHERE sessionId = 'k'"), QStringList{"v"});
}

void TestDBCheck::checksRunOneAtATime()
{
    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(makeFixture("garbage", data + "/basicInfo.db"));
    QVERIFY(makeFixture("corrupt", data + "/localDataNew.db"));
    QList<QPointer<CDBCheckThread>> checks;
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 3; ++i) {
        checks.append(new CDBCheckThread);
        spies.append(std::make_shared<QSignalSpy>(checks.last().data(), &CDBCheckThread::signal_dbCheckResult));
        checks.last()->startCheck(data, QString(), true);
        checks.last()->startCheck(fx.root(), QString(), true); // ignored while running
    }
    for (const auto& check : checks)
        QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), kCheckTimeoutMs);
    for (const auto& spy : spies) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->first().first().toInt(), 4);
    }
    QVERIFY(!checkConnectionsLeft());
}

void TestDBCheck::ownerDeletedWhileChecking()
{
    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(makeFixture("good", data + "/basicInfo.db"));
    FileLock lock(data + "/basicInfo.db");
    auto* owner = new QObject;
    QPointer<CDBCheckThread> check = new CDBCheckThread(owner);
    check->setBusyWait(4, 50);
    check->startCheck(data, QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(QSqlDatabase::contains("my_sql_db_check"), kCheckTimeoutMs);
    delete owner; // waits for the running check
    QVERIFY(check.isNull());
    QVERIFY(!checkConnectionsLeft());
}

QTEST_GUILESS_MAIN(TestDBCheck)
#include "tst_dbcheck.moc"
