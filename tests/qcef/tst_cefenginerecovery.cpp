#include "TempHome.h"

#include "browser/CefRenderProcess.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>

namespace {

const QString kChatPage = QStringLiteral("qrc:/productviews/index/index.html");

QWebEngineView* engineView()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(widget))
            return view;
    return nullptr;
}

using ShowImage = void (QCefChatView::*)(const QString&, const QString&);
const ShowImage kShowImage = QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage);

} // namespace

// Render sides that die on the real engine, with the real VembroIMWeb beside the test: a page
// whose renderer keeps dying stops being reloaded, and VembroIMWeb comes back after every kill.
class TestCefEngineRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCefQuery::registerType(); }
    void cleanupTestCase() { CefShutdown(); }
    void rendererDeathLoopEndsOnTheFailurePage();
    void webProcessComesBackAfterEveryKill();

private:
    TempHome home_;
};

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
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QCoreApplication::translate("QObject", "pageStoppedWorking"), 30000);
    QTest::qWait(2000);
    QCOMPARE(shown.count(), 4);
    QCOMPARE(ended.count(), 4);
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

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginerecovery.moc"
