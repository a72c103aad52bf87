/*
 * Moves one file to or from the storage in steps: a form request to the service, then the transfer
 * itself, then a follow-up call for some uploads. The numeric requestType steers the form fields,
 * the direction, the handling of the target file and the follow-up.
 * slot_sendFileDownloadSecondRequest reads the first answer for both directions and hands over to
 * httpUpload or httpDownload. The steps share m_requestData, m_strRequestId and m_filePath, so a
 * later step relies on what an earlier one stored. Results leave through report, with fail as the
 * short way for errors.
 */
#include "http/CHttpFunNew.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/CAnswerReader.h"
#include "http/CMonitorLogProxy.h"
#include "constants/OutsideBounds.h"
#include "http/HttpShared.h"
#include "records/ServiceJson.h"

#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMap>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

const QString CHttpFunNew::DEFAULT_HEAD_PATH = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

namespace {

// Goes out with code "404" when an answer gives no address or one that is not a storage address.
const QString NULL_URL = QStringLiteral("Null Url");
const QString DOWNLOAD_WRITE_FAILED = QStringLiteral("文件写入失败！");
const QString DOWNLOAD_REPLACED = QStringLiteral("download file was replaced during the download");
// Shortest gap between unforced sidecar writes, which would otherwise follow each received piece.
const int SIDECAR_INTERVAL_MS = 200;

// The INI text the settings reader expects, made by the settings writer itself in a
// folder of this process's own.
QByteArray iniText(const QMap<QString, QVariant>& values)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return QByteArray();
    const QString path = folder.filePath(QStringLiteral("sidecar.ini"));
    {
        // The inner scope destroys the settings object before its file is read back.
        QSettings settings(path, QSettings::IniFormat);
        // Without a codec QSettings writes non-ASCII characters, such as those of a file name, as
        // escape sequences.
        settings.setIniCodec("UTF-8");
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
        // Forces the write now, so status() tells whether it reached the disk. An empty return
        // value means failure to the caller.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Suffixes go into a multipart header unquoted by the storage: letters and digits only.
QString plainSuffix(const QString& localPath)
{
    // suffix() is the part after the last dot, so "a.tar.gz" gives "gz". Unwanted characters are
    // dropped one by one, so "j;pg" becomes "jpg"; the result may be empty.
    QString suffix;
    for (const QChar c : QFileInfo(localPath).suffix())
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            suffix += c;
    return suffix;
}

// "bytes first-last/total": the first byte, or -1 when the header is not of that form.
qint64 rangeStart(const QByteArray& contentRange)
{
    const QByteArray text = contentRange.trimmed();
    if (!text.startsWith("bytes "))
        return -1;
    const int dash = text.indexOf('-');
    if (dash < 0)
        return -1;
    bool ok = false;
    const qint64 first = text.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok ? first : -1;
}

} // namespace

CHttpFunNew::CHttpFunNew(QObject* parent) : CHttpTransferFrame(parent)
{
    // Single shot, as each timer guards one follow-up call and is started anew by the method that
    // sends it.
    m_QueryObjectIDTimer.setSingleShot(true);
    m_shareMucFileTimer.setSingleShot(true);
    connect(&m_QueryObjectIDTimer, &QTimer::timeout, this, &CHttpFunNew::slot_QueryObjectIDDisconnect);
    connect(&m_shareMucFileTimer, &QTimer::timeout, this, &CHttpFunNew::slot_ShareMucFileDisconnect);
    // One session for each kind of call, so a reply reaches the slot of the step that asked for
    // it.
    connect(&m_downloadSession, &CHttpSession::finished, this, &CHttpFunNew::slot_sendFileDownloadSecondRequest);
    connect(&m_queryObjectIdSession, &CHttpSession::finished, this, &CHttpFunNew::slot_QueryObjectID);
    connect(&m_shareMucFileSession, &CHttpSession::finished, this, &CHttpFunNew::slot_ShareMucFileFinish);
    connect(&m_saveToCloudSession, &CHttpSession::finished, this, &CHttpFunNew::slot_SaveToCloudFinish);
    watchSession(&m_downloadSession);
    watchSession(&m_queryObjectIdSession);
    watchSession(&m_shareMucFileSession);
    watchSession(&m_saveToCloudSession);
}

CHttpFunNew::~CHttpFunNew() = default;

void CHttpFunNew::setResourceType(int nType)
{
    // Reaches only the session of the first request; the follow-up sessions are left as they are.
    m_downloadSession.setResourceType(static_cast<short>(nType));
}

QString CHttpFunNew::transferKey() const
{
    return m_requestData.resultKey;
}

// Starts a result with the caller's own marks (resultKey, resultIndex and params[10]), so the
// receiver can match it to its request. Outcomes built from scratch begin here.
HttpResponseData CHttpFunNew::freshResult() const
{
    HttpResponseData result;
    result.id = m_requestData.resultKey;
    result.tag = m_requestData.resultIndex;
    result.extraText = m_requestData.params[10];
    return result;
}

// Zero stands for an unknown size: empty, non-numeric and negative texts give 0, while " 2048 "
// gives 2048. The download limit, the resume check and the length check take the value from here.
qint64 CHttpFunNew::fileSizeValue() const
{
    bool ok = false;
    const qint64 size = m_requestData.fileSize.trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

// These types must stay the same as the first case group of buildRequestParam, because
// startRequest reads the "fileName" field back from the form of an upload.
bool CHttpFunNew::isUpload() const
{
    const int type = m_requestData.requestType;
    return type == 1 || type == 3 || type == 9 || type == 13 || type == 16;
}

// The types whose object address comes in the Location header of the first answer. Type 10
// downloads too, but finds its address in the body, so it is not listed here.
bool CHttpFunNew::isLocationDownload() const
{
    const int type = m_requestData.requestType;
    return type == 4 || type == 5 || type == 6 || type == 14;
}

// Joins the digest of fileName with the suffix of localPath, so the original name is not sent.
// With alwaysDot a missing suffix still leaves the dot: the digest followed by "." instead of the
// bare digest.
QString CHttpFunNew::objectName(const QString& fileName, const QString& localPath, bool alwaysDot)
{
    const QString digest = CommonFun::getSha1(fileName);
    const QString suffix = plainSuffix(localPath);
    if (suffix.isEmpty() && !alwaysDot)
        return digest;
    return digest + QLatin1Char('.') + suffix;
}

// Used for the callback after an upload. It has to agree with the fileType that buildRequestParam
// sent for the same type; among the upload types only 1 is permanent.
QString CHttpFunNew::getFileType(int nRequestType)
{
    switch (nRequestType) {
    case 3: case 9: case 13: case 16:
        return QStringLiteral("temporary");
    default:
        return QStringLiteral("permanent");
    }
}

// Two switches fill the form: the first names the object, the second gives its storage kind. An
// empty form means that a required id is missing, which startRequest reports as a parameter error.
// A type unknown to both switches sends only the permanent fileType.
FormFields CHttpFunNew::buildRequestParam(const HttpRequestData& request)
{
    const int type = request.requestType;
    const QString name = objectName(request.fileName, request.localPath, type == 6);
    // Spaces are removed before the check, so an id made of spaces counts as missing and "ab 1" is
    // sent as "ab1".
    const QString objectId = withoutSpaces(request.objectId);
    QMap<QString, QString> fields;
    switch (type) {
    case 1: case 3: case 9: case 13: case 16:
        fields.insert(QStringLiteral("fileSize"), request.fileSize);
        fields.insert(QStringLiteral("fileName"), name);
        break;
    case 5:
        if (objectId.isEmpty())
            return FormFields();
        fields.insert(QStringLiteral("objectId"), objectId);
        // Type 5 sends the file name as it was given, unlike types 4, 6 and 14, which send the
        // digest name.
        fields.insert(QStringLiteral("fileName"), request.fileName);
        fields.insert(QStringLiteral("isThumbnail"), request.isThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case 6:
        if (objectId.isEmpty())
            return FormFields();
        fields.insert(QStringLiteral("requestId"), objectId);
        fields.insert(QStringLiteral("fileName"), name);
        fields.insert(QStringLiteral("isThumbnail"), request.isThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case 4: case 14:
        if (objectId.isEmpty())
            return FormFields();
        fields.insert(QStringLiteral("requestId"), objectId);
        fields.insert(QStringLiteral("fileName"), name);
        break;
    case 10:
        // Both ids are tested without their spaces but sent as they were given.
        if (objectId.isEmpty() || withoutSpaces(request.params[4]).isEmpty())
            return FormFields();
        fields.insert(QStringLiteral("userId"), request.params[4]);
        fields.insert(QStringLiteral("objectId"), request.objectId);
        break;
    default:
        break;
    }
    switch (type) {
    case 3: case 9: case 13:
        fields.insert(QStringLiteral("fileType"), QStringLiteral("temporary"));
        fields.insert(QStringLiteral("sender"), request.sender);
        fields.insert(QStringLiteral("receiver"), request.receiver);
        break;
    case 4: case 6: case 14:
        fields.insert(QStringLiteral("fileType"), QStringLiteral("temporary"));
        fields.insert(QStringLiteral("sessionId"), request.params[8]);
        fields.insert(QStringLiteral("sequence"), request.params[9]);
        break;
    case 16:
        fields.insert(QStringLiteral("fileType"), QStringLiteral("temporary"));
        break;
    case 10:
        break;
    // Types 1 and 5 get their fileType here.
    default:
        fields.insert(QStringLiteral("fileType"), QStringLiteral("permanent"));
        break;
    }
    FormFields form;
    // The map is walked in key order, so the form fields go out sorted by name and not in the
    // order of the inserts above.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        form.addQueryItem(it.key(), it.value());
    return form;
}

// For errors that need no more than a code and a text; strCode may be empty. For a download
// m_filePath is not set until openDownloadFile has run, so an earlier failure carries no path from
// there.
void CHttpFunNew::fail(const QString& strCode, const QString& strMessage)
{
    HttpResponseData result = freshResult();
    result.resultCode = strCode;
    result.errorMsg = strMessage;
    result.filePath = m_filePath;
    report(result);
}

void CHttpFunNew::startRequest(const HttpRequestData& request)
{
    // One operation per object: a second start would report twice.
    if (isEnded() || m_bStarted)
        return;
    m_bStarted = true;
    // Copied, because the later steps run from slots after this call has returned. It also has to
    // come before isUpload, which reads the type from the copy.
    m_requestData = request;
    if (isUpload())
        m_filePath = request.localPath;
    const FormFields form = buildRequestParam(m_requestData);
    if (form.isEmpty()) {
        fail(QString(), QStringLiteral("error Parameter!"));
        return;
    }
    // From here on an upload goes by its digest name, which the multipart body and the storage
    // callback use. The name of the local file has to be taken from filePath().
    if (isUpload())
        m_requestData.fileName = form.queryItemValue(QStringLiteral("fileName"));
    const QString target = isUpload() ? QString() : downloadTarget();
    // The form is captured by value because the send may be left to startWhenTargetFree, which can
    // run it after this method has ended.
    const auto send = [this, form] {
        m_downloadSession.setQueueEnabled(true);
        sendForm(&m_downloadSession, m_requestData.url, form, isLocationDownload());
    };
    // An unusable target fails at the storage step, as it always did.
    if (target.isEmpty())
        send();
    else
        startWhenTargetFree(target, send, [this](const QString& problem) { fail(QString(), problem); });
}

// Judges the first answer in a fixed order: transport and gateway errors, an unreadable body, the
// service's own code, and only then the next step. Each of these ways out calls recordHttp before
// it reports.
void CHttpFunNew::slot_sendFileDownloadSecondRequest(QNetworkReply* pReply)
{
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_downloadSession.isTimedOut(), &answer))
        return;
    HttpResponseData result = freshResult();
    // An empty gateway code means that the gateway said nothing, and "s" is its success; other
    // values are failures even when the HTTP status looks good.
    const bool gatewayFailed = !answer.gatewayCode.isEmpty() && answer.gatewayCode != QLatin1String("s");
    if (answer.status == 490 || answer.networkError != 0 || gatewayFailed) {
        recordHttp();
        result.resultCode = QString::number(answer.status);
        result.errorMsg = answer.errorText + QLatin1Char(';') + answer.gatewayMessage;
        result.filePath = m_filePath;
        // A failed type 6 download hands its object id back in fileUrl.
        if (m_requestData.requestType == 6)
            result.fileUrl = m_requestData.objectId;
        logLine(5, QStringLiteral("HttpFunNew::slot_sendSecondRequest() error:%1 HttpCode=%2")
                       .arg(answer.gatewayMessage).arg(answer.status));
        report(result);
        return;
    }

    const Json::Value* root = AnswerGate::root(answer.document, Json::objectValue);
    const bool parsed = root != nullptr;
    result.fromJson(root);
    // A download is usually answered by a bare redirect; everything else must be readable.
    const bool redirect = answer.status == 301 || answer.status == 302;
    // Accepts an unparsed body when a Location header came with it, or when a 301 or 302 has a
    // blank body. The second case may still lack an address, which the check of target below
    // catches.
    const bool bareRedirect = isLocationDownload() && !parsed
                              && (!answer.location.isEmpty() || (redirect && answer.body.trimmed().isEmpty()));
    if (!parsed && !bareRedirect) {
        m_httpMonitorRecord.errorInfo = answer.text.left(512);
        recordHttp();
        fail(QString::number(answer.status), QStringLiteral("unreadable answer,code=%1").arg(answer.status));
        return;
    }
    // The service can refuse inside a well-formed answer; its number then serves as both code and
    // message.
    if (result.code != 0) {
        result.resultCode = result.errorMsg = QString::number(result.code);
        result.filePath = m_filePath;
        m_httpMonitorRecord.resCode = result.resultCode;
        m_httpMonitorRecord.errorInfo = result.errorMsg;
        recordHttp();
        logLine(5, QStringLiteral("SAL response code is %1 code=%1").arg(result.code));
        report(result);
        return;
    }
    recordHttp();
    // Kept for the steps after the upload: the callback, the object id query and the final results
    // refer to the upload by this id.
    m_strRequestId = result.requestId;

    if (isUpload()) {
        httpUpload(result);
        return;
    }
    if (isLocationDownload() || m_requestData.requestType == 10) {
        // Type 10 gets its address from the JSON body, the other downloads from the redirect.
        const QString target = m_requestData.requestType == 10 ? result.dataUrl : answer.location;
        if (target.isEmpty()) {
            logLine(5, QStringLiteral("Null RedirectUrl "));
            fail(QStringLiteral("404"), NULL_URL);
            return;
        }
        httpDownload(target);
        return;
    }
    // A type without a second step: the first answer is the result.
    report(result);
}

// Sends the file in one of two ways, chosen by isQmoss in the first answer: a PUT with
// authorization and date headers, later confirmed by a callback, or a plain POST. The choice is
// kept in m_bIsQmoss because slot_uploadFinished and onUploadComplete branch on it.
void CHttpFunNew::httpUpload(const HttpResponseData& answer)
{
    m_bIsQmoss = answer.isQmoss;
    // The service does not want the bytes: progress jumps to 100 of 100 and the first answer
    // becomes the result.
    if (answer.needUpload == QLatin1String("false")) {
        emit signal_httpProgress(transferKey(), 100, 100);
        report(answer);
        return;
    }
    const QUrl url = storageUploadUrl(answer, userId());
    // Checked before the file is opened and before the authorization header is attached, so
    // neither goes to an address that is not a storage one.
    if (!isStorageUrl(url)) {
        fail(QStringLiteral("404"), NULL_URL);
        return;
    }
    logLine(3, QStringLiteral("HttpFunNew::httpUpload uploadUrl:") + loggableUrl(url));

    QNetworkRequest request(url);
    if (m_bIsQmoss) {
        request.setRawHeader("authorization", answer.authorization.toUtf8());
        request.setRawHeader("date", answer.date.toUtf8());
    }
    // On the heap, since the body is read after this method returns. If opening fails nothing owns
    // the file yet, hence the explicit delete.
    auto* file = new QFile(filePath());
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        HttpResponseData result = answer;
        result.resultCode = result.errorMsg = QStringLiteral("File can not open!");
        result.filePath = m_filePath;
        report(result);
        return;
    }
    QHttpMultiPart* multiPart = filePart(file, QStringLiteral("file"), m_requestData.fileName);

    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_transferRecord.start(QStringLiteral("biz"), QStringLiteral("SalFileUpload"));
    m_transferRecord.addField(QStringLiteral("Url"), loggableUrl(url), QStringLiteral("S"));
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), file->size(), QStringLiteral("D"));
    sendStorage(request, m_bIsQmoss ? QByteArrayLiteral("PUT") : QByteArrayLiteral("POST"), multiPart,
                [this] { slot_uploadFinished(); });
}

