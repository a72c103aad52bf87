/*
 * Covers two families of contact calls, the roster with its groups and the outside friends, over
 * one shared way out and in. A public method keeps the arguments its signal will need, builds the
 * form and calls send, which stores the function type; reading, repeating and failing then branch
 * on m_funType. readAnswer judges the service code, looks up a client error for a refusal and
 * passes a good answer to the reader of its family. Failures split the same way, but roster
 * signals carry the request status, while outside signals carry the service's refusal code where
 * they have a place for a code.
 */
#include "http/HttpContactFun.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/ClientErrorCodes.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <limits>

namespace {

const QString FORM_UTF8 = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");
const QString FORM_PLAIN = QStringLiteral("application/x-www-form-urlencoded");
// Sends of a roster change in all while no answer arrives.
const int ROSTER_ATTEMPTS = 4;

// Keyed by call and service code together, since one code maps differently from call to call: 3
// gives pellow-friend-20011 on creating a group but pellow-friend-20002 on adding an outside
// friend. The roster calls that add or delete a friend or change a remark have no entry.
const ClientErrorCode CONTACT_REFUSAL_ERRORS[] = {
    {HttpContactFun::FUN_CREATE_GROUP, 3, "pellow-friend-20011"},
    {HttpContactFun::FUN_CREATE_GROUP, 8, "pellow-friend-20012"},
    {HttpContactFun::FUN_CHANGE_GROUP_NAME, 3, "pellow-friend-20011"},
    {HttpContactFun::FUN_CHANGE_GROUP_NAME, 8, "pellow-friend-20012"},
    {HttpContactFun::FUN_CHANGE_GROUP_NAME, 5, "pellow-friend-20013"},
    {HttpContactFun::FUN_DELETE_GROUP, 3, "pellow-friend-20011"},
    {HttpContactFun::FUN_DELETE_GROUP, 5, "pellow-friend-20013"},
    {HttpContactFun::FUN_DELETE_GROUP, 10, "pellow-friend-20015"},
    {HttpContactFun::FUN_MOVE_FRIEND, 3, "pellow-friend-20011"},
    {HttpContactFun::FUN_MOVE_FRIEND, 5, "pellow-friend-20013"},
    {HttpContactFun::FUN_MOVE_FRIEND, 9, "pellow-friend-20014"},
    {HttpContactFun::FUN_ADD_OUTSIDE_FRIEND, 1, "pellow-friend-20001"},
    {HttpContactFun::FUN_ADD_OUTSIDE_FRIEND, 3, "pellow-friend-20002"},
    {HttpContactFun::FUN_ADD_OUTSIDE_FRIEND, 6, "pellow-friend-20003"},
    {HttpContactFun::FUN_ADD_OUTSIDE_FRIEND, 11, "pellow-friend-20003"},
    {HttpContactFun::FUN_DELETE_OUTSIDE_FRIEND, 1, "pellow-friend-20004"},
    {HttpContactFun::FUN_GET_OUTSIDE_FRIEND_LIST, 10001, "pellow-friend-20005"},
    {HttpContactFun::FUN_GET_OUTSIDE_FRIEND_LIST, 99999, "pellow-friend-20006"},
    {HttpContactFun::FUN_CONFIRM_OUTSIDE_FRIEND, 3, "pellow-friend-20007"},
    {HttpContactFun::FUN_CONFIRM_OUTSIDE_FRIEND, 6, "pellow-friend-20008"},
    {HttpContactFun::FUN_CONFIRM_OUTSIDE_FRIEND, 11, "pellow-friend-20008"},
    {HttpContactFun::FUN_CONFIRM_OUTSIDE_FRIEND, 12, "pellow-friend-20009"},
    {HttpContactFun::FUN_CONFIRM_OUTSIDE_FRIEND, 14, "pellow-friend-20010"},
};

// Clamps instead of casting, so that a code outside int cannot wrap round to 0 or to another
// meaningful code: 4294967296 becomes 2147483647.
int clampedCode(qint64 code)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), code, std::numeric_limits<int>::max()));
}

} // namespace

