/*
 * Checks which outgoing requests get the login cookie, using real HTTP and HTTPS calls to loopback
 * servers. Set-up gives the global context a login id and registers the origin of one HTTPS server
 * as the service's; a second HTTPS server and an HTTP server stand for everything else. Most tests
 * pass a request through the context and then look at the headers the server received or at the
 * returned request. Others cover the host registry, the setters of the login object, and the log,
 * which must not contain the login values. The servers, the context and the registry are shared by
 * the tests, so those that change them put them back.
 */
#include "LoopbackServer.h"

#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogThread.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/ServiceHosts.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The text is distinctive enough to be searched for in a whole Cookie header, so a leak under
// another cookie name is noticed too.
const QByteArray AUTH_ID = "auth-7f3e-secret";

// Waits for the reply to finish, within a bound, and hands it to the caller, who deletes it. After
// a timeout the reply comes back unfinished, so the caller must check more than its pointer.
QNetworkReply* fetch(QNetworkAccessManager& nam, const QNetworkRequest& request)
{
    QNetworkReply* reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // A reply that had finished before the spy was attached would not signal again, and the wait
    // would last its full bound.
    if (!reply->isFinished())
        done.wait(TestWait::scaled(20000));
    return reply;
}

} // namespace

// The login cookie reaches only the service's own https hosts, on calls that really go out.
class TestRequestCookies : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    CPassportLoginServer m_passport;
    LoopbackServer m_https{LoopbackServer::Https};
    LoopbackServer m_http{LoopbackServer::Http};
    LoopbackServer m_otherHttps{LoopbackServer::Https};

    // Sends the request through the context to the right server and returns what it saw.
    bool sendDecorated(QNetworkRequest request, LoopbackRequest* seen, QString* error)
    {
        const int port = request.url().port();
        LoopbackServer& server = port == m_https.port() ? m_https
                                 : port == m_otherHttps.port() ? m_otherHttps : m_http;
        // Emptied first, so that a count of one below means exactly this request arrived.
        server.clearRequests();
        const QNetworkRequest decorated = m_context.applyRequestCookies(request);
        // A new manager for each call starts with an empty cookie jar and no open connections, so
        // nothing from an earlier row can add to the headers. It is declared before the reply and
        // so outlives it.
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(fetch(nam, decorated));
        // Both parts are needed: a call without an error must also have reached the chosen server,
        // and only once.
        if (reply->error() != QNetworkReply::NoError || server.requestCount() != 1) {
            *error = reply->errorString();
            return false;
        }
        *seen = server.requests().first();
        return true;
    }

