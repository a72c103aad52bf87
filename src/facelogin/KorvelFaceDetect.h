#pragma once

#include "facelogin/IFaceEngine.h"
#include "http/CustomMonitorRecord.h"
#include "platform/camera/CCameraDS.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <opencv2/core.hpp>

#include <functional>
#include <map>
#include <memory>

class CAnswerReply;
class QNetworkReply;

// Drives one face scan from the camera to its result, on the face worker thread: the login
// scan (blink, best face, signed comparison with the face service) and the enrolment scan
// (blink, best face handed back). A scan is one long call that lets the thread's events
// run once per cycle, so a stop request reaches it; the scan tests the stop after every
// wait and before it captures, writes the picture or posts it.
class KorvelFaceDetect : public QObject
{
    Q_OBJECT

public:
    static constexpr int COMPARE_TIMEOUT_MS = 10000;
    static constexpr int OPEN_CAMERA_TIMEOUT_MS = 3000;
    static constexpr int ACTION_TIMEOUT_SECONDS = 100;
    // Cycles in a row without a frame after which a scan gives the camera up as lost and says
    // so with signal_initCameraResult(false). A frame that does not come costs the camera's
    // frame time-out, or nothing once the device hangs or a source has ended.
    static constexpr int LOST_CAMERA_FRAMES = 30;
    enum Action { ShakeHead = 1, Nod = 2, Blink = 3, Mouth = 4 };

    using EngineFactory = std::function<std::unique_ptr<IFaceEngine>()>;
    using MonitorSink = std::function<void(const CustomMonitorRecord&)>;

    // Where wrappers made from now on get their engine; null means the face library.
    static void setEngineFactory(EngineFactory factory);
    // Where finished comparison records go; null means the monitor, on the GUI thread.
    static void setMonitorSink(MonitorSink sink);

    explicit KorvelFaceDetect(QObject* parent = nullptr);
    ~KorvelFaceDetect() override;

    void beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic);
    void beginFaceDetectUpdate(const QString& strUserID, const QString& strName, bool bSavePic);
    void closeCamera();
    // The next scan is a new run that obeys stop (may be null), which another thread can
    // set: its camera waits end at once. A comparison still pending belongs to an earlier
    // run and is dropped.
    void beginRun(std::shared_ptr<CCameraDS::Stop> stop);
    // Stops the scan, and drops its comparison when that is pending: a stop is final.
    void closeFaceDetectThread();
    // Frees the engines; the next scan loads them again.
    int releaseModels();
    // Stores stop into the stop flag; a running scan sees it after its current wait.
    void setStopScanFaceThread(bool stop);
    static bool modelsAreReady();
    // The picture a scan saves when asked to: "programmer.jpg" in the month folder of the
    // received pictures; empty when that folder cannot be made.
    static QString programmerPicturePath();
    // Writes the picture as a JPEG to a new file beside `path` and renames it there: a link
    // planted at that name is replaced, never written through.
    static bool writePicture(const QImage& picture, const QString& path);
    // The capture devices by index, screen-capture devices left out.
    static std::map<int, QString> listCameras();
    bool cameraOpen() const { return camera.isConnected(); }

    // Liveness checks on one mirrored frame: true when the action was seen in it.
    bool KorvelFaceDetect_checkEyeStation(cv::Mat frame);
    bool KorvelFaceDetect_checkMouthStation(cv::Mat frame);
    bool KorvelFaceDetect_checkShakeHead(cv::Mat frame);

    void KorvelFaceDetect_compareingroup(const QString& appId, const QString& appSecret, const QString& ctfno,
                                         const QImage& face, const QString& groupId);
    void compareingroupForEnvironment(const QString& ctfno, const QImage& face);
    // HMAC-SHA256 under appSecret of the sorted texts of timestamp, nonce and appId; hands
    // back a fresh timestamp (Unix seconds) and nonce.
    static QString makeSign(const QString& appId, const QString& appSecret, qint64& timestamp, QString& nonce);
    static QString signOf(const QString& appId, const QString& appSecret, qint64 timestamp, const QString& nonce);
    void setCompareTimeout(int nMilliseconds);
    float minimumConfidence() const { return minConfidence; }

    static cv::Mat mirrorFrame(const cv::Mat& input);
    static QImage cvMatToQImage(const cv::Mat& mat);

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

public slots:
    void slot_KorvelFaceDetect_compareingroup(QNetworkReply* pReply);
    void slot_KorvelFaceDetect_compareingroupTimeOut();
    void slot_initActionModel();
    void slot_KorvelFaceDetect_openCamareTimeOut();

private:
    void runScan(bool bLogin, const QString& strUserID, bool bSavePic);
    bool stopped() const { return stopFlag || (m_runStop && m_runStop->stopped()); }
    void dropComparison();
    int KorvelFaceDetect_initCamera();
    bool KorvelFaceDetect_initModels();
    cv::Mat KorvelFaceDetect_getFaceMat(int* angle, int* clarity, int* bright, QImage* preview, cv::Mat* frame,
                                        bool multiFrame);
    void KorvelFaceDetect_closeCamera();
    bool checkAction(const cv::Mat& frame, int action);
    void savePicture(const QImage& picture);
    void readThresholds();
    // The compare answer of pReply, read: the result is reported.
    void compared(const QNetworkReply* pReply, const CAnswerReply& answer);
    void handOverRecord();

    QNetworkAccessManager manager;
    QNetworkReply* m_pReply = nullptr;
    QTimer compareTimer;
    CCameraDS camera;
    std::unique_ptr<IFaceEngine> engine;
    QString modelDir;
    int clarityScore = 0;
    int angleScore = 0;
    int brightScore = 0;
    float minConfidence = 0;
    QTimer openCameraTimer;
    CustomMonitorRecord monitorRecord;
    int m_nCompareTimeout = COMPARE_TIMEOUT_MS;
    std::shared_ptr<CCameraDS::Stop> m_runStop;

    // Shared by every wrapper of the process, touched only on the face worker thread.
    static bool stopFlag;
    static bool modelsReady;
    static bool modelsLoading;
    static bool scanIdle;
};
