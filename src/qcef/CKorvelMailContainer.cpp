/*
 * Joins a browser frame with attachment saving and a close in two steps. An attachment request
 * from the page becomes a plain file name, then a target picked in a save dialog, then a streamed
 * reply. m_downloads ties each running reply to its file and stall timer until
 * slot_downlaodFinished or the destructor cleans them up. Other page requests go to the pickers or
 * to the desktop's link handler. A close is first refused, then repeated through the event loop
 * and reported with the window's type.
 */
#include "qcef/CKorvelMailContainer.h"

#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "http/CAnswerReader.h"
#include "http/CDownloadTarget.h"
#include "platform/system/SystemProbe.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/MailPickers.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

MailWindowFrame::Options containerFrameOptions()
{
    MailWindowFrame::Options options;
    options.initialSize = QSize(400, 300);
    options.bodyMargin = 2;
    options.innerBottomMargin = 0;
    options.rootMouseTracking = false;
    return options;
}

QString titleOfType(int type)
{
    if (type == 0)
        return QObject::tr("korvelmail");
    if (type == 2)
        return QObject::tr("onlineDoc");
    return QObject::tr("pellow");
}

// The resource name as a plain file name; empty when nothing usable is left.
QString attachmentFileName(const QString& resourceName)
{
    // Only the last path component survives: if the replacement leaves "a/b/report.pdf" the result
    // is "report.pdf", and a name ending in a slash gives an empty one.
    const QString name = QFileInfo(CommonFun::replaceListedWords(resourceName)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// Asked at the finish and also while pieces still arrive, when the status is known from the
// headers but a later network error is not. So a true answer in takePiece does not yet mean that
// the download succeeded.
bool downloadSucceeded(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    // A redirect or another status outside 2xx carries no file.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status passes on the error check alone. With a status, 200 and 206
    // pass while 302 does not, although Qt need not report a redirect as an error.
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
}

} // namespace

CKorvelMailContainer::CKorvelMailContainer(int type, QWidget* parent)
    : QWidget(parent), m_frame(this, containerFrameOptions()), m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("CKorvelMailContainer"));
    m_frame.setMinimumSize(QSize(1248, 680));
    initWidget();
    setWindowTitle(titleOfType(type));
    // Scaling can make the window larger than the screen, so the fit has to come after it.
    DpiScale::scaleWidget(this);
    fitToScreen();
}

CKorvelMailContainer::~CKorvelMailContainer()
{
    // Unfinished downloads leave their targets as they were.
    for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it) {
        // Disconnected first because abort emits finished at once: slot_downlaodFinished would
        // then take the entry out of the map while this loop walks it, and delete the file a
        // second time.
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
        delete it.value().file;
    }
}

void CKorvelMailContainer::initWidget()
{
    m_frame.dressWindow();
    KvMailInnerBrowner* browser = m_frame.webWidget;
    browser->setToolBarVisible(false);
    browser->setLinkDelegation(false);
    m_frame.titleWidget->setStyleSheet(QStringLiteral("QWidget#titleWidget{background:#F7F9FD;}"));
    setMinimumSize(1248, 680);
    setFixedSize(1248, 680);

    connect(m_frame.btnMin, &CIconButtonEx::clicked, this, &CKorvelMailContainer::slot_min);
    connect(m_frame.btnMax, &CIconButtonEx::clicked, this, &CKorvelMailContainer::slot_max);
    connect(m_frame.btnClose, &CIconButtonEx::clicked, this, &CKorvelMailContainer::slot_close);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CKorvelMailContainer::slot_close);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &CKorvelMailContainer::slot_min);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &CKorvelMailContainer::slot_max);
    // Queued because closeEvent emits this signal from inside a close that it has just refused.
    // That close has to return before slot_close calls close() again.
    connect(this, &CKorvelMailContainer::signal_closeMail, this, &CKorvelMailContainer::slot_close, Qt::QueuedConnection);
    connect(browser, &KvMailInnerBrowner::signal_OpenUrlByLocal, this, &CKorvelMailContainer::slot_OpenUrlByLocal);
    connect(browser, &KvMailInnerBrowner::signal_AttachmentDownLoad, this, &CKorvelMailContainer::slot_AttachmentDownLoad);
    connect(browser, &KvMailInnerBrowner::signal_mailShare, this, &CKorvelMailContainer::slot_mailShare);
    connect(browser, &KvMailInnerBrowner::signal_scheduleSelect, this, &CKorvelMailContainer::slot_scheduleSelect);
    connect(browser, &KvMailInnerBrowner::signal_onLineDocShare, this, &CKorvelMailContainer::slot_onLineDocShare);
    connect(browser, &KvMailInnerBrowner::signal_titleChanged, this, &CKorvelMailContainer::slot_titleChanged);
}

