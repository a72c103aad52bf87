/*
 * Drives browsers through the scripted backend and compares what the client records with exact
 * lists of names and arguments. The runtime starts once for the class, while init and cleanup give
 * each test function and data row a fresh client and browser. A test provokes something through
 * driver_, waits for the callback to reach client_, answers it if needed and then checks the
 * effect on the page or on the caller. Callbacks can run on other threads, so results travel
 * through atomics or under a mutex, and the flag a test waits for is set last.
 */
#include "CefRecordingClient.h"
#include "CefScriptedDriver.h"

#include "browser/CefNativeWindow.h"
#include "browser/CefSchemes.h"
#include "include/cef_cookie.h"
#include "include/cef_task.h"

#include <QApplication>
#include <QtTest>

#include <atomic>

namespace {

// Records the set-up calls the runtime makes on the application.
class TestApp : public CefApp, public CefBrowserProcessHandler
{
public:
    // These switches must turn up in engineSwitches() in the order they are appended, behind the
    // one made from the locale setting.
    void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> line) override
    {
        line->AppendSwitch("disable-spell-checking");
        line->AppendSwitchWithValue("proxy-server", "socks5://10.0.0.9:1080");
    }
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override
    {
        // Registers the same name twice to show that the second attempt is refused.
        // customSchemes() must therefore list "qcef" once.
        schemeAdded = registrar->AddCustomScheme("qcef", 0x51);
        duplicateRefused = !registrar->AddCustomScheme("qcef", 0x51);
    }
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    void OnContextInitialized() override
    {
        // Stored before the counter goes up. The test waits for the counter and then reads this
        // flag, so the reverse order could let it read the old false.
        contextOnUi = CefCurrentlyOn(TID_UI);
        ++contextInitialized;
    }

    // Plain bools, because the test reads them without waiting once start() has returned. The two
    // members below are atomic since the test polls them while another thread may write.
    bool schemeAdded = false;
    bool duplicateRefused = false;
    std::atomic<bool> contextOnUi{false};
    std::atomic<int> contextInitialized{0};
    IMPLEMENT_REFCOUNTING(TestApp);
};

// Serves "qcef://served/..." with a fixed body and refuses everything else.
class TestHandler : public CefResourceHandler
{
public:
    explicit TestHandler(bool serve) : serve_(serve) {}
    // Calls Continue() before returning true, so the headers are available at once. Returning
    // false refuses the request, and then nothing is continued.
    bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override
    {
        if (serve_)
            callback->Continue();
        return serve_;
    }
    void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override
    {
        response->SetStatus(200);
        response->SetMimeType("text/plain");
        // Must equal the number of bytes ReadResponse delivers, the five of "hello".
        length = 5;
    }
    bool ReadResponse(void* out, int toRead, int& read, CefRefPtr<CefCallback>) override
    {
        // Returning false ends the body. The first call with room for 5 bytes copies them all and
        // returns true, and the next call ends the response. The text is not split, so a smaller
        // buffer ends it too.
        if (done_ || toRead < 5)
            return false;
        memcpy(out, "hello", 5);
        read = 5;
        done_ = true;
        return true;
    }
    void Cancel() override {}

private:
    bool serve_;
    bool done_ = false;
    IMPLEMENT_REFCOUNTING(TestHandler);
};

// Makes a handler for refused addresses as well, so that the refusal comes from ProcessRequest and
// not from a missing handler.
class TestFactory : public CefSchemeHandlerFactory
{
public:
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                         CefRefPtr<CefRequest> request) override
    {
        onIo = CefCurrentlyOn(TID_IO);
        return new TestHandler(request->GetURL().ToString().find("//served/") != std::string::npos);
    }
    std::atomic<bool> onIo{false};
    IMPLEMENT_REFCOUNTING(TestFactory);
};

// Keeps the string handed to it along with whether the call came on the UI thread. It outlives the
// request because the test holds its own reference.
class StringCatcher : public CefStringVisitor
{
public:
    void Visit(const CefString& string) override
    {
        QMutexLocker lock(&mutex);
        value = QString::fromStdString(string.ToString());
        onUi = CefCurrentlyOn(TID_UI);
        // Set last: the test waits for this flag and then reads the value and the thread flag,
        // which must be complete by then.
        done = true;
    }
    QMutex mutex;
    QString value;
    std::atomic<bool> done{false};
    std::atomic<bool> onUi{false};
    IMPLEMENT_REFCOUNTING(StringCatcher);
};

// Collects the cookies it is shown and, if asked, deletes them as it goes. Two signals tell a test
// how far a visit is: visited() counts the cookies seen, and finished tells that a catcher has
// been destroyed.
class CookieCatcher : public CefCookieVisitor
{
public:
    explicit CookieCatcher(bool deleteAll = false) : deleteAll_(deleteAll) {}
    bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) override
    {
        QMutexLocker lock(&mutex);
        names << QString::fromStdString(cookie.name.ToString());
        // Gives two digits, secure first and HTTP-only second, so a cookie with both set is
        // recorded as "11".
        flags << QStringLiteral("%1%2").arg(cookie.secure).arg(cookie.httponly);
        lastCount = count;
        lastTotal = total;
        deleteCookie = deleteAll_;
        // Returning true asks for the next cookie; false would stop the visit early.
        return true;
    }
    // Destruction follows once the last reference is dropped. It is the only signal available when
    // a visit finds no cookies, because Visit is not called then.
    ~CookieCatcher() override { finished = true; }
    // The total is known from the first visit on: waits are for the cookies seen.
    int visited()
    {
        QMutexLocker lock(&mutex);
        return names.size();
    }
    QMutex mutex;
    QStringList names;
    QStringList flags;
    // Stays at -1 until the first cookie arrives, which sets "no cookie was shown" apart from any
    // real count.
    int lastCount = -1, lastTotal = -1;
    // Static because it must still be readable after the catcher is gone. The destructor of any
    // catcher sets it, so a test has to clear it first and keep its other catchers alive.
    static std::atomic<bool> finished;

