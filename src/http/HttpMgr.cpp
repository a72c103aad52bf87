/*
 * Starts HTTP calls and passes their results on as signals of one shared object, keeping no state
 * of its own between call and result. Arguments go to the request object as they came, without
 * checks or conversion. The result connections are made before the start, so a report made while
 * the start call is still running also gets through. Forum calls take their request from
 * forumRequest, which wires the reports that can arrive beside the normal result. Five calls,
 * three message deletions and the two sendXxxMessageList calls, connect nothing, so their callers
 * learn no outcome here.
 */
#include "http/HttpMgr.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/ServiceHosts.h"
#include "records/HttpRequestData.h"

#include <QNetworkRequest>

// Set by the first instance() call and not cleared afterwards; an HttpMgr built directly through
// the public constructor is not recorded here.
HttpMgr* HttpMgr::s_pInstance = nullptr;

// Creates the shared object on the first call and returns the same pointer from then on. The test
// takes no lock, so the first call has to be over before other threads ask. The object lives in
// the thread of that first call, and by Qt's rule for parents the requests that get it as parent
// have to be created in that thread too.
HttpMgr* HttpMgr::instance()
{
    if (!s_pInstance)
        s_pInstance = new HttpMgr;
    return s_pInstance;
}

HttpMgr::HttpMgr(QObject* parent)
    : QObject(parent)
{
}

QString HttpMgr::makeBasicAuthorization(const QString& userName, const QString& password)
{
    // The helper takes the password first and the user name second, the reverse of this method's
    // own order. Both are QString, so the compiler would accept a swap and the header value would
    // silently come out wrong.
    return HttpProfileFun::makeBasicAuthorization(password, userName);
}

// The result tells the caller whether this call put credentials on the request. The host test
// comes before the value is built, and a refusal also leaves alone an Authorization header that
// was there before.
bool HttpMgr::setBasicAuthorization(QNetworkRequest* request, const QString& userName, const QString& password)
{
    // Null gives the same false as a refused host, but without a line in the log.
    if (!request)
        return false;
    // The password digest is as good as the password: it never leaves for a foreign or
    // plain-text host.
    if (!CServiceHosts::isServiceHost(request->url())) {
        // The log line names the target through originKey(); neither the user name nor the
        // password is written to it.
        IMLOG_WARN << "Basic authorization withheld from " << CServiceHosts::originKey(request->url()) << "\n";
        return false;
    }
    // setRawHeader replaces an earlier value of the same name, so a second call leaves one header
    // with the newest credentials. toLatin1 loses nothing, since "Basic " and Base64 text are
    // plain ASCII.
    request->setRawHeader("Authorization", makeBasicAuthorization(userName, password).toLatin1());
    return true;
}

// Returns a request that is wired for side reports but not yet for its result and not started: the
// caller connects its own Done or Finished signal and then starts it, in that order. As a child of
// the facade the request is deleted with it at the latest.
HttpDynamicFun* HttpMgr::forumRequest(int relays)
{
    auto* request = new HttpDynamicFun(this);
    // relays is a set of bits and the two tests are independent: 1 connects signal_inblack alone,
    // 2 connects signal_UserAuthorityError alone, 3 connects both and 0 neither. A report whose
    // flag is left out ends at the request, and listeners of the facade do not see it.
    if (relays & RelayAuthorityError)
        connect(request, &HttpDynamicFun::signal_UserAuthorityError, this, &HttpMgr::signal_UserAuthorityError);
    if (relays & RelayInBlack)
        connect(request, &HttpDynamicFun::signal_inblack, this, &HttpMgr::signal_inblack);
    return request;
}

// HttpProfileFun first turns the arguments into a complete description of the transfer, and the
// transfer then works from that description alone. The result goes to all listeners of
// signal_downloadAvatarFinished, so a caller should pick out its own download by nTag.
void HttpMgr::downloadAvatar(const QString& strObjectId, const QString& strLocalPath, const QString& strFileName,
                             int nTag, bool bThumbnail)
{
    const HttpRequestData data =
        HttpProfileFun::avatarDownloadRequest(strObjectId, strLocalPath, strFileName, nTag, bThumbnail);

    // The transfer has no parent: it releases itself after its one report.
    auto* request = new CHttpFunNew;
    // The facade is the receiver here, so Qt drops this connection if the facade is destroyed
    // first. The transfer is not deleted along with it, unlike the requests that have the facade
    // as parent.
    connect(request, &CHttpFunNew::signal_httpRequestFinished, this, &HttpMgr::signal_downloadAvatarFinished);
    request->startRequest(data);
}

