#include "mainwindow/CMainWindowNew.h"

#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"
#include "http/CAnswerReader.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace {

const int kMaxRedirects = 10;

// Queries may carry tickets: logs get the address without them.
QString loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

QNetworkCookie cookie(const QString& name, const QString& value)
{
    QNetworkCookie made(name.toLatin1(), value.toLatin1());
    made.setSecure(true);
    return made;
}

} // namespace

void CMainWindowNew::enqueueDownload(const QString& url, const QString& fileName)
{
    const int key = m_mapDownloadTasks.isEmpty() ? 0 : m_mapDownloadTasks.lastKey() + 1;
    m_mapDownloadTasks.insert(key, DownloadTask{url, QString(), fileName});
    startNextDownload();
}

void CMainWindowNew::startDownload(QUrl url)
{
    IMLOG_DEBUG << "enter CMainWindowNew::startDownload:" << loggable(url) << "\n";
    if (url.isEmpty()) {
        IMLOG_DEBUG << "exit CMainWindowNew::startDownload: url isempty" << "\n";
        return;
    }
    m_downloadUrl = url;
    m_downloadUrl.setQuery(url.query(QUrl::FullyDecoded), QUrl::TolerantMode);
    // Peers are verified: a certificate error fails the download.
    QNetworkRequest request{QUrl(url.toString())};
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());

    if (m_pDownloadReply)
        disconnect(m_pDownloadReply, nullptr, this, nullptr);
    if (m_pDownloadManager)
        disconnect(m_pDownloadManager, &QNetworkAccessManager::finished, this, &CMainWindowNew::replyFinished);
    if (!m_pDownloadManager)
        m_pDownloadManager = new QNetworkAccessManager(this);
    if (!m_pDownloadCookieJar)
        m_pDownloadCookieJar = new QNetworkCookieJar(nullptr);

    // Login cookies go only to the service's own https hosts.
    const CGlobalData* context = CGlobalData::instance();
    const CPassportLoginServer* passport = context ? context->getPassportLoginServer() : nullptr;
    if (passport) {
        const QUrl handshake(CUrlConfig::handshakeUrl());
        if (CServiceHosts::isServiceHost(handshake) && !passport->getAuthId().isEmpty())
            m_pDownloadCookieJar->setCookiesFromUrl({cookie(QStringLiteral("imAuthId"), passport->getAuthId())},
                                                    handshake);
        const QUrl login(CUrlConfig::loginUrl());
        if (CServiceHosts::isServiceHost(login)) {
            QList<QNetworkCookie> loginCookies;
            if (!passport->getTGC().isEmpty())
                loginCookies << cookie(CommonFun::getTgcCookieName(), passport->getTGC());
            if (!passport->getIdsR().isEmpty())
                loginCookies << cookie(CommonFun::getRememberCookieName(), passport->getIdsR());
            if (!loginCookies.isEmpty())
                m_pDownloadCookieJar->setCookiesFromUrl(loginCookies, login);
        }
    }
    // The jar keeps only the collected cookies whose domain matches the download's host.
    if (!m_cookieList.isEmpty()) {
        QList<QNetworkCookie> collected = m_cookieList;
        // Without a path a cookie would take the download's folder and pile up per folder.
        for (QNetworkCookie& one : collected) {
            if (one.path().isEmpty())
                one.setPath(QStringLiteral("/"));
        }
        m_pDownloadCookieJar->setCookiesFromUrl(collected, request.url());
    }
    m_pDownloadManager->setCookieJar(m_pDownloadCookieJar);

    // The transport's reader streams the body into the file as it arrives, within the limit:
    // no more than a little of it is ever held, and none is inflated past the limit.
    m_pDownloadReply = CAnswerReader::stream(m_pDownloadManager, request, m_nDownloadLimit,
                                             [this](QNetworkReply* reply, const char* data, qint64 size) {
                                                 return writeDownloadPiece(reply, data, size);
                                             });
    // A small answer that swells into a huge file is a bomb, not a download.
    CAnswerReader::boundInflation(m_pDownloadReply, CAnswerReader::FILE_INFLATION_RATIO,
                                  CAnswerReader::FILE_INFLATION_FLOOR);
    connect(m_pDownloadManager, &QNetworkAccessManager::finished, this, &CMainWindowNew::replyFinished);
    connect(m_pDownloadReply, &QNetworkReply::readyRead, this, &CMainWindowNew::slot_readyRead);
    connect(m_pDownloadReply, &QNetworkReply::finished, this, &CMainWindowNew::slot_downlaodFinished);
    connect(m_pDownloadReply, &QNetworkReply::errorOccurred, this, &CMainWindowNew::slot_downloadError);
    IMLOG_DEBUG << "enter CMainWindowNew::startDownload:" << "\n";
}

