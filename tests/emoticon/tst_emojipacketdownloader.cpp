/*
 * Runs the emoji packet downloader against the loopback picture service and checks what it
 * signals, which object ids it asks for and which files end up on disk. A typical test builds a
 * packet, writes some of its files in advance so that just the chosen ones must be fetched, and
 * marks ids as failing or held. Spies are attached before the download starts, since some results
 * are emitted inside the call itself. The downloader is one shared instance, so a test has to see
 * its jobs out before the next one resets the folders and the service.
 */
#include "EmojiPacketFixtures.h"

#include "emoticon/EmojiPacketDownloader.h"

#include <QSignalSpy>

using namespace EmojiPacketFixtures;

namespace {

using Progress = QPair<qint64, qint64>;

// Takes arguments 1 and 2 of the progress signal as a (done, total) pair, in emission order, so
// one comparison checks the values, their order and their number.
QList<Progress> progressOf(const QSignalSpy& spy)
{
    QList<Progress> steps;
    for (const QList<QVariant>& args : spy)
        steps << Progress(args.at(1).toLongLong(), args.at(2).toLongLong());
    return steps;
}

// The success flag is argument 1 in the packet's finish signal and in the cover's, so both can be
// read here. Comparing the whole list also catches a result that was reported twice.
QList<bool> resultsOf(const QSignalSpy& spy)
{
    QList<bool> results;
    for (const QList<QVariant>& args : spy)
        results << args.at(1).toBool();
    return results;
}

} // namespace

class TestEmojiPacketDownloader : public QObject
{
    Q_OBJECT

