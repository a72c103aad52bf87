/*
 * Implements the comparisons, text conversions and name choices of the group and member records.
 * Group identity is the room address alone, while isSameContent compares the stored details and
 * ignores the address, so callers pair up the same group first. Flags and sub-owner lists convert
 * to and from column text here. Member names are chosen by falling through a fixed order of
 * sources.
 */
#include "records/MucData.h"

#include "records/ContactData.h"

// A const pointer at namespace scope is local to its source file by default; the extern
// declaration in the header is what lets other files link to it.
const char *const DEFAULT_MUC_HEAD_IMAGE = "Resources/images/CommonCtrls/kvim_muchead_max.png";

bool flagTextToBool(const QString &text)
{
    // The match is exact: "t", "1" and an empty text all read as false.
    return text == QLatin1String("T");
}

QString boolToFlagText(bool flag)
{
    return flag ? QStringLiteral("T") : QStringLiteral("F");
}

// ---- MucData ----

MucData::MucData(const QString &jid)
{
    roomJid = jid;
}

bool MucData::operator==(const MucData &other) const
{
    return roomJid == other.roomJid;
}

QString MucData::effectiveManager() const
{
    return managerJid.isEmpty() ? ownerJid : managerJid;
}

bool MucData::isSameContent(const MucData &other) const
{
    if (roomName != other.roomName)
        return false;
    // Managers are compared after the fallback to the owner: with owner "a" on both sides, an
    // empty manager equals manager "a".
    if (effectiveManager() != other.effectiveManager() || classify != other.classify)
        return false;
    if (memberCount != other.memberCount || headImage != other.headImage
        || createTime != other.createTime || ownerJid != other.ownerJid
        || groupExtra3 != other.groupExtra3)
        return false;
    if (isOpenBarCode != other.isOpenBarCode || isOpenJoinValidate != other.isOpenJoinValidate
        || isAutoRelease != other.isAutoRelease || isOpenWaterMark != other.isOpenWaterMark)
        return false;
    if (isInnerMuc != other.isInnerMuc || maxUsers != other.maxUsers
        || isChatDisable != other.isChatDisable)
        return false;
    // Order counts: "a,b" and "b,a" are different content.
    if (subOwners != other.subOwners)
        return false;
    if (isnumsearchable != other.isnumsearchable || roomnumber != other.roomnumber
        || isOwnerAtAll != other.isOwnerAtAll || largeRoomType != other.largeRoomType)
        return false;
    // A changed notice must be stored too.
    return noticesubject == other.noticesubject && noticecontent == other.noticecontent;
}

void MucData::setSubOwnersText(const QString &text)
{
    // Splitting an empty text would give a list with one empty entry, hence the check. Inner
    // blanks are kept: "a,,b" gives three entries.
    subOwners = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

QString MucData::subOwnersText() const
{
    return subOwners.join(QLatin1Char(','));
}

// ---- MucMemberData ----

MucMemberData::MucMemberData(const QString &jid)
{
    memberJid = jid;
}

void MucMemberData::setPhotoName(const QString &name)
{
    const QString defaultHead = QString::fromLatin1(DEFAULT_HEAD_IMAGE);
    // The default image is used as its own path and does not go through localIconPath.
    if (name.isEmpty() || name == defaultHead) {
        photoName = defaultHead;
        photoPath = defaultHead;
        return;
    }
    photoName = name;
    photoPath = localIconPath(name, defaultHead);
}

QString MucMemberData::displayName(bool preferGroupNick) const
{
    if (!mySetName.isEmpty())
        return mySetName;
    if (preferGroupNick && !mucSignature.isEmpty())
        return mucSignature;
    if (!nickName.isEmpty())
        return nickName;
    if (!employeeCode.isEmpty())
        return employeeCode;
    // Reached only when nickName is empty, so the result is an empty text.
    return nickName;
}

QString MucMemberData::displayNamePY(bool preferGroupNick) const
{
    // A source counts only when its spelling is present too; otherwise the next one is tried. With
    // mySetName "X" but no extension2, the result can be namePY.
    if (!mySetName.isEmpty() && !extension2.isEmpty())
        return extension2;
    if (preferGroupNick && !mucSignature.isEmpty() && !mucSignaturePY.isEmpty())
        return mucSignaturePY;
    if (!nickName.isEmpty() && !namePY.isEmpty())
        return namePY;
    if (!employeeCode.isEmpty())
        return employeeCode;
    // Unlike in displayName, nickName may be filled here: it is returned when it has no spelling
    // and there is no employee code.
    return nickName;
}
