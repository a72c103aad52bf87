/*
 * Tests how favorited files are fetched, by relay and by direct download. For the relay, a test
 * calls the one FavoriteFileManager instance, reads the plugin events it sent and plays the chat
 * manager's answers back through MainSignalSender. For direct downloads, the IM centre's double
 * redirects to a storage server whose body names the requested path, so the content of a file
 * shows where it came from. The last tests call finishDownload alone, on files laid out beforehand
 * by ownDownload. Because the manager is shared, the relay tests cancel or finish their key before
 * they end.
 */
#include "../http/ServiceDouble.h"
#include "FavoriteBench.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CUserConfigCache.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBFavoriteFileLocalInfo.h"
#include "db/DBInstall.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/FavoritePessamr.h"
#include "favorite/FavoriteServicePicDownload.h"
#include "favorite/ShareMediaDownload.h"
#include "favorite/ShareServicePicDownload.h"
#include "http/CResumableFiles.h"

#include "TestFiles.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <unistd.h>

namespace {

// Asked of the IM centre first. A 302 sends the downloader on to m_storage; the failure rows
// answer 500 instead.
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");

// One progress report and what the pages must be told of it.
struct Report
{
    qint64 done;
    qint64 total;
    // Time on the manager's clock when the report comes in, so the rows can place reports any
    // distance apart without waiting.
    qint64 nowMs;
    int percent; // -1: no signal
    QString speed;
};

} // namespace
// Lets the list travel through addColumn and QFETCH. It stands after the unnamed namespace because
// the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(QList<Report>)

// The favorite-file relay to the chat manager, and the picture and media downloads of the
// favorites views against the object storage (IM centre on https, storage on plain http).
class TestFavoriteFiles : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    CUserConfigCache m_user;
    FavoriteBench m_bench;
    // What the manager's clock shows, in milliseconds; progress() moves it by hand.
    qint64 m_now = 0;

    // Ends in a slash, so a file name can be appended directly.
    QString pictureFolder() const { return m_user.m_strUserDataDir + QStringLiteral("/picFavorite/"); }

    static QList<ReceivedEvent> sentToChatManager(int code)
    {
        return FavoriteBench::received(PLUGIN_ID_BRELIN, code);
    }

