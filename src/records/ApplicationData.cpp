/*
 * Turns workbench replies in JSON into trees of nodes and flattens those trees again for lookups.
 * Each public parser goes through readInto, which runs a recursive reader on a copy of the node
 * and keeps the copy only if no value failed to convert. readAppCenter picks a node's form from
 * "type", readAppGroup from "groupType" and "appCode". One node budget runs through the whole
 * recursion. Remind marks are worked out from knownApps, so that map has to be filled before a
 * parser is called, and the readers hand it down to children where they need it.
 */
#include "records/ApplicationData.h"

#include "common/MarkupLimits.h"

#include <json/json.h>

#include <limits>

#include "common/CommonFun.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ContactData.h"
#include "records/MessageBodyJson.h"
#include "records/StyledJson.h"

const char *const DEFAULT_APP_ICON = "Resources/images/FriendDetail/ic_portrait_public.png";

namespace {

using StyledJson::text;

// An absent or null member reads as false, while a kind that jsoncpp cannot convert, such as a
// text, throws and so ends the whole reading in readInto.
bool flag(const Json::Value &object, const char *key)
{
    return object[key].asBool();
}

// Absent or null gives 0, which readAppGroup relies on when it tells a missing "groupType" from
// -1.
int number(const Json::Value &object, const char *key)
{
    return object[key].asInt();
}

bool isPopular(int mode) { return mode == CApplicationDataNew::PopularMode; }
bool isCommonList(int mode)
{
    return mode == CApplicationDataNew::CommonMode || mode == CApplicationDataNew::AddedGroupMode;
}
// Modes in which a category collects the remind marks of its children; CenterMode leaves the
// category's marks alone.
bool marksReminds(int mode) { return isPopular(mode) || isCommonList(mode); }

// A member that must hold one object: null gives nothing, another kind is a
// value the reader cannot use.
bool singleObject(const Json::Value &value)
{
    if (value.isNull())
        return false;
    // The exception is caught in readInto, so one member of the wrong kind rejects the whole reply
    // and not just this child.
    if (!value.isObject())
        throw Json::LogicError("not an object");
    return true;
}

qint16 clampedCount(Json::LargestInt value)
{
    // The bounds are applied before the narrowing cast: 40000 becomes 32767, where a bare cast
    // would wrap to -25536.
    return qint16(qBound<Json::LargestInt>(std::numeric_limits<qint16>::min(), value,
                                           std::numeric_limits<qint16>::max()));
}

// Runs a reader as a transaction: the node and the caller's budget change together on success and
// stay as they were on failure. As the work starts from a copy of the node, knownApps is available
// to the reader, and new children are appended to those the node already has.
template <typename Read>
bool readInto(CApplicationDataNew &node, const Json::Value &object, qint64 *nodesLeft, const char *reader,
              Read read)
{
    qint64 ownBudget = OutsideBounds::kWorkbenchNodes;
    // Without a shared budget the reading gets a full one of its own, whose remainder is dropped
    // at the end.
    qint64 *budget = nodesLeft ? nodesLeft : &ownBudget;
    AnswerCut cut(reader);
    // The readers recurse once per level of the reply.
    if (!object.isObject() || !BodyJson::withinDepth(object, MarkupLimits::kMaxDepth))
        return false;
    try {
        CApplicationDataNew filled = node;
        // The reader counts down this local copy, so a reading that throws halfway costs the
        // caller nothing.
        qint64 left = *budget;
        read(filled, cut, &left);
        *budget = left;
        node = std::move(filled);
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

} // namespace

void CApplicationDataNew::setIcon(const QString &name)
{
    icon = name;
    // Recomputed on every change of the icon so that the two fields agree; code that wants another
    // iconPath must set it after this call.
    iconPath = localIconPath(name, QString::fromLatin1(DEFAULT_APP_ICON));
}

// Each entry is a full copy that still holds its own children, so a deep node is copied once for
// itself and again inside each listed ancestor.
QList<CApplicationDataNew> CApplicationDataNew::allDescendants() const
{
    QList<CApplicationDataNew> nodes;
    for (const CApplicationDataNew &child : children) {
        nodes.append(child);
        nodes.append(child.allDescendants());
    }
    return nodes;
}

// Same order as allDescendants, but without copying whole nodes.
QStringList CApplicationDataNew::allDescendantCodes() const
{
    QStringList codes;
    for (const CApplicationDataNew &child : children) {
        codes.append(child.appCode);
        codes.append(child.allDescendantCodes());
    }
    return codes;
}

QMultiMap<QString, CApplicationDataNew> CApplicationDataNew::descendantMap() const
{
    QMultiMap<QString, CApplicationDataNew> map;
    for (const CApplicationDataNew &child : children) {
        // replace overwrites the newest value under the code, while the insert below adds a
        // further one. With two children of code A, the second takes the place of the first, yet
        // what was below the first stays in the map.
        map.replace(child.appCode, child);
        const QMultiMap<QString, CApplicationDataNew> below = child.descendantMap();
        for (auto it = below.cbegin(); it != below.cend(); ++it)
            map.insert(it.key(), it.value());
    }
    return map;
}

bool CApplicationDataNew::codeLessThan(const QString &left, const QString &right)
{
    // Compares UTF-16 code units without regard to locale, so "B" comes before "a".
    return QString::compare(left, right, Qt::CaseSensitive) < 0;
}

// ---- application centre ----

bool CApplicationDataNew::parseAppCenterJson(int level, const QString &parentId,
                                             const Json::Value &object, int mode, qint64 *nodesLeft)
{
    return readInto(*this, object, nodesLeft, "CApplicationDataNew::parseAppCenterJson",
                    [&](CApplicationDataNew &node, AnswerCut &cut, qint64 *left) {
                        // The reader has to run on the copy it is given, not on this object, or a
                        // failed reading would leave half-filled fields behind.
                        node.readAppCenter(level, parentId, object, mode, cut, left);
                    });
}

// Keeps a separate parent field for the popular, the common and the other trees, so that a link in
// one does not overwrite a link in another. appCode must be set before the call, since an empty
// linkId falls back to it.
void CApplicationDataNew::linkToParent(const QString &linkId, int mode)
{
    // A top-level node links to itself.
    const QString link = linkId.isEmpty() ? appCode : linkId;
    if (isPopular(mode))
        popularParentId = link;
    else if (isCommonList(mode))
        commonParentId = link;
    else
        parentId = link;
}

// Uses appCode, remind and version, so all three must have been read first. An application that
// does not ask for reminders never shows one, whatever knownApps says.
void CApplicationDataNew::updateRemindFromKnown()
{
    if (!remind) {
        hasRemind = false;
        return;
    }
    const auto known = knownApps.constFind(appCode);
    // An application not in knownApps keeps the mark it had, which is false for a freshly built
    // child.
    if (known == knownApps.cend())
        return;
    // A known entry without a version gives no mark, a mark already pending stays pending, and
    // only then do the two versions decide.
    if (known->version.isEmpty())
        hasRemind = false;
    else if (known->hasRemind)
        hasRemind = true;
    else
        hasRemind = CommonFun::compareVersion(known->version, version);
}

// Fills this node and recurses for its children. The recursion depth is bounded by the check in
// readInto, the number of nodes by nodesLeft.
void CApplicationDataNew::readAppCenter(int level, const QString &linkId,
                                        const Json::Value &object, int mode, AnswerCut &cut,
                                        qint64 *nodesLeft)
{
    // Recommendations are flat: no type, level, parent link or children are read, and nodeKind
    // keeps its earlier value, 2 by default.
    if (mode == RecommendMode) {
        appCode = text(object, "appCode");
        pcUrl = text(object, "pcUrl");
        name = text(object, "name");
        setIcon(text(object, "icon"));
        defaultNavigator = flag(object, "defaultNavigator");
        return;
    }

    name = text(object, "name");
    setIcon(text(object, "icon"));
    const QString type = text(object, "type");
    pclevel = level;
    defaultNavigator = flag(object, "defaultNavigator");
    frequentlyUsed = isPopular(mode);

    if (type == QLatin1String("1")) {   // category
        nodeKind = 1;
        // The category's id serves as its code and is passed on as the link of its children, so it
        // must be read before linkToParent and the recursion.
        appCode = text(object, "id");
        if (mode == CenterMode)
            isAdded = flag(object, "isAdded");
        linkToParent(linkId, mode);
        // Cleared before the children are read, because each of them may raise the mark again.
        if (marksReminds(mode)) {
            remind = true;
            hasRemind = false;
        }
        if (mode == AddedGroupMode) {
            const Json::Value &single = object["child"];
            // takeOne charges the child to the shared budget; when it refuses, the category is
            // kept without a child.
            if (singleObject(single) && cut.takeOne(nodesLeft)) {
                CApplicationDataNew child;
                child.readAppCenter(level + 1, appCode, single, mode, cut, nodesLeft);
                if (child.hasRemind)
                    hasRemind = true;
                children.append(child);
            }
            return;
        }
        const Json::Value &list = BodyJson::arrayMember(object, "child");
        // Only the first kept elements are built, so an index below still equals the position in
        // the reply.
        const Json::ArrayIndex kept = cut.take(list, nodesLeft);
        for (Json::ArrayIndex i = 0; i < kept; ++i) {
            CApplicationDataNew child;
            // Has to come before the child is read, because the remind lookup happens during that
            // reading.
            child.knownApps = knownApps;
            child.readAppCenter(level + 1, appCode, list[i], mode, cut, nodesLeft);
            if (mode == CommonMode)
                child.commonIndex = int(i);
            else if (mode == PopularMode)
                child.popularIndex = int(i);
            else
                child.centerIndex = int(i);
            // The child's reading is complete here, with its own subtree, so a mark set on a
            // deeper category climbs one level at each return.
            if (marksReminds(mode) && child.hasRemind)
                hasRemind = true;
            children.append(child);
        }
        return;
    }

    // A folder gets no code and no parent link of its own; its name is repeated in its children
    // instead.
    if (type == QLatin1String("2")) {   // folder
        nodeKind = 0;
        folderName = name;
        if (mode == CenterMode)
            isAdded = flag(object, "isAdded");
        if (mode == AddedGroupMode) {
            const Json::Value &single = object["content"];
            if (singleObject(single) && cut.takeOne(nodesLeft)) {
                CApplicationDataNew child;
                // The empty link makes an application in the folder link to itself: code "A1" gets
                // "A1" as its parent.
                child.readAppCenter(level + 1, QString(), single, mode, cut, nodesLeft);
                if (child.hasRemind)
                    hasRemind = true;
                children.append(child);
            }
            return;
        }
        const Json::Value &list = BodyJson::arrayMember(object, "content");
        const Json::ArrayIndex kept = cut.take(list, nodesLeft);
        for (Json::ArrayIndex i = 0; i < kept; ++i) {
            const Json::Value &element = list[i];
            CApplicationDataNew child;
            // In CenterMode the elements are complete nodes and go through the recursion. In the
            // other list modes they are short entries, filled here and completed from knownApps.
            if (mode == CenterMode) {
                child.knownApps = knownApps;
                child.readAppCenter(level + 1, QString(), element, mode, cut, nodesLeft);
                child.centerIndex = int(i);
            } else {
                child.nodeKind = 2;
                child.appCode = text(element, "appCode");
                child.name = text(element, "name");
                child.setIcon(text(element, "icon"));
                child.pcUrl = text(element, "pcUrl");
                child.defaultNavigator = flag(element, "defaultNavigator");
                // Links to the parent of the folder, as the folder has no code to link to.
                child.linkToParent(linkId, mode);
                child.frequentlyUsed = isPopular(mode);
                const auto known = knownApps.constFind(child.appCode);
                // The known entry wins over the reply for the fields copied here, including the
                // finished remind mark, so no version is compared. defaultNavigator still comes
                // from the reply, and an unknown application keeps pclevel at -1.
                if (known != knownApps.cend()) {
                    child.name = known->name;
                    child.setIcon(known->icon);
                    child.pclevel = known->pclevel;
                    // Must follow setIcon, which would overwrite the known path with a derived
                    // one.
                    child.iconPath = known->iconPath;
                    child.description = known->description;
                    child.pcUrl = known->pcUrl;
                    child.remind = known->remind;
                    child.version = known->version;
                    child.hasRemind = known->hasRemind;
                    child.isAdded = known->isAdded;
                }
            }
            child.inFolder = true;
            child.folderName = folderName;
            child.folderIndex = int(i);
            children.append(child);
        }
        return;
    }

    // application
    nodeKind = 2;
    appCode = text(object, "appCode");
    linkToParent(linkId, mode);
    description = text(object, "description");
    pcUrl = text(object, "pcUrl");
    // Anything in the popular list counts as frequently used, even when the reply says nothing
    // about it.
    frequentlyUsed = isPopular(mode) || flag(object, "frequentlyUsed");
    remind = flag(object, "remind");
    version = text(object, "version");
    // Placed after remind and version are read, since both decide the result.
    updateRemindFromKnown();
    if (mode == CenterMode)
        isAdded = flag(object, "isAdded");
}

// ---- application groups ----

bool CApplicationDataNew::parseAppGroupJson(const QString &sortPrefix, const Json::Value &object,
                                            int mode, qint64 *nodesLeft)
{
    return readInto(*this, object, nodesLeft, "CApplicationDataNew::parseAppGroupJson",
                    [&](CApplicationDataNew &node, AnswerCut &cut, qint64 *left) {
                        node.readAppGroup(GroupReader::Plain, 0, sortPrefix, object, mode, cut, left);
                    });
}

bool CApplicationDataNew::parseAppGroupLevelJson(const QString &sortPrefix,
                                                 const Json::Value &object, int mode, qint64 *nodesLeft)
{
    return readInto(*this, object, nodesLeft, "CApplicationDataNew::parseAppGroupLevelJson",
                    [&](CApplicationDataNew &node, AnswerCut &cut, qint64 *left) {
                        node.readAppGroup(GroupReader::Level, 0, sortPrefix, object, mode, cut, left);
                    });
}

bool CApplicationDataNew::parseAppGroupDepthJson(int depth, const QString &sortPrefix,
                                                 const Json::Value &object, int mode, qint64 *nodesLeft)
{
    return readInto(*this, object, nodesLeft, "CApplicationDataNew::parseAppGroupDepthJson",
                    [&](CApplicationDataNew &node, AnswerCut &cut, qint64 *left) {
                        node.readAppGroup(GroupReader::Depth, depth, sortPrefix, object, mode, cut, left);
                    });
}

// Shared by the three group parsers, with reader selecting their differences. A child's key starts
// with the full key of its group, so sorting by sortKey puts a group ahead of its children.
void CApplicationDataNew::readAppGroup(GroupReader reader, int depth, const QString &sortPrefix,
                                       const Json::Value &object, int mode, AnswerCut &cut,
                                       qint64 *nodesLeft)
{
    const QString groupId = text(object, "groupId");
    appCode = text(object, "appCode");
    name = text(object, "name");
    defaultNavigator = flag(object, "defaultNavigator");
    global = flag(object, "global");
    // Global entries sort before the others under the same parent: with prefix "P" a global one
    // starts with "P1", another with "P2".
    const QString prefix = sortPrefix + (global ? QLatin1Char('1') : QLatin1Char('2'));

    const int groupType = number(object, "groupType");
    // A missing "groupType" reads as 0. An object with only a "groupId" is therefore a group for
    // Plain, but an application for Level and Depth, which test for the member itself.
    const bool isApplication =
        reader == GroupReader::Plain
            ? groupType == -1 || !appCode.isEmpty()
            : !object.isMember("groupType") || groupType == -1 || !appCode.isEmpty();

    if (isApplication) {
        description = text(object, "description");
        setIcon(text(object, "icon"));
        pcUrl = text(object, "pcUrl");
        remindVersion = number(object, "remindVersion");
        if (reader != GroupReader::Depth)
            menuName = text(object, "menuName");
        subject = text(object, "subject");
        contactWay = text(object, "contactWay");
        isAdd = flag(object, "isAdd");
        // Only an application absent from knownApps can get a new mark here, and only with a
        // remindVersion above 0; for a known one both marks stay as they are.
        if (mode == RemindMode && !knownApps.contains(appCode)) {
            hasRemind = remindVersion > 0;
            hasNewRemind = hasRemind;
        }
        subType = number(object, "subType");
        sortKey = prefix + CommonFun::padNumber(number(object, "pcSort"));
        nodeKind = 2;
        bindService = text(object, "bindService") == QLatin1String("true");
        return;
    }

    setIcon(text(object, "icon"));
    // appCode is empty whenever this point is reached, so the group id can take its place without
    // losing a code.
    appCode = groupId;
    sortKey = prefix + CommonFun::padNumber(number(object, "pcSort"));
    pclevel = reader == GroupReader::Depth ? depth : number(object, "pclevel");
    nodeKind = 1;
    showName = flag(object, "showName");
    immutable = flag(object, "immutable");
    isAdd = flag(object, "isAdd");
    const Json::Value &list = BodyJson::arrayMember(object, "child");
    // A count given in the reply takes precedence. Otherwise the full list size is used, even if
    // the budget lets fewer children be built. Level leaves count untouched.
    if (reader != GroupReader::Level) {
        count = object.isMember("count") ? clampedCount(object["count"].asLargestInt())
                                         : clampedCount(Json::LargestInt(list.size()));
    }
    int childDepth = depth;
    const Json::ArrayIndex kept = cut.take(list, nodesLeft);
    for (Json::ArrayIndex i = 0; i < kept; ++i) {
        CApplicationDataNew child;
        child.knownApps = knownApps;
        // Raised before each child: the first gets depth + 1, the second depth + 2, ...
        ++childDepth;
        child.readAppGroup(reader, childDepth, sortKey, list[i], mode, cut, nodesLeft);
        // Set by the parent because readAppGroup itself does not fill parentId.
        child.parentId = groupId;
        if (mode != RemindMode) {
            hasRemind = false;
        } else if (child.hasNewRemind || hasNewRemind) {
            // Once one child brings a new mark it sticks to the group, and later siblings can no
            // longer clear it.
            hasNewRemind = true;
            hasRemind = child.hasRemind || hasRemind;
        } else {
            const auto known = knownApps.constFind(appCode);
            if (known != knownApps.cend() && child.hasRemind)
                hasRemind = known->hasRemind;
        }
        children.append(child);
    }
}
