#include "DesktopRecorder.h"
#include "EmbeddedWindows.h"
#include "EngineViews.h"
#include "LoopbackServer.h"
#include "TempHome.h"
#include "TestWait.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefNativeWindow.h"
#include "browser/CefPageBridge.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefViewBrowserHandler.h"
#include "qcef/QMailCefView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QDir>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtTest>

namespace {

// A page with one big link at the top left and a frame of the same origin below it.
const char kHostPage[] =
    "<!DOCTYPE html><html><head><title>host</title></head><body style='margin:0'>"
    "<a id='go' href='#' style='display:block;width:300px;height:120px;background:#36c'>go</a>"
    "<iframe id='sub' src='sub.html' style='display:block;border:0;width:300px;height:120px'></iframe>"
    "</body></html>";
const char kSubPage[] =
    "<!DOCTYPE html><html><head><title>sub</title></head><body style='margin:0'>"
    "<a id='go' href='#' style='display:block;width:300px;height:120px;background:#c63'>go</a></body></html>";
const char kOtherPage[] = "<!DOCTYPE html><html><head><title>other</title></head><body>other</body></html>";
// A page that asks for 30 windows by itself once it has loaded, and for ?n= windows when its
// button at the top left is pressed.
const char kOpenerPage[] =
    "<!DOCTYPE html><html><head><title>opener</title></head><body style='margin:0'>"
    "<button id='open' style='display:block;width:300px;height:120px'>open</button><script>"
    "var n = Number(new URLSearchParams(location.search).get('n'));"
    "function openAll(kind, count) { for (var i = 0; i < count; ++i) window.open('/other.html?' + kind + '=' + i); }"
    "document.getElementById('open').onclick = function () { openAll('pressed', n); document.title = 'pressed'; };"
    "setTimeout(function () { openAll('scripted', 30); document.title = 'scripted'; }, 0);"
    "</script></body></html>";

// A pad of the main document at the top left, and below it a frame of another origin that
// asks for a mail link every 100 ms. A press on the pad lets the main document ask for its own
// mail link once the frame has asked 10 more times.
const char kPressHostPage[] =
    "<!DOCTYPE html><html><head><title>press host</title></head><body style='margin:0'>"
    "<div id='pad' style='width:300px;height:120px;background:#36c'></div>"
    "<iframe id='other' style='display:block;border:0;width:300px;height:120px'></iframe><script>"
    "document.getElementById('other').src = location.protocol + '//localhost:' + location.port + '/press-frame.html';"
    "var tries = 0, from = -1;"
    "window.addEventListener('message', function (e) { tries = Number(e.data); });"
    "function askOnce() { if (tries < from + 10) { setTimeout(askOnce, 50); return; }"
    " var a = document.createElement('a'); a.href = 'mailto:main@mail.test'; document.body.appendChild(a);"
    " a.click(); document.title = 'main asked'; }"
    "document.getElementById('pad').onmousedown = function () { from = tries; document.title = 'pressed'; askOnce(); };"
    "</script></body></html>";
const char kPressFramePage[] =
    "<!DOCTYPE html><html><head><title>frame</title></head><body><script>"
    "var n = 0; setInterval(function () { var a = document.createElement('a');"
    " a.href = 'mailto:frame' + n + '@mail.test'; document.body.appendChild(a); a.click(); a.remove();"
    " parent.postMessage(String(++n), '*'); }, 100);"
    "</script></body></html>";

// Two frames: one of the page's own origin at the top left with a pad, and below it one of
// another origin that, once the pad is pressed, asks for a mail link every 100 ms (30 times),
// by a link's click or by setting its own address (?how=location). A press on the pad lets the
// pad's frame ask for its own mail link once the other has asked 5 more times; the page names
// itself once both frames are there, and again once both have asked all they ask.
const char kFramesHostPage[] =
    "<!DOCTYPE html><html><head><title>frames host</title></head><body style='margin:0'>"
    "<iframe id='own' src='/pad-frame.html' style='display:block;border:0;width:300px;height:120px'></iframe>"
    "<iframe id='other' style='display:block;border:0;width:300px;height:120px'></iframe><script>"
    "document.getElementById('other').src = location.protocol + '//localhost:' + location.port"
    " + '/asking-frame.html' + location.search;"
    "var ready = 0, padAsked = false, otherDone = false; window.addEventListener('message', function (e) {"
    " if (e.data === 'ready') { if (++ready === 2) document.title = 'frames ready'; return; }"
    " if (e.data === 'pad asked') padAsked = true; else if (e.data === '30') otherDone = true;"
    " if (padAsked) document.title = otherDone ? 'all asked' : 'pad asked';"
    " if (e.data === 'pad asked') return;"
    " var own = document.getElementById('own').contentWindow;"
    " (e.source === own ? document.getElementById('other').contentWindow : own).postMessage(e.data, '*'); });"
    "</script></body></html>";
const char kPadFramePage[] =
    "<!DOCTYPE html><html><head><title>pad</title></head><body style='margin:0'>"
    "<div id='pad' style='width:300px;height:120px;background:#36c'></div><script>"
    "var tries = 0, from = -1;"
    "window.addEventListener('message', function (e) { tries = Number(e.data); });"
    "function askOnce() { if (tries < from + 5) { setTimeout(askOnce, 50); return; }"
    " var a = document.createElement('a'); a.href = 'mailto:pad@mail.test'; document.body.appendChild(a);"
    " a.click(); parent.postMessage('pad asked', '*'); }"
    "document.getElementById('pad').onmousedown = function () { from = tries; parent.postMessage('pressed', '*'); askOnce(); };"
    "parent.postMessage('ready', '*');"
    "</script></body></html>";
const char kAskingFramePage[] =
    "<!DOCTYPE html><html><head><title>asking</title></head><body><script>"
    "var n = 0, byAddress = new URLSearchParams(location.search).get('how') === 'location';"
    "window.addEventListener('message', function () {"
    " var asking = setInterval(function () { if (n >= 30) { clearInterval(asking); return; }"
    " var to = 'mailto:frame' + n + '@mail.test';"
    " if (byAddress) { location.href = to; } else { var a = document.createElement('a'); a.href = to;"
    " document.body.appendChild(a); a.click(); a.remove(); }"
    " parent.postMessage(String(++n), '*'); }, 100); }, {once: true});"
    "parent.postMessage('ready', '*');"
    "</script></body></html>";

// A page that asks for ?n= mail links at once, from its main document or (?from=frame) from a
// frame of another origin, and names itself with how many of its clicks were cancelled.
const char kMailFloodPage[] =
    "<!DOCTYPE html><html><head><title>flood host</title></head><body><script>"
    "var q = new URLSearchParams(location.search), n = Number(q.get('n'));"
    "function flood() { var dropped = 0; for (var i = 0; i < n; ++i) { var a = document.createElement('a');"
    " a.href = 'mailto:flood' + i + '@mail.test'; document.body.appendChild(a);"
    " a.addEventListener('click', function (e) { if (e.defaultPrevented) ++dropped; }); a.click(); a.remove(); }"
    " return 'flooded ' + dropped; }"
    "if (q.get('from') === 'frame') {"
    " window.addEventListener('message', function (e) { document.title = e.data; });"
    " var f = document.createElement('iframe');"
    " f.src = location.protocol + '//localhost:' + location.port + '/flood-host.html?n=' + n;"
    " document.body.appendChild(f);"
    "} else if (parent !== window) { parent.postMessage(flood(), '*'); } else { document.title = flood(); }"
    "</script></body></html>";

// The engine's view that shows this address.
QWebEngineView* engineViewShowing(const QUrl& url)
{
    for (QWebEngineView* view : engineViews())
        if (view->page() && view->page()->url() == url)
            return view;
    return nullptr;
}

// A press of the user's on the big link at the top left of the host page.
void pressTheLink(const QUrl& page)
{
    QWebEngineView* engine = engineViewShowing(page);
    QVERIFY(engine && engine->focusProxy());
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(60, 60));
}

