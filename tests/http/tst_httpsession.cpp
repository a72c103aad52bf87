/*
 * Drives CHttpSession over real sockets against loopback servers and compares what the session's
 * owner receives with what the servers recorded. Each test wraps a session in a Call, sends it to
 * one of the servers, waits for a signal, then reads the reply, the passport's login values and
 * the servers' request logs. The run list and the waiting list are counted for the whole process,
 * so a Call that outlives its test would disturb the next one. Setup installs process-wide state
 * first (global data, URL overrides, default TLS configuration), and the final cleanup takes it
 * back.
 */
#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/CHttpSession.h"

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Name of a reply header, not of a cookie or a body field. With the value "true" the session
// reports an expired login; with "True" the reply is handed out like any other.
const QByteArray LOGIN_FLAG = "impassport.login.flag";

// One call through its own session; the reply is kept for the checks.
struct Call
{
    // Declared first and therefore destroyed last, so the destructor body and both spies still
    // have a live session behind them.
    std::unique_ptr<CHttpSession> session{new CHttpSession};
    std::unique_ptr<QSignalSpy> finished{new QSignalSpy(session.get(), &CHttpSession::finished)};
    std::unique_ptr<QSignalSpy> overdue{new QSignalSpy(session.get(), &CHttpSession::signal_UserOverdue)};

    // The receiver of finished() owns the reply, so the replies recorded by the spy are freed
    // here. A Call destroyed while it still runs or waits has an empty spy and frees nothing; its
    // session then gives up the slot or the place in the queue.
    ~Call()
    {
        for (const QList<QVariant>& args : qAsConst(*finished))
            delete args.first().value<QNetworkReply*>();
    }
    // Null until finished() has arrived, so tests wait for the signal before they use the pointer.
    QNetworkReply* reply() const
    {
        return finished->isEmpty() ? nullptr : finished->first().first().value<QNetworkReply*>();
    }
    // Gives -1 when no reply has come, and 0 when a reply carries no HTTP status, because an
    // invalid QVariant converts to 0. The refused connection row relies on that 0.
    int status() const
    {
        return reply() ? reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : -1;
    }
    // Counts both ways a call can end. A value of 1 means exactly one signal came: either a reply
    // or an expired login, not both and not one of them twice.
    int ends() const { return finished->count() + overdue->count(); }
};

// Gives for example "POST /next a=1", or "GET /next" when the body is empty. The expected lists in
// redirects_data() are written in this form, so a change here must be made there too.
QString describe(const LoopbackRequest& r)
{
    QString text = QString::fromLatin1(r.method + ' ' + r.path);
    if (!r.body.isEmpty())
        text += QLatin1Char(' ') + QString::fromUtf8(r.body);
    return text;
}

QStringList describeAll(const QList<LoopbackRequest>& requests)
{
    QStringList list;
    for (const LoopbackRequest& r : requests)
        list << describe(r);
    return list;
}

} // namespace

