#include "../http/ServiceDouble.h"
#include "ConvertFixture.h"

#include "common/DpiScale.h"
#include "favorite/FavoriteListView.h"
#include "records/FavoriteData.h"
#include "records/HttpResponseData.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QUrlQuery>

#include <atomic>
#include <memory>

namespace {

const QString kList = QStringLiteral("/center/favorites/getFavoriteList.do");
const qint64 kBigCode = Q_INT64_C(5000000000);

QByteArray chatFavorite(qint64 code)
{
    return "{\"favoriteCode\":" + QByteArray::number(code)
           + ",\"favoriteType\":\"chatMessage\",\"createTime\":1500000000000,"
             "\"content\":{\"subType\":1,\"body\":\"hello\",\"nickName\":\"Ann\",\"employeeCode\":\"007\"}}";
}

// The favorites service: `total` favorites with codes first + 0 .. total - 1, answered
// page by page as asked; pages listed in `failing` answer 500 once.
class FavoriteService
{
public:
    std::atomic<int> total{0};
    std::atomic<qint64> first{1};
    std::atomic<int> failOnce{0};

    // Every page gets this answer while status is not 0.
    void setCanned(int status, const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_cannedStatus = status;
        m_cannedBody = body;
    }

    void install(LoopbackServer& server)
    {
        server.route("POST", kList, [this](const LoopbackRequest& request, LoopbackReply& reply) {
            const int page = request.params.value(QStringLiteral("pageNo")).toInt();
            const int size = request.params.value(QStringLiteral("pageSize")).toInt();
            {
                QMutexLocker lock(&m_mutex);
                if (m_cannedStatus != 0) {
                    reply.status = m_cannedStatus;
                    reply.contentType = "application/json";
                    reply.body = m_cannedBody;
                    return;
                }
            }
            if (page == failOnce.load()) {
                failOnce = 0;
                reply.status = 500;
                return;
            }
            QByteArrayList items;
            const int count = total.load();
            for (int i = (page - 1) * size; i < page * size && i < count; ++i)
                items << chatFavorite(first.load() + i);
            reply.contentType = "application/json";
            reply.body = "{\"code\":0,\"totalCount\":" + QByteArray::number(count) + ",\"favoriteList\":["
                         + items.join(',') + "]}";
        });
    }

private:
    QMutex m_mutex;
    int m_cannedStatus = 0;
    QByteArray m_cannedBody;
};

QList<int> pagesAsked(const QList<LoopbackRequest>& requests)
{
    QList<int> pages;
    for (const LoopbackRequest& request : requests)
        pages << request.params.value(QStringLiteral("pageNo")).toInt();
    return pages;
}

} // namespace

