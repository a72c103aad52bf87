/*
 * Tests a crash handler in two ways. Some tests install it inside the test process through
 * InstalledHandler and compare signal actions, stored parameters and thread registration before
 * and after. The others use RunChild to start a separate program that crashes or is terminated,
 * then collect its exit state, its output and the arguments its report program received into a
 * Run, which the test compares with what it expects. RunChild uses QtTest macros that return only
 * from the function they stand in, so its callers check currentTestFailed() before they read the
 * Run.
 */
#include <QtTest>

#include <csignal>
#include <atomic>
#include <thread>

#include <time.h>

#include "CCrashHandler.h"
#include "CrashPayload.h"
#include "ThreadSignalStack.h"
#include "ZqCrashHandler.h"
#include "TestWait.h"

namespace {

// Options for the address sanitizer that keep it from installing its own handlers for these
// signals, which would compete with the handler under test. The string has no trailing colon, so
// users append ":detect_leaks=0" with its own colon.
const char kSanitizersOff[] =
    "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";

// Parameters every hand-over run sets; the secret ones must never leave the process.
const QStringList kParams = {
    "UserID=userId:42", "TGCCookie=tgc:SECRETCOOKIE", "Environment=environment:SIT",
    "authId=authId:SECRETAUTH", "UserJID=userJid:someone@example.com/desk top"};
// The values of kParams as the report program must receive them: sorted by key, not by the order
// of setting, and without TGCCookie and authId. "UserID" comes before "UserJID" because 'I' sorts
// before 'J'.
const QStringList kExpectedValues = {"environment:SIT", "userId:42",
                                     "userJid:someone@example.com/desk top"};

// The part of a signal's action that the tests compare. Two actions are equal when both the
// function and the masked flags match; the blocked signal mask is not looked at.
struct Action
{
    void *handler;
    int flags;
    bool operator==(const Action &other) const
    {
        return handler == other.handler && flags == other.flags;
    }
};

Action CurrentAction(int signal)
{
    struct sigaction action {};
    // With a null new action, sigaction only reads the current one and changes nothing.
    sigaction(signal, nullptr, &action);
    // The two handler fields may share storage, so SA_SIGINFO decides which of them is the valid
    // one to read.
    void *handler = (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(action.sa_sigaction)
                                                   : reinterpret_cast<void *>(action.sa_handler);
    // Flags other than these two are dropped, so a difference in, say, SA_RESTART does not make
    // two actions unequal.
    return {handler, action.sa_flags & (SA_SIGINFO | SA_ONSTACK)};
}

ZqCrInitInputData Input()
{
    return {"VembroIM", "1.1.1", "VembroIM", "/bin/true", "/tmp", "VembroIM_WAIT", "VembroIM"};
}

// Installs the handler for one test and removes it again, the way destroy does.
struct InstalledHandler
{
    CCrashHandler *handler;
    InstalledHandler() : handler(CCrashHandler::GetInstance())
    {
        const ZqCrInitInputData input = Input();
        // Init returns 1 on success and 0 when a handler is already installed. A constructor
        // cannot fail the test, so the result is kept and each test checks it first.
        installed = handler->Init(&input) == 1;
    }
    ~InstalledHandler()
    {
        // Both restores go through the instance, so they must come before ReleaseInstance. Their
        // results are ignored, because a test may already have restored this thread's handlers
        // itself.
        handler->RestoreProcessHandlers();
        handler->RestoreThreadHandlers();
        CCrashHandler::ReleaseInstance();
    }
    // This initializer runs before the constructor's body, so the value assigned there is the one
    // that stays.
    bool installed = false;
};

struct Run
{
    QByteArray output; // standard output, then standard error
    // Kept apart from output because commandLineTracedWhole cuts the text between two positions,
    // which standard output must not disturb.
    QByteArray errors;
    QList<QByteArrayList> starts; // the arguments of every start of the stand-in
    // Runs parallel to starts: entry i is the process id of the start whose arguments are in
    // starts[i].
    QList<qint64> startPids;
    // When exitStatus is CrashExit, this holds the number of the signal that ended the child.
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    qint64 pid = 0;
    // From before the child started, so never shorter than any wait of the child.
    qint64 ranMs = 0;
};

// Lists one file per start of the report program. The name ends in the program's process id, and
// the order is by name, not by time.
QList<QFileInfo> StartFiles(const QString &dir)
{
    return QDir(dir).entryInfoList({"start-*"}, QDir::Files, QDir::Name);
}

// Runs the crashing child with the stand-in as its report program. In "write" mode the
// stand-in answers only when told, after the test has seen the child still waiting. The
// stand-in's folder, the child's save path, lies `subFolder` below a temporary folder.
void RunChild(Run &run, const QString &mode, const QString &stubMode, int waitLimitMs,
              bool expectStart, const QString &subFolder = QString(),
              const QString &program = QStringLiteral(CRASH_CHILD))
{
    // The folder is deleted when RunChild returns, so the start files have to be read into the Run
    // before that.
    QTemporaryDir tempDir;
    // Plain string joining: a subFolder that is not empty must begin with "/", or it would change
    // the temporary folder's own name instead of going below it.
    const QDir dir(tempDir.path() + subFolder);
    QVERIFY(dir.mkpath("."));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZQCR_STUB_DIR", dir.path());
    environment.insert("ZQCR_STUB_MODE", stubMode);
    environment.insert("ASAN_OPTIONS", QString(kSanitizersOff) + ":detect_leaks=0");
    child.setProcessEnvironment(environment);
    QElapsedTimer ran;
    ran.start();
    child.start(program, QStringList{mode, CRASH_REPORT_STUB, QString::number(waitLimitMs)}
                                 + kParams);
    QVERIFY(child.waitForStarted());
    // Read while the child runs, since QProcess gives 0 once the process has ended.
    run.pid = child.processId();
    if (expectStart) {
        // Waits for the first start only. A second start does not fail here; it shows later, when
        // the caller compares the number of starts with 1.
        QTRY_VERIFY_WITH_TIMEOUT(StartFiles(dir.path()).size() >= 1, 30000);
        if (stubMode == "write") {
            // Still waiting for the byte.
            QCOMPARE(child.state(), QProcess::Running);
            // waitForFinished returns false on a time-out, so this passes only if the child is
            // still alive after a further 200 ms.
            QVERIFY(!child.waitForFinished(200));
            child.write("go\n");
        }
    }
    // waitForFinished also returns false for a process that has already ended, so it is called
    // only for one that still runs.
    if (child.state() != QProcess::NotRunning)
        QVERIFY(child.waitForFinished(90000));
    run.ranMs = ran.elapsed();
    // Reading empties the buffer, so the errors are stored first and then appended to the output
    // from the copy.
    run.errors = child.readAllStandardError();
    run.output = child.readAllStandardOutput() + run.errors;
    run.exitCode = child.exitCode();
    run.exitStatus = child.exitStatus();
    for (const QFileInfo &start : StartFiles(dir.path())) {
        QFile file(start.filePath());
        file.open(QIODevice::ReadOnly);
        // Each argument is followed by a zero byte, so "a\0b\0" splits into "a", "b" and an empty
        // last piece, which the next line drops. Empty arguments in between are kept.
        QByteArrayList arguments = file.readAll().split('\0');
        arguments.removeLast();
        run.starts << arguments;
        // Skips the six characters of "start-", so "start-1234" gives 1234.
        run.startPids << start.fileName().mid(6).toLongLong();
    }
}

} // namespace

// QtTest runs the private slots in the order of declaration. A slot whose name ends in _data
// supplies the rows for the slot of the same name without the ending, so the two must be renamed
// together.
class tst_CrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void setCrashParam_data();
    void setCrashParam();
    void oversizeParamIsCut();
    void setParamsWhileDestroyed();
    void forkWhileAnotherThreadHoldsTheLock();
    void timerRecordsBounded();
    void installAndRestore();
    void threadRegistry();
    void noExceptionPointersNoPayload();

