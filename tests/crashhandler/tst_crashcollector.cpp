#include <QtTest>

#include <csignal>
#include <elf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CCrashHandler.h"
#include "CrashBundle.h"
#include "CapturedOutput.h"
#include "CrashHelpers.h"
#include "CrashPayload.h"
#include "CrashProcess.h"
#include "ZqCrashHandler.h"
#include "TestWait.h"

#include <atomic>
#include <cstdio>
#include <sys/syscall.h>
#include <thread>

// File systems the bundle must work on too, played by the calls it names files with: one
// without RENAME_NOREPLACE (FUSE, NFS, eCryptfs), one without hard links either.
static std::atomic<bool> gWithoutNoReplace{false};
// Stored by bundleWithoutNoReplaceRename just before it packs and cleared straight after, so the
// other tests see link() as the kernel gives it.
static std::atomic<bool> gWithoutLinks{false};

// The test program's definition takes the place of the C library's, so a call by this name lands
// here. A plain rename, with no RENAME_NOREPLACE among its flags, goes through even while the
// switch is on.
extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    // EINVAL is what the kernel reports when a file system does not support a rename flag. It
    // differs from EEXIST, which would mean that the target name is taken.
    if ((flags & RENAME_NOREPLACE) && gWithoutNoReplace) {
        errno = EINVAL;
        return -1;
    }
    // The raw system call is needed because calling renameat2 by name would come back into this
    // function without end. syscall() returns -1 and sets errno on failure, so the caller sees the
    // usual contract.
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

