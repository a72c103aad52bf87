#include "LoopbackServer.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// OpenSSL counts references on keys and certificates, so these deleters drop one reference and the
// object lives on while anything else still holds it.
struct PKeyDeleter { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct X509Deleter { void operator()(X509* c) const { X509_free(c); } };
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyDeleter>;
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

// The context names both subject and issuer because values such as "hash" and "keyid" are computed
// from those certificates rather than taken literally.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        // X509_add_ext stores a copy, at the end of the list for -1, so the local extension still
        // has to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// Without an issuer the certificate becomes its own signer, using its own name and key, which is
// how the CA is made. With one, both issuer and issuerKey are needed. The signature covers
// everything set before it, so X509_sign has to stay last; a failed signature gives a null
// pointer.
X509Ptr makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                        EVP_PKEY* issuerKey, bool isCa)
{
    X509Ptr cert(X509_new());
    // The stored number is one less than the version, so 2 means X.509 v3, the version that allows
    // extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity starts an hour in the past, so a clock slightly behind does not see a certificate
    // that is not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Loopback Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The hash is taken from the certificate's public key, so X509_set_pubkey must have run by
        // now. The leaf's authority key identifier is later copied from this extension.
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

QByteArray toPem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
    // freed.
    QByteArray pem(data, int(len));
    BIO_free(bio);
    return pem;
}

struct Route
{
    QByteArray method;
    QRegularExpression pattern;
    LoopbackServer::Handler handler;
};

} // namespace

// The QMutex guards routes, fallback and requests; holdMutex guards the generation, the held count
// and the stopping flag. The two are not held together, so they need no lock order. A non-null
// server also marks the object as started.
struct LoopbackServer::Private
{
    Mode mode = Http;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    QList<Route> routes;
    Handler fallback;
    mutable QMutex mutex;
    QList<LoopbackRequest> requests;
    QByteArray caPem;

    // Held answers wait here for a release or the server's stop.
    std::mutex holdMutex;
    std::condition_variable holdReleased;
    // Goes up by one at each release, so a waiter can tell a release that came after it from an
    // earlier one.
    quint64 releaseGeneration = 0;
    int held = 0;
    bool stopping = false;

    bool isStopping()
    {
        std::lock_guard<std::mutex> lock(holdMutex);
        return stopping;
    }

    // Blocks the calling worker until the next release or a stop. A worker that enters at
    // generation 3 wakes when releaseAll() makes it 4, while one entering afterwards reads 4 and
    // waits for 5. The count and the generation change under one lock, so a request seen through
    // heldCount() is sure to be reached by a following releaseHeld(). Once stopping is set, the
    // wait returns at once.
    void waitForRelease()
    {
        std::unique_lock<std::mutex> lock(holdMutex);
        const quint64 generation = releaseGeneration;
        ++held;
        holdReleased.wait(lock, [&] { return stopping || releaseGeneration != generation; });
        --held;
    }

    void releaseAll(bool stop)
    {
        {
            std::lock_guard<std::mutex> lock(holdMutex);
            ++releaseGeneration;
            stopping = stop;
        }
        holdReleased.notify_all();
    }

