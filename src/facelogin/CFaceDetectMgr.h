#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class CFaceDetectThreadObject;
class QThread;

// The interface thread's one door to face scanning. Requests go to the worker on the face
// thread as queued signals; results come back as the signals below, which callers connect.
class CFaceDetectMgr : public QObject
{
    Q_OBJECT

public:
    // What the exit gives the face thread and the capture jobs it started, together: a scan
    // inside the camera's opening returns within CCameraDS::OPEN_TIMEOUT_MS.
    static constexpr int EXIT_WAIT_MS = 5000;

    static CFaceDetectMgr* instance();
    // For the program's exit (run on aboutToQuit, and by the application's end when no event
    // loop ran): stops the running scan and drops what waits behind it, frees the scan's camera,
    // engines and comparison on the face thread, ends that thread, then lets no capture job start
    // and waits for those running, all within waitMs. Requests made afterwards go nowhere.
    // False (and logged) when something still ran at the end of the wait.
    static bool shutdown(int waitMs = EXIT_WAIT_MS);
    // True once shutdown has ended the face thread.
    static bool threadEnded();
    ~CFaceDetectMgr() override;

    void beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic);
    void faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic);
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
    static bool end(int waitMs, bool report);

    CFaceDetectThreadObject* worker = nullptr;
    QThread* workerThread = nullptr; // not "thread": that would hide QObject::thread()
    static CFaceDetectMgr* s_instance;
};
