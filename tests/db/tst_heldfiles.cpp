#include "DBTestFixture.h"
#include "../appcore/TestLog.h"

#include "FileSizeLimit.h"
#include "MessageTestData.h"
#include "TestFiles.h"
#include "TestParts.h"
#include "TestWait.h"

#include "db/DBConnectionSlot.h"
#include "db/DBInstall.h"
#include "db/DBLoginInfo.h"
#include "db/DBMessageOperateThread.h"
#include "db/DBNotices.h"
#include "db/DBSession.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"
#include "db/MessageWriteGate.h"

#include <QDirIterator>
#include <QtEndian>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A database file that a real sqlite3 program holds: the program neither waits out every
// statement nor runs its schema on a file it could not read, and says what happened.
namespace {

SessionData session(const QString& id)
{
    SessionData data;
    data.sessionId = id;
    data.localRead = {SeqRange(1, 5)};
    data.maxSeq = 5;
    return data;
}

// Messages n..n+count-1 of chat c1, one batch.
QList<DBMessageSave> messages(int from, int count)
{
    QList<DBMessageSave> batch;
    for (int i = from; i < from + count; ++i)
        batch.append(MessageTest::text(QStringLiteral("c1"), QStringLiteral("m%1").arg(i), MessageTest::minute(i)));
    return batch;
}

// A new database file in WAL mode, held by a real sqlite3 that locks out every other reader.
std::unique_ptr<DBTest::Sqlite3Holder> holdNewFile(const QString& file)
{
    if (!QDir().mkpath(QFileInfo(file).path())
        || !DBTest::buildFile(file, {"PRAGMA journal_mode = WAL", "CREATE TABLE keepme (a)"}))
        return nullptr;
    return std::make_unique<DBTest::Sqlite3Holder>(file, true);
}

// A message file as an older version left it: a chat of 200,000 messages whose indexes
// carry the old names.
bool buildOldChatFile(const QString& file)
{
    return QDir().mkpath(QFileInfo(file).path())
        && DBTest::buildFile(
               file, {"PRAGMA journal_mode = WAL", "CREATE TABLE msgrecord_big" + messageTableColumns(),
                      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) "
                      "INSERT INTO msgrecord_big (id, jid, unique_jid, messageid, ztime, sequenceId, readed, content) "
                      "SELECT 'row-old' || x, 'big', 'big', 'old' || x, printf('2020-01-01 00:00:00.%06d', x), x, 1, "
                      "'old text' FROM n",
                      "CREATE INDEX msgrecord_big_index1 on msgrecord_big(messageid)",
                      "CREATE INDEX msgrecord_big_index_time on msgrecord_big(ztime)",
                      "CREATE INDEX msgrecord_big_index_sequenceId on msgrecord_big(sequenceId)"});
}

// Signed in, with message m0 of chat c1 stored; then another program takes the message
// file's write lock.
std::unique_ptr<DBTest::Sqlite3Holder> lockAfterFirstSave(DBTestFixture& fx)
{
    if (!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true))
        return nullptr;
    DBMessageOperateThread::instance()->batchSaveMessage(messages(0, 1));
    return std::make_unique<DBTest::Sqlite3Holder>(currentMessageDatabase().databaseName(), false);
}

// The write of a loneWriteUnderAFreshLock_data row: a save, an edit or a burn of m0 in c1.
void askWrite(DBMessageOperateThread* writer, int write)
{
    if (write == 0)
        writer->batchSaveMessage(messages(1, 1));
    else if (write == 1)
        writer->updateMessageContent(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m0"),
                                     QStringLiteral("edited"));
    else
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m0"));
}

QList<int> kinds(const QList<DBNotice>& notices)
{
    QList<int> list;
    for (const DBNotice& notice : notices)
        list << notice.kind;
    return list;
}

// What earlier sessions left is read, and every held write is stored.
bool allStored()
{
    const MessageWriteGate& gate = MessageWriteGate::instance();
    return !gate.isLoading() && gate.heldCount() == 0;
}

const char* const kChildMode = "VEMBRO_HELDFILES_CHILD";

// Child: signs in on the folders under VEMBRO_HELDFILES_ROOT, and is killed once
// VEMBRO_HELDFILES_KILL_AFTER held writes are stored.
int childReplayUntilKilled()
{
    DBTestFixture fx;
    DBInstall();
    const int killAfter = qEnvironmentVariableIntValue("VEMBRO_HELDFILES_KILL_AFTER");
    MessageWriteGate::instance().setAfterHeldStored([killAfter](int stored) {
        if (stored == killAfter)
            ::raise(SIGKILL);
    });
    openBasicInfoDatabase(QStringLiteral("u1001"), qEnvironmentVariable("VEMBRO_HELDFILES_ROOT"), true);
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && !allStored())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return 3;
}

// Child: a second program signed in to the account under VEMBRO_HELDFILES_ROOT, whose
// message file another program holds: holds messages m100..m109, writes how many it holds,
// and quits when a line comes in.
int childSecondProgram()
{
    DBTestFixture fx;
    DBInstall();
    openBasicInfoDatabase(QStringLiteral("u1001"), qEnvironmentVariable("VEMBRO_HELDFILES_ROOT"), true);
    QDeadlineTimer deadline(TestWait::bound(30000));
    while (!deadline.hasExpired() && MessageWriteGate::instance().isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int n = 100; n < 110; ++n)
        DBMessageOperateThread::instance()->batchSaveMessage(messages(n, 1));
    std::printf("held %d\n", MessageWriteGate::instance().heldCount());
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    closeAllDatabases();
    return 0;
}

// Starts this test program as a child of the mode given, on the folders under root.
void startChild(QProcess& child, const char* mode, const QString& root, const QMap<QString, QString>& more = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildMode), QLatin1String(mode));
    env.insert(QStringLiteral("VEMBRO_HELDFILES_ROOT"), root);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    for (auto item = more.begin(); item != more.end(); ++item)
        env.insert(item.key(), item.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
}

// Messages held while the message file is held at sign-in, then the program quits.
bool holdAndQuit(DBTestFixture& fx, int batches, int perBatch)
{
    const QString file = fx.userFolder() + "/localDataNew.db";
    std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
    if (!held || !held->isHolding() || openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true))
        return false;
    for (int batch = 0; batch < batches; ++batch)
        DBMessageOperateThread::instance()->batchSaveMessage(messages(batch * perBatch, perBatch));
    const bool allHeld = MessageWriteGate::instance().heldCount() == batches * perBatch;
    closeAllDatabases();
    return allHeld;
}

// Gives the tree under path to the user nobody, and lets nobody pass through the folders
// from home down to it.
bool giveToNobody(const QString& home, const QString& path)
{
    QString folder = QDir(home).absolutePath();
    const QFileDevice::Permissions pass = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString& part : QDir(path).absolutePath().mid(folder.size()).split('/', Qt::SkipEmptyParts)) {
        if (!QFile::setPermissions(folder, pass))
            return false;
        folder += '/' + part;
    }
    QStringList entries{path};
    QDirIterator below(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (below.hasNext())
        entries << below.next();
    for (const QString& entry : entries) {
        if (::lchown(QFile::encodeName(entry).constData(), 65534, 65534) != 0)
            return false;
    }
    return true;
}

