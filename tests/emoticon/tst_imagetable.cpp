/*
 * Drives a CImageTable grid with synthetic mouse and hover events and checks the result through
 * model roles, signals and grabs of the viewport. One store home, made before the first test,
 * serves them all, so groups and files made by one test are still there for the next. Two hooks
 * stand in for tips and modal windows: they record what would have been shown in the fixture's
 * fields, which are reset before each test. Pictures are decoded away from the calling thread, so
 * most checks on pixels wait and retry, while the tests with oversized files also bound the growth
 * of peak memory. Two tests start the program again as a child process to repeat a drawing test at
 * a higher DPI.
 */
#include "DpiChild.h"
#include "EmoticonFixtures.h"
#include "HostilePictures.h"
#include "StoreHome.h"
#include "TestWait.h"
#include "WindowShots.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "constants/StyleConstants.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageTable.h"
#include "emoticon/CellAnimation.h"
#include "emoticon/EmoticonModal.h"
#include "emoticon/EmoticonSets.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace EmoticonFixtures;

namespace {

const QString kUser = QStringLiteral("u2001");

// The second argument is the shortcut and the third the still, which goes to strShowImagePath
// while the image goes to strImagePath. A test that leaves the still out hands the grid an empty
// one.
GIFEMOTICON record(const QString& image, const QString& shortcut = QString(), const QString& still = QString())
{
    GIFEMOTICON e;
    e.strImagePath = image;
    e.strShowImagePath = still;
    e.strShortCut = shortcut;
    e.strExplain = QStringLiteral("x");
    return e;
}

// A larger n gives a later time key: cloudRecord(3, p) has the id "r3" and the time "1000003". The
// keys are text, and since those made here all have seven digits, comparing them as strings gives
// the same order as comparing the numbers.
GIFEMOTICON cloudRecord(int n, const QString& image)
{
    GIFEMOTICON e = record(image);
    e.strRequestId = QStringLiteral("r%1").arg(n);
    e.strTime = QString::number(1000000 + n);
    return e;
}

// What a context menu showed when it was run.
struct MenuSeen
{
    // Stays false when a right click ran no menu; the other fields then hold their reset values
    // and say nothing about a menu.
    bool shown = false;
    bool moveFirstEnabled = false;
    bool moveVisible = false;
    bool moveEnabled = false;
    // The texts of the submenu in its own order, so a comparison with a list checks the order of
    // the groups too.
    QStringList moveTargets;
    // Pointers the struct does not own. Tests trigger them after the menu has returned, so they
    // can be used only as long as the grid's menu and its actions exist.
    QList<QAction*> actions;
};

// The grid's pictures, beside the program as the grid reads them.
void installGridPictures()
{
    const QString from = QFINDTESTDATA("../../Resources/images") + QLatin1Char('/');
    const QStringList pictures{QStringLiteral("searchfriend/kvim_Loading.gif"), QStringLiteral("icon/failed.png"),
                               QStringLiteral("icon/addImage.png")};
    // Paired with the list above by position: the first picture becomes the placeholder, the
    // second the failed mark, the third the add tile. A change to one list needs the same change
    // in the other.
    const QStringList targets{CImageTable::placeholderPath(), CImageTable::failedMarkPath(), CImageTable::addTilePath()};
    for (int n = 0; n < pictures.size(); ++n) {
        // QFile::copy does not create folders, so the target's folder has to be there first.
        QDir().mkpath(QFileInfo(targets.at(n)).path());
        // A file already in place is kept, which makes repeated calls cheap; hostileCell calls
        // this for each of its rows.
        if (!QFileInfo::exists(targets.at(n)))
            QFile::copy(from + pictures.at(n), targets.at(n));
    }
}

} // namespace

