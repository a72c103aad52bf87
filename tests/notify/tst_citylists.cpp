/*
 * Sends mouse events to the viewports of three item views and checks the selection, the model's
 * roles and the signals that result. The model is the meeting point: the delete square and the
 * hover marks are stored in its roles, written by painting, by the views or by the test, and read
 * back here. Pointer positions are derived from visualRect(), so a view needs its model, its size
 * and show() before they are computed.
 */
#include "notify/CityDelegate.h"
#include "notify/CityListView.h"
#include "notify/ReQuestTree.h"
#include "notify/SearchCityListView.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The owner deletes the model. Callers pass the view itself, since setModel() takes no ownership.
QStandardItemModel* cities(QObject* owner, int count)
{
    auto* model = new QStandardItemModel(owner);
    for (int i = 0; i < count; ++i)
        model->appendRow(new QStandardItem(QStringLiteral("城市%1").arg(i)));
    return model;
}

// Delivers a move without buttons straight to the viewport, leaving the real pointer alone. It
// returns once the view has handled it, so marks can be checked on the next line. The position is
// in viewport coordinates.
void move(QAbstractItemView* view, const QPoint& pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

// The square the list view tests, at the centre of which the pointer stands.
QPoint squareCentre(QAbstractItemView* view, int row)
{
    const QRect visual = view->visualRect(view->model()->index(row, 0));
    // For a row at (0, 0) that is 200 wide this gives (185, 12): 20 in from the right edge and 7
    // down, then 5 more each way to the middle of 11 pixels.
    return QPoint(visual.left() + visual.width() - 20 + 5, visual.top() + 7 + 5);
}

// Pixels of the painted square that differ from the row's background.
int markedPixels(QWidget* view, const QRect& square)
{
    const QImage image = view->grab().toImage();
    // The square is in viewport coordinates, while grab() covers the whole view with its frame, so
    // each pixel read is shifted by the viewport's position.
    const QPoint origin = view->findChild<QWidget*>("qt_scrollarea_viewport")->pos();
    // The reference is taken 10 pixels left of the square, a spot that must stay clear of the
    // row's text; the short names of cities() do so.
    const QRgb background = image.pixel(origin + QPoint(square.left() - 10, square.top()));
    int marked = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x)
            marked += image.pixel(origin + QPoint(x, y)) != background;
    }
    return marked;
}

} // namespace

