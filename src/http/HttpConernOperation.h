#pragma once

#include "http/HttpMessageListRequest.h"
#include "records/ConcernMessageData.h"

#include <QList>
#include <QString>
#include <QStringList>

// Followed people on the IM centre: follow and unfollow, the followed list, pages of their
// messages, deleting them, the top sessions and the read receipt of followed sessions. One
// object per call, made by HttpMgr.
class HttpConernOperation : public HttpMessageListRequest
{
    Q_OBJECT

public:
    // The service code of a followed list that did not change since the caller's version.
    static constexpr qint64 UNCHANGED_LIST_CODE = 10001;
    // The delete type that names one message.
    static constexpr int DELETE_ONE_TYPE = 3;
    // The type handed back when the service refused a follow or unfollow.
    static constexpr int REFUSED_TYPE = 3;

    explicit HttpConernOperation(QObject* parent = nullptr);

    void operateConcernPeople(const QStringList& strJids, int nType);
    void queryConcernPeopleList(const QString& strVersion);
    void queryConcernMessageList(qint64 nPageNo, int nPageSize);
    void deleteConcernMsg(int nType, const QString& strSessionSeqId);
    void queryConcernTopSessions();
    void sendConcernMessageList(const QString& strSessionSeqIds);

signals:
    void signal_operateConcernPeopleFinished(bool bIsSucess, QStringList& strOperateJids, int nType);
    void signal_queryConcernPeopleListFinished(bool bIsSucess, QStringList& strConcernedJids, QString& strVersion);
    void signal_queryConcernMessageListFinished(bool bIsSucess, QList<ConcernMessageData>& concernMsgDataList);
    void signal_deleteConcernMessageFinished(bool bIsSucess, QString& strSessionSeq);
    void signal_queryConcernTopSessionsFinished(bool bIsSucess, const QStringList& strAtMeSessionIds,
                                                const QStringList& strConcernSessionIds);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum Operation {
        NoOperation = -1,
        OperatePeople,
        QueryPeopleList,
        QueryMessageList,
        SendReceipt,
        DeleteMessage,
        QueryTopSessions
    };

    Answer readPeopleList(const Json::Value& root, qint64 code);
    Answer readTopSessions(const Json::Value& root);

    QStringList m_strOperateJids;
    int m_nType = -1;
    QString m_strSessionSeqIds;
    int m_operateType = NoOperation;
    QString m_strVersion;
    QString m_strSessionSeq;
};