// Splits by storage kind. A Qmoss upload needs the object id from the reply body and then a
// callback; the other kind is complete with status 200 and goes straight to onUploadComplete.
void CHttpFunNew::slot_uploadFinished()
{
    const bool timedOut = storageTimedOut();
    QNetworkReply* reply = takeStorageReply();
    if (!reply)
        return;
    // After a cancel or an earlier end the reply is only released; nothing is reported a second
    // time.
    if (isEnded() || isCanceled()) {
        reply->deleteLater();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool transported = reply->error() == QNetworkReply::NoError;
    m_transferRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));

    // A reply without a status attribute reads as 0, which the lower bound shuts out. This storage
    // may answer with 201 or 204 as well, while the other kind has to say exactly 200.
    if (m_bIsQmoss && transported && status > 0 && status <= 300) {
        m_transferRecord.finish();
        // Takes the reply over.
        readStorageAnswer(reply, [this](const Json::Value* root, const QString& text) {
            const QString key = storageObjectId(root);
            // Without an id the callback could not name the stored object, so the upload fails
            // although the bytes were accepted.
            if (key.isEmpty()) {
                fail(QString(),
                     QStringLiteral("objectId is empty,result=") + text.left(OutsideBounds::kRecordedAnswerChars));
                return;
            }
            logLine(3, QStringLiteral("HttpFunNew::slot_uploadFinished() success,objectId=") + key);
            m_strObjectId = key;
            sendQmossCallback(m_strRequestId, getFileType(m_requestData.requestType), key, fileSizeValue(),
                              m_requestData.fileName);
        });
        return;
    }
    // Only schedules the deletion; the reply can still be read for the error text below.
    reply->deleteLater();
    if (!m_bIsQmoss && transported && status == 200) {
        m_transferRecord.finish();
        logLine(3, QStringLiteral("HttpFunNew::slot_uploadFinished() success,requestId=") + m_strRequestId);
        onUploadComplete(transferKey(), m_strRequestId, QString(), fileSizeValue());
        return;
    }
    QString reason = timedOut ? TIMEOUT_TEXT : reply->errorString();
    // Qt reports 4xx and 5xx statuses as reply errors, so this text is for transported but
    // unexpected answers such as 204.
    if (transported)
        reason = QStringLiteral("http error,code=%1").arg(status);
    const QString text = reason + QStringLiteral(",url=") + loggableUrl(reply->url());
    m_transferRecord.addField(QStringLiteral("ErrorInfo"), text, QStringLiteral("S"));
    m_transferRecord.finish();
    fail(QString(), text);
}

