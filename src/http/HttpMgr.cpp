#include "http/HttpMgr.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/ServiceHosts.h"
#include "records/HttpRequestData.h"

#include <QNetworkRequest>

HttpMgr* HttpMgr::s_pInstance = nullptr;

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
    return HttpProfileFun::makeBasicAuthorization(password, userName);
}

bool HttpMgr::setBasicAuthorization(QNetworkRequest* request, const QString& userName, const QString& password)
{
    if (!request)
        return false;
    // The password digest is as good as the password: it never leaves for a foreign or
    // plain-text host.
    if (!CServiceHosts::isServiceHost(request->url())) {
        IMLOG_WARN << "Basic authorization withheld from " << CServiceHosts::originKey(request->url()) << "\n";
        return false;
    }
    request->setRawHeader("Authorization", makeBasicAuthorization(userName, password).toLatin1());
    return true;
}

HttpDynamicFun* HttpMgr::forumRequest(int relays)
{
    auto* request = new HttpDynamicFun(this);
    if (relays & RelayAuthorityError)
        connect(request, &HttpDynamicFun::signal_UserAuthorityError, this, &HttpMgr::signal_UserAuthorityError);
    if (relays & RelayInBlack)
        connect(request, &HttpDynamicFun::signal_inblack, this, &HttpMgr::signal_inblack);
    return request;
}

void HttpMgr::downloadAvatar(const QString& strObjectId, const QString& strLocalPath, const QString& strFileName,
                             int nTag, bool bThumbnail)
{
    const HttpRequestData data =
        HttpProfileFun::avatarDownloadRequest(strObjectId, strLocalPath, strFileName, nTag, bThumbnail);

    // The transfer has no parent: it releases itself after its one report.
    auto* request = new CHttpFunNew;
    connect(request, &CHttpFunNew::signal_httpRequestFinished, this, &HttpMgr::signal_downloadAvatarFinished);
    request->startRequest(data);
}

void HttpMgr::addCloudEmotion(QList<CloudEmotionData> dataList)
{
    auto* request = new HttpCloudEmotion(this);
    request->addCloudEmotion(dataList);
    connect(request, &HttpCloudEmotion::signal_addCloudEmotionFinished, this, &HttpMgr::signal_addCloudEmotionFinished);
}

void HttpMgr::deleteCloudEmotion(const QStringList& requestIds)
{
    auto* request = new HttpCloudEmotion(this);
    request->deleteCloudEmotion(requestIds);
    connect(request, &HttpCloudEmotion::signal_deleteCloudEmotionFinished,
            this, &HttpMgr::signal_deleteCloudEmotionFinished);
}

void HttpMgr::getCloudEmotionList(const QString& version)
{
    auto* request = new HttpCloudEmotion(this);
    request->getCloudEmotionList(version);
    connect(request, &HttpCloudEmotion::signal_getCloudEmotionListFinished,
            this, &HttpMgr::signal_getCloudEmotionListFinished);
}

void HttpMgr::getCloudPromotionEmotionList(const QString& version)
{
    auto* request = new HttpCloudEmotion(this);
    request->getCloudPromotionEmotionList(version);
    connect(request, &HttpCloudEmotion::signal_getCloudPromotionEmotionListFinished,
            this, &HttpMgr::signal_getCloudPromotionEmotionListFinished);
}

void HttpMgr::getCloudPromotionEnable()
{
    auto* request = new HttpCloudEmotion(this);
    request->getCloudPromotionEnable();
    connect(request, &HttpCloudEmotion::signal_getCloudPromotionEnableFinished,
            this, &HttpMgr::signal_getCloudPromotionEnableFinished);
}

void HttpMgr::moveCloudEmotion(const QStringList& requestIds)
{
    auto* request = new HttpCloudEmotion(this);
    request->moveCloudEmotion(requestIds);
    connect(request, &HttpCloudEmotion::signal_moveCloudEmotionFinished,
            this, &HttpMgr::signal_moveCloudEmotionFinished);
}

void HttpMgr::addForumBlackList(QString statusId, int timeLimit)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_addForumBlackListFinished,
            this, &HttpMgr::signal_addForumBlackListFinished);
    request->addForumBlackList(statusId, timeLimit);
}

