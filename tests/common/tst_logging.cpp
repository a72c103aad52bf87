/*
 * Tests logging from the composed line down to the file: CLogManger builds a record from pieces,
 * CLogThread queues it, and CLogFile writes it and rolls the file over. The front-end tests share
 * one file and one thread, set up in initTestCase() and running until cleanupTestCase(), so they
 * look only at lines added after a count taken first. The other file and thread tests build their
 * own in a temporary folder. Where a thread is involved the order is stop(), wait(), close(), as a
 * closed file drops what is still written to it. The last tests cover the custom log records.
 */
#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogManger.h"
#include "common/CLogThread.h"
#include "common/CommonFun.h"

#include "TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a test that cares about existence must check it
// separately.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    // Text ending in a line feed splits into one empty piece too many: "a\nb\n" gives "a", "b" and
    // "". An empty file gives a single empty piece, and removing it makes the count 0, which the
    // tests use as their starting point.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns void because QVERIFY and QCOMPARE leave the function with a plain return. A failure here
// marks the test as failed but does not stop the caller.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Sends everything written to stderr into a file while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        // Text still buffered belongs to the time before the capture, so it is pushed out to the
        // real stderr before the descriptor is switched.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    // Restores first, since that flushes the last buffered text into the file; reading earlier
    // could miss it. Output written after this call goes to the real stderr again.
    QString finish()
    {
        restore();
        return QString::fromUtf8(readAll(m_file.fileName()));
    }

private:
    // Runs from finish() and again from the destructor. m_saved becomes -1 after the first run, so
    // the second does nothing and no descriptor is closed twice.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    // Members are destroyed after the destructor body, so the file is still open while restore()
    // switches stderr back.
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Backup number -> content.
using BackupMap = QMap<int, QString>;

// Captures the time, the level name, the location and the text, in that order. The level may be
// empty, because a number without a name is still written as "[]".
const QRegularExpression kLinePattern(QStringLiteral(
    R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]\[([A-Z]*)\]\[([^\]]*)\]: (.*)$)"));

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lineFormat_data();
    void lineFormat();
    void composingPieces();
    void sourceLocationsAndNumbers();
    void concurrentLinesStayWholeAndOrdered();

    void environmentFiles_data();
    void environmentFiles();
    void rolloverAtSizeLimit_data();
    void rolloverAtSizeLimit();
    void rolloverShiftsBackups_data();
    void rolloverShiftsBackups();
    void reopenAppendsAndCloseDrops();
    void stopDrainsQueue_data();
    void stopDrainsQueue();
    void fullQueueHoldsCallersUntilWritten();
    void unopenableFileReportedOnce();

    void customLogRecord();
    void customLogSequence_data();
    void customLogSequence();

private:
    // Waits until the front end has written `count` lines after line `from`.
    void waitForLines(int from, int count, QStringList* lines);

    // Members are built in this order and destroyed in reverse. The home therefore exists before
    // anything asks for a log path and goes last, and the thread is gone before the file it writes
    // to.
    TempHome m_home;
    CGlobalData m_context;
    std::unique_ptr<CLogFile> m_logFile;
    std::unique_ptr<CLogThread> m_logThread;
    QString m_logPath;
};

void TestLogging::initTestCase()
{
    QVERIFY(m_home.isValid());
    // What start-up does: writer and thread into the context, thread started, then the
    // front end's first use picks both up.
    m_logPath = CLogFile::logFilePath(0);
    m_logFile = std::make_unique<CLogFile>(m_logPath);
    QVERIFY(m_logFile->isOpen());
    m_logThread = std::make_unique<CLogThread>();
    // The context must hold both objects before it is made global and before the first call of
    // instance() below, which is where the front end looks for them.
    m_context.setLogFile(m_logFile.get());
    m_context.setLogThread(m_logThread.get());
    CommonFun::setGlobalData(&m_context);
    m_logThread->start();
    QCOMPARE(CLogManger::instance()->getLogFile(), m_logFile.get());
    // The test never gives the thread its file directly, so finding it there shows that the steps
    // above passed it on.
    QCOMPARE(m_logThread->logFile(), m_logFile.get());
}

// Stopping lets the thread write what is still queued, and wait() returns when that is done.
// Closing the file earlier would lose those lines. The global pointer is cleared last because
// m_context is about to be destroyed.
void TestLogging::cleanupTestCase()
{
    m_logThread->stop();
    QVERIFY(m_logThread->wait(TestWait::scaled(60000)));
    m_logFile->close();
    CommonFun::setGlobalData(nullptr);
}