    void handOver_data();
    void handOver();
    void commandLineTracedWhole_data();
    void commandLineTracedWhole();
    void hangingReportProgramEndsAtTheLimit();
    void reportProgramEndingWithoutByteEndsTheWait();
    void twoCrashingThreadsReportOnce();
    void sigtermEndsNormally();
    void deadOutputDelaysNothing_data();
    void deadOutputDelaysNothing();
    void crashOnAnotherThreadOutlivesMain_data();
    void crashOnAnotherThreadOutlivesMain();
};

void tst_CrashHandler::setCrashParam_data()
{
    QTest::addColumn<QStringList>("steps"); // "key=value", "key" for a null value
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("key order is byte-wise")
        << QStringList{"UserJID=j", "authId=a", "UserID=u", "Environment=e", "TGCCookie=t"}
        << QStringList{"Environment=e", "UserID=u", "UserJID=j"};
    QTest::newRow("value replaced") << QStringList{"UserID=1", "UserID=2"}
                                    << QStringList{"UserID=2"};
    // An empty or null value removes a key that is already stored, but a key not stored before is
    // added with an empty value, as the rows for new keys expect.
    QTest::newRow("empty value removes") << QStringList{"Environment=e", "Environment="}
                                         << QStringList{};
    QTest::newRow("null value removes") << QStringList{"Environment=e", "Environment"}
                                        << QStringList{};
    QTest::newRow("new key with empty value kept") << QStringList{"UserID="}
                                                   << QStringList{"UserID="};
    QTest::newRow("new key with null value kept empty") << QStringList{"UserID"}
                                                        << QStringList{"UserID="};
    QTest::newRow("secrets never stored") << QStringList{"TGCCookie=c", "authId=a"}
                                          << QStringList{};
}

