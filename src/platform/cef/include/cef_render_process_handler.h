#pragma once

#include "include/cef_client.h"
#include "include/cef_v8.h"

// A document node; the render side reports focus changes without one.
class CefDOMNode : public CefBaseRefCounted
{
};

// The render side's handler of its process. Everything runs on the render thread.
class CefRenderProcessHandler : public CefBaseRefCounted
{
public:
    // `extra_info` is what the browser side's OnRenderProcessThreadCreated filled in.
    virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> /*extra_info*/) {}
    virtual void OnWebKitInitialized() {}
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefDictionaryValue> /*extra_info*/) {}
    virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser>) {}
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    // Objects put on the context's global object here exist before the page's scripts run.
    virtual void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) {}
    virtual void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) {}
    virtual void OnUncaughtException(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>,
                                     CefRefPtr<CefV8Exception>, CefRefPtr<CefV8StackTrace>) {}
    virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode>) {}
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId /*source_process*/,
                                          CefRefPtr<CefProcessMessage>) { return false; }
};
