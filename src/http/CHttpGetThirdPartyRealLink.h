#pragma once

#include "http/HttpMonitorRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CAnswerReply;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Turns a link that the service answers with a redirect (an authorisation or console
// login address) into the redirect's target, as the servers give it to the signed-in user.
// The login ticket rides along only to the identity service's own https hosts; a target
// is handed out only when it is https on one of the service's hosts. One link per object,
// one result, then the object releases itself.
class CHttpGetThirdPartyRealLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 5000;

    explicit CHttpGetThirdPartyRealLink(QObject* parent = nullptr);
    ~CHttpGetThirdPartyRealLink() override;

    void getThirdPartyRealLink(QString strUrl, bool bIsInnerBrower);
    void setTimeout(int nMilliseconds);

    // The identity service's own https hosts, which may receive the login ticket.
    static bool isIdentityHost(const QUrl& url);
    // Where a resolved link may lead.
    static bool isAllowedTarget(const QUrl& url);

signals:
    void signal_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void signal_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink, bool bIsInnerBrower);

private slots:
    void slot_GetThirdPartyRealLinkFinish();
    void slot_ReplyTimeOut();

private:
    void answered(const CAnswerReply& answer);
    void fail();

    QNetworkAccessManager* m_networkManager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QString m_strOldUrl;
    HttpMonitorRecord m_httpMonitorRecord;
    qint64 m_requestStartMs = 0;
    bool m_bIsInnerBrower = false;
    int m_nTimeout = TIMEOUT_MS;
    bool m_bDone = false;
};
