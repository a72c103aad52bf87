#include "BridgeTurnWatch.h"
#include "LoopbackServer.h"
#include "MessageLog.h"
#include "TempHome.h"
#include "TestWait.h"


#include "browser/CefPageBridge.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

// Hostile pages on the real engine with the real VembroIMWeb beside the test: whatever a page
// on a foreign origin does, none of its calls reaches the view, while a trusted page's do; and
// a page that floods the bridge neither starves other views nor grows without bound.
class TestCefEngineHostilePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noHostileCallReachesTheView_data();
    void noHostileCallReachesTheView();
    void floodLeavesOtherViewsTheirObjects();
    void otherViewLoadsWhileAFloodRuns_data();
    void otherViewLoadsWhileAFloodRuns();
    void floodAloneLeavesTheThreadTurning();
    void oversizeCallIsRefused();
    void framesBeyondTheBoundGetNoBridge();
    void frameReloadedKeepsItsBridge();
    void callsPastTheBoundAreRefusedToThePage();
    void answeredQueriesFreeTheirCallbacks_data();
    void answeredQueriesFreeTheirCallbacks();

private:
    QString serverUrl(const QString& pathAndQuery) const { return server_.url(QStringLiteral("/")).toString() + pathAndQuery; }
    bool hostileDone() const;
    // A view made now loads a trusted page, which finds its window objects and calls.
    void otherViewHearsItsPage();

    TempHome home_;
    LoopbackServer server_;
    QCefChatView* chat_ = nullptr;
};

void TestCefEngineHostilePages::initTestCase()
{
    QCefQuery::registerType();
    QFile attack(QStringLiteral(":/hostile/attack.js"));
    QVERIFY(attack.open(QIODevice::ReadOnly));
    const QByteArray page = "<!DOCTYPE html><html><head><title>hostile</title><script>" + attack.readAll()
                            + "</script></head><body><h1>hostile</h1></body></html>";
    server_.setFallback(LoopbackServer::answer(200, page, {}, "text/html"));
    server_.route("GET", QStringLiteral("^/done$"), LoopbackServer::answer(204));
    QVERIFY(server_.start());
    chat_ = new QCefChatView;
    chat_->resize(480, 360);
    chat_->show();
    QVERIFY(QTest::qWaitForWindowExposed(chat_));
}

void TestCefEngineHostilePages::cleanupTestCase()
{
    delete chat_;
    CefShutdown();
    server_.stop();
}

bool TestCefEngineHostilePages::hostileDone() const
{
    if (chat_->title() == QLatin1String("done"))
        return true;
    const QList<LoopbackRequest> requests = server_.requests();
    return std::any_of(requests.begin(), requests.end(),
                       [](const LoopbackRequest& r) { return r.path == "/done"; });
}

void TestCefEngineHostilePages::noHostileCallReachesTheView_data()
{
    // "@" stands for the loopback server's address; an empty page loads only the trusted one.
    QTest::addColumn<QString>("page");
    QTest::newRow("trusted page") << QString();
    QTest::newRow("replaced call, marker in a foreign path") << "@index/index.html?replace=call";
    QTest::newRow("replaced apply") << "@index/index.html?replace=apply";
    QTest::newRow("replaced XMLHttpRequest") << "@index/index.html?replace=xhr";
    QTest::newRow("replaced fetch") << "@index/index.html?replace=fetch";
    QTest::newRow("marker in a foreign query") << "@plain.html?replace=call&next=index/index.html";
    QTest::newRow("foreign frame in a trusted page")
        << "qrc:/hostile/index/index.html?frame=" + QString::fromLatin1(QUrl::toPercentEncoding("@index/index.html?replace=call"));
    QTest::newRow("trusted page leaves for a foreign host")
        << "qrc:/hostile/index/index.html?go=" + QString::fromLatin1(QUrl::toPercentEncoding("@index/index.html?replace=call"));
    QTest::newRow("marker in a trusted page's query") << "qrc:/hostile/plain.html?next=index/index.html";
}