private:
    bool deleteAll_;
    IMPLEMENT_REFCOUNTING(CookieCatcher);
};
std::atomic<bool> CookieCatcher::finished{false};

} // namespace

// The browser side driven through the scripted backend: every client callback, the browser,
// frame and history actions, window helpers, closing, cookies and custom schemes.
class TestCefScripted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init and cleanup around each data row too, so the rows of everyCallback and
    // closing do not share a browser.
    void init();
    void cleanup();

    void setUpReachedTheApplication();
    void everyCallback_data();
    void everyCallback();
    void loadCallbacksArriveInOrder();
    void actionsReachThePage();
    void gettersAnswerFromTheUiThread();
    void outgoingMessagesAreCopies();
    void sourceArrivesOnTheUiThread();
    void windowHelpers();
    void closing_data();
    void closing();
    void unansweredCallbacksCancel();
    void runtimeDialogWhenTheClientDeclines();
    void cookies();
    void customSchemes();

private:
    CefRefPtr<TestApp> app_;
    CefRefPtr<CefRecordingClient> client_;
    // Holds no browser outside a test. That is why cleanup asks isValid() before touching the
    // browser.
    CefScriptedDriver driver_{nullptr};
};

void TestCefScripted::initTestCase()
{
    app_ = new TestApp;
    CefSettings settings;
    // The locale reaches the engine as a switch: "zh-CN" becomes "--lang=zh-CN", the first entry
    // setUpReachedTheApplication expects.
    settings.locale = "zh-CN";
    QVERIFY(CefScriptedDriver::start(app_.get(), settings));
}

void TestCefScripted::cleanupTestCase()
{
    CefScriptedDriver::stop();
    QVERIFY(!CefRuntime::isInitialized());
}

void TestCefScripted::init()
{
    client_ = new CefRecordingClient;
    driver_ = CefScriptedDriver::create(client_.get(), QStringLiteral("http://page.test/start"));
    QVERIFY(driver_.isValid());
    // The callback has to arrive before the records are cleared. Otherwise it could land among the
    // calls of the test itself and break the exact comparisons.
    QTRY_COMPARE(client_->count("OnAfterCreated"), 1);
    client_->clear();
    driver_.page()->clearRecords();
}

void TestCefScripted::cleanup()
{
    // Runs after failed tests as well. A test that closed its browser itself skips this part, and
    // one that stopped halfway still gets its browser closed.
    if (driver_.isValid() && !driver_.browser()->isClosed()) {
        driver_.browser()->CloseBrowser(true);
        // The client is released below, so the last callback is awaited while it is still held and
        // can be counted.
        QTRY_COMPARE(client_->count("OnBeforeClose"), 1);
    }
    driver_ = CefScriptedDriver(nullptr);
    client_ = nullptr;
    // The function set by runtimeDialogWhenTheClientDeclines refers to that test's local
    // variables, so it must not stay installed once the test has returned.
    CefRuntime::setDialogFunction(nullptr);
}

void TestCefScripted::setUpReachedTheApplication()
{
    QVERIFY(app_->schemeAdded);
    QVERIFY(app_->duplicateRefused);
    QCOMPARE(CefRuntime::customSchemes(), QStringList{"qcef"});
    // The scheme checks above need no wait, but the context callback is waited for here, and only
    // then is its thread flag read.
    QTRY_COMPARE(app_->contextInitialized.load(), 1);
    QVERIFY(app_->contextOnUi);
    QCOMPARE(CefRuntime::engineSwitches(),
             (QStringList{"--lang=zh-CN", "--disable-spell-checking", "--proxy-server=socks5://10.0.0.9:1080"}));
    // A second set-up keeps the running one.
    CefRefPtr<TestApp> other(new TestApp);
    // The second call also returns true, yet its application must not be set up. The short wait
    // gives a wrong callback time to arrive before the count is checked.
    QVERIFY(CefInitialize(CefMainArgs(), CefSettings(), other.get(), nullptr));
    QTest::qWait(50);
    QCOMPARE(other->contextInitialized.load(), 0);
}