private slots:
    void initTestCase()
    {
        DBInstall();
        // The body repeats the path, so a file starting with "object at " can only hold the
        // storage's answer and not the centre's.
        m_storage.setFallback([](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = "object at " + request.path;
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        m_user.m_strUserDirName = QStringLiteral("u100");
        m_user.m_strUserDataDir = m_double.home().filePath(QStringLiteral("files/u100"));
        m_double.context().setUserConfigCache(&m_user);
        // The database lies under the same files folder and user name as m_user's data folder.
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u100"), m_double.home().filePath(QStringLiteral("files")), true));
        QVERIFY(m_bench.load({QStringLiteral("Brelin")}));
        // Speeds then depend only on the times in the test table and not on how fast the machine
        // is.
        FavoriteFileManager::instance()->setClock([this] { return m_now; });
    }

    void cleanupTestCase()
    {
        // The databases lie in the double's home folder, so they are closed before the double
        // stops.
        closeAllDatabases();
        m_double.context().setUserConfigCache(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        // Restores the good case after the reset, so a test only has to set an answer when it
        // wants a failure.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        FavoriteBench::clear();
    }

    void cleanup() { QVERIFY(m_double.finish()); }

    // ---- relay ----

    void startTwiceSendsOnce()
    {
        FavoriteFileManager* files = FavoriteFileManager::instance();
        // Both calls use k1. The second comes while the first is still under way and is dropped,
        // together with its other size.
        files->startDownload(QStringLiteral("k1"), QStringLiteral("a.txt"), QStringLiteral("f1"),
                             QStringLiteral("/tmp/a.txt"), QStringLiteral("12x"), QStringLiteral("alice"));
        files->startDownload(QStringLiteral("k1"), QStringLiteral("a.txt"), QStringLiteral("f1"),
                             QStringLiteral("/tmp/a.txt"), QStringLiteral("99"), QStringLiteral("alice"));
        const QList<ReceivedEvent> sent = sentToChatManager(MainEventProcess::EVT_BRELIN_FILE);
        QCOMPARE(sent.size(), 1);
        QDataStream in(sent.first().payload);
        // The sender comes first in the payload although startDownload takes it last. The stream
        // has no field names, so the reading order must match the writing order exactly.
        QString sender, key, name, id, path;
        qint64 size = -1;
        in >> sender >> key >> name >> id >> path >> size;
        QCOMPARE(QStringList({sender, key, name, id, path}),
                 QStringList({"alice", "k1", "a.txt", "f1", "/tmp/a.txt"}));
        // "12x" is not read as 12: a size text that is not a number as a whole is sent as 0.
        QCOMPARE(size, qint64(0)); // not a number
        QVERIFY(files->isDownloading(QStringLiteral("k1")));
        QCOMPARE(files->getDownloadInfo(QStringLiteral("k1")).sender, QStringLiteral("alice"));

        files->cancelDownload(QStringLiteral("k1"));
        // The second cancel finds no k1 any more and sends nothing, hence one event below.
        files->cancelDownload(QStringLiteral("k1"));
        QCOMPARE(sentToChatManager(MainEventProcess::EVT_CANCEL_FAVORITE_FILE_DOWNLOAD).size(), 1);
        QVERIFY(!files->isDownloading(QStringLiteral("k1")));
        // Asking for an unknown key gives an empty record.
        QCOMPARE(files->getDownloadInfo(QStringLiteral("k1")).fileId, QString());
    }

    // Percent is cut down to a whole number and the speed covers the time since the last sample.
    // In the first row 2148 of 4096 is 52.4 and becomes 52, and 2148 - 100 = 2048 bytes in 1001 ms
    // are shown as 2.0KB/S.
    void progress_data()
    {
        QTest::addColumn<QList<Report>>("reports");
        // The first sample is taken against time 0, so its speed is 0.
        QTest::newRow("first, then a second later")
            << QList<Report>{{100, 1000, 5000, 10, "0B/S"}, {2148, 4096, 6001, 52, "2.0KB/S"}};
        // Only 400 ms lie between the reports. The percent still moves to 90, but the speed text
        // is kept until a full second has passed.
        QTest::newRow("within a second the speed repeats")
            << QList<Report>{{100, 1000, 5000, 10, "0B/S"}, {900, 1000, 5400, 90, "0B/S"}};
        QTest::newRow("done equals total") << QList<Report>{{1000, 1000, 5000, 100, "0B/S"}};
        // 1500 of 1000 would be 150 percent; the pages are told 100.
        QTest::newRow("done above total") << QList<Report>{{1500, 1000, 5000, 100, "0B/S"}};
        // 500 after 600 gives no signal, although two seconds have passed.
        QTest::newRow("backwards is dropped")
            << QList<Report>{{600, 1000, 5000, 60, "0B/S"}, {500, 1000, 7000, -1, QString()}};
        // A total of zero or below cannot give a percent. Such a report leaves no trace, so the
        // third one still counts as the first sample.
        QTest::newRow("no total changes nothing")
            << QList<Report>{{0, 0, 5000, -1, QString()}, {10, -5, 5000, -1, QString()},
                             {100, 1000, 5000, 10, "0B/S"}};
        // A qint64 ends near 9.22e18, so multiplying the count by 100 first would overflow. The
        // true value is 98.9 percent, cut to 98.
        QTest::newRow("huge counts") << QList<Report>{{Q_INT64_C(9000000000000000000), Q_INT64_C(9100000000000000000),
                                                        5000, 98, "0B/S"}};
    }

    void progress()
    {
        QFETCH(QList<Report>, reports);
        FavoriteFileManager* files = FavoriteFileManager::instance();
        files->startDownload(QStringLiteral("p1"), QStringLiteral("b.bin"), QStringLiteral("p1"),
                             QStringLiteral("/tmp/b.bin"), QStringLiteral("1000"), QStringLiteral("bob"));
        QSignalSpy spy(files, &FavoritePessamr::signal_favoriteFileDownloadProgress);
        for (const Report& report : reports) {
            spy.clear();
            // Set before the report is sent, since the manager reads the clock while handling it.
            m_now = report.nowMs;
            // Takes the chat manager's part: progress reaches the favorites through this sender.
            MainSignalSender::getInstance()->send_favoriteFileDownloadProgress(QStringLiteral("p1"), report.done,
                                                                               report.total);
            if (report.percent < 0) {
                QCOMPARE(spy.size(), 0);
                continue;
            }
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.first().value(1).toInt(), report.percent);
            QCOMPARE(spy.first().value(2).toString(), report.speed);
            // The stored record must agree with the signal, so a page that asks later sees the
            // same percent.
            QCOMPARE(files->getDownloadInfo(QStringLiteral("p1")).percent, report.percent);
        }
        // Another key's report is no business of this download.
        spy.clear();
        MainSignalSender::getInstance()->send_favoriteFileDownloadProgress(QStringLiteral("other"), 5, 10);
        QCOMPARE(spy.size(), 0);
        // The next row starts p1 again. Without the cancel that start would be dropped and the old
        // percent and speed would carry over.
        files->cancelDownload(QStringLiteral("p1"));
    }

    void finishStoresOnlySuccess_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }

    void finishStoresOnlySuccess()
    {
        QFETCH(bool, ok);
        FavoriteFileManager* files = FavoriteFileManager::instance();
        // A path left from an earlier run would make the failure row look as if it had stored one.
        DBFavoriteFileLocalInfo::deleteFilePath(QStringLiteral("d1"));
        files->startDownload(QStringLiteral("d1"), QStringLiteral("c.doc"), QStringLiteral("d1"),
                             QStringLiteral("/tmp/c.doc"), QStringLiteral("3"), QStringLiteral("carol"));
        QSignalSpy spy(files, &FavoritePessamr::signal_favoriteFileDownloadFinished);
        // The finish is reported twice on purpose. The first report takes d1 off the list, so the
        // second finds nothing and one signal is sent in all.
        MainSignalSender::getInstance()->send_favoriteFileDownloadFinished(QStringLiteral("d1"), ok,
                                                                           QStringLiteral("E7"));
        MainSignalSender::getInstance()->send_favoriteFileDownloadFinished(QStringLiteral("d1"), ok,
                                                                           QStringLiteral("E7"));
        QCOMPARE(spy.size(), 1);
        // The error text is passed on as it came, in the success row too.
        QCOMPARE(spy.first(), QVariantList({QStringLiteral("d1"), ok, QStringLiteral("E7")}));
        // The path is remembered only after a success, so a failed download cannot later be opened
        // as a local file.
        QCOMPARE(DBFavoriteFileLocalInfo::getFilePath(QStringLiteral("d1")),
                 ok ? QStringLiteral("/tmp/c.doc") : QString());
        QVERIFY(!files->isDownloading(QStringLiteral("d1")));
        // Holds in the failure row as well: deleting a path that was never stored also counts as
        // done.
        QVERIFY(FavoriteFileManager::deleteFilePath(QStringLiteral("d1")));
    }

    // ---- downloads ----

    void servicePicture_data()
    {
        QTest::addColumn<QString>("objectId");
        QTest::addColumn<int>("status"); // of the IM centre's first answer; 302 leads to the storage
        QTest::addColumn<QString>("fileName"); // empty: no file, failure reported
        // An id without a dot gets .png added; one with a dot is taken as the file name unchanged.
        QTest::newRow("no dot") << "pic1" << 302 << "pic1.png";
        QTest::newRow("dot") << "pic2.jpg" << 302 << "pic2.jpg";
        QTest::newRow("server fails") << "pic3" << 500 << QString();
        // Any id with a slash is refused, whether it climbs up a folder or not. The status column
        // plays no part in these two rows, since the centre is not asked.
        QTest::newRow("folder part refused") << "../x" << 302 << QString();
        QTest::newRow("dotted folder refused") << "a.b/c" << 302 << QString();
    }

    void servicePicture()
    {
        QFETCH(QString, objectId);
        QFETCH(int, status);
        QFETCH(QString, fileName);
        if (status != 302)
            m_double.answerAt(kDownload, status, QByteArray("{}"));
        // Not deleted by the test: the downloader deletes itself when it has ended, and the test
        // waits for exactly that.
        auto* download = new FavoriteServicePicDownload;
        // Called before the signal is connected. One report must still arrive, so even a refused
        // id is reported later from the event loop and not within this call.
        download->downloadServicePicture(77, objectId);
        // The signal's text arguments are references, which a spy cannot keep.
        QVariantList report;
        int reports = 0;
        connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
                [&](bool ok, qint64 code, QString& id, QString& path) {
                    report = {ok, code, id, path};
                    ++reports;
                });
        // Becomes null when the downloader is deleted, which tells the end of success and failure
        // alike.
        QPointer<FavoriteServicePicDownload> alive(download);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
        // Checked after the deletion, so a second report could no longer come.
        QCOMPARE(reports, 1);
        const QString expected = fileName.isEmpty() ? QString() : pictureFolder() + fileName;
        // The number 77 is the caller's own and comes back unchanged. A failure carries an empty
        // path.
        QCOMPARE(report, QVariantList({!fileName.isEmpty(), qint64(77), objectId, expected}));
        if (!expected.isEmpty())
            QVERIFY(QFile::exists(expected));
        // The refusal has to come before the request and not only before the file is written.
        if (objectId.contains(QLatin1Char('/')))
            QVERIFY(m_double.requestsTo(kDownload).isEmpty());
    }

    // The moments downloader tells only of successes.
    void sharePictureSignalsOnlySuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 302;
        QTest::newRow("failure") << 500;
    }

    void sharePictureSignalsOnlySuccess()
    {
        QFETCH(int, status);
        if (status != 302)
            m_double.answerAt(kDownload, status, QByteArray("{}"));
        auto* download = new ShareServicePicDownload;
        QSignalSpy spy(download, &ShareServicePicDownload::signal_downloadServicePhotoSucess);
        // A failure sends no signal, so the downloader's own deletion is the only sign that it has
        // ended.
        QPointer<ShareServicePicDownload> alive(download);
        // The first text leaves no trace in the result; the file is named after the second,
        // share1, with .png added.
        download->downloadServicePicture(QStringLiteral("ignored"), QStringLiteral("share1"));
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
        // Zero signals can be trusted only because the downloader is already gone at this point.
        QCOMPARE(spy.size(), status == 302 ? 1 : 0);
        if (status == 302)
            QCOMPARE(spy.first().value(0).toString(), pictureFolder() + QStringLiteral("share1.png"));
    }

    // Pictures come through a file of their own; videos and chat files (resumable) through
    // a temporary file that the finish moves in place, never a user's file at its name.
    void media_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<MediaFileType>("type");
        QTest::addColumn<bool>("userFiles");   // the user's own ".tmp" and ".tmp.cfg" beside the target
        QTest::newRow("picture") << 302 << MEDIA_FILE_PICTURE << false;
        QTest::newRow("picture failure") << 500 << MEDIA_FILE_PICTURE << false;
        QTest::newRow("video") << 302 << MEDIA_FILE_VIDEO << false;
        // The user's files lie at the very names formed by adding .tmp and .tmp.cfg to the target,
        // so the download has to use other names for its own.
        QTest::newRow("video, user's .tmp and .tmp.cfg") << 302 << MEDIA_FILE_VIDEO << true;
        QTest::newRow("chat file, user's .tmp and .tmp.cfg") << 302 << MEDIA_FILE_CHAT << true;
        QTest::newRow("video failure, user's .tmp and .tmp.cfg") << 500 << MEDIA_FILE_VIDEO << true;
    }

    void media()
    {
        QFETCH(int, status);
        QFETCH(MediaFileType, type);
        QFETCH(bool, userFiles);
        if (status != 302)
            m_double.answerAt(kDownload, status, QByteArray("{}"));
        // rowFolder() empties the folder each time it is called, so it is called once and the
        // other names are built from its result.
        const QString target = rowFolder() + QStringLiteral("/m1.jpg");
        const QString tmp = target + QStringLiteral(".tmp");
        const QString cfg = tmp + QStringLiteral(".cfg");
        if (userFiles)
            QVERIFY(TestFiles::writeFile(tmp, "user's draft") && TestFiles::writeFile(cfg, "[user]\nkey=1\n"));
        auto* download = new ShareMediaDownload;
        QSignalSpy spy(download, &ShareMediaDownload::singal_downloadFinished);
        download->downloadFile(QStringLiteral("s1"), QStringLiteral("q1"), type, target, QStringLiteral("obj-m1"));
        // wait() only notices a signal sent after it begins, so the test also relies on
        // downloadFile not reporting before it returns.
        QVERIFY(spy.wait(20000));
        const QVariantList report = spy.first();
        // The fields are read by position: result, the two ids of the caller, type, target and
        // object id. All but the first are the same for a success and a failure.
        QCOMPARE(report.value(0).toBool(), status == 302);
        QCOMPARE(report.value(1).toString(), QStringLiteral("s1"));
        QCOMPARE(report.value(2).toString(), QStringLiteral("q1"));
        QCOMPARE(report.value(3).value<MediaFileType>(), type);
        QCOMPARE(report.value(4).toString(), target);
        QCOMPARE(report.value(5).toString(), QStringLiteral("obj-m1"));
        // A failed download must not leave an empty or half-written file at the target.
        QCOMPARE(QFile::exists(target), status == 302);
        if (status == 302)
            QVERIFY(TestFiles::readFile(target).startsWith("object at "));
        if (userFiles) {
            QCOMPARE(TestFiles::readFile(tmp), QByteArray("user's draft"));
            QCOMPARE(TestFiles::readFile(cfg), QByteArray("[user]\nkey=1\n"));
        } else {
            // Without files of the user's, neither name may be left over, after a failure as well.
            QVERIFY(!QFile::exists(tmp) && !QFile::exists(cfg));
        }
        // A whole download leaves nothing of its own beside the target.
        if (status == 302)
            QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                     userFiles ? 3 : 1);
        // Shows that the file was really asked for at the IM centre and was not found ready in
        // some other way.
        const QList<LoopbackRequest> asked = m_double.requestsTo(kDownload);
        QVERIFY(!asked.isEmpty());
    }

    // A picture whose name ends in ".tmp" (names come from favorited messages and moments)
    // is shown from the file that was downloaded, never from the name without ".tmp".
    void pictureNamedTmp_data()
    {
        QTest::addColumn<bool>("userStem");   // the user's own "x" beside "x.tmp"
        QTest::newRow("alone") << false;
        QTest::newRow("beside the user's x") << true;
    }

    // Takes x.tmp as the target of a picture. Cutting ".tmp" from the reported name would point at
    // x, which is missing in one row and is the user's own file in the other.
    void pictureNamedTmp()
    {
        QFETCH(bool, userStem);
        const QString stem = rowFolder() + QStringLiteral("/x");
        const QString target = stem + QStringLiteral(".tmp");
        if (userStem)
            QVERIFY(TestFiles::writeFile(stem, "user's x"));
        auto* download = new ShareMediaDownload;
        QSignalSpy spy(download, &ShareMediaDownload::singal_downloadFinished);
        download->downloadFile(QStringLiteral("s1"), QStringLiteral("q1"), MEDIA_FILE_PICTURE, target,
                               QStringLiteral("obj-x"));
        QVERIFY(spy.wait(20000));
        QCOMPARE(spy.first().value(0).toBool(), true);
        QCOMPARE(spy.first().value(4).toString(), target);
        QVERIFY(TestFiles::readFile(target).startsWith("object at "));
        // In the first row nothing may have been created at x; in the second the user's file must
        // still be there.
        QCOMPARE(QFile::exists(stem), userStem);
        if (userStem)
            QCOMPARE(TestFiles::readFile(stem), QByteArray("user's x"));
    }

    // Finishing moves only a download the program made and got whole, and its sidecar
    // with it; a file of the user's at those names stays as it is.
    void finishingRule_data()
    {
        // The target starts with "old" and the temporary holds "new", so the expected bytes tell
        // whether a move took place. In the placed rows the target itself already holds "new" and
        // there is no temporary.
        QTest::addColumn<QString>("name");        // of the target
        QTest::addColumn<QString>("temporary");   // own, own unfinished, user's, none or placed
        QTest::addColumn<bool>("userStem");       // the user's file at the name without ".tmp"
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("own temporary moved") << "f.bin" << "own" << false << QByteArray("new");
        // The temporary is the program's own but was never marked complete, so it stays where it
        // is and the target keeps its bytes.
        QTest::newRow("own temporary unfinished") << "f.bin" << "own unfinished" << false << QByteArray("old");
        // These files have the right names but are not on record as the program's; the name alone
        // does not allow a move.
        QTest::newRow("user's .tmp and .tmp.cfg") << "f.bin" << "user's" << false << QByteArray("old");
        QTest::newRow("temporary gone, target kept") << "f.bin" << "none" << false << QByteArray("old");
        // A target's name may end in ".tmp" itself: nothing is cut from what is reported.
        QTest::newRow("own temporary of x.tmp moved") << "x.tmp" << "own" << true << QByteArray("new");
        QTest::newRow("x.tmp placed by its download") << "x.tmp" << "placed" << false << QByteArray("new");
        QTest::newRow("x.tmp placed beside the user's x") << "x.tmp" << "placed" << true << QByteArray("new");
    }

    void finishingRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, temporary);
        QFETCH(bool, userStem);
        QFETCH(QByteArray, expected);
        const QString target = rowFolder() + QLatin1Char('/') + name;
        const QString tmp = target + QStringLiteral(".tmp");
        const QString cfg = tmp + QStringLiteral(".cfg");
        // For x.tmp this is x. For f.bin nothing matches and it equals the target, which does no
        // harm because only x.tmp rows set userStem.
        const QString stem = QString(target).remove(QRegularExpression(QStringLiteral("\\.tmp$")));
        if (userStem)
            QVERIFY(TestFiles::writeFile(stem, "user's x"));
        QVERIFY(TestFiles::writeFile(target, temporary == QLatin1String("placed") ? "new" : "old"));
        // Covers both "own" and "own unfinished"; only the first is marked complete.
        if (temporary.startsWith(QLatin1String("own")))
            QVERIFY(ownDownload(target, "new", temporary == QLatin1String("own")));
        if (temporary == QLatin1String("user's"))
            QVERIFY(TestFiles::writeFile(tmp, "new") && TestFiles::writeFile(cfg, "[file]"));
        // The target's name comes back in all these rows, also when nothing was moved, so the
        // result does not tell whether a move took place. The bytes below do.
        QCOMPARE(FavoriteDownloadFiles::finishDownload(target), target);
        QCOMPARE(TestFiles::readFile(target), expected);
        if (userStem)
            QCOMPARE(TestFiles::readFile(stem), QByteArray("user's x"));
        if (temporary == QLatin1String("user's")) {
            QCOMPARE(TestFiles::readFile(tmp), QByteArray("new"));
            QCOMPARE(TestFiles::readFile(cfg), QByteArray("[file]"));
        } else {
            // A move takes the temporary and its sidecar away together, while an unfinished
            // download keeps both. In the other rows they never existed.
            QCOMPARE(QFile::exists(tmp), temporary == QLatin1String("own unfinished"));
            QCOMPARE(QFile::exists(cfg), temporary == QLatin1String("own unfinished"));
        }
    }

    // A download's own temporary file that something took the place of, or a target that
    // became a link, is never moved into place: the outside file and the file at the
    // target stay as they were, and the caller is told.
    void finishingRefusesPlantedFiles_data()
    {
        // Each row spoils a download that would otherwise be moved: it was the program's own and
        // marked complete.
        QTest::addColumn<QString>("plant");
        QTest::newRow("link at .tmp") << "tmp link";
        QTest::newRow("hard link at .tmp") << "tmp hard link";
        QTest::newRow("user's file at .tmp") << "tmp file";
        QTest::newRow("link at the target") << "target link";
    }

    void finishingRefusesPlantedFiles()
    {
        QFETCH(QString, plant);
        const QString folder = rowFolder();
        const QString target = folder + QStringLiteral("/f.bin");
        const QString tmp = target + QStringLiteral(".tmp");
        const QString victim = folder + QStringLiteral("/outside.txt");
        QVERIFY(TestFiles::writeFile(victim, "secret"));
        // Made first, while the names are still free, so that the temporary is on record before
        // something else takes its place.
        QVERIFY(ownDownload(target, "new", true));
        if (plant == QLatin1String("target link")) {
            // No file was written at the target in this row, so the name is free for the link. The
            // temporary stays as it was.
            QVERIFY(QFile::link(victim, target));
        } else {
            QVERIFY(TestFiles::writeFile(target, "old"));
            // The name stays on record but the file behind it changes, so a check by name alone
            // would accept what is put there next.
            QVERIFY(QFile::remove(tmp));
            // QFile::link makes a symbolic link on Unix. A hard link needs the system's link(),
            // which takes the names as encoded bytes.
            if (plant == QLatin1String("tmp link"))
                QVERIFY(QFile::link(victim, tmp));
            else if (plant == QLatin1String("tmp hard link"))
                QVERIFY(::link(QFile::encodeName(victim).constData(), QFile::encodeName(tmp).constData()) == 0);
            else
                QVERIFY(TestFiles::writeFile(tmp, "user's"));
        }

        // An empty name is the refusal. It differs from finishingRule, where the target's name
        // comes back even if nothing had to be moved.
        QCOMPARE(FavoriteDownloadFiles::finishDownload(target), QString());

        // Following a link or writing through it would have changed or moved this file.
        QCOMPARE(TestFiles::readFile(victim), QByteArray("secret"));
        if (plant == QLatin1String("target link")) {
            // The link is neither replaced nor followed, and the finished bytes remain in the
            // temporary file.
            QVERIFY(QFileInfo(target).isSymLink());
            QCOMPARE(TestFiles::readFile(tmp), QByteArray("new"));
        } else {
            // Moving the planted link would have turned the target into a link to the outside
            // file.
            QVERIFY(!QFileInfo(target).isSymLink());
            QCOMPARE(TestFiles::readFile(target), QByteArray("old"));
        }
        if (plant == QLatin1String("tmp file"))
            QCOMPARE(TestFiles::readFile(tmp), QByteArray("user's"));
    }

