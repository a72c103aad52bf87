#pragma once

#include <QString>

class BusinessErrorRecord;
class CMonitorLogger;
class CustomMonitorRecord;
class HttpMonitorRecord;
struct MonitorCrashData;
struct MonitorPerfRecord;

// The one door to the monitor. It forwards to the CMonitorLogger that start-up keeps in
// the context, looked up on every call, and never makes a logger of its own: before
// start-up stores one (and after exit removes it) records are dropped. GUI thread only.
class CMonitorLogProxy
{
public:
    static CMonitorLogProxy* instance();

    void addHttpRecord(HttpMonitorRecord& record);
    void addBusinessError(BusinessErrorRecord& record);
    void addCustomRecord(CustomMonitorRecord& record);
    void addCrashData(MonitorCrashData& data);
    void addPerfRecord(MonitorPerfRecord& record);
    void flush();
    void setLaunchTime(const QString& time);
    void setExitTime(const QString& time);
    void setAppVersion(const QString& version);
    void setEnabled(bool enabled);
    void setFailLogFolder(const QString& folder);
    void setUserId(const QString& userId);
    void uploadSysData();
    // The context's logger; null while it holds none.
    CMonitorLogger* logger() const;

private:
    CMonitorLogProxy() = default;
};
