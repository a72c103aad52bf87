#pragma once

#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QTimer>

#include "http/CAnswerReader.h"

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkProxy;
class QNetworkReply;
class CAnswerReply;

// The transport of the shell's server calls. Every instance sends over one pool of five
// network managers that share a cookie jar; the login cookies ride along to the service's
// own https hosts only. A call ends exactly once: with `finished` (any reply, errors and
// time-outs included) or with `signal_UserOverdue` when the service says the login expired.
//
// An answer is read by the transport as it arrives, up to its size limit (32 MiB unless
// the request sets another), and a compressed one is inflated up to the same limit and its
// inflation ratio (OutsideBounds::kAnswerInflationRatio); the request object gets a finished
// reply with the body in memory. An answer over the limit ends at once as a failure that
// says so. The body is inflated and, when it reads as JSON, parsed by the answer gate off the
// GUI thread: `finished` comes once it is, and the reply (a CAnswerReply) carries the document.
//
// With queueing enabled at most 20 calls (and at most 6 video-message transfers) run at
// once; the rest wait, oldest first, and start as soon as a slot frees: when a call ends,
// expires or its session is destroyed. GUI thread only.
class CHttpSession : public QObject
{
    Q_OBJECT

public:
    using RawHeaders = QMap<QByteArray, QByteArray>;

    // Resource type of a video-message transfer.
    static constexpr short VIDEO_RESOURCE_TYPE = 15;
    static constexpr int MAX_RUNNING_VIDEO = 6;
    // Hops followed for one call before the redirect itself is handed out.
    static constexpr int MAX_REDIRECTS = 5;
    static constexpr qint64 DEFAULT_ANSWER_LIMIT = CAnswerReader::DEFAULT_LIMIT;

    explicit CHttpSession(QObject* parent = nullptr);
    // Aborts a call still in flight and frees its slot.
    ~CHttpSession() override;

    // Asked before a redirect to a service host is followed.
    virtual bool allowRedirect(const QString& strUrl);

    void get(const QNetworkRequest& request);
    void post(const QNetworkRequest& request, const QString& strBody);
    // Sends at once, without the caps; the raw headers are kept for a re-send after a
    // redirect back to the request's own address.
    void postWithRedirectRaw(const QNetworkRequest& request, const QString& strBody,
                             const RawHeaders* pRawHeaders);
    void abort();
    // Milliseconds; values of 0 or less are ignored.
    void setTimeout(int nMilliseconds);
    void setQueueEnabled(bool bEnabled);
    // Largest answer body taken, in bytes, on the wire and inflated; values of 0 or less
    // are ignored.
    void setAnswerLimit(qint64 nBytes);
    qint64 answerLimit() const;
    // The reader whose row of the gate's table (AnswerGate::fieldsOf) bounds the answers'
    // fields; without one every field gets the gate's default bound.
    void setAnswerReader(const char* reader);

    // Whether the answer is in, or coming in, and waits for the answer gate (other answers
    // hold it): time that is not the server's, which no time-out counts.
    bool isHeldAtGate() const;
    // True when the last call ended because its time ran out.
    bool isTimedOut() const;
    bool isInRunList() const;
    bool isInCacheList() const;

    static void setProxyForAll(const QNetworkProxy& proxy);
    // While held, a call is kept as asked and never sent: for harnesses that hand answers
    // straight to the readers.
    static void holdCalls(bool bHold);
    // One of the pool's managers, for calls the transport reads but sends outside a session
    // (the storage steps of a transfer). Its cookie jar holds the login cookies: such a call
    // sets its request's cookie controls to manual, so the jar is neither read nor written.
    static QNetworkAccessManager* poolManager();
    // All of the pool's managers.
    static QList<QNetworkAccessManager*> poolManagers();
    // Sizes of the shared lists: running and parked, video transfers included.
    static int runningCount();
    static int parkedCount();

public slots:
    void setResourceType(short nResourceType);
    short getResourceType() const;

signals:
    void finished(QNetworkReply* pReply);
    // The service marked the reply as an expired login; no `finished` follows.
    void signal_UserOverdue();
    // The whole request body has been written to the connection (posts only).
    void requestSent();

private slots:
    void replyFinished();
    void slot_timeout();
    void slot_sslErrors(const QList<QSslError>& listError);

private:
    static QNetworkAccessManager* nextNetworkAccessManager();
    static void releasePool();
    static void resumeParked();

    void sendRequest(const QNetworkRequest& request, bool bPost, const QString& strBody,
                     const RawHeaders* pRawHeaders);
    void startCall(const QNetworkRequest& request, const QString& strBody);
    void putLoginCookies();
    void copyLoginCookiesBack(const QUrl& url);
    bool followRedirect(QNetworkReply* pReply, int nStatus);
    void dropReply();
    void addToCacheList();
    void addToRunList();
    void leaveCacheList();
    // Leaves the running list and starts what was waiting for the slot.
    void releaseSlot();
    void finishRequest();
    // Forgets an answer still at the gate (a new send, or the session goes).
    void dropGated();
    bool isVideo() const;

    QNetworkReply* m_pReply = nullptr;
    QNetworkRequest m_request;
    RawHeaders m_rawHeaders;
    QString m_strBody;
    bool m_bPost = true;
    QTimer m_timer;
    int m_nTimeout = 10000;
    bool m_bFinished = false;
    bool m_bQueueEnabled = false;
    bool m_bInRunList = false;
    bool m_bInCacheList = false;
    short m_nResourceType = 0;
    int m_nRedirects = 0;
    bool m_bTimedOut = false;
    qint64 m_nAnswerLimit = DEFAULT_ANSWER_LIMIT;
    const AnswerGate::Fields* m_pAnswerFields = nullptr;
    // The finished reply whose answer is made off the GUI thread, until it comes back; each
    // send starts a new turn, so an answer of an earlier send is dropped.
    QNetworkReply* m_pGated = nullptr;
    quint64 m_nSend = 0;

    static QList<QNetworkAccessManager*> s_listManagers;
    static QNetworkCookieJar* s_pCookieJar;
    static int s_nManagerIndex;
    static QList<CHttpSession*> s_listRunningVideo;
    static QList<CHttpSession*> s_listRunning;
    static QList<CHttpSession*> s_listCacheVideo;
    static QList<CHttpSession*> s_listCache;
    static int s_nMaxRunning;
    static bool s_bHoldCalls;
};
