/*
 * Fills contact records and keeps their dependent members in step: a picture name with its local
 * path, a card with the texts that repeat it, a group with its members. Copies of the shared
 * contact part are rebuilt from the card rather than taken member by member. Group reading works
 * on parsed JSON, turns bad shapes and library exceptions alike into false, and replaces the
 * record only after the last member is read.
 */
#include "records/ContactData.h"

#include <json/json.h>

#include "common/CommonFun.h"
#include "records/AnswerCut.h"

const char *const DEFAULT_HEAD_IMAGE = "Resources/images/FriendDetail/defaultHead.png";
const char *const SERVICE_PORTRAIT_IMAGE = "Resources/images/FriendDetail/ic_portrait_server_90.png";

QString localIconPath(const QString &name, const QString &defaultPicture)
{
    // The default is itself a complete path, so it is returned as given and not resolved as the
    // name of a cached picture.
    if (name.isEmpty() || name == defaultPicture)
        return defaultPicture;
    // A name that is nothing but folders has no file to point at.
    if (CommonFun::plainFileName(name).isEmpty())
        return defaultPicture;
    return CommonFun::getAvatarPath(name);
}

// ---- VcardInfo ----

void VcardInfo::setPhotoName(const QString &name)
{
    const QString defaultHead = QString::fromLatin1(DEFAULT_HEAD_IMAGE);
    if (name.isEmpty() || name == defaultHead) {
        photoName = defaultHead;
        photoPath = defaultHead;
        return;
    }
    photoName = name;
    // The service portrait is a resource of ours, not a cached head image.
    if (name == QLatin1String(SERVICE_PORTRAIT_IMAGE)) {
        photoPath = name;
        return;
    }
    // For a name made of folders only, photoName keeps the given text while photoPath falls back
    // to the default head.
    photoPath = localIconPath(name, defaultHead);
}

void VcardInfo::setWordList(const QString &text)
{
    if (text.isEmpty()) {
        wordList = text;
        return;
    }
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.isEmpty()) {
        wordList = text;
        return;
    }
    // A leading blank makes the first part empty: " ann bob ann" starts from "", grows to " ann"
    // and " ann bob", skips the second "ann", and the final trim removes the blank in front.
    QString result = parts.first();
    for (const QString &part : parts) {
        if (!part.isEmpty() && !result.contains(part))
            result += QLatin1Char(' ') + part;
    }
    wordList = result.trimmed();
}

// ---- ContactBaseData ----

ContactBaseData::ContactBaseData(const ContactBaseData &other)
    : signature(other.card.signature)
    , card(other.card)
    , jid(other.jid)
    , userId(other.card.userId)
    , mySetName(other.mySetName)
    , extension2(other.extension2)
{
}

ContactBaseData &ContactBaseData::operator=(const ContactBaseData &other)
{
    // Self-assignment must change nothing: without this test it would clear spareText and
    // overwrite signature and userId with the card's values. Those two come from the card here as
    // in the copy constructor, so a value set only beside the card does not travel.
    if (this != &other) {
        signature = other.card.signature;
        card = other.card;
        jid = other.jid;
        spareText.clear();
        userId = other.card.userId;
        mySetName = other.mySetName;
        extension2 = other.extension2;
    }
    return *this;
}

QString ContactBaseData::showName() const
{
    if (!mySetName.isEmpty())
        return mySetName;
    if (!card.nickName.isEmpty())
        return card.nickName;
    if (!card.employeeCode.isEmpty())
        return card.employeeCode;
    return jid;
}

// ---- FriendData ----

FriendData::FriendData(const QString &jidText)
{
    jid = jidText;
}

FriendData::FriendData(const ContactBaseData &base)
    : ContactBaseData(base)
{
    // Only this flag differs from the member defaults; the group texts are not part of the base
    // and start empty.
    isMyFriend = true;
    spareFlag1 = false;
    spareFlag2 = false;
    isOutsideFriend = false;
    spareFlag3 = true;
}

// ---- UserInfoData ----

UserInfoData::UserInfoData(const UserInfoData &other)
    : ContactBaseData(other)
{
}

UserInfoData &UserInfoData::operator=(const UserInfoData &other)
{
    ContactBaseData::operator=(other);
    // Clearing both texts gives assignment the same result as copy construction, which leaves them
    // empty.
    userExtra1.clear();
    userExtra2.clear();
    return *this;
}

// ---- PresenceData ----

PresenceData::ePcShowType PresenceData::showTypeFromShow(const QString &show)
{
    if (show == QLatin1String("away"))
        return PC_SHOW_AWAY;
    if (show == QLatin1String("xa"))
        return PC_SHOW_XA;
    if (show == QLatin1String("dnd"))
        return PC_SHOW_DND;
    if (show == QLatin1String("chat"))
        return PC_SHOW_CHAT;
    // Any other text, the empty one included, counts as available; PC_SHOW_NONE is never returned.
    // The comparisons are case-sensitive, so "Away" ends here too.
    return PC_SHOW_AVAILABLE;
}

// ---- CRosterInfoData ----

namespace {

QString contactText(const Json::Value &object, const char *key)
{
    // A missing key reads as null through the const lookup and gives an empty text. An array or
    // object makes asString throw, so callers need a handler for Json::Exception.
    const Json::Value &value = object[key];
    return value.isNull() ? QString() : QString::fromStdString(value.asString());
}

} // namespace

bool CRosterInfoData::readJson(const Json::Value &group, AnswerCut *cut, qint64 *itemsLeft)
{
    try {
        if (!group.isObject())
            return false;
        // Friend groups and roster groups differ only in two key names.
        const bool friendGroup = group.isMember("friendItems") || group.isMember("friendCount");
        CRosterInfoData read;
        read.groupId = contactText(group, "groupId");
        read.groupName = contactText(group, "groupName");
        const Json::Value &count = group[friendGroup ? "friendCount" : "itemCount"];
        // This is the count the server states; it is not compared with the members read. A number
        // outside the int range throws and fails the whole group.
        read.itemCount = count.isNull() ? 0 : count.asInt();
        const Json::Value &members = group[friendGroup ? "friendItems" : "rosterItems"];
        if (!members.isNull() && !members.isArray())
            return false;
        // The budget applies only when both pointers are given; otherwise each member is read.
        // With 5 left and 8 members, 5 are read and the next group finds 0 left. A null member
        // list has size 0 and skips the loop.
        const Json::ArrayIndex kept = cut && itemsLeft ? cut->take(members, itemsLeft) : members.size();
        for (Json::ArrayIndex i = 0; i < kept; ++i) {
            const Json::Value &member = members[i];
            if (!member.isObject())
                return false;
            RosterItemData item;
            item.nickName = contactText(member, "nickName");
            item.userId = contactText(member, "userId");
            read.items.append(item);
        }
        *this = read;
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}
