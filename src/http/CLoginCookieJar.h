#pragma once

#include <QNetworkCookieJar>

// The cookie jar of the transport's pool. It keeps cookies like any jar, but takes the
// login cookies (auth id, login ticket, remember-me) only from the service's own https hosts
// and hands them only to those, whatever domain, path or port they were stored for.
class CLoginCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit CLoginCookieJar(QObject* parent = nullptr);

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;

    // "imAuthId" and the login-ticket and remember-me names of the current environment.
    static bool isLoginCookieName(const QByteArray& name);
};
