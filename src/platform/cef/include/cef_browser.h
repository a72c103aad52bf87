/*
 * Declares how a browser is created and driven. A caller fills a CefWindowInfo and
 * CefBrowserSettings and passes them with its client to CefBrowserHost::CreateBrowser; the browser
 * then arrives through the client's life span handler. From a CefBrowser the caller reaches its
 * host, for window, focus and zoom, and its frames, for content, scripts and messages, and both
 * lead back to the browser through GetBrowser.
 */
#pragma once

#include "include/cef_process_message.h"

#include <vector>

// Declared ahead because these types refer to one another. CefClient stays a bare name here, as
// cef_client.h itself includes this header and including it in turn would make a circle.
class CefBrowser;
class CefBrowserHost;
class CefClient;
class CefFrame;

class CefStringVisitor : public CefBaseRefCounted
{
public:
    virtual void Visit(const CefString& string) = 0;
};

class CefFrame : public CefBaseRefCounted
{
public:
    // A CefRefPtr keeps the frame object alive but does not show that the page still has the
    // frame, so holders of a stored frame need this check.
    virtual bool IsValid() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() = 0;
    virtual void ViewSource() = 0;
    // Returns nothing; the text is handed to the visitor's Visit, so code that needs it must go on
    // from there.
    virtual void GetSource(CefRefPtr<CefStringVisitor> visitor) = 0;
    virtual void GetText(CefRefPtr<CefStringVisitor> visitor) = 0;
    virtual void LoadURL(const CefString& url) = 0;
    virtual void LoadString(const CefString& string_val, const CefString& url) = 0;
    virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
    virtual bool IsMain() = 0;
    virtual bool IsFocused() = 0;
    virtual CefString GetName() = 0;
    virtual int64 GetIdentifier() = 0;
    virtual CefRefPtr<CefFrame> GetParent() = 0;
    virtual CefString GetURL() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // A message sent to PID_BROWSER is offered to CefClient::OnProcessMessageReceived.
    virtual void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
};

class CefBrowser : public CefBaseRefCounted
{
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual bool CanGoBack() = 0;
    virtual void GoBack() = 0;
    virtual bool CanGoForward() = 0;
    virtual void GoForward() = 0;
    virtual bool IsLoading() = 0;
    virtual void Reload() = 0;
    virtual void ReloadIgnoreCache() = 0;
    virtual void StopLoad() = 0;
    // An int, unlike the int64 of a frame; it is the frame's identifier that GetFrame takes.
    virtual int GetIdentifier() = 0;
    virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
    virtual bool IsPopup() = 0;
    virtual bool HasDocument() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFrame(int64 identifier) = 0;
    virtual CefRefPtr<CefFrame> GetFrame(const CefString& name) = 0;
    virtual size_t GetFrameCount() = 0;
    virtual void GetFrameIdentifiers(std::vector<int64>& identifiers) = 0;
    virtual void GetFrameNames(std::vector<CefString>& names) = 0;
};

// Where the browser's window goes: a child of a native window, or a top-level window.
class CefWindowInfo
{
public:
    void SetAsChild(CefWindowHandle parent, const CefRect& windowRect)
    {
        parent_window = parent;
        bounds = windowRect;
    }
    // Leaves bounds as it was, which is an empty rectangle at 0,0 on a new object; a caller that
    // wants a size has to set bounds itself.
    void SetAsPopup(CefWindowHandle parent, const CefString& windowName)
    {
        parent_window = parent;
        window_name = windowName;
    }

    CefString window_name;
    CefRect bounds;
    CefWindowHandle parent_window = 0;
    // Neither setter above fills this in; it stays 0 until something else assigns it.
    CefWindowHandle window = 0;
};

// Every field starts as zero, empty or STATE_DEFAULT, so a caller sets just the ones it wants to
// change.
struct CefBrowserSettings
{
    int windowless_frame_rate = 0;
    CefString standard_font_family;
    CefString default_encoding;
    cef_state_t javascript = STATE_DEFAULT;
    cef_state_t javascript_access_clipboard = STATE_DEFAULT;
    cef_state_t plugins = STATE_DEFAULT;
    cef_state_t image_loading = STATE_DEFAULT;
    cef_state_t local_storage = STATE_DEFAULT;
    cef_state_t webgl = STATE_DEFAULT;
    cef_color_t background_color = 0;
};

// Only the global context exists; a null context means it.
class CefRequestContextHandler : public CefBaseRefCounted
{
};

class CefRequestContext : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefRequestContext> GetGlobalContext();
    // A context of its own that shares what `other` stores (cookies); its browsers' pages run in
    // render processes of their own.
    static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContext> other,
                                                      CefRefPtr<CefRequestContextHandler> handler);
    virtual bool IsGlobal() = 0;
};

class CefBrowserHost : public CefBaseRefCounted
{
public:
    // Asynchronous; the browser appears in CefLifeSpanHandler::OnAfterCreated.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                              const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
                              CefRefPtr<CefRequestContext> request_context);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual void CloseBrowser(bool force_close) = 0;
    virtual bool TryCloseBrowser() = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual CefWindowHandle GetWindowHandle() = 0;
    virtual CefWindowHandle GetOpenerWindowHandle() = 0;
    virtual CefRefPtr<CefClient> GetClient() = 0;
    virtual CefRefPtr<CefRequestContext> GetRequestContext() = 0;
    virtual double GetZoomLevel() = 0;
    virtual void SetZoomLevel(double zoomLevel) = 0;
    virtual void NotifyMoveOrResizeStarted() = 0;
    virtual void WasResized() = 0;
};
