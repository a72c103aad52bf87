/*
 * Tests the mail browser at three levels: the inner browser with its loading, failed and web
 * pages, and the two windows that hold one, KvMailEmbedBrowser and CKorvelMailContainer. A
 * scripted engine takes the place of a real one: a test loads an address, waits for
 * notifyBrowserLifeSpan, gets a driver for the new browser, and then plays loads, popups or
 * navigation through it. Work crosses to the engine's UI thread and back, so settle() is called
 * before recorded actions or scripts are read. Rows that cover both windows carry a factory
 * function, and downloads run against a server local to each test. A temporary home and a global
 * context, set once for the run, give the user's folders.
 */
#include "qcef/CKorvelMailContainer.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/ModuleIds.h"
#include "qcef/KvMailEmbedBrowser.h"
#include "qcef/KvMailInnerBrowner.h"
#include "qcef/MailPickers.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QMailCefView.h"
#include "common/CGlobalData.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"

#include "include/cef_task.h"
#include "CefScriptedDriver.h"
#include "CompressedAnswers.h"
#include "EmbeddedWindows.h"
#include "LoopbackServer.h"
#include "MessageLog.h"
#include "TempHome.h"
#include "../appcore/TestPluginFolder.h"
#include "TestWait.h"
#include "WindowShots.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Goes through UTF-16, the form QString stores itself, so characters outside ASCII survive.
QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

// Finds the view by its object name, so renaming it in the window breaks the tests that use it.
QMailCefView* viewOf(QWidget* owner) { return owner->findChild<QMailCefView*>(QStringLiteral("webEngineView")); }

// The index of the stacked widget is compared with the page enum of KvMailInnerBrowner, so the
// pages must be stacked in the order of that enum.
int pageOf(KvMailInnerBrowner* browser)
{
    return browser->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex();
}

// Runs after everything already posted to the runtime's UI thread.
void settle()
{
    // Atomic because the closure sets it on the engine's UI thread while the test thread reads it.
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
    // The wait runs the event loop as it polls, so events that engine tasks have sent to the test
    // thread are handled meanwhile. The extra round afterwards picks up what arrived just before
    // the flag was set.
    QTRY_VERIFY(done.load());
    QCoreApplication::processEvents();
}

// The scripted browser of the view, once the engine has reported it.
CefScriptedDriver driverOf(QMailCefView* view, QSignalSpy& lifeSpan)
{
    // wait() needs a new signal, so it is called only if none has been recorded yet. If none comes
    // in time the driver is empty, and callers have to check isValid().
    if (lifeSpan.isEmpty() && !lifeSpan.wait(TestWait::bound(500)))
        return CefScriptedDriver(nullptr);
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
        // Several browsers can exist at once, so the one wanted is recognised by its parent
        // window, and closed ones are passed over.
        if (page && page->parentWindow() == view->getCefWinId() && !browser->isClosed())
            return CefScriptedDriver(browser);
    }
    return CefScriptedDriver(nullptr);
}

// The scripts the page was sent, in order.
QStringList scriptsSent(const CefScriptedDriver& driver)
{
    QStringList scripts;
    for (const CefRefPtr<CefProcessMessage>& message : driver.page()->outgoingMessages()) {
        // The page also gets other messages. Only event notifications whose dictionary holds
        // jsContents count as scripts, and they keep their sending order.
        if (message->GetName() != QCefProtocol::kTriggerEventNotify)
            continue;
        CefRefPtr<CefDictionaryValue> event =
            message->GetArgumentList()->GetDictionary(QCefProtocol::kIdxEventDictionary);
        if (event && event->HasKey("jsContents"))
            scripts << toQt(event->GetString("jsContents"));
    }
    return scripts;
}

QStringList loadsOf(const CefScriptedDriver& driver)
{
    return driver.page()->actions().filter(QRegularExpression(QStringLiteral("^load ")));
}