// Shows an in-app browser; its mail view, or null if it did not show.
QMailCefView* showInAppBrowser(KvMailInnerBrowner& inner)
{
    inner.resize(640, 480);
    inner.show();
    if (!QTest::qWaitForWindowExposed(&inner))
        return nullptr;
    return inner.findChild<QMailCefView*>(QStringLiteral("webEngineView"));
}

// The open browser in this view's window: on a loaded machine the runtime's newest can be
// another view's, or one still closing.
CefRefPtr<CefBrowser> browserOf(const QCefView* view)
{
    const CefWindowHandle window = CefNativeWindow::findChildWindow(view->getCefWinId(), "CefBrowserWindow");
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        if (window && !browser->isClosed() && browser->GetWindowHandle() == window)
            return CefRefPtr<CefBrowser>(browser);
    }
    return nullptr;
}

// Shows an in-app browser with this page; its mail view once the page has the title, or null.
QMailCefView* showInAppPage(KvMailInnerBrowner& inner, const QUrl& page, const QString& title)
{
    QMailCefView* mailView = showInAppBrowser(inner);
    if (!mailView)
        return nullptr;
    inner.load(page);
    if (!QTest::qWaitFor([&]() { return mailView->title() == title; }, TestWait::bound(10000)))
        return nullptr;
    return mailView;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

} // namespace

