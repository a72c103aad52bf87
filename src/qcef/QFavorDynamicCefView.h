/*
 * Joins a web page to the rest of the program through Qt signals. Page calls and the base's
 * notifications come in at the protected slots; page calls go out as typed signals or lead to the
 * private picture saving. Scripts are sent to the page through runJsProc.
 */
#pragma once

#include "qcef/QCefView.h"

// The view of the favourite-moments page: page calls become typed signals, a picture of the
// page can be saved, scripts run in the page, and the base's notifications pass on.
class QFavorDynamicCefView : public QCefView
{
    Q_OBJECT

public:
    // The source file writes no bodies for the constructors, the destructor or the load slots;
    // VEMBRO_PRODUCT_VIEW_COMMON stands in for them, so a changed signature here must still fit
    // that macro.
    explicit QFavorDynamicCefView(QWidget* parent = nullptr);
    QFavorDynamicCefView(bool copyLoginCookies, QWidget* parent);
    QFavorDynamicCefView(bool copyLoginCookies, const QString& url, QWidget* parent);
    ~QFavorDynamicCefView() override;

    // Sends the script as a "FavorCefEvent" under the module "FavorDynamic"; the page side has to
    // know both names.
    void runJsProc(const QString& script);

signals:
    void loadStart();
    void loadFinished(bool ok);
    void loadError(int errorCode, const QString& errorMsg, const QString& failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_mailShare(int nMaxCount);
    void signal_notifyBrowserPopup(const QString& target_url);
    void signal_showFriendDynamic(const QString& uid, const QString& nick);
    void signal_showVcard(const QString& uid);
    void signal_showChatDialog(const QString& uid);
    void signal_praise(const QString& id, const QString& statusId, const QString& uid, const QString& nick);
    void signal_sendComment(const QString& id, const QString& statusId, const QString& statusUid,
                            const QString& bereplyuid, const QString& bereplynick, const QString& cmtid,
                            const QString& commentHtml, const QString& strRemove);
    void signal_deleteComment(const QString& id, const QString& statusId, const QString& statusUid,
                              const QString& cmtId, const QString& xlength, const QString& ylength);
    void signal_deleteDynamic(const QString& statusId);
    void signal_selectEmotion(const QString& id);
    void signal_getCommentContent(const QString& id, const QString& statusId, const QString& dynamicOwnerUid,
                                  const QString& count);
    void signal_publish(const QString& content, bool bMoment, QString shareType);
    void signal_showNoticePage();
    void signal_selectTopic(const QString& id);
    void signal_selectFriend(const QString& id);
    void signal_selectImage();
    void signal_scrollToBottom(bool bBottom);
    void signal_showImageMenu(const QString& picPath);
    void signal_showTextMenu(const QString& selectedText, const QString& id);
    void signal_showInputMenu(const QString& selectedText, const QString& id, const QString& content);
    void signal_showInputContent(const QString& selectedText, const QString& id, const bool& isTopicDivShow,
                                 const QString& xlength, const QString& ylength);
    // Carries the page's first argument; picturePath, which decodes escapes for saving, is not
    // applied to it.
    void signal_viewImage(const QString& strPicPath);
    void signal_inputTextChanged(const QString& strText);
    void signal_showDynamicDetail(const QString& statusid, const QString& statusuid);
    void signal_showShareTopic(QString id);
    void signal_showShareLink(const QString& strLink);
    void signal_showVoteDetail(const QString& voteId, const QString& voteName, const QString& voteDes);
    void signal_downloadVedioPhoto(const QString& vediopid, const QString& vediopName);
    // Takes the page's arguments 0, 1 and 2 in that order. All three are strings, so the compiler
    // would not notice if they were swapped here or in the switch of onInvokeMethodNotify.
    void signal_showVedio(const QString& id, const QString& path, const QString& rotate);
    void signal_showShareService(const QString& link);
    // Emitted by the showHtmlImg override and not by the switch over page calls.
    void signal_showHtmlImg(const QString& image, const QString& content);

protected slots:
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString& errorMsg, const QString& failedUrl) override;
    void onQCefUrlRequest(const QString& url) override;
    void onQCefQueryRequest(const QCefQuery& query) override;
    // The browser and frame ids are ignored, so a call is treated alike whichever frame it comes
    // from. The method name alone picks the signal, and names without a signal are dropped
    // silently.
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString& target_url) override;
    void showHtmlImg(const QString& image, const QString& content) override;

private:
    // Copies a picture the page names to a place the user picks.
    void slot_saveImage(const QString& picture);
    // Canonical folders a picture may be copied from: the user's data folder and, for a local
    // page, the folder of that page. The list is worked out afresh for each save because the page
    // may have changed since the last one. An empty list means that no picture can be saved.
    QStringList allowedPictureFolders() const;
};
