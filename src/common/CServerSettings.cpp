/*
 * Plain member storage without lock, signal or range check: a setter overwrites its value and the
 * getter returns it. Before the first set, flag 1 is true, flag 2 false and both numbers 0.
 */
#include "common/CServerSettings.h"

bool CServerSettings::isServerFlag1() const
{
    return m_bServerFlag1;
}

void CServerSettings::setServerFlag1(bool flag)
{
    m_bServerFlag1 = flag;
}

qint64 CServerSettings::getFileTransferMaxSize() const
{
    return m_fileTransferMaxSize;
}

void CServerSettings::setFileTransferMaxSize(qint64 size)
{
    m_fileTransferMaxSize = size;
}

qint64 CServerSettings::getDefaultRoomMaxUsers() const
{
    return m_defaultRoomMaxUsers;
}

void CServerSettings::setDefaultRoomMaxUsers(qint64 count)
{
    m_defaultRoomMaxUsers = count;
}

bool CServerSettings::isServerFlag2() const
{
    return m_bServerFlag2;
}

void CServerSettings::setServerFlag2(bool flag)
{
    m_bServerFlag2 = flag;
}
