#pragma once

#include "qcef/QCefViewBrowserApp.h"

namespace QCefViewDefaultBrowserDelegate {

// Hands the render process the hosts it recognises the mail and portal pages by.
class BrowserDelegate : public QCefViewBrowserApp::BrowserDelegate
{
public:
    void OnRenderProcessThreadCreated(CefRefPtr<QCefViewBrowserApp> app, CefRefPtr<CefListValue> extra_info) override;

private:
    IMPLEMENT_REFCOUNTING(BrowserDelegate);
};

void addDefaultDelegate(QCefViewBrowserApp::BrowserDelegateSet& delegates);

} // namespace QCefViewDefaultBrowserDelegate