// Replaces the C library's link() in the same way, so that the packer's way out when a rename
// cannot refuse a taken name can itself be closed off.
extern "C" int link(const char *from, const char *to) noexcept
{
    // EPERM is the kernel's answer for a file system that has no hard links, again distinct from
    // the EEXIST of a taken name.
    if (gWithoutLinks) {
        errno = EPERM;
        return -1;
    }
    // linkat with AT_FDCWD on both sides and no flags does what link() does: relative paths start
    // at the current folder and a symbolic link is not followed.
    return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

// A pruner that runs in the instant between a packer's making of its temporary and its lock:
// each pending count runs one prune there, in the packer's own first lock.
static std::atomic<int> gPrunesInLockWindow{0};
// A plain string read inside flock without a lock. The test therefore assigns it before it raises
// gPrunesInLockWindow; changing it while a prune may be running would be a data race.
static std::string gPruneFolder;
// Marks the thread that is already inside the injected prune, so a flock call made by that prune
// goes straight to the kernel and does not start another one. It is per thread, so other threads'
// locks are not affected.
static thread_local bool tPruning = false;

// Runs the pending prune on the calling thread before the lock is taken, which puts it at the same
// point on each run and does not leave it to thread timing.
extern "C" int flock(int fd, int operation) noexcept
{
    // The bit test also matches LOCK_EX | LOCK_NB, while shared locks and unlocks pass by. With
    // the count at zero, its resting value, this is a plain flock.
    if ((operation & LOCK_EX) && !tPruning && gPrunesInLockWindow > 0) {
        // Counted down before the prune starts, so a count of 1 gives one prune. The limit of 1000
        // bundles is far above what the test folder holds, which leaves temporaries as the thing
        // the prune could take.
        --gPrunesInLockWindow;
        tPruning = true;
        CrashPruneBundles(gPruneFolder, "VembroIM", 1000);
        tPruning = false;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace {

// Passed as ASAN_OPTIONS. In a build with AddressSanitizer its own signal handlers would otherwise
// compete with the crash hooks for these signals; other builds ignore the variable.
const char kSanitizersOff[] =
    "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
// The child holds this text shifted by one character and restores it into a malloc buffer at run
// time. Finding it in a dump therefore shows that heap memory was written, not just a constant of
// the program.
const QByteArray kHeapMarker = "ZQCR-HEAP-MARKER-7d3f1a";

// Stands for a descriptor on which the collector signals: the tests hand out fds[1] and later look
// for a byte at fds[0]. Both ends are closed with the object, so it must outlive the collector's
// run.
struct Pipe
{
    // The -1 values mean that if pipe2 fails, the later reads and closes hit an invalid descriptor
    // and not standard input, which is descriptor 0.
    int fds[2] = {-1, -1};
    Pipe() { pipe2(fds, O_CLOEXEC | O_NONBLOCK); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    // Takes the byte out of the pipe, so a second call asks about a second byte. The pipe is
    // non-blocking: with nothing written, read returns -1 at once and the answer is false, where a
    // blocking pipe would hang the test.
    bool HasByte() const
    {
        char byte = 0;
        return read(fds[0], &byte, 1) == 1;
    }
};

// A hand-over command line as a crashing process would build it.
QByteArray CommandLine(uint64_t exceptionPointers, int processId, const QByteArray &crashName,
                       const QString &savePath, int waitDescriptor)
{
    // The encoded path needs a variable of its own, because the texts below keep a bare pointer
    // into it until the fixed part has been built.
    const QByteArray save = savePath.toUtf8();
    const CrashPayloadTexts texts = {"VembroIM", "1.1.1", "VembroIM", save.constData(),
                                     "VembroIM_WAIT", crashName.constData()};
    const std::string fixed = CrashPayloadFixedPart(exceptionPointers, texts);
    const char handler[] = "SigsegvHandler";
    const CrashPayloadFacts facts = {handler, processId, processId, 11, 1, 0x1000, 16, 0,
                                     0x1000, 0x2000, 0x3000, waitDescriptor};
    // Room for the fixed part plus the most the variable part can take for this handler name. The
    // name's length is passed without its terminating NUL: sizeof gives 15 for "SigsegvHandler",
    // so 14 goes in.
    std::vector<char> payload(fixed.size() + CrashPayloadVariableCapacity(sizeof(handler) - 1));
    const size_t length = CrashPayloadFormat(payload.data(), payload.size(), fixed.data(),
                                             fixed.size(), facts);
    // The marker stays in plain text in front and the payload follows in Base64. Only the bytes
    // the formatter reported are encoded, not the whole buffer, whose unused end would otherwise
    // become part of the payload.
    return QByteArray(kCrashDataMarker)
        + QByteArray::fromStdString(Base64EncodeText(payload.data(), length));
}

// The starting values are the ones a test would reject: nothing created, a second create that
// succeeded, and a result of -1 that is neither the 0 of a refusal nor a success checked for here.
struct Collected
{
    bool created = false;
    bool secondInit = true;
    qintptr result = -1;
    QByteArray output;
};

// Runs the collect export in this process, as the report program would.
Collected Collect(const QByteArray &commandLine, int dumpType, int failDescriptor)
{
    Collected collected;
    // The descriptor travels as decimal text, for example "7"; callers with no descriptor to offer
    // pass -1. The array is a local here because data keeps a pointer into it while the worker
    // runs.
    const QByteArray fail = QByteArray::number(failDescriptor);
    collected.output = Captured(STDOUT_FILENO, [&] {
        ZqCrInitOutputData data = {commandLine.constData(), fail.constData(), pthread_t(),
                                   dumpType};
        collected.created = CrashHandler_CreateCollectCrashHandler(&data);
        if (collected.created) {
            void *result = nullptr;
            pthread_join(data.workerThread, &result);
            collected.result = reinterpret_cast<qintptr>(result);
            // Asked after the worker has ended but before the release, to show that a collector
            // which has done its work still refuses to be initialised again.
            collected.secondInit = CrashHandler_CreateCollectCrashHandler(&data);
        }
        CrashHandler_ReleaseCollectCrashHandler();
    });
    return collected;
}

// Leaves a file with three known bytes, emptying one that is there already. True means that the
// folder existed and the bytes were accepted.
bool Touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
}

// Returns what stands before the first module line. endToEnd compares the same bytes with the
// comment stream of the dump, so log and dump must carry an identical header.
QByteArray LogHeader(const QByteArray &log)
{
    return log.left(log.indexOf("Module "));
}

// Starts at the exception block, so nothing in the header or the module list can count as a frame.
// Splitting at '\n' leaves the '\r' of each line ending in place, which is why a check further
// down looks for "  main\r".
QList<QByteArray> StackLines(const QByteArray &log)
{
    QList<QByteArray> lines;
    const QByteArray block = log.mid(log.indexOf("ExceptionInfo:"));
    for (const QByteArray &line : block.split('\n')) {
        if (line.startsWith("0x"))
            lines << line;
    }
    return lines;
}

// The values of the lines holding a key, within one stream of obj2yaml's output.
QByteArrayList StreamValues(const QByteArray &yaml, const QByteArray &stream, const QByteArray &key)
{
    // Walks the text line by line with one flag. "  - Type: Exception" turns the flag on for the
    // stream Exception, the next "  - Type:" line decides it anew, and between them "Thread ID:
    // 0x1F" yields "0x1F". A stream that is not there gives an empty list.
    QByteArrayList values;
    bool inside = false;
    for (const QByteArray &line : yaml.split('\n')) {
        QByteArray trimmed = line.trimmed();
        // The first key of a list element follows a "- ", which has to go before the key can
        // match. Stream headings are left out of this, as they are recognised by the untrimmed
        // line.
        if (trimmed.startsWith("- ") && !line.startsWith("  - Type:"))
            trimmed = trimmed.mid(2);
        if (line.startsWith("  - Type:"))
            inside = trimmed.mid(trimmed.indexOf(':') + 1).trimmed() == stream;
        else if (inside && trimmed.startsWith(key + ":"))
            values << trimmed.mid(key.size() + 1).trimmed();
    }
    return values;
}

// The entry names of a zip as `unzip -l` lists them.
// The crash bundles in a folder, and anything left of their temporary files.
QStringList Bundles(const QString &folder)
{
    // The pattern must match to the end of the name, so a temporary such as "x.zip.AbC123" is not
    // counted as a bundle. Sorting by name gives the tests a fixed order to compare with.
    return QDir(folder).entryList({"VembroIM_*.zip"}, QDir::Files, QDir::Name);
}
// Hidden files are asked for as well, since a listing leaves out names that begin with a dot. An
// empty result after a pack shows that no temporary stayed behind.
QStringList BundleLeftovers(const QString &folder)
{
    return QDir(folder).entryList({"*.zip.*", "*.part"}, QDir::Files | QDir::Hidden);
}

// Runs the crashing child with the collecting stand-in; its output and process id.
QByteArray CrashOnce(const QString &folder, qint64 *pid = nullptr, const QByteArray &fileLimit = QByteArray())
{
    // Returns when the child has ended or the time is up and does not check which. The bundle may
    // appear after that, so callers poll for it and use the returned output to explain a failure.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZQCR_STUB_DIR", folder);
    environment.insert("ZQCR_STUB_MODE", "collect");
    environment.insert("ASAN_OPTIONS", kSanitizersOff);
    if (!fileLimit.isEmpty())
        environment.insert("ZQCR_STUB_FILE_LIMIT", fileLimit);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(CRASH_CHILD, {"nullwrite", CRASH_REPORT_STUB, "60000"});
    child.waitForStarted();
    // Must be read while the child is running: processId() is 0 once the process has ended. The id
    // matters because it is part of the names of this crash's files.
    if (pid)
        *pid = child.processId();
    child.waitForFinished(TestWait::bound(9000));
    return child.readAll();
}

QStringList ZipEntryNames(const QString &zip)
{
    // An entry line of the listing has a size, a date, a time and then the name: "1234 2026-01-01
    // 10:00 Debug.log" gives "Debug.log". Headings and rules do not begin with a number, and the
    // closing total, as in "4096 2 files", has only three fields, so both drop out.
    QProcess lister;
    lister.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    // A failure comes back as a single list entry with unzip's own message. The comparison in the
    // test then fails and shows the reason, where an empty list would only say that entries are
    // missing.
    if (!lister.waitForFinished(30000) || lister.exitCode() != 0)
        return {QStringLiteral("unzip failed: ") + QString::fromLocal8Bit(lister.readAllStandardError())};
    QStringList names;
    for (const QString &line : QString::fromLocal8Bit(lister.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.simplified().split(' ');
        bool sized = false;
        fields.value(0).toLongLong(&sized);
        // The name may contain spaces, so the fields from the fourth on are joined again. Runs of
        // several spaces come back as one, because the line was simplified first.
        if (sized && fields.size() >= 4)
            names << QStringList(fields.mid(3)).join(' ');
    }
    return names;
}

QByteArray ZipEntry(const QString &zip, const QString &name)
{
    // The option -p writes the bytes of the entry alone, with no names around them. Errors are not
    // reported separately: they show up as content that differs from what the test expects.
    QProcess reader;
    reader.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    reader.waitForFinished(30000);
    return reader.readAllStandardOutput();
}

// An ELF file with one note segment: a GNU build-id note whose header claims the given name
// and id sizes, followed by "GNU" and 20 id bytes whatever the header says.
QByteArray ElfWithBuildIdNote(uint32_t nameSize, uint32_t idSize)
{
    // Only the header's two sizes follow the arguments. The note is 12 + 4 + 20 = 36 bytes in
    // every case, and the program header states that true size, so a larger claim in the note
    // header points past the segment.
    QByteArray note;
    const Elf64_Nhdr noteHeader = {nameSize, idSize, NT_GNU_BUILD_ID};
    note.append(reinterpret_cast<const char *>(&noteHeader), sizeof(noteHeader));
    // The length of 4 takes in the terminating NUL, which belongs to the name in a GNU note. With
    // nameSize 4 the header therefore tells the truth about the name.
    note.append("GNU", 4);
    // The id bytes count up from a0 to b3, so that a shortened or shifted id can be told from the
    // right one.
    for (int i = 0; i < 20; ++i)
        note.append(char(0xA0 + i));
    Elf64_Ehdr elf {};
    std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
    elf.e_ident[EI_CLASS] = ELFCLASS64;
    elf.e_ident[EI_DATA] = ELFDATA2LSB;
    elf.e_ident[EI_VERSION] = EV_CURRENT;
    elf.e_type = ET_DYN;
    elf.e_machine = EM_X86_64;
    elf.e_version = EV_CURRENT;
    // The one program header follows the ELF header directly and the note follows that: 64 bytes,
    // then 56, so the note starts at offset 120 and the file is 156 bytes long.
    elf.e_phoff = sizeof(elf);
    elf.e_ehsize = sizeof(elf);
    elf.e_phentsize = sizeof(Elf64_Phdr);
    elf.e_phnum = 1;
    Elf64_Phdr program {};
    program.p_type = PT_NOTE;
    program.p_offset = sizeof(elf) + sizeof(program);
    program.p_filesz = program.p_memsz = static_cast<Elf64_Xword>(note.size());
    program.p_align = 4;
    return QByteArray(reinterpret_cast<const char *>(&elf), sizeof(elf))
        + QByteArray(reinterpret_cast<const char *>(&program), sizeof(program)) + note;
}

// True only if the whole content was accepted; a short write counts as a failure, so a test does
// not go on with half a module.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The tests run one after another in one process. Those that install the hooks destroy them again,
// because the handler is a single shared object and a second create keeps the first record.
class tst_CrashCollector : public QObject
{
    Q_OBJECT

private slots:
    void createChecks_data();
    void createChecks();
    void secondCreateKeepsFirstRecord();
    void collectorRefusesOrReleases_data();
    void collectorRefusesOrReleases();
    void earlierDumpsStay_data();
    void earlierDumpsStay();
    void endToEnd_data();
    void endToEnd();
    void failedDumpAfterAGoodCrash();
    void overlappingCrashesKeepTheirBundles_data();
    void overlappingCrashesKeepTheirBundles();
    void dumpNameTaken();
    void bundleWithoutNoReplaceRename_data();
    void bundleWithoutNoReplaceRename();
    void pruneKeepsTheNewest();
    void pruneBesideLivePackers_data();
    void pruneBesideLivePackers();
    void crashAmongBundlesDatedAhead();
    void crashesAfterBundlesOfAZoneAhead();
    void buildIdNote_data();
    void buildIdNote();
    void crashWithHostileModuleNote();
};

void tst_CrashCollector::createChecks_data()
{
    // The rows follow the order of the checks: each one makes the fields of the earlier checks
    // valid and breaks the next. The first row leaves all four empty and expects the complaint
    // about the crash name, which shows that this check comes first.
    QTest::addColumn<QByteArray>("crashName");
    QTest::addColumn<QByteArray>("reportPath");
    QTest::addColumn<QByteArray>("waitName");
    QTest::addColumn<QString>("savePath"); // "@" stands for a temporary folder
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("crash name first") << QByteArray() << QByteArray() << QByteArray() << QString()
                                      << false << QByteArray("Error Crash Name Empty\n");
    QTest::newRow("report path empty") << QByteArray("VembroIM") << QByteArray() << QByteArray("W")
                                       << "@" << false << QByteArray("Error Crash Report Path Empty\n");
    QTest::newRow("report path missing") << QByteArray("VembroIM") << QByteArray("/nonexistent/Ferrick.exe")
                                         << QByteArray("W") << "@" << false
                                         << QByteArray("Error Crash Report Path Not found\n");
    QTest::newRow("wait name empty") << QByteArray("VembroIM") << QByteArray("/bin/true") << QByteArray()
                                     << "@" << false << QByteArray("Error Wait Name Empty\n");
    QTest::newRow("save path empty") << QByteArray("VembroIM") << QByteArray("/bin/true") << QByteArray("W")
                                     << QString() << false << QByteArray("Error Crash Save Path Empty\n");
    QTest::newRow("save path uncreatable") << QByteArray("VembroIM") << QByteArray("/bin/true")
                                           << QByteArray("W") << "/proc/zq-nosuch/IMLog" << false
                                           << QByteArray("Error Crash Save Path Error\n");
    // The collector accepts only absolute folders without "..".
    QTest::newRow("save path relative") << QByteArray("VembroIM") << QByteArray("/bin/true")
                                        << QByteArray("W") << "zq-relative/IMLog" << false
                                        << QByteArray("Error Crash Save Path Error\n");
    // The folder this path leads to lies inside the temporary one; the ".." alone is reason enough
    // for a refusal. The test then checks that "a" was not made on the way.
    QTest::newRow("save path leaving its folder") << QByteArray("VembroIM") << QByteArray("/bin/true")
                                                  << QByteArray("W") << "@/a/../IMLog" << false
                                                  << QByteArray("Error Crash Save Path Error\n");
    QTest::newRow("save path exists") << QByteArray("VembroIM") << QByteArray("/bin/true") << QByteArray("W")
                                      << "@" << true << QByteArray("Crash Save Path  = ");
    // Three folder levels are missing here, so the create has to make the parents too.
    QTest::newRow("save path made with parents") << QByteArray("VembroIM") << QByteArray("/bin/true")
                                                 << QByteArray("W") << "@/a/b/IMLog" << true
                                                 << QByteArray("Crash Save Path  = ");
}

void tst_CrashCollector::createChecks()
{
    QFETCH(QByteArray, crashName);
    QFETCH(QByteArray, reportPath);
    QFETCH(QByteArray, waitName);
    QFETCH(QString, savePath);
    QFETCH(bool, result);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QString resolved = savePath;
    resolved.replace("@", dir.path());
    // An empty QByteArray still hands out a pointer to an empty string, so these rows test empty
    // texts and not null pointers.
    const QByteArray save = savePath.isEmpty() ? QByteArray() : resolved.toUtf8();
    const ZqCrInitInputData input = {"VembroIM", "1.1.1", "VembroIM", reportPath.constData(),
                                     save.constData(), waitName.constData(), crashName.constData()};
    // Starts as the opposite of what is expected, so the comparison cannot pass unless the create
    // call has stored its answer.
    bool created = !result;
    const QByteArray printed = Captured(STDOUT_FILENO, [&] {
        // The destroy belongs to every row, also after a refused create. Otherwise hooks from one
        // row would still be installed in the next, and its create would keep the old record.
        created = CrashHandler_CreateProcessCrashHandler(&input);
        CrashHandler_DestroyProcessCrashHandler();
    });
    QCOMPARE(created, result);
    QVERIFY2(printed.contains(message), printed);
    // The first failing check is the only error printed.
    const QByteArrayList lines = printed.split('\n');
    QCOMPARE(std::count_if(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith("Error"); }),
             result ? 0 : 1);
    if (result)
        QVERIFY(QFileInfo(QString::fromUtf8(save)).isDir());
    else // a refused folder is not made
        QVERIFY(!QFileInfo::exists(dir.filePath("a")) && !QFileInfo::exists("zq-relative"));
    QVERIFY(!CCrashHandler::GetInstance()->IsInstalled());
    // A null input is refused with false and must not be read.
    QCOMPARE(CrashHandler_CreateProcessCrashHandler(nullptr), false);
}

void tst_CrashCollector::secondCreateKeepsFirstRecord()
{
    // Destroy without a create leaves nothing installed and prints nothing.
    QCOMPARE(Captured(STDOUT_FILENO, [] { CrashHandler_DestroyProcessCrashHandler(); }), QByteArray());
    QVERIFY(!CCrashHandler::GetInstance()->IsInstalled());

    QTemporaryDir dir;
    const QByteArray save = dir.path().toUtf8();
    ZqCrInitInputData input = {"VembroIM", "1.1.1", "VembroIM", "/bin/true", save.constData(),
                               "VembroIM_WAIT", "First"};
    bool first = false, second = false;
    Captured(STDOUT_FILENO, [&] {
        // Both creates succeed, yet the second changes nothing: the record still says "First"
        // although the input now says "Second". A caller cannot rename a crash by calling create
        // again.
        first = CrashHandler_CreateProcessCrashHandler(&input);
        input.crashName = "Second";
        second = CrashHandler_CreateProcessCrashHandler(&input);
    });
    QVERIFY(first);
    QVERIFY(second);
    QCOMPARE(CCrashHandler::GetInstance()->GetCrashInfo()->crashName, std::string("First"));
    CrashHandler_SetCrashParams("UserID", "userId:7");
    // A null key must be tolerated without disturbing the parameter stored just before.
    CrashHandler_SetCrashParams(nullptr, "ignored");
    QCOMPARE(CCrashHandler::GetInstance()->GetCrashInfo()->crashParams.at("UserID"),
             std::string("userId:7"));
    CrashHandler_DestroyProcessCrashHandler();
    QVERIFY(!CCrashHandler::GetInstance()->IsInstalled());
}

void tst_CrashCollector::collectorRefusesOrReleases_data()
{
    // waitByte is the signal that lets the crashed process go on, failByte the one on the separate
    // failure descriptor. In these rows one of the two arrives, not both, and the file left by an
    // earlier crash is kept.
    QTest::addColumn<QByteArray>("crashName");
    QTest::addColumn<bool>("parent");    // the payload names the parent process
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("waitByte");
    QTest::addColumn<bool>("failByte");
    QTest::addColumn<bool>("oldDumpKept");
    QTest::addColumn<QByteArray>("message");
    // Without the marker the payload is not found, so the collector does not learn the wait
    // descriptor. The failure descriptor, passed beside the command line, is then the one that
    // gets the byte.
    QTest::newRow("no marker") << QByteArray("VembroIM") << true << false << false << false << true
                               << true << QByteArray("Parse Command Fail");
    QTest::newRow("no context block") << QByteArray("VembroIM") << true << true << true << true
                                      << false << true << QByteArray("异常指针为空");
    // A refused payload still releases the waiting process.
    QTest::newRow("not the parent") << QByteArray("VembroIM") << false << true << true << true
                                    << false << true << QByteArray("not the parent");
    QTest::newRow("crash name leaves the folder") << QByteArray("../x") << true << true << true
                                                  << true << false << true
                                                  << QByteArray("not a file name");
}

void tst_CrashCollector::collectorRefusesOrReleases()
{
    QFETCH(QByteArray, crashName);
    QFETCH(bool, parent);
    QFETCH(bool, marker);
    QFETCH(bool, created);
    QFETCH(bool, waitByte);
    QFETCH(bool, failByte);
    QFETCH(bool, oldDumpKept);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString save = dir.filePath("IMLog");
    QVERIFY(QDir().mkpath(save));
    const QString oldDump = save + "/" + QString::fromUtf8(crashName) + "_mini.dmp";
    QVERIFY(Touch(oldDump) || crashName.contains('/'));
    Pipe wait, fail;
    // The collector runs inside this test, so the process it accepts as the crashed one is the
    // parent of the test. The test's own id serves as a process that exists but is not the parent.
    QByteArray commandLine = CommandLine(0, parent ? getppid() : getpid(), crashName, save,
                                         wait.fds[1]);
    // Drops just the marker and leaves the Base64 text intact, so the refusal comes from the
    // missing marker and not from damaged data.
    if (!marker)
        commandLine = commandLine.mid(int(strlen(kCrashDataMarker)));

    const Collected collected = Collect(commandLine, 1, fail.fds[1]);
    QCOMPARE(collected.created, created);
    QVERIFY2(collected.output.contains(message), collected.output);
    QCOMPARE(wait.HasByte(), waitByte);
    QCOMPARE(fail.HasByte(), failByte);
    if (!crashName.contains('/'))
        QCOMPARE(QFile::exists(oldDump), oldDumpKept);
    // Never a log; a collector is initialised once.
    QCOMPARE(QDir(save).entryList({"*.txt"}, QDir::Files), QStringList());
    // The worker was started in these rows and refused the crash, so its result is null; a second
    // create must fail even after such a refusal.
    if (created) {
        QCOMPARE(collected.result, qintptr(0));
        QVERIFY(!collected.secondInit);
    }
}

void tst_CrashCollector::earlierDumpsStay_data()
{
    // The dump type decides between the endings _mini and _full, so files with both endings are
    // planted and each type has to leave both alone.
    QTest::addColumn<int>("dumpType");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

// Files under the crash name alone belong to no crash of this collector: another crash's or
// an older version's, they stay as they are.
void tst_CrashCollector::earlierDumpsStay()
{
    QFETCH(int, dumpType);
    QTemporaryDir dir;
    const QString save = dir.filePath("new/IMLog");
    QVERIFY(QDir().mkpath(save));
    QVERIFY(Touch(save + "/VembroIM_mini.dmp"));
    QVERIFY(Touch(save + "/VembroIM_full.dmp"));
    Pipe wait;
    // An exception pointer of 0 makes the collector stop before it writes a dump. The exact list
    // below then shows two things: the planted files are still there and no new file was added.
    const Collected collected = Collect(CommandLine(0, getppid(), "VembroIM", save, wait.fds[1]),
                                        dumpType, -1);
    QVERIFY(collected.created);
    QCOMPARE(QDir(save).entryList(QDir::Files), (QStringList{"VembroIM_full.dmp", "VembroIM_mini.dmp"}));
}

void tst_CrashCollector::endToEnd_data()
{
    // The mode is the first argument of the child program and picks its way of dying. The signal
    // is used twice, as the expected exit code and as the exception code in log and dump.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("dumpType");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("symbols");
    QTest::newRow("null write") << "nullwrite" << SIGSEGV << 1 << "VembroIM" << true;
    // An empty name, not an unset one, which would make the child fall back to its default. The
    // header must then have no AppName line.
    QTest::newRow("abort, no application name") << "abort" << SIGABRT << 0 << "" << true;
    QTest::newRow("stack overflow") << "stackoverflow" << SIGSEGV << 3 << "VembroIM" << true;
    QTest::newRow("stack overflow on a worker thread") << "stackoverflow-thread" << SIGSEGV << 1
                                                       << "VembroIM" << true;
    QTest::newRow("stack overflow on a pool thread") << "stackoverflow-pool" << SIGSEGV << 1
                                                     << "VembroIM" << true;
    QTest::newRow("stack overflow on a C11 thread") << "stackoverflow-c11" << SIGSEGV << 1
                                                    << "VembroIM" << true;
    QTest::newRow("stack overflow on a timer's thread") << "stackoverflow-timer" << SIGSEGV << 1
                                                        << "VembroIM" << true;
    QTest::newRow("program counter in no module") << "badjump" << SIGSEGV << 1 << "VembroIM" << true;
    QTest::newRow("full dump") << "nullwrite" << SIGSEGV << 2 << "VembroIM" << true;
    QTest::newRow("debug libraries missing") << "nullwrite" << SIGSEGV << 1 << "VembroIM" << false;
    // In this row and the next, the main thread waits until the report has started and then tears
    // down the hooks or returns 0. The exit code must still be the signal's: the end of main may
    // not cut the report short.
    QTest::newRow("hooks destroyed during a worker's crash") << "destroy-during-crash" << SIGSEGV
                                                              << 1 << "VembroIM" << true;
    QTest::newRow("main returning during a worker's crash") << "return-during-crash" << SIGSEGV
                                                             << 1 << "VembroIM" << true;
}

void tst_CrashCollector::endToEnd()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    QFETCH(int, dumpType);
    QFETCH(QString, appName);
    QFETCH(bool, symbols);
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZQCR_STUB_DIR", dir.path());
    environment.insert("ZQCR_STUB_MODE", "collect");
    environment.insert("ZQCR_STUB_DUMPTYPE", QString::number(dumpType));
    environment.insert("ZQCR_CHILD_APPNAME", appName);
    environment.insert("ASAN_OPTIONS", kSanitizersOff);
    // The program's current logs go into the bundle; a rolled backup and other files stay out.
    const QByteArray logText = "[2026-12-15 10:00:00.000][INFO][main]: start\n";
    // Each file begins with its own name, so a bundle entry filled from the wrong file would be
    // noticed when its content is compared.
    for (const QString &name : QStringList{"Debug.log", "DebugSit.log", "Debug.log.1", "notes.ini"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8() + logText) > 0);
    }
    // A symbolic link whose name looks like a log. It must stay out of the bundle, as the exact
    // list of entries below shows.
    QVERIFY(QFile::link(dir.filePath("Debug.log"), dir.filePath("Linked.log")));
    // The first library does not exist, so symbols cannot be set up, while the two for unwinding
    // keep their names. The crash must still give a log with a stack, only without names.
    if (!symbols)
        environment.insert("ZQCR_DEBUG_LIBRARIES",
                           "nosuch-dw.so:libunwind-x86_64.so.8:libunwind-ptrace.so.0");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(CRASH_CHILD, {mode, CRASH_REPORT_STUB, "60000"});
    QVERIFY(child.waitForStarted());
    const qint64 childPid = child.processId();
    QVERIFY(child.waitForFinished(90000));
    const QByteArray output = child.readAll();
    // For the two modes in which main returns 0, this also shows that the crash and not main
    // decided how the process ended.
    QCOMPARE(child.exitCode(), signal);

    const QFileInfoList starts = QDir(dir.path()).entryInfoList({"start-*"}, QDir::Files);
    // One record means that one report program was started for the crash, even when the hooks were
    // destroyed or main returned meanwhile.
    QCOMPARE(starts.size(), 1);
    QFile start(starts.first().filePath());
    QVERIFY(start.open(QIODevice::ReadOnly));
    const QByteArray marker = start.readAll().split('\0').value(0);
    CrashData crash;
    QVERIFY(CrashPayloadReadCommandLine(marker.constData(), size_t(marker.size()), crash));

    // The dump and the log have this crash's own names.
    const QStringList dumps = QDir(dir.path()).entryList({"*.dmp"}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    // An example is VembroIM_20260101-000000Z_4321_mini.dmp. The first group, up to the process
    // id, is the stem that dump, log and bundle share; the second tells the kind of dump.
    const QRegularExpressionMatch named =
        QRegularExpression("^(VembroIM_\\d{8}-\\d{6}Z_" + QString::number(childPid) + ")_(mini|full)\\.dmp$")
            .match(dumps.first());
    QVERIFY2(named.hasMatch(), qPrintable(dumps.first()));
    QCOMPARE(named.captured(2), QString(dumpType == 2 ? "full" : "mini"));
    const QString stem = named.captured(1);
    const QString dumpPath = dir.filePath(dumps.first());
    const QString logPath = dir.filePath(stem + ".txt");
    for (const QString &path : {dumpPath, logPath}) {
        struct stat info {};
        QVERIFY2(stat(QFile::encodeName(path).constData(), &info) == 0, qPrintable(output));
        // Owner access only, since these files hold memory and logs of the user's program.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }
    QFile dumpFile(dumpPath), logFile(logPath);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly) && logFile.open(QIODevice::ReadOnly));
    const QByteArray dump = dumpFile.readAll();
    const QByteArray log = logFile.readAll();
    // Only the full dump may contain the heap text. Its absence from the other types matters as
    // much as its presence here: a small dump must not carry heap content along.
    QCOMPARE(dump.contains(kHeapMarker), dumpType == 2);

    // The bundle appears whole, under a name of this crash's own, once the report program's
    // worker has packed it.
    QTRY_COMPARE_WITH_TIMEOUT(Bundles(dir.path()).size(), 1, 60000);
    const QString bundle = dir.filePath(Bundles(dir.path()).first());
    QCOMPARE(QFileInfo(bundle).fileName(), stem + ".zip");
    const QString dumpName = QFileInfo(dumpPath).fileName();
    // The order is part of the check: dump, log, then the program's current logs. The rolled
    // backup, the ini file and the link are missing from the list on purpose.
    QCOMPARE(ZipEntryNames(bundle), (QStringList{dumpName, stem + ".txt", "Debug.log", "DebugSit.log"}));
    QCOMPARE(ZipEntry(bundle, dumpName), dump);
    QCOMPARE(ZipEntry(bundle, stem + ".txt"), log);
    QCOMPARE(ZipEntry(bundle, "DebugSit.log"), "DebugSit.log" + logText);
    QCOMPARE(QFileInfo(bundle).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(BundleLeftovers(dir.path()).isEmpty());

    // The log.
    const QByteArray header = LogHeader(log);
    QVERIFY(header.startsWith("logGuid: {"));
    QCOMPARE(header.contains("AppName:"), !appName.isEmpty());
    QVERIFY(header.contains("ProductName:VembroIM\r\nHandler Name:"));
    QVERIFY(header.contains("\r\nMemroy: Peak = "));
    const QByteArray buildId = QByteArray::fromStdString(HexText(ReadBuildId(CRASH_CHILD), false));
    QVERIFY(!buildId.isEmpty());
    // A module line holds a 16-digit address, the build id in lower case, two decimal numbers, a
    // fixed version and the path. The path is escaped because its dots would otherwise match any
    // character.
    QVERIFY2(QRegularExpression("Module 0x[0-9A-F]{16} +" + buildId + " +\\d+ +\\d+   0\\.0\\.0\\.0 +"
                                + QRegularExpression::escape(CRASH_CHILD) + "\r\n")
                 .match(QString::fromUtf8(log)).hasMatch(), log);
    // The code is written as eight hexadecimal digits. Both signals used here need a single digit,
    // so seven zeros are fixed: SIGSEGV, 11, gives 0x0000000b and SIGABRT, 6, gives 0x00000006.
    QVERIFY(log.contains(QByteArray("ExceptionInfo: Code = 0x0000000") + QByteArray::number(signal, 16)));
    QVERIFY(log.endsWith("\r\n\r\nCrash End.\r\n\r\n\r\n"));
    const QList<QByteArray> stack = StackLines(log);
    QVERIFY2(!stack.isEmpty(), log);
    if (!symbols) {
        QVERIFY2(output.contains("DbghelpModule::SymInitialize, No SymInitialize"), output);
        for (const QByteArray &line : stack)
            QVERIFY2(line.contains("  3  UnKnown           [NULL]"), line);
    } else if (mode == "nullwrite") {
        // The innermost frame comes first, so the first line must name the function that wrote to
        // the bad address. main has to appear further out, which shows that the walk went through
        // the whole stack.
        QVERIFY2(stack.first().contains("crashhandler_child  (anonymous namespace)::NullWrite()"), log);
        QVERIFY2(std::any_of(stack.begin(), stack.end(),
                             [](const QByteArray &line) { return line.endsWith("  main\r"); }), log);
    } else if (mode.startsWith("stackoverflow")) {
        // The recursion goes far deeper than this, so the count is the limit at which the walk is
        // cut off. Without such a limit the log of an overflow would grow with the stack.
        QCOMPARE(stack.size(), 256);
    } else if (mode == "badjump") {
        // The address the child jumped to belongs to no module, so the line must show that address
        // in 16 upper-case digits with placeholders after it. The walk may not fail for lack of a
        // module.
        QVERIFY2(stack.first().startsWith(QByteArray("0x") + QByteArray::number(qulonglong(crash.instructionPointer), 16)
                                                                 .toUpper().rightJustified(16, '0')
                                          + " 0x0000000000000000  0x00000000   3  UnKnown           [NULL]"),
                 log);
    }
    if (dumpType == 2)
        return; // obj2yaml would print every byte of the full memory

    // The dump, as a standard reader sees it.
    QVERIFY2(QFileInfo::exists(OBJ2YAML), "obj2yaml-14 is missing (package llvm-14)");
    QProcess reader;
    reader.start(OBJ2YAML, {dumpPath});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             reader.readAllStandardError());
    const QByteArray yaml = reader.readAllStandardOutput();
    const QByteArray tid = "0x" + QByteArray::number(crash.threadId, 16).toUpper();
    QCOMPARE(StreamValues(yaml, "SystemInfo", "Processor Arch"), QByteArrayList{"AMD64"});
    QCOMPARE(StreamValues(yaml, "SystemInfo", "Platform ID"), QByteArrayList{"Linux"});
    QCOMPARE(StreamValues(yaml, "Exception", "Thread ID"), QByteArrayList{tid});
    QCOMPARE(StreamValues(yaml, "Exception", "Exception Code"),
             QByteArrayList{"0x" + QByteArray::number(signal, 16).toUpper()});
    QVERIFY(StreamValues(yaml, "ThreadList", "Thread Id").contains(tid));
    QVERIFY(StreamValues(yaml, "ModuleList", "Module Name").contains("'" + QByteArray(CRASH_CHILD) + "'"));
    // The record is a fixed prefix of four bytes followed by the build id, all as upper-case
    // hexadecimal text, so the id read from the file has to be raised to upper case first.
    QVERIFY(StreamValues(yaml, "ModuleList", "CodeView Record").contains("4C457042" + buildId.toUpper()));
    const QByteArrayList starts64 = StreamValues(yaml, "MemoryList", "Start of Memory Range");
    const QByteArrayList contents = StreamValues(yaml, "MemoryList", "Content");
    // Starts and contents are collected separately and belong together by position, so lists of
    // different length would pair a range with the wrong bytes.
    QCOMPARE(starts64.size(), contents.size());
    bool aroundStack = false;
    for (int i = 0; i < starts64.size(); ++i) {
        const quint64 first = starts64.at(i).toULongLong(nullptr, 16);
        // The content is hexadecimal text with two characters for each byte. A range at 0x1000
        // with 512 characters thus covers 256 bytes and holds stack pointers from 0x1000 up to,
        // but not including, 0x1100.
        const quint64 sp = quint64(crash.stackPointer);
        // An overflowed stack's pointer lies just below the stack.
        aroundStack |= (sp >= first && sp < first + quint64(contents.at(i).size() / 2))
            || (mode.startsWith("stackoverflow") && first > sp && first - sp <= 65536);
    }
    QVERIFY(aroundStack);
    // The comment stream is compared as hexadecimal text with the header taken from the log, byte
    // for byte, including its line endings.
    QCOMPARE(StreamValues(yaml, "CommentA", "Content"), QByteArrayList{header.toHex().toUpper()});
}

void tst_CrashCollector::failedDumpAfterAGoodCrash()
{
    QTemporaryDir dir;
    CrashOnce(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(Bundles(dir.path()).size(), 1, TestWait::bound(3000));
    const QString first = dir.filePath(Bundles(dir.path()).first());
    // The bundle is read into memory before the second crash, so the later comparison would notice
    // a rewrite that kept the file's name.
    const QByteArray firstBundle = [&] {
        QFile file(first);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // The save folder is full now: the second dump cannot be written whole, and no bundle is
    // made of what the first crash left.
    const QByteArray output = CrashOnce(dir.path(), nullptr, "4096");
    QVERIFY2(output.contains("写入minidump失败"), output);
    // The first crash's dump is the only one left, so the unfinished second one has been removed
    // and cannot be taken for a usable dump.
    QCOMPARE(QDir(dir.path()).entryList({"*.dmp"}, QDir::Files),
             QStringList{QFileInfo(first).completeBaseName() + "_mini.dmp"});
    QCOMPARE(Bundles(dir.path()), QStringList{QFileInfo(first).fileName()});
    QFile kept(first);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), firstBundle);
}

void tst_CrashCollector::overlappingCrashesKeepTheirBundles_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("200 ms apart") << 200;
    QTest::newRow("500 ms apart") << 500;
}

// Two crashes whose report programs run at once: each bundle has its own name and holds its
// own crash's whole dump and log.
void tst_CrashCollector::overlappingCrashesKeepTheirBundles()
{
    QFETCH(int, gapMs);
    QTemporaryDir dir;
    // Each thread writes its own element, and both are read after the join, so no lock is needed.
    qint64 pids[2] = {0, 0};
    std::thread other([&] {
        QThread::msleep(ulong(gapMs)); // the gap between the crashes is the row
        CrashOnce(dir.path(), &pids[1]);
    });
    CrashOnce(dir.path(), &pids[0]);
    other.join();
    QTRY_COMPARE_WITH_TIMEOUT(Bundles(dir.path()).size(), 2, TestWait::bound(6000));
    const QStringList bundles = Bundles(dir.path());
    for (int i = 0; i < 2; ++i) {
        QVERIFY(pids[i] > 0);
        // The underscore in front and the anchored ending keep one process id from matching inside
        // another: 12 does not find "_112.zip".
        const QStringList own = bundles.filter(QRegularExpression("_" + QString::number(pids[i]) + "\\.zip$"));
        QCOMPARE(own.size(), 1);
        const QString stem = QFileInfo(own.first()).completeBaseName();
        QCOMPARE(ZipEntryNames(dir.filePath(own.first())).mid(0, 2), (QStringList{stem + "_mini.dmp", stem + ".txt"}));
        QFile dump(dir.filePath(stem + "_mini.dmp"));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray written = dump.readAll();
        QVERIFY(written.startsWith("MDMP"));
        // The entry must equal the dump file on disk in full. This would fail if one crash had
        // packed the other's dump or packed its own before it was complete.
        QCOMPARE(ZipEntry(dir.filePath(own.first()), stem + "_mini.dmp"), written);
    }
    QVERIFY(BundleLeftovers(dir.path()).isEmpty());
}

// Files an earlier crash left under the crash name alone (here a folder where a dump was, and
// a log) are neither replaced nor packed: the bundle holds this crash's own files.
void tst_CrashCollector::dumpNameTaken()
{
    QTemporaryDir dir;
    // A folder with something in it cannot be replaced by a rename or removed by unlink, so a
    // collector that insisted on this name would fail to write its dump.
    QVERIFY(QDir(dir.path()).mkpath("VembroIM_mini.dmp/inside"));
    QFile earlierLog(dir.filePath("VembroIM.txt"));
    QVERIFY(earlierLog.open(QIODevice::WriteOnly) && earlierLog.write("an earlier crash") > 0);
    earlierLog.close();
    qint64 pid = 0;
    const QByteArray output = CrashOnce(dir.path(), &pid);
    QTRY_VERIFY2_WITH_TIMEOUT(Bundles(dir.path()).size() == 1, output.constData(), TestWait::bound(3000));
    const QString bundle = Bundles(dir.path()).first();
    QVERIFY2(bundle.endsWith("_" + QString::number(pid) + ".zip"), qPrintable(bundle));
    const QString stem = QFileInfo(bundle).completeBaseName();
    // The list is exact, so the earlier log VembroIM.txt, which lies in the same folder, has not
    // been packed along.
    QCOMPARE(ZipEntryNames(dir.filePath(bundle)), (QStringList{stem + "_mini.dmp", stem + ".txt"}));
    QVERIFY(QFileInfo(dir.filePath("VembroIM_mini.dmp/inside")).isDir());
    QFile kept(dir.filePath("VembroIM.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier crash"));
}

void tst_CrashCollector::bundleWithoutNoReplaceRename_data()
{
    QTest::addColumn<bool>("links");
    QTest::addColumn<bool>("taken");
    QTest::newRow("hard links, the name free") << true << false;
    QTest::newRow("hard links, the name taken") << true << true;
    QTest::newRow("no hard links, the name free") << false << false;
    QTest::newRow("no hard links, the name taken") << false << true;
}

// Where a rename cannot refuse a taken name, the bundle still gets a name of its own, whole,
// and what holds the name already is kept.
void tst_CrashCollector::bundleWithoutNoReplaceRename()
{
    QFETCH(bool, links);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stem = QStringLiteral("VembroIM_20260101-000000_7");
    QFile dump(dir.filePath(stem + "_mini.dmp"));
    QFile log(dir.filePath(stem + ".txt"));
    QVERIFY(dump.open(QIODevice::ReadWrite) && log.open(QIODevice::ReadWrite));
    const QByteArray dumpBytes = QByteArray("MDMP") + QByteArray(70000, 'd');
    // The packer gets descriptors, not QFile objects, so the bytes must have left Qt's buffer
    // first. Both files stay open until the pack has returned.
    QVERIFY(dump.write(dumpBytes) == dumpBytes.size() && dump.flush());
    QVERIFY(log.write("the log") == 7 && log.flush());
    if (taken) {
        QFile other(dir.filePath(stem + ".zip"));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("another crash's bundle") > 0);
    }
    // Switched on around the one call. Both switches go off again before the first check that
    // follows, because a failing check leaves the function at once and would hand them on to the
    // later tests.
    gWithoutNoReplace = true;
    gWithoutLinks = !links;
    // No process to wait for: process id 0 is refused at once.
    const std::string made = CrashPackBundle(0, QFile::encodeName(dir.path()).toStdString(),
                                             stem.toStdString(), {dump.handle(), stem.toStdString() + "_mini.dmp"},
                                             {log.handle(), stem.toStdString() + ".txt"});
    gWithoutNoReplace = false;
    gWithoutLinks = false;
    // With the name taken, VembroIM_20260101-000000_7.zip stays as it is and the new bundle
    // becomes VembroIM_20260101-000000_7-2.zip. Only the bundle's name changes; the entries inside
    // keep the original stem.
    const QString bundle = dir.filePath(stem + (taken ? "-2" : "") + ".zip");
    QCOMPARE(QString::fromStdString(made), bundle);
    QCOMPARE(ZipEntry(bundle, stem + "_mini.dmp"), dumpBytes);
    QCOMPARE(ZipEntry(bundle, stem + ".txt"), QByteArray("the log"));
    if (taken) {
        QFile other(dir.filePath(stem + ".zip"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("another crash's bundle"));
    }
    QVERIFY(BundleLeftovers(dir.path()).isEmpty());
}

// Bundles pile up no more than a few: the oldest go with the dump and log they were made
// from; a killed packer's temporary goes, a live packer's (it holds its lock) stays, and
// what is not this program's bundle stays.
void tst_CrashCollector::pruneKeepsTheNewest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A positive age dates the file back and a negative one dates it ahead, which is how the files
    // of the fast clock are made below.
    const auto make = [&dir](const QString &name, int ageHours) {
        QFile file(dir.filePath(name));
        const bool made = file.open(QIODevice::WriteOnly) && file.write("x") == 1
            && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours), QFileDevice::FileModificationTime);
        return made;
    };
    QStringList stems;
    for (int i = 0; i < 8; ++i) {
        // Gives names from VembroIM_20260101-000000_100 to VembroIM_20260108-000000_107. The
        // fourth ends in "-2", as a bundle does whose name was taken, and must still be recognised
        // and sorted with the rest.
        const QString stem = QStringLiteral("VembroIM_2026010%1-000000_%2").arg(i + 1).arg(100 + i) + (i == 3 ? "-2" : "");
        stems << stem;
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
            QVERIFY(make(stem + suffix, 8 - i));
    }
    // An old crash whose files were dated ahead by a clock that ran fast: older than all by
    // its name, so the first to go.
    const QString aheadStem = QStringLiteral("VembroIM_20251231-000000_99");
    for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
        QVERIFY(make(aheadStem + suffix, -8));
    QVERIFY(make("VembroIM_20250101-000000_9.zip.AbC123", 1));
    QVERIFY(make("VembroIM_20250101-000000_10.zip.XyZ789", 1));
    // Starts with the same letters but belongs to another program: the crash name has to be
    // followed by an underscore. The next file has the underscore but no time and process id after
    // it, so it is not counted either.
    QVERIFY(make("VembroIMWeb_20200101-000000_1.zip", 100));
    QVERIFY(make("VembroIM_notes.zip", 100));
    const int held = open(QFile::encodeName(dir.filePath("VembroIM_20250101-000000_10.zip.XyZ789")).constData(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the opened file, not to the process, so a second open by the pruner
    // meets it even though both happen in this process. The descriptor is closed only after the
    // prune, since closing it would give up the lock.
    QVERIFY(held >= 0 && flock(held, LOCK_EX | LOCK_NB) == 0);

    // Nine bundles count here: the eight and the one dated ahead. Keeping five removes four, the
    // one from 2025 and the first three of 2026, so the stems from index 3 on remain.
    CrashPruneBundles(QFile::encodeName(dir.path()).toStdString(), "VembroIM", 5);
    close(held);

    QStringList expected{"VembroIM_notes.zip"};
    for (int i = 3; i < 8; ++i)
        expected << stems.at(i) + ".zip";
    expected.sort();
    QCOMPARE(Bundles(dir.path()), expected);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(QFileInfo::exists(dir.filePath(stems.at(i) + "_mini.dmp")), i >= 3);
        QCOMPARE(QFileInfo::exists(dir.filePath(stems.at(i) + ".txt")), i >= 3);
    }
    for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
        QVERIFY(!QFileInfo::exists(dir.filePath(aheadStem + suffix)));
    QVERIFY(!QFileInfo::exists(dir.filePath("VembroIM_20250101-000000_9.zip.AbC123")));
    QVERIFY(QFileInfo::exists(dir.filePath("VembroIM_20250101-000000_10.zip.XyZ789")));
    QVERIFY(QFileInfo::exists(dir.filePath("VembroIMWeb_20200101-000000_1.zip")));
}