// The second argument is accepted but ignored.
HttpContactFun::HttpContactFun(QObject* parent, QNetworkAccessManager*)
    : CHttpRequest(QStringLiteral("friend"), QStringLiteral("Personalfriend"), parent)
{
    addRawHeader("User-Agent", "PcClient");
}

// ---- roster ----

void HttpContactFun::getGroupList(int version)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("version"), QString::number(version));
    send(FUN_GET_GROUP_LIST, CUrlConfig::getRosterUrl(), body);
}

// bInnerGroup picks the roster address or the outside friends' one, here as in the rename, delete
// and move calls, and goes back in the signal. The new id is unknown until the answer brings it,
// so a failed create on a fresh object reports an empty one.
void HttpContactFun::createGroup(QString groupName, bool bInnerGroup)
{
    m_strGroupName = groupName;
    m_bInnerGroup = bInnerGroup;
    FormFields body;
    body.addQueryItem(QStringLiteral("groupName"), groupName);
    send(FUN_CREATE_GROUP, bInnerGroup ? CUrlConfig::createRosterGroupUrl() : CUrlConfig::createFriendGroupUrl(),
         body);
}

void HttpContactFun::changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup)
{
    m_strOldGroupId = groupId;
    m_strGroupId = groupId;
    m_strGroupName = newGroupName;
    m_bInnerGroup = bInnerGroup;
    FormFields body;
    body.addQueryItem(QStringLiteral("groupId"), groupId);
    body.addQueryItem(QStringLiteral("newGroupName"), newGroupName);
    send(FUN_CHANGE_GROUP_NAME,
         bInnerGroup ? CUrlConfig::renameRosterGroupUrl() : CUrlConfig::renameFriendGroupUrl(), body);
}

void HttpContactFun::deleteGroup(QString groupId, bool bInnerGroup)
{
    m_strGroupId = groupId;
    m_bInnerGroup = bInnerGroup;
    FormFields body;
    body.addQueryItem(QStringLiteral("groupId"), groupId);
    send(FUN_DELETE_GROUP, bInnerGroup ? CUrlConfig::removeRosterGroupUrl() : CUrlConfig::removeFriendGroupUrl(),
         body);
}

// groupId may be empty: takeAnsweredGroupId then fills it from the answer before the success
// signal goes out.
void HttpContactFun::addFriend(QString userId, QString nickName, QString groupId, QString groupName)
{
    m_strFrdJid = userId;
    m_strRemarkName = nickName;
    m_strGroupId = groupId;
    m_strGroupName = groupName;
    FormFields body;
    body.addQueryItem(QStringLiteral("groupId"), groupId);
    body.addQueryItem(QStringLiteral("groupName"), groupName);
    body.addQueryItem(QStringLiteral("userIdToAdd"), userId);
    body.addQueryItem(QStringLiteral("nickNameToAdd"), nickName);
    body.addQueryItem(QStringLiteral("opResource"), QStringLiteral("pc"));
    send(FUN_ADD_FRIEND, CUrlConfig::createRosterItemUrl(), body);
}

void HttpContactFun::deleteFriend(QString userId)
{
    m_strFrdJid = userId;
    m_strUserId = userId;
    FormFields body;
    body.addQueryItem(QStringLiteral("userIdToDel"), userId);
    send(FUN_DELETE_FRIEND, CUrlConfig::removeRosterItemUrl(), body);
}

