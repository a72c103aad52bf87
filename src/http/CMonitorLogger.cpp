/*
 * Turns monitor records into signed form bodies, posts them and keeps failed ones for another try.
 * An add method appends to a list and, when an upload is due, an upload method joins the records,
 * signs the text, empties the list and calls sendUpload. Asynchronous bodies wait in
 * m_uploadQueue; startUpload sends one, and slot_monitorUploadFinished takes it off, updates the
 * kept failures and starts the next. The queue, m_failedUploads and m_inFlight share one md5 key
 * per upload. The store is reached by calls posted to its thread and answers by signals; its file
 * is first read when an upload result arrives.
 */
#include "http/CMonitorLogger.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/ConstDefine.h"
#include "constants/CUrlConfig.h"
#include "constants/Constants.h"
#include "http/HttpMonitorLog.h"
#include "records/StyledJson.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace {

const QString STORE_FOLDER = QStringLiteral("FailMonitorLog");
const QString STORE_FILE = QStringLiteral("failMonitorLog.xml");

// Percent-encoding leaves only ASCII, so fromLatin1 loses nothing. It also hides "&" and "="
// inside a value, which would otherwise split the form body.
QString pe(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Lower-case hexadecimal, as the beacon compares it.
QString md5(const QString& text)
{
    return CommonFun::getMd5(text).toLower();
}

// The separator stands only between records, and an empty list gives an empty string.
template <typename Record>
QString joinTexts(const QList<Record>& records)
{
    QStringList texts;
    for (const Record& record : records)
        texts << record.toText();
    return texts.join(SEPARATOR_RECORD);
}

// Values are inserted as they are: the caller must encode free text with pe() first. Signatures
// are hexadecimal and need no encoding.
QString formBody(const QList<QPair<QString, QString>>& parameters)
{
    QStringList pairs;
    for (const auto& parameter : parameters)
        pairs << parameter.first + QLatin1Char('=') + parameter.second;
    return pairs.join(SEPARATOR_PARAM);
}

QString osVersionName()
{
#ifdef Q_OS_WIN
    // QSysInfo::windowsVersion() is deprecated in Qt; the warning is silenced for this one call
    // only.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return CMonitorLogger::windowsVersionName(int(QSysInfo::windowsVersion()), QSysInfo::kernelVersion());
    QT_WARNING_POP
#else
    return SystemProbe::osName();
#endif
}

} // namespace

// ---- records of the logger ----

QString MonitorSysData::toText() const
{
    // The position identifies a value, so the order must not change and an empty value still takes
    // its place between two separators.
    return QStringList{appId, appVersion, clientType, producerName, clientOSVersion, deviceType,
                       deviceToken, ip, province, city, accessMode, operatorName, userId, channel,
                       sdkVersion, locationCode, resolution, appName, versionCode, packageName,
                       OSVersion, isRoot, apiLevel}
        .join(SEPARATOR_FIELD);
}

Json::Value MonitorSysData::toJson() const
{
    // Holds pointers to the members, which is fine because the list does not outlive this call.
    // Empty members are written as empty strings, not left out. The key "operator" differs from
    // its member because that word is reserved in C++.
    const QList<QPair<const char*, const QString*>> members = {
        {"appId", &appId}, {"appVersion", &appVersion}, {"clientType", &clientType},
        {"producerName", &producerName}, {"clientOSVersion", &clientOSVersion},
        {"deviceType", &deviceType}, {"deviceToken", &deviceToken}, {"ip", &ip},
        {"province", &province}, {"city", &city}, {"accessMode", &accessMode},
        {"operator", &operatorName}, {"userId", &userId}, {"channel", &channel},
        {"sdkVersion", &sdkVersion}, {"locationCode", &locationCode}, {"resolution", &resolution},
        {"appName", &appName}, {"versionCode", &versionCode}, {"packageName", &packageName},
        {"OSVersion", &OSVersion}, {"isRoot", &isRoot}, {"apiLevel", &apiLevel}};
    Json::Value json(Json::objectValue);
    for (const auto& member : members)
        json[member.first] = Json::Value(member.second->toStdString());
    return json;
}

