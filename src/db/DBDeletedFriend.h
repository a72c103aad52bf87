#pragma once

#include "records/ContactData.h"

#include <QMap>
#include <QString>

// Ids of friends the user deleted, table "deletedfriendnew".
class DBDeletedFriend
{
public:
    // False when the id is already listed.
    static bool saveDeletedFriend(const QString& jid);
    static bool deleteFromTable(const QString& myjid, const QString& frdjid);
    // Keyed by jid, with what the roster still knows of each contact.
    static QMap<QString, FriendData> getAllDeletedFriend();
    static int getDeletedFriendCount();
};