void tst_CrashHandler::setCrashParam()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    InstalledHandler installed;
    QVERIFY(installed.installed);
    for (const QString &step : steps) {
        const QByteArray key = step.section('=', 0, 0).toUtf8();
        // Takes everything after the first "=", so a value may itself contain that sign.
        const QByteArray value = step.section('=', 1).toUtf8();
        // A step without "=" passes a null pointer, while "key=" passes an empty string, so the
        // two cases stay distinct.
        installed.handler->SetCrashParam(key.constData(),
                                         step.contains('=') ? value.constData() : nullptr);
    }
    // A null key must be ignored. If it were stored, the comparison with the expected list below
    // would find an extra entry.
    installed.handler->SetCrashParam(nullptr, "ignored");

    QStringList stored;
    QStringList values;
    for (const auto &param : installed.handler->GetCrashInfo()->crashParams) {
        stored << QString::fromStdString(param.first + "=" + param.second);
        values << QString::fromStdString(param.second);
    }
    QCOMPARE(stored, expected);
    // The report program gets its path, the marker argument, then the values in key order.
    const std::vector<std::string> arguments = installed.handler->PreparedArguments();
    QStringList tail;
    // Entries 0 and 1 are the program's path and the marker, so the values begin at 2.
    for (size_t i = 2; i < arguments.size(); ++i)
        tail << QString::fromStdString(arguments[i]);
    QCOMPARE(arguments.at(0), std::string("/bin/true"));
    QCOMPARE(QString::fromStdString(arguments.at(1)), QString(kCrashDataMarker));
    QCOMPARE(tail, values);
}