// The first column chooses the branch in everyCallback, the second the callback to look at and the
// third its full recorded arguments. Several rows can share a branch: "load" serves four rows,
// each checking a different callback of the same load.
void TestCefScripted::everyCallback_data()
{
    QTest::addColumn<QString>("provoke");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("navigation allowed") << "navigate" << "OnBeforeBrowse" << QStringList{"http://page.test/next", "true", "false"};
    QTest::newRow("navigation cancelled") << "navigate-cancel" << "OnBeforeBrowse" << QStringList{"mailto:a@b.test", "false", "true"};
    QTest::newRow("popup") << "popup" << "OnBeforePopup" << QStringList{"http://page.test/blank", "3", "true"};
    QTest::newRow("url from tab") << "fromTab" << "OnOpenURLFromTab" << QStringList{"http://page.test/tab", "4", "true"};
    QTest::newRow("load start") << "load" << "OnLoadStart" << QStringList{"1", "true"};
    QTest::newRow("load end http") << "load" << "OnLoadEnd" << QStringList{"200", "http://page.test/a"};
    // An address that is not http has no status code, so 0 is reported where the http row above
    // has 200.
    QTest::newRow("load end other scheme") << "load-qrc" << "OnLoadEnd" << QStringList{"0", "qrc:/page.html"};
    QTest::newRow("load error") << "load-fail" << "OnLoadError" << QStringList{"-2", "ERR_FAILED", "http://page.test/a"};
    QTest::newRow("load aborted") << "load-abort" << "OnLoadError" << QStringList{"-3", "ERR_ABORTED", "http://page.test/a"};
    QTest::newRow("address") << "load" << "OnAddressChange" << QStringList{"http://page.test/a", "true"};
    QTest::newRow("title") << "load" << "OnTitleChange" << QStringList{"标题"};
    QTest::newRow("auto resize") << "resize" << "OnAutoResize" << QStringList{"640", "480"};
    // The key code 0x43 is 67 in decimal, and the control flag has the value 4.
    QTest::newRow("key") << "key" << "OnPreKeyEvent" << QStringList{"0", "67", "4"};
    QTest::newRow("context menu") << "menu" << "OnBeforeContextMenu" << QStringList{"2", "http://page.test/link"};
    // 113 is the value of MENU_ID_COPY, the command that the matching branch sends.
    QTest::newRow("context command") << "menuCommand" << "OnContextMenuCommand" << QStringList{"113"};
    QTest::newRow("drag") << "drag" << "OnDragEnter" << QStringList{"http://page.test/d", "1"};
    QTest::newRow("file dialog") << "fileDialog" << "OnFileDialog" << QStringList{"1", "title", "/tmp/x", "image/*,.pdf"};
    QTest::newRow("js dialog") << "jsDialog" << "OnJSDialog" << QStringList{"http://page.test/", "2", "名字?", "d"};
    QTest::newRow("before unload") << "unload" << "OnBeforeUnloadDialog" << QStringList{"leave?", "false"};
    QTest::newRow("reset dialogs") << "resetDialogs" << "OnResetDialogState" << QStringList{};
    QTest::newRow("download") << "download" << "OnBeforeDownload" << QStringList{"f.zip", "http://page.test/f.zip"};
    QTest::newRow("download updated") << "downloadUpdated" << "OnDownloadUpdated" << QStringList{"50", "100", "false"};
    QTest::newRow("quota") << "quota" << "OnQuotaRequest" << QStringList{"http://page.test", "1024"};
    // 2 is the value of TS_PROCESS_CRASHED, which the branch passes to crash().
    QTest::newRow("render ended") << "crash" << "OnRenderProcessTerminated" << QStringList{"2"};
    QTest::newRow("process message") << "message" << "OnProcessMessageReceived"
                                     << QStringList{"QCefClient#InvokeMethodNotify", "1", "true"};
}

