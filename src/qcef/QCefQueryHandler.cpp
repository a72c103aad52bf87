/*
 * Keeps the callbacks of page queries from the moment the view is told until an answer, a cancel
 * or a drop takes each one out. OnQuery stores the callback and signals the window; completeQuery
 * finds it again by query id. The mutex guards the map alone, and callbacks run with it unlocked.
 */
#include "qcef/QCefQueryHandler.h"

#include "qcef/CCefWindow.h"
#include "qcef/QCefQuery.h"

#include <QMutexLocker>

QCefQueryHandler::QCefQueryHandler(CCefWindow* window) : window_(window) {}

QCefQueryHandler::~QCefQueryHandler() = default;

bool QCefQueryHandler::OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 query_id, const CefString& request,
                               bool, CefRefPtr<Callback> callback)
{
    if (!window_)
        return false;
    {
        QMutexLocker lock(&mutex_);
        // Stored before the signal goes out, so a slot that answers at once already finds the id.
        pending_[query_id] = callback;
    }
    const QCefQuery query(QString::fromStdU16String(request.ToString16()), query_id);
    const bool told = CCefWindow::relay(window_, [&query](CCefWindow* window) { emit window->processQueryRequest(query); });
    if (!told) {
        // The window went meanwhile: nobody will answer.
        QMutexLocker lock(&mutex_);
        pending_.erase(query_id);
    }
    return told;
}

void QCefQueryHandler::OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 query_id)
{
    CefRefPtr<Callback> callback;
    {
        QMutexLocker lock(&mutex_);
        auto it = pending_.find(query_id);
        if (it == pending_.end())
            return;
        callback = it->second;
        pending_.erase(it);
    }
    // Released outside the lock.
}

bool QCefQueryHandler::completeQuery(int64 query_id, bool success, const CefString& response, int error)
{
    CefRefPtr<Callback> callback;
    {
        QMutexLocker lock(&mutex_);
        auto it = pending_.find(query_id);
        if (it == pending_.end())
            return false;
        // Removed before it runs, so a second answer with the same id finds nothing and gets
        // false.
        callback = it->second;
        pending_.erase(it);
    }
    if (!callback)
        return false;
    if (success)
        callback->Success(response);
    else
        callback->Failure(error, response);
    return true;
}

void QCefQueryHandler::dropPending()
{
    // Outlives the lock, so the callbacks are released after it is unlocked.
    std::map<int64, CefRefPtr<Callback>> dropped;
    QMutexLocker lock(&mutex_);
    dropped.swap(pending_);
    lock.unlock();
}
