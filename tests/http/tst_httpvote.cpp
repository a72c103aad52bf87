#include "ServiceDouble.h"

#include "http/HttpVote.h"


namespace {

// The service paths under which answers are set up. A path has to equal the one HttpVote requests,
// or the prepared answer does not belong to the call under test.
const QString CREATE = QStringLiteral("/center/vote/createVote.do");
const QString LIST = QStringLiteral("/center/vote/getVotelistByDetail.do");
const QString INFO = QStringLiteral("/center/vote/getVoteInfo.do");
const QString STATUS = QStringLiteral("/center/vote/queryVoteStatus.do");
const QString USERS = QStringLiteral("/center/vote/queryVoteUser.do");
const QString SEND = QStringLiteral("/center/vote/sendVoteResult.do");
const QString REMOVE = QStringLiteral("/center/vote/removeVote.do");

// Every report of one HttpVote call.
struct VoteReports
{
    // Grows with every watched signal, including the overdue one. A count of 1 therefore proves
    // that a call ended exactly once, and not with both an overdue and a finished signal.
    int count = 0;
    int overdue = 0;
    bool success = false;
    QString voteId;
    VoteInfoData info;
    QList<VoteInfoData> votes;
    QList<VoteOptionSelectInfo> voters;
    // The starting values -1 and -100 differ from what the tests expect a finished signal to
    // deliver, so a field that no signal wrote can be told from one that was reported as 0.
    int total = -1;
    int code = -100;
    int status = -100;

    // The lambdas capture the address of this object, and the connections have no context object
    // that would end them early. The record must therefore stay in place for as long as vote can
    // still emit; a copy taken afterwards is just data.
    void watch(HttpVote* vote)
    {
        // Writes neither success nor status, so after an expired login status still holds -100.
        QObject::connect(vote, &HttpVote::signal_UserOverdue, [this] { ++count; ++overdue; });
        QObject::connect(vote, &HttpVote::signal_createVoteFinished, [this](bool ok, QString id, int st) {
            ++count; success = ok; voteId = id; status = st;
        });
        QObject::connect(vote, &HttpVote::signal_removeVoteFinished, [this](bool ok, QString id, int st) {
            ++count; success = ok; voteId = id; status = st;
        });
        QObject::connect(vote, &HttpVote::signal_getVoteInfoFinished,
                         [this](bool ok, QString id, const VoteInfoData& data, int st) {
                             ++count; success = ok; voteId = id; info = data; status = st;
                         });
        QObject::connect(vote, &HttpVote::signal_sendVoteResultFinished,
                         [this](bool ok, QString id, const VoteInfoData& data, int st) {
                             ++count; success = ok; voteId = id; info = data; status = st;
                         });
        // Drops the three integers before the count. The parameter is called count_ because a
        // parameter named count would hide the member, and ++count would then raise the wrong
        // variable.
        QObject::connect(vote, &HttpVote::signal_getVoteListFinished,
                         [this](bool ok, int, int, int, int count_, const QList<VoteInfoData>& list, int st) {
                             ++count; success = ok; total = count_; votes = list; status = st;
                         });
        // This signal brings no HTTP status and no success flag: the vote state goes into code,
        // while status keeps -100.
        QObject::connect(vote, &HttpVote::signal_getVoteStatusFinished, [this](int state, const QString& id) {
            ++count; code = state; voteId = id;
        });
        QObject::connect(vote, &HttpVote::signal_getVoteUserFinished,
                         [this](bool ok, const QList<VoteOptionSelectInfo>& list, int nCode, int st) {
                             ++count; success = ok; voters = list; code = nCode; status = st;
                         });
    }
};

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending, and init() and cleanup() run around each row.
class TestHttpVote : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

    // Makes one call and returns its reports. A test passes timeoutMs only when it wants a limit
    // of its own for the call, as the time-out row of voteInfoOutcomes() does.
    VoteReports run(const std::function<void(HttpVote*)>& call, int timeoutMs = 0)
    {
        return m_double.runReports<HttpVote, VoteReports>(call, timeoutMs);
    }

private slots:
    // If this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    // Checked after each test or row, so a false result from finish() fails a test whose own
    // comparisons all passed.
    void cleanup() { QVERIFY(m_double.finish()); }

