#include "CefPageCallClient.h"

#include "browser/CefPageBridge.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"

#include <QApplication>
#include <QMutex>
#include <QtTest>

#include <csignal>

namespace {

// Answers "good" with success, "echo:<text>" with the text, "seen:<value>" with how many page
// calls with that first value had arrived by then, keeps "hold" unanswered and fails anything
// else.
class Answers : public CefMessageRouterBrowserSide::Handler
{
public:
    bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64, const CefString& request, bool,
                 CefRefPtr<Callback> callback) override
    {
        const QString text = QString::fromStdString(request.ToString());
        if (text.startsWith(QLatin1String("seen:")) && seen) {
            callback->Success(QString::number(seen(text.mid(5))).toStdString());
        } else if (text == QLatin1String("good")) {
            callback->Success("fine");
        } else if (text.startsWith(QLatin1String("echo:"))) {
            callback->Success(text.mid(5).toStdString());
        } else if (text == QLatin1String("hold")) {
            QMutexLocker lock(&mutex_);
            held_ << callback;
        } else {
            callback->Failure(7, "nope");
        }
        return true;
    }
    void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64) override
    {
        QMutexLocker lock(&mutex_);
        ++cancelled_;
    }

    QList<CefRefPtr<Callback>> held() const
    {
        QMutexLocker lock(&mutex_);
        return held_;
    }
    int cancelled() const
    {
        QMutexLocker lock(&mutex_);
        return cancelled_;
    }
    void reset()
    {
        QMutexLocker lock(&mutex_);
        held_.clear();
        cancelled_ = 0;
    }

    std::function<int(const QString&)> seen;

private:
    mutable QMutex mutex_;
    QList<CefRefPtr<Callback>> held_;
    int cancelled_ = 0;
};

// A client that notes, for each call its page makes, how many calls with a first value another
// client's page had made by then: both hear their pages on one thread, in the order the calls
// came.
class WatchingClient : public CefPageCallClient
{
public:
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override
    {
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        if (watched && args->GetSize() > 3 && args->GetType(3) == VTYPE_STRING) {
            const int seen = watched->withFirstValue(QStringLiteral("string:") + what).size();
            QMutexLocker lock(&mutex_);
            seen_[QString::fromStdString(args->GetString(3).ToString())] = seen;
        }
        return CefPageCallClient::OnProcessMessageReceived(browser, frame, source, message);
    }
    // A title travels apart from the bridge.
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override
    {
        if (watched) {
            const int seen = watched->withFirstValue(QStringLiteral("string:") + what).size();
            QMutexLocker lock(&mutex_);
            seen_[QStringLiteral("title ") + QString::fromStdString(title.ToString())] = seen;
        }
        CefPageCallClient::OnTitleChange(browser, title);
    }

    // The watched calls made before the page's call with this first value (or its title,
    // "title <title>"); -1: no such call.
    int seenBefore(const QString& call) const
    {
        QMutexLocker lock(&mutex_);
        return seen_.value(call, -1);
    }

    CefRefPtr<CefPageCallClient> watched;
    QString what;

private:
    mutable QMutex mutex_;
    QMap<QString, int> seen_;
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
        CefPageCallClient* client = client_.get();
        answers_.seen = [client](const QString& value) { return client->withFirstValue("string:" + value).size(); };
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

