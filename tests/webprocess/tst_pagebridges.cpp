/*
 * Runs the render application's page delegates in process, without a browser, and checks both
 * directions of their traffic. A test builds a WebProcess, opens frames with contextCreated so
 * that the delegates attach bridge objects by URL, then either calls a function on a page's window
 * or feeds in a browser message. What comes out lands in the recording lists of WebProcess, and
 * the assertions read those. The hosts must reach the render side before a context is created,
 * because part of the URL markers are built from them; the WebProcess constructor sees to that.
 * The data-driven tests hold the URL and routing rules as rows, so a changed rule shows up as a
 * named row.
 */
#include "webprocess/QCefPages.h"

#include "cef/CefLoopFrame.h"
#include "include/wrapper/cef_message_router.h"
#include "qcef/QCefProtocol.h"

#include <QtTest>

namespace {

// Frame ids as the tests use them: kMain is created with parent 0 and kSub with parent kMain. An
// event that carries frame 0 is meant for all frames that hold the page, so 0 must not be given to
// a real frame.
constexpr int kBrowser = 7;
constexpr int64 kMain = 1;
constexpr int64 kSub = 5;

const char kMailHost[] = "mail.corp.test";
const char* const kPortalHosts[] = {"m.corp.test", "m-sit.corp.test", "m-pre.corp.test"};
// The port is part of the value. The campaign marker expected below is built from the whole
// string, which is why port 9443 on the same host is another place.
const char kServiceHost[] = "im.corp.test:8443";

// VembroIMWeb's render application on the in-process render side, with the hosts the
// program hands over at start. It records what the render side sends and the scripts it runs.
struct WebProcess
{
    // The channel callbacks capture this, so the object has to stay at the address where it was
    // built; the tests keep it as a local variable.
    WebProcess()
        : app(new QCefViewRenderApp),
          side(app.get(),
               CefRenderSide::Channel{
                   [this](int, int64 frame, CefRefPtr<CefProcessMessage> message) {
                       // A message is recorded only if toBrowser is unset or returns false. An
                       // empty `sent` in the query test therefore proves that the router took
                       // everything.
                       if (!toBrowser || !toBrowser(frame, message))
                           sent.append({frame, message});
                   },
                   [this](int browser, int64 frame, const CefString& code, const CefString& url, int line) {
                       // The script text is filled in last, so a percent sign in it cannot be
                       // taken for a placeholder. Script a() in frame 2 of browser 7 gives
                       // "7/2:a()", the form the event rows expect.
                       scripts.append(QStringLiteral("%1/%2:%3").arg(browser).arg(frame).arg(
                           QString::fromStdString(code.ToString())));
                       scriptUrls.append(QString::fromStdString(url.ToString()));
                       // On a mismatch QCOMPARE returns from this callback, not from the test: the
                       // test is marked as failed but runs on.
                       QCOMPARE(line, 0);
                   },
                   [this](int, int64 frame, int function, const CefV8ValueList& arguments) {
                       // Each call is recorded, but an answer is added only when the first
                       // argument is a string, so pageCalls and answers need not have the same
                       // length.
                       pageCalls.append({frame, function});
                       if (!arguments.empty() && arguments[0]->IsString())
                           answers.append(QString::fromStdString(arguments[0]->GetStringValue().ToString()));
                   },
                   nullptr})
    {
        // Stands in for the start-up data of the browser process. threadCreated passes it on
        // before a test can open a frame, so the delegates already know their hosts when the first
        // URL is matched.
        CefRefPtr<CefListValue> extra = CefListValue::Create();
        extra->SetString(QCefProtocol::kExtraMailDomain, kMailHost);
        extra->SetString(QCefProtocol::kExtraPortalHostPrd, kPortalHosts[0]);
        extra->SetString(QCefProtocol::kExtraPortalHostSit, kPortalHosts[1]);
        extra->SetString(QCefProtocol::kExtraPortalHostPre, kPortalHosts[2]);
        extra->SetString(QCefProtocol::kExtraServiceHost, kServiceHost);
        side.threadCreated(extra);
    }

