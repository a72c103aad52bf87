#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;

// Plays audio and video files for the favorites views through the external player in slave
// mode: one player process per playback, commands on its standard input, answers on its
// standard output, turned into signals for the object that owns the current playback.
// Video is drawn by the player into the caller's native window. One driver per process, at
// most one playback at a time. GUI thread only.
class CMediaPlayer : public QDialog
{
    Q_OBJECT

public:
    static CMediaPlayer* getInstance();
    ~CMediaPlayer() override;

    void setPlayFile(const QString& id, const QString& filePath);
    // winId 0 plays sound only. rotation 2 turns the picture, 3 flips it.
    bool play(QObject* pObj, qint64 winId, int rotation);
    bool pause(QObject* pObj);
    void stop(QObject* pObj);
    void getTimePos(QObject* pObj);
    void resizeVideo(int width, int height);
    void clearPauseFlag();
    bool isPlaying() const;
    void setPresetLength(const QString& seconds);
    void notifyStopOther();

    // Minutes and seconds of a play time in milliseconds: "01:15", "62:03", "00:00".
    static QString formatPlayTime(float milliseconds);
    static QString twoDigits(qint64 value);

    // The folder holding the player program: "<program folder>/Player" unless set (tests
    // set a folder of their own; an empty text restores the default).
    static void setPlayerFolder(const QString& folder);
    static QString playerFolder();
    static QString playerProgramName();
    // Ends the player process this driver started, if any; never another program's.
    static void stopOwnPlayer();

signals:
    void signal_playing_time(QObject* pObject, QString filePath, QString strPercent);
    void signal_stopOther(QObject* pObject, QString id);
    void signal_currentPlayTime(QObject* pObject, QString strCurPlayTime);
    void signal_videoPlayFinished(QObject* pObject, QString strCurPlayTime);
    void signal_changSize(QString width, QString height);

public slots:
    void slot_PlayFinish();

private slots:
    void back_message_slots();
    void slot_UpdatePos();
    void slot_finishVideo(int iExitCode);

private:
    CMediaPlayer();

    QStringList playerArguments(qint64 winId, int rotation) const;
    void writeCommand(const char* command);
    // Ends the own player process (never another) and deletes it.
    void discardProcess();
    void endRunningPlayback();
    // Ends a playback that never played: the owner gets signal_stopOther (and a video's end).
    void failPlayback(const char* reason);
    void readSizeLine(const QString& line);
    static float secondsAfterEquals(const QString& line);

    QString m_strFilePath;
    QString m_strId;
    QString m_strPlayerPath;
    QProcess* m_process = nullptr;
    bool m_bPlaying = false;
    QTimer m_posTimer;
    QTimer m_finishTimer;
    float m_fLength = 0;
    float m_fPresetLength = 0;
    float m_fPosition = 0;
    float m_fElapsed = 0;
    qint64 m_nPercent = 0;
    // Not owned; reads as null once the object is gone.
    QPointer<QObject> m_ConnectObject;
    bool m_bVideo = false;
    bool m_bPaused = false;
    bool m_bSizePending = false;
    // The player has not yet shown that it opened the file.
    bool m_bOpenPending = false;
};
