#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <ucontext.h>

#include "ZqCrashHandler.h"

// What a handler knows of the crash it reports; its address goes into the payload as "expt".
struct CrashContext
{
    int signal;
    siginfo_t info;
    ucontext_t context;
};

struct CrashInfo
{
    std::string appName;
    std::string appVersion;
    std::string productName;
    std::string reportPath;
    std::string savePath;
    std::string crashName;
    std::string waitEventName;
    const char *handlerName = nullptr;           // a static text, set by the handler that fires
    std::map<std::string, std::string> crashParams; // byte-wise key order
    uint32_t handlerFlags = 0x1FFF;
    CrashContext *exceptionPointers = nullptr;   // set by the handler that fires
};

// The actions that were in place before the library's thread-level handlers, and the alternate
// signal stack a registered thread got.
struct ThreadHandlerSet
{
    bool ownsHandlers = false; // this thread installed the process-wide thread-level set
    std::terminate_handler terminateHandler = nullptr;
    struct sigaction sigfpeAction {};
    struct sigaction sigillAction {};
    struct sigaction sigsegvAction {};
    struct sigaction sigbusAction {};
    stack_t previousStack {};
    void *alternateStack = nullptr;
};

// The process half of the library: hooks every fatal path and hands the crash to the report
// program, then ends the process by the same signal.
class CCrashHandler
{
public:
    static const int kDefaultWaitLimitMs = 60000;

    static CCrashHandler *GetInstance();
    // The handler if there is one; none is made.
    static CCrashHandler *CurrentInstance();
    // Waits for a crash being reported on another thread: the process then ends with it.
    static void ReleaseInstance();

    // Process-wide, so a destroy or the exit path can wait for a crash in progress without
    // touching an instance the crashing thread still uses. False when this thread holds it.
    static bool TakeCrashLock();
    static void ReleaseCrashLock();

    bool IsInstalled() const { return m_installed; }
    int Init(const ZqCrInitInputData *data);
    void SetCrashParam(const char *key, const char *value);

    int InstallProcessHandlers(uint32_t flags);
    int InstallThreadHandlers(uint32_t flags);
    int RestoreProcessHandlers();
    int RestoreThreadHandlers();
    int Uninstall();

    // Longest wait for the report program; the process ends once it has passed.
    void SetWaitLimit(int milliseconds) { m_waitLimitMs = milliseconds; }
    int WaitLimit() const { return m_waitLimitMs; }

    const CrashInfo *GetCrashInfo() const { return m_crashInfo; }
    // The argument vector the report program gets: its path, the marker argument (filled
    // in by a handler), then the parameter values in key order.
    std::vector<std::string> PreparedArguments() const;

    // Both run on the crashing thread while it holds the crash lock; neither allocates.
    size_t FormatToCmdLines();
    int LaunchCrashSender(const char *payload, size_t length, bool wait);

    static void SigsegvHandler(int signal, siginfo_t *info, void *context);
    static void SigbusHandler(int signal, siginfo_t *info, void *context);
    static void SigfpeHandler(int signal, siginfo_t *info, void *context);
    static void SigillHandler(int signal, siginfo_t *info, void *context);
    static void SigabrtHandler(int signal, siginfo_t *info, void *context);
    static void TerminateHandler();

private:
    CCrashHandler() = default;
    ~CCrashHandler();
    CCrashHandler(const CCrashHandler &) = delete;
    CCrashHandler &operator=(const CCrashHandler &) = delete;

    static void HandleCrash(int signal, siginfo_t *info, void *context, const char *name);
    void ReportCrash(int signal, const siginfo_t *info, const void *context, const char *name);
    void PrepareLaunch();
    void PrepareArguments();

    struct sigaction m_sigabrtAction {};
    bool m_sigabrtSaved = false;
    std::map<uint32_t, ThreadHandlerSet> m_threadRegistry;
    std::mutex m_registryLock;
    bool m_installed = false;
    CrashInfo *m_crashInfo = nullptr;
    int m_waitLimitMs = kDefaultWaitLimitMs;

    // Prepared outside the handlers, so a handler only fills in numbers.
    std::string m_fixedPayload;
    std::vector<char> m_payloadBuffer;
    std::vector<char> m_markerBuffer;
    std::vector<std::string> m_argumentTexts;
    std::vector<char *> m_arguments;
    std::vector<std::string> m_environmentTexts;
    std::vector<char *> m_environment;
    size_t m_payloadLength = 0;
    int m_waitPipe[2] = {-1, -1};
};