void CMainWindowNew::slot_readyRead()
{
    // The reader connected first has handed what arrived to writeDownloadPiece already.
}

bool CMainWindowNew::writeDownloadPiece(QNetworkReply* reply, const char* data, qint64 size)
{
    if (reply != m_pDownloadReply || !m_downloadFile.isOpen())
        return false;
    // A redirect's or an error's body is no part of the file.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        return true;
    return m_downloadFile.write(data, size);
}

void CMainWindowNew::replyFinished(QNetworkReply* _reply)
{
    if (!_reply)
        return;
    _reply->deleteLater();
    if (_reply != m_pDownloadReply)
        return;
    // The whole body written (or refused) before m_pDownloadReply lets go of it.
    const QString refusal = CAnswerReader::refusal(_reply);
    m_pDownloadReply = nullptr;
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const QUrl target = location.isEmpty() ? QUrl() : _reply->url().resolved(location);
    IMLOG_DEBUG << "CMainWindowNew::replyFinished:statusCode:" << status << " redirectUrl:" << loggable(target) << "\n";
    if (status == 302 && refusal.isEmpty() && m_nRedirectTimes < kMaxRedirects && CServiceHosts::isServiceHost(target)) {
        ++m_nRedirectTimes;
        IMLOG_DEBUG << "replyFinished 302 filename:" << m_downloadFile.target() << "; times=" << m_nRedirectTimes
                    << "\n";
        // The file starts again from its first byte.
        if (m_downloadFile.restart()) {
            startDownload(target);
            return;
        }
    }
    endDownload(m_downloadFile.finish(_reply, refusal));
}

void CMainWindowNew::endDownload(const QString& errorText)
{
    const QString fileName = m_mapDownloadTasks.value(m_nCurDownloadKey).fileName;
    if (!errorText.isEmpty()) {
        m_downloadFile.discard();
        IMLOG_DEBUG << "CMainWindowNew download of " << fileName << " failed: " << errorText << "\n";
    }
    m_mapDownloadTasks.remove(m_nCurDownloadKey);
    m_nCurDownloadKey = -1;
    emit signal_downloadEnded(fileName, errorText);
    startNextDownload();
}

void CMainWindowNew::startNextDownload()
{
    if (m_mapDownloadTasks.isEmpty() || m_mapDownloadTasks.contains(m_nCurDownloadKey))
        return;
    m_nCurDownloadKey = m_mapDownloadTasks.firstKey();
    const DownloadTask task = m_mapDownloadTasks.value(m_nCurDownloadKey);
    // Written beside the target, and put in its place only whole.
    const QString problem = m_downloadFile.open(task.fileName);
    if (!problem.isEmpty()) {
        // Later tasks still run.
        QMetaObject::invokeMethod(this, [this, problem] { endDownload(problem); }, Qt::QueuedConnection);
        return;
    }
    IMLOG_DEBUG << "replyFinished startdownload filename:" << task.fileName << "\n";
    m_nRedirectTimes = 0;
    startDownload(QUrl(task.url));
}