// userIds goes out as one text, with no splitting or joining here, and the signals return the same
// text with both group ids.
void HttpContactFun::moveFriend(QString userIds, QString oldGroupId, QString newGroupId, bool bInnerGroup)
{
    m_strFrdJid = userIds;
    m_strOldGroupId = oldGroupId;
    m_strGroupId = newGroupId;
    m_bInnerGroup = bInnerGroup;
    FormFields body;
    body.addQueryItem(QStringLiteral("userIdsToMove"), userIds);
    body.addQueryItem(QStringLiteral("oldGroupId"), oldGroupId);
    body.addQueryItem(QStringLiteral("newGroupId"), newGroupId);
    send(FUN_MOVE_FRIEND, bInnerGroup ? CUrlConfig::moveRosterItemUrl() : CUrlConfig::moveFriendItemUrl(), body);
}

// Two ids take part: userId names the contact to the service, while frdJid is not sent, only kept
// and handed back in the signals.
void HttpContactFun::changeRemark(QString frdJid, QString newNickName, QString userId)
{
    m_strFrdJid = frdJid;
    m_strRemarkName = newNickName;
    m_strUserId = userId;
    FormFields body;
    body.addQueryItem(QStringLiteral("userIdToEdit"), userId);
    body.addQueryItem(QStringLiteral("newNickName"), newNickName);
    send(FUN_CHANGE_REMARK, CUrlConfig::updateRosterItemUrl(), body);
}

void HttpContactFun::batchAddFriend(QStringList userIds, QString groupId, QString groupName)
{
    // Keeps the list as the caller gave it, empty ids included, because both signals return it;
    // the form below gets the cleaned copy.
    m_listUserIdToAdd = userIds;
    m_strGroupId = groupId;
    m_strGroupName = groupName;
    // Set here already, although send sets it again, because reportRosterFailure needs it to pick
    // its signal on the early exit.
    m_funType = FUN_BATCH_ADD_FRIEND;
    // QString() compares equal to an empty string, so null and empty ids both go. From "a", "" and
    // "b" the form gets a_b; without this step it would hold a__b.
    userIds.removeAll(QString());
    if (userIds.isEmpty()) {
        // Nothing to add: the call ends here, as one that got no answer. Released first:
        // the receiver may delete this object.
        deleteLater();
        reportRosterFailure(0);
        return;
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("groupId"), groupId);
    body.addQueryItem(QStringLiteral("groupName"), groupName);
    body.addQueryItem(QStringLiteral("userIdToAdd"), userIds.join(QLatin1Char('_')));
    body.addQueryItem(QStringLiteral("opResource"), QStringLiteral("pc"));
    send(FUN_BATCH_ADD_FRIEND, CUrlConfig::batchCreateRosterItemUrl(), body);
}

// ---- outside friends ----

void HttpContactFun::getOutsideFriendList(int version)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("version"), QString::number(version));
    send(FUN_GET_OUTSIDE_FRIEND_LIST, CUrlConfig::getFriendListUrl(), body);
}

void HttpContactFun::addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName)
{
    m_strUid = friendUserId;
    FormFields body;
    body.addQueryItem(QStringLiteral("friendUserId"), friendUserId);
    body.addQueryItem(QStringLiteral("reason"), reason);
    // An empty groupId or nickName is left out of the form instead of being sent as an empty
    // field.
    if (!groupId.isEmpty())
        body.addQueryItem(QStringLiteral("groupId"), groupId);
    if (!nickName.isEmpty())
        body.addQueryItem(QStringLiteral("nickName"), nickName);
    send(FUN_ADD_OUTSIDE_FRIEND, CUrlConfig::addFriendRequestUrl(), body);
}

// The status is kept as sent: a success reports it raised by one, a failure unchanged. A request
// confirmed with status 1 thus comes back as 2 when accepted and as 1 when the call fails.
void HttpContactFun::confirmOutsideFriend(QString inviteRequestId, int status, QString groupId, QString nickName,
                                          QString opResource)
{
    m_strInviteRequestId = inviteRequestId;
    m_nConfirmStatus = status;
    FormFields body;
    body.addQueryItem(QStringLiteral("inviteRequestId"), inviteRequestId);
    body.addQueryItem(QStringLiteral("status"), QString::number(status));
    body.addQueryItem(QStringLiteral("opResource"), opResource);
    if (!groupId.isEmpty())
        body.addQueryItem(QStringLiteral("groupId"), groupId);
    if (!nickName.isEmpty())
        body.addQueryItem(QStringLiteral("nickName"), nickName);
    send(FUN_CONFIRM_OUTSIDE_FRIEND, CUrlConfig::confirmAddFriendUrl(), body);
}

