/*
 * Tests the request objects for feature switches, version checks and log submission against a
 * loopback server. The pattern is the same in most tests: set an answer for a path, attach signal
 * spies, start the call, wait for its report, then check the report, the logged business errors
 * and the request that reached the server. Requests are created on the heap and must delete
 * themselves, which a QPointer turning null shows. A status of 0 makes the server hold its answer;
 * releaseHeld lets it go later, to prove that a late answer causes no second report.
 */
#include "ServiceDouble.h"

#include "common/CFeatureControl.h"
#include "http/CHttpCheckVersion.h"
#include "http/CHttpSubmitLog.h"
#include "http/HttpFeatureControl.h"

#include <QSignalSpy>

#include "CompressedAnswers.h"
#include "TestWait.h"

namespace {

const QString FEATURES = QStringLiteral("/center/cauth/listCAuth.do");
const QString VERSION = QStringLiteral("/center/clientVersion/check.do");
const QString SUBMIT = QStringLiteral("/center/client/log/submitLog.do");
const QString SUBMIT_ANONYMOUS = QStringLiteral("/center/client/log/submitLogAnonymous.do");

using Headers = LoopbackServer::Headers;

} // namespace

// The request objects against the IM centre double and its monitor beacon.
class TestHttpRequests : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Both references are bound from m_double, so it has to stay declared above them: members are
    // initialised in the order of their declaration.
    LoopbackServer& m_service = m_double.service();
    CGlobalData& m_context = m_double.context();

    void answerAt(const QString& path, int status, const QByteArray& body, const Headers& headers = {})
    {
        m_double.answerAt(path, status, body, headers);
    }

    QList<Json::Value> businessErrors() { return m_double.businessErrors(); }
    static void settle() { ServiceDouble::settle(); }

