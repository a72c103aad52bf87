/*
 * Starts one engine for the whole run, puts one shared browser into a native child window and lets
 * each test drive it. The recording client notes the callbacks; tests clear that record, trigger
 * an action, then poll until the expected entries appear and compare names, arguments and order.
 * The loopback server is the second witness: it shows which headers really left the engine. Tests
 * build on each other's state, since the shared browser stays on whatever page the last one
 * loaded. Tests that need a second browser create and close it themselves, because later checks
 * count the open browsers.
 */
#include <algorithm>

#include "CefLoopbackTrust.h"
#include "CefRecordingClient.h"
#include "LoopbackServer.h"

#include "browser/CefNativeWindow.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "include/cef_cookie.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

namespace {

class EngineApp : public CefApp
{
public:
    // Has run by the time CefInitialize returns: initTestCase looks for the renderer limit among
    // the engine's switches right after it.
    void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> line) override
    {
        line->AppendSwitch("disable-spell-checking");
        line->AppendSwitchWithValue("renderer-process-limit", "1");
    }
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override
    {
        registrar->AddCustomScheme("qcef", 0x51);
    }
    IMPLEMENT_REFCOUNTING(EngineApp);
};

// Keeps the order and the duplicates of what is left, so a callback expected twice, such as
// OnLoadingStateChange, still has to appear twice.
QStringList namesWithout(const QStringList& names, const QStringList& noise)
{
    QStringList kept;
    for (const QString& n : names)
        if (!noise.contains(n))
            kept << n;
    return kept;
}

// Colours pass through the window system's conversion; a step or two off is the same colour.
bool near(const QColor& a, const QColor& b)
{
    // Each channel is compared alone. For the band's red of 0x33 (51), 48 to 54 pass and 55 fails.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

// Real pages on Qt WebEngine under Xvfb: order and threads of the callbacks, popups refused,
// closing, and the cookie store reaching a real https server.
class TestCefEngine : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and cleanupTestCase last, with the other slots in the order they are
    // declared here, so moving a declaration changes the state a test starts from.
    void initTestCase();
    void cleanupTestCase();
    // Has to be the first test: it compares the full record since the browser was created, which
    // later tests clear.
    void pageCallbacksArriveOnTheUiThreadInOrder();
    void pageRendersInsideItsParent();
    void blankTargetGivesPopupOnlyOnAPressAndOpensNothing();
    void failedLoad();
    void answerWithoutContentLeavesThePage();
    void secureHttpOnlyCookieReachesTheServerOnly();
    void programCookieReachesAWindowMadeLater();
    void parentGoingAwayClosesTheBrowser();
    // Has to stay last: it closes the browser that the tests above share.
    void closeGivesDoCloseThenOnBeforeClose();

private:
    // Counts OnLoadingStateChange calls, not loads: one load gives two, "true" at its start and
    // "false" at its end.
    void waitForLoad(int loadsBefore);

    // Https, because the test of the secure cookie needs an origin that such a cookie is sent to.
    LoopbackServer server_{LoopbackServer::Https};
    QWidget* host_ = nullptr;
    // Belongs to the window container inside host_ once initTestCase has wrapped it, so it is not
    // deleted on its own.
    QWindow* parent_ = nullptr;
    CefRefPtr<CefRecordingClient> client_;
};

void TestCefEngine::initTestCase()
{
    // The user's presses reach the page late on a starved machine.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000));
    // The page puts what its script can read of the cookies into its title, so a test learns it
    // from OnTitleChange: no readable cookie gives exactly "cookies:".
    server_.route("GET", "^/page$", LoopbackServer::answer(200,
        "<html><head><title>x</title></head><body><script>document.title = 'cookies:' + document.cookie;</script></body></html>",
        {}, "text/html"));
    server_.route("GET", "^/nothing$", LoopbackServer::answer(204));
    QVERIFY(server_.start());
    QVERIFY(trustLoopbackServer(server_));

    CefSettings settings;
    settings.user_agent = "VembroIM (Windows; en-us)";
    settings.locale = "zh-CN";
    settings.background_color = 0xFFFFFFFF;
    QVERIFY(CefInitialize(CefMainArgs(), settings, new EngineApp, nullptr));
    QVERIFY(CefRuntime::engineSwitches().contains("--renderer-process-limit=1"));

    host_ = new QWidget;
    host_->resize(480, 360);
    parent_ = new QWindow;
    auto* layout = new QGridLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(QWidget::createWindowContainer(parent_, host_));
    host_->show();
    QVERIFY(QTest::qWaitForWindowExposed(host_));

    client_ = new CefRecordingClient;
    CefWindowInfo info;
    // The size differs from the parent's on purpose of no check here; pageRendersInsideItsParent
    // resizes the window before it looks at pixels.
    info.SetAsChild(parent_->winId(), CefRect(0, 0, 365, 510));
    CefBrowserSettings browserSettings;
    browserSettings.plugins = STATE_DISABLED;
    QVERIFY(CefBrowserHost::CreateBrowser(info, client_.get(), "qrc:/cefengine/index.html", browserSettings, nullptr, nullptr));
    // The tests take the browser from the client, so none may start before it has been handed
    // over.
    QTRY_COMPARE(client_->count("OnAfterCreated"), 1);
}

