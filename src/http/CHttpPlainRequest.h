#pragma once

#include "http/FormFields.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <json/json.h>

class CHttpSession;
class QNetworkReply;

// Base of the small request objects that stay with their caller (a page) and may be used
// for one call after another. Each call gets a transport of its own and reports once:
// readAnswer() for a body that is a JSON object, reportFailure() for a network error, a
// body that cannot be read (no JSON object, no integer "code") or the own time-out, or signal_UserOverdue for an expired
// login. An answer to an earlier call, or one after the time-out, is dropped.
class CHttpPlainRequest : public QObject
{
    Q_OBJECT

public:
    ~CHttpPlainRequest() override;

    bool isRunning() const;
    // The own time-out of the next call (10 000 ms where the class keeps one).
    void setTimeout(int nMilliseconds);

    // The "error" of a reply whose body cannot be read.
    static constexpr int UNREADABLE_ANSWER = 299;

signals:
    // The login expired: the one report of this call.
    void signal_UserOverdue();

public slots:
    void slot_OnRequestFinish(QNetworkReply* reply);
    void slot_ReplyTimeOut();

protected:
    // ownTimeoutMs 0: the transport's time-out ends the call.
    CHttpPlainRequest(int ownTimeoutMs, QObject* parent);

    void postForm(const QString& url, const FormFields& items);
    // The service code "code"; false unless it is an integer in int range.
    static bool readCode(const Json::Value& root, int* code);

    // Emits the result and returns true, or returns false for an answer without what the
    // call needs (then reportFailure(UNREADABLE_ANSWER) follows).
    virtual bool readAnswer(const Json::Value& root) = 0;
    // networkError: the reply's error number, UNREADABLE_ANSWER, or
    // QNetworkReply::TimeoutError after the own time-out.
    virtual void reportFailure(int networkError) = 0;

    QPointer<CHttpSession> m_httpSession;
    QTimer m_timer;
    bool m_bTimeout = false;

private slots:
    void slot_sessionOverdue();

private:
    void dropSession();

    int m_nOwnTimeout = 0;
    bool m_bRunning = false;
};
