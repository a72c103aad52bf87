#include "db/DBInstall.h"

#include "common/CGlobalData.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/DBMessageOperateThread.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace {

// Writers run their requests on the thread that opens the databases, the GUI thread, even
// when a worker is the first to ask for one.
template <typename Writer>
Writer* createOnMainThread()
{
    static QMutex mutex;
    // Held for the whole process on purpose, so the writers stay reachable to the end.
    static auto* kept = new QList<QObject*>;
    auto* writer = new Writer();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (writer->thread() != app->thread())
            writer->moveToThread(app->thread());
    }
    QMutexLocker locker(&mutex);
    kept->append(writer);
    // A released writer leaves the list again when it is gone.
    QObject::connect(writer, &QObject::destroyed, [](QObject* gone) {
        QMutexLocker goneLocker(&mutex);
        kept->removeOne(gone);
    });
    return writer;
}

QMutex& basicInfoWritersMutex()
{
    static QMutex mutex;
    return mutex;
}

// The basic-data writers made since the last close, the current file's among them.
QList<QPointer<BasicInfoDBOperateThread>>& basicInfoWriters()
{
    static QList<QPointer<BasicInfoDBOperateThread>> writers;
    return writers;
}

} // namespace

void DBInstall()
{
    CGlobalData::setBasicInfoDBOperateThreadFactory(&DBWriters::newBasicInfoWriter);
    CGlobalData::setDBMessageOperateThreadFactory(&DBWriters::newMessageWriter);
}

namespace DBWriters {

BasicInfoDBOperateThread* newBasicInfoWriter()
{
    auto* writer = createOnMainThread<BasicInfoDBOperateThread>();
    QMutexLocker locker(&basicInfoWritersMutex());
    basicInfoWriters().append(writer);
    return writer;
}

void releaseBasicInfoWriters()
{
    QList<QPointer<BasicInfoDBOperateThread>> released;
    {
        QMutexLocker locker(&basicInfoWritersMutex());
        released.swap(basicInfoWriters());
    }
    for (const QPointer<BasicInfoDBOperateThread>& writer : released) {
        // Later, on its own thread: the close may run inside one of the writer's emissions.
        if (writer)
            writer->deleteLater();
    }
}

DBMessageOperateThread* newMessageWriter()
{
    return createOnMainThread<DBMessageOperateThread>();
}

} // namespace DBWriters
