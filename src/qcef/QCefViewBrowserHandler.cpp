/*
 * Engine callbacks arrive on the runtime's UI thread and are mostly passed through
 * CCefWindow::relay, which runs a lambda that emits a signal on the view's window; where its
 * result is used, false stands for no window left. Page messages first pass a check of their
 * frame, then go to the message router, then are tried as page calls. OnAfterCreated builds the
 * router and records the main browser, and the OnBeforeClose that brings the browser count to zero
 * takes the router and query handler down again. Members shared with the GUI thread are read under
 * a mutex, and engine callbacks are swapped out under it and invoked after it is released. The
 * crash state has no lock: the view's requests to change it are posted to the UI thread as tasks.
 */
#include "qcef/QCefViewBrowserHandler.h"
#include "shared/CefQtText.h"

#include "browser/CefRuntime.h"

#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"
#include "include/cef_task.h"
#include "qcef/CCefWindow.h"
#include "qcef/QCefMessages.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QCefQueryHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>
#include <cmath>

namespace {


constexpr int kCopyKey = 0x43; // the C key
// The same limit serves both counts in mayReloadAfterCrash: three reloads pass and the fourth is
// refused.
constexpr int kCrashReloadsPerWindow = 3;
// Applies to reloads after the program's render process ended; the count for a page's own renderer
// has no time limit.
constexpr qint64 kCrashReloadWindowMs = 60000;
// How often a failure page looks whether its page may come back.
constexpr qint64 kCrashRetryPollMs = 1000;

// Handed out by reference so that setCrashClock can replace it. While the function is empty,
// crashClockNow uses the steady clock.
std::function<qint64()>& crashClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 crashClockNow()
{
    if (const std::function<qint64()>& clock = crashClock())
        return clock();
    // A steady clock does not jump when the system time is changed, so the differences taken in
    // mayReloadAfterCrash stay true.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Schemes the browser loads itself without telling the view.
bool isOwnScheme(const QString& scheme)
{
    // QUrl gives the scheme in lower case, so an exact comparison is enough. "file" is absent
    // because OnBeforeBrowse deals with it before asking here, and "qcef" is absent because those
    // links go to the view.
    static const QStringList schemes = {QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("qrc"),
                                        QStringLiteral("about"), QStringLiteral("data"),  QStringLiteral("blob")};
    return schemes.contains(scheme);
}

// The path must already be canonical. The folder is made canonical here, so links and ".." in it
// do not spoil the comparison; a folder that does not exist has an empty canonical path and
// therefore contains nothing.
bool isFileIn(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && CommonFun::isPathInside(path, canonicalFolder);
}

// Accepts a service host, the mail host of the current environment, or the mobile-web host of any
// of the environments 0 to 2.
bool isEndpointHost(const QUrl& url)
{
    if (CServiceHosts::isServiceHost(url))
        return true;
    const QString origin = CServiceHosts::originKey(url);
    // Both sides must be non-empty, otherwise an address without an origin key would match a host
    // that has none either.
    const auto sameHost = [&origin](const QString& host) {
        return !host.isEmpty() && !origin.isEmpty() && CServiceHosts::originKey(host) == origin;
    };
    if (sameHost(CUrlConfig::hostOfKind(QStringLiteral("mail"), CommonFun::currentEnvironment())))
        return true;
    // Unlike mail, the mobile-web host is accepted for all three environments, whichever one is
    // current.
    for (int environment = 0; environment <= 2; ++environment) {
        if (sameHost(CUrlConfig::hostOfKind(QStringLiteral("mobile-web"), environment)))
            return true;
    }
    return false;
}

// A download's name from the page, as a plain file name.
QString downloadName(const QString& suggested)
{
    // A suggestion that leaves nothing after plainFileName still needs a name for the save dialog,
    // hence the fallback.
    const QString name = CommonFun::plainFileName(suggested);
    return name.isEmpty() ? QStringLiteral("download") : name;
}

} // namespace

// The query handler exists from the start, while the router that uses it is created only in
// OnAfterCreated.
QCefViewBrowserHandler::QCefViewBrowserHandler(CCefWindow* window)
    : window_(window), queryHandler_(std::make_shared<QCefQueryHandler>(window))
{
}

QCefViewBrowserHandler::~QCefViewBrowserHandler()
{
    // The last reference is gone by now, so no lock is taken. A chooser still waiting is cancelled
    // so that its page gets an answer.
    if (fileDialog_)
        fileDialog_->Cancel();
    // The router holds a plain pointer to the query handler, so it has to forget it before the
    // shared pointer releases it. After a regular last close both members are already null.
    if (router_ && queryHandler_)
        router_->RemoveHandler(queryHandler_.get());
}

namespace {

// One mutex and one list serve all handlers in the process. As statics inside functions they are
// constructed at first use, so registering a folder does not depend on the order of static
// initialisation.
QMutex& trustedFoldersMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& trustedFolders()
{
    static QStringList folders;
    return folders;
}

bool isInTrustedFolder(const QString& path)
{
    // The lock is held during the whole walk, including the file system lookups in isFileIn, so
    // the list cannot change under the loop.
    QMutexLocker lock(&trustedFoldersMutex());
    for (const QString& folder : trustedFolders()) {
        if (isFileIn(path, folder))
            return true;
    }
    return false;
}

} // namespace

// The folder is kept as it was given and made canonical at each check, so it may be registered
// before it exists. Duplicates are recognised by their text: two spellings of one folder are both
// stored, which does no more than repeat a check.
void QCefViewBrowserHandler::addTrustedPageFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&trustedFoldersMutex());
    if (!trustedFolders().contains(folder))
        trustedFolders() << folder;
}

