/*
 * Turns the JSON of a service number, with its menu tree and customer-service channel, into record
 * objects, deriving icon paths and pinyin names on the way. CServiceNumData::parseJson drives the
 * rest: it builds the menu through appendMenuArray and ServiceMenuItem::fromJson, then hands the
 * channel object to CSChannelData::parseJson. The menu readers throw on values of the wrong kind,
 * while the readers that return bool catch jsoncpp exceptions and answer false. Those fill a
 * scratch record and assign it to *this last, so a failed read leaves no half-updated record.
 */
#include "records/ServiceNumData.h"
#include "records/StyledJson.h"

#include <json/json.h>

#include <memory>
#include <sstream>

#include "common/CommonFun.h"
#include "common/MarkupLimits.h"
#include "records/ContactData.h"
#include "records/MessageBodyJson.h"

const char *const DEFAULT_CUSTOMER_ICON = "Resources/images/CommonCtrls/kvim_customer.png";

namespace {

// Missing and null members read as empty text, 0 or false; a member of the
// wrong kind makes jsoncpp throw, which the public readers catch.
QString serviceNumText(const Json::Value &object, const char *key)
{
    // Numbers and booleans convert too, so an id sent as 12 reads as "12"; an array or object
    // throws.
    return QString::fromStdString(object[key].asString());
}

} // namespace

QString customerIconPath(const QString &name)
{
    return localIconPath(name, QString::fromLatin1(DEFAULT_CUSTOMER_ICON));
}

// ---- CSChannelData ----

bool CSChannelData::parseJson(const Json::Value &channel)
{
    try {
        if (!channel.isObject())
            return false;
        // Starts from an empty record, so a successful read replaces the old workgroups instead of
        // adding to them.
        CSChannelData read;
        read.channelId = serviceNumText(channel, "id");
        read.channelName = serviceNumText(channel, "name");
        read.namePY = CommonFun::toFullPinyin(read.channelName);
        read.welcome = serviceNumText(channel, "welcome");
        read.photoName = serviceNumText(channel, "photoName");
        read.version = channel["version"].asInt64();
        read.allowClose = channel["agentCloseSession"].asBool();
        read.allowOpen = channel["agentOpenSession"].asBool();
        read.isAgentFormExist = channel["agentForm"].asBool();
        read.isEnableRobot = channel["enableRobot"].asBool();
        read.robotNickName = serviceNumText(channel, "robotNickName");
        read.robotIcon = serviceNumText(channel, "robotIcon");
        // Not read from the JSON: a channel read here gets 1, against 0 in a default-built record.
        read.status = 1;
        const Json::Value &groups = channel["workgroupList"];
        // A missing list counts as empty. The kind test is needed because jsoncpp gives a string
        // or number the size 0, which would pass as an empty list.
        if (!groups.isNull() && !groups.isArray())
            return false;
        for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
            const Json::Value &group = groups[i];
            // A stray non-object element is skipped, but a wrong kind inside a workgroup object
            // throws and fails the whole channel.
            if (!group.isObject())
                continue;
            CSWorkGroupData workgroup;
            workgroup.workgroupId = serviceNumText(group, "id");
            workgroup.workgroupName = serviceNumText(group, "name");
            workgroup.welcome = serviceNumText(group, "welcome");
            // Ties the workgroup to its channel, so the channel id has to be read before this
            // loop.
            workgroup.channelId = read.channelId;
            workgroup.status = -2;
            read.workgroupList.append(workgroup);
        }
        *this = read;
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

// ---- AgentData ----

void AgentData::setIconName(const QString &name)
{
    iconName = name;
    iconPath = customerIconPath(name);
}

// ---- ServiceMenuItem ----

ServiceMenuItem ServiceMenuItem::fromJson(const Json::Value &entry)
{
    ServiceMenuItem item;
    item.name = serviceNumText(entry, "name");
    item.leaf = entry["leaf"].asBool();
    // A leaf returns without looking at "child"; a submenu leaves type, value and links at their
    // defaults. A missing "leaf" reads as false, so such an entry is taken as a submenu, possibly
    // without children.
    if (item.leaf) {
        item.type = entry["type"].asInt();
        item.value = serviceNumText(entry, "value");
        item.pcLink = serviceNumText(entry, "pcLink");
        item.moLink = serviceNumText(entry, "moLink");
        return item;
    }
    const Json::Value &children = entry["child"];
    if (!children.isNull() && !children.isArray())
        throw Json::LogicError("child is not an array");
    for (Json::ArrayIndex i = 0; i < children.size(); ++i) {
        // Anything but an object has no name and is dropped like an unnamed entry.
        if (!children[i].isObject())
            continue;
        // The name is tested only after the whole subtree is read, so a wrong kind below an
        // unnamed child still throws.
        ServiceMenuItem child = fromJson(children[i]);
        if (!child.name.isEmpty())
            item.children.append(child);
    }
    return item;
}

// ---- CServiceNumData ----

void CServiceNumData::setIcon(const QString &name)
{
    // Name and path are set together so that they keep matching; parseJson goes through here for
    // the same reason.
    icon = name;
    iconPath = localIconPath(name, QString::fromLatin1(SERVICE_PORTRAIT_IMAGE));
}

// Can throw after some entries were already appended, so callers run it on a copy they can drop.
// The depth test has to come before the loop, because fromJson calls itself for each submenu
// level.
void CServiceNumData::appendMenuArray(const Json::Value &array)
{
    if (!array.isNull() && !array.isArray())
        throw Json::LogicError("menu is not an array");
    // Submenus are read recursively.
    if (!BodyJson::withinDepth(array, MarkupLimits::kMaxDepth))
        throw Json::LogicError("menu nested too deep");
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        if (!array[i].isObject())
            continue;
        ServiceMenuItem item = ServiceMenuItem::fromJson(array[i]);
        if (!item.name.isEmpty())
            menuList.append(item);
    }
}