private:
    // Gives each row a folder of its own, named after test and row with other characters replaced:
    // the row "user's .tmp" of finishingRule would give finishingRule-user_s__tmp. The folder is
    // emptied on each call, so calling it again within a test would remove the files already laid
    // out.
    QString rowFolder() const
    {
        QString tag = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                      + QString::fromLatin1(QTest::currentDataTag());
        tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_"));
        const QString folder = m_double.home().filePath(QStringLiteral("finish/") + tag);
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) ? folder : QString();
    }

    // What a chat-file download of target leaves for its caller: its temporary file holding
    // bytes and its sidecar, on record as the program's own (and as whole when complete).
    static bool ownDownload(const QString& target, const QByteArray& bytes, bool complete)
    {
        CTransferFile data;
        CResumableFiles files;
        // open() gives an empty text when it succeeds, while the others return true. The chain
        // stops at the first step that fails.
        if (!files.open(target, false, 0, 0, &data).isEmpty() || !files.writeSidecar("[FileInfo]\n")
            || !data.write(bytes) || !data.close())
            return false;
        // The sidecar is closed only after the data has been written and its file closed.
        files.closeSidecar(data);
        // An incomplete download ends here with success but without the mark, which is what makes
        // the "own unfinished" row. markComplete() also reports success as an empty text.
        return !complete || files.markComplete().isEmpty();
    }
};

// Supplies main() with an application object, whose event loop the waits above need for their
// network answers and timers.
QTEST_MAIN(TestFavoriteFiles)
#include "tst_favoritefiles.moc"
