/*
 * Drives the monitor logger, its single-upload object and its store of failed uploads over real
 * loopback connections, then checks what arrived, what was kept on disk and which thread did the
 * work. Set-up writes an override file that points the logger's endpoints at m_beacon, while
 * m_service gives the answers that a lone upload or session has to read. Each test starts with a
 * new logger registered in the global data and no store file. A typical test sets a path's status,
 * adds records, waits for idle() and compares the beacon's requests. The status table is shared
 * with the beacon's fallback, so both sides take m_mutex. Tests of MonitorUploadStore alone work
 * on files in temporary folders and need no server.
 */
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "LoopbackServer.h"
#include "TempHome.h"
#include "TestWait.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/Constants.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReader.h"
#include "http/CHttpSession.h"
#include "http/CMonitorLogProxy.h"
#include "http/CMonitorLogger.h"
#include "http/HttpMonitorLog.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

#include <memory>

namespace {

// These paths tell the uploads apart: initTestCase() writes each into the override file as an
// endpoint, and requestsTo() and setStatus() use the same strings as keys.
const QString PERF = QStringLiteral("/perfSDK.gif");
const QString CUSTOM = QStringLiteral("/customSDK.gif");
const QString BUSINESS = QStringLiteral("/businessErrorSDK4Json.gif");
const QString CRASH = QStringLiteral("/crashSDK.gif");
const QString SAMPLING = QStringLiteral("/httpSampling.gif");
// A status that makes the beacon keep the client waiting.
const int HOLD = -1;

// Gives lower-case hex of the digest over the UTF-8 bytes, the form in which signatures and upload
// keys are compared here, so non-Latin text has to be hashed from the same encoding.
QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Builds a record that does not cause an upload by itself: status 200 with short texts, so it
// waits until a batch is full or flush() is called. Tests change single fields to make it an error
// or to make it long.
HttpMonitorRecord okRecord(const QString& url)
{
    HttpMonitorRecord record;
    record.url = url;
    record.statusCode = QStringLiteral("200");
    record.cost = record.length = QStringLiteral("12");
    return record;
}

} // namespace

