/*
 * Lets any part of the program ask for a change to stored messages without touching the database
 * connection itself. Each change has three matching declarations: a plain method to call, a signal
 * that carries the arguments, and a slot that does the work. Qt pairs signal and slot by parameter
 * types, so a change to one of the three has to be carried into the other two. The readers stand
 * apart from this path and answer by return value. Two further signals,
 * signal_localMessageLoadedResult and signal_batchSaveMessageResult, carry outcomes back, since a
 * request that may be queued has nothing to return.
 */
#pragma once

#include "records/DBMessageRecord.h"
#include "records/DBMessageSave.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The request object through which the shell and the plugins change the message database.
// Each request X emits signal_X, which runs slot_X (the message store's X) on the object's
// thread: at once when asked on that thread, queued with copied arguments otherwise. Plugins
// reach these by name, so names and parameter lists must not change. Not a thread, despite
// its name; it lives on the thread that created it and is never deleted. The readers run on
// the caller's thread, which must own the message connection (the GUI thread).
class DBMessageOperateThread : public QObject
{
    Q_OBJECT

public:
    // The constructing thread becomes the object's thread, as with every QObject. Requests from
    // other threads are delivered by that thread's event loop, so they wait until the loop gets
    // round to them.
    DBMessageOperateThread();
    ~DBMessageOperateThread() override;

    // The context's current writer, the one of the latest open message database.
    static DBMessageOperateThread* instance();

