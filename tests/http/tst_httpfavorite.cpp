#include "ServiceDouble.h"

#include "http/HttpFavorite.h"


namespace {

const QString ADD = QStringLiteral("/center/favorites/addFavorite.do");
const QString REMOVE = QStringLiteral("/center/favorites/removeFavorite.do");
const QString LIST = QStringLiteral("/center/favorites/getFavoriteList.do");

// The starting values of page, size, total, favoriteCode and status are ones no row here expects,
// so a signal that never came shows up as a mismatch and cannot pass for a real 0.
struct FavoriteReports
{
    int count = 0;
    int overdue = 0;
    bool success = false;
    int page = -1;
    int size = -1;
    int total = -1;
    QList<FavoriteData> favorites;
    qint64 favoriteCode = -1;
    int status = -100;

    // The lambdas capture this and have no context object, so the connections last until the
    // request is destroyed. The record must stay at the same address for as long as the request
    // can emit, because a copy would not receive later signals. All four signals raise count, so a
    // count of 1 rules out a second report of any kind.
    void watch(HttpFavorite* request)
    {
        QObject::connect(request, &HttpFavorite::signal_UserOverdue, [this] { ++count; ++overdue; });
        QObject::connect(request, &HttpFavorite::signal_addFavoriteFinished, [this](bool ok, int st) {
            ++count; success = ok; status = st;
        });
        QObject::connect(request, &HttpFavorite::signal_deleteFavoriteFinished, [this](bool ok, qint64 code, int st) {
            ++count; success = ok; favoriteCode = code; status = st;
        });
        QObject::connect(request, &HttpFavorite::signal_getFavoriteListFinished,
                         [this](bool ok, int p, int s, int t, const QList<FavoriteData>& list, int st) {
                             ++count; success = ok; page = p; size = s; total = t; favorites = list; status = st;
                         });
    }
};

} // namespace

class TestHttpFavorite : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

    FavoriteReports run(const std::function<void(HttpFavorite*)>& call, int timeoutMs = 0)
    {
        return m_double.runReports<HttpFavorite, FavoriteReports>(call, timeoutMs);
    }

