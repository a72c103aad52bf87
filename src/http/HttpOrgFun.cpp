/*
 * Sends four directory calls (text search, locating an entry in the tree, listing one
 * organisation, presence of several users) as form posts and turns their JSON answers into records
 * delivered by signal. Each public method stores the arguments its signals will echo, then send()
 * sets the request type that steers repeats, error codes, answer reading and failure reporting.
 * readAnswer hands an answer with code 0 to one read method, which builds its records with the
 * helpers of the unnamed namespace and emits once at its end. The lists are read through an
 * AnswerCut, bounded by the count asked for or by a fixed limit, so an oversized answer cannot
 * grow the result without end. The stored arguments belong to one call, so a second call must not
 * start while the first is running.
 */
#include "http/HttpOrgFun.h"

#include "common/CChCharacterToPP.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/ClientErrorCodes.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

// Sends of one call in all before its failure is reported.
const int ORG_ATTEMPTS = 3;
// Deeper organisation trees are cut off: the walk recurses once per level.
const int MAX_TREE_DEPTH = 64;

// These pairs label m_errorRecord. The constructor starts with the organisation pair and send()
// sets the pair anew for each call, so a text search is filed under its own module.
const QString MODULE_SEARCH = QStringLiteral("search");
const QString ACTIVITY_SEARCH = QStringLiteral("Searchforacontactororganization");
const QString MODULE_ORG = QStringLiteral("org");
const QString ACTIVITY_ORG = QStringLiteral("Organizationtree");

// Rows are request type, service code, client code. The type is part of the key because one
// service code maps differently per call: 10006 gives pellow-org-20001 for a listing and
// pellow-org-20005 for a location. Presence batches have no row.
const ClientErrorCode ORG_REFUSAL_ERRORS[] = {
    {HttpOrgFun::REQUEST_FUZZY_SEARCH, -1215, "pellow-search-20001"},
    {HttpOrgFun::REQUEST_FUZZY_SEARCH, -1216, "pellow-search-20002"},
    {HttpOrgFun::REQUEST_FUZZY_SEARCH, -1217, "pellow-search-20003"},
    {HttpOrgFun::REQUEST_SEARCH_ORG, 10006, "pellow-org-20001"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 10001, "pellow-org-20003"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 10002, "pellow-org-20004"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 10006, "pellow-org-20005"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 10007, "pellow-org-20006"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 20001, "pellow-org-20007"},
    {HttpOrgFun::REQUEST_LOCATE_ORG, 20002, "pellow-org-20008"},
};

// Shared by isRepeatable and reportFailure, so that a status which is not asked again is also the
// one reported as signal_noLocate. A status added here changes both.
bool isNoLocateStatus(int status)
{
    return status == 204 || status == 401 || status == 403;
}

QString fullPinyin(const QString& text, bool firstCharOnly = false)
{
    return CChCharacterToPP::instance()->toFullPinyin(text, firstCharOnly);
}

// An unknown platform keeps the current value: "android" followed by an empty platform stays 1,
// while an unknown one on its own stays at the initial 0.
int platformOf(const QString& platform, int current)
{
    if (platform == QLatin1String("android"))
        return 1;
    if (platform == QLatin1String("ios"))
        return 2;
    return current;
}

bool isMobileResource(const QString& resource)
{
    return resource == QLatin1String("mobile") || resource == QLatin1String("virtual");
}

// Presence of one user from its entries, later entries overriding earlier ones. The
// search and the batch read "available"/"platform"/"resource" exactly; the tree reads
// "av"/"pt"/"rsc" in lower case and counts the web client as a PC.
enum class PresenceRule { Search, Tree, Batch };