// Navigations on the real engine, with the real VembroIMWeb beside the test: the policy runs
// for every frame, and links to desktop schemes reach it however a main frame starts them (a
// sub-frame's only on a click). What a local page the program does not trust may do is
// tst_cefenginelocalpages.
class TestCefEngineNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void navigationPolicy_data();
    void navigationPolicy();
    void pageCallsOnlyFromTrustedPages_data();
    void pageCallsOnlyFromTrustedPages();
    void scriptsOfAnotherViewCallOnlyTheirDocumentsView_data();
    void scriptsOfAnotherViewCallOnlyTheirDocumentsView();
    void reportedLinksReachTheOwner_data();
    void reportedLinksReachTheOwner();
    void onlyARealPressOpensTheDesktop();
    void aPressStaysWithItsDocument();
    void aPressInTheMainDocumentIsNoSubFramesOwn();
    void aPressInAFrameIsNoOtherFramesOwn_data();
    void aPressInAFrameIsNoOtherFramesOwn();
    void refusedLinksDoNotHoldTheNextPage_data();
    void refusedLinksDoNotHoldTheNextPage();
    void onlyARealPressOpensAWindow_data();
    void onlyARealPressOpensAWindow();

private:
    void open(const QString& page, QString* opened);
    QString runForTitle(const QString& script);
    CefRefPtr<CefBrowser> browser() const;

    TempHome home_;
    CUserConfigCache user_;
    CGlobalData context_;
    QTemporaryDir pages_; // outside every folder the program trusts
    QTemporaryDir trustedPages_; // a folder the program trusts
    LoopbackServer server_;
    QCefChatView* view_ = nullptr;
};

void TestCefEngineNavigation::initTestCase()
{
    // The user's presses reach the page late on a starved machine.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000));
    QCefQuery::registerType();
    QVERIFY(home_.isValid());
    user_.m_strUserDataDir = home_.filePath(QStringLiteral("u1"));
    context_.setUserConfigCache(&user_);
    CommonFun::setGlobalData(&context_);
    QVERIFY(pages_.isValid());
    server_.route("GET", "^/host.html$", LoopbackServer::answer(200, kHostPage, {}, "text/html"));
    server_.route("GET", "^/sub.html$", LoopbackServer::answer(200, kSubPage, {}, "text/html"));
    server_.route("GET", "^/other.html$", LoopbackServer::answer(200, kOtherPage, {}, "text/html"));
    server_.route("GET", "^/opener.html$", LoopbackServer::answer(200, kOpenerPage, {}, "text/html"));
    server_.route("GET", "^/press-host.html$", LoopbackServer::answer(200, kPressHostPage, {}, "text/html"));
    server_.route("GET", "^/press-frame.html$", LoopbackServer::answer(200, kPressFramePage, {}, "text/html"));
    server_.route("GET", "^/flood-host.html", LoopbackServer::answer(200, kMailFloodPage, {}, "text/html"));
    server_.route("GET", "^/frames-host.html", LoopbackServer::answer(200, kFramesHostPage, {}, "text/html"));
    server_.route("GET", "^/pad-frame.html$", LoopbackServer::answer(200, kPadFramePage, {}, "text/html"));
    server_.route("GET", "^/asking-frame.html", LoopbackServer::answer(200, kAskingFramePage, {}, "text/html"));
    // A foreign page that carries the chat page's marker and calls its bridge if it has one.
    server_.route("GET", "^/index/index.html$",
                  LoopbackServer::answer(200,
                                         "<!DOCTYPE html><html><head><title>foreign</title></head><body><script>"
                                         "try { messageObject.slot_showImage('x', 'y'); document.title = 'called'; }"
                                         " catch (e) { document.title = 'no bridge'; }</script></body></html>",
                                         {}, "text/html"));
    server_.setFallback(LoopbackServer::answer(200, "ok", {}, "text/plain"));
    QVERIFY(server_.start());
    writeFile(pages_.filePath("other.html"), kOtherPage);
    QVERIFY(trustedPages_.isValid());
    QCefViewBrowserHandler::addTrustedPageFolder(trustedPages_.path());
    writeFile(trustedPages_.filePath("host.html"), kHostPage);
    writeFile(trustedPages_.filePath("sub.html"), kSubPage);
    writeFile(trustedPages_.filePath("other.html"), kOtherPage);
    // The chat page of the program, that its view gives its objects to.
    QVERIFY(QDir(trustedPages_.path()).mkpath("index"));
    writeFile(trustedPages_.filePath("index/index.html"),
              "<!DOCTYPE html><html><head><title>bridged</title></head><body><script>"
              "try { messageObject.slot_showImage('p', 'm'); document.title = 'called'; }"
              " catch (e) { document.title = 'no bridge'; }</script></body></html>");

    view_ = new QCefChatView;
    view_->resize(480, 360);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_));
}

