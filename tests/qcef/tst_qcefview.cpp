/*
 * Runs the Qt browser view against a scripted browser backend and checks what reaches the view's
 * slots and what goes back to the page. A test loads a view, gets a driver for its browser from
 * driverOf(), plays the engine's part through that driver and then waits for the effects. For page
 * calls and queries, ProbeView adds a render side in the same process: its messages go straight
 * into the browser object, while the program's replies are recorded and handed back by
 * deliverToPage(). The backend is chosen once before the first view, and the runtime is shared by
 * the tests until the last one stops it.
 */
#include "CefProbeApp.h"
#include "CefScriptedDriver.h"

#include "include/cef_task.h"
#include "qcef/CCefWindow.h"
#include "qcef/QCefQueryHandler.h"
#include "qcef/QCefView.h"
#include "qcef/QCefViewBrowserHandler.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"

#include <QApplication>
#include <QLayout>
#include <QTemporaryFile>
#include <QtTest>

#include "render/CefRenderSide.h"
#include "MessageLog.h"
#include "TestWait.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A view that keeps what reaches its slots.
class RecordingView : public QCefView
{
public:
    using QCefView::QCefView;

    struct Call
    {
        int frameId;
        QString method;
        QVariantList arguments;
    };
    QStringList popups;
    QList<QCefQuery> queries;
    QList<Call> calls;
    // driverOf() waits for this flag. A test that loads a second time must reset it first, or the
    // old value ends the wait at once.
    bool created = false;

protected:
    // Keeps a copy and does not answer, so a query stays open until the test itself calls
    // responseQCefQuery().
    void onQCefQueryRequest(const QCefQuery& query) override { queries << query; }
    void onInvokeMethodNotify(int, int frameId, const QString& method, const QVariantList& arguments) override
    {
        calls << Call{frameId, method, arguments};
    }
    void onNotifyBrowserLifeSpan(bool result) override { created = result; }
    void onNotifyBrowserPopup(const QString& url) override { popups << url; }
};

// The browser the view asked for, once the runtime reports it created.
CefScriptedDriver driverOf(RecordingView& view)
{
    // qWaitFor() keeps this thread's events running, which a queued notice needs to arrive. On a
    // timeout the caller gets a driver without a browser and has to check isValid().
    if (!QTest::qWaitFor([&view]() { return view.created; }, TestWait::bound(500)))
        return CefScriptedDriver(nullptr);
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
        // Several views can be open at once, so the browser is matched by its parent window; a
        // closed one is passed over, which matters after a second load.
        if (page && page->parentWindow() == view.getCefWinId() && !browser->isClosed())
            return CefScriptedDriver(browser);
    }
    return CefScriptedDriver(nullptr);
}

// Runs after everything already posted to the runtime's UI thread.
void waitForUiThread()
{
    // Atomic because the task sets it on the runtime's UI thread while this thread polls it.
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
    QTRY_VERIFY(done.load());
}

// Works in two steps whose order matters: the UI thread first finishes what was posted to it, then
// this thread handles the events that work has queued here. The tests call it before they check
// that something did not happen.
void settle()
{
    waitForUiThread();
    QCoreApplication::processEvents();
}

// The render side of the view's browser, in this process: the probe application puts
// testObject and the query functions on frames whose address holds "probe".
struct RenderLoop
{
    // One call of a page function, named by its number, with the arguments joined by commas: an
    // error code 5 with the text "bad" is kept as "5,bad".
    struct PageCallback
    {
        int function;
        QString arguments;
    };