// Provokes one callback per row, then lets `effect` answer it or check what followed. A failed
// check inside that lambda marks the test as failed but leaves only the lambda, so the checks
// after it still run.
void TestCefScripted::everyCallback()
{
    QFETCH(QString, provoke);
    QFETCH(QString, callback);
    QFETCH(QStringList, args);

    // What the client's answer did, checked after the callback.
    std::function<void()> effect = [] {};
    // -1 means no answer yet, 0 a refusal and 1 an acceptance. Shared ownership keeps the value
    // alive if a callback comes after a failed check has already left this function.
    auto answered = std::make_shared<std::atomic<int>>(-1);
    auto text = std::make_shared<QString>();

    if (provoke == "navigate") {
        QVERIFY(driver_.navigate(QUrl("http://page.test/next"), true, false));
    } else if (provoke == "navigate-cancel") {
        // The client's answer travels back as the return value: once it cancels, navigate() must
        // return false.
        client_->cancelNavigation = true;
        QVERIFY(!driver_.navigate(QUrl("mailto:a@b.test"), false, true));
    } else if (provoke == "popup") {
        const int before = CefRuntime::browsers().size();
        driver_.popup(QUrl("http://page.test/blank"));
        // The popup is reported to the client, but no new browser may come of it, so the number of
        // browsers stays the same.
        effect = [before] { QCOMPARE(CefRuntime::browsers().size(), before); };
    } else if (provoke == "fromTab") {
        driver_.openFromTab(QUrl("http://page.test/tab"));
    } else if (provoke == "load") {
        driver_.load(QUrl("http://page.test/a"), true, QStringLiteral("标题"));
    } else if (provoke == "load-qrc") {
        driver_.load(QUrl("qrc:/page.html"));
    } else if (provoke == "load-fail") {
        driver_.load(QUrl("http://page.test/a"), false);
        // A failed load reports its end as well as the error, with -1 in place of a status code.
        effect = [this] {
            QTRY_COMPARE(client_->count("OnLoadEnd"), 1);
            QCOMPARE(client_->callsNamed("OnLoadEnd").first().args.first(), QStringLiteral("-1"));
        };
    } else if (provoke == "load-abort") {
        driver_.abortLoad(QUrl("http://page.test/a"));
        // An aborted load differs from a failed one: loading starts and stops, but no end is
        // reported. Waiting for the second state change makes sure the load is over before the
        // absence is checked.
        effect = [this] {
            QTRY_COMPARE(client_->count("OnLoadingStateChange"), 2);
            QCOMPARE(client_->count("OnLoadEnd"), 0);
        };
    } else if (provoke == "resize") {
        driver_.contentsSize(QSize(640, 480));
    } else if (provoke == "key") {
        client_->consumeKeys = true;
        QVERIFY(driver_.key(0x43, EVENTFLAG_CONTROL_DOWN));
    } else if (provoke == "menu") {
        const QList<QPair<int, QString>> items{{MENU_ID_BACK, "Back"}, {MENU_ID_COPY, "Copy"}};
        client_->clearContextMenu = false;
        const QList<int> kept{MENU_ID_BACK, MENU_ID_COPY};
        QCOMPARE(driver_.contextMenu(items, "http://page.test/link"), kept);
        // Drops the record of the first menu, since the check at the end expects exactly one call.
        // The first pass shows that an untouched menu keeps both items in order, the second that a
        // cleared one comes back empty.
        client_->clear();
        client_->clearContextMenu = true;
        QCOMPARE(driver_.contextMenu(items, "http://page.test/link"), QList<int>());
    } else if (provoke == "menuCommand") {
        // Asks once with the client declining and once with it handling the command, so both
        // return values are covered. The first record is cleared for the same reason as in the
        // menu branch.
        QVERIFY(!driver_.contextCommand(MENU_ID_COPY));
        client_->contextCommandHandled = true;
        client_->clear();
        QVERIFY(driver_.contextCommand(MENU_ID_COPY));
    } else if (provoke == "drag") {
        client_->cancelDrag = true;
        QVERIFY(driver_.dragEnter("http://page.test/d", DRAG_OPERATION_COPY));
    } else if (provoke == "fileDialog") {
        // The text is stored before the flag, so a test that has seen the flag change can read the
        // paths.
        driver_.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {"image/*", ".pdf"}, [answered, text](bool ok, const QStringList& paths) {
            *text = paths.join(',');
            *answered = ok;
        });
        effect = [this, answered, text] {
            QVERIFY(client_->pendingFileDialog);
            // The answer is given only now, after the callback has returned, which shows that the
            // client may keep the request and reply later. Both paths must arrive in order, joined
            // by a comma.
            client_->pendingFileDialog->Continue(0, {CefString("/tmp/a.png"), CefString("/tmp/b.pdf")});
            client_->pendingFileDialog = nullptr;
            QTRY_COMPARE(answered->load(), 1);
            QCOMPARE(*text, QStringLiteral("/tmp/a.png,/tmp/b.pdf"));
        };
    } else if (provoke == "jsDialog") {
        driver_.jsDialog(JSDIALOGTYPE_PROMPT, QStringLiteral("名字?"), [answered, text](bool ok, const QString& input) {
            *text = input;
            *answered = ok;
        });
        effect = [this, answered, text] {
            QTRY_VERIFY(client_->pendingJSDialog);
            client_->pendingJSDialog->Continue(true, "王五");
            client_->pendingJSDialog = nullptr;
            QTRY_COMPARE(answered->load(), 1);
            QCOMPARE(*text, QStringLiteral("王五"));
        };
    } else if (provoke == "unload") {
        driver_.beforeUnload(QStringLiteral("leave?"), [answered](bool ok) { *answered = ok; });
        effect = [this, answered] {
            // Answers with a refusal, so the wait is for 0. The starting value of -1 keeps that
            // apart from no answer at all.
            client_->pendingJSDialog->Continue(false, CefString());
            client_->pendingJSDialog = nullptr;
            QTRY_COMPARE(answered->load(), 0);
        };
    } else if (provoke == "resetDialogs") {
        driver_.resetDialogs();
    } else if (provoke == "download") {
        client_->downloadPath = "/tmp/downloads/f.zip";
        client_->downloadShowDialog = true;
        // A download is answered during the callback, so the result is already in the return value
        // and no waiting is needed.
        const CefBrowserImpl::DownloadAnswer answer = driver_.download("http://page.test/f.zip", "f.zip");
        QVERIFY(answer.accepted);
        QCOMPARE(answer.path, QStringLiteral("/tmp/downloads/f.zip"));
        QVERIFY(answer.showDialog);
    } else if (provoke == "downloadUpdated") {
        driver_.downloadProgress(50, 100, [answered](CefBrowserImpl::DownloadControl c) { *answered = int(c); });
        effect = [this, answered] {
            QTRY_VERIFY(client_->pendingDownload);
            // Pausing does not end the request, so the callback is released only after the control
            // value has arrived.
            client_->pendingDownload->Pause();
            QTRY_COMPARE(answered->load(), int(CefBrowserImpl::DownloadControl::Pause));
            client_->pendingDownload = nullptr;
        };
    } else if (provoke == "quota") {
        driver_.quota(1024, [answered](bool allow) { *answered = allow; });
        effect = [this, answered] {
            QTRY_VERIFY(client_->pendingQuota);
            client_->pendingQuota->Continue(true);
            client_->pendingQuota = nullptr;
            QTRY_COMPARE(answered->load(), 1);
        };
    } else if (provoke == "crash") {
        driver_.crash(TS_PROCESS_CRASHED);
    } else if (provoke == "message") {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("QCefClient#InvokeMethodNotify");
        message->GetArgumentList()->SetString(2, "slot_setToken");
        driver_.receive(message);
        // Changes the sender's message after delivery. The client must still see "slot_setToken",
        // which shows that it was given its own copy.
        message->GetArgumentList()->SetString(2, "changed later");
        effect = [this] {
            QCOMPARE(client_->lastMessage->GetArgumentList()->GetString(2).ToString(), std::string("slot_setToken"));
        };
    } else {
        // Catches a row whose first column matches no branch, which would otherwise fail later as
        // a plain timeout.
        QFAIL("unknown provocation");
    }

    // Accepts one or more calls so that a duplicate does not stall the wait. The exact count is
    // checked below, after the effect and a short pause.
    QTRY_VERIFY(client_->count(callback) >= 1);
    effect();
    QTest::qWait(20); // nothing more may follow
    const auto calls = client_->callsNamed(callback);
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.first().onItsThread, qPrintable(callback));
    QCOMPARE(calls.first().args, args);
}

