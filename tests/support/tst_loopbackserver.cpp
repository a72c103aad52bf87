/*
 * Checks the test fixtures from the client's side by sending real Qt network requests to them and
 * comparing the reply with what the server recorded. Each server test builds its own server,
 * registers a route or fallback, calls start() and only then asks for a URL. Tests that need a
 * finished reply go through fetch(), while the held and running-handler tests call get() directly
 * because their reply has to stay open. The _data slots supply the rows for the test of the same
 * name.
 */
#include "LoopbackServer.h"
#include "TempHome.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <atomic>

// The fixtures other tests stand on: the server answers, records, and its https side is
// trusted only through the CA it hands out.
class TestLoopbackServer : public QObject
{
    Q_OBJECT

    static QNetworkReply* fetch(QNetworkAccessManager& nam, QNetworkRequest request,
                                const QByteArray& body = QByteArray())
    {
        // A null body selects GET; an empty but non-null one, such as QByteArray(""), would still
        // be posted.
        QNetworkReply* reply = body.isNull() ? nam.get(request) : nam.post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The wait runs the event loop that moves the request along. It is skipped for a finished
        // reply, whose signal would not come again. After 20 s the reply is returned unfinished,
        // and the caller's checks have to catch that.
        if (!reply->isFinished())
            done.wait(20000);
        // The callers own the reply and hold it in a scoped pointer declared after the manager, so
        // it is deleted first.
        return reply;
    }

private slots:
    void tempHomeRedirectsUserFolders()
    {
        const QByteArray oldHome = qgetenv("HOME");
        {
            // The inner block ends this object's life, so that the restored HOME can be checked
            // after it.
            TempHome home;
            QVERIFY(home.isValid());
            QCOMPARE(QString::fromLocal8Bit(qgetenv("HOME")), home.path());
            // On Linux these folders can also come from XDG settings, so a changed HOME alone
            // would not prove that they moved.
            QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        .startsWith(home.path()));
            QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                        .startsWith(home.path()));
        }
        QCOMPARE(qgetenv("HOME"), oldHome);
    }

    void httpRouteAnswersAndRecords()
    {
        LoopbackServer server;
        server.route("POST", QStringLiteral("/api/echo"), [](const LoopbackRequest& req, LoopbackReply& rep) {
            // The name comes from the parsed form body: name=abc gives {"code":"0","name":"abc"}.
            rep.body = "{\"code\":\"0\",\"name\":\"" + req.params.value(QStringLiteral("name")).toUtf8() + "\"}";
        });
        QVERIFY(server.start());
        QNetworkAccessManager nam;
        QNetworkRequest request(server.url(QStringLiteral("/api/echo")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        request.setRawHeader("X-Probe", "1");
        QScopedPointer<QNetworkReply> reply(fetch(nam, request, "name=abc"));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("{\"code\":\"0\",\"name\":\"abc\"}"));
        // Counted before the second request below, which would otherwise be a candidate for the
        // total.
        QCOMPARE(server.requestCount(), 1);
        const LoopbackRequest seen = server.requests().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        // Sent as X-Probe and looked up in lower case, since header names ignore case.
        QCOMPARE(seen.header("x-probe"), QByteArray("1"));

        // No route matches this path and no fallback is set, so the server answers 404 by itself.
        QScopedPointer<QNetworkReply> missing(fetch(nam, QNetworkRequest(server.url(QStringLiteral("/nope")))));
        QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    void https_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("ip, trusted") << QStringLiteral("127.0.0.1") << true << true;
        QTest::newRow("localhost, trusted") << QStringLiteral("localhost") << true << true;
        // Same host as the first row, so the missing CA is the only difference that can make it
        // fail.
        QTest::newRow("ip, not trusted") << QStringLiteral("127.0.0.1") << false << false;
    }

    void https()
    {
        QFETCH(QString, host);
        QFETCH(bool, trustCa);
        QFETCH(bool, succeeds);
        LoopbackServer server(LoopbackServer::Https);
        server.route("GET", QStringLiteral("/ping"), [](const LoopbackRequest&, LoopbackReply& rep) {
            rep.body = "pong";
        });
        QVERIFY(server.start());
        QNetworkAccessManager nam;
        // The host goes into the URL because the client checks the certificate against the name it
        // connects to, so both the address and localhost need covering.
        QNetworkRequest request(server.url(QStringLiteral("/ping"), host));
        if (trustCa)
            request.setSslConfiguration(server.clientSslConfiguration());
        QScopedPointer<QNetworkReply> reply(fetch(nam, request));
        QCOMPARE(reply->error() == QNetworkReply::NoError, succeeds);
        // A failure must be the handshake error; a refused connection or a timeout would not show
        // that trust was the cause.
        if (succeeds)
            QCOMPARE(reply->readAll(), QByteArray("pong"));
        else
            QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    }

    // The service double answers whatever a case needs, JSON or not, redirects included.
    void cannedAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<QByteArray>("headerValue");
        QTest::newRow("302 with Location") << 302 << QByteArray() << QByteArray("Location")
                                           << QByteArray("https://127.0.0.1:1/next");
        // The null value stands for a header that must be absent from the reply, not present and
        // empty.
        QTest::newRow("302 without Location") << 302 << QByteArray() << QByteArray("Location") << QByteArray();
        QTest::newRow("413") << 413 << QByteArray("too large") << QByteArray() << QByteArray();
        QTest::newRow("480 with login flag") << 480 << QByteArray("{}")
                                             << QByteArray("impassport.login.flag") << QByteArray("true");
        QTest::newRow("490") << 490 << QByteArray("{\"code\":1}") << QByteArray() << QByteArray();
        QTest::newRow("999, not JSON") << 999 << QByteArray("<html>busy</html>") << QByteArray() << QByteArray();
    }

    void cannedAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headerName);
        QFETCH(QByteArray, headerValue);
        LoopbackServer server;
        // Both 302 rows go through redirect(), even the one with a null target; the other rows
        // choose by whether they name a header.
        if (status == 302)
            server.setFallback(LoopbackServer::redirect(status, headerValue));
        else if (headerName.isEmpty())
            server.setFallback(LoopbackServer::answer(status, body, {}, "text/plain"));
        else
            server.setFallback(LoopbackServer::answer(status, body, {qMakePair(headerName, headerValue)}));
        QVERIFY(server.start());
        QNetworkAccessManager nam;
        QNetworkRequest request(server.url(QStringLiteral("/any")));
        // Keeps the client from following Location, so the 302 itself is the reply being checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QScopedPointer<QNetworkReply> reply(fetch(nam, request, "a=1"));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        if (!headerName.isEmpty())
            QCOMPARE(reply->rawHeader(headerName), headerValue);
        // Covers the absent case too: the 302 row with a null value expects no Location at all.
        QCOMPARE(reply->hasRawHeader(headerName), !headerValue.isEmpty());
        QCOMPARE(server.requests().first().body, QByteArray("a=1"));
    }

    // A held answer keeps the client waiting until it is released, and stop() frees it too.
    void heldAnswer()
    {
        LoopbackServer server;
        server.route("GET", QStringLiteral("/slow"), LoopbackServer::held());
        QVERIFY(server.start());
        QNetworkAccessManager nam;
        // fetch() would sit out its 20 s here, as nothing releases the answer until later in this
        // function.
        QNetworkReply* reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/slow"))));
        QScopedPointer<QNetworkReply> owner(reply);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Retrying runs the event loop, which the request needs in order to leave the client and
        // reach the server.
        QTRY_COMPARE(server.heldCount(), 1);
        QVERIFY(!reply->isFinished());
        server.releaseHeld();
        QVERIFY(done.wait(20000));
        // held() without arguments answers {} once released.
        QCOMPARE(reply->readAll(), QByteArray("{}"));
        QCOMPARE(server.heldCount(), 0);

        QNetworkReply* second = nam.get(QNetworkRequest(server.url(QStringLiteral("/slow"))));
        QScopedPointer<QNetworkReply> secondOwner(second);
        QTRY_COMPARE(server.heldCount(), 1);
        server.stop();
        QCOMPARE(server.heldCount(), 0);
    }

    void stopWaitsForRunningHandler_data()
    {
        QTest::addColumn<bool>("https");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }

    // stop() returns only once a running handler has returned: fixtures stop their servers
    // first so that no handler reads a member that is already gone.
    void stopWaitsForRunningHandler()
    {
        QFETCH(bool, https);
        std::atomic<bool> entered{false};
        std::atomic<bool> stopping{false};
        std::atomic<bool> returned{false};
        // Declared after the flags and before the guard. On an early return the guard lets the
        // handler go first, then the server is destroyed, and the flags the handler refers to go
        // last.
        LoopbackServer server(https ? LoopbackServer::Https : LoopbackServer::Http);
        server.setFallback([&](const LoopbackRequest&, LoopbackReply& reply) {
            entered = true;
            while (!stopping)
                QThread::msleep(1);
            // Still inside the handler well after stop() was called.
            QThread::msleep(100);
            // Set only after the 100 ms pause, so a stop() that returned early would find it still
            // false.
            returned = true;
            reply.body = "late";
        });
        // A failed check below must not leave the handler waiting for the stop it signals.
        const auto release = qScopeGuard([&stopping] { stopping = true; });
        QVERIFY(server.start());
        QNetworkAccessManager nam;
        QNetworkRequest request(server.url(QStringLiteral("/slow")));
        request.setSslConfiguration(server.clientSslConfiguration());
        QScopedPointer<QNetworkReply> reply(nam.get(request));
        QTRY_VERIFY(entered.load());
        // Must come before stop(), which waits for the handler while the handler waits for this
        // flag; the other order would hang.
        stopping = true;
        server.stop();
        QVERIFY(returned.load());
    }

    void refusedPort()
    {
        // Has to outlive the request, since the URL under test comes from it.
        LoopbackRefusedPort refused;
        QVERIFY(refused.isValid());
        QNetworkAccessManager nam;
        QScopedPointer<QNetworkReply> reply(fetch(nam, QNetworkRequest(refused.url(QStringLiteral("/x")))));
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
    }
};

// Runs the tests with a QCoreApplication, which gives the network classes their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
