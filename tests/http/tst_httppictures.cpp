/*
 * Drives HttpPicFun end to end against loopback servers: a first step asks the service double for
 * a redirect or a JSON ticket, and a second step moves the picture's bytes from or to a storage
 * server. A test sets the canned replies, starts a transfer, usually through run(), and then
 * checks the report, the requests the servers recorded and the files left in a temporary folder.
 * The replies are members under one mutex, and the server handlers copy them out when a request
 * arrives. They have to be set before the transfer starts. setFirstStep() and setStorage() replace
 * the whole reply, so extras such as a cut or a pause are added after them.
 */
#include "CompressedAnswers.h"
#include "FileSizeLimit.h"
#include "HeldFile.h"
#include "ServiceDouble.h"
#include "StreamingStorage.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "http/CTransferLock.h"
#include "http/HttpPicFun.h"
#include "http/HttpProfileFun.h"

#include <QSignalSpy>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QString UPLOAD = QStringLiteral("/center/im/uploadFile.do");
const QString DOWNLOAD = QStringLiteral("/center/im/downloadObject.do");
const QString CALLBACK = QStringLiteral("/center/im/qmossCallback.do");
const QByteArray OLD_PICTURE = "old picture";
// 200003 bytes: well over the 64 KiB limit of refusedWriteGivesReason(), and with a distinct tail,
// so a picture cut short never compares equal to the whole one.
const QByteArray NEW_PICTURE = QByteArray(200000, 'p') + "end";

using TestFiles::readFile;
using TestFiles::writeFile;

// Collects what one transfer reported. The count covers all three signals that run() listens to.
// Only the download signal sets the code, so an upload leaves it at Error_Success even when it
// failed; upload tests judge by the text, which is empty on success. The id is set by uploads
// alone.
struct PicResult
{
    int count = 0;
    int overdue = 0;
    Error_Code code = Error_Success;
    QString text;
    QString id;
    QString requestId;
};

} // namespace

