#pragma once

#include "include/wrapper/cef_message_router.h"

#include <QMutex>
#include <QPointer>

#include <map>

class CCefWindow;

// The view's side of page queries: keeps the answer callback of each query the view was
// told about, until the one answer or the cancel.
class QCefQueryHandler : public CefMessageRouterBrowserSide::Handler
{
public:
    explicit QCefQueryHandler(CCefWindow* window);
    ~QCefQueryHandler() override;

    bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id, const CefString& request,
                 bool persistent, CefRefPtr<Callback> callback) override;
    void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) override;

    // Answers a pending query once; false when the id is not pending.
    bool completeQuery(int64 query_id, bool success, const CefString& response, int error);

    // Cancels every pending query without answering it.
    void dropPending();

private:
    QPointer<CCefWindow> window_;
    QMutex mutex_;
    std::map<int64, CefRefPtr<Callback>> pending_;
};
