#include "AnswerReaders.h"
#include "CompressedAnswers.h"
#include "HostileLeaves.h"
#include "ServiceDouble.h"
#include "TestParts.h"

#include "http/AnswerGate.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReply.h"
#include "http/CHttpSession.h"
#include "records/ServiceJson.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using ServiceJson::Parsed;

// Elements, characters and levels of the hostile answers: each well past what any reader
// keeps, and the gzip bomb about 2 KB on the wire.
constexpr int kManyElements = 200000;
constexpr int kLongText = 1024 * 1024;
constexpr int kDeepNesting = 5000;
constexpr int kBombValues = 1000000;

enum class Hostile { Many, LongTexts, Bomb, Deep };

// Elements that differ, so that the answer does not compress like a bomb on its way; two
// values each, so that 200,000 of them pass the gate and reach the reader.
QByteArray distinctElements(int times)
{
    QByteArray list = "[";
    for (int i = 0; i < times; ++i)
        list += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(i * 7919) + "\"}";
    return list + ']';
}

// A text of letters that compresses little.
QByteArray longText()
{
    QByteArray text(kLongText, 'x');
    quint32 seed = 12345;
    for (char& c : text) {
        seed = seed * 1103515245u + 12345u;
        c = char('a' + (seed >> 16) % 26);
    }
    return '"' + text + '"';
}

using HostileLeaves::repeated;

// value placed at path ("a.b": {"a":{"b":value}}) in an answer whose codes all say success.
QByteArray answerWith(const QByteArray& path, const QByteArray& value)
{
    if (path.isEmpty())
        return value;
    QByteArray inner = value;
    const QList<QByteArray> keys = path.split('.');
    for (int i = keys.size() - 1; i > 0; --i)
        inner = "{\"" + keys.at(i) + "\":" + inner + '}';
    const QByteArray codes = keys.first() == "code" || keys.first() == "errCode"
                                 ? QByteArray("\"result\":0,\"success\":true")
                                 : QByteArray("\"code\":0,\"errCode\":\"0\",\"success\":true");
    return '{' + codes + ",\"" + keys.first() + "\":" + inner + '}';
}

// A body compressed already, of a type the double does not compress again (it would name two
// encodings, and the answer would be refused for that before any inflation).
ServiceDouble::Answer compressedAnswer(const QByteArray& gzip)
{
    ServiceDouble::Answer answer{200, gzip, {{"Content-Encoding", "gzip"}}};
    answer.contentType = "application/octet-stream";
    return answer;
}

ServiceDouble::Answer hostileAnswer(const AnswerReaders::Reader& reader, Hostile kind)
{
    static const QByteArray text = longText();
    switch (kind) {
    case Hostile::Many:
        return {200, answerWith(reader.path, distinctElements(kManyElements))};
    case Hostile::LongTexts: {
        const QByteArray element = "{\"id\":" + text + ",\"name\":" + text + ",\"content\":" + text + '}';
        return {200, answerWith(reader.path, reader.text ? text : repeated(element, 2))};
    }
    case Hostile::Bomb: {
        const QByteArray body = answerWith(reader.path, repeated("1", kBombValues));
        return compressedAnswer(gzipped(body));
    }
    case Hostile::Deep:
        return {200, answerWith(reader.path, QByteArray(kDeepNesting, '[') + QByteArray(kDeepNesting, ']'))};
    }
    return {};
}

