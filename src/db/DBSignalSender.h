#pragma once

#include "records/ContactData.h"
#include "records/DBMessageSave.h"
#include "records/MucData.h"
#include "records/ServiceNumData.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QString>

// Carries database results to their receivers. Each method emits the signal of the same
// result on the calling thread; receivers on another thread get a queued copy.
class DBSignalSender : public QObject
{
    Q_OBJECT

public:
    // Registers the container types of the signals, so queued connections can carry them.
    explicit DBSignalSender(QObject* parent = nullptr);

    void sendLocalMessageLoaded(const QString& strJid, const QMultiMap<QString, DBMessageSave>& dbMessage);
    void getLocalRoomMembersData(const QString& strRoomJid,
                                 const QMap<QString, MucMemberData>& mspMucMemberData);
    void idPyData(int nType, QMap<QString, QString> mapIdPYData);
    void getAllMucData(const QList<MucData>& listMucData);
    void getSessionTime(QMap<QString, QString> mapSessionTime);
    void getFriendListResult(const QList<FriendData>& listFriendData);
    void initLocalServiceNoDataResult(const QList<CServiceNumData>& listCServiceNumData);
    void getLatestFriendList(const QMap<QString, FriendData>& mapData);
    void searchLocalMucDataByMember(const QString& strText, const QList<MucData>& listData);

signals:
    void signal_localMessageLoaded(const QString& strJid, const QMultiMap<QString, DBMessageSave>& dbMessage);
    void signal_getLocalRoomMembersData(const QString& strRoomJid,
                                        const QMap<QString, MucMemberData>& mspMucMemberData);
    void signal_idPyData(int nType, QMap<QString, QString> mapIdPYData);
    void signal_getAllMucData(const QList<MucData>& listMucData);
    void signal_getSessionTime(QMap<QString, QString> mapSessionTime);
    void signal_getFriendListResult(const QList<FriendData>& listFriendData);
    void signal_initLocalServiceNoDataResult(const QList<CServiceNumData>& listCServiceNumData);
    void signal_getLatestFriendList(const QMap<QString, FriendData>& mapData);
    void signal_searchLocalMucDataByMember(const QString& strText, const QList<MucData>& listData);
};
