#pragma once

#include <QObject>

// Values the server hands out at run time (file size limit, default group size).
class CServerSettings : public QObject
{
    Q_OBJECT

public:
    CServerSettings() = default;

    bool isServerFlag1() const;
    void setServerFlag1(bool flag);

    qint64 getFileTransferMaxSize() const;
    void setFileTransferMaxSize(qint64 size);

    // 0 while the server has given no default.
    qint64 getDefaultRoomMaxUsers() const;
    void setDefaultRoomMaxUsers(qint64 count);

    bool isServerFlag2() const;
    void setServerFlag2(bool flag);

private:
    bool m_bServerFlag1 = true;
    qint64 m_fileTransferMaxSize = 0;
    qint64 m_defaultRoomMaxUsers = 0;
    bool m_bServerFlag2 = false;
};