void clickTitleButton(QWidget* window, const char* name)
{
    auto* button = window->findChild<CIconButtonEx*>(QLatin1String(name));
    QVERIFY(button);
    // Invokes clicked by name, so the handler runs without the button being visible or under the
    // mouse.
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

// Records what the desktop was asked to open.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // Takes over these schemes from the desktop, so that no real mail program or browser starts
    // during a test. The handler refers to this object, so the destructor has to remove it again.
    LinkRecorder()
    {
        for (const char* scheme : {"http", "https", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~LinkRecorder() override
    {
        for (const char* scheme : {"http", "https", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList opened;

public slots:
    // QDesktopServices calls this by the name given above, so it must stay a slot with that name
    // and a QUrl argument.
    void open(const QUrl& url) { opened << url.toString(); }
};

// What the pickers were asked, and the answer they give.
struct PickerHook
{
    // Installs two pickers that note their arguments and return the fixed answer at once. The
    // lambdas capture this, so the hook must not be copied or moved and has to outlive its use;
    // the destructor uninstalls them.
    explicit PickerHook(const QString& answer)
    {
        MailPickers::install(
            [this, answer](int n, bool flag) {
                asked << QStringLiteral("schedule %1 %2").arg(n).arg(flag ? "true" : "false");
                return answer;
            },
            [this, answer](int n) {
                asked << QStringLiteral("select %1").arg(n);
                return answer;
            });
    }
    ~PickerHook() { MailPickers::install(nullptr, nullptr); }
    QStringList asked;
};

// Plays a call from the page by invoking the view's handler directly, so it has run when this
// returns. The count is the single page argument and comes out again in the picker's record: 5
// gives "schedule 5 true".
void pageCalls(QMailCefView* view, const QString& method, int count)
{
    QVERIFY(QMetaObject::invokeMethod(view, "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 0),
                                      Q_ARG(QString, method), Q_ARG(QVariantList, QVariantList{count})));
}

void sendMouse(QWidget* window, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    // The button argument is always the left one; what tells a hover from a drag is the set of
    // held buttons. sendEvent() delivers at once and to the window itself, not to a child under
    // the point.
    QMouseEvent event(type, local, window->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Drags the window's bottom-right corner by the offset.
void dragCorner(QWidget* window, const QPoint& offset)
{
    // Two pixels inside both edges, so 498, 398 for a window of 500 by 400.
    const QPoint corner(window->width() - 2, window->height() - 2);
    // A move without a button comes first, so the window sees the pointer over its corner before
    // the press.
    sendMouse(window, QEvent::MouseMove, corner, Qt::NoButton);
    sendMouse(window, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, corner + offset, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, corner + offset, Qt::NoButton);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, so a test does not go on with half a fixture.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using WindowMaker = std::function<QWidget*()>;

} // namespace

// Lets a data column hold a factory. Each row then builds its window inside the test itself and
// not while the rows are being collected.
Q_DECLARE_METATYPE(WindowMaker)

class TestMailBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void startsOnLoadingPage();
    void loadEndsOnItsPage_data();
    void loadEndsOnItsPage();
    void loadBeforeBrowserWaitsForIt();
    void refreshStopsWhileLoading_data();
    void refreshStopsWhileLoading();
    void longTitleIsCutToTheRoom();
    void newWindowRequests_data();
    void newWindowRequests();
    void reportedLinksAreNotLoaded_data();
    void reportedLinksAreNotLoaded();
    void shareAnswersBecomeScripts_data();
    void shareAnswersBecomeScripts();
    void picksGoThroughTheChatPlugin();
    void snapshotGoesUnderStarPic_data();
    void snapshotGoesUnderStarPic();
    void moreMenuHoldsOwnersActions_data();
    void moreMenuHoldsOwnersActions();
    void embeddedTitleFollowsPage();
    void embeddedCloseTakesTwoPasses();
    void containerCloseReportsOnce_data();
    void containerCloseReportsOnce();
    void attachmentNameProposed_data();
    void attachmentNameProposed();
    void downloadReplacesOnlyOnSuccess_data();
    void downloadReplacesOnlyOnSuccess();
    void downloadNeverThroughALinkNorEmpty_data();
    void downloadNeverThroughALinkNorEmpty();
    void downloadPastItsLimitKeepsTheOldFile_data();
    void downloadPastItsLimitKeepsTheOldFile();
    void maximiseAndRestore_data();
    void maximiseAndRestore();
    void borderDragIsLimited_data();
    void borderDragIsLimited();
    void shots();

private:
    std::unique_ptr<TempHome> m_home;
    // The skin and the signed-in user's folders come from the context.
    CGlobalData m_context;
    CUserConfigCache m_user;
};

// The home comes first because the user's folder lies in it. The context keeps the address of
// m_user, so a test can change the data folder there for a while.
void TestMailBrowser::initTestCase()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_user.m_strUserDataDir = m_home->filePath(QStringLiteral("u1"));
    m_context.setUserConfigCache(&m_user);
    CommonFun::setGlobalData(&m_context);
    // Pictures and the animation are read from beside the program.
    QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
    CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
    MessageLog::guardTestLogger();
}

// The engine stops first, and only then are the global context and the home taken away, so nothing
// still running needs them.
void TestMailBrowser::cleanupTestCase()
{
    CefScriptedDriver::stop();
    CommonFun::setGlobalData(nullptr);
    m_home.reset();
}

// Runs after each row, including a failed one, so that windows opened by popups and installed
// pickers do not reach into the next.
void TestMailBrowser::cleanup()
{
    closeEmbeddedWindows();
    MailPickers::install(nullptr, nullptr);
}

// Before the first load there is nothing to go back or forward to, and the menu button stays
// hidden since no owner has added actions.
void TestMailBrowser::startsOnLoadingPage()
{
    KvMailInnerBrowner browser;
    QCOMPARE(pageOf(&browser), int(KvMailInnerBrowner::LoadingPage));
    QVERIFY(!browser.findChild<CIconButtonEx*>(QStringLiteral("backbutton"))->isEnabled());
    QVERIFY(!browser.findChild<CIconButtonEx*>(QStringLiteral("forwardbutton"))->isEnabled());
    QVERIFY(browser.findChild<CIconButtonEx*>(QStringLiteral("menuButton"))->isHidden());
}

void TestMailBrowser::loadEndsOnItsPage_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("page");
    QTest::newRow("ends in time") << false << true << int(KvMailInnerBrowner::WebPage);
    // A load that fails within the time still ends on the web page; the failure page is for a load
    // that ran out of time.
    QTest::newRow("fails in time") << false << false << int(KvMailInnerBrowner::WebPage);
    QTest::newRow("held past the limit") << true << true << int(KvMailInnerBrowner::LoadFailedPage);
}

void TestMailBrowser::loadEndsOnItsPage()
{
    QFETCH(bool, held);
    QFETCH(bool, ok);
    QFETCH(int, page);
    KvMailInnerBrowner browser;
    QMailCefView* view = viewOf(&browser);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    QSignalSpy title(&browser, &KvMailInnerBrowner::signal_titleChanged);
    const QUrl url(QStringLiteral("http://mail.test/inbox"));
    browser.load(url);
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    if (held) {
        // The short limit is set once the browser exists and applies to the second load, so the
        // time the engine takes to start cannot use up the 50 ms.
        browser.setLoadTimeoutMs(50);
        browser.load(url);
        QTRY_COMPARE(pageOf(&browser), page);
        // Running out of time must also stop the load in the engine, not just switch the page.
        QTRY_VERIFY(driver.page()->actions().contains(QStringLiteral("stop")));
    }
    // In the held row this end comes after the limit. It is still reported and still sets the
    // title, but the failure page stays.
    driver.load(url, ok, QStringLiteral("收件箱"));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(pageOf(&browser), page);
    QCOMPARE(title.count(), 1);
    QCOMPARE(title.first().first().toString(), QStringLiteral("收件箱"));
    auto* refresh = browser.findChild<CIconButtonEx*>(QStringLiteral("refreshbutton"));
    // The button must be back to offering a refresh, whichever way the load ended.
    QCOMPARE(refresh->toolTip(), QObject::tr("refresh"));
}

// Three loads are requested before the browser is there. The last one wins: c is loaded, b must
// never reach the engine, and the requests together create a single browser.
void TestMailBrowser::loadBeforeBrowserWaitsForIt()
{
    KvMailInnerBrowner browser;
    QMailCefView* view = viewOf(&browser);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    browser.load(QUrl(QStringLiteral("http://mail.test/a")));
    browser.load(QUrl(QStringLiteral("http://mail.test/b")));
    browser.load(QUrl(QStringLiteral("http://mail.test/c")));
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    settle();
    QTRY_COMPARE(loadsOf(driver).last(), QStringLiteral("load http://mail.test/c"));
    QVERIFY(!loadsOf(driver).contains(QStringLiteral("load http://mail.test/b")));
    QCOMPARE(lifeSpan.count(), 1);
}

void TestMailBrowser::refreshStopsWhileLoading_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("action");
    QTest::newRow("loading") << true << "stop";
    QTest::newRow("loaded") << false << "reload";
}

void TestMailBrowser::refreshStopsWhileLoading()
{
    QFETCH(bool, loading);
    QFETCH(QString, action);
    KvMailInnerBrowner browser;
    QMailCefView* view = viewOf(&browser);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    const QUrl url(QStringLiteral("http://mail.test/"));
    browser.load(url);
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    driver.load(url);
    // A complete load comes first in both rows, so they differ only in whether a second one is
    // under way.
    QTRY_COMPARE(finished.count(), 1);
    if (loading)
        driver.abortLoad(url); // starts, and its end is still to come
    settle();
    // Drops the actions of the loads so far, so the list compared below holds what the refresh
    // alone caused.
    driver.page()->clearRecords();
    QVERIFY(QMetaObject::invokeMethod(&browser, "slot_refresh"));
    settle();
    QCOMPARE(driver.page()->actions(), QStringList{action});
}

// The label shows a shortened title that must follow the width of the window, while the tooltip
// keeps the full text.
void TestMailBrowser::longTitleIsCutToTheRoom()
{
    KvMailInnerBrowner browser;
    browser.resize(300, 200);
    browser.show();
    const QString title = QStringLiteral("在线文档 - 二〇二六年第四季度工作计划与预算安排以及各部门的人员配置说明");
    QVERIFY(QMetaObject::invokeMethod(&browser, "slot_titleChanged", Q_ARG(QString, title)));
    auto* label = browser.findChild<QLabel*>(QStringLiteral("webViewTitle"));
    // 0x2026 is the ellipsis character that marks a shortened text. The check polls because the
    // layout may settle after the slot returns.
    QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
    const int cut = label->text().size();
    QCOMPARE(label->toolTip(), title);
    browser.resize(1600, 200);
    // At 1600 pixels there is room for the whole title, so the label must be worked out again from
    // the full text and not from the shortened one.
    QTRY_COMPARE(label->text(), title);
    QVERIFY(cut < title.size());
}

void TestMailBrowser::newWindowRequests_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<int>("windows");
    QTest::newRow("mail link") << QStringList{"mailto:a@mail.test"} << 0;
    // An address with mailto: anywhere in it counts as a mail link, so this http address opens no
    // window either.
    QTest::newRow("mail link inside an address") << QStringList{"http://x.test/?to=mailto:a@b"} << 0;
    QTest::newRow("page") << QStringList{"http://docs.test/1"} << 1;
    // The same address asked for twice gives two windows; requests are not merged.
    QTest::newRow("two pages") << QStringList{"http://docs.test/1", "http://docs.test/1"} << 2;
    // A page has a few windows open at a time, however often it asks.
    QTest::newRow("five pages") << QStringList{"http://docs.test/1", "http://docs.test/2", "http://docs.test/3",
                                               "http://docs.test/4", "http://docs.test/5"}
                                << 3;
}

void TestMailBrowser::newWindowRequests()
{
    QFETCH(QStringList, targets);
    QFETCH(int, windows);
    KvMailInnerBrowner browser;
    QMailCefView* view = viewOf(&browser);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    browser.load(QUrl(QStringLiteral("http://mail.test/")));
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    for (const QString& target : targets)
        driver.popup(QUrl(target));
    // Needed above all for the rows that expect no window: a count of 0 would match at once,
    // before the popup had been handled.
    settle();
    QTRY_COMPARE(embeddedWindows().size(), windows);
    for (KvMailEmbedBrowser* window : embeddedWindows())
        QVERIFY(window->isVisible());
}

void TestMailBrowser::reportedLinksAreNotLoaded_data()
{
    QTest::addColumn<bool>("delegated");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("mail link to the desktop") << false << "mailto:a@mail.test" << QStringList{}
                                              << QStringList{"mailto:a@mail.test"};
    // A scheme that is neither a page nor mail goes nowhere: it is not reported, not opened on the
    // desktop and not loaded.
    QTest::newRow("other scheme dropped") << false << "ftp://files.test/a" << QStringList{} << QStringList{};
    QTest::newRow("delegated") << true << "mailto:a@mail.test" << QStringList{"mailto:a@mail.test"} << QStringList{};
}

void TestMailBrowser::reportedLinksAreNotLoaded()
{
    QFETCH(bool, delegated);
    QFETCH(QString, link);
    QFETCH(QStringList, reported);
    QFETCH(QStringList, opened);
    // Created before the browser, so a link passed to the desktop ends up in its list and not in a
    // real program.
    LinkRecorder desktop;
    KvMailInnerBrowner browser;
    // Switched on and then set again: in the delegated row a second "on" must not report the link
    // twice, and in the others "off" must undo the first "on" completely.
    browser.setLinkDelegation(true);
    browser.setLinkDelegation(delegated);
    QMailCefView* view = viewOf(&browser);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    QSignalSpy local(&browser, &KvMailInnerBrowner::signal_OpenUrlByLocal);
    browser.load(QUrl(QStringLiteral("http://mail.test/")));
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    settle();
    // Taken before the link is followed, to show that it causes no load, no new native window and
    // no second browser.
    const QStringList loadsBefore = loadsOf(driver);
    const unsigned int window = view->getCefWinId();
    driver.navigate(QUrl(link));
    settle();
    QStringList got;
    for (const QList<QVariant>& emission : local)
        got << emission.first().toString();
    QCOMPARE(got, reported);
    QCOMPARE(desktop.opened, opened);
    QCOMPARE(loadsOf(driver), loadsBefore);
    QCOMPARE(view->getCefWinId(), window);
    QCOMPARE(lifeSpan.count(), 1);
}

void TestMailBrowser::shareAnswersBecomeScripts_data()
{
    QTest::addColumn<WindowMaker>("maker");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("scripts");

    // The picker's answer is a comma-separated list. A leading room id goes into the script's
    // second argument and the people into the first: "room7,a@x,b@x" becomes
    // getShareMember("a@x,b@x","room7").
    const WindowMaker container = [] { return new CKorvelMailContainer(0); };
    const WindowMaker embedded = [] { return new KvMailEmbedBrowser; };
    QTest::newRow("mail share: room and two people")
        << container << "slot_mailShare" << "room7,a@x,b@x" << QStringList{"schedule 5 true"}
        << QStringList{R"(getShareMember("a@x,b@x","room7"))"};
    QTest::newRow("mail share: two people") << container << "slot_mailShare" << "a@x,b@x"
                                            << QStringList{"schedule 5 true"}
                                            << QStringList{R"(getShareMember("a@x,b@x",""))"};
    QTest::newRow("mail share: room only") << container << "slot_mailShare" << "of12"
                                           << QStringList{"schedule 5 true"}
                                           << QStringList{R"(getShareMember("","of12"))"};
    // An empty answer means that nobody was picked. The picker was asked, but the page must get no
    // script.
    QTest::newRow("mail share: nobody picked") << container << "slot_mailShare" << ""
                                               << QStringList{"schedule 5 true"} << QStringList{};
    QTest::newRow("document share asks without the flag")
        << container << "slot_onLineDocShare" << "a@x" << QStringList{"schedule 5 false"}
        << QStringList{R"(getShareMember("a@x",""))"};
    // The answer holds a double quote, a line break and a backslash. They must be escaped in the
    // script, or the text would end the string literal early and run on as code.
    QTest::newRow("quote and line break stay text")
        << container << "slot_onLineDocShare" << "o'neil\",\n\\" << QStringList{"schedule 5 false"}
        << QStringList{R"(getShareMember("o'neil\",\n\\",""))"};
    QTest::newRow("schedule select") << container << "slot_scheduleSelect" << "a@x,b'c"
                                     << QStringList{"select 5"} << QStringList{R"(selectUserResult("a@x,b'c"))"};
    QTest::newRow("schedule select: nobody") << container << "slot_scheduleSelect" << ""
                                             << QStringList{"select 5"} << QStringList{};
    QTest::newRow("embedded: document share") << embedded << "slot_onLineDocShare" << "room1,a@x"
                                              << QStringList{"schedule 5 false"}
                                              << QStringList{R"(getShareMember("a@x","room1"))"};
    // This window does not handle the call: the picker is not even asked.
    QTest::newRow("embedded: mail share is not its own") << embedded << "slot_mailShare" << "a@x"
                                                         << QStringList{} << QStringList{};
}

void TestMailBrowser::shareAnswersBecomeScripts()
{
    QFETCH(WindowMaker, maker);
    QFETCH(QString, call);
    QFETCH(QString, answer);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, scripts);
    PickerHook pickers(answer);
    QPointer<QWidget> window = maker();
    QMailCefView* view = viewOf(window);
    QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
    // The two windows open an address with different arguments. The cast in the other branch
    // relies on the rows making no third kind of window.
    if (auto* container = qobject_cast<CKorvelMailContainer*>(window))
        container->openUrl(QStringLiteral("http://mail.test/"), 0);
    else
        static_cast<KvMailEmbedBrowser*>(window.data())->openUrl(QStringLiteral("http://mail.test/"));
    CefScriptedDriver driver = driverOf(view, lifeSpan);
    QVERIFY(driver.isValid());
    settle();
    // 5 is the count that the rows expect in the picker's record.
    pageCalls(view, call, 5);
    // The script is sent through the engine's thread, so it can be missing from the record until
    // this has run.
    settle();
    QCOMPARE(pickers.asked, asked);
    QCOMPARE(scriptsSent(driver), scripts);
    // Deleted directly, since close() on these windows is refused at first and finishes later.
    delete window;
}

// As the program wires it: the event-bus senders ask the chat pages plugin.
void TestMailBrowser::picksGoThroughTheChatPlugin()
{
    TestPluginFolder folder;
    // Puts the test picker into the folder under the file name of the real plugin, so that the
    // plugin manager loads it in that place.
    QVERIFY(folder.add(QStringLiteral("BrelinViewPicker"), QStringLiteral("libBrelinView.so")));
    PluginManager* plugins = PluginManager::getInstance();
    plugins->setPluginFolder(folder.path());
    plugins->loadPlugin();
    QVERIFY(plugins->getPlugin(QLatin1String(PLUGIN_ID_BRELINVIEW)));
    // The real senders are installed in place of a recording hook; cleanup() takes them out again.
    MailPickers::install(&MainEventProcess::sendMailSchedule, &MainEventProcess::sendMailScheduleSelect);
    {
        // The window lives in an inner block so that it is gone before the plugins are unloaded
        // below.
        CKorvelMailContainer window(0);
        QMailCefView* view = viewOf(&window);
        QSignalSpy lifeSpan(view, SIGNAL(notifyBrowserLifeSpan(bool)));
        window.openUrl(QStringLiteral("http://mail.test/"), 0);
        CefScriptedDriver driver = driverOf(view, lifeSpan);
        QVERIFY(driver.isValid());
        // Three different counts, so each script can be traced to its call: 4 returns as room4, 3
        // as room3 and 2 as sel2@x, in the order of the calls.
        pageCalls(view, QStringLiteral("slot_mailShare"), 4);
        pageCalls(view, QStringLiteral("slot_onLineDocShare"), 3);
        pageCalls(view, QStringLiteral("slot_scheduleSelect"), 2);
        settle();
        QCOMPARE(scriptsSent(driver), (QStringList{R"(getShareMember("mail@x,b@x","room4"))",
                                                   R"(getShareMember("doc@x,b@x","room3"))",
                                                   R"(selectUserResult("sel2@x"))"}));
    }
    // Unloaded before the temporary plugin folder goes away at the end of the test, and the folder
    // setting is cleared for whatever runs next.
    plugins->unloadAllPlugins();
    plugins->setPluginFolder(QString());
}

void TestMailBrowser::snapshotGoesUnderStarPic_data()
{
    QTest::addColumn<QString>("userFolder"); // relative to the home; empty: no user
    QTest::addColumn<bool>("saved");
    QTest::newRow("signed in") << "u1" << true;
    QTest::newRow("no data folder") << "" << false;
    // The name belongs to an ordinary file, so no starPic folder can be made beneath it.
    QTest::newRow("folder cannot be made") << "plain-file" << false;
}

void TestMailBrowser::snapshotGoesUnderStarPic()
{
    QFETCH(QString, userFolder);
    QFETCH(bool, saved);
    QVERIFY(writeFile(m_home->filePath(QStringLiteral("plain-file")), "x"));
    const QString before = m_user.m_strUserDataDir;
    // An empty column means no data folder at all, not the home itself.
    m_user.m_strUserDataDir = userFolder.isEmpty() ? QString() : m_home->filePath(userFolder);
    KvMailInnerBrowner browser;
    browser.resize(200, 150);
    const QString path = browser.saveSnapshot();
    // Put back before the first check, because a failing check leaves the function and would pass
    // the changed folder on to later tests.
    m_user.m_strUserDataDir = before;
    if (!saved) {
        QCOMPARE(path, QString());
        return;
    }
    QCOMPARE(QFileInfo(path).absolutePath(), m_home->filePath(QStringLiteral("u1/starPic")));
    QVERIFY(path.endsWith(QLatin1String(".png")));
    // Reading the picture back shows that the file holds an image and not just a matching name.
    QVERIFY(!QImage(path).isNull());
}

void TestMailBrowser::moreMenuHoldsOwnersActions_data()
{
    QTest::addColumn<WindowMaker>("maker");
    QTest::addColumn<QStringList>("actions");
    const QStringList openCopy{"openWebUrlDefault", "copyWebUrl"};
    QTest::newRow("embedded") << WindowMaker([] { return new KvMailEmbedBrowser; })
                              << openCopy + QStringList{"transmit", "favorite"};
    // Opening a page with an empty second text takes the transmit and favorite entries out of the
    // menu, which leaves the two common ones.
    QTest::newRow("embedded page without a second text") << WindowMaker([] {
        auto* window = new KvMailEmbedBrowser;
        window->openPage(QStringLiteral("a"), QString(), QStringLiteral("http://docs.test/"));
        return window;
    }) << openCopy;
    QTest::newRow("container") << WindowMaker([] { return new CKorvelMailContainer(2); }) << openCopy;
}

void TestMailBrowser::moreMenuHoldsOwnersActions()
{
    QFETCH(WindowMaker, maker);
    QFETCH(QStringList, actions);
    std::unique_ptr<QWidget> window(maker());
    auto* menu = window->findChild<KvMailInnerBrowner*>()->findChild<QMenu*>();
    QVERIFY(menu);
    QStringList texts;
    // No translator is installed in this run, so the entries show their source texts and can be
    // compared directly. Their order counts as well.
    for (QAction* action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, actions);
    // Neither building the window nor opening a page in it may show it.
    QVERIFY(!window->isVisible());
}

void TestMailBrowser::embeddedTitleFollowsPage()
{
    KvMailEmbedBrowser window;
    QCOMPARE(window.windowTitle(), QStringLiteral("KvMailEmbedBrowser"));
    KvMailInnerBrowner* browser = window.innerBrowser();
    QVERIFY(QMetaObject::invokeMethod(browser, "slot_titleChanged", Q_ARG(QString, QStringLiteral("周报"))));
    QCOMPARE(window.windowTitle(), QStringLiteral("周报"));
    // An empty page title falls back to the general window title and does not leave the window
    // nameless or keep the last one.
    QVERIFY(QMetaObject::invokeMethod(browser, "slot_titleChanged", Q_ARG(QString, QString())));
    QCOMPARE(window.windowTitle(), QObject::tr("embedBrowser"));
}

void TestMailBrowser::embeddedCloseTakesTwoPasses()
{
    QPointer<KvMailEmbedBrowser> window = new KvMailEmbedBrowser;
    window->show();
    QSignalSpy intercepted(window.data(), &KvMailEmbedBrowser::signal_closeWidget);
    // The first close is refused: it reports signal_closeWidget and the window still exists. The
    // rest happens in the event loop, where the window destroys itself without reporting a second
    // time.
    QVERIFY(!window->close());
    QCOMPARE(intercepted.count(), 1);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), TestWait::bound(500));
    QCOMPARE(intercepted.count(), 1);
}

void TestMailBrowser::containerCloseReportsOnce_data()
{
    QTest::addColumn<QString>("way");
    // The type given to the window comes back as the argument of signal_close, so the rows use
    // different values to show that it is not a fixed one.
    QTest::addColumn<int>("type");
    QTest::newRow("close button") << "button" << 0;
    QTest::newRow("hidden mac control") << "mac" << 2;
    QTest::newRow("close()") << "close" << 5;
}

void TestMailBrowser::containerCloseReportsOnce()
{
    QFETCH(QString, way);
    QFETCH(int, type);
    QPointer<CKorvelMailContainer> window = new CKorvelMailContainer(type);
    window->openUrl(QStringLiteral("http://mail.test/"), type);
    QSignalSpy closed(window.data(), &CKorvelMailContainer::signal_close);
    QSignalSpy intercepted(window.data(), &CKorvelMailContainer::signal_closeMail);
    if (way == QLatin1String("button")) {
        clickTitleButton(window, "btnClose");
    } else if (way == QLatin1String("mac")) {
        QWidget* mac = window->findChild<QWidget*>(QStringLiteral("macMinMaxWidget"));
        QVERIFY(mac && mac->isHidden());
        QVERIFY(QMetaObject::invokeMethod(mac, "closeClicked"));
    } else {
        // close() is refused at first and reports signal_closeMail instead; signal_close follows
        // from the event loop.
        QVERIFY(!window->close());
        QCOMPARE(intercepted.count(), 1);
        QVERIFY(window);
    }
    QTRY_COMPARE(closed.count(), 1);
    if (window)
        window->close(); // a late request while the deletion is pending
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), TestWait::bound(500));
    // Read after the window is gone, so that an extra signal from the late request would be
    // counted.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toInt(), type);
}