// The picture transfer against the IM-centre double (https) and a storage double (plain
// http on its own port, reached without the login cookie).
class TestHttpPictures : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    StreamingStorage m_streaming;
    QTemporaryDir m_dir;

    // Guards the two replies below. The handlers installed in initTestCase() lock it while copying
    // a reply, so a test that changes a reply field directly has to lock it as well.
    QMutex m_mutex;
    LoopbackReply m_firstStep;   // the IM centre's answer to either first step
    LoopbackReply m_storageReply;

    void setFirstStep(int status, const QByteArray& body, const LoopbackServer::Headers& headers = {})
    {
        QMutexLocker lock(&m_mutex);
        // Starting from a fresh reply keeps headers or flags of an earlier test from leaking into
        // this one.
        m_firstStep = LoopbackReply();
        m_firstStep.status = status;
        m_firstStep.body = body;
        m_firstStep.headers = headers;
    }

    void setStorage(int status, const QByteArray& body, bool hold = false)
    {
        // The lock is released on return. A test that then adds a field, such as cutAfter, has to
        // take it again, and has to do so after this call, which resets the reply.
        QMutexLocker lock(&m_mutex);
        m_storageReply = LoopbackReply();
        m_storageReply.status = status;
        m_storageReply.body = body;
        m_storageReply.hold = hold;
        m_storageReply.contentType = "application/octet-stream";
    }

    QByteArray storageLocation() const
    {
        // The query is appended to the encoded URL by hand. Its two parts serve different checks:
        // the key must arrive at the storage server, and "sig=" must not turn up in an error text.
        return m_storage.url(QStringLiteral("/bucket/pic")).toEncoded() + "?salAccessKeyId=k1&sig=s";
    }

    QList<LoopbackRequest> serviceRequests(const QString& path)
    {
        // Counting by path separates repeated first steps from the confirmation call, which goes
        // to the same server. The request path is held as bytes, hence the conversion; the paths
        // used here are plain ASCII.
        QList<LoopbackRequest> found;
        for (const LoopbackRequest& request : m_double.service().requests())
            if (request.path == path.toLatin1())
                found << request;
        return found;
    }

    QString target() const { return m_dir.filePath(QStringLiteral("pic-1.png")); }

    static HttpRequestData download(const QString& path)
    {
        // Leaves fileSize unset, so the size of the picture counts as unknown unless the test
        // fills it in. The object id comes back twice: as requestId in the first step's body and
        // as the request id of the report. The space in the file name is there to show the
        // percent-encoding.
        HttpRequestData request;
        request.localPath = path;
        request.fileName = QStringLiteral("pic 1.png");
        request.objectId = QStringLiteral("PIC-1");
        request.params[7] = QStringLiteral("u100");
        request.params[8] = QStringLiteral("s-1");
        request.params[9] = QStringLiteral("9");
        request.setRequestType(6);
        return request;
    }

    HttpRequestData upload(const QString& path) const
    {
        // The source has to be written before this call, because its size is read from the disk
        // here. The resultKey returns as the id of the upload report, and the non-ASCII name
        // exercises the UTF-8 encoding in the form fields.
        HttpRequestData request;
        request.localPath = path;
        request.fileName = QStringLiteral("写真 1.png");
        request.fileSize = QString::number(readFile(path).size());
        request.resultKey = QStringLiteral("up-7");
        request.sender = QStringLiteral("u100");
        request.receiver = QStringLiteral("u200");
        request.params[7] = QStringLiteral("u100");
        request.setRequestType(2);
        return request;
    }

    // Runs one transfer to its end: one report, then the object is gone.
    PicResult run(const HttpRequestData& request, int stepTimeoutMs = 0,
                  const std::function<void(HttpPicFun*)>& setup = {})
    {
        PicResult result;
        auto* fun = new HttpPicFun;
        // Zero leaves the object's own step timeout in place.
        if (stepTimeoutMs > 0)
            fun->setStepTimeout(stepTimeoutMs);
        // Runs before the request starts, so it can still change settings such as the lock wait,
        // or start a timer that watches the transfer.
        if (setup)
            setup(fun);
        // The handlers write into the local result by reference, which is why run() waits for the
        // object's end before returning.
        connect(fun, &HttpPicFun::signal_downloadPicDone, this,
                [&result](Error_Code code, const QString& text, const QString& requestId) {
                    ++result.count; result.code = code; result.text = text; result.requestId = requestId;
                });
        connect(fun, &HttpPicFun::signal_uploadPicDone, this,
                [&result](const QString& text, const QString& id, const QString& requestId) {
                    ++result.count; result.text = text; result.id = id; result.requestId = requestId;
                });
        // An expired login arrives through this signal instead of a "done" one. It has to raise
        // the count too, or the wait below would not end.
        connect(fun, &HttpPicFun::signal_UserOverdue, this, [&result] { ++result.count; ++result.overdue; });
        fun->startRequest(request);
        // QVERIFY expands to a bare return, which does not compile in a function that returns a
        // value, so it is wrapped in a lambda. A failure therefore leaves only the lambda: it is
        // recorded, and run() goes on.
        [&] { QVERIFY(m_double.awaitEnd(fun, [&result] { return result.count > 0; })); }();
        // The wait above is already satisfied by the first report, so a second one would show only
        // in the comparison after this.
        ServiceDouble::settle();
        [&] { QCOMPARE(result.count, 1); }();
        return result;
    }

