/*
 * Spreads the callbacks of one render process over the page delegates. OnRenderThreadCreated fills
 * delegates_, and the later callbacks loop over that same set from front to back; before it has
 * run the set is empty and the loops do nothing. Plain notifications reach each delegate, while
 * GetLoadHandler and OnProcessMessageReceived stop at the first one that answers. The delegate
 * defaults at the top are chosen to fit these loops: they do nothing, or give the answer that lets
 * the search go on.
 */
#include "webprocess/QCefViewRenderApp.h"

#include "webprocess/QCefPages.h"

// The empty bodies let a delegate override just the callbacks it needs, while the loops below call
// them without asking who implements what.
void QCefViewRenderApp::RenderDelegate::OnRenderThreadCreated(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefListValue>) {}
void QCefViewRenderApp::RenderDelegate::OnWebKitInitialized(CefRefPtr<QCefViewRenderApp>) {}
void QCefViewRenderApp::RenderDelegate::OnBrowserCreated(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>) {}
void QCefViewRenderApp::RenderDelegate::OnBrowserDestroyed(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>) {}

// Null means "no handler from this page", so the application's GetLoadHandler moves on to the next
// delegate.
CefRefPtr<CefLoadHandler> QCefViewRenderApp::RenderDelegate::GetLoadHandler(CefRefPtr<QCefViewRenderApp>)
{
    return nullptr;
}

bool QCefViewRenderApp::RenderDelegate::OnBeforeNavigation(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                           CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, int, bool)
{
    return false;
}

void QCefViewRenderApp::RenderDelegate::OnContextCreated(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                         CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>)
{
}

void QCefViewRenderApp::RenderDelegate::OnContextReleased(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                          CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>)
{
}

void QCefViewRenderApp::RenderDelegate::OnUncaughtException(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                            CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>,
                                                            CefRefPtr<CefV8Exception>, CefRefPtr<CefV8StackTrace>)
{
}

void QCefViewRenderApp::RenderDelegate::OnFocusedNodeChanged(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                             CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode>)
{
}

// False means the message was not taken. A default of true would end the application's loop at the
// first delegate without an override, and the delegates behind it would never see the message.
bool QCefViewRenderApp::RenderDelegate::OnProcessMessageReceived(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser>,
                                                                 CefRefPtr<CefFrame>, CefProcessId,
                                                                 CefRefPtr<CefProcessMessage>)
{
    return false;
}

void QCefViewRenderApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info)
{
    // Only render processes get here; GPU and utility processes create no delegates.
    delegates_ = QCefPages::createDelegates();
    // A separate pass after the whole set is stored, so a delegate that looks at app->delegates()
    // from this callback finds all of them. Passing this makes a temporary CefRefPtr for each
    // call, which is why the application itself must already be held by one. A delegate that kept
    // that pointer would form a reference cycle with delegates_.
    for (const auto& delegate : delegates_)
        delegate->OnRenderThreadCreated(this, extra_info);
}

void QCefViewRenderApp::OnWebKitInitialized()
{
    for (const auto& delegate : delegates_)
        delegate->OnWebKitInitialized(this);
}

void QCefViewRenderApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser)
{
    for (const auto& delegate : delegates_)
        delegate->OnBrowserDestroyed(this, browser);
}

CefRefPtr<CefLoadHandler> QCefViewRenderApp::GetLoadHandler()
{
    // At most one handler can be returned, so order decides: if the first two delegates return
    // null and the third returns a handler, the fourth is not asked.
    for (const auto& delegate : delegates_) {
        if (CefRefPtr<CefLoadHandler> handler = delegate->GetLoadHandler(this))
            return handler;
    }
    // Also the result while no delegates exist yet.
    return nullptr;
}

void QCefViewRenderApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context)
{
    for (const auto& delegate : delegates_)
        delegate->OnContextCreated(this, browser, frame, context);
}

void QCefViewRenderApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context)
{
    // Runs in the same order as OnContextCreated, not in reverse, so a delegate must not expect
    // the ones created after it to have let go of the context first.
    for (const auto& delegate : delegates_)
        delegate->OnContextReleased(this, browser, frame, context);
}

void QCefViewRenderApp::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                                            CefRefPtr<CefV8StackTrace> stack_trace)
{
    for (const auto& delegate : delegates_)
        delegate->OnUncaughtException(this, browser, frame, context, exception, stack_trace);
}

void QCefViewRenderApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefDOMNode> node)
{
    for (const auto& delegate : delegates_)
        delegate->OnFocusedNodeChanged(this, browser, frame, node);
}

bool QCefViewRenderApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
{
    // The first delegate to return true consumes the message and hides it from those behind it.
    // Two pages that react to the same message therefore depend on their order in the set.
    for (const auto& delegate : delegates_) {
        if (delegate->OnProcessMessageReceived(this, browser, frame, source_process, message))
            return true;
    }
    // Tells CEF that no delegate handled the message.
    return false;
}
