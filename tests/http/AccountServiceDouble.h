#pragma once

// The account, company and face services on one https server on 127.0.0.1, with a
// monitor beacon double that receives the business-error records. Header only: the test
// support library sits below the program's libraries.

#include "BusinessErrorRecords.h"
#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "http/CMonitorLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class AccountServiceDouble
{
public:
    using Headers = LoopbackServer::Headers;

    TempHome home;
    CGlobalData context;
    CPassportLoginServer passport;
    LoopbackServer service{LoopbackServer::Https};

    // Call from initTestCase / cleanupTestCase.
    bool setUp()
    {
        if (!home.isValid() || !m_urlFolder.isValid())
            return false;
        qRegisterMetaType<QNetworkReply*>();
        context.setPassportLoginServer(&passport);
        CommonFun::setGlobalData(&context);
        m_beacon.setFallback(LoopbackServer::answer(200, QByteArray(), {}, "image/gif"));
        service.setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) { answer(request, reply); });
        if (!service.start() || !m_beacon.start())
            return false;

        if (!pointServiceAt(service.port()))
            return false;

        m_systemTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration::setDefaultConfiguration(service.clientSslConfiguration());
        return true;
    }

    void tearDown()
    {
        QSslConfiguration::setDefaultConfiguration(m_systemTls);
        CUrlConfig::reloadOverridesFrom(QString());
        CommonFun::setGlobalData(nullptr);
    }

    // Call from init / cleanup.
    void beginTest()
    {
        m_logger.reset(new CMonitorLogger);
        context.setMonitorLogger(m_logger.get());
        QFile::remove(m_logger->failLogFilePath());
        passport.setAuthId(QStringLiteral("auth-1"));
        passport.setTGC(QStringLiteral("tgc-1"));
        service.clearRequests();
        m_beacon.clearRequests();
        QMutexLocker lock(&m_mutex);
        m_answers.clear();
    }

    void endTest()
    {
        service.releaseHeld();
        QTRY_VERIFY(m_logger->uploadsInFlight() == 0);
        context.setMonitorLogger(nullptr);
        m_logger.reset();
        settle();
    }

    // Sends the service's requests to another port of 127.0.0.1 (the service's own port
    // again to undo); the monitor beacon stays where it is.
    bool pointServiceAt(int port)
    {
        QFile ini(m_urlFolder.filePath(QStringLiteral("allurl.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
        ini.write("[hosts]\nim-center=" + host + "\npassport=" + host + "\nface-recognition=" + host + "\n");
        ini.write("[endpoints]\nbusinessErrorSDK4JsonUrl=" + m_beacon.url(BUSINESS).toEncoded() + "\n");
        for (const char* name : {"perfSDKUrl", "customSDKUrl", "crashSDKUrl", "httpSamplingUrl"})
            ini.write(QByteArray(name) + '=' + m_beacon.url(QStringLiteral("/other.gif")).toEncoded() + '\n');
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urlFolder.path());
        return true;
    }

    // What the service answers at path from now on; status 0 holds the answer back.
    void answerAt(const QString& path, int status, const QByteArray& body, const Headers& headers = {})
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = Canned{status, body, headers};
    }

    // The service keeps the answer (200 with body) at path until releaseHeld().
    void holdAnswerAt(const QString& path, const QByteArray& body)
    {
        QMutexLocker lock(&m_mutex);
        m_answers[path] = Canned{200, body, {}, true};
    }

    // The business-error codes handed to the monitor since beginTest().
    QStringList businessErrorCodes()
    {
        QStringList codes;
        if (!QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, 15000))
            return {QStringLiteral("upload still running")};
        m_logger->flush();
        if (!QTest::qWaitFor([this] { return m_logger->uploadsInFlight() == 0; }, 15000))
            return {QStringLiteral("upload still running")};
        for (const Json::Value& record : businessErrorRecords(m_beacon.requests(), BUSINESS))
            codes << QString::fromStdString(record["errorCode"].asString());
        return codes;
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    struct Canned
    {
        int status = 200;
        QByteArray body;
        Headers headers;
        bool hold = false;
    };

    void answer(const LoopbackRequest& request, LoopbackReply& reply)
    {
        QMutexLocker lock(&m_mutex);
        const Canned canned = m_answers.value(QString::fromLatin1(request.path), Canned{404, QByteArray(), {}});
        reply.hold = canned.status == 0 || canned.hold;
        reply.status = canned.status == 0 ? 200 : canned.status;
        reply.body = canned.body;
        reply.headers = canned.headers;
        reply.contentType = canned.body.startsWith('{') ? "application/json" : "text/plain";
    }

    const QString BUSINESS = QStringLiteral("/businessErrorSDK4Json.gif");
    QTemporaryDir m_urlFolder;
    LoopbackServer m_beacon{LoopbackServer::Http};
    std::unique_ptr<CMonitorLogger> m_logger;
    QSslConfiguration m_systemTls;
    QMutex m_mutex;
    QMap<QString, Canned> m_answers;
};
