/*
 * Exercises the list, add, delete, move and promotion calls of HttpCloudEmotion against a scripted
 * service double, covering reported results, recorded business errors, form bodies and local
 * picture paths. A test scripts an answer for a path and hands its call to run(), which notes the
 * request's folders just before the call starts and returns a CloudReports filled from the
 * signals. The request that was sent is then read back from the double. Tests that make several
 * calls have to reset the double between them, because its recorded requests and answers are
 * shared.
 */
#include "ServiceDouble.h"

#include "HostileHeads.h"
#include "http/HttpCloudEmotion.h"

#include <QImage>

namespace {

const QString LIST = QStringLiteral("/center/emojiOperate/downloadAllEmoji.do");
const QString ADD = QStringLiteral("/center/emojiOperate/addEmoji.do");
const QString DELETE = QStringLiteral("/center/emojiOperate/deleteEmoji.do");
const QString MOVE = QStringLiteral("/center/emojiOperate/changeEmojiOrder.do");
const QString PROMOTION = QStringLiteral("/center/emojiOperate/downloadAllPromotionEmoji.do");
const QString ENABLE = QStringLiteral("/center/emojiOperate/obtainPromotionEnable.do");

// Collects the signals of one request. Each report overwrites the fields of the one before while
// count goes on rising, so the fields belong to a single known report only when count is 1. The
// slots hold a pointer to this object, so it must stay in place while the request can still emit.
struct CloudReports
{
    int count = 0;
    int overdue = 0;
    bool success = false;
    // No test expects this start value, so a report that never came cannot pass for code 0.
    int code = -100;
    QList<CloudEmotionData> list;
    QString version;
    bool enabled = false;
    QString iconId;
    QString fileName;

    void watch(HttpCloudEmotion* request)
    {
        // Four signals share this signature and therefore one slot. The struct does not record
        // which of them fired.
        auto onList = [this](bool ok, int nCode, QList<CloudEmotionData> data, const QString& v) {
            ++count; success = ok; code = nCode; list = data; version = v;
        };
        // An expired login counts as a report but leaves success, code and list at their start
        // values.
        QObject::connect(request, &HttpCloudEmotion::signal_UserOverdue, [this] { ++count; ++overdue; });
        QObject::connect(request, &HttpCloudEmotion::signal_getCloudEmotionListFinished, onList);
        QObject::connect(request, &HttpCloudEmotion::signal_addCloudEmotionFinished, onList);
        QObject::connect(request, &HttpCloudEmotion::signal_moveCloudEmotionFinished, onList);
        QObject::connect(request, &HttpCloudEmotion::signal_getCloudPromotionEmotionListFinished, onList);
        // Deleting reports a version but no list, so list stays empty after it.
        QObject::connect(request, &HttpCloudEmotion::signal_deleteCloudEmotionFinished,
                         [this](bool ok, int nCode, const QString& v) { ++count; success = ok; code = nCode; version = v; });
        QObject::connect(request, &HttpCloudEmotion::signal_getCloudPromotionEnableFinished,
                         [this](bool ok, int nCode, bool on, const QString& icon, const QString& file) {
                             ++count; success = ok; code = nCode; enabled = on; iconId = icon; fileName = file;
                         });
    }
};

} // namespace

// The double lives as long as the test object, while the two folder members are overwritten by
// each run() and describe the latest one.
class TestHttpCloudEmotion : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Copied from the request in run(), so that paths can be compared after the request has ended.
    QString m_cloudDir;
    QString m_promotionDir;

    CloudReports run(const std::function<void(HttpCloudEmotion*)>& call, int timeoutMs = 0)
    {
        // Wraps the test's call to read the folders first, at the point where the request exists
        // and has not been started.
        const auto withFolders = [&](HttpCloudEmotion* request) {
            m_cloudDir = request->cloudDir();
            m_promotionDir = request->promotionDir();
            call(request);
        };
        // The template arguments name the request class and the class that collects its reports. A
        // time-out of 0 asks for no special limit.
        return m_double.runReports<HttpCloudEmotion, CloudReports>(withFolders, timeoutMs);
    }

