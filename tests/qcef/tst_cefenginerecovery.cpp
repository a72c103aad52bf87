#include "EngineViews.h"
#include "TempHome.h"

#include "browser/CefPageBridge.h"
#include "browser/CefRenderProcess.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefViewBrowserHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>

namespace {

const QString kChatPage = QStringLiteral("qrc:/productviews/index/index.html");

using ShowImage = void (QCefChatView::*)(const QString&, const QString&);
const ShowImage kShowImage = QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage);

} // namespace

// Render sides that die on the real engine, with the real VembroIMWeb beside the test: a page
// whose own renderer keeps dying shows the failure page until the user reloads it,
// VembroIMWeb comes back after every kill, and a page reloaded while VembroIMWeb waits out its
// pause gets its objects once it is back. The clock of the reloads after a crash is the
// test's: a minute passes when the test says so.
class TestCefEngineRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rendererDeathLoopEndsOnTheFailurePage();
    void webProcessComesBackAfterEveryKill();
    void pageReloadedDuringTheLongPauseGetsItsObjects();
    void fourWebProcessDeathsThenItIsBack();

private:
    // Kills the running VembroIMWeb and waits until the next one is up.
    void killWebProcess(bool waitForTheNext = true);

    TempHome home_;
    qint64 clockMs_ = 0;
};

void TestCefEngineRecovery::initTestCase()
{
    QCefQuery::registerType();
    QCefViewBrowserHandler::setCrashClock([this]() { return clockMs_; });
}

void TestCefEngineRecovery::cleanupTestCase()
{
    CefShutdown();
    QCefViewBrowserHandler::setCrashClock(nullptr);
}

void TestCefEngineRecovery::killWebProcess(bool waitForTheNext)
{
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady() && CefRenderProcess::processId() > 0, 60000);
    const qint64 pid = CefRenderProcess::processId();
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::processId() != pid, 60000);
    if (waitForTheNext)
        QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady() && CefRenderProcess::processId() > 0, 60000);
}

void TestCefEngineRecovery::rendererDeathLoopEndsOnTheFailurePage()
{
    QCefChatView view;
    view.resize(480, 360);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy ended(&view, &QCefView::renderProcessTerminated);
    QSignalSpy shown(&view, kShowImage);
    view.loadUrl(false, kChatPage);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);

    qint64 killed = 0;
    for (int death = 1; death <= 4; ++death) {
        qint64 pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((pid = engineView()->page()->renderProcessPid()) > 0 && pid != killed, 30000);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        killed = pid;
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), death, 30000);
        // Reloaded three times: each time the page makes its call again.
        if (death <= 3)
            QTRY_COMPARE_WITH_TIMEOUT(shown.count(), death + 1, 60000);
    }
    const QString failure = QCoreApplication::translate("QObject", "pageStoppedWorkingAgain");
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), failure, 30000);
    // Minutes on, the failure page is still there: the page's own renderer brings no reload
    // by itself. Another view loads and hears from its page meanwhile.
    clockMs_ += 3 * 61000;
    {
        QCefChatView other;
        other.resize(320, 240);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QSignalSpy otherShown(&other, kShowImage);
        other.loadUrl(false, kChatPage);
        QTRY_VERIFY_WITH_TIMEOUT(otherShown.count() == 1, 120000);
    }
    QCOMPARE(view.title(), failure);
    QCOMPARE(shown.count(), 4);
    QCOMPARE(ended.count(), 4);
    // The user reloads: the page comes back, and may be reloaded after a crash again.
    view.browserReload();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 5, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(engineViews().size(), 1, 30000);
    qint64 pid = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pid = engineView()->page()->renderProcessPid()) > 0 && pid != killed, 30000);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 5, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 6, 60000);
}

void TestCefEngineRecovery::webProcessComesBackAfterEveryKill()
{
    QVERIFY(CefRenderProcess::isReady());
    const int restartsBefore = CefRenderProcess::restarts();
    for (int round = 1; round <= 4; ++round) {
        const qint64 pid = CefRenderProcess::processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady() && CefRenderProcess::processId() > 0
                                     && CefRenderProcess::processId() != pid,
                                 60000);
        // A page opened now gets its bridge from the new process.
        QCefChatView view;
        view.resize(480, 360);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy shown(&view, kShowImage);
        view.loadUrl(false, kChatPage);
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);
        QCOMPARE(shown.first(), (QList<QVariant>{"p", "m"}));
    }
    QCOMPARE(CefRenderProcess::restarts(), restartsBefore + 4);
}

// VembroIMWeb dies young twice: the second time it waits out a pause longer than a document
// waits for its objects. The page the browser reloads at once goes without them meanwhile,
// and is loaded again once VembroIMWeb is back.
void TestCefEngineRecovery::pageReloadedDuringTheLongPauseGetsItsObjects()
{
    CefRenderProcess::setBackOff(4000, 600000);
    CefPageBridge::setWindowTimeout(1000);
    const auto restore = qScopeGuard([]() {
        CefRenderProcess::setBackOff(CefRenderProcess::kFirstPauseMs, CefRenderProcess::kSettledLifeMs);
        CefPageBridge::setWindowTimeout(3000);
    });
    QCefChatView view;
    view.resize(480, 360);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy shown(&view, kShowImage);
    QSignalSpy ended(&view, &QCefView::renderProcessTerminated);
    view.loadUrl(false, kChatPage);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);

    // The first young death: the next process comes at once, and the page is reloaded.
    killWebProcess();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 120000);
    // The second: the next one waits out its pause.
    const int restarts = CefRenderProcess::restarts();
    QElapsedTimer paused;
    paused.start();
    killWebProcess(false);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady() && CefRenderProcess::restarts() == restarts + 1, 60000);
    QVERIFY2(paused.elapsed() >= 4000 * 95 / 100, qPrintable(QString::number(paused.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 3, 120000);
    QCOMPARE(shown.last(), (QList<QVariant>{"p", "m"}));
}

// VembroIMWeb dies four times within a minute: every view is reloaded three times and then
// shows the failure page. Once VembroIMWeb is back and the minute has passed, the page comes
// back.
void TestCefEngineRecovery::fourWebProcessDeathsThenItIsBack()
{
    CefRenderProcess::setBackOff(100, 600000);
    const auto restore = qScopeGuard([]() {
        CefRenderProcess::setBackOff(CefRenderProcess::kFirstPauseMs, CefRenderProcess::kSettledLifeMs);
    });
    QCefChatView view;
    view.resize(480, 360);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy shown(&view, kShowImage);
    QSignalSpy ended(&view, &QCefView::renderProcessTerminated);
    view.loadUrl(false, kChatPage);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);

    for (int death = 1; death <= 4; ++death) {
        killWebProcess();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), death, 60000);
        if (death <= 3)
            QTRY_COMPARE_WITH_TIMEOUT(shown.count(), death + 1, 120000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QCoreApplication::translate("QObject", "pageStoppedWorkingAgain"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 60000);
    QTest::qWait(2000);
    QCOMPARE(shown.count(), 4);
    clockMs_ += 61000;
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 5, 120000);
    QCOMPARE(shown.last(), (QList<QVariant>{"p", "m"}));
    QCOMPARE(ended.count(), 4);
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginerecovery.moc"
