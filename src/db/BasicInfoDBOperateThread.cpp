/*
 * Carries writes and lookups of the basic-info tables to the thread this object lives in. A public
 * method emits its signal_ twin, the constructor wires that to the slot_ of the same name, and the
 * slot calls the static function of a DB class; a few methods post a closure instead. Lookups
 * answer through a separate result signal. Requests on friends, groups and room members pass
 * through SlicedListWrites, which writes long lists in slices, so that a later change does not
 * overtake a list still being written.
 */
#include "db/BasicInfoDBOperateThread.h"

#include "common/CommonFun.h"
#include "db/DBAgentInfo.h"
#include "db/DBAgentSession.h"
#include "db/DBChannel.h"
#include "db/DBChannelQuickRply.h"
#include "db/DBChatAndQuickVersion.h"
#include "db/DBChatSum.h"
#include "db/DBChatSummary.h"
#include "db/DBCloudImg.h"
#include "db/DBCommentAgent.h"
#include "db/DBDeletedFriend.h"
#include "db/DBDingLastTime.h"
#include "db/DBDingMsg.h"
#include "db/DBDuuMsg.h"
#include "db/DBFriendInfo.h"
#include "db/DBGroup.h"
#include "db/DBLastTime.h"
#include "db/DBLatestFriend.h"
#include "db/DBLocalFileInfo.h"
#include "db/DBLoginInfo.h"
#include "db/DBMuc.h"
#include "db/DBRoomNotice.h"
#include "db/DBServiceNumber.h"
#include "db/DBSession.h"
#include "db/DBSessionGroup.h"
#include "db/DBSessionSetting.h"
#include "db/DBUnreadSession.h"
#include "db/DBWorkBenchApp.h"
#include "db/DBWorkBenchMenu.h"
#include "db/SlicedListWrites.h"

#include <QMetaObject>
#include <QMetaType>
#include <QThread>

#include <mutex>

namespace {

// A queued request is dropped when Qt does not know one of its argument types, so every
// type the writer carries is known by its normalised name before the first request.
void registerArgumentTypes()
{
    // Qt looks a queued argument up by its normalised text, which has no space after the comma.
    // The strings here must therefore match the signal declarations in that form.
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    // A nested enum needs its qualified name, as signal_updateMucClassify carries it. Plain int,
    // bool, qlonglong, QString and QStringList are known to Qt already and are not listed.
    qRegisterMetaType<MucData::MucClassify>("MucData::MucClassify");

    qRegisterMetaType<SessionData>("SessionData");
    qRegisterMetaType<QList<SessionData>>("QList<SessionData>");
    qRegisterMetaType<SessionSettingData>("SessionSettingData");
    qRegisterMetaType<FriendData>("FriendData");
    qRegisterMetaType<QList<FriendData>>("QList<FriendData>");
    qRegisterMetaType<QMap<QString, FriendData>>("QMap<QString,FriendData>");
    qRegisterMetaType<DBFriendData>("DBFriendData");
    qRegisterMetaType<QList<DBFriendData>>("QList<DBFriendData>");
    qRegisterMetaType<DBLoginData>("DBLoginData");
    qRegisterMetaType<CRosterInfoData>("CRosterInfoData");
    qRegisterMetaType<GroupData>("GroupData");
    // Needed for answers as well as requests: signal_getGroupVersionInfoResult carries two of
    // these lists to listeners that may live in another thread.
    qRegisterMetaType<QList<GroupData>>("QList<GroupData>");
    qRegisterMetaType<LocalFileData>("LocalFileData");
    qRegisterMetaType<DingMsgData>("DingMsgData");
    qRegisterMetaType<DuuMsgData>("DuuMsgData");
    qRegisterMetaType<MucData>("MucData");
    qRegisterMetaType<QList<MucData>>("QList<MucData>");
    qRegisterMetaType<MucMemberData>("MucMemberData");
    qRegisterMetaType<QList<MucMemberData>>("QList<MucMemberData>");
    qRegisterMetaType<QMap<QString, MucMemberData>>("QMap<QString,MucMemberData>");
    qRegisterMetaType<MucMemberSignatureData>("MucMemberSignatureData");
    qRegisterMetaType<QMap<QString, MucMemberSignatureData>>("QMap<QString,MucMemberSignatureData>");
    qRegisterMetaType<NoticeData>("NoticeData");
    qRegisterMetaType<DBServiceData>("DBServiceData");
    qRegisterMetaType<DBApplicationDataNew>("DBApplicationDataNew");
    qRegisterMetaType<DBMenuTreeData>("DBMenuTreeData");
    qRegisterMetaType<QList<DBMenuTreeData>>("QList<DBMenuTreeData>");
    qRegisterMetaType<CSChannelData>("CSChannelData");
    qRegisterMetaType<CstSrvQukRplyData>("CstSrvQukRplyData");
    qRegisterMetaType<ChatSummaryData>("ChatSummaryData");
    qRegisterMetaType<AgentData>("AgentData");
    qRegisterMetaType<QList<AgentData>>("QList<AgentData>");
}

// Empty, not a decimal number, or the group table's "-1" for no stored row: 0.
int versionNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A number too large for int fails the conversion as well: "17" gives 17, while "3000000000"
    // and "12a" both give 0. Callers can thus take 0 as "no version known".
    return ok && value > 0 ? value : 0;
}

} // namespace

