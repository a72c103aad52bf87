#pragma once

#include "records/DBMessageRecord.h"
#include "records/DBMessageSave.h"

#include <QDateTime>
#include <QList>
#include <QMultiMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

class CGlobalData;

// Chat tables. A chat's messages live in "msgrecord_<chat id>"; the name is always kept
// quoted as an identifier, and chat ids outside a strict character set get no table.

// True for a chat id that may name a table: the identifier rule of DBSql, at most 200 long.
bool isValidChatId(const QString& chatId);
// The quoted table name of the chat; empty (and logged) for an id that fails the check.
QString chatMessageTableName(const QString& chatId);
// A chat table name as a caller passes it, bare or quoted, in its quoted form; empty when
// it is not the table of a valid chat id.
QString normalizedChatTableName(const QString& tableName);

// The same rule for the chat tables of another store, named prefix + chat id.
QString chatTableName(const QString& prefix, const QString& chatId);
QString normalizedChatTableName(const QString& prefix, const QString& tableName);
// The name inside one pair of double quotes, with doubled quotes undone.
QString unquotedTableName(const QString& name);
// The chat table prefix + chat id with the message columns, when missing, and its indexes
// on messageid, ztime and sequenceId under their current names (those of older versions
// are dropped). The name must be quoted already. error receives the driver's error.
bool createChatTableWithIndexes(const QSqlDatabase& db, const QString& prefix, const QString& quotedName,
                                QSqlError* error = nullptr);
void ensureChatTableIndexes(const QSqlDatabase& db, const QString& quotedName);
// The chat tables the batch's save would first have to index (an older version's file): a
// table that exists without an index under its current name, or the table of an older
// version's index that holds the name a new chat table needs. Each table of the open file is
// named once; the caller rebuilds them (ensureChatTableIndexes) before the save.
QStringList takeChatTablesAwaitingIndexes(const QList<DBMessageSave>& saveList);

// What one batch save did.
struct MessageBatchOutcome
{
    int stored = 0;
    // The message ids (a message without one: its row id) of the messages not stored.
    QStringList skippedIds;
    // Nothing was stored because the file was not open, or another program held it: the
    // whole batch may be tried again later.
    bool fileUnavailable = false;
};

// How one message store keeps its chat tables, for the batch rule below.
struct ChatTableStore
{
    QString logName;
    // The log line of a refused row, up to its message id.
    QString rowFailure;
    // The quoted table of a chat id; empty for an id that may name none.
    std::function<QString(const QString& chatId)> tableName;
    // Makes sure the table exists on db; error receives the driver's error of a failure.
    std::function<bool(const QString& table, const QSqlDatabase& db, QSqlError* error)> ensureTable;
    std::function<QVariantList(const DBMessageSave&)> rowValues;
    // Leave out a message whose message id the chat table holds already.
    bool skipStoredIds = true;
    // The table names cached for the file are no longer all true.
    std::function<void()> forgetTables;
};

// The batch rule of the message stores: one transaction for the batch; a message that
// cannot be stored (a chat id that names no table, a row the table refuses) is left out
// and logged with its reason, and the others are stored. A failure of the file itself
// (busy, full, read-only, damaged) rolls the batch back: nothing is stored and every
// message is reported left out.
MessageBatchOutcome saveMessageBatch(const QSqlDatabase& db, const QList<DBMessageSave>& saveList,
                                     const ChatTableStore& store);
// The names of one store's chat tables known to exist in its open file, kept in the context.
struct ChatTableCache
{
    bool (CGlobalData::*contains)(const QString& table) const;
    void (CGlobalData::*add)(const QString& table);
};
// Cache first, then sqlite_master; a found name is cached. db is the store's connection as
// handed to the calling thread: a thread refused the connection gets an invalid handle and
// so never reads the cache, which belongs to the connection's thread.
bool cachedChatTableExists(const QSqlDatabase& db, const QString& quotedName, const ChatTableCache& cache);
// Cache first, then sqlite_master; a found name is cached.
bool isMessageTableExist(const QString& tableName);
void markMessageTableExist(const QString& tableName);
// The value as an SQL string literal (inner apostrophes doubled). Statements of the store
// bind their values; this is for callers that must show or log a statement.
QString msgSqlQuote(const QString& value);

// The message store: static operations on the open message database.
class DBMessage
{
public:
    // Chat tables.
    static bool createMessageTableByChatUid(const QString& tableName, const QSqlDatabase& db);
    static QStringList getAllMessageTables();