void TestCefEngineNavigation::cleanupTestCase()
{
    delete view_;
    CefShutdown();
    CommonFun::setGlobalData(nullptr);
}

// The chat view's own browser: the runtime's newest can be an in-app browser still closing.
CefRefPtr<CefBrowser> TestCefEngineNavigation::browser() const
{
    return view_ ? browserOf(view_) : nullptr;
}

void TestCefEngineNavigation::open(const QString& page, QString* opened)
{
    // A new address each time, so the wait is for the new document and not the last one.
    static int serial = 0;
    const QString url = page + QStringLiteral("?n=%1").arg(++serial);
    *opened = url;
    if (view_->isbrowserStartInit())
        view_->navigateToUrl(url);
    else
        view_->loadUrl(false, url);
    QTRY_VERIFY_WITH_TIMEOUT(browser() && QString::fromStdString(browser()->GetMainFrame()->GetURL().ToString()) == url,
                             120000);
    QTRY_COMPARE_WITH_TIMEOUT(runForTitle("document.title = 'frame:' + frames[0].document.title"),
                              QStringLiteral("frame:sub"), 30000);
}

// The page reports through its title; the view hears every title change.
QString TestCefEngineNavigation::runForTitle(const QString& script)
{
    browser()->GetMainFrame()->ExecuteJavaScript(script.toStdString(), "", 0);
    QTest::qWait(50);
    return view_->title();
}

void TestCefEngineNavigation::navigationPolicy_data()
{
    QTest::addColumn<QString>("host");   // "http", or "file": a local page the program trusts
    QTest::addColumn<QString>("frame");  // "main" or "sub"
    QTest::addColumn<QString>("how");    // "click" (a user gesture), "script" or "program"
    QTest::addColumn<QString>("target"); // "@other" is the host's other.html, "@file" an untrusted local file
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("reported");

    QTest::newRow("mailto, clicked") << "http" << "main" << "click" << "mailto:a@mail.test" << false << true;
    // A link for the desktop goes out only on the user's own press.
    QTest::newRow("mailto, by script") << "http" << "main" << "script" << "mailto:a@mail.test" << false << false;
    QTest::newRow("tel, by script") << "http" << "main" << "script" << "tel:+8613800000000" << false << false;
    QTest::newRow("unknown scheme, by script") << "http" << "main" << "script" << "vembro-unknown:x" << false << false;
    QTest::newRow("qcef, clicked") << "http" << "main" << "click" << "qcef://res/open?id=7" << false << true;
    QTest::newRow("qcef, by script") << "http" << "main" << "script" << "qcef://res/open?id=8" << false << true;
    QTest::newRow("about, by script") << "http" << "main" << "script" << "about:blank" << true << false;
    QTest::newRow("http, clicked") << "http" << "main" << "click" << "@other" << true << false;
    QTest::newRow("file, clicked") << "file" << "main" << "click" << "@other" << false << false;
    QTest::newRow("file, by the program") << "http" << "main" << "program" << "@file" << true << false;
    QTest::newRow("sub-frame mailto, clicked") << "http" << "sub" << "click" << "mailto:b@mail.test" << false << true;
    // A sub-frame hands a desktop link out only on a click.
    QTest::newRow("sub-frame tel, by script") << "http" << "sub" << "script" << "tel:+8613900000000" << false << false;
    QTest::newRow("sub-frame mailto, by script") << "http" << "sub" << "script" << "mailto:c@mail.test" << false << false;
    QTest::newRow("sub-frame qcef, clicked") << "http" << "sub" << "click" << "qcef://res/sub?id=9" << false << true;
    QTest::newRow("sub-frame http, clicked") << "http" << "sub" << "click" << "@other" << true << false;
    QTest::newRow("sub-frame file, clicked") << "file" << "sub" << "click" << "@other" << false << false;
    QTest::newRow("sub-frame file, by script") << "file" << "sub" << "script" << "@other" << true << false;
    // A trusted page never holds an untrusted local document, whoever asks.
    QTest::newRow("sub-frame untrusted file, by script") << "file" << "sub" << "script" << "@file" << false << false;
}