// Tells the service which object the storage made for the request id. The size is 0 when the
// request had no usable one.
void CHttpFunNew::sendQmossCallback(const QString& strRequestId, const QString& strFileType,
                                    const QString& strObjectId, qint64 nFileSize, const QString& strFileName)
{
    FormFields form;
    form.addQueryItem(QStringLiteral("requestId"), strRequestId);
    form.addQueryItem(QStringLiteral("fileType"), strFileType);
    form.addQueryItem(QStringLiteral("objectId"), strObjectId);
    form.addQueryItem(QStringLiteral("fileSize"), QString::number(nFileSize));
    form.addQueryItem(QStringLiteral("fileName"), strFileName);
    // Made when needed and parented to this object, so it is destroyed with it at the latest.
    m_pCallbackSession = new CHttpSession(this);
    watchSession(m_pCallbackSession);
    connect(m_pCallbackSession, &CHttpSession::finished, this, &CHttpFunNew::slot_qmossCallbackFinished);
    sendForm(m_pCallbackSession, CUrlConfig::qmossCallbackUrl(), form, false);
}

void CHttpFunNew::slot_qmossCallbackFinished(QNetworkReply* pReply)
{
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_pCallbackSession && m_pCallbackSession->isTimedOut(), &answer))
        return;
    recordHttp();
    // Success needs status 200, a JSON object and code 0; a missing code counts as -1 and fails.
    Json::Value root;
    if (answer.status == 200 && answerObject(answer, &root)
        && ServiceJson::toInt(root, "code", -1) == 0) {
        onUploadComplete(transferKey(), m_strRequestId, m_strObjectId, fileSizeValue());
        return;
    }
    // A 302 makes the login server refresh the auth id, but this transfer still ends as a failure.
    if (answer.status == 302)
        if (CPassportLoginServer* server = passport())
            server->ManualRefreshAuthID();
    const QString text = QStringLiteral("qmoss callback error,url=") + loggableUrl(pReply->url());
    m_transferRecord.addField(QStringLiteral("ErrorInfo"), text, QStringLiteral("S"));
    CMonitorLogProxy::instance()->addCustomRecord(m_transferRecord);
    m_transferRecord.clear();
    fail(QString(), text);
}

