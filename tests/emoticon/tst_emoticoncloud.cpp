/*
 * Drives a real emoticon store through adding, deleting, moving, downloading and listing cloud and
 * promotion pictures, then checks the shared maps, the folders, the stored versions and the
 * requests sent. The doubles, the upload routes and the database are set up once; each test gets a
 * fresh store, empty maps and the versions 10 and 20. An add runs through upload address, storage,
 * object id and add request, whose answers are built here from counters guarded by a mutex. Other
 * service answers are scripted by the test that needs them. Results arrive as signals and tips, so
 * checks on them often follow a wait.
 */
#include "../http/ServiceDouble.h"
#include "EmoticonFixtures.h"
#include "HostilePictures.h"

#include "db/BasicInfoDBOperateThread.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBCloudImg.h"
#include "db/DBInstall.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/ICloudEmoticonView.h"
#include "http/HttpMgr.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

using namespace EmoticonFixtures;

namespace {

// UPLOAD, OBJECT_ID and ADD are answered for the whole run by serveUploads; a test that needs an
// answer from DOWNLOAD, DELETE, MOVE or PROMOTION scripts it itself. The same strings are used to
// count requests, so a check that nothing was sent means something only while they match the paths
// the client asks for.
const QString DOWNLOAD = QStringLiteral("/center/im/downloadObject.do");
const QString UPLOAD = QStringLiteral("/center/im/uploadEmojiFile.do");
const QString OBJECT_ID = QStringLiteral("/center/im/getObjectId.do");
const QString ADD = QStringLiteral("/center/emojiOperate/addEmoji.do");
const QString DELETE = QStringLiteral("/center/emojiOperate/deleteEmoji.do");
const QString MOVE = QStringLiteral("/center/emojiOperate/changeEmojiOrder.do");
const QString PROMOTION = QStringLiteral("/center/emojiOperate/downloadAllPromotionEmoji.do");

// Lets a test play the cloud page: the store holds a pointer to one instance and the tests change
// its flags between calls. With shown set a foreign change is applied at once, with only loading
// set it is queued, with neither it is dropped.
class CloudView : public ICloudEmoticonView
{
public:
    bool shown = false;
    bool loading = false;
    bool isCloudShown() const override { return shown; }
    bool isCloudLoading() const override { return loading; }
};

// The time follows from the id, so r1 gets "t-r1". The path is taken as given; whether a file
// exists there is up to the caller, and several tests depend on it being absent.
GIFEMOTICON record(const QString& id, const QString& path)
{
    GIFEMOTICON r;
    r.strImagePath = path;
    r.strTime = QStringLiteral("t-") + id;
    r.strRequestId = id;
    return r;
}

// The colour is derived from the size, so pictures of different sizes also differ in content: 300
// x 1200 is filled with red 44 and green 176. This matters because the store refuses duplicates by
// content; a test that adds several pictures has to vary the size.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(width % 256, height % 256, 7));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Takes one argument out of each recorded emission, in the order of emission, so that a whole
// signal sequence can be compared with a list in one step.
QStringList idsOf(const QList<QList<QVariant>>& spy, int column)
{
    QStringList ids;
    for (const QList<QVariant>& args : spy)
        ids << args.at(column).toString();
    return ids;
}

} // namespace

