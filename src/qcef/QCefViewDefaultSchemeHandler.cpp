/*
 * Registers the custom scheme with CEF and turns down each request made to it, after relaying the
 * URL towards the handler's window. The scheme name must be the same in both registrations, since
 * CEF matches the factory to the scheme by it.
 */
#include "qcef/QCefViewDefaultSchemeHandler.h"

#include "qcef/QCefProtocol.h"
#include "qcef/CCefWindow.h"

namespace QCefViewDefaultSchemeHandler {

bool registerCustomScheme(CefRawPtr<CefSchemeRegistrar> registrar)
{
    if (!registrar)
        return false;
    return registrar->AddCustomScheme(QCefProtocol::kCustomScheme, CEF_SCHEME_OPTION_STANDARD
                                                                       | CEF_SCHEME_OPTION_CORS_ENABLED
                                                                       | CEF_SCHEME_OPTION_FETCH_ENABLED);
}

bool registerSchemeHandlerFactory()
{
    // CEF holds the factory by reference count, so nothing here deletes it.
    return CefRegisterSchemeHandlerFactory(QCefProtocol::kCustomScheme, "", new SchemeHandlerFactory);
}

SchemeHandler::SchemeHandler(CCefWindow* window) : window_(window) {}

bool SchemeHandler::ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>)
{
    if (request) {
        const QString url = QString::fromUtf8(request->GetURL().ToString().c_str());
        // CEF calls resource handlers on its IO thread, and the signal is therefore emitted inside
        // relay rather than straight from here.
        CCefWindow::relay(window_, [&url](CCefWindow* window) { emit window->processUrlRequest(url); });
    }
    // False cancels the request, so CEF does not go on to ask for headers or a body.
    return false;
}

void SchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse>, int64&, CefString&) {}

bool SchemeHandler::ReadResponse(void*, int, int&, CefRefPtr<CefCallback>)
{
    return false;
}

bool SchemeHandler::CanGetCookie(const CefCookie&)
{
    return true;
}

bool SchemeHandler::CanSetCookie(const CefCookie&)
{
    return true;
}

void SchemeHandler::Cancel() {}

CefRefPtr<CefResourceHandler> SchemeHandlerFactory::Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                           const CefString&, CefRefPtr<CefRequest>)
{
    return new SchemeHandler;
}

} // namespace QCefViewDefaultSchemeHandler
