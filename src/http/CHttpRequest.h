#pragma once

#include "http/BusinessErrorRecord.h"
#include "http/CHttpSession.h"
#include "http/HttpMonitorRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <json/json.h>

class QNetworkReply;

// Base of the monitored request objects: one object per server call, which reports exactly
// once and then releases itself (deleteLater).
//
// A request class:
//   - passes its monitor module and activity names to the constructor;
//   - starts its call with postForm() or getUrl() (bodies and queries from a QUrlQuery);
//   - implements readAnswer(), which gets a status 200 whose body is a JSON object. It
//     either emits its success signal and returns Answer::Success, or returns
//     Answer::Failure (service code not a success: failure record and failure result) or
//     Answer::QuietFailure (failure result only). Read the JSON with ServiceJson only;
//   - implements reportFailure(status), which emits its failure result (data empty).
//
// The base does the rest: the monitor record of every answer, the business-error record
// of every classified failure, 302 (ManualRefreshAuthID, then failure), 480 and the
// transport's login flag (signal_UserOverdue is the one report), 999 (failure without a
// record), other statuses and bodies that are not JSON (failure with a record), and the
// own time-out, which aborts the call so that no late answer follows.
class CHttpRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;

    ~CHttpRequest() override;

    // The own time-out of the next call; 0 leaves the call to the transport's.
    void setTimeout(int nMilliseconds);
    int timeout() const;

    // "name=value" pairs joined with "&", each value percent-encoded from its UTF-8 bytes
    // (everything but A-Z a-z 0-9 - . _ ~), in the order of the query.
    static QString formBody(const QUrlQuery& query);
    // The same text with the values of passwords, codes, tokens and tickets masked, for logs.
    static QString maskedBody(const QUrlQuery& query);
    // url with query appended in the encoding of formBody.
    static QUrl withQuery(const QString& url, const QUrlQuery& query);

signals:
    // The login expired: the one report of this call.
    void signal_UserOverdue();

protected:
    enum class Answer { Success, Failure, QuietFailure };

    CHttpRequest(const QString& module, const QString& activityName, QObject* parent);

    // Send the call and fill the records: url and interface without the query, the body
    // as requestBody (a class may change the record's fields after the call).
    void postForm(const QUrl& url, const QUrlQuery& body,
                  const QString& contentType = QStringLiteral("application/x-www-form-urlencoded"));
    void getUrl(const QUrl& url);

    virtual Answer readAnswer(const Json::Value& root) = 0;
    virtual void reportFailure(int status) = 0;

    // The service code for the monitor record of a failed answer.
    void setResultCode(const QString& code);
    // The decoded body of the answer being read.
    const QString& replyText() const;
    // The client error code of this call's business-error records; empty gives
    // "pellow-<module>-20001".
    void setBusinessErrorCode(const QString& code);

    CHttpSession m_httpSession;
    QTimer m_timer;
    HttpMonitorRecord m_httpRecord;
    BusinessErrorRecord m_errorRecord;
    qint64 m_startMs = 0;

private slots:
    void slot_replyFinished(QNetworkReply* pReply);
    void slot_timeout();
    void slot_sessionOverdue();

private:
    void start(const QUrl& url, QNetworkRequest request, bool post, const QString& body);
    void handleStatus(int status);
    void fail(int status, bool record);
    void recordBusinessError(const QString& detail);
    void expire();
    void finish();

    int m_nTimeout = DEFAULT_TIMEOUT_MS;
    bool m_bRunning = false;
    bool m_bReported = false;
    QString m_replyText;
    QString m_businessErrorCode;
};
