/*
 * Lets a program watch and steer a browser. The runtime asks CefClient for the handler of an area
 * and calls that handler when something happens; a client takes part in an area by overriding its
 * getter, as the defaults return null. Handler methods that return bool default to false, which
 * claims nothing. Where a decision may take time, the handler receives a callback object and can
 * keep a reference to it and answer after its own method has returned.
 */
#pragma once

// The client of a browser and its handlers. Every callback runs on the runtime's UI thread,
// except CefRequestHandler::OnQuotaRequest (IO thread).

#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"

#include <vector>

// Context menu

enum cef_menu_id_t {
    MENU_ID_BACK = 100,
    MENU_ID_FORWARD = 101,
    MENU_ID_RELOAD = 102,
    MENU_ID_RELOAD_NOCACHE = 103,
    MENU_ID_STOPLOAD = 104,
    MENU_ID_UNDO = 110,
    MENU_ID_REDO = 111,
    MENU_ID_CUT = 112,
    MENU_ID_COPY = 113,
    MENU_ID_PASTE = 114,
    MENU_ID_DELETE = 115,
    MENU_ID_SELECT_ALL = 116,
    MENU_ID_FIND = 130,
    MENU_ID_PRINT = 131,
    MENU_ID_VIEW_SOURCE = 132,
    // First and last id set aside for the program's own menu items, giving 2001 values that cannot
    // meet the built-in ids from 100 to 132.
    MENU_ID_USER_FIRST = 26500,
    MENU_ID_USER_LAST = 28500,
};

class CefMenuModel : public CefBaseRefCounted
{
public:
    virtual bool Clear() = 0;
    virtual int GetCount() = 0;
    virtual bool AddItem(int command_id, const CefString& label) = 0;
    virtual bool AddSeparator() = 0;
    virtual bool Remove(int command_id) = 0;
    // Looks up by position, whereas Remove and GetLabel take a command id. To list a menu, go from
    // 0 to GetCount() - 1 and pass each id found to GetLabel.
    virtual int GetCommandIdAt(int index) = 0;
    virtual CefString GetLabel(int command_id) = 0;
};

class CefContextMenuParams : public CefBaseRefCounted
{
public:
    virtual int GetXCoord() = 0;
    virtual int GetYCoord() = 0;
    virtual CefString GetLinkUrl() = 0;
    virtual CefString GetSelectionText() = 0;
    virtual CefString GetPageUrl() = 0;
    virtual bool IsEditable() = 0;
};

class CefContextMenuHandler : public CefBaseRefCounted
{
public:
    typedef int EventFlags;
    // The model is shared with the caller, so items added or removed here change the menu about to
    // be shown.
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                     CefRefPtr<CefMenuModel>) {}
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                      int /*command_id*/, EventFlags) { return false; }
    virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) {}
};

// Dialogs

enum cef_file_dialog_mode_t {
    FILE_DIALOG_OPEN = 0,
    FILE_DIALOG_OPEN_MULTIPLE,
    FILE_DIALOG_OPEN_FOLDER,
    FILE_DIALOG_SAVE,
    // The low byte holds the mode and the flags lie above it, so mask before comparing: 0x01000003
    // & 0xFF is 3, FILE_DIALOG_SAVE, and 0x01000003 & 0x01000000 is non-zero, which shows that the
    // overwrite prompt is wanted.
    FILE_DIALOG_TYPE_MASK = 0xFF,
    FILE_DIALOG_OVERWRITEPROMPT_FLAG = 0x01000000,
    FILE_DIALOG_HIDEREADONLY_FLAG = 0x02000000,
};

// Released without an answer, it cancels the chooser.
class CefFileDialogCallback : public CefBaseRefCounted
{
public:
    virtual void Continue(int selected_accept_filter, const std::vector<CefString>& file_paths) = 0;
    virtual void Cancel() = 0;
};

class CefDialogHandler : public CefBaseRefCounted
{
public:
    typedef cef_file_dialog_mode_t FileDialogMode;
    virtual bool OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode /*mode*/, const CefString& /*title*/,
                              const CefString& /*default_file_path*/, const std::vector<CefString>& /*accept_filters*/,
                              int /*selected_accept_filter*/, CefRefPtr<CefFileDialogCallback>) { return false; }
};

// Display

