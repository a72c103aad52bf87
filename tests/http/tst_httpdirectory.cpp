/*
 * Drives the contact, profile and organisation request objects against a loopback service and
 * checks both ends of the exchange: the signals an object emits and the requests the service
 * recorded. A test cans answers for the path of a CUrlConfig address, starts a request object,
 * waits until that object has deleted itself, then compares signal arguments, recorded requests
 * and the business-error codes that reached the monitor. The double, its service and the user
 * cache are shared by the tests, so init() resets the double and cleanup() checks its finish(). A
 * canned status of 0 stands for an answer that is held back until the client times out.
 */
#include "ServiceDouble.h"

#include "common/CUserConfigCache.h"
#include "http/HttpContactFun.h"
#include "http/HttpOrgFun.h"
#include "http/HttpProfileFun.h"

#include <QSignalSpy>

// QVariant::value<T>() needs these declarations to take the types out of recorded signal
// arguments. They specialise a Qt template, so they stay at global scope and ahead of the first
// use.
Q_DECLARE_METATYPE(VcardInfo)
Q_DECLARE_METATYPE(OrgElement)
Q_DECLARE_METATYPE(SearchResponseData)
Q_DECLARE_METATYPE(MucData)

namespace {

// The shell registers the group list by its name alone (as the program does before main), so
// a signal argument is read back through that name, not through a declaration of our own.
GroupInfoList groupsOf(const QVariant& argument)
{
    // The cast below works on raw memory and is valid just for this type, so the type id is
    // compared first. A mismatch gives an empty list, and a caller that expects one group then
    // stops at its size check.
    if (argument.userType() != QMetaType::type("GroupInfoList"))
        return {};
    // Returned by value, so the list stays usable after the spy that holds the argument is gone.
    return *static_cast<const GroupInfoList*>(argument.constData());
}

// Reduces an address to the key under which answers are canned and requests looked up: a URL
// ending in /a/b?x=1 gives /a/b, without scheme, host, port or query.
QString pathOf(const QString& url)
{
    return QUrl(url).path();
}

} // namespace

