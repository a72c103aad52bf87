#pragma once

#include <QList>
#include <QString>

// One emoji of a server emoji packet.
class EmojiDetail
{
public:
    int emojiIndex = 0;         // position in the packet, from 0
    QString packetId;
    QString emojiId;
    QString emojiName;
    QString thumbnailId;
    QString thumbnailName;
};

// One server emoji packet.
class EmojiPacketDetail
{
public:
    QString packetId;
    QString packetName;
    QString introduction;
    QString description;
    int status = 0;             // 1 for a packet of the user's own list
    int downloadStatus = 0;
    QString backgroundId;
    QString backgroundName;
    QString coverId;
    QString coverName;
    QString diagramId;
    QString diagramName;
    QList<EmojiDetail> emojis;
};
