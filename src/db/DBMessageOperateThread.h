#pragma once

#include <QObject>

// The request object through which the shell and the plugins change the message database.
// Like the basic-data writer it lives on the thread that created it and is never deleted.
class DBMessageOperateThread : public QObject
{
    Q_OBJECT

public:
    DBMessageOperateThread();
    ~DBMessageOperateThread() override;
};
