/*
 * Runs a face scan: it opens the first working camera, loads the models, waits for a blink,
 * collects frames until the engine yields a best face, and then posts that face for comparison
 * (login) or emits it (update). runScan() is a loop that blocks its thread and lets events through
 * itself, so a stop request can arrive inside it. The comparison outlives the scan: its answer or
 * time-out comes later through the event loop, and m_pReply tells which reply is still awaited.
 */
#include "facelogin/KorvelFaceDetect.h"

#include "facelogin/FaceDetectLogger.h"

#include "common/SettingsFile.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/AnswerGate.h"
#include "http/CAnswerReader.h"
#include "http/CAnswerReply.h"
#include "http/CMonitorLogProxy.h"
#include "http/HttpMonitorRecord.h"
#include "records/ServiceJson.h"
#include "records/StyledJson.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>

// Static, so all wrappers share one value of each. A new wrapper resets stopFlag and scanIdle but
// leaves modelsReady as it finds it.
bool KorvelFaceDetect::stopFlag = false;
bool KorvelFaceDetect::modelsReady = false;
bool KorvelFaceDetect::modelsLoading = false;
bool KorvelFaceDetect::scanIdle = true;

namespace {

// A comparison answer is a small JSON object.
const qint64 COMPARE_ANSWER_LIMIT = 1024 * 1024;

// Empty until setEngineFactory() is called; the constructor then falls back to the library engine.
KorvelFaceDetect::EngineFactory& engineFactory()
{
    static KorvelFaceDetect::EngineFactory factory;
    return factory;
}

// While this is empty, handOverRecord() passes records to CMonitorLogProxy instead.
KorvelFaceDetect::MonitorSink& monitorSink()
{
    static KorvelFaceDetect::MonitorSink sink;
    return sink;
}

QString address(const void* pointer)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

// The members of a comparison answer, when the body is a JSON object that holds them with
// their types (absent members keep their defaults).
bool readCompareAnswer(const AnswerGate::DocumentPtr& document, int& status, QString& msg, QString& requestId,
                       double& confidence)
{
    // Counted before it was built, as every service answer is.
    const Json::Value* object = AnswerGate::root(document, Json::objectValue);
    if (!object)
        return false;
    const Json::Value& root = *object;
    try {
        // On a const Json::Value, operator[] inserts nothing and gives a null value for a missing
        // member, so an absent member and an explicit null are treated alike below.
        const Json::Value& statusValue = root["status"];
        const Json::Value& msgValue = root["msg"];
        const Json::Value& idValue = root["requestId"];
        const Json::Value& data = root["data"];
        // The types are checked before the outputs are written, so a refused answer leaves the
        // caller's values alone. For instance {"status":"0"} is refused because its status is a
        // string.
        if (!(statusValue.isNull() || statusValue.isInt()) || !(msgValue.isNull() || msgValue.isString())
            || !(idValue.isNull() || idValue.isString()) || !(data.isNull() || data.isObject()))
            return false;
        const Json::Value confidenceValue = data.isObject() ? data["confidence"] : Json::Value();
        if (!(confidenceValue.isNull() || confidenceValue.isNumeric()))
            return false;
        // For example {"status":0,"data":{"confidence":0.83}} gives status 0, confidence 0.83 and
        // two empty texts.
        status = statusValue.isNull() ? 0 : statusValue.asInt();
        msg = QString::fromStdString(msgValue.isNull() ? std::string() : msgValue.asString());
        requestId = QString::fromStdString(idValue.isNull() ? std::string() : idValue.asString());
        confidence = confidenceValue.isNull() ? 0.0 : confidenceValue.asDouble();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Counts for wrappers constructed afterwards; an existing one keeps the engine it got in its
// constructor.
void KorvelFaceDetect::setEngineFactory(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}

// Asked at each hand-over, so a new sink also gets the records of wrappers that already exist.
void KorvelFaceDetect::setMonitorSink(MonitorSink sink)
{
    monitorSink() = std::move(sink);
}

KorvelFaceDetect::KorvelFaceDetect(QObject* parent)
    : QObject(parent)
    , engine(engineFactory() ? engineFactory()() : IFaceEngine::createLibraryEngine())
    , modelDir(QCoreApplication::applicationDirPath() + QStringLiteral("/model"))
{
    compareTimer.setSingleShot(true);
    openCameraTimer.setSingleShot(true);
    connect(&manager, &QNetworkAccessManager::finished, this, &KorvelFaceDetect::slot_KorvelFaceDetect_compareingroup);
    connect(&compareTimer, &QTimer::timeout, this, &KorvelFaceDetect::slot_KorvelFaceDetect_compareingroupTimeOut);
    connect(&openCameraTimer, &QTimer::timeout, this, &KorvelFaceDetect::slot_KorvelFaceDetect_openCamareTimeOut);
    // An earlier wrapper may have left the shared flags in its last state.
    stopFlag = false;
    scanIdle = true;
}

// The models are not released here: that takes a call of releaseModels(), and until then
// modelsReady stays set.
KorvelFaceDetect::~KorvelFaceDetect()
{
    // Replies the manager drops on its way out must not reach a half-destroyed wrapper.
    manager.disconnect(this);
    compareTimer.stop();
}

// ---- scans ----

void KorvelFaceDetect::beginFaceDetectLogin(const QString& strUserID, const QString& /*strName*/, bool bSavePic)
{
    runScan(true, strUserID, bSavePic);
}

void KorvelFaceDetect::beginFaceDetectUpdate(const QString& strUserID, const QString& /*strName*/, bool bSavePic)
{
    runScan(false, strUserID, bSavePic);
}

// Returns only when the scan has ended. Each way out passes finish(), and once a camera is open it
// is closed before that. A new exit must keep both, or the camera stays taken and scanIdle stays
// false.
void KorvelFaceDetect::runScan(bool bLogin, const QString& strUserID, bool bSavePic)
{
    const char* name = bLogin ? "beginFaceDetectLogin() " : "beginFaceDetectUpdate() ";
    IMLOG_DEBUG << "entry fun KorvelFaceDetect::" << name << strUserID << "\n";
    scanIdle = false;
    // A stop left from an earlier scan must not end this one. It is cleared before the first
    // processEvents(), so that a stop still waiting in the queue counts.
    stopFlag = false;
    bool blinkSeen = false;
    // Goes out with each preview: 0 while the scan waits for the blink, 1 once it was seen.
    int nStatues = 0;

    auto finish = [&] {
        scanIdle = true;
        IMLOG_DEBUG << "exit fun KorvelFaceDetect::" << name << strUserID << "\n";
    };
    // Asked after each wait: a stopped run captures, writes and sends nothing more, and
    // reports nothing more either.
    auto stoppedHere = [&] {
        if (!stopped())
            return false;
        // A stop set from another thread: the requests sent before it, the stop request among
        // them, are handled inside this scan, as in a next cycle.
        if (!stopFlag)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Also reached with no camera open, as at the first check below.
        KorvelFaceDetect_closeCamera();
        finish();
        return true;
    };

    // A stop sent after this scan was asked for, by a window that closed meanwhile, is seen
    // before the camera opens.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (stoppedHere())
        return;

    // The stop is asked before the result is judged, so an opening that was broken off by a stop
    // is not reported as a camera failure.
    const bool cameraOpened = KorvelFaceDetect_initCamera() >= 1;
    if (stoppedHere())
        return;
    if (!cameraOpened) {
        emit signal_initCameraResult(false);
        finish();
        return;
    }
    emit signal_initCameraResult(true);

    // KorvelFaceDetect_initModels() clears this flag on each way out, so here it can only be set
    // by a load on another thread. No events are handled during this wait.
    while (modelsLoading)
        QThread::msleep(50);
    // The camera is already open at this point, so a failed load has to close it again.
    if (!KorvelFaceDetect_initModels()) {
        KorvelFaceDetect_closeCamera();
        emit signal_initModels(0, false);
        finish();
        return;
    }
    emit signal_initModels(0, true);
    // The engine outlives a scan, and a stopped scan leaves without resetting it. Without these
    // calls, frames of an earlier run could end up in this one's best face.
    engine->FaceActionLiveReset();
    engine->MultiFrameFaceReset();

    if (stoppedHere())
        return;

    int framesMissed = 0;
    for (;;) {
        // Queued calls to this thread, such as closeFaceDetectThread(), get their turn here;
        // without it a queued stop would wait until the scan ended by itself.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (stoppedHere())
            return;

        int angle = 0;
        int clarity = 0;
        int bright = 0;
        QImage preview;
        // Must be new in each cycle: when the camera gives nothing, KorvelFaceDetect_getFaceMat()
        // leaves frame and preview untouched, and an old frame would hide the miss from the count
        // below.
        cv::Mat frame;
        KorvelFaceDetect_getFaceMat(&angle, &clarity, &bright, &preview, &frame, false);
        if (stoppedHere())
            return;
        // Also sent for a missed frame, then with scores of 0 and a null pixmap, which receivers
        // have to accept.
        emit signal_sendCatchImage(angle, clarity, bright, QPixmap::fromImage(preview), nStatues);
        // Counts misses in a row: a single good frame sets it back to 0.
        framesMissed = frame.empty() ? framesMissed + 1 : 0;
        if (framesMissed >= LOST_CAMERA_FRAMES) {
            // Unplugged, taken by another program or ended: without this the scan would spin
            // on empty frames for good and the window would wait for it.
            IMLOG_DEBUG << "KorvelFaceDetect::" << name << "camera lost after " << framesMissed << " empty frames"
                        << "\n";
            KorvelFaceDetect_closeCamera();
            emit signal_initCameraResult(false);
            finish();
            return;
        }

        // After the blink the eye check is skipped and each cycle only collects. In the cycle that
        // sees the blink, collect is set as well, so collecting starts at once.
        bool collect = blinkSeen;
        if (!blinkSeen && KorvelFaceDetect_checkEyeStation(frame)) {
            if (bLogin)
                IMLOG_DEBUG << "entry funKorvelFaceDetect_checkEyeStation true" << "\n";
            emit singal_checkEyeStation(true);
            blinkSeen = true;
            nStatues = 1;
            collect = true;
        }
        if (!collect)
            continue;

        // Takes a second frame from the camera in the same cycle and overwrites preview and frame
        // with it. The engine was given only earlier frames, so the preview saved below need not
        // show the same moment as the best face.
        const cv::Mat best = KorvelFaceDetect_getFaceMat(&angle, &clarity, &bright, &preview, &frame, true);
        if (best.empty()) {
            IMLOG_DEBUG << "exit fun KorvelFaceDetect::" << name << "getFaceMat empty." << "\n";
            // Nothing to use yet: the next cycle shows another preview and tries again.
            continue;
        }
        if (stoppedHere())
            return;
        engine->FaceActionLiveReset();
        engine->MultiFrameFaceReset();
        emit singal_capturePicture(true);
        // The stop is asked again before each step that leaves something behind, because another
        // thread may set it at any moment.
        if (bSavePic && !stopped())
            savePicture(preview);
        // Closed before the comparison starts, so the camera is not held while the service is
        // awaited.
        KorvelFaceDetect_closeCamera();
        const QImage face = cvMatToQImage(best);
        if (stopped()) {
            // The picture may be written; it goes nowhere.
        } else if (bLogin) {
            // Only sends the request. finish() runs right after it, so scanIdle is true again
            // while the answer is still pending.
            KorvelFaceDetect_compareingroup(CommonFun::getFaceAppId(), CommonFun::getFaceAppSecret(), strUserID, face,
                                            CommonFun::getFaceGroupId());
        } else {
            emit signal_faceUpdateFinished(true, QPixmap::fromImage(face));
        }
        finish();
        return;
    }
}

// A failure is only logged; the scan and its result do not depend on this file.
void KorvelFaceDetect::savePicture(const QImage& picture)
{
    const QString path = programmerPicturePath();
    if (!writePicture(picture, path))
        IMLOG_DEBUG << " fun save qImage.save() failed strPath:" << path << "\n";
}

bool KorvelFaceDetect::writePicture(const QImage& picture, const QString& path)
{
    // programmerPicturePath() gives an empty path when there is no folder to write to.
    if (path.isEmpty())
        return false;
    // Created in the target's own folder, so the rename stays within one file system and replaces
    // an old picture in one step. A reader finds the old picture or the new one, not half of one.
    QTemporaryFile written(QFileInfo(path).absolutePath() + QStringLiteral("/.programmer-XXXXXX.jpg"));
    // flush() hands over what Qt still buffers before the file gets its final name. On each early
    // return from here on, the temporary file removes itself.
    if (!written.open() || !picture.save(&written, "JPG") || !written.flush())
        return false;
    if (::rename(QFile::encodeName(written.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // After the rename the file is the picture itself, and the temporary name no longer exists.
    written.setAutoRemove(false);
    return true;
}

// The file name is fixed, so a later scan that gets the same folder replaces the picture.
QString KorvelFaceDetect::programmerPicturePath()
{
    const QString folder = CommonFun::getPicRecPath(CommonFun::getCurrentMonthDir());
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("programmer.jpg"));
}

// The keys are the camera layer's own indexes and may have gaps, since screen captures and cameras
// without a name are left out. With three devices of which number 1 is a screen capture, the keys
// are 0 and 2.
std::map<int, QString> KorvelFaceDetect::listCameras()
{
    std::map<int, QString> cameras;
    const int count = CCameraDS::cameraCount();
    for (int i = 0; i < count; ++i) {
        char buffer[1024] = {0};
        if (CCameraDS::cameraName(i, buffer, sizeof buffer) > 0 && !CCameraDS::isScreenCaptureName(buffer))
            cameras[i] = QString::fromUtf8(buffer);
    }
    return cameras;
}

// Gives 1 with the camera open, or -1 with none open.
int KorvelFaceDetect::KorvelFaceDetect_initCamera()
{
    IMLOG_DEBUG << "entry fun KorvelFaceDetect::KorvelFaceDetect_initCamera() " << "\n";
    const std::map<int, QString> cameras = listCameras();
    if (cameras.empty()) {
        IMLOG_DEBUG << "exit fun KorvelFaceDetect::KorvelFaceDetect_initCamera() no cam" << "\n";
        return -1;
    }

    // The camera layer bounds the opening and the first frame itself, so no open-camera
    // timer runs here: a late timer would report a second camera result for one scan.
    int result = -1;
    for (const auto& entry : cameras) {
        // Opening is not enough: a camera that delivers no first frame is closed and the next one
        // is tried, in rising index order.
        if (camera.openCamera(entry.first, false, 320, 240) && camera.queryFrame()) {
            result = 1;
            break;
        }
        camera.closeCamera();
    }
    if (result < 1)
        IMLOG_DEBUG << "Can not open camera or is used by another app." << "\n";
    IMLOG_DEBUG << "exit fun KorvelFaceDetect::KorvelFaceDetect_initCamera() success:" << result << "\n";
    return result;
}

// Loads three parts in a fixed order and gives up at the first result below 0. modelsReady then
// stays false, so the next call begins again with the first part.
bool KorvelFaceDetect::KorvelFaceDetect_initModels()
{
    IMLOG_DEBUG << "entry fun KorvelFaceDetect::KorvelFaceDetect_initModels() " << "\n";
    if (modelsReady) {
        // The settings may have changed since the engines loaded (or another wrapper did).
        readThresholds();
        IMLOG_DEBUG << "exit KorvelFaceDetect_initModels() Already success." << "\n";
        return true;
    }
    modelsLoading = true;
    // Kept in a variable because the pointers from constData() are valid only as long as the array
    // lives.
    const QByteArray dir = modelDir.toUtf8();
    int result = engine->FaceDetectInit(dir.constData());
    if (result < 0) {
        IMLOG_DEBUG << "exit KorvelFaceDetect_initModels() FaceDetectInit result:" << result << "\n";
        modelsLoading = false;
        return false;
    }
    result = engine->FaceActionLiveInit(dir.constData());
    if (result < 0) {
        IMLOG_DEBUG << "exit KorvelFaceDetect_initModels() FaceActionLiveInit result:" << result << "\n";
        modelsLoading = false;
        return false;
    }
    FaceParam param{1, 1, 1, 1, 40.0f, 1.0f, 5, 5, 3, 1, 0};
    result = engine->MultiFrameFaceInit(param, dir.constData());
    if (result < 0) {
        IMLOG_DEBUG << "exit KorvelFaceDetect_initModels() MultiFrameFaceInit result:" << result << "\n";
        modelsLoading = false;
        return false;
    }
    readThresholds();
    modelsReady = true;
    modelsLoading = false;
    return true;
}

void KorvelFaceDetect::readThresholds()
{
    const QString path = CommonFun::getIMInfoIniPath();
    {
        SettingsFile::Snapshot file(path);
        const SettingsFile::Values& settings = file.settings();
        // Anything but a short number reads as unset, as 0 does.
        const auto number = [&settings](const char* key) {
            const QString text = settings.value(QLatin1String(key)).toString();
            return SettingsFile::storableNumber(text) ? text : QString();
        };
        // An empty text converts to 0, and so does one with a decimal point in toInt(): "5" gives
        // 5, while a missing entry or "4.5" ends up as the default of 3 below.
        clarityScore = number("face/clarityScore").toInt();
        angleScore = number("face/angleScore").toInt();
        brightScore = number("face/brightScore").toInt();
        minConfidence = number("face/confidence").toFloat();
    }
    if (clarityScore == 0)
        clarityScore = 3;
    if (angleScore == 0)
        angleScore = 6;
    if (brightScore == 0)
        brightScore = 6;
    // Nothing here measures a face against this value: it goes out in the finish signal beside the
    // confidence the service gave.
    if (minConfidence == 0.0f)
        minConfidence = 0.5f;
}

// An empty result has three causes: no frame from the camera, multiFrame not set, or no best face
// yet. A caller tells the first from the others by whether frame was filled. The scores are 0
// without a frame and 10 with one.
cv::Mat KorvelFaceDetect::KorvelFaceDetect_getFaceMat(int* angle, int* clarity, int* bright, QImage* preview,
                                                      cv::Mat* frame, bool multiFrame)
{
    *angle = 0;
    *clarity = 0;
    *bright = 0;
    // The pointer belongs to the camera, so the picture is cloned before anything asks for another
    // frame.
    cv::Mat captured;
    if (const cv::Mat* image = camera.queryFrame())
        captured = image->clone();
    if (captured.rows == 0 || captured.cols == 0) {
        IMLOG_DEBUG << "entry fun KorvelFaceDetect::KorvelFaceDetect_getFaceMat()rows clos=0 " << "\n";
        return cv::Mat();
    }
    // Preview, liveness check and frame collection all work on this mirrored picture, not on the
    // captured one.
    const cv::Mat mirrored = mirrorFrame(captured);
    *frame = mirrored;
    *preview = cvMatToQImage(mirrored);
    *angle = 10;
    *clarity = 10;
    *bright = 10;
    if (!multiFrame)
        return cv::Mat();

    cv::Mat best;
    // Asked before the current frame is added, so a frame can count at the next call at the
    // earliest.
    engine->MultiFrameFaceGet(best);
    if (!best.empty())
        return best;
    // The engine takes a reference it may write to, while mirrored shares its pixels with the
    // caller's frame; hence a copy of its own.
    cv::Mat copy = mirrored.clone();
    engine->MultiFrameFaceAdd(copy);
    IMLOG_DEBUG << "KorvelFaceDetect_getFaceMat MultiFrameFaceGet() frame emtry." << "\n";
    return cv::Mat();
}

void KorvelFaceDetect::KorvelFaceDetect_closeCamera()
{
    IMLOG_DEBUG << "entry fun KorvelFaceDetect::KorvelFaceDetect_closeCamera() " << "\n";
    camera.closeCamera();
    IMLOG_DEBUG << "exit fun KorvelFaceDetect::KorvelFaceDetect_closeCamera() " << "\n";
}

void KorvelFaceDetect::closeCamera()
{
    KorvelFaceDetect_closeCamera();
}

// The old comparison is dropped first, so that its answer cannot be reported as the new run's.
// This object and the camera then hold the same stop, which lets one setting reach both.
void KorvelFaceDetect::beginRun(std::shared_ptr<CCameraDS::Stop> stop)
{
    dropComparison();
    m_runStop = std::move(stop);
    camera.setStop(m_runStop);
}

// Does not wait: a running scan ends at its next check, and with no scan running the next
// runScan() clears the flag again.
void KorvelFaceDetect::closeFaceDetectThread()
{
    stopFlag = true;
    dropComparison();
}

void KorvelFaceDetect::dropComparison()
{
    compareTimer.stop();
    // The record described the request that is dropped here, so it is not handed over.
    monitorRecord.clear();
    if (QNetworkReply* reply = m_pReply) {
        // Its answer would be taken for a later run's.
        m_pReply = nullptr;
        // abort() emits finished at once, which leads straight into the reply slot. As m_pReply is
        // already null, that slot takes the reply for an abandoned one instead of evaluating it.
        // It calls deleteLater() too, which Qt allows more than once.
        reply->abort();
        reply->deleteLater();
    }
}

// Releases in the reverse order of loading and returns the result of the last step only. With
// modelsReady false, the next scan of any wrapper loads again.
int KorvelFaceDetect::releaseModels()
{
    engine->MultiFrameFaceRelease();
    engine->FaceActionLiveRelease();
    const int result = engine->FaceDetectRelease();
    modelsReady = false;
    return result;
}

void KorvelFaceDetect::setStopScanFaceThread(bool stop)
{
    stopFlag = stop;
    // Scans run on this very thread: a running one means this call came from inside its
    // event processing, where waiting for it to end would never end. It ends after its
    // current wait.
    if (!scanIdle)
        IMLOG_DEBUG << "KorvelFaceDetect::setStopScanFaceThread during a scan: it ends after this wait" << "\n";
}

bool KorvelFaceDetect::modelsAreReady()
{
    return modelsReady;
}

// Loading ahead lets a later scan find the models ready. A failure shows only in the log here, and
// the scan then tries again itself.
void KorvelFaceDetect::slot_initActionModel()
{
    KorvelFaceDetect_initModels();
}

void KorvelFaceDetect::slot_KorvelFaceDetect_openCamareTimeOut()
{
    IMLOG_DEBUG << "entry fun KorvelFaceDetect::slot_KorvelFaceDetect_openCamareTimeOut() " << "\n";
    openCameraTimer.stop();
    emit signal_initCameraResult(false);
    scanIdle = true;
    IMLOG_DEBUG << "exit fun KorvelFaceDetect::slot_KorvelFaceDetect_openCamareTimeOut() " << "\n";
}

// ---- liveness ----

bool KorvelFaceDetect::checkAction(const cv::Mat& frame, int action)
{
    cv::Mat bestFace;
    // Only 1 means that the action was seen; errors and "not yet" both read as false, and the
    // caller simply tries the next frame.
    if (engine->FaceActionLiveDetect(frame.clone(), action, bestFace, ACTION_TIMEOUT_SECONDS) != 1)
        return false;
    // Without this reset, the action just seen could still count in the next check.
    engine->FaceActionLiveReset();
    return true;
}

// The one check runScan() uses; the mouth and head checks differ from it in the action alone.
bool KorvelFaceDetect::KorvelFaceDetect_checkEyeStation(cv::Mat frame)
{
    return checkAction(frame, Blink);
}

bool KorvelFaceDetect::KorvelFaceDetect_checkMouthStation(cv::Mat frame)
{
    return checkAction(frame, Mouth);
}

bool KorvelFaceDetect::KorvelFaceDetect_checkShakeHead(cv::Mat frame)
{
    return checkAction(frame, ShakeHead);
}

// ---- pictures ----

cv::Mat KorvelFaceDetect::mirrorFrame(const cv::Mat& input)
{
    cv::Mat output;
    // Flip code 1 swaps left and right, so a row of 1 2 3 becomes 3 2 1 and the preview moves like
    // a mirror. An empty frame gives an empty result.
    if (!input.empty())
        cv::flip(input, output, 1);
    return output;
}

QImage KorvelFaceDetect::cvMatToQImage(const cv::Mat& mat)
{
    // Pictures that are not 8 bits per channel, or that have a channel count without a case below,
    // give a null image.
    if (mat.empty() || mat.depth() != CV_8U)
        return QImage();
    switch (mat.channels()) {
    case 1: {
        QImage image(mat.cols, mat.rows, QImage::Format_Indexed8);
        QVector<QRgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
        image.setColorTable(palette);
        // Copied row by row because QImage pads each line to a multiple of 4 bytes: a row of 5
        // pixels takes 8 bytes there, and one single copy would shift the rows.
        for (int row = 0; row < mat.rows; ++row)
            memcpy(image.scanLine(row), mat.ptr(row), static_cast<size_t>(mat.cols));
        return image;
    }
    case 3:
        return QImage(mat.data, mat.cols, mat.rows, static_cast<int>(mat.step), QImage::Format_RGB888).rgbSwapped();
    case 4:
        // A QImage built over foreign memory does not own it; copy() gives the result pixels that
        // outlive mat.
        return QImage(mat.data, mat.cols, mat.rows, static_cast<int>(mat.step), QImage::Format_ARGB32).copy();
    default:
        return QImage();
    }
}

// ---- comparison ----

QString KorvelFaceDetect::signOf(const QString& appId, const QString& appSecret, qint64 timestamp,
                                 const QString& nonce)
{
    // The parts are sorted by character code, not kept in a fixed order. With 1700000000, "ab12"
    // and "Zed" the signed text is "1700000000Zedab12", since digits come before capitals and
    // capitals before small letters. The secret is the HMAC key and no part of the text; the
    // result is 64 hex digits.
    QStringList parts{QString::number(timestamp), nonce, appId};
    parts.sort(Qt::CaseSensitive);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(parts.join(QString()).toUtf8(), appSecret.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// The timestamp, in seconds, and the nonce, 32 hex digits, go back to the caller because they have
// to travel with the request: the signature can only be recomputed from the same values.
QString KorvelFaceDetect::makeSign(const QString& appId, const QString& appSecret, qint64& timestamp, QString& nonce)
{
    timestamp = QDateTime::currentSecsSinceEpoch();
    nonce = QUuid::createUuid().toString(QUuid::Id128);
    return signOf(appId, appSecret, timestamp, nonce);
}

// Takes effect with the next comparison; a running timer keeps its interval.
void KorvelFaceDetect::setCompareTimeout(int nMilliseconds)
{
    m_nCompareTimeout = nMilliseconds;
}

// Compares a picture the caller already has, without a scan, using the same identifiers as the
// login scan does.
void KorvelFaceDetect::compareingroupForEnvironment(const QString& ctfno, const QImage& face)
{
    KorvelFaceDetect_compareingroup(CommonFun::getFaceAppId(), CommonFun::getFaceAppSecret(), ctfno, face,
                                    CommonFun::getFaceGroupId());
}

void KorvelFaceDetect::KorvelFaceDetect_compareingroup(const QString& appId, const QString& appSecret,
                                                       const QString& ctfno, const QImage& face,
                                                       const QString& groupId)
{
    IMLOG_DEBUG << "Entry KorvelFaceDetect::KorvelFaceDetect_compareingroup ctfno: " << ctfno << " appId:" << appId
                << "\n";
    qint64 timestamp = 0;
    QString nonce;
    const QString sign = makeSign(appId, appSecret, timestamp, nonce);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A picture that cannot be encoded, such as a null image, does not end the call: the request
    // goes out with an empty fileData, and the caller still gets a finish signal.
    const bool encoded = face.save(&buffer, "jpg", -1);

    Json::Value compare;
    compare["ctfno"] = ctfno.toStdString();
    compare["fileData"] = encoded ? jpeg.toBase64().toStdString() : std::string();
    compare["groupId"] = groupId.toStdString();
    compare["livenessScene"] = 2;
    Json::Value signBlock;
    signBlock["nonce"] = nonce.toStdString();
    signBlock["sign"] = sign.toStdString();
    // qint64 and Json::Int64 can be different 64-bit types, which would make the constructor call
    // ambiguous without the cast.
    signBlock["timestamp"] = Json::Int64(timestamp);
    Json::Value root;
    root["appId"] = appId.toStdString();
    root["compareInGroup"] = compare;
    root["sign"] = signBlock;
    const QByteArray body = StyledJson::write(root).toUtf8();

    // A newer request replaces the pending one, which is no longer awaited. Each record
    // holds its own request only; the signing key never goes into one.
    dropComparison();
    // The record is filled only from here on, because dropComparison() has just cleared it.
    const QDateTime now = QDateTime::currentDateTime();
    monitorRecord.beginTime = HttpMonitorRecord::timeText(now);
    monitorRecord.resetBeginTime();
    monitorRecord.kind = QStringLiteral("biz");
    monitorRecord.operation = QStringLiteral("FaceDetect");
    monitorRecord.addField(QStringLiteral("SN"), ctfno, QStringLiteral("S"));
    monitorRecord.addField(QStringLiteral("FaceDetectAppId"), appId, QStringLiteral("S"));
    monitorRecord.addField(QStringLiteral("FaceDetectGroupId"), groupId, QStringLiteral("S"));

    QNetworkRequest request{QUrl(CUrlConfig::compareingroupUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=UTF-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // The slot compares each finished reply with this pointer, so only the latest request can
    // produce a result.
    m_pReply = CAnswerReader::post(&manager, request, body, COMPARE_ANSWER_LIMIT);
    compareTimer.start(m_nCompareTimeout);
    IMLOG_DEBUG << "Exit KorvelFaceDetect::KorvelFaceDetect_compareingroup:m_pReply:" << address(m_pReply) << "\n";
}

void KorvelFaceDetect::slot_KorvelFaceDetect_compareingroup(QNetworkReply* pReply)
{
    if (!pReply)
        return;
    if (pReply != m_pReply) {
        // Replies abandoned here (time-out, replaced) come back as cancelled: no news.
        if (pReply->error() != QNetworkReply::OperationCanceledError)
            IMLOG_ERROR << "KorvelFaceDetect::slot_KorvelFaceDetect_compareingroup has different query!m_pReply:"
                        << address(m_pReply) << " pReply:" << address(pReply) << "\n";
        pReply->deleteLater();
        return;
    }
    // From here a result comes from the answer alone; a time-out during the reading would report a
    // second one.
    compareTimer.stop();
    // Read within the limit: an answer over it, or broken, reads as empty. On the face thread
    // it is read in place and answered before this returns; on the GUI thread the answer
    // gate's threads read it, and a newer request (m_pReply moved on) drops it meanwhile.
    CAnswerReader::answerAndRelease(pReply, this, [this, pReply](CAnswerReply* answer) {
        const std::unique_ptr<CAnswerReply> read(answer);
        if (pReply != m_pReply)
            return;
        // Cleared before compared() emits: a receiver may start a new comparison right there, and
        // clearing afterwards would lose the new reply.
        m_pReply = nullptr;
        compared(pReply, *read);
    });
}

void KorvelFaceDetect::compared(const QNetworkReply* pReply, const CAnswerReply& answer)
{
    const QVariant statusAttribute = answer.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString statusText = statusAttribute.toString();
    const int nStatusCode = statusAttribute.toInt();
    const QByteArray body = answer.isRefused() ? QByteArray() : answer.body();
    IMLOG_DEBUG << "KorvelFaceDetect::slot_KorvelFaceDetect_compareingroup strResult: "
                << FaceDetectLogger::loggedAnswer(body)
                << " nStatusCode:" << nStatusCode << " pReply:" << address(pReply) << "\n";

    int status = 0;
    QString msg;
    QString requestId;
    double confidence = 0.0;
    bool result = false;
    if (statusText == QLatin1String("200")
        && readCompareAnswer(answer.document(), status, msg, requestId, confidence)) {
        // Says only that the service gave a readable answer, not that the face matched; that is
        // left to status and confidence.
        result = true;
        monitorRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
        monitorRecord.addNumberField(QStringLiteral("FaceDetectConfidence"), static_cast<qint64>(confidence),
                                     QStringLiteral("D"));
        monitorRecord.addField(QStringLiteral("ResCode"), QStringLiteral("success"), QStringLiteral("S"));
    } else {
        // The time-out slot reports the same values, so to receivers a failed answer and a missing
        // one look alike. FaceLogRecord has a text for this code.
        status = 1000;
        msg.clear();
        requestId.clear();
        confidence = 0.0;
        monitorRecord.addField(QStringLiteral("ResCode"), QStringLiteral("false"), QStringLiteral("S"));
    }
    // Before the signal, because a receiver that starts a new comparison would clear this record.
    handOverRecord();
    emit sign_KorvelFaceDetect_compareingroupFinish(result, status, msg, requestId, static_cast<float>(confidence),
                                                    minConfidence);
}

void KorvelFaceDetect::handOverRecord()
{
    // Copied and cleared before it is passed on. The queued call below works on its own copy, so
    // this wrapper may be gone by the time it runs.
    CustomMonitorRecord record = monitorRecord;
    monitorRecord.clear();
    if (monitorSink()) {
        // Called directly on the current thread, unlike the monitor, which gets its record through
        // the application's event queue.
        monitorSink()(record);
        return;
    }
    // The monitor lives on the GUI thread; this runs on the face worker thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [record]() mutable { CMonitorLogProxy::instance()->addCustomRecord(record); },
                                  Qt::QueuedConnection);
}

// Dropping the comparison also clears the monitor record, so a timed-out comparison hands none
// over.
void KorvelFaceDetect::slot_KorvelFaceDetect_compareingroupTimeOut()
{
    IMLOG_DEBUG << "Entry KorvelFaceDetect::slot_KorvelFaceDetect_compareingroupTimeOut,m_pReply:"
                << address(m_pReply) << "\n";
    // No late answer may follow the reported failure.
    dropComparison();
    emit sign_KorvelFaceDetect_compareingroupFinish(false, 1000, QString(), QString(), 0.0f, minConfidence);
}