    // Pages whose frames reach the runtime by other ways than a qrc page: a srcdoc frame has no
    // URL of its own, and a file page asks across schemes.
    void objectsComeBeforeTheFirstScriptOfOtherPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("srcdoc frame") << "qrc:/cefengine/probe-srcdoc.html";
        QTest::newRow("file page") << "probe.html";
    }
    void objectsComeBeforeTheFirstScriptOfOtherPages()
    {
        QFETCH(QString, page);
        QTemporaryDir dir;
        if (!page.contains(QLatin1Char(':'))) {
            for (const char* file : {"probe.html", "probe-sub.html"})
                QVERIFY(QFile::copy(QStringLiteral(":/cefengine/") + file, dir.filePath(file)));
            page = QUrl::fromLocalFile(dir.filePath(page)).toString();
        }
        CefRefPtr<CefPageCallClient> client = openPage(page);
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(client->withFirstValue("string:first").size() == 2, 30000);
        QSet<int> frames;
        for (const auto& call : client->withFirstValue("string:first")) {
            QCOMPARE(call.values.value(1), QStringLiteral("string:object"));
            frames << call.frame;
        }
        QCOMPARE(frames.size(), 2);
        closePage(client);
    }

    // A frame in a frame names its own parent, on both sides of the runtime; a sibling before
    // its parent does not mislead it.
    void nestedFramesKnowTheirParents()
    {
        CefRefPtr<CefPageCallClient> client = openPage("qrc:/cefengine/probe-nested.html");
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(client->withFirstValue("string:first").size() == 4, 30000);
        CefPageCallClient::sendEvent(client->browser(), 0, "Probe", "testObject.parent(location.pathname + location.search)");
        QTRY_COMPARE_WITH_TIMEOUT(parentsSeen(client).size(), 4, 10000);
        const QMap<QString, QPair<int, int>> frames = parentsSeen(client);
        const int mainFrame = int(client->browser()->GetMainFrame()->GetIdentifier());
        const int midFrame = frames.value("/cefengine/probe-mid.html").first;
        const QMap<QString, int> parents{{"/cefengine/probe-nested.html", 0},
                                         {"/cefengine/probe-sub.html", mainFrame},
                                         {"/cefengine/probe-mid.html", mainFrame},
                                         {"/cefengine/probe-sub.html?deep", midFrame}};
        QCOMPARE(frames.keys(), parents.keys());
        for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
            QCOMPARE(it.value().second, parents.value(it.key()));
            CefRefPtr<CefFrame> frame = client->browser()->GetFrame(it.value().first);
            QVERIFY(frame);
            CefRefPtr<CefFrame> parent = frame->GetParent();
            QCOMPARE(parent ? int(parent->GetIdentifier()) : 0, parents.value(it.key()));
        }
        QCOMPARE(frames.value("/cefengine/probe-nested.html").first, mainFrame);
        closePage(client);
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
        const int subFrame = currentSubFrame();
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

    // Both frames ask at once, each through its own renderer-side router with ids of its own;
    // every answer goes back to the frame that asked.
    void eachRouterGetsItsOwnAnswers()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        const int subFrame = currentSubFrame();
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "ask('echo:main', 'mine')");
        CefPageCallClient::sendEvent(client_->browser(), subFrame, "Probe", "ask('echo:sub', 'mine')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:mine").size() == 2, 10000);
        QMap<int, QString> answers;
        for (const auto& call : client_->withFirstValue("string:mine"))
            answers.insert(call.frame, call.values.value(1));
        QCOMPARE(answers.value(mainFrame), QStringLiteral("string:main"));
        QCOMPARE(answers.value(subFrame), QStringLiteral("string:sub"));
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

    void answerAfterCancelIsRefused()
    {
        answers_.reset();
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "ask('hold', 'late')");
        QTRY_VERIFY_WITH_TIMEOUT(answers_.held().size() == 1, 10000);
        client_->router->CancelPending(client_->browser(), &answers_);
        QCOMPARE(answers_.cancelled(), 1);
        answers_.held().first()->Success("too late");
        // Anything the answer made would reach the page before this.
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "testObject.call('after cancel')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:after cancel").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:late").size(), 0);
    }

    void navigationCancelsPendingQueries()
    {
        answers_.reset();
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "ask('hold', 'late')");
        CefPageCallClient::sendEvent(client_->browser(), currentSubFrame(), "Probe", "ask('hold', 'late')");
        QTRY_VERIFY_WITH_TIMEOUT(answers_.held().size() == 2, 10000);
        const int loads = client_->withFirstValue("string:first").size();
        client_->browser()->Reload();
        QTRY_COMPARE_WITH_TIMEOUT(answers_.cancelled(), 2, 10000);
        QCOMPARE(client_->router->GetPendingCount(client_->browser(), nullptr), 0);
        for (const auto& callback : answers_.held())
            callback->Success("too late");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:first").size() == loads + 2, 30000);
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "testObject.call('after navigation')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:after navigation").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:late").size(), 0);
    }

    // The page's calls and its query reach the browser side in the order the page made them,
    // though the calls go through the render program and the query does not.
    void queryComesAfterTheCallsBeforeIt()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe",
                                     "for (var i = 0; i < 200; ++i) testObject.call('before'); "
                                     "ask('seen:before', 'calls seen')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:calls seen").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:calls seen").first().values.value(1), QStringLiteral("string:200"));
    }

    // What the view sent the page before it answered a query reaches the page first, though
    // it goes through the render program and the answer does not.
    void answerComesAfterWhatWasSentBeforeIt()
    {
        answers_.reset();
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe",
                                     "window.seen = 'no'; QCefQuery({request: 'hold', onSuccess: function (r) {"
                                     " testObject.call('answered after', r, window.seen); }})");
        QTRY_VERIFY_WITH_TIMEOUT(answers_.held().size() == 1, 10000);
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "window.seen = 'yes'");
        answers_.held().first()->Success("now");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:answered after").size() == 1, 10000);
        QCOMPARE(client_->withFirstValue("string:answered after").first().values,
                 (QStringList{"string:answered after", "string:now", "string:yes"}));
    }

    // The page gets the query's id back, cancels by it once, and is told when it asks wrongly
    // or too much.
    void pageCancelsItsQueryById()
    {
        answers_.reset();
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe",
                                     "var id = QCefQuery({request: 'hold', onSuccess: function () {"
                                     " testObject.call('cancelled answered'); }});"
                                     "testObject.call('ids', typeof id, QCefQueryCancel(id), QCefQueryCancel(id));"
                                     "try { QCefQuery({}); } catch (e) { testObject.call('ids', e.message); }"
                                     "try { QCefQueryCancel('x'); } catch (e) { testObject.call('ids', e.message); }"
                                     "try { QCefQuery({request: 'x'.repeat(2 << 20)}); }"
                                     " catch (e) { testObject.call('ids', e.name); }");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:ids").size() == 4, 10000);
        const QList<CefPageCallClient::PageCall> ids = client_->withFirstValue("string:ids");
        QCOMPARE(ids.at(0).values, (QStringList{"string:ids", "string:number", "bool:1", "bool:0"}));
        QCOMPARE(ids.at(1).values.value(1),
                 QStringLiteral("string:Invalid arguments; expecting a single object with a request string"));
        QCOMPARE(ids.at(2).values.value(1), QStringLiteral("string:Invalid arguments; expecting a single query id"));
        QCOMPARE(ids.at(3).values.value(1), QStringLiteral("string:RangeError"));
        QTRY_COMPARE_WITH_TIMEOUT(answers_.cancelled(), 1, 10000);
        QCOMPARE(client_->router->GetPendingCount(client_->browser(), nullptr), 0);
    }

    // Another view's flood of calls does not stand between a page and its query's answer.
    void queryIsAnsweredWhileAnotherViewFloods()
    {
        CefRefPtr<CefPageCallClient> other = openPage(QStringLiteral("qrc:/cefengine/probe.html"));
        QVERIFY(other);
        QTRY_VERIFY_WITH_TIMEOUT(other->withFirstValue("string:first").size() == 2, 30000);
        const int otherFrame = int(other->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(other->browser(), otherFrame, "Probe",
                                     "window.flooding = true; (function go() {"
                                     " for (var i = 0; i < 200; ++i) testObject.call('flood', i);"
                                     " if (window.flooding) setTimeout(go, 0); })()");
        QTRY_VERIFY_WITH_TIMEOUT(other->withFirstValue("string:flood").size() > 1000, 30000);
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe", "ask('echo:while flooding', 'flooded')");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:flooded").size() == 1, 30000);
        CefPageCallClient::sendEvent(other->browser(), otherFrame, "Probe",
                                     "window.flooding = false; testObject.call('flood over')");
        QTRY_VERIFY_WITH_TIMEOUT(other->withFirstValue("string:flood over").size() == 1, 60000);
        closePage(other);
    }

    // A page alone asks a query whose answer is larger than one turn of the bridge, right after
    // a call as large: the answer comes, whole, in pieces.
    void bigAnswerOfAPageAloneArrives()
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe",
                                     "QCefQuery({request: 'echo:' + '\\u00e9'.repeat(300000) + 'z', onSuccess: function (r) {"
                                     " testObject.call('echoed', r.length, r.charAt(0), r.charAt(r.length - 1)); }})");
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:echoed").size() == 1, 30000);
        QCOMPARE(client_->withFirstValue("string:echoed").first().values,
                 (QStringList{"string:echoed", "int:300001", QStringLiteral("string:\u00e9"), "string:z"}));
    }

    // One view's big answer travels in pieces, turn after turn, and holds neither another view's
    // answer nor its own page's next calls: another view's answer, given just after it, starts
    // a chain of queries there, one after another; once the big answer's page has it (its title
    // says so), its next call and query take a few steps of that chain, as they would alone.
    // The big answer arrives whole.
    void bigAnswerHoldsNoQuery()
    {
        answers_.reset();
        CefRefPtr<WatchingClient> big = new WatchingClient;
        big->router = client_->router;
        big->watched = client_;
        big->what = QStringLiteral("chain step");
        CefWindowInfo info;
        QVERIFY(CefBrowserHost::CreateBrowser(info, big.get(), "qrc:/cefengine/probe.html", CefBrowserSettings(), nullptr, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(big->withFirstValue("string:first").size() == 2, 30000);
        const int bigFrame = int(big->browser()->GetMainFrame()->GetIdentifier());
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        CefPageCallClient::sendEvent(big->browser(), bigFrame, "Probe",
                                     "QCefQuery({request: 'hold', onSuccess: function (r) {"
                                     " var length = r.length, last = r.charAt(length - 1);"
                                     " document.title = 'received'; testObject.call('big received');"
                                     " QCefQuery({request: 'echo:next', onSuccess: function () {"
                                     "  testObject.call('big answer', length, last); }}); }})");
        QTRY_VERIFY_WITH_TIMEOUT(answers_.held().size() == 1, 10000);
        CefPageCallClient::sendEvent(client_->browser(), mainFrame, "Probe",
                                     "QCefQuery({request: 'hold', onSuccess: function () {"
                                     " testObject.call('small answer'); var n = 0;"
                                     " (function step() { QCefQuery({request: 'echo:chain', onSuccess: function () {"
                                     "  testObject.call('chain step'); if (++n < 100) step(); else testObject.call('chain done'); }}); })(); }})");
        QTRY_VERIFY_WITH_TIMEOUT(answers_.held().size() == 2, 10000);
        // Many pieces, and characters of every width across their edges.
        const int length = 32 * CefPageBridge::kPieceBytes + 1;
        QString text;
        text.reserve(length);
        const QString kinds = QStringLiteral("a\u00e9\u4e2d") + QString::fromUcs4(U"\U0001F600");
        while (text.size() < length - 1)
            text += kinds;
        text.truncate(length - 1);
        if (text.at(text.size() - 1).isHighSurrogate())
            text[text.size() - 1] = QLatin1Char('b');
        text += QLatin1Char('z');
        const QList<CefRefPtr<CefMessageRouterBrowserSide::Callback>> held = answers_.held();
        held.at(0)->Success(text.toStdString());
        held.at(1)->Success("small");
        QTRY_VERIFY_WITH_TIMEOUT(big->withFirstValue("string:big answer").size() == 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:chain done").size() == 1, 60000);
        const int received = big->seenBefore(QStringLiteral("title received"));
        const int next = big->seenBefore(QStringLiteral("big answer"));
        qInfo() << "the other view's chain made" << received << "steps while the big answer travelled and"
                << next - received << "while the page's next call and query went";
        QVERIFY(received >= 0 && next >= received);
        // A call and a query: a couple of steps of a chain like the other's.
        QVERIFY2(next - received <= 10, qPrintable(QString::number(next - received)));
        QCOMPARE(client_->withFirstValue("string:small answer").size(), 1);
        QCOMPARE(big->withFirstValue("string:big answer").first().values,
                 (QStringList{"string:big answer", QStringLiteral("int:%1").arg(text.size()), "string:z"}));
        closePage(big.get());
    }

    void killedRenderProgramIsReportedAndPagesGetTheirObjectsAgain()
    {
        const int loads = client_->withFirstValue("string:first").size();
        const qint64 pid = CefRenderProcess::processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(client_->count("OnRenderProcessTerminated"), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 10000);
        client_->browser()->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(client_->withFirstValue("string:first").size() == loads + 2, 30000);
    }

private:
    static CefRefPtr<CefPageCallClient> openPage(const QString& url)
    {
        CefRefPtr<CefPageCallClient> client = new CefPageCallClient;
        CefWindowInfo info;
        if (!CefBrowserHost::CreateBrowser(info, client.get(), url.toStdString(), CefBrowserSettings(), nullptr, nullptr))
            return nullptr;
        return client;
    }
    static void closePage(CefRefPtr<CefPageCallClient> client)
    {
        QTRY_COMPARE(client->count("OnAfterCreated"), 1);
        client->browser()->GetHost()->CloseBrowser(true);
        QTRY_COMPARE_WITH_TIMEOUT(client->count("OnBeforeClose"), 1, 10000);
    }

    // Page -> its frame and that frame's parent on the render side, as "parent" calls told.
    static QMap<QString, QPair<int, int>> parentsSeen(CefRefPtr<CefPageCallClient> client)
    {
        QMap<QString, QPair<int, int>> frames;
        for (const auto& call : client->pageCalls())
            if (call.method == QLatin1String("parent"))
                frames.insert(call.values.value(0).mid(7), {call.frame, call.values.value(1).mid(4).toInt()});
        return frames;
    }

    // The sub-frame of the current document: the last frame other than the main one whose
    // first script ran.
    int currentSubFrame() const
    {
        const int mainFrame = int(client_->browser()->GetMainFrame()->GetIdentifier());
        int subFrame = 0;
        for (const auto& call : client_->withFirstValue("string:first"))
            if (call.frame != mainFrame)
                subFrame = call.frame;
        return subFrame;
    }

    CefRefPtr<CefPageCallClient> client_;
    Answers answers_;
};

QTEST_MAIN(TestCefEngineRender)
#include "tst_cefenginerender.moc"
