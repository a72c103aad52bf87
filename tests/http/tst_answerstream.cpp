#include "LoopbackServer.h"
#include "TestWait.h"

#include "http/CAnswerReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

// The transport's stream (every download of a file runs through it) against a real server:
// a connection that ends early always ends the download, and its caller can tell it failed:
// by the error, or by a body short of its announced length. Over plain http, Qt 5.15 may end
// a chunked body cut after whole chunks as complete when the close and the last read race;
// with no length to check nobody can tell, so that row asks only for an end.
class TestAnswerStream : public QObject
{
    Q_OBJECT

private slots:
    // Far above what a transfer on 127.0.0.1 pauses, even on a loaded machine.
    void initTestCase() { CAnswerReader::setStreamStallMs(TestWait::scaled(5000)); }
    void cleanupTestCase() { CAnswerReader::setStreamStallMs(0); }

    void connectionEndingEarly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("cutTold");
        // The body is far larger than a read buffer, so the close finds data still unread.
        for (const auto mode : {LoopbackServer::Http, LoopbackServer::Https}) {
            const bool tls = mode == LoopbackServer::Https;
            const char* scheme = tls ? "https" : "http";
            QTest::addRow("%s: chunked, cut after whole chunks", scheme) << int(mode) << true << true << tls;
            QTest::addRow("%s: chunked, whole", scheme) << int(mode) << true << false << false;
            QTest::addRow("%s: with a length, cut", scheme) << int(mode) << false << true << true;
        }
    }

    void connectionEndingEarly()
    {
        QFETCH(int, mode);
        QFETCH(bool, chunked);
        QFETCH(bool, cut);
        QFETCH(bool, cutTold);
        const QByteArray body(2 * 1024 * 1024, 'n');
        LoopbackServer server{LoopbackServer::Mode(mode)};
        server.route("GET", QStringLiteral("/file"), [&body, chunked, cut](const LoopbackRequest&, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = body;
            reply.chunked = chunked;
            reply.cutAfter = cut ? body.size() / 2 : -1;
        });
        QVERIFY(server.start());
        QNetworkRequest request(server.url(QStringLiteral("/file")));
        if (mode == LoopbackServer::Https)
            request.setSslConfiguration(server.clientSslConfiguration());
        // The fault came in some runs only: each row downloads several times.
        for (int run = 0; run < 8; ++run) {
            QNetworkAccessManager manager;
            QByteArray received;
            QNetworkReply* reply = CAnswerReader::stream(&manager, request, 64 * 1024 * 1024,
                                                         [&received](QNetworkReply*, const char* data, qint64 size) {
                                                             received.append(data, int(size));
                                                             return true;
                                                         });
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY2(finished.wait(TestWait::bound(5000)), qPrintable(QStringLiteral("run %1 never ended").arg(run)));
            const QString refusal = CAnswerReader::refusal(reply);
            if (cut) {
                bool announced = false;
                const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
                const bool told = reply->error() != QNetworkReply::NoError || !refusal.isEmpty()
                                  || (announced && received.size() < length);
                QVERIFY2(told || !cutTold,
                         qPrintable(QStringLiteral("run %1 ended as complete with %2 bytes").arg(run).arg(received.size())));
                QVERIFY(received.size() <= body.size() / 2);
            } else {
                QCOMPARE(reply->error(), QNetworkReply::NoError);
                QCOMPARE(refusal, QString());
                QCOMPARE(received.size(), body.size());
            }
            delete reply;
        }
        server.stop();
    }

    // A server that stops sending mid-body and keeps the connection: the stream ends as a
    // failure, with what came so far.
    void serverFallingSilent()
    {
        const QByteArray body(2 * 1024 * 1024, 'n');
        const auto resume = std::make_shared<std::atomic<bool>>(false);
        LoopbackServer server{LoopbackServer::Http};
        server.route("GET", QStringLiteral("/file"), [&body, resume](const LoopbackRequest&, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = body;
            reply.resumeAfterFirstPiece = resume;
        });
        QVERIFY(server.start());
        QNetworkAccessManager manager;
        qint64 received = 0;
        QNetworkReply* reply = CAnswerReader::stream(&manager, QNetworkRequest(server.url(QStringLiteral("/file"))),
                                                     64 * 1024 * 1024, [&received](QNetworkReply*, const char*, qint64 size) {
                                                         received += size;
                                                         return true;
                                                     });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(TestWait::bound(10000)));
        // A failed transfer, not a refused answer: what came may serve a resume.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(CAnswerReader::refusal(reply), QString());
        QVERIFY(received > 0 && received < body.size());
        delete reply;
        *resume = true;
        server.stop();
    }
};

QTEST_GUILESS_MAIN(TestAnswerStream)
#include "tst_answerstream.moc"
