/*
 * Composes the client's endpoint addresses from a table of hosts per environment, tables of paths
 * under each host kind, and nested OAuth and login redirects. HostTable copies the host rows,
 * takes overrides and resolves borrowed cells on lookup; Builder reads it through EndpointInputs
 * and returns a map from getter name to three texts, one per environment. buildLiveMap does the
 * same for the live and meeting paths. Both maps are snapshots, so overrides have to be set before
 * they are built. serviceHosts lists the hosts of the rows marked as service, for the login-cookie
 * rule.
 */
#include "constants/UrlConstants.h"

#include <QUrl>

namespace UrlConstants {

namespace {

// ---- the host table: the one place a deployment changes host names ----
// Cells hold a host, "@kind:ENV" to use another cell (so each host is written once), or
// nothing where the kind has no host in that environment. Service kinds are the
// service's own servers: the login cookie may go to them over https, to no other.
struct HostRowDef
{
    // The name that path groups, Builder and borrowed cells use to find the row; it is the key of
    // HostTable's map.
    const char* kind;
    // The three cells are copied in this order into an array indexed by PRD, SIT and PRE, so their
    // order has to follow those values.
    const char* prd;
    const char* sit;
    const char* pre;
    // Decides whether serviceHosts lists the row's hosts. It belongs to the row that is asked, not
    // to the one a cell borrows from.
    bool service;
};

// A borrowed cell is resolved at lookup, so overriding im-center for PRD also moves
// im-center-captcha and im-center-live there. A new borrowed cell must name an existing kind and
// must not lead back to itself. An empty cell makes host return an empty text, so code that builds
// an address has to choose another kind for that environment, as build does for monitor-web and
// update-download.
const HostRowDef kHostRows[] = {
    {"im-center", "im-center.prd.invalid", "im-center.sit.invalid", "im-center.pre.invalid", true},
    // The captcha page and the live/meeting map have PRE hosts of their own.
    {"im-center-captcha", "@im-center:PRD", "@im-center:SIT", "im-center-captcha.pre.invalid", true},
    {"im-center-live", "@im-center:PRD", "@im-center:SIT", "im-center-live.pre.invalid", true},
    {"passport", "passport.prd.invalid", "passport.sit.invalid", "passport.pre.invalid", true},
    {"passport-front", "passport-front.prd.invalid", "passport-front.sit.invalid", "@passport:PRE", true},
    {"mobile-passport", "mobile-passport.prd.invalid", "mobile-passport.sit.invalid", "mobile-passport.pre.invalid", true},
    {"sso", "sso.prd.invalid", "sso.sit.invalid", "sso.pre.invalid", true},
    // Second SIT host named inside the OAuth redirects.
    {"sso-redirect", "@sso:PRD", "sso-redirect.sit.invalid", "@sso:PRE", true},
    {"mobile-admin", "mobile-admin.prd.invalid", "mobile-admin.sit.invalid", "mobile-admin.pre.invalid", true},
    {"eadmin", "eadmin.prd.invalid", "eadmin.sit.invalid", "eadmin.pre.invalid", true},
    {"mobile-web", "mobile-web.prd.invalid", "mobile-web.sit.invalid", "mobile-web.pre.invalid", true},
    {"mobile-web-admin", "mobile-web-admin.prd.invalid", "mobile-web-admin.sit.invalid", "mobile-web-admin.pre.invalid", true},
    {"face-recognition", "face-recognition.prd.invalid", "face-recognition.sit.invalid", "face-recognition.pre.invalid", true},
    {"monitor-web", "", "", "monitor-web.pre.invalid", true},
    {"calendar", "calendar.prd.invalid", "calendar.sit.invalid", "calendar.pre.invalid", true},
    {"verify-image", "verify-image.prd.invalid", "@verify-image:PRE", "verify-image.pre.invalid", true},
    // Outside the cookie's reach: beacons, signed storage, public downloads, and the web
    // applications that are only named inside redirects.
    {"apm-beacon", "apm-beacon.prd.invalid", "@apm-beacon:PRE", "apm-beacon.pre.invalid", false},
    {"apm-beacon-sampling", "@apm-beacon:PRD", "@apm-beacon:SIT", "apm-beacon-sampling.pre.invalid", false},
    {"object-storage", "object-storage.prd.invalid", "@object-storage:PRE", "object-storage.pre.invalid", false},
    {"update-download", "update-download.prd.invalid", "", "update-download.pre.invalid", false},
    {"oa", "oa.prd.invalid", "@oa:PRD", "@oa:PRD", false},
    {"screen-share", "screen-share.prd.invalid", "screen-share.sit.invalid", "screen-share.pre.invalid", false},
    {"work-console", "work-console.prd.invalid", "work-console.sit.invalid", "@work-console:SIT", false},
    {"ued-tool", "ued-tool.prd.invalid", "ued-tool.sit.invalid", "ued-tool.pre.invalid", false},
    {"cs-platform", "cs-platform.prd.invalid", "cs-platform.sit.invalid", "cs-platform.pre.invalid", false},
    {"mail", "mail.prd.invalid", "mail.sit.invalid", "mail.pre.invalid", false},
};

// Client identifiers issued by the identity service.
const char kSopClientId[] = "im_01";
// Used by imOauth and imOauth2. The text is placed in the query unencoded, so an identifier needs
// to consist of characters that are plain in a URL.
const char kImClientId[] = "im_03";
const char kMailClientId[] = "mail_01";

// ---- the signed object URL ----
const char kSignedObjectNamePrd[] = "pyhIOm3DzXuwkPrpZngLE3wZnOaqBUfyW3EDFuBvDuemaPtv1osQHTd3kDMVNbKK";
// Shared by SIT and PRE: build makes one test address and stores it in both places.
const char kSignedObjectNameTest[] = "FnK3OtYViok9A7xzefdfVpk1qfQqsjgKyCjE0ZIOd7ATQe9OWL3CNLcAO1NR3f3R";
const char kSignedObjectExpiresPrd[] = "1577836799";
const char kSignedObjectExpiresTest[] = "1561939199";
// Defaults only: secrets.ini beside the program replaces them (see CUrlConfig).
const char kSignedObjectKeyIdPrd[] = "R7KD2MWPA90413TQ";
const char kSignedObjectKeyIdTest[] = "T25WJRKB3PYNA81V";
// Stored already percent-encoded and joined to the address as it is; encoding it again would turn
// each % into %25. A replacement has to come in the same form.
const char kSignedObjectSignaturePrd[] = "g1OFtQbEoPwTDGQkFWM5%2FkMZOwk%3D";
const char kSignedObjectSignatureTest[] = "ZzYpEOC7hb%2FO3SSyMTjRw%2FNimQ4%3D";

// ---- endpoints whose three values differ only in the host ----
struct PathRow
{
    // Key in the map that build or buildLiveMap returns. Two rows with the same key would leave
    // just the later one, while one path may serve several keys.
    const char* getter;
    // Joined straight to the origin, so it starts with a slash, or is empty when the bare origin
    // is wanted. Markers such as %1 pass through unchanged for the caller to fill.
    const char* path;
};

// Several getters lead to one path, such as cloudSearchUrl and panSearchUrl; changing the path of
// one row leaves the other as it was. uploadReplayUrl and roamingMessagesUrl carry a %1 for a
// value that belongs in a query, so the caller needs to percent-encode what it fills in.
const PathRow kImCenterRows[] = {
    {"centerAuthUrl", "/center/auth"},
    {"handshakeUrl", "/center/handshake.do"},
    {"versionUrl", "/center/version.do"},
    {"addAgentQuickReplyUrl", "/center/agent/addAgentQuickReply.do"},
    {"checkUserFormAllUrl", "/center/agent/checkUserFormAll.do"},
    {"commentAgentSessionUrl", "/center/agent/commentAgentSession.do"},
    {"deleteAgentQuickReplyUrl", "/center/agent/deleteAgentQuickReply.do"},
    {"getAgentFormUrl", "/center/agent/getAgentForm.do"},
    {"getAgentQuickRepliesUrl", "/center/agent/getAgentQuickReplies.do"},
    {"getChannelQuickRepliesUrl", "/center/agent/getChannelQuickReplies.do"},
    {"getChannelSummaryTypeListUrl", "/center/agent/getChannelSummaryTypeList.do"},
    {"getUserSourceUrl", "/center/agent/getUserSource.do"},
    {"reportSessionSummaryUrl", "/center/agent/reportSessionSummary.do"},
    {"updateAgentQuickReplyUrl", "/center/agent/updateAgentQuickReply.do"},
    {"agentFormCenterUrl", "/center/agentFormCenter/agentFormCenter.do"},
    {"atSessionReceiptUrl", "/center/at/atSessionReceipt.do"},
    {"queryAtMessageUrl", "/center/at/queryAtMessage.do"},
    {"removeAtMessageUrl", "/center/at/removeAtMessage.do"},
    {"attentionPeopleUrl", "/center/attention/attentionPeople.do"},
    {"attentionSessionReceiptUrl", "/center/attention/attentionSessionReceipt.do"},
    {"deleteAttentionMessageUrl", "/center/attention/deleteAttentionMessage.do"},
    {"queryAttentionMessageUrl", "/center/attention/queryAttentionMessage.do"},
    {"queryAttentionPeopleUrl", "/center/attention/queryAttentionPeople.do"},
    {"topSessionsUrl", "/center/attention/topSessions.do"},
    {"listCAuthUrl", "/center/cauth/listCAuth.do"},
    {"getClientSettingsUrl", "/center/clientsettings/getClientSettings.do"},
    {"checkUrl", "/center/clientVersion/check.do"},
    {"clearRecycleBinUrl", "/center/cloud/clearRecycleBin.do"},
    {"createPanFolderUrl", "/center/cloud/createPanFolder.do"},
    {"deleteFileInRecycleBinUrl", "/center/cloud/deleteFileInRecycleBin.do"},
    {"deletePanFileUrl", "/center/cloud/deletePanFile.do"},
    {"dumpOfflineFileUrl", "/center/cloud/dumpOfflineFile.do"},
    {"dumpPanFileUrl", "/center/cloud/dumpPanFile.do"},
    {"panGetDownloadUrlUrl", "/center/cloud/getDownloadUrl.do"},
    {"cloudGetDownloadUrlUrl", "/center/cloud/getDownloadUrl.do"},
    {"cloudGetFileListUrl", "/center/cloud/getFileList.do"},
    {"panGetFileListUrl", "/center/cloud/getFileList.do"},
    {"cloudGetFileListByTypeUrl", "/center/cloud/getFileListByType.do"},
    {"panGetFileListByTypeUrl", "/center/cloud/getFileListByType.do"},
    {"getFileListInRecycleBinUrl", "/center/cloud/getFileListInRecycleBin.do"},
    {"getNewUploadUrlUrl", "/center/cloud/getNewUploadUrl.do"},
    {"getPanUserUrl", "/center/cloud/getPanUser.do"},
    {"getUserCapacityUrl", "/center/cloud/getUserCapacity.do"},
    {"renamePanFileUrl", "/center/cloud/renamePanFile.do"},
    {"renamePanFolderUrl", "/center/cloud/renamePanFolder.do"},
    {"reportQmossCallbackUrl", "/center/cloud/reportQmossCallback.do"},
    {"restoreFileInRecycleBinUrl", "/center/cloud/restoreFileInRecycleBin.do"},
    {"cloudSearchUrl", "/center/cloud/search.do"},
    {"panSearchUrl", "/center/cloud/search.do"},
    {"cloudUpdateUploadMultipartAuthUrl", "/center/cloud/updateUploadMultipartAuth.do"},
    {"cloudUploadMultipartUrl", "/center/cloud/uploadMultipart.do"},
    {"cloudUploadMultipartAbortUrl", "/center/cloud/uploadMultipartAbort.do"},
    {"cloudUploadMultipartCompleteUrl", "/center/cloud/uploadMultipartComplete.do"},
    {"addEmployeeUrl", "/center/company/addEmployee.do"},
    {"applyCompanyTrustUrl", "/center/company/applyCompanyTrust.do"},
    {"companyRegisterUrl", "/center/company/companyRegister.do"},
    {"getCompanyInfoByInviteCodeUrl", "/center/company/getCompanyInfoByInviteCode.do"},
    {"joinCompanyUrl", "/center/company/joinCompany.do"},
    {"joinCompanyAnonymousUrl", "/center/company/joinCompanyAnonymous.do"},
    {"queryUserJoinApplyUrl", "/center/company/queryUserJoinApply.do"},
    {"relieveCompanyTrustUrl", "/center/company/relieveCompanyTrust.do"},
    {"createLiveRoomUrl", "/center/conferenceLive/createLiveRoom.do"},
    {"dismissLiveRoomUrl", "/center/conferenceLive/dismissLiveRoom.do"},
    {"getLiveRoomStatusUrl", "/center/conferenceLive/getLiveRoomStatus.do"},
    {"addEmojiUrl", "/center/emojiOperate/addEmoji.do"},
    {"changeEmojiOrderUrl", "/center/emojiOperate/changeEmojiOrder.do"},
    {"deleteEmojiUrl", "/center/emojiOperate/deleteEmoji.do"},
    {"downloadAllEmojiUrl", "/center/emojiOperate/downloadAllEmoji.do"},
    {"downloadAllPromotionEmojiUrl", "/center/emojiOperate/downloadAllPromotionEmoji.do"},
    {"obtainPromotionEnableUrl", "/center/emojiOperate/obtainPromotionEnable.do"},
    {"addEmojiPacketUrl", "/center/emojiPacket/addEmojiPacket.do"},
    {"getEmojiPacketInfoUrl", "/center/emojiPacket/getEmojiPacketInfo.do"},
    {"getEmojiPacketListUrl", "/center/emojiPacket/getEmojiPacketList.do"},
    {"removeEmojiPacketUrl", "/center/emojiPacket/removeEmojiPacket.do"},
    {"sortEmojiPacketListUrl", "/center/emojiPacket/sortEmojiPacketList.do"},
    {"getFaceDetectConfigUrl", "/center/faceid/getFaceDetectConfig.do"},
    {"addFavoriteUrl", "/center/favorites/addFavorite.do"},
    {"getFavoriteListUrl", "/center/favorites/getFavoriteList.do"},
    {"removeFavoriteUrl", "/center/favorites/removeFavorite.do"},
    {"addFriendRequestUrl", "/center/friend/addFriendRequest.do"},
    {"confirmAddFriendUrl", "/center/friend/confirmAddFriend.do"},
    {"createFriendGroupUrl", "/center/friend/createFriendGroup.do"},
    {"getFriendListUrl", "/center/friend/getFriendList.do"},
    {"getRequestStatusUrl", "/center/friend/getRequestStatus.do"},
    {"moveFriendItemUrl", "/center/friend/moveFriendItem.do"},
    {"removeFriendUrl", "/center/friend/removeFriend.do"},
    {"removeFriendGroupUrl", "/center/friend/removeFriendGroup.do"},
    {"renameFriendGroupUrl", "/center/friend/renameFriendGroup.do"},
    {"friendSearchUrl", "/center/friend/search.do"},
    {"searchUserUrl", "/center/friend/searchUser.do"},
    {"deleteFileUrl", "/center/groupshare/deleteFile.do"},
    {"groupshareGetFileListUrl", "/center/groupshare/getFileList.do"},
    {"shareUrl", "/center/groupshare/share.do"},
    {"iappGetAppInfoUrl", "/center/iapp/getAppInfo.do"},
    {"listAppsUrl", "/center/iapp/listApps.do"},
    {"myAppsByPCUrl", "/center/iapp/myAppsByPC.do"},
    {"subAppUrl", "/center/iapp/subApp.do"},
    {"subAppUrl2", "/center/iapp/subApp.do"},
    {"submitIappStatLoggerUrl", "/center/iapp/submitIappStatLogger.do"},
    {"unsubAppUrl2", "/center/iapp/unsubApp.do"},
    {"unsubAppUrl", "/center/iapp/unsubApp.do"},
    {"downloadObjectUrl", "/center/im/downloadObject.do"},
    {"fileForwardUrl", "/center/im/fileForward.do"},
    {"getObjectIdUrl", "/center/im/getObjectId.do"},
    {"qmossCallbackUrl", "/center/im/qmossCallback.do"},
    {"queryFileStatusUrl", "/center/im/queryFileStatus.do"},
    {"recallUrl", "/center/im/recall.do"},
    {"suggestUrl", "/center/im/suggest.do"},
    {"transAttachByEmailUrl", "/center/im/transAttachByEmail.do"},
    {"imUpdateUploadMultipartAuthUrl", "/center/im/updateUploadMultipartAuth.do"},
    {"uploadEmojiFileUrl", "/center/im/uploadEmojiFile.do"},
    {"uploadFileUrl", "/center/im/uploadFile.do"},
    {"imUploadMultipartUrl", "/center/im/uploadMultipart.do"},
    {"imUploadMultipartAbortUrl", "/center/im/uploadMultipartAbort.do"},
    {"imUploadMultipartCompleteUrl", "/center/im/uploadMultipartComplete.do"},
    {"getScreenCodeUrl", "/center/imscreen/getScreenCode.do"},
    {"getScreenMeetingListUrl", "/center/imscreen/getScreenMeetingList.do"},
    {"getIsrvByCodesUrl", "/center/isrv/getIsrvByCodes.do"},
    {"getIsrvInfoUrl", "/center/isrv/getIsrvInfo.do"},
    {"listIsrvUrl", "/center/isrv/listIsrv.do"},
    {"myIsrvUrl", "/center/isrv/myIsrv.do"},
    {"confirmApplyUrl", "/center/isrv/applymsg/confirmApply.do"},
    {"queryApplyStatusUrl", "/center/isrv/applymsg/queryApplyStatus.do"},
    {"pcMsgUrl", "/center/isrvHis/pcMsg.do"},
    {"labelGetUserLabelUrl", "/center/label/getUserLabel.do"},
    {"laterCreateUrl", "/center/later/create.do"},
    {"getUserLaterInfoUrl", "/center/later/getUserLaterInfo.do"},
    {"getUserLaterListUrl", "/center/later/getUserLaterList.do"},
    {"queryUrl", "/center/later/query.do"},
    {"queryByContentUrl", "/center/later/queryByContent.do"},
    {"removeUrl", "/center/later/remove.do"},
    {"laterUpdateUrl", "/center/later/update.do"},
    {"updateUserReceiptUrl", "/center/later/updateUserReceipt.do"},
    {"changePushUrl", "/center/live/changePush.do"},
    {"liveJoinUrl", "/center/live/join"},
    {"changeLiveReplayDateUrl", "/center/livev2/changeLiveReplayDate.do"},
    {"changeLiveReplayEnableUrl", "/center/livev2/changeLiveReplayEnable.do"},
    {"getLiveReplayListUrl", "/center/livev2/getLiveReplayList.do"},
    {"uploadReplayUrl", "/center/livev2/uploadReplay.do?roomId=%1"},
    {"addCrashLogUrl", "/center/log/addCrashLog.do"},
    {"changepwdUrl", "/center/login/changepwd.do"},
    {"getLargeRoomMembersUrl", "/center/lr/getLargeRoomMembers.do"},
    {"getLargeRoomUsersUrl", "/center/lr/getLargeRoomUsers.do"},
    {"modifyGroupVcardNameUrl", "/center/lr/modifyGroupVcardName.do"},
    {"lrSearchMemberUrl", "/center/lr/searchMember.do"},
    {"meetingJoinUrl", "/center/meeting/join"},
    {"checkMessageStatusListUrl", "/center/message/checkMessageStatusList.do"},
    {"checkStatusUrl", "/center/message/checkStatus.do"},
    {"messageDeleteUrl", "/center/message/delete.do"},
    {"deleteBySeqListUrl", "/center/message/deleteBySeqList.do"},
    {"deleteByTimeUrl", "/center/message/deleteByTime.do"},
    {"searchByIdUrl", "/center/message/searchById.do"},
    {"changeNumberUrl", "/center/mobile/changeNumber.do"},
    {"verifyPasswordUrl", "/center/mobile/verifyPassword.do"},
    {"reportMsgUrl", "/center/msgReport/reportMsg.do"},
    {"getCountUrl", "/center/notice/getCount.do"},
    {"getListUrl", "/center/notice/getList.do"},
    {"getOrgAndEmpUrl", "/center/organization/getOrgAndEmp.do"},
    {"orgGetPCLocationUrl", "/center/organization/getPCLocation.do"},
    {"addSessionBlackListUrl", "/center/pullblack/addSessionBlackList.do"},
    {"delSessionBlackListUrl", "/center/pullblack/delSessionBlackList.do"},
    {"getSessionBlackListUrl", "/center/pullblack/getSessionBlackList.do"},
    {"getRoomQrCodeUrl", "/center/qr/getRoomQrCode.do"},
    {"getReminderUrl", "/center/reminder/getReminder.do"},
    {"quitRecordsUrl", "/center/room/quitRecords.do"},
    {"batchCreateRosterItemUrl", "/center/roster/batchCreateRosterItem.do"},
    {"createRosterGroupUrl", "/center/roster/createRosterGroup.do"},
    {"createRosterItemUrl", "/center/roster/createRosterItem.do"},
    {"getRosterUrl", "/center/roster/getRoster.do"},
    {"moveRosterItemUrl", "/center/roster/moveRosterItem.do"},
    {"removeRosterGroupUrl", "/center/roster/removeRosterGroup.do"},
    {"removeRosterItemUrl", "/center/roster/removeRosterItem.do"},
    {"renameRosterGroupUrl", "/center/roster/renameRosterGroup.do"},
    {"updateRosterItemUrl", "/center/roster/updateRosterItem.do"},
    {"setSettingUrl", "/center/session/setSetting.do"},
    {"addSessionUrl", "/center/sessionGroup/addSession.do"},
    {"batchUpdateSessionUrl", "/center/sessionGroup/batchUpdateSession.do"},
    {"sessionGroupCreateUrl", "/center/sessionGroup/create.do"},
    {"sessionGroupDeleteUrl", "/center/sessionGroup/delete.do"},
    {"deleteSessionUrl", "/center/sessionGroup/deleteSession.do"},
    {"transferSessionUrl", "/center/sessionGroup/transferSession.do"},
    {"sessionGroupUpdateUrl", "/center/sessionGroup/update.do"},
    {"getCompanyInfoUrl", "/center/sop/getCompanyInfo.do"},
    {"getSopUserUrl", "/center/sop/getSopUser.do"},
    {"searchCompanyUrl", "/center/sop/searchCompany.do"},
    {"unbindSopUserUrl", "/center/sop/unbindSopUser.do"},
    {"addBlackListUrl", "/center/status/addBlackList.do"},
    {"addCommentUrl", "/center/status/addComment.do"},
    {"addPraiseUrl", "/center/status/addPraise.do"},
    {"cancelPraiseUrl", "/center/status/cancelPraise.do"},
    {"destroyUrl", "/center/status/destroy.do"},
    {"doEssenseUrl", "/center/status/doEssense.do"},
    {"getCommentsUrl", "/center/status/getComments.do"},
    {"getEssenseStatusUrl", "/center/status/getEssenseStatus.do"},
    {"getHotStatusUrl", "/center/status/getHotStatus.do"},
    {"getSquareLatestStatusIdUrl", "/center/status/getSquareLatestStatusId.do"},
    {"getSquareStatusUrl", "/center/status/getSquareStatus.do"},
    {"getStatusByTopicUrl", "/center/status/getStatusByTopic.do"},
    {"homeTimelineUrl", "/center/status/homeTimeline.do"},
    {"latestBatchUrl", "/center/status/latestBatch.do"},
    {"removeCommentUrl", "/center/status/removeComment.do"},
    {"showByIdUrl", "/center/status/showById.do"},
    {"topUrl", "/center/status/top.do"},
    {"statusUpdateUrl", "/center/status/update.do"},
    {"userTimelineUrl", "/center/status/userTimeline.do"},
    {"addSuggestUrl", "/center/suggest/addSuggest.do"},
    {"comfirmApplyUrl", "/center/sysmsg/comfirmApply.do"},
    {"querySysMsgStatusUrl", "/center/sysmsg/querySysMsgStatus.do"},
    {"taskCreateUrl", "/center/task/create.do"},
    {"getHotTopicsUrl", "/center/topic/getHotTopics.do"},
    {"listByClassifyUrl", "/center/topic/listByClassify.do"},
    {"partakeTopicListUrl", "/center/topic/partakeTopicList.do"},
    {"queryAdminUrl", "/center/topic/queryAdmin.do"},
    {"searchTopicUrl", "/center/topic/searchTopic.do"},
    {"classifyListUrl", "/center/topicClassify/classifyList.do"},
    {"batchGetPresencesUrl", "/center/user/batchGetPresences.do"},
    {"createDefaultHeadImageUrl", "/center/user/createDefaultHeadImage.do"},
    {"editVCardUrl", "/center/user/editVCard.do"},
    {"getEmailsUrl", "/center/user/getEmails.do"},
    {"getPersonalSettingsUrl", "/center/user/getPersonalSettings.do"},
    {"getVCardUrl", "/center/user/getVCard.do"},
    {"getVCardsByMobileUrl", "/center/user/getVCardsByMobile.do"},
    {"recordUserLoginInfoUrl", "/center/user/recordUserLoginInfo.do"},
    {"userSearchUrl", "/center/user/search.do"},
    {"setPersonalSettingsUrl", "/center/user/setPersonalSettings.do"},
    {"addUserLabelUrl", "/center/userInfo/addUserLabel.do"},
    {"confirmUserLabelUrl", "/center/userInfo/confirmUserLabel.do"},
    {"deleteUserLabelUrl", "/center/userInfo/deleteUserLabel.do"},
    {"userInfoGetUserLabelUrl", "/center/userInfo/getUserLabel.do"},
    {"deleteMyVideoRoomUrl", "/center/vc/deleteMyVideoRoom.do"},
    {"getMeetingJoinedRecordUrl", "/center/vc/getMeetingJoinedRecord.do"},
    {"getMyVideoRoomListUrl", "/center/vc/getMyVideoRoomList.do"},
    {"getNetworkInfoUrl", "/center/vc/getNetworkInfo.do"},
    {"getVideoRoomJoinedListUrl", "/center/vc/getVideoRoomJoinedList.do"},
    {"getVideoRoomMemberRecordUrl", "/center/vc/getVideoRoomMemberRecord.do"},
    {"getVideoRoomMessageRecordUrl", "/center/vc/getVideoRoomMessageRecord.do"},
    {"getVideoRoomRecordListUrl", "/center/vc/getVideoRoomRecordList.do"},
    {"createVoteUrl", "/center/vote/createVote.do"},
    {"getVoteInfoUrl", "/center/vote/getVoteInfo.do"},
    {"getVotelistByDetailUrl", "/center/vote/getVotelistByDetail.do"},
    {"queryVoteStatusUrl", "/center/vote/queryVoteStatus.do"},
    {"queryVoteUserUrl", "/center/vote/queryVoteUser.do"},
    {"removeVoteUrl", "/center/vote/removeVote.do"},
    {"sendVoteResultUrl", "/center/vote/sendVoteResult.do"},
    {"addVirtualTeamAdminUrl", "/center/vt/addVirtualTeamAdmin.do"},
    {"addVirtualTeamGroupUrl", "/center/vt/addVirtualTeamGroup.do"},
    {"auditVirtualTeamUrl", "/center/vt/auditVirtualTeam.do"},
    {"auditVirtualTeamDetailUrl", "/center/vt/auditVirtualTeamDetail.do"},
    {"auditVirtualTeamMemberUrl", "/center/vt/auditVirtualTeamMember.do"},
    {"batchAddVirtualTeamMemberUrl", "/center/vt/batchAddVirtualTeamMember.do"},
    {"confirmJoinVirtualTeamUrl", "/center/vt/confirmJoinVirtualTeam.do"},
    {"createVirtualTeamUrl", "/center/vt/createVirtualTeam.do"},
    {"deleteVirtualTeamAdminUrl", "/center/vt/deleteVirtualTeamAdmin.do"},
    {"deleteVirtualTeamGroupUrl", "/center/vt/deleteVirtualTeamGroup.do"},
    {"deleteVirtualTeamMemberUrl", "/center/vt/deleteVirtualTeamMember.do"},
    {"dissolveVirtualTeamUrl", "/center/vt/dissolveVirtualTeam.do"},
    {"fuzzySearchVirtualTeamMemberUrl", "/center/vt/fuzzySearchVirtualTeamMember.do"},
    {"getAllVirtualTeamUrl", "/center/vt/getAllVirtualTeam.do"},
    {"getMembersUrl", "/center/vt/getMembers.do"},
    {"vtGetPCLocationUrl", "/center/vt/getPCLocation.do"},
    {"getVirtualTeamGroupUrl", "/center/vt/getVirtualTeamGroup.do"},
    {"getVirtualTeamQrCodeUrl", "/center/vt/getVirtualTeamQrCode.do"},
    {"grantVirtualTeamAuthorityUrl", "/center/vt/grantVirtualTeamAuthority.do"},
    {"inviteVirtualTeamUrl", "/center/vt/inviteVirtualTeam.do"},
    {"joinVirtualTeamStatusUrl", "/center/vt/joinVirtualTeamStatus.do"},
    {"modifyVirtualTeamGroupUrl", "/center/vt/modifyVirtualTeamGroup.do"},
    {"modifyVirtualTeamInfoUrl", "/center/vt/modifyVirtualTeamInfo.do"},
    {"modifyVirtualTeamMemberInfoUrl", "/center/vt/modifyVirtualTeamMemberInfo.do"},
    {"queryVirtualTeamAuditLogUrl", "/center/vt/queryVirtualTeamAuditLog.do"},
    {"quitVirtualTeamUrl", "/center/vt/quitVirtualTeam.do"},
    {"vtSearchUrl", "/center/vt/search.do"},
    {"vtSearchMemberUrl", "/center/vt/searchMember.do"},
    {"searchMembersUrl", "/center/vt/searchMembers.do"},
    {"setVirtualTeamAdminUrl", "/center/vt/setVirtualTeamAdmin.do"},
    {"transferVirtualTeamMemberUrl", "/center/vt/transferVirtualTeamMember.do"},
    {"getWeatherUrl", "/center/weather/getWeather.do"},
    {"checkWorkBenchStatusUrl", "/center/workbench/checkWorkBenchStatus.do"},
    {"listGroupTreeUrl", "/center/workbench/listGroupTree.do"},
    {"roamingMessagesUrl", "/res/roaming-messages/?sessionId=%1"},
    {"vipStarPcIndexUrl", "/res/vipStarPc/index.html#/"},
    {"wishIndexUrl", "/res/wish/index.html"},
};

// loginUrl and loginUrl2 give the same address under two keys. The path /ids/login also occurs
// below on the sso host, so a path by itself does not tell which server a row belongs to; the
// group entry does.
const PathRow kPassportRows[] = {
    {"checkMobileRegisterUrl", "/ids/checkMobileRegister"},
    {"checkRegisterUrl", "/ids/checkRegister"},
    {"checkSmsVerifyCodeUrl", "/ids/checkSmsVerifyCode"},
    {"updateRecognitionUrl", "/ids/frpm/updateRecognition"},
    {"getVerifyCodeTicketUrl", "/ids/getVerifyCodeTicket"},
    {"loginUrl", "/ids/login"},
    {"loginUrl2", "/ids/login"},
    {"personalAccountRegisterUrl", "/ids/personalAccountRegister"},
    {"personalAccountUnRegisterUrl", "/ids/personalAccountUnRegister"},
    {"qrLoginStateProbeUrl", "/ids/qrLoginStateProbe"},
    {"qrLoginUuidGenerateUrl", "/ids/qrLoginUuidGenerate"},
    {"registerAccountUrl", "/ids/registerAccount"},
    {"sendMobileVerifyCodeUrl", "/ids/sendMobileVerifyCode"},
    {"sendSmsVerifyCodeUrl", "/ids/sendSmsVerifyCode"},
    {"setPasswordUrl", "/ids/setPassword"},
    {"superTicketUrl", "/ids/superTicket"},
    {"toEditPwdUrl", "/ids/toEditPwd"},
    {"toResetPwdUrl", "/ids/toResetPwd"},
};

// These rows use the kind sso, not sso-redirect, so in SIT they go to a different host from the
// one named inside the OAuth redirects.
const PathRow kSsoRows[] = {
    {"oauthAuthorizeUrl", "/ids/oauth20/authorize"},
    {"shareFileLoginUrl", "/ids/login"},
    {"needVerifyCodeUrl", "/ids/needVerifyCode"},
};

const PathRow kMobileAdminRows[] = {
    {"getWorkBenchAgencyInfoUrl", "/mdmobile-admin/flows/getWorkBenchAgencyInfo.do"},
    {"submitApproveProcessUrl", "/mdmobile-admin/flows/submitApproveProcess.do"},
    {"addAppUrl", "/mdmobile-admin/workbench/addApp.do"},
    {"addPopularAppUrl", "/mdmobile-admin/workbench/addPopularApp.do"},
    {"expandGroupUrl", "/mdmobile-admin/workbench/expandGroup.do"},
    {"workbenchGetAppInfoUrl", "/mdmobile-admin/workbench/getAppInfo.do"},
    {"getEventInfoUrl", "/mdmobile-admin/workbench/getEventInfo.do"},
    {"getPopularAppListUrl", "/mdmobile-admin/workbench/getPopularAppList.do"},
    {"getRecommendedAppListUrl", "/mdmobile-admin/workbench/getRecommendedAppList.do"},
    {"getRoleListUrl", "/mdmobile-admin/workbench/getRoleList.do"},
    {"getTaskAppListUrl", "/mdmobile-admin/workbench/getTaskAppList.do"},
    {"listAppCenterTreeUrl", "/mdmobile-admin/workbench/listAppCenterTree.do"},
    {"listAppsInCenterUrl", "/mdmobile-admin/workbench/listAppsInCenter.do"},
    {"myAppsByGroupUrl", "/mdmobile-admin/workbench/myAppsByGroup.do"},
    {"removeAppUrl", "/mdmobile-admin/workbench/removeApp.do"},
    {"removePopularAppUrl", "/mdmobile-admin/workbench/removePopularApp.do"},
    {"savePopularAppListUrl", "/mdmobile-admin/workbench/savePopularAppList.do"},
    {"searchAppByNameUrl", "/mdmobile-admin/workbench/searchAppByName.do"},
};

const PathRow kEadminRows[] = {
    {"eadminWebUrl", "/eadmin-web"},
};

// In the rows with #/ the part after # is the fragment, which a browser keeps to itself and does
// not send to the server. A query meant for the server would have to stand before the #.
const PathRow kMobileWebRows[] = {
    {"ewpPortalUrl", "/ewpMobile/index.html#/portal"},
    {"ewpMenuPortalUrl", "/ewpMobile/menu/index.html#/portal"},
    {"ewpMenuSearchUrl", "/ewpMobile/menu/index.html#/search"},
    {"getFavouriteUrl", "/ewpMobile/md/favourite/getFavourite"},
};

const PathRow kMobileWebAdminRows[] = {
    {"myMenuFunctionUrl", "/ewpMobileAdmin/myMenu/function"},
    {"myZtreeUrl", "/ewpMobileAdmin/myMenu/myZtree"},
    {"myMenuRoleListUrl", "/ewpMobileAdmin/myMenu/roleList"},
};

const PathRow kFaceRows[] = {
    {"compareingroupUrl", "/frpm/recognition/compareingroup.do"},
    {"findpersonUrl", "/frpm/recognition/findperson.do"},
};

// The kind is not a service kind, so these hosts stay out of serviceHosts.
const PathRow kBeaconRows[] = {
    {"businessErrorSDK4JsonUrl", "/businessErrorSDK4Json.gif"},
    {"crashSDKUrl", "/crashSDK.gif"},
    {"customSDKUrl", "/customSDK.gif"},
    {"perfSDKUrl", "/perfSDK.gif"},
};

// A group of its own because PRE has a separate sampling host; in PRD and SIT the kind borrows
// from apm-beacon and ends at the same host as the rows above.
const PathRow kBeaconSamplingRows[] = {
    {"httpSamplingUrl", "/httpSampling.gif"},
};

// Kept apart from the im-center rows since PRE serves this page from another host, while PRD and
// SIT borrow im-center.
const PathRow kCaptchaRows[] = {
    {"captchaPlatformIndexUrl", "/pclogin/CaptchaPlatformIndex.html"},
};

// Two values are open. With QString::arg both belong in one call, arg(room, users): in a chain of
// two calls, a room name encoded as A%2FB would bring its own %2, and the second call would
// replace that too.
const PathRow kCalendarRows[] = {
    {"newCalendarForPCUrl", "/calendar/execute/newCalendarForPC.htm?roomName=%1&imUserIds=%2"},
};

const PathRow kVerifyImageRows[] = {
    {"imageCodeUrl", "/vcs/imageCode.htm"},
};

// The origin alone, without a trailing slash.
const PathRow kOaRows[] = {
    {"oaHostUrl", ""},
};

// Ties one table of rows to the host kind they are served from. The count travels along because
// the rows are held by pointer, which has lost the array's length.
struct PathGroup
{
    const char* kind;
    const PathRow* rows;
    int count;
};

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// rows are added or removed. A plain pointer would not compile here.
template <int N>
constexpr PathGroup group(const char* kind, const PathRow (&rows)[N])
{
    return PathGroup{kind, rows, N};
}

// build walks these entries, so a new row table has no effect until it is listed here. The kind is
// matched as text at run time: a misspelt one compiles, finds no row in HostTable and yields
// addresses with an empty host.
const PathGroup kPathGroups[] = {
    group("im-center", kImCenterRows),
    group("im-center-captcha", kCaptchaRows),
    group("passport", kPassportRows),
    group("sso", kSsoRows),
    group("mobile-admin", kMobileAdminRows),
    group("eadmin", kEadminRows),
    group("mobile-web", kMobileWebRows),
    group("mobile-web-admin", kMobileWebAdminRows),
    group("face-recognition", kFaceRows),
    group("apm-beacon", kBeaconRows),
    group("apm-beacon-sampling", kBeaconSamplingRows),
    group("calendar", kCalendarRows),
    group("verify-image", kVerifyImageRows),
    group("oa", kOaRows),
};

// ---- the live/meeting map (all on the IM centre, PRE on its own host) ----
const PathRow kLiveRows[] = {
    {"LIVE_CREATE_ROOM", "/center/livev2/create.do"},
    {"LIVE_INVITE_NEW_MEMBER", "/center/livev2/invite.do"},
    {"LIVE_JOIN_LIVE_ROOM", "/center/livev2/join.do"},
    {"LIVE_EXIT_LIVE_ROOM", "/center/livev2/exit.do"},
    {"LIVE_DISMISS_LIVE_ROOM", "/center/livev2/dismiss.do"},
    {"LIVE_LOCK_LIVE_ROOM", "/center/livev2/lock.do"},
    {"LIVE_TRANSFER_OWNER", "/center/livev2/transferOwner.do"},
    {"LIVE_CHANGE_SPEAKER", "/center/livev2/changeSpeaker.do"},
    {"LIVE_CHANGE_MUTE", "/center/livev2/changeMute.do"},
    {"LIVE_APPLY_SPEAKER", "/center/livev2/applySpeak.do"},
    {"LIVE_START_PUSH", "/center/livev2/startPush.do"},
    {"LIVE_GET_LIVE_INFO", "/center/livev2/getLiveInfo.do"},
    {"LIVE_SEARCH_MEMBER", "/center/livev2/searchMember.do"},
    {"LIVE_GET_MEMBERS", "/center/livev2/getLiveRoomMembers.do"},
    {"LIVE_INVITE_ROOM_MEMBER", "/center/livev2/inviteRoomMembers.do"},
    {"LIVE_PRE_PUSH_URL", "/center/livev2/getTestPushUrl.do"},
    {"LIVE_CHANGE_SETTING_URL", "/center/livev2/changeLiveSetting.do"},
    {"LIVE_GET_PUSH_URL", "/center/livev2/getPushUrl.do"},
    {"LIVE_GET_LIVE_STATUS", "/center/livev2/getLiveStatus.do"},
    {"LIVE_GET_PERMISSION_INFO", "/center/livev2/getPermissionInfo.do"},
    {"LIVE_GIVE_REWARD", "/center/livev2/giveReward.do"},
    {"LIVE_GIVE_LIKE", "/center/livev2/giveLike.do"},
    {"LIVE_GET_REWARD_SUMMARY", "/center/livev2/getRewardSummary.do"},
    {"LIVE_GET_MEMBER_REWARD_SUMMARY", "/center/livev2/getMemberRewardInfo.do"},
    {"LIVE_READ_HISTORY_MESSAGE", "/center/livev2/getHistoryMessage.do"},
    {"MEETING_READ_HISTORY_MESSAGE", "/center/meeting/getHistoryMessage.do"},
    {"LIVE_SEND_MESSAGE", "/center/livev2/sendMessage.do"},
    {"LIVE_UPLOAD_PUSH_STATUS", "/center/livev2/uploadPushStatus.do"},
    {"LIVE_UPDATE_PRE_LIVE", "/center/live/book/updatePreLive.do"},
    {"LIVE_CREATE_PRE_LIVE", "/center/live/book/createPreLive.do"},
    {"LIVE_GET_PRELIVE_INFO", "/center/live/book/getPreLiveInfo.do"},
    {"LIVE_CANCEL_PRE_LIVE", "/center/live/book/cancelPreLive.do"},
    {"LIVE_START_PRELIVE_ROOM", "/center/live/book/startPreLiveRoom.do"},
    {"LIVE_GET_SHARE_LINK", "/center/live/book/getShareLink.do"},
    {"LIVE_GET_SHARE_QRCODE", "/center/live/book/getShareQrCode.do"},
    {"LIVE_GET_INVITE_MEMBER", "/center/live/book/getLiveRoomInviteMember.do"},
    {"LIVE_GET_LINKINFO", "/center/live/book/getLinkInfo.do"},
    {"MEETING_UPDATE_PRE_MEETING", "/center/meeting/book/updatePreMeeting.do"},
    {"MEETING_GET_PREMEETING_INFO", "/center/meeting/book/getPreMeetingInfo.do"},
    {"MEETING_CANCEL_PRE_MEETING", "/center/meeting/book/cancelPreMeeting.do"},
    {"MEETING_START_PREMEETING_ROOM", "/center/meeting/book/startPreMeetingRoom.do"},
    {"MEETING_GET_SHARE_LINK", "/center/meeting/book/getShareLink.do"},
    {"MEETING_GET_SHARE_QRCODE", "/center/meeting/book/getShareQrCode.do"},
    {"MEETING_GET_INVITE_MEMBER", "/center/meeting/book/getMeetingRoomInviteMember.do"},
    {"MEETING_GET_LINKINFO", "/center/meeting/book/getLinkInfo.do"},
    {"MEETING_CREATE_PRE_MEETING", "/center/meeting/book/createPreMeeting.do"},
};

// No spaces after the commas, so splitting at the comma gives the exact file names.
const QString s_defaultPluginList = QStringLiteral(
    "Brelin.dll,BrelinView.dll,Oskary.dll,Dovane.dll,DovaneView.dll,Harrel.dll,HarrelView.dll,Mistov.dll");

// The tables hold plain char pointers, so they need no construction at start-up; this makes the
// QString when one is needed. Each byte becomes one character, so table texts have to stay within
// Latin-1, in practice ASCII.
QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// Like encodeComponent, with lower-case digits, leaving "%1" for the caller to fill.
QString encodeComponentLower(const QString& text)
{
    // The marker is cut out before encoding, since encoding would turn %1 into %251. "a=%1&b"
    // splits into "a=" and "&b", these become "a%3d" and "%26b", and joining gives "a%3d%1%26b".
    const QStringList pieces = text.split(QStringLiteral("%1"));
    QStringList encoded;
    for (const QString& piece : pieces) {
        QString e = encodeComponent(piece);
        // encodeComponent writes a literal % as %25, so every % met here opens a three-character
        // escape and the two characters after it are hex digits. The bound i + 2 < size keeps both
        // reads inside the text; a lone "%3D" of size 3 is handled at i = 0.
        for (int i = 0; i + 2 < e.size(); ++i) {
            if (e.at(i) == QLatin1Char('%')) {
                e[i + 1] = e.at(i + 1).toLower();
                e[i + 2] = e.at(i + 2).toLower();
                // Skips the digits; with the loop's own step the next look is right after the
                // escape.
                i += 2;
            }
        }
        encoded << e;
    }
    // If QString::arg fills the result, only a single argument fits: to arg, an escape such as %2f
    // looks like marker 2. %1 is the lowest, so one call replaces it and leaves the escapes alone.
    return encoded.join(QStringLiteral("%1"));
}

// Turns the tables and EndpointInputs into the full map for all three environments. The small
// methods form a chain: host resolves a cell, origin adds the scheme, and the redirect methods
// nest origins inside each other, most of them encoding an inner address once for each level it
// sits in.
class Builder
{
public:
    explicit Builder(const EndpointInputs& inputs)
        : m_in(inputs)
    {
    }

