/*
 * Checks records around requests: how HttpResponseData reads an answer, what AppointData writes as
 * message JSON, which photo path two search records settle on, and how records travel to a slot on
 * another thread. The reading rows start from a record whose dumped fields all hold an earlier
 * value and list only the fields that should change, so a field wrongly kept and one wrongly
 * cleared both show. Records are compared as maps from field name to text. initTestCase() points
 * CommonFun at a temporary head image folder that the photo tests rely on, and cleanupTestCase()
 * sets it back.
 */
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "common/CommonFun.h"
#include "constants/MetaTypeRegister.h"
#include "records/AppointData.h"
#include "records/HttpResponseData.h"
#include "records/ProfileResultData.h"
#include "records/UserSearchData.h"

namespace {

using FieldMap = QMap<QString, QString>;

// Uses the names fields and r of the function around it. The field's own name becomes the key, and
// QVariant turns numbers into decimal text and the flag into "true" or "false", so all fields
// compare as text.
#define VEMBRO_DUMP(field) fields.insert(QStringLiteral(#field), QVariant(r.field).toString())

FieldMap dump(const HttpResponseData &r)
{
    FieldMap fields;
    VEMBRO_DUMP(resultCode); VEMBRO_DUMP(errorMsg); VEMBRO_DUMP(needUpload); VEMBRO_DUMP(uploadUrl);
    VEMBRO_DUMP(userId); VEMBRO_DUMP(fileId); VEMBRO_DUMP(folderId); VEMBRO_DUMP(uploadRequestId);
    VEMBRO_DUMP(tag); VEMBRO_DUMP(fileUrl); VEMBRO_DUMP(dataUrl); VEMBRO_DUMP(filePath); VEMBRO_DUMP(id);
    VEMBRO_DUMP(spareNumber); VEMBRO_DUMP(fileSize); VEMBRO_DUMP(spareText); VEMBRO_DUMP(code);
    VEMBRO_DUMP(isQmoss); VEMBRO_DUMP(url); VEMBRO_DUMP(requestId); VEMBRO_DUMP(salAccessKeyId);
    VEMBRO_DUMP(callbackuri); VEMBRO_DUMP(authorization); VEMBRO_DUMP(date); VEMBRO_DUMP(range);
    VEMBRO_DUMP(dataNeedUpload); VEMBRO_DUMP(uploadIp); VEMBRO_DUMP(dataRequestId);
    VEMBRO_DUMP(dataSalAccessKeyId); VEMBRO_DUMP(callbackUri); VEMBRO_DUMP(bucketName);
    VEMBRO_DUMP(shareFileId); VEMBRO_DUMP(extraText);
    return fields;
}

#undef VEMBRO_DUMP

// A record that an earlier answer and the transfer have filled: every text "old",
// the numbers 7 and the flag set.
HttpResponseData earlier()
{
    HttpResponseData r;
    // These 29 texts, the three numbers and the flag make up the 33 fields that dump() lists, so
    // none of them is left at its starting value.
    QString *texts[] = {&r.resultCode, &r.errorMsg, &r.needUpload, &r.uploadUrl, &r.userId, &r.fileId,
                        &r.folderId, &r.uploadRequestId, &r.fileUrl, &r.dataUrl, &r.filePath, &r.id,
                        &r.fileSize, &r.spareText, &r.url, &r.requestId, &r.salAccessKeyId, &r.callbackuri,
                        &r.authorization, &r.date, &r.range, &r.dataNeedUpload, &r.uploadIp,
                        &r.dataRequestId, &r.dataSalAccessKeyId, &r.callbackUri, &r.bucketName,
                        &r.shareFileId, &r.extraText};
    for (QString *text : texts)
        *text = QStringLiteral("old");
    r.tag = r.spareNumber = r.code = 7;
    r.isQmoss = true;
    return r;
}

// Names of record fields, not of JSON keys. Inside data, url, requestId and salAccessKeyId go to
// dataUrl, dataRequestId and dataSalAccessKeyId, and needUpload fills both needUpload and
// dataNeedUpload.
const QStringList kDataFields = {"needUpload", "uploadUrl", "userId", "fileId", "folderId", "fileUrl",
                                 "dataUrl", "range", "dataNeedUpload", "uploadIp", "dataRequestId",
                                 "dataSalAccessKeyId", "callbackUri", "bucketName"};

// What a read sets when the text holds nothing: the data texts, the root texts of the
// non-qmoss branch, code and the flag.
FieldMap clearedByUnreadable()
{
    FieldMap cleared;
    for (const QString &field : kDataFields)
        cleared.insert(field, QString());
    // authorization and date are not in this list: they belong to the qmoss branch and keep "old".
    // With the 14 data fields, code and the flag, 20 of the 33 fields change.
    for (const char *field : {"url", "requestId", "salAccessKeyId", "callbackuri"})
        cleared.insert(QLatin1String(field), QString());
    cleared.insert(QStringLiteral("code"), QStringLiteral("0"));
    cleared.insert(QStringLiteral("isQmoss"), QStringLiteral("false"));
    return cleared;
}

// Entries of more replace those of base under the same key. base is taken by value, so the
// caller's map stays as it was.
FieldMap with(FieldMap base, const FieldMap &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

qint64 localMs(const char *text)
{
    // The text has no zone and is read as local time, so the expected milliseconds depend on the
    // machine and are worked out at run time.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch();
}

} // namespace

class ResultSender : public QObject
{
    Q_OBJECT
signals:
    void signal_httpRequestFinished(const HttpResponseData &data);
    void signal_appoints(const QList<AppointData> &list);
};

class ResultReceiver : public QObject
{
    Q_OBJECT
public:
    // Plain fields that the worker writes; the test reads them after the worker has ended.
    HttpResponseData response;
    QList<AppointData> appoints;
    // Read by the test thread while the worker delivers.
    std::atomic<QThread *> deliveredOn{nullptr};

public slots:
    void slot_finished(const HttpResponseData &data)
    {
        response = data;
        // Stored after response, so whoever sees the thread here also finds response filled.
        deliveredOn = QThread::currentThread();
    }
    void slot_appoints(const QList<AppointData> &list) { appoints = list; }
};

class TestRequestRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_headDir.isValid());
        CommonFun::setHeadImageDir(m_headDir.path());
    }

    void cleanupTestCase() { CommonFun::setHeadImageDir(QString()); }

    void fromJson_data();

    void fromJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(FieldMap, changed);

        HttpResponseData record = earlier();
        // Taken before fromJson() runs, as that call changes the record in place.
        FieldMap expected = with(dump(record), changed);
        // Starts as the opposite of the expected answer, so a fromJson() that never sets it fails
        // the row.
        bool ok = !readable;
        const HttpResponseData copy = record.fromJson(json, &ok);
        QCOMPARE(ok, readable);
        QCOMPARE(dump(record), expected);
        QCOMPARE(dump(copy), expected);
    }

    void newRecordsStartEmpty()
    {
        const FieldMap fresh = dump(HttpResponseData());
        // Goes up with each field added to dump(), and the new field then needs its blank value in
        // the loop if that is not an empty text.
        QCOMPARE(fresh.size(), 33);
        for (auto it = fresh.begin(); it != fresh.end(); ++it) {
            QString blank;
            if (it.key() == QLatin1String("isQmoss"))
                blank = QStringLiteral("false");
            else if (QStringList{"tag", "spareNumber", "code"}.contains(it.key()))
                blank = QStringLiteral("0");
            QVERIFY2(it.value() == blank, qPrintable(it.key() + QLatin1Char('=') + it.value()));
        }

        const AppointData appoint;
        QCOMPARE(appoint.tp, 2);
        QVERIFY(appoint.sendMsgEnable && appoint.videoRecord && appoint.rewardEnable);
        QVERIFY(!appoint.locked);
        QCOMPARE(appoint.status + appoint.remindTime + appoint.guestCount + appoint.rt + appoint.md, 0);

        const SearchOutsideFriendData found;
        QVERIFY(!found.hasSendAddRequest && !found.open);
        QCOMPARE(found.authType, 0);
        const OrgSearchUser user;
        // spareFlag starts as true here but as false in LabelData below.
        QVERIFY(user.spareFlag && !user.fromSearch);
        QCOMPARE(user.pcShowType + user.mobilePlatform, 0);
        QVERIFY(!LabelData().spareFlag);
    }

    void messageJson_data();

    void messageJson()
    {
        QFETCH(bool, rooms);
        QFETCH(int, tp);
        QFETCH(QString, subject);
        QFETCH(QString, beginDate);
        QFETCH(QString, endDate);
        QFETCH(QString, expected);

        AppointData appoint;
        if (rooms) {
            appoint.roomId = QStringLiteral("room");
            appoint.roomNumber = QStringLiteral("88");
            appoint.mN = QStringLiteral("meet");
        }
        appoint.tp = tp;
        appoint.subject = subject;
        appoint.beginDate = beginDate;
        appoint.endDate = endDate;
        // Compared as whole text, so the expected rows must list the keys in the order they are
        // written, sorted with capitals before small letters: mId, mN, md.
        QCOMPARE(appoint.toMessageJson(), expected);
    }

    void messageJsonKeepsUnicode()
    {
        AppointData appoint;
        appoint.creatorName = QStringLiteral("张三");
        // toInt() gives 0 for a missing key, so the values 3 and -1 prove that the keys are there.
        appoint.md = 3;
        appoint.rt = -1;
        QJsonParseError error;
        const QJsonObject body = QJsonDocument::fromJson(appoint.toMessageJson().toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(body.value(QStringLiteral("ctrN")).toString(), QStringLiteral("张三"));
        QCOMPARE(body.value(QStringLiteral("md")).toInt(), 3);
        QCOMPARE(body.value(QStringLiteral("rt")).toInt(), -1);
    }

    void photoName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outsideName");   // SearchOutsideFriendData::photoName afterwards
        QTest::addColumn<QString>("path");          // localPhotoPath of both records

        const QString head = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
        QTest::newRow("empty") << "" << head << head;
        QTest::newRow("default") << head << head << head;
        QTest::newRow("plain name") << "abc" << "abc" << m_headDir.filePath(QStringLiteral("abc.jpg"));
        QTest::newRow("with suffix") << "abc.png" << "abc.png" << m_headDir.filePath(QStringLiteral("abc.png"));
        // Only the last part of the name is used, and without a suffix it gets .jpg:
        // "../../etc/pic" ends at "pic.jpg" in the head image folder.
        QTest::newRow("folders stay outside") << "../../etc/pic" << "../../etc/pic"
                                              << m_headDir.filePath(QStringLiteral("pic.jpg"));
    }

    void photoName()
    {
        QFETCH(QString, name);
        QFETCH(QString, outsideName);
        QFETCH(QString, path);

        SearchOutsideFriendData found;
        found.setPhotoName(name);
        QCOMPARE(found.photoName, outsideName);
        QCOMPARE(QDir::cleanPath(found.localPhotoPath), QDir::cleanPath(path));
        QCOMPARE(found.localPhotoPath, CommonFun::getAvatarPath(name));

        OrgSearchUser user;
        user.photoName = QStringLiteral("caller's");
        user.setPhotoName(name);
        // Differs from SearchOutsideFriendData: here setPhotoName() sets the path and leaves the
        // name to the caller.
        QCOMPARE(user.photoName, QStringLiteral("caller's"));
        QCOMPARE(user.localPhotoPath, found.localPhotoPath);
    }

    void queuedAcrossThreads();

