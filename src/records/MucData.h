#pragma once

#include <QString>
#include <QStringList>

#include "records/RecordField.h"

// Default head image of a group chat.
extern const char *const DEFAULT_MUC_HEAD_IMAGE;   // "Resources/images/CommonCtrls/kvim_muchead_max.png"

// Text flags of mucrecord: only "T" is true.
bool flagTextToBool(const QString &text);
QString boolToFlagText(bool flag);

// One group chat (a mucrecord row).
class MucData
{
public:
    // Assigned by the plugins; the shell only stores and forwards it.
    enum MucClassify : int {
        MUC_CLASSIFY_DEFAULT = 0
    };

    MucData() = default;
    explicit MucData(const QString &roomJid);

    // Same group: same room address.
    bool operator==(const MucData &other) const;
    bool operator!=(const MucData &other) const { return !(*this == other); }

    // True when everything the group list shows (and the notice) is equal.
    bool isSameContent(const MucData &other) const;

    // Reads the comma-separated text of the subOwners column.
    void setSubOwnersText(const QString &text);
    QString subOwnersText() const;

    VEMBRO_FIELD(QString, roomName, RoomName);
    VEMBRO_FIELD(QString, namePY, NamePY);
    VEMBRO_FIELD(QString, roomJid, RoomJid);
    VEMBRO_FIELD(QString, memberCount, MemberCount);
    VEMBRO_FIELD(QString, createTime, CreateTime);
    VEMBRO_FIELD(QString, groupExtra1, GroupExtra1);
    VEMBRO_FIELD(QString, ownerJid, OwnerJid);
    VEMBRO_FIELD(bool, groupFlag1, GroupFlag1) = false;
    VEMBRO_FIELD(bool, groupFlag2, GroupFlag2) = false;
    VEMBRO_FIELD(bool, groupFlag3, GroupFlag3) = true;
    VEMBRO_FIELD(QString, managerJid, ManagerJid);
    VEMBRO_FIELD(int, maxUsers, MaxUsers) = 1500;
    VEMBRO_FIELD(QString, version, Version) = QStringLiteral("-1");
    VEMBRO_FIELD(QString, groupExtra2, GroupExtra2);
    VEMBRO_FIELD(int, classify, Classify) = MUC_CLASSIFY_DEFAULT;
    VEMBRO_FIELD(QString, noticesubject, Noticesubject);
    VEMBRO_FIELD(QString, noticecontent, Noticecontent);
    VEMBRO_FIELD(bool, groupFlag5, GroupFlag5) = true;
    VEMBRO_FIELD(bool, groupFlag6, GroupFlag6) = true;
    VEMBRO_FIELD(QString, headImage, HeadImage) = QString::fromLatin1(DEFAULT_MUC_HEAD_IMAGE);
    VEMBRO_FIELD(QString, groupExtra3, GroupExtra3);
    VEMBRO_FIELD(bool, isOpenBarCode, IsOpenBarCode) = false;
    VEMBRO_FIELD(bool, isOpenJoinValidate, IsOpenJoinValidate) = false;
    VEMBRO_FIELD(bool, isAutoRelease, IsAutoRelease) = false;
    VEMBRO_FIELD(bool, isOpenWaterMark, IsOpenWaterMark) = false;
    VEMBRO_FIELD(bool, isInnerMuc, IsInnerMuc) = false;
    VEMBRO_FIELD(QString, companyCode, CompanyCode);
    VEMBRO_FIELD(QString, groupExtra4, GroupExtra4);
    VEMBRO_FIELD(bool, isChatDisable, IsChatDisable) = false;
    VEMBRO_FIELD(QStringList, subOwners, SubOwners);
    VEMBRO_FIELD(QStringList, groupList1, GroupList1);
    VEMBRO_FIELD(QStringList, groupList2, GroupList2);
    VEMBRO_FIELD(bool, groupFlag4, GroupFlag4) = false;
    VEMBRO_FIELD(bool, isnumsearchable, Isnumsearchable) = false;
    VEMBRO_FIELD(QString, roomnumber, Roomnumber);
    VEMBRO_FIELD(bool, isOwnerAtAll, IsOwnerAtAll) = false;
    VEMBRO_FIELD(int, largeRoomType, LargeRoomType) = 0;
    // Name of a member that matched a search of groups by member name.
    VEMBRO_FIELD(QString, nickname, Nickname);

private:
    QString effectiveManager() const;
};

// One member of a group chat.
class MucMemberData
{
public:
    MucMemberData() = default;
    explicit MucMemberData(const QString &memberJid);

    // Stores the name and derives photoPath by the icon path rule.
    void setPhotoName(const QString &name);

    QString displayName(bool preferGroupNick) const;
    QString displayNamePY(bool preferGroupNick) const;

    VEMBRO_FIELD(QString, nickName, NickName);
    VEMBRO_FIELD(QString, mucSignature, MucSignature);
    VEMBRO_FIELD(QString, mucSignaturePY, MucSignaturePY);
    VEMBRO_FIELD(QString, memberJid, MemberJid);
    VEMBRO_FIELD(QString, mySetName, MySetName);
    VEMBRO_FIELD(QString, extension2, Extension2);
    VEMBRO_FIELD(QString, employeeCode, EmployeeCode);
    VEMBRO_FIELD_GET(QString, photoName, PhotoName);
    VEMBRO_FIELD(int, version, Version) = -1;
    VEMBRO_FIELD(bool, isMyFriend, IsMyFriend) = false;
    VEMBRO_FIELD(bool, isEmployee, IsEmployee) = true;
    VEMBRO_FIELD_GET(QString, photoPath, PhotoPath);
    VEMBRO_FIELD(QString, companyCode, CompanyCode);
    VEMBRO_FIELD(bool, memberFlag, MemberFlag) = false;
    VEMBRO_FIELD(bool, isOutsideFriend, IsOutsideFriend) = false;
    VEMBRO_FIELD(QString, namePY, NamePY);
    VEMBRO_FIELD(int, memberNumber, MemberNumber) = 0;
};
