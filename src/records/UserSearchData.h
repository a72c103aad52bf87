#pragma once

#include <QString>

// One user found by the search for people outside the own company.
class SearchOutsideFriendData
{
public:
    // Keeps the name and derives localPhotoPath; an empty or default name stores the
    // default picture in both.
    void setPhotoName(const QString &name);

    QString spareText1;
    QString userId;
    QString nickName;
    QString photoName;
    QString localPhotoPath;
    QString companyName;
    QString spareText2;
    bool hasSendAddRequest = false;
    int authType = 0;
    QString companyCode;
    bool open = false;
};

// One user found by the organisation search.
class OrgSearchUser
{
public:
    // Derives localPhotoPath from the name; photoName is the caller's to store.
    void setPhotoName(const QString &name);

    QString companyCode;
    QString account;
    QString employeeCode;
    QString userId;
    QString rawUserId;
    QString spareText1;
    QString photoName;
    QString spareText2;
    QString spareText3;
    QString spareText4;
    QString spareText5;
    QString nickName;
    QString spelling;
    QString spareText6;
    int pcShowType = 0;
    QString spareText7;
    QString spareText8;
    QString localPhotoPath;
    bool spareFlag = true;
    int mobilePlatform = 0;
    QString mobile;
    QString duty;
    QString orgName;
    QString orgId;
    bool fromSearch = false;
    QString otherPhone;
    QString email;
    QString leaderId;
    QString leaderName;
    QString labelObjectId;
};
