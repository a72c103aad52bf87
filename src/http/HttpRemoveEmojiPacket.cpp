/*
 * Sends a packet id to the removal address through the shared packet request. One signal serves
 * both ends: its text is the set's version with CODE_OK, otherwise the message passed to
 * reportCode.
 */
#include "http/HttpRemoveEmojiPacket.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpRemoveEmojiPacket::HttpRemoveEmojiPacket(QObject* parent)
    : HttpEmojiPacketRequest(parent)
{
}

int HttpRemoveEmojiPacket::removeEmojiPacket(const QString& emojiPacketId)
{
    sendPacketIdCall(CUrlConfig::removeEmojiPacketUrl(), emojiPacketId);
    return 0;
}

void HttpRemoveEmojiPacket::readData(const Json::Value& data)
{
    emit signal_OnRequestFinish(CODE_OK, QString::number(ServiceJson::toInt64(data, "version")));
}

void HttpRemoveEmojiPacket::reportCode(int iCode, const QString& message)
{
    emit signal_OnRequestFinish(iCode, message);
}