void CKorvelMailContainer::fitToScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // With 1280 by 640 available, an unscaled window of 1248 by 680 becomes 1248 by 640. The
    // result is fixed again, which replaces the limits set in initWidget.
    const int width = qMin(this->width(), available.width());
    const int height = qMin(this->height(), available.height());
    setFixedSize(width, height);
    move((available.width() - width) / 2, (available.height() - height) / 2);
}

// With an unchanged type the present title stays, even one that a page set through
// slot_titleChanged. The type kept here is also the one signal_close reports.
void CKorvelMailContainer::openUrl(const QString& url, int type)
{
    m_frame.webWidget->load(QUrl(url));
    // A window reused for another kind takes that kind's title.
    if (type != m_currentType)
        setWindowTitle(titleOfType(type));
    m_currentType = type;
    showNormal();
    activateWindow();
}

void CKorvelMailContainer::raiseWindow()
{
    showNormal();
    activateWindow();
}

void CKorvelMailContainer::slot_close()
{
    // Must be cleared before close(): closeEvent would otherwise refuse again and queue another
    // signal_closeMail, and the window would go round without ever closing.
    m_closeIntercept = false;
    close();
}

void CKorvelMailContainer::slot_min() { showMinimized(); }

void CKorvelMailContainer::slot_max() { m_frame.toggleMaximised(); }

// openLink accepts only http, https and mailto, so a page that asks for a file address opens
// nothing.
void CKorvelMailContainer::slot_OpenUrlByLocal(QString strUrl)
{
    if (!strUrl.isEmpty())
        SystemProbe::openLink(QUrl(strUrl));
}

void CKorvelMailContainer::slot_AttachmentDownLoad(QString strResourceName, QString strUrl)
{
    if (strUrl.isEmpty())
        return;
    const QString fileName = attachmentFileName(strResourceName);
    if (fileName.isEmpty())
        return;
    const QString folder = CUserConfig::getReceiveFilePath();
    const QString suffix = QFileInfo(fileName).suffix();
    // For "report.pdf" the filter reads "pdf(*.pdf)".
    const QString filter = suffix + QStringLiteral("(*.") + suffix + QLatin1Char(')');
    const QString target =
        QFileDialog::getSaveFileName(nullptr, QObject::tr("saveas"), folder + QLatin1Char('/') + fileName, filter);
    // The dialog answers an empty path when the user cancels.
    if (target.isEmpty())
        return;
    startDownload(strUrl, target);
}