// Fills two independent results. A mobile entry touches only mobilePlatform, any other entry only
// pcShowType, and both are 0 when entries is no array. For a search, an available PC entry
// followed by an available android one leaves the PC's show type and platform 1; an unavailable
// entry after them sets pcShowType back to 0 and keeps platform 1.
void readPresence(const Json::Value& entries, PresenceRule rule, AnswerCut& cut, int* pcShowType,
                  int* mobilePlatform)
{
    *pcShowType = 0;
    *mobilePlatform = 0;
    if (!entries.isArray())
        return;
    const bool tree = rule == PresenceRule::Tree;
    for (const Json::Value& entry : cut.first(entries, OutsideBounds::kPresenceEntries)) {
        if (!entry.isObject())
            continue;
        const bool available = tree ? ServiceJson::toBool(entry, "av")
                                    : ServiceJson::text(entry, "available") == QLatin1String("true");
        if (!available) {
            // The batch passes over unavailable entries, so there an earlier PC state survives
            // them. In a search or a tree an unavailable entry of whatever resource clears it, and
            // a later available entry can set it again.
            if (rule != PresenceRule::Batch)
                *pcShowType = 0;
            continue;
        }
        QString resource = ServiceJson::text(entry, tree ? "rsc" : "resource");
        QString show = ServiceJson::text(entry, "show");
        QString platform = ServiceJson::text(entry, tree ? "pt" : "platform");
        if (tree) {
            resource = resource.toLower();
            show = show.toLower();
            platform = platform.toLower();
        } else if (resource == QLatin1String("web")) {
            // Reached by the search and the batch, never by the tree. The availability test comes
            // earlier, so an unavailable web entry still clears the PC state of a search.
            continue;
        }
        if (isMobileResource(resource))
            *mobilePlatform = platformOf(platform, *mobilePlatform);
        else
            *pcShowType = PresenceData::showTypeFromShow(show);
    }
}

OrgElement treeOrganisation(const Json::Value& org)
{
    OrgElement element;
    element.id = ServiceJson::text(org, "orgId");
    element.name = ServiceJson::text(org, "orgName");
    element.parentId = ServiceJson::text(org, "parentId");
    element.spelling = ServiceJson::text(org, "spelling");
    // The service's own spelling wins; pinyin is made locally only for an element that has a name
    // but no spelling.
    if (element.spelling.isEmpty() && !element.name.isEmpty())
        element.spelling = fullPinyin(element.name);
    return element;
}

// Employees share OrgElement with organisations: isEmployee tells them apart, and parentId takes
// the employee's orgId, so both kinds hang in the tree by the same field.
OrgElement treeEmployee(const Json::Value& emp, AnswerCut& cut)
{
    OrgElement element;
    element.isEmployee = true;
    element.id = ServiceJson::text(emp, "userId");
    element.name = ServiceJson::text(emp, "nickName");
    element.spelling = ServiceJson::text(emp, "empChSpell");
    if (element.spelling.isEmpty() && !element.name.isEmpty())
        element.spelling = fullPinyin(element.name);
    element.parentId = ServiceJson::text(emp, "orgId");
    element.email = ServiceJson::text(emp, "email");
    element.photoName = ServiceJson::text(emp, "photoName");
    element.employeeCode = ServiceJson::text(emp, "employeeCode");
    element.duty = ServiceJson::text(emp, "duty");
    readPresence(ServiceJson::member(emp, "presence"), PresenceRule::Tree, cut, &element.pcShowType,
                 &element.mobilePlatform);
    return element;
}

// A node's organisations, each followed by its subtree when descending (pre-order), then
// the node's own employees. The walk reads at most *nodesLeft elements in all.
void walkTree(const Json::Value& node, int depth, bool descend, AnswerCut& cut, qint64* nodesLeft,
              OrgElementList* list)
{
    // A node at depth 64 is still read; one at 65 is dropped with everything below it. A children
    // value that is no object ends the branch in the same way.
    if (depth > MAX_TREE_DEPTH || !node.isObject())
        return;
    const Json::Value& orgs = ServiceJson::array(node, "org");
    // The budget is shared by pointer through the whole recursion, and a sibling list is charged
    // to it before the loop descends. With 10 left and 4 organisations here, 6 remain for the
    // first subtree. Entries that are no objects use up budget too, although they add nothing to
    // the list.
    const Json::ArrayIndex orgsKept = cut.take(orgs, nodesLeft);
    for (Json::ArrayIndex i = 0; i < orgsKept; ++i) {
        const Json::Value& org = orgs[i];
        if (!org.isObject())
            continue;
        list->append(treeOrganisation(org));
        const Json::Value& children = ServiceJson::member(org, "children");
        // Without descend the children are ignored, so a listing yields one level only.
        if (descend && !children.isNull())
            walkTree(children, depth + 1, descend, cut, nodesLeft, list);
    }
    const Json::Value& emps = ServiceJson::array(node, "emp");
    // Employees come after the organisations and their subtrees, so they get only what those have
    // left of the budget.
    const Json::ArrayIndex empsKept = cut.take(emps, nodesLeft);
    for (Json::ArrayIndex i = 0; i < empsKept; ++i) {
        if (emps[i].isObject())
            list->append(treeEmployee(emps[i], cut));
    }
}