    QCefPageDelegate* delegate(QCefPages::Page page) const
    {
        // Relies on the delegates being in the order of the Page enum and on each being a
        // QCefPageDelegate. delegatesFollowTheTable checks the order; if it breaks, the results of
        // the other tests mean little.
        return static_cast<QCefPageDelegate*>(app->delegates().at(size_t(page)).get());
    }
    // The pages whose delegates hold a bridge in the frame, in visiting order.
    QList<int> attached(int browser, int64 frame) const
    {
        QList<int> pages;
        for (int page = 0; page < QCefPages::PageCount; ++page) {
            if (delegate(QCefPages::Page(page))->bridge(browser, frame))
                pages.append(page);
        }
        return pages;
    }
    CefRefPtr<CefV8Value> window(int browser, int64 frame) const
    {
        // Gives null when the frame has no context. The tests use the result unchecked, so they
        // must create the frame first.
        CefRefPtr<CefV8Context> context = side.context(browser, frame);
        return context ? context->GetGlobal() : nullptr;
    }
    CefRefPtr<CefV8Value> call(int64 frame, const char* property, const std::string& method,
                               const CefV8ValueList& arguments)
    {
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        // The path is looked up from the window of the frame, as a script would write
        // window.property.method(). A failed call gives null and its exception text is dropped, so
        // callers can check success with QVERIFY alone.
        if (!side.callFunction(kBrowser, frame, {property, method}, arguments, retval, exception))
            return nullptr;
        return retval;
    }
    bool event(int browser, CefRefPtr<CefProcessMessage> message)
    {
        // The message is delivered at the main frame whatever its target; the frame it is meant
        // for travels inside the message as element 0.
        return side.processMessage(browser, kMain, message);
    }

    // Must stay declared before `side`: members are built in this order, and the constructor of
    // `side` is given app.get().
    CefRefPtr<QCefViewRenderApp> app;
    CefRenderSide side;
    // Takes what the render side sends before it is recorded in `sent`.
    std::function<bool(int64 frame, CefRefPtr<CefProcessMessage>)> toBrowser;
    QList<QPair<int64, int>> pageCalls; // frame, page function
    QStringList answers;
    QList<QPair<int64, CefRefPtr<CefProcessMessage>>> sent;
    QStringList scripts;
    QStringList scriptUrls;
};

CefRefPtr<CefDictionaryValue> dictionary(const QVariantMap& entries)
{
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const std::string key = it.key().toStdString();
        switch (it.value().type()) {
        case QVariant::Bool: d->SetBool(key, it.value().toBool()); break;
        case QVariant::Int: d->SetInt(key, it.value().toInt()); break;
        case QVariant::Double: d->SetDouble(key, it.value().toDouble()); break;
        case QVariant::String: d->SetString(key, it.value().toString().toStdString()); break;
        // Any other type becomes an empty list and its content is lost. The tests need it just as
        // a kind of value that WorkBench does not turn into a property.
        default: d->SetList(key, CefListValue::Create()); break;
        }
    }
    return d;
}

// How a page event is put together; all but "good" break one rule of its form.
enum Shape { Good, TwoElements, FrameAsString, NotDictionary, OtherName };

CefRefPtr<CefProcessMessage> pageEvent(int frame, const QString& module, const QVariantMap& entries,
                                       Shape shape = Good)
{
    // With OtherName the arguments stay well formed, so the name is the one thing that can make
    // the render side refuse the message.
    CefRefPtr<CefProcessMessage> message =
        CefProcessMessage::Create(shape == OtherName ? "QCefClient#InvokeMethodNotify" : QCefProtocol::kTriggerEventNotify);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    if (shape == FrameAsString)
        list->SetString(0, std::to_string(frame));
    else
        list->SetInt(0, frame);
    // The form of an event is frame id, module, then a dictionary of entries.
    list->SetString(1, module.toStdString());
    // NotDictionary keeps three elements so that the type of the last is tested, not the count.
    // TwoElements leaves index 2 unset, which keeps the list at size 2.
    if (shape == NotDictionary)
        list->SetString(2, "jsContents");
    else if (shape != TwoElements)
        list->SetDictionary(2, dictionary(entries));
    return message;
}

QStringList keysOf(CefRefPtr<CefV8Value> object)
{
    // The order of the keys is kept. Comparing this list with methodsOf thus checks the order in
    // which a bridge object got its functions as well as their names.
    std::vector<CefString> keys;
    object->GetKeys(keys);
    QStringList names;
    for (const CefString& key : keys)
        names.append(QString::fromStdString(key.ToString()));
    return names;
}

QStringList methodsOf(const QCefPageValues& page)
{
    QStringList names;
    for (const std::string& method : page.methods)
        names.append(QString::fromStdString(method));
    return names;
}

} // namespace

using namespace QCefPages;

// Qt Test runs the slots in this order. A slot whose name ends in _data runs before its namesake
// and fills the rows; the test then runs once per row, with a new WebProcess each time.
class TestPageBridges : public QObject
{
    Q_OBJECT

private slots:
    void delegatesFollowTheTable();
    void bridgesByUrl_data();
    void bridgesByUrl();
    void argumentsKeepTheirKinds();
    void workbenchRefusesForeignNames();
    void eventRouting_data();
    void eventRouting();
    void workbenchSetsPropertiesThenAsks();
    void queriesWorkOnEveryPage_data();
    void queriesWorkOnEveryPage();
};

