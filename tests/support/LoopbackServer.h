#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// One request as the server saw it.
struct LoopbackRequest
{
    QByteArray method;
    QByteArray path;                         // without the query
    QMap<QString, QString> params;           // query and form parameters
    QMultiMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // Parts of a multipart/form-data body (the server takes them out of body): by part
    // name, the content and the part's file name.
    QMap<QString, QByteArray> files;
    QMap<QString, QString> fileNames;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// What a route answers; a route that sets nothing answers 200 with an empty body.
struct LoopbackReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    // Keep the client waiting: the answer goes out only on releaseHeld() or stop().
    bool hold = false;
    // Send the body in 64 KiB pieces with this pause between them, so a client sees the
    // transfer in progress.
    int pieceDelayMs = 0;
    // When set: after the first 64 KiB piece the rest waits until it turns true (or the
    // server stops), so a test acts while the client is surely in the middle of the body.
    std::shared_ptr<std::atomic<bool>> resumeAfterFirstPiece;
    // Send only this many bytes of the body, then close the connection; with
    // announceLength the whole body's Content-Length goes out first, without it none (the
    // close ends the body, as HTTP allows).
    int cutAfter = -1;
    bool announceLength = true;
    // The body goes out in 64 KiB chunks (Transfer-Encoding: chunked), with no length; cut,
    // the connection closes after the whole chunks up to cutAfter, before the last, empty one.
    bool chunked = false;
};

// A client's time-out for an answer the service holds back: long enough for a loaded machine to
// hand the request to the service before the client gives up, since tests count what arrived.
constexpr int kHeldAnswerTimeoutMs = 1500;

// A real HTTP(S) server on 127.0.0.1, on a free port and its own thread, for tests that
// talk to "the service". In https mode it serves a certificate made at run time for
// 127.0.0.1 and localhost, signed by a CA that clients trust through
// clientSslConfiguration(); verification is never turned off.
class LoopbackServer
{
public:
    enum Mode { Http, Https };
    using Handler = std::function<void(const LoopbackRequest&, LoopbackReply&)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Canned answers for routes and the fallback.
    // Any status with any body (JSON or not) and extra reply headers.
    static Handler answer(int status, const QByteArray& body = QByteArray(),
                          const Headers& headers = Headers(),
                          const QByteArray& contentType = "application/json");
    // A redirect; an empty location sends the status without a Location header.
    static Handler redirect(int status, const QByteArray& location);
    // No answer until releaseHeld() or stop(): for time-outs.
    static Handler held();

    explicit LoopbackServer(Mode mode = Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The pattern is a regular expression on the path; routes and the fallback may be
    // changed while the server runs.
    void route(const QByteArray& method, const QString& pathPattern, Handler handler);
    // Answers every method and path that no route matched.
    void setFallback(Handler handler);

    bool start();
    void stop();
    bool isRunning() const;

    int port() const;
    Mode mode() const;
    // "http(s)://<host>:<port><path>"
    QUrl url(const QString& path = QStringLiteral("/"),
             const QString& host = QStringLiteral("127.0.0.1")) const;

    QList<LoopbackRequest> requests() const;
    int requestCount() const;
    void clearRequests();

    // Requests whose answer is being held back right now.
    int heldCount() const;
    // Lets every held answer go out.
    void releaseHeld();

    // The CA that signed the server's certificate (https mode only).
    QSslCertificate caCertificate() const;
    // The default client configuration with that CA added to its trusted set.
    QSslConfiguration clientSslConfiguration() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A port on 127.0.0.1 that refuses every connection: it is bound, so nobody else takes it,
// but never listens.
class LoopbackRefusedPort
{
public:
    LoopbackRefusedPort();
    ~LoopbackRefusedPort();
    LoopbackRefusedPort(const LoopbackRefusedPort&) = delete;
    LoopbackRefusedPort& operator=(const LoopbackRefusedPort&) = delete;

    bool isValid() const { return m_port > 0; }
    int port() const { return m_port; }
    QUrl url(const QString& path = QStringLiteral("/"),
             const QString& scheme = QStringLiteral("http")) const;

private:
    int m_fd = -1;
    int m_port = 0;
};
