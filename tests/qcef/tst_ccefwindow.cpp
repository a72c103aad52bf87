/*
 * Builds and destroys browser windows on the scripted backend and checks what they share and pass
 * on. The first window starts the runtime, the manager counts the windows, and the last to go
 * releases the application while the runtime stays up. Scripted browsers attached to a window's
 * native id record the geometry it gives them.
 */
#include "CefRecordingClient.h"
#include "CefScriptedDriver.h"

#include "qcef/CCefManager.h"
#include "qcef/CCefWindow.h"
#include "MessageLog.h"

#include <QApplication>
#include <QtTest>

#include <memory>

// The browser window on the scripted backend: one runtime set-up for all windows, the
// count, and the fit of the browser's own window.
class TestCCefWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsShareOneSetUp();
    void browserWindowFollowsTheWindow();
    void relayStopsAtDestroyedWindow();

private:
    std::unique_ptr<MessageLog> log_;
};

void TestCCefWindow::initTestCase()
{
    // The backend has to be chosen before a window exists, because constructing the first one
    // initializes the runtime.
    CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
    log_ = std::make_unique<MessageLog>();
}

void TestCCefWindow::cleanupTestCase()
{
    log_.reset();
    CefScriptedDriver::stop();
}

void TestCCefWindow::windowsShareOneSetUp()
{
    CCefManager* manager = CCefManager::instance();
    // Holds only while this is the first test to build a window: the runtime stays initialized
    // once started, and Qt Test runs the slots in the order of their declaration.
    QVERIFY(!CefRuntime::isInitialized());
    auto first = std::make_unique<CCefWindow>();
    QVERIFY(CefRuntime::isInitialized());
    const CefRefPtr<QCefViewBrowserApp> app = manager->application();
    QVERIFY(app);
    auto second = std::make_unique<CCefWindow>();
    QCOMPARE(manager->useCount(), qint64(2));
    QCOMPARE(manager->application().get(), app.get());
    QCOMPARE(CefRuntime::engineSwitches().count("--renderer-process-limit=1"), 1);

    // Drops the earlier messages, so the counts below cover only the two destructions: none going
    // from two users to one, one going from one to zero.
    log_->clear();
    first.reset();
    QCOMPARE(log_->lines(QtDebugMsg).count("releaseCef"), 0);
    second.reset();
    QCOMPARE(log_->lines(QtDebugMsg).count("releaseCef"), 1);
    QCOMPARE(manager->useCount(), qint64(0));
    QVERIFY(!manager->application());
    QVERIFY(CefRuntime::isInitialized());

    // A later window only counts; the running set-up still serves its browser.
    CCefWindow third;
    QCOMPARE(manager->useCount(), qint64(1));
    QVERIFY(!manager->application());
    CefRefPtr<CefRecordingClient> client(new CefRecordingClient);
    CefScriptedDriver driver = CefScriptedDriver::create(client, "http://page.test/", third.winId());
    QVERIFY(driver.isValid());
    QVERIFY(driver.page()->actions().contains("load http://page.test/"));
    driver.load(QUrl("http://page.test/"));
    QTRY_COMPARE(client->count("OnLoadEnd"), 1);
    driver.browser()->GetHost()->CloseBrowser(true);
    QTRY_COMPARE(client->count("OnBeforeClose"), 1);
}

void TestCCefWindow::browserWindowFollowsTheWindow()
{
    CCefWindow window;
    QCOMPARE(window.width(), 365);
    QCOMPARE(window.height(), 510);
    QCOMPARE(window.flags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Before the browser exists a resize has nothing to fit.
    window.resize(300, 200);
    QTRY_COMPARE(window.width(), 300);

    CefRefPtr<CefRecordingClient> client(new CefRecordingClient);
    CefScriptedDriver driver = CefScriptedDriver::create(client, "about:blank", window.winId());
    QVERIFY(driver.isValid());
    CefScriptedPage* page = driver.page();
    // Forgets any geometry that came with creation, so the checks below see only the resizes.
    page->clearRecords();

    window.resize(400, 30);
    QTRY_COMPARE(window.height(), 30);
    // A height of 30 must give the browser no geometry; draining the events first lets a late one
    // still show up.
    QCoreApplication::processEvents();
    QVERIFY(page->geometries().isEmpty());

    window.resize(420, 320);
    QTRY_VERIFY(!page->geometries().isEmpty() && page->geometries().last() == QRect(0, 0, 420, 320));

    driver.browser()->GetHost()->CloseBrowser(true);
    QTRY_COMPARE(client->count("OnBeforeClose"), 1);
}

void TestCCefWindow::relayStopsAtDestroyedWindow()
{
    auto window = std::make_unique<CCefWindow>();
    // The QPointer turns null when the window is deleted. The second relay then returns false and
    // leaves its callback uncalled, so the count stays at 1.
    const QPointer<CCefWindow> guarded(window.get());
    int emitted = 0;
    QVERIFY(CCefWindow::relay(guarded, [&emitted](CCefWindow*) { ++emitted; }));
    window.reset();
    QVERIFY(!CCefWindow::relay(guarded, [&emitted](CCefWindow*) { ++emitted; }));
    QCOMPARE(emitted, 1);
}

QTEST_MAIN(TestCCefWindow)
#include "tst_ccefwindow.moc"