// Fills gaps from the employee code. With employeeCode "E7" and neither userId nor nickName, the
// fields userId, account and nickName all become "E7", while rawUserId stays empty and so still
// shows that the service sent no id.
OrgSearchUser searchUser(const Json::Value& user, AnswerCut& cut)
{
    OrgSearchUser found;
    found.companyCode = ServiceJson::text(user, "companyCode");
    found.employeeCode = ServiceJson::text(user, "employeeCode");
    found.account = found.employeeCode;
    found.rawUserId = ServiceJson::text(user, "userId");
    found.userId = found.rawUserId.isEmpty() ? found.employeeCode : found.rawUserId;
    found.photoName = ServiceJson::text(user, "photoName");
    found.setPhotoName(found.photoName);
    found.nickName = ServiceJson::text(user, "nickName");
    if (found.nickName.isEmpty())
        found.nickName = found.account;
    found.spelling = ServiceJson::text(user, "spelling");
    found.duty = ServiceJson::text(user, "duty");
    // A colleague shows the department, anyone else the company.
    found.orgName = ServiceJson::text(user, found.companyCode == CommonFun::getCompanyCode() ? "orgName"
                                                                                              : "companyName");
    found.mobile = ServiceJson::text(user, "mobile");
    found.otherPhone = ServiceJson::text(user, "otherPhone");
    found.email = ServiceJson::text(user, "email");
    found.orgId = ServiceJson::text(user, "orgId");
    found.leaderId = ServiceJson::text(user, "leaderId");
    found.leaderName = ServiceJson::text(user, "leaderName");
    found.labelObjectId = ServiceJson::text(user, "labelObjectId");
    found.fromSearch = true;
    readPresence(ServiceJson::member(user, "presenceList"), PresenceRule::Search, cut, &found.pcShowType,
                 &found.mobilePlatform);
    return found;
}

// The group head image lives in the user's folder under the name the server gives.
QString designHeadImagePath(const QString& name)
{
    // The name comes from the server, so the path is built by safeChildPath instead of plain
    // joining. Without a name, a user cache or a data folder the result is empty, and searchRoom
    // then leaves the head image unset.
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (name.isEmpty() || !user || user->m_strUserDataDir.isEmpty())
        return QString();
    return CommonFun::safeChildPath(user->m_strUserDataDir + QStringLiteral("/designHeadImage"), name);
}