public:
    // Both servers' handlers read the replies and the mutex, declared after them.
    ~TestHttpPictures() override
    {
        // Members are destroyed in reverse order of declaration, so without these calls the mutex
        // and the replies would be gone while a handler could still use them.
        m_double.service().stop();
        m_storage.stop();
        m_streaming.stop();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_double.start());
        // The reply is looked up when a request arrives, not when the route is installed, so one
        // set of routes serves tests with different replies.
        const auto first = [this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            reply = m_firstStep;
        };
        m_double.service().route("POST", DOWNLOAD, first);
        m_double.service().route("GET", DOWNLOAD, first);
        m_double.service().route("POST", UPLOAD, first);
        // A fallback has no path of its own: the download and upload paths under /bucket both get
        // the one storage reply. The confirmation path is likewise not routed here;
        // uploadWithConfirmation() sets its answer itself.
        m_storage.setFallback([this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            reply = m_storageReply;
        });
        QVERIFY(m_storage.start());
        QVERIFY(m_streaming.start());
    }

    void cleanupTestCase()
    {
        // In a normal run the two storage servers are stopped here and once more by the
        // destructor, so their stop() has to bear a second call.
        m_streaming.stop();
        m_storage.stop();
        m_double.stop();
    }

    void init()
    {
        // Qt Test calls init() before each test function and each data row. The recorded requests
        // are cleared so that counts start from zero, but the canned replies stay: a test that
        // depends on one has to set it.
        m_double.reset();
        m_storage.clearRequests();
        m_streaming.clear();
        QFile::remove(target());
        QFile::remove(target() + QStringLiteral(".tmp"));
    }

    void cleanup()
    {
        // Comes before finish(), so that an answer held back by a test such as
        // storageSilenceEndsTheDownload() is let go before the double is checked. Qt Test calls
        // cleanup() after a failed test too.
        m_storage.releaseHeld();
        QVERIFY(m_double.finish());
    }

    void downloadReplacesPictureWhenComplete()
    {
        // An old picture has to be in place first; otherwise the test would show only that a file
        // is created, not that one is replaced.
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);

        const PicResult result = run(download(target()));

        QCOMPARE(int(result.code), int(Error_Success));
        QCOMPARE(result.text, QString());
        QCOMPARE(result.requestId, QStringLiteral("PIC-1"));
        QCOMPARE(readFile(target()), NEW_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
        const LoopbackRequest first = m_double.onlyRequest();
        // The fields are expected in alphabetical order with the space as %20. The comparison is
        // byte for byte, so an added or reordered field fails here.
        QCOMPARE(first.body, QByteArray("fileName=pic%201.png&fileType=temporary&isThumbnail=false"
                                        "&requestId=PIC-1&sequence=9&sessionId=s-1"));
        QCOMPARE(m_storage.requestCount(), 1);
        const LoopbackRequest storage = m_storage.requests().first();
        QCOMPARE(storage.method, QByteArray("GET"));
        // The redirect leads to another server, and the login cookie must not travel there.
        QVERIFY(!storage.hasHeader("cookie"));
        QCOMPARE(storage.params.value(QStringLiteral("salAccessKeyId")), QStringLiteral("k1"));
    }

    // What stands in the way of a picture ends it with one report of why; the user's own
    // "<name>.lock" beside it is never touched; the longest names download.
    void refusalsReportedOnce_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("failure");   // a part of the text; empty: success
        QTest::newRow("name of 253 bytes") << "long name" << int(Error_Success) << "";
        QTest::newRow("name of 255 bytes") << "longest name" << int(Error_Success) << "";
        QTest::newRow("lock held by another process") << "held" << int(Error_OpenFailed) << "another download";
        QTest::newRow("user's .lock beside") << "user lock" << int(Error_Success) << "";
    }

    void refusalsReportedOnce()
    {
        QFETCH(QString, row);
        QFETCH(int, code);
        QFETCH(QString, failure);
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        // The character takes three bytes in UTF-8, so 83 of them make 249 bytes; ".jpg" brings
        // the name to 253 and "ab.jpg" to 255, the usual limit for a file name. Adding ".tmp" to
        // either would pass that limit, as 253 + 4 is already 257.
        const QString longName = QString(83, QChar(0x56FE))
                                 + QLatin1String(row == QLatin1String("longest name") ? "ab.jpg" : ".jpg");
        // The prefix "long" matches both "long name" and "longest name".
        const QString path = row.startsWith(QLatin1String("long")) ? m_dir.filePath(longName) : target();
        const QString userLock = path + QStringLiteral(".lock");
        if (row == QLatin1String("user lock"))
            QVERIFY(writeFile(userLock, "mine"));
        // Declared outside the block below so that the lock stays held for the whole run.
        std::unique_ptr<HeldFile> holder;
        if (row == QLatin1String("held")) {
            // The lock file's folder may not exist yet when this row runs alone, so it is created
            // before the file is held.
            QVERIFY(QDir().mkpath(QFileInfo(CTransferLock::lockPath(path)).absolutePath()));
            holder.reset(new HeldFile(CTransferLock::lockPath(path)));
            QVERIFY(holder->isHeld());
        }
        // A lock wait of 300 ms lets the "held" row give up quickly; the other rows do not meet a
        // held lock.
        const PicResult result = run(download(path), 0, [](HttpPicFun* fun) { fun->setLockWait(300); });
        QCOMPARE(int(result.code), code);
        QVERIFY2(failure.isEmpty() ? result.text.isEmpty() : result.text.contains(failure), qPrintable(result.text));
        // In the "held" row no file is expected at all, because init() removed the target and the
        // refused download must not create one.
        QCOMPARE(readFile(path), failure.isEmpty() ? NEW_PICTURE : QByteArray());
        if (row == QLatin1String("user lock"))
            QCOMPARE(readFile(userLock), QByteArray("mine"));
        QFile::remove(userLock);
        // init() clears only the usual target, so the long names have to be removed here; a
        // leftover would also upset the folder listing in refusedWriteGivesReason().
        if (path != target())
            QFile::remove(path);
    }

    // A write the system refuses (here a file-size limit of 64 KiB) fails with its reason;
    // the old picture stays and nothing is left beside it.
    void refusedWriteGivesReason()
    {
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        PicResult result;
        {
            // The limit is confined to this block: the old picture is written before it applies,
            // and it is lifted before the checks and later tests. At 65536 bytes it is reached
            // partway through the 200003 bytes of the body.
            const FileSizeLimit full(64 * 1024);
            QVERIFY(full.isSet());
            result = run(download(target()));
        }
        QCOMPARE(int(result.code), int(Error_WriteFailed));
        // The system's text is looked up rather than spelled out, because it depends on the
        // platform and the locale.
        QCOMPARE(result.text, QStringLiteral("写文件失败 ") + QString::fromLocal8Bit(strerror(EFBIG)));
        QCOMPARE(readFile(target()), OLD_PICTURE);
        // Lists the whole folder, so a file left by an earlier test fails this one. The tests that
        // leave victim.txt or source.png behind are declared later, and Qt Test runs the slots in
        // order of declaration.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QFileInfo(target()).fileName()});
    }

    // Every failure keeps the picture there was and leaves no temporary file; a failed
    // step is tried once more from the start.
    void failedDownloadKeepsOldPicture_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<bool>("withLocation");
        QTest::addColumn<int>("storageStatus");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<int>("storageRequests");
        // Two storage requests, because the second try begins again with the first step and is
        // redirected once more. In the rows without a usable redirect the storage is not reached,
        // hence zero.
        QTest::newRow("storage error") << 302 << true << 500 << int(Error_RequestFailed)
                                       << QStringLiteral("ERROR_CODE:500;") << 2;
        QTest::newRow("JSON instead of a redirect") << 200 << false << 200 << int(Error_RequestFailed)
                                                    << QStringLiteral("Http_ResCode:200; ERROR_DES:") << 0;
        QTest::newRow("redirect without Location") << 302 << false << 200 << int(Error_RequestFailed)
                                                   << QStringLiteral("Http_ResCode:302; ERROR_DES:") << 0;
    }

    void failedDownloadKeepsOldPicture()
    {
        QFETCH(int, firstStatus);
        QFETCH(bool, withLocation);
        QFETCH(int, storageStatus);
        QFETCH(int, code);
        QFETCH(QString, textStart);
        QFETCH(int, storageRequests);
        QVERIFY(writeFile(target(), OLD_PICTURE));
        // Without a Location the first step answers with a JSON body instead, whether its status
        // is 200 or 302.
        setFirstStep(firstStatus, withLocation ? QByteArray() : QByteArray("{\"code\":1}"),
                     withLocation ? LoopbackServer::Headers{{"Location", storageLocation()}} : LoopbackServer::Headers{});
        // The body that comes with the error status must not end up in the picture, which the
        // comparison with the old content below shows.
        setStorage(storageStatus, "partial");

        const PicResult result = run(download(target()));

        QCOMPARE(int(result.code), code);
        QVERIFY2(result.text.startsWith(textStart), qPrintable(result.text));
        // The signed query of the storage address must not appear in a text that is reported
        // onward.
        QVERIFY(!result.text.contains(QStringLiteral("sig=")));
        QCOMPARE(serviceRequests(DOWNLOAD).size(), 2);
        QCOMPARE(m_storage.requestCount(), storageRequests);
        QCOMPARE(readFile(target()), OLD_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
    }

    void storageSilenceEndsTheDownload()
    {
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE, true);

        // The first step is answered at once, so the 1500 ms run out in the second step, which is
        // what the expected code and text name.
        const PicResult result = run(download(target()), 1500);

        QCOMPARE(int(result.code), int(Error_SecondTimeout));
        QCOMPARE(result.text, QStringLiteral("下载图片：第二步请求超时！"));
        // A timeout is final: unlike the 500 answer in failedDownloadKeepsOldPicture(), it does
        // not lead to a second try.
        QCOMPARE(m_storage.requestCount(), 1);
        QCOMPARE(readFile(target()), OLD_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
    }

    // A link planted at the picture's name is refused; one at its temporary name never
    // carries the write out of the folder; a temporary name swapped for a link while the
    // picture comes fails the download and keeps the old picture.
    void plantedLinks_data()
    {
        QTest::addColumn<bool>("atTarget");
        QTest::addColumn<bool>("midway");
        QTest::newRow("link at the picture") << true << false;
        QTest::newRow("link at .tmp") << false << false;
        QTest::newRow(".tmp swapped for a link mid-download") << false << true;
    }

    void plantedLinks()
    {
        QFETCH(bool, atTarget);
        QFETCH(bool, midway);
        const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
        const QString tmp = target() + QStringLiteral(".tmp");
        QVERIFY(writeFile(victim, "secret"));
        QFile::remove(target());
        QFile::remove(tmp);
        // The mid-download row begins with an ordinary old picture and plants its link later; the
        // other two plant it before the request.
        if (midway)
            QVERIFY(writeFile(target(), OLD_PICTURE));
        else
            QVERIFY(QFile::link(victim, atTarget ? target() : tmp));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        // Shared ownership, because the server's copy of the reply refers to the flag as well and
        // may outlive this function. It is atomic since the test sets it while the server reads
        // it.
        const auto resume = std::make_shared<std::atomic<bool>>(false);
        if (midway) {
            QMutexLocker lock(&m_mutex);
            m_storageReply.resumeAfterFirstPiece = resume;
        }
        // The rest of the body waits until the swap: the first piece is on disk by then.
        bool planted = false;
        QTimer watch;
        const auto swapMidway = [&](HttpPicFun*) {
            // Polls until the temporary file has content, then acts once. A missing file has size
            // 0, so ticks before the download opens it do nothing.
            connect(&watch, &QTimer::timeout, this, [&, tmp] {
                if (planted || QFileInfo(tmp).size() <= 0)
                    return;
                planted = true;
                // Removing the file takes away only its name; the download may still write to the
                // file it has open. The link then takes that name, so a rename by name alone would
                // put the link at the picture's place.
                QFile::remove(tmp);
                QFile::link(victim, tmp);
                *resume = true;
            });
            watch.start(2);
        };

        const PicResult result = run(download(target()), 0, midway ? swapMidway : std::function<void(HttpPicFun*)>());

        // Makes sure the swap really took place; otherwise the row could pass without having
        // tested it.
        QCOMPARE(planted, midway);
        QCOMPARE(readFile(victim), QByteArray("secret"));
        if (midway) {
            QVERIFY(int(result.code) != int(Error_Success));
            QVERIFY(!QFileInfo(target()).isSymLink());
            QCOMPARE(readFile(target()), OLD_PICTURE);
            QCOMPARE(m_storage.requestCount(), 1);
        } else {
            // A link at the picture's own name is refused and left as it was. A link at the
            // temporary name does not stop the download, which ends with a regular file at the
            // target.
            QCOMPARE(int(result.code), atTarget ? int(Error_OpenFailed) : int(Error_Success));
            QCOMPARE(QFileInfo(target()).isSymLink(), atTarget);
            if (!atTarget)
                QCOMPARE(readFile(target()), NEW_PICTURE);
        }
        // Removing a link deletes the link itself, not the file it points to.
        QFile::remove(target());
        QFile::remove(tmp);
    }

    // A body shorter than the size the request knows fails whatever length it announces;
    // without a known size an empty body fails. The old picture stays either way.
    void shortPictures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sizeKnown");
        QTest::newRow("Content-Length 0 without a known size") << QByteArray() << false;
        QTest::newRow("Content-Length 0 with a known size") << QByteArray() << true;
        // Half is 100001 bytes, sent with a matching length. Nothing looks wrong on the wire, so
        // only the size in the request can expose it.
        QTest::newRow("half length with a known size") << NEW_PICTURE.left(NEW_PICTURE.size() / 2) << true;
    }

    void shortPictures()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, sizeKnown);
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, body);
        HttpRequestData request = download(target());
        if (sizeKnown)
            request.fileSize = QString::number(NEW_PICTURE.size());

        const PicResult result = run(request);

        // Which failure code is reported is left open; the test asks only for a failure with a
        // reason.
        QVERIFY(int(result.code) != int(Error_Success));
        QVERIFY(!result.text.isEmpty());
        QCOMPARE(readFile(target()), OLD_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
    }

    // A body longer than the picture may be (its known size, else the transport's limit),
    // on the wire or inflated, fails at once: the old picture stays, nothing is left beside
    // it, the picture is not asked for again, and memory stays bounded.
    void longPictures_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sizeKnown");
        for (const bool known : {true, false}) {
            const char* size = known ? "known size" : "no known size";
            QTest::addRow("gzip bomb, %s", size) << "gzip bomb" << known;
            QTest::addRow("endless chunked, %s", size) << "endless" << known;
        }
        // The overlong answers are measured against the picture's own size, so they have no row
        // without one.
        QTest::newRow("overlong with its length") << "overlong" << true;
        QTest::newRow("overlong without a length") << "overlong chunked" << true;
    }

    void longPictures()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sizeKnown);
        const qint64 known = NEW_PICTURE.size();
        // The number expected in the error text: 200003 when the request knows the size, otherwise
        // the session's default limit.
        const qint64 limit = sizeKnown ? known : CHttpSession::DEFAULT_ANSWER_LIMIT;
        StreamingStorage::Answer served;
        if (answer == QLatin1String("gzip bomb")) {
            // Static, so the compressed body is built once and shared by both gzip rows.
            static const QByteArray bomb = gzipped(NEW_PICTURE, QByteArray(1024 * 1024, 'b'), 256);
            served.body = bomb;
            served.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        } else if (answer == QLatin1String("endless")) {
            served.body = NEW_PICTURE;
            served.filler = -1;
            served.announceLength = false;
        } else {
            served.body = NEW_PICTURE;
            // Adds as much filler as the picture is long: 400006 bytes in all against an allowed
            // 200003. The two overlong rows differ only in whether that length is announced.
            served.filler = known;
            served.announceLength = answer == QLatin1String("overlong");
        }
        m_streaming.setAnswer(served);
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(),
                     {{"Location", m_streaming.url(QStringLiteral("/bucket/pic")).toEncoded() + "?salAccessKeyId=k1"}});
        HttpRequestData request = download(target());
        if (sizeKnown)
            request.fileSize = QString::number(known);

        // Taken right before the transfer, so that building the answer above does not count as its
        // memory growth.
        const PeakMemory peak;
        const PicResult result = run(request);
        const qint64 grown = peak.growth();

        QCOMPARE(int(result.code), int(Error_RequestFailed));
        // The excess may be noticed in the announced length, in the bytes received or while
        // inflating, each with its own wording. One of them is enough, but it has to name the
        // right limit.
        const QStringList reasons{QStringLiteral("longer than %1 bytes").arg(limit),
                                  QStringLiteral("larger than %1 bytes").arg(limit),
                                  QStringLiteral("inflates to more than %1 bytes").arg(limit)};
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&result](const QString& reason) { return result.text.contains(reason); }),
                 qPrintable(result.text));
        QCOMPARE(readFile(target()), OLD_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
        QCOMPARE(m_streaming.requestCount(), 1);
        QCOMPARE(serviceRequests(DOWNLOAD).size(), 1);
        // Shows that the client broke off early instead of reading on until the server's own cap
        // ended the answer.
        QVERIFY(m_streaming.bytesSent() < StreamingStorage::SAFETY_CAP / 2);
        // A negative growth skips the memory check.
        if (grown >= 0)
            QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
    }

    // Two downloads of one picture at once: the later one waits for the first, and each
    // reports only the whole picture.
    void twoDownloadsOfOnePicture()
    {
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        // Both downloads get a reply with this same flag. Only the first is held back by it, since
        // the flag is already set when the second reaches the storage.
        const auto resume = std::make_shared<std::atomic<bool>>(false);
        {
            QMutexLocker lock(&m_mutex);
            m_storageReply.resumeAfterFirstPiece = resume;
        }
        QList<Error_Code> codes;
        QList<QByteArray> reported;
        const auto watch = [&](HttpPicFun* fun) {
            connect(fun, &HttpPicFun::signal_downloadPicDone, this, [&](Error_Code code, const QString&, const QString&) {
                codes << code;
                // Reads the file at the moment of the report, so a success announced before the
                // picture is whole shows up in the list.
                reported << (code == Error_Success ? readFile(target()) : QByteArray());
            });
        };
        // QPointer turns null when its object is deleted, which lets the test wait for both to be
        // gone. It also tells the timer below whether the second download has been started.
        QPointer<HttpPicFun> first = new HttpPicFun;
        QPointer<HttpPicFun> second;
        watch(first);
        // The second starts while the first is surely in the middle of its body.
        QTimer midway;
        connect(&midway, &QTimer::timeout, this, [&] {
            if (second || QFileInfo(target() + QStringLiteral(".tmp")).size() <= 0)
                return;
            // The second is started before the flag lets the first go on; the other way round, the
            // first could finish before the two overlap.
            second = new HttpPicFun;
            watch(second);
            second->startRequest(download(target()));
            *resume = true;
        });
        midway.start(2);
        first->startRequest(download(target()));
        QVERIFY(QTest::qWaitFor([&] { return codes.size() == 2; }, TestWait::scaled(30000)));
        QVERIFY(QTest::qWaitFor([&] { return first.isNull() && second.isNull(); }, TestWait::bound(500)));
        QCOMPARE(codes.count(Error_Success), 2);
        QCOMPARE(reported, (QList<QByteArray>{NEW_PICTURE, NEW_PICTURE}));
        QCOMPARE(readFile(target()), NEW_PICTURE);
    }

    // A picture whose body ends before its announced length keeps the old picture.
    void cutPictureKeepsOldPicture()
    {
        QVERIFY(writeFile(target(), OLD_PICTURE));
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        {
            QMutexLocker lock(&m_mutex);
            // The connection ends after 100001 of 200003 bytes. In shortPictures() the announced
            // length is true to the body; here it is not kept.
            m_storageReply.cutAfter = NEW_PICTURE.size() / 2;
        }

        const PicResult result = run(download(target()));

        QVERIFY(int(result.code) != int(Error_Success));
        QCOMPARE(readFile(target()), OLD_PICTURE);
        QVERIFY(!QFile::exists(target() + QStringLiteral(".tmp")));
    }

    void refusedTargets_data()
    {
        QTest::addColumn<QString>("path");
        // Climbs two levels after entering one, so the path would end up beside the temporary
        // folder rather than in it.
        QTest::newRow("parent step") << m_dir.filePath(QStringLiteral("sub/../../escape.png"));
        QTest::newRow("no name") << QString();
    }

    void refusedTargets()
    {
        QFETCH(QString, path);
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        const PicResult result = run(download(path));
        QCOMPARE(int(result.code), int(Error_OpenFailed));
        // The path is judged before anything is sent, so not even the first step reaches the
        // service.
        QCOMPARE(m_double.service().requestCount(), 0);
    }

    void expiredLoginEndsQuietly()
    {
        setFirstStep(480, QByteArray());
        const PicResult result = run(download(target()));
        // run() has already checked for exactly one report, so a "done" signal besides this one
        // would have failed there. The expired login is not tried again either.
        QCOMPARE(result.overdue, 1);
        QCOMPARE(serviceRequests(DOWNLOAD).size(), 1);
    }

    void uploadToSignedStorage()
    {
        const QString source = m_dir.filePath(QStringLiteral("source.png"));
        QVERIFY(writeFile(source, NEW_PICTURE));
        const QByteArray url = m_storage.url(QStringLiteral("/bucket/up")).toEncoded();
        // With isQmoss false the upload goes as a multipart POST, and the ticket's fields return
        // inside req_params.
        setFirstStep(200, "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":false,\"url\":\"" + url
                              + "\",\"salAccessKeyId\":\"K1\",\"callbackuri\":\"cb\"}");
        setStorage(200, QByteArray());

        const PicResult result = run(upload(source));

        QCOMPARE(result.text, QString());
        QCOMPARE(result.id, QStringLiteral("up-7"));
        QCOMPARE(result.requestId, QStringLiteral("REQ-1"));
        // The name is percent-encoded as UTF-8, three bytes per Japanese character, and the size
        // is that of NEW_PICTURE.
        QCOMPARE(m_double.onlyRequest().body,
                 QByteArray("fileName=%E5%86%99%E7%9C%9F%201.png&fileSize=200003&fileType=temporary"
                            "&receiver=u200&sender=u100"));
        QCOMPARE(m_storage.requestCount(), 1);
        const LoopbackRequest stored = m_storage.requests().first();
        QCOMPARE(stored.method, QByteArray("POST"));
        QCOMPARE(stored.files.value(QStringLiteral("file")), NEW_PICTURE);
        // One form field carries the parameters as name*value pairs joined by commas, in this
        // fixed order.
        QCOMPARE(stored.params.value(QStringLiteral("req_params")),
                 QStringLiteral("requestId*REQ-1,salAccessKeyId*K1,userId*u100,policy*public-read,callbackUri*cb"));
        QCOMPARE(stored.fileNames.value(QStringLiteral("file")), QStringLiteral("写真 1.png"));
    }

    // The service's own storage: PUT with its headers, then the confirmation.
    void uploadWithConfirmation_data()
    {
        QTest::addColumn<QByteArray>("confirmation");
        QTest::addColumn<bool>("success");
        QTest::newRow("confirmed") << QByteArray("{\"code\":0}") << true;
        QTest::newRow("refused") << QByteArray("{\"code\":5}") << false;
        QTest::newRow("not JSON") << QByteArray("ok") << false;
    }

    void uploadWithConfirmation()
    {
        QFETCH(QByteArray, confirmation);
        QFETCH(bool, success);
        const QString source = m_dir.filePath(QStringLiteral("source.png"));
        QVERIFY(writeFile(source, "abc"));
        const QByteArray url = m_storage.url(QStringLiteral("/bucket/up")).toEncoded();
        // With isQmoss true the ticket brings an authorization and a date, which have to reappear
        // as headers of the PUT.
        setFirstStep(200, "{\"code\":0,\"requestId\":\"REQ-2\",\"isQmoss\":true,\"url\":\"" + url
                              + "\",\"authorization\":\"AUTH\",\"date\":\"D1\"}");
        // Status 201 has to count as success here. The Key from this body becomes the objectId of
        // the confirmation.
        setStorage(201, "{\"Key\":\"OBJ-9\"}");
        m_double.answerAt(CALLBACK, 200, confirmation);

        const PicResult result = run(upload(source));

        QCOMPARE(result.text.isEmpty(), success);
        // A refused or unreadable confirmation fails the whole upload although the bytes are
        // stored, and the report then carries no request id.
        QCOMPARE(result.requestId, success ? QStringLiteral("REQ-2") : QString());
        if (!success)
            QVERIFY(result.text.startsWith(QStringLiteral("qmoss callback error,url=")));
        // value(0) yields an empty request when nothing was stored, so the comparison below fails
        // instead of the test crashing.
        const LoopbackRequest stored = m_storage.requests().value(0);
        QCOMPARE(stored.method, QByteArray("PUT"));
        QCOMPARE(stored.header("authorization"), QByteArray("AUTH"));
        QCOMPARE(stored.header("date"), QByteArray("D1"));
        const QList<LoopbackRequest> confirmations = serviceRequests(CALLBACK);
        // Exactly one confirmation is expected in each row, so a refused one is not repeated.
        QCOMPARE(confirmations.size(), 1);
        // Unlike the first step's body, these fields are not in alphabetical order. The size 3 is
        // that of the "abc" source.
        QCOMPARE(confirmations.first().body,
                 QByteArray("requestId=REQ-2&fileType=temporary&objectId=OBJ-9&fileSize=3"
                            "&fileName=%E5%86%99%E7%9C%9F%201.png"));
    }

    // The profile's head-image download rides on the object-storage transfer.
    void avatarDownload()
    {
        setFirstStep(302, QByteArray(), {{"Location", storageLocation()}});
        setStorage(200, NEW_PICTURE);
        QList<HttpResponseData> results;
        auto* profile = new HttpProfileFun;
        connect(profile, &HttpProfileFun::signal_downloadAvatarFinished,
                [&results](const HttpResponseData& data) { results << data; });
        // The path and the name are given without an extension; ".jpg" is expected on both the
        // saved file and the requested fileName. The 7 is a tag that has to come back unchanged
        // with the result.
        profile->downloadAvatar(QStringLiteral("OBJ-5"), m_dir.filePath(QStringLiteral("head")),
                                QStringLiteral("head"), 7);
        QVERIFY(m_double.awaitEnd(profile, [&results] { return !results.isEmpty(); }));

        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().errorMsg, QString());
        QCOMPARE(results.first().tag, 7);
        QCOMPARE(results.first().filePath, m_dir.filePath(QStringLiteral("head.jpg")));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("head.jpg"))), NEW_PICTURE);
        const LoopbackRequest first = m_double.onlyRequest();
        QCOMPARE(first.params.value(QStringLiteral("fileName")), QStringLiteral("head.jpg"));
        QCOMPARE(first.params.value(QStringLiteral("objectId")), QStringLiteral("OBJ-5"));
    }

    // A service code is not an HTTP status: code 302 is an ordinary failure, tried again.
    void uploadFirstStepFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("textStart");
        // The service's codes 302 and 480 arrive with HTTP status 200, so both are sent twice.
        // HTTP 302 itself ends the upload after one send.
        QTest::newRow("service code 302") << 200 << QByteArray("{\"code\":302}") << 2 << QStringLiteral("ERROR_CODE:302;");
        QTest::newRow("service code 480") << 200 << QByteArray("{\"code\":480}") << 2 << QStringLiteral("ERROR_CODE:480;");
        QTest::newRow("HTTP 302") << 302 << QByteArray() << 1 << QStringLiteral("ERROR_CODE:302;");
        QTest::newRow("HTTP 500") << 500 << QByteArray("down") << 2 << QStringLiteral("ERROR_CODE:500;");
    }

    void uploadFirstStepFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, sends);
        QFETCH(QString, textStart);
        const QString source = m_dir.filePath(QStringLiteral("source.png"));
        QVERIFY(writeFile(source, "abc"));
        setFirstStep(status, body);

        const PicResult result = run(upload(source));

        // A service code of 480 must not pass for the HTTP status 480 that
        // expiredLoginEndsQuietly() treats as an expired login.
        QCOMPARE(result.overdue, 0);
        QVERIFY2(result.text.startsWith(textStart), qPrintable(result.text));
        QCOMPARE(result.requestId, QString());
        QCOMPARE(serviceRequests(UPLOAD).size(), sends);
        QCOMPARE(m_storage.requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestHttpPictures)
#include "tst_httppictures.moc"
