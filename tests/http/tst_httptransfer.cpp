/*
 * Drives CHttpFunNew transfers from start to report against loopback servers, and checks the
 * report, the requests the servers saw and the files left on disk. A download first asks the
 * IM-centre double, which hands back a storage address, and then reads m_object from the storage
 * double; an upload announces itself to the centre, sends the file to the storage and may be
 * followed by a confirming call. Tests shape the answers through answerAt() and the fields under
 * m_mutex, which serveStorage() reads on the storage's thread. init() puts most of that state back
 * before a row, and cleanup() frees held answers after it. Most tests go through run(), while
 * those that overlap transfers or delete them midway wait on the event loop themselves.
 */
#include "CompressedAnswers.h"
#include "FileSizeLimit.h"
#include "HeldFile.h"
#include "HeldGate.h"
#include "HostileJson.h"
#include "NoBirthTimeFolder.h"
#include "ReadOnlyFolder.h"
#include "ServiceDouble.h"
#include "StreamingStorage.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "constants/OutsideBounds.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReader.h"
#include "http/CHttpFunNew.h"
#include "http/CResumableFiles.h"
#include "http/CStorageQueue.h"
#include "http/CTransferFile.h"
#include "http/CTransferLock.h"
#include "http/HttpFileDownload.h"
#include "records/ServiceJson.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths at which the service double is told what to answer. uploadFollowUps() also compares the
// last request's path with one of them, so they have to match what the program asks for exactly.
const QString UPLOAD = QStringLiteral("/center/im/uploadFile.do");
const QString DOWNLOAD = QStringLiteral("/center/im/downloadObject.do");
const QString CALLBACK = QStringLiteral("/center/im/qmossCallback.do");
const QString OBJECT_ID = QStringLiteral("/center/im/getObjectId.do");
const QString SHARE = QStringLiteral("/center/groupshare/share.do");
const QString DUMP = QStringLiteral("/center/cloud/dumpOfflineFile.do");
const QString CLOUD_DOWNLOAD = QStringLiteral("/center/cloud/getDownloadUrl.do");
// 4,194,427 bytes. The size is odd, so whatever power-of-two block the transfer reads or writes
// in, the last block is a partial one.
const int BIG = 4 * 1024 * 1024 + 123;

using Headers = LoopbackServer::Headers;

// Large contents are compared through this digest, so a failed comparison shows 40 hex characters
// in place of megabytes.
QByteArray sha1(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

using TestFiles::readFile;
using TestFiles::writeFile;

// Reads of one folder by anyone in the process, counted where the system is asked.
std::atomic<const char*> g_watchedFolder{nullptr};
// Atomic, like the pointer above, because a folder may be read from a thread other than the
// test's. The pointer is borrowed: crowdedFolder() owns the bytes and its guard puts null back
// before they go.
std::atomic<int> g_folderReads{0};

} // namespace

// Defined in the test program, this takes the place of the C library's opendir for calls bound
// through the dynamic linker, Qt's included. It counts a call whose name matches g_watchedFolder
// and then passes the call on unchanged, so callers notice nothing. The match is by text: the same
// folder spelled another way, for example through a link or a relative path, is not counted.
extern "C" DIR* opendir(const char* name)
{
    using Open = DIR* (*)(const char*);
    // RTLD_NEXT looks past this definition to the following one. A plain lookup of the name could
    // find this function again and recurse without end. The static is initialised once, even if
    // two threads arrive together.
    static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "opendir"));
    const char* watched = g_watchedFolder.load();
    // Null means that no test is watching, which is the state outside crowdedFolder().
    if (watched) {
        size_t length = std::strlen(name);
        // Trailing slashes are dropped so that "/a/crowded/" counts as "/a/crowded". Stopping at
        // length 1 keeps the root folder "/" from becoming an empty name.
        while (length > 1 && name[length - 1] == '/')
            --length;
        // The lengths are compared first because strncmp() over length bytes would also accept a
        // name that is just the beginning of the watched one, such as "/a/crow" for "/a/crowded".
        if (length == std::strlen(watched) && std::strncmp(name, watched, length) == 0)
            ++g_folderReads;
    }
    return next(name);
}