    // The closures given to the render side capture this, so the object must stay at one address;
    // ProbeView therefore holds it by pointer.
    explicit RenderLoop(CefScriptedDriver& d)
        : driver(d),
          side(new CefProbeApp,
               CefRenderSide::Channel{
                   [this](int, int64 frame, CefRefPtr<CefProcessMessage> message) {
                       // Takes the place of the process boundary: the message enters the browser
                       // object directly, under the id of the frame that sent it.
                       driver.browser()->processMessageReceived(message, frame);
                   },
                   [](int, int64, const CefString&, const CefString&, int) {},
                   [this](int, int64, int function, const CefV8ValueList& arguments) {
                       QStringList texts;
                       for (const CefRefPtr<CefV8Value>& a : arguments)
                           texts << (a->IsString() ? QString::fromStdU16String(a->GetStringValue().ToString16())
                                                   : QString::number(a->GetIntValue()));
                       callbacks.append({function, texts.join(QLatin1Char(','))});
                   },
                   nullptr})
    {
        // Done in the body, when callbacks and delivered are constructed too, since the closures
        // above use members declared after side.
        side.threadCreated(CefListValue::Create());
    }
    // id() asks the driver for its browser, so the driver has to outlive this object.
    ~RenderLoop() { side.browserDestroyed(id()); }

    int id() const { return driver.browser()->GetIdentifier(); }
    int64 main() const { return driver.browser()->mainFrameId(); }

    // Opens a document on both sides, the browser side first, so that a message sent from the new
    // context comes from a frame the browser already knows. The main frame passes 0 where another
    // frame passes the main frame's id.
    void document(int64 frame, const QString& url)
    {
        if (frame == main())
            driver.load(QUrl(url));
        else
            driver.browser()->subFrameCreated(frame, url);
        side.contextCreated(id(), frame, frame == main() ? 0 : main(), url.toStdString(), "");
    }

    // The path is the chain of names leading to the function, such as testObject and then call.
    // The exception text is dropped, and the result stays null when the function sets none.
    CefRefPtr<CefV8Value> call(int64 frame, std::vector<CefString> path, const CefV8ValueList& arguments)
    {
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        side.callFunction(id(), frame, path, arguments, retval, exception);
        return retval;
    }

    // QCefQuery({request, onSuccess: page function 11, onFailure: page function 12}).
    int query(const char* request)
    {
        // The page functions below belong to a context, so document() must have run for the main
        // frame before a query is made.
        CefRefPtr<CefV8Context> context = side.context(id(), main());
        CefRefPtr<CefV8Value> options = CefV8Value::CreateObject(nullptr, nullptr);
        options->SetValue("request", CefV8Value::CreateString(request), V8_PROPERTY_ATTRIBUTE_NONE);
        options->SetValue("onSuccess", CefV8Value::CreatePageFunction(context, 11), V8_PROPERTY_ATTRIBUTE_NONE);
        options->SetValue("onFailure", CefV8Value::CreatePageFunction(context, 12), V8_PROPERTY_ATTRIBUTE_NONE);
        CefRefPtr<CefV8Value> id = call(main(), {"QCefQuery"}, {options});
        // 0 stands for a query that got no id, which is why the tests check for a result above 0.
        return id && id->IsInt() ? id->GetIntValue() : 0;
    }

    // Hands what the program sent to the page over to the render side.
    void deliverToPage()
    {
        // Answers given just before may still be on their way, so they must first become outgoing
        // messages.
        settle();
        const QList<CefRefPtr<CefProcessMessage>> messages = driver.page()->outgoingMessages();
        // The page's record keeps growing, so delivery resumes where it stopped: with three
        // messages recorded and two handed over, just index 2 is processed. Starting from 0 would
        // repeat earlier callbacks.
        for (int i = delivered; i < messages.size(); ++i)
            side.processMessage(id(), main(), messages.at(i));
        delivered = messages.size();
    }

    CefScriptedDriver& driver;
    CefRenderSide side;
    QList<PageCallback> callbacks;
    // Counts into the page's record of outgoing messages and holds only while that record is not
    // cleared.
    int delivered = 0;
};

