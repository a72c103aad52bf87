#include "constants/ServiceHosts.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUrl>

namespace {

// Filled at start-up but read from any thread that builds a request.
QMutex& hostsMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& hostSet()
{
    static QSet<QString> set;
    return set;
}

QString normalisedHost(const QString& host)
{
    QString h = host.trimmed().toLower();
    // A fully qualified name may end in a dot; QUrl keeps it, so compare without it.
    while (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    return h;
}

} // namespace

bool CServiceHosts::isServiceHost(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = normalisedHost(url.host());
    if (host.isEmpty())
        return false;
    QMutexLocker locker(&hostsMutex());
    return hostSet().contains(host);
}

void CServiceHosts::addHost(const QString& host)
{
    const QString h = normalisedHost(host);
    if (h.isEmpty())
        return;
    QMutexLocker locker(&hostsMutex());
    hostSet().insert(h);
}

void CServiceHosts::removeHost(const QString& host)
{
    QMutexLocker locker(&hostsMutex());
    hostSet().remove(normalisedHost(host));
}

QStringList CServiceHosts::hosts()
{
    QMutexLocker locker(&hostsMutex());
    QStringList list = hostSet().values();
    list.sort();
    return list;
}