// The six emoticon calls share the class HttpCloudEmotion but each connects a different signal of
// it. A new call has to connect the signal its own request method emits, or its listeners wait for
// a result that does not come.
void HttpMgr::addCloudEmotion(QList<CloudEmotionData> dataList)
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_addCloudEmotionFinished, this, &HttpMgr::signal_addCloudEmotionFinished);
    request->addCloudEmotion(dataList);
}

// The result brings a code and a version but no emoticon list, unlike adding and moving. A caller
// that shows the list has to take the ids out itself or ask for the list again.
void HttpMgr::deleteCloudEmotion(const QStringList& requestIds)
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_deleteCloudEmotionFinished,
            this, &HttpMgr::signal_deleteCloudEmotionFinished);
    request->deleteCloudEmotion(requestIds);
}

// The facade stores no version. The one to use next time has to be taken from strVersion of the
// result signal and kept by the caller.
void HttpMgr::getCloudEmotionList(const QString& version)
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_getCloudEmotionListFinished,
            this, &HttpMgr::signal_getCloudEmotionListFinished);
    request->getCloudEmotionList(version);
}

// Has the same parameter and the same result types as getCloudEmotionList. Connecting the signal
// of the other call would therefore compile and mix the two lists, so the names in the connect
// need care when this code is copied.
void HttpMgr::getCloudPromotionEmotionList(const QString& version)
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_getCloudPromotionEmotionListFinished,
            this, &HttpMgr::signal_getCloudPromotionEmotionListFinished);
    request->getCloudPromotionEmotionList(version);
}

void HttpMgr::getCloudPromotionEnable()
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_getCloudPromotionEnableFinished,
            this, &HttpMgr::signal_getCloudPromotionEnableFinished);
    request->getCloudPromotionEnable();
}

void HttpMgr::moveCloudEmotion(const QStringList& requestIds)
{
    auto* request = new HttpCloudEmotion(this);
    connect(request, &HttpCloudEmotion::signal_moveCloudEmotionFinished,
            this, &HttpMgr::signal_moveCloudEmotionFinished);
    request->moveCloudEmotion(requestIds);
}

// The result signal holds a success flag and nothing else. With two calls under way a listener
// cannot tell which statusId an answer belongs to.
void HttpMgr::addForumBlackList(QString statusId, int timeLimit)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_addForumBlackListFinished,
            this, &HttpMgr::signal_addForumBlackListFinished);
    request->addForumBlackList(statusId, timeLimit);
}

void HttpMgr::cancelPraise(DynamicRequestData req, int nSendReqType)
{
    // The authority flag alone: a black-list report of this request would not reach
    // signal_inblack. The comment, praise, publish and delete calls, clearNotice and the topic
    // queries other than getHotTopics make the same choice.
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_cancelPraiseDone, this, &HttpMgr::signal_cancelPraiseDone);
    request->cancelPraise(req, nSendReqType);
}

void HttpMgr::clearNotice(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_clearNoticeDone, this, &HttpMgr::signal_clearNoticeDone);
    request->clearNotice(req, nSendReqType);
}

void HttpMgr::commentDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_commentDynamicDone, this, &HttpMgr::signal_commentDynamicDone);
    request->commentDynamic(req, nSendReqType);
}

// Take care with the two ids in the result: this signal has the status id before the comment's id,
// while the one for commentDynamic has them the other way round.
void HttpMgr::deleteComment(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_deleteCommentDone, this, &HttpMgr::signal_deleteCommentDone);
    request->deleteComment(req, nSendReqType);
}

void HttpMgr::deleteDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_deleteDynamicDone, this, &HttpMgr::signal_deleteDynamicDone);
    request->deleteDynamic(req, nSendReqType);
}

void HttpMgr::getCommentContent(DynamicRequestData req, int nSendReqType)
{
    // Both flags, 2 | 1 = 3, so three facade signals can follow this call. A listener that ends
    // its wait on signal_getCommentContentDone alone relies on HttpDynamicFun emitting it beside
    // the other two.
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getCommentContentDone, this, &HttpMgr::signal_getCommentContentDone);
    request->getCommentContent(req, nSendReqType);
}

