#pragma once

#include "http/CHttpRequest.h"
#include "records/AnswerCut.h"
#include "records/EmojiPacketData.h"

#include <QString>

// What the four emoji-packet calls share: the answer's "code" must be an integer, and
// every result carries a numeric code:
//   0      the answer was read;
//   1      no HTTP answer (network failure, refused connection, time-out);
//   2      an HTTP answer without a usable body (a status other than 200, an empty body,
//          a body that is not a JSON object, or one without an integer "code");
//   other  the service's "code".
class HttpEmojiPacketRequest : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int CODE_OK = 0;
    static constexpr int CODE_NETWORK = 1;
    static constexpr int CODE_NO_ANSWER = 2;

    // A packet with its emojis, read from a packet object of an answer: at most
    // kEmojisPerPacket emojis, its texts cut to what the packet page shows.
    static EmojiPacketDetail readPacket(const Json::Value& packet, AnswerCut& cut);

protected:
    explicit HttpEmojiPacketRequest(QObject* parent);

    void sendPacketCall(const QString& url, const FormFields& body);
    // The calls about one packet: its id and the client's source.
    void sendPacketIdCall(const QString& url, const QString& emojiPacketId);
    // "data" of an answer with code 0; emits the success result.
    virtual void readData(const Json::Value& data) = 0;
    // Emits the failure result; message is the service's "msg" of a refusal.
    virtual void reportCode(int iCode, const QString& message) = 0;

    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    bool m_bAnswerRead = false;
    int m_nServiceCode = 0;
    QString m_strMessage;
};
