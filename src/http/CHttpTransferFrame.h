#pragma once

#include "http/AnswerGate.h"
#include "http/CAnswerReader.h"
#include "http/CTransferLock.h"
#include "http/CustomMonitorRecord.h"
#include "http/FormFields.h"
#include "http/HttpMonitorRecord.h"
#include "records/HttpResponseData.h"

#include <QElapsedTimer>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class CHttpSession;
class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

// Base of the transfer objects (files and pictures through the object storage). A
// transfer runs several steps: form requests to the IM centre through sessions (with the
// login cookies) and storage requests on the transport's managers (without them), read by
// the transport's bounded reader: a download streams to disk, never held in memory.
// Whatever happens (success, failure, time-out, expired login, cancel) it reports one
// HttpResponseData through signal_httpRequestFinished and then releases itself.
class CHttpTransferFrame : public QObject
{
    Q_OBJECT

public:
    static constexpr int STEP_TIMEOUT_MS = 20000;
    // Largest download of a file whose size the request does not know: the transport's.
    static constexpr qint64 UNKNOWN_SIZE_LIMIT = CAnswerReader::DEFAULT_LIMIT;
    // How often a download waiting for its target looks again, and how long it waits for
    // another download of it (maybe in another process) before it fails as busy.
    static constexpr int LOCK_POLL_MS = 50;
    static constexpr int LOCK_WAIT_MS = 30000;
    // How long a storage step waits for a connection to its host before it fails as timed
    // out (the connections ahead of it may be kept busy for ever).
    static constexpr int QUEUE_WAIT_MS = 6 * STEP_TIMEOUT_MS;
    // resultCode of a canceled transfer and of an expired login.
    static const QString CANCELED_CODE;
    static const QString LOGIN_EXPIRED_CODE;

    ~CHttpTransferFrame() override;

    // Idle limit of a storage step and limit of the form steps that have a timer.
    void setStepTimeout(int nMilliseconds);
    // Transport limit of every form step (the first step included).
    void setSessionTimeout(int nMilliseconds);
    // How long a download waits for its target's lock (LOCK_WAIT_MS unless set).
    void setLockWait(int nMilliseconds);
    // How long a storage step waits for a connection (QUEUE_WAIT_MS unless set).
    void setQueueWait(int nMilliseconds);
    // Stops every running step; the transfer reports CANCELED_CODE.
    void abortRequest();

    // Body text of a form: UTF-8, every value percent-encoded.
    static QString formText(const FormFields& form);

signals:
    void signal_httpRequestFinished(const HttpResponseData& data);
    void signal_httpProgress(QString id, qint64 done, qint64 total);

public slots:
    // Cancels when strID is this transfer's key.
    void slot_CancelFileTransfer(QString strID);

protected:
    // What the frame read of a form step's answer.
    struct FormAnswer
    {
        int status = 0;
        QByteArray body;
        QString text;           // body as UTF-8
        int networkError = 0;
        QString errorText;      // the reply's, or the time-out text
        QString gatewayCode;    // "KVRetCode" after its last "_"
        QString gatewayMessage; // "KVRetMsg"
        QString location;       // "Location", resolved against the reply's address
        AnswerGate::DocumentPtr document; // the body as the answer gate parsed it
    };
    // The answer's JSON object moved into root; false when the gate did not parse one.
    static bool answerObject(const FormAnswer& answer, Json::Value* root);

    explicit CHttpTransferFrame(QObject* parent);

    // The caller's key and the texts every result hands back.
    virtual QString transferKey() const = 0;
    virtual HttpResponseData freshResult() const = 0;

    // Sessions whose calls this transfer makes: their expired-login report ends the
    // transfer, a cancel aborts them.
    void watchSession(CHttpSession* session);
    // Sends one form step with the login cookie; fills the monitor record's begin fields.
    void sendForm(CHttpSession* session, const QString& url, const FormFields& form, bool get);
    // Reads an answer and fills the monitor record's result fields (not yet recorded).
    FormAnswer readForm(QNetworkReply* reply, bool timedOut);
    // The same for a form step's finished reply, which it releases: false when the
    // transfer had already ended or the answer ends it (an expired login).
    bool takeFormAnswer(QNetworkReply* reply, bool timedOut, FormAnswer* answer);
    // Hands the monitor record over and empties its result fields.
    void recordHttp();

