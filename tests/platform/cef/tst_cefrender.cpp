/*
 * Runs a render side and a browser-side message router in one process and checks what a page would
 * see: window objects, function calls, events and query answers. Loop ties the two together: a
 * message leaving the render side is offered to the router first, and what the router declines is
 * kept in a list for the test. An answer starts when a test calls a stored query callback, and
 * ends as a recorded page function call. Assertions follow directly on the calls and no event loop
 * is spun, so the whole round trip has to be synchronous. Tests that need documents build their
 * own Loop and share no state.
 */
#include "CefLoopFrame.h"
#include "CefProbeApp.h"

#include "include/wrapper/cef_message_router.h"
#include "render/CefRenderSide.h"

#include <algorithm>
#include <QtTest>

namespace {

// The frame ids must be distinct and non-zero: 0 means "no parent" in contextCreated and "all
// probe frames" in triggerEvent. They must also fit an int, since messages carry them as one. The
// tests use 41, 42, 99 and 4040 as ids outside this set.
constexpr int kBrowser = 7;
constexpr int64 kMain = 1;
constexpr int64 kSub = 5;
// The counterexample: a document at an address that is expected to get neither testObject nor the
// query functions.
constexpr int64 kPlain = 6;

struct PageCall
{
    int64 frame;
    // The number the function was given in CreatePageFunction, which is how a test tells onSuccess
    // (11) from onFailure (12).
    int function;
    CefV8ValueList arguments;
};

// Keeps the callbacks of the queries it takes; the test answers them.
class QueryHandler : public CefMessageRouterBrowserSide::Handler
{
public:
    bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64 query_id, const CefString& request, bool,
                 CefRefPtr<Callback> callback) override
    {
        requests.append(QString::fromStdString(request.ToString()));
        frames.append(frame->GetIdentifier());
        // Entries are never erased, not even after an answer or a cancellation, so tests can
        // answer a second time or too late and check that nothing happens.
        callbacks[query_id] = callback;
        // True tells the router that the query is taken and will be answered later through the
        // callback. With false the router would treat it as unhandled and the query would not stay
        // pending.
        return true;
    }
    void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 query_id) override
    {
        cancelled.append(query_id);
    }
    // The map is sorted by query id, so this is the newest query as long as the router hands out
    // rising ids. It is null before the first query; the tests dereference it without a check and
    // so must query first.
    CefRefPtr<Callback> last() const { return callbacks.isEmpty() ? nullptr : callbacks.last(); }

    QStringList requests;
    QList<int64> frames;
    QMap<int64, CefRefPtr<Callback>> callbacks;
    QList<int64> cancelled;
};

// A render side with the probe application, looped back to a browser-side router.
struct Loop
{
    // The lambdas capture this while side, the first member, is being built; the lists they append
    // to do not exist yet. They must therefore not run before the constructor body, where the
    // thread and the documents are started.
    explicit Loop(CefRefPtr<CefApp> app = new CefProbeApp)
        : side(app, CefRenderSide::Channel{
                        [this](int, int64 frame, CefRefPtr<CefProcessMessage> message) { fromRenderer(frame, message); },
                        [this](int, int64 frame, const CefString& code, const CefString&, int) {
                            scripts.append({frame, QString::fromStdString(code.ToString())});
                        },
                        [this](int, int64 frame, int function, const CefV8ValueList& arguments) {
                            pageCalls.append({frame, function, arguments});
                        },
                        [this](int, int64 frame, int function) { released.append({frame, function}); }})
    {
        CefMessageRouterConfig config;
        // Both names must match those the render side's router is configured with, as in
        // TwoRouterApp, or the two routers do not recognise each other's messages.
        config.js_query_function = "QCefQuery";
        config.js_cancel_function = "QCefQueryCancel";
        router = CefMessageRouterBrowserSide::Create(config);
        router->AddHandler(&handler, false);
        CefRefPtr<CefListValue> extra = CefListValue::Create();
        extra->SetString(0, "from the program");
        // The thread start has to precede the documents: an app such as TwoRouterApp creates its
        // routers during initialisation and uses them without a null check once a context appears.
        side.threadCreated(extra);
        // The main frame comes first because the other two name it as their parent. The creation
        // order is also the order in which the tests expect frame ids and event scripts.
        side.contextCreated(kBrowser, kMain, 0, "qrc:/probe/index.html", "");
        side.contextCreated(kBrowser, kSub, kMain, "about:srcdoc#probe", "sub");
        side.contextCreated(kBrowser, kPlain, kMain, "https://example.test/plain.html", "plain");
    }
    ~Loop()
    {
        side.browserDestroyed(kBrowser); // its documents give up their queries while the router listens
        // The router keeps a plain pointer to the handler. As handler is declared after router it
        // is destroyed first, so it has to be unregistered here.
        router->RemoveHandler(&handler);
    }