private slots:
    // The servers start before the host is registered, because the registered origin contains the
    // port m_https listens on. The context is published through CommonFun as well, for code that
    // looks it up there.
    void initTestCase()
    {
        m_passport.setAuthId(QString::fromLatin1(AUTH_ID));
        m_context.setPassportLoginServer(&m_passport);
        CommonFun::setGlobalData(&m_context);
        const auto answer = [](const LoopbackRequest&, LoopbackReply& reply) { reply.body = "{}"; };
        m_https.setFallback(answer);
        m_http.setFallback(answer);
        m_otherHttps.setFallback(answer);
        QVERIFY(m_https.start());
        QVERIFY(m_http.start());
        QVERIFY(m_otherHttps.start());
        // Only the one https origin is the service's; the other ports of the host are not.
        CServiceHosts::addHost(QStringLiteral("127.0.0.1:%1").arg(m_https.port()));
    }

    // Names the same origin as initTestCase() did, while the port can still be read, and withdraws
    // the published pointer before m_context goes away with the test object.
    void cleanupTestCase()
    {
        CServiceHosts::removeHost(QStringLiteral("127.0.0.1:%1").arg(m_https.port()));
        CommonFun::setGlobalData(nullptr);
        m_https.stop();
        m_http.stop();
        m_otherHttps.stop();
    }

    // %1 is the port of the registered https origin.
    void serviceHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        // Added to the port before it replaces %1: with the service on port 40000, a shift of 1
        // asks about 40001.
        QTest::addColumn<int>("portShift");
        QTest::newRow("https service origin") << "https://127.0.0.1:%1/a" << true << 0;
        QTest::newRow("https upper-case scheme") << "HTTPS://127.0.0.1:%1/a" << true << 0;
        // Without a port an https URL means 443, which is a different origin from the registered
        // one.
        QTest::newRow("same host, default port") << "https://127.0.0.1/a" << false << 0;
        QTest::newRow("same host, port 8443") << "https://127.0.0.1:8443/a" << false << 0;
        QTest::newRow("same host, next port") << "https://127.0.0.1:%1/a" << false << 1;
        QTest::newRow("http on the service port") << "http://127.0.0.1:%1/a" << false << 0;
        // localhost reaches the same machine, but hosts are compared by name and not by the
        // address they resolve to.
        QTest::newRow("https other host") << "https://localhost:%1/a" << false << 0;
        // The registered address is only the beginning of this host name, so comparing the start
        // of the text would wrongly match.
        QTest::newRow("host as a prefix") << "https://127.0.0.1.example.net:%1/a" << false << 0;
        // Everything before the @ is user name and password; the host of this URL is example.net.
        QTest::newRow("host in the user info") << "https://127.0.0.1:%1@example.net/a" << false << 0;
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/a" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }

    void serviceHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QFETCH(int, portShift);
        // arg() prints a warning when the text has no place marker, so URLs without %1 are used as
        // they are.
        const QString address = url.contains(QLatin1String("%1")) ? url.arg(m_https.port() + portShift)
                                                                  : url;
        QCOMPARE(CServiceHosts::isServiceHost(QUrl(address)), expected);
    }

    void addedHostsCompareWithoutCase_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("name") << "IM.Example.Test" << "https://im.example.test/x" << true;
        QTest::newRow("name, explicit default port")
            << "IM.Example.Test" << "https://im.example.test:443/x" << true;
        // A trailing dot only marks a name as fully qualified, so both spellings must give the
        // same origin.
        QTest::newRow("name, trailing dot") << "im.example.test." << "https://im.example.test/x" << true;
        QTest::newRow("name, other port") << "IM.Example.Test" << "https://im.example.test:444/x" << false;
        QTest::newRow("name with port") << "im.example.test:4443" << "https://im.example.test:4443/x" << true;
        QTest::newRow("name with port, default asked")
            << "im.example.test:4443" << "https://im.example.test/x" << false;
        // From a full URL the scheme, host and port count; the path plays no part in the
        // comparison.
        QTest::newRow("origin URL") << "https://im.example.test:4443/path" << "https://im.example.test:4443/x"
                                    << true;
        // Port 80 is the default for http, so host and port agree here and the scheme alone makes
        // the difference.
        QTest::newRow("http origin gives nothing to https")
            << "http://im.example.test" << "https://im.example.test:80/x" << false;
    }

    void addedHostsCompareWithoutCase()
    {
        QFETCH(QString, added);
        QFETCH(QString, url);
        QFETCH(bool, expected);
        // The host must be unknown beforehand, or a true result below would not prove that
        // addHost() caused it.
        QVERIFY(!CServiceHosts::isServiceHost(QUrl(url)));
        CServiceHosts::addHost(added);
        QCOMPARE(CServiceHosts::isServiceHost(QUrl(url)), expected);
        // The registry is searched by the normalised key, not by the spelling that was added.
        QVERIFY(CServiceHosts::hosts().contains(CServiceHosts::originKey(added)));
        CServiceHosts::removeHost(added);
        // Removal takes the spelling that was added and must undo it fully: later rows ask about
        // the same URL and begin by expecting it to be unknown.
        QVERIFY(!CServiceHosts::isServiceHost(QUrl(url)));
    }

    void cookieOnlyToServiceHttpsHosts_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("expectCookie");
        QTest::newRow("https service origin") << "https" << "127.0.0.1" << true;
        QTest::newRow("https, same host, other port") << "other https" << "127.0.0.1" << false;
        QTest::newRow("http service host") << "http" << "127.0.0.1" << false;
        QTest::newRow("https other host") << "https" << "localhost" << false;
        QTest::newRow("http other host") << "http" << "localhost" << false;
    }

    void cookieOnlyToServiceHttpsHosts()
    {
        QFETCH(QString, target);
        QFETCH(QString, host);
        QFETCH(bool, expectCookie);

        // The target "other https" is neither "http" nor "https", so it counts as TLS and selects
        // m_otherHttps.
        const bool https = target != QLatin1String("http");
        LoopbackServer& server = target == QLatin1String("https") ? m_https
                                 : https ? m_otherHttps : m_http;
        QNetworkRequest request(server.url(QStringLiteral("/api/probe"), host));
        if (https)
            request.setSslConfiguration(server.clientSslConfiguration());
        // A header with this spelling is dropped on every row, with or without the login cookie;
        // the custom header and the content type must pass through.
        request.setRawHeader("Authorization", "Basic dXNlcjpwdw==");
        request.setRawHeader("Cookie", "other=1");
        request.setRawHeader("X-Custom", "kept");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // Kept to show afterwards that decorating works on a copy and leaves the caller's request
        // alone.
        const QNetworkRequest original = request;

        LoopbackRequest seen;
        QString error;
        QVERIFY2(sendDecorated(request, &seen, &error), qPrintable(error));

        QCOMPARE(seen.path, QByteArray("/api/probe"));
        QVERIFY(!seen.hasHeader("authorization"));
        QCOMPARE(seen.header("x-custom"), QByteArray("kept"));
        QCOMPARE(seen.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        const QByteArray cookie = seen.header("cookie");
        QCOMPARE(cookie.contains("imAuthId"), expectCookie);
        // Looks for the id itself, so that it cannot reach a foreign origin under a different
        // cookie name either.
        QVERIFY(!cookie.contains(AUTH_ID) || expectCookie);
        // Comparing the whole header shows that the login cookie stands alone on the service
        // origin, and that elsewhere the caller's own cookie arrives unchanged.
        if (expectCookie)
            QCOMPARE(cookie, "imAuthId=" + AUTH_ID);   // the caller's own cookie is replaced
        else
            QCOMPARE(cookie, QByteArray("other=1"));

        // The given request stays as it was.
        QCOMPARE(request.rawHeader("Authorization"), original.rawHeader("Authorization"));
        QCOMPARE(request.rawHeader("Cookie"), QByteArray("other=1"));
    }

    // Only the spelling "Authorization" is dropped. Written in lower case, the header reaches even
    // the service origin, next to the login cookie.
    void lowerCaseAuthorizationIsKept()
    {
        QNetworkRequest request(m_https.url(QStringLiteral("/api/probe")));
        request.setSslConfiguration(m_https.clientSslConfiguration());
        request.setRawHeader("authorization", "Bearer lower");

        LoopbackRequest seen;
        QString error;
        QVERIFY2(sendDecorated(request, &seen, &error), qPrintable(error));
        QCOMPARE(seen.header("authorization"), QByteArray("Bearer lower"));
        QCOMPARE(seen.header("cookie"), "imAuthId=" + AUTH_ID);
    }

    // Looks at the decorated request without sending it: the query string and the TLS settings
    // must survive.
    void tlsConfigurationAndUrlAreKept()
    {
        const QUrl url = m_https.url(QStringLiteral("/api/probe?x=1"));
        QNetworkRequest request(url);
        const QSslConfiguration tls = m_https.clientSslConfiguration();
        request.setSslConfiguration(tls);
        const QNetworkRequest decorated = m_context.applyRequestCookies(request);
        QCOMPARE(decorated.url(), url);
        QCOMPARE(decorated.sslConfiguration().caCertificates(), tls.caCertificates());
        // Two empty certificate lists would also compare equal, so the server's own CA is looked
        // for by name.
        QVERIFY(decorated.sslConfiguration().caCertificates().contains(m_https.caCertificate()));
    }

    // The origin is still registered from initTestCase(), so a fresh context with an empty login
    // object already adds the cookie, with its name and an empty value. Nothing is sent.
    void emptyAuthIdStillGivesTheCookie()
    {
        CPassportLoginServer empty;
        CGlobalData context;
        context.setPassportLoginServer(&empty);
        QNetworkRequest request(m_https.url(QStringLiteral("/x")));
        const QList<QNetworkCookie> cookies =
            context.applyRequestCookies(request).header(QNetworkRequest::CookieHeader)
                .value<QList<QNetworkCookie>>();
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().name(), QByteArray("imAuthId"));
        QVERIFY(cookies.first().value().isEmpty());
    }

    void passportSettersKeepValuesOnEmpty()
    {
        CPassportLoginServer passport;
        QVERIFY(passport.getAuthId().isEmpty());
        passport.setAuthId(QStringLiteral("a1"));
        passport.setTGC(QStringLiteral("t1"));
        passport.setIdsR(QStringLiteral("r1"));
        // An empty string is ignored instead of clearing the value, while a non-empty one replaces
        // it, as "a2" does below.
        passport.setAuthId(QString());
        passport.setTGC(QString());
        passport.setIdsR(QString());
        QCOMPARE(passport.getAuthId(), QStringLiteral("a1"));
        QCOMPARE(passport.getTGC(), QStringLiteral("t1"));
        QCOMPARE(passport.getIdsR(), QStringLiteral("r1"));
        passport.setAuthId(QStringLiteral("a2"));
        QCOMPARE(passport.getAuthId(), QStringLiteral("a2"));
    }

    // Kept last: it wires the process's log front end to a file of its own.
    void passportCallsLogNoSecretsAndChangeNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("test.log"));
        CLogFile logFile(path);
        QVERIFY(logFile.open());
        CLogThread logThread;
        // m_context is the context published in initTestCase(), so the log objects are hung on it
        // and not on a new one.
        m_context.setLogFile(&logFile);
        m_context.setLogThread(&logThread);
        logThread.setLogFile(&logFile);
        logThread.start();
        {
            // Every way out drains and ends the log thread first: it writes to logFile.
            const auto stopLog = qScopeGuard([&] {
                // The guard is declared first in the block and therefore runs last, after the
                // login object and the spies are gone. wait() returns once the thread has ended,
                // and only then are the pointers withdrawn.
                logThread.stop();
                logThread.wait();
                m_context.setLogThread(nullptr);
                m_context.setLogFile(nullptr);
            });
            CPassportLoginServer passport;
            passport.setAuthId(QStringLiteral("AUTHSECRET1"));
            passport.setTGC(QStringLiteral("TGCSECRET2"));
            QSignalSpy overdue(&passport, &CPassportLoginServer::signal_UserOverdue);
            QSignalSpy remembered(&passport, &CPassportLoginServer::signal_RemCookieChanged);
            // Both calls are expected to log a line and return: the values stay, no IdsR appears
            // and neither signal is sent.
            passport.ManualRefreshAuthID();
            passport.UserOverdue();
            QCOMPARE(passport.getAuthId(), QStringLiteral("AUTHSECRET1"));
            QCOMPARE(passport.getTGC(), QStringLiteral("TGCSECRET2"));
            QVERIFY(passport.getIdsR().isEmpty());
            QCOMPARE(overdue.count(), 0);
            QCOMPARE(remembered.count(), 0);
        }
        logFile.close();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray log = file.readAll();
        // The expected lines are checked first, since an empty log would pass the checks for the
        // absent values below.
        QVERIFY2(log.contains("ManualRefreshAuthID"), log.constData());
        QVERIFY(log.contains("CPassportLoginServer::ManualRefreshAuthID return direct."));
        QVERIFY(log.contains("CPassportLoginServer::UserOverdue return direct."));
        QVERIFY(log.contains("PassportLoginServer:"));
        QVERIFY(!log.contains("AUTHSECRET1"));
        QVERIFY(!log.contains("TGCSECRET2"));
    }
};

QTEST_GUILESS_MAIN(TestRequestCookies)
#include "tst_requestcookies.moc"
