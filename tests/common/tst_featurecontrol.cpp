/*
 * Checks how a feature list reply is parsed, stored and then used to answer which features are on.
 * A reply body goes through readFeatureListReply, storeFeatureListReply and
 * slot_getFeatureListDone, in that order, and deliver() bundles these steps. The results land in
 * the shared CGlobalData and LoginUserInfo that init publishes for each test or data row, and are
 * read back through CFeatureControl and the CommonFun getters. Tests that need no JSON call the
 * slot directly with a ready map.
 */
#include "common/CFeatureControl.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using FeatureMap = QMap<QString, QString>;

class TestFeatureControl : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<LoginUserInfo> m_login;

    // Inserts auths as raw JSON, so a caller can pass null or an object. An empty company leaves
    // the companySetting key out altogether.
    static QByteArray reply(const QByteArray& auths, const QByteArray& company = QByteArray())
    {
        QByteArray body = "{\"code\":0,\"auths\":" + auths;
        if (!company.isEmpty())
            body += ",\"companySetting\":" + company;
        return body + "}";
    }

    // Reads and stores a reply as the request's handler does, then hands the
    // map to the control.
    static bool deliver(CFeatureControl& control, const QByteArray& body)
    {
        FeatureListReply parsed;
        // When parsing fails, nothing is stored, yet the slot is still called with false and an
        // empty map, so tests cover that path as well.
        const bool ok = CFeatureControl::readFeatureListReply(body, &parsed);
        if (ok)
            CFeatureControl::storeFeatureListReply(parsed);
        control.slot_getFeatureListDone(ok, parsed.features);
        return ok;
    }

