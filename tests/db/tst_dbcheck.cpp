#include "DBTestFixture.h"

#include "db/CDBCheckThread.h"
#include "db/DBInstall.h"
#include "db/DBConnectionSlot.h"
#include "db/DBNotices.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList kCheckConnections = {"my_sql_db_check", "my_sql_msgdb_check", "my_sql_agentdb_check"};
constexpr int kNoSignal = -1;
// A row that sets up its leftovers by hand instead of killing a set-aside.
constexpr int kNoChild = -2;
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

// Runs one check to its end; the code reported, or kNoSignal. problems receives what it
// could not judge.
int runCheck(const QString& dataPath, const QString& agentFolder, bool report, int busyAttempts = 3,
             int busyWaitMs = 5000, QList<DBFileProblem>* problems = nullptr)
{
    QPointer<CDBCheckThread> check = new CDBCheckThread;
    check->setBusyWait(busyAttempts, busyWaitMs);
    QSignalSpy spy(check.data(), &CDBCheckThread::signal_dbCheckResult);
    QSignalSpy problemSpy(check.data(), &CDBCheckThread::signal_dbCheckProblems);
    QObject::connect(check.data(), &CDBCheckThread::signal_dbCheckProblems, check.data(),
                     [problems](const QList<DBFileProblem>& found) {
                         if (problems)
                             *problems = found;
                     }, Qt::DirectConnection);
    check->startCheck(dataPath, agentFolder, report);
    // The object deletes itself once the thread has ended.
    if (!QTest::qWaitFor([&] { return check.isNull(); }, kCheckTimeoutMs))
        return -100;
    if (spy.count() > 1)
        return -200;
    return spy.isEmpty() ? kNoSignal : spy.first().first().toInt();
}

// Sets each file aside after checking it again, on the worker thread; what was moved and
// what was kept.
struct SetAsideOutcome
{
    bool finished = false;
    QStringList movedTo;
    QList<DBFileProblem> kept;
};

SetAsideOutcome runSetAside(const QStringList& files, int busyAttempts = 1, int busyWaitMs = 100)
{
    SetAsideOutcome outcome;
    QPointer<CDBCheckThread> worker = new CDBCheckThread;
    worker->setBusyWait(busyAttempts, busyWaitMs);
    QObject::connect(worker.data(), &CDBCheckThread::signal_setAsideResult, worker.data(),
                     [&outcome](const QStringList& movedTo, const QList<DBFileProblem>& kept) {
                         outcome.movedTo = movedTo;
                         outcome.kept = kept;
                     }, Qt::DirectConnection);
    worker->startSetAside(files);
    outcome.finished = QTest::qWaitFor([&] { return worker.isNull(); }, kCheckTimeoutMs);
    return outcome;
}

// The names in a folder, with their owners' ids, so a test sees that nothing moved.
QStringList listing(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        names << entry.fileName() + QLatin1Char(':') + QString::number(entry.ownerId());
    return names;
}

QString describe(const QList<DBFileProblem>& problems)
{
    QStringList lines;
    for (const DBFileProblem& problem : problems) {
        QStringList access;
        for (const QString& entry : problem.noAccess)
            access << (entry.endsWith(QLatin1Char('/')) ? QStringLiteral("<folder>/") : QFileInfo(entry).fileName());
        lines << QStringLiteral("%1 %2 [%3]").arg(problem.kind).arg(QFileInfo(problem.path).fileName(),
                                                                  access.join(QLatin1Char(',')));
    }
    return lines.join(QStringLiteral("; "));
}

// ---- Child processes: this program again, in a mode its environment names. ----

const char* const kChildMode = "VEMBRO_DBCHECK_CHILD";

// Prints the outcome of a check of folder VEMBRO_DBCHECK_DATA and of a set-aside of its
// files, as the user who runs it.
int childCheckAndSetAside()
{
    const QString data = qEnvironmentVariable("VEMBRO_DBCHECK_DATA");
    QList<DBFileProblem> problems;
    const int code = runCheck(data, QString(), true, 1, 100, &problems);
    std::printf("result %d\nproblems %s\n", code, qPrintable(describe(problems)));
    const SetAsideOutcome outcome = runSetAside({data + "/basicInfo.db", data + "/localDataNew.db"});
    std::printf("moved %d\nkept %s\n", int(outcome.movedTo.size()), qPrintable(describe(outcome.kept)));
    return outcome.finished ? 0 : 3;
}

