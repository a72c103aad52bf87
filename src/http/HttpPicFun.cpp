/*
 * Moves one picture to or from a storage server in steps. A first form post asks the service: an
 * upload gets the storage address and a request id in a JSON body, a download gets a 302 whose
 * location is the storage address. An upload then sends the file, followed by a callback to the
 * service when the storage is a qmoss one; a download streams into a temporary file that replaces
 * the target after its checks. A failed step either starts again at the first post or ends through
 * finishWith, and slot_transferEnded turns the reported result into the picture signals. An object
 * accepts one startRequest in its life.
 */
#include "http/HttpPicFun.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/CAnswerReader.h"
#include "constants/OutsideBounds.h"
#include "http/HttpShared.h"
#include "records/ServiceJson.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMap>
#include <QNetworkReply>

namespace {

const QString NULL_REPLY = QStringLiteral("指针错误！");
const QString PICTURE_WRITE_FAILED = QStringLiteral("写文件失败");

// The reply's error text names the whole address; the storage's keys stay out of it.
QString errorText(const QNetworkReply* reply)
{
    QString text = reply->errorString();
    const QUrl url = reply->url();
    // The address can stand in the text in plain, display or percent-encoded form, so each is
    // replaced. Empty forms are skipped because an empty pattern would match between all
    // characters.
    for (const QString& shown : {url.toString(), url.toDisplayString(), QString::fromLatin1(url.toEncoded())})
        if (!shown.isEmpty())
            text.replace(shown, loggableUrl(url));
    return text;
}

// Does nothing while there is no global context or login server. Callers report their own failure
// in either case.
void refreshLogin()
{
    if (CGlobalData* context = CGlobalData::instance())
        if (CPassportLoginServer* server = context->getPassportLoginServer())
            server->ManualRefreshAuthID();
}

} // namespace

HttpPicFun::HttpPicFun(QObject* parent) : CHttpTransferFrame(parent)
{
    // Lets Error_Code travel as a signal argument through queued connections.
    qRegisterMetaType<Error_Code>("Error_Code");
    m_firstTimer.setSingleShot(true);
    connect(&m_firstTimer, &QTimer::timeout, this, &HttpPicFun::slot_firstReplyTimeOut);
    connect(&m_downloadSession, &CHttpSession::finished, this, &HttpPicFun::slot_firstDownRequestFinished);
    connect(&m_upSession, &CHttpSession::finished, this, &HttpPicFun::slot_firstUpRequestFinished);
    // Connected before any outside listener can be, so on a failed download the temporary file is
    // discarded before such a listener hears of the failure.
    connect(this, &CHttpTransferFrame::signal_httpRequestFinished, this, &HttpPicFun::slot_transferEnded);
    watchSession(&m_downloadSession);
    watchSession(&m_upSession);
}

HttpPicFun::~HttpPicFun() = default;

QString HttpPicFun::transferKey() const
{
    return isUpload() ? uploadId() : downloadRequestId();
}

HttpResponseData HttpPicFun::freshResult() const
{
    HttpResponseData result;
    result.id = transferKey();
    result.tag = m_requestData.resultIndex;
    return result;
}