// Decides by scheme first: plain http, about, data and an empty address all fall through to false,
// so the failure page's own blank address is refused as well.
bool QCefViewBrowserHandler::isTrustedPage(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qrc"))
        return true;
    if (scheme == QLatin1String("https"))
        return isEndpointHost(url);
    if (scheme == QLatin1String("file")) {
        // Resolving links and ".." first means that a link inside an accepted folder is judged by
        // the place it points to. A missing file has no canonical path and is refused.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (path.isEmpty())
            return false;
        return isFileIn(path, QCoreApplication::applicationDirPath()) || isFileIn(path, CommonFun::getDataLocation())
               || isFileIn(path, CommonFun::getAppDataDir()) || isInTrustedFolder(path);
    }
    return false;
}

// For the view

CefRefPtr<CefBrowser> QCefViewBrowserHandler::mainBrowser()
{
    // The browser is set and cleared on the UI thread while the view asks from the GUI thread. The
    // caller gets its own reference, which stays valid even if the member is cleared a moment
    // later.
    QMutexLocker lock(&mutex_);
    return mainBrowser_;
}

void QCefViewBrowserHandler::closeBrowsers(bool forceClose)
{
    if (!CefCurrentlyOn(TID_UI)) {
        // The task holds a reference, so the handler outlives the wait until the UI thread runs
        // it. The second call then finds itself on the right thread and goes on below.
        CefRefPtr<QCefViewBrowserHandler> self(this);
        CefPostTask(TID_UI, CefCreateClosureTask([self, forceClose]() { self->closeBrowsers(forceClose); }));
        return;
    }
    if (CefRefPtr<CefBrowser> browser = mainBrowser())
        browser->GetHost()->CloseBrowser(forceClose);
}

