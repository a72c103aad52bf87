#pragma once

#include "include/cef_app.h"
#include "include/cef_v8.h"

#include <functional>
#include <map>
#include <memory>

class CefRenderSide;
class CefRenderBrowser;

// Contexts entered on the current thread.
namespace CefV8ContextStack {
void push(CefV8Context* context);
void pop(CefV8Context* context);
} // namespace CefV8ContextStack

// A frame of the render side: editing and loading belong to the browser side.
class CefPassiveFrame : public CefFrame
{
public:
    void Undo() override {}
    void Redo() override {}
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    void Delete() override {}
    void SelectAll() override {}
    void ViewSource() override {}
    void GetSource(CefRefPtr<CefStringVisitor>) override {}
    void GetText(CefRefPtr<CefStringVisitor>) override {}
    void LoadURL(const CefString&) override {}
    void LoadString(const CefString&, const CefString&) override {}
    bool IsFocused() override { return false; }
};

// One document of one frame.
class CefRenderContext : public CefV8Context
{
public:
    CefRenderContext(CefRenderSide* side, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);

    bool IsValid() override { return valid_; }
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
    CefRefPtr<CefFrame> GetFrame() override { return frame_; }
    CefRefPtr<CefV8Value> GetGlobal() override { return global_; }
    bool Enter() override;
    bool Exit() override;
    bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }

    void callPageFunction(int id, const CefV8ValueList& arguments);
    void releasePageFunction(int id);
    // The document is gone: nothing of it runs any more.
    void invalidate();

private:
    CefRenderSide* side_;
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefFrame> frame_;
    CefRefPtr<CefV8Value> global_;
    bool valid_ = true;
    IMPLEMENT_REFCOUNTING(CefRenderContext);
};

// The render side of the runtime: it keeps the render process's view of browsers, frames
// and documents, calls the application's render-process handler, and hands what the handler
// asks for (messages, scripts, calls of page functions) to its channel. Everything runs on
// one thread, the render thread.
class CefRenderSide
{
public:
    struct Channel
    {
        std::function<void(int browserId, int64 frameId, CefRefPtr<CefProcessMessage>)> sendMessage;
        std::function<void(int browserId, int64 frameId, const CefString& code, const CefString& url, int line)>
            executeScript;
        std::function<void(int browserId, int64 frameId, int functionId, const CefV8ValueList& arguments)>
            callPageFunction;
        std::function<void(int browserId, int64 frameId, int functionId)> releasePageFunction;
    };

    CefRenderSide(CefRefPtr<CefApp> app, Channel channel);
    ~CefRenderSide();
    CefRenderSide(const CefRenderSide&) = delete;
    CefRenderSide& operator=(const CefRenderSide&) = delete;

    void threadCreated(CefRefPtr<CefListValue> extraInfo);
    void browserCreated(int browserId, CefRefPtr<CefDictionaryValue> extraInfo);
    void browserDestroyed(int browserId);
    // A new document in a frame (the main frame has no parent). The handler shapes its window
    // here; the returned context's global object is what the page must find.
    CefRefPtr<CefV8Context> contextCreated(int browserId, int64 frameId, int64 parentId, const CefString& url,
                                           const CefString& name);
    // The frame's document went; `frameGone` when the frame itself went with it.
    void contextReleased(int browserId, int64 frameId, bool frameGone);
    bool processMessage(int browserId, int64 frameId, CefRefPtr<CefProcessMessage> message);
    // A page's call of a function on its window, named by its path from the window. False
    // when there is no such native function in the frame's current document.
    bool callFunction(int browserId, int64 frameId, const std::vector<CefString>& path, const CefV8ValueList& arguments,
                      CefRefPtr<CefV8Value>& retval, CefString& exception);

    CefRefPtr<CefBrowser> browser(int browserId) const;
    CefRefPtr<CefV8Context> context(int browserId, int64 frameId) const;
    const Channel& channel() const { return channel_; }

private:
    CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
    CefRenderBrowser* renderBrowser(int browserId) const;

    CefRefPtr<CefApp> app_;
    CefRefPtr<CefRenderProcessHandler> handler_;
    Channel channel_;
    std::map<int, CefRefPtr<CefRenderBrowser>> browsers_;
};
