/*
 * Catches fatal signals and std::terminate, and hands a description of the crash to a separate
 * report program. Init copies its texts and builds the payload buffers, argument array and
 * environment array ahead of time, so the signal path mostly fills memory that already exists. A
 * handler goes through HandleCrash, which takes the crash lock, then ReportCrash, FormatToCmdLines
 * and LaunchCrashSender, and normally ends the process with the signal's default action.
 * SetCrashParam and ReleaseInstance take the same lock, so the arrays and the instance do not
 * change under a report. Init must come before SetCrashParam, which ignores calls made without
 * crash info.
 */
#include "CCrashHandler.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CrashHelpers.h"
#include "CrashPayload.h"
#include "ThreadSignalStack.h"

extern char **environ;

namespace {

// Atomic because HandleCrash reads it without s_instanceLock: a signal may interrupt the very
// thread that holds that mutex, and waiting for it would never end.
std::atomic<CCrashHandler *> s_instance {nullptr};
std::mutex s_instanceLock;
// Static storage gives it a fixed address, which PrepareLaunch writes into the payload long before
// there is a crash to record.
CrashContext s_crashContext;
std::atomic<int> s_crashLockOwner {0}; // thread id of the holder, 0 when free

// Keys whose values are secrets: they never reach the report program's command line.
const char *const kSecretKeys[] = {"authId", "TGCCookie"};

// One argument of a new program may not exceed 128 KiB (MAX_ARG_STRLEN): a longer value
// would keep the report program from starting at all.
const size_t kMaxParamBytes = 64 * 1024;

int CurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

void SleepBriefly()
{
    const timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// The monotonic clock keeps a deadline valid when the wall clock is set. For example, 5 s and
// 250,000,000 ns give 5250.
int64_t MonotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs in a signal handler, so it uses plain open and read rather than stdio. A failure at any
// step counts as no tracer.
bool TracerAttached()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char status[4096];
    ssize_t length = read(fd, status, sizeof(status) - 1);
    close(fd);
    if (length <= 0)
        return false;
    status[length] = '\0';
    const char *field = strstr(status, "TracerPid:");
    if (!field)
        return false;
    field += sizeof("TracerPid:") - 1;
    while (*field == ' ' || *field == '\t')
        ++field;
    // A process id has no leading zero, so the first digit decides: "0" means no tracer, "4123"
    // means one is attached.
    return *field >= '1' && *field <= '9';
}

// The signal's default action ends the process, so its exit status names the cause.
[[noreturn]] void EndByDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t mask;
    // A signal is blocked while its own handler runs. Without unblocking it, the tgkill below
    // would only leave it pending.
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
    syscall(SYS_tgkill, getpid(), CurrentThreadId(), signal);
    // Reached only if the signal did not end the process. The code follows the shell's convention:
    // SIGSEGV, 11, gives 139.
    _exit(128 + signal);
}

// Unlike EndByDefault this returns, so the caller can let the faulting instruction run again under
// the default action.
void ResetToDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void InstallAction(int signal, void (*handler)(int, siginfo_t *, void *), struct sigaction *previous)
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    // SA_ONSTACK moves the handler to the thread's alternate stack, if it has one. After a stack
    // overflow there is no room left on the normal stack to run it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

bool IsSecretKey(const char *key)
{
    for (const char *secret : kSecretKeys) {
        if (std::strcmp(key, secret) == 0)
            return true;
    }
    return false;
}

// Leaves standard input, output and error open, and also keep unless it is -1. With keep 7 it
// closes 3 to 6 and then 8 upwards; with keep 3 there is no lower range, so that call is skipped.
void CloseInheritedDescriptors(int keep)
{
    const unsigned int first = STDERR_FILENO + 1;
    if (keep < static_cast<int>(first)) {
        if (close_range(first, ~0U, 0) == 0)
            return;
    } else if ((keep == static_cast<int>(first) || close_range(first, keep - 1, 0) == 0)
               && close_range(keep + 1, ~0U, 0) == 0) {
        return;
    }
    // Fallback for a kernel that refuses close_range, going through descriptors 3 to 4095 one by
    // one.
    for (int fd = first; fd < 4096; ++fd) {
        if (fd != keep)
            close(fd);
    }
}