// Has no parent on purpose of use: Qt refuses to move an object with a parent to another thread.
// The wiring below works in whichever thread the object ends up, because the choice between direct
// and queued delivery is made at each emit.
BasicInfoDBOperateThread::BasicInfoDBOperateThread()
    : QObject(nullptr)
{
    static std::once_flag registered;
    // Type registration is global to the process, so once is enough however many objects are
    // built. It comes before the connections, and so before a request can be queued.
    std::call_once(registered, registerArgumentTypes);

    // With the default connection type an emit from another thread copies the arguments and queues
    // the slot, and the caller goes on at once. An emit from this object's own thread runs the
    // slot inside the call, ahead of requests still waiting in the queue. A new request needs its
    // own line here: without it the emit still compiles but reaches no slot.
    connect(this, &BasicInfoDBOperateThread::signal_batchSaveSession, this, &BasicInfoDBOperateThread::slot_batchSaveSession);
    connect(this, &BasicInfoDBOperateThread::signal_deleteSession, this, &BasicInfoDBOperateThread::slot_deleteSession);
    connect(this, &BasicInfoDBOperateThread::signal_saveSettingData, this, &BasicInfoDBOperateThread::slot_saveSettingData);
    connect(this, &BasicInfoDBOperateThread::signal_updateSettingData, this, &BasicInfoDBOperateThread::slot_updateSettingData);
    connect(this, &BasicInfoDBOperateThread::signal_deleteSessionSetting, this, &BasicInfoDBOperateThread::slot_deleteSessionSetting);
    connect(this, &BasicInfoDBOperateThread::signal_saveSessionGroup, this, &BasicInfoDBOperateThread::slot_saveSessionGroup);
    connect(this, &BasicInfoDBOperateThread::signal_resetSessionGroupName, this, &BasicInfoDBOperateThread::slot_resetSessionGroupName);
    connect(this, &BasicInfoDBOperateThread::signal_updateSessionGroupTop, this, &BasicInfoDBOperateThread::slot_updateSessionGroupTop);
    connect(this, &BasicInfoDBOperateThread::signal_updateSessionGroupIconType, this, &BasicInfoDBOperateThread::slot_updateSessionGroupIconType);
    connect(this, &BasicInfoDBOperateThread::signal_deleteSessionGroupById, this, &BasicInfoDBOperateThread::slot_deleteSessionGroupById);
    connect(this, &BasicInfoDBOperateThread::signal_addSessionToGroup, this, &BasicInfoDBOperateThread::slot_addSessionToGroup);
    connect(this, &BasicInfoDBOperateThread::signal_moveSessionById, this, &BasicInfoDBOperateThread::slot_moveSessionById);
    connect(this, &BasicInfoDBOperateThread::signal_deleteSessionsFromGroup, this, &BasicInfoDBOperateThread::slot_deleteSessionsFromGroup);
    connect(this, &BasicInfoDBOperateThread::signal_addSessionsToGroup, this, &BasicInfoDBOperateThread::slot_addSessionsToGroup);
    connect(this, &BasicInfoDBOperateThread::signal_saveUnreadSession, this, &BasicInfoDBOperateThread::slot_saveUnreadSession);
    connect(this, &BasicInfoDBOperateThread::signal_saveUnreadSessionList, this, &BasicInfoDBOperateThread::slot_saveUnreadSessionList);
    connect(this, &BasicInfoDBOperateThread::signal_deleteUnreadSession, this, &BasicInfoDBOperateThread::slot_deleteUnreadSession);
    connect(this, &BasicInfoDBOperateThread::signal_clearUnreadSession, this, &BasicInfoDBOperateThread::slot_clearUnreadSession);
    connect(this, &BasicInfoDBOperateThread::signal_updateLastTime, this, &BasicInfoDBOperateThread::slot_updateLastTime);
    connect(this, &BasicInfoDBOperateThread::signal_updateLatestSessionSettingTime, this, &BasicInfoDBOperateThread::slot_updateLatestSessionSettingTime);
    connect(this, &BasicInfoDBOperateThread::signal_updateLatestGroupTime, this, &BasicInfoDBOperateThread::slot_updateLatestGroupTime);
    connect(this, &BasicInfoDBOperateThread::signal_saveMyFavRoomsVersion, this, &BasicInfoDBOperateThread::slot_saveMyFavRoomsVersion);
    connect(this, &BasicInfoDBOperateThread::signal_delLatestFriend, this, &BasicInfoDBOperateThread::slot_delLatestFriend);
    connect(this, &BasicInfoDBOperateThread::signal_delAllLatestFriend, this, &BasicInfoDBOperateThread::slot_delAllLatestFriend);
    connect(this, &BasicInfoDBOperateThread::signal_updateLatestMsg, this, &BasicInfoDBOperateThread::slot_updateLatestMsg);
    connect(this, &BasicInfoDBOperateThread::signal_batchSaveLatestFriend, this, &BasicInfoDBOperateThread::slot_batchSaveLatestFriend);
    connect(this, &BasicInfoDBOperateThread::signal_updateSessionTopStatus, this, &BasicInfoDBOperateThread::slot_updateSessionTopStatus);
    connect(this, &BasicInfoDBOperateThread::signal_deleteLocalSession, this, &BasicInfoDBOperateThread::slot_deleteLocalSession);
    connect(this, &BasicInfoDBOperateThread::signal_deleteLocalAllSession, this, &BasicInfoDBOperateThread::slot_deleteLocalAllSession);
    connect(this, &BasicInfoDBOperateThread::signal_SaveUnCloseSession, this, &BasicInfoDBOperateThread::slot_SaveUnCloseSession);
    connect(this, &BasicInfoDBOperateThread::signal_UpdateUnCloseSessionInfo, this, &BasicInfoDBOperateThread::slot_UpdateUnCloseSessionInfo);
    connect(this, &BasicInfoDBOperateThread::signal_SaveUnCloseSessionListOrder, this, &BasicInfoDBOperateThread::slot_SaveUnCloseSessionListOrder);
    connect(this, &BasicInfoDBOperateThread::signal_UpdateServiceNumSessionIsFold, this, &BasicInfoDBOperateThread::slot_UpdateServiceNumSessionIsFold);
    connect(this, &BasicInfoDBOperateThread::signal_updateSessionAttachGroup, this, &BasicInfoDBOperateThread::slot_updateSessionAttachGroup);
    // Lookups are wired like writes, so they queue behind the writes requested earlier by the same
    // thread. Their result signals are not connected here; whoever wants the answer connects to
    // them.
    connect(this, &BasicInfoDBOperateThread::signal_searchLatestFriend, this, &BasicInfoDBOperateThread::slot_searchLatestFriend);
    connect(this, &BasicInfoDBOperateThread::signal_getLatestSessionTime, this, &BasicInfoDBOperateThread::slot_getLatestSessionTime);
    connect(this, &BasicInfoDBOperateThread::signal_getUnCloseSessionData, this, &BasicInfoDBOperateThread::slot_getUnCloseSessionData);
    connect(this, &BasicInfoDBOperateThread::signal_saveLoginAccount, this, &BasicInfoDBOperateThread::slot_saveLoginAccount);
    connect(this, &BasicInfoDBOperateThread::signal_upDateAutoLogin, this, &BasicInfoDBOperateThread::slot_upDateAutoLogin);
    connect(this, &BasicInfoDBOperateThread::signal_upDatePhotoUrl, this, &BasicInfoDBOperateThread::slot_upDatePhotoUrl);
    connect(this, &BasicInfoDBOperateThread::signal_delLoginAccount, this, &BasicInfoDBOperateThread::slot_delLoginAccount);
    connect(this, &BasicInfoDBOperateThread::signal_updateLoginPassWord, this, &BasicInfoDBOperateThread::slot_updateLoginPassWord);
    connect(this, &BasicInfoDBOperateThread::signal_deleteLoginPassWord, this, &BasicInfoDBOperateThread::slot_deleteLoginPassWord);
    connect(this, &BasicInfoDBOperateThread::signal_saveFileRecevieStatus, this, &BasicInfoDBOperateThread::slot_saveFileRecevieStatus);
    connect(this, &BasicInfoDBOperateThread::signal_saveCloudFileLocalPath, this, &BasicInfoDBOperateThread::slot_saveCloudFileLocalPath);
    connect(this, &BasicInfoDBOperateThread::signal_DeleteCloudFileLocalPath, this, &BasicInfoDBOperateThread::slot_DeleteCloudFileLocalPath);
    connect(this, &BasicInfoDBOperateThread::signal_saveShareFileLocalPath, this, &BasicInfoDBOperateThread::slot_saveShareFileLocalPath);
    connect(this, &BasicInfoDBOperateThread::signal_DeleteShareFileLocalPath, this, &BasicInfoDBOperateThread::slot_DeleteShareFileLocalPath);
    connect(this, &BasicInfoDBOperateThread::signal_SaveFileStatus, this, &BasicInfoDBOperateThread::slot_SaveFileStatus);
    connect(this, &BasicInfoDBOperateThread::signal_SaveVideoMessageInfo, this, &BasicInfoDBOperateThread::slot_SaveVideoMessageInfo);
    connect(this, &BasicInfoDBOperateThread::signal_SaveFileDisplayStatusInfo, this, &BasicInfoDBOperateThread::slot_SaveFileDisplayStatusInfo);
    connect(this, &BasicInfoDBOperateThread::signal_saveLocalFileInfo, this, &BasicInfoDBOperateThread::slot_saveLocalFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_deleteLocalFileInfo, this, &BasicInfoDBOperateThread::slot_deleteLocalFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_saveResumeFileInfo, this, &BasicInfoDBOperateThread::slot_saveResumeFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_deleteResumeFileInfo, this, &BasicInfoDBOperateThread::slot_deleteResumeFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_saveDingMsg, this, &BasicInfoDBOperateThread::slot_saveDingMsg);
    connect(this, &BasicInfoDBOperateThread::signal_updateDingMsg, this, &BasicInfoDBOperateThread::slot_updateDingMsg);
    connect(this, &BasicInfoDBOperateThread::signal_updateReplyCountSeq, this, &BasicInfoDBOperateThread::slot_updateReplyCountSeq);
    connect(this, &BasicInfoDBOperateThread::signal_updateReadSeq, this, &BasicInfoDBOperateThread::slot_updateReadSeq);
    connect(this, &BasicInfoDBOperateThread::signal_updateConfirm, this, &BasicInfoDBOperateThread::slot_updateConfirm);
    connect(this, &BasicInfoDBOperateThread::signal_updateAtReply, this, &BasicInfoDBOperateThread::slot_updateAtReply);
    connect(this, &BasicInfoDBOperateThread::signal_updateRplyed, this, &BasicInfoDBOperateThread::slot_updateRplyed);
    connect(this, &BasicInfoDBOperateThread::signal_updateCategory, this, &BasicInfoDBOperateThread::slot_updateCategory);
    connect(this, &BasicInfoDBOperateThread::signal_saveFileInfo, this, &BasicInfoDBOperateThread::slot_saveFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_deleteFileInfo, this, &BasicInfoDBOperateThread::slot_deleteFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_updateDingMsgLastTime, this, &BasicInfoDBOperateThread::slot_updateDingMsgLastTime);
    connect(this, &BasicInfoDBOperateThread::signal_saveDuuMsg, this, &BasicInfoDBOperateThread::slot_saveDuuMsg);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsg, this, &BasicInfoDBOperateThread::slot_updateDuuMsg);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgReplyCountSeq, this, &BasicInfoDBOperateThread::slot_updateDuuMsgReplyCountSeq);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgReadSeq, this, &BasicInfoDBOperateThread::slot_updateDuuMsgReadSeq);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgConfirm, this, &BasicInfoDBOperateThread::slot_updateDuuMsgConfirm);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgAtReply, this, &BasicInfoDBOperateThread::slot_updateDuuMsgAtReply);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgRplyed, this, &BasicInfoDBOperateThread::slot_updateDuuMsgRplyed);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgCategory, this, &BasicInfoDBOperateThread::slot_updateDuuMsgCategory);
    connect(this, &BasicInfoDBOperateThread::signal_updateDuuMsgMethod, this, &BasicInfoDBOperateThread::slot_updateDuuMsgMethod);
    connect(this, &BasicInfoDBOperateThread::signal_saveDuuMsgFileInfo, this, &BasicInfoDBOperateThread::slot_saveDuuMsgFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_deleteDuuMsgFileInfo, this, &BasicInfoDBOperateThread::slot_deleteDuuMsgFileInfo);
    connect(this, &BasicInfoDBOperateThread::signal_batchSaveFriendInfoList, this, &BasicInfoDBOperateThread::slot_batchSaveFriendInfoList);
    connect(this, &BasicInfoDBOperateThread::signal_delFriendInfoByJid, this, &BasicInfoDBOperateThread::slot_delFriendInfoByJid);
    connect(this, &BasicInfoDBOperateThread::signal_updateFriendMysetName, this, &BasicInfoDBOperateThread::slot_updateFriendMysetName);
    connect(this, &BasicInfoDBOperateThread::signal_updateFriendPhotoName, this, &BasicInfoDBOperateThread::slot_updateFriendPhotoName);
    connect(this, &BasicInfoDBOperateThread::signal_updateFriendFirstNamePY, this, &BasicInfoDBOperateThread::slot_updateFriendFirstNamePY);
    connect(this, &BasicInfoDBOperateThread::signal_saveDeletedFriend, this, &BasicInfoDBOperateThread::slot_saveDeletedFriend);
    connect(this, &BasicInfoDBOperateThread::signal_deleteFromTable, this, &BasicInfoDBOperateThread::slot_deleteFromTable);
    connect(this, &BasicInfoDBOperateThread::signal_saveGroup, this, &BasicInfoDBOperateThread::slot_saveGroup);
    connect(this, &BasicInfoDBOperateThread::signal_delGroupById, this, &BasicInfoDBOperateThread::slot_delGroupById);
    connect(this, &BasicInfoDBOperateThread::signal_updateGroup, this, &BasicInfoDBOperateThread::slot_updateGroup);
    connect(this, &BasicInfoDBOperateThread::signal_saveGroupFriendVersion, this, &BasicInfoDBOperateThread::slot_saveGroupFriendVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveOutsideFriendGroup, this, &BasicInfoDBOperateThread::slot_saveOutsideFriendGroup);
    connect(this, &BasicInfoDBOperateThread::signal_delOutsideFriendGroupById, this, &BasicInfoDBOperateThread::slot_delOutsideFriendGroupById);
    connect(this, &BasicInfoDBOperateThread::signal_updateOutsideFriendGroup, this, &BasicInfoDBOperateThread::slot_updateOutsideFriendGroup);
    connect(this, &BasicInfoDBOperateThread::signal_saveOutsideGroupFriendVersion, this, &BasicInfoDBOperateThread::slot_saveOutsideGroupFriendVersion);
    // Another lookup among the writes; its answer is signal_getGroupVersionInfoResult.
    connect(this, &BasicInfoDBOperateThread::signal_getGroupVersionInfo, this, &BasicInfoDBOperateThread::slot_getGroupVersionInfo);
    connect(this, &BasicInfoDBOperateThread::signal_updateMuc, this, &BasicInfoDBOperateThread::slot_updateMuc);
    connect(this, &BasicInfoDBOperateThread::signal_saveMucMember, this, &BasicInfoDBOperateThread::slot_saveMucMember);
    connect(this, &BasicInfoDBOperateThread::signal_deleteMucMember, this, &BasicInfoDBOperateThread::slot_deleteMucMember);
    connect(this, &BasicInfoDBOperateThread::signal_batchDeleteMucMember, this, &BasicInfoDBOperateThread::slot_batchDeleteMucMember);
    connect(this, &BasicInfoDBOperateThread::signal_deleteMuc, this, &BasicInfoDBOperateThread::slot_deleteMuc);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucClassify, this, &BasicInfoDBOperateThread::slot_updateMucClassify);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucManager, this, &BasicInfoDBOperateThread::slot_updateMucManager);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucNotice, this, &BasicInfoDBOperateThread::slot_updateMucNotice);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucVersion, this, &BasicInfoDBOperateThread::slot_updateMucVersion);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucIsExit, this, &BasicInfoDBOperateThread::slot_updateMucIsExit);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucHeadImage, this, &BasicInfoDBOperateThread::slot_updateMucHeadImage);
    connect(this, &BasicInfoDBOperateThread::signal_updateMuSignature, this, &BasicInfoDBOperateThread::slot_updateMuSignature);
    connect(this, &BasicInfoDBOperateThread::signal_updateMuSignatureList, this, &BasicInfoDBOperateThread::slot_updateMuSignatureList);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucIsOpenBarCode, this, &BasicInfoDBOperateThread::slot_updateMucIsOpenBarCode);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucIsOpenJoinValidate, this, &BasicInfoDBOperateThread::slot_updateMucIsOpenJoinValidate);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucIsOpenWaterMark, this, &BasicInfoDBOperateThread::slot_updateMucIsOpenWaterMark);
    connect(this, &BasicInfoDBOperateThread::signal_updateMucIsChatDisable, this, &BasicInfoDBOperateThread::slot_updateMucIsChatDisable);
    connect(this, &BasicInfoDBOperateThread::signal_updateSubOwners, this, &BasicInfoDBOperateThread::slot_updateSubOwners);
    connect(this, &BasicInfoDBOperateThread::signal_saveRoomIdVersion, this, &BasicInfoDBOperateThread::slot_saveRoomIdVersion);
    connect(this, &BasicInfoDBOperateThread::signal_updateRoomNumberEnableSearch, this, &BasicInfoDBOperateThread::slot_updateRoomNumberEnableSearch);
    connect(this, &BasicInfoDBOperateThread::signal_updateRoomOwnerAtAll, this, &BasicInfoDBOperateThread::slot_updateRoomOwnerAtAll);
    connect(this, &BasicInfoDBOperateThread::signal_updateLargRoomType, this, &BasicInfoDBOperateThread::slot_updateLargRoomType);
    // The three room lookups, each with a result signal of its own.
    connect(this, &BasicInfoDBOperateThread::signal_searchLocalMucDataByMember, this, &BasicInfoDBOperateThread::slot_searchLocalMucDataByMember);
    connect(this, &BasicInfoDBOperateThread::signal_getAllMyLocalMucData, this, &BasicInfoDBOperateThread::slot_getAllMyLocalMucData);
    connect(this, &BasicInfoDBOperateThread::signal_getRoomMemberByJid, this, &BasicInfoDBOperateThread::slot_getRoomMemberByJid);
    connect(this, &BasicInfoDBOperateThread::signal_updateNotice, this, &BasicInfoDBOperateThread::slot_updateNotice);
    connect(this, &BasicInfoDBOperateThread::signal_saveSericeNum, this, &BasicInfoDBOperateThread::slot_saveSericeNum);
    connect(this, &BasicInfoDBOperateThread::signal_delSericeNum, this, &BasicInfoDBOperateThread::slot_delSericeNum);
    connect(this, &BasicInfoDBOperateThread::signal_saveServiceVersion, this, &BasicInfoDBOperateThread::slot_saveServiceVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveLocalServiceNumberData, this, &BasicInfoDBOperateThread::slot_saveLocalServiceNumberData);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchAllAplication, this, &BasicInfoDBOperateThread::slot_saveWorkBenchAllAplication);
    connect(this, &BasicInfoDBOperateThread::signal_saveApplication, this, &BasicInfoDBOperateThread::slot_saveApplication);
    connect(this, &BasicInfoDBOperateThread::signal_delApplicationInRole, this, &BasicInfoDBOperateThread::slot_delApplicationInRole);
    connect(this, &BasicInfoDBOperateThread::signal_delApplicationInCenter, this, &BasicInfoDBOperateThread::slot_delApplicationInCenter);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchVersion, this, &BasicInfoDBOperateThread::slot_saveWorkBenchVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchCenterVersion, this, &BasicInfoDBOperateThread::slot_saveWorkBenchCenterVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchAllCenterApplication, this, &BasicInfoDBOperateThread::slot_saveWorkBenchAllCenterApplication);
    connect(this, &BasicInfoDBOperateThread::signal_updateApplicationTip, this, &BasicInfoDBOperateThread::slot_updateApplicationTip);
    connect(this, &BasicInfoDBOperateThread::signal_updateApplication, this, &BasicInfoDBOperateThread::slot_updateApplication);
    connect(this, &BasicInfoDBOperateThread::signal_delRecommendApplication, this, &BasicInfoDBOperateThread::slot_delRecommendApplication);
    connect(this, &BasicInfoDBOperateThread::signal_saveApplicationTaskList, this, &BasicInfoDBOperateThread::slot_saveApplicationTaskList);
    connect(this, &BasicInfoDBOperateThread::signal_delApplicationTaskList, this, &BasicInfoDBOperateThread::slot_delApplicationTaskList);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchMenuTree, this, &BasicInfoDBOperateThread::slot_saveWorkBenchMenuTree);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchFunctionVersion, this, &BasicInfoDBOperateThread::slot_saveWorkBenchFunctionVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveWorkBenchMenuTreeAndVersion, this, &BasicInfoDBOperateThread::slot_saveWorkBenchMenuTreeAndVersion);
    connect(this, &BasicInfoDBOperateThread::signal_updateEmoVersion, this, &BasicInfoDBOperateThread::slot_updateEmoVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveChannel, this, &BasicInfoDBOperateThread::slot_saveChannel);
    connect(this, &BasicInfoDBOperateThread::signal_saveQuickReply, this, &BasicInfoDBOperateThread::slot_saveQuickReply);
    connect(this, &BasicInfoDBOperateThread::signal_deleteQuickReply, this, &BasicInfoDBOperateThread::slot_deleteQuickReply);
    connect(this, &BasicInfoDBOperateThread::signal_saveChannelTopList, this, &BasicInfoDBOperateThread::slot_saveChannelTopList);
    connect(this, &BasicInfoDBOperateThread::signal_saveChannelQuickReply, this, &BasicInfoDBOperateThread::slot_saveChannelQuickReply);
    connect(this, &BasicInfoDBOperateThread::signal_deleteChannelQuickReply, this, &BasicInfoDBOperateThread::slot_deleteChannelQuickReply);
    connect(this, &BasicInfoDBOperateThread::signal_saveAgentSessionId, this, &BasicInfoDBOperateThread::slot_saveAgentSessionId);
    connect(this, &BasicInfoDBOperateThread::signal_saveCommentAgentSession, this, &BasicInfoDBOperateThread::slot_saveCommentAgentSession);
    connect(this, &BasicInfoDBOperateThread::signal_saveChatSum, this, &BasicInfoDBOperateThread::slot_saveChatSum);
    connect(this, &BasicInfoDBOperateThread::signal_deleteChatSum, this, &BasicInfoDBOperateThread::slot_deleteChatSum);
    connect(this, &BasicInfoDBOperateThread::signal_saveChatSumAgentSession, this, &BasicInfoDBOperateThread::slot_saveChatSumAgentSession);
    connect(this, &BasicInfoDBOperateThread::signal_saveVersion, this, &BasicInfoDBOperateThread::slot_saveVersion);
    connect(this, &BasicInfoDBOperateThread::signal_saveAgentInfoList, this, &BasicInfoDBOperateThread::slot_saveAgentInfoList);
}

