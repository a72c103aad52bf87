#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The service's addresses for the environment the program runs against (the context's
// environment index: 1 SIT, 2 PRE, anything else and no context production).
//
// "allurl.ini" beside the program (never the working folder) may override any of them:
//
//   [hosts]        im-center=127.0.0.1:4443       one host kind, all environments
//                  im-center.SIT=...              one environment (PRD, SIT or PRE)
//   [endpoints]    recallUrl=https://...          one getter, by its name (".SIT" etc. too)
//   [live]         LIVE_GET_LINKINFO=https://...  one key of the live/meeting map
//   [sharefiledown], [sharefileup], [sharefiledele]  theurl=...   group share-file addresses
//
// The file is read once, after the application object exists; reloadOverrides() reads it
// again. "secrets.ini" beside it may replace the signed object's key ids and signatures:
//
//   [qmoss]        accessKeyIdPRD=...  signaturePRD=...     production
//                  accessKeyIdTest=... signatureTest=...    SIT and PRE
//
// (a signature raw in Base64 or percent-encoded as in the URL).
//
// Hosts of the service, built-in or named by allurl.ini, are registered with CServiceHosts,
// the only hosts that receive the login cookie. Values are finished texts: only "%1"/"%2"
// placeholders of the plain paths and of mailOauthAuthorizeUrl may be filled with arg();
// arg() on another encoded address would take its "%2F" for a placeholder.
class CUrlConfig
{
public:
    // ---- endpoints ----
    static QString addAgentQuickReplyUrl();
    static QString addAppUrl();
    static QString addBlackListUrl();
    static QString addCommentUrl();
    static QString addCrashLogUrl();
    static QString addEmojiPacketUrl();
    static QString addEmojiUrl();
    static QString addEmployeeUrl();
    static QString addFavoriteUrl();
    static QString addFriendRequestUrl();
    static QString addPopularAppUrl();
    static QString addPraiseUrl();
    static QString addSessionBlackListUrl();
    static QString addSessionUrl();
    static QString addSuggestUrl();
    static QString addUserLabelUrl();
    static QString addVirtualTeamAdminUrl();
    static QString addVirtualTeamGroupUrl();
    static QString agentFormCenterUrl();
    static QString applyCompanyTrustUrl();
    static QString atSessionReceiptUrl();
    static QString attentionPeopleUrl();
    static QString attentionSessionReceiptUrl();
    static QString auditVirtualTeamDetailUrl();
    static QString auditVirtualTeamMemberUrl();
    static QString auditVirtualTeamUrl();
    static QString batchAddVirtualTeamMemberUrl();
    static QString batchCreateRosterItemUrl();
    static QString batchGetPresencesUrl();
    static QString batchUpdateSessionUrl();
    static QString businessErrorSDK4JsonUrl();
    static QString cancelPraiseUrl();
    static QString captchaPlatformIndexUrl();
    static QString centerAuthUrl();
    static QString changeEmojiOrderUrl();
    static QString changeLiveReplayDateUrl();
    static QString changeLiveReplayEnableUrl();
    static QString changeNumberUrl();
    static QString changePushUrl();
    static QString changepwdUrl();
    static QString checkMessageStatusListUrl();
    static QString checkMobileRegisterUrl();
    static QString checkRegisterUrl();
    static QString checkSmsVerifyCodeUrl();
    static QString checkStatusUrl();
    static QString checkUrl();
    static QString checkUserFormAllUrl();
    static QString checkWorkBenchStatusUrl();
    static QString classifyListUrl();
    static QString clearRecycleBinUrl();
    static QString cloudGetDownloadUrlUrl();
    static QString cloudGetFileListByTypeUrl();
    static QString cloudGetFileListUrl();
    static QString cloudSearchUrl();
    static QString cloudUpdateUploadMultipartAuthUrl();
    static QString cloudUploadMultipartAbortUrl();
    static QString cloudUploadMultipartCompleteUrl();
    static QString cloudUploadMultipartUrl();
    static QString comfirmApplyUrl();
    static QString commentAgentSessionUrl();
    static QString companyRegisterUrl();
    static QString compareingroupUrl();
    static QString confirmAddFriendUrl();
    static QString confirmApplyUrl();
    static QString confirmJoinVirtualTeamUrl();
    static QString confirmUserLabelUrl();
    static QString crashSDKUrl();
    static QString createDefaultHeadImageUrl();
    static QString createFriendGroupUrl();
    static QString createLiveRoomUrl();
    static QString createPanFolderUrl();
    static QString createRosterGroupUrl();
    static QString createRosterItemUrl();
    static QString createVirtualTeamUrl();
    static QString createVoteUrl();
    static QString customSDKUrl();
    static QString deleteAgentQuickReplyUrl();
    static QString deleteAttentionMessageUrl();
    static QString deleteBySeqListUrl();
    static QString deleteByTimeUrl();
    static QString deleteEmojiUrl();
    static QString deleteFileInRecycleBinUrl();
    static QString deleteFileUrl();
    static QString deleteMyVideoRoomUrl();
    static QString deletePanFileUrl();
    static QString deleteSessionUrl();
    static QString deleteUserLabelUrl();
    static QString deleteVirtualTeamAdminUrl();
    static QString deleteVirtualTeamGroupUrl();
    static QString deleteVirtualTeamMemberUrl();
    static QString delSessionBlackListUrl();
    static QString destroyUrl();
    static QString dismissLiveRoomUrl();
    static QString dissolveVirtualTeamUrl();
    static QString doEssenseUrl();
    static QString downloadAllEmojiUrl();
    static QString downloadAllPromotionEmojiUrl();
    static QString downloadObjectUrl();
    static QString dumpOfflineFileUrl();
    static QString dumpPanFileUrl();
    static QString dyDownloadUrl();
    static QString eadminLoginUrl();
    static QString eadminOrgMgmtLoginUrl();
    static QString eadminWebUrl();
    static QString editVCardUrl();
    static QString ewpMenuPortalUrl();
    static QString ewpMenuSearchUrl();
    static QString ewpPortalUrl();
    static QString expandGroupUrl();
    static QString fileForwardUrl();
    static QString findpersonUrl();
    static QString friendSearchUrl();
    static QString fuzzySearchVirtualTeamMemberUrl();
    static QString getAgentFormUrl();
    static QString getAgentQuickRepliesUrl();
    static QString getAllVirtualTeamUrl();
    static QString getChannelQuickRepliesUrl();
    static QString getChannelSummaryTypeListUrl();
    static QString getClientSettingsUrl();
    static QString getCommentsUrl();
    static QString getCompanyInfoByInviteCodeUrl();
    static QString getCompanyInfoUrl();
    static QString getCountUrl();
    static QString getEmailsUrl();
    static QString getEmojiPacketInfoUrl();
    static QString getEmojiPacketListUrl();
    static QString getEssenseStatusUrl();
    static QString getEventInfoUrl();
    static QString getFaceDetectConfigUrl();
    static QString getFavoriteListUrl();
    static QString getFavouriteUrl();
    static QString getFileListInRecycleBinUrl();
    static QString getFriendListUrl();
    static QString getHotStatusUrl();
    static QString getHotTopicsUrl();
    static QString getIsrvByCodesUrl();
    static QString getIsrvInfoUrl();
    static QString getLargeRoomMembersUrl();
    static QString getLargeRoomUsersUrl();
    static QString getListUrl();
    static QString getLiveReplayListUrl();
    static QString getLiveRoomStatusUrl();
    static QString getMeetingJoinedRecordUrl();
    static QString getMembersUrl();
    static QString getMyVideoRoomListUrl();
    static QString getNetworkInfoUrl();
    static QString getNewUploadUrlUrl();
    static QString getObjectIdUrl();
    static QString getOrgAndEmpUrl();
    static QString getPanUserUrl();
    static QString getPersonalSettingsUrl();
    static QString getPopularAppListUrl();
    static QString getRecommendedAppListUrl();
    static QString getReminderUrl();
    static QString getRequestStatusUrl();
    static QString getRoleListUrl();
    static QString getRoomQrCodeUrl();
    static QString getRosterUrl();
    static QString getScreenCodeUrl();
    static QString getScreenMeetingListUrl();
    static QString getSessionBlackListUrl();
    static QString getSopUserUrl();
    static QString getSquareLatestStatusIdUrl();
    static QString getSquareStatusUrl();
    static QString getStatusByTopicUrl();
    static QString getTaskAppListUrl();
    static QString getUserCapacityUrl();
    static QString getUserLaterInfoUrl();
    static QString getUserLaterListUrl();
    static QString getUserSourceUrl();
    static QString getVCardsByMobileUrl();
    static QString getVCardUrl();
    static QString getVerifyCodeTicketUrl();
    static QString getVideoRoomJoinedListUrl();
    static QString getVideoRoomMemberRecordUrl();
    static QString getVideoRoomMessageRecordUrl();
    static QString getVideoRoomRecordListUrl();
    static QString getVirtualTeamGroupUrl();
    static QString getVirtualTeamQrCodeUrl();
    static QString getVoteInfoUrl();
    static QString getVotelistByDetailUrl();
    static QString getWeatherUrl();
    static QString getWorkBenchAgencyInfoUrl();
    static QString grantVirtualTeamAuthorityUrl();
    static QString groupshareGetFileListUrl();
    static QString handshakeUrl();
    static QString homeTimelineUrl();
    static QString httpSamplingUrl();
    static QString iappGetAppInfoUrl();
    static QString imageCodeUrl();
    static QString imOauthAuthorizeUrl();
    static QString imOauthAuthorizeUrl2();
    static QString imPortalUrl();
    static QString imUpdateUploadMultipartAuthUrl();
    static QString imUploadMultipartAbortUrl();
    static QString imUploadMultipartCompleteUrl();
    static QString imUploadMultipartUrl();
    static QString inviteVirtualTeamUrl();
    static QString joinCompanyAnonymousUrl();
    static QString joinCompanyUrl();
    static QString joinVirtualTeamStatusUrl();
    static QString labelGetUserLabelUrl();
    static QString laterCreateUrl();
    static QString laterUpdateUrl();
    static QString latestBatchUrl();
    static QString listAppCenterTreeUrl();
    static QString listAppsInCenterUrl();
    static QString listAppsUrl();
    static QString listByClassifyUrl();
    static QString listCAuthUrl();
    static QString listGroupTreeUrl();
    static QString listIsrvUrl();
    static QString liveJoinUrl();
    static QString loginUrl();
    static QString loginUrl2();
    static QString lrSearchMemberUrl();
    static QString mailOauthAuthorizeUrl();
    static QString mailOauthAuthorizeUrl2();
    static QString meetingJoinUrl();
    static QString messageDeleteUrl();
    static QString modifyGroupVcardNameUrl();
    static QString modifyVirtualTeamGroupUrl();
    static QString modifyVirtualTeamInfoUrl();
    static QString modifyVirtualTeamMemberInfoUrl();
    static QString moveFriendItemUrl();
    static QString moveRosterItemUrl();
    static QString myAppsByGroupUrl();
    static QString myAppsByPCUrl();
    static QString myIsrvUrl();
    static QString myMenuFunctionUrl();
    static QString myMenuRoleListUrl();
    static QString myZtreeUrl();
    static QString needVerifyCodeUrl();
    static QString newCalendarForPCUrl();
    static QString oauthAuthorizeUrl();
    static QString obtainPromotionEnableUrl();
    static QString orgGetPCLocationUrl();
    static QString panGetDownloadUrlUrl();
    static QString panGetFileListByTypeUrl();
    static QString panGetFileListUrl();
    static QString panSearchUrl();
    static QString partakeTopicListUrl();
    static QString pcMsgUrl();
    static QString perfSDKUrl();
    static QString personalAccountRegisterUrl();
    static QString personalAccountUnRegisterUrl();
    static QString pluginUpdatesUrl();
    static QString qmossCallbackUrl();
    static QString qmossSignedObjectUrl();
    static QString qrLoginStateProbeUrl();
    static QString qrLoginUuidGenerateUrl();
    static QString queryAdminUrl();
    static QString queryApplyStatusUrl();
    static QString queryAtMessageUrl();
    static QString queryAttentionMessageUrl();
    static QString queryAttentionPeopleUrl();
    static QString queryByContentUrl();
    static QString queryFileStatusUrl();
    static QString querySysMsgStatusUrl();
    static QString queryUrl();
    static QString queryUserJoinApplyUrl();
    static QString queryVirtualTeamAuditLogUrl();
    static QString queryVoteStatusUrl();
    static QString queryVoteUserUrl();
    static QString quitRecordsUrl();
    static QString quitVirtualTeamUrl();
    static QString recallUrl();
    static QString recordUserLoginInfoUrl();
    static QString registerAccountUrl();
    static QString relieveCompanyTrustUrl();
    static QString removeAppUrl();
    static QString removeAtMessageUrl();
    static QString removeCommentUrl();
    static QString removeEmojiPacketUrl();
    static QString removeFavoriteUrl();
    static QString removeFriendGroupUrl();
    static QString removeFriendUrl();
    static QString removePopularAppUrl();
    static QString removeRosterGroupUrl();
    static QString removeRosterItemUrl();
    static QString removeUrl();
    static QString removeVoteUrl();
    static QString renameFriendGroupUrl();
    static QString renamePanFileUrl();
    static QString renamePanFolderUrl();
    static QString renameRosterGroupUrl();
    static QString reportMsgUrl();
    static QString reportQmossCallbackUrl();
    static QString reportSessionSummaryUrl();
    static QString restoreFileInRecycleBinUrl();
    static QString roamingMessagesUrl();
    static QString savePopularAppListUrl();
    static QString searchAppByNameUrl();
    static QString searchByIdUrl();
    static QString searchCompanyUrl();
    static QString searchMembersUrl();
    static QString searchTopicUrl();
    static QString searchUserUrl();
    static QString sendMobileVerifyCodeUrl();
    static QString sendSmsVerifyCodeUrl();
    static QString sendVoteResultUrl();
    static QString sessionGroupCreateUrl();
    static QString sessionGroupDeleteUrl();
    static QString sessionGroupUpdateUrl();
    static QString setPasswordUrl();
    static QString setPersonalSettingsUrl();
    static QString setSettingUrl();
    static QString setVirtualTeamAdminUrl();
    static QString shareFileLoginUrl();
    static QString shareUrl();
    static QString showByIdUrl();
    static QString sopOauthAuthorizeUrl();
    static QString sortEmojiPacketListUrl();
    static QString statusUpdateUrl();
    static QString subAppUrl();
    static QString subAppUrl2();
    static QString submitApproveProcessUrl();
    static QString submitIappStatLoggerUrl();
    static QString submitLogAnonymousUrl();
    static QString submitLogUrl();
    static QString suggestUrl();
    static QString superTicketUrl();
    static QString taskCreateUrl();
    static QString toEditPwdUrl();
    static QString toolAuthorizeUrl();
    static QString topSessionsUrl();
    static QString topUrl();
    static QString toResetPwdUrl();
    static QString transAttachByEmailUrl();
    static QString transferSessionUrl();
    static QString transferVirtualTeamMemberUrl();
    static QString unbindSopUserUrl();
    static QString unsubAppUrl();
    static QString unsubAppUrl2();
    static QString updateAgentQuickReplyUrl();
    static QString updateRecognitionUrl();
    static QString updateRosterItemUrl();
    static QString updateUserReceiptUrl();
    static QString uploadEmojiFileUrl();
    static QString uploadFileUrl();
    static QString uploadReplayUrl();
    static QString userInfoGetUserLabelUrl();
    static QString userSearchUrl();
    static QString userTimelineUrl();
    static QString vdDownloadUrl();
    static QString verifyPasswordUrl();
    static QString versionUrl();
    static QString vipStarPcIndexUrl();
    static QString vtGetPCLocationUrl();
    static QString vtSearchMemberUrl();
    static QString vtSearchUrl();
    static QString wishIndexUrl();
    static QString workbenchGetAppInfoUrl();

