/*
 * Declares the numbers of the calls web pages make, one enum per page kind or group of small
 * pages, and the class that maps function names to them. Callers take the shared object from
 * instance(), choose the method for their page and get an enumerator, or NoSuchCall for a name
 * that page does not have. The enumerators carry the order of the name lists in the source file,
 * so the two have to be changed together.
 */
#pragma once

#include <QMap>
#include <QString>

// What a lookup gives for a name the page does not call; outside every numbering.
constexpr int kNoSuchPageCall = 500;

// A call's number is its place in the function list its page's bridge registers.
enum class ChatViewCall {
    // Only the first value is written out and the rest count up from it, to ShowDuuDetail at 75.
    // An enumerator inserted in the middle shifts all that follow, and the name list must shift
    // with it.
    WebViewLoadFinished = 0, Scroll, ScrollOnTop, HtmlContextMenu, OnCopyComplete,
    ServiceMessageMenu, SelectImage, StopVoice, PlayVoice, PlayBiuVoice, BiuvoiceProgress,
    VoiceProgress, StopOther, ShowImage, ShowVcard, UploadPic, DownloadPic, StartDrag, DragPic,
    OnPicDbClick, ReSendToCloud, ReSendCloudFile, ErrorFileOpretion, DownLoadCloudFile,
    RetrySendMsg, ChatHeadClicked, ChatHeadDblClicked, InvitFriend, OnFileSaveToCloud,
    FileMessageRecevie, FileMessageSaveAs, FileMessageSaveToCloud, FileMessageSaveToEmail,
    FileMessageSaveMore, OpenFile, OpenDir, RecoverFile, TransmitFile, ReDownLoadVideo,
    ClickShowBurnMsg, OpenLinkUrl, ShowAtReaders, OpenServiceLinkUrl, OpenServiceVcard,
    ShowVoteDetail, ShowVoteMenu, OpenTopic, ReplyTopic, ShowMergeMessageInfo, PassJoinMucValidate,
    RecallMessageUIDealFail, AddFriendRequestInfo, PassAddFriendRequest, AgreeOpenServ,
    SrvComfirmApply, NotifyDingVoiceDown, InviteAddFriend, PosMention, AppendOfflineMsg, VedioClick,
    RecallP2P, OnSelectMsg, OnSelectMoreMsg, OnMailOpera, NewMsgLabelClicked, CloseAnnounceWidget,
    ShowAnnounceWidget, ShowErrorMsg, ClearWebEnd, ShowFriendDynamic, OnFileOperation,
    OnFileCanceled, OpenOnlineDocMsg, MutualTrust, EnterLiveShow, ShowDuuDetail,
    NoSuchCall = kNoSuchPageCall
};

// Resembles ChatViewCall but is numbered separately: HtmlContextMenu is 1 here and 3 there. A
// number taken from one enum must not be cast to the other.
enum class ChatRecordCall {
    WebViewLoadFinished = 0, HtmlContextMenu, ServiceMessageMenu, SelectImage, ShowImage, StopVoice,
    PlayVoice, VoiceProgress, StopOther, ShowVcard, OnPicDbClick, FileMessageRecevie,
    FileMessageSaveAs, FileMessageSaveToCloud, FileMessageSaveToEmail, FileMessageSaveMore,
    OpenFile, OpenDir, RecoverFile, DownloadPic, ShowMenu, LocateMsg, Debug, OnFileSaveToCloud,
    TransmitFile, ReDownLoadVideo, ClickShowBurnMsg, OpenLinkUrl, OpenServiceLinkUrl,
    OpenServiceVcard, ShowVoteDetail, ShowVoteMenu, OpenTopic, ReplyTopic, ShowMergeMessageInfo,
    PassJoinMucValidate, AddFriendRequestInfo, PassAddFriendRequest, VedioClick, AgreeOpenServ,
    SrvComfirmApply, RecallP2P, OnMailOpera, OpenOnlineDocMsg, MutualTrust, EnterLiveShow,
    ShowDuuDetail,
    NoSuchCall = kNoSuchPageCall
};

// One enum for five small pages, each holding an unbroken run of numbers: notice 0 to 3, user form
// 4 to 7, complaints 8, merged message 9 to 14, burn message 15 to 21. The prefix tells the pages
// apart where a function name repeats.
enum class ChatSubCall {
    NoticeEditContent = 0, NoticeDeleteContent, NoticeScrollToBottom, NoticeShowMenu,
    // The first enumerator of each run is the start fillChatSub passes on, so a new one belongs at
    // the end of its run, never before the first.
    UserFormOnFileDblClicked, UserFormOnDownLoadFile, UserFormOnCancelDownLoadFile,
    UserFormOnOpenFile, ComplaintsShowMenu, MergeScrollToBottom, MergeShowMenu, MergeShowImage,
    MergeChatHeadClicked, MergeSelectImage, MergeDownloadPic, BurnShowImage, BurnPlayVoice,
    BurnShowVcard, BurnVoiceProgress, BurnShowHeight, BurnStopVoice, BurnDownloadPic,
    NoSuchCall = kNoSuchPageCall
};

