/*
 * Turns CEF callbacks into log entries of plain strings and answers them from the public switches
 * a test sets beforehand. Callbacks go through record(), which adds the entry under the mutex, and
 * tests read the log back as copies through calls() and the methods built on it. Where a callback
 * brings an object for a later answer, the handler may store it in a pending field and return
 * true, so the test can answer when it likes. The mutex is not recursive, so code that holds it
 * must not call record() or a reader.
 */
#include "CefRecordingClient.h"

#include "include/cef_task.h"

namespace {

QString q(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }
QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// QString::number keeps six significant digits by default, so 365 gives "365" and 0.5 gives "0.5",
// but 1000000 gives "1e+06". Expected byte counts and sizes in tests have to be written the same
// way.
QString n(double v) { return QString::number(v); }

} // namespace

// The thread check looks at the calling thread, so record() has to be called directly from the
// callback and not from a posted task.
void CefRecordingClient::record(const QString& name, const QStringList& args, CefThreadId thread)
{
    QMutexLocker lock(&mutex_);
    calls_.append({name, args, CefCurrentlyOn(thread)});
}

// Returns a copy, so the caller can walk it without the lock while callbacks go on adding entries.
QList<CefRecordingClient::Call> CefRecordingClient::calls() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

// Takes no lock of its own, because calls() already does and a second lock on the same thread
// would deadlock. The names come in the order of the callbacks.
QStringList CefRecordingClient::names() const
{
    QStringList list;
    for (const Call& c : calls())
        list << c.name;
    return list;
}

QList<CefRecordingClient::Call> CefRecordingClient::callsNamed(const QString& name) const
{
    QList<Call> list;
    for (const Call& c : calls())
        if (c.name == name)
            list << c;
    return list;
}

// Empties the log alone; the switches, the pending callbacks, lastMessage and the browser stay as
// they are.
void CefRecordingClient::clear()
{
    QMutexLocker lock(&mutex_);
    calls_.clear();
}

CefRefPtr<CefBrowser> CefRecordingClient::browser() const
{
    QMutexLocker lock(&mutex_);
    return browser_;
}

bool CefRecordingClient::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId source,
                                                  CefRefPtr<CefProcessMessage> message)
{
    // Stored before the entry is logged, so a test that waits for the entry finds the message in
    // place.
    lastMessage = message;
    record("OnProcessMessageReceived", {q(message->GetName()), n(source), b(frame && frame->IsMain())});
    return handleProcessMessages;
}

void CefRecordingClient::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model)
{
    // The item count is taken before Clear(), so the log shows how many items the menu was offered
    // with.
    record("OnBeforeContextMenu", {n(model->GetCount()), q(params->GetLinkUrl())});
    if (clearContextMenu)
        model->Clear();
}

bool CefRecordingClient::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                              int command_id, EventFlags)
{
    record("OnContextMenuCommand", {n(command_id)});
    return contextCommandHandled;
}

bool CefRecordingClient::OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode mode, const CefString& title,
                                      const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                                      int, CefRefPtr<CefFileDialogCallback> callback)
{
    QStringList filters;
    // The filters become one argument joined by commas: ".png" and ".jpg" are logged as
    // ".png,.jpg", and no filters as an empty string.
    for (const CefString& f : accept_filters)
        filters << q(f);
    record("OnFileDialog", {n(mode), q(title), q(default_file_path), filters.join(QLatin1Char(','))});
    // On false the callback is not kept, and pendingFileDialog still holds whatever an earlier
    // dialog left there.
    if (!handleFileDialog)
        return false;
    pendingFileDialog = callback;
    return true;
}

void CefRecordingClient::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url)
{
    record("OnAddressChange", {q(url), b(frame && frame->IsMain())});
}

void CefRecordingClient::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title)
{
    record("OnTitleChange", {q(title)});
}

bool CefRecordingClient::OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& new_size)
{
    record("OnAutoResize", {n(new_size.width), n(new_size.height)});
    // There is no switch for this answer: the new size is logged and the resize is left to the
    // default handling.
    return false;
}

void CefRecordingClient::OnLoadingProgressChange(CefRefPtr<CefBrowser>, double progress)
{
    record("OnLoadingProgressChange", {n(progress)});
}

void CefRecordingClient::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                          const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback)
{
    record("OnBeforeDownload", {q(suggested_name), q(item->GetURL())});
    // With an empty path the callback is let go without Continue(), so the download stays
    // unanswered.
    if (!downloadPath.isEmpty())
        callback->Continue(downloadPath.toStdString(), downloadShowDialog);
}

void CefRecordingClient::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                                           CefRefPtr<CefDownloadItemCallback> callback)
{
    record("OnDownloadUpdated", {n(item->GetReceivedBytes()), n(item->GetTotalBytes()), b(item->IsComplete())});
    // Replaced on each update, so a test controls the download through the callback of the latest
    // one.
    pendingDownload = callback;
}