MucData searchRoom(const Json::Value& room, AnswerCut& cut)
{
    MucData muc;
    muc.roomJid = ServiceJson::text(room, "roomId");
    muc.roomName = ServiceJson::text(room, "subject");
    // The pinyin is always made locally here, since no spelling is read from a room.
    muc.namePY = fullPinyin(muc.roomName);
    muc.createTime = ServiceJson::text(room, "createDate");
    muc.ownerJid = ServiceJson::text(room, "owner");
    // The creator, the room's state and the notice id ride in the carried fields.
    muc.groupExtra1 = ServiceJson::text(room, "creator");
    muc.memberCount = QString::number(ServiceJson::toInt(room, "userCount"));
    muc.maxUsers = ServiceJson::toInt(room, "maxUsers");
    muc.groupExtra2 = ServiceJson::text(room, "noticeId");
    muc.isChatDisable = ServiceJson::toBool(room, "chatDisable");
    muc.subOwners = cut.texts(room, "subOwner", OutsideBounds::kGroupSubOwners);
    muc.roomnumber = ServiceJson::text(room, "roomNo");
    muc.isnumsearchable = ServiceJson::toBool(room, "roomNoEnable");
    const QString headImage = designHeadImagePath(ServiceJson::text(room, "img"));
    if (!headImage.isEmpty())
        muc.setHeadImage(headImage);
    muc.isOpenBarCode = ServiceJson::toBool(room, "qrEnable");
    muc.isOpenJoinValidate = ServiceJson::toBool(room, "validate");
    muc.isAutoRelease = ServiceJson::toBool(room, "autoDismissed");
    muc.isOpenWaterMark = ServiceJson::toBool(room, "openWatermark");
    muc.isInnerMuc = ServiceJson::toBool(room, "isInnerGroup");
    muc.companyCode = ServiceJson::text(room, "companyCode");
    muc.isOwnerAtAll = ServiceJson::toBool(room, "atAllDisable");
    // True only when the room is neither autoDismissed nor dismissed. The first of these also
    // feeds isAutoRelease, so the two fields are never true together.
    muc.groupFlag1 = !(ServiceJson::toBool(room, "autoDismissed") || ServiceJson::toBool(room, "dismissed"));
    const int roomType = ServiceJson::toInt(room, "roomType");
    // Only types 1 and 2 are passed on; 3, for example, becomes 0.
    muc.largeRoomType = roomType == 1 || roomType == 2 ? roomType : 0;
    muc.groupFlag4 = ServiceJson::toBool(room, "isMember");
    muc.groupFlag2 = ServiceJson::toBool(room, "openGroupCard");
    return muc;
}

void logOrgLine(int level, const QString& text)
{
    CLogManger::instance()->writeLog(level, QStringLiteral("HttpOrgFun"), text);
}

} // namespace

HttpOrgFun::HttpOrgFun(QObject* parent)
    : CHttpRequest(MODULE_ORG, ACTIVITY_ORG, parent)
{
}

void HttpOrgFun::fuzzySearchOrg(const QString& strSearchText, const int& containOrg, const int& pageNo,
                                const int& pageSize)
{
    m_strSearchText = strSearchText;
    // Caps users and organisations separately when the answer is read: a page size of 20 lets up
    // to 20 of each through.
    m_nAsked = pageSize;
    FormFields body;
    body.addQueryItem(QStringLiteral("searchText"), strSearchText);
    // Any value other than 1 sends "false".
    body.addQueryItem(QStringLiteral("containOrg"), containOrg == 1 ? QStringLiteral("true") : QStringLiteral("false"));
    body.addQueryItem(QStringLiteral("pageNo"), QString::number(pageNo));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    send(REQUEST_FUZZY_SEARCH, CUrlConfig::userSearchUrl(), body, MODULE_SEARCH, ACTIVITY_SEARCH);
}

void HttpOrgFun::locateOrg(const QString& strFrdJid, bool bLocateOrg)
{
    logOrgLine(2, QStringLiteral("enter HttpOrgFun::locateOrg-strFrdJid:") + strFrdJid);
    m_bLocateOrg = bLocateOrg;
    m_strFrdJid = strFrdJid;
    FormFields body;
    body.addQueryItem(QStringLiteral("empId"), strFrdJid);
    // The flag changes only the type field; strFrdJid goes out as empId either way and comes back
    // unchanged in the success and failure signals.
    body.addQueryItem(QStringLiteral("type"), bLocateOrg ? QStringLiteral("ORG") : QStringLiteral("EMP"));
    addRawHeader("User-Agent", "PcClient");
    send(REQUEST_LOCATE_ORG, CUrlConfig::orgGetPCLocationUrl(), body, MODULE_ORG, ACTIVITY_ORG);
    logOrgLine(2, QStringLiteral("exit HttpOrgFun::locateOrg-strFrdJid:") + strFrdJid);
}

void HttpOrgFun::searchOrg(const QString& orgId, const QString& strCompanyCode)
{
    // The company code is not sent. It is kept to be echoed with the found elements, while the
    // organisation id is kept for the failure signal.
    m_strCompanyCode = strCompanyCode;
    m_strSearchOrgElementId = orgId;
    FormFields body;
    body.addQueryItem(QStringLiteral("orgId"), orgId);
    addRawHeader("User-Agent", "PcClient");
    send(REQUEST_SEARCH_ORG, CUrlConfig::getOrgAndEmpUrl(), body, MODULE_ORG, ACTIVITY_ORG);
}

