/*
 * Keeps the ids of deleted friends in deletedfriendnew and fills in their details from
 * localfriendNew when they are read. A deletion stores nothing but the jid, so names, photo and
 * company are whatever the roster row holds at that moment. Each method runs a single statement on
 * currentDatabase(), and nothing is cached between calls.
 */
#include "db/DBDeletedFriend.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QSqlQuery>

bool DBDeletedFriend::saveDeletedFriend(const QString& jid)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("INSERT INTO deletedfriendnew (jid) VALUES (?)"), {jid});
}

bool DBDeletedFriend::deleteFromTable(const QString& myjid, const QString& frdjid)
{
    // A row is matched by the friend's jid alone; the table is not divided by myjid.
    Q_UNUSED(myjid);
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM deletedfriendnew WHERE jid = ?"), {frdjid});
}

QMap<QString, FriendData> DBDeletedFriend::getAllDeletedFriend()
{
    QMap<QString, FriendData> result;
    // The LEFT JOIN keeps a deleted friend who has no roster row, with NULL in the b columns. The
    // values are read below by position, 0 to 10, so a column added in the middle shifts the later
    // ones.
    const QString sql = QStringLiteral(
        "SELECT a.jid, b.nickname, b.accountuid, b.accountno, b.photoname, b.isemployee, b.companycode, "
        "b.mysetname, b.extension2, b.namePY, b.firstNameLatterPY FROM deletedfriendnew a "
        "LEFT JOIN localfriendNew b ON a.jid = b.jid");
    DBSql::forEachRow(currentDatabase(), sql, {}, [&](const QSqlQuery& query) {
        FriendData friendData;
        VcardInfo card;
        friendData.jid = query.value(0).toString();
        card.nickName = query.value(1).toString();
        card.userId = query.value(2).toString();
        card.employeeCode = query.value(3).toString();
        card.setPhotoName(query.value(4).toString());
        // A contact the roster no longer knows keeps the card's default.
        if (!query.value(5).isNull())
            card.isEmployee = query.value(5).toBool();
        card.companyCode = query.value(6).toString();
        friendData.mySetName = query.value(7).toString();
        friendData.extension2 = query.value(8).toString();
        card.namePY = query.value(9).toString();
        card.firstNameLatterPY = query.value(10).toString();
        friendData.setVcard(card);
        result.insert(friendData.jid, friendData);
    });
    return result;
}

int DBDeletedFriend::getDeletedFriendCount()
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT count(0) FROM deletedfriendnew")).toInt();
}