// The request tree, the chosen-city list and its row painter, and the city search list.
class TestCityLists : public QObject
{
    Q_OBJECT

private slots:
    // Relative paths resolve against the program's folder from here on.
    void initTestCase() { QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR)); }

    // The last city cannot be removed: no square is drawn and a click there says false.
    void cityRemove_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inSquare");
        QTest::addColumn<bool>("squareDrawn");
        QTest::addColumn<bool>("remove");
        QTest::newRow("one city, on the square") << 1 << true << false << false;
        QTest::newRow("two cities, on the square") << 2 << true << true << true;
        QTest::newRow("two cities, on the name") << 2 << false << true << false;
    }
    void cityRemove()
    {
        QFETCH(int, count);
        QFETCH(bool, inSquare);
        QFETCH(bool, squareDrawn);
        QFETCH(bool, remove);
        CityListView view;
        view.setModel(cities(&view, count));
        // A view does not own its delegate; the parent given here deletes it.
        view.setItemDelegate(new CityDelegate(&view));
        view.resize(220, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex last = view.model()->index(count - 1, 0);
        // Painting stores the square.
        QVERIFY(!view.grab().isNull());
        const QRect square = last.data(CityRoles::DeleteRect).toRect();
        // QRect::right() is left + width - 1, so in a row at 0 that is 200 wide the square covers
        // x from 179 to 189, which includes the 185 clicked through squareCentre().
        QCOMPARE(square, QRect(view.visualRect(last).right() - 20, view.visualRect(last).top() + 7, 11, 11));
        // The square is stored for a single city as well, so only the pixels tell whether it was
        // drawn.
        QCOMPARE(markedPixels(&view, square) > 0, squareDrawn);

        QSignalSpy removed(&view, &CityListView::signal_remove);
        const QPoint at = inSquare ? squareCentre(&view, count - 1) : view.visualRect(last).center() - QPoint(60, 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // A click on the name emits the signal too; its second argument says whether the city is
        // to be removed.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).value<QModelIndex>(), last);
        QCOMPARE(removed.at(0).at(1).toBool(), remove);
        // A press on the square selects nothing.
        QCOMPARE(view.selectionModel()->isSelected(last), !inSquare);
    }

    // The hover mark follows the pointer into and out of the square, and off the view.
    void cityHoverMark()
    {
        // No CityDelegate and no painted square here: the view must work out the hover area from
        // the row itself.
        CityListView view;
        view.setModel(cities(&view, 3));
        view.resize(220, 120);
        view.show();
        const QModelIndex second = view.model()->index(1, 0);
        move(&view, squareCentre(&view, 1));
        QVERIFY(second.data(33).toBool());
        move(&view, squareCentre(&view, 1) - QPoint(60, 0));
        QVERIFY(!second.data(33).toBool());
        move(&view, squareCentre(&view, 1));
        // Going directly from one square to another must clear the old mark as well as set the new
        // one, or two rows would look hovered.
        move(&view, squareCentre(&view, 0));
        QVERIFY(!second.data(33).toBool());
        const QModelIndex first = view.model()->index(0, 0);
        QVERIFY(first.data(33).toBool());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        QVERIFY(!first.data(33).toBool());
    }

    // Title rows take no clicks; other rows report a release on their delete square.
    void treeRows_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("inSquare");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("deleted");
        QTest::newRow("title row, on its square") << true << true << false << 0;
        QTest::newRow("request row, on its square") << false << true << true << 1;
        QTest::newRow("request row, on its name") << false << false << true << 0;
    }
    void treeRows()
    {
        QFETCH(bool, title);
        QFETCH(bool, inSquare);
        QFETCH(bool, selected);
        QFETCH(int, deleted);
        ReQuestTree tree;
        auto* model = new QStandardItemModel(&tree);
        auto* heading = new QStandardItem(QStringLiteral("Requests"));
        heading->setData(true, CityRoles::TitleRow);
        model->appendRow(heading);
        model->appendRow(new QStandardItem(QStringLiteral("Mira")));
        tree.setModel(model);
        tree.setRootIsDecorated(false);
        tree.resize(240, 120);
        tree.show();
        const QModelIndex row = model->index(title ? 0 : 1, 0);
        const QRect visual = tree.visualRect(row);
        const QRect square(visual.right() - 30, visual.top() + 2, 11, 11);
        // No painter that stores the square is set on this tree, so the test puts it into the
        // model; the tree then reads it for both hover and click.
        model->setData(row, square, CityRoles::DeleteRect);
        const QPoint at = inSquare ? square.center() : visual.topLeft() + QPoint(10, 5);

        QSignalSpy deletes(&tree, &ReQuestTree::signal_delindex);
        move(&tree, at);
        // The title row has a square stored as well, so a missing mark there comes from its
        // TitleRow flag and not from a missing rectangle.
        QCOMPARE(row.data(CityRoles::TreeDeleteHover).toBool(), !title && inSquare);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(tree.selectionModel()->isSelected(row), selected);
        QCOMPARE(deletes.count(), deleted);
        // With no signal recorded, at(0) would read past the end of the spy's list.
        if (deleted)
            QCOMPARE(deletes.at(0).at(0).value<QModelIndex>(), row);
        // Another button on the square deletes nothing.
        QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(deletes.count(), deleted);
    }

    // The row under the pointer becomes current; a click offers it.
    void searchList()
    {
        SearchCityListView view;
        view.setModel(cities(&view, 2));
        view.resize(200, 200);
        view.show();
        const QModelIndex second = view.model()->index(1, 0);
        move(&view, view.visualRect(second).center());
        QCOMPARE(view.currentIndex(), second);
        const QPoint empty(10, view.viewport()->height() - 5);
        // Confirms that the two rows leave the bottom of the view free; otherwise the checks below
        // would run on a city.
        QVERIFY(!view.indexAt(empty).isValid());
        move(&view, empty);
        // Leaving the rows must clear the current index, not keep the last city.
        QVERIFY(!view.currentIndex().isValid());

        // The signal is overloaded, so the signature has to be picked explicitly.
        QSignalSpy offered(&view, qOverload<const QModelIndex&, bool>(&SearchCityListView::signal_AddCity));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        QCOMPARE(offered.count(), 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(second).center());
        QCOMPARE(offered.count(), 1);
        QCOMPARE(offered.at(0).at(0).value<QModelIndex>(), second);
        QVERIFY(offered.at(0).at(1).toBool());
    }
};

QTEST_MAIN(TestCityLists)
#include "tst_citylists.moc"