// The forked child of threadsExhausted: becomes nobody with no thread to be had, signs in
// on a held message file and saves 30 messages; once the parent has let the file go, waits
// for them to be stored. Exit codes: 0 stored, 5 threads not limited here, others failures.
int signInWithoutThreads(const QString& root, int toParent, int fromParent)
{
    rlimit none{1, 1};
    if (::getrlimit(RLIMIT_NPROC, &none) != 0)
        return 4;
    none.rlim_cur = 1;
    if (::setrlimit(RLIMIT_NPROC, &none) != 0)
        return 3;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
        return 4;
    try {
        std::thread probe([] {});
        probe.join();
        return 5;
    } catch (const std::system_error&) {
    }
    if (openBasicInfoDatabase(QStringLiteral("u1001"), root, true))
        return 6;
    for (int batch = 0; batch < 3; ++batch)
        DBMessageOperateThread::instance()->batchSaveMessage(messages(batch * 10, 10));
    if (MessageWriteGate::instance().heldCount() != 30)
        return 7;
    char byte = 'h';
    if (::write(toParent, &byte, 1) != 1 || ::read(fromParent, &byte, 1) != 1)
        return 8;
    QDeadlineTimer deadline(TestWait::bound(10000));
    while (!deadline.hasExpired() && !allStored())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QSqlQuery count(currentMessageDatabase());
    if (!count.exec(QStringLiteral("SELECT count(*) FROM msgrecord_c1")) || !count.next())
        return 9;
    return count.value(0).toInt() == 30 ? 0 : 10;
}

// Where the held writes of a side file begin: after its first eight bytes and the record
// that names its account.
int firstRecord(const QByteArray& side)
{
    return side.size() < 12 ? side.size() : 16 + int(qFromLittleEndian<quint32>(side.constData() + 8));
}

// The records of a side file after its head: where each begins and how long it is, its
// head included.
QList<QPair<int, int>> sideRecords(const QByteArray& side)
{
    QList<QPair<int, int>> list;
    int at = firstRecord(side);
    while (side.size() - at >= 8) {
        const int length = 8 + int(qFromLittleEndian<quint32>(side.constData() + at));
        list.append({at, length});
        at += length;
    }
    return list;
}

// The sum a record carries of its payload.
void resum(QByteArray& record)
{
    quint32 hash = 2166136261u;
    for (int i = 8; i < record.size(); ++i) {
        hash ^= quint8(record.at(i));
        hash *= 16777619u;
    }
    qToLittleEndian(hash, record.data() + 4);
}

// Damages the side file of 30 held writes (or any number for "flipped byte") as named; *kept
// is what the reader is to keep aside of it. scratch: a database path of its own, for a write
// of a request no version knows.
bool damageSideFile(const QString& side, const QString& damage, const QString& scratch, QByteArray* kept)
{
    QFile in(side);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    const QByteArray head = bytes.left(firstRecord(bytes));
    const QList<QPair<int, int>> records = sideRecords(bytes);
    if (records.size() < 2)
        return false;
    const int at = records.at(1).first;
    QByteArray record = bytes.mid(at, records.at(1).second);
    if (damage == "torn") {
        const int cut = records.last().first;
        bytes.chop(5);
        *kept = head + bytes.mid(cut);
    } else if (damage == "foreign") {
        bytes = "not held messages";
        *kept = bytes;
    } else if (damage == "no memory") {
        // Whole, but the loader's memory cannot hold it.
        *kept = bytes;
    } else if (damage == "another account") {
        // The head of a side file written in the folder of the account u2002.
        const QString otherFile = QFileInfo(scratch).dir().filePath(QStringLiteral("u2002/localDataNew.db"));
        HeldWritesFile other;
        other.begin(otherFile);
        QString error;
        quint64 number = 0;
        if (!QDir().mkpath(QFileInfo(otherFile).path()) || !other.append({"noSuchRequest", {}, {}, {}}, &number, &error))
            return false;
        QFile written(other.path());
        if (!written.open(QIODevice::ReadOnly))
            return false;
        const QByteArray otherBytes = written.readAll();
        bytes = otherBytes.left(firstRecord(otherBytes)) + bytes.mid(head.size());
        *kept = bytes;
    } else if (damage == "previous version") {
        bytes = "VMHELD1\n" + bytes.mid(head.size());
        kept->clear();
    } else {
        if (damage == "flipped byte") {
            record[20] = char(record.at(20) ^ 0x01);
        } else if (damage == "length off by one") {
            record[0] = char(record.at(0) ^ 0x01);
        } else if (damage == "length past the end") {
            record[2] = char(record.at(2) ^ 0x40);
        } else if (damage == "another version") {
            // The payload: kind, number (eight bytes), then the write, its version first.
            record[8 + 9] = char(2);
            resum(record);
        } else if (damage == "unknown request") {
            // The second write of a file of its own, so that it carries the number 2.
            HeldWritesFile other;
            std::deque<HeldWritesFile::Entry> none;
            QString error;
            quint64 number = 0;
            HeldMessageWrite unknown{"noSuchRequest", {QStringLiteral("c1")}, {}, {}};
            if (!other.load(scratch, &none, &error) || !other.append(unknown, &number, &error)
                || !other.append(unknown, &number, &error))
                return false;
            other.close();
            QFile written(HeldWritesFile::pathFor(scratch));
            if (!written.open(QIODevice::ReadOnly))
                return false;
            const QByteArray scratchBytes = written.readAll();
            const QList<QPair<int, int>> scratchRecords = sideRecords(scratchBytes);
            record = scratchBytes.mid(scratchRecords.at(1).first, scratchRecords.at(1).second);
        } else {
            return false;
        }
        bytes.replace(at, records.at(1).second, record);
        *kept = head + record;
    }
    return QFile::remove(side) && TestFiles::writeFile(side, bytes);
}

