#pragma once

#include "http/BusinessErrorRecord.h"
#include "http/CHttpSession.h"
#include "http/HttpMonitorRecord.h"

#include <json/json.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

class CAnswerReply;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The server calls behind face login and enrolment: the password check, the upload of a
// face image, the engine thresholds and the signed person search. Every call reports
// once through its signal; a time-out aborts its reply, so no late answer follows.
// Each kind of call carries one request at a time.
class HttpFaceDetect : public QObject
{
    Q_OBJECT

public:
    // Code of a call that got no readable answer (and of the time-outs).
    static constexpr int NO_ANSWER = 1000;
    static constexpr int TIMEOUT_MS = 10000;

    explicit HttpFaceDetect(QObject* parent = nullptr);
    ~HttpFaceDetect() override;

    // The time-out of the next calls; TIMEOUT_MS unless set.
    void setTimeout(int nMilliseconds);

    void checkPassword(QString user, QString password);
    // Sends nothing, and reports nothing, without an encrypted password or a face image.
    void updateRecpgnition(QString userId, QString rememberMe, QString encryptPassword, QString faceImage, int type);
    // On a failed answer the object releases itself; on success it stays with its owner.
    void getARFaceThreshold(qint64 version);
    void findPerson(QString ctfno);

    // HMAC-SHA256 (lower-case hex) keyed with appSecret over the timestamp (seconds since
    // 1970, UTC), a fresh nonce (32 lower-case hex digits) and appId, joined in ascending
    // order; timestamp and nonce are handed back.
    static QString makeFaceSign(const QString& appId, const QString& appSecret, int& timestamp, QString& nonce);
    // The signature of given parts, as makeFaceSign computes it.
    static QString faceSign(const QString& appId, const QString& appSecret, const QString& timestamp,
                            const QString& nonce);
    // Milliseconds from start to end, two times of day; across midnight it stays positive.
    static int elapsedMs(const QTime& start, const QTime& end);

signals:
    void signal_updateRecpgnitionFinish(bool bSuccess, int nCode, QString strMsg, int nTime);
    // strErrorCode: the service's code; "10003" for a time-out; empty without an answer.
    void signal_CheckPasswordFinish(bool bSuccess, QString strErrorCode);
    void signal_aRFaceThresholdFinish(bool bSuccess, int nCode, qint64 nVersion, QString strMsg,
                                      QString strClarityScore, QString strAngleScore, QString strBrightScore,
                                      QString strConfidence);
    void signal_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg, QString strRequestId);
    // The password check found the login expired: its one report.
    void signal_UserOverdue();

private slots:
    void slot_updateRecpgnition();
    void slot_findPersonFaceFinish();
    void slot_ReplyUpdateTimeOut();
    void slot_ReplyCheckTimeOut();
    void slot_findPersonFaceTimeOut();
    void slot_HttpRequestReplyFinish(QNetworkReply* pReply);
    void slot_aRFaceThresholdFinish(QNetworkReply* pReply);
    void slot_checkOverdue();

private:
    void reportOverdue();
    // Read within the transport's answer limit; with a deadline the call ends there.
    QNetworkReply* postDirect(const QNetworkRequest& request, const QByteArray& body, int deadlineMs = 0,
                              qint64 limit = -1);
    void startRecord(const QString& url, const QString& body);
    void finishRecord(QNetworkReply* pReply, int status, int size);
    // The reply in hand when it is the sender, cleared; else null. The caller releases it.
    QNetworkReply* takeReply(QPointer<QNetworkReply>& reply);
    void dropReply(QPointer<QNetworkReply>& reply);
    // A direct call's finished reply, read, inflated and parsed by the answer gate off the GUI
    // thread, then released: with record, the call's monitor record is handed over; unless a
    // later call of the same kind (its count in *calls moved on) dropped it, read gets the
    // answer and its JSON object on this object's thread (null when the answer is not 200, is
    // refused or holds no object within the gate's bounds).
    using Read = std::function<void(const CAnswerReply& answer, const Json::Value* root)>;
    void readAnswer(QNetworkReply* reply, const quint64* calls, bool record, const Read& read);

    QTimer m_updateTimer;
    QTimer m_checkTimer;
    QTimer m_findPersonTimer;
    QPointer<QNetworkReply> m_pReply;
    QPointer<QNetworkReply> m_pFindPersonReply;
    CHttpSession m_httpSession;
    QNetworkAccessManager* m_pNetworkManager = nullptr;
    HttpMonitorRecord m_httpRecord;
    qint64 m_startMs = 0;
    QTime m_updateStartTime;
    QTime m_updateEndTime;
    BusinessErrorRecord m_errorRecord;
    QPointer<QNetworkReply> m_pThresholdReply;
    bool m_bChecking = false;
    int m_nTimeout = TIMEOUT_MS;
    // Calls of each direct kind so far: an answer still at the gate belongs to the last.
    quint64 m_nUpdateCalls = 0;
    quint64 m_nFindPersonCalls = 0;
    quint64 m_nThresholdCalls = 0;
};