void tst_CrashCollector::pruneBesideLivePackers_data()
{
    QTest::addColumn<int>("packs");
    QTest::addColumn<bool>("inTheWindow");
    QTest::newRow("a prune before each lock") << 20 << true;
    QTest::newRow("a pruner running beside") << 300 << false;
}

// Another report program's pruner never takes a live packer's temporary, not even in the
// instant before the packer locks it: every pack ends as a bundle.
void tst_CrashCollector::pruneBesideLivePackers()
{
    // The first kind of row puts one prune exactly before each lock; the second lets a thread
    // prune without pause and relies on many packs to hit other moments.
    QFETCH(int, packs);
    QFETCH(bool, inTheWindow);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    gPruneFolder = folder;
    std::atomic<bool> stop{false};
    std::atomic<int> prunes{0};
    std::thread pruner;
    if (!inTheWindow) {
        pruner = std::thread([&] {
            while (!stop) {
                CrashPruneBundles(folder, "VembroIM", 1000);
                ++prunes;
            }
        });
    }
    QFile dump(dir.filePath("own_mini.dmp"));
    QFile log(dir.filePath("own.txt"));
    // The result is kept, not checked on the spot. A failing check would return while the pruner
    // thread is still running, and destroying a thread that was not joined ends the program. The
    // checks therefore wait until after the join.
    const bool opened = dump.open(QIODevice::ReadWrite) && dump.write("MDMP") == 4 && dump.flush()
        && log.open(QIODevice::ReadWrite) && log.write("the log") == 7 && log.flush();
    int lost = 0;
    for (int i = 0; opened && i < packs; ++i) {
        // Set again for every pack, because the flock above uses up one count with each prune.
        if (inTheWindow)
            gPrunesInLockWindow = 1;
        const std::string stem = "VembroIM_20260101-000000_" + std::to_string(1000 + i);
        const std::string made = CrashPackBundle(0, folder, stem, {dump.handle(), stem + "_mini.dmp"},
                                                 {log.handle(), stem + ".txt"});
        // An empty path means that no bundle was made. One that was made is deleted at once, so
        // the folder stays small however many packs run.
        if (made.empty())
            ++lost;
        else
            unlink(made.c_str());
    }
    // Clears a count that no lock has used, which would otherwise start a prune in a later test.
    gPrunesInLockWindow = 0;
    stop = true;
    if (pruner.joinable())
        pruner.join();
    QVERIFY(opened);
    QCOMPARE(lost, 0);
    // Without a single prune the second row would pass without having tested anything.
    QVERIFY(inTheWindow || prunes > 0);
    QVERIFY(BundleLeftovers(dir.path()).isEmpty());
}

