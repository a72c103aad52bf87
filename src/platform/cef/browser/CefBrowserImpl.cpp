/*
 * Joins a page, which is worked on the GUI thread, to the client's handlers, which are called
 * through CefThreads. Requests from the client go through frameAction, which moves them to the GUI
 * thread and drops them once the browser is closed. Page events go the other way: deliver posts a
 * handler call and returns, while ask waits for it when the page needs the answer. State that is
 * read from several threads, such as the address, the loading flags and the sub-frames, sits
 * behind mutex_, and handlers are called after that lock is released. A browser begins with start
 * and ends once in teardown, whose posted OnBeforeClose also releases the client.
 */
#include "browser/CefBrowserImpl.h"
#include "shared/CefQtText.h"

#include "browser/CefNativeWindow.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "shared/CefThreads.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QWindow>

#include <atomic>

namespace {

std::atomic<int> nextBrowserId{1};
// Counts from 1 because 0 has a meaning of its own: as a parent id it stands for the main frame,
// and in processMessageReceived for no particular frame.
std::atomic<int64> nextFrameId{1};


// qApp lives in the GUI thread, so its thread is the one to compare with.
bool onGuiThread() { return QThread::currentThread() == qApp->thread(); }

// The program's own window with this native id (the page wraps it in a foreign window of its
// own, with the same id).
QWindow* ownWindow(CefWindowHandle handle)
{
    // A browser made without a parent has a zero handle; there is nothing to look for then.
    if (!handle)
        return nullptr;
    // The test of handle() has to come before winId(): winId() creates a native window for a
    // QWindow that has none yet, so a mere search would otherwise create windows.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->type() != Qt::ForeignWindow && w->handle() && w->winId() == handle)
            return w;
    return nullptr;
}

// Runs on the GUI thread: at once when called there, posted otherwise.
void onGui(std::function<void()> work)
{
    // Work from the GUI thread has taken effect when this returns; from another thread it is only
    // queued. A direct call can therefore overtake work that another thread queued earlier.
    if (onGuiThread())
        work();
    else
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// Calls `answer` once on the GUI thread: with the given answer, or with `fallback` when the
// callback is released unanswered.
template <class... Args>
class OneAnswer
{
public:
    using Done = std::function<void(Args...)>;
    OneAnswer(Done done, std::tuple<Args...> fallback) : done_(std::move(done)), fallback_(std::move(fallback)) {}
    // After an answer or a dismissal this does nothing, because given_ is already set; otherwise
    // the waiting side gets the fallback and is not left hanging.
    ~OneAnswer() { give(fallback_); }
    // Takes the request out of play without answering it.
    void dismiss() { given_ = true; }
    void give(std::tuple<Args...> values)
    {
        // The exchange lets exactly one caller through, even when an answer and the last release
        // come from two threads at the same time.
        if (given_.exchange(true))
            return;
        // The posted work gets copies of the function and the values, since this object may be
        // gone when it runs; when called from the destructor it surely is.
        Done done = done_;
        onGui([done, values]() { std::apply(done, values); });
    }

private:
    Done done_;
    std::tuple<Args...> fallback_;
    // Set by the first answer or by a dismissal and not reset after that.
    std::atomic<bool> given_{false};
};

// A light handle to a frame, made anew by each GetMainFrame or GetFrame. Two objects can stand for
// the same frame, so compare identifiers and not pointers. It holds a reference to the browser,
// and its actions go through frameAction, so they come to nothing after the browser has closed.
class FrameImpl : public CefFrame
{
public:
    // The main frame needs no stored address or parent: GetURL asks the browser for the current
    // address, and GetParent returns null before it looks at parent_.
    explicit FrameImpl(CefRefPtr<CefBrowserImpl> browser) : browser_(browser), id_(browser->mainFrameId()) {}
    // Address and parent are copies from the moment the object is made; a later subFrameCreated
    // for the same id does not change them.
    FrameImpl(CefRefPtr<CefBrowserImpl> browser, int64 id, const QString& url, int64 parent)
        : browser_(browser), id_(id), url_(url), parent_(parent)
    {
    }

    // Looks at the browser alone, not at whether a sub-frame's document still exists.
    bool IsValid() override { return !browser_->isClosed(); }
    void Undo() override { edit(CefPage::Edit::Undo); }
    void Redo() override { edit(CefPage::Edit::Redo); }
    void Cut() override { edit(CefPage::Edit::Cut); }
    void Copy() override { edit(CefPage::Edit::Copy); }
    void Paste() override { edit(CefPage::Edit::Paste); }
    void Delete() override { edit(CefPage::Edit::Delete); }
    void SelectAll() override { edit(CefPage::Edit::SelectAll); }
    void ViewSource() override {}
    void GetSource(CefRefPtr<CefStringVisitor> visitor) override { visit(false, visitor); }
    void GetText(CefRefPtr<CefStringVisitor> visitor) override { visit(true, visitor); }
    void LoadURL(const CefString& url) override
    {
        // Converted on the caller's thread, so the action owns its values and does not depend on
        // the caller's string, which may be gone when the action runs.
        const QUrl target(toQt(url));
        browser_->frameAction([target](CefPage* page) { page->load(target); });
    }
    void LoadString(const CefString& string_val, const CefString& url) override
    {
        const QString html = toQt(string_val);
        const QUrl base(toQt(url));
        browser_->frameAction([html, base](CefPage* page) { page->loadHtml(html, base); });
    }
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override
    {
        const QString js = toQt(code);
        const QUrl scriptUrl(toQt(script_url));
        // The main frame's scripts take the direct way; for the others the page gets the frame id
        // and has to find the document itself.
        if (IsMain()) {
            browser_->frameAction([js, scriptUrl, start_line](CefPage* page) { page->runJavaScript(js, scriptUrl, start_line); });
            return;
        }
        // A local copy keeps `this` out of the lambda: the client may release the frame object
        // before the action runs.
        const int64 id = id_;
        browser_->frameAction([id, js, scriptUrl, start_line](CefPage* page) { page->runFrameScript(id, js, scriptUrl, start_line); });
    }
    bool IsMain() override { return id_ == browser_->mainFrameId(); }
    // Focus is not tracked per frame: the main frame counts as the focused one and a sub-frame
    // does not.
    bool IsFocused() override { return IsMain(); }
    // Frames carry no name here, which is why GetFrame by name finds only the main frame, under
    // the empty name.
    CefString GetName() override { return CefString(); }
    int64 GetIdentifier() override { return id_; }
    // A frame whose parent document is gone hangs from the main frame.
    CefRefPtr<CefFrame> GetParent() override
    {
        if (IsMain())
            return nullptr;
        // Zero stands for the main frame and needs no search. For another id GetFrame returns null
        // once that document is gone, and the line below falls back to the main frame.
        CefRefPtr<CefFrame> parent = parent_ ? browser_->GetFrame(parent_) : nullptr;
        return parent ? parent : browser_->GetMainFrame();
    }
    // The main frame's address is read live from the browser; a sub-frame gives the one it had
    // when this object was made.
    CefString GetURL() override { return toCef(IsMain() ? browser_->currentUrl() : url_); }
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
    void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override
    {
        // Only messages to the renderer side are sent on; a null message is dropped before Copy
        // would use it.
        if (target_process != PID_RENDERER || !message)
            return;
        // The receiver gets its own copy; later changes by the sender do not reach it.
        CefRefPtr<CefProcessMessage> copy = message->Copy();
        // The ids and the main-frame test are taken now, as the action must not reach back into
        // this frame object.
        const int browserId = browser_->GetIdentifier();
        const int64 id = id_;
        const bool main = IsMain();
        browser_->frameAction([browserId, id, main, copy](CefPage* page) {
            // The page sees the message first and may keep it. Only what it leaves goes on: to the
            // page itself for the main frame, to CefRenderProcess under browser and frame id for a
            // sub-frame.
            if (page->takeRouterMessage(id, copy))
                return;
            if (main)
                page->sendProcessMessage(copy);
            else
                CefRenderProcess::sendMessage(browserId, id, copy);
        });
    }

private:
    void edit(CefPage::Edit action)
    {
        browser_->frameAction([action](CefPage* page) { page->edit(action); });
    }
    // Takes two hops: the page is asked on the GUI thread, and its text then goes to the visitor
    // on TID_UI. The lambdas hold the visitor until then. If the browser has closed in the
    // meantime, the action is dropped and Visit is not called.
    void visit(bool textOnly, CefRefPtr<CefStringVisitor> visitor)
    {
        if (!visitor)
            return;
        browser_->frameAction([textOnly, visitor](CefPage* page) {
            page->source(textOnly, [visitor](const QString& text) {
                const CefString value = toCef(text);
                CefThreads::post(TID_UI, [visitor, value]() { visitor->Visit(value); });
            });
        });
    }

    CefRefPtr<CefBrowserImpl> browser_;
    const int64 id_;
    const QString url_;
    // Zero for the main frame itself and for a frame directly below it; subFrameCreated stores it
    // that way.
    const int64 parent_ = 0;
    IMPLEMENT_REFCOUNTING(FrameImpl);
};

// The menu as the client may rework it during OnBeforeContextMenu. It starts with the page's
// items, and contextMenu afterwards reads back only the ids that are left, in their order.
class MenuModel : public CefMenuModel
{
public:
    explicit MenuModel(const QList<QPair<int, QString>>& items) : items_(items) {}
    bool Clear() override { items_.clear(); return true; }
    int GetCount() override { return items_.size(); }
    bool AddItem(int command_id, const CefString& label) override { items_.append({command_id, toQt(label)}); return true; }
    // A separator is an entry with id -1 and no label, so ids() keeps its place in the menu.
    bool AddSeparator() override { items_.append({-1, QString()}); return true; }
    // Takes out the first entry with this id and leaves later ones with the same id. As separators
    // share -1, Remove(-1) takes out the first separator.
    bool Remove(int command_id) override
    {
        for (int i = 0; i < items_.size(); ++i)
            if (items_[i].first == command_id) {
                items_.removeAt(i);
                return true;
            }
        return false;
    }
    // An index outside the list gives -1, the same value as a separator; GetCount tells the two
    // apart.
    int GetCommandIdAt(int index) override { return index >= 0 && index < items_.size() ? items_[index].first : -1; }
    CefString GetLabel(int command_id) override
    {
        for (const auto& item : items_)
            if (item.first == command_id)
                return toCef(item.second);
        return CefString();
    }
    // Keeps the order and includes the separators: a command 7, a separator and a command 9 give
    // 7, -1, 9.
    QList<int> ids() const
    {
        QList<int> result;
        for (const auto& item : items_)
            result.append(item.first);
        return result;
    }

private:
    QList<QPair<int, QString>> items_;
    IMPLEMENT_REFCOUNTING(MenuModel);
};

// Fixed values for one menu event. Nothing changes after construction, so the client can read them
// on its own thread without a lock.
class MenuParams : public CefContextMenuParams
{
public:
    MenuParams(QPoint pos, QString link, QString selection, QString pageUrl, bool editable)
        : pos_(pos), link_(std::move(link)), selection_(std::move(selection)), pageUrl_(std::move(pageUrl)), editable_(editable)
    {
    }
    int GetXCoord() override { return pos_.x(); }
    int GetYCoord() override { return pos_.y(); }
    CefString GetLinkUrl() override { return toCef(link_); }
    CefString GetSelectionText() override { return toCef(selection_); }
    CefString GetPageUrl() override { return toCef(pageUrl_); }
    bool IsEditable() override { return editable_; }

private:
    QPoint pos_;
    QString link_, selection_, pageUrl_;
    bool editable_;
    IMPLEMENT_REFCOUNTING(MenuParams);
};

// What is being dragged follows from which values are filled, so one drag can be a link, a
// fragment and files at the same time, or none of them.
class DragData : public CefDragData
{
public:
    DragData(QString link, QString fragment, QStringList files)
        : link_(std::move(link)), fragment_(std::move(fragment)), files_(std::move(files))
    {
    }
    bool IsLink() override { return !link_.isEmpty(); }
    bool IsFragment() override { return !fragment_.isEmpty(); }
    bool IsFile() override { return !files_.isEmpty(); }
    CefString GetLinkURL() override { return toCef(link_); }
    CefString GetFragmentText() override { return toCef(fragment_); }
    // Replaces what the caller's list held; false means that the list is now empty.
    bool GetFileNames(std::vector<CefString>& names) override
    {
        names.clear();
        for (const QString& f : files_)
            names.push_back(toCef(f));
        return !names.empty();
    }

private:
    QString link_, fragment_;
    QStringList files_;
    IMPLEMENT_REFCOUNTING(DragData);
};

// The client's way to answer a file dialog, within OnFileDialog or later and from any thread.
// OneAnswer takes the first answer to the GUI thread; if the client lets go of the callback
// unanswered, that counts as a cancel with no paths.
class FileDialogCallback : public CefFileDialogCallback
{
public:
    explicit FileDialogCallback(std::function<void(bool, QStringList)> done) : answer_(std::move(done), {false, {}}) {}
    // The first argument, the chosen filter, is not passed on; only the paths reach the page.
    void Continue(int, const std::vector<CefString>& file_paths) override
    {
        QStringList paths;
        for (const CefString& p : file_paths)
            paths.append(toQt(p));
        answer_.give({true, paths});
    }
    void Cancel() override { answer_.give({false, {}}); }
    // For a client that declined the dialog: without it, the release of this callback would report
    // a cancel besides the answer of the runtime's own dialog.
    void dismiss() { answer_.dismiss(); }

private:
    OneAnswer<bool, QStringList> answer_;
    IMPLEMENT_REFCOUNTING(FileDialogCallback);
};

// Serves both the script dialogs and the before-unload question, which ignores the text. Letting
// go of it unanswered counts as false with an empty text.
class JSDialogCallback : public CefJSDialogCallback
{
public:
    explicit JSDialogCallback(std::function<void(bool, QString)> done) : answer_(std::move(done), {false, {}}) {}
    void Continue(bool success, const CefString& user_input) override { answer_.give({success, toQt(user_input)}); }
    void dismiss() { answer_.dismiss(); }

private:
    OneAnswer<bool, QString> answer_;
    IMPLEMENT_REFCOUNTING(JSDialogCallback);
};

// A yes or no for one request; the answer is no when the client releases the callback without a
// word.
class RequestCallback : public CefRequestCallback
{
public:
    explicit RequestCallback(std::function<void(bool)> done) : answer_(std::move(done), {false}) {}
    void Continue(bool allow) override { answer_.give({allow}); }
    void Cancel() override { answer_.give({false}); }

private:
    OneAnswer<bool> answer_;
    IMPLEMENT_REFCOUNTING(RequestCallback);
};

// A snapshot of one download. Its numbers do not move: downloadUpdated makes a new object for each
// report, so a client that keeps an old one sees old progress.
class DownloadItem : public CefDownloadItem
{
public:
    explicit DownloadItem(CefBrowserImpl::DownloadInfo info) : info_(std::move(info)) {}
    bool IsValid() override { return true; }
    bool IsInProgress() override { return info_.inProgress; }
    bool IsComplete() override { return info_.complete; }
    bool IsCanceled() override { return info_.canceled; }
    int GetPercentComplete() override
    {
        // Rounds down: 1 byte of 3 gives 100 / 3 = 33. Without a known total the result is -1,
        // which also avoids a division by zero.
        return info_.total > 0 ? static_cast<int>(info_.received * 100 / info_.total) : -1;
    }
    int64 GetTotalBytes() override { return info_.total; }
    int64 GetReceivedBytes() override { return info_.received; }
    CefString GetFullPath() override { return toCef(info_.fullPath); }
    uint32 GetId() override { return info_.id; }
    CefString GetURL() override { return toCef(info_.url); }
    CefString GetSuggestedFileName() override { return toCef(info_.suggestedName); }
    CefString GetMimeType() override { return toCef(info_.mimeType); }

private:
    CefBrowserImpl::DownloadInfo info_;
    IMPLEMENT_REFCOUNTING(DownloadItem);
};

// Differs from the other callbacks: it posts nothing and only stores the client's choice, which
// beforeDownload reads as soon as the handler has returned.
class BeforeDownloadCallback : public CefBeforeDownloadCallback
{
public:
    void Continue(const CefString& download_path, bool show_dialog) override
    {
        QMutexLocker lock(&mutex);
        // The first Continue counts; a second one changes neither the path nor the dialog flag.
        if (answer.accepted)
            return;
        answer.accepted = true;
        answer.path = toQt(download_path);
        answer.showDialog = show_dialog;
    }
    // Guards answer, as Continue may run on one thread while beforeDownload reads on another.
    QMutex mutex;
    CefBrowserImpl::DownloadAnswer answer;
    IMPLEMENT_REFCOUNTING(BeforeDownloadCallback);
};

// Passes the client's commands to the download. Unlike a dialog's callback it can be used again
// and again, for example to pause and later resume, and releasing it sends nothing.
class DownloadItemCallback : public CefDownloadItemCallback
{
public:
    explicit DownloadItemCallback(std::function<void(CefBrowserImpl::DownloadControl)> control) : control_(std::move(control)) {}
    void Cancel() override { send(CefBrowserImpl::DownloadControl::Cancel); }
    void Pause() override { send(CefBrowserImpl::DownloadControl::Pause); }
    void Resume() override { send(CefBrowserImpl::DownloadControl::Resume); }

private:
    void send(CefBrowserImpl::DownloadControl c)
    {
        // The posted work holds its own copy of the function, so the client may release this
        // callback directly after the command.
        auto control = control_;
        if (control)
            onGui([control, c]() { control(c); });
    }
    std::function<void(CefBrowserImpl::DownloadControl)> control_;
    IMPLEMENT_REFCOUNTING(DownloadItemCallback);
};

// Tells the browser when its native parent is about to lose its window, before the window
// system takes the page's window down with it.
class ParentWatch : public QObject
{
public:
    // A child of the parent window, so it goes with that window if teardown has not deleted it
    // first. Its reference keeps the browser alive for as long as the watch exists.
    ParentWatch(QWindow* parent, CefRefPtr<CefBrowserImpl> browser) : QObject(parent), browser_(browser)
    {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends this event while the native window still exists, which leaves time to detach
        // the page from it.
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            // The browser's teardown deletes this watch: nothing of it may be used after.
            CefRefPtr<CefBrowserImpl> browser = browser_;
            browser->parentDestroyed();
            // Unlike the last line, this must not call the base class, as this object is already
            // deleted. False lets the window go on with the event.
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CefRefPtr<CefBrowserImpl> browser_;
};

} // namespace

// Also called from client threads, as in allowNavigation, so the counter is atomic.
int64 CefBrowserImpl::newFrameId()
{
    // Ids stay within 31 bits, so the wire's 32-bit form is exact.
    return nextFrameId++ & 0x7fffffff;
}

CefPage::CefPage(CefBrowserImpl* browser) : browser_(browser), keepAlive_(static_cast<CefBrowser*>(browser))
{
}

// This version reaches only the main frame; a script for another frame id is dropped.
void CefPage::runFrameScript(int64 frameId, const QString& code, const QUrl& scriptUrl, int startLine)
{
    if (frameId == browser_->mainFrameId())
        runJavaScript(code, scriptUrl, startLine);
}

void CefPage::callPageFunction(int64, int, CefRefPtr<CefListValue>)
{
}

void CefPage::releasePageFunction(int64, int)
{
}

// False tells SendProcessMessage that the message is still to be sent the ordinary way.
bool CefPage::takeRouterMessage(int64, CefRefPtr<CefProcessMessage>)
{
    return false;
}

// Takes its ids at once but tells nobody yet: the client hears of the browser only in start.
// Without a context of its own the browser shares the global one.
CefBrowserImpl::CefBrowserImpl(CefRefPtr<CefClient> client, const CefWindowInfo& windowInfo,
                               const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> context)
    : id_(nextBrowserId++), mainFrameId_(newFrameId()), windowInfo_(windowInfo), settings_(settings),
      context_(context ? context : CefRequestContext::GetGlobalContext()), client_(client)
{
}

// Has to run on the GUI thread, and the order counts: the page is attached before its window is
// read, and OnAfterCreated is posted before the first load, so the client knows the browser before
// it gets load events.
void CefBrowserImpl::start(CefPage* page, const QUrl& url)
{
    // Used without the lock, because page_ belongs to the GUI thread: other threads reach it
    // through frameAction.
    page_ = page;
    page->attach(windowInfo_.parent_window, QRect(windowInfo_.bounds.x, windowInfo_.bounds.y,
                                                  windowInfo_.bounds.width, windowInfo_.bounds.height));
    {
        // window_ does need the lock, since GetWindowHandle may be called from any thread.
        QMutexLocker lock(&mutex_);
        window_ = page->nativeWindow();
    }
    // Undone in teardown with the same window handle.
    CefNativeWindow::registerChild(windowInfo_.parent_window, window_, "CefBrowserWindow");
    watchParent(windowInfo_.parent_window);
    CefRenderProcess::browserCreated(id_);
    deliver([](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetLifeSpanHandler())
            h->OnAfterCreated(browser);
    });
    // An empty address leaves the page without a load; the browser exists all the same.
    if (!url.isEmpty())
        page->load(url);
}

// Sets no watch if the parent is zero or a window that is not the program's own; the end of such a
// parent is then not reported through parentDestroyed.
void CefBrowserImpl::watchParent(CefWindowHandle parent)
{
    // Only the owner's window is destroyed with the native one, so only it can warn in time.
    if (QWindow* w = ownWindow(parent))
        parentWatch_ = new ParentWatch(w, this);
}

QWidget* CefBrowserImpl::hostWindow()
{
    // The widget the program made the browser in, whatever its window shows now (a stack's
    // loading page, say): its top-level window is the host. Only a browser made without a
    // parent is a window of its own.
    const CefWindowHandle parent = windowInfo_.parent_window;
    // Before start there is no page yet, and the result is null.
    if (!parent)
        return page_ ? page_->widget() : nullptr;
    // Finds the parent when its id belongs to a widget. Otherwise the search goes over the
    // program's windows: up to the topmost one, then to the top-level widget that shows it.
    if (QWidget* widget = QWidget::find(WId(parent)))
        return widget->window();
    if (QWindow* top = ownWindow(parent)) {
        while (top->parent())
            top = top->parent();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == top)
                return widget;
    }
    return nullptr;
}