void TestPageBridges::delegatesFollowTheTable()
{
    WebProcess web;
    QCOMPARE(int(web.app->delegates().size()), int(PageCount));
    QCOMPARE(int(table().size()), int(PageCount));
    // Compares addresses, not contents: a delegate has to refer to the table entry itself, at the
    // index of its page.
    for (int page = 0; page < PageCount; ++page)
        QCOMPARE(&web.delegate(Page(page))->page(), &table()[size_t(page)]);
    // Mail and portal markers come from the hosts the program handed over.
    QCOMPARE(web.delegate(Mail)->markers().front(), std::string("mail.corp.test/mail"));
    // One marker per portal host, in the order production, SIT, pre, each joined to the same path.
    QCOMPARE(web.delegate(WorkBench)->markers(),
             (std::vector<std::string>{"m.corp.test/ewpMobile", "m-sit.corp.test/ewpMobile",
                                       "m-pre.corp.test/ewpMobile"}));
    // The marker is a whole origin with scheme, port and closing slash, which is what keeps http
    // and other ports out in the URL rows.
    QCOMPARE(web.delegate(Campaign)->markers(), std::vector<std::string>{"https://im.corp.test:8443/"});

    // Without hosts a bare path would match anything: those markers are left out.
    CefRefPtr<QCefViewRenderApp> bare = new QCefViewRenderApp;
    // An empty list has none of the host entries. The application is driven directly here, since
    // no frame is needed to look at its markers.
    bare->OnRenderThreadCreated(CefListValue::Create());
    auto* portal = static_cast<QCefPageDelegate*>(bare->delegates().at(WebTabInner).get());
    QVERIFY(portal->markers().empty());
    QVERIFY(static_cast<QCefPageDelegate*>(bare->delegates().at(Campaign).get())->markers().empty());
    auto* mail = static_cast<QCefPageDelegate*>(bare->delegates().at(Mail).get());
    // Seven mail markers do not depend on the mail host and remain without it. Adding or removing
    // such a marker changes this number.
    QCOMPARE(mail->markers().size(), size_t(7));
}

