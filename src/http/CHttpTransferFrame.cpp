/*
 * Runs the network steps shared by transfers through the object storage and turns whatever ends
 * them into one final result. Form steps go out through sessions with the login cookies, and their
 * replies come back through takeFormAnswer(), which filters out ended transfers and expired
 * logins. Storage steps go through startStorage(), which waits for a connection, keeps the running
 * reply and guards it with an idle timer that progress restarts. The reported and canceled flags
 * are shared by these paths: callbacks test them first, because an abort or a late answer can
 * arrive after the transfer has ended. report() is the single exit.
 */
#include "http/CHttpTransferFrame.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "constants/OutsideBounds.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CDownloadTarget.h"
#include "http/CHttpRequest.h"
#include "http/CHttpSession.h"
#include "http/CMonitorLogProxy.h"
#include "http/CStorageQueue.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"
#include "records/ServiceJson.h"

#include <QDateTime>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

const QString CHttpTransferFrame::CANCELED_CODE = QStringLiteral("canceled");
// The text form of the HTTP status 480 that takeFormAnswer() tests for.
const QString CHttpTransferFrame::LOGIN_EXPIRED_CODE = QStringLiteral("480");

namespace {

// Wall-clock difference as text: a start at 1000 read at 1250 gives "250". The value follows the
// system clock, so a clock change during the call shows up in it.
QString elapsedSince(qint64 startMs)
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() - startMs);
}

// A storage call goes without the login cookies, and leaves none in the transport's jar.
QNetworkRequest withoutCookies(const QNetworkRequest& request)
{
    // Works on a copy, so the caller's request keeps its attributes. Manual stops Qt from adding
    // cookies from the jar, storing those of the answer and reusing cached credentials; a header
    // the caller set itself still goes out.
    QNetworkRequest outgoing = request;
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return outgoing;
}

} // namespace

CHttpTransferFrame::CHttpTransferFrame(QObject* parent) : QObject(parent)
{
    // Single shot, because slot_httpProgress() starts it again on each progress signal: it fires
    // only after a full step time without one.
    m_secondTimer.setSingleShot(true);
    connect(&m_secondTimer, &QTimer::timeout, this, &CHttpTransferFrame::slot_SecondReplyDisconnect);
    m_lockTimer.setSingleShot(true);
    connect(&m_lockTimer, &QTimer::timeout, this, &CHttpTransferFrame::slot_tryTargetLock);
}

CHttpTransferFrame::~CHttpTransferFrame()
{
    // The subclass is gone: the stream's sink hands nothing to it any more.
    m_bReported = true;
    // Disconnected before the abort, since abort() emits finished at once and would run a step's
    // finish handler on a half-destroyed object.
    if (QNetworkReply* reply = m_pSecondReply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // The transport's manager outlives this transfer.
        reply->deleteLater();
    }
}

void CHttpTransferFrame::setStepTimeout(int nMilliseconds)
{
    // Zero or a negative value keeps the limit in force. A new limit applies from the next start
    // of the idle timer, so at the latest with the next progress signal.
    if (nMilliseconds > 0)
        m_nStepTimeout = nMilliseconds;
}

void CHttpTransferFrame::setLockWait(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_nLockWait = nMilliseconds;
}

void CHttpTransferFrame::setQueueWait(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_nQueueWait = nMilliseconds;
}

void CHttpTransferFrame::setSessionTimeout(int nMilliseconds)
{
    if (nMilliseconds <= 0)
        return;
    m_nSessionTimeout = nMilliseconds;
    // Sessions already watched take the new limit here; those added later get it in
    // watchSession(). The list holds guarded pointers, so a session deleted meanwhile reads as
    // null and is skipped.
    for (const QPointer<CHttpSession>& session : qAsConst(m_listSessions))
        if (session)
            session->setTimeout(nMilliseconds);
}

QString CHttpTransferFrame::formText(const FormFields& form)
{
    return CHttpRequest::formBody(form);
}

void CHttpTransferFrame::slot_CancelFileTransfer(QString strID)
{
    // Other ids are ignored, so one cancel signal can be connected to many transfers.
    if (strID == transferKey())
        abortRequest();
}

