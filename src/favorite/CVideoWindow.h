#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class PushButtonEx;

// Plays one local video of a moments post with the shared media player, which draws into
// the play area; a bar below holds pause/play, the time and close.
class CVideoWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CVideoWindow(QWidget* parent = nullptr);

    void resetPlayState();
    void setVideoInfo(const QString& mediaId, const QString& videoPath, int rotation);
    qint64 playWindowId();
    void startProgressTimer();

    // Window geometry for a video of vw x vh on the available area below a title bar: a video
    // larger than the area shrinks to fit, keeping its aspect; the window is centred. The
    // play area is the window less the control bar.
    static QRect fitVideo(double vw, double vh, const QSize& available, int titleBar);

    bool isPlaying() const { return m_playing; }
    QString currentTimeText() const;

signals:
    void signal_closeVideo(int iIndex);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void slot_pauseOrPlayVideo();
    void slot_getCurPlayTime();
    void slot_updataCurPlayTime(QObject* pObject, QString strCurPlayTime);
    void slot_playFinished(QObject* pObject, QString strCurPlayTime);
    void slot_closeVideo();
    void slot_changeSize(QString width, QString height);

private:
    void setPauseLook();
    void setPlayLook();
    void showCover();
    void finishClosing();

    QLabel* m_playWidget = nullptr;
    QWidget* m_controlWidget = nullptr;
    QPushButton* m_pausePlayBtn = nullptr;
    QLabel* m_currentPlayTimeLabel = nullptr;
    PushButtonEx* m_closeVideoBtn = nullptr;
    bool m_playing = true;
    bool m_restartNeeded = false;
    QTimer* m_progressTimer = nullptr;
    QString m_videoPath;
    QString m_mediaId;
    int m_rotation = 0;
    int m_index = 0;
    QString m_coverPath;
    bool m_closed = false;
};
