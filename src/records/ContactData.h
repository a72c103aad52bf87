#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "records/RecordField.h"

namespace Json { class Value; }
class AnswerCut;

// Picture defaults of the local icon path rule.
extern const char *const DEFAULT_HEAD_IMAGE;       // "Resources/images/FriendDetail/defaultHead.png"
extern const char *const SERVICE_PORTRAIT_IMAGE;   // "Resources/images/FriendDetail/ic_portrait_server_90.png"

// Local file of a picture name: the default for an empty or default name,
// else the cached file of the name (reduced to a plain file name first).
QString localIconPath(const QString &name, const QString &defaultPicture);

// One person's contact card.
class VcardInfo
{
public:
    VcardInfo() = default;

    VEMBRO_FIELD(QString, userId, UserId);
    VEMBRO_FIELD(QString, nickName, NickName);
    VEMBRO_FIELD(QString, sex, Sex);
    VEMBRO_FIELD(QString, signature, Signature);
    VEMBRO_FIELD(QString, otherPhone, OtherPhone);
    VEMBRO_FIELD_GET(QString, photoName, PhotoName);
    VEMBRO_FIELD(QString, photoPath, PhotoPath);
    VEMBRO_FIELD(QString, location, Location);
    VEMBRO_FIELD(int, fullVersion, FullVersion) = -1;
    VEMBRO_FIELD(int, version, Version) = -1;
    VEMBRO_FIELD(QString, department, Department);
    VEMBRO_FIELD(QString, fullDepartment, FullDepartment);
    VEMBRO_FIELD(QString, duty, Duty);
    VEMBRO_FIELD_GET(QString, wordList, WordList);
    VEMBRO_FIELD(QString, mobile, Mobile);
    VEMBRO_FIELD(QString, extension, Extension);
    VEMBRO_FIELD(QString, email, Email);
    VEMBRO_FIELD(QString, leaderName, LeaderName);
    VEMBRO_FIELD(QString, leaderUserId, LeaderUserId);
    VEMBRO_FIELD(bool, isEmployee, IsEmployee) = true;
    VEMBRO_FIELD(QString, employeeCode, EmployeeCode);
    VEMBRO_FIELD(bool, isAdmin, IsAdmin) = false;
    VEMBRO_FIELD(QString, namePY, NamePY);
    VEMBRO_FIELD(QString, companyCode, CompanyCode);
    VEMBRO_FIELD(int, authType, AuthType) = 0;
    VEMBRO_FIELD(QString, shopName, ShopName);
    VEMBRO_FIELD(QString, lableObjectID, LableObjectID);
    VEMBRO_FIELD(QString, firstNameLatterPY, FirstNameLatterPY);

    // Stores the name and derives photoPath by the icon path rule.
    void setPhotoName(const QString &name);
    // Keeps each distinct blank-separated word once.
    void setWordList(const QString &text);
};

// The part that FriendData and UserInfoData share.
class ContactBaseData
{
public:
    ContactBaseData() = default;
    // A copy takes signature and userId from the source's card and leaves spareText
    // behind.
    ContactBaseData(const ContactBaseData &other);
    ContactBaseData &operator=(const ContactBaseData &other);

    VEMBRO_FIELD(QString, signature, Signature);
    VEMBRO_FIELD(VcardInfo, card, Vcard);
    VEMBRO_FIELD(QString, jid, Jid);
    VEMBRO_FIELD(QString, spareText, SpareText);
    VEMBRO_FIELD(QString, userId, UserId);
    VEMBRO_FIELD(QString, mySetName, MySetName);
    VEMBRO_FIELD(QString, extension2, Extension2);

    // Remark name, else nick name, else employee code, else jid.
    QString showName() const;
};

// One roster entry (a localfriendNew row).
class FriendData : public ContactBaseData
{
public:
    FriendData() = default;
    explicit FriendData(const QString &jid);
    explicit FriendData(const ContactBaseData &base);

    VEMBRO_FIELD(QString, groupName, GroupName);
    VEMBRO_FIELD(QString, groupId, GroupId);
    VEMBRO_FIELD(int, spareNumber, SpareNumber) = 0;
    VEMBRO_FIELD(QString, spareText1, SpareText1);
    VEMBRO_FIELD(QString, spareText2, SpareText2);
    VEMBRO_FIELD(bool, spareFlag1, SpareFlag1) = false;
    VEMBRO_FIELD(bool, isMyFriend, IsMyFriend) = false;
    VEMBRO_FIELD(bool, spareFlag2, SpareFlag2) = false;
    VEMBRO_FIELD(bool, isOutsideFriend, IsOutsideFriend) = false;
    VEMBRO_FIELD(QString, outsideGroupName, OutsideGroupName);
    VEMBRO_FIELD(QString, extension1, Extension1);
    VEMBRO_FIELD(bool, spareFlag3, SpareFlag3) = true;
};

// The signed-in user's own record.
class UserInfoData : public ContactBaseData
{
public:
    UserInfoData() = default;
    // A copy takes the shared part only; the two extra texts start empty.
    UserInfoData(const UserInfoData &other);
    UserInfoData &operator=(const UserInfoData &other);

    VEMBRO_FIELD(QString, userExtra1, UserExtra1);
    VEMBRO_FIELD(QString, userExtra2, UserExtra2);
};

// One user's presence.
class PresenceData
{
public:
    enum ePcShowType : int {
        PC_SHOW_NONE = 0,
        PC_SHOW_AVAILABLE = 1,
        PC_SHOW_AWAY = 2,
        PC_SHOW_XA = 3,
        PC_SHOW_DND = 4,
        PC_SHOW_CHAT = 5
    };

    PresenceData() = default;