// A view on a qrc page whose render side runs in this process.
struct ProbeView
{
    // A constructor cannot report failure to the test, so loop stays null when no browser came up,
    // and the tests check it first.
    ProbeView()
    {
        const QString page = QStringLiteral("qrc:/probe/index.html");
        view.loadUrl(false, page);
        driver = driverOf(view);
        if (!driver.isValid())
            return;
        loop = std::make_unique<RenderLoop>(driver);
        loop->document(loop->main(), page);
    }

    // The order of the members matters. Destruction runs backwards: the loop goes first, as its
    // destructor still uses the driver, then the driver, then the view.
    RecordingView view;
    CefScriptedDriver driver{nullptr};
    std::unique_ptr<RenderLoop> loop;
};

// Answers as the page would be told: once, on any thread.
class CountingCallback : public CefMessageRouterBrowserSide::Callback
{
public:
    void Success(const CefString&) override { ++answers; }
    void Failure(int, const CefString&) override { ++answers; }
    // Atomic because an answer and a cancel may reach the same callback from two threads.
    std::atomic<int> answers{0};
    IMPLEMENT_REFCOUNTING(CountingCallback);
};

} // namespace

// The browser view on the scripted backend: navigation policy, popups, crashes, page calls
// and queries, the file chooser and downloads.
class TestQCefView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in their order of declaration on one object, so the state of the
    // runtime carries over from test to test.
    void initTestCase();
    void cleanupTestCase();
    void navigationPolicy_data();
    void navigationPolicy();
    void popupsReachEveryView();
    void renderProcessEndReloadsLastAddress();
    void secondLoadReplacesTheContainer();
    void pageActions_data();
    void pageActions();
    void queriesAreAnsweredOnce();
    void answersRacingCancelsAreClean();
    void pageCallsOnlyFromTrustedFrames();
    void trustedPages_data();
    void trustedPages();
    void fileNameFilters_data();
    void fileNameFilters();
    void twoViewsEachGetTheirOwnFiles();
    void downloadNames_data();
    void downloadNames();
    // Last: it ends the runtime.
    void refusedBrowserLeavesNoBrowser();
};

void TestQCefView::initTestCase()
{
    QCefQuery::registerType();
    // Must come before the first view, since loading a page creates a browser on the chosen
    // backend.
    CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
}

void TestQCefView::cleanupTestCase()
{
    // A failed check in the file chooser test returns before its own reset, and the function left
    // behind would refer to locals that are gone.
    CefRuntime::setDialogFunction(nullptr);
    // In a full run the last test has already stopped the runtime; this call serves runs of
    // selected tests.
    CefScriptedDriver::stop();
}

// "allowed" is whether the browser goes on to the address, "reported" whether the view emits
// linkClicked. Both can be false, in which case the navigation is dropped without a signal.
void TestQCefView::navigationPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("gesture");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("reported");

    QTest::newRow("http") << "http://page.test/a" << true << true << false;
    QTest::newRow("https") << "https://page.test/a?b=c" << true << true << false;
    QTest::newRow("qrc") << "qrc:/probe/index.html" << true << true << false;
    QTest::newRow("about:blank") << "about:blank" << false << true << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false << true << false;
    QTest::newRow("blob") << "blob:https://page.test/0a1b" << false << true << false;
    QTest::newRow("qcef") << "qcef://res/open?id=7" << true << false << true;
    QTest::newRow("mailto") << "mailto:someone@page.test" << true << false << true;
    // Without the user's press the desktop hears of nothing; the program's own scheme is
    // the view's, whoever asks.
    QTest::newRow("mailto by the page") << "mailto:someone@page.test" << false << false << false;
    QTest::newRow("unknown scheme by the page") << "vembro-unknown:x" << false << false << false;
    QTest::newRow("qcef by the page") << "qcef://res/open?id=8" << false << false << true;
    QTest::newRow("developer tools") << "chrome-devtools://devtools/x.html" << true << false << true;
    QTest::newRow("no scheme") << "just/a/path.html" << true << false << true;
    // "@file" is a marker that the test replaces with the address of a temporary file, whose name
    // is known only at run time. The same existing file is refused after a click but allowed when
    // the page itself asks.
    QTest::newRow("file by a click") << "@file" << true << false << false;
    QTest::newRow("file by the page") << "@file" << false << true << false;
    QTest::newRow("missing file") << "file:///nonexistent/vembro/page.html" << false << false << false;
}

