/*
 * Runs one monitored server call from send to report, with optional repeats, and then releases the
 * object. postForm() and getUrl() lead to start(); the session's answer goes through
 * slot_replyFinished() to handleStatus(), which lets the derived class read it or ends in fail()
 * or expire(). m_bRunning marks a send in flight and m_bReported a result already given, and
 * together they keep late answers and second starts out. A report may destroy the object, so the
 * helpers that can report return false when it is gone, and their callers must then touch no
 * member.
 */
#include "http/CHttpRequest.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "constants/OutsideBounds.h"
#include "http/CMonitorLogProxy.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"
#include "records/ServiceJson.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Names and values are encoded separately, so a "&" or "=" inside them cannot split a pair: a =
// "1", b = "x y" gives "a=1&b=x%20y". The mask is put in unencoded, and an empty form gives an
// empty text.
QString encodedPairs(const FormFields& query, bool mask)
{
    QStringList pairs;
    const auto& items = query.queryItems();
    for (const auto& item : items) {
        const QString value = mask && HttpMonitorRecord::isSecretName(item.first)
                                  ? QStringLiteral("******")
                                  : QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + QLatin1Char('=') + value;
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace

CHttpRequest::CHttpRequest(const QString& module, const QString& activityName, QObject* parent)
    : QObject(parent)
{
    m_errorRecord.module = module;
    m_errorRecord.activityName = activityName;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CHttpRequest::slot_timeout);
    connect(&m_httpSession, &CHttpSession::finished, this, &CHttpRequest::slot_replyFinished);
    connect(&m_httpSession, &CHttpSession::signal_UserOverdue, this, &CHttpRequest::slot_sessionOverdue);
}

CHttpRequest::~CHttpRequest() = default;

void CHttpRequest::setAnswerLimit(qint64 nBytes)
{
    m_httpSession.setAnswerLimit(nBytes);
}

void CHttpRequest::setTimeout(int nMilliseconds)
{
    // Negative values become 0, for which start() starts no timer. Each send of a repeated call
    // gets the full time again.
    m_nTimeout = qMax(0, nMilliseconds);
}

int CHttpRequest::timeout() const
{
    return m_nTimeout;
}

void CHttpRequest::setMaxAttempts(int nAttempts)
{
    // At least 1, since the first send counts as an attempt.
    m_nMaxAttempts = qMax(1, nAttempts);
}

int CHttpRequest::attempt() const
{
    return m_nAttempt;
}

bool CHttpRequest::isRepeatable(int) const
{
    return true;
}

void CHttpRequest::repeatCall()
{
    // start() refuses while m_bRunning is set, so whoever schedules a repeat has to clear it
    // first.
    start(m_lastSend.url, m_lastSend.request, m_lastSend.post, m_lastSend.body);
}

bool CHttpRequest::repeatsUnusableAnswer()
{
    return false;
}

QString CHttpRequest::businessErrorCode(int) const
{
    // For the module "pan" the default code is "pellow-pan-20001".
    return m_businessErrorCode.isEmpty() ? QStringLiteral("pellow-%1-20001").arg(m_errorRecord.module)
                                         : m_businessErrorCode;
}

void CHttpRequest::setBusinessErrorCode(const QString& code)
{
    m_businessErrorCode = code;
}

QString CHttpRequest::formBody(const FormFields& query)
{
    return encodedPairs(query, false);
}

QString CHttpRequest::maskedBody(const FormFields& query)
{
    return encodedPairs(query, true);
}

QUrl CHttpRequest::withQuery(const QString& url, const FormFields& query)
{
    QUrl result(url);
    // setQuery() replaces a query that url already has. The text is percent-encoded beforehand, so
    // StrictMode takes it as it stands.
    result.setQuery(formBody(query), QUrl::StrictMode);
    return result;
}

void CHttpRequest::postForm(const QUrl& url, const FormFields& body, const QString& contentType)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // The log gets the masked body and the url without its query; the real ones go to start().
    CLogManger::instance()->writeLog(2, QString::fromLatin1(metaObject()->className()),
        QStringLiteral("RequestUrl: %1 RequestBody: %2")
            .arg(url.toString(QUrl::RemoveQuery), maskedBody(body)));
    start(url, request, true, formBody(body));
}

