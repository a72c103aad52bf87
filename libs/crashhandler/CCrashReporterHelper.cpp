/*
 * Runs in the report program and turns one crash payload into a minidump and a text log. Init
 * parses the command line and starts a worker; the worker checks the payload, seizes the crashed
 * process, writes both files, then releases that process through a pipe and finally packs the
 * bundle. The log is filled during the dump: LogHeader opens it beforehand, the dump writer's
 * callback adds module and stack lines, and LogEnd closes it afterwards. The log descriptor, the
 * file stem and the parsed crash data are shared through the single collector object, which must
 * outlive the worker.
 */
#include "CCrashReporterHelper.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <fstream>
#include <memory>

#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CrashBundle.h"
#include "CrashHelpers.h"
#include "DbghelpModule.h"
#include "MinidumpWriter.h"

namespace {

// Guards only the making and deleting of the collector, not the use of the pointer once it has
// been handed out.
std::mutex s_collectorLock;
CCrashReporterHelper *s_collector = nullptr;

// Upper bound on logged frames, so a damaged or endlessly recursive stack still gives a log of
// limited size.
const int kMaxStackLines = 256;
const int kAddressModeFlat = 3;
const uint32_t kFullDumpType = 0x826;
const uint32_t kSmallDumpType = 0x74;
const uint32_t kCommentStream = 10;

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// arguments against the format string.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = CrashFormatText(format, args);
    va_end(args);
    return text;
}

// A new file only: an existing one is removed first, a link is never followed. When the old
// one cannot be removed, errno tells why (a read-only folder, say), not that it exists.
// Never a name someone else holds: what lies there is left as it is.
int CreatePrivateFile(const std::string &path)
{
    // O_EXCL makes a taken name fail with EEXIST, which the dump loop relies on to move to its
    // next suffix. Mode 0600 keeps the crash data readable by its owner only.
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// The text goes through "%s" because it may hold payload content or percent signs, which must not
// be read as a format.
void PrintAndTrace(const std::string &text)
{
    CrashPrint("%s", text.c_str());
    CrashTrace("%s", text.c_str());
}

// Releases a waiting process: one byte to the write end of its pipe.
void SetEvent(int fd)
{
    struct stat info {};
    // The descriptor is a number taken from text, so it may name some other open file; the byte is
    // written only if it really is a pipe.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return;
    const char byte = 1;
    // A write interrupted by a signal is tried again, since a lost byte would leave the other
    // process waiting; any other error ends the loop.
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

std::string OwnCommandLine()
{
    // The kernel separates the arguments with NUL bytes. The trailing ones are dropped and the
    // inner ones become spaces, so "a\0b\0" reads "a b".
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char &c : text) {
        if (c == '\0')
            c = ' ';
    }
    return text;
}

// Builds the identifier that matches a module to its symbols, choosing the layout by the record's
// first four bytes. An ELF record gives the hex of everything after the signature; a record that
// is null, too short or of another kind gives an empty string.
std::string DebugSymbolId(const void *record, uint32_t size)
{
    if (!record || size < 4)
        return std::string();
    const unsigned char *bytes = static_cast<const unsigned char *>(record);
    uint32_t signature;
    // Copied bytewise because the record need not be aligned for a 32-bit read.
    std::memcpy(&signature, bytes, 4);
    if (signature == kCodeViewElfSignature)
        return HexText(std::string(reinterpret_cast<const char *>(bytes) + 4, size - 4), false);
    auto u32 = [bytes](size_t at) {
        uint32_t value;
        std::memcpy(&value, bytes + at, 4);
        return value;
    };
    if (std::memcmp(bytes, "NB10", 4) == 0 && size >= 20)
        return Format("%08x%x", u32(8), u32(12));
    // GUID fields first, then the age in hex without padding: 0x1234abcd, 0x0001, 0x0002, eight
    // 0xff bytes and age 10 give "1234abcd00010002ffffffffffffffffa". The last field read ends at
    // byte 24, inside the required 28.
    if (std::memcmp(bytes, "RSDS", 4) == 0 && size >= 28) {
        uint16_t data2, data3;
        std::memcpy(&data2, bytes + 8, 2);
        std::memcpy(&data3, bytes + 10, 2);
        const unsigned char *d = bytes + 12;
        return Format("%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x%x", u32(4), data2, data3, d[0],
                      d[1], d[2], d[3], d[4], d[5], d[6], d[7], u32(20));
    }
    return std::string();
}

// Turns "_Z3foov" into "foo()". A name that is not mangled, such as a C function's, makes the call
// fail and is returned unchanged. The buffer comes from malloc, so it is freed here once copied.
std::string Demangled(const char *name)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && plain ? plain : name;
    std::free(plain);
    return text;
}