void TestQCefView::navigationPolicy()
{
    QFETCH(QString, url);
    QFETCH(bool, gesture);
    QFETCH(bool, allowed);
    QFETCH(bool, reported);
    QTemporaryFile file;
    QVERIFY(file.open());
    if (url == QLatin1String("@file"))
        url = QUrl::fromLocalFile(file.fileName()).toString();

    RecordingView view;
    view.loadUrl(false, QStringLiteral("about:blank"));
    CefScriptedDriver driver = driverOf(view);
    QVERIFY(driver.isValid());
    QSignalSpy clicked(&view, &QCefView::linkClicked);
    QCOMPARE(driver.navigate(QUrl(url), gesture), allowed);
    // The verdict comes back at once, but the signal may still be queued. Without this a count of
    // 0 could merely mean that it had not arrived yet.
    settle();
    QCOMPARE(clicked.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(clicked.first().first().toUrl(), QUrl(url));
}

void TestQCefView::popupsReachEveryView()
{
    RecordingView loaded;
    loaded.loadUrl(false, QStringLiteral("http://page.test/"));
    RecordingView made(false, QStringLiteral("http://page.test/"), nullptr);
    // One view was given its page by loadUrl(), the other by its constructor; popups must be
    // reported on both paths.
    for (RecordingView* view : {&loaded, &made}) {
        CefScriptedDriver driver = driverOf(*view);
        QVERIFY(driver.isValid());
        driver.popup(QUrl("https://page.test/new?x=1"), WOD_NEW_POPUP);
        QTRY_COMPARE(view->popups, QStringList{"https://page.test/new?x=1"});
        // After the popup the view's own browser is still listed, exactly once.
        QCOMPARE(CefRuntime::browsers().count(driver.browser()), 1);
    }
}

void TestQCefView::renderProcessEndReloadsLastAddress()
{
    RecordingView view;
    view.loadUrl(false, QStringLiteral("http://page.test/"));
    CefScriptedDriver driver = driverOf(view);
    QVERIFY(driver.isValid());
    // Differs from the address given to loadUrl(), query part included, so the test can tell the
    // last page from the first.
    driver.load(QUrl("http://page.test/last?p=2"));
    // Drops the loads made so far; the comparison at the end covers the whole list and thus
    // demands a single load after the crash.
    driver.page()->clearRecords();
    QSignalSpy ended(&view, &QCefView::renderProcessTerminated);
    driver.crash(TS_PROCESS_CRASHED);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toInt(), int(TS_PROCESS_CRASHED));
    QTRY_COMPARE(driver.page()->actions(), QStringList{"load http://page.test/last?p=2"});
}

void TestQCefView::secondLoadReplacesTheContainer()
{
    RecordingView view;
    view.loadUrl(false, QStringLiteral("http://page.test/one"));
    QVERIFY(driverOf(view).isValid());
    // Without the reset driverOf() would not wait for the second browser, as the first load has
    // left the flag set.
    view.created = false;
    view.loadUrl(false, QStringLiteral("http://page.test/two"));
    CefScriptedDriver second = driverOf(view);
    QVERIFY(second.isValid());
    QCOMPARE(view.layout()->count(), 1);
    // Retried because the old container may be deleted a little later, from the event loop.
    QTRY_COMPARE(view.findChildren<QWidget*>().size(), 1);
    QVERIFY(second.page()->actions().contains("load http://page.test/two"));
}