void TestMailBrowser::attachmentNameProposed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed"); // empty: no dialog
    QTest::addColumn<QString>("filter");
    QTest::newRow("listed characters") << "a:b?.txt" << "a_b_.txt" << "txt(*.txt)";
    // Each slash turns into an underscore, so "../../etc/x.pdf" becomes the single name
    // ".._.._etc_x.pdf" and cannot lead out of the receive folder. The filter is made from the
    // suffix.
    QTest::newRow("path parts") << "../../etc/x.pdf" << ".._.._etc_x.pdf" << "pdf(*.pdf)";
    // An empty name, "." and ".." cannot name a file, so the request ends without a dialog.
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("dot") << "." << "" << "";
    QTest::newRow("dot dot") << ".." << "" << "";
}

void TestMailBrowser::attachmentNameProposed()
{
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    QFETCH(QString, filter);
    // The proposed path lies in this folder, so it must exist before the dialog opens there.
    QVERIFY(QDir().mkpath(CUserConfig::getReceiveFilePath()));
    CKorvelMailContainer window(0);
    QStringList seen;
    // The dialog is modal: look at it from the event loop it runs, then cancel it.
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&seen]() {
        // Null until the dialog is up; the timer then simply tries again at its next tick.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Two entries per dialog, the proposed path and the chosen filter, compared below in that
        // order.
        seen << dialog->selectedFiles().value(0) << dialog->selectedNameFilter();
        dialog->reject();
    });
    // Must be started before the signal is emitted, because the emit does not return until the
    // dialog has been closed.
    probe.start(20);
    emit window.innerBrowser()->signal_AttachmentDownLoad(name, QStringLiteral("http://127.0.0.1:1/f"));
    probe.stop();
    if (proposed.isEmpty()) {
        QVERIFY(seen.isEmpty());
        return;
    }
    QCOMPARE(seen, (QStringList{QDir(CUserConfig::getReceiveFilePath()).filePath(proposed), filter}));
    // The search is recursive, so it also finds replies below the network manager. A cancelled
    // dialog must have started none.
    QVERIFY(window.findChildren<QNetworkReply*>().isEmpty());
}