void HttpMgr::cancelPraise(DynamicRequestData req, int nSendReqType)
{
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

void HttpMgr::getDynamicById(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getDynamicByIdDone, this, &HttpMgr::signal_getDynamicByIdDone);
    request->getDynamicById(req, nSendReqType);
}

void HttpMgr::getForumEssenseStatus(DynamicRequestData req)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_getForumEssenseStatusFinished,
            this, &HttpMgr::signal_getForumEssenseStatusFinished);
    request->getForumEssenseStatus(req);
}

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

void HttpMgr::queryForumAdmin()
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_queryForumAdminFinished, this, &HttpMgr::signal_queryForumAdminFinished);
    request->queryForumAdmin();
}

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

void HttpMgr::setForumTop(QString statusId, int top, QString topicId, int timeLimit)
{
    HttpDynamicFun* request = forumRequest(RelayInBlack);
    connect(request, &HttpDynamicFun::signal_setForumTopFinished, this, &HttpMgr::signal_setForumTopFinished);
    request->setForumTop(statusId, top, topicId, timeLimit);
}

void HttpMgr::updateDynamic(DynamicRequestData req, int nSendReqType)
{
    HttpDynamicFun* request = forumRequest(RelayAuthorityError | RelayInBlack);
    connect(request, &HttpDynamicFun::signal_updateDynamicDone, this, &HttpMgr::signal_updateDynamicDone);
    request->updateDynamic(req, nSendReqType);
}

void HttpMgr::addFriend(QString userId, QString nickName, QString groupId, QString groupName)
{
    auto* request = new HttpContactFun(this);
    request->addFriend(userId, nickName, groupId, groupName);
    connect(request, &HttpContactFun::signal_friendAdded, this, &HttpMgr::signal_friendAdded);
    connect(request, &HttpContactFun::signal_addFriendFail, this, &HttpMgr::signal_addFriendFail);
}

void HttpMgr::addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName)
{
    auto* request = new HttpContactFun(this);
    request->addOutsideFriend(friendUserId, reason, groupId, nickName);
    connect(request, &HttpContactFun::signal_addOutsideFriend, this, &HttpMgr::signal_addOutsideFriend);
}

void HttpMgr::batchAddFriend(QStringList userIds, QString groupId, QString groupName)
{
    auto* request = new HttpContactFun(this);
    request->batchAddFriend(userIds, groupId, groupName);
    connect(request, &HttpContactFun::signal_friendBatchAdded, this, &HttpMgr::signal_friendBatchAdded);
    connect(request, &HttpContactFun::signal_batchAddFriendFail, this, &HttpMgr::signal_batchAddFriendFail);
}

void HttpMgr::changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    request->changeGroupName(groupId, newGroupName, bInnerGroup);
    connect(request, &HttpContactFun::signal_groupNameChanged, this, &HttpMgr::signal_groupNameChanged);
}

void HttpMgr::changeRemarkName(QString frdJid, QString newNickName, QString userId)
{
    auto* request = new HttpContactFun(this);
    request->changeRemark(frdJid, newNickName, userId);
    connect(request, &HttpContactFun::signal_remarkNameChanged, this, &HttpMgr::signal_remarkNameChanged);
    connect(request, &HttpContactFun::signal_changeRemarkNameFail, this, &HttpMgr::signal_changeRemarkNameFail);
}

void HttpMgr::confirmOutsideFriend(QString inviteRequestId, int status, QString groupId, QString nickName,
                                   QString opResource)
{
    auto* request = new HttpContactFun(this);
    request->confirmOutsideFriend(inviteRequestId, status, groupId, nickName, opResource);
    connect(request, &HttpContactFun::signal_confirmOutsideFriend, this, &HttpMgr::signal_confirmOutsideFriend);
}

void HttpMgr::createGroup(QString groupName, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    request->createGroup(groupName, bInnerGroup);
    connect(request, &HttpContactFun::signal_groupCreated, this, &HttpMgr::signal_groupCreated);
}

void HttpMgr::deleteFriend(QString userId)
{
    auto* request = new HttpContactFun(this);
    request->deleteFriend(userId);
    connect(request, &HttpContactFun::signal_friendDeleted, this, &HttpMgr::signal_friendDeleted);
    connect(request, &HttpContactFun::signal_delFriendFail, this, &HttpMgr::signal_delFriendFail);
}