void TestQCefView::pageActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("done");
    QTest::newRow("back") << int(QCefView::Back) << "back";
    QTest::newRow("reload") << int(QCefView::Reload) << "reload";
    QTest::newRow("copy") << int(QCefView::Copy) << "edit Copy";
    QTest::newRow("undo") << int(QCefView::Undo) << "edit Undo";
    QTest::newRow("redo") << int(QCefView::Redo) << "edit Redo";
    QTest::newRow("select all") << int(QCefView::SelectAll) << "edit SelectAll";
    // The last two rows are values that stand for no real action; their empty text means that
    // nothing may reach the page.
    QTest::newRow("none") << int(QCefView::NoWebAction) << "";
    QTest::newRow("count") << int(QCefView::WebActionCount) << "";
}

void TestQCefView::pageActions()
{
    QFETCH(int, action);
    QFETCH(QString, done);
    RecordingView view;
    view.triggerPageAction(QCefView::WebAction(action)); // no browser: nothing
    view.loadUrl(false, QStringLiteral("http://page.test/"));
    CefScriptedDriver driver = driverOf(view);
    QVERIFY(driver.isValid());
    // Lets the load's own actions be recorded first, so that clearing removes them and they cannot
    // mix with the action under test.
    settle();
    driver.page()->clearRecords();
    view.triggerPageAction(QCefView::WebAction(action));
    settle();
    // An empty text has to become an empty list, not a list holding one empty string.
    QCOMPARE(driver.page()->actions(), done.isEmpty() ? QStringList() : QStringList{done});
}

void TestQCefView::queriesAreAnsweredOnce()
{
    ProbeView probe;
    QVERIFY(probe.loop);
    RecordingView& view = probe.view;
    RenderLoop& loop = *probe.loop;

    QVERIFY(loop.query("ping") > 0);
    QTRY_COMPARE(view.queries.size(), 1);
    const QCefQuery ping = view.queries.at(0);
    QCOMPARE(ping.reqeust(), QStringLiteral("ping"));
    ping.setResponseResult(true, QStringLiteral("PONG"), 0);
    QVERIFY(view.responseQCefQuery(ping));
    // The first answer uses up the query, so a second one with the same id is turned down.
    QVERIFY(!view.responseQCefQuery(ping));

    QVERIFY(loop.query("fail me") > 0);
    QTRY_COMPARE(view.queries.size(), 2);
    const QCefQuery failing = view.queries.at(1);
    failing.setResponseResult(false, QStringLiteral("bad"), 5);
    QVERIFY(view.responseQCefQuery(failing));
    // Both answers are handed over in one go, and the callbacks must come in the order of the
    // answers. Function 11 takes the text alone; function 12 takes the error code and the text.
    loop.deliverToPage();
    QCOMPARE(loop.callbacks.size(), 2);
    QCOMPARE(loop.callbacks.at(0).function, 11);
    QCOMPARE(loop.callbacks.at(0).arguments, QStringLiteral("PONG"));
    QCOMPARE(loop.callbacks.at(1).function, 12);
    QCOMPARE(loop.callbacks.at(1).arguments, QStringLiteral("5,bad"));

    const int later = loop.query("later");
    QTRY_COMPARE(view.queries.size(), 3);
    loop.call(loop.main(), {"QCefQueryCancel"}, {CefV8Value::CreateInt(later)});
    // The cancel has to be handled before the answer below is tried, or that answer could still
    // win.
    waitForUiThread();
    const QCefQuery cancelled = view.queries.at(2);
    cancelled.setResponseResult(true, QStringLiteral("too late"), 0);
    QVERIFY(!view.responseQCefQuery(cancelled));
    loop.deliverToPage();
    // Still two: a cancelled query calls neither the success nor the failure function.
    QCOMPARE(loop.callbacks.size(), 2);
}

