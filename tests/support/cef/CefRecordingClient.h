/*
 * Declares one object that plays every handler role of a CEF client, so a single log shows the
 * order of callbacks across all of them. A test sets the answer switches, provokes something, then
 * looks at the log and, where a callback waits for an answer, runs the matching pending object.
 * The log and the browser reference are guarded by a mutex and read through methods; the switches
 * and pending objects are plain public members.
 */
#pragma once

#include "include/cef_client.h"

#include <QMutex>
#include <QStringList>

// A client with all ten handlers that records every callback (name, arguments, whether it
// ran on its own runtime thread) and answers as the test sets it up.
class CefRecordingClient : public CefClient,
                           public CefContextMenuHandler,
                           public CefDialogHandler,
                           public CefDisplayHandler,
                           public CefDownloadHandler,
                           public CefDragHandler,
                           public CefJSDialogHandler,
                           public CefKeyboardHandler,
                           public CefLifeSpanHandler,
                           public CefLoadHandler,
                           public CefRequestHandler
{
public:
    // One logged callback, with its arguments already turned into text so that a test can compare
    // them as string lists.
    struct Call
    {
        QString name;
        QStringList args;
        // True if the callback came on the thread it is expected on: the IO thread for quota
        // requests, the UI thread for the rest.
        bool onItsThread = false;
    };

    // Answers; callbacks with a callback object keep it in `pending*` when `hold*` is set.
    bool cancelNavigation = false;
    // Popups are refused unless a test clears this, so by default no second browser appears.
    bool refusePopup = true;
    bool openFromTabHandled = false;
    // Returned from OnPreKeyEvent; true means the key counts as handled and goes no further.
    bool consumeKeys = false;
    // Empties the menu model after its size is logged; CEF shows no menu for an empty model.
    bool clearContextMenu = true;
    bool contextCommandHandled = false;
    // True cancels the drag as it enters the browser.
    bool cancelDrag = false;
    // This switch and the ones for script dialogs, unload dialogs and quota work alike: true keeps
    // the callback in its pending field and claims the request, false returns it to the default
    // handling.
    bool handleFileDialog = true;
    bool handleJSDialog = true;
    bool handleBeforeUnload = true;
    // Returned from DoClose; set it to test a close that is held back.
    bool keepOpenOnDoClose = false;
    bool handleQuota = true;
    // Returned for each process message, after it has been logged and kept in lastMessage.
    bool handleProcessMessages = true;
    QString downloadPath; // empty: the download gets no answer
    // Passed to Continue() with downloadPath, so it has no effect while that path is empty.
    bool downloadShowDialog = false;

    QList<Call> calls() const;
    QStringList names() const;
    // Matches the whole name, case included, and keeps the order of the log.
    QList<Call> callsNamed(const QString& name) const;
    // Counts on a fresh copy of the log, so two calls can differ if a callback comes in between.
    int count(const QString& name) const { return callsNamed(name).size(); }
    void clear();

    // The browser created last; null before OnAfterCreated and again after OnBeforeClose.
    CefRefPtr<CefBrowser> browser() const;
    // Set when OnFileDialog claims the dialog. The test has to run it, or the dialog stays
    // unanswered. It is not reset here, so a test that expects a new dialog should clear it first.
    CefRefPtr<CefFileDialogCallback> pendingFileDialog;
    // Filled by both script dialogs and unload dialogs.
    CefRefPtr<CefJSDialogCallback> pendingJSDialog;
    CefRefPtr<CefRequestCallback> pendingQuota;
    // Filled by OnDownloadUpdated without a switch, unlike the other pending callbacks.
    CefRefPtr<CefDownloadItemCallback> pendingDownload;
    // The message that came last, for tests that need its arguments; the log holds just its name,
    // source and whether it came from the main frame.
    CefRefPtr<CefProcessMessage> lastMessage;

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    // Each getter has to be overridden, because the CefClient default returns null and the
    // callbacks of that handler would then never arrive.
    CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
    CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override;

    void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>, int command_id,
                              EventFlags) override;
    bool OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                      const std::vector<CefString>& accept_filters, int selected_accept_filter,
                      CefRefPtr<CefFileDialogCallback> callback) override;
    void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) override;
    void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override;
    bool OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& new_size) override;
    void OnLoadingProgressChange(CefRefPtr<CefBrowser>, double progress) override;
    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                           CefRefPtr<CefDownloadItemCallback> callback) override;
    bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, DragOperationsMask mask) override;
    bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString& origin_url, JSDialogType type, const CefString& message_text,
                    const CefString& default_prompt_text, CefRefPtr<CefJSDialogCallback> callback,
                    bool& suppress_message) override;
    bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& message_text, bool is_reload,
                              CefRefPtr<CefJSDialogCallback> callback) override;
    void OnResetDialogState(CefRefPtr<CefBrowser>) override;
    bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle, bool* is_keyboard_shortcut) override;
    bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                       const CefString& target_frame_name, cef_window_open_disposition_t disposition, bool user_gesture,
                       const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                       CefRefPtr<CefDictionaryValue>&, bool*) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser>) override;
    void OnBeforeClose(CefRefPtr<CefBrowser>) override;
    void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack, bool canGoForward) override;
    void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType transition) override;
    void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode errorCode, const CefString& errorText,
                     const CefString& failedUrl) override;
    bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool user_gesture,
                        bool is_redirect) override;
    bool OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                          cef_window_open_disposition_t disposition, bool user_gesture) override;
    bool OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& origin_url, int64 new_size,
                        CefRefPtr<CefRequestCallback> callback) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status) override;

private:
    // The thread argument names where CEF is expected to make the callback; the default suits all
    // but the quota request.
    void record(const QString& name, const QStringList& args = QStringList(), CefThreadId thread = TID_UI);

    // Mutable so that the const readers can lock it. It guards calls_ and browser_.
    mutable QMutex mutex_;
    QList<Call> calls_;
    CefRefPtr<CefBrowser> browser_;
    // The CEF interfaces inherit their reference-counted base virtually, so this one count serves
    // all the handler roles. Hold the client in a CefRefPtr, since it deletes itself when the last
    // reference goes.
    IMPLEMENT_REFCOUNTING(CefRecordingClient);
};