void TestPageBridges::bridgesByUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QList<int>>("pages"); // attached, in visiting order; the last one is on window
    // Counts the functions of the last page in `pages`. The numbers are written out by hand
    // because the test also compares the object with the table, and that comparison alone would
    // not notice a function missing from both.
    QTest::addColumn<int>("methodCount");

    QTest::newRow("chat view") << "https://h.test/app/index/index.html?x=1" << QList<int>{ChatView} << 76;
    QTest::newRow("message record") << "file:///r/msgRecordIndex.html?id=3" << QList<int>{ChatRecord} << 47;
    QTest::newRow("merged message") << "qrc:/MergeMsgIndex.html" << QList<int>{MergeMsg} << 6;
    QTest::newRow("burn message") << "qrc:/burnMsgIndex.html" << QList<int>{BurnMsg} << 8;
    QTest::newRow("nail message") << "http://h.test/NailMsgIndex.html?q=1" << QList<int>{NailMsg} << 11;
    QTest::newRow("notice") << "qrc:/NoticeIndex.html" << QList<int>{Announce} << 4;
    QTest::newRow("user form") << "http://h.test/x/userForm.html?next=1" << QList<int>{ChkUsrForm} << 4;
    // The name of the user form page stands in the query, which is not searched; the row above has
    // it in the path and matches.
    QTest::newRow("marker in the query") << "http://h.test/x?next=userForm.html" << QList<int>{} << 0;
    // The text index/index.html does occur here, but it starts in the host name h.index. A path
    // marker has to lie within the path, so the chat view stays out.
    QTest::newRow("marker across host and path") << "http://h.index/index.html" << QList<int>{} << 0;
    QTest::newRow("complaints") << "qrc:/ComplaintsMsgIndex.html" << QList<int>{Complaint} << 1;
    // The file name ends in DynamicIndex.html with a capital D, while the moments feed row below
    // has a small one. Matching respects case, so the Dynamic page does not attach as well.
    QTest::newRow("favourite moments, no moments bridge")
        << "file:///pages/index/favoriteDynamicIndex.html" << QList<int>{FavorDynamic} << 23;
    // Unlike the query, the part after # is searched.
    QTest::newRow("customer chat log, in the fragment")
        << "http://h.test/log#CustomerChatMsgLogIndex.html" << QList<int>{ChatMsgLog} << 31;
    QTest::newRow("forum") << "http://h.test/forumIndex.html?a=1" << QList<int>{Forum} << 42;
    QTest::newRow("moments feed") << "http://h.test/dynamicIndex.html" << QList<int>{Dynamic} << 40;
    // WorkBench and WebTabInner both match a portal address and use the same window property. The
    // later one replaces the first on window, so 5 is the count of WebTabInner.
    for (const char* host : kPortalHosts)
        QTest::newRow(qPrintable(QStringLiteral("portal on %1").arg(host)))
            << QStringLiteral("https://%1/ewpMobileHome/app").arg(host) << QList<int>{WorkBench, WebTabInner} << 5;
    QTest::newRow("portal path on another host") << "https://other.test/ewpMobile" << QList<int>{} << 0;
    // A marker that names a host may run from host into path: web.mail.corp.test/mail/inbox
    // contains mail.corp.test/mail, and the subdomain in front does no harm.
    QTest::newRow("mail on its domain") << "https://web.mail.corp.test/mail/inbox" << QList<int>{Mail} << 6;
    QTest::newRow("mail marker in the path") << "https://web.mail.corp.test/geek/list" << QList<int>{Mail} << 6;
    QTest::newRow("mail marker in a query") << "http://h.test/?p=geek" << QList<int>{} << 0;
    QTest::newRow("mail domain in a query") << "http://h.test/x?u=mail.corp.test/mail" << QList<int>{} << 0;
    QTest::newRow("online document page") << "qrc:/copyFromSheet.html" << QList<int>{Mail} << 6;
    QTest::newRow("login binding") << "https://ids.test/ids/bind/loginSuccess?rememberMe=true&sourceType=pc"
                                   << QList<int>{LoginTray} << 2;
    QTest::newRow("login binding in other case") << "https://ids.test/IDS/Bind/LoginSuccess" << QList<int>{} << 0;
    QTest::newRow("video message") << "qrc:/VideomsgIndex.html" << QList<int>{VideoChatMsg} << 7;
    QTest::newRow("captcha") << "https://c.test/CaptchaPlatformIndex.html" << QList<int>{CaptchaPlatform} << 2;
    // Path and fragment are needed together. The two rows that follow keep the path but drop or
    // change the fragment, and get no bridge.
    QTest::newRow("choose-type") << "https://w.test/pellow-work-pc/index.html#/chooseType" << QList<int>{Nosey}
                                 << 2;
    QTest::newRow("choose-type without its fragment") << "https://w.test/pellow-work-pc/index.html" << QList<int>{}
                                                      << 0;
    QTest::newRow("choose-type, another fragment") << "https://w.test/pellow-work-pc/index.html#/list"
                                                   << QList<int>{} << 0;
    // The folder index and a file name ending in Index.html do not add up to index/index.html, so
    // the chat view does not attach.
    QTest::newRow("upcoming items, no chat bridge") << "file:///r/index/MyUpcomingIndex.html"
                                                    << QList<int>{MyUpcoming} << 4;
    QTest::newRow("two pages: the later is on window") << "qrc:/NailMsgIndex.html#VideomsgIndex.html"
                                                       << QList<int>{NailMsg, VideoChatMsg} << 7;
    // The order of the pages decides, not their position in the URL: geek comes first in the
    // address, yet Mail is visited after ChatView and its 6 functions are the ones on window.
    QTest::newRow("chat view and mail") << "https://h.test/geek/index/index.html"
                                        << QList<int>{ChatView, Mail} << 6;
    QTest::newRow("campaign on the service host") << "https://im.corp.test:8443/act/face.html"
                                                  << QList<int>{Campaign} << 2;
    QTest::newRow("service host over http") << "http://im.corp.test:8443/act/face.html" << QList<int>{} << 0;
    QTest::newRow("service host on another port") << "https://im.corp.test:9443/act/face.html" << QList<int>{} << 0;
    QTest::newRow("service address in a query") << "https://h.test/x?next=https://im.corp.test:8443/"
                                                 << QList<int>{} << 0;
    QTest::newRow("other case") << "qrc:/nailmsgindex.html" << QList<int>{} << 0;
    QTest::newRow("plain page") << "https://h.test/plain.html" << QList<int>{} << 0;
}