    QString host(const char* kind, int environment) const
    {
        return m_in.hosts.host(latin1(kind), environment);
    }

    // Every address is https: the login cookie and tickets never travel over http.
    QString origin(const char* kind, int environment) const
    {
        // With an empty host the result is just the scheme, without an error, so callers pick a
        // kind that has a host in the environment asked for.
        return QStringLiteral("https://") + host(kind, environment);
    }

    // First come the plain rows, which get the same path on three hosts. Then follow the entries
    // that a path row cannot express, put in by hand in the order PRD, SIT, PRE. insert replaces
    // an entry with the same key, so a name used in both parts would end with the hand-made value.
    QMap<QString, EnvTexts> build() const
    {
        QMap<QString, EnvTexts> out;
        for (const PathGroup& g : kPathGroups) {
            for (int i = 0; i < g.count; ++i) {
                EnvTexts v;
                // Needs PRD, SIT and PRE to be consecutive values in this order, the same
                // assumption the three-part lists below make.
                for (int e = PRD; e <= PRE; ++e)
                    v[e] = origin(g.kind, e) + latin1(g.rows[i].path);
                out.insert(latin1(g.rows[i].getter), v);
            }
        }

        // PRE goes to monitor-web, which has both another host and another path prefix, so no path
        // row can express it. monitor-web has no PRD or SIT host of its own.
        out.insert(QStringLiteral("submitLogUrl"),
                   {origin("im-center", PRD) + QStringLiteral("/center/client/log/submitLog.do"),
                    origin("im-center", SIT) + QStringLiteral("/center/client/log/submitLog.do"),
                    origin("monitor-web", PRE) + QStringLiteral("/monitor-web/log/submitLog.do")});
        out.insert(QStringLiteral("submitLogAnonymousUrl"),
                   {origin("im-center", PRD) + QStringLiteral("/center/client/log/submitLogAnonymous.do"),
                    origin("im-center", SIT) + QStringLiteral("/center/client/log/submitLogAnonymous.do"),
                    origin("monitor-web", PRE) + QStringLiteral("/monitor-web/log/submitLogAnonymous.do")});

        // update-download has no SIT host, so SIT takes these pages from im-center.
        const QString dyPath = QStringLiteral("/dydownload.html");
        out.insert(QStringLiteral("dyDownloadUrl"),
                   {origin("update-download", PRD) + dyPath, origin("im-center", SIT) + dyPath,
                    origin("update-download", PRE) + dyPath});
        const QString vdPath = QStringLiteral("/vddownload.html");
        out.insert(QStringLiteral("vdDownloadUrl"),
                   {origin("update-download", PRD) + vdPath, origin("im-center", SIT) + vdPath,
                    origin("update-download", PRE) + vdPath});

        // All three environments use the PRD host here; overriding update-download for PRE does
        // not change this entry.
        out.insert(QStringLiteral("pluginUpdatesUrl"),
                   same(origin("update-download", PRD) + QStringLiteral("/updates/PC/plugin")));
        out.insert(QStringLiteral("imPortalUrl"),
                   same(origin("object-storage", PRD) + QStringLiteral("/pellow/im_portal")));

        // One address serves SIT and PRE, made with the test key, name and expiry. It asks for the
        // PRE host; the SIT cell of object-storage borrows that one unless it is overridden.
        const QString testObject = signedObjectUrl(PRE, m_in.signedObjectTest,
                                                   kSignedObjectNameTest, kSignedObjectExpiresTest);
        out.insert(QStringLiteral("qmossSignedObjectUrl"),
                   {signedObjectUrl(PRD, m_in.signedObjectPrd, kSignedObjectNamePrd,
                                    kSignedObjectExpiresPrd),
                    testObject, testObject});

        // The arguments are the authorize host, the sso host inside it and the environment of the
        // work console. Each host comes with its own environment, so the three can be mixed. In
        // SIT the redirect names sso-redirect instead of sso.
        out.insert(QStringLiteral("imOauthAuthorizeUrl"),
                   {imOauth("passport", PRD, "sso", PRD, PRD),
                    imOauth("passport", SIT, "sso-redirect", SIT, SIT),
                    // PRE reuses the test hosts inside and differs from SIT only outside.
                    imOauth("passport-front", SIT, "sso-redirect", SIT, SIT)});
        out.insert(QStringLiteral("imOauthAuthorizeUrl2"),
                   {imOauth2(PRD, "sso", PRD), imOauth2(SIT, "sso-redirect", SIT),
                    imOauth2(PRE, "sso", PRE)});
        out.insert(QStringLiteral("mailOauthAuthorizeUrl"),
                   {mailOauth(PRD), mailOauth(SIT), mailOauth(PRE)});
        out.insert(QStringLiteral("mailOauthAuthorizeUrl2"),
                   {mailOauth2(PRD), mailOauth2(SIT), mailOauth2(PRE)});
        out.insert(QStringLiteral("toolAuthorizeUrl"),
                   {toolAuthorize(PRD), toolAuthorize(SIT), toolAuthorize(PRE)});
        // The console that receives the login is mobile-admin in PRD and SIT but eadmin in PRE;
        // passport follows the environment in each case.
        const QString loginPath = QStringLiteral("/eadmin-web/login/login.do");
        out.insert(QStringLiteral("eadminLoginUrl"),
                   {eadminLogin(PRD, origin("mobile-admin", PRD), loginPath),
                    eadminLogin(SIT, origin("mobile-admin", SIT), loginPath),
                    eadminLogin(PRE, origin("eadmin", PRE), loginPath)});
        const QString orgPath = QStringLiteral("/eadmin-web/vcard/getOrgMgmt.do");
        out.insert(QStringLiteral("eadminOrgMgmtLoginUrl"),
                   {eadminLogin(PRD, origin("mobile-admin", PRD), orgPath),
                    eadminLogin(SIT, origin("mobile-admin", SIT), orgPath),
                    eadminLogin(PRE, origin("eadmin", SIT), orgPath)});
        out.insert(QStringLiteral("sopOauthAuthorizeUrl"),
                   {sopOauth(PRD), sopOauth(SIT), sopOauth(PRE)});

        // A client id, host names without a scheme and ports share the map with the addresses, so
        // ports are stored as text and a caller that needs a number has to convert it.
        out.insert(QStringLiteral("oauthClientId"), same(latin1(kSopClientId)));
        out.insert(QStringLiteral("screenShareHost"),
                   {host("screen-share", PRD), host("screen-share", SIT), host("screen-share", PRE)});
        out.insert(QStringLiteral("screenSharePort"),
                   {QStringLiteral("80"), QStringLiteral("80"), QStringLiteral("9998")});
        out.insert(QStringLiteral("upgradePort"), same(QStringLiteral("80")));
        out.insert(QStringLiteral("clearNoticeUrl"), same(QString()));
        return out;
    }

private:
    static EnvTexts same(const QString& value) { return {value, value, value}; }