// Chooses what follows a stored upload. Type 13 shares the file with a group and type 9 saves it
// to the cloud. Types 1 and 16 need an object id: Qmoss has already given it, the other storage
// has to be asked through queryObjectID. The rest reports at once.
void CHttpFunNew::onUploadComplete(const QString& strId, const QString& strRequestId,
                                   const QString& strObjectId, qint64 nFileSize)
{
    Q_UNUSED(strId);
    const int type = m_requestData.requestType;
    if (type == 13) {
        ShareMucFile(strRequestId);
        return;
    }
    if (type == 9) {
        SaveToCloud(strRequestId);
        return;
    }
    if ((type == 1 || type == 16) && !m_bIsQmoss) {
        queryObjectID(strRequestId);
        return;
    }
    HttpResponseData result = freshResult();
    result.fileSize = QString::number(nFileSize);
    if (type == 1 || type == 16) {
        result.fileId = strObjectId;
        result.uploadRequestId = strRequestId;
        result.filePath = filePath();
    } else {
        // Of the upload types only 3 gets here; its file id is the request id itself.
        result.fileId = strRequestId;
    }
    report(result);
}

void CHttpFunNew::queryObjectID(const QString& strRequestId)
{
    Q_UNUSED(strRequestId);
    FormFields form;
    form.addQueryItem(QStringLiteral("requestId"), m_strRequestId);
    // Cleared before sending, so the slot does not take an old time-out for one of this call.
    m_bQueryTimedOut = false;
    sendForm(&m_queryObjectIdSession, CUrlConfig::getObjectIdUrl(), form, false);
    m_QueryObjectIDTimer.start(m_nStepTimeout);
    logLine(3, QStringLiteral("HttpFunNew::queryObjectID(),m_QueryObjectIDTimer start."));
}

