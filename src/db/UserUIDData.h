#pragma once

#include <QString>

// One row of the account registry's "UserUIDInfo".
class UserUIDData
{
public:
    QString Enterprise;
    QString Account;
    QString PhoneNum;
    QString Uid;
    int LoginType = 0;
    int isDelete = 0;
    int isRegister = 0;
    int isLastLogin = 0;
};