// The emoticon grid with the real store on a temporary home: cells, the cloud add tile,
// the menu, clicks, downloads, the one-job lock and the cell animation.
class TestImageTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHome> m_home;
    // The texts of the tips in the order they came; the hook drops its first argument. Within a
    // test the list keeps growing unless the test clears it, so comparisons name the earlier tips
    // as well.
    QStringList m_tips;
    // Filled by the window hook while a menu runs and emptied by rightClick before the next one.
    MenuSeen m_menu;
    // What the window hook returns for a window that is not a menu: in deleteAll 1 confirms and 0
    // cancels.
    int m_dialogAnswer = 1;

    CEmoticonManager* store() { return CEmoticonManager::instance(); }

    // The concrete model is needed to reach an item and its size hint. The cast gives null if the
    // grid has another kind of model.
    static QStandardItemModel* modelOf(CImageTable& grid)
    {
        return qobject_cast<QStandardItemModel*>(grid.model());
    }

    // A row outside the model gives an invalid index and so an empty string, not a crash; a
    // comparison with an expected text then fails cleanly.
    static QString roleAt(CImageTable& grid, int row, int role)
    {
        return grid.model()->index(row, 0).data(role).toString();
    }

    // In viewport coordinates, which is what send and QTest::mouseClick on the viewport expect.
    // The cell must be laid out in view for the point to hit it.
    static QPoint cellCentre(CImageTable& grid, int row)
    {
        return grid.visualRect(grid.model()->index(row, 0)).center();
    }

    // QVERIFY leaves only this helper when it fails, so the calling test runs on with the failure
    // recorded.
    void showGrid(CImageTable& grid, const QString& group, int columns)
    {
        grid.resize(300, 240);
        grid.setGroupName(group);
        grid.setColumnCount(columns);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // The event goes to the viewport, where an item view gets its mouse input, and is handled
    // before this returns. A test can therefore look at the state straight after a move, before
    // the event loop has delivered any decoded frame.
    static void send(CImageTable& grid, QEvent::Type type, const QPoint& at, Qt::MouseButton button)
    {
        // Qt reports the buttons held after the event, so a release carries none. A move sent with
        // Qt::NoButton is a plain hover.
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &event);
    }

    void rightClick(CImageTable& grid, int row)
    {
        // Reset before the click, so that a click which runs no menu leaves shown false and does
        // not keep the previous menu's answers.
        m_menu = MenuSeen();
        // A negative row stands for empty space: the point lies 5 pixels from the right and bottom
        // edges of the 300x240 grid from showGrid. With three cells in six columns, no cell
        // reaches that corner.
        const QPoint at = row < 0 ? QPoint(295, 235) : cellCentre(grid, row);
        send(grid, QEvent::MouseButtonPress, at, Qt::RightButton);
        send(grid, QEvent::MouseButtonRelease, at, Qt::RightButton);
    }

    // Searches the last menu's own actions first and then the submenu's, which the hook appended,
    // so "g2" is found as a move target. The first match wins. Callers use the result at once, so
    // they must ask for a text that menu had.
    QAction* menuAction(const QString& text)
    {
        for (QAction* action : m_menu.actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Adds pictures to an own group through the store's job.
    void fillGroup(const QString& group, int count, int firstPicture)
    {
        QStringList files;
        for (int n = 0; n < count; ++n)
            files << writePicture(m_home->pictures(), firstPicture + n);
        // The spy has to exist before the job starts, or a quick finish could go uncounted and the
        // wait below would run into its timeout.
        QSignalSpy finished(store(), &CEmoticonManager::signal_addEmoticonFinished);
        // The job takes no arguments for these: its target group and its files have to be set on
        // the store before startJob.
        store()->setJobGroup(group);
        store()->setAddFiles(files);
        store()->startJob(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        StoreHome::waitIdle();
    }

private slots:
    // The home is made before the first call to the store, since the store works on it from then
    // on. Both hooks capture this object and are taken off again in cleanupTestCase.
    void initTestCase()
    {
        m_home = std::make_unique<StoreHome>(kUser);
        QVERIFY(m_home->isValid());
        CEmoticonManager::setTipHook([this](const QString&, const QString& text) { m_tips << text; });
        // Called in place of running a modal window. A menu is recorded and answered with 0,
        // whatever m_dialogAnswer holds; another window gets m_dialogAnswer.
        EmoticonModal::setHook([this](QWidget* window) {
            if (auto* menu = qobject_cast<QMenu*>(window)) {
                m_menu.shown = true;
                m_menu.actions = menu->actions();
                // The menu is read by position: action 0 is the one that moves a cell to the front
                // and action 1 carries the submenu of target groups. A new entry placed before
                // them in the menu would break these reads.
                m_menu.moveFirstEnabled = menu->actions().at(0)->isEnabled();
                QMenu* move = menu->actions().at(1)->menu();
                m_menu.moveVisible = menu->actions().at(1)->isVisible();
                m_menu.moveEnabled = move->isEnabled();
                for (QAction* target : move->actions())
                    m_menu.moveTargets << target->text();
                // The targets are appended after the top-level actions so that menuAction can find
                // and trigger them as well.
                m_menu.actions << move->actions();
                return 0;
            }
            return m_dialogAnswer;
        });
        // The menu rows rely on exactly these two groups: a cell of g1 is offered "default" and
        // "g2", one of the default group "g1" and "g2".
        store()->addGroup(QStringLiteral("g1"));
        store()->addGroup(QStringLiteral("g2"));
        QCOMPARE(store()->userGroups(), (QStringList{"g1", "g2"}));
    }

    // The order matters: running jobs end first, as they may still call the hooks or use the home;
    // then the hooks that capture this object go, and the home is released last.
    void cleanupTestCase()
    {
        StoreHome::waitIdle();
        EmoticonModal::setHook({});
        CEmoticonManager::setTipHook({});
        m_home.reset();
    }

    // QtTest runs this before each test function and before each row of its data, so no row sees
    // the tips, the menu or the dialog answer of another.
    void init()
    {
        m_tips.clear();
        m_menu = MenuSeen();
        m_dialogAnswer = 1;
    }

    // Runs after a failed test too. A job that a test left running ends here and does not reach
    // into the next one.
    void cleanup() { StoreHome::waitIdle(); }

    // The widths belong to a grid 300 pixels wide. With 6 columns each has 300 / 6 = 50 pixels, of
    // which a classic cell takes 48 and a default one 47. Without a usable column count the width
    // stays at 40 for the classic set and 39 for the default set and g1.
    void cellWidth_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("expected");
        QTest::newRow("classic, 6 columns") << "classicemotion" << 6 << 48;
        QTest::newRow("default, 6 columns") << "default" << 6 << 47;
        QTest::newRow("pellow, 8 columns") << "pellowemotion" << 8 << 35;
        QTest::newRow("classic, no columns: unchanged") << "classicemotion" << 0 << 40;
        QTest::newRow("default, no columns: one less") << "default" << 0 << 39;
        QTest::newRow("negative count counts as none") << "g1" << -3 << 39;
    }

    void cellWidth()
    {
        QFETCH(QString, group);
        QFETCH(int, columns);
        QFETCH(int, expected);
        // The expected widths are unscaled pixels and would not hold where the grid scales its
        // cells.
        if (DpiScale::scaleFactor() != 1.0)
            QSKIP("sizes are given at DPI factor 1");
        CImageTable grid;
        grid.resize(300, 200);
        grid.setGroupName(group);
        grid.setColumnCount(columns);
        QCOMPARE(grid.cellWidth(), expected);
        // An added item has to take over the computed width as a square size hint, since the hint
        // is what lays out the cell.
        grid.addEmoticonFile(writePicture(m_home->pictures(), 1));
        QCOMPARE(modelOf(grid)->item(0)->sizeHint(), QSize(expected, expected));
    }

    // A small WebP still of the first built-in set is shown; its GIF plays and is sent.
    void webpStillPlaysAndSendsGif()
    {
        const QString folder = m_home->pictures() + QStringLiteral("/Resources/Emotion");
        QDir().mkpath(folder);
        const QString webp = folder + QStringLiteral("/kvim_small_a001_smile.webp");
        const QString gif = folder + QStringLiteral("/kvim_small_a001_smile.gif");
        // The still has the base name of the other two files and is handed over in the record as
        // the path to show.
        const QString still = writePicture(folder, 3, QStringLiteral("kvim_small_a001_smile.png"));
        // A real animation under the WebP's base name: the grid is expected to find it by swapping
        // the ending .webp for .gif.
        QVERIFY(QFile::copy(QFINDTESTDATA("../../Resources/emotion/classic/0_weixiao.gif"), gif));
        // Four letters are no picture, so whatever plays or is sent below has to come from the
        // GIF.
        writeText(webp, "RIFF");

        CImageTable grid;
        showGrid(grid, QStringLiteral("pellowemotion"), 8);
        grid.setEmoticonList({record(webp, QStringLiteral("/:wx"), still)});
        // The record named the WebP, yet the cell already holds the GIF's path. The hover and the
        // click below work from this role.
        QCOMPARE(roleAt(grid, 0, CImageTable::ImagePathRole), gif);
        QCOMPARE(roleAt(grid, 0, CImageTable::PreviewPathRole), still);
        // The key of whatever the cell holds before the hover; a null pixmap has the key 0. A
        // different key later shows that a frame was put into the cell.
        const qint64 stillKey = grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey();

        send(grid, QEvent::MouseMove, cellCentre(grid, 0), Qt::NoButton);
        // The animation is a child of the grid, which lets the tests find it without an accessor.
        CellAnimation* movie = grid.findChild<CellAnimation*>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), gif);
        // Frames arrive through the event loop, so the change is waited for and not expected
        // straight after the move.
        QTRY_VERIFY_WITH_TIMEOUT(
            grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey() != stillKey, 10000);

        // The signal carries the group, the shortcut and the path of the file to send, in that
        // order; other tests read the path as argument 2.
        QSignalSpy selected(&grid, &CImageTable::signal_selectEmoticon);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(grid, 0));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0), (QList<QVariant>{"pellowemotion", "/:wx", gif}));
        // The click ended the animation and put the still back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An object given to deleteLater stays a child of the grid until its deferred delete is
        // delivered, so this check holds only after the step above.
        QVERIFY(!grid.findChild<CellAnimation*>());
        QVERIFY(grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    }

    // Hostile pictures in a group: the grid reads none of them while it fills or paints,
    // shows what can be shown at the cell's size and keeps its memory.
    void hostilePictures()
    {
        const QString folder = m_home->pictures() + QStringLiteral("/hostile");
        const QStringList names = HostilePictures::make(folder);
        const QString photo = folder + QStringLiteral("/photo.png");
        QVERIFY(HostilePictures::write(photo, HostilePictures::png(1600, 1200)));
        // The sound photo first, in view however long the table grows.
        QList<GIFEMOTICON> list{record(photo, QStringLiteral("/:photo"))};
        for (const QString& name : names)
            list << record(folder + QLatin1Char('/') + name, QStringLiteral("/:") + name);

        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 4);
        PictureCache* cache = PictureCache::instance();
        QVERIFY(cache);
        // Pictures cached by earlier tests would be ready at once, and the check that some are
        // still pending would fail.
        cache->clear();
        grid.setEmoticonList(list);
        // Grabbing paints the grid at once on this thread, and painting is what asks the cache for
        // the pictures.
        grid.grab();
        // Filled and painted with every picture still on its way.
        for (int row = 0; row < list.size(); ++row)
            QVERIFY(grid.model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QVERIFY(cache->pendingCount() > 0);

        // Only the decoding, the second paint and the hovering are measured; making the files and
        // filling the grid lie outside. A QVERIFY that fails in here leaves the lambda alone, not
        // the test.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            QVERIFY(cache->waitForIdle(60000));
            grid.grab();
            // Hovering every cell: refused files and long animations play nothing big.
            for (int row = 0; row < list.size(); ++row)
                send(grid, QEvent::MouseMove, cellCentre(grid, row), Qt::NoButton);
            // Gives the animations started by the hovering time to decode, so that their memory
            // counts in the measured peak.
            QTest::qWait(200);
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const int cell = grid.cellWidth();
        // The cell less 4 pixels on each side, the same inset as in slowFilesDoNotHoldTheGrid. The
        // size, ratio and fit say which rendering of the photo is meant.
        const QPixmap shown = cache->picture(photo, QSize(cell - 8, cell - 8), grid.devicePixelRatioF(), PictureFile::Inside);
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= cell && shown.height() <= cell);
    }

    // Two files that would take long, in the last cells (painted last, so decoded first): the
    // sound pictures of the grid are shown without waiting for them. Neither is decoded by
    // the workers of a moment; the one over every budget ends refused.
    void slowFilesDoNotHoldTheGrid()
    {
        const QString folder = m_home->pictures() + QStringLiteral("/slow");
        QDir().mkpath(folder);
        QList<GIFEMOTICON> list;
        // These 16 fill rows 0 to 15. The two slow files added after them take rows 16 and 17, and
        // the checks below rely on those numbers.
        for (int n = 0; n < 16; ++n) {
            const QString file = folder + QStringLiteral("/p%1.png").arg(n);
            QVERIFY(HostilePictures::write(file, HostilePictures::png(64, 64, 0x102030 * (n + 1))));
            list << record(file, QStringLiteral("/:p"));
        }
        const QString over = folder + QStringLiteral("/scans.jpg");
        const QString large = folder + QStringLiteral("/large.png");
        // 8000 x 5000 is 40 million pixels; the large PNG on the next line has 9 million. The
        // first is expected to be refused, the second to be shown in the end.
        QVERIFY(HostilePictures::write(over, HostilePictures::progressiveJpeg(8000, 5000, 100)));
        QVERIFY(HostilePictures::write(large, HostilePictures::png(3000, 3000)));
        list << record(over, QStringLiteral("/:s")) << record(large, QStringLiteral("/:l"));

        CImageTable grid;
        // Large enough to keep every cell in view: 18 cells in 6 columns make 3 rows. A cell out
        // of view would not be painted, and the slow files have to be asked for by the paint.
        grid.resize(400, 400);
        grid.setGroupName(QStringLiteral("g1"));
        grid.setColumnCount(6);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        PictureCache* cache = PictureCache::instance();
        cache->clear();
        // The counters belong to the shared cache and may hold counts from earlier tests, so the
        // checks compare differences.
        const PictureCache::Lanes before = cache->lanes();
        grid.setEmoticonList(list);
        const int inset = DpiScale::scaleValue(4);
        // Asks for a still at the size a paint uses, the cell less its inset. A null result means
        // that it is not decoded yet or was refused, and the refused flag tells the two apart. The
        // twin flag is needed for the call but not looked at.
        const auto still = [&](int row, bool* refused) {
            const QModelIndex index = grid.model()->index(row, 0);
            const QRect cell = grid.visualRect(index).adjusted(inset, inset, -inset, -inset);
            bool twin = false;
            return CImageTable::stillOf(index, cell.size(), grid.devicePixelRatioF(), &twin, refused);
        };
        // Painted as the event loop paints it, until every sound picture shows; looked at in
        // the order of a paint.
        const auto soundShown = [&] {
            // repaint() paints before it returns, so every round of the retry loop asks for the
            // pictures again.
            grid.viewport()->repaint();
            bool whole = true;
            for (int row = 0; row < list.size(); ++row) {
                bool refused = false;
                // The still is asked for before the row is compared, so rows 16 and 17 are
                // requested in each round too. They only do not count towards the result, and the
                // loop runs on after a missing picture to keep the order of a paint.
                if (still(row, &refused).isNull() && row < 16)
                    whole = false;
            }
            return whole;
        };
        QTRY_VERIFY_WITH_TIMEOUT(soundShown(), TestWait::bound(1000));
        // Exactly the two slow files were passed on; the sound ones were decoded without that.
        QCOMPARE(cache->lanes().passedOn - before.passedOn, 2);
        QVERIFY(cache->waitForIdle(TestWait::bound(5000)));
        bool refused = false;
        // The refused file gives no picture and sets the flag, while the large PNG in row 17, slow
        // but within the budget, ends with one.
        QVERIFY(still(16, &refused).isNull());
        QVERIFY(refused);
        QCOMPARE(cache->lanes().overBudget - before.overBudget, 1);
        QVERIFY(!still(17, &refused).isNull());
    }

    // Each hostile file in a cell: a refused or missing one is marked (never a blank cell)
    // and cannot be chosen; hovering reads nothing on this thread, and an animation's frames
    // come at the cell's size, as many as a bounded decode gives.
    void hostileCell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chosen"); // a click hands it over
        QTest::addColumn<bool>("plays");
        for (const QString& name : HostilePictures::names()) {
            // Of the names HostilePictures gives, only frames.gif is expected to be accepted. The
            // others must end as a mark that cannot be chosen.
            const bool shown = name == QLatin1String("frames.gif");
            QTest::newRow(qPrintable(name)) << name << shown << shown;
        }
        QTest::newRow("missing file") << "none.png" << false << false;
        QTest::newRow("sound GIF") << "sound.gif" << true << true;
        // One frame at full size is 2048 x 2048 x 4 bytes = 16 MiB, so five kept that way would
        // already pass the 64 MiB allowed below. The row passes only if frames are kept small and
        // their number is bounded.
        QTest::newRow("2048x2048 GIF of 999 frames") << "canvas.gif" << true << true;
        // The canvas is a harmless 40x30 while the frames claim 16000x16000, so a check of the
        // canvas size alone would let the file through.
        QTest::newRow("GIF of clipped 16000x16000 frames") << "clipped.gif" << false << false;
    }

    void hostileCell()
    {
        QFETCH(QString, name);
        QFETCH(bool, chosen);
        QFETCH(bool, plays);
        // The marks are pictures read from files beside the program. Without them a refused cell
        // would have nothing to draw and would count as blank.
        installGridPictures();
        const QString folder = m_home->pictures() + QStringLiteral("/hostile");
        HostilePictures::make(folder);
        QVERIFY(HostilePictures::write(folder + QStringLiteral("/sound.gif"), HostilePictures::gif(40, 30, 3)));
        QVERIFY(HostilePictures::write(folder + QStringLiteral("/canvas.gif"), HostilePictures::gif(2048, 2048, 999)));
        QVERIFY(HostilePictures::write(folder + QStringLiteral("/clipped.gif"),
                                       HostilePictures::gif(40, 30, 3, QSize(16000, 16000))));
        const QString file = folder + QLatin1Char('/') + name;

        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 4);
        // The files are written again for each row under the same names, so the cache starts empty
        // here.
        PictureCache::instance()->clear();
        grid.setEmoticonList({record(file, QStringLiteral("/:x"))});
        const QRect cell = grid.visualRect(grid.model()->index(0, 0));
        // Takes the cell's top left pixel as the background and looks for one that differs. This
        // works because pictures are drawn inside an inset, which leaves the corner free.
        const auto blank = [&grid, &cell]() {
            const QImage shown = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb background = shown.pixel(cell.topLeft());
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    if (shown.pixel(x, y) != background)
                        return false;
                }
            }
            return true;
        };
        // Anything drawn ends the wait, be it the picture or a mark.
        QTRY_VERIFY_WITH_TIMEOUT(!blank(), 20000);

        QSignalSpy selected(&grid, &CImageTable::signal_selectEmoticon);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(selected.size(), chosen ? 1 : 0);
        // Argument 2 of the signal is the path; an accepted file is handed over under its own
        // name, without any conversion.
        if (chosen)
            QCOMPARE(selected.at(0).at(2).toString(), file);

        // The decoration role holds the frame of a running animation. The still is painted without
        // it, so a null pixmap here means that no frame has come, not that the cell is empty.
        const auto frame = [&grid]() { return grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>(); };
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            send(grid, QEvent::MouseMove, cell.center(), Qt::NoButton);
            // Nothing was decoded while the pointer moved.
            QVERIFY(frame().isNull());
            // Only a file that plays is waited for. One that does not is given its time further
            // down, outside the measured part.
            if (plays)
                QTRY_VERIFY_WITH_TIMEOUT(!frame().isNull(), 20000);
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const CellAnimation* movie = grid.findChild<CellAnimation*>();
        if (!plays) {
            // Whatever the worker made of it, no frame comes.
            QTest::qWait(300);
            QVERIFY(frame().isNull());
            return;
        }
        QVERIFY(movie);
        // Dividing by the device ratio turns the frame's pixels into the units of the cell
        // rectangle; on a 2x screen a frame of 80 pixels counts as 40.
        QVERIFY(frame().width() / frame().devicePixelRatio() <= cell.width());
        QVERIFY(frame().height() / frame().devicePixelRatio() <= cell.height());
        const PictureFile::Header header = PictureFile::readHeader(file);
        QVERIFY(movie->frameCount() <= PictureFile::kMaxFrames);
        // The second cap is on frames times canvas area, so a large canvas gets fewer frames. The
        // product needs 64 bits: 999 frames of 2048 x 2048 are 4,190,109,696 pixels, more than an
        // int holds.
        QVERIFY(qint64(movie->frameCount()) * header.size.width() * header.size.height()
                <= CellAnimation::kMaxDecodedPixels);
    }

    // The hovered file is renamed over by a small GIF and a GIF of a 16000x16000 canvas by
    // turns: what is checked is what is decoded, so the large one never is.
    void hoverWhileFileSwapped()
    {
        const QString folder = m_home->pictures() + QStringLiteral("/swap");
        QDir().mkpath(folder);
        const QString small = folder + QStringLiteral("/small.gif");
        const QString huge = folder + QStringLiteral("/huge.gif");
        const QString target = folder + QStringLiteral("/shown.gif");
        QVERIFY(HostilePictures::write(small, HostilePictures::gif(40, 30, 3)));
        // Decoded whole at 4 bytes a pixel this canvas would take 1,024,000,000 bytes, about 977
        // MiB. A single decode of it would show up clearly against the limit of 64 MiB below.
        QVERIFY(HostilePictures::write(huge, HostilePictures::gif(16000, 16000, 1)));
        // The target starts as a small GIF, so that the cell has a valid file before the swapping
        // begins.
        QVERIFY(HostilePictures::write(target, HostilePictures::gif(40, 30, 3)));
        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 4);
        grid.setEmoticonList({record(target, QStringLiteral("/:s"))});
        const QRect cell = grid.visualRect(grid.model()->index(0, 0));
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            // Declared inside the measured block, so the swapper is there for all thirty passes
            // and is gone before the growth is judged.
            HostilePictures::Swapper swapper(small, huge, target);
            // A pointer passing over the cell again and again.
            for (int n = 0; n < 30; ++n) {
                // Leaving ends the running animation. Without it the next move would stay on the
                // same cell and have no reason to open the file again.
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(&grid, &leave);
                send(grid, QEvent::MouseMove, cell.center(), Qt::NoButton);
                // Lets the event loop run and frames arrive; thirty passes of 30 ms give the swap
                // about 0.9 seconds to fall between a check and a decode.
                QTest::qWait(30);
                const QPixmap frame = grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
                // A null pixmap has width 0 and passes: the swap may leave a pass without a frame,
                // but a frame that comes must fit the cell.
                QVERIFY(frame.width() / frame.devicePixelRatio() <= cell.width());
            }
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    }

    // A cell follows its file when a copy keeps size and times (cp -p, tar).
    void cellFollowsReplacementWithSameTimes_data()
    {
        QTest::addColumn<bool>("inPlace");
        // The two ways differ for the file system: rewriting keeps the same file and changes its
        // content, while a rename puts another file under the name. A cell has to notice both.
        QTest::newRow("rewritten in place") << true;
        QTest::newRow("renamed over") << false;
    }

    void cellFollowsReplacementWithSameTimes()
    {
        QFETCH(bool, inPlace);
        const QString file = m_home->pictures() + QStringLiteral("/kept-times.png");
        // Red first and blue later, both 24x24, so that the colour alone tells which version is
        // drawn.
        QVERIFY(HostilePictures::write(file, HostilePictures::png(24, 24, 0xff0000)));
        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 4);
        grid.setEmoticonList({record(file, QStringLiteral("/:k"))});
        const QPoint centre = grid.visualRect(grid.model()->index(0, 0)).center();
        // The grab paints anew, and the mask removes the alpha byte: an opaque red pixel reads
        // 0xffff0000 and becomes 0xff0000.
        const auto shown = [&grid, &centre]() { return grid.viewport()->grab().toImage().pixel(centre) & 0xffffff; };
        // The first version has to be on screen before it is replaced. Otherwise the blue file
        // could be the first one read, and the test would pass without any change being noticed.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QRgb(0xff0000), 10000);
        QThread::msleep(20); // past the file system's clock grain
        QVERIFY(HostilePictures::replaceKeepingTimes(file, HostilePictures::png(24, 24, 0x0000ff), inPlace));
        // Nothing tells the grid about the new file. The repaints done by the repeated grabs have
        // to be enough for it to look again.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QRgb(0x0000ff), 10000);
    }

    // The built-in sets as the picker shows them: every cell's file is there and is a picture,
    // the animated ones play, and a click hands over a file that is there.
    void builtInSetsPlayAndSendExistingFiles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("animated");
        // Every set but "emoji" counts as animated, which decides below whether GIFs are demanded
        // and a hover is tried.
        for (const EmoticonSet& set : EmoticonSets::all())
            QTest::newRow(qPrintable(set.key)) << set.key << (set.key != QLatin1String("emoji"));
    }

    void builtInSetsPlayAndSendExistingFiles()
    {
        QFETCH(QString, key);
        QFETCH(bool, animated);
        // The working folder belongs to the whole process. It is switched for the loading alone
        // and put back before the first QVERIFY, since a failing one would leave the function with
        // the folder still changed.
        const QString before = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        const QList<GIFEMOTICON> records =
            EmoticonSets::parse(EmoticonSets::jsonText(key), EmoticonSets::absoluteFolder(key), !animated).records;
        QDir::setCurrent(before);
        QVERIFY(!records.isEmpty());
        CImageTable grid;
        showGrid(grid, key, 8);
        grid.setEmoticonList(records);
        for (int row = 0; row < records.size(); ++row) {
            const QString image = roleAt(grid, row, CImageTable::ImagePathRole);
            const PictureFile::Header header = PictureFile::readHeader(image);
            // Only the header is read, so each cell of a large set can be checked without decoding
            // it. The path goes into the message, as the row name tells the set but not the file.
            QVERIFY2(header.refusal == PictureFile::Accepted, qPrintable(image));
            if (animated)
                QVERIFY2(header.format == "gif", qPrintable(image));
        }
        QSignalSpy selected(&grid, &CImageTable::signal_selectEmoticon);
        const QRect cell = grid.visualRect(grid.model()->index(0, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(selected.size(), 1);
        QVERIFY(QFileInfo(selected.at(0).at(2).toString()).isFile());
        if (!animated)
            return;
        send(grid, QEvent::MouseMove, cell.center(), Qt::NoButton);
        // More than one frame shows that the GIF really moves; a file with a single frame would
        // pass the format check above and fail here. The animation has to exist right after the
        // move, since it is used without a check.
        QTRY_VERIFY_WITH_TIMEOUT(grid.findChild<CellAnimation*>()->frameCount() > 1, 10000);
    }

    // An animation plays at the cell's size and stops at the frame cap.
    void animationAtCellSize()
    {
        const QString gif = m_home->pictures() + QStringLiteral("/big.gif");
        // 400x300 is several times larger than a cell of a 300 pixel grid with 6 columns, so a
        // frame left at its own size would fail the width checks.
        QVERIFY(HostilePictures::write(gif, HostilePictures::gif(400, 300, 3)));
        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 6);
        grid.setEmoticonList({record(gif, QStringLiteral("/:g"))});
        send(grid, QEvent::MouseMove, cellCentre(grid, 0), Qt::NoButton);
        CellAnimation* movie = grid.findChild<CellAnimation*>();
        QVERIFY(movie);
        QTRY_VERIFY_WITH_TIMEOUT(!grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull(), 10000);
        QVERIFY(movie->scaledSize().width() <= grid.cellWidth());
        QVERIFY(grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().width() <= grid.cellWidth());
        // The slot is called by hand with the cap as frame number, which tests the stop without
        // playing that many frames.
        grid.slot_frameChanged(PictureFile::kMaxFrames);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!grid.findChild<CellAnimation*>());
        QVERIFY(grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    }

    // The movie's file no longer names an item while it is emitting its frame signal.
    void animationEndingInsideItsFrameSignal()
    {
        const QString gif = m_home->pictures() + QStringLiteral("/a.gif");
        // QFile::copy fails when the target exists, so leftovers have to go first.
        QFile::remove(gif);
        QVERIFY(QFile::copy(QFINDTESTDATA("../../Resources/emotion/classic/1_piezui.gif"), gif));
        const QString other = m_home->pictures() + QStringLiteral("/other.gif");
        QFile::remove(other);
        QVERIFY(QFile::copy(gif, other));

        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 6);
        grid.setEmoticonList({record(gif, QStringLiteral("/:a"))});
        send(grid, QEvent::MouseMove, cellCentre(grid, 0), Qt::NoButton);
        // The guarded pointer turns null when the animation is deleted, which is how the test sees
        // its end.
        QPointer<CellAnimation> movie = grid.findChild<CellAnimation*>();
        QVERIFY(movie);
        // Restarts the grid's own animation on a file that no cell names. When its frame signal
        // arrives, the grid finds no item for it and has to end the animation while that object is
        // still emitting, so deleting it on the spot would be fatal.
        movie->start(other, QSize(30, 30), 1.0, false);
        QTRY_VERIFY_WITH_TIMEOUT(movie.isNull(), 10000);
        // A later pass over the cell starts a new animation.
        send(grid, QEvent::MouseMove, cellCentre(grid, 0), Qt::NoButton);
        QVERIFY(grid.findChild<CellAnimation*>());
    }

    // The tile is there below 500 records and counts as a row itself. 499 records and the tile
    // make 500 rows. 501 less 2 removed are 499, so the tile returns and there are 500 again. 499
    // and one added are 500 records, so the tile goes and the row count stays at 500.
    void addTile_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("tile");
        QTest::addColumn<int>("rows");
        QTest::newRow("499 entries: tile first") << 499 << 0 << 0 << true << 500;
        QTest::newRow("500 entries: no tile") << 500 << 0 << 0 << false << 500;
        QTest::newRow("501 entries: no tile") << 501 << 0 << 0 << false << 501;
        QTest::newRow("501, two removed: tile back") << 501 << 2 << 0 << true << 500;
        QTest::newRow("499 and the tile, one added: tile gone") << 499 << 0 << 1 << false << 500;
    }

    void addTile()
    {
        QFETCH(int, records);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(bool, tile);
        QFETCH(int, rows);
        // One real file serves all the records, so no cell of up to 501 has to be downloaded.
        const QString picture = writePicture(store()->cloudDir(), 1, QStringLiteral("shared.png"));
        QList<GIFEMOTICON> list;
        for (int n = 1; n <= records; ++n)
            list << cloudRecord(n, picture);
        CImageTable grid;
        grid.setGroupName(QStringLiteral("cloudImg"));
        grid.setEmoticonList(list);
        QStringList gone;
        for (int n = 1; n <= removed; ++n)
            gone << QStringLiteral("r%1").arg(n);
        // In the rows that remove nothing this is called with an empty list and must leave the
        // grid as it is.
        grid.removeEmoticons(gone);
        // The number 9000 lies beyond the 501 ids used above, so the added record is a new one and
        // not an update.
        if (added)
            grid.addEmoticon(cloudRecord(9000, picture), false);

        QCOMPARE(grid.model()->rowCount(), rows);
        // The request id "0" marks the tile. The comparison works both ways: a tile in row 0 where
        // none is expected fails as well.
        QCOMPARE(roleAt(grid, 0, CImageTable::RequestIdRole) == QLatin1String("0"), tile);
        if (tile) {
            QCOMPARE(roleAt(grid, 0, CImageTable::ImagePathRole), CImageTable::addTilePath());
            // The grid puts the largest time key first, so the tile keeps its place by having a
            // larger key than the newest record.
            QVERIFY(roleAt(grid, 0, CImageTable::TimeKeyRole) > roleAt(grid, 1, CImageTable::TimeKeyRole));
            // The tile is chosen like any cell; the picker acts on it.
            QSignalSpy selected(&grid, &CImageTable::signal_selectEmoticon);
            grid.slot_itemClicked(grid.model()->index(0, 0));
            QCOMPARE(selected.at(0), (QList<QVariant>{"cloudImg", "0", CImageTable::addTilePath()}));
        }
    }

    // The tile keeps the head through adds with larger keys and cloud reordering.
    void tileStaysFirst()
    {
        const QString picture = writePicture(store()->cloudDir(), 1, QStringLiteral("shared.png"));
        CImageTable grid;
        grid.setGroupName(QStringLiteral("cloudImg"));
        grid.setEmoticonList({cloudRecord(1, picture), cloudRecord(2, picture)});
        GIFEMOTICON newer = cloudRecord(3, picture);
        newer.strTime = QStringLiteral("5000000");
        grid.addEmoticon(newer, false);
        grid.sortItems(true);
        QCOMPARE(roleAt(grid, 0, CImageTable::RequestIdRole), QStringLiteral("0"));
        // The tile's key is the largest record key plus one: r3 came with 5000000, so the tile
        // moves from the value it had to 5000001.
        QCOMPARE(roleAt(grid, 0, CImageTable::TimeKeyRole), QStringLiteral("5000001"));
        GIFEMOTICON moved = cloudRecord(1, picture);
        moved.strTime = QStringLiteral("7000000");
        // Only the key of r1 changes. Of the records it was the last with 1000001; with 7000000 it
        // passes r3 and r2 and stops behind the tile, whose key is raised to 7000001.
        grid.updateSortKeys({moved});
        QCOMPARE(roleAt(grid, 0, CImageTable::RequestIdRole), QStringLiteral("0"));
        QCOMPARE(roleAt(grid, 1, CImageTable::RequestIdRole), QStringLiteral("r1"));
        QCOMPARE(roleAt(grid, 0, CImageTable::TimeKeyRole), QStringLiteral("7000001"));
    }

    void menu_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("row");       // -1: empty space
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("menuEnabled");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("moveFirst");
        QTest::addColumn<bool>("moveVisible");
        QTest::addColumn<QStringList>("targets");
        const QStringList none;
        QTest::newRow("built-in set") << "classicemotion" << 0 << false << true << false << false << false << none;
        QTest::newRow("promotion") << "prompImg" << 1 << false << true << false << false << false << none;
        QTest::newRow("cloud add tile") << "cloudImg" << 0 << false << true << false << false << false << none;
        QTest::newRow("cloud downloading cell") << "cloudImg" << 1 << true << true << false << false << false << none;
        // In the cloud group the tile holds row 0, so row 1 is the first picture and has nothing
        // to move ahead of. Row 2 is the earliest that can move to the front, while in an own
        // group it is row 1.
        QTest::newRow("cloud cell after the tile") << "cloudImg" << 1 << false << true << true << false << false << none;
        QTest::newRow("cloud third cell") << "cloudImg" << 2 << false << true << true << true << false << none;
        // The submenu leaves out the group the cell is in: from g1 one can move to "default" and
        // "g2".
        QTest::newRow("own group, first cell") << "g1" << 0 << false << true << true << false << true
                                              << QStringList{"default", "g2"};
        QTest::newRow("own group, second cell") << "g1" << 1 << false << true << true << true << true
                                               << QStringList{"default", "g2"};
        QTest::newRow("default group") << "default" << 1 << false << true << true << true << true
                                      << QStringList{"g1", "g2"};
        QTest::newRow("menu disabled") << "g1" << 1 << false << false << false << false << false << none;
        QTest::newRow("empty space") << "g1" << -1 << false << true << false << false << false << none;
    }

    void menu()
    {
        QFETCH(QString, group);
        QFETCH(int, row);
        QFETCH(bool, downloading);
        QFETCH(bool, menuEnabled);
        QFETCH(bool, shown);
        QFETCH(bool, moveFirst);
        QFETCH(bool, moveVisible);
        QFETCH(QStringList, targets);

        // Both of these groups hold records known by request id and kept in the store's cloud
        // folder; the others hold plain files with shortcuts. The list is built to match.
        const bool cloud = group == QLatin1String("cloudImg") || group == QLatin1String("prompImg");
        const QString folder = cloud ? store()->cloudDir() : m_home->pictures();
        QList<GIFEMOTICON> list;
        for (int n = 1; n <= 3; ++n) {
            const QString picture = writePicture(folder, 40 + n);
            list << (cloud ? cloudRecord(n, picture) : record(picture, QStringLiteral("/:m%1").arg(n)));
        }
        CImageTable grid;
        showGrid(grid, group, 6);
        grid.setEmoticonList(list);
        grid.setMenuEnabled(menuEnabled);
        // A placeholder as image path is what makes a cell count as downloading. The id is read
        // from the model because the row a record lands in depends on the sorting.
        if (downloading)
            grid.updateImagePath(roleAt(grid, row, CImageTable::RequestIdRole), CImageTable::placeholderPath());
        rightClick(grid, row);
        QCOMPARE(m_menu.shown, shown);
        // Without a menu the remaining fields keep their reset values, and comparing them would
        // prove nothing.
        if (!shown)
            return;
        QCOMPARE(m_menu.moveFirstEnabled, moveFirst);
        QCOMPARE(m_menu.moveVisible, moveVisible);
        if (moveVisible)
            QCOMPARE(m_menu.moveTargets, targets);
    }

    void clicksOnDownloads()
    {
        const QString cloud = store()->cloudDir();
        const QString first = writePicture(cloud, 51, QStringLiteral("c1.png"));
        const QString second = writePicture(cloud, 52, QStringLiteral("c2.png"));
        CImageTable grid;
        showGrid(grid, QStringLiteral("cloudImg"), 6);
        grid.setEmoticonList({cloudRecord(1, first), cloudRecord(2, second)});
        grid.updateImagePath(QStringLiteral("r1"), CImageTable::placeholderPath());
        grid.updateImagePath(QStringLiteral("r2"), CImageTable::failedMarkPath());
        // Row 0 is the tile, so the two records share rows 1 and 2 in whatever order the sorting
        // gives. The other one is 3 minus this row: 3 - 1 = 2 and 3 - 2 = 1.
        const int placeholderRow = roleAt(grid, 1, CImageTable::RequestIdRole) == QLatin1String("r1") ? 1 : 2;
        const int failedRow = 3 - placeholderRow;

        QSignalSpy selected(&grid, &CImageTable::signal_selectEmoticon);
        QSignalSpy updated(store(), &CEmoticonManager::signal_upadteImagePath);
        // A click on a cell that is still downloading must change nothing and, as the last check
        // shows, must not send it.
        grid.slot_itemClicked(grid.model()->index(placeholderRow, 0));
        QCOMPARE(roleAt(grid, placeholderRow, CImageTable::ImagePathRole), CImageTable::placeholderPath());

        // A click on a failed cell starts the download again, so both the image and the preview go
        // back from the failed mark to the placeholder.
        grid.slot_itemClicked(grid.model()->index(failedRow, 0));
        QCOMPARE(roleAt(grid, failedRow, CImageTable::ImagePathRole), CImageTable::placeholderPath());
        QCOMPARE(roleAt(grid, failedRow, CImageTable::PreviewPathRole), CImageTable::placeholderPath());
        // The retried record is downloaded again (its file is there: reported at once).
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 10000);
        // The arguments are the request id, the path of the file and 0.
        QCOMPARE(updated.at(0), (QList<QVariant>{"r2", second, 0}));
        QCOMPARE(selected.size(), 0);
    }

    // Missing cloud pictures show the placeholder and are asked for once.
    void missingPicturesAreDownloaded()
    {
        const QString present = writePicture(store()->cloudDir(), 61, QStringLiteral("p1.png"));
        const QString missing = store()->cloudDir() + QStringLiteral("/p2.png");
        QFile::remove(missing);
        CImageTable grid;
        grid.setGroupName(QStringLiteral("cloudImg"));
        // Made before the list is set, because setting the list is what starts the download.
        QSignalSpy updated(store(), &CEmoticonManager::signal_upadteImagePath);
        // Written after the list is set: the download then finds it and reports at once.
        grid.setEmoticonList({cloudRecord(1, present), cloudRecord(2, missing)});
        writePicture(store()->cloudDir(), 62, QStringLiteral("p2.png"));
        // match() stops after one hit unless told otherwise, so a size of 1 says that some cell
        // has the placeholder, not that just one has.
        QCOMPARE(grid.model()->match(grid.model()->index(0, 0), CImageTable::ImagePathRole,
                                     CImageTable::placeholderPath()).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 10000);
        QCOMPARE(updated.at(0).at(0).toString(), QStringLiteral("r2"));
        // The test passes the finished path on itself; the cell gives up its placeholder through
        // this call.
        grid.updateImagePath(QStringLiteral("r2"), missing);
        QCOMPARE(grid.model()->match(grid.model()->index(0, 0), CImageTable::ImagePathRole, missing).size(), 1);
    }

    // One job at a time: a second delete or move gets "dealEmoWait"; a full target group
    // "emoGrpMaxSize"; a finished move takes the cell out.
    void jobs()
    {
        // The group is filled through the store, not just the grid, because the move and delete
        // actions below start real store jobs on these files.
        fillGroup(QStringLiteral("g1"), 3, 70);
        const QList<GIFEMOTICON> records = store()->getEmoticonByGroup(QStringLiteral("g1"));
        QCOMPARE(records.size(), 3);
        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 6);
        grid.setEmoticonList(records);

        // A full target is refused and takes no lock.
        m_home->setGroupSize(QStringLiteral("g2"), 500, records.first());
        rightClick(grid, 1);
        menuAction(QStringLiteral("g2"))->trigger();
        QCOMPARE(m_tips, QStringList{"emoGrpMaxSize"});
        m_home->setGroupSize(QStringLiteral("g2"), 0);

        // A move runs; every job action meanwhile is refused.
        QSignalSpy taken(&grid, &CImageTable::signal_deleteSigleEmo);
        // Kept so that the check after the move can tell which cell went and not just how many are
        // left.
        const QString movedPath = roleAt(grid, 1, CImageTable::ImagePathRole);
        rightClick(grid, 1);
        menuAction(QStringLiteral("g2"))->trigger();
        // A right click on another cell while the move runs must not change which cell is taken
        // out when it ends.
        rightClick(grid, 0);
        menuAction(QStringLiteral("expressDel"))->trigger();
        menuAction(QStringLiteral("movefirst"))->trigger();
        menuAction(QStringLiteral("default"))->trigger();
        // The first tip comes from the full group; the three after it are the refused delete, move
        // to front and move to another group.
        QCOMPARE(m_tips, (QStringList{"emoGrpMaxSize", "dealEmoWait", "dealEmoWait", "dealEmoWait"}));
        StoreHome::waitIdle();
        // The store reports a finished move of another group's grid: this grid keeps its cells.
        emit store()->signal_moveToOtherSuccess(true, QStringLiteral("g2"));
        QCOMPARE(grid.model()->rowCount(), 3);
        // Its own: the cell the move started on goes, though another was right-clicked since.
        rightClick(grid, 1);
        menuAction(QStringLiteral("expressDel"))->trigger();
        // The signal is emitted by hand with this grid's group. The cell the move began on goes
        // and the grid reports it once, though row 1 was right-clicked just before.
        emit store()->signal_moveToOtherSuccess(true, QStringLiteral("g1"));
        QCOMPARE(taken.size(), 1);
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(grid.model()->match(grid.model()->index(0, 0), CImageTable::ImagePathRole, movedPath).isEmpty());
        StoreHome::waitIdle();

        // The lock is free again: a delete starts, and the picker finishes it.
        m_tips.clear();
        rightClick(grid, 0);
        menuAction(QStringLiteral("expressDel"))->trigger();
        QVERIFY(m_tips.isEmpty());
        StoreHome::waitIdle();
        // Starting a delete does not take the cell out; the grid drops it when this is called. Of
        // the three cells one was moved and one deleted, which leaves 1.
        grid.removePendingItem();
        QCOMPARE(grid.model()->rowCount(), 1);
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("emitted");
        QTest::newRow("confirmed") << 1 << 0 << 1;
        QTest::newRow("cancelled") << 0 << 2 << 0;
    }

    // The two records are given to the grid alone, so only its cells and its signal are checked
    // here, not the content of the store's group.
    void deleteAll()
    {
        QFETCH(int, answer);
        QFETCH(int, rowsAfter);
        QFETCH(int, emitted);
        CImageTable grid;
        showGrid(grid, QStringLiteral("g2"), 6);
        grid.setEmoticonList({record(writePicture(m_home->pictures(), 81)), record(writePicture(m_home->pictures(), 82))});
        QSignalSpy emptied(&grid, &CImageTable::signal_deleteAllEmotion);
        // Must be set before the action is triggered, because the confirmation is asked for and
        // answered while trigger() runs.
        m_dialogAnswer = answer;
        rightClick(grid, 0);
        menuAction(QStringLiteral("expressDelAll"))->trigger();
        QCOMPARE(grid.model()->rowCount(), rowsAfter);
        QCOMPARE(emptied.size(), emitted);
    }

    // A double click has no handling: the view's own signals stay silent.
    void doubleClickIsInert()
    {
        CImageTable grid;
        showGrid(grid, QStringLiteral("g1"), 6);
        grid.addEmoticonFile(writePicture(m_home->pictures(), 91));
        QSignalSpy doubled(&grid, &QAbstractItemView::doubleClicked);
        QSignalSpy activated(&grid, &QAbstractItemView::activated);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(grid, 0));
        QCOMPARE(doubled.size(), 0);
        QCOMPARE(activated.size(), 0);
    }

    // Removing cells from a cloud grid forgets them: a later update of their key is a no-op.
    void trimmedCloudCellsAreForgotten()
    {
        const QString picture = writePicture(store()->cloudDir(), 1, QStringLiteral("shared.png"));
        CImageTable grid;
        // This cloud group gets no add tile, so the row counts below are those of the records
        // alone.
        grid.setGroupName(QStringLiteral("prompImg"));
        grid.setEmoticonList({cloudRecord(1, picture), cloudRecord(2, picture), cloudRecord(3, picture)});
        // Leaves r3 waiting for a picture, so that its later update is one the grid would have
        // acted on had the cell stayed.
        grid.updateImagePath(QStringLiteral("r3"), CImageTable::placeholderPath());
        // The result is the number of cells left: 3 less 1 are 2. The next call asks for 5 with 2
        // left, takes what there is and gives 0.
        QCOMPARE(grid.removeItems(false, 1), 2);
        QCOMPARE(grid.removeItems(true, 5), 0);
        grid.updateImagePath(QStringLiteral("r3"), picture);
        grid.updateImagePath(QStringLiteral("r1"), picture);
        // The updates for removed ids neither failed nor brought a cell back.
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // The scroll bar shows its handle only while the pointer is over the grid.
    void scrollBarFollowsThePointer()
    {
        CImageTable grid;
        // Enter and leave go to the grid itself, not to its viewport as the mouse events do, and
        // the grid need not be shown for them.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&grid, &enter);
        QCOMPARE(grid.verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_HOVER);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&grid, &leave);
        QCOMPARE(grid.verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_IDLE);
        // If both style texts were the same, the two comparisons above could not tell the states
        // apart.
        QVERIFY(QSS_SCROLLBAR_HOVER != QSS_SCROLLBAR_IDLE);
    }

    // A still smaller than its cell, like the built-in sets' pictures, is drawn at its size
    // in design pixels: it grows with the screen as the cell does.
    void smallStillGrowsWithTheScreen()
    {
        // A plain red square, so that its drawn width can be counted as red pixels against the
        // background.
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_home->pictures() + QStringLiteral("/still24.png");
        QVERIFY(image.save(path, "PNG"));
        CImageTable grid;
        // The window grows with the DPI factor as well, so the cell keeps its proportion to the
        // still at each scale.
        grid.resize(DpiScale::scaleValue(300), DpiScale::scaleValue(240));
        grid.setGroupName(QStringLiteral("classicemotion"));
        grid.setColumnCount(4);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.addEmoticonFile(path);
        // Counts the red pixels along the middle line of the cell in a fresh grab, so each retry
        // also paints again.
        const auto redWidth = [&grid]() {
            const QRect cell = grid.visualRect(grid.model()->index(0, 0));
            const QImage shown = grid.viewport()->grab().toImage();
            int width = 0;
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor colour = shown.pixelColor(x, cell.center().y());
                width += colour.red() > 200 && colour.green() < 60 ? 1 : 0;
            }
            return width;
        };
        // At factor 1 the line has 24 red pixels. At factor 2 it must have 48; a still left at its
        // own size would give 24 and fail.
        QTRY_COMPARE(redWidth(), DpiScale::scaleValue(24));
    }
    void smallStillOnAScaledScreen()
    {
        // The child runs this same program, so without the check it could start children of its
        // own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        // Only the named test runs in the child, at 192 DPI. What the child printed becomes the
        // failure message, since its own report would not be seen otherwise.
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("smallStillGrowsWithTheScreen")}), output.constData());
    }

    // A built-in emoticon is drawn pixel for pixel: on a 2x screen from its double-size
    // pictures, never its plain ones blown up, and its animation as large as its still.
    void builtInEmoticonIsSharp_data()
    {
        QTest::addColumn<QString>("still");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("drawnFrom");
        QTest::addColumn<QString>("playedFrom");
        struct Row { double factor; const char* tag; const char* still; const char* image; const char* drawnFrom;
                     const char* playedFrom; };
        const Row rows[] = {
            {1.0, "classic", "classic/0_weixiao.png", "classic/0_weixiao.gif", "classic/0_weixiao.png",
             "classic/0_weixiao.gif"},
            {1.0, "emoji", "emoji/Grinning-Face.png", "emoji/Grinning-Face.png", "emoji/Grinning-Face.png", ""},
            {2.0, "classic", "classic/0_weixiao.png", "classic/0_weixiao.gif", "classic/0_weixiao@2x.png",
             "classic/0_weixiao@2x.gif"},
            {2.0, "emoji", "emoji/Grinning-Face.png", "emoji/Grinning-Face.png", "emoji/Grinning-Face@2x.png", ""},
            // As the loader names them: the WEBP animation plays and is sent as its GIF.
            {1.0, "default set", "Emotion/kvim_small_a001_smile.png", "Emotion/kvim_small_a001_smile.webp",
             "Emotion/kvim_small_a001_smile.png", "Emotion/kvim_small_a001_smile.gif"},
            {2.0, "default set", "Emotion/kvim_small_a001_smile.png", "Emotion/kvim_small_a001_smile.webp",
             "Emotion/kvim_small_a001_smile@2x.png", "Emotion/kvim_small_a001_smile@2x.gif"},
        };
        const QString folder = QFINDTESTDATA("../../Resources") + QLatin1Char('/');
        // Names beginning with "Emotion/" lie directly under Resources and the others under
        // Resources/emotion, so "classic/0_weixiao.png" becomes
        // Resources/emotion/classic/0_weixiao.png. An empty name stays empty and stands for no
        // animation.
        const auto in = [&folder](const char* name) {
            const QString path = QLatin1String(name);
            return path.isEmpty() ? QString() : folder + (path.startsWith(QLatin1String("Emotion/")) ? path : QStringLiteral("emotion/") + path);
        };
        for (const Row& row : rows) {
            // The factor is fixed for a process, so only the rows for the current one are added.
            // Those for 2.0 get their turn in the child that builtInEmoticonOnAScaledScreen
            // starts.
            if (qFuzzyCompare(row.factor, DpiScale::scaleFactor()))
                QTest::addRow("x%g %s", row.factor, row.tag)
                    << in(row.still) << in(row.image) << in(row.drawnFrom) << in(row.playedFrom);
        }
    }
    void builtInEmoticonIsSharp()
    {
        QFETCH(QString, still);
        QFETCH(QString, image);
        QFETCH(QString, drawnFrom);
        QFETCH(QString, playedFrom);
        CImageTable grid;
        grid.resize(DpiScale::scaleValue(300), DpiScale::scaleValue(240));
        grid.setGroupName(QStringLiteral("classicemotion"));
        grid.setColumnCount(4);
        grid.setEmoticonList({record(image, QStringLiteral("/:x"), still)});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect cell = grid.visualRect(grid.model()->index(0, 0));
        QImage picture = QImage(drawnFrom).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The reader takes "@2x" in a name for a device ratio; compared here are pixels.
        picture.setDevicePixelRatio(1);
        const int side = DpiScale::scaleValue(24);
        // The source picture must have exactly as many pixels as the place it is drawn in, 24 or,
        // at factor 2, 48 a side. Otherwise the comparison pixel by pixel below would make no
        // sense.
        QCOMPARE(picture.size(), QSize(side, side));
        // The place the picture must be in: centred in the cell, in the same units as the grabbed
        // image.
        const QRect drawn(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
        // Gives the grabbed place and an equally large image filled with the background, taken
        // from the cell's corner. The second serves as a sign that nothing is drawn yet and then
        // as the canvas for the expected result.
        const auto shown = [&grid, &cell, &drawn]() {
            const QImage all = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage expected(drawn.size(), QImage::Format_RGB32);
            expected.fill(all.pixel(cell.topLeft()));
            return std::make_pair(all.copy(drawn), expected);
        };
        // While the two are equal the picture has not been painted.
        QTRY_VERIFY(shown().first != shown().second);
        auto [actual, expected] = shown();
        QPainter painter(&expected);
        // The picture is blended onto the background just as the grid does it, so transparent
        // edges compare equal too. The match is exact: a scaled or shifted picture fails.
        painter.drawImage(0, 0, picture);
        painter.end();
        QVERIFY(actual == expected);

        send(grid, QEvent::MouseMove, cell.center(), Qt::NoButton);
        const CellAnimation* movie = grid.findChild<CellAnimation*>();
        // A still set starts no animation; the empty name then equals the empty playedFrom of its
        // row.
        QCOMPARE(movie ? movie->fileName() : QString(), playedFrom);
        if (!movie)
            return;
        const auto frame = [&grid]() { return grid.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>(); };
        QTRY_VERIFY_WITH_TIMEOUT(!frame().isNull(), 10000);
        // In units of the screen the frame is as large as the still, so the emoticon does not jump
        // in size when it begins to play.
        QCOMPARE(frame().size() / frame().devicePixelRatio(), QSize(side, side));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&grid, &leave);
        // Leaving the grid takes the frame away at once, and the cell goes back to its still.
        QVERIFY(frame().isNull());
    }
    void builtInEmoticonOnAScaledScreen()
    {
        // As in the other scaled test, this keeps the child from starting children.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("builtInEmoticonIsSharp")}), output.constData());
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_imagetable shot
    void shot()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // Only for a person's eye: the grid's pictures then go beside the test program.
        if (!folder.isEmpty())
            installGridPictures();
        QList<GIFEMOTICON> list;
        const QString cloud = store()->cloudDir();
        const QDir classic(QFINDTESTDATA("../../Resources/emotion/classic"));
        const QStringList stills = classic.entryList({QStringLiteral("*.png")});
        QDir().mkpath(cloud);
        // Nine records and the add tile make ten cells, so the picture shows one full row of six
        // and a begun one. Counting from 1 passes over the first still in the folder.
        for (int n = 1; n <= 9; ++n) {
            const QString target = cloud + QStringLiteral("/s%1.png").arg(n);
            // QFile::copy does not overwrite, so a file from an earlier run into the same folder
            // has to go first.
            QFile::remove(target);
            QFile::copy(classic.filePath(stills.value(n)), target);
            list << cloudRecord(n, target);
        }
        CImageTable grid;
        grid.resize(DpiScale::scaleValue(300), DpiScale::scaleValue(160));
        grid.setGroupName(QStringLiteral("cloudImg"));
        grid.setColumnCount(6);
        grid.setEmoticonList(list);
        // One cell is left downloading and one failed, so that both marks appear in the picture
        // next to ordinary cells.
        grid.updateImagePath(QStringLiteral("r4"), CImageTable::placeholderPath());
        grid.updateImagePath(QStringLiteral("r7"), CImageTable::failedMarkPath());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The stills are decoded on another thread.
        QVERIFY(PictureCache::instance()->waitForIdle(TestWait::bound(1000)));
        QVERIFY(WindowShots::shoot(&grid, folder, QStringLiteral("CImageTable")));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The include after it
// is necessary because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImageTable)
#include "tst_imagetable.moc"