void TestQCefView::answersRacingCancelsAreClean()
{
    // The handler is tested without a browser; its browser and frame arguments are null here.
    CCefWindow window;
    QCefQueryHandler handler(&window);
    constexpr int kQueries = 300;
    // Holds a reference to each callback, so the counts can still be read after the handler has
    // let go of them.
    QList<CefRefPtr<CountingCallback>> callbacks;
    for (int id = 1; id <= kQueries; ++id) {
        callbacks << new CountingCallback;
        QVERIFY(handler.OnQuery(nullptr, nullptr, id, "q", false, callbacks.last().get()));
    }
    std::atomic<int> answered{0};
    // Ids are answered upwards from 1 and cancelled downwards from 300, so the two threads meet
    // somewhere in between and compete for the same queries. Even ids succeed and odd ones fail,
    // which exercises both kinds of answer.
    std::thread answering([&]() {
        for (int id = 1; id <= kQueries; ++id)
            answered += handler.completeQuery(id, id % 2 == 0, "r", 1) ? 1 : 0;
    });
    std::thread cancelling([&]() {
        for (int id = kQueries; id >= 1; --id)
            handler.OnQueryCanceled(nullptr, nullptr, id);
    });
    answering.join();
    cancelling.join();
    int reached = 0;
    for (const CefRefPtr<CountingCallback>& callback : callbacks) {
        QVERIFY(callback->answers <= 1);
        reached += callback->answers;
    }
    // completeQuery() may return true only when its callback was really called, so the two totals
    // must agree however the threads interleave.
    QCOMPARE(reached, answered.load());
    // Query 1 is gone by now, whether it was answered or cancelled.
    QVERIFY(!handler.completeQuery(1, true, "again", 0));
}

void TestQCefView::pageCallsOnlyFromTrustedFrames()
{
    ProbeView probe;
    QVERIFY(probe.loop);
    RecordingView& view = probe.view;
    RenderLoop& loop = *probe.loop;
    const int64 foreign = CefBrowserImpl::newFrameId();
    // The address holds "probe" as well, so this frame gets the same testObject as the main page
    // and differs from it in where it comes from.
    loop.document(foreign, QStringLiteral("https://foreign.test/probe.html"));

    // Created after the documents are opened, so the warnings counted below come from the calls.
    MessageLog log;
    loop.call(foreign, {"testObject", "call"}, {CefV8Value::CreateString("from abroad")});
    loop.call(foreign, {"testObject", "other"}, {});
    // Sent last: once this call has arrived, the two before it have had their turn, and a list of
    // one shows that they were dropped.
    loop.call(loop.main(), {"testObject", "call"}, {CefV8Value::CreateString("at home"), CefV8Value::CreateInt(2)});
    QTRY_COMPARE(view.calls.size(), 1);
    settle();
    const QStringList warnings = log.lines(QtWarningMsg);
    QCOMPARE(view.calls.size(), 1);
    QCOMPARE(view.calls.at(0).method, QStringLiteral("call"));
    QCOMPARE(view.calls.at(0).frameId, int(loop.main()));
    QCOMPARE(view.calls.at(0).arguments, (QVariantList{QStringLiteral("at home"), 2}));
    // Two calls were refused but one warning is expected, and its text must not give away the
    // page's file name.
    QCOMPARE(warnings.filter("untrusted").size(), 1);
    QVERIFY(!warnings.join(' ').contains("probe.html"));
}