    // Show type of an available user from the presence "show" text.
    static ePcShowType showTypeFromShow(const QString &show);

    VEMBRO_FIELD(QString, userId, UserId);
    VEMBRO_FIELD(int, showType, ShowType) = PC_SHOW_NONE;
    VEMBRO_FIELD(int, platformType, PlatformType) = 0;
    VEMBRO_FIELD(int, mobileOsType, MobileOsType) = 0;
    VEMBRO_FIELD(QString, resource, Resource);
    VEMBRO_FIELD(bool, isAvailable, IsAvailable) = true;
    VEMBRO_FIELD(int, resourceCount, ResourceCount) = 0;
    VEMBRO_FIELD(QStringList, resources, Resources);
};

// One friend group row (grouptable / friendGrouptable).
class GroupData
{
public:
    GroupData() = default;

    VEMBRO_FIELD(QString, groupId, GroupId);
    VEMBRO_FIELD(QString, groupName, GroupName);
    VEMBRO_FIELD(int, spareNumber, SpareNumber) = 0;
};

// One member of a friend group as the server lists it.
class RosterItemData
{
public:
    RosterItemData() = default;

    VEMBRO_FIELD(QString, nickName, NickName);
    VEMBRO_FIELD(QString, userId, UserId);
};

// One friend group from the server.
class CRosterInfoData
{
public:
    CRosterInfoData() = default;

    VEMBRO_FIELD(QString, groupId, GroupId);
    VEMBRO_FIELD(int, itemCount, ItemCount) = 0;
    VEMBRO_FIELD(QString, groupName, GroupName);
    VEMBRO_FIELD(QList<RosterItemData>, items, Items);

    // Reads one element of "rosterGroups" or of "friendGroups". On a value of
    // the wrong kind the record is left untouched and false is returned.
    // With a budget, at most *itemsLeft members are read and what was read is taken off it
    // (cut notes the rest).
    bool readJson(const Json::Value &group, AnswerCut *cut = nullptr, qint64 *itemsLeft = nullptr);
};

// The contact groups of one answer, roster or outside friends.
using GroupInfoList = QList<CRosterInfoData>;

// One saved login account (a loginInfo row).
class DBLoginData
{
public:
    DBLoginData() = default;

    VEMBRO_FIELD(QString, accountName, AccountName);
    VEMBRO_FIELD(QString, trueAccount, TrueAccount);
    VEMBRO_FIELD(QString, spareText, SpareText);
    VEMBRO_FIELD(QString, password, Password);
    VEMBRO_FIELD(QString, password2, Password2);
    VEMBRO_FIELD(int, showType, ShowType) = 0;
    VEMBRO_FIELD(int, isSavePassword, IsSavePassword) = 0;
    VEMBRO_FIELD(int, isAutoLogin, IsAutoLogin) = 0;
    VEMBRO_FIELD(QString, photoUrl, PhotoUrl);
    VEMBRO_FIELD(QString, loginTime, LoginTime);
    VEMBRO_FIELD(QString, displayname, Displayname);
    VEMBRO_FIELD(QString, signature, Signature);
    VEMBRO_FIELD(QString, empphonenum, Empphonenum);
    VEMBRO_FIELD(QString, RemCookie, RemCookie);
    VEMBRO_FIELD(int, PasswordLength, PasswordLength) = 0;
    VEMBRO_FIELD(QString, DeviceNo, DeviceNo);
};

// One recent-session row (latestfriendnew / unclosesession).
class DBFriendData
{
public:
    DBFriendData() = default;

    VEMBRO_FIELD(QString, ownerId, OwnerId);
    VEMBRO_FIELD(QString, jid, Jid);
    VEMBRO_FIELD(QString, spareText1, SpareText1);
    VEMBRO_FIELD(QString, time, Time);
    VEMBRO_FIELD(QString, spareText2, SpareText2);
    VEMBRO_FIELD(QString, spareText3, SpareText3);
    VEMBRO_FIELD(QString, lastContent, LastContent);
    VEMBRO_FIELD(QString, displayTime, DisplayTime);
    VEMBRO_FIELD(bool, isSystemNotice, IsSystemNotice) = false;
    VEMBRO_FIELD(QString, appKey, AppKey);
    VEMBRO_FIELD(bool, isTop, IsTop) = false;
    VEMBRO_FIELD(bool, isFold, IsFold) = false;
    VEMBRO_FIELD(QString, attachGroupId, AttachGroupId);
    VEMBRO_FIELD(bool, isSessionGroup, IsSessionGroup) = false;
    VEMBRO_FIELD(QString, sessionGroupId, SessionGroupId);
    VEMBRO_FIELD(bool, isGroup, IsGroup) = false;
};

// A followed person, exchanged with the plugins; the shell only carries it.
class ConcernPeopleData
{
public:
    ConcernPeopleData() = default;

    VEMBRO_FIELD(QString, concernText1, ConcernText1);
    VEMBRO_FIELD(QString, concernText2, ConcernText2);
    VEMBRO_FIELD(QString, concernText3, ConcernText3);
    VEMBRO_FIELD(qint64, concernNumber1, ConcernNumber1) = 0;
    VEMBRO_FIELD(qint64, concernNumber2, ConcernNumber2) = 0;
    VEMBRO_FIELD(QString, concernText4, ConcernText4);
    VEMBRO_FIELD(QString, concernText5, ConcernText5);
    VEMBRO_FIELD(QString, concernText6, ConcernText6);
    VEMBRO_FIELD(QString, concernText7, ConcernText7);
    VEMBRO_FIELD(QString, concernText8, ConcernText8);
    VEMBRO_FIELD(int, concernValue, ConcernValue) = 0;
};