    // Requests.
    void batchSaveMessage(const QList<DBMessageSave>& saveList);
    // Where a request takes both, the account comes before the chat. Both are plain strings, so
    // swapping them still compiles.
    void delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                              const QStringList& listId);
    // Leaving out the times passes two empty strings. The signal and the slot declare the same
    // defaults, and the three sets have to stay equal, or the same short call would mean different
    // things depending on how it was made.
    void delMessageByFriend(const QString& myjid, const QString& friendjid, int m_selection,
                            const QString& starttime = QString(),
                            const QString& endtime = QString());
    // Takes one account and several chats, so clearing a group of chats is a single queued call
    // instead of one for each chat.
    void delMessageByGroup(const QString& myjid, const QStringList& friendList);
    // All five arguments are strings. The message id comes third and the sequence fourth, and the
    // compiler cannot notice if they are exchanged.
    void updateMessageSendSuccess(const QString& myjid, const QString& friendjid,
                                  const QString& strMesageId, const QString& strSequence,
                                  const QString& strTimeStamp);
    // The message is named by its message id here, not by its sequence as in updateMessageStatus;
    // passing the wrong kind of key compiles just the same.
    void updateMessageContent(const QString& myjid, const QString& friendjid,
                              const QString& strMessageId, const QString& strMsgContent);
    // Takes a whole record where the other updates take keys and single values. A queued call
    // works on its own copy, so the caller may change or drop its record straight afterwards.
    void updataVideoMessage(const DBMessageSave& messgedata);
    // The sequence is text here, while the range form below takes numbers. A caller holding a
    // number has to convert it first, for instance with QString::number.
    void updateMessageReadedBySequence(const QString& strMyId, const QString& strChatId,
                                       const QString& strSequence);
    // A range travels as its two end numbers, so marking a long run of messages costs one call
    // however many rows it covers.
    void updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                              qlonglong nStartSequence, qlonglong nEndSequence);
    // bSetCacheState only concerns messages not saved yet, which this writer never holds.
    void updateFileMsgRecevieStatus(QString strChatId, QString strMsgID, bool bIsRecevie,
                                    QString strLocalFilePath, bool bIsTransmit,
                                    bool bSetCacheState = false);
    // The key is the message id and the sequence is the value to store, so the sequence comes
    // last, unlike in the requests that look a message up by it.
    void updateMessageSequenceByMessageId(const QString& strMyId, const QString& strChatId,
                                          const QString& strMessageId, const QString& strSequence);
    // Both the sequence and the status are text and stand side by side; the sequence selects the
    // message and the status is what it gets.
    void updateMessageStatus(const QString& myjid, const QString& friendjid,
                             const QString& strMessageSequence, const QString& strMessageStatus);
    void updateMessagesStatus(const QString& myjid, const QString& friendjid,
                              qlonglong nStartSequence, qlonglong nEndSequence,
                              const QString& strMessageStatus);
    // The three burn requests differ only in how they name their target: a message id here, then
    // one sequence as text, then a numeric range.
    void burnMessage(const QString& myjid, const QString& friendjid, const QString& strMessageId);
    void burnMessageBySequence(const QString& myjid, const QString& friendjid,
                               const QString& strMessageSequence);
    void burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                qlonglong nStartSequence, qlonglong nEndSequence);
    void deleteLocalMessages(const QString& myjid, const QString& friendjid,
                             qlonglong nStartSequence, qlonglong nEndSequence);
    // Takes row ids of the database, the kind getMessageByDbId accepts, and not message ids or
    // sequences.
    void deleteLocalMessageByDbIds(const QString& myjid, const QString& friendjid,
                                   const QStringList& listDbId);
    void updateMucMessageAtReadCount(const QString& myjid, const QString& friendjid,
                                     qlonglong nMessageSequence, int nReadCount);
    void updateServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                     qlonglong nMessageSequence, const QString& strJson);
    // Two texts follow the sequence, the recall content before the content. Keep that order in the
    // signal and the slot, as their types cannot tell them apart.
    void recallMessageBySequence(const QString& myjid, const QString& friendjid,
                                 qlonglong nMessageSequence, const QString& strRecallContent,
                                 const QString& strContent);
    void recallMessageBySequenceTrue(const QString& myjid, const QString& friendjid,
                                     qlonglong nMessageSequence);
    void updateValidateMessageStatus(const QString& myjid, const QString& friendjid,
                                     qlonglong nMessageSequence, const QString& strStatus,
                                     const QString& strAuditName);
    // The notice text comes before the account and the chat, so the usual argument order does not
    // hold for this request.
    void updateCloudFileMessageStatus(const QString& notice, const QString& myjid,
                                      const QString& friendjid, qlonglong nMessageSequence);
    void updateAddFriendMessageStatus(const QString& myjid, const QString& friendjid,
                                      const QString& strRequestId, const QString& strStatus);
    // Has no account argument: the message is named by the chat and the request id alone. The same
    // goes for updateISrvApplyStatus.
    void updateAuthApplyMsgStatus(const QString& strChatId, const QString& strRequestId,
                                  const QString& strStatus);
    void updateISrvApplyStatus(const QString& friendjid, const QString& strRequestId,
                               const QString& strStatus);
    // Returns nothing, because the request may still be waiting in the queue when this call ends.
    // The arguments cover both DBMessage::getLastMessageByJid and
    // DBMessage::getEarliestMessageByJid; the latter takes no search direction.
    void getLastMessageByJid(const QString& strTableName, const QString& strMyJid,
                             const QString& strFriendJid, qlonglong nStartSequence, int nCount,
                             const QString& strStartMessageTime, int nMsgType,
                             bool bSearchForward, bool bSearchEarliest);

    // Readers.
    bool existMessage(const QString& strChatId, const QString& strMessageId,
                      bool bReadOrDeletedOnly);
    // The store's lookup, DBMessage::getAtList, gives empty text both for a message without a list
    // and for a message that does not exist, so emptiness alone does not tell which it was.
    QString getAtListBySequence(const QString& strMyId, const QString& strChatId,
                                const QString& strSequence);
    // False can also mean that there is no such message: DBMessage::isBurnMessage compares the
    // stored flag with "T", and a missing row yields empty text.
    bool isBurnMessageBySequence(const QString& strMyId, const QString& strChatId,
                                 const QString& strSequence);
    // DBMessage::getLastMessage gives a default record when the chat has nothing to show, so look
    // at the record's content before using it.
    DBMessageRecord getLastMessage(const QString& strMyId, const QString& strChatId);
    QString getLastMessageTime(const QString& strMyId, const QString& strChatId);
    // Ascending by number.
    QStringList getMessageSequences(const QString& strMyId, const QString& strChatId,
                                    qlonglong nStart, qlonglong nEnd);
    // Without a chat to narrow the search, DBMessage::getMessageByDbId has to go through the
    // tables of the whole store. Prefer a lookup with a chat id where one is known.
    DBMessageSave getMessageByDbId(const QString& strDbId);
    // The column videoRotate is also what DBMessage::getMessageByApplyId compares, so the value
    // may be an apply id and need not concern a video.
    DBMessageSave getMessageByVideoRotate(const QString& strChatId, const QString& strValue);
    DBMessageSave getMessageById(const QString& strChatId, const QString& strMessageId);
    // DBMessage::getMessageByRequestId does its search on the extension2 column. It needs the
    // account as well, to build the key that limits msgrecord to this chat.
    DBMessageSave getMessageByExtension2(const QString& strMyId, const QString& strChatId,
                                         const QString& strValue);
    DBMessageSave getMessageBySequence(const QString& strMyId, const QString& strChatId,
                                       qlonglong nSequence);
    QString getMessageIdBySequence(const QString& strMyId, const QString& strChatId,
                                   const QString& strSequence);
    // 0: no such message, 1: unread, 2: read, 3: deleted.
    int getMessageReadStateBySequence(const QString& strMyId, const QString& strChatId,
                                      const QString& strSequence);
    // DBMessage::getMessageSenderBySequence gives either two entries, sender and then senderJid,
    // or an empty list when nothing matches. Check the size before indexing.
    QStringList getMessageSenderBySequence(const QString& strMyId, const QString& strChatId,
                                           qlonglong nSequence);
    // Takes and returns times as ztime text. The store compares strictly, so the answer of one
    // call can be passed to the next to step forward through a chat.
    QString getNextMessageTime(const QString& strMyId, const QString& strChatId,
                               const QString& strTime);
    // The store reads the sequence as a number and gives an empty record when the text is not one.
    DBMessageRecord getPreviousMessageBySequence(const QString& strMyId, const QString& strChatId,
                                                 const QString& strSequence);
    DBMessageRecord getPreviousMessageByTime(const QString& strMyId, const QString& strChatId,
                                             const QString& strTime);
    // The sequence is a number here, though getAtListBySequence and isBurnMessageBySequence take
    // theirs as text.
    QString getServiceDataJsonString(const QString& strMyId, const QString& strChatId,
                                     qlonglong nSequence);
    // Messages are saved as they come, so there are never unsaved ones to answer with.
    QMap<QString, DBMessageSave> getMessageFromCache(const QString& strChatId,
                                                     const QString& strBound, bool bBySequence);

