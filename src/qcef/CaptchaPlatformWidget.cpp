/*
 * Fetches a captcha ticket over https, loads the captcha page, hands it the ticket by script and
 * passes the page's token on as a signal. A run goes through getVerifyCodeTicket,
 * slot_getVerifyCodeTicketFinish, takeTicket and slot_loadFinished, then slot_setToken or
 * slot_cancelToken, while a stacked widget shows the loading, error or captcha page. m_reply marks
 * the request still on the network and m_ticketCalls the newest run, so a late answer is dropped
 * at either stage. A timeout, an unusable answer or a failed page load ends on the error page,
 * whose button starts a new run.
 */
#include "qcef/CaptchaPlatformWidget.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/CUrlConfig.h"
#include "http/CAnswerReader.h"
#include "http/AnswerGate.h"
#include "http/CAnswerReply.h"
#include "qcef/QCaptchaPlatformCefView.h"
#include "records/ServiceJson.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace {

// The values are indexes into stackedWidget, so they must follow the order in which setupForm adds
// the pages.
enum Page { LoadingPage = 0, ErrorPage = 1, PicPage = 2 };

// A ticket answer is a small JSON object.
const qint64 TICKET_ANSWER_LIMIT = 64 * 1024;

// The ticket of an answer with code 0; empty otherwise.
QString ticketOf(const Json::Value* answer)
{
    // Null stands for an answer without a usable root and counts as no ticket.
    if (!answer)
        return QString();
    const Json::Value& code = ServiceJson::member(*answer, "code");
    // The type is checked before the value: {"code":0,"verifyCodeTicket":"abc"} yields abc, but a
    // code sent as the text "0", or a missing code, yields the empty string.
    if (!code.isDouble() || code.asDouble() != 0)
        return QString();
    const Json::Value& ticket = ServiceJson::member(*answer, "verifyCodeTicket");
    return ticket.isString() ? ServiceJson::valueText(ticket) : QString();
}

// The row is returned without a parent; the caller must add it to a layout, which then owns it and
// its spacers. The two equal expanding spacers share the spare width and so keep the item in the
// middle.
QHBoxLayout* tightCentredRow(QWidget* item, const char* name)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    row->setSpacing(0);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(item);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

} // namespace

CaptchaPlatformWidget::CaptchaPlatformWidget(QWidget* parent) : QWidget(parent)
{
    // Must come first: the lines below use the labels, the button and the web view it creates.
    setupForm();
    // Closing the window also destroys it, so a holder must not use a plain pointer to it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The flags name no window type: with a parent the widget stays embedded in it, without one it
    // is a window of its own.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);

    m_movie = new QMovie(QStringLiteral("Resources/images/FileTransfer/pcloading.gif"), QByteArray(), this);
    // The label still has its design size of 120 x 120 here, so the movie's size is scaled by
    // hand. This has to stay above scaleOwnContents.
    m_movie->setScaledSize(DpiScale::scaleSize(lblLoading->size()));
    lblLoading->setMovie(m_movie);
    const QPixmap failed(QStringLiteral("Resources/images/FriendDetail/faliednobackground.png"));
    // Without the image file the label stays empty and the error page still offers the button.
    if (!failed.isNull())
        lblError->setPixmap(failed.scaled(DpiScale::scaleSize(lblError->size()), Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation));
    btnRetry->setStyleSheet(QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;")
                                .arg(CommonFun::getSysUIData().getAccentColor()));
    btnRetry->setText(tr("loadfail"));

    m_network = new QNetworkAccessManager(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);

    connect(btnRetry, SIGNAL(clicked()), this, SLOT(slot_retryGetTicket()));
    connect(webEngineView, SIGNAL(loadFinished(bool)), this, SLOT(slot_loadFinished(bool)));
    connect(webEngineView, SIGNAL(signal_setToken(QString)), this, SLOT(slot_setToken(QString)));
    connect(webEngineView, SIGNAL(signal_cancelToken()), this, SLOT(slot_cancelToken()));
    // The signal belongs to the manager, not to one reply, so the slot also hears of aborted
    // requests and has to sort them out.
    connect(m_network, SIGNAL(finished(QNetworkReply*)), this, SLOT(slot_getVerifyCodeTicketFinish(QNetworkReply*)));
    connect(m_timer, SIGNAL(timeout()), this, SLOT(slot_getVerifyCodeTicketTimeOut()));

    // Scaled here once, also when a form that holds it scales its own tree.
    DpiScale::scaleOwnContents(this);
    // Starts from the literal design size, not from size(), so the factor is applied to it just
    // once.
    resize(DpiScale::scaleSize(QSize(356, 310)));
}

