/*
 * Drives the video window from the outside and checks what it shows and emits. Playback reports
 * are imitated by emitting the signals of the shared CMediaPlayer instance, with the address of
 * the target window as first argument. Private parts are reached through object names and slots
 * invoked by name, so those names are part of what the tests rely on. Covers travel through the
 * shared PictureCache, which has to become idle before the play area can be judged.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "favorite/CVideoWindow.h"
#include "notify/CMediaPlayer.h"
#include "HostilePictures.h"
#include "TempHome.h"
#include "TestWait.h"
#include "WindowShots.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The video window of the moments page: its fitted geometry, the player's reports and
// closing, with no player running.
class TestVideoWindow : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Finds the label by its object name, so a rename in the window has to be repeated here.
    static QString timeText(CVideoWindow& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("currentPlayTimeLabel"))->text();
    }

private slots:
    // Runs once before all the tests, so the folder is set before any of them creates a window.
    void initTestCase()
    {
        CMediaPlayer::setPlayerFolder(QStringLiteral("/nonexistent-player-folder"));
    }

    // The expected rectangles follow one pattern: 50 pixels of height on top of the picture, at
    // most 1346 x 688 in all, centred and then raised by 20. For 1920 x 1080 the picture gets 688
    // - 50 = 638 in height and 638 * 16 / 9 = 1134 in width, which puts x at (1366 - 1134) / 2 =
    // 116. For 4000 x 500 the width is the limit: 1346 / 8 = 168, plus 50 is 218, and y is (728 -
    // 218) / 2 - 20 = 235.
    void fit_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1920 x 1080 shrinks") << QSize(1920, 1080) << QRect(116, 0, 1134, 688);
        QTest::newRow("640 x 360 keeps its size") << QSize(640, 360) << QRect(363, 139, 640, 410);
        QTest::newRow("1080 x 1920 upright") << QSize(1080, 1920) << QRect(504, 0, 358, 688);
        QTest::newRow("wide 4000 x 500") << QSize(4000, 500) << QRect(10, 235, 1346, 218);
    }

    void fit()
    {
        if (DpiScale::scaleValue(100) != 100)
            QSKIP("the rows are for an unscaled screen");
        QFETCH(QSize, video);
        QFETCH(QRect, window);
        QCOMPARE(CVideoWindow::fitVideo(video.width(), video.height(), QSize(1366, 728), 30), window);
    }

    void reportsForOtherWindowsIgnored()
    {
        CVideoWindow window;
        CVideoWindow other;
        CMediaPlayer* player = CMediaPlayer::getInstance();
        // Both windows share one player, so a report reaches each of them and only the address
        // tells whose it is.
        emit player->signal_currentPlayTime(&other, QStringLiteral("00:01/00:09"));
        emit player->signal_videoPlayFinished(&other, QStringLiteral("00:09/00:09"));
        QCOMPARE(timeText(window), QString());
        // A new window counts as playing even before setVideoInfo, so this shows that the other
        // window's finish changed nothing.
        QVERIFY(window.isPlaying());
        emit player->signal_currentPlayTime(&window, QStringLiteral("00:02/00:09"));
        QCOMPARE(timeText(window), QStringLiteral("00:02/00:09"));
        emit player->signal_videoPlayFinished(&window, QStringLiteral("00:09/00:09"));
        QCOMPARE(timeText(window), QStringLiteral("00:09/00:09"));
        QVERIFY(!window.isPlaying());
        // The button shows the action a click would take, hence the play picture once the video
        // has ended.
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("pausePlayBtn"))->styleSheet().contains(
            QStringLiteral("play.png")));
    }

    void pauseTwiceKeepsPlaying()
    {
        CVideoWindow window;
        QPushButton* button = window.findChild<QPushButton*>(QStringLiteral("pausePlayBtn"));
        // click() runs the connected slots before it returns, so the state can be checked at once.
        button->click();
        QVERIFY(!window.isPlaying());
        QVERIFY(button->styleSheet().contains(QStringLiteral("play.png")));
        button->click();
        QVERIFY(window.isPlaying());
        QVERIFY(button->styleSheet().contains(QStringLiteral("pause.png")));
    }

    void closingEmitsOnce_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("close button") << true;
        QTest::newRow("close event") << false;
    }

    void closingEmitsOnce()
    {
        QFETCH(bool, byButton);
        CVideoWindow window;
        window.setVideoInfo(QStringLiteral("m1"), m_home.path() + QStringLiteral("/v.mp4"), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts after the window is shown and counts on to the end of the test: 1 after
        // the first closing, 2 after the second.
        QSignalSpy closed(&window, &CVideoWindow::signal_closeVideo);
        if (byButton)
            QMetaObject::invokeMethod(&window, "slot_closeVideo");
        else
            window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.size(), 1);
        // Both routes are tried again on the closed window, whichever one closed it, and neither
        // may emit a second time.
        QMetaObject::invokeMethod(&window, "slot_closeVideo");
        window.close();
        QCOMPARE(closed.size(), 1);
        // The next video closes again.
        window.setVideoInfo(QStringLiteral("m2"), m_home.path() + QStringLiteral("/w.mp4"), 0);
        window.show();
        window.close();
        QCOMPARE(closed.size(), 2);
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_videowindow shots
    void covers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("sound cover") << "" << true;
        // An empty name stands for the ordinary picture; of the others, only names starting with
        // "frames" are expected to appear.
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name)) << name << name.startsWith(QLatin1String("frames"));
    }

    // The cover beside a video comes from outside: decoded off the GUI thread at the play
    // area's size, or left out.
    void covers()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        const QString folder = m_home.path() + QStringLiteral("/covers");
        HostilePictures::make(folder);
        // A cover of its own per row: the cache looks at a file at most once a second.
        const QString clip = folder + QStringLiteral("/row-") + QString::fromLatin1(QTest::currentDataTag());
        QDir().mkpath(clip);
        // The cover shares folder and base name with the video: clip.jpg for clip.mp4.
        const QString cover = clip + QStringLiteral("/clip.jpg");
        QFile::remove(cover);
        if (name.isEmpty())
            QVERIFY(HostilePictures::write(cover, HostilePictures::png(3000, 2000)));
        else
            QVERIFY(HostilePictures::place(folder, name, cover));
        CVideoWindow window;
        auto* area = window.findChild<QLabel*>(QStringLiteral("playWidget"));
        QVERIFY(area);
        window.setVideoInfo(QStringLiteral("m1"), clip + QStringLiteral("/clip.mp4"), 0);
        // The window only asks: the cover is still on its way when it returns.
        QVERIFY(area->pixmap(Qt::ReturnByValue).isNull());
        // Without a pending request the wait below could succeed at once and a row expecting no
        // cover would prove nothing.
        QVERIFY(PictureCache::instance()->pendingCount() > 0);
        QVERIFY(PictureCache::instance()->waitForIdle(TestWait::bound(6000)));
        QCOMPARE(!area->pixmap(Qt::ReturnByValue).isNull(), shown);
        if (shown)
            QCOMPARE(area->pixmap(Qt::ReturnByValue).size(), area->size());
    }

    void shots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // The program's default skin colours the frame.
        CGlobalData context;
        CommonFun::setGlobalData(&context);
        // Runs on every way out, including the early return of a failed QVERIFY. Being declared
        // after the context and before the window, it acts once the window is gone and while the
        // context still exists, so the global pointer never dangles.
        const auto restore = qScopeGuard([&] {
            CommonFun::setGlobalData(nullptr);
            QDir::setCurrent(previous);
        });
        QImage cover(640, 360, QImage::Format_RGB32);
        QPainter painter(&cover);
        QLinearGradient sky(0, 0, 0, 360);
        sky.setColorAt(0, QColor(QStringLiteral("#5b8def")));
        sky.setColorAt(1, QColor(QStringLiteral("#b7d3ff")));
        // A new QImage has undefined pixels, so the gradient has to cover the whole of it.
        painter.fillRect(cover.rect(), sky);
        painter.setBrush(QColor(QStringLiteral("#f5b400")));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(500, 90), 40, 40);
        painter.setBrush(QColor(QStringLiteral("#3c8d40")));
        painter.drawPolygon(QPolygon({QPoint(0, 360), QPoint(220, 170), QPoint(380, 300), QPoint(640, 200),
                                      QPoint(640, 360)}));
        // Painting must be finished before the image is saved.
        painter.end();
        QVERIFY(cover.save(m_home.path() + QStringLiteral("/trip.jpg"), "JPG"));

        CVideoWindow window;
        window.setVideoInfo(QStringLiteral("m9"), m_home.path() + QStringLiteral("/trip.mp4"), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PictureCache::instance()->waitForIdle(30000);
        // The size is passed as text, as the slot's parameters are strings; invokeMethod returns
        // false if no slot matches that signature.
        QVERIFY(QMetaObject::invokeMethod(&window, "slot_changeSize", Q_ARG(QString, QStringLiteral("640")),
                                          Q_ARG(QString, QStringLiteral("360"))));
        emit CMediaPlayer::getInstance()->signal_currentPlayTime(&window, QStringLiteral("00:03/00:12"));
        QVERIFY(WindowShots::shoot(&window, folder, QStringLiteral("CVideoWindow")));
        window.close();
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestVideoWindow)
#include "tst_videowindow.moc"