void HttpMgr::getDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getDynamicDone, this, &HttpMgr::signal_getDynamicDone);
    request->getDynamic(req, nSendReqType);
}

// The result is one DynamicResponseData and not a list as with getDynamic. The signal has no id
// parameter of its own, so nSendReqType is what ties it to the call.
void HttpMgr::getDynamicById(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getDynamicByIdDone, this, &HttpMgr::signal_getDynamicByIdDone);
    request->getDynamicById(req, nSendReqType);
}

// Takes no nSendReqType, and the result signal has none either. Overlapping calls can be told
// apart only by what the returned list holds.
void HttpMgr::getForumEssenseStatus(DynamicRequestData req)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getForumEssenseStatusFinished,
            this, &HttpMgr::signal_getForumEssenseStatusFinished);
    request->getForumEssenseStatus(req);
}

// autoFresh goes to the request and is not a parameter of the result signal. A caller that treats
// the two kinds of refresh differently has to remember which one it started, for instance through
// nSendReqType; the same holds for getSquareList.
void HttpMgr::getHomeTimeline(DynamicRequestData req, bool autoFresh, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getHomeTimelineFinished, this, &HttpMgr::signal_getHomeTimelineFinished);
    request->getHomeTimeline(req, autoFresh, nSendReqType);
}

void HttpMgr::getHotStatus(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getHotStatusDone, this, &HttpMgr::signal_getHotStatusDone);
    request->getHotStatus(req, nSendReqType);
}

void HttpMgr::getHotTopics(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getHotTopicsDone, this, &HttpMgr::signal_getHotTopicsDone);
    request->getHotTopics(req, nSendReqType);
}

void HttpMgr::getLatestStatusId(bool isForum, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getLatestStatusIdDone, this, &HttpMgr::signal_getLatestStatusIdDone);
    request->getLatestStatusId(isForum, nSendReqType);
}

// Takes the same arguments as getLatestStatusId but relays the other side report: the authority
// error here, the black-list report there. The flag cannot be copied from one to the other without
// changing what listeners hear.
void HttpMgr::getLatestTopic(bool isForum, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_getLatestTopicDone, this, &HttpMgr::signal_getLatestTopicDone);
    request->getLatestTopic(isForum, nSendReqType);
}

void HttpMgr::getNoticeContent(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getNoticeContentDone, this, &HttpMgr::signal_getNoticeContentDone);
    request->getNoticeContent(req, nSendReqType);
}

// Needs no DynamicRequestData; the caller's number is the only thing the request is given.
void HttpMgr::getNoticeCount(int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getNoticeCountDone, this, &HttpMgr::signal_getNoticeCountDone);
    request->getNoticeCount(nSendReqType);
}

void HttpMgr::getSquareList(DynamicRequestData req, bool autoFresh, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getSquareListFinished, this, &HttpMgr::signal_getSquareListFinished);
    request->getSquareList(req, autoFresh, nSendReqType);
}

void HttpMgr::getTopicClassifyList(bool needTopic, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_getTopicClassDone, this, &HttpMgr::signal_getTopicClassDone);
    request->getTopicClassifyList(needTopic, nSendReqType);
}

// classId travels beside req and is a parameter of the result signal too, so lists of several
// classes can be loaded at once and put in their places by it.
void HttpMgr::getTopicListById(DynamicRequestData req, QString classId, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_getTopicListByIdDone, this, &HttpMgr::signal_getTopicListByIdDone);
    request->getTopicListById(req, classId, nSendReqType);
}

void HttpMgr::praiseDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_praiseDynamicDone, this, &HttpMgr::signal_praiseDynamicDone);
    request->praiseDynamic(req, nSendReqType);
}

void HttpMgr::publishDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_publishDynamicDone, this, &HttpMgr::signal_publishDynamicDone);
    request->publishDynamic(req, nSendReqType);
}

// The call has no arguments that could tell two of them apart, so an answer serves whichever
// listener is waiting for the list.
void HttpMgr::queryForumAdmin()
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_queryForumAdminFinished, this, &HttpMgr::signal_queryForumAdminFinished);
    request->queryForumAdmin();
}

