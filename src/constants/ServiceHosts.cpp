/*
 * Keeps the process-wide set of registered origins and answers whether a URL belongs to it.
 * Adding, removing and looking up all go through originKey, which reduces a host or URL to one
 * text, so differing spellings of an origin meet in the same entry. One mutex guards the set, and
 * keys are worked out before it is taken.
 */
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

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

} // namespace

QString CServiceHosts::originKey(const QUrl& url)
{
    if (!url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    const QString host = normalisedHost(url.host());
    if (scheme.isEmpty() || host.isEmpty())
        return QString();
    const int port = url.port(defaultPort(scheme));
    if (port < 0)
        return QString();
    return scheme + QLatin1String("://") + host + QLatin1Char(':') + QString::number(port);
}

QString CServiceHosts::originKey(const QString& hostOrUrl)
{
    const QString text = hostOrUrl.trimmed();
    if (text.isEmpty())
        return QString();
    if (text.contains(QLatin1String("://")))
        return originKey(QUrl(text));
    return originKey(QUrl(QLatin1String("https://") + text));
}

bool CServiceHosts::isServiceHost(const QUrl& url)
{
    // addHost also accepts http URLs, so a match in the set alone would not prove https.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString key = originKey(url);
    if (key.isEmpty())
        return false;
    QMutexLocker locker(&hostsMutex());
    return hostSet().contains(key);
}

void CServiceHosts::addHost(const QString& host)
{
    const QString key = originKey(host);
    if (key.isEmpty())
        return;
    QMutexLocker locker(&hostsMutex());
    hostSet().insert(key);
}

void CServiceHosts::removeHost(const QString& host)
{
    const QString key = originKey(host);
    QMutexLocker locker(&hostsMutex());
    // An empty key removes nothing, because addHost does not store one.
    hostSet().remove(key);
}

QStringList CServiceHosts::hosts()
{
    QMutexLocker locker(&hostsMutex());
    QStringList list = hostSet().values();
    list.sort();
    return list;
}