    // Name and expiry are compiled in, while the key id and signature come from the inputs, so
    // replacing the key changes just those two parts of the address.
    QString signedObjectUrl(int environment, const SignedObjectKey& key, const char* name,
                            const char* expires) const
    {
        // Port 80 is part of the signed address; a host cell with its own port keeps it.
        QString authority = host("object-storage", environment);
        // A host without a port gets :80, one given as name:8080 stays as it is. The port has to
        // be written out, as https would otherwise mean 443.
        if (!authority.contains(QLatin1Char(':')))
            authority += QStringLiteral(":80");
        return QStringLiteral("https://") + authority + QStringLiteral("/pellow/imsrvQmoss/")
               + latin1(name) + QStringLiteral(".txt?QMOSSAccessKeyId=") + key.accessKeyId
               + QStringLiteral("&Expires=") + latin1(expires) + QStringLiteral("&Signature=")
               + key.signature + QStringLiteral("&salAccessKeyId=0");
    }

    // passport/authorize <- sso/login <- work-console/auth <- work-console page.
    QString imOauth(const char* passportKind, int passportEnv, const char* ssoKind, int ssoEnv,
                    int workEnv) const
    {
        // The innermost page is built first and each address around it encodes the whole inner
        // one. The # of the target is encoded three times: %23 in state, %2523 in redirect,
        // %252523 in the result. Each receiver that decodes its parameter removes one level and
        // finds the next address intact; leaving out a level would let an inner & or # cut the
        // outer value short.
        const QString work = origin("work-console", workEnv);
        const QString target = work + QStringLiteral("/pellow-work-pc/index.html#/chooseType");
        const QString state = work + QStringLiteral("/auth?targetUrl=") + encodeComponent(target);
        const QString redirect = origin(ssoKind, ssoEnv)
                                 + QStringLiteral("/ids/login?oauth_provider=ImProvider&state=")
                                 + encodeComponent(state);
        return origin(passportKind, passportEnv)
               + QStringLiteral("/ids/oauth20/authorize?client_id=") + latin1(kImClientId)
               + QStringLiteral("&response_type=code&redirect_uri=") + encodeComponent(redirect);
    }