    void dispatch(const httplib::Request& req, httplib::Response& res)
    {
        LoopbackRequest request;
        request.method = QByteArray::fromStdString(req.method);
        request.path = QByteArray::fromStdString(req.path);
        request.body = QByteArray::fromStdString(req.body);
        for (const auto& h : req.headers)
            request.headers.insert(QByteArray::fromStdString(h.first).toLower(),
                                   QByteArray::fromStdString(h.second));
        for (const auto& p : req.params)
            request.params.insert(QString::fromStdString(p.first), QString::fromStdString(p.second));
        for (const auto& f : req.files) {
            const QString name = QString::fromStdString(f.first);
            request.files.insert(name, QByteArray::fromStdString(f.second.content));
            request.fileNames.insert(name, QString::fromStdString(f.second.filename));
        }

        // The handler is copied under the lock and called after it is released, so a slow or held
        // handler does not block other workers, and a handler may itself call requests() or
        // route(). The request is recorded first, so it counts even while its answer is held. The
        // first matching route wins, in order of registration.
        Handler handler;
        {
            QMutexLocker lock(&mutex);
            requests.append(request);
            for (const Route& r : routes) {
                if (r.method == request.method
                    && r.pattern.match(QString::fromUtf8(request.path)).hasMatch()) {
                    handler = r.handler;
                    break;
                }
            }
            if (!handler)
                handler = fallback;
        }
        LoopbackReply reply;
        if (handler)
            handler(request, reply);
        else
            reply.status = 404;
        // The wait comes after the handler has filled the reply, so the content is already fixed
        // when the release arrives.
        if (reply.hold)
            waitForRelease();
        res.status = reply.status;
        for (const auto& h : reply.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        if (reply.cutAfter >= 0 || reply.chunked) {
            // httplib calls the provider after dispatch() has returned, so the body is kept alive
            // by shared ownership in the lambda.
            auto body = std::make_shared<std::string>(reply.body.toStdString());
            const bool whole = reply.cutAfter < 0;
            const size_t cut = whole ? body->size() : std::min<size_t>(reply.cutAfter, body->size());
            // A chunked body goes out as servers send files, one 64 KiB chunk per write.
            const size_t piece = reply.chunked ? 64 * 1024 : cut;
            // Sends up to cut bytes, then either ends the body or breaks it off. For a chunked
            // body of 200000 bytes with cutAfter 100000, the writes are 65536 and 34464 bytes, and
            // the next call returns false. With cutAfter 0 the first call already returns false,
            // so no body bytes go out.
            const auto provide = [body, cut, whole, piece](size_t offset, httplib::DataSink& sink) {
                if (offset < cut)
                    return sink.write(body->data() + offset, std::min(piece, cut - offset));
                if (!whole)
                    return false; // the connection closes here
                sink.done();
                return true;
            };
            if (reply.chunked)
                res.set_chunked_content_provider(reply.contentType.toStdString(), provide);
            else if (reply.announceLength)
                res.set_content_provider(body->size(), reply.contentType.toStdString(),
                    [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
            else
                res.set_content_provider(reply.contentType.toStdString(), provide);
            return;
        }
        // Paced answers send the first piece at once and delay only the later ones. A body of
        // 150000 bytes goes out as 65536, 65536 and 18928, with a pause before the second and
        // third. When a resume flag is given it replaces the delay. An empty body has no pieces
        // and takes the plain path below.
        if ((reply.pieceDelayMs > 0 || reply.resumeAfterFirstPiece) && !reply.body.isEmpty()) {
            auto body = std::make_shared<std::string>(reply.body.toStdString());
            const int delay = reply.pieceDelayMs;
            const auto resume = reply.resumeAfterFirstPiece;
            Private* server = this;
            res.set_content_provider(body->size(), reply.contentType.toStdString(),
                [body, delay, resume, server](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t piece = std::min<size_t>(length, 64 * 1024);
                    if (offset > 0 && resume) {
                        // Checking for a stop here lets the worker finish even if the test never
                        // sets the flag; otherwise stop() would wait for it forever.
                        while (!*resume && !server->isStopping())
                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    } else if (offset > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    }
                    return sink.write(body->data() + offset, piece);
                });
            return;
        }
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

LoopbackServer::LoopbackServer(Mode mode) : d(new Private)
{
    d->mode = mode;
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

// The pattern is anchored at both ends and must match the whole path, without the query string.
// The method is upper-cased because dispatch() compares it exactly with the one in the request.
// Routes may be added while the server runs, and they survive a stop and restart.
void LoopbackServer::route(const QByteArray& method, const QString& pathPattern, Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->routes.append(Route{method.toUpper(),
                           QRegularExpression(QStringLiteral("^") + pathPattern + QStringLiteral("$")),
                           std::move(handler)});
}

void LoopbackServer::setFallback(Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = std::move(handler);
}

// Returns true at once if already started. Each failure after the server object exists resets it,
// so a later call can try again. In HTTPS mode a restart makes a new CA, so clients must fetch
// their SSL configuration again, and the port may differ too.
bool LoopbackServer::start()
{
    if (d->server)
        return true;
    if (d->mode == Https) {
        PKeyPtr caKey(EVP_EC_gen("P-256"));
        PKeyPtr serverKey(EVP_EC_gen("P-256"));
        if (!caKey || !serverKey)
            return false;
        X509Ptr ca = makeCertificate(caKey.get(), "Loopback Test CA", 1, nullptr, nullptr, true);
        if (!ca)
            return false;
        X509Ptr leaf = makeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
        if (!leaf)
            return false;
        d->caPem = toPem(ca.get());
        // The server keeps its own references to the certificate and key.
        d->server.reset(new httplib::SSLServer(leaf.get(), serverKey.get()));
    } else {
        d->server.reset(new httplib::Server);
    }
    if (!d->server->is_valid()) {
        d->server.reset();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(d->holdMutex);
        // A previous stop() leaves the flag set, and with it held answers would go out immediately
        // after a restart.
        d->stopping = false;
    }
    // Clients keep connections alive and held answers block their worker: enough workers
    // for several pools of clients at once.
    d->server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // Small answers go out at once, not after the client's delayed acknowledgement.
    d->server->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->dispatch(req, res); };
    // All paths go to dispatch(), which does its own routing. httplib also passes HEAD requests to
    // the Get handler; they keep the method HEAD and so need a route of their own.
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->server->Put(".*", handler);
    d->server->Delete(".*", handler);
    d->server->Patch(".*", handler);
    d->server->Options(".*", handler);

    // Binding happens before the thread starts, so the port is known to the caller as soon as
    // start() returns.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0) {
        d->server.reset();
        return false;
    }
    httplib::Server* server = d->server.get();
    d->thread = std::thread([server] { server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the accept loop, because httplib's stop() has an effect only on a running server.
    while (!server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The order matters: held workers are released first, since the listening thread ends only after
// its workers do, and the join would otherwise hang. The server is destroyed after the join
// because the thread uses it through a bare pointer. A second call does nothing.
void LoopbackServer::stop()
{
    if (!d->server)
        return;
    d->releaseAll(true);
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool LoopbackServer::isRunning() const
{
    return d->server && d->server->is_running();
}

int LoopbackServer::port() const
{
    return d->port;
}

LoopbackServer::Mode LoopbackServer::mode() const
{
    return d->mode;
}

QUrl LoopbackServer::url(const QString& path, const QString& host) const
{
    QUrl u;
    u.setScheme(d->mode == Https ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(host);
    u.setPort(d->port);
    // The query is split off by hand because setPath() would encode the question mark as part of
    // the path. "/a?x=1" becomes path "/a" and query "x=1".
    const int q = path.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        u.setPath(path.left(q));
        u.setQuery(path.mid(q + 1));
    } else {
        u.setPath(path);
    }
    return u;
}

QList<LoopbackRequest> LoopbackServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

int LoopbackServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests.size();
}

void LoopbackServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}

int LoopbackServer::heldCount() const
{
    std::lock_guard<std::mutex> lock(d->holdMutex);
    return d->held;
}

// Frees the answers waiting now; requests held later wait for another call.
void LoopbackServer::releaseHeld()
{
    d->releaseAll(false);
}

LoopbackServer::Handler LoopbackServer::answer(int status, const QByteArray& body,
                                               const Headers& headers, const QByteArray& contentType)
{
    // The arguments are captured by value, so the handler can outlive them and serve any number of
    // requests.
    return [=](const LoopbackRequest&, LoopbackReply& reply) {
        reply.status = status;
        reply.body = body;
        reply.headers = headers;
        reply.contentType = contentType;
    };
}

LoopbackServer::Handler LoopbackServer::redirect(int status, const QByteArray& location)
{
    Headers headers;
    // An empty location gives a redirect status without a Location header, for testing how a
    // client copes with that.
    if (!location.isEmpty())
        headers.append(qMakePair(QByteArray("Location"), location));
    return answer(status, QByteArray(), headers, "text/plain");
}

LoopbackServer::Handler LoopbackServer::held()
{
    return [](const LoopbackRequest&, LoopbackReply& reply) {
        reply.body = "{}";
        reply.hold = true;
    };
}

QSslCertificate LoopbackServer::caCertificate() const
{
    return QSslCertificate(d->caPem, QSsl::Pem);
}

// Adds the test CA to the default ones instead of replacing them. Before a successful HTTPS
// certificate setup, and in HTTP mode, there is no CA and the default configuration comes back
// unchanged.
QSslConfiguration LoopbackServer::clientSslConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!d->caPem.isEmpty()) {
        QList<QSslCertificate> cas = config.caCertificates();
        cas.append(caCertificate());
        config.setCaCertificates(cas);
    }
    return config;
}

// Binds a port but never listens on it, so connection attempts are refused while the open socket
// keeps other programs from taking the port. Port 0 lets the system choose a free one, and
// getsockname() reads back which it was.
LoopbackRefusedPort::LoopbackRefusedPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
}

// Closing the socket gives the port back, so a URL from this object is sure to be refused only
// during its lifetime.
LoopbackRefusedPort::~LoopbackRefusedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QUrl LoopbackRefusedPort::url(const QString& path, const QString& scheme) const
{
    QUrl u;
    u.setScheme(scheme);
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(m_port);
    u.setPath(path);
    return u;
}