QString MonitorRunRecord::toText() const
{
    // makeRunRecord() leaves reserved empty, but it must stay here to keep the later values in
    // their positions.
    return QStringList{time, launchTime, exitTime, reserved, cpuUsage, totalMemory, workingSet}
        .join(SEPARATOR_FIELD);
}

QString MonitorPerfRecord::toText() const
{
    return QStringList{time, page, action, cost, result, extra}.join(SEPARATOR_FIELD);
}

QString MonitorCrashData::toText() const
{
    // Base64 keeps separators and line breaks inside detail from being read as field limits. With
    // summary "a" and detail "b" the text is "a|Yg==|" followed by fifteen more bars.
    return QStringList{summary, QString::fromLatin1(detail.toUtf8().toBase64()), QString(15, QLatin1Char('|'))}
        .join(SEPARATOR_FIELD);
}

// ---- the logger ----

CMonitorLogger::CMonitorLogger(QObject* parent)
    : QObject(parent), m_runTimer(new QTimer(this)), m_storeThread(new QThread(this)), m_store(new MonitorUploadStore)
{
    // Queued signals from the store's thread copy their arguments, which Qt can do only for
    // registered types.
    qRegisterMetaType<MonitorUpload>();
    qRegisterMetaType<QList<MonitorUpload>>();
    resetSysData();
    connect(m_runTimer, &QTimer::timeout, this, &CMonitorLogger::slot_runTimeout);

    m_storeThread->setObjectName(QStringLiteral("monitor store"));
    // The store is created without a parent because QObject refuses to move an object that has
    // one. For the same reason it is not deleted with the logger, but through the thread's
    // finished signal below.
    m_store->moveToThread(m_storeThread);
    connect(m_storeThread, &QThread::finished, m_store, &QObject::deleteLater);
    // Sender and receiver live in different threads, so these arrive through the event loop and
    // the slots touch the logger's maps on its own thread only.
    connect(m_store, &MonitorUploadStore::loaded, this, &CMonitorLogger::slot_storeLoaded);
    connect(m_store, &MonitorUploadStore::added, this, &CMonitorLogger::slot_storeAdded);
    m_storeThread->start();
    if (!m_storeThread->isRunning())
        IMLOG_WARN << "CMonitorLogger: the store thread did not start; failed uploads are not kept\n";
}

CMonitorLogger::~CMonitorLogger()
{
    // Queued behind the changes already sent, so none of them is lost.
    QThread* thread = m_storeThread;
    // The lambda runs on the store's thread, as m_store lives there. It captures the thread
    // pointer, not the logger, which is being destroyed.
    QMetaObject::invokeMethod(m_store, [thread] { thread->quit(); }, Qt::QueuedConnection);
    // Needed before the QObject base deletes its children: destroying a QThread that still runs
    // ends the program.
    m_storeThread->wait();
}

// Sets only the fixed values and those read from the machine; user id and version keep what their
// setters stored.
void CMonitorLogger::resetSysData()
{
    m_sysData.appId = MONITOR_APP_ID;
    m_sysData.clientType = QStringLiteral("PC");
    m_sysData.producerName = QStringLiteral("Unknown");
    m_sysData.deviceType = QStringLiteral("Unknown");
    m_sysData.sdkVersion = QStringLiteral("2016.07");
    m_sysData.clientOSVersion = osVersionName();
    // One reading serves both calls below, so address and token are chosen from the same list of
    // interfaces.
    const QVector<SystemProbe::InterfaceInfo> interfaces = SystemProbe::networkInterfaces();
    m_sysData.ip = chooseLocalIp(interfaces);
    m_sysData.deviceToken = SystemProbe::chooseMacAddress(interfaces);
}