// Qt discards events still posted to an object when it is destroyed, so requests that have not
// been delivered by then are not written.
BasicInfoDBOperateThread::~BasicInfoDBOperateThread() = default;

// The object is held by CommonFun; nothing is created here, and the caller does not own what it
// gets.
BasicInfoDBOperateThread* BasicInfoDBOperateThread::instance()
{
    return CommonFun::getBasicInfoDBOperateThread();
}

// The second signal argument, bSaveRightNow, is fixed to false here; the slot passes it on to
// DBSession unchanged.
void BasicInfoDBOperateThread::batchSaveSession(const QList<SessionData>& listSessionData)
{
    emit signal_batchSaveSession(listSessionData, false);
}

// Three ways to one DB function. Without bSaveRightNow the list goes through the signal with
// false. With it, a caller on this object's thread gets the write done before the call returns,
// while a caller on another thread has it queued with true. For the latter "right now" does not
// mean that the rows are stored on return.
void BasicInfoDBOperateThread::batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow)
{
    if (!bSaveRightNow)
        emit signal_batchSaveLatestFriend(listLatestData, false);
    else if (QThread::currentThread() == thread())
        DBLatestFriend::batchSaveLatestFriend(listLatestData, true);
    else
        QMetaObject::invokeMethod(
            this, [listLatestData] { DBLatestFriend::batchSaveLatestFriend(listLatestData, true); },
            Qt::QueuedConnection);
}

// Chooses its path exactly as batchSaveLatestFriend does. The closure holds its own copy of the
// list, because the caller's list may be gone by the time the closure runs.
void BasicInfoDBOperateThread::UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow)
{
    if (!bSaveRightNow)
        emit signal_UpdateUnCloseSessionInfo(listFriendData, false);
    else if (QThread::currentThread() == thread())
        DBLatestFriend::UpdateUnCloseSessionInfo(listFriendData, true);
    else
        QMetaObject::invokeMethod(
            this, [listFriendData] { DBLatestFriend::UpdateUnCloseSessionInfo(listFriendData, true); },
            Qt::QueuedConnection);
}

// Goes to DBSession. deleteLocalSession has a similar name but works through DBLatestFriend, so
// the two are not interchangeable.
void BasicInfoDBOperateThread::deleteSession(const QString& strSessionId)
{
    emit signal_deleteSession(strSessionId);
}

// Saving and updating a setting both carry the whole SessionSettingData record and differ in the
// DBSessionSetting function they reach; deleting needs just the session's jid.
void BasicInfoDBOperateThread::saveSettingData(const SessionSettingData& settingData)
{
    emit signal_saveSettingData(settingData);
}

void BasicInfoDBOperateThread::updateSettingData(const SessionSettingData& sessionSettingData)
{
    emit signal_updateSettingData(sessionSettingData);
}

void BasicInfoDBOperateThread::deleteSessionSetting(const QString& strSessionJid)
{
    emit signal_deleteSessionSetting(strSessionJid);
}

// Creates a group with its name, top flag and icon type in one request. The three methods that
// follow change one of these each and find the group by its id.
void BasicInfoDBOperateThread::saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop, qlonglong iIconType)
{
    emit signal_saveSessionGroup(strGroupId, strGroupName, bIsTop, iIconType);
}

void BasicInfoDBOperateThread::resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName)
{
    emit signal_resetSessionGroupName(strGroupId, strGroupNewName);
}

void BasicInfoDBOperateThread::updateSessionGroupTop(const QString& strGroupId, bool bIsTop)
{
    emit signal_updateSessionGroupTop(strGroupId, bIsTop);
}

// The icon type is a qlonglong here and in saveSessionGroup; keep the two alike, since both reach
// DBSessionGroup through signals with that type.
void BasicInfoDBOperateThread::updateSessionGroupIconType(const QString& strGroupId, qlonglong iIconType)
{
    emit signal_updateSessionGroupIconType(strGroupId, iIconType);
}

void BasicInfoDBOperateThread::deleteSessionGroupById(const QString& strGroupId)
{
    emit signal_deleteSessionGroupById(strGroupId);
}

// The session comes first and the group second, both as QString, so swapped arguments would
// compile and go unnoticed. moveSessionById has the same order.
void BasicInfoDBOperateThread::addSessionToGroup(const QString& strSessionJid, const QString& strGroupId)
{
    emit signal_addSessionToGroup(strSessionJid, strGroupId);
}

// Carries the target group but not the group the session is leaving, so DBSessionGroup has to
// manage without the old one.
void BasicInfoDBOperateThread::moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId)
{
    emit signal_moveSessionById(strSessionJid, strTargetGroupId);
}

// Here the group comes first and the sessions second, the reverse of addSessionToGroup. The
// differing types make the compiler reject a swap.
void BasicInfoDBOperateThread::deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    emit signal_deleteSessionsFromGroup(strGroupId, sessionJidList);
}

void BasicInfoDBOperateThread::addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    emit signal_addSessionsToGroup(strGroupId, sessionJidList);
}

// The four unread-session requests end in DBUnreadSession and depend on delivery order alone: a
// save followed by a delete from the same thread is carried out in that order.
void BasicInfoDBOperateThread::saveUnreadSession(const QString& strSessionId)
{
    emit signal_saveUnreadSession(strSessionId);
}

// One request for the whole list, so that no other request delivered to this object comes between
// its entries.
void BasicInfoDBOperateThread::saveUnreadSessionList(const QStringList& listSessionId)
{
    emit signal_saveUnreadSessionList(listSessionId);
}

void BasicInfoDBOperateThread::deleteUnreadSession(const QString& strSessionId)
{
    emit signal_deleteUnreadSession(strSessionId);
}

void BasicInfoDBOperateThread::clearUnreadSession()
{
    emit signal_clearUnreadSession();
}

// This and the next two methods hand a time over as text, unchecked, to three different functions
// of DBLastTime. The Ding messages keep their last time elsewhere, through updateDingMsgLastTime.
void BasicInfoDBOperateThread::updateLastTime(const QString& strLastTime)
{
    emit signal_updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::updateLatestSessionSettingTime(const QString& strLatestTime)
{
    emit signal_updateLatestSessionSettingTime(strLatestTime);
}

void BasicInfoDBOperateThread::updateLatestGroupTime(const QString& strLatestTime)
{
    emit signal_updateLatestGroupTime(strLatestTime);
}

// Stored through DBLastTime although it is a version, and passed as a number, unlike the group,
// room and service versions, which are text.
void BasicInfoDBOperateThread::saveMyFavRoomsVersion(qlonglong nVersion)
{
    emit signal_saveMyFavRoomsVersion(nVersion);
}

// The user's own jid comes first and the contact's second. Both are QString, so the order is the
// caller's duty; delFriendInfoByJid and deleteFromTable follow the same order.
void BasicInfoDBOperateThread::delLatestFriend(const QString& myjid, const QString& frdjid)
{
    emit signal_delLatestFriend(myjid, frdjid);
}

void BasicInfoDBOperateThread::delAllLatestFriend(const QString& jid)
{
    emit signal_delAllLatestFriend(jid);
}

// Text and time of the last message travel together, so no other request can separate them. The
// three strings are contact, content and time, in that order.
void BasicInfoDBOperateThread::updateLatestMsg(const QString& strContactJid, const QString& strLastContent, const QString& strLastTime)
{
    emit signal_updateLatestMsg(strContactJid, strLastContent, strLastTime);
}

// Two neighbouring flags of the same type: first whether the session is on top, then bIsServer. A
// swap would compile.
void BasicInfoDBOperateThread::updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer)
{
    emit signal_updateSessionTopStatus(strJID, bIsTop, bIsServer);
}

// Works through DBLatestFriend, as does deleteLocalAllSession, which takes no argument and so is
// not limited to one session or user.
void BasicInfoDBOperateThread::deleteLocalSession(const QString& strJID)
{
    emit signal_deleteLocalSession(strJID);
}

void BasicInfoDBOperateThread::deleteLocalAllSession()
{
    emit signal_deleteLocalAllSession();
}

// One record per request. For a list, UpdateUnCloseSessionInfo sends the rows together and can be
// told to save right now.
void BasicInfoDBOperateThread::SaveUnCloseSession(const DBFriendData& dataSession)
{
    emit signal_SaveUnCloseSession(dataSession);
}

// The order of the sessions is one string, stored per user id and handed on without being parsed
// here.
void BasicInfoDBOperateThread::SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder)
{
    emit signal_SaveUnCloseSessionListOrder(strUserID, strSessionListOrder);
}

void BasicInfoDBOperateThread::UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold)
{
    emit signal_UpdateServiceNumSessionIsFold(strJID, bIsFold);
}

// Reaches DBLatestFriend, whereas addSessionToGroup and moveSessionById reach DBSessionGroup. A
// request to one does not trigger the other in this class.
void BasicInfoDBOperateThread::updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID)
{
    emit signal_updateSessionAttachGroup(strSessionJID, strGroupID);
}

// Returns nothing itself. The hits arrive with signal_getLatestFriendDataResult, which repeats the
// search text.
void BasicInfoDBOperateThread::searchLatestFriend(const QString& strText)
{
    emit signal_searchLatestFriend(strText);
}

// Answered by signal_getSessionTimeResult; its name differs from the request's, so a search for
// the request name alone will not find the listeners.
void BasicInfoDBOperateThread::getLatestSessionTime()
{
    emit signal_getLatestSessionTime();
}

// Answered by signal_getUnCloseSessionDataResult with three lists. The jids given here are used
// for two of the three reads.
void BasicInfoDBOperateThread::getUnCloseSessionData(const QStringList& listNoMetion)
{
    emit signal_getUnCloseSessionData(listNoMetion);
}

