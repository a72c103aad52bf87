#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The result of adding a user label: only the user it belongs to is filled here.
class LabelData
{
public:
    QString spareText1;
    QString spareText2;
    QString spareText3;
    QString spareText4;
    QString userId;
    QString spareText5;
    QString spareText6;
    QStringList spareList;
    QMap<QString, QStringList> spareMap;
    bool spareFlag = false;
    QString spareText7;
};

// Where a customer-service user comes from.
class UserResourceData
{
public:
    QString agentSessionId;     // the customer-service session asked about
    QString userIp;
    QString userAddress;
    QString systemName;
    QString fromUrl;
    QString workGroupName;
};
