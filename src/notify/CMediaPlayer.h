#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QProcess;
class QTemporaryDir;

// Plays audio and video files for the favorites views through the external player in slave
// mode: one player process per playback, commands on its standard input, answers on its
// standard output, turned into signals for the object that owns the current playback.
// Video is drawn by the player into the caller's native window. One driver per process, at
// most one playback at a time. GUI thread only.
//
// Progress comes only from the player's answers: the position is asked on every tick (without
// leaving a pause) and the percentage is position / length, 0 to 100; "100%" comes once, when
// the position reached the length. A player that stops answering, or closes the file or exits
// before its end, fails the playback as an unopenable file does. The player never sees the
// caller's file name: it gets a plain name in a private folder, a link to the file.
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

    // How long the player may leave a question unanswered: the first (while it opens the
    // file), then any later one. Counted from when the question reached the player, in time
    // the player could run: a busy machine that keeps it waiting for a processor slows it
    // down but does not make it hung.
    static constexpr int kFirstAnswerMs = 5000;
    static constexpr int kAnswerMs = 3000;
    // How far short of the answered length the player's end may come and still be the end.
    static constexpr float kEndSlackMs = 1000;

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
    // The player reached its end of the file: "100%" (and a video's end) once, then the end.
    void finishReached();
    // The player closed the file or ended: the end when the player said it reached its end
    // of the file.
    void playerLeftFile(const char* reason);
    bool positionAtEnd() const;
    // The length progress is measured against: the player's, else a sound's preset one.
    float playLength() const;
    void askPosition();
    // Asks the picture size of an open video once, while it is not known.
    void askSize();
    // Bytes written reached the player's input: an open question's wait starts now.
    void questionDelivered();
    // Whether the open question has waited longer than bound in the player's own time.
    bool answerOverdue(int bound) const;
    // Takes what the player wrote that this thread has not read yet.
    void readPendingOutput();
    // Asks a property; its answer (or error) is the next one the player gives for a property.
    void askProperty(const char* name);
    void readAnswer(const QString& line);
    void readPosition(float milliseconds);
    void readSize(const QString& property, const QString& value);
    // The plain name the player gets for the file: a link in a private folder.
    QString linkForPlayer(const QString& filePath);
    static float secondsAfterEquals(const QString& line);

    QString m_strFilePath;
    QString m_strId;
    QString m_strPlayerPath;
    QProcess* m_process = nullptr;
    bool m_bPlaying = false;
    QTimer m_posTimer;
    float m_fLength = 0;
    float m_fPresetLength = 0;
    float m_fPosition = 0;
    qint64 m_nPercent = -1;
    // Not owned; reads as null once the object is gone.
    QPointer<QObject> m_ConnectObject;
    bool m_bVideo = false;
    bool m_bPaused = false;
    bool m_bSizePending = false;
    // The player answered a position: it has the file open.
    bool m_bOpened = false;
    bool m_bLengthAnswered = false;
    // Length questions not yet answered (a player without a file answers none).
    int m_nLengthAsked = 0;
    // The properties asked and not yet answered, in the order asked.
    QStringList m_asked;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    // The player said it reached its own end of the file.
    bool m_bEndOfFile = false;
    // A question is on its way; m_answerWait runs from when the player had it.
    bool m_bAwaitingAnswer = false;
    QElapsedTimer m_answerWait;
    // Since the last position answered (or the start).
    QElapsedTimer m_positionClock;
    // The player's time spent waiting for a processor when m_answerWait started; -1 unknown.
    qint64 m_nAnswerWaitQueuedNs = -1;
    std::unique_ptr<QTemporaryDir> m_linkFolder;
};
