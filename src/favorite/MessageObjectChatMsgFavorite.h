/*
 * Declares a stateless relay between a page's script calls and Qt listeners. Slots and signals
 * pair up by name, slot_x to signal_x, with equal parameter lists, so a changed parameter has to
 * be changed on both sides. The last three slots have no matching signal.
 */
#pragma once

#include <QObject>
#include <QString>

// The page bridge of the chat-record page: its slots pass the page's calls on as signals.
// The page reaches the dialog through the view's signals, so nothing is connected here.
class MessageObjectChatMsgFavorite : public QObject
{
    Q_OBJECT

public:
    // The parent goes to QObject, which deletes this object along with it; without one, the
    // creator must delete it.
    explicit MessageObjectChatMsgFavorite(QObject* parent = nullptr);

signals:
    void signal_scroll(bool isAtBottom);
    void signal_scrollOnTop();
    void signal_selectImage(QString strImageUrl);
    void signal_showImage(QString imagePath, QString strMessageId);
    void signal_downloadPic(QString strSessionId, QString strSequenceId, QString picname, QString fileId);
    void signal_showFriendDynamic(QString uid, QString nick);
    // strFileSize travels as text, so a receiver that needs a number has to convert it and handle
    // text that is not one.
    void signal_onFileOperation(QString strOperationType, QString strFileName, QString strFileId,
                                QString strFilePath, QString strFileSize, QString strSender);
    void signal_onFileCanceled(QString strFileId);

public slots:
    // These names and parameter lists are what the page calls, so renaming a slot here needs the
    // same change in the page.
    void slot_scroll(bool isAtBottom);
    void slot_scrollOnTop();
    void slot_selectImage(QString strImageUrl);
    void slot_showImage(QString imagePath, QString strMessageId);
    void slot_downloadPic(QString strSessionId, QString strSequenceId, QString picname, QString fileId);
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_onFileOperation(QString strOperationType, QString strFileName, QString strFileId, QString strFilePath,
                              QString strFileSize, QString strSender);
    void slot_onFileCanceled(QString strFileId);
    void slot_webViewLoadFinished();
    void slot_htmlContextMenu(QString strSequenceId, QString strImageUrl, QString strSelectHtml);
    void slot_showErrorMsg(QString strError);
};
