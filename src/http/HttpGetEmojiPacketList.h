#pragma once

#include "http/HttpEmojiPacketRequest.h"

#include <QList>

// Lists packets: all the service offers (type 0), or the user's own (type 1) with the
// version the client holds.
class HttpGetEmojiPacketList : public HttpEmojiPacketRequest
{
    Q_OBJECT

public:
    static constexpr int TYPE_ALL = 0;
    static constexpr int TYPE_OWN = 1;
    static constexpr int REFUSED_NO_VERSION = 3;

    explicit HttpGetEmojiPacketList(QObject* parent = nullptr);

    // 0: the request went out; 3: type 1 without a version, nothing sent and no signal.
    int getEmojiPacketList(int type, const QString& version);

signals:
    void signal_OnRequestFinish(int iCode, QList<EmojiPacketDetail>, QString version);

protected:
    void readData(const Json::Value& data) override;
    void reportCode(int iCode, const QString& message) override;

private:
    int m_nType = TYPE_ALL;
    QString m_strVersion;
};