QString CMonitorLogger::windowsVersionName(int windowsVersion, const QString& kernelVersion)
{
    // The cases are the values of Qt's QSysInfo::WinVersion. Later systems have no case here and
    // are told apart by the kernel version.
    switch (windowsVersion) {
    case 16: return QStringLiteral("Windows NT");
    case 32: return QStringLiteral("Windows 2000");
    case 48: return QStringLiteral("Windows XP");
    case 64: return QStringLiteral("Windows Server 2003");
    case 128: return QStringLiteral("Windows Vista");
    case 144: return QStringLiteral("Windows 7");
    case 160: return QStringLiteral("Windows 8");
    case 176: return QStringLiteral("Windows 8.1");
    default: break;
    }
    // Two characters are enough for the major number: "10.0.19045" gives 10. With "6.3.9600" they
    // are "6.", which toInt() turns into 0, so the result is "Unknown Windows".
    const int major = kernelVersion.left(2).toInt();
    if (major == 10)
        return QStringLiteral("Windows 10");
    if (major > 10)
        return QStringLiteral("Windows 10 以上版本");
    return QStringLiteral("Unknown Windows");
}

QString CMonitorLogger::chooseLocalIp(const QVector<SystemProbe::InterfaceInfo>& interfaces)
{
    for (const SystemProbe::InterfaceInfo& info : interfaces) {
        if (!info.valid || !info.up || info.loopback)
            continue;
        // An interface without a usable address does not end the search; the next one is tried.
        // The result is empty when none has one.
        for (const QString& address : info.ipv4Addresses) {
            if (!address.isEmpty() && !address.startsWith(QLatin1String("127.")))
                return address;
        }
    }
    return QString();
}

QString CMonitorLogger::dataSignature(const QString& data)
{
    // The data goes in before any percent-encoding, so callers must sign the same text that they
    // then pass through pe().
    return md5(data + MONITOR_SIGN_SALT());
}

void CMonitorLogger::setLaunchTime(const QString& time) { m_launchTime = time; }
void CMonitorLogger::setExitTime(const QString& time) { m_exitTime = time; }
void CMonitorLogger::setAppVersion(const QString& version) { m_sysData.appVersion = version; }
// Switching off makes the add methods drop new records; uploads already queued still go out.
void CMonitorLogger::setEnabled(bool enabled) { m_enabled = enabled; }
bool CMonitorLogger::isEnabled() const { return m_enabled; }
QString CMonitorLogger::sn() const { return m_sn; }
const MonitorSysData& CMonitorLogger::sysData() const { return m_sysData; }

void CMonitorLogger::setUserId(const QString& userId)
{
    // The id in m_sysData is read when a body is built, so records still waiting go out under the
    // new user. The SN in a custom record made from an HTTP error is fixed when that record is
    // made.
    m_sysData.userId = userId;
    m_sn = userId;
}

void CMonitorLogger::setFailLogFolder(const QString& folder)
{
    // The name comes with the user; it must stay one folder below the store.
    const bool plain = !folder.isEmpty() && folder != QLatin1String(".") && folder != QLatin1String("..")
                       && !folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    // A refused name such as "a/b" or ".." becomes empty, which selects the file directly below
    // FailMonitorLog.
    const QString chosen = plain ? folder : QString();
    // Another store: it is read when the next result needs it.
    if (chosen != m_failLogFolder)
        m_failedLoaded = false;
    m_failLogFolder = chosen;
}

QString CMonitorLogger::failLogFilePath() const
{
    // Going through QFileInfo gives an absolute path even if the location is reported as a
    // relative one.
    QDir folder(QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absoluteFilePath());
    QString relative = STORE_FOLDER;
    if (!m_failLogFolder.isEmpty())
        relative += QLatin1Char('/') + m_failLogFolder;
    return folder.filePath(relative + QLatin1Char('/') + STORE_FILE);
}

QStringList CMonitorLogger::queuedSigns() const { return m_uploadQueue.keys(); }
QStringList CMonitorLogger::failedSigns() const { return m_failedUploads.keys(); }
int CMonitorLogger::uploadsInFlight() const { return m_inFlight.size(); }
MonitorUploadStore::Counts CMonitorLogger::storeCounts() const { return m_store->counts(); }

// ---- adding ----

