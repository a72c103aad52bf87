/*
 * Checks the floating campaign widget, the campaign window with its manager, and the face check
 * window by calling their slots, sending made-up mouse events and emitting the page view's
 * signals. initTestCase picks the scripted browser, an empty camera list and an empty model folder
 * before the first window is made. Each row gets a fresh main window from init, but the manager,
 * the face window and the detection manager are single objects shared by the whole run. Tests that
 * open a page therefore close it themselves, and cleanupTestCase closes one left behind by a check
 * that failed early.
 */
#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/ProgrammerFace.h"
#include "facelogin/ProgrammersDay.h"
#include "facelogin/ProgrammersDayCefView.h"
#include "facelogin/ProgrammersDayWebPage.h"
#include "facelogin/ProgrammersDayWebPageManager.h"
#include "platform/camera/CCameraDS.h"
#include "platform/cef/browser/CefRuntime.h"

#include "CefScriptedDriver.h"
#include "HostileHeads.h"
#include "MessageLog.h"
#include "TempHome.h"
#include "WindowShots.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <json/json.h>

namespace {

// A mouse event at a screen position, as the window system would deliver it.
void mouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports the buttons still held after the event, so a release of the one pressed button
    // carries none, while a press and a move carry the left button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The local position is worked out anew for each event, because a drag moves the widget under
    // the pointer. A move names no button, as Qt's own move events do.
    QMouseEvent event(type, widget->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Calls the view's handler by name, as a call arriving from the page would. The direct connection
// means the handler has finished when this returns, so callers can check the results at once. A
// failed QVERIFY here leaves only this helper: the test is marked failed but its remaining lines
// still run.
void pageCall(ProgrammersDayCefView* view, const QString& method)
{
    QVERIFY(QMetaObject::invokeMethod(view, "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 2),
                                      Q_ARG(QString, method), Q_ARG(QVariantList, QVariantList())));
}

} // namespace

// The floating campaign widget over a stand-in main window, and the campaign window with
// its manager on the scripted browser runtime.
class TestProgrammersDay : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Stays empty for the whole run. faceCheckStartedTwiceRunsOnce switches to a folder of its own
    // and comes back to this one.
    QTemporaryDir m_noModels;
    // Parent of the floating widgets. A test's widget is owned by a local pointer as well, so it
    // must be gone before this window is replaced, or the parent would delete it first.
    std::unique_ptr<QWidget> m_main;