// The crash name becomes part of paths below the save folder, so a slash or a dot entry that could
// lead elsewhere is refused.
bool SafeFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

// Scans the status text for two lines whose numbers are already in KB. When it returns false, one
// of the outputs may still have been set, so neither should be used.
bool DoGetProcessMemoryInfo(pid_t process, long long &peakKb, long long &currentKb)
{
    CrashTrace("DoGetProcessMemoryInfo");
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    bool peak = false, current = false;
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            peak = std::sscanf(line.c_str() + 6, "%lld", &peakKb) == 1;
        else if (line.compare(0, 6, "VmRSS:") == 0)
            current = std::sscanf(line.c_str() + 6, "%lld", &currentKb) == 1;
    }
    return peak && current;
}

CCrashReporterHelper *CCrashReporterHelper::GetCurrentCrashReportHandler()
{
    CrashTrace("CCrashReporterHelper::GetCurrentCrashReportHandler");
    std::lock_guard<std::mutex> guard(s_collectorLock);
    if (!s_collector)
        s_collector = new CCrashReporterHelper;
    return s_collector;
}

// Nothing here waits for the worker, which runs on this object, so the worker must have finished
// before this call. A later get makes a fresh collector that can be initialised again.
void CCrashReporterHelper::ReleaseCurrentCrashReportHandler()
{
    CrashTrace("CCrashReporterHelper::ReleaseCurrentCrashReportHandler");
    std::lock_guard<std::mutex> guard(s_collectorLock);
    delete s_collector;
    s_collector = nullptr;
}

CCrashReporterHelper::~CCrashReporterHelper()
{
    for (int file : {m_logFile, m_dumpKept, m_logKept}) {
        if (file >= 0)
            close(file);
    }
}

bool CCrashReporterHelper::Init(ZqCrInitOutputData *data)
{
    CrashTrace("CCrashReporterHelper::Init");
    if (!data || m_initialised)
        return false;
    // Set before parsing, so a failed Init also uses up this collector.
    m_initialised = true;
    // Any value other than 2 selects the small dump.
    m_dumpKind = data->dumpType == 2 ? 2 : 1;
    if (!ParseCommandLine(data)) {
        // With an unreadable payload its own wait descriptor is unknown, so the caller's
        // failEventName supplies the descriptor number as decimal text.
        if (data->failEventName && *data->failEventName)
            SetEvent(std::atoi(data->failEventName));
        PrintAndTrace("Parse Command Fail");
        return false;
    }
    CreateDumpAndLog(data);
    return true;
}

bool CCrashReporterHelper::ParseCommandLine(ZqCrInitOutputData *data)
{
    CrashTrace("CCrashReporterHelper::ParseCommandLine");
    // A command line given by the caller wins; null or empty falls back to this process's own
    // arguments.
    const std::string text = data->cmdLine && *data->cmdLine ? data->cmdLine : OwnCommandLine();
    CrashTrace("%s", text.c_str());
    CrashTrace("CCrashReporterHelper::ParseCommandLine");
    return CrashPayloadReadCommandLine(text.c_str(), text.size(), m_crashData);
}

