/*
 * Checks the four face-login calls, which are the password check, face update, person search and
 * thresholds, together with the signing and time helpers behind them. Most tests set answers at
 * the calls' paths, start a call, wait on a QSignalSpy, let late events settle and then compare
 * the signal's arguments, often joined with "|", with the row's text. Others watch memory, parse
 * counts or the object's lifetime while an answer is on its way. One double serves the whole class
 * and is begun and ended around each data row, and its answers must be set before a call starts.
 */
#include "AccountServiceDouble.h"
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "HostileJson.h"

#include "common/SettingsFile.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReader.h"
#include "http/HttpFaceDetect.h"
#include "records/ServiceJson.h"

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// Answers are set on the double by path, while CUrlConfig gives whole URLs.
QString pathOf(const QString& url)
{
    return QUrl(url).path();
}

// The expected signature, computed here with Qt directly so that faceSign() is not compared with
// itself. SHA-256 gives 32 bytes, hence 64 lower-case hex digits.
QString hmacHex(const QByteArray& text, const QByteArray& key)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex());
}

// A signal's arguments as texts, flags as "true" and "false".
QStringList joined(const QList<QVariant>& args)
{
    // Empty arguments stay as empty parts, so the number of arguments is checked too. A failed
    // thresholds call gives "false|0|0|||||": a flag, two numbers and five empty texts.
    QStringList texts;
    for (const QVariant& arg : args)
        texts << (arg.userType() == QMetaType::Bool ? (arg.toBool() ? "true" : "false") : arg.toString());
    return texts;
}

} // namespace

// The face-login requests against the service double.
class TestHttpFaceDetect : public QObject
{
    Q_OBJECT

    AccountServiceDouble m_double;

    // With no request, or more than one, an empty request comes back, so the caller's comparison
    // of the body fails instead of first() being read from an empty list.
    LoopbackRequest onlyRequest()
    {
        if (m_double.service.requestCount() != 1)
            return LoopbackRequest();
        return m_double.service.requests().first();
    }

