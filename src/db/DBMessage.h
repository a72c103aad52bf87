#pragma once

#include "records/DBMessageRecord.h"
#include "records/DBMessageSave.h"

#include <QList>
#include <QMultiMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// Chat tables. A chat's messages live in "msgrecord_<chat id>"; the name is always kept
// quoted as an identifier, and chat ids outside a strict character set get no table.

// True for a chat id that may name a table: ASCII letters, digits and _ - . @ ' ".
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
// CREATE TABLE with the message columns, then the chat-table indexes on messageid, ztime
// and sequenceId. The name must be quoted already. error receives the driver's text.
bool createChatTableWithIndexes(const QSqlDatabase& db, const QString& quotedName,
                                QString* error = nullptr);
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

    // Saves the batch into the chat tables in one transaction. A message whose message id
    // is already stored in its chat is skipped. Any message that cannot be stored rolls the
    // whole batch back and gives false, so nothing is lost without the caller knowing.
    static bool saveMessage(const QList<DBMessageSave>& saveList, bool bSaveRightNow);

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

    // msgrecord tells chats apart by the owner's full JID followed by the chat's full JID.
    static QString chatKey(const QString& myId, const QString& chatId);

    // Largest number of tables one compound statement reads.
    static constexpr int kTablesPerStatement = 200;
};
