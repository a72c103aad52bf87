/*
 * Holds the one connection to the account registry file and brings its table up to the current set
 * of columns. Opening runs in a fixed order: close the old connection, make folder and file, open
 * the slot, then create or extend the table through that same connection. Any failure on the way
 * gives false, and a table that cannot be prepared also closes the slot again. The functions here
 * share the connection through one slot object.
 */
#include "db/UserInfoDatabase.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "db/DBConnectionSlot.h"
#include "db/DBSql.h"

#include <QDir>

namespace {

// Built on the first call, so its set-up does not depend on the order in which static objects of
// other files are initialised.
DBConnectionSlot& userInfoSlot()
{
    static DBConnectionSlot slot(QStringLiteral("User"), &CGlobalData::getUserInfoDatabase,
                                 &CGlobalData::setUserInfoDatabase);
    return slot;
}

// Creates the table, or adds the columns an older table lacks.
bool prepareUserUIDInfoTable()
{
    const QSqlDatabase db = currentUserInfoDatabase();
    const QString table = QStringLiteral("UserUIDInfo");
    if (!DBSql::tableExists(db, table))
        return createUserUIDInfoTable();
    // Each pair is the column to look for and the definition to add. Rows already in an older
    // table then read NULL in the first three and 0 in isLastLogin.
    static const char* const additions[][2] = {
        {"LoginType", "LoginType INTEGER"},
        {"isDelete", "isDelete INTEGER"},
        {"isRegister", "isRegister INTEGER"},
        {"isLastLogin", "isLastLogin INTEGER default 0"},
    };
    for (const auto& addition : additions) {
        if (!DBSql::columnExists(db, table, QLatin1String(addition[0])))
            DBSql::exec(db, QStringLiteral("ALTER TABLE UserUIDInfo ADD ") + QLatin1String(addition[1]));
    }
    return true;
}

} // namespace

bool openUserInfoDatabase()
{
    closeUserInfoDatabase();
    const QString folder = CommonFun::getAppDataDir();
    const QString file = DBFiles::filePathIn(folder, QStringLiteral("UserInfo.db"));
    if (file.isEmpty())
        return false;
    // The chain stops at the first failure, so the slot is not opened when the folder or the file
    // could not be made.
    if (!DBFiles::makePrivateFolder(folder) || !DBFiles::ensureFile(file) || !userInfoSlot().open(file))
        return false;

    // A file that is no database opens but fails here; no handle is kept then.
    if (!prepareUserUIDInfoTable()) {
        closeUserInfoDatabase();
        return false;
    }
    return true;
}

void closeUserInfoDatabase()
{
    userInfoSlot().close();
}

QSqlDatabase currentUserInfoDatabase(const char* caller)
{
    return userInfoSlot().current(caller);
}

bool createUserUIDInfoTable()
{
    return DBSql::exec(currentUserInfoDatabase(),
                       QStringLiteral("CREATE TABLE UserUIDInfo(Uid VARCHAR(20) PRIMARY KEY, "
                                      "Enterprise VARCHAR(20), Account VARCHAR(20), PhoneNum VARCHAR(20), "
                                      "CreatedTime TimeStamp NOT NULL DEFAULT (datetime('now','localtime')), "
                                      "LoginType INTEGER, isDelete INTEGER, isRegister INTEGER, "
                                      "isLastLogin INTEGER)"));
}
