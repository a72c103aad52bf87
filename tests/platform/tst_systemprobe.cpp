/*
 * Checks what SystemProbe reports about the system, processes, memory, disks, network, GBK text
 * and opened links against independent readings or fixed expectations. Process figures are
 * compared with /proc, which the helpers at the top read themselves, so a mistake in the probe
 * cannot hide in a shared parser. The choice of a MAC or IPv4 address is tested on made-up
 * interface lists from the _data slots, while other slots ask the real machine. Link tests
 * register the test object as Qt's URL handler and collect the calls in one shared list, cleared
 * before each use.
 */
#include "platform/system/SystemProbe.h"

#include "BusyProcessor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <ucontext.h>
#include <unistd.h>

using SystemProbe::InterfaceInfo;

// QTest::addColumn and QFETCH carry row values by metatype, so the list type has to be declared
// before the address tests can use it as a column.
Q_DECLARE_METATYPE(QVector<InterfaceInfo>)

namespace {

// An unreadable file gives an empty array, the same as an empty file; callers then end up with
// their own "not found" value, such as -1 in procNumber.
QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Key:  123 kB" of a /proc text, read independently of the code under test.
qint64 procNumber(const QString& path, const char* key)
{
    for (const QByteArray& line : readProc(path).split('\n')) {
        // The key includes its colon, so a longer key with the same beginning does not match.
        // "VmRSS:   5120 kB" is cut to "5120 kB" and gives 5120; a text without the key falls
        // through to -1.
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// utime + stime of /proc/self/stat, in nanoseconds.
qint64 ownCpuNs()
{
    // The program name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from behind the last ')'. The first one is then the state, field 3 of the line,
    // which puts utime (14) at index 11 and stime (15) at index 12.
    const QByteArray stat = readProc(QStringLiteral("/proc/self/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // With 100 ticks a second one tick is 10,000,000 ns, so 7 ticks give 70,000,000. The result
    // moves in whole ticks.
    return ticks * (1000000000LL / sysconf(_SC_CLK_TCK));
}

// By default this describes an interface fit to be chosen: valid, up and not loopback. A row then
// spoils one property at a time, so a skipped interface shows which property the rule looked at.
InterfaceInfo iface(const QString& name, const QString& mac, bool loopback = false,
                    const QStringList& ipv4 = {}, bool flagsOk = true)
{
    InterfaceInfo info;
    info.name = name;
    info.hardwareAddress = mac;
    info.valid = true;
    info.loopback = loopback;
    // One switch sets all four flags, so flagsOk = false stands for an interface that is down in
    // every respect; no row tells the flags apart.
    info.up = info.running = info.canBroadcast = info.canMulticast = flagsOk;
    info.ipv4Addresses = ipv4;
    return info;
}

} // namespace

// QtTest runs the private slots as tests and calls a slot's _data twin first to fill its rows. One
// object serves all of them, so members keep their contents from test to test.
class TestSystemProbe : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name, so it must remain a slot taking a QUrl. It is public
    // because QtTest would take a private slot for a test.
    void recordUrl(const QUrl& url) { m_opened.append(url); }

private:
    // Shared by openLinkSchemes and openLocalFile; both clear it after registering their handlers
    // and before the call they check.
    QList<QUrl> m_opened;

private slots:
    void osText()
    {
        QVERIFY(!SystemProbe::osName().trimmed().isEmpty());
        QVERIFY(SystemProbe::osBitness() == 32 || SystemProbe::osBitness() == 64);
    }

    void cpuTimeMatchesProc()
    {
        // Burn a little so the figure is not trivially 0.
        volatile quint64 sink = 0;
        // The loop ends on CPU time spent, not on elapsed time, so a loaded machine makes it
        // longer but not weaker: 50 ms is five ticks at 100 ticks a second. The volatile sink
        // keeps the compiler from dropping the work.
        const qint64 start = ownCpuNs();
        while (ownCpuNs() - start < 50000000LL)
            for (int i = 0; i < 100000; ++i)
                sink = sink + i;
        // CPU time never falls, so a reading taken between two others must lie between them. There
        // is no tolerance: a probe that counted finer than whole ticks could exceed the rounded
        // figure read after it.
        const qint64 before = ownCpuNs();
        const qint64 probed = SystemProbe::processCpuTimeNs(SystemProbe::currentProcessId());
        const qint64 after = ownCpuNs();
        QVERIFY(before > 0);
        QVERIFY2(before <= probed && probed <= after,
                 qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before).arg(probed).arg(after)));
        QVERIFY(SystemProbe::processorCount() >= 1);
    }

    // A program that shares one processor with two others that never rest spends about two
    // thirds of its time waiting for it: more waiting than running, whatever the machine's load.
    void runQueueWaitOfABusyProcessor()
    {
        BusyProcessor processor(2);
        QVERIFY(processor.busy());
        QProcess waiting;
        // taskset replaces itself with the program it starts, so the process id below is the
        // shell's own. The loop uses shell built-ins alone and starts no child that would take the
        // CPU time elsewhere.
        waiting.start(QStringLiteral("taskset"),
                      processor.pinned({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")}));
        QVERIFY(waiting.waitForStarted(TestWait::bound(1000)));
        const qint64 pid = waiting.processId();
        // At one third of the processor, 500 ms of waiting comes with about 250 ms of running, so
        // the condition needs roughly 750 ms. That leaves a wide gap for the comparison below.
        QTRY_VERIFY_WITH_TIMEOUT(SystemProbe::processRunQueueWaitNs(pid) > 500000000LL, TestWait::bound(1500));
        // Both figures are read while the program still lives; once it is killed and waited for,
        // its /proc entry is gone and there is nothing left to compare.
        const qint64 running = SystemProbe::processCpuTimeNs(pid);
        const qint64 queued = SystemProbe::processRunQueueWaitNs(pid);
        waiting.kill();
        waiting.waitForFinished(TestWait::bound(1000));
        QVERIFY2(queued > running, qPrintable(QStringLiteral("%1 > %2").arg(queued).arg(running)));
        // Only tells a real figure from the -1 of an unreadable process; this test may well have
        // waited very little itself.
        QVERIFY(SystemProbe::processRunQueueWaitNs(SystemProbe::currentProcessId()) >= 0);
    }

    // A program whose helper thread waits for the busy processor while its main thread sleeps:
    // only the main thread's wait counts, or a hung main thread looks merely slow.
    void runQueueWaitIsTheMainThreads()
    {
        BusyProcessor processor(2);
        QVERIFY(processor.busy());
        QProcess program;
        // The detached helper spins while the main thread sleeps for 1000 seconds, far longer than
        // the test, which kills the program when it has its figures.
        program.start(QStringLiteral("taskset"),
                      processor.pinned({QStringLiteral("perl"), QStringLiteral("-Mthreads"), QStringLiteral("-e"),
                                        QStringLiteral("threads->create(sub { 1 while 1 })->detach; sleep 1000")}));
        QVERIFY(program.waitForStarted(TestWait::bound(1000)));
        const qint64 pid = program.processId();
        // Every thread's wait, read independently of the code under test.
        const auto allThreads = [pid] {
            // Each thread has a directory under task, and the second number of its schedstat is
            // the time it waited to run, in nanoseconds. A thread that ends between listing and
            // reading adds 0.
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
            qint64 sum = 0;
            for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                sum += readProc(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat")).split(' ').value(1).toLongLong();
            return sum;
        };
        // The helper runs and the main thread has gone to sleep.
        const auto mainState = [pid] {
            // The main thread's id equals the process id, so arg() fills both places with the same
            // number. The one character kept after the last ')' is the thread's state.
            const QByteArray stat = readProc(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
            return stat.mid(stat.lastIndexOf(')') + 2, 1);
        };
        // Two entries are the main thread and its helper, and "S" is a sleeping thread. Measuring
        // before this point would count the main thread's own wait while perl was still loading.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                         .size() == 2
                                     && mainState() == "S",
                                 TestWait::bound(1500));
        // Starting values are subtracted later because the main thread has already queued for the
        // busy processor during start-up; the total since start would not show who is waiting now.
        const qint64 mainBefore = SystemProbe::processRunQueueWaitNs(pid);
        const qint64 allBefore = allThreads();
        QVERIFY(mainBefore >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(allThreads() - allBefore > 500000000LL, TestWait::bound(3000));
        const qint64 mainGrown = SystemProbe::processRunQueueWaitNs(pid) - mainBefore;
        const qint64 allGrown = allThreads() - allBefore;
        program.kill();
        program.waitForFinished(TestWait::bound(1000));
        // If the helper has waited 500,000,000 ns, the main thread must have gained less than
        // 50,000,000. A probe that added up the threads would report nearly the whole growth and
        // fail here.
        QVERIFY2(mainGrown >= 0 && mainGrown < allGrown / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(mainGrown).arg(allGrown)));
    }

    void memoryMatchesProc()
    {
        // The two readings are taken at different moments, so they may differ by 5 percent, but by
        // at least 2048 KiB: at 30,000 KiB the limit is 2048, at 60,000 it is 3000. Total memory
        // does not move and must match exactly.
        const qint64 rss = procNumber(QStringLiteral("/proc/self/status"), "VmRSS:");
        const qint64 probed = SystemProbe::processResidentKiB(SystemProbe::currentProcessId());
        QVERIFY(rss > 0);
        QVERIFY2(qAbs(probed - rss) <= qMax<qint64>(2048, rss / 20),
                 qPrintable(QStringLiteral("%1 vs %2").arg(probed).arg(rss)));
        QCOMPARE(SystemProbe::totalMemoryKiB(), procNumber(QStringLiteral("/proc/meminfo"), "MemTotal:"));
    }

    void unreadableProcess_data()
    {
        QTest::addColumn<qint64>("pid");
        // The kernel hands out process ids below pid_max, so one above it cannot belong to a
        // running process, whatever the machine is doing.
        const qint64 pidMax = readProc(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong();
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-7);
        QTest::newRow("above pid_max") << pidMax + 1;
    }

    void unreadableProcess()
    {
        QFETCH(qint64, pid);
        // All three probes answer -1 here, which keeps "cannot tell" apart from a process that
        // really used 0.
        QCOMPARE(SystemProbe::processCpuTimeNs(pid), qint64(-1));
        QCOMPARE(SystemProbe::processResidentKiB(pid), qint64(-1));
        QCOMPARE(SystemProbe::processRunQueueWaitNs(pid), qint64(-1));
    }

    void processListHoldsThisTest()
    {
        const QList<SystemProbe::ProcessEntry> list = SystemProbe::processList();
        QVERIFY(list.size() > 1);
        const qint64 self = QCoreApplication::applicationPid();
        auto it = std::find_if(list.cbegin(), list.cend(),
                               [self](const SystemProbe::ProcessEntry& e) { return e.pid == self; });
        // Must come before the iterator is used: a failed QVERIFY leaves the test, so the end
        // iterator is not dereferenced below.
        QVERIFY(it != list.cend());
        // Ties the test to the name its program is built under. The name has 15 characters, so it
        // also fits whole into the kernel's 15-character command name.
        QCOMPARE(it->name, QStringLiteral("tst_systemprobe"));
        QCOMPARE(it->programPath, QCoreApplication::applicationFilePath());
    }

    void diskFree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("known");
        QTest::newRow("temp dir") << QDir::tempPath() << true;
        // A path may name a file rather than a directory. /proc has no free blocks to offer, so
        // diskFree accepts 0 for this row, while the temp dir must report more than 0.
        QTest::newRow("file in /proc") << QStringLiteral("/proc/self/status") << true;
        QTest::newRow("missing") << QDir::tempPath() + QStringLiteral("/no/such/place") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void diskFree()
    {
        QFETCH(QString, path);
        QFETCH(bool, known);
        const qint64 bytes = SystemProbe::diskFreeBytes(path);
        if (known && path == QDir::tempPath())
            QVERIFY(bytes > 0);
        else if (known)
            QVERIFY(bytes >= 0);
        else
            QCOMPARE(bytes, qint64(-1));
    }

    void desktopUnknownOffscreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("runs on the offscreen platform");
        // Each answer has its own way to say "unknown": -1, Answer::Unknown or window id 0.
        // Without a real desktop none of them may look like a measured value, such as 0 ms idle.
        QCOMPARE(SystemProbe::idleMilliseconds(), qint64(-1));
        QVERIFY(SystemProbe::fullScreenAppRunning() == SystemProbe::Answer::Unknown);
        QCOMPARE(SystemProbe::findWindowByTitle(QStringLiteral("anything")), WId(0));
        QCOMPARE(SystemProbe::findProcessMainWindow(1), WId(0));
    }

    // Run by hand under Xvfb with QT_QPA_PLATFORM=xcb.
    void desktopOnX11()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        // The 1 is the library's major version, so this looks for libXss.so.1 and not for the
        // unversioned name that comes with development packages.
        if (!QLibrary(QStringLiteral("Xss"), 1).load())
            QSKIP("libXss is not installed");
        QVERIFY(SystemProbe::idleMilliseconds() >= 0);
        // A bare X server has no window manager to name the active window.
        const SystemProbe::Answer answer = SystemProbe::fullScreenAppRunning();
        QVERIFY(answer == SystemProbe::Answer::Unknown || answer == SystemProbe::Answer::No);
    }

    void macAddressRule_data()
    {
        QTest::addColumn<QVector<InterfaceInfo>>("interfaces");
        QTest::addColumn<QString>("expected");
        const QString eth = QStringLiteral("52:54:00:12:34:56");
        // Everything but the valid flag is in order, including the address, so only that flag can
        // be the reason for skipping it in its row.
        InterfaceInfo invalid = iface(QStringLiteral("eth9"), QStringLiteral("aa:bb:cc:dd:ee:ff"));
        invalid.valid = false;
        QTest::newRow("loopback first is skipped")
            << QVector<InterfaceInfo>{iface(QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true),
                                      iface(QStringLiteral("eth0"), eth)}
            << eth;
        // The address is not zero here, so the loopback flag itself must exclude the interface;
        // the row above would also pass with a mere test for zeros.
        QTest::newRow("loopback with an address is skipped")
            << QVector<InterfaceInfo>{iface(QStringLiteral("lo"), QStringLiteral("02:00:00:00:00:01"), true),
                                      iface(QStringLiteral("eth0"), eth)}
            << eth;
        // The zeros are written with dashes, so comparing with the colon spelling alone would let
        // tun0 through.
        QTest::newRow("all-zero and empty are skipped")
            << QVector<InterfaceInfo>{iface(QStringLiteral("tun0"), QStringLiteral("00-00-00-00-00-00")),
                                      iface(QStringLiteral("wg0"), QString()),
                                      iface(QStringLiteral("eth0"), eth)}
            << eth;
        QTest::newRow("invalid and unnamed are skipped")
            << QVector<InterfaceInfo>{invalid, iface(QString(), QStringLiteral("aa:aa:aa:aa:aa:aa")),
                                      iface(QStringLiteral("eth0"), eth)}
            << eth;
        // Both interfaces qualify and differ in address, so the order of the list decides.
        QTest::newRow("first one wins")
            << QVector<InterfaceInfo>{iface(QStringLiteral("eth0"), eth),
                                      iface(QStringLiteral("eth1"), QStringLiteral("aa:bb:cc:dd:ee:ff"))}
            << eth;
        QTest::newRow("only loopback")
            << QVector<InterfaceInfo>{iface(QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true)}
            << QString();
        QTest::newRow("none") << QVector<InterfaceInfo>() << QString();
    }

    void macAddressRule()
    {
        QFETCH(QVector<InterfaceInfo>, interfaces);
        QFETCH(QString, expected);
        QCOMPARE(SystemProbe::chooseMacAddress(interfaces), expected);
    }

    void macAddressOfThisMachine()
    {
        const QString mac = SystemProbe::macAddress();
        // A machine with loopback alone, such as a closed-off container, has no address to offer,
        // and an empty answer is then right.
        if (mac.isEmpty())
            return;
        QVERIFY(mac != QStringLiteral("00:00:00:00:00:00"));
        bool found = false;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            // Several interfaces can share one address, for example a bridge and its port, so the
            // search goes on after a match and checks each of them for loopback.
            if (i.hardwareAddress() == mac) {
                found = true;
                QVERIFY(!i.flags().testFlag(QNetworkInterface::IsLoopBack));
            }
        }
        QVERIFY(found);
    }

    void localIpv4Rule_data()
    {
        QTest::addColumn<QVector<InterfaceInfo>>("interfaces");
        QTest::addColumn<QString>("expected");
        const QStringList loIp{QStringLiteral("127.0.0.1")};
        // The second address shows that the first of an interface's list is returned. Hardware
        // addresses stay empty in these rows, so they play no part in the choice.
        const QStringList ethIp{QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
        QTest::newRow("only loopback")
            << QVector<InterfaceInfo>{iface(QStringLiteral("lo"), QString(), true, loIp)} << QString();
        QTest::newRow("first address of the first fit")
            << QVector<InterfaceInfo>{iface(QStringLiteral("lo"), QString(), true, loIp),
                                      iface(QStringLiteral("eth0"), QString(), false, ethIp)}
            << QStringLiteral("192.168.1.20");
        // eth0 has usable addresses and comes first; only its flags are off, so the answer has to
        // come from eth1.
        QTest::newRow("down interface is skipped")
            << QVector<InterfaceInfo>{iface(QStringLiteral("eth0"), QString(), false, ethIp, false),
                                      iface(QStringLiteral("eth1"), QString(), false, {QStringLiteral("172.16.0.9")})}
            << QStringLiteral("172.16.0.9");
        // An interface that is up but has no IPv4 address must not end the search with an empty
        // answer.
        QTest::newRow("interface without IPv4 is passed over")
            << QVector<InterfaceInfo>{iface(QStringLiteral("eth0"), QString(), false, {}),
                                      iface(QStringLiteral("eth1"), QString(), false, ethIp)}
            << QStringLiteral("192.168.1.20");
    }

    void localIpv4Rule()
    {
        QFETCH(QVector<InterfaceInfo>, interfaces);
        QFETCH(QString, expected);
        QCOMPARE(SystemProbe::chooseLocalIpv4Address(interfaces), expected);
    }

    void gbkRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::newRow("ascii") << QStringLiteral("plain text 123") << QByteArray("plain text 123");
        // GBK takes two bytes for each of these characters, D6 D0 and CE C4, while ASCII stays at
        // one byte, as the mixed row shows.
        QTest::newRow("chinese") << QStringLiteral("中文") << QByteArray("\xD6\xD0\xCE\xC4");
        QTest::newRow("mixed") << QStringLiteral("拼音 a1") << QByteArray("\xC6\xB4\xD2\xF4 a1");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void gbkRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        QCOMPARE(SystemProbe::toGbk(text), gbk);
        QCOMPARE(SystemProbe::fromGbk(gbk), text);
    }

    void gbkStopsAtWhatItCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        // The emoji has no place in GBK, and encoding ends there: neither a substitute nor the
        // following "cd" may appear. The literal is split because "\x80cd" would be read as one
        // long hex escape.
        QTest::newRow("emoji") << QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd") << QByteArray("ab");
        QTest::newRow("lone surrogate") << QString(QStringLiteral("中") + QChar(0xD800) + QStringLiteral("x"))
                                        << QByteArray("\xD6\xD0");
        // The character is part of the text and not its end, yet encoding stops at it and drops
        // "cd".
        QTest::newRow("zero character") << QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))
                                        << QByteArray("ab");
    }

    void gbkStopsAtWhatItCannotHold()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        QCOMPARE(SystemProbe::toGbk(text), gbk);
    }

    void gbkDecodeStops_data()
    {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("text");
        // 0x81 opens a two-byte character, but 0x20 cannot complete one, so only "a" is left and
        // the later "b" is lost too. The literal is split because b is a hex digit.
        QTest::newRow("bad trail byte") << QByteArray("a\x81\x20" "b", 4) << QStringLiteral("a");
        QTest::newRow("cut lead byte") << QByteArray("\xD6\xD0\xCE") << QStringLiteral("中");
        // The length is given because QByteArray would otherwise measure up to the zero byte and
        // leave out the part that must not be decoded.
        QTest::newRow("zero byte") << QByteArray("\xD6\xD0\0\xCE\xC4", 5) << QStringLiteral("中");
    }

    void gbkDecodeStops()
    {
        QFETCH(QByteArray, gbk);
        QFETCH(QString, text);
        QCOMPARE(SystemProbe::fromGbk(gbk), text);
    }

    void openLinkSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://example.test/a?b=1") << true;
        QTest::newRow("http") << QStringLiteral("http://example.test/") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:a@example.test") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.test/x") << false;
        QTest::newRow("http without host") << QStringLiteral("http:///path") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void openLinkSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                  QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("javascript")};
        // The refused schemes get a handler as well, so a link that is passed on by mistake shows
        // up in m_opened instead of starting a program on the desktop.
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "recordUrl");
        m_opened.clear();
        const bool result = SystemProbe::openLink(QUrl(url));
        // Handlers are removed before the checks, since a failing QCOMPARE leaves the function and
        // would keep them registered for later tests.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(result, opened);
        // The return value alone could be wrong in either direction, so the number of links that
        // really reached the desktop must agree with it.
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_opened.first(), QUrl(url));
    }

    void openLocalFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("note.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough, as the test is about the path existing.
        file.close();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordUrl");
        m_opened.clear();
        QVERIFY(SystemProbe::openLocalFile(path));
        QVERIFY(!SystemProbe::openLocalFile(dir.filePath(QStringLiteral("missing.txt"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Exactly one entry: the existing file arrived as a file URL, and the missing one was
        // refused before it reached the handler.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void crashAddresses()
    {
        // Without a context the answer is false, and the null output pointers must not be written
        // to.
        QVERIFY(!SystemProbe::crashAddresses(nullptr, nullptr, nullptr));
#if defined(__x86_64__)
        ucontext_t context{};
        // The two values are made up and differ, so swapped registers would show: the instruction
        // pointer must come back as pc and the base pointer as frame. These register names exist
        // on x86-64 alone.
        context.uc_mcontext.gregs[REG_RIP] = 0x401000;
        context.uc_mcontext.gregs[REG_RBP] = 0x7ffc0010;
        quint64 pc = 0;
        quint64 frame = 0;
        QVERIFY(SystemProbe::crashAddresses(&context, &pc, &frame));
        QCOMPARE(pc, quint64(0x401000));
        QCOMPARE(frame, quint64(0x7ffc0010));
#endif
    }
};

// Creates the application object that the platform name checks and the URL handlers rely on, then
// runs the slots.
QTEST_MAIN(TestSystemProbe)
#include "tst_systemprobe.moc"