bool CMonitorLogger::addToRecordsBatch(const QString& text)
{
    // Counts the encoded size, because that is what travels: "a|b" is 3 characters but "a%7Cb"
    // counts as 5, and a Chinese character counts as 9. The counter starts at EMPTY_PENDING_LENGTH
    // and leaves out the system data. The limit is tested after adding, so the last record may
    // take the total past it.
    m_pendingLength += QUrl::toPercentEncoding(text + SEPARATOR_RECORD).size();
    ++m_recordCount;
    return m_recordCount >= BATCH_SIZE || m_pendingLength >= MAX_PENDING_LENGTH;
}

void CMonitorLogger::addHttpRecord(const HttpMonitorRecord& record)
{
    if (!m_enabled)
        return;
    // Cleaned before it is stored, so both the batch and a custom record made from this copy carry
    // the cleaned url and body.
    HttpMonitorRecord copy = record;
    copy.url = HttpMonitorRecord::withoutSecrets(copy.url);
    copy.requestBody = HttpMonitorRecord::withoutSecrets(copy.requestBody);
    m_httpRecords.append(copy);
    if (addToRecordsBatch(copy.toText())) {
        uploadRecords(true);
        return;
    }
    if (!copy.isError())
        return;
    // addCustom() may already send the list if this is the 30th custom record; the next call then
    // finds it empty and returns. An error below the batch limit thus goes out at once, together
    // with the HTTP records waiting before it.
    addCustom(customRecordOf(copy));
    uploadCustomRecords(true);
    uploadRecords(true);
}

// Expects a record whose url and body are already cleaned, since it copies both as they are.
CustomMonitorRecord CMonitorLogger::customRecordOf(const HttpMonitorRecord& record) const
{
    CustomMonitorRecord custom;
    custom.beginTime = record.beginTime;
    custom.kind = QStringLiteral("biz");
    custom.operation = QStringLiteral("HttpCustom");
    const QString text = QStringLiteral("S");
    custom.addField(QStringLiteral("SN"), m_sn, text);
    custom.addField(QStringLiteral("Url"), record.url, text);
    custom.addField(QStringLiteral("BeginTime"), record.beginTime, QStringLiteral("T"));
    custom.addField(QStringLiteral("Length"), record.length, QStringLiteral("D"));
    custom.addField(QStringLiteral("StatusCode"), record.statusCode, QStringLiteral("D"));
    custom.addField(QStringLiteral("RequestBody"), record.requestBody, text);
    bool isNumber = false;
    const int status = record.statusCode.toInt(&isNumber);
    // A failed transfer takes precedence over a result code in the answer. Status "404" gives
    // ErrorCode and ErrorInfo; status "200" with no error code but a resCode gives ResCode and
    // ErrorString. A status that is not a number counts as a failure only if errorCode is filled.
    if ((isNumber && status >= 400) || !record.errorCode.isEmpty()) {
        custom.addField(QStringLiteral("ErrorCode"), record.errorCode, text);
        custom.addField(QStringLiteral("ErrorInfo"), record.errorInfo, text);
    } else if (!record.resCode.isEmpty()) {
        custom.addField(QStringLiteral("ResCode"), record.resCode, text);
        custom.addField(QStringLiteral("ErrorString"), record.errorInfo, text);
    }
    return custom;
}

// Does not look at m_enabled; its callers have checked it.
void CMonitorLogger::addCustom(const CustomMonitorRecord& record)
{
    m_customRecords.append(record);
    if (++m_customCount >= BATCH_SIZE)
        uploadCustomRecords(true);
}

void CMonitorLogger::addCustomRecord(const CustomMonitorRecord& record)
{
    if (m_enabled)
        addCustom(record);
}

void CMonitorLogger::addBusinessError(const BusinessErrorRecord& record)
{
    if (!m_enabled)
        return;
    BusinessErrorRecord copy = record;
    copy.errorInterface = HttpMonitorRecord::withoutSecrets(copy.errorInterface);
    m_businessErrors.append(copy);
    // Business errors are not batched: each one is uploaded as it comes.
    uploadBusinessErrors(true);
}