void TestPageBridges::bridgesByUrl()
{
    QFETCH(QString, url);
    QFETCH(QList<int>, pages);
    QFETCH(int, methodCount);
    WebProcess web;
    // The shell's own URL matches nothing: the sub-frame's own URL decides.
    web.side.contextCreated(kBrowser, kMain, 0, "https://host.test/shell.html", "");
    web.side.contextCreated(kBrowser, kSub, kMain, url.toStdString(), "page");
    QCOMPARE(web.attached(kBrowser, kSub), pages);
    QVERIFY(web.attached(kBrowser, kMain).isEmpty());

    CefRefPtr<CefV8Value> window = web.window(kBrowser, kSub);
    // The query function is installed only in frames that got a bridge; a frame without a page
    // keeps an empty window, as the next check shows.
    QCOMPARE(window->HasValue("QCefQuery"), !pages.isEmpty());
    if (pages.isEmpty()) {
        QVERIFY(keysOf(window).isEmpty());
        return;
    }
    const QCefPageValues& shown = values(Page(pages.last()));
    CefRefPtr<CefV8Value> object = window->GetValue(shown.windowProperty);
    // Checks identity, not equal content: the object a script sees must be the one the delegate
    // holds, or later changes through the bridge would not reach the page.
    QVERIFY(object && object->IsSame(web.delegate(Page(pages.last()))->bridge(kBrowser, kSub)->object()));
    QCOMPARE(window->GetAttribute(shown.windowProperty), V8_PROPERTY_ATTRIBUTE_READONLY);
    QCOMPARE(keysOf(object), methodsOf(shown));
    QCOMPARE(keysOf(object).size(), methodCount);
    for (const std::string& method : shown.methods)
        QCOMPARE(object->GetAttribute(method), V8_PROPERTY_ATTRIBUTE_READONLY);

    // The page's first function: sent through the main frame, naming the calling frame.
    CefRefPtr<CefV8Value> result = web.call(kSub, shown.windowProperty, shown.methods.front(), {});
    QVERIFY(result && result->GetBoolValue());
    QCOMPARE(web.sent.size(), 1);
    QCOMPARE(web.sent[0].first, kMain);
    CefRefPtr<CefProcessMessage> message = web.sent[0].second;
    QCOMPARE(message->GetName(), CefString(QCefProtocol::kInvokeMethodNotify));
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    // Three elements is the length of a call without arguments: calling frame, module and method.
    // The frame in element 0 is 5 here although the message went out through frame 1.
    QCOMPARE(list->GetSize(), size_t(3));
    QCOMPARE(list->GetInt(0), int(kSub));
    QCOMPARE(list->GetString(1), CefString(shown.invokeModule));
    QCOMPARE(list->GetString(2), CefString(shown.methods.front()));

    // Leaving the page releases every bridge of it, whatever the new address.
    web.side.contextCreated(kBrowser, kSub, kMain, "https://h.test/plain.html", "page");
    // The second contextCreated for the same frame plays a navigation. No release is called in
    // between, so creating the new context has to drop the old bridges by itself.
    QVERIFY(web.attached(kBrowser, kSub).isEmpty());
}

void TestPageBridges::argumentsKeepTheirKinds()
{
    WebProcess web;
    web.side.contextCreated(kBrowser, kMain, 0, "https://c.test/CaptchaPlatformIndex.html", "");
    // A filled array, so that the null expected for it below cannot come from its being empty.
    CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
    array->SetValue(0, CefV8Value::CreateInt(1));
    // Eight arguments, one for each case of the conversion. The array and undefined have no kind
    // of their own in the message and arrive as null, which keeps the later arguments at their
    // positions. 2147483648.0 is one more than the largest int, so it has to stay a double.
    QVERIFY(web.call(kMain, "imJsInterface", "slot_setToken",
                     {CefV8Value::CreateBool(true), CefV8Value::CreateInt(3), CefV8Value::CreateDouble(2.5),
                      CefV8Value::CreateString("t"), CefV8Value::CreateNull(), array,
                      CefV8Value::CreateDouble(2147483648.0), CefV8Value::CreateUndefined()}));
    QCOMPARE(web.sent.size(), 1);
    CefRefPtr<CefListValue> list = web.sent[0].second->GetArgumentList();
    // Elements 3-8 as the page gave them; a number just above the int range is a double.
    const std::vector<CefValueType> kinds{VTYPE_BOOL, VTYPE_INT,  VTYPE_DOUBLE, VTYPE_STRING,
                                          VTYPE_NULL, VTYPE_NULL, VTYPE_DOUBLE, VTYPE_NULL};
    // 3 + 8 = 11 elements: the arguments start at index 3, so argument i is read at 3 + i.
    QCOMPARE(list->GetSize(), 3 + kinds.size());
    QCOMPARE(list->GetString(1), CefString("CaptchaPlatform"));
    for (size_t i = 0; i < kinds.size(); ++i)
        QCOMPARE(list->GetType(3 + i), kinds[i]);
    QCOMPARE(list->GetBool(3), true);
    QCOMPARE(list->GetInt(4), 3);
    QCOMPARE(list->GetDouble(5), 2.5);
    QCOMPARE(list->GetString(6), CefString("t"));

    QVERIFY(web.call(kMain, "imJsInterface", "slot_cancelToken", {}));
    // This is the second message. Its length of 3 shows that nothing from the eight arguments
    // before is carried over.
    QCOMPARE(web.sent[1].second->GetArgumentList()->GetSize(), size_t(3));
}

