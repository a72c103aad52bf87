/*
 * Relays calls from a page to whoever listens: a relaying slot emits the signal of the same name
 * with its arguments unchanged and in the same order. The object keeps no state and checks no
 * values, so receivers must judge paths, ids and sizes themselves. Two calls are accepted without
 * effect, and an error message goes to the log instead of a signal.
 */
#include "favorite/MessageObjectChatMsgFavorite.h"

#include "common/CLogManger.h"

MessageObjectChatMsgFavorite::MessageObjectChatMsgFavorite(QObject* parent)
    : QObject(parent)
{
}

// Directly connected receivers run inside the emit, so the slot returns only after they have
// finished.
void MessageObjectChatMsgFavorite::slot_scroll(bool isAtBottom) { emit signal_scroll(isAtBottom); }
void MessageObjectChatMsgFavorite::slot_scrollOnTop() { emit signal_scrollOnTop(); }
void MessageObjectChatMsgFavorite::slot_selectImage(QString strImageUrl) { emit signal_selectImage(strImageUrl); }

void MessageObjectChatMsgFavorite::slot_showImage(QString imagePath, QString strMessageId)
{
    emit signal_showImage(imagePath, strMessageId);
}

void MessageObjectChatMsgFavorite::slot_downloadPic(QString strSessionId, QString strSequenceId, QString picname,
                                                    QString fileId)
{
    emit signal_downloadPic(strSessionId, strSequenceId, picname, fileId);
}

void MessageObjectChatMsgFavorite::slot_showFriendDynamic(QString uid, QString nick)
{
    emit signal_showFriendDynamic(uid, nick);
}

// All six values are strings, so swapping two of them would still compile; keep the order equal to
// the signal's.
void MessageObjectChatMsgFavorite::slot_onFileOperation(QString strOperationType, QString strFileName,
                                                        QString strFileId, QString strFilePath, QString strFileSize,
                                                        QString strSender)
{
    emit signal_onFileOperation(strOperationType, strFileName, strFileId, strFilePath, strFileSize, strSender);
}

void MessageObjectChatMsgFavorite::slot_onFileCanceled(QString strFileId) { emit signal_onFileCanceled(strFileId); }
// Accepts the call and emits nothing, so no listener learns from this object that loading has
// ended.
void MessageObjectChatMsgFavorite::slot_webViewLoadFinished() {}
void MessageObjectChatMsgFavorite::slot_htmlContextMenu(QString, QString, QString) {}

// The text ends in the debug log; no signal carries it to the dialog.
void MessageObjectChatMsgFavorite::slot_showErrorMsg(QString strError)
{
    IMLOG_DEBUG << "MessageObjectChatMsgFavorite::slot_showErrorMsg strError" << strError << "\n";
}
