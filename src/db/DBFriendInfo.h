#pragma once

#include "records/ContactData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The friend roster, table "localfriendNew": one contact card per jid with the remark name,
// the contact's inner and outside friend group and the pinyin columns used by search. Rows
// are never deleted here; a friend who is removed only loses a membership flag.
class DBFriendInfo
{
public:
    // Inserts new contacts and merges known ones, in one transaction. A merge keeps stored
    // texts where the incoming record has none.
    static void batchSaveFriendInfoList(const QList<FriendData>& listFrddata);
    // Clears the inner (bInnerFriend) or the outside membership flag.
    static bool delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend);
    static bool updateFriendMysetName(const QString& strJid, const QString& strMysetName,
                                      const QString& strMysetNamePY);
    static bool updateFriendPhotoName(const QString& strJid, const QString& strPhotoName);
    // jid to pinyin initials, in one transaction.
    static void updateFriendFirstNamePY(const QMap<QString, QString>& mapData);
    // True when a contact with a nickname still lacks its pinyin initials.
    static bool bExistFriendWithoutNamePY();

    // The contact whatever its flags; a default record (empty jid) when there is none.
    static FriendData getFriendInfoByJid(const QString& myjid, const QString& frdjid);
    // Listed friends: a group other than -1 and at least one membership flag.
    static QList<FriendData> getFriendList();
    static QList<FriendData> getFriendListByJids(const QStringList& jids);
    // Listed friends whose names, account, phones or extension contain the text ("%" and "_"
    // keep their wildcard meaning).
    static QMap<QString, FriendData> searchFriend(const QString& text);
    // -1 when the contact is unknown.
    static int getFullVersionByJid(const QString& jid);
    static int getSmallVersionByJid(const QString& jid);
    static bool isExistFriend(const QString& jid);
};