    // One vote with its options: every ending of the call reports once.
    void voteInfoOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("voteStatus");
        QTest::addColumn<int>("reportedStatus");
        QTest::addColumn<bool>("overdue");
        // The values probe conversions: endTime is above 4294967295 and needs 64 bits, anonYmous
        // is a number read as a bool, voteResType does not fit in one byte, and the second option
        // has a numeric id and no other field.
        const QByteArray vote = "{\"code\":0,\"data\":{\"voteTitle\":\"午饭\",\"partakeNum\":3,\"endTime\":5000000000,"
                                "\"voteStatus\":2,\"anonYmous\":1,\"voteResType\":257,\"sublist\":[{\"optionId\":\"o1\","
                                "\"title\":\"面\",\"selectNum\":2,\"optionSelect\":true},{\"optionId\":7}]}}";
        QTest::newRow("success") << 200 << vote << true << 2 << 200 << false;
        // Code 1 is a failure that still carries information: voteStatus becomes 3, whereas code 2
        // in the next row leaves it at 0.
        QTest::newRow("deleted vote") << 200 << QByteArray("{\"code\":1}") << false << 3 << 200 << false;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":2}") << false << 0 << 200 << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << 0 << 200 << false;
        // The body is not JSON here either, but with status 999 no business error is expected,
        // unlike the 200 answer with "<html>".
        QTest::newRow("degraded") << 999 << QByteArray("busy") << false << 0 << 999 << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false << 0 << 500 << false;
        QTest::newRow("time-out") << 0 << QByteArray() << false << 0 << 0 << false;
        // Only the overdue signal comes, so the reported status is the untouched -100 rather than
        // 480.
        QTest::newRow("expired login") << 480 << QByteArray("{}") << false << 0 << -100 << true;
    }

    void voteInfoOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, voteStatus);
        QFETCH(int, reportedStatus);
        QFETCH(bool, overdue);
        m_double.answerAt(INFO, status, body);
        // Status 0 stands for the row that must run into a time-out, so it alone gets the short
        // limit.
        const VoteReports reports = run([](HttpVote* vote) { vote->getVoteInfo(QStringLiteral("v 1")); },
                                        status == 0 ? kHeldAnswerTimeoutMs : 0);
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.overdue, overdue ? 1 : 0);
        QCOMPARE(reports.status, reportedStatus);
        // After an expired login there is no finished signal, so the fields below were never
        // filled.
        if (overdue)
            return;
        QCOMPARE(reports.success, success);
        QCOMPARE(reports.voteId, QStringLiteral("v 1"));
        QCOMPARE(reports.info.voteStatus, voteStatus);
        // The answer bodies hold no vote id, so the one in info has to come from the call's
        // argument. It is expected for a success and for a deleted vote (state 3), and is empty
        // for other failures.
        QCOMPARE(reports.info.voteId, success || voteStatus == 3 ? QStringLiteral("v 1") : QString());
        if (success) {
            QCOMPARE(reports.info.voteTitle, QStringLiteral("午饭"));
            QCOMPARE(reports.info.partakeNum, 3);
            QCOMPARE(reports.info.endTime, Q_INT64_C(5000000000));
            QVERIFY(reports.info.anonYmous);
            // The answer said 257, which is 256 + 1; only the low byte, 1, is expected to remain.
            QCOMPARE(int(reports.info.voteResType), 1);
            QCOMPARE(reports.info.options.size(), 2);
            QCOMPARE(reports.info.options.at(0).title, QStringLiteral("面"));
            QVERIFY(reports.info.options.at(0).optionSelect);
            // The service sent the number 7, and the id must arrive as text.
            QCOMPARE(reports.info.options.at(1).optionId, QStringLiteral("7"));
        }
        // The space in the id shows that it survives being encoded into the request and read back.
        QCOMPARE(m_double.onlyRequest().params.value(QStringLiteral("voteId")), QStringLiteral("v 1"));
        // Only create and remove keep business errors of refused answers.
        const QStringList errors = m_double.businessErrorCodes();
        // Compares two bools: the error list must be non-empty for the 500 row and the "<html>"
        // row, and empty for the other rows that get this far.
        QCOMPARE(errors.isEmpty(), status != 500 && body != "<html>");
    }

    // Create: the form, the new id, and a business error only for a readable refusal or a
    // failed HTTP call.
    void createVote_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("voteId");
        QTest::addColumn<bool>("businessError");
        // A plain literal such as "n9" is stored as a QString by Qt Test, which matches the column
        // type; the body needs an explicit QByteArray.
        QTest::newRow("created") << 200 << QByteArray("{\"code\":0,\"voteId\":\"n9\"}") << true << "n9" << false;
        // A missing id does not turn code 0 into a failure; the id is reported as empty.
        QTest::newRow("created without id") << 200 << QByteArray("{\"code\":0}") << true << "" << false;
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":7}") << false << "" << true;
        QTest::newRow("degraded") << 999 << QByteArray() << false << "" << false;
    }

    void createVote()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, voteId);
        QFETCH(bool, businessError);
        m_double.answerAt(CREATE, status, body);
        VoteCreateData data;
        // The space, the ampersand and the Chinese characters must be percent-encoded. A raw &
        // would end the title early and begin a new form field.
        data.voteTitle = QStringLiteral("A & B 投票");
        data.voteType = 2;
        data.endTime = Q_INT64_C(4102444800000);
        data.voteResType = -1;
        data.anonYmous = true;
        VoteOptionData option;
        // The quotation mark must be escaped inside the JSON of the options, and that JSON must
        // then be encoded again as a form value.
        option.title = QStringLiteral("x\"y");
        data.options << option;
        const VoteReports reports = run([&](HttpVote* vote) { vote->createVote(data); });
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.success, success);
        QCOMPARE(reports.voteId, voteId);
        QCOMPARE(reports.status, status);

        const LoopbackRequest sent = m_double.onlyRequest();
        // Fixes the order and spelling of the fields: a space is %20, and bools are written as
        // true or false. sharingMode and voteSubType were not set above, so false and 0 are the
        // defaults of VoteCreateData. The check stops at "sub=" because the options are parsed
        // below, which leaves their key order free.
        QVERIFY(sent.body.startsWith("voteTitle=A%20%26%20B%20%E6%8A%95%E7%A5%A8&voteType=2&endTime=4102444800000"
                                     "&voteResType=-1&sharingMode=false&voteSubType=0&anonYmous=true&sub="));
        Json::Value options;
        QVERIFY(Json::Reader().parse(sent.params.value(QStringLiteral("sub")).toStdString(), options));
        QCOMPARE(QString::fromStdString(options[0]["title"].asString()), QStringLiteral("x\"y"));
        QVERIFY(sent.header("cookie").contains("imAuthId=auth-1"));

        const QList<Json::Value> errors = m_double.businessErrors();
        QCOMPARE(errors.size(), businessError ? 1 : 0);
        if (businessError) {
            QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()), QStringLiteral("pellow-vote-20001"));
            // The detail must be the answer's body unchanged, here {"code":7}.
            QCOMPARE(QByteArray::fromStdString(errors.first()["errorDetail"].asString()), body);
        }
    }

    // The vote state codes of the status call.
    void voteStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::newRow("open") << 200 << QByteArray("{\"code\":0}") << 1;
        QTest::newRow("deleted") << 200 << QByteArray("{\"code\":1}") << 3;
        // The service's codes are not the reported states: 0 becomes 1, 1 becomes 3, 2 stays 2,
        // and anything else, including an unreadable or failed answer, becomes -1.
        QTest::newRow("ended") << 200 << QByteArray("{\"code\":2}") << 2;
        QTest::newRow("unknown code") << 200 << QByteArray("{\"code\":5}") << -1;
        QTest::newRow("not JSON") << 200 << QByteArray("nope") << -1;
        QTest::newRow("server error") << 500 << QByteArray() << -1;
    }

    void voteStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, state);
        m_double.answerAt(STATUS, status, body);
        const VoteReports reports = run([](HttpVote* vote) { vote->getVoteStatus(QStringLiteral("v2")); });
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.code, state);
        QCOMPARE(reports.voteId, QStringLiteral("v2"));
    }

    // A page of votes: items with their ids and codes, the service's total, and a list
    // without "result".
    void voteList()
    {
        // The count of 41 is larger than the two items sent, so the total cannot be taken from the
        // list's length. The second id is a number and must become "12".
        m_double.answerAt(LIST, 200, "{\"code\":0,\"count\":41,\"result\":[{\"id\":\"a\",\"code\":3,\"voteTitle\":\"t\"},"
                                     "{\"id\":12,\"sublist\":[]}]}");
        VoteReports reports = run([](HttpVote* vote) { vote->getVoteList(2, 20, 1); });
        QVERIFY(reports.success);
        QCOMPARE(reports.total, 41);
        QCOMPARE(reports.votes.size(), 2);
        QCOMPARE(reports.votes.at(0).voteId, QStringLiteral("a"));
        QCOMPARE(int(reports.votes.at(0).code), 3);
        QCOMPARE(reports.votes.at(1).voteId, QStringLiteral("12"));
        QVERIFY(reports.votes.at(1).options.isEmpty());
        QCOMPARE(m_double.onlyRequest().body, QByteArray("pageNo=2&pageSize=20&type=1"));

        // init() runs only before the whole test function, so the double has to be reset by hand
        // before a second call.
        m_double.reset();
        m_double.answerAt(LIST, 200, "{\"code\":0,\"count\":4}");
        reports = run([](HttpVote* vote) { vote->getVoteList(1, 20, 2); });
        QVERIFY(reports.success);
        QCOMPARE(reports.total, 4);
        QVERIFY(reports.votes.isEmpty());

        m_double.reset();
        // A refused answer that still carries a count and an item: neither may get through. The
        // expected total of 0 was really reported, since a fresh record starts at -1.
        m_double.answerAt(LIST, 200, "{\"code\":9,\"count\":4,\"result\":[{\"id\":\"a\"}]}");
        reports = run([](HttpVote* vote) { vote->getVoteList(1, 20, 2); });
        QVERIFY(!reports.success);
        QCOMPARE(reports.total, 0);
        QVERIFY(reports.votes.isEmpty());
    }

    // A list answer longer than the page asked: the reader hands on the page, in order, and
    // reads no element past it.
    void pageKept_data()
    {
        QTest::addColumn<bool>("votes");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("asked");
        QTest::newRow("1000 votes for 20") << true << 1000 << 20;
        QTest::newRow("votes, fewer than asked") << true << 7 << 20;
        QTest::newRow("1500 voters for 1000") << false << 1500 << 1000;
        // A page size of 0 must give an empty list and still count as a success.
        QTest::newRow("voters for a page of 0") << false << 30 << 0;
    }

    void pageKept()
    {
        QFETCH(bool, votes);
        QFETCH(int, answered);
        QFETCH(int, asked);
        QByteArray body = votes ? "{\"code\":0,\"count\":100000,\"result\":[" : "{\"code\":0,\"result\":[";
        for (int i = 0; i < answered; ++i) {
            // Puts a comma before every element but the first, so the array stays valid JSON.
            body += i ? "," : "";
            body += votes ? "{\"id\":\"v" + QByteArray::number(i) + "\",\"sublist\":[{\"optionId\":\"o\"}]}"
                          : "{\"userId\":\"u" + QByteArray::number(i) + "\"}";
        }
        body += "]}";
        m_double.answerAt(votes ? LIST : USERS, 200, body);
        const VoteReports reports = run([&](HttpVote* vote) {
            if (votes)
                vote->getVoteList(1, asked, 1);
            else
                vote->getVoteUser(QStringLiteral("v"), QStringLiteral("o"), 1, asked);
        });
        QVERIFY(reports.success);
        // 1000 votes for a page of 20 keep 20, while 7 votes for 20 keep all 7.
        const int kept = qMin(answered, asked);
        QCOMPARE(votes ? reports.votes.size() : reports.voters.size(), kept);
        // last() must not be called on an empty list, which is what the page of 0 yields.
        if (kept > 0) {
            // Numbering starts at 0, so 20 kept votes end with "v19" and 1000 kept voters with
            // "u999". Together with the size, this shows that the front of the answer was kept.
            QCOMPARE(votes ? reports.votes.last().voteId : reports.voters.last().userId,
                     QStringLiteral("%1%2").arg(votes ? "v" : "u").arg(kept - 1));
        }
        // Cutting the list must not change the total, which stays the service's own count.
        if (votes)
            QCOMPARE(reports.total, 100000);
    }

    // Voters of one option; code 1 has its own result.
    void voteUsers()
    {
        m_double.answerAt(USERS, 200, "{\"code\":0,\"result\":[{\"userId\":\"u1\",\"userName\":\"李\",\"subTime\":1600000000000}]}");
        VoteReports reports = run([](HttpVote* vote) { vote->getVoteUser(QStringLiteral("v"), QStringLiteral("o"), 1, 1000); });
        QVERIFY(reports.success);
        QCOMPARE(reports.voters.size(), 1);
        QCOMPARE(reports.voters.first().userName, QStringLiteral("李"));
        QCOMPARE(reports.voters.first().subTime, Q_INT64_C(1600000000000));
        QCOMPARE(m_double.onlyRequest().body, QByteArray("voteId=v&optionId=o&pageNo=1&pageSize=1000"));

        m_double.reset();
        // Besides success being false, code 1 itself must reach the receiver, next to the HTTP
        // status of 200.
        m_double.answerAt(USERS, 200, "{\"code\":1}");
        reports = run([](HttpVote* vote) { vote->getVoteUser(QStringLiteral("v"), QStringLiteral("o"), 1, 1000); });
        QVERIFY(!reports.success);
        QCOMPARE(reports.code, 1);
        QCOMPARE(reports.status, 200);
    }

    // Sending choices: the joined ids, the vote after the choice, and the short time-out.
    void sendVoteResult()
    {
        m_double.answerAt(SEND, 200, "{\"code\":0,\"data\":{\"voteNum\":8}}");
        VoteReports reports = run([](HttpVote* vote) {
            vote->sendVoteResult(QStringLiteral("v3"), {QStringLiteral("o1"), QStringLiteral("o2")});
        });
        QVERIFY(reports.success);
        QCOMPARE(reports.info.voteNum, 8);
        // The answer contains only voteNum, so the id must have been filled in from the call.
        QCOMPARE(reports.info.voteId, QStringLiteral("v3"));
        QCOMPARE(m_double.onlyRequest().params.value(QStringLiteral("optionId")), QStringLiteral("o1,o2"));

        m_double.reset();
        m_double.answerAt(SEND, 0, QByteArray());
        reports = run([](HttpVote* vote) {
            vote->sendVoteResult(QString(), {});
            // Read straight after the call, which must have set its own limit by then. A failing
            // QCOMPARE returns only from this lambda: the test is marked as failed, but the lines
            // after run() still execute.
            QCOMPARE(vote->timeout(), HttpVote::VOTE_TIMEOUT_MS);
        });
        QVERIFY(!reports.success);
        QCOMPARE(reports.status, 0);
        // An empty id and an empty choice are still sent, with both field names present.
        QCOMPARE(m_double.onlyRequest().body, QByteArray("voteId=&optionId="));
    }

    // Remove reports every failure, also a failed HTTP call.
    void removeVote()
    {
        m_double.answerAt(REMOVE, 500, "oops");
        const VoteReports reports = run([](HttpVote* vote) { vote->removeVote(QStringLiteral("v4")); });
        QCOMPARE(reports.count, 1);
        QVERIFY(!reports.success);
        // The body "oops" names no vote, so the reported id can only come from the call.
        QCOMPARE(reports.voteId, QStringLiteral("v4"));
        QCOMPARE(reports.status, 500);
    }
};

// Generates a main() with a QCoreApplication, so no display is needed. The moc file is included
// below because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestHttpVote)
#include "tst_httpvote.moc"
