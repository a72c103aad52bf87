#pragma once

#include "http/CHttpRequest.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Applications that reach the user as system messages: the status of a list of them, and
// the user's decision on one. An unanswered send is aborted and sent again (five sends in
// all), so one decision never has two requests in flight.
class HttpOpenPlatForm : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int SENDS = 5;

    explicit HttpOpenPlatForm(QObject* parent = nullptr);

    void getRequestStatus(const QStringList& requestIdList, const QString& strType);
    void agrOrCancelRequest(const QString& strRequestId, const QString& strSeqId, const QString& strType,
                            const QString& strStatus);

signals:
    void signal_getAuthRequestStatus(bool bIsSuccess, QMap<QString, int> mapData);
    void signal_updateAuthRequestStatus(bool bIsSuccess, QString strRequestId, QString strStatus);
    void signal_regetAuthRequestStatus(QStringList requestIdList, QString strType);
    void signal_operateFailed(QString strRequestId);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool isRepeatable(int status) const override;

private:
    void post(const QString& url, const FormFields& body);

    int m_funType = 0;
    QString m_strRequestId;
    QString m_strSeqId;
    QString m_strStatus;
    QString m_strType;
    QStringList m_requestIdList;
};