void HttpOrgFun::batchGetFriendsPresence(QStringList userIds)
{
    // Empty ids go first, so that the joined field has no gaps and m_nAsked counts only ids really
    // sent: "a", "", "b" becomes "a,b" with a count of 2. That count later bounds the entries read
    // from the answer.
    userIds.removeAll(QString());
    m_nAsked = userIds.size();
    FormFields body;
    body.addQueryItem(QStringLiteral("userIds"), userIds.join(QLatin1Char(',')));
    addRawHeader("User-Agent", "PcClient");
    send(REQUEST_BATCH_PRESENCE, CUrlConfig::batchGetPresencesUrl(), body, MODULE_ORG, ACTIVITY_ORG);
}

void HttpOrgFun::send(RequestType type, const QString& url, const FormFields& body, const QString& module,
                      const QString& activityName)
{
    // Set before postForm, because isRepeatable, businessErrorCode, readAnswer and reportFailure
    // all decide by it.
    m_nRequestType = type;
    m_errorRecord.module = module;
    m_errorRecord.activityName = activityName;
    // A presence batch is sent once and its failure reported at once; the other calls get up to
    // three sends.
    setMaxAttempts(type == REQUEST_BATCH_PRESENCE ? 1 : ORG_ATTEMPTS);
    postForm(QUrl(url), body);
}

bool HttpOrgFun::isRepeatable(int status) const
{
    // The same call would meet the same refusal at these statuses, so they end it at once. A 204
    // ends a location but not a listing. The default also covers the batch, whose limit of one
    // send already rules out a repeat.
    switch (m_nRequestType) {
    case REQUEST_LOCATE_ORG:
        return !isNoLocateStatus(status);
    case REQUEST_SEARCH_ORG:
        return status != 401 && status != 403;
    default:
        return true;
    }
}

QString HttpOrgFun::businessErrorCode(int status) const
{
    // On status 200 the service itself refused in the body, so the code readAnswer stored is used.
    // A 403 has a client code for the listing and the location; the remaining cases yield an empty
    // string.
    if (status == 200)
        return m_strRefusalError;
    if (status == 403 && m_nRequestType == REQUEST_SEARCH_ORG)
        return QStringLiteral("pellow-org-20002");
    if (status == 403 && m_nRequestType == REQUEST_LOCATE_ORG)
        return QStringLiteral("pellow-org-20009");
    return QString();
}

CHttpRequest::Answer HttpOrgFun::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code))
        return Answer::QuietFailure;
    if (code != 0) {
        setResultCode(QString::number(code));
        // Must be stored before Failure is returned, since businessErrorCode reads it for the
        // error report. The lookup takes the request type as well, because codes repeat between
        // calls.
        m_strRefusalError = clientErrorCode(ORG_REFUSAL_ERRORS, m_nRequestType, code);
        return Answer::Failure;
    }
    switch (m_nRequestType) {
    case REQUEST_FUZZY_SEARCH:
        readFuzzySearch(root);
        break;
    case REQUEST_LOCATE_ORG:
        readLocation(root);
        break;
    case REQUEST_SEARCH_ORG:
        readOrgList(root);
        break;
    case REQUEST_BATCH_PRESENCE:
        readBatchPresence(root);
        break;
    default:
        return Answer::QuietFailure;
    }
    return Answer::Success;
}