private slots:
    void init()
    {
        m_context = std::make_unique<CGlobalData>();
        m_login = std::make_unique<LoginUserInfo>();
        // The context gets a raw pointer to the login record, so m_login has to outlive its use
        // there.
        m_context->setLoginUserInfo(m_login.get());
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanup()
    {
        CommonFun::setGlobalData(nullptr);
        // The starter is static and would carry over into the next test. The one installed below
        // captures a local variable by reference, so it must not remain after that test.
        CFeatureControl::setRequestStarter(nullptr);
        m_context.reset();
        m_login.reset();
    }

    void withoutContext()
    {
        CommonFun::setGlobalData(nullptr);
        // With no context a feature is off, which is the reverse of a context that has not loaded
        // a list yet.
        QCOMPARE(CommonFun::isFeatureEnabled(7), false);
        QCOMPARE(CommonFun::getFeatureValue(1), QString());
        CommonFun::setFeatureSwitchMap(FeatureMap{{QStringLiteral("VOIP"), QString()}});
        // Dropped without a context: the getter below still answers its default of 32, not 99.
        CommonFun::setVoicePersonSize(99);
        QCOMPARE(CommonFun::getVoicePersonSize(), qint64(32));
        QCOMPARE(CommonFun::getVoiceMicSize(), qint64(16));
        QCOMPARE(CommonFun::getVideoPersonSize(), qint64(8));
        QCOMPARE(CommonFun::getBigMeetingPersonSize(), qint64(50));
        QCOMPARE(CommonFun::getLiveTestSecond(), qint64(5));
        // m_context still exists, so this shows that the map set above did not reach it.
        QCOMPARE(m_context->isFeatureListLoaded(), false);
    }

    void beforeAnyList()
    {
        CFeatureControl control;
        // Until a list has been stored, features count as enabled, even for numbers such as 99 and
        // -1.
        for (int number : {0, 1, 15, 29, 41, 99, -1})
            QVERIFY2(control.isFeatureEnabled(number), qPrintable(QString::number(number)));
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("5"));
        QCOMPARE(control.getFeatureValue(3), QStringLiteral("20"));
        // Feature 2 has no built-in value, unlike 1 and 3, so the answer is empty.
        QCOMPARE(control.getFeatureValue(2), QString());
        QCOMPARE(CommonFun::getLiveTestSecond(), qint64(5));
    }

    void storedMapIsAWhitelist()
    {
        CFeatureControl control;
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);
        control.slot_getFeatureListDone(true, FeatureMap{{QStringLiteral("VOIP"), QString()}});
        QCOMPARE(finished.count(), 1);
        // Once a map is stored, just the features it names are on. VOIP is number 7, and the loop
        // runs from -1 to 42 to include numbers on both sides of the ones used elsewhere here.
        for (int number = -1; number <= 42; ++number)
            QVERIFY2(control.isFeatureEnabled(number) == (number == 7), qPrintable(QString::number(number)));
        // The map has no MUC_FILE_SIZE entry, so the built-in value still applies.
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("5"));

        // Replaces the first map instead of merging with it, which is why 7 is off afterwards.
        // PAN_SIZE is present but empty, and that hides the built-in "20": the default is for a
        // missing key, not for an empty value.
        control.slot_getFeatureListDone(true, FeatureMap{{QStringLiteral("MUC_FILE_SIZE"), QStringLiteral("10")},
                                                         {QStringLiteral("PAN_SIZE"), QString()}});
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("10"));
        QCOMPARE(control.getFeatureValue(3), QString());
        QCOMPARE(control.isFeatureEnabled(7), false);
    }

    void failedOrEmptyAnswerChangesNothing()
    {
        CFeatureControl control;
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);
        control.slot_getFeatureListDone(true, FeatureMap());
        control.slot_getFeatureListDone(false, FeatureMap{{QStringLiteral("VOIP"), QString()}});
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_context->isFeatureListLoaded(), false);
        // True because no list is loaded yet. The same check further down is true because VIDEO
        // was granted, and 7 being off there proves that the list survived the empty and failed
        // answers.
        QVERIFY(control.isFeatureEnabled(11));

        control.slot_getFeatureListDone(true, FeatureMap{{QStringLiteral("VIDEO"), QString()}});
        control.slot_getFeatureListDone(true, FeatureMap());
        control.slot_getFeatureListDone(false, FeatureMap());
        QCOMPARE(finished.count(), 1);
        QVERIFY(control.isFeatureEnabled(11));
        QVERIFY(!control.isFeatureEnabled(7));
    }

    void getFeatureListGoesThroughTheStarter()
    {
        CFeatureControl control;
        control.getFeatureList();   // nothing installed: no request, no crash

        int started = 0;
        CFeatureControl::setRequestStarter([&started](CFeatureControl* target) {
            ++started;
            // The answer arrives later through the event loop, as a real request's would.
            QMetaObject::invokeMethod(target, [target] {
                // Queued, so the slot runs after getFeatureList has returned. With target as the
                // context object, Qt drops the call if the control is destroyed first.
                target->slot_getFeatureListDone(true, FeatureMap{{QStringLiteral("BBS"), QStringLiteral("1")}});
            }, Qt::QueuedConnection);
        });
        // Has to exist before the event loop runs, or the signal would be missed.
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);
        control.getFeatureList();
        QCOMPARE(started, 1);
        // wait() runs the event loop, which is what lets the queued answer arrive.
        QVERIFY(finished.wait(TestWait::bound(2000)));
        QVERIFY(control.isFeatureEnabled(13));
        QVERIFY(!control.isFeatureEnabled(7));
    }

    void fullReply()
    {
        const QByteArray body = reply(
            "{\"VOIP\":\"1\",\"FACE_ID\":\"1\",\"LIVE_TEST_SECOND\":\"12\",\"PAN\":0,\"MAIL\":\"\","
            "\"BBS\":null,\"UNKNOWN_THING\":\"1\",\"MUC_FILE_SIZE\":50,\"VIDEO\":true,"
            "\"VOICE_PERSON_SIZE\":\"64\",\"VOICE_MIC_SIZE\":24,\"VIDEO_PERSON_SIZE\":\"0\","
            "\"Zq_VIDEO_MEETING_BIG_PERSON_SIZE\":\"-5\"}",
            "{\"roomWatermarkStatus\":2,\"singleSessionWatermark\":true}");
        FeatureListReply parsed;
        QVERIFY(CFeatureControl::readFeatureListReply(body, &parsed));
        // Numbers and booleans become text, while null entries and unknown names are dropped. The
        // four person and microphone sizes are absent because they are stored as limits, but
        // LIVE_TEST_SECOND is both a feature and a limit.
        const FeatureMap expected{
            {QStringLiteral("VOIP"), QStringLiteral("1")},
            {QStringLiteral("FACE_ID"), QStringLiteral("1")},
            {QStringLiteral("LIVE_TEST_SECOND"), QStringLiteral("12")},
            {QStringLiteral("PAN"), QStringLiteral("0")},
            {QStringLiteral("MAIL"), QString()},
            {QStringLiteral("MUC_FILE_SIZE"), QStringLiteral("50")},
            {QStringLiteral("VIDEO"), QStringLiteral("true")},
        };
        QCOMPARE(parsed.features, expected);

        CFeatureControl control;
        QVERIFY(deliver(control, body));
        QVERIFY(control.isFeatureEnabled(15));   // FACE_ID
        QVERIFY(control.isFeatureEnabled(29));   // LIVE_TEST_SECOND
        QVERIFY(control.isFeatureEnabled(4));    // PAN given as 0 is still granted
        QVERIFY(!control.isFeatureEnabled(13));  // BBS null
        QCOMPARE(control.getFeatureValue(1), QStringLiteral("50"));
        QCOMPARE(CommonFun::getVoicePersonSize(), qint64(64));
        QCOMPARE(CommonFun::getVoiceMicSize(), qint64(24));
        // The reply gave "0" here and "-5" for the big meeting. Neither is positive, so both
        // defaults stay.
        QCOMPARE(CommonFun::getVideoPersonSize(), qint64(8));
        QCOMPARE(CommonFun::getBigMeetingPersonSize(), qint64(50));
        QCOMPARE(CommonFun::getLiveTestSecond(), qint64(12));
        QCOMPARE(m_login->roomWatermarkStatus, char(2));
        QCOMPARE(m_login->singleSessionWatermark, true);
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("zero keeps") << QByteArray("0") << qint64(40);
        QTest::newRow("negative keeps") << QByteArray("\"-5\"") << qint64(40);
        QTest::newRow("not a number keeps") << QByteArray("\"many\"") << qint64(40);
        QTest::newRow("null keeps") << QByteArray("null") << qint64(40);
        // 2.5 is refused as a whole and not cut down to 2.
        QTest::newRow("fraction keeps") << QByteArray("2.5") << qint64(40);
        QTest::newRow("number") << QByteArray("64") << qint64(64);
        QTest::newRow("text") << QByteArray("\"12\"") << qint64(12);
        // 5,000,000,000 is more than 32 bits can hold, so the value must stay 64 bits wide all the
        // way.
        QTest::newRow("beyond 32 bits") << QByteArray("\"5000000000\"") << qint64(5000000000LL);
    }

    void limits()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, stored);
        // 40 differs from the default of 32, so a row that keeps the old value can be told from
        // one that resets it.
        CommonFun::setVoicePersonSize(40);
        CFeatureControl control;
        QVERIFY(deliver(control, reply("{\"VOICE_PERSON_SIZE\":" + value + "}")));
        QCOMPARE(CommonFun::getVoicePersonSize(), stored);
    }

    void liveTestSecond_data()
    {
        QTest::addColumn<QByteArray>("auths");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("absent keeps") << QByteArray("{}") << qint64(9);
        QTest::newRow("no auths keeps") << QByteArray("null") << qint64(9);
        QTest::newRow("null keeps") << QByteArray("{\"LIVE_TEST_SECOND\":null}") << qint64(9);
        QTest::newRow("not a number keeps") << QByteArray("{\"LIVE_TEST_SECOND\":\"soon\"}") << qint64(9);
        // Zero is a valid duration and replaces the 9, whereas a person limit ignores zero.
        QTest::newRow("zero") << QByteArray("{\"LIVE_TEST_SECOND\":0}") << qint64(0);
        QTest::newRow("text") << QByteArray("{\"LIVE_TEST_SECOND\":\"7\"}") << qint64(7);
    }

    void liveTestSecond()
    {
        QFETCH(QByteArray, auths);
        QFETCH(qint64, stored);
        CommonFun::setLiveTestSecond(9);
        CFeatureControl control;
        QVERIFY(deliver(control, reply(auths)));
        QCOMPARE(CommonFun::getLiveTestSecond(), stored);
    }

    void replyWithoutAuthsStoresNoMap()
    {
        // Starts with both settings on, so that the checks at the end show them being cleared and
        // not merely left at a default.
        m_login->roomWatermarkStatus = 3;
        m_login->singleSessionWatermark = true;
        CFeatureControl control;
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);
        // Such a reply is still a success, but with no features to store no signal is sent.
        QVERIFY(deliver(control, "{\"code\":0}"));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_context->isFeatureListLoaded(), false);
        QCOMPARE(CommonFun::getLiveTestSecond(), qint64(5));
        // A reply without company settings means none are on.
        QCOMPARE(m_login->roomWatermarkStatus, char(0));
        QCOMPARE(m_login->singleSessionWatermark, false);
    }

    void malformedReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each body must fail as a whole, even where part of it could be read, as with a valid
        // VOIP grant beside a bad code.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("array") << QByteArray("[0]");
        QTest::newRow("no code") << QByteArray("{\"auths\":{\"VOIP\":\"1\"}}");
        QTest::newRow("code as text") << QByteArray("{\"code\":\"0\",\"auths\":{\"VOIP\":\"1\"}}");
        QTest::newRow("code not 0") << QByteArray("{\"code\":1,\"auths\":{\"VOIP\":\"1\"}}");
        // Cutting 0.5 down to an integer would give 0, which means success.
        QTest::newRow("code fraction") << QByteArray("{\"code\":0.5,\"auths\":{\"VOIP\":\"1\"}}");
        QTest::newRow("code huge") << QByteArray("{\"code\":1e300}");
        QTest::newRow("auths array") << QByteArray("{\"code\":0,\"auths\":[\"VOIP\"]}");
        QTest::newRow("auths text") << QByteArray("{\"code\":0,\"auths\":\"VOIP\"}");
        QTest::newRow("company text") << QByteArray("{\"code\":0,\"auths\":{},\"companySetting\":\"x\"}");
        QTest::newRow("trailing garbage") << QByteArray("{\"code\":0,\"auths\":{\"VOIP\":\"1\"}} x");
        QTest::newRow("cut off") << QByteArray("{\"code\":0,\"auths\":{\"VOIP\":");
        QTest::newRow("nested too deep") << QByteArray(5000, '[') + QByteArray(5000, ']');
    }

    void malformedReply()
    {
        QFETCH(QByteArray, body);
        CFeatureControl control;
        // Sets a list, a limit and a login setting to known values, so that a partly applied reply
        // would show.
        control.slot_getFeatureListDone(true, FeatureMap{{QStringLiteral("BBS"), QString()}});
        CommonFun::setVoicePersonSize(40);
        m_login->roomWatermarkStatus = 1;
        QSignalSpy finished(&control, &CFeatureControl::signal_GetFeatureFinished);

        FeatureListReply parsed;
        // A marker entry: if it is still the only one after the failed call, the output was
        // neither cleared nor filled.
        parsed.features.insert(QStringLiteral("stale"), QString());
        QVERIFY(!CFeatureControl::readFeatureListReply(body, &parsed));
        QCOMPARE(parsed.features.size(), 1);   // untouched on failure
        QVERIFY(!deliver(control, body));

        QCOMPARE(finished.count(), 0);
        QVERIFY(control.isFeatureEnabled(13));
        QCOMPARE(CommonFun::getVoicePersonSize(), qint64(40));
        QCOMPARE(m_login->roomWatermarkStatus, char(1));
    }

    void replyWithoutLoginRecord()
    {
        // Company settings now have no record to go to; the reply must still be accepted.
        m_context->setLoginUserInfo(nullptr);
        CFeatureControl control;
        QVERIFY(deliver(control, reply("{\"VOIP\":\"1\"}", "{\"roomWatermarkStatus\":1}")));
        QVERIFY(control.isFeatureEnabled(7));
    }
};

QTEST_GUILESS_MAIN(TestFeatureControl)
#include "tst_featurecontrol.moc"
