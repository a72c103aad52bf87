/*
 * Sends a single GET for a link without following redirects, then reports the address in the
 * answer's Location header, or the link itself when there is none. A finished reply and a timeout
 * both end in the same finish slot, which passes the reply through CAnswerReader to answered(),
 * where the outcome is recorded, judged and signalled. m_reply bars a second request while the
 * first is running, and m_bDone bars it afterwards. Both outcomes call deleteLater(), so the
 * object must live on the heap and receivers must be connected before the answer arrives.
 */
#include "http/CHttpGetThirdPartyRealLink.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CMonitorLogProxy.h"
#include "http/HttpShared.h"
#include "http/RequestRules.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// Adding a kind here widens the set of hosts that are sent the login cookies; isIdentityHost()
// also requires https and a service host.
const char* const kIdentityKinds[] = {"passport", "passport-front", "mobile-passport", "sso", "sso-redirect"};
// Web applications that the service's login redirects lead to, beside its own hosts.
const char* const kTargetKinds[] = {"mail", "work-console", "cs-platform", "oa", "ued-tool"};
const int ENVIRONMENTS = 3;

// Matches the URL against each kind in environments 0 to 2, not just the one in use. N is deduced
// from the table, so a longer table needs no other change.
template <size_t N>
bool isHostOfKinds(const QUrl& url, const char* const (&kinds)[N])
{
    const QString origin = CServiceHosts::originKey(url);
    // Without this exit, an empty key could equal the empty key of a configured host and count as
    // a match.
    if (origin.isEmpty())
        return false;
    for (const char* kind : kinds)
        for (int environment = 0; environment < ENVIRONMENTS; ++environment) {
            const QString host = CUrlConfig::hostOfKind(QLatin1String(kind), environment);
            if (!host.isEmpty() && CServiceHosts::originKey(host) == origin)
                return true;
        }
    return false;
}

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void writeLog(const QString& text)
{
    CLogManger::instance()->writeLog(2, QStringLiteral("HttpGetThirdPartyRealLink"), text);
}

} // namespace

CHttpGetThirdPartyRealLink::CHttpGetThirdPartyRealLink(QObject* parent)
    : QObject(parent), m_networkManager(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CHttpGetThirdPartyRealLink::slot_ReplyTimeOut);
}

