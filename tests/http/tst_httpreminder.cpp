/*
 * Runs the reminder request through its possible endings and checks what it reports, what it logs
 * and what it sends. Each row of outcomes_data gives an HTTP status and body together with the
 * expected report and business error. outcomes sets that answer on the reminder path, starts one
 * request, waits for its end and then compares. A status of 0 stands for an answer that is held
 * back, so that the request runs into its time-out.
 */
#include "ServiceDouble.h"

#include "http/HttpReminder.h"


namespace {

const QString REMINDER = QStringLiteral("/center/reminder/getReminder.do");

} // namespace

class TestHttpReminder : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

private slots:
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // Every ending reports once; business errors only where the answer was refused or broken.
    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("businessDetail");   // empty: no business error
        QTest::addColumn<bool>("overdue");
        // The first id is a JSON number and the second is text; both must arrive as text. The
        // second entry leaves out hireYears and url, which must then read as 0 and an empty
        // string.
        QTest::newRow("success") << 200
            << QByteArray("{\"code\":0,\"result\":[{\"id\":1,\"type\":\"hire\",\"hireYears\":3,\"userName\":\"王\","
                          "\"url\":\"u\"},{\"id\":\"2\",\"type\":\"birthday\"}]}")
            << true << 2 << "" << false;
        // An empty list is reported as no success, yet it is not logged as a business error.
        QTest::newRow("empty result") << 200 << QByteArray("{\"code\":0,\"result\":[]}") << false << 0 << "" << false;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":1}") << false << 0 << "{\"code\":1}" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << false << 0 << "oops" << false;
        // Status 999 logs nothing although it has a body, unlike the 500 below, whose body becomes
        // the error detail.
        QTest::newRow("degraded") << 999 << QByteArray("busy") << false << 0 << "" << false;
        QTest::newRow("server error") << 500 << QByteArray("down") << false << 0 << "down" << false;
        QTest::newRow("time-out") << 0 << QByteArray() << false << 0 << "" << false;
        QTest::newRow("expired login") << 480 << QByteArray() << false << 0 << "" << true;
    }

    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, items);
        QFETCH(QString, businessDetail);
        QFETCH(bool, overdue);
        m_double.answerAt(REMINDER, status, body);

        int reports = 0;
        int overdueReports = 0;
        bool reportedSuccess = false;
        QList<ReminderData> reminders;
        auto* request = new HttpReminder;
        // Checks the default before the time-out row replaces it with a shorter one.
        QCOMPARE(request->timeout(), HttpReminder::TIMEOUT_MS);
        if (status == 0)
            request->setTimeout(kHeldAnswerTimeoutMs);
        // Both signals raise the same counter, so a request that gave both reports would end with
        // 2 and fail.
        connect(request, &HttpReminder::signal_UserOverdue, [&] { ++reports; ++overdueReports; });
        connect(request, &HttpReminder::signal_getReminderListFinished, [&](bool ok, QList<ReminderData> list) {
            ++reports; reportedSuccess = ok; reminders = list;
        });
        request->getReminderList();
        QVERIFY(m_double.awaitEnd(request, [&reports] { return reports > 0; }));

        QCOMPARE(reports, 1);
        QCOMPARE(overdueReports, overdue ? 1 : 0);
        QCOMPARE(reportedSuccess, success);
        QCOMPARE(reminders.size(), items);
        if (items > 0) {
            QCOMPARE(reminders.at(0).id, QStringLiteral("1"));
            QCOMPARE(reminders.at(0).hireYears, 3);
            QCOMPARE(reminders.at(0).userName, QStringLiteral("王"));
            QCOMPARE(reminders.at(1).type, QStringLiteral("birthday"));
            QCOMPARE(reminders.at(1).hireYears, 0);
            QCOMPARE(reminders.at(1).url, QString());
        }
        // The expected detail doubles as the switch: an empty one means that no error may be
        // logged, otherwise exactly one with the raw answer body as its detail.
        const QList<Json::Value> errors = m_double.businessErrors();
        QCOMPARE(errors.size(), businessDetail.isEmpty() ? 0 : 1);
        if (!businessDetail.isEmpty()) {
            QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()), QStringLiteral("pellow-reminder-20001"));
            QCOMPARE(QString::fromStdString(errors.first()["errorDetail"].asString()), businessDetail);
            QCOMPARE(QString::fromStdString(errors.first()["activityName"].asString()), QStringLiteral("Reminderpage"));
        }
        // Holds for every row: however the call ends, one request was sent, with this body.
        QCOMPARE(m_double.onlyRequest().body, QByteArray("clientType=PC"));
    }
};

QTEST_GUILESS_MAIN(TestHttpReminder)
#include "tst_httpreminder.moc"