class CefDisplayHandler : public CefBaseRefCounted
{
public:
    virtual void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& /*url*/) {}
    virtual void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& /*title*/) {}
    virtual void OnFaviconURLChange(CefRefPtr<CefBrowser>, const std::vector<CefString>&) {}
    virtual void OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool) {}
    // The text is a non-const reference, so an override can change the tooltip in place.
    virtual bool OnTooltip(CefRefPtr<CefBrowser>, CefString&) { return false; }
    virtual void OnStatusMessage(CefRefPtr<CefBrowser>, const CefString&) {}
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString&, const CefString&, int)
    {
        return false;
    }
    virtual bool OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& /*new_size*/) { return false; }
    virtual void OnLoadingProgressChange(CefRefPtr<CefBrowser>, double /*progress*/) {}
};

// Drag

enum cef_drag_operations_mask_t {
    // The operations are separate bits and can be combined: copy or move is 1 | 16 = 17, so test
    // with & and not with ==.
    DRAG_OPERATION_NONE = 0,
    DRAG_OPERATION_COPY = 1,
    DRAG_OPERATION_LINK = 2,
    DRAG_OPERATION_MOVE = 16,
    // Sets all 32 bits. The value does not fit a signed 32-bit int, so the enum's underlying type
    // is unsigned or wider.
    DRAG_OPERATION_EVERY = 0xFFFFFFFF
};

class CefDragData : public CefBaseRefCounted
{
public:
    virtual bool IsLink() = 0;
    virtual bool IsFragment() = 0;
    virtual bool IsFile() = 0;
    virtual CefString GetLinkURL() = 0;
    virtual CefString GetFragmentText() = 0;
    virtual bool GetFileNames(std::vector<CefString>& names) = 0;
};

class CefDragHandler : public CefBaseRefCounted
{
public:
    typedef cef_drag_operations_mask_t DragOperationsMask;
    // True cancels the drag.
    virtual bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, DragOperationsMask) { return false; }
};

// Downloads

class CefDownloadItem : public CefBaseRefCounted
{
public:
    virtual bool IsValid() = 0;
    virtual bool IsInProgress() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsCanceled() = 0;
    virtual int GetPercentComplete() = 0;
    virtual int64 GetTotalBytes() = 0;
    virtual int64 GetReceivedBytes() = 0;
    virtual CefString GetFullPath() = 0;
    virtual uint32 GetId() = 0;
    virtual CefString GetURL() = 0;
    virtual CefString GetSuggestedFileName() = 0;
    virtual CefString GetMimeType() = 0;
};

// Released without an answer, it cancels the download.
class CefBeforeDownloadCallback : public CefBaseRefCounted
{
public:
    // There is no Cancel here: to refuse a download, drop every reference without calling this.
    virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

class CefDownloadItemCallback : public CefBaseRefCounted
{
public:
    virtual void Cancel() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

class CefDownloadHandler : public CefBaseRefCounted
{
public:
    // Pure virtual, unlike the other handler callbacks here, so each download handler has to
    // decide. If the answer comes later, for example after asking the user for a path, keep a
    // reference to the callback until then, or its release cancels the download.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, const CefString& /*suggested_name*/,
                                  CefRefPtr<CefBeforeDownloadCallback>) = 0;
    virtual void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, CefRefPtr<CefDownloadItemCallback>) {}
};

// JavaScript dialogs

enum cef_jsdialog_type_t { JSDIALOGTYPE_ALERT = 0, JSDIALOGTYPE_CONFIRM, JSDIALOGTYPE_PROMPT };

class CefJSDialogCallback : public CefBaseRefCounted
{
public:
    virtual void Continue(bool success, const CefString& user_input) = 0;
};

class CefJSDialogHandler : public CefBaseRefCounted
{
public:
    typedef cef_jsdialog_type_t JSDialogType;
    // There are two ways out besides the return value: the callback carries the user's answer, and
    // suppress_message is a reference through which an override can ask for no dialog at all.
    virtual bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString& /*origin_url*/, JSDialogType,
                            const CefString& /*message_text*/, const CefString& /*default_prompt_text*/,
                            CefRefPtr<CefJSDialogCallback>, bool& /*suppress_message*/) { return false; }
    virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& /*message_text*/, bool /*is_reload*/,
                                      CefRefPtr<CefJSDialogCallback>) { return false; }
    virtual void OnResetDialogState(CefRefPtr<CefBrowser>) {}
    virtual void OnDialogClosed(CefRefPtr<CefBrowser>) {}
};

