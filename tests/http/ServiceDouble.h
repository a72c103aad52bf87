#pragma once

// The service double the request-family tests share: the IM centre on https 127.0.0.1 with
// canned answers per path, a beacon that receives the monitor's business-error records,
// and a context with a signed-in user and a login cookie.

#include "BusinessErrorRecords.h"
#include "LoopbackServer.h"
#include "TempHome.h"
#include "TestWait.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "constants/CUrlConfig.h"
#include "http/CMonitorLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

class ServiceDouble
{
public:
    static constexpr const char* USER_ID = "u100";
    static constexpr const char* BUSINESS = "/businessErrorSDK4Json.gif";

    using Headers = LoopbackServer::Headers;

    // One canned answer; status 0 holds it back.
    struct Answer
    {
        Answer(int status = 200, const QByteArray& body = {}, const Headers& headers = {})
            : status(status), body(body), headers(headers)
        {
        }

        int status;
        QByteArray body;
        Headers headers;
        // As in LoopbackReply: the body cut after this many bytes, with or without the
        // whole body's length announced, or in chunks; a content type of its own.
        int cutAfter = -1;
        bool announceLength = true;
        bool chunked = false;
        QByteArray contentType;
        // As in LoopbackReply: the body in 64 KiB pieces with this pause between them.
        int pieceDelayMs = 0;
        // See LoopbackReply.
        std::shared_ptr<std::atomic<bool>> resumeAfterFirstPiece;
    };

    ServiceDouble() = default;
    ServiceDouble(const ServiceDouble&) = delete;
    ServiceDouble& operator=(const ServiceDouble&) = delete;

    // The servers' worker threads read the answer table and the monitor: they are joined
    // before any member goes.
    ~ServiceDouble()
    {
        m_service.stop();
        m_beacon.stop();
    }

