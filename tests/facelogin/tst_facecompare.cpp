/*
 * Sends face comparisons over https to a loopback server and checks the finish signal, the monitor
 * record and the request body that result. initTestCase() leads the service's host to that server
 * through an override file and makes the server's TLS settings the process default, so it has to
 * come before any comparison. A test sets the canned answer first and then compares; the route
 * handler reads that answer when the request arrives. Records gather in m_records, which init()
 * empties before each row.
 */
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "LoopbackServer.h"
#include "TempHome.h"
#include "TestWait.h"

#include "constants/CUrlConfig.h"
#include "facelogin/KorvelFaceDetect.h"
#include "http/CAnswerReader.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The route is registered under this path, so a comparison sent anywhere else would miss the
// canned answer.
const QString COMPARE = QStringLiteral("/frpm/recognition/compareingroup.do");
// Later checks search the request body and the record for this text, so it must be long enough not
// to turn up there by chance.
const QString KEY = QStringLiteral("5ec2e7k3y5ec2e7k3y5ec2e7k3y5ec2e");

} // namespace

// The signed comparison request against an https loopback service: one result per
// request, whatever the answer, and monitor records without the signing key.
class TestFaceCompare : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Holds the allurl.ini that sends the comparison to the loopback port.
    QTemporaryDir m_dir;
    LoopbackServer m_service{LoopbackServer::Https};
    // The default from before the tests; cleanupTestCase() puts it back, as the setting is
    // process-wide.
    QSslConfiguration m_systemTls;
    // Filled by the monitor sink. Its size shows whether a comparison left a record, which a
    // timed-out one does not.
    QList<CustomMonitorRecord> m_records;

    struct Canned
    {
        int status = 200; // 0 holds the answer back
        QByteArray body;
    };
    // Guards m_canned, written by the test and read by the route handler.
    QMutex m_mutex;
    Canned m_canned;

    // Swaps status and body under one lock, so a request cannot pair the new status with the old
    // body. The answer stays in force for later requests until the next call.
    void answerWith(int status, const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_canned = Canned{status, body};
    }

    // The picture's content has no bearing on the result, since the answer is canned.
    static QImage face()
    {
        QImage image(16, 12, QImage::Format_RGB888);
        image.fill(QColor(200, 150, 100));
        return image;
    }

