/*
 * Requests one emoji packet by its id and reports it through a single signal, using the base class
 * for sending and for reading the packet.
 */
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
    AnswerCut cut("HttpGetEmojiPacketInfo::getEmojiPacketInfo");
    emit signal_OnRequestFinish(CODE_OK, readPacket(data, cut));
}

// A failure carries its code with an empty packet; the message is not passed on.
void HttpGetEmojiPacketInfo::reportCode(int iCode, const QString&)
{
    emit signal_OnRequestFinish(iCode, EmojiPacketDetail());
}
