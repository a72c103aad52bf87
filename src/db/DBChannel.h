#pragma once

#include "records/CstSrvQukRplyData.h"
#include "records/ServiceNumData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The customer-service channels the agent works for ("cs_channel" with their workgroups),
// each user's pinned channels ("cs_topchannelIdlist") and the agent's own quick replies
// ("cs_quikrply").
class DBChannel
{
public:
    // Adds or updates the channel and replaces its workgroups, in one transaction. A
    // workgroup that cannot be stored is logged; the others are kept.
    static void saveChannel(const CSChannelData& channel);
    static void updateChannel(const CSChannelData& channel);
    static void deleteChannel(const QString& channelId);
    // An unknown id gives a default record, still carrying any workgroups stored under it.
    static CSChannelData getChannel(const QString& channelId);
    // 0 for an unknown channel.
    static qint64 getChannelVersion(const QString& channelId);
    static bool isChannelExist(const QString& channelId);
    // Name or pinyin containing the keyword, taken literally; without workgroups.
    static QList<CSChannelData> searchChannels(QString keyword);
    static bool saveChannelTopList(QString userId, QString topChannelList);
    // The pinned ids, without empty parts.
    static QStringList getChannelTopList(QString userId);

    static void saveQuickReply(const CstSrvQukRplyData& reply);
    static void updateQuickReply(const CstSrvQukRplyData& reply);
    static void deleteQuickReply(const QString& quikrplyId);
    static bool isQuickReplyExist(const QString& quikrplyId);
    static QList<CstSrvQukRplyData> getQuickReplies();
    // Appends the reply texts (groups left out) containing the keyword, taken literally.
    static bool searchQuickReply(const QString& keyword, QStringList& texts);
};
