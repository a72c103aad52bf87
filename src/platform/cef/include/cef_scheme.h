/*
 * Connects custom URL schemes to native code that answers their requests. A scheme is first
 * declared through the registrar, then given a factory, and the factory makes the handler that
 * supplies status, headers and body for a request.
 */
#pragma once

#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"

// Only references to it appear below, so a declaration is enough.
struct CefCookie;

// Single bits, joined with | and passed as the int of AddCustomScheme: STANDARD with SECURE is 1 +
// 8 = 9.
enum cef_scheme_options_t {
    CEF_SCHEME_OPTION_NONE = 0,
    CEF_SCHEME_OPTION_STANDARD = 1 << 0,
    CEF_SCHEME_OPTION_LOCAL = 1 << 1,
    CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
    CEF_SCHEME_OPTION_SECURE = 1 << 3,
    CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
    CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
    CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
};

// Handed to CefApp::OnRegisterCustomSchemes; valid only during that call.
class CefSchemeRegistrar
{
public:
    virtual ~CefSchemeRegistrar() = default;
    virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

// Serves one request; called on the IO thread.
class CefResourceHandler : public CefBaseRefCounted
{
public:
    virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) = 0;
    virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) = 0;
    // Writes at most bytes_to_read bytes to data_out and reports the count through bytes_read, so
    // a long body is delivered over several calls.
    virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) = 0;
    virtual bool CanGetCookie(const CefCookie&) { return true; }
    virtual bool CanSetCookie(const CefCookie&) { return true; }
    virtual void Cancel() = 0;
};

class CefSchemeHandlerFactory : public CefBaseRefCounted
{
public:
    virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// Only schemes registered as custom schemes can get a factory.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
bool CefClearSchemeHandlerFactories();
