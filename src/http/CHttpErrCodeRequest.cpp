/*
 * Carries one form post from its start to its single report. postForm records and sends the
 * request; the session then answers through slot_HttpRequestReplyFinish or slot_sessionOverdue,
 * and both end in finish, which m_bReported keeps from running twice. A reply is first copied,
 * logged and handed to the monitor, then judged in order: expired login, failed or unreadable
 * answer, and last the errCode text, which goes to the subclass in reportResult.
 */
#include "http/CHttpErrCodeRequest.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "constants/OutsideBounds.h"
#include "http/CHttpRequest.h"
#include "http/CMonitorLogProxy.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const char* const SUCCESS_CODE = "1001";

} // namespace

CHttpErrCodeRequest::CHttpErrCodeRequest(const QString& url, QObject* parent)
    : QObject(parent)
    , m_strUrl(url)
{
    connect(&m_httpSession, &CHttpSession::finished, this, &CHttpErrCodeRequest::slot_HttpRequestReplyFinish);
    connect(&m_httpSession, &CHttpSession::signal_UserOverdue, this, &CHttpErrCodeRequest::slot_sessionOverdue);
}

CHttpErrCodeRequest::~CHttpErrCodeRequest() = default;

void CHttpErrCodeRequest::postForm(const FormFields& items)
{
    // A second call is ignored, so the record and start time of the first stay intact.
    if (m_bStarted)
        return;
    m_bStarted = true;
    const QString body = CHttpRequest::formBody(items);
    QNetworkRequest request{QUrl(m_strUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));

    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_httpRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpRecord.url = m_strUrl;
    m_httpRecord.requestBody = body;
    CLogManger::instance()->writeLog(2, QString::fromLatin1(metaObject()->className()),
        QStringLiteral("RequestUrl: %1 RequestBody: %2").arg(m_strUrl, CHttpRequest::maskedBody(items)));
    m_httpSession.setTimeout(10000);
    m_httpSession.setAnswerReader(metaObject()->className());
    m_httpSession.post(request, body);
}

const QString& CHttpErrCodeRequest::replyText() const
{
    return m_replyText;
}

QString CHttpErrCodeRequest::recordedAnswer() const
{
    return m_replyText.left(OutsideBounds::kRecordedAnswerChars);
}

void CHttpErrCodeRequest::slot_HttpRequestReplyFinish(QNetworkReply* pReply)
{
    if (!pReply)
        return;
    // Scheduled before the check below, so a reply arriving after the report is released too.
    pReply->deleteLater();
    if (m_bReported)
        return;

    const RequestRules::ReplyFacts facts = RequestRules::read(pReply);
    // Kept before the report, since a subclass can read it through recordedAnswer inside
    // reportResult.
    m_replyText = facts.text;
    m_httpRecord.setAnswer(m_startMs, facts.status, facts.body.size(), facts.networkError, facts.errorText);
    CLogManger::instance()->writeLog(2, QString::fromLatin1(metaObject()->className()),
        QStringLiteral("result=%1, httpStatusCode=%2")
            .arg(HttpMonitorRecord::answerWithoutSecrets(m_replyText))
            .arg(facts.status));

    // Recorded here for good and bad answers alike, as the object may be gone once finish has run.
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();

    if (facts.status == STATUS_LOGIN_EXPIRED) {
        finish([this] {
            RequestRules::tellLoginExpired();
            emit signal_UserOverdue();
        });
        return;
    }
    const Json::Value* root = RequestRules::object(facts);
    if (facts.status != STATUS_OK || facts.failedInTransport() || !root) {
        finish([this] { reportResult(false, QString(), Json::Value()); });
        return;
    }
    AnswerCut cut(metaObject()->className());
    const QString errCode = cut.text(*root, "errCode", OutsideBounds::kServiceNameChars);
    // Capturing by reference works because finish runs the lambda before it returns. An errCode of
    // "-4" arrives as bSuccess false with the code kept.
    finish([&] { reportResult(errCode == QLatin1String(SUCCESS_CODE), errCode, *root); });
}

void CHttpErrCodeRequest::slot_sessionOverdue()
{
    if (m_bReported)
        return;
    finish([this] { emit signal_UserOverdue(); });
}

void CHttpErrCodeRequest::finish(const std::function<void()>& emitResult)
{
    // Released before the report: a receiver may delete this object inside its handler.
    m_bReported = true;
    // Only schedules the deletion, so the object still exists when emitResult starts.
    deleteLater();
    emitResult();
}
