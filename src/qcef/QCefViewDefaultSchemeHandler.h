/*
 * Declares the two registration steps of the custom scheme and the factory and handler behind
 * them. CEF asks the factory for a handler when a request for the scheme comes in, then drives
 * that handler through ProcessRequest.
 */
#pragma once

#include "include/cef_scheme.h"

#include <QPointer>

class CCefWindow;

// The custom scheme "qcef": known to the engine, served by nobody.
namespace QCefViewDefaultSchemeHandler {

// False when the registrar is null or CEF rejects the scheme.
bool registerCustomScheme(CefRawPtr<CefSchemeRegistrar> registrar);
// To be called in the browser process once CEF is initialised.
bool registerSchemeHandlerFactory();

class SchemeHandler : public CefResourceHandler
{
public:
    explicit SchemeHandler(CCefWindow* window = nullptr);

    // Refuses every request.
    bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
    void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) override;
    bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;
    bool CanGetCookie(const CefCookie& cookie) override;
    bool CanSetCookie(const CefCookie& cookie) override;
    void Cancel() override;

private:
    // Becomes null by itself when the window is destroyed, so it does not dangle.
    QPointer<CCefWindow> window_;
    IMPLEMENT_REFCOUNTING(SchemeHandler);
};

class SchemeHandlerFactory : public CefSchemeHandlerFactory
{
public:
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         const CefString& scheme_name, CefRefPtr<CefRequest> request) override;

private:
    IMPLEMENT_REFCOUNTING(SchemeHandlerFactory);
};

} // namespace QCefViewDefaultSchemeHandler