void HttpOrgFun::readFuzzySearch(const Json::Value& root)
{
    // The signal carries two different counts: people.userCount is the number of users kept here,
    // while the separate argument is the service's own "count", which may be larger than the page.
    const Json::Value& data = ServiceJson::object(root, "data");
    AnswerCut cut("HttpOrgFun::fuzzySearchOrg");
    SearchResponseData people;
    for (const Json::Value& user : cut.first(ServiceJson::array(data, "userList"), m_nAsked)) {
        if (!user.isObject())
            continue;
        people.userList.append(searchUser(user, cut));
        ++people.userCount;
    }
    OrgElementList orgs;
    for (const Json::Value& org : cut.first(ServiceJson::array(data, "orgList"), m_nAsked)) {
        if (!org.isObject())
            continue;
        OrgElement element;
        element.id = ServiceJson::text(org, "orgId");
        element.name = ServiceJson::text(org, "orgName");
        element.parentId = ServiceJson::text(org, "parentOrgId");
        // Unlike in the tree, no spelling of the service is read here; the pinyin is made with the
        // firstCharOnly flag set.
        element.spelling = fullPinyin(element.name, true);
        element.fullName = ServiceJson::text(org, "fullName");
        orgs.append(element);
    }
    const Json::Value& room = ServiceJson::object(data, "room");
    // Without a room in the answer an empty MucData is emitted, so receivers have to test the
    // record itself.
    const MucData muc = room.isNull() ? MucData() : searchRoom(room, cut);
    emit signal_searchFinished(people, ServiceJson::toInt(data, "count"), orgs, muc, m_strSearchText);
}

void HttpOrgFun::readLocation(const Json::Value& root)
{
    const Json::Value& location = ServiceJson::object(root, "location");
    OrgElementList list;
    // The located entry is always the first element, appended outside walkTree and therefore not
    // charged to nodesLeft. Its descendants follow in the order of the walk, which starts at depth
    // 1 for that reason.
    OrgElement located = treeOrganisation(location);
    located.authType = ServiceJson::toInt(location, "authType");
    list.append(located);
    const Json::Value& children = ServiceJson::member(location, "children");
    AnswerCut cut("HttpOrgFun::locateOrg");
    qint64 nodesLeft = OutsideBounds::kOrgTreeNodes;
    if (!children.isNull())
        walkTree(children, 1, true, cut, &nodesLeft, &list);
    emit signal_locateOrgElements(list, m_strFrdJid);
}

void HttpOrgFun::readOrgList(const Json::Value& root)
{
    OrgElementList list;
    AnswerCut cut("HttpOrgFun::searchOrg");
    qint64 nodesLeft = OutsideBounds::kOrgTreeNodes;
    // The answer's root serves as the node itself: its "org" and "emp" arrays are read directly,
    // one level deep.
    walkTree(root, 0, false, cut, &nodesLeft, &list);
    emit signal_searchOrgElements(list, m_strCompanyCode);
}

void HttpOrgFun::readBatchPresence(const Json::Value& root)
{
    AnswerCut cut("HttpOrgFun::batchGetFriendsPresence");
    QMap<QString, PresenceData> presences;
    for (const Json::Value& entry : cut.first(ServiceJson::array(root, "data"), m_nAsked)) {
        if (!entry.isObject())
            continue;
        PresenceData presence;
        int pcShowType = 0;
        int mobilePlatform = 0;
        readPresence(ServiceJson::member(entry, "presenceList"), PresenceRule::Batch, cut, &pcShowType,
                     &mobilePlatform);
        presence.showType = pcShowType;
        presence.mobileOsType = mobilePlatform;
        // Two entries of the same user do not add up: the later one replaces the earlier.
        presences.insert(ServiceJson::text(entry, "userId"), presence);
    }
    emit signal_batchReturnFriendPresence(presences);
}

void HttpOrgFun::reportFailure(int status)
{
    // Each kind of call has its own failure signal, except the batch: it uses its normal signal
    // with an empty map, so a waiting receiver hears of it either way. The status selects the
    // signal for a location only; the listing just passes it on.
    switch (m_nRequestType) {
    case REQUEST_FUZZY_SEARCH:
        emit signal_fuzzySearchFail(m_strSearchText);
        break;
    case REQUEST_LOCATE_ORG:
        if (isNoLocateStatus(status))
            emit signal_noLocate(status);
        else
            emit signal_locateOrgFail(m_strFrdJid);
        break;
    case REQUEST_SEARCH_ORG:
        emit searchOrgFail(m_strSearchOrgElementId, status);
        break;
    case REQUEST_BATCH_PRESENCE:
        emit signal_batchReturnFriendPresence(QMap<QString, PresenceData>());
        break;
    default:
        break;
    }
}
