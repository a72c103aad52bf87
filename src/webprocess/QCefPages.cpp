/*
 * Holds the fixed description of each kind of page the render process serves, and creates the
 * delegates that serve them. A row decides which frame URLs get a bridge, the bridge's name on
 * `window`, its functions, and the module names its calls and events carry. Code reaches the rows
 * through table() as a whole or through values() by page, and both give references into the same
 * constant list. createDelegates() supplies the set of delegates for the render application; from
 * there, QCefPageDelegate does the work with the row it was given.
 */
#include "webprocess/QCefPages.h"

#include "qcef/QCefProtocol.h"

namespace QCefPages {

namespace {

using H = QCefPageValues::HostMarkers;
using E = QCefPageValues::EventAction;

// Markers are case-sensitive substrings of the frame URL; the mail and portal markers built
// from hosts come first (QCefPageDelegate::OnRenderThreadCreated).
const std::vector<QCefPageValues> kPages = {
    {"chat view",
     {"index/index.html"},
     H::None, "messageObject", "ChatView", "ChatView",
     {
        "slot_webViewLoadFinished", "slot_scroll", "slot_scrollOnTop", "slot_htmlContextMenu",
        "slot_onCopyComplete", "slot_serviceMessageMenu", "slot_selectImage", "slot_stopVoice", "slot_playVoice",
        "slot_playBiuVoice", "slot_biuvoice_progress", "slot_voice_progress", "slot_stopOther", "slot_showImage",
        "slot_showVcard", "slot_uploadPic", "slot_downloadPic", "slot_startDrag", "slot_dragPic",
        "slot_onPicDbClick", "slot_ReSendToCloud", "slot_ReSendCloudFile", "slot_errorFileOpretion",
        "slot_DownLoadCloudFile", "slot_retrySendMsg", "slot_chatHeadClicked", "slot_chatHeadDblClicked",
        "slot_invitFriend", "slot_onFileSaveToCloud", "slot_FileMessageRecevie", "slot_FileMessageSaveAs",
        "slot_FileMessageSaveToCloud", "slot_FileMessageSaveToEmail", "slot_FileMessageSaveMore", "slot_OpenFile",
        "slot_OpenDir", "slot_RecoverFile", "slot_TransmitFile", "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg",
        "slot_openLinkUrl", "slot_showAtReaders", "slot_openServiceLinkUrl", "slot_openServiceVcard",
        "slot_showVoteDetail", "slot_showVoteMenu", "slot_openTopic", "slot_replyTopic",
        "slot_showMergeMessageInfo", "slot_passJoinMucValidate", "slot_recallMessageUIDealFail",
        "slot_addFriendRequestInfo", "slot_passAddFriendRequest", "slot_agreeOpenServ", "slot_srvComfirmApply",
        "slot_notifyDingVoiceDown", "slot_inviteAddFriend", "slot_posMention", "slot_appendOfflineMsg",
        "slot_vedioClick", "slot_recallP2P", "slot_onSelectMsg", "slot_onSelectMoreMsg", "slot_onMailOpera",
        "slot_newMsgLabelClicked", "slot_closeAnnounceWidget", "slot_showAnnounceWidget", "slot_showErrorMsg",
        "slot_clearWebEnd", "slot_showFriendDynamic", "slot_onFileOperation", "slot_onFileCanceled",
        "slot_openOnlineDocMsg", "slot_mutualTrust", "slot_enterLiveShow", "slot_showDuuDetail"},
     E::RunScripts, false},
    {"message record",
     {"msgRecordIndex.html"},
     H::None, "messageObject", "ChatRecord", "ChatRecord",
     {
        "slot_webViewLoadFinished", "slot_htmlContextMenu", "slot_serviceMessageMenu", "slot_selectImage",
        "slot_showImage", "slot_stopVoice", "slot_playVoice", "slot_voice_progress", "slot_stopOther",
        "slot_showVcard", "slot_onPicDbClick", "slot_FileMessageRecevie", "slot_FileMessageSaveAs",
        "slot_FileMessageSaveToCloud", "slot_FileMessageSaveToEmail", "slot_FileMessageSaveMore", "slot_OpenFile",
        "slot_OpenDir", "slot_RecoverFile", "slot_downloadPic", "slot_showMenu", "slot_locateMsg", "slot_debug",
        "slot_onFileSaveToCloud", "slot_TransmitFile", "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg",
        "slot_openLinkUrl", "slot_openServiceLinkUrl", "slot_openServiceVcard", "slot_showVoteDetail",
        "slot_showVoteMenu", "slot_openTopic", "slot_replyTopic", "slot_showMergeMessageInfo",
        "slot_passJoinMucValidate", "slot_addFriendRequestInfo", "slot_passAddFriendRequest", "slot_vedioClick",
        "slot_agreeOpenServ", "slot_srvComfirmApply", "slot_recallP2P", "slot_onMailOpera",
        "slot_openOnlineDocMsg", "slot_mutualTrust", "slot_enterLiveShow", "slot_showDuuDetail"},
     E::RunScripts, false},
    {"merged message",
     {"MergeMsgIndex.html"},
     H::None, "messageObject", "ChatSub", "ChatSub",
     {
        "slot_scrollToBottom", "slot_showMenu", "slot_showImage", "slot_chatHeadClicked", "slot_selectImage",
        "slot_downloadPic"},
     E::RunScripts, false},
    {"burn message",
     {"burnMsgIndex.html"},
     H::None, "messageObject", "ChatSub", "ChatSub",
     {
        "slot_showImage", "slot_playVoice", "slot_showVcard", "slot_voice_progress", "slot_showHeight",
        "slot_stopVoice", "slot_downloadPic", "slot_webViewLoadFinished"},
     E::RunScripts, false},
    {"nail message",
     {"NailMsgIndex.html"},
     H::None, "messageObject", "NailMsg", "NailMsg",
     {
        "slot_showPersonInfo", "slot_showMenu", "slot_onFileOperation", "slot_onFileCanceled",
        "slot_showImageMenu", "slot_showImage", "slot_playVoice", "slot_stopVoice", "slot_showDetail",
        "slot_transfer", "slot_showErrorMsg"},
     E::RunScripts, false},
    {"notice",
     {"NoticeIndex.html"},
     H::None, "messageObject", "ChatSub", "ChatSub",
     {
        "slot_editContent", "slot_deleteContent", "slot_scrollToBottom", "slot_showMenu"},
     E::RunScripts, false},
    {"user form",
     {"userForm.html"},
     H::None, "messageObject", "ChatSub", "ChatSub",
     {
        "slot_onFileDblClicked", "slot_onDownLoadFile", "slot_onCancelDownLoadFile", "slot_onOpenFile"},
     E::RunScripts, false},
    {"complaints",
     {"ComplaintsMsgIndex.html"},
     H::None, "messageObject", "ChatSub", "ChatSub",
     {
        "slot_showMenu"},
     E::RunScripts, false},
    {"favourite moments",
     {"favoriteDynamicIndex.html"},
     H::None, "messageObject", "FavorDynamic", "FavorDynamic",
     {
        "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_showNoticePage", "slot_viewImage",
        "slot_inputOnPaste", "slot_showImageMenu", "slot_showTextMenu", "slot_saveImage", "slot_showShareTopic",
        "slot_showShareService", "slot_hideMaskWidget", "slot_showTreatMenu", "slot_getFocus", "slot_refreashPage",
        "slot_showVedio", "slot_downloadVedioPhoto", "slot_showPersonInfo", "slot_hidePersonInfo",
        "slot_showVotePage", "slot_showVoteMenu", "slot_showVoteDetail", "slot_showShareLink"},
     E::RunScripts, false},
    {"customer chat log",
     {"CustomerChatMsgLogIndex.html"},
     H::None, "messageObject", "ChatMsgLog", "ChatMsgLog",
     {
        "slot_scroll", "slot_scrollOnTop", "slot_showImage", "slot_stopVoice", "slot_playVoice",
        "slot_voice_progress", "slot_stopOther", "slot_showVcard", "slot_onPicDbClick", "slot_downloadPic",
        "slot_OpenCloud", "slot_FileMessageRecevie", "slot_FileMessageSaveAs", "slot_FileMessageSaveToCloud",
        "slot_OpenFile", "slot_OpenDir", "slot_RecoverFile", "slot_showMenu", "slot_locateMsg", "slot_debug",
        "slot_onFileSaveToCloud", "slot_TransmitFile", "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg",
        "slot_PictureMenu", "slot_selectImage", "slot_openLinkUrl", "slot_openServiceLinkUrl",
        "slot_showHistoryRecord", "slot_htmlContextMenu", "slot_vedioClick"},
     E::RunScripts, false},
    {"forum",
     {"forumIndex.html"},
     H::None, "MsgObject", "Forum", "Forum",
     {
        "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_praise", "slot_sendComment",
        "slot_deleteComment", "slot_deleteDynamic", "slot_selectEmotion", "slot_getCommentContent", "slot_publish",
        "slot_selectFriend", "slot_scrollToBottom", "slot_viewImage", "slot_inputOnPaste", "slot_showOperateMenu",
        "slot_showImageMenu", "slot_showTextMenu", "slot_showInputMenu", "slot_showInputContent",
        "slot_showDynamicDetail", "slot_saveImage", "slot_showShareTopic", "slot_showShareService",
        "slot_hideMaskWidget", "slot_showTreatMenu", "slot_getFocus", "slot_refreashPage", "slot_showVedio",
        "slot_downloadVedioPhoto", "slot_showPersonInfo", "slot_hidePersonInfo", "slot_showVotePage",
        "slot_showVoteMenu", "slot_showVoteDetail", "slot_showVedioMenu", "slot_showNoContent", "slot_downImage",
        "slot_showShareLink", "slot_showTopicalDetail", "slot_showPushForumDynamicWidget",
        "slot_showCanNotCommentTip", "slot_closePromptDialog"},
     E::RunScripts, false},
    {"moments feed",
     {"dynamicIndex.html"},
     H::None, "messageObject", "Dynamic", "Dynamic",
     {
        "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_praise", "slot_sendComment",
        "slot_deleteComment", "slot_deleteDynamic", "slot_selectEmotion", "slot_getCommentContent", "slot_publish",
        "slot_showNoticePage", "slot_selectTopic", "slot_selectFriend", "slot_selectImage", "slot_scrollToBottom",
        "slot_viewImage", "slot_inputOnPaste", "slot_showImageMenu", "slot_showTextMenu", "slot_showInputMenu",
        "slot_showInputContent", "slot_showDynamicDetail", "slot_saveImage", "slot_showShareTopic",
        "slot_showShareService", "slot_hideMaskWidget", "slot_showTreatMenu", "slot_getFocus", "slot_refreashPage",
        "slot_showVedio", "slot_downloadVedioPhoto", "slot_showPersonInfo", "slot_hidePersonInfo",
        "slot_showVotePage", "slot_showVoteMenu", "slot_showVoteDetail", "slot_showVedioMenu",
        "slot_showNoContent", "slot_downImage", "slot_showShareLink"},
     E::RunScripts, false},
    {"workbench portal",
     {},
     H::Portal, "imJsInterface", "WorkBench", "WorkBench",
     {
        "openWorkBench", "openUrlSlot", "openAppDetail"},
     E::SetPropertiesThenGetShareMember, true},
    {"web mail",
     {"geek", "schedule", "copyFromSheet.html", "officeHtml", "scalendar", "roaming-messages", "meeting-web"},
     H::Mail, "messageObject", "Mail", "Mail",
     {
        "slot_mailShare", "slot_onLineDocShare", "slot_scheduleSelect", "slot_retImage",
        "slot_roamingRecordSelect", "slot_getLoginUID"},
     E::RunScripts, false},
    {"login binding",
     {"ids/bind/loginSuccess"},
     H::None, "imJsInterface", "LoginTray", "LoginTray",
     {
        "callbackToMoblieMethod", "loginSuccess"},
     E::RunScripts, false},
    {"video message",
     {"VideomsgIndex.html"},
     H::None, "messageObject", "VideoChat", "VideoChat",
     {
        "slot_loadFinished", "slot_scroll", "slot_scrollOnTop", "slot_htmlContextMenu", "slot_selectImage",
        "slot_debug", "slot_showAtReaders"},
     E::RunScripts, false},
    {"portal web tab",
     {},
     H::Portal, "imJsInterface", "WebTab", "WebTab",
     {
        "settingLayout", "openUrlSlot", "positionById", "openAppDetail", "openWorkBench"},
     E::RunScripts, false},
    {"captcha",
     {"CaptchaPlatformIndex.html"},
     H::None, "imJsInterface", "CaptchaPlatform", "CaptchaPlatform",
     {
        "slot_setToken", "slot_cancelToken"},
     E::RunScripts, false},
    {"work choose-type",
     {"pellow-work-pc/index.html#/chooseType"},
     H::None, "imJsInterface", "nosey", "nosey",
     {
        "slot_startRoomSession", "slot_startAgentWorkGroupSession"},
     E::RunScripts, false},
    {"upcoming items",
     {"index/MyUpcomingIndex.html"},
     H::None, "imJsInterface", "imJsInterface", "nosey",
     {
        "slot_onOpenUrlClicked", "slot_onAgreeClicked", "slot_onRefuseClicked", "slot_onScroll"},
     E::RunScripts, false},
    {"campaign",
     {},
     H::Service, "programmersDayObject", QCefProtocol::kCampaignModule, QCefProtocol::kCampaignModule,
     {
        "startFaceCompare", "callbackToMoblieMethod"},
     E::RunScripts, true},
};

} // namespace

// The rows live in a constant of this source file until the process ends, which is what lets
// delegates and call handlers keep plain references to them. That constant is filled during static
// initialization, so code that runs in another source file's global initializer must not rely on
// it being ready. Method names are a contract with the page's scripts and go to the program
// unchanged: "slot_FileMessageRecevie" has to keep its spelling on all sides, or the page's call
// finds no function. Window property names differ too: the forum uses "MsgObject" where most
// message pages use "messageObject".
const std::vector<QCefPageValues>& table()
{
    // Rows with an empty marker list, the two portal pages and the campaign, match no frame until
    // OnRenderThreadCreated has added markers from the hosts. For the other rows case matters:
    // "dynamicIndex.html" is not found in "favoriteDynamicIndex.html" only because of the capital
    // D. A new marker therefore needs checking against the paths of all other pages, since each
    // delegate tests a frame by itself and a second match would attach a second bridge.
    return kPages;
}

// The numeric value of page is the position of its row, so the enumerators of Page and the rows of
// the table must keep the same order: 0 is the chat view, 12 the workbench portal, 20 the
// campaign. A row put in the middle without its enumerator shifts all later pages by one, and they
// would silently take their neighbour's markers, modules and functions. Adding a page at the end
// of both leaves the existing numbers alone.
const QCefPageValues& values(Page page)
{
    // at() checks the range: with 21 rows, a value of 21 or more throws std::out_of_range and does
    // not read past the list. A negative value becomes a huge size_t in the cast and ends the same
    // way. The reference returned stays valid for the whole run, so callers may store it.
    return kPages.at(size_t(page));
}

// Makes new delegates on each call, so state such as attached bridges is not shared between two
// results. A row in the table does nothing by itself: a page gets its bridge only if a delegate
// using that row is in this set. Adding a page therefore takes three matching steps, a row, an
// enumerator of Page and an entry here; leaving out the last compiles without complaint, and the
// page then finds no object on `window`.
QCefViewRenderApp::DelegateSet createDelegates()
{
    // There are 21 entries, as many as the table has rows. Event modules do not identify a page on
    // their own: five rows (merged message, burn message, notice, user form, complaints) listen to
    // "ChatSub", and two (work choose-type, upcoming items) to "nosey". What separates them is
    // that QCefPageDelegate declines events for a browser where it has no bridge. The upcoming
    // items row is also the only one whose calls and events use different modules, "imJsInterface"
    // going out and "nosey" coming in, so one name cannot be derived from the other.
    return {new QChatViewRD::RenderDelegate,
            new QChatRecordRD::RenderDelegate,
            new QBrelinViewMergeMsgRD::RenderDelegate,
            new QBrelinViewBurnMsgRD::RenderDelegate,
            new QNailMsgRD::RenderDelegate,
            new QBrelinViewAnnounceRD::RenderDelegate,
            new QBrelinViewChkUsrFormRD::RenderDelegate,
            new QBrelinViewComplaintRD::RenderDelegate,
            new QFavorDynamicRD::RenderDelegate,
            new QChatMsgLogRD::RenderDelegate,
            new QForumRD::RenderDelegate,
            new QDynamicRD::RenderDelegate,
            new QWorkBenchRenderDelegate::RenderDelegate,
            new QMailRenderDelegate::RenderDelegate,
            new QLoginTrayRD::RenderDelegate,
            new QVideoChatMsgRD::RenderDelegate,
            new QWebTabInnerRD::RenderDelegate,
            new QCaptchaPlatformRD::RenderDelegate,
            new QNoseyRD::RenderDelegate,
            new QMyUpcomingRD::RenderDelegate,
            new QProgrammersDayRD::RenderDelegate};
}

} // namespace QCefPages
