/*
 * Runs the tests against a separately started render program while the scripted backend plays the
 * pages. One start in initTestCase serves the whole class, so the tests share a single render
 * process and make their own client and driver. A page document comes back as a nested list
 * describing its window, which windowProperty searches by name. Traffic is checked in both
 * directions: process messages go to the renderer through the main frame, and the recording client
 * counts what returns. The test that kills the process must stay last, since it replaces the
 * process the others use.
 */
#include "CefProbeApp.h"
#include "CefRecordingClient.h"
#include "CefScriptedDriver.h"
#include "TestWait.h"

#include "browser/CefRenderProcess.h"
#include "shared/CefRenderProtocol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// Serves as application and browser process handler in one object. The values it puts into the
// list are the ones extraInfoReachesTheRenderThread expects back, at the same indices.
class BrowserApp : public CefApp, public CefBrowserProcessHandler
{
public:
    // The base class returns null here, in which case the runtime would have no handler to ask for
    // the extra info.
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override
    {
        extra_info->SetString(0, "mail.test");
        extra_info->SetInt(1, 31);
    }
    IMPLEMENT_REFCOUNTING(BrowserApp);
};

// The window property `name` of a description, or null.
CefRefPtr<CefListValue> windowProperty(CefRefPtr<CefListValue> description, const std::string& name)
{
    // A null description skips the loop and yields null, the same result as a missing name.
    // Entries are themselves lists: index 0 holds the name, index 1 the attributes and index 2 a
    // dictionary describing the value.
    for (size_t i = 0; description && i < description->GetSize(); ++i) {
        CefRefPtr<CefListValue> p = description->GetList(i);
        if (p->GetString(0).ToString() == name)
            return p;
    }
    return nullptr;
}

// Names the type of each value from index `from` on, so one comparison covers the types of a whole
// argument list and a failure prints readable words.
QStringList kinds(CefRefPtr<CefListValue> list, size_t from)
{
    // Indexed directly by CefValueType, so the order must follow that enum: an int has type 3 and
    // gives "int", a list has type 8 and gives "list".
    static const char* const names[] = {"invalid", "null", "bool", "int", "double", "string", "binary", "dict", "list"};
    QStringList out;
    for (size_t i = from; i < list->GetSize(); ++i)
        out << QString::fromLatin1(names[list->GetType(i)]);
    return out;
}

} // namespace

