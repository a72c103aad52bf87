#include "browser/CefLocalPages.h"

#include "browser/CefRuntime.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Serves the program's trusted local files under the runtime's scheme (GUI thread). The program
// itself asks without an initiator; of the pages, only its own may load them: a foreign page,
// or a local document the program does not trust, gets nothing.
class LocalFileHandler : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl initiator = job->initiator();
        if ((!initiator.isEmpty() && initiator.scheme() != QLatin1String(CefLocalPages::kScheme))
            || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QUrl file = CefLocalPages::fromEngine(job->requestUrl());
        if (!file.isLocalFile() || !CefRuntime::isPageTrusted(file)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QFileInfo info(file.toLocalFile());
        auto* device = new QFile(info.canonicalFilePath(), job);
        if (!info.isFile() || !device->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QString type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
        job->reply(type.toUtf8(), device);
    }
};

// For every page of the profile, on the engine's IO thread. A document whose origin is a file
// is one the program does not trust (its own local pages have the runtime's scheme): nothing it
// asks for leaves the machine, whenever it asks, also while its page is being torn down.
class FileOriginGuard : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.initiator().scheme() == QLatin1String("file") && !CefLocalPages::staysLocal(info.requestUrl()))
            info.block(true);
    }
};

LocalFileHandler*& handler()
{
    static LocalFileHandler* h = nullptr;
    return h;
}

FileOriginGuard*& guard()
{
    static FileOriginGuard* g = nullptr;
    return g;
}

} // namespace

namespace CefLocalPages {

void registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local: web pages can neither load nor open it, and its pages may show local pictures.
    // The engine treats it as local content: a page of the scheme reaches remote addresses
    // (and the render side's scheme) only where the page's settings let local content do so.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void attachEngine(QWebEngineProfile* profile)
{
    if (!handler()) {
        handler() = new LocalFileHandler;
        guard() = new FileOriginGuard;
    }
    if (profile->urlSchemeHandler(kScheme) != handler())
        profile->installUrlSchemeHandler(kScheme, handler());
    profile->setUrlRequestInterceptor(guard());
}

void detachEngine()
{
    delete handler();
    handler() = nullptr;
    delete guard();
    guard() = nullptr;
}

QUrl toEngine(const QUrl& url)
{
    if (!url.isLocalFile() || !CefRuntime::isPageTrusted(url))
        return url;
    QUrl engine(url);
    engine.setScheme(QLatin1String(kScheme));
    engine.setHost(QLatin1String(kHost));
    return engine;
}

QUrl fromEngine(const QUrl& url)
{
    if (!isEngineAddress(url))
        return url;
    QUrl file(url);
    file.setScheme(QStringLiteral("file"));
    file.setHost(QString());
    if (file.path().isEmpty())
        file.setPath(QStringLiteral("/"));
    return file;
}

bool isEngineAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost);
}

bool isUntrusted(const QUrl& url)
{
    return url.isLocalFile() && !CefRuntime::isPageTrusted(url);
}

bool staysLocal(const QUrl& url)
{
    static const QStringList local = {QStringLiteral("file"), QStringLiteral("about"), QStringLiteral("data"),
                                      QStringLiteral("blob"), QStringLiteral("filesystem"), QStringLiteral("qrc")};
    return local.contains(url.scheme().toLower());
}

} // namespace CefLocalPages