    QString imOauth2(int environment, const char* ssoKind, int ssoEnv) const
    {
        // Same nesting as imOauth, with the ued-tool pages inside and passport of the same
        // environment outside. The slash that ends the target becomes %2F, then %252F, then
        // %25252F.
        const QString tool = origin("ued-tool", environment);
        const QString target = tool + QStringLiteral("/");
        const QString state =
            tool + QStringLiteral("/api/uedtool/auth?targetUrl=") + encodeComponent(target);
        const QString redirect = origin(ssoKind, ssoEnv)
                                 + QStringLiteral("/ids/login?oauth_provider=ImProvider&state=")
                                 + encodeComponent(state);
        return origin("passport", environment)
               + QStringLiteral("/ids/oauth20/authorize?client_id=") + latin1(kImClientId)
               + QStringLiteral("&response_type=code&redirect_uri=") + encodeComponent(redirect);
    }

    // Return address of the mail web application, shared by both mail flows so that a change
    // reaches the two together.
    QString mailCallback(int environment) const
    {
        return origin("mail", environment) + QStringLiteral("/kvmweb-mail/korvelImCallBack.htm");
    }

    // Ends at redirect_uri=, so what is added next has to be one encoded value. The two callers
    // encode it differently, which is why the encoding is left to them.
    QString mailAuthorizePrefix(int environment) const
    {
        return origin("passport", environment)
               + QStringLiteral("/ids/oauth20/authorize?client_id=") + latin1(kMailClientId)
               + QStringLiteral("&response_type=code&redirect_uri=");
    }

