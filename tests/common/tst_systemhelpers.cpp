/*
 * Compares the process, disk, window, mail and encoding helpers of CommonFun with figures obtained
 * another way: /proc, known widget geometry or literal expected values. Qt Test calls the private
 * slots in declaration order and feeds a slot from its _data partner where one exists. That order
 * matters, because the CPU helpers keep a sample between calls and their first answer differs from
 * later ones. The context pointer, URL handlers and URL overrides are process-wide, so the tests
 * that change them put them back before they end. The run needs Linux and Qt's offscreen platform.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/MyRubberBand.h"
#include "constants/CUrlConfig.h"

#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

#include <ucontext.h>
#include <unistd.h>

namespace {

// An unreadable path gives an empty array, the same as an empty file, so callers have to cope with
// text that has no lines or fields.
QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the first line starting with the key and returns its first number, or -1 if no line
// matches. With "VmRSS:" the line "VmRSS:   5120 kB" is cut to "5120 kB" and gives 5120, so the
// result is in the unit of the file.
qint64 procNumber(const QString& path, const char* key)
{
    for (const QByteArray& line : readProc(path).split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// utime + stime of a process from /proc, in nanoseconds.
qint64 cpuNsOf(qint64 pid)
{
    // The process must exist: an empty read leaves one field, and the indexes below would be out
    // of range.
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    // The second field is the program name in parentheses, which may itself hold blanks and
    // parentheses. Cutting after the last ')' and its blank makes index 0 the third field of the
    // file, so utime (field 14) is at 11 and stime (field 15) at 12.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    // With 100 ticks per second a tick is worth 10,000,000 ns, so the result moves in steps of 10
    // ms.
    return ticks * (1000000000LL / sysconf(_SC_CLK_TCK));
}

// Spins until /proc shows this process has used another `ns` of CPU time.
void burnCpu(qint64 ns)
{
    // The volatile variable keeps the compiler from removing a loop whose result nobody uses.
    volatile quint64 sink = 0;
    const qint64 pid = QCoreApplication::applicationPid();
    const qint64 start = cpuNsOf(pid);
    // The loop waits for CPU time rather than wall time, so a busy machine makes it last longer
    // but does not shrink the load to be measured.
    while (cpuNsOf(pid) - start < ns)
        for (int i = 0; i < 200000; ++i)
            sink = sink + i;
}

} // namespace

class TestSystemHelpers : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by its name, given as a string to setUrlHandler, so it must stay
    // a slot with a single QUrl parameter.
    void recordUrl(const QUrl& url) { m_opened.append(url); }

private:
    // URLs caught by recordUrl. The object lives through the whole run, so each mail test clears
    // the list before it sends.
    QList<QUrl> m_opened;

    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    // Plugins may make and parent an instance; its meta-object names the class.
    void helperClassIsAQObject()
    {
        // The parent owns the helper and deletes it at the end of the scope, so the raw pointer
        // needs no delete.
        QObject parent;
        auto* helper = new CommonFun(&parent);
        QCOMPARE(helper->parent(), &parent);
        QCOMPARE(QByteArray(helper->metaObject()->className()), QByteArray("CommonFun"));
        // Casting from the base pointer makes the meta-object decide the result, not the static
        // type.
        QVERIFY(qobject_cast<CommonFun*>(static_cast<QObject*>(helper)));
        QCOMPARE(CommonFun().parent(), static_cast<QObject*>(nullptr));
    }

    // Runs first: the process's first CPU reading has no interval behind it.
    void processCpuUsageOfTheInterval()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        const int processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
        QElapsedTimer wall;
        // The reference reading and the clock start right before the helper takes its first
        // sample, so both measure nearly the same interval.
        const qint64 cpuBefore = cpuNsOf(pid);
        wall.start();
        QCOMPARE(CommonFun::getProcessCpuUsage(), 0);

        burnCpu(300000000LL);

        const int usage = CommonFun::getProcessCpuUsage();
        const qint64 elapsed = wall.nsecsElapsed();
        const qint64 cpuAfter = cpuNsOf(pid);
        // The helper's percentage refers to the whole machine. One thread busy for 300 ms of CPU
        // in 300 ms of wall time on 4 processors gives 100 * 0.3 / 4 / 0.3 = 25.
        const double expected = 100.0 * double(cpuAfter - cpuBefore) / processors / double(elapsed);
        // Three points of tolerance cover the whole-number result, the 10 ms steps of /proc and
        // the slightly different start and end of the two intervals.
        QVERIFY2(usage > 0 && qAbs(usage - expected) <= 3.0,
                 qPrintable(QStringLiteral("usage %1, /proc says %2").arg(usage).arg(expected)));
    }

    void cpuUsageOfUnreadableProcess_data()
    {
        QTest::addColumn<int>("pid");
        // Linux hands out process ids below pid_max, so pid_max + 1 cannot belong to a running
        // process.
        const int pidMax = readProc(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toInt();
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
        QTest::newRow("no such process") << pidMax + 1;
    }

    void cpuUsageOfUnreadableProcess()
    {
        QFETCH(int, pid);
        // A readable process also answers -1 the first time, as the next test shows. It takes the
        // second call to prove that a failed reading left no sample behind.
        QCOMPARE(CommonFun::getCpuUsageOfProcess(pid), -1);
        QCOMPARE(CommonFun::getCpuUsageOfProcess(pid), -1);
    }

    void cpuUsageOfProcess()
    {
        const int pid = static_cast<int>(QCoreApplication::applicationPid());
        // The first reading gives -1 here, while getProcessCpuUsage starts with 0. This holds as
        // long as no earlier test asks for this process id.
        QCOMPARE(CommonFun::getCpuUsageOfProcess(pid), -1);
        burnCpu(200000000LL);
        const int usage = CommonFun::getCpuUsageOfProcess(pid);
        QVERIFY2(usage > 0 && usage <= 100, qPrintable(QString::number(usage)));
        // Its own sample: the other reading keeps its interval.
        QVERIFY(CommonFun::getProcessCpuUsage() > 0);
    }

    void memoryFiguresMatchProc()
    {
        const qint64 rss = procNumber(QStringLiteral("/proc/self/status"), "VmRSS:");
        const qint64 probed = CommonFun::getProcessMemory();
        QVERIFY(rss > 0);
        // Memory use can change between the two readings, so the larger of 2048 kB and 5 percent
        // is allowed. At 20000 kB the limit is 2048, at 100000 kB it is 5000.
        QVERIFY2(qAbs(probed - rss) <= qMax<qint64>(2048, rss / 20),
                 qPrintable(QStringLiteral("%1 vs %2").arg(probed).arg(rss)));
        // The helper reports the machine's total memory in kB, not the free part, so an exact
        // comparison is possible.
        QCOMPARE(CommonFun::getMemoryStatus(), procNumber(QStringLiteral("/proc/meminfo"), "MemTotal:"));
    }

    void diskFreeMegabytes()
    {
        QVERIFY(CommonFun::getDiskFreeMegabytes(QDir::tempPath()) > 0);
        // A path that does not exist gives the constant 20000 rather than zero or a negative error
        // value.
        QCOMPARE(CommonFun::getDiskFreeMegabytes(QDir::tempPath() + QStringLiteral("/no/such/dir")),
                 qint64(20000));
    }

    void systemVersion()
    {
        const QString version = CommonFun::getSystemVersion();
        // The text must start with a visible character and end in a blank and the word size, as
        // "Linux 64bit" does.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\S.* (32|64)bit$")).match(version).hasMatch(),
                 qPrintable(version));
        QVERIFY(CommonFun::isVistaOrLater());
        QVERIFY(!CommonFun::isWindowsServer());
    }

    void desktopProbesOffscreen()
    {
        // Checked first because the two answers below depend on it: a real desktop has its own
        // idle time and may well show a full-screen window.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QCOMPARE(CommonFun::getIdleTime(), 0);
        QVERIFY(!CommonFun::isFullScreenAppRunning());
    }

    void macAddressFillsTheContext()
    {
        // Without a context the getter has nowhere to keep an address and returns an empty string.
        CommonFun::setGlobalData(nullptr);
        QCOMPARE(CommonFun::getMacAddress(), QString());

        const QString queried = CommonFun::queryMacAddress();
        // All zeros is the hardware address of the loopback interface, which must not be picked.
        // An empty result, from a machine with no other interface, passes.
        QVERIFY(queried != QStringLiteral("00:00:00:00:00:00"));
        CGlobalData context;
        CommonFun::setGlobalData(&context);
        QCOMPARE(CommonFun::getMacAddress(), queried);
        QCOMPARE(context.getMacAddress(), queried);
        // The context is a local object, so the shared pointer has to be cleared before it goes
        // out of scope.
        CommonFun::setGlobalData(nullptr);
    }

    void localIpAddress()
    {
        const QString ip = CommonFun::getLocalIpAddress();
        // A machine without a network may have no address to report, so an empty answer is
        // accepted.
        if (ip.isEmpty())
            return;
        QHostAddress address;
        QVERIFY(address.setAddress(ip));
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
    }

    // The rows encode the rule that at least 10 pixels of the window stay in view. For 300x200 on
    // an 800x600 screen, x runs from 10 - 300 = -290 to 800 - 10 = 790, and y from 10 - 200 = -190
    // to 600 - 10 = 590.
    void clampToDesktop_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        const QSize size(300, 200);
        QTest::newRow("inside") << QPoint(100, 100) << size << QPoint(100, 100);
        QTest::newRow("far left") << QPoint(-500, 20) << size << QPoint(-290, 20);
        QTest::newRow("10 pixels left in view") << QPoint(-290, 20) << size << QPoint(-290, 20);
        QTest::newRow("far up") << QPoint(20, -500) << size << QPoint(20, -190);
        QTest::newRow("far right") << QPoint(900, 20) << size << QPoint(790, 20);
        QTest::newRow("far down") << QPoint(20, 700) << size << QPoint(20, 590);
        QTest::newRow("corner") << QPoint(5000, 5000) << size << QPoint(790, 590);
    }

    void clampToDesktop()
    {
        if (area() != QRect(0, 0, 800, 600))
            QSKIP("rows assume the offscreen 800x600 screen");
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        // The rectangle sits at the origin because the wanted position is passed separately as x
        // and y.
        QCOMPARE(CommonFun::clampToDesktop(position.x(), position.y(), QRect(QPoint(), size)), expected);
    }

    void moveToScreenCenter_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Half of the leftover space goes to each side: (800 - 200) / 2 = 300 and (600 - 100) / 2
        // = 250.
        QTest::newRow("smaller than the screen") << QSize(200, 100) << QPoint(300, 250);
        QTest::newRow("odd leftover halves down") << QSize(201, 101) << QPoint(299, 249);
        // The leftover is negative here, and plain halving would give (-100, -50). The result
        // stops at 0 so that the top left corner stays visible.
        QTest::newRow("larger than the screen") << QSize(1000, 700) << QPoint(0, 0);
    }

    void moveToScreenCenter()
    {
        if (area() != QRect(0, 0, 800, 600))
            QSKIP("rows assume the offscreen 800x600 screen");
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QWidget widget;
        widget.setFixedSize(size);
        // Starting away from the origin makes the row that expects (0, 0) fail if the helper does
        // not move the widget.
        widget.move(40, 40);
        CommonFun::moveToScreenCenter(&widget);
        QCOMPARE(widget.pos(), expected);
        CommonFun::moveToScreenCenter(nullptr);
    }

    void topLevelWidget()
    {
        QWidget top;
        auto* middle = new QWidget(&top);
        auto* leaf = new QWidget(middle);
        QCOMPARE(CommonFun::getTopLevelWidget(leaf), &top);
        QCOMPARE(CommonFun::getTopLevelWidget(&top), &top);
        QCOMPARE(CommonFun::getTopLevelWidget(nullptr), static_cast<QWidget*>(nullptr));
    }

    void ownWindows()
    {
        const int self = static_cast<int>(QCoreApplication::applicationPid());
        // No window is visible yet, and the search reports that as 0.
        QCOMPARE(CommonFun::findProcessMainWindow(self), quintptr(0));

        QWidget main;
        main.resize(200, 100);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // A dialog with a parent is a window of its own but owned by that parent, which is what
        // sets it apart from the main window below.
        QDialog owned(&main);
        owned.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owned));

        QCOMPARE(CommonFun::findProcessMainWindow(self), quintptr(main.winId()));
        QVERIFY(CommonFun::isUnownedVisibleWindow(main.winId()));
        QVERIFY(!CommonFun::isUnownedVisibleWindow(owned.winId()));
        QVERIFY(!CommonFun::isUnownedVisibleWindow(0));
        // Process 1 is not this test, so its id must not lead to the windows shown here.
        QCOMPARE(CommonFun::findProcessMainWindow(1), quintptr(0));
        main.hide();
        QVERIFY(!CommonFun::isUnownedVisibleWindow(main.winId()));
    }

    void centerWindowByTitle()
    {
        QWidget widget;
        // The process id in the title keeps it distinct when several test runs share a desktop.
        widget.setWindowTitle(QStringLiteral("centre me %1").arg(QCoreApplication::applicationPid()));
        widget.setFixedSize(200, 100);
        widget.move(0, 0);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Confirms the start position, so that reaching the centre below proves a move.
        QCOMPARE(widget.frameGeometry().topLeft(), QPoint(0, 0));

        CommonFun::centerWindowLater(widget.windowTitle());
        const QRect frame = widget.frameGeometry();
        const QPoint expected(area().width() / 2 + area().x() - frame.width() / 2,
                              area().height() / 2 + area().y() - frame.height() / 2);
        // The move happens after the call returns, so this keeps the event loop running until the
        // position matches or the wait times out. A 200x100 frame on 800x600 ends at (300, 250).
        QTRY_COMPARE(widget.frameGeometry().topLeft(), expected);
    }

    void centerOwnProcessWindow()
    {
        QWidget widget;
        widget.setFixedSize(300, 120);
        widget.move(0, 0);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        // The window is identified by process id alone, so it has to be on screen first and be the
        // one window this process shows.
        CommonFun::centerProcessWindowLater(static_cast<int>(QCoreApplication::applicationPid()), nullptr);
        const QRect frame = widget.frameGeometry();
        const QPoint expected(area().width() / 2 + area().x() - frame.width() / 2,
                              area().height() / 2 + area().y() - frame.height() / 2);
        QTRY_COMPARE(widget.frameGeometry().topLeft(), expected);
    }

    void sendMailTo_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two addresses")
            << QStringList{QStringLiteral("a@example.test"), QStringLiteral(" b.c@mail.example.test ")}
            << QStringLiteral("mailto:a@example.test,b.c@mail.example.test");
        // An address needs exactly one @ and no blank inside. Blanks around it are trimmed
        // instead, as the row above shows.
        QTest::newRow("invalid ones left out")
            << QStringList{QStringLiteral("no-at-sign"), QStringLiteral("a@example.test"),
                           QStringLiteral("x@y@z"), QStringLiteral("c d@example.test")}
            << QStringLiteral("mailto:a@example.test");
        // A raw ? would start the query part of the URL and a raw # the fragment. Encoded as %3F
        // and %23 they remain part of the address.
        QTest::newRow("no header can be smuggled in")
            << QStringList{QStringLiteral("a?cc=x@example.test"), QStringLiteral("b#c@example.test")}
            << QStringLiteral("mailto:a%3Fcc=x@example.test,b%23c@example.test");
        // The percent sign itself becomes %25, so "%0A" stays three characters and is not decoded
        // into a line feed.
        QTest::newRow("percent stays literal")
            << QStringList{QStringLiteral("a%0Ab@example.test")}
            << QStringLiteral("mailto:a%250Ab@example.test");
        QTest::newRow("empty list") << QStringList() << QStringLiteral("mailto:");
    }

    void sendMailTo()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, expected);
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "recordUrl");
        m_opened.clear();
        CommonFun::sendMailTo(addresses);
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler in place for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(m_opened.size(), 1);
        // The fully encoded form shows the percent escapes as they are; a decoded form could hide
        // a missing one.
        QCOMPARE(m_opened.first().toString(QUrl::FullyEncoded), expected);
        QVERIFY(!m_opened.first().hasQuery());
    }

    void sendMailToFallsBackToThePortal()
    {
        const QString portal = QStringLiteral("https://oa.example.test/portal");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile ini(folder.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[endpoints]\noaHostUrl=" + portal.toUtf8() + "\n");
        // Closing writes the buffered text to disk before the configuration reads the file.
        ini.close();
        CUrlConfig::reloadOverridesFrom(folder.path());
        // Makes sure the override took effect, so that a failure at the end points to the mail
        // helper.
        QCOMPARE(CUrlConfig::oaHostUrl(), portal);

        // No mail handler: the offscreen desktop cannot open mailto links.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "recordUrl");
        m_opened.clear();
        CommonFun::sendMailTo({QStringLiteral("a@example.test")});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        CUrlConfig::reloadOverrides();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(portal)});
    }

    void wideAndNarrowText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123");
        // The narrow encoding is GBK, with two bytes for each of these ideographs, and not the
        // UTF-8 of the source file.
        QTest::newRow("chinese") << QStringLiteral("中文") << QByteArray("\xD6\xD0\xCE\xC4");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void wideAndNarrowText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        const std::string narrow = CommonFun::wstringToString(text.toStdWString());
        QCOMPARE(QByteArray(narrow.data(), int(narrow.size())), gbk);
        QCOMPARE(QString::fromStdWString(CommonFun::stringToWstring(narrow)), text);
    }

    void narrowTextStopsAtTheFirstForeignCharacter()
    {
        // The emoji has no GBK form. Conversion ends there and drops the "cd" behind it as well,
        // instead of putting in a substitute character.
        QCOMPARE(CommonFun::wstringToString(L"ab\U0001F600cd"), std::string("ab"));
        // 0x81 opens a two-byte character whose second byte is missing, so the complete pair
        // before it is converted and the lone byte is dropped.
        QCOMPARE(CommonFun::stringToWstring(std::string("\xD6\xD0\x81", 3)), std::wstring(L"中"));
    }

    void crashAddressText()
    {
        QCOMPARE(CommonFun::formatCrashAddress(nullptr), QString());
#if defined(__x86_64__)
        // The other registers are zero. The two set here must show up in decimal, instruction
        // pointer first and frame pointer second.
        ucontext_t context{};
        context.uc_mcontext.gregs[REG_RIP] = 4198400;
        context.uc_mcontext.gregs[REG_RBP] = 140737488;
        QCOMPARE(CommonFun::formatCrashAddress(&context),
                 QStringLiteral("程序崩溃，AddrPC_Offset=4198400AddrFrame.Offset=140737488"));
#endif
    }

    void rubberBandDrawsAGreyFrame()
    {
        QWidget parent;
        MyRubberBand band(&parent);
        QVERIFY(band.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(band.windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint));
        QCOMPARE(band.shape(), QRubberBand::Rectangle);

        band.resize(40, 30);
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without the window background flag keeps the render from filling the image,
        // so pixels the band leaves alone stay transparent.
        band.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        const QRgb grey = QColor(Qt::gray).rgba();
        // These points lie on the border and the later ones inside it. On the right, x = 36 must
        // be grey and x = 33 clear, so the border is 4 to 6 pixels wide there.
        const QList<QPoint> frame{{0, 0}, {2, 15}, {20, 2}, {36, 15}, {20, 26}, {38, 28}};
        for (const QPoint& p : frame)
            QVERIFY2(image.pixel(p) == grey, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        const QList<QPoint> clear{{20, 15}, {6, 6}, {33, 23}};
        for (const QPoint& p : clear)
            QVERIFY2(qAlpha(image.pixel(p)) == 0, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
};

// Builds a QApplication, which the widgets above need, before the test object runs.
QTEST_MAIN(TestSystemHelpers)
#include "tst_systemhelpers.moc"
