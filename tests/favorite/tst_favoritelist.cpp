/*
 * Drives FavoriteListView against a loopback service and checks the requests it sends, the rows it
 * builds, the texts it shows and the pictures it draws. FavoriteService answers the list route
 * page by page from a few counters, which a test sets before it makes the view ask; answers can
 * also be passed straight into the view's slots, with no request for the list behind them.
 * Requests that did go out are read back from the service double, so a check can compare the pages
 * asked for as well as the rows. QtTest runs init before and cleanup after each data row, so
 * service state never carries over. A test that has started a request waits for it and settles
 * before returning, because a late request would be counted in the next test.
 */
#include "../http/ServiceDouble.h"
#include "ConvertFixture.h"
#include "FifoReaderWatch.h"
#include "HostileHeads.h"
#include "FavoriteRecords.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "WindowShots.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "constants/StyleConstants.h"
#include "favorite/FavoriteDelegate.h"
#include "favorite/FavoriteListView.h"
#include "http/HttpFavorite.h"
#include "http/ViewDownloads.h"
#include "records/FavoriteData.h"
#include "records/HttpResponseData.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QUrlQuery>

#include <atomic>
#include <memory>

// QTest::addColumn and QFETCH carry values in a QVariant, which needs the type declared here. The
// macro specialises a template, so it has to stand at global scope and ahead of the first use as a
// column type.
Q_DECLARE_METATYPE(FavoriteData)

namespace {

// The test runs in the program's folder, where its own pictures are, while this lives.
class InProgramFolder
{
public:
    // The old folder is taken in the initialiser list, before the body changes it; read
    // afterwards, it would be the program's folder and the destructor would restore nothing.
    InProgramFolder() : m_before(QDir::currentPath()) { QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR)); }
    ~InProgramFolder() { QDir::setCurrent(m_before); }
    // A copy would set the folder back a second time, possibly while another object still relies
    // on the changed one.
    InProgramFolder(const InProgramFolder&) = delete;
    InProgramFolder& operator=(const InProgramFolder&) = delete;

private:
    QString m_before;
};

const QString kList = QStringLiteral("/center/favorites/getFavoriteList.do");
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");
// Larger than 32 bits can hold: cut to 32 bits, 5000000000 becomes 705032704, so a narrowing
// anywhere on the way shows up as a different code.
const qint64 kBigCode = Q_INT64_C(5000000000);

QByteArray chatFavorite(qint64 code)
{
    // The code is written as a bare JSON number, so the big codes also go through the view's
    // number parsing; the employee code is a string and keeps its leading zeros.
    return "{\"favoriteCode\":" + QByteArray::number(code)
           + ",\"favoriteType\":\"chatMessage\",\"createTime\":1500000000000,"
             "\"content\":{\"subType\":1,\"body\":\"hello\",\"nickName\":\"Ann\",\"employeeCode\":\"007\"}}";
}

// The favorites service: `total` favorites with codes first + 0 .. total - 1, answered
// page by page as asked; pages listed in `failing` answer 500 once.
class FavoriteService
{
public:
    // The counters are atomic and the canned answer has a mutex, so the route handler may run on
    // another thread than the test that sets them.
    std::atomic<int> total{0};
    std::atomic<qint64> first{1};
    std::atomic<int> failOnce{0};

    // Every page gets this answer while status is not 0.
    void setCanned(int status, const QByteArray& body)
    {
        // Status and body change under one lock, so a request never gets the new status with the
        // old body.
        QMutexLocker lock(&m_mutex);
        m_cannedStatus = status;
        m_cannedBody = body;
    }

    void install(LoopbackServer& server)
    {
        // The handler keeps a pointer to this object, so the object has to stay alive until the
        // server has stopped.
        server.route("POST", kList, [this](const LoopbackRequest& request, LoopbackReply& reply) {
            // Pages are counted from 1. A missing or unreadable number parses as 0, which equals
            // an unset failOnce and is therefore answered with 500.
            const int page = request.params.value(QStringLiteral("pageNo")).toInt();
            const int size = request.params.value(QStringLiteral("pageSize")).toInt();
            {
                QMutexLocker lock(&m_mutex);
                // A canned answer goes before failOnce and total, so those two have no effect
                // while a status is set.
                if (m_cannedStatus != 0) {
                    reply.status = m_cannedStatus;
                    reply.contentType = "application/json";
                    reply.body = m_cannedBody;
                    return;
                }
            }
            if (page == failOnce.load()) {
                // Cleared before the answer is given, so the next request for the same page
                // succeeds. With failOnce 2, page 2 fails, and page 2 asked again brings its rows.
                failOnce = 0;
                reply.status = 500;
                return;
            }
            QByteArrayList items;
            const int count = total.load();
            // Page 3 of size 10 with a total of 21 starts at index 20 and stops before 21: one
            // favorite, with code first + 20. A page past the end gives an empty list.
            for (int i = (page - 1) * size; i < page * size && i < count; ++i)
                items << chatFavorite(first.load() + i);
            reply.contentType = "application/json";
            // totalCount is the size of the whole collection, not of this page; the view works out
            // its number of pages from it.
            reply.body = "{\"code\":0,\"totalCount\":" + QByteArray::number(count) + ",\"favoriteList\":["
                         + items.join(',') + "]}";
        });
    }

private:
    QMutex m_mutex;
    int m_cannedStatus = 0;
    QByteArray m_cannedBody;
};

// Keeps the order of the requests and any repeats, so a page asked for twice shows as {1, 1, 2}.
QList<int> pagesAsked(const QList<LoopbackRequest>& requests)
{
    QList<int> pages;
    for (const LoopbackRequest& request : requests)
        pages << request.params.value(QStringLiteral("pageNo")).toInt();
    return pages;
}

// Builds the favorite through the same conversion a chat message takes, and adds the code
// afterwards because the chat record carries none. For sub-types other than plain text, the body
// is itself a small JSON text.
FavoriteData chatOf(qint64 code, int subType, const QString& body)
{
    FavoriteChatData chat;
    chat.subType = subType;
    chat.body = body;
    chat.nickName = QStringLiteral("Ann");
    chat.employeeCode = QStringLiteral("007");
    FavoriteData favorite = FavoriteData::fromChatMessage(chat);
    favorite.favoriteCode = code;
    return favorite;
}

// The kind is set by hand here, unlike in chatOf, where the conversion makes the favorite. The
// type is a string: "4" makes the row's text end in the vote label, as rows() checks.
FavoriteData postOf(qint64 code, const QString& content, const QString& type, const QStringList& pictures)
{
    DynamicResponseData post;
    post.content = content;
    post.type = type;
    post.pictureIds = pictures;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("dynamicMessage");
    favorite.setDynamicMessage(post);
    favorite.favoriteCode = code;
    return favorite;
}

} // namespace

// Holds what the tests share: the service double, the list answers installed in it and the
// conversion fixture. Each test makes its own views, so paging state, known codes and waiting
// pictures start fresh, while files in the fixture's folders outlive a test unless it removes
// them.
class TestFavoriteList : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    FavoriteService m_service;
    // Made in initTestCase rather than with the object, since it takes the context of a double
    // that has already been started.
    std::unique_ptr<ConvertFixture> m_fx;

    // The pages the list route has been asked for since the current data row began, in order.
    QList<int> pages() const { return pagesAsked(m_double.requestsTo(kList)); }

