#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The origins (scheme, host and port) of the service's own servers. Login cookies and
// tickets are sent only to these and only over https; the endpoint table registers its
// hosts here at start.
class CServiceHosts
{
public:
    // True only for an https URL whose scheme, host and port are registered exactly
    // (host names compare without case; no port means the scheme's default).
    static bool isServiceHost(const QUrl& url);

    // host is "name", "name:port" (https assumed) or a URL; only its origin counts.
    static void addHost(const QString& host);
    static void removeHost(const QString& host);
    // The registered origins, "scheme://host:port", sorted.
    static QStringList hosts();

    // The origin key of a host or URL text as above; empty when it names no host.
    static QString originKey(const QString& hostOrUrl);
    static QString originKey(const QUrl& url);

private:
    CServiceHosts() = delete;
};