// Answers the chooser that OnFileDialog stored. Calling it with none pending does nothing.
void QCefViewBrowserHandler::finishFileDialog(const QStringList& paths)
{
    CefRefPtr<CefFileDialogCallback> callback;
    int filterIndex = 0;
    {
        QMutexLocker lock(&mutex_);
        // Swapping the callback out under the lock makes sure it is answered once: a later finish
        // or cancel finds null. It is invoked after the lock is released, so whatever the engine
        // does in response cannot meet a held mutex.
        std::swap(callback, fileDialog_);
        filterIndex = fileDialogFilterIndex_;
    }
    if (!callback)
        return;
    std::vector<CefString> files;
    for (const QString& path : paths)
        files.push_back(toCef(path));
    callback->Continue(filterIndex, files);
}

// Takes the callback the same way as finishFileDialog, so whichever of the two comes first settles
// the request.
void QCefViewBrowserHandler::cancelFileDialog()
{
    CefRefPtr<CefFileDialogCallback> callback;
    {
        QMutexLocker lock(&mutex_);
        std::swap(callback, fileDialog_);
    }
    if (callback)
        callback->Cancel();
}

// Generates a setter and the matching CefClient getter for one handler kind. The view may install
// its own handler, and setting null returns to this object, which is why the class must itself
// implement each kind listed below. Both sides lock because the setter is for the GUI thread and
// the engine asks from its own.
#define QCEF_REPLACEABLE_HANDLER(Kind, member)                                   \
    void QCefViewBrowserHandler::set##Kind(CefRefPtr<Cef##Kind> handler)         \
    {                                                                             \
        QMutexLocker lock(&mutex_);                                               \
        member = handler;                                                         \
    }                                                                             \
    CefRefPtr<Cef##Kind> QCefViewBrowserHandler::Get##Kind()                     \
    {                                                                             \
        QMutexLocker lock(&mutex_);                                               \
        if (member)                                                               \
            return member;                                                        \
        return this;                                                              \
    }

QCEF_REPLACEABLE_HANDLER(ContextMenuHandler, contextMenuHandler_)
QCEF_REPLACEABLE_HANDLER(DialogHandler, dialogHandler_)
QCEF_REPLACEABLE_HANDLER(DisplayHandler, displayHandler_)
QCEF_REPLACEABLE_HANDLER(DownloadHandler, downloadHandler_)
QCEF_REPLACEABLE_HANDLER(JSDialogHandler, jsDialogHandler_)
QCEF_REPLACEABLE_HANDLER(KeyboardHandler, keyboardHandler_)

#undef QCEF_REPLACEABLE_HANDLER

bool QCefViewBrowserHandler::sendToMainFrame(CefRefPtr<CefProcessMessage> message)
{
    // A message without a name is refused, since the renderer could not tell what it is.
    if (!message || message->GetName().empty())
        return false;
    CefRefPtr<CefBrowser> browser = mainBrowser();
    if (!browser)
        return false;
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    if (!frame)
        return false;
    // Sending reports no result, so true means the message was handed over, not that the page
    // received it.
    frame->SendProcessMessage(PID_RENDERER, message);
    return true;
}

// Completes a page query by its id; false also covers the time after the last browser closed, when
// the handler is gone.
bool QCefViewBrowserHandler::answerQuery(int64 query_id, bool success, const CefString& response, int error)
{
    // The local shared pointer keeps the handler alive during completeQuery even if OnBeforeClose
    // swaps the member out meanwhile, and lets the call run without the lock.
    std::shared_ptr<QCefQueryHandler> handler;
    {
        QMutexLocker lock(&mutex_);
        handler = queryHandler_;
    }
    return handler && handler->completeQuery(query_id, success, response, error);
}

// Turns a page call into the window's invokeMethodNotify signal. A message that readPageCall does
// not accept gives false, as does a call with no window to take it. The check of the frame is made
// beforehand in OnProcessMessageReceived.
bool QCefViewBrowserHandler::handleInvokeMethodMessage(CefRefPtr<CefBrowser> browser, CefProcessId,
                                                       CefRefPtr<CefProcessMessage> message)
{
    QCefMessages::PageCall call;
    if (!browser || !QCefMessages::readPageCall(message, &call))
        return false;
    const int browserId = browser->GetIdentifier();
    return CCefWindow::relay(window_, [&](CCefWindow* window) {
        emit window->invokeMethodNotify(browserId, call.frameId, call.method, call.arguments);
    });
}

