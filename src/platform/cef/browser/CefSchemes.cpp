/*
 * Makes the program's custom URL schemes known to the engine and answers their requests through
 * the factories registered for them. A request reaches the scheme's bridge in a profile, passes
 * through fetch to a factory and its resource handler on the IO thread, and comes back as a Reply
 * queued to the GUI thread. A scheme has to be registered before a factory for it is accepted. One
 * mutex guards the lists of schemes and factories; the bridges have no lock and are to be touched
 * on the GUI thread only.
 */
#include "browser/CefSchemes.h"
#include "shared/CefQtText.h"

#include "browser/CefPageFactory.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "shared/CefThreads.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>

namespace {

// A response body larger than this is cut off; the page's request fails.
constexpr qint64 kMaxResponseBytes = 64 * 1024 * 1024;


// The scheme is kept in lower case, because factoryFor compares it exactly; an empty domain
// matches every host.
struct Factory
{
    QString scheme;
    QString domain;
    CefRefPtr<CefSchemeHandlerFactory> factory;
};

// Not recursive: code that holds it must not call isCustom, customSchemes or factoryFor, which
// lock it themselves.
QMutex& mutex()
{
    static QMutex m;
    return m;
}

QList<QPair<QString, int>>& registered()
{
    static QList<QPair<QString, int>> list;
    return list;
}

QList<Factory>& factories()
{
    static QList<Factory> list;
    return list;
}

// One bridge per scheme, shared by the profiles and owned here until reset deletes it.
QMap<QString, QWebEngineUrlSchemeHandler*>& bridges()
{
    static QMap<QString, QWebEngineUrlSchemeHandler*> map;
    return map;
}

bool isCustom(const QString& scheme)
{
    QMutexLocker lock(&mutex());
    for (const auto& r : registered())
        if (r.first == scheme)
            return true;
    return false;
}

class Registrar : public CefSchemeRegistrar
{
public:
    bool AddCustomScheme(const CefString& scheme_name, int options) override
    {
        const QString name = toQt(scheme_name).toLower();
        // isCustom locks the mutex itself, so it has to run before the lock below. A repeated name
        // is refused and the first options stand: after "App", "app" gives false.
        if (name.isEmpty() || isCustom(name))
            return false;
        QMutexLocker lock(&mutex());
        registered().append({name, options});
        return true;
    }
};

void registerWithEngine(const QString& name, int options)
{
    // For an unknown scheme schemeByName returns one with an empty name, so equal names mean the
    // engine has it already.
    if (QWebEngineUrlScheme::schemeByName(name.toUtf8()).name() == name.toUtf8())
        return;
    QWebEngineUrlScheme scheme(name.toUtf8());
    if (options & CEF_SCHEME_OPTION_STANDARD)
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    else
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::Flags flags;
    if (options & CEF_SCHEME_OPTION_SECURE)
        flags |= QWebEngineUrlScheme::SecureScheme;
    if (options & CEF_SCHEME_OPTION_LOCAL)
        flags |= QWebEngineUrlScheme::LocalScheme;
    if (options & CEF_SCHEME_OPTION_CORS_ENABLED)
        flags |= QWebEngineUrlScheme::CorsEnabled;
    if (options & CEF_SCHEME_OPTION_CSP_BYPASSING)
        flags |= QWebEngineUrlScheme::ContentSecurityPolicyIgnored;
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
}

CefRefPtr<CefSchemeHandlerFactory> factoryFor(const QUrl& url)
{
    QMutexLocker lock(&mutex());
    const QString scheme = url.scheme().toLower();
    for (const Factory& f : factories())
        if (f.scheme == scheme && (f.domain.isEmpty() || f.domain.compare(url.host(), Qt::CaseInsensitive) == 0))
            return f.factory;
    return nullptr;
}

// One request through a resource handler, on the IO thread.
class Exchange : public CefCallback
{
public:
    Exchange(CefRefPtr<CefResourceHandler> handler, std::function<void(const CefSchemes::Reply&)> done)
        : handler_(handler), done_(std::move(done))
    {
    }
    // When a handler drops its callback without answering, the last reference ends here and the
    // request fails instead of waiting forever.
    ~Exchange() override { finish(CefSchemes::Reply()); }

    void Continue() override
    {
        // The task holds a reference of its own, so the exchange lives until read has run even if
        // the handler lets go of it at once.
        CefRefPtr<Exchange> self(this);
        CefThreads::post(TID_IO, [self]() { self->read(); });
    }
    void Cancel() override { finish(CefSchemes::Reply()); }

    void finish(const CefSchemes::Reply& reply)
    {
        // Continue, Cancel and the destructor can all lead here; the atomic exchange lets just the
        // first of them report.
        if (finished_.exchange(true))
            return;
        // The queued call may run after this object is gone, so it gets copies and no reference to
        // a member.
        auto done = done_;
        QMetaObject::invokeMethod(qApp, [done, reply]() { done(reply); }, Qt::QueuedConnection);
    }

private:
    void read()
    {
        // A Cancel may have come between Continue and this task.
        if (finished_)
            return;
        CefRefPtr<CefResponse> response = CefResponse::Create();
        int64 length = -1;
        CefString redirect;
        handler_->GetResponseHeaders(response, length, redirect);
        CefSchemes::Reply reply;
        reply.status = response->GetStatus();
        reply.mimeType = toQt(response->GetMimeType()).toUtf8();
        reply.redirect = QUrl(toQt(redirect));
        if (reply.redirect.isEmpty()) {
            char buffer[16384];
            int bytesRead = 0;
            while (handler_->ReadResponse(buffer, sizeof buffer, bytesRead, this) && bytesRead > 0) {
                reply.data.append(buffer, bytesRead);
                // Tested after the append: exactly 67108864 bytes still pass, one more fails the
                // whole request, and the excess held is at most one chunk of 16384.
                if (reply.data.size() > kMaxResponseBytes) {
                    handler_->Cancel();
                    finish(CefSchemes::Reply());
                    return;
                }
                // Cleared so that a handler which returns true without setting it ends the loop,
                // rather than having the last chunk's length counted again.
                bytesRead = 0;
            }
        }
        // The error code alone decides: a status of 404 with no error set is still ok, and its
        // body reaches the page.
        reply.ok = response->GetError() == 0;
        finish(reply);
    }

