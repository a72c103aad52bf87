/*
 * Declares the signals through which the program hears from the chat page. The base view's
 * notifications enter through the protected slots, and onInvokeMethodNotify turns page calls into
 * signals by position, so a signal's parameters follow the order of the page's values. URL
 * requests are only logged and queries are answered at once, without a signal. Scripts enter
 * through runJsProc. A new page call needs three matching pieces: a ChatViewCall value, a case in
 * the switch and a signal here.
 */
#pragma once

#include "qcef/QCefView.h"

// The view of the chat message page: every page call becomes one typed signal, scripts run
// in the page, and the base's notifications pass on as signals.
class QCefChatView : public QCefView
{
    Q_OBJECT

public:
    explicit QCefChatView(QWidget* parent = nullptr);
    QCefChatView(bool copyLoginCookies, QWidget* parent);
    QCefChatView(bool copyLoginCookies, const QString& url, QWidget* parent);
    ~QCefChatView() override;

    // The script becomes a property of a ChatViewEvent broadcast to the ChatView module; nothing
    // comes back to the caller, neither a result nor an error.
    void runJsProc(const QString& script);

signals:
    void loadStart();
    // ok is true for status 200 and for 0; other codes, such as 204 or 404, give false.
    void loadFinished(bool ok);
    // Carries the three values of the base's notification unchanged, independently of
    // loadFinished.
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_notifyBrowserPopup(const QString& target_url);
    // Comes from the showHtmlImg slot, not from a page call looked up by method name.
    void signal_showHtmlImg(const QString& image, const QString& content);

