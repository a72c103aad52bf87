/*
 * Drives the favorites window against local doubles: a service that answers list, remove and
 * download requests, a loopback server that holds the picture bytes, and a scripted browser whose
 * pages record the scripts they run. The window is a single shared instance, so each test deletes
 * the one left by the test before and builds its own, then checks stacked pages, list rows,
 * recorded scripts and request counts. A browser page loads only when loadNewPages() answers it,
 * either from the timer that freshWindow() starts or by hand in the two tests about pages that
 * have not loaded yet. The doubles must be started before the fixture and any window exist, and
 * init() puts their default answers back before each test.
 */
#include "../http/ServiceDouble.h"
#include "CefScriptedDriver.h"
#include "ChatPageBench.h"
#include "ConvertFixture.h"
#include "FavoriteBench.h"
#include "FavoriteRecords.h"
#include "MessageLog.h"
#include "TestWait.h"
#include "WindowShots.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CSearchLineEditEx.h"
#include "db/DBInstall.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoriteListView.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "favorite/FavoriteUrlDialog.h"
#include "favorite/FavoriteWidget.h"
#include "http/ViewDownloads.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QCefQuery.h"
#include "records/FavoriteData.h"

#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <memory>

// Lets the openByType table carry whole favorites through QVariant. The macro specialises a Qt
// template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(FavoriteData)

namespace {

const QString kList = QStringLiteral("/center/favorites/getFavoriteList.do");
const QString kRemove = QStringLiteral("/center/favorites/removeFavorite.do");
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");
// Too large for 32 bits: cut down to an int it would become 1705032711, so a favorite code that
// lost its upper half anywhere would fail the comparisons with the full number.
const qint64 kBig = Q_INT64_C(6000000007);

// The values are page indexes of the form's stackedWidget_2, as rightPage() returns them, so they
// must follow the page order in the form.
enum RightPage { DefaultPage = 0, ServicePage = 1, DynamicPage = 2, ChatPage = 3 };

// Takes the three links in the order in which openByType expects them to be preferred: hlink, then
// plink, then mlink. With se set the forward button is expected to be hidden.
FavoriteData serviceOf(qint64 code, const QString& hlink, const QString& plink, const QString& mlink, bool se)
{
    return FavoriteRecords::service(code, hlink, plink, mlink, se);
}

// For sub type 1 the tests pass the body as plain text; for 3, 4, 5 and 23 they pass a JSON
// object.
FavoriteData chatOf(qint64 code, int subType, const QString& body)
{
    return FavoriteRecords::chat(code, subType, body);
}

// Gives a favorite just enough content for its kind. A kind without a branch here, such as
// "serviceMessage" or "noteMessage", comes back with nothing but its type and code, which the
// "service without part" and "other kind" rows of openByType depend on.
FavoriteData kindOf(qint64 code, const QString& kind)
{
    FavoriteData favorite;
    favorite.favoriteType = kind;
    favorite.favoriteCode = code;
    if (kind == QLatin1String("webMessage")) {
        // The web record is built whole by FavoriteRecords, so the local favorite is dropped on
        // this path.
        return FavoriteRecords::web(code, QStringLiteral("https://web.example.com/p"));
    } else if (kind == QLatin1String("dynamicMessage")) {
        DynamicResponseData post;
        post.content = QStringLiteral("post text");
        post.statusId = QStringLiteral("st1");
        favorite.setDynamicMessage(post);
    } else if (kind == QLatin1String("serviceMixMessage")) {
        FavoriteServiceMixData mix;
        mix.title = QStringLiteral("Mix");
        favorite.setServiceMixMessage(mix);
    }
    return favorite;
}

// The main window as the favorites window sees it.
class MainWindowDouble : public IFavoriteMainWindow
{
public:
    // The window reads this when it is created, so a test has to set it before freshWindow().
    bool maximized = false;
    // Kept in call order, so a test can compare the whole sequence and also notice a call too
    // many.
    QStringList calls;

