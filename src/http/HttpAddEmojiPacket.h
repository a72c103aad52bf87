#pragma once

#include "http/HttpEmojiPacketRequest.h"

// Adds a packet to the user's set; the answer carries the packet and the set's version.
class HttpAddEmojiPacket : public HttpEmojiPacketRequest
{
    Q_OBJECT

public:
    explicit HttpAddEmojiPacket(QObject* parent = nullptr);

    // 0: the request went out.
    int addEmojiPacket(const QString& emojiPacketId);

signals:
    void signal_OnRequestFinish(int iCode, QString version, EmojiPacketDetail info);

protected:
    void readData(const Json::Value& data) override;
    void reportCode(int iCode, const QString& message) override;
};
