#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/MetaTypeRegister.h"
#include "http/HttpAtMe.h"
#include "http/HttpConernOperation.h"
#include "http/HttpHistoryMsg.h"

#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString HISTORY = QStringLiteral("/center/message/searchById.do");
const QString DELETE_BY_SEQ = QStringLiteral("/center/message/delete.do");
const QString DELETE_BY_LIST = QStringLiteral("/center/message/deleteBySeqList.do");
const QString DELETE_BY_TIME = QStringLiteral("/center/message/deleteByTime.do");
const QString CHECK = QStringLiteral("/center/message/checkStatus.do");
const QString CHECK_LIST = QStringLiteral("/center/message/checkMessageStatusList.do");
const QString FOLLOW = QStringLiteral("/center/attention/attentionPeople.do");
const QString FOLLOWED = QStringLiteral("/center/attention/queryAttentionPeople.do");
const QString FOLLOWED_MESSAGES = QStringLiteral("/center/attention/queryAttentionMessage.do");
const QString FOLLOWED_DELETE = QStringLiteral("/center/attention/deleteAttentionMessage.do");
const QString TOP_SESSIONS = QStringLiteral("/center/attention/topSessions.do");
const QString FOLLOWED_RECEIPT = QStringLiteral("/center/attention/attentionSessionReceipt.do");
const QString AT_MESSAGES = QStringLiteral("/center/at/queryAtMessage.do");
const QString AT_REMOVE = QStringLiteral("/center/at/removeAtMessage.do");
const QString AT_RECEIPT = QStringLiteral("/center/at/atSessionReceipt.do");

const int SHORT_TIMEOUT_MS = 400;
const int WAIT_MS = 15000;

// The types are registered by name only, so they are read back through their type id.
template <typename T>
T argument(const QVariant& value, const char* typeName)
{
    if (value.userType() != QMetaType::type(typeName))
        return T();
    return *static_cast<const T*>(value.constData());
}

QList<ServerMessageData> serverMessages(const QVariant& value)
{
    return argument<QList<ServerMessageData>>(value, "QList<ServerMessageData>");
}

} // namespace