// The runtime's render process, for real, with the scripted backend standing in for pages.
class TestCefRenderProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CefSettings settings;
        settings.browser_subprocess_path = VEMBRO_PROBE_RENDER;
        QVERIFY(CefScriptedDriver::start(new BrowserApp, settings));
        // The process comes up on its own time after start() has returned, and the tests read its
        // state at once, so the set-up waits here.
        QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), TestWait::scaled(10000));
    }

    void cleanupTestCase()
    {
        CefScriptedDriver::stop();
        QVERIFY(!CefRenderProcess::isReady());
    }

    // Both macros must expand to quoted strings, because QStringLiteral accepts literals only.
    void renderProgramsByHandExitZero_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("probe, no switches") << QStringLiteral(VEMBRO_PROBE_RENDER) << QStringList();
        QTest::newRow("VembroIMWeb, no switches") << QStringLiteral(VEMBRO_WEB_PROCESS) << QStringList();
        QTest::newRow("VembroIMWeb, another type") << QStringLiteral(VEMBRO_WEB_PROCESS)
                                                   << QStringList{QStringLiteral("--type=gpu-process")};
    }

    // Starts the render programs directly, without the runtime as their parent. They must neither
    // hang nor crash but end by themselves with code 0.
    void renderProgramsByHandExitZero()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(TestWait::scaled(10000)));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void extraInfoReachesTheRenderThread()
    {
        CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
        CefScriptedDriver driver = CefScriptedDriver::create(client);
        QVERIFY(driver.isValid());
        QVERIFY(driver.document(QStringLiteral("http://page.test/plain.html")));
        // The request carries no arguments. The probe's reply has the extra info as a nested list
        // at index 0 of its own arguments.
        driver.browser()->GetMainFrame()->SendProcessMessage(PID_RENDERER,
                                                             CefProcessMessage::Create(CefProbeApp::kExtraInfoMessage));
        QTRY_VERIFY(client->count(QStringLiteral("OnProcessMessageReceived")) == 1);
        CefRefPtr<CefListValue> extra = client->lastMessage->GetArgumentList()->GetList(0);
        QVERIFY(extra);
        QCOMPARE(extra->GetString(0).ToString(), std::string("mail.test"));
        QCOMPARE(extra->GetInt(1), 31);
        driver.browser()->CloseBrowser(true);
    }

    // Uses two documents in one browser: the first address must get testObject, the second must
    // not, so nothing may carry over from one document to the next.
    void documentsGetTheirWindowObjects()
    {
        CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
        CefScriptedDriver driver = CefScriptedDriver::create(client);
        QVERIFY(driver.isValid());

        CefRefPtr<CefListValue> probe = driver.document(QStringLiteral("http://page.test/probe.html"));
        QVERIFY(probe);
        CefRefPtr<CefListValue> testObject = windowProperty(probe, "testObject");
        QVERIFY(testObject);
        QCOMPARE(testObject->GetInt(1), int(V8_PROPERTY_ATTRIBUTE_READONLY));
        // An object's members are listed in the same shape as the window's own properties, so
        // windowProperty can search them too.
        CefRefPtr<CefListValue> members = testObject->GetDictionary(2)->GetList(CefRenderProtocol::kObjectKey);
        QVERIFY(members);
        CefRefPtr<CefListValue> call = windowProperty(members, "call");
        QVERIFY(call);
        QCOMPARE(call->GetDictionary(2)->GetString(CefRenderProtocol::kFunctionKey).ToString(), std::string("call"));
        QVERIFY(windowProperty(probe, "QCefQuery"));

        CefRefPtr<CefListValue> plain = driver.document(QStringLiteral("http://page.test/plain.html"));
        // Needed before the negative check below: windowProperty also returns null for a null
        // description, so a document that failed to load would pass it.
        QVERIFY(plain);
        QVERIFY(!windowProperty(plain, "testObject"));
        driver.browser()->CloseBrowser(true);
    }

    // Arguments keep their kind across both hops; the caller's frame goes with them.
    void pageCallsReachTheClient()
    {
        CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
        CefScriptedDriver driver = CefScriptedDriver::create(client);
        QVERIFY(driver.isValid());
        QVERIFY(driver.document(QStringLiteral("http://page.test/probe.html")));
        CefRefPtr<CefListValue> args = CefListValue::Create();
        args->SetBool(0, true);
        args->SetInt(1, 1);
        args->SetDouble(2, 2.5);
        args->SetString(3, "s");
        args->SetNull(4);
        // A list is the one argument here that does not keep its kind: it arrives as null, which
        // is why the expected kinds end in two nulls, one for index 4 and one for index 5.
        CefRefPtr<CefListValue> array = CefListValue::Create();
        array->SetInt(0, 1);
        args->SetList(5, array);
        driver.callWindow({QStringLiteral("testObject"), QStringLiteral("call")}, args);
        QTRY_VERIFY(client->count(QStringLiteral("OnProcessMessageReceived")) == 1);
        CefRefPtr<CefListValue> got = client->lastMessage->GetArgumentList();
        QCOMPARE(client->lastMessage->GetName().ToString(), std::string("QCefClient#InvokeMethodNotify"));
        // In the arriving message index 0 is the calling frame and index 2 the function name. The
        // page's own arguments follow from index 3, so the bool set at index 0 is found at 3.
        QCOMPARE(got->GetInt(0), int(driver.browser()->mainFrameId()));
        QCOMPARE(got->GetString(2).ToString(), std::string("call"));
        QCOMPARE(kinds(got, 3), (QStringList{"bool", "int", "double", "string", "null", "null"}));

        // Nothing runs for a function the frame was not given.
        driver.callWindow({QStringLiteral("testObject"), QStringLiteral("missing")}, args);
        // Calls the object itself, which is not a function.
        driver.callWindow({QStringLiteral("testObject")}, args);
        // The ping marks the end of the wait. Had either bad call been sent on, it would have
        // arrived ahead of this reply, and the count or the last name would not match.
        CefRefPtr<CefProcessMessage> ping = CefProcessMessage::Create(CefProbeApp::kExtraInfoMessage);
        driver.browser()->GetMainFrame()->SendProcessMessage(PID_RENDERER, ping);
        QTRY_VERIFY(client->count(QStringLiteral("OnProcessMessageReceived")) == 2);
        QCOMPARE(client->lastMessage->GetName().ToString(), std::string(CefProbeApp::kExtraInfoMessage));
        driver.browser()->CloseBrowser(true);
    }

    // Sends a trigger event to the renderer and looks for the script among the page's actions. The
    // message has 0 at index 0, while the recorded action must name the main frame's real id.
    void eventScriptsRunInTheirFrame()
    {
        CefRefPtr<CefRecordingClient> client = new CefRecordingClient;
        CefScriptedDriver driver = CefScriptedDriver::create(client);
        QVERIFY(driver.isValid());
        QVERIFY(driver.document(QStringLiteral("http://page.test/probe.html")));
        CefRefPtr<CefProcessMessage> event = CefProcessMessage::Create("QCefClient#TriggerEventNotify");
        event->GetArgumentList()->SetInt(0, 0);
        event->GetArgumentList()->SetString(1, "Probe");
        CefRefPtr<CefDictionaryValue> body = CefDictionaryValue::Create();
        body->SetString("jsContents", "window.seen = 1");
        event->GetArgumentList()->SetDictionary(2, body);
        driver.browser()->GetMainFrame()->SendProcessMessage(PID_RENDERER, event);
        const QString expected = QStringLiteral("frame script %1 window.seen = 1").arg(driver.browser()->mainFrameId());
        QTRY_VERIFY(driver.page()->actions().contains(expected));
        driver.browser()->CloseBrowser(true);
    }

    // Runs last: it kills the process again and again.
    void killedProcessIsReportedAndAlwaysRestarted()
    {
        // Two browsers share the one process, so each death must be reported to both clients.
        CefRefPtr<CefRecordingClient> first = new CefRecordingClient;
        CefRefPtr<CefRecordingClient> second = new CefRecordingClient;
        CefScriptedDriver a = CefScriptedDriver::create(first);
        CefScriptedDriver b = CefScriptedDriver::create(second);
        QVERIFY(a.isValid() && b.isValid());
        QVERIFY(a.document(QStringLiteral("http://page.test/probe.html")));

        // Every death here is young, however slowly a loaded machine brings each process up.
        constexpr int kFirstPauseMs = 250;
        CefRenderProcess::setBackOff(kFirstPauseMs, 600000);
        // A failing check returns from the function early. The guard still restores the normal
        // pauses then.
        const auto restore = qScopeGuard([] {
            CefRenderProcess::setBackOff(CefRenderProcess::kFirstPauseMs, CefRenderProcess::kSettledLifeMs);
        });
        const int restartsBefore = CefRenderProcess::restarts();
        QElapsedTimer paused;
        for (int round = 1; round <= 5; ++round) {
            // Read anew in each round, since the process of the round before is dead.
            const qint64 pid = CefRenderProcess::processId();
            QVERIFY(pid > 0);
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
            // Started right after the kill, so the time covers the pause and the start of the next
            // process. Rounds 2 to 5 must take at least 237, 475, 950 and 1900 ms; round 1 has no
            // lower limit.
            paused.start();
            // The report must not wait for the restart: this limit is built from 500 ms, while the
            // pause grows to 2000 ms by round 5.
            QTRY_COMPARE_WITH_TIMEOUT(first->count(QStringLiteral("OnRenderProcessTerminated")), round, TestWait::bound(500));
            QTRY_COMPARE_WITH_TIMEOUT(second->count(QStringLiteral("OnRenderProcessTerminated")), round, TestWait::bound(500));
            QCOMPARE(first->callsNamed(QStringLiteral("OnRenderProcessTerminated")).last().args.value(0),
                     QString::number(TS_PROCESS_WAS_KILLED));
            // A document made while the next process is on its way waits for it.
            QVERIFY(windowProperty(a.document(QStringLiteral("http://page.test/probe.html")), "testObject"));
            QVERIFY(CefRenderProcess::isReady());
            QVERIFY(CefRenderProcess::processId() != pid);
            // Young deaths in a row make the next start wait longer (a coarse timer, which
            // may fire up to 5% early): from the second on, twice as long each time.
            if (round >= 2)
                QVERIFY2(paused.elapsed() >= (kFirstPauseMs << (round - 2)) * 95 / 100,
                         qPrintable(QString::number(paused.elapsed())));
        }
        // Five kills must give exactly five restarts, so an extra start between the rounds would
        // show here.
        QCOMPARE(CefRenderProcess::restarts(), restartsBefore + 5);
        a.browser()->CloseBrowser(true);
        b.browser()->CloseBrowser(true);
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestCefRenderProcess)
#include "tst_cefrenderprocess.moc"
