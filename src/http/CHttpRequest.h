#pragma once

#include "http/BusinessErrorRecord.h"
#include "http/CHttpSession.h"
#include "http/FormFields.h"
#include "http/HttpMonitorRecord.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <json/json.h>

class QNetworkReply;

// Base of the monitored request objects: one object per server call, which reports exactly
// once and then releases itself (deleteLater).
//
// A request class:
//   - passes its monitor module and activity names to the constructor;
//   - starts its call with postForm() or getUrl() (bodies and queries from FormFields);
//   - implements readAnswer(), which gets a status 200 whose body is a JSON object. It
//     either emits its success signal and returns Answer::Success, or returns
//     Answer::Failure (service code not a success: failure record and failure result) or
//     Answer::QuietFailure (failure result only). Read the JSON with ServiceJson only;
//   - implements reportFailure(status), which emits its failure result (data empty).
//   - may send the same call again instead of reporting: readAnswer() returns
//     Answer::Repeat, or repeatsAfterStatus() accepts a failed status; sendCount() tells
//     how many sends were made. The own time-out never repeats.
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
    static QString formBody(const FormFields& query);
    // The same text with the values of passwords, codes, tokens and tickets masked, for logs.
    static QString maskedBody(const FormFields& query);
    // url with query appended in the encoding of formBody.
    static QUrl withQuery(const QString& url, const FormFields& query);

signals:
    // The login expired: the one report of this call.
    void signal_UserOverdue();

protected:
    enum class Answer { Success, Failure, QuietFailure, Repeat };

    CHttpRequest(const QString& module, const QString& activityName, QObject* parent);

    // Send the call and fill the records: url and interface without the query, the body
    // as requestBody (a class may change the record's fields after the call).
    void postForm(const QUrl& url, const FormFields& body,
                  const QString& contentType = QStringLiteral("application/x-www-form-urlencoded"));
    void getUrl(const QUrl& url);
    // A header sent with every later call of this object.
    void setRawHeader(const QByteArray& name, const QByteArray& value);

    virtual Answer readAnswer(const Json::Value& root) = 0;
    virtual void reportFailure(int status) = 0;
    // Reads the body of a status 200 into root; false makes the call a failure. Default:
    // a JSON object.
    virtual bool parseAnswer(const QString& text, Json::Value* root);
    // Whether a failed status (0 when none came, 302 after the refresh) sends the call
    // again instead of reporting it. 480 and 999 never repeat.
    virtual bool repeatsAfterStatus(int status);
    // Sends made by this object, repeats included.
    int sendCount() const;

    // The service code for the monitor record of a failed answer.
    void setResultCode(const QString& code);
    // The decoded body of the answer being read.
    const QString& replyText() const;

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
    void repeat();

    int m_nTimeout = DEFAULT_TIMEOUT_MS;
    bool m_bRunning = false;
    bool m_bReported = false;
    QString m_replyText;
    QList<QPair<QByteArray, QByteArray>> m_rawHeaders;
    bool m_bRepeat = false;
    int m_nSends = 0;
    QUrl m_lastUrl;
    QNetworkRequest m_lastRequest;
    bool m_bLastPost = true;
    QString m_lastBody;
};
