#pragma once

#include "records/CstSrvQukRplyData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The quick replies shared by the agent's channels ("cs_channelquikrply").
class DBChannelQuickRply
{
public:
    static void saveChannelQuickReply(const CstSrvQukRplyData& reply);
    static void updateChannelQuickReply(const CstSrvQukRplyData& reply);
    static void deleteChannelQuickReply(const QString& quikrplyId);
    static bool isChannelQuickReplyExist(const QString& quikrplyId);
    static QList<CstSrvQukRplyData> getChannelQuickReplies();
    // Appends the reply texts (groups left out) containing the keyword, taken literally.
    static bool searchChannelQuickReply(const QString& keyword, QStringList& texts);
};