void CHttpFunNew::slot_QueryObjectIDDisconnect()
{
    m_QueryObjectIDTimer.stop();
    // Set before the abort, because the abort may bring on the finished slot, which reads this
    // flag to tell a time-out from another network error.
    m_bQueryTimedOut = true;
    m_queryObjectIdSession.abort();
}

void CHttpFunNew::slot_QueryObjectID(QNetworkReply* pReply)
{
    // Stopped first, so the timer cannot fire once the answer is being handled.
    m_QueryObjectIDTimer.stop();
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_bQueryTimedOut || m_queryObjectIdSession.isTimedOut(), &answer))
        return;
    recordHttp();
    // Refreshing the login does not save this call: a 302 goes on to the status check below and
    // fails there.
    if (answer.status == 302)
        if (CPassportLoginServer* server = passport())
            server->ManualRefreshAuthID();
    // Kept apart from the other statuses to pass on the gateway's message and the status as result
    // code; the failures below give an empty code.
    if (answer.status == 490) {
        fail(QString::number(answer.status), answer.errorText + QLatin1Char(';') + answer.gatewayMessage);
        return;
    }
    if (answer.status != 200 || answer.networkError != 0) {
        fail(QString(), answer.errorText + QStringLiteral(",code:") + QString::number(answer.status));
        return;
    }
    Json::Value root;
    if (!answerObject(answer, &root)) {
        fail(QString(), QStringLiteral("Server Error,unreadable answer"));
        return;
    }
    const int code = ServiceJson::toInt(root, "code", -1);
    const QString objectId = ServiceJson::text(root, "objectId");
    // Both are required: code 0 without an objectId is a failure too, as the result would have no
    // file id.
    if (code != 0 || objectId.isEmpty()) {
        logLine(5, QStringLiteral("HttpFunNew::slot_QueryObjectID(), failed. errorCode=%1").arg(code));
        fail(QString(), QStringLiteral("Server Error,code:%1").arg(code));
        return;
    }
    logLine(3, QStringLiteral("HttpFunNew::slot_QueryObjectID(),success."));
    HttpResponseData result = freshResult();
    result.fileId = objectId;
    result.fileSize = QString::number(fileSizeValue());
    result.uploadRequestId = m_strRequestId;
    result.filePath = filePath();
    report(result);
}

// Shares a stored upload with the group whose id is in receiver. It sends the name of the local
// file, since m_requestData.fileName holds the digest name by now.
void CHttpFunNew::ShareMucFile(const QString& strRequestId)
{
    const QString name = QFileInfo(filePath()).fileName();
    // A path that ends in a slash has no file name, for example.
    if (name.isEmpty()) {
        fail(QString(), QStringLiteral("文件名错误"));
        return;
    }
    FormFields form;
    form.addQueryItem(QStringLiteral("fileName"), name);
    form.addQueryItem(QStringLiteral("fileSize"), m_requestData.fileSize);
    form.addQueryItem(QStringLiteral("groupId"), m_requestData.receiver);
    form.addQueryItem(QStringLiteral("requestId"), strRequestId);
    m_bShareTimedOut = false;
    sendForm(&m_shareMucFileSession, CUrlConfig::shareUrl(), form, false);
    m_shareMucFileTimer.start(m_nStepTimeout);
    logLine(3, QStringLiteral("HttpFunNew::ShareMucFile(),m_QueryObjectIDTimer start."));
}

void CHttpFunNew::slot_ShareMucFileDisconnect()
{
    logLine(2, QStringLiteral("SecondReplyTimeOut"));
    m_shareMucFileTimer.stop();
    // The flag goes first here too, so that slot_ShareMucFileFinish sees the abort as a time-out.
    m_bShareTimedOut = true;
    m_shareMucFileSession.abort();
}