    // The OA origin; the argument is not used.
    static QString oaHostUrl(const QString& unused = QString());
    // Not URLs.
    static QString oauthClientId();
    static QString screenShareHost();
    static qint64 screenSharePort();
    static int upgradePort();
    // Always empty unless allurl.ini names one.
    static QString clearNoticeUrl();

    // ---- side tables ----
    // The live/meeting address of the key (case-sensitive); empty for an unknown key.
    static QString getLiveUrl(const QString& key);
    // The plugin files the host may load at start, comma-separated, as Windows names.
    static QString defaultPluginList();
    // The library file of a listed plugin on this platform ("Brelin.dll" ->
    // "libBrelin.so"); empty for a name that is not a plain file name.
    static QString pluginLibraryFileName(const QString& listedName);
    // One group share-file address ("/sharefileup/theurl"), read from allurl.ini anew on
    // each call; empty when the file or the key is missing.
    static QString shareFileUrl(const QString& key);

    // ---- the override file ----
    // "<program folder>/allurl.ini"; empty before the application object exists.
    static QString overrideFilePath();
    // Reads allurl.ini (and the signed-object keys from the built-in secrets file) again,
    // from the program folder.
    static void reloadOverrides();
    // The same from another folder, for tests; an empty folder means the program folder.
    static void reloadOverridesFrom(const QString& folder);

    // ---- the whole table, for checks and tools ----
    // The getter names of every endpoint and value above (getLiveUrl's keys excluded).
    static QStringList endpointNames();
    // The value of a getter in an environment, overrides included; empty for an unknown name.
    static QString endpointValue(const QString& name, int environment);
    // "host" or "host:port" of a host kind ("mail", "mobile-web"...) in an environment,
    // [hosts] overrides included; empty for an unknown kind.
    static QString hostOfKind(const QString& kind, int environment);
    // The built-in value, without allurl.ini or the secrets file.
    static QString builtinEndpointValue(const QString& name, int environment);
    static QStringList liveKeys();
    static QString liveUrl(const QString& key, int environment);

    using Getter = QString (*)();
    // The text getters without arguments, with their names.
    static QList<QPair<QString, Getter>> textGetters();

private:
    CUrlConfig() = delete;
};