// For events that need no answer. The posted call holds references to the browser and the client,
// so both outlive the wait in the queue. After OnBeforeClose there is no client any more, and
// events are dropped.
void CefBrowserImpl::deliver(Callback callback, CefThreadId thread)
{
    CefRefPtr<CefBrowserImpl> self(this);
    CefRefPtr<CefClient> client;
    {
        QMutexLocker lock(&mutex_);
        // Only the copy is made under the lock. The handler runs without it, as it may well call
        // getters that take the same mutex.
        client = client_;
    }
    if (!client)
        return;
    CefThreads::post(thread, [self, client, callback]() { callback(client, self.get()); });
}

// For questions the page cannot go on without. The caller is blocked until the callback has run,
// which is why the callbacks may capture locals by reference. Without a client the callback does
// not run, and the caller's preset value stands, such as false for "not handled".
void CefBrowserImpl::ask(const Callback& callback, CefThreadId thread)
{
    CefRefPtr<CefBrowserImpl> self(this);
    CefRefPtr<CefClient> client;
    {
        QMutexLocker lock(&mutex_);
        client = client_;
    }
    if (!client)
        return;
    CefThreads::runBlocking(thread, [&]() { callback(client, self.get()); });
}

// The way from any thread to the page. Whether the page is still there is checked when the action
// runs, not when it is asked for, since the browser may close in between.
void CefBrowserImpl::frameAction(std::function<void(CefPage*)> action)
{
    CefRefPtr<CefBrowserImpl> self(this);
    onGui([self, action]() {
        if (self->page_ && !self->isClosed())
            action(self->page_);
    });
}

