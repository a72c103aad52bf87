#pragma once

#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"

// The render application of the test render program: it puts `window.testObject` on frames
// whose URL or name holds "probe", gives them the page-query functions, and runs the scripts of
// events addressed to them. Frames whose URL holds "probe-sub" get their page-query functions
// from a second router, as a second page delegate would give them. Calls of testObject's functions go to the browser side as
// "QCefClient#InvokeMethodNotify" with the module "Probe". It answers "Probe#ExtraInfo" with
// the extra information its render thread started with.
class CefProbeApp : public CefApp, public CefRenderProcessHandler
{
public:
    static const char* const kMethods[];
    static const char kExtraInfoMessage[];

    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override { extraInfo = extra_info; }
    void OnWebKitInitialized() override;
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    CefRefPtr<CefListValue> extraInfo;
    CefRefPtr<CefMessageRouterRendererSide> router;
    CefRefPtr<CefMessageRouterRendererSide> subRouter;

private:
    IMPLEMENT_REFCOUNTING(CefProbeApp);
};