    void showDynamicPage(const QString&) override {}
    void showFavoriteDynamicPage(const QString&) override {}
    void minimizeFavoriteWindow() override { calls << QStringLiteral("min"); }
    bool isFavoriteWindowMaximized() const override { return maximized; }
    void maximizeOrRestoreFavoriteWindow() override { calls << QStringLiteral("max"); }
    void closeFavoriteWindow() override { calls << QStringLiteral("close"); }
};

// The scripts of each page of the scripted browser that ran a script mentioning the text.
QList<QStringList> pagesMentioning(const QString& text)
{
    ChatPageBench::settle();
    QList<QStringList> pages;
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        // The page's full script list is kept, not just the matching scripts, because
        // firstOpenDoesNotWait checks what ran before the message and in which order. Closed
        // browsers are not skipped here, unlike in loadNewPages().
        const QStringList scripts = ChatPageBench::scriptsOf(browser->GetIdentifier());
        if (!scripts.filter(text).isEmpty())
            pages << scripts;
    }
    return pages;
}

// Scripts all pages of the scripted browser ran that mention the text.
QStringList scriptsMentioning(const QString& text)
{
    // Counts scripts, not occurrences: one script naming the text twice adds one entry, while the
    // same script run in two pages adds two.
    QStringList found;
    for (const QStringList& page : pagesMentioning(text))
        found << page.filter(text);
    return found;
}

} // namespace

// The favorites window: which list acts, which page opens, where chat pictures go, and the
// window buttons.
class TestFavoriteWidget : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Plays the storage that the service's redirect points to; its address goes into the download
    // answer in init(), so it has to be running by then.
    LoopbackServer m_storage{LoopbackServer::Http};
    // Held by pointer because it is built from the context of the service double, which
    // initTestCase() starts first; it is released before that double stops.
    std::unique_ptr<ConvertFixture> m_fx;
    FavoriteBench m_bench;
    MainWindowDouble m_mainWindow;
    // Browser ids that already got their load. The set lasts for the whole run, so it relies on
    // the scripted browser not giving an id out twice.
    QSet<int> m_loaded;

    // Answers the load of every page that has not loaded yet; how many there were.
    int loadNewPages()
    {
        int loaded = 0;
        for (CefBrowserImpl* browser : CefRuntime::browsers()) {
            const int id = browser->GetIdentifier();
            // A browser that has no scripted page yet is passed over without being marked, so a
            // later call can still load it.
            if (browser->isClosed() || m_loaded.contains(id) || !CefScriptedPage::forBrowser(id))
                continue;
            // Marked before the load is answered, so that a timer tick arriving during load()
            // could not answer the same page a second time.
            m_loaded.insert(id);
            ++loaded;
            CefScriptedDriver(browser).load(ChatPageBench::requestedPage(browser), true);
        }
        return loaded;
    }

    // Answers, until the test ends, every page that a window made in it makes.
    QTimer m_pageLoader;

    // A fresh window whose browser pages load as soon as they are made.
    FavoriteWidget* freshWindow()
    {
        // Deleting the old window makes instance() build a new one. Pointers taken from an earlier
        // window are dead after this, as are those to its lists and pages.
        delete FavoriteWidget::instance();
        FavoriteWidget* window = FavoriteWidget::instance();
        window->resize(917, 544);
        // The timer fires only while a test runs the event loop, so right after this returns no
        // page has been loaded by it. It keeps running until cleanup(), which covers pages whose
        // browsers are made later.
        m_pageLoader.start();
        return window;
    }

    // stackedWidget_2 is the right half of the window and stackedWidget the left half; right pages
    // are compared by index, left ones by widget or object name.
    static int rightPage(FavoriteWidget* window) { return window->form().stackedWidget_2->currentIndex(); }
    static QWidget* leftPage(FavoriteWidget* window) { return window->form().stackedWidget->currentWidget(); }

    // Makes a row the one that forward and delete act on, by a right click in its middle. The row
    // must exist, since itemOf() gives null for an unknown code, and the window should be shown
    // first so that visualRect() has a real layout to report.
    static void pressRow(FavoriteListView* view, qint64 code)
    {
        const QRect rect = view->visualRect(view->itemOf(code)->index());
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, rect.center());
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, rect.center());
    }