public:
    // The comparison route reads the canned answer and the mutex, declared after the server.
    ~TestFaceCompare() override { m_service.stop(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        // Registered before start(), so the first request already finds it. The handler uses this
        // object's members, which is why the server must stop before they go.
        m_service.route("POST", COMPARE, [this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            // Status 0 is no HTTP status: it sets the hold, and the reply carries 200 for when
            // releaseHeld() lets it go.
            reply.hold = m_canned.status == 0;
            reply.status = m_canned.status == 0 ? 200 : m_canned.status;
            reply.body = m_canned.body;
            // A gzip stream goes out as it is, marked so; the server compresses no other
            // type itself.
            if (reply.body.startsWith("\x1f\x8b")) {
                // Without this header the client would take the compressed bytes for the text
                // itself, and the gzip bomb row would fail as unreadable JSON without testing the
                // size limit.
                reply.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
                reply.contentType = "application/octet-stream";
            }
        });
        QVERIFY(m_service.start());
        QFile ini(m_dir.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The port is known once the server has started, so the file is written after start() and
        // closed, which flushes it, before the overrides are read.
        ini.write("[hosts]\nface-recognition=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_dir.path());
        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
        // The sink holds a pointer to this object, so cleanupTestCase() has to remove it while the
        // object still lives.
        KorvelFaceDetect::setMonitorSink([this](const CustomMonitorRecord& record) { m_records << record; });
    }

    void cleanupTestCase()
    {
        m_service.releaseHeld();
        KorvelFaceDetect::setMonitorSink(nullptr);
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
    }

    // Counts are per row: the tests expect at most one record and take request 0 as their own.
    void init()
    {
        m_records.clear();
        m_service.clearRequests();
    }

    void signKnownAnswers_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<QString>("sign");
        const QString a = QStringLiteral("ab12cd34ef56ab12cd34ef56ab12cd34");
        const QString b = QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0f");
        const QString expected = QStringLiteral("6a081498b6ccd549a74ca9f1a495230c6a62a28de2fae925e96667dfdd2de700");
        // The three texts are sorted before signing, so their roles do not matter.
        QTest::newRow("app first") << a << "00112233445566778899aabbccddeeff" << qint64(1700000000) << b << expected;
        // App id and nonce trade places with the row above. Sorted, both rows give "1700000000",
        // "ab12…", "f0e1…", hence the same signature.
        QTest::newRow("nonce first") << b << "00112233445566778899aabbccddeeff" << qint64(1700000000) << a << expected;
        // Sorted as text: "0…" < "1234567890" < "9…".
        QTest::newRow("digits") << QString(32, QLatin1Char('9')) << "k" << qint64(1234567890)
                                << QString(32, QLatin1Char('0'))
                                << "076a7bbb9ce23400343a9c14e9455de0b6ab8867ded746faf2baf6f7d87fe189";
    }

    void signKnownAnswers()
    {
        QFETCH(QString, appId);
        QFETCH(QString, key);
        QFETCH(qint64, timestamp);
        QFETCH(QString, nonce);
        QFETCH(QString, sign);
        QCOMPARE(KorvelFaceDetect::signOf(appId, key, timestamp, nonce), sign);
    }

    void freshNonceAndTime()
    {
        qint64 t1 = 0;
        qint64 t2 = 0;
        QString n1;
        QString n2;
        // makeSign() hands back the time and nonce it chose through its last two arguments.
        const QString s1 = KorvelFaceDetect::makeSign(QStringLiteral("app"), KEY, t1, n1);
        KorvelFaceDetect::makeSign(QStringLiteral("app"), KEY, t2, n2);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(n1).hasMatch());
        // Both calls may fall in the same second with equal app and key, so the nonce alone has to
        // tell them apart.
        QVERIFY(n1 != n2);
        QVERIFY(qAbs(t1 - QDateTime::currentSecsSinceEpoch()) < 5);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(s1).hasMatch());
        // A fresh signature can't be known beforehand, so it is recomputed from the returned time
        // and nonce with signOf(), which the known answers cover.
        QCOMPARE(s1, KorvelFaceDetect::signOf(QStringLiteral("app"), KEY, t1, n1));
    }

    // Every answer, or none, gives exactly one result; the record says how it went.
    void oneResultPerRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Tells whether a well-formed answer came, not whether the service agreed: its status 17
        // still gives true, with 17 as the code. Failures to get such an answer give false and
        // code 1000.
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<float>("confidence");
        QTest::addColumn<QString>("resCode"); // empty: no record
        QTest::newRow("200 JSON") << 200 << QByteArray(R"({"status":0,"msg":"ok","requestId":"q","data":{"confidence":87.6}})")
                                  << true << 0 << "ok" << 87.6f << "success";
        QTest::newRow("200 service failure") << 200 << QByteArray(R"({"status":17,"msg":"none"})") << true << 17
                                             << "none" << 0.0f << "success";
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>busy</html>") << false << 1000 << "" << 0.0f << "false";
        // The status must be a JSON number; the text "0" is not converted and counts as a
        // malformed answer.
        QTest::newRow("200 status as text") << 200 << QByteArray(R"({"status":"0","msg":"ok"})") << false << 1000 << ""
                                            << 0.0f << "false";
        QTest::newRow("200 data as array") << 200 << QByteArray(R"({"status":0,"data":[1]})") << false << 1000 << ""
                                           << 0.0f << "false";
        QTest::newRow("200 JSON array") << 200 << QByteArray("[1]") << false << 1000 << "" << 0.0f << "false";
        // The body alone would pass as success, so this row shows that the HTTP status decides
        // first.
        QTest::newRow("500") << 500 << QByteArray(R"({"status":0})") << false << 1000 << "" << 0.0f << "false";
        QTest::newRow("time-out") << 0 << QByteArray() << false << 1000 << "" << 0.0f << "";
        // Readable JSON, then 256 MiB of blanks in about 260 KB: past the answer's limit.
        QTest::newRow("200 gzip bomb")
            << 200 << gzipBomb(R"({"status":0,"msg":"ok","requestId":"q","data":{"confidence":87.6}})") << false
            << 1000 << "" << 0.0f << "false";
    }

    void oneResultPerRequest()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(float, confidence);
        QFETCH(QString, resCode);
        answerWith(status, body);
        KorvelFaceDetect wrapper;
        // The held answer needs a short limit to time out quickly. Both limits are meant to end
        // before the 20 s wait below, so even a time-out reports in time.
        wrapper.setCompareTimeout(status == 0 ? kHeldAnswerTimeoutMs : 15000);
        QSignalSpy finished(&wrapper, &KorvelFaceDetect::sign_KorvelFaceDetect_compareingroupFinish);
        wrapper.KorvelFaceDetect_compareingroup(QStringLiteral("app-1"), KEY, QStringLiteral("u7"), face(),
                                                QStringLiteral("group-1"));
        QVERIFY(finished.wait(20000));
        // Taking the result out empties the spy, so a count of 0 further down means that no second
        // one came.
        const QList<QVariant> args = finished.takeFirst();
        QCOMPARE(args.at(0).toBool(), result);
        QCOMPARE(args.at(1).toInt(), code);
        QCOMPARE(args.at(2).toString(), msg);
        QCOMPARE(args.at(4).toFloat(), confidence);
        QCOMPARE(args.at(5).toFloat(), wrapper.minimumConfidence());

        // A held answer let go now never makes a second result.
        m_service.releaseHeld();
        // The late reply has to be out of the server and its events handled before the count means
        // anything.
        QTRY_COMPARE(m_service.heldCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);

        QCOMPARE(m_records.size(), resCode.isEmpty() ? 0 : 1);
        if (!resCode.isEmpty()) {
            const CustomMonitorRecord& record = m_records.first();
            QCOMPARE(record.kind, QStringLiteral("biz"));
            QCOMPARE(record.operation, QStringLiteral("FaceDetect"));
            QVERIFY(record.fields.contains(QStringLiteral("SN:u7:S")));
            QVERIFY(record.fields.contains(QStringLiteral("ResCode:%1:S").arg(resCode)));
            QVERIFY(!record.toText().contains(KEY));
            // The record carries the confidence cut to a whole number: 87.6 becomes
            // "FaceDetectConfidence:87:D".
            if (result)
                QVERIFY(record.fields.contains(
                    QStringLiteral("FaceDetectConfidence:%1:D").arg(static_cast<int>(confidence))));
        }

        const LoopbackRequest request = m_service.requests().value(0);
        QVERIFY(!request.body.contains(KEY.toUtf8()));
        QCOMPARE(request.header("content-length"), QByteArray::number(request.body.size()));
    }

    // After a time-out the next request's record carries its own fields only.
    void recordAfterTimeOut()
    {
        // One wrapper makes both comparisons, so fields left over from the first would show up in
        // the second's record.
        KorvelFaceDetect wrapper;
        QSignalSpy finished(&wrapper, &KorvelFaceDetect::sign_KorvelFaceDetect_compareingroupFinish);
        answerWith(0, QByteArray());
        wrapper.setCompareTimeout(kHeldAnswerTimeoutMs);
        wrapper.KorvelFaceDetect_compareingroup(QStringLiteral("app-1"), KEY, QStringLiteral("first"), face(),
                                                QStringLiteral("group-1"));
        QVERIFY(finished.wait(20000));
        answerWith(200, R"({"status":0,"msg":"ok","requestId":"q","data":{"confidence":1}})");
        wrapper.setCompareTimeout(15000);
        wrapper.KorvelFaceDetect_compareingroup(QStringLiteral("app-1"), KEY, QStringLiteral("second"), face(),
                                                QStringLiteral("group-1"));
        QVERIFY(finished.wait(20000));
        m_service.releaseHeld();
        // Two comparisons but one record, because the timed-out one writes none.
        QCOMPARE(m_records.size(), 1);
        const QString text = m_records.first().toText();
        QVERIFY(text.contains(QStringLiteral("SN:second:S")));
        QVERIFY(!text.contains(QStringLiteral("first")));
        // Fields piled up from both requests would hold the app id twice.
        QCOMPARE(m_records.first().fields.filter(QStringLiteral("FaceDetectAppId")).size(), 1);
        QTRY_COMPARE(m_service.heldCount(), 0);
        QCoreApplication::processEvents();
        // One result for each comparison; the first answer, released late, adds no third.
        QCOMPARE(finished.count(), 2);
    }

    // While a comparison's answer is on the gate's threads the wrapper may go (nothing reaches
    // it after, and the reply goes with it) or compare again (only the newer answer counts).
    void answerOnTheGate_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("wrapper gone") << false;
        QTest::newRow("compared again") << true;
    }

    void answerOnTheGate()
    {
        QFETCH(bool, again);
        answerWith(200, R"({"status":0,"msg":"ok","requestId":"q","data":{"confidence":1}})");
        HeldGate gate;
        // The count is shared by the whole process, so the test compares against its value at the
        // start.
        const int awaited = CAnswerReader::answersAwaited();
        auto wrapper = std::make_unique<KorvelFaceDetect>();
        wrapper->setCompareTimeout(15000);
        QSignalSpy finished(wrapper.get(), &KorvelFaceDetect::sign_KorvelFaceDetect_compareingroupFinish);
        // Reaches the wrapper through the pointer, so it must not be called after the reset()
        // below.
        const auto compare = [&wrapper](const QString& sn) {
            wrapper->KorvelFaceDetect_compareingroup(QStringLiteral("app-1"), KEY, sn, face(), QStringLiteral("group-1"));
        };
        compare(QStringLiteral("first"));
        // One more awaited answer shows that the reply has got as far as the gate. Going on
        // earlier would drop the wrapper while the request was still on the network.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        if (again) {
            compare(QStringLiteral("second"));
            // The second request must have reached the server before the gate opens, so that the
            // first answer is already outdated when it gets through.
            QTRY_COMPARE_WITH_TIMEOUT(m_service.requestCount(), 2, TestWait::bound(3000));
        } else {
            wrapper.reset();
            // Checked without waiting: the wrapper's destructor itself has to give up the awaited
            // answer.
            QCOMPARE(CAnswerReader::answersAwaited(), awaited);
        }
        gate.release();
        if (again)
            QVERIFY(finished.wait(TestWait::bound(2000)));
        QTRY_COMPARE(CAnswerReader::answersAwaited(), awaited);
        QCoreApplication::processEvents();
        // The spy keeps its list after the sender is gone, so it can be read in both rows.
        QCOMPARE(finished.count(), again ? 1 : 0);
        QCOMPARE(m_records.size(), again ? 1 : 0);
        if (again)
            QVERIFY(m_records.first().toText().contains(QStringLiteral("SN:second:S")));
    }
};

QTEST_MAIN(TestFaceCompare)
#include "tst_facecompare.moc"