void TestPageBridges::workbenchRefusesForeignNames()
{
    WebProcess web;
    web.side.contextCreated(kBrowser, kMain, 0, "https://m.corp.test/ewpMobile/home", "");
    // Taken from the delegate, because on a portal page the window property shows the WebTabInner
    // object.
    CefRefPtr<CefV8Value> object = web.delegate(WorkBench)->bridge(kBrowser, kMain)->object();
    // The handler is fetched from one function and then run under other names, which shows that it
    // goes by the name it is given and not by the function it came from.
    CefRefPtr<CefV8Handler> handler = object->GetValue("openUrlSlot")->GetFunctionHandler();
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // A name outside the page's methods makes Execute return false, and nothing is sent.
    QVERIFY(!handler->Execute("settingLayout", object, {}, retval, exception));
    QVERIFY(web.sent.isEmpty());
    QVERIFY(handler->Execute("openAppDetail", object, {}, retval, exception));
    QCOMPARE(web.sent.size(), 1);
    QCOMPARE(web.sent[0].second->GetArgumentList()->GetString(1), CefString("WorkBench"));
}

void TestPageBridges::eventRouting_data()
{
    QTest::addColumn<int>("browser");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<int>("shape");
    // Tells whether a page took the event, which is separate from whether a script ran: many rows
    // below are handled with an empty script list.
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("scripts");

    // The frames and browsers these rows refer to are set up in eventRouting.
    const QVariantMap js{{"name", "ev"}, {"jsContents", "a()"}};
    QTest::newRow("to every frame of the page") << 7 << 0 << "ChatView" << js << int(Good) << true
                                                << QStringList{"7/2:a()", "7/3:a()"};
    QTest::newRow("to one frame") << 7 << 3 << "ChatView" << js << int(Good) << true << QStringList{"7/3:a()"};
    // Frame 4 holds the notice page. The event counts as handled because the chat view is attached
    // elsewhere in browser 7, but the frame filter leaves no bridge to run the script.
    QTest::newRow("to a frame without the page") << 7 << 4 << "ChatView" << js << int(Good) << true << QStringList{};
    QTest::newRow("to a frame that is gone") << 7 << 99 << "ChatView" << js << int(Good) << true << QStringList{};
    // Browser 8 holds just the notice page, so nobody takes a ChatView event there.
    QTest::newRow("page not in the browser") << 8 << 0 << "ChatView" << js << int(Good) << false << QStringList{};
    QTest::newRow("module no page takes") << 7 << 0 << "CommonJs" << js << int(Good) << false << QStringList{};
    QTest::newRow("module in other case") << 7 << 0 << "chatview" << js << int(Good) << false << QStringList{};
    QTest::newRow("jsContents not a string") << 7 << 0 << "ChatView" << QVariantMap{{"jsContents", 5}} << int(Good)
                                             << true << QStringList{};
    QTest::newRow("no jsContents") << 7 << 0 << "ChatView" << QVariantMap{{"name", "ev"}} << int(Good) << true
                                   << QStringList{};
    QTest::newRow("two elements") << 7 << 0 << "ChatView" << js << int(TwoElements) << false << QStringList{};
    QTest::newRow("frame id not an int") << 7 << 0 << "ChatView" << js << int(FrameAsString) << false
                                         << QStringList{};
    QTest::newRow("event not a dictionary") << 7 << 0 << "ChatView" << js << int(NotDictionary) << false
                                            << QStringList{};
    QTest::newRow("another message") << 7 << 0 << "ChatView" << js << int(OtherName) << false << QStringList{};
    // Shared modules go to the first page, in creation order, attached in the browser.
    QTest::newRow("ChatSub: merged message before notice") << 7 << 0 << "ChatSub" << js << int(Good) << true
                                                           << QStringList{"7/5:a()"};
    // The page is chosen before the frame is looked at. The merged message page in frame 5 takes
    // ChatSub for browser 7, so the notice page in frame 4 does not get it even when addressed by
    // its frame id.
    QTest::newRow("ChatSub to the notice frame is taken without effect")
        << 7 << 4 << "ChatSub" << js << int(Good) << true << QStringList{};
    QTest::newRow("ChatSub in a notice-only browser") << 8 << 0 << "ChatSub" << js << int(Good) << true
                                                      << QStringList{"8/1:a()"};
    QTest::newRow("ChatSub where only the chat log is") << 9 << 0 << "ChatSub" << js << int(Good) << false
                                                        << QStringList{};
    // Frame 6 with the upcoming items was created before frame 7, yet frame 7 gets the script: the
    // order of the pages counts, not that of the frames.
    QTest::newRow("nosey: choose-type before upcoming items") << 7 << 0 << "nosey" << js << int(Good) << true
                                                              << QStringList{"7/7:a()"};
    QTest::newRow("nosey in an upcoming-only browser") << 9 << 0 << "nosey" << js << int(Good) << true
                                                       << QStringList{"9/2:a()"};
    QTest::newRow("the upcoming page's call module is no event module")
        << 7 << 0 << "imJsInterface" << js << int(Good) << false << QStringList{};
    // Frames 8 and 9 are on different portal hosts and both hold the WebTabInner bridge.
    QTest::newRow("WebTab runs its script") << 7 << 0 << "WebTab" << js << int(Good) << true
                                            << QStringList{"7/8:a()", "7/9:a()"};
    QTest::newRow("Dynamic runs its script") << 7 << 0 << "Dynamic" << js << int(Good) << true
                                             << QStringList{"7/10:a()"};
    // The event has two entries, but the question is asked once per frame, not once per entry, and
    // the a() in jsContents does not run.
    QTest::newRow("WorkBench asks each frame once") << 7 << 0 << "WorkBench" << js << int(Good) << true
                                                    << QStringList{"7/8:getShareMember()", "7/9:getShareMember()"};
    // The list sets no property, yet the question is still asked: it does not depend on an entry
    // having been stored.
    QTest::newRow("WorkBench with a list entry") << 7 << 9 << "WorkBench" << QVariantMap{{"list", QVariantList{}}}
                                                 << int(Good) << true << QStringList{"7/9:getShareMember()"};
}