int s_killAt = -1;
void killAtRename(int rename)
{
    if (rename == s_killAt)
        ::raise(SIGKILL);
}

// Sets VEMBRO_DBCHECK_FILE aside and is killed just before rename VEMBRO_DBCHECK_KILL_AT.
int childMoveAside()
{
    s_killAt = qEnvironmentVariableIntValue("VEMBRO_DBCHECK_KILL_AT");
    DBFiles::setMoveAsideHook(killAtRename);
    const QString aside = DBFiles::moveAside(qEnvironmentVariable("VEMBRO_DBCHECK_FILE"), QDateTime::currentDateTime());
    std::printf("aside %s\n", qPrintable(aside));
    return 0;
}

// Runs this program in a child mode, under setpriv's arguments when given; its output.
QString runChild(const QString& mode, const QStringList& environment, const QStringList& setpriv,
                 QProcess::ExitStatus* status = nullptr, int* exitCode = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildMode), mode);
    // The leak check of a process under another user could not stop its threads.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    for (const QString& pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    if (setpriv.isEmpty())
        child.start(self, QStringList());
    else
        child.start(QStringLiteral("setpriv"), setpriv + QStringList{self});
    child.waitForFinished(TestWait::scaled(120000));
    if (status)
        *status = child.exitStatus();
    if (exitCode)
        *exitCode = child.exitCode();
    return QString::fromLocal8Bit(child.readAll());
}

// The user nobody of Debian, whose rights root's files deny.
const QStringList kAsNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};

