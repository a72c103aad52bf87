/*
 * Records the calls a page makes through the render process and sends script events the other way.
 * start() brings up the runtime and wires the query router; incoming messages go to that router
 * first, and those it declines are stored as calls under a mutex. The query methods filter a copy
 * of that list, and stop() undoes start().
 */
#include "CefPageCallClient.h"

#include "TestWait.h"
#include "browser/CefRenderProcess.h"
#include "include/cef_app.h"

#include <QMutexLocker>
#include <QTest>

namespace {

// ToString() gives UTF-8, which fromStdString() expects, so text beyond ASCII survives.
QString text(const CefString& s)
{
    return QString::fromStdString(s.ToString());
}

} // namespace

bool CefPageCallClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 CefProcessId source, CefRefPtr<CefProcessMessage> message)
{
    // A message the router takes ends here: it is neither stored as a call nor passed to the base
    // class.
    if (router && router->OnProcessMessageReceived(browser, frame, source, message))
        return true;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    PageCall call;
    call.frame = args->GetInt(0);
    call.module = text(args->GetString(1));
    call.method = text(args->GetString(2));
    // Arguments 0 to 2 are frame, module and method; values start at 3. For (2, "m", "f", true, 7)
    // the values become "bool:1" and "int:7". The prefix keeps the string "null" ("string:null")
    // apart from a real null ("null").
    for (size_t i = 3; i < args->GetSize(); ++i) {
        switch (args->GetType(i)) {
        case VTYPE_BOOL: call.values << QStringLiteral("bool:%1").arg(args->GetBool(i)); break;
        case VTYPE_INT: call.values << QStringLiteral("int:%1").arg(args->GetInt(i)); break;
        case VTYPE_DOUBLE: call.values << QStringLiteral("double:%1").arg(args->GetDouble(i)); break;
        case VTYPE_STRING: call.values << QStringLiteral("string:") + text(args->GetString(i)); break;
        case VTYPE_NULL: call.values << QStringLiteral("null"); break;
        default: call.values << QStringLiteral("other"); break;
        }
    }
    {
        // Held for the append alone, so the base class runs with the mutex free.
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }
    return CefRecordingClient::OnProcessMessageReceived(browser, frame, source, message);
}

bool CefPageCallClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect)
{
    if (router)
        router->OnBeforeBrowse(browser, frame);
    return CefRecordingClient::OnBeforeBrowse(browser, frame, request, user_gesture, is_redirect);
}

QList<CefPageCallClient::PageCall> CefPageCallClient::pageCalls() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

template <class Test>
QList<CefPageCallClient::PageCall> CefPageCallClient::where(Test test) const
{
    QList<PageCall> found;
    for (const PageCall& c : pageCalls())
        if (test(c))
            found << c;
    return found;
}

QList<CefPageCallClient::PageCall> CefPageCallClient::withFirstValue(const QString& value) const
{
    // The value must carry its kind, as in "int:7". A call without values compares as an empty
    // string instead of reading out of range.
    return where([&value](const PageCall& c) { return c.values.value(0) == value; });
}

QList<CefPageCallClient::PageCall> CefPageCallClient::withMethod(const QString& method) const
{
    return where([&method](const PageCall& c) { return c.method == method; });
}

CefRefPtr<CefPageCallClient> CefPageCallClient::start(const char* renderProgram,
                                                      CefMessageRouterBrowserSide::Handler* handler)
{
    CefSettings settings;
    settings.browser_subprocess_path = renderProgram;
    // The wait starts only if initialisation succeeded; its bound is 10 seconds at scale 1, as ten
    // times 1000 ms exceeds the five-second floor.
    if (!CefInitialize(CefMainArgs(), settings, nullptr, nullptr)
        || !QTest::qWaitFor([] { return CefRenderProcess::isReady(); }, TestWait::bound(1000)))
        return nullptr;
    CefRefPtr<CefPageCallClient> client = new CefPageCallClient;
    CefMessageRouterConfig config;
    // The render side's router must be configured with the same two names, or page queries do not
    // reach this one.
    config.js_query_function = "QCefQuery";
    config.js_cancel_function = "QCefQueryCancel";
    client->router = CefMessageRouterBrowserSide::Create(config);
    // The router does not own the handler, so it must live until stop() removes it.
    client->router->AddHandler(handler, false);
    return client;
}

void CefPageCallClient::stop(CefMessageRouterBrowserSide::Handler* handler)
{
    router->RemoveHandler(handler);
    CefShutdown();
}

void CefPageCallClient::sendEvent(CefRefPtr<CefBrowser> browser, int frame, const char* module, const char* script)
{
    // The event always travels through the main frame; the target frame is only the number in
    // argument 0, followed by the module and a dictionary holding the script.
    CefRefPtr<CefProcessMessage> event = CefProcessMessage::Create("QCefClient#TriggerEventNotify");
    event->GetArgumentList()->SetInt(0, frame);
    event->GetArgumentList()->SetString(1, module);
    CefRefPtr<CefDictionaryValue> body = CefDictionaryValue::Create();
    body->SetString("jsContents", script);
    event->GetArgumentList()->SetDictionary(2, body);
    browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, event);
}