// The result signal does not repeat keys. Two searches run as separate requests and nothing here
// keeps their order, so a caller that searches while the user types needs a fresh nSendReqType for
// each search to drop a late answer to an older one.
void HttpMgr::searchTopic(DynamicRequestData req, QString keys, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError);
    connect(request, &HttpDynamicFun::signal_searchTopicDone, this, &HttpMgr::signal_searchTopicDone);
    request->searchTopic(req, keys, nSendReqType);
}

void HttpMgr::setForumEssense(QString statusId, int essense)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_setForumEssenseFinished, this, &HttpMgr::signal_setForumEssenseFinished);
    request->setForumEssense(statusId, essense);
}

// topicId and timeLimit are not parameters of the result signal, which has just the operation type
// and the status id. A caller that shows the limit has to keep it until the answer comes.
void HttpMgr::setForumTop(QString statusId, int top, QString topicId, int timeLimit)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_setForumTopFinished, this, &HttpMgr::signal_setForumTopFinished);
    request->setForumTop(statusId, top, topicId, timeLimit);
}

// Relays both side reports, where publishDynamic relays the authority error alone. Its result is
// also a list, not a single DynamicResponseData.
void HttpMgr::updateDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_updateDynamicDone, this, &HttpMgr::signal_updateDynamicDone);
    request->updateDynamic(req, nSendReqType);
}

// Success and failure arrive on two separate signals, and a caller has to connect both to be sure
// of hearing the end of the call. The failure has a status code; the success has bInnerFriend in
// its place.
void HttpMgr::addFriend(QString userId, QString nickName, QString groupId, QString groupName)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_friendAdded, this, &HttpMgr::signal_friendAdded);
    connect(request, &HttpContactFun::signal_addFriendFail, this, &HttpMgr::signal_addFriendFail);
    request->addFriend(userId, nickName, groupId, groupName);
}

// All four parameters are QString and their order differs from addFriend: the reason comes second
// and the nick name last, where addFriend has the nick name second. A mix-up compiles. Success and
// failure share one signal here, so bSuccess has to be read.
void HttpMgr::addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_addOutsideFriend, this, &HttpMgr::signal_addOutsideFriend);
    request->addOutsideFriend(friendUserId, reason, groupId, nickName);
}

// One request and one result for the whole list: the signals hand over a list of ids, with no
// outcome for each of them. An empty userIds is not filtered out and starts a request as well.
void HttpMgr::batchAddFriend(QStringList userIds, QString groupId, QString groupName)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_friendBatchAdded, this, &HttpMgr::signal_friendBatchAdded);
    connect(request, &HttpContactFun::signal_batchAddFriendFail, this, &HttpMgr::signal_batchAddFriendFail);
    request->batchAddFriend(userIds, groupId, groupName);
}

void HttpMgr::changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_groupNameChanged, this, &HttpMgr::signal_groupNameChanged);
    request->changeGroupName(groupId, newGroupName, bInnerGroup);
}

// The result signals identify the friend by frdjid and do not carry userId, so a listener has to
// match on the jid.
void HttpMgr::changeRemarkName(QString frdJid, QString newNickName, QString userId)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_remarkNameChanged, this, &HttpMgr::signal_remarkNameChanged);
    connect(request, &HttpContactFun::signal_changeRemarkNameFail, this, &HttpMgr::signal_changeRemarkNameFail);
    request->changeRemark(frdJid, newNickName, userId);
}

void HttpMgr::confirmOutsideFriend(QString inviteRequestId, int status, QString groupId, QString nickName,
                                   QString opResource)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_confirmOutsideFriend, this, &HttpMgr::signal_confirmOutsideFriend);
    request->confirmOutsideFriend(inviteRequestId, status, groupId, nickName, opResource);
}

void HttpMgr::createGroup(QString groupName, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_groupCreated, this, &HttpMgr::signal_groupCreated);
    request->createGroup(groupName, bInnerGroup);
}

// The call takes a userId while both result signals hand over a frdjid. A listener should not
// assume that the two strings are equal.
void HttpMgr::deleteFriend(QString userId)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_friendDeleted, this, &HttpMgr::signal_friendDeleted);
    connect(request, &HttpContactFun::signal_delFriendFail, this, &HttpMgr::signal_delFriendFail);
    request->deleteFriend(userId);
}

