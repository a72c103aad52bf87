/*
 * Gives the channel quick replies their own entry points over the shared tree functions of
 * DBCaldune. Each method passes kChannelQuickReplies and converts records where needed, so SQL,
 * logging and empty-id handling are the shared ones.
 */
#include "db/DBChannelQuickRply.h"

#include "db/DBCaldune.h"

using DBCaldune::kChannelQuickReplies;

void DBChannelQuickRply::saveChannelQuickReply(const CstSrvQukRplyData& reply)
{
    DBCaldune::saveNode(kChannelQuickReplies, DBCaldune::toNode(reply));
}

void DBChannelQuickRply::updateChannelQuickReply(const CstSrvQukRplyData& reply)
{
    DBCaldune::updateNode(kChannelQuickReplies, DBCaldune::toNode(reply));
}

void DBChannelQuickRply::deleteChannelQuickReply(const QString& quikrplyId)
{
    DBCaldune::deleteNode(kChannelQuickReplies, quikrplyId);
}

bool DBChannelQuickRply::isChannelQuickReplyExist(const QString& quikrplyId)
{
    return DBCaldune::nodeExists(kChannelQuickReplies, quikrplyId);
}

// An empty list may also mean that the database is closed or the read failed.
QList<CstSrvQukRplyData> DBChannelQuickRply::getChannelQuickReplies()
{
    return DBCaldune::toQuickReplies(DBCaldune::readNodes(kChannelQuickReplies));
}

bool DBChannelQuickRply::searchChannelQuickReply(const QString& keyword, QStringList& texts)
{
    return DBCaldune::searchTexts(kChannelQuickReplies, keyword, texts);
}
