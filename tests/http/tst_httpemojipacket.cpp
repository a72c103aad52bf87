/*
 * Drives the four emoji packet requests against a local service double and checks what each
 * reports. A test sets the answer for a path, a helper starts the request, collects its signal's
 * arguments in a PacketReports and waits until something has fired, and the test then compares
 * that record and often the form that was sent. The answer must be in place before the request
 * starts. One double serves the whole class; it is started once, reset before each data row and
 * checked after it.
 */
#include "ServiceDouble.h"

#include "constants/OutsideBounds.h"
#include "http/HttpAddEmojiPacket.h"
#include "http/HttpGetEmojiPacketInfo.h"
#include "http/HttpGetEmojiPacketList.h"
#include "http/HttpRemoveEmojiPacket.h"


namespace {

const QString ADD = QStringLiteral("/center/emojiPacket/addEmojiPacket.do");
const QString INFO = QStringLiteral("/center/emojiPacket/getEmojiPacketInfo.do");
const QString LIST = QStringLiteral("/center/emojiPacket/getEmojiPacketList.do");
const QString REMOVE = QStringLiteral("/center/emojiPacket/removeEmojiPacket.do");

// What one request reported. The lambdas connected to its signals hold this record by reference,
// so it has to stay in scope while the request can still emit.
struct PacketReports
{
    int count = 0;
    // An expired login raises this and count together, so count 1 with overdue 1 proves that no
    // result signal came as well.
    int overdue = 0;
    // Stays at -100 until a result signal sets it, so silence cannot pass for the success code 0.
    int code = -100;
    // Removal puts its one text here: the new version on success, the service's message on a
    // refusal.
    QString version;
    EmojiPacketDetail packet;
    QList<EmojiPacketDetail> packets;
};

} // namespace

class TestHttpEmojiPacket : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

    // Waits for the end of a started request whose result the caller connected to reports.
    void finish(HttpEmojiPacketRequest* request, PacketReports& reports)
    {
        // An expired login ends a request without its result signal, so it must count as an ending
        // too, or the wait below would miss it.
        QObject::connect(request, &CHttpRequest::signal_UserOverdue, [&reports] { ++reports.count; ++reports.overdue; });
        // A failed QVERIFY leaves this helper and not the test slot. The caller still gets the
        // record, with count 0 if nothing fired.
        QVERIFY(m_double.awaitEnd(request, [&reports] { return reports.count > 0; }));
    }

    PacketReports add(const QString& packetId, int timeoutMs = 0)
    {
        PacketReports reports;
        auto* request = new HttpAddEmojiPacket;
        // With 0 the request keeps its own time-out.
        if (timeoutMs > 0)
            request->setTimeout(timeoutMs);
        connect(request, &HttpAddEmojiPacket::signal_OnRequestFinish,
                [&reports](int iCode, QString version, EmojiPacketDetail info) {
                    ++reports.count; reports.code = iCode; reports.version = version; reports.packet = info;
                });
        // A non-zero return means that nothing was started, so there is no signal to wait for.
        if (request->addEmojiPacket(packetId) != 0)
            return reports;
        finish(request, reports);
        return reports;
    }

    // Sets its own answer, unlike add() and list(), whose callers must have done so before.
    PacketReports remove(const QByteArray& answer)
    {
        m_double.answerAt(REMOVE, 200, answer);
        PacketReports reports;
        auto* request = new HttpRemoveEmojiPacket;
        connect(request, &HttpRemoveEmojiPacket::signal_OnRequestFinish, [&reports](int iCode, QString text) {
            ++reports.count; reports.code = iCode; reports.version = text;
        });
        if (request->removeEmojiPacket(QStringLiteral("p1")) == 0)
            finish(request, reports);
        return reports;
    }

    // Hands the call's return value out through returned, so a test can tell a call refused at the
    // start from one that was answered.
    PacketReports list(int type, const QString& version, int* returned)
    {
        PacketReports reports;
        auto* request = new HttpGetEmojiPacketList;
        connect(request, &HttpGetEmojiPacketList::signal_OnRequestFinish,
                [&reports](int iCode, QList<EmojiPacketDetail> packets, QString v) {
                    ++reports.count; reports.code = iCode; reports.packets = packets; reports.version = v;
                });
        *returned = request->getEmojiPacketList(type, version);
        if (*returned != 0) {
            delete request;
            return reports;
        }
        finish(request, reports);
        return reports;
    }