void CKorvelMailContainer::startDownload(const QString& url, const QString& targetPath)
{
    if (url.isEmpty() || targetPath.isEmpty())
        return;
    // The target is opened before any request is made, so a refused path causes no traffic. This
    // function owns the object until it enters m_downloads; from then on the finish slot or the
    // destructor deletes it.
    auto* file = new CDownloadTarget;
    const QString problem = file->open(targetPath);
    if (!problem.isEmpty()) {
        delete file;
        IMLOG_DEBUG << "attachment download refused: " << problem << "\n";
        return;
    }
    // The default TLS configuration: peers stay verified. The transport's reader streams the
    // answer into the file, within the limit, never holding more than a little of it.
    QNetworkReply* reply = CAnswerReader::stream(m_network, QNetworkRequest(QUrl(url)), m_downloadLimit,
                                                 [this](QNetworkReply* answer, const char* data, qint64 size) {
                                                     return takePiece(answer, data, size);
                                                 });
    // A small attachment that swells into a huge file is a bomb, not a document.
    CAnswerReader::boundInflation(reply, CAnswerReader::FILE_INFLATION_RATIO, CAnswerReader::FILE_INFLATION_FLOOR);
    // Being a child of the reply, the timer is deleted with it. It starts here and takePiece
    // restarts it, so at the default of 60000 ms a download ends after a minute of silence, while
    // a slow but steady one goes on. The abort leads to finished, so a stalled download is cleaned
    // up in the same slot as a completed one.
    auto* stall = new QTimer(reply);
    stall->setSingleShot(true);
    connect(stall, &QTimer::timeout, reply, &QNetworkReply::abort);
    stall->start(m_stallTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, &CKorvelMailContainer::slot_downlaodFinished);
    // The entry has to be in place before the first piece arrives, since takePiece answers false
    // for a reply it does not know and so ends the download.
    m_downloads.insert(reply, Download{file, stall});
}

bool CKorvelMailContainer::takePiece(QNetworkReply* reply, const char* data, qint64 size)
{
    if (!m_downloads.contains(reply))
        return false;
    const Download download = m_downloads.value(reply);
    // Restarted before the status is looked at, so the pieces of an error page count as activity
    // too, though they are not written.
    download.stall->start(m_stallTimeoutMs);
    // An error page is no file; the finish drops it.
    if (!downloadSucceeded(reply))
        return true;
    // A failed write answers false and ends the download instead of fetching the rest for nothing.
    return download.file->write(data, size);
}

void CKorvelMailContainer::slot_downlaodFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || !m_downloads.contains(reply))
        return;
    // Taken out of the map before the file is finished and deleted, so neither a repeated call nor
    // the destructor can reach the deleted file.
    const Download download = m_downloads.take(reply);
    download.stall->stop();
    // The reader has written the whole answer by now, or refused it.
    const QString problem = download.file->finish(reply, CAnswerReader::refusal(reply));
    if (!problem.isEmpty())
        IMLOG_DEBUG << "attachment download failed: " << problem << "\n";
    delete download.file;
    // The reply is the sender of the signal being handled, so it may only be deleted once control
    // is back in the event loop.
    reply->deleteLater();
}

void CKorvelMailContainer::slot_mailShare(int nMaxCount) { MailPickers::shareInto(m_frame.webWidget, nMaxCount, true); }

void CKorvelMailContainer::slot_scheduleSelect(int nMaxCount) { MailPickers::selectInto(m_frame.webWidget, nMaxCount); }

void CKorvelMailContainer::slot_onLineDocShare(int nMaxCount)
{
    MailPickers::shareInto(m_frame.webWidget, nMaxCount, false);
}

void CKorvelMailContainer::slot_titleChanged(QString strTitle) { setWindowTitle(strTitle); }

void CKorvelMailContainer::mousePressEvent(QMouseEvent* event) { m_frame.mousePress(event); }

void CKorvelMailContainer::mouseReleaseEvent(QMouseEvent* event) { m_frame.mouseRelease(event); }

void CKorvelMailContainer::mouseMoveEvent(QMouseEvent* event) { m_frame.mouseMove(event); }

void CKorvelMailContainer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_frame.isTitleDoubleClick(event))
        slot_max();
}

// The first close is refused and answered with signal_closeMail, whose queued slot clears
// m_closeIntercept and closes again; that second event is accepted. The flag is not set back, so
// later closes pass straight through.
void CKorvelMailContainer::closeEvent(QCloseEvent* event)
{
    if (m_closeIntercept) {
        event->ignore();
        emit signal_closeMail();
        return;
    }
    // Qt sends another close event for a close() while the deletion is pending.
    if (!m_closeReported) {
        // Never reset, so signal_close goes out at most once in the life of the window.
        m_closeReported = true;
        emit signal_close(m_currentType);
    }
    event->accept();
}
