/*
 * Checks DbghelpModule, which offers symbol lookup, module lookup and stack walking on top of
 * libraries it loads by name. One test names libraries that can't be found and compares what each
 * call returns and prints. Another looks up addresses of its own process, inside and outside its
 * modules, and the last walks the stack of a forked child stopped under ptrace. These two open a
 * session with SymInitialize, make their calls, and close it with SymCleanup.
 */
#include <QtTest>

#include "CapturedOutput.h"

#include <csignal>
#include <cstdio>

#include <elf.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CrashProcess.h"
#include "DbghelpModule.h"

// Stops the process with two known functions on its stack. noinline gives each a frame of its own,
// extern "C" keeps the names unmangled for the comparisons, and the asm behind each call keeps it
// from becoming a tail jump, which would drop the frame from the walk.
extern "C" __attribute__((noinline)) void DbghelpWalkInner()
{
    raise(SIGSTOP);
    asm volatile("" ::: "memory");
}

extern "C" __attribute__((noinline)) void DbghelpWalkOuter()
{
    DbghelpWalkInner();
    asm volatile("" ::: "memory");
}

namespace {

// Addresses in no mapping of the process: below every module, between two and above all.
QList<quint64> AddressesInNoModule(pid_t process)
{
    const std::vector<MappedRegion> regions = ReadMappedRegions(process);
    const std::vector<MappedFile> files = MappedFiles(regions);
    const quint64 userTop = 0x7ffffffff000ULL;
    QList<quint64> candidates = {0x1000};
    if (!files.empty())
        candidates << files.front().base + files.front().size + 0x7000000;
    quint64 highest = 0;
    // Regions above user space, such as the vsyscall page Linux may list, are left out; with them
    // the candidate above all mappings would lie beyond userTop and be lost.
    for (const MappedRegion &region : regions) {
        if (region.end <= userTop)
            highest = std::max<quint64>(highest, region.end);
    }
    candidates << highest + 0x100000;
    QList<quint64> addresses;
    for (quint64 address : candidates) {
        // A guess that falls into a mapping or past user space is dropped, so fewer than three
        // addresses may come back.
        if (address < userTop && !RegionAt(regions, address))
            addresses << address;
    }
    return addresses;
}

// MaxNameLen tells the lookup how much room Name has, so it is set first. A failed lookup gives an
// empty string, which keeps one list entry per frame in the walk.
QString SymbolAt(DbghelpModule &module, pid_t process, uint64_t address)
{
    ZqSymbolInfo symbol {};
    symbol.MaxNameLen = sizeof(symbol.Name);
    uint64_t displacement = 0;
    return module.SymFromAddr(process, address, &displacement, &symbol) ? QString(symbol.Name)
                                                                          : QString();
}

} // namespace

class tst_DbghelpModule : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraries_data();
    void missingLibraries();
    void symbolsOfOwnProcess();
    void stackWalkOfStoppedThread_data();
    void stackWalkOfStoppedThread();
};

void tst_DbghelpModule::missingLibraries_data()
{
    QTest::addColumn<QString>("libraries");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("message");
    const QString none = "nosuch-dw.so:nosuch-unwind.so:nosuch-ptrace.so";
    // Symbols present but the unwinder missing: only the walk fails.
    const QString noUnwind = "libdw.so.1:nosuch-unwind.so:nosuch-ptrace.so";
    QTest::newRow("SymInitialize") << none << "init"
                                   << QByteArray("DbghelpModule::SymInitialize, No SymInitialize\n");
    QTest::newRow("SymCleanup") << none << "cleanup"
                                << QByteArray("DbghelpModule::SymCleanup, No SymCleanup\n");
    // The dump writer is our own: present without the libraries, it refuses a bad file quietly.
    QTest::newRow("MiniDumpWriteDump") << none << "dump" << QByteArray();
    QTest::newRow("SymGetModuleInfo64") << none << "module"
                                        << QByteArray("DbghelpModule::SymGetModuleInfo64, No SymGetModuleInfo64\n");
    QTest::newRow("SymFromAddr") << none << "symbol"
                                 << QByteArray("DbghelpModule::SymFromAddr, No SymFromAddr\n");
    QTest::newRow("StackWalk without unwinder") << noUnwind << "walk"
                                                << QByteArray("DbghelpModule::StackWalk, Some Function Pointer is NULL.");
}

void tst_DbghelpModule::missingLibraries()
{
    QFETCH(QString, libraries);
    QFETCH(QString, call);
    QFETCH(QByteArray, message);
    DbghelpModule module(libraries.toUtf8().constData());
    const pid_t self = getpid();
    // Starts at -1, so a call name that matches no branch fails the comparison with 0 below.
    int result = -1;
    const QByteArray printed = Captured(STDOUT_FILENO, [&] {
        ZqModuleInfo info {};
        ZqSymbolInfo symbol {};
        ZqStackFrame frame {};
        uint64_t displacement = 0;
        if (call == "init")
            result = module.SymInitialize(self, nullptr, 1);
        else if (call == "cleanup")
            result = module.SymCleanup(self);
        else if (call == "dump")
            result = module.MiniDumpWriteDump(self, self, -1, 0x74, nullptr, nullptr, nullptr);
        else if (call == "module")
            result = module.SymGetModuleInfo64(self, 0x1000, &info);
        else if (call == "symbol")
            result = module.SymFromAddr(self, 0x1000, &displacement, &symbol);
        else if (call == "walk")
            result = module.StackWalk(EM_X86_64, self, self, &frame, nullptr);
    });
    QCOMPARE(result, 0);
    // Any text starts with an empty one, so the quiet row needs an exact comparison.
    if (message.isEmpty())
        QCOMPARE(printed, QByteArray());
    else
        QVERIFY2(printed.startsWith(message), printed);
}