private slots:
    void initTestCase() { QVERIFY(m_double.start()); }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // Adding a packet: every ending reports once with its code.
    void addOutcomes_data()
    {
        // Status 0 makes the double hold its answer back; addOutcomes() gives that row the short
        // time-out.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("emojis");
        QTest::addColumn<bool>("overdue");
        // The version 5 and the coverId 12 are JSON numbers and are expected as the texts "5" and
        // "12".
        QTest::newRow("added") << 200
            << QByteArray("{\"code\":0,\"data\":{\"version\":5,\"emojiPacket\":{\"emojiPacketId\":\"p9\",\"name\":\"猫\","
                          "\"coverId\":12,\"emojies\":[{\"emojiId\":\"e1\",\"emojiName\":\"笑\"},{\"emojiId\":\"e2\"}]}}}")
            << 0 << "5" << 2 << false;
        QTest::newRow("service error") << 200 << QByteArray("{\"code\":1001,\"msg\":\"no\"}") << 1001 << "" << 0 << false;
        // Code 2 covers the answers that cannot be used. Here the version 5 is present but must be
        // dropped, because the code beside it is missing.
        QTest::newRow("without code") << 200 << QByteArray("{\"data\":{\"version\":5}}") << 2 << "" << 0 << false;
        QTest::newRow("code as text") << 200 << QByteArray("{\"code\":\"0\"}") << 2 << "" << 0 << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 2 << "" << 0 << false;
        QTest::newRow("empty body") << 200 << QByteArray() << 2 << "" << 0 << false;
        QTest::newRow("not found") << 404 << QByteArray() << 2 << "" << 0 << false;
        QTest::newRow("time-out") << 0 << QByteArray() << 1 << "" << 0 << false;
        // The result signal stays silent here, hence the untouched default -100.
        QTest::newRow("expired login") << 480 << QByteArray() << -100 << "" << 0 << true;
    }

    void addOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, version);
        QFETCH(int, emojis);
        QFETCH(bool, overdue);
        m_double.answerAt(ADD, status, body);
        // The id holds "&", "=", a space and a non-ASCII letter. Sent raw, "&x=1" would become a
        // second form field; the body check below expects p9%26x%3D1%20%E4%B8%AD instead.
        const PacketReports reports = add(QStringLiteral("p9&x=1 中"), status == 0 ? kHeldAnswerTimeoutMs : 0);
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.overdue, overdue ? 1 : 0);
        QCOMPARE(reports.code, code);
        QCOMPARE(reports.version, version);
        QCOMPARE(reports.packet.emojis.size(), emojis);
        if (emojis > 0) {
            QCOMPARE(reports.packet.packetId, QStringLiteral("p9"));
            QCOMPARE(reports.packet.packetName, QStringLiteral("猫"));
            QCOMPARE(reports.packet.coverId, QStringLiteral("12"));
            // The answer carries neither an index nor a packet id inside its emojis: the index is
            // the position in the array, the id comes from the packet around them.
            QCOMPARE(reports.packet.emojis.at(0).emojiIndex, 0);
            QCOMPARE(reports.packet.emojis.at(1).emojiIndex, 1);
            QCOMPARE(reports.packet.emojis.at(1).packetId, QStringLiteral("p9"));
            QCOMPARE(reports.packet.emojis.at(0).emojiName, QStringLiteral("笑"));
        }
        // Failed rows get here too: the form and the cookie must be right whatever the answer was.
        const LoopbackRequest sent = m_double.onlyRequest();
        QCOMPARE(sent.body, QByteArray("emojiPacketId=p9%26x%3D1%20%E4%B8%AD&source=pc"));
        QVERIFY(sent.header("cookie").contains("imAuthId=auth-1"));
    }

    // The list's form by type, and its version only as a number.
    void listRequests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("all packets") << 0 << "" << QByteArray("type=0") << 0;
        QTest::newRow("own packets") << 1 << "17" << QByteArray("type=1&version=17") << 1;
        // The version is given but must not be sent: of these rows, type 1 alone adds it to the
        // form.
        QTest::newRow("other type") << 2 << "17" << QByteArray("type=2") << 0;
    }

    void listRequests()
    {
        QFETCH(int, type);
        QFETCH(QString, version);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        m_double.answerAt(LIST, 200, "{\"code\":0,\"data\":{\"version\":8,\"list\":[{\"emojiPacketId\":\"a\",\"name\":\"n\","
                                     "\"coverName\":\"c.png\",\"backgroundId\":\"b\"},{\"emojiPacketId\":\"b\"}]}}");
        int returned = -1;
        const PacketReports reports = list(type, version, &returned);
        QCOMPARE(returned, 0);
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.version, QStringLiteral("8"));
        QCOMPARE(reports.packets.size(), 2);
        QCOMPARE(reports.packets.at(0).coverName, QStringLiteral("c.png"));
        // The answer's text "b" is not taken as a background id, while a cover name given as text
        // is.
        QCOMPARE(reports.packets.at(0).backgroundId, QString());
        // The answer has no status, and it is the same for each row: the value follows from the
        // requested type, 1 for the own packets and 0 otherwise.
        QCOMPARE(reports.packets.at(1).status, status);
        QCOMPARE(m_double.onlyRequest().body, body);
    }

    void listEdgeCases()
    {
        int returned = -1;
        // The own list without a version is refused with 3 before anything is sent, and no signal
        // follows.
        PacketReports reports = list(1, QString(), &returned);
        QCOMPARE(returned, 3);
        QCOMPARE(reports.count, 0);
        QCOMPARE(m_double.service().requestCount(), 0);

        // A version given as text is ignored, yet the answer still counts as a success with an
        // empty list.
        m_double.answerAt(LIST, 200, "{\"code\":0,\"data\":{\"version\":\"8\",\"list\":[]}}");
        reports = list(0, QString(), &returned);
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.version, QString());
        QVERIFY(reports.packets.isEmpty());
    }

    // One packet, and removal with the service's message on a refusal.
    void infoAndRemove()
    {
        m_double.answerAt(INFO, 200, "{\"code\":0,\"data\":{\"emojiPacketId\":\"p1\",\"diagramName\":\"d.png\","
                                     "\"emojies\":[{\"thumbnailName\":\"t.png\"}]}}");
        PacketReports reports;
        auto* info = new HttpGetEmojiPacketInfo;
        connect(info, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, [&reports](int iCode, EmojiPacketDetail detail) {
            ++reports.count; reports.code = iCode; reports.packet = detail;
        });
        QCOMPARE(info->getEmojiPacketInfo(QStringLiteral("p1")), 0);
        finish(info, reports);
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.packet.diagramName, QStringLiteral("d.png"));
        QCOMPARE(reports.packet.emojis.size(), 1);
        QCOMPARE(reports.packet.emojis.first().thumbnailName, QStringLiteral("t.png"));

        reports = remove("{\"code\":0,\"data\":{\"version\":9}}");
        QCOMPARE(reports.code, 0);
        QCOMPARE(reports.version, QStringLiteral("9"));
    }

    // Answers far longer than any caller asked: a packet keeps its first emojis up to the
    // bound of what is stored and fetched, the catalogue what the "Add emojis" window keeps,
    // the user's own list what the picker's sync keeps; texts are cut to what a page shows.
    void readersKeepTheirBound_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("kept");
        QTest::newRow("detail, 20,000 emojis") << "info" << 20000 << OutsideBounds::kEmojisPerPacket;
        QTest::newRow("add, 20,000 emojis") << "add" << 20000 << OutsideBounds::kEmojisPerPacket;
        QTest::newRow("catalogue, 20,000 packets") << "all" << 20000 << OutsideBounds::kEmojiPacketRows;
        QTest::newRow("own list, 20,000 packets") << "own" << 20000 << OutsideBounds::kOwnEmojiPackets;
        // Below the bound nothing is cut: 7 answered, 7 kept.
        QTest::newRow("own list, fewer than kept") << "own" << 7 << 7;
    }

    void readersKeepTheirBound()
    {
        QFETCH(QString, call);
        QFETCH(int, answered);
        QFETCH(int, kept);
        const bool lists = call == QLatin1String("all") || call == QLatin1String("own");
        const QByteArray longText(100000, 'x');
        QByteArray elements;
        for (int i = 0; i < answered; ++i) {
            // One long text is enough; 100,000 characters in each of 20,000 packets would make an
            // answer of about 2 GB.
            const QByteArray number = QByteArray::number(i);
            // The first packet has a long introduction.
            const QByteArray introduction = i == 0 ? ",\"introduction\":\"" + longText + "\"" : QByteArray();
            // The comma goes before each element but the first, for example
            // {"emojiId":"e0","emojiName":"n0.gif"},{"emojiId":"e1","emojiName":"n1.gif"}.
            elements += (i ? "," : "")
                        + (lists ? "{\"emojiPacketId\":\"p" + number + "\"" + introduction + "}"
                                 : "{\"emojiId\":\"e" + number + "\",\"emojiName\":\"n" + number + ".gif\"}");
        }
        const QByteArray packet = "{\"emojiPacketId\":\"p\",\"name\":\"" + longText + "\",\"description\":\""
                                  + longText + "\",\"emojies\":[" + elements + "]}";
        PacketReports reports;
        int returned = 0;
        if (call == QLatin1String("info")) {
            m_double.answerAt(INFO, 200, "{\"code\":0,\"data\":" + packet + "}");
            auto* info = new HttpGetEmojiPacketInfo;
            connect(info, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, [&reports](int iCode, EmojiPacketDetail detail) {
                ++reports.count; reports.code = iCode; reports.packet = detail;
            });
            info->getEmojiPacketInfo(QStringLiteral("p"));
            finish(info, reports);
        } else if (call == QLatin1String("add")) {
            m_double.answerAt(ADD, 200, "{\"code\":0,\"data\":{\"version\":3,\"emojiPacket\":" + packet + "}}");
            reports = add(QStringLiteral("p"));
        } else {
            m_double.answerAt(LIST, 200, "{\"code\":0,\"data\":{\"version\":4,\"list\":[" + elements + "]}}");
            // The own list needs a version to start at all; for the catalogue it is left out of
            // the form.
            reports = list(call == QLatin1String("own") ? 1 : 0, QStringLiteral("3"), &returned);
        }
        QCOMPARE(returned, 0);
        QCOMPARE(reports.code, 0);
        if (lists) {
            QCOMPARE(reports.packets.size(), kept);
            // Ids count up from p0, so with 7 kept the last must be p6. This shows that the first
            // elements are kept, in order.
            QCOMPARE(reports.packets.last().packetId, QStringLiteral("p%1").arg(kept - 1));
            QVERIFY(reports.packets.first().introduction.size() <= OutsideBounds::kEmojiPacketTextChars);
            return;
        }
        QCOMPARE(reports.packet.emojis.size(), kept);
        QCOMPARE(reports.packet.emojis.last().emojiId, QStringLiteral("e%1").arg(kept - 1));
        QCOMPARE(reports.packet.emojis.last().emojiIndex, kept - 1);
        QVERIFY(reports.packet.packetName.size() <= OutsideBounds::kServiceNameChars);
        QVERIFY(reports.packet.description.size() <= OutsideBounds::kEmojiPacketTextChars);
    }

    void removeRefused()
    {
        const PacketReports reports = remove("{\"code\":1001,\"msg\":\"已删除\"}");
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.code, 1001);
        QCOMPARE(reports.version, QStringLiteral("已删除"));
    }
};

// Needs an event loop for the network but no GUI.
QTEST_GUILESS_MAIN(TestHttpEmojiPacket)
#include "tst_httpemojipacket.moc"