void CHttpFunNew::slot_ShareMucFileFinish(QNetworkReply* pReply)
{
    m_shareMucFileTimer.stop();
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_bShareTimedOut || m_shareMucFileSession.isTimedOut(), &answer))
        return;
    recordHttp();
    QString shareFileId;
    QString serviceCode;
    Json::Value root;
    if (answerObject(answer, &root)) {
        shareFileId = ServiceJson::text(root, "fileId");
        // serviceCode stays empty unless both fileId and code are present, so the comparison with
        // "0" below also rejects an unreadable answer and one without a file id.
        if (!shareFileId.isEmpty() && ServiceJson::has(root, "code"))
            serviceCode = ServiceJson::text(root, "code");
    }
    const bool gatewayFailed = !answer.gatewayCode.isEmpty() && answer.gatewayCode != QLatin1String("s");
    if (answer.networkError != 0 || gatewayFailed || answer.status != 200 || serviceCode != QLatin1String("0")) {
        fail(QString(), answer.errorText + QLatin1Char(';') + answer.gatewayMessage);
        return;
    }
    logLine(3, QStringLiteral("HttpFunNew::slot_ShareMucFileFinish(), success."));
    HttpResponseData result = freshResult();
    // Two ids go back: fileId is the request id of the upload, shareFileId the one given by the
    // share call.
    result.fileId = m_strRequestId;
    result.shareFileId = shareFileId;
    result.fileSize = QString::number(fileSizeValue());
    report(result);
}

// Like ShareMucFile it sends the local file's name. This call has no timer of its own; only the
// session's time-out limits it.
void CHttpFunNew::SaveToCloud(const QString& strRequestId)
{
    FormFields form;
    form.addQueryItem(QStringLiteral("folderId"), folderId());
    form.addQueryItem(QStringLiteral("userId"), cloudUserId());
    form.addQueryItem(QStringLiteral("requestId"), strRequestId);
    form.addQueryItem(QStringLiteral("fileName"), QFileInfo(filePath()).fileName());
    sendForm(&m_saveToCloudSession, CUrlConfig::dumpOfflineFileUrl(), form, false);
}

// Fills one result on all branches and reports it once at the end. In the success branch
// resultCode is not touched.
void CHttpFunNew::slot_SaveToCloudFinish(QNetworkReply* pReply)
{
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_saveToCloudSession.isTimedOut(), &answer))
        return;
    HttpResponseData result = freshResult();
    result.filePath = m_filePath;
    if (answer.status == 200 && answer.networkError == 0) {
        const Json::Value* root = AnswerGate::root(answer.document, Json::objectValue);
        const bool parsed = root != nullptr;
        result.fromJson(root);
        if (!parsed || result.code != 0) {
            // A 200 whose body is no JSON object gets "200" as its code, while a refusal by the
            // service gets the service's own number.
            result.resultCode = parsed ? QString::number(result.code) : QStringLiteral("200");
            result.errorMsg = QStringLiteral("errorString=") + answer.errorText + QStringLiteral(" result=")
                              + answer.text.left(OutsideBounds::kRecordedAnswerChars);
            m_httpMonitorRecord.resCode = result.resultCode;
            m_httpMonitorRecord.errorInfo = result.errorMsg.left(512);
        } else {
            logLine(3, QStringLiteral("HttpFunNew::slot_SaveToCloudFinish(),success"));
            result.fileId = m_strRequestId;
            result.fileSize = m_requestData.fileSize;
        }
    } else {
        // Other statuses are described in errorMsg; of these only 490 also sets a result code.
        if (answer.status == 302)
            if (CPassportLoginServer* server = passport())
                server->ManualRefreshAuthID();
        result.errorMsg = QStringLiteral("http error,code=%1").arg(answer.status);
        if (answer.status == 490)
            result.resultCode = QStringLiteral("490");
    }
    recordHttp();
    report(result);
}

// Opens the target in one of two ways. Types 4 and 14 write through m_resumable with a sidecar
// that records their progress; the others write to a temporary file beside the target, which
// slot_downloadFinished renames. On false, m_openProblem or the file's error text holds the
// reason, unless the target itself was refused.
bool CHttpFunNew::openDownloadFile()
{
    const int type = m_requestData.requestType;
    const QString target = downloadTarget();
    if (target.isEmpty())
        return false;
    m_bResumable = false;
    m_openProblem.clear();
    m_targetPath = target;
    if (type == 4 || type == 14) {
        m_filePath = target;
        // Only a type 4 download asks for the rest of the file; type 14 always starts over.
        const bool resume = type == 4 && m_requestData.resume && m_requestData.resumeOffset > 0;
        // The call returns a problem text, and an empty one means that the file is open.
        m_openProblem = m_resumable.open(target, resume, m_requestData.resumeOffset, fileSizeValue(), &m_file);
        if (!m_openProblem.isEmpty())
            return false;
        // Set only after a successful open, because writeSidecar does nothing while it is false.
        // The forced write then puts a sidecar on disk before the first byte arrives.
        m_bResumable = true;
        writeSidecar(true);
        return true;
    }
    // Pictures and cloud files reach their name only complete, through a fresh file of
    // their own (nothing already beside the target is taken or removed for it).
    if (!m_file.createBeside(target, QStringLiteral(".tmp")))
        return false;
    // A type 5 result names the temporary file until the rename has succeeded; the other types
    // name the target from the start.
    m_filePath = type == 5 ? m_file.path() : target;
    return true;
}

QString CHttpFunNew::downloadTarget() const
{
    // The default avatar is one of the program's resources, never a download's target.
    if (m_requestData.requestType == 5 && filePath() == DEFAULT_HEAD_PATH)
        return QString();
    // An empty return stands for a refused target, and openDownloadFile then gives up without
    // touching a file.
    return CTransferFile::checkedTarget(filePath());
}