    void fromRenderer(int64 frame, CefRefPtr<CefProcessMessage> message)
    {
        CefRefPtr<CefFrame> loop = new CefLoopFrame(&side, kBrowser, frame, frame == kMain);
        // The router returns false for messages that are not its own. Queries and cancellations
        // therefore stay out of invokes, and calls on testObject end up there.
        if (!router->OnProcessMessageReceived(side.browser(kBrowser), loop, PID_RENDERER, message))
            invokes.append({frame, message});
    }

    // Looks up a function by its path from the window, such as testObject then call, and runs it.
    // A null result has two causes: the function was not run, or it ran and threw. Pass exception
    // to tell them apart; it is written only if the function ran.
    CefRefPtr<CefV8Value> call(int64 frame, std::vector<CefString> path, const CefV8ValueList& arguments,
                               CefString* exception = nullptr)
    {
        CefRefPtr<CefV8Value> retval;
        CefString thrown;
        if (!side.callFunction(kBrowser, frame, path, arguments, retval, thrown))
            return nullptr;
        if (exception)
            *exception = thrown;
        return retval;
    }

    // QCefQuery({request, onSuccess: page function 11, onFailure: page function 12}).
    int query(int64 frame, const char* request)
    {
        // The page functions are bound to this frame's context, which is why their calls and
        // releases are recorded under the same frame id.
        CefRefPtr<CefV8Context> context = side.context(kBrowser, frame);
        CefRefPtr<CefV8Value> options = CefV8Value::CreateObject(nullptr, nullptr);
        options->SetValue("request", CefV8Value::CreateString(request), V8_PROPERTY_ATTRIBUTE_NONE);
        options->SetValue("onSuccess", CefV8Value::CreatePageFunction(context, 11), V8_PROPERTY_ATTRIBUTE_NONE);
        options->SetValue("onFailure", CefV8Value::CreatePageFunction(context, 12), V8_PROPERTY_ATTRIBUTE_NONE);
        CefRefPtr<CefV8Value> id = call(frame, {"QCefQuery"}, {options});
        // 0 stands for "no id", whether the call was refused, threw or returned something other
        // than an integer.
        return id && id->IsInt() ? id->GetIntValue() : 0;
    }

    // Declared first and so destroyed last, after the lists its lambdas write to. The destructor
    // body ends the browser while those lists are still alive.
    CefRenderSide side;
    CefRefPtr<CefMessageRouterBrowserSide> router;
    QueryHandler handler;
    // Messages the router declined, with the frame they were sent through; that need not be the
    // frame of the caller.
    QList<QPair<int64, CefRefPtr<CefProcessMessage>>> invokes;
    QList<QPair<int64, QString>> scripts;
    QList<PageCall> pageCalls;
    QList<QPair<int64, int>> released; // page functions the render side let go
};

