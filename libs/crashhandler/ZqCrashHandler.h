#pragma once

// Records that cross the library's boundary. Plain C, so that any caller can fill them.

#include <pthread.h>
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

#ifdef __cplusplus
}
#endif
