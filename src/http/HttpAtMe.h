#pragma once

#include "http/HttpMessageListRequest.h"
#include "records/ConcernMessageData.h"

#include <QList>
#include <QString>

// Messages that mention the user (@-me) on the IM centre: a page of them, removing them and
// the read receipt of @-me sessions. One object per call, made by HttpMgr.
class HttpAtMe : public HttpMessageListRequest
{
    Q_OBJECT

public:
    // The removal type that names one session.
    static constexpr int REMOVE_SESSION_TYPE = 1;

    explicit HttpAtMe(QObject* parent = nullptr);

    void queryAtMeMessageList(qint64 strTime, int nPageSize);
    void deleteAtMeMessage(int strRemoveType, const QString& strRemoveSessionId);
    void sendAtMeMessageList(const QString& strSessionSeqIds);

signals:
    void signal_queryAtMeMessageListFinished(bool bIsSucess, QList<ConcernMessageData>& concernMsgDataList);
    void signal_deleteAtMeMessageFinished(bool bIsSucess, QString& strSessionSeq);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum Operation { NoOperation = -1, QueryMessageList, SendReceipt, DeleteMessage };

    QString m_strSessionSeqIds;
    int m_operateType = NoOperation;
    QString m_strSessionSeq;
};