bool CCrashReporterHelper::CreateDumpAndLog(ZqCrInitOutputData *data)
{
    CrashTrace("CCrashReporterHelper::CreateDumpAndLog");
    pthread_t worker;
    if (pthread_create(&worker, nullptr, &CCrashReporterHelper::ThreadFunc, this) != 0) {
        PrintAndTrace("CCrashReporterHelper::CreateDumpAndLog 工作线程创建失败!");
        // Run normally releases the waiting process; with no worker it never will, so it is done
        // here.
        if (!m_crashData.waitEventName.empty())
            SetEvent(m_crashData.waitDescriptor);
        return false;
    }
    // The thread is created joinable, and the caller gets its handle only when creation succeeded.
    data->workerThread = worker;
    return true;
}

void *CCrashReporterHelper::ThreadFunc(void *collector)
{
    CrashPrint("Begin Create Dump and Log thread.");
    CrashTrace("CCrashReporterHelper::ThreadFunc");
    // Run's result travels as the thread's exit value, so a pthread_join on the worker yields
    // nonzero when the dump was written.
    const int result = collector ? static_cast<CCrashReporterHelper *>(collector)->Run() : 0;
    PrintAndTrace("End Create Dump and Log thread.");
    return reinterpret_cast<void *>(static_cast<intptr_t>(result));
}

const char *CCrashReporterHelper::Refusal() const
{
    // The crashed process starts the report program as its child. If it has already gone, this
    // process has another parent and the stored pid no longer counts as the crashed one.
    if (m_crashData.processId != static_cast<int32_t>(getppid()))
        return "Crash process is not the parent";
    if (!SafeFileName(m_crashData.crashName))
        return "Crash name is not a file name";
    if (!AbsoluteFolderPath(m_crashData.savePath))
        return "Save path is not an absolute folder";
    return nullptr;
}

int CCrashReporterHelper::Run()
{
    const CrashData &crash = m_crashData;
    CrashTrace("CCrashReporterHelper::saveCrashName = %s", crash.crashName.c_str());
    int result = 0;
    if (const char *refusal = Refusal()) {
        // Nothing is read, deleted or written for a payload that fails these checks.
        PrintAndTrace(std::string("Create Dump and Log thread : ") + refusal);
    } else {
        result = WriteDumpAndLog();
    }
    // The crashed process waits for this byte whatever became of its dump.
    if (!crash.waitEventName.empty()) {
        CrashTrace("Send Event");
        SetEvent(crash.waitDescriptor);
    }
    // After the release: the crashed process then ends and its log files are complete.
    if (result) {
        // These names must match the ones WriteDumpAndLog and LogHeader build from the same stem.
        const std::string dumpName = m_crashStem + (m_dumpKind == 2 ? "_full.dmp" : "_mini.dmp");
        const std::string logName = m_crashStem + ".txt";
        const std::string bundle = CrashPackBundle(crash.processId, crash.savePath, m_crashStem,
                                                   {m_dumpKept, dumpName}, {m_logKept, logName});
        std::vector<std::string> made = {dumpName, logName};
        // Only the last path component is kept: "/a/b.x" gives "b.x". Without a slash, npos + 1
        // wraps to 0 and the whole text is taken.
        if (!bundle.empty())
            made.push_back(bundle.substr(bundle.rfind('/') + 1));
        CrashPruneBundles(crash.savePath, crash.crashName, kCrashBundlesKept, made);
    }
    return result;
}

