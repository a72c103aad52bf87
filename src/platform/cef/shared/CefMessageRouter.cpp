/*
 * Carries queries from page script to handlers on the browser side and brings the answers back.
 * RendererRouter files the page's callbacks under context and request id and sends a message;
 * BrowserRouter offers the query to its handlers in turn, and the QueryCallback they receive sends
 * the response that is matched to the stored request. Both sides derive the message names from
 * their config, so they must be created with the same function names. The browser side guards its
 * tables with a mutex, while the renderer side's maps have no lock and rely on use from one
 * thread.
 */
#include "include/wrapper/cef_message_router.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// Traffic of one query, in both directions:
//   query    [router, context, request, text, persistent]
//   cancel   [router, context, request]
//   response [router, context, request, success, text, error code]
// The router id names the renderer-side router that sent the query, so each router takes
// only the answers to its own queries.

namespace {

// Names follow the configured functions, so routers set up with different names ignore each
// other's messages. A query function called ask gives askMsg and askResponse.
CefString queryMessage(const CefMessageRouterConfig& config)
{
    return QString::fromStdU16String(config.js_query_function.ToString16()).append("Msg").toStdU16String();
}

CefString cancelMessage(const CefMessageRouterConfig& config)
{
    return QString::fromStdU16String(config.js_cancel_function.ToString16()).append("Msg").toStdU16String();
}

CefString responseMessage(const CefMessageRouterConfig& config)
{
    return QString::fromStdU16String(config.js_query_function.ToString16()).append("Response").toStdU16String();
}

// Ids fit in 31 bits and are never 0.
int nextId(std::atomic<int>& counter)
{
    int id = counter.fetch_add(1, std::memory_order_relaxed) % 0x7fffffff;
    return id + 1;
}

// Callers check before reading, because GetInt gives 0 for a value of another type and a malformed
// message would pass as one with ids of 0.
bool hasInts(CefRefPtr<CefListValue> args, size_t count)
{
    if (!args || args->GetSize() < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (args->GetType(i) != VTYPE_INT)
            return false;
    }
    return true;
}

// ---- browser side ----

class BrowserRouter;

// An open query as offered to one handler. The three ids come from the renderer and go back
// unchanged in the response; the key in the pending table is a separate number made here.
struct PendingQuery
{
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    int routerId = 0;
    int contextId = 0;
    int requestId = 0;
    bool persistent = false;
    // Not owned. query_ sets it before each offer, so that a cancellation reaches the handler that
    // has the query.
    CefMessageRouterBrowserSide::Handler* handler = nullptr;
};

// The router holds this by shared_ptr and each callback by weak_ptr, so a callback that outlives
// the router finds no state and does nothing.
struct BrowserRouterState
{
    // Guards pending, nextQueryId and the router's handlers_. Handlers are called with it
    // released, since they may call back into the router and a second lock by the same thread
    // would deadlock.
    QMutex mutex;
    CefMessageRouterConfig config;
    std::map<int64, PendingQuery> pending;
    int64 nextQueryId = 1;
};

// Knows only the id of its query, so the pending table decides at the moment of answering whether
// the answer still counts.
class QueryCallback : public CefMessageRouterBrowserSide::Callback
{
public:
    QueryCallback(std::weak_ptr<BrowserRouterState> state, int64 queryId) : state_(std::move(state)), queryId_(queryId) {}

    void Success(const CefString& response) override { answer(true, response, 0); }
    void Failure(int error_code, const CefString& error_message) override { answer(false, error_message, error_code); }