void TestCefEngineNavigation::navigationPolicy()
{
    QFETCH(QString, host);
    QFETCH(QString, frame);
    QFETCH(QString, how);
    QFETCH(QString, target);
    QFETCH(bool, loads);
    QFETCH(bool, reported);
    const bool file = host == QLatin1String("file");
    const QString hostUrl = file ? QUrl::fromLocalFile(trustedPages_.filePath("host.html")).toString()
                                 : server_.url("/host.html").toString();
    if (target == QLatin1String("@other"))
        target = file ? QUrl::fromLocalFile(trustedPages_.filePath("other.html")).toString()
                      : server_.url("/other.html").toString();
    else if (target == QLatin1String("@file"))
        target = QUrl::fromLocalFile(pages_.filePath("other.html")).toString();
    const bool sub = frame == QLatin1String("sub");

    DesktopRecorder desktop;
    QString opened;
    open(hostUrl, &opened);
    if (QTest::currentTestFailed())
        return;
    QSignalSpy clicked(view_, &QCefView::linkClicked);
    const QString where = sub ? QStringLiteral("frames[0].document") : QStringLiteral("document");
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{target}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    if (how == QLatin1String("click")) {
        browser()->GetMainFrame()->ExecuteJavaScript(
            QStringLiteral("%1.getElementById('go').href = %2; document.title = 'armed';").arg(where, quoted).toStdString(),
            "", 0);
        QTRY_COMPARE_WITH_TIMEOUT(view_->title(), QStringLiteral("armed"), 10000);
        QWebEngineView* engine = engineView();
        QVERIFY(engine && engine->focusProxy());
        QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(60, sub ? 180 : 60));
    } else if (how == QLatin1String("script")) {
        browser()->GetMainFrame()->ExecuteJavaScript(
            QStringLiteral("%1.location.href = %2;")
                .arg(sub ? QStringLiteral("frames[0]") : QStringLiteral("window"), quoted)
                .toStdString(),
            "", 0);
    } else {
        browser()->GetMainFrame()->LoadURL(target.toStdString());
    }

    if (reported) {
        QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 20000);
        QCOMPARE(clicked.first().first().toUrl(), QUrl(target));
    }
    if (loads && !sub) {
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(browser()->GetMainFrame()->GetURL().ToString()), target, 20000);
    } else if (loads) {
        QTRY_COMPARE_WITH_TIMEOUT(runForTitle("document.title = 'frame:' + frames[0].document.title"),
                                  QStringLiteral("frame:other"), 20000);
    } else {
        // Nothing may replace the page or its frame: not the target, not a blocked blank.
        QTest::qWait(1500);
        QCOMPARE(QString::fromStdString(browser()->GetMainFrame()->GetURL().ToString()), opened);
        // A title of its own, so the answer read is this script's.
        QTRY_COMPARE_WITH_TIMEOUT(runForTitle("document.title = 'still:' + frames[0].document.title"),
                                  QStringLiteral("still:sub"), TestWait::bound(2000));
    }
    QCOMPARE(clicked.count(), reported ? 1 : 0);
    QCOMPARE(desktop.opened, QStringList());
}

void TestCefEngineNavigation::pageCallsOnlyFromTrustedPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("heard");
    QTest::newRow("the program's own page") << "qrc:/productviews/index/index.html" << true;
    QTest::newRow("foreign page with the marker") << "@foreign" << false;
}

void TestCefEngineNavigation::pageCallsOnlyFromTrustedPages()
{
    QFETCH(QString, url);
    QFETCH(bool, heard);
    if (url == QLatin1String("@foreign"))
        url = server_.url("/index/index.html").toString();
    QCefChatView chat;
    chat.resize(480, 360);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QSignalSpy shown(&chat, QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage));
    chat.loadUrl(false, url);
    if (heard) {
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);
        QCOMPARE(shown.first(), (QList<QVariant>{"p", "m"}));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(chat.title() == QLatin1String("called") || chat.title() == QLatin1String("no bridge"),
                                 120000);
        QTest::qWait(1500);
        QCOMPARE(shown.count(), 0);
    }
}

// The engine can run one page's document-creation scripts in another page's documents (it keys
// them by a render-side view that a later page may reuse). A document then still reaches only
// its own view, whichever scripts ran.
void TestCefEngineNavigation::scriptsOfAnotherViewCallOnlyTheirDocumentsView_data()
{
    QTest::addColumn<bool>("ownScriptsToo");
    QTest::addColumn<QString>("title");
    QTest::newRow("only the other view's scripts") << false << "no bridge";
    QTest::newRow("the other view's scripts first") << true << "called";
}