// Stores a whole DBLoginData record. The narrower requests below change one part of an account, so
// a caller need not hold the full record.
void BasicInfoDBOperateThread::saveLoginAccount(const DBLoginData& lgData)
{
    emit signal_saveLoginAccount(lgData);
}

// The switch is an int and not a bool, and its value is passed on as given, without a range check.
void BasicInfoDBOperateThread::upDateAutoLogin(const QString& strUserID, int nIsAutoLogin)
{
    emit signal_upDateAutoLogin(strUserID, nIsAutoLogin);
}

void BasicInfoDBOperateThread::upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl)
{
    emit signal_upDatePhotoUrl(strUserID, strPhotoUrl);
}

void BasicInfoDBOperateThread::delLoginAccount(const QString& account)
{
    emit signal_delLoginAccount(account);
}

// User first, password second, both QString. The password is handed to DBLoginInfo exactly as
// received; this class neither changes nor checks it.
void BasicInfoDBOperateThread::updateLoginPassWord(const QString& strUser, const QString& strPassWord)
{
    emit signal_updateLoginPassWord(strUser, strPassWord);
}

// Removes the password and names no other part of the account; delLoginAccount is the request for
// the account itself.
void BasicInfoDBOperateThread::deleteLoginPassWord(const QString& strUserID)
{
    emit signal_deleteLoginPassWord(strUserID);
}

// The signal and slot share the spelling "Recevie"; the names have to stay alike in method,
// signal, slot and DBLocalFileInfo.
void BasicInfoDBOperateThread::saveFileRecevieStatus(const QString& strFileID, const QString& strStatus)
{
    emit signal_saveFileRecevieStatus(strFileID, strStatus);
}

// Cloud files and shared files have separate pairs of save and delete requests with the same
// argument types, so an id must go to the pair it belongs to.
void BasicInfoDBOperateThread::saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath)
{
    emit signal_saveCloudFileLocalPath(strCloudFileID, strLocalPath);
}

void BasicInfoDBOperateThread::DeleteCloudFileLocalPath(const QString& strCloudFileID)
{
    emit signal_DeleteCloudFileLocalPath(strCloudFileID);
}

void BasicInfoDBOperateThread::saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath)
{
    emit signal_saveShareFileLocalPath(strShareFileID, strLocalPath);
}

void BasicInfoDBOperateThread::DeleteShareFileLocalPath(const QString& strShareFileID)
{
    emit signal_DeleteShareFileLocalPath(strShareFileID);
}

// Index first, value second, both int: DBLocalFileInfo is told which status to set and what to set
// it to. A swap would compile.
void BasicInfoDBOperateThread::SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus)
{
    emit signal_SaveFileStatus(strFileID, iStatusIndex, iStatus);
}

// Six strings in a row, which the compiler cannot tell apart: message id, video address, picture
// address, video name, picture name, duration. The duration is text too, despite the n in its
// name.
void BasicInfoDBOperateThread::SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl, const QString& strPicUrl, const QString& strVideoName, const QString& strPicName, const QString& nDuration)
{
    emit signal_SaveVideoMessageInfo(strMsgID, strVideoUrl, strPicUrl, strVideoName, strPicName, nDuration);
}

void BasicInfoDBOperateThread::SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus)
{
    emit signal_SaveFileDisplayStatusInfo(strMsgID, strStatus);
}

// The record goes in as a struct but is deleted by two of its details, path and time, through
// deleteLocalFileInfo.
void BasicInfoDBOperateThread::saveLocalFileInfo(const LocalFileData& localFileData)
{
    emit signal_saveLocalFileInfo(localFileData);
}

// Needs the file time along with the path, so a caller has to remember both to remove an entry.
void BasicInfoDBOperateThread::deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime)
{
    emit signal_deleteLocalFileInfo(strLocalFilePath, strFileTime);
}

// Entries for resumable files are keyed by file id and form a pair with deleteResumeFileInfo; they
// are separate from the entries of saveLocalFileInfo.
void BasicInfoDBOperateThread::saveResumeFileInfo(const QString& strFileID, const QString& strFilePath)
{
    emit signal_saveResumeFileInfo(strFileID, strFilePath);
}

void BasicInfoDBOperateThread::deleteResumeFileInfo(const QString& strFileID)
{
    emit signal_deleteResumeFileInfo(strFileID);
}

// Takes the whole message, as updateDingMsg does. The smaller updates that follow send one aspect
// and the session id, which spares the caller from loading the message first.
void BasicInfoDBOperateThread::saveDingMsg(const DingMsgData& data)
{
    emit signal_saveDingMsg(data);
}

void BasicInfoDBOperateThread::updateDingMsg(const DingMsgData& data)
{
    emit signal_updateDingMsg(data);
}

// From here to deleteFileInfo the names do not say so, but the requests belong to the Ding
// messages and end in DBDingMsg. The Duu messages have their own set with DuuMsg in the name.
void BasicInfoDBOperateThread::updateReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId)
{
    emit signal_updateReplyCountSeq(nMaxSeq, strSessionId);
}

void BasicInfoDBOperateThread::updateReadSeq(qlonglong nReadSeq, const QString& strSessionId)
{
    emit signal_updateReadSeq(nReadSeq, strSessionId);
}

// Each jid list is already joined into one string. The unacknowledged jids come first and the
// acknowledged second, then the session, so three strings rely on their order.
void BasicInfoDBOperateThread::updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId)
{
    emit signal_updateConfirm(unAckJidList, ackJidList, strSessionId);
}

// Flag first, session id second, as in updateRplyed and updateCategory. The three have the same
// signature, and the method chosen decides which mark is changed.
void BasicInfoDBOperateThread::updateAtReply(bool bReaded, const QString& strSessionId)
{
    emit signal_updateAtReply(bReaded, strSessionId);
}

void BasicInfoDBOperateThread::updateRplyed(bool bReplyed, const QString& strSessionId)
{
    emit signal_updateRplyed(bReplyed, strSessionId);
}

void BasicInfoDBOperateThread::updateCategory(bool bCategory, const QString& strSessionId)
{
    emit signal_updateCategory(bCategory, strSessionId);
}

// Records the path of a file that belongs to a Ding message, not of files in general. For a Duu
// message use saveDuuMsgFileInfo, which takes the same arguments.
void BasicInfoDBOperateThread::saveFileInfo(const QString& strFileId, const QString& strFilePath)
{
    emit signal_saveFileInfo(strFileId, strFilePath);
}

void BasicInfoDBOperateThread::deleteFileInfo(const QString& strFileId)
{
    emit signal_deleteFileInfo(strFileId);
}

// Kept by DBDingLastTime, so it does not touch the time that updateLastTime stores through
// DBLastTime.
void BasicInfoDBOperateThread::updateDingMsgLastTime(const QString& strLastTime)
{
    emit signal_updateDingMsgLastTime(strLastTime);
}

// The Duu messages mirror the Ding requests one for one and add updateDuuMsgMethod. A change to
// the meaning of a request in one set usually has to be weighed for the other, as no code is
// shared between them here.
void BasicInfoDBOperateThread::saveDuuMsg(const DuuMsgData& data)
{
    emit signal_saveDuuMsg(data);
}

void BasicInfoDBOperateThread::updateDuuMsg(const DuuMsgData& data)
{
    emit signal_updateDuuMsg(data);
}

void BasicInfoDBOperateThread::updateDuuMsgReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId)
{
    emit signal_updateDuuMsgReplyCountSeq(nMaxSeq, strSessionId);
}

void BasicInfoDBOperateThread::updateDuuMsgReadSeq(qlonglong nReadSeq, const QString& strSessionId)
{
    emit signal_updateDuuMsgReadSeq(nReadSeq, strSessionId);
}

// The same order of arguments as updateConfirm: unacknowledged, acknowledged, session.
void BasicInfoDBOperateThread::updateDuuMsgConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId)
{
    emit signal_updateDuuMsgConfirm(unAckJidList, ackJidList, strSessionId);
}

void BasicInfoDBOperateThread::updateDuuMsgAtReply(bool bReaded, const QString& strSessionId)
{
    emit signal_updateDuuMsgAtReply(bReaded, strSessionId);
}

void BasicInfoDBOperateThread::updateDuuMsgRplyed(bool bReplyed, const QString& strSessionId)
{
    emit signal_updateDuuMsgRplyed(bReplyed, strSessionId);
}

void BasicInfoDBOperateThread::updateDuuMsgCategory(bool bCategory, const QString& strSessionId)
{
    emit signal_updateDuuMsgCategory(bCategory, strSessionId);
}

// Unlike the other small Duu updates this one takes the session id first. Both arguments are
// QString, so copying the order of its neighbours would compile and store them the wrong way
// round.
void BasicInfoDBOperateThread::updateDuuMsgMethod(const QString& strSessionId, const QString& methodlist)
{
    emit signal_updateDuuMsgMethod(strSessionId, methodlist);
}

// Has the signature of saveFileInfo but reaches DBDuuMsg, so the file ids of the two message kinds
// are kept by different classes.
void BasicInfoDBOperateThread::saveDuuMsgFileInfo(const QString& strFileId, const QString& strFilePath)
{
    emit signal_saveDuuMsgFileInfo(strFileId, strFilePath);
}

void BasicInfoDBOperateThread::deleteDuuMsgFileInfo(const QString& strFileId)
{
    emit signal_deleteDuuMsgFileInfo(strFileId);
}

// The list may be long; its slot has it written in slices. Single changes to friends asked for
// later are held back behind it, so callers may issue them straight away.
void BasicInfoDBOperateThread::batchSaveFriendInfoList(const QList<FriendData>& listFrddata)
{
    emit signal_batchSaveFriendInfoList(listFrddata);
}

// bInnerFriend is passed through to DBFriendInfo, which needs it besides the two jids to find the
// entry.
void BasicInfoDBOperateThread::delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend)
{
    emit signal_delFriendInfoByJid(myjid, frdjid, bInnerFriend);
}

// Name and strMysetNamePY go in one request, so that no other request can be served while just one
// of them is stored.
void BasicInfoDBOperateThread::updateFriendMysetName(const QString& strJid, const QString& strMysetName, const QString& strMysetNamePY)
{
    emit signal_updateFriendMysetName(strJid, strMysetName, strMysetNamePY);
}

void BasicInfoDBOperateThread::updateFriendPhotoName(const QString& strJid, const QString& strPhotoName)
{
    emit signal_updateFriendPhotoName(strJid, strPhotoName);
}

// Covers many friends in one request. The map is one write to DBFriendInfo and is not cut into
// slices, unlike the list of batchSaveFriendInfoList.
void BasicInfoDBOperateThread::updateFriendFirstNamePY(const QMap<QString,QString>& mapData)
{
    emit signal_updateFriendFirstNamePY(mapData);
}

void BasicInfoDBOperateThread::saveDeletedFriend(const QString& jid)
{
    emit signal_saveDeletedFriend(jid);
}

// The table is not named by the method: the slot goes to DBDeletedFriend, so this removes an entry
// made by saveDeletedFriend and leaves the friend's own record to delFriendInfoByJid.
void BasicInfoDBOperateThread::deleteFromTable(const QString& myjid, const QString& frdjid)
{
    emit signal_deleteFromTable(myjid, frdjid);
}

// One group per request, through the signal. For a whole roster saveGroupList posts a single
// closure instead of one event per group.
void BasicInfoDBOperateThread::saveGroup(const CRosterInfoData& groupData)
{
    emit signal_saveGroup(groupData);
}

// No signal_ twin exists for this path. The list is captured by value inside the closure, so its
// type needs no registration with Qt, and the writing starts in this object's thread, where
// SlicedListWrites is used by the slots too.
void BasicInfoDBOperateThread::saveGroupList(const GroupInfoList& groups)
{
    onWriterThread([groups] { SlicedListWrites::instance().writeList<CRosterInfoData>(groups, &DBGroup::saveGroups); });
}

// Same path as saveGroupList, but with the DB function for outside friends; passing the wrong
// member function would put the rows among the inner groups.
void BasicInfoDBOperateThread::saveOutsideFriendGroupList(const GroupInfoList& groups)
{
    onWriterThread([groups] {
        SlicedListWrites::instance().writeList<CRosterInfoData>(groups, &DBGroup::saveOutsideFriendGroups);
    });
}

// Runs the closure at once when the caller is already in this object's thread, otherwise queues it
// and returns before it has run. That matches what the signals do, so closures and signals from
// one thread keep their order. The closure must own what it uses, since the caller's variables may
// be gone by then.
void BasicInfoDBOperateThread::onWriterThread(const std::function<void()>& run)
{
    if (QThread::currentThread() == thread())
        run();
    else
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
}