// Builds the message that fires an event in pages. Argument 0 selects the target frame, with 0 for
// all frames that have the probe objects; argument 1 is the object name and argument 2 a
// dictionary holding the script to run. The positions and the key must match what the render side
// reads.
CefRefPtr<CefProcessMessage> triggerEvent(int frame, const char* script)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("QCefClient#TriggerEventNotify");
    CefRefPtr<CefDictionaryValue> event = CefDictionaryValue::Create();
    event->SetString("jsContents", script);
    message->GetArgumentList()->SetInt(0, frame);
    message->GetArgumentList()->SetString(1, "Probe");
    message->GetArgumentList()->SetDictionary(2, event);
    return message;
}

} // namespace

// A _data slot is not a test of its own: it fills the rows with which QtTest runs the slot of the
// same name, so the two names must stay in step.
class TestCefRender : public QObject
{
    Q_OBJECT

private slots:
    void propertyAttributes_data();
    void propertyAttributes();
    void numberKinds_data();
    void numberKinds();
    void objectsExistBeforePageScripts();
    void pageCallKeepsKindsAndCaller();
    void unknownFunctionsRunNothing();
    void eventRunsInAddressedFramesOnly();
    void queryAnswerReachesPage_data();
    void queryAnswerReachesPage();
    void answerAfterCancelIsRefused();
    void navigationCancelsPending();
    void eachRouterTakesOnlyItsAnswers();
    void releasedDocumentLosesItsObjects();
};

// Expected effect of each attribute: listed means GetKeys reports the property, redefined that a
// second SetValue succeeds, deleted that DeleteValue does. SetValue defines the property anew
// instead of assigning to it as a script would, so read-only does not block it; only the rows with
// DONTDELETE refuse both changes.
void TestCefRender::propertyAttributes_data()
{
    QTest::addColumn<int>("attribute");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("redefined");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("plain") << int(V8_PROPERTY_ATTRIBUTE_NONE) << true << true << true;
    QTest::newRow("read-only") << int(V8_PROPERTY_ATTRIBUTE_READONLY) << true << true << true;
    QTest::newRow("hidden") << int(V8_PROPERTY_ATTRIBUTE_DONTENUM) << false << true << true;
    QTest::newRow("permanent") << int(V8_PROPERTY_ATTRIBUTE_DONTDELETE) << true << false << false;
    QTest::newRow("all three") << int(V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM
                                      | V8_PROPERTY_ATTRIBUTE_DONTDELETE)
                               << false << false << false;
}

void TestCefRender::propertyAttributes()
{
    QFETCH(int, attribute);
    QFETCH(bool, listed);
    QFETCH(bool, redefined);
    QFETCH(bool, deleted);
    CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
    CefRefPtr<CefV8Value> first = CefV8Value::CreateString("first");
    // A plain neighbour defined first: it keeps the key list non-empty when "p" is hidden, so
    // keys.front() below is valid, and it shows the order.
    QVERIFY(object->SetValue("a", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_NONE));
    QVERIFY(object->SetValue("p", first, PropertyAttribute(attribute)));
    QCOMPARE(object->GetAttribute("p"), PropertyAttribute(attribute));

    std::vector<CefString> keys;
    object->GetKeys(keys);
    QCOMPARE(std::find(keys.begin(), keys.end(), CefString("p")) != keys.end(), listed);
    QCOMPARE(keys.front(), CefString("a")); // definition order

    // A refused redefinition must also leave the old value in place. In the "permanent" row
    // SetValue returns false and "p" is still first; in the "plain" row it returns true and "p" is
    // the second string.
    QCOMPARE(object->SetValue("p", CefV8Value::CreateString("second"), V8_PROPERTY_ATTRIBUTE_NONE), redefined);
    QCOMPARE(object->GetValue("p")->IsSame(first), !redefined);
    // Deletion comes last because it removes what the earlier checks look at. Where the
    // redefinition succeeded, it acts on the second definition of "p".
    QCOMPARE(object->DeleteValue("p"), deleted);
    QCOMPARE(object->HasValue("p"), !deleted);
}

