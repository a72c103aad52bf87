#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

// Records of the stack walk and the symbol look-ups, and of the dump writer's call.

struct ZqStackFrame
{
    uint64_t AddrPC;    // in: where the walk starts (0: the thread's own registers); out: this frame
    uint64_t AddrFrame;
    uint64_t AddrStack;
    void *WalkState;    // null before the first call; owned by the walk
};

struct ZqModuleInfo
{
    uint64_t BaseOfImage;
    uint64_t ImageSize;
    char ImageName[4096];
};

struct ZqSymbolInfo
{
    uint64_t Address;
    uint32_t MaxNameLen; // room in Name, the terminator included
    char Name[4008];
};

struct ZqMinidumpExceptionInformation
{
    uint32_t ThreadId;
    uint64_t ExceptionPointers;
    int ClientPointers;
};

struct ZqMinidumpUserStream
{
    uint32_t Type;
    uint32_t BufferSize;
    const void *Buffer;
};

struct ZqMinidumpUserStreamInformation
{
    uint32_t UserStreamCount;
    const ZqMinidumpUserStream *UserStreamArray;
};

typedef int (*ZqMinidumpCallbackRoutine)(void *param, const void *input, void *output);

struct ZqMinidumpCallbackInformation
{
    ZqMinidumpCallbackRoutine CallbackRoutine;
    void *CallbackParam;
};

typedef int (*ZqMiniDumpWriteDumpFunction)(pid_t process, pid_t processId, int file,
                                            uint32_t dumpType,
                                            const ZqMinidumpExceptionInformation *exception,
                                            const ZqMinidumpUserStreamInformation *userStreams,
                                            const ZqMinidumpCallbackInformation *callback);

// Symbols (libdw) and remote stack walks (libunwind) for the collector, loaded by name on
// first use so the library does not depend on them. Every wrapper returns 0 when what it
// needs is missing.
class DbghelpModule
{
public:
    static const char kDefaultLibraries[];
    // Overrides the library names: "<libdw>:<libunwind>:<libunwind-ptrace>".
    static const char kLibrariesVariable[];

    static DbghelpModule *GetInstance();

    // Loads the libraries named as in kDefaultLibraries; tests make their own.
    explicit DbghelpModule(const char *libraries);
    ~DbghelpModule();
    DbghelpModule(const DbghelpModule &) = delete;
    DbghelpModule &operator=(const DbghelpModule &) = delete;

    int SymInitialize(pid_t process, const char *searchPath, int invadeProcess);
    int SymCleanup(pid_t process);
    // One frame per call; the thread must be stopped under ptrace by the caller.
    int StackWalk(uint32_t machineType, pid_t process, pid_t thread, ZqStackFrame *frame,
                  void *context);
    // Frees what a walk stopped before its end still holds.
    void StackWalkEnd(ZqStackFrame *frame);
    int MiniDumpWriteDump(pid_t process, pid_t processId, int file, uint32_t dumpType,
                          const ZqMinidumpExceptionInformation *exception,
                          const ZqMinidumpUserStreamInformation *userStreams,
                          const ZqMinidumpCallbackInformation *callback);
    int SymGetModuleInfo64(pid_t process, uint64_t address, ZqModuleInfo *module);
    int SymFromAddr(pid_t process, uint64_t address, uint64_t *displacement,
                    ZqSymbolInfo *symbol);

    bool IsLoaded() const { return m_module != nullptr; }

private:
    struct Functions;
    struct WalkState;

    // The module of an address in a process with a symbol session; null when none.
    void *ModuleAt(pid_t process, uint64_t address);
    void EndWalk(ZqStackFrame *frame);

    void *m_module = nullptr; // libdw; the loaded flag
    void *m_symInitialize = nullptr;
    void *m_symCleanup = nullptr;
    void *m_stackWalk = nullptr;
    void *m_symFunctionTableAccess = nullptr;
    void *m_symGetModuleBase = nullptr;
    ZqMiniDumpWriteDumpFunction m_miniDumpWriteDump = nullptr; // our own writer
    void *m_symGetModuleInfo = nullptr;
    void *m_symFromAddr = nullptr;

    std::vector<void *> m_otherModules;
    Functions *m_functions;
    std::mutex m_lock;
    std::map<pid_t, void *> m_sessions;
};
