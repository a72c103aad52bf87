/*
 * Embeds a browser in a widget and passes traffic both ways. createBrowser builds a CCefWindow and
 * a QCefViewBrowserHandler, connects the window's signals to the view's slots, and swaps the pair
 * in once the engine accepts the request. Page events then come up through the window's signals to
 * the slots, some of which store a value or emit the view's own signal. Commands go down through
 * browserHandler() or browser(), and both may be null, so callers test them first. Requests for
 * cookies or page source are answered later through visitors that hold the window by guarded
 * pointer.
 */
#include "qcef/QCefView.h"
#include "shared/CefQtText.h"

#include "browser/CefRuntime.h"
#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "include/cef_cookie.h"
#include "qcef/CCefWindow.h"
#include "qcef/QCefMessages.h"
#include "qcef/QCefViewBrowserHandler.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>

namespace {


// Passes cookies one by one to the window's signal. The engine holds the visitor by reference
// count and may outlast the view with it, hence the guarded window pointer.
class CookieVisitor : public CefCookieVisitor
{
public:
    explicit CookieVisitor(CCefWindow* window) : window_(window) {}
    bool Visit(const CefCookie& cookie, int, int, bool&) override
    {
        const QString name = toQt(cookie.name);
        const QString value = toQt(cookie.value);
        CCefWindow::relay(window_, [&](CCefWindow* window) { emit window->cookieAdded(name, value); });
        // True asks for the next cookie. The unnamed last parameter is the delete flag; leaving it
        // untouched keeps the cookie.
        return true;
    }

private:
    QPointer<CCefWindow> window_;
    IMPLEMENT_REFCOUNTING(CookieVisitor);
};

// Receives the page source that toHtmlImg asks for. It stores the image string given with the
// request, so the signal delivers that string and the source together, and its browser reference
// lasts until the visitor is released.
class Visitor : public CefStringVisitor
{
public:
    Visitor(CefRefPtr<CefBrowser> browser, const QString& image, CCefWindow* window)
        : browser_(browser), image_(image), window_(window)
    {
    }
    void Visit(const CefString& string) override
    {
        const QString source = toQt(string);
        CCefWindow::relay(window_, [&](CCefWindow* window) { emit window->toHtmlImg(image_, source); });
    }

private:
    CefRefPtr<CefBrowser> browser_;
    const QString image_;
    QPointer<CCefWindow> window_;
    IMPLEMENT_REFCOUNTING(Visitor);
};

// Login cookies stay out of page scripts and off plain http.
void copyLoginCookie(CefRefPtr<CefCookieManager> manager, const QString& url, const QString& name,
                     const QString& value)
{
    // An empty value means there is nothing to copy; a cookie already stored under that name is
    // left as it is.
    if (value.isEmpty())
        return;
    CefCookie cookie;
    cookie.name = toCef(name);
    // The trip through Latin-1 limits the value to that character set before it is converted for
    // the engine.
    cookie.value = toCef(QString::fromLatin1(value.toLatin1()));
    cookie.secure = 1;
    cookie.httponly = 1;
    // No domain or expiry is set, so this is a session cookie for the url's host alone. The null
    // callback means that nobody waits for the result.
    manager->SetCookie(toCef(url), cookie, nullptr);
}

// Both cookies are set for the login url. Without global data or a passport server nothing is
// copied and the browser simply starts without them.
void copyLoginCookies(CefRefPtr<CefCookieManager> manager)
{
    CGlobalData* context = CGlobalData::instance();
    CPassportLoginServer* passport = context ? context->getPassportLoginServer() : nullptr;
    if (!passport)
        return;
    const QString url = CUrlConfig::loginUrl();
    copyLoginCookie(manager, url, CommonFun::getTgcCookieName(), passport->getTGC());
    copyLoginCookie(manager, url, CommonFun::getRememberCookieName(), passport->getIdsR());
}

} // namespace

// The window and client of one browser. createBrowser makes a new one each time, and destroying it
// asks the client to close its browsers, so replacing or resetting d_ is what ends a page.
class QCefViewPrivate
{
public:
    ~QCefViewPrivate()
    {
        if (handler)
            handler->closeBrowsers(false);
    }

    // Guarded because the container widget owns the window and can delete it while this object
    // still exists.
    QPointer<CCefWindow> window;
    CefRefPtr<QCefViewBrowserHandler> handler;
};

QCefView::QCefView(QWidget* parent) : QCefView(parent, RenderProcess::Shared) {}

