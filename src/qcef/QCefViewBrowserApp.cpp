/*
 * Configures the engine for the browser process and tells a set of delegates about its start-up
 * steps. Command-line switches, the stored proxy choice among them, are set before the engine
 * starts; cookie schemes, the custom scheme's factory and the default delegates follow once the
 * context is ready. Later callbacks for child processes are passed to each delegate from a copy of
 * the set, because the engine can make them on different threads.
 */
#include "qcef/QCefViewBrowserApp.h"

#include "common/CommonFun.h"
#include "common/SettingsFile.h"
#include "include/cef_cookie.h"
#include "qcef/QCefViewDefaultBrowserDelegate.h"
#include "qcef/QCefViewDefaultSchemeHandler.h"

#include <QSettings>

#include <string>
#include <vector>

namespace {

struct ProxySetting
{
    QString ip;
    uint port = 0;
};

// Each proxy type has its own group, so type 2 reads "/NetSetting2/ip" and "/NetSetting2/port". A
// missing entry gives an empty ip or port 0.
ProxySetting readProxySetting(const QString& path, int type)
{
    SettingsFile::Snapshot file(path);
    const SettingsFile::Values& settings = file.settings();
    const QString group = QStringLiteral("/NetSetting%1/").arg(type);
    ProxySetting proxy;
    proxy.ip = settings.value(group + QStringLiteral("ip")).toString();
    proxy.port = settings.value(group + QStringLiteral("port")).toUInt();
    return proxy;
}

} // namespace

// Empty defaults, so a delegate overrides only the steps it needs.
void QCefViewBrowserApp::BrowserDelegate::OnContextInitialized(CefRefPtr<QCefViewBrowserApp>) {}
void QCefViewBrowserApp::BrowserDelegate::OnBeforeChildProcessLaunch(CefRefPtr<QCefViewBrowserApp>,
                                                                     CefRefPtr<CefCommandLine>) {}
void QCefViewBrowserApp::BrowserDelegate::OnRenderProcessThreadCreated(CefRefPtr<QCefViewBrowserApp>,
                                                                       CefRefPtr<CefListValue>) {}

QCefViewBrowserApp::QCefViewBrowserApp() = default;

void QCefViewBrowserApp::applyProxySwitches(CefRefPtr<CefCommandLine> command_line)
{
    const QString path = CommonFun::getIMInfoIniPath();
    int type = 0;
    {
        // Scoped so that this snapshot is gone before readProxySetting opens the same file again.
        SettingsFile::Snapshot file(path);
        type = file.settings().value(QStringLiteral("/type/agenttype/"), 0).toInt();
    }
    switch (type) {
    case 0:
        command_line->AppendSwitch("no-proxy-server");
        break;
    case 1:
    case 2:
    case 3: {
        const ProxySetting proxy = readProxySetting(path, type);
        const QString prefix = type == 2 ? QStringLiteral("socks5://") : QString();
        const QString value = prefix + proxy.ip + QLatin1Char(':') + QString::number(proxy.port);
        command_line->AppendSwitchWithValue("proxy-server", CefString(value.toStdU16String()));
        break;
    }
    default:
        // The engine's own proxy resolution applies.
        break;
    }
}

void QCefViewBrowserApp::OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> command_line)
{
    // Every service page is https, so mixed content stays blocked.
    command_line->AppendSwitch("disable-spell-checking");
    command_line->AppendSwitch("enable-direct-write");
    command_line->AppendSwitch("allow-file-access-from-files");
    // Views that use the global context therefore share one render process; a view that must not
    // share it gets its own request context.
    command_line->AppendSwitchWithValue("renderer-process-limit", "1");
    applyProxySwitches(command_line);
}

void QCefViewBrowserApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar)
{
    QCefViewDefaultSchemeHandler::registerCustomScheme(registrar);
}

CefRefPtr<CefBrowserProcessHandler> QCefViewBrowserApp::GetBrowserProcessHandler()
{
    return this;
}

void QCefViewBrowserApp::OnContextInitialized()
{
    {
        // The lock ends with this block. delegates() below takes the same mutex, so holding it on
        // would deadlock. Adding the defaults first lets them receive this very callback.
        QMutexLocker lock(&delegatesMutex_);
        QCefViewDefaultBrowserDelegate::addDefaultDelegate(browser_delegates_);
    }
    if (CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr)) {
        const std::vector<CefString> schemes{CefString("http"), CefString("https")};
        manager->SetSupportedSchemes(schemes, true, nullptr);
    }
    QCefViewDefaultSchemeHandler::registerSchemeHandlerFactory();
    for (const CefRefPtr<BrowserDelegate>& delegate : delegates())
        delegate->OnContextInitialized(this);
}

void QCefViewBrowserApp::OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line)
{
    for (const CefRefPtr<BrowserDelegate>& delegate : delegates())
        delegate->OnBeforeChildProcessLaunch(this, command_line);
}

// Delegates can add to extra_info, which the engine hands to the new render process.
void QCefViewBrowserApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info)
{
    for (const CefRefPtr<BrowserDelegate>& delegate : delegates())
        delegate->OnRenderProcessThreadCreated(this, extra_info);
}

// Returns a copy, so delegates run without the mutex held, and the copied references keep each one
// alive during the loop.
QCefViewBrowserApp::BrowserDelegateSet QCefViewBrowserApp::delegates() const
{
    QMutexLocker lock(&delegatesMutex_);
    return browser_delegates_;
}
