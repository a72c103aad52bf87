#pragma once

#include "browser/CefBrowserImpl.h"
#include "browser/CefRuntime.h"
#include "browser/CefScriptedPage.h"
#include "include/cef_app.h"

#include <QUrl>

// Drives browsers of the scripted backend: provokes what the engine would report and reads
// back what the runtime asked of the page. Every call runs on the GUI thread.
class CefScriptedDriver
{
public:
    // Starts the runtime with the scripted backend; stop() ends it.
    static bool start(CefRefPtr<CefApp> app = nullptr, const CefSettings& settings = CefSettings());
    static void stop();

    // A browser for the client under a made-up parent window; waits until it exists.
    static CefScriptedDriver create(CefRefPtr<CefClient> client, const QString& url = QStringLiteral("about:blank"),
                                    CefWindowHandle parent = 0x4100, const CefRect& bounds = CefRect(0, 0, 365, 510));

    explicit CefScriptedDriver(CefBrowserImpl* browser) : browser_(browser) {}
    bool isValid() const { return browser_ != nullptr; }
    CefBrowserImpl* browser() const { return browser_.get(); }
    CefScriptedPage* page() const;

    // The engine's side of a load: start, address, progress, title and the end.
    void load(const QUrl& url, bool ok = true, const QString& title = QString());
    // A load that is stopped or replaced before it ends.
    void abortLoad(const QUrl& url);
    void history(bool canGoBack, bool canGoForward) { browser_->historyChanged(canGoBack, canGoForward); }

    // Questions the engine asks; each returns the client's answer.
    bool navigate(const QUrl& url, bool userGesture = true, bool isRedirect = false)
    {
        return browser_->allowNavigation(url, userGesture, isRedirect);
    }
    bool key(int windowsKeyCode, uint32 modifiers = 0);
    QList<int> contextMenu(const QList<QPair<int, QString>>& items, const QString& linkUrl = QString())
    {
        return browser_->contextMenu(QPoint(5, 5), linkUrl, QString(), false, items);
    }
    bool contextCommand(int id) { return browser_->contextMenuCommand(id); }
    bool dragEnter(const QString& linkUrl, int mask) { return browser_->dragEnter(linkUrl, QString(), {}, mask); }
    CefBrowserImpl::DownloadAnswer download(const QString& url, const QString& suggestedName);

    // Reports to the client; the answers of those with a callback arrive in `done`.
    void popup(const QUrl& url, cef_window_open_disposition_t disposition = WOD_NEW_FOREGROUND_TAB)
    {
        browser_->popupRequested(url, QString(), disposition, true);
    }
    void openFromTab(const QUrl& url) { browser_->openUrlFromTab(url, WOD_NEW_BACKGROUND_TAB, true); }
    void fileDialog(cef_file_dialog_mode_t mode, const QStringList& filters,
                    std::function<void(bool, const QStringList&)> done)
    {
        browser_->fileDialog(mode, QStringLiteral("title"), QStringLiteral("/tmp/x"), filters, std::move(done));
    }
    void jsDialog(cef_jsdialog_type_t type, const QString& message, std::function<void(bool, const QString&)> done)
    {
        browser_->jsDialog(type, QUrl(QStringLiteral("http://page.test/")), message, QStringLiteral("d"), std::move(done));
    }
    void beforeUnload(const QString& message, std::function<void(bool)> done)
    {
        browser_->beforeUnloadDialog(message, false, std::move(done));
    }
    void resetDialogs() { browser_->resetDialogState(); }
    void downloadProgress(int64 received, int64 total, std::function<void(CefBrowserImpl::DownloadControl)> control);
    void quota(int64 size, std::function<void(bool)> done)
    {
        browser_->quotaRequest(QUrl(QStringLiteral("http://page.test")), size, std::move(done));
    }
    void crash(cef_termination_status_t status) { browser_->renderProcessTerminated(status); }
    void contentsSize(const QSize& size) { browser_->contentsSizeChanged(size); }
    // A new document in a frame of the page: the render process says what its window holds
    // (null when it cannot). Waits for the answer.
    CefRefPtr<CefListValue> document(const QString& url, int64 frameId = 0, int64 parentId = 0);
    // The page calls a function on its window.
    void callWindow(const QStringList& path, CefRefPtr<CefListValue> arguments, int64 frameId = 0);
    // A message from the render side.
    void receive(CefRefPtr<CefProcessMessage> message) { browser_->processMessageReceived(message); }
    // The page lets the browser close (after CloseBrowser(false) with a held close).
    void allowClose();
    // The native parent window goes away.
    void destroyParent() { browser_->parentDestroyed(); }

private:
    CefRefPtr<CefBrowserImpl> browser_;
};