QCefView::QCefView(bool copyLoginCookies, QWidget* parent) : QCefView(copyLoginCookies, parent, RenderProcess::Shared) {}

QCefView::QCefView(bool copyLoginCookies, QString url, QWidget* parent)
    : QCefView(copyLoginCookies, std::move(url), parent, RenderProcess::Shared)
{
}

// Creates no browser: d_ stays null until loadUrl, and until then navigation calls do nothing and
// queries about the browser return false, empty or zero.
QCefView::QCefView(QWidget* parent, RenderProcess process) : QWidget(parent), process_(process) {}

QCefView::QCefView(bool copyLoginCookies, QWidget* parent, RenderProcess process)
    : QCefView(copyLoginCookies, QStringLiteral("about:blank"), parent, process)
{
}

QCefView::QCefView(bool copyLoginCookies, QString url, QWidget* parent, RenderProcess process)
    : QWidget(parent), process_(process)
{
    // Notifications that arrive while this constructor runs reach the base versions of the slots,
    // since a subclass's overrides are not yet in place.
    createBrowser(copyLoginCookies, url);
}

// The order matters. Listeners are cut off first, so closing the browser emits nothing to them
// from a half-destroyed view. d_ is reset here, before the QWidget destructor deletes the
// container and with it the native window the browser lives in.
QCefView::~QCefView()
{
    disconnect(this, nullptr, nullptr, nullptr);
    window()->removeEventFilter(this);
    d_.reset();
}

void QCefView::loadUrl(bool copyLoginCookies, QString url)
{
    createBrowser(copyLoginCookies, url);
}

// Builds the new browser beside the old one and touches the members only after CreateBrowser has
// accepted the request. If it is refused, the previous page stays in place and keeps working.
void QCefView::createBrowser(bool copyCookies, const QString& url)
{
    auto d = std::make_unique<QCefViewPrivate>();
    auto* cefWindow = new CCefWindow(windowHandle());
    d->window = cefWindow;
    // Contained before its native window exists: where windows cannot be re-parented, the
    // container would otherwise replace the native window the browser lives in.
    QWidget* container = QWidget::createWindowContainer(cefWindow, this);
    // Hidden until the engine accepts the browser, so a refused attempt shows nothing.
    container->hide();
    cefWindow->create();

    // Connected first: the browser may report before CreateBrowser returns.
    connect(cefWindow, &CCefWindow::loadingStateChanged, this, &QCefView::onLoadingStateChanged);
    connect(cefWindow, &CCefWindow::uploadFile, this, &QCefView::onUpLoadfile);
    connect(cefWindow, &CCefWindow::loadStart, this, &QCefView::onLoadStart);
    connect(cefWindow, &CCefWindow::loadEnd, this, &QCefView::onLoadEnd);
    connect(cefWindow, &CCefWindow::loadError, this, &QCefView::onLoadError);
    connect(cefWindow, &CCefWindow::processUrlRequest, this, &QCefView::onQCefUrlRequest);
    connect(cefWindow, &CCefWindow::processQueryRequest, this, &QCefView::onQCefQueryRequest);
    connect(cefWindow, &CCefWindow::invokeMethodNotify, this, &QCefView::onInvokeMethodNotify);
    connect(cefWindow, &CCefWindow::notifyBrowserLifeSpan, this, &QCefView::onNotifyBrowserLifeSpan);
    connect(cefWindow, &CCefWindow::notifyBrowserPopup, this, &QCefView::onNotifyBrowserPopup);
    connect(cefWindow, &CCefWindow::toHtmlImg, this, &QCefView::showHtmlImg);
    connect(cefWindow, &CCefWindow::renderProcessTerminated, this, &QCefView::slot_renderProcessTerminated);
    connect(cefWindow, &CCefWindow::linkClicked, this, &QCefView::openlinkClicked);
    connect(cefWindow, &CCefWindow::titleChange, this, &QCefView::slot_titleChange);
    connect(cefWindow, &CCefWindow::urlChange, this, &QCefView::slot_urlChange);
    connect(cefWindow, &CCefWindow::loadingProgressChange, this, &QCefView::slot_loadingProgressChange);
    connect(cefWindow, &CCefWindow::cookieAdded, this, &QCefView::slot_cookieAdded);
    connect(cefWindow, &CCefWindow::contentsSizeChanged, this, &QCefView::contentsSizeChanged);

    CefWindowInfo info;
    // The browser becomes a child of cefWindow's native window, which is why that window is
    // created above. The rectangle is only its starting size.
    info.SetAsChild(cefWindow->winId(), CefRect(0, 0, 365, 510));
    CefBrowserSettings settings;
    settings.plugins = STATE_DISABLED;
    if (CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr)) {
        cookies->SetSupportedSchemes({CefString("http"), CefString("https")}, true, nullptr);
        // Done before CreateBrowser, so the login cookies are requested ahead of the page's first
        // load.
        if (copyCookies)
            copyLoginCookies(cookies);
    }
    d->handler = new QCefViewBrowserHandler(cefWindow);
    // A context made from the global one shares its storage, so a view set Apart sees the same
    // cookies, the login included. A null context means the global one itself.
    CefRefPtr<CefRequestContext> context = process_ == RenderProcess::Apart
                                               ? CefRequestContext::CreateContext(CefRequestContext::GetGlobalContext(), nullptr)
                                               : nullptr;
    // Success only means that the request was accepted. The browser itself arrives later through
    // the client, so browser() can still be null after this returns.
    if (!CefBrowserHost::CreateBrowser(info, d->handler.get(), toCef(url), settings, nullptr, context)) {
        qDebug() << "Failed to create browser.";
        // Cleared so that the private object's destructor has no client to close. Deleting the
        // container takes cefWindow with it, and d_ and container_ still describe the earlier
        // browser.
        d->handler = nullptr;
        delete container;
        return;
    }

    // The old browser closes; its window goes with its container.
    if (d_ && d_->window)
        d_->window->disconnect(this);
    // The assignment destroys the previous private object, whose destructor asks the old client to
    // close. The disconnect must come before it, or the closing page's signals would be taken for
    // the new page's.
    d_ = std::move(d);
    QWidget* old = container_;
    container_ = container;
    container_->show();
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        setLayout(grid);
    }
    if (old) {
        grid->removeWidget(old);
        old->hide();
        // Deleted from the event loop and not here, because this call may come from a slot that
        // the old window's own signal is still running.
        old->deleteLater();
    }
    grid->addWidget(container_, 0, 0);

    // The filter sits on the top-level window, whose moves and resizes the browser must hear
    // about. Removing it first keeps a single registration after repeated loads.
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
}

