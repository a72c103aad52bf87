/*
 * Calls the main window's slots directly and checks the floating icon widget that results: when it
 * appears, where it sits, when it goes away and how it follows the window. One blue 40 x 40 PNG,
 * written once to a temporary directory, is the icon for all tests. Each test gets a new window at
 * a fixed geometry, released afterwards, and the shared home object is started before the first
 * window exists.
 */
#include "MainWindowHome.h"

#include "common/DpiScale.h"

#include <QImage>
#include <QMouseEvent>
#include <QtTest>

#include <memory>

// The activity (festival) icon that floats over the main window.
class TestMainWindowFestival : public QObject
{
    Q_OBJECT

    MainWindowHome m_home;
    std::unique_ptr<CMainWindowNew> m_window;
    QTemporaryDir m_pictures;
    QString m_icon;

    static CApplicationDataNew activity(const QString& code, const QString& icon)
    {
        CApplicationDataNew app;
        app.setAppCode(code);
        app.setName(QStringLiteral("Spring"));
        app.setPcUrl(QStringLiteral("https://campaign.example/spring"));
        app.setIconPath(icon);
        return app;
    }

    void send(QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
    {
        // The global position is worked out from where the window stands now, so after a drag step
        // the same local point means another screen point.
        QMouseEvent event(type, local, m_window->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        m_icon = m_pictures.filePath("icon.png");
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(m_icon));
        QVERIFY(m_home.start());
    }

    void cleanupTestCase() { m_home.stop(); }

    void init()
    {
        m_window = std::make_unique<CMainWindowNew>();
        m_window->setGeometry(100, 80, 900, 640);
        m_window->show();
    }

    void cleanup() { MainWindowHome::release(m_window); }

    // Near the lower-right corner, and a failed answer takes it away again.
    void iconShownForAnExistingFile()
    {
        m_window->slot_getEventInfoFinish(true, activity("a1", m_icon));
        QWidget* festival = m_window->festivalWidget();
        QVERIFY(festival && festival->isVisible());
        const int margin = DpiScale::scaleValue(50);
        const QRect frame = m_window->geometry();
        // The icon's position is in screen coordinates, not relative to the window. With the
        // geometry from init() and a margin of 50 this gives x = 950 - icon width and y = 670 -
        // icon height.
        QCOMPARE(festival->pos(), QPoint(frame.x() + frame.width() - festival->width() - margin,
                                         frame.y() + frame.height() - festival->height() - margin));
        QVERIFY(MainWindowHome::shootOver(m_window.get(), festival, QStringLiteral("MainWindow-festival")));
        m_window->slot_showFestivalIcon("Other", "https://x.example", m_icon);
        QCOMPARE(m_window->festivalWidget(), festival);

        // The guarded pointer turns null only on destruction, so the last check proves that the
        // widget is deleted by the time the slot returns, not merely hidden.
        QPointer<QWidget> shown = festival;
        m_window->slot_getEventInfoFinish(false, CApplicationDataNew());
        QVERIFY(!m_window->festivalWidget());
        QVERIFY(!shown);
    }

    // A missing icon waits for its download (event 4620) of the same application.
    void iconAfterItsDownload()
    {
        const QString later = m_pictures.filePath("later.png");
        m_window->slot_getEventInfoFinish(true, activity("a2", later));
        QVERIFY(!m_window->festivalWidget());
        // The file named here exists, so only the differing application code can keep the icon
        // away.
        m_window->slot_notifyDownloadAppIconResult("other", m_icon);
        QVERIFY(!m_window->festivalWidget());
        QVERIFY(QFile::copy(m_icon, later));
        m_window->slot_notifyDownloadAppIconResult("a2", later);
        QVERIFY(m_window->festivalWidget());
    }

    void iconFollowsADrag()
    {
        m_window->slot_getEventInfoFinish(true, activity("a3", m_icon));
        QWidget* festival = m_window->festivalWidget();
        const QPoint windowStart = m_window->pos();
        const QPoint iconStart = festival->pos();
        send(QEvent::MouseButtonPress, QPoint(400, 20), Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(440, 50), Qt::LeftButton);
        QCOMPARE(m_window->pos(), windowStart + QPoint(40, 30));
        QCOMPARE(festival->pos(), iconStart + QPoint(40, 30));
        // The window has moved by (40, 30), so local (400, 20) is now the screen point that was
        // (440, 50) before the move: the pointer is released where it stopped.
        send(QEvent::MouseButtonRelease, QPoint(400, 20), Qt::NoButton);
    }
};

QTEST_MAIN(TestMainWindowFestival)
#include "tst_mainwindowfestival.moc"