void CHttpRequest::getUrl(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    CLogManger::instance()->writeLog(2, QString::fromLatin1(metaObject()->className()),
        QStringLiteral("RequestUrl: %1").arg(url.toString(QUrl::RemoveQuery)));
    start(url, request, false, QString());
}

void CHttpRequest::addRawHeader(const QByteArray& name, const QByteArray& value)
{
    // Must be called before the send it is meant for, as start() copies the list into the request.
    m_rawHeaders.append(qMakePair(name, value));
}

void CHttpRequest::start(const QUrl& url, QNetworkRequest request, bool post, const QString& body)
{
    // One call per object: a second start would report twice.
    if (m_bRunning || m_bReported)
        return;
    m_bRunning = true;
    // On a repeat the saved request already carries these headers; setRawHeader() replaces a
    // header of the same name, so none is doubled.
    for (const auto& header : qAsConst(m_rawHeaders))
        request.setRawHeader(header.first, header.second);
    // Saved before the cookies are applied, so that a repeat takes the cookies valid at that time.
    m_lastSend = LastSend{url, request, post, body};
    // Set anew for each send, so the recorded cost covers the last send and not the whole series.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    const QString bareUrl = url.toString(QUrl::RemoveQuery);
    m_httpRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpRecord.url = bareUrl;
    m_httpRecord.requestBody = body;
    m_errorRecord.logTime = HttpMonitorRecord::currentTimeText();
    m_errorRecord.errorInterface = bareUrl;

    if (CGlobalData* context = CGlobalData::instance())
        request = context->applyRequestCookies(request);
    m_httpSession.setAnswerReader(metaObject()->className());
    if (post)
        m_httpSession.post(request, body);
    else
        m_httpSession.get(request);
    if (m_nTimeout > 0)
        m_timer.start(m_nTimeout);
}

void CHttpRequest::setResultCode(const QString& code)
{
    m_httpRecord.resCode = code;
}

QString CHttpRequest::recordedAnswer() const
{
    return m_replyText.left(OutsideBounds::kRecordedAnswerChars);
}

const QString& CHttpRequest::replyText() const
{
    return m_replyText;
}

bool CHttpRequest::endedByTimeout() const
{
    return m_bEndedByTimeout;
}

bool CHttpRequest::acceptServiceCode(const Json::Value& root, Answer* refusal)
{
    // Code 0 is accepted; code 5 is recorded as "5" and gives Failure; without a usable code the
    // call ends in QuietFailure, which writes no business-error record.
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code)) {
        *refusal = Answer::QuietFailure;
        return false;
    }
    if (code != 0) {
        setResultCode(QString::number(code));
        *refusal = Answer::Failure;
        return false;
    }
    return true;
}

bool CHttpRequest::integerCode(const Json::Value& root, int* code)
{
    return RequestRules::integerCode(root, code);
}

bool CHttpRequest::parseAnswer(const QString&, Json::Value* root)
{
    return takeAnswerRoot(Json::objectValue, root);
}

bool CHttpRequest::takeAnswerRoot(Json::ValueType kind, Json::Value* root)
{
    if (!root || !AnswerGate::root(m_answerDocument, kind))
        return false;
    // Swapped and not copied, which keeps a large answer cheap. The document then holds what *root
    // held before, until handleStatus() swaps the root back.
    root->swap(m_answerDocument->root);
    return true;
}

bool CHttpRequest::answerIsObject() const
{
    return m_bAnswerIsObject;
}