void HttpContactFun::deleteOutsideFriend(QString friendUserId, QString opResource)
{
    m_strUid = friendUserId;
    FormFields body;
    body.addQueryItem(QStringLiteral("friendUserId"), friendUserId);
    body.addQueryItem(QStringLiteral("opResource"), opResource);
    send(FUN_DELETE_OUTSIDE_FRIEND, CUrlConfig::removeFriendUrl(), body);
}

void HttpContactFun::getRequestStatus(QStringList requestIds)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("requestIdList"), requestIds.join(QLatin1Char(',')));
    // The number of ids asked for becomes the limit on the entries read back: after asking for 3,
    // the reader takes no more than 3 however long the answer is. It has to be set before the
    // post.
    m_nAskedStatuses = requestIds.size();
    send(FUN_GET_REQUEST_STATUS, CUrlConfig::getRequestStatusUrl(), body);
}

void HttpContactFun::searchOutsideFriend(QString searchText)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("searchText"), searchText);
    send(FUN_SEARCH_OUTSIDE_FRIEND, CUrlConfig::searchUserUrl(), body);
}

void HttpContactFun::getUserLabel(QString userId)
{
    m_strUserId = userId;
    FormFields body;
    body.addQueryItem(QStringLiteral("userId"), userId);
    send(FUN_GET_USER_LABEL, CUrlConfig::labelGetUserLabelUrl(), body);
}

// ---- sending ----

void HttpContactFun::send(FunType type, const QString& url, const FormFields& body)
{
    // The type comes first because isRosterFamily reads it on the next line. Roster calls are
    // allowed four attempts, except a rename; outside calls get one. The limit alone does not make
    // a call repeatable: isRepeatable still says no to creates and adds.
    m_funType = type;
    setMaxAttempts(isRosterFamily() && type != FUN_CHANGE_GROUP_NAME ? ROSTER_ATTEMPTS : 1);
    postForm(QUrl(url), body, type == FUN_GET_GROUP_LIST ? FORM_PLAIN : FORM_UTF8);
}

// Relies on the order of the FunType values: the roster types have to lie between
// FUN_GET_GROUP_LIST and FUN_BATCH_ADD_FRIEND, with no outside type among them. A value added in
// the wrong place would go to the wrong reader and the wrong failure reporter.
bool HttpContactFun::isRosterFamily() const
{
    return m_funType >= FUN_GET_GROUP_LIST && m_funType <= FUN_BATCH_ADD_FRIEND;
}

bool HttpContactFun::isRepeatable(int status) const
{
    // The list is only read, so any failure may ask again. A change that got no answer may
    // have been applied all the same: only one that comes out the same when applied twice
    // is sent again; a create or an add is not.
    switch (m_funType) {
    case FUN_GET_GROUP_LIST:
        return true;
    case FUN_DELETE_GROUP:
    case FUN_DELETE_FRIEND:
    case FUN_MOVE_FRIEND:
    case FUN_CHANGE_REMARK:
        // Status 0 and OWN_TIMEOUT stand for a call without an answer. With another status a reply
        // did come, so the change is not sent again.
        return status == 0 || status == OWN_TIMEOUT;
    default:
        return false;
    }
}

// Only the roster fetch builds a new form, with version 0 in place of the number getGroupList
// sent. It posts directly and not through send, which would call setMaxAttempts again in the
// middle of the attempts.
void HttpContactFun::repeatCall()
{
    // A repeated fetch asks for the whole list.
    if (m_funType == FUN_GET_GROUP_LIST) {
        FormFields body;
        body.addQueryItem(QStringLiteral("version"), QStringLiteral("0"));
        postForm(QUrl(CUrlConfig::getRosterUrl()), body, FORM_PLAIN);
        return;
    }
    CHttpRequest::repeatCall();
}

