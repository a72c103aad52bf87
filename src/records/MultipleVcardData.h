#pragma once

#include <QString>

// One company entry of an account that several companies share by mobile number.
struct MULTIPLEVCARD
{
    QString companyName;
    QString companyCode;    // empty for a personal account
    QString employeeCode;
    QString userId;
    QString status;         // as the service sends it
    bool activated = false; // false: a password must be set after an SMS check
    QString mobile;         // the number the list was asked for
};
