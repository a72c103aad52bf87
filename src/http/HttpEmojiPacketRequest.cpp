/*
 * Posts the form of an emoji-packet call and turns the answer into one result for the subclass.
 * readAnswer passes the data of an accepted answer to readData; a refusal it keeps in members,
 * from which reportFailure then calls reportCode. Those members are not cleared again, so an
 * object serves one call.
 */
#include "http/HttpEmojiPacketRequest.h"

#include "constants/OutsideBounds.h"
#include "records/ServiceJson.h"

HttpEmojiPacketRequest::HttpEmojiPacketRequest(QObject* parent)
    : CHttpRequest(QStringLiteral("emoji"), QStringLiteral("EmojiPacket"), parent)
{
}

void HttpEmojiPacketRequest::sendPacketCall(const QString& url, const FormFields& body)
{
    postForm(QUrl(url), body);
}

void HttpEmojiPacketRequest::sendPacketIdCall(const QString& url, const QString& emojiPacketId)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("emojiPacketId"), emojiPacketId);
    body.addQueryItem(QStringLiteral("source"), QStringLiteral("pc"));
    sendPacketCall(url, body);
}

EmojiPacketDetail HttpEmojiPacketRequest::readPacket(const Json::Value& packet, AnswerCut& cut)
{
    using ServiceJson::text;
    using namespace OutsideBounds;
    EmojiPacketDetail detail;
    detail.packetId = text(packet, "emojiPacketId");
    detail.packetName = cut.text(packet, "name", kServiceNameChars);
    detail.backgroundId = text(packet, "backgroundId");
    detail.backgroundName = text(packet, "backgroundName");
    detail.diagramId = text(packet, "diagramId");
    detail.diagramName = text(packet, "diagramName");
    detail.coverId = text(packet, "coverId");
    detail.coverName = text(packet, "coverName");
    detail.introduction = cut.text(packet, "introduction", kEmojiPacketTextChars);
    detail.description = cut.text(packet, "description", kEmojiPacketTextChars);
    int index = 0;
    // The bound on the list limits the loop. emojiIndex is the position in the answer, counted
    // from 0, and each emoji repeats the packet's id so that it can be used without its packet.
    for (const Json::Value& element : cut.first(ServiceJson::array(packet, "emojies"), kEmojisPerPacket)) {
        EmojiDetail emoji;
        emoji.emojiIndex = index++;
        emoji.packetId = detail.packetId;
        emoji.emojiId = text(element, "emojiId");
        emoji.emojiName = text(element, "emojiName");
        emoji.thumbnailId = text(element, "thumbnailId");
        emoji.thumbnailName = text(element, "thumbnailName");
        detail.emojis << emoji;
    }
    return detail;
}

CHttpRequest::Answer HttpEmojiPacketRequest::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code))
        return Answer::Failure;
    if (code != CODE_OK) {
        // reportFailure gets only the HTTP status. Without this flag a refusal that came with
        // status 200 would be reported as CODE_NO_ANSWER and lose its message.
        m_bAnswerRead = true;
        m_nServiceCode = static_cast<int>(code);
        m_strMessage = ServiceJson::text(root, "msg");
        setResultCode(QString::number(code));
        return Answer::Failure;
    }
    readData(ServiceJson::object(root, "data"));
    return Answer::Success;
}

void HttpEmojiPacketRequest::reportFailure(int status)
{
    // Without a code read, status 0 gives 1, while status 500, or 200 with an unusable body, gives
    // 2.
    if (m_bAnswerRead)
        reportCode(m_nServiceCode, m_strMessage);
    else
        reportCode(status == 0 ? CODE_NETWORK : CODE_NO_ANSWER, QString());
}
