#pragma once

// The service double the request-family tests share: the IM centre on https 127.0.0.1 with
// canned answers per path, a beacon that receives the monitor's business-error records,
// and a context with a signed-in user and a login cookie.

#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "constants/CUrlConfig.h"
#include "http/CMonitorLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

#include <functional>
#include <memory>

class ServiceDouble
{
public:
    static constexpr const char* USER_ID = "u100";
    static constexpr const char* BUSINESS = "/businessErrorSDK4Json.gif";

    // Keys of the live table to point at the double (the live table is not host-based).
    bool start(const QStringList& liveKeys = {})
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

        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[hosts]\nim-center=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n[endpoints]\n");
        ini.write(QByteArray("businessErrorSDK4JsonUrl=") + m_beacon.url(QString::fromLatin1(BUSINESS)).toEncoded() + "\n");
        for (const char* name : {"perfSDKUrl", "customSDKUrl", "crashSDKUrl", "httpSamplingUrl"})
            ini.write(QByteArray(name) + '=' + m_beacon.url(QStringLiteral("/other.gif")).toEncoded() + '\n');
        ini.write("[live]\n");
        for (const QString& key : liveKeys) {
            const QString path = QStringLiteral("/live/") + key;
            ini.write(key.toLatin1() + '=' + m_service.url(path).toEncoded() + '\n');
        }
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());

        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(m_service.clientSslConfiguration());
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
    }

    // After each test: nothing held, nothing uploading, deferred deletions done.
    bool finish()
    {
        m_service.releaseHeld();
        const bool idle = QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, 15000);
        m_context.setMonitorLogger(nullptr);
        m_logger.reset();
        settle();
        return idle;
    }

    // What the service answers at path from now on; status 0 holds the answer back.
    void answerAt(const QString& path, int status, const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = Canned{status, body};
    }

    // The business-error records handed to the monitor so far.
    QList<Json::Value> businessErrors()
    {
        if (!QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, 15000))
            return {};
        m_logger->flush();
        QList<Json::Value> records;
        for (const LoopbackRequest& request : m_beacon.requests()) {
            if (request.path != QByteArray(BUSINESS))
                continue;
            Json::Value document;
            Json::Value list;
            const QString json = request.params.value(QStringLiteral("businessError_json_data"));
            if (!Json::Reader().parse(json.toStdString(), document))
                continue;
            const QByteArray listText = QByteArray::fromBase64(
                QByteArray::fromStdString(document["businessDataList"].asString()), QByteArray::Base64UrlEncoding);
            if (Json::Reader().parse(listText.toStdString(), list))
                for (const Json::Value& record : list)
                    records << record;
        }
        return records;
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

    // Waits for the first report of a started request, lets held answers go, and waits
    // for the request to release itself.
    bool awaitEnd(QObject* request, const std::function<bool()>& reported)
    {
        const QPointer<QObject> guard(request);
        const bool done = QTest::qWaitFor(reported, 25000);
        m_service.releaseHeld();
        const bool released = QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000);
        settle();
        return done && released;
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LoopbackServer& service() { return m_service; }
    CGlobalData& context() { return m_context; }

private:
    struct Canned
    {
        int status = 200;
        QByteArray body;
    };

    void answer(const LoopbackRequest& request, LoopbackReply& reply)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_answers.constFind(QString::fromLatin1(request.path));
        const Canned canned = found == m_answers.constEnd() ? Canned{404, QByteArray()} : *found;
        reply.hold = canned.status == 0;
        reply.status = canned.status == 0 ? 200 : canned.status;
        reply.body = canned.body;
        reply.contentType = canned.body.startsWith('{') ? "application/json" : "text/plain";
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
    QMap<QString, Canned> m_answers;
};
