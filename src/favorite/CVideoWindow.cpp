/*
 * Shows a video with a control bar below it and drives the shared CMediaPlayer. The player draws
 * into the native window of m_playWidget, which otherwise shows the cover. setVideoInfo() stores
 * the file and its cover but does not start playback; the caller does that with playWindowId() and
 * startProgressTimer(). From then on the timer asks for the position, and the player's signals
 * update the time, the button and the window size. Closing passes through finishClosing(), which
 * stops the player and reports the close once.
 */
#include "favorite/CVideoWindow.h"

#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/PushButtonEx.h"
#include "notify/CMediaPlayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The normal picture serves the pressed state as well, so %1 appears twice and both places are
// filled by the same argument.
QString buttonLook(const char* normal, const char* hover)
{
    return QStringLiteral("QPushButton{border-image:url(%1);}QPushButton:hover{border-image:url(%2);}"
                          "QPushButton:pressed{border-image:url(%1);}")
        .arg(QLatin1String(normal), QLatin1String(hover));
}

} // namespace

CVideoWindow::CVideoWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CVideoWindow"));
    resize(411, 396);
    setMouseTracking(true);
    setStyleSheet(QString());
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new CBaseFormEx(this);
    frame->setObjectName(QStringLiteral("widget4"));
    auto* verticalLayout3 = new QVBoxLayout(frame);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout3->setSpacing(0);
    verticalLayout3->setContentsMargins(0, 0, 0, 0);
    m_playWidget = new QLabel(frame);
    m_playWidget->setObjectName(QStringLiteral("playWidget"));
    m_playWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_playWidget->setMinimumSize(405, 340);
    verticalLayout3->addWidget(m_playWidget);
    m_controlWidget = new QWidget(frame);
    m_controlWidget->setObjectName(QStringLiteral("controlWidget"));
    m_controlWidget->setMinimumSize(0, 50);
    // 16777215 is Qt's largest widget size, so the width is unlimited while the height stays at
    // 50. That 50 returns, scaled, in resizeEvent(), fitVideo() and slot_changeSize(); change them
    // together.
    m_controlWidget->setMaximumSize(16777215, 50);
    m_controlWidget->setMouseTracking(true);
    auto* horizontalLayout = new QHBoxLayout(m_controlWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(10, 0, 0, 0);
    m_pausePlayBtn = new QPushButton(m_controlWidget);
    m_pausePlayBtn->setObjectName(QStringLiteral("pausePlayBtn"));
    m_pausePlayBtn->setFixedSize(26, 26);
    m_pausePlayBtn->setFocusPolicy(Qt::NoFocus);
    horizontalLayout->addWidget(m_pausePlayBtn);
    m_currentPlayTimeLabel = new QLabel(m_controlWidget);
    m_currentPlayTimeLabel->setObjectName(QStringLiteral("currentPlayTimeLabel"));
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    m_currentPlayTimeLabel->setFont(font);
    horizontalLayout->addWidget(m_currentPlayTimeLabel);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_closeVideoBtn = new PushButtonEx(m_controlWidget);
    m_closeVideoBtn->setObjectName(QStringLiteral("closeVideoBtn"));
    m_closeVideoBtn->setFixedSize(75, 30);
    m_closeVideoBtn->setFont(font);
    m_closeVideoBtn->setAutoDefault(false);
    m_closeVideoBtn->setFlat(true);
    m_closeVideoBtn->setText(tr("关闭"));
    horizontalLayout->addWidget(m_closeVideoBtn);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    verticalLayout3->addWidget(m_controlWidget);
    verticalLayout->addWidget(frame);

    setPauseLook();
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &CVideoWindow::slot_getCurPlayTime);
    CMediaPlayer* player = CMediaPlayer::getInstance();
    // The player is shared, so the time and finish signals name the object they belong to, and the
    // slots ignore those meant for another window.
    connect(player, &CMediaPlayer::signal_currentPlayTime, this, &CVideoWindow::slot_updataCurPlayTime);
    connect(player, &CMediaPlayer::signal_videoPlayFinished, this, &CVideoWindow::slot_playFinished);
    connect(player, &CMediaPlayer::signal_changSize, this, &CVideoWindow::slot_changeSize);
    // The cover arrives from outside: it is decoded elsewhere and shown once ready.
    if (PictureCache* cache = PictureCache::instance()) {
        // The cache reports pictures for other users too, hence the path check. With this as
        // context, the connection ends with the window.
        connect(cache, &PictureCache::pictureReady, this, [this](const QString& path) {
            if (path == m_coverPath)
                showCover();
        });
    }
    connect(m_pausePlayBtn, &QPushButton::clicked, this, &CVideoWindow::slot_pauseOrPlayVideo);
    connect(m_closeVideoBtn, &PushButtonEx::clicked, this, &CVideoWindow::slot_closeVideo);
    DpiScale::scaleWidget(m_controlWidget);
}