// Five bundles from a clock that ran 8 h fast, then a crash: the report program keeps what it
// made (bundle, dump and log) and takes the oldest of the others by the times in their names.
void tst_CrashCollector::crashAmongBundlesDatedAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The names run from 8 hours ahead down to four minutes less, so index 4 is the oldest. All of
    // them are later than the new crash's name, which a plain sort by name would put first in line
    // for removal.
    const time_t ahead = time(nullptr) + 8 * 3600;
    QStringList planted;
    for (int i = 0; i < 5; ++i) {
        const QString stem = QString::fromStdString(CrashBundleName("VembroIM", 100 + i, ahead - 60 * i));
        planted << stem;
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"}) {
            QFile file(dir.filePath(stem + suffix));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
            QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(ahead), QFileDevice::FileModificationTime));
        }
    }

    qint64 pid = 0;
    const QByteArray output = CrashOnce(dir.path(), &pid);
    const QRegularExpression own("_" + QString::number(pid) + "\\.zip$");
    // Pruned once the count is back at five, and this crash's bundle is among them.
    QTRY_VERIFY2_WITH_TIMEOUT(Bundles(dir.path()).size() == 5 && Bundles(dir.path()).filter(own).size() == 1,
                              qPrintable(Bundles(dir.path()).join(' ') + '\n' + output), TestWait::bound(3000));
    const QString stem = QFileInfo(Bundles(dir.path()).filter(own).first()).completeBaseName();
    QVERIFY(QFileInfo::exists(dir.filePath(stem + "_mini.dmp")));
    QVERIFY(QFileInfo::exists(dir.filePath(stem + ".txt")));
    QCOMPARE(ZipEntryNames(dir.filePath(stem + ".zip")).mid(0, 2), (QStringList{stem + "_mini.dmp", stem + ".txt"}));
    // Five planted and one new make six, so one has to go: index 4, together with its dump and
    // log. The file times are equal, so the choice can only come from the names.
    for (int i = 0; i < 5; ++i) {
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
            QCOMPARE(QFileInfo::exists(dir.filePath(planted.at(i) + suffix)), i < 4);
    }
}

