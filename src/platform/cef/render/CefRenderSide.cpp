/*
 * Keeps a tree of browsers, frames and documents and turns events reported by id into calls of the
 * application's render-process handler. contextCreated makes a browser or frame it doesn't know
 * yet, attaches a new context and then calls the handler; contextReleased and browserDestroyed
 * take this down again. Requests from the handler go the other way, from a frame or context
 * through the side's channel, tagged with browser and frame ids. Browsers, frames and contexts
 * hold references to one another, so detach, clear and invalidate must run to break these rings.
 * Frames and contexts keep a plain pointer to the side, which must outlive their use of it.
 */
#include "render/CefRenderSide.h"

#include <vector>

// A holder may keep the frame after the browser's list has dropped it: once detached it reports
// itself invalid and sends nothing, but its id, name and URL can still be read.
class CefRenderFrame : public CefPassiveFrame
{
public:
    CefRenderFrame(CefRenderSide* side, CefRefPtr<CefBrowser> browser, int64 id, bool main, CefRefPtr<CefFrame> parent,
                   const CefString& url, const CefString& name)
        : side_(side), browser_(browser), id_(id), main_(main), parent_(parent), url_(url), name_(name)
    {
    }

    // The browser reference doubles as the validity flag, since detach clears it.
    bool IsValid() override { return browser_ != nullptr; }
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override
    {
        if (browser_ && side_->channel().executeScript)
            side_->channel().executeScript(browser_->GetIdentifier(), id_, code, script_url, start_line);
    }
    bool IsMain() override { return main_; }
    CefString GetName() override { return name_; }
    int64 GetIdentifier() override { return id_; }
    CefRefPtr<CefFrame> GetParent() override { return parent_; }
    CefString GetURL() override { return url_; }
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
    void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override
    {
        // Messages to any process other than the browser are dropped, as are those of a detached
        // frame. The channel gets a copy, so it does not share the caller's message object.
        if (target_process == PID_BROWSER && browser_ && message && side_->channel().sendMessage)
            side_->channel().sendMessage(browser_->GetIdentifier(), id_, message->Copy());
    }

    void setDocument(const CefString& url, CefRefPtr<CefRenderContext> context)
    {
        url_ = url;
        context_ = context;
    }
    CefRefPtr<CefRenderContext> context() const { return context_; }
    void detach()
    {
        // Invalidated before it is let go, because the handler may still hold the context and must
        // then find it invalid and its window emptied.
        if (context_)
            context_->invalidate();
        context_ = nullptr;
        // The browser's list holds the frame and the frame holds the browser; dropping these
        // references ends the ring.
        browser_ = nullptr;
        parent_ = nullptr;
    }

private:
    CefRenderSide* side_;
    CefRefPtr<CefBrowser> browser_;
    int64 id_;
    bool main_;
    CefRefPtr<CefFrame> parent_;
    CefString url_;
    CefString name_;
    CefRefPtr<CefRenderContext> context_;
    IMPLEMENT_REFCOUNTING(CefRenderFrame);
};

// Answers from its id and its list of frames alone: navigation calls do nothing, and GetHost gives
// null, which callers must expect.
class CefRenderBrowser : public CefBrowser
{
public:
    explicit CefRenderBrowser(int id) : id_(id) {}

    CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
    bool CanGoBack() override { return false; }
    void GoBack() override {}
    bool CanGoForward() override { return false; }
    void GoForward() override {}
    bool IsLoading() override { return false; }
    void Reload() override {}
    void ReloadIgnoreCache() override {}
    void StopLoad() override {}
    int GetIdentifier() override { return id_; }
    // Compares ids rather than addresses, so another object with the same id counts as the same
    // browser.
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
    bool IsPopup() override { return false; }
    bool HasDocument() override { return GetMainFrame() != nullptr; }
    CefRefPtr<CefFrame> GetMainFrame() override
    {
        for (const auto& frame : frames_) {
            if (frame->IsMain())
                return frame;
        }
        return nullptr;
    }
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return frame(identifier); }
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override
    {
        for (const auto& frame : frames_) {
            // When names repeat, the frame added first wins.
            if (frame->GetName() == name)
                return frame;
        }
        return nullptr;
    }
    size_t GetFrameCount() override { return frames_.size(); }
    void GetFrameIdentifiers(std::vector<int64>& identifiers) override
    {
        identifiers.clear();
        for (const auto& frame : frames_)
            identifiers.push_back(frame->GetIdentifier());
    }
    void GetFrameNames(std::vector<CefString>& names) override
    {
        names.clear();
        for (const auto& frame : frames_)
            names.push_back(frame->GetName());
    }

    // The pointer is borrowed: whoever needs the frame beyond its removal from the list must take
    // a reference.
    CefRenderFrame* frame(int64 id) const
    {
        for (const auto& frame : frames_) {
            if (frame->GetIdentifier() == id)
                return frame.get();
        }
        return nullptr;
    }
    CefRenderFrame* addFrame(CefRenderSide* side, int64 id, int64 parentId, const CefString& url,
                             const CefString& name)
    {
        // A sub-frame whose parent this side never saw hangs from the main frame.
        CefRefPtr<CefFrame> parent = parentId ? frame(parentId) : nullptr;
        if (parentId && !parent)
            parent = GetMainFrame();
        // Only a parentId of 0 makes a main frame. With parentId 7 unknown and no main frame yet,
        // the new frame has a null parent and still is not main.
        CefRefPtr<CefRenderFrame> created = new CefRenderFrame(side, this, id, parentId == 0, parent, url, name);
        frames_.push_back(created);
        return created.get();
    }
    // Keeps the frame object alive for whoever still holds it; only the list forgets it.
    void removeFrame(int64 id)
    {
        for (auto it = frames_.begin(); it != frames_.end(); ++it) {
            if ((*it)->GetIdentifier() == id) {
                // The list may hold the last reference, so this one keeps the frame alive for
                // detach after the erase.
                CefRefPtr<CefRenderFrame> gone = *it;
                frames_.erase(it);
                gone->detach();
                return;
            }
        }
    }
    void clear()
    {
        std::vector<CefRefPtr<CefRenderFrame>> gone;
        // The list is emptied before the first detach, so a lookup made meanwhile finds no
        // half-detached frame.
        gone.swap(frames_);
        for (const auto& frame : gone)
            frame->detach();
    }