// A refusal is named only for status 200. With another status the stored text could only stem from
// an earlier answer, so an empty string is returned.
QString HttpContactFun::businessErrorCode(int status) const
{
    return status == 200 ? m_strRefusalError : QString();
}

// ---- answers ----

CHttpRequest::Answer HttpContactFun::readAnswer(const Json::Value& root)
{
    // Reset for each answer, since a repeated call reads a further one on the same object and must
    // not report the earlier refusal. The -1 marks that no refusal code has been read.
    m_strRefusalError.clear();
    m_nRefusalCode = -1;
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code))
        return Answer::QuietFailure;
    if (code != 0) {
        // The result text and the table lookup take the full 64-bit code; the signals, whose code
        // is an int, get the clamped one.
        setResultCode(QString::number(code));
        m_nRefusalCode = clampedCode(code);
        m_strRefusalError = clientErrorCode(CONTACT_REFUSAL_ERRORS, m_funType, code);
        return Answer::Failure;
    }
    return isRosterFamily() ? readRosterAnswer(root) : readOutsideAnswer(root);
}

// Apart from the fetched list and the answered group ids, the signals are filled from what the
// call kept. The literal 200 stands in the place where reportRosterFailure passes its status, so
// one slot can serve both outcomes.
CHttpRequest::Answer HttpContactFun::readRosterAnswer(const Json::Value& root)
{
    const Json::Value& data = ServiceJson::object(root, "data");
    switch (m_funType) {
    case FUN_GET_GROUP_LIST: {
        GroupInfoList groups;
        // A malformed list ends the call before the signal, so the receiver never gets the groups
        // read up to the fault.
        if (!readGroups(ServiceJson::member(data, "rosterGroups"), &groups))
            return Answer::QuietFailure;
        emit signal_GroupList(groups, ServiceJson::toInt(data, "version"));
        break;
    }
    case FUN_CREATE_GROUP:
        // Taken as answered, unlike in the two adds, because a new group has no id from the caller
        // to keep.
        m_strGroupId = ServiceJson::text(data, "groupId");
        emit signal_groupCreated(true, m_strGroupName, m_strGroupId, m_bInnerGroup, 200);
        break;
    case FUN_CHANGE_GROUP_NAME:
        emit signal_groupNameChanged(true, m_strOldGroupId, m_strGroupName, m_bInnerGroup, 200);
        break;
    case FUN_DELETE_GROUP:
        emit signal_groupDeleted(true, m_strGroupId, m_bInnerGroup, 200);
        break;
    case FUN_ADD_FRIEND:
        takeAnsweredGroupId(data);
        emit signal_friendAdded(m_strFrdJid, m_strRemarkName, m_strGroupId, m_strGroupName, true);
        break;
    case FUN_DELETE_FRIEND:
        emit signal_friendDeleted(m_strFrdJid);
        break;
    case FUN_MOVE_FRIEND:
        emit signal_friendMoved(true, m_strFrdJid, m_strOldGroupId, m_strGroupId, m_bInnerGroup, 200);
        break;
    case FUN_CHANGE_REMARK:
        emit signal_remarkNameChanged(m_strFrdJid, m_strRemarkName);
        break;
    case FUN_BATCH_ADD_FRIEND:
        takeAnsweredGroupId(data);
        emit signal_friendBatchAdded(m_listUserIdToAdd, m_strGroupId, m_strGroupName);
        break;
    default:
        return Answer::QuietFailure;
    }
    return Answer::Success;
}

