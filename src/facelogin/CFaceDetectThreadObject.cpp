/*
 * Runs face scans for the manager on the face thread, one at a time. Slots can be entered again
 * while a scan is still inside its call, so most requests pass through a gate that runs them at
 * once or queues them until the scan returns. A stop skips the gate and also empties that queue.
 * Each scan takes the run number and stop object announced just before it, and the detector's
 * results are passed on as this object's own signals. Ending the thread deletes the detector and
 * shuts the gate for good.
 */
#include "facelogin/CFaceDetectThreadObject.h"

#include "common/CLogManger.h"
#include "facelogin/KorvelFaceDetect.h"

#include <QCoreApplication>
#include <QThread>

CFaceDetectThreadObject::CFaceDetectThreadObject(QObject* parent)
    : QObject(parent)
{
}

// After slot_endThread the wrapper is already null and nothing is left to do here.
CFaceDetectThreadObject::~CFaceDetectThreadObject()
{
    if (wrapper)
        wrapper->deleteLater();
    wrapper = nullptr;
}

// Runs as a slot on the face thread, so the wrapper is created there and belongs to it. A second
// call changes nothing, which keeps the signals from being connected twice, and after the end no
// new wrapper is made.
void CFaceDetectThreadObject::slot_init()
{
    if (wrapper || m_bEnded)
        return;
    wrapper = new KorvelFaceDetect;
    connect(wrapper, &KorvelFaceDetect::sign_KorvelFaceDetect_compareingroupFinish, this,
            &CFaceDetectThreadObject::sign_KorvelFaceDetect_compareingroupFinish);
    connect(wrapper, &KorvelFaceDetect::signal_initCameraResult, this, &CFaceDetectThreadObject::signal_initCameraResult);
    connect(wrapper, &KorvelFaceDetect::signal_initModels, this, &CFaceDetectThreadObject::signal_initModels);
    connect(wrapper, &KorvelFaceDetect::signal_sendCatchImage, this, &CFaceDetectThreadObject::signal_sendCatchImage);
    connect(wrapper, &KorvelFaceDetect::singal_checkEyeStation, this, &CFaceDetectThreadObject::singal_checkEyeStation);
    connect(wrapper, &KorvelFaceDetect::singal_checkMouthStation, this,
            &CFaceDetectThreadObject::singal_checkMouthStation);
    connect(wrapper, &KorvelFaceDetect::singal_checkShakeHead, this, &CFaceDetectThreadObject::singal_checkShakeHead);
    connect(wrapper, &KorvelFaceDetect::singal_capturePicture, this, &CFaceDetectThreadObject::singal_capturePicture);
    connect(wrapper, &KorvelFaceDetect::signal_compareInGroup, this, &CFaceDetectThreadObject::signal_compareInGroup);
    connect(wrapper, &KorvelFaceDetect::signal_catchImgFinished, this,
            &CFaceDetectThreadObject::signal_catchImgFinished);
    connect(wrapper, &KorvelFaceDetect::signal_faceUpdateFinished, this,
            &CFaceDetectThreadObject::slot_faceUpdateFinished);
    connect(this, &CFaceDetectThreadObject::signal_initActionModel, wrapper, &KorvelFaceDetect::slot_initActionModel);
    ready = true;
}

// Not gated: it takes effect even during a scan, and holds only the latest announcement.
void CFaceDetectThreadObject::announceRun(quint64 run, std::shared_ptr<CCameraDS::Stop> stop)
{
    m_nextRun = run;
    m_nextStop = std::move(stop);
}

// Requests run in the order they came. For example, a camera close asked during a scan is queued,
// and runs when the call that started the scan gets to the loop below.
void CFaceDetectThreadObject::runOrDefer(std::function<void()> request)
{
    if (m_bEnded)
        return;
    if (m_bScanning) {
        m_deferred.append(std::move(request));
        return;
    }
    request();
    // Each request leaves the list before it runs, so it may itself clear the list or add to it.
    while (!m_bScanning && !m_deferred.isEmpty())
        m_deferred.takeFirst()();
}

void CFaceDetectThreadObject::requestScan(const char* request, const QString& strUserID, std::function<void()> run)
{
    if (startDropped(request, strUserID))
        return;
    // Copied now, because a later announcement may overwrite both members while this request
    // waits.
    const quint64 id = m_nextRun;
    std::shared_ptr<CCameraDS::Stop> stop = m_nextStop;
    // True only if the request is about to be queued; the queued function clears it when its turn
    // comes.
    m_bScanWaits = m_bScanning;
    runOrDefer([this, id, stop, run = std::move(run)] {
        m_bScanWaits = false;
        if (stop && stop->stopped())
            return; // stopped while it waited
        if (!ready || !wrapper) {
            slot_init();
            return;
        }
        // Set before the scan starts, so that slots entered during it queue their work. The stop
        // mark belonged to the scan before and is cleared for this one.
        m_bScanning = true;
        m_bStopAsked = false;
        wrapper->beginRun(stop);
        // Must precede the scan: the manager files the results that follow under this number and
        // drops those of stopped runs.
        emit signal_runStarted(id);
        run();
        m_bScanning = false;
    });
}

