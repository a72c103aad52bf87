#include "http/HttpGetEmojiPacketInfo.h"

#include "constants/CUrlConfig.h"

HttpGetEmojiPacketInfo::HttpGetEmojiPacketInfo(QObject* parent)
    : HttpEmojiPacketRequest(parent)
{
}

int HttpGetEmojiPacketInfo::getEmojiPacketInfo(const QString& emojiPacketId)
{
    sendPacketIdCall(CUrlConfig::getEmojiPacketInfoUrl(), emojiPacketId);
    return 0;
}

void HttpGetEmojiPacketInfo::readData(const Json::Value& data)
{
    emit signal_OnRequestFinish(CODE_OK, readPacket(data));
}

void HttpGetEmojiPacketInfo::reportCode(int iCode, const QString&)
{
    emit signal_OnRequestFinish(iCode, EmojiPacketDetail());
}
