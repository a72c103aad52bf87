/*
 * Calls the operations on scheduled live sessions one by one against a service double and checks
 * the form sent and the values signalled back. A test sets the answer for the path of a key and
 * makes its call through run, which returns a LiveReports record filled by the signals. As the
 * record's fields are shared by signals with different arguments, their meaning depends on the
 * call made. Tests that make several calls reset the double in between, because the request check
 * expects a single request.
 */
#include "ServiceDouble.h"

#include "http/HttpLiveAppoint.h"

#include <QDateTime>

namespace {

// Handed to the double at its start; pathOf builds the paths from the same names, so a key used in
// a test has to be spelled as it is here.
const QStringList KEYS = {QStringLiteral("LIVE_CANCEL_PRE_LIVE"), QStringLiteral("LIVE_CREATE_PRE_LIVE"),
                          QStringLiteral("LIVE_GET_LINKINFO"), QStringLiteral("LIVE_GET_INVITE_MEMBER"),
                          QStringLiteral("LIVE_GET_PRELIVE_INFO"), QStringLiteral("LIVE_GET_SHARE_LINK"),
                          QStringLiteral("LIVE_GET_SHARE_QRCODE"), QStringLiteral("LIVE_UPDATE_PRE_LIVE")};

QString pathOf(const char* key)
{
    return QStringLiteral("/live/") + QLatin1String(key);
}

// Collects the arguments of whichever signal fires. The text fields are reused: text is a message,
// a link, an appointment id or a room, depending on the signal.
struct LiveReports
{
    int count = 0;
    int overdue = 0;
    // A value the tests expect from no answer, so it tells "no signal set this" from the failure
    // code -1.
    int code = -100;
    QString text;
    QString text2;
    QString text3;
    AppointData appointment;
    int type = -100;
    QList<VcardInfo> members;
    // Filled by the link information only, in the order status, meeting, room type, mode.
    QList<int> numbers;

    // The lambdas keep the address of this record, so it must stay alive and in place while live
    // can emit. A copy holds the values gathered so far and receives nothing more.
    void watch(HttpLiveAppoint* live)
    {
        // Raises both counters, so an expired login that is followed by an ordinary report shows
        // up as a count of 2.
        QObject::connect(live, &HttpLiveAppoint::signal_UserOverdue, [this] { ++count; ++overdue; });
        QObject::connect(live, &HttpLiveAppoint::signal_getPreLiveInfo, [this](int c, QString m, AppointData a, int t) {
            ++count; code = c; text = m; appointment = a; type = t;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_getShareLinkFinish, [this](int c, QString l, AppointData a, int t) {
            ++count; code = c; text = l; appointment = a; type = t;
        });
        // The message goes to text and the image address to text2, unlike the share link above,
        // which arrives in text.
        QObject::connect(live, &HttpLiveAppoint::signal_getShareQrCodeFinish, [this](int c, QString m, QString u) {
            ++count; code = c; text = m; text2 = u;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_createPreLiveFinish, [this](int c, QString p, QString r, QString n) {
            ++count; code = c; text = p; text2 = r; text3 = n;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_updatePreLiveFinish, [this](int c, QString m) {
            ++count; code = c; text = m;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_cancelPreLiveFinish, [this](int c, QString m) {
            ++count; code = c; text = m;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_getLiveRoomInviteMemberFinish, [this](int c, QList<VcardInfo> l) {
            ++count; code = c; members = l;
        });
        QObject::connect(live, &HttpLiveAppoint::signal_getLinkInfoFinish,
                         [this](int c, QString room, int status, int meeting, int roomType, int mode) {
                             ++count; code = c; text = room; numbers = {status, meeting, roomType, mode};
                         });
    }
};

} // namespace

class TestHttpLiveAppoint : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

    // The time-out is passed on as given; the tests leave it at 0 except where the double stays
    // silent.
    LiveReports run(const std::function<void(HttpLiveAppoint*)>& call, int timeoutMs = 0)
    {
        return m_double.runReports<HttpLiveAppoint, LiveReports>(call, timeoutMs);
    }

    // The text has no time zone and is read as local time. Results therefore depend on the
    // machine's zone, but a value converted to text and back on the same machine still matches.
    static qint64 msOf(const QString& text)
    {
        return QDateTime::fromString(text, HttpLiveAppoint::DATE_FORMAT).toMSecsSinceEpoch();
    }

private slots:
    void initTestCase() { QVERIFY(m_double.start(KEYS)); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // Reading one appointment: every ending reports once; a reply that is no JSON object
    // with an integer code fails with -1.
    void preLiveInfoOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("overdue");
        // The begin time has odd milliseconds to show that they survive, and the end time is 0 to
        // show how an unset date is reported.
        QTest::newRow("success") << 200
            << QByteArray("{\"code\":0,\"errorMessage\":\"\",\"data\":{\"subject\":\"周会\",\"beginDate\":1700000000123,"
                          "\"endDate\":0,\"status\":2,\"roomId\":\"r1\",\"locked\":true,\"guestCount\":4}}")
            << 0 << "" << false;
        // The answer holds a subject although the code is 5; the checks below expect it to be
        // ignored.
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":5,\"errorMessage\":\"不存在\",\"data\":{\"subject\":\"s\"}}")
                                       << 5 << "不存在" << false;
        QTest::newRow("without code") << 200 << QByteArray("{\"data\":{}}") << -1 << "" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << -1 << "" << false;
        // The body alone would be a success, so it is the status other than 200 that makes this
        // fail.
        QTest::newRow("status 201") << 201 << QByteArray("{\"code\":0}") << -1 << "" << false;
        QTest::newRow("time-out") << 0 << QByteArray() << -1 << "" << false;
        // The code stays at the record's initial -100, because only the overdue signal may fire.
        QTest::newRow("expired login") << 480 << QByteArray() << -100 << "" << true;
    }

    void preLiveInfoOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, overdue);
        m_double.answerAt(pathOf("LIVE_GET_PRELIVE_INFO"), status, body);
        // The room id holds the characters that would break a form, and 7 is a type that has to
        // come back unchanged with the result.
        const LiveReports reports = run([](HttpLiveAppoint* live) { live->getPreLiveInfo(QStringLiteral("a&b=c d"), 7); },
                                        status == 0 ? kHeldAnswerTimeoutMs : 0);
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.overdue, overdue ? 1 : 0);
        QCOMPARE(reports.code, code);
        // Checked before the early return, so the form is verified for the expired login too.
        QCOMPARE(m_double.onlyRequest().body, QByteArray("roomId=a%26b%3Dc%20d"));
        if (overdue)
            return;
        QCOMPARE(reports.text, message);
        QCOMPARE(reports.type, 7);
        if (code == 0) {
            QCOMPARE(reports.appointment.subject, QStringLiteral("周会"));
            // The date is reported as text; turning it back must give 1700000000123, so the format
            // may not drop the last 123 milliseconds.
            QCOMPARE(msOf(reports.appointment.beginDate), Q_INT64_C(1700000000123));
            // An end time of 0 is reported as the text -1, not as a date in 1970.
            QCOMPARE(reports.appointment.endDate, QStringLiteral("-1"));
            QCOMPARE(reports.appointment.status, 2);
            QVERIFY(reports.appointment.locked);
            // The answer does not name this switch, so a successful read gives false. After a
            // failure the appointment keeps its defaults, where the switch is true.
            QVERIFY(!reports.appointment.sendMsgEnable);
            QCOMPARE(reports.appointment.guestCount, 4);
        } else {
            QCOMPARE(reports.appointment.subject, QString());
            QVERIFY(reports.appointment.sendMsgEnable);
        }
    }