// CefClient

CefRefPtr<CefMessageRouterBrowserSide> QCefViewBrowserHandler::router()
{
    QMutexLocker lock(&mutex_);
    return router_;
}

bool QCefViewBrowserHandler::fromTrustedFrame(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                              CefRefPtr<CefProcessMessage> message)
{
    CefRefPtr<CefFrame> origin = frame;
    if (toQt(message->GetName()) == QLatin1String(QCefProtocol::kInvokeMethodNotify)) {
        CefRefPtr<CefListValue> arguments = message->GetArgumentList();
        // A page call names its frame by number in its arguments. A missing list, an argument that
        // is not an integer or an unknown frame leaves origin null, which becomes an empty address
        // below and is refused.
        origin = arguments && arguments->GetType(QCefProtocol::kIdxFrameId) == VTYPE_INT
                     ? browser->GetFrame(static_cast<int64>(arguments->GetInt(QCefProtocol::kIdxFrameId)))
                     : nullptr;
    }
    const QUrl url = origin ? QUrl(toQt(origin->GetURL())) : QUrl();
    if (isTrustedPage(url))
        return true;
    // One warning per browser id: a page that keeps sending is logged once, while its messages go
    // on being dropped.
    bool first = false;
    {
        QMutexLocker lock(&mutex_);
        const int id = browser->GetIdentifier();
        first = !untrustedReported_.contains(id);
        untrustedReported_.insert(id);
    }
    // Only the origin: addresses may carry tickets.
    if (first)
        qWarning().noquote() << "Dropped page messages from an untrusted frame:"
                             << url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                             | QUrl::RemoveFragment);
    return false;
}

bool QCefViewBrowserHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                      CefProcessId source_process,
                                                      CefRefPtr<CefProcessMessage> message)
{
    CEF_REQUIRE_UI_THREAD();
    // The frame check comes before the router, so queries and page calls are both held to it.
    if (!browser || !message || !fromTrustedFrame(browser, frame, message))
        return false;
    // The router takes its own query and cancel messages. What it does not recognise is tried as a
    // page call.
    if (CefRefPtr<CefMessageRouterBrowserSide> r = router()) {
        if (r->OnProcessMessageReceived(browser, frame, source_process, message))
            return true;
    }
    return handleInvokeMethodMessage(browser, source_process, message);
}

// CefContextMenuHandler

void QCefViewBrowserHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                 CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel> model)
{
    // An emptied model leaves the engine nothing to show, so no menu opens.
    if (model)
        model->Clear();
}

bool QCefViewBrowserHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                  CefRefPtr<CefContextMenuParams>, int, EventFlags)
{
    return false;
}

// CefDisplayHandler

void QCefViewBrowserHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url)
{
    const QString text = toQt(url);
    // The lambda refers to a local variable, so relay has to run it before returning. The same
    // holds for the other relayed lambdas that capture by reference.
    if (!text.isEmpty())
        CCefWindow::relay(window_, [&text](CCefWindow* window) { emit window->urlChange(text); });
}

void QCefViewBrowserHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title)
{
    const QString text = toQt(title);
    if (!text.isEmpty())
        CCefWindow::relay(window_, [&text](CCefWindow* window) { emit window->titleChange(text); });
}

bool QCefViewBrowserHandler::OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& new_size)
{
    const QSize size(new_size.width, new_size.height);
    CCefWindow::relay(window_, [&size](CCefWindow* window) { emit window->contentsSizeChanged(size); });
    return false;
}

void QCefViewBrowserHandler::OnLoadingProgressChange(CefRefPtr<CefBrowser>, double progress)
{
    const int whole = static_cast<int>(std::trunc(progress));
    CCefWindow::relay(window_, [whole](CCefWindow* window) { emit window->loadingProgressChange(whole); });
}

