/*
 * Starts one CEF client and one browser for the whole run, loads the index page from the Qt
 * resources and checks the calls its pages make. The tests don't drive the page separately: they
 * share the calls recorded by client_, filter them by method or first value, and then compare
 * module, values and frame. Page work is asynchronous, so checks poll with a timeout before
 * reading a call.
 */
#include "CefPageCallClient.h"

#include "browser/CefRenderProcess.h"
#include "include/cef_app.h"

#include <QtTest>

namespace {

// Answers every query with success, its request in upper case.
class Answers : public CefMessageRouterBrowserSide::Handler
{
public:
    bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64, const CefString& request, bool,
                 CefRefPtr<Callback> callback) override
    {
        // Replies before returning; true tells the router that this handler has taken the query.
        callback->Success(QString::fromStdString(request.ToString()).toUpper().toStdString());
        return true;
    }
};

} // namespace

// Real pages under Xvfb with the real VembroIMWeb: a chat page holding a captcha page and a
// notice page in its frames.
class TestCefEngineWebProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        client_ = CefPageCallClient::start(VEMBRO_WEB_PROCESS, &answers_);
        QVERIFY(client_);
        CefWindowInfo info;
        QVERIFY(CefBrowserHost::CreateBrowser(info, client_.get(), "qrc:/webprocess/index/index.html",
                                              CefBrowserSettings(), nullptr, nullptr));
        // CreateBrowser only queues the creation, so this wait lets the tests start with the load
        // call already recorded. A count of exactly 1 also rejects a repeated call.
        QTRY_VERIFY_WITH_TIMEOUT(client_->withMethod("slot_webViewLoadFinished").size() == 1, 30000);
    }

    void cleanupTestCase()
    {
        client_->stop(&answers_);
        client_ = nullptr;
    }

    void chatPageSeesItsBridgeFirst()
    {
        const CefPageCallClient::PageCall loaded = client_->withMethod("slot_webViewLoadFinished").first();
        QCOMPARE(loaded.module, QStringLiteral("ChatView"));
        QCOMPARE(loaded.values, (QStringList{"string:chat", "string:object"}));
        QCOMPARE(loaded.frame, int(client_->browser()->GetMainFrame()->GetIdentifier()));
    }

    void captchaTokenReachesTheClient()
    {
        QTRY_VERIFY_WITH_TIMEOUT(client_->withMethod("slot_setToken").size() == 1, 10000);
        const CefPageCallClient::PageCall token = client_->withMethod("slot_setToken").first();
        QCOMPARE(token.module, QStringLiteral("CaptchaPlatform"));
        QCOMPARE(token.values, QStringList{"string:t"});
        // The token has to come from a child frame, not the chat page itself.
        QVERIFY(token.frame != int(client_->browser()->GetMainFrame()->GetIdentifier()));
    }

    void chatViewEventChangesThePage()
    {
        // Unlike the other tests, this one triggers the call it waits for.
        CefPageCallClient::sendEvent(client_->browser(), 0, "ChatView", "changed()");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:changed").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:changed").first().values,
                 (QStringList{"string:changed", "string:changed"}));
    }

    void subPageQueryIsAnswered()
    {
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:answered").size() == 1, 10000);
        const CefPageCallClient::PageCall answered = client_->withFirstValue("string:answered").first();
        QCOMPARE(answered.module, QStringLiteral("ChatSub"));
        // The capitals prove the reply came through Answers: a request of "notice" returns as
        // "NOTICE".
        QCOMPARE(answered.values, (QStringList{"string:answered", "string:NOTICE"}));
    }

private:
    CefRefPtr<CefPageCallClient> client_;
    // Passed by address to start and stop, and destroyed before client_ as the later member, so
    // cleanupTestCase must stop the client first.
    Answers answers_;
};

QTEST_MAIN(TestCefEngineWebProcess)
#include "tst_cefenginewebprocess.moc"
