/*
 * Loads a probe page from a local HTTPS server into one browser view and checks what the server,
 * the page's script and the screen each get to see. The setup points the login URL at that server
 * and publishes the login tickets before the page is loaded. The tests share the view and run in
 * declaration order: the cookie test needs the untouched title, and the screenshot needs the
 * heading that the event test adds.
 */
#include "CefLoopbackTrust.h"
#include "LoopbackServer.h"
#include "TempHome.h"

#include "browser/CefRuntime.h"
#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "include/cef_app.h"
#include "qcef/QCefView.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The browser view on the real engine under Xvfb, with the test render program standing in
// for VembroIMWeb beside the test: login cookies, page events and a screenshot.
class TestCefEngineView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginCookiesReachTheServerOnly();
    void broadcastEventChangesThePage();
    void screenshot();

private:
    TempHome home_;
    QTemporaryDir urls_;
    LoopbackServer server_{LoopbackServer::Https};
    // Declared before context_, which is given its address, so it is destroyed after it.
    CPassportLoginServer passport_;
    CGlobalData context_;
    QCefView* view_ = nullptr;
};

void TestCefEngineView::initTestCase()
{
    QCefQuery::registerType();
    // The page copies document.cookie into its title, which lets the test read what a script can
    // see of the cookies.
    server_.route("GET", "^/probe.html$",
                  LoopbackServer::answer(200,
                                         "<html><head><title>start</title></head><body style='background:#cfe'>"
                                         "<h1>probe page</h1><script>document.title = 'cookies:' + document.cookie;"
                                         "</script></body></html>",
                                         {}, "text/html"));
    QVERIFY(server_.start());
    QVERIFY(trustLoopbackServer(server_));

    QVERIFY(urls_.isValid());
    QFile ini(urls_.filePath("allurl.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[endpoints]\nloginUrl=" + server_.url("/login").toString().toUtf8() + "\n");
    // Closing flushes the file, so the reload on the next line reads the full entry.
    ini.close();
    CUrlConfig::reloadOverridesFrom(urls_.path());
    QCOMPARE(CUrlConfig::loginUrl(), server_.url("/login").toString());

    passport_.setTGC(QStringLiteral("ticket-44"));
    passport_.setIdsR(QStringLiteral("remember-44"));
    context_.setPassportLoginServer(&passport_);
    CommonFun::setGlobalData(&context_);

    view_ = new QCefView;
    view_->resize(480, 360);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_));
    view_->loadUrl(true, server_.url("/probe.html").toString());
    // Only the prefix is awaited here; what follows it is judged by the cookie test.
    QTRY_VERIFY_WITH_TIMEOUT(view_->title().startsWith("cookies:"), 120000);
}

void TestCefEngineView::cleanupTestCase()
{
    delete view_;
    CefShutdown();
    // context_ lives only as long as the test object, so the global pointer to it is cleared
    // first.
    CommonFun::setGlobalData(nullptr);
    CUrlConfig::reloadOverridesFrom(QString());
}

void TestCefEngineView::loginCookiesReachTheServerOnly()
{
    // An exact match: a cookie readable by script would add text, as in "cookies:a=b", and fail
    // here.
    QCOMPARE(view_->title(), QStringLiteral("cookies:"));
    const QString tgc = CommonFun::getTgcCookieName() + "=ticket-44";
    const QString remember = CommonFun::getRememberCookieName() + "=remember-44";
    bool sent = false;
    for (const LoopbackRequest& request : server_.requests()) {
        const QString cookies = QString::fromUtf8(request.header("cookie"));
        // Both cookies must come in one request for the probe page; other requests neither count
        // nor undo a match.
        sent = sent || (request.path.startsWith("/probe.html") && cookies.contains(tgc) && cookies.contains(remember));
    }
    QVERIFY(sent);

    QSignalSpy listed(view_, &QCefView::cookieAdded);
    view_->VisitAllCookies();
    // At least two, since other cookies may be listed as well; the names are checked below.
    QTRY_VERIFY(listed.count() >= 2);
    QStringList names;
    for (const QList<QVariant>& cookie : listed)
        names << cookie.at(0).toString();
    QVERIFY(names.contains(CommonFun::getTgcCookieName()));
    QVERIFY(names.contains(CommonFun::getRememberCookieName()));
}

void TestCefEngineView::broadcastEventChangesThePage()
{
    QCefEvent event("ProbeEvent");
    event.setStringProperty("jsContents", QStringLiteral("document.title = 'changed by event';"
                                                         "document.body.innerHTML += '<h2>changed by event</h2>';"));
    QVERIFY(!view_->broadcastEvent(QString(), event));
    QVERIFY(view_->broadcastEvent(QStringLiteral("Probe"), event));
    // The script sets the title before it adds the heading, so this wait alone doesn't show that
    // the heading is painted.
    QTRY_COMPARE_WITH_TIMEOUT(view_->title(), QStringLiteral("changed by event"), 30000);
}

void TestCefEngineView::screenshot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QPixmap shot;
    // The event's heading is painted below the page's own.
    const auto headingPainted = [&]() {
        shot = screen->grabWindow(0, view_->x(), view_->y(), view_->width(), view_->height());
        const QImage image = shot.toImage();
        // Looks for one dark pixel in rows 50 to 119. qMin keeps y inside a shorter image, and an
        // empty grab gives no rows, so the caller tries again. The background #cfe has a qGray of
        // 234, well above the limit of 100, while black text gives 0.
        for (int y = 50; y < qMin(120, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    // Painting can lag behind the title, so the grab is repeated. Each try overwrites shot, and
    // the one that passes is the one saved.
    QTRY_VERIFY_WITH_TIMEOUT(headingPainted(), 30000);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/cefengineview.png");
    QVERIFY(shot.save(path));
    qInfo().noquote() << "screenshot for a person to check:" << path;
}

int main(int argc, char** argv)
{
    // Has to be set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefengineview.moc"
