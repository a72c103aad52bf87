/*
 * Sends a session's HTTP call over a shared pool of network managers and delivers the answer once
 * redirects, login cookies and parsing are dealt with. get(), post() and postWithRedirectRaw()
 * store the request, and sendRequest() puts it on the wire, at once or, for a parked post, when
 * resumeParked() reaches it. replyFinished() then reports an expired login, sends the next hop or
 * passes the reply to finishRequest(), whose callback emits the parsed answer. The static lists
 * and the pool are shared by all sessions without a lock, so they must stay on one thread.
 */
#include "http/CHttpSession.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"
#include "http/AnswerGate.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CLoginCookieJar.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#define SESSION_LOG CLogManger::instance()->beginLine(2, "HttpSession", __LINE__)

namespace {

const int POOL_SIZE = 5;

// Queries may carry tickets and signatures: logs get the address without them.
QString loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Fills in the port a URL leaves out, so sameOrigin() treats an https URL without a port and one
// that names 443 as equal.
int defaultPort(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Only the identity and IM-centre servers may change the login values held for the user.
bool isLoginCookieSource(const QUrl& url)
{
    if (!CServiceHosts::isServiceHost(url))
        return false;
    for (const QString& endpoint : {CUrlConfig::loginUrl(), CUrlConfig::oauthAuthorizeUrl(),
                                    CUrlConfig::centerAuthUrl()}) {
        if (sameOrigin(url, QUrl(endpoint)))
            return true;
    }
    return false;
}

CPassportLoginServer* passportLoginServer()
{
    CGlobalData* context = CGlobalData::instance();
    return context ? context->getPassportLoginServer() : nullptr;
}

} // namespace

QList<QNetworkAccessManager*> CHttpSession::s_listManagers;
QNetworkCookieJar* CHttpSession::s_pCookieJar = nullptr;
int CHttpSession::s_nManagerIndex = 0;
// A session is in at most one of these four lists, and m_bInRunList or m_bInCacheList mirrors
// that. The lists hold bare pointers, so the destructor must take the session out.
QList<CHttpSession*> CHttpSession::s_listRunningVideo;
QList<CHttpSession*> CHttpSession::s_listRunning;
QList<CHttpSession*> CHttpSession::s_listCacheVideo;
QList<CHttpSession*> CHttpSession::s_listCache;
// Compared with s_listRunning alone, where video transfers are not counted: 20 ordinary queued
// calls can run beside 6 video transfers.
int CHttpSession::s_nMaxRunning = 20;
bool CHttpSession::s_bHoldCalls = false;

CHttpSession::CHttpSession(QObject* parent) : QObject(parent)
{
    // One shot: a time-out ends its call once.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CHttpSession::slot_timeout);
}

CHttpSession::~CHttpSession()
{
    m_timer.stop();
    if (m_pReply) {
        QNetworkReply* reply = m_pReply;
        m_pReply = nullptr;
        // abort() emits finished at once; the connection is cut first so that replyFinished() does
        // not run on an object being destroyed.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    dropGated();
    leaveCacheList();
    releaseSlot();
}

// The default accepts each target. followRedirect() asks only after its own hop and host checks
// have passed, so an override can narrow the choice but not widen it.
bool CHttpSession::allowRedirect(const QString& strUrl)
{
    Q_UNUSED(strUrl);
    return true;
}

void CHttpSession::get(const QNetworkRequest& request)
{
    SESSION_LOG << "CHttpSession::get().url=" << loggable(request.url()) << "\n";
    m_request = request;
    m_rawHeaders.clear();
    m_bPost = false;
    m_strBody.clear();
    m_nRedirects = 0;
    // Sent at once; a call still waiting for a slot no longer waits.
    leaveCacheList();
    sendRequest(m_request, false, m_strBody, nullptr);
}

void CHttpSession::post(const QNetworkRequest& request, const QString& strBody)
{
    SESSION_LOG << "CHttpSession::post().url=" << loggable(request.url()) << "\n";
    m_request = request;
    m_rawHeaders.clear();
    m_strBody = strBody;
    m_bPost = true;
    m_nRedirects = 0;
    if (m_bQueueEnabled && m_bInCacheList)
        return; // still waiting: it goes out with the new request when its turn comes
    leaveCacheList();
    // Only a queued call that holds no slot goes on to startCall(); taking a second slot would
    // list the session twice.
    if (!m_bQueueEnabled || m_bInRunList) {
        // A re-sent running call keeps its slot.
        sendRequest(m_request, true, m_strBody, nullptr);
        return;
    }
    startCall(m_request, m_strBody);
}

void CHttpSession::postWithRedirectRaw(const QNetworkRequest& request, const QString& strBody,
                                       const RawHeaders* pRawHeaders)
{
    SESSION_LOG << "CHttpSession::postWithRedirectRaw url " << loggable(request.url()) << "\n";
    m_request = request;
    m_strBody = strBody;
    // Copied, so the caller's map need not outlive the call. The first send below goes out without
    // these headers; followRedirect() adds them when the call returns to its own address.
    m_rawHeaders = pRawHeaders ? *pRawHeaders : RawHeaders();
    m_bPost = true;
    m_nRedirects = 0;
    leaveCacheList();
    sendRequest(m_request, true, m_strBody, nullptr);
}

// Ends a call in flight or at the gate. In flight, the reply's abort() emits finished,
// replyFinished() runs inside it and finishRequest() moves the reply to m_pGated; the code below
// then finds it there, just like an answer that was already being parsed.
void CHttpSession::abort()
{
    SESSION_LOG << "Http request abort" << "\n";
    m_timer.stop();
    if (m_pReply)
        m_pReply->abort();
    if (!m_pGated)
        return;
    // Ends as an aborted reply would, at once; its answer is not waited for.
    QNetworkReply* reply = m_pGated;
    m_pGated = nullptr;
    // Outdates the parse still running: its callback in finishRequest() sees another number and
    // deletes its answer, so finished is not emitted twice.
    ++m_nSend;
    auto* answer = new CAnswerReply(reply, QByteArray(), this);
    reply->deleteLater();
    // A reply aborted in flight carries its own error; a whole one is cut off here.
    if (answer->error() == QNetworkReply::NoError)
        answer->refuse(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    emit finished(answer);
}

void CHttpSession::setTimeout(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_nTimeout = nMilliseconds;
}

void CHttpSession::setQueueEnabled(bool bEnabled)
{
    m_bQueueEnabled = bEnabled;
}

void CHttpSession::setAnswerLimit(qint64 nBytes)
{
    if (nBytes > 0)
        m_nAnswerLimit = nBytes;
}

qint64 CHttpSession::answerLimit() const
{
    return m_nAnswerLimit;
}

bool CHttpSession::isTimedOut() const
{
    return m_bTimedOut;
}

bool CHttpSession::isInRunList() const
{
    return m_bInRunList;
}

bool CHttpSession::isInCacheList() const
{
    return m_bInCacheList;
}

void CHttpSession::setResourceType(short nResourceType)
{
    m_nResourceType = nResourceType;
}

short CHttpSession::getResourceType() const
{
    return m_nResourceType;
}

void CHttpSession::setProxyForAll(const QNetworkProxy& proxy)
{
    for (QNetworkAccessManager* manager : qAsConst(s_listManagers))
        manager->setProxy(proxy);
}

QNetworkAccessManager* CHttpSession::poolManager()
{
    return nextNetworkAccessManager();
}

QList<QNetworkAccessManager*> CHttpSession::poolManagers()
{
    if (s_listManagers.isEmpty())
        nextNetworkAccessManager();
    return s_listManagers;
}

void CHttpSession::holdCalls(bool bHold)
{
    s_bHoldCalls = bHold;
}

int CHttpSession::runningCount()
{
    return s_listRunning.size() + s_listRunningVideo.size();
}

int CHttpSession::parkedCount()
{
    return s_listCache.size() + s_listCacheVideo.size();
}

QNetworkAccessManager* CHttpSession::nextNetworkAccessManager()
{
    if (s_listManagers.isEmpty()) {
        // The pool lives as long as the application object.
        qAddPostRoutine(&CHttpSession::releasePool);
        s_pCookieJar = new CLoginCookieJar;
        for (int i = 0; i < POOL_SIZE; ++i) {
            auto* manager = new QNetworkAccessManager;
            manager->setCookieJar(s_pCookieJar);
            // The managers share the jar; none of them may delete it.
            s_pCookieJar->setParent(nullptr);
            s_listManagers.append(manager);
        }
    }
    // The index moves on before use: starting from 0, callers get managers 1, 2, 3, 4, then 0
    // again.
    s_nManagerIndex = s_nManagerIndex < POOL_SIZE - 1 ? s_nManagerIndex + 1 : 0;
    QNetworkAccessManager* manager = s_listManagers.at(s_nManagerIndex);
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    if (manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
QT_WARNING_POP
    return manager;
}

// Runs when the application object is destroyed. The managers go first because they point to the
// jar, which has no parent and so is deleted by hand.
void CHttpSession::releasePool()
{
    qDeleteAll(s_listManagers);
    s_listManagers.clear();
    delete s_pCookieJar;
    s_pCookieJar = nullptr;
    s_nManagerIndex = 0;
}

bool CHttpSession::isVideo() const
{
    return m_nResourceType == VIDEO_RESOURCE_TYPE;
}

void CHttpSession::startCall(const QNetworkRequest& request, const QString& strBody)
{
    // A video transfer must fit both caps, an ordinary call only the general one. With 6 transfers
    // and 3 ordinary calls running, a seventh transfer is parked while a fourth ordinary call
    // starts.
    const bool parked = (isVideo() && s_listRunningVideo.size() >= MAX_RUNNING_VIDEO)
                        || s_listRunning.size() >= s_nMaxRunning;
    if (parked) {
        // The request is already in m_request and m_strBody, from which resumeParked() sends it.
        // Its time-out starts only with sendRequest().
        addToCacheList();
        return;
    }
    addToRunList();
    sendRequest(request, true, strBody, nullptr);
}

void CHttpSession::addToCacheList()
{
    SESSION_LOG << "add cache list" << "\n";
    m_bInCacheList = true;
    (isVideo() ? s_listCacheVideo : s_listCache).append(this);
    SESSION_LOG << "current cache list size = " << s_listCache.size()
                << " , videoMsg cache list size = " << s_listCacheVideo.size() << "\n";
}

void CHttpSession::addToRunList()
{
    m_bInRunList = true;
    (isVideo() ? s_listRunningVideo : s_listRunning).append(this);
}

void CHttpSession::leaveCacheList()
{
    if (!m_bInCacheList)
        return;
    // Both lists are searched because setResourceType() may have changed the type since the
    // session joined one of them.
    s_listCacheVideo.removeAll(this);
    s_listCache.removeAll(this);
    m_bInCacheList = false;
}

void CHttpSession::releaseSlot()
{
    if (!m_bInRunList)
        return;
    s_listRunningVideo.removeAll(this);
    s_listRunning.removeAll(this);
    m_bInRunList = false;
    resumeParked();
}

// Refills free slots, ordinary calls first. When one of 20 ordinary calls ends, a parked ordinary
// call brings the count back to 20, so a parked video transfer waits on even if none of its 6
// places is taken.
void CHttpSession::resumeParked()
{
    const auto startWhile = [](QList<CHttpSession*>& parked, auto hasRoom) {
        while (!parked.isEmpty() && hasRoom()) {
            CHttpSession* next = parked.takeFirst();
            next->m_bInCacheList = false;
            // Listed before it is sent: hasRoom() reads the list sizes, and the loop relies on
            // this growth to stop.
            next->addToRunList();
            next->sendRequest(next->m_request, true, next->m_strBody, nullptr);
        }
    };
    // Oldest first; a waiting video transfer goes as soon as both of its caps allow it,
    // whichever kind of call freed the slot.
    startWhile(s_listCache, [] { return s_listRunning.size() < s_nMaxRunning; });
    startWhile(s_listCacheVideo, [] {
        return s_listRunningVideo.size() < MAX_RUNNING_VIDEO && s_listRunning.size() < s_nMaxRunning;
    });
}

// Copies the login values held by the passport object into the shared jar before each send, so a
// value changed since the last call is the one that travels.
void CHttpSession::putLoginCookies()
{
    CPassportLoginServer* passport = passportLoginServer();
    if (!passport)
        return;
    QList<QNetworkCookie> cookies;
    const auto add = [&cookies](const QString& name, const QString& value) {
        if (value.isEmpty())
            return;
        QNetworkCookie cookie(name.toLatin1(), value.toLatin1());
        cookie.setSecure(true);
        cookies.append(cookie);
    };
    add(QStringLiteral("imAuthId"), passport->getAuthId());
    add(CommonFun::getTgcCookieName(), passport->getTGC());
    add(CommonFun::getRememberCookieName(), passport->getIdsR());
    if (cookies.isEmpty())
        return;
    nextNetworkAccessManager()->cookieJar()->setCookiesFromUrl(cookies, QUrl(CUrlConfig::loginUrl()));
}

void CHttpSession::dropReply()
{
    if (!m_pReply)
        return;
    disconnect(m_pReply, nullptr, this, nullptr);
    m_pReply->deleteLater();
    m_pReply = nullptr;
}

// First sends, parked calls and redirect hops all go out here. It works on a copy, so m_request
// keeps its original headers for a later hop, and it first drops whatever reply or answer the
// session still had.
void CHttpSession::sendRequest(const QNetworkRequest& request, bool bPost, const QString& strBody,
                               const RawHeaders* pRawHeaders)
{
    QNetworkRequest outgoing = request;
    if (pRawHeaders) {
        for (auto it = pRawHeaders->constBegin(); it != pRawHeaders->constEnd(); ++it)
            outgoing.setRawHeader(it.key(), it.value());
    }
    // Redirects are ours to judge, and peers are always verified.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (outgoing.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = outgoing.sslConfiguration();
        // AutoVerifyPeer is left alone because it verifies the server on client connections; only
        // the two modes that let a bad certificate pass are raised.
        if (tls.peerVerifyMode() == QSslSocket::VerifyNone || tls.peerVerifyMode() == QSslSocket::QueryPeer) {
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            outgoing.setSslConfiguration(tls);
        }
    }

    dropReply();
    dropGated();
    // Held calls stop after the clean-up: nothing is sent and no time-out starts, so finished does
    // not follow.
    if (s_bHoldCalls)
        return;
    putLoginCookies();

    QNetworkAccessManager* manager = nextNetworkAccessManager();
    m_pReply = bPost ? CAnswerReader::post(manager, outgoing, strBody.toUtf8(), m_nAnswerLimit)
                     : CAnswerReader::get(manager, outgoing, m_nAnswerLimit);
    connect(m_pReply, &QNetworkReply::finished, this, &CHttpSession::replyFinished);
    connect(m_pReply, &QNetworkReply::sslErrors, this, &CHttpSession::slot_sslErrors);
    if (bPost) {
        connect(m_pReply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (total > 0 && sent == total)
                emit requestSent();
        });
    }
    // Each hop is a fresh wait with the full m_nTimeout: at the default 10000 ms, a call with two
    // redirects makes three sends and may take about 30 seconds, time at the gate not included.
    m_bTimedOut = false;
    m_bFinished = false;
    m_timer.start(m_nTimeout);
}

// Moves login values that a reply has set from the jar into the passport object, the reverse of
// putLoginCookies().
void CHttpSession::copyLoginCookiesBack(const QUrl& url)
{
    if (!isLoginCookieSource(url))
        return;
    CPassportLoginServer* passport = passportLoginServer();
    if (!passport)
        return;
    const QByteArray rememberName = CommonFun::getRememberCookieName().toLatin1();
    const QByteArray ticketName = CommonFun::getTgcCookieName().toLatin1();
    const QList<QNetworkCookie> cookies = nextNetworkAccessManager()->cookieJar()->cookiesForUrl(url);
    for (const QNetworkCookie& cookie : cookies) {
        const QString value = QString::fromLatin1(cookie.value());
        if (cookie.name() == "imAuthId")
            passport->setAuthId(value);
        else if (cookie.name() == rememberName)
            passport->setIdsR(value);
        else if (cookie.name() == ticketName)
            passport->setTGC(value);
    }
}

// Returns true when a new hop has been sent, and false when the reply in hand must go to
// finishRequest() as the result. 307 and 308 are not followed.
bool CHttpSession::followRedirect(QNetworkReply* pReply, int nStatus)
{
    if (nStatus != 301 && nStatus != 302 && nStatus != 303)
        return false;
    const QUrl location = pReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty())
        return false;
    const QUrl target = pReply->url().resolved(location);
    // Five hops pass with the counter at 0 to 4; a sixth redirect finds 5 and is handed out as the
    // answer.
    if (m_nRedirects >= MAX_REDIRECTS) {
        SESSION_LOG << "HttpSession::replyFinished too many redirects, stop at " << loggable(target) << "\n";
        return false;
    }
    if (!CServiceHosts::isServiceHost(target)) {
        SESSION_LOG << "HttpSession::replyFinished redirect refused " << loggable(target) << "\n";
        return false;
    }
    if (!allowRedirect(target.toString()))
        return false;

    SESSION_LOG << "HttpSession::replyFinished redirect url " << loggable(target) << "\n";
    ++m_nRedirects;
    const QUrl own = m_request.url();
    if (sameOrigin(target, own) && target.path() == own.path()) {
        // Back to where the call started (the login service has set its cookies): the
        // call itself goes again, with its own method, body and headers.
        sendRequest(m_request, m_bPost, m_strBody, &m_rawHeaders);
        return true;
    }
    const bool wasPost = pReply->operation() == QNetworkAccessManager::PostOperation;
    // A POST stays a POST, with its body, after a 301 only; 302 and 303 turn it into a GET without
    // one.
    const bool post = wasPost && nStatus == 301;
    QNetworkRequest next(target);
    next.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    next.setSslConfiguration(m_request.sslConfiguration());
    sendRequest(next, post, post ? m_strBody : QString(), nullptr);
    return true;
}

// Settles a finished reply as an expired login, a further hop or the result. m_bFinished lets one
// run through per send. The slot is kept across hops and given up only when the call ends.
void CHttpSession::replyFinished()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_timer.stop();
    QNetworkReply* reply = m_pReply;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);

    const QByteArray loginFlag = reply->rawHeader(CommonFun::getLoginFlagHeaderName().toLatin1());
    if (loginFlag == "true") {
        SESSION_LOG << "HttpSession::replyFinished cookie expires, url is " << loggable(m_request.url()) << "\n";
        m_pReply = nullptr;
        reply->deleteLater();
        // Freed before the signals, because after them this object may no longer exist.
        releaseSlot();
        // A listener may destroy this session.
        const QPointer<CHttpSession> self(this);
        if (CPassportLoginServer* passport = passportLoginServer())
            emit passport->signal_UserOverdue();
        if (self)
            emit signal_UserOverdue();
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Must come before the redirect is followed: sendRequest() calls putLoginCookies(), which
    // would otherwise write the older values over cookies this reply has just set.
    copyLoginCookiesBack(reply->url());
    if (followRedirect(reply, status))
        return;
    if (status != 302)
        SESSION_LOG << "HttpSession::replyFinished status " << status << ", " << loggable(m_request.url()) << "\n";
    finishRequest();
}

