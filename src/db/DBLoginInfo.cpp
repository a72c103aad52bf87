/*
 * Reads and writes the rows of loginInfo on the connection that currentDatabase() hands out at
 * each call, with trueAccount as the key. Secrets pass through sealInto on the way in and
 * unsealFrom on the way out, both with a label made of column and account, so reader and writer
 * must agree on the two. Saving seals every secret first and touches the table afterwards. The
 * calls that drop secrets go through forgetSecrets, which follows the statement with a checkpoint.
 * Only getAllLoginAccount tells its caller apart a failed read and an empty result.
 */
#include "db/DBLoginInfo.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBConnectionSlot.h"
#include "db/DBSecretBox.h"
#include "db/DBSql.h"

#include "common/CLogManger.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QThread>
#include <QSqlQuery>

namespace {

// Runs a statement that drops sealed secrets, then moves them out of the -wal and the
// file's old pages at once rather than at the next clean close.
bool forgetSecrets(const QString& sql, const QVariantList& values)
{
    // One connection serves both steps. The checkpoint runs even when the statement failed, and
    // true needs both to succeed.
    const QSqlDatabase db = currentDatabase();
    const bool done = DBSql::exec(db, sql, values);
    // Forgotten only once the old pages are gone from the -wal too.
    return DBFiles::checkpoint(db) && done;
}

// The label binds a sealed value to its column and row.
QString secretLabel(const char* column, const QString& account)
{
    // For the column password and the account u7 the label is "loginInfo.password/u7". Changing
    // this format would make the values sealed so far unreadable, since unsealFrom has to rebuild
    // the same text.
    return QStringLiteral("loginInfo.") + QLatin1String(column) + QLatin1Char('/') + account;
}

// Seals one secret for one column. An empty secret is stored as an empty text without sealing, so
// false means only that sealing failed.
bool sealInto(const QString& plain, const char* column, const QString& account, QString* sealed)
{
    if (plain.isEmpty()) {
        *sealed = QStringLiteral("");
        return true;
    }
    *sealed = DBSecretBox::seal(plain, secretLabel(column, account));
    // An empty result of seal stands for failure, which is why an empty input has to be dealt with
    // above.
    return !sealed->isEmpty();
}

QString unsealFrom(const QVariant& stored, const char* column, const QString& account)
{
    // The account must be the one the value was sealed under, not merely one that finds the row.
    return DBSecretBox::unseal(stored.toString(), secretLabel(column, account));
}

// Off the GUI thread, logged once per function: a caller refused there would repeat it on
// every call.
void logNotOpen(const char* function, const char* what)
{
    // Without an application object there is no GUI thread to compare with, so the message then
    // falls under the once-per-function rule.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool owner = app && QThread::currentThread() == app->thread();
    if (owner || DBConnectionSlot::firstReport(QByteArrayLiteral("DBLoginInfo not open ") + function)) {
        IMLOG_ERROR << QStringLiteral("DBLoginInfo::") << QLatin1String(function) << QStringLiteral(": ")
                    << QLatin1String(what)
                    << QStringLiteral(" cannot be read, no basic-data database is open here") << "\n";
    }
}

// PasswordLength is kept as decimal text: "12" gives 12, while an empty text or "12a" gives 0.
int lengthOf(const QVariant& stored)
{
    bool ok = false;
    const int length = stored.toString().toInt(&ok, 10);
    return ok ? length : 0;
}

} // namespace

bool DBLoginInfo::saveLoginAccount(const DBLoginData& lgData)
{
    // The same text serves as row key and as part of the three labels, so a row can be opened
    // again from its own trueAccount.
    const QString account = lgData.trueAccount;
    QString password, password2, cookie;
    // All three secrets are sealed before the first statement: a failure at the last one still
    // leaves the old row whole.
    if (!sealInto(lgData.password, "password", account, &password)
        || !sealInto(lgData.password2, "password2", account, &password2)
        || !sealInto(lgData.RemCookie, "RemCookie", account, &cookie))
        return false;

    const QSqlDatabase db = currentDatabase();
    // The key itself is selected, so a non-empty answer proves that the row is there and decides
    // between UPDATE and INSERT.
    const bool exists = !DBSql::firstValue(db, QStringLiteral("SELECT trueAccount FROM loginInfo WHERE trueAccount = ?"),
                                           {account})
                             .toString()
                             .isEmpty();
    const QString length = QString::number(lgData.PasswordLength, 10);
    if (exists) {
        // photoUrl is not in this list: for a known account lgData.photoUrl is ignored, and a new
        // photo has to go through upDatePhotoUrl.
        return DBSql::exec(db,
                           QStringLiteral("UPDATE loginInfo SET password = ?, showType = ?, isSavePassword = ?, "
                                          "isAutoLogin = ?, loginTime = ?, password2 = ?, RemCookie = ?, "
                                          "PasswordLength = ?, DeviceNo = ? WHERE trueAccount = ?"),
                           {password, lgData.showType, lgData.isSavePassword, lgData.isAutoLogin, lgData.loginTime,
                            password2, cookie, length, lgData.DeviceNo, account});
    }
    // Only a new row takes the photo from lgData. displayname, signature and empphonenum are
    // written by neither branch.
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO loginInfo (trueAccount, password, showType, isSavePassword, "
                                      "isAutoLogin, photoUrl, loginTime, password2, RemCookie, PasswordLength, "
                                      "DeviceNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {account, password, lgData.showType, lgData.isSavePassword, lgData.isAutoLogin,
                        lgData.photoUrl, lgData.loginTime, password2, cookie, length, lgData.DeviceNo});
}