// Contacts, outside friends, profiles and the organisation search against the IM centre
// double (https on 127.0.0.1) and a beacon double that receives the business errors.
class TestHttpDirectory : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Bound to the service inside m_double. Members are initialised in the order they are
    // declared, so m_double has to stay above this line.
    LoopbackServer& m_service = m_double.service();
    // The context gets the address of this member in initTestCase() and keeps it until
    // cleanupTestCase(), so it has to live as long as the test object.
    CUserConfigCache m_user;
    using Canned = ServiceDouble::Answer;

    // Answers at the path of url in turn; the last one stays.
    void answerAt(const QString& url, const QList<Canned>& answers) { m_double.answersAt(pathOf(url), answers); }

    // Shorthand for one answer. As the last answer stays, a client that repeats its request meets
    // the same status and body again, which is what the rows with several sends rely on.
    void answerAt(const QString& url, int status, const QByteArray& body)
    {
        answerAt(url, {Canned{status, body, {}}});
    }

    // Uses the same path key as answerAt(), so a query string on the configured address makes no
    // difference.
    QList<LoopbackRequest> sentTo(const QString& url) const { return m_double.requestsTo(pathOf(url)); }

    // The error codes of the business-error records handed to the monitor so far.
    QStringList businessErrors()
    {
        // Records are uploaded in the background, so reading the codes before the count is zero
        // could miss one. QVERIFY cannot be used in a function that returns a value, so a stuck
        // upload is returned as a text that matches no expected list and shows up in the caller's
        // comparison.
        if (!QTest::qWaitFor([this] { return m_double.logger()->uploadsInFlight() == 0; }, TestWait::scaled(15000)))
            return {QStringLiteral("upload stuck")};
        return m_double.businessErrorCodes();
    }

    // Waits for the object to report and go; the number of its reports.
    template <typename Request>
    static int reportsUntilGone(QPointer<Request>& request, const QList<QSignalSpy*>& spies)
    {
        // Adds up the spies given, so that a caller can pass the success and the failure signal
        // together and demand exactly one report between them. A double report, or success
        // followed by failure, gives 2. The spies keep their records after the sender is
        // destroyed, so counting at the end is valid.
        auto total = [&spies] {
            int count = 0;
            for (QSignalSpy* spy : spies)
                count += spy->count();
            return count;
        };
        // The request objects are created without a parent and the tests do not delete them. The
        // QPointer turns null when the object deletes itself, and that is the end of the request.
        // The result -1 for an object that stays alive cannot be confused with a count, not even
        // with 0 reports.
        if (!QTest::qWaitFor([&] { return request.isNull(); }, TestWait::scaled(20000)))
            return -1;
        QCoreApplication::processEvents();
        return total();
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy finds argument types by the name in the signal's normalised signature, so the
        // names are spelt that way, for example "QMap<QString,int>" without a space after the
        // comma. An argument whose type name is unknown cannot be recorded. This has to happen
        // before the first spy is made.
        qRegisterMetaType<QList<SearchOutsideFriendData>>("QList<SearchOutsideFriendData>");
        qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        qRegisterMetaType<VcardInfo>("VcardInfo");
        qRegisterMetaType<LabelData>("LabelData");
        qRegisterMetaType<UserResourceData>("UserResourceData");
        qRegisterMetaType<OrgElementList>("OrgElementList");
        qRegisterMetaType<SearchResponseData>("SearchResponseData");
        qRegisterMetaType<MucData>("MucData");
        qRegisterMetaType<QMap<QString, PresenceData>>("QMap<QString,PresenceData>");

        QVERIFY(m_double.start());
        m_double.user().userId = QStringLiteral("me");
        // C1 is the signed-in user's own company. The tests below depend on it: a person from C1
        // is shown with the department, a person from C2 or C9 with the company name.
        m_double.user().companyCode = QStringLiteral("C1");
        // The head-image path expected in fuzzySearchResult() is built from this folder.
        m_user.m_strUserDataDir = m_double.home().path() + QStringLiteral("/u1");
        m_double.context().setUserConfigCache(&m_user);
        // Confirms that the configured addresses lead to the loopback service before a test sends
        // a request. The trailing slash is stripped so that the base matches whatever path follows
        // it.
        QVERIFY(CUrlConfig::getRosterUrl().startsWith(m_service.url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash)));
    }

    void cleanupTestCase()
    {
        // Takes the pointer to m_user back out of the context while the double is still running,
        // so that it is not left there when the member is destroyed.
        m_double.context().setUserConfigCache(nullptr);
        m_double.stop();
    }

    // Qt Test runs init() and cleanup() around each data row, not just around each test function.
    // The exact send counts and error lists below rely on a row starting from a reset double.
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // ---- roster ----

    // The group list: the answer, or one failure after the repeats, which ask for everything.
    void rosterFetch_data()
    {
        // The statuses are answered in order and the last one repeats: {500, 302, 200} succeeds at
        // the third request, while {500} fails as often as the client asks.
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("body");
        // Success needs a value outside the reported range, and 0 will not do because a time-out
        // is reported as 0.
        QTest::addColumn<int>("failStatus");   // -1: the list arrives
        QTest::addColumn<int>("sends");
        const QByteArray groups = "{\"code\":0,\"data\":{\"version\":12,\"rosterGroups\":[{\"groupId\":\"g1\","
                                  "\"groupName\":\"同事\",\"itemCount\":2,\"rosterItems\":[{\"nickName\":\"张三\","
                                  "\"userId\":\"u1\"},{\"nickName\":\"b\",\"userId\":\"u2\"}]}]}}";
        QTest::newRow("list") << QList<int>{200} << groups << -1 << 1;
        QTest::newRow("list after two failures") << QList<int>{500, 302, 200} << groups << -1 << 3;
        // A 200 whose content is no use is final: it is not repeated, and the failure carries the
        // HTTP status 200, not the service's code 5. The next three rows expect the same of a body
        // that cannot be parsed, has no code, or holds an object where the group array belongs.
        QTest::newRow("refused") << QList<int>{200} << QByteArray("{\"code\":5}") << 200 << 1;
        QTest::newRow("not JSON") << QList<int>{200} << QByteArray("<html>") << 200 << 1;
        QTest::newRow("code missing") << QList<int>{200} << QByteArray("{\"data\":{}}") << 200 << 1;
        QTest::newRow("groups malformed") << QList<int>{200}
                                          << QByteArray("{\"code\":0,\"data\":{\"rosterGroups\":{\"a\":1}}}") << 200 << 1;
        // A failed status is repeated three times, which makes four requests, and then reported
        // once with that status.
        QTest::newRow("server error") << QList<int>{500} << QByteArray("oops") << 500 << 4;
        QTest::newRow("time-out") << QList<int>{0} << QByteArray() << 0 << 4;
    }

    void rosterFetch()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, body);
        QFETCH(int, failStatus);
        QFETCH(int, sends);
        QList<Canned> answers;
        // The row's body goes out with a 200. Other statuses get a filler, so the outcome of those
        // answers rests on the status.
        for (int status : statuses)
            answers << Canned{status, status == 200 ? body : QByteArray("x")};
        answerAt(CUrlConfig::getRosterUrl(), answers);

        QPointer<HttpContactFun> request = new HttpContactFun;
        // Only held answers wait for the short time-out; a slow machine must not repeat others.
        if (statuses.contains(0))
            request->setTimeout(kHeldAnswerTimeoutMs);
        // The spies are attached before the request starts, so a report made early, even during
        // the call itself, is counted.
        QSignalSpy list(request.data(), &HttpContactFun::signal_GroupList);
        QSignalSpy failed(request.data(), &HttpContactFun::signal_getGroupFail);
        request->getGroupList(7);
        QCOMPARE(reportsUntilGone(request, {&list, &failed}), 1);

        if (failStatus < 0) {
            const GroupInfoList groups = groupsOf(list.first().at(0));
            QCOMPARE(groups.size(), 1);
            QCOMPARE(groups.first().groupName, QStringLiteral("同事"));
            QCOMPARE(groups.first().itemCount, 2);
            QCOMPARE(groups.first().items.size(), 2);
            QCOMPARE(groups.first().items.first().nickName, QStringLiteral("张三"));
            // The second argument is the version from the answer's data, 12, and not the 7 the
            // caller passed in.
            QCOMPARE(list.first().at(1).toInt(), 12);
        } else {
            QCOMPARE(failed.first().at(0).toInt(), failStatus);
        }
        // The service may record a repeat just after the client gave up on it.
        QTRY_COMPARE(sentTo(CUrlConfig::getRosterUrl()).size(), sends);
        const QList<LoopbackRequest> sent = sentTo(CUrlConfig::getRosterUrl());
        QCOMPARE(sent.first().params.value(QStringLiteral("version")), QStringLiteral("7"));
        // The first request names the caller's version 7 and a repeat names 0. With three sends
        // the last one therefore carries 0. With a single send the first and the last are the same
        // request, so 7 is expected.
        QCOMPARE(sent.last().params.value(QStringLiteral("version")), sends > 1 ? QStringLiteral("0") : QStringLiteral("7"));
        QCOMPARE(sent.first().header("user-agent"), QByteArray("PcClient"));
        QVERIFY(sent.first().header("cookie").contains("imAuthId=auth-1"));
    }

    // Remark change and delete: success, refusal, malformed answers and failed statuses.
    void rosterChanges_data()
    {
        QTest::addColumn<bool>("remark");      // else delete
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("failStatus");
        // Runs the same six cases for both operations, twelve rows in all. The prefix keeps the
        // row names distinct.
        for (bool remark : {true, false}) {
            const char* op = remark ? "remark: " : "delete: ";
            QTest::newRow(QByteArray(op).append("done").constData()) << remark << 200 << QByteArray("{\"code\":0}") << true << 0;
            QTest::newRow(QByteArray(op).append("refused").constData()) << remark << 200 << QByteArray("{\"code\":4}") << false << 200;
            QTest::newRow(QByteArray(op).append("not JSON").constData()) << remark << 200 << QByteArray("busy") << false << 200;
            // The code has to be a JSON number. The text "0" is treated as a refusal although it
            // looks like success.
            QTest::newRow(QByteArray(op).append("code as text").constData()) << remark << 200 << QByteArray("{\"code\":\"0\"}") << false << 200;
            // Changes treat failed statuses as final: 999 and 302 are reported as they came and
            // the test demands a single request, whereas rosterFetch() expects a 302 to be
            // repeated.
            QTest::newRow(QByteArray(op).append("degraded").constData()) << remark << 999 << QByteArray("x") << false << 999;
            QTest::newRow(QByteArray(op).append("auth failed").constData()) << remark << 302 << QByteArray() << false << 302;
        }
    }

    void rosterChanges()
    {
        QFETCH(bool, remark);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, failStatus);
        const QString url = remark ? CUrlConfig::updateRosterItemUrl() : CUrlConfig::removeRosterItemUrl();
        answerAt(url, status, body);

        QPointer<HttpContactFun> request = new HttpContactFun;
        // The two operations report through signals with different parameters, which as member
        // pointers would have different types. The string form lets one variable hold either. Qt
        // checks such a string at run time, and a misspelt one gives a spy that records nothing,
        // so the report count below would not reach 1.
        const char* doneSignal = remark ? SIGNAL(signal_remarkNameChanged(QString, QString))
                                        : SIGNAL(signal_friendDeleted(QString));
        const char* failSignal = remark ? SIGNAL(signal_changeRemarkNameFail(QString, QString, int))
                                        : SIGNAL(signal_delFriendFail(QString, int));
        QSignalSpy done(request.data(), doneSignal);
        QSignalSpy failed(request.data(), failSignal);
        if (remark)
            request->changeRemark(QStringLiteral("u9@im"), QStringLiteral("老 王&"), QStringLiteral("u9"));
        else
            request->deleteFriend(QStringLiteral("u9"));
        QCOMPARE(reportsUntilGone(request, {&done, &failed}), 1);

        // QCOMPARE leaves the test when it fails, so after this line the spy chosen below is known
        // to hold a record and first() is valid.
        QCOMPARE(done.count(), success ? 1 : 0);
        const QList<QVariant> args = success ? done.first() : failed.first();
        // The remark change reports the first argument it was given, u9@im, while the request body
        // carries the third one, u9.
        QCOMPARE(args.at(0).toString(), remark ? QStringLiteral("u9@im") : QStringLiteral("u9"));
        if (remark)
            QCOMPARE(args.at(1).toString(), QStringLiteral("老 王&"));
        if (!success)
            QCOMPARE(args.last().toInt(), failStatus);

        const QList<LoopbackRequest> sent = sentTo(url);
        QCOMPARE(sent.size(), 1);
        if (remark) {
            // The name is percent-encoded as UTF-8: 老 becomes %E8%80%81, the space %20 and not a
            // plus sign, 王 %E7%8E%8B. The ampersand becomes %26, as a bare one would end the field
            // and cut the name short. Just the start is compared because more may follow the name.
            QVERIFY(sent.first().body.startsWith("userIdToEdit=u9&newNickName=%E8%80%81%20%E7%8E%8B%26"));
        } else {
            QCOMPARE(sent.first().body, QByteArray("userIdToDel=u9"));
        }
        QVERIFY(sent.first().header("content-type").contains("charset=UTF-8"));
        // Holds for the refused rows too: code 4 on a remark change or a delete reaches the caller
        // as a failed signal but raises no business error.
        QCOMPARE(businessErrors(), QStringList());
    }

    // A change that got no answer may have been applied: only one that comes out the same
    // when applied twice (a delete) is sent again, four times in all; an add or a create is
    // sent once, and so is the rename. Each then fails with 0.
    void changesWithoutAnswer_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("sends");
        QTest::newRow("add") << "add" << 1;
        QTest::newRow("batch add") << "batch" << 1;
        QTest::newRow("create group") << "create" << 1;
        QTest::newRow("delete friend") << "delete" << 4;
        QTest::newRow("rename group") << "rename" << 1;
    }

    void changesWithoutAnswer()
    {
        QFETCH(QString, change);
        QFETCH(int, sends);
        // One table ties the row's word to its address, so that canning the answer and counting
        // the requests use the same path.
        const QMap<QString, QString> urls{{"add", CUrlConfig::createRosterItemUrl()},
                                          {"batch", CUrlConfig::batchCreateRosterItemUrl()},
                                          {"create", CUrlConfig::createRosterGroupUrl()},
                                          {"delete", CUrlConfig::removeRosterItemUrl()},
                                          {"rename", CUrlConfig::renameRosterGroupUrl()}};
        const QString url = urls.value(change);
        answerAt(url, 0, QByteArray());
        QPointer<HttpContactFun> request = new HttpContactFun;
        request->setTimeout(kHeldAnswerTimeoutMs);
        // The five failure signals differ in their parameters, so their arguments are gathered as
        // variant lists in one place. In each of them the status is added last, which is where the
        // check at the end reads it.
        QList<QList<QVariant>> failures;
        const auto failed = [&failures](const QList<QVariant>& args) { failures << args; };
        // The signals of the five operations are connected whichever one the row runs. A failure
        // reported through a second signal as well would make the list longer than 1.
        connect(request, &HttpContactFun::signal_addFriendFail, this,
                [failed](QString a, QString b, QString c, QString d, int e) { failed({a, b, c, d, e}); });
        connect(request, &HttpContactFun::signal_batchAddFriendFail, this,
                [failed](QStringList, QString, QString, int e) { failed({e}); });
        // Group creation and renaming have one signal for both outcomes, with the flag in front.
        // It is recorded along with the status.
        connect(request, &HttpContactFun::signal_groupCreated, this,
                [failed](bool ok, QString, QString, bool, int e) { failed({ok, e}); });
        connect(request, &HttpContactFun::signal_delFriendFail, this,
                [failed](QString a, int e) { failed({a, e}); });
        connect(request, &HttpContactFun::signal_groupNameChanged, this,
                [failed](bool ok, QString a, QString b, bool c, int e) { failed({ok, a, b, c, e}); });
        if (change == QLatin1String("add"))
            request->addFriend(QStringLiteral("u2"), QStringLiteral("n"), QStringLiteral("g1"), QStringLiteral("G"));
        else if (change == QLatin1String("batch"))
            request->batchAddFriend({QStringLiteral("u2")}, QStringLiteral("g1"), QStringLiteral("G"));
        else if (change == QLatin1String("create"))
            request->createGroup(QStringLiteral("New"), true);
        else if (change == QLatin1String("delete"))
            request->deleteFriend(QStringLiteral("u9"));
        else
            request->changeGroupName(QStringLiteral("g1"), QStringLiteral("New"), true);
        // The limit is longer than in reportsUntilGone() because the delete has to sit through
        // four time-outs before it gives up.
        QVERIFY(QTest::qWaitFor([&request] { return request.isNull(); }, TestWait::scaled(30000)));
        // Lets the held answers go after the object has reported, then gives the events time to
        // run. An answer that comes this late must not produce a second failure, so the count is
        // checked after this step.
        m_service.releaseHeld();
        ServiceDouble::settle();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().last().toInt(), 0);
        QTRY_COMPARE(sentTo(url).size(), sends);
        QCOMPARE(sentTo(url).size(), sends);
    }

    // Refused group changes raise the business error their code names, and only those.
    void refusedGroupChanges_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("errors");
        // The service's code selects the business error: 9 gives 20014 and 3 gives 20011. Code 7
        // has no entry, so the move still fails but nothing is sent to the monitor.
        QTest::newRow("code 9") << 9 << QStringList{"pellow-friend-20014"};
        QTest::newRow("code 3") << 3 << QStringList{"pellow-friend-20011"};
        QTest::newRow("code 7") << 7 << QStringList();
    }

    void refusedGroupChanges()
    {
        QFETCH(int, code);
        QFETCH(QStringList, errors);
        answerAt(CUrlConfig::moveFriendItemUrl(), 200, "{\"code\":" + QByteArray::number(code) + "}");
        QPointer<HttpContactFun> request = new HttpContactFun;
        QSignalSpy moved(request.data(), &HttpContactFun::signal_friendMoved);
        request->moveFriend(QStringLiteral("u1_u2"), QStringLiteral("g1"), QStringLiteral("g2"), false);
        QCOMPARE(reportsUntilGone(request, {&moved}), 1);
        // The signal hands back the arguments of the call behind a false flag. Its last value is
        // the HTTP status 200, not the code from the body. The extra parentheses are needed
        // because the preprocessor would otherwise split the braces at their commas.
        QCOMPARE(moved.first(), (QList<QVariant>{false, "u1_u2", "g1", "g2", false, 200}));
        QCOMPARE(businessErrors(), errors);
    }

    // Adds: the group the server made when none was named; empty ids dropped; nothing to add.
    void adds()
    {
        answerAt(CUrlConfig::createRosterItemUrl(), 200, "{\"code\":0,\"data\":{\"groupId\":\"new\"}}");
        // The answer names the group "new" both times. With no group given, "new" is reported.
        // With g1 given, the caller's group is reported and the answer's is ignored.
        for (const QString& given : {QString(), QStringLiteral("g1")}) {
            QPointer<HttpContactFun> add = new HttpContactFun;
            QSignalSpy added(add.data(), &HttpContactFun::signal_friendAdded);
            add->addFriend(QStringLiteral("u2"), QStringLiteral("n"), given, QStringLiteral("G"));
            QCOMPARE(reportsUntilGone(add, {&added}), 1);
            QCOMPARE(added.first().at(2).toString(), given.isEmpty() ? QStringLiteral("new") : given);
        }

        answerAt(CUrlConfig::batchCreateRosterItemUrl(), 200, "{\"code\":0}");
        QPointer<HttpContactFun> batch = new HttpContactFun;
        QSignalSpy batchAdded(batch.data(), &HttpContactFun::signal_friendBatchAdded);
        // The empty id is left out before the ids are joined with an underscore, so "a", "" and
        // "b" are sent as a_b and not as a__b.
        batch->batchAddFriend({"a", "", "b"}, QStringLiteral("g1"), QStringLiteral("G"));
        QCOMPARE(reportsUntilGone(batch, {&batchAdded}), 1);
        QCOMPARE(sentTo(CUrlConfig::batchCreateRosterItemUrl()).first().params.value(QStringLiteral("userIdToAdd")),
                 QStringLiteral("a_b"));

        // Forgets the adds made above, so that the request count at the end covers the last step
        // alone.
        m_service.clearRequests();
        QPointer<HttpContactFun> none = new HttpContactFun;
        QSignalSpy noneFailed(none.data(), &HttpContactFun::signal_batchAddFriendFail);
        // Once the empty id is dropped nobody is left to add. The object still has to report and
        // delete itself, with status 0 as for a request without an answer, but no request may go
        // out.
        none->batchAddFriend({""}, QStringLiteral("g1"), QStringLiteral("G"));
        QCOMPARE(reportsUntilGone(none, {&noneFailed}), 1);
        QCOMPARE(noneFailed.first().last().toInt(), 0);
        QCOMPARE(m_service.requestCount(), 0);
    }

    // ---- outside friends ----

    void outsideFriendList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("list") << 200 << QByteArray("{\"code\":0,\"data\":{\"version\":3,\"friendGroups\":[{\"groupId\":\"f1\","
                                                   "\"groupName\":\"外部\",\"friendCount\":1,\"friendItems\":[{\"nickName\":\"x\","
                                                   "\"userId\":\"o1\"}]}]}}")
                              << true << QStringList();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << QStringList();
        // Code 10001 is one that has a business error of its own, 20005. The rows around it fail
        // as well but leave the monitor alone.
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":10001}") << false << QStringList{"pellow-friend-20005"};
        QTest::newRow("not found") << 404 << QByteArray("x") << false << QStringList();
    }

    void outsideFriendList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QStringList, errors);
        answerAt(CUrlConfig::getFriendListUrl(), status, body);
        QPointer<HttpContactFun> request = new HttpContactFun;
        QSignalSpy result(request.data(), &HttpContactFun::signal_getOutsideFriendList);
        request->getOutsideFriendList(2);
        QCOMPARE(reportsUntilGone(request, {&result}), 1);
        // One signal serves both outcomes with groups, version and success flag, in that order. A
        // failure brings an empty list and version 0, so a receiver has to look at the flag before
        // it stores either.
        QCOMPARE(result.first().at(2).toBool(), success);
        const GroupInfoList groups = groupsOf(result.first().at(0));
        QCOMPARE(groups.size(), success ? 1 : 0);
        QCOMPARE(result.first().at(1).toInt(), success ? 3 : 0);
        if (success) {
            QCOMPARE(groups.first().itemCount, 1);
            QCOMPARE(groups.first().items.first().userId, QStringLiteral("o1"));
        }
        // The request names the version the caller holds, 2, while the signal above brings the
        // answer's version 3.
        QCOMPARE(sentTo(CUrlConfig::getFriendListUrl()).first().params.value(QStringLiteral("version")), QStringLiteral("2"));
        QCOMPARE(businessErrors(), errors);
    }

    // Friend requests: optional fields, the confirmed status moved on, codes handed back.
    void friendRequests()
    {
        answerAt(CUrlConfig::addFriendRequestUrl(), 200, "{\"code\":3}");
        QPointer<HttpContactFun> add = new HttpContactFun;
        QSignalSpy added(add.data(), &HttpContactFun::signal_addOutsideFriend);
        add->addOutsideFriend(QStringLiteral("o1"), QStringLiteral("hi 你"), QString(), QString());
        QCOMPARE(reportsUntilGone(add, {&added}), 1);
        // Here the last value is the service's code 3, unlike signal_friendMoved, which ends with
        // the HTTP status.
        QCOMPARE(added.first(), (QList<QVariant>{"o1", false, 3}));
        // The two empty arguments leave no field in the body at all, not even an empty one. In the
        // reason the space becomes %20 and 你 becomes %E4%BD%A0.
        QCOMPARE(sentTo(CUrlConfig::addFriendRequestUrl()).first().body, QByteArray("friendUserId=o1&reason=hi%20%E4%BD%A0"));

        // Status 1 is sent in both rounds. When the service agrees with code 0 the signal reports
        // status 2. When it refuses with 12 the signal keeps 1 and hands the code back.
        for (int code : {0, 12}) {
            answerAt(CUrlConfig::confirmAddFriendUrl(), 200, "{\"code\":" + QByteArray::number(code) + "}");
            QPointer<HttpContactFun> confirm = new HttpContactFun;
            QSignalSpy confirmed(confirm.data(), &HttpContactFun::signal_confirmOutsideFriend);
            confirm->confirmOutsideFriend(QStringLiteral("r1"), 1, QStringLiteral("f1"), QStringLiteral("名"),
                                          QStringLiteral("pc"));
            QCOMPARE(reportsUntilGone(confirm, {&confirmed}), 1);
            QCOMPARE(confirmed.first(), code == 0 ? (QList<QVariant>{"r1", 2, true, 0})
                                                  : (QList<QVariant>{"r1", 1, false, 12}));
        }
        // The body still says status=1 although that round reported 2, so the step from 1 to 2
        // happens after the answer and is not part of the request.
        QCOMPARE(sentTo(CUrlConfig::confirmAddFriendUrl()).first().body,
                 QByteArray("inviteRequestId=r1&status=1&opResource=pc&groupId=f1&nickName=%E5%90%8D"));
        // The codes have added up over the requests so far: 20002 comes from the add refused with
        // 3 and 20009 from the confirmation refused with 12. The round with code 0 added none.
        QCOMPARE(businessErrors(), (QStringList{"pellow-friend-20002", "pellow-friend-20009"}));

        answerAt(CUrlConfig::getRequestStatusUrl(), 200,
                 "{\"code\":0,\"data\":[{\"requestId\":\"r1\",\"status\":2},{\"requestId\":\"r2\",\"status\":1}]}");
        QPointer<HttpContactFun> status = new HttpContactFun;
        QSignalSpy statuses(status.data(), &HttpContactFun::signal_getRequestStatus);
        status->getRequestStatus({"r1", "r2"});
        QCOMPARE(reportsUntilGone(status, {&statuses}), 1);
        using StatusMap = QMap<QString, int>;
        // The alias is needed because the comma in QMap<QString, int> would split the arguments of
        // the QCOMPARE macro.
        const StatusMap answered = statuses.first().at(1).value<StatusMap>();
        QCOMPARE(answered, (StatusMap{{"r1", 2}, {"r2", 1}}));
        // Request ids are joined with a comma, while the batch add joins user ids with an
        // underscore.
        QCOMPARE(sentTo(CUrlConfig::getRequestStatusUrl()).first().params.value(QStringLiteral("requestIdList")),
                 QStringLiteral("r1,r2"));
    }

    // ---- profiles ----

    void vcardRead_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("report");   // "card", "unchanged" or "failed"
        QTest::addColumn<int>("sends");
        QTest::addColumn<QStringList>("errors");
        // The company C2 differs from the user's own C1, and this decides which of companyName and
        // orgName ends up as the department.
        const QByteArray card = "{\"code\":0,\"data\":{\"userId\":\"u7\",\"companyCode\":\"C2\",\"nickName\":\"张三\","
                                "\"companyName\":\"Other Co\",\"orgName\":\"Dept\",\"sex\":\"2\",\"status\":\"1\","
                                "\"version\":4,\"fullVersion\":9,\"photoName\":\"p.png\",\"sign\":\"hello\"}}";
        QTest::newRow("card") << QList<int>{200} << card << "card" << 1 << QStringList();
        QTest::newRow("card after a failure") << QList<int>{503, 200} << card << "card" << 2 << QStringList();
        // Code 0 with empty data is a success of its own kind: there is no newer card than the
        // version the caller named, so the signal without card details is expected.
        QTest::newRow("unchanged") << QList<int>{200} << QByteArray("{\"code\":0,\"data\":{}}") << "unchanged" << 1
                                   << QStringList();
        // Code -1210 has a business error and -5 has none, yet the caller sees the same failed
        // signal for both.
        QTest::newRow("refused, listed") << QList<int>{200} << QByteArray("{\"code\":-1210}") << "failed" << 1
                                         << QStringList{"pellow-vCard-20002"};
        QTest::newRow("refused") << QList<int>{200} << QByteArray("{\"code\":-5}") << "failed" << 1 << QStringList();
        QTest::newRow("not JSON") << QList<int>{200} << QByteArray("oops") << "failed" << 1 << QStringList();
        QTest::newRow("server error") << QList<int>{500} << QByteArray() << "failed" << 4 << QStringList();
    }

    void vcardRead()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, body);
        QFETCH(QString, report);
        QFETCH(int, sends);
        QFETCH(QStringList, errors);
        QList<Canned> answers;
        for (int status : statuses)
            answers << Canned{status, status == 200 ? body : QByteArray("x")};
        answerAt(CUrlConfig::getVCardUrl(), answers);

        QPointer<HttpProfileFun> request = new HttpProfileFun;
        QSignalSpy card(request.data(), &HttpProfileFun::signal_getVcardInfo);
        QSignalSpy unchanged(request.data(), &HttpProfileFun::signal_getVcardInfoSuccess);
        QSignalSpy failed(request.data(), &HttpProfileFun::signal_getVcardInfoFail);
        request->getVcard(QStringLiteral("u7"), 3);
        QCOMPARE(reportsUntilGone(request, {&card, &unchanged, &failed}), 1);

        if (report == QLatin1String("card")) {
            // The checks trace the conversion of the card. C2 is not the user's company, so the
            // department shows "Other Co" and not "Dept". Sex "2" becomes 女 and status "1" clears
            // isEmployee. 张三 gives the full spelling zhangsan and the initials zs.
            const VcardInfo info = card.first().at(0).value<VcardInfo>();
            QCOMPARE(info.userId, QStringLiteral("u7"));
            QCOMPARE(info.department, QStringLiteral("Other Co"));
            QCOMPARE(info.sex, QStringLiteral("女"));
            QCOMPARE(info.isEmployee, false);
            QCOMPARE(info.namePY, QStringLiteral("zhangsan"));
            QCOMPARE(info.firstNameLatterPY, QStringLiteral("zs"));
            QCOMPARE(info.version, 4);
            QCOMPARE(info.fullVersion, 9);
            QCOMPARE(info.signature, QStringLiteral("hello"));
            QCOMPARE(info.photoName, QStringLiteral("p.png"));
        } else {
            // Both signals carry the user id first, so one check covers the two outcomes that
            // bring no card.
            QCOMPARE((report == QLatin1String("unchanged") ? unchanged : failed).first().at(0).toString(),
                     QStringLiteral("u7"));
        }
        const QList<LoopbackRequest> sent = sentTo(CUrlConfig::getVCardUrl());
        QCOMPARE(sent.size(), sends);
        // A repeat asks with the same fullVersion=3 as the first request, unlike the group list,
        // whose repeats fall back to 0.
        QCOMPARE(sent.last().body, QByteArray("userId=u7&fullVersion=3"));
        QCOMPARE(businessErrors(), errors);
    }

    // A colleague's card shows the department; one without a company code too.
    void vcardDepartment_data()
    {
        QTest::addColumn<QByteArray>("companyCode");
        QTest::addColumn<QString>("department");
        QTest::newRow("colleague") << QByteArray("C1") << "Dept";
        QTest::newRow("no company") << QByteArray("") << "Dept";
        QTest::newRow("other company") << QByteArray("C9") << "Other Co";
    }

    void vcardDepartment()
    {
        QFETCH(QByteArray, companyCode);
        QFETCH(QString, department);
        answerAt(CUrlConfig::getVCardUrl(), 200, "{\"code\":0,\"data\":{\"userId\":\"u7\",\"companyCode\":\"" + companyCode
                                                     + "\",\"companyName\":\"Other Co\",\"orgName\":\"Dept\",\"status\":\"0\"}}");
        QPointer<HttpProfileFun> request = new HttpProfileFun;
        QSignalSpy card(request.data(), &HttpProfileFun::signal_getVcardInfo);
        request->getVcard(QStringLiteral("u7"), -1);
        QCOMPARE(reportsUntilGone(request, {&card}), 1);
        const VcardInfo info = card.first().at(0).value<VcardInfo>();
        QCOMPARE(info.department, department);
        // Status "0" sets the flag in all three rows, the one from company C9 included, so it
        // follows the status and not the company.
        QVERIFY(info.isEmployee);
    }

    // Writing the card: done, refused with the service's code, degraded without a repeat.
    void vcardWrite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // A text, as the signal carries one. It holds the service's own code when the body has
        // one, such as "-1220", and otherwise the HTTP status, so a body that cannot be parsed
        // gives "200".
        QTest::addColumn<QString>("failCode");   // "" for success
        QTest::addColumn<int>("sends");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("done") << 200 << QByteArray("{\"code\":0}") << "" << 1 << QStringList();
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":-1220}") << "-1220" << 1 << QStringList{"pellow-vCard-20004"};
        QTest::newRow("not JSON") << 200 << QByteArray("x") << "200" << 1 << QStringList();
        QTest::newRow("degraded") << 999 << QByteArray("x") << "999" << 1 << QStringList();
        // A 502 is sent again until four requests are made, while the 999 in the row above ends
        // the write at the first answer.
        QTest::newRow("server error") << 502 << QByteArray("x") << "502" << 4 << QStringList();
    }

    void vcardWrite()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failCode);
        QFETCH(int, sends);
        QFETCH(QStringList, errors);
        answerAt(CUrlConfig::editVCardUrl(), status, body);
        QPointer<HttpProfileFun> request = new HttpProfileFun;
        QSignalSpy done(request.data(), &HttpProfileFun::signal_updateVcard);
        QSignalSpy failed(request.data(), &HttpProfileFun::signal_updateVcardFail);
        request->updateVcard(QStringLiteral("{\"sign\":\"a&b\"}"));
        QCOMPARE(reportsUntilGone(request, {&done, &failed}), 1);
        QCOMPARE(done.count(), failCode.isEmpty() ? 1 : 0);
        if (!failCode.isEmpty())
            QCOMPARE(failed.first().at(0).toString(), failCode);
        const QList<LoopbackRequest> sent = sentTo(CUrlConfig::editVCardUrl());
        QCOMPARE(sent.size(), sends);
        // The JSON contains an ampersand and quotes. Getting the same text back as one parameter
        // shows that it was encoded as a single field and not cut at the ampersand.
        QCOMPARE(sent.first().params.value(QStringLiteral("vCardJson")), QStringLiteral("{\"sign\":\"a&b\"}"));
        QCOMPARE(businessErrors(), errors);
    }

    // The default head image reports the status that came back, once.
    void defaultHeadImage_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("done") << 200;
        QTest::newRow("server error") << 500;
        QTest::newRow("time-out") << 0;
    }

    void defaultHeadImage()
    {
        QFETCH(int, status);
        // The body reports success in each row, so the number handed to the signal can come from
        // nothing but the HTTP status.
        answerAt(CUrlConfig::createDefaultHeadImageUrl(), status, "{\"code\":0}");
        QPointer<HttpProfileFun> request = new HttpProfileFun;
        if (status == 0)
            request->setTimeout(kHeldAnswerTimeoutMs);
        QSignalSpy done(request.data(), &HttpProfileFun::signal_createDefaultHeadImage);
        request->createDefaultHeadImage();
        QCOMPARE(reportsUntilGone(request, {&done}), 1);
        QCOMPARE(done.first().at(0).toInt(), status);
        // In the time-out row the service may record the request after the client has given up, so
        // this waits for it before first() is used.
        QTRY_VERIFY(!sentTo(CUrlConfig::createDefaultHeadImageUrl()).isEmpty());
        QCOMPARE(sentTo(CUrlConfig::createDefaultHeadImageUrl()).first().body, QByteArray("updateVCard=true"));
    }

    // ---- organisation ----

    // Repeats ask for the page the caller asked for; three failures end the search.
    void fuzzySearchRetries_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("sends");
        // The search stops after three requests, where the group list and the card go up to four.
        // Here the last permitted request brings the answer.
        QTest::newRow("third time") << QList<int>{500, 302, 200} << true << 3;
        QTest::newRow("three failures") << QList<int>{500} << false << 3;
        QTest::newRow("three time-outs") << QList<int>{0} << false << 3;
    }

    void fuzzySearchRetries()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, found);
        QFETCH(int, sends);
        QList<Canned> answers;
        // A count of 0 without lists is still a finished search. Finding nobody is not a failure.
        for (int status : statuses)
            answers << Canned{status, status == 200 ? QByteArray("{\"code\":0,\"data\":{\"count\":0}}") : QByteArray("x")};
        answerAt(CUrlConfig::userSearchUrl(), answers);

        QPointer<HttpOrgFun> request = new HttpOrgFun;
        if (statuses.contains(0))
            request->setTimeout(kHeldAnswerTimeoutMs);
        QSignalSpy finished(request.data(), &HttpOrgFun::signal_searchFinished);
        QSignalSpy failed(request.data(), &HttpOrgFun::signal_fuzzySearchFail);
        // The 0 is sent as containOrg=false, and 3 and 50 as page number and page size.
        request->fuzzySearchOrg(QStringLiteral("张 a"), 0, 3, 50);
        QCOMPARE(reportsUntilGone(request, {&finished, &failed}), 1);
        QCOMPARE(finished.count(), found ? 1 : 0);
        // The failure hands the search text back as it was typed, not in its encoded form.
        if (!found)
            QCOMPARE(failed.first().at(0).toString(), QStringLiteral("张 a"));
        QTRY_COMPARE(sentTo(CUrlConfig::userSearchUrl()).size(), sends);
        const QList<LoopbackRequest> sent = sentTo(CUrlConfig::userSearchUrl());
        // Checks the repeats as well as the first request, since a repeat that fell back to page 1
        // would still bring an answer, but for the wrong page.
        for (const LoopbackRequest& request : sent)
            QCOMPARE(request.body, QByteArray("searchText=%E5%BC%A0%20a&containOrg=false&pageNo=3&pageSize=50"));
    }

    // The search's people, organisations and group chat.
    void fuzzySearchResult()
    {
        const QByteArray body =
            "{\"code\":0,\"data\":{\"count\":7,\"userList\":["
            "{\"companyCode\":\"C1\",\"employeeCode\":\"E1\",\"userId\":\"\",\"nickName\":\"\",\"orgName\":\"Dept\","
            "\"companyName\":\"Co\",\"presenceList\":[{\"available\":\"true\",\"resource\":\"pc\",\"show\":\"dnd\"},"
            "{\"available\":\"false\"}]},"
            "{\"companyCode\":\"C2\",\"employeeCode\":\"E2\",\"userId\":\"u2\",\"nickName\":\"Bo\",\"orgName\":\"Dept\","
            "\"companyName\":\"Co\",\"presenceList\":[{\"available\":\"true\",\"resource\":\"mobile\",\"platform\":\"ios\"},"
            "{\"available\":\"true\",\"resource\":\"web\",\"show\":\"away\"}]}],"
            "\"orgList\":[{\"orgId\":\"o1\",\"orgName\":\"研发\",\"parentOrgId\":\"o0\",\"fullName\":\"Co/研发\"}],"
            "\"room\":{\"roomId\":\"r1\",\"subject\":\"群\",\"userCount\":5,\"roomType\":3,\"dismissed\":true,"
            "\"subOwner\":[\"a\",\"b\"],\"img\":\"../../x.png\"}}}";
        answerAt(CUrlConfig::userSearchUrl(), 200, body);
        QPointer<HttpOrgFun> request = new HttpOrgFun;
        QSignalSpy finished(request.data(), &HttpOrgFun::signal_searchFinished);
        request->fuzzySearchOrg(QStringLiteral("a"), 1, 1, 20);
        QCOMPARE(reportsUntilGone(request, {&finished}), 1);

        const QList<QVariant> args = finished.first();
        const SearchResponseData people = args.at(0).value<SearchResponseData>();
        // Counts the people in this answer, 2, while the 7 checked further down is the count field
        // of the answer.
        QCOMPARE(people.userCount, 2);
        const OrgSearchUser first = people.userList.at(0);
        // The first person comes without a user id or a nickname, so the employee code E1 fills in
        // for both. rawUserId keeps what the service sent, which lets a receiver tell a real id
        // from the substitute.
        QCOMPARE(first.userId, QStringLiteral("E1"));
        QCOMPARE(first.rawUserId, QString());
        QCOMPARE(first.nickName, QStringLiteral("E1"));
        // The first person belongs to the user's company C1 and shows the department. The second
        // is from C2 and shows the company name "Co", although both answers carry both names.
        QCOMPARE(first.orgName, QStringLiteral("Dept"));
        QCOMPARE(first.pcShowType, 0);
        QVERIFY(first.fromSearch);
        const OrgSearchUser second = people.userList.at(1);
        QCOMPARE(second.orgName, QStringLiteral("Co"));
        // Follows from the platform "ios" in the entry whose resource is "mobile".
        QCOMPARE(second.mobilePlatform, 2);
        QCOMPARE(second.pcShowType, 0);
        QCOMPARE(args.at(1).toInt(), 7);
        const OrgElementList orgs = args.at(2).value<OrgElementList>();
        QCOMPARE(orgs.size(), 1);
        // Just the first character is spelt out: 研发 gives yan.
        QCOMPARE(orgs.first().spelling, QStringLiteral("yan"));
        QCOMPARE(orgs.first().fullName, QStringLiteral("Co/研发"));
        // The user count 5 arrives as a number and is kept as text. The roomType 3 and the
        // dismissed flag of the answer leave largeRoomType at 0 and groupFlag1 false. The image
        // name ../../x.png is cut down to x.png, since joined to the folder as it stands it would
        // lead two levels up.
        const MucData room = args.at(3).value<MucData>();
        QCOMPARE(room.roomJid, QStringLiteral("r1"));
        QCOMPARE(room.memberCount, QStringLiteral("5"));
        QCOMPARE(room.largeRoomType, 0);
        QCOMPARE(room.groupFlag1, false);
        QCOMPARE(room.subOwners, (QStringList{"a", "b"}));
        // The picture name from the server stays inside the user's head-image folder.
        QCOMPARE(room.headImage, m_user.m_strUserDataDir + QStringLiteral("/designHeadImage/x.png"));
    }

    // The organisation list and the locate: statuses and parsed trees.
    void orgList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failStatus");   // -1: the list arrives
        QTest::addColumn<int>("sends");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("list") << 200
                              << QByteArray("{\"code\":0,\"org\":[{\"orgId\":\"o2\",\"orgName\":\"张\",\"parentId\":\"o1\"}],"
                                            "\"emp\":[{\"userId\":\"u1\",\"nickName\":\"Al\",\"orgId\":\"o1\","
                                            "\"presence\":[{\"av\":true,\"rsc\":\"WEB\",\"show\":\"XA\"}]}]}")
                              << -1 << 1 << QStringList();
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":10006}") << 200 << 1 << QStringList{"pellow-org-20001"};
        // A 403 raises a business error by its status alone, without a code in the body. The 401
        // below it does not, and neither of them is repeated.
        QTest::newRow("forbidden") << 403 << QByteArray("x") << 403 << 1 << QStringList{"pellow-org-20002"};
        QTest::newRow("unauthorised") << 401 << QByteArray("x") << 401 << 1 << QStringList();
        // Organisation requests stop at three sends, here as in the search.
        QTest::newRow("server error") << 500 << QByteArray("x") << 500 << 3 << QStringList();
    }

    void orgList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failStatus);
        QFETCH(int, sends);
        QFETCH(QStringList, errors);
        answerAt(CUrlConfig::getOrgAndEmpUrl(), status, body);
        QPointer<HttpOrgFun> request = new HttpOrgFun;
        QSignalSpy list(request.data(), &HttpOrgFun::signal_searchOrgElements);
        QSignalSpy failed(request.data(), &HttpOrgFun::searchOrgFail);
        request->searchOrg(QStringLiteral("o1"), QStringLiteral("C1"));
        QCOMPARE(reportsUntilGone(request, {&list, &failed}), 1);
        if (failStatus < 0) {
            const OrgElementList elements = list.first().at(0).value<OrgElementList>();
            // The organisation and the employee share one list, with the organisation in front.
            QCOMPARE(elements.size(), 2);
            QCOMPARE(elements.at(0).spelling, QStringLiteral("zhang"));
            QVERIFY(elements.at(1).isEmployee);
            // The presence entry is written differently from the search's, with av and rsc as keys
            // and upper-case values. WEB with XA is expected to give 3.
            QCOMPARE(elements.at(1).pcShowType, 3);
            // The company code is handed back from the call. The request body holds the
            // organisation id alone, so the code does not come from the service.
            QCOMPARE(list.first().at(1).toString(), QStringLiteral("C1"));
        } else {
            QCOMPARE(failed.first(), (QList<QVariant>{"o1", failStatus}));
        }
        const QList<LoopbackRequest> sent = sentTo(CUrlConfig::getOrgAndEmpUrl());
        QCOMPARE(sent.size(), sends);
        QCOMPARE(sent.first().body, QByteArray("orgId=o1"));
        QCOMPARE(businessErrors(), errors);
    }

    void locate()
    {
        answerAt(CUrlConfig::orgGetPCLocationUrl(), 200,
                 "{\"code\":0,\"location\":{\"orgId\":\"o1\",\"orgName\":\"A\",\"authType\":2,\"children\":{"
                 "\"org\":[{\"orgId\":\"o2\",\"orgName\":\"B\",\"children\":{\"emp\":[{\"userId\":\"u3\"}]}},"
                 "{\"orgId\":\"o4\",\"orgName\":\"C\"}],\"emp\":[{\"userId\":\"u5\"}]}}}");
        QPointer<HttpOrgFun> request = new HttpOrgFun;
        QSignalSpy located(request.data(), &HttpOrgFun::signal_locateOrgElements);
        request->locateOrg(QStringLiteral("u3"), false);
        QCOMPARE(reportsUntilGone(request, {&located}), 1);
        QStringList ids;
        for (const OrgElement& element : located.first().at(0).value<OrgElementList>())
            ids << element.id;
        // The tree is flattened depth first: an element comes before its children, and at each
        // level the organisations come before the employees. So o2 is followed by its employee u3,
        // then o4, and u5 comes last although it hangs directly under o1.
        QCOMPARE(ids, (QStringList{"o1", "o2", "u3", "o4", "u5"}));
        QCOMPARE(located.first().at(0).value<OrgElementList>().first().authType, 2);
        // The false flag of the call is sent as type=EMP.
        QCOMPARE(sentTo(CUrlConfig::orgGetPCLocationUrl()).first().body, QByteArray("empId=u3&type=EMP"));

        // A 204 means there is nothing to locate. It has its own signal and does not count as a
        // failure, which is why both signals are watched and one report is expected.
        answerAt(CUrlConfig::orgGetPCLocationUrl(), 204, QByteArray());
        m_service.clearRequests();
        QPointer<HttpOrgFun> nothing = new HttpOrgFun;
        QSignalSpy noLocate(nothing.data(), &HttpOrgFun::signal_noLocate);
        QSignalSpy failed(nothing.data(), &HttpOrgFun::signal_locateOrgFail);
        nothing->locateOrg(QStringLiteral("o1"), true);
        QCOMPARE(reportsUntilGone(nothing, {&noLocate, &failed}), 1);
        QCOMPARE(noLocate.first().at(0).toInt(), 204);
        // The records were cleared before this step, so the 1 shows that a 204 is not asked for
        // again.
        QCOMPARE(m_service.requestCount(), 1);
    }
};

// Creates a QCoreApplication, so the test has an event loop but needs no display. The moc output
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpDirectory)
#include "tst_httpdirectory.moc"