CaptchaPlatformWidget::~CaptchaPlatformWidget()
{
    // An answer that comes while the window goes must find nobody.
    disconnect(m_network, nullptr, this, nullptr);
    // abort() emits finished synchronously, which is why the disconnect above comes first.
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->abort();
    }
}

void CaptchaPlatformWidget::setupForm()
{
    setObjectName(QStringLiteral("CaptchaPlatformWidget"));
    resize(356, 310);
    setWindowTitle(tr("CaptchaPlatformWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    backWidget = new QWidget(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(backWidget);
    auto* back = new QVBoxLayout(backWidget);
    back->setObjectName(QStringLiteral("verticalLayout"));
    back->setSpacing(0);
    back->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    back->addWidget(stackedWidget);

    // The pages are made without a parent; addWidget on the stacked widget takes them over.
    loadingPage = new QWidget;
    loadingPage->setObjectName(QStringLiteral("loadingPage"));
    auto* loadingRow = new QHBoxLayout(loadingPage);
    loadingRow->setObjectName(QStringLiteral("horizontalLayout"));
    loadingRow->setSpacing(0);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    lblLoading = new QLabel(loadingPage);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setFixedSize(120, 120);
    loadingRow->addItem(new QSpacerItem(209, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    loadingRow->addWidget(lblLoading);
    loadingRow->addItem(new QSpacerItem(209, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stackedWidget->addWidget(loadingPage);

    errorPage = new QWidget;
    errorPage->setObjectName(QStringLiteral("errorPage"));
    auto* errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    errorColumn->setSpacing(0);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    lblError = new QLabel(errorPage);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setFixedSize(180, 140);
    btnRetry = new QPushButton(errorPage);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    errorColumn->addItem(new QSpacerItem(20, 129, QSizePolicy::Minimum, QSizePolicy::Expanding));
    errorColumn->addLayout(tightCentredRow(lblError, "horizontalLayout_2"));
    errorColumn->addLayout(tightCentredRow(btnRetry, "horizontalLayout_3"));
    errorColumn->addItem(new QSpacerItem(20, 128, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(errorPage);

    picPage = new QWidget;
    picPage->setObjectName(QStringLiteral("picPage"));
    picPage->setMouseTracking(true);
    auto* picColumn = new QVBoxLayout(picPage);
    picColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    picColumn->setSpacing(0);
    // The margin leaves a narrow frame of the page that the web view does not cover.
    picColumn->setContentsMargins(2, 2, 2, 2);
    webEngineView = new QCaptchaPlatformCefView(picPage);
    webEngineView->setObjectName(QStringLiteral("webEngineView"));
    picColumn->addWidget(webEngineView);
    stackedWidget->addWidget(picPage);

    // Until getVerifyCodeTicket is called the window shows the error page, so a ticket can also be
    // asked for with the button.
    stackedWidget->setCurrentIndex(ErrorPage);
}

void CaptchaPlatformWidget::setTicketTimeout(int milliseconds)
{
    // Takes effect with the next request; a timer already running keeps its old span.
    m_timeoutMs = milliseconds;
}

void CaptchaPlatformWidget::getVerifyCodeTicket(int index)
{
    IMLOG_DEBUG << "entry fun CaptchaPlatformWidget::getVerifyCodeTicket" << "\n";
    m_index = index;
    // Counted before anything can fail, so an answer of the previous run still being parsed is
    // stale from here on.
    ++m_ticketCalls;
    m_uuid.clear();
    m_ticket.clear();
    btnRetry->setEnabled(false);
    stackedWidget->setCurrentIndex(LoadingPage);
    m_movie->start();
    // Only the newest request counts.
    if (QNetworkReply* previous = m_reply.data()) {
        // Cleared before abort(), which calls the finish slot at once: the slot then sees a reply
        // that is not m_reply and only deletes it. In the other order it would take the aborted
        // reply for the current answer.
        m_reply.clear();
        previous->abort();
    }

    // The same text goes to the service and later out with the token, so both sides can match
    // them. It includes the braces of QUuid::toString.
    m_uuid = QUuid::createUuid().toString();
    const QUrl url(CUrlConfig::getVerifyCodeTicketUrl());
    if (url.scheme() != QLatin1String("https")) {
        IMLOG_DEBUG << "CaptchaPlatformWidget: the ticket endpoint is not https" << "\n";
        showError();
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("uuid"), m_uuid);
    // Full encoding turns the braces of the UUID into %7B and %7D in the form body.
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    m_reply = CAnswerReader::post(m_network, request, body, TICKET_ANSWER_LIMIT);
    // Starting a timer that still runs restarts it, so the new request gets its full span.
    m_timer->start(m_timeoutMs);
}

void CaptchaPlatformWidget::slot_getVerifyCodeTicketFinish(QNetworkReply* pReply)
{
    // Stale replies end here without touching the timer, the button or the page, which belong to
    // the newer request.
    if (pReply != m_reply.data()) {
        pReply->deleteLater();
        return;
    }
    m_reply.clear();
    // The timeout covers the network part only; parsing the answer is not timed.
    m_timer->stop();
    btnRetry->setEnabled(true);
    // Read now because answerAndRelease gives the reply away; the callback must not touch pReply.
    const QString status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    // Read within the limit, inflated and parsed by the answer gate off the GUI thread; an
    // answer over the limit (or a broken one) carries no ticket, and a retry meanwhile makes
    // it stale.
    const quint64 call = m_ticketCalls;
    CAnswerReader::answerAndRelease(pReply, this, [this, call, status](CAnswerReply* answer) {
        // Takes ownership before the stale check, so the early return frees the answer too.
        const std::unique_ptr<CAnswerReply> read(answer);
        if (call != m_ticketCalls)
            return;
        // A request that failed before any HTTP answer has no status; its text is empty and does
        // not equal 200.
        const bool readable = status == QLatin1String("200") && !read->isRefused();
        takeTicket(readable ? ticketOf(AnswerGate::root(read->document(), Json::objectValue)) : QString());
    });
}

void CaptchaPlatformWidget::takeTicket(const QString& ticket)
{
    m_ticket = ticket;
    // The ticket itself stays out of the log.
    IMLOG_DEBUG << "-------" << (m_ticket.isEmpty() ? "no ticket" : "ticket received") << "-------" << "\n";
    m_ticketTime = QTime::currentTime();
    if (m_ticket.isEmpty()) {
        showError();
        return;
    }
    // Arms slot_loadFinished for one successful load, the one that receives this ticket.
    m_ticketSet = false;
    // A browser that has started is only sent to the address; otherwise loadUrl is used.
    if (webEngineView->isbrowserStartInit())
        webEngineView->navigateToUrl(CUrlConfig::captchaPlatformIndexUrl());
    else
        webEngineView->loadUrl(true, CUrlConfig::captchaPlatformIndexUrl());
}

void CaptchaPlatformWidget::slot_getVerifyCodeTicketTimeOut()
{
    m_timer->stop();
    btnRetry->setEnabled(true);
    if (QNetworkReply* reply = m_reply.data()) {
        // As in getVerifyCodeTicket, the pointer is cleared first so that the finish slot merely
        // deletes the aborted reply.
        m_reply.clear();
        reply->abort();
    }
    showError();
}

void CaptchaPlatformWidget::slot_retryGetTicket()
{
    getVerifyCodeTicket(0);
}

void CaptchaPlatformWidget::slot_loadFinished(bool bResult)
{
    m_pageLoadTime = QTime::currentTime();
    IMLOG_DEBUG << "----slot_loadFinished---" << bResult << "-------"
                << (m_ticketTime.isValid() ? m_ticketTime.msecsTo(m_pageLoadTime) : -1) << "--------" << "\n";
    // Restarts the measurement, so a further load logs the time since this one. Without an earlier
    // time the log shows -1.
    m_ticketTime = QTime::currentTime();
    m_movie->stop();
    // Later loads of the page and of its frames change nothing.
    if (m_ticketSet)
        return;
    // m_ticketSet stays false after a failure, so a later successful load can still take the
    // ticket and show the page.
    if (!bResult) {
        showError();
        return;
    }
    m_ticketSet = true;
    // The page has to define setTicket by the time its load finishes. The ticket goes in as a JSON
    // string, not as bare text.
    webEngineView->runJsProc(QStringLiteral("setTicket(%1)").arg(CommonFun::toJsonString(m_ticket)));
    stackedWidget->setCurrentIndex(PicPage);
}

void CaptchaPlatformWidget::slot_setToken(const QString& strToken)
{
    // m_uuid and m_index are those of the newest request. The window stays open; the receiver
    // decides what follows.
    emit signal_captchaPlatformToken(m_uuid, strToken, m_index);
}

void CaptchaPlatformWidget::slot_cancelToken()
{
    emit signal_cancelToken(m_index);
}

void CaptchaPlatformWidget::showError()
{
    m_movie->stop();
    stackedWidget->setCurrentIndex(ErrorPage);
}

void CaptchaPlatformWidget::mousePressEvent(QMouseEvent* event)
{
    // QWidget's handler marks the event as ignored, so it runs before the drag helper sees the
    // event.
    QWidget::mousePressEvent(event);
    m_drag.press(this, event);
}

void CaptchaPlatformWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void CaptchaPlatformWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Here the base class runs last, so the release ends up ignored and can travel on to a parent
    // widget.
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