// The message-store, followed and @-me requests against the IM centre double (https on
// 127.0.0.1). Answers are written "status:body"; status 0 holds the answer back.
class TestHttpMessageLists : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_urlFolder;
    CGlobalData m_context;
    CPassportLoginServer m_passport;
    LoopbackServer m_service{LoopbackServer::Https};
    QSslConfiguration m_systemTls;

    QMutex m_mutex;
    // Answers of a path in the order of the calls; the last one stays.
    QMap<QString, QStringList> m_answers;

    void answersAt(const QString& path, const QStringList& answers)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = answers;
    }

    void answer(const LoopbackRequest& request, LoopbackReply& reply)
    {
        QMutexLocker lock(&m_mutex);
        QStringList& queue = m_answers[QString::fromLatin1(request.path)];
        const QString next = queue.size() > 1 ? queue.takeFirst() : queue.value(0, QStringLiteral("404:"));
        const int colon = next.indexOf(QLatin1Char(':'));
        const int status = next.left(colon).toInt();
        reply.hold = status == 0;
        reply.status = status == 0 ? 200 : status;
        reply.body = next.mid(colon + 1).toUtf8();
    }

    QList<LoopbackRequest> sentTo(const QString& path) const
    {
        QList<LoopbackRequest> sent;
        for (const LoopbackRequest& request : m_service.requests())
            if (request.path == path.toLatin1())
                sent << request;
        return sent;
    }

    // Waits until the object is gone, then lets the event loop run out what it left.
    template <typename T>
    static void waitReleased(const QPointer<T>& object)
    {
        QTRY_VERIFY_WITH_TIMEOUT(object.isNull(), WAIT_MS);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_urlFolder.isValid());
        qRegisterMetaType<QNetworkReply*>();
        MetaTypeRegister::registerAll();
        m_context.setPassportLoginServer(&m_passport);
        CommonFun::setGlobalData(&m_context);
        m_service.setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) { answer(request, reply); });
        QVERIFY(m_service.start());

        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[hosts]\nim-center=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());
        QCOMPARE(CUrlConfig::searchByIdUrl(), m_service.url(HISTORY).toString());
        QCOMPARE(CUrlConfig::queryAtMessageUrl(), m_service.url(AT_MESSAGES).toString());
        QCOMPARE(CUrlConfig::topSessionsUrl(), m_service.url(TOP_SESSIONS).toString());

        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
    }

    void cleanupTestCase()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
        CommonFun::setGlobalData(nullptr);
    }

    void init()
    {
        m_passport.setAuthId(QStringLiteral("auth-1"));
        m_service.clearRequests();
    }

    void cleanup()
    {
        m_service.releaseHeld();
        QTRY_COMPARE(m_service.heldCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // History pages: which messages come back, how often the call is sent, and how it ends.
    void history_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("report");   // "ok", "failed" or "expired"
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<int>("sends");
        QTest::newRow("messages without a session left out")
            << QStringList{"200:[{\"sid\":\"s1\",\"seq\":5,\"tp\":1,\"bd\":\"hi\"},{\"seq\":6},{\"sid\":\"\"},"
                           "7,{\"sid\":\"s3\",\"tp\":2,\"ats\":[\"u1\"]}]"}
            << "ok" << QStringList{"s1", "s3"} << 1;
        QTest::newRow("empty page") << QStringList{"200:[]"} << "ok" << QStringList() << 1;
        QTest::newRow("root is an object") << QStringList{"200:{\"code\":0}"} << "failed" << QStringList() << 1;
        QTest::newRow("not JSON") << QStringList{"200:busy"} << "failed" << QStringList() << 1;
        QTest::newRow("empty body") << QStringList{"200:"} << "failed" << QStringList() << 1;
        QTest::newRow("server error three times") << QStringList{"500:oops"} << "failed" << QStringList() << 3;
        QTest::newRow("auth refresh three times") << QStringList{"302:"} << "failed" << QStringList() << 3;
        QTest::newRow("second send answers") << QStringList{"503:", "200:[{\"sid\":\"s9\"}]"} << "ok"
                                             << QStringList{"s9"} << 2;
        QTest::newRow("third send answers") << QStringList{"500:", "500:", "200:[]"} << "ok" << QStringList() << 3;
        QTest::newRow("expired login") << QStringList{"480:{}"} << "expired" << QStringList() << 1;
        QTest::newRow("time-out is not repeated") << QStringList{"0:"} << "failed" << QStringList() << 1;
        QTest::newRow("time-out after a repeat") << QStringList{"500:", "0:"} << "failed" << QStringList() << 2;
    }

    void history()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, report);
        QFETCH(QStringList, sessions);
        QFETCH(int, sends);
        answersAt(HISTORY, answers);
        const bool held = answers.last().startsWith(QLatin1String("0:"));

        QPointer<HttpHistoryMsg> request = new HttpHistoryMsg;
        if (held)
            request->setTimeout(SHORT_TIMEOUT_MS);
        QSignalSpy done(request.data(), &HttpHistoryMsg::signal_getServerMessageFinished);
        QSignalSpy overdue(request.data(), &HttpHistoryMsg::signal_UserOverdue);
        request->getServerMessage(QStringLiteral("s1"), {SeqRange(5, 9), SeqRange(12, 12)}, QStringLiteral("tag"));
        waitReleased(request);
        m_service.releaseHeld();
        QTest::qWait(0);
        QCOMPARE(done.count() + overdue.count(), 1);
        QCOMPARE(overdue.count(), report == QLatin1String("expired") ? 1 : 0);
        if (!done.isEmpty()) {
            const QList<QVariant> args = done.first();
            QCOMPARE(args.at(0).toBool(), report == QLatin1String("ok"));
            QCOMPARE(args.at(1).toString(), QStringLiteral("s1"));
            QCOMPARE(args.at(2).toString(), QStringLiteral("tag"));
            QStringList got;
            for (const ServerMessageData& message : serverMessages(args.at(3)))
                got << message.sessionId;
            QCOMPARE(got, sessions);
        }
        const QList<LoopbackRequest> sent = sentTo(HISTORY);
        QCOMPARE(sent.size(), sends);
        for (const LoopbackRequest& one : sent) {
            QCOMPARE(one.params.value(QStringLiteral("sessionId")), QStringLiteral("s1"));
            QCOMPARE(one.params.value(QStringLiteral("seqRegion")), QStringLiteral("5-9,12"));
            QVERIFY(one.header("cookie").contains("imAuthId=auth-1"));
        }
    }

    // The message reader keeps what the kind of a message carries.
    void historyMessageFields()
    {
        answersAt(HISTORY, {"200:[{\"sid\":\"g1\",\"tp\":2,\"seq\":42,\"ct\":1700000000000,\"mid\":\"m1\","
                            "\"ctr\":\"u1\",\"subtp\":3,\"bd\":\"体\",\"ats\":[\"u2\",\"u3\"],\"arc\":9},"
                            "{\"sid\":\"g1\",\"tp\":104,\"trId\":\"u4\",\"trNick\":\"Li\"},"
                            "{\"sid\":\"c1\",\"tp\":202,\"agtId\":\"a1\",\"uv\":{\"id\":\"u5\",\"n\":\"N\"},\"wgN\":\"w\"},"
                            "{\"sid\":\"g1\",\"tp\":\"2\",\"seq\":\"x\",\"ats\":{}}]"});
        auto* request = new HttpHistoryMsg;
        QSignalSpy done(request, &HttpHistoryMsg::signal_getServerMessageFinished);
        request->getServerMessage(QStringLiteral("g1"), {}, QString());
        QVERIFY(done.wait(WAIT_MS));
        QCOMPARE(sentTo(HISTORY).first().params.value(QStringLiteral("seqRegion")), QString());
        const auto messages = serverMessages(done.first().at(3));
        QCOMPARE(messages.size(), 4);
        QCOMPARE(messages[0].type, QStringLiteral("2"));
        QCOMPARE(messages[0].seq, 42);
        QCOMPARE(messages[0].createTime, Q_INT64_C(1700000000000));
        QCOMPARE(messages[0].msgId, QStringLiteral("m1"));
        QCOMPARE(messages[0].subType, 3);
        QCOMPARE(messages[0].body, QStringLiteral("体"));
        QCOMPARE(messages[0].ats, (QStringList{"u2", "u3"}));
        QCOMPARE(messages[0].arc, 9);
        QCOMPARE(messages[1].kind, 2);
        QCOMPARE(messages[1].groupEvent.trNick, QStringLiteral("Li"));
        QCOMPARE(messages[2].kind, 3);
        QCOMPARE(messages[2].agentEvent.kind, 1);
        QCOMPARE(messages[2].agentEvent.userId, QStringLiteral("u5"));
        QCOMPARE(messages[2].agentEvent.wgN, QStringLiteral("w"));
        // Members of the wrong kind read as missing.
        QCOMPARE(messages[3].type, QStringLiteral("0"));
        QCOMPARE(messages[3].seq, 0);
        QVERIFY(messages[3].ats.isEmpty());
    }

    // Deletions by range, list and time report their result with the session of the call.
    void deletion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("report");
        QTest::newRow("range") << "range" << "200:{\"code\":0}" << "ok";
        QTest::newRow("list") << "list" << "200:{}" << "ok";
        QTest::newRow("time") << "time" << "200:{\"code\":0}" << "ok";
        QTest::newRow("range refused") << "range" << "200:{\"code\":17}" << "failed";
        QTest::newRow("list code as text") << "list" << "200:{\"code\":\"0\"}" << "failed";
        QTest::newRow("time not JSON") << "time" << "200:deleted" << "failed";
        QTest::newRow("range server error") << "range" << "500:" << "failed";
        QTest::newRow("list auth refresh") << "list" << "302:" << "failed";
        QTest::newRow("time expired login") << "time" << "480:" << "expired";
    }

    void deletion()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, report);
        QPointer<HttpHistoryMsg> request = new HttpHistoryMsg;
        QSignalSpy overdue(request.data(), &HttpHistoryMsg::signal_UserOverdue);
        QList<QVariantList> results;
        auto record = [&results](bool bSuccess, const QString& strSessionId) {
            results << QVariantList{bSuccess, strSessionId};
        };
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageBySequenceFinished, this, record);
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageBySequenceListFinished, this, record);
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageByTimeFinished, this, record);

        QString path;
        QMap<QString, QString> fields;
        if (kind == QLatin1String("range")) {
            path = DELETE_BY_SEQ;
            fields = {{"startSeq", "10"}, {"endSeq", "20"}};
            answersAt(path, {answer});
            request->deleteMessageBySequence(QStringLiteral("s&1"), QStringLiteral("10"), QStringLiteral("20"));
        } else if (kind == QLatin1String("list")) {
            path = DELETE_BY_LIST;
            fields = {{"seqList", "3,5,8"}};
            answersAt(path, {answer});
            request->deleteMessageBySequenceList(QStringLiteral("s&1"), {"3", "5", "8"});
        } else {
            path = DELETE_BY_TIME;
            fields = {{"startTime", "2024-01-01 10:00"}, {"endTime", "2024-01-02 10:00"}};
            answersAt(path, {answer});
            request->deleteMessageByTime(QStringLiteral("s&1"), fields.value("startTime"), fields.value("endTime"));
        }
        waitReleased(request);
        QCOMPARE(results.size() + overdue.count(), 1);
        if (report == QLatin1String("expired")) {
            QCOMPARE(overdue.count(), 1);
        } else {
            QCOMPARE(results.first().at(0).toBool(), report == QLatin1String("ok"));
            QCOMPARE(results.first().at(1).toString(), QStringLiteral("s&1"));
        }
        const QList<LoopbackRequest> sent = sentTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params.value(QStringLiteral("sessionId")), QStringLiteral("s&1"));
        QCOMPARE(sent.first().params.value(QStringLiteral("opResource")), QStringLiteral("pc"));
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(sent.first().params.value(it.key()), it.value());
    }

    // A single check marks the message as not sent unless the service confirms it.
    void sendStatus_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("markFailed");
        QTest::newRow("confirmed") << "200:{\"code\":0}" << false;
        QTest::newRow("service code fails") << "200:{\"code\":1}" << true;
        QTest::newRow("not JSON") << "200:ok" << true;
        QTest::newRow("server error") << "500:" << true;
        QTest::newRow("auth refresh") << "302:" << true;
        QTest::newRow("time-out") << "0:" << true;
    }

    void sendStatus()
    {
        QFETCH(QString, answer);
        QFETCH(bool, markFailed);
        answersAt(CHECK, {answer});
        MessageData message;
        message.msgId = QStringLiteral("m-7");
        message.content = QStringLiteral("hello");
        QPointer<HttpHistoryMsg> request = new HttpHistoryMsg;
        if (answer.startsWith(QLatin1String("0:")))
            request->setTimeout(SHORT_TIMEOUT_MS);
        QList<QPair<bool, MessageData>> results;
        connect(request.data(), &HttpHistoryMsg::signal_getNotReceiptMessageSendResultFinished, this,
                [&results](bool bFail, MessageData& data) { results << qMakePair(bFail, data); });
        request->getNotReceiptMessageSendResult(message);
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().first, markFailed);
        QCOMPARE(results.first().second.msgId, message.msgId);
        QCOMPARE(results.first().second.content, message.content);
        QCOMPARE(sentTo(CHECK).size(), 1);
        QCOMPARE(sentTo(CHECK).first().params.value(QStringLiteral("msgId")), QStringLiteral("m-7"));
    }

    // The list check hands back each id's status, or a failure with no statuses.
    void sendStatusList_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("statuses");   // "id=0|1" joined with ","
        QTest::newRow("later duplicate wins")
            << "200:{\"code\":0,\"data\":[{\"msgId\":\"a\",\"status\":true},{\"msgId\":\"b\",\"status\":false},"
               "{\"msgId\":\"a\",\"status\":false}]}"
            << true << "a=0,b=0";
        QTest::newRow("no data") << "200:{\"code\":0}" << true << "";
        QTest::newRow("service code fails") << "200:{\"code\":5,\"data\":[]}" << false << "";
        QTest::newRow("data is an object") << "200:{\"code\":0,\"data\":{\"a\":true}}" << false << "";
        QTest::newRow("status as text") << "200:{\"code\":0,\"data\":[{\"msgId\":\"a\",\"status\":\"true\"}]}"
                                        << false << "";
        QTest::newRow("not JSON") << "200:[" << false << "";
        QTest::newRow("server error") << "500:" << false << "";
        QTest::newRow("time-out") << "0:" << false << "";
    }

    void sendStatusList()
    {
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(QString, statuses);
        answersAt(CHECK_LIST, {answer});
        QPointer<HttpHistoryMsg> request = new HttpHistoryMsg;
        if (answer.startsWith(QLatin1String("0:")))
            request->setTimeout(SHORT_TIMEOUT_MS);
        QList<QVariantList> results;
        connect(request.data(), &HttpHistoryMsg::signal_getNotReceiptMsgListSendResultFinished, this,
                [&results](bool bSuccess, QString& strSessionId, QMap<QString, bool> statusMap) {
                    QStringList pairs;
                    for (auto it = statusMap.cbegin(); it != statusMap.cend(); ++it)
                        pairs << it.key() + QLatin1Char('=') + QString::number(it.value());
                    results << QVariantList{bSuccess, strSessionId, pairs.join(QLatin1Char(','))};
                });
        request->getNotReceiptMsgListSendResult(QStringLiteral("s2"), {"a", "b"});
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), success);
        QCOMPARE(results.first().at(1).toString(), QStringLiteral("s2"));
        QCOMPARE(results.first().at(2).toString(), statuses);
        QCOMPARE(sentTo(CHECK_LIST).first().params.value(QStringLiteral("msgIds")), QStringLiteral("a,b"));
    }
};

QTEST_GUILESS_MAIN(TestHttpMessageLists)
#include "tst_httpmessagelists.moc"
