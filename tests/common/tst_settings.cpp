#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CRegistryStore.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/SettingsFile.h"
#include "common/SettingsNotices.h"

#include "TempHome.h"
#include "TestWait.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kQuitChildVariable[] = "TST_SETTINGS_QUIT_CHILD";
const int kQuitChildWrites = 400;
// A child that holds the lock named by the variable (none when empty) until its input closes.
const char kHolderVariable[] = "TST_SETTINGS_HOLDER";
// A child that finds, as pid 1 of a pid namespace, the lock an earlier run as pid 1 left.
const char kPidOneVariable[] = "TST_SETTINGS_PID_ONE";
// A child whose private copies are cut short: "tmpfs" (a full one at TMPDIR) or "limit".
const char kCutCopyVariable[] = "TST_SETTINGS_CUT_COPY";
const int kCannotMount = 77;
// A child that writes kNamespaceWrites keys "/<tag>/k<n>" to a file, given as "<path>|<tag>".
const char kNamespaceWriterVariable[] = "TST_SETTINGS_NAMESPACE_WRITER";
const int kNamespaceWrites = 300;

QSettings* openIni(const QString& path)
{
    auto* settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    return settings;
}

QVariant iniValue(const QString& path, const QString& key)
{
    std::unique_ptr<QSettings> settings(openIni(path));
    return settings->value(key);
}

QStringList iniKeys(const QString& path)
{
    std::unique_ptr<QSettings> settings(openIni(path));
    QStringList keys = settings->allKeys();
    keys.sort();
    return keys;
}

// A process of its own that queues a burst of writes and quits at once, as the shell does
// at exit: the writer is never deleted and nothing but the normal exit path runs.
int runQuitChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = qEnvironmentVariable(kQuitChildVariable);
    CGlobalData context;
    context.setModifyConfigFile(new CModifyConfigFile);
    CommonFun::setGlobalData(&context);
    for (int i = 0; i < kQuitChildWrites; ++i)
        CommonFun::setConfigValueAsync(path, QStringLiteral("/burst/k%1").arg(i), i, 1);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    CommonFun::setGlobalData(nullptr);
    return rc;
}

int runHolderChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString lockPath = qEnvironmentVariable(kHolderVariable);
    QLockFile lock(lockPath);
    if (!lockPath.isEmpty() && !lock.tryLock(0))
        return 2;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}

// The lock text a writer leaves: pid, name, host, machine and boot.
QByteArray lockText(qint64 pid, const QByteArray& host, const QByteArray& boot)
{
    return QByteArray::number(pid) + "\nVembroIM\n" + host + '\n' + QSysInfo::machineUniqueId() + '\n' + boot + '\n';
}

bool plantLock(const QString& lockPath, const QByteArray& text)
{
    QFile lock(lockPath);
    return lock.open(QIODevice::WriteOnly | QIODevice::NewOnly) && lock.write(text) == text.size();
}

int runPidOneChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (::getpid() != 1)
        return 2;
    const QString path = qEnvironmentVariable(kPidOneVariable);
    if (!plantLock(path + QStringLiteral(".lock"),
                   lockText(1, QSysInfo::machineHostName().toUtf8(), QSysInfo::bootUniqueId())))
        return 4;
    return SettingsFile::write(path, {{QStringLiteral("/g/k"), 1}}) ? 0 : 3;
}

// Writes its keys one at a time; how many were refused is its exit code.
int runNamespaceWriter(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList parts = qEnvironmentVariable(kNamespaceWriterVariable).split(QLatin1Char('|'));
    int refused = 0;
    for (int i = 0; i < kNamespaceWrites; ++i) {
        if (!SettingsFile::write(parts.value(0), {{QStringLiteral("/%1/k%2").arg(parts.value(1)).arg(i), i}}, {},
                                 "UTF-8", QDeadlineTimer(30000)))
            ++refused;
    }
    return qMin(refused, 100);
}

// Loads a user's settings while every private copy is cut after 4 KB, then with room again.
int runCutCopyChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray method = qgetenv(kCutCopyVariable);
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString filler = QFile::decodeName(tmp) + QStringLiteral("/filler");
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit unlimited = limit;
    if (method == "tmpfs") {
        if (::mount("tmpfs", tmp.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
            return kCannotMount;
        // All but one page taken.
        QFile fill(filler);
        const QByteArray bytes(12 * 1024, 'x');
        if (!fill.open(QIODevice::WriteOnly) || fill.write(bytes) != bytes.size() || !fill.flush())
            return 10;
    } else {
        std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 11;
    }
    CGlobalData context;
    CommonFun::setGlobalData(&context);
    CUserConfigCache* cache = CommonFun::startUserConfigCache();
    cache->loadUserConfig(QStringLiteral("user1"));
    // A failed read leaves the member as it was, and writes nothing.
    int rc = cache->m_strCanSearch.isEmpty() ? 0 : 4;
    if (method == "tmpfs")
        QFile::remove(filler);
    else
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
    // The failed read was not kept: with room again the file is read.
    cache->loadUserConfig(QStringLiteral("user1"));
    if (rc == 0 && cache->m_strCanSearch != QLatin1String("0"))
        rc = 5;
    CommonFun::setGlobalData(nullptr);
    return rc;
}

QProcessEnvironment childEnvironment(const char* variable, const QString& value)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    // Children end without tearing down what a program keeps to the end.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// A live process of this program (this test's executable) that holds the lock at `lockPath`
// (none when empty) until it is destroyed.
class Holder
{
public:
    explicit Holder(const QString& lockPath)
    {
        m_process.setProcessEnvironment(childEnvironment(kHolderVariable, lockPath));
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    }
    ~Holder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(TestWait::bound(2000))) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool ready()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(TestWait::bound(5000)))
                return false;
        }
        return m_process.readLine() == "ready\n";
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Whether this machine lets the test make the namespaces `options` name (root and unshare).
bool canUnshare(const QStringList& options)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return false;
    QProcess probe;
    probe.start(unshare, options + QStringList{QStringLiteral("true")});
    return probe.waitForFinished(TestWait::bound(2000)) && probe.exitStatus() == QProcess::NormalExit
           && probe.exitCode() == 0;
}