void TestMailBrowser::downloadReplacesOnlyOnSuccess_data()
{
    QTest::addColumn<QByteArray>("old"); // empty: no file there
    QTest::addColumn<int>("status");     // 0: the answer is held
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("200 over a longer file") << QByteArray("old and longer content") << 200 << QByteArray("new");
    QTest::newRow("200 into a new file") << QByteArray() << 200 << QByteArray("new");
    QTest::newRow("404 keeps the old file") << QByteArray("old") << 404 << QByteArray("old");
    QTest::newRow("404 leaves no file") << QByteArray() << 404 << QByteArray("<none>");
    // A redirect is treated as a failure here: the old file stays and the answer's body is not
    // saved.
    QTest::newRow("302 is no file") << QByteArray("old") << 302 << QByteArray("old");
    QTest::newRow("stalled keeps the old file") << QByteArray("old") << 0 << QByteArray("old");
}

void TestMailBrowser::downloadReplacesOnlyOnSuccess()
{
    QFETCH(QByteArray, old);
    QFETCH(int, status);
    QFETCH(QByteArray, after);
    LoopbackServer server;
    // Status 0 is no HTTP status but marks the row whose request is never answered. The other rows
    // send "new" for 200 and an error page otherwise, so a wrongly saved answer would show in the
    // file.
    server.route("GET", QStringLiteral("/file"),
                 status == 0 ? LoopbackServer::held()
                             : LoopbackServer::answer(status, status == 200 ? QByteArray("new") : QByteArray("error page"),
                                                      {{"Location", "http://127.0.0.1/elsewhere"}}, "text/plain"));
    QVERIFY(server.start());
    const QString folder = m_home->filePath(QStringLiteral("down-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/a.txt");
    if (!old.isEmpty())
        QVERIFY(writeFile(target, old));

    CKorvelMailContainer window(0);
    // Shortened for the held row alone, so the test need not wait out the normal limit.
    if (status == 0)
        window.setDownloadStallTimeoutMs(kHeldAnswerTimeoutMs);
    auto* network = window.findChild<QNetworkAccessManager*>();
    QVERIFY(network);
    window.startDownload(server.url(QStringLiteral("/file")).toString(), target);
    // The reply exists as soon as startDownload() returns, so the wait below cannot succeed before
    // the download has begun.
    QCOMPARE(network->findChildren<QNetworkReply*>().size(), 1);
    // Replies are children of the manager. Once none is left the download is over, whether it
    // worked or not.
    QTRY_VERIFY_WITH_TIMEOUT(network->findChildren<QNetworkReply*>().isEmpty(), 15000);
    QCOMPARE(readFile(target), after);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), after == "<none>" ? 0 : 1);
}