// The kind follows from the value, not from how it was created. A whole number counts as int
// within the signed 32-bit range and as uint within the unsigned one: -1 is int only, 3e9 is above
// 2147483647 but below 4294967295 and so uint only, and 1e12 fits neither.
void TestCefRender::numberKinds_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("isInt");
    QTest::addColumn<bool>("isUInt");
    QTest::newRow("1") << 1.0 << true << true;
    QTest::newRow("-1") << -1.0 << true << false;
    QTest::newRow("2.5") << 2.5 << false << false;
    QTest::newRow("3e9 (uint only)") << 3e9 << false << true;
    QTest::newRow("1e12") << 1e12 << false << false;
}

void TestCefRender::numberKinds()
{
    QFETCH(double, number);
    QFETCH(bool, isInt);
    QFETCH(bool, isUInt);
    CefRefPtr<CefV8Value> value = CefV8Value::CreateDouble(number);
    QCOMPARE(value->IsInt(), isInt);
    QCOMPARE(value->IsUInt(), isUInt);
    // Any number is also a double, even 1.0, so code that picks a type must ask IsInt before
    // IsDouble.
    QVERIFY(value->IsDouble());
    QCOMPARE(value->GetDoubleValue(), number);
    QVERIFY(!CefV8Value::CreateBool(true)->IsInt());
    QCOMPARE(CefV8Value::CreateInt(-7)->GetIntValue(), -7);
}

void TestCefRender::objectsExistBeforePageScripts()
{
    Loop loop;
    for (int64 frame : {kMain, kSub}) {
        // Nothing has run in the documents since Loop created them, so whatever is found on the
        // window was put there during context creation.
        CefRefPtr<CefV8Value> window = loop.side.context(kBrowser, frame)->GetGlobal();
        QVERIFY2(window->GetValue("testObject"), qPrintable(QString::number(frame)));
        QCOMPARE(window->GetAttribute("testObject"), V8_PROPERTY_ATTRIBUTE_READONLY);
        QVERIFY(window->GetValue("QCefQuery")->IsFunction());
        std::vector<CefString> keys;
        window->GetKeys(keys);
        QCOMPARE(keys.size(), size_t(1)); // the query functions are hidden
    }
    CefRefPtr<CefV8Value> plain = loop.side.context(kBrowser, kPlain)->GetGlobal();
    QVERIFY(!plain->HasValue("testObject"));
    QVERIFY(!plain->HasValue("QCefQuery"));

    std::vector<int64> frames;
    loop.side.browser(kBrowser)->GetFrameIdentifiers(frames);
    QCOMPARE(frames, (std::vector<int64>{kMain, kSub, kPlain}));
    QCOMPARE(loop.side.browser(kBrowser)->GetMainFrame()->GetIdentifier(), kMain);
    QCOMPARE(loop.side.browser(kBrowser)->GetFrame(kSub)->GetParent()->GetIdentifier(), kMain);

    // A frame in a frame, and one whose parent this side never saw.
    loop.side.contextCreated(kBrowser, 41, kSub, "about:blank", "");
    // The unknown parent 4040 must fall back to the main frame. Having no known parent must not
    // turn frame 42 into a main frame itself, which the last two checks guard.
    loop.side.contextCreated(kBrowser, 42, 4040, "about:blank", "");
    CefRefPtr<CefBrowser> browser = loop.side.browser(kBrowser);
    // Gives 0 for a frame without a parent. The frame itself must exist, since GetFrame's result
    // is used unchecked.
    const auto parentOf = [&](int64 frame) {
        CefRefPtr<CefFrame> parent = browser->GetFrame(frame)->GetParent();
        return parent ? parent->GetIdentifier() : 0;
    };
    QCOMPARE(parentOf(41), kSub);
    QCOMPARE(parentOf(42), kMain);
    QVERIFY(!browser->GetFrame(42)->IsMain());
    QCOMPARE(browser->GetMainFrame()->GetIdentifier(), kMain);
}