void CMonitorLogger::addCrashData(const MonitorCrashData& data)
{
    if (!m_enabled)
        return;
    // There is room for one crash only, which uploadCrashData() sends and empties before this
    // method returns.
    m_crashData = data;
    uploadCrashData(true);
}

void CMonitorLogger::addPerfRecord(const MonitorPerfRecord& record)
{
    if (!m_enabled)
        return;
    m_perfRecords.append(record);
    if (addToRecordsBatch(record.toText()))
        uploadRecords(true);
}

void CMonitorLogger::addRunRecord(const MonitorRunRecord& record)
{
    if (!m_enabled)
        return;
    m_runRecords.append(record);
    if (addToRecordsBatch(record.toText()))
        uploadRecords(true);
}

// The CPU and memory figures are those of this moment, while the launch and exit times are
// whatever the setters last stored, possibly still empty.
MonitorRunRecord CMonitorLogger::makeRunRecord() const
{
    MonitorRunRecord record;
    record.time = HttpMonitorRecord::currentTimeText();
    record.launchTime = m_launchTime;
    record.exitTime = m_exitTime;
    record.cpuUsage = QString::number(CommonFun::getProcessCpuUsage());
    record.totalMemory = QString::number(CommonFun::getMemoryStatus());
    record.workingSet = QString::number(CommonFun::getProcessMemory());
    return record;
}

void CMonitorLogger::slot_runTimeout()
{
    if (m_enabled)
        addRunRecord(makeRunRecord());
}

// Sends with async false, which bypasses the queue; asynchronous uploads already queued are left
// to their own course. Crash data needs no step here because it is sent when added.
void CMonitorLogger::flush()
{
    const MonitorRunRecord run = makeRunRecord();
    if (m_enabled)
        addRunRecord(run);
    uploadRecords(false);
    if (!m_customRecords.isEmpty())
        uploadCustomRecords(false);
    // uploadBusinessErrors() has no check of its own and would send a document with an empty list.
    if (!m_businessErrors.isEmpty())
        uploadBusinessErrors(false);
    m_recordCount = 0;
    m_customCount = 0;
    m_runRecords.clear();
    m_httpRecords.clear();
    m_perfRecords.clear();
    m_pendingLength = EMPTY_PENDING_LENGTH;
    m_customRecords.clear();
    m_businessErrors.clear();
}

// ---- upload bodies ----

void CMonitorLogger::uploadRecords(bool async)
{
    // Kept in a variable because the signature covers exactly this text, unencoded. The HTTP and
    // performance records are not part of it.
    const QString run = joinTexts(m_runRecords);
    const QString body = formBody({{QStringLiteral("sys_data"), pe(m_sysData.toText())},
                                   {QStringLiteral("run_data"), pe(run)},
                                   {QStringLiteral("http_data"), pe(joinTexts(m_httpRecords))},
                                   {QStringLiteral("perf_data"), pe(joinTexts(m_perfRecords))},
                                   {QStringLiteral("sign"), dataSignature(run)}});
    // The body now holds all the texts, so the lists can start over before it is sent. A later
    // re-send repeats the body and does not need the records.
    m_recordCount = 0;
    m_runRecords.clear();
    m_httpRecords.clear();
    m_perfRecords.clear();
    m_pendingLength = EMPTY_PENDING_LENGTH;
    sendUpload(CUrlConfig::perfSDKUrl(), body, async);
}

void CMonitorLogger::uploadCustomRecords(bool async)
{
    if (m_customRecords.isEmpty())
        return;
    const QString custom = joinTexts(m_customRecords);
    const QString body = formBody({{QStringLiteral("sys_data"), pe(m_sysData.toText())},
                                   {QStringLiteral("custom_data"), pe(custom)},
                                   {QStringLiteral("sign"), dataSignature(custom)}});
    m_customCount = 0;
    // List and counter are reset together; a counter left behind would make the next batch due too
    // early.
    m_customRecords.clear();
    sendUpload(CUrlConfig::customSDKUrl(), body, async);
}