private:
    QTemporaryDir m_headDir;
};

// Rows and bodies written with raw JSON literals stay outside the class: moc does not
// read raw strings.

void TestRequestRecords::fromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<FieldMap>("changed");   // against earlier(); all others keep "old"

    // With isQmoss true the root gives url, requestId, authorization and date. salAccessKeyId and
    // callbackuri are in the text but not read, so they keep "old".
    QTest::newRow("qmoss root keeps the other branch")
        << R"({"code":0,"isQmoss":true,"url":"https://s/put","requestId":"r1","authorization":"au","date":"dt","salAccessKeyId":"k","callbackuri":"cb"})"
        << true
        << FieldMap{{"code", "0"}, {"isQmoss", "true"}, {"url", "https://s/put"}, {"requestId", "r1"},
                    {"authorization", "au"}, {"date", "dt"}};
    // With isQmoss false the other pair is read and authorization is ignored. The root key must be
    // callbackuri in small letters: "callbackUri" is not taken, so the field ends up empty.
    QTest::newRow("root key is spelled callbackuri")
        << R"({"code":12,"isQmoss":false,"salAccessKeyId":"k","callbackUri":"upper","authorization":"au"})"
        << true
        << FieldMap{{"code", "12"}, {"isQmoss", "false"}, {"url", ""}, {"requestId", ""},
                    {"salAccessKeyId", "k"}, {"callbackuri", ""}};
    FieldMap needUploadOnly = clearedByUnreadable();
    needUploadOnly.insert(QStringLiteral("needUpload"), QStringLiteral("false"));
    needUploadOnly.insert(QStringLiteral("dataNeedUpload"), QStringLiteral("false"));
    QTest::newRow("needUpload fills both fields, missing data keys empty")
        << R"({"data":{"needUpload":"false"}})" << true << needUploadOnly;
    QTest::newRow("every data key")
        << R"({"code":-3,"data":{"needUpload":"true","uploadUrl":"uu","userId":"u","fileId":"f","folderId":"fo",
              "fileUrl":"fu","url":"du","range":"0-9","uploadIp":"1.2.3.4","requestId":"dr",
              "salAccessKeyId":"dk","callbackUri":"dc","bucketName":"b"}})"
        << true
        << with(clearedByUnreadable(),
                {{"code", "-3"}, {"needUpload", "true"}, {"uploadUrl", "uu"}, {"userId", "u"}, {"fileId", "f"},
                 {"folderId", "fo"}, {"fileUrl", "fu"}, {"dataUrl", "du"}, {"range", "0-9"},
                 {"dataNeedUpload", "true"}, {"uploadIp", "1.2.3.4"}, {"dataRequestId", "dr"},
                 {"dataSalAccessKeyId", "dk"}, {"callbackUri", "dc"}, {"bucketName", "b"}});
    // What remains after the removal are the four root texts, code and the flag; the data fields
    // keep "old" when data is missing or null.
    FieldMap rootOnly = clearedByUnreadable();
    for (const QString &field : kDataFields)
        rootOnly.remove(field);
    rootOnly.insert(QStringLiteral("code"), QStringLiteral("5"));
    QTest::newRow("no data keeps the data fields") << R"({"code":5})" << true << rootOnly;
    QTest::newRow("null data keeps the data fields") << R"({"code":5,"data":null})" << true << rootOnly;
    // Unlike null, a text under data counts as present, so the 14 data fields are cleared.
    QTest::newRow("data that is no object reads as missing keys")
        << R"({"data":"text"})" << true << clearedByUnreadable();
    QTest::newRow("not JSON clears what an answer would set") << "<html>502</html>" << false << clearedByUnreadable();
    QTest::newRow("empty text") << "" << false << clearedByUnreadable();
    QTest::newRow("array root") << R"([{"code":1}])" << false << clearedByUnreadable();
    QTest::newRow("nesting beyond the limit") << QString(5000, QLatin1Char('[')) << false << clearedByUnreadable();
    // code and the flag are not read from text: "12" gives 0 and "true" gives false. The other way
    // round works, as false becomes "false" and 123 becomes "123", while an object or array
    // becomes empty.
    QTest::newRow("wrong kinds read as missing, scalars as text")
        << R"({"code":"12","isQmoss":"true","url":{"a":1},"data":{"needUpload":false,"fileId":123,"userId":[1]}})"
        << true
        << with(clearedByUnreadable(), {{"needUpload", "false"}, {"dataNeedUpload", "false"}, {"fileId", "123"}});
    // 4294967296 is 2 to the power 32, one past the largest unsigned 32-bit value, and code ends
    // as 0. The number 1 does count as a true flag, so the qmoss branch applies and the absent
    // authorization is cleared.
    QTest::newRow("code beyond 32 bits, numeric flag")
        << R"({"code":4294967296,"isQmoss":1,"date":"d"})" << true
        << FieldMap{{"code", "0"}, {"isQmoss", "true"}, {"url", ""}, {"requestId", ""}, {"authorization", ""},
                    {"date", "d"}};
    QTest::newRow("UTF-8 text") << QStringLiteral(R"({"url":"https://s/文件 1"})") << true
                                << with(rootOnly, {{"code", "0"}, {"url", QStringLiteral("https://s/文件 1")}});
}