    // Keys of the live table to point at the double (the live table is not host-based), and
    // hosts besides the IM centre that the double stands in for.
    bool start(const QStringList& liveKeys = {}, const QStringList& moreHosts = {})
    {
        if (!m_home.isValid() || !m_urlFolder.isValid())
            return false;
        qRegisterMetaType<QNetworkReply*>();
        m_user.userId = QString::fromLatin1(USER_ID);
        m_context.setLoginUserInfo(&m_user);
        m_context.setPassportLoginServer(&m_passport);
        CommonFun::setGlobalData(&m_context);
        m_beacon.setFallback(LoopbackServer::answer(200, QByteArray(), {}, "image/gif"));
        m_service.setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) { answer(request, reply); });
        if (!m_service.start() || !m_beacon.start())
            return false;

        m_liveKeys = liveKeys;
        m_moreHosts = moreHosts;
        if (!pointServiceAt(m_service.port()))
            return false;

        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
        return true;
    }

    // Sends the service's hosts (not the monitor beacon) to another port of 127.0.0.1; the
    // service's own port again undoes it. Live-table keys keep the service's own port, and
    // lines added by extendOverrides are dropped.
    bool pointServiceAt(int port)
    {
        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
        ini.write("[hosts]\nim-center=" + host + '\n');
        for (const QString& name : m_moreHosts)
            ini.write(name.toLatin1() + '=' + host + '\n');
        ini.write("[endpoints]\n");
        ini.write(QByteArray("businessErrorSDK4JsonUrl=") + m_beacon.url(QString::fromLatin1(BUSINESS)).toEncoded() + "\n");
        for (const char* name : {"perfSDKUrl", "customSDKUrl", "crashSDKUrl", "httpSamplingUrl"})
            ini.write(QByteArray(name) + '=' + m_beacon.url(QStringLiteral("/other.gif")).toEncoded() + '\n');
        ini.write("[live]\n");
        for (const QString& key : m_liveKeys) {
            const QString path = QStringLiteral("/live/") + key;
            ini.write(key.toLatin1() + '=' + m_service.url(path).toEncoded() + '\n');
        }
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());
        return true;
    }

    void stop()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
        CommonFun::setGlobalData(nullptr);
    }

    // Before each test: a fresh monitor and no requests seen.
    void reset()
    {
        m_logger.reset(new CMonitorLogger);
        m_context.setMonitorLogger(m_logger.get());
        QFile::remove(m_logger->failLogFilePath());
        m_passport.setAuthId(QStringLiteral("auth-1"));
        m_service.clearRequests();
        m_beacon.clearRequests();
        QMutexLocker lock(&m_mutex);
        m_answers.clear();
        m_otherwise = Answer{404, QByteArray(), {}};
    }

    // After each test: nothing held, nothing uploading, deferred deletions done.
    bool finish()
    {
        m_service.releaseHeld();
        const bool idle = QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, TestWait::scaled(15000));
        m_context.setMonitorLogger(nullptr);
        m_logger.reset();
        settle();
        return idle;
    }

    // What the service answers at path from now on; status 0 holds the answer back.
    void answerAt(const QString& path, int status, const QByteArray& body, const Headers& headers = {})
    {
        answersAt(path, {Answer{status, body, headers}});
    }

    // Answers at path in the order of the calls; the last one stays.
    void answersAt(const QString& path, const QList<Answer>& answers)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = answers;
    }

    // What paths without answers get until the next reset() (404 by default).
    void answerOthers(int status, const QByteArray& body, const Headers& headers = {})
    {
        QMutexLocker lock(&m_mutex);
        m_otherwise = Answer{status, body, headers};
    }

    // The business-error records handed to the monitor so far.
    QList<Json::Value> businessErrors()
    {
        if (!QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, TestWait::scaled(15000)))
            return {};
        m_logger->flush();
        return businessErrorRecords(m_beacon.requests(), QString::fromLatin1(BUSINESS));
    }

    // The error codes of businessErrors(), in order.
    QStringList businessErrorCodes()
    {
        QStringList codes;
        for (const Json::Value& record : businessErrors())
            codes << QString::fromStdString(record["errorCode"].asString());
        return codes;
    }

    // The one request the service saw; an empty one when there were none or several.
    LoopbackRequest onlyRequest() const
    {
        const QList<LoopbackRequest> requests = m_service.requests();
        return requests.size() == 1 ? requests.first() : LoopbackRequest();
    }

    // The requests the service saw at path, in order.
    QList<LoopbackRequest> requestsTo(const QString& path) const
    {
        QList<LoopbackRequest> sent;
        for (const LoopbackRequest& request : m_service.requests())
            if (request.path == path.toLatin1())
                sent << request;
        return sent;
    }

    // Runs one call on a fresh Request to its end. Reports has an `int count` of reports
    // and `void watch(Request*)`. False when no report came or the request stayed.
    template <typename Request, typename Reports>
    bool runCall(Reports& reports, const std::function<void(Request*)>& call, int timeoutMs = 0)
    {
        auto* request = new Request;
        if (timeoutMs > 0)
            request->setTimeout(timeoutMs);
        reports.watch(request);
        call(request);
        return awaitEnd(request, [&reports] { return reports.count > 0; });
    }

    // runCall() on fresh Reports, a failure recorded in the running test.
    template <typename Request, typename Reports>
    Reports runReports(const std::function<void(Request*)>& call, int timeoutMs = 0)
    {
        Reports reports;
        [&] { QVERIFY(runCall<Request>(reports, call, timeoutMs)); }();
        return reports;
    }

    // Waits for the first report of a started request, lets held answers go, and waits
    // for the request to release itself.
    bool awaitEnd(QObject* request, const std::function<bool()>& reported)
    {
        const QPointer<QObject> guard(request);
        const bool done = QTest::qWaitFor(reported, TestWait::bound(2500));
        m_service.releaseHeld();
        const bool released = QTest::qWaitFor([&guard] { return guard.isNull(); }, TestWait::bound(500));
        settle();
        return done && released;
    }

    // Deletions deferred by deletions run too when rounds > 1.
    static void settle(int rounds = 1)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Adds host lines and sections to the double's allurl.ini and reads it again.
    static bool extendOverrides(const QByteArray& hosts, const QByteArray& sections)
    {
        const QString path = CUrlConfig::overrideFilePath();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = file.readAll();
        file.close();
        text.replace("[hosts]\n", "[hosts]\n" + hosts);
        text += sections;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return false;
        file.close();
        CUrlConfig::reloadOverridesFrom(QFileInfo(path).absolutePath());
        return true;
    }

    LoopbackServer& service() { return m_service; }
    CGlobalData& context() { return m_context; }
    LoopbackServer& beacon() { return m_beacon; }
    CPassportLoginServer& passport() { return m_passport; }
    LoginUserInfo& user() { return m_user; }
    TempHome& home() { return m_home; }
    const TempHome& home() const { return m_home; }
    // The monitor of the running test (set by reset()).
    CMonitorLogger* logger() const { return m_logger.get(); }

private:
    void answer(const LoopbackRequest& request, LoopbackReply& reply)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_answers.find(QString::fromLatin1(request.path));
        Answer canned = m_otherwise;
        if (found != m_answers.end() && !found->isEmpty())
            canned = found->size() > 1 ? found->takeFirst() : found->first();
        reply.hold = canned.status == 0;
        reply.status = canned.status == 0 ? 200 : canned.status;
        reply.body = canned.body;
        reply.headers = canned.headers;
        reply.contentType = canned.body.startsWith('{') ? "application/json" : "text/plain";
        if (!canned.contentType.isEmpty())
            reply.contentType = canned.contentType;
        reply.cutAfter = canned.cutAfter;
        reply.announceLength = canned.announceLength;
        reply.chunked = canned.chunked;
        reply.pieceDelayMs = canned.pieceDelayMs;
        reply.resumeAfterFirstPiece = canned.resumeAfterFirstPiece;
    }

    TempHome m_home;
    QTemporaryDir m_urlFolder;
    LoginUserInfo m_user;
    CGlobalData m_context;
    CPassportLoginServer m_passport;
    LoopbackServer m_service{LoopbackServer::Https};
    LoopbackServer m_beacon{LoopbackServer::Http};
    std::unique_ptr<CMonitorLogger> m_logger;
    QSslConfiguration m_systemTls;
    QMutex m_mutex;
    QMap<QString, QList<Answer>> m_answers;
    Answer m_otherwise{404, QByteArray(), {}};
    QStringList m_liveKeys;
    QStringList m_moreHosts;
};