    // Static, so that query_ can also refuse a query that has no pending entry. The argument
    // positions must match those read by RendererRouter::OnProcessMessageReceived.
    static void send(const CefMessageRouterConfig& config, const PendingQuery& query, bool success,
                     const CefString& text, int errorCode)
    {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(responseMessage(config));
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetInt(0, query.routerId);
        args->SetInt(1, query.contextId);
        args->SetInt(2, query.requestId);
        args->SetBool(3, success);
        args->SetString(4, text);
        args->SetInt(5, errorCode);
        CefRefPtr<CefFrame> frame = query.frame ? query.frame : query.browser->GetMainFrame();
        if (frame)
            frame->SendProcessMessage(PID_RENDERER, message);
    }

private:
    void answer(bool success, const CefString& text, int errorCode)
    {
        std::shared_ptr<BrowserRouterState> state = state_.lock();
        if (!state)
            return;
        // Copies are taken under the lock so that the message can be sent after it is released.
        PendingQuery query;
        CefMessageRouterConfig config;
        {
            QMutexLocker lock(&state->mutex);
            auto it = state->pending.find(queryId_);
            // The query was already finished, refused or cancelled, so a late answer is dropped.
            if (it == state->pending.end())
                return;
            query = it->second;
            config = state->config;
            // A persistent query stays open for further successes, while a failure ends it. A
            // second Success on a query that is not persistent finds no entry and sends nothing.
            if (!success || !query.persistent)
                state->pending.erase(it);
        }
        send(config, query, success, text, errorCode);
    }

    std::weak_ptr<BrowserRouterState> state_;
    int64 queryId_;
    IMPLEMENT_REFCOUNTING(QueryCallback);
};

class BrowserRouter : public CefMessageRouterBrowserSide
{
public:
    explicit BrowserRouter(const CefMessageRouterConfig& config) : state_(std::make_shared<BrowserRouterState>())
    {
        state_->config = config;
    }
    // Each open query is reported to its handler as cancelled. Handlers are plain pointers, so
    // they must stay alive until removed or until the router is gone.
    ~BrowserRouter() override { cancel([](const PendingQuery&) { return true; }); }

    bool AddHandler(Handler* handler, bool first) override
    {
        QMutexLocker lock(&state_->mutex);
        for (Handler* h : handlers_) {
            if (h == handler)
                return false;
        }
        // This is also the order of offers, so first puts a handler ahead of those already added.
        handlers_.insert(first ? handlers_.begin() : handlers_.end(), handler);
        return true;
    }

    bool RemoveHandler(Handler* handler) override
    {
        {
            // The inner scope releases the mutex before cancel, which locks it again.
            QMutexLocker lock(&state_->mutex);
            auto it = std::find(handlers_.begin(), handlers_.end(), handler);
            if (it == handlers_.end())
                return false;
            handlers_.erase(it);
        }
        cancel([handler](const PendingQuery& q) { return q.handler == handler; });
        return true;
    }

    // A null browser or handler matches everything, so two nulls cancel all open queries.
    void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override
    {
        cancel([browser, handler](const PendingQuery& q) {
            return (!browser || q.browser->IsSame(browser)) && (!handler || q.handler == handler);
        });
    }

    int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override
    {
        QMutexLocker lock(&state_->mutex);
        int count = 0;
        for (const auto& entry : state_->pending) {
            const PendingQuery& q = entry.second;
            if ((!browser || q.browser->IsSame(browser)) && (!handler || q.handler == handler))
                ++count;
        }
        return count;
    }

    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { CancelPending(browser, nullptr); }
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override { CancelPending(browser, nullptr); }

    // A navigating main frame takes every document of the browser with it.
    void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override
    {
        if (!browser)
            return;
        if (!frame || frame->IsMain()) {
            CancelPending(browser, nullptr);
            return;
        }
        // A subframe takes only its own queries with it; those recorded without a frame stay open.
        const int64 frameId = frame->GetIdentifier();
        cancel([browser, frameId](const PendingQuery& q) {
            return q.browser->IsSame(browser) && q.frame && q.frame->GetIdentifier() == frameId;
        });
    }