// Lines reach the file from another thread, so the file is read again and again until the number
// fits. A time-out leaves only this helper, so callers must check currentTestFailed() before they
// index the list.
void TestLogging::waitForLines(int from, int count, QStringList* lines)
{
    auto arrived = [&] {
        *lines = readLines(m_logPath).mid(from);
        return lines->size();
    };
    // Compares for equality: too many lines fail just like too few. The call to arrived() is
    // repeated at each try and refills the caller's list.
    QTRY_COMPARE_WITH_TIMEOUT(arrived(), count, TestWait::scaled(60000));
}

void TestLogging::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");

    QTest::newRow("trace") << 1 << "TRACE";
    QTest::newRow("debug") << 2 << "DEBUG";
    QTest::newRow("info") << 3 << "INFO";
    QTest::newRow("warn") << 4 << "WARN";
    QTest::newRow("error") << 5 << "ERROR";
    QTest::newRow("fatal") << 6 << "FATAL";
    // A level outside 1 to 6 does not suppress the line; it only leaves the name empty.
    QTest::newRow("unknown 7 has no name") << 7 << "";
    QTest::newRow("unknown 0 has no name") << 0 << "";
}

void TestLogging::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QString, name);

    // Gives the right starting point because the front-end tests wait for all the lines they
    // wrote, so none is still on its way from the test before.
    const int before = readLines(m_logPath).size();
    // Set one second back, so the lower bound leaves some slack for the time stamp. The upper
    // bound is the moment of the comparison.
    const QDateTime start = QDateTime::currentDateTime().addMSecs(-1000);
    CLogManger* log = CLogManger::instance();
    log->setLevel(level);
    log->setLocation(QStringLiteral("Sample.cpp:12"));
    *log << "value " << 5 << " and %1" << "\n";

    QStringList lines;
    waitForLines(before, 1, &lines);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpressionMatch m = kLinePattern.match(lines.constFirst());
    QVERIFY2(m.hasMatch(), qPrintable(lines.constFirst()));
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QVERIFY(stamp.isValid());
    QVERIFY(stamp >= start && stamp <= QDateTime::currentDateTime());
    QCOMPARE(m.captured(2), name);
    QCOMPARE(m.captured(3), QStringLiteral("Sample.cpp:12"));
    // The "%1" must come through untouched, which shows that the composed text is not used as a
    // format string.
    QCOMPARE(m.captured(4), QStringLiteral("value 5 and %1"));
    QVERIFY(readAll(m_logPath).endsWith("and %1\n"));
}

// Seven statements, seven records. Level and location stay set for the thread until changed, which
// is why the second and third statements carry INFO and A.cpp:1 without setting them again.
void TestLogging::composingPieces()
{
    const int before = readLines(m_logPath).size();
    CLogManger* log = CLogManger::instance();

    // Two C strings run together into one line.
    log->setLevel(3);
    log->setLocation(QStringLiteral("A.cpp:1"));
    *log << "two" << "words" << "\n";
    // A line break inside a piece stays inside the record, escaped.
    *log << QStringLiteral("first\n") << "second" << "\n";
    // C strings are read as UTF-8.
    *log << "中文 " << QStringLiteral("文本") << "\n";
    // The macro sets level and location from the source.
    const int macroLine = __LINE__ + 1;
    IMLOG_WARN << "from macro" << "\n";
    // writeLog takes a finished line.
    log->writeLog(5, QStringLiteral("Http::post"), QStringLiteral("ready made\r\nforged"));
    // A piece ending in a line feed ends its statement's record; the next starts anew.
    log->setLevel(3);
    // Needed again, since the macro in between has put its own level and source line in place.
    log->setLocation(QStringLiteral("A.cpp:1"));
    *log << "bad address " << QStringLiteral("a\nb") << " left out\n";
    *log << "next" << "\n";

    QStringList lines;
    waitForLines(before, 7, &lines);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(lines.at(0).endsWith(QStringLiteral("[INFO][A.cpp:1]: twowords")));
    // The QString piece ends in a line feed, yet the record goes on: the feed becomes a backslash
    // and an n, and "second" follows on the same line. Only the last "\n" finishes the record.
    QVERIFY(lines.at(1).endsWith(QStringLiteral("[INFO][A.cpp:1]: first\\nsecond")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("[INFO][A.cpp:1]: 中文 文本")));
    // The number is right only while the macro statement stands directly below the line that
    // computes macroLine. Anything inserted between the two, even a comment, makes this check
    // fail.
    QVERIFY2(lines.at(3).endsWith(QStringLiteral("[WARN][tst_logging.cpp:%1]: from macro").arg(macroLine)),
             qPrintable(lines.at(3)));
    // Both the carriage return and the line feed are escaped, so text passed to writeLog() cannot
    // start a line that looks like a record of its own.
    QVERIFY(lines.at(4).endsWith(QStringLiteral("[ERROR][Http::post]: ready made\\r\\nforged")));
    QVERIFY2(lines.at(5).endsWith(QStringLiteral("[INFO][A.cpp:1]: bad address a\\nb left out")),
             qPrintable(lines.at(5)));
    QVERIFY(lines.at(6).endsWith(QStringLiteral("[INFO][A.cpp:1]: next")));
}