void TestCefEngine::cleanupTestCase()
{
    // The test's reference to the client goes before the engine shuts down; the host widget, and
    // parent_ with it, goes after.
    client_ = nullptr;
    CefShutdown();
    delete host_;
}

void TestCefEngine::waitForLoad(int loadsBefore)
{
    // With loadsBefore 0 this waits for two calls, with 2 for four. The size is checked first, so
    // last() is not asked of an empty list. The final "false" keeps a load that has only begun
    // from passing.
    QTRY_VERIFY_WITH_TIMEOUT(client_->callsNamed("OnLoadingStateChange").size() >= loadsBefore + 2
                                 && client_->callsNamed("OnLoadingStateChange").last().args.first() == "false",
                             TestWait::scaled(30000));
}

void TestCefEngine::pageCallbacksArriveOnTheUiThreadInOrder()
{
    waitForLoad(0);
    QTRY_COMPARE(client_->callsNamed("OnTitleChange").last().args, QStringList{"首页"});
    // These may come at varying points or more than once, so they are left out before the exact
    // order is compared.
    const QStringList noise{"OnLoadingProgressChange", "OnTitleChange", "OnAddressChange", "OnAutoResize"};
    QCOMPARE(namesWithout(client_->names(), noise),
             (QStringList{"OnAfterCreated", "OnBeforeBrowse", "OnLoadingStateChange", "OnLoadStart", "OnLoadEnd",
                          "OnLoadingStateChange"}));
    QCOMPARE(client_->callsNamed("OnBeforeBrowse").first().args.first(), QStringLiteral("qrc:/cefengine/index.html"));
    // The first argument is the status: 0 for a qrc page, which has no HTTP answer, against 200
    // from the server and -1 for a failed load in the tests below.
    QCOMPARE(client_->callsNamed("OnLoadEnd").first().args, (QStringList{"0", "qrc:/cefengine/index.html"}));
    QCOMPARE(client_->callsNamed("OnLoadingProgressChange").last().args, QStringList{"1"});
    for (const auto& call : client_->calls())
        QVERIFY2(call.onItsThread, qPrintable(call.name));
}

void TestCefEngine::pageRendersInsideItsParent()
{
    CefRefPtr<CefBrowser> browser = client_->browser();
    QVERIFY(browser);
    const CefWindowHandle window = browser->GetHost()->GetWindowHandle();
    // Looks the window up from the parent's side, which shows that it really is a child and not
    // merely that a handle exists.
    QCOMPARE(CefNativeWindow::findChildWindow(parent_->winId(), "CefBrowserWindow"), window);
    QVERIFY(CefNativeWindow::moveWindow(window, 0, 0, parent_->width(), parent_->height(), true));

    // The page's blue band shows at the top of the host window, white below it.
    QImage shot;
    const QColor band(0x33, 0x66, 0xcc);
    // The comma expression takes a new picture on each try and then tests it, since the page may
    // be drawn late. The picture that passed stays in shot for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((shot = QGuiApplication::primaryScreen()->grabWindow(host_->winId()).toImage(),
                              near(shot.pixelColor(300, 100), band)),
                             TestWait::scaled(20000));
    QVERIFY(near(shot.pixelColor(30, 300), Qt::white));
    QDir().mkpath("/tmp/shots-41");
    QVERIFY(shot.save("/tmp/shots-41/engine.png"));
}