void TestCefRender::pageCallKeepsKindsAndCaller()
{
    Loop loop;
    CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
    array->SetValue(0, CefV8Value::CreateInt(1));
    CefRefPtr<CefV8Value> result = loop.call(kSub, {"testObject", "call"},
                                             {CefV8Value::CreateBool(true), CefV8Value::CreateInt(1),
                                              CefV8Value::CreateDouble(2.5), CefV8Value::CreateString("s"),
                                              CefV8Value::CreateNull(), array});
    QVERIFY(result && result->IsBool() && result->GetBoolValue());
    QCOMPARE(loop.invokes.size(), 1);
    QCOMPARE(loop.invokes[0].first, kMain); // sent through the main frame
    // The first three arguments are a header, with the caller's frame at 0 and the function name
    // at 2; the page's own arguments start at 3. Six are passed here, so the size is 9, and 2.5,
    // the third of them, sits at index 5.
    CefRefPtr<CefListValue> args = loop.invokes[0].second->GetArgumentList();
    QCOMPARE(args->GetInt(0), int(kSub)); // ...naming the caller's frame
    QCOMPARE(args->GetString(2), CefString("call"));
    // The last entry is the array: it is not carried over but becomes null, which keeps the
    // argument count and positions intact.
    const std::vector<CefValueType> kinds{VTYPE_BOOL, VTYPE_INT, VTYPE_DOUBLE, VTYPE_STRING, VTYPE_NULL, VTYPE_NULL};
    QCOMPARE(args->GetSize(), size_t(3 + kinds.size()));
    for (size_t i = 0; i < kinds.size(); ++i)
        QCOMPARE(args->GetType(3 + i), kinds[i]);
    QCOMPARE(args->GetDouble(5), 2.5);

    // Without page arguments only the three header entries remain.
    loop.call(kMain, {"testObject", "other"}, {});
    QCOMPARE(loop.invokes.size(), 2);
    QCOMPARE(loop.invokes[1].second->GetArgumentList()->GetSize(), size_t(3));
}

void TestCefRender::unknownFunctionsRunNothing()
{
    Loop loop;
    QVERIFY(!loop.call(kPlain, {"testObject", "call"}, {})); // not put on that frame
    QVERIFY(!loop.call(kMain, {"testObject", "missing"}, {}));
    QVERIFY(!loop.call(kMain, {"testObject"}, {}));           // an object, not a function
    QVERIFY(!loop.call(99, {"testObject", "call"}, {}));      // no such frame
    // A null from call() could also mean an exception, so this confirms that none of the attempts
    // sent a message.
    QVERIFY(loop.invokes.isEmpty());
}

void TestCefRender::eventRunsInAddressedFramesOnly()
{
    Loop loop;
    // The message is delivered to the main frame, yet the script must run in kSub: argument 0
    // decides, not the receiving frame.
    QVERIFY(loop.side.processMessage(kBrowser, kMain, triggerEvent(int(kSub), "document.title='sub'")));
    QCOMPARE(loop.scripts.size(), 1);
    QCOMPARE(loop.scripts[0], qMakePair(kSub, QStringLiteral("document.title='sub'")));

    loop.scripts.clear();
    QVERIFY(loop.side.processMessage(kBrowser, kMain, triggerEvent(0, "x()")));
    QCOMPARE(loop.scripts.size(), 2); // every probe frame, not the plain one
    QCOMPARE(loop.scripts[0].first, kMain);
    QCOMPARE(loop.scripts[1].first, kSub);
}

void TestCefRender::queryAnswerReachesPage_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("success") << true;
    QTest::newRow("failure") << false;
}