// Runs from 0 to 41. ShowFriendDynamic is 0 here but 69 in ChatViewCall.
enum class ForumCall {
    ShowFriendDynamic = 0, ShowVcard, ShowChatDialog, Praise, SendComment, DeleteComment,
    DeleteDynamic, SelectEmotion, GetCommentContent, Publish, SelectFriend, ScrollToBottom,
    ViewImage, InputOnPaste, ShowOperateMenu, ShowImageMenu, ShowTextMenu, ShowInputMenu,
    ShowInputContent, ShowDynamicDetail, SaveImage, ShowShareTopic, ShowShareService,
    HideMaskWidget, ShowTreatMenu, GetFocus, RefreashPage, ShowVedio, DownloadVedioPhoto,
    ShowPersonInfo, HidePersonInfo, ShowVotePage, ShowVoteMenu, ShowVoteDetail, ShowVedioMenu,
    ShowNoContent, DownImage, ShowShareLink, ShowTopicalDetail, ShowPushForumDynamicWidget,
    ShowCanNotCommentTip, ClosePromptDialog,
    NoSuchCall = kNoSuchPageCall
};

// Equal to ForumCall up to Publish at 9, then different: 10 is ShowNoticePage here and
// SelectFriend there.
enum class DynamicCall {
    ShowFriendDynamic = 0, ShowVcard, ShowChatDialog, Praise, SendComment, DeleteComment,
    DeleteDynamic, SelectEmotion, GetCommentContent, Publish, ShowNoticePage, SelectTopic,
    SelectFriend, SelectImage, ScrollToBottom, ViewImage, InputOnPaste, ShowImageMenu, ShowTextMenu,
    ShowInputMenu, ShowInputContent, ShowDynamicDetail, SaveImage, ShowShareTopic, ShowShareService,
    HideMaskWidget, ShowTreatMenu, GetFocus, RefreashPage, ShowVedio, DownloadVedioPhoto,
    ShowPersonInfo, HidePersonInfo, ShowVotePage, ShowVoteMenu, ShowVoteDetail, ShowVedioMenu,
    ShowNoContent, DownImage, ShowShareLink,
    NoSuchCall = kNoSuchPageCall
};

// Holds a part of the DynamicCall names with the gaps closed, so only the first three, 0 to 2,
// keep the same number.
enum class FavorDynamicCall {
    ShowFriendDynamic = 0, ShowVcard, ShowChatDialog, ShowNoticePage, ViewImage, InputOnPaste,
    ShowImageMenu, ShowTextMenu, SaveImage, ShowShareTopic, ShowShareService, HideMaskWidget,
    ShowTreatMenu, GetFocus, RefreashPage, ShowVedio, DownloadVedioPhoto, ShowPersonInfo,
    HidePersonInfo, ShowVotePage, ShowVoteMenu, ShowVoteDetail, ShowShareLink,
    NoSuchCall = kNoSuchPageCall
};

// Runs from 0 to 30. HtmlContextMenu stands near the end at 29, not among the first as in the chat
// enums, because the order follows this page's own list.
enum class ChatMsgLogCall {
    Scroll = 0, ScrollOnTop, ShowImage, StopVoice, PlayVoice, VoiceProgress, StopOther, ShowVcard,
    OnPicDbClick, DownloadPic, OpenCloud, FileMessageRecevie, FileMessageSaveAs,
    FileMessageSaveToCloud, OpenFile, OpenDir, RecoverFile, ShowMenu, LocateMsg, Debug,
    OnFileSaveToCloud, TransmitFile, ReDownLoadVideo, ClickShowBurnMsg, PictureMenu, SelectImage,
    OpenLinkUrl, OpenServiceLinkUrl, ShowHistoryRecord, HtmlContextMenu, VedioClick,
    NoSuchCall = kNoSuchPageCall
};

// Seven calls, 0 to 6; ShowAtReaders is 6 here and 41 in ChatViewCall.
enum class VideoChatCall {
    LoadFinished = 0, Scroll, ScrollOnTop, HtmlContextMenu, SelectImage, Debug, ShowAtReaders,
    NoSuchCall = kNoSuchPageCall
};

