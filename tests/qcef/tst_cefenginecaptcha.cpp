/*
 * Runs the captcha widget through a whole exchange: it fetches a ticket from the service double,
 * shows the captcha page, and gets a token or a cancel back from it. Each row sets the ticket
 * answer and the page's origin, then counts the signals the widget emits. For the two foreign
 * origins the page is still shown, but neither signal may come. Those rows wait for the page's own
 * request to "/forged" before they conclude that nothing arrived.
 */
#include "../http/ServiceDouble.h"

#include "CefLoopbackTrust.h"

#include "include/cef_app.h"
#include "qcef/CaptchaPlatformWidget.h"
#include "qcef/QCefQuery.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QtTest>

namespace {

const QString kCaptchaTicketPath = QStringLiteral("/ids/getVerifyCodeTicket");
const QString kCaptchaPagePath = QStringLiteral("/pclogin/CaptchaPlatformIndex.html");

QByteArray captchaTicketAnswer(const QString& ticket)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"verifyCodeTicket", ticket}}).toJson(QJsonDocument::Compact);
}

// Finds the stacked widget and its pages by object name, so renaming them in the widget breaks the
// tests here.
QString captchaPageShown(CaptchaPlatformWidget& widget)
{
    return widget.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

// Tells whether the page served by this server has reported its forged call, which it does by
// requesting "/forged".
bool sawForgeReport(const LoopbackServer& server)
{
    const QList<LoopbackRequest> requests = server.requests();
    return std::any_of(requests.begin(), requests.end(),
                       [](const LoopbackRequest& r) { return r.path == "/forged"; });
}

} // namespace

// The captcha window on the real engine under Xvfb, with the real VembroIMWeb beside the
// test: the ticket service and the captcha page on https 127.0.0.1, the page answering the
// ticket through its bridge.
class TestCefEngineCaptcha : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QFile page(QStringLiteral(":/captcha/CaptchaPlatformIndex.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        m_page = page.readAll();
        QVERIFY(m_service.start({}, {QStringLiteral("passport")}));
        QVERIFY(trustLoopbackServer(m_service.service()));
        // The second server hands out the same page, so a row that uses it differs from the others
        // in origin and not in content.
        m_otherPort.setFallback(LoopbackServer::answer(200, m_page, {}, "text/html"));
        QVERIFY(m_otherPort.start());
        QVERIFY(trustLoopbackServer(m_otherPort));
    }
    void cleanupTestCase()
    {
        CefShutdown();
        m_otherPort.stop();
        m_service.stop();
    }
    void init()
    {
        // The reset comes before the page is registered, and the other server's log is emptied
        // too: a "/forged" left from an earlier row would end the wait of the next one too soon.
        m_service.reset();
        ServiceDouble::Answer page(200, m_page);
        page.contentType = "text/html";
        m_service.answersAt(kCaptchaPagePath, {page});
        m_otherPort.clearRequests();
    }
    void cleanup()
    {
        QVERIFY(m_service.finish());
        // A row that moved the page elsewhere leaves the next its own endpoints.
        QVERIFY(m_service.pointServiceAt(m_service.service().port()));
    }

    void ticketToToken_data()
    {
        // The page's origin: the service's own, or one the shell does not trust.
        QTest::addColumn<QString>("origin");
        // The expected token is "tok-" followed by the ticket, so "T-1" has to come back as
        // "tok-T-1".
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("token"); // empty: none may arrive
        QTest::addColumn<int>("cancels");
        QTest::newRow("token") << "service" << "T-1" << "tok-T-1" << 0;
        // Holds quotes, a closing script tag, a line break, U+2028 and a non-ASCII character.
        // Pasted unescaped into script text, it would end the string literal or the script; the
        // token must bring it back unchanged.
        const QString hostile = QStringLiteral("a'b\"c');alert(1);//\\</script>\n\u2028票");
        QTest::newRow("hostile ticket") << "service" << hostile << QStringLiteral("tok-") + hostile << 0;
        QTest::newRow("cancel") << "service" << "cancel" << QString() << 1;
        // These two rows each change one part of the origin: the first keeps the server and port
        // but names the host "localhost", the second keeps the host and changes the port.
        QTest::newRow("other host name") << "localhost" << "T-2" << QString() << 0;
        QTest::newRow("other port") << "other port" << "T-3" << QString() << 0;
    }
    void ticketToToken()
    {
        QFETCH(QString, origin);
        QFETCH(QString, ticket);
        QFETCH(QString, token);
        QFETCH(int, cancels);
        m_service.answerAt(kCaptchaTicketPath, 200, captchaTicketAnswer(ticket));
        // The "localhost" row keeps this server, since only the name in the address differs; the
        // forged call is then looked for in the log of whichever server gave out the page.
        const LoopbackServer* pageServer = &m_service.service();
        if (origin == QLatin1String("localhost")) {
            const QUrl foreign = m_service.service().url(kCaptchaPagePath, QStringLiteral("localhost"));
            QVERIFY(ServiceDouble::extendOverrides("", "[endpoints]\ncaptchaPlatformIndexUrl=" + foreign.toEncoded() + "?forge\n"));
        } else if (origin == QLatin1String("other port")) {
            pageServer = &m_otherPort;
            QVERIFY(ServiceDouble::extendOverrides(
                "", "[endpoints]\ncaptchaPlatformIndexUrl=" + m_otherPort.url(kCaptchaPagePath).toEncoded() + "?forge\n"));
        }

        CaptchaPlatformWidget widget;
        QSignalSpy tokens(&widget, &CaptchaPlatformWidget::signal_captchaPlatformToken);
        QSignalSpy cancelled(&widget, &CaptchaPlatformWidget::signal_cancelToken);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.getVerifyCodeTicket(0);
        // Every row must get this far, foreign origins included, so a missing token later cannot
        // be put down to a page that was never shown.
        QTRY_COMPARE_WITH_TIMEOUT(captchaPageShown(widget), QStringLiteral("picPage"), 120000);
        QCOMPARE(m_service.requestsTo(kCaptchaTicketPath).size(), 1);

        if (!token.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(tokens.count(), 1, 60000);
            QCOMPARE(tokens.first(), (QVariantList{widget.uuid(), token, 0}));
        }
        if (cancels)
            QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), cancels, 60000);
        if (token.isEmpty() && !cancels) {
            // The page has made its own call; give it time to arrive, were it let through.
            QTRY_VERIFY_WITH_TIMEOUT(sawForgeReport(*pageServer), 60000);
            QTest::qWait(3000);
        }
        // Checked again for each row after its waits: a token row must not also have cancelled,
        // and the cancel row must not have produced a token.
        QCOMPARE(tokens.count(), token.isEmpty() ? 0 : 1);
        QCOMPARE(cancelled.count(), cancels);
    }

private:
    ServiceDouble m_service;
    LoopbackServer m_otherPort{LoopbackServer::Https};
    QByteArray m_page;
};

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineCaptcha test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginecaptcha.moc"