// Loads one page and compares the complete sequence of callbacks, so an extra, missing or swapped
// call fails the test.
void TestCefScripted::loadCallbacksArriveInOrder()
{
    driver_.history(true, false);
    driver_.load(QUrl("http://page.test/a"), true, QStringLiteral("A"));
    // The second state change is the last callback of a load. Once it is counted, the whole
    // sequence has been recorded.
    QTRY_COMPARE(client_->count("OnLoadingStateChange"), 2);
    QCOMPARE(client_->names(), (QStringList{"OnLoadingStateChange", "OnLoadStart", "OnLoadingProgressChange",
                                            "OnAddressChange", "OnTitleChange", "OnLoadingProgressChange", "OnLoadEnd",
                                            "OnLoadingStateChange"}));
    // The arguments are loading, can go back and can go forward. Only the first may change during
    // the load, as history(true, false) fixed the other two beforehand.
    QCOMPARE(client_->callsNamed("OnLoadingStateChange").first().args, (QStringList{"true", "true", "false"}));
    QCOMPARE(client_->callsNamed("OnLoadingStateChange").last().args, (QStringList{"false", "true", "false"}));
    QCOMPARE(client_->callsNamed("OnLoadingProgressChange").last().args, QStringList{"1"});
    for (const auto& call : client_->calls())
        QVERIFY2(call.onItsThread, qPrintable(call.name));
}

void TestCefScripted::actionsReachThePage()
{
    CefRefPtr<CefBrowser> browser = driver_.browser();
    browser->GoBack();
    browser->GoForward();
    browser->Reload();
    browser->ReloadIgnoreCache();
    browser->StopLoad();
    browser->GetHost()->SetZoomLevel(1.5);
    browser->GetHost()->NotifyMoveOrResizeStarted();
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    QVERIFY(frame && frame->IsMain());
    QCOMPARE(browser->GetFrame(frame->GetIdentifier())->GetIdentifier(), frame->GetIdentifier());
    // An id that belongs to no frame must give null and not fall back to the main frame.
    QVERIFY(!browser->GetFrame(frame->GetIdentifier() + 1000));
    frame->Undo();
    frame->Redo();
    frame->Cut();
    frame->Copy();
    frame->Paste();
    frame->Delete();
    frame->SelectAll();
    frame->LoadURL("http://page.test/b");
    frame->LoadString("<p>x</p>", "http://page.test/s");
    frame->ExecuteJavaScript("run()", "http://page.test/s", 0);
    // Actions asked on the UI thread arrive the same way, after the ones before them.
    CefPostTask(TID_UI, CefCreateClosureTask([browser] { browser->GoBack(); }));
    // The whole list is compared, so order and number count as well as content. The last "back"
    // comes from the posted task, which may still be on its way, hence the repeated comparison.
    const QStringList expected{"back", "forward", "reload", "reloadIgnoreCache", "stop", "zoom 1.5",
                               "moveOrResizeStarted", "edit Undo", "edit Redo", "edit Cut", "edit Copy", "edit Paste",
                               "edit Delete", "edit SelectAll", "load http://page.test/b", "loadHtml http://page.test/s",
                               "javascript run() http://page.test/s 0", "back"};
    QTRY_COMPARE(driver_.page()->actions(), expected);
}