void HttpMgr::deleteGroup(QString groupId, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_groupDeleted, this, &HttpMgr::signal_groupDeleted);
    request->deleteGroup(groupId, bInnerGroup);
}

void HttpMgr::deleteOutsideFriend(QString friendUserId, QString opResource)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_deleteOutsideFriend, this, &HttpMgr::signal_deleteOutsideFriend);
    request->deleteOutsideFriend(friendUserId, opResource);
}

void HttpMgr::getGroupList(int version)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_GroupList, this, &HttpMgr::signal_GroupList);
    connect(request, &HttpContactFun::signal_getGroupFail, this, &HttpMgr::signal_getGroupFail);
    request->getGroupList(version);
}

// Delivers the same GroupInfoList type as getGroupList, but on one signal for both outcomes.
// bSuccess is its last parameter and has to be tested before the list replaces one already shown.
void HttpMgr::getOutsideFriendList(int version)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_getOutsideFriendList, this, &HttpMgr::signal_getOutsideFriendList);
    request->getOutsideFriendList(version);
}

// Not the same query as getAuthRequestStatus, although that one calls a method of this name on
// HttpOpenPlatForm and also answers with a map of QString to int. This one goes through
// HttpContactFun.
void HttpMgr::getRequestStatus(QStringList requestIds)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_getRequestStatus, this, &HttpMgr::signal_getRequestStatus);
    request->getRequestStatus(requestIds);
}

void HttpMgr::getUserLabel(QString userId)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_getUserLabel, this, &HttpMgr::signal_getUserLabel);
    request->getUserLabel(userId);
}

// userIds is one QString in spite of its plural name and is handed on as it is, without splitting.
void HttpMgr::moveFriend(QString userIds, QString oldGroupId, QString newGroupId, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_friendMoved, this, &HttpMgr::signal_friendMoved);
    request->moveFriend(userIds, oldGroupId, newGroupId, bInnerGroup);
}

// The search text is not a parameter of the result signal, so the caller has to guard against a
// late answer to an earlier search itself.
void HttpMgr::searchOutsideFriend(QString searchText)
{
    auto* request = new HttpContactFun(this);
    connect(request, &HttpContactFun::signal_searchOutsideFriend, this, &HttpMgr::signal_searchOutsideFriend);
    request->searchOutsideFriend(searchText);
}

void HttpMgr::addUserLabels(QString labelFlag, QString label, QString userId, QString friendOrLabelFrom)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_addUserLabels, this, &HttpMgr::signal_addUserLabels);
    connect(request, &HttpProfileFun::signal_addUserLabelsFail, this, &HttpMgr::signal_addUserLabelsFail);
    request->addUserLabels(labelFlag, label, userId, friendOrLabelFrom);
}

// Neither result signal has a parameter, here or in deleteLabel. The caller has to keep labelId
// and userId itself and should have one such call under way at a time, or it cannot tell which
// label was meant.
void HttpMgr::confirmLabel(QString labelId, QString userId)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_confirmLabel, this, &HttpMgr::signal_confirmLabel);
    connect(request, &HttpProfileFun::signal_confirmLabelFail, this, &HttpMgr::signal_confirmLabelFail);
    request->confirmLabel(labelId, userId);
}

void HttpMgr::deleteLabel(QString labelId, QString userId)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_deleteLabel, this, &HttpMgr::signal_deleteLabel);
    connect(request, &HttpProfileFun::signal_deleteLabelFail, this, &HttpMgr::signal_deleteLabelFail);
    request->deleteLabel(labelId, userId);
}

// The result signal has no success flag, just the mail text and a jid, so a listener gets no
// explicit word of a failure.
void HttpMgr::getUserEmails(QString ids, bool bGroup)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_getEmailResult, this, &HttpMgr::signal_getEmailResult);
    request->getEmails(ids, bGroup);
}