// The cloud and promotion side of the store against the service double (https) and a
// storage double (plain http), with a real basicInfo.db for the versions.
class TestEmoticonCloud : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    QTemporaryDir m_sources;
    KeyTranslator m_keys;
    CloudView m_view;
    std::unique_ptr<CEmoticonManager> m_store;
    // Filled by the tip hook in the order the tips are given and emptied by init, so a test can
    // compare the complete list and thereby also prove that no further tip came.
    QStringList m_tips;

    // Guards the four members below, which the route handlers share with the test body. Take it
    // for each access, but never hold it across a wait: a handler that needs it could not answer
    // until the wait is over.
    QMutex m_mutex;
    // Not reset between tests, so the request ids UP-1, UP-2 and so on stay unique over the whole
    // run.
    int m_uploads = 0;
    int m_addCode = 0;
    bool m_uploadFails = false;
    QList<int> m_addSizes;

    CGlobalData& context() { return m_double.context(); }
    QString cloudDir() { return m_store->cloudDir(); }

    // A timeout marks the test as failed but returns only from this helper, since the QTRY macros
    // leave just the function they stand in. The caller goes on with its next statement.
    void waitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->hasPendingJobs(), 30000);
        ServiceDouble::settle(2);
    }

    // Fills the cloud map with count records whose pictures are not on disk.
    void holdCloudRecords(int count)
    {
        // The ids run from old-0 to old-(count - 1), and the map and the path list are built
        // together because the context takes both. The records only use up room under the limit of
        // 500, so no pictures are needed for them.
        QMap<QString, GIFEMOTICON> map;
        QStringList paths;
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("old-%1").arg(n);
            map.insert(id, record(id, cloudDir() + '/' + id + QStringLiteral(".png")));
            paths << map.value(id).strImagePath;
        }
        context().setCloudEmoticons(map, paths);
    }

    // Runs an add to its end (the cloud table's menu is enabled again).
    void runAdd(const QStringList& paths, const std::function<void()>& whileRunning = {})
    {
        // The spy has to exist before the add starts, or an early signal would be missed.
        QSignalSpy menu(m_store.get(), &CEmoticonManager::signal_isCloudTableMenuEnable);
        m_store->addCloudEmoticons(paths);
        // Runs right after the add call has returned and before this helper turns the event loop,
        // so the callback sees the state in which the caller of an add gets control back.
        if (whileRunning)
            whileRunning();
        // The menu is first disabled (false) and enabled again at the end (true), hence the look
        // at the last emission rather than at the count. An add that is refused at once is not run
        // through here: see addAtTheLimit, which calls the store directly when the list is full.
        QTRY_VERIFY_WITH_TIMEOUT(!menu.isEmpty() && menu.last().at(0).toBool(), 60000);
        waitIdle();
    }

    // The source folder lives as long as the test object and init does not empty it, so the files
    // of earlier tests are still there. It is separate from the cloud folder, whose contents the
    // tests count.
    QString picture(const QString& name, const QByteArray& data)
    {
        const QString path = m_sources.filePath(name);
        writeText(path, data);
        return path;
    }

    // Counts the add requests that reached the service, including those answered with an error
    // code, because the route notes the size before it looks at m_addCode.
    int addRequests()
    {
        QMutexLocker lock(&m_mutex);
        return m_addSizes.size();
    }

    // Returns a copy taken under the lock, so the caller can compare it while the routes go on.
    // Each entry is the number of pictures in one add request, in order of arrival.
    QList<int> addSizes()
    {
        QMutexLocker lock(&m_mutex);
        return m_addSizes;
    }

    // Plays the service side of a successful add. The routes are registered once for all tests;
    // m_uploadFails and m_addCode switch them to failure at run time, so no test has to replace a
    // route.
    void serveUploads()
    {
        LoopbackServer& service = m_double.service();
        // Taken once and copied into the route, which is why initTestCase starts the storage
        // double before it calls this method.
        const QByteArray storage = m_storage.url(QStringLiteral("/bucket/up")).toEncoded();
        service.route("POST", UPLOAD, [this, storage](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            // Fails before the counter is raised, so a refused upload uses up no id.
            if (m_uploadFails) {
                reply.status = 500;
                return;
            }
            const QByteArray id = "UP-" + QByteArray::number(++m_uploads);
            reply.body = "{\"code\":0,\"requestId\":\"" + id + "\",\"isQmoss\":false,\"url\":\"" + storage
                         + "\",\"salAccessKeyId\":\"K\",\"callbackuri\":\"cb\"}";
        });
        // The object id is built from the request id, so the answer for UP-3 is OBJ-UP-3 and
        // parallel uploads cannot be mixed up.
        service.route("POST", OBJECT_ID, [](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.body = "{\"code\":0,\"objectId\":\"OBJ-" + request.params.value(QStringLiteral("requestId")).toUtf8()
                         + "\"}";
        });
        service.route("POST", ADD, [this](const LoopbackRequest& request, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            const QJsonArray pictures =
                QJsonDocument::fromJson(request.params.value(QStringLiteral("emojiJsons")).toUtf8()).array();
            // Noted before the error branch below, so that a refused batch is counted too.
            m_addSizes << pictures.size();
            if (m_addCode != 0) {
                reply.body = "{\"code\":" + QByteArray::number(m_addCode) + "}";
                return;
            }
            // Echoes the request ids it was sent, so the store can match each entry of the answer
            // to the picture it uploaded.
            QJsonArray list;
            for (const QJsonValue& p : pictures)
                list.append(QJsonObject{{"requestId", p.toObject().value("requestId")},
                                        {"time", "t"},
                                        {"fileName", "f.png"}});
            // Version 9 differs from the 10 set by init on purpose of the check in
            // versionsFollowOnlyTheFullList: if an add stored the version of its answer, that test
            // would see 9.
            const QJsonObject data{{"version", 9}, {"datalist", list}};
            reply.body = QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
        });
    }

public:
    // The upload routes read the counters and the mutex, declared after the double.
    ~TestEmoticonCloud() override { m_double.service().stop(); }