// A link at the chosen file is refused before anything is asked, and what it leads to
// stays; an empty answer is no file and keeps the old one.
void TestMailBrowser::downloadNeverThroughALinkNorEmpty_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("link at the file") << true << QByteArray("new");
    QTest::newRow("Content-Length 0") << false << QByteArray();
}

void TestMailBrowser::downloadNeverThroughALinkNorEmpty()
{
    QFETCH(bool, link);
    QFETCH(QByteArray, body);
    LoopbackServer server;
    server.route("GET", QStringLiteral("/file"), LoopbackServer::answer(200, body, {}, "application/octet-stream"));
    QVERIFY(server.start());
    // The row's name becomes part of the path, with its blanks turned into dashes.
    const QString folder = m_home->filePath(QStringLiteral("plain-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(folder));
    const QString victim = m_home->filePath(QStringLiteral("victim-%1.txt").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(writeFile(victim, "secret"));
    const QString target = folder + QStringLiteral("/a.txt");
    // Either the target is a link to the outside file, or it is an ordinary file with old content.
    QVERIFY(link ? QFile::link(victim, target) : writeFile(target, "old"));

    CKorvelMailContainer window(0);
    auto* network = window.findChild<QNetworkAccessManager*>();
    QVERIFY(network);
    window.startDownload(server.url(QStringLiteral("/file")).toString(), target);
    QTRY_VERIFY_WITH_TIMEOUT(network->findChildren<QNetworkReply*>().isEmpty(), 15000);
    QCOMPARE(readFile(victim), QByteArray("secret"));
    // The link itself must survive too: replacing it with a new file would keep the outside file
    // intact but change the target.
    QCOMPARE(QFileInfo(target).isSymLink(), link);
    if (!link)
        QCOMPARE(readFile(target), QByteArray("old"));
    // No request at all for a link, since it is refused before the network is used. The empty
    // answer can be judged only after one request.
    QCOMPARE(server.requestCount(), link ? 0 : 1);
    // System entries are included because Qt lists broken links only with that flag.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

// An answer past the download's limit, on the wire or inflated, fails as soon as it passes
// it: the old file stays, nothing else is left, memory stays bounded.
void TestMailBrowser::downloadPastItsLimitKeepsTheOldFile_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<qint64>("limit");   // 0: the container's own
    // 256 MiB in about 260 KB.
    const QByteArray bomb = gzipped(QByteArray(), QByteArray(1024 * 1024, 'b'), 256);
    QTest::newRow("gzip bomb") << bomb << true << qint64(1024 * 1024);
    // Under the file limit, but a thousand times its size.
    QTest::newRow("gzip bomb under the file limit") << bomb << true << qint64(0);
    // 3 MiB of plain data against a limit of 1 MiB: no compression, so the count of received bytes
    // has to stop it.
    QTest::newRow("longer than the limit") << QByteArray(3 * 1024 * 1024, 'l') << false << qint64(1024 * 1024);
}

void TestMailBrowser::downloadPastItsLimitKeepsTheOldFile()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, compressed);
    QFETCH(qint64, limit);
    LoopbackServer server;
    LoopbackServer::Headers headers;
    if (compressed)
        headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
    server.route("GET", QStringLiteral("/file"), LoopbackServer::answer(200, body, headers, "application/octet-stream"));
    QVERIFY(server.start());
    const QString folder = m_home->filePath(QStringLiteral("limit-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/a.bin");
    QVERIFY(writeFile(target, "old"));

    CKorvelMailContainer window(0);
    // With 0 the setter is left out, so the container's starting limit applies.
    if (limit > 0)
        window.setDownloadLimit(limit);
    auto* network = window.findChild<QNetworkAccessManager*>();
    QVERIFY(network);
    const PeakMemory peak;
    window.startDownload(server.url(QStringLiteral("/file")).toString(), target);
    QTRY_VERIFY_WITH_TIMEOUT(network->findChildren<QNetworkReply*>().isEmpty(), 15000);
    // Read before the files are checked, so the checks do not add to the measured memory.
    const qint64 grown = peak.growth();
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A negative value is taken as no measurement and is not compared.
    if (grown >= 0)
        QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
}

void TestMailBrowser::maximiseAndRestore_data()
{
    QTest::addColumn<WindowMaker>("maker");
    QTest::newRow("container") << WindowMaker([] { return new CKorvelMailContainer(1); });
    QTest::newRow("embedded") << WindowMaker([] { return new KvMailEmbedBrowser; });
}

void TestMailBrowser::maximiseAndRestore()
{
    QFETCH(WindowMaker, maker);
    std::unique_ptr<QWidget> window(maker());
    window->show();
    // A fixed size normally prevents resizing, so maximising has to overcome it and restoring has
    // to bring back exactly this size and position.
    window->setFixedSize(500, 400);
    window->move(30, 40);
    const QRect normal = window->geometry();
    clickTitleButton(window.get(), "btnMax");
    const int grow = DpiScale::scaleValue(4);
    const QRect available = window->screen()->availableGeometry();
    // The maximised window reaches 4 scaled pixels beyond the screen area on each side. At scale 1
    // an area of 1000 by 800 at 0, 0 gives a window at -4, -4 of 1008 by 808.
    QCOMPARE(window->geometry(), available.adjusted(-grow, -grow, grow, grow));
    QCOMPARE(window->findChild<CIconButtonEx*>(QStringLiteral("btnMax"))->toolTip(), QObject::tr("restore"));
    // A double-click in the title strip restores.
    const QPoint title(window->width() / 2, DpiScale::scaleValue(10));
    QMouseEvent click(QEvent::MouseButtonDblClick, title, window->mapToGlobal(title), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the window itself at a point in the middle of its top strip, so no child widget
    // receives it first.
    QCoreApplication::sendEvent(window.get(), &click);
    QCOMPARE(window->geometry(), normal);
    QCOMPARE(window->findChild<CIconButtonEx*>(QStringLiteral("btnMax"))->toolTip(), QObject::tr("max"));
}

void TestMailBrowser::borderDragIsLimited_data()
{
    QTest::addColumn<WindowMaker>("maker");
    QTest::addColumn<QSize>("minimum"); // unscaled
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<bool>("toMinimum");
    const WindowMaker container = [] { return new CKorvelMailContainer(0); };
    const WindowMaker embedded = [] { return new KvMailEmbedBrowser; };
    // An offset of 3000 pixels each way goes past the limit, so the result depends on the limit
    // and not on the distance dragged.
    QTest::newRow("container smaller") << container << QSize(1248, 680) << QPoint(-3000, -3000) << true;
    QTest::newRow("container larger") << container << QSize(1248, 680) << QPoint(3000, 3000) << false;
    QTest::newRow("embedded smaller") << embedded << QSize(888, 618) << QPoint(-3000, -3000) << true;
    QTest::newRow("embedded larger") << embedded << QSize(888, 618) << QPoint(3000, 3000) << false;
}

void TestMailBrowser::borderDragIsLimited()
{
    QFETCH(WindowMaker, maker);
    QFETCH(QSize, minimum);
    QFETCH(QPoint, drag);
    QFETCH(bool, toMinimum);
    std::unique_ptr<QWidget> window(maker());
    window->show();
    window->move(0, 0);
    // Dragging the bottom-right corner must leave this point where it is, even when the size is
    // held at its limit.
    const QPoint topLeft = window->geometry().topLeft();
    dragCorner(window.get(), drag);
    const QSize available = window->screen()->availableGeometry().size();
    const QSize scaled(DpiScale::scaleValue(minimum.width()), DpiScale::scaleValue(minimum.height()));
    // The minimum gives way to a small screen: at scale 1, 1248 by 680 stays as it is in an area
    // of 1920 by 1080 but becomes 1024 by 600 in one of that size. Growing ends at the available
    // area.
    const QSize expected = toMinimum ? scaled.boundedTo(available) : available;
    QCOMPARE(window->size(), expected);
    QCOMPARE(window->geometry().topLeft(), topLeft);
}

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
void TestMailBrowser::shots()
{
    const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
    KvMailEmbedBrowser embedded;
    embedded.show();
    KvMailInnerBrowner* inner = embedded.innerBrowser();
    // A long title, so the picture also shows how the title bar copes with one.
    QVERIFY(QMetaObject::invokeMethod(inner, "slot_titleChanged",
                                      Q_ARG(QString, QStringLiteral("在线文档 - 二〇二六年第四季度工作计划与预算安排"))));
    QVERIFY(WindowShots::shoot(&embedded, folder, QStringLiteral("mail-embedded-loading-") + dpi));
    // The page is switched by hand, so the failure picture needs no load that runs out of time.
    inner->showPage(KvMailInnerBrowner::LoadFailedPage);
    QVERIFY(WindowShots::shoot(&embedded, folder, QStringLiteral("mail-embedded-failed-") + dpi));
    KvMailInnerBrowner browser;
    browser.resize(DpiScale::scaleSize(QSize(600, 400)));
    browser.showPage(KvMailInnerBrowner::LoadFailedPage);
    QVERIFY(WindowShots::shoot(&browser, folder, QStringLiteral("mail-inner-failed-") + dpi));
    CKorvelMailContainer container(0);
    container.show();
    QVERIFY(WindowShots::shoot(&container, folder, QStringLiteral("mail-container-") + dpi));
}

QTEST_MAIN(TestMailBrowser)
#include "tst_mailbrowser.moc"