void CHttpTransferFrame::abortRequest()
{
    if (m_bReported || m_bIsCanceled)
        return;
    // Set first: aborting delivers the replies (and their last progress) to their slots
    // at once.
    m_bIsCanceled = true;
    m_secondTimer.stop();
    // Each abort may run handlers that delete this object, so the guard is tested before members
    // are touched again. The loop goes by index and reads the size on each pass, which stays valid
    // if a handler adds a session.
    const QPointer<CHttpTransferFrame> self(this);
    if (QNetworkReply* reply = m_pSecondReply)
        reply->abort();
    for (int i = 0; self && i < m_listSessions.size(); ++i)
        if (CHttpSession* session = m_listSessions.at(i))
            session->abort();
    // Does nothing if a handler run by the aborts has reported already.
    if (self)
        reportCanceled();
}

void CHttpTransferFrame::watchSession(CHttpSession* session)
{
    m_listSessions << session;
    if (m_nSessionTimeout > 0)
        session->setTimeout(m_nSessionTimeout);
    connect(session, &CHttpSession::signal_UserOverdue, this, &CHttpTransferFrame::slot_sessionOverdue);
}

void CHttpTransferFrame::sendForm(CHttpSession* session, const QString& url, const FormFields& form, bool get)
{
    // Built for a GET as well: there the fields travel in the query, and this text only feeds the
    // monitor record.
    const QString body = formText(form);
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QUrl address(url);
    if (get) {
        address = CHttpRequest::withQuery(url, form);
    }
    request.setUrl(address);
    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_httpMonitorRecord.beginTime = HttpMonitorRecord::currentTimeText();
    // The query is dropped because a GET carries the form values in it; they are recorded only
    // through withoutSecrets() below.
    m_httpMonitorRecord.url = address.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    m_httpMonitorRecord.requestBody = HttpMonitorRecord::withoutSecrets(body);
    if (CGlobalData* context = CGlobalData::instance())
        request = context->applyRequestCookies(request);
    logLine(2, QStringLiteral("form step %1 %2").arg(get ? QStringLiteral("GET") : QStringLiteral("POST"),
                                                     m_httpMonitorRecord.url));
    if (get)
        session->get(request);
    else
        session->post(request, body);
}

CHttpTransferFrame::FormAnswer CHttpTransferFrame::readForm(QNetworkReply* reply, bool timedOut)
{
    // Leaves the reply alive: releasing it is the caller's part, as takeFormAnswer() does.
    const RequestRules::ReplyFacts facts = RequestRules::read(reply);
    FormAnswer answer;
    answer.status = facts.status;
    answer.body = facts.body;
    answer.text = facts.text;
    answer.document = facts.document;
    answer.networkError = facts.networkError;
    answer.errorText = timedOut ? TIMEOUT_TEXT : facts.errorText;
    const QString gateway = QString::fromUtf8(reply->rawHeader("KVRetCode"));
    // "a_b_12" gives "12". Without an underscore lastIndexOf() returns -1, so mid(0) keeps the
    // whole text.
    answer.gatewayCode = gateway.mid(gateway.lastIndexOf(QLatin1Char('_')) + 1);
    answer.gatewayMessage = QString::fromUtf8(reply->rawHeader("KVRetMsg"));
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty())
        answer.location = reply->url().resolved(QUrl::fromEncoded(location)).toString();

    m_httpMonitorRecord.cost = elapsedSince(m_requestStartMs);
    m_httpMonitorRecord.length = elapsedSince(m_requestStartMs);
    m_httpMonitorRecord.responseSize = QString::number(answer.body.size());
    m_httpMonitorRecord.statusCode = QString::number(answer.status);
    // Tested before the network error, because a reply aborted by a time-out carries an error of
    // its own that would hide the cause.
    if (timedOut) {
        m_httpMonitorRecord.errorCode = QStringLiteral("103");
        m_httpMonitorRecord.errorInfo = TIMEOUT_TEXT;
    } else if (answer.networkError != 0) {
        m_httpMonitorRecord.errorCode = QString::number(answer.networkError);
        m_httpMonitorRecord.errorInfo = answer.errorText;
    }
    return answer;
}

bool CHttpTransferFrame::answerObject(const FormAnswer& answer, Json::Value* root)
{
    if (!AnswerGate::root(answer.document, Json::objectValue))
        return false;
    // The swap avoids copying the tree but empties it out of the shared document: afterwards the
    // document holds what root held before. Take the object once per answer, and read nothing from
    // answer.document later.
    root->swap(answer.document->root);
    return true;
}