void TestQCefView::trustedPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    const QString service = CServiceHosts::hosts().value(0);
    // Guards the rows below: an empty or differently formed host would build addresses that no
    // longer test what their tags say.
    QVERIFY(service.startsWith("https://"));
    const QString mail = CUrlConfig::hostOfKind(QStringLiteral("mail"), 0);
    const QString portal = CUrlConfig::hostOfKind(QStringLiteral("mobile-web"), 2);
    QVERIFY(!mail.isEmpty() && !portal.isEmpty());

    QTest::newRow("qrc") << "qrc:/html/page.html" << true;
    QTest::newRow("service host") << service + "/page?x=1" << true;
    QTest::newRow("service host over http") << QString(service).replace("https://", "http://") + "/page" << false;
    QTest::newRow("mail host") << "https://" + mail + "/inbox" << true;
    // This host is read at index 2, while the mail host comes from index 0.
    QTest::newRow("portal host of another environment") << "https://" + portal + "/portal" << true;
    QTest::newRow("foreign https") << "https://foreign.test/page" << false;
    // The host begins with a known name but ends in another domain, so comparing only the
    // beginning would wrongly accept it.
    QTest::newRow("look-alike host") << "https://" + mail + ".foreign.test/" << false;
    // The test program itself serves as a file that surely exists in the program folder.
    QTest::newRow("file in the program folder") << QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toString()
                                                << true;
    // As text this path starts with the program folder, and only resolving the ".." steps shows
    // that it leaves it. Surplus steps stop at the root, so the depth of the folder does not
    // matter.
    QTest::newRow("climbing out of the program folder")
        << QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/../../../../../../../../etc/hosts").toString()
        << false;
    QTest::newRow("file elsewhere") << QUrl::fromLocalFile("/etc/hosts").toString() << false;
    QTest::newRow("data") << "data:text/html,x" << false;
    QTest::newRow("about") << "about:blank" << false;
}

void TestQCefView::trustedPages()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    QCOMPARE(QCefViewBrowserHandler::isTrustedPage(QUrl(url)), trusted);
}

void TestQCefView::fileNameFilters_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("filters");
    // One type gives one entry: the image type becomes several patterns in a single string, while
    // another type uses what follows the slash as its extension.
    QTest::newRow("images and pdf") << QStringList{"image/*", "application/pdf"}
                                    << QStringList{"*.gif *.jpeg *.jpg *.png *.svg", "*.pdf"};
    // Equal results are not merged, so three spellings of pdf give three entries. The subtype is
    // used literally, which turns text/plain into "*.plain".
    QTest::newRow("extension forms") << QStringList{"pdf", ".pdf", "*.pdf", "text/plain"}
                                     << QStringList{"*.pdf", "*.pdf", "*.pdf", "*.plain"};
    QTest::newRow("nothing given") << QStringList{"*.*"} << QStringList{"*.*"};
    QTest::newRow("lone star") << QStringList{"*"} << QStringList{"*.*"};
    // Text after the star means this is not the image wildcard, so the general rule applies: "*x"
    // follows the slash and becomes "*.*x".
    QTest::newRow("image prefix only counts at the end") << QStringList{"image/*x"} << QStringList{"*.*x"};
}

void TestQCefView::fileNameFilters()
{
    QFETCH(QStringList, types);
    QFETCH(QStringList, filters);
    QCOMPARE(QCefView::fileNameFilters(types), filters);
}