    CefRefPtr<CefResourceHandler> handler_;
    std::function<void(const CefSchemes::Reply&)> done_;
    std::atomic<bool> finished_{false};
    IMPLEMENT_REFCOUNTING(Exchange);
};

class SchemeBridge : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // The engine may drop the job before the answer comes; the pointer is then null and the
        // reply is discarded.
        QPointer<QWebEngineUrlRequestJob> guarded(job);
        const bool started = CefSchemes::fetch(job->requestUrl(), job->requestMethod(), [guarded](const CefSchemes::Reply& reply) {
            if (!guarded)
                return;
            if (!reply.ok) {
                guarded->fail(QWebEngineUrlRequestJob::RequestDenied);
            } else if (!reply.redirect.isEmpty()) {
                guarded->redirect(reply.redirect);
            } else {
                // The job is the buffer's parent, so the data lives as long as the job that reads
                // it.
                auto* buffer = new QBuffer(guarded);
                buffer->setData(reply.data);
                guarded->reply(reply.mimeType.isEmpty() ? QByteArray("text/html") : reply.mimeType, buffer);
            }
        });
        if (!started)
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
};

} // namespace

namespace CefSchemes {

void registerCustomSchemes(CefApp* app, bool withEngine)
{
    if (app) {
        Registrar registrar;
        // Called without the mutex held, since AddCustomScheme locks it for each name.
        app->OnRegisterCustomSchemes(&registrar);
    }
    if (!withEngine)
        return;
    QMutexLocker lock(&mutex());
    for (const auto& r : registered())
        registerWithEngine(r.first, r.second);
}

QStringList customSchemes()
{
    QMutexLocker lock(&mutex());
    QStringList names;
    for (const auto& r : registered())
        names << r.first;
    return names;
}

// Bridges leave every profile before they are deleted, so no profile keeps a dangling handler. The
// registered schemes stay, as the engine cannot forget them.
void reset()
{
    {
        QMutexLocker lock(&mutex());
        factories().clear();
    }
    for (QWebEngineUrlSchemeHandler* bridge : bridges()) {
        for (QWebEngineProfile* profile : CefRuntime::profiles())
            profile->removeUrlSchemeHandler(bridge);
        delete bridge;
    }
    bridges().clear();
}

// The scheme's one bridge, installed in the profile.
void installBridge(QWebEngineProfile* profile, const QString& scheme)
{
    QWebEngineUrlSchemeHandler* bridge = bridges().value(scheme);
    if (!bridge) {
        bridge = new SchemeBridge;
        bridges().insert(scheme, bridge);
    }
    if (profile->urlSchemeHandler(scheme.toUtf8()) != bridge)
        profile->installUrlSchemeHandler(scheme.toUtf8(), bridge);
}

void attachEngine(QWebEngineProfile* profile)
{
    for (const QString& scheme : customSchemes())
        installBridge(profile, scheme);
}

bool fetch(const QUrl& url, const QByteArray& method, std::function<void(const Reply&)> done)
{
    CefRefPtr<CefSchemeHandlerFactory> factory = factoryFor(url);
    if (!factory)
        return false;
    const QString scheme = url.scheme().toLower();
    const QString text = url.toString(QUrl::FullyEncoded);
    return CefThreads::post(TID_IO, [factory, scheme, text, method, done]() {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(text.toStdString());
        request->SetMethod(method.toStdString());
        CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, scheme.toStdString(), request);
        // A factory may decline the URL; the caller still hears a failed reply, on the GUI thread
        // as with any other.
        if (!handler) {
            QMetaObject::invokeMethod(qApp, [done]() { done(Reply()); }, Qt::QueuedConnection);
            return;
        }
        CefRefPtr<Exchange> exchange(new Exchange(handler, done));
        if (!handler->ProcessRequest(request, exchange.get()))
            exchange->Cancel();
    });
}

} // namespace CefSchemes

bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory)
{
    const QString scheme = toQt(scheme_name).toLower();
    // Only schemes registered earlier are served, so a factory for a built-in one such as "http"
    // is refused.
    if (!factory || !isCustom(scheme))
        return false;
    {
        QMutexLocker lock(&mutex());
        factories().append({scheme, toQt(domain_name), factory});
    }
    // Runs at once on the GUI thread and is queued from any other, which keeps the bridges to one
    // thread. It covers the profiles that exist by then; attachEngine serves a new one.
    QMetaObject::invokeMethod(qApp, [scheme]() {
        for (QWebEngineProfile* profile : CefRuntime::profiles())
            CefSchemes::installBridge(profile, scheme);
    }, Qt::AutoConnection);
    return true;
}

// The bridges stay installed: later requests find no factory and fail as not found, while those
// under way keep their own references.
bool CefClearSchemeHandlerFactories()
{
    QMutexLocker lock(&mutex());
    factories().clear();
    return true;
}
