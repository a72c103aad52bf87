#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The crash payload: fields "key:value;" in a fixed order, handed to the report program
// Base64-encoded behind the marker below.

extern const char kCrashDataMarker[];

// What the report program reads back. Numbers are zero and texts empty until a field sets
// them; the wait descriptor is -1 until its field is read.
struct CrashData
{
    std::string appName;       // "apna"
    std::string appVersion;    // "apvr"
    std::string productName;   // "prna"
    std::string savePath;      // "sapa"
    std::string waitEventName; // "wana"
    std::string crashName;     // "crna"
    std::string handlerName;   // "srhn"
    int32_t processId = 0;     // "pid0"
    int32_t threadId = 0;      // "tid0"
    uint32_t exceptionCode = 0;     // "exco": the signal
    uint32_t exceptionFlags = 0;    // "exfl": si_code
    uint64_t exceptionAddress = 0;  // "exad": instruction pointer
    uint64_t exceptionParam1 = 0;   // "exf1": fault address
    uint64_t exceptionParam2 = 0;   // "exf2"
    uint64_t exceptionPointers = 0; // "expt": the crash context block in the crashed process
    int64_t instructionPointer = 0; // "eip0"
    int64_t stackPointer = 0;       // "esp0"
    int64_t framePointer = 0;       // "ebp0"
    int32_t waitDescriptor = -1;    // "wafd": write end of the wait pipe, in the report program
};

// The part of the payload that changes only with the crash info: the context block address
// and the Base64 text fields up to the crash name. Traces the checkpoints it passes.
struct CrashPayloadTexts
{
    const char *appName;
    const char *appVersion;
    const char *productName;
    const char *savePath;
    const char *waitEventName;
    const char *crashName;
};
std::string CrashPayloadFixedPart(uint64_t exceptionPointers, const CrashPayloadTexts &texts);

// The numbers a handler fills in.
struct CrashPayloadFacts
{
    const char *handlerName;
    int32_t processId;
    int32_t threadId;
    uint32_t exceptionCode;
    uint32_t exceptionFlags;
    uint64_t exceptionAddress;
    uint64_t exceptionParam1;
    uint64_t exceptionParam2;
    int64_t instructionPointer;
    int64_t stackPointer;
    int64_t framePointer;
    int32_t waitDescriptor;
};
// Room CrashPayloadFormat needs beyond the fixed part, for a handler name of this length.
size_t CrashPayloadVariableCapacity(size_t handlerNameLength);
// Writes the fixed part and the facts into the buffer; no allocation, safe in signal handlers.
// Returns the length, 0 when the buffer is too small.
size_t CrashPayloadFormat(char *out, size_t capacity, const char *fixedPart, size_t fixedLength,
                          const CrashPayloadFacts &facts);

// Reads the fields of a decoded payload into data; unknown keys are skipped, a repeated key
// overwrites, and a last field without ";" still counts.
void CrashPayloadReadFields(const std::string &payload, CrashData &data);
// Finds the marker in a command line, decodes its token and reads the fields. False when
// there is no marker or its token is shorter than two characters.
bool CrashPayloadReadCommandLine(const char *commandLine, size_t length, CrashData &data);