void HttpMgr::deleteGroup(QString groupId, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    request->deleteGroup(groupId, bInnerGroup);
    connect(request, &HttpContactFun::signal_groupDeleted, this, &HttpMgr::signal_groupDeleted);
}

void HttpMgr::deleteOutsideFriend(QString friendUserId, QString opResource)
{
    auto* request = new HttpContactFun(this);
    request->deleteOutsideFriend(friendUserId, opResource);
    connect(request, &HttpContactFun::signal_deleteOutsideFriend, this, &HttpMgr::signal_deleteOutsideFriend);
}

void HttpMgr::getGroupList(int version)
{
    auto* request = new HttpContactFun(this);
    request->getGroupList(version);
    connect(request, &HttpContactFun::signal_GroupList, this, &HttpMgr::signal_GroupList);
    connect(request, &HttpContactFun::signal_getGroupFail, this, &HttpMgr::signal_getGroupFail);
}

void HttpMgr::getOutsideFriendList(int version)
{
    auto* request = new HttpContactFun(this);
    request->getOutsideFriendList(version);
    connect(request, &HttpContactFun::signal_getOutsideFriendList, this, &HttpMgr::signal_getOutsideFriendList);
}

void HttpMgr::getRequestStatus(QStringList requestIds)
{
    auto* request = new HttpContactFun(this);
    request->getRequestStatus(requestIds);
    connect(request, &HttpContactFun::signal_getRequestStatus, this, &HttpMgr::signal_getRequestStatus);
}

void HttpMgr::getUserLabel(QString userId)
{
    auto* request = new HttpContactFun(this);
    request->getUserLabel(userId);
    connect(request, &HttpContactFun::signal_getUserLabel, this, &HttpMgr::signal_getUserLabel);
}

void HttpMgr::moveFriend(QString userIds, QString oldGroupId, QString newGroupId, bool bInnerGroup)
{
    auto* request = new HttpContactFun(this);
    request->moveFriend(userIds, oldGroupId, newGroupId, bInnerGroup);
    connect(request, &HttpContactFun::signal_friendMoved, this, &HttpMgr::signal_friendMoved);
}

void HttpMgr::searchOutsideFriend(QString searchText)
{
    auto* request = new HttpContactFun(this);
    request->searchOutsideFriend(searchText);
    connect(request, &HttpContactFun::signal_searchOutsideFriend, this, &HttpMgr::signal_searchOutsideFriend);
}

void HttpMgr::addUserLabels(QString labelFlag, QString label, QString userId, QString friendOrLabelFrom)
{
    auto* request = new HttpProfileFun(this);
    request->addUserLabels(labelFlag, label, userId, friendOrLabelFrom);
    connect(request, &HttpProfileFun::signal_addUserLabels, this, &HttpMgr::signal_addUserLabels);
    connect(request, &HttpProfileFun::signal_addUserLabelsFail, this, &HttpMgr::signal_addUserLabelsFail);
}

void HttpMgr::confirmLabel(QString labelId, QString userId)
{
    auto* request = new HttpProfileFun(this);
    request->confirmLabel(labelId, userId);
    connect(request, &HttpProfileFun::signal_confirmLabel, this, &HttpMgr::signal_confirmLabel);
    connect(request, &HttpProfileFun::signal_confirmLabelFail, this, &HttpMgr::signal_confirmLabelFail);
}

void HttpMgr::deleteLabel(QString labelId, QString userId)
{
    auto* request = new HttpProfileFun(this);
    request->deleteLabel(labelId, userId);
    connect(request, &HttpProfileFun::signal_deleteLabel, this, &HttpMgr::signal_deleteLabel);
    connect(request, &HttpProfileFun::signal_deleteLabelFail, this, &HttpMgr::signal_deleteLabelFail);
}

void HttpMgr::getUserEmails(QString ids, bool bGroup)
{
    auto* request = new HttpProfileFun(this);
    request->getEmails(ids, bGroup);
    connect(request, &HttpProfileFun::signal_getEmailResult, this, &HttpMgr::signal_getEmailResult);
}

void HttpMgr::getVcardInfo(QString userId, int fullVersion)
{
    auto* request = new HttpProfileFun(this);
    request->getVcard(userId, fullVersion);
    connect(request, &HttpProfileFun::signal_getVcardInfo, this, &HttpMgr::signal_getVcardInfo);
    connect(request, &HttpProfileFun::signal_getVcardInfoFail, this, &HttpMgr::signal_getVcardInfoFail);
    connect(request, &HttpProfileFun::signal_getVcardInfoSuccess, this, &HttpMgr::signal_getVcardInfoSuccess);
}