bool CHttpTransferFrame::takeFormAnswer(QNetworkReply* reply, bool timedOut, FormAnswer* answer)
{
    if (!reply)
        return false;
    // Deferred deletion, so the reply can still be read below, and it is released on each path
    // that follows.
    reply->deleteLater();
    if (m_bReported || m_bIsCanceled)
        return false;
    *answer = readForm(reply, timedOut);
    // The expired login is reported here, so a caller that gets false has only to return.
    if (answer->status == 480) {
        reportExpiredLogin();
        return false;
    }
    return true;
}

void CHttpTransferFrame::recordHttp()
{
    // The record goes out before its result fields are cleared; the other order would hand over an
    // empty result.
    CMonitorLogProxy::instance()->addHttpRecord(m_httpMonitorRecord);
    m_httpMonitorRecord.clearResult();
}

bool CHttpTransferFrame::isStorageUrl(const QUrl& url)
{
    // Only the web schemes: a "file:" address would read or write local files.
    const QString scheme = url.scheme().toLower();
    // The host is required too, since an address such as "https:/path" parses without naming a
    // server.
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QUrl CHttpTransferFrame::storageUploadUrl(const HttpResponseData& answer, const QString& userId)
{
    QUrl url(answer.url);
    if (answer.isQmoss)
        return url;
    // Percent-encoding also covers the comma and the asterisk that separate the parameters: "a,b"
    // becomes "a%2Cb", so a value cannot be read as a further parameter.
    const auto enc = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QString params = QStringLiteral("requestId*") + enc(answer.requestId)
                           + QStringLiteral(",salAccessKeyId*") + enc(answer.salAccessKeyId)
                           + QStringLiteral(",userId*") + enc(userId)
                           + QStringLiteral(",policy*public-read")
                           + QStringLiteral(",callbackUri*") + enc(answer.callbackuri);
    // Taken fully encoded and set back in strict mode, so existing escapes are kept and not
    // encoded twice. A query "a=1" becomes "a=1&req_params=requestId*...".
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    url.setQuery(query + QStringLiteral("req_params=") + params, QUrl::StrictMode);
    return url;
}

QHttpMultiPart* CHttpTransferFrame::filePart(QFile* file, const QString& contentType, const QString& fileName)
{
    // The name sits inside a quoted header value: no quote or line break may end it early.
    QString safeName = fileName;
    // Removed rather than escaped: a"b.png is sent as ab.png.
    safeName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\";filename=\"%1\"").arg(safeName));
    part.setBodyDevice(file);
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // QHttpPart does not own its body device. As a child of the multipart the file lives as long
    // as the body that reads it, and is deleted with it.
    file->setParent(multiPart);
    multiPart->append(part);
    return multiPart;
}

void CHttpTransferFrame::sendStorage(const QNetworkRequest& request, const QByteArray& verb, QHttpMultiPart* multiPart,
                                     const std::function<void()>& finished)
{
    // Ours until it is sent: a transfer that ends before takes it along.
    multiPart->setParent(this);
    const QNetworkRequest outgoing = withoutCookies(request);
    // The send may run much later, when a connection is free. The guarded pointer turns a body
    // deleted by then into a null reply instead of a dangling pointer.
    const QPointer<QHttpMultiPart> body(multiPart);
    startStorage(outgoing.url(), finished, [outgoing, verb, body](QNetworkAccessManager* manager) {
        return body ? CAnswerReader::send(manager, outgoing, verb, body) : nullptr;
    });
}

void CHttpTransferFrame::streamStorage(const QNetworkRequest& request, qint64 limit, const CAnswerBuffer::Sink& sink,
                                       const std::function<void()>& finished)
{
    const QPointer<CHttpTransferFrame> self(this);
    const QNetworkRequest outgoing = withoutCookies(request);
    startStorage(outgoing.url(), finished, [outgoing, limit, self, sink](QNetworkAccessManager* manager) {
        // The order of the tests matters: self first, as the flag may only be read on a living
        // transfer, then the flag, then the sink. False tells the reader that the piece was
        // refused.
        return CAnswerReader::stream(manager, outgoing, limit, [self, sink](QNetworkReply*, const char* data, qint64 size) {
            return self && !self->m_bReported && sink(data, size);
        });
    });
}