// A small file system of its own mounted on folder (root only), unmounted when this goes.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted = QDir().mkpath(folder) && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=4m,mode=0700") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    // Writes a filler file until the disk is full.
    bool fill()
    {
        const int fd = ::open((m_folder + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    bool free() { return ::unlink((m_folder + "/filler").constData()) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A message large enough that its record crosses a page of the disk.
QList<DBMessageSave> largeMessage(int n)
{
    return {MessageTest::text(QStringLiteral("c1"), QStringLiteral("m%1").arg(n), MessageTest::minute(n),
                              QString(3000, QLatin1Char('a' + n % 26)))};
}

QList<SessionData> sessions(int count)
{
    QList<SessionData> list;
    for (int i = 0; i < count; ++i)
        list.append(session(QStringLiteral("s%1").arg(i)));
    return list;
}

} // namespace

class TestHeldFiles : public QObject
{
    Q_OBJECT

    TestLog m_log;

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        DBInstall();
    }
    void cleanupTestCase() { m_log.stop(); }
    void init() { m_log.newLines(); }

    // Held before the program opens it: the open stops at the first busy error, runs no
    // schema, keeps no handle; the login list and a session batch then say they failed.
    void openOfAHeldFile_data()
    {
        QTest::addColumn<bool>("fullOpen");
        QTest::newRow("full open") << true;
        QTest::newRow("login-only open") << false;
    }
    void openOfAHeldFile()
    {
        QFETCH(bool, fullOpen);
        DBTestFixture fx;
        const QString folder = fx.userFolder();
        const QString file = folder + "/basicInfo.db";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(DBTest::buildFile(file, {"PRAGMA journal_mode = WAL", "CREATE TABLE keepme (a)"}));
        DBTest::Sqlite3Holder holder(file, true);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), fullOpen));
        QVERIFY(!currentDatabase().isValid());
        const QStringList opened = m_log.newLinesWith({QStringLiteral("DBConnectionSlot: cannot open"), file});
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().contains(QStringLiteral("locked")), qPrintable(opened.first()));

        bool ok = true;
        QVERIFY(DBLoginInfo::getAllLoginAccount(&ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("DBLoginInfo::getAllLoginAccount: the saved logins cannot be read")})
                     .size(),
                 1);

        SessionBatchOutcome outcome;
        QVERIFY(!DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(outcome.skippedIds.size(), 40);
        const QStringList failed = m_log.newLinesWith({QStringLiteral("DBSession::batchSaveSession(),ERROR:40 sessions not saved")});
        QCOMPARE(failed.size(), 1);

        holder.release();
        // No schema ran on the file while it was held, and no message file was opened.
        QCOMPARE(DBTest::sqlite3(file, "SELECT group_concat(name) FROM sqlite_master;"), QStringLiteral("keepme"));
        QVERIFY(!currentMessageDatabase().isValid());
        // Released, the same open goes through.
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), fullOpen));
        QVERIFY(DBLoginInfo::getAllLoginAccount(&ok).isEmpty());
        QVERIFY(ok);
    }

    // The program holds the file open already when another program takes its write lock: a
    // session batch stops at the first busy error and stores nothing; a repeated open runs
    // no schema and says why; reads go on.
    void writeLockedWhileOpen()
    {
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QVERIFY(DBSession::batchSaveSession({session(QStringLiteral("kept"))}, true));
        const QString file = currentDatabase().databaseName();
        DBTest::Sqlite3Holder holder(file, false);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));

        SessionBatchOutcome outcome;
        QVERIFY(!DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(outcome.skippedIds.size(), 40);
        QStringList failed = m_log.newLinesWith({QStringLiteral("DBSession::batchSaveSession(),ERROR:")});
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(QStringLiteral("40 sessions not saved")) && failed.first().contains("locked"),
                 qPrintable(failed.first()));

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QStringList refused = m_log.newLinesWith({QStringLiteral("DBConnectionSlot: cannot write"), file});
        QCOMPARE(refused.size(), 1);
        // The connection stays for reading.
        QVERIFY(DBSession::isExistSession(QStringLiteral("kept")));
        bool ok = false;
        DBLoginInfo::getAllLoginAccount(&ok);
        QVERIFY(ok);

        holder.release();
        QVERIFY(DBSession::batchSaveSession(sessions(40), true, &outcome));
        QCOMPARE(outcome.stored, 40);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM message_session;"), QStringLiteral("41"));
    }

    // Another program holds the message file at sign-in: the open says so and the user is
    // told; messages wait, and are stored in their order once the file is let go.
    void messageFileHeldAtSignIn()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBNotices::instance()->take();

        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QVERIFY(currentDatabase().isOpen());
        QVERIFY(!currentMessageDatabase().isOpen());
        QVERIFY(!messageDatabaseNotOpenReason().isEmpty());
        QList<DBNotice> notices = DBNotices::instance()->take();
        QCOMPARE(kinds(notices), QList<int>{DBNotices::MessageFileNotOpen});
        QCOMPARE(notices.first().path, file);

        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int batch = 0; batch < 5; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m3"));
        QCOMPARE(results.count(), 0);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 51);

        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 5, TestWait::bound(2000));
        for (const QList<QVariant>& result : results) {
            QCOMPARE(result.at(0).toInt(), 10);
            QCOMPARE(result.at(1).toStringList(), QStringList());
        }
        QVERIFY(currentMessageDatabase().isOpen());
        QVERIFY(messageDatabaseNotOpenReason().isEmpty());
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>{DBNotices::MessageFileOpened});
        // The held writes run in slices, the burn may still wait behind the saves; once none
        // waits, a message saved goes straight in.
        QTRY_COMPARE_WITH_TIMEOUT(MessageWriteGate::instance().heldCount(), 0, TestWait::bound(2000));
        writer->batchSaveMessage(messages(50, 1));
        QCOMPARE(results.count(), 6);
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("51"));
        // The burn came after the save of its message, and found it.
        QCOMPARE(DBTest::sqlite3(file, "SELECT readed FROM msgrecord_c1 WHERE messageid = 'm3';"), QStringLiteral("3"));
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM keepme;"), QStringLiteral("0"));
    }

    // Past the bound, held messages are refused whole, reported left out, and the user told once.
    void heldMessagesAreBounded()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        MessageWriteGate::instance().setBound(25);
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBNotices::instance()->take();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int batch = 0; batch < 4; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        MessageWriteGate::instance().setBound(20000);
        // The third and fourth batch did not fit.
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(0).at(1).toStringList().size(), 10);
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>{DBNotices::MessagesRefused});
        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 4, TestWait::bound(2000));
        QCOMPARE(results.at(3).at(0).toInt(), 10);
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("20"));
    }

    // Another program takes the message file's write lock while it is open: saves wait for
    // it off this thread, which goes on serving its events; none waits out the lock here.
    // Released, every save is stored in its order.
    void savesUnderAHeldWriteLock()
    {
        DBTestFixture fx;
        std::unique_ptr<DBTest::Sqlite3Holder> held = lockAfterFirstSave(fx);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        m_log.newLines();

        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int i = 1; i <= 40; ++i)
            writer->batchSaveMessage(messages(i, 1));
        QCOMPARE(results.count(), 0);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("messages not saved")}), QStringList());
        int ticks = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        heartbeat.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, TestWait::bound(500));
        QCOMPARE(results.count(), 0);

        holder.release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 40, TestWait::bound(2000));
        for (const QList<QVariant>& result : results)
            QCOMPARE(result.at(0).toInt(), 1);
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1 ORDER BY rowid").size(), 41);
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1 ORDER BY rowid").last(),
                 QStringLiteral("m40"));
    }

    void loneWriteUnderAFreshLock_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a save") << 0 << "SELECT count(*) FROM msgrecord_c1" << "2";
        QTest::newRow("an edit") << 1 << "SELECT content FROM msgrecord_c1 WHERE messageid = 'm0'" << "edited";
        QTest::newRow("a burn") << 2 << "SELECT readed FROM msgrecord_c1 WHERE messageid = 'm0'" << "3";
    }
    // The first write after another program takes the lock finds it taken without waiting
    // it out here, and waits off this thread like the writes after it; nothing is lost.
    void loneWriteUnderAFreshLock()
    {
        QFETCH(int, write);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        DBTestFixture fx;
        std::unique_ptr<DBTest::Sqlite3Holder> held = lockAfterFirstSave(fx);
        QVERIFY(held && held->isHolding());
        DBTest::Sqlite3Holder& holder = *held;
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        m_log.newLines();

        askWrite(writer, write);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("locked")}), QStringList());

        holder.release();
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        QCOMPARE(DBTest::column(currentMessageDatabase(), check), QStringList{expected});
    }

    void lockTakenAfterTheCheck_data() { loneWriteUnderAFreshLock_data(); }
    // Another program takes the lock after the check found it free: the write waits the
    // lock out once here, then waits behind the held writes and runs again; nothing is lost.
    void lockTakenAfterTheCheck()
    {
        QFETCH(int, write);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        writer->batchSaveMessage(messages(0, 1));
        std::unique_ptr<DBTest::Sqlite3Holder> held;
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setAfterFreeLockCheck([&held] {
            if (!held)
                held = std::make_unique<DBTest::Sqlite3Holder>(currentMessageDatabase().databaseName(), false);
        });
        const auto unhook = qScopeGuard([&gate] { gate.setAfterFreeLockCheck({}); });

        askWrite(writer, write);
        QVERIFY(held && held->isHolding());
        QCOMPARE(gate.heldCount(), 1);

        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        QCOMPARE(DBTest::column(currentMessageDatabase(), check), QStringList{expected});
    }

    // The first save to a large chat of an older version's file: its indexes are rebuilt off
    // this thread, which goes on serving events; the writes of every chat wait for it and
    // run in their order.
    void oldChatIndexesRebuiltAside()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        QVERIFY(buildOldChatFile(file));
        QVERIFY(openMessageDatabase(fx.userFolder()));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        int ticks = 0;
        int ticksAtFirstResult = -1;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        QObject::connect(writer, &DBMessageOperateThread::signal_batchSaveMessageResult, &heartbeat,
                         [&] { ticksAtFirstResult = ticksAtFirstResult < 0 ? ticks : ticksAtFirstResult; });
        heartbeat.start(1);

        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new1"), MessageTest::minute(1))});
        QCOMPARE(results.count(), 0);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        // The burn finds its message only when it runs after that message's save.
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("big"), QStringLiteral("new1"));
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("small"), QStringLiteral("s1"), MessageTest::minute(2))});
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new2"), MessageTest::minute(3))});
        QCOMPARE(results.count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 3, TestWait::bound(3000));
        QVERIFY(ticksAtFirstResult > 0);
        for (const QList<QVariant>& result : results) {
            QCOMPARE(result.at(0).toInt(), 1);
            QCOMPARE(result.at(1).toStringList(), QStringList());
        }
        const auto column = [](const QString& sql) { return DBTest::column(currentMessageDatabase(), sql); };
        QCOMPARE(column("SELECT count(*) FROM msgrecord_big"), QStringList{"200002"});
        QCOMPARE(column("SELECT readed FROM msgrecord_big WHERE messageid = 'new1'"), QStringList{"3"});
        QCOMPARE(column("SELECT count(*) FROM msgrecord_small"), QStringList{"1"});
        QCOMPARE(column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                        "'msgrecord_big' AND sql IS NOT NULL ORDER BY name"),
                 (QStringList{"msgrecord_big#index1", "msgrecord_big#index_sequenceId", "msgrecord_big#index_time"}));
        // Later saves to the chat go straight in.
        writer->batchSaveMessage({MessageTest::text(QStringLiteral("big"), QStringLiteral("new3"), MessageTest::minute(4))});
        QCOMPARE(results.count(), 4);
        closeAllDatabases();
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    }

    void closedWhileIndexesAreRebuilt_data()
    {
        QTest::addColumn<bool>("lockedFirst");
        QTest::newRow("rebuild under way") << false;
        // The save was held for the lock, so it meets the old indexes only at the close.
        QTest::newRow("lock let go just before") << true;
    }
    // Signing out while the save of an old chat waits: it is stored all the same.
    void closedWhileIndexesAreRebuilt()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(bool, lockedFirst);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        QVERIFY(buildOldChatFile(file));
        QVERIFY(openMessageDatabase(fx.userFolder()));
        std::unique_ptr<DBTest::Sqlite3Holder> holder;
        if (lockedFirst) {
            holder = std::make_unique<DBTest::Sqlite3Holder>(file, false);
            QVERIFY2(holder->isHolding(), qPrintable(holder->error()));
        }
        DBMessageOperateThread::instance()->batchSaveMessage(
            {MessageTest::text(QStringLiteral("big"), QStringLiteral("new1"), MessageTest::minute(1))});
        QCOMPARE(MessageWriteGate::instance().heldCount(), 1);
        holder.reset();
        closeAllDatabases();
        QCOMPARE(MessageWriteGate::instance().heldCount(), 0);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_big WHERE messageid = 'new1';"), QStringLiteral("1"));
        QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    }

    // Closing with writes held: those the file takes now are stored, not dropped.
    void heldWritesStoredAtClose()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        const QString file = currentMessageDatabase().databaseName();
        DBTest::Sqlite3Holder holder(file, false);
        QVERIFY2(holder.isHolding(), qPrintable(holder.error()));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int i = 0; i < 3; ++i)
            writer->batchSaveMessage(messages(i, 1));
        QCOMPARE(MessageWriteGate::instance().heldCount(), 3);
        holder.release();
        closeAllDatabases();
        QCOMPARE(MessageWriteGate::instance().heldCount(), 0);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("3"));
    }

    void heldMessagesOutliveTheClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("file held at sign-in, quit") << "held at sign-in";
        QTest::newRow("lock taken after the open, quit") << "lock after open";
        QTest::newRow("damaged file, set aside") << "damaged";
    }
    // Messages held when the file closes wait on disk and are stored at its next open: the
    // next start once the holder has gone, or the fresh file after a set-aside.
    void heldMessagesOutliveTheClose()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(QString, how);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> holder;
        if (how == "held at sign-in") {
            holder = holdNewFile(file);
            QVERIFY(holder && holder->isHolding());
            QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        } else if (how == "lock after open") {
            holder = lockAfterFirstSave(fx);
            QVERIFY(holder && holder->isHolding());
        } else {
            QVERIFY(QDir().mkpath(fx.userFolder()));
            QVERIFY(TestFiles::writeFile(file, QByteArray(8192, 'x')));
            QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        }
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setCloseWait(100);
        const auto restore = qScopeGuard([&gate] { gate.setCloseWait(2000); });
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int batch = 1; batch <= 3; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m15"));
        QCOMPARE(gate.heldCount(), 31);
        m_log.newLines();

        if (how == "damaged") {
            closeMessageDatabase();
            QVERIFY(!DBFiles::moveAside(file, QDateTime::currentDateTime()).isEmpty());
            QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        } else {
            closeAllDatabases();
            QCOMPARE(gate.heldCount(), 0);
            QCOMPARE(m_log.newLinesWith({QStringLiteral("wait in"), file + ".held"}).size(), 1);
            holder.reset();
            QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        }
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1 WHERE messageid <> 'm0';"), QStringLiteral("30"));
        QCOMPARE(DBTest::sqlite3(file, "SELECT readed FROM msgrecord_c1 WHERE messageid = 'm15';"), QStringLiteral("3"));
        QVERIFY(!QFileInfo::exists(file + ".held"));
    }

    // Killed while the held writes are stored: the next start stores the rest, none twice.
    void killedDuringTheReplay()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        QVERIFY(holdAndQuit(fx, 300, 10));
        const QString file = fx.userFolder() + "/localDataNew.db";

        QProcess child;
        startChild(child, "replay", fx.root(), {{QStringLiteral("VEMBRO_HELDFILES_KILL_AFTER"), QStringLiteral("120")}});
        QVERIFY(child.waitForFinished(TestWait::bound(30000)));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("1200"));

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(10000));
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*), count(DISTINCT messageid) FROM msgrecord_c1;"),
                 QStringLiteral("3000|3000"));
        QVERIFY(!QFileInfo::exists(file + ".held"));
    }

    // A close during the replay of 3,000 held writes stores at most one slice more; the rest
    // stay in the side file and the next start stores them, none twice.
    void closedDuringTheReplay()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        QVERIFY(holdAndQuit(fx, 3000, 1));
        const QString file = fx.userFolder() + "/localDataNew.db";
        MessageWriteGate& gate = MessageWriteGate::instance();
        int stored = 0;
        gate.setAfterHeldStored([&stored](int n) { stored = n; });
        const auto unhook = qScopeGuard([&gate] { gate.setAfterHeldStored({}); });

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(stored > 0, TestWait::bound(10000));
        const int beforeClose = stored;
        closeAllDatabases();
        QVERIFY2(stored - beforeClose <= MessageWriteGate::kSliceWrites, qPrintable(QString::number(stored - beforeClose)));
        QVERIFY(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;").toInt() < 3000);
        QVERIFY(QFileInfo::exists(file + ".held"));

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(30000));
        closeAllDatabases();
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*), count(DISTINCT messageid) FROM msgrecord_c1;"),
                 QStringLiteral("3000|3000"));
        QVERIFY(!QFileInfo::exists(file + ".held"));
    }

    void twoProgramsOnOneAccount_data()
    {
        QTest::addColumn<bool>("secondStillSignedIn");
        QTest::newRow("the second quits first") << false;
        // The first starts again while the second still writes its side file: it leaves that
        // file to it, and a later start stores it.
        QTest::newRow("the second still signed in") << true;
    }
    // Two programs signed in to one account hold messages while another program holds the
    // message file: neither takes the other's side file, and all they held is stored.
    void twoProgramsOnOneAccount()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(bool, secondStillSignedIn);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int n = 0; n < 10; ++n)
            writer->batchSaveMessage(messages(n, 1));

        QProcess second;
        startChild(second, "second", fx.root());
        const auto ended = qScopeGuard([&second] {
            if (second.state() != QProcess::NotRunning) {
                second.kill();
                second.waitForFinished(TestWait::bound(10000));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(second.canReadLine() || second.state() == QProcess::NotRunning, TestWait::bound(30000));
        QCOMPARE(second.readLine().trimmed(), QByteArray("held 10"));
        // The first goes on appending to its own file.
        for (int n = 10; n < 20; ++n)
            writer->batchSaveMessage(messages(n, 1));
        QCOMPARE(MessageWriteGate::instance().heldCount(), 20);
        const auto quitSecond = [&second] {
            second.write("quit\n");
            return second.waitForFinished(TestWait::bound(30000)) && second.exitStatus() == QProcess::NormalExit
                && second.exitCode() == 0;
        };
        if (!secondStillSignedIn)
            QVERIFY(quitSecond());
        closeAllDatabases();
        held.reset();

        const auto stored = [] {
            return DBTest::column(currentMessageDatabase(), "SELECT count(*) || '|' || count(DISTINCT messageid) FROM msgrecord_c1");
        };
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(10000));
        if (secondStillSignedIn) {
            QCOMPARE(stored(), QStringList{"20|20"});
            QVERIFY(quitSecond());
            closeAllDatabases();
            QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
            QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(10000));
        }
        QCOMPARE(stored(), QStringList{"30|30"});
        closeAllDatabases();
        QCOMPARE(QDir(fx.userFolder()).entryList({"localDataNew.db.held*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void replayInSlices_data()
    {
        QTest::addColumn<bool>("nextStart");
        QTest::newRow("in the session") << false;
        QTest::newRow("at the next start") << true;
    }
    // Twenty thousand held writes are stored a slice at a time: the window's timer ticks
    // through the replay, and a write asked meanwhile waits behind the held ones. At the next
    // start the side file is read off the window's thread: its timer ticks while it is read.
    void replayInSlices()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(bool, nextStart);
        const int count = 20000;
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int n = 0; n < count; ++n)
            writer->batchSaveMessage(messages(n, 1));
        MessageWriteGate& gate = MessageWriteGate::instance();
        QCOMPARE(gate.heldCount(), count);
        if (nextStart)
            closeAllDatabases();

        int stored = 0;
        std::atomic<int> ticks{0};
        int ticksAtFirst = -1;
        bool readOffThisThread = false;
        int ticksWhileRead = -1;
        gate.setBeforeLoad([&] {
            readOffThisThread = QThread::currentThread() != qApp->thread();
            // Read on this thread, the load would wait out the bound without a tick.
            QDeadlineTimer deadline(TestWait::bound(10000));
            while (ticks < 20 && !deadline.hasExpired())
                QThread::msleep(1);
            ticksWhileRead = ticks;
        });
        const auto unhookLoad = qScopeGuard([&gate] { gate.setBeforeLoad({}); });
        gate.setAfterHeldStored([&](int n) {
            stored = n;
            if (n == 1)
                ticksAtFirst = ticks;
        });
        const auto unhook = qScopeGuard([&gate] { gate.setAfterHeldStored({}); });
        bool askedLate = false;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            ++ticks;
            if (stored > 0 && !askedLate) {
                askedLate = true;
                writer->batchSaveMessage(messages(count, 1));
            }
        });
        heartbeat.start(1);
        held.reset();
        if (nextStart)
            QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(120000));
        QVERIFY(askedLate);
        QVERIFY2(ticks - ticksAtFirst >= 100, qPrintable(QString::number(ticks - ticksAtFirst)));
        if (nextStart) {
            QVERIFY(readOffThisThread);
            QVERIFY2(ticksWhileRead >= 20, qPrintable(QString::number(ticksWhileRead)));
        }
        const QStringList rows = DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1 ORDER BY rowid");
        QCOMPARE(rows.size(), count + 1);
        QCOMPARE(rows.last(), QStringLiteral("m%1").arg(count));
    }

    void damagedSideFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("logged");
        // The name the file that keeps what is not read takes after "localDataNew.db.held.",
        // and the notice that tells it; none for a file read whole.
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<int>("notice");
        const int keptAside = DBNotices::HeldWritesKeptAside;
        // Killed inside the write of the last batch: the batches before it are whole.
        QTest::newRow("torn last record") << "torn" << "m29" << "are not a whole record" << "unreadable" << keptAside;
        QTest::newRow("flipped byte in record 2") << "flipped byte" << "m1" << "cannot be read; kept in" << "unreadable" << keptAside;
        QTest::newRow("length of record 2 off by one")
            << "length off by one" << "m1" << "cannot be read; kept in" << "unreadable" << keptAside;
        QTest::newRow("length of record 2 past the end")
            << "length past the end" << "m1" << "cannot be read; kept in" << "unreadable" << keptAside;
        QTest::newRow("record 2 of another version")
            << "another version" << "m1" << "cannot be read; kept in" << "unreadable" << keptAside;
        QTest::newRow("record 2 an unknown request")
            << "unknown request" << "m1" << "are not requests this program knows; kept in" << "unreadable" << keptAside;
        QTest::newRow("another program's file")
            << "foreign" << "all" << "is not a file of held messages; kept as" << "unreadable" << keptAside;
        QTest::newRow("another account's file") << "another account" << "all"
                                                << "holds the messages of another account (u2002); kept as"
                                                << "other-account" << int(DBNotices::HeldFileOfAnotherAccount);
        // The loader thread cannot allocate what the read needs: refused as damaged bytes are.
        QTest::newRow("more than the memory there is")
            << "no memory" << "all" << "holds more than the memory there is can read; kept as" << "unreadable" << keptAside;
        // Its records carry no account: it is read as the folder's, as that version did.
        QTest::newRow("a file of the previous version")
            << "previous version" << "" << "was written by the previous version" << "" << -1;
    }
    // A side file that is not whole or not the program's own loses nothing of what it holds
    // whole, however early the damage; what cannot be read is kept aside as it was, and the
    // user is told where. A file of another account is not stored here at all.
    void damagedSideFile()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(QString, damage);
        QFETCH(QString, lost);
        QFETCH(QString, logged);
        QFETCH(QString, keptAs);
        QFETCH(int, notice);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        const QString side = file + ".held";
        QVERIFY(holdAndQuit(fx, 30, 1));
        QByteArray kept;
        QVERIFY(damageSideFile(side, damage, fx.home.filePath(QStringLiteral("scratch.db")), &kept));
        m_log.newLines();
        DBNotices::instance()->take();
        const auto unbound = qScopeGuard([] { HeldWritesFile::setAllocationBound(0); });
        if (damage == "no memory")
            HeldWritesFile::setAllocationBound(kept.size() - 1);

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        HeldWritesFile::setAllocationBound(0);
        QCOMPARE(m_log.newLinesWith({logged}).size(), 1);
        if (lost == "all") {
            // A chat's table is made with its first message.
            QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT count(*) FROM sqlite_master WHERE name = 'msgrecord_c1'"),
                     QStringList{"0"});
        } else {
            const QStringList stored = DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1");
            QCOMPARE(stored.size(), lost.isEmpty() ? 30 : 29);
            QVERIFY(lost.isEmpty() || !stored.contains(lost));
        }
        closeAllDatabases();
        QVERIFY(!QFileInfo::exists(side));

        const QStringList aside = QDir(fx.userFolder()).entryList({"localDataNew.db.held.*"}, QDir::Files | QDir::Hidden);
        QList<DBNotice> told;
        for (const DBNotice& each : DBNotices::instance()->take()) {
            if (each.kind == DBNotices::HeldWritesKeptAside || each.kind == DBNotices::HeldFileOfAnotherAccount)
                told << each;
        }
        if (keptAs.isEmpty()) {
            QCOMPARE(aside, QStringList());
            QCOMPARE(told.size(), 0);
            return;
        }
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.first().startsWith("localDataNew.db.held." + keptAs + "-"), qPrintable(aside.first()));
        QFile keptFile(fx.userFolder() + "/" + aside.first());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        if (damage == "unknown request")
            QVERIFY(keptFile.readAll().contains("noSuchRequest"));
        else
            QCOMPARE(keptFile.readAll(), kept);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().kind, notice);
        QCOMPARE(told.first().path, file);
        QCOMPARE(told.first().detail, keptFile.fileName());
        QCOMPARE(told.first().count, lost == "all" ? 0 : 1);
    }

    // A write's counts claim no more than its bytes can carry: a record at the writer's bound
    // that claims 2^28 messages is refused, not reserved for.
    void claimedCountsPastTheBytes_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("size");
        QTest::newRow("2^28 messages in a record at the bound") << (1 << 28) << HeldWritesFile::kRecordBound - 16;
        QTest::newRow("as many messages as bytes") << 4096 << 4096;
    }

    void claimedCountsPastTheBytes()
    {
        TESTPARTS_ELSEWHERE();
        QFETCH(int, messages);
        QFETCH(int, size);
        QByteArray body = HeldMessageWrite{HeldMessageWrite::kBatchSave, {}, {}, {}}.encode();
        qToBigEndian<qint32>(messages, body.data() + body.size() - 4);
        body += QByteArray(size, '\0');
        HeldMessageWrite write;
        QVERIFY(!write.decode(body));
        QVERIFY(write.messages.isEmpty());
        // Messages with every field empty take the fewest bytes, and still fit.
        const HeldMessageWrite empties{HeldMessageWrite::kBatchSave, {}, QList<DBMessageSave>() << DBMessageSave() << DBMessageSave(), {}};
        QVERIFY(write.decode(empties.encode()));
        QCOMPARE(write.messages.size(), 2);
    }

    // A damaged file whose every record head claims the rest of it is read with each byte
    // summed a bounded number of times, and what follows the damage is not lost.
    void damagedFileReadInLinearTime()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        QVERIFY(QDir().mkpath(fx.userFolder()));
        QByteArray head;
        {
            HeldWritesFile writer;
            writer.begin(file);
            QString error;
            quint64 number = 0;
            QVERIFY(writer.append({"batchSaveMessage", {}, messages(0, 1), {}}, &number, &error));
            writer.close();
            QFile written(HeldWritesFile::pathFor(file));
            QVERIFY(written.open(QIODevice::ReadOnly));
            head = written.readAll();
        }
        // A head claiming the rest, then a whole "stored" record, over and over up to 1 MiB.
        QByteArray stored(8 + 9, '\0');
        qToLittleEndian<quint32>(9, stored.data());
        stored[8] = char(2);
        resum(stored);
        QByteArray bytes = head;
        const int unit = 9 + stored.size();
        const int units = ((1 << 20) - head.size()) / unit;
        bytes.reserve(head.size() + units * unit);
        for (int i = 0; i < units; ++i) {
            QByteArray bad(9, '\1');
            qToLittleEndian<quint32>(quint32(unit * (units - i) - 8), bad.data());
            bytes += bad + stored;
        }
        QVERIFY(TestFiles::writeFile(HeldWritesFile::pathFor(file), bytes));

        HeldWritesFile reader;
        std::deque<HeldWritesFile::Entry> pending;
        std::vector<HeldWritesFile::Unreadable> unreadable;
        QString error;
        reader.load(file, &pending, &error, &unreadable);
        QVERIFY2(reader.bytesSummed() <= 10 * qint64(bytes.size()), qPrintable(QString::number(reader.bytesSummed())));
        // The first write is read; the damage is kept aside.
        QCOMPARE(int(pending.size()), 1);
        QCOMPARE(pending.front().write.messages.size(), 1);
        QCOMPARE(int(unreadable.size()), 1);
        QVERIFY(QFileInfo::exists(unreadable.front().keptIn));
        reader.removeAll();
    }

    // A file at the name the side file is written anew under, that is not this program's, is
    // left as it is; the held writes are stored all the same.
    void foreignFileAtTheRewriteName()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        QVERIFY(holdAndQuit(fx, 3, 1));
        const QString file = fx.userFolder() + "/localDataNew.db";
        const QString fresh = file + ".held.new";
        QVERIFY(TestFiles::writeFile(fresh, "another user's"));
        if (::chown(QFile::encodeName(fresh).constData(), 65534, 65534) != 0)
            QSKIP("files cannot be given to another user here (needs root)");

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(5000));
        closeAllDatabases();
        QCOMPARE(TestFiles::readFile(fresh), QByteArray("another user's"));
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM msgrecord_c1;"), QStringLiteral("3"));
    }

    // Side files of two sessions are read oldest first, whatever names they took.
    void sideFilesReadOldestFirst()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        QVERIFY(QDir().mkpath(fx.userFolder()));
        const QString file = fx.userFolder() + "/localDataNew.db";
        const QString first = HeldWritesFile::pathFor(file);
        const QString second = first + ".2";
        {
            HeldWritesFile older;
            HeldWritesFile newer;
            older.begin(file);
            newer.begin(file);
            QString error;
            quint64 number = 0;
            QVERIFY(older.append({"olderSession", {}, {}, {}}, &number, &error));
            QVERIFY(newer.append({"newerSession", {}, {}, {}}, &number, &error));
            QCOMPARE(newer.path(), second);
        }
        // The older session's file under the second name, the newer one's under the first.
        QVERIFY(QFile::rename(first, first + ".swap") && QFile::rename(second, first) && QFile::rename(first + ".swap", second));
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& [name, age] : {std::make_pair(second, 120), std::make_pair(first, 60)}) {
            QFile touched(name);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        }

        HeldWritesFile reader;
        std::deque<HeldWritesFile::Entry> pending;
        QString error;
        QVERIFY2(reader.load(file, &pending, &error), qPrintable(error));
        QCOMPARE(int(pending.size()), 2);
        QCOMPARE(pending.at(0).write.request, QByteArray("olderSession"));
        QCOMPARE(pending.at(1).write.request, QByteArray("newerSession"));
        reader.removeAll();
    }

    // A file kept aside is never written over: the next one takes a name of its own.
    void keptAsideTwice()
    {
        TESTPARTS_ELSEWHERE();
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        const QString side = file + ".held";
        QByteArray first;
        QByteArray second;
        for (QByteArray* kept : {&first, &second}) {
            QVERIFY(holdAndQuit(fx, 3, 1));
            QVERIFY(damageSideFile(side, kept == &first ? "flipped byte" : "another version", QString(), kept));
            QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
            QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
            closeAllDatabases();
            QVERIFY(QFile::remove(file));
        }
        QVERIFY(first != second);
        QStringList contents;
        for (const QString& name : QDir(fx.userFolder()).entryList({"localDataNew.db.held.unreadable-*"})) {
            QFile kept(fx.userFolder() + "/" + name);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            contents << QString::fromLatin1(kept.readAll().toHex());
        }
        contents.sort();
        QStringList expected{QString::fromLatin1(first.toHex()), QString::fromLatin1(second.toHex())};
        expected.sort();
        QCOMPARE(contents, expected);
    }

    void diskFillsWhileHeld_data()
    {
        QTest::addColumn<bool>("smallDisk");
        QTest::newRow("small file system") << true;
        QTest::newRow("file size limit") << false;
    }
    // The disk fills up inside the append of the tenth held message of thirty, then frees:
    // the part that reached the side file is cut off again, so the messages after it are read
    // at the next start; the one refused is reported, and nothing is kept aside.
    void diskFillsWhileHeld()
    {
        QFETCH(bool, smallDisk);
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        const QString side = file + ".held";
        SmallDisk disk(fx.userFolder());
        if (smallDisk && !disk.isMounted())
            QSKIP("no file system can be mounted here");
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBNotices::instance()->take();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        for (int n = 0; n < 30; ++n) {
            if (n != 9) {
                writer->batchSaveMessage(largeMessage(n));
                continue;
            }
            const qint64 before = QFileInfo(side).size();
            if (smallDisk) {
                // Room is left in the side file's last page: a part of the record gets in.
                QVERIFY(before % 4096 != 0);
                QVERIFY(disk.fill());
                writer->batchSaveMessage(largeMessage(n));
                QVERIFY(disk.free());
            } else {
                const FileSizeLimit full(rlim_t(before + 100));
                QVERIFY(full.isSet());
                writer->batchSaveMessage(largeMessage(n));
            }
            QCOMPARE(QFileInfo(side).size(), before);
        }
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(1).toStringList(), QStringList{"m9"});
        QCOMPARE(MessageWriteGate::instance().heldCount(), 29);
        QList<DBNotice> notices = DBNotices::instance()->take();
        QCOMPARE(kinds(notices), QList<int>{DBNotices::MessagesNotStored});
        QCOMPARE(notices.first().count, 1);
        closeAllDatabases();
        held.reset();

        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        const QStringList stored = DBTest::column(currentMessageDatabase(), "SELECT messageid FROM msgrecord_c1");
        QCOMPARE(stored.size(), 29);
        QVERIFY(!stored.contains("m9"));
        closeAllDatabases();
        QVERIFY(!QFileInfo::exists(side));
        QCOMPARE(QDir(fx.userFolder()).entryList({"localDataNew.db.held.unreadable-*"}), QStringList());
        QVERIFY(!kinds(DBNotices::instance()->take()).contains(DBNotices::HeldWritesKeptAside));
    }

    // A link planted at the side file's name is never followed, read or removed: held
    // messages are kept under the next name, and stored once the file is let go; the link's
    // target is untouched.
    void sideFileIsALink()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        const QString target = fx.home.filePath(QStringLiteral("target"));
        QVERIFY(TestFiles::writeFile(target, "target"));
        QVERIFY(QFile::link(target, file + ".held"));
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(!MessageWriteGate::instance().isLoading(), TestWait::bound(2000));
        DBNotices::instance()->take();
        QSignalSpy results(DBMessageOperateThread::instance(), &DBMessageOperateThread::signal_batchSaveMessageResult);
        DBMessageOperateThread::instance()->batchSaveMessage(messages(0, 4));
        QCOMPARE(results.count(), 0);
        QVERIFY(QFileInfo(file + ".held.2").isFile());
        held->release();
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, TestWait::bound(2000));
        QCOMPARE(results.at(0).at(0).toInt(), 4);
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>{DBNotices::MessageFileOpened});
        QVERIFY(QFileInfo(file + ".held").isSymLink());
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("target"));
    }

    // Neither the file nor the side file can be written: the user learns how many messages
    // and changes are not stored, all of them, and the batch results name the messages.
    void sideFileCannotBeWritten()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        // Every name a side file may take is a folder.
        const QStringList sideNames{".held", ".held.2", ".held.3", ".held.4", ".held.5", ".held.6", ".held.7", ".held.8"};
        QCOMPARE(sideNames.size(), HeldWritesFile::kFilesBound);
        for (const QString& name : sideNames)
            QVERIFY(QDir().mkpath(file + name));
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        QTRY_VERIFY_WITH_TIMEOUT(!MessageWriteGate::instance().isLoading(), TestWait::bound(2000));
        DBNotices::instance()->take();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        QSignalSpy results(writer, &DBMessageOperateThread::signal_batchSaveMessageResult);
        writer->batchSaveMessage(messages(0, 10));
        writer->batchSaveMessage(messages(10, 5));
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m3"));
        writer->batchSaveMessage(messages(15, 100));
        writer->batchSaveMessage(messages(115, 36));
        QCOMPARE(results.count(), 4);
        QCOMPARE(results.at(0).at(0).toInt(), 0);
        QCOMPARE(results.at(0).at(1).toStringList().size(), 10);
        QCOMPARE(results.at(1).at(1).toStringList().size(), 5);
        QCOMPARE(results.at(3).at(1).toStringList().size(), 36);
        QList<DBNotice> notices = DBNotices::instance()->take();
        QCOMPARE(kinds(notices), QList<int>{DBNotices::MessagesNotStored});
        QCOMPARE(notices.first().count, 151);
        QCOMPARE(notices.first().changes, 1);
        // Once the window has taken the notice, what is refused after it comes in a new one.
        writer->batchSaveMessage(messages(151, 2));
        notices = DBNotices::instance()->take();
        QCOMPARE(kinds(notices), QList<int>{DBNotices::MessagesNotStored});
        QCOMPARE(notices.first().count, 2);
        QCOMPARE(notices.first().changes, 0);
        QCOMPARE(MessageWriteGate::instance().heldCount(), 0);
        QVERIFY(QFileInfo(file + ".held").isDir());
    }

    // No thread can be had for the watcher: no abort; the writes stay held, and the timer
    // stores them once the file is free.
    void watcherThreadCannotStart()
    {
        DBTestFixture fx;
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setThreadStarter([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        gate.setRetryInterval(20);
        const auto restore = qScopeGuard([&gate] {
            gate.setThreadStarter({});
            gate.setRetryInterval(3000);
        });
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (int batch = 0; batch < 3; ++batch)
            writer->batchSaveMessage(messages(batch * 10, 10));
        QCOMPARE(gate.heldCount(), 30);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("no thread can wait for")}).size(), 1);

        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        QCOMPARE(DBTest::column(currentMessageDatabase(), "SELECT count(*) FROM msgrecord_c1"), QStringList{"30"});
    }

    // The same with every thread refused by the system (the user's process limit reached).
    void threadsExhausted()
    {
        DBTestFixture fx;
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setRetryInterval(20);
        const auto restore = qScopeGuard([&gate] { gate.setRetryInterval(3000); });
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        QVERIFY(giveToNobody(fx.home.path(), fx.userFolder()));
        int up[2];
        int down[2];
        QVERIFY(::pipe(up) == 0 && ::pipe(down) == 0);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The holder's pipes stay the parent's alone, so its sqlite3 ends when let go; the
            // parent's event notifiers on them are the parent's business.
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != up[1] && fd != down[0])
                    ::close(fd);
            }
            ::_exit(signInWithoutThreads(fx.root(), up[1], down[0]));
        }
        ::close(up[1]);
        ::close(down[0]);
        char byte = 0;
        const bool childHeld = ::read(up[0], &byte, 1) == 1;
        held->release();
        ::write(down[1], "g", 1);
        ::close(up[0]);
        ::close(down[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 5)
            QSKIP("the process limit does not hold threads back here");
        QVERIFY2(childHeld, qPrintable(QString::number(code)));
        QCOMPARE(code, 0);
    }

    // Past the bound, changes to messages already held are still held, and applied in order.
    void changesPastTheBound()
    {
        DBTestFixture fx;
        const QString file = fx.userFolder() + "/localDataNew.db";
        std::unique_ptr<DBTest::Sqlite3Holder> held = holdNewFile(file);
        QVERIFY(held && held->isHolding());
        MessageWriteGate& gate = MessageWriteGate::instance();
        gate.setBound(10);
        const auto restore = qScopeGuard([&gate] { gate.setBound(20000); });
        QVERIFY(!openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
        DBNotices::instance()->take();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        writer->batchSaveMessage(messages(0, 10));
        writer->burnMessage(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m3"));
        writer->delMessageByFrdAndId(QStringLiteral("u1001"), QStringLiteral("c1"), {QStringLiteral("row-m5")});
        writer->updateMessageContent(QStringLiteral("u1001"), QStringLiteral("c1"), QStringLiteral("m7"),
                                     QStringLiteral("edited"));
        QCOMPARE(gate.heldCount(), 13);
        QCOMPARE(kinds(DBNotices::instance()->take()), QList<int>());

        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(allStored(), TestWait::bound(2000));
        const auto column = [](const QString& sql) { return DBTest::column(currentMessageDatabase(), sql); };
        QCOMPARE(column("SELECT msgStatus FROM msgrecord_c1 WHERE messageid = 'm3'"), QStringList{"burn"});
        QCOMPARE(column("SELECT readed FROM msgrecord_c1 WHERE messageid = 'm5'"), QStringList{"3"});
        QCOMPARE(column("SELECT content FROM msgrecord_c1 WHERE messageid = 'm7'"), QStringList{"edited"});
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qgetenv(kChildMode) == "replay")
        return childReplayUntilKilled();
    if (qgetenv(kChildMode) == "second")
        return childSecondProgram();
    TestHeldFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_heldfiles.moc"
