/*
 * Builds a browser pane: a bar with navigation buttons and title, a progress line, and a stack
 * showing a loading picture, the web view or a retry page. load() starts a timer and hands the
 * address to the view, or holds it until the browser reports itself alive. The view's signals
 * drive the rest: a load's start, progress and end set the buttons and the progress line, and
 * either the end or the timer chooses the page shown. Titles, share requests and some menu choices
 * go out as signals for the owner. setupForm() must run before initWidget(), which works on its
 * widgets.
 */
#include "qcef/KvMailInnerBrowner.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/FormSizing.h"
#include "platform/system/SystemProbe.h"
#include "qcef/KvMailEmbedBrowser.h"
#include "qcef/QMailCefView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These code points lie in Unicode's private use area, so they show as icons only in a font that
// defines them.
const QChar kBackGlyph(0xE63A);
const QChar kForwardGlyph(0xE639);
const QChar kRefreshStartGlyph(0xE690);
const QChar kStopGlyph(0xE62C);
const QChar kRefreshGlyph(0xE631);
const QChar kMoreGlyph(0xE633);
// Windows that the pages of one browser may have open at a time.
constexpr int kMaxPopupWindows = 3;

// Addresses reach the log without what may carry a code or token.
QString urlForLog(const QUrl& url)
{
    // The path stays in the log: an address ending in /doc/7?code=x#top is written only up to
    // /doc/7.
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

CIconButtonEx* navigationButton(const QString& name, QWidget* parent)
{
    auto* button = new CIconButtonEx(parent);
    button->setObjectName(name);
    FormSizing::setFixed(button, 26, 26);
    return button;
}

// The item has no owner yet; the layout whose addItem() receives it takes it over and deletes it.
QSpacerItem* expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

QSpacerItem* verticalSpacer(int height)
{
    // The height is only a preferred one. The vertical policy is Expanding, so the spacers above
    // and below a picture share what room is left.
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// A row that keeps its one widget in the middle.
QHBoxLayout* centredRow(const QString& name, QWidget* child)
{
    // Made without a parent, so the caller must hand the row to a widget with setLayout() or to a
    // layout with addLayout(). The equal spacers on both sides keep the child centred.
    auto* row = new QHBoxLayout;
    row->setObjectName(name);
    row->addItem(expanding());
    row->addWidget(child);
    row->addItem(expanding());
    return row;
}

} // namespace

KvMailInnerBrowner::KvMailInnerBrowner(QWidget* parent) : QWidget(parent)
{
    // The timer repeats until it is stopped, which slot_loadTimeOut() and slot_loadFinished() both
    // do.
    m_loadTimer.setSingleShot(false);
    setupForm();
    initWidget();
    // Comes after initWidget(), because the movie started next is created there.
    stackedWidget->setCurrentIndex(LoadingPage);
    m_loadingMovie->start();
    updateNavigationButtons();
}

KvMailInnerBrowner::~KvMailInnerBrowner()
{
    m_loadTimer.stop();
}

void KvMailInnerBrowner::setupForm()
{
    setObjectName(QStringLiteral("KvMailInnerBrowner"));
    resize(400, 399);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    buttonWidget = new QWidget(this);
    buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    FormSizing::setFixedHeightOnly(buttonWidget, 36);
    buttonWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    horizontalLayout = new QHBoxLayout(buttonWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(10, 5, 10, 5);

    widget_2 = new QWidget(buttonWidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    // Room for three buttons of 26 each, 3 x 26 = 78. The box on the right gets the same fixed
    // width although it holds one button, so that the title between them sits in the middle of the
    // bar.
    widget_2->setMinimumWidth(78);
    widget_2->setMaximumWidth(78);
    horizontalLayout_3 = new QHBoxLayout(widget_2);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    backbutton = navigationButton(QStringLiteral("backbutton"), widget_2);
    forwardbutton = navigationButton(QStringLiteral("forwardbutton"), widget_2);
    refreshbutton = navigationButton(QStringLiteral("refreshbutton"), widget_2);
    horizontalLayout_3->addWidget(backbutton);
    horizontalLayout_3->addWidget(forwardbutton);
    horizontalLayout_3->addWidget(refreshbutton);
    horizontalLayout_3->addItem(expanding());
    horizontalLayout->addWidget(widget_2);
    horizontalLayout->addItem(expanding());

    webViewTitle = new QLabel(buttonWidget);
    webViewTitle->setObjectName(QStringLiteral("webViewTitle"));
    // The page chooses its own title. As plain text, tags in it are shown as written and not
    // rendered by the label.
    webViewTitle->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(webViewTitle);
    horizontalLayout->addItem(expanding());

    widget_3 = new QWidget(buttonWidget);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setMinimumWidth(78);
    widget_3->setMaximumWidth(78);
    horizontalLayout_4 = new QHBoxLayout(widget_3);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_4->addItem(expanding());
    menuButton = navigationButton(QStringLiteral("menuButton"), widget_3);
    horizontalLayout_4->addWidget(menuButton);
    horizontalLayout->addWidget(widget_3);
    verticalLayout->addWidget(buttonWidget);

    webViewloadProgress = new QProgressBar(this);
    webViewloadProgress->setObjectName(QStringLiteral("webViewloadProgress"));
    FormSizing::setFixedHeightOnly(webViewloadProgress, 2);
    webViewloadProgress->setTextVisible(false);
    webViewloadProgress->setValue(24);
    verticalLayout->addWidget(webViewloadProgress);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // The three pages are made without a parent and go to the stack with addWidget(). The order in
    // which they are added gives them their indexes, and LoadingPage, WebPage and LoadFailedPage
    // are used as those indexes, so both must change together.
    loadingPage = new QWidget;
    loadingPage->setObjectName(QStringLiteral("loadingPage"));
    verticalLayout_3 = new QVBoxLayout(loadingPage);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->addItem(verticalSpacer(80));
    widget = new QWidget(loadingPage);
    widget->setObjectName(QStringLiteral("widget"));
    lblLoading = new QLabel(widget);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    FormSizing::setFixed(lblLoading, 60, 60);
    // Scaling for the DPI enlarges the labels, not their pictures.
    lblLoading->setAlignment(Qt::AlignCenter);
    horizontalLayout_2 = centredRow(QStringLiteral("horizontalLayout_2"), lblLoading);
    // Gives the centred row its owner; until here nothing would delete it.
    widget->setLayout(horizontalLayout_2);
    verticalLayout_3->addWidget(widget);
    verticalLayout_3->addItem(verticalSpacer(79));
    stackedWidget->addWidget(loadingPage);

    webViewPage = new QWidget;
    webViewPage->setObjectName(QStringLiteral("webViewPage"));
    verticalLayout_2 = new QVBoxLayout(webViewPage);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    webEngineView = new QMailCefView(webViewPage);
    webEngineView->setObjectName(QStringLiteral("webEngineView"));
    verticalLayout_2->addWidget(webEngineView);
    stackedWidget->addWidget(webViewPage);

    loadFailedPage = new QWidget;
    loadFailedPage->setObjectName(QStringLiteral("loadFailedPage"));
    verticalLayout_4 = new QVBoxLayout(loadFailedPage);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(10);
    verticalLayout_4->setContentsMargins(0, 0, 0, 40);
    verticalLayout_4->addItem(verticalSpacer(59));
    labelPic = new QLabel(loadFailedPage);
    labelPic->setObjectName(QStringLiteral("labelPic"));
    FormSizing::setFixed(labelPic, 180, 140);
    labelPic->setAlignment(Qt::AlignCenter);
    horizontalLayout_5 = centredRow(QStringLiteral("horizontalLayout_5"), labelPic);
    verticalLayout_4->addLayout(horizontalLayout_5);
    btnTryAgain = new QPushButton(QStringLiteral("加载失败，点击重试"), loadFailedPage);
    btnTryAgain->setObjectName(QStringLiteral("btnTryAgain"));
    btnTryAgain->setFlat(true);
    btnTryAgain->setCursor(Qt::PointingHandCursor);
    horizontalLayout_6 = centredRow(QStringLiteral("horizontalLayout_6"), btnTryAgain);
    verticalLayout_4->addLayout(horizontalLayout_6);
    verticalLayout_4->addItem(verticalSpacer(59));
    stackedWidget->addWidget(loadFailedPage);
    verticalLayout->addWidget(stackedWidget);

    setWindowTitle(tr("KvMailInnerBrowner"));
}

void KvMailInnerBrowner::initWidget()
{
    IMLOG_DEBUG << "initWidget" << "\n";
    backbutton->setIconText(kBackGlyph, 16, 0);
    backbutton->setToolTip(QObject::tr("back"));
    forwardbutton->setIconText(kForwardGlyph, 16, 0);
    forwardbutton->setToolTip(QObject::tr("forward"));
    refreshbutton->setIconText(kRefreshStartGlyph, 16, 0);
    refreshbutton->setToolTip(QObject::tr("refresh"));
    menuButton->setIconText(kMoreGlyph, 16, 0);
    menuButton->setToolTip(QObject::tr("more"));
    // Stays hidden until an owner calls setMenuButtonVisible(true).
    menuButton->hide();

    // The path is relative, so the picture is found only when the working directory contains
    // Resources. The failure picture in fitPictures() depends on the same.
    if (!m_loadingMovie)
        m_loadingMovie = new QMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"), QByteArray(), this);
    lblLoading->setMovie(m_loadingMovie);

    m_moreMenu = new CMenuEx(this);
    // The actions belong to this widget and not to the menu, so setMenuAction() can take them out
    // and put them back without deleting them. Only the first two are added here; the other four
    // enter the menu through their setters.
    m_openDefaultAction = new QAction(QObject::tr("openWebUrlDefault"), this);
    m_copyUrlAction = new QAction(QObject::tr("copyWebUrl"), this);
    m_transmitAction = new QAction(QObject::tr("transmit"), this);
    m_favoriteAction = new QAction(QObject::tr("favorite"), this);
    m_shareToFriendsAction = new QAction(QObject::tr("shareToFriends"), this);
    m_shareToForumAction = new QAction(QStringLiteral("分享到论坛"), this);
    m_moreMenu->addAction(m_openDefaultAction);
    m_moreMenu->addAction(m_copyUrlAction);

    webViewTitle->setStyleSheet(QStringLiteral("QLabel#webViewTitle{ font:14px 微软雅黑; }"));
    btnTryAgain->setStyleSheet(
        QStringLiteral("QPushButton#btnTryAgain{font-family:'微软雅黑'; font-size:12px; background:transparent; "
                       "color:%1;border: none; }QPushButton#btnTryAgain::pressed{background:transparent;}")
            .arg(QStringLiteral("#333333")));
    // Needs the movie created above, since it sets the movie's size too.
    fitPictures();

    connect(webEngineView, &QMailCefView::loadFinished, this, &KvMailInnerBrowner::slot_loadFinished);
    // Kept apart from the second linkClicked connection below, so that setStarUserMode() can
    // remove this one alone.
    connect(webEngineView, &QCefView::linkClicked, this, &KvMailInnerBrowner::slot_UrlClicked, Qt::UniqueConnection);
    // The slot also has an overload taking a QUrl, so the wanted one has to be named.
    connect(webEngineView, &QCefView::urlChange, this, qOverload<QString>(&KvMailInnerBrowner::slot_UrlChanged));
    connect(webEngineView, &QCefView::linkClicked, this, &KvMailInnerBrowner::slot_openLink);
    connect(menuButton, &CIconButtonEx::clicked, this, &KvMailInnerBrowner::slot_showMenu);
    connect(backbutton, &CIconButtonEx::clicked, this, &KvMailInnerBrowner::slot_back);
    connect(forwardbutton, &CIconButtonEx::clicked, this, &KvMailInnerBrowner::slot_forward);
    connect(refreshbutton, &CIconButtonEx::clicked, this, &KvMailInnerBrowner::slot_refresh);
    connect(btnTryAgain, &QPushButton::clicked, this, &KvMailInnerBrowner::slot_tryAgain);
    connect(m_moreMenu, &QMenu::triggered, this, &KvMailInnerBrowner::slot_menuClicked);
    connect(webEngineView, &QMailCefView::signal_mailShare, this, &KvMailInnerBrowner::signal_mailShare);
    connect(webEngineView, &QMailCefView::signal_scheduleSelect, this, &KvMailInnerBrowner::signal_scheduleSelect);
    connect(webEngineView, &QMailCefView::signal_onLineDocShare, this, &KvMailInnerBrowner::signal_onLineDocShare);
    connect(webEngineView, &QCefView::loadingStateChanged, this, &KvMailInnerBrowner::onLoadingStateChanged);
    connect(webEngineView, &QMailCefView::signal_notifyBrowserPopup, this, &KvMailInnerBrowner::slot_notifyBrowserPopup);
    connect(&m_loadTimer, &QTimer::timeout, this, &KvMailInnerBrowner::slot_loadTimeOut);
    // Without these the loading flag, the progress bar and the title never follow the page.
    connect(webEngineView, &QMailCefView::loadStart, this, &KvMailInnerBrowner::slot_loadStarted);
    connect(webEngineView, &QCefView::loadingProgress, this, &KvMailInnerBrowner::slot_loadProgress);
    connect(webEngineView, &QCefView::titleChange, this, &KvMailInnerBrowner::slot_titleChanged);
    connect(webEngineView, &QMailCefView::notifyBrowserLifeSpan, this, &KvMailInnerBrowner::onBrowserLifeSpan);
}

void KvMailInnerBrowner::load(const QUrl& url)
{
    IMLOG_DEBUG << "load url = " << urlForLog(url) << "\n";
    showLoading();
    // Started before the view gets the address, so that the time the browser needs to come up
    // counts towards the limit, as does any wait of a held address.
    restartLoadTimer();
    const QString address = url.toString();
    // There are three cases: a view not started yet is created with the address, a living browser
    // navigates, and one still starting has the address held for it. If load(A) starts the browser
    // and load(B) and load(C) follow before it is alive, C replaces B and onBrowserLifeSpan() then
    // navigates to C alone.
    if (!webEngineView->isbrowserStartInit()) {
        m_browserReady = false;
        // An address held from before would otherwise replace the new one as soon as the browser
        // is alive.
        m_pendingUrl.clear();
        webEngineView->loadUrl(true, address);
    } else if (m_browserReady) {
        webEngineView->navigateToUrl(address);
    } else {
        m_pendingUrl = address;
    }
}

void KvMailInnerBrowner::onBrowserLifeSpan(bool alive)
{
    // Once this is false, load() holds addresses again instead of navigating a browser that is
    // gone. An address already held is kept.
    m_browserReady = alive;
    if (!alive || m_pendingUrl.isEmpty())
        return;
    // Copied and cleared before navigating, so that an address is used once and a load() made from
    // inside the call can hold a new one.
    const QString address = m_pendingUrl;
    m_pendingUrl.clear();
    webEngineView->navigateToUrl(address);
}

void KvMailInnerBrowner::showLoading()
{
    stackedWidget->setCurrentIndex(LoadingPage);
    m_loadingMovie->start();
    if (!m_starUser)
        updateNavigationButtons();
}

void KvMailInnerBrowner::restartLoadTimer()
{
    m_loadTimer.stop();
    // A timeout of the load before would otherwise make slot_loadFinished() show the failure page
    // for this one.
    m_timedOut = false;
    m_loadTimer.start(m_loadTimeoutMs);
}

void KvMailInnerBrowner::runSelectUserResult(const QString& text)
{
    // The script puts no quotes around %1, so it relies on toJsonString() to deliver a complete,
    // quoted literal.
    webEngineView->runJsProc(QStringLiteral("selectUserResult(%1)").arg(CommonFun::toJsonString(text)));
}

void KvMailInnerBrowner::runGetShareMember(const QString& userIds, const QString& groupId)
{
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside userIds would itself be replaced by the group.
    webEngineView->runJsProc(QStringLiteral("getShareMember(%1,%2)")
                                 .arg(CommonFun::toJsonString(userIds), CommonFun::toJsonString(groupId)));
}

void KvMailInnerBrowner::setToolBarVisible(bool visible)
{
    // Remembered because the load and title slots read it: with the bar hidden they must not bring
    // the progress line back.
    m_toolBarVisible = visible;
    buttonWidget->setVisible(visible);
    webViewloadProgress->setVisible(visible);
}

void KvMailInnerBrowner::setLinkDelegation(bool on)
{
    // The handler stays attached either way: it reports delegated links and hands the
    // others to the desktop, so no reported link is loaded in the window again.
    m_linkDelegation = on;
}

void KvMailInnerBrowner::setMenuAction(QAction* action, bool inMenu)
{
    // Adding an action that the menu already has does not give a second entry, so enabling twice
    // is harmless; removing one that is absent does nothing.
    if (inMenu)
        m_moreMenu->addAction(action);
    else
        m_moreMenu->removeAction(action);
}

void KvMailInnerBrowner::setTransmitActionEnabled(bool enabled) { setMenuAction(m_transmitAction, enabled); }

void KvMailInnerBrowner::setFavoriteActionEnabled(bool enabled) { setMenuAction(m_favoriteAction, enabled); }

void KvMailInnerBrowner::setShareToFriendsActionEnabled(bool enabled)
{
    setMenuAction(m_shareToFriendsAction, enabled);
}

void KvMailInnerBrowner::setShareToForumActionEnabled(bool enabled) { setMenuAction(m_shareToForumAction, enabled); }

void KvMailInnerBrowner::setOpenCopyActionsVisible(bool visible)
{
    // These two are hidden and not removed, so they keep their place at the top of the menu.
    m_openDefaultAction->setVisible(visible);
    m_copyUrlAction->setVisible(visible);
}

void KvMailInnerBrowner::setMenuButtonVisible(bool visible) { menuButton->setVisible(visible); }

void KvMailInnerBrowner::setRefreshButtonVisible(bool visible) { refreshbutton->setVisible(visible); }

void KvMailInnerBrowner::setTitleVisible(bool visible) { webViewTitle->setVisible(visible); }

void KvMailInnerBrowner::showPage(int state)
{
    // The movie runs only while its page is on show. A state other than the three leaves the stack
    // as it is and just refreshes the buttons.
    if (state == LoadingPage) {
        stackedWidget->setCurrentIndex(LoadingPage);
        m_loadingMovie->start();
    } else if (state == WebPage || state == LoadFailedPage) {
        stackedWidget->setCurrentIndex(state);
        m_loadingMovie->stop();
    }
    if (!m_starUser)
        updateNavigationButtons();
}

void KvMailInnerBrowner::copyUrl()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    // setMimeData() passes the object to the clipboard, so it must not be deleted here.
    auto* data = new QMimeData;
    data->setText(QUrl(webEngineView->url()).toString());
    clipboard->setMimeData(data);
}

void KvMailInnerBrowner::openUrlInDefaultBrowser()
{
    SystemProbe::openLink(QUrl(webEngineView->url()));
}

void KvMailInnerBrowner::setStarUserMode()
{
    // From here on clicked links are neither reported with signal_OpenUrlByLocal() nor opened on
    // the desktop. slot_openLink() stays connected and does nothing.
    disconnect(webEngineView, &QCefView::linkClicked, this, &KvMailInnerBrowner::slot_UrlClicked);
    forwardbutton->hide();
    // Makes showLoading() and showPage() leave the navigation buttons alone, and lets slot_back()
    // and slot_forward() keep the web page on show.
    m_starUser = true;
    m_strTitle = QObject::tr("starUser");
    updateTitleLabel();
    emit signal_titleChanged(m_strTitle);
}

QString KvMailInnerBrowner::saveSnapshot()
{
    // The result is the path of the saved picture, or an empty string when there is no user, no
    // data folder, no way to create the subfolder, or when saving fails.
    CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user || user->m_strUserDataDir.isEmpty())
        return QString();
    const QString folder = user->m_strUserDataDir + QStringLiteral("/starPic/");
    if (!QDir().mkpath(folder))
        return QString();
    QImage picture(webEngineView->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so whatever the view does not paint would show as
    // noise.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    webEngineView->render(&painter);
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString path = folder + CommonFun::createUuidBase64() + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

void KvMailInnerBrowner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPictures();
    // The room for the title depends on the width of the bar, so the text is shortened afresh from
    // the full m_strTitle.
    updateTitleLabel();
}

// The pictures fill their fixed labels, whose sizes follow the DPI.
void KvMailInnerBrowner::fitPictures()
{
    // Resize events come often, while loading and smoothly scaling the picture is slow, so the
    // work is done only when the label's fixed size has changed. The check on labelPic stands for
    // the movie's label as well.
    if (labelPic->maximumSize() == m_pictureSize)
        return;
    m_pictureSize = labelPic->maximumSize();
    labelPic->setPixmap(QPixmap(QStringLiteral("Resources/images/FriendDetail/failed.png"))
                            .scaled(m_pictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_loadingMovie->setScaledSize(lblLoading->maximumSize());
}

void KvMailInnerBrowner::updateTitleLabel()
{
    // An empty title leaves the text already in the label.
    if (m_strTitle.isEmpty())
        return;
    // What is left between the two side boxes. Unscaled, a bar 400 wide gives 400 - 78 - 78 - 30 =
    // 214 for the text. Below 186 the result is negative, which is why the shortening uses at
    // least 0.
    const int room = buttonWidget->width() - widget_2->width() - widget_3->width() - DpiScale::scaleValue(30);
    const QFontMetrics metrics(webViewTitle->font());
    webViewTitle->setText(metrics.horizontalAdvance(m_strTitle) > room
                              ? InertText::elided(m_strTitle, metrics, qMax(0, room))
                              : m_strTitle);
}

void KvMailInnerBrowner::updateNavigationButtons()
{
    backbutton->setEnabled(webEngineView->browserCanGoBack());
    forwardbutton->setEnabled(webEngineView->browserCanGoForward());
}

void KvMailInnerBrowner::slot_loadFinished(bool bSuccess)
{
    // Otherwise the timer would later stop a page that is already there and cover it with the
    // failure page.
    m_loadTimer.stop();
    IMLOG_DEBUG << "loadresult = " << (bSuccess ? 1 : 0) << "\n";
    webViewloadProgress->hide();
    webViewloadProgress->setValue(0);
    m_loading = false;
    refreshbutton->setIconText(kRefreshGlyph, 16, 0);
    refreshbutton->setToolTip(QObject::tr("refresh"));
    // After a timeout, the stop in slot_loadTimeOut() can still bring the view's finish signal
    // here, and the failure page must then stay.
    showPage(m_timedOut ? LoadFailedPage : WebPage);
}

void KvMailInnerBrowner::slot_UrlClicked(QUrl url)
{
    // With delegation on, the owner decides what becomes of the link and nothing is opened here.
    if (m_linkDelegation) {
        emit signal_OpenUrlByLocal(url.toString());
        return;
    }
    // Loading it here would only report it again: the browser does not load such links.
    SystemProbe::openLink(url);
}

void KvMailInnerBrowner::slot_UrlChanged(QUrl)
{
    updateNavigationButtons();
}

void KvMailInnerBrowner::slot_UrlChanged(QString)
{
    updateNavigationButtons();
}

void KvMailInnerBrowner::slot_loadProgress(int iProgress)
{
    if (!m_toolBarVisible)
        return;
    webViewloadProgress->setValue(iProgress);
    // Full progress hides the line without waiting for the finish signal; slot_loadFinished()
    // hides and resets it again in any case.
    if (iProgress >= 100) {
        webViewloadProgress->hide();
        webViewloadProgress->setValue(0);
    }
}

void KvMailInnerBrowner::slot_loadStarted()
{
    // While this is set, the refresh button shows the stop glyph and slot_refresh() stops the load
    // instead of repeating it.
    m_loading = true;
    refreshbutton->setIconText(kStopGlyph, 16, 0);
    refreshbutton->setToolTip(QObject::tr("cancel"));
    // Off only for the time of the load; updateNavigationButtons() sets it again from the
    // browser's history.
    forwardbutton->setEnabled(false);
    if (m_toolBarVisible)
        webViewloadProgress->show();
}

void KvMailInnerBrowner::slot_titleChanged(QString strTitle)
{
    // Stored even when the bar is hidden, so that the next resize can still put it into the label.
    m_strTitle = strTitle;
    if (m_toolBarVisible) {
        // Qt tool tips render text that looks like markup, so the page's title passes through
        // InertText first.
        webViewTitle->setToolTip(InertText::toolTip(strTitle));
        updateTitleLabel();
    }
    emit signal_titleChanged(strTitle);
}

void KvMailInnerBrowner::slot_back()
{
    // In star user mode the current page stays on show while the view goes back.
    if (!m_starUser)
        showLoading();
    webEngineView->triggerPageAction(QCefView::Back);
}

void KvMailInnerBrowner::slot_forward()
{
    if (!m_starUser)
        showLoading();
    webEngineView->triggerPageAction(QCefView::Forward);
}

void KvMailInnerBrowner::slot_refresh()
{
    // m_loading is not cleared here: the finish signal does that and gives the button its refresh
    // glyph back.
    if (m_loading) {
        webEngineView->triggerPageAction(QCefView::Stop);
        return;
    }
    // Gives the reload its full time and clears an earlier timeout. Unlike slot_tryAgain(), the
    // page now shown stays in place meanwhile.
    restartLoadTimer();
    webEngineView->triggerPageAction(QCefView::Reload);
}

void KvMailInnerBrowner::slot_showMenu()
{
    // The menu opens 30 pixels below the button's upper left corner. exec() returns once the menu
    // is closed, and the choice arrives through slot_menuClicked().
    m_moreMenu->exec(menuButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, 30));
}

void KvMailInnerBrowner::slot_menuClicked(QAction* pAction)
{
    // Actions are told apart by pointer, so their texts may be translated freely. The first two
    // are carried out here; the others are only announced to the owner.
    if (pAction == m_openDefaultAction)
        openUrlInDefaultBrowser();
    else if (pAction == m_copyUrlAction)
        copyUrl();
    else if (pAction == m_transmitAction)
        emit signal_Transmit();
    else if (pAction == m_favoriteAction)
        emit signal_Favorite();
    else if (pAction == m_shareToFriendsAction)
        emit signal_ShareToFriends();
    else if (pAction == m_shareToForumAction)
        emit signal_ShareToForum();
}

void KvMailInnerBrowner::slot_WebClickDownload(QNetworkRequest linkRequest)
{
    IMLOG_DEBUG << "download url = " << urlForLog(linkRequest.url()) << "\n";
}

void KvMailInnerBrowner::on_readyRead()
{
    if (m_reply && m_file)
        m_file->write(m_reply->readAll());
}

void KvMailInnerBrowner::replyFinished(QNetworkReply* _reply)
{
    if (!_reply || _reply->error() != QNetworkReply::NoError || !m_file)
        return;
    m_file->close();
    m_file = nullptr;
}

void KvMailInnerBrowner::slot_addObject() {}

void KvMailInnerBrowner::slot_tryAgain()
{
    // The failure page gives way to the loading page before the reload, and slot_loadFinished()
    // then picks the page to show.
    showLoading();
    restartLoadTimer();
    webEngineView->triggerPageAction(QCefView::Reload);
}

void KvMailInnerBrowner::slot_loadTimeOut()
{
    // Set before the load is stopped, because stopping it may report the finish at once and
    // slot_loadFinished() reads this flag.
    m_timedOut = true;
    m_loadTimer.stop();
    webEngineView->browserStopLoad();
    showPage(LoadFailedPage);
}

void KvMailInnerBrowner::slot_notifyBrowserPopup(QString target_url)
{
    IMLOG_DEBUG << "entry fun KvMailInnerBrowner::slot_notifyBrowserPopup" << "\n";
    if (target_url.contains(QLatin1String("mailto:")))
        return;
    // A page opens a few windows at a time, however often it asks.
    m_popups.removeAll(nullptr);
    // Windows closed earlier have left the list by now, so with three open a fourth is refused
    // until one of them is closed.
    if (m_popups.size() >= kMaxPopupWindows) {
        IMLOG_DEBUG << "KvMailInnerBrowner refused a window: " << kMaxPopupWindows << " are open" << "\n";
        return;
    }
    // The window has no parent, so it is not deleted along with this browser. It brings a browser
    // with its own list, so the limit counts for each browser separately.
    auto* window = new KvMailEmbedBrowser;
    // Without it a closed window would live on unseen and keep its place in the count.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_popups.append(window);
    window->openUrl(target_url);
}

void KvMailInnerBrowner::onLoadingStateChanged(bool isLoading, bool, bool)
{
    // The history is settled only when loading ends, so the start of a load does not touch the
    // buttons here.
    if (!isLoading)
        updateNavigationButtons();
}

void KvMailInnerBrowner::slot_openLink(QUrl) {}
