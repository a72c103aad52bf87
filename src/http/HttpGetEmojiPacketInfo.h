#pragma once

#include "http/HttpEmojiPacketRequest.h"

// Fetches one packet with its emojis.
class HttpGetEmojiPacketInfo : public HttpEmojiPacketRequest
{
    Q_OBJECT

public:
    explicit HttpGetEmojiPacketInfo(QObject* parent = nullptr);

    // 0: the request went out.
    int getEmojiPacketInfo(const QString& emojiPacketId);

signals:
    void signal_OnRequestFinish(int iCode, EmojiPacketDetail info);

protected:
    void readData(const Json::Value& data) override;
    void reportCode(int iCode, const QString& message) override;
};
