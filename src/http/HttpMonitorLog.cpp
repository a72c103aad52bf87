#include "http/HttpMonitorLog.h"

#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

QNetworkAccessManager* s_manager = nullptr;

void releaseManager()
{
    delete s_manager;
    s_manager = nullptr;
}

// One manager for every upload: one made and ended per upload started and joined a network
// thread each time, on the GUI thread, which held a store's drain back.
QNetworkAccessManager* uploadManager()
{
    if (!s_manager) {
        s_manager = new QNetworkAccessManager;
        qAddPostRoutine(&releaseManager);
    }
    return s_manager;
}

} // namespace

HttpMonitorLog::HttpMonitorLog(QObject* parent)
    : QObject(parent), m_manager(uploadManager()), m_timer(new QTimer(this))
{
    // An upload still under way when the manager goes at exit goes with it.
    if (!parent && m_manager->thread() == thread())
        setParent(m_manager);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HttpMonitorLog::slot_uploadTimeout);
}

void HttpMonitorLog::setTimeout(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_nTimeout = nMilliseconds;
}

void HttpMonitorLog::upload(const QString& url, const QString& body, const QString& sign, bool async)
{
    m_sign = sign;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A connection of its own, as before the manager was shared: a kept one sends the body
    // of the next upload behind an acknowledgement the beacon may hold back for 40 ms.
    request.setRawHeader("Connection", "close");
    // The manager is shared: its cookie jar is neither read nor written.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    if (m_manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        m_manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
QT_WARNING_POP
    // Bodies are percent-encoded; UTF-8 keeps any other text intact.
    m_reply = CAnswerReader::post(m_manager, request, body.toUtf8());
    connect(m_reply, &QNetworkReply::finished, this, &HttpMonitorLog::slot_uploadFinished);
    m_timer->start(m_nTimeout);
    if (async)
        return;
    QEventLoop loop;
    connect(this, &HttpMonitorLog::signal_uploadFinished, &loop, &QEventLoop::quit);
    // The result may already be in when the loop would start.
    if (!m_reported)
        loop.exec();
}

void HttpMonitorLog::slot_uploadFinished()
{
    if (!m_reply)
        return;
    m_timer->stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Read within the limit and inflated off the GUI thread; an upload that goes first (at
    // exit, with the manager) takes its reply along.
    CAnswerReader::answerAndRelease(reply, this, [this](CAnswerReply* answer) {
        const std::unique_ptr<CAnswerReply> read(answer);
        const int status = read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        report(read->error() == QNetworkReply::NoError && status == 200);
    });
}

void HttpMonitorLog::slot_uploadTimeout()
{
    m_timer->stop();
    // No late answer after the failure is reported.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    report(false);
}

void HttpMonitorLog::report(bool bSuccess)
{
    if (m_reported)
        return;
    m_reported = true;
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Released before the report: a receiver may delete this object.
    deleteLater();
    emit signal_uploadFinished(bSuccess, m_sign);
}
