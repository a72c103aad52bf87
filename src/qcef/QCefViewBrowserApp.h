#pragma once

#include "include/cef_app.h"

#include <QMutex>

#include <set>

// The embedded browser's application object in the program: switches, the custom scheme,
// cookie schemes, and the browser delegates.
class QCefViewBrowserApp : public CefApp, public CefBrowserProcessHandler
{
public:
    // Extensions of the browser process hook in here; every operation defaults to nothing.
    class BrowserDelegate : public CefBaseRefCounted
    {
    public:
        virtual void OnContextInitialized(CefRefPtr<QCefViewBrowserApp> app);
        virtual void OnBeforeChildProcessLaunch(CefRefPtr<QCefViewBrowserApp> app,
                                                CefRefPtr<CefCommandLine> command_line);
        virtual void OnRenderProcessThreadCreated(CefRefPtr<QCefViewBrowserApp> app,
                                                  CefRefPtr<CefListValue> extra_info);
    };
    typedef std::set<CefRefPtr<BrowserDelegate>> BrowserDelegateSet;

    QCefViewBrowserApp();

    // Adds the proxy switch chosen in newIMInfo.ini.
    static void applyProxySwitches(CefRefPtr<CefCommandLine> command_line);

    // CefApp
    void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) override;
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override;

    // CefBrowserProcessHandler
    void OnContextInitialized() override;
    void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override;
    void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

private:
    BrowserDelegateSet delegates() const;

    // Filled on the runtime's UI thread, read on its IO and launcher threads.
    mutable QMutex delegatesMutex_;
    BrowserDelegateSet browser_delegates_;
    IMPLEMENT_REFCOUNTING(QCefViewBrowserApp);
};
