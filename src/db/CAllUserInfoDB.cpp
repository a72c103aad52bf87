/*
 * Reads and writes the rows of the UserUIDInfo table by user id or phone number, on the current
 * user-info connection. saveUserRow, setRegister, deleteUser and deleteSamePhoneUser first ask
 * whether a row is there and choose their statement, or none, by the answer. Both saveUser
 * overloads end in saveUserRow, which picks UPDATE or INSERT. Nothing is cached between calls: the
 * table is the only shared state, and its CreatedTime column gives getAllUser its order.
 */
#include "db/CAllUserInfoDB.h"

#include "db/DBSql.h"
#include "db/UserInfoDatabase.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace {

// Millisecond stamps keep the list in save order within one second.
const QLatin1String kNow("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");

// Failed means the question got no answer, because the database was closed or the query failed.
// saveUserRow needs it kept apart from Missing, or a read error would lead it to insert a row.
enum class Lookup { Failed, Missing, Present };

// Judges by the first column of the first row, where NULL or an empty text counts as Missing, just
// like no row at all. The statement must therefore select a column that is filled in a real row.
Lookup lookup(const QString& sql, const QVariantList& values)
{
    const QSqlDatabase db = currentUserInfoDatabase();
    if (!db.isOpen())
        return Lookup::Failed;
    QSqlQuery query(db);
    if (!DBSql::run(query, sql, values))
        return Lookup::Failed;
    return query.next() && !query.value(0).toString().isEmpty() ? Lookup::Present : Lookup::Missing;
}

Lookup lookupUser(const QString& uid)
{
    return lookup(QStringLiteral("SELECT Uid FROM UserUIDInfo WHERE Uid = ?"), {uid});
}

bool saveUserRow(const QString& enterprise, const QString& account, const QString& phone, const QString& uid,
                 std::optional<int> loginType)
{
    const QSqlDatabase db = currentUserInfoDatabase();
    const Lookup row = lookupUser(uid);
    if (row == Lookup::Failed)
        return false;
    if (row == Lookup::Present) {
        // The assignments and their values grow side by side, so that each ? meets its own value.
        // With only a phone number given, the text reads SET PhoneNum = ?, CreatedTime =
        // strftime(...), isDelete = 0 WHERE Uid = ?, and the values are the phone number, then the
        // uid.
        QStringList assignments;
        QVariantList values;
        if (!enterprise.isEmpty() && !account.isEmpty()) {
            assignments << QStringLiteral("Enterprise = ?") << QStringLiteral("Account = ?");
            values << enterprise << account;
        }
        if (!phone.isEmpty()) {
            assignments << QStringLiteral("PhoneNum = ?");
            values << phone;
        }
        if (loginType) {
            assignments << QStringLiteral("LoginType = ?");
            values << *loginType;
        }
        // Both are part of every update, so SET never ends up without an assignment. kNow is an
        // SQL expression and has to stand in the text: bound as a value it would be stored as
        // plain characters.
        assignments << QStringLiteral("CreatedTime = ") + kNow << QStringLiteral("isDelete = 0");
        // Bound last because its ? stands in the WHERE clause, behind all the assignments.
        values << uid;
        return DBSql::exec(db,
                           QStringLiteral("UPDATE UserUIDInfo SET ") + assignments.join(QStringLiteral(", "))
                               + QStringLiteral(" WHERE Uid = ?"),
                           values);
    }
    // With no login type the column is left out of the INSERT, so the table's own default applies.
    if (loginType) {
        return DBSql::exec(db,
                           QStringLiteral("INSERT INTO UserUIDInfo (Uid, Enterprise, Account, PhoneNum, LoginType, "
                                          "isDelete, CreatedTime) VALUES (?, ?, ?, ?, ?, ?, ")
                               + kNow + QLatin1Char(')'),
                           {uid, enterprise, account, phone, *loginType, 0});
    }
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO UserUIDInfo (Uid, Enterprise, Account, PhoneNum, isDelete, "
                                      "CreatedTime) VALUES (?, ?, ?, ?, ?, ")
                           + kNow + QLatin1Char(')'),
                       {uid, enterprise, account, phone, 0});
}

} // namespace

bool CAllUserInfoDB::createUserUIDInfoTable()
{
    // The leading :: picks the free function. Without it the name would resolve to this method,
    // which would then call itself without end.
    return ::createUserUIDInfoTable();
}

