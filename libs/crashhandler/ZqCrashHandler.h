#pragma once

// Records that cross the library's boundary. Plain C, so that any caller can fill them.

#include <pthread.h>
#include <stdbool.h>
#include <stdint.h>

#include "ZqCrashHandler_global.h"

#ifdef __cplusplus
extern "C" {
#endif

// Every string is NUL-terminated 8-bit text; the library copies what it keeps.
typedef struct ZqCrInitInputData {
    const char *appName;
    const char *appVersion;
    const char *productName;
    const char *reportPath;
    const char *savePath;
    const char *waitEventName;
    const char *crashName;
} ZqCrInitInputData;

typedef struct ZqCrInitOutputData {
    const char *cmdLine;       // null or empty: the report program's own command line
    const char *failEventName; // decimal number of a descriptor to write to on a bad command line
    pthread_t workerThread;    // set when the dump-and-log worker started
    int32_t dumpType;          // 2: full memory; anything else: small dump
} ZqCrInitOutputData;

// The process half, for the main program. Create checks the record (printing why it refuses
// one) and installs the crash hooks once; a second create keeps the first record.
ZQCRASHHANDLER_EXPORT bool CrashHandler_CreateProcessCrashHandler(const ZqCrInitInputData *data);
// Labelled values for the report program's command line; ignored before a successful create.
ZQCRASHHANDLER_EXPORT void CrashHandler_SetCrashParams(const char *key, const char *value);
ZQCRASHHANDLER_EXPORT void CrashHandler_DestroyProcessCrashHandler(void);

// The collector half, for the report program: reads the crash from the command line and
// starts the worker that writes the dump and the log. Join workerThread before releasing.
ZQCRASHHANDLER_EXPORT bool CrashHandler_CreateCollectCrashHandler(ZqCrInitOutputData *data);
ZQCRASHHANDLER_EXPORT void CrashHandler_ReleaseCollectCrashHandler(void);

#ifdef __cplusplus
}
#endif