void CVideoWindow::setPauseLook()
{
    m_pausePlayBtn->setStyleSheet(
        buttonLook("Resources/images/ChatDialog/pause.png", "Resources/images/ChatDialog/pauseHover.png"));
}

void CVideoWindow::setPlayLook()
{
    m_pausePlayBtn->setStyleSheet(
        buttonLook("Resources/images/ChatDialog/play.png", "Resources/images/ChatDialog/playHover.png"));
}

// Returns the button and flags to the state of a running video while stopping the timer and the
// player. Unlike finishClosing(), it leaves m_closed alone and emits nothing.
void CVideoWindow::resetPlayState()
{
    m_playing = true;
    m_restartNeeded = false;
    setPauseLook();
    m_progressTimer->stop();
    CMediaPlayer::getInstance()->stop(this);
}

void CVideoWindow::setVideoInfo(const QString& mediaId, const QString& videoPath, int rotation)
{
    m_playing = true;
    m_restartNeeded = false;
    m_mediaId = mediaId;
    m_videoPath = videoPath;
    m_rotation = rotation;
    const int dot = videoPath.lastIndexOf(QLatin1Char('.'));
    // The cover lies beside the video under the same name: "clip.mp4" gives "clip.jpg", and a path
    // without a dot gets ".jpg" appended.
    m_coverPath = (dot < 0 ? videoPath : videoPath.left(dot)) + QStringLiteral(".jpg");
    // Lets finishClosing() do its work again when the window is reused for another video.
    m_closed = false;
    showCover();
}

// Asks for the picture at the label's current size and pixel ratio, so it must run again after a
// resize. When the cache reports the picture ready, the constructor's connection calls it once
// more.
void CVideoWindow::showCover()
{
    PictureCache* cache = PictureCache::instance();
    m_playWidget->setPixmap(cache ? cache->picture(m_coverPath, m_playWidget->size(), m_playWidget->devicePixelRatioF(),
                                                   PictureFile::Stretch)
                                  : QPixmap());
}

qint64 CVideoWindow::playWindowId()
{
    // winId() makes Qt create a native window for the label if it has none yet.
    return qint64(m_playWidget->winId());
}

void CVideoWindow::startProgressTimer()
{
    m_progressTimer->start(500);
}

QString CVideoWindow::currentTimeText() const
{
    return m_currentPlayTimeLabel->text();
}

void CVideoWindow::slot_pauseOrPlayVideo()
{
    m_playing = !m_playing;
    CMediaPlayer* player = CMediaPlayer::getInstance();
    // The same call serves both pausing and resuming; m_playing records which one this click
    // meant.
    player->pause(this);
    if (!m_playing) {
        setPlayLook();
        m_progressTimer->stop();
        return;
    }
    setPauseLook();
    m_progressTimer->start(500);
    // After the end of a video there is nothing to resume. slot_playFinished() left m_playing
    // false and m_restartNeeded true, so the next click turns m_playing true and loads and plays
    // the file from here.
    if (m_restartNeeded) {
        player->setPlayFile(m_mediaId, m_videoPath);
        player->play(this, playWindowId(), m_rotation);
        m_restartNeeded = false;
    }
}