// Keyboard

enum cef_key_event_type_t { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR };

enum cef_event_flags_t {
    // Bits, to be combined and tested with &: Ctrl+Shift is 4 | 2 = 6, and adding the key pad
    // gives 6 | 512 = 518. The positions have gaps, so do not count through them.
    EVENTFLAG_NONE = 0,
    EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
    EVENTFLAG_COMMAND_DOWN = 1 << 7,
    EVENTFLAG_IS_KEY_PAD = 1 << 9,
};

struct CefKeyEvent
{
    cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
    uint32 modifiers = 0;
    int windows_key_code = 0;
    int native_key_code = 0;
    int is_system_key = 0;
    char16_t character = 0;
    char16_t unmodified_character = 0;
    int focus_on_editable_field = 0;
};

class CefKeyboardHandler : public CefBaseRefCounted
{
public:
    // True consumes the event.
    virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent&, CefEventHandle, bool* /*is_keyboard_shortcut*/)
    {
        return false;
    }
    virtual bool OnKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent&, CefEventHandle) { return false; }
};

// Life span

struct CefPopupFeatures
{
    // Each number has a flag beside it, as 0 is a valid position: x = 0 with xSet = 1 asks for the
    // left edge, x = 0 with xSet = 0 asks for nothing.
    int x = 0, xSet = 0, y = 0, ySet = 0, width = 0, widthSet = 0, height = 0, heightSet = 0;
};

// OnBeforePopup receives the window info, client and settings by non-const reference, but as
// popups are dropped, changing them opens nothing.
class CefLifeSpanHandler : public CefBaseRefCounted
{
public:
    typedef cef_window_open_disposition_t WindowOpenDisposition;
    // Only refusal is supported: the popup is dropped whatever the answer.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& /*target_url*/,
                               const CefString& /*target_frame_name*/, WindowOpenDisposition, bool /*user_gesture*/,
                               const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                               CefRefPtr<CefDictionaryValue>&, bool* /*no_javascript_access*/) { return false; }
    virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
    virtual bool DoClose(CefRefPtr<CefBrowser>) { return false; }
    // A reference kept since OnAfterCreated should be let go here; while it is held, the browser
    // object cannot be deleted.
    virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

// Loading

class CefLoadHandler : public CefBaseRefCounted
{
public:
    typedef cef_errorcode_t ErrorCode;
    typedef cef_transition_type_t TransitionType;
    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool /*isLoading*/, bool /*canGoBack*/, bool /*canGoForward*/) {}
    // Comes per frame, while OnLoadingStateChange names no frame and speaks for the browser. A
    // page with subframes can therefore start and end several times; ask the frame's IsMain to
    // follow just the page itself.
    virtual void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, TransitionType) {}
    virtual void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int /*httpStatusCode*/) {}
    virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode, const CefString& /*errorText*/,
                             const CefString& /*failedUrl*/) {}
};

// Requests

// Released without an answer, it refuses the request.
class CefRequestCallback : public CefBaseRefCounted
{
public:
    virtual void Continue(bool allow) = 0;
    virtual void Cancel() = 0;
};

class CefRequestHandler : public CefBaseRefCounted
{
public:
    typedef cef_termination_status_t TerminationStatus;
    typedef cef_window_open_disposition_t WindowOpenDisposition;
    // True cancels the navigation.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool /*user_gesture*/,
                                bool /*is_redirect*/) { return false; }
    virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& /*target_url*/,
                                  WindowOpenDisposition, bool /*user_gesture*/) { return false; }
    // Runs on the IO thread, so state shared with the other callbacks needs a lock or a hand-over
    // to the UI thread. An override that answers later must keep the callback, whose release
    // refuses the request.
    virtual bool OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& /*origin_url*/, int64 /*new_size*/,
                                CefRefPtr<CefRequestCallback>) { return false; }
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus) {}
};

// Client

class CefClient : public CefBaseRefCounted
{
public:
    // One class may be the client and its own handlers: it derives from all of them, uses
    // IMPLEMENT_REFCOUNTING once and returns this from the getters, and every CefRefPtr then
    // shares the same count.
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDialogHandler> GetDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
    virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
    virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
    // The process id tells where the message came from; true means that this client has dealt with
    // it.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                          CefRefPtr<CefProcessMessage>) { return false; }
};