void HttpMgr::updateVcard(QString vCardJson)
{
    auto* request = new HttpProfileFun(this);
    request->updateVcard(vCardJson);
    connect(request, &HttpProfileFun::signal_updateVcard, this, &HttpMgr::signal_updateVcard);
    connect(request, &HttpProfileFun::signal_updateVcardFail, this, &HttpMgr::signal_updateVcardFail);
}

void HttpMgr::fuzzySearch(const QString& strSearchText, const int& containOrg, const int& pageNo, const int& pageSize)
{
    auto* request = new HttpOrgFun(this);
    request->fuzzySearchOrg(strSearchText, containOrg, pageNo, pageSize);
    connect(request, &HttpOrgFun::signal_searchFinished, this, &HttpMgr::signal_searchFinished);
    connect(request, &HttpOrgFun::signal_fuzzySearchFail, this, &HttpMgr::signal_fuzzySearchFail);
}

void HttpMgr::locateOrg(const QString& strFrdJid, bool bLocateOrg)
{
    auto* request = new HttpOrgFun(this);
    request->locateOrg(strFrdJid, bLocateOrg);
    connect(request, &HttpOrgFun::signal_locateOrgElements, this, &HttpMgr::signal_locateOrgElements);
    connect(request, &HttpOrgFun::signal_noLocate, this, &HttpMgr::signal_noLocate);
    connect(request, &HttpOrgFun::signal_locateOrgFail, this, &HttpMgr::signal_locateOrgFail);
}

void HttpMgr::searchOrg(const QString& orgId, const QString& strCompanyCode)
{
    auto* request = new HttpOrgFun(this);
    request->searchOrg(orgId, strCompanyCode);
    connect(request, &HttpOrgFun::signal_searchOrgElements, this, &HttpMgr::signal_searchOrgElements);
    connect(request, &HttpOrgFun::searchOrgFail, this, &HttpMgr::searchOrgFail);
}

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

void HttpMgr::deleteMessageByTime(const QString& strSessionId, const QString& strStartTime, const QString& strEndTime)
{
    auto* request = new HttpHistoryMsg(this);
    request->deleteMessageByTime(strSessionId, strStartTime, strEndTime);
}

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
    request->deleteConcernMsg(nType, strSessionSeqId);
    connect(request, &HttpConernOperation::signal_deleteConcernMessageFinished,
            this, &HttpMgr::signal_deleteConcernMessageFinished);
}

void HttpMgr::operateConcernPeople(const QStringList& strJids, int nType)
{
    auto* request = new HttpConernOperation(this);
    request->operateConcernPeople(strJids, nType);
    connect(request, &HttpConernOperation::signal_operateConcernPeopleFinished,
            this, &HttpMgr::signal_operateConcernPeopleFinished);
}

void HttpMgr::queryConcernMessageList(qint64 nPageNo, int nPageSize)
{
    auto* request = new HttpConernOperation(this);
    request->queryConcernMessageList(nPageNo, nPageSize);
    connect(request, &HttpConernOperation::signal_queryConcernMessageListFinished,
            this, &HttpMgr::signal_queryConcernMessageListFinished);
}

void HttpMgr::queryConcernPeopleList(const QString& strVersion)
{
    auto* request = new HttpConernOperation(this);
    request->queryConcernPeopleList(strVersion);
    connect(request, &HttpConernOperation::signal_queryConcernPeopleListFinished,
            this, &HttpMgr::signal_queryConcernPeopleListFinished);
}

void HttpMgr::queryConcernTopSessions()
{
    auto* request = new HttpConernOperation(this);
    request->queryConcernTopSessions();
    connect(request, &HttpConernOperation::signal_queryConcernTopSessionsFinished,
            this, &HttpMgr::signal_queryConcernTopSessionsFinished);
}

void HttpMgr::sendConcernMessageList(const QString& strSessionSeqIds)
{
    auto* request = new HttpConernOperation(this);
    request->sendConcernMessageList(strSessionSeqIds);
}