private:
    int id_;
    std::vector<CefRefPtr<CefRenderFrame>> frames_;
    IMPLEMENT_REFCOUNTING(CefRenderBrowser);
};

CefRenderContext::CefRenderContext(CefRenderSide* side, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : side_(side), browser_(browser), frame_(frame), global_(CefV8Value::CreateObject(nullptr, nullptr))
{
}

bool CefRenderContext::Enter()
{
    // The stack keeps a plain pointer, so the caller must hold the context until the matching
    // Exit. Nested contexts must be left in the reverse order of entry.
    CefV8ContextStack::push(this);
    return true;
}

bool CefRenderContext::Exit()
{
    CefV8ContextStack::pop(this);
    return true;
}

void CefRenderContext::callPageFunction(int id, const CefV8ValueList& arguments)
{
    // The call goes one way: no result comes back from the page, and a call for a document already
    // gone is dropped.
    if (valid_ && side_->channel().callPageFunction)
        side_->channel().callPageFunction(browser_->GetIdentifier(), frame_->GetIdentifier(), id, arguments);
}

void CefRenderContext::releasePageFunction(int id)
{
    // A document that went took its functions with it.
    if (valid_ && side_->channel().releasePageFunction)
        side_->channel().releasePageFunction(browser_->GetIdentifier(), frame_->GetIdentifier(), id);
}

void CefRenderContext::invalidate()
{
    if (!valid_)
        return;
    // The flag falls before the window is cleared: clearing lets handlers go, and page functions
    // held by them may then be destroyed. Their destructors come to releasePageFunction, which
    // must by then find the context invalid and send nothing.
    valid_ = false;
    global_->ClearProperties();
}

CefRenderSide::CefRenderSide(CefRefPtr<CefApp> app, Channel channel) : app_(app), channel_(std::move(channel))
{
    // Fetched once and kept for the life of the side. Without an application or a handler,
    // browsers and contexts are still tracked, but nobody is told.
    if (app_)
        handler_ = app_->GetRenderProcessHandler();
}

CefRenderSide::~CefRenderSide()
{
    // browserDestroyed erases from browsers_, which would invalidate an iterator in use, so the
    // ids are copied first.
    std::vector<int> ids;
    for (const auto& entry : browsers_)
        ids.push_back(entry.first);
    for (int id : ids)
        browserDestroyed(id);
}

void CefRenderSide::threadCreated(CefRefPtr<CefListValue> extraInfo)
{
    if (!handler_)
        return;
    // The handler gets an empty list in place of null, and hears of the thread before it hears of
    // WebKit.
    handler_->OnRenderThreadCreated(extraInfo ? extraInfo : CefListValue::Create());
    handler_->OnWebKitInitialized();
}

CefRenderBrowser* CefRenderSide::renderBrowser(int browserId) const
{
    auto it = browsers_.find(browserId);
    return it == browsers_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefBrowser> CefRenderSide::browser(int browserId) const
{
    return renderBrowser(browserId);
}

void CefRenderSide::browserCreated(int browserId, CefRefPtr<CefDictionaryValue> extraInfo)
{
    // A repeated report keeps the existing browser with its frames, and the handler is not told
    // twice.
    if (renderBrowser(browserId))
        return;
    CefRefPtr<CefRenderBrowser> created = new CefRenderBrowser(browserId);
    // Registered before the handler is called, so a lookup from inside OnBrowserCreated already
    // finds it.
    browsers_[browserId] = created;
    if (handler_)
        handler_->OnBrowserCreated(created.get(), extraInfo);
}

void CefRenderSide::browserDestroyed(int browserId)
{
    // This reference keeps the browser alive past the erase below, for the final clear.
    CefRefPtr<CefRenderBrowser> browser = renderBrowser(browserId);
    if (!browser)
        return;
    std::vector<int64> frames;
    browser->GetFrameIdentifiers(frames);
    // Documents go before their browser: the handler gets OnContextReleased for each frame that
    // has one, then OnBrowserDestroyed. The browser must stay in the map until then, as
    // contextReleased finds it by id. The loop runs over copied ids because each round removes a
    // frame.
    for (int64 frame : frames)
        contextReleased(browserId, frame, true);
    if (handler_)
        handler_->OnBrowserDestroyed(browser.get());
    browsers_.erase(browserId);
    browser->clear();
}

CefRefPtr<CefV8Context> CefRenderSide::contextCreated(int browserId, int64 frameId, int64 parentId,
                                                      const CefString& url, const CefString& name)
{
    // A document may arrive before its browser was announced. The browser is then made without
    // extra info, and a later browserCreated for the same id is ignored, extra info included.
    if (!renderBrowser(browserId))
        browserCreated(browserId, nullptr);
    CefRenderBrowser* browser = renderBrowser(browserId);
    CefRenderFrame* frame = browser->frame(frameId);
    // A second document in a known frame is a navigation: the old one is released first, so the
    // handler sees OnContextReleased before OnContextCreated. The frame object stays, with its
    // first name and parent; only its URL and context change.
    if (frame && frame->context())
        contextReleased(browserId, frameId, false);
    if (!frame)
        frame = browser->addFrame(this, frameId, parentId, url, name);
    CefRefPtr<CefRenderContext> context = new CefRenderContext(this, browser, frame);
    // Attached before the handler runs, so that context() already returns the new document during
    // OnContextCreated.
    frame->setDocument(url, context);
    if (handler_)
        handler_->OnContextCreated(browser, frame, context.get());
    return context.get();
}

void CefRenderSide::contextReleased(int browserId, int64 frameId, bool frameGone)
{
    CefRenderBrowser* browser = renderBrowser(browserId);
    // Holds the frame through the handler's callback and its removal from the list.
    CefRefPtr<CefRenderFrame> frame = browser ? browser->frame(frameId) : nullptr;
    if (!frame)
        return;
    if (CefRefPtr<CefRenderContext> context = frame->context()) {
        // The handler is called while the context is still valid and its window filled; invalidate
        // empties it straight after.
        if (handler_)
            handler_->OnContextReleased(browser, frame.get(), context.get());
        context->invalidate();
        frame->setDocument(frame->GetURL(), nullptr);
    }
    // Also reached when the frame has no document, so a frame can be removed after its context was
    // released separately.
    if (frameGone)
        browser->removeFrame(frameId);
}

bool CefRenderSide::processMessage(int browserId, int64 frameId, CefRefPtr<CefProcessMessage> message)
{
    CefRenderBrowser* browser = renderBrowser(browserId);
    if (!browser || !handler_ || !message)
        return false;
    // A message for an unknown frame falls back to the main frame rather than being lost.
    CefRefPtr<CefFrame> frame = browser->frame(frameId);
    if (!frame)
        frame = browser->GetMainFrame();
    // A browser without a document yet has no frame to receive it.
    return frame && handler_->OnProcessMessageReceived(browser, frame, PID_BROWSER, message);
}

CefRefPtr<CefV8Context> CefRenderSide::context(int browserId, int64 frameId) const
{
    CefRenderBrowser* browser = renderBrowser(browserId);
    CefRenderFrame* frame = browser ? browser->frame(frameId) : nullptr;
    return frame ? frame->context().get() : nullptr;
}

bool CefRenderSide::callFunction(int browserId, int64 frameId, const std::vector<CefString>& path,
                                 const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception)
{
    // The reference keeps the context alive for the whole call, even if the frame lets go of it
    // meanwhile.
    CefRefPtr<CefV8Context> target = context(browserId, frameId);
    if (!target || path.empty())
        return false;
    CefRefPtr<CefV8Value> object = target->GetGlobal();
    CefRefPtr<CefV8Value> function = object;
    // Walks one key at a time and keeps the holder of the last one as the receiver. For the path
    // "a", "b" it ends with object as the value of a and function as its b; with one key the
    // receiver is the window. A missing key gives null, which carries through the remaining steps
    // to the check below.
    for (const CefString& key : path) {
        object = function;
        function = object ? object->GetValue(key) : nullptr;
    }
    if (!function || !function->IsFunction() || !function->GetFunctionHandler())
        return false;
    // True means only that the function was run: if the handler raised an exception, retval is
    // null and the text is in exception. The text is read at once because the next call on this
    // function value clears it.
    retval = function->ExecuteFunctionWithContext(target, object, arguments);
    exception = function->GetExceptionText();
    return true;
}
