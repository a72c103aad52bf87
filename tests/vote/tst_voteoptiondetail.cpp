#include "../http/ServiceDouble.h"
#include "FifoReaderWatch.h"
#include "HostileHeads.h"
#include "TestWait.h"
#include "VoteFixture.h"

#include "common/DpiScale.h"

#include "vote/VoteOptionDetail.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

// The voters panel against the voter service double: lazy cells, the prefetch of the next
// server page and the end of the loading.
class TestVoteOptionDetail : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    std::unique_ptr<QWidget> m_host;

    static constexpr int kRole = Qt::UserRole + 90;

    VoteOptionDetail* panel(int selectNum)
    {
        auto* detail = new VoteOptionDetail(m_host.get());
        detail->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QString(), selectNum),
                              false);
        return detail;
    }

    static QStandardItemModel* model(VoteOptionDetail* detail)
    {
        return qobject_cast<QStandardItemModel*>(detail->findChild<QTableView*>(QStringLiteral("tableView"))->model());
    }

    // The user ids of the cells, in voter order.
    static QStringList cells(VoteOptionDetail* detail)
    {
        QStandardItemModel* m = model(detail);
        QStringList ids;
        for (int row = 0; row < m->rowCount(); ++row) {
            for (int column = 0; column < m->columnCount(); ++column) {
                if (QStandardItem* item = m->item(row, column))
                    ids << item->data(kRole).toString();
            }
        }
        return ids;
    }

    static QString cellAt(VoteOptionDetail* detail, int index, int role = kRole)
    {
        QStandardItem* item = model(detail)->item(index / 3, index % 3);
        return item ? item->data(role).toString() : QString();
    }

    static void scroll(VoteOptionDetail* detail)
    {
        QScrollBar* bar = detail->findChild<QTableView*>(QStringLiteral("tableView"))->verticalScrollBar();
        detail->slot_ScrollBarValueChang(bar->maximum());
    }

    int userRequests() const { return m_double.requestsTo(VoteFixture::USERS).size(); }

    // Scrolls to the page that ends at voter 989 and waits for the request it sends.
    bool scrollToPrefetch(VoteOptionDetail* detail)
    {
        for (int i = 0; i < 65; ++i)
            scroll(detail);
        return QTest::qWaitFor([this] { return userRequests() == 1; }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        VoteFixture::signIn(m_double.context(), QStringLiteral("user3"));
        VoteFixture::setUserDataDir(m_double.home().filePath(QStringLiteral("files")));
    }
    void cleanupTestCase() { m_double.stop(); }
    void init()
    {
        m_double.reset();
        m_host = std::make_unique<QWidget>();
        m_host->resize(700, 500);
    }
    void cleanup()
    {
        m_host.reset();
        QVERIFY(m_double.finish());
    }

    // The first page shows at most 15 voters; with no more voters to load, scrolling adds
    // nothing and asks nothing.
    void firstCells_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("ten") << 10 << 10;
        QTest::newRow("fifteen") << 15 << 15;
        QTest::newRow("forty") << 40 << 15;
    }

    void firstCells()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        VoteOptionDetail* detail = panel(count);
        detail->showFirstPage(true, VoteFixture::voters(1, count), 200);
        QCOMPARE(cells(detail).size(), shown);
        QCOMPARE(cells(detail).first(), QStringLiteral("user1"));
        // Voters of another year carry the year on the first page only.
        QCOMPARE(cellAt(detail, 0, Qt::UserRole + 83), QStringLiteral("2025-05-06 07:09"));
        // The cell may elide the name; its tool tip keeps it whole.
        QCOMPARE(cellAt(detail, 0, Qt::ToolTipRole), cellAt(detail, 0, Qt::UserRole + 1));
        scroll(detail);
        QCOMPARE(cells(detail).size(), qMin(count, 30));
        if (count > 15)
            QCOMPARE(cellAt(detail, 15, Qt::UserRole + 83), QStringLiteral("05-06 07:24"));
        scroll(detail);
        ServiceDouble::settle();
        QCOMPARE(userRequests(), 0);
    }

    // With 1000 of 1500 loaded the page ending at voter 989 asks for server page 2; a cut
    // page is shown in full once page 2 is in.
    void prefetchAndCutPage()
    {
        m_double.answerAt(VoteFixture::USERS, 0, VoteFixture::votersAnswer(1001, 500));
        VoteOptionDetail* detail = panel(1500);
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        QVERIFY(scrollToPrefetch(detail));
        QCOMPARE(cells(detail).size(), 990);
        const LoopbackRequest request = m_double.requestsTo(VoteFixture::USERS).first();
        QCOMPARE(request.params.value(QStringLiteral("pageNo")), QStringLiteral("2"));
        QCOMPARE(request.params.value(QStringLiteral("pageSize")), QStringLiteral("1000"));
        QCOMPARE(request.params.value(QStringLiteral("optionId")), QStringLiteral("o1"));

        scroll(detail);   // 990 .. 999, cut short
        QCOMPARE(cells(detail).size(), 1000);
        scroll(detail);   // everything loaded is shown
        QCOMPARE(cells(detail).size(), 1000);
        QCOMPARE(userRequests(), 1);

        m_double.service().releaseHeld();
        // The first scroll after page 2 is in shows the cut page again, now in full.
        QVERIFY(QTest::qWaitFor([&] { scroll(detail); return cells(detail).size() > 1000; }, 20000));
        QCOMPARE(cells(detail).size(), 1005);
        QCOMPARE(cellAt(detail, 990), QStringLiteral("user991"));
        QCOMPARE(cellAt(detail, 1004), QStringLiteral("user1005"));
        scroll(detail);
        QCOMPARE(cells(detail).size(), 1020);
        ServiceDouble::settle();
        QCOMPARE(userRequests(), 1);
    }

    // The loading ends when the server has no further voter, whatever the option's count.
    void loadingEnds_data()
    {
        QTest::addColumn<QByteArray>("page2");
        QTest::addColumn<int>("loaded");
        QTest::newRow("short page") << VoteFixture::votersAnswer(1001, 300) << 1300;
        QTest::newRow("no new voter") << VoteFixture::votersAnswer(1, 1000) << 1000;
        QTest::newRow("empty page") << VoteFixture::votersAnswer(1, 0) << 1000;
    }

    void loadingEnds()
    {
        QFETCH(QByteArray, page2);
        QFETCH(int, loaded);
        m_double.answerAt(VoteFixture::USERS, 0, page2);
        VoteOptionDetail* detail = panel(2500);
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        QVERIFY(scrollToPrefetch(detail));
        scroll(detail);
        QStandardItem* cut = model(detail)->item(330, 0);
        QVERIFY(cut);
        m_double.service().releaseHeld();
        // Once the page is in, the cut page is shown again.
        QVERIFY(QTest::qWaitFor([&] { scroll(detail); return model(detail)->item(330, 0) != cut; }, 20000));
        for (int i = 0; i < 40; ++i)
            scroll(detail);
        ServiceDouble::settle();
        const QStringList ids = cells(detail);
        QCOMPARE(ids.size(), loaded);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), loaded);
        QCOMPARE(userRequests(), 1);
    }

    // A service that claims ten million voters and answers every page: closing the panel, or
    // the vote window it lies on, while it pages ends the paging; the page on its way is
    // dropped and nothing more is asked.
    void closeStopsPaging_data()
    {
        QTest::addColumn<bool>("windowCloses");
        QTest::newRow("the panel closes") << false;
        QTest::newRow("its window closes") << true;
    }
    void closeStopsPaging()
    {
        QFETCH(bool, windowCloses);
        m_double.answersAt(VoteFixture::USERS, {ServiceDouble::Answer(200, VoteFixture::votersAnswer(1001, 1000)),
                                                ServiceDouble::Answer(200, VoteFixture::votersAnswer(2001, 1000)),
                                                ServiceDouble::Answer(0, VoteFixture::votersAnswer(3001, 1000))});
        VoteOptionDetail* detail = panel(10000000);
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        QVERIFY(scrollToPrefetch(detail));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, TestWait::bound(2000));
        QCOMPARE(userRequests(), 3);
        const auto closeIt = [&] { windowCloses ? void(m_host->close()) : detail->slot_close(); };
        closeIt();
        m_double.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingVoters(), TestWait::bound(1000));
        ServiceDouble::settle();
        QCOMPARE(userRequests(), 3);
        // A new opening loads again.
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        QVERIFY(QTest::qWaitFor([&] { scroll(detail); return userRequests() == 4; }, TestWait::bound(2000)));
        closeIt();
        m_double.service().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingVoters(), TestWait::bound(1000));
        QCOMPARE(userRequests(), 4);
    }

    // A new first page replaces the cells of the earlier opening; a failed one shows the
    // failure page.
    void firstPageAgain()
    {
        VoteOptionDetail* detail = panel(40);
        detail->showFirstPage(true, VoteFixture::voters(1, 40), 200);
        scroll(detail);
        QCOMPARE(cells(detail).size(), 30);
        detail->showFirstPage(true, VoteFixture::voters(101, 4), 200);
        QCOMPARE(cells(detail), (QStringList{"user101", "user102", "user103", "user104"}));
        auto* stack = detail->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        detail->showFirstPage(false, {}, 999);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("failpage"));
        QVERIFY(detail->findChild<QPushButton*>(QStringLiteral("retryBtn"))->isHidden());
        m_double.answerAt(VoteFixture::USERS, 200, VoteFixture::votersAnswer(201, 2));
        detail->slot_retry();
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentWidget()->objectName(), QStringLiteral("detailpage"), 20000);
        QCOMPARE(cells(detail), (QStringList{"user201", "user202"}));
    }

    // Voters without a head picture are asked for one card per tick, each once; the
    // signed-in user never.
    void headCardsOnePerTick()
    {
        VoteOptionDetail* detail = panel(5);
        detail->showFirstPage(true, VoteFixture::voters(1, 5), 200);
        auto* timer = detail->findChild<QTimer*>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        int ticks = 0;
        while (timer->isActive() && ticks < 10) {
            detail->slot_getVcard();
            ++ticks;
        }
        // Four others, then the tick that finds the queue empty.
        QCOMPARE(ticks, 5);
        detail->showFirstPage(true, VoteFixture::voters(1, 5), 200);
        QVERIFY(!timer->isActive());
        // A head update reaches the cell of that user.
        detail->slot_UpdateFrdHead(QStringLiteral("user2"), QStringLiteral("/heads/user2.png"));
        QCOMPARE(cellAt(detail, 1, Qt::UserRole + 94), QStringLiteral("/heads/user2.png"));
    }

    void voterHeadsFromOutside_data() { HostileHeads::addRows(); }

    // A voter's head picture is decoded off the GUI thread at the size drawn: the row shows
    // the default head at once and on every paint until then; what is refused keeps it. A
    // paint never reads the file, no FIFO is opened, memory stays bounded.
    void voterHeadsFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        FifoReaderWatch fifos(HostileHeads::fifos(dir.path()));
        PictureCache::instance()->clear();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // The third voter is the signed-in user, whose photo comes from outside.
        VcardInfo card;
        card.setUserId(QStringLiteral("user3"));
        card.setPhotoPath(dir.filePath(name));
        UserInfoData user;
        user.setVcard(card);
        user.setUserId(QStringLiteral("user3"));
        user.setJid(QStringLiteral("user3"));
        m_double.context().setUserInfoData(user);
        const auto restore = qScopeGuard([&] {
            VoteFixture::signIn(m_double.context(), QStringLiteral("user3"));
            QDir::setCurrent(previous);
        });

        VoteOptionDetail* detail = panel(3);
        auto* table = detail->findChild<QTableView*>(QStringLiteral("tableView"));
        m_host->show();
        QImage first;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            detail->showFirstPage(true, VoteFixture::voters(1, 3), 200);
            // The header is read on a worker: the cell is built before it is read.
            QVERIFY(cellAt(detail, 2, Qt::UserRole + 94).endsWith(QLatin1String("/defaultHead.png")));
            first = table->viewport()->grab().toImage();
            first = table->viewport()->grab().toImage();
        });
        if (name != HostileHeads::big())
            QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const QRect cell = table->visualRect(model(detail)->index(0, 2));
        const int side = DpiScale::scaleValue(40);
        const QRect head(cell.x() + DpiScale::scaleValue(10), cell.y() + DpiScale::scaleValue(10), side, side);
        const qreal ratio = first.devicePixelRatio();
        const QPoint centre = (QPointF(head.center()) * ratio).toPoint();
        QVERIFY(!HostileHeads::isRed(first.pixelColor(centre)));
        QVERIFY2(first.pixelColor(centre) != QColor(Qt::white), "the default head shows until the picture comes");

        const qint64 settled = HostilePictures::peakGrowthMiB([&] {
            QVERIFY(HostileHeads::settle());
            // A sound header over a damaged body, or many frames, passes the header and fails at the decode.
            QCOMPARE(cellAt(detail, 2, Qt::UserRole + 94) == dir.filePath(name),
                     red || name == QLatin1String("truncated.png") || name == QLatin1String("frames.gif"));
            // The next paint asks for the picture the header let in.
            table->viewport()->grab();
            QVERIFY(HostileHeads::settle());
        });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QImage shown = table->viewport()->grab().toImage();
        QCOMPARE(HostileHeads::isRed(shown.pixelColor(centre)), red);
        if (refused)
            QCOMPARE(shown.pixelColor(centre), first.pixelColor(centre));
        if (red) // decoded at the size drawn
            QCOMPARE(PictureCache::instance()->picture(dir.filePath(name), head.size(), ratio, PictureFile::Circle).size(),
                     head.size() * ratio);
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestVoteOptionDetail)
#include "tst_voteoptiondetail.moc"
