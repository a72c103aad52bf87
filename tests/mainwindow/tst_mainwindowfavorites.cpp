/*
 * Checks the favorites page embedded in the main window, the interfaces the window installs for
 * favorites and votes, and its links to the signal relay. Each test gets a new, shown window from
 * init; cleanup releases it and then requires both interfaces to be gone. A test that replaces the
 * window must therefore leave the live one in m_window, or the leftover would keep its interfaces
 * installed.
 */
#include "MainWindowHome.h"
#include "TestWait.h"

#include "appcore/MainSignalSender.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "favorite/FavoriteWidget.h"
#include "vote/IVoteMainWindow.h"

#include "platform/cef/browser/CefRuntime.h"

#include <QImage>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

// The favorites page behind navigation button 4, and what the votes and the favorites
// reach of the main window.
class TestMainWindowFavorites : public QObject
{
    Q_OBJECT

    MainWindowHome m_home;
    std::unique_ptr<CMainWindowNew> m_window;

private slots:
    void initTestCase()
    {
        // Selected before init builds the first window, so no page is created on another backend.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        // Nothing drives the scripted pages: their loads give up at once.
        FavoriteDynamicDialog::setLoadTimeLimit(50);
        FavoriteChatMsgDialog::setLoadTimeLimit(50);
        QVERIFY(m_home.start());
    }
    // Only the service is left to stop, since cleanup has released the window after each test.
    void cleanupTestCase() { m_home.stop(); }

    void init()
    {
        m_window = std::make_unique<CMainWindowNew>();
        m_window->setGeometry(100, 80, 900, 640);
        // An embedded page reports isVisible only while the window around it is shown.
        m_window->show();
    }

    void cleanup()
    {
        MainWindowHome::release(m_window);
        // The window took the page with it.
        QVERIFY(!FavoriteMainWindowLink::installed());
        QVERIFY(!IVoteMainWindow::installed());
    }

    // Embedded on the first click only; every click shows the list again.
    void buttonEmbedsThePageOnce()
    {
        m_window->slot_buttonClicked(4);
        // A QPointer, so that the test can see below that the page was destroyed along with its
        // window.
        QPointer<FavoriteWidget> favorites = FavoriteWidget::instance();
        QCOMPARE(m_window->stackedWidget()->currentIndex(), 4);
        QCOMPARE(m_window->pageOf(4), favorites.data());
        QTRY_VERIFY_WITH_TIMEOUT(favorites->isVisible(), TestWait::bound(500));

        const Ui_favoriteWidget& form = favorites->form();
        // Moves the list out of view: index 1 if form.page sits at 0, otherwise index 0. Without
        // this the second click would have nothing to switch back.
        form.stackedWidget_2->setCurrentIndex(form.stackedWidget_2->indexOf(form.page) == 0 ? 1 : 0);
        QVERIFY(form.stackedWidget_2->currentWidget() != form.page);
        m_window->slot_buttonClicked(4);
        // A second embedding would leave two FavoriteWidget children under this entry.
        QCOMPARE(m_window->stackedWidget()->widget(4)->findChildren<FavoriteWidget*>().size(), 1);
        QCOMPARE(form.stackedWidget_2->currentWidget(), form.page);

        const QString dir = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        QVERIFY(WindowShots::shoot(m_window.get(), dir,
                                   QStringLiteral("MainWindow-favorites-%1").arg(qEnvironmentVariable("VEMBRO_DPI"))));
        MainWindowHome::release(m_window);
        QVERIFY(!favorites);
        // Gives cleanup a window to release, as after the other tests.
        m_window = std::make_unique<CMainWindowNew>();
    }