// Three signals belong to this call. The card itself comes with signal_getVcardInfo; the success
// and failure signals carry just a user name. Which of them are emitted, and in what order, is
// decided in HttpProfileFun.
void HttpMgr::getVcardInfo(QString userId, int fullVersion)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_getVcardInfo, this, &HttpMgr::signal_getVcardInfo);
    connect(request, &HttpProfileFun::signal_getVcardInfoFail, this, &HttpMgr::signal_getVcardInfoFail);
    connect(request, &HttpProfileFun::signal_getVcardInfoSuccess, this, &HttpMgr::signal_getVcardInfoSuccess);
    request->getVcard(userId, fullVersion);
}

void HttpMgr::updateVcard(QString vCardJson)
{
    auto* request = new HttpProfileFun(this);
    connect(request, &HttpProfileFun::signal_updateVcard, this, &HttpMgr::signal_updateVcard);
    connect(request, &HttpProfileFun::signal_updateVcardFail, this, &HttpMgr::signal_updateVcardFail);
    request->updateVcard(vCardJson);
}

// pageNo and pageSize go out with the request but are not parameters of signal_searchFinished. A
// caller that loads further pages has to keep count of them itself.
void HttpMgr::fuzzySearch(const QString& strSearchText, const int& containOrg, const int& pageNo, const int& pageSize)
{
    auto* request = new HttpOrgFun(this);
    connect(request, &HttpOrgFun::signal_searchFinished, this, &HttpMgr::signal_searchFinished);
    connect(request, &HttpOrgFun::signal_fuzzySearchFail, this, &HttpMgr::signal_fuzzySearchFail);
    request->fuzzySearchOrg(strSearchText, containOrg, pageNo, pageSize);
}

// The call can end in three ways: signal_locateOrgElements with the elements, signal_noLocate with
// a status code, or signal_locateOrgFail with the jid. A caller that waits has to connect all
// three.
void HttpMgr::locateOrg(const QString& strFrdJid, bool bLocateOrg)
{
    auto* request = new HttpOrgFun(this);
    connect(request, &HttpOrgFun::signal_locateOrgElements, this, &HttpMgr::signal_locateOrgElements);
    connect(request, &HttpOrgFun::signal_noLocate, this, &HttpMgr::signal_noLocate);
    connect(request, &HttpOrgFun::signal_locateOrgFail, this, &HttpMgr::signal_locateOrgFail);
    request->locateOrg(strFrdJid, bLocateOrg);
}

void HttpMgr::searchOrg(const QString& orgId, const QString& strCompanyCode)
{
    auto* request = new HttpOrgFun(this);
    connect(request, &HttpOrgFun::signal_searchOrgElements, this, &HttpMgr::signal_searchOrgElements);
    // This signal has no signal_ prefix on either side. Since the connect names the members,
    // renaming one side means changing this line too.
    connect(request, &HttpOrgFun::searchOrgFail, this, &HttpMgr::searchOrgFail);
    request->searchOrg(orgId, strCompanyCode);
}

// No result is connected, here or in the two deletions below. That this method has returned does
// not show that the service has deleted anything, and no signal will say so later.
void HttpMgr::deleteMessageBySequence(const QString& strSessionId, const QString& strStartSeq, const QString& strEndSeq)
{
    auto* request = new HttpHistoryMsg(this);
    request->deleteMessageBySequence(strSessionId, strStartSeq, strEndSeq);
}

void HttpMgr::deleteMessageBySequenceList(const QString& strSessionId, const QStringList& seqList)
{
    auto* request = new HttpHistoryMsg(this);
    request->deleteMessageBySequenceList(strSessionId, seqList);
}

// Both times are text and are passed on unchecked, so the caller is responsible for their format.
void HttpMgr::deleteMessageByTime(const QString& strSessionId, const QString& strStartTime, const QString& strEndTime)
{
    auto* request = new HttpHistoryMsg(this);
    request->deleteMessageByTime(strSessionId, strStartTime, strEndTime);
}

// The whole message goes out, and a MessageData comes back with the result. The signal starts with
// bIsNeedSetMsgSendFailStatus and not with a success flag, so its first argument must not be read
// like that of the other results.
void HttpMgr::getNotReceiptMessageSendResult(const MessageData& messageData)
{
    auto* request = new HttpHistoryMsg(this);
    connect(request, &HttpHistoryMsg::signal_getNotReceiptMessageSendResultFinished,
            this, &HttpMgr::signal_getNotReceiptMessageSendResultFinished);
    request->getNotReceiptMessageSendResult(messageData);
}

