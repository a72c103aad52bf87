/*
 * Drives the vote option grid through its public calls, synthetic mouse presses and its selection
 * signal, then compares the reported ids, the layout cells and the child widgets with expected
 * values. The helpers build a vote with numbered options, replay clicks and read cell positions,
 * so most tests are a short setup and a comparison. The tests share one signed-in context,
 * installed before the first and taken away after the last, and each builds its own grid. Large
 * votes are built in batches, so those tests must let the event loop run before they count rows.
 */
#include "VoteFixture.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/OutsideBounds.h"
#include "vote/ProWidget.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VotePicItemWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The option grid: which items it builds where, and how clicks change the selection.
class TestVoteItemList : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    QTemporaryDir m_files;

    // Option ids count from 1, so "o1" sits at index 0 and "o1000" at index 999. The fixture's own
    // options are dropped first, which makes the count exact.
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
        // The spy lives for one call, so earlier reports on the same grid are not mixed in.
        QSignalSpy spy(&grid, &VoteItemListWidget::signal_optionSelected);
        for (const QString& id : clicks)
            grid.slot_OptionSelect(id);
        // An ignored click adds no entry, while a click that reports an empty selection adds an
        // empty string. The data rows rely on that difference.
        QStringList reports;
        for (const QList<QVariant>& report : spy)
            reports << report.first().toStringList().join(QLatin1Char('+'));
        return reports;
    }

    // Cells come in layout order with x as the column and y as the row: {1, 0} is the second cell
    // of the first row. The grid must already have its layout, as the lookup is not checked.
    static QList<QPoint> positions(VoteItemListWidget& grid, const char* className)
    {
        auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        QList<QPoint> cells;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* item = layout->itemAt(i)->widget();
            if (!item || !item->inherits(className))
                continue;
            // The spans are read only because getItemPosition fills all four values.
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
    // The context is a member of this test object, so the global pointer must not outlive it.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void selection_data()
    {
        QTest::addColumn<int>("voteType");
        QTest::addColumn<int>("subType");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("reports");
        const QStringList words{"o2", "o1", "o1"};
        // o2 is chosen, o1 takes its place, and the second click on o1 leaves nothing chosen.
        QTest::newRow("single choice moves, then toggles off")
            << 1 << 0 << true << words << QStringList{"o2", "o1", ""};
        QTest::newRow("single choice, pictures") << 1 << 1 << true << words << QStringList{"o2", "o1", ""};
        // After o3 and o1 the limit is reached, so o2 changes nothing but is still reported.
        // Dropping o3 leaves o1 and makes room for o2. The ids are in ascending order, not click
        // order: o3 then o1 gives "o1+o3".
        QTest::newRow("maximum 2: ascending ids, a third click changes nothing")
            << 2 << 0 << true << QStringList{"o3", "o1", "o2", "o3", "o2"}
            << QStringList{"o3", "o1+o3", "o1+o3", "o1", "o1+o2"};
        // o1 goes on, off and on again, then o2 fills the second place. A count that had slipped
        // too low on the way would let o3 in as well.
        QTest::newRow("deselecting never drives the count below 0")
            << 2 << 1 << true << QStringList{"o1", "o1", "o1", "o2", "o3", "o4"}
            << QStringList{"o1", "", "o1", "o1+o2", "o1+o2", "o1+o2"};
        // Each click still sends a report, an empty one, unlike the next two rows, where no signal
        // comes at all.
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
        // Four options cover the highest id the rows choose, o4, and leave o9 unknown.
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
        // Were the right button to count as well, this press would add a second report.
        QTest::mousePress(bars.at(1), Qt::RightButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toStringList(), QStringList{QStringLiteral("o2")});
    }

    // A vote of 1,000 options: no widget outgrows the height a widget can have, few items are
    // built at once, and the last option can be reached and chosen, keeping earlier choices.
    void thousandOptions_data()
    {
        QTest::addColumn<int>("voteType");
        QTest::addColumn<int>("subType");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("firstKept");
        // Choosing o1000 moves the single choice away from o1, while the limit of two in the next
        // row lets both stand.
        QTest::newRow("words, single choice") << 1 << 0 << "o1000" << false;
        QTest::newRow("pictures, up to two") << 2 << 1 << "o1+o1000" << true;
    }

    void thousandOptions()
    {
        QFETCH(int, voteType);
        QFETCH(int, subType);
        QFETCH(QString, reported);
        QFETCH(bool, firstKept);
        VoteItemListWidget grid;
        grid.initOptionList(votes(voteType, subType, 1000), true, true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const char* itemClass = subType == 0 ? "VoteMsgItemWidget" : "VotePicItemWidget";
        // Looks the items up afresh on each call, because paging changes what the layout holds. A
        // widget that has left the layout is not counted, even if it still exists.
        auto items = [&grid, itemClass] {
            QList<QWidget*> found;
            auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
            for (int i = 0; i < layout->count(); ++i) {
                if (QWidget* item = layout->itemAt(i)->widget(); item && item->inherits(itemClass))
                    found << item;
            }
            return found;
        };
        // A text row is pressed on its ProWidget bar, a picture tile on its child named btnWidget.
        // The cast gives both branches the same pointer type.
        auto press = [subType](QWidget* item) {
            QWidget* area = subType == 0 ? static_cast<QWidget*>(item->findChild<ProWidget*>())
                                         : item->findChild<QWidget*>(QStringLiteral("btnWidget"));
            QTest::mousePress(area, Qt::LeftButton);
        };
        QSignalSpy spy(&grid, &VoteItemListWidget::signal_optionSelected);
        QVERIFY(items().size() <= VoteItemListWidget::kOptionsPerPage);
        QTRY_VERIFY(items().first()->isVisible());
        press(items().first());

        auto* more = grid.findChild<QPushButton*>(QStringLiteral("optionMoreBtn"));
        QVERIFY(more && more->isVisible());
        // The first page is already showing, so the count starts at 1. The limit of 100 ends the
        // loop if the button never becomes disabled.
        int pages = 1;
        while (more->isEnabled() && pages < 100) {
            QTest::mouseClick(more, Qt::LeftButton);
            ++pages;
            QVERIFY(items().size() <= VoteItemListWidget::kOptionsPerPage);
            QVERIFY(grid.sizeHint().height() < 32767);
        }
        // The last page, 951 to 1000, holds 50 options, so 1000 options make 20 pages, reached
        // with 19 clicks.
        QCOMPARE(pages, 1000 / VoteItemListWidget::kOptionsPerPage);
        QCOMPARE(grid.findChild<QLabel*>(QStringLiteral("optionPageLabel"))->text(), QStringLiteral("951-1000 / 1000"));
        // The page's rows come a few per turn.
        QTRY_COMPARE(items().size(), VoteItemListWidget::kOptionsPerPage);
        // Resized only once the page has all its rows, so that the grid's rectangle can take in
        // the last one.
        grid.adjustSize();
        QWidget* last = items().last();
        QTRY_VERIFY(last->isVisible());
        QTRY_VERIFY(grid.rect().contains(QRect(last->mapTo(&grid, QPoint(0, 0)), last->size())));
        press(last);
        QCOMPARE(spy.last().first().toStringList().join(QLatin1Char('+')), reported);

        // Back on the first page, the first option keeps what the choice rule left it.
        auto* previous = grid.findChild<QPushButton*>(QStringLiteral("optionPrevBtn"));
        while (previous->isEnabled())
            QTest::mouseClick(previous, Qt::LeftButton);
        // Pages are numbered from 0.
        QCOMPARE(grid.currentPage(), 0);
        const bool firstSelected = subType == 0 ? qobject_cast<VoteMsgItemWidget*>(items().first())->isSelected()
                                                : qobject_cast<VotePicItemWidget*>(items().first())->isSelected();
        QCOMPARE(firstSelected, firstKept);
    }

    // The composer's longest vote shows whole, with no pager; its rows come a few per turn, in
    // order, and a clear or the next page stops the rows still to come.
    void fiftyOptionsOnOnePage()
    {
        VoteItemListWidget grid;
        grid.initOptionList(votes(1, 0, VoteItemListWidget::kOptionsPerPage), true, false);
        // No event has been processed since the call, so only the first batch of rows can exist
        // here.
        QCOMPARE(grid.findChildren<VoteMsgItemWidget*>().size(), OutsideBounds::kVoteOptionRowsPerTurn);
        QTRY_COMPARE(grid.findChildren<VoteMsgItemWidget*>().size(), VoteItemListWidget::kOptionsPerPage);
        QList<QPoint> rows;
        for (int i = 0; i < VoteItemListWidget::kOptionsPerPage; ++i)
            rows << QPoint(0, i);
        QCOMPARE(positions(grid, "VoteMsgItemWidget"), rows);
        QVERIFY(!grid.findChild<QPushButton*>(QStringLiteral("optionMoreBtn")));

        grid.clearOptionList();
        grid.initOptionList(votes(1, 0, VoteItemListWidget::kOptionsPerPage), true, false);
        // Cleared while rows are still due. The two event rounds below give a leftover batch the
        // chance to show itself.
        grid.clearOptionList();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(grid.findChildren<VoteMsgItemWidget*>().isEmpty());

        grid.initOptionList(votes(1, 0, 2 * VoteItemListWidget::kOptionsPerPage), true, false);
        grid.showPage(1);
        QTRY_COMPARE(grid.findChildren<VoteMsgItemWidget*>().size(), VoteItemListWidget::kOptionsPerPage);
        // One more round after the full count: rows left over from the first page would push the
        // number above one page.
        QCoreApplication::processEvents();
        QCOMPARE(grid.findChildren<VoteMsgItemWidget*>().size(), VoteItemListWidget::kOptionsPerPage);
    }

    void pictureTilesThreeToARow()
    {
        VoteItemListWidget grid;
        grid.initOptionList(votes(1, 1, 5), true, false);
        // The fifth tile has index 4, which gives column 4 % 3 = 1 and row 4 / 3 = 1.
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
        // Widgets released with deleteLater remain children of the grid until this event is
        // delivered, and findChildren below would still find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(positions(fresh, "VotePicItemWidget").isEmpty());
        QCOMPARE(positions(fresh, "VoteMsgItemWidget"), (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}}));
        QVERIFY(fresh.findChildren<VotePicItemWidget*>().isEmpty());
        // Clearing takes every item.
        fresh.clearOptionList();
        // Checked with no event processing in between, so the rows must stop being children within
        // the call itself.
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
        // This voter has voted and also launched a finished vote, either of which is enough in a
        // later row, yet anonymity wins.
        QTest::newRow("anonymous, voted") << true << true << 2 << "me" << false;
        QTest::newRow("voted") << false << true << 1 << "other" << true;
        QTest::newRow("launcher, over") << false << false << 2 << "me" << true;
        QTest::newRow("launcher, underway") << false << false << 1 << "me" << false;
        QTest::newRow("other launcher, over") << false << false << 2 << "other" << false;
        // "m" is part of the signed-in id "me", so a substring match would wrongly show the
        // voters. The ids have to be equal.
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

// Creates the application and runs the private slots, where a slot ending in _data supplies the
// rows for its namesake. The moc file is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestVoteItemList)
#include "tst_voteitemlist.moc"