// Each line names its own source, whatever the thread's lines before named, and numbers
// are written as QString::number writes them.
void TestLogging::sourceLocationsAndNumbers()
{
    const int before = readLines(m_logPath).size();
    CLogManger* log = CLogManger::instance();
    // Only the file name is kept from the path. The calls that follow change one thing at a time:
    // another file with the same line, the same file with another line, then the same place twice.
    log->beginLine(3, "/src/a/One.cpp", 7) << "one seven" << "\n";
    log->beginLine(3, "/src/b/Two.cpp", 7) << "two seven" << "\n";
    log->beginLine(3, "/src/a/One.cpp", 8) << "one eight" << "\n";
    log->beginLine(3, "/src/a/One.cpp", 8) << "again" << "\n";
    log->setLocation(QStringLiteral("Set::by::hand"));
    *log << "by hand" << "\n";
    log->beginLine(3, "C:\\src\\One.cpp", 8) << "windows path" << "\n";
    // Same line number as the call before and a name that merely begins with One.cpp. Comparing
    // just the shorter length would wrongly give One.cpp:8.
    log->beginLine(3, "One.cppx", 8) << "longer name" << "\n";
    // INT_MIN is the value whose negation does not fit an int, so digits made by negating first
    // would go wrong here.
    log->beginLine(3, "中文.cpp", 1) << "n " << 0 << " " << -42 << " " << INT_MIN << " " << INT_MAX << "\n";

    QStringList lines;
    waitForLines(before, 8, &lines);
    if (QTest::currentTestFailed())
        return;
    const QStringList expected{"[One.cpp:7]: one seven", "[Two.cpp:7]: two seven", "[One.cpp:8]: one eight",
                               "[One.cpp:8]: again", "[Set::by::hand]: by hand", "[One.cpp:8]: windows path",
                               "[One.cppx:8]: longer name", "[中文.cpp:1]: n 0 -42 -2147483648 2147483647"};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(expected.at(i)), qPrintable(lines.at(i)));
}

void TestLogging::concurrentLinesStayWholeAndOrdered()
{
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    const int before = readLines(m_logPath).size();

    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            CLogManger* log = CLogManger::instance();
            // Length and letter both depend on the thread: t = 0 writes one "a", t = 3 writes 22
            // times "d", t = 7 writes 50 times "h". A line mixed from two threads then fails the
            // pattern or the comparison below.
            const QString padding(t * 7 + 1, QLatin1Char('a' + t));
            for (int i = 0; i < kLines; ++i) {
                // Gives levels 2 to 5, so neighbouring threads use different ones. If level or
                // location were shared between threads, a line would show the values of another
                // worker.
                log->setLevel(2 + t % 4);
                log->setLocation(QStringLiteral("worker%1").arg(t));
                *log << "t" << t << " n" << i << " " << padding << "\n";
            }
        }));
    }
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        QVERIFY(thread->wait(TestWait::scaled(60000)));

    QStringList lines;
    waitForLines(before, kThreads * kLines, &lines);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpression text(QStringLiteral(R"(^t(\d) n(\d+) ([a-h]+)$)"));
    // Holds the number expected next from each thread. Lines of different threads may mix in any
    // order, but within one thread they must count up from 0 without a gap or a repeat.
    QVector<int> next(kThreads, 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = kLinePattern.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QRegularExpressionMatch body = text.match(m.captured(4));
        QVERIFY2(body.hasMatch(), qPrintable(line));
        const int t = body.captured(1).toInt();
        QCOMPARE(m.captured(3), QStringLiteral("worker%1").arg(t));
        QCOMPARE(m.captured(2), CLogFile::levelName(2 + t % 4));
        QCOMPARE(body.captured(3), QString(t * 7 + 1, QLatin1Char('a' + t)));
        QCOMPARE(body.captured(2).toInt(), next[t]);
        ++next[t];
    }
    QCOMPARE(next, QVector<int>(kThreads, kLines));
}

