/*
 * Declares both sides of the server calls: void methods that start them and signals that bring
 * their outcome. A signal is tied to its counterpart in a request class by member pointer, so the
 * parameter lists of the two have to fit, and a changed signal in a request class usually means a
 * change here and in its listeners. The methods and signals are grouped by subject. Their
 * signatures use data types that come in through the request headers, so code that includes this
 * header depends on those as well.
 */
#pragma once

#include "http/CHttpFunNew.h"
#include "http/HttpAtMe.h"
#include "http/HttpCloudEmotion.h"
#include "http/HttpConernOperation.h"
#include "http/HttpContactFun.h"
#include "http/HttpDynamicFun.h"
#include "http/HttpFavorite.h"
#include "http/HttpHistoryMsg.h"
#include "http/HttpOpenPlatForm.h"
#include "http/HttpOrgFun.h"
#include "http/HttpProfileFun.h"
#include "http/HttpShareFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// A forward declaration is enough, since just a pointer is used here; the full type is included
// where the header is set.
class QNetworkRequest;

// The one place features start their server calls from. Each forward makes a fresh request
// object, ties its results to the facade's signal of the same name and starts the call, so
// a caller connects to the facade once; results are not addressed to the caller that
// started them (the forum calls hand back the caller's nSendReqType to tell them apart).
// The facade emits nothing itself and keeps no list of its requests: they release
// themselves after their result.
class HttpMgr : public QObject
{
    Q_OBJECT

public:
    // The caller does not own the object. Deleting it would leave the stored pointer behind, and
    // later calls would return it.
    static HttpMgr* instance();

    // More objects than the shared one can be made. Each relays just the calls started on it, so
    // callers and listeners have to use the same object.
    explicit HttpMgr(QObject* parent = nullptr);

    // "Basic " and the Base64 of "<user>:<md5 hex of the password's Latin-1 bytes>".
    static QString makeBasicAuthorization(const QString& userName, const QString& password);
    // Puts that value on request as its "Authorization" header, but only when the request
    // goes over https to one of the service's own hosts; false (request unchanged) else.
    static bool setBasicAuthorization(QNetworkRequest* request, const QString& userName, const QString& password);

    // Cloud emoticons.
    void addCloudEmotion(QList<CloudEmotionData> dataList);
    void deleteCloudEmotion(const QStringList& requestIds);
    void getCloudEmotionList(const QString& version);
    void getCloudPromotionEmotionList(const QString& version);
    void getCloudPromotionEnable();
    void moveCloudEmotion(const QStringList& requestIds);

    // Colleague circle and forum.
    void addForumBlackList(QString statusId, int timeLimit);
    // The facade neither checks nor reserves nSendReqType values. Callers that listen to the same
    // signal have to agree on different numbers, or each takes the other's result for its own.
    void cancelPraise(DynamicRequestData req, int nSendReqType);
    void clearNotice(DynamicRequestData req, int nSendReqType);
    void commentDynamic(DynamicRequestData req, int nSendReqType);
    void deleteComment(DynamicRequestData req, int nSendReqType);
    void deleteDynamic(DynamicRequestData req, int nSendReqType);
    void getCommentContent(DynamicRequestData req, int nSendReqType);
    void getDynamic(DynamicRequestData req, int nSendReqType);
    void getDynamicById(DynamicRequestData req, int nSendReqType);
    void getForumEssenseStatus(DynamicRequestData req);
    void getHomeTimeline(DynamicRequestData req, bool autoFresh, int nSendReqType);
    void getHotStatus(DynamicRequestData req, int nSendReqType);
    void getHotTopics(DynamicRequestData req, int nSendReqType);
    void getLatestStatusId(bool isForum, int nSendReqType);
    void getLatestTopic(bool isForum, int nSendReqType);
    void getNoticeContent(DynamicRequestData req, int nSendReqType);
    void getNoticeCount(int nSendReqType);
    void getSquareList(DynamicRequestData req, bool autoFresh, int nSendReqType);
    void getTopicClassifyList(bool needTopic, int nSendReqType);
    void getTopicListById(DynamicRequestData req, QString classId, int nSendReqType);
    void praiseDynamic(DynamicRequestData req, int nSendReqType);
    void publishDynamic(DynamicRequestData req, int nSendReqType);
    void queryForumAdmin();
    void searchTopic(DynamicRequestData req, QString keys, int nSendReqType);
    void setForumEssense(QString statusId, int essense);
    void setForumTop(QString statusId, int top, QString topicId, int timeLimit);
    void updateDynamic(DynamicRequestData req, int nSendReqType);

