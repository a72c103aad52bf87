/*
 * Declares the object that CEF calls in a render process and the interface through which pages
 * take part in it. The application serves as its own render process handler, so the callbacks
 * arrive at the object that owns the delegates. Each delegate operation receives the application
 * as an argument, so a delegate need not store a pointer back to it. The set is filled in
 * OnRenderThreadCreated and is empty until then.
 */
#pragma once

#include "include/cef_app.h"

#include <vector>

// The render application of VembroIMWeb: it owns one page delegate per kind of product page
// and hands each render-process callback to them.
class QCefViewRenderApp : public CefApp, public CefRenderProcessHandler
{
public:
    // A page delegate. Every operation gets the application first; the defaults do nothing.
    class RenderDelegate : public CefBaseRefCounted
    {
    public:
        // The first call a delegate gets, made once the full set exists. This base class leaves
        // the reference counting methods unimplemented, so it stays abstract and a concrete
        // delegate class has to supply them.
        virtual void OnRenderThreadCreated(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefListValue> extra_info);
        virtual void OnWebKitInitialized(CefRefPtr<QCefViewRenderApp> app);
        virtual void OnBrowserCreated(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser);
        virtual void OnBrowserDestroyed(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser);
        // Null passes the question on to the next delegate; any other result ends the search.
        virtual CefRefPtr<CefLoadHandler> GetLoadHandler(CefRefPtr<QCefViewRenderApp> app);
        virtual bool OnBeforeNavigation(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                                        int navigation_type, bool is_redirect);
        virtual void OnContextCreated(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
        virtual void OnContextReleased(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
        virtual void OnUncaughtException(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
                                         CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stack_trace);
        virtual void OnFocusedNodeChanged(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                          CefRefPtr<CefFrame> frame, CefRefPtr<CefDOMNode> node);
        // True claims the message and keeps it from the delegates that follow; false lets them
        // look at it.
        virtual bool OnProcessMessageReceived(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                              CefRefPtr<CefProcessMessage> message);
    };
    // Visited in the order the delegates were created, so overlapping pages behave the same in
    // every process.
    typedef std::vector<CefRefPtr<RenderDelegate>> DelegateSet;

    QCefViewRenderApp() = default;

    // Without this override CEF would get no render process handler from the application, and the
    // callbacks below would not arrive.
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // Creates the delegates before notifying them. A second call would replace the set and drop
    // its references to the earlier delegates.
    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
    void OnWebKitInitialized() override;
    void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
    CefRefPtr<CefLoadHandler> GetLoadHandler() override;
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
                             CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stack_trace) override;
    void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefDOMNode> node) override;
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

    // Refers to the live set without copying it, so the reference is good only as long as the
    // application is.
    const DelegateSet& delegates() const { return delegates_; }

private:
    // Holds a counted reference to each delegate, which keeps it alive at least as long as it
    // stays in the set.
    DelegateSet delegates_;
    // Gives one shared count to both base classes; the object deletes itself when the last
    // CefRefPtr to it goes away.
    IMPLEMENT_REFCOUNTING(QCefViewRenderApp);
};