void CHttpFunNew::writeSidecar(bool bForce)
{
    if (!m_bResumable)
        return;
    // After a write, a piece that arrives 150 ms later is skipped here and one at 210 ms is
    // recorded. A forced call passes at any time, so the last state is not lost to the interval.
    if (!bForce && m_sidecarClock.isValid() && m_sidecarClock.elapsed() < SIDECAR_INTERVAL_MS)
        return;
    // Restarted before the write, so a failing write also waits out the interval.
    m_sidecarClock.start();
    QMap<QString, QVariant> values;
    values.insert(QStringLiteral("/FileInfo/file"), filePath());
    values.insert(QStringLiteral("/FileInfo/fileName"), m_requestData.fileName);
    values.insert(QStringLiteral("/FileInfo/size"), m_requestData.fileSize);
    // The bytes really on disk, so a resume never skips data that was not written.
    values.insert(QStringLiteral("/FileInfo/TransferedSize"), QString::number(m_file.size()));
    // Written here, in place, into the file this download made: the settings writer would
    // follow a link planted at the sidecar's name.
    const QByteArray text = iniText(values);
    // A missing sidecar is only logged; the download itself goes on.
    if (text.isEmpty() || !m_resumable.writeSidecar(text))
        logLine(4, QStringLiteral("HttpFunNew: sidecar not written: ") + m_resumable.sidecarPath());
}

void CHttpFunNew::httpDownload(const QString& strUrl)
{
    const QUrl url(strUrl, QUrl::TolerantMode);
    // Tested on the parsed address that is then requested, so the tolerant parsing above cannot
    // change it after the check.
    if (!isStorageUrl(url)) {
        fail(QStringLiteral("404"), NULL_URL);
        return;
    }
    if (!openDownloadFile()) {
        // A refused target has no system reason; a file that could not be made has one.
        const QString reason = m_openProblem.isEmpty() ? m_file.errorString() : m_openProblem;
        const QString text = m_targetPath.isEmpty() ? OPEN_FAILED : OPEN_FAILED + QLatin1Char(' ') + reason;
        logLine(5, DOWNLOAD_WRITE_FAILED + text);
        fail(QString(), text);
        return;
    }
    QNetworkRequest request(url);
    // An offset of 500 sends "bytes=500-", which asks for everything from byte 500 on. At offset 0
    // the header is left out and the whole object is requested.
    if (m_file.offset() > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_file.offset()) + '-');
    // Reset for each transfer, because downloadAgain can lead back here on the same object.
    m_bHeadersChecked = false;
    m_bDiscardBody = false;
    m_bRangeMismatch = false;
    m_bWriteFailed = false;
    m_bTooLong = false;
    // Progress counts the bytes kept from an earlier attempt as already done.
    setProgressBase(m_file.offset());
    // For a thumbnail the file's size is an upper bound.
    m_nDownloadLimit = downloadLimit(fileSizeValue());

    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_transferRecord.start(QStringLiteral("biz"), QStringLiteral("SalFileDown"));
    m_transferRecord.addField(QStringLiteral("Url"), loggableUrl(url), QStringLiteral("S"));
    streamStorage(
        request, m_nDownloadLimit, [this](const char* data, qint64 size) { return takeBodyPiece(data, size); },
        [this] { slot_downloadFinished(); });
}

// Decides from the status what becomes of the body: written, dropped, or refused with a flag. It
// has to run before the first byte is written.
bool CHttpFunNew::checkDownloadHeaders(QNetworkReply* reply)
{
    m_bHeadersChecked = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        // With 500 bytes kept only "bytes 500-..." fits; another start would put the data at the
        // wrong place. A missing or malformed header gives -1 and is refused as well.
        if (rangeStart(reply->rawHeader("Content-Range")) != m_file.offset()) {
            m_bRangeMismatch = true;
            m_bDiscardBody = true;
            return false;
        }
    } else if (status == 200) {
        if (m_file.offset() > 0) {
            // The storage sent the whole object: start the file again.
            logLine(4, QStringLiteral("HttpFunNew: Range ignored, download restarts from zero"));
            if (!m_file.restartFromZero()) {
                m_bWriteFailed = true;
                m_bDiscardBody = true;
                return false;
            }
            // The kept bytes are gone, so progress has to start at zero as well.
            setProgressBase(0);
        }
    } else {
        // The body of another status is an error page and must not land in the file.
        m_bDiscardBody = true;
    }
    return !m_bDiscardBody;
}

// Takes the body piece by piece. False refuses a piece; true counts it as taken, even when it is
// dropped.
bool CHttpFunNew::takeBodyPiece(const char* data, qint64 size)
{
    QNetworkReply* reply = storageReply();
    if (!reply || isEnded() || isCanceled())
        return false;
    // The status and headers are looked at with the first piece, just before its bytes could reach
    // the file.
    if (!m_bHeadersChecked)
        checkDownloadHeaders(reply);
    if (m_bRangeMismatch || m_bWriteFailed)
        return false;
    // Dropped but accepted, so an error answer can still end with its own status instead of as a
    // refused transfer.
    if (m_bDiscardBody)
        return true;
    // The rest of a resumed file is counted with what is kept: the file never grows past
    // the size it is known to have.
    if (m_file.size() + size > m_nDownloadLimit) {
        // With a limit of 1000 and 900 bytes in the file, a piece of 200 is refused before any of
        // it is written.
        m_bTooLong = true;
        return false;
    }
    if (!m_file.write(data, size)) {
        m_bWriteFailed = true;
        return false;
    }
    writeSidecar(false);
    return true;
}