    // Lower-case encoding, "%1" (the user ids) left for the caller.
    QString mailOauth(int environment) const
    {
        // The mail origin goes in unencoded and is encoded together with the whole redirect, so
        // its :// ends as %3a%2f%2f. encodeComponent would also encode the %1 marker and leave the
        // caller nothing to fill, hence the variant that keeps it.
        const QString redirect = mailCallback(environment)
                                 + QStringLiteral("?oauth_provider=SsoProvider&targetUrl=")
                                 + origin("mail", environment)
                                 + QStringLiteral("&imUserIds=%1&clientType=1&draftType=IMDraft");
        return mailAuthorizePrefix(environment) + encodeComponentLower(redirect);
    }

    QString mailOauth2(int environment) const
    {
        const QString callback = mailCallback(environment);
        // The callback appears at three depths: as the redirect itself, at the head of the state
        // and as targetUrl inside it. A slash of it therefore ends as %2F, %252F or %25252F. No
        // marker is open here, so plain encodeComponent is enough.
        const QString state = callback + QStringLiteral("&targetUrl=") + encodeComponent(callback);
        const QString redirect = callback
                                 + QStringLiteral("?oauth_provider=SsoProvider&clientType=1&state=")
                                 + encodeComponent(state);
        return mailAuthorizePrefix(environment) + encodeComponent(redirect);
    }

