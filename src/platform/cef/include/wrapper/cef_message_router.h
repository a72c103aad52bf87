#pragma once

// Page queries: a page calls the query function with a request and callbacks, the browser
// side's handlers answer once (or, for a persistent query, until it is cancelled).

#include "include/cef_render_process_handler.h"

struct CefMessageRouterConfig
{
    CefString js_query_function = "cefQuery";
    CefString js_cancel_function = "cefQueryCancel";
};

class CefMessageRouterBrowserSide : public CefBaseRefCounted
{
public:
    class Callback : public CefBaseRefCounted
    {
    public:
        // An answer to a query that is no longer pending is dropped.
        virtual void Success(const CefString& response) = 0;
        virtual void Failure(int error_code, const CefString& error_message) = 0;
    };

    class Handler
    {
    public:
        typedef CefMessageRouterBrowserSide::Callback Callback;
        virtual ~Handler() = default;
        // True takes the query; the callback then answers it, at any time and on any thread.
        virtual bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 /*query_id*/, const CefString& /*request*/,
                             bool /*persistent*/, CefRefPtr<Callback>) { return false; }
        virtual void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 /*query_id*/) {}
    };

    static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

    virtual bool AddHandler(Handler* handler, bool first) = 0;
    virtual bool RemoveHandler(Handler* handler) = 0;
    // Cancels the pending queries of a browser (all browsers when null), of one handler
    // (all handlers when null).
    virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
    virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;

    virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;
};

class CefMessageRouterRendererSide : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

    virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;
    // Puts the query and cancel functions on the context's window: read-only, hidden from
    // enumeration and permanent.
    virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefV8Context> context) = 0;
    virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context) = 0;
    // Takes only the answers to queries this router sent.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;
};