// abort() emits finished, so the reply is disconnected first; otherwise the finish slot would run
// on an object being destroyed.
CHttpGetThirdPartyRealLink::~CHttpGetThirdPartyRealLink()
{
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

// Zero and negative values leave the current limit in place. The value is read when the request
// starts, so a later call has no effect.
void CHttpGetThirdPartyRealLink::setTimeout(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_nTimeout = nMilliseconds;
}

bool CHttpGetThirdPartyRealLink::isIdentityHost(const QUrl& url)
{
    return isHttps(url) && CServiceHosts::isServiceHost(url) && isHostOfKinds(url, kIdentityKinds);
}

bool CHttpGetThirdPartyRealLink::isAllowedTarget(const QUrl& url)
{
    return isHttps(url) && (CServiceHosts::isServiceHost(url) || isHostOfKinds(url, kTargetKinds));
}

void CHttpGetThirdPartyRealLink::getThirdPartyRealLink(QString strUrl, bool bIsInnerBrower)
{
    // A repeated call is dropped without a signal.
    if (m_reply || m_bDone)
        return;
    const QUrl url(strUrl, QUrl::TolerantMode);
    const QString shownUrl = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    writeLog(QStringLiteral("GetThirdPartyRealLink oldUrl=") + shownUrl);
    m_strOldUrl = strUrl;
    m_bIsInnerBrower = bIsInnerBrower;

    QNetworkRequest request(url);
    // With redirects left to the caller, a 302 arrives as the final answer and its Location can be
    // checked before anyone opens it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    CPassportLoginServer* server = passport();
    // Links to other hosts are still requested, but without these cookies.
    if (server && isIdentityHost(url)) {
        const QList<QNetworkCookie> cookies{
            QNetworkCookie(CommonFun::getTgcCookieName().toLatin1(), server->getTGC().toUtf8()),
            QNetworkCookie(CommonFun::getRememberCookieName().toUtf8(), server->getIdsR().toUtf8())};
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }

    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_httpMonitorRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpMonitorRecord.url = shownUrl;

    m_reply = CAnswerReader::get(m_networkManager, request);
    connect(m_reply.data(), &QNetworkReply::finished, this,
            &CHttpGetThirdPartyRealLink::slot_GetThirdPartyRealLinkFinish);
    m_timer.start(m_nTimeout);
}

// Reports nothing itself: abort() emits finished, and the finish slot carries the failure on.
void CHttpGetThirdPartyRealLink::slot_ReplyTimeOut()
{
    writeLog(QStringLiteral("Request Time Out!"));
    m_timer.stop();
    // The aborted reply finishes without a status: a failure.
    if (m_reply)
        m_reply->abort();
}

void CHttpGetThirdPartyRealLink::slot_GetThirdPartyRealLinkFinish()
{
    m_timer.stop();
    QNetworkReply* reply = m_reply;
    // From here the reply belongs to CAnswerReader, so neither the destructor nor a late timeout
    // may abort it.
    m_reply = nullptr;
    if (!reply || m_bDone)
        return;
    m_bDone = true;
    // Read within the limit and inflated off the GUI thread.
    CAnswerReader::answerAndRelease(reply, this, [this](CAnswerReply* answer) {
        const std::unique_ptr<CAnswerReply> owned(answer);
        answered(*answer);
    });
}

void CHttpGetThirdPartyRealLink::answered(const CAnswerReply& answer)
{
    const int status = answer.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray rawLocation = answer.rawHeader("Location");
    // A relative Location is resolved against the answering address: "/home" received from
    // "/login/start" becomes "/home" on the same host. A missing header gives an empty URL, which
    // later means no redirect.
    const QUrl location = rawLocation.isEmpty() ? QUrl() : answer.url().resolved(QUrl::fromEncoded(rawLocation));
    const qint64 bodySize = answer.body().size();
    // Refused, or cut by the time-out after its headers.
    const bool whole = !answer.isRefused() && answer.error() != QNetworkReply::OperationCanceledError;

    const QString elapsed = QString::number(QDateTime::currentMSecsSinceEpoch() - m_requestStartMs);
    m_httpMonitorRecord.cost = elapsed;
    m_httpMonitorRecord.length = elapsed;
    m_httpMonitorRecord.responseSize = QString::number(bodySize);
    m_httpMonitorRecord.statusCode = QString::number(status);
    // An HTTP error that arrived whole, such as 404, is recorded by its status code alone; the
    // error fields are for answers with no status, refused or cut off.
    if (answer.error() != QNetworkReply::NoError && (status == 0 || !whole)) {
        m_httpMonitorRecord.errorCode = QString::number(answer.error());
        m_httpMonitorRecord.errorInfo = answer.errorString();
    }
    CMonitorLogProxy::instance()->addHttpRecord(m_httpMonitorRecord);
    m_httpMonitorRecord.clearResult();
    writeLog(QStringLiteral("slot_GetThirdPartyRealLinkFinish(),httpStatusCode=%1, location=%2")
                 .arg(status)
                 .arg(location.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));

    // Tested before the general check for 400 and above, which would also catch 480 and skip
    // UserOverdue().
    if (status == 480) {
        if (CPassportLoginServer* server = passport())
            server->UserOverdue();
        fail();
        return;
    }
    // No whole answer, or the server could not serve the link: the link stays as it was.
    if (status == 0 || status >= 400 || !whole) {
        fail();
        return;
    }
    // A whole answer below 400 without a Location, such as a plain 200, succeeds with the link as
    // it was given.
    QString realLink = m_strOldUrl;
    if (!location.isEmpty()) {
        if (!isAllowedTarget(location)) {
            writeLog(QStringLiteral("redirect target refused: ") + location.toString(QUrl::RemoveQuery));
            fail();
            return;
        }
        realLink = location.toString(QUrl::FullyEncoded);
    }
    // Released before the report; the second form only while the object outlived the first.
    deleteLater();
    const bool inner = m_bIsInnerBrower;
    if (RequestRules::survives(this, [&] { emit signal_GetThirdPartyRealLinkFinish(true, realLink); }))
        emit signal_GetThirdPartyRealLinkFinish(true, realLink, inner);
}

// Failure goes out only through the two-argument signal, carrying the original link; the
// three-argument form is emitted on success alone.
void CHttpGetThirdPartyRealLink::fail()
{
    deleteLater();
    emit signal_GetThirdPartyRealLinkFinish(false, m_strOldUrl);
}