void HttpMgr::getNotReceiptMsgListSendResult(const QString& strSessionId, const QStringList& msgIdList)
{
    auto* request = new HttpHistoryMsg(this);
    connect(request, &HttpHistoryMsg::signal_getNotReceiptMsgListSendResultFinished,
            this, &HttpMgr::signal_getNotReceiptMsgListSendResultFinished);
    request->getNotReceiptMsgListSendResult(strSessionId, msgIdList);
}

// Several sequence ranges go out in one call. strFromClass is also a parameter of the result,
// which lets a listener leave alone the messages that another part of the program asked for.
void HttpMgr::getServerMessage(const QString& strSessionId, const QList<SeqRange>& seqRangeList,
                               const QString& strFromClass)
{
    auto* request = new HttpHistoryMsg(this);
    connect(request, &HttpHistoryMsg::signal_getServerMessageFinished, this, &HttpMgr::signal_getServerMessageFinished);
    request->getServerMessage(strSessionId, seqRangeList, strFromClass);
}

void HttpMgr::deleteConcernMsg(int nType, const QString& strSessionSeqId)
{
    auto* request = new HttpConernOperation(this);
    connect(request, &HttpConernOperation::signal_deleteConcernMessageFinished,
            this, &HttpMgr::signal_deleteConcernMessageFinished);
    request->deleteConcernMsg(nType, strSessionSeqId);
}

void HttpMgr::operateConcernPeople(const QStringList& strJids, int nType)
{
    auto* request = new HttpConernOperation(this);
    connect(request, &HttpConernOperation::signal_operateConcernPeopleFinished,
            this, &HttpMgr::signal_operateConcernPeopleFinished);
    request->operateConcernPeople(strJids, nType);
}

// nPageNo is 64 bits wide, unlike nPageSize. Passing it through an int on the way would damage
// values above 2147483647.
void HttpMgr::queryConcernMessageList(qint64 nPageNo, int nPageSize)
{
    auto* request = new HttpConernOperation(this);
    connect(request, &HttpConernOperation::signal_queryConcernMessageListFinished,
            this, &HttpMgr::signal_queryConcernMessageListFinished);
    request->queryConcernMessageList(nPageNo, nPageSize);
}

void HttpMgr::queryConcernPeopleList(const QString& strVersion)
{
    auto* request = new HttpConernOperation(this);
    connect(request, &HttpConernOperation::signal_queryConcernPeopleListFinished,
            this, &HttpMgr::signal_queryConcernPeopleListFinished);
    request->queryConcernPeopleList(strVersion);
}

void HttpMgr::queryConcernTopSessions()
{
    auto* request = new HttpConernOperation(this);
    connect(request, &HttpConernOperation::signal_queryConcernTopSessionsFinished,
            this, &HttpMgr::signal_queryConcernTopSessionsFinished);
    request->queryConcernTopSessions();
}

// strSessionSeqIds is a single string, passed on as it is, and no result is connected.
void HttpMgr::sendConcernMessageList(const QString& strSessionSeqIds)
{
    auto* request = new HttpConernOperation(this);
    request->sendConcernMessageList(strSessionSeqIds);
}

void HttpMgr::deleteAtMeMessage(int strRemoveType, const QString& strRemoveSessionId)
{
    auto* request = new HttpAtMe(this);
    connect(request, &HttpAtMe::signal_deleteAtMeMessageFinished, this, &HttpMgr::signal_deleteAtMeMessageFinished);
    request->deleteAtMeMessage(strRemoveType, strRemoveSessionId);
}

// strTime is a 64-bit number in spite of its prefix, and it is the start value of the page, not
// text to be formatted.
void HttpMgr::queryAtMeMessageList(qint64 strTime, int nPageSize)
{
    auto* request = new HttpAtMe(this);
    connect(request, &HttpAtMe::signal_queryAtMeMessageListFinished,
            this, &HttpMgr::signal_queryAtMeMessageListFinished);
    request->queryAtMeMessageList(strTime, nPageSize);
}

void HttpMgr::sendAtMeMessageList(const QString& strSessionSeqIds)
{
    auto* request = new HttpAtMe(this);
    request->sendAtMeMessageList(strSessionSeqIds);
}