// Deletes by group id. The outside groups have a method of their own, since their rows are handled
// by other DBGroup functions; an id alone does not tell the two kinds apart.
void BasicInfoDBOperateThread::delGroupById(const QString& strGroupId)
{
    emit signal_delGroupById(strGroupId);
}

void BasicInfoDBOperateThread::updateGroup(const QString& strGroupId, const QString& strGroupName)
{
    emit signal_updateGroup(strGroupId, strGroupName);
}

// Meant to follow the group rows it describes. The slot marks it as a version, so it waits for a
// list requested before it; sent before the list, it would have nothing to wait for.
void BasicInfoDBOperateThread::saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    emit signal_saveGroupFriendVersion(strMyJid, strVersion);
}

// The outside-friend twin of saveGroup, with the same record type. Choosing the method is what
// decides between inner and outside groups.
void BasicInfoDBOperateThread::saveOutsideFriendGroup(const CRosterInfoData& groupData)
{
    emit signal_saveOutsideFriendGroup(groupData);
}

void BasicInfoDBOperateThread::delOutsideFriendGroupById(const QString& strGroupId)
{
    emit signal_delOutsideFriendGroupById(strGroupId);
}

void BasicInfoDBOperateThread::updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName)
{
    emit signal_updateOutsideFriendGroup(strGroupId, strGroupName);
}

// Own jid and version as in saveGroupFriendVersion, but stored as a separate version, because
// inner and outside groups are brought up to date independently.
void BasicInfoDBOperateThread::saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    emit signal_saveOutsideGroupFriendVersion(strMyJid, strVersion);
}

// Answered by signal_getGroupVersionInfoResult, which brings both group lists and both versions
// together. The versions arrive as numbers, although they are saved as text.
void BasicInfoDBOperateThread::getGroupVersionInfo(const QString& strMyJid)
{
    emit signal_getGroupVersionInfo(strMyJid);
}

// The room's jid is given separately from the record, and DBMuc receives both. Later changes of a
// single field have their own requests below.
void BasicInfoDBOperateThread::updateMuc(const QString& jid, const MucData& mucData)
{
    emit signal_updateMuc(jid, mucData);
}

// Empty, short and long lists are accepted alike; the slot decides by length and by pending work
// how they are written.
void BasicInfoDBOperateThread::saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList)
{
    emit signal_saveMucMember(roomJid, dataList);
}

void BasicInfoDBOperateThread::deleteMucMember(const QString& roomJid, const QString& memberJid)
{
    emit signal_deleteMucMember(roomJid, memberJid);
}

// One request for several members of one room. Cheaper than repeated deleteMucMember calls, each
// of which would be an event of its own.
void BasicInfoDBOperateThread::batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid)
{
    emit signal_batchDeleteMucMember(roomJid, listMemberJid);
}

// Waits its turn behind member lists, so a list of the same room that was requested earlier is not
// written after the room is gone.
void BasicInfoDBOperateThread::deleteMuc(const QString& roomJid)
{
    emit signal_deleteMuc(roomJid);
}

// The enum type has to be registered with Qt under its qualified name, or the request would be
// dropped between threads.
void BasicInfoDBOperateThread::updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify)
{
    emit signal_updateMucClassify(strRoomJid, classify);
}

void BasicInfoDBOperateThread::updateMucManager(const QString& strRoomJid, const QString& strManagerJid)
{
    emit signal_updateMucManager(strRoomJid, strManagerJid);
}

// Room, subject, content: the notice fields kept with the room through DBMuc. updateNotice sends a
// full NoticeData to DBRoomNotice instead.
void BasicInfoDBOperateThread::updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent)
{
    emit signal_updateMucNotice(strRoomJid, strSubject, strContent);
}

// To be requested after the member list it belongs to. The slot keeps the two together, so the
// stored version does not promise members that are not stored yet.
void BasicInfoDBOperateThread::updateMucVersion(const QString& strRoomJid, const QString& strVersion)
{
    emit signal_updateMucVersion(strRoomJid, strVersion);
}

// The state is text here, not a bool as in the room switches further down, and it is handed on
// without interpretation.
void BasicInfoDBOperateThread::updateMucIsExit(const QString& strRoomJid, const QString& strExist)
{
    emit signal_updateMucIsExit(strRoomJid, strExist);
}

void BasicInfoDBOperateThread::updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath)
{
    emit signal_updateMucHeadImage(strRoomJid, strHeadPath);
}

// Four strings in the order room, member, signature, strMucSignPY. For many members at once
// updateMuSignatureList avoids an event per member.
void BasicInfoDBOperateThread::updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign, const QString& strMucSignPY)
{
    emit signal_updateMuSignature(strRoomJid, strFriendJid, strMucSign, strMucSignPY);
}

// Keyed by QString within one room. The map type is registered by its normalised name, without a
// space after the comma, as the signal needs it.
void BasicInfoDBOperateThread::updateMuSignatureList(const QString& roomJid, const QMap<QString,MucMemberSignatureData>& updateSignatureMap)
{
    emit signal_updateMuSignatureList(roomJid, updateSignatureMap);
}

// This switch and the next three share one signature, room and flag, so the method name alone
// decides which setting is changed.
void BasicInfoDBOperateThread::updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen)
{
    emit signal_updateMucIsOpenBarCode(strRoomJid, bOpen);
}

void BasicInfoDBOperateThread::updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen)
{
    emit signal_updateMucIsOpenJoinValidate(strRoomJid, bOpen);
}

void BasicInfoDBOperateThread::updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen)
{
    emit signal_updateMucIsOpenWaterMark(strRoomJid, bOpen);
}

// The flag has the opposite sense of its neighbours: true means that chatting is disabled, while
// in the others true means open.
void BasicInfoDBOperateThread::updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable)
{
    emit signal_updateMucIsChatDisable(strRoomJid, bChatDisable);
}

// Sends the list as a whole in one request; there is no request here to add or remove a single
// sub-owner.
void BasicInfoDBOperateThread::updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList)
{
    emit signal_updateSubOwners(strRoomJid, subOwnerList);
}

// Keyed by the user's own jid and not by a room, unlike updateMucVersion, which holds the version
// of one room.
void BasicInfoDBOperateThread::saveRoomIdVersion(const QString& strMyJid, const QString& strVersion)
{
    emit signal_saveRoomIdVersion(strMyJid, strVersion);
}

// Takes strRoomId where most room requests take strRoomJid. The value is passed on untouched, so
// the caller must supply the form DBMuc expects.
void BasicInfoDBOperateThread::updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable)
{
    emit signal_updateRoomNumberEnableSearch(strRoomId, bSearchEnable);
}

void BasicInfoDBOperateThread::updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen)
{
    emit signal_updateRoomOwnerAtAll(strRoomId, bOpen);
}

// Room type and user limit change in one request, so they cannot be seen half updated between two
// requests. Type comes first, limit second, both int.
void BasicInfoDBOperateThread::updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers)
{
    emit signal_updateLargRoomType(strRoomId, nRoomType, nMaxUsers);
}

// Answered by signal_searchLocalMucDataByMemberResult, which repeats the text so that a listener
// can match answer and question.
void BasicInfoDBOperateThread::searchLocalMucDataByMember(const QString& strText)
{
    emit signal_searchLocalMucDataByMember(strText);
}

void BasicInfoDBOperateThread::getAllMyLocalMucData()
{
    emit signal_getAllMyLocalMucData();
}

// Answered by signal_getLocalRoomMembersDataResult. The answer can take longer than for other
// lookups, because it waits for member lists requested before it.
void BasicInfoDBOperateThread::getRoomMemberByJid(const QString& roomJid)
{
    emit signal_getRoomMemberByJid(roomJid);
}

// Stores a NoticeData through DBRoomNotice and does not change the notice fields of the room
// itself, which updateMucNotice writes.
void BasicInfoDBOperateThread::updateNotice(const QString& strRoomJid, const NoticeData& noticedata)
{
    emit signal_updateNotice(strRoomJid, noticedata);
}

// One service number per request, whereas delSericeNum removes several by their codes in one go.
void BasicInfoDBOperateThread::saveSericeNum(const DBServiceData& serviceData)
{
    emit signal_saveSericeNum(serviceData);
}

void BasicInfoDBOperateThread::delSericeNum(const QStringList& listServiceCode)
{
    emit signal_delSericeNum(listServiceCode);
}

void BasicInfoDBOperateThread::saveServiceVersion(const QString& strMyJid, const QString& strVersion)
{
    emit signal_saveServiceVersion(strMyJid, strVersion);
}

// Takes the same record type as saveSericeNum but reaches another function of DBServiceNumber; the
// compiler will not notice if one is used for the other.
void BasicInfoDBOperateThread::saveLocalServiceNumberData(const DBServiceData& serviceData)
{
    emit signal_saveLocalServiceNumberData(serviceData);
}

// Carries one application despite the "All" in its name, so a full set takes one call per
// application. Role and group type say where it belongs.
void BasicInfoDBOperateThread::saveWorkBenchAllAplication(const QString& strRoleId, const DBApplicationDataNew& appData, int nGroupType)
{
    emit signal_saveWorkBenchAllAplication(strRoleId, appData, nGroupType);
}

void BasicInfoDBOperateThread::saveApplication(const DBApplicationDataNew& appData)
{
    emit signal_saveApplication(appData);
}

// Role, application code and type together pick the entry. delApplicationInCenter takes the code
// alone, as the centre is not divided by role.
void BasicInfoDBOperateThread::delApplicationInRole(const QString& strRoleId, const QString& strAppCode, int nType)
{
    emit signal_delApplicationInRole(strRoleId, strAppCode, nType);
}

void BasicInfoDBOperateThread::delApplicationInCenter(const QString& strAppCode)
{
    emit signal_delApplicationInCenter(strAppCode);
}

// The version belongs to a pair of role and type; the centre's version, saved by the next method,
// has no key at all.
void BasicInfoDBOperateThread::saveWorkBenchVersion(const QString& strRoleId, int nType, const QString& strVersion)
{
    emit signal_saveWorkBenchVersion(strRoleId, nType, strVersion);
}

void BasicInfoDBOperateThread::saveWorkBenchCenterVersion(const QString& strVersion)
{
    emit signal_saveWorkBenchCenterVersion(strVersion);
}

void BasicInfoDBOperateThread::saveWorkBenchAllCenterApplication(const DBApplicationDataNew& appData)
{
    emit signal_saveWorkBenchAllCenterApplication(appData);
}

// Sets the tip flag for one role. updateApplication takes the same code and flag without a role,
// so it cannot be limited to one.
void BasicInfoDBOperateThread::updateApplicationTip(const QString& strRoleId, const QString& strAppCode, bool bIsTip)
{
    emit signal_updateApplicationTip(strRoleId, strAppCode, bIsTip);
}

void BasicInfoDBOperateThread::updateApplication(const QString& strAppCode, bool bIsTip)
{
    emit signal_updateApplication(strAppCode, bIsTip);
}

void BasicInfoDBOperateThread::delRecommendApplication(const QString& strAppCode)
{
    emit signal_delRecommendApplication(strAppCode);
}

// Map of text to text for saving; delApplicationTaskList takes a plain list of strings to delete
// the entries.
void BasicInfoDBOperateThread::saveApplicationTaskList(const QMap<QString,QString>& mapAppTaskList)
{
    emit signal_saveApplicationTaskList(mapAppTaskList);
}

void BasicInfoDBOperateThread::delApplicationTaskList(const QStringList& appTaskList)
{
    emit signal_delApplicationTaskList(appTaskList);
}

// Saves one menu node for a function. A complete tree with its version is better sent through
// saveWorkBenchMenuTreeAndVersion, which needs one request.
void BasicInfoDBOperateThread::saveWorkBenchMenuTree(const DBMenuTreeData& data, const QString& strFunctionId)
{
    emit signal_saveWorkBenchMenuTree(data, strFunctionId);
}

void BasicInfoDBOperateThread::saveWorkBenchFunctionVersion(const QString& strFunctionId, const QString& strVersion)
{
    emit signal_saveWorkBenchFunctionVersion(strFunctionId, strVersion);
}

// Menu rows and version go in a single request and a single DB call, so no other request to this
// object can run between them, as could happen with separate calls.
void BasicInfoDBOperateThread::saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& listDBdata, const QString& strFunctionId, const QString& strVersion)
{
    emit signal_saveWorkBenchMenuTreeAndVersion(listDBdata, strFunctionId, strVersion);
}

// nType chooses between two image versions in the slot: 0 is one, and any other value the other.
void BasicInfoDBOperateThread::updateEmoVersion(int nType, const QString& strVersion)
{
    emit signal_updateEmoVersion(nType, strVersion);
}