// Getters

bool CefBrowserImpl::CanGoBack() { QMutexLocker lock(&mutex_); return canGoBack_; }
// These getters answer from stored copies, kept up to date by the page's events, so a client
// thread need not wait for the GUI thread.
bool CefBrowserImpl::CanGoForward() { QMutexLocker lock(&mutex_); return canGoForward_; }
bool CefBrowserImpl::IsLoading() { QMutexLocker lock(&mutex_); return loading_; }
bool CefBrowserImpl::HasDocument() { QMutexLocker lock(&mutex_); return hasDocument_; }
bool CefBrowserImpl::isClosed() { QMutexLocker lock(&mutex_); return closed_; }
QString CefBrowserImpl::currentUrl() { QMutexLocker lock(&mutex_); return url_; }
CefWindowHandle CefBrowserImpl::GetWindowHandle() { QMutexLocker lock(&mutex_); return window_; }
double CefBrowserImpl::GetZoomLevel() { QMutexLocker lock(&mutex_); return zoom_; }
CefRefPtr<CefClient> CefBrowserImpl::GetClient() { QMutexLocker lock(&mutex_); return client_; }
// Set in the constructor and left unchanged here, so it is read without the lock.
CefRefPtr<CefRequestContext> CefBrowserImpl::GetRequestContext() { return context_; }

