/*
 * The tests can answers for one path of a local service double, start a request object, wait for
 * it to end, and compare the signals it gave and the requests the double recorded with the
 * expected values. A function ending in _data supplies the rows for the test of the same name. The
 * double is shared by all tests, reset before each row and drained after it. Answers and signal
 * connections have to be in place before the request is started, because the request deletes
 * itself once it has reported. The recorded requests show how often a call was sent and which
 * fields it carried.
 */
#include "ServiceDouble.h"

#include "constants/MetaTypeRegister.h"
#include "http/HttpAtMe.h"
#include "http/HttpConernOperation.h"
#include "http/HttpHistoryMsg.h"

#include <QSignalSpy>

namespace {

// These paths serve twice: answers are canned under them, and the recorded requests are looked up
// by them. A path that differs from the one the client calls would leave the canned answer unused
// and the lookup empty.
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

// The short time-out is given to requests whose answer is held back, so that they end by
// themselves. WAIT_MS is only an upper bound for waiting, and a test that goes well does not use
// it up.
const int SHORT_TIMEOUT_MS = kHeldAnswerTimeoutMs;
const int WAIT_MS = 15000;

// The types are registered by name only, so they are read back through their type id.
template <typename T>
T argument(const QVariant& value, const char* typeName)
{
    // constData() is an untyped pointer, so the stored type must be confirmed before the cast. A
    // mismatch gives a default-constructed value, which the calling test then sees as an empty
    // list. The name has to be registered already, which initTestCase() takes care of.
    if (value.userType() != QMetaType::type(typeName))
        return T();
    return *static_cast<const T*>(value.constData());
}

QList<ServerMessageData> serverMessages(const QVariant& value)
{
    // The text must match the registered type name exactly, as the lookup goes by name and not by
    // the template argument.
    return argument<QList<ServerMessageData>>(value, "QList<ServerMessageData>");
}

} // namespace