    // Claims messages by name alone: a query or cancel message with malformed arguments is dropped
    // and still returns true. False leaves the message to others.
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                  CefRefPtr<CefProcessMessage> message) override
    {
        if (!browser || !message)
            return false;
        const CefString name = message->GetName();
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        if (name == queryMessage(state_->config)) {
            if (!hasInts(args, 3) || args->GetType(3) != VTYPE_STRING)
                return true;
            // Only a bool that is true makes the query persistent. The handler stays null until
            // query_ picks one.
            PendingQuery query{browser, frame, args->GetInt(0), args->GetInt(1), args->GetInt(2),
                               args->GetType(4) == VTYPE_BOOL && args->GetBool(4), nullptr};
            query_(query, args->GetString(3));
            return true;
        }
        if (name == cancelMessage(state_->config)) {
            if (hasInts(args, 3)) {
                const int routerId = args->GetInt(0), contextId = args->GetInt(1), requestId = args->GetInt(2);
                // The renderer numbers its requests itself, so request 5 may exist in several
                // browsers, routers or contexts; all four parts must match.
                cancel([&](const PendingQuery& q) {
                    return q.browser->IsSame(browser) && q.routerId == routerId && q.contextId == contextId
                           && q.requestId == requestId;
                });
            }
            return true;
        }
        return false;
    }

private:
    // Calls OnQuery in list order until a handler returns true and so takes on the answer. When
    // all return false, or none is added, the page gets a failure with code -1.
    void query_(PendingQuery query, const CefString& request)
    {
        std::vector<Handler*> handlers;
        int64 queryId;
        {
            QMutexLocker lock(&state_->mutex);
            // Iterating over a copy keeps the loop valid when OnQuery adds or removes handlers.
            handlers = handlers_;
            queryId = state_->nextQueryId++;
        }
        for (Handler* handler : handlers) {
            query.handler = handler;
            {
                QMutexLocker lock(&state_->mutex);
                // Filed before OnQuery, because the handler may answer through the callback at
                // once and answer() needs the entry. Each offer uses the same id and replaces the
                // handler.
                state_->pending[queryId] = query;
            }
            CefRefPtr<QueryCallback> callback = new QueryCallback(state_, queryId);
            if (handler->OnQuery(query.browser, query.frame, queryId, request, query.persistent, callback.get()))
                return;
            QMutexLocker lock(&state_->mutex);
            // A refused query must leave the table, or it would still be counted and cancelled as
            // open.
            state_->pending.erase(queryId);
        }
        QueryCallback::send(state_->config, query, false, "Unhandled request", -1);
    }

