/*
 * Checks the guide page and the main window's list width against the real geometry of the screen.
 * Expected sizes go through DpiScale, so the same cases hold at different densities. Events for
 * the window travel from send through EventManager to MainEventHandler, which initTestCase
 * registers as main receiver. The width case is run once per data row, and it resets the shared
 * window at the start of each row because the previous one leaves its size and minimum behind.
 */
#include "../appcore/TestLog.h"
#include "../http/ServiceDouble.h"
#include "EventPayload.h"

#include "app/GuidePage.h"
#include "app/MainEventHandler.h"
#include "app/PushKinds.h"
#include "appcore/EventManager.h"
#include "common/BaseEvent.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "constants/MetaTypeRegister.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "mainwindow/CMainWindowNew.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <climits>
#include <memory>

// The shell's event cases that depend on the screen, on real X screens of 96 and 192 DPI
// (the ctest entries of VEMBRO_SCREEN_DPI_TESTS), driven through the event manager the way
// a plugin sends them.
class TestShellScreen : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    // Owned here, while CommonFun is handed only the raw pointer, so cleanupTestCase clears that
    // pointer before this object is destroyed.
    std::unique_ptr<CUserConfigCache> m_cache;

    CMainWindowNew* window() { return CMainWindowNew::instance(); }

    // Two plain pages in the guide's folder.
    static bool writeGuidePages()
    {
        QDir folder(GuidePage::pageFolder());
        QImage page(88, 61, QImage::Format_RGB32);
        page.fill(Qt::darkCyan);
        if (!folder.mkpath(QStringLiteral(".")))
            return false;
        // Writes guide_1.png and guide_2.png and stops at the first that cannot be saved. The
        // guide cases remove the folder again, so each writes its own pages.
        for (int i = 1; i <= 2; ++i)
            if (!page.save(folder.filePath(QStringLiteral("guide_%1.png").arg(i))))
                return false;
        return true;
    }

    // The event is a local that ends with this call, so nothing may keep a pointer to it after
    // sendEvent returns.
    void send(int code, const QByteArray& payload)
    {
        BaseEvent event(code, payload, QString::fromLatin1(PLUGIN_ID_MAIN), QString::fromLatin1(PLUGIN_ID_BRELINVIEW),
                        QList<qint64>(), true, false);
        EventManager::instance()->sendEvent(&event);
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        MetaTypeRegister::registerAll();
        QVERIFY(m_log.start());
        QVERIFY(m_double.start({}, {QStringLiteral("passport")}));
        m_double.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        // The cache is registered before its two loads, and both come before the first use of the
        // main window below.
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        m_double.answerOthers(404, QByteArray());
        EventManager::instance()->setMainReceiver(MainEventHandler::instance(), pushFolds);
        CMainWindowNew* w = window();
        w->setDialogRunner([](BaseDialogEx*) { return 0; });
        w->setMenuRunner([](CMenuEx*, const QPoint&) {});
        w->setMessageRunner([](ErrorMessage* box) { box->slot_clickedCloseBtn(); });
        w->setQuitter([] {});
        // Reads 0 when the variable is unset, so a run by hand skips the check. When it is set, a
        // screen of another density fails here instead of giving misleading sizes later.
        const int dpi = qEnvironmentVariableIntValue("VEMBRO_SCREEN_DPI");
        if (dpi > 0)
            QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), dpi);
    }

    void cleanupTestCase()
    {
        // The window is deleted only after its loader thread object is gone, which the QPointer
        // shows by turning null.
        QPointer<QThread> loader = window()->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
        delete window();
        EventManager::instance()->setMainReceiver(nullptr);
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
        m_log.stop();
    }

    // The first window a new user sees lies wholly on the screen, centred at the size it is
    // shown at, with its close button inside it.
    void guideCentredAtItsShownSize()
    {
        QVERIFY(writeGuidePages());
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        const QRect shown = guide->frameGeometry();
        QVERIFY2(available().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // The slack of 2 covers integer rounding. In an area 1001 wide the centre is 500; a frame
        // 300 wide placed at 350 ends at 649 and has its centre at 499, one off, and the same can
        // happen vertically.
        QVERIFY((shown.center() - available().center()).manhattanLength() <= 2);
        auto* close = guide->findChild<QPushButton*>(QStringLiteral("btnClose"));
        QVERIFY(close && close->isVisible());
        // The button's rectangle is mapped into the guide's coordinates first, since its own
        // position is relative to its direct parent.
        QVERIFY(guide->rect().contains(QRect(close->mapTo(guide, QPoint()), close->size())));
        delete guide;
        QDir(GuidePage::pageFolder()).removeRecursively();
    }

    // The guide's page dashes grow with the screen, their outline too.
    void guidePageDashesScaled()
    {
        QVERIFY(writeGuidePages());
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        const QColor accent(CommonFun::getSysUIData().getAccentColor());
        for (const char* name : {"pageDash1", "pageDash2"}) {
            auto* dash = guide->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(dash);
            QCOMPARE(dash->size(), DpiScale::scaleSize(QSize(16, 4)));
        }
        // The second page's dash is outlined: as wide as the scaled pen, and no wider.
        auto* outlined = guide->findChild<QLabel*>(QStringLiteral("pageDash2"));
        const QImage drawn = outlined->grab().toImage();
        const int pen = DpiScale::scaleValue(1);
        // The middle row crosses only the left and right sides of the outline. On the top or
        // bottom row the accent colour would run on past the pen, and the check after the loop
        // would fail.
        const int middle = drawn.height() / 2;
        // With a scale factor of 2, for example, the dash is 32x8 and the pen 2: on row 4, columns
        // 0 and 1 must have the accent colour and column 2 must not.
        for (int x = 0; x < pen; ++x)
            QCOMPARE(drawn.pixelColor(x, middle).rgb(), accent.rgb());
        QVERIFY(drawn.pixelColor(pen, middle).rgb() != accent.rgb());
        delete guide;
        QDir(GuidePage::pageFolder()).removeRecursively();
    }

    // 4937 takes the list width only within the range a stored width has at start, and the
    // window stays inside its screen: maximised, only the split moves; at the screen's right
    // edge, the window grows to the left.
    void leftWidthFromPlugin_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // Widths outside these two scaled bounds are expected to end at the nearer one: 30000
        // becomes 320 and -5 becomes 247, before scaling.
        const int low = DpiScale::scaleValue(247);
        const int high = DpiScale::scaleValue(320);
        QTest::newRow("30000, following") << "middle" << 1 << 30000 << high;
        QTest::newRow("30000, minimum only") << "middle" << 0 << 30000 << high;
        // The extreme ints catch arithmetic done before the limit is applied: adding to INT_MAX,
        // or subtracting from INT_MIN, overflows.
        QTest::newRow("largest int") << "middle" << 1 << INT_MAX << high;
        QTest::newRow("negative") << "middle" << 1 << -5 << low;
        QTest::newRow("smallest int") << "middle" << 0 << INT_MIN << low;
        QTest::newRow("in range") << "middle" << 1 << DpiScale::scaleValue(280) << DpiScale::scaleValue(280);
        QTest::newRow("maximised, following") << "maximised" << 1 << high << high;
        QTest::newRow("maximised, 30000") << "maximised" << 1 << 30000 << high;
        QTest::newRow("at the right edge, following") << "right edge" << 1 << high << high;
    }

    void leftWidthFromPlugin()
    {
        QFETCH(QString, place);
        QFETCH(int, mode);
        QFETCH(int, width);
        QFETCH(int, expected);
        CMainWindowNew* w = window();
        // maxMainWindow works as a toggle, so it is called only when the window is maximised;
        // otherwise it would maximise it.
        if (w->isMaxWindow())
            w->maxMainWindow();
        // An earlier row may have left a minimum above 900 (320 + 643 = 963), which would hold
        // back the resize below.
        w->setMinimumSize(0, 0);
        w->resize(DpiScale::scaleSize(QSize(900, 640)));
        send(4937, payloadOf(1, DpiScale::scaleValue(247)));
        const QRect area = available();
        // QRect::right() is the last column inside, hence the + 1. With an area of 0 to 1919 and a
        // frame 900 wide, x is 1020 and the frame ends exactly at 1919, with no room to grow to
        // the right.
        if (place == QLatin1String("right edge"))
            w->move(area.right() + 1 - w->frameGeometry().width(), area.top() + DpiScale::scaleValue(40));
        else
            w->move(area.topLeft() + QPoint(DpiScale::scaleValue(60), DpiScale::scaleValue(40)));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (place == QLatin1String("maximised"))
            w->maxMainWindow();
        QCoreApplication::processEvents();
        // Taken after the reset to 247 and after the move or maximising, so the growth below is
        // measured from the size the window really has.
        const QRect before = w->frameGeometry();

        send(4937, payloadOf(mode, width));
        QCoreApplication::processEvents();
        QCOMPARE(w->leftWidth(), expected);
        // The part of the minimum width that does not belong to the list: 890 - 247 = 643 before
        // scaling. A list of 320 thus needs a minimum of 963, and the growth from 247 is 73.
        const int extra = DpiScale::scaleValue(890) - DpiScale::scaleValue(247);
        const int growth = expected - DpiScale::scaleValue(247);
        if (place == QLatin1String("maximised")) {
            QTRY_COMPARE(w->frameGeometry(), before);
            QVERIFY(w->isMaxWindow());
        } else {
            // In mode 1 the frame widens by the growth. In mode 0 it changes only if the new
            // minimum exceeds it: a frame of 900 becomes 963 for a list of 320, but stays 900 for
            // 247, whose minimum is 890.
            QCOMPARE(w->minimumWidth(), expected + extra);
            // Mode 0 moves only the minimum, which the window then honours.
            QTRY_COMPARE(w->frameGeometry().width(),
                         mode == 1 ? before.width() + growth : qMax(before.width(), expected + extra));
            // Inside the available area.
            QVERIFY2(area.contains(w->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(w->frameGeometry().x())
                                    .arg(w->frameGeometry().y())
                                    .arg(w->frameGeometry().width())
                                    .arg(w->frameGeometry().height())));
        }
        // Leaves the window restored and hidden, so the next row can size and place it before
        // showing it.
        if (w->isMaxWindow())
            w->maxMainWindow();
        w->hide();
    }
};

QTEST_MAIN(TestShellScreen)
#include "tst_shellscreen.moc"