signals:
    // Carries a flag that batchSaveMessage does not offer, so code emitting this signal directly
    // has to supply it. For queued delivery Qt must know the list type as a metatype in order to
    // copy it.
    void signal_batchSaveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow);
    void signal_delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                                     const QStringList& listId);
    // For default arguments Qt's moc records a separate entry for each shorter form, so this
    // signal can be found by name with three, four or five parameters. Removing a default removes
    // one of those forms.
    void signal_delMessageByFriend(const QString& myjid, const QString& friendjid,
                                   int m_selection, const QString& starttime = QString(),
                                   const QString& endtime = QString());
    void signal_updateMessageSendSuccess(const QString& myjid, const QString& friendjid,
                                         const QString& strMesageId, const QString& strSequence,
                                         const QString& strTimeStamp);
    void signal_updateMessageContent(const QString& myjid, const QString& friendjid,
                                     const QString& strMessageId, const QString& strMsgContent);
    void signal_delMessageByGroup(const QString& myjid, const QStringList& friendList);
    void signal_updataVideoMessage(const DBMessageSave& messgedata);
    void signal_updateMessageReadedBySequence(const QString& strMyId, const QString& strChatId,
                                              const QString& strSequence);
    void signal_updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                                     qlonglong nStartSequence, qlonglong nEndSequence);
    // Has five parameters against the request's six: bSetCacheState goes no further than the
    // request. Qt treats QString by value and const QString& as the same in a signature, so both
    // styles can be connected to each other.
    void signal_updateFileMsgRecevieStatus(QString strChatId, QString strMsgID, bool bIsRecevie,
                                           QString strLocalFilePath, bool bIsTransmit);
    void signal_updateMessageSequenceByMessageId(const QString& strMyId, const QString& strChatId,
                                                 const QString& strMessageId,
                                                 const QString& strSequence);
    void signal_updateMessageStatus(const QString& myjid, const QString& friendjid,
                                    const QString& strMessageSequence,
                                    const QString& strMessageStatus);
    void signal_updateMessagesStatus(const QString& myjid, const QString& friendjid,
                                     qlonglong nStartSequence, qlonglong nEndSequence,
                                     const QString& strMessageStatus);
    void signal_burnMessage(const QString& myjid, const QString& friendjid,
                            const QString& strMessageId);
    void signal_burnMessageBySequence(const QString& myjid, const QString& friendjid,
                                      const QString& strMessageSequence);
    void signal_burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                       qlonglong nStartSequence, qlonglong nEndSequence);
    void signal_deleteLocalMessages(const QString& myjid, const QString& friendjid,
                                    qlonglong nStartSequence, qlonglong nEndSequence);
    void signal_deleteLocalMessageByDbIds(const QString& myjid, const QString& friendjid,
                                          const QStringList& listDbId);
    void signal_updateMucMessageAtReadCount(const QString& myjid, const QString& friendjid,
                                            qlonglong nMessageSequence, int nReadCount);
    void signal_updateServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                            qlonglong nMessageSequence, const QString& strJson);
    void signal_recallMessageBySequence(const QString& myjid, const QString& friendjid,
                                        qlonglong nMessageSequence,
                                        const QString& strRecallContent,
                                        const QString& strContent);
    void signal_recallMessageBySequenceTrue(const QString& myjid, const QString& friendjid,
                                            qlonglong nMessageSequence);
    void signal_updateValidateMessageStatus(const QString& myjid, const QString& friendjid,
                                            qlonglong nMessageSequence, const QString& strStatus,
                                            const QString& strAuditName);
    void signal_updateCloudFileMessageStatus(const QString& notice, const QString& myjid,
                                             const QString& friendjid,
                                             qlonglong nMessageSequence);
    void signal_updateAddFriendMessageStatus(const QString& myjid, const QString& friendjid,
                                             const QString& strRequestId,
                                             const QString& strStatus);
    void signal_updateAuthApplyMsgStatus(const QString& strChatId, const QString& strRequestId,
                                         const QString& strStatus);
    void signal_updateISrvApplyStatus(const QString& friendjid, const QString& strRequestId,
                                      const QString& strStatus);
    // The nine arguments have to match the slot in number, order and type. Connecting by name
    // checks this only at run time, and a mismatch then shows as a Qt warning and a request that
    // does nothing.
    void signal_getLastMessageByJid(const QString& strTableName, const QString& strMyJid,
                                    const QString& strFriendJid, qlonglong nStartSequence,
                                    int nCount, const QString& strStartMessageTime, int nMsgType,
                                    bool bSearchForward, bool bSearchEarliest);
    // The map has the type of the pages DBMessage builds: the key is ztime, so iteration runs from
    // oldest to newest, and messages with equal times are all kept. Every connected receiver gets
    // each page, whoever asked for it.
    void signal_localMessageLoadedResult(QString strJid,
                                         QMultiMap<QString, DBMessageSave> mulMapDBMessage);
    // After each batch save: how many messages it stored, and the message ids of those it
    // left out (each logged with its reason). Messages found stored already are in neither.
    void signal_batchSaveMessageResult(int nStoredCount, QStringList listSkippedId);

