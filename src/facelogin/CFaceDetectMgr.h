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
    static CFaceDetectMgr* instance();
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

public slots:
    void slot_faceUpdateFinished(bool Result, QPixmap img);

private:
    CFaceDetectMgr();
    void initConnections();

    CFaceDetectThreadObject* worker = nullptr;
    QThread* workerThread = nullptr; // not "thread": that would hide QObject::thread()
    static CFaceDetectMgr* s_instance;
};