    // Starts the call named by op and watches its result signal.
    static std::unique_ptr<QSignalSpy> startCall(HttpFaceDetect* face, const QString& op)
    {
        // In each branch the spy is made before the call, so a signal emitted during the call
        // itself is counted as well.
        std::unique_ptr<QSignalSpy> done;
        if (op == "check") {
            done.reset(new QSignalSpy(face, &HttpFaceDetect::signal_CheckPasswordFinish));
            face->checkPassword("u1", "p");
        } else if (op == "update") {
            done.reset(new QSignalSpy(face, &HttpFaceDetect::signal_updateRecpgnitionFinish));
            face->updateRecpgnition("u1", "rm", "p", "img", 1);
        } else if (op == "find") {
            done.reset(new QSignalSpy(face, &HttpFaceDetect::signal_findPersonFaceFinish));
            face->findPerson("u1");
        } else {
            // Any other op ends up here, and the tests name it "threshold". The -1 is the version
            // that goes into the form.
            done.reset(new QSignalSpy(face, &HttpFaceDetect::signal_aRFaceThresholdFinish));
            face->getARFaceThreshold(-1);
        }
        return done;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.setUp());
        // A spy records arguments by their meta-type, so the name qint64 is registered before the
        // first spy is made.
        qRegisterMetaType<qint64>("qint64");
    }
    void cleanupTestCase() { m_double.tearDown(); }
    void init() { m_double.beginTest(); }
    void cleanup() { m_double.endTest(); }

    void checkPassword_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("businessErrors");
        // The code may come as text or as number and is reported as text either way.
        QTest::newRow("right") << 200 << QByteArray("{\"code\":\"0\"}") << true << "0" << "";
        QTest::newRow("right, code as number") << 200 << QByteArray("{\"code\":0}") << true << "0" << "";
        // 10001 and 10002 each raise a business error besides the result signal; the code 7 below
        // is reported without one.
        QTest::newRow("10001 reported as such") << 200 << QByteArray("{\"code\":10001}") << false << "10001"
                                                << "pellow-login-20043";
        QTest::newRow("10002") << 200 << QByteArray("{\"code\":\"10002\"}") << false << "10002" << "pellow-login-20044";
        QTest::newRow("other code") << 200 << QByteArray("{\"code\":7}") << false << "7" << "";
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << false << "" << "";
        // The body says success, but the HTTP status decides: the call fails and no code is taken
        // from the body.
        QTest::newRow("server error") << 500 << QByteArray("{\"code\":0}") << false << "" << "";
    }

    void checkPassword()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, code);
        QFETCH(QString, businessErrors);
        m_double.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), status, body);
        HttpFaceDetect face;
        QSignalSpy done(&face, &HttpFaceDetect::signal_CheckPasswordFinish);
        // The password holds "+", "/" and "=". In a form a raw "+" reads as a space, so the body
        // check below expects enc%2B%2F%3D.
        face.checkPassword(QStringLiteral("u1"), QStringLiteral("enc+/="));
        QVERIFY(done.wait(TestWait::scaled(15000)));
        // The wait ends at the first report. Counting after the settling lets a second, late one
        // show up.
        AccountServiceDouble::settle();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        QCOMPARE(done.first().at(1).toString(), code);
        QCOMPARE(m_double.businessErrorCodes().join(','), businessErrors);

        const LoopbackRequest sent = onlyRequest();
        QCOMPARE(sent.body, QByteArray("user=u1&password=enc%2B%2F%3D"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(sent.header("cookie").contains("IMTGC=tgc-1"));
    }

    // An expired login is the password check's one report.
    void checkPasswordExpiredLogin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loginFlag");
        // The login can be reported as expired in two ways: by status 480, or by a header on an
        // ordinary 200 answer.
        QTest::newRow("480") << 480 << false;
        QTest::newRow("login flag") << 200 << true;
    }

    void checkPasswordExpiredLogin()
    {
        QFETCH(int, status);
        QFETCH(bool, loginFlag);
        AccountServiceDouble::Headers headers;
        if (loginFlag)
            headers << qMakePair(QByteArray("impassport.login.flag"), QByteArray("true"));
        // The body reads as a right password in both rows, so a check that missed the expired
        // login would report a success.
        m_double.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), status, "{\"code\":0}", headers);
        HttpFaceDetect face;
        QSignalSpy done(&face, &HttpFaceDetect::signal_CheckPasswordFinish);
        QSignalSpy overdue(&face, &HttpFaceDetect::signal_UserOverdue);
        face.checkPassword(QStringLiteral("u1"), QStringLiteral("p"));
        QVERIFY(overdue.wait(TestWait::scaled(15000)));
        AccountServiceDouble::settle();
        QCOMPARE(overdue.count(), 1);
        QCOMPARE(done.count(), 0);
    }

    // A time-out is the one report of its call, for each kind of call.
    void timeOutReportsOnce_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("result");
        // Each kind of call marks a time-out in its own way: the code 10003, the message
        // "netLinkTimeout", or "timeout". The thresholds have no mark and look like any failed
        // answer without a code.
        QTest::newRow("password check") << "check" << "false|10003";
        QTest::newRow("face update") << "update" << "false|1000|netLinkTimeout";
        QTest::newRow("person search") << "find" << "false|1000|timeout|";
        QTest::newRow("thresholds") << "threshold" << "false|0|0|||||";
    }

    void timeOutReportsOnce()
    {
        QFETCH(QString, op);
        QFETCH(QString, result);
        // Status 0 holds the answer back. The paths of the four calls are all set, so one loop
        // serves every row.
        for (const QString& url : {CUrlConfig::verifyPasswordUrl(), CUrlConfig::updateRecognitionUrl(),
                                   CUrlConfig::findpersonUrl(), CUrlConfig::getFaceDetectConfigUrl()})
            m_double.answerAt(pathOf(url), 0, "{\"code\":0}");
        // A failed thresholds call releases its object. The QPointer then turns null, and the
        // delete at the end does nothing instead of freeing the object twice.
        QPointer<HttpFaceDetect> face = new HttpFaceDetect;
        face->setTimeout(kHeldAnswerTimeoutMs);
        const std::unique_ptr<QSignalSpy> done = startCall(face, op);
        QVERIFY(done->wait(TestWait::scaled(15000)));
        // The answer is let go after the time-out was reported. It must not lead to a second
        // report, which the count below would show.
        m_double.service.releaseHeld();
        QTRY_COMPARE(m_double.service.heldCount(), 0);
        AccountServiceDouble::settle();
        QCOMPARE(done->count(), 1);
        QStringList args = joined(done->first());
        // The last argument of the update signal is not a fixed number: it must not be negative,
        // and it is taken off before the comparison.
        if (op == "update") {
            QVERIFY(args.takeLast().toInt() >= 0);
        }
        QCOMPARE(args.join('|'), result);
        delete face.data();
    }

    // Answers past the transport's bounds fail on the calls that do not go through it, and
    // a compressed one never swells past the answer limit in memory.
    void outsizedAnswersFail_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("drip");
        QTest::addColumn<QString>("result");
        // The two kinds of answer fail differently: the bomb as an unreadable answer with an empty
        // message, the drip as a time-out in the call's usual form.
        QTest::newRow("face update, gzip bomb") << "update" << false << "false|1000|";
        QTest::newRow("face update, slow drip") << "update" << true << "false|1000|netLinkTimeout";
        QTest::newRow("person search, gzip bomb") << "find" << false << "false|1000||";
        QTest::newRow("person search, slow drip") << "find" << true << "false|1000|timeout|";
        QTest::newRow("thresholds, gzip bomb") << "threshold" << false << "false|0|0|||||";
        QTest::newRow("thresholds, slow drip") << "threshold" << true << "false|0|0|||||";
    }

    void outsizedAnswersFail()
    {
        QFETCH(QString, op);
        QFETCH(bool, drip);
        QFETCH(QString, result);
        // Holds the members that the three calls take for a success: code and msg for the update,
        // status for the search, code and parameter for the thresholds. A reader that settled for
        // the beginning would therefore report success.
        const QByteArray head = "{\"code\":0,\"status\":0,\"msg\":\"ok\",\"parameter\":\"0.8\"}";
        ServiceDouble::Answer answer(200, drip ? dripBody(head) : gzipBomb(head));
        // Not a type the server compresses itself.
        answer.contentType = "application/octet-stream";
        // The drip sends its pieces with pauses, so data keeps arriving while the time-out runs;
        // it must end the call all the same.
        if (drip)
            answer.pieceDelayMs = kDripPauseMs;
        else
            answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        for (const QString& url : {CUrlConfig::updateRecognitionUrl(), CUrlConfig::findpersonUrl(),
                                   CUrlConfig::getFaceDetectConfigUrl()})
            m_double.answerAt(pathOf(url), answer);
        QPointer<HttpFaceDetect> face = new HttpFaceDetect;
        // The bomb gets a long time-out so that its size ends the call and not the clock. The wait
        // below is longer still.
        face->setTimeout(drip ? kHeldAnswerTimeoutMs : 15000);
        // Measured from just before the call until its signal, so building the answer is not
        // counted.
        const PeakMemory memory;
        const std::unique_ptr<QSignalSpy> done = startCall(face, op);
        QVERIFY(done->wait(TestWait::scaled(20000)));
        const qint64 growth = memory.growth();
        AccountServiceDouble::settle();
        QCOMPARE(done->count(), 1);
        QStringList args = joined(done->first());
        if (op == "update")
            args.removeLast();
        QCOMPARE(args.join('|'), result);
        QVERIFY2(growth < kBoundedAnswerPeak, qPrintable(QString::number(growth)));
        delete face.data();
    }

    // The calls that do not go through a session hand their answers to the answer gate, which
    // parses them off the GUI thread: 200,000 elements are read there, 5,000 levels of nesting
    // fail as an unreadable answer. The thresholds' own answer limit refuses the long one
    // before any parse.
    void directAnswersParsedOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("parses");
        // The last column is the least number of parses off the GUI thread. An answer nested too
        // deeply counts as one, since the parse is tried before it fails.
        QTest::newRow("face update, 200,000 elements") << "update" << false << "true|0|ok" << 1;
        QTest::newRow("face update, 5,000 deep") << "update" << true << "false|1000|" << 1;
        QTest::newRow("person search, 200,000 elements") << "find" << false << "true|0|ok|r1" << 1;
        QTest::newRow("person search, 5,000 deep") << "find" << true << "false|1000||" << 1;
        QTest::newRow("thresholds, 200,000 elements") << "threshold" << false << "false|0|0|||||" << 0;
        QTest::newRow("thresholds, 5,000 deep") << "threshold" << true << "false|0|0|||||" << 1;
    }

    void directAnswersParsedOffTheGuiThread()
    {
        QFETCH(QString, op);
        QFETCH(bool, deep);
        QFETCH(QString, result);
        QFETCH(int, parses);
        const QByteArray list = deep ? deepNesting(5000) : distinctElements(200000);
        // One body serves the three calls, with code, status, msg and requestId in it. The list is
        // ballast that none of the expected results shows.
        const QByteArray body = "{\"code\":0,\"status\":0,\"msg\":\"ok\",\"requestId\":\"r1\",\"list\":" + list + '}';
        for (const QString& url : {CUrlConfig::updateRecognitionUrl(), CUrlConfig::findpersonUrl(),
                                   CUrlConfig::getFaceDetectConfigUrl()})
            m_double.answerAt(pathOf(url), 200, body);
        QPointer<HttpFaceDetect> face = new HttpFaceDetect;
        // The counters go on across rows, so they are read before the call and compared as
        // differences.
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        const std::unique_ptr<QSignalSpy> done = startCall(face, op);
        QVERIFY(done->wait(TestWait::bound(20000)));
        AccountServiceDouble::settle();
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        // The double compresses the long answer: it is inflated off the GUI thread too.
        QCOMPARE(CAnswerBuffer::inflateCounts().onGuiThread, inflated.onGuiThread);
        // Inflating is demanded for the long answers that are parsed. The thresholds' long answer
        // is refused by its size, and the deep rows are not checked for it.
        if (parses > 0 && !deep)
            QVERIFY(CAnswerBuffer::inflateCounts().offGuiThread > inflated.offGuiThread);
        QCOMPARE(done->count(), 1);
        QStringList args = joined(done->first());
        if (op == "update")
            args.removeLast();
        QCOMPARE(args.join('|'), result);
        // On the GUI thread the count must not move at all: a single parse there would block the
        // window for as long as the answer is read.
        QCOMPARE(after.onGuiThread, before.onGuiThread);
        // At least: the gate's threads may still count a parse of an earlier row's answer.
        QVERIFY(after.offGuiThread - before.offGuiThread >= parses);
        delete face.data();
    }

    // While a direct call's answer is on the gate's threads the object may go (nothing reaches
    // it after, and the reply goes with it) or the same call may start again (only the newer
    // answer is reported).
    void answerOnTheGate_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("again");
        // Three calls with two endings each make six rows.
        for (const char* op : {"update", "find", "threshold"}) {
            QTest::addRow("%s, object gone", op) << op << false;
            QTest::addRow("%s, called again", op) << op << true;
        }
    }

    void answerOnTheGate()
    {
        QFETCH(QString, op);
        QFETCH(bool, again);
        for (const QString& url : {CUrlConfig::updateRecognitionUrl(), CUrlConfig::findpersonUrl(),
                                   CUrlConfig::getFaceDetectConfigUrl()})
            m_double.answerAt(pathOf(url), 200, "{\"code\":0,\"status\":0,\"msg\":\"ok\",\"parameter\":\"0.8\"}");
        // While held, the gate lets no answer through, so the test can act between an answer's
        // arrival and its report.
        HeldGate gate;
        const int awaited = CAnswerReader::answersAwaited();
        QPointer<HttpFaceDetect> face = new HttpFaceDetect;
        // A failed check returns early, and this still frees the object. It runs before the gate
        // is destroyed, since locals go in reverse order; if the object is gone already, the
        // pointer is null and nothing happens.
        const auto leave = qScopeGuard([&face] { delete face.data(); });
        std::unique_ptr<QSignalSpy> done = startCall(face, op);
        // One more answer awaited than before means that the reply has reached the gate, not
        // merely that the request was sent.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        if (again) {
            // The new spy replaces the old one while both answers are still held. It would record
            // either of them, so a count of 1 below proves that the older answer was dropped.
            done = startCall(face, op);
            QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 2, TestWait::bound(3000));
        } else {
            // The count must fall at once, while the gate is still held: the deleted object takes
            // its awaited answer with it.
            delete face.data();
            QCOMPARE(CAnswerReader::answersAwaited(), awaited);
        }
        gate.release();
        // With the object gone no signal can come, and a wait would just run out.
        if (again)
            QVERIFY(done->wait(TestWait::bound(1000)));
        AccountServiceDouble::settle();
        QCOMPARE(done->count(), again ? 1 : 0);
        QTRY_COMPARE(CAnswerReader::answersAwaited(), awaited);
    }

    void updateRecognition_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The flag says that the answer was readable, not that the face was accepted: the service
        // code 17 below is reported with true as well.
        QTest::newRow("enrolled") << 200 << QByteArray("{\"code\":\"0\",\"msg\":\"ok\"}") << true << 0 << "ok";
        QTest::newRow("service code") << 200 << QByteArray("{\"code\":17,\"msg\":\"no face\"}") << true << 17
                                      << "no face";
        // 1000 stands for an answer without a usable code. From here on each row gives it with an
        // empty message, even where the body has "ok" as its msg.
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << false << 1000 << "";
        QTest::newRow("empty body") << 200 << QByteArray() << false << 1000 << "";
        QTest::newRow("no code") << 200 << QByteArray("{\"msg\":\"ok\"}") << false << 1000 << "";
        QTest::newRow("empty object") << 200 << QByteArray("{}") << false << 1000 << "";
        QTest::newRow("code not a number") << 200 << QByteArray("{\"code\":\"x\"}") << false << 1000 << "";
        // A code must be a whole number; 0.5 must not be cut down to the success code 0.
        QTest::newRow("code not whole") << 200 << QByteArray("{\"code\":0.5}") << false << 1000 << "";
        QTest::newRow("server error") << 500 << QByteArray("{\"code\":0}") << false << 1000 << "";
    }

    void updateRecognition()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(QString, message);
        m_double.answerAt(pathOf(CUrlConfig::updateRecognitionUrl()), status, body);
        HttpFaceDetect face;
        QSignalSpy done(&face, &HttpFaceDetect::signal_updateRecpgnitionFinish);
        // The image text holds "/", "+" and "=", which must arrive escaped as %2F9j%2F4A%2B%3D%3D
        // or the form would change it.
        face.updateRecpgnition(QStringLiteral("u1"), QStringLiteral("rm-1"), QStringLiteral("enc+"),
                               QStringLiteral("/9j/4A+=="), 2);
        QVERIFY(done.wait(TestWait::scaled(15000)));
        AccountServiceDouble::settle();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        QCOMPARE(done.first().at(1).toInt(), code);
        QCOMPARE(done.first().at(2).toString(), message);
        QVERIFY(done.first().at(3).toInt() >= 0);

        const LoopbackRequest sent = onlyRequest();
        QCOMPARE(sent.body, "userId=u1&encryptPassword=enc%2B&regFileData=%2F9j%2F4A%2B%3D%3D&type=2&groupId="
                                + QUrl::toPercentEncoding(CommonFun::getFaceGroupId()));
        // The second argument travels as a cookie and not in the form.
        QVERIFY(sent.header("cookie").contains("im_ids_r_me=rm-1"));
    }

    void updateSkippedWithoutPasswordOrImage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("image");
        // Without a password or an image the call returns silently: no request and no signal, so a
        // caller must not wait for a result.
        QTest::newRow("no image") << "enc" << "";
        QTest::newRow("no password") << "" << "img";
    }

    void updateSkippedWithoutPasswordOrImage()
    {
        QFETCH(QString, password);
        QFETCH(QString, image);
        HttpFaceDetect face;
        QSignalSpy done(&face, &HttpFaceDetect::signal_updateRecpgnitionFinish);
        face.updateRecpgnition(QStringLiteral("u1"), QStringLiteral("rm"), password, image, 1);
        AccountServiceDouble::settle();
        QCOMPARE(done.count(), 0);
        QCOMPARE(m_double.service.requestCount(), 0);
    }

    // A failed answer releases the object after its signal; a success leaves it alive.
    void thresholds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("alive");
        // Scores may come as text or as number, such as "0.8" and 0.5, and are all reported as
        // text.
        QTest::newRow("success") << 200
            << QByteArray("{\"code\":0,\"version\":12,\"parameter\":\"0.8\",\"clarityScore\":0.5,\"angleScore\":\"30\","
                          "\"brightScore\":\"60\",\"minConfidenceValue\":\"0.9\"}")
            << "true|0|12|0.8|0.5|30|60|0.9" << true;
        QTest::newRow("no code") << 200 << QByteArray("{}") << "false|0|0|||||" << false;
        // The service's code is passed on, but the version 12 is dropped and reported as 0.
        QTest::newRow("service code") << 200 << QByteArray("{\"code\":3,\"version\":12}") << "false|3|0|||||" << false;
        QTest::newRow("code as text") << 200 << QByteArray("{\"code\":\"x\"}") << "false|0|0|||||" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << "false|0|0|||||" << false;
        QTest::newRow("server error") << 500 << QByteArray("{\"code\":0}") << "false|0|0|||||" << false;
        // What is stored is read at every login: only short numbers are taken.
        const QByteArray bound(SettingsFile::MAX_NUMBER_CHARS, '7');
        // A minus sign or a leading point counts towards the length, so bound.mid(1) gives up one
        // digit for it. The empty angle score is accepted and stays empty.
        QTest::newRow("numbers at the length bound")
            << 200 << QByteArray("{\"code\":0,\"version\":1,\"parameter\":\"" + bound + "\",\"clarityScore\":\"-" + bound.mid(1)
                                 + "\",\"angleScore\":\"\",\"brightScore\":\"6\",\"minConfidenceValue\":\"." + bound.mid(1) + "\"}")
            << QString::fromLatin1("true|0|1|" + bound + "|-" + bound.mid(1) + "||6|." + bound.mid(1)) << true;
        // One value that is too long fails the whole answer.
        QTest::newRow("a threshold one past the bound")
            << 200 << QByteArray("{\"code\":0,\"parameter\":\"" + bound + "7\"}") << "false|0|0|||||" << false;
        // The form with an exponent is not taken as a number, and the good parameter 0.8 falls
        // with it.
        QTest::newRow("a score that is no number")
            << 200 << QByteArray("{\"code\":0,\"parameter\":\"0.8\",\"angleScore\":\"1e5\"}") << "false|0|0|||||" << false;
        QTest::newRow("a 30 MB threshold")
            << 200 << QByteArray("{\"code\":0,\"parameter\":\"" + QByteArray(30 * 1024 * 1024, '9') + "\"}")
            << "false|0|0|||||" << false;
    }

    void thresholds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(bool, alive);
        m_double.answerAt(pathOf(CUrlConfig::getFaceDetectConfigUrl()), status, body);
        QPointer<HttpFaceDetect> face = new HttpFaceDetect;
        QSignalSpy done(face.data(), &HttpFaceDetect::signal_aRFaceThresholdFinish);
        face->getARFaceThreshold(-1);
        QVERIFY(done.wait(TestWait::scaled(15000)));
        AccountServiceDouble::settle();
        QCOMPARE(done.count(), 1);
        QCOMPARE(joined(done.first()).join('|'), result);
        // The object must be gone after a failure and still there after a success, so a caller may
        // go on using it in the second case alone.
        QCOMPARE(!face.isNull(), alive);
        // Frees the object that a success left alive; after a failure the pointer is null and this
        // does nothing.
        delete face.data();
        QCOMPARE(onlyRequest().body, QByteArray("version=-1&dcType=pc"));
    }

    void findPerson_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        // The search reads "status" where the other calls read "code".
        QTest::newRow("enrolled") << 200 << QByteArray("{\"status\":0,\"msg\":\"ok\",\"requestId\":\"r-1\"}")
                                  << "true|0|ok|r-1";
        // 28 is an answer and not a failure: the flag is true and the number tells that the person
        // is not enrolled.
        QTest::newRow("not enrolled") << 200 << QByteArray("{\"status\":28,\"msg\":\"none\"}") << "true|28|none|";
        // Without a usable status the message "m" is dropped as well.
        QTest::newRow("no status") << 200 << QByteArray("{\"msg\":\"m\"}") << "false|1000||";
        QTest::newRow("empty object") << 200 << QByteArray("{}") << "false|1000||";
        QTest::newRow("status not a number") << 200 << QByteArray("{\"status\":\"x\"}") << "false|1000||";
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << "false|1000||";
        QTest::newRow("empty body") << 200 << QByteArray() << "false|1000||";
        QTest::newRow("server error") << 503 << QByteArray("{\"status\":0}") << "false|1000||";
    }

    void findPerson()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        m_double.answerAt(pathOf(CUrlConfig::findpersonUrl()), status, body);
        HttpFaceDetect face;
        QSignalSpy done(&face, &HttpFaceDetect::signal_findPersonFaceFinish);
        face.findPerson(QStringLiteral("u-7"));
        QVERIFY(done.wait(TestWait::scaled(15000)));
        AccountServiceDouble::settle();
        QCOMPARE(done.count(), 1);
        QCOMPARE(joined(done.first()).join('|'), result);

        // The signed document: sorted, indented members, the secret only as the HMAC key.
        const LoopbackRequest sent = onlyRequest();
        QCOMPARE(sent.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QVERIFY(sent.body.startsWith("{\n   \"appId\" : "));
        QVERIFY(sent.body.endsWith("}\n"));
        // The secret may shape the signature but must not appear in what is sent.
        QVERIFY(!sent.body.contains(CommonFun::getFaceAppSecret().toUtf8()));
        Json::Value document;
        QVERIFY(Json::Reader().parse(sent.body.toStdString(), document));
        QCOMPARE(QString::fromStdString(document["appId"].asString()), CommonFun::getFaceAppId());
        QCOMPARE(QString::fromStdString(document["findPerson"]["ctfno"].asString()), QStringLiteral("u-7"));
        QCOMPARE(QString::fromStdString(document["findPerson"]["groupId"].asString()), CommonFun::getFaceGroupId());
        const Json::Value& sign = document["sign"];
        // The timestamp is a JSON number in the document but is signed as its decimal text.
        QVERIFY(sign["timestamp"].isIntegral());
        const QString nonce = QString::fromStdString(sign["nonce"].asString());
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(nonce).hasMatch());
        // Timestamp and nonce differ from call to call, so the signature is worked out again from
        // the values that were sent.
        QCOMPARE(QString::fromStdString(sign["sign"].asString()),
                 HttpFaceDetect::faceSign(CommonFun::getFaceAppId(), CommonFun::getFaceAppSecret(),
                                          QString::number(sign["timestamp"].asInt64()), nonce));
    }

    // The signed text is the three parts in ascending order, joined without separator.
    void faceSign_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<QByteArray>("signedText");
        // Characters are compared by their code: digits come before letters, and "abc" before
        // "app" because b comes before p.
        QTest::newRow("timestamp first") << "app" << "1700000000" << "abc" << QByteArray("1700000000abcapp");
        // A nonce is hexadecimal and may start with a digit, so its place is not fixed: "0f" sorts
        // before "1700000000", where "abc" came after it.
        QTest::newRow("nonce with a leading digit") << "app" << "1700000000" << "0f" << QByteArray("0f1700000000app");
        // "A" has a lower code than "a", so an order that ignored case would give 1700000000abcApp
        // and a different signature.
        QTest::newRow("upper case before lower case") << "App" << "1700000000" << "abc"
                                                      << QByteArray("1700000000Appabc");
    }

    void faceSign()
    {
        QFETCH(QString, appId);
        QFETCH(QString, timestamp);
        QFETCH(QString, nonce);
        QFETCH(QByteArray, signedText);
        const QString signature = HttpFaceDetect::faceSign(appId, QStringLiteral("test-key"), timestamp, nonce);
        QCOMPARE(signature, hmacHex(signedText, "test-key"));
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(signature).hasMatch());
    }

    void makeFaceSign()
    {
        // A known HMAC-SHA256 value, computed outside Qt.
        QCOMPARE(HttpFaceDetect::faceSign("app", "key", "1700000000", "abc"),
                 QStringLiteral("36442198ae9eafdc2a306c36712cf5ea322a34b7237db6d407e86a004254a654"));
        // The clock may move on to the next second during the call, so the timestamp is checked
        // against the times before and after it.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        int timestamp = 0;
        QString nonce;
        const QString signature = HttpFaceDetect::makeFaceSign("app", "test-key", timestamp, nonce);
        QVERIFY(timestamp >= before && timestamp <= QDateTime::currentSecsSinceEpoch());
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(nonce).hasMatch());
        QCOMPARE(signature, HttpFaceDetect::faceSign("app", "test-key", QString::number(timestamp), nonce));
        int second = 0;
        QString otherNonce;
        // The second call most likely falls into the same second, so the nonce has to make the two
        // signatures differ.
        HttpFaceDetect::makeFaceSign("app", "test-key", second, otherNonce);
        QVERIFY(otherNonce != nonce);
    }

    void elapsedMs_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<int>("elapsed");
        QTest::newRow("same day") << QTime(10, 0, 0, 0) << QTime(10, 0, 1, 250) << 1250;
        // The plain difference is negative, 250 - 86,399,500 = -86,399,250 ms; adding a day of
        // 86,400,000 ms gives 750.
        QTest::newRow("across midnight") << QTime(23, 59, 59, 500) << QTime(0, 0, 0, 250) << 750;
        // An invalid start time counts as nothing elapsed.
        QTest::newRow("no start") << QTime() << QTime(1, 0) << 0;
    }

    void elapsedMs()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(int, elapsed);
        QCOMPARE(HttpFaceDetect::elapsedMs(start, end), elapsed);
    }

    // Calls of different kinds on one object each get their own answer.
    void callsInParallel()
    {
        // Each answer has its own mark, "u", "f" or "0.7", so an answer handed to the wrong call
        // would show.
        m_double.answerAt(pathOf(CUrlConfig::updateRecognitionUrl()), 200, "{\"code\":0,\"msg\":\"u\"}");
        m_double.answerAt(pathOf(CUrlConfig::findpersonUrl()), 200, "{\"status\":0,\"msg\":\"f\"}");
        // Has to be a success: a failed thresholds answer releases the object, and here it lives
        // on the stack.
        m_double.answerAt(pathOf(CUrlConfig::getFaceDetectConfigUrl()), 200, "{\"code\":0,\"parameter\":\"0.7\"}");
        m_double.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), 200, "{\"code\":0}");
        HttpFaceDetect face;
        QSignalSpy update(&face, &HttpFaceDetect::signal_updateRecpgnitionFinish);
        QSignalSpy find(&face, &HttpFaceDetect::signal_findPersonFaceFinish);
        QSignalSpy threshold(&face, &HttpFaceDetect::signal_aRFaceThresholdFinish);
        QSignalSpy check(&face, &HttpFaceDetect::signal_CheckPasswordFinish);
        // The four calls start without waiting for one another, so their replies are open on the
        // object at the same time.
        face.updateRecpgnition("u1", "rm", "p", "img", 1);
        face.findPerson("u1");
        face.getARFaceThreshold(3);
        face.checkPassword("u1", "p");
        // Waits until each call has reported at least once; the exact counts are checked after
        // settling, when a doubled report would show.
        QTRY_VERIFY_WITH_TIMEOUT(update.count() && find.count() && threshold.count() && check.count(), TestWait::scaled(15000));
        AccountServiceDouble::settle();
        QCOMPARE(update.count(), 1);
        QCOMPARE(update.first().at(2).toString(), QStringLiteral("u"));
        QCOMPARE(find.count(), 1);
        QCOMPARE(find.first().at(2).toString(), QStringLiteral("f"));
        QCOMPARE(threshold.count(), 1);
        QCOMPARE(threshold.first().at(3).toString(), QStringLiteral("0.7"));
        QCOMPARE(check.count(), 1);
        QVERIFY(check.first().at(0).toBool());
    }
};

QTEST_MAIN(TestHttpFaceDetect)
#include "tst_httpfacedetect.moc"