// Compares ids, not pointers; null is not the same browser.
bool CefBrowserImpl::IsSame(CefRefPtr<CefBrowser> that)
{
    return that && that->GetIdentifier() == id_;
}

// Returns null once the browser is closed, so handlers that run during or after the close must
// expect that.
CefRefPtr<CefFrame> CefBrowserImpl::GetMainFrame()
{
    if (isClosed())
        return nullptr;
    return new FrameImpl(this);
}

CefRefPtr<CefFrame> CefBrowserImpl::GetFrame(int64 identifier)
{
    // Dealt with before the lock is taken, because GetMainFrame locks mutex_ itself through
    // isClosed.
    if (identifier == mainFrameId_)
        return GetMainFrame();
    QMutexLocker lock(&mutex_);
    auto it = subFrames_.find(identifier);
    if (closed_ || it == subFrames_.end())
        return nullptr;
    return new FrameImpl(this, identifier, it->second.url, it->second.parent);
}

// A second call for a known id replaces its address and parent.
void CefBrowserImpl::subFrameCreated(int64 frameId, const QString& url, int64 parentId)
{
    QMutexLocker lock(&mutex_);
    // A parent that is the main frame is stored as 0: with main frame 5, a parent 5 becomes 0 and
    // a parent 9 stays 9.
    subFrames_[frameId] = SubFrame{url, parentId == mainFrameId_ ? 0 : parentId};
}