// Whether the file's last change lies far enough back for its copy to be kept.
bool settled(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const qint64 changedMs = qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000;
    return changedMs + SettingsFile::SETTLED_MS < QDateTime::currentMSecsSinceEpoch();
}

void writeInPlace(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(text), qint64(text.size()));
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    CModifyConfigFile* m_writer = nullptr;

    QString file(const QString& name) const { return m_home->filePath(name); }

    void startWriter()
    {
        m_writer = new CModifyConfigFile;
        m_context->setModifyConfigFile(m_writer);
    }

    // Writes an old-style machine-wide file the way the earlier client did: no codec.
    static void writeOldIni(const QString& path, const QVariantMap& values)
    {
        QSettings old(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            old.setValue(it.key(), it.value());
    }

    static QString longJid(const QString& room)
    {
        return room + QStringLiteral("@conference.") + CommonFun::oldRoomServerHost();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanup()
    {
        CommonFun::releaseModifyConfigFile();
        m_writer = nullptr;
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_home.reset();
    }

    void readsDefaultsWithoutFile()
    {
        const QString path = file(QStringLiteral("missing.ini"));
        QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), 7).toInt(), 7);
        QCOMPARE(CommonFun::getConfigValue(QString(), QStringLiteral("/g/k"), 7).toInt(), 7);
        QVERIFY(!CommonFun::isConfigKeyExist(path, QStringLiteral("/g/k")));
        QVERIFY(!QFileInfo::exists(path));
    }

    void notARegularFile_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to a FIFO") << "link to fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a character device (a link to /dev/zero)") << "device";
    }
    // A settings file that is no regular file is refused by every reader and writer, without
    // blocking (a FIFO with nobody writing would hang an open), and left where it is.
    void notARegularFile()
    {
        QFETCH(QString, planted);
        const QString path = file(QStringLiteral("planted.ini"));
        const QByteArray name = QFile::encodeName(path);
        if (planted == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (planted == QLatin1String("link to fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file(QStringLiteral("pipe"))).constData(), 0600), 0);
            QVERIFY(QFile::link(file(QStringLiteral("pipe")), path));
        } else if (planted == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        const QString key = QStringLiteral("/g/k");
        QCOMPARE(CommonFun::getConfigValue(path, key, 7).toInt(), 7);
        QVERIFY(!CommonFun::isConfigKeyExist(path, key));
        {
            SettingsFile::Snapshot snapshot(path);
            QVERIFY(snapshot.refused());
            QVERIFY(!snapshot.present());
            QVERIFY(snapshot.settings().allKeys().isEmpty());
        }
        CModifyConfigFile::writeValues(path, {{key, 1}}, 1);
        CModifyConfigFile::removeValue(path, key, 1);
        CommonFun::loadRoomMsgSetting(path, file(QStringLiteral("new.ini")));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("new.ini"))));
        const QFileInfo after(path);
        QVERIFY(after.exists() && !after.isFile());
        QCOMPARE(after.isSymLink(), planted == QLatin1String("link to fifo") || planted == QLatin1String("device"));
    }

    void refusedLock_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a FIFO at the lock") << "fifo";
        QTest::newRow("a folder at the lock") << "folder";
        QTest::newRow("a link at the lock") << "link";
        QTest::newRow("a lock held by a live process of this program") << "held";
    }
    // A lock that cannot be had, or could make the writer wait without end, is a failed write:
    // the file stays as it was, the planted lock too, and the writer's drain at exit ends.
    void refusedLock()
    {
        QFETCH(QString, planted);
        const QString path = file(QStringLiteral("locked.ini"));
        const QString lockPath = path + QStringLiteral(".lock");
        {
            std::unique_ptr<QSettings> before(openIni(path));
            before->setValue(QStringLiteral("/g/kept"), 1);
        }
        QFile::remove(lockPath);
        std::unique_ptr<Holder> held;
        if (planted == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
        else if (planted == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        else if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(file(QStringLiteral("elsewhere")), lockPath));
        else {
            held = std::make_unique<Holder>(lockPath);
            QVERIFY(held->ready());
        }
        const QString key = QStringLiteral("/g/k");
        QVERIFY(!SettingsFile::write(path, {{key, 2}}));
        QVERIFY(!SettingsFile::write(path, {}, {QStringLiteral("/g/kept")}));
        startWriter();
        for (int i = 0; i < 3; ++i)
            CommonFun::setConfigValueAsync(path, key, i, 1);
        m_writer->stop();
        QCOMPARE(iniKeys(path), QStringList{QStringLiteral("g/kept")});
        QVERIFY(QFileInfo(lockPath).exists() || QFileInfo(lockPath).isSymLink());
        if (planted == QLatin1String("held")) {
            held.reset();
            QVERIFY(SettingsFile::write(path, {{key, 2}}));
            QCOMPARE(iniValue(path, key).toInt(), 2);
        }
    }

    void staleLock_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("written");
        QTest::newRow("another boot, a live process of this program") << "this program" << "another boot" << true;
        QTest::newRow("another machine, a live process of this program")
            << "this program" << "another machine" << true;
        QTest::newRow("this boot, a live process of another program") << "another program" << "this boot" << true;
        QTest::newRow("this boot, pid 1 (another program)") << "pid 1" << "this boot" << true;
        QTest::newRow("this boot, this process, which holds none") << "this process" << "this boot" << true;
        // Its pid is alive and runs this program, but nothing holds the file's kernel lock.
        QTest::newRow("this boot, a live process of this program, no kernel lock")
            << "this program" << "this boot" << true;
        QTest::newRow("this boot, a live process of this program holding it") << "holding" << "this boot" << false;
        QTest::newRow("not yet filled in") << "nobody" << "this boot" << false;
    }
    // A lock whose pid is alive (again, after a reboot, in a pid namespace, or reused by another
    // program) holds nothing unless its kernel lock is held: it is removed and the write goes
    // through. A live holder, or a lock being made, is waited for; its refusal is told to the
    // user once.
    void staleLock()
    {
        QFETCH(QString, holder);
        QFETCH(QString, where);
        QFETCH(bool, written);
        const QString path = file(QStringLiteral("stale.ini"));
        const QString lockPath = path + QStringLiteral(".lock");
        QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/kept"), 1}}));

        std::unique_ptr<Holder> ours;
        QProcess other;
        qint64 pid = 0;
        if (holder == QLatin1String("this program") || holder == QLatin1String("holding")) {
            ours = std::make_unique<Holder>(holder == QLatin1String("holding") ? lockPath : QString());
            QVERIFY(ours->ready());
            pid = ours->pid();
        } else if (holder == QLatin1String("another program")) {
            const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
            QVERIFY(!sleep.isEmpty());
            other.start(sleep, {QStringLiteral("600")});
            QVERIFY(other.waitForStarted(TestWait::bound(2000)));
            pid = other.processId();
        } else if (holder == QLatin1String("pid 1")) {
            QVERIFY(QCoreApplication::applicationPid() != 1);
            pid = 1;
        } else if (holder == QLatin1String("this process")) {
            pid = QCoreApplication::applicationPid();
        }
        QByteArray host = QSysInfo::machineHostName().toUtf8();
        QByteArray boot = QSysInfo::bootUniqueId();
        if (where == QLatin1String("another boot"))
            boot = QByteArray("0d5c1f2e-0000-4000-8000-") + QByteArray::number(qHash(boot)).rightJustified(12, '0');
        else if (where == QLatin1String("another machine"))
            host += "-elsewhere";
        if (holder != QLatin1String("holding"))
            QVERIFY(plantLock(lockPath, holder == QLatin1String("nobody") ? QByteArray() : lockText(pid, host, boot)));

        const int toldBefore = SettingsNotices::instance()->toldCount();
        const quint64 waitsBefore = SettingsFile::lockWaits();
        // A short wait is enough to tell a refusal; a stale lock needs none.
        const auto write = [&](int value) {
            return SettingsFile::write(path, {{QStringLiteral("/g/k"), value}}, {}, "UTF-8", QDeadlineTimer(300));
        };
        QCOMPARE(write(1), written);
        QCOMPARE(write(2), written);
        if (written) {
            QCOMPARE(iniValue(path, QStringLiteral("/g/k")).toInt(), 2);
            QVERIFY(!QFileInfo::exists(lockPath));
            QCOMPARE(SettingsFile::lockWaits(), waitsBefore);
            QCOMPARE(SettingsNotices::instance()->toldCount(), toldBefore);
        } else {
            QCOMPARE(iniKeys(path), QStringList{QStringLiteral("g/kept")});
            QVERIFY(QFileInfo::exists(lockPath));
            // Told once, however many writes were refused.
            QCOMPARE(SettingsNotices::instance()->toldCount(), toldBefore + 1);
            QVERIFY(SettingsNotices::instance()->take().contains(path));
        }
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            QVERIFY(other.waitForFinished(TestWait::bound(2000)));
        }
    }

    // In a pid namespace the program is pid 1 every run: the lock an earlier run left names
    // this very process, which holds none, and does not keep the file from being written.
    void staleLockOfAnEarlierRunAsPidOne()
    {
        if (!canUnshare({QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc")}))
            QSKIP("no pid namespace can be made here (needs root and unshare)");
        const QString path = file(QStringLiteral("pid1.ini"));
        QProcess child;
        child.setProcessEnvironment(childEnvironment(kPidOneVariable, path));
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStandardPaths::findExecutable(QStringLiteral("unshare")),
                    {QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc"),
                     QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(TestWait::bound(5000)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(iniValue(path, QStringLiteral("/g/k")).toInt(), 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    // Two programs in pid namespaces of their own are both pid 1: neither takes the other's
    // live lock for its own stale one, so every write that went through is on disk.
    void writersInPidNamespacesOfTheirOwn()
    {
        const QStringList unshare{QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc")};
        if (!canUnshare(unshare))
            QSKIP("no pid namespace can be made here (needs root and unshare)");
        const QString path = file(QStringLiteral("namespaces.ini"));
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char* tag : {"a", "b"}) {
            writers.push_back(std::make_unique<QProcess>());
            QProcess& child = *writers.back();
            child.setProcessEnvironment(childEnvironment(kNamespaceWriterVariable, path + QLatin1Char('|') + tag));
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QStandardPaths::findExecutable(QStringLiteral("unshare")),
                        unshare + QStringList{QCoreApplication::applicationFilePath()});
        }
        for (const auto& child : writers) {
            QVERIFY(child->waitForFinished(TestWait::bound(120000)));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
        }
        QCOMPARE(iniKeys(path).size(), 2 * kNamespaceWrites);
    }

    // Another program holds a settings file of 20,000 keys open and rewrites it in place, over
    // and over, while this one adds a key: the write saves no bytes read while the file was being
    // rewritten (it reads again, or refuses), so every key of the other program's stays.
    void fileRewrittenInPlaceDuringAWrite()
    {
        QByteArray text = "[other]\n";
        for (int i = 0; i < 20000; ++i)
            text += "k" + QByteArray::number(i) + "=" + QByteArray(20, 'v') + "\n";
        for (int round = 0; round < 10; ++round) {
            const QString path = file(QStringLiteral("inplace%1.ini").arg(round));
            writeInPlace(path, text);
            std::atomic<bool> stop{false};
            std::atomic<int> rewrites{0};
            QFile held(path);
            QVERIFY(held.open(QIODevice::ReadWrite));
            std::thread other([&] {
                while (!stop) {
                    held.resize(0);
                    held.seek(0);
                    // In pieces, as a program that writes as it goes.
                    for (int at = 0; at < text.size(); at += 16 * 1024)
                        held.write(text.mid(at, 16 * 1024));
                    held.flush();
                    ++rewrites;
                }
            });
            QTRY_VERIFY_WITH_TIMEOUT(rewrites > 0, TestWait::bound(5000));
            const bool written = SettingsFile::write(path, {{QStringLiteral("/mine/k"), round}});
            stop = true;
            other.join();
            // The name now holds what the write saved (the other program wrote on in the file
            // it held), or, refused, the other program's file.
            QCOMPARE(iniKeys(path).filter(QStringLiteral("other/")).size(), 20000);
            QCOMPARE(CommonFun::isConfigKeyExist(path, QStringLiteral("/mine/k")), written);
        }
    }

    // Threads of one process writing one file share its lock: a lock that names this process
    // and that it holds is waited for, not taken for a stale one, so no write is lost.
    void writersOfOneProcessWait()
    {
        const QString path = file(QStringLiteral("shared.ini"));
        const int each = 60;
        std::atomic<int> refused{0};
        QList<QThread*> writers;
        for (int t = 0; t < 3; ++t) {
            writers << QThread::create([&, t] {
                for (int i = 0; i < each; ++i) {
                    if (!SettingsFile::write(path, {{QStringLiteral("/t%1/k%2").arg(t).arg(i), i}}, {}, "UTF-8",
                                             QDeadlineTimer(TestWait::bound(5000))))
                        ++refused;
                }
            });
            writers.last()->start();
        }
        for (QThread* writer : writers) {
            QVERIFY(writer->wait(TestWait::bound(30000)));
            delete writer;
        }
        QCOMPARE(refused.load(), 0);
        QCOMPARE(iniKeys(path).size(), 3 * each);
    }

    // The system refuses the writer its thread: every request, queued or synchronous, is
    // written at once in the caller's thread, and none is lost.
    void writerThreadCannotStart()
    {
        CModifyConfigFile::setThreadStarter([](QThread&) {});
        const auto restore = qScopeGuard([] { CModifyConfigFile::setThreadStarter({}); });
        startWriter();
        QVERIFY(m_writer->isStopped());
        const QString path = file(QStringLiteral("threadless.ini"));
        for (int i = 0; i < 20; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k%1").arg(i), i, 1);
        m_writer->removeConfigKey(path, QStringLiteral("/g/k3"), 1);
        CommonFun::setConfigValuesSync(path, {{QStringLiteral("/g/sync"), 7}}, 1);
        QCOMPARE(iniKeys(path).size(), 20);
        QCOMPARE(iniValue(path, QStringLiteral("/g/k19")).toInt(), 19);
        QVERIFY(!iniValue(path, QStringLiteral("/g/k3")).isValid());
        QCOMPARE(iniValue(path, QStringLiteral("/g/sync")).toInt(), 7);
        m_writer->drain();
        m_writer->stop();
    }

    // 30 writes queued behind a lock that a live process of this program holds: the exit gives
    // them one bound together, so at most the wait under way when it began and one more are
    // waited, never one per write; a write after that tries once and waits no more. Nothing is
    // written and the user is told once.
    void exitBoundBehindALiveLock()
    {
        const QString path = file(QStringLiteral("held.ini"));
        QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/kept"), 1}}));
        Holder holder(path + QStringLiteral(".lock"));
        QVERIFY(holder.ready());
        startWriter();
        const quint64 waitsBefore = SettingsFile::lockWaits();
        const int toldBefore = SettingsNotices::instance()->toldCount();
        for (int i = 0; i < 30; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k%1").arg(i), i, 1);
        m_writer->stop();
        QVERIFY(m_writer->isStopped());
        const quint64 waited = SettingsFile::lockWaits() - waitsBefore;
        QVERIFY2(waited <= 2, QByteArray::number(waited).constData());
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/late"), 1, 1);
        QCOMPARE(SettingsFile::lockWaits() - waitsBefore, waited);
        QCOMPARE(iniKeys(path), QStringList{QStringLiteral("g/kept")});
        QCOMPARE(SettingsNotices::instance()->toldCount(), toldBefore + 1);
    }

    void cutCopyAtARead_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("a full temporary folder (a small tmpfs)") << "tmpfs";
        QTest::newRow("copies cut by a file-size limit") << "limit";
    }
    // A settings file parsed through a copy cut short would lose every key after the cut, and
    // the defaults of the missing ones would be written back over the user's values. Such a
    // read fails: nothing is written, nothing kept, and the next read with room gets it all.
    void cutCopyAtARead()
    {
        QFETCH(QString, method);
        const bool tmpfs = method == QLatin1String("tmpfs");
        if (tmpfs && !canUnshare({QStringLiteral("-m")}))
            QSKIP("no mount namespace can be made here (needs root and unshare)");
        const QString path = CommonFun::getFilesRootDir() + QStringLiteral("/user1/newConfig.ini");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The user's own values lie past the first 4 KB.
        const QByteArray text = "[aaa]\npad=" + QByteArray(8000, 'p')
                                + "\n\n[agentChatFontSetting]\nfontSizeRewrited=true\nfontsize=14\n\n"
                                  "[privacySetting]\nCanSearch=0\nCanViewCompanyInfo=0\nCanViewMobile=0\n";
        writeInPlace(path, text);
        const QString tmp = file(QStringLiteral("smalltmp"));
        QVERIFY(QDir().mkpath(tmp));

        QProcess child;
        QProcessEnvironment env = childEnvironment(kCutCopyVariable, method);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        if (tmpfs)
            child.start(QStandardPaths::findExecutable(QStringLiteral("unshare")),
                        {QStringLiteral("-m"), QCoreApplication::applicationFilePath()});
        else
            child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(TestWait::bound(5000)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        if (child.exitCode() == kCannotMount)
            QSKIP("no tmpfs can be mounted here");
        QCOMPARE(child.exitCode(), 0);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), text);
        QCOMPARE(iniValue(path, QStringLiteral("/privacySetting/CanSearch")).toString(), QStringLiteral("0"));
    }

    // Something swapped in and out at the lock while writes run (a FIFO, a folder) is refused
    // whenever it is there: no write waits on it, and writes go on once it is gone.
    void lockSwappedWhileWriting()
    {
        const QString path = file(QStringLiteral("swapped.ini"));
        const QByteArray lockName = QFile::encodeName(path + QStringLiteral(".lock"));
        std::atomic<bool> done{false};
        std::atomic<int> written{0};
        QThread* swapper = QThread::create([&] {
            for (int turn = 0; !done; ++turn) {
                if (turn % 2 == 0 && ::mkfifo(lockName.constData(), 0600) == 0)
                    ::unlink(lockName.constData());
                else if (turn % 2 == 1 && ::mkdir(lockName.constData(), 0700) == 0)
                    ::rmdir(lockName.constData());
            }
        });
        QThread* writer = QThread::create([&] {
            for (int i = 0; i < 300; ++i) {
                if (SettingsFile::write(path, {{QStringLiteral("/g/k%1").arg(i), i}}))
                    ++written;
            }
        });
        swapper->start();
        writer->start();
        const bool ended = writer->wait(TestWait::scaled(120000));
        done = true;
        QVERIFY(swapper->wait(TestWait::scaled(60000)));
        delete swapper;
        QVERIFY2(ended, "a write waits on what was swapped in at its lock");
        delete writer;
        QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/last"), 1}}));
        QCOMPARE(iniKeys(path).size(), written + 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    void overTheSizeBound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("at the bound") << SettingsFile::MAX_BYTES << false;
        QTest::newRow("one byte over") << SettingsFile::MAX_BYTES + 1 << true;
        QTest::newRow("200 MB") << qint64(200) * 1024 * 1024 << true;
    }
    // A settings file over the bound is refused by readers and writers, like a FIFO, and kept.
    void overTheSizeBound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        const QString path = file(QStringLiteral("big.ini"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray head("[g]\nk=1\n");
        QVERIFY(big.write(head) == head.size());
        QByteArray comment(int(qMin(size, SettingsFile::MAX_BYTES + 1) - head.size()), ';');
        comment[comment.size() - 1] = '\n';
        QVERIFY(big.write(comment) == comment.size());
        QVERIFY(big.resize(size)); // the rest a hole: the size alone must refuse it
        big.close();
        QCOMPARE(QFileInfo(path).size(), size);
        {
            SettingsFile::Snapshot snapshot(path);
            QCOMPARE(snapshot.refused(), refused);
        }
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), 7).toInt(), refused ? 7 : 1);
        QCOMPARE(SettingsFile::write(path, {{QStringLiteral("/g/n"), 2}}), !refused);
        if (refused) {
            QCOMPARE(QFileInfo(path).size(), size);
            // The size alone refused it: not one byte was read.
            QCOMPARE(SettingsFile::readCount(path), quint64(0));
        }
    }

    void readOncePerChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten in place, longer") << "in place";
        QTest::newRow("rewritten in place, the same size") << "same size";
        QTest::newRow("replaced by a new file") << "replaced";
        QTest::newRow("written by another process's QSettings") << "qsettings";
    }
    // A file is read once per change however many values are asked for, and a change by
    // another writer is seen at the next read.
    void readOncePerChange()
    {
        QFETCH(QString, change);
        const QString path = file(QStringLiteral("once.ini"));
        writeInPlace(path, "[g]\nk=1\nlist=a, b\n");
        QTRY_VERIFY_WITH_TIMEOUT(settled(path), TestWait::scaled(5000));
        const quint64 before = SettingsFile::readCount(path);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant()).toInt(), 1);
            QVERIFY(CommonFun::isConfigKeyExist(path, QStringLiteral("g/list")));
        }
        QCOMPARE(SettingsFile::Snapshot(path).settings().value(QStringLiteral("g/list")).toStringList(),
                 (QStringList{"a", "b"}));
        QCOMPARE(SettingsFile::readCount(path), before + 1);

        if (change == QLatin1String("in place")) {
            writeInPlace(path, "[g]\nk=22\n");
        } else if (change == QLatin1String("same size")) {
            writeInPlace(path, "[g]\nk=2\nlist=a, c\n");
        } else if (change == QLatin1String("replaced")) {
            QSaveFile replaced(path);
            QVERIFY(replaced.open(QIODevice::WriteOnly));
            replaced.write("[g]\nk=2\n");
            QVERIFY(replaced.commit());
        } else {
            std::unique_ptr<QSettings> other(openIni(path));
            other->setValue(QStringLiteral("g/k"), 2);
        }
        const int expected = change == QLatin1String("in place") ? 22 : 2;
        QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant()).toInt(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(settled(path), TestWait::scaled(5000));
        const quint64 changed = SettingsFile::readCount(path);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant()).toInt(), expected);
        QCOMPARE(SettingsFile::readCount(path), changed + 1);
    }

    // What the program writes itself is the copy later readers get: no read after it, and
    // the queued writer's burst reads the file at most once.
    void ownWritesAreNotReadBack()
    {
        const QString path = file(QStringLiteral("own.ini"));
        QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/k"), 1}}));
        const quint64 before = SettingsFile::readCount(path);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant()).toInt(), 1);
        startWriter();
        for (int i = 0; i < 300; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/burst/k%1").arg(i), i, 1);
        m_writer->drain();
        QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/burst/k299"), QVariant()).toInt(), 299);
        QCOMPARE(SettingsFile::readCount(path), before);
        QCOMPARE(iniKeys(path).size(), 301);
    }

    // Readers on several threads while a writer changes the file: each gets a value that was
    // written, never a missing one.
    void readersOnThreadsWhileWritten()
    {
        const QString path = file(QStringLiteral("threads.ini"));
        QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/k"), 0}}));
        const int writes = 50;
        std::atomic<bool> wrong{false};
        std::atomic<bool> done{false};
        QList<QThread*> readers;
        for (int t = 0; t < 6; ++t) {
            readers << QThread::create([&] {
                while (!done) {
                    const QVariant value = CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant());
                    bool number = false;
                    const int read = value.toInt(&number);
                    if (!number || read < 0 || read >= writes)
                        wrong = true;
                    QThread::yieldCurrentThread();
                }
            });
            readers.last()->start();
        }
        for (int i = 1; i < writes; ++i)
            QVERIFY(SettingsFile::write(path, {{QStringLiteral("/g/k"), i}}));
        done = true;
        for (QThread* reader : readers) {
            QVERIFY(reader->wait(TestWait::scaled(60000)));
            delete reader;
        }
        QVERIFY(!wrong);
        QCOMPARE(CommonFun::getConfigValue(path, QStringLiteral("/g/k"), QVariant()).toInt(), writes - 1);
    }

    // What a reader gets is what QSettings reads from the file itself: keys and values outside
    // ASCII, lists, numbers; a link to a regular file is followed as before.
    void readsWhatQSettingsReads_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file") << false;
        QTest::newRow("a link to it") << true;
    }
    void readsWhatQSettingsReads()
    {
        QFETCH(bool, throughLink);
        const QString real = file(QStringLiteral("real.ini"));
        const QVariantMap values{{QStringLiteral("组/名字"), QStringLiteral("值 = \"引\";")},
                                 {QStringLiteral("g/list"), QStringList{"a,b", "c"}},
                                 {QStringLiteral("g/number"), 42},
                                 {QStringLiteral("top"), QStringLiteral("x")}};
        {
            std::unique_ptr<QSettings> settings(openIni(real));
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                settings->setValue(it.key(), it.value());
        }
        const QString path = throughLink ? file(QStringLiteral("link.ini")) : real;
        if (throughLink)
            QVERIFY(QFile::link(real, path));
        SettingsFile::Snapshot snapshot(path);
        QVERIFY(snapshot.present());
        QVERIFY(!snapshot.refused());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(snapshot.settings().value(it.key()), iniValue(real, it.key()));
        SettingsFile::Values& read = snapshot.settings();
        std::unique_ptr<QSettings> settings(openIni(real));
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(read.allKeys()), sorted(settings->allKeys()));
        QCOMPARE(sorted(read.childGroups()), sorted(settings->childGroups()));
        QCOMPARE(sorted(read.childKeys()), sorted(settings->childKeys()));
        read.beginGroup(QStringLiteral("/g/"));
        settings->beginGroup(QStringLiteral("/g/"));
        QCOMPARE(sorted(read.childKeys()), sorted(settings->childKeys()));
        QCOMPARE(read.value(QStringLiteral("number")), settings->value(QStringLiteral("number")));
        QVERIFY(read.contains(QStringLiteral("//list")));
        read.endGroup();
        QVERIFY(!read.contains(QStringLiteral("list")));
    }

    void mapWithEmptyKeyWritesTheOthers()
    {
        startWriter();
        const QString path = file(QStringLiteral("cfg/a.ini"));
        QVariantMap values;
        values.insert(QString(), QStringLiteral("dropped"));
        values.insert(QStringLiteral("/g/one"), QStringLiteral("1"));
        values.insert(QStringLiteral("/g/two"), QStringLiteral("二"));
        CommonFun::setConfigValuesAsync(path, values, 1);
        m_writer->drain();

        QCOMPARE(iniKeys(path), (QStringList{QStringLiteral("g/one"), QStringLiteral("g/two")}));
        QCOMPARE(iniValue(path, QStringLiteral("/g/two")).toString(), QStringLiteral("二"));
    }

    void emptyMapTouchesNoFile()
    {
        startWriter();
        const QString path = file(QStringLiteral("empty.ini"));
        CommonFun::setConfigValuesAsync(path, QVariantMap(), 1);
        CommonFun::setConfigValuesSync(path, QVariantMap(), 1);
        m_writer->drain();
        QVERIFY(!QFileInfo::exists(path));
    }

    void laterWriteToOneKeyWins_data()
    {
        QTest::addColumn<bool>("withWriter");
        QTest::newRow("queued") << true;
        QTest::newRow("before the writer exists") << false;
    }

    void laterWriteToOneKeyWins()
    {
        QFETCH(bool, withWriter);
        if (withWriter)
            startWriter();
        const QString path = file(QStringLiteral("two.ini"));
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k"), QStringLiteral("first"), 1);
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k"), QStringLiteral("second"), 1);
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/gone"), 1, 1);
        CommonFun::removeConfigKeyAsync(path, QStringLiteral("/g/gone"), 1);
        if (withWriter)
            m_writer->drain();
        // Without a writer nothing waits: the writes are already on disk.
        QCOMPARE(iniValue(path, QStringLiteral("/g/k")).toString(), QStringLiteral("second"));
        QVERIFY(!CommonFun::isConfigKeyExist(path, QStringLiteral("/g/gone")));
    }

    void syncWriteIsNotOvertakenByQueuedOnes()
    {
        startWriter();
        const QString path = file(QStringLiteral("order.ini"));
        for (int i = 0; i < 200; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k"), i, 1);
        QVariantMap last;
        last.insert(QStringLiteral("/g/k"), QStringLiteral("sync"));
        CommonFun::setConfigValuesSync(path, last, 1);
        QCOMPARE(iniValue(path, QStringLiteral("/g/k")).toString(), QStringLiteral("sync"));
        m_writer->drain();
        QCOMPARE(iniValue(path, QStringLiteral("/g/k")).toString(), QStringLiteral("sync"));
    }

    // 1,000 writes queued while the writer's thread is busy wait as one rewrite; a synchronous
    // write then takes them with its own values in one rewrite, without waiting for that thread,
    // and the queued rewrite finds nothing left to do.
    void queuedWritesCoalesceAndASyncWriteSupersedes()
    {
        startWriter();
        const QString path = file(QStringLiteral("coalesced.ini"));
        QSemaphore busy;
        QSemaphore returned;
        std::atomic<bool> released{false};
        QMetaObject::invokeMethod(m_writer, [&busy] { busy.acquire(); }, Qt::QueuedConnection);
        // Frees the writer's thread should the synchronous write wait for it after all.
        std::thread freer([&] {
            if (!returned.tryAcquire(1, TestWait::bound(20000))) {
                released = true;
                busy.release();
            }
        });
        for (int i = 0; i < 1000; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/queued/k%1").arg(i), i, 1);
        CommonFun::removeConfigKeyAsync(path, QStringLiteral("/queued/k999"), 1);
        CommonFun::setConfigValuesSync(path, {{QStringLiteral("/sync/k"), QStringLiteral("sync")}}, 1);
        const bool waitedForTheThread = released;
        returned.release();
        freer.join();
        if (!waitedForTheThread)
            busy.release();
        QVERIFY(!waitedForTheThread);
        QCOMPARE(iniKeys(path).size(), 1000);
        QVERIFY(!CommonFun::isConfigKeyExist(path, QStringLiteral("/queued/k999")));
        QCOMPARE(m_writer->rewrites(), quint64(1));
        m_writer->drain();
        QCOMPARE(m_writer->rewrites(), quint64(1));
    }

    void stoppingDrainsTheQueue_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("stop") << false;
        QTest::newRow("release") << true;
    }

    void stoppingDrainsTheQueue()
    {
        QFETCH(bool, release);
        startWriter();
        const QString path = file(QStringLiteral("drain.ini"));
        for (int i = 0; i < 100; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/g/k%1").arg(i), i, 1);
        if (release) {
            CommonFun::releaseModifyConfigFile();
            m_writer = nullptr;
            QCOMPARE(CommonFun::getModifyConfigFile(), nullptr);
            QCOMPARE(CModifyConfigFile::instance(), nullptr);
        } else {
            m_writer->stop();
            QVERIFY(m_writer->isStopped());
            m_writer->stop();
        }
        QCOMPARE(iniKeys(path).size(), 100);
        QCOMPARE(iniValue(path, QStringLiteral("/g/k99")).toInt(), 99);

        // Requests after the end are carried out at once, not dropped.
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/after"), QStringLiteral("x"), 1);
        QCOMPARE(iniValue(path, QStringLiteral("/g/after")).toString(), QStringLiteral("x"));
    }

    void nothingLostWhenTheProgramQuits()
    {
        const QString path = file(QStringLiteral("quit.ini"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kQuitChildVariable), path);
        // The child keeps its writer to the end, as the shell does.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(TestWait::scaled(120000)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(iniKeys(path).size(), kQuitChildWrites);
        QCOMPARE(iniValue(path, QStringLiteral("/burst/k%1").arg(kQuitChildWrites - 1)).toInt(),
                 kQuitChildWrites - 1);
    }

    void writeBeforeWriterIsSynchronous()
    {
        // A published context without a writer, then no context at all.
        const QString path = file(QStringLiteral("early/early.ini"));
        CommonFun::setConfigValueAsync(path, QStringLiteral("/g/a"), QStringLiteral("1"), 1);
        QCOMPARE(iniValue(path, QStringLiteral("/g/a")).toString(), QStringLiteral("1"));
        CommonFun::setGlobalData(nullptr);
        QVariantMap values;
        values.insert(QStringLiteral("/g/b"), 2);
        CommonFun::setConfigValuesAsync(path, values, 1);
        QCOMPARE(iniValue(path, QStringLiteral("/g/b")).toInt(), 2);
    }

    void otherStoreKindsGoToTheRegistryStandIn()
    {
        startWriter();
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Korvel\\IM");
        CommonFun::setConfigValueAsync(key, QStringLiteral("Probe"), QStringLiteral("v"), 2);
        m_writer->drain();
        QCOMPARE(CRegistryStore::value(key, QStringLiteral("Probe")).toString(), QStringLiteral("v"));
        QVERIFY(!QFileInfo::exists(key));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(key)));

        CommonFun::setThisVersion(QStringLiteral("3.2.1"));
        QCOMPARE(iniValue(CommonFun::getVersionIniPath(), QStringLiteral("ThisVersion/thisversion"))
                     .toString(),
                 QStringLiteral("3.2.1"));
        QCOMPARE(CRegistryStore::value(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel\\IM"),
                                       QStringLiteral("ThisVersion"))
                     .toString(),
                 QStringLiteral("3.2.1"));
    }

    void language_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh-TW") << int(QLocale::Chinese) << int(QLocale::Taiwan) << "zh_TW";
        QTest::newRow("zh-HK") << int(QLocale::Chinese) << int(QLocale::HongKong) << "zh_TW";
        QTest::newRow("zh-CN") << int(QLocale::Chinese) << int(QLocale::China) << "zh_CN";
        QTest::newRow("en-US") << int(QLocale::English) << int(QLocale::UnitedStates) << "zh_CN";
        QTest::newRow("en-TW") << int(QLocale::English) << int(QLocale::Taiwan) << "zh_CN";
    }

    void language()
    {
        QFETCH(int, language);
        QFETCH(int, country);
        QFETCH(QString, expected);
        QCOMPARE(CommonFun::languageFromLocale(language, country), expected);
    }

    void languageFromFile()
    {
        const QLocale system = QLocale::system();
        QCOMPARE(CommonFun::getLanguage(),
                 CommonFun::languageFromLocale(system.language(), system.country()));
        CommonFun::setConfigValueAsync(CommonFun::getIMInfoIniPath(),
                                       QStringLiteral("/languageSetting/language"),
                                       QStringLiteral("en"), 1);
        QCOMPARE(CommonFun::getLanguage(), QStringLiteral("en"));
    }

    void migration_data()
    {
        QTest::addColumn<QVariantMap>("old");
        QTest::addColumn<QVariantMap>("expected");

        QVariantMap room;
        room.insert(QStringLiteral("RoomMsgSet/") + longJid(QStringLiteral("100")), 2);
        QTest::newRow("room setting")
            << room << QVariantMap{{QStringLiteral("RoomMsgSet/100@c.im"), 2}};

        QVariantMap dialogs;
        dialogs.insert(QStringLiteral("DialogOpen/open"),
                       QStringList{longJid(QStringLiteral("200")), longJid(QStringLiteral("100"))});
        QTest::newRow("open dialogs")
            << dialogs
            << QVariantMap{{QStringLiteral("DialogOpen/open"),
                            QStringList{QStringLiteral("200@c.im"), QStringLiteral("100@c.im")}}};

        QVariantMap plain;
        plain.insert(QStringLiteral("msgSetting/SaveToRoot"), QStringLiteral("1"));
        plain.insert(QStringLiteral("other/nested/key"), QStringLiteral("conference.x"));
        plain.insert(QStringLiteral("RoomMsgSet/sub/") + longJid(QStringLiteral("7")), 5);
        QTest::newRow("plain groups and nested keys")
            << plain
            << QVariantMap{{QStringLiteral("msgSetting/SaveToRoot"), QStringLiteral("1")},
                           {QStringLiteral("other/nested/key"), QStringLiteral("conference.x")},
                           {QStringLiteral("RoomMsgSet/sub/7@c.im"), 5}};

        QTest::newRow("no groups") << QVariantMap{{QStringLiteral("lonely"), QStringLiteral("1")}}
                                   << QVariantMap();
    }

    void migration()
    {
        QFETCH(QVariantMap, old);
        QFETCH(QVariantMap, expected);
        startWriter();
        const QString oldPath = file(QStringLiteral("IMInfo.ini"));
        const QString newPath = file(QStringLiteral("newIMInfo.ini"));
        writeOldIni(oldPath, old);

        CommonFun::loadRoomMsgSetting(oldPath, newPath);
        m_writer->drain();

        if (expected.isEmpty()) {
            QVERIFY(!QFileInfo::exists(newPath));
            return;
        }
        QStringList expectedKeys = expected.keys();
        expectedKeys.sort();
        QCOMPARE(iniKeys(newPath), expectedKeys);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant value = iniValue(newPath, it.key());
            if (it.value().type() == QVariant::Int)
                QCOMPARE(value.toInt(), it.value().toInt());
            else if (it.value().type() == QVariant::StringList)
                QCOMPARE(value.toStringList(), it.value().toStringList());
            else
                QCOMPARE(value.toString(), it.value().toString());
        }
    }

    void seeding_data()
    {
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<QString>("saveToRoot");
        QTest::addColumn<bool>("seeded");
        QTest::newRow("first start") << false << false << "0" << true;
        QTest::newRow("migrated value wins over the seed") << true << false << "1" << true;
        QTest::newRow("existing file left alone") << true << true << "9" << false;
    }

    void seeding()
    {
        QFETCH(bool, oldFile);
        QFETCH(bool, newFile);
        QFETCH(QString, saveToRoot);
        QFETCH(bool, seeded);
        startWriter();
        const QString newPath = CommonFun::getIMInfoIniPath();
        if (oldFile) {
            QVERIFY(CommonFun::makePath(CommonFun::getAppDataDir()));
            writeOldIni(CommonFun::getAppDataDir() + QStringLiteral("/IMInfo.ini"),
                        {{QStringLiteral("msgSetting/SaveToRoot"), QStringLiteral("1")},
                         {QStringLiteral("RoomMsgSet/") + longJid(QStringLiteral("1")), 3}});
        }
        if (newFile) {
            QVariantMap existing;
            existing.insert(QStringLiteral("/msgSetting/SaveToRoot"), QStringLiteral("9"));
            CModifyConfigFile::writeValues(newPath, existing, 1);
        }

        CommonFun::seedMachineSettings();
        m_writer->drain();

        QCOMPARE(iniValue(newPath, QStringLiteral("/msgSetting/SaveToRoot")).toString(), saveToRoot);
        QCOMPARE(iniValue(newPath, QStringLiteral("/msgSetting/msgfilepath")).toString(),
                 seeded ? CommonFun::getFilesRootDir() : QString());
        QCOMPARE(iniValue(newPath, QStringLiteral("/msgSetting/MaxTransferFileNum")).toString(),
                 seeded ? QStringLiteral("5") : QString());
        QCOMPARE(CommonFun::isConfigKeyExist(newPath, QStringLiteral("RoomMsgSet/1@c.im")),
                 oldFile && !newFile);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kQuitChildVariable))
        return runQuitChild(argc, argv);
    if (qEnvironmentVariableIsSet(kHolderVariable))
        return runHolderChild(argc, argv);
    if (qEnvironmentVariableIsSet(kPidOneVariable))
        return runPidOneChild(argc, argv);
    if (qEnvironmentVariableIsSet(kCutCopyVariable))
        return runCutCopyChild(argc, argv);
    if (qEnvironmentVariableIsSet(kNamespaceWriterVariable))
        return runNamespaceWriter(argc, argv);
    QCoreApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
