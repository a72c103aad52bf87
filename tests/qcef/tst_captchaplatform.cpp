/*
 * Drives the captcha window through its whole course: it asks a loopback service for a ticket,
 * loads the captcha page in a scripted browser, hands the ticket to the page by script and passes
 * the page's token on as a signal. Tests queue the service's answer first, then call
 * getVerifyCodeTicket and watch which page of the window is shown. The browser does nothing by
 * itself, so a test finds it with driverOf and reports page loads by hand. The service is shared
 * by all tests, and init and cleanup reset and check it around each row.
 */
#include "../http/ServiceDouble.h"
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "HostileJson.h"

#include "CefScriptedDriver.h"
#include "MessageLog.h"
#include "WindowShots.h"

#include "include/cef_task.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReader.h"
#include "qcef/CaptchaPlatformWidget.h"
#include "qcef/QCaptchaPlatformCefView.h"
#include "qcef/QCefProtocol.h"
#include "records/ServiceJson.h"

#include <QApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString kTicketPath = QStringLiteral("/ids/getVerifyCodeTicket");

QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

// Gives, for instance, {"code":0,"verifyCodeTicket":"T-1"}. Code 0 with a ticket that is not empty
// is the answer the window accepts; the failure rows change one of the two.
QByteArray ticketAnswer(const QString& ticket, int code = 0)
{
    QJsonObject answer{{"code", code}, {"verifyCodeTicket", ticket}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Finds the stack and names its page by object name, so the tests depend on "errorPage",
// "loadingPage" and "picPage" as the window's form spells them.
QString pageShown(CaptchaPlatformWidget& widget)
{
    return widget.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QCaptchaPlatformCefView* viewOf(CaptchaPlatformWidget& widget)
{
    return widget.findChild<QCaptchaPlatformCefView*>(QStringLiteral("webEngineView"));
}

// Runs after everything already posted to the runtime's UI thread.
void settle()
{
    // Tasks on one runtime thread run in the order they were posted, so once this one has run, the
    // earlier ones have too. The flag is atomic because another thread may set it. The last
    // processEvents delivers the Qt events those tasks left behind.
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
    QTRY_VERIFY(done.load());
    QCoreApplication::processEvents();
}

// The scripted browser of the view, once the view has one.
CefScriptedDriver driverOf(QCefView* view)
{
    // The browser appears some time after the request, so this polls instead of looking once. If
    // none turns up in time the driver is empty, and callers must check isValid before using it.
    CefScriptedDriver found(nullptr);
    const bool seen = QTest::qWaitFor(
        [&] {
            for (CefBrowserImpl* browser : CefRuntime::browsers()) {
                CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
                // The runtime's list may hold browsers of other windows, so the right one is known
                // by the window it was created in. Closed ones are passed over.
                if (page && page->parentWindow() == view->getCefWinId() && !browser->isClosed()) {
                    found = CefScriptedDriver(browser);
                    return true;
                }
            }
            return false;
        },
        TestWait::bound(1000));
    return seen ? found : CefScriptedDriver(nullptr);
}

// The scripts the page was sent under the captcha module, in order.
QStringList scriptsSent(const CefScriptedDriver& driver)
{
    // A message counts if its name, its module and its event name all match, so notifications
    // meant for other modules do not disturb the exact comparisons. The list goes back to the
    // page's last clearRecords.
    QStringList scripts;
    for (const CefRefPtr<CefProcessMessage>& message : driver.page()->outgoingMessages()) {
        if (message->GetName() != QCefProtocol::kTriggerEventNotify)
            continue;
        CefRefPtr<CefListValue> list = message->GetArgumentList();
        if (toQt(list->GetString(QCefProtocol::kIdxModuleName)) != QLatin1String("CaptchaPlatform"))
            continue;
        CefRefPtr<CefDictionaryValue> event = list->GetDictionary(QCefProtocol::kIdxEventDictionary);
        if (toQt(event->GetString("name")) == QLatin1String("CaptchaPlatformEvent"))
            scripts << toQt(event->GetString(QCefProtocol::kJsContentsKey));
    }
    return scripts;
}

} // namespace

// The captcha window against a loopback ticket service and the scripted browser.
class TestCaptchaPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        // The backend has to be chosen before a test creates a window, since its view asks the
        // runtime for a browser.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        // Pictures and translations beside the program.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // The path is relative and resolves against the directory set just above. If the file is
        // missing, the texts merely stay untranslated and the tests go on.
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        QVERIFY(m_service.start({}, {QStringLiteral("passport")}));
    }
    void cleanupTestCase()
    {
        m_service.stop();
        CefScriptedDriver::stop();
    }
    // Runs before each test and each data row, so the exact request counts below start from zero
    // every time; cleanup then makes a row fail if the service's closing check does.
    void init() { m_service.reset(); }
    void cleanup() { QVERIFY(m_service.finish()); }

    void ticketThenPageThenToken()
    {
        // The answer must be in place before the window asks.
        m_service.answerAt(kTicketPath, 200, ticketAnswer(QStringLiteral("T-1")));
        CaptchaPlatformWidget widget;
        // A new window starts on the error page and changes to loading once a ticket is requested.
        QCOMPARE(pageShown(widget), QStringLiteral("errorPage"));
        QSignalSpy tokens(&widget, &CaptchaPlatformWidget::signal_captchaPlatformToken);
        widget.getVerifyCodeTicket(0);
        QCOMPARE(pageShown(widget), QStringLiteral("loadingPage"));

        CefScriptedDriver driver = driverOf(viewOf(widget));
        QVERIFY(driver.isValid());
        const LoopbackRequest request = m_service.onlyRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(QUuid::fromString(widget.uuid()).isNull() == false);
        // QUuid::fromString also accepts a uuid without braces, so the braces are checked
        // separately; the service must receive the very text that uuid() returns.
        QVERIFY(widget.uuid().startsWith('{'));
        QCOMPARE(request.params.value("uuid"), widget.uuid());
        QVERIFY(!request.hasHeader("cookie"));
        // Still loading until the page has loaded.
        QCOMPARE(pageShown(widget), QStringLiteral("loadingPage"));
        // The ticket must wait for the page: a script sent before the page has loaded would find
        // no setTicket to call.
        QVERIFY(scriptsSent(driver).isEmpty());

        driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()));
        QTRY_COMPARE(pageShown(widget), QStringLiteral("picPage"));
        settle();
        // One script, with the ticket as a quoted literal. settle comes first so that a second
        // script already on its way would be seen.
        QCOMPARE(scriptsSent(driver), QStringList{QStringLiteral("setTicket(\"T-1\")")});
        // Loads of frames or of the page again change nothing.
        driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()), false);
        settle();
        QCOMPARE(pageShown(widget), QStringLiteral("picPage"));
        // The same load call with false sends a window that is still loading to the error page, as
        // in failuresEndOnErrorPage. After picPage is up it changes neither the page nor the
        // scripts.
        QCOMPARE(scriptsSent(driver).size(), 1);

        widget.slot_setToken(QStringLiteral("tok"));
        QCOMPARE(tokens.count(), 1);
        // The token travels with the uuid of the request it belongs to, so a receiver can match
        // the two.
        QCOMPARE(tokens.first(), (QVariantList{widget.uuid(), QStringLiteral("tok"), 0}));

        // A second request navigates the same browser.
        const QString firstUuid = widget.uuid();
        m_service.answerAt(kTicketPath, 200, ticketAnswer(QStringLiteral("T-2")));
        // Drops the record of the T-1 script, so that the comparison further down can demand T-2
        // as the only one.
        driver.page()->clearRecords();
        widget.getVerifyCodeTicket(0);
        // Each request has a uuid of its own, so an answer or token can be told from that of an
        // earlier request.
        QVERIFY(widget.uuid() != firstUuid);
        // The action is looked for in the page found at the start, which shows that this browser
        // was navigated and not replaced by a new one.
        QTRY_VERIFY(driver.page()->actions().contains(QStringLiteral("load ") + CUrlConfig::captchaPlatformIndexUrl()));
        driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()));
        QTRY_COMPARE(scriptsSent(driver), QStringList{QStringLiteral("setTicket(\"T-2\")")});
        QCOMPARE(pageShown(widget), QStringLiteral("picPage"));
    }

    // The answer gate parses each answer read that looks like JSON (parses: how many) off the
    // GUI thread, none on it, and inflates a compressed one there too.
    void failuresEndOnErrorPage_data()
    {
        // Status 0 makes the service hold the answer back. With pageLoads the ticket itself is
        // good and the failure comes from the page instead.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("pageLoads");
        QTest::addColumn<int>("parses");
        QTest::newRow("500") << 500 << ticketAnswer("T") << false << 0;
        // The body does not begin like JSON, so it is refused without a parse; the array in the
        // next row is parsed once and then refused for its form.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>T</html>") << false << 0;
        QTest::newRow("JSON array") << 200 << QByteArray("[0]") << false << 1;
        QTest::newRow("code 1") << 200 << ticketAnswer("T", 1) << false << 1;
        // The code must be a number: the text "0" is not taken for success, even with a ticket
        // beside it.
        QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"0","verifyCodeTicket":"T"})") << false << 1;
        QTest::newRow("empty ticket") << 200 << ticketAnswer("") << false << 1;
        QTest::newRow("no ticket") << 200 << QByteArray(R"({"code":0})") << false << 1;
        QTest::newRow("5,000 deep") << 200 << "{\"code\":0,\"verifyCodeTicket\":\"T\",\"x\":" + deepNesting(5000) + '}' << false << 1;
        QTest::newRow("held reply") << 0 << ticketAnswer("T") << false << 0;
        QTest::newRow("failed load") << 200 << ticketAnswer("T") << true << 1;
        // A readable ticket answer, then 256 MiB of blanks in about 260 KB: past the limit.
        QTest::newRow("gzip bomb") << 200 << gzipBomb(ticketAnswer("T")) << false << 0;
        // 16 MiB of blanks in a few KB, within the limit on the wire: refused while it inflates.
        QTest::newRow("small gzip bomb") << 200 << gzipped(ticketAnswer("T"), QByteArray(1 << 20, ' '), 16) << false << 0;
    }
    void failuresEndOnErrorPage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, pageLoads);
        QFETCH(int, parses);
        ServiceDouble::Answer answer(status, body);
        // Gzip data starts with these two bytes, so the row's body itself decides whether the
        // header is needed and the table does without another column.
        if (body.startsWith("\x1f\x8b")) {
            answer.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
            // Not a type the server compresses itself.
            answer.contentType = "application/octet-stream";
        }
        m_service.answersAt(kTicketPath, {answer});
        CaptchaPlatformWidget widget;
        // Only the held answer may run into the time-out: a loaded machine can take longer
        // than a held answer's time-out just to hand the request over.
        const int answerTimeoutMs = TestWait::bound(2000);
        // The held answer times out after 500 and the error page is awaited for 1500, so that row
        // ends in time. The other rows have 2000, so when they reach the error page within 1500
        // the answer caused it and not the clock.
        widget.setTicketTimeout(status == 0 ? TestWait::bound(500) : answerTimeoutMs);
        auto* retry = widget.findChild<QPushButton*>(QStringLiteral("btnRetry"));
        // The counters belong to the whole program and keep running from row to row, so only
        // differences from these starting values mean anything.
        const ServiceJson::ParseCounts before = ServiceJson::parseCounts();
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        widget.getVerifyCodeTicket(0);
        // While a request is under way the button is disabled, so a second click cannot start
        // another one; it comes back with the error page.
        QVERIFY(!retry->isEnabled());
        if (pageLoads) {
            CefScriptedDriver driver = driverOf(viewOf(widget));
            QVERIFY(driver.isValid());
            driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()), false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageShown(widget), QStringLiteral("errorPage"), TestWait::bound(1500));
        QVERIFY(retry->isEnabled());
        // One request means that the window does not try again by itself; that is left to the
        // button.
        QCOMPARE(m_service.requestsTo(kTicketPath).size(), 1);

        // The held answer, let go now, comes too late to count.
        m_service.service().releaseHeld();
        // Gives the released answer time to arrive, otherwise the next check would pass merely
        // because nothing had happened yet.
        ServiceDouble::settle(3);
        QCOMPARE(pageShown(widget), QStringLiteral("errorPage"));
        const ServiceJson::ParseCounts after = ServiceJson::parseCounts();
        // Equality holds for the GUI thread because it may not parse at all, whatever the row.
        QCOMPARE(after.onGuiThread, before.onGuiThread);
        // At least: the gate's threads may still count a parse of an earlier row's answer.
        QVERIFY(after.offGuiThread - before.offGuiThread >= parses);
        QCOMPARE(CAnswerBuffer::inflateCounts().onGuiThread, inflated.onGuiThread);

        // Retry asks again.
        m_service.answerAt(kTicketPath, 200, ticketAnswer("T"));
        // The held row had set the short time-out, which could end the second request too early on
        // a slow machine.
        widget.setTicketTimeout(answerTimeoutMs);
        retry->click();
        QTRY_COMPARE(m_service.requestsTo(kTicketPath).size(), 2);
    }

    void lateFirstAnswerAfterRetryIsIgnored()
    {
        // Answers are used in order: the first request is held, the second is answered at once.
        m_service.answersAt(kTicketPath, {ServiceDouble::Answer(0, ticketAnswer("FIRST")),
                                          ServiceDouble::Answer(200, ticketAnswer("SECOND"))});
        CaptchaPlatformWidget widget;
        widget.getVerifyCodeTicket(0);
        // The first request must have reached the service before the second is sent, or the two
        // could swap their answers.
        QTRY_COMPARE(m_service.service().heldCount(), 1);
        widget.getVerifyCodeTicket(0);
        CefScriptedDriver driver = driverOf(viewOf(widget));
        QVERIFY(driver.isValid());
        // The first answer is let go while the second request's page is still to be loaded, the
        // moment at which a mix-up would send FIRST to the page.
        m_service.service().releaseHeld();
        ServiceDouble::settle(3);
        driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()));
        QTRY_COMPARE(pageShown(widget), QStringLiteral("picPage"));
        settle();
        QCOMPARE(scriptsSent(driver), QStringList{QStringLiteral("setTicket(\"SECOND\")")});
        QCOMPARE(m_service.requestsTo(kTicketPath).size(), 2);
        // The window's uuid is now that of the second request, which is how the outdated answer
        // can be recognised.
        QCOMPARE(m_service.requestsTo(kTicketPath).last().params.value("uuid"), widget.uuid());
    }

    // The window may close while the ticket's answer is on the gate's threads: nothing reaches
    // it after, and the reply goes with it.
    void closedWhileTicketIsRead()
    {
        m_service.answerAt(kTicketPath, 200, ticketAnswer("T"));
        // Keeps the answer from being finished until release, so the window can be destroyed at a
        // known point in between.
        HeldGate gate;
        // The count covers the whole program, so the test compares with the value it found rather
        // than with 0.
        const int awaited = CAnswerReader::answersAwaited();
        auto widget = std::make_unique<CaptchaPlatformWidget>();
        widget->getVerifyCodeTicket(0);
        // Waits until the answer has left the network and is with the reader; closing earlier
        // would test a cancelled request instead.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        widget.reset();
        // Checked at once, without waiting: destroying the window must itself withdraw the awaited
        // answer.
        QCOMPARE(CAnswerReader::answersAwaited(), awaited);
        // The work is let go after the window is gone, so a result still addressed to it would
        // strike a destroyed object here.
        gate.release();
        ServiceDouble::settle(3);
        QCOMPARE(m_service.requestsTo(kTicketPath).size(), 1);
    }

    void ticketArrivesUnchanged_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::newRow("quotes") << QStringLiteral("a'b\"c");
        // Pasted into the script as it is, this ticket would end the string and run code of its
        // own. The row below adds a line break and U+2028, which older JavaScript takes for the
        // end of a line.
        QTest::newRow("script end and backslash") << QStringLiteral("x');alert(1);//\\</script>");
        QTest::newRow("line break and non-ASCII") << QStringLiteral("票\n\u2028据");
    }
    void ticketArrivesUnchanged()
    {
        QFETCH(QString, ticket);
        m_service.answerAt(kTicketPath, 200, ticketAnswer(ticket));
        CaptchaPlatformWidget widget;
        widget.getVerifyCodeTicket(0);
        CefScriptedDriver driver = driverOf(viewOf(widget));
        QVERIFY(driver.isValid());
        driver.load(QUrl(CUrlConfig::captchaPlatformIndexUrl()));
        QTRY_COMPARE(pageShown(widget), QStringLiteral("picPage"));
        settle();
        const QStringList scripts = scriptsSent(driver);
        QCOMPARE(scripts.size(), 1);
        const QString script = scripts.first();
        QVERIFY(script.startsWith(QStringLiteral("setTicket(")) && script.endsWith(')'));
        // "setTicket(" has 10 characters and the closing parenthesis is one more. For
        // setTicket("T-1"), 16 characters long, this takes 5 from position 10: the literal with
        // its quotes.
        const QString literal = script.mid(10, script.size() - 11);
        // The brackets are needed because QJsonDocument reads only an array or object at the top.
        // Exactly one element then proves that the ticket stayed inside a single literal.
        const QJsonDocument read = QJsonDocument::fromJson('[' + literal.toUtf8() + ']');
        QCOMPARE(read.array().size(), 1);
        QCOMPARE(read.array().first().toString(), ticket);
    }

    void pageCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QVariantList>("token"); // empty: no token
        QTest::addColumn<int>("cancels");
        QTest::newRow("token") << "slot_setToken" << QVariantList{"tk"} << QVariantList{"tk"} << 0;
        // The page may pass a number, but the signal carries text, so 42 arrives as "42". With no
        // argument or with two the call is ignored rather than guessed at.
        QTest::newRow("token as number") << "slot_setToken" << QVariantList{42} << QVariantList{"42"} << 0;
        QTest::newRow("token: none") << "slot_setToken" << QVariantList{} << QVariantList{} << 0;
        QTest::newRow("token: two") << "slot_setToken" << QVariantList{"a", "b"} << QVariantList{} << 0;
        // Method names are compared with their case, so this one is unknown and has no effect.
        // Cancelling, in contrast, ignores surplus arguments.
        QTest::newRow("token: other case") << "slot_SetToken" << QVariantList{"a"} << QVariantList{} << 0;
        QTest::newRow("cancel") << "slot_cancelToken" << QVariantList{} << QVariantList{} << 1;
        QTest::newRow("cancel with arguments") << "slot_cancelToken" << QVariantList{"x"} << QVariantList{} << 1;
        QTest::newRow("other") << "slot_mailShare" << QVariantList{5} << QVariantList{} << 0;
    }
    void pageCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QVariantList, token);
        QFETCH(int, cancels);
        CaptchaPlatformWidget widget;
        QSignalSpy tokens(&widget, &CaptchaPlatformWidget::signal_captchaPlatformToken);
        QSignalSpy cancelled(&widget, &CaptchaPlatformWidget::signal_cancelToken);
        // Calls the view's handler by name, just as a page's call would arrive, without a browser.
        // The connection is direct, so both spies are complete when the call returns.
        QVERIFY(QMetaObject::invokeMethod(viewOf(widget), "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 1),
                                          Q_ARG(int, 2), Q_ARG(QString, method), Q_ARG(QVariantList, arguments)));
        QCOMPARE(tokens.count(), token.isEmpty() ? 0 : 1);
        // Position 0 holds the uuid, so the token is the second value of the signal.
        if (!token.isEmpty())
            QCOMPARE(tokens.first().at(1), token.first());
        QCOMPARE(cancelled.count(), cancels);
        if (cancels)
            QCOMPARE(cancelled.first(), QVariantList{0});
    }

    void endpointMustBeHttps()
    {
        // Rewrites the service's own address from https to http, so the address is otherwise
        // reachable and the scheme alone can be the reason for refusing it.
        QVERIFY(ServiceDouble::extendOverrides(
            "", "[endpoints]\ngetVerifyCodeTicketUrl=" + m_service.service().url(kTicketPath).toEncoded().replace("https:", "http:") + '\n'));
        CaptchaPlatformWidget widget;
        widget.getVerifyCodeTicket(0);
        // Compared at once, without polling: the refusal happens inside getVerifyCodeTicket and
        // shows no loading page first.
        QCOMPARE(pageShown(widget), QStringLiteral("errorPage"));
        ServiceDouble::settle(3);
        // Counted after settle, so a request sent in spite of the error page would have had time
        // to arrive.
        QCOMPARE(m_service.service().requestCount(), 0);
        // Points the window at the service again after the http override, as the tests that follow
        // need their requests to arrive.
        QVERIFY(m_service.pointServiceAt(m_service.service().port()));
    }

    void dragging_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<bool>("moves");
        QTest::newRow("inside") << QPoint(10, 12) << true;
        // A press on the very first pixel does not start a drag; the row pins this down as
        // existing behaviour.
        QTest::newRow("exact top-left pixel") << QPoint(0, 0) << false;
    }
    void dragging()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(bool, moves);
        CaptchaPlatformWidget widget;
        widget.move(100, 100);
        widget.show();
        // Read back instead of assuming 100, 100, since a window manager may place the window
        // elsewhere.
        const QPoint start = widget.frameGeometry().topLeft();
        const QPoint pressGlobal = start + pressAt;
        QMouseEvent press(QEvent::MouseButtonPress, pressAt, pressGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        const QPoint to = pressGlobal + QPoint(30, 40);
        // A move event names no button of its own; the held one is in the second argument. From a
        // window at (100, 100) pressed at (110, 112), the pointer goes to (140, 152) and the
        // window to (130, 140).
        QMouseEvent move(QEvent::MouseMove, widget.mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        QCOMPARE(widget.pos(), moves ? start + QPoint(30, 40) : start);
        QMouseEvent release(QEvent::MouseButtonRelease, widget.mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        const QPoint after = widget.pos();
        // No button is held any more, so this move must leave the window where it is; otherwise
        // the release did not end the drag.
        QMouseEvent later(QEvent::MouseMove, QPoint(5, 5), to + QPoint(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &later);
        QCOMPARE(widget.pos(), after);
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        // The value only goes into the file names here, so that pictures taken at different
        // settings lie side by side.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        // Status 0 holds the answer back, which keeps the loading page up for the second picture.
        // The first is taken before a request and shows the error page.
        m_service.answerAt(kTicketPath, 0, ticketAnswer("T"));
        CaptchaPlatformWidget widget;
        widget.show();
        QVERIFY(WindowShots::shoot(&widget, qEnvironmentVariable("VEMBRO_SHOT_DIR"), "captcha-error-" + dpi));
        widget.getVerifyCodeTicket(0);
        QVERIFY(WindowShots::shoot(&widget, qEnvironmentVariable("VEMBRO_SHOT_DIR"), "captcha-loading-" + dpi));
    }

private:
    // The application keeps only a pointer to an installed translator, so it is a member and
    // outlives initTestCase.
    QTranslator m_translator;
    // Started once for all tests, since each window asks the same address; init and cleanup
    // separate the rows from one another.
    ServiceDouble m_service;
};

QTEST_MAIN(TestCaptchaPlatform)
#include "tst_captchaplatform.moc"