class TestFavoriteList : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    FavoriteService m_service;
    std::unique_ptr<ConvertFixture> m_fx;

    QList<int> pages() const { return pagesAsked(m_double.requestsTo(kList)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        m_service.install(m_double.service());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
    }

    void cleanupTestCase()
    {
        m_fx.reset();
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        m_service.setCanned(0, QByteArray());
        m_service.total = 0;
        m_service.first = 1;
        m_service.failOnce = 0;
        CommonFun::setConnected(true);
    }

    void cleanup() { QVERIFY(m_double.finish()); }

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
        QCOMPARE(FavoriteListView::pageCountForHeight(DpiScale::scaleValue(height)), count);
        FavoriteListView view;
        QCOMPARE(view.pageFillCount(), view.pageCount() - 1);
        QVERIFY(view.pageCount() >= 10);
    }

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
        view.setType(1);
        QCOMPARE(view.pageCount(), 10);
        QSignalSpy switched(&view, &FavoriteListView::signal_switchStackPage);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, 10000);
        QCOMPARE(view.totalPage(), totalPage);
        QCOMPARE(pages(), QList<int>{1});
        QList<int> expected{1};
        for (int page = 2; page <= totalPage; ++page) {
            view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
            expected << page;
            QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), qMin(total, page * 10), 10000);
        }
        QCOMPARE(view.pagingMode(), 3);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        ServiceDouble::settle(3);
        QCOMPARE(pages(), expected);
        QVERIFY(switched.isEmpty());
    }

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
        QTRY_VERIFY_WITH_TIMEOUT(!switched.isEmpty() && switched.last().at(0).toInt() != 2, 10000);
        QCOMPARE(switched.last().at(0).toInt(), page);
    }

    // A page of only known favorites asks for the next page at once.
    void fillRule()
    {
        m_service.total = 30;
        FavoriteListView view;
        view.setType(1);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, 10000);
        // The re-read after a deletion brings page 1 again: nothing new, so page 2 follows.
        view.slot_deleteFavoriteResult(true, 1, 200);
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 19, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pages(), (QList<int>{1, 1, 2}), 10000);
        QVERIFY(!view.itemOf(1));
    }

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
        QTRY_VERIFY_WITH_TIMEOUT(!m_double.requestsTo(kList).isEmpty(), 10000);
        ServiceDouble::settle(3);
        view.slot_httpSearchedFavoriteList(true, 1, 10, 0, list, 200);
        QCOMPARE(view.favoriteModel()->rowCount(), 1);
        QCOMPARE(view.totalPage(), 0);
        QCOMPARE(view.pagingMode(), 3);
    }

    // A failed later page is asked for again at the next scroll to the bottom.
    void failedPageAskedAgain()
    {
        m_service.total = 30;
        m_service.failOnce = 2;
        FavoriteListView view;
        view.setType(1);
        view.initData();
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 10, 10000);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(pages(), (QList<int>{1, 2}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(view.nextPage(), 2, 10000);
        QCOMPARE(view.favoriteModel()->rowCount(), 10);
        CommonFun::setConnected(false);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        ServiceDouble::settle(3);
        QCOMPARE(pages().size(), 2);
        CommonFun::setConnected(true);
        view.slot_ScrollBarValueChang(view.verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 20, 10000);
        QCOMPARE(pages(), (QList<int>{1, 2, 2}));
    }

    // Case and blanks make no new search; an emptied box keeps the results.
    void searchNoOps()
    {
        m_service.total = 3;
        FavoriteListView view;
        QSignalSpy switched(&view, &FavoriteListView::signal_switchStackPage);
        view.slot_searchFavorite(QStringLiteral("Abc"));
        QTRY_COMPARE_WITH_TIMEOUT(view.favoriteModel()->rowCount(), 3, 10000);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(m_double.requestsTo(kList).first().params.value(QStringLiteral("searchText")), QStringLiteral("Abc"));
        view.slot_searchFavorite(QStringLiteral("  aBC "));
        view.slot_searchFavorite(QString());
        ServiceDouble::settle(3);
        QCOMPARE(m_double.requestsTo(kList).size(), 1);
        QCOMPARE(view.favoriteModel()->rowCount(), 3);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(view.type(), 0);
    }

    // A code above 2^31 survives pressing, deleting and the search-to-initial sync.
    void bigCode()
    {
        m_service.total = 2;
        m_service.first = kBigCode;
        FavoriteListView search;
        search.resize(300, 600);
        search.show();
        QList<qint64> opened;
        connect(&search, &FavoriteListView::signal_openFavoriteDiag, this,
                [&opened](FavoriteData& favorite) { opened << favorite.favoriteCode; });
        QSignalSpy synced(&search, &FavoriteListView::signal_syncDelInitPageItem);
        QSignalSpy switched(&search, &FavoriteListView::signal_switchStackPage);
        search.slot_searchFavorite(QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(search.favoriteModel()->rowCount(), 2, 10000);
        QCOMPARE(search.favoriteModel()->item(0)->data(FavoriteListView::FavoriteCodeRole).toLongLong(), kBigCode);

        const QRect first = search.visualRect(search.favoriteModel()->index(0, 0));
        QTest::mouseClick(search.viewport(), Qt::RightButton, {}, first.center());
        QCOMPARE(search.pressedCode(), kBigCode);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(search.viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(opened, QList<qint64>{kBigCode});

        FavoriteListView initial;
        initial.setType(1);
        connect(&search, &FavoriteListView::signal_syncDelInitPageItem, &initial,
                [&initial](qint64 code) { initial.slot_deleteFavoriteResult(true, code, 200); });
        initial.initData();
        QTRY_COMPARE_WITH_TIMEOUT(initial.favoriteModel()->rowCount(), 2, 10000);

        search.slot_deleteFavoriteResult(true, kBigCode + 1, 200);
        QCOMPARE(synced.size(), 1);
        QCOMPARE(synced.first().at(0).toLongLong(), kBigCode + 1);
        QCOMPARE(switched.last().at(0).toInt(), 4);
        QVERIFY(!initial.itemOf(kBigCode + 1));
        QVERIFY(initial.itemOf(kBigCode));
        search.slot_deleteFavoriteResult(true, kBigCode, 200);
        QCOMPARE(switched.last().at(0).toInt(), 0);
        // A code without a row, and a failed deletion, change nothing.
        search.slot_deleteFavoriteResult(true, kBigCode, 200);
        search.slot_deleteFavoriteResult(false, kBigCode, 999);
        QCOMPARE(switched.last().at(0).toInt(), 6);
        QCOMPARE(synced.size(), 2);
        ServiceDouble::settle(3);
    }
};

QTEST_MAIN(TestFavoriteList)
#include "tst_favoritelist.moc"