// CefDragHandler

bool QCefViewBrowserHandler::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, DragOperationsMask)
{
    return false;
}

// CefDownloadHandler

void QCefViewBrowserHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                              const CefString& suggested_name,
                                              CefRefPtr<CefBeforeDownloadCallback> callback)
{
    if (!callback)
        return;
    // The path is a proposal: the second argument of Continue asks for the save dialog, where the
    // user can change folder and name.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + downloadName(toQt(suggested_name)));
    callback->Continue(toCef(path), true);
}

void QCefViewBrowserHandler::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                               CefRefPtr<CefDownloadItemCallback>)
{
}

// CefJSDialogHandler

bool QCefViewBrowserHandler::OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString&, bool,
                                                  CefRefPtr<CefJSDialogCallback>)
{
    // False leaves the question to the engine's own dialog, so the callback is not used here.
    return false;
}

void QCefViewBrowserHandler::OnResetDialogState(CefRefPtr<CefBrowser>) {}

// CefKeyboardHandler

bool QCefViewBrowserHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle,
                                           bool*)
{
    if (event.type == KEYEVENT_RAWKEYDOWN && event.windows_key_code == kCopyKey && browser) {
        if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
            frame->Copy();
    }
    return false;
}

// CefLifeSpanHandler

bool QCefViewBrowserHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                           const CefString&, cef_window_open_disposition_t, bool user_gesture,
                                           const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                           CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*)
{
    // Only the user's own press lets a page ask the view for a window.
    if (!user_gesture)
        return true;
    const QString url = toQt(target_url);
    CCefWindow::relay(window_, [&url](CCefWindow* window) { emit window->notifyBrowserPopup(url); });
    // True stops the engine from creating a window in this case too; whether one appears is up to
    // whoever hears notifyBrowserPopup.
    return true;
}

void QCefViewBrowserHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser)
{
    CEF_REQUIRE_UI_THREAD();
    {
        QMutexLocker lock(&mutex_);
        // The router is built once and shared by later browsers of this handler, until the last
        // close takes it away.
        if (!router_) {
            CefMessageRouterConfig config;
            config.js_query_function = QCefProtocol::kQueryFunction;
            config.js_cancel_function = QCefProtocol::kQueryCancelFunction;
            router_ = CefMessageRouterBrowserSide::Create(config);
            // The router stores a plain pointer; queryHandler_ keeps the object alive until
            // RemoveHandler.
            router_->AddHandler(queryHandler_.get(), false);
        }
        // The browser created last becomes the main one. Its id is kept separately for the
        // comparison in OnBeforeClose.
        mainBrowser_ = browser;
        mainBrowserId_ = browser->GetIdentifier();
    }
    CCefWindow::relay(window_, [](CCefWindow* window) {
        emit window->notifyBrowserLifeSpan(true);
        // The window's geometry is read on its own thread.
        QMetaObject::invokeMethod(window, [window]() { window->fitBrowserWindow(); }, Qt::QueuedConnection);
    });
    ++browserCount_;
}

bool QCefViewBrowserHandler::DoClose(CefRefPtr<CefBrowser>)
{
    qDebug() << "~DoClose";
    // False lets the engine go on with its normal close, which leads to OnBeforeClose.
    return false;
}

void QCefViewBrowserHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser)
{
    CEF_REQUIRE_UI_THREAD();
    qDebug() << "~OnBeforeClose";
    // The router hears of the close while the query handler is still registered, so it can cancel
    // this browser's open queries through it.
    if (CefRefPtr<CefMessageRouterBrowserSide> r = router())
        r->OnBeforeClose(browser);
    {
        QMutexLocker lock(&mutex_);
        // Comparing ids keeps mainBrowser_ in place when some other browser of this handler
        // closes.
        if (browser->GetIdentifier() == mainBrowserId_)
            mainBrowser_ = nullptr;
    }
    // With two browsers the first close brings the count to 1 and stops here; the second brings it
    // to 0 and the shared parts below are taken down.
    if (--browserCount_ > 0)
        return;
    CefRefPtr<CefMessageRouterBrowserSide> r;
    std::shared_ptr<QCefQueryHandler> handler;
    {
        QMutexLocker lock(&mutex_);
        // Both are moved into locals under the lock, so answerQuery and router() find null from
        // now on. RemoveHandler can call back into the query handler to cancel queries, so it runs
        // after the lock is released.
        std::swap(r, router_);
        handler.swap(queryHandler_);
    }
    if (r && handler)
        r->RemoveHandler(handler.get());
    // Comes after RemoveHandler, when the router can no longer pass the handler new queries. The
    // local shared pointer keeps it alive up to here.
    if (handler)
        handler->dropPending();
    // Nobody can answer the chooser of a closed browser.
    cancelFileDialog();
}

// CefLoadHandler

void QCefViewBrowserHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack,
                                                  bool canGoForward)
{
    CCefWindow::relay(window_, [=](CCefWindow* window) { emit window->loadingStateChanged(isLoading, canGoBack, canGoForward); });
}

void QCefViewBrowserHandler::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, TransitionType)
{
    // The frame is not looked at, so a page with sub-frames can emit this several times; loadEnd
    // behaves the same way.
    CCefWindow::relay(window_, [](CCefWindow* window) { emit window->loadStart(); });
}

void QCefViewBrowserHandler::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode)
{
    CCefWindow::relay(window_, [httpStatusCode](CCefWindow* window) { emit window->loadEnd(httpStatusCode); });
}

void QCefViewBrowserHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                                         const CefString& errorText, const CefString& failedUrl)
{
    // An aborted load is no failure to show: the engine also reports this code when OnBeforeBrowse
    // cancels a navigation.
    if (errorCode == ERR_ABORTED)
        return;
    const QString text = toQt(errorText);
    const QString url = toQt(failedUrl);
    CCefWindow::relay(window_, [&](CCefWindow* window) { emit window->loadError(errorCode, text, url); });
}

// CefRequestHandler

bool QCefViewBrowserHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefRequest> request, bool user_gesture, bool)
{
    if (CefRefPtr<CefMessageRouterBrowserSide> r = router())
        r->OnBeforeBrowse(browser, frame);
    // Without a request both target and scheme stay empty, and an empty scheme takes the branch
    // for foreign links below.
    const QString target = request ? toQt(request->GetURL()) : QString();
    const QString scheme = QUrl(target).scheme();
    bool cancel = false;
    if (scheme == QLatin1String("file")) {
        // Only pages may open local files; a click on a file link never does.
        const QFileInfo file(QUrl(target).toLocalFile());
        cancel = user_gesture || !file.exists();
    } else if (!isOwnScheme(scheme)) {
        // Anything else is the view's to handle; with no view left there is nobody to ask. A
        // link for the desktop (mail, telephone, any scheme the program does not own) goes out
        // only on the user's own press, and so does any link of a sub-frame: a page cannot
        // open the desktop by script or by making frames.
        const bool subFrame = frame && !frame->IsMain();
        const bool needsGesture = subFrame || scheme != QLatin1String("qcef");
        // The order matters, because relay emits the signal. A mailto link opened by script is
        // cancelled by the first half and the view hears nothing; the same link pressed by the
        // user reaches linkClicked and is cancelled because the view took it. A qcef link in the
        // main frame goes to the view even without a press.
        cancel = (needsGesture && !user_gesture)
                 || CCefWindow::relay(window_, [&target](CCefWindow* window) { emit window->linkClicked(target); });
    }
    // A new document in the main frame ends the failure page of a crashed one; the failure
    // page itself (a blank or inline document, when reloaded) does not.
    if (!cancel && frame && frame->IsMain() && scheme != QLatin1String("about") && scheme != QLatin1String("data"))
        showingCrashPage_ = false;
    return cancel;
}

