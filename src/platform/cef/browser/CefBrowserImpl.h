#pragma once

#include "include/cef_client.h"
#include "browser/CefPage.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>

class QWidget;
class QWindow;

// One browser: the CefBrowser and CefBrowserHost of its client, and the bridge from its page
// (GUI thread) to the client's callbacks (runtime threads). Getters read state mirrored
// under a lock; actions are posted to the GUI thread; callbacks that answer the engine are
// asked with a blocking call from the GUI thread.
class CefBrowserImpl : public CefBrowser, public CefBrowserHost
{
public:
    CefBrowserImpl(CefRefPtr<CefClient> client, const CefWindowInfo& windowInfo, const CefBrowserSettings& settings,
                   CefRefPtr<CefRequestContext> context = nullptr);

    // CefBrowser
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    bool CanGoBack() override;
    void GoBack() override;
    bool CanGoForward() override;
    void GoForward() override;
    bool IsLoading() override;
    void Reload() override;
    void ReloadIgnoreCache() override;
    void StopLoad() override;
    int GetIdentifier() override { return id_; }
    bool IsSame(CefRefPtr<CefBrowser> that) override;
    bool IsPopup() override { return false; }
    bool HasDocument() override;
    CefRefPtr<CefFrame> GetMainFrame() override;
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
    size_t GetFrameCount() override;
    void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
    void GetFrameNames(std::vector<CefString>& names) override;

    // CefBrowserHost
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool force_close) override;
    bool TryCloseBrowser() override;
    void SetFocus(bool focus) override;
    CefWindowHandle GetWindowHandle() override;
    CefWindowHandle GetOpenerWindowHandle() override { return 0; }
    CefRefPtr<CefClient> GetClient() override;
    CefRefPtr<CefRequestContext> GetRequestContext() override;
    double GetZoomLevel() override;
    void SetZoomLevel(double zoomLevel) override;
    void NotifyMoveOrResizeStarted() override;
    void WasResized() override {}

    // Runtime (GUI thread)
    void start(CefPage* page, const QUrl& url);
    CefPage* page() const { return page_; }
    int64 mainFrameId() const { return mainFrameId_; }
    static int64 newFrameId();
    bool isClosed();
    QString currentUrl();
    void frameAction(std::function<void(CefPage*)> action);
    // The program's top-level window that shows the browser: its page's dialogs are modal to it.
    QWidget* hostWindow();
    // Closes at once, as when the runtime shuts down.
    void closeNow();

    // Events from the page (GUI thread)
    // Any frame's navigation; a sub-frame is one the runtime does not know by id.
    bool allowNavigation(const QUrl& url, bool userGesture, bool isRedirect, bool mainFrame = true);
    void popupRequested(const QUrl& targetUrl, const QString& frameName, cef_window_open_disposition_t disposition,
                        bool userGesture);
    void openUrlFromTab(const QUrl& targetUrl, cef_window_open_disposition_t disposition, bool userGesture);
    void loadStarted();
    // ok false with aborted true: the load was stopped or replaced.
    void loadFinished(bool ok, bool aborted);
    void loadProgress(int percent);
    void urlChanged(const QUrl& url);
    void titleChanged(const QString& title);
    void contentsSizeChanged(const QSize& size);
    void historyChanged(bool canGoBack, bool canGoForward);
    // `helper`: the render process the runtime starts beside the engine ended, not the page's
    // own renderer; `hung`: the runtime ended the page's renderer, which did not answer.
    void renderProcessTerminated(cef_termination_status_t status, bool helper = false, bool hung = false);
    bool keyDown(const CefKeyEvent& event);
    // Returns the command ids left in the menu.
    QList<int> contextMenu(const QPoint& pos, const QString& linkUrl, const QString& selection, bool editable,
                           const QList<QPair<int, QString>>& items);
    bool contextMenuCommand(int commandId);
    // True cancels the drag.
    bool dragEnter(const QString& linkUrl, const QString& fragment, const QStringList& files, int mask);
    void fileDialog(cef_file_dialog_mode_t mode, const QString& title, const QString& defaultPath,
                    const QStringList& acceptFilters, std::function<void(bool ok, const QStringList& paths)> done);
    // A confirm or prompt is left to the event loop: `done` comes once it is answered, and the
    // runtime's own dialog goes when `owner` (when given) goes.
    void jsDialog(cef_jsdialog_type_t type, const QUrl& origin, const QString& message, const QString& defaultText,
                  std::function<void(bool ok, const QString& input)> done, QObject* owner = nullptr);
    void beforeUnloadDialog(const QString& message, bool isReload, std::function<void(bool ok)> done);
    void resetDialogState();

    struct DownloadInfo
    {
        uint32 id = 0;
        QString url;
        QString suggestedName;
        QString mimeType;
        QString fullPath;
        int64 received = 0;
        int64 total = -1;
        bool inProgress = false, complete = false, canceled = false;
    };
    struct DownloadAnswer
    {
        bool accepted = false;
        QString path;
        bool showDialog = false;
    };
    // Answers given during OnBeforeDownload count; a download without one is cancelled.
    DownloadAnswer beforeDownload(const DownloadInfo& item);
    enum class DownloadControl { Cancel, Pause, Resume };
    void downloadUpdated(const DownloadInfo& item, std::function<void(DownloadControl)> control);
    void quotaRequest(const QUrl& origin, int64 newSize, std::function<void(bool allow)> done);
    // From the render side; the frame that sent it, or the main frame when unknown.
    void processMessageReceived(CefRefPtr<CefProcessMessage> message, int64 frameId = 0);
    // Sub-frame documents the page bridge knows of (each document is a new frame); a parent
    // of 0 is the main frame.
    void subFrameCreated(int64 frameId, const QString& url, int64 parentId = 0);
    void subFrameGone(int64 frameId);
    // The page's unload handlers let it close.
    void closeAccepted();
    // The native parent window is going away.
    void parentDestroyed();

private:
    using Callback = std::function<void(CefRefPtr<CefClient>, CefRefPtr<CefBrowser>)>;
    // Posts the callback to the UI thread (IO thread for quota requests).
    void deliver(Callback callback, CefThreadId thread = TID_UI);
    // Runs the callback on the UI thread and waits for it.
    void ask(const Callback& callback, CefThreadId thread = TID_UI);
    void teardown();
    void watchParent(CefWindowHandle parent);

    const int id_;
    const int64 mainFrameId_;
    const CefWindowInfo windowInfo_;
    const CefBrowserSettings settings_;
    const CefRefPtr<CefRequestContext> context_;

    QMutex mutex_;
    CefRefPtr<CefClient> client_;
    QString url_;
    QString title_;
    bool loading_ = false;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    bool hasDocument_ = false;
    bool closing_ = false;
    bool closed_ = false;
    double zoom_ = 0.0;
    CefWindowHandle window_ = 0;
    struct SubFrame
    {
        QString url;
        int64 parent = 0;
    };
    std::map<int64, SubFrame> subFrames_;

    QPointer<CefPage> page_;
    QPointer<QObject> parentWatch_;
    IMPLEMENT_REFCOUNTING(CefBrowserImpl);
};