void tst_DbghelpModule::symbolsOfOwnProcess()
{
    DbghelpModule module(DbghelpModule::kDefaultLibraries);
    QVERIFY(module.IsLoaded());
    const pid_t self = getpid();
    QCOMPARE(module.SymInitialize(self, nullptr, 1), 1);
    QCOMPARE(module.SymInitialize(self, nullptr, 1), 0);

    // Three bytes into the function, so the lookup has to find the symbol that covers the address:
    // displacement 3, and Address back at the start.
    const uint64_t address = reinterpret_cast<uintptr_t>(&DbghelpWalkOuter) + 3;
    ZqSymbolInfo symbol {};
    symbol.MaxNameLen = sizeof(symbol.Name);
    uint64_t displacement = 0;
    QCOMPARE(module.SymFromAddr(self, address, &displacement, &symbol), 1);
    QCOMPARE(QString(symbol.Name), QString("DbghelpWalkOuter"));
    QCOMPARE(displacement, uint64_t(3));
    QCOMPARE(symbol.Address, address - 3);

    ZqModuleInfo info {};
    QCOMPARE(module.SymGetModuleInfo64(self, address, &info), 1);
    QVERIFY2(QByteArray(info.ImageName).endsWith("/tst_dbghelpmodule"), info.ImageName);
    QVERIFY(info.BaseOfImage <= address && address < info.BaseOfImage + info.ImageSize);
    QCOMPARE(module.SymFromAddr(self, 8, &displacement, &symbol), 0);
    // An address in no module is unknown, never the nearest module's.
    const QList<quint64> nowhere = AddressesInNoModule(self);
    QVERIFY(nowhere.size() >= 2);
    for (quint64 garbage : nowhere) {
        ZqModuleInfo none {};
        QVERIFY2(module.SymGetModuleInfo64(self, garbage, &none) == 0,
                 qPrintable(QString::number(garbage, 16) + " " + none.ImageName));
        QCOMPARE(module.SymFromAddr(self, garbage, &displacement, &symbol), 0);
    }

    // The cleanup ends the session: a second cleanup and a lookup that worked before both return
    // 0.
    QCOMPARE(module.SymCleanup(self), 1);
    QCOMPARE(module.SymCleanup(self), 0);
    QCOMPARE(module.SymFromAddr(self, address, &displacement, &symbol), 0);
}

void tst_DbghelpModule::stackWalkOfStoppedThread_data()
{
    QTest::addColumn<bool>("givenRegisters");
    QTest::newRow("from the thread's registers") << false;
    QTest::newRow("from registers the caller gives") << true;
}

void tst_DbghelpModule::stackWalkOfStoppedThread()
{
    QFETCH(bool, givenRegisters);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Makes the parent the tracer, so the SIGSTOP raised in DbghelpWalkInner is reported to
        // its waitpid without WUNTRACED, and it may read the stopped child's registers.
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        DbghelpWalkOuter();
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSTOPPED(status));

    // Left at zero, the frame makes the walk begin from the thread's own registers; otherwise it
    // begins from the three values filled in below.
    ZqStackFrame frame {};
    if (givenRegisters) {
        user_regs_struct registers {};
        QCOMPARE(ptrace(PTRACE_GETREGS, child, nullptr, &registers), 0L);
        frame.AddrPC = registers.rip;
        frame.AddrStack = registers.rsp;
        frame.AddrFrame = registers.rbp;
    }
    DbghelpModule module(DbghelpModule::kDefaultLibraries);
    QCOMPARE(module.SymInitialize(child, nullptr, 1), 1);
    QStringList names;
    // Frames after the first hold return addresses, which point behind the call. If the call is a
    // function's last instruction, that is already the next function, so 1 is taken off to stay
    // inside the caller. Frame 0 is the exact stop position.
    for (int i = 0; i < 64 && module.StackWalk(EM_X86_64, child, child, &frame, nullptr); ++i)
        names << SymbolAt(module, child, frame.AddrPC - (i > 0 ? 1 : 0));
    module.SymCleanup(child);
    // Killed and reaped before the names are checked, so a wrong name leaves no stopped child
    // behind.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);

    // The stop happens inside raise, so library frames may come before DbghelpWalkInner and its
    // index isn't fixed. value gives an empty string past the end of the list.
    const int inner = names.indexOf("DbghelpWalkInner");
    QVERIFY2(inner >= 0, qPrintable(names.join(',')));
    QCOMPARE(names.value(inner + 1), QString("DbghelpWalkOuter"));
    QVERIFY2(names.contains("main"), qPrintable(names.join(',')));
    QVERIFY(frame.WalkState == nullptr);
}

QTEST_GUILESS_MAIN(tst_DbghelpModule)
#include "tst_dbghelpmodule.moc"
