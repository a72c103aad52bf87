/*
 * Turns calls for database changes into work on one thread. An action is declared three times with
 * matching parameters: a plain method for callers, a signal that the method emits, and a slot that
 * does the work; the same headings order all three sections. The two group-list writes stand
 * apart, as they have a method but no signal or slot. Since requests return nothing, reads send
 * their answer through a separate set of result signals, which reach whoever is connected. A
 * change to one parameter list therefore has to be made in all three places.
 */
#pragma once

#include "records/ContactData.h"
#include "records/CstSrvQukRplyData.h"
#include "records/DBApplicationDataNew.h"
#include "records/DBMenuTreeData.h"
#include "records/DBMessageSave.h"
#include "records/DBServiceData.h"
#include "records/MucData.h"
#include "records/MucMemberSignatureData.h"
#include "records/NoticeData.h"
#include "records/ServiceNumData.h"
#include "records/SessionData.h"
#include "records/UrgentMsgData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The request object through which the shell and the plugins change the basic-data
// database. Each request X emits signal_X, which runs slot_X on the object's thread: at once
// when asked on that thread, queued with copies of the arguments otherwise. Plugins use these
// names through the meta-object, so names and parameter lists must not change. Not a thread,
// despite its name. A writer is never deleted: whoever holds one may keep using it, and each
// request runs on the file open at the time (none open: it fails and the log says so).
class BasicInfoDBOperateThread : public QObject
{
    Q_OBJECT

public:
    // Takes no parent. As with any QObject, the new object belongs to the thread that constructs
    // it until it is moved, and Qt refuses to move an object that has a parent. That thread
    // decides whether a request runs at once or is queued.
    BasicInfoDBOperateThread();
    ~BasicInfoDBOperateThread() override;

    // The context's current writer; null while no context exists.
    static BasicInfoDBOperateThread* instance();

    // bSaveRightNow true (batchSaveLatestFriend, UpdateUnCloseSessionInfo) saves without the
    // request signal: at once on the writer's thread; from any other thread it is queued to
    // the writer's thread, as the connection may only be used where it was opened.

    // DBSession
    // Emits the request with bSaveRightNow false.
    void batchSaveSession(const QList<SessionData>& listSessionData);
    // Like the other requests it returns void, so the caller learns nothing about success. Coming
    // back from the call does not mean the row is gone either, because from another thread the
    // work has only been queued.
    void deleteSession(const QString& strSessionId);

    // DBSessionSetting
    void saveSettingData(const SessionSettingData& settingData);
    // Takes the same record type as saveSettingData, so the compiler cannot tell when one is
    // called in place of the other. The choice between the two is the caller's.
    void updateSettingData(const SessionSettingData& sessionSettingData);
    void deleteSessionSetting(const QString& strSessionJid);

