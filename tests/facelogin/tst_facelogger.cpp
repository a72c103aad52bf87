/*
 * Checks the texts and form bodies built from a FaceLogRecord, then lets real FaceDetectLogger
 * objects post them over https to a loopback server that an allurl.ini override puts in place of
 * the normal host. One route answers all posts and is steered through m_status and m_bomb, which
 * are changed and read under m_mutex. A posting test sets these, clears the recorded requests,
 * submits, and watches through a QPointer for the logger's end. URL overrides and the default TLS
 * configuration are process-wide, so they are set before the first test and put back after the
 * last.
 */
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "LoopbackServer.h"
#include "TempHome.h"
#include "TestWait.h"

#include "constants/CUrlConfig.h"
#include "facelogin/FaceDetectLogger.h"
#include "http/CAnswerReader.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QString SUBMIT = QStringLiteral("/center/client/log/submitLogAnonymous.do");

} // namespace

// Face and login log records: their texts and form bodies, and the logger's life against
// an https loopback log endpoint.
class TestFaceLogger : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_dir;
    LoopbackServer m_service{LoopbackServer::Https};
    QSslConfiguration m_systemTls;
    // Guards m_status and m_bomb: the route holds it while it builds a reply, the tests while they
    // change either.
    QMutex m_mutex;
    // Keeps the last value written, so a posting test sets its own before it submits; the final
    // submitAndGo row leaves 0 behind.
    int m_status = 200; // 0 holds the answer back
    bool m_bomb = false; // answers with a gzip bomb