void BasicInfoDBOperateThread::saveChannel(const CSChannelData& channelData)
{
    emit signal_saveChannel(channelData);
}

// Reaches DBChannel, while saveChannelQuickReply takes the same record type to DBChannelQuickRply.
// The matching delete requests are split in the same way, so an entry has to be deleted by the
// twin that saved it.
void BasicInfoDBOperateThread::saveQuickReply(const CstSrvQukRplyData& qukRplyData)
{
    emit signal_saveQuickReply(qukRplyData);
}

void BasicInfoDBOperateThread::deleteQuickReply(const QString& qukRplyId)
{
    emit signal_deleteQuickReply(qukRplyId);
}

// The list of top channels is one string per user and is stored as given.
void BasicInfoDBOperateThread::saveChannelTopList(const QString& strUserID, const QString& channelTopList)
{
    emit signal_saveChannelTopList(strUserID, channelTopList);
}

void BasicInfoDBOperateThread::saveChannelQuickReply(const CstSrvQukRplyData& qukRplyData)
{
    emit signal_saveChannelQuickReply(qukRplyData);
}

void BasicInfoDBOperateThread::deleteChannelQuickReply(const QString& qukRplyId)
{
    emit signal_deleteChannelQuickReply(qukRplyId);
}

// Links a session to an agent session, in that order; both ids are QString, so the compiler does
// not catch a swap.
void BasicInfoDBOperateThread::saveAgentSessionId(const QString& strSessionId, const QString& strAgentSessionId)
{
    emit signal_saveAgentSessionId(strSessionId, strAgentSessionId);
}

void BasicInfoDBOperateThread::saveCommentAgentSession(const QString& strAgentSessionId)
{
    emit signal_saveCommentAgentSession(strAgentSessionId);
}

// The parameter is a chat summary, in spite of its name qukRplyData, and goes to DBChatSummary.
void BasicInfoDBOperateThread::saveChatSum(const ChatSummaryData& qukRplyData)
{
    emit signal_saveChatSum(qukRplyData);
}

void BasicInfoDBOperateThread::deleteChatSum(const QString& qukRplyId)
{
    emit signal_deleteChatSum(qukRplyId);
}

// Records an agent session through DBChatSum, a different class from the DBChatSummary behind
// saveChatSum and deleteChatSum.
void BasicInfoDBOperateThread::saveChatSumAgentSession(const QString& strAgentSessionId)
{
    emit signal_saveChatSumAgentSession(strAgentSessionId);
}

// Jid, kind and version are all text. The kind tells apart several versions kept for one jid.
void BasicInfoDBOperateThread::saveVersion(const QString& strJid, const QString& strKind, const QString& version)
{
    emit signal_saveVersion(strJid, strKind, version);
}

void BasicInfoDBOperateThread::saveAgentInfoList(const QList<AgentData>& listAgentData)
{
    emit signal_saveAgentInfoList(listAgentData);
}

// bSaveRightNow arrives as false from batchSaveSession, but is still a parameter of the signal, so
// the slot must pass it on and not assume a value.
void BasicInfoDBOperateThread::slot_batchSaveSession(const QList<SessionData>& listSessionData, bool bSaveRightNow)
{
    DBSession::batchSaveSession(listSessionData, bSaveRightNow);
}

void BasicInfoDBOperateThread::slot_deleteSession(const QString& strSessionId)
{
    DBSession::deleteSession(strSessionId);
}

void BasicInfoDBOperateThread::slot_saveSettingData(const SessionSettingData& settingData)
{
    DBSessionSetting::saveSettingData(settingData);
}

void BasicInfoDBOperateThread::slot_updateSettingData(const SessionSettingData& sessionSettingData)
{
    DBSessionSetting::updateSettingData(sessionSettingData);
}

void BasicInfoDBOperateThread::slot_deleteSessionSetting(const QString& strSessionJid)
{
    DBSessionSetting::deleteSessionSetting(strSessionJid);
}

// The group slots call DBSessionGroup directly and do not use SlicedListWrites, so they take
// effect in the order in which they are delivered.
void BasicInfoDBOperateThread::slot_saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop, qlonglong iIconType)
{
    DBSessionGroup::saveSessionGroup(strGroupId, strGroupName, bIsTop, iIconType);
}

void BasicInfoDBOperateThread::slot_resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName)
{
    DBSessionGroup::resetSessionGroupName(strGroupId, strGroupNewName);
}

void BasicInfoDBOperateThread::slot_updateSessionGroupTop(const QString& strGroupId, bool bIsTop)
{
    DBSessionGroup::updateSessionGroupTop(strGroupId, bIsTop);
}

void BasicInfoDBOperateThread::slot_updateSessionGroupIconType(const QString& strGroupId, qlonglong iIconType)
{
    DBSessionGroup::updateSessionGroupIconType(strGroupId, iIconType);
}

void BasicInfoDBOperateThread::slot_deleteSessionGroupById(const QString& strGroupId)
{
    DBSessionGroup::deleteSessionGroupById(strGroupId);
}

void BasicInfoDBOperateThread::slot_addSessionToGroup(const QString& strSessionJid, const QString& strGroupId)
{
    DBSessionGroup::addSessionToGroup(strSessionJid, strGroupId);
}

void BasicInfoDBOperateThread::slot_moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId)
{
    DBSessionGroup::moveSessionById(strSessionJid, strTargetGroupId);
}

void BasicInfoDBOperateThread::slot_deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    DBSessionGroup::deleteSessionsFromGroup(strGroupId, sessionJidList);
}

void BasicInfoDBOperateThread::slot_addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList)
{
    DBSessionGroup::addSessionsToGroup(strGroupId, sessionJidList);
}

void BasicInfoDBOperateThread::slot_saveUnreadSession(const QString& strSessionId)
{
    DBUnreadSession::saveUnreadSession(strSessionId);
}

void BasicInfoDBOperateThread::slot_saveUnreadSessionList(const QStringList& listSessionId)
{
    DBUnreadSession::saveUnreadSessionList(listSessionId);
}

void BasicInfoDBOperateThread::slot_deleteUnreadSession(const QString& strSessionId)
{
    DBUnreadSession::deleteUnreadSession(strSessionId);
}

void BasicInfoDBOperateThread::slot_clearUnreadSession()
{
    DBUnreadSession::clearUnreadSession();
}

// A slot without a wait: the write is made within the call, and when the slot returns DBLastTime
// has been called.
void BasicInfoDBOperateThread::slot_updateLastTime(const QString& strLastTime)
{
    DBLastTime::updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::slot_updateLatestSessionSettingTime(const QString& strLatestTime)
{
    DBLastTime::updateLatestSessionSettingTime(strLatestTime);
}

void BasicInfoDBOperateThread::slot_updateLatestGroupTime(const QString& strLatestTime)
{
    DBLastTime::updateLatestGroupTime(strLatestTime);
}

void BasicInfoDBOperateThread::slot_saveMyFavRoomsVersion(qlonglong nVersion)
{
    DBLastTime::saveMyFavRoomsVersion(nVersion);
}

void BasicInfoDBOperateThread::slot_delLatestFriend(const QString& myjid, const QString& frdjid)
{
    DBLatestFriend::delLatestFriend(myjid, frdjid);
}

void BasicInfoDBOperateThread::slot_delAllLatestFriend(const QString& jid)
{
    DBLatestFriend::delAllLatestFriend(jid);
}

void BasicInfoDBOperateThread::slot_updateLatestMsg(const QString& strContactJid, const QString& strLastContent, const QString& strLastTime)
{
    DBLatestFriend::updateLatestMsg(strContactJid, strLastContent, strLastTime);
}

// Reached from batchSaveLatestFriend with false. The immediate path of that method bypasses this
// slot and calls the same DB function with true.
void BasicInfoDBOperateThread::slot_batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow)
{
    DBLatestFriend::batchSaveLatestFriend(listLatestData, bSaveRightNow);
}

void BasicInfoDBOperateThread::slot_updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer)
{
    DBLatestFriend::updateSessionTopStatus(strJID, bIsTop, bIsServer);
}

void BasicInfoDBOperateThread::slot_deleteLocalSession(const QString& strJID)
{
    DBLatestFriend::deleteLocalSession(strJID);
}

void BasicInfoDBOperateThread::slot_deleteLocalAllSession()
{
    DBLatestFriend::deleteLocalAllSession();
}

void BasicInfoDBOperateThread::slot_SaveUnCloseSession(const DBFriendData& dataSession)
{
    DBLatestFriend::SaveUnCloseSession(dataSession);
}

// As with slot_batchSaveLatestFriend, the immediate path does not come through here, so a step
// added to this slot alone would be missed by urgent saves.
void BasicInfoDBOperateThread::slot_UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow)
{
    DBLatestFriend::UpdateUnCloseSessionInfo(listFriendData, bSaveRightNow);
}

void BasicInfoDBOperateThread::slot_SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder)
{
    DBLatestFriend::SaveUnCloseSessionListOrder(strUserID, strSessionListOrder);
}

void BasicInfoDBOperateThread::slot_UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold)
{
    DBLatestFriend::UpdateServiceNumSessionIsFold(strJID, bIsFold);
}

void BasicInfoDBOperateThread::slot_updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID)
{
    DBLatestFriend::updateSessionAttachGroup(strSessionJID, strGroupID);
}

void BasicInfoDBOperateThread::slot_saveLoginAccount(const DBLoginData& lgData)
{
    DBLoginInfo::saveLoginAccount(lgData);
}

void BasicInfoDBOperateThread::slot_upDateAutoLogin(const QString& strUserID, int nIsAutoLogin)
{
    DBLoginInfo::upDateAutoLogin(strUserID, nIsAutoLogin);
}

void BasicInfoDBOperateThread::slot_upDatePhotoUrl(const QString& strUserID, const QString& strPhotoUrl)
{
    DBLoginInfo::upDatePhotoUrl(strUserID, strPhotoUrl);
}

void BasicInfoDBOperateThread::slot_delLoginAccount(const QString& account)
{
    DBLoginInfo::delLoginAccount(account);
}

void BasicInfoDBOperateThread::slot_updateLoginPassWord(const QString& strUser, const QString& strPassWord)
{
    DBLoginInfo::updateLoginPassWord(strUser, strPassWord);
}

void BasicInfoDBOperateThread::slot_deleteLoginPassWord(const QString& strUserID)
{
    DBLoginInfo::deleteLoginPassWord(strUserID);
}

// Begins the slots of DBLocalFileInfo, which ends with slot_deleteResumeFileInfo. They pass the
// arguments on in the order of the signal.
void BasicInfoDBOperateThread::slot_saveFileRecevieStatus(const QString& strFileID, const QString& strStatus)
{
    DBLocalFileInfo::saveFileRecevieStatus(strFileID, strStatus);
}

void BasicInfoDBOperateThread::slot_saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath)
{
    DBLocalFileInfo::saveCloudFileLocalPath(strCloudFileID, strLocalPath);
}

void BasicInfoDBOperateThread::slot_DeleteCloudFileLocalPath(const QString& strCloudFileID)
{
    DBLocalFileInfo::DeleteCloudFileLocalPath(strCloudFileID);
}

void BasicInfoDBOperateThread::slot_saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath)
{
    DBLocalFileInfo::saveShareFileLocalPath(strShareFileID, strLocalPath);
}

void BasicInfoDBOperateThread::slot_DeleteShareFileLocalPath(const QString& strShareFileID)
{
    DBLocalFileInfo::DeleteShareFileLocalPath(strShareFileID);
}

void BasicInfoDBOperateThread::slot_SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus)
{
    DBLocalFileInfo::SaveFileStatus(strFileID, iStatusIndex, iStatus);
}

void BasicInfoDBOperateThread::slot_SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl, const QString& strPicUrl, const QString& strVideoName, const QString& strPicName, const QString& nDuration)
{
    DBLocalFileInfo::SaveVideoMessageInfo(strMsgID, strVideoUrl, strPicUrl, strVideoName, strPicName, nDuration);
}

void BasicInfoDBOperateThread::slot_SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus)
{
    DBLocalFileInfo::SaveFileDisplayStatusInfo(strMsgID, strStatus);
}

void BasicInfoDBOperateThread::slot_saveLocalFileInfo(const LocalFileData& localFileData)
{
    DBLocalFileInfo::saveLocalFileInfo(localFileData);
}

void BasicInfoDBOperateThread::slot_deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime)
{
    DBLocalFileInfo::deleteLocalFileInfo(strLocalFilePath, strFileTime);
}

void BasicInfoDBOperateThread::slot_saveResumeFileInfo(const QString& strFileID, const QString& strFilePath)
{
    DBLocalFileInfo::saveResumeFileInfo(strFileID, strFilePath);
}