void CHttpTransferFrame::startStorage(const QUrl& url, const std::function<void()>& finished,
                                      const std::function<QNetworkReply*(QNetworkAccessManager*)>& send)
{
    // Cleared for each step, so a time-out of an earlier step is not taken for this one's.
    m_bStorageTimedOut = false;
    // Its time counts from when it is sent, not while it waits for a connection.
    CStorageQueue::send(this, url, [this, finished, send](QNetworkAccessManager* manager) -> QNetworkReply* {
        // The transfer may have ended while it was queued; a null reply means that nothing was
        // sent.
        if (m_bReported || m_bIsCanceled)
            return nullptr;
        QNetworkReply* reply = send(manager);
        if (!reply)
            return nullptr;
        // Stored before the signals are connected, so the handlers find the reply through
        // storageReply() or takeStorageReply().
        m_pSecondReply = reply;
        connect(reply, &QNetworkReply::uploadProgress, this, &CHttpTransferFrame::slot_httpProgress);
        connect(reply, &QNetworkReply::downloadProgress, this, &CHttpTransferFrame::slot_httpProgress);
        connect(reply, &QNetworkReply::finished, this, finished);
        m_secondTimer.start(m_nStepTimeout);
        return reply;
    }, m_nQueueWait, [this, url, finished] {
        if (m_bReported || m_bIsCanceled)
            return;
        logLine(4, QStringLiteral("SecondReplyTimeOut: no connection to the storage was free"));
        // The step's own finish slot reports it, as any step that timed out.
        m_bStorageTimedOut = true;
        m_pSecondReply = CStorageQueue::unsentReply(url);
        connect(m_pSecondReply, &QNetworkReply::finished, this, finished);
    });
}

qint64 CHttpTransferFrame::downloadLimit(qint64 knownSize)
{
    // 5000 gives a limit of 5000; 0 or a negative size counts as unknown.
    return knownSize > 0 ? knownSize : UNKNOWN_SIZE_LIMIT;
}

void CHttpTransferFrame::readStorageAnswer(QNetworkReply* reply,
                                           const std::function<void(const Json::Value*, const QString&)>& read)
{
    // Tests the flags again at delivery, because a cancel can come in while the text is being
    // parsed on another thread.
    const auto take = [this, read](const AnswerGate::DocumentPtr& document) {
        if (!m_bReported && !m_bIsCanceled)
            read(AnswerGate::root(document, Json::objectValue), document->text);
    };
    CAnswerReader::answerAndRelease(reply, this, [this, take](CAnswerReply* answer) {
        // Owns the answer from the first line, so the early returns below release it too.
        const std::unique_ptr<CAnswerReply> owned(answer);
        if (m_bReported || m_bIsCanceled)
            return;
        if (answer->document()) {
            take(answer->document());
            return;
        }
        // Not JSON: its text is decoded off the GUI thread too.
        AnswerGate::parseLater(answer->isRefused() ? QByteArray() : answer->readBody(), this, take);
    });
}

QString CHttpTransferFrame::storageObjectId(const Json::Value* root)
{
    // A null root gives an empty key, which passes the length test and is returned as it is. A key
    // that is too long is refused whole, since a shortened one would name a different object.
    const QString key = root ? ServiceJson::text(*root, "Key") : QString();
    if (key.size() <= OutsideBounds::kStorageObjectIdChars)
        return key;
    CLogManger::instance()->writeLog(5, QStringLiteral("CHttpTransferFrame"),
                                     QStringLiteral("storage answer refused: an object id of %1 characters").arg(key.size()));
    return QString();
}

QNetworkReply* CHttpTransferFrame::takeStorageReply()
{
    m_secondTimer.stop();
    QNetworkReply* reply = m_pSecondReply;
    m_pSecondReply = nullptr;
    // Without this, late progress would start the idle timer again for a step that is over. The
    // result is null if no step was running or its reply is already deleted.
    if (reply)
        disconnect(reply, nullptr, this, nullptr);
    return reply;
}

QNetworkReply* CHttpTransferFrame::storageReply() const
{
    return m_pSecondReply;
}

bool CHttpTransferFrame::storageTimedOut() const
{
    return m_bStorageTimedOut;
}

void CHttpTransferFrame::setProgressBase(qint64 bytes)
{
    m_nProgressBase = bytes;
}

void CHttpTransferFrame::slot_httpProgress(qint64 done, qint64 total)
{
    if (m_bReported || m_bIsCanceled)
        return;
    // An idle limit: a long transfer that keeps moving is never cut off.
    m_secondTimer.start(m_nStepTimeout);
    // Qt also signals 0 of 0, for instance when there is nothing to upload. It restarts the idle
    // timer above but tells the caller nothing.
    if (done <= 0 && total <= 0)
        return;
    // With a base of 1000, 200 of 500 is reported as 1200 of 1500. An unknown total arrives as -1
    // and must stay -1, not become 999.
    emit signal_httpProgress(transferKey(), m_nProgressBase + done,
                             total < 0 ? -1 : m_nProgressBase + total);
}