void tst_CrashHandler::installAndRestore()
{
    const QList<int> hooked = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    const QList<int> untouched = {SIGINT, SIGTERM};
    // A handler of the process's own stays where it is; a default action comes back too.
    struct sigaction own {};
    own.sa_handler = [](int) {};
    sigaction(SIGFPE, &own, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    // SIGILL is set to the default explicitly, so the test covers both cases whatever the process
    // inherited: an own handler on SIGFPE and a default action here.
    sigaction(SIGILL, &defaultAction, nullptr);

    QMap<int, Action> before;
    for (int signal : hooked + untouched)
        before[signal] = CurrentAction(signal);
    const std::terminate_handler terminateBefore = std::get_terminate();
    stack_t stackBefore {};
    // A null first argument makes sigaltstack report the current alternate stack without changing
    // it.
    sigaltstack(nullptr, &stackBefore);

    {
        // The inner block ends the handler's life at its closing brace, so the checks after it see
        // the restored state.
        InstalledHandler installed;
        QVERIFY(installed.installed);
        QVERIFY(installed.handler->IsInstalled());
        for (int signal : hooked) {
            const Action action = CurrentAction(signal);
            // SA_ONSTACK moves the handler to the alternate stack. Without it, a stack overflow
            // would leave the handler no stack to run on.
            QVERIFY2(action.flags == (SA_SIGINFO | SA_ONSTACK), qPrintable(QString::number(signal)));
            QVERIFY(!(action == before[signal]));
        }
        QCOMPARE(CurrentAction(SIGSEGV).handler, reinterpret_cast<void *>(&CCrashHandler::SigsegvHandler));
        QCOMPARE(CurrentAction(SIGABRT).handler, reinterpret_cast<void *>(&CCrashHandler::SigabrtHandler));
        for (int signal : untouched)
            QVERIFY(CurrentAction(signal) == before[signal]);
        QVERIFY(std::get_terminate() == &CCrashHandler::TerminateHandler);
        stack_t stack {};
        sigaltstack(nullptr, &stack);
        QVERIFY(!(stack.ss_flags & SS_DISABLE));
        // At least 65536 bytes must be available for the handler's work on the alternate stack.
        QVERIFY(stack.ss_size >= 64 * 1024);
    }

    for (int signal : hooked + untouched)
        QVERIFY2(CurrentAction(signal) == before[signal], qPrintable(QString::number(signal)));
    QVERIFY(std::get_terminate() == terminateBefore);
    stack_t stackAfter {};
    sigaltstack(nullptr, &stackAfter);
    QCOMPARE(stackAfter.ss_flags & SS_DISABLE, stackBefore.ss_flags & SS_DISABLE);
    QCOMPARE(stackAfter.ss_sp, stackBefore.ss_sp);
    // Takes away the test's own SIGFPE handler, so the tests that follow start from the default
    // action.
    sigaction(SIGFPE, &defaultAction, nullptr);
}

void tst_CrashHandler::threadRegistry()
{
    const Action segvBefore = CurrentAction(SIGSEGV);
    InstalledHandler installed;
    QVERIFY(installed.installed);
    // The calling thread is registered once; a second Init fails and keeps the first.
    QCOMPARE(installed.handler->InstallThreadHandlers(0x1FFF), 1);
    const ZqCrInitInputData again = Input();
    QCOMPARE(installed.handler->Init(&again), 0);

    // Another thread that never registered restores nothing.
    int otherResult = 0;
    std::thread other([&] {
        // Nothing was installed for this thread yet, so the call returns 1. The result is read
        // only after join, which makes the shared variable safe to use without a lock.
        otherResult = installed.handler->RestoreThreadHandlers();
        QCOMPARE(installed.handler->InstallThreadHandlers(0x1FFF), 0);
        QCOMPARE(installed.handler->RestoreThreadHandlers(), 0);
    });
    other.join();
    QCOMPARE(otherResult, 1);
    // Signal actions belong to the whole process, so the other thread's restore must leave the
    // action in place while this thread is still registered.
    QCOMPARE(CurrentAction(SIGSEGV).handler, reinterpret_cast<void *>(&CCrashHandler::SigsegvHandler));
    QCOMPARE(installed.handler->RestoreThreadHandlers(), 0);
    QVERIFY(CurrentAction(SIGSEGV) == segvBefore);
    // The registration is gone after the first restore, so a second one has nothing to undo and
    // returns 1.
    QCOMPARE(installed.handler->RestoreThreadHandlers(), 1);
}

void tst_CrashHandler::noExceptionPointersNoPayload()
{
    InstalledHandler installed;
    QVERIFY(installed.installed);
    // No crash has happened in this process, so no payload may be built and the length is 0.
    QCOMPARE(installed.handler->FormatToCmdLines(), size_t(0));
}

void tst_CrashHandler::handOver_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("handlerName");
    QTest::addColumn<bool>("mainThread");
    QTest::newRow("null write") << "nullwrite" << SIGSEGV << "SigsegvHandler" << true;
    QTest::newRow("division by zero") << "divzero" << SIGFPE << "SigfpeHandler" << true;
    QTest::newRow("abort") << "abort" << SIGABRT << "SigabrtHandler" << true;
    QTest::newRow("stack overflow") << "stackoverflow" << SIGSEGV << "SigsegvHandler" << true;
    // An alternate signal stack belongs to one thread and a new thread starts without one. These
    // rows check that threads begun in different ways each have one when their stack overflows.
    QTest::newRow("stack overflow on a worker thread") << "stackoverflow-thread" << SIGSEGV
                                                       << "SigsegvHandler" << false;
    QTest::newRow("stack overflow on a pool thread") << "stackoverflow-pool" << SIGSEGV
                                                     << "SigsegvHandler" << false;
    QTest::newRow("stack overflow on a C11 thread") << "stackoverflow-c11" << SIGSEGV
                                                    << "SigsegvHandler" << false;
    QTest::newRow("stack overflow on a timer's thread") << "stackoverflow-timer" << SIGSEGV
                                                        << "SigsegvHandler" << false;
    // Here the process ends by SIGABRT, but the crash must be reported under the terminate
    // handler's name, so handlerName is not simply derived from the signal.
    QTest::newRow("exception leaving noexcept") << "noexcept" << SIGABRT << "TerminateHandler"
                                                << true;
    QTest::newRow("pure virtual call") << "purevirtual" << SIGABRT << "TerminateHandler" << true;
}