// Eleven calls, 0 to 10. ShowErrorMsg closes the list and has the highest number.
enum class NailMsgCall {
    ShowPersonInfo = 0, ShowMenu, OnFileOperation, OnFileCanceled, ShowImageMenu, ShowImage,
    PlayVoice, StopVoice, ShowDetail, Transfer, ShowErrorMsg,
    NoSuchCall = kNoSuchPageCall
};

// Four calls, 0 to 3, with OnScroll last.
enum class MyUpcomingCall {
    OnOpenUrlClicked = 0, OnAgreeClicked, OnRefuseClicked, OnScroll,
    NoSuchCall = kNoSuchPageCall
};

// 0 and 1 are valid calls, so a result must be compared with NoSuchCall and not tested for zero.
enum class CaptchaPlatformCall {
    SetToken = 0, CancelToken,
    NoSuchCall = kNoSuchPageCall
};

// Two calls, 0 and 1, in the order of their name list.
enum class NoseyCall {
    StartRoomSession = 0, StartAgentWorkGroupSession,
    NoSuchCall = kNoSuchPageCall
};

// The numbers of the page calls, one table per page family, built once per process and
// only read afterwards.
class CefViewPageCalls
{
public:
    // The only way to the object, since the constructor is private and copying is deleted. The
    // reference stays valid until static objects are destroyed at exit.
    static const CefViewPageCalls& instance();

    // The lookups are const and keep no state, so the same name always gives the same number.
    // Names are compared in full, including the slot_ prefix.
    ChatViewCall chatViewCall(const QString& name) const;
    ChatRecordCall chatRecordCall(const QString& name) const;
    // Five methods share ChatSubCall, so the compiler does not notice when the wrong one is used:
    // burnMsgCall("slot_showMenu") is simply NoSuchCall.
    ChatSubCall noticeCall(const QString& name) const;
    ChatSubCall userFormCall(const QString& name) const;
    ChatSubCall mergeMsgCall(const QString& name) const;
    ChatSubCall burnMsgCall(const QString& name) const;
    ChatSubCall complaintsCall(const QString& name) const;
    ForumCall forumCall(const QString& name) const;
    DynamicCall dynamicCall(const QString& name) const;
    FavorDynamicCall favorDynamicCall(const QString& name) const;
    ChatMsgLogCall chatMsgLogCall(const QString& name) const;
    VideoChatCall videoChatCall(const QString& name) const;
    NailMsgCall nailMsgCall(const QString& name) const;
    MyUpcomingCall myUpcomingCall(const QString& name) const;
    CaptchaPlatformCall captchaPlatformCall(const QString& name) const;
    NoseyCall noseyCall(const QString& name) const;

    // With copies ruled out, the tables exist once and cannot drift apart.
    CefViewPageCalls(const CefViewPageCalls&) = delete;
    CefViewPageCalls& operator=(const CefViewPageCalls&) = delete;

private:
    // Runs every fill method, so no caller sees a half-filled table.
    CefViewPageCalls();

    void fillChatView();
    void fillChatRecord();
    // Fills five tables in one go, as their pages share one numbering.
    void fillChatSub();
    void fillForum();
    void fillDynamic();
    void fillFavorDynamic();
    void fillChatMsgLog();
    void fillVideoChat();
    void fillNailMsg();
    void fillMyUpcoming();
    void fillCaptchaPlatform();
    void fillNosey();

    // Each map has its enum as value type, so filling it from another page's enum does not
    // compile.
    QMap<QString, ChatViewCall> m_chatView;
    QMap<QString, ChatRecordCall> m_chatRecord;
    // These five maps differ only in their keys' page. Merged into one, repeated names such as
    // slot_showImage would overwrite each other.
    QMap<QString, ChatSubCall> m_notice;
    QMap<QString, ChatSubCall> m_userForm;
    QMap<QString, ChatSubCall> m_mergeMsg;
    QMap<QString, ChatSubCall> m_burnMsg;
    QMap<QString, ChatSubCall> m_complaints;
    QMap<QString, ForumCall> m_forum;
    QMap<QString, DynamicCall> m_dynamic;
    QMap<QString, FavorDynamicCall> m_favorDynamic;
    QMap<QString, ChatMsgLogCall> m_chatMsgLog;
    QMap<QString, VideoChatCall> m_videoChat;
    QMap<QString, NailMsgCall> m_nailMsg;
    QMap<QString, MyUpcomingCall> m_myUpcoming;
    QMap<QString, CaptchaPlatformCall> m_captchaPlatform;
    QMap<QString, NoseyCall> m_nosey;
};