    // Nested addresses unencoded: everything after redirect_uri= is its value.
    QString toolAuthorize(int environment) const
    {
        // The joined text holds no & or #, and has to stay that way: either would end the
        // redirect_uri value early. Passport is both the server asked and the login page named in
        // the redirect.
        const QString passport = origin("passport", environment);
        const QString platform = origin("cs-platform", environment);
        return passport + QStringLiteral("/ids/tool/authorize?redirect_uri=") + passport
               + QStringLiteral("/ids/login?state=") + platform
               + QStringLiteral("/imcsp-web/auth?targetUrl=") + platform
               + QStringLiteral("/imcsp-web");
    }

    // console is the origin that serves both the page and its auth step. It is given apart from
    // the environment, which selects passport alone.
    QString eadminLogin(int environment, const QString& console, const QString& targetPath) const
    {
        // target is encoded twice: a slash is %2F in service and %252F in the final address.
        const QString target = console + targetPath;
        const QString service =
            console + QStringLiteral("/eadmin-web/auth?targetUrl=") + encodeComponent(target);
        // loginTheme is added after the encoded service, so it belongs to the passport login.
        // Inside the service text it would be handed on to the console instead.
        return origin("passport", environment) + QStringLiteral("/ids/login?service=")
               + encodeComponent(service) + QStringLiteral("&loginTheme=eadmin-web");
    }

