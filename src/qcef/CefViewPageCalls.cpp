/*
 * Turns the function names that web pages call into enum numbers, with a separate name table for
 * each kind of page. The constructor runs the fill methods, which number the names of a static
 * list by position, and the lookup methods then only read the tables. Nothing ties a list to its
 * enum but the order, so a name added, removed or moved in one needs the same change in the other.
 * The tables are filled once, inside instance(), and a name missing from a table yields
 * NoSuchCall.
 */
#include "qcef/CefViewPageCalls.h"

namespace {

// Numbered 0 to 75 in step with ChatViewCall: slot_scroll, second in the list, becomes 1 and so
// ChatViewCall::Scroll. The spelling is the lookup key, odd forms such as slot_errorFileOpretion
// included, so correcting one here alone would make the page's call unknown.
const char* const kChatViewNames[] = {
    "slot_webViewLoadFinished", "slot_scroll", "slot_scrollOnTop", "slot_htmlContextMenu",
    "slot_onCopyComplete", "slot_serviceMessageMenu", "slot_selectImage", "slot_stopVoice",
    "slot_playVoice", "slot_playBiuVoice", "slot_biuvoice_progress", "slot_voice_progress",
    "slot_stopOther", "slot_showImage", "slot_showVcard", "slot_uploadPic", "slot_downloadPic",
    "slot_startDrag", "slot_dragPic", "slot_onPicDbClick", "slot_ReSendToCloud",
    "slot_ReSendCloudFile", "slot_errorFileOpretion", "slot_DownLoadCloudFile", "slot_retrySendMsg",
    "slot_chatHeadClicked", "slot_chatHeadDblClicked", "slot_invitFriend", "slot_onFileSaveToCloud",
    "slot_FileMessageRecevie", "slot_FileMessageSaveAs", "slot_FileMessageSaveToCloud",
    "slot_FileMessageSaveToEmail", "slot_FileMessageSaveMore", "slot_OpenFile", "slot_OpenDir",
    "slot_RecoverFile", "slot_TransmitFile", "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg",
    "slot_openLinkUrl", "slot_showAtReaders", "slot_openServiceLinkUrl", "slot_openServiceVcard",
    "slot_showVoteDetail", "slot_showVoteMenu", "slot_openTopic", "slot_replyTopic",
    "slot_showMergeMessageInfo", "slot_passJoinMucValidate", "slot_recallMessageUIDealFail",
    "slot_addFriendRequestInfo", "slot_passAddFriendRequest", "slot_agreeOpenServ",
    "slot_srvComfirmApply", "slot_notifyDingVoiceDown", "slot_inviteAddFriend", "slot_posMention",
    "slot_appendOfflineMsg", "slot_vedioClick", "slot_recallP2P", "slot_onSelectMsg",
    "slot_onSelectMoreMsg", "slot_onMailOpera", "slot_newMsgLabelClicked",
    "slot_closeAnnounceWidget", "slot_showAnnounceWidget", "slot_showErrorMsg", "slot_clearWebEnd",
    "slot_showFriendDynamic", "slot_onFileOperation", "slot_onFileCanceled",
    "slot_openOnlineDocMsg", "slot_mutualTrust", "slot_enterLiveShow", "slot_showDuuDetail",
};
// Shares many names with the chat view but numbers them on its own: slot_playVoice is 6 here and 8
// there. A number therefore means something only together with its enum.
const char* const kChatRecordNames[] = {
    "slot_webViewLoadFinished", "slot_htmlContextMenu", "slot_serviceMessageMenu",
    "slot_selectImage", "slot_showImage", "slot_stopVoice", "slot_playVoice", "slot_voice_progress",
    "slot_stopOther", "slot_showVcard", "slot_onPicDbClick", "slot_FileMessageRecevie",
    "slot_FileMessageSaveAs", "slot_FileMessageSaveToCloud", "slot_FileMessageSaveToEmail",
    "slot_FileMessageSaveMore", "slot_OpenFile", "slot_OpenDir", "slot_RecoverFile",
    "slot_downloadPic", "slot_showMenu", "slot_locateMsg", "slot_debug", "slot_onFileSaveToCloud",
    "slot_TransmitFile", "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg", "slot_openLinkUrl",
    "slot_openServiceLinkUrl", "slot_openServiceVcard", "slot_showVoteDetail", "slot_showVoteMenu",
    "slot_openTopic", "slot_replyTopic", "slot_showMergeMessageInfo", "slot_passJoinMucValidate",
    "slot_addFriendRequestInfo", "slot_passAddFriendRequest", "slot_vedioClick",
    "slot_agreeOpenServ", "slot_srvComfirmApply", "slot_recallP2P", "slot_onMailOpera",
    "slot_openOnlineDocMsg", "slot_mutualTrust", "slot_enterLiveShow", "slot_showDuuDetail",
};
// The first of the lists that share ChatSubCall; its four names take 0 to 3.
const char* const kNoticeNames[] = {
    "slot_editContent", "slot_deleteContent", "slot_scrollToBottom", "slot_showMenu",
};
// These take 4 to 7. A fifth name would get 8, the number of ComplaintsShowMenu, unless the enum
// is extended at the same place.
const char* const kUserFormNames[] = {
    "slot_onFileDblClicked", "slot_onDownLoadFile", "slot_onCancelDownLoadFile", "slot_onOpenFile",
};
// Six names from 9 to 14. slot_showMenu is also in the notice and complaints lists, which is why
// each of these pages has a table of its own.
const char* const kMergeMsgNames[] = {
    "slot_scrollToBottom", "slot_showMenu", "slot_showImage", "slot_chatHeadClicked",
    "slot_selectImage", "slot_downloadPic",
};
// Seven names from 15 to 21, the end of the shared numbering. slot_showImage is 15 here but 11 for
// the merged message.
const char* const kBurnMsgNames[] = {
    "slot_showImage", "slot_playVoice", "slot_showVcard", "slot_voice_progress", "slot_showHeight",
    "slot_stopVoice", "slot_downloadPic",
};
// A list of one name, number 8. It stands after the burn message list here, yet its number comes
// before the merged message; the start given in fillChatSub decides, not the place in the source.
const char* const kComplaintsNames[] = {
    "slot_showMenu",
};
// Numbers 0 to 41 of ForumCall. The first ten names are the same as in the dynamic list below, but
// from place 10 the two differ: slot_selectFriend is 10 here and 12 there.
const char* const kForumNames[] = {
    "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_praise",
    "slot_sendComment", "slot_deleteComment", "slot_deleteDynamic", "slot_selectEmotion",
    "slot_getCommentContent", "slot_publish", "slot_selectFriend", "slot_scrollToBottom",
    "slot_viewImage", "slot_inputOnPaste", "slot_showOperateMenu", "slot_showImageMenu",
    "slot_showTextMenu", "slot_showInputMenu", "slot_showInputContent", "slot_showDynamicDetail",
    "slot_saveImage", "slot_showShareTopic", "slot_showShareService", "slot_hideMaskWidget",
    "slot_showTreatMenu", "slot_getFocus", "slot_refreashPage", "slot_showVedio",
    "slot_downloadVedioPhoto", "slot_showPersonInfo", "slot_hidePersonInfo", "slot_showVotePage",
    "slot_showVoteMenu", "slot_showVoteDetail", "slot_showVedioMenu", "slot_showNoContent",
    "slot_downImage", "slot_showShareLink", "slot_showTopicalDetail",
    "slot_showPushForumDynamicWidget", "slot_showCanNotCommentTip", "slot_closePromptDialog",
};
// Numbers 0 to 39 of DynamicCall. slot_showNoticePage and slot_selectTopic at 10 and 11 push the
// names after them away from their forum numbers.
const char* const kDynamicNames[] = {
    "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_praise",
    "slot_sendComment", "slot_deleteComment", "slot_deleteDynamic", "slot_selectEmotion",
    "slot_getCommentContent", "slot_publish", "slot_showNoticePage", "slot_selectTopic",
    "slot_selectFriend", "slot_selectImage", "slot_scrollToBottom", "slot_viewImage",
    "slot_inputOnPaste", "slot_showImageMenu", "slot_showTextMenu", "slot_showInputMenu",
    "slot_showInputContent", "slot_showDynamicDetail", "slot_saveImage", "slot_showShareTopic",
    "slot_showShareService", "slot_hideMaskWidget", "slot_showTreatMenu", "slot_getFocus",
    "slot_refreashPage", "slot_showVedio", "slot_downloadVedioPhoto", "slot_showPersonInfo",
    "slot_hidePersonInfo", "slot_showVotePage", "slot_showVoteMenu", "slot_showVoteDetail",
    "slot_showVedioMenu", "slot_showNoContent", "slot_downImage", "slot_showShareLink",
};
// A selection of the dynamic list in the same relative order, closed up to 0 to 22:
// slot_showShareLink is 39 there and 22 here. Names left out, such as slot_publish, are unknown to
// this page.
const char* const kFavorDynamicNames[] = {
    "slot_showFriendDynamic", "slot_showVcard", "slot_showChatDialog", "slot_showNoticePage",
    "slot_viewImage", "slot_inputOnPaste", "slot_showImageMenu", "slot_showTextMenu",
    "slot_saveImage", "slot_showShareTopic", "slot_showShareService", "slot_hideMaskWidget",
    "slot_showTreatMenu", "slot_getFocus", "slot_refreashPage", "slot_showVedio",
    "slot_downloadVedioPhoto", "slot_showPersonInfo", "slot_hidePersonInfo", "slot_showVotePage",
    "slot_showVoteMenu", "slot_showVoteDetail", "slot_showShareLink",
};
// Numbers 0 to 30 of ChatMsgLogCall. It starts with slot_scroll, without a load-finished entry, so
// even the names it shares with the chat view sit at other numbers.
const char* const kChatMsgLogNames[] = {
    "slot_scroll", "slot_scrollOnTop", "slot_showImage", "slot_stopVoice", "slot_playVoice",
    "slot_voice_progress", "slot_stopOther", "slot_showVcard", "slot_onPicDbClick",
    "slot_downloadPic", "slot_OpenCloud", "slot_FileMessageRecevie", "slot_FileMessageSaveAs",
    "slot_FileMessageSaveToCloud", "slot_OpenFile", "slot_OpenDir", "slot_RecoverFile",
    "slot_showMenu", "slot_locateMsg", "slot_debug", "slot_onFileSaveToCloud", "slot_TransmitFile",
    "slot_ReDownLoadVideo", "slot_ClickShowBurnMsg", "slot_PictureMenu", "slot_selectImage",
    "slot_openLinkUrl", "slot_openServiceLinkUrl", "slot_showHistoryRecord", "slot_htmlContextMenu",
    "slot_vedioClick",
};
// The load call is slot_loadFinished here, not slot_webViewLoadFinished as in the two chat lists;
// the longer name is unknown to this table.
const char* const kVideoChatNames[] = {
    "slot_loadFinished", "slot_scroll", "slot_scrollOnTop", "slot_htmlContextMenu",
    "slot_selectImage", "slot_debug", "slot_showAtReaders",
};
// Numbers 0 to 10. slot_showImageMenu and slot_showImage are separate keys, since a lookup
// compares whole names.
const char* const kNailMsgNames[] = {
    "slot_showPersonInfo", "slot_showMenu", "slot_onFileOperation", "slot_onFileCanceled",
    "slot_showImageMenu", "slot_showImage", "slot_playVoice", "slot_stopVoice", "slot_showDetail",
    "slot_transfer", "slot_showErrorMsg",
};
// Numbers 0 to 3 of MyUpcomingCall.
const char* const kMyUpcomingNames[] = {
    "slot_onOpenUrlClicked", "slot_onAgreeClicked", "slot_onRefuseClicked", "slot_onScroll",
};
// Number 0 brings the token, number 1 the cancelling; the names match the two public slots of
// CaptchaPlatformWidget.
const char* const kCaptchaPlatformNames[] = {
    "slot_setToken", "slot_cancelToken",
};
// Numbers 0 and 1 of NoseyCall.
const char* const kNoseyNames[] = {
    "slot_startRoomSession", "slot_startAgentWorkGroupSession",
};

// Numbers follow list order from `first`; a repeated name would keep the later number.
template <typename Call, size_t N>
void fill(QMap<QString, Call>& table, const char* const (&names)[N], int first = 0)
{
    // N is deduced from the array, so a longer list needs no change here. With first = 9, as for
    // the merged message, slot_showImage at i = 2 gets 11, which is MergeShowImage. The cast
    // accepts numbers that have no enumerator, so the enum must be kept as long as the list.
    for (size_t i = 0; i < N; ++i)
        table.insert(QString::fromLatin1(names[i]), static_cast<Call>(first + static_cast<int>(i)));
}

template <typename Call>
Call lookup(const QMap<QString, Call>& table, const QString& name)
{
    // value() leaves the table untouched for an unknown name, unlike the non-const operator[],
    // which would insert one. The match is case-sensitive: slot_OpenFile is found in the chat view
    // table, slot_openFile is not. Each enum used as Call needs a NoSuchCall member.
    return table.value(name, Call::NoSuchCall);
}

} // namespace