// The label does not change here but when signal_currentPlayTime reaches slot_updataCurPlayTime().
void CVideoWindow::slot_getCurPlayTime()
{
    CMediaPlayer::getInstance()->getTimePos(this);
}

void CVideoWindow::slot_updataCurPlayTime(QObject* pObject, QString strCurPlayTime)
{
    if (pObject == this)
        m_currentPlayTimeLabel->setText(strCurPlayTime);
}

void CVideoWindow::slot_playFinished(QObject* pObject, QString strCurPlayTime)
{
    if (pObject != this)
        return;
    setPlayLook();
    m_progressTimer->stop();
    // Makes the next click count as play, not as pause.
    m_playing = false;
    m_restartNeeded = true;
    m_currentPlayTimeLabel->setText(strCurPlayTime);
}

void CVideoWindow::slot_closeVideo()
{
    // The close event runs the closing steps; a hidden window gets none, so run them here.
    if (isVisible())
        close();
    else
        finishClosing();
}

void CVideoWindow::closeEvent(QCloseEvent* event)
{
    finishClosing();
    QWidget::closeEvent(event);
}

void CVideoWindow::finishClosing()
{
    m_restartNeeded = false;
    m_progressTimer->stop();
    if (m_closed)
        return;
    // Set before the player is stopped and the signal goes out, so a listener that closes the
    // window again gets no second round.
    m_closed = true;
    CMediaPlayer::getInstance()->stop(this);
    emit signal_closeVideo(m_index);
}

void CVideoWindow::resizeEvent(QResizeEvent*)
{
    // The video gets the full width and the height above the control bar.
    CMediaPlayer::getInstance()->resizeVideo(width(), height() - DpiScale::scaleValue(50));
}

void CVideoWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_closeVideoBtn->setText(tr("关闭"));
    QWidget::changeEvent(event);
}

// Shrinks a video that is too large, keeping its proportions, and never enlarges one. With a scale
// of 1, 1920 x 1080 on 1366 x 728 and a title bar of 30, the room is 1346 x 638. The height is
// exceeded more (1.69 against 1.43), so the video becomes 1134 x 638 and the result is x 116, y 0,
// 1134 x 688, control bar included.
QRect CVideoWindow::fitVideo(double vw, double vh, const QSize& available, int titleBar)
{
    const double aw = available.width() - DpiScale::scaleValue(20);
    const double ah = available.height() - titleBar - DpiScale::scaleValue(60);
    double w = vw;
    double h = vh;
    if (vw > 0 && vh > 0 && aw > 0 && ah > 0 && (vw / aw > 1 || vh / ah > 1)) {
        if (vw / aw > vh / ah) {
            h = aw * vh / vw;
            w = aw;
        } else {
            h = ah;
            w = vw * ah / vh;
        }
    }
    const int width = int(w);
    const int height = DpiScale::scaleValue(50) + int(h);
    const int x = (available.width() - width) / 2;
    const int y = (available.height() - titleBar - height - DpiScale::scaleValue(10)) / 2;
    return QRect(x, y, width, height);
}

void CVideoWindow::slot_changeSize(QString width, QString height)
{
    bool widthOk = false;
    bool heightOk = false;
    const double vw = width.toDouble(&widthOk);
    const double vh = height.toDouble(&heightOk);
    // A size that is not a number, or not positive, leaves the window as it is.
    if (!widthOk || !heightOk || vw <= 0 || vh <= 0)
        return;
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
    const QRect fitted = fitVideo(vw, vh, area.size(), titleBar);
    resize(fitted.width(), fitted.height());
    // Sized directly because showCover() reads the label's size at once and the layout may not
    // have run yet.
    m_playWidget->resize(fitted.width(), fitted.height() - DpiScale::scaleValue(50));
    showCover();
    move(fitted.topLeft());
}