    QString sopOauth(int environment) const
    {
        // The state has an & of its own before sourceType. Encoding turns it into %26, then %2526
        // in the final address, so sourceType stays part of the state and does not become a
        // parameter of the login page. The authorize call itself goes to mobile-passport, the
        // redirect to passport-front.
        const QString front = origin("passport-front", environment);
        const QString state =
            front + QStringLiteral("/ids/bind/loginSuccess?rememberMe=true&sourceType=pc");
        const QString redirect = front
                                 + QStringLiteral("/ids/login?oauth_provider=SopProvider&state=")
                                 + encodeComponent(state);
        return origin("mobile-passport", environment)
               + QStringLiteral("/ids/oauth20/authorize?client_id=") + latin1(kSopClientId)
               + QStringLiteral("&response_type=code&redirect_uri=") + encodeComponent(redirect);
    }

    // A reference, not a copy: the inputs have to outlive the Builder, which buildEndpoints
    // ensures by using it within one expression.
    const EndpointInputs& m_in;
};

} // namespace

const QString& DEFAULT_PLUGIN_LIST = s_defaultPluginList;

// Folds any unknown value, negative ones included, into PRD, so the result can index the cell
// array without a further check.
int environmentIndex(int environment)
{
    return (environment == SIT || environment == PRE) ? environment : PRD;
}

QString environmentName(int environment)
{
    // An unknown environment is named PRD here, so turning the name back with environmentFromName
    // does not recover the original number.
    switch (environmentIndex(environment)) {
    case SIT:
        return QStringLiteral("SIT");
    case PRE:
        return QStringLiteral("PRE");
    default:
        return QStringLiteral("PRD");
    }
}

// The match is exact and case-sensitive. What -1 means depends on where it goes: environmentIndex
// turns it into PRD, while setHost takes a negative environment as all three, so a caller that
// parses a name for setHost has to check for -1 first.
int environmentFromName(const QString& name)
{
    if (name == QLatin1String("PRD"))
        return PRD;
    if (name == QLatin1String("SIT"))
        return SIT;
    if (name == QLatin1String("PRE"))
        return PRE;
    return -1;
}

// Encodes the UTF-8 bytes and leaves letters, digits, hyphen, dot, underscore and tilde alone. A %
// in the text is encoded as well, so each further call adds a level: / gives %2F, then %252F. The
// result is pure ASCII, which is why reading it as Latin-1 loses nothing.
QString encodeComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Copies the built-in rows with borrowed cells still unresolved, so overrides affect this object
// and not the constant table.
HostTable::HostTable()
{
    for (const HostRowDef& def : kHostRows) {
        Row row;
        row.cells = {latin1(def.prd), latin1(def.sit), latin1(def.pre)};
        row.service = def.service;
        m_rows.insert(latin1(def.kind), row);
    }
}

QStringList HostTable::kinds() const
{
    return m_rows.keys();
}

bool HostTable::hasKind(const QString& kind) const
{
    return m_rows.contains(kind);
}

// Accepts a name with an optional port and nothing else. The text is parsed as the host part of an
// https URL; user info, a path, a query or a fragment rules it out. The comparison with authority
// catches input that the parser changed, apart from upper case, which is folded: Name:8443 passes,
// name/x fails. A leading @ is refused so that an override cannot be read as a borrowed cell.
bool HostTable::isValidHost(const QString& host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('@')))
        return false;
    const QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty()
           && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment()
           && url.authority() == host.toLower();
}

