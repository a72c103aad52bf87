/*
 * Loads a page through a loopback proxy in the real engine and checks that its "qcef" image and
 * fetch both fail. The set-up writes the proxy's address to the ini file, builds the window and
 * finds the address again in the engine's switches. The page reports by its title, which the
 * recording client collects, while the proxy's request log shows which way the page came.
 */
#include "CefRecordingClient.h"
#include "LoopbackServer.h"
#include "TempHome.h"

#include "browser/CefRuntime.h"
#include "common/CommonFun.h"
#include "qcef/CCefWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QWidget>
#include <QtTest>

namespace {

// Reports in its title whether a "qcef" image and a "qcef" fetch loaded.
const char kPage[] =
    "<html><head><title>start</title><script>\n"
    "var r = {img: '', fetch: ''};\n"
    "function done() { if (r.img && r.fetch) document.title = 'img:' + r.img + ' fetch:' + r.fetch; }\n"
    "fetch('qcef://res/data').then(function () { r.fetch = 'ok'; done(); }, function () { r.fetch = 'error'; done(); });\n"
    "</script></head><body>\n"
    "<img src=\"qcef://res/a.png\" onload=\"r.img = 'load'; done();\" onerror=\"r.img = 'error'; done();\">\n"
    "</body></html>\n";

} // namespace

// The browser layer's set-up on the real engine under Xvfb: the proxy of newIMInfo.ini
// carries the page, and the "qcef" scheme serves nothing.
class TestCefEngineQCef : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void proxiedPageFindsQcefRequestsRefused();

private:
    TempHome home_;
    LoopbackServer proxy_;
    QWidget* host_ = nullptr;
    CCefWindow* window_ = nullptr;
};

void TestCefEngineQCef::initTestCase()
{
    QVERIFY(home_.isValid());
    // The fallback answers whatever path is asked for, so the proxy hands out the page for a host
    // that it does not serve itself.
    proxy_.setFallback(LoopbackServer::answer(200, kPage, {}, "text/html"));
    QVERIFY(proxy_.start());
    // The ini file must be complete before the window below is built: the proxy becomes an engine
    // switch, and those are fixed when the runtime starts.
    const QString ini = CommonFun::getIMInfoIniPath();
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[type]\nagenttype=1\n[NetSetting1]\nip=127.0.0.1\nport=%1\n")
                   .arg(proxy_.url().port())
                   .toUtf8());
    file.close();

    host_ = new QWidget;
    host_->resize(480, 360);
    window_ = new CCefWindow;
    auto* layout = new QGridLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The container takes ownership of the window, so deleting host_ in the clean-up deletes
    // window_ as well.
    layout->addWidget(QWidget::createWindowContainer(window_, host_));
    host_->show();
    QVERIFY(QTest::qWaitForWindowExposed(host_));
    QVERIFY(CefRuntime::engineSwitches().contains(QStringLiteral("--proxy-server=127.0.0.1:%1").arg(proxy_.url().port())));
}

void TestCefEngineQCef::cleanupTestCase()
{
    CefShutdown();
    delete host_;
}

void TestCefEngineQCef::proxiedPageFindsQcefRequestsRefused()
{
    // Listens from before the browser exists, so that a "qcef" request handed on to the window at
    // any point would be counted.
    QSignalSpy urlRequests(window_, &CCefWindow::processUrlRequest);
    CefRefPtr<CefRecordingClient> client(new CefRecordingClient);
    CefWindowInfo info;
    info.SetAsChild(window_->winId(), CefRect(0, 0, 365, 510));
    QVERIFY(CefBrowserHost::CreateBrowser(info, client.get(), "http://vembro.test/page", CefBrowserSettings(), nullptr,
                                          nullptr));
    // The title begins as "start" and changes only when both results are in, so the prefix "img:"
    // means that neither is still pending.
    QTRY_VERIFY_WITH_TIMEOUT(!client->callsNamed("OnTitleChange").isEmpty()
                                 && client->callsNamed("OnTitleChange").last().args.first().startsWith("img:"),
                             TestWait::scaled(120000));
    QCOMPARE(client->callsNamed("OnTitleChange").last().args.first(), QStringLiteral("img:error fetch:error"));

    // A proxied request may name the host in its request line or in its Host header; either one
    // counts.
    bool proxied = false;
    for (const LoopbackRequest& request : proxy_.requests())
        proxied = proxied || (request.path.contains("vembro.test") || request.header("host") == "vembro.test");
    QVERIFY(proxied);
    QCOMPARE(urlRequests.count(), 0);

    client->browser()->GetHost()->CloseBrowser(true);
    QTRY_COMPARE_WITH_TIMEOUT(client->count("OnBeforeClose"), 1, TestWait::scaled(60000));
}

int main(int argc, char** argv)
{
    // Qt honours this attribute only if it is set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineQCef test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefengine_qcef.moc"
