#pragma once

#include "http/BusinessErrorRecord.h"
#include "http/CustomMonitorRecord.h"
#include "http/HttpMonitorRecord.h"
#include "http/MonitorUploadStore.h"
#include "platform/system/SystemProbe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <json/json.h>

// The machine and program the monitor reports for; travels with every upload.
struct MonitorSysData
{
    QString appId;
    QString appVersion;
    QString clientType;
    QString producerName;
    QString clientOSVersion;
    QString deviceType;
    QString deviceToken;
    QString ip;
    QString province;
    QString city;
    QString accessMode;
    QString operatorName; // "operator"
    QString userId;
    QString channel;
    QString sdkVersion;
    QString locationCode;
    QString resolution;
    QString appName;
    QString versionCode;
    QString packageName;
    QString OSVersion;
    QString isRoot;
    QString apiLevel;

    // The 23 values joined with "|".
    QString toText() const;
    // One object, the 23 keys with string values.
    Json::Value toJson() const;
};

struct MonitorRunRecord
{
    QString time;
    QString launchTime;
    QString exitTime;
    QString reserved;
    QString cpuUsage;     // percent
    QString totalMemory;  // KiB
    QString workingSet;   // KiB

    QString toText() const;
};

struct MonitorPerfRecord
{
    QString time;
    QString page;
    QString action;
    QString cost;
    QString result;
    QString extra;

    QString toText() const;
};

struct MonitorCrashData
{
    QString summary;
    QString detail;

    // summary|Base64 of detail|fifteen "|"
    QString toText() const;
    bool isEmpty() const { return summary.isEmpty() && detail.isEmpty(); }
};

// Collects the monitor records of the whole client and uploads them in batches to the
// monitoring beacon server: HTTP, run and performance records together, custom records,
// business errors and crash data, and the system data. Asynchronous uploads go out one
// at a time; failed ones are kept in "failMonitorLog.xml" (owner-only, bounded) and sent
// again after later successes. Request bodies lose their secret fields on the way in.
// GUI thread only; the store's file work runs on a thread of its own, and the kept uploads
// in memory mirror what the store reports it keeps, so both stay within its caps.
class CMonitorLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int BATCH_SIZE = 30;
    static constexpr int MAX_PENDING_LENGTH = 20000;
    static constexpr int EMPTY_PENDING_LENGTH = 69;
    static constexpr int MAX_RETRIES = 3;
    static constexpr int MAX_STORED_UPLOADS = MonitorUploadStore::MAX_UPLOADS;
    static constexpr qint64 MAX_STORE_BYTES = MonitorUploadStore::MAX_BYTES;

    explicit CMonitorLogger(QObject* parent = nullptr);
    // Lets the store finish the changes sent to it.
    ~CMonitorLogger() override;

    void addHttpRecord(const HttpMonitorRecord& record);
    void addBusinessError(const BusinessErrorRecord& record);
    void addCustomRecord(const CustomMonitorRecord& record);
    void addCrashData(const MonitorCrashData& data);
    void addPerfRecord(const MonitorPerfRecord& record);
    void addRunRecord(const MonitorRunRecord& record);
    // Sends everything waiting now and returns when each upload has reported.
    void flush();
    void uploadSysData();
    void setLaunchTime(const QString& time);
    void setExitTime(const QString& time);
    void setAppVersion(const QString& version);
    void setUserId(const QString& userId);
    // A plain folder name below "FailMonitorLog"; anything else means none.
    void setFailLogFolder(const QString& folder);
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void resetSysData();

    // The user id that custom records carry as "SN".
    QString sn() const;
    const MonitorSysData& sysData() const;
    // "<data folder>/FailMonitorLog[/<folder>]/failMonitorLog.xml"
    QString failLogFilePath() const;
    // Waiting and running uploads, and the kept failures, by key.
    QStringList queuedSigns() const;
    QStringList failedSigns() const;
    // Asynchronous uploads sent and not yet answered, re-sends included.
    int uploadsInFlight() const;
    // What the store's thread has done so far.
    MonitorUploadStore::Counts storeCounts() const;

    // Windows' name for its version number and kernel version.
    static QString windowsVersionName(int windowsVersion, const QString& kernelVersion);
    // md5 of the data and the salt, 32 lower-case hexadecimal digits.
    static QString dataSignature(const QString& data);
    // First IPv4 address of the first interface that is up and not loopback.
    static QString chooseLocalIp(const QVector<SystemProbe::InterfaceInfo>& interfaces);

private slots:
    void slot_runTimeout();
    void slot_monitorUploadFinished(bool bSuccess, const QString& strDataSign);
    void slot_storeLoaded(const QList<MonitorUpload>& uploads);
    void slot_storeAdded(const MonitorUpload& upload);

private:
    MonitorRunRecord makeRunRecord() const;
    // Appends a record to one of the records lists and returns whether the batch is due.
    bool addToRecordsBatch(const QString& text);
    void addCustom(const CustomMonitorRecord& record);
    CustomMonitorRecord customRecordOf(const HttpMonitorRecord& record) const;

    void uploadRecords(bool async);
    void uploadCustomRecords(bool async);
    void uploadCrashData(bool async);
    void uploadBusinessErrors(bool async);
    void sendUpload(const QString& url, const QString& body, bool async);
    void startUpload(const MonitorUpload& upload);
    void resendFirstFailed();

    void loadFailedUploads();

    QList<MonitorRunRecord> m_runRecords;
    QList<HttpMonitorRecord> m_httpRecords;
    QList<MonitorPerfRecord> m_perfRecords;
    qint32 m_pendingLength = EMPTY_PENDING_LENGTH;
    qint32 m_recordCount = 0;
    QList<CustomMonitorRecord> m_customRecords;
    qint32 m_customCount = 0;
    QList<BusinessErrorRecord> m_businessErrors;
    MonitorCrashData m_crashData;
    MonitorSysData m_sysData;
    QString m_launchTime;
    QString m_exitTime;
    QString m_sn;
    QString m_failLogFolder;
    QTimer* m_runTimer = nullptr;
    bool m_enabled = true;
    QMap<QString, MonitorUpload> m_uploadQueue;
    QMap<QString, MonitorUpload> m_failedUploads;
    bool m_failedLoaded = false;
    // The result that asked for the store was a success: re-send once it is known.
    bool m_resendWhenLoaded = false;
    QThread* m_storeThread = nullptr;
    MonitorUploadStore* m_store = nullptr;
    // Uploads on their way, queued or re-sent: none goes out twice at once.
    QSet<QString> m_inFlight;
};
