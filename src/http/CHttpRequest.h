#pragma once

#include "http/AnswerGate.h"
#include "http/BusinessErrorRecord.h"
#include "http/CHttpSession.h"
#include "http/FormFields.h"
#include "http/HttpMonitorRecord.h"
#include "http/RequestRules.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <json/json.h>

#include <functional>

class QNetworkReply;

// Base of the monitored request objects: one object per server call, which reports exactly
// once and then releases itself (deleteLater).
//
// A request class:
//   - passes its monitor module and activity names to the constructor;
//   - starts its call with postForm() or getUrl() (bodies and queries from FormFields);
//   - implements readAnswer(), which gets a status 200 whose body is a JSON object, parsed
//     off the GUI thread within the answer gate's bounds (AnswerGate). It
//     either emits its success signal and returns Answer::Success, or returns
//     Answer::Failure (service code not a success: failure record and failure result) or
//     Answer::QuietFailure (failure result only). Read the JSON with ServiceJson only;
//   - implements reportFailure(status), which emits its failure result (data empty).
//   - may send the same call again instead of reporting: setMaxAttempts() allows repeats
//     of failed sends that isRepeatable() accepts, and readAnswer() may return
//     Answer::Repeat for an answer it wants asked again (it checks attempt() itself).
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
    // The status isRepeatable() sees for the object's own time-out.
    static constexpr int OWN_TIMEOUT = -1;

    ~CHttpRequest() override;

    // Largest answer taken, in bytes (the transport's 32 MiB by default).
    void setAnswerLimit(qint64 nBytes);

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

    // Sends of one call in all before a failure that isRepeatable is reported; 1 (no
    // repeat) after construction.
    void setMaxAttempts(int nAttempts);
    // The send in flight: 1 for the first.
    int attempt() const;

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
    // A header that every later send of this object carries.
    void addRawHeader(const QByteArray& name, const QByteArray& value);

    virtual Answer readAnswer(const Json::Value& root) = 0;
    virtual void reportFailure(int status) = 0;
    // Reads the body of a status 200 into root; false makes the call a failure. Default:
    // a JSON object (takeAnswerRoot). text is the body, for logs: it is never parsed here.
    virtual bool parseAnswer(const QString& text, Json::Value* root);
    // Moves the root the answer gate parsed into root when it is of kind; false for a body
    // that is no JSON, past the gate's bounds, or of another kind.
    bool takeAnswerRoot(Json::ValueType kind, Json::Value* root);
    // Whether the last answer parsed at the gate as a JSON object (for a failure's log).
    bool answerIsObject() const;
    // The service code for the monitor record of a failed answer.
    void setResultCode(const QString& code);
    // The decoded body of the answer being read.
    const QString& replyText() const;
    // Its start (OutsideBounds::kRecordedAnswerChars), for the monitor's records of a failure.
    QString recordedAnswer() const;
    // True while the failure being reported is the own time-out of the last send.
    bool endedByTimeout() const;
    // Whether the integer service code "code" is 0. Otherwise *refusal says how the answer
    // ends: QuietFailure without an integer code, Failure (code recorded) for another one.
    bool acceptServiceCode(const Json::Value& root, Answer* refusal);
    // The service code "code" when it is an integer in int range; false for a missing
    // code, a text or any other kind, which makes the answer unusable.
    static bool integerCode(const Json::Value& root, int* code);
    // The client error code of this call's business-error records; empty gives
    // "pellow-<module>-20001".
    void setBusinessErrorCode(const QString& code);

    // Whether a failed send is made again while attempts remain: status is the HTTP
    // status other than 200 and 480, 0 for a transport failure, OWN_TIMEOUT for the own
    // time-out.
    // Answers that were read are never repeated. By default every such failure is.
    virtual bool isRepeatable(int status) const;
    // Whether a status-200 answer that cannot be used (not JSON, or readAnswer() gave
    // Failure) is asked again while attempts remain. By default it is not.
    virtual bool repeatsUnusableAnswer();
    // Makes the call again (called from the event loop, never inside a reply); by
    // default the request of the last send, with the login cookie taken afresh.
    virtual void repeatCall();
    // The client-made code of a failure's business-error record, "" for none; status is
    // that of the answer (200 for one that was read). By default the code set with
    // setBusinessErrorCode(), else "pellow-<module>-20001".
    virtual QString businessErrorCode(int status) const;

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
    // These return false when the object did not outlive a report it made.
    bool handleStatus(const RequestRules::ReplyFacts& facts);
    bool fail(int status, bool record);
    bool failUnusable(int status);
    bool expire();
    // Ends the call and runs emitResult, its one report.
    bool report(const std::function<void()>& emitResult);
    void recordBusinessError(int status, const QString& detail);
    void flushHttpRecord();
    void finish();
    void repeatLater();

    struct LastSend
    {
        QUrl url;
        QNetworkRequest request;
        bool post = true;
        QString body;
    };
    LastSend m_lastSend;
    QList<QPair<QByteArray, QByteArray>> m_rawHeaders;
    int m_nMaxAttempts = 1;
    int m_nAttempt = 1;
    bool m_bRepeatPending = false;
    int m_nTimeout = DEFAULT_TIMEOUT_MS;
    bool m_bRunning = false;
    bool m_bReported = false;
    bool m_bRecordPending = false;
    QString m_replyText;
    // The last answer as the gate parsed it; kept until the object goes, so that a large
    // document is freed off the GUI thread.
    AnswerGate::DocumentPtr m_answerDocument;
    bool m_bAnswerIsObject = false;
    QString m_businessErrorCode;
    bool m_bEndedByTimeout = false;
};