void TestCefScripted::gettersAnswerFromTheUiThread()
{
    driver_.history(true, true);
    driver_.load(QUrl("http://page.test/g"));
    std::atomic<int> state{0};
    CefRefPtr<CefBrowser> browser = driver_.browser();
    // A getter on the UI thread reads locked state; it never waits for the GUI thread, so it
    // answers even while the GUI thread is blocked waiting for the UI thread.
    client_->consumeKeys = false;
    CefPostTask(TID_UI, CefCreateClosureTask([&, browser] {
        const bool ok = browser->CanGoBack() && browser->CanGoForward() && !browser->IsLoading()
                        && browser->GetMainFrame()->GetURL().ToString() == "http://page.test/g";
        // Two values for the outcome keep a wrong answer (2) apart from a task that has not run
        // (0), so a failure message tells which it was.
        state = ok ? 1 : 2;
    }));
    QTRY_COMPARE(state.load(), 1);
    QVERIFY(!driver_.key(0x41)); // a blocking ask still works afterwards
}

// Changes the message after sending it and checks that the page still has the old text. The page
// must hold exactly one message, because the one addressed to PID_BROWSER goes nowhere.
void TestCefScripted::outgoingMessagesAreCopies()
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("QCefClient#TriggerEventNotify");
    message->GetArgumentList()->SetInt(0, 0);
    message->GetArgumentList()->SetString(1, "ChatView");
    CefRefPtr<CefFrame> frame = driver_.browser()->GetMainFrame();
    frame->SendProcessMessage(PID_RENDERER, message);
    frame->SendProcessMessage(PID_BROWSER, message); // not a destination from here
    message->GetArgumentList()->SetString(1, "changed");
    QTRY_COMPARE(driver_.page()->outgoingMessages().size(), 1);
    CefRefPtr<CefProcessMessage> sent = driver_.page()->outgoingMessages().first();
    QVERIFY(sent.get() != message.get());
    QCOMPARE(sent->GetArgumentList()->GetString(1).ToString(), std::string("ChatView"));
}

// Sets the markup and its text separately, so the comparison also shows that GetSource delivers
// the markup. The wait on the flag comes first because the visitor is called later.
void TestCefScripted::sourceArrivesOnTheUiThread()
{
    driver_.page()->setDocument(QStringLiteral("<html>源</html>"), QStringLiteral("源"));
    CefRefPtr<StringCatcher> catcher(new StringCatcher);
    driver_.browser()->GetMainFrame()->GetSource(catcher.get());
    QTRY_VERIFY(catcher->done);
    QVERIFY(catcher->onUi);
    QCOMPARE(catcher->value, QStringLiteral("<html>源</html>"));
}

void TestCefScripted::windowHelpers()
{
    const CefWindowHandle window = driver_.browser()->GetHost()->GetWindowHandle();
    QVERIFY(window != 0);
    QCOMPARE(driver_.page()->parentWindow(), CefWindowHandle(0x4100));
    // The lookup needs both the right parent and the right class name. The two lines below change
    // one of them at a time and must find nothing.
    QCOMPARE(CefNativeWindow::findChildWindow(0x4100, "CefBrowserWindow"), window);
    QCOMPARE(CefNativeWindow::findChildWindow(0x4100, "OtherClass"), CefWindowHandle(0));
    QCOMPARE(CefNativeWindow::findChildWindow(0x4200, "CefBrowserWindow"), CefWindowHandle(0));
    QVERIFY(CefNativeWindow::moveWindow(window, 0, 0, 800, 600, true));
    // From the UI thread too, as a client does when its browser is created.
    std::atomic<bool> moved{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&] { moved = CefNativeWindow::moveWindow(window, 1, 2, 300, 200, true); }));
    QTRY_VERIFY(moved);
    // A handle that belongs to no browser is refused and must leave no trace: the list below holds
    // only the two moves that succeeded, in the order they were made.
    QVERIFY(!CefNativeWindow::moveWindow(window + 999, 0, 0, 1, 1, true));
    QTRY_COMPARE(driver_.page()->geometries(), (QList<QRect>{QRect(0, 0, 800, 600), QRect(1, 2, 300, 200)}));

    driver_.browser()->CloseBrowser(true);
    QTRY_COMPARE(client_->count("OnBeforeClose"), 1);
    QCOMPARE(CefNativeWindow::findChildWindow(0x4100, "CefBrowserWindow"), CefWindowHandle(0));
    // The handle was valid before the close. Afterwards it must be refused like an unknown one.
    QVERIFY(!CefNativeWindow::moveWindow(window, 0, 0, 1, 1, true));
}

// `force` is passed to CloseBrowser, `holdClose` makes the page wait with its consent and
// `keepOpen` makes the client decline to go on from DoClose.
void TestCefScripted::closing_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("holdClose");
    QTest::addColumn<bool>("keepOpen");

    QTest::newRow("page agrees") << false << false << false;
    QTest::newRow("unload handlers hold it") << false << true << false;
    QTest::newRow("forced past the page") << true << true << false;
    QTest::newRow("client closes the parent") << false << false << true;
}