// The pointer is borrowed from d_. It is null before the first browser and must not be kept across
// createBrowser, which replaces the client.
QCefViewBrowserHandler* QCefView::browserHandler() const
{
    return d_ ? d_->handler.get() : nullptr;
}

// Null without a client and also while the client has no main browser yet, so a command sent right
// after loadUrl may do nothing.
CefRefPtr<CefBrowser> QCefView::browser() const
{
    QCefViewBrowserHandler* client = browserHandler();
    return client ? client->mainBrowser() : nullptr;
}

// The client is told before LoadURL so that it knows of the request when the navigation starts.
// The url is not remembered: without a browser the call has no later effect.
void QCefView::navigateToUrl(const QString& url)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->userLoads();
    if (CefRefPtr<CefBrowser> b = browser()) {
        if (CefRefPtr<CefFrame> frame = b->GetMainFrame())
            frame->LoadURL(toCef(url));
    }
}

// The engine shows content as if it had been loaded from url, so relative links in it resolve
// against that address.
void QCefView::navigateToString(const QString& content, const QString& url)
{
    if (CefRefPtr<CefBrowser> b = browser()) {
        if (CefRefPtr<CefFrame> frame = b->GetMainFrame())
            frame->LoadString(toCef(content), toCef(url));
    }
}

bool QCefView::browserCanGoBack()
{
    CefRefPtr<CefBrowser> b = browser();
    return b && b->CanGoBack();
}

bool QCefView::browserCanGoForward()
{
    CefRefPtr<CefBrowser> b = browser();
    return b && b->CanGoForward();
}

void QCefView::browserGoBack()
{
    if (CefRefPtr<CefBrowser> b = browser())
        b->GoBack();
}

void QCefView::browserGoForward()
{
    if (CefRefPtr<CefBrowser> b = browser())
        b->GoForward();
}

bool QCefView::browserIsLoading()
{
    CefRefPtr<CefBrowser> b = browser();
    return b && b->IsLoading();
}

// Goes through the client and not straight to CefBrowser, so a change to how this call reloads
// belongs in userReloads.
void QCefView::browserReload()
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->userReloads();
}

void QCefView::browserStopLoad()
{
    if (CefRefPtr<CefBrowser> b = browser())
        b->StopLoad();
}

