/*
 * Stands in for the browser engine: its methods call the same browser object an engine would
 * report to, so a client under test sees loads, keys and downloads without a real page. start()
 * has to come before create(), and stop() ends the runtime. Apart from create() and document(),
 * which run the event loop until an answer comes or time is up, the methods just pass the call on.
 * A driver from a failed create() holds no browser, so check isValid() before using it.
 */
#include "CefScriptedDriver.h"

#include "browser/CefRenderProcess.h"
#include "MessageLog.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <memory>

bool CefScriptedDriver::start(CefRefPtr<CefApp> app, const CefSettings& settings)
{
    // The backend has to be chosen before CefInitialize() starts the runtime.
    CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
    // The runtime's threads log while the test runs.
    MessageLog::guardTestLogger();
    return CefInitialize(CefMainArgs(), settings, app, nullptr);
}

void CefScriptedDriver::stop()
{
    CefShutdown();
}

CefScriptedDriver CefScriptedDriver::create(CefRefPtr<CefClient> client, const QString& url, CefWindowHandle parent,
                                            const CefRect& bounds)
{
    CefWindowInfo info;
    info.SetAsChild(parent, bounds);
    // CreateBrowser() reports only whether the request was accepted, so the new browser is
    // recognised by the list growing: from 2 entries to 3, the last one is taken. No other browser
    // may be opened or closed during the wait.
    const int before = CefRuntime::browsers().size();
    if (!CefBrowserHost::CreateBrowser(info, client, url.toStdString(), CefBrowserSettings(), nullptr, nullptr))
        return CefScriptedDriver(nullptr);
    QDeadlineTimer deadline(5000);
    // Events are processed in slices of at most 10 ms, so the 5 second limit is checked in
    // between.
    while (CefRuntime::browsers().size() == before && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QList<CefBrowserImpl*> all = CefRuntime::browsers();
    return CefScriptedDriver(all.size() > before ? all.last() : nullptr);
}

// Looked up afresh on each call; null if the driver has no browser.
CefScriptedPage* CefScriptedDriver::page() const
{
    return browser_ ? CefScriptedPage::forBrowser(browser_->GetIdentifier()) : nullptr;
}

void CefScriptedDriver::load(const QUrl& url, bool ok, const QString& title)
{
    browser_->loadStarted();
    browser_->loadProgress(0);
    browser_->urlChanged(url);
    // An empty title means the load reports none.
    if (!title.isEmpty())
        browser_->titleChanged(title);
    browser_->loadProgress(100);
    browser_->loadFinished(ok, false);
}

void CefScriptedDriver::abortLoad(const QUrl& url)
{
    browser_->loadStarted();
    browser_->urlChanged(url);
    // The flags differ from a failed load(), which passes false for the second one; no progress is
    // reported.
    browser_->loadFinished(false, true);
}

bool CefScriptedDriver::key(int windowsKeyCode, uint32 modifiers)
{
    CefKeyEvent event;
    // Sends the raw key press alone, with no character or release event after it.
    event.type = KEYEVENT_RAWKEYDOWN;
    event.windows_key_code = windowsKeyCode;
    event.modifiers = modifiers;
    return browser_->keyDown(event);
}

CefBrowserImpl::DownloadAnswer CefScriptedDriver::download(const QString& url, const QString& suggestedName)
{
    CefBrowserImpl::DownloadInfo info;
    // The same id as in downloadProgress(), so both speak of one download.
    info.id = 1;
    info.url = url;
    info.suggestedName = suggestedName;
    return browser_->beforeDownload(info);
}

void CefScriptedDriver::downloadProgress(int64 received, int64 total,
                                         std::function<void(CefBrowserImpl::DownloadControl)> control)
{
    CefBrowserImpl::DownloadInfo info;
    info.id = 1;
    info.received = received;
    info.total = total;
    // 40 of 100 bytes is in progress, 100 of 100 is complete.
    info.inProgress = received < total;
    info.complete = received == total;
    browser_->downloadUpdated(info, std::move(control));
}

void CefScriptedDriver::allowClose()
{
    if (CefScriptedPage* p = page())
        p->allowClose();
}

CefRefPtr<CefListValue> CefScriptedDriver::document(const QString& url, int64 frameId, int64 parentId)
{
    // A late answer after giving up lands here, never on a gone stack frame.
    struct Answer
    {
        bool answered = false;
        CefRefPtr<CefListValue> window;
    };
    auto answer = std::make_shared<Answer>();
    // Frame id 0 stands for the main frame, as in callWindow().
    CefRenderProcess::contextCreated(browser_->GetIdentifier(), frameId ? frameId : browser_->mainFrameId(), parentId,
                                     url, QString(), [answer](CefRefPtr<CefListValue> description) {
                                         answer->window = description;
                                         answer->answered = true;
                                     });
    // Null comes back both when the wait runs out and when the answer itself is null.
    if (!QTest::qWaitFor([&]() { return answer->answered; }, TestWait::bound(2000)))
        return nullptr;
    return answer->window;
}

void CefScriptedDriver::callWindow(const QStringList& path, CefRefPtr<CefListValue> arguments, int64 frameId)
{
    CefRenderProcess::call(browser_->GetIdentifier(), frameId ? frameId : browser_->mainFrameId(), path, arguments);
}
