/*
 * Declares the object whose slots a page's script calls. A slot answers in one of three ways: it
 * emits the signal of the same name, calls the owning dialog directly, or does the work itself
 * through a manager or the desktop. Only the first way needs a connected listener, so connecting
 * the signals alone does not show all that the page can set off.
 */
#pragma once

#include <QObject>
#include <QString>

class FavoriteDynamicDialog;

// The moments page's calls, by the page's names; each acts on the dialog that owns it.
class MessageObjectFavorite : public QObject
{
    Q_OBJECT

public:
    // The owner may be null: relayed signals, links, votes and posters still work then, while
    // saving an image and playing a video do nothing.
    explicit MessageObjectFavorite(FavoriteDynamicDialog* owner = nullptr);

signals:
    void signal_showFriendDynamic(QString uid, QString nick);
    void signal_showVcard(QString uid);
    void signal_showChatDialog(QString uid);
    void signal_praise(QString id, QString statusId, QString uid, QString nick);
    void signal_sendComment(QString id, QString statusId, QString statusUid, QString bereplyuid, QString bereplynick,
                            QString cmtid, QString commentHtml, QString strRemove);
    void signal_deleteComment(QString id, QString statusId, QString statusUid, QString cmtId, QString xlength,
                              QString ylength);
    void signal_deleteDynamic(QString statusId);
    void signal_selectEmotion(QString id);
    void signal_getCommentContent(QString id, QString statusId, QString dynamicOwnerUid, QString count);
    void signal_publish(QString content, bool bMoment, QString shareType);
    void signal_showNoticePage();
    void signal_selectTopic(QString id);
    void signal_selectFriend(QString id);
    void signal_selectImage();
    void signal_scrollToBottom(bool bBottom);
    // picPath is passed on just as the page sent it, so the receiver has to check it before
    // opening or copying a file.
    void signal_showImageMenu(QString picPath);
    void signal_showTextMenu(QString selectedText, QString id);
    void signal_showInputMenu(QString selectedText, QString id, QString content);
    void signal_showInputContent(QString selectedText, QString id, bool isTopicDivShow, QString xlength,
                                 QString ylength);
    void signal_viewImage(QString strPicPath);
    void signal_inputTextChanged(QString strText);
    void signal_showDynamicDetail(QString statusid, QString statusuid);
    void signal_showShareTopic(QString id);

public slots:
    // Arguments come by value as strings, ids included, and nothing is returned to the page.
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_showVcard(QString uid);
    void slot_showChatDialog(QString uid);
    void slot_showNoticePage();
    void slot_viewImage(QString picPath);
    void slot_inputOnPaste(QString id);
    void slot_showImageMenu(QString picPath);
    void slot_showTextMenu(QString selectedText, QString id);
    void slot_saveImage(QString strSrc);
    void slot_showShareTopic(QString topicId);
    // Shares its scheme check with slot_showShareLink: only http and https links are opened.
    void slot_showShareService(QString link);
    void slot_hideMaskWidget(int bshow);
    void slot_showTreatMenu(QString);
    void slot_getFocus();
    void slot_refreashPage();
    // rotate stays text up to the dialog's playVideo, which gets all three values unchanged.
    void slot_showVedio(QString id, QString path, QString rotate);
    // vediopName is a file name inside the user's video folder, not a full path; a refused name is
    // logged and nothing is fetched.
    void slot_downloadVedioPhoto(QString vediopid, QString vediopName);
    void slot_showPersonInfo(QString uid);
    void slot_hidePersonInfo(QString uid);
    void slot_showVotePage();
    void slot_showVoteMenu(QString voteId, QString voteName, QString voteDes, QString strVoteUid,
                           QString strVoteShareMode);
    void slot_showVoteDetail(QString voteId, QString voteName, QString voteDes);
    void slot_showShareLink(QString strLink);

private:
    // Set once in the constructor and not owned; the slots that use it test it for null first.
    FavoriteDynamicDialog* m_owner;
};