void CMonitorLogger::uploadCrashData(bool async)
{
    const QString crash = m_crashData.toText();
    const QString body = formBody({{QStringLiteral("sys_data"), pe(m_sysData.toText())},
                                   {QStringLiteral("crash_data"), pe(crash)},
                                   {QStringLiteral("sign"), dataSignature(crash)}});
    m_crashData = MonitorCrashData();
    sendUpload(CUrlConfig::crashSDKUrl(), body, async);
}

void CMonitorLogger::uploadSysData()
{
    const QString sys = m_sysData.toText();
    const QString body = formBody({{QStringLiteral("sys_data"), pe(sys)},
                                   {QStringLiteral("sign"), dataSignature(sys)}});
    sendUpload(CUrlConfig::httpSamplingUrl(), body, true);
}

void CMonitorLogger::uploadBusinessErrors(bool async)
{
    // The records become a JSON array, written as text and then packed in URL-safe Base64, so the
    // outer document carries them as one string. The signature covers the outer JSON before it is
    // percent-encoded.
    Json::Value list(Json::arrayValue);
    for (const BusinessErrorRecord& record : qAsConst(m_businessErrors))
        list.append(record.toJson());
    const QByteArray listBase64 =
        StyledJson::write(list).toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    Json::Value document(Json::objectValue);
    document["businessDataList"] = Json::Value(listBase64.toStdString());
    document["sysData"] = m_sysData.toJson();
    const QString json = StyledJson::write(document);
    // The JSON is encoded like every other form value: its quotes, blanks and line
    // breaks would otherwise reach the server altered.
    const QString body = formBody({{QStringLiteral("businessError_json_data"), pe(json)},
                                   {QStringLiteral("sign"), dataSignature(json)}});
    m_businessErrors.clear();
    sendUpload(CUrlConfig::businessErrorSDK4JsonUrl(), body, async);
}

// ---- sending ----

void CMonitorLogger::sendUpload(const QString& url, const QString& body, bool async)
{
    MonitorUpload upload;
    upload.url = url;
    upload.logData = body;
    upload.async = async;
    // The key of this upload in the queue, the in-flight set and the store, separate from the
    // "sign" value inside the body. With the url included, the same body for two addresses gives
    // two keys.
    upload.sign = md5(url + QLatin1Char('\n') + body);
    // No result is connected to the logger here, so a synchronous upload that fails is not kept
    // for another try.
    if (!async) {
        (new HttpMonitorLog)->upload(url, body, upload.sign, false);
        return;
    }
    // Must be read before the insert. If other uploads wait, this one is started later by
    // slot_monitorUploadFinished(). An identical upload has the same key and replaces its entry
    // instead of adding one.
    const bool idle = m_uploadQueue.isEmpty();
    m_uploadQueue.insert(upload.sign, upload);
    if (idle)
        startUpload(upload);
}

// The upload stays in its map while it runs; only the result removes it. The key is marked before
// sending, so it is already there when the result arrives.
void CMonitorLogger::startUpload(const MonitorUpload& upload)
{
    if (m_inFlight.contains(upload.sign))
        return;
    m_inFlight.insert(upload.sign);
    auto* log = new HttpMonitorLog;
    connect(log, &HttpMonitorLog::signal_uploadFinished, this, &CMonitorLogger::slot_monitorUploadFinished);
    log->upload(upload.url, upload.logData, upload.sign, true);
}

// Starts at most one upload, the first in key order that is not on its way. It does not enter
// m_uploadQueue, and that is how the result slot tells a re-send from a new upload.
void CMonitorLogger::resendFirstFailed()
{
    for (const MonitorUpload& upload : qAsConst(m_failedUploads)) {
        if (!m_inFlight.contains(upload.sign)) {
            startUpload(upload);
            return;
        }
    }
}