void BasicInfoDBOperateThread::slot_deleteResumeFileInfo(const QString& strFileID)
{
    DBLocalFileInfo::deleteResumeFileInfo(strFileID);
}

void BasicInfoDBOperateThread::slot_saveDingMsg(const DingMsgData& data)
{
    DBDingMsg::saveDingMsg(data);
}

void BasicInfoDBOperateThread::slot_updateDingMsg(const DingMsgData& data)
{
    DBDingMsg::updateDingMsg(data);
}

// The general name hides the destination: this is the reply count of a Ding message.
// slot_updateDuuMsgReplyCountSeq calls a function of the same name in DBDuuMsg.
void BasicInfoDBOperateThread::slot_updateReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId)
{
    DBDingMsg::updateReplyCountSeq(nMaxSeq, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateReadSeq(qlonglong nReadSeq, const QString& strSessionId)
{
    DBDingMsg::updateReadSeq(nReadSeq, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId)
{
    DBDingMsg::updateConfirm(unAckJidList, ackJidList, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateAtReply(bool bReaded, const QString& strSessionId)
{
    DBDingMsg::updateAtReply(bReaded, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateRplyed(bool bReplyed, const QString& strSessionId)
{
    DBDingMsg::updateRplyed(bReplyed, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateCategory(bool bCategory, const QString& strSessionId)
{
    DBDingMsg::updateCategory(bCategory, strSessionId);
}

void BasicInfoDBOperateThread::slot_saveFileInfo(const QString& strFileId, const QString& strFilePath)
{
    DBDingMsg::saveFileInfo(strFileId, strFilePath);
}

void BasicInfoDBOperateThread::slot_deleteFileInfo(const QString& strFileId)
{
    DBDingMsg::deleteFileInfo(strFileId);
}

void BasicInfoDBOperateThread::slot_updateDingMsgLastTime(const QString& strLastTime)
{
    // The function is called updateLastTime in DBLastTime as well; the class name in front is what
    // keeps the two times apart.
    DBDingLastTime::updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::slot_saveDuuMsg(const DuuMsgData& data)
{
    DBDuuMsg::saveDuuMsg(data);
}

void BasicInfoDBOperateThread::slot_updateDuuMsg(const DuuMsgData& data)
{
    DBDuuMsg::updateDuuMsg(data);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgReplyCountSeq(qlonglong nMaxSeq, const QString& strSessionId)
{
    // The DuuMsg part of the request name is dropped here, because DBDuuMsg uses the same function
    // names as DBDingMsg.
    DBDuuMsg::updateReplyCountSeq(nMaxSeq, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgReadSeq(qlonglong nReadSeq, const QString& strSessionId)
{
    DBDuuMsg::updateReadSeq(nReadSeq, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgConfirm(const QString& unAckJidList, const QString& ackJidList, const QString& strSessionId)
{
    DBDuuMsg::updateConfirm(unAckJidList, ackJidList, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgAtReply(bool bReaded, const QString& strSessionId)
{
    DBDuuMsg::updateAtReply(bReaded, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgRplyed(bool bReplyed, const QString& strSessionId)
{
    DBDuuMsg::updateRplyed(bReplyed, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgCategory(bool bCategory, const QString& strSessionId)
{
    DBDuuMsg::updateCategory(bCategory, strSessionId);
}

void BasicInfoDBOperateThread::slot_updateDuuMsgMethod(const QString& strSessionId, const QString& methodlist)
{
    DBDuuMsg::updateMethod(strSessionId, methodlist);
}

void BasicInfoDBOperateThread::slot_saveDuuMsgFileInfo(const QString& strFileId, const QString& strFilePath)
{
    DBDuuMsg::saveFileInfo(strFileId, strFilePath);
}

void BasicInfoDBOperateThread::slot_deleteDuuMsgFileInfo(const QString& strFileId)
{
    DBDuuMsg::deleteFileInfo(strFileId);
}

void BasicInfoDBOperateThread::slot_batchSaveFriendInfoList(const QList<FriendData>& listFrddata)
{
    // The DB function is called for one slice of the list at a time, which lets other work in
    // between. It must therefore cope with a partial list and must not treat the rows it gets as
    // the complete set of friends.
    SlicedListWrites::instance().writeList<FriendData>(listFrddata, &DBFriendInfo::batchSaveFriendInfoList);
}

void BasicInfoDBOperateThread::slot_delFriendInfoByJid(const QString& myjid, const QString& frdjid, bool bInnerFriend)
{
    // Held back until friend lists requested earlier are written. Run at once, the delete could
    // come before the slice holding this friend, and that slice would bring the friend back. The
    // capture copies the arguments, since the references may be dead when the closure runs.
    SlicedListWrites::instance().inOrder([=] { DBFriendInfo::delFriendInfoByJid(myjid, frdjid, bInnerFriend); });
}

void BasicInfoDBOperateThread::slot_updateFriendMysetName(const QString& strJid, const QString& strMysetName, const QString& strMysetNamePY)
{
    // Waits for the same reason as the delete: a slice written later would put the list's older
    // name over the new one.
    SlicedListWrites::instance().inOrder([=] { DBFriendInfo::updateFriendMysetName(strJid, strMysetName, strMysetNamePY); });
}

void BasicInfoDBOperateThread::slot_updateFriendPhotoName(const QString& strJid, const QString& strPhotoName)
{
    SlicedListWrites::instance().inOrder([=] { DBFriendInfo::updateFriendPhotoName(strJid, strPhotoName); });
}

void BasicInfoDBOperateThread::slot_updateFriendFirstNamePY(const QMap<QString,QString>& mapData)
{
    // The captured map shares its data with the original until one of them is changed, so keeping
    // it in the closure costs little.
    SlicedListWrites::instance().inOrder([=] { DBFriendInfo::updateFriendFirstNamePY(mapData); });
}

void BasicInfoDBOperateThread::slot_saveDeletedFriend(const QString& jid)
{
    // Works on DBDeletedFriend, which the sliced friend lists do not write, so there is no list to
    // wait for.
    DBDeletedFriend::saveDeletedFriend(jid);
}

void BasicInfoDBOperateThread::slot_deleteFromTable(const QString& myjid, const QString& frdjid)
{
    DBDeletedFriend::deleteFromTable(myjid, frdjid);
}

void BasicInfoDBOperateThread::slot_saveGroup(const CRosterInfoData& groupData)
{
    // A single group also takes its turn, so that it is not overwritten by a slice of an older
    // list from saveGroupList.
    SlicedListWrites::instance().inOrder([=] { DBGroup::saveGroup(groupData); });
}

void BasicInfoDBOperateThread::slot_delGroupById(const QString& strGroupId)
{
    // The friend lists and both kinds of group share one SlicedListWrites, so this keeps its place
    // among all requests handed to that object.
    SlicedListWrites::instance().inOrder([=] { DBGroup::delGroupById(strGroupId); });
}

void BasicInfoDBOperateThread::slot_updateGroup(const QString& strGroupId, const QString& strGroupName)
{
    SlicedListWrites::instance().inOrder([=] { DBGroup::updateGroup(strGroupId, strGroupName); });
}

void BasicInfoDBOperateThread::slot_saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    // markInOrder and not inOrder, since this is a version and not a row. It must not be stored
    // ahead of the groups it describes: if the program stopped in between, the next start would
    // find a new version beside old rows and see no need to fetch them again.
    SlicedListWrites::instance().markInOrder([=] { DBGroup::saveGroupFriendVersion(strMyJid, strVersion); });
}

void BasicInfoDBOperateThread::slot_saveOutsideFriendGroup(const CRosterInfoData& groupData)
{
    SlicedListWrites::instance().inOrder([=] { DBGroup::saveOutsideFriendGroup(groupData); });
}

void BasicInfoDBOperateThread::slot_delOutsideFriendGroupById(const QString& strGroupId)
{
    SlicedListWrites::instance().inOrder([=] { DBGroup::delOutsideFriendGroupById(strGroupId); });
}

void BasicInfoDBOperateThread::slot_updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName)
{
    SlicedListWrites::instance().inOrder([=] { DBGroup::updateOutsideFriendGroup(strGroupId, strGroupName); });
}

void BasicInfoDBOperateThread::slot_saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion)
{
    // The outside groups' version is marked in the same way, behind the list from
    // saveOutsideFriendGroupList.
    SlicedListWrites::instance().markInOrder([=] { DBGroup::saveOutsideGroupFriendVersion(strMyJid, strVersion); });
}

void BasicInfoDBOperateThread::slot_updateMuc(const QString& jid, const MucData& mucData)
{
    // The room record is written at once, without waiting for member lists. The same holds for the
    // single room fields below that call DBMuc directly, so requests on a room can finish before
    // its earlier member list.
    DBMuc::updateMuc(jid, mucData);
}

// Chooses between a direct merge and a staged write. Both conditions count: a short list still
// takes the staged path while other work is pending, because writing it at once would put it ahead
// of requests made earlier. An empty list counts as short.
void BasicInfoDBOperateThread::slot_saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList)
{
    // A list of one slice is merged at once; a longer one lands whole, with its version.
    if (dataList.size() <= SlicedListWrites::kRowsPerSlice && SlicedListWrites::instance().idle()) {
        DBMuc::saveMucMember(roomJid, dataList);
        // Nothing is pending at this point, so a version request that follows finds these members
        // already merged.
        return;
    }
    // Slices are first put aside by stageMucMembers, and landMucMembers then brings them into the
    // room in one step, so readers do not meet half a member list. The marks function passed to it
    // stands for the version writes tied to the list, which lets rows and version land together.
    // The room's jid is captured by value because landing can happen after this slot has returned.
    SlicedListWrites::instance().writeListWhole<MucMemberData>(dataList, &DBMuc::stageMucMembers,
        [roomJid](const std::function<void()>& marks) { DBMuc::landMucMembers(roomJid, marks); });
}

void BasicInfoDBOperateThread::slot_deleteMucMember(const QString& roomJid, const QString& memberJid)
{
    // Must follow an earlier member list of the room, or a landing list would add the removed
    // member again.
    SlicedListWrites::instance().inOrder([=] { DBMuc::deleteMucMember(roomJid, memberJid); });
}

void BasicInfoDBOperateThread::slot_batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid)
{
    SlicedListWrites::instance().inOrder([=] { DBMuc::batchDeleteMucMember(roomJid, listMemberJid); });
}

void BasicInfoDBOperateThread::slot_deleteMuc(const QString& roomJid)
{
    // Ordered although it concerns the room itself, because its members may still be waiting to
    // land.
    SlicedListWrites::instance().inOrder([=] { DBMuc::deleteMuc(roomJid); });
}

void BasicInfoDBOperateThread::slot_updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify)
{
    // Writes a field of the room and no member rows, so it does not queue behind member lists.
    DBMuc::updateMucClassify(strRoomJid, classify);
}

void BasicInfoDBOperateThread::slot_updateMucManager(const QString& strRoomJid, const QString& strManagerJid)
{
    DBMuc::updateMucManager(strRoomJid, strManagerJid);
}

void BasicInfoDBOperateThread::slot_updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent)
{
    DBMuc::updateMucNotice(strRoomJid, strSubject, strContent);
}

void BasicInfoDBOperateThread::slot_updateMucVersion(const QString& strRoomJid, const QString& strVersion)
{
    // As a mark, the version can be handed to landMucMembers with the list before it. Writing it
    // directly here would let it get ahead of members that are still staged.
    SlicedListWrites::instance().markInOrder([=] { DBMuc::updateMucVersion(strRoomJid, strVersion); });
}

void BasicInfoDBOperateThread::slot_updateMucIsExit(const QString& strRoomJid, const QString& strExist)
{
    DBMuc::updateMucIsExit(strRoomJid, strExist);
}

void BasicInfoDBOperateThread::slot_updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath)
{
    DBMuc::updateMucHeadImage(strRoomJid, strHeadPath);
}

void BasicInfoDBOperateThread::slot_updateMuSignature(const QString& strRoomJid, const QString& strFriendJid, const QString& strMucSign, const QString& strMucSignPY)
{
    // Changes a member row, hence the wait: a member list still being written could otherwise
    // replace the new signature with its older one.
    SlicedListWrites::instance().inOrder([=] { DBMuc::updateMuSignature(strRoomJid, strFriendJid, strMucSign, strMucSignPY); });
}

// Slicing works on lists, while DBMuc takes a map, so the map is flattened into pairs and each
// slice is turned back into a smaller map. With slices of two rows, keys a, b and c would become
// the maps {a, b} and {c}.
void BasicInfoDBOperateThread::slot_updateMuSignatureList(const QString& roomJid, const QMap<QString,MucMemberSignatureData>& updateSignatureMap)
{
    using Entry = QPair<QString, MucMemberSignatureData>;
    QList<Entry> entries;
    // Sized once up front, so the loop appends without growing the list again and again.
    entries.reserve(updateSignatureMap.size());
    for (auto it = updateSignatureMap.cbegin(); it != updateSignatureMap.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Only the room's jid is captured, by value, since the slices may be written after this call;
    // the entries themselves are given to writeList.
    SlicedListWrites::instance().writeList<Entry>(entries, [roomJid](const QList<Entry>& slice) {
        QMap<QString, MucMemberSignatureData> part;
        // Keys of a map are unique, so no entry of the slice replaces another here and the part is
        // as long as the slice.
        for (const Entry& entry : slice)
            part.insert(entry.first, entry.second);
        DBMuc::updateMuSignatureList(roomJid, part);
    });
}

void BasicInfoDBOperateThread::slot_updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen)
{
    // The room switches are single writes to DBMuc without a wait, as they do not depend on member
    // rows.
    DBMuc::updateMucIsOpenBarCode(strRoomJid, bOpen);
}

void BasicInfoDBOperateThread::slot_updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen)
{
    DBMuc::updateMucIsOpenJoinValidate(strRoomJid, bOpen);
}

void BasicInfoDBOperateThread::slot_updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen)
{
    DBMuc::updateMucIsOpenWaterMark(strRoomJid, bOpen);
}

void BasicInfoDBOperateThread::slot_updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable)
{
    DBMuc::updateMucIsChatDisable(strRoomJid, bChatDisable);
}

void BasicInfoDBOperateThread::slot_updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList)
{
    DBMuc::updateSubOwners(strRoomJid, subOwnerList);
}

void BasicInfoDBOperateThread::slot_saveRoomIdVersion(const QString& strMyJid, const QString& strVersion)
{
    // Written directly and not as a mark, unlike slot_updateMucVersion, so it does not wait for
    // member lists that are still pending.
    DBMuc::saveRoomIdVersion(strMyJid, strVersion);
}

void BasicInfoDBOperateThread::slot_updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable)
{
    DBMuc::updateRoomNumberEnableSearch(strRoomId, bSearchEnable);
}

void BasicInfoDBOperateThread::slot_updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen)
{
    DBMuc::updateRoomOwnerAtAll(strRoomId, bOpen);
}

void BasicInfoDBOperateThread::slot_updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers)
{
    DBMuc::updateLargRoomType(strRoomId, nRoomType, nMaxUsers);
}

void BasicInfoDBOperateThread::slot_updateNotice(const QString& strRoomJid, const NoticeData& noticedata)
{
    // DBRoomNotice keeps the notice itself; the room's copy of subject and content is the business
    // of slot_updateMucNotice.
    DBRoomNotice::updateNotice(strRoomJid, noticedata);
}

void BasicInfoDBOperateThread::slot_saveSericeNum(const DBServiceData& serviceData)
{
    DBServiceNumber::saveSericeNum(serviceData);
}

void BasicInfoDBOperateThread::slot_delSericeNum(const QStringList& listServiceCode)
{
    DBServiceNumber::delSericeNum(listServiceCode);
}

void BasicInfoDBOperateThread::slot_saveServiceVersion(const QString& strMyJid, const QString& strVersion)
{
    DBServiceNumber::saveServiceVersion(strMyJid, strVersion);
}

void BasicInfoDBOperateThread::slot_saveLocalServiceNumberData(const DBServiceData& serviceData)
{
    DBServiceNumber::saveLocalServiceNumberData(serviceData);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchAllAplication(const QString& strRoleId, const DBApplicationDataNew& appData, int nGroupType)
{
    // The spelling "Aplication" is shared by signal, slot and DB function; a rename has to cover
    // all of them and the connection in the constructor.
    DBWorkBenchApp::saveWorkBenchAllAplication(strRoleId, appData, nGroupType);
}

void BasicInfoDBOperateThread::slot_saveApplication(const DBApplicationDataNew& appData)
{
    DBWorkBenchApp::saveApplication(appData);
}

void BasicInfoDBOperateThread::slot_delApplicationInRole(const QString& strRoleId, const QString& strAppCode, int nType)
{
    DBWorkBenchApp::delApplicationInRole(strRoleId, strAppCode, nType);
}

void BasicInfoDBOperateThread::slot_delApplicationInCenter(const QString& strAppCode)
{
    DBWorkBenchApp::delApplicationInCenter(strAppCode);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchVersion(const QString& strRoleId, int nType, const QString& strVersion)
{
    DBWorkBenchApp::saveWorkBenchVersion(strRoleId, nType, strVersion);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchCenterVersion(const QString& strVersion)
{
    DBWorkBenchApp::saveWorkBenchCenterVersion(strVersion);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchAllCenterApplication(const DBApplicationDataNew& appData)
{
    DBWorkBenchApp::saveWorkBenchAllCenterApplication(appData);
}

void BasicInfoDBOperateThread::slot_updateApplicationTip(const QString& strRoleId, const QString& strAppCode, bool bIsTip)
{
    DBWorkBenchApp::updateApplicationTip(strRoleId, strAppCode, bIsTip);
}

void BasicInfoDBOperateThread::slot_updateApplication(const QString& strAppCode, bool bIsTip)
{
    DBWorkBenchApp::updateApplication(strAppCode, bIsTip);
}

void BasicInfoDBOperateThread::slot_delRecommendApplication(const QString& strAppCode)
{
    DBWorkBenchApp::delRecommendApplication(strAppCode);
}

void BasicInfoDBOperateThread::slot_saveApplicationTaskList(const QMap<QString,QString>& mapAppTaskList)
{
    DBWorkBenchApp::saveApplicationTaskList(mapAppTaskList);
}

void BasicInfoDBOperateThread::slot_delApplicationTaskList(const QStringList& appTaskList)
{
    DBWorkBenchApp::delApplicationTaskList(appTaskList);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchMenuTree(const DBMenuTreeData& data, const QString& strFunctionId)
{
    DBWorkBenchMenu::saveWorkBenchMenuTree(data, strFunctionId);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchFunctionVersion(const QString& strFunctionId, const QString& strVersion)
{
    DBWorkBenchMenu::saveWorkBenchFunctionVersion(strFunctionId, strVersion);
}

void BasicInfoDBOperateThread::slot_saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData>& listDBdata, const QString& strFunctionId, const QString& strVersion)
{
    // The list is passed whole and not in slices, because the version is stored by the same call
    // and has to describe the complete tree.
    DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(listDBdata, strFunctionId, strVersion);
}

void BasicInfoDBOperateThread::slot_saveChannel(const CSChannelData& channelData)
{
    DBChannel::saveChannel(channelData);
}

void BasicInfoDBOperateThread::slot_saveQuickReply(const CstSrvQukRplyData& qukRplyData)
{
    DBChannel::saveQuickReply(qukRplyData);
}

void BasicInfoDBOperateThread::slot_deleteQuickReply(const QString& qukRplyId)
{
    DBChannel::deleteQuickReply(qukRplyId);
}

void BasicInfoDBOperateThread::slot_saveChannelTopList(const QString& strUserID, const QString& channelTopList)
{
    DBChannel::saveChannelTopList(strUserID, channelTopList);
}

void BasicInfoDBOperateThread::slot_saveChannelQuickReply(const CstSrvQukRplyData& qukRplyData)
{
    // Note the class: DBChannelQuickRply here, DBChannel in slot_saveQuickReply, with the same
    // record type for both.
    DBChannelQuickRply::saveChannelQuickReply(qukRplyData);
}

void BasicInfoDBOperateThread::slot_deleteChannelQuickReply(const QString& qukRplyId)
{
    DBChannelQuickRply::deleteChannelQuickReply(qukRplyId);
}

void BasicInfoDBOperateThread::slot_saveAgentSessionId(const QString& strSessionId, const QString& strAgentSessionId)
{
    DBAgentSession::saveAgentSessionId(strSessionId, strAgentSessionId);
}

void BasicInfoDBOperateThread::slot_saveCommentAgentSession(const QString& strAgentSessionId)
{
    DBCommentAgent::saveCommentAgentSession(strAgentSessionId);
}

void BasicInfoDBOperateThread::slot_saveChatSum(const ChatSummaryData& qukRplyData)
{
    // Goes to DBChatSummary. slot_saveChatSumAgentSession below goes to DBChatSum, whose name
    // differs by a few letters.
    DBChatSummary::saveChatSum(qukRplyData);
}

void BasicInfoDBOperateThread::slot_deleteChatSum(const QString& qukRplyId)
{
    DBChatSummary::deleteChatSum(qukRplyId);
}

void BasicInfoDBOperateThread::slot_saveChatSumAgentSession(const QString& strAgentSessionId)
{
    DBChatSum::saveChatSumAgentSession(strAgentSessionId);
}

void BasicInfoDBOperateThread::slot_saveVersion(const QString& strJid, const QString& strKind, const QString& version)
{
    // Written directly; it keeps the order of delivery but is not tied to a sliced list in the way
    // of the group versions.
    DBChatAndQuickVersion::saveVersion(strJid, strKind, version);
}

void BasicInfoDBOperateThread::slot_saveAgentInfoList(const QList<AgentData>& listAgentData)
{
    // The agents are saved as one list in one call, with no slicing, so other requests wait until
    // it is done.
    DBAgentInfo::saveAgentInfoList(listAgentData);
}

void BasicInfoDBOperateThread::slot_updateEmoVersion(int nType, const QString& strVersion)
{
    // 0 updates the cloud image version. Whatever else comes in, negative numbers included,
    // updates the promotion image version; there is no rejected value.
    if (nType == 0)
        DBCloudImg::updateCloudImgVersion(strVersion);
    else
        DBCloudImg::updatePromotionImgVersion(strVersion);
}

// The four reads happen in one run of the slot, so no other request delivered to this object can
// change the tables between the first and the last.
void BasicInfoDBOperateThread::slot_getGroupVersionInfo(const QString& strMyJid)
{
    const QList<GroupData> listInnerGroup = DBGroup::getGroupList();
    const QList<GroupData> listOutGroup = DBGroup::getOutsideFriendGroupList();
    // The stored text becomes a number here: "-1" for no stored row, empty or unreadable text all
    // give 0, so listeners need not parse or check it.
    const int nInnerVersion = versionNumber(DBGroup::getGroupFriendVersion(strMyJid));
    const int nOutVersion = versionNumber(DBGroup::getOutsideGroupFriendVersion(strMyJid));
    emit signal_getGroupVersionInfoResult(listInnerGroup, listOutGroup, nInnerVersion, nOutVersion);
}

void BasicInfoDBOperateThread::slot_getLatestSessionTime()
{
    // Emitted from this object's thread. A listener living in another thread and connected in the
    // default way receives a copy through its own event loop.
    emit signal_getSessionTimeResult(DBLatestFriend::getLatestSessionTime(true));
}

void BasicInfoDBOperateThread::slot_searchLatestFriend(const QString& strText)
{
    // The text is sent back with the hits, so a listener can drop the answer to an older search
    // when the user has typed on.
    emit signal_getLatestFriendDataResult(strText, DBLatestFriend::searchLatestFriend(strText, true));
}

void BasicInfoDBOperateThread::slot_searchLocalMucDataByMember(const QString& strText)
{
    // Reads at once, without waiting for sliced member lists; slot_getRoomMemberByJid is the
    // lookup that does wait.
    emit signal_searchLocalMucDataByMemberResult(strText, DBMuc::searchLocalMucDataByMember(strText));
}

void BasicInfoDBOperateThread::slot_getAllMyLocalMucData()
{
    emit signal_getAllMyLocalMucDataResult(DBMuc::getAllMyLocalMucData());
}

void BasicInfoDBOperateThread::slot_getRoomMemberByJid(const QString& roomJid)
{
    // Answered once the lists asked before it are whole.
    SlicedListWrites::instance().inOrder(
        [this, roomJid] { emit signal_getLocalRoomMembersDataResult(roomJid, DBMuc::getRoomMemberByJid(roomJid)); });
}

// Collects three separate reads into one answer, so a listener can build its view in a single step
// and need not join partial results.
void BasicInfoDBOperateThread::slot_getUnCloseSessionData(const QStringList& listNoMetion)
{
    const QList<DBFriendData> normal = DBLatestFriend::getUnCloseSessions(listNoMetion);
    // The same jids go to both reads: as a list argument to getUnCloseSessions above and as the
    // sessions to fetch here.
    const QList<DBFriendData> noMention = DBLatestFriend::getUnCloseSessionByJids(listNoMetion);
    const QList<DBFriendData> folded = DBLatestFriend::getServiceNumFoldSessions();
    // The order is normal, noMention, folded. The three have the same type, so a listener that
    // mixes them up will still compile.
    emit signal_getUnCloseSessionDataResult(normal, noMention, folded);
}
