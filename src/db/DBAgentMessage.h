#pragma once

#include "records/DBMessageSave.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The customer-service agent's chat messages in the agent database: one table per chat,
// "agentMessage_<chat id>", and the older shared table "agentMessage" that reads fall back to.
// Every operation works on the open agent database and fails or reads nothing without one.

using DBAgentMessageSave = DBMessageSave;

// The quoted table name of the chat; empty for an id outside the chat-table character set.
QString agentChatMessageTableName(const QString& chatId);

class DBAgentMessage
{
public:
    // Writes each record into its own chat's table, in one transaction. A record that
    // cannot be stored (its id already taken, say) is logged and skipped; the others are
    // kept. False when any record was not stored.
    static bool saveMessage(const QString& myjid, const QList<DBMessageSave>& saveList);
    static bool saveMessage(const QString& myjid, const DBAgentMessageSave& saveData);
    // Creates the chat table with its indexes, or adds the columns an older one lacks.
    static bool createChatTable(const QString& tableName);

    static bool isMessageExist(const QString& chatId, const QString& messageId,
                               const QString& messageFlag, bool readOrDeletedOnly);
    static QString getLastMessageTime(const QString& myId, const QString& chatId);
    // Sequence ids of both tables in the range, ascending.
    static QStringList getSequenceIdList(const QString& myId, const QString& chatId,
                                         qint64 firstSequence, qint64 lastSequence);
    static DBMessageSave getMessageById(const QString& chatId, const QString& messageId);
    static DBMessageSave getMessageBySequence(const QString& myId, const QString& chatId,
                                              qint64 sequence);
    static DBMessageSave getMessageByVideoRotate(const QString& chatId, const QString& value);
    // Whole messages of both tables in the range, deleted ones included, by sequence.
    static QVector<DBMessageSave> getMessagesBySequenceRange(const QString& myId,
                                                             const QString& chatId,
                                                             qint64 firstSequence,
                                                             qint64 lastSequence);
    // 0 unknown, 1 unread, 2 read, 3 deleted.
    static int getMessageReadState(const QString& myId, const QString& chatId,
                                   const QString& sequence);
    // [sender, senderJid], empty when there is no such message.
    static QStringList getMessageSender(const QString& myId, const QString& chatId,
                                        qint64 sequence);
    // A message found by its message id in any agent table (agentMessage first).
    static DBMessageSave findMessageById(const QString& messageId);

    // The recalled message keeps no content.
    static bool recallMessageBySequence(const QString& myId, const QString& chatId,
                                        qint64 sequence);
    static bool recallMessageBySequenceTrue(const QString& myId, const QString& chatId,
                                            qint64 sequence);
    // Only video (type 3) and voice-video (type 4) messages; false for any other type.
    static bool updataVideoMessage(const DBMessageSave& message);
    static bool updateCloudFileMessageStatus(const QString& notice, const QString& myId,
                                             const QString& chatId, qint64 sequence);
    static bool updateFileMsgRecevieStatus(const QString& chatId, const QString& messageId,
                                           bool received, const QString& localFilePath,
                                           bool transmitted);
    static bool updateMessageContent(const QString& chatId, const QString& messageId,
                                     const QString& content);
    // A deleted message (readed 3) stays deleted.
    static bool updateMessageReadedBySequence(const QString& myId, const QString& chatId,
                                              const QString& sequence);
    static bool updateMessagesReaded(const QString& myId, const QString& chatId,
                                     qint64 firstSequence, qint64 lastSequence);
    // timestamp: "yyyy-MM-dd hh:mm:ss.zzz"; time gets it to the second, ztime as given.
    static bool updateMessageSendSuccess(const QString& myId, const QString& chatId,
                                         const QString& messageId, const QString& sequence,
                                         const QString& timestamp);
    static bool updateMessageStatus(const QString& myId, const QString& chatId,
                                    const QString& sequence, const QString& status);
    static bool updateMessagesStatus(const QString& myId, const QString& chatId,
                                     qint64 firstSequence, qint64 lastSequence,
                                     const QString& status);

    // A receive-status row of a file in "filereceviestatus"; false when the id is taken.
    static bool saveFileRecevieStatus(const QString& fileId, const QString& status);
};