QString QCefView::title() const { return title_; }

// Asks the main frame for its present address instead of returning the last one signalled. The
// result is empty if the window, browser or frame is missing.
QString QCefView::url() const
{
    if (!d_ || !d_->window)
        return QString();
    CefRefPtr<CefBrowser> b = browser();
    CefRefPtr<CefFrame> frame = b ? b->GetMainFrame() : nullptr;
    return frame ? toQt(frame->GetURL()) : QString();
}

QIcon QCefView::icon() const { return QIcon(); }

// True as soon as a browser has been requested successfully, which can be before browser() returns
// one.
bool QCefView::isbrowserStartInit() const { return d_ != nullptr; }

unsigned int QCefView::getCefWinId() const
{
    return d_ && d_->window ? static_cast<unsigned int>(d_->window->winId()) : 0;
}

// Works in two stages. Navigation actions need only the browser and return at once; editing
// actions go on to need the main frame. NoWebAction and WebActionCount match no case in either
// switch and do nothing.
void QCefView::triggerPageAction(QCefView::WebAction action)
{
    CefRefPtr<CefBrowser> b = browser();
    if (!b)
        return;
    switch (action) {
    case Back:
        b->GoBack();
        return;
    case Forward:
        b->GoForward();
        return;
    case Stop:
        b->StopLoad();
        return;
    case Reload:
        b->Reload();
        return;
    default:
        break;
    }
    CefRefPtr<CefFrame> frame = b->GetMainFrame();
    if (!frame)
        return;
    switch (action) {
    case Cut:
        frame->Cut();
        break;
    case Copy:
        frame->Copy();
        break;
    case Paste:
        frame->Paste();
        break;
    case Undo:
        frame->Undo();
        break;
    case Redo:
        frame->Redo();
        break;
    case SelectAll:
        frame->SelectAll();
        break;
    default:
        break;
    }
}

// Returns at once; the cookies come later, one cookieAdded signal each. They are read from the
// global manager, so they include those of other pages that share it and not just this view's.
void QCefView::VisitAllCookies()
{
    if (!d_ || !d_->window)
        return;
    if (CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr))
        manager->VisitAllCookies(new CookieVisitor(d_->window));
}

// The source arrives later through the window's signal and ends in showHtmlImg, with image passed
// along unchanged so that an override can match the answer to its request.
void QCefView::toHtmlImg(const QString& image)
{
    if (!d_ || !d_->window)
        return;
    CefRefPtr<CefBrowser> b = browser();
    CefRefPtr<CefFrame> frame = b ? b->GetMainFrame() : nullptr;
    if (frame)
        frame->GetSource(new Visitor(b, image, d_->window));
}

// Fails early if the frame is gone. The message itself goes to the main frame and carries frameId
// as its first value, which tells the sub-process where the event belongs. For all frames use
// broadcastEvent, which sends 0.
bool QCefView::triggerEvent(int frameId, const QString& name, const QCefEvent& event)
{
    if (name.isEmpty() || !d_ || !d_->handler)
        return false;
    CefRefPtr<CefBrowser> b = browser();
    if (!b || !b->GetFrame(static_cast<int64>(frameId)))
        return false;
    return d_->handler->sendToMainFrame(QCefMessages::makeTriggerEvent(frameId, name, event));
}

bool QCefView::broadcastEvent(const QString& name, const QCefEvent& event)
{
    if (name.isEmpty() || !d_ || !d_->handler)
        return false;
    // Frame id 0 addresses every frame, so no single frame is looked up here.
    return d_->handler->sendToMainFrame(QCefMessages::makeTriggerEvent(0, name, event));
}

// The answer is read from query itself, so setResponseResult must be called on it first. An
// untouched query is sent as a failure with empty text and error 0.
bool QCefView::responseQCefQuery(const QCefQuery& query)
{
    if (!d_ || !d_->handler)
        return false;
    return d_->handler->answerQuery(query.id(), query.result(), toCef(query.response()), query.error());
}

// This and the setters below act on the current client only. They do nothing before a browser has
// been requested, and since createBrowser makes a new client, they must be called again after
// loadUrl.
void QCefView::setContextMenuHandler(CefContextMenuHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setContextMenuHandler(handler);
}

void QCefView::setDialogHandler(CefDialogHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setDialogHandler(handler);
}

void QCefView::setDisplayHandler(CefDisplayHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setDisplayHandler(handler);
}

