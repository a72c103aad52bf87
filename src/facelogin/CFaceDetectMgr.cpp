#include "facelogin/CFaceDetectMgr.h"

#include "facelogin/CFaceDetectThreadObject.h"

#include "common/CLogManger.h"
#include "platform/camera/CCameraDS.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QThread>

CFaceDetectMgr* CFaceDetectMgr::s_instance = nullptr;

CFaceDetectMgr* CFaceDetectMgr::instance()
{
    if (!s_instance) {
        auto* manager = new CFaceDetectMgr;
        manager->worker = new CFaceDetectThreadObject;
        manager->workerThread = new QThread;
        manager->worker->moveToThread(manager->workerThread);
        manager->workerThread->start(QThread::InheritPriority);
        qRegisterMetaType<QPixmap>("QPixmap");
        manager->initConnections();
        emit manager->signal_initThread();
        s_instance = manager;
        // A scan still running when the process ends reaches the capture library while its
        // statics go. Test programs run no event loop to its end: the application's own end
        // stops the thread there, saying nothing, since the log may be gone by then.
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, manager, [] { shutdown(); });
        qAddPostRoutine([] { end(EXIT_WAIT_MS, false); });
    }
    return s_instance;
}

bool CFaceDetectMgr::shutdown(int waitMs)
{
    return end(waitMs, true);
}

bool CFaceDetectMgr::end(int waitMs, bool report)
{
    const QDeadlineTimer deadline(waitMs);
    bool ended = true;
    CFaceDetectMgr* manager = s_instance;
    if (manager && manager->workerThread) {
        emit manager->signal_endThread(report);
        if (manager->workerThread->wait(deadline)) {
            // The worker came back to this thread before its own ended.
            delete manager->worker;
            delete manager->workerThread;
            manager->worker = nullptr;
            manager->workerThread = nullptr;
        } else {
            ended = false;
            if (report)
                IMLOG_ERROR << "CFaceDetectMgr::shutdown: the face thread still runs after " << waitMs << " ms" << "\n";
        }
    }
    const qint64 left = qMax<qint64>(0, deadline.remainingTime());
    if (!CCameraDS::endCapture(int(left))) {
        ended = false;
        if (report)
            IMLOG_ERROR << "CFaceDetectMgr::shutdown: " << CCameraDS::runningJobs() << " capture jobs still run" << "\n";
    }
    return ended;
}

bool CFaceDetectMgr::threadEnded()
{
    return s_instance && !s_instance->workerThread;
}

CFaceDetectMgr::CFaceDetectMgr() = default;

CFaceDetectMgr::~CFaceDetectMgr()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CFaceDetectMgr::initConnections()
{
    using W = CFaceDetectThreadObject;
    using M = CFaceDetectMgr;
    // Requests, by name: the worker's slots are its own business.
    connect(this, SIGNAL(signal_initThread()), worker, SLOT(slot_init()));
    connect(this, SIGNAL(signal_beginFaceDetectLogin(QString, QString, bool)), worker,
            SLOT(slot_beginFaceDetectLogin(QString, QString, bool)));
    connect(this, SIGNAL(signal_faceUpdate(QString, QString, bool)), worker, SLOT(slot_faceUpdate(QString, QString, bool)));
    connect(this, SIGNAL(signal_closeCamera()), worker, SLOT(slot_closeCamera()));
    connect(this, SIGNAL(signal_closeFaceDetectThread()), worker, SLOT(slot_closeFaceDetectThread()));
    connect(this, SIGNAL(signal_initActionModel()), worker, SLOT(slot_initActionModel()));
    connect(this, SIGNAL(signal_releaseActionModel()), worker, SLOT(slot_releaseActionModel()));
    connect(this, SIGNAL(signal_endThread(bool)), worker, SLOT(slot_endThread(bool)));

    connect(worker, &W::sign_KorvelFaceDetect_compareingroupFinish, this, &M::sign_KorvelFaceDetect_compareingroupFinish);
    connect(worker, &W::signal_initCameraResult, this, &M::signal_initCameraResult);
    connect(worker, &W::signal_initModels, this, &M::signal_initModels);
    connect(worker, &W::signal_sendCatchImage, this, &M::signal_sendCatchImage);
    connect(worker, &W::singal_checkEyeStation, this, &M::singal_checkEyeStation);
    connect(worker, &W::singal_checkMouthStation, this, &M::singal_checkMouthStation);
    connect(worker, &W::singal_checkShakeHead, this, &M::singal_checkShakeHead);
    connect(worker, &W::singal_capturePicture, this, &M::singal_capturePicture);
    connect(worker, &W::signal_compareInGroup, this, &M::signal_compareInGroup);
    connect(worker, &W::signal_catchImgFinished, this, &M::signal_catchImgFinished);
    connect(worker, &W::signal_faceUpdateFinished, this, &M::slot_faceUpdateFinished);
}

void CFaceDetectMgr::beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic)
{
    emit signal_beginFaceDetectLogin(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic)
{
    emit signal_faceUpdate(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::closeFaceDetectThread()
{
    emit signal_closeFaceDetectThread();
}

void CFaceDetectMgr::initActionModel()
{
    emit signal_initActionModel();
}

void CFaceDetectMgr::closeCamera()
{
    emit signal_closeCamera();
}

void CFaceDetectMgr::releaseActionModel()
{
    emit signal_releaseActionModel();
}

void CFaceDetectMgr::slot_faceUpdateFinished(bool Result, QPixmap img)
{
    emit signal_faceUpdateFinished(Result, img.copy());
}