    EmojiService m_service;
    // Initialised with the test object, which QTEST_GUILESS_MAIN creates after the application
    // object, so this call already has a QCoreApplication.
    EmojiPacketDownloader* m_downloader = EmojiPacketDownloader::instance();

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }
    void cleanupTestCase() { m_service.stop(); }
    // Runs for each data row too. Rows of one function share the user folder name, but reset()
    // removes the packet folders, so a file from an earlier row can't satisfy a later one.
    void init() { m_service.reset(QString::fromLatin1(QTest::currentTestFunction())); }
    void cleanup() { QVERIFY(m_service.finish()); }

    // Present files are skipped; the picture progress counts them, then the fetched one.
    void presentFilesAreSkipped()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 3);
        QStringList files = packetFiles(p);
        // The last path is the last emoji's picture, p1e2.gif; the other eight files are written,
        // leaving one request to make.
        const QString missing = files.takeLast();
        QVERIFY(writeFiles(files));
        QSignalSpy progress(m_downloader, &EmojiPacketDownloader::signal_downloadPackageProgress);
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().at(0).toString(), QStringLiteral("p1"));
        QCOMPARE(finished.first().at(1).toBool(), true);
        // Two of three pictures are present, giving 1/3 and 2/3. The count reached is then
        // reported once more, and the fetched picture brings 3/3. Cover, background, diagram and
        // thumbnails don't count.
        QCOMPARE(progressOf(progress), (QList<Progress>{{1, 3}, {2, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(m_service.requestedPictures(), QStringList{QStringLiteral("p1e2")});
        QCOMPARE(TestFiles::readFile(missing), pictureOf(QStringLiteral("p1e2")));
    }

    // Nothing to fetch: the result is there before the call returns, and the job is gone
    // from the running ones, so a later abort reaches nothing.
    void allPresentReportsAtOnce()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 2);
        QVERIFY(writeFiles(packetFiles(p)));
        QSignalSpy progress(m_downloader, &EmojiPacketDownloader::signal_downloadPackageProgress);
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);

        // Compared without waiting: a result that needed the event loop would leave the list empty
        // here.
        QCOMPARE(resultsOf(finished), QList<bool>{true});
        QCOMPARE(progressOf(progress), (QList<Progress>{{1, 2}, {2, 2}, {2, 2}}));
        ServiceDouble::settle(2);
        m_downloader->abortDownloadEmotionPackage(QStringLiteral("p1"));
        QCOMPARE(finished.size(), 1);
        QVERIFY(m_service.requestedPictures().isEmpty());
    }

    void packetWithoutEmojis()
    {
        // With no emojis the total is 0, so progress is the single step 0/0, yet cover, background
        // and diagram are still fetched, which makes three requests.
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 0);
        QSignalSpy progress(m_downloader, &EmojiPacketDownloader::signal_downloadPackageProgress);
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);
        m_downloader->downloadEmotionPacket(p, true);
        QTRY_COMPARE_WITH_TIMEOUT(resultsOf(finished), QList<bool>{true}, 20000);
        QCOMPARE(progressOf(progress), (QList<Progress>{{0, 0}}));
        QCOMPARE(m_service.requestedPictures().size(), 3);
    }

    // The picture in flight still lands; the next step sees the abort.
    void abortWhileLastPictureInFlight()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 2);
        QStringList files = packetFiles(p);
        const QString last = files.takeLast();
        QVERIFY(writeFiles(files));
        m_service.hold(QStringLiteral("p1e1"));
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);
        // The abort must come once the request has reached the service. Sent earlier, it might
        // stop the job before it asks, and the file checked at the end might never arrive.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.service().service().heldCount(), 1, 20000);
        // An abort for another packet id comes first; p1's picture is still held at that point.
        m_downloader->abortDownloadEmotionPackage(QStringLiteral("other"));
        m_downloader->abortDownloadEmotionPackage(QStringLiteral("p1"));
        m_service.releasePictures();

        QTRY_COMPARE_WITH_TIMEOUT(resultsOf(finished), QList<bool>{false}, 20000);
        QCOMPARE(TestFiles::readFile(last), pictureOf(QStringLiteral("p1e1")));
    }

    // Two jobs of one packet run side by side; one abort stops both.
    void abortReachesEveryJobOfThePacket()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 1);
        QStringList files = packetFiles(p);
        files.removeLast();
        QVERIFY(writeFiles(files));
        m_service.hold(QStringLiteral("p1e0"));
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);
        m_downloader->downloadEmotionPacket(p, true);
        // At least one, not exactly two: the test leaves open whether both jobs have a request
        // held for the same picture at this moment.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.service().service().heldCount() >= 1, 20000);
        m_downloader->abortDownloadEmotionPackage(QStringLiteral("p1"));
        m_service.releasePictures();

        QTRY_COMPARE_WITH_TIMEOUT(resultsOf(finished), (QList<bool>{false, false}), 20000);
    }

    // Failed parts give the packet one result; answers after it are dropped with the job.
    void failedPartsGiveOneFalse()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 1);
        m_service.fail(QStringLiteral("p1C"));
        m_service.fail(QStringLiteral("p1t0"));
        // Held so that this picture is answered after the packet's result, which has to come from
        // the two failures alone.
        m_service.hold(QStringLiteral("p1e0"));
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);

        QTRY_COMPARE_WITH_TIMEOUT(resultsOf(finished), QList<bool>{false}, 20000);
        // Each failing file is asked for twice (the picture request tries once more).
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requestedPictures().count(QStringLiteral("p1t0")), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requestedPictures().count(QStringLiteral("p1C")), 2, 20000);
        m_service.releasePictures();
        const QStringList files = packetFiles(p);
        // In packetFiles order these are background, diagram and the emoji picture; 0 and 3, the
        // cover and the thumbnail, are the failing ones. The emoji picture is written although the
        // result is already out.
        for (const int arriving : {1, 2, 4})
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(files.at(arriving)), 20000);
        ServiceDouble::settle(2);
        QCOMPARE(finished.size(), 1);
    }

    // Outside names become paths only inside the packet folder; one that names no file fails.
    void outsideNamesStayInside_data()
    {
        // The last column is the file name expected inside the packet folder, empty where the
        // download must fail.
        QTest::addColumn<QString>("emojiName");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("written");
        QTest::newRow("parent") << "../x" << true << "x";
        QTest::newRow("windows parent") << "..\\y" << true << "y";
        QTest::newRow("dot dot") << ".." << false << "";
    }

    void outsideNamesStayInside()
    {
        QFETCH(QString, emojiName);
        QFETCH(bool, result);
        QFETCH(QString, written);
        EmojiPacketDetail p = packet(QStringLiteral("p1"), 1);
        QStringList files = packetFiles(p);
        files.removeLast();
        QVERIFY(writeFiles(files));
        // Changed after the file list was built, so the files written above keep their plain names
        // and just this picture is left to fetch.
        p.emojis[0].emojiName = emojiName;
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);

        m_downloader->downloadEmotionPacket(p, true);

        QTRY_COMPARE_WITH_TIMEOUT(resultsOf(finished), QList<bool>{result}, 20000);
        // canonicalFilePath() resolves the ".." but gives an empty string for a missing path;
        // writeFiles() has already created the packet folder.
        const QString userFolder = QFileInfo(packetFolder(QStringLiteral("p1")) + QStringLiteral("..")).canonicalFilePath();
        // A name such as "../x" used as it stands would put x in this parent folder, so it must
        // hold no files.
        QCOMPARE(QDir(userFolder).entryList(QDir::Files), QStringList());
        if (!written.isEmpty())
            QCOMPARE(TestFiles::readFile(packetFolder(QStringLiteral("p1")) + written), pictureOf(QStringLiteral("p1e0")));
    }

    // A packet id that names no folder fails before anything is fetched.
    void unusablePacketIdFails()
    {
        QSignalSpy finished(m_downloader, &EmojiPacketDownloader::signal_downloadPackageFinish);
        QSignalSpy cover(m_downloader, &EmojiPacketDownloader::signal_downloadPackageCoverFinish);
        m_downloader->downloadEmotionPacket(packet(QStringLiteral(".."), 1), true);
        m_downloader->downloadEmotionPacketCover(packet(QStringLiteral(".."), 1));
        QCOMPARE(resultsOf(finished), QList<bool>{false});
        QCOMPARE(resultsOf(cover), QList<bool>{false});
        // A default-made packet differs from "..": it gives no finish signal at all, so the count
        // below stays at 1.
        m_downloader->downloadEmotionPacket(EmojiPacketDetail(), true);
        m_downloader->downloadEmotionPicture(EmojiDetail());
        ServiceDouble::settle();
        QCOMPARE(finished.size(), 1);
        QVERIFY(m_service.requestedPictures().isEmpty());
    }

    // Part jobs report through their own signal with the file's path.
    void partJobsReportTheirPart()
    {
        const EmojiPacketDetail p = packet(QStringLiteral("p1"), 2);
        const QStringList files = packetFiles(p);
        // Just the background is present, so its job can report within the call, while the cover,
        // the thumbnails and the single picture have to be fetched.
        QVERIFY(writeFiles({files.at(1)}));
        QSignalSpy cover(m_downloader, &EmojiPacketDownloader::signal_downloadPackageCoverFinish);
        QSignalSpy background(m_downloader, &EmojiPacketDownloader::signal_downloadPackageBackgroundFinish);
        QSignalSpy thumbnails(m_downloader, &EmojiPacketDownloader::signal_downloadPackageThumbnailsFinish);
        QSignalSpy single(m_downloader, &EmojiPacketDownloader::signal_downloadSinglePackagePictureFinish);

        // The second, default-made packet must add no signal: one cover result is expected for the
        // list of two.
        m_downloader->downloadEmotionPacketCover(QList<EmojiPacketDetail>{p, EmojiPacketDetail()});
        m_downloader->downloadEmotionPacketBackground(p);
        m_downloader->downloadEmotionPacketThumbnails(p);
        m_downloader->downloadEmotionPicture(p.emojis.at(1));

        QCOMPARE(background.size(), 1);
        QCOMPARE(background.first().at(2).toString(), files.at(1));
        QTRY_COMPARE_WITH_TIMEOUT(cover.size(), 1, 20000);
        QCOMPARE(cover.first(), (QList<QVariant>{QStringLiteral("p1"), true, files.at(0)}));
        QCOMPARE(TestFiles::readFile(files.at(0)), pictureOf(QStringLiteral("p1C")));
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails.size(), 1, 20000);
        QCOMPARE(thumbnails.first().at(1).toBool(), true);
        // With two emojis the list runs cover, background, diagram, t0, e0, t1, e1, so 3 and 5 are
        // the thumbnails and 6 is the second picture. One signal covers both thumbnails.
        QVERIFY(QFileInfo::exists(files.at(3)) && QFileInfo::exists(files.at(5)));
        QTRY_COMPARE_WITH_TIMEOUT(single.size(), 1, 20000);
        QCOMPARE(single.first(), (QList<QVariant>{QStringLiteral("p1"), true, QStringLiteral("p1e1"), files.at(6)}));
    }
};

// Supplies main() with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestEmojiPacketDownloader)
#include "tst_emojipacketdownloader.moc"
