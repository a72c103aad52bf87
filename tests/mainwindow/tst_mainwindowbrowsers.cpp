/*
 * Drives a CMainWindowNew over the scripted CEF backend and checks how its inner browser and its
 * mail, portal and document containers are opened, reused, bounded, closed and refused. Global
 * data, backend and URL handlers are installed once, while every test row gets a fresh window that
 * is dropped after its loader thread has ended. Tests call the window directly and then read back
 * two records: the loads given to the scripted pages, gathered by loadsIn(), and the URLs
 * QDesktopServices handed to recordUrl(). Loads and deletions finish after the call that starts
 * them, so those checks wait with QTRY macros.
 */
#include "mainwindow/CMainWindowNew.h"

#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "http/CHttpGetThirdPartyRealLink.h"
#include "constants/CUrlConfig.h"
#include "qcef/CKorvelMailContainer.h"
#include "qcef/InnerBrowserWithNoBtn.h"
#include "qcef/QCommCefView.h"
#include "qcef/QMailCefView.h"

#include "include/cef_task.h"
#include "CefScriptedDriver.h"
#include "MessageLog.h"
#include "TempHome.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Finds the view by its object name, so the name is part of what these tests rely on. The result
// is null when no such child exists, and loadsIn() uses it unchecked.
QMailCefView* viewOf(QWidget* owner) { return owner->findChild<QMailCefView*>(QStringLiteral("webEngineView")); }

// Runs after everything already posted to the runtime's UI thread.
void settle()
{
    // Atomic because the flag is set on the runtime's UI thread and polled on this one.
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
    // The wait keeps Qt's event loop turning, so work queued to this thread goes on meanwhile.
    QTRY_VERIFY(done.load());
    // Delivers what the finished tasks queued for this thread before the caller looks at the
    // result.
    QCoreApplication::processEvents();
}

// The addresses a view's page was asked to load, in order.
QStringList loadsIn(QCefView* view)
{
    // Without this, a load still queued on the UI thread would be missing from the list.
    settle();
    // The parent window id is the link between a view and its scripted page; the runtime's browser
    // list covers all views.
    const quintptr parent = quintptr(view->getCefWinId());
    QStringList loads;
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
        if (page && quintptr(page->parentWindow()) == parent && !browser->isClosed()) {
            for (const QString& action : page->actions().filter(QRegularExpression(QStringLiteral("^load "))))
                loads << action.mid(5);
        }
    }
    return loads;
}

QStringList loadsIn(CKorvelMailContainer* container)
{
    return loadsIn(viewOf(container));
}

} // namespace

// The mail and portal containers the main window opens, on the scripted browser runtime.
class TestMainWindowBrowsers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    CGlobalData m_context;
    CUserConfigCache m_user;
    std::unique_ptr<CMainWindowNew> m_window;
    // URLs that would have gone to the desktop browser during the current test row, in order.
    QList<QUrl> m_opened;

