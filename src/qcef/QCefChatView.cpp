/*
 * Translates calls from the chat page into typed Qt signals. A call reaches onInvokeMethodNotify
 * as a method name and a list of values; the name is looked up as a ChatViewCall, and the matching
 * case reads the values by position and emits one signal, or none where the case filters.
 * runJsProc goes the other way, wrapping a script in an event for the ChatView module.
 * Constructors, load results and the remaining notifications come from the shared macro.
 */
#include "qcef/QCefChatView.h"

#include "qcef/CefViewPageCalls.h"
#include "qcef/QCefProductView.h"

// No other page shares the chat page's render process: a page that hangs elsewhere never holds it.
VEMBRO_PRODUCT_VIEW_COMMON_IN(QCefChatView, Apart)

void QCefChatView::runJsProc(const QString& script)
{
    QCefProductView::runScript(*this, "ChatViewEvent", QStringLiteral("ChatView"), script);
}

void QCefChatView::showHtmlImg(const QString& image, const QString& content)
{
    // This arrives through a slot of its own, not through the method lookup below.
    emit signal_showHtmlImg(image, content);
}

void QCefChatView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList& arguments)
{
    // Keeps a reference to the arguments, not a copy, so it and the three lambdas may be used only
    // while this call runs.
    const QCefProductView::PageArguments a(arguments);
    // Missing positions give defaults, so the cases need no size check: with two values, s(2) is
    // empty text.
    const auto s = [&a](int position) { return a.text(position); };
    // Text converts too: "12" reads as 12, while text that is no number reads as 0, the same as a
    // missing value.
    const auto n = [&a](int position) { return a.number(position); };
    // For text, an empty string, "0" and "false" in any letter case read as false, and other text
    // reads as true.
    const auto b = [&a](int position) { return a.flag(position); };

    using C = ChatViewCall;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new ChatViewCall value without a case.
    switch (CefViewPageCalls::instance().chatViewCall(method)) {
    // These known calls share the exit of NoSuchCall: they end here without a signal or a log
    // entry.
    case C::WebViewLoadFinished:
    case C::PlayBiuVoice:
    case C::NotifyDingVoiceDown:
    case C::ShowErrorMsg:
    case C::NoSuchCall:
        return;
    case C::Scroll:
        emit signal_scroll(b(0));
        return;
    case C::ScrollOnTop:
        emit signal_scrollOnTop();
        return;
    case C::HtmlContextMenu:
        emit signal_htmlContextMenu(s(0), s(1), s(2), s(3), s(4), s(5), n(6));
        return;
    case C::OnCopyComplete:
        emit signal_onCopyComplete();
        return;
    case C::ServiceMessageMenu:
        emit signal_serviceMessageMenu(s(0), s(1), s(2), s(3));
        return;
    case C::SelectImage:
        emit signal_selectImage(s(0));
        return;
    case C::StopVoice:
        emit signal_stopVoice();
        return;
    case C::PlayVoice:
        emit signal_playVoice(s(0), s(1), s(2), s(3));
        return;
    case C::BiuvoiceProgress:
        // Position 0 is skipped here and in the next two cases: a call with ("x", "id7", "40")
        // emits "id7" and "40".
        emit signal_biuvoice_progress(s(1), s(2));
        return;
    case C::VoiceProgress:
        emit signal_voice_progress(s(1), s(2));
        return;
    case C::StopOther:
        emit signal_stopOther(s(1));
        return;
    case C::ShowImage:
        // The number of values picks the overload. One value emits the path alone; any other count
        // emits two texts, with empty text for what is missing.
        if (a.count() == 1)
            emit signal_showImage(s(0));
        else
            emit signal_showImage(s(0), s(1));
        return;
    case C::ShowVcard:
        // An empty identifier is dropped, so receivers of this signal never see one.
        if (!s(0).isEmpty())
            emit signal_showVcard(s(0));
        return;
    case C::UploadPic: {
        // The second value decides which signal carries the first. The comparison is
        // case-sensitive, and a missing type falls to signal_uploadPic with the text unchanged.
        const QString type = s(1);
        if (type == QLatin1String("video") || type == QLatin1String("voice"))
            emit signal_downVideoResource(s(0).remove(QStringLiteral("downagain://urlLink//")));
        else
            emit signal_uploadPic(s(0));
        return;
    }
    case C::DownloadPic:
        emit signal_downloadPic(s(0), s(1), s(2), s(3), s(4), s(5));
        return;
    case C::StartDrag:
        emit signal_startDrag(s(0), s(1));
        return;
    case C::DragPic:
        // The size is converted to numbers: "640" and "480" arrive as 640 and 480.
        emit signal_dragPic(s(0), n(1), n(2));
        return;
    case C::OnPicDbClick:
        if (!s(0).isEmpty())
            emit signal_onPicDbClick(s(0));
        return;
    case C::ReSendToCloud:
        emit signal_ReSendToCloud(s(0));
        return;
    case C::ReSendCloudFile:
        emit signal_ReSendCloudFile(s(0), s(1), s(2));
        return;
    case C::ErrorFileOpretion:
        emit signal_errorFileOpretion(s(0), s(1));
        return;
    case C::DownLoadCloudFile:
        emit signal_DownLoadCloudFile(s(0), s(1), s(2), s(3));
        return;
    case C::RetrySendMsg:
        emit signal_retrySendMsg(s(0));
        return;
    case C::ChatHeadClicked:
        emit signal_chatHeadClicked(s(0), s(1));
        return;
    case C::ChatHeadDblClicked:
        emit signal_chatHeadDblClicked(s(0), s(1));
        return;
    case C::InvitFriend:
        emit signal_invitFriend(s(0), s(1));
        return;
    case C::OnFileSaveToCloud:
        emit signal_onFileSaveToCloud(s(0), s(1), s(2));
        return;
    case C::FileMessageRecevie:
        // The file calls have similar but different layouts: position 8 is the message type here
        // and the sender in FileMessageSaveAs. All values are text, so a swapped index still
        // compiles.
        emit signal_FileMessageRecevie(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9));
        return;
    case C::FileMessageSaveAs:
        emit signal_FileMessageSaveAs(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9));
        return;
    case C::FileMessageSaveToCloud:
        emit signal_FileMessageSaveToCloud(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7));
        return;
    case C::FileMessageSaveToEmail:
        emit signal_FileMessageSaveToEmail(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8));
        return;
    case C::FileMessageSaveMore:
        emit signal_FileMessageSaveMore(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8));
        return;
    case C::OpenFile:
        emit signal_OpenFile(s(0), s(1));
        return;
    case C::OpenDir:
        emit signal_OpenDir(s(0), s(1));
        return;
    case C::RecoverFile:
        emit signal_RecoverFile(s(0), s(1));
        return;
    case C::TransmitFile:
        // This layout has no time and no sender; position 7 is the message type and position 8 the
        // file path.
        emit signal_TransmitFile(s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8));
        return;
    case C::ReDownLoadVideo:
        emit signal_ReDownLoadVideo(s(0));
        return;
    case C::ClickShowBurnMsg:
        emit signal_ClickShowBurnMsg(s(0), s(1), s(2), s(3));
        return;
    case C::OpenLinkUrl:
        emit signal_openLinkUrl(s(0));
        return;
    case C::ShowAtReaders:
        emit signal_showAtReaders(s(0));
        return;
    case C::OpenServiceLinkUrl:
        emit signal_openServiceLinkUrl(s(0), s(1), s(2));
        return;
    case C::OpenServiceVcard:
        emit signal_openServiceVcard(s(0));
        return;
    case C::ShowVoteDetail:
        emit signal_showVoteDetail(s(0), s(1));
        return;
    case C::ShowVoteMenu:
        emit signal_showVoteMenu(s(0), s(1), s(2));
        return;
    case C::OpenTopic:
        emit signal_openTopic(s(0));
        return;
    case C::ReplyTopic:
        emit signal_replyTopic(s(0), s(1));
        return;
    case C::ShowMergeMessageInfo:
        emit signal_showMergeMessageInfo(s(0), s(1));
        return;
    case C::PassJoinMucValidate:
        // Positions 3 and 4 are numbers among texts; the request id follows them at 5.
        emit signal_passJoinMucValidate(s(0), s(1), s(2), n(3), n(4), s(5));
        return;
    case C::RecallMessageUIDealFail:
        emit signal_recallMessageUIDealFail(s(0), s(1));
        return;
    case C::AddFriendRequestInfo:
        emit signal_addFriendRequestInfo(s(0), s(1), s(2), s(3), s(4), s(5), s(6), n(7));
        return;
    case C::PassAddFriendRequest:
        emit signal_passAddFriendRequest(s(0), s(1), s(2));
        return;
    case C::AgreeOpenServ:
        // Call and signal differ in name here; the user's answer travels as the fourth text.
        emit signal_agreeOrCancelOpenServ(s(0), s(1), s(2), s(3));
        return;
    case C::SrvComfirmApply:
        // The service code comes first here, while the case above sends the request id first.
        emit signal_srvComfirmApply(s(0), s(1), s(2), s(3));
        return;
    case C::InviteAddFriend:
        emit signal_inviteAddFriend(s(0));
        return;
    case C::PosMention:
        emit signal_posMention(n(0));
        return;
    case C::AppendOfflineMsg:
        emit signal_appendOfflineMsg(b(0));
        return;
    case C::VedioClick:
        emit signal_vedioClick(s(0));
        return;
    case C::RecallP2P:
        emit signal_ReCallP2P(s(0));
        return;
    case C::OnSelectMsg:
        // A call with the message id alone reports false as the second value.
        emit signal_onSelectMsg(s(0), b(1));
        return;
    case C::OnSelectMoreMsg:
        emit signal_onSelectMoreMsg();
        return;
    case C::OnMailOpera:
        emit signal_onMailOpera(s(0), s(1), s(2));
        return;
    case C::NewMsgLabelClicked:
        emit signal_newMsgLabelClicked();
        return;
    case C::CloseAnnounceWidget:
        emit signal_closeAnnounceWidget();
        return;
    case C::ShowAnnounceWidget:
        emit signal_showAnnounceWidget();
        return;
    case C::ClearWebEnd:
        emit signal_clearWebEnd();
        return;
    case C::ShowFriendDynamic:
        emit signal_showFriendDynamic(s(0), s(1));
        return;
    case C::OnFileOperation:
        emit signal_onFileOperation(s(0), s(1), s(2), s(3), s(4), s(5));
        return;
    case C::OnFileCanceled:
        emit signal_onFileCanceled(s(0));
        return;
    case C::OpenOnlineDocMsg:
        emit signal_openOnlineDocMsg(s(0));
        return;
    case C::MutualTrust:
        emit signal_mutualTrust(s(0), s(1), s(2));
        return;
    case C::EnterLiveShow:
        // One text and four numbers; a number left out arrives as 0, which a receiver cannot tell
        // from a 0 that was sent.
        emit signal_enterLiveShow(s(0), n(1), n(2), n(3), n(4));
        return;
    case C::ShowDuuDetail:
        emit signal_showDuuDetail(s(0));
        return;
    }
}