FormFields HttpPicFun::buildRequestParam(const HttpRequestData& request)
{
    // The map sorts by name, so the fields go out in alphabetical order whatever the order of
    // insertion: type 2 sends fileName, fileSize, fileType, receiver, sender. Types other than 2
    // and 6 send just fileName and fileType.
    QMap<QString, QString> fields;
    if (request.requestType == 2) {
        fields.insert(QStringLiteral("fileSize"), request.fileSize);
        fields.insert(QStringLiteral("sender"), request.sender);
        fields.insert(QStringLiteral("receiver"), request.receiver);
    } else if (request.requestType == 6) {
        fields.insert(QStringLiteral("requestId"), request.objectId);
        // For type 6 the request has to carry the session id in params[8] and the sequence in
        // params[9].
        fields.insert(QStringLiteral("sessionId"), request.params[8]);
        fields.insert(QStringLiteral("sequence"), request.params[9]);
        fields.insert(QStringLiteral("isThumbnail"),
                      request.isThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    }
    fields.insert(QStringLiteral("fileName"), request.fileName);
    fields.insert(QStringLiteral("fileType"), QStringLiteral("temporary"));
    FormFields form;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        form.addQueryItem(it.key(), it.value());
    return form;
}

void HttpPicFun::startRequest(HttpRequestData request)
{
    // A second start is ignored without a report, as is a start after the transfer has ended.
    if (m_bStarted || isEnded())
        return;
    m_bStarted = true;
    m_requestData = request;
    if (!isUpload()) {
        // The target is checked before anything is sent, so a path that cannot be written costs no
        // request.
        m_targetPath = CTransferFile::checkedTarget(m_requestData.localPath);
        if (m_targetPath.isEmpty()) {
            logLine(5, QStringLiteral("file can not write,filePath=") + m_requestData.localPath);
            finishWith(Error_OpenFailed, OPEN_FAILED);
            return;
        }
        // A provisional name; sendSecondDownRequest replaces it with the path of the file really
        // created.
        m_tempPath = m_targetPath + QStringLiteral(".tmp");
        startWhenTargetFree(m_targetPath, [this] { sendFirstRequest(); }, [this](const QString& problem) {
            logLine(5, QStringLiteral("file can not write,filePath=%1: %2").arg(m_targetPath, problem));
            finishWith(Error_OpenFailed, problem);
        });
        return;
    }
    sendFirstRequest();
}

void HttpPicFun::sendFirstRequest()
{
    // This method also runs from a queued call, and the transfer may have ended between queuing
    // and running.
    if (isEnded())
        return;
    CHttpSession* session = &m_upSession;
    if (!isUpload()) {
        session = &m_downloadSession;
        m_downloadSession.setQueueEnabled(true);
    }
    sendForm(session, m_requestData.url, buildRequestParam(m_requestData), false);
    // Limits the first step alone; the slot that receives the answer stops it.
    m_firstTimer.start(m_nStepTimeout);
}

bool HttpPicFun::requestAgain()
{
    logLine(4, QStringLiteral("requestAgain(),尝试第%1").arg(m_nRequestCount));
    // With the count at 1, a first failure raises it to 2 and sends again; the next failure finds
    // 2 and gets false, after which the caller must finish the transfer itself. A repeat always
    // begins at the first post, because the storage address comes from its answer.
    if (m_nRequestCount > 1)
        return false;
    ++m_nRequestCount;
    logLine(3, QStringLiteral("HttpPicFun::requestAgain---%1：尝试第%2次")
                   .arg(isUpload() ? QStringLiteral("uploadPic") : QStringLiteral("downloadPic"))
                   .arg(m_nRequestCount));
    // Outside the reply's own signal, so the session is idle when the call goes out again.
    QMetaObject::invokeMethod(this, [this] { sendFirstRequest(); }, Qt::QueuedConnection);
    return true;
}

void HttpPicFun::stepFailed(int nCode, const QString& strDescription)
{
    logLine(3, QStringLiteral("HttpPicFun: step failed ") + strDescription);
    // When a repeat is granted, this failure is only logged; the code and text reach the receiver
    // only if no repeat is left.
    if (!requestAgain())
        finishWith(nCode, strDescription);
}

void HttpPicFun::finishWith(int nCode, const QString& strText, const QString& strRequestId)
{
    HttpResponseData result = freshResult();
    result.resultCode = QString::number(nCode);
    // The text, not the code, marks a failure: slot_transferEnded takes an empty errorMsg as
    // success. Several upload failures pass code 0, so a failure without text would be reported as
    // a finished picture.
    result.errorMsg = strText;
    result.requestId = strRequestId;
    report(result);
}

void HttpPicFun::dropTemporary()
{
    m_file.discard();
}

void HttpPicFun::slot_transferEnded(const HttpResponseData& result)
{
    const bool failed = !result.errorMsg.isEmpty();
    if (!isUpload() && failed)
        dropTemporary();
    // An expired login is reported by signal_UserOverdue alone; neither of the done signals
    // follows it.
    if (result.resultCode == LOGIN_EXPIRED_CODE) {
        emit signal_UserOverdue();
        return;
    }
    if (isUpload()) {
        emit signal_uploadPicDone(result.errorMsg, uploadId(), failed ? QString() : result.requestId);
        return;
    }
    Error_Code code = failed ? Error_RequestFailed : Error_Success;
    bool known = false;
    const int number = result.resultCode.toInt(&known);
    // A failure takes the number in resultCode when it is readable and not 0; otherwise it stays
    // Error_RequestFailed, for instance for code "0" with an error text.
    if (failed && known && number != 0)
        code = static_cast<Error_Code>(number);
    emit signal_downloadPicDone(code, result.errorMsg, downloadRequestId());
}

void HttpPicFun::slot_firstReplyTimeOut()
{
    m_firstTimer.stop();
    m_httpMonitorRecord.errorCode = QStringLiteral("103");
    m_httpMonitorRecord.errorInfo = TIMEOUT_TEXT;
    recordHttp();
    const QString text = isUpload() ? QStringLiteral("上传图片：第一步请求超时！")
                                    : QStringLiteral("下载图片：第一步请求超时！");
    logLine(5, QStringLiteral("time out,errorStr=") + text);
    // A timeout of the first step ends the transfer directly, without the repeat that stepFailed
    // would offer.
    finishWith(Error_FirstTimeout, text);
    // Ended first, so the aborted answer finds the transfer reported.
    m_upSession.abort();
    m_downloadSession.abort();
}

// ---- upload ----

void HttpPicFun::slot_firstUpRequestFinished(QNetworkReply* pReply)
{
    // Stopped first, so the timer cannot report a timeout for a step that has been answered.
    m_firstTimer.stop();
    FormAnswer answer;
    const QUrl replyUrl = pReply ? pReply->url() : QUrl();
    if (!takeFormAnswer(pReply, m_upSession.isTimedOut(), &answer))
        return;
    recordHttp();
    Json::Value root;
    qint64 code = 0;
    // True only if the body is a JSON object and holds a service code. Success below needs this
    // together with HTTP 200, no network error and code 0.
    const bool coded = answerObject(answer, &root) && ServiceJson::serviceCode(root, &code);
    if (answer.status == 200 && answer.networkError == 0 && coded && code == 0) {
        HttpResponseData storage;
        storage.fromJson(&root);
        sendSecondUpRequest(storage);
        return;
    }
    // A service code is only a code: 302 and 480 in the body are no login signals.
    const qint64 shown = coded && code != 0 ? code : answer.status;
    // A body code of 480 on HTTP 200 shows as 480 in this text, while stepFailed gets 200, so
    // slot_transferEnded sees only the HTTP status.
    const QString description = QStringLiteral("ERROR_CODE:%1;ERROR_DES:%2 url:%3")
                                    .arg(shown).arg(answer.errorText, loggableUrl(replyUrl));
    // For an upload an HTTP 302 means the login has to be renewed; the transfer ends here and is
    // not repeated. In a download the same status is the expected answer.
    if (answer.status == 302) {
        refreshLogin();
        finishWith(answer.status, description);
        return;
    }
    logLine(5, QStringLiteral("http error,errorCode=%1").arg(shown));
    stepFailed(answer.status, description);
}

// Gives 0 for "not known": a thumbnail, text that is no number, or a size of 0 or less. The length
// check after a download gets this value.
qint64 HttpPicFun::knownFileSize() const
{
    // A thumbnail is smaller than the picture it stands for.
    if (m_requestData.isThumbnail)
        return 0;
    bool ok = false;
    const qint64 size = m_requestData.fileSize.trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

// Used for the qmoss callback alone and, unlike knownFileSize, makes no exception for thumbnails.
// Text that does not fit a 32-bit integer gives 0.
qint64 HttpPicFun::confirmedFileSize() const
{
    bool ok = false;
    const qint32 size = m_requestData.fileSize.trimmed().toInt(&ok);
    return ok ? size : 0;
}

void HttpPicFun::sendSecondUpRequest(const HttpResponseData& answer)
{
    // Both values outlive this call: the storage slot chooses its success rule by m_bIsQmoss, and
    // the request id goes into the callback and the final result.
    m_bIsQmoss = answer.isQmoss;
    m_strRequestId = answer.requestId;
    const QUrl url = storageUploadUrl(answer, m_requestData.params[7]);
    // The address is checked before the file is opened or any header is set. A refused one goes to
    // stepFailed, since a repeated first post can bring another address; a local file that cannot
    // be opened would fail again and so ends the transfer.
    if (!isStorageUrl(url)) {
        stepFailed(0, QStringLiteral("ERROR_CODE:0;ERROR_DES:invalid storage address url:") + loggableUrl(url));
        return;
    }
    QNetworkRequest request(url);
    if (m_bIsQmoss) {
        request.setRawHeader("authorization", answer.authorization.toUtf8());
        request.setRawHeader("date", answer.date.toUtf8());
    }
    auto* file = new QFile(m_requestData.localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        // The file has no parent at this point, so this path has to delete it itself.
        delete file;
        logLine(5, QStringLiteral("file can not open,filePath=") + m_requestData.localPath);
        finishWith(0, QStringLiteral("ERROR:file can not open!"));
        return;
    }
    const qint64 size = file->size();
    QHttpMultiPart* multiPart = filePart(file, QStringLiteral("image"), m_requestData.fileName);
    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_transferRecord.start(QStringLiteral("biz"), QStringLiteral("SalFileUpload"));
    m_transferRecord.addField(QStringLiteral("Url"), loggableUrl(url), QStringLiteral("S"));
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), size, QStringLiteral("D"));
    sendStorage(request, m_bIsQmoss ? QByteArrayLiteral("PUT") : QByteArrayLiteral("POST"), multiPart,
                [this] { slot_secondUpRequestFinished(); });
}

