#pragma once

#include "http/CAnswerBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class CAnswerReply;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Reads the answer of one network call as it arrives, under the transport's bounds: the
// network layer keeps little ahead of what is read, the body is held to a size limit on
// the wire and inflated, and a call may have a deadline for its whole run. An answer over
// the limit or past its deadline ends at once (its reply is aborted) and reads as a failure
// that says why. Every reader of outside answers sends through here, so no answer is
// inflated or buffered by the network layer without a bound. GUI thread only.
class CAnswerReader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DEFAULT_LIMIT = 32 * 1024 * 1024;
    static constexpr qint64 READ_BUFFER = 256 * 1024;

    // A deadline of 0 or less leaves the end of the call to the caller.
    static QNetworkReply* get(QNetworkAccessManager* manager, const QNetworkRequest& request,
                              qint64 limit = DEFAULT_LIMIT, int deadlineMs = 0);
    static QNetworkReply* post(QNetworkAccessManager* manager, const QNetworkRequest& request,
                               const QByteArray& body, qint64 limit = DEFAULT_LIMIT, int deadlineMs = 0);

    // The answer of a finished reply sent through here: status, headers and error of the
    // reply, the body read within the limit and inflated; a refused answer or one past its
    // deadline carries an error that says why and no body. The caller owns it.
    static CAnswerReply* answer(QNetworkReply* reply, QObject* parent = nullptr);

private:
    CAnswerReader(QNetworkReply* reply, qint64 limit, int deadlineMs);
    static QNetworkRequest prepared(const QNetworkRequest& request);
    static CAnswerReader* of(QNetworkReply* reply);

    // Starts reading once the headers are known; false when the answer is refused.
    bool begin(bool bFinished);
    void read();
    void expire();

    QNetworkReply* m_reply;
    qint64 m_nLimit;
    int m_nDeadlineMs;
    QTimer m_deadline;
    CAnswerBuffer m_answer;
    bool m_bBegun = false;
    bool m_bExpired = false;
};
