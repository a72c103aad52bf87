#include "http/CLoginCookieJar.h"

#include "common/CommonFun.h"
#include "constants/ServiceHosts.h"

#include <QNetworkCookie>

#include <algorithm>

CLoginCookieJar::CLoginCookieJar(QObject* parent) : QNetworkCookieJar(parent)
{
}

namespace {

QList<QNetworkCookie> withoutLoginCookies(QList<QNetworkCookie> cookies)
{
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                 [](const QNetworkCookie& c) {
                                     return CLoginCookieJar::isLoginCookieName(c.name());
                                 }),
                  cookies.end());
    return cookies;
}

} // namespace

// Cookies ignore ports and, unless marked secure, schemes: without these checks a login
// cookie stored for a service host would go to any other port of that host, and a plain
// http answer could plant one for the https service.
QList<QNetworkCookie> CLoginCookieJar::cookiesForUrl(const QUrl& url) const
{
    const QList<QNetworkCookie> cookies = QNetworkCookieJar::cookiesForUrl(url);
    return CServiceHosts::isServiceHost(url) ? cookies : withoutLoginCookies(cookies);
}

bool CLoginCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    if (CServiceHosts::isServiceHost(url))
        return QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
    return QNetworkCookieJar::setCookiesFromUrl(withoutLoginCookies(cookieList), url);
}

bool CLoginCookieJar::isLoginCookieName(const QByteArray& name)
{
    return name == "imAuthId" || name == CommonFun::getTgcCookieName().toLatin1()
           || name == CommonFun::getRememberCookieName().toLatin1();
}