void TestRequestRecords::messageJson_data()
{
    QTest::addColumn<bool>("rooms");   // room id, number and mN filled
    QTest::addColumn<int>("tp");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("beginDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new record") << false << 2 << "" << "" << ""
                                << R"({"ctr":"","ctrN":"","md":0,"r":"","rId":"","rN":"","rt":0,"s":"","tp":2})";
    // tp 1 writes the room id under mId and adds mN, without the room number; tp 2 writes it under
    // rId and puts roomNumber "88" under rN.
    QTest::newRow("meeting room keys") << true << 1 << "s" << "" << ""
                                       << R"({"ctr":"","ctrN":"","mId":"room","mN":"meet","md":0,"r":"","rt":0,"s":"s","tp":1})";
    QTest::newRow("end -1 is unset") << true << 2 << "" << "" << "-1"
                                     << R"({"ctr":"","ctrN":"","md":0,"r":"","rId":"room","rN":"88","rt":0,"s":"","tp":2})";
    // %1 is the end and %2 the start, since et sorts before st. Both are written as text in
    // quotes.
    QTest::newRow("times as milliseconds")
        << true << 2 << "" << "2026-03-04 05:06:07.089" << "2026-03-04 06:00:00.000"
        << QStringLiteral(R"({"ctr":"","ctrN":"","et":"%1","md":0,"r":"","rId":"room","rN":"88","rt":0,"s":"","st":"%2","tp":2})")
               .arg(localMs("2026-03-04 06:00:00.000"))
               .arg(localMs("2026-03-04 05:06:07.089"));
    // Neither text has the full form with time and milliseconds, so st and et are missing rather
    // than zero.
    QTest::newRow("unreadable times are left out") << true << 2 << "" << "2026-03-04" << "tomorrow"
                                                   << R"({"ctr":"","ctrN":"","md":0,"r":"","rId":"room","rN":"88","rt":0,"s":"","tp":2})";
    QTest::newRow("quotes are escaped") << true << 2 << "a \"b\"\n" << "" << ""
                                        << R"({"ctr":"","ctrN":"","md":0,"r":"","rId":"room","rN":"88","rt":0,"s":"a \"b\"\n","tp":2})";
}

