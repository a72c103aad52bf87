#pragma once

#include "http/CHttpRequest.h"
#include "records/MessageData.h"
#include "records/ServerMessageData.h"
#include "records/SessionData.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The server's message store of a chat session: the history by sequence ranges, deletions
// (by a range, a list of numbers or a time span) and the checks whether sent messages
// reached the server. One object per call, made by HttpMgr.
class HttpHistoryMsg : public CHttpRequest
{
    Q_OBJECT

public:
    // The own time-out of the history and of the two checks; a deletion waits as long as
    // the transport does.
    static constexpr int REQUEST_TIMEOUT_MS = 20000;
    // Sends of one history call, the first included.
    static constexpr int HISTORY_MAX_SENDS = 3;

    explicit HttpHistoryMsg(QObject* parent = nullptr);

    void getServerMessage(const QString& strSessionId, const QList<SeqRange>& seqRangeList,
                          const QString& strFromClass);
    void deleteMessageBySequence(const QString& strSessionId, const QString& strStartSeq,
                                 const QString& strEndSeq);
    void deleteMessageBySequenceList(const QString& strSessionId, const QStringList& seqList);
    void deleteMessageByTime(const QString& strSessionId, const QString& strStartTime,
                             const QString& strEndTime);
    void getNotReceiptMessageSendResult(const MessageData& messageData);
    void getNotReceiptMsgListSendResult(const QString& strSessionId, const QStringList& msgIdList);

signals:
    // msgDataList holds the messages that name a session, in the order of the answer.
    void signal_getServerMessageFinished(bool bSucced, const QString& strSessionId,
                                         const QString& strFromClass,
                                         const QList<ServerMessageData>& msgDataList);
    void signal_deleteMessageBySequenceFinished(bool bSuccess, const QString& strSessionId);
    void signal_deleteMessageBySequenceListFinished(bool bSuccess, const QString& strSessionId);
    void signal_deleteMessageByTimeFinished(bool bSuccess, const QString& strSessionId);
    // True: the server does not confirm the message, mark it as not sent.
    void signal_getNotReceiptMessageSendResultFinished(bool bIsNeedSetMsgSendFailStatus,
                                                       MessageData& messageData);
    // statusMap is empty when bIsSuccess is false.
    void signal_getNotReceiptMsgListSendResultFinished(bool bIsSuccess, QString& strSessionId,
                                                       QMap<QString, bool> statusMap);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool parseAnswer(const QString& text, Json::Value* root) override;
    bool isRepeatable(int status) const override;

private:
    enum Operation {
        NoOperation = -1,
        GetServerMessage,
        DeleteBySequence,
        DeleteBySequenceList,
        DeleteByTime,
        MessageStatus,
        MessageListStatus
    };

    void deleteMessages(Operation operation, const QString& url, const QString& strSessionId,
                        const FormFields& fields);
    void reportDeletion(bool bSuccess);
    QString deletionLogText() const;
    Answer readServerMessages(const Json::Value& root);
    Answer readMessageListStatus(const Json::Value& root);

    int m_operateType = NoOperation;
    QString m_strSessionId;
    QString m_strFromClass;
    // Messages the call asked for, and the ids whose status it asked.
    qint64 m_nAsked = 0;
    QSet<QString> m_askedIds;
    MessageData m_messageData;
    // A failed status was seen, so a status 0 report is no time-out of the object.
};