void TestPageBridges::eventRouting()
{
    QFETCH(int, browser);
    QFETCH(int, frame);
    QFETCH(QString, module);
    QFETCH(QVariantMap, entries);
    QFETCH(int, shape);
    QFETCH(bool, handled);
    QFETCH(QStringList, scripts);
    WebProcess web;
    // Frames 2 and 3 show the same page with different queries, so the address check at the end
    // can tell whether a script ran under the right one.
    const std::vector<std::pair<int64, const char*>> frames{
        {kMain, "https://host.test/shell.html"},
        {2, "qrc:/index/index.html"},
        {3, "qrc:/index/index.html?second"},
        {4, "qrc:/NoticeIndex.html"},
        {5, "qrc:/MergeMsgIndex.html"},
        {6, "file:///r/index/MyUpcomingIndex.html"},
        {7, "https://w.test/pellow-work-pc/index.html#/chooseType"},
        {8, "https://m.corp.test/ewpMobile/home"},
        {9, "https://m-sit.corp.test/ewpMobile/home"},
        {10, "http://h.test/dynamicIndex.html"},
    };
    // The main frame comes first in the list, so the parent exists before its sub-frames are
    // created.
    for (const auto& f : frames)
        web.side.contextCreated(kBrowser, f.first, f.first == kMain ? 0 : kMain, f.second, "");
    web.side.contextCreated(8, kMain, 0, "qrc:/NoticeIndex.html", "");
    web.side.contextCreated(9, kMain, 0, "http://h.test/CustomerChatMsgLogIndex.html", "");
    web.side.contextCreated(9, 2, kMain, "file:///r/index/MyUpcomingIndex.html", "");

    QCOMPARE(web.event(browser, pageEvent(frame, module, entries, Shape(shape))), handled);
    QCOMPARE(web.scripts, scripts);
    for (int i = 0; i < web.scripts.size(); ++i) { // each under its frame's own address
        // Cuts the frame id back out of the record: "7/10:a()" becomes "10:a()" after the slash,
        // then "10" before the colon.
        const int64 target = web.scripts[i].section(QLatin1Char('/'), 1).section(QLatin1Char(':'), 0, 0).toLongLong();
        QCOMPARE(web.scriptUrls[i],
                 QString::fromStdString(web.side.browser(browser)->GetFrame(target)->GetURL().ToString()));
    }
}

void TestPageBridges::workbenchSetsPropertiesThenAsks()
{
    WebProcess web;
    web.side.contextCreated(kBrowser, kMain, 0, "https://m-pre.corp.test/ewpMobile/home", "");
    // One entry for each kind of value, with jsContents to show that WorkBench treats it like any
    // other string.
    const QVariantMap entries{{"name", "share"}, {"count", 3}, {"ratio", 0.5}, {"ok", true},
                              {"jsContents", "x()"}, {"list", QVariantList{}}};
    QVERIFY(web.event(kBrowser, pageEvent(0, "WorkBench", entries)));
    QCOMPARE(web.scripts, QStringList{"7/1:getShareMember()"}); // jsContents is not run
    CefRefPtr<CefV8Value> object = web.delegate(WorkBench)->bridge(kBrowser, kMain)->object();
    QCOMPARE(object->GetValue("name")->GetStringValue(), CefString("share"));
    QCOMPARE(object->GetValue("count")->GetIntValue(), 3);
    QCOMPARE(object->GetValue("ratio")->GetDoubleValue(), 0.5);
    QVERIFY(object->GetValue("ok")->GetBoolValue());
    QCOMPARE(object->GetValue("jsContents")->GetStringValue(), CefString("x()"));
    QCOMPARE(object->GetAttribute("count"), V8_PROPERTY_ATTRIBUTE_READONLY);
    // An entry of an unsupported kind is skipped and does not stop the ones around it.
    QVERIFY(!object->HasValue("list"));
    // The web-tab object, set later, is the one on window; it gets none of these.
    CefRefPtr<CefV8Value> shown = web.window(kBrowser, kMain)->GetValue("imJsInterface");
    QVERIFY(shown->IsSame(web.delegate(WebTabInner)->bridge(kBrowser, kMain)->object()));
    QVERIFY(!shown->HasValue("count"));
}