// The check and set-aside of childCheckAndSetAside as nobody: this program again under
// setpriv; or, where nobody may not reach this program (a build in a private folder), a
// fork of this process that becomes nobody before it starts.
QString checkAsNobody(const QString& data, int* exitCode)
{
    const QString self = QCoreApplication::applicationFilePath();
    if (QProcess::execute(QStringLiteral("setpriv"), kAsNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"), self}) == 0)
        return runChild(QStringLiteral("check"), {QStringLiteral("VEMBRO_DBCHECK_DATA=") + data}, kAsNobody, nullptr,
                        exitCode);
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe");
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::dup2(channel[1], STDOUT_FILENO);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(4);
        qputenv("VEMBRO_DBCHECK_DATA", QFile::encodeName(data));
        const int code = childCheckAndSetAside();
        std::fflush(stdout);
        ::_exit(code);
    }
    ::close(channel[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, int(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return QString::fromLocal8Bit(out);
}

bool chownTo(const QString& path, uint uid)
{
    return ::chown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

// Lets nobody pass through every folder from the temporary home down to folder.
bool openPathTo(const QString& home, const QString& folder)
{
    const QFileDevice::Permissions pass = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QString path = QDir(home).absolutePath();
    const QString target = QDir(folder).absolutePath();
    if (!QFile::setPermissions(path, pass))
        return false;
    for (const QString& part : target.mid(path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (path == target)
            break;
        if (!QFile::setPermissions(path, pass))
            return false;
    }
    return true;
}

// A sound file in WAL mode left by a program that was killed: the file and its -wal and
// -shm, written as root.
bool writeLeftByKilledRoot(const QString& file)
{
    return DBTest::buildFileWithWal(file, 50, 300);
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
    void soundFileOfAnotherUserIsNotMoved_data();
    void soundFileOfAnotherUserIsNotMoved();
    void setAsideChecksAgain_data();
    void setAsideChecksAgain();
    void killedBetweenRenamesLosesNothing_data();
    void killedBetweenRenamesLosesNothing();
    void failedRenameIsUndone();
    void walWithoutItsFile_data();
    void walWithoutItsFile();
    void leftoversProveNothing_data();
    void leftoversProveNothing();
    void messageFileNotOpenIsNotFine();
    void fileThatIsALink_data();
    void fileThatIsALink();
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
    // A file that cannot be opened is not damaged: the user is told, nothing is offered to move.
    QTest::newRow("basic not openable") << "folder" << "good" << "" << "missing" << true << 6;
    QTest::newRow("message garbage") << "good" << "garbage" << "agent1" << "good" << true << 2;
    QTest::newRow("message corrupt pages") << "missing" << "corrupt" << "" << "missing" << true << 2;
    QTest::newRow("agent garbage") << "good" << "good" << "agent1" << "garbage" << true << 3;
    QTest::newRow("agent not openable") << "good" << "missing" << "agent1" << "folder" << true << 6;
    QTest::newRow("agent not openable, quiet") << "good" << "missing" << "agent1" << "folder" << false << kNoSignal;
    QTest::newRow("basic not openable, message damaged") << "folder" << "garbage" << "" << "missing" << true << 2;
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

// As a user who may not open what root left (its -wal and -shm), or in a read-only folder,
// a sound file is neither called damaged nor moved: the user is told what stands in the way.
void TestDBCheck::soundFileOfAnotherUserIsNotMoved_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("problems");
    QTest::newRow("-wal and -shm left by root")
        << "wal of root"
        << "1 basicInfo.db [basicInfo.db-wal,basicInfo.db-shm]; 1 localDataNew.db [localDataNew.db-wal,localDataNew.db-shm]";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "1 basicInfo.db [<folder>/]; 1 localDataNew.db [<folder>/]";
}

void TestDBCheck::soundFileOfAnotherUserIsNotMoved()
{
    QFETCH(QString, setting);
    QFETCH(QString, problems);
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed: no way to run the check as another user");
    DBTestFixture fx;
    const QString data = fx.userFolder();
    QVERIFY(QDir().mkpath(data));
    for (const QString& name : {QStringLiteral("basicInfo.db"), QStringLiteral("localDataNew.db")}) {
        const QString file = data + QLatin1Char('/') + name;
        if (setting == QLatin1String("wal of root")) {
            QVERIFY(writeLeftByKilledRoot(file));
            QVERIFY(QFile::setPermissions(file + "-wal", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QVERIFY(QFile::setPermissions(file + "-shm", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else {
            // Closed cleanly: no -wal or -shm, which SQLite must create beside the file.
            QVERIFY(DBTest::buildFile(file, {"PRAGMA journal_mode = WAL", "CREATE TABLE friends (id, name)",
                                             "INSERT INTO friends VALUES (1, 'a')"}));
            QVERIFY(!QFileInfo::exists(file + "-wal"));
        }
        // The folder and the file itself go to the user; what root left stays root's.
        QVERIFY(chownTo(file, 65534));
    }
    QVERIFY(chownTo(data, 65534));
    QVERIFY(openPathTo(fx.home.path(), data));
    if (setting == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QStringList before = listing(data);

    int exitCode = -1;
    const QString out = checkAsNobody(data, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("result 6\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("problems ") + problems + QLatin1Char('\n')), qPrintable(out));
    // Asked to set them aside all the same, the second check keeps them where they are.
    QVERIFY2(out.contains(QStringLiteral("moved 0\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("kept ") + problems + QLatin1Char('\n')), qPrintable(out));

    QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(listing(data), before);
    // Read by root, who may: every row is there.
    QCOMPARE(DBTest::sqlite3(data + "/basicInfo.db", "SELECT count(*) FROM friends;"),
             setting == QLatin1String("wal of root") ? QStringLiteral("300") : QStringLiteral("1"));
    QCOMPARE(DBTest::integrityCheck(data + "/basicInfo.db"), QStringLiteral("ok"));
}

// What the check called damaged is checked again before it moves: a file that another
// program holds now, or that proves sound, stays where it is; only real damage moves.
void TestDBCheck::setAsideChecksAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("kept");
    QTest::newRow("held by sqlite3") << "held" << int(DBFileProblem::Busy);
    QTest::newRow("sound") << "good" << int(DBFileProblem::Sound);
    QTest::newRow("garbage") << "garbage" << -1;
    QTest::newRow("corrupt pages") << "corrupt" << -1;
    QTest::newRow("not openable") << "folder" << int(DBFileProblem::Unreadable);
}

void TestDBCheck::setAsideChecksAgain()
{
    QFETCH(QString, kind);
    QFETCH(int, kept);
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/basicInfo.db";
    QVERIFY(makeFixture(kind == QLatin1String("held") ? QStringLiteral("good") : kind, file));
    const QStringList before = listing(data);
    std::unique_ptr<DBTest::Sqlite3Holder> holder;
    if (kind == QLatin1String("held")) {
        holder = std::make_unique<DBTest::Sqlite3Holder>(file, true);
        QVERIFY2(holder->isHolding(), qPrintable(holder->error()));
    }
    const SetAsideOutcome outcome = runSetAside({file, data + "/localDataNew.db"});
    QVERIFY(outcome.finished);
    QVERIFY(!checkConnectionsLeft());
    if (kept < 0) {
        QCOMPARE(outcome.movedTo.size(), 1);
        QVERIFY(outcome.kept.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(outcome.movedTo.first().startsWith(file + ".damaged-"));
        return;
    }
    QVERIFY(outcome.movedTo.isEmpty());
    QCOMPARE(outcome.kept.size(), 1);
    QCOMPARE(outcome.kept.first().kind, kept);
    QCOMPARE(outcome.kept.first().path, file);
    if (holder)
        holder->release();
    QCOMPARE(listing(data), before);
}

// A process killed between the renames of a set-aside loses no row: the next start finds
// the file and its -wal together again, under one name.
void TestDBCheck::killedBetweenRenamesLosesNothing_data()
{
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("setAside");
    QTest::addColumn<bool>("fullOpen");
    QTest::newRow("while its record was written") << -1 << false << true;
    QTest::newRow("before the first rename") << 0 << false << true;
    QTest::newRow("after the -wal moved") << 1 << false << true;
    QTest::newRow("after the -wal moved, login-only open") << 1 << false << false;
    QTest::newRow("after the -wal and -shm moved") << 2 << false << true;
    QTest::newRow("after the file moved, before its record went") << 3 << true << true;
    QTest::newRow("not killed") << 99 << true << true;
    // What an older set-aside that moved the file first left when it was killed: no record
    // proves whose the -wal is, so it is joined to nothing and kept under a name of its own.
    QTest::newRow("file moved first, killed, no record") << kNoChild << true << true;
}

void TestDBCheck::killedBetweenRenamesLosesNothing()
{
    QFETCH(int, killAt);
    QFETCH(bool, setAside);
    QFETCH(bool, fullOpen);
    constexpr int kRows = 3000;
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/basicInfo.db";
    QVERIFY(QDir().mkpath(data));
    QVERIFY(DBTest::buildFileWithWal(file, 500, kRows));
    QVERIFY(QFileInfo::exists(file + "-wal"));
    QVERIFY(QFileInfo::exists(file + "-shm"));

    if (killAt != kNoChild) {
        QProcess::ExitStatus status = QProcess::NormalExit;
        const QString out = runChild(QStringLiteral("moveaside"),
                                     {QStringLiteral("VEMBRO_DBCHECK_FILE=") + file,
                                      QStringLiteral("VEMBRO_DBCHECK_KILL_AT=%1").arg(killAt)},
                                     {}, &status);
        QCOMPARE(status, killAt <= 3 ? QProcess::CrashExit : QProcess::NormalExit);
        Q_UNUSED(out);
    } else {
        const QString aside = file + ".damaged-20200101-000000";
        QVERIFY(QFile::rename(file, aside));
    }
    const QByteArray loneWal = killAt == kNoChild ? DBTest::bytesOnDisk(file) : QByteArray();
    DBNotices::instance()->take();

    // The next start: the program opens the user's files again, writes, and closes them.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), fullOpen));
    QVERIFY(DBSql::exec(currentDatabase(), fullOpen ? "INSERT INTO last_time (sessionId, lastTime) VALUES ('k', 'v')"
                                                    : "INSERT INTO friends (name) VALUES ('v')"));
    closeAllDatabases();

    const QStringList kept = QDir(data).entryList({"basicInfo.db.damaged-*"}, QDir::Files);
    QStringList keptFiles;
    for (const QString& name : kept) {
        if (!name.endsWith("-wal") && !name.endsWith("-shm"))
            keptFiles << name;
    }
    // No record, whole or in part, is left behind.
    QCOMPARE(QDir(data).entryList({"basicInfo.db.setaside*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList());
    if (killAt == kNoChild) {
        // The -wal keeps every byte under its own name, and the user is told where; joined
        // to its file again by hand, every row is there.
        const QStringList alone = QDir(data).entryList({"basicInfo.db-wal.alone-*"}, QDir::Files);
        QCOMPARE(alone.size(), 1);
        QCOMPARE(DBTest::bytesOnDisk(data + "/" + alone.first()), loneWal);
        const QList<DBNotice> notices = DBNotices::instance()->take();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().kind, int(DBNotices::WalKeptAlone));
        QCOMPARE(notices.first().detail, data + "/" + alone.first());
        QCOMPARE(keptFiles.size(), 1);
        const QString joined = data + "/joined.db";
        QVERIFY(QFile::copy(data + "/" + keptFiles.first(), joined));
        QVERIFY(QFile::copy(data + "/" + alone.first(), joined + "-wal"));
        QCOMPARE(DBTest::sqlite3(joined, "SELECT count(*) FROM friends;"), QString::number(kRows));
    } else if (setAside) {
        QCOMPARE(keptFiles.size(), 1);
        QCOMPARE(DBTest::sqlite3(data + "/" + keptFiles.first(), "SELECT count(*) FROM friends;"),
                 QString::number(kRows));
        QCOMPARE(DBTest::integrityCheck(data + "/" + keptFiles.first()), QStringLiteral("ok"));
    } else {
        QCOMPARE(kept, QStringList());
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM friends;"), QString::number(kRows + (fullOpen ? 0 : 1)));
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    }
}

namespace {
QString s_obstacle;
void blockMainRename(int rename)
{
    // The last rename, the file's own, finds its name taken.
    if (rename == 2) {
        QFile block(s_obstacle);
        block.open(QIODevice::WriteOnly);
    }
}
} // namespace

// A rename that fails undoes the ones before it: the file and its -wal stay together.
void TestDBCheck::failedRenameIsUndone()
{
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/basicInfo.db";
    QVERIFY(QDir().mkpath(data));
    QVERIFY(DBTest::buildFileWithWal(file, 20, 200));
    const QDateTime when(QDate(2020, 1, 1), QTime(0, 0));
    s_obstacle = file + ".damaged-20200101-000000";
    DBFiles::setMoveAsideHook(blockMainRename);
    const QString aside = DBFiles::moveAside(file, when);
    DBFiles::setMoveAsideHook(nullptr);
    QCOMPARE(aside, QString());
    QVERIFY(QFileInfo::exists(file + "-wal"));
    QVERIFY(QFileInfo::exists(file + "-shm"));
    QVERIFY(!QFileInfo::exists(s_obstacle + "-wal"));
    QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM friends;"), QStringLiteral("200"));
}

namespace {

// Name, kind, device, inode and owner of an entry, without following a link.
QString identity(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    return QStringLiteral("%1 %2:%3 %4 %5").arg(S_ISLNK(info.st_mode) ? "link" : "file").arg(info.st_dev)
        .arg(info.st_ino).arg(info.st_uid).arg(info.st_size);
}

} // namespace

// A -wal with no file beside it is joined to no file: kept under a name of its own, and a
// new file is made. Only the name moves: a link's target and another user's file are left
// as they are.
void TestDBCheck::walWithoutItsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the user's own") << "own";
    QTest::newRow("a link") << "link";
    QTest::newRow("another user's") << "other owner";
}

void TestDBCheck::walWithoutItsFile()
{
    QFETCH(QString, kind);
    if (kind == "other owner" && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/basicInfo.db";
    QVERIFY(QDir().mkpath(data));
    QVERIFY(DBTest::buildFileWithWal(file, 20, 200));
    QVERIFY(QFile::rename(file, data + "/elsewhere.db"));
    if (kind == "link") {
        QVERIFY(QFile::rename(file + "-wal", data + "/elsewhere.db-wal"));
        QVERIFY(QFile::link(data + "/elsewhere.db-wal", file + "-wal"));
    } else if (kind == "other owner") {
        QVERIFY(chownTo(file + "-wal", 65534));
    }
    const QByteArray wal = DBTest::bytesOnDisk(file);
    QVERIFY(!wal.isEmpty());
    DBNotices::instance()->take();

    const QString walBefore = identity(file + "-wal");
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    const QStringList alone = QDir(data).entryList({"basicInfo.db-wal.alone-*"}, QDir::Files | QDir::System);
    const QList<DBNotice> notices = DBNotices::instance()->take();
    QVERIFY(DBSql::exec(currentDatabase(), "INSERT INTO last_time (sessionId, lastTime) VALUES ('k', 'v')"));
    closeAllDatabases();
    QCOMPARE(alone.size(), 1);
    QCOMPARE(identity(data + "/" + alone.first()), walBefore);
    QCOMPARE(DBTest::bytesOnDisk(data + "/" + alone.first()), wal);

    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().kind, int(DBNotices::WalKeptAlone));
    QCOMPARE(notices.first().path, file);
    QCOMPARE(DBTest::sqlite3(file, "SELECT lastTime FROM last_time WHERE sessionId = 'k';"), QStringLiteral("v"));
    QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
}


// What lies beside a file is joined to it only where a set-aside's record proves it was
// its own: planted leftovers, and a record that is cut, stray, or whose files were since
// replaced or given to someone else, leave the leftovers where they are. The file opens as
// it stands at every start; a record that proves nothing is kept aside, the user is told
// which files were left, and the check does not call the folder fine.
void TestDBCheck::leftoversProveNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("leftover");
    const QString basic = QStringLiteral("basicInfo.db");
    const QString messages = QStringLiteral("localDataNew.db");
    QTest::newRow("another database's -wal") << basic << "foreign wal";
    QTest::newRow("another user's -wal") << basic << "other owner";
    QTest::newRow("a link to another database's -wal") << basic << "link";
    QTest::newRow("a kept copy deleted without its -wal") << basic << "kept deleted";
    // Killed after the -wal moved; since then the moved -wal changed hands or went.
    QTest::newRow("record, its -wal given to another user") << basic << "record, other owner";
    QTest::newRow("record, a link where its -wal went") << basic << "record, link";
    QTest::newRow("record, its -wal replaced") << basic << "record, replaced";
    QTest::newRow("record, its -wal deleted") << basic << "record, deleted";
    QTest::newRow("record cut short") << basic << "record, cut";
    QTest::newRow("stray record") << basic << "stray record";
    QTest::newRow("record naming a second name of another database's -wal") << basic << "planted hard link";
    QTest::newRow("message file, record, its -wal deleted") << messages << "record, deleted";
    QTest::newRow("message file, record cut short") << messages << "record, cut";
}

void TestDBCheck::leftoversProveNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QString, leftover);
    if (leftover.contains("other owner") && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/" + fileName;
    const QString record = file + ".setaside";
    const QString kept = file + ".damaged-20200101-000000";
    const QString other = fx.home.filePath("other/localDataNew.db");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(QFileInfo(other).path()));
    QVERIFY(DBTest::buildFileWithWal(other, 10, 50));

    if (leftover == "kept deleted") {
        // An earlier file set aside whole; the user deleted the one file the box named.
        QVERIFY(DBTest::buildFileWithWal(file, 5, 40));
        const QString aside = DBFiles::moveAside(file, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(aside, kept);
        QVERIFY(QFile::remove(kept));
        QVERIFY(QFileInfo::exists(kept + "-wal"));
    }
    QVERIFY(DBTest::buildFileWithWal(file, 100, 300));
    if (leftover == "foreign wal" || leftover == "other owner") {
        QVERIFY(QFile::copy(other + "-wal", kept + "-wal"));
        if (leftover == "other owner")
            QVERIFY(chownTo(kept + "-wal", 65534));
    } else if (leftover == "link") {
        QVERIFY(QFile::link(other + "-wal", kept + "-wal"));
    } else if (leftover == "stray record") {
        QFile stray(record);
        QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("notes\n") == 6);
    } else if (leftover == "planted hard link") {
        // The record names the live file and a second name of another database's -wal,
        // as if that -wal were the one set aside.
        QVERIFY(QFile::remove(file + "-wal") && QFile::remove(file + "-shm"));
        QVERIFY(::link(QFile::encodeName(other + "-wal").constData(), QFile::encodeName(kept + "-wal").constData()) == 0);
        struct stat live, wal;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &live) == 0);
        QVERIFY(::stat(QFile::encodeName(kept + "-wal").constData(), &wal) == 0);
        QFile planted(record);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write(QStringLiteral("vembro set-aside 1\nkept %1\nowner %2\nentry -wal %3 %4\nentry file %5 %6\n")
                          .arg(QFileInfo(kept).fileName()).arg(::geteuid()).arg(wal.st_dev).arg(wal.st_ino)
                          .arg(live.st_dev).arg(live.st_ino).toUtf8());
    } else if (leftover.startsWith("record")) {
        QProcess::ExitStatus status = QProcess::NormalExit;
        runChild(QStringLiteral("moveaside"),
                 {QStringLiteral("VEMBRO_DBCHECK_FILE=") + file, QStringLiteral("VEMBRO_DBCHECK_KILL_AT=1")}, {},
                 &status);
        QCOMPARE(status, QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(record));
        const QStringList moved = QDir(data).entryList({fileName + ".damaged-*-wal"}, QDir::Files);
        QCOMPARE(moved.size(), 1);
        const QString movedWal = data + "/" + moved.first();
        if (leftover == "record, other owner") {
            QVERIFY(chownTo(movedWal, 65534));
        } else if (leftover == "record, link") {
            QVERIFY(QFile::rename(movedWal, data + "/moved-away"));
            QVERIFY(QFile::link(other + "-wal", movedWal));
        } else if (leftover == "record, replaced") {
            QVERIFY(QFile::remove(movedWal));
            QVERIFY(QFile::copy(other + "-wal", movedWal));
        } else if (leftover == "record, deleted") {
            QVERIFY(QFile::remove(movedWal));
        } else {
            QFile cut(record);
            QVERIFY(cut.resize(cut.size() / 2));
        }
    }
    const bool hasRecord = QFileInfo::exists(record);
    // Read from the disk: a reader would write the other database's -wal back and delete it.
    const QByteArray otherBefore = DBTest::bytesOnDisk(other);
    QMap<QString, QString> before;
    for (const QFileInfo& entry : QDir(data).entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (entry.fileName().contains(".damaged-") || entry.fileName().contains(".setaside"))
            before.insert(entry.fileName(), identity(entry.filePath()));
    }
    const int liveRows = DBTest::sqlite3(file, "SELECT count(*) FROM friends;").toInt();
    QVERIFY(liveRows > 0);
    DBNotices::instance()->take();

    // Two starts: each opens the user's files, writes and closes them.
    QList<DBNotice> notices;
    for (int start = 0; start < 2; ++start) {
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QSqlDatabase db = fileName == "basicInfo.db" ? currentDatabase() : currentMessageDatabase();
        QVERIFY(db.isOpen());
        QVERIFY(DBSql::exec(db, QStringLiteral("INSERT OR REPLACE INTO friends (id, name) VALUES (100000, '%1')").arg(start)));
        closeAllDatabases();
        notices += DBNotices::instance()->take();
    }

    QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM friends;"), QString::number(liveRows + 1));
    QCOMPARE(DBTest::sqlite3(file, "SELECT name FROM friends WHERE id = 100000;"), QStringLiteral("1"));

    // Every leftover is where it was, the same file, the record under a name of its own;
    // and the other database is untouched.
    const QStringList unproven = DBFiles::unprovenRecords(file);
    QMap<QString, QString> after;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString now = it.key() == QFileInfo(record).fileName() ? unproven.value(0) : it.key();
        after.insert(it.key(), identity(data + "/" + now));
    }
    QCOMPARE(after, before);
    QCOMPARE(DBTest::bytesOnDisk(other), otherBefore);

    QList<DBFileProblem> problems;
    const int result = runCheck(data, QString(), true, 1, 100, &problems);
    if (!hasRecord) {
        QCOMPARE(unproven, QStringList());
        QCOMPARE(notices.size(), 0);
        QCOMPARE(result, int(CDBCheckThread::AllGood));
        return;
    }
    QCOMPARE(unproven.size(), 1);
    // Told once, with the record first and what it left.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().kind, int(DBNotices::SetAsideUnproven));
    QCOMPARE(notices.first().path, file);
    const QStringList left = notices.first().detail.split('\n');
    QCOMPARE(left.value(0), unproven.first());
    // A record that can still be read names the files it left; one cut short or stray names none.
    for (const QString& name : before.keys()) {
        if (name.contains(".damaged-") && leftover != "record, cut" && leftover != "stray record")
            QVERIFY2(left.contains(name), qPrintable(notices.first().detail));
    }
    QCOMPARE(result, int(CDBCheckThread::FilesLeft));
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().kind, int(DBFileProblem::LeftAside));
    QCOMPARE(problems.first().path, file);
    QCOMPARE(problems.first().detail, unproven.first());
}

// A message file the program could not open is no sound file, even where the check finds
// nothing wrong on disk: the check says what keeps it closed.
void TestDBCheck::messageFileNotOpenIsNotFine()
{
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/localDataNew.db";
    QVERIFY(QDir().mkpath(data));
    QVERIFY(DBTest::buildFileWithWal(file, 5, 20));
    DBTest::Sqlite3Holder holder(file, true);
    QVERIFY2(holder.isHolding(), qPrintable(holder.error()));
    QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    QVERIFY(currentDatabase().isOpen());
    QList<DBFileProblem> problems;
    QCOMPARE(runCheck(data, QString(), true, 1, 100, &problems), int(CDBCheckThread::NotReadable));
    QStringList kinds;
    for (const DBFileProblem& problem : problems) {
        QCOMPARE(problem.path, file);
        kinds << QString::number(problem.kind);
        if (problem.kind == DBFileProblem::NotOpen)
            QVERIFY(!problem.detail.isEmpty());
    }
    QCOMPARE(kinds, QStringList({QString::number(DBFileProblem::Busy), QString::number(DBFileProblem::NotOpen)}));
    // Quiet, it reports nothing: nothing is damaged.
    QCOMPARE(runCheck(data, QString(), false, 1, 100), kNoSignal);
    holder.release();
}

// A link in a database's place is never opened: the link is kept aside, its target left
// as it is, and a new file is made; the login-only open, which makes nothing, leaves it.
void TestDBCheck::fileThatIsALink_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("basic data") << "basicInfo.db";
    QTest::newRow("messages") << "localDataNew.db";
}

void TestDBCheck::fileThatIsALink()
{
    QFETCH(QString, fileName);
    DBTestFixture fx;
    const QString data = fx.userFolder();
    const QString file = data + "/" + fileName;
    const QString target = fx.home.filePath("other/" + fileName);
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(writeGood(target));
    QVERIFY(QFile::link(target, file));
    const QString targetBefore = DBTest::dump(target);
    const QString linkBefore = identity(file);
    DBNotices::instance()->take();

    if (fileName == "basicInfo.db")
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), false));
    QCOMPARE(identity(file), linkBefore);
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    const QSqlDatabase db = fileName == "basicInfo.db" ? currentDatabase() : currentMessageDatabase();
    QVERIFY(db.isOpen());
    QVERIFY(DBSql::exec(db, "CREATE TABLE written_here (a)"));
    closeAllDatabases();

    const QStringList kept = QDir(data).entryList({fileName + ".link-*"}, QDir::AllEntries | QDir::System);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(identity(data + "/" + kept.first()), linkBefore);
    QCOMPARE(DBTest::dump(target), targetBefore);
    QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
    QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM written_here;"), QStringLiteral("0"));
    const QList<DBNotice> notices = DBNotices::instance()->take();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().kind, int(DBNotices::FileWasLink));
    QCOMPARE(notices.first().path, file);
    QCOMPARE(notices.first().detail, data + "/" + kept.first());
}

int main(int argc, char** argv)
{
    const QByteArray mode = qgetenv(kChildMode);
    QCoreApplication app(argc, argv);
    if (mode == "moveaside")
        return childMoveAside();
    if (mode == "check")
        return childCheckAndSetAside();
    TestDBCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbcheck.moc"
