#include "db/DBMessageOperateThread.h"

DBMessageOperateThread::DBMessageOperateThread()
    : QObject(nullptr)
{
}

DBMessageOperateThread::~DBMessageOperateThread() = default;
