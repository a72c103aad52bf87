#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include "platform/camera/CCameraDS.h"

#include <functional>
#include <memory>

class KorvelFaceDetect;

// The face worker: lives on the face thread, owns the wrapper there and relays its results.
// While a scan runs (it lets events through), another scan request is dropped and any other
// request waits until the scan has returned, then runs in order. The stop request acts at
// once: it ends the scan and drops every request that waits behind it, so nothing opens the
// camera again for a window that has closed. A scan request after the stop (a window that
// reopens) is kept and runs once the stopped scan has returned.
class CFaceDetectThreadObject : public QObject
{
    Q_OBJECT

public:
    explicit CFaceDetectThreadObject(QObject* parent = nullptr);
    ~CFaceDetectThreadObject() override;

signals:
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
    // Before the results of the run that the next scan request announced.
    void signal_runStarted(quint64 run);

public:
    // The run the next scan request starts, and the stop another thread may set for it; from
    // the requesting thread, queued ahead of that request.
    void announceRun(quint64 run, std::shared_ptr<CCameraDS::Stop> stop);

private slots:
    void slot_init();
    void slot_beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic);
    void slot_faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic);
    void slot_faceUpdateFinished(bool bResult, QPixmap img);
    void slot_closeCamera();
    void slot_closeFaceDetectThread();
    void slot_initActionModel();
    void slot_releaseActionModel();
    // Stops the running scan and drops what waits behind it; after the scan, frees the wrapper
    // here, hands this object back to the main thread and ends the face thread. Says nothing
    // unless asked to report: at the application's end the log may be gone.
    void slot_endThread(bool report);

private:
    // Runs request now, or after the running scan when there is one.
    void runOrDefer(std::function<void()> request);
    // Runs a scan request now or after the running scan, unless it is another one's double.
    void requestScan(const char* request, const QString& strUserID, std::function<void()> run);
    // True (and logged) when a scan runs that was not asked to stop, another waits, or the
    // request's run was stopped before it came: the request is dropped.
    bool startDropped(const char* request, const QString& strUserID) const;

    bool ready = false;
    KorvelFaceDetect* wrapper = nullptr;
    bool m_bScanning = false;
    bool m_bStopAsked = false; // of the running scan
    bool m_bScanWaits = false; // a scan request is among m_deferred
    quint64 m_nextRun = 0;
    std::shared_ptr<CCameraDS::Stop> m_nextStop;
    bool m_bEnded = false; // every request after the end is dropped
    QList<std::function<void()>> m_deferred;
};