    // Moves matching queries out of the table under the lock, then tells their handlers with it
    // released. As the entries are gone by then, an answer given from within OnQueryCanceled sends
    // nothing.
    template <class Match>
    void cancel(Match match)
    {
        std::vector<std::pair<int64, PendingQuery>> cancelled;
        {
            QMutexLocker lock(&state_->mutex);
            for (auto it = state_->pending.begin(); it != state_->pending.end();) {
                if (match(it->second)) {
                    cancelled.emplace_back(*it);
                    it = state_->pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto& [queryId, query] : cancelled)
            query.handler->OnQueryCanceled(query.browser, query.frame, queryId);
    }

    std::shared_ptr<BrowserRouterState> state_;
    std::vector<Handler*> handlers_;
    IMPLEMENT_REFCOUNTING(BrowserRouter);
};

// ---- renderer side ----

std::atomic<int> routerIds{0};

class RendererRouter;

// Native end of both page functions. Script may hold it longer than the router lives, so it points
// back without owning, and the router's destructor clears that pointer.
class RouterFunctions : public CefV8Handler
{
public:
    explicit RouterFunctions(RendererRouter* router) : router_(router) {}
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override;
    void detach() { router_ = nullptr; }

private:
    RendererRouter* router_;
    IMPLEMENT_REFCOUNTING(RouterFunctions);
};

class RendererRouter : public CefMessageRouterRendererSide
{
public:
    explicit RendererRouter(const CefMessageRouterConfig& config)
        : config_(config), id_(nextId(routerIds)), functions_(new RouterFunctions(this))
    {
    }
    ~RendererRouter() override { functions_->detach(); }

    int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override
    {
        int count = 0;
        for (const auto& entry : pending_) {
            const Request& r = entry.second;
            if ((!browser || r.context->GetBrowser()->IsSame(browser)) && (!context || r.context->IsSame(context)))
                ++count;
        }
        return count;
    }

    void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override
    {
        if (!context || contexts_.count(context.get()))
            return;
        // Keyed by the object's address, so later calls find the id only through the same
        // CefV8Context object.
        contexts_[context.get()] = nextId(contextIds_);
        // Page script can neither overwrite, list nor delete the two functions.
        const auto hidden = PropertyAttribute(V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM
                                              | V8_PROPERTY_ATTRIBUTE_DONTDELETE);
        // The page's engine serves both functions itself and speaks for this router and context:
        // a query then goes from the page straight to the browser side.
        const auto spec = [this, context](const char* kind) {
            // The order is fixed: kind, router id, context id, then the query, cancel and response
            // message names, as described at kRouterKey.
            CefRefPtr<CefListValue> list = CefListValue::Create();
            list->SetString(0, kind);
            list->SetInt(1, id_);
            list->SetInt(2, contexts_[context.get()]);
            list->SetString(3, queryMessage(config_));
            list->SetString(4, cancelMessage(config_));
            list->SetString(5, responseMessage(config_));
            return list;
        };
        CefRefPtr<CefV8Value> window = context->GetGlobal();
        window->SetValue(config_.js_query_function,
                         CefV8Value::CreateRouterFunction(config_.js_query_function, functions_, spec("query")), hidden);
        window->SetValue(config_.js_cancel_function,
                         CefV8Value::CreateRouterFunction(config_.js_cancel_function, functions_, spec("cancel")),
                         hidden);
    }

    // Forgets every request of the context and has the browser side cancel each one, so that
    // handlers can stop work for it. This also drops the stored references to the context and its
    // callbacks.
    void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override
    {
        auto found = contexts_.find(context.get());
        if (found == contexts_.end())
            return;
        const int contextId = found->second;
        contexts_.erase(found);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->first.first == contextId) {
                sendCancel(it->second.context, contextId, it->first.second);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Returns false for another message name or another router's id, so that several routers can
    // be asked in turn. A response to a request no longer pending is taken and ignored.
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                  CefRefPtr<CefProcessMessage> message) override
    {
        if (!message || message->GetName() != responseMessage(config_))
            return false;
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        if (!hasInts(args, 3) || args->GetInt(0) != id_)
            return false;
        auto it = pending_.find({args->GetInt(1), args->GetInt(2)});
        if (it == pending_.end())
            return true;
        const bool success = args->GetType(3) == VTYPE_BOOL && args->GetBool(3);
        // A copy, because the callback runs page script that may add or cancel requests and so
        // change pending_. It also keeps the context and functions alive after the erase.
        Request request = it->second;
        // Must follow the same rule as QueryCallback::answer, or one side would keep an entry that
        // the other has closed.
        if (!success || !request.persistent)
            pending_.erase(it);
        if (!request.context->IsValid())
            return true;
        if (success && request.onSuccess) {
            request.onSuccess->ExecuteFunctionWithContext(request.context, nullptr,
                                                          {CefV8Value::CreateString(args->GetString(4))});
        } else if (!success && request.onFailure) {
            request.onFailure->ExecuteFunctionWithContext(
                request.context, nullptr,
                {CefV8Value::CreateInt(args->GetInt(5)), CefV8Value::CreateString(args->GetString(4))});
        }
        return true;
    }

    // Looks up the calling context and passes on to query or cancel. False, for a context without
    // an id or an unknown name, means the call was not handled.
    bool call(const CefString& name, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
              CefString& exception)
    {
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        auto found = context ? contexts_.find(context.get()) : contexts_.end();
        if (found == contexts_.end())
            return false;
        if (name == config_.js_query_function)
            return query(context, found->second, arguments, retval, exception);
        if (name == config_.js_cancel_function)
            return cancel(context, found->second, arguments, retval, exception);
        return false;
    }

private:
    struct Request
    {
        CefRefPtr<CefV8Context> context;
        CefRefPtr<CefV8Value> onSuccess;
        CefRefPtr<CefV8Value> onFailure;
        bool persistent = false;
    };

    // Checks the options, stores the request and sends it. Bad arguments set the exception and
    // return true, with nothing stored or sent. The page gets the request id, which it can pass to
    // the cancel function.
    bool query(CefRefPtr<CefV8Context> context, int contextId, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception)
    {
        CefRefPtr<CefV8Value> options = arguments.size() == 1 ? arguments[0] : nullptr;
        CefRefPtr<CefV8Value> request = options && options->IsObject() ? options->GetValue("request") : nullptr;
        if (!request || !request->IsString()) {
            exception = "Invalid arguments; expecting a single object with a request string";
            return true;
        }
        Request pending{context, options->GetValue("onSuccess"), options->GetValue("onFailure"), false};
        CefRefPtr<CefV8Value> persistent = options->GetValue("persistent");
        // Anything but a real boolean true, such as the number 1, means a single answer.
        pending.persistent = persistent && persistent->IsBool() && persistent->GetBoolValue();
        // Both callbacks are optional; a value that is not a function is dropped, and that outcome
        // then goes unreported to the page.
        if (pending.onSuccess && !pending.onSuccess->IsFunction())
            pending.onSuccess = nullptr;
        if (pending.onFailure && !pending.onFailure->IsFunction())
            pending.onFailure = nullptr;

        const int requestId = nextId(requestIds_);
        // Stored before sending, so that the response finds its entry however soon it comes.
        pending_[{contextId, requestId}] = pending;
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(queryMessage(config_));
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetInt(0, id_);
        args->SetInt(1, contextId);
        args->SetInt(2, requestId);
        args->SetString(3, request->GetStringValue());
        args->SetBool(4, pending.persistent);
        context->GetFrame()->SendProcessMessage(PID_BROWSER, message);
        retval = CefV8Value::CreateInt(requestId);
        return true;
    }

    // Removes the request at once without calling onFailure, so a response already on its way
    // finds no entry. The page gets true only if the request was still open in its own context.
    bool cancel(CefRefPtr<CefV8Context> context, int contextId, const CefV8ValueList& arguments,
                CefRefPtr<CefV8Value>& retval, CefString& exception)
    {
        if (arguments.size() != 1 || !arguments[0]->IsInt()) {
            exception = "Invalid arguments; expecting a single query id";
            return true;
        }
        const int requestId = arguments[0]->GetIntValue();
        const bool found = pending_.erase({contextId, requestId}) != 0;
        if (found)
            sendCancel(context, contextId, requestId);
        retval = CefV8Value::CreateBool(found);
        return true;
    }

    void sendCancel(CefRefPtr<CefV8Context> context, int contextId, int requestId)
    {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(cancelMessage(config_));
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetInt(0, id_);
        args->SetInt(1, contextId);
        args->SetInt(2, requestId);
        if (CefRefPtr<CefFrame> frame = context->GetFrame())
            frame->SendProcessMessage(PID_BROWSER, message);
    }

    CefMessageRouterConfig config_;
    int id_;
    CefRefPtr<RouterFunctions> functions_;
    std::atomic<int> contextIds_{0};
    std::atomic<int> requestIds_{0};
    std::map<CefV8Context*, int> contexts_;
    // Keyed by context id, then request id, so a page cannot cancel another context's request: {1,
    // 4} and {2, 4} differ.
    std::map<std::pair<int, int>, Request> pending_;
    IMPLEMENT_REFCOUNTING(RendererRouter);
};

bool RouterFunctions::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                              CefRefPtr<CefV8Value>& retval, CefString& exception)
{
    return router_ && router_->call(name, arguments, retval, exception);
}

} // namespace

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config)
{
    return new BrowserRouter(config);
}

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config)
{
    return new RendererRouter(config);
}