// Keeps the answer callback of each query it takes.
class QueryHandler : public CefMessageRouterBrowserSide::Handler
{
public:
    bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64, const CefString& request, bool,
                 CefRefPtr<Callback> callback) override
    {
        requests.append(QString::fromStdString(request.ToString()));
        callbacks.append(callback);
        // Returning true claims the query. It then stays open until the stored callback is used,
        // which lets the test answer after the page's call has returned.
        return true;
    }
    QStringList requests;
    QList<CefRefPtr<Callback>> callbacks;
};

void TestPageBridges::queriesWorkOnEveryPage_data()
{
    QTest::addColumn<QString>("url");
    // The same page as in the main frame, so one delegate holds bridges in both frames and must
    // still tell whose query is answered.
    QTest::newRow("the page visited first") << "qrc:/index/index.html?sub";
    QTest::newRow("captcha") << "https://c.test/CaptchaPlatformIndex.html";
    QTest::newRow("upcoming items, visited last") << "file:///r/index/MyUpcomingIndex.html";
    // Two delegates hold a bridge in this frame; the answer must still reach the page once and not
    // twice.
    QTest::newRow("two pages in one frame") << "qrc:/NailMsgIndex.html#VideomsgIndex.html";
}

void TestPageBridges::queriesWorkOnEveryPage()
{
    QFETCH(QString, url);
    WebProcess web;
    CefMessageRouterConfig config;
    // The router needs the same function names on both sides, so they are taken from the constants
    // the render side uses.
    config.js_query_function = QCefProtocol::kQueryFunction;
    config.js_cancel_function = QCefProtocol::kQueryCancelFunction;
    CefRefPtr<CefMessageRouterBrowserSide> router = CefMessageRouterBrowserSide::Create(config);
    QueryHandler handler;
    router->AddHandler(&handler, false);
    // Joins the two sides: what the render side sends goes straight to the browser-side router,
    // with a frame object for the sending frame. The router returns false for a message that is
    // not its own, and that message would then end up in `sent`.
    web.toBrowser = [&](int64 frame, CefRefPtr<CefProcessMessage> message) {
        return router->OnProcessMessageReceived(web.side.browser(kBrowser),
                                                new CefLoopFrame(&web.side, kBrowser, frame, frame == kMain),
                                                PID_RENDERER, message);
    };
    // The chat view in the main frame: its delegate sees every answer first.
    web.side.contextCreated(kBrowser, kMain, 0, "qrc:/index/index.html", "");
    web.side.contextCreated(kBrowser, kSub, kMain, url.toStdString(), "page");

    CefRefPtr<CefV8Context> context = web.side.context(kBrowser, kSub);
    CefRefPtr<CefV8Value> options = CefV8Value::CreateObject(nullptr, nullptr);
    options->SetValue("request", CefV8Value::CreateString("ping"), V8_PROPERTY_ATTRIBUTE_NONE);
    // 11 and 12 are arbitrary ids for the page's callbacks. They come back in pageCalls and show
    // which of the two was called.
    options->SetValue("onSuccess", CefV8Value::CreatePageFunction(context, 11), V8_PROPERTY_ATTRIBUTE_NONE);
    options->SetValue("onFailure", CefV8Value::CreatePageFunction(context, 12), V8_PROPERTY_ATTRIBUTE_NONE);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    QVERIFY(web.side.callFunction(kBrowser, kSub, {QCefProtocol::kQueryFunction}, {options}, retval, exception));
    // The request is already there when the call returns, since both sides run in this thread and
    // no event loop is needed.
    QCOMPARE(handler.requests, QStringList{"ping"});

    handler.callbacks[0]->Success("pong");
    // Exactly one call, of the success function in the asking frame: the main frame's delegate saw
    // the answer first and did not keep it from the sub-frame.
    QCOMPARE(web.pageCalls, (QList<QPair<int64, int>>{{kSub, 11}}));
    QCOMPARE(web.answers, QStringList{"pong"});
    QVERIFY(web.sent.isEmpty());

    web.side.browserDestroyed(kBrowser); // the documents give up their queries while the router listens
    // The router holds a plain pointer to the handler, which is a local variable, so it has to be
    // taken out before the test ends.
    router->RemoveHandler(&handler);
}

// Starts without a GUI application, so the test also runs on machines that have no display.
QTEST_GUILESS_MAIN(TestPageBridges)
#include "tst_pagebridges.moc"