// Five bundles named in the local time of a zone 8 h ahead, as names were before they were in
// UTC, then two crashes: each new crash keeps its bundle, dump and log, and the oldest of the
// earlier names go, in their own order.
void tst_CrashCollector::crashesAfterBundlesOfAZoneAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
    QStringList planted;
    for (int i = 0; i < 5; ++i) {
        // Local time without the Z that follows the time in the names endToEnd expects. The stamps
        // lie up to 8 hours in the future when read as UTC.
        const QString stem = "VembroIM_" + ahead.addSecs(-60 * i).toString("yyyyMMdd-HHmmss") + "_" + QString::number(100 + i);
        planted << stem;
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"}) {
            QFile file(dir.filePath(stem + suffix));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
    }

    QStringList stems;
    // The second round matters most: the first crash's bundle is then an existing one with an
    // earlier stamp than the planted names, and it must not be the one that goes.
    for (int crash = 0; crash < 2; ++crash) {
        qint64 pid = 0;
        const QByteArray output = CrashOnce(dir.path(), &pid);
        const QRegularExpression own("_" + QString::number(pid) + "\\.zip$");
        QTRY_VERIFY2_WITH_TIMEOUT(Bundles(dir.path()).size() == 5 && Bundles(dir.path()).filter(own).size() == 1,
                                  qPrintable(Bundles(dir.path()).join(' ') + '\n' + output), TestWait::bound(3000));
        stems << QFileInfo(Bundles(dir.path()).filter(own).first()).completeBaseName();
    }
    for (const QString &stem : stems) {
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
            QVERIFY2(QFileInfo::exists(dir.filePath(stem + suffix)), qPrintable(stem + suffix));
    }
    // Each crash pushes out one planted bundle, first index 4 and then index 3, so the indexes 0
    // to 2 are left with their dumps and logs.
    for (int i = 0; i < 5; ++i) {
        for (const QString &suffix : {".zip", "_mini.dmp", ".txt"})
            QCOMPARE(QFileInfo::exists(dir.filePath(planted.at(i) + suffix)), i < 3);
    }
}