void TestLogging::environmentFiles_data()
{
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("production") << 0 << "Debug.log";
    QTest::newRow("sit") << 1 << "DebugSit.log";
    QTest::newRow("pre") << 2 << "DebugPre.log";
    QTest::newRow("unknown falls back to production") << 5 << "Debug.log";
}

void TestLogging::environmentFiles()
{
    QFETCH(int, environment);
    QFETCH(QString, fileName);

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/IMLog");
    // Makes sure that the log folder lies in the temporary home and that the test does not touch
    // the logs of the real user.
    QVERIFY(folder.startsWith(m_home.path()));
    QCOMPARE(CLogFile::logFilePath(environment), folder + QLatin1Char('/') + fileName);
    // The folder must exist once the path has been asked for, as QFile would not create it on
    // opening.
    QVERIFY(QFileInfo(folder).isDir());
}

void TestLogging::rolloverAtSizeLimit_data()
{
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<bool>("rolled");

    // The limit set by setMaxSize(1) is 1024 bytes, and reaching it is enough to roll over.
    QTest::newRow("one byte below the limit") << 1023 << false;
    QTest::newRow("exactly at the limit") << 1024 << true;
    QTest::newRow("past the limit") << 1500 << true;
}

void TestLogging::rolloverAtSizeLimit()
{
    QFETCH(int, lineBytes);
    QFETCH(bool, rolled);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Debug.log"));
    CLogFile log(path);
    // The unit is 1024 bytes. With 37 bytes around the text, the row at the limit writes 987
    // letters, which makes a line of exactly 1024 bytes.
    log.setMaxSize(1);
    // "[" time(23) "][INFO][x]: " text "\n" is 37 bytes around the text.
    const QString text(lineBytes - 37, QLatin1Char('z'));
    log.write(3, QStringLiteral("x"), text);
    log.close();

    // The size is checked after the line is written, so the line that reaches the limit goes into
    // the backup whole, even at 1500 bytes, and the new file starts empty.
    if (rolled) {
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), qint64(lineBytes));
        QCOMPARE(QFileInfo(path).size(), qint64(0));
    } else {
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1")));
        QCOMPARE(QFileInfo(path).size(), qint64(lineBytes));
    }
}

void TestLogging::rolloverShiftsBackups_data()
{
    QTest::addColumn<int>("backupCount");
    QTest::addColumn<QList<int>>("present");
    // Backup number -> content after the rollover; any other number must not exist.
    QTest::addColumn<BackupMap>("expected");

    QTest::newRow("no backups yet") << 10 << QList<int>{} << BackupMap{{1, "current"}};
    // Each backup moves up by one: old 1 goes to number 2 and old 9 to number 10, while the former
    // number 10 is dropped.
    BackupMap shifted{{1, "current"}};
    for (int k = 1; k <= 9; ++k)
        shifted.insert(k + 1, QStringLiteral("old %1").arg(k));
    QTest::newRow("all ten present: oldest dropped")
        << 10 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << shifted;
    // Files 1 and 3 move to 2 and 4. Number 3 stays missing, as the shift does not close gaps.
    QTest::newRow("gap stays a gap") << 10 << QList<int>{1, 3}
                                     << BackupMap{{1, "current"}, {2, "old 1"}, {4, "old 3"}};
    QTest::newRow("smaller count") << 2 << QList<int>{1, 2}
                                   << BackupMap{{1, "current"}, {2, "old 1"}};
    // With no backups allowed, the current content is discarded and not even a file number 1
    // appears.
    QTest::newRow("count zero just restarts") << 0 << QList<int>{} << BackupMap{};
}

