/*
 * Writes host names from the URL configuration into the list handed to a new render process, each
 * at an index named in QCefProtocol, so whoever reads the list must use the same constants.
 */
#include "qcef/QCefViewDefaultBrowserDelegate.h"

#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "qcef/QCefProtocol.h"

namespace QCefViewDefaultBrowserDelegate {

void BrowserDelegate::OnRenderProcessThreadCreated(CefRefPtr<QCefViewBrowserApp>, CefRefPtr<CefListValue> extra_info)
{
    if (!extra_info)
        return;
    const auto put = [&extra_info](int index, const QString& host) {
        extra_info->SetString(static_cast<size_t>(index), CefString(host.toStdU16String()));
    };
    put(QCefProtocol::kExtraMailDomain,
        CUrlConfig::hostOfKind(QStringLiteral("mail"), CommonFun::currentEnvironment()));
    const QString portal = QStringLiteral("mobile-web");
    // The portal host goes out for environments 0, 1 and 2 alike, whichever is current, while the
    // mail and service hosts go out for the current environment alone.
    put(QCefProtocol::kExtraPortalHostPrd, CUrlConfig::hostOfKind(portal, 0));
    put(QCefProtocol::kExtraPortalHostSit, CUrlConfig::hostOfKind(portal, 1));
    put(QCefProtocol::kExtraPortalHostPre, CUrlConfig::hostOfKind(portal, 2));
    put(QCefProtocol::kExtraServiceHost,
        CUrlConfig::hostOfKind(QStringLiteral("im-center"), CommonFun::currentEnvironment()));
}

void addDefaultDelegate(QCefViewBrowserApp::BrowserDelegateSet& delegates)
{
    delegates.insert(new BrowserDelegate);
}

} // namespace QCefViewDefaultBrowserDelegate