// The monitor logger against a beacon double on 127.0.0.1: batches, their bodies and
// signatures, the one-at-a-time queue and the store of failed uploads.
class TestMonitorLogger : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Holds allurl.ini, the override file that points the logger's endpoints at the beacon.
    QTemporaryDir m_urlFolder;
    // Registered globally for the whole run. init() puts the current logger in it and cleanup()
    // takes that logger out before deleting it, so the pointer does not outlive its object.
    CGlobalData m_context;
    LoopbackServer m_beacon;
    LoopbackServer m_service;
    std::unique_ptr<CMonitorLogger> m_logger;
    // Guards m_status, which the tests write and the beacon's fallback reads while it answers. It
    // must not be held while waiting for uploads, because their answers need it.
    QMutex m_mutex;
    // Status to answer with, by request path. A path that is not in the map gets 200, so clearing
    // the map makes the beacon accept everything again.
    QMap<QString, int> m_status;

    // Affects requests answered from now on. One that is already held stays held until
    // releaseHeld(), whatever is set here.
    void setStatus(const QString& path, int status)
    {
        QMutexLocker lock(&m_mutex);
        m_status[path] = status;
    }

    // Copies the matching requests in the order the beacon lists them, so first() is the earliest
    // in that list. The path has to match exactly.
    QList<LoopbackRequest> requestsTo(const QString& path) const
    {
        QList<LoopbackRequest> found;
        for (const LoopbackRequest& request : m_beacon.requests()) {
            if (request.path == path.toLatin1())
                found << request;
        }
        return found;
    }

    // The key the logger keeps an upload under.
    QString keyOf(const LoopbackRequest& request) const
    {
        // The digest covers the address, a newline and the body. Two uploads whose "sign"
        // parameters are equal therefore still get different keys when their records differ, which
        // uploadsWaitTheirTurn() depends on.
        return md5(m_beacon.url(QString::fromLatin1(request.path)).toString() + QLatin1Char('\n')
                   + QString::fromUtf8(request.body));
    }

    // Says nothing about the store, whose work may still be running when the uploads are done.
    // Tests that look at failedSigns() or at the file wait for those separately.
    bool idle() const { return m_logger->queuedSigns().isEmpty() && m_logger->uploadsInFlight() == 0; }

    // Reads the file anew on each call, so it can be polled while the store changes it. If the
    // file cannot be opened the document is null, and storedEntries() then gives an empty map.
    QDomDocument store() const
    {
        QDomDocument document;
        QFile file(m_logger->failLogFilePath());
        if (file.open(QIODevice::ReadOnly))
            document.setContent(&file);
        return document;
    }

    // The entries the file keeps, read in order: a later entry of a sign replaces an earlier
    // one, and a "Removed" mark takes it out.
    QMap<QString, QDomElement> storedEntries() const
    {
        // The map sorts by sign, which lets callers compare keys() directly with failedSigns() and
        // take a first and a last entry.
        QMap<QString, QDomElement> entries;
        const QDomDocument document = store();
        for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            const QString sign = element.attribute(QStringLiteral("sign"));
            if (element.tagName() == QLatin1String("MonitorLog"))
                entries.insert(sign, element);
            else if (element.tagName() == QLatin1String("Removed"))
                entries.remove(sign);
        }
        return entries;
    }

    // Pads to five digits, so 7 becomes "s00007" and text order equals number order for the sizes
    // used here. Without the padding "s10" would sort before "s9".
    static QString storedSign(int i) { return QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0')); }
    // The number makes each body distinct and the filler sets its size: storedBody(2, 3) is
    // "a=2&xxx".
    static QByteArray storedBody(int i, int size)
    {
        return "a=" + QByteArray::number(i) + '&' + QByteArray(size, 'x');
    }

    // A store as an earlier run wrote it (through QDom), entries in sign order; returns its bytes.
    QByteArray writeStore(int entries, int dataSize, const QString& url) const
    {
        // An empty result means that the file could not be opened or was written short.
        QDomDocument document;
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = document.createElement(QStringLiteral("MonitorLogs"));
        document.appendChild(root);
        for (int i = 0; i < entries; ++i) {
            QDomElement entry = document.createElement(QStringLiteral("MonitorLog"));
            entry.setAttribute(QStringLiteral("sign"), storedSign(i));
            entry.setAttribute(QStringLiteral("logData"), QString::fromLatin1(storedBody(i, dataSize)));
            entry.setAttribute(QStringLiteral("url"), url);
            entry.setAttribute(QStringLiteral("Async"), 1);
            root.appendChild(entry);
        }
        // The exact bytes are returned because callers compare them with the file later, or
        // measure read and written amounts against their size.
        const QByteArray bytes = document.toByteArray(4);
        const QString path = m_logger->failLogFilePath();
        // Opening a file for writing does not create missing folders, and in a fresh home the
        // store's folder may not be there yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QByteArray();
        return bytes;
    }

public:
    // The beacon's fallback reads the status table, declared after the servers.
    ~TestMonitorLogger() override { m_beacon.stop(); }

private slots:
    // Order matters here: the fallback and the routes are in place before the servers start, and
    // the override file is written once they run, with the addresses url() then gives.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_urlFolder.isValid());
        // QSignalSpy stores signal arguments as QVariant, so the pointer type has to be registered
        // before a spy can record the reply that CHttpSession::finished carries.
        qRegisterMetaType<QNetworkReply*>();
        CommonFun::setGlobalData(&m_context);

        // Answers requests that have no route of their own, and m_beacon is given no routes, so
        // the status table decides for each upload.
        m_beacon.setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            const int status = m_status.value(QString::fromLatin1(request.path), 200);
            // HOLD is not an HTTP status, so a held reply is given 200, the status it carries once
            // it is released. For example 500 passes through as 500, HOLD becomes a held 200, and
            // a path without an entry gets a plain 200.
            reply.hold = status == HOLD;
            reply.status = status == HOLD ? 200 : status;
            reply.contentType = "image/gif";
        });
        m_service.route("POST", QStringLiteral("/ok"), LoopbackServer::answer(200, "{\"code\":0}"));
        m_service.route("POST", QStringLiteral("/fail"), LoopbackServer::answer(500, "{\"code\":-1}"));
        m_service.route("POST", QStringLiteral("/held"), LoopbackServer::held());
        // Not a type the server compresses itself.
        m_service.route("POST", QStringLiteral("/bomb"),
                        LoopbackServer::answer(200, gzipBomb("GIF89a"), {{"Content-Encoding", "gzip"}},
                                               "application/octet-stream"));
        // Sends the body in pieces with a pause between them, so data keeps arriving while the
        // total time runs past the upload's time-out.
        m_service.route("POST", QStringLiteral("/drip"), [](const LoopbackRequest&, LoopbackReply& reply) {
            reply.body = dripBody("GIF89a");
            reply.contentType = "application/octet-stream";
            reply.pieceDelayMs = kDripPauseMs;
        });
        QVERIFY(m_beacon.start());
        QVERIFY(m_service.start());

        // The result is an ini section with one line per endpoint, such as perfSDKUrl= followed by
        // the beacon's address and /perfSDK.gif.
        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[endpoints]\n");
        const QList<QPair<QByteArray, QString>> endpoints = {{"perfSDKUrl", PERF}, {"customSDKUrl", CUSTOM},
            {"businessErrorSDK4JsonUrl", BUSINESS}, {"crashSDKUrl", CRASH}, {"httpSamplingUrl", SAMPLING}};
        for (const auto& endpoint : endpoints)
            ini.write(endpoint.first + '=' + m_beacon.url(endpoint.second).toEncoded() + '\n');
        // Writes are buffered, so the file is closed before the configuration reads it; otherwise
        // the reload could find it empty or cut.
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());
        // The first and the last endpoint of the list stand for the rest. If the overrides were
        // not taken, the uploads of the later tests would go to the configured addresses instead
        // of the beacon.
        QCOMPARE(CUrlConfig::perfSDKUrl(), m_beacon.url(PERF).toString());
        QCOMPARE(CUrlConfig::httpSamplingUrl(), m_beacon.url(SAMPLING).toString());
    }

    // The registered context is a member of this object, so the global pointer is cleared before
    // the object goes. The overrides name servers that will no longer answer and are dropped too.
    void cleanupTestCase()
    {
        CUrlConfig::reloadOverridesFrom(QString());
        CommonFun::setGlobalData(nullptr);
    }

    // The old store file is removed after the logger is made, because the logger supplies its
    // path. Tests that plant a store write it after this point and then expect exactly one load,
    // so they rely on the logger not having read the file in its constructor.
    void init()
    {
        m_logger.reset(new CMonitorLogger);
        m_context.setMonitorLogger(m_logger.get());
        QFile::remove(m_logger->failLogFilePath());
        QMutexLocker lock(&m_mutex);
        m_status.clear();
        m_beacon.clearRequests();
    }

    // Unwinds in a fixed order: accept all further uploads, release the held ones, wait until the
    // logger is idle, unregister it, and only then delete it. Deleting it earlier would leave
    // uploads of this test running into the next one.
    void cleanup()
    {
        {
            // The inner block ends the lock before the wait below. The fallback takes the same
            // mutex, so keeping it would stop the answers that idle() is waiting for.
            QMutexLocker lock(&m_mutex);
            m_status.clear();
        }
        m_beacon.releaseHeld();
        m_service.releaseHeld();
        QTRY_VERIFY(idle());
        m_context.setMonitorLogger(nullptr);
        m_logger.reset();
        // Objects handed to deleteLater() are destroyed here, so none of them lingers into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One upload reads its answer under the transport's limit and within its time-out: a
    // gzip bomb or an answer dripping past the time-out is a failed upload, memory bounded.
    void uploadAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("success");
        QTest::newRow("accepted") << "/ok" << true;
        QTest::newRow("server error") << "/fail" << false;
        QTest::newRow("gzip bomb") << "/bomb" << false;
        QTest::newRow("slow drip") << "/drip" << false;
    }

    void uploadAnswers()
    {
        QFETCH(QString, path);
        QFETCH(bool, success);
        // The test does not delete this upload. Once it has finished, the deferred deletes further
        // down are run so that its own clean-up happens inside the test.
        auto* upload = new HttpMonitorLog;
        // Only the drip is meant to hit the time-out, so it gets the short one. The other rows
        // have 15 seconds, which leaves the bomb room to fail on its size and not on the clock.
        upload->setTimeout(path == QLatin1String("/drip") ? kHeldAnswerTimeoutMs : 15000);
        QSignalSpy done(upload, &HttpMonitorLog::signal_uploadFinished);
        // Taken before the upload starts, so growth() covers the whole reading of the answer.
        const PeakMemory memory;
        // The counts are totals for the process and include earlier tests, hence the snapshot and
        // the comparison with it afterwards.
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        upload->upload(m_service.url(path).toString(), QStringLiteral("sys_data=x&sign=s"), QStringLiteral("s-1"), true);
        // Longer than the longest time-out set above, so an upload that times out is still seen as
        // a failed upload and not as a missing signal.
        QVERIFY(done.wait(TestWait::scaled(20000)));
        const qint64 growth = memory.growth();
        // An unchanged count means that whatever was decompressed, the bomb included, was not
        // decompressed on the GUI thread.
        QCOMPARE(CAnswerBuffer::inflateCounts().onGuiThread, inflated.onGuiThread);
        // The signal count is checked after the deferred deletes, so a second signal sent during
        // clean-up would also be noticed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        QCOMPARE(done.first().at(1).toString(), QStringLiteral("s-1"));
        QVERIFY2(growth < kBoundedAnswerPeak, qPrintable(QString::number(growth)));
    }

    // An upload may go (with the uploads' manager, at exit) while its answer is on the gate's
    // threads: nothing reaches it after, and its reply, which the manager holds, goes too.
    void uploadGoneWhileAnswerIsRead()
    {
        // Keeps the gate's work from going on until release(), which pins the upload in the state
        // under test: answer received, reading not finished.
        HeldGate gate;
        // The number is shared by the whole process, so the test compares with this starting value
        // and not with zero.
        const int awaited = CAnswerReader::answersAwaited();
        QPointer<HttpMonitorLog> upload = new HttpMonitorLog;
        // Covers the early returns of failed checks. On the normal path the upload is already
        // deleted, the QPointer has become null, and deleting null does nothing.
        const auto leave = qScopeGuard([&upload] { delete upload.data(); });
        upload->setTimeout(15000);
        QSignalSpy done(upload.data(), &HttpMonitorLog::signal_uploadFinished);
        upload->upload(m_service.url(QStringLiteral("/ok")).toString(), QStringLiteral("sys_data=x&sign=s"),
                       QStringLiteral("s-1"), true);
        // Waits until the answer has really been handed over. Deleting before that would test the
        // easier case of an upload that still waits for the network.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        delete upload.data();
        // The gate is still held at this point, so the count can fall back only because the
        // deletion itself withdrew the answer.
        QTRY_COMPARE(CAnswerReader::answersAwaited(), awaited);
        // Lets the held work finish for an upload that no longer exists and delivers the events it
        // may have posted, which is the moment when a stale pointer would be used.
        gate.release();
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), 0);
    }

    // A call through the transport, recorded the way request objects do it.
    void callOutcomesAreRecorded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("errorInfo");
        // The failure row expects Qt's own error number, not the HTTP status: InternalServerError
        // is 401 for a status of 500. A time-out has no status, which reads as 0. An empty
        // errorInfo only means that the text is not compared.
        QTest::newRow("success") << "/ok" << "200" << "" << "";
        QTest::newRow("failure") << "/fail" << "500" << QString::number(QNetworkReply::InternalServerError) << "";
        QTest::newRow("time-out") << "/held" << "0" << "103" << "Http请求超时!";
    }
    // Sends one request through the session, fills the record from the reply, passes it to the
    // proxy and then takes apart what the beacon received. It covers the whole way from a call's
    // outcome to the fields of the upload.
    void callOutcomesAreRecorded()
    {
        QFETCH(QString, path);
        QFETCH(QString, statusCode);
        QFETCH(QString, errorCode);
        QFETCH(QString, errorInfo);

        CHttpSession session;
        session.setTimeout(path == QLatin1String("/held") ? kHeldAnswerTimeoutMs : 5000);
        QSignalSpy finished(&session, &CHttpSession::finished);
        HttpMonitorRecord record;
        record.url = m_service.url(path).toString();
        record.requestBody = QStringLiteral("userId=u1");
        QNetworkRequest request(m_service.url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QElapsedTimer clock;
        clock.start();
        session.post(request, record.requestBody);
        QVERIFY(finished.wait(TestWait::bound(2000)));
        // The test takes ownership of the reply from the signal. The pointer is declared after the
        // session, so the reply is destroyed first.
        std::unique_ptr<QNetworkReply> reply(finished.first().first().value<QNetworkReply*>());
        record.cost = record.length = QString::number(clock.elapsed());
        record.statusCode = QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        // A reply that was broken off may already be closed, and reading a closed device gives a
        // warning and no data, so its size is recorded as 0.
        record.responseSize = QString::number(reply->isOpen() ? reply->readAll().size() : 0);
        // Asked before the reply's own error, so that a time-out is recorded as 103 with its fixed
        // text whatever error the reply reports as well.
        if (session.isTimedOut()) {
            record.errorCode = QStringLiteral("103");
            record.errorInfo = QStringLiteral("Http请求超时!");
        } else if (reply->error() != QNetworkReply::NoError) {
            record.errorCode = QString::number(reply->error());
            record.errorInfo = reply->errorString();
        }
        CMonitorLogProxy::instance()->addHttpRecord(record);
        // Empties the record directly after it was added. The checks below still expect the old
        // values, so the logger must have taken what it needs by now.
        record.clearResult();
        m_service.releaseHeld();

        // A successful record would wait for a full batch, so it has to be flushed. An error goes
        // out by itself and produces two uploads, one to CUSTOM with the details and one to PERF
        // with the record.
        const bool isError = !errorCode.isEmpty();
        if (!isError)
            m_logger->flush();
        QTRY_VERIFY(idle());
        QCOMPARE(requestsTo(CUSTOM).size(), isError ? 1 : 0);
        QCOMPARE(requestsTo(PERF).size(), 1);

        // Records are joined by "#@#" and their fields by "|". Of the nine fields, index 1 is the
        // address, 3 the status, 7 the error text and 8 the error code.
        const QStringList fields = requestsTo(PERF).first().params.value(QStringLiteral("http_data"))
                                       .split(QStringLiteral("#@#")).first().split(QLatin1Char('|'));
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.at(1), m_service.url(path).toString());
        QCOMPARE(fields.at(3), statusCode);
        QCOMPARE(fields.at(8), errorCode);
        if (!errorInfo.isEmpty())
            QCOMPARE(fields.at(7), errorInfo);
        if (isError) {
            const QString custom = requestsTo(CUSTOM).first().params.value(QStringLiteral("custom_data"));
            QVERIFY2(custom.contains(QStringLiteral("|biz|HttpCustom|SN::S#$#Url:")), qPrintable(custom));
            // QString::arg() replaces the lowest-numbered marker, so %1 takes the status and the
            // "%3" in "%3D" stays as it is. A second arg() on this string would overwrite it. The
            // parameter is already decoded once, so the remaining %3D shows that the request body
            // is encoded separately inside custom_data.
            QVERIFY(custom.contains(QStringLiteral("#$#StatusCode:%1:D#$#RequestBody:userId%3Du1:S").arg(statusCode)));
            QVERIFY(custom.contains(QStringLiteral("#$#ErrorCode:%1:S#$#ErrorInfo:").arg(errorCode)));
        }
    }

    // Chinese text crosses as percent-encoded UTF-8, nothing turns into "?".
    void recordsBatchArrivesIntact()
    {
        m_logger->setAppVersion(QStringLiteral("版本一"));
        for (int i = 0; i < CMonitorLogger::BATCH_SIZE; ++i) {
            HttpMonitorRecord record = okRecord(QStringLiteral("https://im.invalid/查询/%1").arg(i));
            record.errorInfo = QStringLiteral("说明 %1").arg(i);
            m_logger->addHttpRecord(record);
            // No events are processed inside this loop, so the queue cannot shrink unnoticed: it
            // stays at 0 up to the last record but one and becomes 1 with the record that fills
            // the batch.
            QCOMPARE(m_logger->queuedSigns().size(), i + 1 == CMonitorLogger::BATCH_SIZE ? 1 : 0);
        }
        QTRY_VERIFY(idle());
        QCOMPARE(m_beacon.requestCount(), 1);
        const LoopbackRequest upload = requestsTo(PERF).first();
        // Looks at the raw body. A byte of 0x80 or above would be text sent without encoding, a
        // "?" a character lost in a conversion, and a space a value that was not escaped.
        for (const char byte : upload.body)
            QVERIFY2(uchar(byte) < 0x80 && byte != '?' && byte != ' ', upload.body.constData());
        const QStringList records = upload.params.value(QStringLiteral("http_data")).split(QStringLiteral("#@#"));
        QCOMPARE(records.size(), CMonitorLogger::BATCH_SIZE);
        // The eighth record, traced: address, an empty field, status 200, cost 12, length 12, an
        // empty field, the error text, and then an empty error code after the last "|".
        QVERIFY(records.at(7).contains(QStringLiteral("|https://im.invalid/查询/7||200|12|12||说明 7|")));
        QCOMPARE(upload.params.value(QStringLiteral("sys_data")), m_logger->sysData().toText());
        QVERIFY(upload.params.value(QStringLiteral("sys_data")).startsWith(QStringLiteral("KorvelIM_PC|版本一|PC|Unknown|")));
        QCOMPARE(upload.params.value(QStringLiteral("run_data")), QString());
        QCOMPARE(upload.params.value(QStringLiteral("perf_data")), QString());
        // No run records: the digest of the salt alone.
        QCOMPARE(upload.params.value(QStringLiteral("sign")), md5(MONITOR_SIGN_SALT()));
    }

    // The uploads column lists the paths that must receive a request, and an empty list means that
    // the records keep waiting. With 29 good records before it, an error is the 30th and goes out
    // with the full batch: one PERF upload and no separate CUSTOM one, unlike a lone error.
    void batchesGoOutWhenDue_data()
    {
        QTest::addColumn<int>("okBefore");
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<int>("lastUrlSize");
        QTest::addColumn<QStringList>("uploads");
        QTest::newRow("ok below the thresholds") << 5 << "200" << 10 << QStringList();
        QTest::newRow("error below the thresholds") << 0 << "404" << 10 << QStringList{CUSTOM, PERF};
        QTest::newRow("30th record ok") << 29 << "200" << 10 << QStringList{PERF};
        QTest::newRow("30th record an error") << 29 << "404" << 10 << QStringList{PERF};
        QTest::newRow("encoded length reached") << 0 << "200" << 20000 << QStringList{PERF};
    }
    void batchesGoOutWhenDue()
    {
        QFETCH(int, okBefore);
        QFETCH(QString, lastStatus);
        QFETCH(int, lastUrlSize);
        QFETCH(QStringList, uploads);
        for (int i = 0; i < okBefore; ++i)
            m_logger->addHttpRecord(okRecord(QStringLiteral("https://im.invalid/a")));
        HttpMonitorRecord last = okRecord(QStringLiteral("https://im.invalid/") + QString(lastUrlSize, QLatin1Char('x')));
        last.statusCode = lastStatus;
        m_logger->addHttpRecord(last);
        // Checked before events are processed, so uploads that were started are still in the queue
        // and the size equals the number expected.
        QCOMPARE(m_logger->queuedSigns().size(), uploads.size());
        QTRY_VERIFY(idle());
        // The double refuses form bodies over 8 KiB: a long batch is seen leaving only.
        if (lastUrlSize > 8000)
            return;
        QStringList paths;
        for (const LoopbackRequest& request : m_beacon.requests())
            paths << QString::fromLatin1(request.path);
        // Waiting uploads leave in the order of their keys, which are digests, so the order of the
        // paths carries no meaning and both lists are sorted before they are compared.
        paths.sort();
        uploads.sort();
        QCOMPARE(paths, uploads);
    }

    // One upload at a time; the rest wait in key order. Two records batches with the same
    // data signature both arrive.
    void uploadsWaitTheirTurn()
    {
        // Holding the first batch keeps the queue standing still, so that the order of the others
        // can be read before they leave.
        setStatus(PERF, HOLD);
        for (int batch = 0; batch < 2; ++batch) {
            for (int i = 0; i < CMonitorLogger::BATCH_SIZE; ++i)
                m_logger->addHttpRecord(okRecord(QStringLiteral("https://im.invalid/batch%1").arg(batch)));
        }
        m_logger->uploadSysData();
        QTRY_COMPARE(m_beacon.heldCount(), 1);
        // The upload under way is still listed: two PERF batches and the system data make three,
        // although the beacon has seen only one request.
        QCOMPARE(m_logger->queuedSigns().size(), 3);
        QCOMPARE(m_beacon.requestCount(), 1);
        const QString first = keyOf(m_beacon.requests().first());
        // The list comes in key order. With the running upload taken out, its first and last
        // entries predict the second and third request.
        QStringList waiting = m_logger->queuedSigns();
        waiting.removeOne(first);

        // Set before the release, because the other PERF batch would otherwise be held in its turn
        // and the queue would not run empty.
        setStatus(PERF, 200);
        m_beacon.releaseHeld();
        QTRY_VERIFY(idle());
        const QList<LoopbackRequest> requests = m_beacon.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(keyOf(requests.at(1)), waiting.first());
        QCOMPARE(keyOf(requests.at(2)), waiting.last());
        const QList<LoopbackRequest> batches = requestsTo(PERF);
        QCOMPARE(batches.size(), 2);
        // Neither batch has run records, so both signatures are the digest of the salt alone. A
        // queue keyed by signature would have lost one of them.
        QCOMPARE(batches.at(0).params.value(QStringLiteral("sign")), batches.at(1).params.value(QStringLiteral("sign")));
        QSet<QString> seen;
        // Section 1 of the whole text is the address in the first record, which is enough to tell
        // the two batches apart.
        for (const LoopbackRequest& batch : batches)
            seen << batch.params.value(QStringLiteral("http_data")).section(QLatin1Char('|'), 1, 1);
        QCOMPARE(seen, (QSet<QString>{QStringLiteral("https://im.invalid/batch0"), QStringLiteral("https://im.invalid/batch1")}));
    }

    // Each kept upload is re-sent after later successes and dropped at its own third
    // failed re-send; one that succeeds leaves the store.
    void failedUploadsAreKeptAndRetried()
    {
        setStatus(SAMPLING, 500);
        setStatus(CRASH, 500);
        m_logger->uploadSysData();
        QTRY_VERIFY(idle());
        m_logger->addCrashData(MonitorCrashData{QStringLiteral("crash"), QStringLiteral("detail")});
        QTRY_VERIFY(idle());
        // The uploads are over by now, but the store does its work apart from them, so its list is
        // polled and not read once.
        QTRY_COMPARE(m_logger->failedSigns().size(), 2);

        const QString path = m_logger->failLogFilePath();
        // The mask keeps the bits of owner, current user, group and others, so equality also
        // proves that group and others have no access and that nothing is executable.
        QCOMPARE(QFile::permissions(path) & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QMap<QString, QDomElement> entries = storedEntries();
        QCOMPARE(entries.keys(), m_logger->failedSigns());
        // Keys are digests, so which of the two uploads sorts first is not known beforehand. The
        // path to be answered with success later is therefore read from the entry itself.
        const QString firstKey = entries.firstKey();
        const QString firstPath = QUrl(entries.first().attribute(QStringLiteral("url"))).path();
        const QString secondKey = entries.lastKey();
        for (const QDomElement& entry : entries) {
            QCOMPARE(entry.attribute(QStringLiteral("Async")), QStringLiteral("1"));
            QVERIFY(entry.attribute(QStringLiteral("logData")).contains(QStringLiteral("&sign=")));
        }

        int businessUploads = 0;
        // A business error goes to an endpoint that answers 200, and that success is what makes
        // the logger try a kept upload again. The counter lets the test check at the end that none
        // of these uploads was lost or sent twice.
        const auto succeedOnce = [&] {
            m_logger->addBusinessError(BusinessErrorRecord());
            ++businessUploads;
        };
        // Two failed re-sends of the first kept upload.
        for (int retry = 1; retry <= 2; ++retry) {
            succeedOnce();
            QTRY_COMPARE(storedEntries().value(firstKey).attribute(QStringLiteral("Retry")), QString::number(retry));
            QTRY_VERIFY(idle());
        }
        // It goes through at last; the other one is re-sent at once and fails.
        setStatus(firstPath, 200);
        succeedOnce();
        QTRY_VERIFY(!storedEntries().contains(firstKey));
        QTRY_COMPARE(storedEntries().value(secondKey).attribute(QStringLiteral("Retry")), QStringLiteral("1"));
        QTRY_VERIFY(idle());
        QCOMPARE(m_logger->failedSigns(), QStringList{secondKey});
        // Its own count, not the first one's, decides when it goes.
        succeedOnce();
        QTRY_COMPARE(storedEntries().value(secondKey).attribute(QStringLiteral("Retry")), QStringLiteral("2"));
        QTRY_VERIFY(idle());
        // This causes the third failed re-send, which removes the upload: Retry goes 1, 2 and then
        // the entry is gone, without a 3 being waited for.
        succeedOnce();
        QTRY_VERIFY(m_logger->failedSigns().isEmpty());
        QTRY_VERIFY(idle());
        QVERIFY(storedEntries().isEmpty());
        QCOMPARE(requestsTo(BUSINESS).size(), businessUploads);
        // First try, two failed re-sends and the success / first try and three failures.
        int firstSends = 0;
        int secondSends = 0;
        for (const LoopbackRequest& request : m_beacon.requests()) {
            // Matching by key also proves that a re-send carries the same address and body as the
            // first try, since a single changed byte would give another digest.
            firstSends += keyOf(request) == firstKey;
            secondSends += keyOf(request) == secondKey;
        }
        QCOMPARE(firstSends, 4);
        QCOMPARE(secondSends, 4);
    }

    // A store from an earlier run is streamed and cut at its caps, in file order, before
    // anything is kept; uploads that keep failing find it full and leave memory and file alone.
    void storeIsCutAtItsCaps_data()
    {
        // The last two columns say how many planted entries survive and how many of the three new
        // failures are still accepted. A store that is full by number refuses all three, while one
        // cut by size has room left for small uploads.
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("failuresKept");
        QTest::newRow("full") << CMonitorLogger::MAX_STORED_UPLOADS << 3 << CMonitorLogger::MAX_STORED_UPLOADS << 0;
        QTest::newRow("5,000 entries") << 5000 << 3 << CMonitorLogger::MAX_STORED_UPLOADS << 0;
        QTest::newRow("20 MiB in 5,000 entries") << 5000 << 4200 << CMonitorLogger::MAX_STORED_UPLOADS << 0;
        // Fifteen of 1 MiB fill all but one; small uploads still fit.
        QTest::newRow("20 MiB in 20 entries") << 20 << (1 << 20) << 15 << 3;
    }
    void storeIsCutAtItsCaps()
    {
        QFETCH(int, entries);
        QFETCH(int, dataSize);
        QFETCH(int, kept);
        QFETCH(int, failuresKept);
        const QByteArray before = writeStore(entries, dataSize, m_beacon.url(SAMPLING).toString());
        QVERIFY(!before.isEmpty());
        // Makes sure that the large rows really are large: 5000 bodies of 4200 characters are
        // 21,000,000 bytes, just above the 20,971,520 of 20 MiB. Rows with small bodies skip the
        // check.
        QVERIFY(dataSize < 4000 || before.size() > 20 << 20);

        const int failures = 3;
        setStatus(CRASH, 500);
        // The different details give three different bodies and so three keys. Equal ones could
        // not be told apart in the store.
        for (int i = 0; i < failures; ++i)
            m_logger->addCrashData(MonitorCrashData{QStringLiteral("crash"), QString::number(i)});
        QTRY_VERIFY(idle());
        // The store's worker reads up to its caps and, for a cut store, writes it whole again:
        // tens of megabytes, seconds on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(m_logger->storeCounts().refused + m_logger->storeCounts().changes, failures,
                                  TestWait::bound(6000));
        // In the row with 20 large entries this is 15 + 3 = 18, and in the other rows it is the
        // cap itself.
        QTRY_COMPARE(m_logger->failedSigns().size(), kept + failuresKept);

        const MonitorUploadStore::Counts counts = m_logger->storeCounts();
        QCOMPARE(counts.loads, 1);
        // The parse stopped at the entry past the cap.
        QCOMPARE(counts.entriesRead, qMin(entries, kept + 1));
        // Leaves 64 KiB for a read that crosses the cap. Reading the rest of a larger file would
        // break the limit.
        QVERIFY(counts.bytesRead <= CMonitorLogger::MAX_STORE_BYTES + 64 * 1024);
        // Where entries were cut, part of the file must have stayed unread. In the full row
        // nothing is cut and the whole file may be read.
        QVERIFY(entries == kept || counts.bytesRead < before.size());
        // Dropping the entries beyond the caps does not count as a change; only the failures that
        // were accepted do.
        QCOMPARE(counts.changes, failuresKept);
        QCOMPARE(counts.onGuiThread, 0);
        const QStringList signs = m_logger->failedSigns();
        QVERIFY(signs.size() <= CMonitorLogger::MAX_STORED_UPLOADS);
        for (int i = 0; i < kept; ++i)
            QVERIFY(signs.contains(storedSign(i)));
        // The entry just past the cap must be gone, which together with the loop above shows that
        // the cut keeps the front of the file.
        QVERIFY(!signs.contains(storedSign(kept)));
        if (failuresKept == 0) {
            QFile file(m_logger->failLogFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // With no new upload accepted the file still has to hold the planted bytes, in the
            // rows with 5000 entries as well.
            QVERIFY(file.readAll() == before);
        } else {
            QCOMPARE(storedEntries().keys(), signs);
        }
    }

    // A full store drains against a beacon that answers: every kept upload goes out once,
    // each one taken changes one entry, and no store work runs on the GUI thread.
    void fullStoreDrainsOneEntryAtATime()
    {
        const int entries = CMonitorLogger::MAX_STORED_UPLOADS;
        const QByteArray stored = writeStore(entries, 3, m_beacon.url(SAMPLING).toString());
        // One upload is enough to start the drain: its success triggers a re-send, that success
        // removes the entry and triggers the next one, until the store is empty.
        m_logger->uploadSysData();
        QTRY_VERIFY_WITH_TIMEOUT(m_logger->storeCounts().changes == entries && idle(), TestWait::scaled(300000));

        const MonitorUploadStore::Counts counts = m_logger->storeCounts();
        QCOMPARE(counts.loads, 1);
        QCOMPARE(counts.entriesRead, entries);
        QCOMPARE(counts.largestChange, 1);
        // Each entry was encoded once, when it was read; the changes re-encoded none.
        QCOMPARE(counts.entriesEncoded, entries);
        // One write for each removal, so changes are neither gathered up nor written twice.
        QCOMPARE(counts.writes, entries);
        // Each change is appended; the file is rewritten only as its dead entries outweigh
        // the live ones, so the drain writes a few times the store, not its square.
        QVERIFY2(counts.bytesWritten <= 3 * stored.size(),
                 qPrintable(QStringLiteral("%1 bytes written for a store of %2").arg(counts.bytesWritten).arg(stored.size())));
        QCOMPARE(counts.onGuiThread, 0);
        QVERIFY(m_logger->failedSigns().isEmpty());
        QVERIFY(storedEntries().isEmpty());
        QSet<QByteArray> bodies;
        for (const LoopbackRequest& request : requestsTo(SAMPLING))
            bodies << request.body;
        // The extra request is the system data that started the drain. As each stored body is
        // found below and the total allows no more, no entry can have been sent twice.
        QCOMPARE(m_beacon.requestCount(), entries + 1);
        for (int i = 0; i < entries; ++i)
            QVERIFY(bodies.contains(storedBody(i, 3)));
    }

    // What a store changed reads back in a new store, after a torn last append too.
    void storeReadsBackItsChanges_data()
    {
        // With 10 added and 4 removed the dead entries stay few and changes are only appended.
        // With 190 of 200 removed the file has to be rewritten on the way.
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("torn");
        QTest::newRow("appended") << 10 << 4 << false;
        QTest::newRow("compacted") << 200 << 190 << false;
        QTest::newRow("torn last change") << 10 << 4 << true;
    }
    void storeReadsBackItsChanges()
    {
        QFETCH(int, added);
        QFETCH(int, removed);
        QFETCH(bool, torn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("failMonitorLog.xml"));
        // Reads the file with a separate store and returns sign and retry count of what it finds.
        // The lambda is connected before load(), and the map is returned right after it, so loaded
        // must be emitted before load() returns.
        const auto reload = [&path] {
            MonitorUploadStore store;
            QMap<QString, int> kept;
            QObject::connect(&store, &MonitorUploadStore::loaded, [&kept](const QList<MonitorUpload>& uploads) {
                for (const MonitorUpload& upload : uploads)
                    kept.insert(upload.sign, upload.retryCount);
            });
            store.load(path);
            return kept;
        };

        MonitorUploadStore store;
        // The file does not exist yet, but load() is also how the store gets its path, so it comes
        // before the first change.
        store.load(path);
        QMap<QString, int> expected;
        for (int i = 0; i < added; ++i) {
            MonitorUpload upload;
            upload.sign = storedSign(i);
            upload.url = QStringLiteral("https://im.invalid/m");
            // The tail consists of characters that an XML attribute must have escaped. A raw "<"
            // or "&" would make the file malformed, and the entries from there on could not be
            // read back.
            upload.logData = QString::fromLatin1(storedBody(i, 1000)) + QStringLiteral("<&\"\n");
            store.add(upload);
            expected.insert(upload.sign, 0);
        }
        // Gives the last three entries different counts: with 10 added, s00009 gets 1, s00008 gets
        // 2 and s00007 gets 3. They lie outside the range removed below, so the counts have to
        // survive the reload.
        for (int i = 0; i < 3; ++i) {
            store.setRetryCount(storedSign(added - 1 - i), i + 1);
            expected[storedSign(added - 1 - i)] = i + 1;
        }
        for (int i = 0; i < removed; ++i) {
            store.remove(storedSign(i));
            expected.remove(storedSign(i));
        }
        const MonitorUploadStore::Counts counts = store.counts();
        // One write for each change: 10 + 3 + 4 = 17 in the first row and 200 + 3 + 190 = 393 in
        // the compacted one.
        QCOMPARE(counts.writes, added + 3 + removed);
        QCOMPARE(counts.failedWrites, 0);
        // Both sides are conditions. 4 > 5 is false, so at most one rewrite is accepted, while 190
        // > 100 is true, so there must be more than one.
        QCOMPARE(counts.rewrites > 1, removed > added / 2);
        QVERIFY(QFileInfo(path).size() <= 2 * 1024 * 1024);
        if (torn) {
            // The last change was a removal: cut in the middle of its mark.
            QFile file(path);
            QVERIFY(file.resize(file.size() - 25));
            // A removal whose mark is cut does not count, so the last removed entry, s00003 here,
            // is expected back with a retry count of 0.
            expected.insert(storedSign(removed - 1), 0);
        }
        QCOMPARE(reload(), expected);
        if (torn) {
            // Repeats the lost removal on the damaged file. The single rewrite shows that the
            // store replaces the file as a whole and does not append behind the broken end, where
            // a reader would not get to it.
            MonitorUploadStore again;
            again.load(path);
            again.remove(storedSign(removed - 1));
            expected.remove(storedSign(removed - 1));
            QCOMPARE(again.counts().rewrites, 1);
            QCOMPARE(reload(), expected);
        }
    }

    // A planted entry above the entry bound is passed over as it streams by, never held or
    // parsed whole; entries on either side of it within the file's cap are kept.
    void oversizedEntryIsPassedOver_data()
    {
        // Both sizes are above the bound for one entry. They differ in whether the file stays
        // within its own cap, which decides if the entry behind the large one is still reached.
        QTest::addColumn<qint64>("attributeBytes");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("20 MiB between two") << qint64(20) * 1024 * 1024 << QStringList{storedSign(0), storedSign(2)};
        // Past the file's cap: what follows it is never reached.
        QTest::newRow("200 MiB between two") << qint64(200) * 1024 * 1024 << QStringList{storedSign(0)};
    }
    void oversizedEntryIsPassedOver()
    {
        QFETCH(qint64, attributeBytes);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("failMonitorLog.xml"));
        {
            // The enclosing block closes the file before the store opens it, so that no part of it
            // is left in the write buffer.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const auto entry = [](int i) {
                return "    <MonitorLog sign=\"" + storedSign(i).toLatin1() + "\" logData=\"d" + QByteArray::number(i)
                       + "\" url=\"https://im.invalid/m\" Async=\"1\"/>\n";
            };
            file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorLogs>\n" + entry(0));
            file.write("    <MonitorLog sign=\"" + storedSign(1).toLatin1() + "\" logData=\"");
            // One block is written again and again, so the test itself never holds the large
            // attribute in memory. Both sizes are whole multiples of 1 MiB, giving 20 or 200
            // rounds.
            const QByteArray block(1024 * 1024, 'x');
            for (qint64 written = 0; written < attributeBytes; written += block.size())
                QCOMPARE(file.write(block), qint64(block.size()));
            file.write("\" url=\"https://im.invalid/m\" Async=\"1\"/>\n" + entry(2) + "</MonitorLogs>\n");
        }
        MonitorUploadStore store;
        QStringList signs;
        QObject::connect(&store, &MonitorUploadStore::loaded, [&signs](const QList<MonitorUpload>& uploads) {
            for (const MonitorUpload& upload : uploads)
                signs << upload.sign;
        });
        store.load(path);
        QCOMPARE(signs, kept);
        const MonitorUploadStore::Counts counts = store.counts();
        // Skipped entries count only when the reader gets past them. In the larger file the cap
        // ends the reading inside the entry, so the count stays 0.
        QCOMPARE(counts.entriesSkipped, kept.size() == 2 ? 1 : 0);
        QVERIFY(counts.bytesRead <= MonitorUploadStore::MAX_FILE_BYTES + 64 * 1024);
        // The proof that the entry was not collected in memory: the largest piece held stays near
        // the bound for one entry, however long the attribute is.
        QVERIFY2(counts.largestPiece <= MonitorUploadStore::MAX_ENTRY_BYTES + 64 * 1024,
                 qPrintable(QString::number(counts.largestPiece)));

        // An upload above the entry bound is refused, not written to be passed over later.
        QSignalSpy refused(&store, &MonitorUploadStore::refused);
        MonitorUpload big;
        big.sign = storedSign(3);
        // The data alone is as long as the bound, so with sign, address and markup around it the
        // entry must exceed it.
        big.logData = QString(int(MonitorUploadStore::MAX_ENTRY_BYTES), QLatin1Char('y'));
        store.add(big);
        QCOMPARE(refused.count(), 1);
    }

    // A link at the store's name is neither read nor written through: the file it points to,
    // there or not, is left as it was, and the uploads stay in memory.
    void storeAtALinkIsLeftAlone_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a store outside") << true;
        QTest::newRow("link to a file not there yet") << false;
    }
    void storeAtALinkIsLeftAlone()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString path = dir.filePath(QStringLiteral("failMonitorLog.xml"));
        const QString target = outside.filePath(QStringLiteral("precious.xml"));
        const QByteArray before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorLogs>\n"
                                  "    <MonitorLog sign=\"outside\" logData=\"a=1\" url=\"https://im.invalid/m\" Async=\"1\"/>\n"
                                  "</MonitorLogs>\n";
        // Without this the link points to nothing, and a store that opened it for writing would
        // create the target. The check further down expects it to be still missing.
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), qint64(before.size()));
        }
        QVERIFY(QFile::link(target, path));

        MonitorUploadStore store;
        QSignalSpy loaded(&store, &MonitorUploadStore::loaded);
        QSignalSpy added(&store, &MonitorUploadStore::added);
        store.load(path);
        QCOMPARE(loaded.count(), 1);
        // The target has a valid entry with the sign "outside", so an empty list shows that the
        // link was not followed for reading.
        QVERIFY(loaded.at(0).at(0).value<QList<MonitorUpload>>().isEmpty());
        // Goes through the three kinds of change, add, retry count and remove, since each of them
        // could write by its own way.
        for (int i = 0; i < 3; ++i) {
            MonitorUpload upload;
            upload.sign = storedSign(i);
            upload.url = QStringLiteral("https://im.invalid/m");
            upload.logData = QString::fromLatin1(storedBody(i, 10));
            store.add(upload);
        }
        store.setRetryCount(storedSign(0), 1);
        store.remove(storedSign(1));
        QCOMPARE(added.count(), 3);

        // Looks at the name itself and not at the target: replacing the file by a new one would
        // leave the target untouched but would remove the link.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        const MonitorUploadStore::Counts counts = store.counts();
        QVERIFY(counts.linksRefused >= 1);
        // The three additions were reported as usual, yet nothing was written, so the uploads
        // exist in memory only.
        QCOMPARE(counts.writes, 0);
    }

    // Feeds records that would upload at once if the logger were enabled: an error, a business
    // error, a crash, and a full batch each of custom and performance records. That nothing
    // arrives is thus not merely a matter of waiting.
    void disabledLoggerTakesNothing()
    {
        m_logger->setEnabled(false);
        HttpMonitorRecord error = okRecord(QStringLiteral("https://im.invalid/x"));
        error.statusCode = QStringLiteral("500");
        m_logger->addHttpRecord(error);
        m_logger->addBusinessError(BusinessErrorRecord());
        m_logger->addCrashData(MonitorCrashData{QStringLiteral("c"), QStringLiteral("d")});
        for (int i = 0; i < CMonitorLogger::BATCH_SIZE; ++i) {
            m_logger->addCustomRecord(CustomMonitorRecord());
            m_logger->addPerfRecord(MonitorPerfRecord());
        }
        QTRY_VERIFY(idle());
        QCOMPARE(m_beacon.requestCount(), 0);

        // An explicit flush() and the system data still go out while the logger is disabled. The
        // empty http_data and run_data show that the records offered above were dropped and not
        // saved for later.
        m_logger->flush();
        m_logger->uploadSysData();
        QTRY_VERIFY(idle());
        QCOMPARE(m_beacon.requestCount(), 2);
        const LoopbackRequest records = requestsTo(PERF).first();
        QCOMPARE(records.params.value(QStringLiteral("http_data")), QString());
        QCOMPARE(records.params.value(QStringLiteral("run_data")), QString());
        QCOMPARE(requestsTo(SAMPLING).size(), 1);
    }

    // flush sends what waits, with a run record that the signature covers.
    void flushSendsWaitingRecords()
    {
        m_logger->setUserId(QStringLiteral("u7"));
        m_logger->setLaunchTime(QStringLiteral("20240101000000000"));
        CustomMonitorRecord check;
        check.start(QStringLiteral("biz"), QStringLiteral("DBCheck"));
        check.addField(QStringLiteral("Describe"), QStringLiteral("ok"), QStringLiteral("S"));
        // finish() passes the record on by itself and empties it: the test hands it to no logger,
        // yet flush() finds something for CUSTOM, and the fields are gone right after the call.
        check.finish();
        QVERIFY(check.fields.isEmpty());
        m_logger->addHttpRecord(okRecord(QStringLiteral("https://im.invalid/a")));
        QCOMPARE(m_beacon.requestCount(), 0);

        m_logger->flush();
        // Checked without waiting, unlike elsewhere, so flush() must not return before its uploads
        // have reached the beacon.
        QCOMPARE(requestsTo(PERF).size(), 1);
        QCOMPARE(requestsTo(CUSTOM).size(), 1);
        const LoopbackRequest records = requestsTo(PERF).first();
        const QString run = records.params.value(QStringLiteral("run_data"));
        QCOMPARE(run.split(QLatin1Char('|')).size(), 7);
        QCOMPARE(run.section(QLatin1Char('|'), 1, 1), QStringLiteral("20240101000000000"));
        // The signature covers the run record followed by the salt, not http_data. The custom
        // upload below is signed in the same way over its own data.
        QCOMPARE(records.params.value(QStringLiteral("sign")), md5(run + MONITOR_SIGN_SALT()));
        QVERIFY(records.params.value(QStringLiteral("sys_data")).contains(QStringLiteral("|u7|")));
        const QString custom = requestsTo(CUSTOM).first().params.value(QStringLiteral("custom_data"));
        // SN carries the user id set above. In callOutcomesAreRecorded() no user is set and the
        // same field is empty, "SN::S".
        QVERIFY2(custom.contains(QStringLiteral("|biz|DBCheck|SN:u7:S#$#BeginTime:")), qPrintable(custom));
        QVERIFY(custom.contains(QStringLiteral("#$#Describe:ok:S#$#EndTime:")));
        QVERIFY(custom.contains(QStringLiteral(":T#$#Length:")));
        QCOMPARE(requestsTo(CUSTOM).first().params.value(QStringLiteral("sign")), md5(custom + MONITOR_SIGN_SALT()));

        // Nothing is left to send.
        m_beacon.clearRequests();
        m_logger->flush();
        // Even with nothing waiting, flush() sends one upload to PERF, with empty http_data, and
        // none to CUSTOM.
        QCOMPARE(requestsTo(PERF).size(), 1);
        QCOMPARE(requestsTo(PERF).first().params.value(QStringLiteral("http_data")), QString());
        QCOMPARE(m_beacon.requestCount(), 1);
    }

    void businessErrorUpload()
    {
        BusinessErrorRecord record;
        record.module = QStringLiteral("version");
        record.activityName = QStringLiteral("Clientversioninterface");
        record.errorCode = QStringLiteral("pellow-version-20001");
        record.errorDetail = QStringLiteral("服务异常 & 100%");
        CMonitorLogProxy::instance()->addBusinessError(record);
        QTRY_VERIFY(idle());
        QCOMPARE(requestsTo(BUSINESS).size(), 1);
        const LoopbackRequest upload = requestsTo(BUSINESS).first();
        const QString json = upload.params.value(QStringLiteral("businessError_json_data"));
        // Computed over the JSON text exactly as it arrived, before parsing. Writing a parsed
        // document out again could change the spacing or the order and give another digest.
        QCOMPARE(upload.params.value(QStringLiteral("sign")), md5(json + MONITOR_SIGN_SALT()));

        Json::Value document;
        QVERIFY(Json::Reader().parse(json.toStdString(), document));
        QCOMPARE(QString::fromStdString(document["sysData"]["appId"].asString()), QStringLiteral("KorvelIM_PC"));
        // Pins the number of system fields, so adding or removing one in the logger has to be
        // matched here.
        QCOMPARE(int(document["sysData"].size()), 23);
        // The list of records is itself a JSON text, packed as URL-safe Base64 into a string of
        // the outer document, so it takes a decoding and a second parse.
        const QByteArray list = QByteArray::fromBase64(
            QByteArray::fromStdString(document["businessDataList"].asString()), QByteArray::Base64UrlEncoding);
        Json::Value records;
        QVERIFY(Json::Reader().parse(list.toStdString(), records));
        QCOMPARE(int(records.size()), 1);
        QCOMPARE(QString::fromStdString(records[0]["module"].asString()), QStringLiteral("version"));
        // The detail holds Chinese text, "&" and "%", which pass through JSON, Base64 and form
        // encoding and must come out unchanged.
        QCOMPARE(QString::fromStdString(records[0]["errorDetail"].asString()), record.errorDetail);
        // The test sets no status, so the 3 comes from the record's default or from the logger.
        QCOMPARE(records[0]["status"].asInt(), 3);
    }

    // The record of a password change reaches the beacon without the passwords.
    void passwordChangeRecordHoldsNoPassword()
    {
        HttpMonitorRecord record = okRecord(CUrlConfig::changepwdUrl());
        record.statusCode = QStringLiteral("500");
        // Mixes one harmless parameter with three secret ones. Only userId may remain, as the last
        // check of this test confirms.
        record.requestBody = QStringLiteral("userId=u1&oldPwd=OldSecret%21&newPwd=NewSecret2&encryptPassword=Q2lwaGVy");
        CMonitorLogProxy::instance()->addHttpRecord(record);
        BusinessErrorRecord error;
        error.errorInterface = CUrlConfig::changepwdUrl() + QStringLiteral("?ticket=TicketSecret");
        CMonitorLogProxy::instance()->addBusinessError(error);
        QTRY_VERIFY(idle());
        // The error record gives two uploads, CUSTOM and PERF, and the business error gives the
        // third.
        QCOMPARE(m_beacon.requestCount(), 3);
        for (const LoopbackRequest& upload : m_beacon.requests()) {
            // Decoded before the search, so that a percent-encoded value is found as well.
            // "Secret" matches the three planted plain values, and the comparison is
            // case-sensitive, so "Pwd" finds the parameter names.
            const QString decoded = QUrl::fromPercentEncoding(upload.body);
            for (const char* secret : {"Secret", "Q2lwaGVy", "ticket", "Pwd"})
                QVERIFY2(!decoded.contains(QLatin1String(secret)), upload.body.constData());
        }
        const QString custom = requestsTo(CUSTOM).first().params.value(QStringLiteral("custom_data"));
        QVERIFY2(custom.contains(QStringLiteral("#$#RequestBody:userId%3Du1:S#$#")), qPrintable(custom));
    }
};

// Runs with a QCoreApplication and needs no display. The class is declared in a source file, so
// the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestMonitorLogger)
#include "tst_monitorlogger.moc"