void TestLogging::rolloverShiftsBackups()
{
    QFETCH(int, backupCount);
    QFETCH(QList<int>, present);
    // The alias is needed here: the comma in QMap<int, QString> would split it into two macro
    // arguments.
    QFETCH(BackupMap, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Debug.log"));
    for (int k : present)
        writeFile(path + QLatin1Char('.') + QString::number(k), QStringLiteral("old %1").arg(k).toUtf8());
    writeFile(path, "current");

    CLogFile log(path);
    log.setBackupCount(backupCount);
    // Rolls over at once, without regard to the size, so the short content "current" is enough for
    // the test.
    log.rotate();
    QVERIFY(log.isOpen());
    log.write(3, QStringLiteral("x"), QStringLiteral("after"));
    log.close();

    // Goes two numbers beyond the largest count of 10, so a backup pushed past the limit would be
    // noticed.
    for (int k = 1; k <= 12; ++k) {
        const QString backup = path + QLatin1Char('.') + QString::number(k);
        QCOMPARE(QFileInfo::exists(backup), expected.contains(k));
        if (expected.contains(k))
            QCOMPARE(QString::fromUtf8(readAll(backup)), expected.value(k));
    }
    const QStringList current = readLines(path);
    QCOMPARE(current.size(), 1);
    QVERIFY(current.constFirst().endsWith(QStringLiteral("]: after")));
}

void TestLogging::reopenAppendsAndCloseDrops()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DebugSit.log"));
    writeFile(path, "earlier run\n");

    CLogFile log(path);
    log.write(3, QStringLiteral("x"), QStringLiteral("new run"));
    log.close();
    QVERIFY(!log.isOpen());
    // Ignored without an error, and the closed file is not opened again by it. The line count of 2
    // below proves that.
    log.write(3, QStringLiteral("x"), QStringLiteral("after close"));
    log.flush();

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("earlier run"));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("]: new run")));
    QVERIFY(!readAll(path).startsWith("\xEF\xBB\xBF"));

    // Works on a closed log too: it empties the file and opens it again, so "fresh" ends up as the
    // only line.
    log.clear();
    QVERIFY(log.isOpen());
    log.write(3, QStringLiteral("x"), QStringLiteral("fresh"));
    log.close();
    QCOMPARE(readLines(path).size(), 1);
}

void TestLogging::stopDrainsQueue_data()
{
    QTest::addColumn<int>("count");

    // Without entries the thread has nothing to write, so it is stop() itself that must end it.
    QTest::newRow("idle thread wakes on stop") << 0;
    QTest::newRow("one entry") << 1;
    QTest::newRow("burst") << 5000;
}

void TestLogging::stopDrainsQueue()
{
    QFETCH(int, count);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DebugPre.log"));
    CLogFile log(path);
    CLogThread thread;
    thread.setLogFile(&log);
    thread.start();
    for (int i = 0; i < count; ++i)
        thread.appendLog(LogEntry{3, QStringLiteral("x"), QString::number(i)});
    // Called straight after the last entry, when much of a burst may still be queued. The thread
    // must write all of it before it ends, and in the order of the calls, as the loop over the
    // lines checks.
    thread.stop();
    QVERIFY(thread.wait(TestWait::scaled(60000)));
    log.close();

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), count);
    for (int i = 0; i < count; ++i)
        QVERIFY(lines.at(i).endsWith(QStringLiteral("]: %1").arg(i)));
}

void TestLogging::fullQueueHoldsCallersUntilWritten()
{
    constexpr int kBound = 10;
    constexpr int kCallers = 4;
    constexpr int kLinesEach = 50;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Debug.log"));
    CLogFile log(path);
    CLogThread thread;
    thread.setLogFile(&log);
    thread.setMaxQueued(kBound);

    // The writer is not running yet: the callers must stop at the bound, not grow the queue.
    std::atomic<int> handedOver{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        // The caller number is captured by value because the loop goes on changing it. The
        // references stay valid since all callers are joined before the locals go away.
        callers.emplace_back([&thread, &handedOver, c] {
            for (int i = 0; i < kLinesEach; ++i) {
                thread.appendLog(LogEntry{3, QStringLiteral("x"), QStringLiteral("%1-%2").arg(c).arg(i)});
                ++handedOver;
            }
        });
    }
    // Of 200 calls only 10 can return while nothing empties the queue. The four callers are then
    // held inside appendLog(), so the count stays at the bound.
    QTRY_COMPARE(handedOver.load(), kBound);
    QCOMPARE(thread.queuedCount(), kBound);

    // Must come before the joins: the callers get on only as the writer makes room, so joining
    // them first would wait forever.
    thread.start();
    for (std::thread& caller : callers)
        caller.join();
    QCOMPARE(handedOver.load(), kCallers * kLinesEach);
    thread.stop();
    QVERIFY(thread.wait(TestWait::scaled(60000)));
    log.close();

    // Every line once, each caller's lines in its own order.
    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), kCallers * kLinesEach);
    QVector<int> next(kCallers, 0);
    for (const QString& line : lines) {
        const QStringList parts = line.mid(line.lastIndexOf(QLatin1Char(' ')) + 1).split(QLatin1Char('-'));
        QCOMPARE(parts.size(), 2);
        const int caller = parts.at(0).toInt();
        // Checked before the number is used as an index into next.
        QVERIFY(caller >= 0 && caller < kCallers);
        QCOMPARE(parts.at(1).toInt(), next[caller]++);
    }
    for (int c = 0; c < kCallers; ++c)
        QCOMPARE(next.at(c), kLinesEach);
}