private slots:
    // The order matters: the storage double must be running before serveUploads asks it for its
    // address, and the service double supplies the home folder in which the database is opened.
    void initTestCase()
    {
        QVERIFY(m_sources.isValid());
        DBInstall();
        QVERIFY(m_double.start());
        // One fallback serves both directions: a GET is a redirected download and gets a small
        // real PNG, and other methods are treated as an upload and get a JSON receipt.
        m_storage.setFallback([](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = request.method == "GET" ? pngBytes(3, 3) : QByteArray("{\"Key\":\"K\"}");
        });
        QVERIFY(m_storage.start());
        serveUploads();
        QVERIFY(openBasicInfoDatabase(QString::fromLatin1(ServiceDouble::USER_ID), m_double.home().filePath("files"), true));
        QCoreApplication::installTranslator(&m_keys);
        // The hook is static and captures this object, so cleanupTestCase has to take it out
        // again. With the key translator installed the tips can be compared as keys with their
        // arguments in brackets, independent of any language.
        CEmoticonManager::setTipHook([this](const QString&, const QString& text) { m_tips << text; });
    }

    // Undoes initTestCase: first the hook and the translator, which refer to members of this
    // object, then the databases, and the two servers last.
    void cleanupTestCase()
    {
        CEmoticonManager::setTipHook({});
        QCoreApplication::removeTranslator(&m_keys);
        closeAllDatabases();
        m_storage.stop();
        m_double.stop();
    }

    // Runs before each test and each data row. Whatever a test changes in the doubles, the
    // counters, the context or the view is put back here, so the tests do not depend on their
    // order.
    void init()
    {
        m_double.reset();
        m_storage.clearRequests();
        {
            QMutexLocker lock(&m_mutex);
            m_addCode = 0;
            m_uploadFails = false;
            m_addSizes.clear();
        }
        m_tips.clear();
        // Assigns new values to the same object instead of replacing it, so the address handed to
        // the store below stays valid.
        m_view = CloudView();
        context().setCloudEmoticons({}, {});
        context().setPromotionEmoticonMap({});
        m_store = std::make_unique<CEmoticonManager>();
        m_store->setCloudView(&m_view);
        // Can only be done once the store exists, because the store names the folder. It takes the
        // cloud and promotion pictures and lists of the previous test with it.
        QDir(m_store->emoticonDir()).removeRecursively();
        // Two different known values: a test can tell that a version was left alone, and also that
        // the cloud and promotion versions were not swapped.
        DBCloudImg::updateCloudImgVersion(QStringLiteral("10"));
        DBCloudImg::updatePromotionImgVersion(QStringLiteral("20"));
    }

    // Lets running jobs end before the service double is asked for its verdict and before the
    // store is destroyed, so no late request or answer runs into the next test.
    void cleanup()
    {
        waitIdle();
        QVERIFY(m_double.finish());
        m_store.reset();
        ServiceDouble::settle(2);
    }

    void deleteWaitsForDownloadsAndLastDeleteClears()
    {
        const QString dir = cloudDir();
        const QString index = dir + QStringLiteral("/UserDefine.xml");
        // The index starts with both entries, so that the later check for r2 alone proves that the
        // deletion rewrote the file.
        writeText(index, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emoticons>"
                         "<emoticon><imagename>r1.png</imagename><imagetime>t</imagetime><requestId>r1</requestId></emoticon>"
                         "<emoticon><imagename>r2.png</imagename><imagetime>t</imagetime><requestId>r2</requestId></emoticon>"
                         "</emoticons>\n");
        const GIFEMOTICON r1 = record(QStringLiteral("r1"), writePicture(dir, 1, QStringLiteral("r1.png")));
        const GIFEMOTICON r2 = record(QStringLiteral("r2"), writePicture(dir, 2, QStringLiteral("r2.png")));
        context().setCloudEmoticons({{"r1", r1}, {"r2", r2}}, {r1.strImagePath, r2.strImagePath});
        m_double.answerAt(DOWNLOAD, 404, QByteArray());
        // Carries a version of 5 that must not be kept; the last check of this test still expects
        // 10.
        m_double.answerAt(DELETE, 200, "{\"code\":0,\"data\":{\"version\":5}}");

        QSignalSpy updated(m_store.get(), &CEmoticonManager::signal_upadteImagePath);
        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_deleteCloudEmotionFinished);
        // r3 has no file on disk, so it must be fetched, and the download is still pending when
        // the delete is asked for in the next statement.
        m_store->downloadCloudPictures({record(QStringLiteral("r3"), dir + QStringLiteral("/r3.png"))});
        m_store->requestDeleteCloudEmoticons({QStringLiteral("r1")});
        // Checked without a wait: the refusal is given inside the call. The deletion is not queued
        // for later either, as the missing DELETE request shows once the download has ended.
        QCOMPARE(m_tips, QStringList{"downingCloudImg"});
        // The 404 ends the download with the failed picture. Only after this does the same
        // deletion go through.
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 30000);
        QCOMPARE(updated.at(0).at(1).toString(), CEmoticonManager::failedPicturePath());
        QCOMPARE(m_double.requestsTo(DELETE).size(), 0);

        m_store->requestDeleteCloudEmoticons({QStringLiteral("r1")});
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, 30000);
        QCOMPARE(deleted.at(0).at(0).toStringList(), QStringList{"r1"});
        waitIdle();
        QVERIFY(!QFileInfo::exists(r1.strImagePath));
        QVERIFY(QFileInfo::exists(r2.strImagePath));
        // The map, the file list and the index must all agree with the disk: r1 is gone from each
        // of them and r2 is still there.
        QCOMPARE(context().getCloudEmoticonMap().keys(), QStringList{"r2"});
        QCOMPARE(context().getCloudEmoticonFileList(), QStringList{r2.strImagePath});
        QCOMPARE(fieldValues(index, QStringLiteral("requestId")), QStringList{"r2"});

        // The last one takes the index and every file of the folder with it.
        writeText(dir + QStringLiteral("/.stray"), "x");
        m_store->requestDeleteCloudEmoticons({QStringLiteral("r2")});
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 2, 30000);
        waitIdle();
        // Hidden files have to be listed explicitly, or .stray would not show up and the check
        // would pass even if it had been left behind.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("10"));
    }

    // The two kinds use opposite orders: for A, B, C the cloud side reports C first, while the
    // promotion side keeps the order given.
    void downloadOrder_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("cloud: last given first") << true << QStringList{"C", "B", "A"};
        QTest::newRow("promotion: in order") << false << QStringList{"A", "B", "C"};
    }

    void downloadOrder()
    {
        QFETCH(bool, cloud);
        QFETCH(QStringList, order);
        const QString dir = cloud ? cloudDir() : m_store->promotionDir();
        // Hides the choice between the two download calls, so both rows run through the same
        // steps. It captures by reference and is used only inside this test.
        const auto queue = [&](const QList<GIFEMOTICON>& records) {
            if (cloud)
                m_store->downloadCloudPictures(records);
            else
                m_store->downloadPromotionPictures(records);
        };
        // Pictures already there are reported in queue order within one tick, without a fetch.
        QList<GIFEMOTICON> present;
        // The character code (65 for A, 66 for B, 67 for C) gives each picture its own number.
        for (const QString id : {"A", "B", "C"})
            present << record(id, writePicture(dir, id.at(0).unicode(), id + QStringLiteral(".png")));
        QSignalSpy updated(m_store.get(), &CEmoticonManager::signal_upadteImagePath);
        queue(present);
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 3, 30000);
        QCOMPARE(idsOf(updated, 0), order);
        // Proves that the three reports came from the disk; a fetch would have left a request
        // here.
        QCOMPARE(m_double.requestsTo(DOWNLOAD).size(), 0);

        // Missing ones are fetched, one a tick (their answers may come in any order).
        m_double.answerAt(DOWNLOAD, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/pic")).toEncoded() + "?k=1"}});
        // Empties the spy so that the second half counts its own three reports.
        updated.clear();
        QList<GIFEMOTICON> missing;
        for (const QString id : {"D", "E", "F"})
            missing << record(id, dir + '/' + id + QStringLiteral(".png"));
        queue(missing);
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 3, 30000);
        QStringList asked;
        for (const LoopbackRequest& request : m_double.requestsTo(DOWNLOAD))
            asked << request.params.value(QStringLiteral("requestId"));
        asked.sort();
        QCOMPARE(asked, (QStringList{"D", "E", "F"}));
        for (const QList<QVariant>& args : qAsConst(updated)) {
            QCOMPARE(args.at(1).toString(), dir + '/' + args.at(0).toString() + QStringLiteral(".png"));
            QVERIFY(QFileInfo::exists(args.at(1).toString()));
            // The third argument tells the receiver which list the picture belongs to: 0 for
            // cloud, 1 for promotion.
            QCOMPARE(args.at(2).toInt(), cloud ? 0 : 1);
        }
    }

    // A picture already there is reported without a fetch, a name that leaves the folder is
    // skipped, a failed fetch shows the failed picture.
    void downloadEdgeCases()
    {
        m_double.answerAt(DOWNLOAD, 404, QByteArray());
        const QString dir = cloudDir();
        const QString existing = writePicture(dir, 1, QStringLiteral("E.png"));
        QSignalSpy updated(m_store.get(), &CEmoticonManager::signal_upadteImagePath);
        // The queue is worked from the end: E is reported from disk, O is passed over without a
        // signal, and M is fetched and fails. That gives two signals for three records, E before
        // M.
        m_store->downloadCloudPictures({record(QStringLiteral("M"), dir + QStringLiteral("/M.png")),
                                        record(QStringLiteral("O"), dir + QStringLiteral("/../O.png")),
                                        record(QStringLiteral("E"), existing)});
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 2, 30000);
        QCOMPARE(idsOf(updated, 0), (QStringList{"E", "M"}));
        QCOMPARE(updated.at(0).at(1).toString(), existing);
        QCOMPARE(updated.at(1).at(1).toString(), CEmoticonManager::failedPicturePath());
        // Checks the id of each request rather than their number, so the test does not depend on
        // how often M is tried.
        for (const LoopbackRequest& request : m_double.requestsTo(DOWNLOAD))
            QCOMPARE(request.params.value(QStringLiteral("requestId")), QStringLiteral("M"));
        // "/../O.png" seen from the cloud folder points to this place, one level up.
        QVERIFY(!QFileInfo::exists(m_store->emoticonDir() + QStringLiteral("/O.png")));
    }

    // A picture that cannot be stored must still be answered, or its receiver would wait for ever.
    // The signal carries the failed picture and kind 1, and the service is not asked at all.
    void downloadWithoutFolderIsDropped()
    {
        // A file where the promotion folder should be: no folder can be made.
        writeText(m_store->promotionDir(), "blocker");
        QSignalSpy updated(m_store.get(), &CEmoticonManager::signal_upadteImagePath);
        m_store->downloadPromotionPictures({record(QStringLiteral("P"), m_store->promotionDir() + "/P.png")});
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 30000);
        QCOMPARE(updated.at(0).at(1).toString(), CEmoticonManager::failedPicturePath());
        QCOMPARE(updated.at(0).at(2).toInt(), 1);
        QCOMPARE(m_double.requestsTo(DOWNLOAD).size(), 0);
    }

    // File names that come from another client are reduced to their last part: "../x.png" becomes
    // x.png inside the cloud folder. The name ".." leaves nothing usable, so f2 gets no record and
    // no entry in the index.
    void foreignAdditionStaysInside()
    {
        m_view.shown = true;
        CloudEmotionData outside{QStringLiteral("../x.png"), QString(), QStringLiteral("f1"), QStringLiteral("t1")};
        CloudEmotionData nothing{QStringLiteral(".."), QString(), QStringLiteral("f2"), QStringLiteral("t2")};
        QSignalSpy added(m_store.get(), &CEmoticonManager::signal_addCloudEmotionFinished);
        // Kind 1 is an addition. With the page shown it is applied inside the call, hence the
        // check of the signal without a wait; only the index is written later, so waitIdle comes
        // before reading it.
        m_store->queueEmoticonTask(1, {outside, nothing}, QString());
        QCOMPARE(added.size(), 1);
        QCOMPARE(context().getCloudEmoticonMap().keys(), QStringList{"f1"});
        QCOMPARE(context().getCloudEmoticonMap().value("f1").strImagePath, cloudDir() + QStringLiteral("/x.png"));
        waitIdle();
        QCOMPARE(fieldValues(cloudDir() + QStringLiteral("/UserDefine.xml"), QStringLiteral("imagename")),
                 QStringList{"x.png"});
    }

    // In both rows the page is not shown when the task arrives. Only the loading flag decides
    // whether the task is remembered until the page is filled.
    void foreignDeletionWaitsForFilledPage_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("applied");
        QTest::newRow("queued while loading") << true << true;
        QTest::newRow("dropped without a page") << false << false;
    }

    void foreignDeletionWaitsForFilledPage()
    {
        QFETCH(bool, loading);
        QFETCH(bool, applied);
        const QString dir = cloudDir();
        const GIFEMOTICON r1 = record(QStringLiteral("r1"), writePicture(dir, 1, QStringLiteral("r1.png")));
        const GIFEMOTICON r2 = record(QStringLiteral("r2"), writePicture(dir, 2, QStringLiteral("r2.png")));
        context().setCloudEmoticons({{"r1", r1}, {"r2", r2}}, {r1.strImagePath, r2.strImagePath});
        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_deleteCloudEmotionFinished);
        m_view.loading = loading;
        // Kind 2 is a deletion, for which the request id is enough; the other fields stay empty.
        m_store->queueEmoticonTask(2, {CloudEmotionData{QString(), QString(), QStringLiteral("r1"), QString()}},
                                   QString());
        // Nothing may happen yet in either row: no signal, and the picture is still on disk.
        QCOMPARE(deleted.size(), 0);
        QVERIFY(QFileInfo::exists(r1.strImagePath));
        m_view.loading = false;
        m_view.shown = true;
        // The point at which queued tasks are carried out. In the second row there is nothing left
        // to apply, so r1 survives although the page is now shown.
        m_store->cloudPageFilled();
        QCOMPARE(deleted.size(), applied ? 1 : 0);
        QCOMPARE(QFileInfo::exists(r1.strImagePath), !applied);
        QCOMPARE(context().getCloudEmoticonMap().contains("r1"), !applied);
    }

    // After a new list has arrived, the promotion folder keeps the index, the icon named in the
    // request and the pictures whose request id is in the list. Here old.png is the one that has
    // to go.
    void promotionCleanup()
    {
        const QString dir = m_store->promotionDir();
        for (const char* name : {"UserDefine.xml", "icon_abc.png", "keep1.png", "old.png"})
            writeText(dir + '/' + QLatin1String(name), "x");
        // Lies outside the promotion folder and must survive the cleanup.
        writeText(m_store->emoticonDir() + QStringLiteral("/outside.png"), "x");
        // Pictures are matched by request id and not by fileName: keep1.png stays although the
        // list calls it a.png.
        m_double.answerAt(PROMOTION, 200,
                          "{\"code\":0,\"data\":{\"version\":77,\"datalist\":["
                          "{\"requestId\":\"keep1\",\"fileName\":\"a.png\"},{\"requestId\":\"new2\",\"fileName\":\"b.png\"}]}}");
        QSignalSpy loaded(m_store.get(), &CEmoticonManager::signal_PromEmoLoadedFinish);
        m_store->requestPromotionEmoticonList(QStringLiteral("icon_abc"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        // The stored version goes out with the request. value(0) yields an empty request if none
        // was sent, so the comparison fails instead of reading past the end.
        QCOMPARE(m_double.requestsTo(PROMOTION).value(0).params.value("version"), QStringLiteral("20"));
        waitIdle();
        // new2 has no file, because the list alone does not download anything. The sort is
        // case-sensitive, which puts the capital U in front.
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), (QStringList{"UserDefine.xml", "icon_abc.png", "keep1.png"}));
        QVERIFY(QFileInfo::exists(m_store->emoticonDir() + QStringLiteral("/outside.png")));
        QCOMPARE(context().getPromotionEmoticonMap().keys(), (QStringList{"keep1", "new2"}));
        QCOMPARE(fieldValues(dir + QStringLiteral("/UserDefine.xml"), QStringLiteral("requestId")),
                 (QStringList{"keep1", "new2"}));
        // The version is written by the database thread and can land after the store is idle, so
        // this check needs its own wait.
        QTRY_COMPARE_WITH_TIMEOUT(DBCloudImg::getPromotionImgVersion(), QStringLiteral("77"), 15000);
    }

    // Two kinds of failure in a row, an HTTP error and an error code in a good answer. The first
    // one falls back to the list on disk and reports it; the second must not report it again.
    void failedPromotionLoadsLocalFileOnce()
    {
        writeText(m_store->promotionDir() + QStringLiteral("/UserDefine.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emoticons><emoticon><imagename>p.png</imagename>"
                  "<requestId>p1</requestId></emoticon></emoticons>\n");
        m_double.answersAt(PROMOTION, {ServiceDouble::Answer(500), ServiceDouble::Answer(200, "{\"code\":4}")});
        QSignalSpy loaded(m_store.get(), &CEmoticonManager::signal_PromEmoLoadedFinish);
        // Counts the answers at the HTTP layer. The second failure causes no signal of the store,
        // so this is the only event the test can wait for.
        QSignalSpy answers(HttpMgr::instance(), &HttpMgr::signal_getCloudPromotionEmotionListFinished);
        m_store->requestPromotionEmoticonList(QString());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        QCOMPARE(context().getPromotionEmoticonMap().keys(), QStringList{"p1"});
        m_store->requestPromotionEmoticonList(QString());
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 30000);
        // Leaves time for a wrong second signal to arrive before its absence is checked.
        ServiceDouble::settle(3);
        QCOMPARE(loaded.size(), 1);
    }

    void addInBatchesUpToTheLimit()
    {
        // 488 of 500 are taken, so 12 of the 25 pictures fit and 13 are left out.
        holdCloudRecords(488);
        QStringList paths;
        // The widths run from 11 to 35, so no two pictures have the same content and none is
        // dropped as a duplicate.
        for (int n = 1; n <= 25; ++n)
            paths << picture(QStringLiteral("p%1.png").arg(n), pngBytes(10 + n, 10));
        QSignalSpy menu(m_store.get(), &CEmoticonManager::signal_isCloudTableMenuEnable);
        // A second add while this one runs is refused and changes nothing.
        runAdd(paths, [&] { m_store->addCloudEmoticons({paths.first()}); });
        // At most ten pictures go into one add request, so the 12 admitted ones make a batch of 10
        // and one of 2.
        QCOMPARE(addSizes(), (QList<int>{10, 2}));
        // The first tip belongs to the second add, refused while the first was running. The other
        // one is the result of the first: 12 added, 13 not.
        QCOMPARE(m_tips, (QStringList{"addingCloudImg", "successAndFailToAddExpression[12,13,%3,%4]"}));
        QCOMPARE(context().getCloudEmoticonMap().size(), 500);
        QCOMPARE(menu.first().at(0).toBool(), false);
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), 12);
    }

    // The limit is 500 records including the new one: 499 leave room for exactly one, and 500
    // refuse before anything is uploaded.
    void addAtTheLimit_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("uploads");
        QTest::newRow("499 admit one") << 499 << "emoAlreadyAdd[1,%2,%3,%4]" << 1;
        QTest::newRow("500 are full") << 500 << "emoGrpMaxSize" << 0;
    }

    void addAtTheLimit()
    {
        QFETCH(int, held);
        QFETCH(QString, tip);
        QFETCH(int, uploads);
        holdCloudRecords(held);
        const QString path = picture(QStringLiteral("one.png"), pngBytes(20, 20));
        // A full list is refused inside the call, so the tip can be checked at once and there is
        // no end of an add to wait for.
        if (uploads > 0)
            runAdd({path});
        else
            m_store->addCloudEmoticons({path});
        QCOMPARE(m_tips, QStringList{tip});
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), uploads);
        QCOMPARE(context().getCloudEmoticonMap().size(), held + uploads);
    }

    // The limit is inclusive: 1048576 bytes pass and 1048577 do not. The tips are fixed in the
    // rows while the test compares with kCloudGifBytes, so a change of the constant calls for new
    // rows.
    void gifSizeBoundary_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("tip");
        QTest::newRow("exactly 1 MiB") << 1048576 << "emoAlreadyAdd[1,%2,%3,%4]";
        QTest::newRow("one byte more") << 1048577 << "cloudImgOversize";
    }

    void gifSizeBoundary()
    {
        QFETCH(int, size);
        QFETCH(QString, tip);
        // A real one-frame GIF, padded after its trailer to the size.
        QByteArray gif = HostilePictures::gif(8, 8, 1);
        // GIF readers stop at the trailer, so the padding changes the file size without touching
        // the picture.
        gif.append(QByteArray(size - gif.size(), 'g'));
        runAdd({picture(QStringLiteral("big.gif"), gif)});
        QCOMPARE(m_tips, QStringList{tip});
        const bool accepted = size <= CEmoticonManager::kCloudGifBytes;
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), accepted ? 1 : 0);
        // A refused copy does not stay behind.
        QCOMPARE(QDir(cloudDir()).entryList(QDir::Files | QDir::Hidden).size(), accepted ? 2 : 0);
    }

    // A side longer than 600 brings the picture down to fit 600 x 600 with its proportions kept.
    // For 600 x 800 the height decides: 600 / 800 = 0.75, which gives 450 x 600. Smaller pictures
    // are not enlarged.
    void scaling_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("wide") << QSize(1200, 300) << QSize(600, 150);
        QTest::newRow("tall") << QSize(300, 1200) << QSize(150, 600);
        QTest::newRow("large square") << QSize(700, 700) << QSize(600, 600);
        QTest::newRow("tall, wider than 600 less") << QSize(600, 800) << QSize(450, 600);
        QTest::newRow("small square") << QSize(500, 500) << QSize(500, 500);
    }

    void scaling()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, stored);
        runAdd({picture(QStringLiteral("s.png"), pngBytes(source.width(), source.height()))});
        const QList<GIFEMOTICON> records = context().getCloudEmoticonMap().values();
        QCOMPARE(records.size(), 1);
        QCOMPARE(QImage(records.first().strImagePath).size(), stored);
        // The name is the MD5 of the file as stored, thus after scaling, and not of the source.
        QCOMPARE(QFileInfo(records.first().strImagePath).fileName(),
                 CommonFun::getFileMd5(records.first().strImagePath) + QStringLiteral(".png"));
    }

    // One row for each name the fixture lists, so a new hostile picture is covered as soon as it
    // is added there.
    void hostilePicturesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Nothing that is no picture to show is copied, hashed, stored or uploaded; the GUI
    // thread only starts the add, and the tip says why the picture was refused.
    void hostilePicturesAreRefused()
    {
        QFETCH(QString, name);
        const QString folder = m_sources.filePath(QStringLiteral("hostile"));
        HostilePictures::make(folder);
        // Measures the memory growth over the complete add, because a small file can announce a
        // huge picture. The limit below is 64 MiB.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            runAdd({folder + QLatin1Char('/') + name}, [&] {
                // Back from the call with the file not looked at yet: no verdict so far.
                QVERIFY(m_tips.isEmpty());
            });
        });
        QCOMPARE(m_tips.size(), 1);
        // Only the start is compared, since the text after the key depends on why the picture was
        // refused.
        QVERIFY2(m_tips.first().startsWith(QLatin1String("cloudImgRefused")), qPrintable(m_tips.first()));
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), 0);
        QCOMPARE(QDir(cloudDir()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    }

    // A large photo is scaled while the GUI thread goes on.
    void largePhotoScaledOffTheGuiThread()
    {
        const QString photo = picture(QStringLiteral("photo.png"), HostilePictures::png(8000, 6000));
        runAdd({photo}, [&] {
            // Back from the call with the photo still being scaled: nothing stored or sent yet.
            QVERIFY(context().getCloudEmoticonMap().isEmpty());
            QCOMPARE(m_double.requestsTo(UPLOAD).size(), 0);
            QVERIFY(m_tips.isEmpty());
        });
        const QList<GIFEMOTICON> records = context().getCloudEmoticonMap().values();
        QCOMPARE(records.size(), 1);
        // 600 / 8000 = 0.075, and 6000 x 0.075 = 450.
        QCOMPARE(QImage(records.first().strImagePath).size(), QSize(600, 450));
    }

    // Both files hold the same bytes under different names. The second is refused before the
    // upload, so the counts of uploads and records stay at 1.
    void duplicateByContentIsRefused()
    {
        const QByteArray bytes = pngBytes(30, 30);
        runAdd({picture(QStringLiteral("first.png"), bytes)});
        m_tips.clear();
        runAdd({picture(QStringLiteral("second.png"), bytes)});
        QCOMPARE(m_tips, QStringList{"expressionExist"});
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), 1);
        QCOMPARE(context().getCloudEmoticonMap().size(), 1);
    }

    void failedAddAnswerEndsTheAdd()
    {
        {
            // The inner block frees the lock before runAdd. Held any longer, it would block the
            // upload and add routes and the add could not finish.
            QMutexLocker lock(&m_mutex);
            m_addCode = 5;
        }
        runAdd({picture(QStringLiteral("a.png"), pngBytes(40, 40))});
        QCOMPARE(m_tips, QStringList{"failToAddExpression"});
        {
            QMutexLocker lock(&m_mutex);
            m_addCode = 0;
        }
        m_tips.clear();
        // A second add must work after the failed one: the store may not stay in its busy state.
        // The other size makes it a new picture by content.
        runAdd({picture(QStringLiteral("b.png"), pngBytes(41, 41))});
        QCOMPARE(m_tips, QStringList{"emoAlreadyAdd[1,%2,%3,%4]"});
        QCOMPARE(addRequests(), 2);
    }

    void unloadablePictureIsRefusedAndDeleted()
    {
        runAdd({picture(QStringLiteral("broken.png"), "not a picture")});
        // The tip names the reason (here the untranslated key).
        QCOMPARE(m_tips, QStringList{"cloudImgRefused"});
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), 0);
        // Hidden files are included so that a leftover temporary copy would be noticed as well.
        QCOMPARE(QDir(cloudDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The failure comes at the first step, so no add request follows, and neither a copy in the
    // folder nor a record in the map remains.
    void failedUploadEndsSingleAdd()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_uploadFails = true;
        }
        runAdd({picture(QStringLiteral("u.png"), pngBytes(60, 60))});
        QCOMPARE(m_tips, QStringList{"failToAddExpression"});
        QCOMPARE(addRequests(), 0);
        QCOMPARE(QDir(cloudDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(context().getCloudEmoticonMap().isEmpty());
    }

    // Each row is a different way to have a list written. The first three concern the cloud index,
    // the last one the promotion index.
    void unwritableListKeepsVersions_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("delete") << QStringLiteral("delete");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("cloud list") << QStringLiteral("cloud list");
        QTest::newRow("promotion list") << QStringLiteral("promotion list");
    }

    // A list file the user cannot write (a folder in its place stops root too): the user is
    // told, and no version is kept for a list that was not written.
    void unwritableListKeepsVersions()
    {
        QFETCH(QString, job);
        m_view.shown = true;
        const QString dir = cloudDir();
        const GIFEMOTICON r1 = record(QStringLiteral("r1"), writePicture(dir, 1, QStringLiteral("r1.png")));
        const GIFEMOTICON r2 = record(QStringLiteral("r2"), writePicture(dir, 2, QStringLiteral("r2.png")));
        context().setCloudEmoticons({{"r1", r1}, {"r2", r2}}, {r1.strImagePath, r2.strImagePath});
        // A folder with the name of the index cannot be opened for writing. Both indexes are
        // blocked, so each job meets the obstacle whichever list it writes.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/UserDefine.xml")));
        QVERIFY(QDir().mkpath(m_store->promotionDir() + QStringLiteral("/UserDefine.xml")));

        const bool promotion = job == QLatin1String("promotion list");
        if (job == QLatin1String("delete")) {
            m_double.answerAt(DELETE, 200, "{\"code\":0,\"data\":{\"version\":5}}");
            m_store->requestDeleteCloudEmoticons({QStringLiteral("r1")});
        } else if (job == QLatin1String("move")) {
            m_double.answerAt(MOVE, 200, "{\"code\":0,\"data\":{\"version\":11,\"datalist\":["
                                         "{\"requestId\":\"r2\",\"updateTime\":\"u2\",\"fileName\":\"r2.png\"}]}}");
            m_store->requestMoveCloudEmoticons({QStringLiteral("r2")});
        } else if (promotion) {
            m_double.answerAt(PROMOTION, 200,
                              "{\"code\":0,\"data\":{\"version\":77,\"datalist\":["
                              "{\"requestId\":\"p1\",\"fileName\":\"a.png\"}]}}");
            m_store->requestPromotionEmoticonList(QString());
        } else {
            m_store->saveCloudList({r1, r2}, QStringLiteral("42"));
        }
        // The tip has to be the only one, so a job that also reported something else would fail
        // here.
        QTRY_COMPARE_WITH_TIMEOUT(m_tips, QStringList{"emoListNotSaved"}, 30000);
        waitIdle();

        // The writer keeps the order of its writes: once a later one has landed, any
        // version asked for by the job would have too.
        context().getBasicInfoDBOperateThread()->updateEmoVersion(promotion ? 0 : 1, QStringLiteral("later"));
        // Kind 0 is the cloud version and 1 the promotion version. The marker goes to the version
        // the job does not own, so the job's own version can still be compared with its starting
        // value of 10 or 20.
        QTRY_COMPARE_WITH_TIMEOUT(promotion ? DBCloudImg::getCloudImgVersion() : DBCloudImg::getPromotionImgVersion(),
                                  QStringLiteral("later"), 15000);
        QCOMPARE(promotion ? DBCloudImg::getPromotionImgVersion() : DBCloudImg::getCloudImgVersion(),
                 promotion ? QStringLiteral("20") : QStringLiteral("10"));
        // The folder in place of the index must not have been removed or replaced in the attempt
        // to write.
        QVERIFY(QFileInfo(dir + QStringLiteral("/UserDefine.xml")).isDir());
    }

    // The answers to an add (version 9) and to a move (version 11) cover only some of the
    // pictures, so the stored version stays at 10. Only saveCloudList, which is given the complete
    // list, may raise it to 42.
    void versionsFollowOnlyTheFullList()
    {
        m_view.shown = true;
        runAdd({picture(QStringLiteral("v.png"), pngBytes(50, 50))});
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("10"));

        const QString id = context().getCloudEmoticonMap().firstKey();
        // The answer names a second id the store does not hold. Such an entry is ignored: it is
        // neither reported as moved nor added to the map.
        m_double.answerAt(MOVE, 200, "{\"code\":0,\"data\":{\"version\":11,\"datalist\":[{\"requestId\":\"" + id.toUtf8()
                                         + "\",\"updateTime\":\"u2\",\"fileName\":\"f.png\"},"
                                           "{\"requestId\":\"unknown\",\"updateTime\":\"u3\",\"fileName\":\"g.png\"}]}}");
        QSignalSpy moved(m_store.get(), &CEmoticonManager::signal_moveCloudEmotionFinished);
        m_store->requestMoveCloudEmoticons({id, QStringLiteral("unknown")});
        QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 1, 30000);
        QCOMPARE(moved.at(0).at(0).value<QList<GIFEMOTICON>>().size(), 1);
        // A move takes over the update time of the service for the pictures it knows.
        QCOMPARE(context().getCloudEmoticonMap().value(id).strTime, QStringLiteral("u2"));
        QVERIFY(!context().getCloudEmoticonMap().contains(QStringLiteral("unknown")));
        waitIdle();
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("10"));

        m_store->saveCloudList(context().getCloudEmoticonMap().values(), QStringLiteral("42"));
        waitIdle();
        QTRY_COMPARE_WITH_TIMEOUT(DBCloudImg::getCloudImgVersion(), QStringLiteral("42"), 15000);
    }
};

QTEST_MAIN(TestEmoticonCloud)
#include "tst_emoticoncloud.moc"
