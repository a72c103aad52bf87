#pragma once

#include "records/ContactData.h"

#include <QString>
#include <QVector>

// Saved login accounts: one row of "loginInfo" in the basic-data database per account that
// signed in on this computer. The password texts and the remembered cookie are sealed at rest
// (DBSecretBox) and opened only by the readers that return them.
class DBLoginInfo
{
public:
    // Inserts the account's row, or updates it keeping its photo and profile texts. False
    // when a secret cannot be sealed (nothing is written then).
    static bool saveLoginAccount(const DBLoginData& lgData);
    // The whole row with its secrets; a default record when the account has none.
    static DBLoginData getLoginAccount(const QString& strUserID);
    // Every account, by loginTime text descending, without the password texts. A file that
    // is not open or cannot be read is logged and sets ok to false (an empty list then does
    // not mean that no account was saved).
    static QVector<DBLoginData> getAllLoginAccount(bool* ok = nullptr);
    static QString getPhotoUrl(const QString& strUserID);

    static bool upDateAutoLogin(const QString& strUserID, int nIsAutoLogin);
    static bool upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl);
    static bool updateLoginPassWord(const QString& strUser, const QString& strPassWord);
    // Forgets the remembered password: the row stays, its password texts too.
    static bool deleteLoginPassWord(const QString& strUserID);
    static bool delLoginAccount(const QString& account);
};