// Returns nonzero only when the dump is complete. Each earlier failure is traced and leaves the
// result at 0, so Run then skips bundling and pruning.
int CCrashReporterHelper::WriteDumpAndLog()
{
    const CrashData &crash = m_crashData;
    const bool full = m_dumpKind == 2;
    const std::string stem = CrashBundleName(crash.crashName, crash.processId, time(nullptr));
    MakeFolderWithParents(crash.savePath, 0700);

    int result = 0;
    // Zero means the handler passed no address for its crash context, so there is no exception to
    // describe and no dump is tried.
    if (crash.exceptionPointers == 0) {
        PrintAndTrace("Create Dump and Log thread : 异常指针为空.");
    } else {
        CrashTrace("OpenProcess");
        if (!m_process.Seize(crash.processId)) {
            PrintAndTrace(Format("Create Dump and Log thread : 打开Crash进程失败,errorcode:%d", errno));
        } else {
            // A taken name (a pid used again within a second) gets "-2", "-3"...
            std::string dumpPath;
            int file = -1;
            // Only a taken name leads to another attempt; other errors would repeat, so they stop
            // the loop. With stem "app" and two names taken, the tries are "app", "app-2",
            // "app-3". m_crashStem keeps the winning name for the log and bundle.
            for (int attempt = 1; file < 0 && attempt <= 100; ++attempt) {
                m_crashStem = stem + (attempt == 1 ? std::string() : "-" + std::to_string(attempt));
                dumpPath = crash.savePath + "/" + m_crashStem + (full ? "_full.dmp" : "_mini.dmp");
                file = CreatePrivateFile(dumpPath);
                if (file < 0 && errno != EEXIST)
                    break;
            }
            if (file < 0) {
                PrintAndTrace(Format("Create Dump and Log thread : 无法创建minidump文件,errorcode:%d",
                                     errno));
            } else {
                // Must come before the dump: it opens the log that the callbacks write to, and its
                // text is also stored in the dump as a comment stream.
                const std::string header = LogHeader();
                // exceptionPointers is an address in the crashed process, so it must not be
                // dereferenced here.
                const ZqMinidumpExceptionInformation exception = {
                    static_cast<uint32_t>(crash.threadId), crash.exceptionPointers, 1};
                // The stream only points at the header text, so header has to stay alive and
                // unchanged until the dump call returns.
                const ZqMinidumpUserStream comment = {
                    kCommentStream, static_cast<uint32_t>(header.size()), header.data()};
                const ZqMinidumpUserStreamInformation streams = {1, &comment};
                const ZqMinidumpCallbackInformation callback = {&DumpCallback, this};
                result = DbghelpModule::GetInstance()->MiniDumpWriteDump(
                    crash.processId, crash.processId, file, full ? kFullDumpType : kSmallDumpType,
                    &exception, &streams, &callback);
                // Saved at once, because the writes and the close in LogEnd can change errno.
                const int dumpError = errno;
                LogEnd();
                if (!result) {
                    // A cut dump (a full disk, a file size limit) would read as a damaged one.
                    PrintAndTrace(Format("Create Dump and Log thread : 写入minidump失败,errorcode:%d",
                                         dumpError));
                    unlink(dumpPath.c_str());
                    close(file);
                } else {
                    // Ownership passes to the collector: the descriptor stays open for bundling
                    // and is closed by the destructor.
                    m_dumpKept = file;
                }
            }
            m_process.Release();
        }
    }
    return result;
}

// Called by the dump writer for each item it visits. Logging comes before the small-dump filter,
// so the log also lists modules that the small dump leaves out.
int CCrashReporterHelper::DumpCallback(void *param, const void *input, void *output)
{
    if (!input || !output)
        return 0;
    const ZqMinidumpCallbackInput *in = static_cast<const ZqMinidumpCallbackInput *>(input);
    ZqMinidumpCallbackOutput *out = static_cast<ZqMinidumpCallbackOutput *>(output);
    CCrashReporterHelper *self = static_cast<CCrashReporterHelper *>(param);
    if (self && in->CallbackType == ZqModuleCallback)
        self->LogModule(in->Module.FullPath, in->Module.BaseOfImage, in->Module.SizeOfImage,
                        &in->Module.VersionInfo, in->Module.CvRecord, in->Module.SizeOfCvRecord);
    if (self && in->CallbackType == ZqThreadCallback)
        self->LogException(in->ProcessHandle, in->Thread.ThreadHandle, in->Thread.ThreadId,
                           in->Thread.Context);
    if (!self || self->m_dumpKind == 2)
        return 1;
    // A small dump keeps the stacks and only the modules they point into.
    if (in->CallbackType == ZqMemoryCallback)
        return 0;
    // Clears just the write bit for a module that no kept memory refers to, leaving the other
    // flags as they were.
    if (in->CallbackType == ZqModuleCallback && !(out->ModuleWriteFlags & ZqModuleReferencedByMemory))
        out->ModuleWriteFlags &= ~uint32_t(ZqModuleWriteModule);
    return 1;
}