void TestCefRender::queryAnswerReachesPage()
{
    QFETCH(bool, success);
    Loop loop;
    const int id = loop.query(kSub, "ping");
    QVERIFY(id > 0); // the id comes back at once
    QCOMPARE(loop.handler.requests, QStringList{"ping"});
    // Unlike calls on testObject, which go through the main frame, a query arrives through the
    // frame that made it.
    QCOMPARE(loop.handler.frames, QList<int64>{kSub});
    QVERIFY(loop.pageCalls.isEmpty());
    QVERIFY(loop.released.isEmpty()); // a waiting query keeps its callbacks

    if (success)
        loop.handler.last()->Success("pong");
    else
        loop.handler.last()->Failure(5, "refused");
    QCOMPARE(loop.pageCalls.size(), 1);
    const PageCall& call = loop.pageCalls[0];
    QCOMPARE(call.frame, kSub);
    // Success calls function 11 with the answer alone; failure calls 12 with the error code and
    // the text.
    QCOMPARE(call.function, success ? 11 : 12);
    if (success) {
        QCOMPARE(call.arguments.size(), size_t(1));
        QCOMPARE(call.arguments[0]->GetStringValue(), CefString("pong"));
    } else {
        QCOMPARE(call.arguments.size(), size_t(2));
        QCOMPARE(call.arguments[0]->GetIntValue(), 5);
        QCOMPARE(call.arguments[1]->GetStringValue(), CefString("refused"));
    }
    // The handler still holds the used callback, so this really attempts a second answer.
    loop.handler.last()->Success("again"); // answered once only
    QCOMPARE(loop.pageCalls.size(), 1);
    // Null for browser and handler means no filter: all pending queries are counted.
    QCOMPARE(loop.router->GetPendingCount(nullptr, nullptr), 0);
    // Answered, the query lets both callbacks go: the page may free them.
    auto released = loop.released;
    // The order in which the two callbacks are let go is not part of the contract, so the pairs
    // are sorted by frame and then by function number.
    std::sort(released.begin(), released.end());
    QCOMPARE(released, (QList<QPair<int64, int>>{{kSub, 11}, {kSub, 12}}));
}

void TestCefRender::answerAfterCancelIsRefused()
{
    Loop loop;
    const int id = loop.query(kMain, "ping");
    // The id returned by the query is the handle for cancelling it; the result tells whether a
    // pending query was found.
    CefRefPtr<CefV8Value> cancelled = loop.call(kMain, {"QCefQueryCancel"}, {CefV8Value::CreateInt(id)});
    QVERIFY(cancelled && cancelled->GetBoolValue());
    QCOMPARE(loop.handler.cancelled.size(), 1);
    loop.handler.last()->Success("late");
    QVERIFY(loop.pageCalls.isEmpty());
    // The same id again finds nothing pending, so the function runs normally but returns false.
    cancelled = loop.call(kMain, {"QCefQueryCancel"}, {CefV8Value::CreateInt(id)});
    QVERIFY(!cancelled->GetBoolValue());

    CefString exception;
    QVERIFY(!loop.call(kMain, {"QCefQuery"}, {CefV8Value::CreateString("no object")}, &exception));
    QVERIFY(!exception.empty()); // thrown in the page
    // Still only the first query: the malformed one was rejected in the renderer and never reached
    // the handler.
    QCOMPARE(loop.handler.requests.size(), 1);
}

void TestCefRender::navigationCancelsPending()
{
    Loop loop;
    loop.query(kMain, "a");
    loop.query(kSub, "b");
    QCOMPARE(loop.router->GetPendingCount(loop.side.browser(kBrowser), nullptr), 2);
    // A sub-frame's navigation takes only its own queries; the main frame's takes all.
    loop.router->OnBeforeBrowse(loop.side.browser(kBrowser), new CefLoopFrame(&loop.side, kBrowser, kSub, false));
    QCOMPARE(loop.handler.cancelled.size(), 1);
    loop.router->OnBeforeBrowse(loop.side.browser(kBrowser), new CefLoopFrame(&loop.side, kBrowser, kMain, true));
    // The list is cumulative: "b" went with the sub-frame, and this step adds "a".
    QCOMPARE(loop.handler.cancelled.size(), 2);
    // The handler's callbacks outlive the queries; answering them now must not call into a page
    // that has moved on.
    for (const auto& callback : loop.handler.callbacks)
        callback->Success("late");
    QVERIFY(loop.pageCalls.isEmpty());
}

