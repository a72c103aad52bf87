/*
 * Checks that list readers keep only as much of an oversized answer as was asked. Each row of
 * pageKept_data holds a JSON body, a closure that starts one request and turns its report into a
 * number, and the number expected. pageKept installs the body on the double and runs the closure,
 * so one short test body serves readers with quite different signals. The double is started once
 * for the class, then reset before each row and finished after it.
 */
#include "ServiceDouble.h"

#include "constants/OutsideBounds.h"
#include "http/CHttpApplicationOperationNew.h"
#include "http/HttpContactFun.h"
#include "http/HttpFavorite.h"
#include "http/HttpHistoryMsg.h"
#include "http/HttpLiveAppoint.h"
#include "http/HttpOpenPlatForm.h"
#include "http/HttpOrgFun.h"
#include "http/HttpReminder.h"

#include <functional>

namespace {

// Runs one call against the double: the elements its report handed on, -1 for no report.
using Run = std::function<int(ServiceDouble&)>;

// A fresh Request, started by start; count reads the report's arguments.
template <typename Request, typename Signal, typename Count>
Run reading(Signal signal, Count count, std::function<void(Request*)> start)
{
    // Captured by value because the closure is stored in the data table and runs after
    // pageKept_data has returned.
    return [=](ServiceDouble& service) {
        // The handler writes to these two locals by reference, so the closure may return only when
        // the request is done with reporting; awaitEnd stands between the start and the return.
        int kept = -1;
        bool reported = false;
        auto* request = new Request;
        // The generic argument pack lets one connect serve signals of any signature; count sees
        // every argument and picks what it needs.
        QObject::connect(request, signal, [&kept, &reported, count](const auto&... arguments) {
            kept = count(arguments...);
            reported = true;
        });
        // Started only after the connect, so that a report made during the call itself would still
        // be caught.
        start(request);
        return service.awaitEnd(request, [&reported] { return reported; }) ? kept : -1;
    };
}

// n elements made by element(i), joined into a JSON array.
QByteArray many(int n, const std::function<QByteArray(const QByteArray&)>& element)
{
    // The comma goes before every element but the first: n = 3 with an element that returns its
    // index gives [0,1,2], and n = 0 gives [].
    QByteArray list = "[";
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + element(QByteArray::number(i));
    return list + "]";
}

// Nodes of a workbench tree, its roots included.
int nodes(const QList<CApplicationDataNew>& tree)
{
    // Recursion adds each child list to its parent's: one root with two leaf children gives 1 + 2
    // = 3, and an empty list ends the descent with 0.
    int count = tree.size();
    for (const CApplicationDataNew& node : tree)
        count += nodes(node.children);
    return count;
}

const QStringList LIVE_KEYS = {QStringLiteral("LIVE_GET_INVITE_MEMBER")};

} // namespace

// Lets a QVariant hold a Run, which addColumn and QFETCH need. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Run)

// Readers of lists their caller pages, fed answers far longer than the page asked: each
// hands on the page (or the named bound of a list its caller does not page) and no more.
class TestHttpReaderPages : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