const CefViewPageCalls& CefViewPageCalls::instance()
{
    // A local static is built at the first call, and C++11 makes other threads wait until it is
    // complete. As the object is const, later lookups need no lock.
    static const CefViewPageCalls calls;
    return calls;
}

CefViewPageCalls::CefViewPageCalls()
{
    // The order of these calls does not matter, as none of them reads or writes a table of
    // another; a new page kind needs its own call here, or its table stays empty.
    fillChatView();
    fillChatRecord();
    fillChatSub();
    fillForum();
    fillDynamic();
    fillFavorDynamic();
    fillChatMsgLog();
    fillVideoChat();
    fillNailMsg();
    fillMyUpcoming();
    fillCaptchaPlatform();
    fillNosey();
}

// No start number is given, so the numbering begins at 0, as the first enumerator does.
void CefViewPageCalls::fillChatView() { fill(m_chatView, kChatViewNames); }
void CefViewPageCalls::fillChatRecord() { fill(m_chatRecord, kChatRecordNames); }

// One numbering over the small chat pages; the complaints page takes the number between
// the user form and the merged message.
void CefViewPageCalls::fillChatSub()
{
    // Each start is taken from the enum, not written as a number: adding an enumerator to one
    // group moves the later groups along by itself. Only the order inside a group has to be kept
    // by hand.
    fill(m_notice, kNoticeNames, int(ChatSubCall::NoticeEditContent));
    fill(m_userForm, kUserFormNames, int(ChatSubCall::UserFormOnFileDblClicked));
    fill(m_mergeMsg, kMergeMsgNames, int(ChatSubCall::MergeScrollToBottom));
    fill(m_burnMsg, kBurnMsgNames, int(ChatSubCall::BurnShowImage));
    // Filled last although its number is 8; with an explicit start and a table of its own the
    // order of the five lines has no effect.
    fill(m_complaints, kComplaintsNames, int(ChatSubCall::ComplaintsShowMenu));
}

