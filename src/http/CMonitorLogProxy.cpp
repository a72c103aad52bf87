/*
 * Passes each monitor call straight to the CMonitorLogger that logger() fetches from CGlobalData,
 * and does nothing when there is none. The proxy has no data members and no queue, so a dropped
 * record or setting is not replayed later. Values such as the user id, the version or the enabled
 * flag therefore have to be set after the logger is in the context.
 */
#include "http/CMonitorLogProxy.h"

#include "common/CGlobalData.h"
#include "http/CMonitorLogger.h"

CMonitorLogProxy* CMonitorLogProxy::instance()
{
    // Built on the first call and owned by this function; callers must not delete it.
    static CMonitorLogProxy proxy;
    return &proxy;
}

CMonitorLogger* CMonitorLogProxy::logger() const
{
    CGlobalData* context = CGlobalData::instance();
    return context ? context->getMonitorLogger() : nullptr;
}

// The logger takes the record as const and cleans its own copy, so the caller's object stays
// unchanged.
void CMonitorLogProxy::addHttpRecord(HttpMonitorRecord& record)
{
    if (CMonitorLogger* target = logger())
        target->addHttpRecord(record);
}

void CMonitorLogProxy::addBusinessError(BusinessErrorRecord& record)
{
    if (CMonitorLogger* target = logger())
        target->addBusinessError(record);
}

void CMonitorLogProxy::addCustomRecord(CustomMonitorRecord& record)
{
    if (CMonitorLogger* target = logger())
        target->addCustomRecord(record);
}

void CMonitorLogProxy::addCrashData(MonitorCrashData& data)
{
    if (CMonitorLogger* target = logger())
        target->addCrashData(data);
}

void CMonitorLogProxy::addPerfRecord(MonitorPerfRecord& record)
{
    if (CMonitorLogger* target = logger())
        target->addPerfRecord(record);
}

// Must run while the context still holds the logger, or the waiting records are not sent.
void CMonitorLogProxy::flush()
{
    if (CMonitorLogger* target = logger())
        target->flush();
}

void CMonitorLogProxy::setLaunchTime(const QString& time)
{
    if (CMonitorLogger* target = logger())
        target->setLaunchTime(time);
}

void CMonitorLogProxy::setExitTime(const QString& time)
{
    if (CMonitorLogger* target = logger())
        target->setExitTime(time);
}

void CMonitorLogProxy::setAppVersion(const QString& version)
{
    if (CMonitorLogger* target = logger())
        target->setAppVersion(version);
}

void CMonitorLogProxy::setEnabled(bool enabled)
{
    if (CMonitorLogger* target = logger())
        target->setEnabled(enabled);
}

void CMonitorLogProxy::setFailLogFolder(const QString& folder)
{
    if (CMonitorLogger* target = logger())
        target->setFailLogFolder(folder);
}

void CMonitorLogProxy::setUserId(const QString& userId)
{
    if (CMonitorLogger* target = logger())
        target->setUserId(userId);
}

void CMonitorLogProxy::uploadSysData()
{
    if (CMonitorLogger* target = logger())
        target->uploadSysData();
}
