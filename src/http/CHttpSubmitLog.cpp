/*
 * Posts one log record as a form: the object sends once, waits for an answer or a time-out, and
 * deletes itself. The public submit methods choose the address and the content, and submit()
 * starts the session and a timer. answered() and both time-out slots go through end(), where the
 * first caller wins. The anonymous path also emits signal_logoutSubmitFinish, on an answer and on
 * a time-out alike, so whoever waits for it can go on. Create objects with new, since they delete
 * themselves.
 */
#include "http/CHttpSubmitLog.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/CHttpRequest.h"
#include "http/CHttpSession.h"
#include "http/CMonitorLogProxy.h"
#include "records/StyledJson.h"

#include <QDateTime>
#include <QHostInfo>
#include <QNetworkReply>
#include <QCoreApplication>
#include <QNetworkRequest>
#include <QThread>

#include <json/json.h>

#define SUBMIT_LOG(level) CLogManger::instance()->beginLine((level), "CHttpSubmitLog.cpp", __LINE__)

CHttpSubmitLog::CHttpSubmitLog(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_anonymousTimer.setSingleShot(true);
    // The logout waits on it: a coarse timer may fire a tenth early.
    m_anonymousTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CHttpSubmitLog::slot_ReplyTimeOut);
    connect(&m_anonymousTimer, &QTimer::timeout, this, &CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut);
    // Callers send a record and forget it: one still waiting when the program's loop ends goes
    // then, while the transport it uses is still there.
    QCoreApplication* application = QCoreApplication::instance();
    // Only on the application's own thread, because the slot deletes this object directly. The
    // session is a child and goes with it, and its destructor aborts the call.
    if (application && QThread::currentThread() == application->thread())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

QString CHttpSubmitLog::submitBody(int type, const QString& content)
{
    FormFields query;
    query.addQueryItem(QStringLiteral("type"), QString::number(type));
    query.addQueryItem(QStringLiteral("content"), content);
    return CHttpRequest::formBody(query);
}

QString CHttpSubmitLog::loginTypeJson(int loginType)
{
    Json::Value root(Json::objectValue);
    root["deviceType"] = "pc";
    root["deviceVersion"] = CommonFun::getSystemVersion().toStdString();
    root["deviceName"] = QHostInfo::localHostName().toStdString();
    root["appVersion"] = CommonFun::getVersion().toStdString();
    root["loginType"] = loginType;
    return StyledJson::write(root);
}

QString CHttpSubmitLog::logoutJson()
{
    Json::Value root(Json::objectValue);
    root["deviceType"] = "PC";
    root["deviceVersion"] = CommonFun::getSystemVersion().toStdString();
    root["deviceName"] = QHostInfo::localHostName().toStdString();
    root["appVersion"] = CommonFun::getVersion().toStdString();
    root["logoutUser"] = CommonFun::getUserId().toStdString();
    return StyledJson::write(root);
}

void CHttpSubmitLog::submitLog(int type, const QString& content)
{
    submit(QUrl(CUrlConfig::submitLogUrl()), type, content, false);
}

void CHttpSubmitLog::submitFileAuditLog(int type, const QString& content)
{
    submit(QUrl(CUrlConfig::submitLogUrl()), type, content, false);
}

void CHttpSubmitLog::submitLogAnonymous(int type, const QString& content)
{
    submit(QUrl(CUrlConfig::submitLogAnonymousUrl()), type, content, true);
}

void CHttpSubmitLog::submitLoginTypeLog(int loginType)
{
    // Values 1 to 3 go out as a record of type 2; a 0 or a 4 is logged and dropped.
    if (loginType < 1 || loginType > 3) {
        SUBMIT_LOG(3) << "Exit Fun submitLoginTypeLog Type:" << loginType << "\n";
        // Nobody holds on to the object: nothing sent, nothing to wait for.
        deleteLater();
        return;
    }
    submit(QUrl(CUrlConfig::submitLogUrl()), 2, loginTypeJson(loginType), false);
}