// Follows a close from the request through DoClose to OnBeforeClose, with a stop at the page or at
// the client depending on the row. All the rows must end with the same two calls.
void TestCefScripted::closing()
{
    QFETCH(bool, force);
    QFETCH(bool, holdClose);
    QFETCH(bool, keepOpen);
    driver_.page()->setHoldClose(holdClose);
    client_->keepOpenOnDoClose = keepOpen;
    // This reference keeps the browser object usable for the checks made after it has closed.
    CefRefPtr<CefBrowser> browser = driver_.browser();

    browser->GetHost()->CloseBrowser(force);
    browser->GetHost()->CloseBrowser(force); // a second request changes nothing
    // Only an unforced close asks the page. DoClose must not come until allowClose() gives the
    // consent, while a forced close skips the held page and goes straight on.
    if (holdClose && !force) {
        QTRY_VERIFY(driver_.page()->actions().contains("requestClose"));
        QTest::qWait(30);
        QCOMPARE(client_->count("DoClose"), 0);
        driver_.allowClose();
    }
    QTRY_COMPARE(client_->count("DoClose"), 1);
    // With the client declining in DoClose, the browser stays alive and keeps its main frame until
    // its parent window is destroyed.
    if (keepOpen) {
        QTest::qWait(30);
        QCOMPARE(client_->count("OnBeforeClose"), 0);
        QVERIFY(browser->GetMainFrame());
        driver_.destroyParent();
    }
    QTRY_COMPARE(client_->count("OnBeforeClose"), 1);
    QCOMPARE(client_->names(), (QStringList{"DoClose", "OnBeforeClose"}));
    for (const auto& call : client_->calls())
        QVERIFY(call.onItsThread);
    // A closed browser has no main frame and can no longer be found by its id, even though this
    // test still holds a reference to it.
    QVERIFY(!browser->GetMainFrame());
    QVERIFY(!CefRuntime::browserById(browser->GetIdentifier()));
    // After the close, actions go nowhere and nothing more is reported.
    browser->GoBack();
    QTest::qWait(20);
    // Still the two calls from the close itself, so GoBack() on the closed browser added nothing.
    QCOMPARE(client_->calls().size(), 2);
}

// Shows that dropping a pending request counts as a refusal, so the page is not left waiting. The
// values start at -1 because the expected result is 0, which must come from a real answer.
void TestCefScripted::unansweredCallbacksCancel()
{
    auto file = std::make_shared<std::atomic<int>>(-1);
    driver_.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {}, [file](bool ok, const QStringList&) { *file = ok; });
    QTRY_VERIFY(client_->pendingFileDialog);
    // The client held this reference to the callback. Letting it go without an answer is what
    // produces the refusal.
    client_->pendingFileDialog = nullptr; // released without an answer
    QTRY_COMPARE(file->load(), 0);

    auto quota = std::make_shared<std::atomic<int>>(-1);
    driver_.quota(10, [quota](bool allow) { *quota = allow; });
    QTRY_VERIFY(client_->pendingQuota);
    client_->pendingQuota = nullptr;
    QTRY_COMPARE(quota->load(), 0);

    // A download the client does not answer during the callback is not accepted.
    QVERIFY(!driver_.download("http://page.test/f.zip", "f.zip").accepted);

    // An answer given twice counts once.
    auto twice = std::make_shared<std::atomic<int>>(0);
    // Counts answers instead of storing one, so the Cancel() after Continue() would show up as 2.
    driver_.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {}, [twice](bool, const QStringList&) { ++*twice; });
    QTRY_VERIFY(client_->pendingFileDialog);
    client_->pendingFileDialog->Continue(0, {});
    client_->pendingFileDialog->Cancel();
    client_->pendingFileDialog = nullptr;
    QTRY_COMPARE(twice->load(), 1);
    // Gives a late second answer time to arrive, as the count is already 1 when the first wait
    // ends.
    QTest::qWait(20);
    QCOMPARE(twice->load(), 1);
}

// Makes the client decline both dialogs, so the requests go to the installed dialog function. The
// answers are checked without waiting: both calls must have finished by the time they return,
// which also lets the lambdas refer to local variables.
void TestCefScripted::runtimeDialogWhenTheClientDeclines()
{
    client_->handleFileDialog = false;
    client_->handleJSDialog = false;
    QList<CefRuntimeDialog> shown;
    CefRuntime::setDialogFunction([&](const CefRuntimeDialog& d) {
        shown << d;
        CefRuntimeDialogAnswer a;
        a.accepted = true;
        a.paths = QStringList{"/tmp/chosen.png"};
        a.text = QStringLiteral("typed");
        return a;
    });
    QStringList paths;
    driver_.fileDialog(FILE_DIALOG_OPEN_MULTIPLE, {"image/*"}, [&](bool ok, const QStringList& p) {
        QVERIFY(ok);
        paths = p;
    });
    QString input;
    driver_.jsDialog(JSDIALOGTYPE_PROMPT, QStringLiteral("q"), [&](bool, const QString& t) { input = t; });
    QCOMPARE(shown.size(), 2);
    // The scripted request type decides the kind of dialog shown: several files to open for the
    // first, a text prompt for the second. The filters are passed on unchanged.
    QCOMPARE(shown[0].kind, CefRuntimeDialog::OpenFiles);
    QCOMPARE(shown[0].filters, QStringList{"image/*"});
    QCOMPARE(shown[1].kind, CefRuntimeDialog::Prompt);
    QCOMPARE(paths, QStringList{"/tmp/chosen.png"});
    QCOMPARE(input, QStringLiteral("typed"));
}

