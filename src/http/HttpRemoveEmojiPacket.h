#pragma once

#include "http/HttpEmojiPacketRequest.h"

// Removes a packet from the user's set; the answer carries the set's version.
class HttpRemoveEmojiPacket : public HttpEmojiPacketRequest
{
    Q_OBJECT

public:
    explicit HttpRemoveEmojiPacket(QObject* parent = nullptr);

    // 0: the request went out.
    int removeEmojiPacket(const QString& emojiPacketId);

signals:
    // version: the set's version on success, the service's "msg" on a refusal.
    void signal_OnRequestFinish(int iCode, QString version);

protected:
    void readData(const Json::Value& data) override;
    void reportCode(int iCode, const QString& message) override;
};