    // Roster and outside friends.
    void addFriend(QString userId, QString nickName, QString groupId, QString groupName);
    void addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName);
    void batchAddFriend(QStringList userIds, QString groupId, QString groupName);
    void changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup);
    void changeRemarkName(QString frdJid, QString newNickName, QString userId);
    // A caller that leaves opResource out sends "pc", here and in deleteOutsideFriend. The default
    // belongs to this declaration, so it has to be changed here and not in the definition.
    void confirmOutsideFriend(QString inviteRequestId, int status, QString groupId, QString nickName,
                              QString opResource = QStringLiteral("pc"));
    void createGroup(QString groupName, bool bInnerGroup);
    void deleteFriend(QString userId);
    void deleteGroup(QString groupId, bool bInnerGroup);
    void deleteOutsideFriend(QString friendUserId, QString opResource = QStringLiteral("pc"));
    void getGroupList(int version);
    void getOutsideFriendList(int version);
    // For outside friend requests; getAuthRequestStatus is the counterpart for application
    // authorisations.
    void getRequestStatus(QStringList requestIds);
    void getUserLabel(QString userId);
    void moveFriend(QString userIds, QString oldGroupId, QString newGroupId, bool bInnerGroup);
    void searchOutsideFriend(QString searchText);

    // Profile cards and labels.
    void addUserLabels(QString labelFlag, QString label, QString userId, QString friendOrLabelFrom);
    void confirmLabel(QString labelId, QString userId);
    void deleteLabel(QString labelId, QString userId);
    void getUserEmails(QString ids, bool bGroup);
    void getVcardInfo(QString userId, int fullVersion);
    void updateVcard(QString vCardJson);

    // Organisation directory.
    void fuzzySearch(const QString& strSearchText, const int& containOrg, const int& pageNo, const int& pageSize);
    void locateOrg(const QString& strFrdJid, bool bLocateOrg);
    void searchOrg(const QString& orgId, const QString& strCompanyCode);

    // A head image from the object storage into localPath. A file name or local path
    // without a dot gets ".jpg"; a thumbnail asks for "<name>.120x120_100.<extension>".
    // The tag comes back in the result.
    void downloadAvatar(const QString& strObjectId, const QString& strLocalPath, const QString& strFileName,
                        int nTag, bool bThumbnail = false);

    // Server message store.
    void deleteMessageBySequence(const QString& strSessionId, const QString& strStartSeq, const QString& strEndSeq);
    // For sequence numbers that do not form one range; deleteMessageBySequence takes a first and a
    // last one instead.
    void deleteMessageBySequenceList(const QString& strSessionId, const QStringList& seqList);
    void deleteMessageByTime(const QString& strSessionId, const QString& strStartTime, const QString& strEndTime);
    void getNotReceiptMessageSendResult(const MessageData& messageData);
    void getNotReceiptMsgListSendResult(const QString& strSessionId, const QStringList& msgIdList);
    void getServerMessage(const QString& strSessionId, const QList<SeqRange>& seqRangeList,
                          const QString& strFromClass);

    // Followed people and @-me messages.
    void deleteConcernMsg(int nType, const QString& strSessionSeqId);
    void operateConcernPeople(const QStringList& strJids, int nType);
    void queryConcernMessageList(qint64 nPageNo, int nPageSize);
    void queryConcernPeopleList(const QString& strVersion);
    void queryConcernTopSessions();
    void sendConcernMessageList(const QString& strSessionSeqIds);
    // strRemoveType is an int in spite of its prefix.
    void deleteAtMeMessage(int strRemoveType, const QString& strRemoveSessionId);
    void queryAtMeMessageList(qint64 strTime, int nPageSize);
    void sendAtMeMessageList(const QString& strSessionSeqIds);

    // Group shared files.
    void mucDeleteShareFile(const QString& strRoomJid, const QString& fileid);
    void mucGetPageFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage);
    void mucSearchFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                           const QString& strValue);
    void mucUploadShareFile(const QString& strFileDownId, const QString& strFileName, const QString& strRoomJid,
                            const QString& strFileSize);

    // Application authorisation requests of system messages.
    void agrOrCancelRequest(const QString& strRequestId, const QString& strSeqId, const QString& strType,
                            const QString& strStatus);
    void getAuthRequestStatus(const QStringList& requestIdList, const QString& strType);

    // Favorites.
    void deleteFavorite(qint64 favoriteCode);
    void getFavoriteList(int pageNumber, int pageSize, const QString& searchText);