// Forum, dynamic and favourite pages have overlapping names, so each fills its own table from 0.
void CefViewPageCalls::fillForum() { fill(m_forum, kForumNames); }
void CefViewPageCalls::fillDynamic() { fill(m_dynamic, kDynamicNames); }
void CefViewPageCalls::fillFavorDynamic() { fill(m_favorDynamic, kFavorDynamicNames); }
void CefViewPageCalls::fillChatMsgLog() { fill(m_chatMsgLog, kChatMsgLogNames); }
void CefViewPageCalls::fillVideoChat() { fill(m_videoChat, kVideoChatNames); }
void CefViewPageCalls::fillNailMsg() { fill(m_nailMsg, kNailMsgNames); }
void CefViewPageCalls::fillMyUpcoming() { fill(m_myUpcoming, kMyUpcomingNames); }
void CefViewPageCalls::fillCaptchaPlatform() { fill(m_captchaPlatform, kCaptchaPlatformNames); }
void CefViewPageCalls::fillNosey() { fill(m_nosey, kNoseyNames); }

// An empty or unknown name gives ChatViewCall::NoSuchCall, so the caller has to handle that value.
ChatViewCall CefViewPageCalls::chatViewCall(const QString& name) const { return lookup(m_chatView, name); }
ChatRecordCall CefViewPageCalls::chatRecordCall(const QString& name) const { return lookup(m_chatRecord, name); }
// The next five methods return the same enum but search different tables. slot_showMenu gives 3
// for the notice page, 8 for complaints and 10 for the merged message, so the caller must choose
// the method by page.
ChatSubCall CefViewPageCalls::noticeCall(const QString& name) const { return lookup(m_notice, name); }
ChatSubCall CefViewPageCalls::userFormCall(const QString& name) const { return lookup(m_userForm, name); }
ChatSubCall CefViewPageCalls::mergeMsgCall(const QString& name) const { return lookup(m_mergeMsg, name); }
ChatSubCall CefViewPageCalls::burnMsgCall(const QString& name) const { return lookup(m_burnMsg, name); }
ChatSubCall CefViewPageCalls::complaintsCall(const QString& name) const { return lookup(m_complaints, name); }
// From here on each page has its own enum again, and the compiler rejects a result compared with
// another page's enumerator.
ForumCall CefViewPageCalls::forumCall(const QString& name) const { return lookup(m_forum, name); }
DynamicCall CefViewPageCalls::dynamicCall(const QString& name) const { return lookup(m_dynamic, name); }
FavorDynamicCall CefViewPageCalls::favorDynamicCall(const QString& name) const { return lookup(m_favorDynamic, name); }
ChatMsgLogCall CefViewPageCalls::chatMsgLogCall(const QString& name) const { return lookup(m_chatMsgLog, name); }
VideoChatCall CefViewPageCalls::videoChatCall(const QString& name) const { return lookup(m_videoChat, name); }
NailMsgCall CefViewPageCalls::nailMsgCall(const QString& name) const { return lookup(m_nailMsg, name); }
MyUpcomingCall CefViewPageCalls::myUpcomingCall(const QString& name) const { return lookup(m_myUpcoming, name); }
CaptchaPlatformCall CefViewPageCalls::captchaPlatformCall(const QString& name) const { return lookup(m_captchaPlatform, name); }
NoseyCall CefViewPageCalls::noseyCall(const QString& name) const { return lookup(m_nosey, name); }