// Starts over from the first form request, since the object's address comes from its answer.
// Returning true tells the caller to report nothing yet.
bool CHttpFunNew::downloadAgain(int nStatus)
{
    const int type = m_requestData.requestType;
    // Types 4 and 10 are not repeated, nor is a 404. The counter ends the repeats once it has
    // reached 2.
    if (m_nRequestCount >= 2 || nStatus == 404 || (type != 5 && type != 6 && type != 14))
        return false;
    // After a 411 the next request asks for the full file instead of the thumbnail, with the
    // object id as its name. The form is built again below to take these changes in.
    if (nStatus == 411) {
        m_requestData.isThumbnail = false;
        m_requestData.fileName = m_requestData.objectId;
    }
    ++m_nRequestCount;
    logLine(4, QStringLiteral("HttpFunNew::slot_downloadFinished(), ===============DownLoad Again=================="));
    const FormFields form = buildRequestParam(m_requestData);
    sendForm(&m_downloadSession, m_requestData.url, form, true);
    return true;
}

// Finishes the file first and judges the result second: drop refused data, close, update the
// sidecar, then pick the error, and at last retry, report or move the file into place. Closing
// comes before the checks so that a late write error still counts.
void CHttpFunNew::slot_downloadFinished()
{
    const bool timedOut = storageTimedOut();
    QNetworkReply* reply = takeStorageReply();
    if (!reply)
        return;
    reply->deleteLater();
    // The reader has handed the whole body on by now.
    if (!m_bHeadersChecked && reply->error() == QNetworkReply::NoError)
        checkDownloadHeaders(reply);
    // Not the object: over its size, a bomb, or broken compression. What it wrote goes, so
    // neither a resume nor anybody else takes it for part of the file.
    const QString refusal = m_bTooLong ? QStringLiteral("download longer than %1 bytes").arg(m_nDownloadLimit)
                                       : (m_bRangeMismatch || m_bWriteFailed) ? QString()
                                                                              : CAnswerReader::refusal(reply);
    if (!refusal.isEmpty() && m_file.isOpen() && !m_file.dropWritten())
        m_bWriteFailed = true;
    // Data held back until the close can fail to be written, so a failed close counts as a write
    // failure.
    if (m_file.isOpen() && !m_file.close())
        m_bWriteFailed = true;
    // Also after a failure or a cancel: a later resume starts from what is on disk.
    writeSidecar(true);
    // Comes after the forced write above, which is the last one to need the sidecar open.
    m_resumable.closeSidecar(m_file);
    // The file is closed by now; a canceled or ended download gives up its data and sends no
    // result.
    if (isEnded() || isCanceled()) {
        m_file.discard();
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), m_file.size(), QStringLiteral("D"));
    m_transferRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
    m_transferRecord.finish();

    HttpResponseData result = freshResult();
    result.filePath = m_filePath;
    // Its name taken over by something else: the data went to a file nobody will find.
    const bool lostName = !m_file.isStillNamed();
    // The first match gives the message. Local causes come before the reply's error, which may be
    // no more than the effect of stopping the transfer because of them.
    if (m_bWriteFailed) {
        result.errorMsg = DOWNLOAD_WRITE_FAILED + m_file.errorString();
    } else if (lostName) {
        result.errorMsg = DOWNLOAD_REPLACED;
    } else if (m_bRangeMismatch) {
        result.errorMsg = QStringLiteral("Content-Range does not continue the file");
    } else if (!refusal.isEmpty()) {
        result.errorMsg = refusal;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorMsg = timedOut ? TIMEOUT_TEXT : reply->errorString();
    } else if (status != 200 && status != 206) {
        result.errorMsg = QStringLiteral("http error,code=%1").arg(status);
    } else {
        // A thumbnail is smaller than the file it stands for.
        const qint64 known = m_requestData.isThumbnail ? 0 : fileSizeValue();
        // A transfer without errors can still have the wrong length; an empty text means that the
        // length fits.
        result.errorMsg = bodyLengthProblem(m_file.size(), m_file.offset(), known, reply);
    }
    // An empty errorMsg is the mark of success from here on.
    if (!result.errorMsg.isEmpty()) {
        m_file.discard();
        result.resultCode = QString::number(status);
        logLine(5, QStringLiteral("HttpFunNew::slot_downloadFinished error:%1,code=%2,url=%3,m_filePath%4")
                       .arg(result.errorMsg).arg(status).arg(loggableUrl(reply->url()), m_filePath));
        if (status == 404)
            logLine(3, QStringLiteral("HttpFunNew::slot_downloadFinished()，http code = 404,图片不存在，objectId=")
                           + m_requestData.objectId);
        // An answer refused for its size or form is not asked for again.
        else if (!m_bWriteFailed && !lostName && refusal.isEmpty() && downloadAgain(status))
            return;
        // Once the counter has reached 2 the failed result also carries the object id in fileUrl.
        if (m_nRequestCount >= 2)
            result.fileUrl = m_requestData.objectId;
        report(result);
        return;
    }
    if (m_bResumable) {
        // The caller puts it in place, and only a download on record as whole.
        result.errorMsg = m_resumable.markComplete();
        // A whole file that could not be recorded as complete is reported as an error, though its
        // bytes are all there.
        if (!result.errorMsg.isEmpty()) {
            result.resultCode = QString::number(status);
            report(result);
            return;
        }
    } else {
        // Only now, complete, does the file take its name.
        if (!m_file.moveTo(m_targetPath)) {
            result.resultCode = QString::number(status);
            result.errorMsg = QStringLiteral("rename file failed,newFilePath=") + m_targetPath;
            report(result);
            return;
        }
        // Replaces the temporary name that a type 5 result has carried until now.
        result.filePath = m_targetPath;
    }
    report(result);
}
