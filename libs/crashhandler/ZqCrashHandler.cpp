/*
 * Checks the caller's record at the C boundary and passes the work to two singletons:
 * CCrashHandler in the process being watched, CCrashReporterHelper in the report program. A
 * successful create has to come first on the process side, because parameters set before the
 * handler reports itself installed are dropped. Setting parameters and destroying run under the
 * crash lock, so the handler can't disappear between the installed check and its use.
 */
#include "ZqCrashHandler.h"

#include <unistd.h>

#include "CCrashHandler.h"
#include "CCrashReporterHelper.h"
#include "CrashHelpers.h"

namespace {

// Null and "" count alike; the null test comes first so that the pointer isn't read.
bool Empty(const char *text)
{
    return !text || !*text;
}

} // namespace

bool CrashHandler_CreateProcessCrashHandler(const ZqCrInitInputData *data)
{
    if (!data)
        return false;
    if (Empty(data->crashName)) {
        CrashPrint("Error Crash Name Empty");
        return false;
    }
    CrashPrint("Crash Name = %s", data->crashName);
    if (Empty(data->reportPath)) {
        CrashPrint("Error Crash Report Path Empty");
        return false;
    }
    if (access(data->reportPath, F_OK) != 0) {
        CrashPrint("Error Crash Report Path Not found");
        return false;
    }
    CrashPrint("Crash Report Path  = %s", data->reportPath);
    if (Empty(data->waitEventName)) {
        CrashPrint("Error Wait Name Empty");
        return false;
    }
    CrashPrint("Wait Name  = %s", data->waitEventName);
    if (Empty(data->savePath)) {
        CrashPrint("Error Crash Save Path Empty");
        return false;
    }
    // The collector refuses any other save folder.
    if (!AbsoluteFolderPath(data->savePath) || MakeFolderWithParents(data->savePath, 0700) != 0) {
        // A relative path fails before MakeFolderWithParents is called, so no folder is created
        // for it.
        CrashPrint("Error Crash Save Path Error");
        return false;
    }
    CrashPrint("Crash Save Path  = %s", data->savePath);

    CCrashHandler *handler = CCrashHandler::GetInstance();
    if (!handler)
        return false;
    // Tested after the record, so a second create with a bad record returns false although the
    // hooks are in place.
    if (handler->IsInstalled())
        return true;
    return handler->Init(data) != 0;
}

void CrashHandler_SetCrashParams(const char *key, const char *value)
{
    if (!key)
        return;
    // Under the crash lock: a destroy on another thread cannot free the handler meanwhile.
    const bool held = CCrashHandler::TakeCrashLock();
    CCrashHandler *handler = CCrashHandler::CurrentInstance();
    if (handler && handler->IsInstalled())
        handler->SetCrashParam(key, value);
    // Released only if this call took the lock.
    if (held)
        CCrashHandler::ReleaseCrashLock();
}

void CrashHandler_DestroyProcessCrashHandler(void)
{
    // A crash being reported on another thread still uses the handler: the process ends
    // with it, so this waits for good.
    const bool held = CCrashHandler::TakeCrashLock();
    CCrashHandler *handler = CCrashHandler::GetInstance();
    if (handler && handler->IsInstalled()) {
        // The hooks come out before the instance is released; in the other order a fault in
        // between could reach a handler already gone.
        handler->RestoreProcessHandlers();
        handler->RestoreThreadHandlers();
        CCrashHandler::ReleaseInstance();
    }
    if (held)
        CCrashHandler::ReleaseCrashLock();
}

bool CrashHandler_CreateCollectCrashHandler(ZqCrInitOutputData *data)
{
    if (!data)
        return false;
    CCrashReporterHelper *collector = CCrashReporterHelper::GetCurrentCrashReportHandler();
    return collector && collector->Init(data);
}

void CrashHandler_ReleaseCollectCrashHandler(void)
{
    CCrashReporterHelper::ReleaseCurrentCrashReportHandler();
}