DBLoginData DBLoginInfo::getLoginAccount(const QString& strUserID)
{
    // Returned unchanged when the database is closed, the query fails or no row matches; an empty
    // trueAccount is what the three have in common.
    DBLoginData data;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen()) {
        logNotOpen("getLoginAccount", "the saved login");
        return data;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT trueAccount, password, showType, isSavePassword, isAutoLogin, photoUrl, "
                                 "loginTime, password2, displayname, signature, empphonenum, RemCookie, "
                                 "PasswordLength, DeviceNo FROM loginInfo WHERE trueAccount = ?"));
    query.addBindValue(strUserID);
    if (!query.exec()) {
        IMLOG_ERROR << QStringLiteral("DBLoginInfo::getLoginAccount: the saved login cannot be read from ")
                    << db.databaseName() << QStringLiteral(",数据库错误:") << query.lastError().text() << "\n";
        return data;
    }
    if (!query.next())
        return data;
    // The labels are rebuilt from the account as stored. The value() numbers below follow the
    // column order of the SELECT, so a column added there shifts those after it.
    const QString account = query.value(0).toString();
    data.trueAccount = account;
    data.password = unsealFrom(query.value(1), "password", account);
    data.showType = query.value(2).toInt();
    data.isSavePassword = query.value(3).toInt();
    data.isAutoLogin = query.value(4).toInt();
    data.photoUrl = query.value(5).toString();
    data.loginTime = query.value(6).toString();
    data.password2 = unsealFrom(query.value(7), "password2", account);
    data.displayname = query.value(8).toString();
    data.signature = query.value(9).toString();
    data.empphonenum = query.value(10).toString();
    data.RemCookie = unsealFrom(query.value(11), "RemCookie", account);
    data.PasswordLength = lengthOf(query.value(12));
    data.DeviceNo = query.value(13).toString();
    return data;
}

QVector<DBLoginData> DBLoginInfo::getAllLoginAccount(bool* ok)
{
    QVector<DBLoginData> accounts;
    // Set to false up front, so that each early return below reports failure without further care.
    if (ok)
        *ok = false;
    const QSqlDatabase db = currentDatabase();
    QSqlQuery query(db);
    // A file that could not be opened or read is not an empty list: the caller is told.
    if (!db.isOpen()) {
        logNotOpen("getAllLoginAccount", "the saved logins");
        return accounts;
    }
    // The sealed columns are left out, so listing the accounts opens no secret. The records keep
    // default values for the fields not selected.
    if (!query.exec(QStringLiteral("SELECT trueAccount, showType, isSavePassword, isAutoLogin, photoUrl, loginTime "
                                   "FROM loginInfo ORDER BY loginTime  DESC"))) {
        IMLOG_ERROR << QStringLiteral("DBLoginInfo::getAllLoginAccount: the saved logins cannot be read from ")
                    << db.databaseName() << QStringLiteral(",数据库错误:") << query.lastError().text() << "\n";
        return accounts;
    }
    while (query.next()) {
        DBLoginData data;
        data.trueAccount = query.value(0).toString();
        data.showType = query.value(1).toInt();
        data.isSavePassword = query.value(2).toInt();
        data.isAutoLogin = query.value(3).toInt();
        data.photoUrl = query.value(4).toString();
        data.loginTime = query.value(5).toString();
        accounts.append(data);
    }
    // next() returns false both at the end of the rows and on an error; only lastError tells them
    // apart. The rows read so far are still returned, with ok left false.
    if (query.lastError().type() != QSqlError::NoError) {
        IMLOG_ERROR << QStringLiteral("DBLoginInfo::getAllLoginAccount: the saved logins were read only in part from ")
                    << db.databaseName() << QStringLiteral(",数据库错误:") << query.lastError().text() << "\n";
        return accounts;
    }
    if (ok)
        *ok = true;
    return accounts;
}

// An empty text can mean no such account, no photo or a failed read.
QString DBLoginInfo::getPhotoUrl(const QString& strUserID)
{
    return DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT photoUrl FROM loginInfo WHERE trueAccount = ?"),
                             {strUserID})
        .toString();
}

// Changes an existing row only; an account without one is not inserted.
bool DBLoginInfo::upDateAutoLogin(const QString& strUserID, int nIsAutoLogin)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE loginInfo SET isAutoLogin = ? WHERE trueAccount = ?"),
                       {nIsAutoLogin, strUserID});
}

bool DBLoginInfo::upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl)
{
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE loginInfo SET photoUrl = ? WHERE trueAccount = ?"),
                       {strPhotoUrl, strUserID});
}

// Replaces the password column alone: password2, PasswordLength and isSavePassword keep their
// values, so a caller changing those too needs saveLoginAccount.
bool DBLoginInfo::updateLoginPassWord(const QString& strUser, const QString& strPassWord)
{
    QString password;
    if (!sealInto(strPassWord, "password", strUser, &password))
        return false;
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE loginInfo SET password = ? WHERE trueAccount = ?"),
                       {password, strUser});
}

// Keeps the row with its photo and profile texts, but empties both password texts and the cookie,
// sets the length to "0" and turns off saving and automatic login.
bool DBLoginInfo::deleteLoginPassWord(const QString& strUserID)
{
    // A forgotten password leaves nothing sealed behind: the key lies beside the file.
    return forgetSecrets(QStringLiteral("UPDATE loginInfo SET RemCookie = ?, PasswordLength = ?, isSavePassword = ?, "
                                        "isAutoLogin = ?, password = ?, password2 = ? WHERE trueAccount = ?"),
                         {QString(""), QStringLiteral("0"), 0, 0, QString(""), QString(""), strUserID});
}

// Removes the whole row, photo and profile texts included, where deleteLoginPassWord keeps it.
bool DBLoginInfo::delLoginAccount(const QString& account)
{
    return forgetSecrets(QStringLiteral("DELETE FROM loginInfo WHERE trueAccount = ?"), {account});
}