void TestLogging::unopenableFileReportedOnce()
{
    QTemporaryDir dir;
    // A plain file where the folder should be: even root cannot open below it.
    writeFile(dir.filePath(QStringLiteral("IMLog")), "not a folder");
    const QString path = dir.filePath(QStringLiteral("IMLog/Debug.log"));

    // Starts before the log is created, as the constructor may already report the failed opening.
    StderrCapture capture;
    {
        CLogFile log(path);
        QVERIFY(!log.isOpen());
        CLogThread thread;
        thread.setLogFile(&log);
        thread.start();
        for (int i = 0; i < 50; ++i)
            thread.appendLog(4, QStringLiteral("x"), QStringLiteral("dropped"));
        thread.stop();
        QVERIFY(thread.wait(TestWait::scaled(60000)));
        // These calls must do no harm on a file that never opened, and must not report it a second
        // time.
        log.rotate();
        log.clear();
        log.flush();
        log.close();
        QVERIFY(!log.isOpen());
    }
    // The inner block has ended, so the log and the thread are destroyed and anything they printed
    // on the way is counted too.
    const QString errors = capture.finish();

    QCOMPARE(errors.count(QStringLiteral("cannot open log file")), 1);
    QVERIFY2(errors.contains(path), qPrintable(errors));
    QVERIFY(!QFileInfo(path).exists());
}

void TestLogging::customLogRecord()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Resources/CustomLog")));
    writeFile(dir.filePath(QStringLiteral("Resources/CustomLog/LogTemplate.txt")),
              "\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\",\"%7\",\"%8\",\"%9\"");
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // Only the template was put into the folder. A header file that is missing reads as an empty
    // string.
    QCOMPARE(readCustomLogHeader(), QString());
    // The second value contains "%2". Filling the places one after another would replace it with
    // the next value, so they must be filled in one go.
    const QString record = formatCustomLogRecord(
        QStringLiteral("seq-42"), QStringLiteral("100%2"), QStringLiteral("c"), QStringLiteral("d"),
        QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("say \"hi\"\n"),
        QStringLiteral("say \"hi\"\nbye"), QStringLiteral("中"));
    // The template is kept after its first read.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Resources/CustomLog/LogTemplate.txt"))));
    const QString again = formatCustomLogRecord(QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}, {});
    QVERIFY(QDir::setCurrent(saved));

    // The seventh value keeps its quotes and line feed as given, while in the eighth the quotes
    // are doubled and the line feed becomes a backslash and an n.
    QCOMPARE(record, QStringLiteral("\"seq-42\",\"100%2\",\"c\",\"d\",\"e\",\"f\",\"say \"hi\"\n\","
                                    "\"say \"\"hi\"\"\\nbye\",\"中\""));
    QCOMPARE(parseCustomLogSequence(record), quint64(42));
    QCOMPARE(again, QStringLiteral("\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\""));
}

void TestLogging::customLogSequence_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<quint64>("sequence");

    // The number is taken from the first quoted field, so the 7 in the second one is ignored.
    QTest::newRow("word dash number") << "\"seq-42\",\"x-7\"" << quint64(42);
    // 1 is the answer when no number can be read, here and for an empty record.
    QTest::newRow("no number after the dash") << "\"seq-abc\",\"x-7\"" << quint64(1);
    QTest::newRow("no quote at all") << "a-7" << quint64(7);
    QTest::newRow("no dash") << "15" << quint64(15);
    QTest::newRow("empty") << "" << quint64(1);
}

void TestLogging::customLogSequence()
{
    QFETCH(QString, record);
    QFETCH(quint64, sequence);

    QCOMPARE(parseCustomLogSequence(record), sequence);
}

// Nothing here needs a window system, so a core application without GUI is enough and the test
// runs without a display.
QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