private slots:
    void initTestCase() { QVERIFY(m_double.start(LIVE_KEYS, {QStringLiteral("mobile-admin")})); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    // Qt Test runs this after every data row, so a false result from finish fails the row that
    // caused it.
    void cleanup() { QVERIFY(m_double.finish()); }

    void pageKept_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Run>("run");
        QTest::addColumn<int>("kept");
        // Far more than any page asked below, so a reader that kept the whole answer would show up
        // as 3000.
        const int answered = 3000;
        // object("userId") applied to 7 gives {"userId":"7"}; the value is JSON text, not a
        // number.
        const auto object = [](const char* key) {
            return [key](const QByteArray& i) { return "{\"" + QByteArray(key) + "\":\"" + i + "\"}"; };
        };

        QTest::newRow("favorites: a page of 20")
            << "{\"code\":0,\"totalCount\":3000,\"favoriteList\":"
                   + many(answered, [](const QByteArray& i) {
                         return "{\"favoriteCode\":" + i + ",\"favoriteType\":\"webMessage\"}";
                     })
                   + "}"
            << reading<HttpFavorite>(&HttpFavorite::signal_getFavoriteListFinished,
                                     [](bool, int, int, int, const QList<FavoriteData>& list, int) {
                                         // Codes count up from 0, so a first page of 20 ends in
                                         // code 19. The last 20 elements would end in 2999 and
                                         // give -2, which tells a wrong page from a wrong size.
                                         return list.last().favoriteCode == list.size() - 1 ? list.size() : -2;
                                     },
                                     [](HttpFavorite* r) { r->getFavoriteList(1, 20, QString()); })
            << 20;
        QTest::newRow("live room invitees: a page of 30")
            << "{\"code\":0,\"data\":{\"members\":" + many(answered, object("userId")) + "}}"
            << reading<HttpLiveAppoint>(&HttpLiveAppoint::signal_getLiveRoomInviteMemberFinish,
                                        [](int, const QList<VcardInfo>& list) {
                                            return list.last().userId == QString::number(list.size() - 1) ? list.size() : -2;
                                        },
                                        [](HttpLiveAppoint* r) { r->getLiveRoomInviteMember(QStringLiteral("room"), 1, 30); })
            << 30;
        // Both lists in the answer are oversized, and each is cut to 25 by itself: the page size
        // is not shared between people and organisations.
        QTest::newRow("directory search: a page of 25 people and organisations")
            << "{\"code\":0,\"data\":{\"userList\":" + many(answered, object("userId"))
                   + ",\"orgList\":" + many(answered, object("orgId")) + "}}"
            << reading<HttpOrgFun>(&HttpOrgFun::signal_searchFinished,
                                   [](const SearchResponseData& people, int, const OrgElementList& orgs, const MucData&,
                                      const QString&) {
                                       return people.userList.size() == orgs.size() ? orgs.size() : -2;
                                   },
                                   [](HttpOrgFun* r) { r->fuzzySearchOrg(QStringLiteral("a"), 1, 1, 25); })
            << 25;
        QTest::newRow("presence of the 3 users asked")
            << "{\"code\":0,\"data\":" + many(answered, object("userId")) + "}"
            << reading<HttpOrgFun>(&HttpOrgFun::signal_batchReturnFriendPresence,
                                   [](const QMap<QString, PresenceData>& presences) {
                                       // Map keys are sorted, so the first three ids leave "2" as
                                       // the last key. The ids answered are not the a, b and c
                                       // asked: the bound comes from how many users were asked,
                                       // not from matching them.
                                       return presences.lastKey() == QLatin1String("2") ? presences.size() : -2;
                                   },
                                   [](HttpOrgFun* r) { r->batchGetFriendsPresence({"a", "b", "c"}); })
            << 3;
        // The answered ids run from 0 and never equal r1 or r2, so the 2 kept here follow from the
        // number of ids asked.
        QTest::newRow("status of the 2 contact requests asked")
            << "{\"code\":0,\"data\":"
                   + many(answered, [](const QByteArray& i) { return "{\"requestId\":\"" + i + "\",\"status\":1}"; })
                   + "}"
            << reading<HttpContactFun>(&HttpContactFun::signal_getRequestStatus,
                                       [](bool, const QMap<QString, int>& statuses) { return statuses.size(); },
                                       [](HttpContactFun* r) { r->getRequestStatus({"r1", "r2"}); })
            << 2;
        // Builds one object with the keys r0 to r2999 rather than an array, as this reader looks
        // statuses up by key.
        QByteArray statuses;
        for (int i = 0; i < answered; ++i)
            statuses += (i ? ",\"r" : "\"r") + QByteArray::number(i) + "\":1";
        QTest::newRow("status of the 2 system messages asked, of 3,000 keys")
            << "{\"code\":0,\"data\":{" + statuses + "}}"
            << reading<HttpOpenPlatForm>(&HttpOpenPlatForm::signal_getAuthRequestStatus,
                                         [](bool, const QMap<QString, int>& found) {
                                             // Here the choice is by name: keeping just the first
                                             // two keys would give r0 and r1, and so -2. keys()
                                             // returns them in ascending order, which fixes the
                                             // order of the comparison.
                                             return found.keys() == QStringList{"r1", "r7"} ? found.size() : -2;
                                         },
                                         [](HttpOpenPlatForm* r) { r->getRequestStatus({"r1", "r7"}, QStringLiteral("t")); })
            << 2;
        QTest::newRow("to-do approvals: a page of 10")
            << "{\"code\":\"0\",\"data\":{\"dataList\":" + many(answered, object("id")) + "}}"
            << reading<CHttpApplicationOperationNew>(
                   &CHttpApplicationOperationNew::signal_getWorkBenchAgencyInfo,
                   [](bool, const MyUpcomingData& page) {
                       return page.dataList.last().id == QString::number(page.dataList.size() - 1) ? page.dataList.size() : -2;
                   },
                   [](CHttpApplicationOperationNew* r) { r->getWorkBenchAgencyInfo(0, 10); })
            << 10;
        // The ranges 1 to 5 and 9 ask for 5 + 1 = 6 numbers. The answer counts from 0, so the six
        // kept are 0 to 5 and the last has seq 5.
        QTest::newRow("stored messages of the 6 sequence numbers asked")
            << many(answered, [](const QByteArray& i) { return "{\"sid\":\"s\",\"tp\":1,\"seq\":" + i + "}"; })
            << reading<HttpHistoryMsg>(&HttpHistoryMsg::signal_getServerMessageFinished,
                                       [](bool, const QString&, const QString&, const QList<ServerMessageData>& list) {
                                           return list.last().seq == list.size() - 1 ? list.size() : -2;
                                       },
                                       [](HttpHistoryMsg* r) {
                                           r->getServerMessage(QStringLiteral("s"), {SeqRange(1, 5), SeqRange(9)},
                                                               QStringLiteral("c"));
                                       })
            << 6;
        // getReminderList takes no page size, so the expected count is the constant itself.
        QTest::newRow("reminders: their own bound")
            << "{\"code\":0,\"result\":" + many(answered, object("id")) + "}"
            << reading<HttpReminder>(&HttpReminder::signal_getReminderListFinished,
                                     [](bool, const QList<ReminderData>& list) { return list.size(); },
                                     [](HttpReminder* r) { r->getReminderList(); })
            << OutsideBounds::kReminders;
        // 20 categories of 1,000 apps each: the tree's width and depth share one budget.
        const QByteArray apps = many(1000, [](const QByteArray& i) { return "{\"type\":\"3\",\"appCode\":\"a" + i + "\"}"; });
        // The answer offers 20 + 20 × 1000 = 20,020 nodes. Counting the tree at every depth shows
        // whether categories and their children are charged to the same budget.
        QTest::newRow("workbench tree: one budget of nodes")
            << "{\"code\":\"0\",\"version\":\"1\",\"result\":"
                   + many(20, [&apps](const QByteArray& i) { return "{\"type\":\"1\",\"id\":\"c" + i + "\",\"child\":" + apps + "}"; })
                   + "}"
            << reading<CHttpApplicationOperationNew>(&CHttpApplicationOperationNew::signal_listAppCenterTreeFinish,
                                                     [](const QString&, const QList<CApplicationDataNew>& tree, const QString&) {
                                                         return nodes(tree);
                                                     },
                                                     [](CHttpApplicationOperationNew* r) { r->listAppCenterTree(QString(), QString()); })
            << OutsideBounds::kWorkbenchNodes;
    }

    void pageKept()
    {
        QFETCH(QByteArray, body);
        QFETCH(Run, run);
        QFETCH(int, kept);
        // Set for whatever path the reader calls, since the rows use different services and name
        // no paths.
        m_double.answerOthers(200, body);
        // A failure explains itself: -1 means that no report came, -2 that the wrong elements were
        // kept, and any other number is the count handed on.
        QCOMPARE(run(m_double), kept);
    }
};

// Needs only a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestHttpReaderPages)
#include "tst_httpreaderpages.moc"