void QCefView::setDownloadHandler(CefDownloadHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setDownloadHandler(handler);
}

void QCefView::setJSDialogHandler(CefJSDialogHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setJSDialogHandler(handler);
}

void QCefView::setKeyboardHandler(CefKeyboardHandler* handler)
{
    if (QCefViewBrowserHandler* client = browserHandler())
        client->setKeyboardHandler(handler);
}

QStringList QCefView::fileNameFilters(const QStringList& acceptTypes)
{
    QStringList filters;
    for (const QString& type : acceptTypes) {
        if (type.endsWith(QLatin1String("image/*"))) {
            filters << QStringLiteral("*.gif *.jpeg *.jpg *.png *.svg");
            continue;
        }
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
        QString pattern = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
        if (!pattern.startsWith(QLatin1String("*."))) {
            if (!pattern.startsWith(QLatin1Char('.')))
                pattern.prepend(QLatin1Char('.'));
            if (!pattern.startsWith(QLatin1Char('*')))
                pattern.prepend(QLatin1Char('*'));
        }
        filters << pattern;
    }
    return filters;
}

// Notifications

void QCefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    emit loadingStateChanged(isLoading, canGoBack, canGoForward);
}

// Empty like several slots below: these are hooks for subclasses, and an override loses nothing by
// not calling the base.
void QCefView::onLoadStart() {}

// Runs the file dialog for a page's upload field and passes the chosen paths to the client. An
// override must also end with finishFileDialog or leave the page's request without a reply.
void QCefView::onUpLoadfile(QStringList accept_filters)
{
    CefRuntimeDialog dialog;
    dialog.kind = CefRuntimeDialog::OpenFiles;
    dialog.title = QStringLiteral("打开文件");
    dialog.filters = fileNameFilters(accept_filters);
    dialog.fromPage = true;
    dialog.window = window();
    const CefRuntimeDialogAnswer answer = CefRuntime::runDialog(dialog);
    // A dialog that was not accepted is still reported, as an empty list. d_ is read only now,
    // since it may have changed while the dialog was open.
    if (d_ && d_->handler)
        d_->handler->finishFileDialog(answer.accepted ? answer.paths : QStringList());
}

void QCefView::onLoadEnd(int) {}

void QCefView::onLoadError(int, const QString&, const QString&) {}

void QCefView::onQCefUrlRequest(const QString&) {}

void QCefView::onQCefQueryRequest(const QCefQuery&) {}

void QCefView::onInvokeMethodNotify(int, int, const QString&, const QVariantList&) {}

void QCefView::onNotifyBrowserLifeSpan(bool) {}

void QCefView::onNotifyBrowserPopup(const QString&) {}

void QCefView::showHtmlImg(const QString&, const QString&) {}

void QCefView::openlinkClicked(const QString& link_url)
{
    // Tolerant parsing repairs small mistakes in a page's link, such as unescaped spaces, where
    // strict parsing would give an invalid url.
    emit linkClicked(QUrl(link_url, QUrl::TolerantMode));
}

void QCefView::slot_renderProcessTerminated(int status)
{
    emit renderProcessTerminated(status);
}

void QCefView::slot_urlChange(const QString& url)
{
    url_ = url;
    emit urlChange(url);
}

void QCefView::slot_titleChange(const QString& title)
{
    // Stored before the signal, so a listener that calls title() gets the new one.
    title_ = title;
    emit titleChange(title);
}

void QCefView::slot_loadingProgressChange(int progress)
{
    emit loadingProgress(progress);
}

void QCefView::slot_cookieAdded(const QString& cookie_name, const QString& cookie_value)
{
    emit cookieAdded(cookie_name, cookie_value);
}

void QCefView::contentsSizeChanged(QSize) {}

// Tells the engine when the top-level window moves or resizes, so that it can adjust popups such
// as an open drop-down list. The event is only observed and still goes to its receiver.
bool QCefView::eventFilter(QObject* watched, QEvent* event)
{
    if (d_ && watched == window() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (CefRefPtr<CefBrowser> b = browser())
            b->GetHost()->NotifyMoveOrResizeStarted();
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the filter when the view changes parent. During ParentAboutToChange window() is still the
// old top-level window, and by ParentChange it is the new one, so each call reaches the right
// window. With no browser yet the filter does no harm, because eventFilter tests d_.
void QCefView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange)
        window()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange)
        window()->installEventFilter(this);
    QWidget::changeEvent(event);
}
