/*
 * Posts forms for a reusable request object and lets just the newest call report. postForm() gives
 * up the call in flight, builds a fresh session and starts the object's own timer; the call then
 * ends in the finished slot, the login slot or the timer slot. These three share m_bRunning:
 * whichever ends the call clears it, and the others then return early. The helpers at the top mask
 * the operation code in logged forms and answers.
 */
#include "http/CHttpPlainRequest.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "http/CHttpRequest.h"
#include "http/CHttpSession.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"
#include "http/HttpMonitorRecord.h"
#include "records/ServiceJson.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>


namespace {

// The one-time operation code authorises a registration or a new password: it stays out
// of the log like the secrets the monitor record knows.
const QString OPERATION_CODE = QStringLiteral("operationCode");

QString loggedForm(const FormFields& items)
{
    // Works on a copy, so the form that postForm() sends keeps the real code; maskedBody() then
    // masks the names it knows itself.
    FormFields logged;
    for (const auto& item : items.queryItems())
        logged.addQueryItem(item.first, item.first == OPERATION_CODE ? QStringLiteral("******") : item.second);
    return CHttpRequest::maskedBody(logged);
}

QString loggedAnswer(const QString& body)
{
    // Group 1 keeps the name, colon and spacing: "operationCode": "ab12" is logged as
    // "operationCode": "******".
    static const QRegularExpression operationCode(QStringLiteral("(\"operationCode\"\\s*:\\s*)\"[^\"]*\""));
    QString text = HttpMonitorRecord::loggedAnswer(body);
    return text.replace(operationCode, QStringLiteral("\\1\"******\""));
}

QString userPrefix()
{
    return QStringLiteral("User: ") + CommonFun::getUserId();
}

} // namespace

CHttpPlainRequest::CHttpPlainRequest(int ownTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_nOwnTimeout(ownTimeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CHttpPlainRequest::slot_ReplyTimeOut);
}

CHttpPlainRequest::~CHttpPlainRequest() = default;

// Already false while a result is being reported, so a receiver may start the next call from
// inside its slot.
bool CHttpPlainRequest::isRunning() const
{
    return m_bRunning;
}

void CHttpPlainRequest::setTimeout(int nMilliseconds)
{
    // A negative value becomes 0, which starts no own timer. The next postForm() reads the value.
    m_nOwnTimeout = qMax(0, nMilliseconds);
}

void CHttpPlainRequest::postForm(const QString& url, const FormFields& items)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (CGlobalData* context = CGlobalData::instance())
        request = context->applyRequestCookies(request);
    const QString body = CHttpRequest::formBody(items);

    // A call still in flight is given up: only the newest answer counts.
    dropSession();
    m_bTimeout = false;
    m_bRunning = true;
    m_httpSession = new CHttpSession(this);
    connect(m_httpSession, &CHttpSession::finished, this, &CHttpPlainRequest::slot_OnRequestFinish);
    connect(m_httpSession, &CHttpSession::signal_UserOverdue, this, &CHttpPlainRequest::slot_sessionOverdue);
    m_httpSession->setAnswerReader(metaObject()->className());
    // The own time-out decides: the transport's, set past it, must not end the call first
    // (it counts the reading of a long answer too).
    if (m_nOwnTimeout > 0)
        m_httpSession->setTimeout(m_nOwnTimeout > INT_MAX / 2 ? INT_MAX : 2 * m_nOwnTimeout);
    m_httpSession->post(request, body);
    // With 10 000 ms here the transport got 20 000 ms. Above INT_MAX / 2 doubling would overflow
    // an int, so the transport then gets INT_MAX.
    if (m_nOwnTimeout > 0)
        m_timer.start(m_nOwnTimeout);

    const QString location = QString::fromLatin1(metaObject()->className());
    CLogManger::instance()->writeLog(3, location, userPrefix() + QStringLiteral(" RequestUrl: ") + url);
    CLogManger::instance()->writeLog(3, location,
                                     userPrefix() + QStringLiteral(" RequestBody: ") + loggedForm(items));
}

void CHttpPlainRequest::slot_OnRequestFinish(QNetworkReply* reply)
{
    if (!reply)
        return;
    // Released before the checks below, so a dropped answer does not leave its reply behind.
    reply->deleteLater();
    // The sender must be the current session: this keeps the answer of a replaced session from
    // ending the newer call.
    if (sender() != m_httpSession.data() || !m_bRunning || m_bTimeout)
        return;
    m_timer.stop();
    m_bRunning = false;

    const RequestRules::ReplyFacts facts = RequestRules::read(reply);
    CLogManger::instance()->writeLog(3, QString::fromLatin1(metaObject()->className()),
        userPrefix() + QStringLiteral(" Error: ") + QString::number(facts.networkError)
            + QStringLiteral(" ResponseBody: ") + loggedAnswer(facts.text));

    // Each branch ends with the one report: a receiver may delete this object.
    if (facts.status == STATUS_LOGIN_EXPIRED) {
        RequestRules::tellLoginExpired();
        emit signal_UserOverdue();
        return;
    }
    // Asked after the login status, because Qt also sets a network error for HTTP error statuses;
    // in the other order an expired login could end as a plain failure.
    if (facts.failedInTransport()) {
        reportFailure(facts.networkError);
        return;
    }
    const Json::Value* root = RequestRules::object(facts);
    if (!root || !readAnswer(*root))
        reportFailure(UNREADABLE_ANSWER);
}

bool CHttpPlainRequest::readCode(const Json::Value& root, int* code)
{
    return RequestRules::integerCode(root, code);
}

void CHttpPlainRequest::slot_ReplyTimeOut()
{
    if (!m_bRunning)
        return;
    // The server answered; the gate holds the answer behind others.
    if (m_httpSession && m_httpSession->isHeldAtGate()) {
        // start() without an argument reuses the interval of the running call, so the wait is
        // renewed by the full time-out as often as the answer is still held.
        m_timer.start();
        return;
    }
    // The call is marked as ended before anything else, and the log is written before
    // reportFailure(), after which this object may be gone.
    m_bTimeout = true;
    m_bRunning = false;
    m_timer.stop();
    dropSession();
    CLogManger::instance()->writeLog(4, QString::fromLatin1(metaObject()->className()),
                                     userPrefix() + QStringLiteral(" time-out"));
    reportFailure(QNetworkReply::TimeoutError);
}

void CHttpPlainRequest::slot_sessionOverdue()
{
    if (sender() != m_httpSession.data() || !m_bRunning)
        return;
    m_timer.stop();
    // Cleared before the signal, so a finished signal of the same session is ignored afterwards.
    m_bRunning = false;
    emit signal_UserOverdue();
}

void CHttpPlainRequest::dropSession()
{
    if (!m_httpSession)
        return;
    // Disconnected first, so that abort() cannot bring a finished signal back into this object.
    disconnect(m_httpSession, nullptr, this, nullptr);
    m_httpSession->abort();
    // Deleted later and not at once: a receiver may call postForm() while this very session is
    // still emitting its signal.
    m_httpSession->deleteLater();
    m_httpSession = nullptr;
}
