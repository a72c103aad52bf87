#pragma once

#include <cstdint>

#include <sys/types.h>

#include "DbghelpModule.h"

// What the dump writer tells its callback, and what the callback may answer.

enum ZqMinidumpCallbackType : uint32_t {
    ZqModuleCallback = 0,
    ZqThreadCallback = 1,
    ZqMemoryCallback = 5,
};

enum ZqModuleWriteFlags : uint32_t {
    ZqModuleWriteModule = 0x1,
    ZqModuleWriteCvRecord = 0x8,
    ZqModuleReferencedByMemory = 0x10,
};

enum ZqThreadWriteFlags : uint32_t {
    ZqThreadWriteThread = 0x1,
    ZqThreadWriteStack = 0x2,
    ZqThreadWriteContext = 0x4,
};

enum ZqMinidumpType : uint32_t {
    ZqMiniDumpWithFullMemory = 0x2,
};

// A module's version record; every module of this platform reports 0.0.0.0.
struct ZqFixedFileInfo
{
    uint32_t Signature;
    uint32_t StrucVersion;
    uint32_t FileVersionMS;
    uint32_t FileVersionLS;
    uint32_t ProductVersionMS;
    uint32_t ProductVersionLS;
    uint32_t FileFlagsMask;
    uint32_t FileFlags;
    uint32_t FileOS;
    uint32_t FileType;
    uint32_t FileSubtype;
    uint32_t FileDateMS;
    uint32_t FileDateLS;
};

struct CrashRegisters;

struct ZqMinidumpCallbackInput
{
    pid_t ProcessId;
    pid_t ProcessHandle;
    uint32_t CallbackType;
    struct {
        pid_t ThreadId;
        pid_t ThreadHandle;
        const CrashRegisters *Context;
        uint64_t StackBase;
        uint64_t StackEnd;
    } Thread;
    struct {
        const char *FullPath;
        uint64_t BaseOfImage;
        uint32_t SizeOfImage;
        ZqFixedFileInfo VersionInfo;
        const void *CvRecord;
        uint32_t SizeOfCvRecord;
    } Module;
};

struct ZqMinidumpCallbackOutput
{
    uint32_t ModuleWriteFlags;
    uint32_t ThreadWriteFlags;
    uint64_t MemoryBase; // a memory callback's extra range; size 0 ends the calls
    uint32_t MemorySize;
};

// The CodeView signature of an ELF build id record, followed by the id's bytes.
const uint32_t kCodeViewElfSignature = 0x4270454c;

// Writes a minidump of a process whose threads the calling thread has seized. The crashed
// thread's registers and the crash facts come from the crash context block at the exception
// information's address. Non-zero when the dump was written.
int ZqWriteMinidump(pid_t process, pid_t processId, int file, uint32_t dumpType,
                    const ZqMinidumpExceptionInformation *exception,
                    const ZqMinidumpUserStreamInformation *userStreams,
                    const ZqMinidumpCallbackInformation *callback);