void CMonitorLogger::slot_monitorUploadFinished(bool bSuccess, const QString& strDataSign)
{
    IMLOG_INFO << "CMonitorLogger::slot_monitorUploadFinished begin, result " << (bSuccess ? 1 : 0)
               << ", sign " << strDataSign << "\n";
    m_inFlight.remove(strDataSign);
    const bool wasQueued = m_uploadQueue.contains(strDataSign);
    // Copied out because a failed upload is handed to the store after it has left the queue. For a
    // re-send the key is not queued and this is an empty upload, so wasQueued has to be tested
    // before it is used.
    const MonitorUpload upload = m_uploadQueue.take(strDataSign);
    // The first result, or the first after a change of folder, has the file read. The answer comes
    // later, so the wish to re-send is noted for slot_storeLoaded(). Posting the load first also
    // puts it ahead of any add or remove posted below.
    if (!m_failedLoaded) {
        m_resendWhenLoaded = bSuccess;
        loadFailedUploads();
    }

    if (bSuccess) {
        // Present only if this upload had failed before; the store then has to forget it too.
        if (m_failedUploads.remove(strDataSign) > 0)
            QMetaObject::invokeMethod(m_store, [store = m_store, strDataSign] { store->remove(strDataSign); });
        // New uploads go first. One kept upload is sent per success, and its own success leads
        // here again for the next; a failure ends the chain until a later success.
        if (m_uploadQueue.isEmpty() && !m_failedUploads.isEmpty())
            resendFirstFailed();
    } else if (wasQueued && !m_failedUploads.contains(strDataSign)) {
        // Kept in memory once the store reports it kept.
        QMetaObject::invokeMethod(m_store, [store = m_store, upload] { store->add(upload); });
    } else if (m_failedUploads.contains(strDataSign)) {
        MonitorUpload& kept = m_failedUploads[strDataSign];
        // Copied because the reference is gone once the entry is removed, and the store's thread
        // must not read this map. With MAX_RETRIES at 3, a count of 1 becomes 2 and the upload
        // stays; a count of 2 becomes 3 and it is dropped in memory and in the store.
        const int retryCount = ++kept.retryCount;
        if (retryCount >= MAX_RETRIES) {
            m_failedUploads.remove(strDataSign);
            QMetaObject::invokeMethod(m_store, [store = m_store, strDataSign] { store->remove(strDataSign); });
        } else {
            QMetaObject::invokeMethod(m_store, [store = m_store, strDataSign, retryCount] {
                store->setRetryCount(strDataSign, retryCount);
            });
        }
    }

    // first() is the smallest md5 key, not the oldest upload. After a re-send it may already be on
    // its way, in which case startUpload() does nothing.
    if (!m_uploadQueue.isEmpty())
        startUpload(m_uploadQueue.first());
    IMLOG_INFO << "CMonitorLogger::slot_monitorUploadFinished end" << "\n";
}

// ---- the store of failed uploads ----

void CMonitorLogger::loadFailedUploads()
{
    // Set when the load is asked for, not when it is done, so results arriving in between do not
    // ask again. The path is worked out here because it depends on the logger's own members.
    m_failedLoaded = true;
    const QString path = failLogFilePath();
    QMetaObject::invokeMethod(m_store, [store = m_store, path] { store->load(path); });
}

void CMonitorLogger::slot_storeLoaded(const QList<MonitorUpload>& uploads)
{
    // The store's list replaces the one in memory, which may still belong to the previous folder.
    m_failedUploads.clear();
    for (const MonitorUpload& upload : uploads) {
        if (m_failedUploads.size() >= MAX_STORED_UPLOADS)
            break;
        m_failedUploads.insert(upload.sign, upload);
    }
    // If uploads are waiting, nothing is re-sent now; the success that empties the queue does it.
    if (m_resendWhenLoaded && m_uploadQueue.isEmpty())
        resendFirstFailed();
    m_resendWhenLoaded = false;
}

void CMonitorLogger::slot_storeAdded(const MonitorUpload& upload)
{
    // The same cap as in slot_storeLoaded(), so the map does not grow beyond MAX_STORED_UPLOADS.
    if (m_failedUploads.size() < MAX_STORED_UPLOADS)
        m_failedUploads.insert(upload.sign, upload);
}