    // Also false when the page sends no value.
    void signal_scroll(bool isAtBottom);
    void signal_scrollOnTop();
    // The parameters match positions 0 to 6 of the page's call; nIsSelfSend is 0 when it is
    // missing or not numeric.
    void signal_htmlContextMenu(const QString& strSequenceId, const QString& strImageUrl,
                                const QString& strSelectHtml, const QString& strContent,
                                const QString& strSelectedHtmlStructure, const QString& strMessageID,
                                int nIsSelfSend);
    void signal_onCopyComplete();
    void signal_serviceMessageMenu(const QString& strMessageId, const QString& strUrl, const QString& strSubIndex,
                                   const QString& strServiceType);
    void signal_selectImage(const QString& strImageUrl);
    void signal_stopVoice();
    void signal_playVoice(QString strMessageId, QString strSequence, QString strPath, QString strTime);
    // The page sends another value ahead of these two that is not passed on: strId is the call's
    // second value and time its third.
    void signal_biuvoice_progress(const QString& strId, const QString& time);
    // Same offset as above: voicePath comes from position 1 and strProgress from position 2.
    void signal_voice_progress(const QString& voicePath, const QString& strProgress);
    // Carries the call's second value; the first is left out.
    void signal_stopOther(const QString& id);
    // Overloaded with the next signal, so a connect by member pointer has to name the wanted form,
    // for instance with qOverload. A page call emits only one of the two, so a receiver that wants
    // every image must connect to both.
    void signal_showImage(const QString& imagePath);
    // Sent for any number of values other than one; strMessageId is empty if the page gave none.
    void signal_showImage(const QString& imagePath, const QString& strMessageId);
    // Not sent for an empty strJid.
    void signal_showVcard(const QString& strJid);
    void signal_downVideoResource(const QString& strResUrl);
    // The same page call with another type or none; strHref stays as the page sent it.
    void signal_uploadPic(QString strHref);
    void signal_downloadPic(QString strSessionId, QString strSequenceId, QString picname, QString fileId,
                            QString strSubDir, QString strSize);
    void signal_startDrag(QString iconPath, QString filepath);
    // Both sizes are 0 when absent or not numeric, so a receiver must check before dividing by
    // them.
    void signal_dragPic(QString strPicPath, int nWidth, int nHeight);
    // Not sent for an empty path.
    void signal_onPicDbClick(QString filePath);
    void signal_ReSendToCloud(QString filePath);
    void signal_ReSendCloudFile(QString fileName, QString fileSize, QString fileID);
    void signal_errorFileOpretion(QString fileOpr, QString strFileSavePath);
    void signal_DownLoadCloudFile(QString url, QString filename, QString filesize, QString fileId);
    void signal_retrySendMsg(QString strMsgId);
    void signal_chatHeadClicked(const QString& strJid, const QString& strMsgID);
    void signal_chatHeadDblClicked(const QString& strJid, const QString& strMsgID);
    void signal_invitFriend(QString strId, QString strJidList);
    void signal_onFileSaveToCloud(QString strFileType, QString strFileID, QString strFilePath);
    // Ten texts in the page's order. The other file signals differ in which values they leave out,
    // so a slot written for one may connect to another and compile, yet receive shifted values.
    void signal_FileMessageRecevie(QString strSessionId, QString strSequenceId, QString strMsgID,
                                   QString strFileName, QString strFileType, QString strFileID,
                                   QString strFileSize, QString strTime, QString strMsgType, QString strSenderJID);
    // Has no message type: the sender is ninth and the local path tenth.
    void signal_FileMessageSaveAs(QString strSessionId, QString strSequenceId, QString strMsgID, QString strFileName,
                                  QString strFileType, QString strFileID, QString strFileSize, QString strTime,
                                  QString strSenderJID, QString strFileLocalPath);
    // Starts at the message id, without session or sequence id, which leaves eight values.
    void signal_FileMessageSaveToCloud(QString strMsgID, QString strFileName, QString strFileType, QString strFileID,
                                       QString strFileSize, QString strTime, QString strMsgType,
                                       QString strSenderJID);
    // Has a session id but no sequence id, so the message id is the second of nine values.
    void signal_FileMessageSaveToEmail(QString strSessionId, QString strMsgID, QString strFileName,
                                       QString strFileType, QString strFileID, QString strFileSize, QString strTime,
                                       QString strMsgType, QString strSenderJID);
    // Same order of values as signal_FileMessageSaveToEmail.
    void signal_FileMessageSaveMore(QString strSessionId, QString strMsgID, QString strFileName, QString strFileType,
                                    QString strFileID, QString strFileSize, QString strTime, QString strMsgType,
                                    QString strSenderJID);
    void signal_OpenFile(QString strMsgID, QString strFilePath);
    void signal_OpenDir(QString strMsgID, QString strFilePath);
    void signal_RecoverFile(QString strFileType, QString strFileID);
    // Has a sequence id but neither time nor sender; the ninth value is the file path.
    void signal_TransmitFile(QString strSessionId, QString strSequenceId, QString strMsgID, QString strFileName,
                             QString strFileType, QString strFileID, QString strFileSize, QString strMsgType,
                             QString strFilePath);
    void signal_ReDownLoadVideo(QString strMsgID);
    void signal_ClickShowBurnMsg(QString strMsgID, QString strContent, QString strSendJid, QString strSequence);
    void signal_openLinkUrl(QString strLinkUrl);
    void signal_showAtReaders(QString strSquenceId);
    void signal_openServiceLinkUrl(QString strMsgId, QString strLinkUrl, QString strType);
    void signal_openServiceVcard(const QString& strServiceCode);
    void signal_showVoteDetail(QString strMsgId, QString strVoteId);
    void signal_showVoteMenu(QString strMsgId, QString strVoteId, QString strSeqId);
    void signal_openTopic(QString strTopicId);
    void signal_replyTopic(QString strTopicId, QString strTopicName);
    void signal_showMergeMessageInfo(QString strMsgId, QString strSequenceId);
    // The two numbers stand between texts, at positions 3 and 4 of the page's call.
    void signal_passJoinMucValidate(QString strRoomId, QString strSequenceId, QString strUIdList, int nValidateType,
                                    int nSourceType, QString strReqId);
    void signal_recallMessageUIDealFail(QString strMsgId, QString strRecallContent);
    // strStatus stays text, while nAuthType, the eighth value, is converted to a number.
    void signal_addFriendRequestInfo(QString strInviteRequestId, QString strUserId, QString strNickName,
                                     QString strHeadImagePath, QString strCompanyName, QString strRequestReasion,
                                     QString strStatus, int nAuthType);
    void signal_passAddFriendRequest(QString strInviteRequestId, QString strInviteUserId, QString strInviteUserName);
    // Emitted for the page's AgreeOpenServ call. strIsAgree is not converted to bool, so a "false"
    // from the page arrives as non-empty text.
    void signal_agreeOrCancelOpenServ(QString strRequestId, QString strServiceCode, QString strServiceType,
                                      QString strIsAgree);
    // strServiceCode and strRequestId stand in the opposite order to the signal above.
    void signal_srvComfirmApply(QString strServiceCode, QString strRequestId, QString strSequence,
                                QString strIsAgree);
    void signal_inviteAddFriend(const QString& strId);
    void signal_posMention(int nPos);
    void signal_appendOfflineMsg(bool bAppend);
    void signal_vedioClick(const QString& strHref);
    void signal_ReCallP2P(QString strCallType);
    // bIsAdd is false when the page sends only the message id.
    void signal_onSelectMsg(QString strMsgId, bool bIsAdd);
    void signal_onSelectMoreMsg();
    void signal_onMailOpera(const QString& strMailId, const QString& strOperaLnk, const QString& strOperaType);
    void signal_newMsgLabelClicked();
    void signal_closeAnnounceWidget();
    void signal_showAnnounceWidget();
    void signal_clearWebEnd();
    void signal_showFriendDynamic(const QString& uid, const QString& nick);
    void signal_onFileOperation(const QString& strOperationType, const QString& strFileName, const QString& strFileId,
                                const QString& strFilePath, const QString& strFileSize, const QString& strSender);
    void signal_onFileCanceled(const QString& strFileId);
    void signal_openOnlineDocMsg(const QString& strUrl);
    void signal_mutualTrust(const QString& strReqId, const QString& strCompanyCode, const QString& strMsgId);
    // Numbers the page leaves out arrive as 0.
    void signal_enterLiveShow(const QString& strRoomId, int nType, int nMeetingType, int nMeetingRoomType,
                              int nMeetingMode);
    void signal_showDuuDetail(const QString& strSessionId);

    // Declared for the plugins; nothing in this class emits them.
    void signal_mailShare(int nMaxCount);
    void signal_PlayAudioError();
    void signal_debug(const QString& strText);
    void signal_PlayBiuAudiu(const QString& strMessageId);
    void signal_appendHistoryMsg(bool bAppend);
    void signal_playvoiceList(QStringList& strMsgIdList);
    void signal_webViewLoadFinished();

protected slots:
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl) override;
    // Writes the address to the debug log and emits nothing.
    void onQCefUrlRequest(const QString& url) override;
    void onQCefQueryRequest(const QCefQuery& query) override;
    // The browser and frame ids are ignored, so calls from different frames end in the same
    // signals.
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString& target_url) override;
    void showHtmlImg(const QString& image, const QString& content) override;
};
