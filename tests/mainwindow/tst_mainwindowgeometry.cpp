/*
 * Checks the window geometry arithmetic with plain rectangles, points and sizes, so no window,
 * screen or application object is needed. Each test has a partner ending in _data that fills a
 * table; Qt Test runs the test once per row, and the test fetches its columns by name and compares
 * one function result with the expected value. The cases cover resizing by the edges, maximising,
 * restoring, the remembered size and position, dragging, and a change of the left width.
 */
#include "mainwindow/MainWindowGeometry.h"

#include <QtTest>

#include <climits>

using namespace MainWindowGeometry;

namespace {

// A 900 x 700 window at (100, 100) on an area 1500 wide and 1000 high for a resize.
const QRect kWindow(100, 100, 900, 700);

// The minimum lies 10 px below the width and 80 px below the height of kWindow, so the rows can
// shrink the window a little before they meet it, and can also grow it.
ResizeLimits limits()
{
    ResizeLimits limits;
    limits.minWidth = 890;
    limits.minHeight = 620;
    limits.maxWidth = 1500;
    limits.maxHeight = 1000;
    return limits;
}

} // namespace

class TestMainWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    // The region is a sum of bits: 1 left, 2 top, 4 right, 8 bottom. A corner is the sum of its
    // two edges, such as 8 + 4 = 12 for bottom-right, and opposite corners share a diagonal
    // cursor.
    void resizeRegionAtEdgesAndCorners_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor");
        const int hor = Qt::SizeHorCursor, ver = Qt::SizeVerCursor, fdiag = Qt::SizeFDiagCursor,
                  bdiag = Qt::SizeBDiagCursor, arrow = Qt::ArrowCursor;
        QTest::newRow("inside") << QPoint(400, 300) << 0 << arrow;
        QTest::newRow("left edge") << QPoint(0, 300) << 1 << hor;
        // The band is inclusive: with a width of 5, x = 5 still belongs to it and x = 6 does not.
        QTest::newRow("left band end") << QPoint(5, 300) << 1 << hor;
        QTest::newRow("past the left band") << QPoint(6, 300) << 0 << arrow;
        QTest::newRow("top") << QPoint(400, 2) << 2 << ver;
        QTest::newRow("right edge") << QPoint(889, 300) << 4 << hor;
        // The last column of an 890 px wide window is 889, so the right band reaches back to 889 -
        // 5 = 884.
        QTest::newRow("right band end") << QPoint(884, 300) << 4 << hor;
        QTest::newRow("past the right band") << QPoint(883, 300) << 0 << arrow;
        QTest::newRow("bottom") << QPoint(400, 619) << 8 << ver;
        QTest::newRow("top-left") << QPoint(1, 1) << 3 << fdiag;
        QTest::newRow("bottom-right") << QPoint(888, 618) << 12 << fdiag;
        QTest::newRow("top-right") << QPoint(889, 0) << 6 << bdiag;
        QTest::newRow("bottom-left") << QPoint(0, 619) << 9 << bdiag;
    }
    void resizeRegionAtEdgesAndCorners()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, region);
        QFETCH(int, cursor);
        QCOMPARE(resizeRegion(pos, QRect(0, 0, 890, 620), 5), region);
        QCOMPARE(int(cursorFor(region)), cursor);
    }

    // In each row the pointer moves the edges named by the region while the opposite edges stay.
    // kWindow ends at x = 1000 and y = 800, so a left edge dragged to 50 gives a width of 950.
    void pendingRectanglePerRegion_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<QPoint>("global");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("left wider") << 1 << QPoint(50, 400) << QRect(50, 100, 950, 700);
        // The right edge stays where it was, the width at the minimum.
        QTest::newRow("left past the minimum") << 1 << QPoint(150, 400) << QRect(110, 100, 890, 700);
        // The maximum width wins over the pointer: 1000 - 1500 = -500 becomes the left edge, and
        // the right edge still stays at 1000.
        QTest::newRow("left past the maximum") << 1 << QPoint(-700, 400) << QRect(-500, 100, 1500, 700);
        QTest::newRow("top higher") << 2 << QPoint(400, 50) << QRect(100, 50, 900, 750);
        // Limits on the top edge move y rather than the bottom: 800 - 620 = 180, although the
        // pointer is at 200.
        QTest::newRow("top stops at 620") << 2 << QPoint(400, 200) << QRect(100, 180, 900, 620);
        QTest::newRow("top stops at the available height") << 2 << QPoint(400, -300) << QRect(100, -200, 900, 1000);
        QTest::newRow("right wider") << 4 << QPoint(1200, 400) << QRect(100, 100, 1100, 700);
        QTest::newRow("right below the minimum") << 4 << QPoint(500, 400) << QRect(100, 100, 890, 700);
        QTest::newRow("bottom lower") << 8 << QPoint(400, 900) << QRect(100, 100, 900, 800);
        QTest::newRow("bottom past the available height") << 8 << QPoint(400, 1500) << QRect(100, 100, 900, 1000);
        QTest::newRow("top-left out") << 3 << QPoint(50, 50) << QRect(50, 50, 950, 750);
        // Both axes are limited independently, giving 1000 - 890 = 110 and 800 - 620 = 180.
        QTest::newRow("top-left past both minimums") << 3 << QPoint(500, 500) << QRect(110, 180, 890, 620);
        QTest::newRow("top-right out") << 6 << QPoint(1100, 50) << QRect(100, 50, 1000, 750);
        QTest::newRow("bottom-left out") << 9 << QPoint(50, 900) << QRect(50, 100, 950, 800);
        // Both corners inclusive: one more pixel each way.
        QTest::newRow("bottom-right out") << 12 << QPoint(1100, 900) << QRect(100, 100, 1001, 801);
        // Without a region the rectangle passed in as the current band comes back unchanged,
        // whatever the pointer position. Its odd origin (7, 8) tells it apart from kWindow.
        QTest::newRow("no region keeps the band") << 0 << QPoint(5, 5) << QRect(7, 8, 900, 700);
    }
    void pendingRectanglePerRegion()
    {
        QFETCH(int, region);
        QFETCH(QPoint, global);
        QFETCH(QRect, expected);
        QCOMPARE(pendingGeometry(region, global, kWindow, QRect(7, 8, 900, 700), limits()), expected);
    }

    void maximiseWithAndWithoutTaskBar_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        // With a margin of 2 the window starts 2 px outside the area and grows by 4 on each axis:
        // 1920 + 4 and 1040 + 4.
        QTest::newRow("task bar: overlap by the margin") << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1920, 1080)
                                                        << QRect(-2, -2, 1924, 1044);
        // Here the available area equals the screen. The origin still moves out by the margin, but
        // the width stays 1920 and the height loses the 40 reserved pixels: 1080 - 40 = 1040.
        QTest::newRow("no task bar: 40 free at the bottom") << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080)
                                                           << QRect(-2, -2, 1920, 1040);
        QTest::newRow("second screen, no task bar") << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 1024)
                                                   << QRect(1918, -2, 1280, 984);
    }
    void maximiseWithAndWithoutTaskBar()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(maximisedGeometry(available, screen, 2, 40), expected);
    }

    void restoreFitsTheArea_data()
    {
        QTest::addColumn<QRect>("normal");
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("oversized shrinks to the area") << QRect(100, 100, 3000, 2000) << 890 << QRect(0, 0, 1920, 1040);
        QTest::newRow("never below the minimum") << QRect(50, 50, 400, 300) << 890 << QRect(50, 50, 890, 620);
        // A window wholly to the right of the area goes to the left edge, x = 0. One that only
        // sticks out is moved just far enough, as in the last two rows: 1920 - 953 = 967 and 1040
        // - 700 = 340.
        QTest::newRow("right of the area comes back") << QRect(2500, 100, 1000, 700) << 890 << QRect(0, 100, 1000, 700);
        QTest::newRow("fitting stays") << QRect(10, 20, 1000, 700) << 890 << QRect(10, 20, 1000, 700);
        // A list widened while maximised raised the minimum by 63 px (96 DPI), past the edge.
        QTest::newRow("a wider minimum stays on the screen") << QRect(1000, 100, 890, 620) << 953
                                                            << QRect(967, 100, 953, 620);
        QTest::newRow("past the bottom comes back") << QRect(10, 600, 1000, 700) << 890 << QRect(10, 340, 1000, 700);
    }
    void restoreFitsTheArea()
    {
        QFETCH(QRect, normal);
        QFETCH(int, minimumWidth);
        QFETCH(QRect, expected);
        QCOMPARE(restoredGeometry(normal, QRect(0, 0, 1920, 1040), QSize(minimumWidth, 620)), expected);
    }

    // Width and height are judged separately. A value that does not fit is replaced by the default
    // 890 or 620 and not cut to the area, so 2000 x 700 becomes 890 x 700.
    void storedSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("3 x 3") << QSize(3, 3) << QSize(890, 620);
        QTest::newRow("never stored") << QSize(0, 0) << QSize(890, 620);
        QTest::newRow("fits") << QSize(1000, 700) << QSize(1000, 700);
        QTest::newRow("too wide") << QSize(2000, 700) << QSize(890, 700);
        QTest::newRow("too high") << QSize(1000, 1200) << QSize(1000, 620);
    }
    void storedSize()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, expected);
        QCOMPARE(rememberedSize(stored, QRect(0, 0, 1920, 1040), 5), expected);
    }

    void centredPosition_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<bool>("noRoom");
        // Half of the free space on each axis: (1920 - 890) / 2 = 515 and (1040 - 620) / 2 = 210.
        QTest::newRow("centred") << QRect(0, 0, 1920, 1040) << QPoint(515, 210) << false;
        QTest::newRow("bottom too high: margin") << QRect(0, -500, 1920, 1040) << QPoint(515, 10) << false;
        // The last column of this area is 919, and 919 - 890 = 29 keeps the window inside on the
        // right.
        QTest::newRow("right of the area") << QRect(-1000, 0, 1920, 1040) << QPoint(29, 210) << false;
        QTest::newRow("right edge negative: margin") << QRect(-2000, 0, 1920, 1040) << QPoint(10, 210) << false;
        QTest::newRow("exactly as wide") << QRect(0, 0, 890, 1040) << QPoint(-1, 11) << true;
    }
    void centredPosition()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QFETCH(bool, noRoom);
        // Starts as the opposite of the expected flag, so a call that leaves it untouched fails
        // the test.
        bool seen = !noRoom;
        QCOMPARE(rememberedPosition(available, QSize(890, 620), 10, &seen), expected);
        QCOMPARE(seen, noRoom);
    }

    void dragStopsAboveTheBottom_data()
    {
        QTest::addColumn<QPoint>("global");
        QTest::addColumn<QPoint>("expected");
        // The window position is the pointer minus the grip point (10, 10). Only y has a limit,
        // and only downwards: it stops at 1040 - 10 = 1030, while a negative y passes through.
        QTest::newRow("free") << QPoint(500, 900) << QPoint(490, 890);
        QTest::newRow("at the limit") << QPoint(500, 1040) << QPoint(490, 1030);
        QTest::newRow("far down") << QPoint(500, 3000) << QPoint(490, 1030);
        QTest::newRow("above the screen") << QPoint(500, -300) << QPoint(490, -310);
    }
    void dragStopsAboveTheBottom()
    {
        QFETCH(QPoint, global);
        QFETCH(QPoint, expected);
        QCOMPARE(dragPosition(global, QPoint(10, 10), 1040, 10), expected);
    }

    void leftWidthChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("minimumFirst");
        // When no resize is expected the test does not compare the width and the order, so the 0
        // and false here are only fillers.
        QTest::newRow("mode 0, new width: only the minimum") << 0 << 260 << false << 0 << false;
        QTest::newRow("mode 0, same width: size kept") << 0 << 247 << true << 900 << false;
        QTest::newRow("mode 1, 20 wider") << 1 << 267 << true << 920 << false;
        // The list shrinks from 247 to 227, so 900 - 20 = 880 lies below the current minimum of
        // 890. The minimum has to be lowered first, because Qt would otherwise hold the resize at
        // 890.
        QTest::newRow("mode 1, narrower below the minimum") << 1 << 227 << true << 880 << true;
        // 900 + (INT_MAX - 247) does not fit an int. The result must stop at 16777215, the largest
        // size Qt allows for a widget, instead of wrapping to a negative width.
        QTest::newRow("mode 1, largest int: widest widget") << 1 << INT_MAX << true << (1 << 24) - 1 << false;
        QTest::newRow("mode 1, smallest int: no width") << 1 << INT_MIN << true << 0 << true;
    }
    void leftWidthChange()
    {
        QFETCH(int, mode);
        QFETCH(int, list);
        QFETCH(bool, resize);
        QFETCH(int, width);
        QFETCH(bool, minimumFirst);
        // The qualification is needed: inside the class the plain name would find this test method
        // and not the function under test.
        const LeftWidthChange change = MainWindowGeometry::leftWidthChange(mode, list, 247, 900, 890);
        QCOMPARE(change.resize, resize);
        if (resize) {
            QCOMPARE(change.width, width);
            QCOMPARE(change.minimumFirst, minimumFirst);
        }
    }
};

QTEST_APPLESS_MAIN(TestMainWindowGeometry)
#include "tst_mainwindowgeometry.moc"