    // DBSessionGroup
    void saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop, qlonglong iIconType);
    // This request and the next two carry the group id and one field each, while saveSessionGroup
    // wants name, top flag and icon type together. A caller that knows just the new name need not
    // look up the other two values.
    void resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName);
    void updateSessionGroupTop(const QString& strGroupId, bool bIsTop);
    // The icon type is a 64-bit qlonglong in the method, signal and slot alike. Narrowing it to
    // int in one of them would cut large values there without an error.
    void updateSessionGroupIconType(const QString& strGroupId, qlonglong iIconType);
    void deleteSessionGroupById(const QString& strGroupId);
    // Session first, group second. The two list versions below put the group first, so the order
    // turns round when one session becomes several; here both arguments are QString and a swap
    // still compiles.
    void addSessionToGroup(const QString& strSessionJid, const QString& strGroupId);
    // Names the session and the group it goes to, but not the group it leaves, so the caller does
    // not have to know where the session was.
    void moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId);
    void deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList);
    // The whole list travels as one request: one emission and one slot call, where
    // addSessionToGroup would need one for each session.
    void addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList);

    // DBUnreadSession
    void saveUnreadSession(const QString& strSessionId);
    // With ids a, b and c this costs one queued event holding one list, against three events for
    // three calls of saveUnreadSession.
    void saveUnreadSessionList(const QStringList& listSessionId);
    void deleteUnreadSession(const QString& strSessionId);
    // Order matters next to the saves. Clear followed by saveUnreadSession from the same thread
    // run in that order, since Qt delivers queued calls from one thread to one receiver as they
    // were posted. A request made on the writer's own thread does not wait, and can run before
    // ones already queued from elsewhere.
    void clearUnreadSession();

    // DBLastTime
    void updateLastTime(const QString& strLastTime);
    // Shares its signature with updateLastTime and updateLatestGroupTime, so a call to the wrong
    // one compiles. The time is passed as text, and the type puts no check on its format.
    void updateLatestSessionSettingTime(const QString& strLatestTime);
    void updateLatestGroupTime(const QString& strLatestTime);
    // The version is a number here, whereas the group, room, service and workbench versions in
    // this class are passed as QString.
    void saveMyFavRoomsVersion(qlonglong nVersion);

    // DBLatestFriend
    void delLatestFriend(const QString& myjid, const QString& frdjid);
    // One jid is enough here, while delLatestFriend needs two, own jid first and friend's jid
    // second. Both of those are QString, so the compiler does not notice them exchanged.
    void delAllLatestFriend(const QString& jid);
    void updateLatestMsg(const QString& strContactJid, const QString& strLastContent, const QString& strLastTime);
    // On the writer's thread both values of bSaveRightNow save before the call returns; the
    // difference is that true emits no signal, so nothing connected to
    // signal_batchSaveLatestFriend hears of it. From another thread true is queued too, so it is
    // no promise that the data is written on return.
    void batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow);
    // Two bools stand side by side, the top flag before the server flag. A call with (jid, true,
    // false) means top and not server; exchanged, it compiles and says the opposite.
    void updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer);
    void deleteLocalSession(const QString& strJID);
    void deleteLocalAllSession();
    void SaveUnCloseSession(const DBFriendData& dataSession);
    // The flag works as in batchSaveLatestFriend. SaveUnCloseSession is the request for a single
    // record and has no such flag.
    void UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow);
    // The order of the sessions goes in as one text rather than a QStringList, so the caller has
    // to join it in the form that the reader of this value splits.
    void SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder);
    void UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold);
    void updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID);
    // The answer comes in signal_getLatestFriendDataResult, whose name does not follow this one.
    // It repeats the search text, which lets a caller match the answer to its question.
    void searchLatestFriend(const QString& strText);
    // Connect to signal_getSessionTimeResult before calling. On the writer's own thread the
    // request runs inside this call, so the answer has already been emitted by the time it returns
    // and a later connection misses it.
    void getLatestSessionTime();
    // One request brings back three lists together in signal_getUnCloseSessionDataResult, so a
    // caller need not combine several answers that might reflect different moments.
    void getUnCloseSessionData(const QStringList& listNoMetion);

    // DBLoginInfo
    void saveLoginAccount(const DBLoginData& lgData);
    // The flag is an int, not a bool. A direct C++ call may pass a bool, which becomes 0 or 1, but
    // a call by name through the meta-object has to give the argument as int or the method is not
    // found.
    void upDateAutoLogin(const QString& strUserID, int nIsAutoLogin);
    void upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl);
    void delLoginAccount(const QString& account);
    void updateLoginPassWord(const QString& strUser, const QString& strPassWord);
    void deleteLoginPassWord(const QString& strUserID);

    // DBLocalFileInfo
    void saveFileRecevieStatus(const QString& strFileID, const QString& strStatus);
    // The cloud requests and the share requests below have the same shapes, file id then path. An
    // id handed to the wrong pair is accepted by the compiler, so the choice of method alone tells
    // the two kinds apart.
    void saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath);
    void DeleteCloudFileLocalPath(const QString& strCloudFileID);
    void saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath);
    void DeleteShareFileLocalPath(const QString& strShareFileID);
    // Two ints follow the id, index first and value second: SaveFileStatus(id, 2, 1) gives status
    // 1 at index 2. The neighbouring requests saveFileRecevieStatus and SaveFileDisplayStatusInfo
    // take their status as text instead.
    void SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus);
    // All six arguments are QString, so position is all that separates them. Both URLs come first
    // and both names after, not the video's pair and then the picture's pair. Despite its prefix
    // nDuration is text, so a number has to be converted before the call.
    void SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl, const QString& strPicUrl, const QString& strVideoName, const QString& strPicName, const QString& nDuration);
    // The key is a message id, as in SaveVideoMessageInfo, and not a file id as in SaveFileStatus.
    void SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus);
    void saveLocalFileInfo(const LocalFileData& localFileData);
    // An entry is named by path and file time together, so a caller that wants to delete has to
    // have kept both, while saveLocalFileInfo takes the complete record.
    void deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime);
    void saveResumeFileInfo(const QString& strFileID, const QString& strFilePath);
    void deleteResumeFileInfo(const QString& strFileID);

    // DBDingMsg
    void saveDingMsg(const DingMsgData& data);
    void updateDingMsg(const DingMsgData& data);
    // The number comes before the session id, the reverse of the requests that put their key
    // first. As qlonglong and QString do not convert into each other, a swap fails to compile
    // here, unlike in the requests made of strings alone.
    void updateReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void updateReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    // Each jid list is one joined text, not a QStringList. The unacknowledged list comes first and
    // the acknowledged one second, and the session id last; exchanging any of the three still
    // compiles.
    void updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void updateAtReply(bool bReaded, const QString& strSessionId);
    void updateRplyed(bool bReplyed, const QString& strSessionId);
    void updateCategory(bool bCategory, const QString& strSessionId);
    void saveFileInfo(const QString& strFileId, const QString& strFilePath);
    // The id alone is enough to delete, so the path given to saveFileInfo need not be known any
    // more.
    void deleteFileInfo(const QString& strFileId);

    // DBDingLastTime
    void updateDingMsgLastTime(const QString& strLastTime);

    // DBDuuMsg
    void saveDuuMsg(const DuuMsgData& data);
    // These requests repeat the shapes of the DBDingMsg group. The longer names are needed, since
    // one class cannot declare two methods with the same name and the same parameter types.
    void updateDuuMsg(const DuuMsgData& data);
    void updateDuuMsgReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void updateDuuMsgReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    void updateDuuMsgConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void updateDuuMsgAtReply(bool bReaded, const QString& strSessionId);
    void updateDuuMsgRplyed(bool bReplyed, const QString& strSessionId);
    void updateDuuMsgCategory(bool bCategory, const QString& strSessionId);
    // Here the session id comes first, while in the requests above it is last. With two QString
    // arguments, copying the order of a neighbouring call puts each value in the other's place and
    // still compiles.
    void updateDuuMsgMethod(const QString& strSessionId, const QString& methodlist);
    void saveDuuMsgFileInfo(const QString& strFileId, const QString& strFilePath);
    void deleteDuuMsgFileInfo(const QString& strFileId);

    // DBFriendInfo
    void batchSaveFriendInfoList(const QList<FriendData>& listFrddata);
    // The flag goes with the two jids as part of what identifies the friend, so a caller has to
    // know which kind of friend it is deleting and not just the jid.
    void delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend);
    // The name and its PY text go in one request, so no other queued request can run between the
    // change of the one and the change of the other being asked for.
    void updateFriendMysetName(const QString& strJid, const QString& strMysetName, const QString& strMysetNamePY);
    void updateFriendPhotoName(const QString& strJid, const QString& strPhotoName);
    // A QMap holds one value for each key, so if the caller inserts the same key twice the later
    // value replaces the earlier one before the request is even made.
    void updateFriendFirstNamePY(const QMap<QString,QString>& mapData);

    // DBDeletedFriend
    void saveDeletedFriend(const QString& jid);
    // The name does not say which table is meant; the heading ties it to saveDeletedFriend. Saving
    // takes one jid but deleting takes two, own jid first.
    void deleteFromTable(const QString& myjid, const QString& frdjid);

    // DBGroup
    void saveGroup(const CRosterInfoData& groupData);
    // A roster's groups (or the outside friends' groups), written in slices like a friend
    // list; changes asked later wait behind them. Not requests of the meta-object, whose
    // methods plugins know by name; they run on the object's thread as requests do.
    void saveGroupList(const GroupInfoList& groups);
    // Takes the same GroupInfoList type as saveGroupList, so the method called is what decides
    // between roster groups and outside groups. No signal or slot uses this type, so an observer
    // of the signals does not see either write.
    void saveOutsideFriendGroupList(const GroupInfoList& groups);
    void delGroupById(const QString& strGroupId);
    void updateGroup(const QString& strGroupId, const QString& strGroupName);
    // The version is passed as text, but signal_getGroupVersionInfoResult answers with int. Text
    // such as "17" can come back as 17; text that is not a number, or one above 2147483647, has no
    // exact int to come back as.
    void saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    // Has the same parameter type as saveGroup. A group sent to the wrong one of the two is not
    // caught by the compiler, and the same holds for the delete, update and version requests of
    // both families.
    void saveOutsideFriendGroup(const CRosterInfoData& groupData);
    void delOutsideFriendGroupById(const QString& strGroupId);
    void updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName);
    void saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    // One answer, signal_getGroupVersionInfoResult, brings the inner and the outside groups
    // together with both versions, so there is no second request for the outside half.
    void getGroupVersionInfo(const QString& strMyJid);

    // DBMuc
    void updateMuc(const QString& jid, const MucData& mucData);
    void saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList);
    void deleteMucMember(const QString& roomJid, const QString& memberJid);
    // Prefer this to a loop over deleteMucMember when several members leave one room: it makes one
    // request whatever the length of the list.
    void batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid);
    void deleteMuc(const QString& roomJid);
    void updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify);
    void updateMucManager(const QString& strRoomJid, const QString& strManagerJid);
    void updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent);
    void updateMucVersion(const QString& strRoomJid, const QString& strVersion);
    // The state is passed as text although the name sounds like a yes or no, so a bool has to be
    // turned into the text that readers of this value expect.
    void updateMucIsExit(const QString& strRoomJid, const QString& strExist);
    void updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath);
    // Four strings in a fixed order: room, friend, signature, and the PY text of the signature.
    // Nothing but the order keeps the two jids apart.
    void updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign, const QString& strMucSignPY);
    // The list version for one room. Signatures for two rooms need two calls, as the room jid is
    // given once for the whole map.
    void updateMuSignatureList(const QString& roomJid, const QMap<QString,MucMemberSignatureData>& updateSignatureMap);
    void updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen);
    void updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen);
    void updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen);
    // The sense of this flag is reversed against the three above: there true opens something, here
    // true means that chat is disabled.
    void updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable);
    // No request here adds or removes a single sub-owner, so a caller that changes one passes a
    // list again.
    void updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList);
    // Keyed by the user's own jid, so it is one version per user. The version of a single room
    // goes through updateMucVersion, which is keyed by the room.
    void saveRoomIdVersion(const QString& strMyJid, const QString& strVersion);
    void updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable);
    void updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen);
    // Type first, maximum second: (id, 1, 500) means type 1 with up to 500 users. Exchanged, the
    // two ints compile as type 500 with one user.
    void updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers);
    // Answered by signal_searchLocalMucDataByMemberResult with the search text repeated. Typing
    // quickly can leave several searches waiting, and the repeated text shows which of them an
    // answer belongs to.
    void searchLocalMucDataByMember(const QString& strText);
    void getAllMyLocalMucData();
    // The answer, signal_getLocalRoomMembersDataResult, carries the room jid, so several rooms can
    // be asked for in a row and their answers still told apart.
    void getRoomMemberByJid(const QString& roomJid);

    // DBRoomNotice
    void updateNotice(const QString& strRoomJid, const NoticeData& noticedata);

    // DBServiceNumber
    void saveSericeNum(const DBServiceData& serviceData);
    // Takes a list even for one code, so a single deletion is a list with one element. The
    // spelling of this name is part of what is looked up by name in its signal and slot and has to
    // stay.
    void delSericeNum(const QStringList& listServiceCode);
    void saveServiceVersion(const QString& strMyJid, const QString& strVersion);
    // Same record type as saveSericeNum under a different request; the record does not steer the
    // choice, the caller does.
    void saveLocalServiceNumberData(const DBServiceData& serviceData);

    // DBWorkBenchApp
    void saveWorkBenchAllAplication(const QString& strRoleId, const DBApplicationDataNew& appData, int nGroupType);
    void saveApplication(const DBApplicationDataNew& appData);
    void delApplicationInRole(const QString& strRoleId, const QString& strAppCode, int nType);
    // Needs the code alone, whereas delApplicationInRole also needs the role and the type. A
    // caller that has no role at hand cannot use that one as a substitute.
    void delApplicationInCenter(const QString& strAppCode);
    void saveWorkBenchVersion(const QString& strRoleId, int nType, const QString& strVersion);
    // Here the version stands alone, without a key. saveWorkBenchVersion above needs a role and a
    // type, so its versions are told apart by those two values.
    void saveWorkBenchCenterVersion(const QString& strVersion);
    void saveWorkBenchAllCenterApplication(const DBApplicationDataNew& appData);
    void updateApplicationTip(const QString& strRoleId, const QString& strAppCode, bool bIsTip);
    // The same tip flag as in updateApplicationTip, but without a role, so this request cannot be
    // limited to one role.
    void updateApplication(const QString& strAppCode, bool bIsTip);
    void delRecommendApplication(const QString& strAppCode);
    void saveApplicationTaskList(const QMap<QString,QString>& mapAppTaskList);
    // Deleting takes a plain list of strings, without the values that saveApplicationTaskList
    // passes in its map.
    void delApplicationTaskList(const QStringList& appTaskList);

    // DBWorkBenchMenu
    void saveWorkBenchMenuTree(const DBMenuTreeData& data, const QString& strFunctionId);
    void saveWorkBenchFunctionVersion(const QString& strFunctionId, const QString& strVersion);
    // Puts the tree and its version into one request. Asked separately through the two methods
    // above, other queued requests could run in between, and a reader could then meet the new tree
    // with the old version or the reverse.
    void saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& listDBdata, const QString& strFunctionId, const QString& strVersion);

    // DBCloudImg
    void updateEmoVersion(int nType, const QString& strVersion);

    // DBChannel
    void saveChannel(const CSChannelData& channelData);
    void saveQuickReply(const CstSrvQukRplyData& qukRplyData);
    // Quick replies exist in two families with equal parameter types, this one and the
    // DBChannelQuickRply one below. An id saved through one family should be deleted through the
    // same family, and the compiler does not check that.
    void deleteQuickReply(const QString& qukRplyId);
    void saveChannelTopList(const QString& strUserID, const QString& channelTopList);

    // DBChannelQuickRply
    void saveChannelQuickReply(const CstSrvQukRplyData& qukRplyData);
    void deleteChannelQuickReply(const QString& qukRplyId);

    // DBAgentSession
    void saveAgentSessionId(const QString& strSessionId, const QString& strAgentSessionId);

    // DBCommentAgent
    void saveCommentAgentSession(const QString& strAgentSessionId);

    // DBChatSummary
    void saveChatSum(const ChatSummaryData& qukRplyData);
    // The parameter name is shared with the quick reply requests, but the id belongs to a
    // ChatSummaryData saved by saveChatSum. Parameter names are not part of the signature that Qt
    // matches; types are.
    void deleteChatSum(const QString& qukRplyId);

    // DBChatSum
    void saveChatSumAgentSession(const QString& strAgentSessionId);

    // DBChatAndQuickVersion
    void saveVersion(const QString& strJid, const QString& strKind, const QString& version);

    // DBAgentInfo
    void saveAgentInfoList(const QList<AgentData>& listAgentData);