// Runs at exit. Taking the lock blocks until another thread's parameter update is over, or for
// good if that thread is reporting, since the process then ends with the crash and not with the
// exit code. If this thread holds the lock itself, it goes straight on.
void WaitForCrashInProgress()
{
    if (CCrashHandler::TakeCrashLock())
        CCrashHandler::ReleaseCrashLock();
}

// A child forked while another thread held the lock has no such thread: it would wait for
// it for good (in exit, say).
void ResetCrashLockInChild()
{
    s_crashLockOwner.store(0);
}

// Cut at a character boundary of UTF-8 text.
std::string CutParam(const char *value)
{
    std::string text = value ? value : "";
    if (text.size() <= kMaxParamBytes)
        return text;
    size_t end = kMaxParamBytes;
    // Bytes of the form 10xxxxxx continue a character. If a three-byte character starts at 65535,
    // the byte at 65536 is a continuation, end steps back to 65535 and the whole character is
    // dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

CCrashHandler *CCrashHandler::CurrentInstance()
{
    std::lock_guard<std::mutex> guard(s_instanceLock);
    return s_instance.load();
}

// Creates the instance on first use, and again after ReleaseInstance. CurrentInstance returns null
// in those cases instead.
CCrashHandler *CCrashHandler::GetInstance()
{
    std::lock_guard<std::mutex> guard(s_instanceLock);
    CCrashHandler *instance = s_instance.load();
    if (!instance) {
        instance = new CCrashHandler;
        s_instance.store(instance);
    }
    return instance;
}

// The crash lock comes first, so a report running on another thread is never left with a deleted
// instance. held is false when this thread already owns the lock; the outer holder then releases
// it.
void CCrashHandler::ReleaseInstance()
{
    const bool held = TakeCrashLock();
    {
        std::lock_guard<std::mutex> guard(s_instanceLock);
        // The pointer is null before the destructor runs, so Uninstall's compare-and-exchange
        // finds nothing of its own to clear.
        delete s_instance.exchange(nullptr);
    }
    if (held)
        ReleaseCrashLock();
}

CCrashHandler::~CCrashHandler()
{
    // Uninstall returns early when Init never succeeded, so the crash info is deleted here as
    // well. After a full Uninstall the pointer is null and the delete does nothing.
    Uninstall();
    delete m_crashInfo;
    // Alternate stacks of threads still registered stay allocated: those threads may still
    // take a signal on them.
}

// Returns 1 on success, and 0 for null data or when the calling thread is already registered.
int CCrashHandler::Init(const ZqCrInitInputData *data)
{
    if (!data)
        return 0;
    auto copy = [](const char *text) { return std::string(text ? text : ""); };
    delete m_crashInfo;
    m_crashInfo = new CrashInfo;
    m_crashInfo->appName = copy(data->appName);
    m_crashInfo->appVersion = copy(data->appVersion);
    m_crashInfo->productName = copy(data->productName);
    m_crashInfo->reportPath = copy(data->reportPath);
    m_crashInfo->savePath = copy(data->savePath);
    m_crashInfo->crashName = copy(data->crashName);
    m_crashInfo->waitEventName = copy(data->waitEventName);
    m_crashInfo->handlerFlags = 0x1FFF;
    m_sigabrtSaved = false;
    // Must precede the installs below: a crash right after them already needs the filled arrays.
    PrepareLaunch();

    // A `main` returning while another thread reports a crash would end the process with 0
    // and no dump.
    static std::once_flag exitWaits;
    // Neither registration can be withdrawn, so a repeated Init must not add them again.
    std::call_once(exitWaits, [] {
        std::atexit(WaitForCrashInProgress);
        pthread_atfork(nullptr, nullptr, ResetCrashLockInChild);
    });

    InstallProcessHandlers(m_crashInfo->handlerFlags);
    if (InstallThreadHandlers(m_crashInfo->handlerFlags) != 0)
        return 0;
    m_installed = true;
    return 1;
}

// A null value counts as empty. An empty value removes a key that is present, while a new key is
// stored even when its value is empty.
void CCrashHandler::SetCrashParam(const char *key, const char *value)
{
    if (!key || !m_crashInfo)
        return;
    if (IsSecretKey(key)) {
        CrashTrace("CCrashHandler::SetCrashParam, Ignored Key = %s", key);
        return;
    }
    std::string text = CutParam(value);
    if (value && text.size() < std::strlen(value))
        CrashTrace("CCrashHandler::SetCrashParam, Key = %s cut to %zu bytes", key, text.size());
    // Keeps a crash on another thread waiting until the argument array is whole again. A crash on
    // this thread in the meantime ends the process without a report.
    const bool held = TakeCrashLock();
    auto &params = m_crashInfo->crashParams;
    auto found = params.find(key);
    if (found != params.end()) {
        if (text.empty())
            params.erase(found);
        else
            found->second = std::move(text);
    } else {
        params.emplace(key, std::move(text));
    }
    // m_arguments points into the copied strings, so each change to the parameters needs a
    // rebuild.
    PrepareArguments();
    if (held)
        ReleaseCrashLock();
}

int CCrashHandler::InstallProcessHandlers(uint32_t /*flags*/)
{
    InstallAction(SIGABRT, SigabrtHandler, &m_sigabrtAction);
    m_sigabrtSaved = true;
    return 0;
}

// Affects the calling thread, so each thread that wants an alternate stack has to call it itself.
// Returns 1 without changes if the thread is already registered.
int CCrashHandler::InstallThreadHandlers(uint32_t /*flags*/)
{
    std::lock_guard<std::mutex> guard(m_registryLock);
    const uint32_t threadId = static_cast<uint32_t>(CurrentThreadId());
    if (m_threadRegistry.count(threadId))
        return 1;

    ThreadHandlerSet set;
    // Signal dispositions are process-wide: the first registered thread installs them.
    bool installed = false;
    for (const auto &entry : m_threadRegistry)
        installed = installed || entry.second.ownsHandlers;
    if (!installed) {
        set.ownsHandlers = true;
        set.terminateHandler = std::set_terminate(TerminateHandler);
        InstallAction(SIGFPE, SigfpeHandler, &set.sigfpeAction);
        InstallAction(SIGILL, SigillHandler, &set.sigillAction);
        InstallAction(SIGSEGV, SigsegvHandler, &set.sigsegvAction);
        InstallAction(SIGBUS, SigbusHandler, &set.sigbusAction);
    }

    set.alternateStack = std::malloc(kAlternateStackSize);
    if (set.alternateStack) {
        stack_t stack {};
        stack.ss_sp = set.alternateStack;
        stack.ss_size = kAlternateStackSize;
        if (sigaltstack(&stack, &set.previousStack) != 0) {
            // Not treated as an error: the thread is registered without an alternate stack, and
            // the null pointer tells RestoreThreadHandlers to leave the stack setting alone.
            std::free(set.alternateStack);
            set.alternateStack = nullptr;
        }
    }
    m_threadRegistry.emplace(threadId, set);
    return 0;
}

int CCrashHandler::RestoreProcessHandlers()
{
    if (m_sigabrtSaved) {
        sigaction(SIGABRT, &m_sigabrtAction, nullptr);
        m_sigabrtSaved = false;
    }
    return 0;
}

// Must run on the thread that installed: the entry is found by the caller's thread id, and
// sigaltstack changes only the caller. Returns 1 if the thread has no entry.
int CCrashHandler::RestoreThreadHandlers()
{
    std::lock_guard<std::mutex> guard(m_registryLock);
    auto found = m_threadRegistry.find(static_cast<uint32_t>(CurrentThreadId()));
    if (found == m_threadRegistry.end())
        return 1;
    ThreadHandlerSet &set = found->second;
    // Dispositions are process-wide, so when the owning thread restores them, the other registered
    // threads lose these handlers too.
    if (set.ownsHandlers) {
        std::set_terminate(set.terminateHandler);
        sigaction(SIGFPE, &set.sigfpeAction, nullptr);
        sigaction(SIGILL, &set.sigillAction, nullptr);
        sigaction(SIGSEGV, &set.sigsegvAction, nullptr);
        sigaction(SIGBUS, &set.sigbusAction, nullptr);
    }
    if (set.alternateStack) {
        stack_t previous = set.previousStack;
        // Only SS_DISABLE is carried back, because SS_ONSTACK merely reports a state. If the
        // thread had no alternate stack before, this switches the feature off again.
        previous.ss_flags = (previous.ss_flags & SS_DISABLE) ? SS_DISABLE : 0;
        // Has to come before the free, or the kernel could still deliver a signal onto released
        // memory.
        sigaltstack(&previous, nullptr);
        std::free(set.alternateStack);
    }
    m_threadRegistry.erase(found);
    return 0;
}

// Drops the crash info but leaves the signal handlers in place; HandleCrash ends the process by
// default action when it finds no instance or no crash info. Returns 1 if Init had not succeeded.
int CCrashHandler::Uninstall()
{
    if (!m_installed)
        return 1;
    {
        // A thread install or restore in progress finishes first.
        std::lock_guard<std::mutex> guard(m_registryLock);
    }
    // A failed compare-and-exchange overwrites its expected value, so it needs a local copy of
    // this.
    CCrashHandler *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
    delete m_crashInfo;
    m_crashInfo = nullptr;
    m_installed = false;
    return 0;
}

// Copies the array without its closing null. Before a crash the second entry holds just the
// marker, as the rest of that buffer is zero.
std::vector<std::string> CCrashHandler::PreparedArguments() const
{
    std::vector<std::string> arguments;
    for (char *argument : m_arguments) {
        if (argument)
            arguments.emplace_back(argument);
    }
    return arguments;
}

void CCrashHandler::PrepareLaunch()
{
    const CrashPayloadTexts texts = {
        m_crashInfo->appName.c_str(),   m_crashInfo->appVersion.c_str(),
        m_crashInfo->productName.c_str(), m_crashInfo->savePath.c_str(),
        m_crashInfo->waitEventName.c_str(), m_crashInfo->crashName.c_str(),
    };
    m_fixedPayload = CrashPayloadFixedPart(reinterpret_cast<uintptr_t>(&s_crashContext), texts);
    // Sized now so that formatting during a crash needs no allocation; the extra byte is for the
    // terminator.
    m_payloadBuffer.assign(m_fixedPayload.size() + CrashPayloadVariableCapacity(64) + 1, '\0');
    m_markerBuffer.assign(std::strlen(kCrashDataMarker) + Base64EncodedLength(m_payloadBuffer.size())
                              + 1,
                          '\0');
    // Written once. LaunchCrashSender later puts the encoded payload directly behind it.
    std::memcpy(m_markerBuffer.data(), kCrashDataMarker, std::strlen(kCrashDataMarker));

    // A snapshot: variables changed after Init do not reach the report program.
    m_environmentTexts.clear();
    for (char **variable = environ; variable && *variable; ++variable)
        m_environmentTexts.emplace_back(*variable);
    m_environment.clear();
    // Pointers are taken only after the last string is added, because a growing vector moves its
    // strings, and short ones keep their characters inside the object.
    for (std::string &variable : m_environmentTexts)
        m_environment.push_back(&variable[0]);
    m_environment.push_back(nullptr);

    PrepareArguments();
}

// Order is the program path, the marker with the payload, the parameter values, then null. Keys
// are not passed, so values are told apart by position alone. Two parameters make five entries,
// which is why LaunchCrashSender subtracts 3 to count them.
void CCrashHandler::PrepareArguments()
{
    m_argumentTexts.clear();
    m_argumentTexts.push_back(m_crashInfo->reportPath);
    for (const auto &param : m_crashInfo->crashParams)
        m_argumentTexts.push_back(param.second);
    m_arguments.clear();
    m_arguments.push_back(&m_argumentTexts[0][0]);
    m_arguments.push_back(m_markerBuffer.data());
    for (size_t i = 1; i < m_argumentTexts.size(); ++i)
        m_arguments.push_back(&m_argumentTexts[i][0]);
    m_arguments.push_back(nullptr);
}

// Returns true if the lock was taken and false if this thread already held it; only a caller that
// got true may release it. The owner's thread id is what reveals re-entry, where an ordinary mutex
// would deadlock.
bool CCrashHandler::TakeCrashLock()
{
    const int self = CurrentThreadId();
    for (;;) {
        int expected = 0;
        if (s_crashLockOwner.compare_exchange_strong(expected, self))
            return true;
        // A crash inside a handler (or inside SetCrashParam) is not reported again; an exit
        // from inside a handler does not wait for itself.
        if (expected == self)
            return false;
        // Another thread is reporting (the process ends with it) or updating the parameters.
        SleepBriefly();
    }
}

// Does not check the owner, so it may only follow a TakeCrashLock that returned true.
void CCrashHandler::ReleaseCrashLock()
{
    s_crashLockOwner.store(0);
}

void CCrashHandler::SigsegvHandler(int signal, siginfo_t *info, void *context)
{
    HandleCrash(signal, info, context, "SigsegvHandler");
}

void CCrashHandler::SigbusHandler(int signal, siginfo_t *info, void *context)
{
    HandleCrash(signal, info, context, "SigbusHandler");
}

void CCrashHandler::SigfpeHandler(int signal, siginfo_t *info, void *context)
{
    HandleCrash(signal, info, context, "SigfpeHandler");
}

void CCrashHandler::SigillHandler(int signal, siginfo_t *info, void *context)
{
    HandleCrash(signal, info, context, "SigillHandler");
}

void CCrashHandler::SigabrtHandler(int signal, siginfo_t *info, void *context)
{
    HandleCrash(signal, info, context, "SigabrtHandler");
}

// Has neither signal info nor a saved context, so ReportCrash fills in both. With info null,
// HandleCrash cannot take its returning branch, which matters because a terminate handler must not
// return.
void CCrashHandler::TerminateHandler()
{
    // Exceptions leaving noexcept functions and pure virtual calls end here.
    HandleCrash(SIGABRT, nullptr, nullptr, "TerminateHandler");
}

void CCrashHandler::HandleCrash(int signal, siginfo_t *info, void *context, const char *name)
{
    CrashTraceSafe("CCrashHandler::", name);
    // Taken before the instance is read: a destroy holding it has finished with the instance.
    if (!TakeCrashLock())
        EndByDefault(signal);
    CCrashHandler *self = s_instance.load();
    // Left behind after a destroy, or never initialised: nothing to report with.
    if (!self || !self->m_crashInfo || self->m_arguments.empty())
        EndByDefault(signal);

    // The lock stays held afterwards, so other threads that crash meanwhile sleep in TakeCrashLock
    // until the process ends.
    self->ReportCrash(signal, info, context, name);

    if (TracerAttached() && info) {
        // The debugger sees the fault again when the handler returns; it is not reported twice.
        ResetToDefault(signal);
        return;
    }
    EndByDefault(signal);
}

void CCrashHandler::ReportCrash(int signal, const siginfo_t *info, const void *context,
                                const char *name)
{
    s_crashContext.signal = signal;
    if (info) {
        // The kernel's copy lives on the handler's stack, while the payload names the address of
        // s_crashContext, so the data has to be moved there.
        std::memcpy(&s_crashContext.info, info, sizeof(siginfo_t));
    } else {
        std::memset(&s_crashContext.info, 0, sizeof(siginfo_t));
        s_crashContext.info.si_signo = signal;
    }
    if (context)
        std::memcpy(&s_crashContext.context, context, sizeof(ucontext_t));
    else
        getcontext(&s_crashContext.context);
    m_crashInfo->exceptionPointers = &s_crashContext;
    m_crashInfo->handlerName = name;

    // Without a pipe the report program is still started, but LaunchCrashSender does not wait for
    // it.
    if (pipe2(m_waitPipe, O_CLOEXEC) != 0) {
        m_waitPipe[0] = -1;
        m_waitPipe[1] = -1;
    }
    // Comes after the pipe is made, because the payload carries the number of its write end.
    const size_t length = FormatToCmdLines();
    LaunchCrashSender(m_payloadBuffer.data(), length, true);
}

size_t CCrashHandler::FormatToCmdLines()
{
    CrashTraceSafe("FormatToCmdLines");
    m_payloadLength = 0;
    if (!m_crashInfo || !m_crashInfo->exceptionPointers) {
        m_payloadBuffer[0] = '\0';
        return 0;
    }
    const CrashContext &crash = *m_crashInfo->exceptionPointers;
    // The register names used below exist only on x86-64.
    const greg_t *registers = crash.context.uc_mcontext.gregs;
    // si_addr has a meaning for these signals only. For SIGABRT the same union bytes hold other
    // data, such as the sender's process id, so 0 is reported.
    const bool faultAddress = crash.signal == SIGSEGV || crash.signal == SIGBUS
        || crash.signal == SIGFPE || crash.signal == SIGILL;
    CrashPayloadFacts facts {};
    facts.handlerName = m_crashInfo->handlerName;
    facts.processId = getpid();
    facts.threadId = CurrentThreadId();
    facts.exceptionCode = static_cast<uint32_t>(crash.signal);
    facts.exceptionFlags = static_cast<uint32_t>(crash.info.si_code);
    facts.exceptionAddress = static_cast<uint64_t>(registers[REG_RIP]);
    facts.exceptionParam1 = faultAddress ? reinterpret_cast<uintptr_t>(crash.info.si_addr) : 0;
    facts.exceptionParam2 = 0;
    facts.instructionPointer = registers[REG_RIP];
    facts.stackPointer = registers[REG_RSP];
    facts.framePointer = registers[REG_RBP];
    // The number is still right in the report program, as fork and exec keep descriptor numbers.
    // It is -1 when there is no pipe.
    facts.waitDescriptor = m_waitPipe[1];
    m_payloadLength = CrashPayloadFormat(m_payloadBuffer.data(), m_payloadBuffer.size(),
                                         m_fixedPayload.data(), m_fixedPayload.size(), facts);
    return m_payloadLength;
}

// Returns 0 once it has waited, even if the limit passed, and 1 if the fork failed or there was
// nothing to wait on.
int CCrashHandler::LaunchCrashSender(const char *payload, size_t length, bool wait)
{
    CrashTraceSafe("LaunchCrashSender");
    const bool haveEvent = wait && m_waitPipe[0] >= 0;
    if (!haveEvent)
        CrashTraceSafe("Create Wait Event Fail");

    CrashTraceSafe("Before Param");
    const size_t markerLength = std::strlen(kCrashDataMarker);
    // m_arguments already points at this buffer, so filling it completes the command line without
    // touching the array.
    Base64EncodeInto(payload, length, m_markerBuffer.data() + markerLength,
                     m_markerBuffer.size() - markerLength);
    CrashTraceSafe("After Param");
    CrashTraceSafe("Command Line = ", m_markerBuffer.data());
    // Parameter values are never traced, only how many follow.
    CrashTraceSafeNumber("Command Line Parameters = ",
                         static_cast<long long>(m_arguments.size()) - 3);

    // Unlike fork, _Fork is async-signal-safe and runs no pthread_atfork handlers, which could
    // need locks the crashed thread holds.
    const pid_t child = _Fork();
    if (child == 0) {
        // The signal mask survives exec. Without this the report program would start with the
        // crash signal blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Clears close-on-exec, so the write end outlives the execve.
        if (haveEvent)
            fcntl(m_waitPipe[1], F_SETFD, 0);
        CloseInheritedDescriptors(haveEvent ? m_waitPipe[1] : -1);
        execve(m_arguments[0], m_arguments.data(), m_environment.data());
        CrashTraceSafeNumber("Create Report Process Fail error = ", errno);
        // Skips the exit handlers and stdio buffers inherited from the crashed process.
        _exit(127);
    }
    CrashTraceSafe("Create Report Process path = ", m_arguments[0]);
    // While this process kept its own write end open, the read end could not report a hangup when
    // the child ends.
    if (m_waitPipe[1] >= 0)
        close(m_waitPipe[1]);
    m_waitPipe[1] = -1;
    if (child < 0) {
        CrashTraceSafeNumber("Create Report Process Fail error = ", errno);
        if (m_waitPipe[0] >= 0)
            close(m_waitPipe[0]);
        m_waitPipe[0] = -1;
        return 1;
    }
    CrashTraceSafe("Create Report Process");
    // Lets the report program read this process while it waits.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    if (!haveEvent) {
        CrashTraceSafe("Native Crash No Wait Event");
        return 1;
    }

    // Done when the report program writes its byte or ends, or the limit passes.
    pollfd watched[2] = {{m_waitPipe[0], POLLIN, 0}, {-1, POLLIN, 0}};
    // Becomes readable when the child ends. If the call fails, the descriptor is negative and poll
    // watches the pipe alone.
    watched[1].fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    // A fixed deadline keeps interrupted polls from extending the wait: with a limit of 10000 ms
    // and a signal after 4000, the next poll gets 6000.
    const int64_t deadline = MonotonicMs() + m_waitLimitMs;
    for (;;) {
        const int64_t left = deadline - MonotonicMs();
        if (left <= 0) {
            CrashTraceSafe("Native Crash Wait Timeout");
            break;
        }
        const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready > 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
    }
    close(m_waitPipe[0]);
    m_waitPipe[0] = -1;
    if (watched[1].fd >= 0)
        close(watched[1].fd);
    // Collects the child if it has ended, without blocking on one that is still running; a timeout
    // does not kill it.
    waitpid(child, nullptr, WNOHANG);
    CrashTraceSafe("Native Crash Collect End");
    return 0;
}