void HttpPicFun::slot_secondUpRequestFinished()
{
    const bool timedOut = storageTimedOut();
    QNetworkReply* reply = takeStorageReply();
    if (!reply) {
        finishWith(0, NULL_REPLY);
        return;
    }
    // From here on this method is responsible for the reply: each path either calls deleteLater or
    // passes the reply to readStorageAnswer.
    if (isEnded() || isCanceled()) {
        reply->deleteLater();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool transported = reply->error() == QNetworkReply::NoError;
    m_transferRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
    m_transferRecord.finish();
    // A qmoss storage may answer with any status from 1 to 300, but its body still has to name the
    // stored object. The plain POST below counts as done with exactly 200.
    if (!timedOut && m_bIsQmoss && transported && status > 0 && status <= 300) {
        // Takes the reply over.
        readStorageAnswer(reply, [this](const Json::Value* root, const QString& text) {
            const QString key = storageObjectId(root);
            // Without an object id the callback could not say what was stored, so the upload ends
            // as failed and quotes the start of the answer.
            if (key.isEmpty()) {
                const QString body = text.left(OutsideBounds::kRecordedAnswerChars);
                logLine(5, QStringLiteral("HttpPicFun::slot_secondUpRequestFinished() error,objectId is empty.result=")
                               + body);
                finishWith(0, QStringLiteral("objectId is empty,result=") + body);
                return;
            }
            m_strObjectId = key;
            sendQmossCallback(confirmedFileSize());
        });
        return;
    }
    // The reply stays readable for the texts below, because deleteLater waits until control
    // returns to the event loop.
    reply->deleteLater();
    if (timedOut) {
        finishWith(0, QStringLiteral("上传图片：第二步请求超时！"));
        return;
    }
    if (!m_bIsQmoss && transported && status == 200) {
        // An empty text reports success, and the request id from the first answer is what
        // signal_uploadPicDone passes on.
        finishWith(0, QString(), m_strRequestId);
        return;
    }
    stepFailed(status, QStringLiteral("ERROR_CODE:%1;ERROR_DES:%2 url:%3")
                           .arg(status).arg(errorText(reply), loggableUrl(reply->url())));
}

// Tells the service which object the storage now holds under the request id. A qmoss upload counts
// as done only when this call has been answered with code 0.
void HttpPicFun::sendQmossCallback(qint64 nFileSize)
{
    FormFields form;
    form.addQueryItem(QStringLiteral("requestId"), m_strRequestId);
    form.addQueryItem(QStringLiteral("fileType"), QStringLiteral("temporary"));
    form.addQueryItem(QStringLiteral("objectId"), m_strObjectId);
    form.addQueryItem(QStringLiteral("fileSize"), QString::number(nFileSize));
    form.addQueryItem(QStringLiteral("fileName"), m_requestData.fileName);
    // Owned by this object through its parent and created for each callback.
    m_pCallbackSession = new CHttpSession(this);
    watchSession(m_pCallbackSession);
    connect(m_pCallbackSession, &CHttpSession::finished, this, &HttpPicFun::slot_qmossCallbackFinished);
    sendForm(m_pCallbackSession, CUrlConfig::qmossCallbackUrl(), form, false);
}

void HttpPicFun::slot_qmossCallbackFinished(QNetworkReply* pReply)
{
    FormAnswer answer;
    const QUrl replyUrl = pReply ? pReply->url() : QUrl();
    if (!takeFormAnswer(pReply, m_pCallbackSession && m_pCallbackSession->isTimedOut(), &answer))
        return;
    recordHttp();
    Json::Value root;
    qint64 code = -1;
    if (answer.status == 200 && answer.networkError == 0 && answerObject(answer, &root)
        && ServiceJson::serviceCode(root, &code) && code == 0) {
        finishWith(0, QString(), m_strRequestId);
        return;
    }
    // Renewing the login does not rescue this upload: the callback is not repeated, and its error
    // is reported below with code 0 and a text.
    if (answer.status == 302)
        refreshLogin();
    logLine(5, QStringLiteral("HttpPicFun::slot_uploadFinished error,code=%1").arg(answer.status));
    finishWith(0, QStringLiteral("qmoss callback error,url=") + loggableUrl(replyUrl));
}

// ---- download ----

void HttpPicFun::slot_firstDownRequestFinished(QNetworkReply* pReply)
{
    m_firstTimer.stop();
    if (!pReply) {
        finishWith(Error_NullReply, NULL_REPLY);
        return;
    }
    const QUrl replyUrl = pReply->url();
    FormAnswer answer;
    if (!takeFormAnswer(pReply, m_downloadSession.isTimedOut(), &answer))
        return;
    recordHttp();
    // Here the redirect is the success case: its location is the storage address. A 302 without a
    // location counts as failed, just like a 200.
    if (answer.status == 302 && !answer.location.isEmpty()) {
        sendSecondDownRequest(answer.location);
        return;
    }
    const QString description = QStringLiteral("Http_ResCode:%1; ERROR_DES:%2 url:%3")
                                    .arg(answer.status).arg(answer.errorText, loggableUrl(replyUrl));
    logLine(5, QStringLiteral("http error,Http_ResCode=%1 errorString=%2").arg(answer.status).arg(answer.errorText));
    stepFailed(Error_RequestFailed, description);
}

void HttpPicFun::sendSecondDownRequest(const QString& strUrl)
{
    const QUrl url(strUrl, QUrl::TolerantMode);
    // The location comes from an answer, so it must pass the storage check before a file is
    // created or a request sent.
    if (!isStorageUrl(url)) {
        stepFailed(Error_RequestFailed, QStringLiteral("Http_ResCode:302; ERROR_DES:invalid storage address url:")
                                            + loggableUrl(url));
        return;
    }
    // The picture already there stays until the new one is complete.
    // A fresh file of its own beside the picture: nothing already there is taken or removed.
    const bool created = m_file.createBeside(m_targetPath, QStringLiteral(".tmp"));
    m_tempPath = created ? m_file.path() : m_targetPath + QStringLiteral(".tmp");
    if (!created) {
        logLine(5, QStringLiteral("file can not write,filePath=%1: %2").arg(m_tempPath, m_file.errorString()));
        finishWith(Error_OpenFailed, OPEN_FAILED + QLatin1Char(' ') + m_file.errorString());
        return;
    }
    // Reset for each attempt, since a repeat comes through here again and flags left by the
    // earlier one would fail it. -1 means that Content-Length has not been read yet, 0 that there
    // was none.
    m_nExpectedBytes = -1;
    m_bWriteFailed = false;
    m_bDiskFull = false;
    m_bTooLong = false;
    // The picture's size when the request knows it (a thumbnail's upper bound).
    bool sized = false;
    const qint64 pictureSize = m_requestData.fileSize.trimmed().toLongLong(&sized);
    m_nDownloadLimit = downloadLimit(sized ? pictureSize : 0);
    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_transferRecord.start(QStringLiteral("biz"), QStringLiteral("SalFileDown"));
    m_transferRecord.addField(QStringLiteral("Url"), loggableUrl(url), QStringLiteral("S"));
    streamStorage(QNetworkRequest(url), m_nDownloadLimit,
                  [this](const char* data, qint64 size) { return takeBodyPiece(data, size); },
                  [this] { slot_secondDownRequestFinished(); });
}

// Called for each piece of the body as it arrives; false stops the stream. Before it stops for
// length or a failed write, it sets the flag by which slot_secondDownRequestFinished names the
// cause.
bool HttpPicFun::takeBodyPiece(const char* data, qint64 size)
{
    QNetworkReply* reply = storageReply();
    if (!reply || isEnded() || isCanceled())
        return false;
    // An error page is not the picture; the finish reports the status.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return true;
    if (m_nExpectedBytes < 0) {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        m_nExpectedBytes = ok ? length : 0;
    }
    // Tested before writing, so the file never grows past the limit: with a limit of 1000 and 900
    // held, a piece of 200 is refused whole.
    if (m_file.size() + size > m_nDownloadLimit) {
        m_bTooLong = true;
        return false;
    }
    if (m_file.write(data, size))
        return true;

    // Whether the disk is full: the free space against what the picture still needs.
    const qint64 needed = qMax<qint64>(size, m_nExpectedBytes - m_file.size());
    const quint64 freeSpace = CommonFun::getDiskFreeSpace(QFileInfo(m_targetPath).absolutePath());
    // With 100000 bytes expected and 60000 held, 40000 are still needed; without a known length
    // the size of the piece is used. Free space equal to the need already counts as full.
    const bool roomLeft = freeSpace > static_cast<quint64>(needed);
    m_writeFailRecord.start(QStringLiteral("biz"), QStringLiteral("wirtefile"));
    m_writeFailRecord.addField(QStringLiteral("Describe"),
                               roomLeft ? QStringLiteral("slot_readyRead write file fail!")
                                        : QStringLiteral("slot_readyRead space is full!"),
                               QStringLiteral("S"));
    m_writeFailRecord.finish();
    m_bWriteFailed = true;
    m_bDiskFull = !roomLeft;
    return false;
}

void HttpPicFun::slot_secondDownRequestFinished()
{
    const bool timedOut = storageTimedOut();
    QNetworkReply* reply = takeStorageReply();
    if (!reply)
        return;
    reply->deleteLater();
    if (isEnded() || isCanceled())
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The reader has handed the whole body on by now.
    const QString refusal = m_bTooLong ? QStringLiteral("download longer than %1 bytes").arg(m_nDownloadLimit)
                                       : m_bWriteFailed ? QString() : CAnswerReader::refusal(reply);
    // Comes before the other outcomes, because a stream stopped by a failed write also looks like
    // a broken transfer and would otherwise be reported as one.
    if (m_bWriteFailed) {
        dropTemporary();
        finishWith(m_bDiskFull ? Error_DiskFull : Error_WriteFailed,
                   PICTURE_WRITE_FAILED + QLatin1Char(' ') + m_file.errorString());
        return;
    }
    if (!refusal.isEmpty()) {
        // Not the picture: over its size, a bomb, or broken compression. Not asked again.
        logLine(5, QStringLiteral("picture refused: %1, url=%2").arg(refusal, loggableUrl(reply->url())));
        dropTemporary();
        finishWith(Error_RequestFailed, refusal);
        return;
    }
    const bool complete = status == 200 && reply->error() == QNetworkReply::NoError;
    bool written = true;
    // Closed before the size is read and the file moved, since closing can still fail to write
    // buffered bytes. Such a failure counts as a write error even when the whole body has arrived.
    if (m_file.isOpen() && !m_file.close())
        written = false;
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), QFileInfo(m_tempPath).size(), QStringLiteral("D"));
    m_transferRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
    m_transferRecord.finish();

    // The temporary file is not dropped here; slot_transferEnded does that for a failed download.
    if (timedOut) {
        finishWith(Error_SecondTimeout, QStringLiteral("下载图片：第二步请求超时！"));
        return;
    }
    if (complete && !written) {
        finishWith(Error_WriteFailed, PICTURE_WRITE_FAILED + QLatin1Char(' ') + m_file.errorString());
        return;
    }
    // The path must still lead to the file written here; otherwise the move would put something
    // else in the picture's place.
    if (complete && !m_file.isStillNamed()) {
        logLine(5, QStringLiteral("file replaced during the download,filePath=") + m_tempPath);
        finishWith(Error_RenameFailed, QStringLiteral("rename failed! download file was replaced"));
        return;
    }
    // Checked for a complete answer only. For a thumbnail the known size is 0, as the request's
    // size belongs to the full picture.
    const QString lengthProblem = complete ? bodyLengthProblem(m_file.size(), 0, knownFileSize(), reply) : QString();
    if (!lengthProblem.isEmpty()) {
        dropTemporary();
        finishWith(Error_RequestFailed, lengthProblem);
        return;
    }
    if (complete) {
        // The target is first touched here, after all checks, so an earlier failure leaves a
        // picture already there as it was.
        if (!m_file.moveTo(m_targetPath)) {
            logLine(5, QStringLiteral("file can not rename,oldName=%1 newName=%2").arg(m_tempPath, m_targetPath));
            finishWith(Error_RenameFailed, QStringLiteral("rename failed!"));
            return;
        }
        finishWith(Error_Success, QString());
        return;
    }
    // Dropped here because stepFailed may start a repeat; then no result is reported and
    // slot_transferEnded does not run to clean up.
    dropTemporary();
    const QString description = QStringLiteral("ERROR_CODE:%1;ERROR_DES:%2 url:%3")
                                    .arg(status).arg(errorText(reply), loggableUrl(reply->url()));
    logLine(5, QStringLiteral("http error,errorCode=%1 errorString=%2").arg(status).arg(errorText(reply)));
    stepFailed(Error_RequestFailed, description);
}