// Returns false and changes nothing when the kind is unknown, the host is not valid or the
// environment lies above PRE. A negative environment sets all three cells. Writing a cell that
// borrowed ends the link for that cell; cells that borrow from it follow the new value.
bool HostTable::setHost(const QString& kind, int environment, const QString& host)
{
    auto it = m_rows.find(kind);
    if (it == m_rows.end() || !isValidHost(host))
        return false;
    if (environment < 0) {
        it->cells = {host, host, host};
        return true;
    }
    // Not folded with environmentIndex: for a write, an unknown number is refused instead of
    // landing in PRD.
    if (environment > PRE)
        return false;
    it->cells[environment] = host;
    return true;
}

// Follows borrowed cells until it meets a plain one. apm-beacon-sampling in SIT reads
// @apm-beacon:SIT, whose cell reads @apm-beacon:PRE, which holds a host, so three rounds are used.
// An empty result means an unknown kind, a cell without a host, a borrowed cell without a colon,
// or a chain that is still borrowing after eight rounds.
QString HostTable::host(const QString& kind, int environment) const
{
    QString k = kind;
    int e = environmentIndex(environment);
    // A borrowed cell may borrow again; the table has no cycles, the bound is a guard.
    for (int hop = 0; hop < 8; ++hop) {
        const auto it = m_rows.constFind(k);
        if (it == m_rows.constEnd())
            return QString();
        const QString& cell = it->cells[e];
        if (!cell.startsWith(QLatin1Char('@')))
            return cell;
        const int colon = cell.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return QString();
        // Drops the @ and stops before the colon: in @im-center:PRD the colon is at 10, so nine
        // characters from 1 give im-center.
        k = cell.mid(1, colon - 1);
        // An unknown environment name after the colon counts as PRD, since -1 is folded.
        e = environmentIndex(environmentFromName(cell.mid(colon + 1)));
    }
    return QString();
}

// An unknown kind gives a default-constructed Row, so the answer is then that type's default.
// hasKind tells the two cases apart.
bool HostTable::isServiceKind(const QString& kind) const
{
    return m_rows.value(kind).service;
}

// Collects the hosts of service rows in all three environments, whichever is in use. Borrowed
// cells are resolved first, so im-center and im-center-live meet at one name in PRD, and it is
// listed once. The result has the form name or name:port, which CServiceHosts::addHost accepts.
QStringList HostTable::serviceHosts() const
{
    QStringList out;
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        if (!it->service)
            continue;
        for (int e = PRD; e <= PRE; ++e) {
            const QString h = host(it.key(), e);
            // Skips cells without a host, such as monitor-web in PRD and SIT.
            if (h.isEmpty())
                continue;
            // Host and port: the cookie rule matches whole origins.
            const QString name = QUrl(QStringLiteral("https://") + h).authority().toLower();
            if (!name.isEmpty() && !out.contains(name))
                out << name;
        }
    }
    return out;
}

// SIT and PRE share the test pair; an unknown environment gets the PRD pair through
// environmentIndex.
SignedObjectKey defaultSignedObjectKey(int environment)
{
    if (environmentIndex(environment) == PRD)
        return {latin1(kSignedObjectKeyIdPrd), latin1(kSignedObjectSignaturePrd)};
    return {latin1(kSignedObjectKeyIdTest), latin1(kSignedObjectSignatureTest)};
}

// The map holds finished texts. A later setHost on the table does not reach it, so after an
// override the map has to be built again.
QMap<QString, EnvTexts> buildEndpoints(const EndpointInputs& inputs)
{
    return Builder(inputs).build();
}

// Works from the host table alone, since none of these addresses needs the signed-object keys. Its
// keys, such as LIVE_GIVE_LIKE, form a map separate from the one buildEndpoints returns, and like
// that one it does not follow later overrides.
QMap<QString, EnvTexts> buildLiveMap(const HostTable& hosts)
{
    QMap<QString, EnvTexts> out;
    for (const PathRow& row : kLiveRows) {
        EnvTexts v;
        for (int e = PRD; e <= PRE; ++e)
            v[e] = QStringLiteral("https://") + hosts.host(QStringLiteral("im-center-live"), e)
                   + latin1(row.path);
        out.insert(latin1(row.getter), v);
    }
    return out;
}

} // namespace UrlConstants