    // Saves the batch into the chat tables by the batch rule above. A message whose message
    // id is already stored in its chat is left as it is and counts as neither stored nor
    // left out. True when no message was left out; outcome receives the details.
    static bool saveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow,
                            MessageBatchOutcome* outcome = nullptr);

    // History pages, keyed by ztime. bSearchForward: the newest messages before the start
    // point; otherwise the next ones after it. The start point is the time when given,
    // else the sequence id.
    static QMultiMap<QString, DBMessageSave>
    getLastMessageByJid(const QString& strTableName, const QString& strMyJid,
                        const QString& strFriendJid, qint64 nStartSequence, int nCount,
                        const QString& strStartMessageTime, int nMsgType, bool bSearchForward);
    // The oldest messages after the start point, msgrecord first.
    static QMultiMap<QString, DBMessageSave>
    getEarliestMessageByJid(const QString& strTableName, const QString& strMyJid,
                            const QString& strFriendJid, qint64 nStartSequence, int nCount,
                            const QString& strStartMessageTime, int nMsgType);

    static bool bExistPreOrNextMessage(const QString& myId, const QString& friendId,
                                       const QString& time, bool bNext, int nMsgType);
    static QStringList getDaysWithMessage(const QString& myId, const QString& chatId,
                                          const QString& month, int nMsgType);
    static DBMessageSave getFirstMessageOfDay(const QString& myId, const QString& chatId,
                                              const QString& day);
    static DBMessageRecord getLastMessage(const QString& myId, const QString& chatId);
    static QString getLastMessageTime(const QString& myId, const QString& chatId);
    static QStringList getLocalSequenceIds(const QString& myId, const QString& chatId,
                                           qint64 start, qint64 end);
    static QVector<DBMessageSave> getMessagesOfChats(const QString& myId,
                                                     const QStringList& chatIds);
    static QList<DBMessageSave> getAllMessage(const QString& myId, int offset, bool all);
    static qint64 getAllMessageCount();

    static bool isMessageExist(const QString& chatId, const QString& messageId,
                               bool readOrDeletedOnly);
    static QString getAtList(const QString& myId, const QString& chatId,
                             const QString& sequenceId);
    static bool isBurnMessage(const QString& myId, const QString& chatId,
                              const QString& sequenceId);
    static DBMessageSave getMessageById(const QString& chatId, const QString& messageId);
    static DBMessageSave getMessageByApplyId(const QString& chatId, const QString& value);
    static DBMessageSave getMessageByRequestId(const QString& myId, const QString& chatId,
                                               const QString& value);
    static DBMessageSave getMessageBySequence(const QString& myId, const QString& chatId,
                                              qint64 sequenceId);
    static DBMessageSave getMessageByDbId(const QString& id);
    // A message found by its message id in any table (msgrecord first).
    static DBMessageSave findMessageById(const QString& messageId);

    // Lookups by sequence id and neighbour reads: the chat table first, msgrecord after.
    static QString getMessageIdBySequence(const QString& myjid, const QString& friendjid,
                                          const QString& strSequence);
    // 0: no such row (or no chat table), 1: unread, 2: read, 3: deleted.
    static int getMessageReadedBySequence(const QString& myjid, const QString& friendjid,
                                          const QString& strSequence);
    // {sender, senderJid}; msgrecord only for a chat without a chat table.
    static QStringList getMessageSenderBySequence(const QString& myjid, const QString& friendjid,
                                                  qint64 nSequence);
    static QString getServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                            qint64 nSequence);
    // The smallest shown ztime after strTime.
    static QString getNextMessageTime(const QString& myjid, const QString& friendjid,
                                      const QString& strTime);
    static DBMessageRecord getPreMessageBySequence(const QString& myjid, const QString& friendjid,
                                                   const QString& strSequence);
    static DBMessageRecord getPreMessageByTime(const QString& myjid, const QString& friendjid,
                                               const QString& strTime);

    // Keyword searches over shown messages, ordered by send time. The keyword matches the
    // sender exactly and true_content or extension1 as literal text. nSelection 1..3 limits
    // them to the last week, month or three months.
    static QVector<DBMessageSave> getMessageByFlagAndKeyWord(const QString& myjid,
                                                             const QString& strRange,
                                                             const QString& strKeyWord,
                                                             int nSelection);
    static QVector<DBMessageSave> getMessageByKeyWord(const QString& myjid,
                                                      const QString& strKeyWord, int nSelection);
    static QVector<DBMessageSave> getMessageByKeyWordAndJid(const QString& myjid,
                                                            const QString& friendjid,
                                                            const QString& strKeyWord,
                                                            int nSelection);
    static QVector<DBMessageSave> getMessagesByKeyWordAndJids(const QString& myjid,
                                                              const QStringList& friendjids,
                                                              const QString& strKeyWord,
                                                              int nSelection);

    // State updates of stored messages, in the chat table. False when the statement fails
    // or cannot be built from the arguments; true also when no row matched.
    static bool updateMessageReadedBySequence(const QString& strMyId, const QString& strChatId,
                                              const QString& strSequence);
    // Rows holding the deleted mark keep it.
    static bool updateMessagesReaded(const QString& strMyId, const QString& strChatId,
                                     qint64 nStartSequence, qint64 nEndSequence);
    static bool updateMessageStatus(const QString& myjid, const QString& friendjid,
                                    const QString& strMessageSequence,
                                    const QString& strMessageStatus);
    static bool updateMessagesStatus(const QString& myjid, const QString& friendjid,
                                     qint64 nStartSequence, qint64 nEndSequence,
                                     const QString& strMessageStatus);
    // time gets the timestamp without milliseconds, ztime the timestamp itself.
    static bool updateMessageSendSuccess(const QString& myjid, const QString& friendjid,
                                         const QString& strMesageId, const QString& strSequence,
                                         const QString& strTimeStamp);
    static bool updateMessageSequenceByMessageId(const QString& strMyId, const QString& strChatId,
                                                 const QString& strMessageId,
                                                 const QString& strSequence);
    static bool updateMessageContent(const QString& myjid, const QString& friendjid,
                                     const QString& strMessageId, const QString& strMsgContent);
    // Voice (3) and video (4) messages only.
    static bool updataVideoMessage(const DBMessageSave& messgedata);
    // Receive state "4" (received) or "6" and the local path; a forwarded file takes only
    // its path, and without one nothing is written.
    static bool updateFileMsgRecevieStatus(QString strChatId, QString strMsgID, bool bIsRecevie,
                                           QString strLocalFilePath, bool bIsTransmit);
    // Writes msgrecord and the chat table; the result is the chat table's.
    static bool updateCloudFileMessageStatus(const QString& notice, const QString& myjid,
                                             const QString& friendjid, qint64 nMessageSequence);
    static bool updateMucMessageAtReadCount(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, int nReadCount);
    static bool updateServiceDataJsonString(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, const QString& strJson);
    static bool updateValidateMessageStatus(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence, const QString& strStatus,
                                            const QString& strAuditName);
    static bool updateAddFriendMessageStatus(const QString& myjid, const QString& friendjid,
                                             const QString& strRequestId, const QString& strStatus);
    static bool updateAuthApplyMsgStatus(const QString& strChatId, const QString& strRequestId,
                                         const QString& strStatus);
    static bool updateISrvApplyStatus(const QString& friendjid, const QString& strRequestId,
                                      const QString& strStatus);

    // Deleting by mark (readed 3) in msgrecord and the chat table.
    static bool delMessageByFrdAndId(const QString& strMyJid, const QString& strFrdJid,
                                     const QStringList& listId);
    // m_selection 0: the whole chat; 1..3: from the window start on; 4: from starttime to
    // endtime. Any other selection marks nothing and gives false.
    static bool delMessageByFriend(const QString& myjid, const QString& friendjid,
                                   int m_selection, const QString& starttime = QString(),
                                   const QString& endtime = QString());
    static bool delMessageByGroup(const QString& myjid, const QStringList& friendList);
    // Removing rows from both tables.
    static bool deleteLocalMessageByDbIds(const QString& myjid, const QString& friendjid,
                                          const QStringList& listDbId);
    static bool deleteLocalMessages(const QString& myjid, const QString& friendjid,
                                    qint64 nStartSequence, qint64 nEndSequence);
    // Burning (readed 3, msgStatus "burn") and recalling, in both tables.
    static bool burnMessage(const QString& myjid, const QString& friendjid,
                            const QString& strMessageId);
    static bool burnMessageBySequence(const QString& myjid, const QString& friendjid,
                                      const QString& strMessageSequence);
    static bool burnMessagesBySequence(const QString& myjid, const QString& friendjid,
                                       qint64 nStartSequence, qint64 nEndSequence);
    static bool recallMessageBySequence(const QString& myjid, const QString& friendjid,
                                        qint64 nMessageSequence, const QString& strRecallContent,
                                        const QString& strContent);
    static bool recallMessageBySequenceTrue(const QString& myjid, const QString& friendjid,
                                            qint64 nMessageSequence);

    // Start of a time window, "yyyy-MM-dd hh:mm:ss.zzz" at midnight: 1 a week back, 2 a
    // month, 3 three months; empty for any other selection.
    static QString getStartTimeBySelection(int selection);
    // The clock of the time windows; a null function restores the system clock.
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

    // msgrecord tells chats apart by the owner's full JID followed by the chat's full JID.
    static QString chatKey(const QString& myId, const QString& chatId);

    // Largest number of tables one compound statement reads.
    static constexpr int kTablesPerStatement = 200;
};
