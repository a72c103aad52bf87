#include "http/HttpGetEmojiPacketList.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpGetEmojiPacketList::HttpGetEmojiPacketList(QObject* parent)
    : HttpEmojiPacketRequest(parent)
{
}

int HttpGetEmojiPacketList::getEmojiPacketList(int type, const QString& version)
{
    m_nType = type;
    m_strVersion = version;
    if (type == TYPE_OWN && version.isEmpty()) {
        CLogManger::instance()->writeLog(3, QStringLiteral("HttpGetEmojiPacketList.cpp"),
                                         QStringLiteral("User: %1 version can not be empty").arg(CommonFun::getUserId()));
        return REFUSED_NO_VERSION;
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("type"), QString::number(type));
    if (type == TYPE_OWN)
        body.addQueryItem(QStringLiteral("version"), version);
    sendPacketCall(CUrlConfig::getEmojiPacketListUrl(), body);
    return 0;
}

void HttpGetEmojiPacketList::readData(const Json::Value& data)
{
    QList<EmojiPacketDetail> packets;
    for (const Json::Value& element : ServiceJson::array(data, "list")) {
        EmojiPacketDetail packet;
        packet.packetId = ServiceJson::text(element, "emojiPacketId");
        packet.packetName = ServiceJson::text(element, "name");
        packet.coverId = ServiceJson::text(element, "coverId");
        packet.coverName = ServiceJson::text(element, "coverName");
        packet.introduction = ServiceJson::text(element, "introduction");
        packet.description = ServiceJson::text(element, "description");
        packet.status = m_nType == TYPE_OWN ? 1 : 0;
        packets << packet;
    }
    const Json::Value& version = ServiceJson::member(data, "version");
    const QString versionText = version.isIntegral() ? ServiceJson::valueText(version) : QString();
    emit signal_OnRequestFinish(CODE_OK, packets, versionText);
}

void HttpGetEmojiPacketList::reportCode(int iCode, const QString&)
{
    emit signal_OnRequestFinish(iCode, QList<EmojiPacketDetail>(), QString());
}
