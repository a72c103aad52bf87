/*
 * Runs the chat and mail views against a live engine and checks both directions between page and
 * host: spies record the signals a page's calls raise, and a script run from the test alters the
 * title. The chat view is shared by the two chat tests, and the second uses the page the first one
 * loaded. The mail view is local to its own test.
 */
#include "TempHome.h"

#include "include/cef_app.h"
#include "qcef/QCefChatView.h"
#include "qcef/QMailCefView.h"

#include <QApplication>
#include <QtTest>

// The chat and mail views on the real engine under Xvfb, with the real VembroIMWeb beside
// the test: page calls arrive as signals, and a script changes the page.
class TestCefEngineProductViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chatPageCallArrivesAsSignal();
    void chatScriptChangesThePage();
    void mailPageCallArrivesAsSignal();

private:
    TempHome home_;
    QCefChatView* chat_ = nullptr;
};

void TestCefEngineProductViews::initTestCase()
{
    QCefQuery::registerType();
    chat_ = new QCefChatView;
    chat_->resize(480, 360);
    chat_->show();
    QVERIFY(QTest::qWaitForWindowExposed(chat_));
}

void TestCefEngineProductViews::cleanupTestCase()
{
    // The view goes before the engine it runs on is shut down.
    delete chat_;
    CefShutdown();
}

void TestCefEngineProductViews::chatPageCallArrivesAsSignal()
{
    QSignalSpy shown(chat_, QOverload<const QString&, const QString&>::of(&QCefChatView::signal_showImage));
    chat_->loadUrl(false, QStringLiteral("qrc:/productviews/index/index.html"));
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, 120000);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(shown.first(), (QList<QVariant>{"p", "m"}));
}

void TestCefEngineProductViews::chatScriptChangesThePage()
{
    // Nothing is loaded here: the title must come from the page of the previous test, so this test
    // can't run alone.
    QTRY_COMPARE_WITH_TIMEOUT(chat_->title(), QStringLiteral("chat"), 30000);
    QSignalSpy onTop(chat_, &QCefChatView::signal_scrollOnTop);
    chat_->runJsProc(QStringLiteral("document.title = 'changed'; messageObject.slot_scrollOnTop();"));
    QTRY_COMPARE_WITH_TIMEOUT(chat_->title(), QStringLiteral("changed"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(onTop.count(), 1, 30000);
}

void TestCefEngineProductViews::mailPageCallArrivesAsSignal()
{
    // Being on the stack, the view is gone when the test returns, before cleanupTestCase() calls
    // CefShutdown().
    QMailCefView mail;
    mail.resize(480, 360);
    mail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mail));
    QSignalSpy shared(&mail, &QMailCefView::signal_mailShare);
    mail.loadUrl(false, QStringLiteral("qrc:/productviews/schedule/mail.html"));
    QTRY_VERIFY_WITH_TIMEOUT(shared.count() == 1, 120000);
    QCOMPARE(shared.first(), QList<QVariant>{5});
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineProductViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefengineproductviews.moc"