void tst_CrashCollector::buildIdNote_data()
{
    // Padding a size to a multiple of 4 in 32 bits would turn the huge values into 0: 0xFFFFFFFD +
    // 3 wraps to 0, and 0xFFFFFFFF + 3 wraps to 2, which rounds down to 0. The row with 24 claims
    // four bytes more than the segment holds.
    QTest::addColumn<uint>("nameSize");
    QTest::addColumn<uint>("idSize");
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("an id") << 4u << 20u << QByteArray("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3");
    QTest::newRow("a shorter id") << 4u << 8u << QByteArray("a0a1a2a3a4a5a6a7");
    QTest::newRow("id past the notes") << 4u << 24u << QByteArray();
    QTest::newRow("id size 2^32 - 3") << 4u << 0xFFFFFFFDu << QByteArray();
    QTest::newRow("id size 2^32 - 1") << 4u << 0xFFFFFFFFu << QByteArray();
    QTest::newRow("name size 2^32 - 2") << 0xFFFFFFFEu << 20u << QByteArray();
}

// The module reader takes a note's sizes from the file: sizes near 2^32 are refused, not
// wrapped into small ones.
void tst_CrashCollector::buildIdNote()
{
    QFETCH(uint, nameSize);
    QFETCH(uint, idSize);
    QFETCH(QByteArray, id);
    QTemporaryDir dir;
    const QString path = dir.filePath("module.so");
    QVERIFY(WriteFile(path, ElfWithBuildIdNote(nameSize, idSize)));
    // A refused note gives an empty id, whose text is empty too, so one comparison serves the good
    // and the bad rows.
    QCOMPARE(QByteArray::fromStdString(HexText(ReadBuildId(QFile::encodeName(path).toStdString()), false)), id);
}