void TestCefEngineNavigation::scriptsOfAnotherViewCallOnlyTheirDocumentsView()
{
    QFETCH(bool, ownScriptsToo);
    QFETCH(QString, title);
    const QString page = QUrl::fromLocalFile(trustedPages_.filePath("index/index.html")).toString();
    const QSet<QWebEngineView*> known = engineViews();
    QCefChatView first;
    first.resize(480, 360);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QSignalSpy firstShown(&first, QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage));
    first.loadUrl(false, page);
    QTRY_COMPARE_WITH_TIMEOUT(first.title(), QStringLiteral("called"), 120000);
    QTRY_COMPARE_WITH_TIMEOUT(firstShown.count(), 1, 30000);
    const QSet<QWebEngineView*> afterFirst = engineViews();
    QCOMPARE((afterFirst - known).size(), 1);
    QWebEngineView* firstEngine = *(afterFirst - known).begin();

    QCefChatView second;
    second.resize(480, 360);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QSignalSpy secondShown(&second, QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage));
    second.loadUrl(false, QStringLiteral("about:blank"));
    QTRY_COMPARE_WITH_TIMEOUT((engineViews() - afterFirst).size(), 1, 120000);
    QWebEngineView* secondEngine = *(engineViews() - afterFirst).begin();
    QTRY_VERIFY_WITH_TIMEOUT(second.isbrowserStartInit(), 120000);
    QWebEngineScriptCollection& scripts = secondEngine->page()->scripts();
    const QList<QWebEngineScript> own = scripts.toList();
    scripts.clear();
    for (const QWebEngineScript& script : firstEngine->page()->scripts().toList())
        scripts.insert(script);
    if (ownScriptsToo)
        for (const QWebEngineScript& script : own)
            scripts.insert(script);
    second.navigateToUrl(page);
    QTRY_COMPARE_WITH_TIMEOUT(second.title(), title, 120000);
    if (ownScriptsToo) {
        QTRY_COMPARE_WITH_TIMEOUT(secondShown.count(), 1, 30000);
        QCOMPARE(secondShown.first(), (QList<QVariant>{"p", "m"}));
    }
    QTest::qWait(1000);
    QCOMPARE(firstShown.count(), 1);
    QCOMPARE(secondShown.count(), ownScriptsToo ? 1 : 0);
}

void TestCefEngineNavigation::reportedLinksReachTheOwner_data()
{
    QTest::addColumn<bool>("delegated");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("toOwner");
    QTest::addColumn<QStringList>("toDesktop");
    QTest::newRow("mail link to the desktop") << false << "mailto:a@mail.test" << QStringList{}
                                              << QStringList{"mailto:a@mail.test"};
    QTest::newRow("qcef link dropped") << false << "qcef://res/open?id=3" << QStringList{} << QStringList{};
    QTest::newRow("delegated mail link") << true << "mailto:a@mail.test" << QStringList{"mailto:a@mail.test"}
                                         << QStringList{};
}