void tst_CrashHandler::handOver()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    QFETCH(QString, handlerName);
    QFETCH(bool, mainThread);
    Run run;
    RunChild(run, mode, "write", CCrashHandler::kDefaultWaitLimitMs, true);
    // A failed check inside RunChild returns only from RunChild. Without this test the code below
    // would read a half-filled Run.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    QCOMPARE(run.exitStatus, QProcess::CrashExit);
    // The child must still die by the signal of its crash after the report, so that its parent
    // sees the true cause.
    QCOMPARE(run.exitCode, signal);

    const QByteArrayList arguments = run.starts.first();
    QVERIFY(arguments.size() >= 1);
    QVERIFY(arguments.first().startsWith(kCrashDataMarker));
    QStringList values;
    // Unlike PreparedArguments, this list lacks the program's path: entry 0 is the marker with the
    // payload and the values begin at 1.
    for (int i = 1; i < arguments.size(); ++i)
        values << QString::fromUtf8(arguments.at(i));
    QCOMPARE(values, kExpectedValues);

    CrashData data;
    QVERIFY(CrashPayloadReadCommandLine(arguments.first().constData(), size_t(arguments.first().size()),
                                        data));
    QCOMPARE(QString::fromStdString(data.handlerName), handlerName);
    QCOMPARE(int(data.exceptionCode), signal);
    QCOMPARE(qint64(data.processId), run.pid);
    // On Linux the main thread's id equals the process id, so equality tells whether the crash was
    // on the main thread.
    QCOMPARE(qint64(data.threadId) == run.pid, mainThread);
    QCOMPARE(data.appName, std::string("VembroIM"));
    QCOMPARE(data.crashName, std::string("VembroIM"));
    QVERIFY(data.exceptionPointers != 0);
    QVERIFY(data.instructionPointer != 0);
    QVERIFY(data.stackPointer != 0);
    if (mode == "nullwrite")
        QCOMPARE(data.exceptionParam1, quint64(16));
    if (mode == "divzero")
        QCOMPARE(data.exceptionParam1, data.exceptionAddress);

    // Both secret values in kParams contain "SECRET", so this one search covers the cookie and the
    // authId.
    QVERIFY(!run.output.contains("SECRET"));
    QVERIFY2(run.output.contains(("QVK--CCrashHandler::" + handlerName).toUtf8()), run.output);
}

void tst_CrashHandler::commandLineTracedWhole_data()
{
    QTest::addColumn<int>("extraLength"); // added to the temporary folder's path
    QTest::newRow("save path of 30 characters and more") << 40;
    QTest::newRow("command line longer than a trace line") << 1600;
}

void tst_CrashHandler::commandLineTracedWhole()
{
    QFETCH(int, extraLength);
    QString subFolder;
    // Builds the path from folder names of at most 200 characters, below the usual limit of 255
    // for one name. For 1600, seven rounds add 201 characters each, 1407 in all, and the last adds
    // "/" and 193 more, which gives 1601.
    while (subFolder.size() < extraLength)
        subFolder += "/" + QString(qMin(200, extraLength - subFolder.size()), 'd');
    Run run;
    RunChild(run, "nullwrite", "exit", CCrashHandler::kDefaultWaitLimitMs, true, subFolder);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    const QByteArray marker = run.starts.first().value(0);
    QVERIFY(marker.startsWith(kCrashDataMarker));

    // A text longer than a line goes on in further lines, each with the prefix.
    const int begin = run.errors.indexOf("QVK--Command Line = ");
    const int end = run.errors.indexOf("QVK--Command Line Parameters = ");
    QVERIFY2(begin >= 0 && end > begin, run.errors);
    QByteArray traced = run.errors.mid(begin, end - begin);
    QVERIFY(traced.endsWith('\n'));
    // The last line end goes first, so that the replacement below meets only the breaks between
    // lines. "QVK--ab\nQVK--cd" then becomes "QVK--abcd"; the first prefix stays because no line
    // break stands before it.
    traced.chop(1);
    traced.replace("\nQVK--", "");
    QCOMPARE(traced, "QVK--Command Line = " + marker);
}

