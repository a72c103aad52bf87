#pragma once

#include "http/HttpMonitorRecord.h"

#include <QObject>
#include <QString>
#include <QTimer>

class CHttpSession;
class QNetworkReply;
class QUrl;

// Sends one usage record (a log type and a content text) to the service's log endpoint.
// Callers make one object per record, without a parent, and forget it: the object
// releases itself after the answer or its time-out. The answer is not judged.
class CHttpSubmitLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 10000;
    // The logout record waits this long for its answer once it is on the wire, and at most
    // ANONYMOUS_REACH_MS for the connection that carries it.
    static constexpr int ANONYMOUS_TIMEOUT_MS = 2000;
    static constexpr int ANONYMOUS_REACH_MS = 10000;

    explicit CHttpSubmitLog(QObject* parent = nullptr);

    void submitLog(int type, const QString& content);
    void submitFileAuditLog(int type, const QString& content);
    // Ends, by answer or by time-out, with signal_logoutSubmitFinish.
    void submitLogAnonymous(int type, const QString& content);
    // Login types 1 to 3; any other sends nothing and releases the object.
    void submitLoginTypeLog(int loginType);

    // "type=<type>&content=<content percent-encoded>"
    static QString submitBody(int type, const QString& content);
    // The login-type record as the styled JSON text that submitLoginTypeLog sends.
    static QString loginTypeJson(int loginType);
    // The logout record of the signed-in user as styled JSON text (sent with type 2).
    static QString logoutJson();

signals:
    void signal_logoutSubmitFinish();

private slots:
    void slot_submitLogFinish(QNetworkReply* pReply);
    void slot_submitLogAnonymousFinish(QNetworkReply* pReply);
    void slot_ReplyTimeOut();
    void slot_submitLogAnonymousReplyTimeOut();

private:
    void submit(const QUrl& url, int type, const QString& content, bool anonymous);
    void answered(QNetworkReply* pReply, const char* slotName, bool anonymous);
    // True the first time only: every call ends once.
    bool end();

    QTimer m_timer;
    QTimer m_anonymousTimer;
    HttpMonitorRecord m_httpRecord;
    qint64 m_startMs = 0;
    CHttpSession* m_pSubmitSession = nullptr;
    bool m_bEnded = false;
};