bool CAllUserInfoDB::saveUser(const QString& strEnterprise, const QString& strAccount, const QString& strPhoneNum,
                              const QString& strUid)
{
    return saveUserRow(strEnterprise, strAccount, strPhoneNum, strUid, std::nullopt);
}

bool CAllUserInfoDB::saveUser(const QString& strEnterprise, const QString& strAccount, const QString& strPhoneNum,
                              const QString& strUid, int nLoginType)
{
    return saveUserRow(strEnterprise, strAccount, strPhoneNum, strUid, nLoginType);
}

bool CAllUserInfoDB::setLastLogin(const QString& strUid, const QString& strPhoneNum)
{
    if (strUid.isEmpty() || strPhoneNum.isEmpty())
        return false;
    const QSqlDatabase db = currentUserInfoDatabase();
    // The two statements split the rows of one phone number. With users A and B on it and B
    // signing in, A gets 0 and B gets 1; rows of other phone numbers keep their marks, so the
    // table can hold one mark per number.
    DBSql::exec(db, QStringLiteral("UPDATE UserUIDInfo set isLastLogin = 0 WHERE PhoneNum = ? AND Uid != ?"),
                {strPhoneNum, strUid});
    return DBSql::exec(db, QStringLiteral("UPDATE UserUIDInfo set isLastLogin = 1 WHERE PhoneNum = ? AND Uid = ?"),
                       {strPhoneNum, strUid});
}

bool CAllUserInfoDB::setRegister(const QString& strUid, bool bRegister)
{
    const Lookup row = lookupUser(strUid);
    // A missing row gives true, as there is nothing to mark; a failed lookup gives false.
    if (row != Lookup::Present)
        return row == Lookup::Missing;
    return DBSql::exec(currentUserInfoDatabase(), QStringLiteral("UPDATE UserUIDInfo SET isRegister = ? WHERE Uid = ?"),
                       {bRegister ? 1 : 0, strUid});
}

bool CAllUserInfoDB::deleteUser(const QString& strUid)
{
    const Lookup row = lookupUser(strUid);
    if (row != Lookup::Present)
        return row == Lookup::Missing;
    return DBSql::exec(currentUserInfoDatabase(), QStringLiteral("UPDATE UserUIDInfo SET isDelete = 1 WHERE Uid = ?"),
                       {strUid});
}

bool CAllUserInfoDB::deleteSamePhoneUser(const QString& strUid, const QString& strPhoneNum)
{
    // The SELECT and the DELETE share this tail, so the rows asked about are the rows removed.
    const QString others = QStringLiteral(" FROM UserUIDInfo WHERE PhoneNum = ? AND Uid != ?");
    if (lookup(QStringLiteral("SELECT Uid") + others, {strPhoneNum, strUid}) != Lookup::Present)
        return true;
    return DBSql::exec(currentUserInfoDatabase(), QStringLiteral("DELETE") + others, {strPhoneNum, strUid});
}

QList<UserUIDData> CAllUserInfoDB::getAllUser()
{
    QList<UserUIDData> users;
    const QSqlDatabase db = currentUserInfoDatabase();
    if (!db.isOpen())
        return users;
    QSqlQuery query(db);
    // The values below are read by position, so a change to this column list must be matched
    // there. The rowid settles the order of rows with the same stamp.
    if (!query.exec(QStringLiteral("SELECT Uid, Enterprise, Account, PhoneNum, LoginType, isDelete, isRegister, "
                                   "isLastLogin FROM UserUIDInfo ORDER BY CreatedTime ASC, rowid ASC")))
        return users;
    while (query.next()) {
        UserUIDData user;
        user.Uid = query.value(0).toString();
        user.Enterprise = query.value(1).toString();
        user.Account = query.value(2).toString();
        user.PhoneNum = query.value(3).toString();
        // toInt() turns NULL into 0, so a row saved without a value here cannot be told from one
        // that holds 0.
        user.LoginType = query.value(4).toInt();
        user.isDelete = query.value(5).toInt();
        user.isRegister = query.value(6).toInt();
        user.isLastLogin = query.value(7).toInt();
        users.append(user);
    }
    return users;
}

QString CAllUserInfoDB::getAccountByUid(const QString& strUid)
{
    QString account;
    const QSqlDatabase db = currentUserInfoDatabase();
    if (!db.isOpen())
        return account;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT Account FROM UserUIDInfo WHERE Uid = ?"));
    query.addBindValue(strUid);
    if (query.exec()) {
        while (query.next())
            account = query.value(0).toString();
    }
    return account;
}