void HttpMgr::deleteAtMeMessage(int strRemoveType, const QString& strRemoveSessionId)
{
    auto* request = new HttpAtMe(this);
    request->deleteAtMeMessage(strRemoveType, strRemoveSessionId);
    connect(request, &HttpAtMe::signal_deleteAtMeMessageFinished, this, &HttpMgr::signal_deleteAtMeMessageFinished);
}

void HttpMgr::queryAtMeMessageList(qint64 strTime, int nPageSize)
{
    auto* request = new HttpAtMe(this);
    request->queryAtMeMessageList(strTime, nPageSize);
    connect(request, &HttpAtMe::signal_queryAtMeMessageListFinished,
            this, &HttpMgr::signal_queryAtMeMessageListFinished);
}

void HttpMgr::sendAtMeMessageList(const QString& strSessionSeqIds)
{
    auto* request = new HttpAtMe(this);
    request->sendAtMeMessageList(strSessionSeqIds);
}

void HttpMgr::deleteFavorite(qint64 favoriteCode)
{
    auto* request = new HttpFavorite(this);
    request->deleteFavorite(favoriteCode);
    connect(request, &HttpFavorite::signal_deleteFavoriteFinished, this, &HttpMgr::signal_deleteFavoriteFinished);
}

void HttpMgr::getFavoriteList(int pageNumber, int pageSize, const QString& searchText)
{
    auto* request = new HttpFavorite(this);
    request->getFavoriteList(pageNumber, pageSize, searchText);
    connect(request, &HttpFavorite::signal_getFavoriteListFinished, this, &HttpMgr::signal_getFavoriteListFinished);
}

void HttpMgr::mucDeleteShareFile(const QString& strRoomJid, const QString& fileid)
{
    auto* request = new HttpShareFile(this);
    request->deleteShareFile(strRoomJid, fileid);
    connect(request, &HttpShareFile::signal_deleteSuccess, this, &HttpMgr::signal_deleteSuccess);
    connect(request, &HttpShareFile::signal_deleteFailed, this, &HttpMgr::signal_deleteFailed);
}

void HttpMgr::mucGetPageFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage)
{
    auto* request = new HttpShareFile(this);
    request->getPageFileInfo(strRoomJid, strIndex, strPage);
    connect(request, &HttpShareFile::signal_mucpageFileInfoRecved, this, &HttpMgr::signal_mucpageFileInfoRecved);
    connect(request, &HttpShareFile::signal_downPagefileInfosFailed, this, &HttpMgr::signal_downPagefileInfosFailed);
}

void HttpMgr::mucSearchFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                                const QString& strValue)
{
    auto* request = new HttpShareFile(this);
    request->searchFileInfo(strRoomJid, strIndex, strPage, strValue);
    connect(request, &HttpShareFile::signal_searchFileInfoRecved, this, &HttpMgr::signal_searchFileInfoRecved);
    connect(request, &HttpShareFile::signal_searchfileInfosFailed, this, &HttpMgr::signal_searchfileInfosFailed);
}

void HttpMgr::mucUploadShareFile(const QString& strFileDownId, const QString& strFileName, const QString& strRoomJid,
                                 const QString& strFileSize)
{
    auto* request = new HttpShareFile(this);
    request->uploadShareFile(strFileDownId, strFileName, strRoomJid, strFileSize);
    connect(request, &HttpShareFile::signal_mucShareFileUploadSuccess,
            this, &HttpMgr::signal_mucShareFileUploadSuccess);
}

void HttpMgr::agrOrCancelRequest(const QString& strRequestId, const QString& strSeqId, const QString& strType,
                                 const QString& strStatus)
{
    auto* request = new HttpOpenPlatForm(this);
    request->agrOrCancelRequest(strRequestId, strSeqId, strType, strStatus);
    connect(request, &HttpOpenPlatForm::signal_updateAuthRequestStatus, this, &HttpMgr::signal_updateAuthRequestStatus);
    connect(request, &HttpOpenPlatForm::signal_regetAuthRequestStatus, this, &HttpMgr::signal_regetAuthRequestStatus);
    connect(request, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
}

void HttpMgr::getAuthRequestStatus(const QStringList& requestIdList, const QString& strType)
{
    auto* request = new HttpOpenPlatForm(this);
    request->getRequestStatus(requestIdList, strType);
    connect(request, &HttpOpenPlatForm::signal_getAuthRequestStatus, this, &HttpMgr::signal_getAuthRequestStatus);
    connect(request, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
}
