/*
 * Starts the browser runtime when the first window registers and only counts windows after that.
 * The values of CCefConfig are copied into cef_settings_, which CefInitialize takes together with
 * the application object. Each initializeCef needs one matching deinitializeCef, and the
 * application reference is dropped when the count reaches zero.
 */
#include "qcef/CCefManager.h"
#include "shared/CefDisplayScale.h"
#include "shared/CefQtText.h"

#include "common/DpiScale.h"
#include "qcef/CCefConfig.h"
#include "browser/CefRuntime.h"
#include "qcef/QCefViewBrowserApp.h"
#include "qcef/QCefViewBrowserHandler.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Pages zoom by the factor the program draws its windows with.
void followProgramDisplayScale()
{
    CefDisplayScale::setFactor(DpiScale::scaleFactor());
}

} // namespace

CCefManager* CCefManager::instance()
{
    static CCefManager manager;
    return &manager;
}

CCefManager::CCefManager() = default;

void CCefManager::initializeCef()
{
    ++nBrowserRefCount_;
    // The runtime cannot start twice in one process: later windows only count.
    if (nBrowserRefCount_ > 1 || setUpDone_)
        return;
    // Set before setUp runs, so a start that fails is not tried again by a later window.
    setUpDone_ = true;
    setUp();
}

void CCefManager::setUp()
{
    CefEnableHighDPISupport();
    followProgramDisplayScale();
    DpiScale::addRescaleHook(&followProgramDisplayScale);
    const CCefConfig& config = CCefConfig::instance();
    cef_settings_.browser_subprocess_path = toCef(config.subProcessPath);
    cef_settings_.resources_dir_path = toCef(config.resourcesDirPath);
    cef_settings_.locales_dir_path = toCef(config.localesDirPath);
    cef_settings_.user_agent = toCef(config.userAgent);
    cef_settings_.cache_path = toCef(config.cachePath);
    cef_settings_.user_data_path = toCef(config.userDataPath);
    cef_settings_.locale = toCef(config.locale);
    cef_settings_.accept_language_list = toCef(config.acceptLanguageList);
    cef_settings_.persist_session_cookies = config.persistSessionCookies;
    cef_settings_.persist_user_preferences = config.persistUserPreferences;
    cef_settings_.remote_debugging_port = config.remoteDebuggingPort;
    cef_settings_.background_color = 0xFFFFFFFF;
    // The runtime runs its message loop on a thread of its own, so its callbacks arrive outside
    // the GUI thread; CCefWindow::relay exists for them.
    cef_settings_.multi_threaded_message_loop = 1;
    cef_settings_.log_severity = LOGSEVERITY_DISABLE;

    // A page the program does not trust gets no bridge at all, and a local one no network.
    CefRuntime::setPageTrust(&QCefViewBrowserHandler::isTrustedPage);
    app_ = new QCefViewBrowserApp;
    CefMainArgs args;
    if (!CefInitialize(args, cef_settings_, app_.get(), nullptr))
        qDebug() << "CefInitialize failed";
}

void CCefManager::deinitializeCef()
{
    // With two windows open the count is 2: closing one leaves 1 and keeps app_, closing the other
    // gives 0 and releases it.
    --nBrowserRefCount_;
    if (nBrowserRefCount_ <= 0) {
        releaseCef();
        app_ = nullptr;
    }
}

void CCefManager::releaseCef()
{
    qDebug() << "releaseCef";
}