void TestCefEngineNavigation::reportedLinksReachTheOwner()
{
    QFETCH(bool, delegated);
    QFETCH(QString, link);
    QFETCH(QStringList, toOwner);
    QFETCH(QStringList, toDesktop);
    DesktopRecorder desktop;
    KvMailInnerBrowner inner;
    inner.setLinkDelegation(delegated);
    QMailCefView* mailView = showInAppBrowser(inner);
    QVERIFY(mailView);
    QSignalSpy local(&inner, &KvMailInnerBrowner::signal_OpenUrlByLocal);
    const QString hostUrl = server_.url("/host.html").toString();
    inner.load(QUrl(hostUrl));
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("host"), 120000);
    const unsigned int window = mailView->getCefWinId();
    browserOf(mailView)->GetMainFrame()->ExecuteJavaScript(
        QStringLiteral("document.getElementById('go').href = '%1'; document.title = 'armed';").arg(link).toStdString(), "",
        0);
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("armed"), 20000);
    pressTheLink(QUrl(hostUrl));
    if (!toOwner.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(local.count(), toOwner.size(), 20000);
    else if (!toDesktop.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(desktop.opened, toDesktop, 20000);
    else
        QTest::qWait(1500);
    QStringList owner;
    for (const QList<QVariant>& emission : local)
        owner << emission.first().toString();
    QCOMPARE(owner, toOwner);
    QCOMPARE(desktop.opened, toDesktop);
    // The page stays, in the same browser.
    QCOMPARE(QString::fromStdString(browserOf(mailView)->GetMainFrame()->GetURL().ToString()), hostUrl);
    QCOMPARE(mailView->getCefWinId(), window);
}

// A script's click is no press of the user's: 10 frames and the main frame, 10 times each,
// do not open the desktop's mail program. The user's one press opens it once, however often
// the page's handler of that press asks.
void TestCefEngineNavigation::onlyARealPressOpensTheDesktop()
{
    DesktopRecorder desktop;
    KvMailInnerBrowner inner;
    const QString hostUrl = server_.url("/host.html").toString();
    QMailCefView* mailView = showInAppPage(inner, QUrl(hostUrl), QStringLiteral("host"));
    QVERIFY(mailView);
    const CefRefPtr<CefBrowser> page = browserOf(mailView);

    // Each new frame clicks 10 mail links once it has loaded, then the main frame does. A frame
    // whose window is gone by its load (the engine may drop it) is done all the same: the row
    // is about the press, not about the engine's frames. Many more refused links keep the
    // engine busy long after the page has gone, and the next row's page waits for it.
    const QString actions = QStringLiteral(
        "function act(w) { if (!w || !w.document || !w.document.body) return;"
        " for (var i = 0; i < 10; ++i) { var a = w.document.createElement('a');"
        " a.href = 'mailto:n' + i + '@mail.test'; w.document.body.appendChild(a); a.click(); } }");
    page->GetMainFrame()->ExecuteJavaScript(
        (actions + QStringLiteral("var loaded = 0;"
                                  "function done(frame) { if (frame.counted) return; frame.counted = true;"
                                  "  if (++loaded === 10) { act(window); document.title = 'scripted'; } }"
                                  "for (var f = 0; f < 10; ++f) {"
                                  "  var frame = document.createElement('iframe'); frame.src = 'sub.html?f=' + f;"
                                  "  frame.onload = function () { try { act(this.contentWindow); } finally { done(this); } };"
                                  "  frame.onerror = function () { done(this); };"
                                  "  document.body.appendChild(frame);"
                                  "}"))
            .toStdString(),
        "", 0);
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("scripted"), TestWait::bound(10000));

    // The user presses the link; its handler clicks 10 more.
    page->GetMainFrame()->ExecuteJavaScript(
        (actions + QStringLiteral("var go = document.getElementById('go'); go.href = 'javascript:void 0';"
                                  "go.onclick = function (e) { e.preventDefault(); act(window); };"
                                  "document.title = 'armed';"))
            .toStdString(),
        "", 0);
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("armed"), TestWait::bound(2000));
    pressTheLink(QUrl(hostUrl));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, TestWait::bound(5000));
    QCOMPARE(desktop.opened, QStringList{QStringLiteral("mailto:n0@mail.test")});
    // Whatever else the page asked went nowhere: a round trip through the page and the
    // program shows that nothing more came.
    page->GetMainFrame()->ExecuteJavaScript("document.title = 'after';", "", 0);
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("after"), TestWait::bound(2000));
    QCOMPARE(desktop.opened.size(), 1);
}

// The frames of a trusted local page the program opens right after a press are not that press's:
// a press on a file page's link would refuse them.
void TestCefEngineNavigation::aPressStaysWithItsDocument()
{
    const QString hostUrl = QUrl::fromLocalFile(trustedPages_.filePath("host.html")).toString();
    QString opened;
    open(hostUrl, &opened);
    if (QTest::currentTestFailed())
        return;
    QWebEngineView* engine = engineView();
    QVERIFY(engine && engine->focusProxy());
    // The link leads nowhere ('#'): the press is not used up by a navigation of its own.
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(60, 60));
    open(hostUrl, &opened);
}

// A press belongs to the document it landed in: a frame of another origin that keeps asking
// for mail links does not spend a press made on the main document, which still has it.
void TestCefEngineNavigation::aPressInTheMainDocumentIsNoSubFramesOwn()
{
    DesktopRecorder desktop;
    KvMailInnerBrowner inner;
    const QString hostUrl = server_.url("/press-host.html").toString();
    QMailCefView* mailView = showInAppPage(inner, QUrl(hostUrl), QStringLiteral("press host"));
    QVERIFY(mailView);
    pressTheLink(QUrl(hostUrl));
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("main asked"), TestWait::bound(5000));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, TestWait::bound(2000));
    QCOMPARE(desktop.opened, QStringList{QStringLiteral("mailto:main@mail.test")});
}

// A press belongs to the frame it landed in: a frame of another origin that keeps asking for
// mail links, however it asks, does not spend a press made in its sibling, which still has it.
void TestCefEngineNavigation::aPressInAFrameIsNoOtherFramesOwn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("by a link's click") << QString();
    QTest::newRow("by its own address") << QStringLiteral("location");
}

