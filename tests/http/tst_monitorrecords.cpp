/*
 * Checks the text, JSON and masking rules of the monitoring records, along with the Windows name
 * and local address that the logger derives from plain inputs. Most checks are table-driven: Qt
 * Test runs the `_data` slot first, then calls the slot of the same name once per row, and QFETCH
 * reads that row's columns by name. Records are built on the stack and compared with literal
 * strings, so a change in field order, separators or encoding shows up as a failure. The proxy
 * check relies on no logger having been stored in this process.
 */
#include "http/BusinessErrorRecord.h"
#include "http/CMonitorLogProxy.h"
#include "http/CMonitorLogger.h"
#include "http/CustomMonitorRecord.h"
#include "constants/OutsideBounds.h"
#include "http/HttpMonitorRecord.h"

#include <QtTest>

#include <json/json.h>

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so this vector type has
// to be declared before the localIp table uses it.
Q_DECLARE_METATYPE(QVector<SystemProbe::InterfaceInfo>)

// The monitor's records and their text forms, without a server.
class TestMonitorRecords : public QObject
{
    Q_OBJECT

private slots:
    // An entry is key:value:type with the value percent-encoded as UTF-8. A colon inside the value
    // becomes %3A, so the two plain colons still mark the parts.
    void customFieldEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entry");
        QTest::newRow("blank and colon") << "Describe" << "a b:c" << "S" << "Describe:a%20b%3Ac:S";
        QTest::newRow("chinese as UTF-8") << "ErrorInfo" << "超时" << "S" << "ErrorInfo:%E8%B6%85%E6%97%B6:S";
        QTest::newRow("unreserved stay") << "Url" << "A-z.0_9~" << "S" << "Url:A-z.0_9~:S";
        // The bar parts a record's columns and #$# parts its fields, so a value holding either
        // must be encoded or it would split the line in the wrong place.
        QTest::newRow("separators encoded") << "ErrorInfo" << "a|b#$#c" << "S" << "ErrorInfo:a%7Cb%23%24%23c:S";
    }
    void customFieldEntries()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, entry);
        CustomMonitorRecord record;
        record.addField(key, value, type);
        QCOMPARE(record.fields, QStringList{entry});
    }

    void customRecordText()
    {
        CustomMonitorRecord record;
        record.beginTime = QStringLiteral("20240102030405006");
        record.kind = QStringLiteral("biz");
        record.operation = QStringLiteral("SalFileUpload");
        record.addNumberField(QStringLiteral("FileSize"), 1024, QStringLiteral("D"));
        record.addField(QStringLiteral("Url"), QStringLiteral("x y"), QStringLiteral("S"));
        QCOMPARE(record.toText(), QStringLiteral("20240102030405006|biz|SalFileUpload|FileSize:1024:D#$#Url:x%20y:S"));
        // Clearing drops the fields but keeps the begin time, kind and operation. The last bar
        // stays, so the text still has four columns, the fourth empty.
        record.clear();
        QCOMPARE(record.toText(), QStringLiteral("20240102030405006|biz|SalFileUpload|"));
    }

    void httpRecordTextAndClearResult()
    {
        HttpMonitorRecord record;
        // Construction already stamps the time: 14 digits down to the second plus 3 for
        // milliseconds make 17.
        QCOMPARE(record.beginTime.size(), 17);
        QVERIFY(QDateTime::fromString(record.beginTime, QStringLiteral("yyyyMMddhhmmsszzz")).isValid());
        // Eight bars part nine columns, and empty columns keep their bars so that positions never
        // shift.
        QCOMPARE(record.toText(), record.beginTime + QString(8, QLatin1Char('|')));

        record.url = QStringLiteral("https://h/x");
        record.statusCode = QStringLiteral("500");
        record.errorInfo = QStringLiteral("boom");
        record.errorCode = QStringLiteral("3");
        record.requestBody = QStringLiteral("a=1");
        record.resCode = QStringLiteral("-1");
        // The address lands in column 2, the status in 4, the error text in 8 and its code in 9.
        // The request body and resCode are set above but do not appear in this text.
        QCOMPARE(record.toText(), record.beginTime + QStringLiteral("|https://h/x||500||||boom|3"));
        record.clearResult();
        QCOMPARE(record.errorInfo, QString());
        QCOMPARE(record.errorCode, QString());
        QCOMPARE(record.statusCode, QStringLiteral("500"));
        QCOMPARE(record.requestBody, QStringLiteral("a=1"));
        QCOMPARE(record.resCode, QStringLiteral("-1"));
    }

    // Any one of three signs is enough: an HTTP status in the error range (399 is not, 404 is), a
    // transport error code, or a service code such as -1209 under a 200. An empty or non-numeric
    // status such as 4x does not count as an error by itself.
    void errorRecords_data()
    {
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("resCode");
        QTest::addColumn<bool>("isError");
        QTest::newRow("200") << "200" << "" << "" << false;
        QTest::newRow("399") << "399" << "" << "" << false;
        QTest::newRow("404") << "404" << "" << "" << true;
        QTest::newRow("no status") << "" << "" << "" << false;
        QTest::newRow("not a number") << "4x" << "" << "" << false;
        QTest::newRow("transport error") << "0" << "99" << "" << true;
        QTest::newRow("service code") << "200" << "" << "-1209" << true;
    }
    void errorRecords()
    {
        QFETCH(QString, statusCode);
        QFETCH(QString, errorCode);
        QFETCH(QString, resCode);
        QFETCH(bool, isError);
        HttpMonitorRecord record;
        record.statusCode = statusCode;
        record.errorCode = errorCode;
        record.resCode = resCode;
        QCOMPARE(record.isError(), isError);
    }

    void businessErrorJson()
    {
        const Json::Value json = BusinessErrorRecord().toJson();
        // A default record still writes all its members: the four checked by value here and the
        // six empty strings in the loop below.
        QCOMPARE(int(json.size()), 10);
        QVERIFY(json["cost"].isInt());
        QCOMPARE(json["cost"].asInt(), 0);
        QVERIFY(json["status"].isInt());
        QCOMPARE(json["status"].asInt(), 3);
        QCOMPARE(QString::fromStdString(json["errorType"].asString()), QStringLiteral("1"));
        QCOMPARE(json["logTime"].asString().size(), size_t(17));
        for (const char* key : {"module", "activityName", "errorInterface", "errorCode", "errorDetail", "quib_trace_id"}) {
            // Membership is tested first because reading an absent member of a const Json::Value
            // gives null, whose text is also empty. The key is passed as the message so a failure
            // names the member.
            QVERIFY2(json.isMember(key) && json[key].isString(), key);
            QVERIFY2(json[key].asString().empty(), key);
        }
    }

    // Passwords, codes, tokens and face pictures never reach a record.
    void secretsLeaveRequestBodies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("kept");
        // A secret pair goes out whole, name and value, while the remaining pairs keep their order
        // and encoding.
        QTest::newRow("password change")
            << "userId=u1&oldPwd=old%21&newPwd=n%C3%A9w&confirmPassword=n" << "userId=u1";
        QTest::newRow("set password")
            << "mobile=138&userId=u1&companyCode=c9&encryptPassword=QUJD%3D&verifyCode=123456&operationCode=7"
            << "mobile=138&userId=u1&companyCode=c9&operationCode=7";
        QTest::newRow("face enrolment")
            << "userId=u1&encryptPassword=x&regFileData=%2F9j%2F4AAQ&type=1&groupId=g"
            << "userId=u1&type=1&groupId=g";
        // Names are decoded before they are compared: %77 is w, so this one reads as password.
        QTest::newRow("encoded name") << "pass%77ord=x&a=1" << "a=1";
        QTest::newRow("address with ticket")
            << "https://h/center/own.do?ticket=ST-1&name=%E5%BC%A0&access_token=t"
            << "https://h/center/own.do?name=%E5%BC%A0";
        QTest::newRow("address without query") << "https://h/x.do" << "https://h/x.do";
        QTest::newRow("nothing secret") << "a=1&b=&c" << "a=1&b=&c";
        // Removing a member means writing the JSON anew, which gives compact text with sorted
        // names. An object that loses its only member stays as {}.
        QTest::newRow("json") << "{\"user\":\"u\",\"sign\":{\"image\":\"AAAA\",\"n\":1},\"list\":[{\"password\":\"p\"}]}"
                              << "{\"list\":[{}],\"sign\":{\"n\":1},\"user\":\"u\"}";
        // With nothing to remove, the original text comes back unchanged, including its spacing
        // and member order.
        QTest::newRow("json untouched") << "{\"b\":1, \"a\":2}" << "{\"b\":1, \"a\":2}";
        // Text that opens like JSON but does not parse is dropped entirely, since its secrets
        // cannot be located.
        QTest::newRow("not json") << "{password=x" << "";
    }
    void secretsLeaveRequestBodies()
    {
        QFETCH(QString, body);
        QFETCH(QString, kept);
        QCOMPARE(HttpMonitorRecord::withoutSecrets(body), kept);
    }

    // An answer goes to a log line by its start, its secret values masked in one pass that
    // builds nothing: cut anywhere, nested as deep as it likes, it is never parsed for it.
    void secretsLeaveAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logged");
        // The whole nested value gives way to one mask. The brace inside the string "}" must not
        // be counted as closing the object.
        QTest::newRow("token and nested ticket")
            << "{\"code\":0,\"token\":\"t-1\",\"data\":{\"ticket\" : {\"id\":\"s\",\"n\":[1,\"}\"]},\"name\":\"n\"}}"
            << "{\"code\":0,\"token\":\"******\",\"data\":{\"ticket\" : \"******\",\"name\":\"n\"}}";
        QTest::newRow("escaped name and number") << "{\"pass\\u0077ord\":12,\"a\":\"x\\\"y\"}"
                                                 << "{\"pass\\u0077ord\":\"******\",\"a\":\"x\\\"y\"}";
        QTest::newRow("a secret text is no member") << "[\"token\",{\"a\":\"token\"}]"
                                                    << "[\"token\",{\"a\":\"token\"}]";
        // When the text ends inside a secret value, the mask is the last thing written and no
        // closing brace is added.
        QTest::newRow("cut inside a secret") << "{\"a\":1,\"accessKey\":{\"x\":[" << "{\"a\":1,\"accessKey\":\"******\"";
        QTest::newRow("form text") << "code=0&ticket=ST-1" << "code=0";
        const QString deep = QString(100000, QLatin1Char('['));
        QTest::newRow("deep, cut to its start")
            << QStringLiteral("{\"token\":") + deep
            << QStringLiteral("{\"token\":\"******\"");
        // The opening {"a":" takes 6 characters, so 6 plus the limit less 6 gives exactly
        // kRecordedAnswerChars, with the string left unclosed.
        QTest::newRow("long, cut to its start")
            << QStringLiteral("{\"a\":\"") + QString(OutsideBounds::kRecordedAnswerChars * 2, QLatin1Char('x')) + "\"}"
            << QStringLiteral("{\"a\":\"") + QString(OutsideBounds::kRecordedAnswerChars - 6, QLatin1Char('x'));
    }
    void secretsLeaveAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        QCOMPARE(HttpMonitorRecord::answerWithoutSecrets(answer), logged);
    }

    void deepJsonIsDropped()
    {
        // This JSON is well formed and holds no secret, yet 200 nested arrays are too deep for
        // withoutSecrets, which returns an empty text instead of the body.
        const QString deep = QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']'));
        QCOMPARE(HttpMonitorRecord::withoutSecrets(QStringLiteral("{\"a\":") + deep + QLatin1Char('}')), QString());
    }

    // Where the version number is 0, the kernel text decides. The last row starts with 6.1, like
    // Windows 7, but has a Linux form and must stay unknown.
    void windowsVersionNames_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("name");
        QTest::newRow("xp") << 48 << "5.1" << "Windows XP";
        QTest::newRow("8.1") << 176 << "6.3" << "Windows 8.1";
        QTest::newRow("10") << 0 << "10.0.19045" << "Windows 10";
        QTest::newRow("later") << 0 << "11.0" << "Windows 10 以上版本";
        QTest::newRow("unknown") << 0 << "6.1.0-18-amd64" << "Unknown Windows";
    }
    void windowsVersionNames()
    {
        QFETCH(int, version);
        QFETCH(QString, kernel);
        QFETCH(QString, name);
        QCOMPARE(CMonitorLogger::windowsVersionName(version, kernel), name);
    }

    // Before start-up stores the logger there is none to forward to: records are dropped.
    void proxyWithoutLogger()
    {
        CMonitorLogProxy* proxy = CMonitorLogProxy::instance();
        QCOMPARE(proxy, CMonitorLogProxy::instance());
        QCOMPARE(proxy->logger(), nullptr);
        HttpMonitorRecord record;
        record.statusCode = QStringLiteral("500");
        // With no logger stored, adding and flushing must simply return, even for a record that
        // counts as an error.
        proxy->addHttpRecord(record);
        proxy->flush();
        CustomMonitorRecord custom;
        custom.start(QStringLiteral("biz"), QStringLiteral("FaceDetect"));
        // Starting adds two fields, SN and BeginTime, without needing a logger. The SN value is
        // empty here, which puts its two colons side by side.
        QCOMPARE(custom.fields.size(), 2);
        QCOMPARE(custom.fields.first(), QStringLiteral("SN::S"));
        // Only the first 8 characters, the date, are compared, so the check does not depend on how
        // the time of day is written.
        QVERIFY(custom.fields.last().startsWith(QStringLiteral("BeginTime:") + custom.beginTime.left(8)));
        QVERIFY(custom.beginMsecs() > 0);
        custom.finish();
        // Finishing empties the fields even though the record had nowhere to go.
        QVERIFY(custom.fields.isEmpty());
    }

    void localIp_data()
    {
        using Info = SystemProbe::InterfaceInfo;
        QTest::addColumn<QVector<Info>>("interfaces");
        QTest::addColumn<QString>("ip");
        Info lo;
        lo.name = QStringLiteral("lo");
        lo.valid = lo.up = lo.loopback = true;
        lo.ipv4Addresses = QStringList{QStringLiteral("127.0.0.1")};
        Info down;
        down.name = QStringLiteral("eth0");
        down.valid = true;
        down.ipv4Addresses = QStringList{QStringLiteral("10.0.0.5")};
        Info tun;
        tun.name = QStringLiteral("tun0");
        tun.valid = tun.up = true;
        tun.ipv4Addresses = QStringList{QStringLiteral("10.8.0.2")};
        Info bare;
        bare.name = QStringLiteral("eth1");
        bare.valid = bare.up = true;
        QTest::newRow("loopback only") << QVector<Info>{lo} << "";
        QTest::newRow("down interface skipped") << QVector<Info>{lo, down} << "";
        // The loopback, the interface that is not up and the one without an IPv4 address are
        // passed over in turn, leaving tun0. If none qualifies the result is empty, not 127.0.0.1.
        QTest::newRow("first up non-loopback") << QVector<Info>{lo, down, bare, tun} << "10.8.0.2";
    }
    void localIp()
    {
        QFETCH(QVector<SystemProbe::InterfaceInfo>, interfaces);
        QFETCH(QString, ip);
        QCOMPARE(CMonitorLogger::chooseLocalIp(interfaces), ip);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMonitorRecords)
#include "tst_monitorrecords.moc"