void CHttpRequest::slot_replyFinished(QNetworkReply* pReply)
{
    if (!pReply)
        return;
    pReply->deleteLater();
    // The answer to a call already reported (an aborted one after the time-out).
    if (!m_bRunning)
        return;
    m_timer.stop();

    const RequestRules::ReplyFacts facts = RequestRules::read(pReply);
    m_replyText = facts.text;
    m_answerDocument = facts.document;
    // Noted now, because parsing the answer later empties the document.
    m_bAnswerIsObject = AnswerGate::root(m_answerDocument, Json::objectValue) != nullptr;
    const QString elapsed = QString::number(QDateTime::currentMSecsSinceEpoch() - m_startMs);
    m_httpRecord.cost = elapsed;
    m_httpRecord.length = elapsed;
    m_httpRecord.responseSize = QString::number(facts.body.size());
    m_httpRecord.statusCode = QString::number(facts.status);
    // Asked before the network error, so that a transport time-out is recorded under code 103 and
    // not under the number of the error it left on the reply.
    if (m_httpSession.isTimedOut()) {
        m_httpRecord.errorCode = QStringLiteral("103");
        m_httpRecord.errorInfo = QStringLiteral("Http请求超时!");
    } else if (facts.failedInTransport()) {
        m_httpRecord.errorCode = QString::number(facts.networkError);
        m_httpRecord.errorInfo = facts.errorText;
    }
    // From here the record is owed to the monitor; flushHttpRecord() clears the flag, so the
    // record is added once whether report() or this slot gets there first.
    m_bRecordPending = true;

    // False means that a receiver deleted this object: leave at once.
    if (!handleStatus(facts))
        return;
    flushHttpRecord();
    if (m_bRepeatPending) {
        m_bRepeatPending = false;
        // Without this the queued repeat would be refused by start().
        m_bRunning = false;
        repeatLater();
        return;
    }
    finish();
}

void CHttpRequest::flushHttpRecord()
{
    if (!m_bRecordPending)
        return;
    m_bRecordPending = false;
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    // Clears the result part, so that the next send starts its record without it.
    m_httpRecord.clearResult();
}

bool CHttpRequest::handleStatus(const RequestRules::ReplyFacts& facts)
{
    const int status = facts.status;
    switch (status) {
    case STATUS_OK:
        // A status 200 can still break off while the body is being read; fail() does not repeat
        // such a call, since its status is 200.
        if (facts.failedInTransport())
            return fail(status, true);
        break;
    case STATUS_AUTH_FAILED:
        // The refresh is asked for before fail(), which may already schedule a repeat.
        if (CPassportLoginServer* server = passport())
            server->ManualRefreshAuthID();
        return fail(status, true);
    case STATUS_LOGIN_EXPIRED:
        return expire();
    case STATUS_DEGRADED:
        return fail(status, false);
    default:
        return fail(status, true);
    }

    // A local value, so readAnswer() can go on using it after a receiver has deleted this object.
    Json::Value root;
    if (!parseAnswer(m_replyText, &root)) {
        m_httpRecord.errorInfo = recordedAnswer();
        return failUnusable(status);
    }
    // Only a success reports from inside readAnswer(); its record goes to the monitor even
    // when a receiver deleted this object.
    HttpMonitorRecord record = m_httpRecord;
    const QPointer<CHttpRequest> self(this);
    // A second reference that keeps the document alive if this object goes during readAnswer().
    AnswerGate::DocumentPtr document = m_answerDocument;
    const Answer answer = readAnswer(root);
    // Back into its document, which frees a large one off the GUI thread.
    if (document)
        document->root.swap(root);
    if (!self) {
        CMonitorLogProxy::instance()->addHttpRecord(record);
        return false;
    }
    switch (answer) {
    case Answer::Success:
        // Set after the signal; m_bRunning is still true during it, so a receiver cannot start
        // this object again.
        m_bReported = true;
        break;
    case Answer::Failure:
        m_httpRecord.errorInfo = recordedAnswer();
        return failUnusable(status);
    case Answer::QuietFailure:
        return fail(status, false);
    case Answer::Repeat:
        // The attempt limit is not applied here: a class that returns Repeat has to stop by
        // itself.
        m_bRepeatPending = true;
        break;
    }
    return true;
}

bool CHttpRequest::failUnusable(int status)
{
    // Asks repeatsUnusableAnswer() and not isRepeatable(), as the send itself worked and just its
    // content was of no use. When no repeat follows, fail() reports.
    if (!m_bReported && m_nAttempt < m_nMaxAttempts && repeatsUnusableAnswer()) {
        m_bRepeatPending = true;
        return true;
    }
    return fail(status, true);
}