// Two routers in one render process, as with one per page delegate: the main frame's and
// the sub-frame's. The answer to the one visited second still reaches its page.
class TwoRouterApp : public CefApp, public CefRenderProcessHandler
{
public:
    // The app is its own render process handler; the single reference count below serves both base
    // classes.
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    void OnWebKitInitialized() override
    {
        CefMessageRouterConfig config;
        config.js_query_function = "QCefQuery";
        config.js_cancel_function = "QCefQueryCancel";
        first = CefMessageRouterRendererSide::Create(config);
        second = CefMessageRouterRendererSide::Create(config);
    }
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override
    {
        (frame->IsMain() ? first : second)->OnContextCreated(browser, frame, context);
    }
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override
    {
        // Both routers are told, whichever one received the context at creation; the one that
        // never had it has nothing to give up.
        first->OnContextReleased(browser, frame, context);
        second->OnContextReleased(browser, frame, context);
    }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override
    {
        // The second router sees only what the first declines. The first must therefore return
        // false for answers to queries it did not send, or the sub-frame's answer would be
        // swallowed.
        return first->OnProcessMessageReceived(browser, frame, source, message)
               || second->OnProcessMessageReceived(browser, frame, source, message);
    }
    // Null until OnWebKitInitialized; the other methods use them unchecked.
    CefRefPtr<CefMessageRouterRendererSide> first, second;
    IMPLEMENT_REFCOUNTING(TwoRouterApp);
};

void TestCefRender::eachRouterTakesOnlyItsAnswers()
{
    CefRefPtr<TwoRouterApp> app = new TwoRouterApp;
    Loop loop(app.get());
    loop.query(kMain, "main");
    // Taken before the next query, after which last() would return the sub-frame's callback.
    auto mainAnswer = loop.handler.last();
    loop.query(kSub, "sub");
    auto subAnswer = loop.handler.last();
    QCOMPARE(app->second->GetPendingCount(nullptr, nullptr), 1);

    // The sub-frame is answered first on purpose: the first router still has a query of its own
    // waiting and must nevertheless pass this answer on.
    subAnswer->Success("to sub");
    mainAnswer->Success("to main");
    QCOMPARE(loop.pageCalls.size(), 2);
    QCOMPARE(loop.pageCalls[0].frame, kSub);
    QCOMPARE(loop.pageCalls[0].arguments[0]->GetStringValue(), CefString("to sub"));
    QCOMPARE(loop.pageCalls[1].frame, kMain);
    QCOMPARE(app->first->GetPendingCount(nullptr, nullptr) + app->second->GetPendingCount(nullptr, nullptr), 0);
}

void TestCefRender::releasedDocumentLosesItsObjects()
{
    Loop loop;
    loop.query(kSub, "pending");
    // Holding a reference keeps the context object reachable after the release, so its invalid
    // state can be inspected.
    CefRefPtr<CefV8Context> old = loop.side.context(kBrowser, kSub);
    loop.side.contextReleased(kBrowser, kSub, true);
    QVERIFY(!old->IsValid());
    QVERIFY(!old->GetGlobal()->HasValue("testObject"));
    QCOMPARE(loop.handler.cancelled.size(), 1); // the renderer gave up its query
    QVERIFY(!loop.call(kSub, {"testObject", "call"}, {}));

    // A reload of the main frame keeps its id and gets its objects again.
    loop.side.contextCreated(kBrowser, kMain, 0, "qrc:/probe/index.html", "");
    // The main document was never released in this test, so contextCreated had to replace a
    // document under an id already in use.
    QVERIFY(loop.call(kMain, {"testObject", "call"}, {}));
}

// Starts a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestCefRender)
#include "tst_cefrender.moc"
