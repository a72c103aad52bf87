#pragma once

#include "records/ServiceNumData.h"

#include <QList>
#include <QString>

// The tree of chat-summary texts ("cs_chatsummary").
class DBChatSummary
{
public:
    static void saveChatSum(const ChatSummaryData& summary);
    static void updateChatSum(const ChatSummaryData& summary);
    static void deleteChatSum(const QString& chatsumId);
    static bool isChatSumExist(const QString& chatsumId);
    // Every node, or those whose text contains the keyword (taken literally), groups included.
    static QList<ChatSummaryData> getChatSums(QString keyWord);
};