bool CServiceNumData::setMenuJson(const QString &text)
{
    try {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // Held in a named variable because the reader takes raw pointers into the buffer.
        const QByteArray utf8 = text.toUtf8();
        Json::Value root;
        std::string errors;
        if (!reader->parse(utf8.constData(), utf8.constData() + utf8.size(), &root, &errors))
            return false;
        CServiceNumData read(*this);
        read.appendMenuArray(root);
        read.menuJson = text;
        *this = read;
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

bool CServiceNumData::parseJson(const Json::Value &object)
{
    try {
        if (!object.isObject())
            return false;
        // Fills a copy of the current record, so members not read here, such as serviceFlag,
        // survive.
        CServiceNumData read(*this);
        read.iServiceCode = serviceNumText(object, "iServiceCode");
        read.name = serviceNumText(object, "name");
        read.description = serviceNumText(object, "description");
        read.namePY = CommonFun::toFullPinyin(read.name);
        read.setIcon(serviceNumText(object, "icon"));
        read.subType = object["subType"].asInt();
        read.isSub = object["isSub"].asBool();
        read.isInteractive = object["isInteractive"].asBool();
        read.subject = serviceNumText(object, "subject");
        read.contactWay = serviceNumText(object, "contactWay");
        read.fold = object["fold"].asBool();
        const Json::Value &menu = object["menuList"];
        read.appendMenuArray(menu);
        read.status = object["status"].asInt();
        read.version = serviceNumText(object, "version");
        read.openWatermark = object["openWatermark"].asBool();
        // Only a menu that came with this object is written back.
        if (!menu.isNull() && !read.menuList.isEmpty())
            read.menuJson = StyledJson::write(menu);
        // A missing or null channel keeps the one already held. The channel reader reports failure
        // by its return value, not by throwing, so that answer must be checked to refuse the whole
        // object.
        const Json::Value &channel = object["channel"];
        if (!channel.isNull() && !read.channel.parseJson(channel))
            return false;
        *this = read;
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}
