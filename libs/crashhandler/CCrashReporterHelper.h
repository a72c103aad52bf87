#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "CrashPayload.h"
#include "CrashProcess.h"
#include "ZqCrashHandler.h"

struct ZqFixedFileInfo;

// The collector half of the library, run by the report program: reads the crash from the
// command line, then a worker writes the minidump and the crash log of the crashed process
// into the save folder and releases the waiting process.
class CCrashReporterHelper
{
public:
    static CCrashReporterHelper *GetCurrentCrashReportHandler();
    static void ReleaseCurrentCrashReportHandler();

    // Once per collector; a second call returns false.
    bool Init(ZqCrInitOutputData *data);
    bool ParseCommandLine(ZqCrInitOutputData *data);
    bool CreateDumpAndLog(ZqCrInitOutputData *data);
    static void *ThreadFunc(void *collector);
    static int DumpCallback(void *param, const void *input, void *output);

    std::string LogHeader();
    void LogModule(const char *path, uint64_t base, uint32_t size, const ZqFixedFileInfo *version,
                   const void *codeView, uint32_t codeViewSize);
    void LogException(pid_t process, pid_t thread, pid_t threadId, const void *context);
    void LogEnd();

    const CrashData &Data() const { return m_crashData; }
    int DumpKind() const { return m_dumpKind; }

private:
    CCrashReporterHelper() = default;
    ~CCrashReporterHelper();
    CCrashReporterHelper(const CCrashReporterHelper &) = delete;
    CCrashReporterHelper &operator=(const CCrashReporterHelper &) = delete;

    int Run();
    int WriteDumpAndLog();
    // Why the payload may not be acted on; null when it may.
    const char *Refusal() const;
    void LogLine(const char *format, ...) __attribute__((format(printf, 2, 3)));

    int m_logFile = -1;
    // This crash's own files, kept open for the bundle: it packs what was written here, not
    // what lies under a name by then.
    int m_dumpKept = -1;
    int m_logKept = -1;
    int m_dumpKind = 1;
    // <crashName>_<time>_<pid>: no other crash's dump, log or bundle has this name.
    std::string m_crashStem;
    std::string m_logPath;
    CrashData m_crashData;
    bool m_initialised = false;
    SeizedProcess m_process;
};

// Peak and current resident memory of a process, in KB; false when they could not be read.
bool DoGetProcessMemoryInfo(pid_t process, long long &peakKb, long long &currentKb);
