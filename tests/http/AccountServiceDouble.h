#pragma once

// The account, company and face services: the shared service double standing in for the
// passport and face-recognition hosts too, with nobody signed in yet.

#include "ServiceDouble.h"

class AccountServiceDouble
{
    ServiceDouble m_double;

public:
    using Headers = ServiceDouble::Headers;

    TempHome& home = m_double.home();
    CGlobalData& context = m_double.context();
    CPassportLoginServer& passport = m_double.passport();
    LoopbackServer& service = m_double.service();

    // Call from initTestCase / cleanupTestCase.
    bool setUp()
    {
        if (!m_double.start({}, {QStringLiteral("passport"), QStringLiteral("face-recognition")}))
            return false;
        context.setLoginUserInfo(nullptr);
        return true;
    }

    void tearDown() { m_double.stop(); }

    // Call from init / cleanup.
    void beginTest()
    {
        m_double.reset();
        passport.setTGC(QStringLiteral("tgc-1"));
    }

    void endTest() { QVERIFY(m_double.finish()); }

    // Sends the service's requests to another port of 127.0.0.1 (the service's own port
    // again to undo); the monitor beacon stays where it is.
    bool pointServiceAt(int port) { return m_double.pointServiceAt(port); }

    // What the service answers at path from now on; status 0 holds the answer back.
    void answerAt(const QString& path, int status, const QByteArray& body, const Headers& headers = {})
    {
        m_double.answerAt(path, status, body, headers);
    }

    void answerAt(const QString& path, const ServiceDouble::Answer& answer) { m_double.answersAt(path, {answer}); }

    // The service keeps the answer (200 with body) at path until releaseHeld().
    void holdAnswerAt(const QString& path, const QByteArray& body) { m_double.answerAt(path, 0, body); }

    // The business-error codes handed to the monitor since beginTest().
    QStringList businessErrorCodes()
    {
        if (!QTest::qWaitFor([this] { return m_double.logger()->uploadsInFlight() == 0; }, TestWait::scaled(15000)))
            return {QStringLiteral("upload still running")};
        return m_double.businessErrorCodes();
    }

    static void settle() { ServiceDouble::settle(); }
};
