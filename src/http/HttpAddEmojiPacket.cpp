/*
 * Sends the packet id and turns the answer into one signal, used for success and failure alike. On
 * success it carries CODE_OK, the version as text and the packet.
 */
#include "http/HttpAddEmojiPacket.h"

#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpAddEmojiPacket::HttpAddEmojiPacket(QObject* parent)
    : HttpEmojiPacketRequest(parent)
{
}

int HttpAddEmojiPacket::addEmojiPacket(const QString& emojiPacketId)
{
    sendPacketIdCall(CUrlConfig::addEmojiPacketUrl(), emojiPacketId);
    return 0;
}

void HttpAddEmojiPacket::readData(const Json::Value& data)
{
    AnswerCut cut("HttpAddEmojiPacket::addEmojiPacket");
    emit signal_OnRequestFinish(CODE_OK, QString::number(ServiceJson::toInt64(data, "version")),
                                readPacket(ServiceJson::object(data, "emojiPacket"), cut));
}

void HttpAddEmojiPacket::reportCode(int iCode, const QString&)
{
    // Version and packet are empty here, so a receiver has to look at iCode first; the message is
    // not passed on.
    emit signal_OnRequestFinish(iCode, QString(), EmojiPacketDetail());
}
