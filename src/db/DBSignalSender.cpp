#include "db/DBSignalSender.h"

#include <QMetaType>

namespace {

void registerSignalTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QMultiMap<QString, DBMessageSave>>("QMultiMap<QString,DBMessageSave>");
        qRegisterMetaType<QMap<QString, MucMemberData>>("QMap<QString,MucMemberData>");
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        qRegisterMetaType<QList<MucData>>("QList<MucData>");
        qRegisterMetaType<QList<FriendData>>("QList<FriendData>");
        qRegisterMetaType<QList<CServiceNumData>>("QList<CServiceNumData>");
        qRegisterMetaType<QMap<QString, FriendData>>("QMap<QString,FriendData>");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

DBSignalSender::DBSignalSender(QObject* parent) : QObject(parent)
{
    registerSignalTypes();
}

void DBSignalSender::sendLocalMessageLoaded(const QString& strJid,
                                            const QMultiMap<QString, DBMessageSave>& dbMessage)
{
    emit signal_localMessageLoaded(strJid, dbMessage);
}

void DBSignalSender::getLocalRoomMembersData(const QString& strRoomJid,
                                             const QMap<QString, MucMemberData>& mspMucMemberData)
{
    emit signal_getLocalRoomMembersData(strRoomJid, mspMucMemberData);
}

void DBSignalSender::idPyData(int nType, QMap<QString, QString> mapIdPYData)
{
    emit signal_idPyData(nType, mapIdPYData);
}

void DBSignalSender::getAllMucData(const QList<MucData>& listMucData)
{
    emit signal_getAllMucData(listMucData);
}

void DBSignalSender::getSessionTime(QMap<QString, QString> mapSessionTime)
{
    emit signal_getSessionTime(mapSessionTime);
}

void DBSignalSender::getFriendListResult(const QList<FriendData>& listFriendData)
{
    emit signal_getFriendListResult(listFriendData);
}

void DBSignalSender::initLocalServiceNoDataResult(const QList<CServiceNumData>& listCServiceNumData)
{
    emit signal_initLocalServiceNoDataResult(listCServiceNumData);
}

void DBSignalSender::getLatestFriendList(const QMap<QString, FriendData>& mapData)
{
    emit signal_getLatestFriendList(mapData);
}

void DBSignalSender::searchLocalMucDataByMember(const QString& strText, const QList<MucData>& listData)
{
    emit signal_searchLocalMucDataByMember(strText, listData);
}