signals:
    // The version arrives as a const reference. In a directly connected slot it is valid just
    // until the slot returns, so it has to be copied to be kept.
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                            const QString& strVersion);
    void signal_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                        const QString& strVersion);
    void signal_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString& strVersion);
    void signal_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                         const QString& strVersion);
    void signal_getCloudPromotionEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                     const QString& strVersion);
    // Two flags come side by side: bSucced is about the call, bIsEnable is the answer. A false
    // bIsEnable means something only when bSucced is true.
    void signal_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable, const QString& strIconId,
                                                const QString& strFileName);

    // The default values in these signals count only for a direct emit. A relayed result brings a
    // value for each parameter, because Qt does not connect a signal to one that has more
    // parameters than itself.
    void signal_publishDynamicDone(bool bSucced, int nRepCode = 0, int nSendReqType = 0,
                                   DynamicResponseData repData = DynamicResponseData());
    void signal_deleteDynamicDone(bool bSucced, QString statusId, int nSendReqType = 0);
    // Carries strId and reqType beside nSendReqType, so lists of different kinds can be sorted
    // without a number for each. An empty list does not by itself mean a failure; bSucced decides.
    void signal_getDynamicDone(bool bSucced, QString strId, DynamicRequestData::DynamicReqType reqType,
                               int nSendReqType = 0, QList<DynamicResponseData> dynamicDataList = {},
                               TopicData topicData = TopicData(), int statuscode = 0);
    void signal_updateDynamicDone(bool bSucced, QString id, int nSendReqType = 0,
                                  QList<DynamicResponseData> dynamicDataList = {});
    // The comment's id stands before the status id and nSendReqType before both. The praise
    // signals below have both ids in front of nSendReqType, so a slot cannot be reused between
    // them by position.
    void signal_commentDynamicDone(bool bSucced, int repCode, int nSendReqType = 0, QString id = QString(),
                                   QString strStatusId = QString(),
                                   DynamicResponseData repData = DynamicResponseData());
    // Here the status id stands before the comment's id. Both are QString, so a slot that takes
    // them in the order of signal_commentDynamicDone compiles and works on the wrong id.
    void signal_deleteCommentDone(bool bSucced, int errorCode, QString strStatusId, QString id,
                                  int nSendReqType = 0);
    void signal_praiseDynamicDone(bool bSucced, int repCode, QString id, QString statusId,
                                  int nSendReqType = 0, QString strPraiseId = QString(), int praiseCount = 0);
    // Has no praise id, so praiseCount directly follows nSendReqType, where
    // signal_praiseDynamicDone has strPraiseId between them.
    void signal_cancelPraiseDone(bool bSucced, int repCode, QString id, QString strStatusId,
                                 int nSendReqType = 0, int praiseCount = 0);
    // A noticeCount of 0 alone does not tell an empty result from a failed call; test bSucced
    // before clearing a shown count.
    void signal_getNoticeCountDone(bool bSucced, int noticeCount = 0, int nSendReqType = 0,
                                   QString noticeImgId = QString());
    void signal_clearNoticeDone(bool bSucced, int nSendReqType = 0);
    void signal_getNoticeContentDone(bool bSucced, int nSendReqType = 0,
                                     QList<DynamicResponseData> dynamicDataList = {});
    void signal_getCommentContentDone(bool bSucced, QString id, QString statusId, int nSendReqType = 0,
                                      QString dynamicOwnerUid = QString(),
                                      QList<DynamicResponseData> dynamicDataList = {});
    void signal_getTopicClassDone(bool bSucced, int nSendReqType = 0, QList<TopicClassData> classList = {},
                                  QList<TopicData> topiclist = {});
    void signal_getTopicListByIdDone(bool bSucced, QString classId, int nSendReqType = 0,
                                     QList<TopicData> dataList = {});
    void signal_searchTopicDone(bool bSucced, int nSendReqType = 0, QList<TopicData> dataList = {});
    void signal_getDynamicByIdDone(bool bSucced, int nSendReqType = 0, DynamicResponseData data = DynamicResponseData());
    void signal_getLatestTopicDone(bool bSucced, int nSendReqType = 0, QList<TopicData> topicList = {});
    // Comes from the forum calls that pass RelayAuthorityError. It carries a code but no
    // nSendReqType, so a listener can react to the state of the user but cannot tell which call
    // met it.
    void signal_UserAuthorityError(QString strErrorCode);
    void signal_getHomeTimelineFinished(bool bSucced, int nSendReqType = 0,
                                        QList<DynamicResponseData> dynamicDataList = {});
    void signal_getSquareListFinished(bool bSucced, int nSendReqType = 0,
                                      QList<DynamicResponseData> dynamicDataList = {});
    void signal_getHotTopicsDone(bool bSucced, int nSendReqType = 0, QList<TopicData> dataList = {});
    void signal_getHotStatusDone(bool bSucced, int nSendReqType = 0,
                                 QList<DynamicResponseData> dynamicDataList = {});
    void signal_getLatestStatusIdDone(bool bSucced, int nSendReqType = 0,
                                      DynamicResponseData data = DynamicResponseData());
    // Comes from the forum calls that pass RelayInBlack. Some of them, such as setForumTop and
    // queryForumAdmin, take no nSendReqType, so there the number cannot be one the caller chose.
    void signal_inblack(int nSendReqType = 0);
    void signal_getForumEssenseStatusFinished(bool bSucceed, QList<DynamicResponseData> dynamicDataList = {});
    void signal_setForumTopFinished(bool bSucceed, int iOperateType, QString strStatusId);
    // The status id comes before the operation type, the reverse of signal_setForumTopFinished. A
    // slot written for one does not fit the other.
    void signal_setForumEssenseFinished(bool bSucceed, QString strStatusId, int iEssenseOperateType);
    void signal_addForumBlackListFinished(bool bSucceed);
    void signal_queryForumAdminFinished(bool bSucceed, QStringList topicList = {});

    void signal_GroupList(GroupInfoList grouplist, int nVersion);
    // Carries just the code. The version that was asked for is not repeated, and a list received
    // earlier should be left as it is.
    void signal_getGroupFail(int nStatusCode);
    void signal_groupCreated(bool bSuccess, QString groupname, QString groupid, bool bInnerGroup, int nStatusCode);
    void signal_groupNameChanged(bool bSuccess, QString strGroupNameId, QString groupname, bool bInnerGroup,
                                 int nStatusCode);
    void signal_groupDeleted(bool bSuccess, QString strGroupId, bool bInnerGroup, int nStatusCode);
    void signal_friendAdded(QString frdjid, QString remarkname, QString groupid, QString strGroupName,
                            bool bInnerFriend);
    void signal_addFriendFail(QString frdjid, QString remarkname, QString groupid, QString strGroupName,
                              int nStatusCode);
    void signal_friendDeleted(QString frdjid);
    void signal_delFriendFail(QString frdjid, int nStatusCode);
    // One signal for both outcomes with both group ids, so a listener that moved the friend in its
    // view ahead of the answer can move it back when bSuccess is false.
    void signal_friendMoved(bool bSuccess, QString frdjid, QString oldgroupId, QString newgroupId,
                            bool bInnerGroup, int nStatusCode);
    void signal_remarkNameChanged(QString frdjid, QString remarkname);
    void signal_changeRemarkNameFail(QString frdjid, QString remarkname, int nStatusCode);
    void signal_friendBatchAdded(QStringList userIdToAdd, QString groupid, QString strGroupName);
    void signal_batchAddFriendFail(QStringList userIdToAdd, QString groupid, QString strGroupName,
                                   int nStatusCode);
    // The data comes first and bSuccess second, unlike most results here. Test the flag before
    // using the list.
    void signal_searchOutsideFriend(QList<SearchOutsideFriendData> searchData, bool bSuccess, int nErrorCode);
    void signal_addOutsideFriend(QString strUid, bool bSuccess, int nCode);
    // Has no code, unlike the signal for adding an outside friend, so a failure cannot be
    // explained further from here.
    void signal_deleteOutsideFriend(QString strUid, bool bSuccess);
    void signal_getOutsideFriendList(GroupInfoList grouplist, int nVersion, bool bSuccess);
    void signal_confirmOutsideFriend(QString strInviteRequestId, int nConfirmStatus, bool bSuccess, int nCode);
    // One map answers for the whole list of ids. Look an id up with contains() or value():
    // operator[] on a map that is not const would insert a missing id with 0, which then looks
    // like a status.
    void signal_getRequestStatus(bool bSuccess, QMap<QString, int> mapData);
    void signal_getUserLabel(QString strFrdUid, int nCount, bool bExist);

    void signal_getVcardInfoSuccess(QString username);
    void signal_getVcardInfo(VcardInfo info);
    void signal_getVcardInfoFail(QString username);
    void signal_updateVcard();
    // The code is text here, where the contact signals use an int.
    void signal_updateVcardFail(QString strCode);
    void signal_addUserLabels(LabelData label);
    void signal_addUserLabelsFail();
    void signal_deleteLabel();
    void signal_deleteLabelFail();
    void signal_confirmLabel();
    void signal_confirmLabelFail();
    void signal_getEmailResult(QString strEmail, QString strJId);

    void signal_searchOrgElements(const OrgElementList& orgElementList, const QString& strCompanyCode);
    void searchOrgFail(QString strSearchOrgElementId, int nStatusCode);
    void signal_locateOrgElements(const OrgElementList& orgElementList, QString strFrdJid);
    void signal_locateOrgFail(QString strFrdJid);
    // Carries no jid, unlike the other two outcomes of locateOrg, so a listener has to know which
    // friend it was looking for.
    void signal_noLocate(int nStatusCode);
    void signal_searchFinished(const SearchResponseData& searchResData, int iOrgCount,
                               const OrgElementList& orgElementList, const MucData& roomInfo,
                               QString strSearchText = QString());
    void signal_fuzzySearchFail(QString strSearchText);

    // A listener hears of the downloads of other callers as well and has to compare the tag in the
    // response before it uses the file.
    void signal_downloadAvatarFinished(const HttpResponseData& response);

    void signal_getServerMessageFinished(bool bSucced, const QString& strSessionId, const QString& strFromClass,
                                         const QList<ServerMessageData>& msgDataList);
    // The message is passed by non-const reference: what one directly connected slot changes, the
    // next one sees. Qt cannot queue such a parameter, so receivers have to be connected directly,
    // in the emitting thread. The same holds for the other signals below with a plain reference.
    void signal_getNotReceiptMessageSendResultFinished(bool bIsNeedSetMsgSendFailStatus, MessageData& messageData);
    void signal_getNotReceiptMsgListSendResultFinished(bool bIsSuccess, QString& strSessionId,
                                                       QMap<QString, bool> statusMap);

    void signal_operateConcernPeopleFinished(bool bIsSucess, QStringList& strOperateJids, int nType);
    void signal_queryConcernPeopleListFinished(bool bIsSucess, QStringList& strConcernedJids, QString& strVersion);
    void signal_queryConcernMessageListFinished(bool bIsSucess, QList<ConcernMessageData>& concernMsgDataList);
    void signal_deleteConcernMessageFinished(bool bIsSucess, QString& strSessionSeq);
    // The two lists have the same type, and the sessions with @-me messages come first. Swapping
    // them in a slot would compile.
    void signal_queryConcernTopSessionsFinished(bool bIsSucess, const QStringList& strAtMeSessionIds,
                                                const QStringList& strConcernSessionIds);
    // Uses the same ConcernMessageData list as the followed people's messages; the signal alone
    // tells which kind it is.
    void signal_queryAtMeMessageListFinished(bool bIsSucess, QList<ConcernMessageData>& concernMsgDataList);
    void signal_deleteAtMeMessageFinished(bool bIsSucess, QString& strSessionSeq);

    void signal_deleteSuccess(QString strRoomJid, QString fileid);
    // Has the same parameters as signal_deleteSuccess. In spite of their general names, both
    // belong to shared files alone.
    void signal_deleteFailed(QString strRoomJid, QString fileid);
    void signal_mucpageFileInfoRecved(QString strRoomJid, ShareFileList list);
    void signal_downPagefileInfosFailed(QString strRoomJid);
    void signal_searchFileInfoRecved(QString strRoomJid, ShareFileList list);
    void signal_searchfileInfosFailed(QString strRoomJid);
    void signal_mucShareFileUploadSuccess(QString roomjid, QString deleid, QString fileid);

    void signal_updateAuthRequestStatus(bool bIsSuccess, QString strRequestId, QString strStatus);
    // Tells the listener to ask for the states again and hands over what getAuthRequestStatus
    // needs for that; the facade does not make that second call itself.
    void signal_regetAuthRequestStatus(QStringList requestIdList, QString strType);
    void signal_operateFailed(QString strRequestId);
    void signal_getAuthRequestStatus(bool bIsSuccess, QMap<QString, int> mapData);

    // The request's own signal also carries the service code; it is not relayed.
    void signal_deleteFavoriteFinished(bool bSucced, qlonglong nFavoriteCode);
    // Failed calls arrive here too, so bSucced has to be tested before the page is added to a list
    // already shown.
    void signal_getFavoriteListFinished(bool bSucced, int nPageNumber, int nPageSize, int nTotalCount,
                                        const QList<FavoriteData>& favoriteDataList, int nStatusCode);

private:
    // The values are single bits, so that they can be joined with |. A third report would need 4,
    // since 3 already stands for both of these.
    enum ForumRelay { RelayInBlack = 1, RelayAuthorityError = 2 };

    // A forum request whose black-list and authority reports (as flags say) reach the facade.
    HttpDynamicFun* forumRequest(int relays);

    // A plain pointer without an owner, read and written in instance() alone.
    static HttpMgr* s_pInstance;
};
