#include "../http/ServiceDouble.h"
#include "HostileHeads.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "VoteFixture.h"

#include "common/PictureCache.h"
#include "constants/OutsideBounds.h"
#include "ctrls/PictureLabelBinder.h"
#include "http/ViewDownloads.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VoteOptionPicture.h"
#include "vote/VotePicItemWidget.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>

#include <memory>
#include <vector>

// Option pictures: the cached thumbnail's name, its download from the object storage
// (IM centre on https, storage on plain http) and the crop to the tile size.
class TestVoteOptionPicture : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    QMutex m_mutex;
    QByteArray m_object;
    // The storage holds every answer back until released (a storage that stalls).
    bool m_stall = false;

    void serve(const QByteArray& picture)
    {
        QMutexLocker lock(&m_mutex);
        m_object = picture;
    }

    // 300 x 150: green outer quarters, red and blue halves of the middle.
    static QByteArray bands(const char* format)
    {
        QImage image(300, 150, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 300, 150, Qt::green);
        painter.fillRect(75, 0, 75, 150, Qt::red);
        painter.fillRect(150, 0, 75, 150, Qt::blue);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    static QString pictureStyle(VotePicItemWidget& tile)
    {
        return tile.findChild<QWidget*>(QStringLiteral("widget"))->styleSheet();
    }

    // The file the label shows (decoded by the picture cache).
    static QString shownFile(QWidget& widget, const char* label)
    {
        return PictureLabelBinder::of(widget.findChild<QLabel*>(QLatin1String(label)))->path();
    }

public:
    // The storage's fallback reads the mutex and the object, declared after the server.
    ~TestVoteOptionPicture() override { m_storage.stop(); }

private slots:
    void initTestCase()
    {
        m_storage.setFallback([this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            reply.contentType = "application/octet-stream";
            reply.body = m_object;
            reply.hold = m_stall;
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        VoteFixture::setUserDataDir(m_double.home().filePath(QStringLiteral("files/u100")));
    }
    void cleanupTestCase() { m_double.stop(); }
    void init()
    {
        m_double.reset();
        m_double.answerAt(VoteFixture::DOWNLOAD, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?salAccessKeyId=k1&sig=s"}});
    }
    void cleanup() { QVERIFY(m_double.finish()); }

    void names_data()
    {
        QTest::addColumn<QString>("objectId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gif");
        QTest::newRow("no dot") << "a1b2" << "a1b2.jpg.256x256_100.jpg" << false;
        QTest::newRow("png") << "a1b2.png" << "a1b2.png.256x256_100.png" << false;
        QTest::newRow("two dots, gif") << "x.y.gif" << "x.y.gif.256x256_100.gif" << true;
        QTest::newRow("mixed-case gif") << "x.Gif" << "x.Gif.256x256_100.Gif" << true;
    }

    void names()
    {
        QFETCH(QString, objectId);
        QFETCH(QString, name);
        QFETCH(bool, gif);
        QCOMPARE(VoteOptionPicture::thumbnailName(objectId), name);
        const QString path = VoteOptionPicture::cachePath(objectId);
        QCOMPARE(path, m_double.home().filePath(QStringLiteral("files/u100/votePic/")) + name);
        QCOMPARE(VoteOptionPicture::isGif(path), gif);
    }

    // A fresh download lands in the cache, cropped to 142 x 142 around the centre (unless a
    // GIF), and the tile shows it in the cached-file style. A name ending in ".tmp" is the
    // picture's own: it keeps it, and the cached file named without it stays.
    void downloadsAndCrops_data()
    {
        QTest::addColumn<QString>("objectId");
        QTest::addColumn<bool>("cropped");
        QTest::newRow("png") << "pic1.png" << true;
        QTest::newRow("no suffix") << "pic2" << true;
        QTest::newRow("gif, any case") << "pic3.Gif" << false;
        QTest::newRow("a name ending in .tmp") << "pic4.tmp" << true;
    }

    void downloadsAndCrops()
    {
        QFETCH(QString, objectId);
        QFETCH(bool, cropped);
        // Qt writes no GIF: the bytes are a PNG under a GIF name.
        serve(bands("PNG"));
        const QString path = VoteOptionPicture::cachePath(objectId);
        const QString other = path.endsWith(QLatin1String(".tmp")) ? path.chopped(4) : QString();
        if (!other.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(TestFiles::writeFile(other, "another cached file"));
        }
        VotePicItemWidget tile;
        tile.setOptionInfo(VoteFixture::option(QStringLiteral("o1"), QString(), 0, QStringLiteral("0"), objectId),
                           false, true, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shownFile(tile, "pictureLabel") == path, 20000);
        if (!other.isEmpty())
            QCOMPARE(TestFiles::readFile(other), QByteArray("another cached file"));
        QVERIFY(!pictureStyle(tile).contains(path));
        const LoopbackRequest first = m_double.requestsTo(VoteFixture::DOWNLOAD).value(0);
        QCOMPARE(first.params.value(QStringLiteral("isThumbnail")), QStringLiteral("true"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        // The crop runs on a worker.
        QVERIFY(HostileHeads::settle());
        const QImage image(path);
        if (!cropped) {
            QCOMPARE(image.size(), QSize(300, 150));
            return;
        }
        // 300 x 150 scaled to 284 x 142 and cut at x 71: the green quarters are gone.
        QCOMPARE(image.size(), QSize(142, 142));
        QVERIFY(QColor(image.pixel(3, 70)).red() > 200 && QColor(image.pixel(3, 70)).green() < 60);
        QVERIFY(QColor(image.pixel(138, 70)).blue() > 200 && QColor(image.pixel(138, 70)).green() < 60);
    }

    // The tile's first picture is already the crop, though the crop is saved over the
    // download only later, on a worker.
    void firstShowIsTheCrop()
    {
        serve(bands("PNG"));
        VotePicItemWidget tile;
        QLabel* label = tile.findChild<QLabel*>(QStringLiteral("pictureLabel"));
        QVERIFY(label);
        QImage first;
        // Queued: after the label's own handler has put the ready picture on it.
        QObject watch;
        connect(PictureCache::instance(), &PictureCache::pictureReady, &watch, [&]() {
            const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
            if (first.isNull() && !shown.isNull())
                first = shown;
        }, Qt::QueuedConnection);
        tile.setOptionInfo(VoteFixture::option(QStringLiteral("o1"), QString(), 0, QStringLiteral("0"), QStringLiteral("first.png")),
                           false, true, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!first.isNull(), TestWait::bound(2000));
        QVERIFY(HostileHeads::settle());
        QCOMPARE(first.size(), label->size() * label->devicePixelRatioF());
        // The middle of the bands: red on the left edge, blue on the right, no green.
        const int middle = first.height() / 2;
        QVERIFY2(QColor(first.pixel(2, middle)).red() > 200 && QColor(first.pixel(2, middle)).green() < 60,
                 qPrintable(QColor(first.pixel(2, middle)).name()));
        QVERIFY2(QColor(first.pixel(first.width() - 3, middle)).blue() > 200
                     && QColor(first.pixel(first.width() - 3, middle)).green() < 60,
                 qPrintable(QColor(first.pixel(first.width() - 3, middle)).name()));
    }

    // Picture tiles fetch through their view's downloads: a picture that every tile of a card
    // shows is fetched once and shown by all of them.
    void onePictureForManyTilesIsFetchedOnce()
    {
        serve(bands("PNG"));
        VoteInfoData vote = VoteFixture::vote();
        vote.voteSubType = 1;
        vote.options.clear();
        for (int i = 0; i < VoteItemListWidget::kOptionsPerPage; ++i)
            vote.options << VoteFixture::option(QStringLiteral("o%1").arg(i), QString(), 0, QStringLiteral("0"),
                                                QStringLiteral("same.png"));
        VoteItemListWidget list;
        list.initOptionList(vote, true, false);
        const QString path = VoteOptionPicture::cachePath(QStringLiteral("same.png"));
        const auto shown = [&list, &path] {
            int count = 0;
            for (VotePicItemWidget* tile : list.findChildren<VotePicItemWidget*>())
                count += shownFile(*tile, "pictureLabel") == path ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), VoteItemListWidget::kOptionsPerPage, TestWait::bound(20000));
        QCOMPARE(m_double.requestsTo(VoteFixture::DOWNLOAD).size(), 1);
        QVERIFY(VoteOptionPicture::downloadsOf(&list)->mostRunning() <= OutsideBounds::kViewDownloadsAtOnce);
        QVERIFY(HostileHeads::settle());
    }

    // Twenty picture cards of a full page each against a storage that stalls: each card holds
    // no more downloads than its set's bound, the rest wait, and the process's open files stay
    // within what those downloads hold. Then the stalled answers are let go and the cards end.
    void pictureCardsAgainstAStallingStorage()
    {
        constexpr int kCards = 20;
        const int perPage = VoteItemListWidget::kOptionsPerPage;
        const int atOnce = OutsideBounds::kViewDownloadsAtOnce;
        const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size(); };
        const int filesBefore = openFiles();
        serve(bands("PNG"));
        {
            QMutexLocker lock(&m_mutex);
            m_stall = true;
        }
        const auto stopStalling = [this] {
            {
                QMutexLocker lock(&m_mutex);
                m_stall = false;
            }
            m_storage.releaseHeld();
        };
        const auto release = qScopeGuard(stopStalling);
        std::vector<std::unique_ptr<VoteItemListWidget>> cards;
        for (int card = 0; card < kCards; ++card) {
            VoteInfoData vote = VoteFixture::vote();
            vote.voteSubType = 1;
            vote.options.clear();
            for (int i = 0; i < perPage; ++i)
                vote.options << VoteFixture::option(QStringLiteral("o%1").arg(i), QString(), 0, QStringLiteral("0"),
                                                    QStringLiteral("stall%1x%2.png").arg(card).arg(i));
            cards.push_back(std::make_unique<VoteItemListWidget>());
            cards.back()->initOptionList(vote, true, false);
        }
        const auto running = [&cards] {
            int count = 0;
            for (const auto& card : cards)
                count += VoteOptionPicture::downloadsOf(card.get())->runningCount();
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), kCards * atOnce, TestWait::bound(20000));
        QTRY_VERIFY_WITH_TIMEOUT(m_storage.heldCount() > 0, TestWait::bound(20000));
        ServiceDouble::settle();
        for (const auto& card : cards) {
            const ViewDownloads* downloads = VoteOptionPicture::downloadsOf(card.get());
            QCOMPARE(downloads->runningCount(), atOnce);
            QCOMPARE(downloads->mostRunning(), atOnce);
            QVERIFY(downloads->waitingCount() > 0);
            QVERIFY(downloads->waitingCount() <= perPage - atOnce);
        }
        // A socket and a few files per running download, nothing per waiting one.
        const int held = openFiles() - filesBefore;
        QVERIFY2(held <= 4 * kCards * atOnce, qPrintable(QStringLiteral("%1 files more than before").arg(held)));

        // What waits is dropped and the storage answers again: the running downloads end as
        // answered, so no request of this row is still on its way when the cards go.
        for (const auto& card : cards)
            VoteOptionPicture::downloadsOf(card.get())->dropWaiting();
        stopStalling();
        QTRY_COMPARE_WITH_TIMEOUT(running(), 0, TestWait::bound(30000));
        QCOMPARE(m_storage.heldCount(), 0);
        cards.clear();
        QVERIFY(HostileHeads::settle());
    }

    // A picture already cached is shown at once and not fetched again.
    void cachedPictureIsNotFetched()
    {
        const QString path = VoteOptionPicture::cachePath(QStringLiteral("kept.png"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QImage(10, 10, QImage::Format_RGB32).save(path);
        VoteMsgItemWidget row;
        row.setOptionInfo(true, false, VoteFixture::option(QStringLiteral("o1"), QString(), 1, QStringLiteral("100"),
                                                           QStringLiteral("kept.png")),
                          1, false, QStringLiteral("v1"), true, true);
        QCOMPARE(shownFile(row, "piclbl"), path);
        QVERIFY(!row.findChild<QLabel*>(QStringLiteral("piclbl"))->styleSheet().contains(path));
        ServiceDouble::settle();
        QCOMPARE(m_double.service().requestCount(), 0);
    }

    // Ids that are no plain file name, and no id at all, keep the placeholder: no request,
    // nothing written outside the cache.
    void refusedIdsKeepPlaceholder_data()
    {
        QTest::addColumn<QString>("objectId");
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("absolute") << "/tmp/x.png";
        QTest::newRow("empty") << "";
    }

    void refusedIdsKeepPlaceholder()
    {
        QFETCH(QString, objectId);
        serve(bands("PNG"));
        VotePicItemWidget tile;
        tile.setOptionInfo(VoteFixture::option(QStringLiteral("o1"), QString(), 0, QStringLiteral("0"), objectId),
                           false, true, 0);
        QCOMPARE(shownFile(tile, "pictureLabel"), VoteOptionPicture::placeholderPath());
        ServiceDouble::settle();
        QCOMPARE(m_double.service().requestCount(), 0);
        QVERIFY(!QFile::exists(m_double.home().filePath(QStringLiteral("files/u100/x.256x256_100./x"))));
        QVERIFY(!QFile::exists(m_double.home().filePath(QStringLiteral("files/x"))));
    }

    void optionPicturesFromOutside_data() { HostileHeads::addRows(); }

    // A cached option picture came from the service. The tile and the row decode nothing while
    // they are filled: the picture shows once decoded off the GUI thread at their size, what is
    // refused shows the placeholder, no style sheet names the file and no FIFO is opened.
    void optionPicturesFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        const QString objectId = QStringLiteral("h%1.png").arg(qHash(name));
        const QString path = VoteOptionPicture::cachePath(objectId);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const HostileHeads::Row hostile(name, path);
        QVERIFY(hostile.isValid());

        VotePicItemWidget tile;
        VoteMsgItemWidget row;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            tile.setOptionInfo(VoteFixture::option(QStringLiteral("o1"), QString(), 0, QStringLiteral("0"), objectId),
                               false, true, 0);
            row.setOptionInfo(true, false,
                              VoteFixture::option(QStringLiteral("o2"), QString(), 1, QStringLiteral("100"), objectId),
                              1, false, QStringLiteral("v1"), true, true);
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY(!pictureStyle(tile).contains(path));
        const QList<QLabel*> labels{tile.findChild<QLabel*>(QStringLiteral("pictureLabel")),
                                    row.findChild<QLabel*>(QStringLiteral("piclbl"))};
        for (QLabel* label : labels) {
            QVERIFY(label);
            QVERIFY(!label->styleSheet().contains(path));
        }
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        for (QLabel* label : labels) {
            const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
            if (refused) {
                // What a missing picture shows (the placeholder, when the program has it).
                const QPixmap placeholder = PictureCache::instance()->picture(
                    VoteOptionPicture::placeholderPath(), label->size(), label->devicePixelRatioF(), PictureFile::Stretch);
                QCOMPARE(shown, placeholder.toImage());
                continue;
            }
            QCOMPARE(shown.size(), label->size() * label->devicePixelRatioF());
            QCOMPARE(HostileHeads::isRed(shown.pixelColor(shown.rect().center())), red);
        }
        QVERIFY2(hostile.fifosOpened().isEmpty(), qPrintable(hostile.fifosOpened().join(QLatin1Char(' '))));
    }

    // Titles and the service's percentage are shown as typed, never as markup.
    void markupStaysText_data()
    {
        QTest::addColumn<bool>("tile");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("text");
        QTest::newRow("tile title") << true << "lblInfo" << "<h1>大</h1>";
        QTest::newRow("tile count") << true << "lblprogress" << "1/8(<b>%1%)";
        QTest::newRow("row title") << false << "label_2" << "<h1>大</h1>";
        QTest::newRow("row count") << false << "label" << "1/8(<b>%1%)";
    }

    void markupStaysText()
    {
        QFETCH(bool, tile);
        QFETCH(QString, labelName);
        QFETCH(QString, text);
        const VoteOptionData option =
            VoteFixture::option(QStringLiteral("o1"), QStringLiteral("<h1>大</h1>"), 1, QStringLiteral("<b>%1"));
        QScopedPointer<QWidget> widget;
        if (tile) {
            auto* item = new VotePicItemWidget;
            widget.reset(item);
            item->setOptionInfo(option, true, true, 8);
        } else {
            auto* row = new VoteMsgItemWidget;
            widget.reset(row);
            row->setOptionInfo(true, false, option, 8, false, QStringLiteral("v1"), true, false);
        }
        const QLabel* label = widget->findChild<QLabel*>(labelName);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestVoteOptionPicture)
#include "tst_voteoptionpicture.moc"