    // The forms of create and update.
    void createAndUpdateForms()
    {
        // Only these fields are set; the switches in the expected form below come from the
        // defaults of AppointData.
        AppointData appointment;
        appointment.creator = QStringLiteral("u100");
        appointment.subject = QStringLiteral("A&B");
        appointment.detail = QStringLiteral("d");
        appointment.remindTime = 15;
        m_double.answerAt(pathOf("LIVE_CREATE_PRE_LIVE"), 200,
                          "{\"code\":3,\"data\":{\"preId\":\"p\",\"roomId\":\"r\",\"roomNumber\":\"88\"}}");
        LiveReports reports = run([&](HttpLiveAppoint* live) { live->createPreLive(appointment); });
        // A refused create still hands over the ids the answer holds.
        QCOMPARE(reports.code, 3);
        QCOMPARE(reports.text, QStringLiteral("p"));
        QCOMPARE(reports.text2, QStringLiteral("r"));
        QCOMPARE(reports.text3, QStringLiteral("88"));
        // An empty guest list is still sent, while the unset dates and the unset preId do not
        // appear in the form.
        QCOMPARE(m_double.onlyRequest().body,
                 QByteArray("creator=u100&subject=A%26B&detail=d&guestList=&remindTime=15&locked=false"
                            "&sendMsgEnable=true&videoRecord=true&rewardEnable=true"));

        // Forgets the create request; otherwise onlyRequest would find two. The appointment itself
        // is kept and extended.
        m_double.reset();
        appointment.preId = QStringLiteral("p");
        appointment.beginDate = QStringLiteral("2024-01-02 03:04:05.006");
        // Cannot be parsed, so the field has to be left out of the form instead of being sent with
        // a made-up time.
        appointment.endDate = QStringLiteral("not a date");
        appointment.delGuestList = QStringList{QStringLiteral("g1"), QStringLiteral("g2")};
        m_double.answerAt(pathOf("LIVE_UPDATE_PRE_LIVE"), 200, "{\"code\":0,\"errorMessage\":\"ok\"}");
        reports = run([&](HttpLiveAppoint* live) { live->updatePreLive(appointment); });
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.text, QStringLiteral("ok"));
        const LoopbackRequest sent = m_double.onlyRequest();
        // The same field goes out as detail on create and as details on update.
        QCOMPARE(sent.params.value(QStringLiteral("details")), QStringLiteral("d"));
        // The date text is sent as milliseconds since the epoch, with its 6 milliseconds kept.
        QCOMPARE(sent.params.value(QStringLiteral("beginDate")),
                 QString::number(msOf(QStringLiteral("2024-01-02 03:04:05.006"))));
        QVERIFY(!sent.params.contains(QStringLiteral("endDate")));
        // The list of added guests was not set and is left out, whereas create sends its empty
        // guestList.
        QVERIFY(!sent.params.contains(QStringLiteral("addGuestList")));
        QCOMPARE(sent.params.value(QStringLiteral("delGuestList")), QStringLiteral("g1,g2"));
    }

    // A shared link: the room, or the fixed failure values.
    void linkInfo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("roomStatus");
        QTest::newRow("found") << 200 << QByteArray("{\"code\":0,\"data\":{\"roomId\":\"r5\",\"status\":1}}") << 0 << "r5" << 1;
        // The answer names a room, but a refusal must not pass it on; the code 9 itself is kept. A
        // refused create, in contrast, does hand over its ids.
        QTest::newRow("refused") << 200 << QByteArray("{\"code\":9,\"data\":{\"roomId\":\"r5\"}}") << 9 << "" << 0;
        QTest::newRow("server error") << 500 << QByteArray() << -1 << "" << 0;
    }

    void linkInfo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, room);
        QFETCH(int, roomStatus);
        m_double.answerAt(pathOf("LIVE_GET_LINKINFO"), status, body);
        const LiveReports reports = run([](HttpLiveAppoint* live) { live->getLinkInfo(QStringLiteral("s1")); });
        QCOMPARE(reports.code, code);
        QCOMPARE(reports.text, room);
        // Only the status varies. None of the answers gives the other three values, so 2, 0 and 0
        // are what a missing value and a failure both yield.
        QCOMPARE(reports.numbers, (QList<int>{roomStatus, 2, 0, 0}));
        QCOMPARE(m_double.onlyRequest().body, QByteArray("shareId=s1"));
    }

    void inviteMembersAndShare()
    {
        // The empty picture has to be replaced by the default head image, so that a member without
        // one can still be shown.
        m_double.answerAt(pathOf("LIVE_GET_INVITE_MEMBER"), 200,
                          "{\"code\":0,\"data\":{\"members\":[{\"userId\":\"u1\",\"nickName\":\"张\",\"picture\":\"\"}]}}");
        LiveReports reports = run([](HttpLiveAppoint* live) { live->getLiveRoomInviteMember(QStringLiteral("r"), 2, 50); });
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.members.size(), 1);
        QCOMPARE(reports.members.first().getNickName(), QStringLiteral("张"));
        QCOMPARE(reports.members.first().getPhotoName(), QString::fromLatin1(DEFAULT_HEAD_IMAGE));
        QCOMPARE(m_double.onlyRequest().body, QByteArray("roomId=r&pageNum=2&pageSize=50"));

        m_double.reset();
        m_double.answerAt(pathOf("LIVE_GET_SHARE_LINK"), 200,
                          "{\"code\":0,\"data\":{\"linkUrl\":\"https://x.example/l\",\"subject\":\"s\",\"beginDate\":0}}");
        // The 3 is a type passed through to the report, as with getPreLiveInfo.
        reports = run([](HttpLiveAppoint* live) { live->getShareLink(QStringLiteral("r"), 3); });
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.text, QStringLiteral("https://x.example/l"));
        QCOMPARE(reports.appointment.subject, QStringLiteral("s"));
        // A begin time of 0 gives an empty text here, not the -1 that getPreLiveInfo gives for an
        // end time of 0.
        QCOMPARE(reports.appointment.beginDate, QString());
        QCOMPARE(reports.type, 3);

        m_double.reset();
        m_double.answerAt(pathOf("LIVE_GET_SHARE_QRCODE"), 200, "{\"code\":0,\"data\":{\"imageUrl\":\"i\"}}");
        reports = run([](HttpLiveAppoint* live) { live->getShareQrCode(QStringLiteral("r")); });
        QCOMPARE(reports.text2, QStringLiteral("i"));

        m_double.reset();
        // Has no errorMessage; code 0 alone is enough for a success.
        m_double.answerAt(pathOf("LIVE_CANCEL_PRE_LIVE"), 200, "{\"code\":0}");
        // The space and the ampersand must arrive as %20 and %26, or the service would read a
        // shorter room id.
        reports = run([](HttpLiveAppoint* live) { live->cancelPreLive(QStringLiteral("r 1&")); });
        QCOMPARE(reports.code, 0);
        QCOMPARE(m_double.onlyRequest().body, QByteArray("roomId=r%201%26"));
    }
};

QTEST_GUILESS_MAIN(TestHttpLiveAppoint)
#include "tst_httpliveappoint.moc"