// The request classes the sources declare: every class of src/http derived, at any remove,
// from a base that reads service answers.
QStringList declaredReaders()
{
    const QDir http(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../src/http")));
    const QRegularExpression declaration(QStringLiteral("^class\\s+(\\w+)\\s*:\\s*public\\s+(\\w+)"),
                                         QRegularExpression::MultilineOption);
    QMap<QString, QString> baseOf;
    for (const QString& name : http.entryList({QStringLiteral("*.h")}, QDir::Files)) {
        QFile header(http.filePath(name));
        if (!header.open(QIODevice::ReadOnly))
            continue;
        auto it = declaration.globalMatch(QString::fromUtf8(header.readAll()));
        while (it.hasNext()) {
            const auto match = it.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
    }
    const QSet<QString> bases{QStringLiteral("CHttpRequest"), QStringLiteral("CHttpPlainRequest"),
                              QStringLiteral("CHttpErrCodeRequest")};
    // Bases of other request classes, which never read an answer of their own.
    const QSet<QString> abstract{QStringLiteral("HttpEmojiPacketRequest"), QStringLiteral("HttpMessageListRequest")};
    QStringList readers;
    for (auto it = baseOf.constBegin(); it != baseOf.constEnd(); ++it) {
        QString base = it.value();
        for (int hops = 0; hops < 8 && !bases.contains(base) && baseOf.contains(base); ++hops)
            base = baseOf.value(base);
        if (bases.contains(base) && !abstract.contains(it.key()))
            readers << it.key();
    }
    readers.sort();
    return readers;
}

// The longest text (in characters) and the longest list (elements or members) of value.
void longest(const Json::Value& value, qint64* text, qint64* list)
{
    if (value.isString()) {
        *text = std::max<qint64>(*text, QString::fromStdString(value.asString()).toUcs4().size());
    } else if (value.isArray() || value.isObject()) {
        *list = std::max<qint64>(*list, value.size());
        for (const Json::Value& element : value)
            longest(element, text, list);
    }
}

} // namespace

class TestAnswerGate : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;

    // Hands answer to the reader's call through a real session: it reports once, hands on at
    // most its bound, and no large text is parsed on the GUI thread (parsed: a parse is owed).
    AnswerReaders::Reading readThrough(const AnswerReaders::Reader& reader, const ServiceDouble::Answer& answer,
                                       bool parsed)
    {
        m_double.answerOthers(answer.status, answer.body, answer.headers);
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        AnswerReaders::Reading reading;
        // A class's own time-out (a second for some) would end the call while a busy machine
        // still reads the answer: it is stretched to the row's wait.
        reading.timeLimit = TestWait::bound(5000);
        const QPointer<QObject> request(reader.start(reading, m_double.service().url(QStringLiteral("/client"))));
        [&] {
            QVERIFY(request);
            QTRY_VERIFY_WITH_TIMEOUT(reading.reports > 0, TestWait::bound(5000));
        }();
        // Classes that stay with their caller are let go by it; the others release themselves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete request.data();
        ServiceDouble::settle();
        if (QTest::currentTestFailed())
            return reading;
        [&] {
            QCOMPARE(reading.reports, 1);
            QVERIFY2(reading.delivered <= reader.bound,
                     qPrintable(QStringLiteral("%1 handed on %2, its bound %3 is %4")
                                    .arg(QLatin1String(reader.className)).arg(reading.delivered)
                                    .arg(QLatin1String(reader.boundName)).arg(reader.bound)));
            const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
            // Texts of JSON inside an answer are cut to a few thousand characters and parsed
            // where they are read; the answer itself never is.
            QVERIFY2(after.bytesOnGuiThread - before.bytesOnGuiThread < OutsideBounds::kSmallAnswerBytes,
                     "the answer was parsed on the GUI thread");
            // A call that ended on its own time-out reported before its answer was read: no
            // parse is owed then.
            if (parsed && !reading.endedByTimeout)
                QVERIFY2(after.offGuiThread > before.offGuiThread, "the call reported, but its answer was never parsed");
        }();
        return reading;
    }

private slots:
    // The hosts and live addresses the readers' calls go to.
    void initTestCase()
    {
        QVERIFY(m_double.start({QStringLiteral("LIVE_GET_INVITE_MEMBER")},
                               {QStringLiteral("mobile-admin"), QStringLiteral("passport"),
                                QStringLiteral("face-recognition")}));
        // Group shared files are listed at an address of their own.
        QVERIFY(ServiceDouble::extendOverrides(
            "", "[sharefiledown]\ntheurl=" + m_double.service().url(QStringLiteral("/share/list.do")).toEncoded() + "\n"));
    }
    void cleanupTestCase() { m_double.stop(); }
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // The counting pass: values (not member names) and nesting, in one forward pass that
    // stops at its bounds whatever follows.
    void measure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("maxValues");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<qint64>("values");
        QTest::addColumn<int>("depth");
        const int ok = int(Parsed::Ok);
        QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":[true,null,\"x\"]}") << qint64(10) << 4 << ok
                                << qint64(6) << 2;
        QTest::newRow("names with colons and escapes") << QByteArray("{\"a:\\\"}\":\"[{\"}") << qint64(10) << 4 << ok
                                                       << qint64(2) << 1;
        QTest::newRow("comments hold nothing") << QByteArray("// [[[\n{/* 1,2,3 */\"a\":1}") << qint64(10) << 4
                                               << ok << qint64(2) << 1;
        QTest::newRow("a line comment ends at a carriage return")
            << QByteArray("// n\r[1,\r\r3,null]") << qint64(10) << 4 << ok << qint64(4) << 1;
        QTest::newRow("a text before a colon outside an object is a value")
            << QByteArray("\"t\":") << qint64(10) << 4 << ok << qint64(1) << 0;
        QTest::newRow("scalar root") << QByteArray("  -12.5e3 ") << qint64(1) << 1 << ok << qint64(1) << 0;
        QTest::newRow("one value too many") << QByteArray("[1,2,3]") << qint64(3) << 4 << int(Parsed::TooManyValues)
                                            << qint64(4) << 1;
        QTest::newRow("one level too deep") << QByteArray("[[[]]]") << qint64(10) << 2 << int(Parsed::TooDeep)
                                            << qint64(3) << 3;
        QTest::newRow("stray closers buy no depth") << QByteArray("]]]][[[") << qint64(10) << 2
                                                    << int(Parsed::TooDeep) << qint64(3) << 3;
        QTest::newRow("cut inside a text") << QByteArray("[\"abc") << qint64(10) << 4 << ok << qint64(2) << 1;
    }

    void measure()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, maxValues);
        QFETCH(int, maxDepth);
        QFETCH(int, verdict);
        QFETCH(qint64, values);
        QFETCH(int, depth);
        ServiceJson::Shape shape;
        QCOMPARE(int(ServiceJson::measure(body.constData(), body.size(), maxValues, maxDepth, &shape)), verdict);
        QCOMPARE(shape.values, values);
        QCOMPARE(shape.depth, depth);
    }

    // Past a bound nothing is built, however deep (the stack is never at stake) or long.
    void parseRefusesPastItsBounds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("verdict");
        QTest::newRow("ordinary") << answerWith("data", repeated("{\"id\":1}", 100)) << int(Parsed::Ok);
        QTest::newRow("100,000 deep") << QByteArray(100000, '[') + QByteArray(100000, ']') << int(Parsed::TooDeep);
        QTest::newRow("at the depth bound") << QByteArray(OutsideBounds::kAnswerDepth, '[')
                                                   + QByteArray(OutsideBounds::kAnswerDepth, ']')
                                            << int(Parsed::Ok);
        QTest::newRow("a value past the count") << repeated("1", int(OutsideBounds::kAnswerValues))
                                                << int(Parsed::TooManyValues);
        QTest::newRow("at the count") << repeated("1", int(OutsideBounds::kAnswerValues) - 1) << int(Parsed::Ok);
        QTest::newRow("broken") << QByteArray("{\"a\":") << int(Parsed::Broken);
    }

    void parseRefusesPastItsBounds()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, verdict);
        Json::Value root;
        QCOMPARE(int(ServiceJson::parseBounded(body, &root)), verdict);
        if (verdict != int(Parsed::Ok))
            QVERIFY(root.isNull());
    }

    // A session hands on its JSON answers parsed, other bodies as they are. An answer small on
    // the wire and not compressed is parsed where it arrives, without a hop; any other is
    // inflated and parsed off the GUI thread.
    void sessionHandsOnParsedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("parsedInPlace");
        QTest::newRow("object") << QByteArray("{\"code\":0}") << false << true << true;
        QTest::newRow("array") << QByteArray(" [1,2]") << false << true << true;
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n") << false << false << false;
        QTest::newRow("object past the small size") << answerWith("data", repeated("{\"id\":1}", 3000)) << false
                                                    << true << false;
        QTest::newRow("object, compressed") << QByteArray("{\"code\":0}") << true << true << false;
        QTest::newRow("large object, compressed") << answerWith("data", repeated("{\"id\":1}", 100000)) << true
                                                  << true << false;
        QTest::newRow("picture, compressed") << QByteArray("\x89PNG\r\n") + QByteArray(300000, '\0') << true << false
                                             << false;
    }

    void sessionHandsOnParsedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        QFETCH(bool, parsed);
        QFETCH(bool, parsedInPlace);
        // The double compresses what the client accepts, unless its type says the body is
        // compressed already.
        ServiceDouble::Answer answer(200, body);
        if (!compressed)
            answer.contentType = "application/octet-stream";
        m_double.answersAt(QStringLiteral("/a"), {answer});
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const CAnswerBuffer::InflateCounts inflatedBefore = CAnswerBuffer::inflateCounts();
        CHttpSession session;
        QList<QPointer<QNetworkReply>> replies;
        connect(&session, &CHttpSession::finished, this, [&replies](QNetworkReply* reply) { replies << reply; });
        session.get(QNetworkRequest(m_double.service().url(QStringLiteral("/a"))));
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, TestWait::bound(5000));
        auto* reply = qobject_cast<CAnswerReply*>(replies.first().data());
        QVERIFY(reply);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(bool(reply->document()), parsed);
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        QCOMPARE(after.onGuiThread - before.onGuiThread, qint64(parsed && parsedInPlace ? 1 : 0));
        QCOMPARE(after.offGuiThread - before.offGuiThread, qint64(parsed && !parsedInPlace ? 1 : 0));
        QVERIFY(after.bytesOnGuiThread - before.bytesOnGuiThread < OutsideBounds::kSmallAnswerBytes);
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        QCOMPARE(inflated.onGuiThread, inflatedBefore.onGuiThread);
        if (compressed)
            QVERIFY(inflated.offGuiThread > inflatedBefore.offGuiThread);
    }

    // Past its floor a compressed answer keeps to the ratio: it is refused while it inflates,
    // before anything parses it.
    void bombPastTheFloorIsRefused()
    {
        const QByteArray spaces(int(OutsideBounds::kAnswerInflationFloor) + 1024 * 1024, ' ');
        const QByteArray bomb = gzipped("{\"code\":0," + spaces + "\"data\":1}");
        QVERIFY(bomb.size() * OutsideBounds::kAnswerInflationRatio < spaces.size());
        m_double.answersAt(QStringLiteral("/bomb"), {compressedAnswer(bomb)});
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        CHttpSession session;
        QList<QNetworkReply::NetworkError> errors;
        connect(&session, &CHttpSession::finished, this, [&errors](QNetworkReply* reply) { errors << reply->error(); });
        session.get(QNetworkRequest(m_double.service().url(QStringLiteral("/bomb"))));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, TestWait::bound(5000));
        // Refused for its size, not for a broken encoding.
        QCOMPARE(errors.first(), QNetworkReply::UnknownContentError);
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        QCOMPARE(after.onGuiThread + after.offGuiThread, before.onGuiThread + before.offGuiThread);
    }

    // Deny by default: after the parse every text and list is cut to the default bound unless
    // the reader's row names a longer one for that field, matched at the end of its path.
    void defaultBoundsCutWhatNoRowNames_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reader");
        QTest::addColumn<qint64>("longestText");
        QTest::addColumn<qint64>("longestList");
        QTest::addColumn<qint64>("textsCut");
        QTest::addColumn<qint64>("elementsCut");
        using namespace OutsideBounds;
        const QByteArray huge = longText();
        const QByteArray many = repeated("1", kManyElements);
        QByteArray accented;
        for (int i = 0; i < kAnswerTextChars + 10; ++i)
            accented += "\xc3\xa9";
        QTest::newRow("a text nobody named") << answerWith("data.title", huge) << QByteArray() << qint64(kAnswerTextChars)
                                             << qint64(4) << qint64(1) << qint64(0);
        QTest::newRow("characters, not bytes") << answerWith("data", '"' + accented + '"') << QByteArray()
                                               << qint64(kAnswerTextChars) << qint64(4) << qint64(1) << qint64(0);
        QTest::newRow("a text at its bound stays") << answerWith("t", '"' + QByteArray(kAnswerTextChars, 'x') + '"')
                                                   << QByteArray() << qint64(kAnswerTextChars) << qint64(4) << qint64(0)
                                                   << qint64(0);
        QTest::newRow("a list nobody named") << answerWith("data.list", many) << QByteArray() << qint64(1)
                                             << qint64(kAnswerListElements) << qint64(0)
                                             << qint64(kManyElements - kAnswerListElements);
        QTest::newRow("texts inside a cut list") << answerWith("data", repeated(huge, 3)) << QByteArray()
                                                 << qint64(kAnswerTextChars) << qint64(4) << qint64(3) << qint64(0);
        QTest::newRow("a named text keeps its bound")
            << answerWith("data", '[' + answerWith("bd", huge) + ']') << QByteArray("HttpHistoryMsg")
            << qint64(kServerMessageBodyChars) << qint64(4) << qint64(1) << qint64(0);
        QTest::newRow("a named text's name elsewhere is cut")
            << answerWith("data", '[' + answerWith("bdx", huge) + ']') << QByteArray("HttpHistoryMsg")
            << qint64(kAnswerTextChars) << qint64(4) << qint64(1) << qint64(0);
        QTest::newRow("a named list keeps its bound") << answerWith("data.org", many) << QByteArray("HttpOrgFun")
                                                      << qint64(1) << qint64(kOrgTreeNodes) << qint64(0)
                                                      << qint64(kManyElements - kOrgTreeNodes);
        QTest::newRow("a row names a kind: a list of its text's name is cut")
            << answerWith("data.bd", many) << QByteArray("HttpHistoryMsg") << qint64(1)
            << qint64(kAnswerListElements) << qint64(0) << qint64(kManyElements - kAnswerListElements);
        QTest::newRow("a reader without a row") << answerWith("data.org", many) << QByteArray("NoSuchReader")
                                                << qint64(1) << qint64(kAnswerListElements) << qint64(0)
                                                << qint64(kManyElements - kAnswerListElements);
    }

    void defaultBoundsCutWhatNoRowNames()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reader);
        QFETCH(qint64, longestText);
        QFETCH(qint64, longestList);
        QFETCH(qint64, textsCut);
        QFETCH(qint64, elementsCut);
        const AnswerGate::DocumentPtr document =
            AnswerGate::parseNow(body, reader.isEmpty() ? nullptr : AnswerGate::fieldsOf(reader.constData()));
        QCOMPARE(int(document->verdict), int(Parsed::Ok));
        qint64 text = 0;
        qint64 list = 0;
        longest(document->root, &text, &list);
        QCOMPARE(text, longestText);
        QCOMPARE(list, longestList);
        QCOMPARE(document->textsCut, textsCut);
        QCOMPARE(document->elementsCut, elementsCut);
    }

    // A session cuts its answers by its reader's row, and a row names a reader that exists.
    void sessionCutsByItsReadersRow()
    {
        const QByteArray body = answerWith("data", '[' + answerWith("bd", longText()) + ']');
        m_double.answerAt(QStringLiteral("/a"), 200, body);
        const QList<QPair<const char*, qint64>> readers = {{nullptr, OutsideBounds::kAnswerTextChars},
                                                           {"HttpHistoryMsg", OutsideBounds::kServerMessageBodyChars}};
        for (const auto& reader : readers) {
            CHttpSession session;
            session.setAnswerReader(reader.first);
            QList<QPointer<QNetworkReply>> replies;
            connect(&session, &CHttpSession::finished, this, [&replies](QNetworkReply* reply) { replies << reply; });
            session.get(QNetworkRequest(m_double.service().url(QStringLiteral("/a"))));
            QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, TestWait::bound(5000));
            auto* answer = qobject_cast<CAnswerReply*>(replies.first().data());
            QVERIFY(answer && answer->document());
            QCOMPARE(qint64(answer->document()->root["data"][0]["bd"].asString().size()), reader.second);
            QCOMPARE(answer->document()->textsCut, qint64(1));
        }
        QStringList known = declaredReaders();
        known << QStringLiteral("upGrade");
        for (const std::string& name : AnswerGate::readersWithFields())
            QVERIFY2(known.contains(QString::fromStdString(name)), name.c_str());
    }

    // A burst of large answers at once: the bytes held at the gate stay within their bound
    // (the oldest answer may pass it, so the burst moves on), the later answers wait for room
    // and none is dropped, and an ordinary call sent after the burst is answered too.
    void burstWaitsForRoom()
    {
        TESTPARTS_ELSEWHERE();
        constexpr int kAnswers = 20;
        // Texts under the default bound that compress little: near the size limit, few values.
        QByteArray big = "{\"code\":0,\"data\":[";
        quint32 seed = 7;
        for (int i = 0; i < 7000; ++i) {
            big += i ? ",\"" : "\"";
            for (int c = 0; c < OutsideBounds::kAnswerTextChars; ++c) {
                seed = seed * 1103515245u + 12345u;
                big += char('a' + (seed >> 16) % 26);
            }
            big += '"';
        }
        big += "]}";
        m_double.answersAt(QStringLiteral("/big"), {compressedAnswer(gzipped(big))});
        m_double.answerAt(QStringLiteral("/small"), 200, "{\"code\":0}");
        CAnswerReader::resetGatePeak();
        std::vector<std::unique_ptr<CHttpSession>> sessions;
        int whole = 0;
        int answered = 0;
        for (int i = 0; i < kAnswers + 1; ++i) {
            sessions.push_back(std::make_unique<CHttpSession>());
            // Time is not what this counts: a loaded machine takes long over a burst.
            sessions.back()->setTimeout(TestWait::bound(120000));
            connect(sessions.back().get(), &CHttpSession::finished, this, [&, i](QNetworkReply* reply) {
                ++answered;
                const auto* answer = qobject_cast<CAnswerReply*>(reply);
                const Json::Value* root = answer ? AnswerGate::root(answer->document(), Json::objectValue) : nullptr;
                // Parsed whole, then cut to the default count.
                const Json::ArrayIndex count = i < kAnswers ? OutsideBounds::kAnswerListElements : 0;
                if (root && (*root)["data"].size() == count)
                    ++whole;
            });
            sessions.back()->get(QNetworkRequest(
                m_double.service().url(i < kAnswers ? QStringLiteral("/big") : QStringLiteral("/small"))));
        }
        QTRY_COMPARE_WITH_TIMEOUT(answered, kAnswers + 1, TestWait::bound(120000));
        QCOMPARE(whole, kAnswers + 1);
        const CAnswerReader::GateCounts counts = CAnswerReader::gateCounts();
        QVERIFY2(counts.peak <= OutsideBounds::kAnswerBytesAtOnce + big.size(), QByteArray::number(counts.peak));
        QVERIFY(counts.waits > 0);
        sessions.clear();
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::gateCounts().held, qint64(0), TestWait::bound(5000));
    }

    // Answers of thousands of header lines: the reader gets the first ones (their copy is
    // linear) and the body whole.
    void headerLinesAreBounded()
    {
        ServiceDouble::Headers headers;
        for (int i = 0; i < 20000; ++i)
            headers << qMakePair("X-Line-" + QByteArray::number(i), QByteArray("v"));
        m_double.answerAt(QStringLiteral("/h"), 200, "{\"code\":0}", headers);
        CHttpSession session;
        QList<QPointer<QNetworkReply>> replies;
        connect(&session, &CHttpSession::finished, this, [&replies](QNetworkReply* reply) { replies << reply; });
        session.get(QNetworkRequest(m_double.service().url(QStringLiteral("/h"))));
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, TestWait::bound(60000));
        QNetworkReply* answer = replies.first();
        QVERIFY(answer);
        QCOMPARE(answer->error(), QNetworkReply::NoError);
        QVERIFY(answer->rawHeaderPairs().size() <= OutsideBounds::kAnswerHeaderLines + 2);
        QCOMPARE(answer->rawHeader("X-Line-0"), QByteArray("v"));
        QCOMPARE(answer->readAll(), QByteArray("{\"code\":0}"));
    }

    // Every class that reads an answer, fed the same hostile answers: it fails or hands on
    // at most its bound, and no answer is parsed on the GUI thread.
    void everyReaderKeepsItsBound_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        const QList<AnswerReaders::Reader>& readers = AnswerReaders::all();
        const QList<QPair<Hostile, const char*>> kinds = {{Hostile::Many, "200,000 elements"},
                                                          {Hostile::LongTexts, "1 MB texts"},
                                                          {Hostile::Bomb, "gzip bomb"},
                                                          {Hostile::Deep, "deep nesting"}};
        int row = 0;
        for (int i = 0; i < readers.size(); ++i) {
            for (const auto& kind : kinds) {
                if (!TestParts::takes(row++))
                    continue;
                QTest::addRow("%s, %s (%s)", readers.at(i).className, kind.second, readers.at(i).boundName)
                    << i << int(kind.first);
            }
        }
    }

    void everyReaderKeepsItsBound()
    {
        QFETCH(int, index);
        QFETCH(int, kind);
        const AnswerReaders::Reader& reader = AnswerReaders::all().at(index);
        const ServiceDouble::Answer answer = hostileAnswer(reader, Hostile(kind));
        if (Hostile(kind) == Hostile::Bomb)
            QVERIFY2(answer.body.size() < 4096, QByteArray::number(answer.body.size()));
        // The bomb is refused while it inflates, before any parse.
        readThrough(reader, answer, Hostile(kind) != Hostile::Bomb);
    }

    // The sweep the readers' own good answers make: each text leaf grown to a million
    // characters, each list to 200,000 elements, one at a time; the reader reports once and
    // hands on at most its bound. A field a fixture gains is swept with it.
    void everyLeafOfAGoodAnswer_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("missing");
        const QList<AnswerReaders::Reader>& readers = AnswerReaders::all();
        int row = 0;
        for (int i = 0; i < readers.size(); ++i) {
            const char* name = readers.at(i).className;
            Json::Value good;
            QString reason;
            if (!HostileLeaves::readFixture(HostileLeaves::fixtureFile(name), &good, &reason)) {
                QTest::addRow("%s: its good answer", name) << i << QByteArray() << reason;
                continue;
            }
            if (TestParts::takes(row++))
                QTest::addRow("%s: its good answer", name) << i << QByteArray() << QString();
            for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good)) {
                if (TestParts::takes(row++))
                    QTest::addRow("%s: %s grown", name, variant.path.constData()) << i << variant.path << QString();
            }
        }
    }

    void everyLeafOfAGoodAnswer()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, path);
        QFETCH(QString, missing);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        const AnswerReaders::Reader& reader = AnswerReaders::all().at(index);
        Json::Value good;
        QString reason;
        QVERIFY2(HostileLeaves::readFixture(HostileLeaves::fixtureFile(reader.className), &good, &reason),
                 qPrintable(reason));
        if (path.isEmpty()) {
            const AnswerReaders::Reading reading = readThrough(reader, {200, HostileLeaves::written(good)}, true);
            // A list reader's good answer hands something on: else the sweep would test nothing.
            if (!reader.text && reader.bound > 0)
                QVERIFY2(reading.delivered > 0, "the good answer handed nothing on");
            return;
        }
        for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good)) {
            if (variant.path == path) {
                // A list of 200,000 elements of several values each is refused unparsed.
                readThrough(reader, {200, HostileLeaves::hostile(good, variant)}, !variant.list);
                return;
            }
        }
        QFAIL("the path left the fixture");
    }

    // No class that reads answers is left out of the table, and none is in it twice.
    void tableNamesEveryReaderOnce()
    {
        QStringList rows;
        for (const AnswerReaders::Reader& reader : AnswerReaders::all())
            rows << QString::fromLatin1(reader.className);
        const QStringList declared = declaredReaders();
        QVERIFY(declared.size() > 20);
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
        rows.sort();
        QCOMPARE(rows, declared);
    }
};

QTEST_MAIN(TestAnswerGate)
#include "tst_answergate.moc"