private slots:
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    // Checked after each data row, so a complaint of the double is charged to the row that caused
    // it.
    void cleanup() { QVERIFY(m_double.finish()); }

    // The cloud set: every ending reports once, with the list's client error code.
    void listOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("businessDetail");   // empty: no business error
        // One answer covers several rules: the code may be text, a version above 32 bits comes
        // back unshortened as text, "../x" is cut down to "x", and the entry named ".." is
        // dropped. That leaves two of the three entries.
        const QByteArray list = "{\"code\":\"0\",\"data\":{\"version\":3000000000,\"datalist\":["
                                "{\"requestId\":\"r1\",\"time\":\"t1\",\"fileName\":\"a.gif\"},"
                                "{\"requestId\":\"r2\",\"time\":5,\"fileName\":\"../x\"},"
                                "{\"requestId\":\"r3\",\"fileName\":\"..\"}]}}";
        QTest::newRow("success") << 200 << list << true << 0 << 2 << "3000000000" << "";
        // Code 4 is a success with an empty list here, whereas errorCodes expects the same code to
        // fail an add.
        QTest::newRow("nothing kept") << 200 << QByteArray("{\"code\":4}") << true << 4 << 0 << "" << "";
        QTest::newRow("data without members") << 200 << QByteArray("{\"code\":0,\"data\":{}}") << true << 0 << 0 << ""
                                              << "";
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":9}") << false << 9 << 0 << ""
                                       << "{\"code\":9}";
        // A missing or unreadable code is reported as 0, the same number as success. Callers have
        // to go by the success flag, not by the code alone.
        QTest::newRow("no code") << 200 << QByteArray("{\"data\":{}}") << false << 0 << 0 << ""
                                 << "{\"data\":{}}";
        QTest::newRow("code not a number") << 200 << QByteArray("{\"code\":\"ok\"}") << false << 0 << 0 << ""
                                           << "{\"code\":\"ok\"}";
        QTest::newRow("not JSON") << 200 << QByteArray("busy") << false << 0 << 0 << "" << "busy";
        // With an empty body the HTTP status becomes the detail of the business error; the rows
        // above use the body itself.
        QTest::newRow("server error") << 500 << QByteArray() << false << 0 << 0 << "" << "500";
        // Status 999 and a time-out fail the call but record no business error, unlike the 500 in
        // the row before.
        QTest::newRow("degraded") << 999 << QByteArray() << false << 0 << 0 << "" << "";
        QTest::newRow("time-out") << 0 << QByteArray() << false << 0 << 0 << "" << "";
    }

    void listOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(int, items);
        QFETCH(QString, version);
        QFETCH(QString, businessDetail);
        m_double.answerAt(LIST, status, body);
        // Only the row with status 0, whose answer is held back, gets a time-out of its own; the
        // other rows pass 0.
        const CloudReports reports = run([](HttpCloudEmotion* request) { request->getCloudEmotionList(QStringLiteral("17")); },
                                         status == 0 ? kHeldAnswerTimeoutMs : 0);
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.success, success);
        QCOMPARE(reports.code, code);
        QCOMPARE(reports.list.size(), items);
        QCOMPARE(reports.version, version);
        // Only the "success" row has items, so the names and times below belong to its answer.
        if (items > 0) {
            QCOMPARE(reports.list.at(0).strLocalPath, m_cloudDir + QStringLiteral("a.gif"));
            QCOMPARE(reports.list.at(0).strTime, QStringLiteral("t1"));
            // A server name with folder steps stays in the user's cloud folder.
            QCOMPARE(reports.list.at(1).strLocalPath, m_cloudDir + QStringLiteral("x"));
            QCOMPARE(reports.list.at(1).strRequestId, QStringLiteral("r2"));
            QVERIFY(m_cloudDir.endsWith(QStringLiteral("/designEmotion/u100/cloud/")));
        }
        const QList<Json::Value> errors = m_double.businessErrors();
        // An empty detail in the table means that no business error may be recorded; otherwise
        // there must be exactly one.
        QCOMPARE(errors.size(), businessDetail.isEmpty() ? 0 : 1);
        if (!businessDetail.isEmpty()) {
            QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()), QStringLiteral("pellow-emoji-20005"));
            QCOMPARE(QString::fromStdString(errors.first()["errorDetail"].asString()), businessDetail);
            QCOMPARE(QString::fromStdString(errors.first()["activityName"].asString()), QStringLiteral("Emoji"));
        }
        const LoopbackRequest sent = m_double.onlyRequest();
        QCOMPARE(sent.body, QByteArray("userId=u100&version=17"));
    }

    // Versions the caller holds go out as 32-bit numbers, anything else as 0.
    void listVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("text") << "abc" << "0";
        // 3000000000 would fit an unsigned 32-bit number but is above 2147483647, the signed
        // limit, so it goes out as 0. The list answer can deliver such a version, and a caller
        // that passes it back asks with 0.
        QTest::newRow("beyond 32 bits") << "3000000000" << "0";
        QTest::newRow("number") << "17" << "17";
    }

    void listVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, sent);
        // Code 4 is enough of an answer here: it counts as success for the promotion list too, and
        // no data is needed to check the version that was sent.
        m_double.answerAt(PROMOTION, 200, "{\"code\":4}");
        const CloudReports reports = run([&](HttpCloudEmotion* request) { request->getCloudPromotionEmotionList(version); });
        QVERIFY(reports.success);
        QCOMPARE(reports.code, 4);
        QCOMPARE(m_double.onlyRequest().params.value(QStringLiteral("version")), sent);
    }

    // Each operation records its own client error code.
    void errorCodes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<int>("code");
        QTest::newRow("add refused") << ADD << 200 << QByteArray("{\"code\":4}") << "pellow-emoji-20001" << 4;
        // Adding has two error codes: service code 20020 is recorded as 20002, while other
        // refusals and server errors give 20001.
        QTest::newRow("add over the limit") << ADD << 200 << QByteArray("{\"code\":20020}") << "pellow-emoji-20002" << 20020;
        // After an HTTP error the reported code is 0 with success false, as no service code was
        // read.
        QTest::newRow("add server error") << ADD << 500 << QByteArray() << "pellow-emoji-20001" << 0;
        // The code may arrive as text; "3" is reported as the number 3.
        QTest::newRow("delete refused") << DELETE << 200 << QByteArray("{\"code\":\"3\"}") << "pellow-emoji-20003" << 3;
        QTest::newRow("move server error") << MOVE << 500 << QByteArray() << "pellow-emoji-20004" << 0;
        QTest::newRow("move not JSON") << MOVE << 200 << QByteArray("x") << "pellow-emoji-20004" << 0;
        QTest::newRow("promotion server error") << PROMOTION << 500 << QByteArray() << "pellow-emoji-20006" << 0;
        QTest::newRow("switch refused") << ENABLE << 200 << QByteArray("{\"code\":8}") << "pellow-emoji-20007" << 8;
    }

    void errorCodes()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorCode);
        QFETCH(int, code);
        m_double.answerAt(path, status, body);
        const CloudReports reports = run([&](HttpCloudEmotion* request) {
            // The path picks the operation. The final else serves ENABLE, so a row with a new path
            // needs its own branch here or it would run the switch query. An add with an empty
            // list is still sent, which lets its rows be answered.
            if (path == ADD)
                request->addCloudEmotion({});
            else if (path == DELETE)
                request->deleteCloudEmotion({QStringLiteral("a")});
            else if (path == MOVE)
                request->moveCloudEmotion({QStringLiteral("a")});
            else if (path == PROMOTION)
                request->getCloudPromotionEmotionList(QString());
            else
                request->getCloudPromotionEnable();
        });
        QCOMPARE(reports.count, 1);
        QVERIFY(!reports.success);
        QCOMPARE(reports.code, code);
        QCOMPARE(reports.list.size(), 0);
        QCOMPARE(m_double.businessErrorCodes(), QStringList{errorCode});
    }

    // The forms of add, delete and move: JSON built, not pasted, and percent-encoded.
    void changeBodies()
    {
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        // Width and height differ, so swapped values would show: 40 wide and 30 high must come
        // back as "40" and "30".
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString png = pictures.filePath(QStringLiteral("x.png"));
        QVERIFY(image.save(png, "PNG"));
        CloudEmotionData readable;
        readable.strLocalPath = png;
        // The quote in the id breaks any JSON that is put together from plain text. It must come
        // back unchanged after parsing.
        readable.strRequestId = QStringLiteral("r\"1");
        CloudEmotionData missing;
        // This file is never created. Its entry must still be sent, with height 0 and an empty
        // file name, rather than be dropped.
        missing.strLocalPath = pictures.filePath(QStringLiteral("gone.png"));
        missing.strRequestId = QStringLiteral("r2");

        m_double.answerAt(ADD, 200, "{\"code\":0,\"data\":{\"version\":4,\"datalist\":[{\"requestId\":\"r1\",\"time\":\"t\","
                                    "\"fileName\":\"x.png\"}]}}");
        const CloudReports added = run([&](HttpCloudEmotion* request) { request->addCloudEmotion({readable, missing}); });
        QVERIFY(added.success);
        QCOMPARE(added.version, QStringLiteral("4"));
        QCOMPARE(added.list.size(), 1);
        LoopbackRequest sent = m_double.onlyRequest();
        QCOMPARE(sent.params.value(QStringLiteral("source")), QStringLiteral("pc"));
        Json::Value elements;
        // The form field is already percent-decoded in params, so parsing it checks the JSON
        // alone. The sizes are JSON texts, not numbers, hence asString() below.
        QVERIFY(Json::Reader().parse(sent.params.value(QStringLiteral("emojiJsons")).toStdString(), elements));
        QCOMPARE(int(elements.size()), 2);
        QCOMPARE(QString::fromStdString(elements[0]["requestId"].asString()), QStringLiteral("r\"1"));
        QCOMPARE(QString::fromStdString(elements[0]["height"].asString()), QStringLiteral("30"));
        QCOMPARE(QString::fromStdString(elements[0]["width"].asString()), QStringLiteral("40"));
        QCOMPARE(QString::fromStdString(elements[0]["fileName"].asString()), QStringLiteral("x.png"));
        QCOMPARE(QString::fromStdString(elements[1]["height"].asString()), QStringLiteral("0"));
        QCOMPARE(QString::fromStdString(elements[1]["fileName"].asString()), QString());

        // Clears the add request first; otherwise onlyRequest() would find two requests after the
        // delete.
        m_double.reset();
        m_double.answerAt(DELETE, 200, "{\"code\":0,\"data\":{\"version\":6}}");
        const CloudReports deleted = run([](HttpCloudEmotion* request) {
            // An unencoded & would end the form field early. The id must come back whole as "b&c".
            request->deleteCloudEmotion({QStringLiteral("a"), QStringLiteral("b&c")});
        });
        QVERIFY(deleted.success);
        QCOMPARE(deleted.version, QStringLiteral("6"));
        sent = m_double.onlyRequest();
        QCOMPARE(sent.params.value(QStringLiteral("reqIds")),
                 QStringLiteral("[{\"requestId\":\"a\"},{\"requestId\":\"b&c\"}]"));
        // The raw body is checked here, so this also fixes source as the last field.
        QVERIFY(sent.body.endsWith("&source=pc"));

        m_double.reset();
        // The first entry has both time and updateTime, the second only time. A move takes strTime
        // from updateTime, so the results are "u" and an empty text, not "t".
        m_double.answerAt(MOVE, 200, "{\"code\":0,\"data\":{\"datalist\":[{\"requestId\":\"a\",\"time\":\"t\","
                                     "\"updateTime\":\"u\",\"fileName\":\"a.png\"},{\"requestId\":\"b\",\"time\":\"t\","
                                     "\"fileName\":\"b.png\"}]}}");
        // An empty list is sent as "[]", and the list in the answer is still read.
        const CloudReports moved = run([](HttpCloudEmotion* request) { request->moveCloudEmotion({}); });
        QVERIFY(moved.success);
        QCOMPARE(moved.list.size(), 2);
        QCOMPARE(moved.list.at(0).strTime, QStringLiteral("u"));
        QCOMPARE(moved.list.at(1).strTime, QString());
        QCOMPARE(m_double.onlyRequest().params.value(QStringLiteral("reqIds")), QStringLiteral("[]"));
    }

    // Promotion pictures are named after their request id, inside the promotion folder.
    // The sizes sent with a cloud add come from the header of an allow-listed picture; any
    // other file is sent without a size, and nothing of it is decoded or opened as a FIFO.
    void addSizesFromHeadersOnly_data() { HostileHeads::addRows(); }
    void addSizesFromHeadersOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // The row provides the file and later tells which FIFOs were opened, so it has to live
        // until the checks are done.
        const HostileHeads::Row row(name);
        QVERIFY(row.isValid());
        CloudEmotionData picture;
        picture.strLocalPath = row.path();
        picture.strRequestId = QStringLiteral("r1");
        m_double.answerAt(ADD, 200, "{\"code\":0,\"data\":{\"version\":4,\"datalist\":[]}}");
        // Has to come directly before the run, so that the peak read below does not include memory
        // used by earlier tests.
        HostilePictures::resetPeak();
        const CloudReports added = run([&](HttpCloudEmotion* request) { request->addCloudEmotion({picture}); });
        QVERIFY(added.success);
        // Peak minus current resident memory must stay under 65536 KiB. Decoding would break that:
        // a picture of 8000 by 8000 pixels at 4 bytes each takes 250000 KiB. VmHWM and VmRSS are
        // fields of the Linux process status.
        QVERIFY(HostilePictures::statusKiB("VmHWM:") - HostilePictures::statusKiB("VmRSS:") < 64 * 1024);
        QCOMPARE(row.fifosOpened(), QStringList());
        Json::Value elements;
        QVERIFY(Json::Reader().parse(m_double.onlyRequest().params.value(QStringLiteral("emojiJsons")).toStdString(),
                                     elements));
        // std::stoi throws on an empty text, so a picture without a known size has to be sent as
        // "0", not left blank.
        const int width = std::stoi(elements[0]["width"].asString());
        // The two named rows must carry the width from their headers. Refused rows must carry 0,
        // except those starting with "truncated" or "huge", whose width is not compared.
        if (name == HostileHeads::big())
            QCOMPARE(width, 8000);
        else if (name == HostileHeads::sound())
            QCOMPARE(width, 300);
        // Formats off the allow-list and files that are no pictures carry no size; a sound
        // header of a damaged body still does.
        else if (refused && !name.startsWith(QLatin1String("truncated")) && !name.startsWith(QLatin1String("huge")))
            QCOMPARE(width, 0);
    }

    void promotionPaths()
    {
        // The local name is the request id plus what follows the last dot of the file name:
        // "a.b.gif" gives "p1.gif", and "plain" has no dot and gives "p2." with the dot kept.
        // Folder steps in the id are removed, so "../../p3" gives "p3.png" inside the folder.
        m_double.answerAt(PROMOTION, 200, "{\"code\":0,\"data\":{\"version\":\"x\",\"datalist\":["
                                          "{\"requestId\":\"p1\",\"fileName\":\"a.b.gif\"},"
                                          "{\"requestId\":\"p2\",\"fileName\":\"plain\"},"
                                          "{\"requestId\":\"../../p3\",\"fileName\":\"c.png\"}]}}");
        const CloudReports reports = run([](HttpCloudEmotion* request) { request->getCloudPromotionEmotionList(QStringLiteral("1")); });
        QVERIFY(reports.success);
        QCOMPARE(reports.list.size(), 3);
        // The folder name is compared letter by letter with the spelling used on disk; changing it
        // on one side only breaks this check.
        QVERIFY(m_promotionDir.endsWith(QStringLiteral("/designEmotion/u100/promption/")));
        QCOMPARE(reports.list.at(0).strLocalPath, m_promotionDir + QStringLiteral("p1.gif"));
        QCOMPARE(reports.list.at(1).strLocalPath, m_promotionDir + QStringLiteral("p2."));
        QCOMPARE(reports.list.at(2).strLocalPath, m_promotionDir + QStringLiteral("p3.png"));
    }

    void promotionSwitch()
    {
        // The switch arrives as the number 1, not as a JSON true, and must still read as enabled.
        m_double.answerAt(ENABLE, 200, "{\"code\":0,\"data\":{\"requestId\":\"i1\",\"enable\":1,\"fileName\":\"f.png\"}}");
        const CloudReports reports = run([](HttpCloudEmotion* request) { request->getCloudPromotionEnable(); });
        QVERIFY(reports.success);
        QVERIFY(reports.enabled);
        QCOMPARE(reports.iconId, QStringLiteral("i1"));
        QCOMPARE(reports.fileName, QStringLiteral("f.png"));
        QCOMPARE(m_double.onlyRequest().body, QByteArray("userId=u100"));
    }

    void expiredLogin()
    {
        m_double.answerAt(LIST, 480, "{}");
        const CloudReports reports = run([](HttpCloudEmotion* request) { request->getCloudEmotionList(QString()); });
        // A count of 1 together with one overdue report means that no list report came along with
        // it.
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.overdue, 1);
    }
};

// QImage works without a GUI application, so a QCoreApplication is enough even for the test that
// writes a PNG.
QTEST_GUILESS_MAIN(TestHttpCloudEmotion)
#include "tst_httpcloudemotion.moc"
