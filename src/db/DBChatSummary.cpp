/*
 * Adapts chat-summary records to the shared tree functions of DBCaldune, with kChatSummaries as
 * the table throughout.
 */
#include "db/DBChatSummary.h"

#include "db/DBCaldune.h"

using DBCaldune::kChatSummaries;

void DBChatSummary::saveChatSum(const ChatSummaryData& summary)
{
    DBCaldune::saveNode(kChatSummaries, DBCaldune::toNode(summary));
}

void DBChatSummary::updateChatSum(const ChatSummaryData& summary)
{
    DBCaldune::updateNode(kChatSummaries, DBCaldune::toNode(summary));
}

void DBChatSummary::deleteChatSum(const QString& chatsumId)
{
    DBCaldune::deleteNode(kChatSummaries, chatsumId);
}

bool DBChatSummary::isChatSumExist(const QString& chatsumId)
{
    return DBCaldune::nodeExists(kChatSummaries, chatsumId);
}

// Matches come back without their parent nodes unless those match too, so a filtered result may
// not form a complete tree.
QList<ChatSummaryData> DBChatSummary::getChatSums(QString keyWord)
{
    return DBCaldune::toChatSummaries(DBCaldune::readNodes(kChatSummaries, keyWord));
}
