#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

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

// One server emoji packet; an empty packetId means no packet.
class EmojiPacketDetail
{
public:
    QString packetId;
    QString packetName;
    QString introduction;
    QString description;
    int status = 0;             // 1 for a packet of the user's own list
    int downloadStatus = 0;     // 0 not downloaded, 1 downloaded, 2 the last download failed
    QString backgroundId;
    QString backgroundName;
    QString coverId;
    QString coverName;
    QString diagramId;
    QString diagramName;
    // A summary carries its count, and its emojis only where a reader asked for them.
    QList<EmojiDetail> emojis;
    int emojiCount = 0;
};

// The server's version mark of the signed-in user's packet list.
class EmojiPacketVersionInfo
{
public:
    QString version = QStringLiteral("-1");  // "-1": none known
    QStringList packetIds;                   // in the server's order
};

Q_DECLARE_METATYPE(EmojiDetail)
Q_DECLARE_METATYPE(EmojiPacketDetail)
Q_DECLARE_METATYPE(QList<EmojiPacketDetail>)
