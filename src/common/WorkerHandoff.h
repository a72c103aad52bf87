#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

// Runs work on a thread of the global pool and hands what it gives to done on the GUI
// thread, unless context (an object of the GUI thread) is gone by then. The receiver is
// looked at only on its own thread.
template <typename Work, typename Done>
void handOffToWorker(QObject* context, Work work, Done done)
{
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start(QRunnable::create([receiver, work, done]() {
        const auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, result, done]() {
                if (receiver)
                    done(result);
            },
            Qt::QueuedConnection);
    }));
}