void CHttpSubmitLog::submit(const QUrl& url, int type, const QString& content, bool anonymous)
{
    // One record per object.
    if (m_pSubmitSession || m_bEnded)
        return;
    SUBMIT_LOG(2) << "Entry Fun submit type:" << type << " content:" << content << "\n";
    const QString body = submitBody(type, content);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Counts the UTF-8 bytes that CHttpSession::sendRequest() writes; a QString's own size counts
    // UTF-16 units, where an "é" is 1 instead of 2.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.toUtf8().size());
    if (CGlobalData* context = CGlobalData::instance())
        request = context->applyRequestCookies(request);

    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_httpRecord.beginTime = HttpMonitorRecord::currentTimeText();
    m_httpRecord.url = url.toString();

    // Queueing stays off in this session, so the record goes out without waiting for a slot.
    m_pSubmitSession = new CHttpSession(this);
    if (anonymous)
        connect(m_pSubmitSession, &CHttpSession::finished, this, &CHttpSubmitLog::slot_submitLogAnonymousFinish);
    else
        connect(m_pSubmitSession, &CHttpSession::finished, this, &CHttpSubmitLog::slot_submitLogFinish);
    if (anonymous) {
        // A slow connection must not cost the record its whole wait for an answer.
        connect(m_pSubmitSession, &CHttpSession::requestSent, this, [this] {
            // A late signal must not restart the timer that end() has stopped.
            if (!m_bEnded)
                m_anonymousTimer.start(ANONYMOUS_TIMEOUT_MS);
        });
    }
    m_pSubmitSession->post(request, body);
    // The anonymous record has two waits in turn: this one limits how long the body may take to
    // get out, then requestSent restarts the same timer for the answer.
    if (anonymous)
        m_anonymousTimer.start(ANONYMOUS_REACH_MS);
    else
        m_timer.start(TIMEOUT_MS);
}

// Returns true to the first caller only. An answer and a time-out can both arrive, and this keeps
// the end from being reported twice. deleteLater() leaves the object alive until control is back
// in the event loop.
bool CHttpSubmitLog::end()
{
    if (m_bEnded)
        return false;
    m_bEnded = true;
    m_timer.stop();
    m_anonymousTimer.stop();
    deleteLater();
    return true;
}

void CHttpSubmitLog::answered(QNetworkReply* pReply, const char* slotName, bool anonymous)
{
    if (!pReply)
        return;
    // Each answer is released here, even one that comes after the end; deletion is deferred, so it
    // can still be read below.
    pReply->deleteLater();
    if (m_bEnded)
        return;
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = pReply->isOpen() ? pReply->readAll() : QByteArray();
    const QString elapsed = QString::number(QDateTime::currentMSecsSinceEpoch() - m_startMs);
    m_httpRecord.cost = elapsed;
    m_httpRecord.length = elapsed;
    m_httpRecord.responseSize = QString::number(body.size());
    // No status means no HTTP response arrived, as after a failed connection; the text is then
    // empty, not "0".
    m_httpRecord.statusCode = status.isValid() ? QString::number(status.toInt()) : QString();
    SUBMIT_LOG(3) << "Entry Function CHttpSubmitLog::" << slotName << ".nStatusCode:"
                  << m_httpRecord.statusCode << " strResult:" << QString::fromUtf8(body) << "\n";
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();
    end();
    // Last: a receiver may delete this object.
    if (anonymous)
        emit signal_logoutSubmitFinish();
}

void CHttpSubmitLog::slot_submitLogFinish(QNetworkReply* pReply)
{
    answered(pReply, "slot_submitLogFinish", false);
}

void CHttpSubmitLog::slot_submitLogAnonymousFinish(QNetworkReply* pReply)
{
    answered(pReply, "slot_submitLogAnonymousFinish", true);
}

void CHttpSubmitLog::slot_ReplyTimeOut()
{
    SUBMIT_LOG(4) << "enter Function CHttpSubmitLog::slot_ReplyTimeOut." << "\n";
    // A time-out adds no record to CMonitorLogProxy; only answered() does. A session still in
    // flight is destroyed with this object, which aborts its call.
    end();
}

void CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut()
{
    // end() gives false once answered() has run, and that has already emitted the signal.
    if (end())
        emit signal_logoutSubmitFinish();
}