void TestRequestRecords::queuedAcrossThreads()
{
    // A queued call copies its arguments through the meta type system, so registration has to come
    // before the signals are sent.
    MetaTypeRegister::registerAll();
    for (const char *name : {"HttpResponseData", "AppointData", "QList<AppointData>", "UserResourceData"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    QThread worker;
    ResultReceiver receiver;
    // Puts the slots on the worker: sender and receiver then live in different threads, and the
    // automatic connection queues the calls.
    receiver.moveToThread(&worker);
    worker.start();
    // Every way out ends the worker before receiver, which it writes, goes.
    const auto stop = qScopeGuard([&worker] {
        worker.quit();
        worker.wait();
    });
    ResultSender sender;
    QVERIFY(connect(&sender, SIGNAL(signal_httpRequestFinished(const HttpResponseData&)), &receiver,
                    SLOT(slot_finished(const HttpResponseData&))));
    QVERIFY(connect(&sender, &ResultSender::signal_appoints, &receiver, &ResultReceiver::slot_appoints));

    HttpResponseData response = earlier();
    response.fromJson(QStringLiteral(R"({"code":9,"data":{"fileId":"f9"}})"));
    AppointData appoint;
    appoint.guestList = QStringList{QStringLiteral("g1"), QStringLiteral("g2")};
    // Calls queued for one receiver arrive in the order they were sent, so once the second slot
    // has set deliveredOn, appoints has been stored too.
    emit sender.signal_appoints({appoint});
    emit sender.signal_httpRequestFinished(response);

    QTRY_VERIFY(receiver.deliveredOn.load() == &worker);
    // The worker must have ended before the plain fields of receiver are read. The guard repeats
    // quit() and wait() later, which does nothing to a finished thread.
    worker.quit();
    QVERIFY(worker.wait());
    QCOMPARE(dump(receiver.response), dump(response));
    QCOMPARE(receiver.appoints.size(), 1);
    QCOMPARE(receiver.appoints.first().guestList, appoint.guestList);
}

QTEST_GUILESS_MAIN(TestRequestRecords)
#include "tst_requestrecords.moc"
