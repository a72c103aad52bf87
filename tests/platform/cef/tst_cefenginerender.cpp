#include "CefPageCallClient.h"

#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"

#include <QApplication>
#include <QMutex>
#include <QtTest>

#include <csignal>

namespace {

// Answers "good" with success and anything else with a failure.
class Answers : public CefMessageRouterBrowserSide::Handler
{
public:
    bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64, const CefString& request, bool,
                 CefRefPtr<Callback> callback) override
    {
        if (request.ToString() == "good")
            callback->Success("fine");
        else
            callback->Failure(7, "nope");
        return true;
    }
};

} // namespace

// Real pages under Xvfb with the test render program: window objects before page scripts in
// the top frame and a sub-frame, page calls, scripts sent to one frame, and a restart.
class TestCefEngineRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        client_ = CefPageCallClient::start(VEMBRO_PROBE_RENDER, &answers_);
        QVERIFY(client_);
        CefWindowInfo info;
        QVERIFY(CefBrowserHost::CreateBrowser(info, client_.get(), "qrc:/cefengine/probe.html", CefBrowserSettings(),
                                              nullptr, nullptr));
        QTRY_COMPARE(client_->count("OnAfterCreated"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:first").size() == 2, 30000);
    }

    void cleanupTestCase()
    {
        client_->stop(&answers_);
        client_ = nullptr;
    }

    void firstScriptsOfBothFramesSeeTheObject()
    {
        const QList<CefPageCallClient::PageCall> first = client_->withFirstValue("string:first");
        QCOMPARE(first.size(), 2);
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        QSet<int> frames;
        for (const auto& call : first) {
            QCOMPARE(call.values, (QStringList{"string:first", "string:object", "bool:1"}));
            frames << call.frame;
        }
        QVERIFY(frames.contains(mainFrame));
        QCOMPARE(frames.size(), 2);
    }

    void argumentsKeepTheirKinds()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        const QList<CefPageCallClient::PageCall> calls = client_->withFirstValue("bool:1");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().method, QStringLiteral("other"));
        QCOMPARE(calls.first().frame, mainFrame);
        QCOMPARE(calls.first().values,
                 (QStringList{"bool:1", "int:1", "double:2.5", "string:s", "null", "null"}));
    }

    void scriptSentToTheSubFrameRunsOnlyThere()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        int subFrame = 0;
        for (const auto& call : client_->withFirstValue("string:first"))
            if (call.frame != mainFrame)
                subFrame = call.frame;
        QVERIFY(subFrame);
        CefPageCallClient::sendEvent(client_->browser(), subFrame, "Probe", "testObject.call('ran', location.pathname)");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:ran").size() == 1, 10000);
        const CefPageCallClient::PageCall ran = client_->withFirstValue("string:ran").first();
        QCOMPARE(ran.frame, subFrame);
        QCOMPARE(ran.values.value(1), QStringLiteral("string:/cefengine/probe-sub.html"));
    }

    // Neither a message posted by the page nor a call made past the bridge runs anything.
    void forgedMessagesRunNothing()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "forge(); testObject.call('after')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:after").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:forged").size(), 0);
    }

    // The page's callbacks run in the page when the answer comes back.
    void queryAnswersReachThePage()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "ask('good'); ask('bad')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:ok").size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:fail").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:ok").first().values, (QStringList{"string:ok", "string:fine"}));
        QCOMPARE(client_->withFirstValue("string:fail").first().values,
                 (QStringList{"string:fail", "int:7", "string:nope"}));
    }

    void killedRenderProgramIsReportedAndPagesGetTheirObjectsAgain()
    {
        const qint64 pid = CefRenderProcess::processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(client_->count("OnRenderProcessTerminated"), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 10000);
        client_->browser()->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:first").size() == 4, 30000);
    }

private:
    CefRefPtr<CefPageCallClient> client_;
    Answers answers_;
};

QTEST_MAIN(TestCefEngineRender)
#include "tst_cefenginerender.moc"
