/*
 * Drives a real CMainWindowNew through its emoticon calls and checks the picker and the add window
 * it hands out. The main window is built once and shared by the tests, so what one test creates is
 * still there for the next, and the order of the slots matters. A signal of CEmoticonManager shows
 * whether an upload was begun, and a counter of answered message boxes shows whether the user was
 * told. The two cloud image tests wait for the store's jobs to end before they return.
 */
#include "MainWindowHome.h"

#include "ctrls/ErrorMessage.h"
#include "emoticon/AddEmoSelectWidget.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageSelect.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The emoticon picker and add window the main window keeps for the chat plugin; every
// request of the emoticon store goes to the service double.
class TestMainWindowEmoticon : public QObject
{
    Q_OBJECT

    MainWindowHome m_home;
    // Built after the home has started and released before it stops, so it must not outlive either
    // slot pair.
    std::unique_ptr<CMainWindowNew> m_window;
    QTemporaryDir m_pictures;
    // Boxes answered by the message runner since init() last set this to zero.
    int m_boxes = 0;

    // Returns an empty path when saving fails, so a broken temporary folder shows up as a failed
    // upload or list.
    QString picture(const QString& name)
    {
        const QString path = m_pictures.filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image.save(path) ? path : QString();
    }

    // Objects handed to deleteLater() are destroyed here, not at some later turn of the event loop
    // in the middle of another test.
    static void waitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!CEmoticonManager::instance()->hasPendingJobs(), TestWait::scaled(30000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        QVERIFY(m_home.start());
        // The store's own notices (a refused upload) would run modally.
        CEmoticonManager::setTipHook([](const QString&, const QString&) {});
        m_window = std::make_unique<CMainWindowNew>();
        m_window->setMessageRunner([this](ErrorMessage* box) {
            ++m_boxes;
            box->slot_clickedCloseBtn();
        });
    }

    void cleanupTestCase()
    {
        waitIdle();
        if (m_window->addEmoticonWidget())
            delete m_window->addEmoticonWidget();
        MainWindowHome::release(m_window);
        CEmoticonManager::setTipHook(nullptr);
        m_home.stop();
    }

    void init() { m_boxes = 0; }

    // Runs first: no picker exists, so nothing can be loading.
    void cloudImagesWithoutPickerGoToStore()
    {
        QVERIFY(!m_window->emoticonPicker());
        // The spy must exist before the call, because the first signal is expected before
        // addCloudImages returns.
        QSignalSpy adding(CEmoticonManager::instance(), &CEmoticonManager::signal_isCloudTableMenuEnable);
        m_window->addCloudImages({picture("a.png")});
        QVERIFY(!adding.isEmpty());
        QCOMPARE(m_boxes, 0);
        // The store takes its menu back once the upload has ended (the double refuses it).
        QTRY_VERIFY_WITH_TIMEOUT(adding.last().first().toBool(), TestWait::scaled(30000));
        waitIdle();
    }

    void pickerPlacement_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("below");
        QTest::newRow("room above the point") << 2000 << false;
        QTest::newRow("no room above: opens below") << 50 << true;
    }

    void pickerPlacement()
    {
        QFETCH(int, y);
        QFETCH(bool, below);
        m_window->showEmoticonPicker("u2@im", 10, y, 0, true, false);
        CImageSelect* picker = m_window->emoticonPicker();
        QVERIFY(picker);
        QCOMPARE(picker, CImageSelect::instance());
        // The row with y = 50 depends on this: a picker taller than 50 cannot fit above the point,
        // so its top stays at 50. With y = 2000 and a height of 400 the top would be 1600.
        QVERIFY(picker->height() > 50);
        QVERIFY(m_window->isEmoticonPickerVisible());
        QCOMPARE(picker->pos(), QPoint(10, below ? y : y - picker->height()));
        if (below) {
            m_window->setGeometry(0, 0, 900, 640);
            m_window->show();
            QVERIFY(MainWindowHome::shootOver(m_window.get(), picker, QStringLiteral("MainWindow-picker")));
            m_window->hide();
        }
        picker->hidePicker();
        QVERIFY(!m_window->isEmoticonPickerVisible());
    }

    void pickerClampedOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("clamp");
        QTest::newRow("not asked") << false;
        QTest::newRow("asked") << true;
    }

    void pickerClampedOnlyWhenAsked()
    {
        QFETCH(bool, clamp);
        // QRect::right() is left + width - 1. On a screen 1920 wide starting at 0 it is 1919:
        // unclamped the picker starts at 1914, clamped at 1919 minus its width.
        const int right = QGuiApplication::primaryScreen()->availableGeometry().right();
        m_window->showEmoticonPicker("u2@im", right - 5, 2000, 0, false, clamp);
        CImageSelect* picker = m_window->emoticonPicker();
        QCOMPARE(picker->x(), clamp ? right - picker->width() : right - 5);
        picker->hidePicker();
    }

    // Two requests: one window, and it holds the second list (a lone missing picture).
    void oneAddWindowWithTheLastList()
    {
        m_window->showAddEmoticonWidget({picture("b.png"), picture("c.png")});
        // A QPointer turns null if the window is destroyed, so replacing the window instead of
        // reusing it fails the comparison below.
        QPointer<AddEmoSelectWidget> first = m_window->addEmoticonWidget();
        QVERIFY(first && first->isVisible());
        m_window->showAddEmoticonWidget({m_pictures.filePath("gone.png")});
        QCOMPARE(m_window->addEmoticonWidget(), first.data());
        first->slot_addEmoToGroup();
        QCOMPARE(m_boxes, 1);
        QVERIFY(!first->isVisible());
    }

    // While the picker loads the cloud group the user is told, and nothing is added.
    void cloudImagesRefusedWhileLoading()
    {
        m_window->showEmoticonPicker("u2@im", 10, 2000, 0, true, false);
        CImageSelect* picker = m_window->emoticonPicker();
        picker->showCloudEmotionPage();
        // The test runs no event loop between this check and addCloudImages, so the load cannot
        // end in between.
        QVERIFY(picker->isCloudLoading());
        QSignalSpy adding(CEmoticonManager::instance(), &CEmoticonManager::signal_isCloudTableMenuEnable);
        m_window->addCloudImages({picture("d.png")});
        QCOMPARE(m_boxes, 1);
        QVERIFY(adding.isEmpty());
        picker->hidePicker();
        waitIdle();
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below, or its meta
// object would be missing at link time.
QTEST_MAIN(TestMainWindowEmoticon)
#include "tst_mainwindowemoticon.moc"
