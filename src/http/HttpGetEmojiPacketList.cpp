/*
 * Requests a list of emoji packets, either the user's own or another type, and reports it with its
 * version. The type given at the start is kept, because it also decides how the answer is read:
 * how many packets are taken and which status they get.
 */
#include "http/HttpGetEmojiPacketList.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/ServiceJson.h"

HttpGetEmojiPacketList::HttpGetEmojiPacketList(QObject* parent)
    : HttpEmojiPacketRequest(parent)
{
}

int HttpGetEmojiPacketList::getEmojiPacketList(int type, const QString& version)
{
    m_nType = type;
    m_strVersion = version;
    // The user's own list cannot be asked for without a version. This refusal sends nothing and
    // emits no signal, so the caller learns of it only from the return value.
    if (type == TYPE_OWN && version.isEmpty()) {
        CLogManger::instance()->writeLog(3, QStringLiteral("HttpGetEmojiPacketList.cpp"),
                                         QStringLiteral("User: %1 version can not be empty").arg(CommonFun::getUserId()));
        return REFUSED_NO_VERSION;
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("type"), QString::number(type));
    // Other types go out without the version, even when the caller gave one.
    if (type == TYPE_OWN)
        body.addQueryItem(QStringLiteral("version"), version);
    sendPacketCall(CUrlConfig::getEmojiPacketListUrl(), body);
    return 0;
}

void HttpGetEmojiPacketList::readData(const Json::Value& data)
{
    using namespace OutsideBounds;
    AnswerCut cut("HttpGetEmojiPacketList::getEmojiPacketList");
    QList<EmojiPacketDetail> packets;
    // The user's own list feeds the picker's sync; the whole catalogue, the "Add emojis" rows.
    const int kept = m_nType == TYPE_OWN ? kOwnEmojiPackets : kEmojiPacketRows;
    for (const Json::Value& element : cut.first(ServiceJson::array(data, "list"), kept)) {
        EmojiPacketDetail packet;
        packet.packetId = ServiceJson::text(element, "emojiPacketId");
        packet.packetName = cut.text(element, "name", kServiceNameChars);
        packet.coverId = ServiceJson::text(element, "coverId");
        packet.coverName = ServiceJson::text(element, "coverName");
        packet.introduction = cut.text(element, "introduction", kEmojiPacketTextChars);
        packet.description = cut.text(element, "description", kEmojiPacketTextChars);
        // Derived from the type requested, not read from the answer: 1 for packets of the user's
        // own list, 0 for others.
        packet.status = m_nType == TYPE_OWN ? 1 : 0;
        packets << packet;
    }
    const Json::Value& version = ServiceJson::member(data, "version");
    // Only a whole number counts as a version: 12 becomes "12", while a missing or non-integer
    // value gives an empty string and the packets are still reported.
    const QString versionText = version.isIntegral() ? ServiceJson::valueText(version) : QString();
    emit signal_OnRequestFinish(CODE_OK, packets, versionText);
}

// The empty list here means failure, while a successful answer may also hold no packets; iCode
// tells them apart.
void HttpGetEmojiPacketList::reportCode(int iCode, const QString&)
{
    emit signal_OnRequestFinish(iCode, QList<EmojiPacketDetail>(), QString());
}