// Stores two cookies and lists them through visitors. The visits run on their own time, so a test
// waits for the number of cookies it expects and reads the collected names only after that.
void TestCefScripted::cookies()
{
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
    QVERIFY(manager);
    manager->SetSupportedSchemes({"http", "https"}, true, nullptr);
    CefCookie tgc;
    tgc.name = "IMTGC";
    tgc.value = "ticket";
    tgc.secure = 1;
    tgc.httponly = 1;
    QVERIFY(manager->SetCookie("https://ids.test/ids/login", tgc, nullptr));
    CefCookie plain;
    plain.name = "im_ids_r_me";
    plain.value = "me";
    QVERIFY(manager->SetCookie("https://ids.test/ids/login", plain, nullptr));
    QVERIFY(manager->SetCookie("https://ids.test/ids/login", plain, nullptr)); // replaces itself
    CefCookie nameless;
    // A cookie without a name and an address that cannot be parsed are both refused at once
    // through the return value.
    QVERIFY(!manager->SetCookie("https://ids.test/", nameless, nullptr));
    QVERIFY(!manager->SetCookie("not a url", plain, nullptr));

    CefRefPtr<CookieCatcher> all(new CookieCatcher);
    QVERIFY(manager->VisitAllCookies(all.get()));
    // Three cookies were accepted, but the repeated one replaced its earlier copy, so two remain.
    QTRY_COMPARE(all->visited(), 2);
    QCOMPARE(all->lastTotal, 2);
    QCOMPARE(all->names, (QStringList{"IMTGC", "im_ids_r_me"}));
    QCOMPARE(all->flags, (QStringList{"11", "00"}));

    // A script-visible listing for plain http leaves out secure and HTTP-only cookies.
    CefRefPtr<CookieCatcher> http(new CookieCatcher);
    // The first cookie is both secure and HTTP-only, so either property would exclude it here.
    // Only the plain one is left, and the total counts just the cookies that are shown.
    QVERIFY(manager->VisitUrlCookies("http://ids.test/ids/login", false, http.get()));
    QTRY_COMPARE(http->visited(), 1);
    QCOMPARE(http->lastTotal, 1);
    QCOMPARE(http->names, QStringList{"im_ids_r_me"});
    CefRefPtr<CookieCatcher> other(new CookieCatcher);
    // No cookie belongs to this host, so there is nothing to wait for. The result is checked at
    // the end of the test, when the later visits have passed.
    QVERIFY(manager->VisitUrlCookies("https://elsewhere.test/", true, other.get()));

    // A visitor that deletes empties the store.
    CefRefPtr<CookieCatcher> deleter(new CookieCatcher(true));
    QVERIFY(manager->VisitAllCookies(deleter.get()));
    // The deleting visitor is still shown both cookies: removing the first must not cut the visit
    // short or change the total.
    QTRY_COMPARE(deleter->visited(), 2);
    QCOMPARE(deleter->lastTotal, 2);
    // Cleared just before the last visit. The other catchers are still held by this function, so
    // only the destruction of `after` can set it again.
    CookieCatcher::finished = false;
    CefRefPtr<CookieCatcher> after(new CookieCatcher);
    QVERIFY(manager->VisitAllCookies(after.get()));
    // Gives up the test's own reference, so the catcher is destroyed as soon as the visit lets go
    // of it. The wait below relies on that.
    after = nullptr;
    QTRY_VERIFY(CookieCatcher::finished);
    QCOMPARE(other->lastTotal, -1);
}

// Registers a factory and fetches two addresses through it, one refused and one served. The return
// value of fetch() tells only whether the request was taken on; the outcome comes later through
// the callback.
void TestCefScripted::customSchemes()
{
    CefRefPtr<TestFactory> factory(new TestFactory);
    // Only schemes added during OnRegisterCustomSchemes can have a factory, so this name is turned
    // down while "qcef" is accepted.
    QVERIFY(!CefRegisterSchemeHandlerFactory("unregistered", "", factory.get()));
    QVERIFY(CefRegisterSchemeHandlerFactory("qcef", "", factory.get()));

    CefSchemes::Reply refused;
    bool refusedDone = false;
    QVERIFY(CefSchemes::fetch(QUrl("qcef://host/img.png"), "GET", [&](const CefSchemes::Reply& r) {
        refused = r;
        // Set after the reply has been copied, because the loop below waits for this flag and then
        // reads the reply.
        refusedDone = true;
    }));
    QTRY_VERIFY(refusedDone);
    QVERIFY(!refused.ok);
    // Read only after the reply has arrived, since the factory must have been called by then.
    QVERIFY(factory->onIo);

    CefSchemes::Reply served;
    bool servedDone = false;
    QVERIFY(CefSchemes::fetch(QUrl("qcef://served/a.txt"), "GET", [&](const CefSchemes::Reply& r) {
        served = r;
        servedDone = true;
    }));
    QTRY_VERIFY(servedDone);
    // The body and type must match what TestHandler supplies, so the reply has passed through its
    // headers and its reads.
    QVERIFY(served.ok);
    QCOMPARE(served.data, QByteArray("hello"));
    QCOMPARE(served.mimeType, QByteArray("text/plain"));
    // An http address is not handled by a custom scheme. fetch() reports that at once by returning
    // false, so the empty callback has nothing to check.
    QVERIFY(!CefSchemes::fetch(QUrl("http://page.test/"), "GET", [](const CefSchemes::Reply&) {}));
    QVERIFY(CefClearSchemeHandlerFactories());
}

QTEST_MAIN(TestCefScripted)
#include "tst_cefscripted.moc"