// The transport against a service double: the service's own https host on 127.0.0.1, a
// plain http server on the same host and an https server under another name ("localhost").
class TestHttpSession : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Holds the allurl.ini that points the service's host names at m_service.
    QTemporaryDir m_urlFolder;
    CGlobalData m_context;
    CPassportLoginServer m_passport;
    LoopbackServer m_service{LoopbackServer::Https};
    LoopbackServer m_plain{LoopbackServer::Http};
    // Serves two cases with one request log: as "localhost" it is a host of another name, and
    // under its default address it is the service's host on another port.
    LoopbackServer m_foreign{LoopbackServer::Https};
    // The default TLS configuration as it was before the test CAs were added. It is put back at
    // the end, and it also plays the client that does not know the CA in tlsPeersVerified().
    QSslConfiguration m_systemTls;

    QUrl serviceUrl(const QString& path) const { return m_service.url(path); }
    QUrl plainUrl(const QString& path) const { return m_plain.url(path); }
    QUrl foreignUrl(const QString& path) const { return m_foreign.url(path, QStringLiteral("localhost")); }
    // The service's own host name and scheme, another port.
    QUrl otherPortUrl(const QString& path) const { return m_foreign.url(path); }

    // A word other than the three tested here, such as "service" in the data tables, gives the
    // service's own address.
    QUrl urlFor(const QString& where, const QString& path) const
    {
        if (where == QLatin1String("plain"))
            return plainUrl(path);
        if (where == QLatin1String("foreign"))
            return foreignUrl(path);
        if (where == QLatin1String("otherport"))
            return otherPortUrl(path);
        return serviceUrl(path);
    }

    static QNetworkRequest form(const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        return request;
    }

    // Fills every running slot with calls that the service holds.
    std::vector<std::unique_ptr<Call>> fillRunningSlots(int count)
    {
        // The caller must keep the returned vector, since destroying a Call frees its slot. With
        // room for 20, a count of 19 leaves one slot free, while 25 gives 20 running calls and 5
        // waiting ones.
        std::vector<std::unique_ptr<Call>> calls;
        for (int i = 0; i < count; ++i) {
            calls.emplace_back(new Call);
            calls.back()->session->setQueueEnabled(true);
            calls.back()->session->post(form(serviceUrl(QStringLiteral("/held"))), QStringLiteral("n=%1").arg(i));
        }
        return calls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_urlFolder.isValid());
        // QSignalSpy stores signal arguments as QVariant, so the reply pointer type has to be
        // known to the meta-type system before the first spy records one.
        qRegisterMetaType<QNetworkReply*>();
        // No Call is handed the passport directly. It is installed process-wide here, before the
        // first session is created.
        m_context.setPassportLoginServer(&m_passport);
        CommonFun::setGlobalData(&m_context);

        // Lets a test choose the cookie a server sets: a query of set=imAuthId%3Dauth-2 comes back
        // as the header "Set-Cookie: imAuthId=auth-2". Without the parameter the answer is just an
        // empty JSON object.
        const auto echoCookie = [](const LoopbackRequest& request, LoopbackReply& reply) {
            if (request.params.contains(QStringLiteral("set")))
                reply.headers = {{"Set-Cookie", request.params.value(QStringLiteral("set")).toUtf8()}};
            reply.body = "{}";
        };
        // The servers start before the routes are filled in, because the redirect targets and the
        // ini file below contain their ports.
        for (LoopbackServer* server : {&m_service, &m_plain, &m_foreign}) {
            server->setFallback(echoCookie);
            QVERIFY(server->start());
        }
        // Both methods are needed for the loop: a 302 after a POST goes on as a GET, so /loop/a is
        // entered by POST and /loop/b by GET.
        for (const QByteArray method : {"GET", "POST"}) {
            m_service.route(method, QStringLiteral("/held"), LoopbackServer::held());
            m_service.route(method, QStringLiteral("/loop/a"), LoopbackServer::redirect(302, "/loop/b"));
            m_service.route(method, QStringLiteral("/loop/b"), LoopbackServer::redirect(302, "/loop/a"));
        }
        // Status and body look like a normal success, so only the header can tell the session that
        // the login has expired.
        m_service.route("POST", QStringLiteral("/expired"),
                        LoopbackServer::answer(200, "{\"code\":0}", {{LOGIN_FLAG, "true"}}));
        m_service.route("POST", QStringLiteral("/flag-other-case"),
                        LoopbackServer::answer(200, "{\"code\":0}", {{LOGIN_FLAG, "True"}}));
        m_service.route("POST", QStringLiteral("/413"), LoopbackServer::answer(413, "too large", {}, "text/plain"));
        m_service.route("POST", QStringLiteral("/490"), LoopbackServer::answer(490, "{\"code\":490}"));
        m_service.route("POST", QStringLiteral("/999"),
                        LoopbackServer::answer(999, "<html>degraded</html>", {}, "text/html"));
        m_service.route("POST", QStringLiteral("/redir/foreign"),
                        LoopbackServer::redirect(302, foreignUrl(QStringLiteral("/x")).toEncoded()));
        m_service.route("POST", QStringLiteral("/redir/plain"),
                        LoopbackServer::redirect(302, plainUrl(QStringLiteral("/x")).toEncoded()));
        m_service.route("POST", QStringLiteral("/redir/otherport"),
                        LoopbackServer::redirect(302, otherPortUrl(QStringLiteral("/x")).toEncoded()));
        // An empty Location leaves nothing to follow, so the 302 itself must reach the owner.
        m_service.route("POST", QStringLiteral("/redir/none"), LoopbackServer::redirect(302, QByteArray()));
        // This target is relative and the one for 303 below is absolute, so both forms of Location
        // are followed.
        m_service.route("POST", QStringLiteral("/redir/302"), LoopbackServer::redirect(302, "/next"));
        m_service.route("POST", QStringLiteral("/redir/303"),
                        LoopbackServer::redirect(303, serviceUrl(QStringLiteral("/next")).toEncoded()));
        m_service.route("POST", QStringLiteral("/redir/301"), LoopbackServer::redirect(301, "/next"));
        // The login service's round trip: renew the cookie, send the caller back.
        m_service.route("POST", QStringLiteral("/center/own.do"), [](const LoopbackRequest& request, LoopbackReply& reply) {
            if (request.header("cookie").contains("imAuthId=renewed")) {
                reply.body = "{\"code\":0}";
                return;
            }
            reply.status = 302;
            reply.headers = {{"Set-Cookie", "imAuthId=renewed"}, {"Location", "/center/own.do?ticket=1"}};
        });

        // The service's identity and IM-centre hosts are the https server on 127.0.0.1.
        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const QByteArray host = "127.0.0.1:" + QByteArray::number(m_service.port());
        ini.write("[hosts]\npassport=" + host + "\nim-center=" + host + "\nsso=" + host + "\n");
        // Closed before the reload so that the buffered text is in the file when it is read.
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());
        // Checks that the override took effect. A failure in initTestCase() makes Qt Test skip the
        // test functions, so none of them runs against other hosts.
        QCOMPARE(QUrl(CUrlConfig::loginUrl()).port(), m_service.port());

        // Every client of this process trusts the test CA; verification stays on.
        m_systemTls = QSslConfiguration::defaultConfiguration();
        // Works on a copy, which keeps the system's CAs and adds those of the test servers, while
        // m_systemTls stays as it was.
        QSslConfiguration trusted = m_systemTls;
        trusted.setCaCertificates(trusted.caCertificates() << m_service.caCertificate()
                                                           << m_foreign.caCertificate());
        QSslConfiguration::setDefaultConfiguration(trusted);
    }

    // The default TLS configuration, the URL overrides and the global data pointer all outlive
    // this object. The pointer in particular must be cleared, because m_context is a member and
    // goes away with the test class.
    void cleanupTestCase()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
        CommonFun::setGlobalData(nullptr);
    }

    // Earlier cases may have renewed the login values, for example to "auth-2", and left requests
    // in the logs. Resetting both lets each case count requests from zero; the routes stay in
    // place.
    void init()
    {
        m_passport.setAuthId(QStringLiteral("auth-1"));
        m_passport.setTGC(QStringLiteral("tgc-1"));
        m_passport.setIdsR(QStringLiteral("rem-1"));
        for (LoopbackServer* server : {&m_service, &m_plain, &m_foreign})
            server->clearRequests();
    }

    // Runs after the test's local Calls are destroyed, also when the test failed. Requests still
    // held are answered so that they don't add to the next test's heldCount(), and both counts
    // must be back at 0 or a session has kept its place.
    void cleanup()
    {
        m_service.releaseHeld();
        QCOMPARE(CHttpSession::runningCount(), 0);
        QCOMPARE(CHttpSession::parkedCount(), 0);
    }

    // The login cookies that the pool's jar carries reach the service's https host only.
    void loginCookiesOnServiceHostsOnly_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("carriesCookies");
        QTest::newRow("service https host") << "service" << true;
        QTest::newRow("same host, plain http") << "plain" << false;
        QTest::newRow("https host of another name") << "foreign" << false;
        QTest::newRow("same host, another https port") << "otherport" << false;
    }

    void loginCookiesOnServiceHostsOnly()
    {
        QFETCH(QString, where);
        QFETCH(bool, carriesCookies);
        // Picks the log of the server that was really addressed; "foreign" and "otherport" are the
        // same server.
        LoopbackServer& server = where == QLatin1String("plain") ? m_plain
                                 : where == QLatin1String("foreign") || where == QLatin1String("otherport")
                                 ? m_foreign : m_service;
        Call call;
        call.session->post(form(urlFor(where, QStringLiteral("/ids/login"))), QStringLiteral("a=1"));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(call.reply()->error(), QNetworkReply::NoError);
        // Proves that the request arrived. Without this, a missing cookie could simply mean that
        // nothing was sent.
        QCOMPARE(server.requestCount(), 1);
        const QByteArray cookie = server.requests().first().header("cookie");
        // Comparing with the flag checks both directions: the service must get all three pairs,
        // the other addresses none of them.
        for (const QByteArray& pair : {QByteArray("imAuthId=auth-1"), QByteArray("IMTGC=tgc-1"),
                                       QByteArray("im_ids_r_me=rem-1")})
            QVERIFY2(cookie.contains(pair) == carriesCookies, cookie.constData());
    }

    // Cookies the replies bring change the held login values only from the login hosts.
    void cookiesCopiedBackFromLoginHostsOnly_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("setCookie");
        QTest::addColumn<QString>("authId");
        QTest::addColumn<QString>("ticket");
        QTest::newRow("login host renews auth id") << "service" << "imAuthId=auth-2" << "auth-2" << "tgc-1";
        QTest::newRow("login host renews ticket") << "service" << "IMTGC=tgc-2" << "auth-1" << "tgc-2";
        // A reply that sets the cookie to nothing must not wipe the login value: "auth-1" stays.
        QTest::newRow("empty value keeps the held one") << "service" << "imAuthId=" << "auth-1" << "tgc-1";
        QTest::newRow("plain http on the same host") << "plain" << "imAuthId=evil" << "auth-1" << "tgc-1";
        QTest::newRow("https host of another name") << "foreign" << "IMTGC=evil" << "auth-1" << "tgc-1";
    }

    void cookiesCopiedBackFromLoginHostsOnly()
    {
        QFETCH(QString, where);
        QFETCH(QString, setCookie);
        QFETCH(QString, authId);
        QFETCH(QString, ticket);
        QUrl url = urlFor(where, QStringLiteral("/ids/renew"));
        // The cookie text contains "=", so it is percent-encoded to remain one parameter value:
        // "IMTGC=tgc-2" travels as set=IMTGC%3Dtgc-2.
        url.setQuery(QStringLiteral("set=") + QString::fromLatin1(QUrl::toPercentEncoding(setCookie)));
        Call call;
        call.session->get(QNetworkRequest(url));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        // An unchanged login value counts only if the answer with the cookie really came.
        QCOMPARE(call.status(), 200);
        QCOMPARE(m_passport.getAuthId(), authId);
        QCOMPARE(m_passport.getTGC(), ticket);
    }

    // A plain-http answer from the service's own host name cannot plant a login cookie
    // that the jar would later hand to the https service.
    void plainHttpCannotPlantLoginCookie()
    {
        QUrl planting = plainUrl(QStringLiteral("/ids/renew"));
        // Decodes to "imAuthId=evil; Path=/ids/renew", the very path requested next. Cookies are
        // not kept apart by port, so a jar that accepted this one would match it to the https
        // service on the same host.
        planting.setQuery(QStringLiteral("set=imAuthId%3Devil%3B%20Path%3D%2Fids%2Frenew"));
        Call plant;
        plant.session->get(QNetworkRequest(planting));
        QVERIFY(plant.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(plant.status(), 200);

        Call call;
        call.session->get(QNetworkRequest(serviceUrl(QStringLiteral("/ids/renew"))));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        const QByteArray cookie = m_service.requests().last().header("cookie");
        // Both checks are needed, as a planted cookie with a path of its own could be sent beside
        // the real one instead of replacing it.
        QVERIFY2(!cookie.contains("evil"), cookie.constData());
        QVERIFY2(cookie.contains("imAuthId=auth-1"), cookie.constData());
        QCOMPARE(m_passport.getAuthId(), QStringLiteral("auth-1"));
    }

    // A time-out ends the call once, as an aborted reply; no late answer follows.
    void timeoutFiresOnceAndAborts()
    {
        Call call;
        call.session->setQueueEnabled(true);
        call.session->setTimeout(kHeldAnswerTimeoutMs);
        // The service holds this request until releaseHeld(), so nothing but the time-out can end
        // the call.
        call.session->post(form(serviceUrl(QStringLiteral("/held"))), QStringLiteral("a=1"));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(call.reply()->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(call.session->isTimedOut());
        QVERIFY(!call.session->isInRunList());
        // Now the service answers the request that was already given up. The wait is expected to
        // run out without a signal, and ends() also rules out a late login report.
        m_service.releaseHeld();
        QVERIFY(!call.finished->wait(TestWait::scaled(1000)));
        QCOMPARE(call.ends(), 1);
    }

    // Redirects are followed only to the service's own https hosts, a bounded number of
    // times; a 302/303 after a POST continues as a GET.
    void redirects_data()
    {
        // A refused redirect is not an error of its own: the owner gets the 302 reply, and the log
        // shows that no second request was made.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("serviceSaw");
        QTest::addColumn<int>("othersSaw");
        QTest::newRow("to another host: refused") << "/redir/foreign" << 302
                                                  << QStringList{"POST /redir/foreign a=1"} << 0;
        QTest::newRow("to plain http: refused") << "/redir/plain" << 302
                                                << QStringList{"POST /redir/plain a=1"} << 0;
        QTest::newRow("to another port of the same host: refused")
            << "/redir/otherport" << 302 << QStringList{"POST /redir/otherport a=1"} << 0;
        QTest::newRow("302 without Location") << "/redir/none" << 302 << QStringList{"POST /redir/none a=1"} << 0;
        QTest::newRow("302 after POST goes on as GET")
            << "/redir/302" << 200 << QStringList{"POST /redir/302 a=1", "GET /next"} << 0;
        QTest::newRow("303 after POST goes on as GET")
            << "/redir/303" << 200 << QStringList{"POST /redir/303 a=1", "GET /next"} << 0;
        QTest::newRow("301 keeps the POST and its body")
            << "/redir/301" << 200 << QStringList{"POST /redir/301 a=1", "POST /next a=1"} << 0;
        QTest::newRow("back to its own address: the call goes again")
            << "/center/own.do" << 200 << QStringList{"POST /center/own.do a=1", "POST /center/own.do a=1"} << 0;
        // Back at /loop/a the call itself goes again, as a POST.
        QStringList loop{"POST /loop/a a=1"};
        // The first request is followed by MAX_REDIRECTS more, alternating between the two paths.
        // With a limit of 3 the list would be POST a, GET b, POST a, GET b, and the last 302 goes
        // to the owner.
        for (int i = 0; i < CHttpSession::MAX_REDIRECTS; ++i)
            loop << (i % 2 == 0 ? "GET /loop/b" : "POST /loop/a a=1");
        QTest::newRow("endless loop: bounded") << "/loop/a" << 302 << loop << 0;
    }

    void redirects()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QStringList, serviceSaw);
        QFETCH(int, othersSaw);
        Call call;
        call.session->post(form(serviceUrl(path)), QStringLiteral("a=1"));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(call.status(), status);
        QCOMPARE(call.ends(), 1);
        // Compares the whole list, so order, method, body and number of requests all have to
        // match.
        QCOMPARE(describeAll(m_service.requests()), serviceSaw);
        QCOMPARE(m_plain.requestCount() + m_foreign.requestCount(), othersSaw);
    }

    // Replies the transport does not interpret reach the owner once, as they came.
    void repliesHandedOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("413") << "/413" << 413 << QByteArray("too large");
        QTest::newRow("490") << "/490" << 490 << QByteArray("{\"code\":490}");
        QTest::newRow("999, not JSON") << "/999" << 999 << QByteArray("<html>degraded</html>");
        QTest::newRow("login flag in another case") << "/flag-other-case" << 200 << QByteArray("{\"code\":0}");
        // The empty path selects the refused port. There is no HTTP answer, hence status 0 and an
        // empty body.
        QTest::newRow("refused connection") << QString() << 0 << QByteArray();
    }

    void repliesHandedOut()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackRefusedPort refused;
        QVERIFY(refused.isValid());
        Call call;
        call.session->setQueueEnabled(true);
        const QUrl url = path.isEmpty() ? refused.url(QStringLiteral("/x"), QStringLiteral("https")) : serviceUrl(path);
        call.session->post(form(url), QStringLiteral("a=1"));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(call.ends(), 1);
        QCOMPARE(call.status(), status);
        // Data read from a reply is gone from it, so the full body here also shows that the
        // transport left it for the owner.
        QCOMPARE(call.reply()->readAll(), body);
        if (path.isEmpty())
            QCOMPARE(call.reply()->error(), QNetworkReply::ConnectionRefusedError);
        // The slot must be free after error statuses and after a connection that never came about.
        QVERIFY(!call.session->isInRunList());
    }

    // Peers are verified even when a caller asks for less.
    void tlsPeersVerified_data()
    {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("askNoVerify");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("trusted CA") << true << false << true;
        QTest::newRow("unknown CA") << false << false << false;
        QTest::newRow("unknown CA, caller asks for no verification") << false << true << false;
    }

    void tlsPeersVerified()
    {
        QFETCH(bool, trustCa);
        QFETCH(bool, askNoVerify);
        QFETCH(bool, succeeds);
        // A server of its own: no connection kept alive from another case can answer.
        LoopbackServer server(LoopbackServer::Https);
        server.setFallback(LoopbackServer::answer(200, "{}"));
        QVERIFY(server.start());
        QNetworkRequest request = form(server.url(QStringLiteral("/tls")));
        // Set on the request itself, so that the default configuration, which initTestCase()
        // widened with test CAs, does not decide the outcome.
        QSslConfiguration tls = trustCa ? server.clientSslConfiguration() : m_systemTls;
        if (askNoVerify)
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
        Call call;
        call.session->post(request, QStringLiteral("a=1"));
        QVERIFY(call.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(call.reply()->error() == QNetworkReply::NoError, succeeds);
        // A failed handshake ends the connection before any HTTP is sent, so the server must have
        // seen no request at all.
        QCOMPARE(server.requestCount(), succeeds ? 1 : 0);
    }

    // An expired login is reported once, nothing else follows, and the slot goes to the
    // call that waited for it.
    void expiredLoginReportedAndFreesSlot()
    {
        QSignalSpy passportOverdue(&m_passport, &CPassportLoginServer::signal_UserOverdue);
        // 19 held calls and the expired one fill the 20 slots, so the next call has to wait until
        // the expired one gives up its place.
        auto holders = fillRunningSlots(19);
        Call expired;
        expired.session->setQueueEnabled(true);
        expired.session->post(form(serviceUrl(QStringLiteral("/expired"))), QStringLiteral("a=1"));
        Call waiting;
        waiting.session->setQueueEnabled(true);
        waiting.session->post(form(serviceUrl(QStringLiteral("/ok"))), QStringLiteral("b=2"));
        QVERIFY(waiting.session->isInCacheList());

        QVERIFY(expired.overdue->wait(TestWait::scaled(20000)));
        QVERIFY(!expired.session->isInRunList());
        // The passport object announces the expiry as well, and just once, for listeners that
        // don't know the session.
        QCOMPARE(passportOverdue.count(), 1);
        QVERIFY(waiting.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(waiting.status(), 200);
        // Checked only after the waiting call has completed, which gives a stray finished() from
        // the expired call time to show up.
        QCOMPARE(expired.finished->count(), 0);
        QCOMPARE(expired.ends(), 1);
        m_service.releaseHeld();
        for (auto& call : holders)
            QTRY_COMPARE_WITH_TIMEOUT(call->ends(), 1, TestWait::scaled(20000));
    }

    // 25 calls with room for 20: five wait, nothing is sent twice, and all of them end.
    void twentyFiveCallsWithTwentySlotsAllFinish()
    {
        auto calls = fillRunningSlots(25);
        // Slots are assigned inside post(), so the counts are right before the event loop runs.
        // The requests themselves reach the server later, which is why heldCount() is polled.
        QCOMPARE(CHttpSession::runningCount(), 20);
        QCOMPARE(CHttpSession::parkedCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 20, TestWait::scaled(20000));
        QCOMPARE(m_service.requestCount(), 20);

        // A call sent again keeps its one place, running or waiting.
        calls.front()->session->post(form(serviceUrl(QStringLiteral("/held"))), QStringLiteral("n=0"));
        // This call is still waiting, so posting it again sends nothing. The first one is running
        // and its request does go out again, which makes 20 + 1 = 21 held requests.
        calls.back()->session->post(form(serviceUrl(QStringLiteral("/held"))), QStringLiteral("n=24"));
        QCOMPARE(CHttpSession::runningCount(), 20);
        QCOMPARE(CHttpSession::parkedCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 21, TestWait::scaled(20000));

        m_service.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(CHttpSession::parkedCount(), 0, TestWait::scaled(20000));
        // All five resumed requests must have arrived before the second release. One that came
        // after it would stay held and its call would not end.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 5, TestWait::scaled(20000));
        m_service.releaseHeld();
        for (auto& call : calls)
            QTRY_COMPARE_WITH_TIMEOUT(call->ends(), 1, TestWait::scaled(20000));
        // 20 first requests, 1 repeated by the running call and 5 from the queue make 26. The
        // waiting call that was posted twice is sent once.
        QCOMPARE(m_service.requestCount(), 26);
        QCOMPARE(CHttpSession::runningCount(), 0);
    }

    // A waiting video transfer starts when any slot frees, not only a video one.
    void parkedVideoResumesWhenAnySlotFrees()
    {
        auto holders = fillRunningSlots(20);
        Call video;
        video.session->setQueueEnabled(true);
        video.session->setResourceType(CHttpSession::VIDEO_RESOURCE_TYPE);
        video.session->post(form(serviceUrl(QStringLiteral("/video"))), QStringLiteral("v=1"));
        QVERIFY(video.session->isInCacheList());
        // Destroys a running call that is not a video one. The next line checks without returning
        // to the event loop, so the waiting call has to be started during that destruction.
        holders.front().reset();
        QVERIFY(video.session->isInRunList());
        QVERIFY(video.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(video.status(), 200);
    }

    // A session destroyed while its call runs frees the slot and the waiting call starts;
    // one destroyed while it waits leaves the queue.
    void destroyedCallFreesSlot()
    {
        auto holders = fillRunningSlots(20);
        Call waiting;
        waiting.session->setQueueEnabled(true);
        waiting.session->post(form(serviceUrl(QStringLiteral("/ok"))), QStringLiteral("w=1"));
        auto gone = std::make_unique<Call>();
        gone->session->setQueueEnabled(true);
        gone->session->post(form(serviceUrl(QStringLiteral("/ok"))), QStringLiteral("w=2"));
        QCOMPARE(CHttpSession::parkedCount(), 2);
        // Destroying a waiting call only shortens the queue; the other waiting call keeps its
        // place.
        gone.reset();
        QCOMPARE(CHttpSession::parkedCount(), 1);

        holders.front().reset();
        // Still 20, because the waiting call took the freed slot within the same destruction.
        QCOMPARE(CHttpSession::runningCount(), 20);
        QVERIFY(waiting.session->isInRunList());
        QVERIFY(waiting.finished->wait(TestWait::scaled(20000)));
        QCOMPARE(waiting.status(), 200);
        // The request of the destroyed waiting call must never have gone out. By now the other
        // call has finished, so a wrongly started one would have had its chance.
        QVERIFY(!describeAll(m_service.requests()).contains(QStringLiteral("POST /ok w=2")));
    }
};

// Runs with a QCoreApplication, which provides the event loop that sockets and spies need without
// a display. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestHttpSession)
#include "tst_httpsession.moc"
