#pragma once

#include "http/FormFields.h"
#include "http/CHttpSession.h"
#include "http/HttpMonitorRecord.h"

#include <QObject>
#include <QString>

#include <json/json.h>

#include <functional>

class QNetworkReply;

// Base of the one-call requests of the account services that answer with an "errCode"
// text ("1001" for success). The call is recorded for the monitor, reports exactly once
// (reportResult, or signal_UserOverdue for an expired login) and the object then releases
// itself. The transport's time-out (10 s) ends a call that gets no answer.
class CHttpErrCodeRequest : public QObject
{
    Q_OBJECT

public:
    ~CHttpErrCodeRequest() override;

signals:
    void signal_UserOverdue();

private slots:
    void slot_HttpRequestReplyFinish(QNetworkReply* pReply);
    void slot_sessionOverdue();

protected:
    CHttpErrCodeRequest(const QString& url, QObject* parent);

    // Posts the items as a form (values percent-encoded from UTF-8); once per object.
    void postForm(const FormFields& items);

    // bSuccess: "errCode" is "1001". errCode is empty and root null when no answer was
    // read (network error, time-out, status other than 200, body no JSON object).
    virtual void reportResult(bool bSuccess, const QString& errCode, const Json::Value& root) = 0;

    const QString& replyText() const;
    // Its start, for the monitor's records of a failure.
    QString recordedAnswer() const;

    CHttpSession m_httpSession;
    QString m_strUrl;
    HttpMonitorRecord m_httpRecord;
    qint64 m_startMs = 0;

private:
    // Ends the call and runs emitResult, its one report; nothing of the object runs after.
    void finish(const std::function<void()>& emitResult);

    bool m_bStarted = false;
    bool m_bReported = false;
    QString m_replyText;
};