private:
    // Runs at once on the object's thread, else queued to it behind the requests before it.
    void onWriterThread(const std::function<void()>& run);

signals:

    // DBSession
    void signal_batchSaveSession(const QList<SessionData>& listSessionData, bool bSaveRightNow);
    // Signals have no body in the class, as Qt's moc generates it. They are public since Qt 5, so
    // code outside can emit or invoke one directly, and the connected slot then runs just as it
    // does for the plain method.
    void signal_deleteSession(const QString& strSessionId);

    // DBSessionSetting
    void signal_saveSettingData(const SessionSettingData& settingData);
    // When delivery is queued Qt stores a copy of each argument, so the reference here may point
    // to a local variable that is gone before the slot runs. The type must be copyable and known
    // to Qt's meta-type system, otherwise the queued call is dropped with a warning.
    void signal_updateSettingData(const SessionSettingData& sessionSettingData);
    void signal_deleteSessionSetting(const QString& strSessionJid);

    // DBSessionGroup
    void signal_saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop, qlonglong iIconType);
    void signal_resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName);
    void signal_updateSessionGroupTop(const QString& strGroupId, bool bIsTop);
    void signal_updateSessionGroupIconType(const QString& strGroupId, qlonglong iIconType);
    void signal_deleteSessionGroupById(const QString& strGroupId);
    void signal_addSessionToGroup(const QString& strSessionJid, const QString& strGroupId);
    void signal_moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId);
    void signal_deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList);
    void signal_addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList);

    // DBUnreadSession
    void signal_saveUnreadSession(const QString& strSessionId);
    // Copying the list for the queue is cheap because Qt containers share their data until one
    // side writes. A caller that appends to its own list afterwards gets a separate copy, and the
    // waiting request keeps the old contents.
    void signal_saveUnreadSessionList(const QStringList& listSessionId);
    void signal_deleteUnreadSession(const QString& strSessionId);
    void signal_clearUnreadSession();

    // DBLastTime
    void signal_updateLastTime(const QString& strLastTime);
    void signal_updateLatestSessionSettingTime(const QString& strLatestTime);
    void signal_updateLatestGroupTime(const QString& strLatestTime);
    void signal_saveMyFavRoomsVersion(qlonglong nVersion);

    // DBLatestFriend
    void signal_delLatestFriend(const QString& myjid, const QString& frdjid);
    void signal_delAllLatestFriend(const QString& jid);
    void signal_updateLatestMsg(const QString& strContactJid, const QString& strLastContent, const QString& strLastTime);
    // The method emits this just when its flag is false, as true takes the path without a signal.
    // A true value reaches the slot this way only if someone emits the signal directly.
    void signal_batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow);
    void signal_updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer);
    void signal_deleteLocalSession(const QString& strJID);
    void signal_deleteLocalAllSession();
    void signal_SaveUnCloseSession(const DBFriendData& dataSession);
    void signal_UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow);
    void signal_SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder);
    void signal_UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold);
    void signal_updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID);
    // A question, not an answer. Code that waits for data has to connect to the matching Result
    // signal further down.
    void signal_searchLatestFriend(const QString& strText);
    void signal_getLatestSessionTime();
    void signal_getUnCloseSessionData(const QStringList& listNoMetion);

    // DBLoginInfo
    void signal_saveLoginAccount(const DBLoginData& lgData);
    void signal_upDateAutoLogin(const QString& strUserID, int nIsAutoLogin);
    void signal_upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl);
    void signal_delLoginAccount(const QString& account);
    void signal_updateLoginPassWord(const QString& strUser, const QString& strPassWord);
    void signal_deleteLoginPassWord(const QString& strUserID);

    // DBLocalFileInfo
    void signal_saveFileRecevieStatus(const QString& strFileID, const QString& strStatus);
    void signal_saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath);
    void signal_DeleteCloudFileLocalPath(const QString& strCloudFileID);
    void signal_saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath);
    void signal_DeleteShareFileLocalPath(const QString& strShareFileID);
    void signal_SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus);
    // Argument order has to be the same in method, signal and slot. With six equal types a
    // different order in one of them would compile and quietly put values in the wrong fields.
    void signal_SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl, const QString& strPicUrl, const QString& strVideoName, const QString& strPicName, const QString& nDuration);
    void signal_SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus);
    void signal_saveLocalFileInfo(const LocalFileData& localFileData);
    void signal_deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime);
    void signal_saveResumeFileInfo(const QString& strFileID, const QString& strFilePath);
    void signal_deleteResumeFileInfo(const QString& strFileID);

    // DBDingMsg
    void signal_saveDingMsg(const DingMsgData& data);
    void signal_updateDingMsg(const DingMsgData& data);
    void signal_updateReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void signal_updateReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    void signal_updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void signal_updateAtReply(bool bReaded, const QString& strSessionId);
    void signal_updateRplyed(bool bReplyed, const QString& strSessionId);
    void signal_updateCategory(bool bCategory, const QString& strSessionId);
    void signal_saveFileInfo(const QString& strFileId, const QString& strFilePath);
    void signal_deleteFileInfo(const QString& strFileId);

    // DBDingLastTime
    void signal_updateDingMsgLastTime(const QString& strLastTime);

    // DBDuuMsg
    void signal_saveDuuMsg(const DuuMsgData& data);
    void signal_updateDuuMsg(const DuuMsgData& data);
    void signal_updateDuuMsgReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void signal_updateDuuMsgReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    void signal_updateDuuMsgConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void signal_updateDuuMsgAtReply(bool bReaded, const QString& strSessionId);
    void signal_updateDuuMsgRplyed(bool bReplyed, const QString& strSessionId);
    void signal_updateDuuMsgCategory(bool bCategory, const QString& strSessionId);
    void signal_updateDuuMsgMethod(const QString& strSessionId, const QString& methodlist);
    void signal_saveDuuMsgFileInfo(const QString& strFileId, const QString& strFilePath);
    void signal_deleteDuuMsgFileInfo(const QString& strFileId);

    // DBFriendInfo
    void signal_batchSaveFriendInfoList(const QList<FriendData>& listFrddata);
    void signal_delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend);
    void signal_updateFriendMysetName(const QString& strJid, const QString& strMysetName, const QString& strMysetNamePY);
    void signal_updateFriendPhotoName(const QString& strJid, const QString& strPhotoName);
    // The map is written without a space after the comma, while the result signals have one. That
    // makes no difference to lookups, since Qt compares normalised type names.
    void signal_updateFriendFirstNamePY(const QMap<QString,QString>& mapData);

    // DBDeletedFriend
    void signal_saveDeletedFriend(const QString& jid);
    void signal_deleteFromTable(const QString& myjid, const QString& frdjid);

    // DBGroup
    void signal_saveGroup(const CRosterInfoData& groupData);
    void signal_delGroupById(const QString& strGroupId);
    void signal_updateGroup(const QString& strGroupId, const QString& strGroupName);
    void signal_saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    void signal_saveOutsideFriendGroup(const CRosterInfoData& groupData);
    void signal_delOutsideFriendGroupById(const QString& strGroupId);
    void signal_updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName);
    void signal_saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    void signal_getGroupVersionInfo(const QString& strMyJid);

    // DBMuc
    void signal_updateMuc(const QString& jid, const MucData& mucData);
    void signal_saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList);
    void signal_deleteMucMember(const QString& roomJid, const QString& memberJid);
    void signal_batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid);
    void signal_deleteMuc(const QString& roomJid);
    // The enum is written with its class scope because moc records parameter types as text.
    // Shortened to MucClassify, the recorded signature would change and a lookup by the full name
    // would no longer match.
    void signal_updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify);
    void signal_updateMucManager(const QString& strRoomJid, const QString& strManagerJid);
    void signal_updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent);
    void signal_updateMucVersion(const QString& strRoomJid, const QString& strVersion);
    void signal_updateMucIsExit(const QString& strRoomJid, const QString& strExist);
    void signal_updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath);
    void signal_updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign, const QString& strMucSignPY);
    void signal_updateMuSignatureList(const QString& roomJid, const QMap<QString,MucMemberSignatureData>& updateSignatureMap);
    void signal_updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen);
    void signal_updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen);
    void signal_updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen);
    void signal_updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable);
    void signal_updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList);
    void signal_saveRoomIdVersion(const QString& strMyJid, const QString& strVersion);
    void signal_updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable);
    void signal_updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen);
    void signal_updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers);
    void signal_searchLocalMucDataByMember(const QString& strText);
    void signal_getAllMyLocalMucData();
    void signal_getRoomMemberByJid(const QString& roomJid);

    // DBRoomNotice
    void signal_updateNotice(const QString& strRoomJid, const NoticeData& noticedata);

    // DBServiceNumber
    void signal_saveSericeNum(const DBServiceData& serviceData);
    void signal_delSericeNum(const QStringList& listServiceCode);
    void signal_saveServiceVersion(const QString& strMyJid, const QString& strVersion);
    void signal_saveLocalServiceNumberData(const DBServiceData& serviceData);

    // DBWorkBenchApp
    void signal_saveWorkBenchAllAplication(const QString& strRoleId, const DBApplicationDataNew& appData, int nGroupType);
    void signal_saveApplication(const DBApplicationDataNew& appData);
    void signal_delApplicationInRole(const QString& strRoleId, const QString& strAppCode, int nType);
    void signal_delApplicationInCenter(const QString& strAppCode);
    void signal_saveWorkBenchVersion(const QString& strRoleId, int nType, const QString& strVersion);
    void signal_saveWorkBenchCenterVersion(const QString& strVersion);
    void signal_saveWorkBenchAllCenterApplication(const DBApplicationDataNew& appData);
    void signal_updateApplicationTip(const QString& strRoleId, const QString& strAppCode, bool bIsTip);
    void signal_updateApplication(const QString& strAppCode, bool bIsTip);
    void signal_delRecommendApplication(const QString& strAppCode);
    void signal_saveApplicationTaskList(const QMap<QString,QString>& mapAppTaskList);
    void signal_delApplicationTaskList(const QStringList& appTaskList);

    // DBWorkBenchMenu
    void signal_saveWorkBenchMenuTree(const DBMenuTreeData& data, const QString& strFunctionId);
    void signal_saveWorkBenchFunctionVersion(const QString& strFunctionId, const QString& strVersion);
    // Carries three arguments of which the list can be large. The queued copy shares the list's
    // data with the caller, so passing a whole tree does not copy every node at that moment.
    void signal_saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& listDBdata, const QString& strFunctionId, const QString& strVersion);

    // DBCloudImg
    void signal_updateEmoVersion(int nType, const QString& strVersion);

    // DBChannel
    void signal_saveChannel(const CSChannelData& channelData);
    void signal_saveQuickReply(const CstSrvQukRplyData& qukRplyData);
    void signal_deleteQuickReply(const QString& qukRplyId);
    void signal_saveChannelTopList(const QString& strUserID, const QString& channelTopList);

    // DBChannelQuickRply
    void signal_saveChannelQuickReply(const CstSrvQukRplyData& qukRplyData);
    void signal_deleteChannelQuickReply(const QString& qukRplyId);

    // DBAgentSession
    void signal_saveAgentSessionId(const QString& strSessionId, const QString& strAgentSessionId);

    // DBCommentAgent
    void signal_saveCommentAgentSession(const QString& strAgentSessionId);

    // DBChatSummary
    void signal_saveChatSum(const ChatSummaryData& qukRplyData);
    void signal_deleteChatSum(const QString& qukRplyId);

    // DBChatSum
    void signal_saveChatSumAgentSession(const QString& strAgentSessionId);

    // DBChatAndQuickVersion
    void signal_saveVersion(const QString& strJid, const QString& strKind, const QString& version);

    // DBAgentInfo
    void signal_saveAgentInfoList(const QList<AgentData>& listAgentData);

    // Answers of the reading requests, emitted also when nothing was found.
    void signal_getGroupVersionInfoResult(const QList<GroupData>& listInnerGroup,
                                          const QList<GroupData>& listOutGroup, int nInnerVersion,
                                          int nOutVersion);
    // With nothing found the map is empty. Test a key with contains(), because value() gives an
    // empty string for a missing key and so looks the same as an entry without a time.
    void signal_getSessionTimeResult(const QMap<QString, QString>& mapSessionTime);
    // A QMap is walked in key order, so a listener that wants another order, such as by time, has
    // to sort the entries itself.
    void signal_getLatestFriendDataResult(const QString& strSearhText,
                                          const QMap<QString, FriendData>& mapFriendData);
    // Results go to all connected listeners, including those that did not ask. If one view
    // searches "a" and another "ab", both receive both answers, and each should pass over those
    // whose text is not its own.
    void signal_searchLocalMucDataByMemberResult(const QString& strSearhText, const QList<MucData>& listMucData);
    // Carries nothing that identifies the asker. It is emitted on the writer's thread, so a
    // receiver object living on the GUI thread gets it queued there, while a lambda connected
    // without a context object runs on the writer's thread and must not touch widgets.
    void signal_getAllMyLocalMucDataResult(const QList<MucData>& listMucData);
    void signal_getLocalRoomMembersDataResult(const QString& strRoomJid,
                                              const QMap<QString, MucMemberData>& mspMucMemberData);
    // The three lists have the same type, so a handler that declares them in another order still
    // connects and shows sessions in the wrong place.
    void signal_getUnCloseSessionDataResult(const QList<DBFriendData>& listOrderNormalUnCloseSession,
                                            const QList<DBFriendData>& listOrderNoMetionSession,
                                            const QList<DBFriendData>& listOrderInFoldServerSession);