private slots:
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    // Qt Test calls init and cleanup around each data row, not just each test function, so one
    // row's answers and requests don't leak into the next. A failed QVERIFY in cleanup fails that
    // row too.
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // The list: every ending reports once; the service's code is checked.
    void listOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("reportedStatus");
        QTest::addColumn<bool>("businessError");
        // Three entries are sent but the success row expects two, so one is dropped while the
        // total stays at the service's 3. The first code, 5000000000, is above 4294967295 and
        // would be damaged by a 32-bit integer.
        const QByteArray items = "\"favoriteList\":[{\"favoriteCode\":5000000000,\"favoriteType\":\"webMessage\","
                                 "\"content\":{\"t\":\"标题\",\"hlk\":\"https://a.example/x\"}},{\"favoriteCode\":2},"
                                 "{\"favoriteCode\":3,\"favoriteType\":\"chatMessage\",\"content\":{\"body\":\"hi\"}}]";
        QTest::newRow("success") << 200 << QByteArray("{\"code\":0,\"totalCount\":3," + items + "}")
                                 << true << 2 << 3 << 200 << false;
        // The body still carries entries and a totalCount of 3, yet 0 and 0 are expected: a
        // refused answer must not pass on any of its content.
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":5,\"totalCount\":3," + items + "}")
                                       << false << 0 << 0 << 200 << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << 0 << 0 << 200 << true;
        // A lenient conversion would turn the text "0" into 0 and accept this answer, so the row
        // pins that the code must be a JSON number.
        QTest::newRow("code as text") << 200 << QByteArray("{\"code\":\"0\",\"totalCount\":3," + items + "}")
                                      << false << 0 << 0 << 200 << true;
        QTest::newRow("no code") << 200 << QByteArray("{\"totalCount\":3," + items + "}")
                                 << false << 0 << 0 << 200 << true;
        // 999 and the time-out are failures that log no business error, unlike 500 below.
        QTest::newRow("degraded") << 999 << QByteArray() << false << 0 << 0 << 999 << false;
        QTest::newRow("server error") << 500 << QByteArray() << false << 0 << 0 << 500 << true;
        QTest::newRow("time-out") << 0 << QByteArray() << false << 0 << 0 << 0 << false;
    }

    void listOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, items);
        QFETCH(int, total);
        QFETCH(int, reportedStatus);
        QFETCH(bool, businessError);
        m_double.answerAt(LIST, status, body);
        // Status 0 stands for an answer that is held back, so only that row passes a timeout of
        // its own. Page and size must come back as 1 and 20 even when the call fails.
        const FavoriteReports reports = run(
            [](HttpFavorite* request) { request->getFavoriteList(1, 20, QString()); }, status == 0 ? kHeldAnswerTimeoutMs : 0);
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.success, success);
        QCOMPARE(reports.page, 1);
        QCOMPARE(reports.size, 20);
        QCOMPARE(reports.total, total);
        QCOMPARE(reports.favorites.size(), items);
        QCOMPARE(reports.status, reportedStatus);
        // The size check above returns on a mismatch, so first() is reached only with a non-empty
        // list.
        if (success) {
            QCOMPARE(reports.favorites.first().favoriteCode, Q_INT64_C(5000000000));
            QVERIFY(reports.favorites.first().webMessage());
            QCOMPARE(reports.favorites.first().webMessage()->t, QStringLiteral("标题"));
        }
        const QList<Json::Value> errors = m_double.businessErrors();
        QCOMPARE(errors.size(), businessError ? 1 : 0);
        if (businessError) {
            QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()), QStringLiteral("pellow-favorite-20001"));
            QCOMPARE(QString::fromStdString(errors.first()["module"].asString()), QStringLiteral("favorite"));
            QCOMPARE(QString::fromStdString(errors.first()["activityName"].asString()), QStringLiteral("Favorites"));
        }
        // With a null search text the searchText field is left out altogether, not sent empty.
        QCOMPARE(m_double.onlyRequest().body, QByteArray("pageNo=1&pageSize=20&version=20160930"));
    }

    void listSearchTextIsEncoded()
    {
        // The answer has no favoriteList, which still counts as success with an empty list.
        m_double.answerAt(LIST, 200, "{\"code\":0}");
        const FavoriteReports reports = run([](HttpFavorite* request) {
            request->getFavoriteList(2, 10, QStringLiteral("a b中"));
            // On failure QCOMPARE returns from the lambda only, and the outer test carries on. The
            // lambda must therefore return void.
            QCOMPARE(request->timeout(), HttpFavorite::LIST_TIMEOUT_MS);
        });
        QVERIFY(reports.success);
        QVERIFY(reports.favorites.isEmpty());
        // The space becomes %20, not a plus sign, and 中 becomes its three UTF-8 bytes E4 B8 AD.
        QCOMPARE(m_double.onlyRequest().body,
                 QByteArray("pageNo=2&pageSize=10&version=20160930&searchText=a%20b%E4%B8%AD"));
    }

    // Add takes codes 0 and 1 as done, remove only 0; both report failed HTTP calls.
    void addAndRemove_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("businessError");
        QTest::newRow("add done") << true << 200 << QByteArray("{\"code\":0}") << true << false;
        QTest::newRow("add already there") << true << 200 << QByteArray("{\"code\":1}") << true << false;
        QTest::newRow("add refused") << true << 200 << QByteArray("{\"code\":2}") << false << true;
        QTest::newRow("add not JSON") << true << 200 << QByteArray("x") << false << true;
        QTest::newRow("add code as text") << true << 200 << QByteArray("{\"code\":\"5\"}") << false << true;
        QTest::newRow("add no code") << true << 200 << QByteArray("{}") << false << true;
        QTest::newRow("remove code as text") << false << 200 << QByteArray("{\"code\":\"0\"}") << false << true;
        QTest::newRow("add degraded") << true << 999 << QByteArray() << false << false;
        QTest::newRow("remove done") << false << 200 << QByteArray("{\"code\":0}") << true << false;
        QTest::newRow("remove code 1") << false << 200 << QByteArray("{\"code\":1}") << false << true;
        QTest::newRow("remove server error") << false << 502 << QByteArray() << false << true;
        QTest::newRow("remove expired login") << false << 480 << QByteArray() << false << false;
    }

    void addAndRemove()
    {
        QFETCH(bool, add);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, businessError);
        m_double.answerAt(add ? ADD : REMOVE, status, body);
        // This is 2^53 + 1, the first whole number a double cannot hold. Passing through one would
        // give 9007199254740992, and the comparisons below would fail.
        const qint64 code = Q_INT64_C(9007199254740993);
        FavoriteWebLink link;
        // The title holds the form separators & and =, so unescaped it would cut the favoriteJson
        // field short.
        link.title = QStringLiteral("t&=");
        link.link = QStringLiteral("https://a.example/?q=1");
        const FavoriteReports reports = run([&](HttpFavorite* request) {
            if (add)
                request->addFavorite(FavoriteData::fromWebLink(link));
            else
                request->deleteFavorite(code);
        });
        QCOMPARE(reports.count, 1);
        // An expired login is reported by the overdue signal alone. With count at 1 no finished
        // signal came, so success, status and favoriteCode keep their starting values and are not
        // compared.
        if (status == 480) {
            QCOMPARE(reports.overdue, 1);
        } else {
            QCOMPARE(reports.success, success);
            QCOMPARE(reports.status, status);
        }
        QCOMPARE(m_double.businessErrors().size(), businessError ? 1 : 0);
        const LoopbackRequest sent = m_double.onlyRequest();
        if (add) {
            Json::Value favorite;
            // The JSON is parsed and read by key, so the test does not depend on member order or
            // spacing.
            QVERIFY(Json::Reader().parse(sent.params.value(QStringLiteral("favoriteJson")).toStdString(), favorite));
            QCOMPARE(QString::fromStdString(favorite["favoriteType"].asString()), QStringLiteral("webMessage"));
            QCOMPARE(QString::fromStdString(favorite["content"]["t"].asString()), QStringLiteral("t&="));
        } else {
            QCOMPARE(sent.body, QByteArray("favoriteCode=9007199254740993"));
            if (status != 480)
                QCOMPARE(reports.favoriteCode, code);
        }
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include must
// follow the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpFavorite)
#include "tst_httpfavorite.moc"