public slots:
    // Calling a slot directly runs it on the calling thread without any queueing. From another
    // thread use the request or the signal, so that the database work stays on the object's
    // thread.
    void slot_batchSaveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow);
    void slot_updateMessageContent(const QString& myjid, const QString& friendjid,
                                   const QString& strMessageId, const QString& strMsgContent);
    void slot_delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                                   const QStringList& listId);
    // The defaults matter for calls by name and direct calls; through the signal, both times
    // arrive filled in, if only with empty strings.
    void slot_delMessageByFriend(const QString& myjid, const QString& friendjid, int m_selection,
                                 const QString& starttime = QString(),
                                 const QString& endtime = QString());
    void slot_delMessageByGroup(const QString& myjid, const QStringList& friendList);
    void slot_updataVideoMessage(const DBMessageSave& messgedata);
    void slot_updateMessageReadedBySequence(const QString& strMyId, const QString& strChatId,
                                            const QString& strSequence);
    void slot_updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                                   qlonglong nStartSequence, qlonglong nEndSequence);
    void slot_updateFileMsgRecevieStatus(QString strChatId, QString strMsgID, bool bIsRecevie,
                                         QString strLocalFilePath, bool bIsTransmit);
    void slot_updateMessageSequenceByMessageId(const QString& strMyId, const QString& strChatId,
                                               const QString& strMessageId,
                                               const QString& strSequence);
    void slot_updateMessageStatus(const QString& myjid, const QString& friendjid,
                                  const QString& strMessageSequence,
                                  const QString& strMessageStatus);
    void slot_updateMessagesStatus(const QString& myjid, const QString& friendjid,
                                   qlonglong nStartSequence, qlonglong nEndSequence,
                                   const QString& strMessageStatus);
    void slot_updateMessageSendSuccess(const QString& myjid, const QString& friendjid,
                                       const QString& strMesageId, const QString& strSequence,
                                       const QString& strTimeStamp);
    void slot_burnMessage(const QString& myjid, const QString& friendjid,
                          const QString& strMessageId);
    void slot_burnMessageBySequence(const QString& myjid, const QString& friendjid,
                                    const QString& strMessageSequence);
    void slot_burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                     qlonglong nStartSequence, qlonglong nEndSequence);
    void slot_deleteLocalMessages(const QString& myjid, const QString& friendjid,
                                  qlonglong nStartSequence, qlonglong nEndSequence);
    void slot_deleteLocalMessageByDbIds(const QString& myjid, const QString& friendjid,
                                        const QStringList& listDbId);
    void slot_updateMucMessageAtReadCount(const QString& myjid, const QString& friendjid,
                                          qlonglong nMessageSequence, int nReadCount);
    void slot_updateServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                          qlonglong nMessageSequence, const QString& strJson);
    void slot_recallMessageBySequence(const QString& myjid, const QString& friendjid,
                                      qlonglong nMessageSequence, const QString& strRecallContent,
                                      const QString& strContent);
    void slot_recallMessageBySequenceTrue(const QString& myjid, const QString& friendjid,
                                          qlonglong nMessageSequence);
    void slot_updateValidateMessageStatus(const QString& myjid, const QString& friendjid,
                                          qlonglong nMessageSequence, const QString& strStatus,
                                          const QString& strAuditName);
    void slot_updateCloudFileMessageStatus(const QString& notice, const QString& myjid,
                                           const QString& friendjid, qlonglong nMessageSequence);
    void slot_updateAddFriendMessageStatus(const QString& myjid, const QString& friendjid,
                                           const QString& strRequestId, const QString& strStatus);
    void slot_updateAuthApplyMsgStatus(const QString& strChatId, const QString& strRequestId,
                                       const QString& strStatus);
    void slot_updateISrvApplyStatus(const QString& friendjid, const QString& strRequestId,
                                    const QString& strStatus);
    // Unlike the other slots this one reads. It is a slot because a history page may be asked for
    // from a thread that must not use the message connection.
    void slot_getLastMessageByJid(const QString& strTableName, const QString& strMyJid,
                                  const QString& strFriendJid, qlonglong nStartSequence,
                                  int nCount, const QString& strStartMessageTime, int nMsgType,
                                  bool bSearchForward, bool bSearchEarliest);
};