public:
    // The log route reads the status and the mutex, declared after the server.
    ~TestFaceLogger() override { m_service.stop(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        m_service.route("POST", SUBMIT, [this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            reply.hold = m_status == 0;
            // Zero is a mark for the route and not a status to send, so a held reply is still
            // given 200.
            reply.status = m_status == 0 ? 200 : m_status;
            reply.body = "{\"code\":0}";
            if (m_bomb) {
                // Built at the first bombed answer and reused, which works because the plain body
                // packed into it is the same for each request.
                static const QByteArray bomb = gzipBomb(reply.body);
                reply.body = bomb;
                reply.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
                reply.contentType = "application/octet-stream";
            }
        });
        // The override file below needs the server's port, so the server starts first.
        QVERIFY(m_service.start());
        QFile ini(m_dir.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[hosts]\nim-center=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        // Closing flushes the buffered text, which has to be on disk before the overrides are read
        // from the directory.
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_dir.path());
        QCOMPARE(CUrlConfig::submitLogAnonymousUrl(), m_service.url(SUBMIT).toString());
        m_systemTls = QSslConfiguration::defaultConfiguration();
        // Requests that bring no TLS configuration of their own take this default, so the logger
        // needs no setting made just for tests. The previous default has to be saved before this
        // line.
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
    }

    void cleanupTestCase()
    {
        // A submitAndGo row that fails a check returns before its own release, so held answers are
        // let go here too.
        m_service.releaseHeld();
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
    }

    void resultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << QStringLiteral("没有发现人脸");
        QTest::newRow("5 unknown") << 5 << QStringLiteral("未知错误");
        QTest::newRow("23") << 23 << QStringLiteral("从对象存储获取inputstream失败");
        QTest::newRow("24 same as 23") << 24 << QStringLiteral("从对象存储获取inputstream失败");
        QTest::newRow("1003") << 1003 << QStringLiteral("人脸比对相似度低于0.6");
    }

    void resultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        const FaceLogRecord record(QStringLiteral("u1"), 1, code, 0, 0, QString());
        QCOMPARE(record.errorMsg(), text);
        QVERIFY(FaceDetectLogger::faceLogContent(record).contains(QStringLiteral("\"errorMsg\" : \"")));
        // Pins the size of the table; adding or removing a text means changing this number as
        // well.
        QCOMPARE(record.resultTexts.size(), 43);
    }

    void contents()
    {
        // Different values show where each argument lands: 4 is the node, 2 the result code, 120
        // the time cost, 6 the submit type and "ok" the result.
        const FaceLogRecord record(QStringLiteral("u1"), 4, 2, 120, 6, QStringLiteral("ok"));
        // The whole text is compared, so the writer's layout counts too: members in alphabetical
        // order, three-space indents and a final newline.
        QCOMPARE(FaceDetectLogger::faceTimeCostContent(record),
                 QStringLiteral("{\n   \"clientType\" : \"PC\",\n   \"node\" : 4,\n   \"timeCost\" : 120,\n"
                                "   \"userId\" : \"u1\"\n}\n"));
        QCOMPARE(FaceDetectLogger::loginTimeCostContent(record),
                 QStringLiteral("{\n   \"clientType\" : \"PC\",\n   \"itpName\" : \"vembro\",\n   \"node\" : 4,\n"
                                "   \"timeCost\" : 120,\n   \"userId\" : \"u1\"\n}\n"));
        // Only the start of the engineType and mac members is checked and their values are left
        // open, so this content is searched piece by piece.
        const QString login = FaceDetectLogger::loginLogContent(record);
        for (const QString& member : {QStringLiteral("\"clientType\" : \"PC\""),
                                      QStringLiteral("\"clientVersion\" : \"1.1.1\""),
                                      QStringLiteral("\"itpName\" : \"vembro\""), QStringLiteral("\"submitType\" : 6"),
                                      QStringLiteral("\"result\" : \"ok\""), QStringLiteral("\"engineType\" : \""),
                                      QStringLiteral("\"mac\" : \"")})
            QVERIFY2(login.contains(member), qPrintable(member));
        QVERIFY(!login.contains(QStringLiteral("timeCost")));
    }

    // Each kind posts "type=<n>&content=<percent-encoded JSON>" and the logger then goes,
    // whatever the answer, or after its time-out.
    void submitAndGo_data()
    {
        // The kind selects the submit method in the switch below, and type is the number that must
        // then appear in the form. Status 0 makes the route hold its answer, so that only the
        // time-out can end the logger.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("face log, 200") << 0 << 1 << 200;
        QTest::newRow("face time cost, 500") << 1 << 3 << 500;
        QTest::newRow("login log, 200") << 2 << 7 << 200;
        QTest::newRow("login time cost, time-out") << 3 << 9 << 0;
    }

    void submitAndGo()
    {
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(int, status);
        {
            // The lock ends with this block. Kept through the waits below, it would block the
            // route, which needs the same mutex to answer.
            QMutexLocker lock(&m_mutex);
            m_status = status;
        }
        m_service.clearRequests();
        const FaceLogRecord record(QStringLiteral("用户1"), 3, 23, 88, 1, QStringLiteral("ok"));
        QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
        // The answered rows get 15 s, less than the 20 s waited below, so even a logger that ran
        // into its time-out would be gone before the test gives up.
        logger->setTimeout(status == 0 ? kHeldAnswerTimeoutMs : 15000);
        QString content;
        switch (kind) {
        case 0: logger->submitFaceLog(record); content = FaceDetectLogger::faceLogContent(record); break;
        case 1: logger->submitFaceTimeCostLog(record); content = FaceDetectLogger::faceTimeCostContent(record); break;
        case 2: logger->submitLoginLog(record); content = FaceDetectLogger::loginLogContent(record); break;
        default:
            logger->submitLoginTimeCostLog(record);
            content = FaceDetectLogger::loginTimeCostContent(record);
        }
        QTRY_VERIFY_WITH_TIMEOUT(logger.isNull(), 20000);
        // In the time-out row the logger goes without an answer, so its end does not prove that
        // the request has been recorded yet; the count is therefore waited for.
        QTRY_COMPARE(m_service.requestCount(), 1);
        const LoopbackRequest request = m_service.requests().first();
        // For the face time cost the body starts "type=3&content=%7B%0A%20%20%20%22clientType":
        // braces, line breaks, spaces and quotes all become percent codes.
        const QByteArray expected = "type=" + QByteArray::number(type) + "&content=" + QUrl::toPercentEncoding(content);
        QCOMPARE(request.body, expected);
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        m_service.releaseHeld();
    }

    // The log holds an answer's start and its size, however long the answer.
    void loggedAnswerIsCut()
    {
        QCOMPARE(FaceDetectLogger::loggedAnswer(R"({"code":0})"), QStringLiteral(R"({"code":0})"));
        QCOMPARE(FaceDetectLogger::loggedAnswer(QByteArray(64 * 1024, 'a')),
                 QString(FaceDetectLogger::LOGGED_ANSWER_CHARS, QLatin1Char('a')) + QStringLiteral("... (65536 bytes)"));
    }

    // A gzip bomb for an answer is read only up to the logger's small limit: the logger
    // goes as usual and memory stays bounded.
    void bombedAnswerIsBounded()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_status = 200;
            m_bomb = true;
        }
        m_service.clearRequests();
        const FaceLogRecord record(QStringLiteral("用户1"), 3, 23, 88, 1, QStringLiteral("ok"));
        QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
        logger->setTimeout(15000);
        const PeakMemory peak;
        logger->submitFaceLog(record);
        QTRY_VERIFY_WITH_TIMEOUT(logger.isNull(), 20000);
        const qint64 grown = peak.growth();
        {
            QMutexLocker lock(&m_mutex);
            // Cleared before the checks, because a failed check returns at once and would leave
            // the bomb on for later tests.
            m_bomb = false;
        }
        QCOMPARE(m_service.requestCount(), 1);
        if (grown >= 0)
            QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
    }

    // The logger may go while an answer of its is on the gate's threads: nothing reaches it
    // after, and the reply goes with it.
    void goneWhileAnswerIsRead()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_status = 200;
        }
        m_service.clearRequests();
        // Taken before the submit, so that the answer cannot be read to its end before the logger
        // is deleted.
        HeldGate gate;
        // The count belongs to the whole process, so the checks compare with this starting value
        // and not with zero.
        const int awaited = CAnswerReader::answersAwaited();
        QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
        // Covers a check that returns early. After the delete below the QPointer is null, and
        // deleting null does nothing.
        const auto leave = qScopeGuard([&logger] { delete logger.data(); });
        logger->setTimeout(15000);
        logger->submitLoginLog(FaceLogRecord(QStringLiteral("u"), 3, 23, 88, 1, QStringLiteral("ok")));
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        delete logger.data();
        // Checked before the gate opens: deleting the logger must by itself give up the awaited
        // answer.
        QCOMPARE(CAnswerReader::answersAwaited(), awaited);
        gate.release();
        QCOMPARE(m_service.requestCount(), 1);
    }
};

QTEST_MAIN(TestFaceLogger)
#include "tst_facelogger.moc"
