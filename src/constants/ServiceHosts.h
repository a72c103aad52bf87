#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The host names of the service's own servers. Login cookies and tickets are sent only to
// these hosts and only over https; the endpoint table registers its hosts here at start.
class CServiceHosts
{
public:
    // True only for an https URL whose host is registered (host names compare without case).
    static bool isServiceHost(const QUrl& url);

    static void addHost(const QString& host);
    static void removeHost(const QString& host);
    static QStringList hosts();

private:
    CServiceHosts() = delete;
};