bool QCefViewBrowserHandler::OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                              cef_window_open_disposition_t, bool)
{
    // True cancels the navigation, so a middle click or a click with Ctrl opens nothing.
    return true;
}

bool QCefViewBrowserHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64,
                                            CefRefPtr<CefRequestCallback>)
{
    // Released unanswered: more storage is never granted.
    return true;
}

void QCefViewBrowserHandler::setCrashClock(std::function<qint64()> nowMs)
{
    // An empty function brings the steady clock back.
    crashClock() = std::move(nowMs);
}

// Resets the count for the page's own renderer and leaves the timed list for the program's render
// process as it is. The reset is posted because the counter belongs to the UI thread.
void QCefViewBrowserHandler::userLoads()
{
    CefRefPtr<QCefViewBrowserHandler> self(this);
    CefPostTask(TID_UI, CefCreateClosureTask([self]() { self->ownCrashReloads_ = 0; }));
}

void QCefViewBrowserHandler::userReloads()
{
    CefRefPtr<QCefViewBrowserHandler> self(this);
    CefPostTask(TID_UI, CefCreateClosureTask([self]() {
        self->ownCrashReloads_ = 0;
        CefRefPtr<CefBrowser> browser = self->mainBrowser();
        if (!browser)
            return;
        CefRefPtr<CefFrame> frame = browser->GetMainFrame();
        // The failure page is a document of its own, so a plain Reload would bring back the
        // failure text. The address kept at the crash is loaded instead.
        if (self->showingCrashPage_ && frame) {
            self->showingCrashPage_ = false;
            frame->LoadURL(self->crashedUrl_);
        } else {
            browser->Reload();
        }
    }));
}

// Asks for one reload and books it if granted, so a caller that gets true must really reload. The
// parameter is true when the program's render process ended and false when it was the page's own
// renderer.
bool QCefViewBrowserHandler::mayReloadAfterCrash(bool helper)
{
    // The page's own renderer: a few times, then not until the user loads it again.
    if (!helper) {
        // The counter goes 1, 2, 3 and the next request is refused, however much time has passed,
        // until userLoads or userReloads sets it back to 0.
        if (ownCrashReloads_ >= kCrashReloadsPerWindow)
            return false;
        ++ownCrashReloads_;
        return true;
    }
    const qint64 now = crashClockNow();
    // Times are added at the back, so the oldest is in front and the loop may stop at the first
    // one young enough. With reloads at 0, 10000 and 20000 ms, a request at 60000 still finds
    // three and is refused; at 60001 the first drops out and the request passes.
    while (!crashReloads_.empty() && now - crashReloads_.front() > kCrashReloadWindowMs)
        crashReloads_.pop_front();
    if (int(crashReloads_.size()) >= kCrashReloadsPerWindow)
        return false;
    crashReloads_.push_back(now);
    return true;
}

void QCefViewBrowserHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status)
{
    CCefWindow::relay(window_, [status](CCefWindow* window) { emit window->renderProcessTerminated(status); });
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    // A page that ended before it had an address has nothing to come back to: its owner
    // loads it again.
    const CefString address = frame ? frame->GetURL() : CefString();
    // While the failure page shows, a further end of a renderer is ignored here. Otherwise
    // crashedUrl_ would be overwritten with the failure page's own address.
    if (frame && !showingCrashPage_ && !address.empty()) {
        const bool helper = CefRuntime::renderEndIsHelpers();
        // A page whose process the watchdog ended would only hang again: it shows the failure
        // page at once, and spends none of the reloads of a page whose renderer crashed.
        const bool hung = CefRuntime::renderEndWasHung();
        if (!hung && mayReloadAfterCrash(helper)) {
            frame->LoadURL(address);
        } else {
            // The address was read at the top, before LoadString replaces the document, and is
            // kept for userReloads and retryCrashedPage.
            showingCrashPage_ = true;
            crashedUrl_ = address;
            // A page whose own renderer keeps dying stays on the failure page until the user
            // loads it again; only the loss of the program's render process, which is no
            // fault of the page, brings it back by itself.
            CefRefPtr<QCefViewBrowserHandler> self(this);
            if (helper)
                CefPostDelayedTask(TID_UI, CefCreateClosureTask([self, browser]() { self->retryCrashedPage(browser); }),
                                   kCrashRetryPollMs);
            // "Several times" only where it was so: a page reloaded after an earlier stop, or out
            // of reloads. A hang the watchdog ended may be its first.
            const bool several = !hung || ownCrashReloads_ > 0;
            // The translated text is escaped because it is put into HTML; the single arg call
            // fills both the title and the paragraph.
            const QString text =
                QCoreApplication::translate("QObject", several ? "pageStoppedWorkingAgain" : "pageStoppedWorking")
                    .toHtmlEscaped();
            frame->LoadString(toCef(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                                   "</head><body><p>%1</p></body></html>")
                                        .arg(text)),
                              "about:blank");
        }
    }
    // Told in every case, reload or failure page, because the queries of the ended renderer can no
    // longer be answered.
    if (CefRefPtr<CefMessageRouterBrowserSide> r = router())
        r->OnRenderProcessTerminated(browser);
}

void QCefViewBrowserHandler::retryCrashedPage(CefRefPtr<CefBrowser> browser)
{
    CEF_REQUIRE_UI_THREAD();
    // Another document replaced the failure page, or the browser went.
    if (!showingCrashPage_ || !browser || mainBrowser() == nullptr)
        return;
    // A refused attempt books nothing, so polling does not lengthen the wait. The task posts
    // itself again each second until the oldest of the three reloads is more than a minute old.
    if (!mayReloadAfterCrash(true)) {
        CefRefPtr<QCefViewBrowserHandler> self(this);
        CefPostDelayedTask(TID_UI, CefCreateClosureTask([self, browser]() { self->retryCrashedPage(browser); }),
                           kCrashRetryPollMs);
        return;
    }
    // Cleared before loading, so that if the render process ends again, OnRenderProcessTerminated
    // treats it as a new crash.
    showingCrashPage_ = false;
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
        frame->LoadURL(crashedUrl_);
}

// CefDialogHandler

bool QCefViewBrowserHandler::OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode mode, const CefString&,
                                          const CefString&, const std::vector<CefString>& accept_filters,
                                          int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback)
{
    // The low bits of the mode hold the dialog type and the higher ones carry flags, so the flags
    // are masked off. For the other types false leaves the engine to show its own dialog.
    if ((mode & 0xF) != FILE_DIALOG_OPEN_MULTIPLE)
        return false;
    QStringList filters;
    for (const CefString& filter : accept_filters)
        filters << toQt(filter);
    // The view gets at least one filter, so a page that names none offers all files.
    if (filters.isEmpty())
        filters << QStringLiteral("*.*");
    CefRefPtr<CefFileDialogCallback> replaced;
    {
        QMutexLocker lock(&mutex_);
        // Only one chooser can be pending. A new request takes the place of the old one, which is
        // cancelled after the lock is released so that it is not left without an answer.
        replaced = fileDialog_;
        fileDialog_ = callback;
        fileDialogFilterIndex_ = selected_accept_filter;
    }
    if (replaced)
        replaced->Cancel();
    // The callback is stored before the signal goes out, so a view that answers at once already
    // finds it in finishFileDialog.
    if (!CCefWindow::relay(window_, [&filters](CCefWindow* window) { emit window->uploadFile(filters); }))
        cancelFileDialog(); // no view is left to answer it
    // True tells the engine that the request is dealt with here, even when it has just been
    // cancelled.
    return true;
}