public slots:

    // DBSession
    void slot_batchSaveSession(const QList<SessionData>& listSessionData, bool bSaveRightNow);
    // Slots are ordinary public methods as well. Called directly they run on the caller's thread,
    // with no switch to the writer's, and a Qt SQL connection may be used only from the thread
    // that opened it. Other threads should go through the request method.
    void slot_deleteSession(const QString& strSessionId);

    // DBSessionSetting
    void slot_saveSettingData(const SessionSettingData& settingData);
    void slot_updateSettingData(const SessionSettingData& sessionSettingData);
    void slot_deleteSessionSetting(const QString& strSessionJid);

    // DBSessionGroup
    void slot_saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop, qlonglong iIconType);
    // An added overload with the same name would make
    // &BasicInfoDBOperateThread::slot_resetSessionGroupName ambiguous in a connect, which would
    // then need qOverload or a cast.
    void slot_resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName);
    void slot_updateSessionGroupTop(const QString& strGroupId, bool bIsTop);
    void slot_updateSessionGroupIconType(const QString& strGroupId, qlonglong iIconType);
    void slot_deleteSessionGroupById(const QString& strGroupId);
    void slot_addSessionToGroup(const QString& strSessionJid, const QString& strGroupId);
    void slot_moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId);
    void slot_deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList);
    void slot_addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList);

    // DBUnreadSession
    void slot_saveUnreadSession(const QString& strSessionId);
    void slot_saveUnreadSessionList(const QStringList& listSessionId);
    void slot_deleteUnreadSession(const QString& strSessionId);
    void slot_clearUnreadSession();

    // DBLastTime
    void slot_updateLastTime(const QString& strLastTime);
    void slot_updateLatestSessionSettingTime(const QString& strLatestTime);
    void slot_updateLatestGroupTime(const QString& strLatestTime);
    void slot_saveMyFavRoomsVersion(qlonglong nVersion);

    // DBLatestFriend
    void slot_delLatestFriend(const QString& myjid, const QString& frdjid);
    void slot_delAllLatestFriend(const QString& jid);
    void slot_updateLatestMsg(const QString& strContactJid, const QString& strLastContent, const QString& strLastTime);
    // The flag has to remain in the parameter list although the emitted requests carry false,
    // because removing it would change the signature under which the slot is found by name.
    void slot_batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow);
    void slot_updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer);
    void slot_deleteLocalSession(const QString& strJID);
    void slot_deleteLocalAllSession();
    void slot_SaveUnCloseSession(const DBFriendData& dataSession);
    void slot_UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow);
    void slot_SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder);
    void slot_UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold);
    void slot_updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID);
    void slot_searchLatestFriend(const QString& strText);
    void slot_getLatestSessionTime();
    // Returns nothing, like the two reading slots before it: even a direct call on the writer's
    // thread gets its data through the result signal.
    void slot_getUnCloseSessionData(const QStringList& listNoMetion);

    // DBLoginInfo
    void slot_saveLoginAccount(const DBLoginData& lgData);
    void slot_upDateAutoLogin(const QString& strUserID, int nIsAutoLogin);
    void slot_upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl);
    void slot_delLoginAccount(const QString& account);
    void slot_updateLoginPassWord(const QString& strUser, const QString& strPassWord);
    void slot_deleteLoginPassWord(const QString& strUserID);

    // DBLocalFileInfo
    void slot_saveFileRecevieStatus(const QString& strFileID, const QString& strStatus);
    void slot_saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath);
    void slot_DeleteCloudFileLocalPath(const QString& strCloudFileID);
    void slot_saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath);
    void slot_DeleteShareFileLocalPath(const QString& strShareFileID);
    void slot_SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus);
    // Work in a slot holds up the writer's thread, and requests queued behind it wait until it
    // returns. A slow step added here would delay unrelated saves and reads as well.
    void slot_SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl, const QString& strPicUrl, const QString& strVideoName, const QString& strPicName, const QString& nDuration);
    void slot_SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus);
    void slot_saveLocalFileInfo(const LocalFileData& localFileData);
    void slot_deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime);
    void slot_saveResumeFileInfo(const QString& strFileID, const QString& strFilePath);
    void slot_deleteResumeFileInfo(const QString& strFileID);

    // DBDingMsg
    void slot_saveDingMsg(const DingMsgData& data);
    void slot_updateDingMsg(const DingMsgData& data);
    void slot_updateReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void slot_updateReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    void slot_updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void slot_updateAtReply(bool bReaded, const QString& strSessionId);
    void slot_updateRplyed(bool bReplyed, const QString& strSessionId);
    void slot_updateCategory(bool bCategory, const QString& strSessionId);
    void slot_saveFileInfo(const QString& strFileId, const QString& strFilePath);
    void slot_deleteFileInfo(const QString& strFileId);

    // DBDingLastTime
    void slot_updateDingMsgLastTime(const QString& strLastTime);

    // DBDuuMsg
    void slot_saveDuuMsg(const DuuMsgData& data);
    void slot_updateDuuMsg(const DuuMsgData& data);
    void slot_updateDuuMsgReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId);
    void slot_updateDuuMsgReadSeq(qlonglong nReadSeq, const QString& strSessionId);
    void slot_updateDuuMsgConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId);
    void slot_updateDuuMsgAtReply(bool bReaded, const QString& strSessionId);
    void slot_updateDuuMsgRplyed(bool bReplyed, const QString& strSessionId);
    void slot_updateDuuMsgCategory(bool bCategory, const QString& strSessionId);
    // Keeps the session id in front, as its signal does. Bringing it into line with the
    // neighbouring slots would have to be done in all three declarations and in the callers at
    // once.
    void slot_updateDuuMsgMethod(const QString& strSessionId, const QString& methodlist);
    void slot_saveDuuMsgFileInfo(const QString& strFileId, const QString& strFilePath);
    void slot_deleteDuuMsgFileInfo(const QString& strFileId);

    // DBFriendInfo
    void slot_batchSaveFriendInfoList(const QList<FriendData>& listFrddata);
    void slot_delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend);
    void slot_updateFriendMysetName(const QString& strJid, const QString& strMysetName, const QString& strMysetNamePY);
    void slot_updateFriendPhotoName(const QString& strJid, const QString& strPhotoName);
    void slot_updateFriendFirstNamePY(const QMap<QString,QString>& mapData);

    // DBDeletedFriend
    void slot_saveDeletedFriend(const QString& jid);
    void slot_deleteFromTable(const QString& myjid, const QString& frdjid);

    // DBGroup
    void slot_saveGroup(const CRosterInfoData& groupData);
    void slot_delGroupById(const QString& strGroupId);
    void slot_updateGroup(const QString& strGroupId, const QString& strGroupName);
    void slot_saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    void slot_saveOutsideFriendGroup(const CRosterInfoData& groupData);
    void slot_delOutsideFriendGroupById(const QString& strGroupId);
    void slot_updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName);
    void slot_saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    void slot_getGroupVersionInfo(const QString& strMyJid);

    // DBMuc
    void slot_updateMuc(const QString& jid, const MucData& mucData);
    void slot_saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList);
    void slot_deleteMucMember(const QString& roomJid, const QString& memberJid);
    void slot_batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid);
    void slot_deleteMuc(const QString& roomJid);
    // For a queued call the enum has to be known to the meta-type system like the record types do,
    // although it is only a number underneath.
    void slot_updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify);
    void slot_updateMucManager(const QString& strRoomJid, const QString& strManagerJid);
    void slot_updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent);
    void slot_updateMucVersion(const QString& strRoomJid, const QString& strVersion);
    void slot_updateMucIsExit(const QString& strRoomJid, const QString& strExist);
    void slot_updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath);
    void slot_updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign, const QString& strMucSignPY);
    void slot_updateMuSignatureList(const QString& roomJid, const QMap<QString,MucMemberSignatureData>& updateSignatureMap);
    void slot_updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen);
    void slot_updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen);
    void slot_updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen);
    void slot_updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable);
    void slot_updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList);
    void slot_saveRoomIdVersion(const QString& strMyJid, const QString& strVersion);
    void slot_updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable);
    void slot_updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen);
    void slot_updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers);
    void slot_searchLocalMucDataByMember(const QString& strText);
    void slot_getAllMyLocalMucData();
    // Results are announced even for a room without members, so a listener can end its waiting
    // state on an empty map instead of needing a timeout.
    void slot_getRoomMemberByJid(const QString& roomJid);

    // DBRoomNotice
    void slot_updateNotice(const QString& strRoomJid, const NoticeData& noticedata);

    // DBServiceNumber
    void slot_saveSericeNum(const DBServiceData& serviceData);
    void slot_delSericeNum(const QStringList& listServiceCode);
    void slot_saveServiceVersion(const QString& strMyJid, const QString& strVersion);
    void slot_saveLocalServiceNumberData(const DBServiceData& serviceData);

    // DBWorkBenchApp
    void slot_saveWorkBenchAllAplication(const QString& strRoleId, const DBApplicationDataNew& appData, int nGroupType);
    void slot_saveApplication(const DBApplicationDataNew& appData);
    void slot_delApplicationInRole(const QString& strRoleId, const QString& strAppCode, int nType);
    void slot_delApplicationInCenter(const QString& strAppCode);
    void slot_saveWorkBenchVersion(const QString& strRoleId, int nType, const QString& strVersion);
    void slot_saveWorkBenchCenterVersion(const QString& strVersion);
    void slot_saveWorkBenchAllCenterApplication(const DBApplicationDataNew& appData);
    void slot_updateApplicationTip(const QString& strRoleId, const QString& strAppCode, bool bIsTip);
    void slot_updateApplication(const QString& strAppCode, bool bIsTip);
    void slot_delRecommendApplication(const QString& strAppCode);
    void slot_saveApplicationTaskList(const QMap<QString,QString>& mapAppTaskList);
    void slot_delApplicationTaskList(const QStringList& appTaskList);

    // DBWorkBenchMenu
    void slot_saveWorkBenchMenuTree(const DBMenuTreeData& data, const QString& strFunctionId);
    void slot_saveWorkBenchFunctionVersion(const QString& strFunctionId, const QString& strVersion);
    // Runs for the tree and version as a pair, so a failure part way concerns both; the void
    // return means that the asker is not told through this call.
    void slot_saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& listDBdata, const QString& strFunctionId, const QString& strVersion);

    // DBCloudImg
    void slot_updateEmoVersion(int nType, const QString& strVersion);

    // DBChannel
    void slot_saveChannel(const CSChannelData& channelData);
    void slot_saveQuickReply(const CstSrvQukRplyData& qukRplyData);
    void slot_deleteQuickReply(const QString& qukRplyId);
    void slot_saveChannelTopList(const QString& strUserID, const QString& channelTopList);

    // DBChannelQuickRply
    void slot_saveChannelQuickReply(const CstSrvQukRplyData& qukRplyData);
    void slot_deleteChannelQuickReply(const QString& qukRplyId);

    // DBAgentSession
    void slot_saveAgentSessionId(const QString& strSessionId, const QString& strAgentSessionId);

    // DBCommentAgent
    void slot_saveCommentAgentSession(const QString& strAgentSessionId);

    // DBChatSummary
    void slot_saveChatSum(const ChatSummaryData& qukRplyData);
    // The last argument type is a plain QString, as in the two quick reply deletions, so a connect
    // between the wrong signal and slot among these three would be accepted by the compiler.
    void slot_deleteChatSum(const QString& qukRplyId);

    // DBChatSum
    void slot_saveChatSumAgentSession(const QString& strAgentSessionId);

    // DBChatAndQuickVersion
    void slot_saveVersion(const QString& strJid, const QString& strKind, const QString& version);

    // DBAgentInfo
    void slot_saveAgentInfoList(const QList<AgentData>& listAgentData);
};