CHttpRequest::Answer HttpContactFun::readOutsideAnswer(const Json::Value& root)
{
    switch (m_funType) {
    case FUN_GET_OUTSIDE_FRIEND_LIST: {
        const Json::Value& data = ServiceJson::object(root, "data");
        GroupInfoList groups;
        if (!readGroups(ServiceJson::member(data, "friendGroups"), &groups))
            return Answer::QuietFailure;
        emit signal_getOutsideFriendList(groups, ServiceJson::toInt(data, "version"), true);
        break;
    }
    case FUN_ADD_OUTSIDE_FRIEND:
        emit signal_addOutsideFriend(m_strUid, true, 0);
        break;
    case FUN_CONFIRM_OUTSIDE_FRIEND:
        // The service moves the request one status on.
        emit signal_confirmOutsideFriend(m_strInviteRequestId, m_nConfirmStatus + 1, true, 0);
        break;
    case FUN_DELETE_OUTSIDE_FRIEND:
        emit signal_deleteOutsideFriend(m_strUid, true);
        break;
    case FUN_GET_REQUEST_STATUS: {
        QMap<QString, int> statuses;
        AnswerCut cut("HttpContactFun::getRequestStatus");
        for (const Json::Value& entry : cut.first(ServiceJson::array(root, "data"), m_nAskedStatuses)) {
            // An entry that is no object is passed over and does not fail the call. The map is
            // keyed by request id, so if an id comes twice the later status wins.
            if (entry.isObject())
                statuses.insert(ServiceJson::text(entry, "requestId"), ServiceJson::toInt(entry, "status"));
        }
        emit signal_getRequestStatus(true, statuses);
        break;
    }
    case FUN_SEARCH_OUTSIDE_FRIEND: {
        const Json::Value& data = ServiceJson::object(root, "data");
        QList<SearchOutsideFriendData> hits;
        AnswerCut cut("HttpContactFun::searchOutsideFriend");
        for (const Json::Value& entry : cut.first(ServiceJson::array(data, "dataList"), OutsideBounds::kServiceListElements)) {
            // A malformed hit is skipped as well, so the others still reach the receiver.
            if (!entry.isObject())
                continue;
            SearchOutsideFriendData hit;
            hit.userId = ServiceJson::text(entry, "userId");
            hit.nickName = ServiceJson::text(entry, "nickName");
            hit.setPhotoName(ServiceJson::text(entry, "photoName"));
            hit.companyName = ServiceJson::text(entry, "companyName");
            hit.hasSendAddRequest = ServiceJson::toBool(entry, "hasSendAddRequest");
            hit.authType = ServiceJson::toInt(entry, "authType");
            hit.companyCode = ServiceJson::text(entry, "companyCode");
            hit.open = ServiceJson::toBool(entry, "open");
            hits.append(hit);
        }
        // The flag tells whether data has any member, not whether there were hits: {"dataList":[]}
        // gives true with an empty list, an empty data object gives false.
        emit signal_searchOutsideFriend(hits, data.size() > 0, 0);
        break;
    }
    case FUN_GET_USER_LABEL: {
        const Json::Value& data = ServiceJson::object(root, "data");
        emit signal_getUserLabel(m_strUserId, ServiceJson::toInt(data, "count"), ServiceJson::toBool(data, "exist"));
        break;
    }
    default:
        return Answer::QuietFailure;
    }
    return Answer::Success;
}

// Fills a gap only; an id the caller supplied stays even when the answer names another. Asked with
// an empty id and answered 12, the signal carries 12; asked with 7, it carries 7.
void HttpContactFun::takeAnsweredGroupId(const Json::Value& data)
{
    const QString answered = ServiceJson::text(data, "groupId");
    if (m_strGroupId.isEmpty() && !answered.isEmpty())
        m_strGroupId = answered;
}