// The message-store, followed and @-me requests against the IM centre double (https on
// 127.0.0.1). Answers are written "status:body"; status 0 holds the answer back.
class TestHttpMessageLists : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // The reference is bound to a part of m_double, so it has to stay declared after it: members
    // are initialised in the order of their declaration.
    LoopbackServer& m_service = m_double.service();

    // Cans the answers for a path in the order given. A row with fewer answers than expected
    // sends, such as a single "500:oops" for three sends, expects the same answer each time.
    void answersAt(const QString& path, const QStringList& answers)
    {
        QList<ServiceDouble::Answer> canned;
        for (const QString& answer : answers) {
            // The split is at the first colon only, so the colons inside a JSON body survive:
            // "200:{"code":0}" becomes status 200 and body {"code":0}, and "302:" becomes status
            // 302 with an empty body.
            const int colon = answer.indexOf(QLatin1Char(':'));
            canned << ServiceDouble::Answer{answer.left(colon).toInt(), answer.mid(colon + 1).toUtf8(), {}};
        }
        m_double.answersAt(path, canned);
    }

    QList<LoopbackRequest> sentTo(const QString& path) const { return m_double.requestsTo(path); }

    // Waits until the object is gone, then lets the event loop run out what it left.
    template <typename T>
    static void waitReleased(const QPointer<T>& object)
    {
        // A QPointer turns null when its object is destroyed, so this also checks that the request
        // deletes itself after its last report; the tests never delete one. The macro keeps the
        // event loop turning while it waits, which is what lets the answer and the time-out come
        // through.
        QTRY_VERIFY_WITH_TIMEOUT(object.isNull(), WAIT_MS);
        // A null receiver together with this event type carries out deleteLater() calls that are
        // still queued, whichever object they belong to, so leftovers do not reach into the next
        // row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        // Registration comes first because QSignalSpy and argument() both need the type ids of the
        // message types when they record and read signal arguments.
        MetaTypeRegister::registerAll();
        QVERIFY(m_double.start());
        // The requests take their addresses from CUrlConfig, so once the double has started, its
        // URLs must be the ones configured there. One path from each of the message, @-me and
        // attention groups is compared.
        QCOMPARE(CUrlConfig::searchByIdUrl(), m_service.url(HISTORY).toString());
        QCOMPARE(CUrlConfig::queryAtMessageUrl(), m_service.url(AT_MESSAGES).toString());
        QCOMPARE(CUrlConfig::topSessionsUrl(), m_service.url(TOP_SESSIONS).toString());
    }

    void cleanupTestCase() { m_double.stop(); }
    // Runs before each data row, not just before each test function, so the exact send counts in a
    // table refer to that row alone.
    void init() { m_double.reset(); }

    void cleanup()
    {
        // Held answers must be let go before the double is asked to finish, and the count is
        // polled because they drain through the event loop. Qt Test calls cleanup() after a failed
        // row too, so a test that returned early leaves nothing held for the next one.
        m_service.releaseHeld();
        QTRY_COMPARE(m_service.heldCount(), 0);
        QVERIFY(m_double.finish());
    }

    // History pages: which messages come back, how often the call is sent, and how it ends.
    void history_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("report");   // "ok", "failed" or "expired"
        // Session ids of the messages expected in the report, in the order of the page. It stays
        // empty for failures.
        QTest::addColumn<QStringList>("sessions");
        // Number of requests the double must have seen, repeats included.
        QTest::addColumn<int>("sends");
        // Five elements go in and two come out: the one without "sid", the one with an empty "sid"
        // and the bare number 7 are dropped. A bad element does not fail the page.
        QTest::newRow("messages without a session left out")
            << QStringList{"200:[{\"sid\":\"s1\",\"seq\":5,\"tp\":1,\"bd\":\"hi\"},{\"seq\":6},{\"sid\":\"\"},"
                           "7,{\"sid\":\"s3\",\"tp\":2,\"ats\":[\"u1\"]}]"}
            << "ok" << QStringList{"s1", "s3"} << 1;
        QTest::newRow("empty page") << QStringList{"200:[]"} << "ok" << QStringList() << 1;
        // The history answer is a bare array, unlike the other answers here, which wrap their
        // result in an object with a code. A well-formed object with code 0 is therefore still a
        // failure.
        QTest::newRow("root is an object") << QStringList{"200:{\"code\":0}"} << "failed" << QStringList() << 1;
        QTest::newRow("not JSON") << QStringList{"200:busy"} << "failed" << QStringList() << 1;
        QTest::newRow("empty body") << QStringList{"200:"} << "failed" << QStringList() << 1;
        // A server error is repeated until three requests have been sent, and only then reported,
        // once.
        QTest::newRow("server error three times") << QStringList{"500:oops"} << "failed" << QStringList() << 3;
        QTest::newRow("auth refresh three times") << QStringList{"302:"} << "failed" << QStringList() << 3;
        // Repeating stops at the first usable answer, so the caller sees the result of the second
        // send and nothing of the 503 before it.
        QTest::newRow("second send answers") << QStringList{"503:", "200:[{\"sid\":\"s9\"}]"} << "ok"
                                             << QStringList{"s9"} << 2;
        QTest::newRow("third send answers") << QStringList{"500:", "500:", "200:[]"} << "ok" << QStringList() << 3;
        // Status 480 ends the call at once and is reported through signal_UserOverdue in place of
        // the finished signal.
        QTest::newRow("expired login") << QStringList{"480:{}"} << "expired" << QStringList() << 1;
        QTest::newRow("time-out is not repeated") << QStringList{"0:"} << "failed" << QStringList() << 1;
        // The 500 leads to a second send, and the time-out of that one ends the call, although a
        // third send would still have been within the limit.
        QTest::newRow("time-out after a repeat") << QStringList{"500:", "0:"} << "failed" << QStringList() << 2;
    }

    void history()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, report);
        QFETCH(QStringList, sessions);
        QFETCH(int, sends);
        answersAt(HISTORY, answers);
        // Only the last answer of a row is ever a held one, so looking at the last is enough to
        // know whether the time-out has to be shortened.
        const bool held = answers.last().startsWith(QLatin1String("0:"));

        QPointer<HttpHistoryMsg> request = new HttpHistoryMsg;
        if (held)
            request->setTimeout(SHORT_TIMEOUT_MS);
        // The spies live on the stack and keep their records after the request has deleted itself,
        // so they can be read once waitReleased() returns.
        QSignalSpy done(request.data(), &HttpHistoryMsg::signal_getServerMessageFinished);
        QSignalSpy overdue(request.data(), &HttpHistoryMsg::signal_UserOverdue);
        request->getServerMessage(QStringLiteral("s1"), {SeqRange(5, 9), SeqRange(12, 12)}, QStringLiteral("tag"));
        waitReleased(request);
        // In the held rows the request has already ended by its time-out, so the late answer now
        // arrives for a call that is over. One pass of the event loop lets it be handled before
        // the reports are counted.
        m_service.releaseHeld();
        QTest::qWait(0);
        // The two signals exclude each other: a call ends with a finished report or an expired
        // login, never with both and never in silence.
        QCOMPARE(done.count() + overdue.count(), 1);
        QCOMPARE(overdue.count(), report == QLatin1String("expired") ? 1 : 0);
        // An expired login leaves this spy empty, so its arguments may only be read when there is
        // a record.
        if (!done.isEmpty()) {
            const QList<QVariant> args = done.first();
            QCOMPARE(args.at(0).toBool(), report == QLatin1String("ok"));
            // The session id and the tag come back unchanged on failure as well, which lets the
            // caller match the report to its call.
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
            // A range of several numbers is written with a dash and a range of one as a single
            // number: (5, 9) and (12, 12) become "5-9,12". Repeated sends must carry the same
            // text.
            QCOMPARE(one.params.value(QStringLiteral("seqRegion")), QStringLiteral("5-9,12"));
            // The login cookie has to be on each send, not just the first.
            QVERIFY(one.header("cookie").contains("imAuthId=auth-1"));
        }
    }

    // The message reader keeps what the kind of a message carries.
    void historyMessageFields()
    {
        // Four messages that differ in kind: a plain one with its common fields filled, a type 104
        // with group members, a type 202 with a nested visitor object, and one whose members hold
        // values of the wrong JSON kind.
        answersAt(HISTORY, {"200:[{\"sid\":\"g1\",\"tp\":2,\"seq\":42,\"ct\":1700000000000,\"mid\":\"m1\","
                            "\"ctr\":\"u1\",\"subtp\":3,\"bd\":\"体\",\"ats\":[\"u2\",\"u3\"],\"arc\":9},"
                            "{\"sid\":\"g1\",\"tp\":104,\"trId\":\"u4\",\"trNick\":\"Li\"},"
                            "{\"sid\":\"c1\",\"tp\":202,\"agtId\":\"a1\",\"uv\":{\"id\":\"u5\",\"n\":\"N\"},\"wgN\":\"w\"},"
                            "{\"sid\":\"g1\",\"tp\":\"2\",\"seq\":\"x\",\"ats\":{}}]"});
        auto* request = new HttpHistoryMsg;
        QSignalSpy done(request, &HttpHistoryMsg::signal_getServerMessageFinished);
        request->getServerMessage(QStringLiteral("g1"), {}, QString());
        // This test waits for the report alone and not for the object to go, since the spy holds
        // all it needs.
        QVERIFY(done.wait(WAIT_MS));
        // No ranges give an empty seqRegion. A field left out altogether would read the same here,
        // because value() gives an empty string for a missing key.
        QCOMPARE(sentTo(HISTORY).first().params.value(QStringLiteral("seqRegion")), QString());
        const auto messages = serverMessages(done.first().at(3));
        // The size is compared first because the lines below index into the list, and a failed
        // comparison leaves the test.
        QCOMPARE(messages.size(), 4);
        // "tp" arrives as the number 2 and is kept as text.
        QCOMPARE(messages[0].type, QStringLiteral("2"));
        QCOMPARE(messages[0].seq, 42);
        // The time in milliseconds does not fit into 32 bits, so it has to stay a 64-bit value
        // from the JSON to the field.
        QCOMPARE(messages[0].createTime, Q_INT64_C(1700000000000));
        QCOMPARE(messages[0].msgId, QStringLiteral("m1"));
        QCOMPARE(messages[0].subType, 3);
        QCOMPARE(messages[0].body, QStringLiteral("体"));
        QCOMPARE(messages[0].ats, (QStringList{"u2", "u3"}));
        QCOMPARE(messages[0].arc, 9);
        // The type decides which event part is filled: 104 gives kind 2 and fills groupEvent, 202
        // gives kind 3 and fills agentEvent.
        QCOMPARE(messages[1].kind, 2);
        QCOMPARE(messages[1].groupEvent.trNick, QStringLiteral("Li"));
        QCOMPARE(messages[2].kind, 3);
        // The agent event has a kind of its own, separate from the kind of the message. Its userId
        // is taken from "id" inside the nested "uv" object.
        QCOMPARE(messages[2].agentEvent.kind, 1);
        QCOMPARE(messages[2].agentEvent.userId, QStringLiteral("u5"));
        QCOMPARE(messages[2].agentEvent.wgN, QStringLiteral("w"));
        // Members of the wrong kind read as missing.
        QCOMPARE(messages[3].type, QStringLiteral("0"));
        // The text "x" gives 0 and the object given for "ats" an empty list, just as the text "2"
        // for "tp" gave "0" above. The message itself is kept because it has a session id.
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
        QTest::newRow("list") << "list" << "200:{\"code\":0}" << "ok";
        // A missing code must not be read as 0, otherwise an empty object would pass for a
        // deletion that was carried out.
        QTest::newRow("list without code") << "list" << "200:{}" << "failed";
        QTest::newRow("time") << "time" << "200:{\"code\":0}" << "ok";
        QTest::newRow("range refused") << "range" << "200:{\"code\":17}" << "failed";
        // The code has to be a JSON number; the text "0" is not converted.
        QTest::newRow("list code as text") << "list" << "200:{\"code\":\"0\"}" << "failed";
        QTest::newRow("time not JSON") << "time" << "200:deleted" << "failed";
        // Unlike the history pages, a deletion is not repeated after a server error or status 302.
        // The test expects a single send in each row.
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
        // One recorder serves all three deletion signals, so a second report through a sibling
        // signal would raise the count as well.
        auto record = [&results](bool bSuccess, const QString& strSessionId) {
            results << QVariantList{bSuccess, strSessionId};
        };
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageBySequenceFinished, this, record);
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageBySequenceListFinished, this, record);
        connect(request.data(), &HttpHistoryMsg::signal_deleteMessageByTimeFinished, this, record);

        QString path;
        // Form fields expected for the chosen kind, compared with the recorded request at the end.
        QMap<QString, QString> fields;
        if (kind == QLatin1String("range")) {
            path = DELETE_BY_SEQ;
            fields = {{"startSeq", "10"}, {"endSeq", "20"}};
            answersAt(path, {answer});
            // The ampersand in "s&1" separates fields in form data. It reaches the service as part
            // of one value only if the client encodes it, which the sessionId comparison below
            // checks.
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
        // Exactly one report over all four signals: a result, or an expired login without a
        // result.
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
        // The flag runs opposite to success: true means the message is to be shown as not sent.
        // When in doubt, as with a time-out or an unreadable answer, it is true.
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
        // The content plays no part in the check itself. It is set to show that the whole message
        // comes back to the caller and not just its id.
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
        // One send in each row: neither a server error nor status 302 is repeated for this check.
        QCOMPARE(sentTo(CHECK).size(), 1);
        QCOMPARE(sentTo(CHECK).first().params.value(QStringLiteral("msgId")), QStringLiteral("m-7"));
    }

    // The list check hands back each id's status, or a failure with no statuses.
    void sendStatusList_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("statuses");   // "id=0|1" joined with ","
        // The id "a" comes first with true and then with false. The later entry replaces the
        // earlier one in the map, so the result is a=0, next to b=0.
        QTest::newRow("later duplicate wins")
            << "200:{\"code\":0,\"data\":[{\"msgId\":\"a\",\"status\":true},{\"msgId\":\"b\",\"status\":false},"
               "{\"msgId\":\"a\",\"status\":false}]}"
            << true << "a=0,b=0";
        // Missing data counts as an empty result, while data of the wrong kind, two rows further
        // down, fails the whole answer.
        QTest::newRow("no data") << "200:{\"code\":0}" << true << "";
        QTest::newRow("service code fails") << "200:{\"code\":5,\"data\":[]}" << false << "";
        QTest::newRow("data is an object") << "200:{\"code\":0,\"data\":{\"a\":true}}" << false << "";
        // One status that is no JSON boolean makes the whole list fail; the entry is not just left
        // out.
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
                    // QMap iterates in key order, so the joined text does not depend on the order
                    // in the answer. QString::number turns the boolean into 0 or 1.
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
    // Follow and unfollow hand back the people asked for; a refusal by the service, type 3.
    void followPeople_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        // The type handed back: the 1 of the call, or 3 when the service answered with readable
        // JSON but did not accept the request.
        QTest::addColumn<int>("type");
        QTest::newRow("done") << "200:{\"code\":0}" << true << 1;
        // A missing code, a code other than 0 and a code given as text all count as a refusal and
        // give type 3.
        QTest::newRow("no code") << "200:{}" << false << 3;
        QTest::newRow("refused") << "200:{\"code\":4}" << false << 3;
        QTest::newRow("code as text") << "200:{\"code\":\"0\"}" << false << 3;
        // Without a readable answer there is no refusal to report, so the type of the call stays.
        QTest::newRow("not JSON") << "200:ok" << false << 1;
        QTest::newRow("server error") << "502:" << false << 1;
        QTest::newRow("time-out") << "0:" << false << 1;
    }

    void followPeople()
    {
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(int, type);
        answersAt(FOLLOW, {answer});
        QPointer<HttpConernOperation> request = new HttpConernOperation;
        if (answer.startsWith(QLatin1String("0:")))
            request->setTimeout(SHORT_TIMEOUT_MS);
        QList<QVariantList> results;
        connect(request.data(), &HttpConernOperation::signal_operateConcernPeopleFinished, this,
                [&results](bool bOk, QStringList& jids, int nType) { results << QVariantList{bOk, jids, nType}; });
        request->operateConcernPeople({"u1", "u2"}, 1);
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), success);
        // The people come back on failure too, so the caller knows whom the failed call was about.
        QCOMPARE(results.first().at(1).toStringList(), (QStringList{"u1", "u2"}));
        QCOMPARE(results.first().at(2).toInt(), type);
        const LoopbackRequest sent = sentTo(FOLLOW).first();
        QCOMPARE(sent.params.value(QStringLiteral("userIds")), QStringLiteral("u1,u2"));
        QCOMPARE(sent.params.value(QStringLiteral("type")), QStringLiteral("1"));
    }

    // The followed list with its version; an unchanged list keeps the caller's version.
    void followedPeople_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("people");
        // Version expected in the report. The call passes "7", so a "7" here means the caller's
        // version was kept.
        QTest::addColumn<QString>("version");
        // The version is larger than 32 bits can hold and must come out digit for digit, not
        // rounded or in exponent form.
        QTest::newRow("list") << "200:{\"code\":0,\"data\":{\"version\":12345678901,\"userIdList\":[\"a\",\"b\"]}}"
                              << true << QStringList{"a", "b"} << "12345678901";
        // Code 10001 is a success without news: the version 9 and the person "x" in the answer are
        // ignored, and the report has an empty list with the caller's "7". An empty list alone
        // therefore does not mean that nobody is followed.
        QTest::newRow("unchanged") << "200:{\"code\":10001,\"data\":{\"version\":9,\"userIdList\":[\"x\"]}}" << true
                                   << QStringList() << "7";
        // With code 0 and no data the version becomes "0" and not the caller's "7", because the
        // answer was accepted as a new list.
        QTest::newRow("no data") << "200:{\"code\":0}" << true << QStringList() << "0";
        // A list of the wrong kind reads as empty, but the version beside it is still taken.
        QTest::newRow("list of the wrong kind") << "200:{\"code\":0,\"data\":{\"version\":3,\"userIdList\":\"a\"}}"
                                                << true << QStringList() << "3";
        QTest::newRow("refused") << "200:{\"code\":2}" << false << QStringList() << "7";
        QTest::newRow("not JSON") << "200:<html>" << false << QStringList() << "7";
        QTest::newRow("server error") << "500:" << false << QStringList() << "7";
    }

    void followedPeople()
    {
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(QStringList, people);
        QFETCH(QString, version);
        answersAt(FOLLOWED, {answer});
        QPointer<HttpConernOperation> request = new HttpConernOperation;
        QList<QVariantList> results;
        connect(request.data(), &HttpConernOperation::signal_queryConcernPeopleListFinished, this,
                [&results](bool bOk, QStringList& ids, QString& strVersion) {
                    results << QVariantList{bOk, ids, strVersion};
                });
        request->queryConcernPeopleList(QStringLiteral("7"));
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), success);
        QCOMPARE(results.first().at(1).toStringList(), people);
        QCOMPARE(results.first().at(2).toString(), version);
        QCOMPARE(sentTo(FOLLOWED).first().params.value(QStringLiteral("version")), QStringLiteral("7"));
    }

    // Pages of followed and @-me messages: each list reads its own writer and time keys.
    void messagePages_data()
    {
        QTest::addColumn<bool>("atMe");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("messages");   // "writer/session/seq/time/read/top/burn" joined with ";"
        // The item has both writer keys and both time keys with different values, so a reader that
        // takes the wrong one shows up in the result: the followed list must give u1 and 100, the
        // @-me list c1 and 200.
        const QString item = QStringLiteral(
            "{\"userId\":\"u1\",\"creator\":\"c1\",\"sessionId\":\"s1\",\"seq\":8,\"timeStamp\":100,\"timestamp\":200,"
            "\"body\":\"b\",\"read\":1,\"top\":0,\"subType\":\"t\",\"burnAfterRead\":true}");
        QTest::newRow("followed") << false << "200:{\"code\":0,\"data\":[" + item + "]}" << true << "u1/s1/8/100/1/0/1";
        // The last part is 0 although the item says true: burnAfterRead is taken over for the
        // followed list only.
        QTest::newRow("@-me") << true << "200:{\"code\":0,\"data\":[" + item + "]}" << true << "c1/s1/8/200/1/0/0";
        // The lower-case time key does not stand in for the other, so the time is 0. Missing read
        // and top values come out as "0", while a missing session stays empty.
        QTest::newRow("followed, lower-case time only")
            << false << "200:{\"code\":0,\"data\":[{\"userId\":\"u\",\"timestamp\":5}]}" << true << "u//0/0/0/0/0";
        // The second element has no writer, and its "seq" is text and reads as 0. It is still
        // delivered, so the result has two entries.
        QTest::newRow("@-me, capital time only")
            << true << "200:{\"code\":0,\"data\":[{\"creator\":\"c\",\"timeStamp\":5},{\"seq\":\"9\"}]}" << true
            << "c//0/0/0/0/0;//0/0/0/0/0";
        QTest::newRow("empty page") << false << "200:{\"code\":0,\"data\":[]}" << true << "";
        QTest::newRow("data is an object") << true << "200:{\"code\":0,\"data\":{}}" << false << "";
        // One element that is no object fails the page here, whereas a history page skips it.
        QTest::newRow("element is no object") << false << "200:{\"code\":0,\"data\":[1]}" << false << "";
        QTest::newRow("refused") << true << "200:{\"code\":1,\"data\":[]}" << false << "";
        QTest::newRow("empty body") << false << "200:" << false << "";
        QTest::newRow("time-out") << true << "0:" << false << "";
    }

    void messagePages()
    {
        QFETCH(bool, atMe);
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(QString, messages);
        answersAt(atMe ? AT_MESSAGES : FOLLOWED_MESSAGES, {answer});
        QList<QPair<bool, QList<ConcernMessageData>>> results;
        auto record = [&results](bool bOk, QList<ConcernMessageData>& list) { results << qMakePair(bOk, list); };
        // The typed pointer is needed for connecting and calling, and this one of the base class
        // lets both branches share the waiting and the checks below.
        QPointer<CHttpRequest> request;
        if (atMe) {
            auto* atMeRequest = new HttpAtMe;
            connect(atMeRequest, &HttpAtMe::signal_queryAtMeMessageListFinished, this, record);
            request = atMeRequest;
            // Set before the call starts, so that it applies to the request about to be sent. It
            // is set in all rows, but only the held answer is meant to run into it.
            request->setTimeout(SHORT_TIMEOUT_MS);
            atMeRequest->queryAtMeMessageList(Q_INT64_C(1700000000000), 20);
        } else {
            auto* followed = new HttpConernOperation;
            connect(followed, &HttpConernOperation::signal_queryConcernMessageListFinished, this, record);
            request = followed;
            request->setTimeout(SHORT_TIMEOUT_MS);
            followed->queryConcernMessageList(Q_INT64_C(1700000000000), 20);
        }
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().first, success);
        QStringList got;
        // Writes each message in the form of the expected text. strUserId holds the writer for
        // both lists, whether it came from "userId" or "creator".
        for (const ConcernMessageData& message : results.first().second)
            got << QStringList{message.strUserId, message.strSessionId, QString::number(message.nSeq),
                               QString::number(message.nTimeStamp), message.strRead, message.strTop,
                               QString::number(message.bBurnAfterRead)}
                       .join(QLatin1Char('/'));
        QCOMPARE(got.join(QLatin1Char(';')), messages);
        const LoopbackRequest sent = sentTo(atMe ? AT_MESSAGES : FOLLOWED_MESSAGES).first();
        QCOMPARE(sent.params.value(QStringLiteral("startTime")), QStringLiteral("1700000000000"));
        QCOMPARE(sent.params.value(QStringLiteral("pageSize")), QStringLiteral("20"));
    }

    // Deleting followed messages (type 3 names one) and removing @-me sessions (type 1 names
    // one) hand back what they named.
    void deleteListed_data()
    {
        QTest::addColumn<bool>("atMe");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        // Text expected both in the request and in the report; empty when the type covers
        // everything.
        QTest::addColumn<QString>("named");
        QTest::newRow("followed, one message") << false << 3 << "200:{\"code\":0}" << true << "s1_5";
        // The type numbers differ between the two services: 1 means all followed messages here,
        // but a single session for @-me, where 2 means all.
        QTest::newRow("followed, all") << false << 1 << "200:{\"code\":0}" << true << "";
        QTest::newRow("followed refused") << false << 3 << "200:{\"code\":9}" << false << "s1_5";
        QTest::newRow("followed time-out") << false << 3 << "0:" << false << "s1_5";
        QTest::newRow("@-me, one session") << true << 1 << "200:{\"code\":0}" << true << "s1_5";
        QTest::newRow("@-me, all") << true << 2 << "200:{\"code\":0}" << true << "";
        QTest::newRow("@-me not JSON") << true << 1 << "200:x" << false << "s1_5";
        QTest::newRow("@-me server error") << true << 2 << "500:" << false << "";
    }

    void deleteListed()
    {
        QFETCH(bool, atMe);
        QFETCH(int, type);
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(QString, named);
        const QString path = atMe ? AT_REMOVE : FOLLOWED_DELETE;
        // The id travels under a different field name in each service.
        const QString field = atMe ? QStringLiteral("sessionId") : QStringLiteral("msg");
        answersAt(path, {answer});
        QList<QVariantList> results;
        auto record = [&results](bool bOk, QString& text) { results << QVariantList{bOk, text}; };
        QPointer<CHttpRequest> request;
        if (atMe) {
            auto* atMeRequest = new HttpAtMe;
            connect(atMeRequest, &HttpAtMe::signal_deleteAtMeMessageFinished, this, record);
            request = atMeRequest;
            request->setTimeout(SHORT_TIMEOUT_MS);
            // The id is passed whatever the type is. For a type that covers everything the request
            // has to drop it, which the checks on the field below confirm.
            atMeRequest->deleteAtMeMessage(type, QStringLiteral("s1_5"));
        } else {
            auto* followed = new HttpConernOperation;
            connect(followed, &HttpConernOperation::signal_deleteConcernMessageFinished, this, record);
            request = followed;
            request->setTimeout(SHORT_TIMEOUT_MS);
            followed->deleteConcernMsg(type, QStringLiteral("s1_5"));
        }
        waitReleased(request);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), success);
        QCOMPARE(results.first().at(1).toString(), named);
        const LoopbackRequest sent = sentTo(path).first();
        QCOMPARE(sent.params.value(QStringLiteral("type")), QString::number(type));
        // With nothing named the field must be absent, not just empty; contains() tells the two
        // apart where value() could not.
        QCOMPARE(sent.params.contains(field), !named.isEmpty());
        QCOMPARE(sent.params.value(field), named);
    }

    // The top sessions: @-me ids first, followed ids second, either may be missing.
    void topSessions_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("atMe");
        QTest::addColumn<QStringList>("followed");
        QTest::newRow("both") << "200:{\"code\":0,\"data\":{\"at\":[\"a1\"],\"attention\":[\"f1\",\"f2\"]}}" << true
                              << QStringList{"a1"} << QStringList{"f1", "f2"};
        QTest::newRow("no @-me") << "200:{\"code\":0,\"data\":{\"attention\":[\"f1\"]}}" << true << QStringList()
                                 << QStringList{"f1"};
        // An array where an object is expected reads like missing data: the call succeeds with two
        // empty lists.
        QTest::newRow("no data") << "200:{\"code\":0,\"data\":[]}" << true << QStringList() << QStringList();
        // The answer carries an id, yet a refused call hands back none of it.
        QTest::newRow("refused") << "200:{\"code\":3,\"data\":{\"at\":[\"a1\"]}}" << false << QStringList()
                                 << QStringList();
        QTest::newRow("time-out") << "0:" << false << QStringList() << QStringList();
    }

    void topSessions()
    {
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(QStringList, atMe);
        QFETCH(QStringList, followed);
        answersAt(TOP_SESSIONS, {answer});
        QPointer<HttpConernOperation> request = new HttpConernOperation;
        if (answer.startsWith(QLatin1String("0:")))
            request->setTimeout(SHORT_TIMEOUT_MS);
        QSignalSpy done(request.data(), &HttpConernOperation::signal_queryConcernTopSessionsFinished);
        request->queryConcernTopSessions();
        waitReleased(request);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        QCOMPARE(done.first().at(1).toStringList(), atMe);
        QCOMPARE(done.first().at(2).toStringList(), followed);
        // The call takes no parameters, so the request goes out with an empty body.
        QVERIFY(sentTo(TOP_SESSIONS).first().body.isEmpty());
    }

    // Read receipts are sent again while the service refuses them, three sends at most.
    void receipts_data()
    {
        QTest::addColumn<bool>("atMe");
        QTest::addColumn<QStringList>("answers");
        // These tests connect to no signal, so the number of sends is what shows how an answer was
        // taken.
        QTest::addColumn<int>("sends");
        QTest::newRow("followed, accepted") << false << QStringList{"200:{\"code\":0}"} << 1;
        QTest::newRow("followed, refused throughout") << false << QStringList{"200:{\"code\":5}"} << 3;
        QTest::newRow("followed, accepted the second time")
            << false << QStringList{"200:{\"code\":5}", "200:{\"code\":0}"} << 2;
        // The rule is the reverse of the one for history pages: a refusal by the service is
        // repeated, but a server error or an unreadable answer ends the call after one send.
        QTest::newRow("followed, server error") << false << QStringList{"500:"} << 1;
        // A negative code is a refusal like any other number except 0.
        QTest::newRow("@-me, refused throughout") << true << QStringList{"200:{\"code\":-1}"} << 3;
        QTest::newRow("@-me, not JSON") << true << QStringList{"200:no"} << 1;
        // Two refusals use up the first two sends, and the third is accepted. The count equals
        // that of a constant refusal because three is also the limit.
        QTest::newRow("@-me, accepted the third time")
            << true << QStringList{"200:{\"code\":1}", "200:{\"code\":1}", "200:{\"code\":0}"} << 3;
    }

    void receipts()
    {
        QFETCH(bool, atMe);
        QFETCH(QStringList, answers);
        QFETCH(int, sends);
        const QString path = atMe ? AT_RECEIPT : FOLLOWED_RECEIPT;
        answersAt(path, answers);
        QPointer<CHttpRequest> request;
        if (atMe) {
            auto* atMeRequest = new HttpAtMe;
            request = atMeRequest;
            atMeRequest->sendAtMeMessageList(QStringLiteral("s1,s2"));
        } else {
            auto* followed = new HttpConernOperation;
            request = followed;
            followed->sendConcernMessageList(QStringLiteral("s1,s2"));
        }
        // The object has to outlive its repeats, so its release marks the point from which no
        // further send can come and the count is final.
        waitReleased(request);
        const QList<LoopbackRequest> sent = sentTo(path);
        QCOMPARE(sent.size(), sends);
        // The repeats must carry the same sessions and source as the first send.
        for (const LoopbackRequest& one : sent) {
            QCOMPARE(one.params.value(QStringLiteral("sessionId")), QStringLiteral("s1,s2"));
            QCOMPARE(one.params.value(QStringLiteral("source")), QStringLiteral("pc"));
        }
    }
};

// The main function sets up a QCoreApplication, which provides the event loop for network and
// timers without needing a display. The moc file is included below because the class with Q_OBJECT
// is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpMessageLists)
#include "tst_httpmessagelists.moc"