void TestCefEngine::blankTargetGivesPopupOnlyOnAPressAndOpensNothing()
{
    const int windowsBefore = QGuiApplication::topLevelWindows().size();
    client_->clear();
    // A script's click is no press of the user's: it asks for no window. The page then says
    // where its link is.
    client_->browser()->GetMainFrame()->ExecuteJavaScript(
        "var link = document.getElementById('blank'); link.click(); var r = link.getBoundingClientRect();"
        "document.title = Math.round(r.left + 5) + ',' + Math.round(r.top + r.height / 2);",
        "", 0);
    // The record was cleared above, and the comma tells the script's title from others. A link at
    // left 20, top 100 and height 18 gives "25,109": five pixels in, halfway down.
    QTRY_VERIFY_WITH_TIMEOUT(!client_->callsNamed("OnTitleChange").isEmpty()
                                 && client_->callsNamed("OnTitleChange").last().args.first().contains(','),
                             TestWait::scaled(20000));
    const QStringList at = client_->callsNamed("OnTitleChange").last().args.first().split(',');
    // The script clicks before it sets the title, so the click is already made when this is
    // checked. A popup call arriving later would still spoil the count of exactly one below.
    QCOMPARE(client_->count("OnBeforePopup"), 0);
    QWebEngineView* engine = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(widget))
            engine = view;
    QVERIFY(engine && engine->focusProxy());
    // The engine's view takes its input through the focus proxy, so the press goes to that widget,
    // at the point the page named.
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(at.at(0).toInt(), at.at(1).toInt()));
    QTRY_COMPARE_WITH_TIMEOUT(client_->count("OnBeforePopup"), 1, TestWait::scaled(20000));
    QCOMPARE(client_->callsNamed("OnBeforePopup").first().args.first(), QStringLiteral("qrc:/cefengine/popup.html"));
    QVERIFY(client_->callsNamed("OnBeforePopup").first().onItsThread);
    // Leaves time for a window or a second popup call to turn up before the checks that there is
    // none.
    QTest::qWait(200);
    QCOMPARE(CefRuntime::browsers().size(), 1);
    QCOMPARE(QGuiApplication::topLevelWindows().size(), windowsBefore);
    QCOMPARE(client_->count("OnBeforePopup"), 1);
    QCOMPARE(client_->count("OnLoadStart"), 0); // the page itself stays where it is
}

void TestCefEngine::failedLoad()
{
    LoopbackRefusedPort refused;
    QVERIFY(refused.isValid());
    // Cleared before the load starts, so that waitForLoad(0) counts this load's calls alone.
    client_->clear();
    client_->browser()->GetMainFrame()->LoadURL(refused.url().toString().toStdString());
    waitForLoad(0);
    // A refused connection gives both callbacks, once each: OnLoadError with the error code, and
    // OnLoadEnd with -1 in place of a status.
    QCOMPARE(client_->callsNamed("OnLoadError").size(), 1);
    QCOMPARE(client_->callsNamed("OnLoadError").first().args.first(), QStringLiteral("-2"));
    QCOMPARE(client_->callsNamed("OnLoadEnd").size(), 1);
    QCOMPARE(client_->callsNamed("OnLoadEnd").first().args.first(), QStringLiteral("-1"));
}

// The page stays where it is: the load ends as stopped, not as failed.
void TestCefEngine::answerWithoutContentLeavesThePage()
{
    client_->clear();
    client_->browser()->GetMainFrame()->LoadURL(server_.url("/page").toString().toStdString());
    waitForLoad(0);
    // Taken after the first load has ended, normally 2, so the next wait needs two more calls and
    // cannot be met by the first load's.
    const int loads = client_->callsNamed("OnLoadingStateChange").size();
    const std::string page = client_->browser()->GetMainFrame()->GetURL().ToString();
    client_->browser()->GetMainFrame()->LoadURL(server_.url("/nothing").toString().toStdString());
    waitForLoad(loads);
    // The record covers both loads, so the single error also says that the first page loaded
    // without one.
    QCOMPARE(client_->callsNamed("OnLoadError").size(), 1);
    QCOMPARE(client_->callsNamed("OnLoadError").first().args.first(), QString::number(ERR_ABORTED));
    QCOMPARE(client_->callsNamed("OnLoadEnd").size(), 1); // the first page's
    QCOMPARE(client_->browser()->GetMainFrame()->GetURL().ToString(), page);
}