bool CefRecordingClient::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, DragOperationsMask mask)
{
    record("OnDragEnter", {q(data->GetLinkURL()), n(mask)});
    return cancelDrag;
}

bool CefRecordingClient::OnJSDialog(CefRefPtr<CefBrowser>, const CefString& origin_url, JSDialogType type,
                                    const CefString& message_text, const CefString& default_prompt_text,
                                    CefRefPtr<CefJSDialogCallback> callback, bool&)
{
    record("OnJSDialog", {q(origin_url), n(type), q(message_text), q(default_prompt_text)});
    // The entry is logged even when the dialog is declined, so a test can count dialogs it leaves
    // to the default handling. The suppress flag is never touched.
    if (!handleJSDialog)
        return false;
    pendingJSDialog = callback;
    return true;
}

bool CefRecordingClient::OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& message_text, bool is_reload,
                                              CefRefPtr<CefJSDialogCallback> callback)
{
    record("OnBeforeUnloadDialog", {q(message_text), b(is_reload)});
    if (!handleBeforeUnload)
        return false;
    // Shares its field with OnJSDialog, so the later of the two dialogs replaces the callback of
    // the earlier one.
    pendingJSDialog = callback;
    return true;
}

void CefRecordingClient::OnResetDialogState(CefRefPtr<CefBrowser>)
{
    record("OnResetDialogState");
}

bool CefRecordingClient::OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle, bool*)
{
    record("OnPreKeyEvent", {n(event.type), n(event.windows_key_code), n(event.modifiers)});
    return consumeKeys;
}

bool CefRecordingClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                       const CefString&, cef_window_open_disposition_t disposition, bool user_gesture,
                                       const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                                       CefRefPtr<CefDictionaryValue>&, bool*)
{
    record("OnBeforePopup", {q(target_url), n(disposition), b(user_gesture)});
    // True stops the popup. On false it goes ahead with the window info, client and settings
    // exactly as they were passed in.
    return refusePopup;
}

void CefRecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser)
{
    {
        // The inner scope releases the mutex before record() locks it again. Setting the browser
        // first also means that once "OnAfterCreated" is in the log, browser() can return it.
        QMutexLocker lock(&mutex_);
        browser_ = browser;
    }
    record("OnAfterCreated", {n(browser->GetIdentifier())});
}

bool CefRecordingClient::DoClose(CefRefPtr<CefBrowser>)
{
    record("DoClose");
    // True tells CEF not to go on with the close itself.
    return keepOpenOnDoClose;
}

void CefRecordingClient::OnBeforeClose(CefRefPtr<CefBrowser>)
{
    // Logged before the lock is taken, since record() needs the same mutex. Dropping the reference
    // afterwards matters because CEF expects clients to let go of the browser in this callback.
    record("OnBeforeClose");
    QMutexLocker lock(&mutex_);
    browser_ = nullptr;
}

void CefRecordingClient::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack, bool canGoForward)
{
    record("OnLoadingStateChange", {b(isLoading), b(canGoBack), b(canGoForward)});
}

void CefRecordingClient::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType transition)
{
    record("OnLoadStart", {n(transition), b(frame && frame->IsMain())});
}

void CefRecordingClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int httpStatusCode)
{
    // A missing frame is logged as an empty URL, so the entry has two arguments either way.
    record("OnLoadEnd", {n(httpStatusCode), frame ? q(frame->GetURL()) : QString()});
}

void CefRecordingClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                                     const CefString& errorText, const CefString& failedUrl)
{
    record("OnLoadError", {n(errorCode), q(errorText), q(failedUrl)});
}

bool CefRecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                                        bool user_gesture, bool is_redirect)
{
    record("OnBeforeBrowse", {q(request->GetURL()), b(user_gesture), b(is_redirect)});
    return cancelNavigation;
}

bool CefRecordingClient::OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                          cef_window_open_disposition_t disposition, bool user_gesture)
{
    record("OnOpenURLFromTab", {q(target_url), n(disposition), b(user_gesture)});
    return openFromTabHandled;
}

bool CefRecordingClient::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& origin_url, int64 new_size,
                                        CefRefPtr<CefRequestCallback> callback)
{
    // CEF makes this call on its IO thread, unlike the others here, so the thread check is made
    // against TID_IO.
    record("OnQuotaRequest", {q(origin_url), n(static_cast<double>(new_size))}, TID_IO);
    if (!handleQuota)
        return false;
    pendingQuota = callback;
    return true;
}

void CefRecordingClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status)
{
    record("OnRenderProcessTerminated", {n(status)});
}
