/*
 * Shows one web page in a translucent, frameless dialog and, apart from the page, can download a
 * file directly. The window side passes on the view's load result, follows mouse drags and
 * announces its close once. A download goes from startDownload() to beginDownload(), whose stream
 * callback fills the target, and ends in replyFinished(), which either follows a redirect through
 * beginDownload() again or settles the target and reports through endDownload(). downloadReply
 * names the current answer; the callback and replyFinished() compare against it, so that leftovers
 * of a replaced request change nothing.
 */
#include "qcef/InnerBrowserWithNoBtn.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/CUrlConfig.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "http/CAnswerReader.h"
#include "qcef/PageWindowFrame.h"
#include "qcef/QCommCefView.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrlQuery>

InnerBrowserWithNoBtn::InnerBrowserWithNoBtn(bool noTitleBar, QWidget* parent)
    : QWidget(parent), noTitleBar(noTitleBar)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("InnerBrowserWithNoBtn"));
    ui = PageWindowFrame::build(this, "InnerBrowserWithNoBtn");
    for (CIconButtonEx* button : {ui.btnMin, ui.btnClose}) {
        button->setCheckable(true);
        button->setAutoDefault(true);
    }

    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(tr("sendblessings"));
    // The filter gives eventFilter() the view's events before the view itself handles them.
    ui.webEngineView->installEventFilter(this);

    // Without a title bar the minimise and close signals stay unconnected, and the page area loses
    // its margins so that it reaches the window's edge.
    if (noTitleBar) {
        ui.titleWidget->hide();
        ui.bgWidget->layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        connect(ui.btnMin, SIGNAL(clicked()), this, SLOT(slot_min()));
        connect(ui.macMinMaxWidget, SIGNAL(minClicked()), this, SLOT(slot_min()));
        connect(ui.btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
        connect(ui.macMinMaxWidget, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    }
    connect(ui.webEngineView, SIGNAL(loadFinished(bool)), this, SIGNAL(signal_loadFinished(bool)));

    DpiScale::scaleWidget(this);
}

InnerBrowserWithNoBtn::~InnerBrowserWithNoBtn() = default;

void InnerBrowserWithNoBtn::loadPage(int height, int width, const QString& url)
{
    // The height comes first in the arguments but second in QSize: loadPage(400, 600, url) asks
    // for a window 600 wide and 400 high, before scaling.
    setFixedSize(DpiScale::scaleSize(QSize(width, height)));
    ui.webEngineView->loadUrl(true, url);
}

void InnerBrowserWithNoBtn::loadWishPage()
{
    ui.webEngineView->loadUrl(true, CUrlConfig::wishIndexUrl());
}

void InnerBrowserWithNoBtn::setSkin(const SysUIData& skin)
{
    ui.bgWidget->setSkin(skin);
    update();
}

void InnerBrowserWithNoBtn::slot_close()
{
    close();
}

void InnerBrowserWithNoBtn::slot_min()
{
    showMinimized();
}

void InnerBrowserWithNoBtn::startDownload(const QUrl& url)
{
    if (url.isEmpty())
        return;
    // The count belongs to a whole download, so it is reset here and not in beginDownload(), which
    // also runs for each redirect.
    m_redirects = 0;
    m_downloadTarget.discard();
    if (!downloadFile.isEmpty()) {
        // Written beside the file, and put in its place only whole.
        const QString problem = m_downloadTarget.open(downloadFile);
        if (!problem.isEmpty()) {
            // Nothing of a download running before is put in place either.
            if (QNetworkReply* running = downloadReply.data()) {
                // abort() makes the reply emit finished() at once. With downloadReply already
                // cleared, replyFinished() takes the reply for an outdated one, deletes it and
                // returns, so the only end reported is the one below.
                downloadReply = nullptr;
                running->abort();
            }
            endDownload(problem);
            return;
        }
    }
    beginDownload(url);
}

void InnerBrowserWithNoBtn::beginDownload(const QUrl& url)
{
    if (url.isEmpty())
        return;
    QUrl target = url;
    target.setQuery(url.query(QUrl::FullyDecoded), QUrl::TolerantMode);
    downloadUrl = target;
    // Peers stay verified: the default TLS configuration is used as it is.
    QNetworkRequest request(target);
    // Only the signals of the earlier reply are cut here. Its late data is turned down by the
    // check at the top of the stream callback.
    if (downloadReply)
        disconnect(downloadReply.data(), nullptr, this, nullptr);
    if (networkManager) {
        // Disconnected here and connected again once the new request is started, so that
        // replyFinished() is connected exactly once however many redirects came before. A second
        // connection would judge each reply twice.
        disconnect(networkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(replyFinished(QNetworkReply*)));
    } else {
        networkManager = new QNetworkAccessManager(this);
        if (cookieJar)
            networkManager->setCookieJar(cookieJar);
    }
    // The transport's reader hands the body over as it arrives, within the limit: no more
    // than a little of it is held, and none is inflated past the limit.
    downloadReply = CAnswerReader::stream(networkManager, request, m_downloadLimit,
                                          [this](QNetworkReply* reply, const char* data, qint64 size) {
                                              // The target now belongs to a newer download, so
                                              // bytes of a replaced reply must not reach it.
                                              if (reply != downloadReply.data())
                                                  return false;
                                              // A redirect's or an error's body is no part of the file.
                                              const int status =
                                                  reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                                              // With no target open, a 2xx body takes this way
                                              // too: it is accepted and dropped, and the download
                                              // runs on without a file.
                                              if (status < 200 || status >= 300 || !m_downloadTarget.isOpen())
                                                  return true;
                                              return m_downloadTarget.write(data, size);
                                          });
    CAnswerReader::boundInflation(downloadReply, CAnswerReader::FILE_INFLATION_RATIO,
                                  CAnswerReader::FILE_INFLATION_FLOOR);
    connect(networkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(replyFinished(QNetworkReply*)));
    connect(downloadReply.data(), SIGNAL(finished()), this, SLOT(slot_downlaodFinished()));
    connect(downloadReply.data(), SIGNAL(error(QNetworkReply::NetworkError)), this,
            SLOT(slot_downloadError(QNetworkReply::NetworkError)));
}

void InnerBrowserWithNoBtn::slot_readyRead()
{
    // The transport's reader writes what arrives (see beginDownload).
}

void InnerBrowserWithNoBtn::slot_downlaodFinished() {}

void InnerBrowserWithNoBtn::slot_downloadError(QNetworkReply::NetworkError)
{
    IMLOG_DEBUG << "down load error " << "\n";
}

void InnerBrowserWithNoBtn::replyFinished(QNetworkReply* _reply)
{
    IMLOG_DEBUG << "enter func InnerBrowserWithNoBtn::replyFinished " << "\n";
    // Scheduled before the early returns, so outdated and redirected replies are freed as well.
    // The object lives until control is back in the event loop, so the reads below are still
    // valid.
    _reply->deleteLater();
    // An answer of a download started over is not this download's.
    if (_reply != downloadReply.data())
        return;
    // The whole body is written, or refused, before the reply is judged.
    const QString refusal = CAnswerReader::refusal(_reply);
    if (!refusal.isEmpty())
        IMLOG_DEBUG << "InnerBrowserWithNoBtn::replyFinished download refused: " << refusal << "\n";
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl redirect = _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // Only a 302 that was not refused counts as a redirect; any other status goes on to finish()
    // below.
    if (status == 302 && refusal.isEmpty()) {
        IMLOG_DEBUG << "InnerBrowserWithNoBtn::replyFinished url redirection" << "\n";
        // Redirects are bounded and stay on http(s).
        const QUrl next = _reply->url().resolved(redirect);
        // The counter goes up before it is compared: the fifth redirect makes it 5 and is
        // followed, the sixth makes it 6 and ends the download. An open target must also restart,
        // so that the next answer is written from the beginning.
        if (++m_redirects <= kMaxRedirects && (next.scheme() == QLatin1String("https") || next.scheme() == QLatin1String("http"))
            && (!m_downloadTarget.isOpen() || m_downloadTarget.restart())) {
            beginDownload(next);
            IMLOG_DEBUG << "exit func InnerBrowserWithNoBtn::replyFinished " << "\n";
            return;
        }
    }
    // Cleared before endDownload() emits its signal, because a slot may start the next download
    // from there, and clearing afterwards would lose that new reply.
    downloadReply = nullptr;
    // A download without a target ends silently, with no signal_downloadEnded().
    if (m_downloadTarget.isOpen())
        endDownload(m_downloadTarget.finish(_reply, refusal));
    IMLOG_DEBUG << "exit func InnerBrowserWithNoBtn::replyFinished " << "\n";
}

void InnerBrowserWithNoBtn::endDownload(const QString& errorText)
{
    if (!errorText.isEmpty())
        IMLOG_DEBUG << "InnerBrowserWithNoBtn download of " << downloadFile << " failed: " << errorText << "\n";
    emit signal_downloadEnded(errorText);
}

bool InnerBrowserWithNoBtn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.webEngineView && PageWindowFrame::holdsComposition(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void InnerBrowserWithNoBtn::closeEvent(QCloseEvent* event)
{
    // A second close request while the deletion is pending must not report again.
    if (!m_closeSent) {
        // Set before the signal goes out, so a slot that calls close() again finds the close
        // already reported.
        m_closeSent = true;
        emit signal_close();
    }
    QWidget::closeEvent(event);
}

void InnerBrowserWithNoBtn::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler marks the event as ignored, so it runs first and leaves the last word
    // to m_drag.
    QWidget::mousePressEvent(event);
    m_drag.press(this, event);
}

void InnerBrowserWithNoBtn::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void InnerBrowserWithNoBtn::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