    // The widget over the main window at the given offset from its top-left.
    std::unique_ptr<ProgrammersDay> floating(const QPoint& offset)
    {
        auto widget = std::make_unique<ProgrammersDay>(QStringLiteral("title"), QStringLiteral("https://campaign.test/"),
                                                       QString(), m_main.get());
        // The position is in screen coordinates although the widget has a parent, which is why the
        // tests subtract the main window's position before comparing.
        widget->move(m_main->pos() + offset);
        // Has to follow the move: it records the offset that followParent later works from.
        widget->updateOffset();
        return widget;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Chosen ahead of the first page, so that no test starts a real browser.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        // No camera is listed, and the face library has no model files.
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArray());
        ProgrammerFace::setModelFolder(m_noModels.path());
    }

    void cleanupTestCase()
    {
        // The page goes first, while the face window and the scripted browser it works with still
        // exist.
        if (ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->webPage())
            page->slot_close();
        delete ProgrammerFace::instance();
        CefScriptedDriver::stop();
    }

    // Runs before every row of every test, so a resize or move made by one row doesn't reach the
    // next.
    void init()
    {
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(200, 150, 800, 600);
    }

    void followsParentAfterGrowing_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected"); // after the parent grew by 100 in both directions
        // The widget is 100 wide: equal distances in x at 350, in y at 300.
        QTest::newRow("near the right and bottom") << QPoint(650, 438) << QPoint(750, 538);
        // Here the gaps are 50 on the left and 800 - 50 - 100 = 650 on the right, so x stays. In
        // the row above they are 650 and 50, so x keeps to the right edge and grows with the
        // parent, from 650 to 750.
        QTest::newRow("near the left and top") << QPoint(50, 40) << QPoint(50, 40);
        QTest::newRow("equal: the left and top win") << QPoint(350, 300) << QPoint(350, 300);
        // The left gap is 351 and the right one 800 - 351 - 100 = 349, so a single pixel makes the
        // right side nearer and x becomes 351 + 100 = 451.
        QTest::newRow("one past equal") << QPoint(351, 301) << QPoint(451, 401);
    }

    // The test calls followParent itself after each change of the parent, so the result doesn't
    // depend on window system events arriving.
    void followsParentAfterGrowing()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        std::unique_ptr<ProgrammersDay> widget = floating(offset);
        m_main->resize(900, 700);
        widget->followParent(m_main.get());
        QCOMPARE(widget->pos() - m_main->pos(), expected);
        // Moving the parent alone keeps the offset just taken.
        m_main->move(260, 170);
        // The parent's size hasn't changed since the last call. If the growth were counted again,
        // the first row would end at x 850 instead of 750.
        widget->followParent(m_main.get());
        QCOMPARE(widget->pos() - m_main->pos(), expected);
    }

    // Supplies the name, red and refused columns that the test fetches.
    void iconFromOutside_data() { HostileHeads::addRows(); }

    // The campaign's icon comes from the service: nothing is decoded while the widget is made,
    // the icon shows once decoded off the GUI thread at the label's size, and a refused one
    // shows nothing. No FIFO is opened.
    void iconFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        const HostileHeads::Row row(name);
        QVERIFY(row.isValid());
        std::unique_ptr<ProgrammersDay> widget;
        // The constructor runs inside the measured call, so a picture decoded there would show up
        // as memory growth. The widget is declared outside to outlive the lambda.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            widget = std::make_unique<ProgrammersDay>(QStringLiteral("title"), QStringLiteral("https://campaign.test/"),
                                                      row.path(), m_main.get());
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        auto* label = widget->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(label);
        // No event loop has run since the constructor returned, so a pixmap found here would have
        // been set while the widget was being made.
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
        // The QVERIFY inside the lambda returns from the lambda only. A settle that fails is still
        // recorded, and the lines below run regardless.
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(shown.isNull(), refused);
        if (!refused) {
            // The pixmap is counted in device pixels and the label in logical ones: a label 40
            // wide at a ratio of 1.5 allows 60.
            QVERIFY(shown.width() <= qRound(label->width() * label->devicePixelRatioF()));
            QCOMPARE(HostileHeads::isRed(shown.pixelColor(shown.rect().center())), red);
        }
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
    }

    // Every row starts from offset (400, 300). The parent is 800 wide and the widget 100, so x
    // ends between 0 and 700: a drag by 1000 asks for 1400 and gets 700. Downwards the limit is
    // 488.
    void dragStopsAtTheParentsEdges_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QPoint>("expected"); // offset from the parent's top-left
        QTest::newRow("inside") << QPoint(-100, -50) << QPoint(300, 250);
        QTest::newRow("past the left") << QPoint(-1000, 0) << QPoint(0, 300);
        QTest::newRow("past the right") << QPoint(1000, 0) << QPoint(700, 300);
        QTest::newRow("past the top") << QPoint(0, -1000) << QPoint(400, 0);
        QTest::newRow("past the bottom") << QPoint(0, 1000) << QPoint(400, 488);
    }

    void dragStopsAtTheParentsEdges()
    {
        QFETCH(QPoint, by);
        QFETCH(QPoint, expected);
        std::unique_ptr<ProgrammersDay> widget = floating(QPoint(400, 300));
        QSignalSpy clicked(widget.get(), &ProgrammersDay::signal_clickActivityWidget);
        // The pointer grabs the widget 10 pixels inside its corner and travels by exactly the
        // row's distance, so the unclamped result would be the starting offset plus that distance.
        const QPoint start = widget->pos() + QPoint(10, 10);
        mouse(widget.get(), QEvent::MouseButtonPress, start);
        mouse(widget.get(), QEvent::MouseMove, start + by);
        mouse(widget.get(), QEvent::MouseButtonRelease, start + by);
        QCOMPARE(widget->pos() - m_main->pos(), expected);
        // The release lies away from the press, so it must not count as a click even where an edge
        // held the widget back.
        QCOMPARE(clicked.count(), 0);
        // The offset taken by the drag is what a later resize keeps.
        widget->followParent(m_main.get());
        QCOMPARE(widget->pos() - m_main->pos(), expected);
    }

    // What decides is where the button is released compared with where it was pressed, not whether
    // the pointer moved in between. That is why the last row expects a click after a real drag.
    void clickOrDrag_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<int>("clicks");
        QTest::newRow("press and release in place") << QList<QPoint>{} << 1;
        QTest::newRow("a drag") << QList<QPoint>{{30, 20}} << 0;
        QTest::newRow("a drag that ends where it began") << QList<QPoint>{{30, 20}, {0, 0}} << 1;
    }

    void clickOrDrag()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(int, clicks);
        std::unique_ptr<ProgrammersDay> widget = floating(QPoint(400, 300));
        QSignalSpy clicked(widget.get(), &ProgrammersDay::signal_clickActivityWidget);
        const QPoint start = widget->pos() + QPoint(10, 10);
        mouse(widget.get(), QEvent::MouseButtonPress, start);
        for (const QPoint& by : moves)
            mouse(widget.get(), QEvent::MouseMove, start + by);
        // With no moves the index is -1, for which value() gives a default point of (0, 0), so the
        // release lands on the press position.
        mouse(widget.get(), QEvent::MouseButtonRelease, start + moves.value(moves.size() - 1));
        QCOMPARE(clicked.count(), clicks);
        // first() may not be called on an empty list, so the arguments are compared only when a
        // click is expected.
        if (clicks)
            QCOMPARE(clicked.first(), (QList<QVariant>{QStringLiteral("title"), QStringLiteral("https://campaign.test/")}));
    }

    void answerScript_data()
    {
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("script");
        // "^" stands for a double quote and "|" for a backslash of the script.
        QTest::newRow("success") << true << "abc"
                                 << "startFaceCompareResult(^{   |^objectId|^ : |^abc.jpg|^,   |^success|^ : true}^)";
        QTest::newRow("failure") << false << ""
                                 << "startFaceCompareResult(^{   |^objectId|^ : |^|^,   |^success|^ : false}^)";
        // A failed answer drops the id it was given, so the page gets an empty objectId.
        QTest::newRow("failure names no picture") << false << "abc"
                                                  << "startFaceCompareResult(^{   |^objectId|^ : |^|^,   "
                                                     "|^success|^ : false}^)";
        // The id is escaped twice, once as JSON and once as a string literal in the script. A
        // double quote becomes a backslash and quote, then three backslashes and a quote; a
        // backslash becomes two, then four. The single quote needs no escape inside double quotes.
        QTest::newRow("quotes and backslashes")
            << true << "a'b\"c\\d"
            << "startFaceCompareResult(^{   |^objectId|^ : |^a'b|||^c||||d.jpg|^,   |^success|^ : true}^)";
        // The literal is delimited by double quotes, so the single quote and bracket in this id
        // end nothing and stay plain text.
        QTest::newRow("script ending") << true << "');alert(1);//"
                                       << "startFaceCompareResult(^{   |^objectId|^ : |^');alert(1);//.jpg|^,   "
                                          "|^success|^ : true}^)";
    }

    void answerScript()
    {
        QFETCH(bool, result);
        QFETCH(QString, id);
        QFETCH(QString, script);
        script.replace(QLatin1Char('^'), QLatin1Char('"')).replace(QLatin1Char('|'), QLatin1Char('\\'));
        const QString made = ProgrammersDayWebPage::faceCompareResultScript(result, id);
        QCOMPARE(made, script);
        // The argument is one string literal holding the styled answer, whatever the id.
        const QString literal = made.mid(QStringLiteral("startFaceCompareResult(").size()).chopped(1);
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        const QByteArray bytes = literal.toUtf8();
        // The first parse undoes the script's string literal and the second reads the answer
        // inside it. JsonCpp's default settings accept a bare string as the root. The bytes are
        // kept in a named variable because the reader takes raw pointers into them.
        QVERIFY(reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &value, &errors));
        QVERIFY(value.isString());
        Json::Value answer;
        const std::string inner = value.asString();
        QVERIFY(reader->parse(inner.data(), inner.data() + inner.size(), &answer, &errors));
        QCOMPARE(QString::fromStdString(answer["objectId"].asString()), result ? id + QStringLiteral(".jpg") : QString());
        QCOMPARE(answer["success"].asBool(), result);
    }

    void secondOpenOnlyRaises()
    {
        ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
        // Relies on the tests running in the order they are declared: no earlier one opens a
        // campaign page.
        QVERIFY(!manager->webPage());
        manager->openCampaign(QStringLiteral("first"), QStringLiteral("https://campaign.test/a"));
        QPointer<ProgrammersDayWebPage> page = manager->webPage();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        manager->openCampaign(QStringLiteral("second"), QStringLiteral("https://campaign.test/b"));
        // The page is the same object with its first title, so the second call's title was not
        // applied to it.
        QCOMPARE(manager->webPage(), page.data());
        QCOMPARE(page->windowTitle(), QStringLiteral("first"));
        page->slot_close();
        // The page is deleted some time after the close, so the check has to let events run. The
        // QPointer turns null when that happens.
        QTRY_VERIFY(page.isNull());
        QVERIFY(!manager->webPage());
    }

    // Only the title-bar close and the page's request to end really close the window.
    void closing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes");
        QTest::newRow("system close") << "system" << false;
        QTest::newRow("manager's close") << "manager" << false;
        QTest::newRow("title-bar close") << "button" << true;
        QTest::newRow("page asks to end") << "page" << true;
    }

    void closing()
    {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
        // Unlike openCampaign, createWebPage leaves showing the page to the caller.
        QPointer<ProgrammersDayWebPage> page = manager->createWebPage();
        page->show();
        // One signal reports a refused close and the other a real one, so each row expects exactly
        // one of the two. A spy keeps its own record and can still be read after the page is
        // deleted.
        QSignalSpy refused(page.data(), &ProgrammersDayWebPage::signal_closeWidget);
        QSignalSpy faceClose(page.data(), &ProgrammersDayWebPage::signal_close);
        if (way == QLatin1String("system"))
            QVERIFY(!page->close());
        else if (way == QLatin1String("manager"))
            manager->slot_closeWebPage();
        else if (way == QLatin1String("button"))
            page->slot_close();
        else
            pageCall(page->pageView(), QStringLiteral("callbackToMoblieMethod"));
        if (closes) {
            QTRY_VERIFY(page.isNull());
            QCOMPARE(refused.count(), 0);
            QCOMPARE(faceClose.count(), 1);
            QVERIFY(!manager->webPage());
        } else {
            QVERIFY(page && page->isVisible());
            QCOMPARE(refused.count(), 1);
            QCOMPARE(faceClose.count(), 0);
            // A refused close leaves the page open, so it is closed for real here and waited for;
            // otherwise the next row would start with this page still alive.
            page->slot_close();
            QTRY_VERIFY(page.isNull());
        }
    }

    void maxTwiceRestores()
    {
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        page->move(120, 80);
        page->show();
        const QRect before = page->geometry();
        page->slot_max();
        // Without this check a slot_max that did nothing would pass the comparison below.
        QVERIFY(page->geometry() != before);
        page->slot_max();
        QCOMPARE(page->geometry(), before);
        page->slot_close();
    }

    void loadFailureShowsErrorPage()
    {
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        // Emitting the view's own signal stands in for a load. The index is checked without
        // waiting, so the page must switch during the emit.
        emit page->pageView()->loadFinished(false);
        QCOMPARE(stack->currentIndex(), 1);
        emit page->pageView()->loadFinished(true);
        QCOMPARE(stack->currentIndex(), 0);
        page->slot_close();
    }

    void faceCheckWithoutCamera()
    {
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        QSignalSpy faceClose(page, &ProgrammersDayWebPage::signal_close);
        QSignalSpy result(ProgrammerFace::instance(), &ProgrammerFace::signal_faceCompareResult);
        pageCall(page->pageView(), QStringLiteral("startFaceCompare"));
        QCOMPARE(faceClose.count(), 1);
        // With no camera the check ends before a run begins: the close signal comes, but no
        // comparison result, and the face window stays hidden and idle.
        QCOMPARE(result.count(), 0);
        QVERIFY(!ProgrammerFace::instance()->isVisible());
        QVERIFY(!ProgrammerFace::instance()->isRunning());
        page->slot_close();
    }

    // With a camera listed the face window shows and runs; its result closes it again.
    void faceCheckResultClosesFaceWindow()
    {
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArrayLiteral("Front=/nowhere/frame_%03d.png"));
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        QSignalSpy faceClose(page, &ProgrammersDayWebPage::signal_close);
        QSignalSpy result(ProgrammerFace::instance(), &ProgrammerFace::signal_faceCompareResult);
        pageCall(page->pageView(), QStringLiteral("startFaceCompare"));
        // Put back before the checks, because a failed check returns at once and would leave the
        // camera listed for later tests. The run is already over here, as pageCall returns after
        // the handler.
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArray());
        // The model files are missing: the run fails at once, and the page's answer closes it.
        QCOMPARE(result.count(), 1);
        QCOMPARE(faceClose.count(), 1);
        QVERIFY(!ProgrammerFace::instance()->isVisible());
        page->slot_close();
    }

    // A page that asks for the face check twice (a double click, a script that calls again)
    // starts one run; the second only raises the face window. The scan is left to the end of
    // the test program, which stops the face thread and its capture jobs.
    void faceCheckStartedTwiceRunsOnce()
    {
        QTemporaryDir models;
        // Empty files are enough to get past the missing-model failure that ends the run in the
        // test above. A listed name may include a folder, so that is made first.
        for (const QString& file : ProgrammerFace::modelFiles()) {
            QVERIFY(QDir().mkpath(QFileInfo(models.filePath(file)).absolutePath()));
            QFile net(models.filePath(file));
            QVERIFY(net.open(QIODevice::WriteOnly));
        }
        ProgrammerFace::setModelFolder(models.path());
        // Left set: the scan reads the environment on the face thread (and the capture library
        // on its own), and a change made meanwhile would be a race on it.
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArrayLiteral("Front=/nowhere/frame_%03d.png"));
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        QSignalSpy starts(CFaceDetectMgr::instance(), &CFaceDetectMgr::signal_beginFaceDetectLogin);
        pageCall(page->pageView(), QStringLiteral("startFaceCompare"));
        pageCall(page->pageView(), QStringLiteral("startFaceCompare"));
        // Both calls have been handled by now, so a second run would have been counted already.
        QCOMPARE(starts.count(), 1);
        QVERIFY(ProgrammerFace::instance()->isRunning());
        QVERIFY(ProgrammerFace::instance()->isVisible());
        // The page's close closes the face window and stops its scan.
        QSignalSpy stops(CFaceDetectMgr::instance(), &CFaceDetectMgr::signal_closeFaceDetectThread);
        page->slot_close();
        QCOMPARE(stops.count(), 1);
        QVERIFY(!ProgrammerFace::instance()->isRunning());
        QVERIFY(!ProgrammerFace::instance()->isVisible());
        // The temporary folder is removed when this function returns, so the setting must not keep
        // pointing at it.
        ProgrammerFace::setModelFolder(m_noModels.path());
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // Used here only in the names of the pictures; this function doesn't change the scaling
        // itself.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        // Run from the program folder, the texts are those of the translation.
        QTranslator translator;
        if (translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
        // Texts are set when a window is built, so the old face window is dropped and the next
        // instance() call builds one with the translator installed. It is deleted again at the end
        // so that no translated window remains.
        delete ProgrammerFace::instance();
        ProgrammersDay widget(QStringLiteral("title"), QString(),
                              QStringLiteral("Resources/images/FriendDetail/failed.png"),
                              m_main.get());
        widget.show();
        QVERIFY(WindowShots::shoot(&widget, folder, QStringLiteral("programmersday-widget-") + dpi));
        ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->createWebPage();
        page->setTitle(QStringLiteral("寻找程序猿界的颜值担当"));
        // Turns the stack to the error page, so that it is the one laid out and visible when
        // grabbed.
        emit page->pageView()->loadFinished(false);
        page->show();
        // The native page area grabs black: the title row and the error page on their own.
        QVERIFY(WindowShots::shoot(page->findChild<QWidget*>(QStringLiteral("titleWidget")), folder,
                                   QStringLiteral("programmersday-title-") + dpi));
        QVERIFY(WindowShots::shoot(page->findChild<QWidget*>(QStringLiteral("page_2")), folder,
                                   QStringLiteral("programmersday-error-") + dpi));
        page->slot_close();

        ProgrammerFace* face = ProgrammerFace::instance();
        // Selects the page directly, so both pages can be pictured without starting a check or
        // needing a camera.
        face->findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"))->setCurrentIndex(ProgrammerFace::CapturePage);
        face->show();
        QVERIFY(WindowShots::shoot(face, folder, QStringLiteral("programmerface-capture-") + dpi));
        face->findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"))->setCurrentIndex(ProgrammerFace::PasswordPage);
        QVERIFY(WindowShots::shoot(face, folder, QStringLiteral("programmerface-password-") + dpi));
        face->close();
        QCoreApplication::removeTranslator(&translator);
        delete ProgrammerFace::instance();
    }
};

// Creates the QApplication the widgets need and runs the private slots in order of declaration.
// The moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestProgrammersDay)
#include "tst_programmersday.moc"
