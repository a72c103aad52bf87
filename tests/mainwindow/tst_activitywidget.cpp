/*
 * Checks how the icon answers to mouse events and to a resized parent window, and that the mask of
 * the background widget leaves out its corners. The mouse events are built by hand and sent
 * straight to the icon, so the real pointer plays no part. Each test builds its own widgets, and
 * the drag tests start from the same place.
 */
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/CBgMainWidgetEx.h"

#include <QBitmap>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A mouse event at a position inside the icon, the global position following from it.
void mouse(QWidget* icon, QEvent::Type type, Qt::MouseButton button, const QPoint& local)
{
    const QPoint global = icon->mapToGlobal(local);
    // As in Qt's own events, a release holds no button any more, and a move names no button but
    // carries the pressed one in the held set.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(icon, &event);
}

// An 800 x 600 window with the icon at (300, 200).
struct IconOnWindow
{
    QWidget window;
    ActivityWidget* icon = nullptr;

    IconOnWindow()
    {
        window.resize(800, 600);
        // Added before show(), because a child added to a window already shown stays hidden until
        // it is shown itself.
        icon = new ActivityWidget(&window);
        icon->move(300, 200);
        window.show();
    }
};

} // namespace

class TestActivityWidget : public QObject
{
    Q_OBJECT

private slots:
    void clickGivesOneSignal()
    {
        IconOnWindow bench;
        ActivityWidget* icon = bench.icon;
        QSignalSpy clicks(icon, &ActivityWidget::signal_clickActivityWidget);
        mouse(icon, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(clicks.count(), 0);
        mouse(icon, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(icon->pos(), QPoint(300, 200));
    }

    void dragStaysInsideAndDoesNotClick()
    {
        IconOnWindow bench;
        ActivityWidget* icon = bench.icon;
        QSignalSpy clicks(icon, &ActivityWidget::signal_clickActivityWidget);
        mouse(icon, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
        mouse(icon, QEvent::MouseMove, Qt::LeftButton, QPoint(40, 30));
        // The pointer went from (10, 10) to (40, 30) inside the icon, so the icon moves by 30 and
        // 20.
        QCOMPARE(icon->pos(), QPoint(330, 220));
        // Far beyond the lower-right corner: stops at the edges.
        mouse(icon, QEvent::MouseMove, Qt::LeftButton, QPoint(5000, 5000));
        // With the 100 x 112 icon that the followParent rows count on, this is (700, 488).
        QCOMPARE(icon->pos(), QPoint(800 - icon->width(), 600 - icon->height()));
        mouse(icon, QEvent::MouseMove, Qt::LeftButton, QPoint(-5000, -5000));
        QCOMPARE(icon->pos(), QPoint(0, 0));
        // The release is at the same local point as the press, yet the drag in between must keep
        // it from counting as a click.
        mouse(icon, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(clicks.count(), 0);
        // The next click is a click again.
        mouse(icon, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
        mouse(icon, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
    }

    void rightButtonDragDoesNotMove()
    {
        IconOnWindow bench;
        ActivityWidget* icon = bench.icon;
        mouse(icon, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
        // The same move with the left button would bring the icon to (350, 250).
        mouse(icon, QEvent::MouseMove, Qt::RightButton, QPoint(60, 60));
        QCOMPARE(icon->pos(), QPoint(300, 200));
    }

    void followParent_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("expected");
        // 20 px from the right and bottom edges of 800 x 600 stays 20 px from those of 1000 x 700.
        QTest::newRow("near lower right") << QPoint(800 - 100 - 20, 600 - 112 - 20)
                                          << QPoint(1000 - 100 - 20, 700 - 112 - 20);
        // Close to the left and top edges the distance to those is kept, so a larger window
        // changes nothing.
        QTest::newRow("near upper left") << QPoint(30, 40) << QPoint(30, 40);
    }

    void followParent()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, expected);
        QWidget window;
        window.resize(800, 600);
        auto* icon = new ActivityWidget(&window);
        icon->move(start);
        window.resize(1000, 700);
        icon->followParent(&window);
        QCOMPARE(icon->pos(), expected);
    }

    // Shrunk so far that the kept distance would pass the middle: the position scales instead.
    void followParentScalesWhenTheGapIsTooWide()
    {
        QWidget window;
        window.resize(800, 600);
        auto* icon = new ActivityWidget(&window);
        icon->move(300, 100);
        window.resize(400, 300);
        icon->followParent(&window);
        // Both sides of the window are halved, and so are both coordinates.
        QCOMPARE(icon->pos(), QPoint(150, 50));
    }

    void backgroundMaskRoundsTheCorners()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CBgMainWidgetEx background;
        background.resize(150, 120);
        // Grabbing a hidden widget first delivers its pending resize event, so the mask is read
        // after the grab.
        QImage image = background.grab().toImage();
        const QRegion mask = background.mask();
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(149, 119)));
        QVERIFY(mask.contains(QPoint(75, 60)));
        // Either pixel will do, so the exact end of the curve in the top row may vary by one.
        QVERIFY(mask.contains(QPoint(4, 0)) || mask.contains(QPoint(5, 0)));
        // A grab has device pixels: at a ratio of 2 it is 300 x 240.
        QCOMPARE(image.size(), QSize(150, 120) * background.devicePixelRatioF());
    }
};

QTEST_MAIN(TestActivityWidget)
#include "tst_activitywidget.moc"
