#pragma once

#include "platform/camera/CCameraDS.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

class CFaceDetectThreadObject;
class QThread;

// The interface thread's one door to face scanning. Requests go to the worker on the face
// thread as queued signals; results come back as the signals below, which callers connect.
class CFaceDetectMgr : public QObject
{
    Q_OBJECT

public:
    // What the exit gives the face thread and the capture jobs it started, together: the exit
    // stops the scan's camera waits at once.
    static constexpr int EXIT_WAIT_MS = 5000;

    static CFaceDetectMgr* instance();
    // For the program's exit (run on aboutToQuit, and by the application's end when no event
    // loop ran): stops the running scan and drops what waits behind it, frees the scan's camera,
    // engines and comparison on the face thread, ends that thread, then lets no capture job start
    // and waits for those running, all within waitMs. Requests made afterwards go nowhere.
    // False (and logged) when something still ran at the end of the wait. The first exit
    // path sets the bound; a later one (the application's end after aboutToQuit) waits
    // within what is left of it.
    static bool shutdown(int waitMs = EXIT_WAIT_MS);
    // The exit's one deadline; Forever until an exit path has run.
    static QDeadlineTimer exitDeadline();
    // True once shutdown has ended the face thread.
    static bool threadEnded();
    ~CFaceDetectMgr() override;

    // Each scan request is a run. Results reach the signals below only from a run that was
    // not stopped: a stop is final for every run asked for before it, whose late results
    // (a comparison answer among them) are dropped.
    void beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic);
    void faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic);
    // Ends the camera waits of the running scan at once, from this thread.
    void closeFaceDetectThread();
    void initActionModel();
    void closeCamera();
    void releaseActionModel();

signals:
    void signal_initThread();
    void signal_beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic);
    void signal_faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic);
    void signal_closeCamera();
    void sign_KorvelFaceDetect_compareingroupFinish(bool, int, QString, QString, float, float);
    void signal_initCameraResult(bool bResult);
    void signal_initModels(int nType, bool Result);
    void signal_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap img, int nStatues);
    void singal_checkEyeStation(bool bFinished);
    void singal_checkMouthStation(bool bFinished);
    void singal_checkShakeHead(bool bFinished);
    void singal_capturePicture(bool bFinished);
    void signal_compareInGroup(bool Result);
    void signal_faceUpdateFinished(bool Result, QPixmap img);
    void signal_catchImgFinished(QString strUid, QPixmap img);
    void signal_closeFaceDetectThread();
    void signal_initActionModel();
    void signal_releaseActionModel();
    void signal_endThread(bool report);

public slots:
    void slot_faceUpdateFinished(bool Result, QPixmap img);

private:
    CFaceDetectMgr();
    void initConnections();
    template <typename... Args>
    void relay(void (CFaceDetectThreadObject::*from)(Args...), void (CFaceDetectMgr::*to)(Args...));
    void announceRun();
    void stopRuns();
    static bool end(int waitMs, bool report);

    CFaceDetectThreadObject* worker = nullptr;
    QThread* workerThread = nullptr; // not "thread": that would hide QObject::thread()
    quint64 m_lastRun = 0;      // the last run asked for
    quint64 m_stoppedUpTo = 0;  // every run up to this one was stopped
    quint64 m_resultsOf = 0;    // the run whose results arrive now
    std::shared_ptr<CCameraDS::Stop> m_runStop; // of the runs asked for since the last stop
    static CFaceDetectMgr* s_instance;
};