void CCrashReporterHelper::LogLine(const char *format, ...)
{
    if (m_logFile < 0)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = CrashFormatText(format, args);
    CrashWriteAll(m_logFile, text.data(), text.size());
    va_end(args);
}

// Creates the log beside the dump under the same stem and returns the header text as well. If the
// log cannot be created the text is empty, later log calls do nothing, and the dump still goes
// ahead.
std::string CCrashReporterHelper::LogHeader()
{
    CrashTrace("CCrashReporterHelper::LogHeader");
    const CrashData &crash = m_crashData;
    m_logPath = crash.savePath + "/" + m_crashStem + ".txt";
    CrashPrint("LOG Header Path:%s", m_logPath.c_str());
    m_logFile = CreatePrivateFile(m_logPath);
    // A second descriptor on the same open file, so the log can still be read for the bundle after
    // LogEnd has closed the first.
    m_logKept = m_logFile >= 0 ? fcntl(m_logFile, F_DUPFD_CLOEXEC, 0) : -1;
    if (m_logFile < 0) {
        CrashPrint("Create Dump and Log thread : 无法创建Log文件,errorcode:%d", errno);
        return std::string();
    }
    std::string header;
    std::ifstream uuidFile("/proc/sys/kernel/random/uuid");
    std::string uuid;
    // A textual UUID has 32 hex digits and 4 dashes; with any other length the logGuid line is
    // left out.
    if (std::getline(uuidFile, uuid) && uuid.size() == 36) {
        for (char &c : uuid)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        header += Format("logGuid: {%s}\r\n", uuid.c_str());
    }
    if (!crash.appName.empty())
        header += Format("AppName:%s\r\n", crash.appName.c_str());
    if (!crash.appVersion.empty())
        header += Format("AppVersion:%s\r\n", crash.appVersion.c_str());
    if (!crash.productName.empty())
        header += Format("ProductName:%s\r\n", crash.productName.c_str());
    if (!crash.handlerName.empty()) {
        header += Format("Handler Name:%s\r\n", crash.handlerName.c_str());
        CrashPrint("Handler Name:%s", crash.handlerName.c_str());
    }
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, hence the offsets. Nanoseconds are cut down to
    // milliseconds: 987654321 gives 987.
    header += Format("Time : %04d-%02d-%02d %02d:%02d:%02d.%03d\r\n", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000));
    long long peak = 0, current = 0;
    if (DoGetProcessMemoryInfo(crash.processId, peak, current))
        header += Format("\r\nMemroy: Peak = %lld KB, Current = %lld KB\r\n", peak, current);
    CrashWriteAll(m_logFile, header.data(), header.size());
    return header;
}

void CCrashReporterHelper::LogModule(const char *path, uint64_t base, uint32_t size,
                                     const ZqFixedFileInfo *version, const void *codeView,
                                     uint32_t codeViewSize)
{
    if (m_logFile < 0)
        return;
    const std::string id = DebugSymbolId(codeView, codeViewSize);
    // Each 32-bit half packs two numbers: 0x00010002 and 0x00030004 print as 1.2.3.4.
    const std::string versionText = version
        ? Format("%d.%d.%d.%d", version->FileVersionMS >> 16, version->FileVersionMS & 0xFFFF,
                 version->FileVersionLS >> 16, version->FileVersionLS & 0xFFFF)
        : std::string("0.0.0.0");
    struct stat info {};
    // The size comes from the file now on disk and is 0 when the path is missing or cannot be
    // read.
    const long long fileSize = path && stat(path, &info) == 0 ? info.st_size : 0;
    LogLine("Module 0x%016" PRIX64 " %34s %8d %8lld   %-18s %s\r\n", base, id.c_str(),
            static_cast<int>(size), fileSize, versionText.c_str(), path ? path : "");
}