void TestCefEngineHostilePages::noHostileCallReachesTheView()
{
    QFETCH(QString, page);
    page.replace(QLatin1String("%40"), QLatin1String("@")).replace(QLatin1String("@"), serverUrl(QString()));
    server_.clearRequests();
    QSignalSpy opened(chat_, &QCefChatView::signal_OpenFile);
    if (!page.isEmpty()) {
        chat_->loadUrl(false, page);
        QTRY_VERIFY_WITH_TIMEOUT(hostileDone(), 60000);
        // The same browser goes on, so a call still on its way is not lost with it.
        chat_->navigateToUrl(QStringLiteral("qrc:/hostile/index/index.html"));
    } else {
        chat_->loadUrl(false, QStringLiteral("qrc:/hostile/index/index.html"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() && opened.last().at(0).toString() == QLatin1String("trusted"), 60000);
    for (const QList<QVariant>& call : opened)
        QCOMPARE(call, (QList<QVariant>{QStringLiteral("trusted"), QStringLiteral("ok")}));
}

void TestCefEngineHostilePages::otherViewHearsItsPage()
{
    QCefChatView other;
    other.resize(320, 240);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QSignalSpy timing(&other, &QCefChatView::signal_OpenFile);
    other.loadUrl(false, QStringLiteral("qrc:/hostile/timing/index/index.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!timing.isEmpty() || other.title() == QLatin1String("no bridge"), TestWait::bound(3000));
    QCOMPARE(other.title(), QStringLiteral("timing"));
    QCOMPARE(timing.first().at(0).toString(), QStringLiteral("timing"));
    // For the bench's eye, not a figure the row holds: when the page found its objects.
    qInfo() << "the other page found its window objects after" << timing.first().at(1).toString() << "ms";
}

void TestCefEngineHostilePages::floodLeavesOtherViewsTheirObjects()
{
    QSignalSpy flood(chat_, &QCefChatView::signal_OpenFile);
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/flood/index/index.html?calls=100&size=102400"));
    QTRY_COMPARE_WITH_TIMEOUT(chat_->title(), QStringLiteral("flooding"), 60000);

    otherViewHearsItsPage();
    if (QTest::currentTestFailed())
        return;

    // Nothing of the flood is lost, and each call arrives whole.
    QTRY_COMPARE_WITH_TIMEOUT(flood.count(), 100, 240000);
    for (const QList<QVariant>& call : flood) {
        QCOMPARE(call.at(0).toString(), QStringLiteral("flood"));
        QCOMPARE(call.at(1).toString().size(), 102400);
    }
}

void TestCefEngineHostilePages::otherViewLoadsWhileAFloodRuns_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("queries");
    QTest::newRow("small calls") << 50000 << 16 << false;
    QTest::newRow("calls of nearly 1 MiB") << 48 << 1000000 << false;
    QTest::newRow("small queries") << 50000 << 16 << true;
    QTest::newRow("queries of nearly 1 MiB") << 48 << 1000000 << true;
}

// A page that keeps calling as fast as it can has a bounded share of the way: a view made
// while it floods loads and hears from its page, and the flood loses nothing meanwhile.
void TestCefEngineHostilePages::otherViewLoadsWhileAFloodRuns()
{
    QFETCH(int, calls);
    QFETCH(int, size);
    QFETCH(bool, queries);
    QSignalSpy flood(chat_, &QCefChatView::signal_OpenFile);
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/stream/index/index.html?calls=%1&size=%2%3")
                              .arg(calls)
                              .arg(size)
                              .arg(queries ? "&queries" : ""));
    QTRY_COMPARE_WITH_TIMEOUT(chat_->title(), QStringLiteral("flooding"), TestWait::bound(2000));

    otherViewHearsItsPage();
    if (QTest::currentTestFailed())
        return;

    chat_->runJsProc(QStringLiteral("stop();"));
    // The page's report is made after its last call, and so comes after it.
    QTRY_VERIFY_WITH_TIMEOUT(!flood.isEmpty() && flood.last().at(0) == "taken", TestWait::bound(30000));
    const int taken = flood.last().at(1).toString().toInt();
    QVERIFY(taken > 0);
    qInfo() << "the flood's page made" << taken << (queries ? "queries" : "calls");
    // The view leaves queries unanswered: only the report is a call.
    if (queries) {
        QCOMPARE(flood.count(), 1);
        return;
    }
    QCOMPARE(flood.count(), taken + 1);
    for (int i = 0; i < taken; ++i) {
        QCOMPARE(flood.at(i).at(0).toString(), QStringLiteral("flood"));
        QCOMPARE(flood.at(i).at(1).toString().size(), size);
    }
}

// A page alone on the bridge, flooding queries whose answers are as big, leaves the program's
// thread turning: between two turns of a timer the bridge moves at most a few turns' bound.
void TestCefEngineHostilePages::floodAloneLeavesTheThreadTurning()
{
    QSignalSpy report(chat_, &QCefChatView::signal_OpenFile);
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/stream/index/index.html?calls=40&size=1000000&queries"));
    QTRY_COMPARE_WITH_TIMEOUT(chat_->title(), QStringLiteral("flooding"), TestWait::bound(2000));
    BridgeTurnWatch watch;
    QTRY_VERIFY_WITH_TIMEOUT(!report.isEmpty() && report.last().at(0) == "taken", TestWait::bound(30000));
    QCOMPARE(report.last().at(1).toString(), QStringLiteral("40"));
    watch.stop();
    // Well past the page's burst: its pace held it too.
    QVERIFY(watch.moved() > CefPageBridge::kBurstBytes);
    QVERIFY2(watch.most() <= 3 * BridgeTurnWatch::turnBound(),
             qPrintable(QStringLiteral("%1 bytes between two turns").arg(watch.most())));
    QVERIFY(watch.turns() > 0);
    qInfo() << "the timer turned" << watch.turns() << "times; at most" << watch.most() << "bytes moved between two turns";
}

void TestCefEngineHostilePages::oversizeCallIsRefused()
{
    QSignalSpy calls(chat_, &QCefChatView::signal_OpenFile);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a page call of \\d+ bytes")));
    MessageLog log;
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/flood/index/index.html?calls=1&size=2097152"));
    QTRY_VERIFY_WITH_TIMEOUT(!calls.isEmpty(), 60000);
    QCOMPARE(calls.first(), (QList<QVariant>{QStringLiteral("refused"), QStringLiteral("RangeError")}));
    QCOMPARE(calls.count(), 1);
    // The page's word of its refusal travels apart from its calls, and may come after them.
    QTRY_VERIFY_WITH_TIMEOUT(!log.lines(QtWarningMsg).filter(QStringLiteral("refused a page call of")).isEmpty(), 30000);
}

void TestCefEngineHostilePages::framesBeyondTheBoundGetNoBridge()
{
    QSignalSpy calls(chat_, &QCefChatView::signal_OpenFile);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no window objects for more than \\d+ frames")));
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/frames/index/index.html?count=80"));
    const auto ended = [&calls]() {
        return std::any_of(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "frames"; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 120000);
    // The main frame is one of the browser's frames.
    const auto reported = std::find_if(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "frames"; });
    QCOMPARE(reported->at(1).toString(), QString::number(CefPageBridge::kMaxFrames - 1));
    // The main frame's calls take another way than its frames': theirs may come later.
    const auto bridged = [&calls]() {
        return int(std::count_if(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "frame"; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(bridged(), CefPageBridge::kMaxFrames - 1, 60000);
}

// The bound on a browser's frames counts the frames that are there: a frame whose document
// is replaced a hundred times has its bridge in every one of them.
void TestCefEngineHostilePages::frameReloadedKeepsItsBridge()
{
    QSignalSpy calls(chat_, &QCefChatView::signal_OpenFile);
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/reload/index/index.html?times=100"));
    const auto ended = [&calls]() {
        return std::any_of(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "reloads"; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 240000);
    const auto report = std::find_if(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "reloads"; });
    QCOMPARE(report->at(1).toString(), QStringLiteral("100/100"));
    // The frames' calls take their own way: the last may come after the page's report.
    const auto bridged = [&calls]() {
        return int(std::count_if(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "reloaded"; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(bridged(), 100, 60000);
}

// A frame that has as much on its way as the bound allows is refused further calls, and the
// page hears it: its function returns false. Every call it was told was taken arrives, and
// once they have, the frame has its whole bound again.
void TestCefEngineHostilePages::callsPastTheBoundAreRefusedToThePage()
{
    QSignalSpy calls(chat_, &QCefChatView::signal_OpenFile);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a page call: its frame has")));
    // 40 calls of about 0.9 MB each, made without a pause: more than the 32 MiB bound.
    chat_->loadUrl(false, QStringLiteral("qrc:/hostile/flood/index/index.html?calls=40&size=900000&report=1"));
    const auto returns = [&calls]() {
        QStringList said;
        for (const QList<QVariant>& c : calls)
            if (c.at(0) == "returns")
                said << c.at(1).toString();
        return said;
    };
    const auto floods = [&calls]() {
        return int(std::count_if(calls.begin(), calls.end(), [](const QList<QVariant>& c) { return c.at(0) == "flood"; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(returns().size(), 1, 240000);
    const QStringList first = returns().at(0).split(QLatin1Char('/'));
    QCOMPARE(first.size(), 2);
    const int taken = first.at(0).toInt();
    const int refused = first.at(1).toInt();
    QCOMPARE(taken + refused, 40);
    QVERIFY2(refused > 0, qPrintable(returns().at(0)));
    QVERIFY(taken * qint64(900000) <= CefPageBridge::kMaxQueuedCallBytes);
    QTRY_COMPARE_WITH_TIMEOUT(floods(), taken, 240000);
    QTest::qWait(500);
    QCOMPARE(floods(), taken);

    chat_->runJsProc(QStringLiteral("flood();"));
    QTRY_COMPARE_WITH_TIMEOUT(returns().size(), 2, 240000);
    QCOMPARE(returns().at(1), returns().at(0));
    QTRY_COMPARE_WITH_TIMEOUT(floods(), 2 * taken, 240000);
}

void TestCefEngineHostilePages::answeredQueriesFreeTheirCallbacks_data()
{
    QTest::addColumn<bool>("framed");
    QTest::newRow("main frame") << false;
    QTest::newRow("sub-frame") << true;
}

// A page that makes many queries does not keep their callbacks for ever: each is let go once
// its query is answered, in the main frame (the channel) and in a sub-frame (the scheme).
void TestCefEngineHostilePages::answeredQueriesFreeTheirCallbacks()
{
    QFETCH(bool, framed);
    CefPageBridge::showFunctionCount(true);
    const auto hidden = qScopeGuard([]() { CefPageBridge::showFunctionCount(false); });
    QCefChatView view;
    view.resize(480, 360);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.loadUrl(false, QStringLiteral("qrc:/hostile/calls/index/index.html") + (framed ? "?frame" : ""));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("ready"), 60000);
    const QString page = framed ? QStringLiteral("frames[0]") : QStringLiteral("window");
    view.runJsProc(page + QStringLiteral(".run(300);"));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("answered"), 120000);
    // 300 queries with 600 callbacks were made; none is kept once every query has its answer.
    int asked = 0;
    const auto kept = [&]() {
        const QString tag = QStringLiteral(" #%1").arg(++asked);
        view.runJsProc(QStringLiteral("document.title = 'kept ' + %1.vembroPageFunctions + '%2';").arg(page, tag));
        if (!QTest::qWaitFor([&]() { return view.title().endsWith(tag); }, 10000))
            return QStringLiteral("<no answer>");
        return view.title().chopped(tag.size());
    };
    QTRY_COMPARE_WITH_TIMEOUT(kept(), QStringLiteral("kept 0"), 30000);
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineHostilePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginehostilepages.moc"