// Frames below the one removed keep its id as their parent; GetParent no longer finds it and gives
// the main frame. An unknown id changes nothing.
void CefBrowserImpl::subFrameGone(int64 frameId)
{
    QMutexLocker lock(&mutex_);
    subFrames_.erase(frameId);
}

CefRefPtr<CefFrame> CefBrowserImpl::GetFrame(const CefString& name)
{
    return name.empty() ? GetMainFrame() : nullptr;
}

size_t CefBrowserImpl::GetFrameCount()
{
    QMutexLocker lock(&mutex_);
    // The main frame is not in subFrames_, hence the 1: two sub-frames give 3.
    return closed_ ? 0 : 1 + subFrames_.size();
}

void CefBrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers)
{
    // Cleared before the test for closed, so that a closed browser gives an empty list and not the
    // caller's old entries.
    identifiers.clear();
    QMutexLocker lock(&mutex_);
    if (closed_)
        return;
    identifiers.push_back(mainFrameId_);
    for (const auto& frame : subFrames_)
        identifiers.push_back(frame.first);
}

void CefBrowserImpl::GetFrameNames(std::vector<CefString>& names)
{
    names.clear();
    if (!isClosed())
        names.push_back(CefString());
}

// Actions

void CefBrowserImpl::GoBack() { frameAction([](CefPage* p) { p->goBack(); }); }
void CefBrowserImpl::GoForward() { frameAction([](CefPage* p) { p->goForward(); }); }
void CefBrowserImpl::Reload() { frameAction([](CefPage* p) { p->reload(false); }); }
void CefBrowserImpl::ReloadIgnoreCache() { frameAction([](CefPage* p) { p->reload(true); }); }
void CefBrowserImpl::StopLoad() { frameAction([](CefPage* p) { p->stop(); }); }
void CefBrowserImpl::SetFocus(bool focus) { frameAction([focus](CefPage* p) { p->setFocus(focus); }); }
void CefBrowserImpl::NotifyMoveOrResizeStarted() { frameAction([](CefPage* p) { p->moveOrResizeStarted(); }); }

// The level is stored before the page gets it, so GetZoomLevel returns the new value at once, even
// if the page takes it over later.
void CefBrowserImpl::SetZoomLevel(double zoomLevel)
{
    {
        QMutexLocker lock(&mutex_);
        zoom_ = zoomLevel;
    }
    frameAction([zoomLevel](CefPage* p) { p->setZoomLevel(zoomLevel); });
}

void CefBrowserImpl::CloseBrowser(bool force_close)
{
    CefRefPtr<CefBrowserImpl> self(this);
    onGui([self, force_close]() {
        {
            QMutexLocker lock(&self->mutex_);
            // Once a close is accepted, further requests have no effect; this also covers a client
            // that calls CloseBrowser from within DoClose.
            if (self->closing_ || self->closed_)
                return;
        }
        // Without force the page is asked first. closing_ is not set by that, so a forced close
        // still works while the page has not decided.
        if (force_close || !self->page_)
            self->closeAccepted();
        else
            self->page_->requestClose();
    });
}

// True only if the browser is closed by now. From another thread than the GUI thread the close is
// merely queued, and the usual answer is false.
bool CefBrowserImpl::TryCloseBrowser()
{
    CloseBrowser(false);
    return isClosed();
}

