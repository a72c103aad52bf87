#pragma once

#include <QString>

// Login record of the current user. The login plugin fills it and stores a
// pointer in the context; the shell reads it. Both sides build against this
// declaration, so the field order is fixed.
class LoginUserInfo
{
public:
    LoginUserInfo();

    QString xmppDomain;
    QString userId;        // local part of the user's JID
    QString companyCode;
    bool loginFlag1;
    QString loginText1;
    QString loginText2;
    bool loginFlag2;
    bool loginFlag3;
    bool loginFlag4;
    bool loginFlag5;
    bool isEnterpriseManager;
    bool loginFlag6;
    char roomWatermarkStatus;     // company setting "roomWatermarkStatus"
    bool singleSessionWatermark;  // company setting "singleSessionWatermark"
    bool loginFlag7;
};