public:
    // The list route reads m_service, declared after the double.
    ~TestFavoriteList() override { m_double.service().stop(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        // The route is in place before the fixture or a view exists, so no list request can meet a
        // server without it.
        m_service.install(m_double.service());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        FavoriteListView probe;
    }

    void cleanupTestCase()
    {
        // The fixture was given a pointer to the double's context, so it goes before the double
        // stops.
        m_fx.reset();
        m_double.stop();
    }

    void init()
    {
        // The tests compare pages() with whole lists such as {1}, which holds only if the requests
        // of the row before are forgotten.
        m_double.reset();
        m_service.setCanned(0, QByteArray());
        m_service.total = 0;
        m_service.first = 1;
        m_service.failOnce = 0;
        // failedPageAskedAgain takes the connection away for a while; if a check there ends the
        // test early, this line brings it back for the next one.
        CommonFun::setConnected(true);
    }

    // A failed check here counts against the row that has just run, so what a test leaves behind
    // is reported under its own name.
    void cleanup() { QVERIFY(m_double.finish()); }

    // Heights are in unscaled pixels. A page never goes below ten favorites: 0, 624 and 625 all
    // give 10, and 1080 gives 13.
    void pageSize_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        QTest::newRow("no screen") << 0 << 10;
        QTest::newRow("below five rows") << 5 * 125 - 1 << 10;
        QTest::newRow("five rows") << 5 * 125 << 10;
        QTest::newRow("tall") << 1080 << 13;
    }

    void pageSize()
    {
        QFETCH(int, height);
        QFETCH(int, count);
        // The height is scaled first because the view counts in scaled pixels; the expected counts
        // then hold at whatever scale the test runs.
        QCOMPARE(FavoriteListView::pageCountForHeight(DpiScale::scaleValue(height)), count);
        FavoriteListView view;
        // The fill count stays one below the page size, so with pages of 10 it is 9.
        QCOMPARE(view.pageFillCount(), view.pageCount() - 1);
        QVERIFY(view.pageCount() >= 10);
    }

    // With ten to a page, 20 favorites make exactly 2 pages and 21 make 3, the last holding a
    // single row. The pair catches a page count that is one off in either direction.
    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPage");
        QTest::newRow("divides exactly") << 20 << 2;
        QTest::newRow("one more") << 21 << 3;
    }

    // Page 1 fills the screen, so the next page waits for a scroll to the bottom; the last
    // page ends scroll paging.
    void paging()
    {
        QFETCH(int, total);
        QFETCH(int, totalPage);
        m_service.total = total;
        FavoriteListView view;
        // Type 1 is the list as first opened and type 0 the search results. The type is set before
        // initData because it decides how an answer is reported, as answers() shows.
        view.setType(1);
        // The row counts below take pages of ten for granted. On a screen tall enough for a larger
        // page the test ends here, instead of failing later with confusing numbers.
        QCOMPARE(view.pageCount(), 10);
        // The spy is attached before the request goes out, so an early signal is caught too. It
        // has to stay empty to the end: a list that fills normally never asks the window to
        // switch.
        QSignalSpy switched(&view, &FavoriteListView::signal_switchStackPage);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, TestWait::scaled(10000));
        QCOMPARE(view.totalPage(), totalPage);
        // Ten rows are enough for the screen, so page 2 must not have been asked for yet.
        QCOMPARE(pages(), QList<int>{1});
        QList<int> expected{1};
        for (int page = 2; page <= totalPage; ++page) {
            // The slot is called directly because the view is not shown, and a scroll bar that
            // already stands at its maximum sends no signal when it is set there again.
            view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
            expected << page;
            // The last page may be short: with 21 favorites, page 3 brings the count to min(21,
            // 30) = 21.
            QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), qMin(total, page * 10), TestWait::scaled(10000));
        }
        // Mode 3 is the state after the last page, in which reaching the bottom asks for nothing
        // more.
        QCOMPARE(view.pagingMode(), 3);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        // A request sent by mistake needs time to reach the service; without this pause the
        // comparison below could pass before it arrives.
        ServiceDouble::settle(3);
        QCOMPARE(pages(), expected);
        QVERIFY(switched.isEmpty());
    }

    // The same answer means different things to the two lists. Nothing found gives 0 for the first
    // list and 3 for a search; status 999 gives 5 for the first list but again 3 for a search.
    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("page");
        QTest::newRow("initial empty") << 1 << 200 << QByteArray("{\"code\":0,\"totalCount\":0}") << 0;
        QTest::newRow("initial degraded") << 1 << 999 << QByteArray() << 5;
        QTest::newRow("initial failed") << 1 << 500 << QByteArray() << 0;
        QTest::newRow("search empty") << 0 << 200 << QByteArray("{\"code\":0,\"totalCount\":0}") << 3;
        QTest::newRow("search degraded") << 0 << 999 << QByteArray() << 3;
    }

    // What the window is told when the first page brings nothing.
    void answers()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, page);
        m_service.setCanned(status, body);
        FavoriteListView view;
        view.setType(type);
        QSignalSpy switched(&view, &FavoriteListView::signal_switchStackPage);
        if (type == 1)
            view.initData();
        else
            view.slot_searchFavorite(QStringLiteral("abc"));
        // A last value of 2 does not count as the outcome, so the wait goes on until another
        // number follows it.
        QTRY_VERIFY_WITH_TIMEOUT(!switched.isEmpty() && switched.last().at(0).toInt() != 2, TestWait::scaled(10000));
        QCOMPARE(switched.last().at(0).toInt(), page);
    }

    // A page of only known favorites asks for the next page at once.
    void fillRule()
    {
        m_service.total = 30;
        FavoriteListView view;
        view.setType(1);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, TestWait::scaled(10000));
        // The re-read after a deletion brings page 1 again: nothing new, so page 2 follows.
        view.slot_deleteFavoriteResult(true, 1, 200);
        // Ten rows less the deleted one leaves 9, and page 2 adds 10, which makes 19. The service
        // still lists code 1, so the final check of this test shows that a deleted favorite stays
        // out even when an answer brings it again.
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 19, TestWait::scaled(10000));
        // The list stands in its own parentheses because the macro would otherwise take the commas
        // between the braces as separators of its arguments.
        QTRY_COMPARE_WITH_TIMEOUT(pages(), (QList<int>{1, 1, 2}), TestWait::scaled(10000));
        QVERIFY(!view.itemOf(1));
    }

    // A total of 0 next to a list that is not empty: the favorite still gets its row, and only the
    // paging follows the total, giving 0 pages and mode 3.
    void totalZeroStillBuildsRows()
    {
        FavoriteListView view;
        view.setType(1);
        QList<FavoriteData> list;
        FavoriteData favorite;
        favorite.favoriteCode = 7;
        favorite.favoriteType = QStringLiteral("noteMessage");
        list << favorite;
        view.initData();
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), TestWait::scaled(10000));
        // The service's own answer, an empty list, has to be dealt with before the one made by
        // hand; arriving later it would act on the state being checked.
        ServiceDouble::settle(3);
        view.slot_httpSearchedFavoriteList(true, 1, 10, 0, list, 200);
        QCOMPARE(view.favoriteModel()->rowCount(), 1);
        QCOMPARE(view.totalPage(), 0);
        QCOMPARE(view.pagingMode(), 3);
    }

    // 1,000 favorites in one answer: a screenful shows at once, every row arrives in later
    // turns, in the answer's order and once; a reset drops the rows still waiting.
    void largeAnswerInTurns()
    {
        // The service holds nothing in this test, so a row can come only from the lists passed to
        // the slot. Its arguments are success, page, page size, total, favorites and status.
        FavoriteListView view;
        view.setType(1);
        view.initData();
        // Lets the real request of initData finish first, so its empty answer cannot disturb the
        // rows passed in below.
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), TestWait::scaled(10000));
        ServiceDouble::settle(3);
        QList<FavoriteData> list;
        for (int i = 0; i < 1000; ++i)
            list << chatOf(1000 + i, 1, QStringLiteral("row %1").arg(i));
        // A repeated favorite makes one row.
        list << chatOf(1000, 1, QStringLiteral("again"));
        // The list has 1001 entries but only 1000 different codes, since code 1000 comes again at
        // the end.
        view.slot_httpSearchedFavoriteList(true, 1, 1001, 1000, list, 200);
        // Checked before control goes back to the event loop, so these rows were built inside the
        // call itself.
        QVERIFY(view.favoriteModel()->rowCount() >= 50);
        // The remaining rows arrive only while the event loop runs, which the waiting macro lets
        // it do.
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 1000, TestWait::scaled(30000));
        // Row n has to hold code 1000 + n. The first, a middle and the last row are enough to
        // notice batches that are swapped or reversed.
        for (int row : {0, 499, 999})
            QCOMPARE(view.favoriteModel()->item(row)->data(FavoriteListView::FavoriteCodeRole).toLongLong(),
                     qint64(1000 + row));
        // One more turn gives a leftover batch the chance to add the repeated favorite as a row of
        // its own.
        QCoreApplication::processEvents();
        QCOMPARE(view.favoriteModel()->rowCount(), 1000);

        // The same page once more: its codes are known already, so the count stays at 1000.
        view.slot_httpSearchedFavoriteList(true, 1, 1000, 1000, list.mid(0, 1000), 200);
        QCOMPARE(view.favoriteModel()->rowCount(), 1000);
        QList<FavoriteData> more;
        for (int i = 0; i < 1000; ++i)
            more << chatOf(5000 + i, 1, QStringLiteral("more %1").arg(i));
        view.slot_httpSearchedFavoriteList(true, 2, 1000, 2000, more, 200);
        // Had the call built all of the second thousand at once, the count would be 2000 here, and
        // the window would have stood still meanwhile.
        QVERIFY(view.favoriteModel()->rowCount() < 2000);
        // Every request this view sent is answered before it goes, so none reaches the
        // service during the next test.
        const auto requestsAnswered = [&view] { return view.findChildren<HttpFavorite*>().isEmpty(); };
        // A request that is under way is an HttpFavorite child of the view, so a view without such
        // children has nothing left to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(requestsAnswered(), TestWait::scaled(10000));
        view.initData();
        // The reset empties the list within the call, not when the new answer arrives.
        QCOMPARE(view.favoriteModel()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(requestsAnswered(), TestWait::scaled(10000));
        ServiceDouble::settle(3);
        // The new answer is empty as well, so a row appearing now could only come from a batch
        // that survived the reset.
        QCOMPARE(view.favoriteModel()->rowCount(), 0);
    }

    // A failed later page is asked for again at the next scroll to the bottom.
    void failedPageAskedAgain()
    {
        // Three pages in all, of which page 2 fails at its first request and succeeds at its
        // second.
        m_service.total = 30;
        m_service.failOnce = 2;
        FavoriteListView view;
        view.setType(1);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, TestWait::scaled(10000));
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(pages(), (QList<int>{1, 2}), TestWait::scaled(10000));
        // The request reaching the service is not yet the failure reaching the view. This wait
        // ends when the view has gone back to page 2 as the next one to ask for.
        QTRY_COMPARE_WITH_TIMEOUT(view.nextPage(), 2, TestWait::scaled(10000));
        QCOMPARE(view.favoriteModel()->rowCount(), 10);
        // Without a connection a scroll to the bottom must send nothing, and must also leave the
        // page still to be asked for.
        CommonFun::setConnected(false);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        ServiceDouble::settle(3);
        QCOMPARE(pages().size(), 2);
        CommonFun::setConnected(true);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 20, TestWait::scaled(10000));
        // Page 2 appears twice and page 3 not at all: the failed page was repeated, not skipped.
        QCOMPARE(pages(), (QList<int>{1, 2, 2}));
    }

    // Case and blanks make no new search; an emptied box keeps the results.
    void searchNoOps()
    {
        m_service.total = 3;
        FavoriteListView view;
        QSignalSpy switched(&view, &FavoriteListView::signal_switchStackPage);
        view.slot_searchFavorite(QStringLiteral("Abc"));
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 3, TestWait::scaled(10000));
        QCOMPARE(switched.size(), 1);
        // The text goes to the service as typed, with its capital letter; case is set aside only
        // when a new search is compared with the last one.
        QCOMPARE(m_double.requestsTo(kList).first().params.value(QStringLiteral("searchText")), QStringLiteral("Abc"));
        // Trimmed and compared without case, this is "Abc" again, so no request may follow.
        view.slot_searchFavorite(QStringLiteral("  aBC "));
        view.slot_searchFavorite(QString());
        ServiceDouble::settle(3);
        QCOMPARE(m_double.requestsTo(kList).size(), 1);
        QCOMPARE(view.favoriteModel()->rowCount(), 3);
        // Neither call may tell the window to switch either, so the count is still that of the
        // first search.
        QCOMPARE(switched.size(), 1);
        QCOMPARE(view.type(), 0);
    }

    // A code above 2^31 survives pressing, deleting and the search-to-initial sync.
    void bigCode()
    {
        // Two favorites with the codes 5000000000 and 5000000001, followed through a search view
        // and a first list that is kept in step with it.
        m_service.total = 2;
        m_service.first = kBigCode;
        FavoriteListView search;
        search.resize(300, 600);
        // The clicks below aim at the rectangle of a row, so the view needs a size and a layout.
        search.show();
        QList<qint64> opened;
        // The signal hands over a reference to the favorite; only the code is kept, so nothing
        // here depends on how long that object lives.
        connect(&search, &FavoriteListView::signal_openFavoriteDiag, this,
                [&opened](FavoriteData& favorite) { opened << favorite.favoriteCode; });
        QSignalSpy synced(&search, &FavoriteListView::signal_syncDelInitPageItem);
        QSignalSpy switched(&search, &FavoriteListView::signal_switchStackPage);
        search.slot_searchFavorite(QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(search.favoriteModel()->rowCount(), 2, TestWait::scaled(10000));
        QCOMPARE(search.favoriteModel()->item(0)->data(FavoriteListView::FavoriteCodeRole).toLongLong(), kBigCode);

        const QRect first = search.visualRect(search.favoriteModel()->index(0, 0));
        // A right click only records which row was pressed, as for a menu. Opening the favorite is
        // left to the left button, checked next.
        QTest::mouseClick(search.viewport(), Qt::RightButton, {}, first.center());
        QCOMPARE(search.pressedCode(), kBigCode);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(search.viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(opened, QList<qint64>{kBigCode});

        FavoriteListView initial;
        initial.setType(1);
        // Plays the part of the window that owns both lists: a deletion reported by the search
        // view is passed to the first list as a successful deletion of the same code.
        connect(&search, &FavoriteListView::signal_syncDelInitPageItem, &initial,
                [&initial](qint64 code) { initial.slot_deleteFavoriteResult(true, code, 200); });
        initial.initData();
        QTRY_COMPARE_WITH_TIMEOUT(initial.favoriteModel()->rowCount(), 2, TestWait::scaled(10000));

        search.slot_deleteFavoriteResult(true, kBigCode + 1, 200);
        // One signal for one removed row, with the code undamaged after its trip through the
        // signal's argument.
        QCOMPARE(synced.size(), 1);
        QCOMPARE(synced.first().at(0).toLongLong(), kBigCode + 1);
        // A row is left, so the number sent is 4; once the last row is gone it is 0.
        QCOMPARE(switched.last().at(0).toInt(), 4);
        QVERIFY(!initial.itemOf(kBigCode + 1));
        QVERIFY(initial.itemOf(kBigCode));
        search.slot_deleteFavoriteResult(true, kBigCode, 200);
        QCOMPARE(switched.last().at(0).toInt(), 0);
        // A code without a row, and a failed deletion, change nothing.
        search.slot_deleteFavoriteResult(true, kBigCode, 200);
        search.slot_deleteFavoriteResult(false, kBigCode, 999);
        // The number has moved from 0 to 6, so the window still hears about these calls, while the
        // count of two sync signals shows that neither touched the first list.
        QCOMPARE(switched.last().at(0).toInt(), 6);
        QCOMPARE(synced.size(), 2);
        // A deletion can make a list read itself again, so requests may still be under way when
        // the checks are done.
        ServiceDouble::settle(3);
    }
    // Pairs each favorite with the kind, layout and height its row should get. The kind can differ
    // from the favorite's own type, because what the list cannot show becomes "invalidMessage".
    void rows_data()
    {
        QTest::addColumn<FavoriteData>("favorite");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("height");
        const int text = FavoriteListView::ROW_HEIGHT_TEXT;
        const int picture = FavoriteListView::ROW_HEIGHT_PICTURE;
        QTest::newRow("chat text") << chatOf(11, 1, QStringLiteral("hello")) << "chatMessage" << 1 << text;
        QTest::newRow("chat picture")
            << chatOf(12, 3, QStringLiteral("{\"id\":\"p1\",\"fid\":\"f1.png\",\"sz\":10,\"w\":1,\"h\":1}"))
            << "chatMessage" << 2 << picture;
        // The file name carries folders on purpose: rows() expects the text to hold only
        // "report.pdf", so the path has to be cut off.
        QTest::newRow("chat file")
            << chatOf(13, 21, QStringLiteral("{\"id\":\"fid\",\"n\":\"a/b/report.pdf\",\"sz\":2048}"))
            << "chatMessage" << 4 << FavoriteListView::ROW_HEIGHT_FILE;
        // A chat message of a sub-type the list does not show: it gets the text of an unsupported
        // favorite and the plain text height.
        QTest::newRow("chat service card") << chatOf(14, 5, QStringLiteral("{}")) << "invalidMessage" << 0 << text;
        FavoriteServiceData service;
        service.serviceName = QStringLiteral("News");
        service.title = QStringLiteral("Headline");
        // Given without a suffix, whereas the web picture below is named in full; rows() expects
        // the service picture to be found as "svc.png".
        service.img = QStringLiteral("svc");
        service.plink = QStringLiteral("https://p.example/1");
        // Has to end up as the row's no-forward mark, which rows() reads back.
        service.se = true;
        FavoriteData serviceFavorite;
        serviceFavorite.favoriteType = QStringLiteral("serviceMessage");
        serviceFavorite.setServiceMessage(service);
        serviceFavorite.favoriteCode = 15;
        QTest::newRow("service") << serviceFavorite << "serviceMessage" << 0 << FavoriteListView::ROW_HEIGHT;
        FavoriteWebData web;
        web.t = QStringLiteral("Page");
        web.img = QStringLiteral("svc.png");
        web.hlk = QStringLiteral("https://w.example/");
        FavoriteData webFavorite;
        webFavorite.favoriteType = QStringLiteral("webMessage");
        webFavorite.setWebMessage(web);
        webFavorite.favoriteCode = 16;
        QTest::newRow("web") << webFavorite << "webMessage" << 0 << FavoriteListView::ROW_HEIGHT;
        FavoriteServiceMixData mix;
        mix.title = QStringLiteral("Mixed");
        FavoriteData mixFavorite;
        mixFavorite.favoriteType = QStringLiteral("serviceMixMessage");
        mixFavorite.setServiceMixMessage(mix);
        mixFavorite.favoriteCode = 17;
        // The height grows with the title: a single title line of 20 pixels, scaled, is added to
        // the height of a picture row.
        QTest::newRow("service mix") << mixFavorite << "serviceMixMessage" << 3 << DpiScale::scaleValue(20) + picture;
        QTest::newRow("post text") << postOf(18, QStringLiteral("words"), QStringLiteral("4"), {}) << "dynamicMessage"
                                   << 1 << text;
        // A type the list does not know at all gets the same kind, layout and height as the
        // service card above.
        FavoriteData unknown;
        unknown.favoriteType = QStringLiteral("noteMessage");
        unknown.favoriteCode = 19;
        QTest::newRow("unknown kind") << unknown << "invalidMessage" << 0 << text;
    }

    // One row per favorite kind and chat sub-type: its kind, layout and height.
    void rows()
    {
        QFETCH(FavoriteData, favorite);
        QFETCH(QString, kind);
        QFETCH(int, layout);
        QFETCH(int, height);
        // An empty file is enough, since the row takes the path because the file is there; with
        // the file in place the service row shows it at once instead of waiting for a download.
        QFile svc(m_fx->pictureFolder() + QStringLiteral("svc.png"));
        QVERIFY(svc.open(QIODevice::WriteOnly));
        svc.close();
        FavoriteListView view;
        view.show();
        // Declared for the lambda below, which stores into them when the view asks for a picture,
        // one turn or more after the row was built.
        QList<qint64> asked;
        QString fileId;
        connect(&view, &FavoriteListView::signal_downMessageDataPic, this,
                [&asked, &fileId](qint64 code, QString& file, QString&) {
                    asked << code;
                    fileId = file;
                });
        // Passes the favorite in directly, so the service plays no part in how the row comes
        // about.
        view.slot_showServerSearchedResult({favorite});
        QStandardItem* item = view.itemOf(favorite.favoriteCode);
        QVERIFY(item);
        QCOMPARE(item->data(FavoriteListView::FavoriteKindRole).toString(), kind);
        QCOMPARE(item->data(FavoriteListView::FavoriteCodeRole).toLongLong(), favorite.favoriteCode);
        QCOMPARE(item->data(FavoriteListView::LayoutRole).toInt(), layout);
        QCOMPARE(item->sizeHint(), QSize(FavoriteListView::ROW_WIDTH, height));
        // Two names are used from here on: the type the favorite came with, and the kind its row
        // ended up with. A service card sent in a chat is "chatMessage" by the first and
        // "invalidMessage" by the second.
        const QString rowKind = favorite.favoriteType;
        if (rowKind == QLatin1String("serviceMessage")) {
            QCOMPARE(item->data(FavoriteListView::UrlRole).toString(), QStringLiteral("https://p.example/1"));
            QVERIFY(item->data(FavoriteListView::NoForwardRole).toBool());
            QCOMPARE(item->data(FavoriteListView::PictureRole).toString(), svc.fileName());
        } else if (rowKind == QLatin1String("webMessage")) {
            QCOMPARE(item->data(FavoriteListView::UrlRole).toString(), QStringLiteral("https://w.example/"));
            QCOMPARE(item->data(FavoriteListView::NameRole).toString(), QString());
        } else if (kind == QLatin1String("invalidMessage")) {
            QCOMPARE(item->data(FavoriteListView::TextRole).toString(), FavoriteListView::tr("favoriteNoSupport"));
        } else if (layout == 4) {
            // The file name stands between "<>" marks within the row's text, next to other
            // details, so only that part is looked for.
            QVERIFY(item->data(FavoriteListView::TextRole).toString().contains(QStringLiteral("<>report.pdf<>")));
        } else if (layout == 2 && kind == QLatin1String("chatMessage")) {
            // Asked for once the row shows, on a later turn.
            QTRY_COMPARE(asked, QList<qint64>{favorite.favoriteCode});
            // Until the window delivers the file, the row shows a default icon named by a path
            // relative to the current folder.
            QCOMPARE(item->data(FavoriteListView::PictureRole).toString(),
                     QStringLiteral("Resources/images/favorite/icon_default.png"));
            // The window's download ends: the row takes the picture; a second answer changes nothing.
            view.updateMessageDataPic(QString::number(favorite.favoriteCode), fileId, QStringLiteral("/x/a.png"));
            QCOMPARE(item->data(FavoriteListView::PictureRole).toString(), QStringLiteral("/x/a.png"));
            view.updateMessageDataPic(QString::number(favorite.favoriteCode), fileId, QStringLiteral("/x/b.png"));
            QCOMPARE(item->data(FavoriteListView::PictureRole).toString(), QStringLiteral("/x/a.png"));
        } else if (kind == QLatin1String("dynamicMessage")) {
            QCOMPARE(item->data(FavoriteListView::TextRole).toString(),
                     QStringLiteral("words[") + FavoriteListView::tr("vote") + QStringLiteral("]"));
        }
    }

    void rowTexts_data()
    {
        QTest::addColumn<FavoriteData>("favorite");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected");
        const int text = FavoriteListView::TextRole;
        const int name = FavoriteListView::NameRole;
        // Angle brackets typed by a person stay as they are; text treated as markup would lose the
        // part between them.
        QTest::newRow("chat text") << chatOf(51, 1, QStringLiteral("下午三点<开会>")) << text << "下午三点<开会>";
        QTest::newRow("chat two lines") << chatOf(52, 1, QStringLiteral("one\ntwo")) << text << "one\ntwo";
        // The body is JSON with a text and font details; only the text under "t" belongs in the
        // row, with its ampersand unescaped.
        QTest::newRow("chat text with font")
            << chatOf(53, 2, QStringLiteral("{\"t\":\"a&b\",\"ff\":\"x\",\"fs\":\"12\"}")) << text << "a&b";
        QTest::newRow("chat name") << chatOf(54, 1, QStringLiteral("x")) << name << "Ann(007)";
        FavoriteData web = FavoriteRecords::web(55, QStringLiteral("https://w.example/"));
        QTest::newRow("web without a person") << web << name << "";
        // One record is changed step by step while rows are added from it. The expectations differ
        // from row to row, so a copy of FavoriteData must not share its web part with the
        // original.
        web.webMessage()->nickName = QStringLiteral("Bo");
        QTest::newRow("web with a nickname only") << web << name << "Bo";
        web.webMessage()->employeeCode = QStringLiteral("9");
        QTest::newRow("web with nickname and code") << web << name << "Bo(9)";
    }

    // Rows show plain text and a name line without empty brackets.
    void rowTexts()
    {
        QFETCH(FavoriteData, favorite);
        QFETCH(int, role);
        QFETCH(QString, expected);
        FavoriteListView view;
        view.slot_showServerSearchedResult({favorite});
        QStandardItem* item = view.itemOf(favorite.favoriteCode);
        QVERIFY(item);
        QCOMPARE(item->data(role).toString(), expected);
    }

    // A saved text of 20 MiB is converted only as far as a row shows it: the row's text is cut.
    void hugeChatTextRow_data()
    {
        QTest::addColumn<int>("subType");
        QTest::addColumn<QString>("body");
        // The phrase is 15 characters long, so 20971520 / 15 gives 1398101 copies, or 20971515
        // characters in all.
        const QString huge = QStringLiteral("saved words 收藏 ").repeated(20 * 1024 * 1024 / 15);
        QTest::newRow("plain text") << 1 << huge;
        // The same words inside JSON: here the limit has to hold although the text must first be
        // taken out of its wrapping.
        QTest::newRow("text with font") << 2 << QStringLiteral("{\"t\":\"") + huge + QStringLiteral("\",\"fs\":\"12\"}");
        QTest::newRow("rich text") << 4 << QStringLiteral("{\"t\":\"") + huge + QStringLiteral("\",\"imgs\":[]}");
    }

    void hugeChatTextRow()
    {
        QFETCH(int, subType);
        QFETCH(QString, body);
        FavoriteListView view;
        view.slot_showServerSearchedResult({chatOf(61, subType, body)});
        QStandardItem* item = view.itemOf(61);
        QVERIFY(item);
        const QString text = item->data(FavoriteListView::TextRole).toString();
        // The length is printed when the check fails, since the full text would drown the report.
        QVERIFY2(text.size() <= InertText::kShownChars, qPrintable(QString::number(text.size())));
        QVERIFY(text.startsWith(QStringLiteral("saved words 收藏")));
        // The ellipsis character tells the reader of the row that the text goes on.
        QVERIFY(text.contains(QChar(0x2026)));
    }

    // A chat picture answer that comes after a reset is ignored.
    void lateChatPictureIgnored()
    {
        FavoriteListView view;
        view.setType(1);
        view.show();
        QString id;
        // Keeps the id under which the view asked, so that the late answer below carries exactly
        // the id that was once awaited.
        connect(&view, &FavoriteListView::signal_downMessageDataPic, this,
                [&id](qint64, QString& file, QString&) { id = file; });
        view.slot_showServerSearchedResult(
            {chatOf(21, 3, QStringLiteral("{\"id\":\"p1\",\"fid\":\"f1.png\",\"sz\":10,\"w\":1,\"h\":1}"))});
        QVERIFY(view.itemOf(21));
        // The picture is asked for on a later turn; resetting before that would leave no request
        // that could be answered late.
        QTRY_VERIFY(!id.isEmpty());
        view.initData();
        // The same code comes back as a text row. A check by code alone would therefore accept the
        // late picture, which is the case this test is about.
        view.slot_showServerSearchedResult({chatOf(21, 1, QStringLiteral("now text"))});
        view.updateMessageDataPic(QStringLiteral("21"), id, QStringLiteral("/x/late.png"));
        // The role was never set on the new row, so a null value proves that nothing was written
        // to it.
        QVERIFY(view.itemOf(21)->data(FavoriteListView::PictureRole).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), TestWait::scaled(10000));
        ServiceDouble::settle(3);
    }

    // Two posts wait for one picture: one download, and its end serves both under the name it
    // reports (a picture's own name may end in ".tmp", and the cached file named without it
    // stays); the cache path of a name without a dot carries the thumbnail suffix.
    void postPictureServesSeveralRows()
    {
        FavoriteListView view;
        view.show();
        const auto downloads = [this] { return m_double.requestsTo(kDownload).size(); };
        // Counted from here, so only the downloads these two rows cause are compared.
        const int before = downloads();
        // Both posts name the same picture. The one without words gets layout 2, picture only; the
        // one with words gets layout 3, picture and text.
        view.slot_showServerSearchedResult({postOf(31, QString(), QStringLiteral("0"), {QStringLiteral("pic1")}),
                                            postOf(32, QStringLiteral("x"), QStringLiteral("0"), {QStringLiteral("pic1")})});
        const QString placeholder = QStringLiteral("Resources/images/favorite/icon_default.png");
        QCOMPARE(view.itemOf(31)->data(FavoriteListView::PictureRole).toString(), placeholder);
        QCOMPARE(view.itemOf(31)->data(FavoriteListView::LayoutRole).toInt(), 2);
        QCOMPARE(view.itemOf(32)->data(FavoriteListView::LayoutRole).toInt(), 3);
        // The service's own answer (a failure) leaves the placeholder.
        QTRY_VERIFY_WITH_TIMEOUT(downloads() >= before + 1, TestWait::scaled(10000));
        ServiceDouble::settle(3);
        // Exactly one request for two rows, checked after a pause so that a second one would have
        // had time to show.
        QCOMPARE(downloads(), before + 1);
        QCOMPARE(view.itemOf(32)->data(FavoriteListView::PictureRole).toString(), placeholder);

        const QString cache = m_fx->settings.m_strUserDataDir + QStringLiteral("/dynamic/");
        QVERIFY(QDir().mkpath(cache));
        // The name "pic1" has no dot, so the cached file is "pic1" followed by ".jpg" and the
        // thumbnail suffix.
        const QString final = cache + QStringLiteral("pic1.jpg.256x256_100.jpg");
        // A picture whose own name ends in ".tmp", finished and named by its download.
        const QString finished = final + QStringLiteral(".tmp");
        // The two files have different contents, so the checks below would notice if one were
        // renamed over the other.
        QVERIFY(TestFiles::writeFile(finished, "picture"));
        QVERIFY(TestFiles::writeFile(final, "another cached file"));
        // Stands for the end of the download: the id finds the waiting rows, and the path is what
        // they have to show, without being worked out again.
        HttpResponseData answer;
        answer.id = QStringLiteral("pic1");
        answer.filePath = finished;
        view.slot_downDynamicFirstPicDone(answer);
        QCOMPARE(TestFiles::readFile(finished), QByteArray("picture"));
        QCOMPARE(TestFiles::readFile(final), QByteArray("another cached file"));
        QCOMPARE(view.itemOf(31)->data(FavoriteListView::PictureRole).toString(), finished);
        QCOMPARE(view.itemOf(32)->data(FavoriteListView::PictureRole).toString(), finished);
        // Only the file under the regular cache name is left for the lookup that follows.
        QFile::remove(finished);

        // Now cached: a new row finds it at once.
        FavoriteListView again;
        // A second view knows nothing of the first one's rows, so the picture can only be found on
        // disk.
        again.slot_showServerSearchedResult({postOf(33, QString(), QStringLiteral("0"), {QStringLiteral("pic1")})});
        QCOMPARE(again.itemOf(33)->data(FavoriteListView::PictureRole).toString(), final);
        // Left in the cache, the file would spare a later test the download it expects.
        QFile::remove(final);
    }

    // The pictures rows fetch themselves (posts' first pictures, service and web pictures)
    // start only for the rows that show, a few at a time; a list of 10,000 saved pictures
    // starts no more than its first screen, a scroll starts the rows it shows, and replacing
    // or closing the list drops what waits.
    void rowPicturesOfAHugeList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("posts") << QStringLiteral("dynamicMessage");
        QTest::newRow("service messages") << QStringLiteral("serviceMessage");
    }

    void rowPicturesOfAHugeList()
    {
        QFETCH(QString, kind);
        constexpr int kRows = 10000;
        QList<FavoriteData> list;
        list.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // A different name for each row, so that no two rows can share a download and the
            // counts below equal rows.
            const QString picture = QStringLiteral("huge%1").arg(i);
            if (kind == QLatin1String("dynamicMessage")) {
                list << postOf(100000 + i, QString(), QStringLiteral("0"), {picture});
            } else {
                FavoriteData service = FavoriteRecords::service(100000 + i, QStringLiteral("https://p.example/1"));
                service.serviceMessage()->img = picture;
                list << service;
            }
        }
        // Kept by pointer because the test destroys the view in the middle and then watches what
        // still reaches the service.
        auto view = std::make_unique<FavoriteListView>();
        // A fixed, small window keeps the number of visible rows low and the same on each screen.
        view->resize(FavoriteListView::ROW_WIDTH + 20, 400);
        view->show();
        // Pictures start only for rows that show, so the counting makes sense only once the window
        // is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->slot_showServerSearchedResult(list);
        // Belongs to the view: this pointer must not be used after the view is destroyed below.
        const ViewDownloads* downloads = view->rowDownloads();
        QTRY_COMPARE_WITH_TIMEOUT(view->favoriteModel()->rowCount(), kRows, TestWait::bound(30000));
        QTRY_VERIFY_WITH_TIMEOUT(downloads->startedCount() > 0, TestWait::bound(5000));
        // The row under the lowest pixel of the viewport, plus one, is the number of rows that
        // show, even in part. With no row there the index is -1 and the sum 0, which the next
        // check catches.
        const int shown = view->indexAt(QPoint(1, view->viewport()->height() - 1)).row() + 1;
        QVERIFY(shown > 0);
        // The visible rows must fit within the limit of simultaneous downloads, so that they can
        // all start without one having to wait for another.
        QVERIFY(shown <= OutsideBounds::kViewDownloadsAtOnce);
        QTRY_COMPARE_WITH_TIMEOUT(downloads->startedCount(), shown, TestWait::bound(5000));
        QVERIFY(downloads->mostRunning() <= OutsideBounds::kViewDownloadsAtOnce);
        // What did not start is still waiting: with 4 rows showing, for example, 9996 would be
        // left.
        QCOMPARE(view->rowPicturesToFetch(), kRows - shown);

        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(downloads->startedCount() > shown, TestWait::bound(5000));
        // The first screen started as many as showed. At the bottom the rows may lie differently
        // against the edges, so one more than a screenful can show there, which gives 2 * shown +
        // 1.
        QVERIFY(downloads->startedCount() <= 2 * shown + 1);
        QVERIFY(downloads->mostRunning() <= OutsideBounds::kViewDownloadsAtOnce);
        // The last rows' pictures were the ones asked for.
        QVERIFY(view->rowPicturesToFetch() >= kRows - downloads->startedCount());

        // The list replaced: what waits is dropped, what runs is ended.
        view->initData();
        // Both counts drop within the call; nothing has to run before the old list's pictures are
        // gone.
        QCOMPARE(view->rowPicturesToFetch(), 0);
        QCOMPARE(downloads->waitingCount() + downloads->runningCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), TestWait::scaled(10000));
        ServiceDouble::settle(3);

        // Closed with rows waiting: none of them reaches the service afterwards.
        const int startedBefore = downloads->startedCount();
        view->slot_showServerSearchedResult(list.mid(0, 50));
        QTRY_VERIFY_WITH_TIMEOUT(downloads->startedCount() > startedBefore, TestWait::bound(5000));
        // With 50 rows, more are waiting than show; otherwise closing the view would have nothing
        // to drop.
        QVERIFY(view->rowPicturesToFetch() > 0);
        // A scroll to the end asks for the next page of the list too.
        const auto pictureRequests = [this] {
            // Requests for the list are taken off the total, which leaves those made for pictures.
            return m_double.service().requestCount() - m_double.requestsTo(kList).size();
        };
        const int reachedAtClose = pictureRequests();
        view.reset();
        ServiceDouble::settle(3);
        // Downloads already started when the view closed may still arrive, at most as many as may
        // run at once; anything beyond that would be a row that was waiting.
        QVERIFY(pictureRequests() <= reachedAtClose + OutsideBounds::kViewDownloadsAtOnce);
    }

    // 300 rows show one picture: it is fetched once, however the list scrolls, and its end
    // serves every row waiting for it.
    void onePictureOfManyRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("service messages") << QStringLiteral("serviceMessage");
        QTest::newRow("chat pictures") << QStringLiteral("chatMessage");
    }

    void onePictureOfManyRows()
    {
        QFETCH(QString, kind);
        constexpr int kRows = 300;
        const bool chat = kind == QLatin1String("chatMessage");
        QList<FavoriteData> list;
        for (int i = 0; i < kRows; ++i) {
            if (chat) {
                // The code differs from row to row but the picture id does not, so the rows can
                // only be joined by their picture.
                list << chatOf(200000 + i, 3, QStringLiteral("{\"id\":\"shared\",\"fid\":\"shared.png\",\"sz\":10,\"w\":1,\"h\":1}"));
            } else {
                FavoriteData service = FavoriteRecords::service(200000 + i, QStringLiteral("https://p.example/1"));
                service.serviceMessage()->img = QStringLiteral("shared-service");
                list << service;
            }
        }
        FavoriteListView view;
        view.setType(1);
        view.resize(FavoriteListView::ROW_WIDTH + 20, 400);
        int asked = 0;
        QString askedId;
        connect(&view, &FavoriteListView::signal_downMessageDataPic, this, [&](qint64, QString& file, QString&) {
            ++asked;
            askedId = file;
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Downloads of earlier steps are left out of the comparison at the end.
        const int before = m_double.requestsTo(kDownload).size();
        view.slot_showServerSearchedResult(list);
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), kRows, TestWait::bound(30000));
        const ViewDownloads* downloads = view.rowDownloads();
        // A chat picture is handed to the window, which fetches it.
        const auto fetched = [&] { return chat ? asked : downloads->startedCount(); };
        // The first screen already shows several rows with this picture, yet one fetch is all that
        // may start.
        QTRY_COMPARE_WITH_TIMEOUT(fetched(), 1, TestWait::bound(5000));
        // Every row shows once, a screen at a time.
        QScrollBar* bar = view.verticalScrollBar();
        // A page step of 0 would keep the loop in place for ever, so the step is at least 1.
        for (int value = 0; value <= bar->maximum(); value += qMax(1, bar->pageStep())) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
        // The loop moves in whole pages and can stop short of the end, so the last rows are
        // brought into view here.
        bar->setValue(bar->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(downloads->runningCount(), 0, TestWait::bound(10000));
        ServiceDouble::settle(3);
        // Still one after rows came into view both while the picture was being fetched and, for
        // the service rows, after the fetch had ended.
        QCOMPARE(fetched(), 1);
        if (chat) {
            // A single answer, given for the first row's code, has to reach the other rows through
            // the id they share.
            view.updateMessageDataPic(QStringLiteral("200000"), askedId, QStringLiteral("/x/shared.png"));
            // A sample of nine rows, from 0 to 296, spread over the whole list and so over what
            // was and was not on the screen at the time.
            for (int i = 0; i < kRows; i += 37)
                QCOMPARE(view.itemOf(200000 + i)->data(FavoriteListView::PictureRole).toString(), QStringLiteral("/x/shared.png"));
        } else {
            QCOMPARE(m_double.requestsTo(kDownload).size(), before + 1);
        }
        // Drops whatever is still waiting, and the request it sends is seen through to its end
        // before the view goes.
        view.initData();
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), 10000);
        ServiceDouble::settle(3);
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_favoritelist shot
    void shot()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        const QString picture = m_fx->pictureFolder() + QStringLiteral("shot.png");
        // Draws its own picture in a plain colour, so the web row has a file to show without any
        // download.
        QImage image(160, 90, QImage::Format_RGB32);
        image.fill(QColor(QStringLiteral("#4a90d9")));
        QVERIFY(image.save(picture));
        FavoriteWebData web;
        web.t = QStringLiteral("一篇收藏的网页文章标题，比较长，需要换行显示");
        web.img = QStringLiteral("shot.png");
        web.nickName = QStringLiteral("张三");
        web.employeeCode = QStringLiteral("0042");
        FavoriteData webFavorite;
        webFavorite.favoriteType = QStringLiteral("webMessage");
        webFavorite.setWebMessage(web);
        webFavorite.favoriteCode = 45;
        // The current time makes this row show the word for today.
        webFavorite.createTime = QDateTime::currentMSecsSinceEpoch();
        FavoriteData unknown;
        unknown.favoriteType = QStringLiteral("noteMessage");
        unknown.favoriteCode = 46;
        // Five rows that look different: plain text, a file, a post with a link and a topic, a web
        // page with a picture, and a favorite the list cannot show.
        QList<FavoriteData> list{
            chatOf(41, 1, QStringLiteral("hello")),
            chatOf(42, 21, QStringLiteral("{\"id\":\"fid\",\"n\":\"季度报告.pdf\",\"sz\":204800}")),
            postOf(43, QStringLiteral("今天的分享 https://a.example/x {{#News#|T01}}"), QStringLiteral("1"), {}),
            webFavorite, unknown};
        FavoriteListView view;
        view.resize(FavoriteListView::ROW_WIDTH + DpiScale::scaleValue(20), DpiScale::scaleValue(620));
        view.slot_showServerSearchedResult(list);
        // Selects the second row, so the picture also shows how a selected row is painted.
        view.selectionModel()->setCurrentIndex(view.favoriteModel()->index(1, 0), QItemSelectionModel::Select);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(WindowShots::shoot(&view, folder, QStringLiteral("FavoriteListView")));
    }

    // Entering the list marks its painter and shows the hover scroll bar; leaving undoes both.
    void hover()
    {
        FavoriteListView view;
        // The events are made by hand, so the test does not depend on where the mouse pointer is;
        // sendEvent returns only after the view has handled them, and the state can be checked at
        // once.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&view, &enter);
        QVERIFY(view.favoriteDelegate()->isListHovered());
        QCOMPARE(view.verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_HOVER);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        QVERIFY(!view.favoriteDelegate()->isListHovered());
        QCOMPARE(view.verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_IDLE);
    }

    // The calendar decides: the same day gives the word for today, the same year month and day, an
    // earlier year the full date. Yesterday gets no word of its own.
    void timeText_data()
    {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << QDateTime(QDate(2026, 6, 15), QTime(0, 1)) << FavoriteListView::tr("lgToday");
        QTest::newRow("this year") << QDateTime(QDate(2026, 3, 7), QTime(23, 0)) << "03/07";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 6, 14), QTime(12, 0)) << "06/14";
        QTest::newRow("earlier year") << QDateTime(QDate(2025, 12, 31), QTime(12, 0)) << "2025/12/31";
    }

    void timeText()
    {
        QFETCH(QDateTime, created);
        QFETCH(QString, text);
        // The present moment is passed in and fixed, so the rows hold on whatever day the test
        // runs; both times are local, so the day does not depend on the time zone.
        const QDateTime now(QDate(2026, 6, 15), QTime(18, 30));
        QCOMPARE(FavoriteListView::getTimeStr(created.toMSecsSinceEpoch(), now), text);
    }

    void showText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString link = FavoriteListView::tr("networkLink");
        // A link is replaced as a whole, query included, by one short word.
        QTest::newRow("lone link") << "https://a.example/x?y=1" << link;
        QTest::newRow("link in text") << "see www.example.com now" << "see " + link + " now";
        QTest::newRow("no link") << "plain words" << "plain words";
        QTest::newRow("mention") << "{{@u1|abc}} xyz" << "@abc xyz";
        // A mention needs an id to count as one. Without it the whole mark disappears, name
        // included, and the texts on both sides join up.
        QTest::newRow("mention without id") << "a{{@|abc}}b" << "ab";
        QTest::newRow("topic") << "{{#News#|T01}}" << "#News#";
        // An id may have up to 20 characters. With 20 the mark is converted to its topic, and with
        // 21, in the next row, it stays as typed.
        QTest::newRow("20-character id") << "{{#N#|ABCDEFGHIJKLMNOPQRST}}" << "#N#";
        QTest::newRow("21-character id") << "{{#N#|ABCDEFGHIJKLMNOPQRSTU}}" << "{{#N#|ABCDEFGHIJKLMNOPQRSTU}}";
        // The hyphen is not accepted in an id, so this is treated as ordinary text, not as a
        // topic.
        QTest::newRow("id with other characters") << "{{#N#|T-1}}" << "{{#N#|T-1}}";
    }

    void showText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FavoriteListView::convertShowText(text), shown);
    }

    // Hostile texts: the row takes what it can show before it converts, in one pass.
    void showTextHostile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        const QString link = FavoriteListView::tr("networkLink");
        // Each repeat count is 300000 divided by the length of one piece: this mention has 11
        // characters, which makes 27272 of them, the topic below has 14 and the link 20.
        QTest::newRow("mentions") << QStringLiteral("{{@u1|Ann}}").repeated(300000 / 11) << "@Ann@Ann";
        QTest::newRow("topics") << QStringLiteral("{{#Trip#|t01}}").repeated(300000 / 14) << "#Trip##Trip#";
        QTest::newRow("links") << QStringLiteral("https://a.example/x ").repeated(300000 / 20) << link + " " + link;
        // Face codes are passed through unchanged here, so the row's text begins as the saved one
        // does.
        QTest::newRow("face codes") << QStringLiteral("/:)").repeated(100000) << "/:)/:)";
        QTest::newRow("unclosed mentions") << QStringLiteral("{{@").repeated(100000) << "";
        QTest::newRow("topics without ids") << QStringLiteral("{{#a#|").repeated(50000) << "{{#a#|";
        QTest::newRow("1 MB of text") << QString(1 << 20, QLatin1Char('x')) << "xxxx";
    }

    void showTextHostile()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        // The work counter is asked of the class, not of an object, so it has to be read after
        // this call with no other conversion in between.
        const QString shown = FavoriteListView::convertShowText(text);
        // Holds for the finished text, whatever the conversion put in place of marks and links.
        QVERIFY(shown.size() <= OutsideBounds::kFavoriteRowChars);
        QVERIFY(shown.startsWith(start));
        // Three passes, each reading what it keeps and writing what it makes.
        QVERIFY2(FavoriteListView::showTextWork() <= 6 * OutsideBounds::kFavoriteRowChars,
                 qPrintable(QString::number(FavoriteListView::showTextWork())));
    }

    void showTextCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const int bound = OutsideBounds::kFavoriteRowChars;
        // One emoji, which QString stores as two units; cutting between them would leave half a
        // character.
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        // After bound - 1 letters there is room for one unit, but the emoji needs two. The half is
        // dropped, so the text ends one short of the bound.
        QTest::newRow("pair across the cut") << QString(bound - 1, QLatin1Char('x')) + pair.repeated(4)
                                             << QString(bound - 1, QLatin1Char('x'));
        // Five units are left and "{{@u1" fills them, so the cut leaves a mention that never
        // closes; it is removed rather than shown as raw marks.
        QTest::newRow("mention across the cut") << QString(bound - 5, QLatin1Char('x')) + "{{@u1|Ann}}"
                                                << QString(bound - 5, QLatin1Char('x'));
        // The mention has 11 characters and ends exactly at the bound, so it is converted. The
        // three letters after it are lost although "@Ann" is shorter, because the cut comes before
        // the conversion.
        QTest::newRow("mention ending at the cut") << QString(bound - 11, QLatin1Char('x')) + "{{@u1|Ann}}yyy"
                                                   << QString(bound - 11, QLatin1Char('x')) + "@Ann";
    }

    void showTextCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FavoriteListView::convertShowText(text), shown);
    }

    // The count stops at 3: 200 words joined by blanks make 999 characters, far more than three
    // lines hold, and the result is still 3.
    void lineCount_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("lines");
        QTest::newRow("one word") << 1 << 1;
        QTest::newRow("ten lines") << 200 << 3;
    }

    void lineCount()
    {
        QFETCH(int, words);
        QFETCH(int, lines);
        QStringList text;
        for (int i = 0; i < words; ++i)
            text << QStringLiteral("word");
        QCOMPARE(FavoriteListView::getTextLineCount(text.join(QLatin1Char(' '))), lines);
    }

    // The picture box of a row as drawn once the workers are done: a paint asks for the
    // picture, the workers decode it, a refused one makes the next paint ask for the failed
    // mark, and the paint after that draws what there is.
    static QImage drawnPictureBox(FavoriteListView& view, qint64 code)
    {
        QImage box;
        // A round is one paint followed by a wait for the workers. The image of the third round is
        // the one returned, since by then a failed mark has been loaded too.
        for (int round = 0; round < 3; ++round) {
            // Looked up again in each round, since the event loop may have run in between. A
            // missing row gives a null image, which callers check for.
            QStandardItem* item = view.itemOf(code);
            if (!item)
                return QImage();
            const QRect row = view.visualRect(item->index());
            const auto s = [](int v) { return DpiScale::scaleValue(v); };
            const bool mix = item->data(FavoriteListView::FavoriteKindRole).toString()
                             == QLatin1String("serviceMixMessage");
            const int lines = item->data(FavoriteListView::LineCountRole).toInt();
            // These offsets have to agree with where the row's painter puts the picture. In a mix
            // row it lies below the title, so with one line it starts at 20 + 47 = 67 scaled
            // pixels and is as wide as the row allows; otherwise it is a 60 by 60 square.
            const QRect rect = mix ? QRect(row.x() + s(12), row.y() + s(20 * lines + 47), row.width() - s(24), s(100))
                                   : QRect(row.x() + s(12), row.y() + s(44), s(60), s(60));
            // Grabbing paints the area at once, and that paint is what asks the cache for the
            // picture.
            box = view.viewport()->grab(rect).toImage();
            if (!HostileHeads::settle())
                return QImage();
        }
        return box;
    }

    // Something is drawn in the box: not one colour over it.
    static bool isDrawn(const QImage& image)
    {
        // Compares each pixel with the top left one. A null image has no pixels, so the loops do
        // not run and the answer is false.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    }

    // The tests compare this with the "red" column of the data rows: red on the screen means the
    // picture itself was decoded and drawn.
    static bool anyRedIn(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (HostileHeads::isRed(image.pixelColor(x, y)))
                    return true;
        return false;
    }

    void webPictureFromOutside_data() { HostileHeads::addRows(); }

    // A web page saved with a picture from the service: the row shows the picture once it is
    // decoded, and a file the picture cache refuses (a sound header over a broken body too)
    // shows the failed mark a missing picture shows, never an empty box.
    void webPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        // The mark for a failed picture is among the program's own pictures, which are found
        // relative to the current folder.
        const InProgramFolder programFolder;
        const QString img = QStringLiteral("web-") + name;
        // Puts the picture under the name the row will ask for, and is made before the view so
        // that it outlives it.
        HostileHeads::Row files(name, m_fx->pictureFolder() + img);
        QVERIFY(files.isValid());
        FavoriteData hostile = FavoriteRecords::web(61, QStringLiteral("https://w.example/"));
        hostile.webMessage()->img = img;
        FavoriteData missing = FavoriteRecords::web(62, QStringLiteral("https://w.example/"));
        // A picture that is not there and is never asked for (a name no download takes): no
        // request is left running when the test ends.
        missing.webMessage()->img = QStringLiteral("../web-missing");
        FavoriteListView view;
        // High enough for both rows to be on the screen, because only what is painted can be
        // grabbed and compared.
        view.resize(FavoriteListView::ROW_WIDTH + 20, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.slot_showServerSearchedResult({hostile, missing});
        // The view would otherwise lay out its rows on a later turn, and their rectangles are
        // needed now.
        view.doItemsLayout();

        const QImage failedMark = drawnPictureBox(view, 62);
        QVERIFY(!failedMark.isNull());
        // Guards the comparison below: if the mark itself were blank, two empty boxes would be
        // equal and count as a refusal.
        QVERIFY(isDrawn(failedMark));
        const QImage shown = drawnPictureBox(view, 61);
        QVERIFY(!shown.isNull());
        QCOMPARE(anyRedIn(shown), red);
        // Both boxes have the same size and lie at the same place in their rows, so equal images
        // mean that the refused picture looks exactly like a missing one.
        QCOMPARE(shown == failedMark, refused);
        // Opening a FIFO that nobody writes to would block the reader, so the names of those
        // opened are printed when there are any.
        QVERIFY2(files.fifosOpened().isEmpty(), qPrintable(files.fifosOpened().join(QLatin1Char(' '))));
    }

    void serviceMixPictureFromOutside_data() { HostileHeads::addRows(); }

    // The picture of a service-mix row comes from the service: the row is built from its
    // header alone (a FIFO is never opened) and painted through the picture cache, decoded off
    // the GUI thread at the size drawn. What the allow-list refuses shows the failed picture.
    void serviceMixPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        const InProgramFolder programFolder;
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        const QString fid = QStringLiteral("mix-") + name;
        const QString target = m_fx->pictureFolder() + fid;
        QVERIFY(HostilePictures::place(dir.path(), name, target));
        // Removes the placed file however the test ends, since each check may return early and the
        // picture folder is shared with other tests.
        const auto removeTarget = qScopeGuard([&] { QFile::remove(target); });
        FifoReaderWatch fifos({target, HostilePictures::svgFifoTarget(dir.path())});
        // Emptied so that a picture decoded in an earlier test cannot be drawn here without being
        // read.
        PictureCache::instance()->clear();

        FavoriteServiceMixData mix;
        mix.title = QStringLiteral("Mixed");
        ImageMsgData picture;
        picture.fid = fid;
        mix.imgs << picture;
        FavoriteData favorite;
        favorite.favoriteType = QStringLiteral("serviceMixMessage");
        favorite.setServiceMixMessage(mix);
        favorite.favoriteCode = 41;
        FavoriteListView view;
        view.resize(FavoriteListView::ROW_WIDTH + 20, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto anyRed = [&view] { return anyRedIn(view.viewport()->grab().toImage()); };
        // Both start as true, the failing value: if the lambda below left before setting them, the
        // checks after it would fail rather than pass unnoticed.
        bool redAtOnce = true;
        bool pictureAtOnce = true;
        // Finds the row anew each time, and counts a missing row as one without a picture, so the
        // wait below can poll it.
        const auto rowPicture = [&view] {
            QStandardItem* item = view.itemOf(41);
            return item ? item->data(FavoriteListView::PictureRole).toString() : QString();
        };
        // Measures how far peak memory rises while the row is built and its header read. A failing
        // check inside the lambda leaves only the lambda, so the results are checked again after
        // it.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            view.slot_showServerSearchedResult({favorite});
            view.doItemsLayout(); // as the next turn of the event loop would
            // Painted before a worker's result can be taken in, so red here would mean the picture
            // was decoded within the call or the paint.
            redAtOnce = anyRed();
            // The header is read on a worker: the row is built before it is read.
            pictureAtOnce = !rowPicture().isEmpty();
            QTRY_VERIFY_WITH_TIMEOUT(!rowPicture().isEmpty(), TestWait::bound(1000));
        });
        // Reading a header must stay cheap whatever size it claims; only the picture named by
        // big() is exempt from this limit.
        if (name != HostileHeads::big())
            QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY(!redAtOnce);
        QVERIFY(!pictureAtOnce);
        QVERIFY(view.itemOf(41));
        const QString shown = rowPicture();
        // A sound header over a damaged body, or many frames, passes here and fails at the decode.
        QCOMPARE(shown == target, red || name == QLatin1String("truncated.png") || name == QLatin1String("frames.gif"));
        // A row whose header is refused does not keep the path of the file but is given the
        // program's picture for a failed one.
        if (shown != target)
            QVERIFY2(shown.endsWith(QLatin1String("/serviceMsgPicFailed.png")), qPrintable(shown));
        // The decode is measured apart from the building of the row, against a limit that depends
        // on the picture.
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        QCOMPARE(anyRed(), red);
        // Whatever the decode refused, its header sound or not, shows the failed mark of a
        // picture that is not there.
        FavoriteData missing = favorite;
        // Works on a copy, so the first favorite keeps its own picture id for the comparison of
        // the two rows.
        FavoriteServiceMixData missingMix = mix;
        missingMix.imgs.first().fid = QStringLiteral("../mix-missing"); // never downloaded
        missing.setServiceMixMessage(missingMix);
        missing.favoriteCode = 42;
        view.slot_showServerSearchedResult({favorite, missing});
        view.doItemsLayout();
        const QImage failedMark = drawnPictureBox(view, 42);
        // As in the web test, the reference must show something, or equal boxes would prove
        // nothing.
        QVERIFY(isDrawn(failedMark));
        QCOMPARE(drawnPictureBox(view, 41) == failedMark, refused);
        // Checked last, so it covers building, decoding and painting alike.
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }
};

// Makes the widget application that the views need and runs the private slots as tests. The class
// is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestFavoriteList)
#include "tst_favoritelist.moc"