void TestCefEngine::secureHttpOnlyCookieReachesTheServerOnly()
{
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
    CefCookie cookie;
    cookie.name = "IMTGC";
    cookie.value = "ticket-41";
    cookie.secure = 1;
    // Hides the cookie from document.cookie while it still travels in requests; the test checks
    // both halves, by the title and by the server's record.
    cookie.httponly = 1;
    const QString page = server_.url("/page").toString();
    QVERIFY(manager->SetCookie(page.toStdString(), cookie, nullptr));
    client_->clear();
    client_->browser()->GetMainFrame()->LoadURL(page.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(!client_->callsNamed("OnTitleChange").isEmpty()
                                 && client_->callsNamed("OnTitleChange").last().args.first().startsWith("cookies:"),
                             TestWait::scaled(30000));
    QCOMPARE(client_->callsNamed("OnTitleChange").last().args.first(), QStringLiteral("cookies:"));
    waitForLoad(0);
    QCOMPARE(client_->callsNamed("OnLoadEnd").last().args.first(), QStringLiteral("200"));
    // The server still holds requests for the same path from the test before, made without this
    // cookie, so one match is enough.
    bool sent = false;
    for (const LoopbackRequest& request : server_.requests())
        if (request.path == "/page")
            sent = sent || request.header("cookie").contains("IMTGC=ticket-41");
    QVERIFY(sent);
    // Comes after the check of sent, which proves the list is not empty. Only the start is
    // compared, so the engine may add to the configured agent.
    QVERIFY(server_.requests().first().header("user-agent").startsWith("VembroIM (Windows; en-us)"));
}

// A window made after the program set a cookie keeps its pages from outside in a profile of its
// own, made with it: the cookie reaches them there too.
void TestCefEngine::programCookieReachesAWindowMadeLater()
{
    CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
    CefCookie cookie;
    cookie.name = "LATER";
    cookie.value = "set-before-7";
    const QString page = server_.url("/page").toString();
    // Set before the browser is created: that order is what this test is about.
    QVERIFY(manager->SetCookie(page.toStdString(), cookie, nullptr));
    // Drops the earlier requests, so a match can only come from a load made after this point.
    server_.clearRequests();
    CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
    CefWindowInfo info;
    QVERIFY(CefBrowserHost::CreateBrowser(info, client.get(), page.toStdString(), CefBrowserSettings(), nullptr, nullptr));
    const auto sent = [this]() {
        const QList<LoopbackRequest> requests = server_.requests();
        return std::any_of(requests.begin(), requests.end(), [](const LoopbackRequest& r) {
            return r.path == "/page" && r.header("cookie").contains("LATER=set-before-7");
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(), TestWait::scaled(30000));
    QTRY_COMPARE_WITH_TIMEOUT(client->count("OnAfterCreated"), 1, TestWait::scaled(20000));
    client->browser()->GetHost()->CloseBrowser(true);
    // Waits for the close to finish, because the next test expects to find just the shared browser
    // besides its own.
    QTRY_COMPARE_WITH_TIMEOUT(client->count("OnBeforeClose"), 1, TestWait::scaled(20000));
}

// The page's window leaves its parent before the parent's native window goes: the window system
// would take it down with the parent while the page still draws into it.
void TestCefEngine::parentGoingAwayClosesTheBrowser()
{
    auto* parent = new QWindow;
    auto* container = QWidget::createWindowContainer(parent, host_);
    container->show();
    CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
    CefWindowInfo info;
    info.SetAsChild(parent->winId(), CefRect(0, 0, 200, 100));
    QVERIFY(CefBrowserHost::CreateBrowser(info, client.get(), "qrc:/cefengine/index.html", CefBrowserSettings(),
                                          nullptr, nullptr));
    QTRY_COMPARE(client->count("OnAfterCreated"), 1);
    const CefWindowHandle window = client->browser()->GetHost()->GetWindowHandle();
    // A search that finds no child gives 0, so without this check the comparison below could pass
    // with 0 on both sides.
    QVERIFY(window);
    QCOMPARE(CefNativeWindow::findChildWindow(parent->winId(), "CefBrowserWindow"), window);

    delete container; // takes the parent window with it
    QTRY_COMPARE_WITH_TIMEOUT(client->count("OnBeforeClose"), 1, TestWait::scaled(20000));
    // The one left is the shared browser, which must outlive its neighbour's parent.
    QCOMPARE(CefRuntime::browsers().size(), 1);
}

void TestCefEngine::closeGivesDoCloseThenOnBeforeClose()
{
    CefRefPtr<CefBrowser> browser = client_->browser();
    // Starts an empty record, so what is read below begins with the close.
    client_->clear();
    // The argument false asks for a close without force, the way that goes through DoClose.
    browser->GetHost()->CloseBrowser(false);
    QTRY_COMPARE_WITH_TIMEOUT(client_->count("OnBeforeClose"), 1, TestWait::scaled(20000));
    // A late callback of the last load may still come in between; only the close order counts.
    QStringList closing = client_->names();
    // Filters without reordering: OnLoadEnd, DoClose, OnBeforeClose becomes DoClose,
    // OnBeforeClose, while a repeated DoClose would stay and fail the comparison.
    closing.erase(std::remove_if(closing.begin(), closing.end(),
                                 [](const QString& name) { return name != "DoClose" && name != "OnBeforeClose"; }),
                  closing.end());
    QCOMPARE(closing, (QStringList{"DoClose", "OnBeforeClose"}));
    QVERIFY(client_->callsNamed("OnBeforeClose").first().onItsThread);
    QCOMPARE(CefNativeWindow::findChildWindow(parent_->winId(), "CefBrowserWindow"), CefWindowHandle(0));
    // Empty only if the browsers made by the earlier tests have gone as well.
    QVERIFY(CefRuntime::browsers().isEmpty());
}

int main(int argc, char** argv)
{
    // Qt reads this attribute when the application object is made, so it has to be set before the
    // next line.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Made after the application and destroyed before it, so the server and the client reference
    // it holds live within the application's lifetime.
    TestCefEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefengine.moc"