bool CFaceDetectThreadObject::startDropped(const char* request, const QString& strUserID) const
{
    // A second start (a double click, a page that asks twice) would open the camera again
    // after the first scan, whatever became of its window meanwhile. A start whose run was
    // stopped before it came (its window closed) opens nothing either.
    const bool stopped = m_nextStop && m_nextStop->stopped();
    // A scan that was asked to stop no longer blocks a new start, so one may queue behind it. A
    // further start is then dropped, because one already waits.
    const bool running = (m_bScanning && !m_bStopAsked) || m_bScanWaits;
    if (stopped || running)
        IMLOG_DEBUG << "CFaceDetectThreadObject::" << request << " dropped: "
                    << (stopped ? "its run was stopped " : "a scan runs ") << strUserID << "\n";
    return stopped || running;
}

void CFaceDetectThreadObject::slot_beginFaceDetectLogin(const QString& strUserID, const QString& strName,
                                                        bool bSavePic)
{
    requestScan("slot_beginFaceDetectLogin()", strUserID, [=] {
        IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() " << strUserID << "\n";
        wrapper->beginFaceDetectLogin(strUserID, strName, bSavePic);
        IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin() " << strUserID << "\n";
    });
}

void CFaceDetectThreadObject::slot_faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic)
{
    requestScan("slot_faceUpdate()", strUserID, [=] {
        IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_faceUpdate() " << strUserID << "\n";
        wrapper->beginFaceDetectUpdate(strUserID, strName, bSavePic);
        IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_faceUpdate() " << "\n";
    });
}

void CFaceDetectThreadObject::slot_faceUpdateFinished(bool bResult, QPixmap img)
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_faceUpdateFinished() " << (bResult ? 1 : 0) << "\n";
    // The deep copy gives the receivers an image that shares no pixel data with the detector's.
    emit signal_faceUpdateFinished(bResult, img.copy());
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_faceUpdateFinished() " << "\n";
}

// During a scan this waits for its end; it does not interrupt it.
void CFaceDetectThreadObject::slot_closeCamera()
{
    runOrDefer([this] {
        if (ready && wrapper)
            wrapper->closeCamera();
    });
}

// Calls the wrapper directly instead of through the gate; queued, the stop would arrive only after
// the scan it is meant to end.
void CFaceDetectThreadObject::slot_closeFaceDetectThread()
{
    IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_closeFaceDetectThread() " << "\n";
    if (wrapper)
        wrapper->closeFaceDetectThread();
    // With no scan running there is nothing to stop, and the mark stays false.
    m_bStopAsked = m_bScanning;
    // What waits behind the scan was asked for the window that is closing now.
    if (!m_deferred.isEmpty()) {
        IMLOG_DEBUG << "CFaceDetectThreadObject::slot_closeFaceDetectThread() drops " << m_deferred.size()
                    << " waiting requests" << "\n";
        m_deferred.clear();
        // The waiting scan went with the list. Left true, this would make startDropped refuse
        // every later start.
        m_bScanWaits = false;
    }
    IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_closeFaceDetectThread() " << "\n";
}

void CFaceDetectThreadObject::slot_initActionModel()
{
    runOrDefer([this] {
        IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_initActionModel() " << "\n";
        // The wrapper lives on this thread, so its slot runs inside this emit, before the exit
        // line is logged.
        emit signal_initActionModel();
        IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_initActionModel() " << "\n";
    });
}

// Gated, so the models are not released in the middle of a scan.
void CFaceDetectThreadObject::slot_releaseActionModel()
{
    runOrDefer([this] {
        IMLOG_DEBUG << "entry fun CFaceDetectThreadObject::slot_releaseActionModel() " << "\n";
        if (wrapper)
            wrapper->releaseModels();
        IMLOG_DEBUG << "exit fun CFaceDetectThreadObject::slot_releaseActionModel() " << "\n";
    });
}

// Asks a running scan to stop and drops what waits, then queues the teardown itself as the only
// request left. It runs when the scan returns, or at once when none runs. With report false
// nothing is logged here.
void CFaceDetectThreadObject::slot_endThread(bool report)
{
    if (wrapper)
        wrapper->closeFaceDetectThread();
    m_bStopAsked = m_bScanning;
    m_deferred.clear();
    m_bScanWaits = false;
    runOrDefer([this, report] {
        if (report)
            IMLOG_DEBUG << "CFaceDetectThreadObject::slot_endThread()" << "\n";
        // Its camera, engines and comparison belong to this thread.
        delete wrapper;
        wrapper = nullptr;
        ready = false;
        // From here on runOrDefer and slot_init ignore whatever still arrives.
        m_bEnded = true;
        m_deferred.clear();
        // Fetched before the move: afterwards thread() would name the application's thread, and
        // quit() would end the wrong event loop. The move itself has to come from the thread that
        // owns the object, so it is done before this one ends.
        QThread* face = thread();
        if (QCoreApplication* app = QCoreApplication::instance())
            moveToThread(app->thread());
        face->quit();
    });
}
