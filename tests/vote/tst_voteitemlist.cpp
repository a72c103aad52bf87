#include "VoteFixture.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "vote/ProWidget.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VotePicItemWidget.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The option grid: which items it builds where, and how clicks change the selection.
class TestVoteItemList : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    QTemporaryDir m_files;

    static VoteInfoData votes(int voteType, int subType, int count)
    {
        VoteInfoData vote = VoteFixture::vote();
        vote.voteType = voteType;
        vote.voteSubType = qint8(subType);
        vote.options.clear();
        for (int i = 1; i <= count; ++i)
            vote.options << VoteFixture::option(QStringLiteral("o%1").arg(i));
        return vote;
    }

    // The selections reported after each click, ids joined with "+".
    static QStringList clickAll(VoteItemListWidget& grid, const QStringList& clicks)
    {
        QSignalSpy spy(&grid, &VoteItemListWidget::signal_optionSelected);
        for (const QString& id : clicks)
            grid.slot_OptionSelect(id);
        QStringList reports;
        for (const QList<QVariant>& report : spy)
            reports << report.first().toStringList().join(QLatin1Char('+'));
        return reports;
    }

    static QList<QPoint> positions(VoteItemListWidget& grid, const char* className)
    {
        auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        QList<QPoint> cells;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* item = layout->itemAt(i)->widget();
            if (!item || !item->inherits(className))
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            layout->getItemPosition(i, &row, &column, &rows, &columns);
            cells << QPoint(column, row);
        }
        return cells;
    }

private slots:
    void initTestCase()
    {
        CommonFun::setGlobalData(&m_context);
        VoteFixture::signIn(m_context, QStringLiteral("me"));
        VoteFixture::setUserDataDir(m_files.path());
    }
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void selection_data()
    {
        QTest::addColumn<int>("voteType");
        QTest::addColumn<int>("subType");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("reports");
        const QStringList words{"o2", "o1", "o1"};
        QTest::newRow("single choice moves, then toggles off")
            << 1 << 0 << true << words << QStringList{"o2", "o1", ""};
        QTest::newRow("single choice, pictures") << 1 << 1 << true << words << QStringList{"o2", "o1", ""};
        QTest::newRow("maximum 2: ascending ids, a third click changes nothing")
            << 2 << 0 << true << QStringList{"o3", "o1", "o2", "o3", "o2"}
            << QStringList{"o3", "o1+o3", "o1+o3", "o1", "o1+o2"};
        QTest::newRow("deselecting never drives the count below 0")
            << 2 << 1 << true << QStringList{"o1", "o1", "o1", "o2", "o3", "o4"}
            << QStringList{"o1", "", "o1", "o1+o2", "o1+o2", "o1+o2"};
        QTest::newRow("maximum 0: nothing can be chosen") << 0 << 0 << true << words << QStringList{"", "", ""};
        QTest::newRow("cannot vote: clicks are ignored") << 1 << 0 << false << words << QStringList();
        QTest::newRow("unknown option is ignored") << 1 << 0 << true << QStringList{"o9"} << QStringList();
    }

    void selection()
    {
        QFETCH(int, voteType);
        QFETCH(int, subType);
        QFETCH(bool, canVote);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, reports);
        VoteItemListWidget grid;
        grid.initOptionList(votes(voteType, subType, 4), canVote, false);
        QCOMPARE(clickAll(grid, clicks), reports);
    }

    // A left press on a row's bar is what reaches the grid.
    void pressOnRowSelects()
    {
        VoteItemListWidget grid;
        grid.initOptionList(votes(1, 0, 3), true, false);
        grid.show();
        QSignalSpy spy(&grid, &VoteItemListWidget::signal_optionSelected);
        const QList<ProWidget*> bars = grid.findChildren<ProWidget*>();
        QCOMPARE(bars.size(), 3);
        QTest::mousePress(bars.at(1), Qt::LeftButton);
        QTest::mousePress(bars.at(1), Qt::RightButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toStringList(), QStringList{QStringLiteral("o2")});
    }

    void pictureTilesThreeToARow()
    {
        VoteItemListWidget grid;
        grid.initOptionList(votes(1, 1, 5), true, false);
        QCOMPARE(positions(grid, "VotePicItemWidget"),
                 (QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
        QVERIFY(positions(grid, "VoteMsgItemWidget").isEmpty());
    }

    // A voted picture vote shows result rows from the start; voting replaces the tiles.
    void pictureResultsAsRows()
    {
        VoteInfoData voted = votes(1, 1, 3);
        voted.userSubStatus = true;
        VoteItemListWidget grid;
        grid.initOptionList(voted, false, true);
        QCOMPARE(positions(grid, "VoteMsgItemWidget"), (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}}));
        QVERIFY(positions(grid, "VotePicItemWidget").isEmpty());

        VoteItemListWidget fresh;
        const VoteInfoData open = votes(1, 1, 3);
        fresh.initOptionList(open, true, false);
        fresh.updateOptionList(open.options, 3, false, open.voteId, open.voteTitle);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(positions(fresh, "VotePicItemWidget").isEmpty());
        QCOMPARE(positions(fresh, "VoteMsgItemWidget"), (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}}));
        QVERIFY(fresh.findChildren<VotePicItemWidget*>().isEmpty());
        // Clearing takes every item.
        fresh.clearOptionList();
        QVERIFY(fresh.findChildren<VoteMsgItemWidget*>().isEmpty());
    }

    // Whether rows may open their voters: the bar's cursor says it.
    void showVoters_data()
    {
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<bool>("voted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<bool>("shows");
        QTest::newRow("anonymous, voted") << true << true << 2 << "me" << false;
        QTest::newRow("voted") << false << true << 1 << "other" << true;
        QTest::newRow("launcher, over") << false << false << 2 << "me" << true;
        QTest::newRow("launcher, underway") << false << false << 1 << "me" << false;
        QTest::newRow("other launcher, over") << false << false << 2 << "other" << false;
        QTest::newRow("launcher id only contained") << false << false << 2 << "m" << false;
        QTest::newRow("empty launcher id") << false << false << 2 << "" << false;
    }

    void showVoters()
    {
        QFETCH(bool, anonymous);
        QFETCH(bool, voted);
        QFETCH(int, status);
        QFETCH(QString, launcher);
        QFETCH(bool, shows);
        VoteInfoData vote = votes(1, 0, 2);
        vote.anonYmous = anonymous;
        vote.userSubStatus = voted;
        vote.voteStatus = status;
        vote.userId = launcher;
        VoteItemListWidget grid;
        grid.initOptionList(vote, !voted, true);
        for (ProWidget* bar : grid.findChildren<ProWidget*>())
            QCOMPARE(bar->cursor().shape(), shows ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestVoteItemList)
#include "tst_voteitemlist.moc"