// The object-storage transfer object against an IM-centre double (https) and a storage
// double (plain http on another port, so the session never follows into it).
class TestHttpTransfer : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Refers into m_double, which is declared first and so exists before this reference is bound
    // and goes after it.
    LoopbackServer& m_service = m_double.service();
    LoopbackServer m_storage{LoopbackServer::Http};
    // Answers without end, or longer than any test holds in memory.
    StreamingStorage m_streaming;

    // Made on first use; unmounted before the servers stop.
    std::unique_ptr<NoBirthTimeFolder> m_noBirthTime;

    // The storage's thread reads and writes these under m_mutex; so does the test.
    QMutex m_mutex;
    // An upload that the storage accepts overwrites this, which is how uploadThenDownload() gets
    // its own bytes back without calling holdObject().
    QByteArray m_object;        // what the storage holds
    QString m_uploadName;
    // Copied into a reply when its request arrives. Clearing it therefore does not free answers
    // already held; that takes releaseHeld() as well, called after the flag is cleared so that no
    // new request gets held in between.
    bool m_holdStorage = false;
    // Tests set 5 here when a progress handler has to act while bytes are still on their way.
    int m_pieceDelayMs = 0;
    // A non-zero value answers uploads too, and it does so before their file would be kept in
    // m_object.
    int m_storageStatus = 0;    // answers downloads with this status when set
    // init() sets it to an answer with the key OBJ-9, which is the file id that upload rows expect
    // where nothing else names one.
    QByteArray m_uploadAnswer;  // what the storage answers an upload with
    // -1 sends the body whole. Like m_announceLength, it is applied to GET requests and leaves an
    // upload's answer alone.
    int m_cutAfter = -1;        // downloads end after this many bytes
    bool m_announceLength = true;

    // What the IM centre answers at path from now on.
    void answerAt(const QString& path, int status, const QByteArray& body, const Headers& headers = {})
    {
        m_double.answerAt(path, status, body, headers);
    }

    // A place in the double's home folder. The name is the same for every row of a test, so tests
    // whose rows could disturb one another use rowPath().
    QString path(const QString& name) const { return m_double.home().filePath(name); }

    // A path of its own for the running row.
    QString rowPath(const QString& stem) const
    {
        // Makes the row's tag fit for a file name: with the stem "short-", the row "type 4, no
        // length" gives "short-type_4_no_length". A test without a data table has no tag, and the
        // stem is then used as it is.
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        return path(stem + tag.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')));
    }

    // Fresh content on each call, so a file left by an earlier row cannot pass for the one a test
    // expects.
    static QByteArray randomBytes(int size)
    {
        // The generator fills whole 32-bit words, so the count is rounded up: 5 bytes need (5 + 3)
        // / 4 = 2 words, of which the first 5 of 8 bytes are copied out.
        QVector<quint32> words((size + 3) / 4);
        QRandomGenerator::global()->fillRange(words.data(), words.size());
        return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
    }

    // Takes a QByteArray rather than a deduced type, so a string literal may be passed here
    // although setLocked() itself would refuse one.
    void holdObject(const QByteArray& data) { setLocked(m_object, data); }

    // T is deduced from both arguments, so the value must have exactly the field's type:
    // setLocked(m_cutAfter, -1) compiles, while a bare string literal for a QByteArray field does
    // not.
    template <typename T>
    void setLocked(T& field, const T& value)
    {
        QMutexLocker lock(&m_mutex);
        field = value;
    }

    // Returns a copy made while the lock is held; a reference would let the caller read the field
    // while the storage's thread writes it.
    template <typename T>
    T locked(const T& field)
    {
        QMutexLocker lock(&m_mutex);
        return field;
    }

    // The storage: uploads keep the file part, downloads serve it, with Range unless told
    // to ignore it.
    void serveStorage(const LoopbackRequest& request, LoopbackReply& reply)
    {
        // This runs on the storage's thread. The lock is held for the whole answer, so one reply
        // is built from a single state of the fields even if the test changes one of them
        // meanwhile.
        QMutexLocker lock(&m_mutex);
        reply.hold = m_holdStorage;
        reply.pieceDelayMs = m_pieceDelayMs;
        // Limited to GET, so that a cut or an unannounced length meant for a download never
        // damages the answer to an upload.
        if (request.method == "GET") {
            reply.cutAfter = m_cutAfter;
            reply.announceLength = m_announceLength;
        }
        reply.contentType = "application/octet-stream";
        // Decided before the method is looked at: a refused upload leaves m_object and
        // m_uploadName as they were.
        if (m_storageStatus != 0) {
            reply.status = m_storageStatus;
            reply.body = "storage says no";
            return;
        }
        if (request.method == "POST" || request.method == "PUT") {
            // Both upload forms are read through the part named "file". The name sent with it is
            // kept as well, for uploadFollowUps() to compare with objectName().
            m_object = request.files.value(QStringLiteral("file"));
            m_uploadName = request.fileNames.value(QStringLiteral("file"));
            // The two kinds of upload are accepted with different codes, 201 for PUT and 200 for
            // POST. A POST answered with 204 is a failure, as a row of storageUploadFailures()
            // shows.
            reply.status = request.method == "PUT" ? 201 : 200;
            reply.body = m_uploadAnswer;
            return;
        }
        // The server itself answers a Range with 206, the part and its Content-Range.
        if (request.hasHeader("range"))
            reply.status = 206;
        // The whole object goes into the body even for a Range request, since cutting out the part
        // is left to the server.
        reply.body = m_object;
    }

    QByteArray storageLocation() const
    {
        // The query carries salAccessKeyId, a marker for which allowRedirect() refuses to follow,
        // as refusesSignedStorageRedirects() checks. The transfer thus gets to see the address and
        // fetches it as a step of its own.
        return m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?salAccessKeyId=k1&sig=s";
    }

    // A download first step that sends the client to the storage.
    void redirectDownloads()
    {
        // Covers the download types that ask at DOWNLOAD. Type 10 asks elsewhere and needs
        // routeDownloads().
        answerAt(DOWNLOAD, 302, QByteArray(), {{"Location", storageLocation()}});
    }

    // The first step of a download of this type sends the client to the storage (or to
    // location).
    void routeDownloads(int type, const QByteArray& location = QByteArray())
    {
        // An empty location stands for the storage double. longBodies() passes the address of
        // m_streaming instead.
        const QByteArray to = location.isEmpty() ? storageLocation() : location;
        // Type 10 learns its address from the url in a JSON answer with status 200, the other
        // types from the Location header of a 302. Tests that loop over types go through here so
        // that they need not know the difference.
        if (type == 10)
            answerAt(CLOUD_DOWNLOAD, 200, "{\"code\":0,\"data\":{\"url\":\"" + to + "\"}}");
        else
            answerAt(DOWNLOAD, 302, QByteArray(), {{"Location", to}});
    }

    void answerUploads(bool qmoss)
    {
        // isQmoss in the answer decides how the client goes on: with it the file goes up by PUT
        // with the given authorization, without it by POST with the parameters packed into
        // req_params. The space in "K 1" shows whether that value travels unescaped.
        const QByteArray url = m_storage.url(QStringLiteral("/bucket/up")).toEncoded();
        const QByteArray body = qmoss
            ? "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":true,\"url\":\"" + url
                  + "\",\"authorization\":\"AUTH\",\"date\":\"D1\"}"
            : "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":false,\"url\":\"" + url
                  + "\",\"salAccessKeyId\":\"K 1\",\"callbackuri\":\"cb\"}";
        answerAt(UPLOAD, 200, body);
    }

    // A download request with recognisable values in the fields that come back in the report:
    // resultKey returns as id, resultIndex 7 as tag and params[10] as extraText.
    // uploadThenDownload() checks all three.
    static HttpRequestData download(int type, const QString& target)
    {
        HttpRequestData request;
        request.localPath = target;
        request.fileName = QStringLiteral("report.bin");
        // The expected size is BIG unless the caller changes it. A body shorter or longer than a
        // known size fails the download, so a test that serves another amount and expects success
        // sets fileSize itself.
        request.fileSize = QString::number(BIG);
        request.objectId = QStringLiteral("OBJ-1");
        request.resultKey = QStringLiteral("key-") + QString::number(type);
        request.resultIndex = 7;
        request.params[4] = QStringLiteral("cloud-user");
        request.params[8] = QStringLiteral("session-1");
        request.params[9] = QStringLiteral("42");
        request.params[10] = QStringLiteral("extra");
        request.setRequestType(type);
        return request;
    }

    // The announced size is separate from the file's real one, which lets uploadFollowUps() name
    // 5,000,000,000 bytes for a file of 13.
    static HttpRequestData upload(int type, const QString& source, qint64 size)
    {
        HttpRequestData request;
        request.localPath = source;
        // Characters outside ASCII and a space, so the name that reaches the storage shows how the
        // client encodes or replaces it.
        request.fileName = QStringLiteral("写真 1.png");
        request.fileSize = QString::number(size);
        // The source path doubles as the key, so the report's id can be compared with it.
        request.resultKey = source;
        request.receiver = QStringLiteral("group-5");
        request.params[3] = QStringLiteral("folder-2");
        request.params[4] = QStringLiteral("cloud-user");
        request.params[7] = QStringLiteral("user-1");
        request.setRequestType(type);
        return request;
    }

    // Runs one transfer to its end; checks it reported once and released itself. A transfer
    // that does not end in time is deleted with its receiver, so no late answer reaches a
    // later row.
    HttpResponseData run(CHttpFunNew* fun, const HttpRequestData& request,
                         const std::function<void(CHttpFunNew*)>& whileRunning = {})
    {
        // run() takes the transfer over. A transfer that ends deletes itself and this pointer
        // turns null; the guard's delete then does nothing, and it acts solely on one that is
        // still alive.
        QPointer<CHttpFunNew> alive(fun);
        QList<HttpResponseData> results;
        // Every report is collected, not just the first, so that a second one can be noticed
        // below.
        const QMetaObject::Connection heard = connect(fun, &CHttpFunNew::signal_httpRequestFinished, this,
                                                      [&results](const HttpResponseData& data) { results << data; });
        // Declared after results, so it runs before results is destroyed. The lambda holds a
        // reference to that list, hence the disconnect comes first: deleting the transfer must not
        // report into a list on its way out.
        const auto leave = qScopeGuard([&] {
            disconnect(heard);
            delete alive.data();
        });
        // Called after the signal is connected, so a report made before startRequest() returns
        // would be heard too.
        fun->startRequest(request);
        if (whileRunning)
            whileRunning(fun);
        if (!QTest::qWaitFor([&results] { return !results.isEmpty(); }, TestWait::bound(10000)))
            return HttpResponseData();
        bool released = false;
        // The QtTest macros leave the enclosing function with a plain return, which a function
        // returning a value cannot compile. The lambda returns nothing and takes that return;
        // released tells afterwards whether it reached its end.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), TestWait::bound(500));
            // Turns the event loop a little longer, so that a duplicate report still queued
            // arrives before the count is compared with 1.
            settle();
            QCOMPARE(results.size(), 1);
            released = true;
        }();
        return released ? results.first() : HttpResponseData();
    }

    static void settle() { ServiceDouble::settle(3); }

    // The folder without birth times; empty when there is none (m_noBirthTime says why).
    QString noBirthTimeFolder()
    {
        // Tried once for the whole run. A failed attempt stays in m_noBirthTime along with its
        // reason, so later rows skip at once instead of trying again.
        if (!m_noBirthTime)
            m_noBirthTime = std::make_unique<NoBirthTimeFolder>();
        return m_noBirthTime->problem().isEmpty() ? m_noBirthTime->path() : QString();
    }

    static ino_t inodeOf(const QString& path)
    {
        struct stat info;
        // lstat() looks at the name itself and does not follow a link. 0 stands for a name that
        // cannot be looked at.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    // What a download of target killed while writing leaves: its file beside the target,
    // named by the record of the program's own, and nobody holding it. Its path.
    static QString killedDownload(const QString& target, const QByteArray& data)
    {
        // Worked out before the file exists; the record is then read and later put back at this
        // same path.
        const QString record = CTransferFile::besideRecordPath(target, QStringLiteral(".tmp"));
        QString left;
        QByteArray recorded;
        {
            CTransferFile file;
            if (!file.createBeside(target, QStringLiteral(".tmp")) || !file.write(data) || !file.close())
                return QString();
            left = file.path();
            // Read while the object is alive, since the record is gone once the object has cleaned
            // up after itself.
            recorded = readFile(record);
            // A second name keeps the file when the object goes; the record is put back.
            if (::link(QFile::encodeName(left).constData(), QFile::encodeName(left + QStringLiteral(".keep")).constData()) != 0)
                return QString();
        }
        // The extra name is removed again so that the leftover ends with a single link, as a real
        // one would have. An empty copy means that no record had been written, and the row could
        // then prove nothing.
        if (!QFile::remove(left + QStringLiteral(".keep")) || recorded.isEmpty() || !writeFile(record, recorded))
            return QString();
        return left;
    }

    // What a type 4 download of the object cut after bytes leaves for a resume: its
    // temporary file and sidecar, on record as the program's own. The bytes kept; 0 when
    // it left nothing to resume.
    qint64 cutDownload(const QString& target, int bytes)
    {
        // Points the first step at the storage double, replacing whatever the test had set there.
        // A caller that wants the next download to go elsewhere has to route it again after this
        // call.
        redirectDownloads();
        // Should be less than the size of m_object; otherwise the download is not cut by it.
        setLocked(m_cutAfter, bytes);
        const HttpResponseData result = run(new CHttpFunNew, download(4, target));
        // Put back, and the storage's request list cleared, so that the download a test starts
        // next is served whole and is the only one its checks see.
        setLocked(m_cutAfter, -1);
        m_storage.clearRequests();
        const QString tmp = CResumableFiles::temporaryOf(target);
        // A download that succeeded left nothing to resume, so it counts as 0 like a missing
        // temporary file. Callers treat 0 as a failed preparation.
        return result.errorMsg.isEmpty() || tmp.isEmpty() ? 0 : QFileInfo(tmp).size();
    }

public:
    // The storage's fallback reads the members declared after the server.
    ~TestHttpTransfer() override
    {
        m_storage.stop();
        m_streaming.stop();
    }

private slots:
    void initTestCase()
    {
        // Set before the storage starts, so that no request can come in without a handler.
        m_storage.setFallback([this](const LoopbackRequest& r, LoopbackReply& a) { serveStorage(r, a); });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        QVERIFY(m_streaming.start());
        // Starting the double has to leave the program's own addresses pointing at it. If that
        // failed, the rows would talk to something else, so these three are checked before the
        // first one runs.
        QCOMPARE(CUrlConfig::uploadFileUrl(), m_service.url(UPLOAD).toString());
        QCOMPARE(CUrlConfig::shareUrl(), m_service.url(SHARE).toString());
        QCOMPARE(CUrlConfig::cloudGetDownloadUrlUrl(), m_service.url(CLOUD_DOWNLOAD).toString());
    }

    void cleanupTestCase()
    {
        m_noBirthTime.reset();
        m_double.stop();
    }

    void init()
    {
        // m_object and m_uploadName are not reset here. A test that looks at downloaded bytes sets
        // m_object itself, through holdObject() or an upload.
        m_double.reset();
        {
            // Locked for the fields alone; the block ends before the servers are called, so
            // m_mutex is not held while they take locks of their own.
            QMutexLocker lock(&m_mutex);
            m_holdStorage = false;
            m_pieceDelayMs = 0;
            m_storageStatus = 0;
            m_uploadAnswer = "{\"Key\":\"OBJ-9\"}";
            m_cutAfter = -1;
            m_announceLength = true;
        }
        m_storage.clearRequests();
        m_streaming.clear();
    }

    void cleanup()
    {
        // The flag goes down before held answers are released, so that a request arriving in
        // between is not held with nobody left to free it. settle() then lets the released answers
        // reach their receivers before the next row starts.
        setLocked(m_holdStorage, false);
        m_service.releaseHeld();
        m_storage.releaseHeld();
        settle();
        QVERIFY(m_double.finish());
    }

    void refusesSignedStorageRedirects_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        // The two markers are looked for anywhere in the address, in the path as well as the
        // query, and with their exact case: "salaccesskeyid" in lower case is followed.
        QTest::newRow("qmoss query") << "https://s.example/o?QMOSSAccessKeyId=1" << false;
        QTest::newRow("sal in path") << "https://s.example/salAccessKeyId/o" << false;
        QTest::newRow("other case") << "https://s.example/o?salaccesskeyid=1" << true;
        QTest::newRow("plain") << "https://s.example/o" << true;
    }

    void refusesSignedStorageRedirects()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // The session is asked directly, without a transfer or a server.
        HttpFileDownload session;
        QCOMPARE(session.allowRedirect(target), followed);
    }

    void firstStepForm_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("objectId");
        QTest::addColumn<QString>("form");       // "" for an incomplete request
        // The digest of the name "a b" that firstStepForm() gives the request. Types 1, 3 and 6
        // send this in place of the name, with the suffix taken from the local path, since "a b"
        // has none.
        const QString digest = CommonFun::getSha1(QStringLiteral("a b"));
        // The parameters stand in alphabetical order, and empty ones such as receiver are still
        // sent, because the form is compared as one text.
        QTest::newRow("temporary upload") << 3 << "/x/doc.txt" << ""
            << "fileName=" + digest + ".txt&fileSize=12&fileType=temporary&receiver=&sender=";
        QTest::newRow("no suffix") << 1 << "/x/doc" << ""
            << "fileName=" + digest + "&fileSize=12&fileType=permanent";
        // The quotation mark is dropped from the suffix, so "t\"x" becomes "tx".
        QTest::newRow("odd suffix") << 1 << "/x/doc.t\"x" << ""
            << "fileName=" + digest + ".tx&fileSize=12&fileType=permanent";
        // Type 5 sends the plain name, percent-encoded, instead of the digest. The object id loses
        // its spaces, inner ones included: " O 1 " becomes "O1".
        QTest::newRow("picture") << 5 << "/x/p.png" << " O 1 "
            << "fileName=a%20b&fileType=permanent&isThumbnail=false&objectId=O1";
        // An id of nothing but a space is empty once stripped, which makes the request incomplete.
        QTest::newRow("blank object") << 5 << "/x/p.png" << " " << "";
        // Type 6 adds the dot even where the path has no suffix, unlike type 1 above. The object
        // id travels as requestId here.
        QTest::newRow("chat picture dot") << 6 << "/x/p" << "O1"
            << "fileName=" + digest + ".&fileType=temporary&isThumbnail=false&requestId=O1&sequence=&sessionId=";
        // Type 10 needs a cloud user, which download() passes in params[4]. The request built in
        // this test has none.
        QTest::newRow("cloud without user") << 10 << "/x/p" << "O1" << "";
    }

    void firstStepForm()
    {
        QFETCH(int, type);
        QFETCH(QString, localPath);
        QFETCH(QString, objectId);
        QFETCH(QString, form);
        HttpRequestData request;
        request.requestType = type;
        request.localPath = localPath;
        request.fileName = QStringLiteral("a b");
        request.fileSize = QStringLiteral("12");
        request.objectId = objectId;
        // An incomplete request gives an empty form, so one comparison covers both kinds of row.
        QCOMPARE(CHttpTransferFrame::formText(CHttpFunNew::buildRequestParam(request)), form);
    }

    void incompleteRequestSendsNothing()
    {
        HttpRequestData request = download(5, path(QStringLiteral("x.png")));
        // Blank rather than empty, so the id has to be stripped before it is judged.
        request.objectId = QStringLiteral(" ");
        const HttpResponseData result = run(new CHttpFunNew, request);
        QCOMPARE(result.errorMsg, QStringLiteral("error Parameter!"));
        // The caller still learns which request failed although nothing was sent.
        QCOMPARE(result.id, request.resultKey);
        QCOMPARE(m_service.requestCount(), 0);
    }

    void firstStepFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("resultCode");
        QTest::addColumn<QString>("errorMsg");   // prefix
        const QByteArray ok = "{\"code\":0}";
        // A gateway header makes a failure of an answer whose status is 200 and whose body says
        // code 0.
        QTest::newRow("gateway error") << 200 << ok << Headers{{"KVRetCode", "gw_e"}, {"KVRetMsg", "busy"}}
                                       << "200" << "";
        // The body's own code takes the place of the HTTP status in the report, and the error text
        // begins with it too.
        QTest::newRow("service code") << 200 << QByteArray("{\"code\":7}") << Headers{} << "7" << "7";
        // A redirect without an address is reported as 404, not as the 302 that came.
        QTest::newRow("no location") << 302 << QByteArray() << Headers{} << "404" << "Null Url";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << Headers{} << "200" << "unreadable";
        // The status decides even though the body says code 0.
        QTest::newRow("status 490") << 490 << ok << Headers{{"KVRetMsg", "limit"}} << "490" << "";
        QTest::newRow("expired login") << 480 << QByteArray() << Headers{} << "480" << "login expired";
        // The header alone turns a good answer into an expired login, reported with the same code
        // and text as status 480.
        QTest::newRow("login flag") << 200 << ok
            << Headers{{CommonFun::getLoginFlagHeaderName().toLatin1(), "true"}} << "480" << "login expired";
    }

    void firstStepFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(QString, resultCode);
        QFETCH(QString, errorMsg);
        answerAt(DOWNLOAD, status, body, headers);
        const HttpResponseData result = run(new CHttpFunNew, download(5, path(QStringLiteral("f.png"))));
        QCOMPARE(result.resultCode, resultCode);
        QVERIFY2(!result.errorMsg.isEmpty() && result.errorMsg.startsWith(errorMsg), qPrintable(result.errorMsg));
        // A failed first step must not reach the storage.
        QCOMPARE(m_storage.requestCount(), 0);
        // The size is tested first because some rows have no headers, and first() on an empty list
        // is not allowed. Of the rows with two headers, this picks the one whose gateway message
        // has to end the error text.
        if (headers.size() > 1 && headers.first().first == "KVRetCode")
            QVERIFY(result.errorMsg.endsWith(QLatin1String(";busy")));
    }

    // A multi-megabyte file goes up and comes back down, replacing an older copy; no answer of
    // either is parsed on the GUI thread.
    void uploadThenDownload()
    {
        // The counters run for the whole process, so the test compares against their values at its
        // start.
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const QByteArray data = randomBytes(BIG);
        const QString source = path(QStringLiteral("source.bin"));
        QVERIFY(writeFile(source, data));
        answerUploads(false);
        QList<qint64> progress;
        CHttpFunNew* up = new CHttpFunNew;
        // The handler keeps the middle value, the bytes done so far; the check below merely asks
        // that progress was reported at all.
        connect(up, &CHttpFunNew::signal_httpProgress, this, [&](QString, qint64 done, qint64) { progress << done; });
        HttpResponseData result = run(up, upload(3, source, data.size()));
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.fileId, QStringLiteral("REQ-1"));
        QCOMPARE(result.fileSize, QString::number(data.size()));
        QCOMPARE(result.id, source);
        QVERIFY(!progress.isEmpty());
        const LoopbackRequest announce = m_service.requests().first();
        QCOMPARE(announce.params.value(QStringLiteral("fileSize")), QString::number(data.size()));
        QCOMPARE(announce.params.value(QStringLiteral("receiver")), QStringLiteral("group-5"));
        // The first request the storage saw. It should carry the client's fields but no session.
        const LoopbackRequest stored = m_storage.requests().first();
        // Values are joined as name*value with commas between and no escaping, so "K 1" keeps its
        // space. userId comes from params[7]; requestId, the key and the callback come from the
        // centre's answer.
        QCOMPARE(stored.params.value(QStringLiteral("req_params")),
                 QStringLiteral("requestId*REQ-1,salAccessKeyId*K 1,userId*user-1,policy*public-read,callbackUri*cb"));
        // The login cookie belongs to the IM centre. The storage is another host and must not
        // receive it, on uploads here and on downloads further down.
        QVERIFY(!stored.hasHeader("cookie"));
        QCOMPARE(sha1(locked(m_object)), sha1(data));

        // The storage still holds what was just uploaded, so the download brings back the same
        // bytes.
        redirectDownloads();
        const QString target = path(QStringLiteral("copy.bin"));
        // An existing file makes the final step replace it rather than move into a free name.
        QVERIFY(writeFile(target, "old copy"));
        result = run(new CHttpFunNew, download(5, target));
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.filePath, target);
        QCOMPARE(result.id, QStringLiteral("key-5"));
        QCOMPARE(result.tag, 7);
        QCOMPARE(result.extraText, QStringLiteral("extra"));
        QCOMPARE(sha1(readFile(target)), sha1(data));
        QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
        QVERIFY(!m_storage.requests().last().hasHeader("cookie"));
        QCOMPARE(ServiceJson::parseCounts().onGuiThread, before.onGuiThread);
    }

    // The steps after the storage, by upload kind.
    void uploadFollowUps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("qmoss");
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("shareFileId");
        // The file id is taken from a different place in each kind: the storage's own Key, here
        // OBJ-9, when the centre confirms an upload; the objectId of the follow-up answer; or, for
        // a share or a cloud folder, the requestId of the first step.
        QTest::newRow("confirmed") << 1 << true << CALLBACK << QByteArray("{\"code\":0}") << "OBJ-9" << "";
        QTest::newRow("object id") << 1 << false << OBJECT_ID << QByteArray("{\"code\":0,\"objectId\":\"OID\"}")
                                   << "OID" << "";
        QTest::newRow("group share") << 13 << false << SHARE << QByteArray("{\"code\":0,\"fileId\":\"SF\"}")
                                     << "REQ-1" << "SF";
        QTest::newRow("cloud folder") << 9 << false << DUMP << QByteArray("{\"code\":0,\"data\":{\"folderId\":\"F\"}}")
                                      << "REQ-1" << "";
    }

    void uploadFollowUps()
    {
        QFETCH(int, type);
        QFETCH(bool, qmoss);
        QFETCH(QString, followUp);
        QFETCH(QByteArray, answer);
        QFETCH(QString, fileId);
        QFETCH(QString, shareFileId);
        const QString source = path(QStringLiteral("small.txt"));
        // 13 bytes, deliberately not the size named to the transfer below.
        QVERIFY(writeFile(source, "hello storage"));
        answerUploads(qmoss);
        answerAt(followUp, 200, answer);
        // The size the caller names, beyond 32 bits, travels unchanged.
        const qint64 size = 5000000000LL;
        const HttpResponseData result = run(new CHttpFunNew, upload(type, source, size));
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.fileId, fileId);
        QCOMPARE(result.fileSize, QString::number(size));
        QCOMPARE(result.shareFileId, shareFileId);
        QCOMPARE(locked(m_object), QByteArray("hello storage"));
        // The expected name is built with the program's own function, so this checks that the name
        // is passed on, not how it is formed.
        QCOMPARE(locked(m_uploadName), CHttpFunNew::objectName(QStringLiteral("写真 1.png"), source, false));
        const LoopbackRequest stored = m_storage.requests().first();
        QCOMPARE(stored.method, qmoss ? QByteArray("PUT") : QByteArray("POST"));
        if (qmoss)
            QCOMPARE(stored.header("authorization"), QByteArray("AUTH"));
        // The follow-up is the last thing the centre hears.
        const LoopbackRequest last = m_service.requests().last();
        QCOMPARE(QString::fromLatin1(last.path), followUp);
        // Steps to the IM centre do carry the login, in contrast to the storage's.
        QCOMPARE(last.header("cookie"), QByteArray("imAuthId=auth-1"));
        // Not every follow-up sends a size; where one does, it must be the 5,000,000,000 named by
        // the caller and not a value squeezed into 32 bits, which would be 705,032,704.
        if (last.params.contains(QStringLiteral("fileSize")))
            QCOMPARE(last.params.value(QStringLiteral("fileSize")), QString::number(size));
        if (type == 13) {
            QCOMPARE(last.params.value(QStringLiteral("groupId")), QStringLiteral("group-5"));
            // The share is named after the local file, not after the request's fileName.
            QCOMPARE(last.params.value(QStringLiteral("fileName")), QStringLiteral("small.txt"));
        }
    }

    void storageUploadFailures_data()
    {
        QTest::addColumn<bool>("qmoss");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorMsg");   // prefix
        QTest::addColumn<QByteArray>("answer");  // the storage's answer to a 2xx upload, when set
        // Any 2xx is not enough here: a POST answered with 204 fails, and the text names the code
        // and the address.
        QTest::newRow("only 200 counts") << false << 204 << "http error,code=204,url=http://127.0.0.1" << QByteArray();
        // The status is accepted, but the body "storage says no" is not JSON, so no key can be
        // read from it.
        QTest::newRow("no object key") << true << 201 << "objectId is empty,result=storage says no" << QByteArray();
        QTest::newRow("storage error") << true << 503 << "Error transferring" << QByteArray();
        // Status 0 lets the storage accept the upload and send m_uploadAnswer. Its key of 2,000
        // characters is treated like a missing one, and the error quotes the beginning of the
        // answer.
        QTest::newRow("object key longer than any storage key")
            << true << 0 << "objectId is empty,result={\"Key\":\"kkkk"
            << "{\"Key\":\"" + QByteArray(2000, 'k') + "\"}";
    }

    void storageUploadFailures()
    {
        QFETCH(bool, qmoss);
        QFETCH(int, status);
        QFETCH(QString, errorMsg);
        QFETCH(QByteArray, answer);
        const QString source = path(QStringLiteral("small.txt"));
        QVERIFY(writeFile(source, "hello storage"));
        answerUploads(qmoss);
        setLocked(m_storageStatus, status);
        // Without an answer of its own the row keeps the one that init() set.
        if (!answer.isEmpty())
            setLocked(m_uploadAnswer, answer);
        const HttpResponseData result = run(new CHttpFunNew, upload(1, source, 13));
        QVERIFY2(result.errorMsg.startsWith(errorMsg), qPrintable(result.errorMsg));
        // The address in the error text must not bring along the query that holds the access key.
        QVERIFY(!result.errorMsg.contains(QLatin1String("salAccessKeyId")));
        QCOMPARE(m_service.requestCount(), 1);   // no confirmation, no object-id query
    }

    // The storage's answer to an upload comes without a session: the answer gate parses it
    // off the GUI thread, as it does the form steps' answers, so nothing of the upload is
    // parsed on the GUI thread. 5,000 levels of nesting fail as an unreadable answer.
    void storageAnswerParsedOffTheGuiThread_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("fileId");   // empty: the upload fails
        // The list is ballast after a good Key: the upload must still succeed and find OBJ-9. In
        // the other row the nesting makes the whole answer unreadable, so the Key in front of it
        // is not used either.
        QTest::newRow("200,000 elements") << distinctElements(200000) << "OBJ-9";
        QTest::newRow("5,000 deep") << deepNesting(5000) << "";
    }

    void storageAnswerParsedOffTheGuiThread()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, fileId);
        const QString source = path(QStringLiteral("small.txt"));
        QVERIFY(writeFile(source, "hello storage"));
        // With true the file id comes from the storage's answer, which makes the id in the report
        // proof that this answer was parsed.
        answerUploads(true);
        answerAt(CALLBACK, 200, "{\"code\":0}");
        setLocked(m_uploadAnswer, "{\"Key\":\"OBJ-9\",\"list\":" + list + '}');
        // Both counters are process-wide, so they are noted now and compared as differences after
        // the transfer.
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        const HttpResponseData result = run(new CHttpFunNew, upload(1, source, 13));
        // The size bound further down allows the small-answer limit per parse on the GUI thread:
        // three parses may take three limits together. The added 1 lets no parse at all pass too,
        // as 0 < 0 + 1.
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        // The storage compresses the long answer: it is inflated off the GUI thread too.
        QCOMPARE(CAnswerBuffer::inflateCounts().onGuiThread, inflated.onGuiThread);
        // Asked of the successful row alone, where the long answer is expected to have been
        // inflated on another thread.
        if (!fileId.isEmpty())
            QVERIFY(CAnswerBuffer::inflateCounts().offGuiThread > inflated.offGuiThread);
        if (fileId.isEmpty()) {
            QVERIFY2(result.errorMsg.startsWith(QLatin1String("objectId is empty,result=")),
                     qPrintable(result.errorMsg));
            // The quoted answer is cut to the recorded length; the prefix "objectId is
            // empty,result=" takes 25 of the 100 characters left over for it.
            QVERIFY(result.errorMsg.size() < OutsideBounds::kRecordedAnswerChars + 100);
        } else {
            QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
            QCOMPARE(result.fileId, fileId);
        }
        // Only answers small on the wire are parsed where they arrive.
        QVERIFY(after.bytesOnGuiThread - before.bytesOnGuiThread
                < (after.onGuiThread - before.onGuiThread) * OutsideBounds::kSmallAnswerBytes + 1);
        // Something must have been counted, or the limits above would hold for a transfer that
        // parsed nothing.
        QVERIFY(after.offGuiThread + after.onGuiThread > before.offGuiThread + before.onGuiThread);
    }

    // The transfer may go while the storage's answer to its upload is on the gate's threads:
    // nothing reaches it after, and the reply goes with it.
    void goneWhileStorageAnswerIsRead()
    {
        const QString source = path(QStringLiteral("small.txt"));
        QVERIFY(writeFile(source, "hello storage"));
        answerUploads(true);
        // Past the size an answer is parsed in place at: it goes to the gate.
        setLocked(m_uploadAnswer, "{\"Key\":\"OBJ-9\"}" + QByteArray(OutsideBounds::kSmallAnswerBytes, ' '));
        // Held so that the gate can be shut after the form step's answer has passed it and before
        // the storage's gets there.
        setLocked(m_holdStorage, true);
        // Guarded, since the test deletes the transfer itself and the scope guard may try again.
        QPointer<CHttpFunNew> fun = new CHttpFunNew;
        int reports = 0;
        connect(fun, &CHttpFunNew::signal_httpRequestFinished, this, [&reports] { ++reports; });
        fun->startRequest(upload(1, source, 13));
        // A held request at the storage shows that the first step is over.
        QTRY_VERIFY_WITH_TIMEOUT(m_storage.heldCount() > 0, TestWait::bound(3000));
        // The form step's answer is in: only the storage's waits on the gate.
        HeldGate gate;
        // Runs before the gate's destructor because it is declared after it: on an early return
        // the transfer goes while the gate is still shut, which leaves no answer to be delivered
        // to it.
        const auto leave = qScopeGuard([&fun] { delete fun.data(); });
        // Noted as a starting point, so the checks below do not depend on the count being zero.
        const int awaited = CAnswerReader::answersAwaited();
        setLocked(m_holdStorage, false);
        m_storage.releaseHeld();
        // One more than before means that the storage's answer has arrived and is waiting behind
        // the gate, which is the moment the transfer has to be deleted at.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        delete fun.data();
        // The count falls back while the gate is still shut, so it is the deletion that withdraws
        // the answer and not its completion.
        QTRY_COMPARE(CAnswerReader::answersAwaited(), awaited);
        // Now the threads may go on; a result that still had a receiver would show up in reports
        // after settle().
        gate.release();
        settle();
        QCOMPARE(reports, 0);
        QCOMPARE(m_service.requestCount(), 1);   // no confirmation
    }

    // A failed picture download runs once more from the first step, except after 404.
    void pictureDownloadedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("firstSteps");
        QTest::newRow("server error") << 500 << 2;
        // The second try after 411 differs from the first: it asks for the full picture instead of
        // the thumbnail and names the file by its object id. After 500 the same request is sent
        // again.
        QTest::newRow("length required") << 411 << 2;
        QTest::newRow("not found") << 404 << 1;
    }

    void pictureDownloadedAgain()
    {
        QFETCH(int, status);
        QFETCH(int, firstSteps);
        redirectDownloads();
        setLocked(m_storageStatus, status);
        HttpRequestData request = download(5, path(QStringLiteral("again.png")));
        request.isThumbnail = true;
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY(!result.errorMsg.isEmpty());
        QCOMPARE(result.resultCode, QString::number(status));
        // Each try begins at the centre, and nothing else of this download goes there, so its
        // request count is the number of tries.
        QCOMPARE(m_service.requestCount(), firstSteps);
        // A download that was tried twice reports the object id here; one that stopped after the
        // first try leaves it empty.
        QCOMPARE(result.fileUrl, firstSteps == 2 ? request.objectId : QString());
        const LoopbackRequest last = m_service.requests().last();
        QCOMPARE(last.params.value(QStringLiteral("isThumbnail")),
                 status == 411 ? QStringLiteral("false") : QStringLiteral("true"));
        if (status == 411)
            QCOMPARE(last.params.value(QStringLiteral("fileName")), request.objectId);
    }

    // A chat file is cut by a cancel, then continued from the sidecar's count.
    void resumeAfterCut()
    {
        const QByteArray data = randomBytes(BIG);
        holdObject(data);
        // Slow enough that the cancel lands while the file is still coming.
        setLocked(m_pieceDelayMs, 5);
        redirectDownloads();
        const QString target = path(QStringLiteral("chat.bin"));
        const QString tmp = target + QStringLiteral(".tmp");
        const QString cfg = tmp + QStringLiteral(".cfg");

        CHttpFunNew* fun = new CHttpFunNew;
        // The handler cancels with the key that download(4) builds. The total is excluded because
        // a cancel on the last piece would leave nothing to resume.
        connect(fun, &CHttpFunNew::signal_httpProgress, fun, [fun](QString, qint64 done, qint64 total) {
            if (done > 0 && done < total)
                fun->slot_CancelFileTransfer(QStringLiteral("key-4"));
        });
        // A cancel that names another key must leave this transfer alone, even when it comes
        // before the start.
        fun->slot_CancelFileTransfer(QStringLiteral("another transfer"));
        HttpResponseData result = run(fun, download(4, target));
        QCOMPARE(result.resultCode, CHttpTransferFrame::CANCELED_CODE);
        // The size on disk is the measure for everything after: the sidecar's count, the Range
        // header and the first progress value are all compared with it.
        const qint64 kept = QFileInfo(tmp).size();
        QVERIFY2(kept > 0 && kept < data.size(), qPrintable(QString::number(kept)));
        // Retried because the sidecar may be written after the report. A new QSettings is made on
        // each try, so the value is read again.
        QTRY_COMPARE(QSettings(cfg, QSettings::IniFormat).value(QStringLiteral("FileInfo/TransferedSize")).toLongLong(),
                     kept);
        QCOMPARE(QSettings(cfg, QSettings::IniFormat).value(QStringLiteral("FileInfo/file")).toString(), target);

        HttpRequestData again = download(4, target);
        again.resume = true;
        // The caller names the offset, and it agrees with the file and the sidecar here. In
        // plantedLinks() and plantedRecord() it comes without files of the program's own and is
        // not followed.
        again.resumeOffset = kept;
        QList<qint64> progress;
        fun = new CHttpFunNew;
        connect(fun, &CHttpFunNew::signal_httpProgress, this, [&](QString, qint64 done, qint64) { progress << done; });
        result = run(fun, again);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.filePath, target);
        QCOMPARE(m_storage.requests().last().header("range"), "bytes=" + QByteArray::number(kept) + '-');
        // Progress counts from the start of the file: the first value already includes the bytes
        // kept from before.
        QVERIFY(!progress.isEmpty() && progress.first() > kept);
        // A chat file stays under its temporary name after success, although the report gives the
        // target. Moving it there is a later step, which other tests take with
        // CResumableFiles::finish().
        QCOMPARE(sha1(readFile(tmp)), sha1(data));
        QTRY_COMPARE(QSettings(cfg, QSettings::IniFormat).value(QStringLiteral("FileInfo/TransferedSize")).toLongLong(),
                     qint64(data.size()));
    }

    // A storage that answers a Range request with the whole object: the file starts over.
    void storageIgnoringRange()
    {
        const QByteArray data = randomBytes(64 * 1024);
        // A bare socket server, because the storage double would answer the Range by itself with
        // 206 and the part asked for.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        QByteArray seen;
        connect(&plain, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = plain.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&seen, socket, data] {
                // The request may arrive in pieces, so it is gathered until the blank line that
                // ends the headers. Answering earlier could miss the Range header in seen.
                seen += socket->readAll();
                if (!seen.contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(data.size())
                              + "\r\nConnection: close\r\n\r\n" + data);
                // Closing after the write matches the "Connection: close" header; the socket sends
                // what is still buffered first.
                socket->disconnectFromHost();
            });
        });
        const QString target = path(QStringLiteral("whole.bin"));
        holdObject(QByteArray(4000, 'x'));
        // 1,000 of 4,000 bytes are kept, all of them 'x'. Had the new body been added behind them,
        // the digest at the end would differ.
        const qint64 kept = cutDownload(target, 1000);
        QVERIFY(kept > 0);
        // cutDownload() pointed the first step at the storage double, so the plain server's
        // address has to be set after it.
        answerAt(DOWNLOAD, 302, QByteArray(),
                 {{"Location", "http://127.0.0.1:" + QByteArray::number(plain.serverPort()) + "/o?salAccessKeyId=1"}});
        HttpRequestData request = download(4, target);
        // The size of the new object; download() would have set BIG.
        request.fileSize = QString::number(data.size());
        request.resume = true;
        request.resumeOffset = kept;
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        // Compared in lower case, since header names may be written in either.
        QVERIFY(seen.toLower().contains("range: bytes=" + QByteArray::number(kept) + '-'));
        QCOMPARE(sha1(readFile(target + QStringLiteral(".tmp"))), sha1(data));
    }

    void unwritableTarget()
    {
        holdObject(randomBytes(256 * 1024));
        redirectDownloads();
        {
            const QString folder = path(QStringLiteral("locked"));
            QVERIFY(QDir().mkpath(folder));
            // The folder becomes writable again at the end of this block, when the object goes.
            const ReadOnlyFolder readOnly(folder);
            if (readOnly.problem().isEmpty()) {
                const HttpResponseData result = run(new CHttpFunNew, download(5, folder + QStringLiteral("/p.png")));
                QCOMPARE(result.errorMsg, QStringLiteral("下载路径读取失败! ") + readOnly.reason());
            } else {
                // A warning rather than a skip, because the checks below do not need a read-only
                // folder and should still run.
                qWarning("read-only folder not checked: %s", qPrintable(readOnly.problem()));
            }
        }
        // A device under the target's name is never replaced by a download.
        if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
            // The name exists but is no regular file. The refusal has to come before the storage
            // is asked, as the request count of 0 shows.
            const HttpResponseData result = run(new CHttpFunNew, download(6, QStringLiteral("/dev/full")));
            QCOMPARE(result.errorMsg, QStringLiteral("下载路径读取失败!"));
            QCOMPARE(m_storage.requestCount(), 0);
        }
        // A full disk: writes past 64 KiB fail; nothing is left under either name.
        {
            const QString target = path(QStringLiteral("full.png"));
            HttpResponseData result;
            {
                // The limit covers the process, so it is lifted again right after the transfer,
                // before anything else is written. With 256 KiB to come, the write that passes
                // 65,536 bytes fails with EFBIG.
                const FileSizeLimit full(64 * 1024);
                QVERIFY(full.isSet());
                result = run(new CHttpFunNew, download(6, target));
            }
            // With the system's reason.
            QCOMPARE(result.errorMsg, QStringLiteral("文件写入失败！") + QString::fromLocal8Bit(strerror(EFBIG)));
            QCOMPARE(m_storage.requestCount(), 1);  // no second try
            QVERIFY(!QFileInfo::exists(target));
            QVERIFY(!QFileInfo::exists(target + QStringLiteral(".tmp")));
        }
        // A peer's name that climbs out of its folder never becomes a path.
        const HttpResponseData result = run(new CHttpFunNew, download(6, path(QStringLiteral("in/../../out.png"))));
        // From the home folder, "in/../../out.png" leads to a file one level above it. The name is
        // refused as it stands, with no folder "in" needed for that.
        QCOMPARE(result.errorMsg, QStringLiteral("下载路径读取失败!"));
    }

    // Whatever stands in a download's way (a folder it cannot write, a file planted where its folder should be, another download
    // of the target holding the lock, in another process) ends it with one report of why,
    // never the program; the lock lives in the program's own folder, so a name ending in
    // ".lock" beside the target is nobody's business but the user's.
    void targetRefusals_data()
    {
        // The row's text selects the branches in targetRefusals(), so a new row needs a matching
        // branch there.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("row");       // see targetRefusals()
        QTest::addColumn<QString>("failure");   // a part of the error text; empty: success
        // The character used takes 3 bytes in UTF-8 and ".jpg" 4, so 82 characters make 250 bytes
        // and 83 make 253. Common file systems allow 255 in a name: with ".tmp" added the first
        // still fits at 254, but not with ".tmp.cfg" at 258, and the second is already too long at
        // 257.
        for (const int type : {4, 6}) {
            // The longest names leave no room for "<target>.tmp": a short name of the program's own.
            QTest::addRow("type %d, name of 250 bytes", type) << type << "82 characters" << "";
            QTest::addRow("type %d, name of 253 bytes", type) << type << "83 characters" << "";
            QTest::addRow("type %d, name of 255 bytes", type) << type << "255 bytes" << "";
            QTest::addRow("type %d, lock held by another process", type) << type << "held" << "another download";
        }
        for (const int type : {4, 5, 6, 10, 14})
            QTest::addRow("type %d, user's .lock beside the target", type) << type << "user lock" << "";
        // A temporary file of a download's own never takes a name something else holds.
        for (const int type : {5, 6, 10}) {
            QTest::addRow("type %d, folder at .tmp", type) << type << "tmp folder" << "";
            QTest::addRow("type %d, FIFO at .tmp", type) << type << "tmp fifo" << "";
            QTest::addRow("type %d, .tmp held by another process", type) << type << "tmp held" << "";
            QTest::addRow("type %d, user's files at the temporary names", type) << type << "user tmps" << "";
            QTest::addRow("type %d, leftover of a killed download", type) << type << "leftover" << "";
            QTest::addRow("type %d, user's file where a leftover was", type) << type << "leftover replaced" << "";
        }
        // The system's reason: the folder's (see ReadOnlyFolder).
        QTest::newRow("read-only folder") << 6 << "read-only" << "";
        QTest::newRow("file where the folder is") << 6 << "file as folder" << "下载路径读取失败!";
        // The lock itself refused: a file where its folder should be.
        for (const int type : {4, 6})
            QTest::addRow("type %d, lock folder blocked", type) << type << "lock blocked" << "download locks";
        // A chat file's temporary file that could not be proven the program's own later.
        for (const int type : {4, 14})
            QTest::addRow("type %d, record folder blocked", type) << type << "record blocked" << "download record";
    }

    void targetRefusals()
    {
        QFETCH(int, type);
        QFETCH(QString, row);
        QFETCH(QString, failure);
        const QByteArray data = randomBytes(64 * 1024);
        holdObject(data);
        routeDownloads(type);
        // One folder per row, because its whole content is compared at the end.
        const QString folder = rowPath(QStringLiteral("refusal-"));
        QVERIFY(QDir().mkpath(folder));
        // A name without a suffix, so that ".lock" beside it gives Gemfile.lock, a name that
        // belongs to users' own projects.
        QString target = folder + QStringLiteral("/Gemfile");
        // The number in front of the first space is the count of characters: "82 characters"
        // repeats the character 82 times.
        if (row.endsWith(QLatin1String(" characters")))
            target = folder + QLatin1Char('/') + QString(row.section(QLatin1Char(' '), 0, 0).toInt(), QChar(0x56FE))
                     + QStringLiteral(".jpg");
        // 83 characters of 3 bytes and the 6 of "ab.jpg" give 255 bytes exactly.
        if (row == QLatin1String("255 bytes"))
            target = folder + QLatin1Char('/') + QString(83, QChar(0x56FE)) + QStringLiteral("ab.jpg");
        const QString userLock = target + QStringLiteral(".lock");
        if (row == QLatin1String("user lock"))
            QVERIFY(writeFile(userLock, "GEM\n  specs:\n"));
        // The target is placed below a plain file, so its folder cannot be created or opened.
        if (row == QLatin1String("file as folder")) {
            QVERIFY(writeFile(folder + QStringLiteral("/sub"), "a file"));
            target = folder + QStringLiteral("/sub/Gemfile");
        }
        const QString tmp = target + QStringLiteral(".tmp");
        if (row == QLatin1String("tmp folder"))
            QVERIFY(QDir().mkpath(tmp));
        if (row == QLatin1String("tmp fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(tmp).constData(), 0644), 0);
        // Kept at this level so that the other process goes on holding the file until the checks
        // are done.
        std::unique_ptr<HeldFile> holder;
        if (row == QLatin1String("tmp held") || row == QLatin1String("user tmps")) {
            holder.reset(new HeldFile(tmp, "partial"));
            QVERIFY(holder->isHeld());
        }
        // What stays beside the target, with its bytes.
        QMap<QString, QByteArray> stays;
        if (row == QLatin1String("user tmps")) {
            // With its process gone, the file is an ordinary one that no record names, and it has
            // to survive although nobody holds it.
            holder->kill();
            QVERIFY(writeFile(target + QStringLiteral(".q7x.tmp"), "earlier leftover"));
            stays.insert(tmp, "partial");
            stays.insert(target + QStringLiteral(".q7x.tmp"), "earlier leftover");
        }
        // Matches "leftover" and "leftover replaced". Both start from a recorded file of the
        // program's own.
        if (row.startsWith(QLatin1String("leftover"))) {
            const QString left = killedDownload(target, "partial");
            // The plain ".tmp" name was free, so the killed download must have taken it. The
            // comparison also catches an empty path from a preparation that failed.
            QCOMPARE(left, tmp);
            if (row == QLatin1String("leftover replaced")) {
                // The same name, but another file now: the record still points here, and following
                // it by name would destroy the user's bytes.
                QVERIFY(QFile::remove(left) && writeFile(left, "the user's"));
                stays.insert(left, "the user's");
            }
        }
        if (row == QLatin1String("held")) {
            // The lock's folder may not exist yet, and the other process needs it to hold a file
            // there.
            QVERIFY(QDir().mkpath(QFileInfo(CTransferLock::lockPath(target)).absolutePath()));
            holder.reset(new HeldFile(CTransferLock::lockPath(target)));
            QVERIFY(holder->isHeld());
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (row == QLatin1String("read-only")) {
            readOnly.reset(new ReadOnlyFolder(folder));
            if (!readOnly->problem().isEmpty())
                QSKIP(qPrintable(QStringLiteral("the folder cannot be made read-only here: ") + readOnly->problem()));
            // The reason depends on how the folder was made read-only, so it is filled in at run
            // time in place of the empty text from the table.
            failure = readOnly->reason();
        }
        // The lock folder and the folder "transfer-files" for the records stand next to each
        // other. Which of them is blocked decides whether the download fails at its lock or at its
        // record.
        const QString lockFolder = QFileInfo(CTransferLock::lockPath(target)).absolutePath();
        const QString blocked = row == QLatin1String("record blocked")
            ? QFileInfo(lockFolder).absolutePath() + QStringLiteral("/transfer-files")
            : lockFolder;
        if (row.endsWith(QLatin1String(" blocked"))) {
            // A folder left by earlier rows has to go before a plain file can take its name.
            QDir(blocked).removeRecursively();
            QVERIFY(QDir().mkpath(QFileInfo(blocked).absolutePath()));
            QVERIFY(writeFile(blocked, "in the way"));
        }
        HttpRequestData request = download(type, target);
        request.fileSize = QString::number(data.size());
        CHttpFunNew* fun = new CHttpFunNew;
        // Bounds the wait at 300 ms, so the row whose lock stays held ends quickly instead of
        // waiting as long as a real download would.
        fun->setLockWait(300);
        const HttpResponseData result = run(fun, request);
        // The folder is opened again and the blocking file removed before the first check, since a
        // failed check leaves the function and later rows would inherit the obstacle.
        readOnly.reset();
        if (row.endsWith(QLatin1String(" blocked")))
            QVERIFY(QFile::remove(blocked));
        if (failure.isEmpty()) {
            QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
            // Types 4 and 14 succeed with their bytes still under the temporary name, which the
            // record supplies because it need not be "<target>.tmp".
            const QString written = type == 4 || type == 14 ? CResumableFiles::temporaryOf(target) : target;
            QCOMPARE(sha1(readFile(written)), sha1(data));
        } else {
            QVERIFY2(result.errorMsg.contains(failure), qPrintable(result.errorMsg));
            QVERIFY(!QFileInfo::exists(target));
        }
        // Without the lock not even the first step is sent.
        if (row == QLatin1String("held"))
            QCOMPARE(m_service.requestCount(), 0);
        if (row == QLatin1String("user lock"))
            QCOMPARE(readFile(userLock), QByteArray("GEM\n  specs:\n"));
        else
            QVERIFY(!QFileInfo::exists(userLock));
        // Beside the target: only what was planted and is not a killed download's.
        QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        // Taken out of the list one by one are the names a row may rightly leave; what then
        // remains has to equal expected.
        beside.removeAll(QFileInfo(target).fileName());
        beside.removeAll(QFileInfo(userLock).fileName());
        beside.removeAll(QStringLiteral("sub"));
        if (type == 4 || type == 14) {
            // Kept for the caller to finish, under the name the record gives it.
            const QString kept = QFileInfo(CResumableFiles::temporaryOf(target)).fileName();
            beside.removeAll(kept + QStringLiteral(".cfg"));
            // A temporary file under another name is the download's own and is taken off the list.
            // One under the plain name stays on it and is put into expected below instead.
            if (kept != QFileInfo(tmp).fileName())
                beside.removeAll(kept);
            beside.removeAll(QFileInfo(tmp).fileName() + QStringLiteral(".cfg"));
        }
        // Rows that put something at ".tmp" expect it to remain, and types 4 and 14 have a file of
        // their own there. For "leftover" with type 5 this is false: the file of the killed
        // download must be gone.
        const bool plantStays = row.startsWith(QLatin1String("tmp ")) || type == 4 || type == 14;
        if (row == QLatin1String("tmp held"))
            stays.insert(tmp, "partial");
        QStringList expected;
        // A path already in stays is left out, because the loop below adds it and would otherwise
        // list it twice.
        if (plantStays && QFileInfo::exists(tmp) && !stays.contains(tmp))
            expected << QFileInfo(tmp).fileName();
        for (auto it = stays.cbegin(); it != stays.cend(); ++it) {
            expected << QFileInfo(it.key()).fileName();
            QCOMPARE(readFile(it.key()), it.value());
        }
        // Both lists are sorted, so the order in which a folder is read does not matter.
        beside.sort();
        expected.sort();
        QCOMPARE(beside, expected);
        // What it made before the record failed goes with it.
        if (row == QLatin1String("record blocked"))
            QVERIFY(!QFileInfo::exists(tmp) && !QFileInfo::exists(tmp + QStringLiteral(".cfg")));
    }

    // Something planted beside a download (a link at the target, at its temporary name or
    // at the sidecar, before or during the transfer, or a file a resume must not take) never
    // carries the download out of its folder: the outside file stays as it was, a link at
    // the target is refused, a temporary name that is no longer the download's own fails
    // the download, and a resume that finds anything but its own file starts afresh.
    void plantedLinks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("plant");   // where, and what: see plantedLinks()
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("success");
        // The two places differ in outcome: a link at the target is refused, while a link at the
        // temporary name just makes the download choose another name.
        for (const int type : {4, 5, 6, 10}) {
            QTest::addRow("type %d, link at target", type) << type << "target" << false << false;
            QTest::addRow("type %d, link at .tmp", type) << type << "tmp" << false << true;
        }
        QTest::newRow("type 4 resumed through a link at .tmp") << 4 << "tmp" << true << true;
        QTest::newRow("type 4 resumed through a hard link at .tmp") << 4 << "tmp hard link" << true << true;
        // The caller's offset lies beyond the end of the file, 1,000 bytes past its size. Asking
        // for that range would bring nothing of use.
        QTest::newRow("type 4 resumed from a .tmp longer than the file") << 4 << "tmp oversized" << true << true;
        QTest::newRow("type 4 resumed, link at .tmp.cfg") << 4 << "cfg" << true << true;
        for (const int type : {4, 14})
            QTest::addRow("type %d, link at .tmp.cfg mid-download", type) << type << "cfg swapped" << false << true;
        // Includes type 14, which the first loop leaves out. A temporary name swapped while
        // writing fails the download, because moving or reporting that name would deliver the
        // link.
        for (const int type : {4, 5, 6, 10, 14})
            QTest::addRow("type %d, .tmp swapped for a link mid-download", type) << type << "tmp swapped" << false
                                                                                << false;
    }

    void plantedLinks()
    {
        QFETCH(int, type);
        QFETCH(QString, plant);
        QFETCH(bool, resume);
        QFETCH(bool, success);
        // The leading space matters: it selects "cfg swapped" and "tmp swapped".
        const bool midway = plant.endsWith(QLatin1String(" swapped"));
        // Mid-download swaps need a transfer slow enough to be caught in progress.
        const QByteArray data = randomBytes(midway ? BIG : 64 * 1024);
        holdObject(data);
        if (midway)
            setLocked(m_pieceDelayMs, 5);
        routeDownloads(type);
        const QString outside = path(QStringLiteral("outside"));
        const QString folder = rowPath(QStringLiteral("dl-"));
        QVERIFY(QDir().mkpath(outside) && QDir().mkpath(folder));
        const QString victim = outside + QStringLiteral("/victim.txt");
        QVERIFY(writeFile(victim, "secret"));
        const QString target = folder + QStringLiteral("/pic.jpg");
        const QString tmp = target + QStringLiteral(".tmp");
        const QString cfg = tmp + QStringLiteral(".cfg");
        // 3 bytes, fewer than the six of "secret", so a resume that trusted the link would have
        // something plausible to continue from.
        qint64 offset = resume ? 3 : 0;
        if (plant == QLatin1String("target"))
            QVERIFY(QFile::link(victim, target));
        else if (plant == QLatin1String("tmp"))
            QVERIFY(QFile::link(victim, tmp));
        else if (plant == QLatin1String("tmp hard link"))
            QVERIFY(::link(QFile::encodeName(victim).constData(), QFile::encodeName(tmp).constData()) == 0);
        else if (plant == QLatin1String("tmp oversized"))
            QVERIFY(writeFile(tmp, QByteArray(data.size() + 1000, 'x')));
        else if (plant == QLatin1String("cfg"))
            QVERIFY(writeFile(tmp, data.left(3)) && QFile::link(victim, cfg));
        // Agrees with the size of the planted file, so the offset alone does not give it away.
        if (plant == QLatin1String("tmp oversized"))
            offset = data.size() + 1000;

        HttpRequestData request = download(type, target);
        request.fileSize = QString::number(data.size());
        request.resume = resume;
        request.resumeOffset = offset;
        CHttpFunNew* fun = new CHttpFunNew;
        // For "tmp" rows this is the temporary name as well, which the check on the link near the
        // end relies on.
        const QString swapped = plant == QLatin1String("cfg swapped") ? cfg : tmp;
        bool planted = false;
        if (midway)
            connect(fun, &CHttpFunNew::signal_httpProgress, fun, [&](QString, qint64 done, qint64 total) {
                if (planted || done <= 0 || done >= total)
                    return;
                // Set before the swap because progress is reported repeatedly, and a second swap
                // would act on whatever stands there by then.
                planted = true;
                QFile::remove(swapped);
                QFile::link(victim, swapped);
            });
        const HttpResponseData result = run(fun, request);
        // Also fails if a transfer was too fast for the swap, since such a row would pass without
        // having tested anything.
        QVERIFY(planted == midway);
        // Checked for each row and before the outcome: the outside file has to be intact whether
        // or not the download succeeded.
        QCOMPARE(readFile(victim), QByteArray("secret"));
        QVERIFY2(result.errorMsg.isEmpty() == success, qPrintable(result.errorMsg));
        // The refused link itself stays. Elsewhere a failure must leave nothing at the target, and
        // isSymLink() is asked too because exists() is false for a link that leads nowhere.
        if (plant == QLatin1String("target"))
            QVERIFY(QFileInfo(target).isSymLink());
        else if (!success)
            QVERIFY(!QFileInfo::exists(target) && !QFileInfo(target).isSymLink());
        const QString written = type == 4 || type == 14 ? CResumableFiles::temporaryOf(target) : target;
        if (success) {
            // An empty name would mean that no temporary file is on record, and reading it would
            // merely look like wrong content.
            QVERIFY(!written.isEmpty() && !QFileInfo(written).isSymLink());
            QCOMPARE(sha1(readFile(written)), sha1(data));
        }
        // Nothing planted is resumed from, or changed: the download wrote beside it.
        if (resume)
            QVERIFY(!m_storage.requests().last().hasHeader("range"));
        if (plant == QLatin1String("tmp") || plant == QLatin1String("cfg swapped"))
            QCOMPARE(QFileInfo(swapped).symLinkTarget(), victim);
        if (plant == QLatin1String("tmp oversized"))
            QCOMPARE(readFile(tmp), QByteArray(data.size() + 1000, 'x'));
        // Both halves of the planted pair are checked: the partial file, which had the right first
        // 3 bytes, and the link beside it.
        if (plant == QLatin1String("cfg"))
            QVERIFY(readFile(tmp) == data.left(3) && QFileInfo(cfg).symLinkTarget() == victim);
        // A resume reads the sidecar with the program's settings reader.
        if (success && (type == 4 || type == 14) && plant != QLatin1String("cfg swapped"))
            QTRY_COMPARE(QSettings(written + QStringLiteral(".cfg"), QSettings::IniFormat)
                             .value(QStringLiteral("FileInfo/TransferedSize"))
                             .toLongLong(),
                         qint64(data.size()));
    }

    // A record of a resumable download that names a file the download never made (planted
    // in the program's folder, with that file's very identity) is not followed: the resume
    // starts over in a file of its own and the named file stays as it was.
    void plantedRecord()
    {
        const QByteArray data = randomBytes(64 * 1024);
        holdObject(data);
        redirectDownloads();
        const QString folder = path(QStringLiteral("planted-record"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/report.pdf");
        const QString victim = folder + QStringLiteral("/thesis.pdf");
        QVERIFY(writeFile(victim, "the user's thesis"));
        struct statx info;
        // AT_SYMLINK_NOFOLLOW describes the name itself, and STATX_BTIME asks for the birth time,
        // which is part of the identity.
        QCOMPARE(::statx(AT_FDCWD, QFile::encodeName(victim).constData(), AT_SYMLINK_NOFOLLOW,
                         STATX_BASIC_STATS | STATX_BTIME, &info), 0);
        // Device, inode and birth time in nanoseconds. Major 8 and minor 1, for instance, give 8 *
        // 4,294,967,296 + 1 = 34,359,738,369. They are stored as text because a JSON number is a
        // double here, and a present-day time in nanoseconds is beyond the 53 bits it keeps
        // exactly.
        const QJsonArray identity{QString::number((quint64(info.stx_dev_major) << 32) | info.stx_dev_minor),
                                  QString::number(info.stx_ino),
                                  QString::number(qint64(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec)};
        // The path is derived from the target by the program's own function, so the planted record
        // lies where the download will look for it.
        const QString record = CTransferLock::programFile(target, QStringLiteral("transfer-files"), QStringLiteral(".json"));
        QVERIFY(QDir().mkpath(QFileInfo(record).absolutePath()));
        const QJsonObject planted{{QStringLiteral("target"), target},
                                  {QStringLiteral("temporary"), victim},
                                  {QStringLiteral("temporaryId"), identity},
                                  {QStringLiteral("complete"), false}};
        // Up to here everything in the record is true of the thesis file, and the identity
        // matches. What it lacks is proof that a download made the file.
        QVERIFY(writeFile(record, QJsonDocument(planted).toJson()));

        HttpRequestData request = download(4, target);
        request.fileSize = QString::number(data.size());
        request.resume = true;
        request.resumeOffset = 3;
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        // No Range header means that the download started over instead of continuing behind the
        // thesis file's bytes.
        QVERIFY(!m_storage.requests().last().hasHeader("range"));
        QCOMPARE(readFile(victim), QByteArray("the user's thesis"));
        // Finishing also goes by the record, so the thesis is compared once more afterwards: it
        // must not have been moved to the target or removed.
        QCOMPARE(CResumableFiles::finish(target), CResumableFiles::Moved);
        QCOMPARE(sha1(readFile(target)), sha1(data));
        QCOMPARE(readFile(victim), QByteArray("the user's thesis"));
    }

    // Where the file system keeps no birth time, the recorded files of a chat file are
    // resumed from or removed only while they are as the download left them: a user's new
    // file that got the freed inode number of the recorded one is neither, and the download
    // starts over under a name of its own.
    void recordWithoutBirthTime_data()
    {
        QTest::addColumn<bool>("reused");
        QTest::addColumn<bool>("resume");
        QTest::newRow("resumed, left as it was") << false << true;
        QTest::newRow("started over, left as it was") << false << false;
        // Reused rows expect the same result with and without resume: a fresh download, with the
        // user's file left in place.
        QTest::newRow("resumed, inode reused by the user's file") << true << true;
        QTest::newRow("started over, inode reused by the user's file") << true << false;
    }

    void recordWithoutBirthTime()
    {
        QFETCH(bool, reused);
        QFETCH(bool, resume);
        const QString folder = noBirthTimeFolder();
        // noBirthTimeFolder() has created m_noBirthTime by now, so its reason can be read even
        // though there is no folder.
        if (folder.isEmpty())
            QSKIP(qPrintable(m_noBirthTime->problem()));
        const QByteArray data = randomBytes(256 * 1024);
        holdObject(data);
        // The folder is shared by the rows, so the name carries both flags, as in "chat-10.bin"
        // for reused without resume.
        const QString name = QStringLiteral("chat-%1%2.bin").arg(int(reused)).arg(int(resume));
        const QString target = folder + QLatin1Char('/') + name;
        // 102,400 of 262,144 bytes arrive before the cut.
        const qint64 kept = cutDownload(target, 100 * 1024);
        QVERIFY(kept > 0);
        const QString tmp = target + QStringLiteral(".tmp");
        QCOMPARE(CResumableFiles::temporaryOf(target), tmp);
        const QByteArray mine = "the user's own file";
        if (reused) {
            // Noted before the file is removed, then the new one is created at once so that the
            // file system hands out the number just freed. If it does not, the row stops, because
            // it would no longer show the case it is for.
            const ino_t inode = inodeOf(tmp);
            QVERIFY(QFile::remove(tmp));
            QVERIFY(writeFile(tmp, mine));
            QVERIFY2(inodeOf(tmp) == inode, "the file system gave the new file another inode number");
        }

        HttpRequestData request = download(4, target);
        request.fileSize = QString::number(data.size());
        request.resume = resume;
        request.resumeOffset = kept;
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        // The Range header appears in one of the four rows: resumed with the file as it was left.
        // In the others the header is missing, which reads as an empty value.
        QCOMPARE(m_storage.requests().last().header("range"),
                 resume && !reused ? "bytes=" + QByteArray::number(kept) + '-' : QByteArray());
        QCOMPARE(CResumableFiles::finish(target), CResumableFiles::Moved);
        QCOMPARE(sha1(readFile(target)), sha1(data));
        QStringList beside = QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        beside.sort();
        // The user's file keeps the ".tmp" name; the download's own temporary file and its sidecar
        // are gone after the move.
        const QStringList left = reused ? QStringList{name, name + QStringLiteral(".tmp")} : QStringList{name};
        QCOMPARE(beside, left);
        if (reused)
            QCOMPARE(readFile(tmp), mine);
    }

    // Every download that writes beside its target finishes there too, where its file is
    // told apart by its size and change time: nothing of it stays.
    void downloadsWithoutBirthTime_data()
    {
        QTest::addColumn<int>("type");
        // The types that move their file to the target themselves. Types 4 and 14 leave that to
        // the caller.
        for (const int type : {5, 6, 10})
            QTest::addRow("type %d", type) << type;
    }

    void downloadsWithoutBirthTime()
    {
        QFETCH(int, type);
        const QString folder = noBirthTimeFolder();
        if (folder.isEmpty())
            QSKIP(qPrintable(m_noBirthTime->problem()));
        const QByteArray data = randomBytes(256 * 1024);
        holdObject(data);
        routeDownloads(type);
        const QString name = QStringLiteral("picture-%1.jpg").arg(type);
        HttpRequestData request = download(type, folder + QLatin1Char('/') + name);
        request.fileSize = QString::number(data.size());
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(sha1(readFile(folder + QLatin1Char('/') + name)), sha1(data));
        // The pattern also catches what starts with the name, so a remaining "picture-5.jpg.tmp"
        // would appear in the list and fail the comparison.
        QCOMPARE(QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList(name));
    }

    // The user's own files at a chat file's temporary names (a file, a link, a folder) are
    // never written, resumed from, moved or removed: the download takes names of its own
    // beside them, and finishing it moves only what it made.
    void userFilesAtTemporaryNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");    // file, link or folder
        QTest::addColumn<QString>("at");      // tmp, cfg or both
        QTest::addColumn<bool>("resume");
        // Three kinds at three placements give nine rows, none of them resumed; the three after
        // the loop cover resuming.
        for (const char* kind : {"file", "link", "folder"}) {
            for (const char* at : {"tmp", "cfg"})
                QTest::addRow("type 4, %s at .%s", kind, at) << 4 << kind << at << false;
            QTest::addRow("type 14, %s at both", kind) << 14 << kind << "both" << false;
        }
        // No download ran before this one, so the resume is asked for with nothing but the user's
        // files to go by.
        QTest::newRow("type 4 resumed from the user's files") << 4 << "file" << "both" << true;
        // The user's files in place of what a cut download of the program left.
        QTest::newRow("type 4 resumed, the download's .tmp replaced") << 4 << "file" << "tmp" << true;
        QTest::newRow("type 4 resumed, the download's .tmp.cfg replaced") << 4 << "file" << "cfg" << true;
    }

    void userFilesAtTemporaryNames()
    {
        QFETCH(int, type);
        QFETCH(QString, kind);
        QFETCH(QString, at);
        QFETCH(bool, resume);
        const QByteArray data = randomBytes(64 * 1024);
        holdObject(data);
        routeDownloads(type);
        const QString folder = rowPath(QStringLiteral("user-"));
        QVERIFY(QDir().mkpath(folder));
        const QString victim = path(QStringLiteral("victim.txt"));
        QVERIFY(writeFile(victim, "secret"));
        const QString target = folder + QStringLiteral("/report.pdf");
        const QString tmp = target + QStringLiteral(".tmp");
        const QString cfg = tmp + QStringLiteral(".cfg");
        QStringList planted;
        // Written as exclusions, so that "both" passes the two tests and plants at both names.
        if (at != QLatin1String("cfg"))
            planted << tmp;
        if (at != QLatin1String("tmp"))
            planted << cfg;
        // The user's file: its bytes, the link's target or the folder's content.
        const auto state = [&](const QString& name) {
            const QFileInfo info(name);
            // The link is tested first because isDir() follows links. Its state includes the
            // content behind it, so writing through the link shows up as a change as well.
            if (info.isSymLink())
                return "link:" + info.symLinkTarget().toUtf8() + ':' + readFile(victim);
            if (info.isDir())
                return "folder:" + QDir(name).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(QLatin1Char(',')).toUtf8();
            return "file:" + readFile(name);
        };
        // The two rows that start from a real cut download and then swap one of its files. With
        // "both" nothing is downloaded beforehand.
        const bool replacing = resume && at != QLatin1String("both");
        if (replacing) {
            QVERIFY(cutDownload(target, 1000) > 0);
            routeDownloads(type);
            // Only the planted name is freed, so the other file of the cut download stays: one
            // half of the pair is still the program's own.
            for (const QString& name : qAsConst(planted))
                QVERIFY(QFile::remove(name));
        }
        QList<QByteArray> before;
        // The files are made to look resumable: 1,000 bytes of data, a sidecar that says 1,000,
        // and a request that asks to go on at 1,000.
        for (const QString& name : qAsConst(planted)) {
            if (kind == QLatin1String("link"))
                QVERIFY(QFile::link(victim, name));
            else if (kind == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(name) && writeFile(name + QStringLiteral("/inside"), "kept"));
            else
                QVERIFY(writeFile(name, name == cfg ? "[FileInfo]\nTransferedSize=1000\n" : QByteArray(1000, 'u')));
            before << state(name);
        }
        HttpRequestData request = download(type, target);
        request.fileSize = QString::number(data.size());
        request.resume = resume;
        request.resumeOffset = resume ? 1000 : 0;
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.filePath, target);
        QVERIFY(!m_storage.requests().last().hasHeader("range"));
        const QString own = CResumableFiles::temporaryOf(target);
        // The download moves to another name even when just the sidecar's name was taken, as the
        // two belong together.
        QVERIFY(!own.isEmpty() && own != tmp);
        QCOMPARE(sha1(readFile(own)), sha1(data));
        QTRY_COMPARE(QSettings(own + QStringLiteral(".cfg"), QSettings::IniFormat)
                         .value(QStringLiteral("FileInfo/TransferedSize"))
                         .toLongLong(),
                     qint64(data.size()));

        QCOMPARE(CResumableFiles::finish(target), CResumableFiles::Moved);
        QCOMPARE(sha1(readFile(target)), sha1(data));
        // Compared after the move to the target, so that both the download and its finishing are
        // covered.
        for (int i = 0; i < planted.size(); ++i)
            QCOMPARE(state(planted[i]), before[i]);
        QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        // The user's names are expected to remain; once they are taken out, the target alone may
        // be left.
        for (const QString& name : qAsConst(planted))
            beside.removeAll(QFileInfo(name).fileName());
        QCOMPARE(beside, QStringList{QFileInfo(target).fileName()});
        // Finished once: nothing of the user's is finished again.
        QCOMPARE(CResumableFiles::finish(target), CResumableFiles::NothingRecorded);
    }

    // A body that ends early, or shorter than the size the request knows whatever length it
    // announces, fails, and no file takes the final name; with no known size an empty body
    // fails too, and a file already at the target stays.
    void shortBodies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("served");          // bytes of the object the storage has
        QTest::addColumn<int>("cutAfter");        // -1: the whole of it, its length announced
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("sizeKnown");
        // 262,144 bytes, the size the request names in rows with a known size. Half of it is
        // 131,072.
        const int size = 256 * 1024;
        for (const int type : {4, 5, 6, 10}) {
            // Here the transport can see that bytes are missing. In the next row no length is
            // announced, and the size from the request is what shows it.
            QTest::addRow("type %d, length announced", type) << type << size << size / 2 << true << true;
            QTest::addRow("type %d, no length", type) << type << size << size / 2 << false << true;
            // These two bodies are complete as HTTP answers: the announced length and the bytes
            // agree. Comparing them with the request's size is what makes them fail.
            QTest::addRow("type %d, Content-Length 0 with a known size", type) << type << 0 << -1 << true << true;
            QTest::addRow("type %d, half length with a known size", type) << type << size / 2 << -1 << true << true;
        }
        // With neither a size nor a byte there is nothing to judge by, so an empty body counts as
        // a failure. Type 4 has no such row.
        for (const int type : {5, 6, 10})
            QTest::addRow("type %d, empty body without a known size", type) << type << 0 << -1 << true << false;
    }

    void shortBodies()
    {
        QFETCH(int, type);
        QFETCH(int, served);
        QFETCH(int, cutAfter);
        QFETCH(bool, announceLength);
        QFETCH(bool, sizeKnown);
        const QByteArray data = randomBytes(256 * 1024);
        holdObject(data.left(served));
        routeDownloads(type);
        setLocked(m_cutAfter, cutAfter);
        setLocked(m_announceLength, announceLength);
        const QString target = rowPath(QStringLiteral("short-"));
        const QByteArray earlier = "earlier file";
        // Planted where the size is unknown, to see that an empty body does not replace it.
        if (!sizeKnown)
            QVERIFY(writeFile(target, earlier));
        HttpRequestData request = download(type, target);
        // An empty text is how a request says that it does not know the size.
        request.fileSize = sizeKnown ? QString::number(data.size()) : QString();
        const HttpResponseData result = run(new CHttpFunNew, request);
        QVERIFY(!result.errorMsg.isEmpty());
        // Rules out a row that failed before reaching the storage and so never met the short body.
        QVERIFY(m_storage.requestCount() > 0);
        if (sizeKnown)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(readFile(target), earlier);
        // Only a resumable chat file keeps what came.
        QCOMPARE(QFileInfo::exists(target + QStringLiteral(".tmp")), type == 4);
    }

    // A body longer than the download may be (the size the request knows, else the
    // transport's limit), on the wire or inflated, fails as soon as it passes that: nothing
    // past the limit is written, the file at the target stays, the storage is not asked
    // again, and the process's memory stays bounded.
    void longBodies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");   // see longBodies()
        QTest::addColumn<bool>("sizeKnown");
        QTest::addColumn<bool>("resume");
        // A bomb is small on the wire and grows when inflated, the endless answer never announces
        // or reaches an end, and the overlong ones are twice the known size.
        for (const int type : {4, 5, 6, 10, 14}) {
            for (const bool known : {true, false}) {
                const char* size = known ? "known size" : "no known size";
                QTest::addRow("type %d, gzip bomb, %s", type, size) << type << "gzip bomb" << known << false;
                QTest::addRow("type %d, endless chunked, %s", type, size) << type << "endless" << known << false;
            }
            QTest::addRow("type %d, overlong with its length", type) << type << "overlong" << true << false;
            QTest::addRow("type %d, overlong without a length", type) << type << "overlong chunked" << true << false;
        }
        QTest::newRow("type 4 resumed, rest overlong") << 4 << "overlong chunked" << true << true;
    }

    void longBodies()
    {
        QFETCH(int, type);
        QFETCH(QString, answer);
        QFETCH(bool, sizeKnown);
        QFETCH(bool, resume);
        const qint64 known = 256 * 1024;
        // Without a size from the request, the session's own limit on an answer applies, and the
        // error text names that number.
        const qint64 limit = sizeKnown ? known : CHttpSession::DEFAULT_ANSWER_LIMIT;
        StreamingStorage::Answer served;
        if (answer == QLatin1String("gzip bomb")) {
            // 256 MiB in about 260 KB.
            static const QByteArray bomb = gzipped(QByteArray(), QByteArray(1024 * 1024, 'b'), 256);
            // Built once and shared by the rows, because compressing 256 MiB again for each of
            // them would be slow.
            served.body = bomb;
            served.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        } else if (answer == QLatin1String("endless")) {
            // -1 asks for filler without end; a length could not be given for that.
            served.filler = -1;
            served.announceLength = false;
        } else {
            // 524,288 bytes against 262,144 allowed. With the length announced the excess can be
            // seen from the headers, without it only while the bytes arrive.
            served.filler = 2 * known;
            served.announceLength = answer == QLatin1String("overlong");
        }
        if (resume) {
            // The headers promise what is right, bytes 3 to 262,143 of 262,144, so that the body
            // behind them is the one thing wrong.
            served.status = 206;
            served.headers << qMakePair(QByteArray("Content-Range"), "bytes 3-" + QByteArray::number(known - 1) + '/'
                                                                      + QByteArray::number(known));
        }
        m_streaming.setAnswer(served);
        routeDownloads(type, m_streaming.url(QStringLiteral("/bucket/obj")).toEncoded() + "?salAccessKeyId=k1");
        const QString folder = rowPath(QStringLiteral("long-"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/file.bin");
        const QString tmp = target + QStringLiteral(".tmp");
        const QByteArray earlier = "earlier file";
        QVERIFY(writeFile(target, earlier));
        // Three bytes, "abc", are kept from the storage double. The cut download reset the route,
        // hence the second routeDownloads() to the streaming storage.
        if (resume) {
            holdObject("abcdef");
            QCOMPARE(cutDownload(target, 3), qint64(3));
            routeDownloads(type, m_streaming.url(QStringLiteral("/bucket/obj")).toEncoded() + "?salAccessKeyId=k1");
        }
        HttpRequestData request = download(type, target);
        request.fileSize = sizeKnown ? QString::number(known) : QString();
        request.resume = resume;
        request.resumeOffset = resume ? 3 : 0;

        // Made right before the transfer, so that building the compressed answer is not counted as
        // the download's growth.
        const PeakMemory peak;
        const HttpResponseData result = run(new CHttpFunNew, request);
        const qint64 grown = peak.growth();

        QVERIFY(!result.errorMsg.isEmpty());
        // The excess can be noticed at different points, each with its own wording, but all of
        // them name the limit.
        const QStringList reasons{QStringLiteral("longer than %1 bytes").arg(limit),
                                  QStringLiteral("larger than %1 bytes").arg(limit),
                                  QStringLiteral("inflates to more than %1 bytes").arg(limit)};
        QVERIFY2(std::any_of(reasons.cbegin(), reasons.cend(),
                             [&result](const QString& reason) { return result.errorMsg.contains(reason); }),
                 qPrintable(result.errorMsg));
        QCOMPARE(readFile(target), earlier);
        // Only a resumable chat file keeps its temporary file, with no byte of this answer.
        if (type == 4 || type == 14)
            QCOMPARE(readFile(tmp), resume ? QByteArray("abc") : QByteArray());
        else
            QVERIFY(!QFileInfo::exists(tmp));
        // A failure of this kind must not lead to the second try that a picture download gets
        // after other errors.
        QCOMPARE(m_streaming.requestCount(), 1);
        // Far below what the streaming storage would send on its own, so it was the client that
        // broke off.
        QVERIFY(m_streaming.bytesSent() < StreamingStorage::SAFETY_CAP / 2);
        // A negative growth stands for a measurement that could not be made; the row then rests on
        // its other checks.
        if (grown >= 0)
            QVERIFY2(grown < kBoundedAnswerPeak, qPrintable(QString::number(grown)));
    }

    // Two downloads of one target at once: the second waits for the first, and neither
    // reports a file done that is not whole.
    // A folder the user's history filled (a picture cache is never pruned): many pictures
    // downloaded into it at once all arrive, and no start reads the folder.
    void crowdedFolder_data()
    {
        QTest::addColumn<int>("type");
        for (const int type : {5, 6})
            QTest::addRow("type %d", type) << type;
    }

    void crowdedFolder()
    {
        QFETCH(int, type);
        const int downloads = 60;
        const QString folder = path(QStringLiteral("crowded"));
        // Filled once for both rows: the last name is written last, so its presence shows that the
        // whole set is there.
        if (!QFileInfo::exists(folder + QStringLiteral("/old-19999.jpg"))) {
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < 20000; ++i)
                QVERIFY(writeFile(folder + QStringLiteral("/old-%1.jpg").arg(i, 5, 10, QLatin1Char('0')), QByteArray()));
        }
        const QByteArray data = randomBytes(8 * 1024);
        holdObject(data);
        routeDownloads(type);
        const QByteArray watched = QFile::encodeName(folder);
        // Points into watched, which must live until the guard below has put null back. It does,
        // as the guard is declared later and so runs first.
        g_watchedFolder = watched.constData();
        const auto unwatch = qScopeGuard([] { g_watchedFolder = nullptr; });
        // The count sees the program's way of reading a folder.
        g_folderReads = 0;
        // The counter is tried out before it is relied on: "old-0000*" matches old-00000 to
        // old-00009, ten names, and listing them must count as exactly one read.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("old-0000*")}, QDir::Files).size(), 10);
        QCOMPARE(g_folderReads.load(), 1);
        // Reset, so that the test's own listing is not taken for one of the downloads'.
        g_folderReads = 0;

        QList<QPointer<CHttpFunNew>> funs;
        QList<HttpResponseData> results;
        // Frees what is left if the test gives up early. Transfers that have ended are already
        // null here, and deleting null does nothing.
        const auto leave = qScopeGuard([&] {
            for (const QPointer<CHttpFunNew>& fun : qAsConst(funs))
                delete fun.data();
        });
        for (int i = 0; i < downloads; ++i) {
            auto* fun = new CHttpFunNew;
            funs << fun;
            connect(fun, &CHttpFunNew::signal_httpRequestFinished, this,
                    [&results](const HttpResponseData& result) { results << result; });
            // The type is part of the name, because both rows write into the same folder and the
            // second should not find the files of the first.
            HttpRequestData request = download(type, folder + QStringLiteral("/new-%1-%2.jpg").arg(type).arg(i));
            request.fileSize = QString::number(data.size());
            fun->startRequest(request);
        }
        QVERIFY(QTest::qWaitFor([&] { return results.size() == downloads; }, TestWait::bound(20000)));
        // A transfer releases itself shortly after its report, so this is waited for as well
        // before the reads are counted.
        QVERIFY(QTest::qWaitFor([&] { return std::all_of(funs.cbegin(), funs.cend(), [](const QPointer<CHttpFunNew>& f) { return f.isNull(); }); },
                                TestWait::bound(500)));
        // Compared before the files are checked, so that the count covers the downloads and
        // nothing else.
        QCOMPARE(g_folderReads.load(), 0);
        for (const HttpResponseData& result : qAsConst(results)) {
            QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
            QCOMPARE(sha1(readFile(result.filePath)), sha1(data));
        }
    }

    void twoDownloadsOfOneTarget_data()
    {
        QTest::addColumn<int>("type");
        for (const int type : {4, 5, 6, 10, 14})
            QTest::addRow("type %d", type) << type;
    }

    void twoDownloadsOfOneTarget()
    {
        QFETCH(int, type);
        const QByteArray data = randomBytes(BIG);
        holdObject(data);
        setLocked(m_pieceDelayMs, 5);
        routeDownloads(type);
        const QString target = rowPath(QStringLiteral("twice-"));
        // Types 4 and 14 report success while their bytes are under the temporary name.
        const QString written = type == 4 || type == 14 ? target + QStringLiteral(".tmp") : target;
        HttpRequestData request = download(type, target);
        request.fileSize = QString::number(data.size());

        // What each success pointed at, read when it was reported.
        QList<HttpResponseData> results;
        QList<QByteArray> reportedFiles;
        const auto watch = [&](CHttpFunNew* fun) {
            connect(fun, &CHttpFunNew::signal_httpRequestFinished, this, [&](const HttpResponseData& result) {
                // The file is read inside the handler, because by the time both have ended the
                // second download may have repaired what the first reported too early.
                results << result;
                reportedFiles << (result.errorMsg.isEmpty() ? sha1(readFile(written)) : QByteArray());
            });
        };
        QPointer<CHttpFunNew> first = new CHttpFunNew;
        QPointer<CHttpFunNew> second;
        watch(first);
        // The second starts from the first one's progress, at a point where the target is surely
        // being written. Its pointer then keeps later progress from starting a third.
        connect(first, &CHttpFunNew::signal_httpProgress, this, [&](QString, qint64 done, qint64 total) {
            if (second || done <= 0 || done >= total)
                return;
            second = new CHttpFunNew;
            watch(second);
            second->startRequest(request);
        });
        // A row that gives up takes its transfers, and so their receivers, along.
        const auto leave = qScopeGuard([&] {
            delete first.data();
            delete second.data();
        });
        first->startRequest(request);
        QVERIFY(QTest::qWaitFor([&] { return results.size() == 2; }, TestWait::bound(10000)));
        settle();
        QVERIFY(QTest::qWaitFor([&] { return first.isNull() && second.isNull(); }, TestWait::bound(500)));
        int successes = 0;
        for (int i = 0; i < results.size(); ++i) {
            if (!results[i].errorMsg.isEmpty())
                continue;
            ++successes;
            QCOMPARE(reportedFiles[i], sha1(data));
        }
        // Both must succeed: waiting for the other download is not an error for the second, nor
        // does it end the first.
        QCOMPARE(successes, 2);
        QCOMPARE(sha1(readFile(written)), sha1(data));
    }

    // A transport failure of the first step reports the transport's own error text.
    void transportErrorTexts_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");   // a part of the expected text
        QTest::newRow("refused port") << true << "refused";
        QTest::newRow("cut answer") << false << "";
    }

    void transportErrorTexts()
    {
        QFETCH(bool, refused);
        QFETCH(QString, text);
        // A port that refuses connections, kept in place for the length of the row.
        LoopbackRefusedPort port;
        QVERIFY(port.isValid());
        if (refused) {
            QVERIFY(m_double.pointServiceAt(port.port()));
        } else {
            // The answer announces over 4,000 bytes and stops after 100, so the connection works
            // and breaks in the middle.
            ServiceDouble::Answer cut(200, "{\"code\":0,\"padding\":\"" + QByteArray(4000, 'p') + "\"}");
            cut.cutAfter = 100;
            m_double.answersAt(DOWNLOAD, {cut});
        }
        const HttpResponseData result = run(new CHttpFunNew, download(5, path(QStringLiteral("texts.png"))));
        // Turned back before the first check, since a check that fails leaves the function and the
        // next rows would go on talking to the refused port.
        QVERIFY(m_double.pointServiceAt(m_service.port()));
        // The error text has parts separated by semicolons, and the transport's own words come
        // first.
        const QString transportText = result.errorMsg.section(QLatin1Char(';'), 0, 0);
        QVERIFY2(!transportText.isEmpty(), qPrintable(result.errorMsg));
        QVERIFY2(!transportText.contains(QLatin1String("Unknown error")), qPrintable(result.errorMsg));
        // An empty expectation is contained in any text, so for the cut answer the two checks
        // above do the work.
        QVERIFY2(transportText.contains(text, Qt::CaseInsensitive), qPrintable(result.errorMsg));
        QCOMPARE(m_storage.requestCount(), 0);
    }

    // A picture or a cloud file that is cancelled or stalls leaves no file under either name.
    void unfinishedLeavesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("cancel");
        for (const int type : {5, 6, 10}) {
            QTest::addRow("type %d, cancelled", type) << type << true;
            QTest::addRow("type %d, stalled", type) << type << false;
        }
    }

    void unfinishedLeavesNothing()
    {
        QFETCH(int, type);
        QFETCH(bool, cancel);
        holdObject(randomBytes(BIG));
        routeDownloads(type);
        const QString target = rowPath(QStringLiteral("unfinished-"));
        CHttpFunNew* fun = new CHttpFunNew;
        if (cancel) {
            setLocked(m_pieceDelayMs, 5);
            // The key comes from the signal itself, so the cancel reaches this transfer whatever
            // its type.
            connect(fun, &CHttpFunNew::signal_httpProgress, fun, [fun](QString key, qint64 done, qint64 total) {
                if (done > 0 && done < total)
                    fun->slot_CancelFileTransfer(key);
            });
        } else {
            // A stall is an answer held at the storage, together with a short time-out so the row
            // does not last as long as a real wait.
            setLocked(m_holdStorage, true);
            fun->setStepTimeout(kHeldAnswerTimeoutMs);
        }
        const HttpResponseData result = run(fun, download(type, target));
        QVERIFY(!result.errorMsg.isEmpty());
        QVERIFY(m_storage.requestCount() > 0);
        // The held answer is let go before the files are looked at: arriving late, it must not
        // create one either.
        setLocked(m_holdStorage, false);
        m_storage.releaseHeld();
        settle();
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".tmp")));
    }

    // A caller may delete the transfer's owner inside its handler, whatever the ending.
    void ownerDeletedInHandler_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("success") << "success";
        QTest::newRow("failure") << "failure";
        QTest::newRow("cancel") << "cancel";
    }

    void ownerDeletedInHandler()
    {
        QFETCH(QString, ending);
        // Large for a cancel, so there is time for it to land midway; otherwise small, to come to
        // the end quickly.
        holdObject(randomBytes(ending == QLatin1String("cancel") ? BIG : 1024));
        redirectDownloads();
        if (ending == QLatin1String("failure"))
            setLocked(m_storageStatus, 404);
        if (ending == QLatin1String("cancel"))
            setLocked(m_pieceDelayMs, 5);
        QPointer<QObject> owner = new QObject;
        const auto leave = qScopeGuard([&owner] { delete owner.data(); });
        // A child of owner, so deleting the owner deletes the transfer in the middle of its own
        // signal. Whatever it does after reporting must not touch its members.
        auto* fun = new CHttpFunNew(owner);
        int reports = 0;
        // The receiver is the test object and not the transfer or its owner, so the handler itself
        // outlasts the deletion.
        connect(fun, &CHttpFunNew::signal_httpRequestFinished, this, [&reports, &owner](const HttpResponseData&) {
            ++reports;
            delete owner.data();
        });
        connect(fun, &CHttpFunNew::signal_httpProgress, fun, [fun, ending](QString key, qint64 done, qint64 total) {
            if (ending == QLatin1String("cancel") && done > 0 && done < total)
                fun->slot_CancelFileTransfer(key);
        });
        fun->startRequest(download(4, path(QStringLiteral("owned-%1.bin").arg(ending))));
        // The owner goes solely through the handler, so a null pointer here also proves that the
        // report came.
        QVERIFY(QTest::qWaitFor([&owner] { return owner.isNull(); }, TestWait::bound(1500)));
        settle();
        QCOMPARE(reports, 1);
    }

    // Downloads queued behind every connection the transport has to the storage wait
    // without their time-out running: none is reported as timed out while the storage has
    // not got it, and each ends whole once the connections are free.
    void queuedDownloadsWaitUntilSent()
    {
        const QByteArray data = randomBytes(4096);
        holdObject(data);
        setLocked(m_holdStorage, true);
        routeDownloads(6);
        // As many downloads as can have a connection at once: the limit per host, for each of the
        // session pool's managers.
        const int busy = CStorageQueue::CONNECTIONS_PER_HOST * CHttpSession::poolManagers().size();
        QList<HttpResponseData> results;
        const auto start = [&](int index, int stepTimeoutMs) {
            auto* fun = new CHttpFunNew;
            fun->setStepTimeout(stepTimeoutMs);
            connect(fun, &CHttpFunNew::signal_httpRequestFinished, this,
                    [&results](const HttpResponseData& result) { results << result; });
            HttpRequestData request = download(6, rowPath(QStringLiteral("queued-%1-").arg(index)));
            request.fileSize = QString::number(data.size());
            fun->startRequest(request);
        };
        // These get a long time-out, because they are meant to sit at the storage throughout the
        // test.
        for (int i = 0; i < busy; ++i)
            start(i, TestWait::bound(2000));
        // Every connection is in use once the storage has seen this many requests, and the next
        // download has to queue.
        QTRY_COMPARE_WITH_TIMEOUT(m_storage.requestCount(), busy, TestWait::bound(2000));
        start(busy, kHeldAnswerTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(CStorageQueue::waitingCount(), 1, TestWait::bound(500));
        // Past the last one's time-out, while it waits: nothing ends, and the storage has
        // not seen it.
        QTest::qWait(2 * kHeldAnswerTimeoutMs);
        // If the time-out ran from the start of the transfer, the queued one would have been
        // reported by now.
        QCOMPARE(results.size(), 0);
        QCOMPARE(m_storage.requestCount(), busy);
        setLocked(m_holdStorage, false);
        m_storage.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), busy + 1, TestWait::bound(3000));
        for (const HttpResponseData& result : qAsConst(results))
            QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        // The waiting download was sent exactly once, and only after the others had let go.
        QCOMPARE(m_storage.requestCount(), busy + 1);
        QCOMPARE(CStorageQueue::waitingCount(), 0);
    }

    // A host that keeps every connection busy: a download queued behind them ends at its
    // bound, reported as timed out and never sent, and the queue holds nothing of it.
    void queuedDownloadEndsAtItsBound_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("chat file") << 4;
        QTest::newRow("cloud file") << 6;
    }

    void queuedDownloadEndsAtItsBound()
    {
        QFETCH(int, type);
        const QByteArray data = randomBytes(4096);
        holdObject(data);
        setLocked(m_holdStorage, true);
        routeDownloads(type);
        const int busy = CStorageQueue::CONNECTIONS_PER_HOST * CHttpSession::poolManagers().size();
        QList<HttpResponseData> results;
        const auto start = [&](int index, int queueWaitMs) {
            auto* fun = new CHttpFunNew;
            // The bound on waiting in the queue, which is separate from the step time-out that the
            // previous test sets.
            fun->setQueueWait(queueWaitMs);
            connect(fun, &CHttpFunNew::signal_httpRequestFinished, this,
                    [&results](const HttpResponseData& result) { results << result; });
            HttpRequestData request = download(type, rowPath(QStringLiteral("bound-%1-").arg(index)));
            request.fileSize = QString::number(data.size());
            fun->startRequest(request);
        };
        for (int i = 0; i < busy; ++i)
            start(i, TestWait::bound(60000));
        QTRY_COMPARE_WITH_TIMEOUT(m_storage.requestCount(), busy, TestWait::bound(2000));
        start(busy, kHeldAnswerTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, TestWait::bound(3 * kHeldAnswerTimeoutMs));
        // The text is the same as for an answer that does not come in time, see storageTimeOut(),
        // so callers need not tell the two apart.
        QCOMPARE(results.first().errorMsg, QStringLiteral("Http请求超时!"));
        QVERIFY(!QFileInfo::exists(rowPath(QStringLiteral("bound-%1-").arg(busy))));
        // A queue that kept the ended download would later send a request nobody is waiting for.
        QCOMPARE(CStorageQueue::waitingCount(), 0);
        QCOMPARE(m_storage.requestCount(), busy);
        setLocked(m_holdStorage, false);
        m_storage.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), busy + 1, TestWait::bound(3000));
        // Begins at 1 because the first result is the one that ran into its bound; those held at
        // the storage follow it.
        for (int i = 1; i < results.size(); ++i)
            QVERIFY2(results.at(i).errorMsg.isEmpty(), qPrintable(results.at(i).errorMsg));
        // Checked again now that connections are free: the count has not grown, so the timed-out
        // download was not sent late.
        QCOMPARE(m_storage.requestCount(), busy);
    }

    void storageTimeOut()
    {
        redirectDownloads();
        setLocked(m_holdStorage, true);
        CHttpFunNew* fun = new CHttpFunNew;
        // Here the request has been sent and the storage holds its answer, so it is the step's
        // time-out that ends the transfer.
        fun->setStepTimeout(kHeldAnswerTimeoutMs);
        const HttpResponseData result = run(fun, download(4, path(QStringLiteral("late.bin"))));
        QCOMPARE(result.errorMsg, QStringLiteral("Http请求超时!"));
    }
};

// Runs the tests with an event loop but no display. The generated moc code is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestHttpTransfer)
#include "tst_httptransfer.moc"