void CefBrowserImpl::closeAccepted()
{
    {
        QMutexLocker lock(&mutex_);
        if (closing_ || closed_)
            return;
        // Set before the client is asked and with the lock released again, so a repeated close
        // during DoClose ends at the test above and does not ask a second time.
        closing_ = true;
    }
    // Stays false without a client or life span handler, and the browser is then torn down. After
    // a true, closing_ remains set, and only parentDestroyed or closeNow completes the close.
    bool keepOpen = false;
    ask([&keepOpen](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetLifeSpanHandler())
            keepOpen = h->DoClose(browser);
    });
    // With true the client closes the parent window itself; the browser goes with it.
    if (!keepOpen)
        teardown();
}

// Asks no one, as the native parent goes in any case. The page is detached first, while its window
// still exists.
void CefBrowserImpl::parentDestroyed()
{
    if (page_)
        page_->detach();
    teardown();
}

// Ends the browser without asking the page or calling DoClose.
void CefBrowserImpl::closeNow()
{
    teardown();
}

void CefBrowserImpl::teardown()
{
    CefWindowHandle window;
    {
        QMutexLocker lock(&mutex_);
        // Several ways lead here, such as an accepted close followed by the end of the parent.
        // Only the first does the work, so OnBeforeClose is posted once.
        if (closed_)
            return;
        // Set before anything is taken apart: from here on frameAction drops its work and the
        // frame getters give null.
        closed_ = true;
        closing_ = true;
        loading_ = false;
        window = window_;
    }
    CefNativeWindow::unregisterChild(window);
    CefRenderProcess::browserDestroyed(id_);
    // Deleting the watch also takes its event filter off the parent window, so the parent's later
    // end is not reported here.
    delete parentWatch_.data();
    if (page_) {
        page_->detach();
        // Deleted from the event loop, not here, so that a page method still on the stack can
        // return.
        page_->deleteLater();
    }
    // Keeps the browser alive past its removal from the runtime at the end; the posted callback
    // holds it until OnBeforeClose has run.
    CefRefPtr<CefBrowserImpl> self(this);
    deliver([self](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetLifeSpanHandler())
            h->OnBeforeClose(browser);
        // The client keeps the browser alive no longer than its last callback.
        QMutexLocker lock(&self->mutex_);
        // Done after the handler and not earlier, because deliver needs the client to post
        // OnBeforeClose at all. It also drops the browser's reference to the client.
        self->client_ = nullptr;
    });
    CefRuntime::removeBrowser(this);
}

// Events from the page

bool CefBrowserImpl::allowNavigation(const QUrl& url, bool userGesture, bool isRedirect, bool mainFrame)
{
    // Without a client or a request handler this stays false, and the navigation is allowed.
    bool cancel = false;
    CefRefPtr<CefBrowserImpl> self(this);
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        auto h = client->GetRequestHandler();
        if (!h)
            return;
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(toCef(url.toString(QUrl::FullyEncoded)));
        // A sub-frame's navigation is shown with a passing frame: it has a fresh id that is not
        // entered in subFrames_, an empty address, and parent 0, so its GetParent gives the main
        // frame.
        CefRefPtr<CefFrame> frame = mainFrame ? browser->GetMainFrame()
                                              : CefRefPtr<CefFrame>(new FrameImpl(self, newFrameId(), QString(), 0));
        cancel = h->OnBeforeBrowse(browser, frame, request, userGesture, isRedirect);
    });
    // OnBeforeBrowse returns true to cancel, while the page is told whether it may go on, hence
    // the negation.
    return !cancel;
}

// Only tells the client what the page wanted and opens no window itself. What the handler returns
// or writes into the arguments stays in this call.
void CefBrowserImpl::popupRequested(const QUrl& targetUrl, const QString& frameName,
                                    cef_window_open_disposition_t disposition, bool userGesture)
{
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        auto h = client->GetLifeSpanHandler();
        if (!h)
            return;
        CefPopupFeatures features;
        CefWindowInfo windowInfo;
        CefRefPtr<CefClient> popupClient = client;
        CefBrowserSettings settings;
        CefRefPtr<CefDictionaryValue> extra;
        bool noJavascriptAccess = false;
        h->OnBeforePopup(browser, browser->GetMainFrame(), toCef(targetUrl.toString(QUrl::FullyEncoded)),
                         toCef(frameName), disposition, userGesture, features, windowInfo, popupClient, settings,
                         extra, &noJavascriptAccess);
    });
}

void CefBrowserImpl::openUrlFromTab(const QUrl& targetUrl, cef_window_open_disposition_t disposition, bool userGesture)
{
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetRequestHandler())
            h->OnOpenURLFromTab(browser, browser->GetMainFrame(), toCef(targetUrl.toString(QUrl::FullyEncoded)),
                                disposition, userGesture);
    });
}

void CefBrowserImpl::loadStarted()
{
    bool back, forward;
    {
        // Back and forward are read now, so the posted callback reports them as they were at this
        // event, whatever historyChanged stores before it runs.
        QMutexLocker lock(&mutex_);
        loading_ = true;
        back = canGoBack_;
        forward = canGoForward_;
    }
    deliver([back, forward](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetLoadHandler()) {
            h->OnLoadingStateChange(browser, true, back, forward);
            h->OnLoadStart(browser, browser->GetMainFrame(), TT_EXPLICIT);
        }
    });
}

void CefBrowserImpl::loadFinished(bool ok, bool aborted)
{
    bool back, forward;
    QString url;
    {
        QMutexLocker lock(&mutex_);
        loading_ = false;
        // Stays true after the first successful load; a later failure does not take it back.
        hasDocument_ = hasDocument_ || ok;
        back = canGoBack_;
        forward = canGoForward_;
        url = url_;
    }
    const QString scheme = QUrl(url).scheme();
    // For example, an https address gives 200 and a file address gives 0.
    const int status = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? 200 : 0;
    deliver([=](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        auto h = client->GetLoadHandler();
        if (!h)
            return;
        CefRefPtr<CefFrame> frame = browser->GetMainFrame();
        // The engine tells neither the status nor the network error: success is 200 for
        // http(s), a failure is a generic one, a stopped or replaced load an abort.
        if (ok) {
            h->OnLoadEnd(browser, frame, status);
        } else if (aborted) {
            // An aborted load gets no OnLoadEnd, unlike a failed one, which gets the error first
            // and then the end with -1.
            h->OnLoadError(browser, frame, ERR_ABORTED, "ERR_ABORTED", toCef(url));
        } else {
            h->OnLoadError(browser, frame, ERR_FAILED, "ERR_FAILED", toCef(url));
            h->OnLoadEnd(browser, frame, -1);
        }
        // Comes last in all three cases, so the client hears of the result before it hears that
        // loading is over.
        h->OnLoadingStateChange(browser, false, back, forward);
    });
}

