/*
 * Puts a mail browser into a frameless window and leaves the frame's look, resizing and title bar
 * to MailWindowFrame. Signals of the inner browser set the window title and start the share
 * picker. Closing takes two passes: closeEvent() first refuses and emits a queued signal, then
 * slot_close() clears the flag and closes for good. openUrl() loads a page and shows the window,
 * while openPage() only loads it.
 */
#include "qcef/KvMailEmbedBrowser.h"

#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/MailPickers.h"

#include <QCloseEvent>
#include <QPointer>
#include <QUrl>

namespace {

const QSize kWindowSize(888, 618);

// Called from the constructor's initialiser list, so the frame has its options before initWidget()
// dresses the window.
MailWindowFrame::Options embedFrameOptions()
{
    MailWindowFrame::Options options;
    options.initialSize = kWindowSize;
    options.bodyMargin = 3;
    options.innerBottomMargin = 20;
    options.rootMouseTracking = true;
    return options;
}

} // namespace

KvMailEmbedBrowser::KvMailEmbedBrowser(QWidget* parent) : QWidget(parent), m_frame(this, embedFrameOptions())
{
    setObjectName(QStringLiteral("KvMailEmbedBrowser"));
    setWindowTitle(tr("KvMailEmbedBrowser"));
    initWidget();
    DpiScale::scaleWidget(this);
}

KvMailEmbedBrowser::~KvMailEmbedBrowser() = default;

void KvMailEmbedBrowser::initWidget()
{
    m_frame.dressWindow();
    m_frame.background->setTitleHeight(73);
    KvMailInnerBrowner* browser = m_frame.webWidget;
    browser->setTransmitActionEnabled(true);
    browser->setFavoriteActionEnabled(true);
    setFixedSize(kWindowSize);

    connect(m_frame.btnMin, &CIconButtonEx::clicked, this, &KvMailEmbedBrowser::slot_min);
    connect(m_frame.btnMax, &CIconButtonEx::clicked, this, &KvMailEmbedBrowser::slot_max);
    connect(m_frame.btnClose, &CIconButtonEx::clicked, this, &KvMailEmbedBrowser::slot_close);
    // Queued so that slot_close() runs after the closeEvent() that emitted the signal has
    // returned; a direct call would enter close() while Qt is still closing the same window.
    connect(this, &KvMailEmbedBrowser::signal_closeWidget, this, &KvMailEmbedBrowser::slot_close, Qt::QueuedConnection);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &KvMailEmbedBrowser::slot_close);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &KvMailEmbedBrowser::slot_min);
    connect(m_frame.macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &KvMailEmbedBrowser::slot_max);
    connect(browser, &KvMailInnerBrowner::signal_titleChanged, this, &KvMailEmbedBrowser::slot_titleChanged);
    connect(browser, &KvMailInnerBrowner::signal_onLineDocShare, this, &KvMailEmbedBrowser::slot_onLineDocShare);
}

void KvMailEmbedBrowser::openUrl(const QString& url)
{
    m_frame.webWidget->load(QUrl(url));
    show();
}

KvMailEmbedBrowser* KvMailEmbedBrowser::instance()
{
    static QPointer<KvMailEmbedBrowser> window;
    // The QPointer turns null when the window is deleted, and the next call then builds a new one;
    // a plain static pointer would dangle.
    if (!window)
        window = new KvMailEmbedBrowser;
    return window;
}

void KvMailEmbedBrowser::openPage(const QString& first, const QString& second, const QString& url)
{
    m_first = first;
    m_second = second;
    m_url = url;
    // An empty second takes out the two menu entries that initWidget() put in.
    if (second.isEmpty()) {
        m_frame.webWidget->setTransmitActionEnabled(false);
        m_frame.webWidget->setFavoriteActionEnabled(false);
    }
    m_frame.webWidget->load(QUrl(url));
}

void KvMailEmbedBrowser::slot_close()
{
    // Must come before close(): with the flag still set, closeEvent() would refuse again and queue
    // another slot_close(), without end.
    m_closeIntercept = false;
    close();
}

void KvMailEmbedBrowser::slot_min() { showMinimized(); }

void KvMailEmbedBrowser::slot_max() { m_frame.toggleMaximised(); }

void KvMailEmbedBrowser::slot_titleChanged(QString strTitle)
{
    setWindowTitle(strTitle.isEmpty() ? QObject::tr("embedBrowser") : strTitle);
}

void KvMailEmbedBrowser::slot_onLineDocShare(int nMaxCount)
{
    MailPickers::shareInto(m_frame.webWidget, nMaxCount, false);
}

void KvMailEmbedBrowser::mousePressEvent(QMouseEvent* event) { m_frame.mousePress(event); }

void KvMailEmbedBrowser::mouseReleaseEvent(QMouseEvent* event) { m_frame.mouseRelease(event); }

void KvMailEmbedBrowser::mouseMoveEvent(QMouseEvent* event) { m_frame.mouseMove(event); }

void KvMailEmbedBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_frame.isTitleDoubleClick(event))
        return;
    // Drops any resize begun by the presses of this double click before the window changes its
    // size.
    m_frame.clearResizing();
    slot_max();
}

void KvMailEmbedBrowser::closeEvent(QCloseEvent* event)
{
    if (m_closeIntercept) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    event->accept();
}