// The callback passes in every thread it is told of; the thread check lets only the crashed one
// write the exception line and its call stack.
void CCrashReporterHelper::LogException(pid_t process, pid_t thread, pid_t threadId,
                                        const void *context)
{
    const CrashData &crash = m_crashData;
    if (m_logFile < 0 || threadId != crash.threadId)
        return;
    LogLine("ExceptionInfo: Code = 0x%08x, Flags = 0x%08x, Address = 0x%016" PRIX64
            ", Args =[ %d, 0x%016" PRIX64 " ]\r\n",
            crash.exceptionCode, crash.exceptionFlags, crash.exceptionAddress,
            static_cast<int>(crash.exceptionParam1), crash.exceptionParam2);

    DbghelpModule *help = DbghelpModule::GetInstance();
    // Without symbols the walk still runs; its lines then name no module or symbol.
    const bool symbols = help->SymInitialize(process, nullptr, 1) != 0;
    if (!symbols)
        CrashPrint("Create Dump and Log thread : Log调用栈,符号库初始化失败,errorcode:%d", errno);
    // The walk starts from the registers the crash handler recorded. StackWalk then moves this
    // same frame outward on each call, and its first failure ends the listing.
    ZqStackFrame frame {};
    frame.AddrPC = static_cast<uint64_t>(crash.instructionPointer);
    frame.AddrFrame = static_cast<uint64_t>(crash.framePointer);
    frame.AddrStack = static_cast<uint64_t>(crash.stackPointer);
    std::unique_ptr<ZqModuleInfo> module(new ZqModuleInfo);
    std::unique_ptr<ZqSymbolInfo> symbol(new ZqSymbolInfo);
    for (int i = 0; i < kMaxStackLines; ++i) {
        if (!help->StackWalk(EM_X86_64, process, thread, &frame, const_cast<void *>(context)))
            break;
        // The buffer is reused for each frame, so it is cleared to keep a previous module's data
        // out of this line.
        std::memset(module.get(), 0, sizeof(ZqModuleInfo));
        std::string moduleName = "UnKnown";
        uint64_t moduleBase = 0;
        if (help->SymGetModuleInfo64(process, frame.AddrPC, module.get())) {
            moduleBase = module->BaseOfImage;
            const char *slash = std::strrchr(module->ImageName, '/');
            // Logs the bare file name in lower case: "/opt/LibA.so" becomes "liba.so".
            moduleName = slash ? slash + 1 : module->ImageName;
            for (char &c : moduleName)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::memset(symbol.get(), 0, sizeof(ZqSymbolInfo));
        symbol->MaxNameLen = 4007;
        uint64_t displacement = 0;
        std::string symbolName = "[NULL]";
        // displacement is the distance from the symbol's start to the address; it is reset on
        // failure so that no partial value is logged beside "[NULL]".
        if (help->SymFromAddr(process, frame.AddrPC, &displacement, symbol.get()))
            symbolName = Demangled(symbol->Name);
        else
            displacement = 0;
        LogLine("0x%016" PRIX64 " 0x%016" PRIX64 "  0x%08x  %2d  %-16s  %s\r\n", frame.AddrPC,
                moduleBase, static_cast<unsigned>(displacement), kAddressModeFlat,
                moduleName.c_str(), symbolName.c_str());
    }
    // Called however the loop ended, so the walk's state is released before the symbols; those are
    // cleaned up only if their setup succeeded.
    help->StackWalkEnd(&frame);
    if (symbols)
        help->SymCleanup(process);
}

void CCrashReporterHelper::LogEnd()
{
    if (m_logFile < 0)
        return;
    LogLine("\r\n\r\nCrash End.\r\n\r\n\r\n");
    close(m_logFile);
    // Turns any later LogLine into a no-op and keeps the destructor from closing the same
    // descriptor twice.
    m_logFile = -1;
}