void CefBrowserImpl::loadProgress(int percent)
{
    // Turns percent into a fraction and holds it within range: 42 gives 0.42, 150 gives 1.0 and -1
    // gives 0.0.
    const double progress = qBound(0, percent, 100) / 100.0;
    deliver([progress](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDisplayHandler())
            h->OnLoadingProgressChange(browser, progress);
    });
}

void CefBrowserImpl::urlChanged(const QUrl& url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    {
        // Stored before the event is posted, so a handler that asks the main frame for its address
        // does not get the previous one.
        QMutexLocker lock(&mutex_);
        url_ = text;
    }
    deliver([text](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDisplayHandler())
            h->OnAddressChange(browser, browser->GetMainFrame(), toCef(text));
    });
}

void CefBrowserImpl::titleChanged(const QString& title)
{
    {
        QMutexLocker lock(&mutex_);
        title_ = title;
    }
    deliver([title](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDisplayHandler())
            h->OnTitleChange(browser, toCef(title));
    });
}

void CefBrowserImpl::contentsSizeChanged(const QSize& size)
{
    deliver([size](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDisplayHandler())
            h->OnAutoResize(browser, CefSize(size.width(), size.height()));
    });
}

// Tells the client nothing by itself. The values go out with the next loadStarted or loadFinished,
// so call this before those if they are to report the new state.
void CefBrowserImpl::historyChanged(bool canGoBack, bool canGoForward)
{
    QMutexLocker lock(&mutex_);
    canGoBack_ = canGoBack;
    canGoForward_ = canGoForward;
}

void CefBrowserImpl::renderProcessTerminated(cef_termination_status_t status, bool helper, bool hung)
{
    deliver([status, helper, hung](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetRequestHandler()) {
            // Created in the posted callback and not at the event, because it has to surround the
            // handler call on the thread where that runs.
            CefRuntime::RenderEndScope scope(helper, hung);
            h->OnRenderProcessTerminated(browser, status);
        }
    });
}

// Blocks, as the page must know whether the client consumed the key before it handles the key
// itself.
bool CefBrowserImpl::keyDown(const CefKeyEvent& event)
{
    bool consumed = false;
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetKeyboardHandler()) {
            bool shortcut = false;
            consumed = h->OnPreKeyEvent(browser, event, nullptr, &shortcut);
        }
    });
    return consumed;
}

QList<int> CefBrowserImpl::contextMenu(const QPoint& pos, const QString& linkUrl, const QString& selection,
                                       bool editable, const QList<QPair<int, QString>>& items)
{
    // A client without a menu handler leaves this model untouched, and the page gets back the ids
    // of its own items.
    CefRefPtr<MenuModel> model(new MenuModel(items));
    const CefRefPtr<CefContextMenuParams> params(new MenuParams(pos, linkUrl, selection, currentUrl(), editable));
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetContextMenuHandler())
            h->OnBeforeContextMenu(browser, browser->GetMainFrame(), params, model.get());
    });
    return model->ids();
}

bool CefBrowserImpl::contextMenuCommand(int commandId)
{
    bool handled = false;
    // Only the page's address is filled in; position, link and selection of the click that opened
    // the menu are not known in this call.
    const CefRefPtr<CefContextMenuParams> params(new MenuParams(QPoint(), QString(), QString(), currentUrl(), false));
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetContextMenuHandler())
            handled = h->OnContextMenuCommand(browser, browser->GetMainFrame(), params, commandId, EVENTFLAG_NONE);
    });
    return handled;
}

bool CefBrowserImpl::dragEnter(const QString& linkUrl, const QString& fragment, const QStringList& files, int mask)
{
    // True refuses the drag, the opposite sense of allowNavigation's result.
    bool cancel = false;
    const CefRefPtr<CefDragData> data(new DragData(linkUrl, fragment, files));
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDragHandler())
            cancel = h->OnDragEnter(browser, data, static_cast<cef_drag_operations_mask_t>(mask));
    });
    return cancel;
}

void CefBrowserImpl::fileDialog(cef_file_dialog_mode_t mode, const QString& title, const QString& defaultPath,
                                const QStringList& acceptFilters,
                                std::function<void(bool, const QStringList&)> done)
{
    bool handled = false;
    {
        // The inner block ends this method's own reference before handled is looked at. If the
        // client took the dialog but did not keep the callback, the release itself answers with a
        // cancel.
        CefRefPtr<FileDialogCallback> callback(
            new FileDialogCallback([done](bool ok, QStringList paths) { done(ok, paths); }));
        std::vector<CefString> filters;
        for (const QString& f : acceptFilters)
            filters.push_back(toCef(f));
        ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
            if (auto h = client->GetDialogHandler())
                handled = h->OnFileDialog(browser, mode, toCef(title), toCef(defaultPath), filters, 0, callback.get());
        });
        if (!handled)
            callback->dismiss(); // the runtime's own dialog answers instead
    }
    // The client now holds the answer, and done is called through its callback, perhaps after this
    // method has returned.
    if (handled)
        return;
    CefRuntimeDialog dialog;
    // The mode carries flags besides the type; the mask removes them, so that the comparisons
    // below hold. A type not named there is treated as opening a single file.
    const int type = mode & FILE_DIALOG_TYPE_MASK;
    dialog.kind = type == FILE_DIALOG_OPEN_MULTIPLE ? CefRuntimeDialog::OpenFiles
                  : type == FILE_DIALOG_OPEN_FOLDER ? CefRuntimeDialog::OpenFolder
                  : type == FILE_DIALOG_SAVE        ? CefRuntimeDialog::SaveFile
                                                    : CefRuntimeDialog::OpenFile;
    dialog.title = title;
    dialog.defaultValue = defaultPath;
    dialog.filters = acceptFilters;
    dialog.fromPage = true;
    dialog.window = hostWindow();
    const CefRuntimeDialogAnswer answer = CefRuntime::runDialog(dialog);
    done(answer.accepted, answer.paths);
}