private slots:
    void initTestCase()
    {
        // The query type and the scripted backend are set before anything can create a browser
        // page.
        QCefQuery::registerType();
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        DBInstall();
        // Answers whatever path is asked, so any download that follows the redirect gets the same
        // bytes.
        m_storage.setFallback([](const LoopbackRequest&, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = "picture bytes";
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        QVERIFY(m_bench.load());
        FavoriteChatMsgDialog::setLoadTimeLimit(kPageLoadLimitMs);
        FavoriteDynamicDialog::setLoadTimeLimit(kPageLoadLimitMs);
        // The link keeps using this address, so it is taken back in cleanupTestCase(). It has to
        // be in place before the first window, which asks for the maximised state while it is
        // being created.
        FavoriteMainWindowLink::install(&m_mainWindow);
        m_pageLoader.setInterval(10);
        connect(&m_pageLoader, &QTimer::timeout, this, [this] { loadNewPages(); });
    }

    void cleanupTestCase()
    {
        // The window goes first, while the main window link, the fixture, the service double and
        // the scripted browser it works with are all still there.
        delete FavoriteWidget::instance();
        FavoriteMainWindowLink::install(nullptr);
        m_fx.reset();
        m_double.stop();
        CefScriptedDriver::stop();
    }

    void init()
    {
        m_double.reset();
        // By default the list is valid but empty, so a refreshed window gets no rows unless a test
        // replaces this answer or hands rows to the list itself.
        m_double.answerAt(kList, 200, "{\"code\":0,\"totalCount\":0,\"favoriteList\":[]}");
        // A download takes two steps: the service answers 302, and the client then fetches
        // /bucket/obj?sig=s from m_storage. Tests can therefore stall a picture at either step, at
        // the service or at the storage.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        FavoriteBench::clear();
        CommonFun::setConnected(true);
        m_mainWindow.maximized = false;
        m_mainWindow.calls.clear();
    }

    void cleanup()
    {
        // Without this the timer would go on into the next test and load pages that
        // firstOpenDoesNotWait and closedBeforePagesLoad need unloaded. The window itself stays
        // alive until the next test deletes it.
        m_pageLoader.stop();
        QVERIFY(m_double.finish());
    }

    void openByType_data()
    {
        QTest::addColumn<FavoriteData>("favorite");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("url");
        const QString h = QStringLiteral("https://h.example.com/");
        const QString p = QStringLiteral("https://p.example.com/");
        const QString m = QStringLiteral("https://m.example.com/");
        // The later links are filled in as well, so each row shows which one wins: h over p and m,
        // then p over m, then m alone.
        QTest::newRow("service, hlink") << serviceOf(1, h, p, m, false) << int(ServicePage) << true << h;
        QTest::newRow("service, plink") << serviceOf(1, "", p, m, false) << int(ServicePage) << true << p;
        QTest::newRow("service, mlink") << serviceOf(1, "", "", m, false) << int(ServicePage) << true << m;
        QTest::newRow("service, se") << serviceOf(1, h, "", "", true) << int(ServicePage) << false << h;
        QTest::newRow("service without part") << kindOf(1, "serviceMessage") << int(DefaultPage) << true << "";
        QTest::newRow("web") << kindOf(2, "webMessage") << int(ServicePage) << true << "https://web.example.com/p";
        QTest::newRow("chat text") << chatOf(kBig, 1, "hello") << int(ChatPage) << true << "";
        // The repeated piece is 15 UTF-16 units long, so 20971520 / 15 gives 1398101 copies and a
        // text of 20971515 units. The size in the row name thus counts characters, not bytes.
        QTest::newRow("chat text of 20 MiB")
            << chatOf(kBig, 1, QStringLiteral("saved words 收藏 ").repeated(20 * 1024 * 1024 / 15)) << int(ChatPage)
            << true << "";
        QTest::newRow("chat file") << chatOf(3, 23, "{\"id\":\"c1\",\"n\":\"plan.doc\",\"sz\":2048}") << int(ChatPage)
                                   << true << "";
        // A notice has no page of its own: the right side stays where it was, which in a new
        // window is the default page, yet delete and forward are shown.
        QTest::newRow("chat notice keeps page") << chatOf(4, 5, "{\"t\":\"Notice\"}") << int(DefaultPage) << true << "";
        QTest::newRow("service mix") << kindOf(5, "serviceMixMessage") << int(ChatPage) << false << "";
        QTest::newRow("post") << kindOf(6, "dynamicMessage") << int(DynamicPage) << false << "";
        // Even an unknown kind becomes the current favorite and can be deleted; it just opens no
        // page and cannot be forwarded.
        QTest::newRow("other kind") << kindOf(7, "noteMessage") << int(DefaultPage) << false << "";
    }

    void openByType()
    {
        QFETCH(FavoriteData, favorite);
        QFETCH(int, page);
        QFETCH(bool, forward);
        QFETCH(QString, url);
        // A new window for each row, because rows that expect the default page would otherwise see
        // the page opened by the row before.
        FavoriteWidget* window = freshWindow();
        window->refreshView();
        QCOMPARE(rightPage(window), int(DefaultPage));
        window->slot_openFavoriteDiag(favorite);
        QCOMPARE(window->currentFavoriteCode(), QString::number(favorite.favoriteCode));
        QCOMPARE(rightPage(window), page);
        // The window is not shown in this test, so isVisible() would be false for every button.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(!window->form().btnDelete->isHidden());
        QCOMPARE(!window->form().btnForward->isHidden(), forward);
        // An empty url means that the row says nothing about the address, not that the address
        // should be empty.
        if (!url.isEmpty())
            QCOMPARE(window->form().servicePage->currentUrl(), url);
        // The manager outlives the windows, so it must point at the dialog of the new window and
        // not at that of the deleted one.
        QCOMPARE(FavoriteDynamicManager::instance()->page(),
                 static_cast<IFavoriteDynamicPage*>(window->getDynamicDialog()));
    }

    // The first open comes back to the event loop before any page has loaded; the rows arrive
    // afterwards, and favorites opened meanwhile reach their pages once the pages have loaded,
    // once each and in order.
    void firstOpenDoesNotWait()
    {
        // freshWindow() is avoided here because its timer would load the pages before the checks
        // on the unloaded state.
        delete FavoriteWidget::instance();
        m_double.answerAt(kList, 200,
                          "{\"code\":0,\"totalCount\":1,\"favoriteList\":[{\"favoriteCode\":12,"
                          "\"favoriteType\":\"serviceMessage\",\"createTime\":1,\"content\":{\"title\":\"x\"}}]}");
        // A zero timer fires on the first turn of the event loop. If creating, showing or
        // refreshing the window ran a loop of its own to wait for a page, the flag would already
        // be set at the check below.
        bool loopRan = false;
        QTimer::singleShot(0, [&] { loopRan = true; });
        FavoriteWidget* window = FavoriteWidget::instance();
        window->show();
        window->refreshView();
        QVERIFY(!loopRan);
        QVERIFY(!window->form().PicMsgPage->isPageLoaded());
        QVERIFY(!window->form().dynamicPage->isPageLoadOk());
        // No page has a browser yet: each makes its own when first needed.
        ChatPageBench::settle();
        // Called for its count as well as its effect: 0 shows that there was no browser page
        // waiting to be loaded.
        QCOMPARE(loadNewPages(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(window->form().initListView->itemOf(12), TestWait::scaled(10000));

        const QString early = QStringLiteral("EARLYWORD");
        const QString post = QStringLiteral("post text");
        FavoriteData chat = chatOf(7, 1, early);
        window->slot_openFavoriteDiag(chat);
        QCOMPARE(rightPage(window), int(ChatPage));
        FavoriteData moments = kindOf(13, "dynamicMessage");
        window->slot_openFavoriteDiag(moments);
        QCOMPARE(rightPage(window), int(DynamicPage));
        // Both right pages have already been switched to, but their content has to be kept back
        // until the pages load.
        QVERIFY(scriptsMentioning(early).isEmpty());
        QVERIFY(scriptsMentioning(post).isEmpty());
        int loaded = 0;
        // The macro evaluates the expression again on each poll, so the sum grows while the chat
        // and dynamic pages get their browsers, possibly in different turns.
        QTRY_VERIFY_WITH_TIMEOUT((loaded += loadNewPages()) >= 2, TestWait::scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(window->form().PicMsgPage->isPageLoaded(), TestWait::scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(window->form().dynamicPage->isPageLoadOk(), TestWait::scaled(10000));
        QTRY_COMPARE_WITH_TIMEOUT(pagesMentioning(early).size(), 1, TestWait::scaled(10000));
        const QStringList chatPage = pagesMentioning(early).first();
        // Exactly three scripts: bubble setting, clearing, then the message. Clearing after the
        // append would wipe the message, and a second delivery would make the list longer.
        QCOMPARE(chatPage.size(), 3);
        QVERIFY2(chatPage.at(0).startsWith(QStringLiteral("setBubbleEnabled(")), qPrintable(chatPage.at(0)));
        QCOMPARE(chatPage.at(1), QStringLiteral("clearWeb()"));
        QVERIFY2(chatPage.at(2).startsWith(QStringLiteral("fnAppendMessage(")), qPrintable(chatPage.at(2)));
        QTRY_COMPARE_WITH_TIMEOUT(scriptsMentioning(post).size(), 1, TestWait::scaled(10000));
        // Together with the count above this means one script in one page, so the post was
        // delivered once.
        QCOMPARE(pagesMentioning(post).size(), 1);
    }

    // Closed before its pages have loaded, with favorites waiting for them: the late loads
    // reach nothing.
    void closedBeforePagesLoad()
    {
        delete FavoriteWidget::instance();
        FavoriteWidget* window = FavoriteWidget::instance();
        const QString early = QStringLiteral("CLOSEDWORD");
        FavoriteData chat = chatOf(8, 1, early);
        window->slot_openFavoriteDiag(chat);
        FavoriteData moments = kindOf(14, "dynamicMessage");
        window->slot_openFavoriteDiag(moments);
        // Deleted with a chat message and a post still waiting, so the loads answered next must
        // not touch the window or its pages.
        delete window;
        loadNewPages();
        // Looks for the chat word only, as it belongs to this test alone; the post text comes from
        // kindOf() and is used by other tests too.
        QVERIFY(scriptsMentioning(early).isEmpty());
    }

    // Spaces return to the initial list without reloading it; delete acts on the active list,
    // forward only on the initial one; a search deletion also leaves the initial list.
    void activeList()
    {
        FavoriteWidget* window = freshWindow();
        window->refreshView();
        // Counts the refresh as request one, which makes the search below request two and lets the
        // end of the test show that there was no third.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kList).size(), 1, TestWait::scaled(10000));
        FavoriteListView* initial = window->form().initListView;
        FavoriteListView* search = window->form().searchListView;
        QCOMPARE(initial->type(), 1);
        // Rows are handed straight to the list, past the service. Code 12 is in both lists on
        // purpose: the search result below holds it too.
        initial->slot_showServerSearchedResult({serviceOf(kBig, "https://h.example.com/", "", "", false),
                                                serviceOf(12, "https://h.example.com/", "", "", false)});
        window->show();
        pressRow(initial, kBig);

        // Replaces the answer only now, after the first refresh has been asked for, so that the
        // search is the request that gets row 12.
        m_double.answerAt(kList, 200,
                          "{\"code\":0,\"totalCount\":1,\"favoriteList\":[{\"favoriteCode\":12,"
                          "\"favoriteType\":\"serviceMessage\",\"createTime\":1,\"content\":{\"title\":\"x\"}}]}");
        window->form().lineEdit->setText(QStringLiteral("news"));
        // List type 0 is the search list and 1 the initial list.
        QCOMPARE(window->activeListType(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kList).size(), 2, TestWait::scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(search->itemOf(12), TestWait::scaled(10000));
        QCOMPARE(leftPage(window), window->form().favoriteSearchPage);
        pressRow(search, 12);

        // A row is pressed in the search list, so nothing but the active list can be the reason
        // that no forward goes out.
        window->slot_forwardFavorite();
        QVERIFY(FavoriteBench::received(PLUGIN_ID_BRELINVIEW, 4669).isEmpty());
        m_double.answerAt(kRemove, 200, "{\"code\":0}");
        window->slot_deleteFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(!search->itemOf(12), TestWait::scaled(10000));
        QCOMPARE(m_double.requestsTo(kRemove).first().params.value(QStringLiteral("favoriteCode")),
                 QStringLiteral("12"));
        // One deletion in the search list removes code 12 from both lists, while the other row of
        // the initial list stays.
        QVERIFY(!initial->itemOf(12));
        QVERIFY(initial->itemOf(kBig));

        window->form().lineEdit->setText(QStringLiteral("   "));
        QCOMPARE(window->activeListType(), 1);
        QCOMPARE(leftPage(window), window->form().favoriteInitPage);
        // qWaitFor returns early only when a third request shows up, so a passing run spends the
        // full 300 ms here.
        QVERIFY(!QTest::qWaitFor([this] { return m_double.requestsTo(kList).size() > 2; }, 300));
        // No row is pressed again: kBig was chosen before the search, and the initial list has to
        // keep that choice while the search list is in front.
        window->slot_forwardFavorite();
        // Only this forward reached the chat plugin, not the one from the search list.
        QTRY_COMPARE_WITH_TIMEOUT(FavoriteBench::received(PLUGIN_ID_BRELINVIEW, 4669).size(), 1, TestWait::bound(500));
        window->slot_deleteFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(!initial->itemOf(kBig), TestWait::scaled(10000));
        QCOMPARE(m_double.requestsTo(kRemove).last().params.value(QStringLiteral("favoriteCode")),
                 QString::number(kBig));
    }

    void switchPages_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("rightReset");
        QTest::newRow("0 empty") << 0 << "emptyPage" << true;
        QTest::newRow("1 initial") << 1 << "favoriteInitPage" << false;
        QTest::newRow("2 search") << 2 << "favoriteSearchPage" << false;
        QTest::newRow("3 nothing found") << 3 << "noSearchPage" << false;
        // Values 4 and 5 lead to the same left page and differ in the right side: 4 puts it back
        // to the default page and hides delete, 5 leaves it alone.
        QTest::newRow("4 right reset") << 4 << "failPage" << true;
        QTest::newRow("5 failure") << 5 << "failPage" << false;
        // A new window starts on failPage, so a value without a page of its own is expected to
        // leave it there.
        QTest::newRow("9 nothing") << 9 << "failPage" << false;
    }

    void switchPages()
    {
        QFETCH(int, value);
        QFETCH(QString, left);
        QFETCH(bool, rightReset);
        FavoriteWidget* window = freshWindow();
        QCOMPARE(leftPage(window)->objectName(), QStringLiteral("failPage"));
        // Opening a web favorite moves the right side to the service page and shows delete. From
        // the default page a reset could not be told from no change.
        FavoriteData web = kindOf(2, "webMessage");
        window->slot_openFavoriteDiag(web);
        window->slot_switchStackPage(value);
        QCOMPARE(leftPage(window)->objectName(), left);
        QCOMPARE(rightPage(window), rightReset ? int(DefaultPage) : int(ServicePage));
        QCOMPARE(window->form().btnDelete->isHidden(), rightReset);
    }

    // A chat picture that finishes after another favorite was opened reaches the list only.
    void chatPictureAfterSwitch()
    {
        FavoriteWidget* window = freshWindow();
        window->refreshView();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kList).size(), 1, TestWait::scaled(10000));
        const QString body = QStringLiteral("{\"id\":\"late.png\",\"fid\":\"LATE1\",\"sz\":10,\"tp\":0}");
        FavoriteData chat = chatOf(kBig, 3, body);
        m_storage.clearRequests();
        // The service still redirects but the storage keeps its reply back, so the picture stays
        // under way while another favorite is opened.
        m_storage.setFallback(LoopbackServer::held());
        window->form().initListView->slot_showServerSearchedResult({chat, kindOf(2, "webMessage")});
        window->slot_openFavoriteDiag(chat);
        // The chat page must be loaded, or a missing script later could simply mean that the page
        // was not ready to take one.
        QTRY_VERIFY_WITH_TIMEOUT(window->form().PicMsgPage->isPageLoaded(), TestWait::scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_storage.heldCount() >= 1, TestWait::scaled(10000));
        FavoriteData web = kindOf(2, "webMessage");
        window->slot_openFavoriteDiag(web);
        // Taken as a baseline instead of expecting zero, since placing the message may already
        // have run scripts that name the file.
        const int before = scriptsMentioning(QStringLiteral("LATE1")).size();
        // Swapped before the release, so that no request arriving from here on is held.
        m_storage.setFallback(LoopbackServer::answer(200, "picture bytes", {}, "application/octet-stream"));
        m_storage.releaseHeld();

        const QString target = m_fx->pictureFolder() + QStringLiteral("late.png");
        QTRY_COMPARE_WITH_TIMEOUT(
            window->form().initListView->itemOf(kBig)->data(FavoriteListView::PictureRole).toString(),
            QFileInfo(target).absoluteFilePath(), TestWait::scaled(10000));
        // The list already has the picture by now; the extra wait gives a wrongly sent page script
        // time to appear before the count is compared.
        QTest::qWait(100);
        QCOMPARE(scriptsMentioning(QStringLiteral("LATE1")).size(), before);
        // Downloads are keyed by favorite code followed directly by file id, here 6000000007LATE1.
        QVERIFY(window->chatPictureDownloads().contains(QString::number(kBig) + QStringLiteral("LATE1")));
        QFile::remove(target);
    }

    // An opened saved rich text of many pictures places a bounded count; a few come at a time,
    // the rest wait; opening another favorite drops what waits.
    void richTextPictures_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::newRow("3,000 pictures") << 3000;
        QTest::newRow("two pictures") << 2;
    }

    void richTextPictures()
    {
        QFETCH(int, pictures);
        FavoriteWidget* window = freshWindow();
        // With status 0 the double holds the requests instead of answering. No download can
        // finish, so the running count stays still while it is compared.
        m_double.answerAt(kDownload, 0, QByteArray());
        QStringList images;
        // Both places of %1 take the same number: for i = 1 the name is rich1.png and the file id
        // RICH1.
        for (int i = 0; i < pictures; ++i)
            images << QStringLiteral("{\"id\":\"rich%1.png\",\"fid\":\"RICH%1\",\"sz\":10,\"tp\":0}").arg(i);
        // Each {@img} mark in the text pairs with one entry of img. For two pictures the text is
        // a{@img}a{@img} and img has two objects.
        const QString body = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}")
                                 .arg(QStringLiteral("a{@img}").repeated(pictures), images.join(QLatin1Char(',')));
        FavoriteData chat = chatOf(kBig, 4, body);
        window->slot_openFavoriteDiag(chat);

        // The expected numbers come from the limits themselves. With two pictures and both limits
        // at 2 or more, 2 are placed, 2 run and 0 wait; with 3,000, whatever is placed beyond the
        // running limit has to wait.
        const int placed = qMin(pictures, OutsideBounds::kOpenedItemPictures);
        const int running = qMin(placed, OutsideBounds::kViewDownloadsAtOnce);
        const ViewDownloads* downloads = window->openedPictureDownloads();
        // The text's pieces place their pictures over later turns: the counts are read once
        // the last piece is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!window->form().PicMsgPage->isShowingInTurns(), TestWait::bound(2000));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), running, TestWait::bound(2000));
        QCOMPARE(downloads->runningCount(), running);
        QCOMPARE(downloads->waitingCount(), placed - running);
        QCOMPARE(downloads->startedCount(), running);

        FavoriteData web = kindOf(2, "webMessage");
        window->slot_openFavoriteDiag(web);
        // Checked without polling: the waiting pictures must be gone by the time the open returns.
        // Those already started still count as started, and the request count below shows that
        // none followed them.
        QCOMPARE(downloads->waitingCount(), 0);
        QCOMPARE(downloads->startedCount(), running);
        QCOMPARE(m_double.requestsTo(kDownload).size(), running);
    }

    // A picture name from a body never leaves the picture folder.
    void chatPictureNameStaysInFolder()
    {
        FavoriteWidget* window = freshWindow();
        // The first argument is the key, favorite code plus file id, so "9" and "F" give "9F". The
        // name climbs two folders up, and only its last part, escape.png, may be used.
        window->startChatPictureDownload(QStringLiteral("9F"), QStringLiteral("9"), QStringLiteral("F"),
                                         QStringLiteral("../../escape.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kDownload).isEmpty(), TestWait::scaled(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_fx->pictureFolder() + QStringLiteral("escape.png")), TestWait::scaled(10000));
        QVERIFY(!QFileInfo::exists(m_fx->home.filePath(QStringLiteral("files/escape.png"))));

        // A name with nothing left of it asks for nothing.
        const int asked = m_double.requestsTo(kDownload).size();
        window->startChatPictureDownload(QStringLiteral("9G"), QStringLiteral("9"), QStringLiteral("G"),
                                         QStringLiteral("../"));
        // Compared with the count so far, because the first download of this test has already
        // asked.
        QVERIFY(!QTest::qWaitFor([&] { return m_double.requestsTo(kDownload).size() > asked; }, 300));
    }

    // The maximise button shows restore when the main window is maximised at creation, and
    // flips on every change; the buttons and a double click on the right reach the main window.
    void windowButtons()
    {
        m_mainWindow.maximized = true;
        FavoriteWidget* window = freshWindow();
        QVERIFY(window->isMaximizedShown());
        QCOMPARE(window->form().btnMax->toolTip(), QStringLiteral("restore"));
        // The window is only told that something changed and flips its own state: the double still
        // reports maximised, yet the button now offers "max". A missed or doubled notice would
        // leave the two out of step.
        window->slot_notifyWindowsSize();
        QCOMPARE(window->form().btnMax->toolTip(), QStringLiteral("max"));
        window->slot_notifyWindowsSize();
        QCOMPARE(window->form().btnMax->toolTip(), QStringLiteral("restore"));

        m_mainWindow.maximized = false;
        // The earlier window is deleted in this call, so the pointer has to be assigned anew
        // before it is used again.
        window = freshWindow();
        QCOMPARE(window->form().btnMax->toolTip(), QStringLiteral("max"));

        window->show();
        window->slot_min();
        window->slot_max();
        window->slot_close();
        // 40 pixels past the left panel's edge, so the point follows the panel's width; the window
        // has to be wide enough to contain it.
        const QPoint onRight(window->form().leftWidget->width() + 40, 10);
        QTest::mouseDClick(window, Qt::LeftButton, {}, onRight);
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(10, 10));
        // The last "max" comes from the double click on the right; the one at (10, 10) lies on the
        // left panel and adds no call.
        QCOMPARE(m_mainWindow.calls, (QStringList{"min", "max", "close", "max"}));
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_favoritewidget shot
    void shot()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        FavoriteWidget* window = freshWindow();
        window->refreshView();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kList).size(), 1, TestWait::scaled(10000));
        FavoriteData chat = chatOf(kBig, 1, QStringLiteral("下午三点开会，请准时参加"));
        chat.createTime = QDateTime::currentMSecsSinceEpoch();
        FavoriteData web = kindOf(2, "webMessage");
        web.createTime = chat.createTime;
        // The service's empty first page has switched to the empty page; rows come after.
        QTRY_COMPARE_WITH_TIMEOUT(leftPage(window), window->form().emptyPage, TestWait::scaled(10000));
        window->form().initListView->slot_showServerSearchedResult(
            {chat, web, chatOf(3, 23, QStringLiteral("{\"id\":\"c1\",\"n\":\"季度报告.pdf\",\"sz\":204800}"))});
        // The empty reply left emptyPage in front, so the initial list is brought back by its
        // value, 1.
        window->slot_switchStackPage(1);
        window->slot_openFavoriteDiag(chat);
        // Replaces the fixed size from freshWindow() with one scaled for the chosen DPI.
        window->resize(DpiScale::scaleValue(917), DpiScale::scaleValue(544));
        window->show();
        // A window that is not yet exposed may not have painted, so the picture is taken only
        // afterwards.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(WindowShots::shoot(window, folder, QStringLiteral("FavoriteWidget")));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFavoriteWidget)
#include "tst_favoritewidget.moc"
