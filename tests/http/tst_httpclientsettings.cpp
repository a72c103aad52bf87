/*
 * Runs HttpOpenPlatForm and HttpClientSetting against a scripted service double and compares both
 * the signals they emit and the form bodies they send. Each test scripts the answer for a path
 * first, then starts a call on a heap-allocated request, waits for its end, and compares texts
 * built from the signals. Most data functions pair an HTTP status and a body with the expected
 * text. The tests share one ServiceDouble, which is started once, reset before each data row and
 * finished after it, so answers and recorded requests do not carry over.
 */
#include "ServiceDouble.h"

#include "http/HttpClientSetting.h"
#include "http/HttpOpenPlatForm.h"

namespace {

const QString STATUS = QStringLiteral("/center/sysmsg/querySysMsgStatus.do");
const QString CONFIRM = QStringLiteral("/center/sysmsg/comfirmApply.do");
const QString NETWORK = QStringLiteral("/center/vc/getNetworkInfo.do");
const QString SETTING = QStringLiteral("/center/session/setSetting.do");
const QString CLIENT = QStringLiteral("/client/settings.do");

// QMap iterates in key order, so the text does not depend on the order of insertion: r2=3 and r1=1
// give "r1=1,r2=3". An empty map gives an empty text, which is why some expected reports end in a
// colon.
QString mapText(const QMap<QString, int>& map)
{
    QStringList pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + QString::number(it.value());
    return pairs.join(QLatin1Char(','));
}

} // namespace

// System-message confirmations and the client settings against the service double.
class TestHttpClientSettings : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    int m_nReportedAttempt = 0;   // the send in flight when the last report came

    // Starts an HttpOpenPlatForm call and collects its reports as texts until it is gone.
    QStringList runOpenPlatForm(const std::function<void(HttpOpenPlatForm*)>& call, int timeoutMs = 0,
                                const std::function<void()>& whileRunning = {})
    {
        // The slots below write into this local list by reference. The function therefore waits
        // for the request to be destroyed, not just for a first report, which also catches a
        // second signal such as the "failed" that follows "update" for code 4.
        QStringList reports;
        auto* request = new HttpOpenPlatForm;
        // Zero leaves the request's own time-out in place. Any other value is set before the call
        // starts a send.
        if (timeoutMs > 0)
            request->setTimeout(timeoutMs);
        connect(request, &HttpOpenPlatForm::signal_getAuthRequestStatus, [&](bool ok, QMap<QString, int> map) {
            // The attempt is read during the signal because the request is gone once the wait has
            // ended. Only the status and failed reports store it; after an update, reget or
            // overdue report the member still holds an older value, and init() does not clear it.
            m_nReportedAttempt = request->attempt();
            reports << QStringLiteral("status:%1:%2").arg(ok).arg(mapText(map));
        });
        connect(request, &HttpOpenPlatForm::signal_updateAuthRequestStatus, [&](bool ok, QString id, QString status) {
            // The two-argument arg() fills %2 and %3 in one pass, so a percent sign inside the id
            // cannot be taken for the place of the status. A bool is written as 1 or 0.
            reports << QStringLiteral("update:%1,%2,%3").arg(ok).arg(id, status);
        });
        connect(request, &HttpOpenPlatForm::signal_regetAuthRequestStatus, [&](QStringList ids, QString type) {
            reports << QStringLiteral("reget:%1;%2").arg(ids.join(QLatin1Char(',')), type);
        });
        connect(request, &HttpOpenPlatForm::signal_operateFailed, [&](QString id) {
            m_nReportedAttempt = request->attempt();
            reports << "failed:" + id;
        });
        connect(request, &HttpOpenPlatForm::signal_UserOverdue, [&] { reports << QStringLiteral("overdue"); });
        // Taken before the call, while the pointer is certainly valid. QPointer turns null when
        // the object is destroyed, and that is the end condition of the wait below.
        const QPointer<HttpOpenPlatForm> guard(request);
        call(request);
        // Runs after the call has returned and before the final wait, so a test can change the
        // scripted answer between two sends.
        if (whileRunning)
            whileRunning();
        // QVERIFY expands to a plain return on failure, which does not compile in a function that
        // returns a value, hence the void lambda called on the spot. A failed wait marks the test
        // as failed, but the reports collected so far are still returned.
        [&] { QVERIFY(m_double.awaitEnd(request, [&guard] { return guard.isNull(); })); }();
        return reports;
    }

    static void decide(HttpOpenPlatForm* request)
    {
        // The fixed ids reappear in the expectations: q1, s1 and the status 1 in the form body, q1
        // in the reports. The type is not part of the form and shows up only in the "reget"
        // report.
        request->agrOrCancelRequest(QStringLiteral("q1"), QStringLiteral("s1"), QStringLiteral("type-a"),
                                    QStringLiteral("1"));
    }