bool CHttpRequest::fail(int status, bool record)
{
    if (m_bReported)
        return true;
    // With m_nMaxAttempts at 3, failures of sends 1 and 2 set the repeat flag and the third one is
    // reported. A status of 200 is left out here, as failUnusable() decides about answers that
    // were read.
    if (status != STATUS_OK && m_nAttempt < m_nMaxAttempts && isRepeatable(status)) {
        m_bRepeatPending = true;
        return true;
    }
    // An empty body would leave the record without detail, so the status number stands in for it.
    if (record)
        recordBusinessError(status, m_replyText.isEmpty() ? QString::number(status) : recordedAnswer());
    return report([this, status] { reportFailure(status); });
}

bool CHttpRequest::report(const std::function<void()>& emitResult)
{
    // Everything of the call is done before its report.
    m_bReported = true;
    m_bRunning = false;
    flushHttpRecord();
    // Requested before the result is emitted, since this object may no longer exist afterwards.
    // The deletion itself waits for the event loop.
    deleteLater();
    return RequestRules::survives(this, emitResult);
}

void CHttpRequest::recordBusinessError(int status, const QString& detail)
{
    const QString code = businessErrorCode(status);
    // A class can return an empty code from businessErrorCode() to keep a failure out of the
    // monitor.
    if (code.isEmpty())
        return;
    m_errorRecord.errorCode = code;
    m_errorRecord.errorDetail = detail;
    CMonitorLogProxy::instance()->addBusinessError(m_errorRecord);
    m_errorRecord.clear();
}

bool CHttpRequest::expire()
{
    // True means that the object still lives, not that something was reported.
    if (m_bReported)
        return true;
    return report([this] {
        RequestRules::tellLoginExpired();
        emit signal_UserOverdue();
    });
}

void CHttpRequest::slot_timeout()
{
    if (!m_bRunning)
        return;
    // The server answered; the gate holds the answer behind others.
    if (m_httpSession.isHeldAtGate()) {
        // Restarts with the same interval, so the call stays open while its answer waits at the
        // gate.
        m_timer.start();
        return;
    }
    m_timer.stop();
    // There is no reply to measure, so the full time-out is recorded as the cost, for example
    // "10000".
    m_httpRecord.cost = m_httpRecord.length = QString::number(m_nTimeout);
    m_httpRecord.statusCode = QStringLiteral("0");
    m_httpRecord.errorCode = QStringLiteral("103");
    m_httpRecord.errorInfo = QStringLiteral("Http请求超时!");
    // Added directly: m_bRecordPending is set when a reply arrives, so flushHttpRecord() would
    // skip this record, and report() below adds no second one.
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();
    CLogManger::instance()->writeLog(4, QString::fromLatin1(metaObject()->className()),
                                     QStringLiteral("time-out of %1").arg(m_httpRecord.url));
    // Ended before the abort, so the aborted answer finds the call reported.
    m_bRunning = false;
    m_httpSession.abort();
    // isRepeatable() gets OWN_TIMEOUT (-1) here, while reportFailure() gets 0 as for a transport
    // failure; endedByTimeout() tells the two apart.
    if (!m_bReported && m_nAttempt < m_nMaxAttempts && isRepeatable(OWN_TIMEOUT)) {
        repeatLater();
        return;
    }
    if (!m_bReported) {
        m_bEndedByTimeout = true;
        // Goes to report() directly and not through fail(), so the time-out leaves an HTTP record
        // but no business-error record.
        if (!report([this] { reportFailure(0); }))
            return;
    }
    finish();
}

void CHttpRequest::slot_sessionOverdue()
{
    if (!m_bRunning)
        return;
    m_timer.stop();
    // After a false result the object is gone, and finish() must not run.
    if (expire())
        finish();
}

void CHttpRequest::repeatLater()
{
    // Counted before the call is queued, so attempt() already gives the new number inside
    // repeatCall(). If the object is deleted first, Qt drops the queued call.
    ++m_nAttempt;
    // Outside the reply's own signal, so the session is idle when the call goes out again.
    QMetaObject::invokeMethod(this, [this] { repeatCall(); }, Qt::QueuedConnection);
}

void CHttpRequest::finish()
{
    m_bRunning = false;
    // May follow the deleteLater() in report(); Qt still deletes the object just once.
    deleteLater();
}
