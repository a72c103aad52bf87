#include "facelogin/CFaceDetectMgr.h"

#include "facelogin/CFaceDetectThreadObject.h"

#include "common/CLogManger.h"
#include "platform/camera/CCameraDS.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QThread>

CFaceDetectMgr* CFaceDetectMgr::s_instance = nullptr;

namespace {

QDeadlineTimer& exitBound()
{
    static QDeadlineTimer deadline(QDeadlineTimer::Forever);
    return deadline;
}

} // namespace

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

QDeadlineTimer CFaceDetectMgr::exitDeadline()
{
    return exitBound();
}

bool CFaceDetectMgr::end(int waitMs, bool report)
{
    // One bound for every exit path, whichever runs first.
    if (exitBound().isForever())
        exitBound() = QDeadlineTimer(qMax(0, waitMs));
    const QDeadlineTimer deadline = exitBound();
    bool ended = true;
    CFaceDetectMgr* manager = s_instance;
    if (manager && manager->workerThread) {
        emit manager->signal_endThread(report);
        // A scan hung in the camera's open or a frame returns now instead of at its time-out.
        manager->stopRuns();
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

    // Results, in the order the face thread sent them, each after the mark of its run.
    connect(worker, &W::signal_runStarted, this, [this](quint64 run) { m_resultsOf = run; });
    relay(&W::sign_KorvelFaceDetect_compareingroupFinish, &M::sign_KorvelFaceDetect_compareingroupFinish);
    relay(&W::signal_initCameraResult, &M::signal_initCameraResult);
    relay(&W::signal_initModels, &M::signal_initModels);
    relay(&W::signal_sendCatchImage, &M::signal_sendCatchImage);
    relay(&W::singal_checkEyeStation, &M::singal_checkEyeStation);
    relay(&W::singal_checkMouthStation, &M::singal_checkMouthStation);
    relay(&W::singal_checkShakeHead, &M::singal_checkShakeHead);
    relay(&W::singal_capturePicture, &M::singal_capturePicture);
    relay(&W::signal_compareInGroup, &M::signal_compareInGroup);
    relay(&W::signal_catchImgFinished, &M::signal_catchImgFinished);
    relay(&W::signal_faceUpdateFinished, &M::slot_faceUpdateFinished);
}

template <typename... Args>
void CFaceDetectMgr::relay(void (CFaceDetectThreadObject::*from)(Args...), void (CFaceDetectMgr::*to)(Args...))
{
    connect(worker, from, this, [this, to](Args... args) {
        if (m_resultsOf > m_stoppedUpTo)
            (this->*to)(args...);
    });
}

void CFaceDetectMgr::announceRun()
{
    if (!worker)
        return; // after the exit
    // Runs asked for since the last stop share its fate: the face thread runs one of them.
    if (!m_runStop || m_runStop->stopped())
        m_runStop = std::make_shared<CCameraDS::Stop>();
    const quint64 run = ++m_lastRun;
    // Queued ahead of the request it announces.
    QMetaObject::invokeMethod(
        worker, [target = worker, run, stop = m_runStop] { target->announceRun(run, stop); }, Qt::QueuedConnection);
}

void CFaceDetectMgr::stopRuns()
{
    m_stoppedUpTo = m_lastRun;
    if (m_runStop)
        m_runStop->stop();
}

void CFaceDetectMgr::beginFaceDetectLogin(const QString& strUserID, const QString& strName, bool bSavePic)
{
    announceRun();
    emit signal_beginFaceDetectLogin(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::faceUpdate(const QString& strUserID, const QString& strName, bool bSavePic)
{
    announceRun();
    emit signal_faceUpdate(strUserID, strName, bSavePic);
}

void CFaceDetectMgr::closeFaceDetectThread()
{
    // Queued first: a scan that sees the stop handles it, and what was asked before it, at once.
    emit signal_closeFaceDetectThread();
    stopRuns();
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