void TestQCefView::twoViewsEachGetTheirOwnFiles()
{
    QList<CefRuntimeDialog> asked;
    // Taken from the front as dialogs are asked for, so the first view's request has to come first
    // to get the single file.
    QList<QStringList> answers{{"/files/a.png"}, {"/files/b.pdf", "/files/c.pdf"}};
    CefRuntime::setDialogFunction([&](const CefRuntimeDialog& dialog) {
        asked << dialog;
        CefRuntimeDialogAnswer answer;
        answer.accepted = true;
        answer.paths = answers.takeFirst();
        return answer;
    });
    RecordingView first;
    first.loadUrl(false, QStringLiteral("http://page.test/1"));
    RecordingView second;
    second.loadUrl(false, QStringLiteral("http://page.test/2"));
    CefScriptedDriver one = driverOf(first);
    CefScriptedDriver two = driverOf(second);
    QVERIFY(one.isValid() && two.isValid());

    QList<QStringList> gotFirst, gotSecond;
    // Both choosers are requested before either result is awaited, so an answer delivered to the
    // wrong view would show.
    one.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {"image/*", "application/pdf"},
                   [&](bool, const QStringList& paths) { gotFirst << paths; });
    two.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {}, [&](bool, const QStringList& paths) { gotSecond << paths; });
    QTRY_COMPARE(gotFirst, (QList<QStringList>{{"/files/a.png"}}));
    QTRY_COMPARE(gotSecond, (QList<QStringList>{{"/files/b.pdf", "/files/c.pdf"}}));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).title, QStringLiteral("打开文件"));
    QCOMPARE(asked.at(0).kind, CefRuntimeDialog::OpenFiles);
    // Joined before comparing, so the check does not depend on how the patterns are split into
    // entries.
    QCOMPARE(asked.at(0).filters.join(' '), QStringLiteral("*.gif *.jpeg *.jpg *.png *.svg *.pdf"));
    QCOMPARE(asked.at(1).filters, QStringList{"*.*"});

    // A chooser still open when its view goes is cancelled, not kept.
    QList<bool> closedAnswer;
    // Created with new so that the view can be destroyed in the middle of the test.
    auto* third = new RecordingView;
    third->loadUrl(false, QStringLiteral("http://page.test/3"));
    CefScriptedDriver three = driverOf(*third);
    QVERIFY(three.isValid());
    three.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {}, [&](bool ok, const QStringList&) { closedAnswer << ok; });
    // Follows the request directly, before this thread returns to its event loop.
    delete third;
    QTRY_COMPARE(closedAnswer, QList<bool>{false});
    // No third dialog was opened, yet the page got its answer, false, instead of being left
    // waiting.
    QCOMPARE(asked.size(), 2);
    CefRuntime::setDialogFunction(nullptr);
}

void TestQCefView::downloadNames_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "report.pdf" << "report.pdf";
    // Just the last part of the path is kept, so a suggested name cannot lead out of the download
    // folder.
    QTest::newRow("climbing") << "../../.bashrc" << ".bashrc";
    // Both kinds of slash separate folders: "a/b\c.txt" is cut down to "c.txt".
    QTest::newRow("folders") << "a/b\\c.txt" << "c.txt";
    // A name that is empty or consists of dots that mean a folder is replaced by "download".
    QTest::newRow("empty") << "" << "download";
    QTest::newRow("dot") << "." << "download";
    QTest::newRow("dot dot") << ".." << "download";
}

void TestQCefView::downloadNames()
{
    QFETCH(QString, suggested);
    QFETCH(QString, saved);
    RecordingView view;
    view.loadUrl(false, QStringLiteral("http://page.test/"));
    CefScriptedDriver driver = driverOf(view);
    QVERIFY(driver.isValid());
    const CefBrowserImpl::DownloadAnswer answer = driver.download(QStringLiteral("http://page.test/f"), suggested);
    QVERIFY(answer.accepted);
    QVERIFY(answer.showDialog);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The path is a full proposal for the save dialog, in the platform's own separators, so the
    // expected text is converted as well.
    QCOMPARE(answer.path, QDir::toNativeSeparators(folder + QLatin1Char('/') + saved));
}

void TestQCefView::refusedBrowserLeavesNoBrowser()
{
    CefScriptedDriver::stop(); // the runtime now refuses every browser
    RecordingView view;
    MessageLog log;
    view.loadUrl(false, QStringLiteral("http://page.test/"));
    // Checked straight after loadUrl() without waiting, so the refusal has to be logged before
    // that call returns.
    QVERIFY(log.lines(QtDebugMsg).contains(QStringLiteral("Failed to create browser.")));
    QVERIFY(!view.isbrowserStartInit());
    // From here on the view must look as if nothing had been loaded: no window id, no address, no
    // container widget left behind, and an event that reports it was not sent.
    QCOMPARE(view.getCefWinId(), 0u);
    QVERIFY(view.url().isEmpty());
    QCOMPARE(view.findChildren<QWidget*>().size(), 0);
    QVERIFY(!view.broadcastEvent(QStringLiteral("Probe"), QCefEvent("e")));
}

// The views are widgets and need a full QApplication, which must exist before the test object
// runs. The result of qExec() becomes the exit code, so a failed test makes the program fail.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestQCefView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qcefview.moc"
