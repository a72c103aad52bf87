#pragma once

#include "db/UserUIDData.h"

#include <QList>
#include <QObject>
#include <QString>

// The machine-wide account registry "UserInfo.db": every user id that signed in, with its
// enterprise, account, phone number and flags. Opened and closed by openUserInfoDatabase and
// closeUserInfoDatabase; every operation runs on currentUserInfoDatabase().
class CAllUserInfoDB : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static bool createUserUIDInfoTable();

    // Inserts the user id's row or refreshes it: enterprise and account only when both are
    // given, the phone number when given; the save time is renewed and the deleted mark cleared.
    static bool saveUser(const QString& strEnterprise, const QString& strAccount, const QString& strPhoneNum,
                         const QString& strUid);
    // The same, also writing the login type.
    static bool saveUser(const QString& strEnterprise, const QString& strAccount, const QString& strPhoneNum,
                         const QString& strUid, int nLoginType);
    // Moves the last-login mark to the user id among the rows of its phone number.
    static bool setLastLogin(const QString& strUid, const QString& strPhoneNum);
    static bool setRegister(const QString& strUid, bool bRegister);
    // Marks the user id deleted; the row stays.
    static bool deleteUser(const QString& strUid);
    // Removes the other user ids of the phone number.
    static bool deleteSamePhoneUser(const QString& strUid, const QString& strPhoneNum);
    // Every row, deleted ones too, from the least to the most recently saved.
    static QList<UserUIDData> getAllUser();
    static QString getAccountByUid(const QString& strUid);
};