private slots:
    void initTestCase()
    {
        // The spies store signal arguments as QVariants, which needs this map type registered
        // under the name used in the signal; the tests read it back with value().
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        QVERIFY(m_double.start());
        // Confirms that the configured address leads to the loopback server, so the answers set
        // for FEATURES meet the requests.
        QCOMPARE(CUrlConfig::listCAuthUrl(), m_service.url(FEATURES).toString());
        // CFeatureControl gets its requests from an installed starter.
        // featureSwitchesFollowTheAnswers depends on it, and cleanupTestCase takes it out again.
        HttpFeatureControl::installRequestStarter();
    }

    void cleanupTestCase()
    {
        CFeatureControl::setRequestStarter(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        // Paths this test gives no answer get an empty one.
        m_double.answerOthers(200, QByteArray());
    }

    void cleanup() { QVERIFY(m_double.finish()); }

    // Every outcome of a call gives exactly one report, and the object goes.
    void oneReportPerCall_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("loginFlag");
        QTest::addColumn<QString>("report");          // "ok", "failed" or "expired"
        QTest::addColumn<bool>("businessError");
        QTest::newRow("success") << 200 << QByteArray("{\"code\":0,\"auths\":{\"VOIP\":\"1\"}}") << QByteArray()
                                 << "ok" << false;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":-3}") << QByteArray() << "failed" << true;
        // This service must send its code as a number. The version check differs: its rows succeed
        // with both "0" and 0.
        QTest::newRow("code as text") << 200 << QByteArray("{\"code\":\"0\"}") << QByteArray() << "failed" << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << QByteArray() << "failed" << true;
        QTest::newRow("JSON but no object") << 200 << QByteArray("[0]") << QByteArray() << "failed" << true;
        // The empty body leaves no detail to compare, so for this row only the error's code and
        // module are checked.
        QTest::newRow("auth failed") << 302 << QByteArray() << QByteArray() << "failed" << true;
        QTest::newRow("server error") << 500 << QByteArray("oops") << QByteArray() << "failed" << true;
        QTest::newRow("degraded") << 999 << QByteArray("degraded") << QByteArray() << "failed" << false;
        QTest::newRow("time-out") << 0 << QByteArray() << QByteArray() << "failed" << false;
        QTest::newRow("expired login") << 480 << QByteArray("{}") << QByteArray() << "expired" << false;
        // The header outranks the body: status 200 with code 0 still counts as an expired login
        // when the flag is true.
        QTest::newRow("login flag") << 200 << QByteArray("{\"code\":0}") << QByteArray("true") << "expired" << false;
    }

    void oneReportPerCall()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, loginFlag);
        QFETCH(QString, report);
        QFETCH(bool, businessError);
        Headers headers;
        if (!loginFlag.isEmpty())
            headers << qMakePair(QByteArray("impassport.login.flag"), loginFlag);
        answerAt(FEATURES, status, body, headers);

        QPointer<HttpFeatureControl> request = new HttpFeatureControl;
        // The time-out row gets a short limit so that it ends soon; the others get 15 s, long
        // enough not to time out by accident.
        request->setTimeout(status == 0 ? kHeldAnswerTimeoutMs : 15000);
        QSignalSpy done(request.data(), &HttpFeatureControl::signal_getFeatureListDone);
        QSignalSpy overdue(request.data(), &HttpFeatureControl::signal_UserOverdue);
        request->getFeatureList();
        // Waits on the sum of both signals, as the row decides which of them comes.
        QTRY_COMPARE_WITH_TIMEOUT(done.count() + overdue.count(), 1, TestWait::scaled(15000));
        // Released only after the report, so in the time-out row the answer arrives too late and
        // must change nothing.
        m_service.releaseHeld();
        QTRY_VERIFY(request.isNull());
        settle();
        // Counted again once the request is gone and events have settled, as a second report could
        // come after the first check.
        QCOMPARE(done.count() + overdue.count(), 1);

        QCOMPARE(overdue.count(), report == QLatin1String("expired") ? 1 : 0);
        // An expired login gives no done signal, so done.first() may be read only for the other
        // endings.
        if (report != QLatin1String("expired")) {
            QCOMPARE(done.first().at(0).toBool(), report == QLatin1String("ok"));
            const auto features = done.first().at(1).value<QMap<QString, QString>>();
            // A failed call must hand on an empty map, never a partly read one.
            QCOMPARE(features.isEmpty(), report != QLatin1String("ok"));
        }
        const QList<Json::Value> errors = businessErrors();
        QCOMPARE(errors.size(), businessError ? 1 : 0);
        if (businessError) {
            QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()),
                     QStringLiteral("pellow-listCAuth-20001"));
            QCOMPARE(QString::fromStdString(errors.first()["module"].asString()), QStringLiteral("listCAuth"));
            if (!body.isEmpty())
                QCOMPARE(QByteArray::fromStdString(errors.first()["errorDetail"].asString()), body);
        }

        // One request per call, so a failed call is not retried.
        QCOMPARE(m_service.requestCount(), 1);
        const LoopbackRequest sent = m_service.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.params.value(QStringLiteral("dcType")), QStringLiteral("pc"));
        QVERIFY(sent.header("cookie").contains("imAuthId=auth-1"));
    }

    // Answers over the size limit, on the wire or inflated, and answers cut short end as
    // failures; a compressed answer within the limit is read.
    void answerLimits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        // The number of body bytes sent before the connection is cut; -1 sends the whole body.
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<qint64>("limit");   // 0: the transport's own
        QTest::addColumn<bool>("success");
        const QByteArray ok = "{\"code\":0,\"auths\":{\"VOIP\":\"1\"}}";
        QTest::newRow("plain") << ok << false << -1 << qint64(0) << true;
        QTest::newRow("compressed") << gzipped(ok) << true << -1 << qint64(0) << true;
        // 256 MiB of zeros in about 260 KB.
        QTest::newRow("gzip bomb") << gzipped(QByteArray(), QByteArray(1024 * 1024, '\0'), 256) << true << -1 << qint64(0) << false;
        // Trailing spaces keep the JSON valid, so only the size can make this answer fail.
        QTest::newRow("over the limit") << ok + QByteArray(40 * 1024 * 1024, ' ') << false << -1 << qint64(0) << false;
        // The JSON takes 31 bytes, so with its padding the body has 2031 bytes against a limit of
        // 1000. The next row sends the 31 bytes alone under the same limit and succeeds.
        QTest::newRow("over the request's limit") << ok + QByteArray(2000, ' ') << false << -1 << qint64(1000) << false;
        QTest::newRow("within the request's limit") << ok << false << -1 << qint64(1000) << true;
        // Cut after 31 of 1031 bytes: what arrives is complete, valid JSON, yet the call must fail
        // because the transfer was not completed.
        QTest::newRow("cut after its JSON") << ok + QByteArray(1000, ' ') << false << int(ok.size()) << qint64(0) << false;
        // The padding inflates to 100,031 bytes, but the cut falls in the middle of the compressed
        // stream.
        const QByteArray packed = gzipped(ok + QByteArray(100000, ' '));
        QTest::newRow("compressed, cut") << packed << true << int(packed.size() / 2) << qint64(0) << false;
    }

    void answerLimits()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        QFETCH(int, cutAfter);
        QFETCH(qint64, limit);
        QFETCH(bool, success);
        ServiceDouble::Answer answer(200, body);
        if (compressed)
            answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        answer.cutAfter = cutAfter;
        // Not a type the server compresses itself.
        answer.contentType = "application/octet-stream";
        m_double.answersAt(FEATURES, {answer});

        QPointer<HttpFeatureControl> request = new HttpFeatureControl;
        // A limit of 0 leaves the request's own default in place.
        if (limit > 0)
            request->setAnswerLimit(limit);
        QSignalSpy done(request.data(), &HttpFeatureControl::signal_getFeatureListDone);
        request->getFeatureList();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, TestWait::scaled(20000));
        QTRY_VERIFY(request.isNull());
        settle();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        const auto features = done.first().at(1).value<QMap<QString, QString>>();
        // value() gives an empty string for a missing key, so this one line checks both the
        // successful rows and the failed ones.
        QCOMPARE(features.value(QStringLiteral("VOIP")), success ? QStringLiteral("1") : QString());
    }

    // A caller may delete the request's owner inside its handler, whatever the ending.
    void ownerDeletedInHandler_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("loginFlag");
        QTest::addColumn<int>("cutAfter");
        const QByteArray ok = "{\"code\":0,\"auths\":{\"VOIP\":\"1\"}}";
        QTest::newRow("success") << 200 << ok << QByteArray() << -1;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":-3}") << QByteArray() << -1;
        QTest::newRow("no code") << 200 << QByteArray("{}") << QByteArray() << -1;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray() << -1;
        QTest::newRow("auth failed") << 302 << QByteArray() << QByteArray() << -1;
        QTest::newRow("server error") << 500 << QByteArray("oops") << QByteArray() << -1;
        QTest::newRow("degraded") << 999 << QByteArray() << QByteArray() << -1;
        QTest::newRow("expired login") << 480 << QByteArray("{}") << QByteArray() << -1;
        // A body that would succeed, so that the ending is decided by the header alone.
        QTest::newRow("login flag") << 200 << ok << QByteArray("true") << -1;
        // Only 10 of the 131 bytes are sent, which leaves the JSON itself broken too.
        QTest::newRow("cut short") << 200 << ok + QByteArray(100, ' ') << QByteArray() << 10;
        QTest::newRow("time-out") << 0 << QByteArray() << QByteArray() << -1;
    }

    void ownerDeletedInHandler()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, loginFlag);
        QFETCH(int, cutAfter);
        ServiceDouble::Answer answer(status, body);
        if (!loginFlag.isEmpty())
            answer.headers << qMakePair(QByteArray("impassport.login.flag"), loginFlag);
        answer.cutAfter = cutAfter;
        m_double.answersAt(FEATURES, {answer});

        QPointer<QObject> owner = new QObject;
        // The request is a child of the owner, so deleting the owner in a handler destroys the
        // request while it is still emitting its signal. After the emit, the request must not
        // touch its own members.
        auto* request = new HttpFeatureControl(owner);
        request->setTimeout(status == 0 ? kHeldAnswerTimeoutMs : 15000);
        int reports = 0;
        // Counts before deleting. A second report would find the QPointer null, where delete does
        // nothing, and would still raise the count to 2.
        const auto dropOwner = [&reports, &owner] {
            ++reports;
            delete owner.data();
        };
        // The context object is the test, not the owner, so the connection does not depend on the
        // object that the handler deletes.
        connect(request, &HttpFeatureControl::signal_getFeatureListDone, this, dropOwner);
        connect(request, &HttpFeatureControl::signal_UserOverdue, this, dropOwner);
        request->getFeatureList();
        // The owner turns null only through the handler, so this wait also proves that a report
        // came.
        QTRY_VERIFY_WITH_TIMEOUT(owner.isNull(), TestWait::scaled(15000));
        // In the time-out row the answer now arrives for a request that no longer exists.
        m_service.releaseHeld();
        settle();
        QCOMPARE(reports, 1);
    }

    // The shell's switches before any answer, after one, and an empty answer ignored.
    void featureSwitchesFollowTheAnswers()
    {
        // A context of its own, given the double's passport server and logger and made the global
        // one before the CFeatureControl is created. The shared m_context is put back at the end.
        CGlobalData context;
        context.setPassportLoginServer(&m_double.passport());
        context.setMonitorLogger(m_double.logger());
        CommonFun::setGlobalData(&context);
        CFeatureControl control;
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);

        // Before any answer both switches are on and value 1 reads 5; these are the built-in
        // defaults.
        QVERIFY(control.isFeatureEnabled(7));
        QVERIFY(control.isFeatureEnabled(19));
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("5"));

        answerAt(FEATURES, 200, "{\"code\":0,\"auths\":{\"VOIP\":\"1\",\"MUC_FILE_SIZE\":\"50\",\"FACE_X\":\"1\"}}");
        control.getFeatureList();
        QVERIFY(finished.wait(TestWait::scaled(15000)));
        QVERIFY(control.isFeatureEnabled(7));
        // The answer does not turn 19 off by name: once a list of rights has arrived, a switch
        // that it leaves out is off. Value 1 moves from 5 to 50, while value 3 reads 20, a number
        // the answer does not contain.
        QVERIFY(!control.isFeatureEnabled(19));
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("50"));
        QCOMPARE(control.getFeatureValue(3), QStringLiteral("20"));

        // Three answers that must change nothing: no rights at all, an empty set of rights, and an
        // error code that comes with rights.
        for (const QByteArray& body : {QByteArray("{\"code\":0}"), QByteArray("{\"code\":0,\"auths\":{}}"),
                                       QByteArray("{\"code\":5,\"auths\":{\"BBS\":\"1\"}}")}) {
            answerAt(FEATURES, 200, body);
            // Cleared in each round so that the count of 1 below belongs to this round's request.
            m_service.clearRequests();
            control.getFeatureList();
            QTRY_COMPARE_WITH_TIMEOUT(m_service.requestCount(), 1, TestWait::scaled(15000));
            // The requests are children of the control. Once none is left, the answer has been
            // dealt with, and the unchanged state below means something.
            QTRY_COMPARE(control.findChildren<HttpFeatureControl*>().size(), 0);
            QCOMPARE(finished.count(), 1);
            QVERIFY(control.isFeatureEnabled(7));
            QVERIFY(!control.isFeatureEnabled(19));
        }
        CommonFun::setGlobalData(&m_context);
    }

    // The version check's result on canned answers.
    void versionCheck_data()
    {
        // These addresses need the server's port, which is known because initTestCase runs before
        // the data functions. The plain one uses that same port over http, so it can be refused
        // only for something other than a foreign host.
        const QByteArray own = m_service.url(QStringLiteral("/pkg/a.exe")).toEncoded();
        const QByteArray own2 = m_service.url(QStringLiteral("/pkg/b.exe")).toEncoded();
        const QByteArray plain = "http://127.0.0.1:" + QByteArray::number(m_service.port()) + "/pkg/a.exe";
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("needUpdate");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<QString>("alternativeUrl");
        QTest::addColumn<qint64>("versionType");
        QTest::addColumn<bool>("businessError");
        // Without an update the addresses are still reported, and with only url given it fills
        // both the download and the alternative address. A missing type reads as 0.
        QTest::newRow("no update") << 200 << QByteArray("{\"code\":\"0\",\"isupdate\":\"N\",\"versionNo\":\"2\",\"url\":\"" + own + "\"}")
                                   << true << false << QString(own) << QString(own) << qint64(0) << false;
        // All three addresses are present: classdownUrl wins over districtUrl for the download,
        // while the alternative stays url.
        QTest::newRow("class download first") << 200
            << QByteArray("{\"code\":0,\"isupdate\":\"Y\",\"type\":3,\"url\":\"" + own + "\",\"classdownUrl\":\"" + own2
                          + "\",\"districtUrl\":\"" + own + "\"}")
            << true << true << QString(own2) << QString(own) << qint64(3) << false;
        QTest::newRow("district download") << 200
            << QByteArray("{\"code\":0,\"isupdate\":\"Y\",\"url\":\"" + own + "\",\"districtUrl\":\"" + own2 + "\"}")
            << true << true << QString(own2) << QString(own) << qint64(0) << false;
        // Refused addresses come out empty, but the check still succeeds and still says that an
        // update is needed.
        QTest::newRow("foreign and plain http refused") << 200
            << QByteArray("{\"code\":0,\"isupdate\":\"Y\",\"url\":\"" + plain
                          + "\",\"classdownUrl\":\"https://elsewhere.invalid/a.exe\"}")
            << true << true << QString() << QString() << qint64(0) << false;
        // Code 1000 is reported as no success with type -1, like an error, but logs no business
        // error.
        QTest::newRow("gray release only") << 200 << QByteArray("{\"code\":\"1000\"}")
                                           << false << false << QString() << QString() << qint64(-1) << false;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":\"9\"}")
                                       << false << false << QString() << QString() << qint64(-1) << true;
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << false << false << QString() << QString() << qint64(-1) << true;
        QTest::newRow("degraded") << 999 << QByteArray("busy") << false << false << QString() << QString() << qint64(-1) << false;
        QTest::newRow("server error") << 503 << QByteArray("x") << false << false << QString() << QString() << qint64(-1) << true;
    }

    void versionCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, needUpdate);
        QFETCH(QString, downloadUrl);
        QFETCH(QString, alternativeUrl);
        QFETCH(qint64, versionType);
        QFETCH(bool, businessError);
        answerAt(VERSION, status, body);
        QPointer<CHttpCheckVersion> check = new CHttpCheckVersion;
        QSignalSpy result(check.data(), &CHttpCheckVersion::signal_CheckVersionResult);
        check->checkVersion();
        QVERIFY(result.wait(TestWait::scaled(15000)));
        // The spy outlives the check object, so its recorded arguments can still be read after the
        // check has deleted itself.
        QTRY_VERIFY(check.isNull());
        settle();
        QCOMPARE(result.count(), 1);
        const QList<QVariant> args = result.first();
        // The signal's arguments are read by position: 0 is success, 2 the need to update, 4 and 6
        // the two addresses and 8 the type. Changing the signal's parameters means changing these
        // indexes.
        QCOMPARE(args.at(0).toBool(), success);
        QCOMPARE(args.at(2).toBool(), needUpdate);
        QCOMPARE(args.at(4).toString(), downloadUrl);
        QCOMPARE(args.at(6).toString(), alternativeUrl);
        QCOMPARE(args.at(8).toLongLong(), versionType);
        QCOMPARE(businessErrors().size(), businessError ? 1 : 0);

        const LoopbackRequest sent = m_service.requests().first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.params.value(QStringLiteral("platformId")), QStringLiteral("PC"));
        QCOMPARE(sent.params.value(QStringLiteral("versionNo")), CommonFun::getVersion());
        // checkVersion is called without arguments, and the request then carries isAuto=true.
        QCOMPARE(sent.params.value(QStringLiteral("isAuto")), QStringLiteral("true"));
    }

    // A gray release reaches the context only with an accepted address.
    void grayReleaseStored_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("stored");
        QTest::newRow("service host") << m_service.url(QStringLiteral("/gray.exe")).toString() << true;
        QTest::newRow("foreign host") << "https://elsewhere.invalid/gray.exe" << false;
        QTest::newRow("empty") << "" << false;
    }

    void grayReleaseStored()
    {
        QFETCH(QString, url);
        QFETCH(bool, stored);
        // The preset values show whether the context was written: a refused address must leave the
        // version at old, not only the addresses empty.
        m_context.setUpgradeVersionNo(QStringLiteral("old"));
        m_context.setUpgradeUrl(QString());
        m_context.setUpgradeDownloadUrl(QString());
        answerAt(VERSION, 200, "{\"code\":\"1000\",\"grayRelease\":{\"url\":\"" + url.toUtf8() + "\",\"versionNo\":\"9.9\"}}");
        auto* check = new CHttpCheckVersion;
        QSignalSpy result(check, &CHttpCheckVersion::signal_CheckVersionResult);
        check->checkVersion();
        QVERIFY(result.wait(TestWait::scaled(15000)));
        // The call reports no success even when the gray release is stored; the result reaches the
        // caller through the context.
        QVERIFY(!result.first().at(0).toBool());
        QCOMPARE(m_context.getUpgradeVersionNo(), stored ? QStringLiteral("9.9") : QStringLiteral("old"));
        QCOMPARE(m_context.getUpgradeUrl(), stored ? url : QString());
        QCOMPARE(m_context.getUpgradeDownloadUrl(), stored ? url : QString());
        // The answer names no such value, so it must read as empty in every row.
        QCOMPARE(m_context.getUpgradeImName(), QString());
    }

    // Log submission posts its type and content, encoded; the login-type record only for 1 to 3.
    void logSubmission_data()
    {
        QTest::addColumn<int>("loginType");   // 0: submitLog with type 12
        QTest::addColumn<bool>("sent");
        QTest::newRow("usage record") << 0 << true;
        QTest::newRow("login type 1") << 1 << true;
        // Type 0 is written as -1 here, because 0 in this column already selects submitLog; the
        // test turns it back into 0 before the call.
        QTest::newRow("login type 0") << -1 << false;
        QTest::newRow("login type 4") << 4 << false;
    }

    void logSubmission()
    {
        QFETCH(int, loginType);
        QFETCH(bool, sent);
        answerAt(SUBMIT, 200, "{\"code\":0}");
        QPointer<CHttpSubmitLog> submit = new CHttpSubmitLog;
        if (loginType == 0)
            submit->submitLog(12, QStringLiteral("a b+&"));
        else
            submit->submitLoginTypeLog(loginType < 0 ? 0 : loginType);
        // The object must go even when the login type is refused and nothing is sent.
        QTRY_VERIFY_WITH_TIMEOUT(submit.isNull(), TestWait::scaled(15000));
        QCOMPARE(m_service.requestCount(), sent ? 1 : 0);
        if (!sent)
            return;
        const LoopbackRequest request = m_service.requests().first();
        if (loginType == 0) {
            // The content "a b+&" becomes a%20b%2B%26. Left as it is, the & would end the
            // parameter and the + could be read as a space.
            QCOMPARE(request.body, QByteArray("type=12&content=a%20b%2B%26"));
        } else {
            // %7B is an encoded opening brace: the login record is posted as type 2 with a JSON
            // object as its content, which is decoded and parsed below.
            QVERIFY(request.body.startsWith("type=2&content=%7B"));
            Json::Value root;
            QVERIFY(Json::Reader().parse(request.params.value(QStringLiteral("content")).toStdString(), root));
            QCOMPARE(root["loginType"].asInt(), loginType);
            QCOMPARE(QString::fromStdString(root["deviceType"].asString()), QStringLiteral("pc"));
        }
    }

    // The logout waits for the anonymous record once: on its answer or after 2 s.
    void anonymousSubmissionEndsOnce_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("no answer") << false;
    }

    void anonymousSubmissionEndsOnce()
    {
        QFETCH(bool, answered);
        // Status 0 holds the answer back, so only the submission's own time limit can end the
        // wait.
        answerAt(SUBMIT_ANONYMOUS, answered ? 200 : 0, "{}");
        QPointer<CHttpSubmitLog> submit = new CHttpSubmitLog;
        QSignalSpy finished(submit.data(), &CHttpSubmitLog::signal_logoutSubmitFinish);
        QElapsedTimer clock;
        clock.start();
        submit->submitLogAnonymous(2, QStringLiteral("{\"logoutUser\":\"u1\"}"));
        QVERIFY(finished.wait(TestWait::bound(CHttpSubmitLog::ANONYMOUS_TIMEOUT_MS)));
        // Without an answer the signal must not come early; 50 ms are allowed for timer
        // inaccuracy. An answered call may finish at any moment within the bound.
        QVERIFY2(answered || clock.elapsed() >= CHttpSubmitLog::ANONYMOUS_TIMEOUT_MS - 50,
                 qPrintable(QString::number(clock.elapsed())));
        // The held answer arrives after the time limit has already reported, and the count below
        // must still be 1.
        m_service.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(submit.isNull(), TestWait::bound(500));
        settle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_service.requests().first().params.value(QStringLiteral("type")), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestHttpRequests)
#include "tst_httprequests.moc"