void tst_CrashHandler::hangingReportProgramEndsAtTheLimit()
{
    const int limitMs = 1500;
    Run run;
    RunChild(run, "nullwrite", "hang", limitMs, true);
    if (QTest::currentTestFailed())
        return;
    // The report programs still hang after the child has ended. They are killed before the
    // comparisons, since a failing one returns at once and would leave them running.
    for (qint64 pid : run.startPids)
        ::kill(pid_t(pid), SIGKILL);
    QCOMPARE(run.starts.size(), 1);
    QCOMPARE(run.exitCode, SIGSEGV);
    // The child's clock may read a few milliseconds early.
    QVERIFY2(run.ranMs >= limitMs * 95 / 100, qPrintable(QString::number(run.ranMs)));
    QVERIFY(run.output.contains("Native Crash Wait Timeout"));
}

void tst_CrashHandler::reportProgramEndingWithoutByteEndsTheWait()
{
    // With the full limit, only the stand-in's end can release the child without the
    // time-out's line.
    Run run;
    RunChild(run, "abort", "exit", CCrashHandler::kDefaultWaitLimitMs, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    QCOMPARE(run.exitCode, SIGABRT);
    QVERIFY(!run.output.contains("Native Crash Wait Timeout"));
}

void tst_CrashHandler::twoCrashingThreadsReportOnce()
{
    Run run;
    RunChild(run, "twothreads", "write", CCrashHandler::kDefaultWaitLimitMs, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    QCOMPARE(run.exitCode, SIGSEGV);
    CrashData data;
    const QByteArray marker = run.starts.first().value(0);
    QVERIFY(CrashPayloadReadCommandLine(marker.constData(), size_t(marker.size()), data));
    // The line end after the number keeps a shorter id from matching the start of a longer one,
    // such as 12 in 123.
    QVERIFY2(run.output.contains("thread " + QByteArray::number(data.threadId) + "\n"), run.output);
    // The report must name one of the crashing threads, not the main thread, whose id would equal
    // the process id.
    QVERIFY(qint64(data.threadId) != run.pid);
}

// One argument of a new program is limited to 128 KiB: a longer parameter would keep the
// report program from starting for every later crash. It is cut, at a character boundary.
void tst_CrashHandler::oversizeParamIsCut()
{
    InstalledHandler installed;
    QVERIFY(installed.installed);
    // A two-byte character straddles the 64 KiB mark.
    const std::string big = std::string(64 * 1024 - 1, 'x') + "\xC3\xA9" + std::string(200 * 1024, 'y');
    installed.handler->SetCrashParam("UserID", big.c_str());
    const std::vector<std::string> arguments = installed.handler->PreparedArguments();
    // The path, the marker and the single value.
    QCOMPARE(arguments.size(), size_t(3));
    // The two-byte character takes bytes 65535 and 65536, counted from 0. A cut after 65536 bytes
    // would split it, so the whole character goes and 65535 bytes remain.
    QCOMPARE(arguments.back(), std::string(64 * 1024 - 1, 'x'));
    installed.handler->SetCrashParam("UserID", "userId:42");
    QCOMPARE(installed.handler->PreparedArguments().back(), std::string("userId:42"));
}

// Parameters set on one thread while another destroys the handler: the destroy waits for
// the crash lock, which the setter holds (ASan reports a use after free otherwise).
void tst_CrashHandler::setParamsWhileDestroyed()
{
    std::atomic<bool> stop {false};
    std::thread setter([&stop] {
        // The call takes no instance, so it may also run between two rounds of the loop below,
        // when no handler exists.
        while (!stop)
            CrashHandler_SetCrashParams("UserID", "userId:42");
    });
    for (int i = 0; i < 300; ++i) {
        InstalledHandler installed;
        QVERIFY(installed.installed);
    }
    // Must come before join, which would otherwise wait forever for the setter's loop.
    stop = true;
    setter.join();
}

// A child forked while another thread holds the crash lock ends (its exit waits on the lock).
void tst_CrashHandler::forkWhileAnotherThreadHoldsTheLock()
{
    for (int i = 0; i < 20; ++i) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", QString(kSanitizersOff) + ":detect_leaks=0");
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(CRASH_CHILD), {"fork-while-locked", CRASH_REPORT_STUB, "1000"});
        // A child stuck on the lock never ends, so it shows up here as a time-out.
        QVERIFY(child.waitForFinished(TestWait::bound(1000)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
}

// Only gives the timers a function to name. They are deleted without being armed, so it is not
// called.
static void NoteExpiry(sigval) {}

// Thread-notified timers with distinct values: the records kept for them stop at their bound,
// and a timer past it is still made.
void tst_CrashHandler::timerRecordsBounded()
{
    // Gives each timer an address of its own, 100 more than the bound. An element is one byte, so
    // sizeof is also the number of elements.
    static char values[kMaxTimerRecords + 100];
    for (size_t i = 0; i < sizeof values; ++i) {
        sigevent event {};
        event.sigev_notify = SIGEV_THREAD;
        event.sigev_notify_function = NoteExpiry;
        event.sigev_value.sival_ptr = &values[i];
        timer_t timer;
        QCOMPARE(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
        QCOMPARE(timer_delete(timer), 0);
    }
    // All the timers are deleted by now, yet the count stands at the bound: deleting a timer does
    // not drop its record.
    QCOMPARE(TimerRecordCount(), kMaxTimerRecords);
}

void tst_CrashHandler::sigtermEndsNormally()
{
    Run run;
    // With expectStart false, RunChild neither waits for a start file nor sends the byte; it only
    // waits for the child to end.
    RunChild(run, "sigterm", "write", CCrashHandler::kDefaultWaitLimitMs, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 0);
    // QProcess reports any end by a signal as CrashExit, so this is also the expected result of a
    // plain SIGTERM.
    QCOMPARE(run.exitStatus, QProcess::CrashExit);
    QCOMPARE(run.exitCode, SIGTERM);
    QVERIFY(!run.output.contains("CCrashHandler::Sig"));
}

void tst_CrashHandler::deadOutputDelaysNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("full pipe nobody reads") << "nullwrite-fullpipe";
    QTest::newRow("closed pipe") << "nullwrite-closedpipe";
}

void tst_CrashHandler::deadOutputDelaysNothing()
{
    QFETCH(QString, mode);
    Run run;
    // The running time is not compared here. A child blocked on its output fails inside RunChild,
    // at the 30 s wait for a start or the 90 s wait for the end.
    RunChild(run, mode, "exit", CCrashHandler::kDefaultWaitLimitMs, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    QCOMPARE(run.exitStatus, QProcess::CrashExit);
    QCOMPARE(run.exitCode, SIGSEGV);
}

void tst_CrashHandler::crashOnAnotherThreadOutlivesMain_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("program");
    QTest::newRow("destroy") << "destroy-during-crash" << CRASH_CHILD;
    QTest::newRow("destroy, checked by the address sanitizer") << "destroy-during-crash"
                                                                << CRASH_CHILD_ASAN;
    QTest::newRow("main returns") << "return-during-crash" << CRASH_CHILD;
    QTest::newRow("main returns, checked by the address sanitizer") << "return-during-crash"
                                                                     << CRASH_CHILD_ASAN;
}

void tst_CrashHandler::crashOnAnotherThreadOutlivesMain()
{
    QFETCH(QString, mode);
    QFETCH(QString, program);
    Run run;
    // In "write" mode the report program holds back its answer, so RunChild checks that the
    // process is still alive while the crashing thread waits.
    RunChild(run, mode, "write", CCrashHandler::kDefaultWaitLimitMs, true, QString(), program);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.starts.size(), 1);
    // An exit code from main would mean that the process ended before the crash was handled, so
    // the end must come from SIGSEGV itself.
    QVERIFY2(run.exitStatus == QProcess::CrashExit && run.exitCode == SIGSEGV, run.output);
    QVERIFY2(!run.output.contains("AddressSanitizer"), run.output);
}

// Supplies a main function with a QCoreApplication, so no display is needed. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_CrashHandler)
#include "tst_crashhandler.moc"