void CHttpTransferFrame::slot_SecondReplyDisconnect()
{
    m_secondTimer.stop();
    logLine(4, QStringLiteral("SecondReplyTimeOut"));
    // Set before the abort, which runs the finish handler at once; that handler can then tell a
    // time-out from another network error.
    m_bStorageTimedOut = true;
    // The aborted reply reaches the step's own finish slot, which reports the failure.
    if (QNetworkReply* reply = m_pSecondReply)
        reply->abort();
}

void CHttpTransferFrame::slot_sessionOverdue()
{
    reportExpiredLogin();
}

bool CHttpTransferFrame::isEnded() const
{
    return m_bReported;
}

bool CHttpTransferFrame::isCanceled() const
{
    return m_bIsCanceled;
}

void CHttpTransferFrame::report(const HttpResponseData& result)
{
    if (m_bReported)
        return;
    // Set before anything else, so a call that comes back in here ends at the test above.
    // deleteLater() acts only once control is back in the event loop, so the object is still alive
    // for the emit.
    m_bReported = true;
    m_secondTimer.stop();
    if (!result.errorMsg.isEmpty())
        logLine(5, QStringLiteral("transfer %1 failed: %2").arg(result.resultCode, result.errorMsg));
    // Released before the report: a caller may delete this object (or its parent) inside
    // its handler, so nothing here runs after the emit.
    deleteLater();
    emit signal_httpRequestFinished(result);
}

void CHttpTransferFrame::startWhenTargetFree(const QString& target, const std::function<void()>& start,
                                             const std::function<void(const QString&)>& refuse)
{
    m_lockedTarget = target;
    m_startWhenLocked = start;
    m_refuseLock = refuse;
    // Started once for all tries, so the lock wait limits the total time and not each poll. The
    // first try runs directly below: start or refuse may have run, and ended the transfer, before
    // this method returns.
    m_lockClock.start();
    slot_tryTargetLock();
}

void CHttpTransferFrame::slot_tryTargetLock()
{
    // A transfer canceled while it waited stops polling here, without running either callback.
    if (isEnded())
        return;
    bool busy = false;
    const QString problem = m_targetLock.acquire(m_lockedTarget, &busy);
    // With the default values it looks every 50 ms for up to 30000 ms, so about 600 times. Once
    // the wait is over, or for a problem other than a busy target, control falls through to
    // refuse.
    if (busy && !m_lockClock.hasExpired(m_nLockWait)) {
        // The other holder may be another process: no signal tells when it ends.
        m_lockTimer.start(LOCK_POLL_MS);
        return;
    }
    // Taken out first: either may end (and release) this transfer.
    const std::function<void()> start = std::move(m_startWhenLocked);
    const std::function<void(const QString&)> refuse = std::move(m_refuseLock);
    // A moved-from std::function is in an unspecified state; the assignment empties it for certain
    // and lets go of what it captured.
    m_startWhenLocked = nullptr;
    m_refuseLock = nullptr;
    if (problem.isEmpty())
        start();
    else
        refuse(problem);
}

QString CHttpTransferFrame::bodyLengthProblem(qint64 written, qint64 offset, qint64 knownSize,
                                              const QNetworkReply* reply)
{
    return CDownloadTarget::bodyLengthProblem(written, offset, knownSize, reply);
}

void CHttpTransferFrame::reportExpiredLogin()
{
    // Several sessions and answers can announce the same expiry. Testing here, and not only in
    // report(), keeps the record and the notice to the login holder to one each.
    if (m_bReported)
        return;
    recordHttp();
    RequestRules::tellLoginExpired();
    HttpResponseData result = freshResult();
    result.resultCode = LOGIN_EXPIRED_CODE;
    result.errorMsg = QStringLiteral("login expired");
    report(result);
}

void CHttpTransferFrame::reportCanceled()
{
    // freshResult() is implemented by the subclass, so this must not be reached from the base
    // destructor.
    HttpResponseData result = freshResult();
    result.resultCode = CANCELED_CODE;
    result.errorMsg = QStringLiteral("transfer canceled");
    report(result);
}

void CHttpTransferFrame::logLine(int level, const QString& text) const
{
    // metaObject() is virtual, so the line carries the class name of the concrete transfer where
    // that class declares Q_OBJECT.
    CLogManger::instance()->writeLog(level, QString::fromLatin1(metaObject()->className()), text);
}