// A crashed process that maps a module with a build-id note of size 2^32 - 3 still gets its
// dump, log and bundle; the log names the module.
void tst_CrashCollector::crashWithHostileModuleNote()
{
    QTemporaryDir dir;
    // The module lives in a folder of its own, so that the save folder holds nothing but what the
    // crash writes.
    QTemporaryDir modules;
    const QString module = modules.filePath("hostile.so");
    QVERIFY(WriteFile(module, ElfWithBuildIdNote(4, 0xFFFFFFFDu)));
    // Set in this process because CrashOnce copies the current environment for the child. It is
    // removed before the first check, which could otherwise leave the function and let later
    // children map a file that is gone.
    qputenv("ZQCR_CHILD_MAP", QFile::encodeName(module));
    qint64 pid = 0;
    const QByteArray output = CrashOnce(dir.path(), &pid);
    qunsetenv("ZQCR_CHILD_MAP");
    QTRY_VERIFY2_WITH_TIMEOUT(Bundles(dir.path()).size() == 1, output.constData(), TestWait::bound(3000));
    const QString stem = QFileInfo(Bundles(dir.path()).first()).completeBaseName();
    // The process id ties the bundle to the child that mapped the module. Had the child failed to
    // map it, it would have ended before the crash and left no bundle.
    QVERIFY(stem.endsWith("_" + QString::number(pid)));
    QFile log(dir.filePath(stem + ".txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains(" " + QFile::encodeName(module) + "\r\n"), text.constData());
    // The closing text shows that the log was written to its end and did not stop at the module
    // with the odd note.
    QVERIFY(text.endsWith("Crash End.\r\n\r\n\r\n"));
}

// Runs the tests without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(tst_CrashCollector)
#include "tst_crashcollector.moc"
