/*
 * Runs work on named threads by queuing it to an anchor object that each thread registers. Work
 * reaches a thread only while its anchor is registered and its event loop runs; without an anchor,
 * posting returns false. The task functions at the end build on the same table.
 */
#include "shared/CefThreads.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QPointer<QObject>* anchors()
{
    // QPointer turns null when its object is destroyed, so a thread whose anchor has gone counts
    // as unregistered.
    static QPointer<QObject> byThread[TID_COUNT];
    return byThread;
}

QObject* anchorOf(CefThreadId id)
{
    if (id < 0 || id >= TID_COUNT)
        return nullptr;
    QMutexLocker lock(&registryMutex());
    return anchors()[id].data();
}

class ClosureTask : public CefTask
{
public:
    explicit ClosureTask(std::function<void()> closure) : closure_(std::move(closure)) {}
    void Execute() override
    {
        if (closure_)
            closure_();
    }

private:
    std::function<void()> closure_;
    IMPLEMENT_REFCOUNTING(ClosureTask);
};

} // namespace

namespace CefThreads {

void registerThread(CefThreadId id, QObject* anchor)
{
    QMutexLocker lock(&registryMutex());
    anchors()[id] = anchor;
}

void unregisterThread(CefThreadId id)
{
    QMutexLocker lock(&registryMutex());
    anchors()[id] = nullptr;
}

bool post(CefThreadId id, std::function<void()> work, int64 delayMs)
{
    QObject* anchor = anchorOf(id);
    if (!anchor)
        return false;
    if (delayMs > 0) {
        // The timer has to start in the anchor's thread, so its start is queued there first, and
        // the delay counts from then.
        QMetaObject::invokeMethod(anchor, [anchor, delayMs, work = std::move(work)]() {
            QTimer::singleShot(static_cast<int>(delayMs), anchor, work);
        }, Qt::QueuedConnection);
        return true;
    }
    return QMetaObject::invokeMethod(anchor, std::move(work), Qt::QueuedConnection);
}

bool runBlocking(CefThreadId id, const std::function<void()>& work)
{
    QObject* anchor = anchorOf(id);
    if (!anchor)
        return false;
    // A blocking queued call to the current thread would wait for itself forever.
    if (anchor->thread() == QThread::currentThread()) {
        work();
        return true;
    }
    return QMetaObject::invokeMethod(anchor, work, Qt::BlockingQueuedConnection);
}

} // namespace CefThreads

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task)
{
    return CefPostDelayedTask(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms)
{
    if (!task)
        return false;
    // The captured reference keeps the task alive until it has run.
    return CefThreads::post(threadId, [task]() { task->Execute(); }, delay_ms);
}

bool CefCurrentlyOn(CefThreadId threadId)
{
    QObject* anchor = anchorOf(threadId);
    return anchor && anchor->thread() == QThread::currentThread();
}

CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure)
{
    return new ClosureTask(std::move(closure));
}