void CefBrowserImpl::jsDialog(cef_jsdialog_type_t type, const QUrl& origin, const QString& message,
                              const QString& defaultText, std::function<void(bool, const QString&)> done, QObject* owner)
{
    bool handled = false;
    bool suppress = false;
    {
        CefRefPtr<JSDialogCallback> callback(
            new JSDialogCallback([done](bool ok, QString input) { done(ok, input); }));
        ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
            if (auto h = client->GetJSDialogHandler())
                handled = h->OnJSDialog(browser, toCef(origin.toString()), type, toCef(message), toCef(defaultText),
                                        callback.get(), suppress);
        });
        // Without this the release at the end of the block would answer false, before the
        // suppressed or own dialog gives its answer.
        if (!handled)
            callback->dismiss();
    }
    if (handled)
        return;
    // Counts only if the client did not take the dialog: none is shown, and the script gets false
    // with an empty text.
    if (suppress) {
        done(false, QString());
        return;
    }
    CefRuntimeDialog dialog;
    dialog.kind = type == JSDIALOGTYPE_ALERT     ? CefRuntimeDialog::Alert
                  : type == JSDIALOGTYPE_CONFIRM ? CefRuntimeDialog::Confirm
                                                 : CefRuntimeDialog::Prompt;
    dialog.title = origin.host();
    dialog.text = message;
    dialog.defaultValue = defaultText;
    dialog.fromPage = true;
    dialog.window = hostWindow();
    if (dialog.kind == CefRuntimeDialog::Alert) {
        // An alert's answer is given at once; `done` tells when its notice went.
        dialog.closed = [done]() { done(true, QString()); };
        CefRuntime::runDialog(dialog);
        return;
    }
    dialog.owner = owner;
    // Confirm and prompt hand over a function for the answer, where fileDialog uses the returned
    // one.
    CefRuntime::askDialog(dialog, [done](const CefRuntimeDialogAnswer& answer) { done(answer.accepted, answer.text); });
}

void CefBrowserImpl::beforeUnloadDialog(const QString& message, bool isReload, std::function<void(bool)> done)
{
    bool handled = false;
    {
        CefRefPtr<JSDialogCallback> callback(new JSDialogCallback([done](bool ok, QString) { done(ok); }));
        ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
            if (auto h = client->GetJSDialogHandler())
                handled = h->OnBeforeUnloadDialog(browser, toCef(message), isReload, callback.get());
        });
        if (!handled)
            callback->dismiss();
    }
    if (handled)
        return;
    CefRuntimeDialog dialog;
    dialog.kind = CefRuntimeDialog::Confirm;
    dialog.text = message;
    dialog.fromPage = true;
    dialog.window = hostWindow();
    // The answer is the return value of runDialog, so done is called before this method returns.
    done(CefRuntime::runDialog(dialog).accepted);
}

void CefBrowserImpl::resetDialogState()
{
    deliver([](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetJSDialogHandler())
            h->OnResetDialogState(browser);
    });
}

// Waits for the client, because the page needs the decision to go on. If the handler does not call
// Continue, the answer goes back as it was initialised.
CefBrowserImpl::DownloadAnswer CefBrowserImpl::beforeDownload(const DownloadInfo& item)
{
    CefRefPtr<BeforeDownloadCallback> callback(new BeforeDownloadCallback);
    const CefRefPtr<CefDownloadItem> cefItem(new DownloadItem(item));
    ask([&](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDownloadHandler())
            h->OnBeforeDownload(browser, cefItem, toCef(item.suggestedName), callback.get());
    });
    // Read once, directly after the handler: the client has to call Continue before
    // OnBeforeDownload returns for it to count.
    QMutexLocker lock(&callback->mutex);
    return callback->answer;
}

void CefBrowserImpl::downloadUpdated(const DownloadInfo& item, std::function<void(DownloadControl)> control)
{
    const CefRefPtr<CefDownloadItem> cefItem(new DownloadItem(item));
    // The client may keep this callback beyond the handler call; its commands reach control on the
    // GUI thread.
    const CefRefPtr<CefDownloadItemCallback> callback(new DownloadItemCallback(std::move(control)));
    deliver([cefItem, callback](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        if (auto h = client->GetDownloadHandler())
            h->OnDownloadUpdated(browser, cefItem, callback);
    });
}

void CefBrowserImpl::quotaRequest(const QUrl& origin, int64 newSize, std::function<void(bool)> done)
{
    // If the browser has no client any more, deliver posts nothing, and the release of this
    // callback answers no.
    CefRefPtr<CefRequestCallback> callback(new RequestCallback(std::move(done)));
    const CefString originText = toCef(origin.toString());
    deliver([callback, originText, newSize](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) mutable {
        auto h = client->GetRequestHandler();
        // No handler, or one that returns false, means a refusal. If a handler has already
        // answered, the extra Continue is ignored, as only the first answer counts.
        if (!h || !h->OnQuotaRequest(browser, originText, newSize, callback))
            callback->Continue(false);
        // Gives up the task's own reference once the handler is done, so that it does not hold
        // back the refusal that follows when a client drops the callback unanswered.
        callback = nullptr;
    }, TID_IO);
}

void CefBrowserImpl::processMessageReceived(CefRefPtr<CefProcessMessage> message, int64 frameId)
{
    if (!message)
        return;
    // The client gets its own copy, as the handler runs later and the sender may change the
    // message until then.
    CefRefPtr<CefProcessMessage> copy = message->Copy();
    deliver([copy, frameId](CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser) {
        // The frame is looked up at delivery. With id 0, or if the frame has gone in the meantime,
        // the message is reported for the main frame.
        CefRefPtr<CefFrame> frame = frameId ? browser->GetFrame(frameId) : nullptr;
        client->OnProcessMessageReceived(browser, frame ? frame : browser->GetMainFrame(), PID_RENDERER, copy);
    });
}