private slots:
    // When this check fails, Qt Test skips the test functions, so none of them runs without a
    // started double.
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    // Qt Test calls init() and cleanup() around each data row, not just around each test function.
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    void statusQuery_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("businessErrors");
        QTest::newRow("statuses") << 200 << QByteArray("{\"code\":0,\"data\":{\"r1\":1,\"r2\":3}}")
                                  << "status:1:r1=1,r2=3" << QStringList{};
        // Missing data still counts as success with an empty map, so nothing follows the second
        // colon.
        QTest::newRow("no data") << 200 << QByteArray("{\"code\":0}") << "status:1:" << QStringList{};
        // A status given as text instead of a number fails the whole query, yet no business error
        // is recorded because the service code was 0.
        QTest::newRow("text status") << 200 << QByteArray("{\"code\":0,\"data\":{\"r1\":\"1\"}}") << "status:0:"
                                     << QStringList{};
        QTest::newRow("service code") << 200 << QByteArray("{\"code\":1}") << "status:0:"
                                      << QStringList{"pellow-sysMsg-20001"};
        // The redirect ends the query as a failure, with the same business error as a refusing
        // service code.
        QTest::newRow("redirect") << 302 << QByteArray() << "status:0:" << QStringList{"pellow-sysMsg-20001"};
        // Status 480 is reported through the overdue signal alone; no status report comes with it.
        QTest::newRow("expired login") << 480 << QByteArray() << "overdue" << QStringList{};
    }

    void statusQuery()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        QFETCH(QStringList, businessErrors);
        m_double.answerAt(STATUS, status, answer);

        const QStringList reports = runOpenPlatForm([](HttpOpenPlatForm* request) {
            request->getRequestStatus({QStringLiteral("r1"), QStringLiteral("r2")}, QStringLiteral("type-a"));
        });

        // Comparing whole lists also checks the count, so a second report would fail the test even
        // if the first one is right.
        QCOMPARE(reports, QStringList{report});
        QCOMPARE(m_double.businessErrorCodes(), businessErrors);
        const LoopbackRequest request = m_double.onlyRequest();
        // The body is decoded first, so the comparison holds whether the comma between the ids is
        // sent raw or as %2C. The type passed to the call is not in the form.
        QCOMPARE(QByteArray::fromPercentEncoding(request.body), QByteArray("requestIdList=r1,r2"));
        QCOMPARE(request.header("user-agent"), QByteArray("PcClient"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    }

    void decision_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("reports");
        // The last field of an "update" report is the new status of the request. For code 0 it
        // equals the 1 that decide() sent; codes 2 and 4 yield 3 and 2 instead.
        QTest::newRow("done") << 200 << QByteArray("{\"code\":0}") << QStringList{"update:1,q1,1"};
        QTest::newRow("ask again") << 200 << QByteArray("{\"code\":1}") << QStringList{"reget:q1;type-a"};
        QTest::newRow("handled elsewhere") << 200 << QByteArray("{\"code\":2}") << QStringList{"update:1,q1,3"};
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":3}") << QStringList{"failed:q1"};
        // This code yields two signals, and the list comparison also fixes their order: the update
        // first, then the failure.
        QTest::newRow("expired") << 200 << QByteArray("{\"code\":4}") << QStringList{"update:1,q1,2", "failed:q1"};
        // No signal at all is expected here, so the end of the call can be seen only by the
        // request object going away.
        QTest::newRow("unknown code") << 200 << QByteArray("{\"code\":7}") << QStringList{};
        // An unreadable answer and a server error both give an update with ok = 0 and status 2,
        // not the "failed" report that code 3 gives.
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << QStringList{"update:0,q1,2"};
        QTest::newRow("server error") << 500 << QByteArray("down") << QStringList{"update:0,q1,2"};
    }

    void decision()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, reports);
        m_double.answerAt(CONFIRM, status, answer);

        QCOMPARE(runOpenPlatForm(&TestHttpClientSettings::decide), reports);
        QCOMPARE(m_double.onlyRequest().body, QByteArray("reqId=q1&seqId=s1&status=1"));
    }

    // A send that times out is aborted before the same decision goes out again.
    void decisionTimesOutOnce()
    {
        // Status 0 makes the double hold the request without an answer, so the first send can end
        // only by its time-out.
        m_double.answerAt(CONFIRM, 0, QByteArray());
        const QStringList reports = runOpenPlatForm(&TestHttpClientSettings::decide, 1500, [&] {
            QTRY_COMPARE(m_double.service().requestCount(), 1);
            // The new answer has to be scripted after the first send has arrived and before the
            // second one goes out, within the 1500 ms time-out. Set earlier, it would answer the
            // first send; set later, the second send would be held as well.
            m_double.answerAt(CONFIRM, 200, "{\"code\":0}");
            QTRY_COMPARE(m_double.service().requestCount(), 2);
        });

        // Two sends but one report: the time-out of the first send is not passed on to the caller.
        QCOMPARE(reports, QStringList{"update:1,q1,1"});
        QCOMPARE(m_double.service().requestCount(), 2);
        for (const LoopbackRequest& request : m_double.service().requests())
            QCOMPARE(request.body, QByteArray("reqId=q1&seqId=s1&status=1"));
    }

    void unansweredSends_data()
    {
        QTest::addColumn<bool>("isDecision");
        QTest::addColumn<QString>("report");
        // When no send is answered, a decision ends in "failed", unlike a 500 answer, which gives
        // "update:0,q1,2".
        QTest::newRow("decision") << true << "failed:q1";
        QTest::newRow("status query") << false << "status:0:";
    }

    void unansweredSends()
    {
        QFETCH(bool, isDecision);
        QFETCH(QString, report);
        m_double.answerAt(isDecision ? CONFIRM : STATUS, 0, QByteArray());

        // Each time-out leads to the next send until SENDS is reached, so the 150 ms given below
        // add up over the sends and keep the test short.
        const QStringList reports = runOpenPlatForm([isDecision](HttpOpenPlatForm* request) {
            if (isDecision)
                decide(request);
            else
                request->getRequestStatus({QStringLiteral("r1")}, QStringLiteral("t"));
        }, 150);

        QCOMPARE(reports, QStringList{report});
        // Sends aborted before they reached the server are not seen there.
        QCOMPARE(m_nReportedAttempt, HttpOpenPlatForm::SENDS);
        QVERIFY(m_double.service().requestCount() <= HttpOpenPlatForm::SENDS);
    }

    // ---- client settings ----

    void networkCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("businessErrors");
        QTest::newRow("limited") << 200 << QByteArray("{\"code\":0,\"data\":{\"networkLimit\":true}}") << "1,1"
                                 << QStringList{};
        // The code is accepted as the text "0" here, and a missing networkLimit reads as not
        // limited. The clientSettings rows expect the opposite for a text code.
        QTest::newRow("code as text, no data") << 200 << QByteArray("{\"code\":\"0\"}") << "1,0" << QStringList{};
        QTest::newRow("service code") << 200 << QByteArray("{\"code\":1}") << "0,0"
                                      << QStringList{"pellow-message-20001"};
        QTest::newRow("server error") << 500 << QByteArray("down") << "0,0" << QStringList{"pellow-message-20001"};
    }

    void networkCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        QFETCH(QStringList, businessErrors);
        m_double.answerAt(NETWORK, status, answer);

        QStringList reports;
        auto* request = new HttpClientSetting;
        connect(request, &HttpClientSetting::signal_checkNetworkLimitedDone,
                [&](bool ok, bool limited) { reports << QStringLiteral("%1,%2").arg(ok).arg(limited); });
        request->checkNetworkLimit();
        QVERIFY(m_double.awaitEnd(request, [&reports] { return !reports.isEmpty(); }));

        QCOMPARE(reports, QStringList{report});
        QCOMPARE(m_double.businessErrorCodes(), businessErrors);
        // The check sends no form fields, so the body has to be empty.
        QCOMPARE(m_double.onlyRequest().body, QByteArray());
    }

    void sessionConfig_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("body");
        // The report lists ok, service code, session id and value. The space in "s 1" goes out as
        // %20, while the signal hands back the id as the caller gave it.
        QTest::newRow("no prompts") << false << true << 200 << QByteArray("{\"code\":0}")
                                    << "msg:1,0,s 1,1" << QByteArray("sessionId=s%201&nothint=true");
        QTest::newRow("unpinned") << true << false << 200 << QByteArray("{\"code\":0}")
                                  << "top:1,0,s 1,0" << QByteArray("sessionId=s%201&top=false");
        // On refusal the signal carries the value that was asked for, here 1, together with the
        // service code 1. A receiver has to look at ok before it applies the value.
        QTest::newRow("refused") << true << true << 200 << QByteArray("{\"code\":1}")
                                 << "top:0,1,s 1,1" << QByteArray("sessionId=s%201&top=true");
        // An HTTP error leaves the code empty, which tells it apart from a refusal by the service.
        QTest::newRow("server error") << false << false << 500 << QByteArray("down")
                                      << "msg:0,,s 1,0" << QByteArray("sessionId=s%201&nothint=false");
    }

    void sessionConfig()
    {
        QFETCH(bool, top);
        QFETCH(bool, value);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        QFETCH(QByteArray, body);
        m_double.answerAt(SETTING, status, answer);

        QStringList reports;
        auto* request = new HttpClientSetting;
        connect(request, &HttpClientSetting::signal_setSessionMsgConfigDone, [&](bool ok, QString code, QString id, bool v) {
            reports << QStringLiteral("msg:%1,%2,%3,%4").arg(ok).arg(code, id).arg(v);
        });
        // Both signals are watched in each row, and the "msg" and "top" prefixes make an answer
        // through the wrong signal visible.
        connect(request, &HttpClientSetting::signal_setSessionTopConfigDone, [&](bool ok, QString code, QString id, bool v) {
            reports << QStringLiteral("top:%1,%2,%3,%4").arg(ok).arg(code, id).arg(v);
        });
        if (top)
            request->setSessionTopConfig(QStringLiteral("s 1"), value);
        else
            request->setSessionMsgConfig(QStringLiteral("s 1"), value);
        QVERIFY(m_double.awaitEnd(request, [&reports] { return !reports.isEmpty(); }));

        QCOMPARE(reports, QStringList{report});
        QCOMPARE(m_double.onlyRequest().body, body);
    }

    void clientSettings_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("businessErrors");
        // The numeric setting ids arrive as texts in the order of the answer: 3 and 12 become
        // "3,12".
        QTest::newRow("ids") << true << QByteArray("{\"code\":0,\"data\":[{\"settingId\":3},{\"settingId\":12}]}")
                             << "1:3,12" << QStringList{};
        // A text code fails this call although networkCheck accepts one, and the failure leaves no
        // business error, unlike code 2 in the next row.
        QTest::newRow("code as text") << true << QByteArray("{\"code\":\"0\"}") << "0:" << QStringList{};
        QTest::newRow("service code") << true << QByteArray("{\"code\":2}") << "0:"
                                      << QStringList{"pellow-message-20001"};
        QTest::newRow("plain http address") << false << QByteArray("{\"code\":0}") << "0:" << QStringList{};
    }

    void clientSettings()
    {
        QFETCH(bool, https);
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        QFETCH(QStringList, businessErrors);
        m_double.answerAt(CLIENT, 200, answer);
        QUrl url = m_double.service().url(CLIENT);
        // Only the scheme changes; host, port and path stay those of the double, so a refusal can
        // be due to the scheme alone.
        if (!https)
            url.setScheme(QStringLiteral("http"));

        QStringList reports;
        auto* request = new HttpClientSetting;
        connect(request, &HttpClientSetting::signal_getClientSettingDone, [&](bool ok, QStringList ids) {
            reports << QStringLiteral("%1:%2").arg(ok).arg(ids.join(QLatin1Char(',')));
        });
        request->getClientSetting(url.toString(), QStringLiteral("secret"), QStringLiteral("user"));
        QVERIFY(m_double.awaitEnd(request, [&reports] { return !reports.isEmpty(); }));

        QCOMPARE(reports, QStringList{report});
        QCOMPARE(m_double.businessErrorCodes(), businessErrors);
        // The plain http address must be refused before anything is sent, so the double sees no
        // request. The checks on the request itself are limited to the https row for that reason.
        QCOMPARE(m_double.service().requestCount(), https ? 1 : 0);
        if (https) {
            const LoopbackRequest request = m_double.onlyRequest();
            QCOMPARE(request.body, QByteArray("client=1"));
            // The second and third arguments of the call must not travel: the body is just
            // client=1 and there is no authorization header.
            QVERIFY(!request.hasHeader("authorization"));
        }
    }
};

// Starts a QCoreApplication, so the tests run without a display. The moc include that follows is
// needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestHttpClientSettings)
#include "tst_httpclientsettings.moc"