void CHttpSession::finishRequest()
{
    // The slot covers the network part only, so the next parked call can start while this answer
    // is parsed.
    releaseSlot();
    QNetworkReply* reply = m_pReply;
    m_pReply = nullptr;
    m_pGated = reply;
    // Marks which send this answer belongs to. If m_nSend is 7 now and a new send raises it to 8,
    // the callback still holds 7 and discards its answer.
    const quint64 send = m_nSend;
    // Read, inflated and parsed off the GUI thread; the reply stays until its answer is made.
    CAnswerReader::answerLater(reply, this, [this, reply, send](CAnswerReply* answer) {
        if (send != m_nSend || m_pGated != reply) {
            delete answer;
            return;
        }
        // Cleared before finished is emitted, so a listener that sends again or calls abort() does
        // not meet the old reply.
        m_pGated = nullptr;
        reply->deleteLater();
        const AnswerGate::DocumentPtr& document = answer->document();
        if (answer->isRefused())
            SESSION_LOG << "HttpSession answer refused: " << answer->errorString() << ", " << loggable(m_request.url()) << "\n";
        else if (document && document->verdict != ServiceJson::Parsed::Ok && document->verdict != ServiceJson::Parsed::Broken)
            SESSION_LOG << "HttpSession answer refused: " << document->shape.values << " values or more, depth "
                        << document->shape.depth << ", " << loggable(m_request.url()) << "\n";
        else if (document && (document->textsCut > 0 || document->elementsCut > 0))
            SESSION_LOG << "HttpSession answer cut to its bounds: " << document->textsCut << " texts, "
                        << document->elementsCut << " elements, " << loggable(m_request.url()) << "\n";
        emit finished(answer);
    }, m_pAnswerFields);
}

void CHttpSession::setAnswerReader(const char* reader)
{
    m_pAnswerFields = AnswerGate::fieldsOf(reader);
}

void CHttpSession::dropGated()
{
    ++m_nSend;
    if (!m_pGated)
        return;
    m_pGated->deleteLater();
    m_pGated = nullptr;
}

bool CHttpSession::isHeldAtGate() const
{
    return m_pGated || (m_pReply && CAnswerReader::waitsForRoom(m_pReply));
}

void CHttpSession::slot_timeout()
{
    if (m_bFinished)
        return;
    if (isHeldAtGate()) {
        m_timer.start(m_nTimeout);
        return;
    }
    // Set before abort(), which emits finished inside the call, so that listeners already read
    // isTimedOut() as true.
    m_bTimedOut = true;
    abort();
}

void CHttpSession::slot_sslErrors(const QList<QSslError>& listError)
{
    // Logged only: the handshake fails and the reply ends with its error.
    for (const QSslError& error : listError)
        SESSION_LOG << "ssl error=" << error.errorString() << "\n";
}