void HttpMgr::deleteFavorite(qint64 favoriteCode)
{
    auto* request = new HttpFavorite(this);
    // The request's signal has more parameters than the facade's. Qt allows a receiver to leave
    // out parameters at the end, so the service code has to stay last there for this connect to
    // compile.
    connect(request, &HttpFavorite::signal_deleteFavoriteFinished, this, &HttpMgr::signal_deleteFavoriteFinished);
    request->deleteFavorite(favoriteCode);
}

// Page number and page size are parameters of the result too, but searchText is not. After a
// change of the search text a late page of the old search looks like one of the new.
void HttpMgr::getFavoriteList(int pageNumber, int pageSize, const QString& searchText)
{
    auto* request = new HttpFavorite(this);
    connect(request, &HttpFavorite::signal_getFavoriteListFinished, this, &HttpMgr::signal_getFavoriteListFinished);
    request->getFavoriteList(pageNumber, pageSize, searchText);
}

void HttpMgr::mucDeleteShareFile(const QString& strRoomJid, const QString& fileid)
{
    auto* request = new HttpShareFile(this);
    connect(request, &HttpShareFile::signal_deleteSuccess, this, &HttpMgr::signal_deleteSuccess);
    connect(request, &HttpShareFile::signal_deleteFailed, this, &HttpMgr::signal_deleteFailed);
    request->deleteShareFile(strRoomJid, fileid);
}

void HttpMgr::mucGetPageFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage)
{
    auto* request = new HttpShareFile(this);
    connect(request, &HttpShareFile::signal_mucpageFileInfoRecved, this, &HttpMgr::signal_mucpageFileInfoRecved);
    connect(request, &HttpShareFile::signal_downPagefileInfosFailed, this, &HttpMgr::signal_downPagefileInfosFailed);
    request->getPageFileInfo(strRoomJid, strIndex, strPage);
}

// Search results have the same types as the pages of mucGetPageFileInfo and are kept apart only by
// their signals. The failure signal names just the room, neither the page nor strValue.
void HttpMgr::mucSearchFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                                const QString& strValue)
{
    auto* request = new HttpShareFile(this);
    connect(request, &HttpShareFile::signal_searchFileInfoRecved, this, &HttpMgr::signal_searchFileInfoRecved);
    connect(request, &HttpShareFile::signal_searchfileInfosFailed, this, &HttpMgr::signal_searchfileInfosFailed);
    request->searchFileInfo(strRoomJid, strIndex, strPage, strValue);
}

// Success alone is connected, so a caller should not hold up its work waiting for word of a
// failure.
void HttpMgr::mucUploadShareFile(const QString& strFileDownId, const QString& strFileName, const QString& strRoomJid,
                                 const QString& strFileSize)
{
    auto* request = new HttpShareFile(this);
    connect(request, &HttpShareFile::signal_mucShareFileUploadSuccess,
            this, &HttpMgr::signal_mucShareFileUploadSuccess);
    request->uploadShareFile(strFileDownId, strFileName, strRoomJid, strFileSize);
}

// An answer can come on three signals. signal_regetAuthRequestStatus carries an id list and a
// type, the very arguments of getAuthRequestStatus, so a listener can pass them straight to it.
void HttpMgr::agrOrCancelRequest(const QString& strRequestId, const QString& strSeqId, const QString& strType,
                                 const QString& strStatus)
{
    auto* request = new HttpOpenPlatForm(this);
    connect(request, &HttpOpenPlatForm::signal_updateAuthRequestStatus, this, &HttpMgr::signal_updateAuthRequestStatus);
    connect(request, &HttpOpenPlatForm::signal_regetAuthRequestStatus, this, &HttpMgr::signal_regetAuthRequestStatus);
    connect(request, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
    request->agrOrCancelRequest(strRequestId, strSeqId, strType, strStatus);
}

void HttpMgr::getAuthRequestStatus(const QStringList& requestIdList, const QString& strType)
{
    auto* request = new HttpOpenPlatForm(this);
    connect(request, &HttpOpenPlatForm::signal_getAuthRequestStatus, this, &HttpMgr::signal_getAuthRequestStatus);
    // signal_operateFailed is shared with agrOrCancelRequest and carries just a request id. A
    // listener that needs to know which of the two calls failed has to remember what it started.
    connect(request, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
    request->getRequestStatus(requestIdList, strType);
}
