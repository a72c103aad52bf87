#pragma once

#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class CCefWindow;
class QCefQueryHandler;
class QUrl;

// The client of one view's browser: relays what the browser reports to the view's window as
// signals and answers the engine's questions itself (popups refused, foreign schemes
// stopped and reported, no context menu, downloads through a save dialog, a crashed page
// reloaded). Callbacks run on the runtime's UI thread; the operations for the view on the
// GUI thread.
class QCefViewBrowserHandler : public CefClient,
                               public CefContextMenuHandler,
                               public CefDisplayHandler,
                               public CefDragHandler,
                               public CefDownloadHandler,
                               public CefJSDialogHandler,
                               public CefKeyboardHandler,
                               public CefLifeSpanHandler,
                               public CefLoadHandler,
                               public CefRequestHandler,
                               public CefDialogHandler
{
public:
    explicit QCefViewBrowserHandler(CCefWindow* window);
    ~QCefViewBrowserHandler() override;

    // Pages whose calls and queries the program takes: qrc pages, files in the program's or
    // the user's data folders, and https pages of the service's own hosts.
    static bool isTrustedPage(const QUrl& url);
    // A folder of local pages the program installs itself (below the user's files), whose
    // page calls are heard like those of the program's own pages.
    static void addTrustedPageFolder(const QString& folder);
    // The clock that times reloads after a crash, in ms (a steady clock by default); tests
    // give their own so that a minute passes when they say.
    static void setCrashClock(std::function<qint64()> nowMs);

    // For the view (GUI thread)
    CefRefPtr<CefBrowser> mainBrowser();
    // The user loads another page or reloads this one (the page the failure page stands
    // for): a page whose renderer died too often may be reloaded after a crash again.
    void userLoads();
    void userReloads();
    void closeBrowsers(bool forceClose);
    void finishFileDialog(const QStringList& paths);
    void setContextMenuHandler(CefRefPtr<CefContextMenuHandler> handler);
    void setDialogHandler(CefRefPtr<CefDialogHandler> handler);
    void setDisplayHandler(CefRefPtr<CefDisplayHandler> handler);
    void setDownloadHandler(CefRefPtr<CefDownloadHandler> handler);
    void setJSDialogHandler(CefRefPtr<CefJSDialogHandler> handler);
    void setKeyboardHandler(CefRefPtr<CefKeyboardHandler> handler);
    bool sendToMainFrame(CefRefPtr<CefProcessMessage> message);
    bool answerQuery(int64 query_id, bool success, const CefString& response, int error);
    bool handleInvokeMethodMessage(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                   CefRefPtr<CefProcessMessage> message);

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override;
    CefRefPtr<CefDialogHandler> GetDialogHandler() override;
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override;
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override;
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override;
    CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override;
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    // CefContextMenuHandler
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id, EventFlags event_flags) override;

    // CefDisplayHandler
    void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
    bool OnAutoResize(CefRefPtr<CefBrowser> browser, const CefSize& new_size) override;
    void OnLoadingProgressChange(CefRefPtr<CefBrowser> browser, double progress) override;

    // CefDragHandler
    bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData, DragOperationsMask mask) override;

    // CefDownloadHandler
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                          const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                           CefRefPtr<CefDownloadItemCallback> callback) override;

    // CefJSDialogHandler
    bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text, bool is_reload,
                              CefRefPtr<CefJSDialogCallback> callback) override;
    void OnResetDialogState(CefRefPtr<CefBrowser> browser) override;

    // CefKeyboardHandler
    bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                       bool* is_keyboard_shortcut) override;

    // CefLifeSpanHandler
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                       const CefString& target_frame_name, cef_window_open_disposition_t target_disposition, bool user_gesture,
                       const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client,
                       CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>& extra_info,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler
    void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) override;
    void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transition_type) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                        bool user_gesture, bool is_redirect) override;
    bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                          cef_window_open_disposition_t target_disposition, bool user_gesture) override;
    bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64 new_size,
                        CefRefPtr<CefRequestCallback> callback) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) override;

    // CefDialogHandler
    bool OnFileDialog(CefRefPtr<CefBrowser> browser, FileDialogMode mode, const CefString& title,
                      const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                      int selected_accept_filter, CefRefPtr<CefFileDialogCallback> callback) override;

private:
    CefRefPtr<CefMessageRouterBrowserSide> router();
    // Page calls are judged by the frame they name, everything else by the frame it came from.
    bool fromTrustedFrame(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefProcessMessage> message);
    void cancelFileDialog();
    // A page whose renderer keeps dying is not reloaded for ever: it gets the failure page.
    bool mayReloadAfterCrash(bool helper);
    // The failure page after the program's render process died stays only until the page may
    // be reloaded again.
    void retryCrashedPage(CefRefPtr<CefBrowser> browser);

    QPointer<CCefWindow> window_;
    int browserCount_ = 0; // UI thread only
    std::deque<qint64> crashReloads_; // UI thread only: reloads after the program's render process died
    int ownCrashReloads_ = 0;         // UI thread only: reloads after its own renderer died, since the user's load
    bool showingCrashPage_ = false;   // UI thread only
    CefString crashedUrl_;            // UI thread only: the page the failure page stands for

    QMutex mutex_; // guards everything below
    int mainBrowserId_ = 0;
    CefRefPtr<CefBrowser> mainBrowser_;
    CefRefPtr<CefMessageRouterBrowserSide> router_;
    std::shared_ptr<QCefQueryHandler> queryHandler_;
    CefRefPtr<CefFileDialogCallback> fileDialog_;
    int fileDialogFilterIndex_ = 0;
    QSet<int> untrustedReported_;
    CefRefPtr<CefContextMenuHandler> contextMenuHandler_;
    CefRefPtr<CefDialogHandler> dialogHandler_;
    CefRefPtr<CefDisplayHandler> displayHandler_;
    CefRefPtr<CefDownloadHandler> downloadHandler_;
    CefRefPtr<CefJSDialogHandler> jsDialogHandler_;
    CefRefPtr<CefKeyboardHandler> keyboardHandler_;

    IMPLEMENT_REFCOUNTING(QCefViewBrowserHandler);
};