// A null value counts as an empty list and succeeds; another value that is no array fails. When
// this returns false the list may already hold some groups, so the caller must discard it, as both
// callers do.
bool HttpContactFun::readGroups(const Json::Value& groups, GroupInfoList* list)
{
    if (groups.isNull())
        return true;
    if (!groups.isArray())
        return false;
    // Groups and their members share one budget.
    AnswerCut cut("HttpContactFun::readGroups");
    // The counter is handed on to readJson too. When takeOne says no, the loop ends and the groups
    // read so far are returned as a success, so a long roster is shortened, not refused.
    qint64 entriesLeft = OutsideBounds::kRosterEntries;
    for (Json::ArrayIndex i = 0; i < groups.size() && cut.takeOne(&entriesLeft); ++i) {
        const Json::Value& entry = groups[i];
        CRosterInfoData group;
        if (!group.readJson(entry, &cut, &entriesLeft))
            return false;
        list->append(group);
    }
    return true;
}

// ---- failures ----

void HttpContactFun::reportFailure(int status)
{
    if (isRosterFamily())
        reportRosterFailure(status);
    else
        reportOutsideFailure(m_nRefusalCode);
}

// Also called straight from batchAddFriend with status 0, before anything was sent, so it may use
// only m_funType and the kept arguments. The group changes and the move reuse their success signal
// with false; the fetch, the adds, the friend delete and the remark have a failure signal of their
// own.
void HttpContactFun::reportRosterFailure(int status)
{
    switch (m_funType) {
    case FUN_GET_GROUP_LIST:
        emit signal_getGroupFail(status);
        break;
    case FUN_CREATE_GROUP:
        emit signal_groupCreated(false, m_strGroupName, m_strGroupId, m_bInnerGroup, status);
        break;
    case FUN_CHANGE_GROUP_NAME:
        emit signal_groupNameChanged(false, m_strOldGroupId, m_strGroupName, m_bInnerGroup, status);
        break;
    case FUN_DELETE_GROUP:
        emit signal_groupDeleted(false, m_strGroupId, m_bInnerGroup, status);
        break;
    case FUN_ADD_FRIEND:
        emit signal_addFriendFail(m_strFrdJid, m_strRemarkName, m_strGroupId, m_strGroupName, status);
        break;
    case FUN_DELETE_FRIEND:
        emit signal_delFriendFail(m_strFrdJid, status);
        break;
    case FUN_MOVE_FRIEND:
        emit signal_friendMoved(false, m_strFrdJid, m_strOldGroupId, m_strGroupId, m_bInnerGroup, status);
        break;
    case FUN_CHANGE_REMARK:
        emit signal_changeRemarkNameFail(m_strFrdJid, m_strRemarkName, status);
        break;
    case FUN_BATCH_ADD_FRIEND:
        emit signal_batchAddFriendFail(m_listUserIdToAdd, m_strGroupId, m_strGroupName, status);
        break;
    default:
        break;
    }
}

// These calls reuse their success signal with false. Only search, add and confirm pass the code
// on. For the user label the false stands where the answer's exist flag goes, so a failed call
// looks the same to the receiver as a user with a count of 0 and no label.
void HttpContactFun::reportOutsideFailure(int code)
{
    switch (m_funType) {
    case FUN_SEARCH_OUTSIDE_FRIEND:
        emit signal_searchOutsideFriend(QList<SearchOutsideFriendData>(), false, code);
        break;
    case FUN_ADD_OUTSIDE_FRIEND:
        emit signal_addOutsideFriend(m_strUid, false, code);
        break;
    case FUN_DELETE_OUTSIDE_FRIEND:
        emit signal_deleteOutsideFriend(m_strUid, false);
        break;
    case FUN_GET_OUTSIDE_FRIEND_LIST:
        emit signal_getOutsideFriendList(GroupInfoList(), 0, false);
        break;
    case FUN_CONFIRM_OUTSIDE_FRIEND:
        emit signal_confirmOutsideFriend(m_strInviteRequestId, m_nConfirmStatus, false, code);
        break;
    case FUN_GET_REQUEST_STATUS:
        emit signal_getRequestStatus(false, QMap<QString, int>());
        break;
    case FUN_GET_USER_LABEL:
        emit signal_getUserLabel(m_strUserId, 0, false);
        break;
    default:
        break;
    }
}