public slots:
    // QDesktopServices calls this by name, so it has to be a slot. It stays out of the private
    // slots because QtTest takes those for test functions.
    void recordUrl(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_user.m_strUserDataDir = m_home->filePath(QStringLiteral("u1"));
        // The context is given the address of m_user, whose data directory is set first. The
        // window built in init() comes after all of this.
        m_context.setUserConfigCache(&m_user);
        CommonFun::setGlobalData(&m_context);
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        // With these handlers in place nothing is launched on the desktop. "file" is included so
        // that a file link wrongly let through is recorded and fails the test.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "recordUrl");
    }

    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // Every window is already gone here, since cleanup() runs after the last row too.
        CefScriptedDriver::stop();
        // The global pointer refers to a member of this object and must not outlive it.
        CommonFun::setGlobalData(nullptr);
        m_home.reset();
    }

    void init()
    {
        m_window = std::make_unique<CMainWindowNew>();
        // Cleared after the window is built, so the list holds just what the test itself causes.
        m_opened.clear();
    }

    void cleanup()
    {
        if (InnerBrowserWithNoBtn* browser = m_window->innerBrowser())
            browser->close();
        // Covers the kinds 0, 1 and 2; a test that opens others has to close them itself, as
        // mailWindowsBounded() does.
        for (int kind : {0, 1, 2})
            m_window->slot_closeKorvelMailContainer(kind);
        // The QPointer turns null when the thread object is deleted, which is the sign that the
        // window can go. With no loader the wait ends at once.
        QPointer<QThread> loader = m_window->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
        m_window.reset();
        // Objects passed to deleteLater() would otherwise linger into the next test, where they
        // could still show up among the top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Two requests: one window, the second size and address replace the first.
    void oneInnerBrowserWindow()
    {
        m_window->openInnerBrowserPage(400, 300, QStringLiteral("https://activity.test/a"));
        QPointer<InnerBrowserWithNoBtn> browser = m_window->innerBrowser();
        QVERIFY(browser);
        // The height comes first in the call: 400, 300 gives a window 300 wide and 400 high.
        QCOMPARE(browser->size(), QSize(300, 400));
        m_window->openInnerBrowserPage(500, 600, QStringLiteral("https://activity.test/b"));
        QCOMPARE(m_window->innerBrowser(), browser.data());
        QCOMPARE(browser->size(), QSize(600, 500));
        QVERIFY(browser->isVisible());
        // The first address may ride on the browser's creation; the second is a load.
        QTRY_COMPARE(loadsIn(browser->pageView()).value(0, QString()).isEmpty() ? QString() : loadsIn(browser->pageView()).last(),
                     QStringLiteral("https://activity.test/b"));
        // Counts over all top-level widgets, so a second window the main window had lost track of
        // would be found too.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return qobject_cast<InnerBrowserWithNoBtn*>(w) != nullptr; }),
                 1);

        // Closed, it is forgotten; the activity icon's click opens the wish page anew and
        // a second click keeps the page shown.
        browser->close();
        // The window forgets the browser during close(), while the object itself goes later
        // through the event loop, hence the wait on the next line.
        QVERIFY(!m_window->innerBrowser());
        QTRY_VERIFY(!browser);
        m_window->slot_openInnerBrowser();
        browser = m_window->innerBrowser();
        QVERIFY(browser);
        m_window->slot_openInnerBrowser();
        QCOMPARE(m_window->innerBrowser(), browser.data());
        // The list must hold exactly one entry, so the second click may not load the page again.
        QTRY_COMPARE(loadsIn(browser->pageView()), QStringList{CUrlConfig::wishIndexUrl()});
    }

    void innerBrowserRefusesOtherSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("empty") << "";
    }
    void innerBrowserRefusesOtherSchemes()
    {
        // The same address goes through both entry points, and in neither case may a window be
        // left behind.
        QFETCH(QString, url);
        m_window->openInnerBrowserPage(400, 300, url);
        QVERIFY(!m_window->innerBrowser());
        m_window->showKorvelMailContainer(0, url);
        QVERIFY(!m_window->mailContainer(0));
    }

    // One container per kind, titled by it and reused by the next request of that kind;
    // a container deleted elsewhere is replaced.
    void oneContainerPerKind()
    {
        m_window->showKorvelMailContainer(0, QStringLiteral("https://mail.test/a"));
        m_window->showKorvelMailContainer(2, QStringLiteral("https://docs.test/a"));
        // Kind 0 is titled "korvelmail", kind 2 "onlineDoc" and kind 1, used further down,
        // "pellow".
        CKorvelMailContainer* mail = m_window->mailContainer(0);
        CKorvelMailContainer* docs = m_window->mailContainer(2);
        QVERIFY(mail && docs && mail != docs);
        QCOMPARE(mail->windowTitle(), QStringLiteral("korvelmail"));
        QCOMPARE(docs->windowTitle(), QStringLiteral("onlineDoc"));

        m_window->showKorvelMailContainer(0, QStringLiteral("https://mail.test/b"));
        QCOMPARE(m_window->mailContainer(0), mail);
        // Both addresses in one list show that the second request went to the same page instead of
        // a new one.
        QTRY_COMPARE(loadsIn(mail), (QStringList{"https://mail.test/a", "https://mail.test/b"}));
        QVERIFY(mail->isVisible());

        // Deleted without its close slot, so the main window gets no close request and must still
        // answer null instead of a dangling pointer.
        delete docs;
        QVERIFY(!m_window->mailContainer(2));
        m_window->showKorvelMailContainer(2, QStringLiteral("https://docs.test/b"));
        QVERIFY(m_window->mailContainer(2));
        QTRY_COMPARE(loadsIn(m_window->mailContainer(2)), QStringList{"https://docs.test/b"});
    }

    // Twenty kinds open at most the bound of windows, each with its own render process; past
    // it the window used longest ago shows the new kind, under that kind's title.
    void mailWindowsBounded()
    {
        // Collects the visible containers from the application's top-level widgets, not from the
        // main window's own lookup, so that windows it no longer knows still count.
        const auto live = [] {
            QSet<CKorvelMailContainer*> windows;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* mail = qobject_cast<CKorvelMailContainer*>(widget); mail && mail->isVisible())
                    windows.insert(mail);
            }
            return windows;
        };
        for (int kind = 10; kind < 30; ++kind)
            m_window->showKorvelMailContainer(kind, QStringLiteral("https://mail.test/%1").arg(kind));
        QVERIFY(live().size() <= CMainWindowNew::kMailWindowLimit);
        // The most recent kinds survive: with a limit of 4, for example, those would be 26 to 29,
        // and kind 10 is long gone.
        for (int kind = 30 - CMainWindowNew::kMailWindowLimit; kind < 30; ++kind)
            QVERIFY2(m_window->mailContainer(kind), qPrintable(QString::number(kind)));
        QVERIFY(!m_window->mailContainer(10));

        // Using a kind again makes the next one the oldest.
        const int again = 30 - CMainWindowNew::kMailWindowLimit;
        // After the loop the oldest kind is "again". Showing it once more moves it to the newest
        // place, so "again + 1" is next to give up its window. This needs a limit of at least 2.
        CKorvelMailContainer* reused = m_window->mailContainer(again + 1);
        m_window->showKorvelMailContainer(again, QStringLiteral("https://mail.test/again"));
        m_window->showKorvelMailContainer(2, QStringLiteral("https://docs.test/c"));
        QVERIFY(m_window->mailContainer(again));
        QVERIFY(!m_window->mailContainer(again + 1));
        // The same pointer under a new kind proves the window was taken over, not closed and
        // replaced.
        QCOMPARE(m_window->mailContainer(2), reused);
        QCOMPARE(reused->windowTitle(), QStringLiteral("onlineDoc"));
        QTRY_VERIFY(loadsIn(reused).contains(QStringLiteral("https://docs.test/c")));
        QVERIFY(live().size() <= CMainWindowNew::kMailWindowLimit);
        // The loop walks one snapshot of the set, so closing windows does not disturb it. Invoking
        // by name returns false if the slot does not exist.
        for (CKorvelMailContainer* window : live())
            QVERIFY(QMetaObject::invokeMethod(window, "slot_close"));
        QTRY_VERIFY(live().isEmpty());
    }

    // The container's own close tells the window, which forgets it; the next request opens anew.
    void closedContainerIsForgotten()
    {
        m_window->showKorvelMailContainer(1, QStringLiteral("https://portal.test/"));
        QPointer<CKorvelMailContainer> portal = m_window->mailContainer(1);
        QVERIFY(portal);
        QCOMPARE(portal->windowTitle(), QStringLiteral("pellow"));
        QVERIFY(QMetaObject::invokeMethod(portal, "slot_close"));
        // Checked with no event processing in between, so forgetting must happen within the close
        // call; deletion may follow later.
        QVERIFY(!m_window->mailContainer(1));
        QTRY_VERIFY(!portal);
        m_window->showKorvelMailContainer(1, QStringLiteral("https://portal.test/"));
        QVERIFY(m_window->mailContainer(1));
    }

    void linkAnswers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // Success and a web scheme are both needed: the other rows each break one of the two and
        // expect no container.
        QTest::newRow("documents") << 2 << true << "https://docs.test/real" << true;
        QTest::newRow("mail") << 0 << true << "https://mail.test/real" << true;
        QTest::newRow("failed request") << 2 << false << "https://docs.test/real" << false;
        QTest::newRow("file link refused") << 0 << true << "file:///etc/passwd" << false;
        QTest::newRow("script link refused") << 0 << true << "javascript:alert(1)" << false;
        QTest::newRow("empty link") << 0 << true << "" << false;
    }
    // A resolved link opens the container of the request's "type", only after success and
    // only for a web address.
    void linkAnswers()
    {
        QFETCH(int, type);
        QFETCH(bool, ok);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // No request is sent. The signal is emitted by hand, and the type travels as a property on
        // the request because the signal carries just the result and the link.
        auto* request = new CHttpGetThirdPartyRealLink(nullptr);
        request->setProperty("type", type);
        connect(request, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                m_window.get(), &CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish);
        // Sender and window live in the same thread, so the slot runs inside this emit and the
        // request can be deleted right after it.
        emit request->signal_GetThirdPartyRealLinkFinish(ok, link);
        delete request;
        QCOMPARE(m_window->mailContainer(type) != nullptr, opens);
        if (opens)
            QTRY_COMPARE(loadsIn(m_window->mailContainer(type)), QStringList{link});
    }

    void enterpriseLinkOpensInTheDesktopBrowser_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web") << true << "https://admin.test/x" << true;
        QTest::newRow("failed") << false << "https://admin.test/x" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("file") << true << "file:///etc/passwd" << false;
    }
    void enterpriseLinkOpensInTheDesktopBrowser()
    {
        QFETCH(bool, ok);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // An accepted link reaches recordUrl() before this call returns, so the list can be
        // compared without waiting.
        m_window->slot_GetThirdPartyRealLinkFinish(ok, link);
        QCOMPARE(m_opened, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }

    void cookiesAreKept()
    {
        const QNetworkCookie cookie("a", "1");
        m_window->slot_cookieAdded(cookie);
        m_window->slot_cookieAdded(cookie);
        // The same cookie added twice is kept twice; the list does not merge duplicates.
        QCOMPARE(m_window->cookieList().size(), 2);
    }
};

// The generated moc source is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestMainWindowBrowsers)
#include "tst_mainwindowbrowsers.moc"