void TestCefEngineNavigation::aPressInAFrameIsNoOtherFramesOwn()
{
    QFETCH(QString, how);
    DesktopRecorder desktop;
    KvMailInnerBrowner inner;
    const QString hostUrl = server_.url(QStringLiteral("/frames-host.html?how=%1").arg(how)).toString();
    QMailCefView* mailView = showInAppPage(inner, QUrl(hostUrl), QStringLiteral("frames ready"));
    QVERIFY(mailView);
    pressTheLink(QUrl(hostUrl));
    QTRY_VERIFY_WITH_TIMEOUT(mailView->title() == QLatin1String("pad asked") || mailView->title() == QLatin1String("all asked"),
                             TestWait::bound(5000));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, TestWait::bound(2000));
    // The other frame's later asks do not open anything either.
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("all asked"), TestWait::bound(5000));
    QCOMPARE(desktop.opened, QStringList{QStringLiteral("mailto:pad@mail.test")});
}

// Mail links a page asks for without a press are refused; however many it asks for, the next
// page of the in-app browser loads.
void TestCefEngineNavigation::refusedLinksDoNotHoldTheNextPage_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("the main document") << QStringLiteral("main");
    QTest::newRow("a frame of another origin") << QStringLiteral("frame");
}

void TestCefEngineNavigation::refusedLinksDoNotHoldTheNextPage()
{
    QFETCH(QString, from);
    const int links = 900;
    DesktopRecorder desktop;
    KvMailInnerBrowner inner;
    QMailCefView* mailView = showInAppBrowser(inner);
    QVERIFY(mailView);
    inner.load(server_.url(QStringLiteral("/flood-host.html?n=%1&from=%2").arg(links).arg(from)));
    QTRY_VERIFY_WITH_TIMEOUT(mailView->title().startsWith(QLatin1String("flooded")), TestWait::bound(10000));
    // A few go to the policy, which refuses them; the engine never starts the rest.
    QCOMPARE(mailView->title(), QStringLiteral("flooded %1").arg(links - CefPageBridge::kMaxUnpressedDesktopLinks));
    inner.load(server_.url(QStringLiteral("/other.html?after=%1").arg(from)));
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("other"), TestWait::bound(2000));
    QCOMPARE(desktop.opened, QStringList());
}

// A web page in the in-app browser opens no window by itself, however often it asks; the
// user's press opens one, however often the page's handler of that press asks.
void TestCefEngineNavigation::onlyARealPressOpensAWindow_data()
{
    QTest::addColumn<int>("asksOnPress");
    QTest::addColumn<int>("busyMs"); // the page's scripts hold its renderer while the user presses
    QTest::newRow("one window.open on a press") << 1 << 0;
    QTest::newRow("30 window.open on a press") << 30 << 0;
    // As on a loaded machine, the page takes the press up seconds after the view saw it.
    QTest::newRow("press on a busy page") << 1 << 1500;
}

void TestCefEngineNavigation::onlyARealPressOpensAWindow()
{
    QFETCH(int, asksOnPress);
    QFETCH(int, busyMs);
    QCOMPARE(embeddedWindows().size(), 0);
    auto closeWindows = qScopeGuard(closeEmbeddedWindows);
    KvMailInnerBrowner inner;
    QMailCefView* mailView = showInAppBrowser(inner);
    QVERIFY(mailView);
    QSignalSpy asked(mailView, &QMailCefView::signal_notifyBrowserPopup);
    const QString openerUrl = server_.url(QStringLiteral("/opener.html?n=%1").arg(asksOnPress)).toString();
    inner.load(QUrl(openerUrl));
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("scripted"), TestWait::bound(10000));
    const CefRefPtr<CefBrowser> page = browserOf(mailView);
    if (busyMs > 0) {
        page->GetMainFrame()->ExecuteJavaScript(
            QStringLiteral("document.title = 'busy'; for (var t = Date.now(); Date.now() - t < %1;) {}")
                .arg(busyMs)
                .toStdString(),
            "", 0);
        QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("busy"), TestWait::bound(2000));
    }

    // Had a scripted window got through, it would come before the press's and name itself.
    pressTheLink(QUrl(openerUrl));
    QTRY_COMPARE_WITH_TIMEOUT(embeddedWindows().size(), 1, TestWait::bound(5000));
    const QString target = server_.url(QStringLiteral("/other.html?pressed=0")).toString();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), target);
    auto* popupView = embeddedWindows().first()->innerBrowser()->findChild<QMailCefView*>(QStringLiteral("webEngineView"));
    QVERIFY(popupView);
    QTRY_COMPARE_WITH_TIMEOUT(popupView->url(), target, TestWait::bound(10000));
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("pressed"), TestWait::bound(2000));
    // A round trip through the page and the program: nothing more was asked for.
    page->GetMainFrame()->ExecuteJavaScript("document.title = 'after';", "", 0);
    QTRY_COMPARE_WITH_TIMEOUT(mailView->title(), QStringLiteral("after"), TestWait::bound(2000));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(embeddedWindows().size(), 1);
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineNavigation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginenavigation.moc"
