#include "db/DBInstall.h"

#include "common/CGlobalData.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/DBMessageOperateThread.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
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
    return writer;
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
    return createOnMainThread<BasicInfoDBOperateThread>();
}

DBMessageOperateThread* newMessageWriter()
{
    return createOnMainThread<DBMessageOperateThread>();
}

} // namespace DBWriters