    // Storage steps: address check, sending, idle timer, progress.
    static bool isStorageUrl(const QUrl& url);
    // The upload address from a first-step answer: its url as it is for the service's own
    // storage (isQmoss), else with the "req_params" query the storage reads.
    static QUrl storageUploadUrl(const HttpResponseData& answer, const QString& userId);
    // A form-data body of one part that streams file from disk; takes the file over.
    static QHttpMultiPart* filePart(QFile* file, const QString& contentType, const QString& fileName);
    // An upload: its answer is read within the transport's limit (readStorageAnswer).
    // Sent once a connection to its host is free (CStorageQueue); the idle timer starts
    // then, and finished runs when its reply has finished (see storageReply()).
    void sendStorage(const QNetworkRequest& request, const QByteArray& verb, QHttpMultiPart* multiPart,
                     const std::function<void()>& finished);
    // A download, sent as an upload is: the body goes to sink piece by piece as it arrives,
    // while the sink takes it, and the reply is aborted once it would pass limit bytes (on
    // the wire or inflated) or the sink refuses a piece. The sink sees the headers through
    // storageReply(); it is never called once this transfer is gone.
    void streamStorage(const QNetworkRequest& request, qint64 limit, const CAnswerBuffer::Sink& sink,
                       const std::function<void()>& finished);
    // The limit of a download: the size the request knows (for a thumbnail the size of the
    // whole file, an upper bound), else UNKNOWN_SIZE_LIMIT.
    static qint64 downloadLimit(qint64 knownSize);
    // The JSON object of a finished upload answer (read within the limit), inflated and
    // parsed by the answer gate off the GUI thread, goes to read with the body's text on this
    // transfer's thread; null when the answer was refused or holds no object within the
    // gate's bounds. Nothing is read once the transfer has ended (a cancel) meanwhile. Takes
    // the reply over: it is released once read, or with the transfer.
    void readStorageAnswer(QNetworkReply* reply,
                           const std::function<void(const Json::Value* root, const QString& text)>& read);
    // The object id ("Key") of a storage answer; empty when missing or longer than any
    // storage key, which is logged.
    static QString storageObjectId(const Json::Value* root);
    // Stops the idle timer and forgets the running storage reply; the caller releases it.
    QNetworkReply* takeStorageReply();
    QNetworkReply* storageReply() const;
    bool storageTimedOut() const;
    // Progress numbers are shifted by this many bytes (a resumed download).
    void setProgressBase(qint64 bytes);
    // One download per target: runs start once this transfer holds target (until it is
    // destroyed): at once, or after another download of it has ended. A lock that cannot
    // be taken, or is still held elsewhere after the lock wait, runs refuse once with why.
    // Nothing runs after the transfer has ended.
    void startWhenTargetFree(const QString& target, const std::function<void()>& start,
                             const std::function<void(const QString&)>& refuse);
    // Why a finished body of written bytes (offset of them kept from before) is not the
    // whole object; empty when it is. A size the request knows (above 0) beats any
    // announced length; with neither, an empty body is no object.
    static QString bodyLengthProblem(qint64 written, qint64 offset, qint64 knownSize, const QNetworkReply* reply);

    bool isEnded() const;
    bool isCanceled() const;
    // The one report; later calls do nothing.
    void report(const HttpResponseData& result);
    // The answer said the login expired: tell the login holder and the caller.
    void reportExpiredLogin();
    void reportCanceled();

    void logLine(int level, const QString& text) const;

    HttpMonitorRecord m_httpMonitorRecord;
    CustomMonitorRecord m_transferRecord;
    qint64 m_requestStartMs = 0;
    int m_nStepTimeout = STEP_TIMEOUT_MS;

private slots:
    void slot_httpProgress(qint64 done, qint64 total);
    void slot_SecondReplyDisconnect();
    void slot_sessionOverdue();
    void slot_tryTargetLock();

private:
    void startStorage(const QUrl& url, const std::function<void()>& finished,
                      const std::function<QNetworkReply*(QNetworkAccessManager*)>& send);

    CTransferLock m_targetLock;
    QString m_lockedTarget;
    QTimer m_lockTimer;
    QElapsedTimer m_lockClock;
    int m_nLockWait = LOCK_WAIT_MS;
    int m_nQueueWait = QUEUE_WAIT_MS;
    std::function<void()> m_startWhenLocked;
    std::function<void(const QString&)> m_refuseLock;
    QPointer<QNetworkReply> m_pSecondReply;
    QTimer m_secondTimer;
    QList<QPointer<CHttpSession>> m_listSessions;
    qint64 m_nProgressBase = 0;
    int m_nSessionTimeout = 0;
    bool m_bStorageTimedOut = false;
    bool m_bReported = false;
    bool m_bIsCanceled = false;
};