    // Each maximise or restore flips the page's button once.
    void maximiseReachesThePage()
    {
        // Two clicks on purpose: if each click connected the page again, one maximise would flip
        // the button twice, false to true to false, and the first comparison below would fail.
        m_window->slot_buttonClicked(4);
        m_window->slot_buttonClicked(4);
        FavoriteWidget* favorites = FavoriteWidget::instance();
        const bool before = favorites->isMaximizedShown();
        m_window->maxMainWindow();
        QCOMPARE(favorites->isMaximizedShown(), !before);
        m_window->maxMainWindow();
        QCOMPARE(favorites->isMaximizedShown(), before);
    }

    void interfacesInstalled()
    {
        IFavoriteMainWindow* link = FavoriteMainWindowLink::installed();
        QVERIFY(link);
        QCOMPARE(link->isFavoriteWindowMaximized(), m_window->isMaxWindow());
        // The call toggles, so this part relies on init handing over a window that is not
        // maximised: the first call maximises, the second restores.
        link->maximizeOrRestoreFavoriteWindow();
        QVERIFY(m_window->isMaxWindow());
        QVERIFY(link->isFavoriteWindowMaximized());
        link->maximizeOrRestoreFavoriteWindow();
        QVERIFY(!m_window->isMaxWindow());

        IVoteMainWindow* votes = IVoteMainWindow::installed();
        QVERIFY(votes);
        // Hidden first, so that being visible afterwards can only come from showMainWindow.
        m_window->hide();
        votes->showMainWindow();
        QVERIFY(m_window->isVisible());

        // The newest window answers; the older one leaves it installed when it goes.
        auto second = std::make_unique<CMainWindowNew>();
        IFavoriteMainWindow* secondLink = FavoriteMainWindowLink::installed();
        QVERIFY(secondLink && secondLink != link);
        // link and votes were obtained from the window released here, so neither is called from
        // this point on.
        MainWindowHome::release(m_window);
        QCOMPARE(FavoriteMainWindowLink::installed(), secondLink);
        QVERIFY(IVoteMainWindow::installed());
        // Hands the second window to cleanup, which releases it and then expects both interfaces
        // to be gone.
        m_window = std::move(second);
    }

    // Each relay signal reaches the window exactly once.
    void festivalSignalsConnectedOnce()
    {
        MainSignalSender* relay = MainSignalSender::getInstance();
        CMainWindowNew* w = m_window.get();
        // The window has lost both connections when this test ends; the next test, which needs the
        // first of them, gets a new window from init.
        QVERIFY(QObject::disconnect(relay, &MainSignalSender::signal_showFestivalIcon, w,
                                    &CMainWindowNew::slot_showFestivalIcon));
        QVERIFY(!QObject::disconnect(relay, &MainSignalSender::signal_showFestivalIcon, w,
                                     &CMainWindowNew::slot_showFestivalIcon));
        QVERIFY(QObject::disconnect(relay, &MainSignalSender::signal_notifyDownloadAppIconResult, w,
                                    &CMainWindowNew::slot_notifyDownloadAppIconResult));
        QVERIFY(!QObject::disconnect(relay, &MainSignalSender::signal_notifyDownloadAppIconResult, w,
                                     &CMainWindowNew::slot_notifyDownloadAppIconResult));
    }

    void festivalIconFromTheRelay()
    {
        // Has to outlive the checks, because its destructor deletes the directory together with
        // the icon.
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        const QString icon = pictures.filePath(QStringLiteral("icon.png"));
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(icon));
        // Goes through the relay instead of calling the slot, so the connection is tested too. The
        // check follows without waiting, so the icon must be up when the call returns.
        MainSignalSender::getInstance()->send_showFestivalIcon(QStringLiteral("Spring"),
                                                               QStringLiteral("https://campaign.example/s"), icon);
        // The pointer is tested first, so a widget that was never created fails the test instead
        // of being dereferenced.
        QVERIFY(m_window->festivalWidget() && m_window->festivalWidget()->isVisible());
    }
};

QTEST_MAIN(TestMainWindowFavorites)
#include "tst_mainwindowfavorites.moc"
